/*
 * Tests build a player from folderConfig, give it a state from stateWith and block in
 * waitForPreload until the samples are in. renderOffline then turns a list of events into one
 * stereo buffer, and the measuring functions read that buffer. Events and results share one scale,
 * sample indices counted from the start of the render. Nothing here keeps state, so whatever
 * carries over from one render to the next lives in the processor.
 */
#pragma once

// Drives an SfzInstrumentProcessor offline: a configuration over a test
// folder, block rendering with timed MIDI, and measurements on the result.

#include "SfzTestFiles.h"
#include "support/MessagePump.h"

#include "instruments/SfzInstrumentProcessor.h"

#include <cmath>
#include <thread>
#include <vector>

namespace VirodadTest
{
inline SfzInstrumentConfig folderConfig (const SfzFolder& folder, bool elementOutputs = false)
{
    SfzInstrumentConfig c;
    c.id = "test";
    c.displayName = "Test";
    c.voices = 8;
    c.defaultReverb = 0.0f;
    c.elementOutputs = elementOutputs;
    if (elementOutputs)
        c.groups = {{"Kick", "Kick", 1.0f}, {"Snare", "Snare", 1.0f}};
    const auto root = folder.root;
    // The lambda captures its own copy of the root, so the configuration does not refer back to
    // the folder object. getChildFile also accepts "../" and absolute paths, so a name can lead
    // outside the folder.
    c.findSfzFile = [root] (const juce::String& name) { return root.getChildFile (name); };
    return c;
}

inline juce::var stateWith (const juce::String& sfz, std::initializer_list<std::pair<const char*, juce::var>> extra = {})
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("sfzFile", sfz);
    o->setProperty ("reverb", 0.0);
    // Extras are set after the defaults, so an extra named "reverb" replaces the 0.0 above.
    for (auto& [k, v] : extra)
        o->setProperty (k, v);
    return o;
}

// Polls every 2 ms and returns false once the timeout has passed. The progress is a lower bound: a
// sound with one readable sample out of five needs 0.2 here, since waiting for 1.0 would run into
// the timeout.
inline bool waitForPreload (SfzInstrumentProcessor& p, float progress = 1.0f, int timeoutMs = 5000)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (juce::Time::getMillisecondCounter() < until)
    {
        if (p.isSoundInstalled() && p.getLoadProgress() >= progress)
            return true;
        juce::Thread::sleep (2);
    }
    return false;
}

struct TimedEvent
{
    int sample; // absolute position in the render
    juce::MidiMessage message;
};

// Renders `total` samples in blocks; events land at their exact positions.
// With `pauseMs` the streaming worker gets time between blocks.
inline juce::AudioBuffer<float> renderOffline (SfzInstrumentProcessor& p, int total, int blockSize,
                                               const std::vector<TimedEvent>& events, int pauseMs = 0,
                                               const std::function<void (int)>& beforeBlock = {})
{
    juce::AudioBuffer<float> out (2, total);
    out.clear();
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    for (int start = 0, index = 0; start < total; start += blockSize, ++index)
    {
        // The last block is cut to what remains: 6000 samples in blocks of 256 end with one of
        // 112.
        const int n = std::min (blockSize, total - start);
        block.setSize (2, n, false, false, true);
        block.clear();
        midi.clear();
        // The half-open window puts an event into exactly one block: sample 1234 with blocks of
        // 256 falls into the block starting at 1024, at offset 210. Events at or beyond the total
        // are dropped, and events on the same sample keep their order in the list.
        for (auto& e : events)
            if (e.sample >= start && e.sample < start + n)
                midi.addEvent (e.message, e.sample - start);
        if (beforeBlock)
            beforeBlock (index);
        p.syncParameters();
        p.render (block, midi);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, start, block, c, 0, n);
        if (pauseMs > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (pauseMs));
    }
    return out;
}

// Frequency from positive-going zero crossings, interpolated between samples.
inline double measureFrequency (const juce::AudioBuffer<float>& b, int from, int to, double sampleRate)
{
    const float* x = b.getReadPointer (0);
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = from + 1; i < to; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            // Linear interpolation between the two samples: -0.1 followed by 0.3 crosses a quarter
            // of the way, at i - 1 + 0.25.
            const double t = (i - 1) + (double)(-x[i - 1]) / (double)(x[i] - x[i - 1]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    if (crossings < 2)
        return 0.0;
    // n crossings enclose n - 1 periods, which is why fewer than two give 0.
    return (crossings - 1) * sampleRate / (last - first);
}

// Amplitude of one frequency over a stretch of channel 0 (a single-bin DFT).
inline double toneLevel (const juce::AudioBuffer<float>& b, int from, int to, double hz, double sampleRate)
{
    double re = 0.0, im = 0.0;
    for (int i = from; i < to; ++i)
    {
        const double phase = 2.0 * M_PI * hz * i / sampleRate;
        re += b.getSample (0, i) * std::cos (phase);
        im += b.getSample (0, i) * std::sin (phase);
    }
    // Over whole periods a sine of amplitude A sums to A * N / 2, so the factor 2 / N gives back
    // A.
    return 2.0 * std::sqrt (re * re + im * im) / (to - from);
}

inline double centsBetween (double f, double reference) { return 1200.0 * std::log2 (f / reference); }

// First sample whose magnitude exceeds the threshold, or -1.
inline int firstAbove (const juce::AudioBuffer<float>& b, float threshold, int from = 0)
{
    for (int i = from; i < b.getNumSamples(); ++i)
        if (std::abs (b.getSample (0, i)) > threshold)
            return i;
    return -1;
}

// Largest jump between neighbouring samples on any channel, used to detect clicks. The loop starts
// at 1 at the earliest because it reads i - 1.
inline float largestStep (const juce::AudioBuffer<float>& b, int from, int to)
{
    float worst = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = std::max (1, from); i < to; ++i)
            worst = std::max (worst, std::abs (b.getSample (c, i) - b.getSample (c, i - 1)));
    return worst;
}

// The cast selects the JUCE overload that takes a velocity of 0 to 127 instead of a float from 0
// to 1.
inline juce::MidiMessage on (int note, int velocity = 127, int channel = 1)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8)velocity);
}
inline juce::MidiMessage off (int note, int channel = 1) { return juce::MidiMessage::noteOff (channel, note); }
inline juce::MidiMessage cc (int number, int value, int channel = 1)
{
    return juce::MidiMessage::controllerEvent (channel, number, value);
}
} // namespace VirodadTest
