// The pop-out tab sets of the bottom panel and the tracks area: their
// windows, where those go, and docking back.

#include "shell/AppShell.h"
#include "shell/state/EqTabState.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/RackState.h"
#include "app/settings/SettingsFile.h"
#include "theme/CustomLookAndFeel.h"
#include "shell/state/TabSetsState.h"
#include "shell/BottomBarButtonSet.h"
#include "shell/BottomBarButtons.h"
#include "shell/FloatingPluginWindow.h"

#include "theme/ThemePalette.h"
#include "widgets/PoppableTabSet.h"
#include "shell/ShellMixer.h"
#include "widgets/EffectDetailView.h"
#include "shell/ShellControlServer.h"
#include "rack/RackTabComponent.h"
#include "editors/sample/SampleEditorContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"

// The tab windows' own steps, which only this file calls.
namespace
{
struct TabWindowTag;
}
template <>
struct AppShell::Steps<TabWindowTag>
{
    static std::unique_ptr<juce::Component> makeTabWindow (AppShell& shell, const juce::String& tabName, juce::Component& host, int width, int height, bool bottomSet);
};

namespace
{
constexpr int bottomWindowContentHeight = 420;

// A tab window's header button looks like its twin beside the tab bar.
void copyButtonLook (juce::ImageButton& from, juce::ImageButton& to, float normal, float over)
{
    to.setTooltip (from.getTooltip());
    const auto image = from.getNormalImage();
    if (!image.isValid())
        return;
    const juce::Colour clear (0x00000000);
    to.setImages (false, true, true, image, normal, clear, image, over, clear, image, 1.0f, juce::Colour (0x33ffffff));
}

Virodad::PoppableTabSet* poppableSetOf (const Virodad::ShellTabStrip& strip)
{
    auto* seam = dynamic_cast<Virodad::PoppableTabSeam*> (strip.getPopOutSeam());
    return seam != nullptr ? &seam->getSet() : nullptr;
}
} // namespace

