#pragma once

#include "effects/framework/InternalEffectRegistry.h"
#include "engine/support/EngineBuilder.h"

#include <cmath>
#include <memory>

namespace VirodadTest
{
// The many-track song of the render-speed measurements, built in memory (as
// bench/make_render_song.py writes it as a project): N audio tracks, each
// playing its own 4-bar stereo 44.1 kHz loop in clips end to end at 120 BPM,
// gain -12 dB, pans from -0.8 to +0.8, a "delay" (250 ms, 30 % feedback, 25 %
// wet) on every track and a "reverb2" (JPverb, 30 % mix) after it on every
// eighth track.
namespace RenderSpeedSong
{
constexpr double rate = 44100.0;
constexpr double bpm = 120.0;
constexpr int loopBars = 4;

inline double seconds (int bars) { return bars * 4 * 60.0 / bpm; }

// A decaying tone on every beat with a little noise, seeded per track.
inline std::shared_ptr<const juce::AudioBuffer<float>> makeLoop (int seed)
{
    const int frames = (int)(rate * seconds (loopBars));
    auto loop = std::make_shared<juce::AudioBuffer<float>> (2, frames);
    juce::Random random (seed);
    const double base = 55.0 * (1 + seed % 12);
    for (int i = 0; i < frames; ++i)
    {
        const double beat = std::fmod (i * bpm / 60.0 / rate, 1.0);
        const double envelope = std::exp (-6.0 * beat);
        for (int ch = 0; ch < 2; ++ch)
            loop->setSample (ch, i,
                             (float)(0.4 * envelope
                                         * std::sin (2.0 * juce::MathConstants<double>::pi * base * (1 + 0.01 * ch) * i
                                                     / rate)
                                     + 0.05 * (random.nextDouble() - 0.5)));
    }
    return loop;
}

inline std::unique_ptr<InternalEffectProcessor> makeEffect (const char* typeId, const char* stateJson)
{
    const auto* entry = InternalEffectRegistry::instance().findByTypeId (typeId);
    if (entry == nullptr || !entry->processorFactory)
        return nullptr;
    auto processor = entry->processorFactory();
    processor->setState (juce::JSON::parse (stateJson));
    return processor;
}

// False when the delay or the reverb is not registered. `bars` is a multiple of the loop's 4.
inline bool build (EngineBuilder& builder, int tracks, int bars)
{
    registerAllInternalEffects();
    const float gain = juce::Decibels::decibelsToGain (-12.0f);
    for (int t = 0; t < tracks; ++t)
    {
        const auto loop = makeLoop (t + 1);
        for (int c = 0; c < bars / loopBars; ++c)
            builder.sampleClip (t, loop, rate, (double)(c * loopBars * 4), (double)(loopBars * 4));
        auto& track = *builder.engine.getTrack (t);
        track.volume = gain;
        track.pan = (float)(-0.8 + 1.6 * t / std::max (1, tracks - 1));

        auto delay = makeEffect ("delay", R"({"time": 250.0, "timeR": 250.0, "sustain": 0.3, "echoVolume": 0.25,
                                              "dryWet": 0.25, "stateVersion": 1})");
        if (delay == nullptr)
            return false;
        // With the type id the program's loading gives a slot: the export's block choice reads it.
        builder.effect (t, std::move (delay)).builtInTypeId = "delay";
        if (t % 8 == 7)
        {
            auto reverb = makeEffect ("reverb2", R"({"mode": 1, "mix": 0.3, "stateVersion": 1})");
            if (reverb == nullptr)
                return false;
            builder.effect (t, std::move (reverb)).builtInTypeId = "reverb2";
        }
    }
    builder.graph();
    return true;
}
} // namespace RenderSpeedSong
} // namespace VirodadTest
