// The main window's parts: title bar, toolbar, status line, the browser's
// place, the tracks area and the bottom panel between their splitters, and
// the layout that puts them in place.

#include "shell/AppShell.h"
#include "shell/state/WindowOps.h"
#include "shell/state/EqTabState.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/StatusLineState.h"
#include "shell/state/RackState.h"
#include "widgets/CommandPalette.h"
#include "app/settings/SettingsFile.h"
#include "widgets/Splitters.h"
#include "shell/ShellLayout.h"
#include "shell/ContentEditorContainer.h"
#include "shell/state/TabSetsState.h"
#include "shell/state/StemsSingerState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/state/RenderState.h"
#include "app/MainWindowSize.h"
#include "shell/ProjectLifecycleController.h"
#include "shell/state/CloudState.h"
#include "shell/ops/CloudProjectWorkflow.h"
#include "shell/BottomBarButtonSet.h"
#include "shell/EffectDetailTabHost.h"
#include "shell/ops/TypingPianoKeys.h"
#include "editors/PianoRollContainer.h"
#include "shell/MainToolbar.h"
#include "widgets/ColorPickerButton.h"
#include "widgets/GuardableDialogWindow.h"
#include "shell/ops/TrackColourPalette.h"
#include "shell/BottomBarButtons.h"
#include "shell/ShellBackground.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellMeterModes.h"
#include "shell/UiStateValue.h"

#include "Common/AppLog.h"
#include "platform/ProcessMemory.h"
#include "shell/ToolbarText.h"
#include "theme/ThemePalette.h"
#include "shell/ShellMixer.h"
#include "shell/LoadingOverlay.h"
#include "shell/PanelFocusOverlay.h"
#include "widgets/SongwritingPartnerPanel.h"
#include "shell/ShellTitleBar.h"
#include "shell/ShellControlServer.h"
#include "widgets/ToastNotification.h"
#include "rack/RackTabComponent.h"
#include "browser/BrowserPanel.h"
#include "editors/sample/SampleEditorContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"

using Virodad::AppLog::write;

void ShellWindowOps::buildWindowParts (AppShell& shell)
{
    shell.titleBar = std::make_unique<Virodad::ShellTitleBar> (&shell);
    shell.titleBar->onToggleBrowser = [&shell] { shell.toggleBrowserVisible(); };
    shell.titleBar->onToggleBottomPanel = [&shell] { shell.toggleBottomPanelVisible(); };
    // The settings were read before the title bar existed.
    shell.titleBar->setFpsShown (shell.values.showFps);
    shell.addAndMakeVisible (*shell.titleBar);

    // The track colour swatches: the fixed 24, then the theme's colours not among them.
    const auto palette = Virodad::buildTrackColourPalette (shell.trackColourTheme.data());
    shell.trackColourButton = std::make_unique<ColorPickerButton> (palette, true, 6);
    shell.trackColourButton->setColour (palette.front());
    shell.trackColourButton->onColourChosen = [&shell] (int, juce::Colour colour) { shell.applyColourToCurrentTrack (colour); };

    shell.toolbar.configure (shell, shell.values.keyboardPianoEnabled, shell.values.countInEnabled);
    shell.setupTuningForkButton();
    shell.clipEditors->sampleEditor->setPlaySampleIcons (shell.toolbar.toolbarImages[Virodad::MainToolbar::playImage],
                                     shell.toolbar.toolbarImages[Virodad::MainToolbar::stopImage]);
    shell.pianoRoll.setPlayButtonIcons (shell.toolbar.toolbarImages[Virodad::MainToolbar::playImage],
                                  shell.toolbar.toolbarImages[Virodad::MainToolbar::stopImage]);
    ShellWindowOps::wireToolbarCallbacks (shell);
    ShellWindowOps::wireToolbarIndicators (shell);
    // The saved master gain goes in as a turn of the knob would, so the first
    // state starts from it.
    if (std::abs (shell.toolbar.masterVolumeKnob.getValue() - shell.values.volume) > 1.0e-9)
        shell.toolbar.masterVolumeKnob.setValue (shell.values.volume, juce::sendNotificationSync);

    shell.statusLine->statusLabel.setBorderSize ({0, 5, 0, 5});
    shell.statusLine->statusLabel.setFont (juce::Font (13.0f));
    shell.statusLine->statusLabel.setText (shell.statusLine->readyStatus, juce::dontSendNotification);
    shell.statusLine->statusLabel.setInterceptsMouseClicks (false, false);
    shell.addAndMakeVisible (shell.statusLine->statusLabel);
    shell.lookAndFeelChanged();

    shell.setSize (1400, 1200);
    shell.setWantsKeyboardFocus (true);
}

