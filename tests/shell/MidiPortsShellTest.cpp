// The shell keeps its configured MIDI ports open as devices come and go,
// lets the controller drivers follow, and answers the application object.

#include "shell/ops/OpsShellFixture.h"

#include "shell/ControllerRuntimeSync.h"
#include "shell/MidiDeviceListWatcher.h"
#include "shell/ShellBridge.h"
#include "rack/controllers/ControllerRuntimeManager.h"
#include "shell/MidiController.h"

#include <gtest/gtest.h>

namespace
{
// Checks how the shell follows devices that come and go, using fake device lists, and then the
// decision about controller drivers and the bridge functions the application object calls. A
// device test changes the offered list and polls the watcher, which makes a reconcile pending; the
// test then calls performMidiDeviceReconcile itself instead of waiting for the delay. Results are
// read back from the controller's snapshots and its counts of openings. The decision about
// controller drivers is a function of plain values and is tested without a shell.
struct QuietInput final : MidiController::InputDevice
{
    void start() override {}
    void stop() override {}
};

class MidiPortsShell : public VirodadTest::OpsShellFixture
{
protected:
    // The controller's availableInputs reads this list at each call, so a test plugs a device in
    // or out just by changing it.
    juce::Array<juce::MidiDeviceInfo> offered;
    void SetUp() override
    {
        OpsShellFixture::SetUp();
        auto& midi = *shell->getMidiController();
        midi.availableInputs = [this] { return offered; };
        midi.availableOutputs = [] { return juce::Array<juce::MidiDeviceInfo>(); };
        midi.openDevice = [] (const juce::String&, juce::MidiInputCallback&) { return std::make_unique<QuietInput>(); };
    }
    juce::StringArray openInputs()
    {
        juce::StringArray ids;
        for (const auto& e : shell->getMidiController()->snapshotMidiInputEntries())
            ids.add (e.id);
        return ids;
    }
};

TEST_F (MidiPortsShell, AConfiguredDeviceThatArrivesLaterIsOpenedByOneReconcile)
{
    // Nothing is offered yet, so the port is configured but cannot be opened; that is the state
    // the watcher waits in.
    shell->applyConfiguredMidiPorts ({{"keys-1", "Keys", true, 1, {}}}, {});
    EXPECT_TRUE (openInputs().isEmpty());
    auto& watcher = *shell->getMidiDeviceWatcher();
    EXPECT_TRUE (watcher.isWatching()) << "waiting for the configured device";
    watcher.poll(); // the reconcile's own picture of the lists
    EXPECT_FALSE (shell->isMidiReconcilePending());

    offered.add ({"Keys", "keys-1"});
    // The list now differs from the one the previous poll saw, and that difference makes the
    // reconcile pending.
    watcher.poll();
    ASSERT_TRUE (shell->isMidiReconcilePending());
    shell->requestMidiReconcile ("again"); // a burst moves the time, still one reconcile
    EXPECT_TRUE (openInputs().isEmpty()) << "nothing opens before the delay";
    shell->performMidiDeviceReconcile();
    EXPECT_EQ (openInputs(), juce::StringArray ({"keys-1"}));

    // Reconciling again with the same configuration keeps the device.
    const int opens = shell->getMidiController()->getOpenCount();
    shell->performMidiDeviceReconcile();
    // The identifiers would look the same after a close and reopen; the count of openings tells
    // the two apart.
    EXPECT_EQ (shell->getMidiController()->getOpenCount(), opens);
}

// Unplugged and plugged back under the same identifier: the old handles died
// with the device, so the reconcile opens both directions afresh.
TEST_F (MidiPortsShell, ADeviceThatIsPluggedBackInIsOpenedAfresh)
{
    struct QuietOutput final : MidiController::OutputDevice
    {
        void sendNow (const juce::MidiMessage&) override {}
    };
    juce::Array<juce::MidiDeviceInfo> outs;
    auto& midi = *shell->getMidiController();
    midi.availableOutputs = [&outs] { return outs; };
    midi.openOutputDevice = [] (const juce::String&) { return std::make_unique<QuietOutput>(); };
    offered.add ({"Pads", "pads-7"});
    outs.add ({"Pads Out", "pads-out-7"});
    shell->applyConfiguredMidiPorts ({{"pads-7", "Pads", true, 1, {}}}, {{"pads-out-7", "Pads Out", true, 1, {}}});
    ASSERT_EQ (openInputs(), juce::StringArray ({"pads-7"}));
    ASSERT_EQ (midi.snapshotMidiOutputEntries().size(), 1u);
    // Taken after the first opening, so that the checks at the end count just what the replug
    // causes.
    const int inputOpens = midi.getOpenCount(), outputOpens = midi.getOutputOpenCount();

    auto& watcher = *shell->getMidiDeviceWatcher();
    offered.clear();
    outs.clear();
    // This poll has to run while the lists are empty. The same identifiers come back afterwards,
    // so a watcher that looked only before and after would see no change, and the ports would not
    // be marked missing.
    watcher.poll();
    ASSERT_TRUE (midi.isInputMissing ("pads-7"));
    ASSERT_TRUE (midi.isOutputMissing ("pads-out-7"));

    offered.add ({"Pads", "pads-7"});
    outs.add ({"Pads Out", "pads-out-7"});
    watcher.listsChanged();
    watcher.poll();
    shell->performMidiDeviceReconcile();
    EXPECT_EQ (midi.getOpenCount(), inputOpens + 1) << "the dead input handle was kept";
    EXPECT_EQ (midi.getOutputOpenCount(), outputOpens + 1) << "the dead output handle was kept";
    EXPECT_FALSE (midi.isInputMissing ("pads-7"));
    EXPECT_FALSE (midi.isOutputMissing ("pads-out-7"));
    EXPECT_EQ (openInputs(), juce::StringArray ({"pads-7"}));
    EXPECT_EQ (midi.snapshotMidiOutputEntries().size(), 1u);
}

TEST_F (MidiPortsShell, InTestModeNoControllerDriverRuns)
{
    auto* runtimes = shell->getControllerRuntimes();
    ASSERT_NE (runtimes, nullptr);
    // Test mode leads to a shutdown, as the first case of the rules test below shows, so the list
    // of running drivers must be empty.
    shell->syncControllerRuntime();
    EXPECT_TRUE (runtimes->getRunningDrivers().empty());
}

// Each case pairs a state with the action, port and last log line it must give. A port outside the
// range is moved to its nearest end: 80 becomes 1025 and 70000 becomes 65535, while 5555 is kept.
// Test mode gives port 0 whatever was configured.
TEST (ControllerRuntimeSyncRules, EachRemoteStateHasItsActionPortAndLines)
{
    using Action = Virodad::ControllerRuntimeSync::Action;
    struct Case
    {
        const char* what;
        Virodad::ControllerRuntimeState state;
        Action action;
        int port;
        const char* lastLine;
    };
    // The state's values go by position: test mode, remote access, server started, password, MIDI
    // controller present, port. The first case has remote access and the server on and still shuts
    // down, so test mode outranks both.
    const Case cases[] = {
        {"test mode", {true, true, true, false, true, 6000}, Action::shutdown, 0,
         "[Controllers] test mode active, skipping controller runtime sync"},
        {"remote off, port raised", {false, false, false, false, true, 80}, Action::shutdown, 1025,
         "[Controllers] remote access is off - no controller scripts will run (Preferences > Remote > Access)"},
        {"server not yet up", {false, true, false, false, true, 70000}, Action::leaveAlone, 65535,
         "[Controllers] WS server not started yet; defer controller runtime sync"},
        {"up with a password", {false, true, true, true, true, 5555}, Action::matchOpenedInputs, 5555,
         "[Controllers] syncing runtime with opened MIDI inputs"},
        {"no MIDI controller", {false, true, true, false, false, 5555}, Action::matchNoInputs, 5555,
         "[Controllers] no MIDI controller instance; refreshing runtime with no inputs"},
    };
    for (const auto& c : cases)
    {
        const auto sync = Virodad::decideControllerRuntimeSync (c.state);
        EXPECT_EQ (sync.action, c.action) << c.what;
        EXPECT_EQ (sync.port, c.port) << c.what;
        EXPECT_EQ (sync.logLines[sync.logLines.size() - 1], c.lastLine) << c.what;
        // A password on a started server adds one line ahead of the last, so the fourth case
        // expects 2 lines and the others 1.
        EXPECT_EQ (sync.logLines.size(), c.state.hasPassword && c.state.serverStarted ? 2 : 1) << c.what;
    }
}

// The bridge functions take a plain component, so they must cope with one that is not the shell:
// the quit callback runs at once, the update check reads as on, the channel as "stable" and the
// key listener as null. Given the real shell, the same calls must agree with its settings.
TEST_F (MidiPortsShell, TheApplicationObjectsBridgeAnswersForTheShellAndDefaultsWithout)
{
    juce::Component notAShell;
    int quits = 0;
    requestQuitWithConfirmation (&notAShell, [&] { ++quits; });
    EXPECT_EQ (quits, 1);
    EXPECT_TRUE (shellChecksForUpdatesAtStartup (&notAShell));
    EXPECT_EQ (shellReleaseChannel (&notAShell), "stable");
    EXPECT_EQ (getShellKeyListener (&notAShell), nullptr);
    openProjectFileInShell (&notAShell, juce::File ("/nonexistent.kelv")); // nothing happens

    EXPECT_EQ (getShellKeyListener (shell.get()), static_cast<juce::KeyListener*> (shell.get()));
    EXPECT_EQ (shellReleaseChannel (shell.get()), shell->settingsValues().releaseChannel);
    EXPECT_EQ (shellChecksForUpdatesAtStartup (shell.get()), shell->settingsValues().checkForUpdatesAtStartup);
    requestQuitWithConfirmation (shell.get(), [&] { ++quits; }); // nothing unsaved: no question
    EXPECT_EQ (quits, 2);
    // No result is checked here; the call just has to return.
    setShellAudioInitWarning (shell.get(), "No audio device");
}

} // namespace

namespace
{
// The application object makes its window's content through the bridge, never seeing the shell's class.
TEST_F (MidiPortsShell, TheBridgeMakesTheShellTheApplicationObjectShows)
{
    // Declared before content, so the engine and the device manager outlive the shell built on
    // them.
    HostAudioProcessor otherEngine;
    juce::AudioDeviceManager otherDevices;
    std::unique_ptr<juce::Component> content (createAppShell (otherEngine, otherDevices, {}, {}, {}, false, {}, true,
                                                              false, 5555, Virodad::GpuStartupOverride::none, {}));
    ASSERT_NE (content, nullptr);
    // The bridge returns a plain component; the cast lets the test compare it with the shell's own
    // class.
    auto* made = dynamic_cast<AppShell*> (content.get());
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (getShellKeyListener (content.get()), static_cast<juce::KeyListener*> (made));
    setShellActiveWindowStatus (content.get(), false); // releases held input; nothing to release
    EXPECT_TRUE (static_cast<bool> (made->transcriptionBackend.notes)) << "the embedded models' backend";
}
} // namespace
