/*
 * Starts the desktop program, runs it and takes it down again. Control enters at main, which
 * either serves as the crash report process or hands over to JUCE, and JUCE calls initialise on
 * the application object. There the log and crash reporter come first, then the runs that need no
 * window, each ending with an exit code, and last the audio engine, the device and the main
 * window. The window is given references to the engine and the device manager, so shutdown removes
 * it before them. Requests to open a project or to quit arrive at the application object, which
 * passes them to the shell inside the window.
 */
#include "Common/AppLog.h"
#include "Common/CrashBreadcrumbs.h"
#include "Common/ShortLivedThreads.h"
#include "app/CommandLineSplit.h"
#include "app/FramePacing.h"
#include "app/CrashReportProcess.h"
#include "app/CrashReporter.h"
#include "app/MainWindowSize.h"
#include "app/ManualScreenshots.h"
#include "app/SmokeTests.h"
#include "app/StartupOptions.h"
#include "app/audio/AudioDeviceStartup.h"
#include "app/headless/HeadlessRender.h"
#include "arrangement/TrackIconCaches.h"
#include "browser/FactoryPresetSweep.h"
#include "theme/ResourceImages.h"
#include "dialogs/SoftwareUpdateChecker.h"
#include "dialogs/UpdateDialog.h"
#include "effecteditors/EffectEditorFactories.h"
#include "engine/pitch/PitchCorrectionBackend.h"
#include "engine/HostAudioProcessor.h"
#include "instrumentpanels/common/InstrumentPanels.h"
#include "plugins/PluginCatalog.h"
#include "store/StateStore.h"
#include "shell/ShellBridge.h"
#include "theme/ThemePalette.h"
#include "rack/RackTabComponent.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
using Virodad::AppLog::verbose;
using Virodad::AppLog::write;

// "YYYY-MM-DD HH:MM:SS" of the build, from the compiler's date and time.
juce::String buildTimestamp()
{
    // The compiler pads a day below ten with a space, hence the trim before the zero is added: "
    // 5" becomes "05".
    const juce::String date (__DATE__); // "Mmm dd yyyy"
    static const juce::StringArray months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The index counts from zero, so "Mar" is found at 2 and gives month 3, written as "03".
    const int month = months.indexOf (date.substring (0, 3)) + 1;
    return date.substring (7, 11) + "-" + juce::String (month).paddedLeft ('0', 2) + "-"
           + juce::String (date.substring (4, 6).trim().getIntValue()).paddedLeft ('0', 2) + " " + __TIME__;
}

// The theme's ground, the same the manual screenshots are drawn on.
juce::Colour windowBackground() { return ThemePalette::instance().background.gradientStart; }