void AppShell::buildTabPopOuts()
{
    // A bottom page shows exactly while its clip wrapper does: the tab strip
    // and the pop-out windows show and hide the wrappers, and the pages'
    // clocks and analysis taps rest while their own component is hidden.
    const auto followWrappers = [this]
    {
        for (auto& wrapper : tabSets->bottomPanelClips)
            if (auto* page = wrapper.getContent(); page != nullptr && page->isVisible() != wrapper.isVisible())
                page->setVisible (wrapper.isVisible());
    };
    const auto setUp = [this, followWrappers] (Virodad::PoppableTabSet& set, Virodad::ShellTabStrip& strip, bool bottomSet)
    {
        Virodad::PoppableTabSet::Hooks hooks;
        // The shown tab leaving selects the first of the others.
        const auto fallback = [&strip]
        {
            const auto names = strip.getTabNames();
            for (int i = 0; i < names.size(); ++i)
                if (i != strip.getCurrentTabIndex())
                    return names[i];
            return juce::String();
        };
        hooks.strip = Virodad::PoppableTabSet::makeTabbedComponentStrip (
            strip, [] { return ThemePalette::instance().menu.background; }, fallback);
        hooks.lookAndFeel = &lookAndFeel;
        // As wide as the bar it leaves, within the main window's own area.
        hooks.preferredWindowWidth = [bar = &strip] { return bar->getWidth(); };
        hooks.referenceBounds = [this] { return getLocalBounds(); };
        hooks.minWindowWidth = 320;
        hooks.minWindowHeight = 160;
        hooks.createWindow = [this, bottomSet] (const juce::String& name, juce::Component& host, int w, int h)
        { return Steps<TabWindowTag>::makeTabWindow (*this, name, host, w, h, bottomSet); };
        hooks.onLayoutChanged = [this, followWrappers]
        {
            if (shuttingDown)
                return;
            followWrappers();
            placeBottomBarButtons();
        };
        // A tab coming back from its window would otherwise land in a panel the user can't see.
        if (bottomSet)
            hooks.onTabDocked = [this] (const juce::String&)
            {
                if (!shuttingDown && !values.bottomPanelVisible)
                    setBottomPanelVisible (true);
            };
        set.setHooks (std::move (hooks));
    };

    setUp (tabSets->bottomTabSet, tabSets->bottomTabs, true);
    for (int i = 0; i < tabSets->bottomTabs.getNumTabs(); ++i)
    {
        auto* page = tabSets->bottomTabs.getTabContentComponent (i);
        Virodad::PoppableTabSet::Spec spec;
        spec.name = tabSets->bottomTabs.getTabNames()[i];
        spec.content = page;
        spec.preferredContentHeight = bottomWindowContentHeight;
        if (spec.name == "Rack")
        {
            spec.makeHeaderControl = [this] { return makeRackHeaderControl(); };
            spec.updateHeaderControl = [this] (juce::Component& c)
            {
                if (auto* b = dynamic_cast<juce::Button*> (&c))
                    b->setToggleState (!rackState->rackChainBypassed, juce::dontSendNotification);
                c.setVisible (!rackState->rackShowsMaster);
            };
            spec.headerControlWidth = 24;
            spec.headerControlHeight = 20;
        }
        else if (spec.name == "Content")
        {
            spec.makeHeaderControl = [this]
            {
                auto button = std::make_unique<Virodad::SidePanelToggleButton>();
                copyButtonLook (bottomBarButtons.contentSidePanel, *button, 0.6f, 0.9f);
                button->onClick = [this]
                {
                    if (clipEditors->sidePanels != nullptr)
                        clipEditors->sidePanels->toggleContentSidePanel();
                };
                return std::unique_ptr<juce::Component> (std::move (button));
            };
            spec.updateHeaderControl = [this] (juce::Component& c)
            { c.setVisible (clipEditors->sidePanels != nullptr && clipEditors->sidePanels->isContentSidePanelAvailable()); };
        }
        else if (spec.name == "Mixer" || spec.name == "Visual Mixer")
        {
            spec.makeHeaderControl = [this]
            {
                auto button = std::make_unique<juce::ImageButton>();
                button->onClick = [this, b = button.get()] { showMixerTrackFilterMenu (*b); };
                return std::unique_ptr<juce::Component> (std::move (button));
            };
            spec.updateHeaderControl = [this] (juce::Component& c)
            {
                // Pictures change only with the filter: a repaint per applied state would cost at idle.
                const float alpha = bottomBarButtons.trackTypeFilterAlpha();
                auto* b = dynamic_cast<juce::ImageButton*> (&c);
                if (b == nullptr || (float) (double) b->getProperties()["alpha"] == alpha)
                    return;
                b->getProperties().set ("alpha", alpha);
                copyButtonLook (bottomBarButtons.trackTypeFilter, *b, alpha, 1.0f);
            };
        }
        tabSets->bottomTabSet.add (std::move (spec));
    }
    tabSets->bottomTabs.setPopOutSeam (std::make_unique<Virodad::PoppableTabSeam> (tabSets->bottomTabSet));

    // The routing view lives in the arrangement, which is its host: leaving
    // for a window withdraws it there, coming back offers it again and shows it.
    Virodad::PoppableTabSet::Hooks routingHooks;
    routingHooks.strip.hasTab = [this] (const juce::String& name)
    { return name == "Routing" && arrangementPanel != nullptr && arrangementPanel->isParentOf (&mixer->getRoutingPanel()); };
    routingHooks.strip.detach = [this] (const juce::String&)
    {
        arrangementPanel->setRoutingViewAvailable (false);
        arrangementPanel->setRoutingComponent (nullptr);
    };
    routingHooks.strip.reattach = [this] (const juce::String&, juce::Component* component)
    {
        arrangementPanel->setRoutingComponent (component);
        arrangementPanel->setRoutingViewAvailable (true);
        arrangementPanel->setViewMode (TracksArrangementPanel::TrackAreaView::Routing);
    };
    routingHooks.lookAndFeel = &lookAndFeel;
    routingHooks.preferredWindowWidth = [this] { return arrangementPanel->getWidth(); };
    routingHooks.referenceBounds = [this] { return getLocalBounds(); };
    routingHooks.minWindowWidth = 320;
    routingHooks.minWindowHeight = 160;
    routingHooks.createWindow = [this] (const juce::String& name, juce::Component& host, int w, int h)
    { return Steps<TabWindowTag>::makeTabWindow (*this, name, host, w, h, false); };
    routingHooks.onLayoutChanged = [this]
    {
        if (shuttingDown)
            return;
        resized();
        repaint (tabSets->bottomTabs.getBounds());
    };
    tabSets->tracksTabSet.setHooks (std::move (routingHooks));
    Virodad::PoppableTabSet::Spec routing;
    routing.name = "Routing";
    routing.content = &mixer->getRoutingPanel();
    tabSets->tracksTabSet.add (std::move (routing));
    if (arrangementPanel != nullptr)
        arrangementPanel->onOpenInWindow = [this]
        {
            if (!shuttingDown && tabSets->tracksTabSet.popOut ("Routing"))
                saveSettings();
        };

    tabSets->bottomTabs.onCurrentTabChanged = [this, followWrappers] (const juce::String& name)
    {
        if (shuttingDown)
            return;
        followWrappers();
        placeBottomBarButtons();
        // A rack that changed while hidden catches up as its tab comes forward.
        if (name == "Rack")
            refreshRackTabIfShown();
        // The EQ view is made when its tab first shows.
        if (name == "EQ" && eqTab->view == nullptr)
            showEffectDetailTab (currentTrackIndex, {});
    };
    bottomBarButtons.openInWindow.onClick = [this] { popOutCurrentBottomTab(); };
    followWrappers();
}

