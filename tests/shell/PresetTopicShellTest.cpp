/*
 * Steps an instrument's programs through its editor window while a Python WebSocket client, run as
 * a separate process, listens to the shell's control server. The test only presses the button and
 * pumps messages; the client judges what it receives and reports through its exit code. The order
 * matters: the project is loaded before the instrument is put in, and the certificate exists
 * before the client starts.
 */
#include "support/WatchedChild.h"
#include "ShellMaker.h"
#include "shell/FloatingPluginWindow.h"
#include "remote/server/TlsCredentials.h"
#include "rack/FloatingPluginWindow.h"
#include "shell/AppShell.h"
#include "app/StartupOptions.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/PluginEditorGuards.h"
#include "shell/PluginEditorWindow.h"
#include "shell/ShellFakes.h"
#include "support/MessagePump.h"

#include "engine/EffectStandIns.h"
#include "shell/ShellControlServer.h"

#include <gtest/gtest.h>

// The "plugin.preset" topic heard by a standard WebSocket client while the
// musician steps the instrument from its editor window's preset buttons.
namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

class FiveProgramInstrument : public VirodadTest::FakePluginInstance
{
public:
    FiveProgramInstrument() { name = "Five Programs"; }
    int getNumPrograms() override { return 5; }
    int getCurrentProgram() override { return program; }
    void setCurrentProgram (int index) override { program = index; }
    const juce::String getProgramName (int index) override
    {
        // An index outside 0 to 4 gives an empty name, as StringArray's operator[] does.
        return juce::StringArray {" Pad ", "Bass", "Lead", "Keys", "Pluck"}[index];
    }
    // Starts in the middle of the list, so one press of "next" gives 3 without reaching the end.
    int program = 2;
};

class PresetTopicShell : public VirodadTest::ShellHomeFixture
{
};

TEST_F (PresetTopicShell, TheEditorWindowsPresetButtonsPublishTheListToASubscribedClient)
{
    juce::ChildProcess probe;
    // The import fails with a non-zero exit code when the module is missing; that, a failed start
    // or a ten-second timeout skips the test rather than failing it.
    if (! probe.start ({"/usr/bin/python3", "-c", "import websockets"}) || ! probe.waitForProcessToFinish (10000)
        || probe.getExitCode() != 0)
        GTEST_SKIP() << "python3-websockets is not installed";
    HostAudioProcessor engine;
    engine.prepareToPlay (48000.0, 256);
    juce::AudioDeviceManager devices;
    // Spreads runs over ports 20000 to 39999 so that they seldom ask for the same one: a counter
    // of 1234567 leaves 14567 and gives 34567.
    const auto wanted = 20000 + (int) (juce::Time::getMillisecondCounter() % 20000);
    auto shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {},
                                         VIRODAD_DEMO_PROJECT, {}, wanted, true);
    const auto port = shell->getControlServerPort();
    // The server may end up on a higher port than the one asked for, so the client is given this
    // value and not the wanted one.
    ASSERT_GE (port, wanted);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().filePath.isNotEmpty(); }));

    engine.setCurrentTrack (0);
    engine.setInstrument (std::make_unique<FiveProgramInstrument>());
    // The engine has taken ownership of the instrument; this pointer only borrows it, and the cast
    // proves that the track hosts the fake.
    auto* plugin = dynamic_cast<FiveProgramInstrument*> (engine.getTrack (0)->hostedInstrument);
    ASSERT_NE (plugin, nullptr);
    shell->createInstrumentEditorWindow (0, plugin, "Five Programs");
    const auto it = shell->getEditorWindows().instrumentWindows.find (0);
    ASSERT_NE (it, shell->getEditorWindows().instrumentWindows.end());
    auto* window = dynamic_cast<Virodad::PluginEditorWindow*> (it->second.get());
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (window->getNextPresetButton().isVisible());

    // Unheard: no client has asked for the topic yet, and nothing breaks.
    window->getNextPresetButton().triggerClick();
    // triggerClick posts the click instead of running it, so the program moves from 2 to 3 only
    // while messages are pumped.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return plugin->program == 3; }));

    const auto folder = Virodad::settingsFile().getParentDirectory();
    ASSERT_TRUE (Virodad::loadOrCreateTlsCredentials (folder, Virodad::currentLocalAddresses(), [] (const juce::String&) {})
                     .isValid());
    const auto script = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/shell/preset_topic_client.py");
    VirodadTest::WatchedChild client;
    ASSERT_TRUE (client.start ({"/usr/bin/python3", script.getFullPathName(), juce::String (port),
                                folder.getChildFile ("control-cert.pem").getFullPathName()},
                               juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    // A step every half second until the client has heard two; the client's
    // subscription may come after the first few.
    const auto started = juce::Time::getMillisecondCounter();
    // The unsigned subtraction stays right even if the millisecond counter wraps during the 30
    // seconds.
    while (client.isRunning() && juce::Time::getMillisecondCounter() - started < 30000)
    {
        window->getNextPresetButton().triggerClick();
        // Longer than a publication tick: a newer value replaces an unsent one,
        // and the client checks that each event is one step on.
        pumpMessagesUntil ([&] { return ! client.isRunning(); }, 300);
    }
    // A client that outlasts the limit is ended before its output and exit code are read.
    if (client.isRunning())
        client.kill();
    const auto output = client.readAllProcessOutput();
    EXPECT_EQ (client.getExitCode(), 0u) << output;

    // Windows go first, then the shell, while the engine and device manager it was made with still
    // exist.
    shell->closeAllEditorWindows();
    shell.reset();
    pumpMessages (20);
}
} // namespace