// Owns the engine, the device manager and the window. Runs that end early in initialise never
// create them, so the other methods have to cope with null pointers.
class VirodadApp final : public juce::JUCEApplication
{
public:
    // The one top-level window: it owns the shell and hands it the window's events.
    class MainWindow final : public juce::DocumentWindow
    {
    public:
        // The base class is told to put the window on the desktop, so its native peer already
        // exists when this body starts. The window itself stays hidden until content, limits and
        // size are set.
        MainWindow (const juce::String& title, HostAudioProcessor& engine, juce::AudioDeviceManager& devices,
                    const juce::String& instrument, const juce::String& effect, const juce::String& midi, bool autoPlay,
                    const juce::String& replayFile, bool testMode, bool wsControl, int wsControlPort, int width,
                    int height, Virodad::GpuStartupOverride gpuOverride, const juce::String& projectFile)
            : juce::DocumentWindow (title, windowBackground(), juce::DocumentWindow::allButtons, true)
        {
            write ("[STARTUP] MainWindow ctor body START (DocumentWindow base + native peer constructed)");
            // JUCE's own title bar: the close button works without a window manager (Xvfb).
            setUsingNativeTitleBar (false);
            setTitleBarHeight (0);
            setColour (juce::ResizableWindow::backgroundColourId, windowBackground());
            write ("[STARTUP] MainWindow: title bar + colour set; loading icon...");
            const auto icon = Virodad::loadResourceImage ("icon.png");
            write (juce::String ("[STARTUP] MainWindow: icon loaded (valid=") + (icon.isValid() ? "yes" : "no") + ")");
            if (icon.isValid())
            {
                // This sets the icon that JUCE draws in its own title bar; the peer's icon is the
                // one handed to the window system.
                setIcon (icon);
                if (auto* peer = getPeer())
                    peer->setIcon (icon);
            }
            write ("[STARTUP] MainWindow: icon applied");

            write ("[STARTUP] MainWindow: creating MainComponent START...");
            auto* shell = createAppShell (engine, devices, instrument, effect, midi, autoPlay, replayFile, testMode,
                                          wsControl, wsControlPort, gpuOverride, projectFile);
            write ("[STARTUP] MainWindow: creating MainComponent DONE");
            // The window takes over ownership of the shell and resizes itself to fit it.
            setContentOwned (shell, true);
            write ("[STARTUP] MainWindow: content set; configuring resize limits...");
            // The shell routes the keys its components leave (the clipboard keys among them).
            if (auto* keys = getShellKeyListener (shell))
                addKeyListener (keys);
            setResizable (true, true);
            setResizeLimits (800, 600, 3840, 2160);

            // The display area is looked up from the window's current bounds, so this has to
            // follow setting the content, which changes them.
            const auto area = Virodad::mainWindowUserArea (juce::Desktop::getInstance().getDisplays().displays, getBounds());
            const auto size = Virodad::mainWindowSize (width, height, area);
            centreWithSize (size.getWidth(), size.getHeight());
            write ("[STARTUP] MainWindow: centred; calling setVisible(true)...");
            setVisible (true);
            write ("[STARTUP] MainWindow: setVisible(true) DONE - window construction complete");
            // Focus is taken once the message loop runs again, after the window has been shown.
            // The window may be gone by then, hence the guarded pointer. The shell also learns
            // here whether its window is the active one.
            juce::MessageManager::callAsync (
                [safe = juce::Component::SafePointer<MainWindow> (this)]
                {
                    if (safe == nullptr)
                        return;
                    if (auto* content = safe->getShell())
                    {
                        content->grabKeyboardFocus();
                        setShellActiveWindowStatus (content, safe->isActiveWindow());
                    }
                });
        }

        // The base class deletes the content after this body has run, so the key listener is still
        // alive here and can be unregistered.
        ~MainWindow() override
        {
            if (auto* keys = getShellKeyListener (getShell()))
                removeKeyListener (keys);
        }

        // The content component while it is the shell, else null.
        juce::Component* getShell() const
        {
            // The shell is recognised by having a key listener. Other content, or none, gives
            // null, which callers take as no shell to talk to.
            auto* content = getContentComponent();
            return getShellKeyListener (content) != nullptr ? content : nullptr;
        }

        void activeWindowStatusChanged() override
        {
            setShellActiveWindowStatus (getContentComponent(), isActiveWindow());
        }

        void closeButtonPressed() override
        {
            verbose ("[WINDOW] closeButtonPressed()");
            // Closing takes the same path as a quit request from the system, so the confirmation
            // is asked in both cases. The window does not delete itself; shutdown does that.
            juce::JUCEApplication::getInstance()->systemRequestedQuit();
        }
    };

    // Differs from the 1 used for a bad command line or failed tests, so a calling script can tell
    // a missing display from those.
    static constexpr int noDisplayExitCode = 2;

    const juce::String getApplicationName() override { return "Virodad"; }
    const juce::String getApplicationVersion() override { return "2.5.0.0"; }
    // Each launch runs as its own process. On macOS anotherInstanceStarted is still called, since
    // JUCE delivers open-document requests through it.
    bool moreThanOneInstanceAllowed() override { return true; }

