/*
 * Reads MIDI bytes under size and track limits, then derives from the parsed file what an import
 * needs: tempo, descriptive text, musical frame, clip notes and track plans. Disk reads pass
 * through the byte reader, so the dialog path and the drop path apply the same limits and division
 * check. Note conversion for whole files and for chosen tracks ends in one common result shape.
 * The planning functions build on that, adding a name and an instrument to each new track. No
 * state is kept between calls.
 */
#include "shell/ops/MidiFileImport.h"
#include "interchange/midi/MidiMetaText.h"

#include "Common/JsonReaders.h"
#include "Common/NotesJson.h"
#include "Common/RegularFile.h"
#include "interchange/midi/MidiNoteClip.h"
#include "interchange/midi/MidiTimeline.h"

#include <algorithm>
#include <cstring>

namespace Virodad
{
namespace
{
MidiClipNotes toClipNotes (const MidiNoteClip& clip)
{
    MidiClipNotes out;
    out.notes = notesToJson (clip.sequence, {});
    out.lengthBeats = clip.lengthBeats;
    // Taken from the event count of the sequence, so a clip can have a length and still report no
    // notes.
    out.hasNotes = clip.sequence.getNumEvents() > 0;
    return out;
}
} // namespace

namespace
{
juce::uint32 bigEndian32 (const juce::uint8* p) { return juce::ByteOrder::bigEndianInt (p); }

// The bytes up to the end of the track chunk that reaches the limit, with the
// header's count lowered to it; empty when the file names no more tracks
// than that (or is not a plain "MThd" file, which the reader judges itself).
juce::MemoryBlock firstTracksOnly (const juce::uint8* bytes, size_t size, int limit)
{
    // Fourteen bytes are the 8-byte chunk head plus the 6 header bytes read below; anything
    // shorter goes to the reader untouched.
    if (size < 14 || std::memcmp (bytes, "MThd", 4) != 0)
        return {};
    const auto headerLength = (size_t) bigEndian32 (bytes + 4);
    // The count is big-endian at bytes 10 and 11: 0x01 and 0x2C give 300 tracks, which is above a
    // limit of 256 and leads to a cut.
    const int tracks = (bytes[10] << 8) | bytes[11];
    if (tracks <= limit || headerLength < 6 || headerLength > size - 8)
        return {};
    // From here on end never exceeds size, which keeps the unsigned subtractions below from
    // wrapping. With a 6-byte header it starts at 14, and a first chunk of 100 bytes moves it to
    // 122.
    size_t end = 8 + headerLength;
    for (int t = 0; t < limit; ++t)
    {
        // A file that ends before the limit is reached yields no cut, and the caller then parses
        // the original bytes.
        if (size - end < 8)
            return {};
        const auto chunk = (size_t) bigEndian32 (bytes + end + 4);
        // Compared by subtraction rather than by adding to end, so a huge declared length cannot
        // overflow the sum.
        if (chunk > size - end - 8)
            return {};
        end += 8 + chunk;
    }
    juce::MemoryBlock cut (bytes, end);
    auto* header = static_cast<juce::uint8*> (cut.getData());
    // The header must name as many tracks as the cut holds; a limit of 256 is written as the bytes
    // 1 and 0.
    header[10] = (juce::uint8) (limit >> 8);
    header[11] = (juce::uint8) (limit & 0xff);
    return cut;
}

// Zero ticks per quarter note, or SMPTE with no frames or subframes, times nothing.
bool hasUsableDivision (const juce::MidiFile& midi)
{
    const auto format = (int) midi.getTimeFormat();
    if (format > 0)
        return true;
    // A negative format holds the negated frame rate in its high byte and the subframes in its low
    // byte: -6360 splits into -25 and 40, giving 1000 ticks per second. A zero in either part
    // makes the product 0 and the file is refused.
    return format < 0 && (-(format >> 8)) * (format & 0xff) > 0;
}
} // namespace

std::optional<juce::MidiFile> readMidiFileFromBytes (const void* data, size_t size, int* fileType)
{
    const auto cut = firstTracksOnly (static_cast<const juce::uint8*> (data), size, maxMidiImportFileTracks);
    // The stream does not copy its input, so the cut block has to stay alive until the parse is
    // done.
    juce::MemoryInputStream in (cut.isEmpty() ? data : cut.getData(), cut.isEmpty() ? size : cut.getSize(), false);
    juce::MidiFile midi;
    // Unpaired here: the conversion pairs a repeated pitch first in, first out,
    // where the reader's own pairing would end a held note at the repeat.
    if (! midi.readFrom (in, false, fileType) || ! hasUsableDivision (midi))
        return std::nullopt;
    return midi;
}

std::optional<juce::MidiFile> readMidiFileFromDisk (const juce::File& file, MidiReadFailure& failure, int* fileType)
{
    // The failure is set before each stage, so an early return already carries the right reason;
    // it becomes none once a file has been parsed.
    failure = MidiReadFailure::open;
    if (! isRegularFile (file) || file.getSize() > maxMidiImportBytes)
        return std::nullopt;
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return std::nullopt;
    failure = MidiReadFailure::parse;
    auto midi = readMidiFileFromBytes (bytes.getData(), bytes.getSize(), fileType);
    if (midi.has_value())
        failure = MidiReadFailure::none;
    return midi;
}

MidiImportReading readMidiFileForImport (const juce::File& file)
{
    MidiImportReading reading;
    reading.midi = readMidiFileFromDisk (file, reading.failure, &reading.fileType);
    // On failure the candidates, tempo and text keep their defaults, and the failure field tells
    // why.
    if (! reading.midi.has_value())
        return reading;
    const auto& midi = *reading.midi;
    reading.candidates = listImportableMidiTracks (midi, reading.fileType);
    reading.tempoBpm = midiFileTempoBpm (midi);
    reading.infoText = midiImportInfoText (midi, file.getFullPathName(), analyseMidiTracks (midi), reading.tempoBpm);
    return reading;
}

// Looks through all tracks for the tempo event with the earliest time stamp; on a tie the one met
// first stays, because the comparison is strict. Half a second per quarter note gives 120 BPM.
double midiFileTempoBpm (const juce::MidiFile& file)
{
    bool any = false;
    double bestTime = 0.0, seconds = 0.0;
    bool found = false;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* e : *file.getTrack (t))
        {
            // A tempo event with fewer than three data bytes is passed over and does not count as
            // present.
            if (! e->message.isTempoMetaEvent() || e->message.getMetaEventLength() < 3)
                continue;
            any = true;
            const auto value = e->message.getTempoSecondsPerQuarterNote();
            if (value > 1.0e-9 && (! found || e->message.getTimeStamp() < bestTime))
            {
                found = true;
                bestTime = e->message.getTimeStamp();
                seconds = value;
            }
        }
    if (! any)
        return 0.0;
    // Tempo events were present but their quarter-note length was practically zero, so the result
    // is the lower bound of 10 rather than the 0 that means no tempo at all.
    return found ? juce::jlimit (10.0, 400.0, 60.0 / seconds) : 10.0;
}

