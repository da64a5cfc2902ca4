#include "Common/EffectTypeIds.h"
#include "effects/dsp/InputHistoryRing.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "effects/processors/LimiterEffectProcessor.h"
#include "effects/processors/MultibandEffectProcessor.h"
#include "effects/processors/OverdriveEffectProcessor.h"
#include "effects/processors/Pan2DEffectProcessor.h"
#include "effects/processors/PhaserEffectProcessor.h"
#include "effects/processors/TubeEffectProcessor.h"
#include "effects/processors/UniVibeEffectProcessor.h"
#include "effects/processors/VelocityCurveMidiProcessor.h"
#include "engine/HostAudioProcessor.h"
#include "engine/export/ExportSession.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <thread>

// What the effect editors' live feeds read from the processors of a slot
// while the engine renders that slot's track on its own thread (and its
// workers): the same calls the editors make, on a thread of their own, as the
// UI clock makes them. The thread sanitizer's build reports any value in
// between that is shared plainly.
namespace
{
using VirodadTest::EngineBuilder;

constexpr double rate = 48000.0;
constexpr int block = 256;

template <typename Processor> Processor& builtIn (EngineBuilder& build, int t, const juce::String& typeId)
{
    auto processor = InternalEffectRegistry::instance().findByTypeId (typeId)->processorFactory();
    auto* raw = dynamic_cast<Processor*> (processor.get());
    EXPECT_NE (raw, nullptr) << typeId;
    build.effect (t, std::move (processor)).builtInTypeId = typeId;
    return *raw;
}

juce::AudioBuffer<float> loudTone (int frames)
{
    juce::AudioBuffer<float> audio (2, frames);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < frames; ++i)
            audio.setSample (ch, i, (float)(0.9 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (ch + 1) * i / rate)));
    return audio;
}

// Renders `blocks` blocks through an export session on a thread of its own
// while `read` runs on this one, from before the session starts until after
// it ends: the session prepares the engine (and so every processor) again at
// its start and at its end, and the editors keep reading across both.
template <typename Read> void readWhileRendering (HostAudioProcessor& engine, int blocks, Read read)
{
    Virodad::ExportSession::Options options;
    options.sampleRate = rate;
    options.blockSize = block;
    std::atomic<bool> started{false}, finished{false};
    std::atomic<int> reads{0};
    std::thread render (
        [&]
        {
            started.store (true);
            {
                Virodad::ExportSession session (engine, options);
                juce::AudioBuffer<float> buffer (2, block);
                juce::MidiBuffer midi;
                for (int b = 0; b < blocks; ++b)
                {
                    buffer.clear();
                    midi.clear();
                    const int readsBefore = reads.load();
                    session.renderBlock (buffer, midi, (int64_t)(b + 1) * block);
                    // On a loaded machine the reader could otherwise sleep through
                    // the whole render: one read per block keeps them overlapping.
                    const auto giveUp = juce::Time::getMillisecondCounter() + 1000;
                    while (reads.load() == readsBefore && juce::Time::getMillisecondCounter() < giveUp)
                        std::this_thread::yield();
                }
            }
            finished.store (true);
        });
    while (!started.load())
        std::this_thread::yield();
    while (!finished.load() || reads.load() == 0)
    {
        read();
        reads.fetch_add (1);
        std::this_thread::yield();
    }
    render.join();
    read();
}
} // namespace