void ShellWindowOps::buildPanels (AppShell& shell)
{
    shell.mixer = std::make_unique<Virodad::ShellMixer> (shell, shell.engine, shell.store, shell.devices);
    // The settings were loaded before the mixer existed.
    shell.mixer->setMasterMeterMode (Virodad::meterModeIndex (shell.values.masterMeterMode, Virodad::masterMeterModeNames));
    shell.mixer->setMasterMeterVuReference ((float) shell.values.masterMeterVuRef);
    shell.applyStripMeterMode (Virodad::meterModeIndex (shell.values.stripMeterMode, Virodad::stripMeterModeNames));
    shell.mixer->getPanel().typingPiano = shell.values.keyboardPianoEnabled;
    shell.arrangementPanel->keyboardPianoActive = shell.values.keyboardPianoEnabled;
    // The arrangement fills the tracks area and hosts the routing view as its second view.
    shell.arrangementPanel->setRoutingComponent (&shell.mixer->getRoutingPanel());
    shell.arrangementPanel->setRoutingViewAvailable (true);
    shell.addAndMakeVisible (*shell.arrangementPanel);

    ShellWindowOps::wireRack (shell);
    // Each page sits in its clip wrapper, which keeps it at its minimum height.
    const std::pair<const char*, juce::Component*> pages[] = {
        {"Content", &shell.clipEditors->contentEditors},       {"Rack", shell.rackState->rackTab.get()},
        {"Mixer", &shell.mixer->getPanel()},      {"Visual Mixer", &shell.mixer->getVisualMixer()},
        {"Inputs", &shell.mixer->getInputsPanel()}, {"EQ", &shell.eqTab->host}};
    for (size_t i = 0; i < shell.tabSets->bottomPanelClips.size(); ++i)
    {
        shell.tabSets->bottomPanelClips[i].setContent (pages[i].second);
        shell.tabSets->bottomTabs.addPage (pages[i].first, shell.tabSets->bottomPanelClips[i]);
    }
    shell.addAndMakeVisible (shell.tabSets->bottomTabs);

    shell.verticalSplitter.onPositionChanged = [&shell] (int x)
    {
        shell.values.browserPanelWidth = juce::jlimit (200, 840, x);
        shell.resized();
    };
    shell.horizontalSplitter.onPositionChanged = [&shell] (int y)
    {
        shell.workSplit.arrangementHeight = juce::jmax (0, y);
        shell.resized();
    };
    shell.horizontalSplitter.onClick = [] {};
    shell.addAndMakeVisible (shell.verticalSplitter);
    shell.addAndMakeVisible (shell.horizontalSplitter);
    // The bottom bar's buttons sit over the tab strip.
    shell.bottomBarButtons.addTo (shell);
    shell.bottomBarButtons.rackBypassAll.onClick = [&shell]
    { shell.setSelectedTrackEffectChainBypassed (shell.bottomBarButtons.rackBypassAll.getToggleState()); };
    shell.bottomBarButtons.trackTypeFilter.onClick = [&shell] { shell.showMixerTrackFilterMenu (shell.bottomBarButtons.trackTypeFilter); };
    shell.bottomBarButtons.contentSidePanel.onClick = [&shell]
    {
        if (shell.clipEditors->sidePanels != nullptr)
            shell.clipEditors->sidePanels->toggleContentSidePanel();
    };
    ShellWindowOps::buildTabPopOuts (shell);
    if (!shell.testMode)
        shell.applyClosedBottomTabs();
    ShellWindowOps::wirePianoRollCallbacks (shell);
    ShellWindowOps::wireTypingPiano (shell);
    ShellWindowOps::wireToolbarMenus (shell);
}


