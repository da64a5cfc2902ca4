// A modulator on a hosted effect's parameter, as a project file names it, in
// the running shell: the plug-in renders with the modulated value and keeps
// its own value between blocks.

#include "ShellMaker.h"
#include "app/StartupOptions.h"
#include "shell/ProjectLifecycleController.h"

#include "Common/AppLog.h"
#include "engine/EffectSlot.h"
#include "rack/RackIntent.h"
#include "engine/MidiEffectSlot.h"
#include "store/actions/MidiAndMasterEffectActions.h"
#include "engine/EffectStandIns.h"
#include "engine/Track.h"
#include "support/MessagePump.h"

#include "fixtures/clap/TestClapProbe.h"
#include "plugins/clap/ClapEntryLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <set>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// A project load's thread fills the slot arrays and clip lists under their locks while the test
// polls them from the message thread: the polls read them under the same locks.
template <typename Slot>
Slot* slotAt (juce::OwnedArray<Slot>& slots, juce::SpinLock& lock, int index = 0)
{
    const juce::SpinLock::ScopedLockType held (lock);
    return slots[index];
}

template <typename Slot>
int slotCount (juce::OwnedArray<Slot>& slots, juce::SpinLock& lock)
{
    const juce::SpinLock::ScopedLockType held (lock);
    return slots.size();
}

int clipCount (Track& track)
{
    const juce::SpinLock::ScopedLockType held (track.contentsLock);
    return track.contents.size();
}

// A synth holding one note through the test gain plug-in (its one parameter,
// 0..2 at 1.0, is "vst:0"); a step sequencer whose steps are all at 1 drives it
// by `depth`. Ids, uids and counters unlike the program's own.
juce::String projectText (float depth)
{
    const auto gain = juce::File (VIRODAD_TEST_VST3_GAIN).getFullPathName().replace ("\\", "\\\\");
    return R"({"version": 1, "global": {"bpm": 120}, "nextTrackId": 700, "nextContentId": 90,
      "tracks": [{"trackId": 613, "type": 0, "name": "Lead", "trackUid": "00112233445566778899aabbccddeeff",
                  "internalInstrumentId": "synth",
                  "internalInstrumentState": {"oscillators": [{"waveform": 8, "volume": 1}], "sustain": 1,
                                              "filterCutoff": 20000, "masterLevelDb": -6},
                  "contentIds": [77],
                  "effects": [{"uid": "ab00000000000000000000000000cdef", "name": "Gain", "pluginPath": ")"
           + gain + R"(",
                               "modulatorSlots": [{"slot": 0, "type": 4, "stepCount": 2, "steps": [1, 1],
                                                   "tempoSync": false, "rateHz": 1,
                                                   "connections": [{"paramId": "vst:0", "depth": )"
           + juce::String (depth) + R"(}]}]}]}],
      "contents": [{"id": 77, "trackIndex": 0, "type": 0, "name": "Held", "startBeat": 0.0, "lengthBeats": 16.0,
                    "notesData": [{"note": 57, "start": 0.0, "duration": 16.0, "velocity": 110}]}]})";
}

class HostedEffectModulation : public VirodadTest::ShellHomeFixture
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

    // Opens the project as the command line does; the hosted slot once it is loaded and bound.
    EffectSlot* open (float depth)
    {
        shell.reset();
        pumpMessages (20);
        const auto file = home.getChildFile ("modulated.kelv");
        if (!file.replaceWithText (projectText (depth)))
            return nullptr;
        shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {},
                                        file.getFullPathName());
        EffectSlot* slot = nullptr;
        pumpMessagesUntil (
            [&]
            {
                // The load ends first: a transport start while it runs waits for it.
                if (shell->getProjectController().isLoading())
                    return false;
                auto* t = engine.getTrack (0);
                slot = t != nullptr ? slotAt (t->effectSlots, t->effectChainLock) : nullptr;
                return slot != nullptr && slot->hostedPlugin != nullptr && slot->bridge != nullptr
                       && slot->modulators.targets.readForMessageThread() != nullptr;
            },
            20000);
        pumpMessages (50);
        return slot;
    }

    // The master output over a stretch of playing blocks: the peak of the last one.
    float renderLastPeak (double seconds)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        float peak = 0.0f;
        for (int b = 0; b < (int) (seconds * 48000.0 / 256.0) + 1; ++b)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
            peak = buffer.getMagnitude (0, buffer.getNumSamples());
        }
        return peak;
    }
};

TEST_F (HostedEffectModulation, TheModulatedValueReachesThePluginAndItsOwnValueReturns)
{
    engine.prepareToPlay (48000.0, 256);
    struct Row
    {
        float depth;
        bool audible; // the gain at 1 + depth x 2 (clamped to 0..2)
    };
    for (const Row row : {Row{0.0f, true}, Row{-0.5f, false}, Row{-1.0f, false}})
    {
        SCOPED_TRACE (row.depth);
        auto* slot = open (row.depth);
        ASSERT_NE (slot, nullptr) << "the gain plug-in did not load";
        auto* parameter = slot->hostedPlugin->getParameters()[0];
        ASSERT_FLOAT_EQ (parameter->getValue(), 0.5f);

        ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("transport.start", juce::JSON::parse ("{}"))["ok"]));
        ASSERT_TRUE (engine.playing.load());
        const float peak = renderLastPeak (0.3);
        if (row.audible)
            EXPECT_GT (peak, 0.05f);
        else
            EXPECT_LT (peak, 1.0e-4f) << "the plug-in rendered with its unmodulated gain";
        EXPECT_FLOAT_EQ (parameter->getValue(), 0.5f) << "the plug-in's own value is back after the block";
        shell->executeControlCommand ("transport.stop", juce::JSON::parse ("{}"));
    }
}

