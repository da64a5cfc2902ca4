// The live feeds of a full rack: 8 built-in MIDI effects, an instrument and
// 32 built-in audio effects (41 slots), every panel bound to a processor of
// its own, refreshed as the UI clock refreshes the rack: the same structure
// each time, with new readings (meters, the limiter's gain, automated mix,
// pan and parameters). The figure is the whole refresh of the chain, so it
// bounds what the feeds cost.

#include "rack/RackTestModels.h"

#include "effecteditors/EffectEditorFactories.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "rack/RackChainComponent.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{
using namespace RackTest;

struct LiveRack
{
    juce::ScopedJuceInitialiser_GUI juce;
    RackChainComponent chain;
    std::vector<std::unique_ptr<InternalEffectProcessor>> audio;
    std::vector<std::unique_ptr<InternalMidiEffectProcessor>> midi;
    RackViewModel v = instrumentTrack (0, 0);

    LiveRack()
    {
        registerAllInternalEffects();
        registerAllInternalMidiEffects();
        registerBuiltInEffectEditors();
        const char* audioIds[] = {"bitcrusher", "filter", "limiter", "microshift", "overdrive", "pan2d", "pan3d",
                                  "reverb2",    "reverb", "scratch", "tape",       "tube",      "viber", "vinyl"};
        const char* midiIds[] = {"midi_arpeggiator", "midi_humanizer",   "midi_monitor",       "midi_pitch",
                                 "midi_random",      "midi_scale_chord", "midi_velocity_curve", "midi_arpeggiator"};
        for (int i = 0; i < 32; ++i)
        {
            const char* id = audioIds[i % std::size (audioIds)];
            auto slot = audioSlot (v.owner, i, id);
            if (const auto* e = InternalEffectRegistry::instance().findByTypeId (id); e != nullptr && e->processorFactory)
            {
                audio.push_back (e->processorFactory());
                audio.back()->prepareToPlay (48000.0, 256);
                slot.processor = audio.back().get();
            }
            v.audioSlots.push_back (slot);
        }
        for (int i = 0; i < 8; ++i)
        {
            auto slot = midiSlot (v.owner, i);
            slot.isInternal = true;
            slot.pluginPath = {};
            slot.internalPluginId = midiIds[i];
            if (const auto* e = InternalMidiEffectRegistry::instance().findByTypeId (midiIds[i]);
                e != nullptr && e->processorFactory)
            {
                midi.push_back (e->processorFactory());
                slot.engineHandles.processor = midi.back().get();
            }
            v.midiSlots.push_back (slot);
        }
        chain.setBounds (0, 0, 1920, 340);
        chain.setViewModel (v);
    }

    // New readings, as the engine would have left them since the last refresh.
    void moveReadings (int tick)
    {
        for (size_t n = 0; n < v.audioSlots.size(); ++n)
        {
            auto& s = v.audioSlots[n];
            const float w = 0.5f + 0.45f * std::sin ((float) (tick + (int) n) * 0.7f);
            s.levelLeft = w;
            s.levelRight = w * 0.9f;
            s.currentGain = 0.3f + 0.6f * w;
            s.dynamicsInputDb = -40.0f + 30.0f * w;
            s.dynamicsExtra.flag = true;
            s.engineValueA = w;
            s.engineValueB = 1.0f - w;
        }
        for (auto& p : audio)
            p->modulationValues[0] = 0.5f + 0.4f * std::sin ((float) tick * 0.3f);
        for (auto& s : v.midiSlots)
            s.activity.notes[1][60 + tick % 12] = (float) (tick % 2);
    }
};
} // namespace

static void BM_LiveFeedsOf41Slots (benchmark::State& state)
{
    LiveRack rack;
    int tick = 0;
    const int rebuilds = rack.chain.getRebuildCount();
    std::vector<double> micros;
    for (auto _ : state)
    {
        rack.moveReadings (++tick);
        const auto t0 = std::chrono::steady_clock::now();
        rack.chain.setViewModel (rack.v);
        micros.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - t0).count());
    }
    std::sort (micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min (micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["slots"] = (double) (rack.v.audioSlots.size() + rack.v.midiSlots.size() + 1);
    state.counters["rebuilds"] = rack.chain.getRebuildCount() - rebuilds;
}
BENCHMARK (BM_LiveFeedsOf41Slots)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