juce::String midiImportInfoText (const juce::MidiFile& file, const juce::String& fullPath,
                                 const std::vector<MidiTrackInfo>& summaries, double tempoBpm)
{
    juce::String text;
    const auto format = file.getTimeFormat();
    text << "File: " << fullPath << "\n";
    text << "Format: " << (format > 0 ? "PPQ" : "SMPTE") << "\n";
    text << "Time format: " << format << "\n";
    text << "Num tracks: " << file.getNumTracks() << "\n";
    // A tempo of 0 means the file names none, so the line is left out.
    if (tempoBpm > 0.0)
        text << "Tempo: " << juce::String (tempoBpm, 2) << " BPM\n";
    text << "\n";
    for (const auto& track : summaries)
    {
        text << "Track " << track.trackIndex << ": ";
        if (track.name.isNotEmpty())
            text << "\"" << track.name << "\" ";
        text << "(" << track.noteCount << " notes)\n";
    }
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* e : *file.getTrack (t))
            if (e->message.isTextMetaEvent())
                text << "  [T" << t << " meta:" << e->message.getMetaEventType() << " @"
                     << juce::String (e->message.getTimeStamp(), 2) << "] " << Virodad::midiMetaEventText (e->message)
                     << "\n";
    return text;
}

MidiMusicalData readMidiMusicalData (const juce::MidiFile& file)
{
    // The values fill the struct by position, so their order has to match its fields: tempo,
    // meter, scales, chords.
    return { extractMidiTempoPoints (file), extractMidiMeterPoints (file), extractMidiKeySignatures (file),
             extractMidiChordEvents (file) };
}