// A stand-in plug-in with one parameter at 0.5 that remembers what it held
// while it rendered.
class WatchingEffect : public VirodadTest::FakePluginInstance
{
public:
    WatchingEffect() { addFakeParameter (0.5f); }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        seenDuringBlock = getParameters()[0]->getValue();
        FakePluginInstance::processBlock (buffer, midi);
    }

    std::atomic<float> seenDuringBlock{-1.0f};
};

// The routes of a slot's modulators that are live, with their targets.
std::vector<float*> liveRouteTargets (const EffectSlot& slot)
{
    std::vector<float*> out;
    if (const auto table = slot.modulators.targets.readForMessageThread())
        for (const auto& m : table->modulators)
            for (int r = 0; r < m.routeCount; ++r)
                if (m.routes[(size_t) r].active)
                    out.push_back (m.routes[(size_t) r].target);
    return out;
}

// The slot's plug-in changes under it and the device restarts: the bridge is
// bound anew, the routes into its old values are gone at once, and the next
// pass of the sync binds the stored modulator to the new parameter - once.
TEST_F (HostedEffectModulation, ARebindingBridgeTakesItsRoutesAlongOnce)
{
    engine.prepareToPlay (48000.0, 256);
    auto* slot = open (0.25f);
    ASSERT_NE (slot, nullptr) << "the gain plug-in did not load";
    ASSERT_EQ (liveRouteTargets (*slot), std::vector<float*> {slot->bridge->values.data()});
    const float* oldValues = slot->bridge->values.data();

    auto watcher = std::make_unique<WatchingEffect>();
    juce::AudioPluginInstance* loaded = nullptr;
    auto* track = engine.getTrack (0);
    {
        const juce::ScopedLock lock (engine.getEngineLock());
        const juce::SpinLock::ScopedLockType chain (track->effectChainLock);
        loaded = std::exchange (slot->hostedPlugin, watcher.get());
    }
    engine.prepareToPlay (48000.0, 256);
    ASSERT_EQ (slot->bridge->plugin.load(), watcher.get());
    for (auto* target : liveRouteTargets (*slot))
        EXPECT_NE (target, oldValues) << "a route still writes into the retired values";

    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("mixer.setMasterVolume",
                                                                  juce::JSON::parse (R"({"value": 0.9})"))["ok"]));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! liveRouteTargets (*slot).empty(); }, 3000))
        << "the sync never bound the modulator again";
    EXPECT_EQ (liveRouteTargets (*slot), std::vector<float*> {slot->bridge->values.data()}) << "one route, into the new values";

    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("transport.start", juce::JSON::parse ("{}"))["ok"]));
    renderLastPeak (0.1);
    EXPECT_FLOAT_EQ (watcher->seenDuringBlock.load(), 0.75f) << "0.5 + 1 x 0.25";
    EXPECT_FLOAT_EQ (watcher->getParameters()[0]->getValue(), 0.5f);
    shell->executeControlCommand ("transport.stop", juce::JSON::parse ("{}"));

    {
        const juce::ScopedLock lock (engine.getEngineLock());
        const juce::SpinLock::ScopedLockType chain (track->effectChainLock);
        slot->hostedPlugin = loaded;
    }
    engine.prepareToPlay (48000.0, 256);
    ASSERT_EQ (slot->bridge->plugin.load(), loaded);
}

