// A VST3 or CLAP plug-in with a sidechain input bus keyed by another track, as
// a project file names it: the shell opens the project and the plug-in gets a stereo key, a
// mono one, or none, as far as the plug-in accepts, and hears it; the key
// stays through device restarts and follows the sidechain source chosen later.

#include "ShellMaker.h"
#include "Common/PluginDisplayName.h"
#include "app/StartupOptions.h"

#include "engine/EffectSlot.h"
#include "engine/Track.h"
#include "mixer/presenter/MixerPresenter.h"
#include "shell/ShellMixer.h"
#include "store/actions/InstrumentAndEffectSlotActions.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr juce::int64 kickId = 4390;

// A keyed plug-in's saved state with its "Keys" choice at `mode` (0 stereo
// or mono, 1 mono only), as the program saves it.
juce::String keyedStateWith (const juce::String& plugin, int mode)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, juce::File (plugin).getFullPathName());
    if (found.isEmpty())
        return {};
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], 48000.0, 256, error);
    if (instance == nullptr || instance->getParameters().size() < 2)
        return {};
    instance->getParameters()[1]->setValueNotifyingHost ((float) mode);
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state.toBase64Encoding();
}

// A pad track whose synth plays nothing, with the keyed plug-in as its only
// effect, keyed by a kick track that holds a synth note and is routed nowhere:
// what the master hears is what the plug-in passes on of its key. Ids unlike
// the program's own.
juce::String keyedProject (const juce::String& plugin, const juce::String& state, const juce::String& slotName = "Keyed")
{
    const auto keyed = juce::File (plugin).getFullPathName().replace ("\\", "\\\\");
    return R"({"version": 1, "global": {"bpm": 120}, "nextTrackId": 4500, "nextContentId": 70, "tracks": [
      {"trackId": 4417, "type": 0, "name": "Pad", "trackUid": "7a7a00000000000000000000000031d1", "contentIds": [],
       "internalInstrumentId": "synth",
       "effects": [{"uid": "c3c3000000000000000000000000e1e1", "name": ")" + slotName + R"(", "pluginPath": ")"
           + keyed + R"(", "sidechainSourceTrackId": )" + juce::String (kickId) + R"(}]},
      {"trackId": )" + juce::String (kickId) + R"(, "type": 0, "name": "Kick", "trackUid": "7a7a00000000000000000000000031d2",
       "internalInstrumentId": "synth",
       "internalInstrumentState": {"oscillators": [{"waveform": 8, "volume": 1}], "sustain": 1,
                                   "filterCutoff": 20000, "masterLevelDb": -6},
       "effectOutputBusTargets": [-1], "effectOutputBusSendLevels": [1.0], "contentIds": [63]}],
      "contents": [{"id": 63, "trackIndex": 1, "type": 0, "name": "Held", "startBeat": 0.0, "lengthBeats": 64.0,
                    "notesData": [{"note": 45, "start": 0.0, "duration": 64.0, "velocity": 120}]}])"
           + (state.isEmpty() ? juce::String()
                              : R"(, "plugins": {"0": {"effects": [{"name": "Keyed", "identifier": ")" + keyed
                                    + R"(", "format": "VST3", "state": ")" + state + R"("}]}})")
           + "}";
}

// The channels of the plug-in's key bus as the host sees it; 0 when it is off.
int keyChannels (const EffectSlot& slot)
{
    const auto* bus = slot.hostedPlugin != nullptr ? slot.hostedPlugin->getBus (true, 1) : nullptr;
    return bus != nullptr && bus->isEnabled() ? bus->getNumberOfChannels() : 0;
}

class HostedSidechain : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;

    void TearDown() override
    {
        shell.reset();
        pumpMessages (20);
        ShellHomeFixture::TearDown();
    }

    // Opens the project as the command line does; the keyed slot once the load has ended.
    EffectSlot* open (const juce::String& plugin, int mode)
    {
        shell.reset();
        pumpMessages (20);
        // A negative mode: the plug-in's own state.
        const auto state = mode >= 0 ? keyedStateWith (plugin, mode) : juce::String();
        if (mode >= 0 && state.isEmpty())
            return nullptr;
        const auto file = home.getChildFile (juce::File (plugin).getFileNameWithoutExtension() + juce::String (mode) + ".kelv");
        if (!file.replaceWithText (keyedProject (plugin, state)))
            return nullptr;
        shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {},
                                        file.getFullPathName());
        if (!pumpMessagesUntil ([&] { return shell->getStore().getState().filePath.isNotEmpty(); }, 60000))
            return nullptr;
        pumpMessages (50);
        auto* track = engine.getTrack (0);
        return track != nullptr && track->effectSlots.size() == 1 ? track->effectSlots[0] : nullptr;
    }

    // The master's peak over the last block of a stretch of playing blocks.
    float playedPeak (int blockSize, double seconds = 0.25)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        float peak = 0.0f;
        for (int b = 0; b < (int) (seconds * 48000.0 / blockSize) + 1; ++b)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
            peak = buffer.getMagnitude (0, buffer.getNumSamples());
        }
        return peak;
    }

    bool control (const juce::String& command)
    {
        return static_cast<bool> (shell->executeControlCommand (command, juce::JSON::parse ("{}"))["ok"]);
    }

    void setSidechainSource (juce::int64 source)
    {
        VirodadStore::SetEffectSidechainSourceAction set;
        set.trackIndex = 0;
        set.slotIndex = 0;
        set.sourceTrackId = source;
        set.undo = VirodadStore::makeActionUndoInfo ("Set effect sidechain source", true, false);
        shell->getStore().dispatch (set);
        pumpMessages (50);
    }
};
} // namespace

