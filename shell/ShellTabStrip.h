#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Virodad
{
// What a tab strip needs from the pop-out tab set that moves its pages into
// windows of their own and back. Until one is plugged in, every tab stays docked.
class TabPopOutSeam
{
public:
    virtual ~TabPopOutSeam() = default;
    // Pops the named tab out into its window; false when there is no such tab.
    virtual bool popOut (const juce::String& tabName) = 0;
    // Pops each named tab out; the ones that cannot go stay docked.
    virtual void popOutAll (const juce::StringArray& tabNames)
    {
        for (const auto& name : tabNames)
            popOut (name);
    }
    // The tabs now in windows, in the order they left the strip.
    virtual juce::StringArray poppedOutTabNames() const = 0;
    // Closes every window; with `dock` false the pages do not come back (shutdown).
    virtual void closeAllWindows (bool dock) = 0;
    // Closes the named tab's window and puts the tab back; false when it is not out.
    virtual bool dock (const juce::String&) { return false; }
    // Whether the named tab may leave the strip.
    virtual bool canPopOut (const juce::String&) const { return false; }
};

class PoppableTabSet;

// The seam over a pop-out tab set of the widget kit, which it owns.
class PoppableTabSeam final : public TabPopOutSeam
{
public:
    // The set is the owner's and outlives the seam.
    explicit PoppableTabSeam (PoppableTabSet& set);
    ~PoppableTabSeam() override;

    bool popOut (const juce::String& tabName) override;
    void popOutAll (const juce::StringArray& tabNames) override;
    juce::StringArray poppedOutTabNames() const override;
    void closeAllWindows (bool dock) override;
    bool dock (const juce::String& tabName) override;
    bool canPopOut (const juce::String& tabName) const override;

    PoppableTabSet& getSet() noexcept { return set; }

private:
    PoppableTabSet& set;
};

// The main window's docked bottom tab bar with its pages.
class ShellTabStrip final : public juce::TabbedComponent
{
public:
    explicit ShellTabStrip (const juce::String& stripName);

    const juce::String stripName;

    // The page is not owned; it must outlive the strip's use of it.
    void addPage (const juce::String& tabName, juce::Component& page);
    int indexOfTab (const juce::String& tabName) const;

    void setPopOutSeam (std::unique_ptr<TabPopOutSeam> seam);
    TabPopOutSeam* getPopOutSeam() const noexcept { return popOutSeam.get(); }
    bool popOut (const juce::String& tabName);
    // The named tabs this strip shows, each into its window (the start-up restore).
    void popOutAll (const juce::StringArray& tabNames);
    bool dock (const juce::String& tabName);
    bool canPopOut (const juce::String& tabName) const;
    juce::StringArray poppedOutTabNames() const;

    // The shown tab changed (its name).
    std::function<void (const juce::String&)> onCurrentTabChanged;
    void currentTabChanged (int newIndex, const juce::String& newName) override;
    void closeAllWindows (bool dock);

    void lookAndFeelChanged() override;

private:
    void applyColours();
    std::unique_ptr<TabPopOutSeam> popOutSeam;
};

// An empty page in a panel's place until the panel exists.
class EmptyPanelPage final : public juce::Component
{
public:
    explicit EmptyPanelPage (const juce::String& name) : juce::Component (name) { setOpaque (true); }
    void paint (juce::Graphics&) override;
};
} // namespace Virodad