// The same rebind through a device restart alone: the restart asks the sync
// for a pass, and the stored modulator reaches the new plug-in without an edit.
TEST_F (HostedEffectModulation, ADeviceRestartBindsTheModulatorsAgainWithoutAnEdit)
{
    engine.prepareToPlay (48000.0, 256);
    auto* slot = open (0.25f);
    ASSERT_NE (slot, nullptr) << "the gain plug-in did not load";
    ASSERT_EQ (liveRouteTargets (*slot).size(), 1u);

    auto watcher = std::make_unique<WatchingEffect>();
    juce::AudioPluginInstance* loaded = nullptr;
    auto* track = engine.getTrack (0);
    const auto swapIn = [&] (juce::AudioPluginInstance* plugin)
    {
        const juce::ScopedLock lock (engine.getEngineLock());
        const juce::SpinLock::ScopedLockType chain (track->effectChainLock);
        return std::exchange (slot->hostedPlugin, plugin);
    };
    loaded = swapIn (watcher.get());
    engine.prepareToPlay (48000.0, 256);
    ASSERT_EQ (slot->bridge->plugin.load(), watcher.get());

    const bool rebound = pumpMessagesUntil ([&] { return ! liveRouteTargets (*slot).empty(); }, 3000);
    EXPECT_TRUE (rebound) << "no pass bound the modulator after the restart";
    if (rebound)
    {
        EXPECT_EQ (liveRouteTargets (*slot), std::vector<float*> {slot->bridge->values.data()});
        ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("transport.start", juce::JSON::parse ("{}"))["ok"]));
        renderLastPeak (0.1);
        EXPECT_FLOAT_EQ (watcher->seenDuringBlock.load(), 0.75f) << "0.5 + 1 x 0.25";
        shell->executeControlCommand ("transport.stop", juce::JSON::parse ("{}"));
    }

    swapIn (loaded);
    engine.prepareToPlay (48000.0, 256);
    pumpMessages (20);
    ASSERT_EQ (slot->bridge->plugin.load(), loaded);
}

// The test synth as a track's hosted instrument, its gain parameter ("vst:0",
// 0..2 at 1.0) driven by the instrument's own step sequencer.
juce::String hostedInstrumentProject (float depth)
{
    const auto synth = juce::File (VIRODAD_TEST_VST3_SYNTH).getFullPathName().replace ("\\", "\\\\");
    return R"({"version": 1, "global": {"bpm": 120}, "nextTrackId": 540, "nextContentId": 66,
      "tracks": [{"trackId": 517, "type": 0, "name": "Hosted", "trackUid": "ffeeddccbbaa99887766554433221100",
                  "instrumentPluginPath": ")" + synth + R"(",
                  "instrumentModulatorSlots": [{"slot": 2, "type": 4, "stepCount": 2, "steps": [1, 1],
                                                "tempoSync": false, "rateHz": 1,
                                                "connections": [{"paramId": "vst:0", "depth": )"
           + juce::String (depth) + R"(}]}],
                  "contentIds": [61]}],
      "contents": [{"id": 61, "trackIndex": 0, "type": 0, "name": "Held", "startBeat": 0.0, "lengthBeats": 16.0,
                    "notesData": [{"note": 62, "start": 0.0, "duration": 16.0, "velocity": 100}]}]})";
}

// A stored modulator of a hosted instrument reaches the plug-in's parameter
// through the track's bridge: at depth -0.5 the synth's gain is 0. The second
// row opens the project again on the same engine, whose track slot held the
// same plug-in: it is loaded anew.
TEST_F (HostedEffectModulation, AHostedInstrumentsStoredModulatorDrivesItsParameter)
{
    engine.prepareToPlay (48000.0, 256);
    struct Row
    {
        float depth;
        bool audible;
    };
    for (const Row row : {Row{0.0f, true}, Row{-0.5f, false}})
    {
        SCOPED_TRACE (row.depth);
        shell.reset();
        pumpMessages (20);
        const auto file = home.getChildFile ("hosted.kelv");
        ASSERT_TRUE (file.replaceWithText (hostedInstrumentProject (row.depth)));
        shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {},
                                        file.getFullPathName());
        Track* track = nullptr;
        ASSERT_TRUE (pumpMessagesUntil (
            [&] {
                // This shell's load has ended (the engine still holds the last row's track until then).
                if (shell->getStore().getState().filePath.isEmpty())
                    return false;
                track = engine.getTrack (0);
                return track != nullptr && track->hostedInstrument != nullptr && track->instrumentBridge != nullptr
                       && track->instrumentBridge->plugin.load() == track->hostedInstrument
                       && clipCount (*track) == 1;
            },
            20000))
            << "the synth did not load";
        pumpMessages (50);
        const bool bound = pumpMessagesUntil (
            [&] {
                track = engine.getTrack (0);
                const auto table = track->modulators.targets.readForMessageThread();
                return table != nullptr && table->modulators[2].routeCount == 1
                       && table->modulators[2].routes[0].target == track->instrumentBridge->values.data();
            },
            3000);
        ASSERT_TRUE (bound) << "the connection was not bound to the instrument's parameter";

        ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("transport.start", juce::JSON::parse ("{}"))["ok"]));
        const float peak = renderLastPeak (0.3);
        if (row.audible)
            EXPECT_GT (peak, 0.05f);
        else
            EXPECT_LT (peak, 1.0e-4f) << "the synth played at its own gain";
        EXPECT_FLOAT_EQ (track->hostedInstrument->getParameters()[0]->getValue(), 0.5f);
        shell->executeControlCommand ("transport.stop", juce::JSON::parse ("{}"));
    }
}

