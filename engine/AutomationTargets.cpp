/*
 * Turns the text id of an automation lane into a record of what it drives, working on a view of
 * the id's UTF-8 bytes. The order of the tests carries meaning: whole-id table matches come first,
 * then numbered MIDI ids, then slot mix and pan, and last the device parameter forms, so an
 * earlier match hides a later one. A parameter comes out either as an index or as the byte
 * position where its name starts. An id that fits no form comes out as a default record.
 */
#include "engine/AutomationTargets.h"

#include <string_view>

namespace
{
// Every position the parser reports lies after ASCII text only, so byte
// offsets into the UTF-8 form equal character offsets.
std::string_view bytesOf (const juce::String& s) noexcept
{
    // The view borrows the string's own storage, so it is valid only while that string lives
    // unchanged. The byte count leaves out the terminating zero.
    return {s.toRawUTF8(), s.getNumBytesAsUTF8()};
}

// Accepts the ten ASCII digits only, whatever the locale; no byte of a multi-byte UTF-8 character
// can match.
bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

// The one digit-run reader; the juce::String form below reads through it.
bool parseDecimalRange (std::string_view text, size_t begin, size_t end, int& value) noexcept
{
    // An empty run fails here, so an id like "effect::Gain" has no slot.
    if (begin >= end || end > text.size())
        return false;

    // Unsigned, because a run too long for 32 bits then wraps, where a signed int would be
    // undefined. "42" goes 0, 4, 42.
    unsigned int v = 0;
    for (auto i = begin; i < end; ++i)
    {
        if (!isDigit (text[i]))
            return false;
        v = v * 10u + (unsigned int)(text[i] - '0');
    }
    // Written only once the whole run has passed, so a caller's preset value survives a failure.
    value = (int)v;
    return true;
}

bool startsWith (std::string_view text, std::string_view prefix) noexcept
{
    // substr shortens itself at the end of the text, so a text shorter than the prefix compares
    // unequal.
    return text.substr (0, prefix.size()) == prefix;
}

// "<prefix><slot>:<rest>": the slot digits and where rest starts, or false.
bool splitSlot (std::string_view text, size_t prefixLength, int& slot, size_t& restStart) noexcept
{
    // The search starts after the prefix because the prefix holds a colon of its own. In
    // "effect:3:Gain" the prefix length is 7, the colon is found at 8, the slot is 3 and the rest
    // starts at 9.
    const auto colon = text.find (':', prefixLength);
    if (colon == std::string_view::npos || !parseDecimalRange (text, prefixLength, colon, slot))
        return false;
    // May equal the text's size when nothing follows the colon; callers that need a rest test for
    // that.
    restStart = colon + 1;
    return true;
}

// "effect:" and "master_effect:" parameters: a hosted index or a built-in name.
void parseSlotParameter (std::string_view text, size_t prefixLength, int& slotOut, int& indexOut,
                         int& nameStartOut) noexcept
{
    int slot = -1;
    size_t rest = 0;
    // An id that stops at its slot colon names no parameter, so the outputs, the slot included,
    // keep the caller's values.
    if (!splitSlot (text, prefixLength, slot, rest) || rest >= text.size())
        return;

    slotOut = slot;
    int index = -1;
    // Only digits up to the very end make an index: "effect:2:15" gives index 15, while
    // "effect:2:15ms" gives a name starting at byte 9.
    if (parseDecimalRange (text, rest, text.size(), index))
        indexOut = index;
    else
        nameStartOut = (int)rest;
}

struct ExactTarget
{
    std::string_view id;
    int kind;
};

// Both spellings of a track target share one kind. trackTargetAlias keeps its own list of the bare
// names, so a target added here in two spellings has to be added there too.
constexpr ExactTarget trackAndInstrumentTargets[] = {
    {"volume", ParsedAutomationTarget::trackVolume},
    {"track:volume", ParsedAutomationTarget::trackVolume},
    {"pan", ParsedAutomationTarget::trackPan},
    {"track:pan", ParsedAutomationTarget::trackPan},
    {"surround:az", ParsedAutomationTarget::surroundAzimuth},
    {"track:surround:az", ParsedAutomationTarget::surroundAzimuth},
    {"surround:el", ParsedAutomationTarget::surroundElevation},
    {"track:surround:el", ParsedAutomationTarget::surroundElevation},
    {"surround:width", ParsedAutomationTarget::surroundWidth},
    {"track:surround:width", ParsedAutomationTarget::surroundWidth},
    {"surround:lfe", ParsedAutomationTarget::surroundLfe},
    {"track:surround:lfe", ParsedAutomationTarget::surroundLfe},
    {"instrument:midi:pitch", ParsedAutomationTarget::midiPitchWheel},
    {"instrument:midi:modwheel", ParsedAutomationTarget::midiModWheel},
    {"instrument:midi:aftertouch", ParsedAutomationTarget::midiAftertouch},
};

// The hyphen keeps the two post ids clear of the "instrument:" prefix, so they cannot be read as
// device parameters.
constexpr ExactTarget masterAndPostTargets[] = {
    {"master:volume", ParsedAutomationTarget::masterVolume},
    {"master:pan", ParsedAutomationTarget::masterPan},
    {"instrument-post-volume", ParsedAutomationTarget::instrumentPostVolume},
    {"instrument-post-pan", ParsedAutomationTarget::instrumentPostPan},
};

// N comes from the array, so a table can grow without a count to update. The result -1 cannot
// clash with a kind, since those start at 0.
template <size_t N> int exactKind (std::string_view text, const ExactTarget (&table)[N]) noexcept
{
    for (const auto& t : table)
        if (text == t.id)
            return t.kind;
    return -1;
}

// Some of these begin with others: instrumentPrefix opens the three above it, and
// instrumentMidiPrefix opens the first two. The parser therefore has to test the longer ones
// first.
constexpr std::string_view polyAftertouchPrefix = "instrument:midi:poly_aftertouch:";
constexpr std::string_view controllerPrefix = "instrument:midi:cc:";
constexpr std::string_view instrumentMidiPrefix = "instrument:midi:";
constexpr std::string_view instrumentPrefix = "instrument:";
constexpr std::string_view effectPrefix = "effect:";
constexpr std::string_view masterEffectPrefix = "master_effect:";
constexpr std::string_view midiEffectPrefix = "midi_effect:";
} // namespace

