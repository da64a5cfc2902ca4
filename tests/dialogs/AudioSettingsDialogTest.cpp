/*
 * Checks which calls the audio settings window makes through its hooks as it opens and closes, and
 * which device type it shows when none is current. The hooks append to one call list, so a single
 * joined string pins both the calls and their order. Safe mode is a flag read through a hook, so a
 * test can change it while the window exists. The tests that loop over cases build a fresh rig
 * each time, so no open device carries over.
 */
#include "dialogs/AudioSettingsDialog.h"
#include "app/audio/TestAudioDevice.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
namespace TH = Virodad::TestHostIo;

// The hooks capture this, so a rig has to outlive the dialog built from it; the tests declare the
// dialog later or in an inner scope.
struct Rig
{
    juce::AudioDeviceManager devices;
    std::shared_ptr<TH::AudioBus> bus = std::make_shared<TH::AudioBus>();
    juce::StringArray calls;
    bool safeMode = false;

    // The type is added before it is made current, and made current before the setup names its
    // device, since the manager looks names up in the current type. The setup asks for the same
    // rate and block size the bus was given.
    void openTestDevice()
    {
        bus->configure (48000.0, 128, 2, 2);
        devices.addAudioDeviceType (std::make_unique<TH::AudioIODeviceType> (bus));
        devices.setCurrentAudioDeviceType (TH::testTypeName, true);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = setup.outputDeviceName = TH::testDeviceName;
        setup.sampleRate = 48000.0;
        setup.bufferSize = 128;
        devices.setAudioDeviceSetup (setup, true);
    }

    Virodad::AudioSettingsDialogContent::SafeMode hooks()
    {
        // Log lines are cut at the first " -", so details after it are not compared; a line
        // without one is kept whole.
        return {[this] { calls.add ("arm"); }, [this] { calls.add ("clear"); }, [this] { calls.add ("end safe mode"); },
                [this] { return safeMode; },
                [this] (const juce::String& line) { calls.add (line.upToFirstOccurrenceOf (" -", false, false)); }};
    }
};

TEST (AudioSettingsDialog, ClosingRetiresTheMarkerUnlessSafeModeFoundNoDevice)
{
    struct Case
    {
        bool device, safeMode;
        const char* closing;
    };
    // With a device, closing ends safe mode first and then clears the marker, whatever the flag
    // says. With none, the marker is cleared only outside safe mode, so the last case leaves just
    // the log line.
    for (const auto& c : {Case{true, false, "end safe mode,clear,[Audio Settings] closed with a working device"},
                          Case{true, true, "end safe mode,clear,[Audio Settings] closed with a working device"},
                          Case{false, false, "clear,[Audio Settings] closed with no device"},
                          Case{false, true, "[Audio Settings] closed with no device while in audio safe mode"}})
    {
        Rig rig;
        if (c.device)
            rig.openTestDevice();
        rig.safeMode = c.safeMode;
        {
            Virodad::AudioSettingsDialogContent dialog (rig.devices, rig.hooks());
            EXPECT_EQ (dialog.getWidth(), 500);
            dialog.setSize (500, 600);
            EXPECT_LE (dialog.getSelector().getHeight(), 400); // the selector sizes itself within the band
            EXPECT_EQ (rig.calls.joinIntoString (","), "arm,[Audio Settings] opened");
            // Drops the opening calls, so that after the scope ends the list holds only what
            // closing added.
            rig.calls.clear();
        }
        EXPECT_EQ (rig.calls.joinIntoString (","), c.closing) << c.device << c.safeMode;
    }
}

// Safe mode that ended while the window was open (a device opened, then was
// closed again) no longer keeps the marker.
TEST (AudioSettingsDialog, SafeModeEndedWhileOpenRetiresTheMarkerOnClosing)
{
    Rig rig;
    rig.safeMode = true;
    {
        Virodad::AudioSettingsDialogContent dialog (rig.devices, rig.hooks());
        // Changed after the dialog was built, so the expected "clear" shows that closing asks the
        // hook again and does not rely on the answer from opening.
        rig.safeMode = false;
        rig.calls.clear();
    }
    EXPECT_EQ (rig.calls.joinIntoString (","), "clear,[Audio Settings] closed with no device");
}

// With no type current the window shows the type the program opens first;
// in audio safe mode it opens nothing by itself and leaves the type blank.
TEST (AudioSettingsDialog, WithNoTypeCurrentItShowsTheFirstTypeWithADeviceUnlessInSafeMode)
{
    for (const bool safeMode : {false, true})
    {
        SCOPED_TRACE (safeMode ? "safe mode" : "no safe mode");
        Rig rig;
        rig.bus->configure (48000.0, 128, 2, 2);
        rig.devices.addAudioDeviceType (std::make_unique<TH::AudioIODeviceType> (rig.bus));
        ASSERT_TRUE (rig.devices.getCurrentAudioDeviceType().isEmpty());
        rig.safeMode = safeMode;
        Virodad::AudioSettingsDialogContent dialog (rig.devices, rig.hooks());
        EXPECT_EQ (rig.devices.getCurrentAudioDeviceType(),
                   safeMode ? juce::String() : juce::String (TH::testTypeName));
        EXPECT_EQ (rig.devices.getCurrentAudioDevice() != nullptr, !safeMode);
    }
}
} // namespace