// What the test CLAP module saw: the module the host loaded, mapped once more
// only to reach its probe (one module, so one probe for every instance).
class ClapProbeAccess
{
public:
    ClapProbeAccess() : module (dlopen (VIRODAD_TEST_CLAP, RTLD_NOW | RTLD_LOCAL))
    {
        if (module != nullptr)
            if (auto* probeOf = reinterpret_cast<TestClapProbe* (*)()> (dlsym (module, "virodad_test_clap_probe")))
                probe = probeOf();
    }
    ~ClapProbeAccess()
    {
        if (module != nullptr)
            dlclose (module);
    }
    ClapProbeAccess (const ClapProbeAccess&) = delete;
    ClapProbeAccess& operator= (const ClapProbeAccess&) = delete;

    TestClapProbe* probe = nullptr;

private:
    void* module;
};

// A synth holding a note, with the test CLAP plug-in as its audio effect or
// with no effect. Ids and uids unlike the program's own.
juce::String clapProject (bool withEffect)
{
    const auto clap = juce::File (VIRODAD_TEST_CLAP).getFullPathName().replace ("\\", "\\\\");
    const auto slot = R"([{"uid": "c1a90000000000000000000000000b07", "name": "Test CLAP", "pluginPath": ")" + clap
                      + R"("}])";
    return R"({"version": 1, "global": {"bpm": 120}, "nextTrackId": 88, "nextContentId": 31,
      "tracks": [{"trackId": 83, "type": 0, "name": "Lead", "trackUid": "5e5e0000000000000000000000007a7a",
                  "internalInstrumentId": "synth",
                  "internalInstrumentState": {"oscillators": [{"waveform": 8, "volume": 1}], "sustain": 1,
                                              "filterCutoff": 20000, "masterLevelDb": -6},
                  "contentIds": [29], "effects": )"
           + (withEffect ? slot : juce::String ("[]")) + R"(}],
      "contents": [{"id": 29, "trackIndex": 0, "type": 0, "name": "Held", "startBeat": 0.0, "lengthBeats": 16.0,
                    "notesData": [{"note": 57, "start": 0.0, "duration": 16.0, "velocity": 110}]}]})";
}

// The audio device stopping (the player releases the engine) deactivates a
// track's hosted effect; the next start activates it again for the device's
// format, and the track sounds through it as before.
TEST_F (HostedEffectModulation, ADeviceStopReleasesATracksHostedEffectAndTheNextStartPreparesIt)
{
    ClapProbeAccess access;
    ASSERT_NE (access.probe, nullptr);
    auto& probe = *access.probe;
    engine.prepareToPlay (48000.0, 256);
    const auto file = home.getChildFile ("clap-effect.kelv");
    ASSERT_TRUE (file.replaceWithText (clapProject (true)));
    shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, file.getFullPathName());
    EffectSlot* slot = nullptr;
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* t = engine.getTrack (0);
            slot = t != nullptr ? slotAt (t->effectSlots, t->effectChainLock) : nullptr;
            return slot != nullptr && slot->hostedPlugin != nullptr && clipCount (*t) == 1;
        },
        20000))
        << "the CLAP effect did not load";
    pumpMessages (50);

    const int deactivated = probe.deactivates;
    engine.releaseResources();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return probe.deactivates > deactivated; }, 3000))
        << "the device stopped and the effect stayed active";

    const int activated = probe.activates;
    engine.prepareToPlay (44100.0, 128);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return probe.activates > activated; }, 3000)) << "not activated again";
    EXPECT_EQ (probe.lastSampleRate, 44100.0);
    EXPECT_EQ (probe.lastMaxFrames, 512u) << "4 x the device's block";

    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("transport.start", juce::JSON::parse ("{}"))["ok"]));
    EXPECT_GT (renderLastPeak (0.3), 0.05f) << "the synth is heard through the effect again";
    shell->executeControlCommand ("transport.stop", juce::JSON::parse ("{}"));
}

// A hosted MIDI effect is prepared as the engine is: for 4 x its block, with a
// bridge for the modulators of its parameters, again at every new format, and
// released when the device stops.
TEST_F (HostedEffectModulation, AHostedMidiEffectFollowsTheEnginesPreparationAndRelease)
{
    ClapProbeAccess access;
    ASSERT_NE (access.probe, nullptr);
    auto& probe = *access.probe;
    engine.prepareToPlay (48000.0, 256);
    const auto file = home.getChildFile ("clap-midi.kelv");
    ASSERT_TRUE (file.replaceWithText (clapProject (false)));
    shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, file.getFullPathName());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().filePath.isNotEmpty(); }, 20000));
    // The user picks the plug-in as a MIDI effect, as the rack's plug-in choice does.
    shell->getStore().dispatch (VirodadStore::LoadMidiEffectAction{
        0, juce::File (VIRODAD_TEST_CLAP).getFullPathName(), "Test CLAP", -1, 0,
        VirodadStore::makeActionUndoInfo ("Add MIDI effect", true, false)});
    MidiEffectSlot* slot = nullptr;
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* t = engine.getTrack (0);
            slot = t != nullptr ? slotAt (t->midiEffectSlots, t->midiChainLock) : nullptr;
            return slot != nullptr && slot->hostedPlugin != nullptr;
        },
        20000))
        << "the CLAP MIDI effect did not load";
    pumpMessages (50);
    EXPECT_EQ (probe.lastSampleRate, 48000.0);
    EXPECT_EQ (probe.lastMaxFrames, 1024u);
    ASSERT_NE (slot->bridge, nullptr) << "no bridge for its parameters";
    EXPECT_EQ (slot->bridge->plugin.load(), slot->hostedPlugin);
    const float* values = slot->bridge->values.data();

    engine.prepareToPlay (96000.0, 128);
    pumpMessages (20);
    EXPECT_EQ (probe.lastSampleRate, 96000.0);
    EXPECT_EQ (probe.lastMaxFrames, 512u);
    EXPECT_EQ (slot->bridge->values.data(), values) << "the same plug-in keeps its bridge's values";

    const int deactivated = probe.deactivates;
    engine.releaseResources();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return probe.deactivates > deactivated; }, 3000))
        << "the device stopped and the MIDI effect stayed active";
    engine.prepareToPlay (48000.0, 256);
    pumpMessages (20);
}