MidiClipNotes midiFileClipNotes (const juce::MidiFile& file, double beatsPerSecond)
{
    return toClipNotes (convertMidiFileWithLyrics (file, beatsPerSecond));
}

MidiClipNotes midiTracksClipNotes (const juce::MidiFile& file, double beatsPerSecond,
                                   const std::vector<MidiTrackInfo>& tracks)
{
    return toClipNotes (convertMidiTracksToNoteContent (file, beatsPerSecond, tracks));
}

int findClipCoveringBeat (const std::vector<std::pair<double, double>>& clips, double beat)
{
    // The start is inclusive and the end exclusive, both moved 1e-6 beats earlier so rounding at a
    // seam picks the later clip. With clips (0, 4) and (4, 4), beat 3.9999995 falls outside the
    // first and returns index 1.
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].first <= beat + 1.0e-6 && beat < clips[i].first + clips[i].second - 1.0e-6)
            return (int) i;
    return -1;
}

juce::var appendShiftedNotes (const juce::var& existing, const juce::var& added, double offset)
{
    // A value that is not an array counts as an empty list, so the result is an array in every
    // case. Existing entries are taken over as they are.
    juce::Array<juce::var> out;
    if (const auto* list = existing.getArray())
        out.addArray (*list);
    if (const auto* list = added.getArray())
        for (const auto& note : *list)
        {
            // Added entries that are not objects have no start to shift and are dropped.
            if (note.getDynamicObject() == nullptr)
                continue;
            // Objects inside a var are shared by reference; shifting a clone leaves the caller's
            // notes unchanged. A start of 1.5 with an offset of 8 becomes 9.5, and a missing start
            // counts as 0.
            juce::DynamicObject::Ptr copy = note.getDynamicObject()->clone();
            copy->setProperty ("start", readJsonDouble (note, "start", 0.0) + offset);
            out.add (juce::var (copy.get()));
        }
    return juce::var (out);
}

std::vector<MidiImportTrackPlan> planMidiImportTracks (const juce::MidiFile& file, int fileFormat, double beatsPerSecond,
                                                       const juce::String& baseName, const juce::StringArray& builtinIds)
{
    const auto parts = listImportableMidiTracks (file, fileFormat);
    std::vector<MidiImportTrackPlan> plan;
    for (const auto& part : parts)
    {
        // Checked before the conversion, so parts beyond the limit cost no work.
        if (plan.size() >= maxMidiImportParts)
            break;
        MidiImportTrackPlan spec;
        // The last argument tells whether the file has a single importable part; it looks at the
        // full list, not at the parts planned so far.
        spec.name = midiTrackImportName (part, baseName, parts.size() == 1);
        spec.instrumentId = suggestInstrumentForTrack (part, builtinIds, "synth").instrumentId;
        // Drum parts, and parts with a negative program, leave the program field at its default.
        if (! part.isDrum && part.program >= 0)
            spec.generalMidiProgram = part.program;
        const auto notes = midiTracksClipNotes (file, beatsPerSecond, { part });
        spec.notes = notes.notes;
        spec.lengthBeats = notes.lengthBeats;
        plan.push_back (std::move (spec));
    }
    return plan;
}

MidiDropRead readMidiDropParts (const juce::File& file, double beatsPerSecond, const juce::StringArray& builtinIds)
{
    MidiDropRead read;
    MidiReadFailure failure = MidiReadFailure::none;
    int fileFormat = 1;
    const auto midi = readMidiFileFromDisk (file, failure, &fileFormat);
    if (! midi.has_value())
    {
        // The reader's reasons are narrowed to the two the drop result knows: whatever is not an
        // open failure is reported as a parse failure.
        read.failure = failure == MidiReadFailure::open ? MidiDropRead::Failure::open : MidiDropRead::Failure::parse;
        return read;
    }
    read.parts = planMidiImportTracks (*midi, fileFormat, beatsPerSecond, file.getFileNameWithoutExtension(), builtinIds);
    // The file is converted a second time as one clip, so the result offers both the separate
    // parts and the whole.
    const auto whole = midiFileClipNotes (*midi, beatsPerSecond);
    read.whole.notes = whole.notes;
    read.whole.lengthBeats = whole.lengthBeats;
    return read;
}

