/*
 * Copies the engine's state into a plain struct for the UI, decides when a growing count of
 * invalid audio deserves a notice, and words the notices. The limiter takes counts and a clock
 * value as arguments, so it depends on neither the engine nor the status copy. The text functions
 * only build strings from the status they are given. They pass English text to juce::translate as
 * the lookup key, so rewording a sentence here also means changing its translations.
 */
#include "engine/notices/EngineNotices.h"

#include "engine/HostAudioProcessor.h"

#include <algorithm>

namespace Virodad
{
const EngineStatusView::Status& EngineStatusView::refresh (int trackCount)
{
    // Cleared even without an engine; the status is then returned as it last stood.
    dirty = false;
    if (engine == nullptr)
        return status;

    auto& e = *engine;
    // The values are loaded one after another while the engine may be running, so they need not
    // all belong to the same instant.
    status.snapshot = e.readStateSnapshot();
    const double rate = e.getEngineSampleRate();
    status.positionSeconds = rate > 0.0 ? (double)e.positionSamples.load() / rate : 0.0;
    status.playing = e.playing.load();
    status.recording = e.recording.load();
    const double loopEnd = e.loopState.rangeEnd.load();
    // Zero or a negative end means there is no loop end, passed on as -1.
    status.loopEndSeconds = loopEnd > 0.0 ? loopEnd : -1.0;
    status.masterPeak = e.getMasterMeterLevels();
    status.masterRmsSlow = e.getMasterRmsLevels();
    status.masterRmsFast = e.getMasterVuLevels();
    status.cpuLoad = cpuLoadSource ? cpuLoadSource() : 0.0;

    status.rowCount = std::clamp (trackCount, 0, maxRows);
    for (int i = 0; i < maxRows; ++i)
    {
        const bool inUse = i < status.rowCount;
        const auto* track = inUse ? e.getTrack (i) : nullptr;
        // Rows past the count are written too, so a removed track leaves no old levels behind.
        status.trackPeak[(size_t)i] = inUse ? e.getTrackMeterLevels (i) : LevelPair{};
        status.trackRmsSlow[(size_t)i] = inUse ? e.getTrackRmsLevels (i) : LevelPair{};
        status.trackRmsFast[(size_t)i] = inUse ? e.getTrackVuLevels (i) : LevelPair{};
        // Without a track the volume reads -1 and the pan -2, which lies outside the -1 to 1 pan
        // range.
        status.automatedVolume[(size_t)i] = track != nullptr ? track->automatedVolume.load (std::memory_order_relaxed) : -1.0f;
        status.automatedPan[(size_t)i] = track != nullptr ? track->automatedPan.load (std::memory_order_relaxed) : -2.0f;
        status.nonFiniteCounts[(size_t)i] = e.trackNonFiniteCount[(size_t)i].load (std::memory_order_relaxed);
    }
    status.masterNonFiniteCount = e.masterNonFiniteCount.load (std::memory_order_relaxed);
    return status;
}

// Reports the first growth, then stays silent until re-armed. If the count goes from 0 to 3 at 10
// s it reports; 5 at 12 s is silent; still 5 at 17 s re-arms; 6 at 18 s reports again.
bool NonFiniteNoticeLimiter::step (Row& row, int32_t count, double now)
{
    if (count != row.count)
    {
        const bool grew = count > row.count;
        // Stored for a fall as well, so that counting resumes from the lower value. A fall neither
        // re-arms the row nor restarts its quiet time.
        row.count = count;
        if (!grew)
            return false; // the engine reset it
        row.lastChangeSeconds = now;
        if (!row.armed)
            return false;
        row.armed = false;
        return true;
    }

    // Re-arming happens only in a call that finds the count unchanged, so update has to run
    // regularly, not just when a counter moves.
    if (!row.armed && now - row.lastChangeSeconds >= quietSeconds)
        row.armed = true;
    return false;
}

std::vector<int> NonFiniteNoticeLimiter::update (const int32_t* counts, int rowCount, int32_t masterCount,
                                                 double nowSeconds)
{
    // Rows that remain keep their state. Added rows start armed at 0, so a counter already above 0
    // is reported at once; removed rows forget their history.
    rows.resize ((size_t)std::max (rowCount, 0));
    std::vector<int> report;
    // Without a counts array each row is stepped with 0, which acts like a reset. Otherwise the
    // array must hold rowCount entries.
    for (size_t i = 0; i < rows.size(); ++i)
        if (step (rows[i], counts != nullptr ? counts[i] : 0, nowSeconds))
            report.push_back ((int)i);
    if (step (master, masterCount, nowSeconds))
        report.push_back (-1);
    return report;
}

juce::String nonFiniteNoticeText (const juce::String& rowName, int kind, const juce::String& slotName)
{
    juce::String text;
    if (kind == 0)
        text = juce::translate ("%ROW%: invalid audio (NaN/Inf) arrived at its input and was silenced");
    else if (kind == 1)
        text = juce::translate ("%ROW%: %SLOT% produced invalid audio (NaN/Inf) and was silenced");
    else
        text = juce::translate ("%ROW%: invalid audio (NaN/Inf) was silenced");

    // Names go in after translation, so a translation can place them anywhere. The slot is filled
    // before the row, so a row name that happens to contain %SLOT% stays as typed.
    if (kind == 1)
        text = text.replace ("%SLOT%", slotName.isNotEmpty() ? slotName : juce::translate ("an effect"));
    return text.replace ("%ROW%", rowName);
}

bool shouldNotifyNoAudioDevice (const AudioDeviceStartupStatus& status)
{
    if (status.deviceOpened)
        return false;
    // A device that is merely absent, with no error text or only blanks, raises no notice.
    return status.safeMode || status.errorText.trim().isNotEmpty();
}

juce::String noAudioDeviceTitle (const AudioDeviceStartupStatus& status)
{
    return status.safeMode ? juce::translate ("Audio is switched off after a crash")
                           : juce::translate ("The audio device could not be opened");
}

juce::String noAudioDeviceText (const AudioDeviceStartupStatus& status)
{
    // Safe mode takes precedence and returns early, so any error text is left out: no device was
    // tried.
    if (status.safeMode)
        return juce::translate ("The previous session stopped responding while opening the audio device, so this time "
                                "no device was opened at all. There is no sound and nothing can be recorded.") +
               "\n\n" +
               juce::translate ("Choose a device in Audio Settings. One that opens normally turns audio back on, "
                                "this session and the next.");

    auto text = juce::translate ("No audio device could be opened. There is no sound and nothing can be recorded.");
    if (const auto error = status.errorText.trim(); error.isNotEmpty())
        text << "\n\n" << error;
    text << "\n\n" << juce::translate ("Choose a different device, sample rate or buffer size in Audio Settings.");
    return text;
}

juce::String noPlaybackOutputTitle()
{
    return juce::translate ("No audio output");
}

juce::String noPlaybackOutputText (const MissingOutputStatus& status)
{
    auto output = status.outputName.trim();
    // The type is added only to a known output name: "Main" with type "USB" becomes "Main (USB)",
    // while a type alone is ignored and the general sentence is used.
    if (output.isNotEmpty() && status.typeName.trim().isNotEmpty())
        output << " (" << status.typeName.trim() << ")";
    auto text = output.isNotEmpty()
                    ? juce::translate ("Playback cannot start: the audio output \"%OUTPUT%\" is not open.").replace ("%OUTPUT%", output)
                    : juce::translate ("Playback cannot start: no audio output device is open.");
    text << " " << juce::translate ("Nothing would be heard and the playhead would not move.");
    if (const auto error = status.errorText.trim(); error.isNotEmpty())
        text << "\n\n" << error;
    text << "\n\n" << juce::translate ("Choose an output device in Audio Settings.");
    return text;
}
} // namespace Virodad
