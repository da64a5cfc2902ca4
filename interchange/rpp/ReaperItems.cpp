/*
 * Reads one item chunk into a flat record, and the event lines of a MIDI source into a list of
 * notes. Takes are not separate chunks but stretches of sibling positions, so mapReaperItem first
 * finds the stretch of the active take and then looks up the take's own lines and its source only
 * inside it. The record points into the chunk tree, and parseReaperMidiEvents is later given that
 * source. Whatever is left out is added to the shared counters, which the caller turns into
 * warnings.
 */
#include "interchange/rpp/ReaperItems.h"

#include <map>

namespace Virodad
{
namespace
{
constexpr juce::int32 endOfItem = 2147483647;

// Half-open stretch of sibling positions: from belongs to it, to does not. The defaults cover the
// whole item.
struct Range
{
    juce::int32 from = 0, to = endOfItem;
    bool contains (juce::int32 order) const { return order >= from && order < to; }
};

// The first take has no TAKE line of its own; each such line starts a further take. With n lines
// there are n + 1 takes, so n are counted as skipped. For TAKE lines at positions 9 and 15, SEL on
// the first gives 9 to 15, SEL on the second gives 15 to the end, and no SEL gives 0 to 9. If
// several carry SEL, the last one wins.
Range activeTakeRange (const ReaperChunk& item, ReaperImportCounters& counters)
{
    std::vector<const ReaperAttributeLine*> takes;
    for (const auto& line : item.attributes)
        if (line.key == "TAKE")
            takes.push_back (&line);
    counters.skippedAlternateTakes += (juce::int32) takes.size();
    if (takes.empty())
        return {};

    int selected = -1;
    for (size_t i = 0; i < takes.size(); ++i)
        if (takes[i]->values.contains ("SEL"))
            selected = (int) i;
    if (selected < 0)
        return { 0, takes.front()->order };
    const auto next = (size_t) selected + 1;
    return { takes[(size_t) selected]->order, next < takes.size() ? takes[next]->order : endOfItem };
}

const ReaperAttributeLine* firstInRange (const ReaperChunk& item, const juce::String& key, Range range)
{
    for (const auto& line : item.attributes)
        if (line.key == key && range.contains (line.order))
            return &line;
    return nullptr;
}

// The default applies both when the take lacks the line and when the line has no values.
double rangeNumber (const ReaperChunk& item, const juce::String& key, Range range, double defaultValue)
{
    const auto* line = firstInRange (item, key, range);
    return line != nullptr && ! line->values.isEmpty() ? readReaperDouble (line->values[0]) : defaultValue;
}

// The whole number counts (a data byte written with more digits clamps to 127), but it is bounded:
// past 40 bits only the low 24 bits are kept, with a high bit that keeps it above every clamp.
juce::int64 readHex (const juce::String& text)
{
    // Below the bound, one more digit stays under 2^44, so the multiplication cannot overflow. The
    // folding keeps the lowest byte intact, which is the part that the status tests use.
    // Characters that are not hex digits are passed over.
    constexpr juce::int64 huge = juce::int64 (1) << 40;
    juce::int64 value = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue (*p);
        if (digit >= 0)
        {
            value = value * 16 + digit;
            if (value >= huge)
                value = (value & 0xffffff) | huge;
        }
    }
    return value;
}

bool isAudioType (const juce::String& type)
{
    for (const auto* t : { "WAVE", "FLAC", "MP3", "OGG", "VORBIS", "AIFF", "WV", "WAVPACK", "OPUS" })
        if (type.equalsIgnoreCase (t))
            return true;
    return false;
}
} // namespace

ReaperItem mapReaperItem (const ReaperChunk& item, ReaperImportCounters& counters, juce::StringArray& warnings)
{
    ReaperItem out;
    const auto range = activeTakeRange (item, counters);

    // Position, length, mute and fades belong to the item as a whole, so they are read without the
    // take's range; name, offset, rate and volume are looked up inside it.
    out.position = item.getDouble ("POSITION", 0, 0.0);
    out.length = item.getDouble ("LENGTH", 0, 0.0);
    out.mute = item.getInt ("MUTE", 0, 0) != 0;
    out.fadeIn = std::max (0.0, item.getDouble ("FADEIN", 1, 0.0));
    out.fadeOut = std::max (0.0, item.getDouble ("FADEOUT", 1, 0.0));
    if (const auto* name = firstInRange (item, "NAME", range); name != nullptr && ! name->values.isEmpty())
        out.name = name->values[0];
    out.startOffset = std::max (0.0, rangeNumber (item, "SOFFS", range, 0.0));
    out.playRate = rangeNumber (item, "PLAYRATE", range, 1.0);
    out.volume = rangeNumber (item, "VOLPAN", range, 1.0);

    const ReaperChunk* source = nullptr;
    for (const auto& child : item.children)
        if (child.tag == "SOURCE" && range.contains (child.order))
        {
            source = &child;
            break;
        }
    // An active take without a source of its own falls back to a source found anywhere in the
    // item.
    if (source == nullptr)
        source = item.findChild ("SOURCE");
    if (source == nullptr)
        return out;

    // A SECTION wraps the real source and shifts its start: SOFFS 1.5 with STARTPOS 2 gives an
    // offset of 3.5 seconds. One level is unwrapped; a SECTION inside a SECTION ends up as
    // unsupported.
    auto type = source->tokens.isEmpty() ? juce::String() : source->tokens[0];
    if (type.equalsIgnoreCase ("SECTION"))
    {
        out.startOffset += std::max (0.0, source->getDouble ("STARTPOS", 0, 0.0));
        source = source->findChild ("SOURCE");
        if (source == nullptr)
            return out;
        type = source->tokens.isEmpty() ? juce::String() : source->tokens[0];
    }

    if (type.equalsIgnoreCase ("MIDI"))
        out.isMidi = true;
    else if (isAudioType (type))
    {
        out.filePath = source->getString ("FILE", 0, {});
        if (out.filePath.isEmpty())
        {
            warnings.add ("An audio item had no file reference and was skipped.");
            return out;
        }
    }
    else
    {
        ++counters.unsupportedSourceItems;
        return out;
    }

    // Set only here, so each earlier return leaves the item invalid, and muted or rate-changed
    // items are counted only if they are kept.
    out.source = source;
    out.valid = true;
    if (out.mute)
        ++counters.mutedItems;
    if (std::abs (out.playRate - 1.0) > 0.000001)
        ++counters.playRateItems;
    return out;
}