std::vector<MidiImportTrackPlan> buildMidiTrackImportSpecs (const juce::MidiFile& file, double beatsPerSecond,
                                                            const MidiImportDialog::Result& result,
                                                            const juce::String& baseName,
                                                            const juce::StringArray& builtinIds)
{
    // Kind 2 is a built-in instrument and kind 1 a plug-in, as the dialog's choices are built
    // below. A choice with its identifier empty falls through to the suggestion for its track.
    const auto instrumentOf = [&] (const MidiImportDialog::TrackChoice& choice, MidiImportTrackPlan& spec)
    {
        if (choice.kind == 2 && choice.builtInId.isNotEmpty())
            spec.instrumentId = choice.builtInId;
        else if (choice.kind == 1 && choice.pluginReference.isNotEmpty())
        {
            spec.pluginId = choice.pluginReference;
            spec.pluginUid = choice.pluginIndex;
        }
        else
            spec.instrumentId = suggestInstrumentForTrack (choice.track, builtinIds, "synth").instrumentId;
        // Guarantees that a spec leaves with an instrument or a plug-in, even when the suggestion
        // comes back empty.
        if (spec.instrumentId.isEmpty() && spec.pluginId.isEmpty())
            spec.instrumentId = "synth";
    };
    const auto withNotes = [&] (MidiImportTrackPlan& spec, const std::vector<MidiTrackInfo>& tracks)
    {
        const auto notes = midiTracksClipNotes (file, beatsPerSecond, tracks);
        spec.notes = notes.notes;
        spec.lengthBeats = notes.lengthBeats;
    };

    std::vector<MidiImportTrackPlan> specs;
    // Also protects the call to front() in the single-track case below.
    if (result.tracks.empty())
        return specs;
    if (result.importAllIntoSingleTrack)
    {
        MidiImportTrackPlan spec;
        spec.name = baseName;
        std::vector<MidiTrackInfo> all;
        for (const auto& choice : result.tracks)
            all.push_back (choice.track);
        // The selected rows are converted together into one clip, so the limit on parts does not
        // apply here, and no General MIDI program is set.
        withNotes (spec, all);
        instrumentOf (result.tracks.front(), spec);
        specs.push_back (std::move (spec));
        return specs;
    }
    // Taken from the number of selected rows, not from the number of tracks in the file.
    const bool only = result.tracks.size() == 1;
    for (const auto& choice : result.tracks)
    {
        if (specs.size() >= maxMidiImportParts)
            break;
        MidiImportTrackPlan spec;
        spec.name = midiTrackImportName (choice.track, baseName, only);
        withNotes (spec, { choice.track });
        instrumentOf (choice, spec);
        // Has to follow the instrument choice, since it reads the result: a row given a plug-in
        // has an empty instrument id and gets no General MIDI program.
        if (spec.instrumentId.isNotEmpty() && ! choice.track.isDrum && choice.track.program >= 0)
            spec.generalMidiProgram = choice.track.program;
        specs.push_back (std::move (spec));
    }
    return specs;
}
std::vector<MidiImportDialog::InstrumentOption>
midiImportInstrumentChoices (const std::vector<std::pair<juce::String, juce::String>>& builtIns,
                             const std::vector<ScannedPlugin>& instrumentPlugins)
{
    std::vector<MidiImportDialog::InstrumentOption> choices;
    // The leading number is the kind that the track specs test later: 2 carries the id of a
    // built-in, 1 the path and uid of a plug-in.
    for (const auto& [id, name] : builtIns)
        choices.push_back ({2, name, juce::String(), id, 0});
    for (const auto& plugin : instrumentPlugins)
    {
        // The file name is read as text: a catalogue path need not be absolute.
        const auto fileName = plugin.path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
        // Both separators were cut above, so a path written on either platform works:
        // "C:\Plugins\Sampler.dll" becomes "Sampler.dll", then "Sampler", and is skipped. Only the
        // last extension goes, so "My.Synth.vst3" keeps "My.Synth".
        const auto stem = fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;
        if (plugin.name.equalsIgnoreCase ("Sampler") || stem.equalsIgnoreCase ("Sampler"))
            continue;
        choices.push_back ({1, plugin.name, plugin.path, juce::String(), plugin.uid});
    }
    return choices;
}
} // namespace Virodad