    // Each kind of run that needs no window is handled in turn and leaves early. quit() merely
    // asks the message loop to end, so every such branch sets its exit code and needs its own
    // return; without it startup would carry on to the window.
    void initialise (const juce::String& commandLine) override
    {
        const auto arguments = Virodad::splitCommandLine (commandLine);
        // A headless command's standard output is its report: log lines go to the file, and to standard
        // error with --verbose.
        if (Virodad::HeadlessRender::hasHeadlessCommand (arguments))
            Virodad::AppLog::setEcho (arguments.contains ("--verbose", true) ? Virodad::AppLog::Echo::standardError
                                                                             : Virodad::AppLog::Echo::none);

        // The echo was chosen just before this, so no log line can get into a headless report. The
        // log also precedes the crash reporter and the steps after it, which lets them write to
        // it.
        Virodad::AppLog::install();
        CrashReporter::install (getApplicationName(), getApplicationVersion());
        Virodad::migrateUserDataFolders();
        // Before any clip renders, headless ones included: clips with pitch edits play corrected.
        PitchCorrectionBackend::install();
        if (const auto line = Virodad::factoryPresetSweepLogLine (Virodad::runPre20FactoryPresetSweep()); line.isNotEmpty())
            write (line);

        // Looked up in the raw arguments, ignoring case, because a headless command returns before
        // the options are parsed.
        if (arguments.contains ("--verbose", true))
            Virodad::AppLog::setVerbose (true);

        if (Virodad::HeadlessRender::hasHeadlessCommand (arguments))
        {
            headless = true;
            // The command runs to its end inside this call, and its result becomes the exit code
            // of the process.
            setApplicationReturnValue (Virodad::HeadlessRender::run (arguments, true));
            quit();
            return;
        }

        Virodad::StartupOptions options;
        // The error goes to the terminal with the usage text and also to the log, which keeps it
        // when the program was started without a terminal.
        if (const auto parsed = Virodad::parseCommandLine (arguments, options); parsed.failed())
        {
            std::cerr << "Command line error: " << parsed.getErrorMessage() << "\n"
                      << Virodad::commandLineUsage() << std::endl;
            write ("Command line error: " + parsed.getErrorMessage());
            setApplicationReturnValue (1);
            quit();
            return;
        }
        if (options.verbose)
            Virodad::AppLog::setVerbose (true);
        // A project named on the command line wins over one that arrived as an open-document
        // request. The pending path is cleared either way, so it cannot be used a second time.
        if (options.projectFile.isEmpty() && pendingOpenPath.isNotEmpty())
            options.projectFile = pendingOpenPath;
        pendingOpenPath.clear();
        // Help is looked at after parsing, so a faulty argument beside it ends with the error and
        // code 1 instead of the plain usage text.
        if (options.help)
        {
            std::cout << Virodad::commandLineUsage() << std::endl;
            setApplicationReturnValue (0);
            quit();
            return;
        }

        // Comes after the pending path was taken over, so the project in the log is the one that
        // will be opened.
        logBanner (options, commandLine);

        if (options.runSmokeTests)
        {
            // The tests run before the display check and before any engine or window exists. One
            // failure is enough for exit code 1.
            const auto result = Virodad::runSmokeTests();
            setApplicationReturnValue (result.failed > 0 ? 1 : 0);
            quit();
            return;
        }
        if (options.exportManualShots)
        {
            // The built-in devices' panels to shoot.
            registerBuiltInEffectEditors();
            registerInstrumentPanels();
            // The panels must be registered before this call, which draws them.
            const auto shots = Virodad::exportManualScreenshots ({});
            write ("[MANUAL_SHOTS] Saved " + juce::String (shots.saved) + ", failed " + juce::String (shots.failed));
            if (shots.failed > 0)
                for (const auto& error : shots.errors)
                    write ("[MANUAL_SHOTS] " + error);
            setApplicationReturnValue (shots.failed != 0 ? 1 : 0);
            quit();
            return;
        }

        // The window needs a display; without one say so and stop, rather than fail inside the toolkit.
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            // An empty value is reported like an absent one. With DISPLAY set to :7 the message
            // reads "DISPLAY = :7".
            const auto name = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
            const auto message = "No display could be opened (DISPLAY " + (name.isEmpty() ? juce::String ("is not set") : "= " + name)
                                 + "): the window needs a running X server. The headless commands (render, "
                                   "rendertracks, inspect) work without one.";
            std::cerr << message << std::endl;
            write ("[STARTUP] " + message);
            headless = true; // nothing of the desktop to take down at shutdown
            setApplicationReturnValue (noDisplayExitCode);
            quit();
            return;
        }

        // Written ahead of the step, so that a crash inside it leaves a trace of how far startup
        // had come.
        CrashReporter::addBreadcrumb ("startup: creating audio processor");
        write ("[STARTUP] creating HostAudioProcessor START...");
        processor = std::make_unique<HostAudioProcessor>();
        write ("[STARTUP] creating HostAudioProcessor DONE");
        // The options are stored before the player gets the processor and the device starts, so
        // the first audio block already runs with them.
        processor->exitAfterPlay.store (options.exitAfterPlay);
        processor->forcedMidiChannel.store (options.forceMidiChannel);
        processor->setPreEffectGainDb (options.preEffectGainDb);
        player.setProcessor (processor.get());

        auto audio = Virodad::startAudioDevice (options.useTestAudioDevice, player);
        // The manager moves into a member because shutdown has to unregister the player from it.
        // The rest of the result stays local: the device error and the watchdog are needed until
        // the window exists.
        deviceManager = std::move (audio.deviceManager);