void ShellWindowOps::updateTitle (AppShell& shell)
{
    const auto& state = shell.store.getState();
    // A cloud project is named as the cloud knows it; its local copy is a temporary file.
    juce::String document;
    const auto* cloudWork = shell.cloud->cloudWorkflow.get();
    if (cloudWork != nullptr && cloudWork->cloudProjectId.isNotEmpty())
        document = "Cloud: " + (cloudWork->cloudProjectTitle.isNotEmpty() ? cloudWork->cloudProjectTitle : juce::String ("Untitled"));
    else if (shell.projectLifecycle != nullptr && shell.projectLifecycle->getCurrentProjectFile() != juce::File())
        document = shell.projectLifecycle->getCurrentProjectFile().getFileNameWithoutExtension();
    auto title = juce::String ("Virodad");
    if (auto* app = juce::JUCEApplicationBase::getInstance(); app != nullptr && app->getApplicationVersion().isNotEmpty())
        title << " " << app->getApplicationVersion();
    if (document.isNotEmpty())
        title << " - " << document;
    // The unsaved-changes mark the window tests rely on.
    if (state.isDirty)
        title << " *";
    if (title == shell.statusLine->shownTitle)
        return;
    shell.statusLine->shownTitle = title;
    if (shell.titleBar != nullptr)
        shell.titleBar->setTitleText (title);
    if (auto* window = shell.findParentComponentOfClass<juce::DocumentWindow>())
        window->setName (title);
}

juce::Label& AppShell::getStatusLabel() noexcept { return statusLine->statusLabel; }

void AppShell::showStatusMessage (const juce::String& text, int holdMs)
{
    statusLine->statusLabel.setText (text, juce::dontSendNotification);
    // Even a message given no hold stays long enough to be read.
    statusLine->statusHoldUntil = juce::Time::getMillisecondCounter() + (juce::uint32)juce::jmax (250, holdMs);
    statusLine->shownInstrumentStatus.clear(); // so the line comes back once the hold ends
}

void AppShell::setBrowserVisible (bool visible)
{
    values.browserPanelVisible = visible;
    resized();
    menuItemsChanged();
}

bool AppShell::isBrowserVisible() const noexcept { return values.browserPanelVisible; }

bool AppShell::isBottomPanelVisible() const noexcept { return values.bottomPanelVisible; }

void AppShell::toggleBrowserVisible()
{
    setBrowserVisible (!values.browserPanelVisible);
    // A shown browser takes the focus; a hidden one hands it back to the tracks.
    if (values.browserPanelVisible)
        setActivePanel (1);
    else if (activePanel == 1)
        setActivePanel (0);
    saveSettings();
    // Told again even when the focus change above told it, here naming the visibility first.
    if (controlHost != nullptr)
        controlHost->publishControlTopic (
            "ui.state", [this] { return Virodad::makeUiStateValue (getActivePanelName(), values.browserPanelVisible, true); });
}

// Leaves the focus alone: callers that show the panel for a purpose of their
// own (a tab to show, a lesson's layout) must not take it from the user.
void AppShell::setBottomPanelVisible (bool visible)
{
    if (values.bottomPanelVisible == visible)
        return;
    values.bottomPanelVisible = visible;
    resized();
    menuItemsChanged();
}

void AppShell::toggleBottomPanelVisible()
{
    setBottomPanelVisible (!values.bottomPanelVisible);
    if (!values.bottomPanelVisible && activePanel == 2)
        setActivePanel (0);
    saveSettings();
}

