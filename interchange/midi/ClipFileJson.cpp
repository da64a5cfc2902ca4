/*
 * Moves clips between the program's state, a JSON clip file and MIDI. Reading a clip file goes
 * through size and parse checks into clipFromJson, which replaces or limits numbers that are not
 * finite or out of range, so later code can rely on them. The conversion to a beats clip and the
 * export of several clips both take their notes from noteEventsForClip, while
 * writeNotesClipToMidiFile reads the note array directly. The multi-clip export places its notes
 * and its conductor track relative to the same first beat, which keeps tempo, meter and notes
 * aligned.
 */
#include "interchange/midi/ClipFileJson.h"

#include "Common/OutsideText.h"
#include "Common/JsonReaders.h"
#include "Common/RegularFile.h"
#include "Common/SafeJson.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace Virodad
{
namespace
{
using Kind = VirodadStore::ContentState::Type;

double finiteOr (double value, double fallback) { return std::isfinite (value) ? value : fallback; }

// Outside numbers are held inside the range as doubles: converting one beyond
// the int range is undefined.
int limitedInt (double value, int low, int high)
{
    // A value that is not finite becomes low, even positive infinity; a finite one is clamped, so
    // 300 in the range 1 to 127 gives 127.
    return (int) std::clamp (finiteOr (value, (double) low), (double) low, (double) high);
}

juce::String joinRows (const juce::StringArray& rows) { return rows.joinIntoString ("|"); }
} // namespace

// Any kind other than Beats is named "notes", so callers that need to tell other kinds apart must
// check before calling.
juce::String contentTypeName (int kind) { return kind == (int) Kind::Beats ? "beats" : "notes"; }

juce::var clipToJson (const VirodadStore::ContentState& clip)
{
    const bool beats = clip.type == Kind::Beats;
    auto* object = new juce::DynamicObject();
    object->setProperty ("version", 1);
    object->setProperty ("clipType", contentTypeName ((int) clip.type));
    object->setProperty ("id", clip.id);
    object->setProperty ("name", clip.name);
    object->setProperty ("startBeat", clip.startBeat);
    object->setProperty ("lengthBeats", clip.lengthBeats);
    object->setProperty ("lengthIsManual", clip.lengthIsManual);
    object->setProperty ("contentStartOffset", clip.contentStartOffset);
    // Loop length and loopDisabled are left out at their defaults; clipFromJson reads a missing
    // one as 0.0 or false, so the round trip keeps the value.
    if (clip.loopLengthBeats > 0.0)
        object->setProperty ("loopLengthBeats", clip.loopLengthBeats);
    if (clip.loopDisabled)
        object->setProperty ("loopDisabled", true);
    object->setProperty ("generatorType", clip.generatorType);
    object->setProperty ("generatorMode", clip.generatorMode);
    object->setProperty ("generatorState", clip.generatorState);
    if (beats)
    {
        object->setProperty ("beatsGridData", clip.beatsGridData);
        object->setProperty ("beatsVelocityData", clip.beatsVelocityData);
        object->setProperty ("beatsPanData", clip.beatsPanData);
        object->setProperty ("beatsNumSteps", clip.beatsNumSteps);
    }
    else
    {
        // Notes that are not an array are written as an empty one, the same replacement
        // clipFromJson makes on reading.
        object->setProperty ("notesData", clip.notesData.isArray() ? clip.notesData : juce::var (juce::Array<juce::var>()));
        object->setProperty ("clipAutomationData", clip.clipAutomationData);
    }
    return juce::var (object);
}

std::optional<VirodadStore::ContentState> clipFromJson (const juce::var& json, const juce::String& fallbackName)
{
    if (! json.isObject() || json.isArray())
        return std::nullopt;
    // A missing clipType counts as notes, but an unknown one is refused instead of being read as
    // the wrong kind.
    const auto type = readJsonString (json, "clipType", "notes").trim().toLowerCase();
    if (type != "notes" && type != "beats")
        return std::nullopt;

    // The file's id and startBeat are not read back: the clip keeps the defaults of ContentState,
    // and placing it is left to the caller.
    VirodadStore::ContentState clip;
    const bool beats = type == "beats";
    clip.type = beats ? Kind::Beats : Kind::Notes;
    clip.name = readJsonString (json, "name", {}).trim();
    if (clip.name.isEmpty())
        clip.name = fallbackName;
    // A length that is not finite becomes 4 beats, and anything shorter than a sixteenth, zero and
    // negative values included, becomes 0.25.
    clip.lengthBeats = std::max (0.25, finiteOr (readJsonDouble (json, "lengthBeats", 4.0), 4.0));
    clip.lengthIsManual = readJsonBool (json, "lengthIsManual", true);
    clip.contentStartOffset = std::max (0.0, finiteOr (readJsonDouble (json, "contentStartOffset", 0.0), 0.0));
    clip.loopLengthBeats = std::max (0.0, finiteOr (readJsonDouble (json, "loopLengthBeats", 0.0), 0.0));
    clip.loopDisabled = readJsonBool (json, "loopDisabled", false);
    clip.generatorType = readJsonInt (json, "generatorType", clip.generatorType);
    clip.generatorMode = readJsonInt (json, "generatorMode", clip.generatorMode);
    clip.generatorState = json.getProperty ("generatorState", {});
    if (beats)
    {
        clip.beatsGridData = readJsonString (json, "beatsGridData", {});
        clip.beatsVelocityData = readJsonString (json, "beatsVelocityData", {});
        clip.beatsPanData = readJsonString (json, "beatsPanData", {});
        clip.beatsNumSteps = juce::jlimit (1, 64, readJsonInt (json, "beatsNumSteps", clip.beatsNumSteps));
    }
    else
    {
        const auto notes = json.getProperty ("notesData", {});
        clip.notesData = notes.isArray() ? notes : juce::var (juce::Array<juce::var>());
        const auto automation = json.getProperty ("clipAutomationData", {});
        if (automation.isArray())
            clip.clipAutomationData = automation;
    }
    return clip;
}

std::optional<VirodadStore::ContentState> readClipFile (const juce::File& file)
{
    // The size is checked before the text is loaded, so an oversized file is never read into
    // memory.
    if (! isRegularFile (file) || file.getSize() > maxClipFileBytes)
        return std::nullopt;
    juce::var parsed;
    if (parseJsonSafely (readTextFile (file), parsed).failed())
        return std::nullopt;
    return clipFromJson (parsed, file.getFileNameWithoutExtension());
}

VirodadStore::ContentState convertNotesClipToBeats (const VirodadStore::ContentState& notesClip,
                                                    const DrumRowNotes& noteMap)
{
    // The type is forced on a copy so that the events are taken from the note data whatever type
    // the caller's clip carries.
    auto asNotes = notesClip;
    asNotes.type = Kind::Notes;
    const auto events = noteEventsForClip (asNotes, noteMap);
    // Four steps to a beat, rounded up: 4.0 beats give 16 steps and 4.1 give 17. The small
    // subtraction keeps a length a hair over 4.0 at 16. The result is held to 4 to 64, the upper
    // limit matching the arrays below.
    const int steps = limitedInt (std::ceil (4.0 * finiteOr (notesClip.lengthBeats, 4.0) - 1.0e-9), 4, 64);

    std::array<std::array<float, 64>, drumRowCount> level{};
    std::array<std::array<bool, 64>, drumRowCount> active{};
    for (const auto& event : events)
    {
        // Notes snap down to their sixteenth. The tolerance lets a start of 0.9999999, which is
        // 3.9999996 steps, land on step 4 instead of 3.
        const double stepPosition = std::floor (event.startBeat * 4.0 + 1.0e-6);
        // Tested as a double before the cast, and written as a negation so that a NaN position is
        // skipped too. Notes beyond the last step are dropped.
        if (!(stepPosition >= 0.0 && stepPosition < (double) steps))
            continue;
        const int step = (int) stepPosition;
        int row = -1;
        for (int r = 0; r < drumRowCount && row < 0; ++r)
            if (noteMap[(size_t) r] == event.pitch)
                row = r;
        // A pitch without a row of its own is folded onto one by remainder. The second remainder
        // is needed because C++ gives a negative remainder for a negative pitch, which would index
        // before the array.
        if (row < 0)
            row = ((event.pitch % drumRowCount) + drumRowCount) % drumRowCount;
        const auto velocity = juce::jlimit (0.0f, 1.0f, (float) event.velocity / 127.0f);
        auto& cell = level[(size_t) row][(size_t) step];
        // Notes that fall on the same cell merge and the loudest wins: velocities 64 and 100 leave
        // 100 / 127, written as 0.787.
        cell = active[(size_t) row][(size_t) step] ? std::max (cell, velocity) : velocity;
        active[(size_t) row][(size_t) step] = true;
    }

    juce::StringArray grid, velocities, pans;
    for (size_t r = 0; r < drumRowCount; ++r)
    {
        juce::String gridRow;
        juce::StringArray velocityRow, panRow;
        for (size_t s = 0; s < (size_t) steps; ++s)
        {
            // The three texts stay in step: every row has one entry per step, with an empty cell
            // carrying velocity 1.000 and pan 0.000.
            gridRow << (active[r][s] ? "1" : "0");
            velocityRow.add (juce::String (active[r][s] ? level[r][s] : 1.0f, 3));
            panRow.add ("0.000");
        }
        grid.add (gridRow);
        velocities.add (velocityRow.joinIntoString (","));
        pans.add (panRow.joinIntoString (","));
    }

    VirodadStore::ContentState beats;
    beats.type = Kind::Beats;
    beats.name = notesClip.name;
    // The length follows the grid, not the source clip: 4.1 beats became 17 steps, so the new clip
    // is 4.25 beats long, and a clip of 20 beats is cut to 16.
    beats.lengthBeats = steps * 0.25;
    beats.lengthIsManual = true;
    beats.beatsGridData = joinRows (grid);
    beats.beatsVelocityData = joinRows (velocities);
    beats.beatsPanData = joinRows (pans);
    beats.beatsNumSteps = steps;
    return beats;
}

juce::MidiMessageSequence buildConductorTrack (const VirodadStore::ProjectState& project, double fromBeat,
                                               int ticksPerQuarterNote)
{
    const auto tempo = project.buildTempoMap();
    const auto meter = project.buildMeterMap();
    // Tick 0 is fromBeat: with fromBeat 8 and 960 ticks, beat 10 lands on (10 - 8) * 960 = 1920.
    const auto ticksAt = [&] (double beat) { return (beat - fromBeat) * ticksPerQuarterNote; };
    constexpr double rampStep = 0.25;

    // Boundaries of constant-tempo steps: every point after the start, and
    // sixteenths inside ramps. Each step's tempo keeps its length in seconds.
    std::set<double> boundaries { fromBeat };
    const auto& points = tempo.getPoints();
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (points[i].beat > fromBeat)
            boundaries.insert (points[i].beat);
        // A ramp runs to the next point, so a ramp flag on the last point adds no steps. One that
        // began before fromBeat is stepped from fromBeat on.
        if (points[i].ramp && i + 1 < points.size())
            for (double b = std::max (fromBeat, points[i].beat); b < points[i + 1].beat; b += rampStep)
                boundaries.insert (b);
    }

    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::textMetaEvent (3, "Tempo"), 0.0);
    int lastMicros = -1;
    for (auto it = boundaries.begin(); it != boundaries.end(); ++it)
    {
        const auto next = std::next (it);
        double bpm = tempo.tempoAtBeat (*it);
        // The average tempo over the step, not the tempo at its start: a quarter beat lasting
        // 0.125 seconds gives 60 * 0.25 / 0.125 = 120. The last boundary has no following one and
        // keeps the tempo found at that beat.
        if (next != boundaries.end())
            if (const auto seconds = tempo.beatToSeconds (*next) - tempo.beatToSeconds (*it); seconds > 1.0e-12)
                bpm = 60.0 * (*next - *it) / seconds;
        const int micros = (int) std::lround (60000000.0 / std::max (bpm, 1.0));
        // Compared in whole microseconds, as the event stores them, so neighbouring steps that
        // round to the same value share one event.
        if (micros == lastMicros)
            continue;
        lastMicros = micros;
        sequence.addEvent (juce::MidiMessage::tempoMetaEvent (micros), ticksAt (*it));
    }

    // The meter in force at the start may come from a point long before it, so it is looked up and
    // written at tick 0. The loop then adds just the later points; its tolerance prevents a second
    // signature at the start.
    const auto startMeter = meter.beatToBarPosition (fromBeat);
    sequence.addEvent (juce::MidiMessage::timeSignatureMetaEvent (startMeter.numerator, startMeter.denominator), 0.0);
    for (const auto& point : meter.getPoints())
        if (const auto beat = meter.barToBeat (point.bar); beat > fromBeat + 1.0e-9)
            sequence.addEvent (juce::MidiMessage::timeSignatureMetaEvent (point.numerator, point.denominator),
                               ticksAt (beat));
    // Tempo and meter events were added in separate passes, so they are not yet in time order.
    sequence.sort();
    return sequence;
}

