#pragma once

#include "engine/HostAudioProcessor.h"
#include "engine/workers/RenderWorkerPool.h"

#include <array>
#include <vector>

// What the block render keeps across blocks and what it renders into. Sized
// by preparation on the message thread (under the engine lock); the audio
// thread only reuses it, growing buffers only for a block longer than any
// before.
struct HostAudioProcessor::RenderState
{
    explicit RenderState (HostAudioProcessor& engine) : masterMidiOut (engine.midiOutRing), pool (engine) {}

    std::array<TrackRenderState, maxTracks> tracks{};
    std::array<TrackRenderPlanEntry, maxTracks> plan{};
    std::vector<TrackRenderScratch> scratches; // one per position inside a stage
    int32_t scratchWideChannels = 16;          // channels of each scratch's wide instrument buffer; only grows

    juce::AudioBuffer<float> inputCopy{2, 0};
    juce::MidiBuffer blockMidi;
    juce::MidiBuffer masterSlotMidi;

    // What tracks route into other tracks during one segment, by target slot.
    std::array<juce::AudioBuffer<float>, maxTracks> routedInputs;
    std::array<juce::AudioBuffer<float>, maxTracks> trackOutputs;
    std::array<bool, maxTracks> trackOutputWritten{};
    juce::AudioBuffer<float> silence{2, 0};

    // MIDI routers between tracks. Each track's outbox and target set are
    // written only while that track renders; the serial pass after its stage
    // moves the outbox into the targets' routed MIDI of this block (they
    // render later) or of the next (they rendered already).
    std::array<juce::MidiBuffer, maxTracks> routerOutbox;
    std::array<TrackSet, maxTracks> routerTargets{};
    std::array<juce::MidiBuffer, maxTracks> routedMidiNow;
    std::array<juce::MidiBuffer, maxTracks> routedMidiNext;

    // Master section.
    float masterGainCurrent = 1.0f;
    float lastMasterVolume = -1.0f;
    AutomationValueList masterAutomationValues;

    // Transport memory of the previous block.
    bool playedPreviousBlock = false;
    double previousEndSeconds = 0.0;
    bool hasPreviousEnd = false;

    // The master chain's hosted effects send their MIDI straight to the ring.
    struct RingSink : Virodad::MidiOutSink
    {
        explicit RingSink (Virodad::MidiOutRing& r) : ring (r) {}
        void queue (const juce::MidiMessage& message, int sampleOffset) noexcept override
        {
            Virodad::MidiOutEvent event;
            if (Virodad::fillMidiOutEvent (event, nullptr, message, sampleOffset))
                ring.push (event);
            else
                ring.countDropped (1);
        }
        Virodad::MidiOutRing& ring;
    };
    RingSink masterMidiOut;

    RenderWorkerPool pool;
};
