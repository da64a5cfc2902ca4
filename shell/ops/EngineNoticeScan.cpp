/*
 * Polls the engine for two kinds of trouble, crashed instruments and non-finite audio, and returns
 * notices with a text for the user and a line for the log. Repeats are held back by state that
 * outlives a call: a reported flag on each track for crashes, and the caller's limiter for
 * non-finite audio. Names come from the stored state where it has them, with fallbacks where
 * engine and state do not match.
 */
#include "shell/ops/EngineNoticeScan.h"

namespace Virodad
{
juce::String noticeRowName (const VirodadStore::AppState& state, int row)
{
    if (row < 0)
        return juce::translate ("Master");
    // A row past the stored tracks, or a track without a name, falls through to its number: row 2
    // becomes "Track 3".
    if (row < (int)state.tracks.size() && state.tracks[(size_t)row].name.isNotEmpty())
        return state.tracks[(size_t)row].name;
    return juce::translate ("Track") + " " + juce::String (row + 1);
}

std::vector<CrashNotice> scanCrashedInstruments (HostAudioProcessor& engine, const VirodadStore::AppState& state,
                                                 double sampleRate, int blockSize)
{
    std::vector<CrashNotice> notices;
    // Goes through the engine's track range, not the state's, so a crash on a track the state does
    // not hold is still told.
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
    {
        auto* track = engine.getTrack (i);
        // The crash flag is tested before the reported flag is touched; the other way round a
        // healthy track would be marked as reported and its later crash would go untold.
        if (track == nullptr || !track->instrumentCrashed.load())
            continue;
        // The audio thread sets the crash flag on the same slot: exchange, so each crash is told once.
        if (track->instrumentCrashReported.exchange (true))
            continue;

        const auto name = track->instrumentName.isNotEmpty() ? track->instrumentName : juce::String ("(unknown)");
        const auto path = track->hostedInstrumentDescription.fileOrIdentifier;
        // The placeholder is for the user's text only; the log line takes the raw path, which may
        // be empty.
        const auto shownPath = path.isNotEmpty() ? path : juce::String ("(internal/unknown)");
        const auto trackName = noticeRowName (state, i);
        const auto rate = juce::String (sampleRate, 0), block = juce::String (blockSize);

        CrashNotice notice;
        notice.trackIndex = i;
        notice.title = "Plugin Crashed: " + name;
        notice.text = "The VST instrument on " + trackName
                      + " crashed inside its own processBlock() with an access violation. The plugin has been disabled "
                        "for the rest of this session so the host can keep running.\n\nTo try again, reload the "
                        "instrument on this track (or replace it with another).\n\nDebug info:\n  Plugin: "
                      + name + "\n  Path:   " + shownPath + "\n  Track:  " + juce::String (i) + " (" + trackName
                      + ")\n  Sample rate: " + rate + " Hz\n  Block size:  " + block
                      + " samples\n\nFull crash details (sample rate, block size, channel topology) are also in the "
                        "log file under the [HostAudioProcessor] tag.";
        notice.logLine = "[HostAudioProcessor] VST instrument processBlock crashed track=" + juce::String (i) + " name='"
                         + name + "' path='" + path + "' sampleRate=" + rate + " blockSize=" + block
                         + " - plugin disabled for the remainder of this session";
        notices.push_back (std::move (notice));
    }
    return notices;
}

juce::String noticeSlotName (const VirodadStore::AppState& state, int row, int slotIndex, const juce::String& engineName)
{
    // A negative row passes this check on purpose, since it picks the master chain below.
    if (slotIndex < 0 || row >= (int)state.tracks.size())
        return engineName;
    const auto& chain = row < 0 ? state.project.masterEffects : state.tracks[(size_t)row].effects;
    // The stored name wins while the slot exists in the state, even when it is empty; the engine's
    // name serves only for a slot the state does not hold.
    return slotIndex < (int)chain.size() ? chain[(size_t)slotIndex].name : engineName;
}

std::vector<NonFiniteNotice> scanNonFiniteAudio (NonFiniteNoticeLimiter& limiter, const EngineStatusView::Status& status,
                                                 const HostAudioProcessor& engine, const VirodadStore::AppState& state,
                                                 double nowSeconds)
{
    std::vector<NonFiniteNotice> notices;
    // The limiter gets the running counts and the current time and answers the rows to report now,
    // a negative row being the master.
    const auto rows = limiter.update (status.nonFiniteCounts.data(), EngineStatusView::maxRows,
                                      status.masterNonFiniteCount, nowSeconds);
    for (const int row : rows)
    {
        // The master has its own source record, so a negative row never reaches the per-row
        // lookup.
        const auto source = row < 0 ? engine.masterNonFiniteSourceInfo() : engine.nonFiniteSourceInfo (row);
        const auto slotName = noticeSlotName (state, row, source.slotIndex, source.slotName);
        // The engine's kinds: 1 the row's input stage, 2 an effect slot.
        const int textKind = source.kind == 2 ? 1 : (source.kind == 1 ? 0 : 2);
        NonFiniteNotice notice;
        notice.row = row;
        notice.message = nonFiniteNoticeText (noticeRowName (state, row), textKind, slotName);
        // The log adds the raw indexes, counted from 0, so an unnamed "Track 3" in the message
        // appears beside row 2.
        notice.logLine = "[NonFiniteAudio] " + notice.message + " (row " + juce::String (row) + ", slot "
                         + juce::String (source.slotIndex) + ")";
        notices.push_back (std::move (notice));
    }
    return notices;
}
} // namespace Virodad