MidiClipExport buildMidiExportFromClips (const VirodadStore::AppState& state, const std::vector<juce::int64>& contentIds,
                                       int ticksPerQuarterNote, const DrumRowLookup& drumRows)
{
    MidiClipExport result;
    std::vector<const VirodadStore::ContentState*> clips;
    std::set<juce::int64> seen;
    for (const auto id : contentIds)
    {
        // A repeated id is exported once. Ids that are unknown or have no valid track are passed
        // over without being counted as skipped.
        if (! seen.insert (id).second)
            continue;
        const auto* clip = state.findContent (id);
        if (clip == nullptr || clip->trackIndex < 0 || clip->trackIndex >= (int) state.tracks.size())
            continue;
        if (clip->type != Kind::Notes && clip->type != Kind::Beats)
        {
            ++result.skippedClipCount;
            continue;
        }
        clips.push_back (clip);
    }
    if (clips.empty())
        return result;

    // The grouping below depends on this order: clips of one track must be neighbours, or the
    // track would be written more than once.
    std::stable_sort (clips.begin(), clips.end(), [] (const auto* a, const auto* b)
                      { return a->trackIndex != b->trackIndex ? a->trackIndex < b->trackIndex : a->startBeat < b->startBeat; });
    // The front clip is the earliest of its own track only. With track 0 starting at beat 8 and
    // track 1 at beat 4, the export must start at 4.
    double first = clips.front()->startBeat;
    for (const auto* clip : clips)
        first = std::min (first, clip->startBeat);

    std::vector<MidiExportTrack> tracks;
    // Each pass takes the run of clips from i up to end that share a track and turns it into one
    // MIDI track.
    for (size_t i = 0; i < clips.size();)
    {
        const int index = clips[i]->trackIndex;
        size_t end = i;
        while (end < clips.size() && clips[end]->trackIndex == index)
            ++end;
        const auto& track = state.tracks[(size_t) index];
        const bool drums = track.type == VirodadStore::TrackState::Type::Drums;
        DrumRowNotes rows;
        rows.fill (-1);
        if (drums)
        {
            // The lookup may be empty or give no answer for this track; the rows are then worked
            // out from the track's state.
            const auto fromEngine = drumRows ? drumRows (index) : std::nullopt;
            rows = fromEngine.has_value() ? *fromEngine : drumNoteMapForTrack (track);
        }

        MidiExportTrack out;
        // Channel 10 is the percussion channel in General MIDI.
        out.channel = drums ? 10 : midiChannelForTrack (index);
        // One clip lends its name to the track; with several, or a blank name, the track's own
        // name is used, then its number counted from 1.
        out.name = end - i == 1 ? clips[i]->name.trim() : juce::String();
        if (out.name.isEmpty())
            out.name = track.name.trim();
        if (out.name.isEmpty())
            out.name = "Track " + juce::String (index + 1);
        for (size_t c = i; c < end; ++c)
            for (auto note : noteEventsForClip (*clips[c], rows))
            {
                // Moves the note from clip time to export time: with first at 8, a note at beat 1
                // of a clip starting at 12 lands on 1 + 12 - 8 = 5.
                note.startBeat += clips[c]->startBeat - first;
                note.endBeat += clips[c]->startBeat - first;
                out.notes.push_back (note);
            }
        tracks.push_back (std::move (out));
        i = end;
    }

    result.file = buildMidiFileFromTracks (buildConductorTrack (state.project, first, ticksPerQuarterNote), tracks,
                                           ticksPerQuarterNote);
    result.exportedClipCount = (int) clips.size();
    if (clips.size() == 1)
        result.singleClipName = clips.front()->name.trim();
    return result;
}

