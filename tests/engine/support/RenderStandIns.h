#pragma once

#include "effects/framework/InternalEffectProcessor.h"
#include "effects/processors/MidiRouterMidiProcessor.h"
#include "instruments/InternalInstrumentProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <limits>

namespace VirodadTest
{
// Outputs velocity / 127 on every channel while any note is held, from the
// note-on's sample to the note-off's, so gain, pan and timing are exact.
class DcInstrument : public InternalInstrumentProcessor
{
public:
    void prepare (double, int) override { ++prepared; }
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) override
    {
        ++renders;
        int sample = 0;
        for (const auto metadata : midi)
        {
            fill (output, sample, metadata.samplePosition);
            sample = std::max (sample, metadata.samplePosition);
            const auto m = metadata.getMessage();
            if (m.isNoteOn())
            {
                held[(size_t)m.getNoteNumber()] = m.getVelocity();
                ++noteOns;
            }
            else if (m.isNoteOff())
            {
                held[(size_t)m.getNoteNumber()] = 0;
                ++noteOffs;
                lastNoteOffSample = metadata.samplePosition;
            }
            else if (m.isAllNotesOff() || m.isAllSoundOff())
            {
                held.fill (0);
            }
        }
        fill (output, sample, output.getNumSamples());
    }
    void reset() override { held.fill (0); }
    juce::String getName() override { return "DC"; }
    void setState (const juce::var&) override {}
    juce::var getState() override { return {}; }

    float level() const noexcept
    {
        int v = 0;
        for (auto velocity : held)
            v = std::max (v, (int)velocity);
        return (float)v / 127.0f;
    }

    std::array<uint8_t, 128> held{};
    int prepared = 0, renders = 0, noteOns = 0, noteOffs = 0, lastNoteOffSample = -1;

private:
    void fill (juce::AudioBuffer<float>& output, int from, int to) const noexcept
    {
        const float v = level();
        if (v == 0.0f || to <= from)
            return;
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (output.getWritePointer (ch, from), v, to - from);
    }
};

// Sine voices, one per held note, at 0.2 x velocity / 127 each.
class SineInstrument : public InternalInstrumentProcessor
{
public:
    void prepare (double rate, int) override { sampleRate = rate; }
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) override
    {
        auto it = midi.begin();
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            for (; it != midi.end() && (*it).samplePosition <= i; ++it)
            {
                const auto m = (*it).getMessage();
                if (m.isNoteOn())
                    start (m.getNoteNumber(), m.getVelocity());
                else if (m.isNoteOff())
                    stop (m.getNoteNumber());
                else if (m.isAllNotesOff() || m.isAllSoundOff())
                    for (auto& v : voices)
                        v.note = -1;
            }

            float sum = 0.0f;
            for (auto& v : voices)
                if (v.note >= 0)
                {
                    sum += v.gain * (float)std::sin (v.phase);
                    v.phase += v.step;
                    if (v.phase > juce::MathConstants<double>::twoPi)
                        v.phase -= juce::MathConstants<double>::twoPi;
                }
            for (int ch = 0; ch < output.getNumChannels(); ++ch)
                output.setSample (ch, i, sum);
        }
    }
    void reset() override
    {
        for (auto& v : voices)
            v.note = -1;
    }
    juce::String getName() override { return "Sine"; }
    void setState (const juce::var&) override {}
    juce::var getState() override { return {}; }

private:
    struct Voice
    {
        int note = -1;
        float gain = 0.0f;
        double phase = 0.0, step = 0.0;
    };

    void start (int note, int velocity) noexcept
    {
        for (auto& v : voices)
            if (v.note < 0)
            {
                v.note = note;
                v.gain = 0.2f * (float)velocity / 127.0f;
                v.phase = 0.0;
                v.step = juce::MathConstants<double>::twoPi * juce::MidiMessage::getMidiNoteInHertz (note) / sampleRate;
                return;
            }
    }
    void stop (int note) noexcept
    {
        for (auto& v : voices)
            if (v.note == note)
                v.note = -1;
    }

    double sampleRate = 48000.0;
    std::array<Voice, 16> voices{};
};

// Two output groups of constant levels; only group 0 is heard on the track.
class MultiOutputInstrument : public DcInstrument
{
public:
    void prepare (double rate, int block) override
    {
        DcInstrument::prepare (rate, block);
        for (auto& g : groups)
            g.setSize (2, block);
    }
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) override
    {
        DcInstrument::render (output, midi);
        for (int i = 0; i < 2; ++i)
        {
            groups[(size_t)i].setSize (2, output.getNumSamples(), false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (groups[(size_t)i].getWritePointer (ch), 0.1f * (float)(i + 1),
                                                   output.getNumSamples());
        }
    }
    int getNumOutputGroups() override { return 2; }
    juce::AudioBuffer<float>* getOutputGroup (int group) override
    {
        return group >= 0 && group < 2 ? &groups[(size_t)group] : nullptr;
    }
    juce::String getName() override { return "Multi"; }

    std::array<juce::AudioBuffer<float>, 2> groups;
};

