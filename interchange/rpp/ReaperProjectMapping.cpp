/*
 * Builds the program's project document from the chunk tree of a project text. mapReaperProject
 * parses the text, reads the tempo first because every later conversion from seconds to beats
 * depends on it, then handles markers, loop, master and each track in file order. Mapping holds
 * what these steps share: the builder, the counters, the tempo and the warnings. Each track reads
 * its items, adds one or two tracks to the builder and then places its clips. Counters become
 * sentences once all tracks are done, and the finished document is handed back with the media
 * paths it uses.
 */
#include "interchange/rpp/ReaperProjectMapping.h"

#include "interchange/project/ImportedProjectJson.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Virodad
{
namespace
{
// Limits a value and counts it if it had to change; a value exactly on a bound is not counted. A
// non-finite value becomes the lower bound, but callers here pass theirs through finite first, so
// a broken volume turns into 1.0 rather than silence.
double clampCounted (double value, double low, double high, ReaperImportCounters& counters)
{
    if (value < low || value > high || !std::isfinite (value))
    {
        ++counters.clampedVolumeValues;
        return std::isfinite (value) ? juce::jlimit (low, high, value) : low;
    }
    return value;
}

// Needed ahead of juce::jlimit, which lets a NaN through because both of its comparisons are
// false.
double finite (double value, double fallback = 0.0)
{
    return std::isfinite (value) ? value : fallback;
}

// 0x00BBGGRR with bit 24 set: the colour in the given order of bytes.
juce::uint32 rgbOf (int colour)
{
    // Swaps the outer bytes and drops the flag bit: 0x01FF8040 becomes 0x4080FF.
    const auto c = (juce::uint32) colour;
    return ((c & 0xffu) << 16) | (c & 0xff00u) | ((c >> 16) & 0xffu);
}

// Pads to two digits, so that 10 gives "0a" and the joined colour string keeps its length.
juce::String hex2 (juce::uint32 byte)
{
    return juce::String::toHexString ((int) byte).paddedLeft ('0', 2);
}

// State of one import. The tempo must be filled in before markers, track or clip is called, since
// all of them convert through its map.
struct Mapping
{
    ImportedProjectJson builder;
    ReaperImportCounters counters;
    ReaperTempoReading tempo;
    juce::StringArray warnings;

    double beats (double seconds) const { return tempo.map.secondsToBeats (seconds); }

    juce::var markers (const ReaperChunk& root)
    {
        juce::Array<juce::var> list;
        // Region id to the index of its start marker in the list. The indices hold because the
        // list only grows until it is sorted after the loop.
        std::map<int, int> openRegions;
        int regions = 0;
        for (const auto& line : root.attributes)
        {
            if (line.key != "MARKER" || line.values.size() < 3)
                continue;
            const int id = readReaperInt (line.values[0]);
            const double beat = beats (std::max (0.0, finite (readReaperDouble (line.values[1]))));
            const auto name = line.values[2];
            const bool region = line.values.size() > 3 && readReaperInt (line.values[3]) != 0;
            const int colour = line.values.size() > 4 ? readReaperInt (line.values[4]) : 0;
            // A region is written as two lines with the same id. The second adds no marker but
            // gives the first a comment with the length: from beat 4 to beat 11.96 it reads
            // "Region, 8.0 beats". A region without its second line stays a marker without that
            // comment.
            if (region)
                if (const auto open = openRegions.find (id); open != openRegions.end())
                {
                    auto* start = list.getReference (open->second).getDynamicObject();
                    const double length = std::max (0.0, beat - (double) start->getProperty ("beat"));
                    start->setProperty ("comment", "Region, " + juce::String (std::floor (length * 10.0 + 0.5) / 10.0, 1)
                                                       + " beats");
                    openRegions.erase (open);
                    continue;
                }
            juce::DynamicObject::Ptr marker = new juce::DynamicObject();
            marker->setProperty ("beat", beat);
            marker->setProperty ("name", name.isNotEmpty() ? name : "Marker " + juce::String (list.size() + 1));
            // Bit 24 says that a colour was set; without it the marker gets no colour. The alpha
            // byte is made opaque.
            if ((colour & 0x1000000) != 0)
                marker->setProperty ("color", (int) (0xff000000u | rgbOf (colour)));
            if (region)
            {
                ++regions;
                openRegions[id] = list.size();
            }
            list.add (juce::var (marker.get()));
        }
        if (regions > 0)
            warnings.add (juce::String (regions) + " " + juce::translate ("region(s) were imported as markers at their start position."));
        if (list.isEmpty())
            return {};
        // Sorting has to wait until all regions are closed, because it would make the stored
        // indices stale. Markers on the same beat keep their file order.
        std::stable_sort (list.begin(), list.end(),
                          [] (const juce::var& a, const juce::var& b) { return (double) a["beat"] < (double) b["beat"]; });
        return list;
    }

    // Items are read before the track is added, because their kinds decide its type and whether a
    // second track is needed. The clips come last, when both track indices are known.
    void track (const ReaperChunk& chunk, int number)
    {
        auto name = chunk.getString ("NAME", 0, {});
        if (name.isEmpty())
            name = "Track " + juce::String (number);
        std::vector<ReaperItem> items;
        bool anyMidi = false, anyAudio = false;
        for (const auto& child : chunk.children)
            if (child.tag == "ITEM")
            {
                auto item = mapReaperItem (child, counters, warnings);
                if (!item.valid)
                    continue;
                anyMidi = anyMidi || item.isMidi;
                anyAudio = anyAudio || !item.isMidi;
                items.push_back (std::move (item));
            }

        // Type 0 is used for a track that holds notes and 1 for audio; a track without any usable
        // item becomes an audio track.
        ImportedTrackInfo info;
        info.name = name;
        info.type = anyMidi ? 0 : 1;
        info.internalInstrumentId = anyMidi ? "piano" : "";
        info.volume = clampCounted (finite (chunk.getDouble ("VOLPAN", 0, 1.0), 1.0), 0.0, 2.0, counters);
        info.pan = juce::jlimit (-1.0, 1.0, finite (chunk.getDouble ("VOLPAN", 1, 0.0)));
        info.mute = chunk.getInt ("MUTESOLO", 0, 0) != 0;
        info.solo = chunk.getInt ("MUTESOLO", 1, 0) != 0;
        info.armed = chunk.getInt ("REC", 0, 0) != 0 ? 1 : 0;
        info.monitor = chunk.getInt ("REC", 2, 0) != 0;
        const int colour = chunk.getInt ("PEAKCOL", 0, 0);
        if ((colour & 0x1000000) != 0)
        {
            const auto c = (juce::uint32) colour;
            // The colour's lowest byte goes first after the opaque "ff", which is the same byte
            // order that rgbOf produces for markers.
            info.customColor = "ff" + hex2 (c & 0xffu) + hex2 ((c >> 8) & 0xffu) + hex2 ((c >> 16) & 0xffu);
        }
        const auto first = builder.addTrack (info);
        auto audioTrack = first;
        // The audio half copies volume, pan, mute and solo from the first track, but is never
        // armed, so one armed source track does not become two.
        if (anyMidi && anyAudio)
        {
            auto second = info;
            second.name = name + " (audio)";
            second.type = 1;
            second.internalInstrumentId = {};
            second.armed = 0;
            audioTrack = builder.addTrack (second);
            warnings.add (juce::translate ("Track '") + name
                          + juce::translate ("' held both MIDI and audio items and was split into two tracks."));
        }
        if (chunk.getInt ("ISBUS", 0, 0) == 1)
            warnings.add (juce::translate ("Folder track '") + name
                          + juce::translate ("' routing was flattened (its child tracks were imported as top-level tracks)."));
        describeSkippedReaperFx (chunk.findChild ("FXCHAIN"), juce::translate ("track '") + name + "'", warnings);

        juce::Array<juce::var> lanes;
        // A lane without points comes back void and is left out, and the property is set only if
        // at least one lane remains.
        if (const auto* volume = chunk.findChild ("VOLENV2"))
            if (auto lane = readReaperEnvelopeLane (*volume, "volume", false, tempo.map, counters); !lane.isVoid())
                lanes.add (lane);
        if (const auto* pan = chunk.findChild ("PANENV2"))
            if (auto lane = readReaperEnvelopeLane (*pan, "pan", true, tempo.map, counters); !lane.isVoid())
                lanes.add (lane);
        if (!lanes.isEmpty())
            builder.trackObjectAt (first)->setProperty ("automationLanes", lanes);
        // Counts each other envelope chunk by the end of its tag. "VOLENV" is counted too, since
        // only VOLENV2 and PANENV2 are read above.
        for (const auto& child : chunk.children)
            if ((child.tag.endsWith ("ENV") || child.tag.endsWith ("ENV2")) && child.tag != "VOLENV2"
                && child.tag != "PANENV2")
                ++counters.skippedEnvelopes;

        for (const auto& item : items)
            clip (item, first, audioTrack);
    }

    // Places one item on the note track or the audio track, depending on its kind; the two indices
    // are equal unless the track was split.
    void clip (const ReaperItem& item, int noteTrack, int audioTrack)
    {
        // Written as a negation so that a NaN length is dropped along with zero and negative ones.
        if (!(item.length > 0.0))
            return;
        const double start = std::max (0.0, finite (item.position));
        // The end is converted on its own rather than scaling the length by one tempo, so tempo
        // changes inside the item count. At a steady 120, an item at 2 seconds lasting 3 runs from
        // beat 4 to beat 10 and is 6 beats long.
        const double end = std::max (0.0, finite (item.position + item.length));
        const double startBeat = beats (start);
        const double lengthBeats = std::max (0.000001, beats (end) - startBeat);
        const double localTempo = tempo.map.tempoAt (start);
        // The offset lies in the source, not on the timeline, so it uses the tempo at the clip's
        // start: 1.5 seconds at 120 are 3 beats. With two or more tempo points this is an
        // approximation, which the flag reports.
        const double offsetBeats = finite (localTempo * item.startOffset / 60.0);
        if (offsetBeats > 0.0 && tempo.map.getPoints().size() >= 2)
            counters.hasTrimmedClipsUnderTempoAutomation = true;
        if (item.isMidi)
        {
            // Note times count from the start of the source, so the end passed on includes the
            // trimmed part: offset 3 and length 6 give 9.
            const auto notes = item.source != nullptr ? parseReaperMidiEvents (*item.source, offsetBeats + lengthBeats, counters)
                                                      : juce::var (juce::Array<juce::var>());
            builder.addNoteClip (noteTrack, item.name.isNotEmpty() ? item.name : juce::String ("MIDI"), startBeat,
                                 lengthBeats, notes, offsetBeats);
            return;
        }
        ImportedAudioClipInfo info;
        // An unnamed clip takes the last part of its media path, whichever kind of slash the
        // project used.
        info.name = item.name.isNotEmpty()
                        ? item.name
                        : item.filePath.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);
        info.startBeat = startBeat;
        info.lengthBeats = lengthBeats;
        // The path stays as the project wrote it, because importReaperProject looks up the media
        // by that text and replaces it after copying. No audio file is opened here, so the rate is
        // a fixed 44100 and the length is 0.
        info.sampleFilePath = item.filePath;
        info.sampleRate = 44100.0;
        info.sampleLengthSeconds = 0.0;
        info.contentStartOffset = offsetBeats;
        info.sampleGain = clampCounted (finite (item.volume, 1.0), 0.0, 2.0, counters);
        info.fadeInBeats = finite (item.fadeIn * localTempo / 60.0);
        info.fadeOutBeats = finite (item.fadeOut * localTempo / 60.0);
        builder.addAudioClip (audioTrack, info);
    }
};
} // namespace

