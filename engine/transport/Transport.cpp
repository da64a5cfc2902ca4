/*
 * Starts, stops and moves the song transport, and reports its position to plug-ins. Control calls
 * leave their requests in shared atomics such as positionSamples, pendingSeek and the
 * discontinuity flag, while instrument and automation resets in stop() are done directly under the
 * engine lock. play() records where playback began and stop() uses that to choose where to return.
 * getPosition() reads either the live or the offline set of counters.
 */
#include "engine/HostAudioProcessor.h"

#include "Common/RenderPathGuard.h"
#include "engine/render/ChainAutomationOverrides.h"
#include "engine/render/EffectChainRender.h"

#include <cmath>

namespace
{
// Start values for renderMarkers, stored in index order by both play() and stop().
constexpr int64_t markerReset[3] = {-1000000, 0, -1000000};

} // namespace

// Takes the furthest clip or note end, rounds it up to a bar line and returns seconds. A
// songEndBeat of 0 or more replaces the measured end, even if clips reach past it; either way the
// song lasts at least the first bar.
double HostAudioProcessor::getSongLengthSeconds() const
{
    double endBeat = 0.0;
    double endSeconds = 0.0;
    for (const auto& track : tracks)
    {
        if (track == nullptr)
            continue;
        if (const auto clips = track->clipSnapshot.readForMessageThread())
            endBeat = std::max (endBeat, clips->maxEndBeat);
        endSeconds = std::max (endSeconds, track->notesEndSeconds);
    }

    const auto& tempoMap = getTempoMap();
    const auto& meterMap = getMeterMap();
    if (endSeconds > 0.0)
        endBeat = std::max (endBeat, tempoMap.secondsToBeat (endSeconds));

    // Up to the next bar line, unless the end lies on one.
    const auto at = meterMap.beatToBarPosition (endBeat);
    // The tolerance keeps a rounding error from the seconds-to-beat conversion from adding a whole
    // empty bar.
    const int32_t endBar = at.beatInBar > 1e-9 ? at.bar + 1 : at.bar;
    const double barEnd = meterMap.barToBeat (endBar);

    const double oneBar = meterMap.barToBeat (1);
    const double finalBeat = songEndBeat >= 0.0 ? std::max (oneBar, songEndBeat) : std::max (oneBar, barEnd);
    return tempoMap.beatToSeconds (finalBeat);
}

void HostAudioProcessor::play()
{
    Virodad::warnIfTransportMutationUnsanctioned ("HostAudioProcessor::play");
    if (playing.load())
        return;

    const double s = getSongLengthSeconds();
    if (s > 0.0)
    {
        // The length goes in before the flag, so a thread that sees the flag set finds a length
        // with it.
        songEnd.store (s);
        songEndValid.store (true);
    }

    if (loopState.isPreviewMode())
        stopPreviewPlayback (true);

    // -1 means no seek is waiting. One left from before would otherwise compete with the position
    // chosen below.
    pendingSeek.store (-1);
    lastStopSeconds.store (-1.0);

    // Read once, so the position and the recorded start use the same rate.
    const double rate = currentSampleRate;
    int64_t position = positionSamples.load();
    if (loopState.isPreviewMode())
    {
        // Preview comes first, then a loop start above 0. A loop that starts at 0 falls through to
        // the resume rule.
        position = 0;
    }
    else if (const double loopStart = loopState.rangeStart.load(); loopStart > 0.0)
    {
        position = std::llround (loopStart * rate);
    }
    else
    {
        // Resume where it stopped, unless that lies before the cursor or past the song end.
        const int64_t cursor = std::llround (getTempoMap().beatToSeconds (std::max (playCursorBeat, 0.0)) * rate);
        // With the cursor at 96000 samples, a position of 120000 resumes there, while 90000 moves
        // up to the cursor.
        if (position < cursor || (s > 0.0 && (double)position / rate > s))
            position = cursor;
    }
    positionSamples.store (position);

    playStartSeconds.store ((double)position / rate);
    for (int i = 0; i < 3; ++i)
        renderMarkers[(size_t)i].store (markerReset[i]);

    for (auto& track : tracks)
        if (track != nullptr)
            track->renderStateFlag = true; // play started: the track render restarts its running state
    playStarted.store (true);
    metronomeResetRequested.store (true);

    // Set after the position, markers and restart flags, so a block that sees playback running
    // also finds them prepared.
    playing.store (true);
    stoppedAtEnd.store (false);
}

