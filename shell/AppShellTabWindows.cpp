// The pop-out tab sets of the bottom panel and the tracks area: their
// windows, where those go, and docking back.

#include "shell/AppShell.h"
#include "shell/state/WindowOps.h"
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
#include "shell/state/SettingsOps.h"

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
// The content height a bottom tab's window asks for: what each page needs to show whole.
int bottomWindowContentHeight (const juce::String& tabName)
{
    if (tabName == "Content")
        return 320;
    if (tabName == "Mixer" || tabName == "Visual Mixer")
        return 438;
    return 340; // Rack, Inputs, EQ
}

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

void ShellWindowOps::buildTabPopOuts (AppShell& shell)
{
    // A bottom page shows exactly while its clip wrapper does: the tab strip
    // and the pop-out windows show and hide the wrappers, and the pages'
    // clocks and analysis taps rest while their own component is hidden.
    const auto followWrappers = [&shell]
    {
        for (auto& wrapper : shell.tabSets->bottomPanelClips)
            if (auto* page = wrapper.getContent(); page != nullptr && page->isVisible() != wrapper.isVisible())
                page->setVisible (wrapper.isVisible());
    };
    const auto setUp = [&shell, followWrappers] (Virodad::PoppableTabSet& set, Virodad::ShellTabStrip& strip, bool bottomSet)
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
        hooks.lookAndFeel = &shell.lookAndFeel;
        // As wide as the bar it leaves, within the main window's own area.
        hooks.preferredWindowWidth = [bar = &strip] { return bar->getWidth(); };
        hooks.referenceBounds = [&shell] { return shell.getLocalBounds(); };
        hooks.minWindowWidth = 320;
        hooks.minWindowHeight = 160;
        hooks.createWindow = [&shell, bottomSet] (const juce::String& name, juce::Component& host, int w, int h)
        { return AppShell::Steps<TabWindowTag>::makeTabWindow (shell, name, host, w, h, bottomSet); };
        hooks.onLayoutChanged = [&shell, followWrappers]
        {
            if (shell.shuttingDown)
                return;
            followWrappers();
            shell.placeBottomBarButtons();
        };
        // A tab coming back from its window would otherwise land in a panel the user can't see.
        if (bottomSet)
            hooks.onTabDocked = [&shell] (const juce::String&)
            {
                if (!shell.shuttingDown && !shell.values.bottomPanelVisible)
                    shell.setBottomPanelVisible (true);
            };
        set.setHooks (std::move (hooks));
    };

    setUp (shell.tabSets->bottomTabSet, shell.tabSets->bottomTabs, true);
    for (int i = 0; i < shell.tabSets->bottomTabs.getNumTabs(); ++i)
    {
        auto* page = shell.tabSets->bottomTabs.getTabContentComponent (i);
        Virodad::PoppableTabSet::Spec spec;
        spec.name = shell.tabSets->bottomTabs.getTabNames()[i];
        spec.content = page;
        spec.preferredContentHeight = bottomWindowContentHeight (spec.name);
        if (spec.name == "Rack")
        {
            spec.makeHeaderControl = [&shell] { return shell.makeRackHeaderControl(); };
            spec.updateHeaderControl = [&shell] (juce::Component& c)
            {
                if (auto* b = dynamic_cast<juce::Button*> (&c))
                    b->setToggleState (!shell.rackState->rackChainBypassed, juce::dontSendNotification);
                c.setVisible (!shell.rackState->rackShowsMaster);
            };
            spec.headerControlWidth = 24;
            spec.headerControlHeight = 20;
        }
        else if (spec.name == "Content")
        {
            spec.makeHeaderControl = [&shell]
            {
                auto button = std::make_unique<Virodad::SidePanelToggleButton>();
                copyButtonLook (shell.bottomBarButtons.contentSidePanel, *button, 0.6f, 0.9f);
                button->onClick = [&shell]
                {
                    if (shell.clipEditors->sidePanels != nullptr)
                        shell.clipEditors->sidePanels->toggleContentSidePanel();
                };
                return std::unique_ptr<juce::Component> (std::move (button));
            };
            spec.updateHeaderControl = [&shell] (juce::Component& c)
            { c.setVisible (shell.clipEditors->sidePanels != nullptr && shell.clipEditors->sidePanels->isContentSidePanelAvailable()); };
        }
        else if (spec.name == "Mixer" || spec.name == "Visual Mixer")
        {
            spec.makeHeaderControl = [&shell]
            {
                auto button = std::make_unique<juce::ImageButton>();
                button->onClick = [&shell, b = button.get()] { shell.showMixerTrackFilterMenu (*b); };
                return std::unique_ptr<juce::Component> (std::move (button));
            };
            spec.updateHeaderControl = [&shell] (juce::Component& c)
            {
                // Pictures change only with the filter: a repaint per applied state would cost at idle.
                const float alpha = shell.bottomBarButtons.trackTypeFilterAlpha();
                auto* b = dynamic_cast<juce::ImageButton*> (&c);
                if (b == nullptr || (float) (double) b->getProperties()["alpha"] == alpha)
                    return;
                b->getProperties().set ("alpha", alpha);
                copyButtonLook (shell.bottomBarButtons.trackTypeFilter, *b, alpha, 1.0f);
            };
        }
        shell.tabSets->bottomTabSet.add (std::move (spec));
    }
    shell.tabSets->bottomTabs.setPopOutSeam (std::make_unique<Virodad::PoppableTabSeam> (shell.tabSets->bottomTabSet));

    // The routing view lives in the arrangement, which is its host: leaving
    // for a window withdraws it there, coming back offers it again and shows it.
    Virodad::PoppableTabSet::Hooks routingHooks;
    routingHooks.strip.hasTab = [&shell] (const juce::String& name)
    { return name == "Routing" && shell.arrangementPanel != nullptr && shell.arrangementPanel->isParentOf (&shell.mixer->getRoutingPanel()); };
    routingHooks.strip.detach = [&shell] (const juce::String&)
    {
        shell.arrangementPanel->setRoutingViewAvailable (false);
        shell.arrangementPanel->setRoutingComponent (nullptr);
    };
    routingHooks.strip.reattach = [&shell] (const juce::String&, juce::Component* component)
    {
        shell.arrangementPanel->setRoutingComponent (component);
        shell.arrangementPanel->setRoutingViewAvailable (true);
        shell.arrangementPanel->setViewMode (TracksArrangementPanel::TrackAreaView::Routing);
    };
    routingHooks.lookAndFeel = &shell.lookAndFeel;
    routingHooks.preferredWindowWidth = [&shell] { return shell.arrangementPanel->getWidth(); };
    routingHooks.referenceBounds = [&shell] { return shell.getLocalBounds(); };
    routingHooks.minWindowWidth = 320;
    routingHooks.minWindowHeight = 160;
    routingHooks.createWindow = [&shell] (const juce::String& name, juce::Component& host, int w, int h)
    { return AppShell::Steps<TabWindowTag>::makeTabWindow (shell, name, host, w, h, false); };
    routingHooks.onLayoutChanged = [&shell]
    {
        if (shell.shuttingDown)
            return;
        shell.resized();
        shell.repaint (shell.tabSets->bottomTabs.getBounds());
    };
    shell.tabSets->tracksTabSet.setHooks (std::move (routingHooks));
    Virodad::PoppableTabSet::Spec routing;
    routing.name = "Routing";
    routing.content = &shell.mixer->getRoutingPanel();
    shell.tabSets->tracksTabSet.add (std::move (routing));
    if (shell.arrangementPanel != nullptr)
        shell.arrangementPanel->onOpenInWindow = [&shell]
        {
            if (!shell.shuttingDown && shell.tabSets->tracksTabSet.popOut ("Routing"))
                shell.saveSettings();
        };

    shell.tabSets->bottomTabs.onCurrentTabChanged = [&shell, followWrappers] (const juce::String& name)
    {
        if (shell.shuttingDown)
            return;
        followWrappers();
        shell.placeBottomBarButtons();
        // A rack that changed while hidden catches up as its tab comes forward.
        if (name == "Rack")
            shell.refreshRackTabIfShown();
        // The EQ view is made when its tab first shows.
        if (name == "EQ" && shell.eqTab->view == nullptr)
            shell.showEffectDetailTab (shell.currentTrackIndex, {});
        // The side-panel toggle and the layout follow the tab now in front.
        if (shell.clipEditors->sidePanels != nullptr)
            shell.clipEditors->sidePanels->updateContentSidePanelToggle (shell.store.getState());
        shell.resized();
    };
    shell.bottomBarButtons.openInWindow.onClick = [&shell] { shell.popOutCurrentBottomTab(); };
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

juce::StringArray ShellSettingsOps::poppedOutTabsToSave (const AppShell& shell)
{
    auto list = shell.listPoppedOutTabs();
    // Until the follow-up popped the saved tabs out again, they still count.
    if (!shell.poppedOutTabsRestored && !shell.testMode)
        for (const auto& entry : shell.values.poppedOutTabs)
            list.addIfNotAlreadyThere (entry);
    return list;
}
