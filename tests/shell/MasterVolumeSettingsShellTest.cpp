// Values the settings file keeps for their owners: the master knob's gain,
// which a start takes back as the first state's master volume, the typing
// piano's octave, transposition and velocity, and the signed-in cloud account's
// address; a save writes what the owners hold.

#include "app/settings/SettingsFile.h"
#include "shell/MainToolbar.h"
#include "shell/ops/TypingPianoKeys.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "store/StateStore.h"

#include <gtest/gtest.h>

namespace
{
class MasterVolumeSettings : public VirodadTest::ShellHomeFixture
{
protected:
    void writeSettings (const char* volume)
    {
        juce::XmlElement xml ("VirodadSettings");
        if (volume != nullptr)
            xml.setAttribute ("volume", volume);
        ASSERT_TRUE (xml.writeTo (Virodad::settingsFile()));
    }
};

TEST_F (MasterVolumeSettings, AStartTakesTheSavedGainAndASaveWritesTheKnobs)
{
    struct Case
    {
        const char* stored;
        float startsAt;
    };
    // No attribute keeps the knob's own unity gain.
    for (const Case c : {Case{"0.5", 0.5f}, Case{"1.25", 1.25f}, Case{nullptr, 1.0f}})
    {
        const auto what = juce::String (c.stored != nullptr ? c.stored : "(none)");
        writeSettings (c.stored);
        // A start of the program: an engine of its own, not one an earlier window left its master level in.
        HostAudioProcessor engine;
        juce::AudioDeviceManager devices;
        auto shell = VirodadTest::makeShell (engine, devices, true);
        auto& store = shell->getStore();
        auto& knob = shell->getToolbar().masterVolumeKnob;
        EXPECT_FLOAT_EQ (store.getState().project.masterVolume, c.startsAt) << what;
        EXPECT_NEAR (knob.getValue(), c.startsAt, 1.0e-6) << what;
        // A preference, not an edit: nothing to undo and nothing to save.
        EXPECT_TRUE (store.getUndoLabels().isEmpty()) << what;
        EXPECT_FALSE (store.getState().isDirty) << what;

        knob.setValue (0.25, juce::sendNotificationSync);
        shell->saveSettings();
        const auto saved = juce::parseXML (Virodad::settingsFile());
        ASSERT_NE (saved, nullptr) << what;
        EXPECT_DOUBLE_EQ (saved->getDoubleAttribute ("volume"), 0.25) << what;
    }
}

TEST_F (MasterVolumeSettings, TheTypingPianoStartsFromItsSavedSettingsAndASaveWritesWhatItPlays)
{
    juce::XmlElement xml ("VirodadSettings");
    xml.setAttribute ("kbOctave", 5);
    xml.setAttribute ("kbTransposeSemitones", -3);
    xml.setAttribute ("kbVelocity", 70);
    ASSERT_TRUE (xml.writeTo (Virodad::settingsFile()));
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& piano = shell->getTypingPiano();
    EXPECT_EQ (piano.getOctave(), 5);
    EXPECT_EQ (piano.getTranspose(), -3);
    EXPECT_EQ (piano.getVelocity(), 70);

    // The octave keys move the piano itself; the menu's velocity goes through the piano too.
    piano.setOctave (2);
    piano.setTranspose (4);
    piano.setVelocity (110);
    shell->saveSettings();
    const auto saved = juce::parseXML (Virodad::settingsFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getIntAttribute ("kbOctave"), 2);
    EXPECT_EQ (saved->getIntAttribute ("kbTransposeSemitones"), 4);
    EXPECT_EQ (saved->getIntAttribute ("kbVelocity"), 110);
}

TEST_F (MasterVolumeSettings, TheCloudAccountsAddressIsKeptWithItsSignIn)
{
    juce::XmlElement xml ("VirodadSettings");
    xml.setAttribute ("cloudAccountEmail", "kept@example.org");
    ASSERT_TRUE (xml.writeTo (Virodad::settingsFile()));
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    auto shell = VirodadTest::makeShell (engine, devices, true);
    EXPECT_EQ (shell->getControlHost()->getCloudAccount().email, "kept@example.org");

    shell->getControlHost()->setCloudSession ("tok", "new@example.org");
    shell->saveSettings();
    const auto saved = juce::parseXML (Virodad::settingsFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("cloudAccountEmail"), "new@example.org");
}
} // namespace
