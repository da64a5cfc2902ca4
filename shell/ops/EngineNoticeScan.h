#pragma once

// The two notices of the engine's self-protection, each given once: a hosted
// instrument that crashed in its audio callback (disabled for the session),
// and non-finite audio a row silenced (rate-limited per row). The scans read
// the engine's flags and the clock's cached status; they only word and log,
// the shell shows. Message thread.

#include "engine/HostAudioProcessor.h"
#include "engine/notices/EngineNotices.h"
#include "store/AppState.h"

#include <vector>

namespace Virodad
{
struct CrashNotice
{
    int trackIndex = 0;
    juce::String title, text, logLine;
};

// Every newly crashed hosted instrument, its crash-reported flag raised so
// the next scan stays quiet.
std::vector<CrashNotice> scanCrashedInstruments (HostAudioProcessor& engine, const VirodadStore::AppState& state,
                                                 double sampleRate, int blockSize);

struct NonFiniteNotice
{
    int row = 0; // -1 the master
    juce::String message, logLine;
};

// The rows whose counters rose while armed, worded with the state's names.
std::vector<NonFiniteNotice> scanNonFiniteAudio (NonFiniteNoticeLimiter& limiter, const EngineStatusView::Status& status,
                                                 const HostAudioProcessor& engine, const VirodadStore::AppState& state,
                                                 double nowSeconds);

// The state's name of a row in the user's language: "Master", the track's name, or "Track N".
juce::String noticeRowName (const VirodadStore::AppState& state, int row);

// The slot's name in the state's chain of the row while the index names a slot there (empty
// names included), else the engine's own name of the slot.
juce::String noticeSlotName (const VirodadStore::AppState& state, int row, int slotIndex, const juce::String& engineName);
} // namespace Virodad
