// The shell's dialog entry points: the one modal launcher with its list of
// open windows, the add-track dialog and its flow, and the preferences.

#include "app/settings/SettingsFile.h"
#include "dialogs/AddTrackDialog.h"
#include "dialogs/OutputSelectorList.h"
#include "dialogs/SoftwareUpdateChecker.h"
#include "engine/HostAudioProcessor.h"
#include "engine/notices/EngineNotices.h"
#include "shell/AppShell.h"
#include "shell/InstrumentSelectorComponent.h"
#include "shell/MainToolbar.h"
#include "shell/ProjectLoadErrorsDialog.h"
#include "shell/state/DialogState.h"
#include "shell/state/TransportOps.h"
#include "store/StateStore.h"

#include "Common/AppLog.h"
#include "Common/OutsideText.h"
#include "Common/TrackColourThemes.h"
#include "app/audio/StartupMarkers.h"
#include "app/audio/TestAudioDevice.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "browser/TrackPresetManager.h"
#include "dialogs/AddTrackFlow.h"
#include "dialogs/DialogLaunch.h"
#include "dialogs/FeedbackDialog.h"
#include "dialogs/ImageEffectsDialog.h"
#include "dialogs/KeyboardPianoDialog.h"
#include "dialogs/MarkdownDocumentDialog.h"
#include "dialogs/NewsDialog.h"
#include "dialogs/NewsFeed.h"
#include "dialogs/SupportDialog.h"
#include "dialogs/UpdateDialog.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "rack/RackTabComponent.h"
#include "resources/BinaryData.h"
#include "shell/ShellMixer.h"
#include "shell/ops/AudioInputChannelSettings.h"
#include "shell/ops/AudioInputTrims.h"
#include "widgets/LicenseAgreementDialog.h"
#include "widgets/ThemedDialog.h"

#include <thread>

namespace
{
// The size comes with the data, so the text needs no terminating zero. A null pointer or a size of
// 0 or less gives an empty string, which the About, licences and manual dialogs take as "nothing
// embedded" and answer with a fallback text.
juce::String embeddedText (const char* data, int size)
{
    return data != nullptr && size > 0 ? juce::String::fromUTF8 (data, size) : juce::String();
}

} // namespace

namespace Virodad
{
// With parents (the manual): the working folder, the program's folder and the
// four above it; without (version.txt): the folder four levels above the
// program, the working folder and the program's folder. The first that holds
// the file wins.
static juce::File locateFileNearExecutable (const juce::String& relative, bool withParents)
{
    // This is the folder of the program, not the program file. For a binary at /a/b/c/d/e/app it
    // is /a/b/c/d/e, and the folder four levels above is /a.
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    juce::Array<juce::File> folders;
    // The order of each list is its priority, because the search below stops at the first hit. A
    // version.txt four levels up therefore wins over one beside the program, while the manual is
    // looked for in the working folder first.
    if (withParents)
        folders = {juce::File::getCurrentWorkingDirectory(),
                   exe,
                   exe.getParentDirectory(),
                   exe.getParentDirectory().getParentDirectory(),
                   exe.getParentDirectory().getParentDirectory().getParentDirectory(),
                   exe.getParentDirectory().getParentDirectory().getParentDirectory().getParentDirectory()};
    else
        folders = {exe.getParentDirectory().getParentDirectory().getParentDirectory().getParentDirectory(),
                   juce::File::getCurrentWorkingDirectory(), exe};
    for (const auto& folder : folders)
        if (folder.isDirectory() && folder.getChildFile (relative).existsAsFile())
            return folder.getChildFile (relative);
    // An empty File stands for "not found". Callers have to test existsAsFile() before they read
    // it, as the About and manual dialogs do.
    return {};
}
} // namespace Virodad

namespace
{

// Copies the twelve colours in their order, since the dialog's constructor is handed a vector
// while the track lanes keep a fixed array.
std::vector<juce::Colour> paletteVector (const std::array<juce::Colour, 12>& palette)
{
    return {palette.begin(), palette.end()};
}
} // namespace