juce::StringArray AppShell::listPoppedOutTabs() const
{
    // "bottom:" entries first, then the routing set's as "tracks:".
    juce::StringArray list;
    for (const auto& name : tabSets->bottomTabs.poppedOutTabNames())
        list.add (tabSets->bottomTabs.stripName + ":" + name);
    for (const auto& name : tabSets->tracksTabSet.getPoppedOutNames())
        list.add ("tracks:" + name);
    return list;
}

void AppShell::restorePoppedOutTabs()
{
    const auto saved = values.poppedOutTabs;
    poppedOutTabsRestored = true;
    if (testMode)
    {
        values.poppedOutTabs.clear();
        return;
    }
    juce::StringArray bottomNames, tracksNames;
    for (const auto& entry : saved)
    {
        const auto prefix = entry.upToFirstOccurrenceOf (":", false, false);
        const auto name = entry.fromFirstOccurrenceOf (":", false, false);
        if (name.isEmpty() || !entry.containsChar (':'))
            continue;
        if (prefix == tabSets->bottomTabs.stripName)
            bottomNames.add (name);
        else if (prefix == "tracks")
            tracksNames.add (name);
    }
    tabSets->bottomTabs.popOutAll (bottomNames);
    tabSets->tracksTabSet.popOutAll (tracksNames);
}

void AppShell::applyLoadedViewSettings()
{
    if (workSplit.viewSettingsApplied)
        return;
    workSplit.viewSettingsApplied = true;
    resized();
}

// Gives the main window the saved size once at start-up (not in test mode):
// the shell gets the size it had when the settings were saved.
void AppShell::applySavedWindowSize()
{
    if (testMode || values.windowWidth <= 0 || values.windowHeight <= 0)
        return;
    auto* window = findParentComponentOfClass<juce::DocumentWindow>();
    if (window == nullptr)
        return;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect (window->getScreenBounds());
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    const auto area = display != nullptr ? display->userArea : juce::Rectangle<int>();
    const auto size = Virodad::savedWindowSize (values.windowWidth, values.windowHeight, area);
    // The saved size is the shell's: the window adds its frame around it, so
    // the shell comes back exactly as it was (not smaller at every start).
    const int frameWidth = juce::jmax (0, window->getWidth() - getWidth());
    const int frameHeight = juce::jmax (0, window->getHeight() - getHeight());
    int width = size.getWidth() + frameWidth, height = size.getHeight() + frameHeight;
    if (!area.isEmpty())
        width = juce::jmin (width, area.getWidth()), height = juce::jmin (height, area.getHeight());
    window->centreWithSize (width, height);
}

void AppShell::lookAndFeelChanged()
{
    const auto& palette = ThemePalette::instance();
    statusLine->statusLabel.setColour (juce::Label::textColourId, palette.text.muted);
    toolbar.applyThemeColours();
    repaint();
}

void AppShell::paint (juce::Graphics& g)
{
    rendering->paintMeter.beginFrame();
    ++paintCount;
    const auto& palette = ThemePalette::instance();
    const auto bar = toolbar.toolbarBackground.getBounds();
    {
        // The clock and meters in the toolbar repaint every frame: an opaque
        // bar hides the window's gradient, so it is not painted beneath it.
        const juce::Graphics::ScopedSaveState saved (g);
        if (!bar.isEmpty() && palette.menu.background.isOpaque())
            g.excludeClipRegion (bar);
        if (!g.isClipEmpty())
            Virodad::paintShellBackground (g, getWidth(), getHeight());
    }
    if (!bar.isEmpty())
    {
        g.setColour (palette.menu.background);
        g.fillRect (bar);
        g.setColour (palette.border.divider);
        g.fillRect (bar.withTop (bar.getBottom() - 1));
    }
}

