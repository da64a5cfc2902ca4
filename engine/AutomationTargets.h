#pragma once

#include <juce_core/juce_core.h>

// Automation target ids: the text a lane uses to name what it drives, and
// the small record the engine parses it into. Parsing never allocates, so
// the audio thread may parse ids while it gathers a block's values.

struct ParsedAutomationTarget
{
    enum Kind : int
    {
        parameterOrNone = 0, // a device parameter (see the slot fields) or nothing
        trackVolume = 1,
        trackPan = 2,
        surroundAzimuth = 3,
        surroundElevation = 4,
        surroundWidth = 5,
        surroundLfe = 6,
        midiPitchWheel = 7,
        midiModWheel = 8,
        midiAftertouch = 9,
        midiPolyAftertouch = 10,
        midiController = 11,
        masterVolume = 12,
        masterPan = 13,
        instrumentPostVolume = 14,
        instrumentPostPan = 15,
        effectSlotMix = 16,
        effectSlotPan = 17,
        masterEffectSlotMix = 18,
        masterEffectSlotPan = 19
    };

    int kind = parameterOrNone;
    int midiNumber = -1;
    int instrumentParamIndex = -1;
    int instrumentParamNameStart = -1;
    int effectSlot = -1;
    int effectParamIndex = -1;
    int effectParamNameStart = -1;
    int masterEffectSlot = -1;
    int masterEffectParamIndex = -1;
    int masterEffectParamNameStart = -1;
    int midiEffectSlot = -1;
    int midiEffectParamNameStart = -1;

    bool operator== (const ParsedAutomationTarget&) const = default;
};

// Name fields hold where the parameter name starts in the id text; the
// caller keeps the id alive while it uses the record.
ParsedAutomationTarget parseAutomationTarget (const juce::String& id) noexcept;

// True for prefix, slot digits, ":" and exactly "slot_mix" or "slot_pan".
bool parseSlotMixPanTarget (const juce::String& id, const char* prefix, int prefixLength, int& slot,
                            bool& isMix) noexcept;

// True when [begin, end) is a non-empty run of decimal digits inside the text;
// value is their number (no sign, no overflow check).
bool parseDecimalRange (const juce::String& text, int begin, int end, int& value) noexcept;

// Whether the id text from nameStart to its end equals the name.
bool automationTargetNameEquals (const juce::String& id, int nameStart, const juce::String& name) noexcept;

// The other spelling of a track's own target: "volume" and "track:volume" drive
// the same thing, as do pan and the surround targets; empty for any other id.
juce::String trackTargetAlias (const juce::String& id);