// A project written by hand that names the test CLAP plug-in only by its path
// (no saved plug-in states): as a track's MIDI effect, or as a master effect.
juce::String clapPathOnlyProject (bool asMidiEffect)
{
    const auto clap = juce::File (VIRODAD_TEST_CLAP).getFullPathName().replace ("\\", "\\\\");
    const auto slot = R"([{"uid": "0d0d00000000000000000000000051a3", "name": "Test CLAP", "pluginPath": ")" + clap
                      + R"("}])";
    return R"({"version": 1, "global": {"bpm": 96, "masterEffects": )" + (asMidiEffect ? juce::String ("[]") : slot)
           + R"(}, "nextTrackId": 412, "nextContentId": 905,
      "tracks": [{"trackId": 407, "type": 0, "name": "Arp", "trackUid": "7f7f000000000000000000000000e1e1",
                  "internalInstrumentId": "synth", "contentIds": [],
                  "midiEffects": )" + (asMidiEffect ? slot : juce::String ("[]")) + R"(}]})";
}

// Opening such a project loads the plug-in: nothing else in the file names a
// hosted plug-in, so nothing counted it for the load.
TEST_F (HostedEffectModulation, APluginNamedOnlyByItsPathLoadsWhenTheProjectOpens)
{
    ClapProbeAccess access;
    ASSERT_NE (access.probe, nullptr);
    engine.prepareToPlay (48000.0, 256);
    for (const bool asMidiEffect : {true, false})
    {
        SCOPED_TRACE (asMidiEffect ? "MIDI effect" : "master effect");
        shell.reset();
        pumpMessages (20);
        const auto file = home.getChildFile ("path-only.kelv");
        ASSERT_TRUE (file.replaceWithText (clapPathOnlyProject (asMidiEffect)));
        shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {},
                                        file.getFullPathName());
        bool failed = false;
        const auto* loaded = static_cast<const void*> (nullptr);
        pumpMessagesUntil (
            [&]
            {
                if (asMidiEffect)
                {
                    auto* t = engine.getTrack (0);
                    const auto* slot = t != nullptr ? slotAt (t->midiEffectSlots, t->midiChainLock) : nullptr;
                    failed = slot != nullptr && slot->loadFailed;
                    loaded = slot != nullptr ? slot->hostedPlugin : nullptr;
                }
                else
                {
                    const auto* slot = slotAt (engine.masterEffectSlots, engine.masterChainLock);
                    failed = slot != nullptr && slot->loadFailed;
                    loaded = slot != nullptr ? slot->hostedPlugin : nullptr;
                }
                return shell->getStore().getState().filePath.isNotEmpty() && (failed || loaded != nullptr);
            },
            20000);
        EXPECT_FALSE (failed) << "the slot was marked as failed to load";
        EXPECT_NE (loaded, nullptr) << "the plug-in was not loaded";
        pumpMessages (20);
    }
}

// Its editor opened from the master rack is logged as the master's: the
// slot's name and index, no track.
TEST_F (HostedEffectModulation, AHostedMasterEffectsEditorIsLoggedAsTheMasters)
{
    engine.prepareToPlay (48000.0, 256);
    const auto file = home.getChildFile ("clap-master-editor.kelv");
    ASSERT_TRUE (file.replaceWithText (clapPathOnlyProject (false)));
    shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, file.getFullPathName());
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            const auto* slot = slotAt (engine.masterEffectSlots, engine.masterChainLock);
            return shell->getStore().getState().filePath.isNotEmpty() && slot != nullptr && slot->hostedPlugin != nullptr;
        },
        20000));
    const auto previousLog = Virodad::AppLog::getLogFile();
    const auto log = home.getChildFile ("master-editor.log");
    Virodad::AppLog::setLogFile (log);
    Virodad::Rack::ToggleEditorIntent open;
    open.owner = Virodad::Rack::RackOwner::master();
    open.slotKind = Virodad::Rack::RackSlotKind::AudioEffect;
    open.slotIndex = 0;
    open.ensureOpen = true;
    shell->handleRackIntent (open);
    pumpMessages (10);
    Virodad::AppLog::setLogFile (previousLog);
    const auto text = log.loadFileAsString();
    EXPECT_TRUE (text.contains ("[PluginLoad] >>> createEditor (master effect) name='Test CLAP' slot=0")) << text;
    EXPECT_TRUE (text.contains ("[PluginLoad] <<< createEditor (master effect) returned OK")) << text;
    EXPECT_FALSE (text.contains ("track=-1")) << text;
    shell->closeAllEditorWindows();
}

