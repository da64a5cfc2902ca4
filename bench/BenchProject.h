#pragma once

#include "engine/EffectStandIns.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The benchmark project of N tracks: a sine instrument holding four-note
// chords, a gain that an LFO drives and a 64-sample delay per track, every
// eighth track a 44.1 kHz sample clip played at 48 kHz, the tracks into 8
// busses into the master; 48 kHz, 120 BPM, 32 bars. With `idle` the tracks
// have no clips and no instrument. The busses take the last 8 of the 128
// slots, so a 128-track project has 120 tracks and 8 busses.
namespace VirodadBench
{
constexpr double rate = 48000.0;
constexpr int bars = 32;
constexpr int busCount = 8;

inline void driveGainWithLfo (HostAudioProcessor& engine, EffectSlot& slot, VirodadTest::GainEffect& gain)
{
    auto& bank = slot.modulators;
    bank.configs[0].type = ModulatorConfig::oscillatorType;
    bank.configs[0].rateHz = 2.0f;
    auto table = std::make_shared<ModulatorEngine::TargetTable>();
    table->setModulationRoute (0, 0, &gain.gain, 0.25f, 0.0f, 1.0f, nullptr, 0);
    bank.targets.publish (table, engine.blocksCompletedProvider);
}

inline void buildProject (VirodadTest::EngineBuilder& build, int tracks, bool idle)
{
    auto& engine = build.engine;
    const int busses = idle ? 0 : busCount;
    const int firstBus = HostAudioProcessor::maxTracks - busCount;
    tracks = std::min (tracks, idle ? HostAudioProcessor::maxTracks : firstBus);

    for (int b = 0; b < busses; ++b)
        engine.getTrack (firstBus + b)->kind = 3;

    for (int t = 0; t < tracks; ++t)
    {
        if (!idle)
        {
            if (t % 8 == 7)
            {
                juce::AudioBuffer<float> audio (2, (int)(44100.0 * bars * 2.0));
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < audio.getNumSamples(); ++i)
                        audio.setSample (ch, i, 0.1f * (float)std::sin (i * 0.01 * (ch + 1)));
                build.sampleClip (t, std::move (audio), 44100.0, 0.0, bars * 4.0);
            }
            else
            {
                build.instrument (t, std::make_unique<VirodadTest::SineInstrument>());
                std::vector<VirodadTest::EngineBuilder::Note> chords;
                for (int bar = 0; bar < bars; ++bar)
                    for (int k : {0, 4, 7, 11})
                        chords.push_back ({48 + (t % 12) + k, 90, bar * 4.0, 3.9});
                build.notes (t, chords);
            }

            auto gain = std::make_unique<VirodadTest::GainEffect> (0.8f);
            auto* raw = gain.get();
            auto& slot = build.effect (t, std::move (gain));
            driveGainWithLfo (engine, slot, *raw);
            build.effect (t, std::make_unique<VirodadTest::DelayEffect> (64)).builtInProcessor->reset();
        }

        if (busses > 0)
        {
            auto& track = *engine.getTrack (t);
            track.outputTargets = {(int64_t)engine.getTrack (firstBus + t % busses)->engineId};
            track.outputTargetLevels = {1.0f};
        }
    }
    build.graph();
}
} // namespace VirodadBench