// Dialogs (shell/AppShellDialogs.cpp). Every modal content window opens
// through launchDialog, which keeps the list of the windows it opened; a
// window opened while a scripted pointer gesture runs goes inside the
// main window.
juce::DialogWindow* AppShell::launchDialog (std::unique_ptr<juce::Component> content, const juce::String& title,
                                            bool resizable, juce::Component* centreAround)
{
    // A dialog a scripted gesture opens stays inside the window, where the next gestures find it.
    const bool inWindow = isTutorialGestureRunning();
    // The gesture state is read once, so the choice of launcher and the bookkeeping below cannot
    // disagree. Inside the main window the resizable and centreAround arguments are not used; they
    // only reach the separate window.
    auto* window = inWindow ? Virodad::launchThemedDialogInside (std::move (content), title, *this)
                            : Virodad::launchThemedDialog (std::move (content), title, resizable, centreAround);
    // Only a window opened by a gesture is remembered here. A dialog opened by the user leaves the
    // earlier value as it is.
    if (inWindow)
        gestureDialogWindow = window;
    // Both routes are recorded, so the list also covers the dialogs placed inside the main window.
    // Ownership of the content has gone to the launcher by now, and the returned pointer does not
    // own the window; callers check it for null before use.
    Virodad::recordOpenDialog (dialogs->openDialogWindows, window);
    return window;
}

// Collects the choices the dialog offers (outputs, inputs, presets, colours) as they are now and
// hands them over by value. The dialog therefore does not follow later changes to tracks or
// devices. Nothing is added to the project until its onOk calls addTrackFromDialog.
void AppShell::showAddTrackDialog()
{
    // Asked before anything is gathered, so with no room for one more track the dialog does not
    // open at all.
    if (!ensureTrackCapacity (1))
        return;
    const auto& state = store.getState();

    // One id space serves three kinds of output: 0 is the master, a bus uses its own track id, and
    // a hardware output uses a large negative number.
    std::vector<OutputSelectorList::Option> outputs{{0, "Master", true}};
    for (const auto& track : state.tracks)
        if (track.type == VirodadStore::TrackState::Type::Bus)
            outputs.push_back ({track.trackId, track.name, false});
    // Hardware channels are counted down from -1000000 to keep them apart from the master and the
    // bus ids: channel 0 becomes -1000000 and channel 2 becomes -1000002. Code that reads the
    // chosen id back must undo the same sum.
    for (const auto& [channel, label] : getAudioInterfaceOutputChoices())
        outputs.push_back ({-1000000 - (juce::int64)channel, label, false});

    // Stays empty when no device is open, so the dialog then has no inputs to offer.
    std::vector<AddTrackDialog::InputOption> inputs;
    if (auto* device = devices.getCurrentAudioDevice())
    {
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        devices.getAudioDeviceSetup (setup);
        const auto names = device->getInputChannelNames();
        // The id is the channel's index on the device, not its place in this list. With only
        // channels 2 and 3 enabled, the entries carry 2 and 3. A mask with no bit set lists every
        // input instead of none.
        for (int i = 0; i < names.size(); ++i)
            if (setup.inputChannels.isZero() || setup.inputChannels[i])
                inputs.push_back ({i, getAudioInputChannelLabel (names[i])});
    }

    // The instrument picker; hosted plug-ins are chosen in the rack.
    auto picker = [safe = juce::WeakReference<AppShell> (this)] (
                      juce::Rectangle<int> area, std::function<void (const InstrumentSelectorSelection&)> done)
    {
        // The picker is called from the dialog at some later time, so the shell is looked up
        // afresh on each call, and a missing shell or callback makes it do nothing.
        if (auto* shell = safe.get(); shell != nullptr && done != nullptr)
            shell->showInstrumentPicker (area, std::move (done));
    };

    // Factory and user track presets; the listing keeps each unchanged file's entry.
    std::vector<AddTrackDialog::PresetEntry> presets;
    for (const auto& e : Virodad::TrackPresetManager::listPresets())
        presets.push_back ({e.name, e.category, e.description, e.trackType, e.tags, e.file});

    // The same colour cycle is given to the add-track flow in addTrackFromDialog, so the colours
    // offered and the colours used come from one source.
    const auto& palette = TrackLaneComponent::trackColourCycle();
    auto dialog =
        std::make_unique<AddTrackDialog> (paletteVector (palette), (int)state.tracks.size(), std::move (outputs),
                                          std::move (inputs), std::move (picker), std::move (presets));
    // Has to be set before launchDialog, because the move there leaves this pointer empty.
    dialog->onOk = [safe = juce::WeakReference<AppShell> (this)] (const AddTrackDialog::TrackConfig& config)
    {
        if (auto* shell = safe.get())
            shell->addTrackFromDialog (config);
    };
    launchDialog (std::move (dialog), TRANS ("Add Track"), false, this);
}