juce::var parseReaperMidiEvents (const ReaperChunk& source, double sourceEndBeats, ReaperImportCounters& counters)
{
    // A missing, zero or negative resolution becomes 960, which keeps the divisions below from
    // dividing by zero.
    auto ticksPerQuarter = source.getDouble ("HASDATA", 1, 960.0);
    if (ticksPerQuarter <= 0.0)
        ticksPerQuarter = 960.0;

    struct Open
    {
        double startTick;
        juce::int64 velocity;
    };
    // Notes still sounding, keyed by channel and pitch. The pitch is limited to 0 to 127 only on
    // output, so larger numbers stay distinct here.
    std::map<std::pair<int, juce::int64>, Open> open;
    juce::Array<juce::var> notes;
    double tick = 0.0;

    // Converts ticks to beats: at 960 ticks per quarter, a note from 480 to 1440 starts at 0.5 and
    // lasts 1.0. The shortest duration written is 1/32 beat, 30 ticks at that resolution, so a
    // note that ends where it starts still has a length.
    const auto close = [&] (std::pair<int, juce::int64> key, const Open& note, double endTick)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("note", (int) juce::jlimit<juce::int64> (0, 127, key.second));
        o->setProperty ("velocity", (int) juce::jlimit<juce::int64> (1, 127, note.velocity));
        o->setProperty ("start", note.startTick / ticksPerQuarter);
        o->setProperty ("duration", std::max (0.03125, (endTick - note.startTick) / ticksPerQuarter));
        notes.add (juce::var (o));
    };

    for (const auto& line : source.attributes)
    {
        const bool event = line.key == "E" || line.key == "e" || line.key == "Em" || line.key == "em";
        const bool extended = line.key == "X" || line.key == "x" || line.key == "Xm" || line.key == "xm";
        if ((! event && ! extended) || line.values.isEmpty())
            continue;
        // Times are relative to the previous event, so the step is added before any kind of event
        // is skipped; otherwise all later notes would move earlier.
        tick += readReaperDouble (line.values[0]);
        if (extended)
        {
            ++counters.skippedSysexMetaEvents;
            continue;
        }
        if (line.values.size() < 3)
            continue;

        const bool muted = line.key.endsWithChar ('m');
        const auto status = readHex (line.values[1]);
        const auto pitch = readHex (line.values[2]);
        const auto data2 = line.values.size() > 3 ? readHex (line.values[3]) : 0;
        const auto key = std::make_pair ((int) (status % 16), pitch);
        const auto kind = status & 0xf0;

        if (kind == 0x90 && data2 > 0)
        {
            if (muted)
            {
                ++counters.skippedMutedEvents;
                continue;
            }
            // A second note-on for a sounding key ends the first note at this tick and starts a
            // new one.
            if (auto it = open.find (key); it != open.end())
            {
                close (key, it->second, tick);
                open.erase (it);
            }
            open[key] = { tick, data2 };
        }
        else if (kind == 0x90 || kind == 0x80)
        {
            if (auto it = open.find (key); it != open.end())
            {
                close (key, it->second, tick);
                open.erase (it);
            }
        }
        else if (kind >= 0xa0 && kind <= 0xe0 && ! muted)
            ++counters.skippedControllerEvents;
    }

    // Notes never released run to the end of the used part of the source, or to the last event if
    // that is later, so none ends before it starts.
    const auto endTick = std::max (sourceEndBeats * ticksPerQuarter, tick);
    for (const auto& [key, note] : open)
    {
        close (key, note, endTick);
        ++counters.closedUnterminatedNotes;
    }
    return notes;
}
} // namespace Virodad
