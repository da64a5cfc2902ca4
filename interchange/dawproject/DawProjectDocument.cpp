/*
 * Turns the text of project.xml and metadata.xml into a project by way of a
 * DawProjectImportContext, which gathers tracks, clips, lanes, tempo points and warnings until
 * buildProject is called. The order matters: the transport gives the tempo and its automation id,
 * the structure fills the maps from file ids to tracks and parameters, and the tempo points
 * complete the tempo map. The arrangement is imported last because clips and lanes look themselves
 * up in those maps and may be timed in seconds. An unreadable project.xml ends in an error, while
 * a clip that cannot be placed adds a warning and the import goes on.
 */
#include "interchange/dawproject/DawProjectImport.h"

#include "Common/MusicalTime.h"
#include "Common/XmlDoctype.h"
#include "Common/XmlTextGuard.h"
#include "store/TimelineLimits.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The subset of a DAWproject document that has a counterpart here.
namespace Virodad
{
namespace
{
// Looks at direct children and returns the first match, ignoring case. A null parent gives null,
// so lookups can be chained (Transport, then Tempo) with one test at the end.
const juce::XmlElement* childNamed (const juce::XmlElement* parent, const char* tag)
{
    if (parent == nullptr)
        return nullptr;
    for (auto* child : parent->getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

// The cast gives back the write access the caller already had, since the element came in as
// non-const. The arrangement needs this form because importArrangement empties its clips.
juce::XmlElement* childNamed (juce::XmlElement* parent, const char* tag)
{
    return const_cast<juce::XmlElement*> (childNamed (static_cast<const juce::XmlElement*> (parent), tag));
}

bool isTag (const juce::XmlElement& e, const char* tag)
{
    return e.getTagName().equalsIgnoreCase (tag);
}

double finiteOr (double value, double fallback)
{
    return std::isfinite (value) ? value : fallback;
}

// How the arrangement's times read: in beats, or in seconds turned into beats
// through the project's tempo map. A timeline's unit holds for what it holds
// until one inside names another.
struct TimeFrame
{
    const TempoMap* tempo = nullptr;
    bool seconds = false;

    // Returns a changed copy, so siblings of the element keep the outer unit. Without the
    // attribute the unit is inherited; with it, any text other than "seconds" means beats.
    TimeFrame within (const juce::XmlElement& e, const char* attribute = "timeUnit") const
    {
        auto inner = *this;
        if (e.hasAttribute (attribute))
            inner.seconds = e.getStringAttribute (attribute).trim().equalsIgnoreCase ("seconds");
        return inner;
    }
    // The tempo map is touched only for seconds, so a frame in beats returns its time unchanged.
    double toBeat (double time) const { return seconds ? tempo->secondsToBeat (time) : time; }
    // A length from a start, both in this frame's unit.
    double lengthInBeats (double start, double length) const
    {
        // A length in seconds has no fixed size in beats, so both ends are converted and
        // subtracted. With 120 bpm up to beat 4 and 60 bpm after it, a start of 1 s and a length
        // of 2 s run from beat 2 to beat 5, which is 3 beats.
        return seconds ? tempo->secondsToBeat (start + length) - tempo->secondsToBeat (start) : length;
    }
};

// A time from the file that is no finite number cannot be placed; a present
// attribute of "inf" or "nan" (or one past the largest double) is one.
bool isFiniteAttribute (const juce::XmlElement& e, const char* name)
{
    return !e.hasAttribute (name) || std::isfinite (e.getDoubleAttribute (name));
}

// Besides each value, the sum of start and length is tested, because two finite doubles can still
// add up to infinity: 1e308 + 1e308 does. One bad note rejects the whole clip, so importClip calls
// this before it converts anything.
bool clipTimesAreFinite (const juce::XmlElement& clip)
{
    if (!isFiniteAttribute (clip, "time") || !isFiniteAttribute (clip, "duration")
        || !std::isfinite (clip.getDoubleAttribute ("time") + clip.getDoubleAttribute ("duration")))
        return false;
    for (auto* child : clip.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("Notes"))
            for (auto* note : child->getChildIterator())
                if (!isFiniteAttribute (*note, "time") || !isFiniteAttribute (*note, "duration")
                    || !std::isfinite (note->getDoubleAttribute ("time") + note->getDoubleAttribute ("duration")))
                    return false;
    return true;
}

// Records which parameter an automation lane will mean when it names one of these ids. Kind 0 is
// volume and kind 1 is pan; kind 2 is the tempo, registered in parseDawProjectDocument. Parameters
// without an id are passed over, and a null channel registers nothing.
void registerChannelTargets (const juce::XmlElement* channel, juce::int32 trackIndex, DawProjectImportContext& context)
{
    if (const auto* volume = childNamed (channel, "Volume"))
        if (const auto id = volume->getStringAttribute ("id"); id.isNotEmpty())
            context.automationTargets[id] = {0, trackIndex};
    if (const auto* pan = childNamed (channel, "Pan"))
        if (const auto id = pan->getStringAttribute ("id"); id.isNotEmpty())
            context.automationTargets[id] = {1, trackIndex};
}

// Walks the structure depth first. Elements that are not tracks are looked through with the parent
// unchanged, so a track inside a wrapper still belongs to the group around it. Below 64 levels the
// walk stops without a warning.
void importStructureTracks (const juce::XmlElement& element, juce::int64 parentTrackId,
                            DawProjectImportContext& context, int depth)
{
    if (depth > 64) // nesting bounded: outside text
        return;
    for (auto* child : element.getChildIterator())
    {
        if (!isTag (*child, "Track"))
        {
            importStructureTracks (*child, parentTrackId, context, depth + 1);
            continue;
        }
        const auto name = child->getStringAttribute ("name");
        const auto* channel = childNamed (child, "Channel");
        const auto role = channel != nullptr ? channel->getStringAttribute ("role") : juce::String();
        const auto id = child->getStringAttribute ("id");

        ImportedTrackInfo info;
        info.volume = readDawProjectVolume (childNamed (channel, "Volume"));
        info.pan = readDawProjectPan (childNamed (channel, "Pan"));
        info.mute = readDawProjectBool (childNamed (channel, "Mute"));
        info.customColor = convertDawProjectColour (child->getStringAttribute ("color"));
        info.outputBusTarget = parentTrackId;

        // A track that directly holds another track is a group. It has to be added before the
        // recursion, because its new id is what the inner tracks take as their outputBusTarget.
        if (childNamed (child, "Track") != nullptr)
        {
            info.name = name.isNotEmpty() ? name : juce::String ("Group");
            info.type = 3;
            info.armed = 0;
            const auto index = context.addTrack (info);
            if (id.isNotEmpty())
                context.trackIndexById[id] = index;
            registerChannelTargets (channel, index, context);
            importStructureTracks (*child, context.trackIdAt (index), context, depth + 1);
            continue;
        }
        // The master gives its volume and pan to the project and gets no track of its own. Its ids
        // are not registered either, so an automation lane aimed at them ends in the unmapped
        // parameter warning.
        if (role.equalsIgnoreCase ("master"))
        {
            context.masterVolume = info.volume;
            context.masterPan = info.pan;
            continue;
        }
        const auto contentType = child->getStringAttribute ("contentType").toLowerCase();
        info.name = name;
        // Type 1 needs "audio" without "notes": "audio" gives 1, while "notes", "audio notes" and
        // a missing contentType all give 0 and with it the "piano" instrument.
        info.type = contentType.contains ("audio") && !contentType.contains ("notes") ? 1 : 0;
        info.solo = channel != nullptr && channel->getBoolAttribute ("solo", false);
        info.internalInstrumentId = info.type == 0 ? "piano" : "";
        const auto index = context.addTrack (info);
        if (id.isNotEmpty())
            context.trackIndexById[id] = index;
        registerChannelTargets (channel, index, context);
        importChannelDevices (channel, index, name, context);
    }
}

// Note times run from the clip's start, in the notes' own unit: seconds are
// taken from the clip's place in time, so a tempo change under the clip is
// followed.
juce::var readDawProjectNotes (const juce::XmlElement& notes, double& lastEnd, const TimeFrame& frame,
                               double clipStartBeat)
{
    juce::Array<juce::var> list;
    lastEnd = 0.0;
    // The clip's start is turned back into seconds so that note times can be added on the same
    // scale. With 120 bpm up to beat 8 and 60 bpm after it, a clip at beat 4 starts at 2 s; a note
    // 3 s into it falls at 5 s, which is beat 9, so it is stored at 5 beats from the clip's start.
    const double clipStartSeconds = frame.seconds ? frame.tempo->beatToSeconds (clipStartBeat) : 0.0;
    const auto beatFromClip = [&] (double time)
    { return frame.seconds ? frame.tempo->secondsToBeat (clipStartSeconds + time) - clipStartBeat : time; };
    for (auto* note : notes.getChildIterator())
    {
        if (!isTag (*note, "Note"))
            continue;
        const double time = finiteOr (note->getDoubleAttribute ("time", 0.0), 0.0);
        const double length = juce::jmax (0.0, finiteOr (note->getDoubleAttribute ("duration", 0.0), 0.0));
        const double start = beatFromClip (time);
        const double duration = frame.seconds ? juce::jmax (0.0, beatFromClip (time + length) - start) : length;
        const double velocity = finiteOr (note->getDoubleAttribute ("vel", 0.79), 0.79);
        juce::DynamicObject::Ptr n = new juce::DynamicObject();
        n->setProperty ("note", juce::jlimit (0, 127, note->getIntAttribute ("key", 60)));
        // File velocities run from 0 to 1 and are stored as 1 to 127: the default 0.79 becomes
        // 100, and 0 is raised to 1. The inner limit comes before the rounding, as a huge finite
        // value would not fit the integer that lround returns.
        n->setProperty ("velocity", juce::jlimit (1, 127, (int) std::lround (juce::jlimit (-1.0, 2.0, velocity) * 127.0)));
        n->setProperty ("start", start);
        // A stored note lasts at least 1/32 of a beat, so one without a duration still has a
        // length.
        n->setProperty ("duration", juce::jmax (0.03125, duration));
        lastEnd = juce::jmax (lastEnd, start + duration);
        list.add (juce::var (n.get()));
    }
    return list;
}

// The parameter an automation lane names: its "target" attribute, else its Target child's.
juce::String automationTargetId (const juce::XmlElement& points)
{
    // The attribute on the lane wins over the child element. The result may be empty;
    // registerChannelTargets and the tempo registration both skip empty ids, so it matches neither
    // of them.
    auto id = points.getStringAttribute ("target");
    if (id.isEmpty())
        if (const auto* target = childNamed (&points, "Target"))
            id = target->hasAttribute ("parameter") ? target->getStringAttribute ("parameter")
                                                    : target->getStringAttribute ("id");
    return id;
}

// Turns one lane into points between 0 and 1 and hands them to the track found through
// automationTargets. The structure must have been imported by then, or the ids would not be known.
void importAutomationPoints (const juce::XmlElement& points, DawProjectImportContext& context, const TimeFrame& frame)
{
    const auto id = automationTargetId (points);
    const auto found = context.automationTargets.find (id);
    if (found == context.automationTargets.end())
    {
        // The set remembers ids already reported, so several lanes for one unknown parameter give
        // a single warning.
        if (context.reportedTargets.insert (id).second)
            context.warnings.add ("An automation lane was not imported (parameter has no Virodad mapping).");
        return;
    }
    const auto target = found->second;
    if (target.kind == 2)
        return; // read before the arrangement: the tempo map times everything else
    const bool decibel = points.getStringAttribute ("unit").equalsIgnoreCase ("decibel");
    const bool percent = points.getStringAttribute ("unit").equalsIgnoreCase ("percent");
    juce::Array<juce::var> lane;
    for (auto* p : points.getChildIterator())
    {
        if (!isTag (*p, "RealPoint"))
            continue;
        // Both kinds end up as 0 to 1. Volume is a gain from 0 to 2 that is halved: 0 dB is gain 1
        // and is stored as 0.5, and anything from about +6.02 dB up is stored as 1.
        double v = 0.0;
        if (target.kind == 0)
        {
            const double value = finiteOr (p->getDoubleAttribute ("value", 1.0), 1.0);
            const double gain = juce::jlimit (0.0, 2.0, decibel ? std::pow (10.0, value / 20.0) : value);
            v = gain / 2.0;
        }
        else
        {
            // Pan passes through the range -1 to 1, which brings both units to the same scale: a
            // normalized 0.25 becomes -0.5 and is stored as 0.25, and -50 percent gives the same
            // result.
            const double value = finiteOr (p->getDoubleAttribute ("value", 0.5), 0.5);
            const double pan = juce::jlimit (-1.0, 1.0, percent ? value / 100.0 : 2.0 * value - 1.0);
            v = (pan + 1.0) / 2.0;
        }
        // The time is tested twice, once as read and once after the conversion to beats. Points
        // before the start are moved to beat 0.
        juce::DynamicObject::Ptr point = new juce::DynamicObject();
        point->setProperty ("beatPosition",
                            juce::jmax (0.0, finiteOr (frame.toBeat (finiteOr (p->getDoubleAttribute ("time", 0.0), 0.0)), 0.0)));
        point->setProperty ("value", juce::jlimit (0.0, 1.0, finiteOr (v, 0.0)));
        if (p->getStringAttribute ("interpolation") == "hold") // exact here; the tempo lane folds case
            point->setProperty ("hold", true);
        lane.add (juce::var (point.get()));
    }
    if (!lane.isEmpty())
        context.addAutomationLane (target.trackIndex, target.kind == 0 ? "volume" : "pan", lane, true);
}

void importClip (const juce::XmlElement& clip, const juce::String& trackId, DawProjectImportContext& context,
                 const TimeFrame& frame)
{
    const auto name = clip.getStringAttribute ("name");
    if (!clipTimesAreFinite (clip))
    {
        context.warnings.add ("Clip '" + name + "' was skipped: its time, length or a note's time is not a finite number.");
        return;
    }
    const double rawTime = finiteOr (clip.getDoubleAttribute ("time", 0.0), 0.0);
    const double rawDuration = finiteOr (clip.getDoubleAttribute ("duration", 0.0), 0.0);
    const double time = frame.toBeat (rawTime);
    // A zero or missing duration is left as it is, so that the tests below can see that the clip
    // has no length. A note clip then ends with its last note, and an audio clip gets 4 beats.
    const double duration = rawDuration > 0.0 ? frame.lengthInBeats (rawTime, rawDuration) : rawDuration;
    const auto found = context.trackIndexById.find (trackId);
    if (found == context.trackIndexById.end())
    {
        context.warnings.add ("Clip at beat " + juce::String (time, 2) + " references an unknown track and was skipped.");
        return;
    }
    if (const auto* notes = childNamed (&clip, "Notes"))
    {
        double lastEnd = 0.0;
        // The unit of the notes is settled in steps: the unit around the clip, then the clip's
        // contentTimeUnit, then a timeUnit on Notes itself. The last one present decides, so a
        // clip placed in beats can hold notes in seconds.
        const auto content = frame.within (clip, "contentTimeUnit").within (*notes);
        const auto list = readDawProjectNotes (*notes, lastEnd, content, time);
        context.addNoteClip (found->second, name, time, duration > 0.0 ? duration : lastEnd, list, 0.0);
    }
    else if (const auto* audio = childNamed (&clip, "Audio"))
    {
        const auto* file = childNamed (audio, "File");
        const auto path = file != nullptr ? file->getStringAttribute ("path") : juce::String();
        if (path.isEmpty())
        {
            context.warnings.add ("Audio clip '" + name + "' had no file reference and was skipped.");
            return;
        }
        ImportedAudioClipInfo info;
        info.name = name;
        info.startBeat = time;
        info.lengthBeats = duration > 0.0 ? duration : 4.0;
        info.sampleFilePath = path;
        info.sampleRate = finiteOr (audio->getDoubleAttribute ("sampleRate", 44100.0), 44100.0);
        info.sampleLengthSeconds = finiteOr (audio->getDoubleAttribute ("duration", 0.0), 0.0);
        context.addAudioClip (found->second, info);
    }
    else if (childNamed (&clip, "Lanes") != nullptr || childNamed (&clip, "Points") != nullptr)
        context.warnings.add ("Clip-scoped automation at beat " + juce::String (time, 2)
                              + " was skipped (clip automation is not imported).");
}

// Carries two things down the tree, the current track and the time unit, each replaced where an
// element names its own. Clips under a Lanes element with track="t1" thus belong to t1 without
// repeating it. Clips and Points are handled where they are found; any other element is descended
// into, to 64 levels.
void importArrangement (juce::XmlElement& element, const juce::String& inheritedTrackId,
                        DawProjectImportContext& context, const TimeFrame& inherited, int depth)
{
    if (depth > 64)
        return;
    for (auto* child : element.getChildIterator())
    {
        const auto trackId = child->hasAttribute ("track") ? child->getStringAttribute ("track") : inheritedTrackId;
        const auto frame = inherited.within (*child);
        if (isTag (*child, "Clips"))
        {
            for (auto* clip : child->getChildIterator())
                if (isTag (*clip, "Clip"))
                {
                    importClip (*clip, trackId, context, frame);
                    // Read once: the notes leave the tree as they enter the document, so the two never both hold them.
                    clip->deleteAllChildElements();
                }
        }
        else if (isTag (*child, "Points"))
            importAutomationPoints (*child, context, frame);
        else
            importArrangement (*child, trackId, context, frame, depth + 1);
    }
}

// Relies on the transport having been read first, since that is where the tempo's id is registered
// as kind 2.
bool targetsTempo (const juce::XmlElement& points, const DawProjectImportContext& context)
{
    const auto found = context.automationTargets.find (automationTargetId (points));
    return found != context.automationTargets.end() && found->second.kind == 2;
}

// The tempo automation, found wherever the arrangement holds it. Points timed
// in seconds are placed by the tempo they follow: held, or moving straight
// in time towards the next.
void collectTempoPoints (const juce::XmlElement& element, DawProjectImportContext& context, double bpm, bool seconds,
                         std::vector<TempoPoint>& out, int depth)
{
    if (depth > 64)
        return;
    for (auto* child : element.getChildIterator())
    {
        // Follows the same inheritance as TimeFrame::within, but as a plain flag, because the
        // tempo map a TimeFrame needs is still being gathered here.
        const bool inSeconds = child->hasAttribute ("timeUnit")
                                   ? child->getStringAttribute ("timeUnit").trim().equalsIgnoreCase ("seconds")
                                   : seconds;
        if (!isTag (*child, "Points"))
        {
            // Clips are not searched, so tempo lanes inside a clip have no effect on the tempo
            // map.
            if (!isTag (*child, "Clips"))
                collectTempoPoints (*child, context, bpm, inSeconds, out, depth + 1);
            continue;
        }
        if (!targetsTempo (*child, context))
            continue;
        // Each lane starts at second 0 and beat 0 with the transport's tempo, held until the first
        // point.
        double lastSeconds = 0.0, lastBeat = 0.0, lastBpm = bpm;
        bool lastRamps = false;
        for (auto* p : child->getChildIterator())
        {
            if (!isTag (*p, "RealPoint"))
                continue;
            const double time = juce::jmax (0.0, finiteOr (p->getDoubleAttribute ("time", 0.0), 0.0));
            const double value = juce::jlimit (1.0, 999.0, finiteOr (p->getDoubleAttribute ("value", 120.0), 120.0));
            const bool ramps = p->getStringAttribute ("interpolation").toLowerCase() != "hold";
            double beat = time;
            if (inSeconds)
            {
                // Beats are seconds times bpm / 60, with the mean of both tempos when the previous
                // point ramps. From 120 bpm, a point of 60 bpm at 2 s lands on beat 4. A next
                // point of 120 bpm at 6 s lands on beat 8 if the 60 was held, or on beat 10 if it
                // ramped at a mean of 90. A point earlier than the one before has a span of 0 and
                // shares its beat.
                const double span = juce::jmax (0.0, time - lastSeconds);
                beat = lastBeat + span * (lastRamps ? 0.5 * (lastBpm + value) : lastBpm) / 60.0;
                lastSeconds = juce::jmax (lastSeconds, time);
                lastBeat = beat;
            }
            lastBpm = value;
            lastRamps = ramps;

            juce::DynamicObject::Ptr point = new juce::DynamicObject();
            point->setProperty ("beat", VirodadStore::limitTimelineBeat (beat)); // far times stay on the timeline
            point->setProperty ("bpm", value);
            if (ramps)
                point->setProperty ("ramp", true);
            // Every point is kept twice: here in the form the project stores, and in out for the
            // TempoMap that times the rest of the import.
            context.tempoPoints.add (juce::var (point.get()));
            TempoPoint tp;
            tp.beat = beat;
            tp.bpm = value;
            tp.ramp = ramps;
            out.push_back (tp);
        }
    }
}

// Both checks run on the raw text, before the parser sees it. Null means either a refused text or
// malformed XML; callers that want to tell them apart have to test beforehand, as
// parseDawProjectDocument does for nesting.
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text)
{
    if (!xmlParserCanFinish (text) || !xmlNestsNoDeeperThan (text))
        return nullptr;
    return juce::parseXML (text);
}

// Why a document's DOCTYPE keeps it from being read, or empty; a plain one is taken out of the text.
juce::String doctypeRefusal (juce::String& text, const char* name)
{
    // This call edits the text as well as classifying it, so callers pass a string they may change
    // and must parse that same string afterwards.
    switch (takeOutPlainDoctype (text))
    {
        case XmlDoctype::entities:
            return juce::String (name) + " declares entities in its DOCTYPE and was not read (entities are not expanded).";
        case XmlDoctype::outsideDtd:
            return juce::String (name) + " names an outside DTD and was not read (outside files are not fetched).";
        case XmlDoctype::unfinished:
            return juce::String (name) + " could not be parsed as XML.";
        case XmlDoctype::none:
        case XmlDoctype::plain:
            break;
    }
    // One anywhere else is no DOCTYPE of the document's.
    return text.contains ("<!DOCTYPE") ? juce::String (name) + " could not be parsed as XML." : juce::String();
}
} // namespace

// Gives a linear gain from 0 to 2, and 1 when the element is missing. -6 decibel becomes about
// 0.5. A decibel value so large that the power overflows falls back to 1 before the limit is
// applied.
double readDawProjectVolume (const juce::XmlElement* volume)
{
    if (volume == nullptr)
        return 1.0;
    const double value = finiteOr (volume->getDoubleAttribute ("value", 1.0), 1.0);
    const bool decibel = volume->getStringAttribute ("unit", "linear").equalsIgnoreCase ("decibel");
    return juce::jlimit (0.0, 2.0, finiteOr (decibel ? std::pow (10.0, value / 20.0) : value, 1.0));
}

// Gives -1 (left) to 1 (right), and 0 when the element is missing. A normalized 0.5 is the centre
// and 0.25 gives -0.5, as does -50 percent.
double readDawProjectPan (const juce::XmlElement* pan)
{
    if (pan == nullptr)
        return 0.0;
    const double value = finiteOr (pan->getDoubleAttribute ("value", 0.5), 0.5);
    const bool percent = pan->getStringAttribute ("unit", "normalized").equalsIgnoreCase ("percent");
    return juce::jlimit (-1.0, 1.0, percent ? value / 100.0 : 2.0 * value - 1.0);
}

bool readDawProjectBool (const juce::XmlElement* element)
{
    if (element == nullptr)
        return false;
    const auto t = element->getStringAttribute ("value").trim().toLowerCase();
    return t == "true" || t == "1";
}

// The length picks the form: six digits get an opaque alpha put in front, so "#FF8800" becomes
// "ffff8800"; eight are kept in their order; any other length gives an empty string.
juce::String convertDawProjectColour (const juce::String& colour)
{
    auto text = colour.trim();
    if (text.startsWithChar ('#'))
        text = text.substring (1);
    text = text.toLowerCase();
    if (text.length() == 6)
        return "ff" + text;
    if (text.length() == 8)
        return text;
    return {};
}

// Hands a String of its own to the overload below, which strips and clears its argument, so the
// caller's text stays as it was.
DawProjectParseResult parseDawProjectDocument (const juce::String& projectXml, const juce::String& metadataXml,
                                               DawProjectResolver* resolver)
{
    return parseDawProjectDocument (juce::String (projectXml), metadataXml, resolver);
}

DawProjectParseResult parseDawProjectDocument (juce::String&& projectXml, const juce::String& metadataXml,
                                               DawProjectResolver* resolver)
{
    DawProjectParseResult result;
    if (result.error = doctypeRefusal (projectXml, "project.xml"); result.error.isNotEmpty())
        return result;
    // parseOutsideXml makes this check too, but answers with null alone. Testing here first lets
    // the error name the nesting limit instead of calling the text unparsable.
    if (!xmlNestsNoDeeperThan (projectXml))
    {
        result.error = "project.xml nests its elements more than " + juce::String (maxOutsideXmlDepth)
                       + " levels deep and was not read.";
        return result;
    }
    auto root = parseOutsideXml (projectXml);
    projectXml = {}; // the text is not needed once the tree exists
    if (root == nullptr)
    {
        result.error = "project.xml could not be parsed as XML.";
        return result;
    }
    if (!root->getTagName().equalsIgnoreCase ("Project"))
    {
        result.error = "project.xml root is <" + root->getTagName() + ">, expected <Project>.";
        return result;
    }

    DawProjectImportContext context;
    context.nextTrackId = 1;
    context.nextContentId = 1;
    context.resolver = resolver;

    double bpm = 120.0;
    int numerator = 4, denominator = 4;
    const auto* transport = childNamed (root.get(), "Transport");
    if (const auto* tempo = childNamed (transport, "Tempo"))
    {
        // The tempo is kept within 20 to 999 bpm, with 120 for a missing or non-finite value.
        // Track -1 in the registration goes with the tempo belonging to no track.
        bpm = juce::jlimit (20.0, 999.0, finiteOr (tempo->getDoubleAttribute ("value", 120.0), 120.0));
        if (const auto id = tempo->getStringAttribute ("id"); id.isNotEmpty())
            context.automationTargets[id] = {2, -1};
    }
    if (const auto* signature = childNamed (transport, "TimeSignature"))
    {
        numerator = juce::jlimit (1, 32, signature->getIntAttribute ("numerator", 4));
        denominator = juce::jlimit (1, 32, signature->getIntAttribute ("denominator", 4));
    }

    if (const auto* structure = childNamed (root.get(), "Structure"))
        importStructureTracks (*structure, 0, context, 0);
    TempoMap tempoMap (bpm);
    if (auto* arrangement = childNamed (root.get(), "Arrangement"))
    {
        std::vector<TempoPoint> points;
        const bool seconds = arrangement->getStringAttribute ("timeUnit").trim().equalsIgnoreCase ("seconds");
        // Must finish before importArrangement, which converts seconds through a pointer to this
        // same tempoMap.
        collectTempoPoints (*arrangement, context, bpm, seconds, points, 0);
        if (!points.empty())
        {
            // If no point lies at the beginning, one with the transport's tempo is put in front. A
            // lane whose first point is at beat 16 would otherwise leave the map without a tempo
            // for the beats before it.
            if (!std::any_of (points.begin(), points.end(), [] (const TempoPoint& p) { return p.beat <= 0.0; }))
            {
                TempoPoint start;
                start.bpm = bpm;
                points.insert (points.begin(), start);
            }
            tempoMap.setPoints (std::move (points));
        }
        importArrangement (*arrangement, {}, context, TimeFrame{&tempoMap, false}.within (*arrangement), 0);
    }
    else
        context.warnings.add ("No <Arrangement> found - imported tracks will be empty.");

    ImportedProjectInfo info;
    // A copy, because doctypeRefusal may cut the DOCTYPE out of it. Metadata is optional: if it is
    // refused or cannot be parsed, title, author and comment are left unset and the import still
    // succeeds.
    auto metadataText = metadataXml;
    if (metadataText.isNotEmpty() && doctypeRefusal (metadataText, "metadata.xml").isEmpty())
        if (const auto metadata = parseOutsideXml (metadataText))
        {
            const auto text = [&metadata] (const char* tag)
            {
                const auto* e = childNamed (metadata.get(), tag);
                return e != nullptr ? e->getAllSubText().trim() : juce::String();
            };
            info.projectTitle = text ("Title");
            info.author = text ("Artist");
            info.comment = text ("Comment");
        }
    info.bpm = bpm;
    info.beatsPerBar = numerator;
    info.beatUnit = denominator;
    info.masterVolume = context.masterVolume;
    info.masterPan = context.masterPan;
    if (!context.tempoPoints.isEmpty())
        info.tempoPoints = context.tempoPoints;

    // The tree is released before buildProject runs, so the two are not held in memory together.
    // Nothing after this point may use root or the elements taken from it.
    root.reset();
    result.project = context.buildProject (info);
    result.sampleFiles = context.sampleFiles;
    result.warnings = context.warnings;
    result.ok = true;
    return result;
}
} // namespace Virodad