void AppShell::addTrackFromDialog (const AddTrackDialog::TrackConfig& config)
{
    // The flow reaches the shell only through these callbacks. Most of them hold a plain this, and
    // s itself is a local, so they are meant for use while this call runs.
    Virodad::AddTrackServices s;
    s.store = &store;
    s.palette = TrackLaneComponent::trackColourCycle();
    s.ensureTrackCapacity = [this] (int count) { return ensureTrackCapacity (count); };
    s.trackCount = [this] { return arrangementPanel->getTrackCount(); };
    s.addArrangementTrack = [this] (int type) { arrangementPanel->addTrack (type); };
    s.notifyNewTrackHidden = [this] (int type) { notifyIfNewTrackHiddenByFilter (type); };
    s.loadTrackPreset = [this] (int index, const juce::File& file) { loadTrackPreset (index, file); };
    s.loadInternalInstrument = [this] (int index, const juce::String& id) { loadInternalInstrument (index, id); };
    s.internalInstrumentName = [] (const juce::String& id)
    { return InternalInstrumentRegistry::instance().nameForId (id); };
    s.replaceInstrument = [this] (int index, const juce::String& id, int pluginIndex)
    { replaceInstrumentOnTrack (index, id, pluginIndex); };
    s.selectTrack = [this] (int index) { selectTrack (index); };
    // Unlike its neighbours this one runs after the call has returned, so it holds a weak
    // reference. Posting the focus change lets the current event finish first, including the
    // closing of a dialog that would otherwise still have the focus.
    s.focusArrangement = [safe = juce::WeakReference<AppShell> (this)]
    {
        juce::MessageManager::callAsync (
            [safe]
            {
                if (auto* shell = safe.get())
                    shell->getArrangementPanel().grabKeyboardFocus();
            });
    };
    Virodad::addTrackFromConfig (config, s);
}

// The shared route for the About, licences and manual texts. It returns the window so that a
// caller can adjust it, or null if none was opened.
juce::DialogWindow* AppShell::showMarkdownDocument (const juce::String& windowTitle, const juce::String& title,
                                                    const juce::String& subtitle, const juce::String& markdown,
                                                    bool resizable, const juce::String& actionText,
                                                    std::function<void()> onAction)
{
    auto* window = launchDialog (std::make_unique<Virodad::MarkdownDocumentDialogContent> (
                                     title, subtitle, markdown, actionText, std::move (onAction)),
                                 windowTitle, resizable, this);
    // Keeps a resizable window between 560 x 420 and 1800 x 1400 pixels. A fixed window keeps the
    // size it opened with.
    if (window != nullptr && resizable)
        window->setResizeLimits (560, 420, 1800, 1400);
    return window;
}

void AppShell::showAboutDialog()
{
    // There is no application object when the shell runs without a JUCE application around it, so
    // both the name and the version need a fallback.
    auto* app = juce::JUCEApplicationBase::getInstance();
    const auto name = app != nullptr ? app->getApplicationName() : juce::String ("Virodad");
    auto version = app != nullptr ? app->getApplicationVersion() : juce::String ("Unknown");
    // A version.txt overrides the version built into the application. It counts only if it is
    // smaller than 4096 bytes and still has text after trimming; a blank or larger file leaves the
    // built-in version in place.
    if (const auto file = Virodad::locateFileNearExecutable ("version.txt", false);
        file.existsAsFile() && file.getSize() < 4096)
        if (const auto text = Virodad::readTextFile (file).trim(); text.isNotEmpty())
            version = text;
    auto text = embeddedText (BinaryData::ABOUT_md, BinaryData::ABOUT_mdSize);
    if (text.isEmpty())
        text = "# About\n\nNo about text was embedded.\n";
    showMarkdownDocument (TRANS ("About ") + name, name, TRANS ("Version ") + version, text, false);
}