void AppShell::paintOverChildren (juce::Graphics& g)
{
    rendering->paintMeter.endFrame();
    if (Virodad::ThemedDialog::openTopLevelDialogCount() > 0)
        g.fillAll (juce::Colour (4, 4, 4).withAlpha (0.75f));
    // A loading project or a full-window overlay has the window to itself.
    if ((projectLifecycle != nullptr && (projectLifecycle->isLoading() || projectLifecycle->isLoadingOverlayVisible()))
        || (stemsSinger->progressOverlay != nullptr && stemsSinger->progressOverlay->isVisible()))
        return;
    // A dialog a gesture opened inside the window sits above the panels' outline.
    if (auto* inside = gestureDialogWindow.get(); inside != nullptr && inside->getParentComponent() == this && inside->isVisible())
        g.excludeClipRegion (inside->getBounds());
    Virodad::PanelFocusOverlay overlay;
    overlay.panels = {arrangementPanel->getBounds(), values.browserPanelVisible ? browserSlot->getBounds() : juce::Rectangle<int>(),
                      values.bottomPanelVisible ? tabSets->bottomTabs.getBounds() : juce::Rectangle<int>()};
    overlay.activePanel = activePanel;
    overlay.dimPercent = values.focusDimPercent;
    overlay.outline = ThemePalette::instance().accent.primary;
    if (clipEditors->partnerWindow != nullptr && clipEditors->partnerWindow->isVisible())
        overlay.floating.push_back (clipEditors->partnerWindow->getBounds());
    overlayPainted.add (g.getClipBounds());
    Virodad::paintPanelFocusOverlay (g, overlay);
}

void AppShell::resized()
{
    using namespace Virodad::ShellLayout;
    Inputs in;
    in.width = getWidth();
    in.height = getHeight();
    in.browserShown = values.browserPanelVisible;
    in.browserWidth = values.browserPanelWidth;
    in.bottomShown = values.bottomPanelVisible;
    const auto areas = layout (in, workSplit);

    if (titleBar != nullptr)
        titleBar->setBounds (areas.titleBar);
    toolbar.layout (areas.toolbar, getWidth());
    const auto status = placeStatusProgress (areas.status, stemsSinger->singerProgress.isVisible());
    statusLine->statusLabel.setBounds (status.text);
    stemsSinger->singerProgress.setBounds (status.progress);

    browserSlot->setVisible (in.browserShown);
    browserSlot->setBounds (areas.browser);
    verticalSplitter.setBounds (areas.verticalSplitter);
    if (in.browserShown)
    {
        values.browserPanelWidth = areas.browserWidth;
        verticalSplitter.minPosition = 200;
        verticalSplitter.maxPosition = juce::jmax (200, juce::jmin (840, areas.work.getWidth() / 2));
        verticalSplitter.position = areas.browserWidth;
    }

    arrangementPanel->setBounds (areas.arrangement);
    horizontalSplitter.setBounds (areas.horizontalSplitter);
    horizontalSplitter.minPosition = areas.splitterMin;
    horizontalSplitter.maxPosition = areas.splitterMax;
    horizontalSplitter.position = areas.splitterPosition;
    tabSets->bottomTabs.setVisible (in.bottomShown);
    tabSets->bottomTabs.setBounds (areas.bottom);
    // The sizes to save follow the layout only once the stored ones are in
    // use, so an early layout in a small window cannot overwrite them.
    if (workSplit.viewSettingsApplied && in.bottomShown && areas.work.getHeight() >= 200)
    {
        values.bottomPanelHeight = areas.bottom.getHeight();
        values.tracksPanelHeight = workSplit.arrangementHeight;
    }

    placeBottomBarButtons();
    ShellWindowOps::layoutSongwritingPartner (*this);
    ShellWindowOps::layoutClipInfoPanel (*this);
    if (projectLifecycle != nullptr)
        projectLifecycle->layoutLoadingOverlay();
    if (toast != nullptr && toast->isVisible())
        toast->layoutInParent();
    ShellWindowOps::layoutCollabOverlays (*this);
    ShellWindowOps::layoutTutorialPlayer (*this);
    if (commandPalette != nullptr && commandPalette->isVisible())
        commandPalette->setBounds (getLocalBounds());
}

//==============================================================================