// Returns a void var if there is no usable PT line, which callers test with isVoid. Point times
// are in seconds and go through the tempo map.
juce::var readReaperEnvelopeLane (const ReaperChunk& envelope, const juce::String& parameterId, bool isPan,
                                  const ReaperTempoMap& tempoMap, ReaperImportCounters& counters)
{
    juce::Array<juce::var> points;
    for (const auto& line : envelope.attributes)
    {
        if (line.key != "PT" || line.values.size() < 2)
            continue;
        const double time = std::max (0.0, finite (readReaperDouble (line.values[0])));
        const double raw = finite (readReaperDouble (line.values[1]));
        const int shape = line.values.size() > 2 ? readReaperInt (line.values[2]) : 0;
        double value = 0.0;
        // Both kinds are stored as 0 to 1. Pan -0.5 becomes 0.25 and centre becomes 0.5; volume is
        // halved, so 1.0 becomes 0.5 and 2.0 becomes 1.0, while 3.0 is cut to 1.0 and counted.
        if (isPan)
            value = (juce::jlimit (-1.0, 1.0, raw) + 1.0) * 0.5;
        else
        {
            if (raw < 0.0 || raw > 2.0)
                ++counters.clampedVolumeValues;
            value = juce::jlimit (0.0, 1.0, raw * 0.5);
        }
        juce::DynamicObject::Ptr point = new juce::DynamicObject();
        point->setProperty ("beatPosition", tempoMap.secondsToBeats (time));
        point->setProperty ("value", value);
        // Shape 1 holds the value until the next point, and a missing shape reads as 0. Higher
        // shapes are kept as plain points and counted, so the user learns that the curve is lost.
        if (shape == 1)
            point->setProperty ("hold", true);
        else if (shape > 1)
            ++counters.curvedEnvelopePoints;
        points.add (juce::var (point.get()));
    }
    if (points.isEmpty())
        return {};
    juce::DynamicObject::Ptr lane = new juce::DynamicObject();
    lane->setProperty ("parameterId", parameterId);
    lane->setProperty ("enabled", envelope.getInt ("ACT", 0, 1) != 0);
    lane->setProperty ("points", points);
    return juce::var (lane.get());
}

