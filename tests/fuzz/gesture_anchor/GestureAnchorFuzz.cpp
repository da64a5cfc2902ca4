// Anchor paths, key and modifier texts of scripted gestures from tutorials and
// control clients: any text parses to an anchor with values in range or to an
// invalid one, twice alike; keys and modifiers never crash and give labels
// only on success.

#include "fuzz/FuzzInput.h"

#include "Common/gestures/GestureAnchors.h"
#include "Common/gestures/GestureParams.h"

#include <cmath>

// The same bytes serve twice: first as plain text for the three anchor parsers and the key and
// modifier readers, then from the start again as JSON.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace Virodad;
    const auto text = VirodadFuzz::textFromBytes (data, size);
    // Input without the prefix is also tried with it, so the fuzzer need not find that word by
    // itself.
    for (const auto& candidate : {text, "pianoroll/" + text})
    {
        const auto a = PianoRollGesture::parseAnchor (candidate);
        // A NaN length fails too, since NaN > 0.0 is false.
        if (a.valid)
            VirodadFuzz::check (a.kind >= 0 && a.kind <= 5 && a.pitch >= 0 && a.pitch <= 127 && std::isfinite (a.beat)
                                    && a.beat >= 0.0 && a.length > 0.0 && std::isfinite (a.length) && a.part >= 0
                                    && a.part <= 2,
                                "a piano-roll anchor out of range");
        // Only validity is compared between the two parses, not the fields.
        VirodadFuzz::check (PianoRollGesture::parseAnchor (candidate).valid == a.valid, "two parses differ");
    }
    for (const auto& candidate : {text, "beats/" + text})
    {
        const auto a = BeatsGesture::parseAnchor (candidate);
        // Kind 0 is exempt from the row and step rules.
        if (a.valid && a.kind != 0)
            VirodadFuzz::check (a.row.isNotEmpty() && a.row == a.row.trim() && a.step >= 0 && a.step <= 999,
                                "a beats anchor out of range");
    }
    for (const auto& candidate : {text, "lanes/" + text})
    {
        const auto a = LanesGesture::parseAnchor (candidate);
        // A bpm of exactly -1 passes as well as a positive finite one; 0, -2 or NaN fails.
        if (a.valid)
            VirodadFuzz::check (a.kind >= 0 && a.kind <= 6 && a.lane >= 0 && a.lane <= 6 && std::isfinite (a.beat)
                                    && a.beat >= 0.0 && (a.bpm == -1.0 || (a.bpm > 0.0 && std::isfinite (a.bpm))),
                                "a lanes anchor out of range");
    }

    juce::KeyPress key;
    juce::String label;
    if (parseGestureKey (text, key, label))
        VirodadFuzz::check (label.isNotEmpty() && key.isValid(), "a key without a label");
    int flags = 0;
    juce::StringArray labels;
    juce::String bad;
    // Masking with ~7 keeps the bits above the lowest three: 5 gives 0 and passes, 8 stays 8 and
    // fails.
    if (parseGestureModifiers (text, flags, labels, bad))
        VirodadFuzz::check ((flags & ~7) == 0, "a modifier flag beyond shift, ctrl and alt");
    const auto json = VirodadFuzz::jsonFromBytes (data, size);
    flags = 0;
    // The result is not checked here; the call only has to return.
    parseGestureModifiers (json, flags, labels, bad);
    gestureNumber (json, "x", 0.0);
    return 0;
}
