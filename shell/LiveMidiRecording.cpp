/*
 * Runs the MIDI side of a recording take between the engine's per-track input rings and the note
 * recorder. start() notes where each ring stands and opens the capture, the timer then drains new
 * events into the recorder, and stop() drains a last time before it ends the held notes and closes
 * the capture. The recorder's active flag decides whether a drain does anything, which makes the
 * order of steps in start() and stop() matter. Apart from that, changes in the armed tracks are
 * followed so that held notes do not hang on a track that lost its arm.
 */
#include "shell/LiveMidiRecording.h"

#include "Common/AppLog.h"
#include "widgets/MappedControlHelpers.h"

#include <cmath>

namespace Virodad
{
// The callback takes the controller number first while isMidiCcMapped takes the channel first, so
// the lambda swaps the two. A caller may replace it; drains use whatever is set at the time.
LiveMidiRecording::LiveMidiRecording (HostAudioProcessor& e) : engine (e)
{
    // A controller a knob is linked to moves the knob; it is not recorded.
    consumedByMappedControl = [] (int cc, int channel) { return MappedControlHelpers::isMidiCcMapped (channel, cc); };
}

LiveMidiRecording::~LiveMidiRecording()
{
    // No drain may run while the members go away. The capture is switched off only if a take is
    // still running; its held notes are not flushed here.
    stopTimer();
    if (recorder.active)
        engine.setMidiCaptureEnabled (false);
}

// The result may be negative, which places events later. At 48000 Hz with 480 samples of latency,
// an offset of 10 ms gives 480 + 480 = 960, and -20 ms gives 480 - 960 = -480. Without a valid
// sample rate only the latency counts.
int32_t LiveMidiRecording::getEffectiveEarlierSamples() const
{
    const int latency = outputLatencySamples ? std::max (0, outputLatencySamples()) : 0;
    const double rate = engine.getEngineSampleRate();
    const auto offset = rate > 0.0 ? (int32_t)std::llround (offsetMs * 0.001 * rate) : 0;
    return (int32_t)latency + offset;
}

double LiveMidiRecording::getTransportBeat() const
{
    const double rate = engine.getEngineSampleRate();
    // Before the engine has a sample rate the position cannot be turned into seconds, so the beat
    // is 0.
    if (rate <= 0.0)
        return 0.0;
    return engine.getTempoMap().secondsToBeat ((double)engine.positionSamples.load (std::memory_order_acquire) / rate);
}

// Moves each cursor to its ring's present write count, so events played before the take are not
// recorded. Slots without a track get 0.
void LiveMidiRecording::resetMidiInputReadCursors()
{
    for (int t = 0; t < (int)midiInputReadCursors.size(); ++t)
    {
        const auto* track = engine.getTrack (t);
        midiInputReadCursors[(size_t)t] = track != nullptr ? (uint32_t)track->midiRecordWriteCount.load() : 0u;
    }
}

void LiveMidiRecording::start (std::vector<MidiRecordingController::RecordingLane> lanes)
{
    stats = {};
    recorder.lanes = std::move (lanes);
    // The cursors are taken before the capture opens; the other way round, events arriving in
    // between would be skipped.
    resetMidiInputReadCursors();
    recorder.active = true;
    engine.setMidiCaptureEnabled (true);
    startTimerHz (60); // the take recorder logs the take's timing at its start
}

void LiveMidiRecording::drainTrackMidiInputRecording()
{
    // Returns early outside a take, so stop() has to call this before it clears the active flag
    // and the lanes.
    if (!recorder.active || recorder.lanes.empty())
        return;

    // One context serves all lanes of this pass; only the track slot changes in the loop. If no
    // transport snapshot can be read, drainSnapshot keeps its default.
    MidiReadContext context;
    TransportSnapshotFields block;
    if (engine.transportSnapshot.read (block))
        context.drainSnapshot =
            MidiBlockSnapshot{block.wallTimeSeconds, block.positionSamples, block.sampleRate, block.numSamples};
    context.engineSampleRate = engine.getEngineSampleRate();
    context.tempoMap = &engine.getTempoMap();
    context.offsetSamples = getEffectiveEarlierSamples();
    context.stats = &stats;
    context.consumedByMappedControl = consumedByMappedControl;
    context.record = [this] (int slot, const juce::MidiMessage& message, double beat)
    { recorder.recordTrackInputMessage (slot, message, beat, onNoteCommitted); };

    // Each track once, however many lanes it has.
    std::array<bool, 128> drained{};
    for (const auto& lane : recorder.lanes)
    {
        // The drained flags and the read cursors both have 128 places, so the index is checked
        // before it is used on either.
        if (lane.trackIndex < 0 || lane.trackIndex >= 128 || drained[(size_t)lane.trackIndex])
            continue;
        const auto* track = engine.getTrack (lane.trackIndex);
        if (track == nullptr)
            continue;
        drained[(size_t)lane.trackIndex] = true;
        context.trackSlot = lane.trackIndex;
        readTrackMidiInputRing (*track, midiInputReadCursors[(size_t)lane.trackIndex], context);
    }
}

bool LiveMidiRecording::stop (double endBeat)
{
    if (!recorder.active)
        return false;
    // Order matters from here on: the last drain needs the take active, the held notes must end
    // after that drain has delivered any late note-offs, and the lanes are cleared only after they
    // were checked for left-out expression.
    stopTimer();
    drainTrackMidiInputRecording();
    AppLog::write ("[MIDI TIMING] take end: timestampEvents=" + juce::String (stats.timestampEvents) +
                   " fallbackEvents=" + juce::String (stats.fallbackEvents) +
                   " driverToBlockAgeMs=" + juce::String (stats.minDriverToBlockAgeMs, 2) + ".." + juce::String (stats.maxDriverToBlockAgeMs, 2));
    recorder.flushHeldNotes (endBeat);
    bool expressionLeftOut = false;
    for (const auto& lane : recorder.lanes)
        if (lane.perNoteExpression)
        {
            expressionLeftOut = true;
            AppLog::write ("[RECORDING] track " + juce::String (lane.trackIndex)
                           + ": per-note expression (pitch bend, pressure, CC74) arrived on several MIDI channels"
                             " (an MPE controller?) - not recorded, the notes were kept");
        }
    engine.setMidiCaptureEnabled (false);
    recorder.active = false;
    recorder.lanes.clear();
    return expressionLeftOut;
}

void LiveMidiRecording::handleArmedTracksChanged (const VirodadStore::AppState& state)
{
    // Tracks past the end of the list stay unarmed, so an armed track that drops off the end
    // counts as having lost its arm.
    std::bitset<128> current;
    const auto& tracks = state.tracks;
    for (size_t i = 0; i < tracks.size() && i < current.size(); ++i)
        current[i] = tracks[i].armed;
    if (!armedTracksKnown)
    {
        armedTracks = current;
        armedTracksKnown = true;
        return;
    }
    // With tracks 0 and 2 armed before and 2 and 3 now, only 0 is lost. The new set is stored
    // before the early returns, so a loss outside a take is not reported again later.
    const auto lost = armedTracks & ~current;
    armedTracks = current;
    if (lost.none() || !recorder.active)
        return;
    const auto held = recorder.getHeldNotes();
    if (held.empty())
        return;

    // The note-offs go out for every held note on each lost track, whichever recording lanes the
    // take has.
    for (int t = 0; t < (int)lost.size(); ++t)
        if (lost[(size_t)t])
            for (const auto& h : held)
                engine.sendTrackNote (t, 0, juce::MidiMessage::noteOff (h.channel, h.note, (juce::uint8)0));

    // With lanes on tracks 1 and 4, disarming 1 leaves the held notes running; disarming 4 as well
    // ends them. Losing a track that has no lane does not end them.
    bool lostALane = false, laneStillArmed = false;
    for (const auto& lane : recorder.lanes)
        if (lane.trackIndex >= 0 && lane.trackIndex < 128)
        {
            lostALane = lostALane || lost[(size_t)lane.trackIndex];
            laneStillArmed = laneStillArmed || current[(size_t)lane.trackIndex];
        }
    if (lostALane && !laneStillArmed)
    {
        // Only the held notes end here; the take itself stays active until stop().
        recorder.flushHeldNotes (getTransportBeat());
        if (onNoteCommitted)
            onNoteCommitted();
    }
}
} // namespace Virodad