void AppShell::showThirdPartyLicensesDialog()
{
    auto text = embeddedText (BinaryData::LICENSES_md, BinaryData::LICENSES_mdSize);
    if (text.isEmpty())
        text = "# Third-Party Licenses\n\nNo license text was embedded.\n";
    showMarkdownDocument (TRANS ("Third-Party Licenses"), TRANS ("Third-Party Licenses"), {}, text, true);
}

// The embedded manual comes first, and the file on disk is read only when nothing was embedded.
// The subtitle tells the reader which one is shown.
void AppShell::showUserManualDialog()
{
    const juce::String relative = "Documentation/embedded/DAW_USER_MANUAL.md";
    const auto file = Virodad::locateFileNearExecutable (relative, true);
    auto text = embeddedText (BinaryData::DAW_USER_MANUAL_md, BinaryData::DAW_USER_MANUAL_mdSize);
    juce::String subtitle = "Integrated Manual";
    // The limit is 16 * 1024 * 1024 = 16777216 bytes. A file of that size or more is not loaded,
    // and the "not found" text appears instead.
    if (text.isEmpty() && file.existsAsFile() && file.getSize() < 16 * 1024 * 1024)
    {
        text = Virodad::readTextFile (file);
        subtitle = file.getFileName();
    }
    if (text.isEmpty())
    {
        // Here the subtitle becomes the relative path that was searched for, which shows where the
        // manual was expected.
        text = "# User Manual\n\nUser manual file not found.\n";
        subtitle = relative;
    }
    showMarkdownDocument (TRANS ("User Manual"), "Virodad User Manual", subtitle, text, true);
}

void AppShell::showFeedbackDialog()
{
    launchDialog (std::make_unique<FeedbackDialogContent>(), TRANS ("Send Feedback"), false, this);
}

// The channel is passed on as it is set, even when empty, whereas the headline refresh below
// replaces an empty one with "stable".
void AppShell::showNewsDialog()
{
    launchDialog (std::make_unique<NewsDialogContent> (values.releaseChannel), TRANS ("News"), true, this);
}

// The toolbar's headline from the news of the release channel; only the
// newest of overlapping refreshes applies its result.
void AppShell::refreshNewsHeadline()
{
    auto& button = *toolbar.newsButton;
    button.setTooltip ("Open News");
    button.setLoading (true);
    // Each refresh takes the next number and carries it along. If refresh 1 answers after refresh
    // 2 has started, it finds 2 in the counter and drops its result, and the button goes on
    // showing the loading state until refresh 2 answers.
    const int generation = ++dialogs->newsHeadlineGeneration;
    const auto channel = values.releaseChannel.isNotEmpty() ? values.releaseChannel : juce::String ("stable");
    // Detached: it owns only copies; the weak reference is read on the message thread alone.
    std::thread (
        [safe = juce::WeakReference<AppShell> (this), channel, generation]
        {
            // The fetch may wait on the network, which is why it runs on this thread and not on
            // the message thread.
            const auto news = Virodad::fetchNews (channel, false, {});
            const auto headline = news.items.empty() ? juce::String() : news.items.front().title.trim();
            // Components may be touched only on the message thread, so the result goes back there
            // before the button is changed.
            juce::MessageManager::callAsync (
                [safe, headline, generation]
                {
                    auto* shell = safe.get();
                    // The shell is tested first because the counter lives inside it.
                    if (shell == nullptr || shell->dialogs->newsHeadlineGeneration.load() != generation)
                        return;
                    auto& b = *shell->toolbar.newsButton;
                    b.headline = headline;
                    b.setLoading (false);
                    b.setTooltip (headline.isNotEmpty() ? "Open News: " + headline : juce::String ("Open News"));
                    // The headline has changed, so the shell's layout runs again to give the
                    // button its new space.
                    shell->resized();
                });
        })
        .detach();
}