// Device parameters leave kind at parameterOrNone, the same as an unknown id; the slot, index and
// name fields tell the two apart.
ParsedAutomationTarget parseAutomationTarget (const juce::String& id) noexcept
{
    ParsedAutomationTarget t;
    const auto text = bytesOf (id);

    // No later test would accept this prefix, so the early exit saves work without changing the
    // result.
    if (startsWith (text, "singer:"))
        return t;

    if (const auto kind = exactKind (text, trackAndInstrumentTargets); kind >= 0)
    {
        t.kind = kind;
        return t;
    }

    int number = -1;
    // The number is not limited here: "instrument:midi:cc:200" yields 200, and
    // addAutomationMidiMessage brings it into 0..127.
    if (startsWith (text, polyAftertouchPrefix) && parseDecimalRange (text, polyAftertouchPrefix.size(), text.size(), number))
    {
        t.kind = ParsedAutomationTarget::midiPolyAftertouch;
        t.midiNumber = number;
        return t;
    }
    if (startsWith (text, controllerPrefix) && parseDecimalRange (text, controllerPrefix.size(), text.size(), number))
    {
        t.kind = ParsedAutomationTarget::midiController;
        t.midiNumber = number;
        return t;
    }
    // Stops ids such as "instrument:midi:cc:x", which the "instrument:" branch below would
    // otherwise take for a parameter named "midi:cc:x".
    if (startsWith (text, instrumentMidiPrefix))
        return t;

    if (const auto kind = exactKind (text, masterAndPostTargets); kind >= 0)
    {
        t.kind = kind;
        return t;
    }

    int slot = -1;
    bool isMix = false;
    // Has to run before the parameter branches, or "effect:3:slot_mix" would become a parameter of
    // slot 3 named "slot_mix".
    if (parseSlotMixPanTarget (id, effectPrefix.data(), (int)effectPrefix.size(), slot, isMix))
    {
        t.kind = isMix ? ParsedAutomationTarget::effectSlotMix : ParsedAutomationTarget::effectSlotPan;
        t.effectSlot = slot;
        return t;
    }
    // Prefixes are matched from the first byte, so the "effect:" call above cannot take a
    // "master_effect:" id.
    if (parseSlotMixPanTarget (id, masterEffectPrefix.data(), (int)masterEffectPrefix.size(), slot, isMix))
    {
        t.kind = isMix ? ParsedAutomationTarget::masterEffectSlotMix : ParsedAutomationTarget::masterEffectSlotPan;
        t.masterEffectSlot = slot;
        return t;
    }

    // "instrument:12" gives index 12 and "instrument:Cutoff" a name starting at byte 11; the bare
    // prefix gives neither.
    if (startsWith (text, instrumentPrefix) && text.size() > instrumentPrefix.size())
    {
        int index = -1;
        if (parseDecimalRange (text, instrumentPrefix.size(), text.size(), index))
            t.instrumentParamIndex = index;
        else
            t.instrumentParamNameStart = (int)instrumentPrefix.size();
    }
    else if (startsWith (text, effectPrefix))
    {
        parseSlotParameter (text, effectPrefix.size(), t.effectSlot, t.effectParamIndex, t.effectParamNameStart);
    }
    else if (startsWith (text, masterEffectPrefix))
    {
        parseSlotParameter (text, masterEffectPrefix.size(), t.masterEffectSlot, t.masterEffectParamIndex,
                            t.masterEffectParamNameStart);
    }
    else if (startsWith (text, midiEffectPrefix))
    {
        size_t rest = 0;
        // MIDI effects have no index field, so digits are kept as a name too: "midi_effect:1:5"
        // gives slot 1 and name start 14.
        if (splitSlot (text, midiEffectPrefix.size(), slot, rest) && rest < text.size())
        {
            t.midiEffectSlot = slot;
            t.midiEffectParamNameStart = (int)rest;
        }
    }
    return t;
}