TEST_F (HostedSidechain, TheLoadNegotiatesStereoThenMonoThenNoKeyAndThePluginHearsIt)
{
    engine.prepareToPlay (48000.0, 256);
    struct Row
    {
        const char* plugin;
        int mode;
        int keys; // what the plug-in accepts first: stereo, then mono, then nothing
    };
    // The CLAP's sidechain port is mono.
    for (const Row row : {Row{VIRODAD_TEST_VST3_KEYED, 0, 2}, Row{VIRODAD_TEST_VST3_KEYED, 1, 1},
                          Row{VIRODAD_TEST_VST3_QUAD_KEYED, 0, 0}, Row{VIRODAD_TEST_CLAP_KEYED, -1, 1}})
    {
        SCOPED_TRACE (juce::File (row.plugin).getFileName() + " " + juce::String (row.mode));
        auto* slot = open (row.plugin, row.mode);
        ASSERT_NE (slot, nullptr) << "the keyed plug-in did not load";
        ASSERT_NE (slot->hostedPlugin, nullptr);
        EXPECT_EQ (slot->sidechainSourceId, kickId);
        EXPECT_TRUE (slot->sidechainActive) << "a source and a second input bus";
        EXPECT_EQ (keyChannels (*slot), row.keys);
        EXPECT_EQ (slot->sidechainChannels, row.keys);
        EXPECT_EQ (slot->hostedPlugin->getMainBusNumInputChannels(), 2);
        EXPECT_EQ (slot->hostedPlugin->getMainBusNumOutputChannels(), 2);

        ASSERT_TRUE (control ("transport.start"));
        const float peak = playedPeak (256);
        if (row.keys > 0)
            EXPECT_GT (peak, 0.02f) << "the plug-in did not hear its key";
        else
            EXPECT_LT (peak, 1.0e-5f) << "a key the plug-in refused reached it";
        control ("transport.stop");
    }
}

TEST_F (HostedSidechain, TheKeyOutlastsADeviceRestartAndFollowsTheChosenSource)
{
    engine.prepareToPlay (48000.0, 256);
    auto* slot = open (VIRODAD_TEST_VST3_KEYED, 1);
    ASSERT_NE (slot, nullptr) << "the keyed plug-in did not load";
    ASSERT_EQ (keyChannels (*slot), 1);

    // The device comes back with another block size, stopped first or not:
    // the plug-in is prepared again with its key.
    for (const bool stoppedFirst : {false, true})
    {
        SCOPED_TRACE (stoppedFirst);
        const int block = stoppedFirst ? 256 : 512;
        if (stoppedFirst)
            engine.releaseResources();
        engine.prepareToPlay (48000.0, block);
        pumpMessages (20);
        EXPECT_EQ (keyChannels (*slot), 1) << "the restart lost the key";
        EXPECT_EQ (slot->sidechainChannels, 1);
        EXPECT_EQ (slot->hostedPlugin->getBlockSize(), 4 * block);
        ASSERT_TRUE (control ("transport.start"));
        EXPECT_GT (playedPeak (block), 0.02f) << "the plug-in did not hear its key after the restart";
        control ("transport.stop");
    }

    // The source is taken away: the key bus goes off and nothing is heard.
    setSidechainSource (0);
    EXPECT_EQ (slot->sidechainSourceId, 0);
    EXPECT_FALSE (slot->sidechainActive);
    EXPECT_EQ (keyChannels (*slot), 0);
    EXPECT_EQ (slot->sidechainChannels, 0);
    ASSERT_TRUE (control ("transport.start"));
    EXPECT_LT (playedPeak (256), 1.0e-5f);
    control ("transport.stop");

    // And chosen again: the mono key is back.
    setSidechainSource (kickId);
    EXPECT_TRUE (slot->sidechainActive);
    EXPECT_EQ (keyChannels (*slot), 1);
    EXPECT_EQ (slot->sidechainChannels, 1);
    ASSERT_TRUE (control ("transport.start"));
    EXPECT_GT (playedPeak (256), 0.02f);
    control ("transport.stop");
}

// The sidechain chooser names a slot by the name it was given, even a
// generic one; only a slot without a name falls back to the plug-in's.
TEST_F (HostedSidechain, TheSidechainTargetsNameTheSlotAsItIsStored)
{
    struct Row
    {
        const char* stored;
        juce::String shown;
    };
    const auto pluginName = displayNameFromPluginPath (juce::File (VIRODAD_TEST_VST3_KEYED).getFullPathName());
    for (const Row& row : {Row{"Effect", "Effect"}, Row{"Ducker", "Ducker"}, Row{"", pluginName}})
    {
        SCOPED_TRACE (row.stored);
        shell.reset();
        pumpMessages (20);
        const auto file = home.getChildFile ("named.kelv");
        ASSERT_TRUE (file.replaceWithText (keyedProject (VIRODAD_TEST_VST3_KEYED, {}, row.stored)));
        shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, file.getFullPathName());
        ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().filePath.isNotEmpty(); }, 60000));
        ASSERT_TRUE (pumpMessagesUntil ([&] { auto* t = engine.getTrack (0);
                                              return t != nullptr && t->effectSlots.size() == 1 && t->effectSlots[0]->hostedPlugin != nullptr; }, 20000));
        const auto targets = shell->getMixer().getPresenter().sidechainTargetOptions (shell->getStore().getState().tracks[0].trackId);
        ASSERT_EQ (targets.size(), 1u);
        EXPECT_EQ (targets[0].slotIndex, 0);
        EXPECT_EQ (targets[0].label, row.shown);
    }
}