// The test gain plug-in on the master, driven by a step modulator at `depth`
// (the track plays a held note through it). Ids unlike the program's own.
juce::String masterGainProjectText (float depth)
{
    const auto gain = juce::File (VIRODAD_TEST_VST3_GAIN).getFullPathName().replace ("\\", "\\\\");
    return R"({"version": 1, "nextTrackId": 820, "nextContentId": 64,
      "global": {"bpm": 120, "masterEffects": [{"uid": "0f0f00000000000000000000000000aa", "name": "Gain",
                 "pluginPath": ")" + gain + R"(",
                 "modulatorSlots": [{"slot": 0, "type": 4, "stepCount": 2, "steps": [1, 1], "tempoSync": false,
                                     "rateHz": 1, "connections": [{"paramId": "vst:0", "depth": )"
           + juce::String (depth) + R"(}]}]}]},
      "tracks": [{"trackId": 811, "type": 0, "name": "Pad", "trackUid": "ffeeddccbbaa99887766554433221100",
                  "internalInstrumentId": "synth",
                  "internalInstrumentState": {"oscillators": [{"waveform": 8, "volume": 1}], "sustain": 1,
                                              "filterCutoff": 20000, "masterLevelDb": -6},
                  "contentIds": [63]}],
      "contents": [{"id": 63, "trackIndex": 0, "type": 0, "name": "Held", "startBeat": 0.0, "lengthBeats": 16.0,
                    "notesData": [{"note": 52, "start": 0.0, "duration": 16.0, "velocity": 110}]}]})";
}

// A modulator on the master's hosted effect: the master chain's slot is timed
// by the engine's block count like a track's, so its flag sets and value slots
// are freed only once the render has moved on, and the modulation is heard.
TEST_F (HostedEffectModulation, TheMastersHostedEffectIsModulatedAndTimedByTheEnginesBlocks)
{
    engine.prepareToPlay (48000.0, 256);
    for (const float depth : {0.0f, -1.0f})
    {
        SCOPED_TRACE (depth);
        shell.reset();
        pumpMessages (20);
        const auto file = home.getChildFile ("master-gain.kelv");
        ASSERT_TRUE (file.replaceWithText (masterGainProjectText (depth)));
        shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {},
                                        file.getFullPathName());
        EffectSlot* slot = nullptr;
        ASSERT_TRUE (pumpMessagesUntil (
            [&]
            {
                slot = slotAt (engine.masterEffectSlots, engine.masterChainLock);
                return slot != nullptr && slot->hostedPlugin != nullptr && slot->bridge != nullptr
                       && slot->modulators.targets.readForMessageThread() != nullptr;
            },
            20000))
            << "the master's gain plug-in did not load";
        pumpMessages (50);
        EXPECT_TRUE (static_cast<bool> (slot->modulators.blocksCompletedProvider));
        EXPECT_TRUE (static_cast<bool> (slot->bridge->blocksCompletedProvider))
            << "the master slot's parameter bridge frees what the render may still read at once";

        ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("transport.start", juce::JSON::parse ("{}"))["ok"]));
        const float peak = renderLastPeak (0.3);
        if (depth == 0.0f)
            EXPECT_GT (peak, 0.05f);
        else
            EXPECT_LT (peak, 1.0e-4f) << "the master's plug-in rendered with its unmodulated gain";
        shell->executeControlCommand ("transport.stop", juce::JSON::parse ("{}"));
    }
}

// The same for the master chain's hosted effect: the device's stop deactivates
// it, the next start activates it for the new format.
TEST_F (HostedEffectModulation, ADeviceStopReleasesTheMastersHostedEffectAndTheNextStartPreparesIt)
{
    ClapProbeAccess access;
    ASSERT_NE (access.probe, nullptr);
    auto& probe = *access.probe;
    engine.prepareToPlay (48000.0, 256);
    const auto file = home.getChildFile ("clap-master.kelv");
    ASSERT_TRUE (file.replaceWithText (clapPathOnlyProject (false)));
    shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, file.getFullPathName());
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            const auto* slot = slotAt (engine.masterEffectSlots, engine.masterChainLock);
            return shell->getStore().getState().filePath.isNotEmpty() && slot != nullptr
                   && slot->hostedPlugin != nullptr;
        },
        20000))
        << "the master's CLAP effect did not load";
    pumpMessages (50);
    ASSERT_TRUE (engine.getTrack (0)->effectSlots.isEmpty()) << "only the master holds the plug-in";

    const int deactivated = probe.deactivates;
    engine.releaseResources();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return probe.deactivates > deactivated; }, 3000))
        << "the device stopped and the master's effect stayed active";

    const int activated = probe.activates;
    engine.prepareToPlay (44100.0, 128);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return probe.activates > activated; }, 3000)) << "not activated again";
    EXPECT_EQ (probe.lastSampleRate, 44100.0);
    pumpMessages (20);
}