void AppShell::showSupportDialog()
{
    launchDialog (Virodad::SupportDialog::makeContent(), TRANS ("Support"), false, this);
}

// A loaded project's issues, listed in their window.
void AppShell::showProjectLoadIssuesDialog (const ProjectPersistence::LoadIssueList& issues)
{
    launchDialog (std::make_unique<ProjectLoadErrorsDialog> (issues), TRANS ("Project Load Issues"), true, this);
}

// Uses the dialog's own show function and not launchDialog, so this method does not put the window
// on the list itself.
void AppShell::showLicenseAgreement()
{
    Virodad::LicenseAgreementDialog::show (this);
}

// Once after start-up (not the first): with no device open, in audio safe
// mode or after a device error, offers the audio settings.
void AppShell::notifyIfNoAudioDeviceAvailable()
{
    // A test run has no user to answer the question, so it must not be asked there.
    if (testMode || Virodad::TestHostIo::isFakeAudioEnabled())
        return;
    Virodad::AudioDeviceStartupStatus status;
    status.deviceOpened = devices.getCurrentAudioDevice() != nullptr;
    status.safeMode = Virodad::audioSafeModeActive.load();
    // An error from restoring the saved device setup takes precedence over one from the first
    // initialisation. The refusal of Play below chooses in the same order.
    status.errorText = dialogs->deviceSetupRestoreError.isNotEmpty() ? dialogs->deviceSetupRestoreError
                                                                     : dialogs->audioDeviceInitError;
    if (!Virodad::shouldNotifyNoAudioDevice (status))
        return;
    juce::String line ("[Audio] no audio device is open - telling the user");
    if (status.safeMode)
        line << " (audio safe mode)";
    if (status.errorText.isNotEmpty())
        line << " | " << status.errorText;
    Virodad::AppLog::write (line);
    // The answer arrives through a callback, possibly when the shell is gone, hence the weak
    // reference. The settings controller is tested as well, since it can be null. Pressing Close
    // does nothing more.
    Virodad::ThemedDialog::showOkCancel (
        Virodad::noAudioDeviceTitle (status), Virodad::noAudioDeviceText (status),
        [safe = juce::WeakReference<AppShell> (this)] (bool openSettings)
        {
            if (auto* shell = safe.get();
                openSettings && shell != nullptr && shell->dialogs->settingsDialogs != nullptr)
                shell->dialogs->settingsDialogs->showAudioSettingsDialog();
        },
        this, TRANS ("Audio Settings"), TRANS ("Close"));
}

// True (and the user told why, with a way to Audio Settings) when Play has
// no output device to run on.
bool ShellTransportOps::refusePlayWithoutOutput (AppShell& shell)
{
    // Test runs without a device still drive the transport.
    if (shell.testMode || Virodad::TestHostIo::isFakeAudioEnabled())
        return false;
    // An open device is not enough: one that runs with inputs only has no active output channel
    // and is refused too.
    auto* device = shell.devices.getCurrentAudioDevice();
    if (device != nullptr && !device->getActiveOutputChannels().isZero())
        return false;
    // Without a device the name comes from the stored setup, so the message can still say which
    // output was expected.
    Virodad::MissingOutputStatus status;
    status.outputName = device != nullptr ? device->getName() : shell.devices.getAudioDeviceSetup().outputDeviceName;
    status.typeName = shell.devices.getCurrentAudioDeviceType();
    status.errorText = shell.dialogs->deviceSetupRestoreError.isNotEmpty() ? shell.dialogs->deviceSetupRestoreError
                                                                           : shell.dialogs->audioDeviceInitError;
    Virodad::AppLog::write ("[Play] refused: no audio output is open" +
                            (status.outputName.isNotEmpty() ? " (" + status.outputName + ")" : juce::String()));
    Virodad::ThemedDialog::showOkCancel (
        Virodad::noPlaybackOutputTitle(), Virodad::noPlaybackOutputText (status),
        [safe = juce::WeakReference<AppShell> (&shell)] (bool openSettings)
        {
            if (auto* shell = safe.get();
                openSettings && shell != nullptr && shell->dialogs->settingsDialogs != nullptr)
                shell->dialogs->settingsDialogs->showAudioSettingsDialog();
        },
        &shell, TRANS ("Audio Settings"), TRANS ("Close"));
    // The result does not depend on the answer in the dialog. This Play stays refused even if the
    // user goes to the settings, and has to be started again afterwards.
    return true;
}

