#pragma once

#include "engine/EffectSlot.h"
#include "engine/PublishedPayload.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

// The engine's object for one track. The message thread changes its members;
// the audio thread reads only its published payloads, its atomics and the
// values that the command drain writes (the drain runs under the engine lock,
// as do all message-thread writers of those values).
//
// So far this holds what the engine shell and the track commands need; the
// clips, instrument, MIDI chain, lanes and frozen audio join it as they are
// built, each with its own payload slot visited by the retire drain.
class Track
{
public:
    Track();
    ~Track();

    Track (const Track&) = delete;
    Track& operator= (const Track&) = delete;

    // Releases what the track prepared for playback; keeps its contents.
    void releaseResources();

    // Message thread: publishes `effectSlots` as the chain the render reads.
    // Callers that change the array hold `effectChainLock` around change and
    // publication.
    void publishEffectChain();

    // Hands a removed slot to the engine's retire bin through `retireSink`
    // (deleted at once without a sink). The caller's pointer is empty after.
    void retireEffectSlot (std::unique_ptr<EffectSlot>& slot);

    // Message thread: frees expired replaced payloads; true while any remain.
    bool drainRetiredPayloads();
    bool hasRetiredPayloads() const noexcept;

    int32_t kind = 0; // 0 instrument, 1 audio, 2 drums, 3 bus

    // Installed by the engine: the blocks-completed count that stamps this
    // track's replaced payloads.
    std::function<uint64_t()> blocksCompletedProvider;

    // Installed by the engine: takes removed slots into its retire bin.
    std::function<void (std::shared_ptr<void>)> retireSink;

    juce::OwnedArray<EffectSlot> effectSlots;
    juce::SpinLock effectChainLock;

    // Hand-off of the effect chain to the render. Retire rule: the replaced
    // chain is freed on the message thread 2 completed blocks after it was
    // replaced (PublishedPayload); the slots it names are retired separately.
    PublishedPayload<EffectChainPayload> effectChain;

    juce::String name{"(empty)"};
    juce::String uid;
    const uint64_t engineId; // from one process-wide counter starting at 2; 1 is the master

    // Written by the command drain (kinds in brackets).
    float volume = 1.0f; // (0)
    float pan = 0.0f;    // (1)
    float outputGain = 1.0f;
    bool muted = false;                   // (2)
    bool soloed = false;                  // (3)
    bool recordArmed = false;             // (4)
    bool monitoring = false;              // (5)
    bool effectChainBypassed = false;     // (6)
    int32_t audioInputChannel = -1;       // (7) -1 none
    bool audioInputStereo = true;         // (8)
    float audioInputGainDb = 0.0f;        // (9)
    float effectChainOutputGainDb = 0.0f; // (10)
    float instrumentOutputGainDb = 0.0f;  // (11)
    float instrumentOutputPan = 0.0f;     // (12)
    float surroundAzimuth = 0.0f;         // (13)
    float surroundElevation = 0.0f;
    float surroundWidth = 60.0f;
    float surroundLfe = 0.0f;

    std::atomic<int32_t> ignoredLiveNotes{0};
};
