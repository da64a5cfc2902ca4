/*
 * Moves panels between a tab strip and windows of their own, and supplies a strip built on a
 * juce::TabbedComponent. Each registered panel gets an entry with a lasting host component:
 * popping out detaches the panel from the strip, parents it to the host and has a hook build a
 * window around that host, and docking undoes this. An entry counts as popped out exactly while it
 * holds a window. Hooks must be set before panels are added, since the look-and-feel is read at
 * that moment. Free functions find, remove and insert tabs by name.
 */
#include "widgets/PoppableTabSet.h"

#include <map>

namespace Virodad
{
namespace PoppableTabsDetail
{
TabWindowHost::~TabWindowHost() = default;

void TabWindowHost::resized()
{
    auto bounds = getLocalBounds();
    // A host shorter than the header gives it all its height: at 15 pixels high the header gets 15
    // and the panel 0.
    header = bounds.removeFromTop (juce::jmin (bounds.getHeight(), headerHeight));
    // The pointer stays set while the panel is docked, so the parent check keeps a host resize
    // from moving a panel that sits in the strip.
    if (content != nullptr && content->getParentComponent() == this)
        content->setBounds (bounds);
    if (layoutHeader)
        layoutHeader (*this);
}
} // namespace PoppableTabsDetail

// The host is a plain member and outlives each window that shows it. Members are destroyed in
// reverse order, so window must stay declared after host.
struct PoppableTabSet::Entry
{
    juce::String name;
    juce::Component* content = nullptr;
    int preferredContentHeight = 0;
    std::function<void (juce::Component&)> updateHeaderControl;
    int headerControlWidth = 22, headerControlHeight = 22;
    PoppableTabsDetail::TabWindowHost host;
    std::unique_ptr<juce::Component> headerControl;
    std::unique_ptr<juce::Component> window;
};

PoppableTabSet::PoppableTabSet() = default;

PoppableTabSet::~PoppableTabSet()
{
    // All windows go while every host still exists, because a window shows a host it does not own.
    for (auto& e : entries)
        e->window.reset();
    entries.clear();
}

void PoppableTabSet::setHooks (Hooks newHooks)
{
    hooks = std::move (newHooks);
}

void PoppableTabSet::add (Spec spec)
{
    auto entry = std::make_unique<Entry>();
    auto* e = entry.get();
    e->name = spec.name;
    e->content = spec.content;
    e->preferredContentHeight = spec.preferredContentHeight;
    e->updateHeaderControl = spec.updateHeaderControl;
    e->headerControlWidth = spec.headerControlWidth;
    e->headerControlHeight = spec.headerControlHeight;
    e->host.setLookAndFeel (hooks.lookAndFeel);
    e->host.content = spec.content;
    // Capturing the raw entry pointer works because entries are heap-allocated: growth of the
    // vector moves the unique_ptr, not the Entry.
    e->host.layoutHeader = [e] (PoppableTabsDetail::TabWindowHost& host)
    {
        if (host.headerControl == nullptr)
            return;
        const auto& h = host.header;
        // Right-aligned with a 2-pixel gap and centred vertically: in a header 300 wide and 22
        // high, a 22 by 16 control lands at x 276, y 3.
        host.headerControl->setBounds (h.getRight() - e->headerControlWidth - 2,
                                       h.getY() + (h.getHeight() - e->headerControlHeight) / 2, e->headerControlWidth,
                                       e->headerControlHeight);
    };
    if (spec.makeHeaderControl)
    {
        e->headerControl = spec.makeHeaderControl();
        if (e->headerControl != nullptr)
        {
            e->host.headerControl = e->headerControl.get();
            e->host.addAndMakeVisible (*e->headerControl);
            if (e->updateHeaderControl)
                e->updateHeaderControl (*e->headerControl);
        }
    }
    entries.push_back (std::move (entry));
}

// Names match exactly, and the earliest added entry wins if two share a name.
PoppableTabSet::Entry* PoppableTabSet::find (const juce::String& name) const
{
    for (const auto& e : entries)
        if (e->name == name)
            return e.get();
    return nullptr;
}

// With a 1280 by 720 reference and no preferred width, the width is 1160. A preferred height of
// 300 becomes 322 to make room for the header, 700 is cut from 722 to 640, and 0 gives 640.
juce::Rectangle<int> PoppableTabSet::windowSizeFor (int preferredContentHeight) const
{
    const auto reference = hooks.referenceBounds ? hooks.referenceBounds() : juce::Rectangle<int> (1280, 720);
    const int W = reference.getWidth(), H = reference.getHeight();
    int width = hooks.preferredWindowWidth ? hooks.preferredWindowWidth() : 0;
    if (width < 1)
        width = W - 120;
    int height = preferredContentHeight >= 1 ? preferredContentHeight + 22 : H - 80;
    const int minW = juce::jmax (hooks.minWindowWidth, 1), minH = juce::jmax (hooks.minWindowHeight, 1);
    // Raising each maximum to at least its minimum keeps the limits in order when the reference
    // area is small, so the minimum size then wins.
    const int maxW = juce::jmax (minW, W - 40), maxH = juce::jmax (minH, H - 80);
    width = juce::jlimit (minW, maxW, width);
    height = juce::jlimit (minH, maxH, height);
    return {width, height};
}

bool PoppableTabSet::popOut (const juce::String& name)
{
    auto* e = find (name);
    // Everything that can be checked is checked before the strip is touched, including reattach,
    // which the failure path below depends on.
    const auto& strip = hooks.strip;
    if (e == nullptr || e->window != nullptr || e->content == nullptr || !hooks.createWindow || !strip.hasTab
        || !strip.detach || !strip.reattach || !strip.hasTab (name))
        return false;
    const auto size = windowSizeFor (e->preferredContentHeight);
    strip.detach (name);
    e->host.addAndMakeVisible (e->content);
    e->window = hooks.createWindow (name, e->host, size.getWidth(), size.getHeight());
    // Without a window the panel goes back to the strip, so a failed pop-out leaves the entry
    // docked, and onLayoutChanged is not called.
    if (e->window == nullptr)
    {
        e->host.removeChildComponent (e->content);
        strip.reattach (name, e->content);
        return false;
    }
    if (hooks.onLayoutChanged)
        hooks.onLayoutChanged();
    return true;
}

void PoppableTabSet::popOutAll (const juce::StringArray& names)
{
    for (const auto& n : names)
        popOut (n);
}

bool PoppableTabSet::dockTab (const juce::String& name)
{
    auto* e = find (name);
    if (e == nullptr || e->window == nullptr || !hooks.strip.reattach)
        return false;
    // The window is destroyed before the panel leaves the host. Both hooks run after the reattach,
    // so they find the tab back in the strip and the entry without a window.
    e->window.reset();
    e->host.removeChildComponent (e->content);
    hooks.strip.reattach (name, e->content);
    if (hooks.onTabDocked)
        hooks.onTabDocked (name);
    if (hooks.onLayoutChanged)
        hooks.onLayoutChanged();
    return true;
}

void PoppableTabSet::dockAll()
{
    // Docking calls the owner's hooks, so the loop runs over copied names and a hook that adds an
    // entry cannot invalidate it. Names without a window are skipped by dockTab.
    juce::StringArray names;
    for (const auto& e : entries)
        names.add (e->name);
    for (const auto& n : names)
        dockTab (n);
}

bool PoppableTabSet::isPoppedOut (const juce::String& name) const
{
    const auto* e = find (name);
    return e != nullptr && e->window != nullptr;
}

bool PoppableTabSet::contains (const juce::String& name) const
{
    return find (name) != nullptr;
}

juce::Component* PoppableTabSet::getContent (const juce::String& name) const
{
    const auto* e = find (name);
    return e != nullptr ? e->content : nullptr;
}

bool PoppableTabSet::bringToFront (const juce::String& name)
{
    auto* e = find (name);
    if (e == nullptr || e->window == nullptr)
        return false;
    e->window->toFront (true);
    return true;
}

juce::TopLevelWindow* PoppableTabSet::getActiveWindow() const
{
    // The cast gives null for an entry without a window and for a window component that is not a
    // TopLevelWindow.
    for (const auto& e : entries)
        if (auto* w = dynamic_cast<juce::TopLevelWindow*> (e->window.get()); w != nullptr && w->isActiveWindow())
            return w;
    return nullptr;
}

// Matches the window itself or a component nested at any depth inside it; the result is empty for
// null or for a component outside these windows.
juce::String PoppableTabSet::tabNameForComponent (juce::Component* component) const
{
    if (component == nullptr)
        return {};
    for (const auto& e : entries)
        if (e->window != nullptr && (e->window.get() == component || e->window->isParentOf (component)))
            return e->name;
    return {};
}

// The visitor runs while the entries are being walked, so it must not add to the set.
void PoppableTabSet::forEachWindow (const std::function<void (juce::Component*)>& visit) const
{
    if (!visit)
        return;
    for (const auto& e : entries)
        if (e->window != nullptr)
            visit (e->window.get());
}

juce::StringArray PoppableTabSet::getPoppedOutNames() const
{
    juce::StringArray names;
    for (const auto& e : entries)
        if (e->window != nullptr)
            names.add (e->name);
    return names;
}

void PoppableTabSet::refreshHeaderControls()
{
    for (const auto& e : entries)
        if (e->headerControl != nullptr && e->updateHeaderControl)
            e->updateHeaderControl (*e->headerControl);
}

// Unlike dockAll, this calls no hooks and does not reattach: the panels stay children of their
// hosts, and dockTab returns false for them afterwards.
void PoppableTabSet::closeAllWindows()
{
    for (const auto& e : entries)
        e->window.reset();
}

// Detaches the hosts from the shared look-and-feel, which JUCE expects to have no users left when
// it is destroyed.
void PoppableTabSet::releaseLookAndFeel()
{
    for (const auto& e : entries)
        e->host.setLookAndFeel (nullptr);
}

int findTabIndexByName (juce::TabbedComponent& tabs, const juce::String& name)
{
    const auto names = tabs.getTabNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return i;
    return -1;
}

void removeTabByName (juce::TabbedComponent& tabs, const juce::String& name, const juce::String& fallback)
{
    const int index = findTabIndexByName (tabs, name);
    if (index < 0)
        return;
    // Read before the removal, which can change both the current index and the positions of later
    // tabs.
    const bool wasCurrent = tabs.getCurrentTabIndex() == index;
    tabs.removeTab (index);
    if (!wasCurrent)
        return;
    if (const int next = findTabIndexByName (tabs, fallback); next >= 0)
        tabs.setCurrentTabIndex (next, true);
}

// The returned functions keep a plain pointer to the tabs, so the component must outlive the
// strip.
PoppableTabSet::Strip PoppableTabSet::makeTabbedComponentStrip (juce::TabbedComponent& tabs,
                                                                std::function<juce::Colour()> tabColour,
                                                                std::function<juce::String()> fallbackTabName)
{
    struct Placement
    {
        juce::String previous;
        int index = -1;
    };
    // Shared ownership lets detach and reattach, and any copies of the strip, work on the same
    // records.
    auto placements = std::make_shared<std::map<juce::String, Placement>>();
    auto* tabbed = &tabs;

    Strip strip;
    strip.hasTab = [tabbed] (const juce::String& name) { return findTabIndexByName (*tabbed, name) >= 0; };
    strip.detach = [tabbed, placements, fallbackTabName] (const juce::String& name)
    {
        const int i = findTabIndexByName (*tabbed, name);
        if (i < 0)
            return;
        (*placements)[name] = {i > 0 ? tabbed->getTabNames()[i - 1] : juce::String(), i};
        const auto fallback = fallbackTabName ? fallbackTabName() : juce::String();
        const bool wasCurrent = tabbed->getCurrentTabIndex() == i;
        tabbed->removeTab (i);
        if (wasCurrent)
            if (const int f = findTabIndexByName (*tabbed, fallback); f >= 0)
                tabbed->setCurrentTabIndex (f, true);
    };
    strip.reattach = [tabbed, placements, tabColour] (const juce::String& name, juce::Component* content)
    {
        Placement placement;
        if (auto it = placements->find (name); it != placements->end())
        {
            placement = it->second;
            placements->erase (it);
        }
        // The old left neighbour decides first, then the old index. Mixer taken from Content,
        // Rack, Mixer records Rack and 2: it returns right after Rack, or, if only Content is
        // left, 2 is clamped to 1 and it goes last. An empty neighbour, from a first tab or a
        // missing record, means the front.
        int position = placement.index;
        if (placement.previous.isEmpty())
            position = 0;
        else if (const int prev = findTabIndexByName (*tabbed, placement.previous); prev >= 0)
            position = prev + 1;
        position = juce::jmin (position, tabbed->getNumTabs());
        const auto colour = tabColour ? tabColour() : juce::Colours::black;
        // The false argument leaves ownership of the panel outside the tabbed component, so
        // removing the tab later does not delete it.
        tabbed->addTab (name, colour, content, false, position);
        if (const int now = findTabIndexByName (*tabbed, name); now >= 0)
            tabbed->setCurrentTabIndex (now, true);
    };
    return strip;
}

namespace
{
const juce::StringArray& canonicalBottomOrder()
{
    static const juce::StringArray order{"Content", "Rack", "Mixer", "Visual Mixer", "Inputs", "EQ"};
    return order;
}
} // namespace

bool insertBottomTabInCanonicalOrder (juce::TabbedComponent& tabs, const juce::String& name, juce::Colour colour,
                                      juce::Component* content)
{
    if (findTabIndexByName (tabs, name) >= 0)
        return false;
    const auto& order = canonicalBottomOrder();
    const int rank = order.indexOf (name);
    int position = tabs.getNumTabs();
    // A name outside the list has rank -1 and is appended; without this check it would land before
    // the first listed tab.
    if (rank >= 0)
    {
        const auto present = tabs.getTabNames();
        // Stops at the first tab that ranks later: adding Rack (1) to Content, Mixer, EQ stops at
        // Mixer (2) and inserts at 1. Unlisted tabs rank -1 and are passed over.
        for (int i = 0; i < present.size(); ++i)
            if (order.indexOf (present[i]) > rank)
            {
                position = i;
                break;
            }
    }
    tabs.addTab (name, colour, content, false, position);
    return true;
}
} // namespace Virodad
