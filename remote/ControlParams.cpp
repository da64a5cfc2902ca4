/*
 * Reads loosely typed JSON parameters into C++ values. Most lookups go through findProperty, which
 * treats null as absent; readControlParam does its own lookup because it hands null on as void.
 * The strict readers demand a JSON type and leave their output untouched on failure, while the
 * loose ones convert what they find or take a default. The two kind parsers share one word
 * matcher, and the note list is built from the loose readers plus range limits.
 */
#include "remote/ControlParams.h"

#include "remote/ControlReplies.h"
#include "store/TimelineLimits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Virodad
{
namespace
{
// The result points into the params object itself, so it is valid only while that object lives and
// is not changed.
const juce::var* findProperty (const juce::var& params, const juce::Identifier& name)
{
    auto* object = params.getDynamicObject();
    if (object == nullptr)
        return nullptr;
    auto* value = object->getProperties().getVarPointer (name);
    if (value == nullptr || value->isVoid() || value->isUndefined())
        return nullptr;
    return value;
}

bool readKind (const juce::var& value, int& out, std::initializer_list<std::pair<const char*, int>> words, int maxKind)
{
    if (value.isVoid() || value.isUndefined())
    {
        out = 0;
        return true;
    }
    if (isNumericValue (value))
    {
        // A double is truncated before the range check: 2.9 is read as kind 2, while 4 is refused
        // when maxKind is 3.
        const auto kind = jsonNumberToInt64 (value);
        if (kind < 0 || kind > maxKind)
            return false;
        out = static_cast<int> (kind);
        return true;
    }
    if (! value.isString())
        return false;
    // " Drums " matches "drums"; the words in the callers' tables must therefore be lower case.
    const auto word = value.toString().trim().toLowerCase();
    for (const auto& [text, kind] : words)
        if (word == text)
        {
            out = kind;
            return true;
        }
    return false;
}
} // namespace

juce::int64 jsonNumberToInt64 (const juce::var& number)
{
    if (number.isDouble())
    {
        // The limit sits just under 2^63, about 9.223e18. The comparison is negated so that NaN,
        // which fails every comparison, also ends at 0.
        const auto value = static_cast<double> (number);
        // beyond the 64-bit range (or NaN) the conversion would be undefined
        if (! (std::abs (value) < 9.2e18))
            return 0;
        return static_cast<juce::int64> (value);
    }
    return static_cast<juce::int64> (number);
}

// A null property comes back as void, not as the fallback, so a caller with a non-void fallback
// can tell an explicit null from a missing name.
juce::var readControlParam (const juce::var& params, const juce::Identifier& name, const juce::var& fallback)
{
    auto* object = params.getDynamicObject();
    if (object == nullptr)
        return fallback;
    auto* value = object->getProperties().getVarPointer (name);
    if (value == nullptr)
        return fallback;
    if (value->isUndefined())
        return {};
    return *value;
}

juce::var readControlParamVar (const juce::var& params, const juce::Identifier& name)
{
    return readControlParam (params, name, {});
}

double readControlParamDouble (const juce::var& params, const juce::Identifier& name, double fallback)
{
    const auto* value = findProperty (params, name);
    if (value == nullptr)
        return fallback;
    // a text such as "nan" or "inf" converts to a value nothing downstream can use
    const auto number = static_cast<double> (*value);
    return std::isfinite (number) ? number : fallback;
}

// A missing name and an empty text look the same here; hasControlParam tells them apart.
juce::String readControlParamText (const juce::var& params, const juce::Identifier& name)
{
    const auto* value = findProperty (params, name);
    return value != nullptr ? value->toString() : juce::String();
}

bool hasControlParam (const juce::var& params, const juce::Identifier& name)
{
    return findProperty (params, name) != nullptr;
}

bool readStrictNumber (const juce::var& params, const juce::Identifier& name, double& out)
{
    const auto* value = findProperty (params, name);
    if (value == nullptr || ! isNumericValue (*value))
        return false;
    out = static_cast<double> (*value);
    return true;
}

bool readStrictText (const juce::var& params, const juce::Identifier& name, juce::String& out)
{
    const auto* value = findProperty (params, name);
    if (value == nullptr || ! value->isString())
        return false;
    auto text = value->toString().trim();
    // Tested after trimming, so a text of blanks is refused like an empty one.
    if (text.isEmpty())
        return false;
    out = text;
    return true;
}

bool readBoolValueParam (const juce::var& params, bool& out)
{
    const auto* value = findProperty (params, "value");
    if (value == nullptr || ! value->isBool())
        return false;
    out = static_cast<bool> (*value);
    return true;
}

bool readLooseBool (const juce::var& params, const juce::Identifier& name, bool fallback)
{
    const auto* value = findProperty (params, name);
    return value != nullptr ? static_cast<bool> (*value) : fallback;
}

int readLooseInt (const juce::var& params, const juce::Identifier& name, int fallback)
{
    const auto* value = findProperty (params, name);
    if (value == nullptr)
        return fallback;
    // Wide values are clamped rather than cast straight to int, which would wrap or be undefined:
    // 3000000000 becomes 2147483647, and 2.7 becomes 2.
    if (value->isDouble() || value->isInt64())
        return static_cast<int> (juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                                          jsonNumberToInt64 (*value)));
    return static_cast<int> (*value);
}

