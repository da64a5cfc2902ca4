#pragma once

#include "engine/HostAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <thread>

namespace VirodadTest
{
// Holds a lock on a thread of its own for its lifetime, as a project load
// holds the engine lock.
class LockHolder
{
public:
    explicit LockHolder (juce::CriticalSection& lock)
        : thread (
              [this, &lock]
              {
                  const juce::ScopedLock sl (lock);
                  taken.signal();
                  release.wait();
              })
    {
        taken.wait();
    }

    ~LockHolder()
    {
        release.signal();
        thread.join();
    }

private:
    juce::WaitableEvent taken, release;
    std::thread thread;
};

// Calls processBlock as the audio device would, on a thread of its own.
inline void renderOnAudioThread (HostAudioProcessor& engine, int blocks, int channels = 2, int samples = 256)
{
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (channels, samples);
            juce::MidiBuffer midi;
            for (int i = 0; i < blocks; ++i)
                engine.processBlock (buffer, midi);
        });
    audio.join();
}

// Stands a constant level in for the tracks, so blocks carry sound.
class ToneEngine : public HostAudioProcessor
{
public:
    float level = 0.5f;

    void renderBlock (juce::AudioBuffer<float>& buffer) override
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), level, buffer.getNumSamples());
        outputDeclicker.process (buffer, true, true);
    }
};
} // namespace VirodadTest