// A MIDI router whose destination is its own track, with the test CLAP plug-in
// (its MIDI effect) behind it in the chain: the plug-in sees the routed copy (on the remapped
// channel) beside the input the router kept, and the copy alone when it consumes the input.
struct OwnTrackCase
{
    const char* name;
    bool consume;
    bool routesToItself;
    std::set<int> channelsSeen; // 0-based, of note 64's note-ons
};

class RouterToItsOwnTrack : public HostedEffectModulation, public ::testing::WithParamInterface<OwnTrackCase>
{
};

TEST_P (RouterToItsOwnTrack, TheOwnTrackTakesTheCopyBesideOrInsteadOfItsInput)
{
    const auto& c = GetParam();
    ClapProbeAccess access;
    ASSERT_NE (access.probe, nullptr);
    auto& probe = *access.probe;
    const auto clap = juce::File (VIRODAD_TEST_CLAP).getFullPathName().replace ("\\", "\\\\");
    const juce::String outputs = c.routesToItself
                                     ? R"([{"enabled": true, "type": 0, "targetId": "keys-c40a", "remapChannel": 5}])"
                                     : "[]";
    const auto text = R"({"version": 1, "global": {"bpm": 100.0}, "nextContentId": 40, "nextTrackId": 733,
      "tracks": [
        {"trackId": 640, "type": 0, "name": "Bass", "trackUid": "bass-19d0", "internalInstrumentId": "synth", "contentIds": []},
        {"trackId": 57, "type": 0, "name": "Keys", "trackUid": "keys-c40a", "internalInstrumentId": "synth", "contentIds": [],
         "midiEffects": [{"uid": "self-r3", "internalPluginId": "midi_router",
                          "state": {"consumeInput": )" + juce::String (c.consume ? "true" : "false")
                      + R"(, "outputs": )" + outputs + R"(}},
                         {"uid": "0d0d0000000000000000000000007e57", "name": "Echo", "pluginPath": ")" + clap
                      + R"(", "pluginUniqueId": )" + juce::String (Virodad::Clap::clapPluginUid ("org.virodad.test.echo"))
                      + R"(}]}],
      "contents": []})";
    engine.prepareToPlay (48000.0, 512);
    const auto file = home.getChildFile ("self-routed.kelv");
    ASSERT_TRUE (file.replaceWithText (text));
    shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, file.getFullPathName());
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* t = engine.getTrack (1);
            return shell->getStore().getState().filePath.isNotEmpty() && t != nullptr && slotCount (t->midiEffectSlots, t->midiChainLock) == 2
                   && slotAt (t->midiEffectSlots, t->midiChainLock, 1)->hostedPlugin != nullptr;
        },
        20000))
        << "the chain did not load";
    pumpMessages (50);

    shell->executeControlCommand ("midi.noteOn", juce::JSON::parse (R"({"note": 64, "velocity": 100, "trackIndex": 1})"));
    std::set<int> seen;
    size_t noteOns = 0;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int b = 0; b < 6; ++b)
    {
        buffer.clear();
        engine.processBlock (buffer, midi);
        for (uint32_t i = 0; i < probe.eventCount; ++i)
        {
            const auto& e = probe.events[i];
            int channel = -1;
            if (e.type == 0 && e.key == 64 && e.value > 0.0)
                channel = e.channel;
            if (e.type == 10 && (e.midi[0] & 0xf0) == 0x90 && e.midi[1] == 64 && e.midi[2] > 0)
                channel = e.midi[0] & 0x0f;
            if (channel >= 0)
            {
                seen.insert (channel);
                ++noteOns;
            }
        }
    }
    shell->executeControlCommand ("midi.noteOff", juce::JSON::parse (R"({"note": 64, "trackIndex": 1})"));
    VirodadTest::pumpMessages (20);
    EXPECT_EQ (seen, c.channelsSeen);
    EXPECT_EQ (noteOns, c.channelsSeen.size()) << "each note-on once: none came round again in a later block";
}