bool parseTrackKind (const juce::var& value, int& out)
{
    return readKind (value, out,
                     {{"instrument", 0}, {"midi", 0}, {"sample", 1}, {"audio", 1}, {"beats", 2}, {"drums", 2},
                      {"drum", 2}, {"bus", 3}},
                     3);
}

// The numbers differ from the track kinds: "beats" is 3 here but 2 in parseTrackKind, so a kind
// from one must not be used as the other.
bool parseContentKind (const juce::var& value, int& out)
{
    return readKind (value, out,
                     {{"notes", 0}, {"midi", 0}, {"sample", 1}, {"audio", 1}, {"automation", 2}, {"beats", 3},
                      {"drums", 3}, {"drum", 3}},
                     3);
}

// Builds fresh note objects, so properties other than the five set here are dropped and the
// sender's objects stay unchanged.
juce::var normaliseNoteList (const juce::var& value)
{
    juce::Array<juce::var> notes;
    if (auto* list = value.getArray())
        for (const auto& element : *list)
        {
            if (element.getDynamicObject() == nullptr)
                continue;
            auto* note = new juce::DynamicObject();
            // Out-of-range values are moved to the nearest limit: note 200 becomes 127, and
            // velocity 0 becomes 1.
            note->setProperty ("note", juce::jlimit (0, 127, readLooseInt (element, "note", 60)));
            note->setProperty ("velocity", juce::jlimit (1, 127, readLooseInt (element, "velocity", 100)));
            // On the timeline, however far off or long the sender made it.
            const auto start = VirodadStore::limitTimelineBeat (readControlParamDouble (element, "start", 0.0));
            note->setProperty ("start", start);
            // The length limit takes the start already limited above, so the start has to be
            // settled first.
            note->setProperty ("duration", VirodadStore::limitTimelineLength (start, readControlParamDouble (element, "duration", 1.0), 0.03125));
            note->setProperty ("pan", juce::jlimit (-1.0, 1.0, readControlParamDouble (element, "pan", 0.0)));
            notes.add (juce::var (note));
        }
    return notes;
}
bool isTimelineBeat (double beat)
{
    // The finite test is needed because minus infinity would pass the comparison on its own.
    return std::isfinite (beat) && beat <= VirodadStore::maxTimelineBeats;
}

juce::var offTimelineBeat (const juce::String& what)
{
    return makeControlError ("INVALID_PARAM", what + " must lie within the first "
                                                  + juce::String (static_cast<juce::int64> (VirodadStore::maxTimelineBeats)) + " beats");
}

bool isUnsetSentinel (double value)
{
    return std::abs (value + 1.0) <= 1.0e-9;
}
} // namespace Virodad