void HostAudioProcessor::stop()
{
    Virodad::warnIfTransportMutationUnsanctioned ("HostAudioProcessor::stop");
    const bool wasPlaying = playing.load();
    // A transport that halted itself at the song end still counts as active, so the reset at the
    // bottom runs for it as well. Both flags are read before they are cleared.
    const bool active = wasPlaying || stoppedAtEnd.load();
    // Read before the preview is ended, since the return position below depends on it.
    const bool preview = loopState.isPreviewMode();

    if (preview)
        stopPreviewPlayback (true);

    const double rate = currentSampleRate;
    // Must be taken before positionSamples is moved to the return position.
    if (wasPlaying)
        lastStopSeconds.store ((double)positionSamples.load() / rate);

    playing.store (false);
    stoppedAtEnd.store (false);
    transportDiscontinuity.store (true);
    metronomeResetRequested.store (true);

    silenceAllInstruments();
    pendingSeek.store (-1);

    const double loopStart = loopState.rangeStart.load();
    const double startPosition =
        loopStart > 0.0 ? loopStart : getTempoMap().beatToSeconds (std::max (playCursorBeat, 0.0));
    const double playStart = playStartSeconds.load();

    double target = (double)positionSamples.load() / rate;
    if (preview)
        target = 0.0;
    else if (stopMode == stopTwoStage)
        target = wasPlaying && playStart >= 0.0 ? playStart : startPosition;
    else if (stopMode == stopReturnToStart)
        target = startPosition;
    else if (stopMode == stopReturnToPlayStart)
        target = playStart >= 0.0 ? playStart : startPosition;
    positionSamples.store (std::llround (std::max (target, 0.0) * rate));

    for (int i = 0; i < 3; ++i)
        renderMarkers[(size_t)i].store (markerReset[i]);

    // A stop while already stopped still moves the position and silences instruments, but has no
    // running modulation or automation to reset.
    if (!active)
        return;
    // Every render (live block, offline block, worker jobs) runs under the
    // engine lock, so no block sees a half-reset set.
    const juce::ScopedLock sl (engineLock);
    for (auto& track : tracks)
    {
        if (track == nullptr)
            continue;
        if (track->builtInInstrument != nullptr)
            track->builtInInstrument->clearModulation();
        if (const auto chain = track->effectChain.readForMessageThread())
            Virodad::resetAutomationOverrides (*chain);
        if (const auto midi = track->midiChain.readForMessageThread())
            for (const auto& entry : midi->entries)
                if (entry.slot != nullptr && entry.slot->isBuiltIn && entry.slot->builtInProcessor != nullptr)
                    Virodad::resetAutomationMarks (*entry.slot->builtInProcessor);
    }
    if (const auto chain = masterChain.readForMessageThread())
        Virodad::resetAutomationOverrides (*chain);
}

void HostAudioProcessor::setPlayPositionSeconds (double seconds)
{
    Virodad::warnIfTransportMutationUnsanctioned ("HostAudioProcessor::setPlayPositionSeconds");
    const int64_t position = std::llround (seconds * currentSampleRate);
    positionSamples.store (position);
    // While stopped there is no running playback to interrupt, and play() requests its own
    // restart.
    if (playing.load())
        transportDiscontinuity.store (true);
    pendingSeek.store (position);
}

void HostAudioProcessor::silenceAllInstruments()
{
    // Without a valid sample rate, NaN included, the instruments are not rendered.
    if (!(currentSampleRate > 0.0))
        return;

    // All notes off, all sound off and reset all controllers on every channel, as built at prepare;
    // each instrument gets its own copy, since a render may change the buffer it is given.
    juce::AudioBuffer<float> scratch (2, 64);

    // Instruments are rendered on the calling thread here, so the lock keeps an audio block from
    // using them at the same time.
    const juce::ScopedLock sl (engineLock);
    for (auto& track : tracks)
    {
        if (track == nullptr)
            continue;
        if (auto* instrument = track->builtInInstrument)
        {
            // The previous instrument left its output in the shared buffer. What is rendered into
            // it is thrown away: the pass only delivers the messages before the reset.
            scratch.clear();
            juce::MidiBuffer midi (silenceControllersMidi);
            instrument->render (scratch, midi);
            instrument->reset();
        }
        if (track->hostedInstrument != nullptr)
            track->flushRequested.store (true); // its next block sends the same messages
    }
}

juce::Optional<juce::AudioPlayHead::PositionInfo> HostAudioProcessor::getPosition() const
{
    // Read once, so position and playing state are both chosen from the same side and an export
    // does not report the live transport.
    const bool offline = offlineRendering.load (std::memory_order_acquire);
    const int64_t samples = offline ? offlinePositionSamples.load (std::memory_order_acquire)
                                    : positionSamples.load (std::memory_order_acquire);
    const bool isPlaying =
        offline ? offlinePlaying.load (std::memory_order_acquire) : playing.load (std::memory_order_acquire);
    // The fallback rate avoids a division by zero while no rate has been set.
    const double rate = currentSampleRate.load() > 0.0 ? currentSampleRate.load() : 44100.0;
    const double seconds = (double)samples / rate;

    juce::AudioPlayHead::PositionInfo info;
    if (const auto* maps = musicalTime.readForAudio())
    {
        const double ppq = maps->tempo.secondsToBeat (seconds);
        const auto bar = maps->meter.beatToBarPosition (ppq);
        info.setBpm (maps->tempo.tempoAtSeconds (seconds));
        info.setPpqPosition (ppq);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature{bar.numerator, bar.denominator});
        info.setBarCount (bar.bar);
        info.setPpqPositionOfLastBarStart (maps->meter.barToBeat (bar.bar));
    }
    else
    {
        // Without tempo and meter maps, one constant tempo in 4/4 is assumed. At 120 BPM, 5 s is
        // quarter note 10, bar count 2, with the last bar starting at 8.
        const double bpm = tempo.load (std::memory_order_relaxed);
        const double ppq = bpm * seconds / 60.0;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature{4, 4});
        info.setBarCount ((int64_t)(ppq / 4.0));
        info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
    }
    info.setTimeInSeconds (seconds);
    info.setTimeInSamples (samples);
    info.setIsPlaying (isPlaying);
    return info;
}