TEST (EditorFeedsWhileRendering, AudioEditorsReadWholeValuesWhileTheTrackRenders)
{
    registerAllInternalEffects();
    HostAudioProcessor engine;
    engine.setRenderWorkerCount (2);
    EngineBuilder build (engine, rate, block);
    build.sampleClip (0, loudTone ((int)rate * 4), rate, 0.0, 8.0);
    build.sampleClip (1, loudTone ((int)rate * 4), rate, 0.0, 8.0);
    namespace T = EffectTypeIds;
    auto& overdrive = builtIn<OverdriveEffectProcessor> (build, 0, T::Overdrive);
    auto& pan = builtIn<Pan2DEffectProcessor> (build, 0, T::Pan2D);
    auto& viber = builtIn<UniVibeEffectProcessor> (build, 0, T::Viber);
    auto& phaser = builtIn<PhaserEffectProcessor> (build, 1, T::Phaser);
    auto& tube = builtIn<TubeEffectProcessor> (build, 1, T::Tube);
    auto& multiband = builtIn<MultibandEffectProcessor> (build, 1, T::Multiband);
    auto& limiter = builtIn<LimiterEffectProcessor> (build, 1, T::Limiter);
    build.graph();

    juce::AudioBuffer<float> history (2, (int)rate);
    float reduction[6], level[6];
    float loudest = 0.0f;
    readWhileRendering (engine, 600,
                        [&]
                        {
                            const float peak = overdrive.getInputPeak();
                            ASSERT_TRUE (std::isfinite (peak) && peak >= 0.0f) << peak;
                            loudest = std::max (loudest, peak);

                            const auto r = pan.path().readReported();
                            ASSERT_TRUE (r.phase >= 0.0f && r.phase <= 1.0f) << r.phase;
                            ASSERT_TRUE (std::isfinite (r.spread) && std::isfinite (r.roundness) &&
                                         std::isfinite (r.offset) && std::isfinite (r.speed));

                            const float vibe = viber.lfo().getReportedPhase();
                            ASSERT_TRUE (vibe >= 0.0f && vibe <= 1.0f) << vibe;

                            const auto& sweep = phaser.sweep();
                            ASSERT_TRUE (sweep.getReportedPhase() >= 0.0f && sweep.getReportedPhase() <= 1.0f);
                            for (int ch = 0; ch < 2; ++ch)
                                ASSERT_TRUE (std::isfinite (sweep.getReportedFrequency (ch)));

                            ASSERT_TRUE (std::isfinite (tube.getInputLevel()));

                            multiband.getBandMeters (reduction, level);
                            for (int b = 0; b < 6; ++b)
                                ASSERT_TRUE (std::isfinite (reduction[b]) && std::isfinite (level[b])) << b;

                            const double historyRate = limiter.inputHistory().getSampleRate();
                            if (historyRate > 0.0 && limiter.inputHistory().readLatest (history, (int)historyRate / 4))
                            {
                                ASSERT_TRUE (std::isfinite (history.getMagnitude (0, (int)historyRate / 4)));
                            }
                        });
    EXPECT_GT (loudest, 0.3f) << "the editors saw the track's signal";
}

// The velocity ring between the MIDI render and the velocity-curve editor:
// every take holds at most the 32 newest velocities, each one that was played.
TEST (EditorFeedsWhileRendering, TheVelocityRingGivesPlayedVelocitiesWhileNotesPlay)
{
    HostAudioProcessor engine;
    EngineBuilder build (engine, rate, block);
    build.instrument (0, std::make_unique<VirodadTest::DcInstrument>());
    std::vector<EngineBuilder::Note> notes;
    std::set<int> played;
    for (int i = 0; i < 160; ++i)
    {
        const int velocity = 20 + (i * 37) % 100;
        notes.push_back ({60 + i % 12, velocity, i * 0.05, 0.04});
        played.insert (velocity);
    }
    build.notes (0, notes);
    auto* slot = new MidiEffectSlot();
    slot->isBuiltIn = true;
    slot->builtInTypeId = "midi_velocity_curve";
    auto processor = std::make_unique<VelocityCurveMidiProcessor>();
    auto& ring = *processor;
    processor->prepareToPlay (rate);
    slot->builtInProcessor = std::move (processor);
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        engine.getTrack (0)->midiEffectSlots.add (slot);
    }
    engine.getTrack (0)->publishMidiEffectChain();
    build.graph();

    std::uint32_t seen = 0;
    std::array<std::uint8_t, 32> fresh{};
    std::uint64_t taken = 0;
    // 160 notes 0.05 beat apart at 120 BPM: 4 s, 750 blocks.
    readWhileRendering (engine, 800,
                        [&]
                        {
                            const int n = ring.takeRecentVelocities (seen, fresh);
                            ASSERT_GE (n, 0);
                            ASSERT_LE (n, VelocityCurveMidiProcessor::recentCapacity);
                            for (int i = 0; i < n; ++i)
                                ASSERT_EQ (played.count (fresh[(size_t)i]), 1u) << (int)fresh[(size_t)i];
                            taken += (std::uint64_t)n;
                        });
    EXPECT_EQ (seen, (std::uint32_t)notes.size()) << "every note-on passed the ring";
    EXPECT_GT (taken, 0u);
}