// Adds one warning for each effect directly in the chain; effects nested in a CONTAINER are
// covered by the container's own warning. A null chain is allowed and adds nothing, so callers can
// pass the result of findChild directly.
void describeSkippedReaperFx (const ReaperChunk* chain, const juce::String& ownerLabel, juce::StringArray& warnings)
{
    if (chain == nullptr)
        return;
    static const juce::StringArray effectTags{"VST", "CLAP", "JS", "DX", "AU", "LV2", "CONTAINER"};
    for (const auto& child : chain->children)
    {
        // Tags are compared with their case, and other child chunks of the chain are passed over.
        if (!effectTags.contains (child.tag, false))
            continue;
        // Falls back to the tag, such as "JS", when the first token is missing or empty.
        const auto name = !child.tokens.isEmpty() && child.tokens[0].isNotEmpty() ? child.tokens[0] : child.tag;
        warnings.add (juce::translate ("Effect '") + name + juce::translate ("' on ") + ownerLabel
                      + juce::translate (" was not imported (v1 does not import FX chains)."));
    }
}

void reaperImportWarnings (const ReaperImportCounters& c, juce::StringArray& warnings)
{
    // Pairs each counter with its sentence; a new counter needs a row here to reach the user. The
    // text is translated without the number, so the part in quotes is the translation key.
    const std::pair<juce::int32, const char*> counted[] = {
        {c.skippedControllerEvents, "MIDI controller/pitch-bend/pressure event(s) were skipped (v1 imports notes only)"},
        {c.skippedSysexMetaEvents, "MIDI sysex/meta event(s) were skipped"},
        {c.skippedMutedEvents, "muted MIDI event(s) were skipped"},
        {c.closedUnterminatedNotes, "unterminated MIDI note(s) were closed at their item's end"},
        {c.mutedItems, "muted item(s) were imported audible (Virodad has no clip mute)"},
        {c.playRateItems, "item(s) with a play rate other than 1.0 were imported at their natural rate"},
        {c.skippedAlternateTakes, "alternate take(s) were skipped (the active take was imported)"},
        {c.unsupportedSourceItems, "item(s) with unsupported sources (empty/click/subproject/video/...) were skipped"},
        {c.skippedEnvelopes, "envelope(s) other than track volume/pan were skipped"},
        {c.curvedEnvelopePoints, "envelope point(s) with curved shapes were imported as linear"},
        {c.clampedVolumeValues, "volume/gain value(s) were clamped into Virodad's range"},
        {c.roundedMeterChanges, "time-signature change(s) were not on a bar boundary and were rounded to the nearest bar"},
    };
    // A count of zero adds no warning.
    for (const auto& [count, text] : counted)
        if (count > 0)
            warnings.add (juce::String (count) + " " + juce::translate (text) + ".");
    if (c.hasLinearTempoRamps)
        warnings.add (juce::translate (
            "Linear tempo ramps were imported; Virodad interpolates ramps linearly in beats (Reaper: linearly in time), "
            "so positions inside a ramp may shift by a fraction of a beat. All tempo points are exact."));
    if (c.hasTrimmedClipsUnderTempoAutomation)
        warnings.add (juce::translate ("Trimmed clips under tempo automation: the clip start offset was converted at "
                                       "the clip's local tempo and may drift slightly."));
}

