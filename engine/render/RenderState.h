#pragma once

#include "engine/HostAudioProcessor.h"
#include "engine/midi/MidiEffectChainRender.h"
#include "engine/workers/RenderWorkerPool.h"
#include "engine/midi/QueueMidiOut.h"

#include <array>
#include <atomic>
#include <vector>

// What the block render keeps across blocks and what it renders into. Sized
// by preparation on the message thread (under the engine lock); the audio
// thread only reuses it, growing buffers only for a block longer than any
// before.
struct HostAudioProcessor::RenderState
{
    explicit RenderState (HostAudioProcessor& engine) : masterMidiOut (engine.midiOutRing), pool (engine)
    {
        inputTrimGain.fill (1.0f);
    }

    std::array<TrackRenderState, maxTracks> tracks{};
    std::array<TrackRenderPlanEntry, maxTracks> plan{};
    RenderScratchPool scratchPool;

    // Set by releaseResources, cleared by the next preparation (both under
    // the engine lock, which the audio thread holds for its block): released
    // plug-ins and slots are not run until they are prepared again.
    bool released = false;

    // The block every render buffer holds (the largest prepared; only grows):
    // a larger one is rendered in pieces of this size instead of resizing.
    int preparedSamples = 0;

    juce::AudioBuffer<float> inputCopy{2, 0};
    juce::MidiBuffer blockMidi;
    juce::MidiBuffer pitchMidi; // the pitch converter's notes of the block
    juce::MidiBuffer masterSlotMidi;

    // What tracks route into other tracks during one segment, by target slot.
    std::array<juce::AudioBuffer<float>, maxTracks> routedInputs;
    std::array<juce::AudioBuffer<float>, maxTracks> trackOutputs;
    std::array<bool, maxTracks> trackOutputWritten{};
    juce::AudioBuffer<float> silence{2, 0};

    // MIDI routers between tracks. Each track's outbox is written only while
    // that track renders (or, for a removed router, by the block render
    // before the stages); the serial pass after its stage moves the outbox
    // into the targets' routed MIDI of this block (they render later) or of
    // the next (they rendered already).
    std::array<std::vector<Virodad::RoutedOutEvent>, maxTracks> routerOutbox; // routerOutboxCapacity each
    std::array<int, maxTracks> routerOutboxCount{};

    // The MIDI-effect chain each track's last block saw, so that slots gone
    // since then end their notes. Read only in the block after a change,
    // while the replaced payload and its retired slots are still alive.
    std::array<const MidiChainPayload*, maxTracks> seenMidiChain{};
    // Note-offs of removed MIDI effects, heard by the track's next render.
    std::array<juce::MidiBuffer, maxTracks> releasedMidi;

    // Instrument resets: the engine's stored reset messages and the
    // scratch the hosted plug-ins are called with (64 samples).
    juce::MidiBuffer resetMidi;
    juce::AudioBuffer<float> resetAudio{32, 64};
    std::array<juce::MidiBuffer, maxTracks> routedMidiNow;
    std::array<juce::MidiBuffer, maxTracks> routedMidiNext;

    // Device input n in both channels of buffer n, for the inputs the graph
    // uses; shifted in place so that each segment reads from index 0.
    std::array<juce::AudioBuffer<float>, 32> inputBuffers;
    std::array<bool, 32> inputPresent{};

    // Device inputs: the trim gain each input ended the last block with, and
    // direct monitoring (this and the last block's listen mask, the gain).
    std::array<float, maxInputTrims> inputTrimGain{};
    juce::AudioBuffer<float> monitorBus{2, 0};
    bool monitorBusUsed = false;
    uint32_t listenMaskNow = 0, listenMaskBefore = 0;
    float monitorGainNow = 0.0f, monitorGainTarget = 0.0f;
    // Tracks that monitor their input: only then is the input copy made.
    // Looked at again after a graph publication or a monitor command.
    TrackSet monitoringTracks;
    bool monitoringStale = true;

    // The aligned bus (test tone, metronome) and whether its delay line still
    // carries sound from earlier blocks.
    juce::AudioBuffer<float> alignedBus{2, 0};
    bool alignedBusUsed = false, alignedLineHoldsSound = false;
    int64_t alignedSilentSamples = 0;

    // The automation write mask of this block (null when empty).
    const Virodad::AutomationWriteMask* blockWriteMask = nullptr;

    // Master section.
    float masterGainCurrent = 1.0f;
    float lastMasterVolume = -1.0f;
    AutomationValueList masterAutomationValues;

    // The stopped engine's sleep: once nothing has sounded for a hold time and
    // nothing asks for sound, live blocks skip the tracks and the master chain
    // until something does (engine/render/IdleSleep.cpp). Render thread only,
    // except `sounded`: track renders (workers among them) set it during a
    // block, the render thread reads and clears it after the stages, which
    // the pool's stage hand-back orders.
    struct IdleSleep
    {
        int64_t quietSamples = 0;
        int64_t samplesSinceCheck = 0;
        const void* graph = nullptr; // the graph it fell asleep on, only compared
        bool asleep = false;
        bool commandsApplied = false;
        std::atomic<bool> sounded{false};
    } idle;

    // Transport memory of the previous block.
    bool playedPreviousBlock = false;
    // The transport stopped at its end inside the last block: this block ends
    // the notes still held, as after any other stop.
    bool stopFlushPending = false;
    int64_t previousLoopEndSamples = -1; // -1 without a loop
    bool hasPreviousLoopEnd = false;
    double previousEndSeconds = 0.0;
    bool hasPreviousEnd = false;

    // The master chain's hosted effects send their MIDI straight to the ring.
    struct RingSink : Virodad::MidiOutSink
    {
        explicit RingSink (Virodad::MidiOutRing& r) : ring (r) {}
        bool queueMidiOutEvent (const char* deviceName, const juce::MidiMessage& message,
                                int sampleOffset) noexcept override
        {
            return Virodad::queueMidiOut (ring, deviceName, message, sampleOffset);
        }
        Virodad::MidiOutRing& ring;
    };
    RingSink masterMidiOut;

    RenderWorkerPool pool;
};