        CrashReporter::addBreadcrumb ("startup: creating main window");
        write ("[STARTUP] creating main window START...");
        // The scale has to be set before the window is built, so that its size and position are
        // worked out with it. Zero or less leaves the scale as it is.
        if (options.uiScale > 0.0f)
        {
            write ("[STARTUP] applying global UI scale " + juce::String (options.uiScale, 2) + " (--ui-scale/--uhd)");
            juce::Desktop::getInstance().setGlobalScaleFactor (options.uiScale);
        }
        Virodad::FramePacing::rateUnratedDisplays(); // before the window's peer takes its refresh rate
        mainWindow = std::make_unique<MainWindow> (getApplicationName(), *processor, *deviceManager, options.instrument,
                                                   options.effect, options.midi, options.autoPlay, options.replayFile,
                                                   options.testMode, options.wsControl, options.wsControlPort,
                                                   options.windowWidth, options.windowHeight, options.gpuOverride,
                                                   options.projectFile);
        write ("[STARTUP] main window created DONE");
        // A device that failed to open does not end the program. The error is handed on here,
        // since there was no shell to take it earlier.
        setShellAudioInitWarning (mainWindow->getContentComponent(), audio.deviceError);
        // The watchdog stays armed through the device start and the building of the window, and is
        // released once both are behind.
        audio.watchdog.reset();
        write ("[STARTUP] startup watchdog disarmed");
        if (options.openProjectInfo && mainWindow != nullptr)
            openProjectInfoDialogInShell (mainWindow->getContentComponent());

        // The update check needs a real shell, which also decides whether to check and on which
        // channel. It is skipped in a run with the audioMidiCap option.
        if (options.audioMidiCap.isEmpty() && mainWindow != nullptr && mainWindow->getShell() != nullptr
            && shellChecksForUpdatesAtStartup (mainWindow->getContentComponent()))
            startUpdateCheck (shellReleaseChannel (mainWindow->getContentComponent()));
    }

    // Also runs after the early exits of initialise, when engine, device and window are null;
    // resetting an empty pointer does nothing. The order matters: sound stops first, then the
    // window goes, then what the window refers to.
    void shutdown() override
    {
        verbose ("[APP] shutdown() begin");
        // The device must stop calling the player before the player lets go of the processor and
        // before either is destroyed.
        if (deviceManager != nullptr)
            deviceManager->removeAudioCallback (&player);
        player.setProcessor (nullptr);
        // Reaching the look and feel starts the desktop (a display connection, a theme query): a command never had one.
        if (!headless)
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        updateChecker.reset();
        // The window was given references to the processor and the device manager, so it has to go
        // before both.
        mainWindow.reset();
        // The cached images are released after the window that uses them and before the
        // application object itself is gone.
        Virodad::clearResourceImageCaches();
        Virodad::clearTrackIconCaches();
        Virodad::PluginCatalog::clear();
        deviceManager.reset();
        processor.reset();
        // A network request still on its way ends before the exit tears its libraries down.
        Virodad::ShortLivedThreads::waitForAll (2000);
        // The log goes last, so that the steps above can still write to it.
        Virodad::AppLog::uninstall();
    }

    // The first argument that ends in the project extension is opened, in any mix of case, and the
    // rest is ignored. A relative path is resolved against the working directory of this process;
    // an absolute one is used as it is.
    void anotherInstanceStarted (const juce::String& commandLine) override
    {
        for (const auto& token : Virodad::splitCommandLine (commandLine))
            if (token.endsWithIgnoreCase (".kelv"))
            {
                if (mainWindow != nullptr)
                {
                    verbose ("[APP] open-document request: " + token);
                    openProjectFileInShell (mainWindow->getContentComponent(),
                                            juce::File::getCurrentWorkingDirectory().getChildFile (token));
                }
                else
                {
                    write ("[STARTUP] open-document arrived before the window: " + token);
                    // initialise picks this up when its command line names no project. A second
                    // early request replaces the first.
                    pendingOpenPath = token;
                }
                return;
            }
    }

    // Asks before quitting, but not twice in a row. The first close request sets
    // quitConfirmationPending and shows the prompt; a second one while a modal component is still
    // open quits at once, so a prompt nobody can see does not trap the user.
    void systemRequestedQuit() override
    {
        verbose ("[APP] systemRequestedQuit()");
        if (mainWindow == nullptr)
        {
            quit();
            return;
        }
        // Counts all modal components, not just the prompt. If the user dismissed the prompt the
        // count is zero again, the flag is reset below, and the next close request asks anew.
        const int modals = juce::ModalComponentManager::getInstance()->getNumModalComponents();
        if (quitConfirmationPending && modals > 0)
        {
            write ("[APP] close requested again while the confirmation is still up - quitting without asking (the "
                   "prompt is not reaching the user)");
            quit();
            return;
        }
        quitConfirmationPending = false;
        if (auto* shell = mainWindow->getShell())
        {
            // Set before the request, so that a close arriving while the prompt is open finds it.
            quitConfirmationPending = true;
            requestQuitWithConfirmation (shell,
                []
                {
                    // The answer may come much later, so the application is looked up at that
                    // moment instead of being captured.
                    if (auto* app = juce::JUCEApplicationBase::getInstance())
                        app->quit();
                });
            return;
        }
        // Without a shell there is nobody to ask.
        quit();
    }