INSTANTIATE_TEST_SUITE_P (Cases, RouterToItsOwnTrack,
                          ::testing::Values (OwnTrackCase{"kept", false, true, {0, 4}},
                                             OwnTrackCase{"consumed", true, true, {4}},
                                             OwnTrackCase{"noDestination", false, false, {0}}),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace

namespace
{
// Two notes of one pitch that overlap on a track whose MIDI chain holds the test
// CLAP plug-in, which sees what the instrument is sent. Whether playback starts
// inside the overlap or the clip goes away while both sound, the plug-in must
// see as many note-offs as note-ons, one note-on for each note that sounds.
struct StackedNotesCase
{
    const char* name;
    double startBeat;     // where playback starts
    bool deleteWhileHeld; // the clip is deleted at beat 3, inside the overlap
    size_t noteOnsAtStart; // note-ons of the pitch in the first rendered block
};

class StackedNotes : public HostedEffectModulation, public ::testing::WithParamInterface<StackedNotesCase>
{
};

TEST_P (StackedNotes, EveryStackedNoteStartsAndEndsOnce)
{
    const auto& c = GetParam();
    ClapProbeAccess access;
    ASSERT_NE (access.probe, nullptr);
    auto& probe = *access.probe;
    const auto clap = juce::File (VIRODAD_TEST_CLAP).getFullPathName().replace ("\\", "\\\\");
    const auto text = R"({"version": 1, "global": {"bpm": 120.0}, "nextContentId": 913, "nextTrackId": 320,
      "tracks": [
        {"trackId": 305, "type": 0, "name": "Organ", "trackUid": "organ-5e", "internalInstrumentId": "synth",
         "contentIds": [907],
         "midiEffects": [{"uid": "0d0d0000000000000000000000005a11", "name": "Echo", "pluginPath": ")" + clap
                      + R"(", "pluginUniqueId": )" + juce::String (Virodad::Clap::clapPluginUid ("org.virodad.test.echo"))
                      + R"(}]}],
      "contents": [{"id": 907, "trackIndex": 0, "type": 0, "name": "Stack", "startBeat": 0.0, "lengthBeats": 16.0,
                    "lengthIsManual": true,
                    "notesData": [{"note": 64, "start": 2.0, "duration": 4.0, "velocity": 90},
                                  {"note": 64, "start": 0.0, "duration": 4.0, "velocity": 100}]}]})";
    engine.prepareToPlay (48000.0, 480);
    const auto file = home.getChildFile ("stacked.kelv");
    ASSERT_TRUE (file.replaceWithText (text));
    shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, file.getFullPathName());
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* t = engine.getTrack (0);
            return shell->getStore().getState().filePath.isNotEmpty() && t != nullptr && slotCount (t->midiEffectSlots, t->midiChainLock) == 1
                   && slotAt (t->midiEffectSlots, t->midiChainLock)->hostedPlugin != nullptr;
        },
        20000))
        << "the chain did not load";
    pumpMessages (50);

    shell->executeControlCommand ("transport.setPosition",
                                  juce::JSON::parse ("{\"positionBeats\": " + juce::String (c.startBeat) + "}"));
    shell->executeControlCommand ("transport.start", {});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));

    size_t ons = 0, offs = 0, firstBlockOns = 0;
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    // 100 blocks of 10 ms each make one second, two beats at 120 bpm.
    const auto render = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
            for (uint32_t i = 0; i < probe.eventCount; ++i)
            {
                const auto& e = probe.events[i];
                const bool midiNote = e.type == 10 && e.midi[1] == 64 && ((e.midi[0] & 0xe0) == 0x80);
                const bool on = (e.type == 0 && e.key == 64) || (midiNote && (e.midi[0] & 0xf0) == 0x90 && e.midi[2] > 0);
                const bool off = (e.type == 1 && e.key == 64) || (midiNote && !on);
                ons += on ? 1 : 0;
                offs += off ? 1 : 0;
            }
            if (b == 0 && firstBlockOns == 0 && ons > 0)
                firstBlockOns = ons;
            VirodadTest::pumpMessages (1);
        }
    };
    if (c.deleteWhileHeld)
    {
        render ((int) std::lround ((3.0 - c.startBeat) * 50.0));
        ASSERT_EQ (ons, 2u) << "both notes sound at beat 3";
        ASSERT_EQ (offs, 0u);
        shell->executeControlCommand ("content.delete", juce::JSON::parse (R"({"contentId": 907})"));
        pumpMessages (5);
        render (50);
    }
    else
    {
        render (1);
        EXPECT_EQ (firstBlockOns, c.noteOnsAtStart) << "each note sounding at the start begins there";
        render ((int) std::lround ((7.0 - c.startBeat) * 50.0));
    }
    EXPECT_EQ (offs, ons) << "every started note ended, none twice";
    shell->executeControlCommand ("transport.stop", {});
    pumpMessages (20);
}

INSTANTIATE_TEST_SUITE_P (Cases, StackedNotes,
                          ::testing::Values (StackedNotesCase{"startInsideTheOverlap", 3.0, false, 2},
                                             StackedNotesCase{"startBeforeBoth", 0.0, false, 1},
                                             StackedNotesCase{"clipDeletedWhileBothSound", 0.0, true, 0}),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