// On failure only error is set and ok stays false; the project is not built.
ReaperMappingResult mapReaperProject (const juce::String& text, const juce::String& projectTitle)
{
    ReaperMappingResult result;
    // Has to live until the last track is mapped, because item records hold plain pointers into
    // this tree.
    const auto parsed = parseReaperChunks (text);
    if (!parsed.ok)
    {
        result.error = "Not a valid .rpp file: " + parsed.error;
        return result;
    }
    const auto& root = parsed.root;
    if (root.tag != "REAPER_PROJECT")
    {
        result.error = "Root chunk is <" + root.tag + ">, expected <REAPER_PROJECT>.";
        return result;
    }

    Mapping m;
    // The tempo reading comes before everything that converts seconds, and its two findings are
    // copied into the counters so that they are reported with the rest.
    m.tempo = readReaperTempo (root);
    m.counters.hasLinearTempoRamps = m.tempo.hasLinearTempoRamps;
    m.counters.roundedMeterChanges = m.tempo.roundedMeterChanges;

    ImportedProjectInfo info;
    info.markers = m.markers (root);
    const double selectionStart = finite (root.getDouble ("SELECTION", 0, 0.0));
    const double selectionEnd = finite (root.getDouble ("SELECTION", 1, 0.0));
    // An empty or reversed selection gives no loop at all. A real one keeps its range even if LOOP
    // is off, since hasLoop and loopEnabled are set separately.
    if (selectionEnd - selectionStart > 0.000001)
    {
        info.hasLoop = true;
        info.loopEnabled = root.getInt ("LOOP", 0, 0) != 0;
        info.loopStartBeat = m.beats (selectionStart);
        info.loopEndBeat = m.beats (selectionEnd);
    }
    info.masterVolume = clampCounted (finite (root.getDouble ("MASTER_VOLUME", 0, 1.0), 1.0), 0.0, 2.0, m.counters);
    info.masterPan = juce::jlimit (-1.0, 1.0, finite (root.getDouble ("MASTER_VOLUME", 1, 0.0)));
    describeSkippedReaperFx (root.findChild ("MASTERFXLIST"), juce::translate ("the master"), m.warnings);

    // Counts every TRACK chunk, named or not, so an unnamed third track becomes "Track 3".
    int number = 0;
    for (const auto& child : root.children)
        if (child.tag == "TRACK")
            m.track (child, ++number);

    // Runs after the master and all tracks, when the counters are complete. An earlier call would
    // miss whatever was counted later.
    reaperImportWarnings (m.counters, m.builder.warnings);
    info.bpm = m.tempo.bpm;
    info.beatsPerBar = m.tempo.beatsPerBar;
    info.beatUnit = m.tempo.beatUnit;
    info.tempoPoints = m.tempo.tempoPoints;
    info.meterPoints = m.tempo.meterPoints;
    info.projectTitle = projectTitle;

    // The builder's warnings are read only after the document is built, and follow the ones that
    // name a track or effect.
    result.project = m.builder.buildProject (info);
    result.sampleFiles = m.builder.sampleFiles;
    result.warnings = m.warnings;
    result.warnings.addArray (m.builder.warnings);
    result.ok = true;
    return result;
}
} // namespace Virodad
