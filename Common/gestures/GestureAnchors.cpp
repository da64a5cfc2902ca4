/*
 * Turns the text path of a place in one of three editors into an Anchor. The three parsers share
 * one course: check the encoding and the prefix, cut the prefix off, split the rest at "/", then
 * choose the kind from the number of parts and the keywords among them. The piano roll and beats
 * parsers first compare the whole rest with a list of control names. A refused text returns early
 * with valid still false, but kind, pitch, lane or beat may already be filled in by then, so valid
 * has to be read before the other fields.
 */
#include "Common/gestures/GestureAnchors.h"

#include "Common/StrictUtf8.h"

#include <cmath>
#include <cstring>

namespace Virodad
{
namespace
{
// Malformed text from outside makes JUCE's string code read past its end.
bool readableAfter (const juce::String& text, const char* prefix)
{
    // The order matters: strlen just looks for the terminating zero, and startsWith decodes
    // characters, so it runs after the encoding check has passed.
    return isStrictUtf8 (text.toRawUTF8(), std::strlen (text.toRawUTF8())) && text.startsWith (prefix);
}

juce::StringArray splitParts (const juce::String& rest)
{
    // Empty parts are kept, so "note//beat/4" gives four parts with an empty second one and "key/"
    // gives two. The parsers rely on this to refuse doubled and trailing slashes.
    juce::StringArray parts;
    if (rest.isNotEmpty())
        parts.addTokens (rest, "/", {});
    return parts;
}

bool isDecimal (const juce::String& text)
{
    // The dots are counted by how much shorter the text gets without them: "1.2.3" loses two
    // characters and is refused. ".5" and "5." pass, a lone "." has no digit and fails. Signs and
    // exponents are refused too, so a beat read through here is not negative.
    const auto dots = text.length() - text.removeCharacters (".").length();
    return text.containsOnly ("0123456789.") && dots <= 1 && text.containsAnyOf ("0123456789");
}

bool readPitch (const juce::String& text, int& pitch)
{
    // The length limit comes before the conversion, so getIntValue cannot overflow. "007" reads as
    // 7, "127" passes, "128" fails.
    if (text.isEmpty() || text.length() > 3 || ! text.containsOnly ("0123456789") || text.getIntValue() > 127)
        return false;
    pitch = text.getIntValue();
    return true;
}

bool readBeat (const juce::String& text, double& beat)
{
    if (! isDecimal (text))
        return false;
    beat = text.getDoubleValue();
    return std::isfinite (beat); // hundreds of digits overflow
}

bool readLaneNumber (const juce::String& text, double& value)
{
    // Ten characters include the dot: "1234567.25" just fits. A longer text leaves value
    // untouched.
    return text.length() <= 10 && readBeat (text, value);
}

bool isOneOf (const juce::String& text, std::initializer_list<const char*> names)
{
    for (const auto* name : names)
        if (text == name)
            return true;
    return false;
}
} // namespace

namespace PianoRollGesture
{
Anchor parseAnchor (const juce::String& text)
{
    Anchor a;
    if (! readableAfter (text, "pianoroll/"))
        return a;
    // 10 is the length of "pianoroll/".
    const auto rest = text.substring (10);
    // Control names are compared before the split because some contain a "/" themselves. A bare
    // "grid" or "velocity" is a control, while "grid/60/beat/4" goes on to the forms below. The
    // kind stays at its default, control.
    if (isOneOf (rest, {"tool/pencil", "tool/multitool", "tool/knife", "tool/erase", "tool/mute", "cut", "copy", "paste",
                        "chord", "snap", "quantize", "quantize/options", "stretch", "arp", "ghost", "harmony", "play",
                        "zoomfit", "lane", "toolbar", "grid", "keys", "velocity"}))
    {
        a.valid = true;
        a.name = rest;
        return a;
    }
    const auto parts = splitParts (rest);
    if (parts.isEmpty() || parts.contains ({}))
        return a;
    if (parts.size() == 2 && parts[0] == "key")
    {
        a.kind = Anchor::key;
        a.valid = readPitch (parts[1], a.pitch);
        return a;
    }
    // The remaining forms all begin with head, pitch, "beat" and a number. For
    // "note/60/beat/4/right" this stores pitch 60 and beat 4, and the five parts then lead to the
    // notePart branch with part 2.
    if (parts.size() < 4 || parts[2] != "beat" || ! readPitch (parts[1], a.pitch) || ! readBeat (parts[3], a.beat))
        return a;
    const auto& head = parts[0];
    if ((head == "grid" || head == "velocity") && parts.size() == 4)
    {
        a.kind = head == "grid" ? Anchor::gridPoint : Anchor::velocityBar;
        a.valid = true;
    }
    else if (head == "note" && parts.size() == 4)
    {
        a.kind = Anchor::note;
        a.valid = true;
    }
    else if (head == "note" && parts.size() == 6 && parts[4] == "len")
    {
        a.kind = Anchor::note;
        // "note/60/beat/4/len/0.5" gives length 0.5, and a length of 0 is refused. Without "len"
        // the field keeps its default of one beat.
        a.valid = readBeat (parts[5], a.length) && a.length > 0.0;
    }
    else if (head == "note" && parts.size() == 5 && isOneOf (parts[4], {"body", "left", "right"}))
    {
        a.kind = Anchor::notePart;
        // isOneOf has admitted just three words, so the last case can only be "right".
        a.part = parts[4] == "body" ? 0 : parts[4] == "left" ? 1 : 2;
        a.valid = true;
    }
    return a;
}
} // namespace PianoRollGesture

namespace BeatsGesture
{
Anchor parseAnchor (const juce::String& text)
{
    Anchor a;
    if (! readableAfter (text, "beats/"))
        return a;
    const auto rest = text.substring (6);
    if (isOneOf (rest, {"play", "kit", "newkit", "savekit", "pattern", "newpattern", "savepattern", "clear",
                        "tool/pencil", "tool/velocity", "tool/pan", "tool/select", "steps/remove", "steps/add", "repeat",
                        "adddrum", "gain", "settings", "toolbar", "grid", "rows"}))
    {
        a.valid = true;
        a.name = rest;
        return a;
    }
    const auto parts = splitParts (rest);
    if (parts.isEmpty())
        return a;
    // A part of blanks counts as empty here, since the row name is trimmed below and would end up
    // as an empty name.
    for (const auto& part : parts)
        if (part.trim().isEmpty())
            return a;
    // Three digits at most, so 0 to 999 parse; whether the pattern has such a step is not checked
    // here. containsOnly accepts an empty text, which the loop above has already refused.
    const auto isStepNumber = [] (const juce::String& n) { return n.length() <= 3 && n.containsOnly ("0123456789"); };
    if (parts[0] == "step" && (parts.size() == 3 || (parts.size() == 4 && parts[3] == "value")))
    {
        if (! isStepNumber (parts[2]))
            return a;
        // "step/Kick/3" is the cell, "step/Kick/3/value" its value; both give row "Kick" and step
        // 3.
        a.kind = parts.size() == 4 ? Anchor::stepValue : Anchor::stepCell;
        a.row = parts[1].trim();
        a.step = parts[2].getIntValue();
        a.valid = true;
    }
    else if (parts[0] == "row" && parts.size() == 2)
    {
        a.kind = Anchor::wholeRow;
        a.row = parts[1].trim();
        a.valid = true;
    }
    else if (parts[0] == "row" && parts.size() == 3
             && isOneOf (parts[2], {"name", "arrow", "color", "note", "pitch", "vol", "pan", "mute", "solo"}))
    {
        a.kind = Anchor::rowPart;
        a.row = parts[1].trim();
        a.part = parts[2];
        a.valid = true;
    }
    return a;
}
} // namespace BeatsGesture

namespace LanesGesture
{
const juce::StringArray& laneNames()
{
    // Built once, at the first call. The position of a name is used directly as the Lane value, so
    // the list and the enum must change together.
    static const juce::StringArray names {"ruler", "markers", "signatures", "tempo", "harmony", "chords", "scale"};
    return names;
}

Anchor parseAnchor (const juce::String& text)
{
    Anchor a;
    if (! readableAfter (text, "lanes/"))
        return a;
    const auto parts = splitParts (text.substring (6));
    if (parts.isEmpty())
        return a;
    // Stricter than the beats parser: blanks around a part refuse the text instead of being
    // trimmed off.
    for (const auto& part : parts)
        if (part.isEmpty() || part != part.trim())
            return a;

    if (parts.size() == 2 && parts[0] == "header")
    {
        a.lane = laneNames().indexOf (parts[1]);
        a.kind = Anchor::header;
        // Headers exist for lanes 0 to 4. "header/chords" finds lane 5 and an unknown name gives
        // -1, and both stay invalid.
        a.valid = a.lane >= Anchor::ruler && a.lane <= Anchor::harmony;
        return a;
    }
    a.lane = laneNames().indexOf (parts[0]);
    if (a.lane < 0)
        return a;
    if (parts.size() == 1)
    {
        a.kind = Anchor::wholeLane;
        a.valid = true;
        return a;
    }
    // Tested before the number check below, because these two forms have two parts and no beat.
    if (a.lane == Anchor::markers && parts.size() == 2 && (parts[1] == "start" || parts[1] == "end"))
    {
        a.kind = parts[1] == "start" ? Anchor::markersStart : Anchor::markersEnd;
        a.valid = true;
        return a;
    }
    if (parts.size() < 3 || ! readLaneNumber (parts[2], a.beat))
        return a;

    if (parts[1] == "at")
    {
        // The ruler and the harmony lane have no items to address.
        if (a.lane == Anchor::ruler || a.lane == Anchor::harmony)
            return a;
        if (parts.size() == 3)
        {
            a.kind = Anchor::item;
            a.valid = true;
        }
        else if (parts.size() == 4
                 && ((a.lane == Anchor::chords && (parts[3] == "start" || parts[3] == "end"))
                     || (a.lane == Anchor::tempo && parts[3] == "curve")))
        {
            a.kind = Anchor::itemPart;
            a.part = parts[3];
            a.valid = true;
        }
        return a;
    }
    if (parts[1] == "beat" && a.lane != Anchor::harmony)
    {
        a.kind = Anchor::spot;
        if (a.lane == Anchor::tempo)
        {
            // Read into a local so that a.bpm keeps its -1 unless the whole form is right.
            // "tempo/beat/4/bpm/120" has five parts and gives beat 4 and bpm 120; a tempo of 0 is
            // refused, and so is a tempo spot without a value.
            double bpm = 0.0;
            a.valid = parts.size() == 5 && parts[3] == "bpm" && readLaneNumber (parts[4], bpm) && bpm > 0.0;
            if (a.valid)
                a.bpm = bpm;
        }
        else
            a.valid = parts.size() == 3;
    }
    return a;
}
} // namespace LanesGesture
} // namespace Virodad