private:
    // Runs off the message thread; a server that cannot be reached ends it
    // quietly and nothing is shown.
    void startUpdateCheck (const juce::String& channel)
    {
        // The fields and the callback are filled in before the thread starts, because it may read
        // them at once. An empty channel counts as "stable".
        updateChecker = std::make_unique<SoftwareUpdateChecker>();
        updateChecker->appVersion = getApplicationVersion();
        updateChecker->appTrain = channel.isNotEmpty() ? channel : juce::String ("stable");
        updateChecker->onResult = [] (const SoftwareUpdateChecker::UpdateInfo& info)
        {
            // A failed request and an up-to-date program look the same to the user: no dialog
            // appears.
            if (info.success && info.updateAvailable)
                showUpdateDialogUnlessSkipped (info);
        };
        updateChecker->startThread (juce::Thread::Priority::low);
    }

    // Records how the program was started, for reading a log later. The full command line and most
    // of the options are written just in verbose mode, while the version, the project and the test
    // and control settings appear in each log.
    void logBanner (const Virodad::StartupOptions& o, const juce::String& commandLine)
    {
        const auto yesNo = [] (bool b) { return juce::String (b ? "yes" : "no"); };
        write ("=== Virodad Starting === version " + getApplicationVersion() + " build " + buildTimestamp());
        write (juce::String ("Verbose logging: ") + (Virodad::AppLog::isVerbose() ? "ENABLED" : "disabled"));
        write ("TestMode: " + yesNo (o.testMode));
        write (juce::String ("WSControl: ") + (o.wsControl ? "enabled" : "disabled"));
        write ("WSControlPort: " + juce::String (o.wsControlPort));
        verbose ("Command line: " + commandLine);
        write ("Project: " + (o.projectFile.isNotEmpty() ? o.projectFile : juce::String ("(none)")));
        verbose ("Instrument: " + o.instrument);
        verbose ("Effect: " + o.effect);
        verbose ("MIDI: " + o.midi);
        verbose ("AudioMidiCap: " + o.audioMidiCap);
        verbose ("AutoPlay: " + yesNo (o.autoPlay));
        verbose ("ExitAfterPlay: " + yesNo (o.exitAfterPlay));
        verbose ("ForceMidiChannel: " + juce::String (o.forceMidiChannel));
        verbose ("PreEffectGainDb: " + juce::String (o.preEffectGainDb));
        verbose ("ReplayFile: " + o.replayFile);
        verbose ("RunSmokeTests: " + yesNo (o.runSmokeTests));
        verbose ("ExportManualShots: " + yesNo (o.exportManualShots));
    }

    // Members are destroyed in reverse order, so the player, the window and the update checker
    // would go before the device manager and the processor even without the resets in shutdown.
    std::unique_ptr<HostAudioProcessor> processor;
    std::unique_ptr<juce::AudioDeviceManager> deviceManager;
    // False selects single-precision processing.
    juce::AudioProcessorPlayer player{false};
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<SoftwareUpdateChecker> updateChecker;
    juce::String pendingOpenPath;
    bool quitConfirmationPending = false;
    bool headless = false; // a command ran instead of the window
};
} // namespace

// Defines the function that creates the application but no main, which leaves room for the one
// below with its check for the crash report command.
JUCE_CREATE_APPLICATION_DEFINE (VirodadApp)

int main (int argc, char* argv[])
{
    // Started by the crash handler with the log it wrote: no application, no log, no reporter of its own.
    if (CrashReporter::isCrashReportCommand (argc, argv))
        return CrashReporter::runCrashReportProcess (argc, argv);
    // JUCE calls this function to create the application object, so it must be set before its main
    // is entered.
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