bool writeNotesClipToMidiFile (const juce::File& target, const juce::String& clipName, const juce::var& notes, double bpm,
                           int numerator, int denominator, juce::String& error)
{
    const auto* list = notes.getArray();
    if (list == nullptr)
    {
        error = juce::translate ("Clip has no note data to save.");
        return false;
    }
    auto file = target;
    // Another extension is replaced, so "take.wav" is written as "take.mid"; the caller's target
    // may differ from the file written.
    if (! file.hasFileExtension (".mid;.midi"))
        file = file.withFileExtension (".mid");

    constexpr int ppq = 960;
    const auto name = clipName.isNotEmpty() ? clipName : juce::String ("Clip");
    juce::MidiMessageSequence conductor;
    conductor.addEvent (juce::MidiMessage::textMetaEvent (3, name), 0.0);
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::lround (60000000.0 / std::max (bpm, 1.0))), 0.0);
    conductor.addEvent (juce::MidiMessage::timeSignatureMetaEvent (juce::jlimit (1, 32, numerator),
                                                                   juce::jlimit (1, 32, denominator)),
                        0.0);

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::textMetaEvent (3, name), 0.0);
    for (const auto& entry : *list)
    {
        if (readJsonBool (entry, "muted", false))
            continue;
        const int pitch = juce::jlimit (0, 127, readJsonInt (entry, "note", 60));
        const double start = std::max (0.0, finiteOr (readJsonDouble (entry, "start", 0.0), 0.0));
        // At least one tick long, so a duration of 0 still ends after its start: 1 / 960 of a beat
        // times 960 is 1.
        const double duration = std::max (1.0 / ppq, finiteOr (readJsonDouble (entry, "duration", 1.0), 1.0));
        // The lowest velocity is 1 because MIDI reads a note-on with velocity 0 as a note-off.
        const int velocity = limitedInt (std::round (finiteOr (readJsonDouble (entry, "velocity", 100.0), 100.0)), 1, 127);
        track.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) velocity), start * ppq);
        track.addEvent (juce::MidiMessage::noteOff (1, pitch), (start + duration) * ppq);
    }
    // Sorting comes first: updateMatchedPairs searches forward from each note-on for its note-off,
    // and the entries may be in any order.
    track.sort();
    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ppq);
    midi.addTrack (conductor);
    midi.addTrack (track);
    return writeMidiFileReporting (midi, file, 32768, error, true);
}
} // namespace Virodad