bool parseSlotMixPanTarget (const juce::String& id, const char* prefix, int prefixLength, int& slot,
                            bool& isMix) noexcept
{
    const auto text = bytesOf (id);
    // The length alone bounds the prefix, which need not be zero-terminated. The null test comes
    // first because the comparison would read through the pointer.
    if (prefix == nullptr || prefixLength < 0 || !startsWith (text, {prefix, (size_t)prefixLength}))
        return false;

    int parsedSlot = -1;
    size_t rest = 0;
    if (!splitSlot (text, (size_t)prefixLength, parsedSlot, rest))
        return false;

    const auto tail = text.substr (rest);
    if (tail != "slot_mix" && tail != "slot_pan")
        return false;

    // Both outputs are written after the last check, so a false return leaves them as they were.
    slot = parsedSlot;
    isMix = tail == "slot_mix";
    return true;
}

bool parseDecimalRange (const juce::String& text, int begin, int end, int& value) noexcept
{
    // Positions count characters; a digit is one byte, so the digits' bytes
    // are the run from the begin character's byte on.
    if (begin < 0 || begin >= end || end > text.length())
        return false;
    // Adding to the character pointer steps over whole characters. For "é42" with begin 1 and end
    // 3 it lands on byte 2, and bytes 2 and 3 are read as 42.
    const auto start = text.getCharPointer() + begin;
    const auto offset = (size_t)(start.getAddress() - text.toRawUTF8());
    return parseDecimalRange (bytesOf (text), offset, offset + (size_t)(end - begin), value);
}

bool automationTargetNameEquals (const juce::String& id, int nameStart, const juce::String& name) noexcept
{
    const auto text = bytesOf (id);
    // The -1 of an unset name field fails here. A start equal to the size is allowed and matches
    // only an empty name.
    if (nameStart < 0 || (size_t)nameStart > text.size())
        return false;
    return text.substr ((size_t)nameStart) == bytesOf (name);
}

juce::String trackTargetAlias (const juce::String& id)
{
    static constexpr const char* bareTrackTargets[] = {"volume", "pan", "surround:az", "surround:el", "surround:width",
                                                       "surround:lfe"};
    const bool prefixed = id.startsWith ("track:");
    const auto bare = prefixed ? id.substring (6) : id;
    // "pan" gives "track:pan" and the reverse. Only one prefix is stripped, so "track:track:pan"
    // finds no match and gives an empty string.
    for (const auto* name : bareTrackTargets)
        if (bare == name)
            return prefixed ? bare : "track:" + bare;
    return {};
}