// A built-in effect that writes NaN into its buffer while `armed`.
class NanEffect : public InternalEffectProcessor
{
public:
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>& buffer) override
    {
        if (armed && buffer.getNumSamples() > 0)
            buffer.setSample (0, buffer.getNumSamples() / 2, std::numeric_limits<float>::quiet_NaN());
    }
    void reset() override {}
    void setState (const juce::var&) override {}
    juce::var getState() const override { return {}; }

    bool armed = true;
};
} // namespace VirodadTest

#include <chrono>
#include <thread>

namespace VirodadTest
{
// A DC instrument that also keeps its thread busy for `busyMicroseconds`,
// so a stage of them is worth sharing out, and notes which threads ran it.
class BusyInstrument : public DcInstrument
{
public:
    explicit BusyInstrument (int us = 120) : busyMicroseconds (us) {}

    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) override
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds (busyMicroseconds);
        while (std::chrono::steady_clock::now() < until)
        {
        }
        DcInstrument::render (output, midi);
        if (std::this_thread::get_id() != firstThread)
            workerRenders.fetch_add (1);
    }

    int busyMicroseconds;
    std::thread::id firstThread = std::this_thread::get_id(); // the constructing (test) thread
    std::atomic<int> workerRenders{0}; // renders on a thread other than the constructing one
};
} // namespace VirodadTest

#include "effects/framework/InternalMidiEffectProcessor.h"

namespace VirodadTest
{
// A built-in MIDI effect that lets nothing through.
class MidiBlocker : public InternalMidiEffectProcessor
{
public:
    void prepareToPlay (double) override {}
    void processMidi (juce::MidiBuffer& midi, double, double, int) override
    {
        ++calls;
        midi.clear();
    }
    void reset() override {}
    void setState (const juce::var&) override {}
    juce::var getState() const override { return {}; }

    int calls = 0;
};
} // namespace VirodadTest

namespace VirodadTest
{
// A built-in effect that takes a sidechain and remembers its first channel's
// sample 10 of the last block (-1 without a sidechain).
class SidechainProbe : public InternalEffectProcessor
{
public:
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&) override
    {
        seen = key != nullptr && key->getNumSamples() > 10 ? key->getSample (0, 10) : -1.0f;
    }
    void reset() override {}
    bool acceptsSidechain() const override { return true; }
    void setSidechainBuffer (const juce::AudioBuffer<float>* sidechain) override { key = sidechain; }
    void setState (const juce::var&) override {}
    juce::var getState() const override { return {}; }

    const juce::AudioBuffer<float>* key = nullptr;
    float seen = -2.0f;
};
} // namespace VirodadTest

namespace VirodadTest
{
// The MIDI router, set to pass the MIDI on and copy it to the tracks (by
// uid) and the MIDI output devices (ids beginning "device:") it names.
struct RouterSendsTo : MidiRouterMidiProcessor
{
    explicit RouterSendsTo (juce::StringArray targets)
    {
        MidiRouterState state;
        for (const auto& id : targets)
        {
            MidiRouterState::Output output;
            output.type = id.startsWith ("device:") ? MidiRouterState::Output::device : MidiRouterState::Output::track;
            output.targetId = id;
            state.outputs.push_back (output);
        }
        prepareToPlay (48000.0);
        setState (state.toVar());
    }
};
} // namespace VirodadTest

#include <cstring>
#include <memory>
#include <vector>

namespace VirodadTest
{
// A DC instrument that keeps the messages of each render, then empties the
// buffer it was given, as an instrument may: a buffer shared with it would
// lose them. `received` outlives the instrument (a preview's track takes it
// along). Allocates: not for armed renders.
class MessageKeepingInstrument : public DcInstrument
{
public:
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) override
    {
        DcInstrument::render (output, midi);
        auto& kept = received->emplace_back();
        for (const auto metadata : midi)
            kept.push_back (metadata.getMessage());
        midi.clear();
    }

    std::shared_ptr<std::vector<std::vector<juce::MidiMessage>>> received =
        std::make_shared<std::vector<std::vector<juce::MidiMessage>>>();
};

// True when `messages` are, in order, all notes off, all sound off and reset
// all controllers on each channel from 1 to 16: what silences an instrument.
inline bool areTheSilencingMessages (const std::vector<juce::MidiMessage>& messages)
{
    if (messages.size() != 48)
        return false;
    for (int channel = 1; channel <= 16; ++channel)
    {
        const auto* m = &messages[(size_t)(channel - 1) * 3];
        const juce::MidiMessage expected[] = {juce::MidiMessage::allNotesOff (channel),
                                              juce::MidiMessage::allSoundOff (channel),
                                              juce::MidiMessage::controllerEvent (channel, 121, 0)};
        for (int i = 0; i < 3; ++i)
            if (m[i].getRawDataSize() != expected[i].getRawDataSize()
                || std::memcmp (m[i].getRawData(), expected[i].getRawData(), (size_t)m[i].getRawDataSize()) != 0)
                return false;
    }
    return true;
}
} // namespace VirodadTest