std::unique_ptr<juce::Component> AppShell::Steps<TabWindowTag>::makeTabWindow (AppShell& shell, const juce::String& tabName, juce::Component& host,
                                                          int width, int height, bool bottomSet)
{
    auto window = std::make_unique<Virodad::FloatingPluginWindow> (host, tabName, shell, width, height);
    window->setVisible (false); // shown once it stands where it was left
    shell.placeFloatingWindow (*window, (bottomSet ? "tab:" : "tracksview:") + tabName, false);
    // Closing docks the tab on the next turn of the message loop, never
    // from inside the window's own button handler.
    window->onCloseRequested = [safe = juce::WeakReference<AppShell> (&shell), tabName, bottomSet]
    {
        juce::MessageManager::callAsync (
            [safe, tabName, bottomSet]
            {
                if (safe == nullptr || safe->shuttingDown)
                    return;
                if (bottomSet)
                    safe->dockPoppedOutTab (tabName);
                else
                    safe->tabSets->tracksTabSet.dockTab (tabName);
                safe->saveSettings();
            });
    };
    // The shell routes the window's keys as its own; the floating windows'
    // piano listener polls the held keys at every press and release.
    window->addKeyListener (&shell);
    shell.attachTypingPianoKeys (*window);
    window->setVisible (true);
    return window;
}

// Puts a floating window where it was last under the key (else over the
// shell) and remembers every later move under it.
void AppShell::placeFloatingWindow (Virodad::FloatingPluginWindow& window, const juce::String& key, bool restoreSize)
{
    if (const auto saved = values.windowPositions.lookup (key))
    {
        auto bounds = window.getBounds().withPosition (saved->bounds.getPosition());
        if (restoreSize)
            bounds = bounds.withSize (saved->bounds.getWidth(), saved->bounds.getHeight());
        juce::Rectangle<int> work;
        if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds))
            work = display->userArea;
        window.setBounds (Virodad::keepWindowReachable (bounds, work, window.getTitleBarHeight()));
    }
    else
    {
        window.applyDefaultPlacement();
    }
    window.onBoundsChanged = [this, key] (juce::Rectangle<int> bounds)
    { values.windowPositions.remember (key, bounds, false); };
    values.windowPositions.remember (key, window.getBounds(), false);
}

// Pop-out windows of the tab sets (AppShellTabWindows.cpp). The bottom
// bar's "Open in window" button pops the shown bottom tab out.
bool AppShell::popOutCurrentBottomTab()
{
    return popOutBottomTab (tabSets->bottomTabs.getCurrentTabName());
}

// Closes a popped-out bottom tab's window and docks the tab again.
bool AppShell::dockPoppedOutTab (const juce::String& tabName)
{
    const bool docked = tabSets->bottomTabs.dock (tabName);
    if (docked)
        resized();
    return docked;
}

// The other bottom-tab window operations; the active window and the
// "contains" checks look at the view tabs' windows too.
// Kept for tests: nothing in the window docks every tab at once; they reset the strip with it.
void AppShell::dockAllPoppedOutTabs()
{
    bool docked = false;
    for (const auto& name : tabSets->bottomTabs.poppedOutTabNames())
        docked = tabSets->bottomTabs.dock (name) || docked;
    if (docked)
        resized();
}

bool AppShell::popOutBottomTab (const juce::String& tabName)
{
    if (shuttingDown || !tabSets->bottomTabs.canPopOut (tabName) || !tabSets->bottomTabs.popOut (tabName))
        return false;
    saveSettings();
    return true;
}

juce::TopLevelWindow* AppShell::getActivePoppedOutTabWindow() const
{
    if (auto* set = poppableSetOf (tabSets->bottomTabs))
        if (auto* window = set->getActiveWindow())
            return window;
    return tabSets->tracksTabSet.getActiveWindow();
}

bool AppShell::isInPoppedOutContentTab (juce::Component* component) const
{
    const auto* set = poppableSetOf (tabSets->bottomTabs);
    return set != nullptr && set->tabNameForComponent (component) == "Content";
}

bool AppShell::isInPoppedOutTabWindow (juce::Component* component) const
{
    const auto* set = poppableSetOf (tabSets->bottomTabs);
    return (set != nullptr && set->tabNameForComponent (component).isNotEmpty())
           || tabSets->tracksTabSet.tabNameForComponent (component).isNotEmpty();
}

juce::StringArray AppShell::poppedOutTabsToSave() const
{
    auto list = listPoppedOutTabs();
    // Until the follow-up popped the saved tabs out again, they still count.
    if (!poppedOutTabsRestored && !testMode)
        for (const auto& entry : values.poppedOutTabs)
            list.addIfNotAlreadyThere (entry);
    return list;
}