// Checks in the background and shows something only when the result arrives. The checker is owned
// by the updateChecks list, so it outlives this call, and several checks can be under way at once.
void AppShell::showCheckForUpdatesDialog()
{
    auto* app = juce::JUCEApplicationBase::getInstance();
    auto checker = std::make_unique<SoftwareUpdateChecker>();
    checker->appVersion = app != nullptr ? app->getApplicationVersion() : juce::String ("N/A");
    checker->appTrain = values.releaseChannel.isNotEmpty() ? values.releaseChannel : juce::String ("stable");
    auto* raw = checker.get();
    checker->onResult =
        [safe = juce::WeakReference<AppShell> (this), raw] (const SoftwareUpdateChecker::UpdateInfo& info)
    {
        if (safe == nullptr)
            return; // the shell stopped and deleted the checker
        auto& checks = safe->dialogs->updateChecks;
        checks.erase (std::remove_if (checks.begin(), checks.end(), [raw] (const auto& c) { return c.get() == raw; }),
                      checks.end());
        if (!info.success)
            Virodad::ThemedDialog::showMessage (
                "Check for Updates", "Could not reach the update server. Please check your internet connection.");
        else if (info.updateAvailable)
            launchUpdateDialog (info);
        else
            Virodad::ThemedDialog::showMessage ("Check for Updates", "You are running the latest version.");
    };
    // The version, the channel and onResult are all set before this line, because the thread may
    // use them as soon as it starts.
    checker->startThread (juce::Thread::Priority::low);
    dialogs->updateChecks.push_back (std::move (checker));
}

void AppShell::showImageEffectsTest()
{
    auto content = std::make_unique<ImageEffectsDialogContent>();
    launchDialog (std::move (content), "Image Effects Test (Gin gin_graphics)", true, this);
}

void AppShell::showKeyboardPianoDialog()
{
    // The settings hold the layout as text. It is converted to the enum here and back to text in
    // onLayoutChanged, so a change made in the dialog reaches the shell in the form it stores.
    auto content = std::make_unique<KeyboardPianoDialogContent> (
        &devices, (Virodad::TypingKeyboard::Layout)Virodad::keyboardLayoutFromText (values.kbLayout));
    content->onLayoutChanged = [safe = juce::WeakReference<AppShell> (this)] (Virodad::TypingKeyboard::Layout layout)
    {
        if (auto* shell = safe.get())
            shell->setTypingKeyboardLayout (Virodad::keyboardLayoutToText (layout));
    };
    // Taken before the move, which empties content. It is used only if a window came back, because
    // otherwise nothing is known to keep the component alive.
    auto* raw = content.get();
    if (launchDialog (std::move (content), TRANS ("Keyboard Piano"), false, this) != nullptr)
        raw->grabKeyboardFocus(); // its key polling follows the focused component
}

// The controller stays owned by the dialog state, so callers must not delete it. It can be null,
// which is why the audio prompts above test it.
Virodad::SettingsDialogsController* AppShell::getSettingsDialogs() const noexcept
{
    return dialogs->settingsDialogs.get();
}

// The entries are weak references, so a window deleted since it was recorded reads as null.
// Callers must check each entry, and the size of the list is not the number of open windows.
const std::vector<juce::WeakReference<juce::Component>>& AppShell::getOpenDialogWindows() const noexcept
{
    return dialogs->openDialogWindows;
}

// Grows by one with each headline refresh that starts, not with each that finishes, so it does not
// show whether a result has arrived.
int AppShell::getNewsHeadlineGeneration() const noexcept
{
    return dialogs->newsHeadlineGeneration.load();
}

// The watcher is part of the dialog state, so this reference is valid only as long as that state
// exists.
ThemeFileWatcher& AppShell::getThemeWatcher() noexcept
{
    return dialogs->themeWatcher;
}
