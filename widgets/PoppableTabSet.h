#pragma once

#include "widgets/HiddenBottomTabs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// Panels of a tab strip that can leave it for a window of their own and come
// back at their old place. The set moves the panel components between the
// strip and a window host and reports through its owner's hooks; it makes no
// windows and stores nothing itself. Message thread only.
namespace Virodad
{
namespace PoppableTabsDetail
{
// What a pop-out window shows: a 22-pixel header with an optional control at
// its right end, and the panel below.
class TabWindowHost : public juce::Component
{
public:
    TabWindowHost() = default;
    ~TabWindowHost() override;

    void resized() override;

    juce::Component* content = nullptr;
    juce::Component* headerControl = nullptr;
    juce::Rectangle<int> header;
    std::function<void (TabWindowHost&)> layoutHeader;

    static constexpr int headerHeight = 22;
};
} // namespace PoppableTabsDetail

class PoppableTabSet
{
public:
    struct Strip
    {
        std::function<bool (const juce::String&)> hasTab;
        std::function<void (const juce::String&)> detach;
        std::function<void (const juce::String&, juce::Component*)> reattach;
    };

    struct Hooks
    {
        Strip strip;
        juce::LookAndFeel* lookAndFeel = nullptr;
        std::function<int()> preferredWindowWidth;
        std::function<juce::Rectangle<int>()> referenceBounds;
        int minWindowWidth = 1, minWindowHeight = 1;
        std::function<std::unique_ptr<juce::Component> (const juce::String&, juce::Component&, int, int)> createWindow;
        std::function<void (const juce::String&)> onTabDocked;
        std::function<void()> onLayoutChanged;
    };

    struct Spec
    {
        juce::String name;
        juce::Component* content = nullptr;
        int preferredContentHeight = 0;
        std::function<std::unique_ptr<juce::Component>()> makeHeaderControl;
        std::function<void (juce::Component&)> updateHeaderControl;
        int headerControlWidth = 22, headerControlHeight = 22;
    };

    PoppableTabSet();
    ~PoppableTabSet();
    PoppableTabSet (const PoppableTabSet&) = delete;
    PoppableTabSet& operator= (const PoppableTabSet&) = delete;

    void setHooks (Hooks hooks);
    void add (Spec spec);

    bool popOut (const juce::String& name);
    void popOutAll (const juce::StringArray& names);
    bool dockTab (const juce::String& name);
    void dockAll();

    bool isPoppedOut (const juce::String& name) const;
    bool contains (const juce::String& name) const;
    juce::Component* getContent (const juce::String& name) const;
    bool bringToFront (const juce::String& name);
    juce::TopLevelWindow* getActiveWindow() const;
    juce::String tabNameForComponent (juce::Component* component) const;
    void forEachWindow (const std::function<void (juce::Component*)>& visit) const;
    juce::StringArray getPoppedOutNames() const;
    void refreshHeaderControls();
    void closeAllWindows();
    void releaseLookAndFeel();

    // The window size a pop-out asks for (exposed for the owner's tests).
    juce::Rectangle<int> windowSizeFor (int preferredContentHeight) const;

    // A strip over a JUCE tabbed component that puts a docked tab back after
    // the tab that stood before it (or at its old index).
    static Strip makeTabbedComponentStrip (juce::TabbedComponent& tabs, std::function<juce::Colour()> tabColour,
                                           std::function<juce::String()> fallbackTabName);

private:
    struct Entry;
    Entry* find (const juce::String& name) const;

    Hooks hooks;
    std::vector<std::unique_ptr<Entry>> entries;
};

// The index of the first tab with exactly that name, -1 when none has it.
int findTabIndexByName (juce::TabbedComponent& tabs, const juce::String& name);
// Removes the named tab (nothing when none has it); when it was the shown one,
// the fallback tab is selected if there is one of that name.
void removeTabByName (juce::TabbedComponent& tabs, const juce::String& name, const juce::String& fallback);

// Puts a reopened bottom tab back in the canonical order; false when present.
bool insertBottomTabInCanonicalOrder (juce::TabbedComponent& tabs, const juce::String& name, juce::Colour colour,
                                      juce::Component* content);
} // namespace Virodad
