#pragma once

#include "platform/ThreadPriority.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <functional>

class HostAudioProcessor;

namespace Virodad
{
// Where a freeze render copies one track's signal after its effect chain.
struct FreezeTarget
{
    int32_t trackIndex = -1;
    juce::AudioBuffer<float>* buffer = nullptr; // owned by the caller
};

// Takes the engine over for an offline render on the caller's thread: the
// live callback outputs silence, the engine runs at the session's rate and
// block size from a clean render state with the session's own transport.
// Destruction gives the engine back as it was.
// Hand-off: construction, every rendered block and restoration hold the
// engine lock; between blocks the live callback sees liveCallbackSuspended
// and renders nothing, so only this thread renders while the session lives.
// Construction and restoration run on the message thread (plug-ins are
// prepared there), the calling thread waiting without the lock.
class ExportSession
{
public:
    struct Options
    {
        double sampleRate = 48000.0;
        int32_t blockSize = 512;
        int64_t startSample = 0;
        int32_t soloTrackIndex = -1; // 0..127 renders that track alone
        const FreezeTarget* freezeTarget = nullptr;
        bool realtime = false; // false: plug-ins process non-realtime for the session
        // Not realtime: the session runs in the large offline block when the
        // song renders the same in it (offlineBlockSizeFor), else in blockSize.
        // The song export and the freeze leave it off and render in blockSize;
        // the render-speed benchmark and its tests measure the large block.
        bool largeBlockWhereFree = false;
        // Every instrument and slot was prepared at the session's rate and block
        // and nothing has played since (a headless render straight after its
        // load): the session resets them without preparing them again.
        bool pluginsPrepared = false;
        // Nothing plays the engine after the session (a headless render): it is
        // not prepared back to the live format, nor reset for live play.
        bool engineRetires = false;
        std::function<void (HostAudioProcessor&)> onPrepared;
    };

    ExportSession (HostAudioProcessor& engine, const Options& options);
    virtual ~ExportSession();
    ExportSession (const ExportSession&) = delete;
    ExportSession& operator= (const ExportSession&) = delete;

    // One block of the render; the transport then stands at nextPositionSamples.
    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int64_t nextPositionSamples);

    // The block the session prepared the engine for; no rendered block is longer.
    int getBlockSize() const noexcept { return options.blockSize; }

private:
    void takeOver();
    void restoreLiveConfiguration();

    // The render's thread owns every stage, as the audio thread does live: at
    // the workers' priority, so that a woken worker cannot take its core.
    Platform::ScopedTimeCriticalThread ownerPriority;
    HostAudioProcessor* engine;
    Options options;
    double savedSampleRate = 0.0;
    int32_t savedBlockSize = 0;
    std::array<bool, 128> savedSolo{};
};

// Claims the engine's one export at a time; false when another export holds it.
bool claimExport (HostAudioProcessor& engine) noexcept;

// Built right after a successful claim: releases it on every exit and runs
// the preparation and latency refresh deferred during the export on the
// message thread.
class ScopedExportFlagReset
{
public:
    explicit ScopedExportFlagReset (HostAudioProcessor& e) : engine (&e) {}
    ~ScopedExportFlagReset();
    ScopedExportFlagReset (const ScopedExportFlagReset&) = delete;
    ScopedExportFlagReset& operator= (const ScopedExportFlagReset&) = delete;

private:
    HostAudioProcessor* engine;
};

// Keeps a real-time export from running ahead of the wall clock; 0 samples
// per second disables it.
struct ExportPacer
{
    double samplesPerSecond = 0.0;
    double startMs = 0.0;

    void start (double rate);
    void pace (int64_t samplesRendered) const;
};

inline constexpr const char* exportBusyMessage = "Another audio export is already in progress.";
} // namespace Virodad
