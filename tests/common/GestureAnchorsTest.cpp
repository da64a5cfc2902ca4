/*
 * Parses the text forms used to address gestures and compares each parsed field with a table row.
 * Slash-separated paths become anchors for the piano roll, the beats grid and the lanes, each with
 * its own parser and its own numbering of kinds. The remaining tests turn key and modifier texts
 * into flags and labels, and read typed values out of a parameter object. Rejected paths and keys
 * are checked only for being rejected, so their other fields carry no meaning.
 */
#include "Common/gestures/GestureAnchors.h"
#include "Common/gestures/GestureParams.h"

#include <gtest/gtest.h>

namespace
{
using namespace Virodad;

TEST (GestureAnchors, PianoRollPaths)
{
    struct Case
    {
        const char* text;
        bool valid;
        // The rows use kind 0 for a tool, 1 for a key, 2 for a grid position, 3 for a note, 4 for
        // a part of a note and 5 for a velocity bar. The kind numbers of the other two parsers
        // mean different things.
        int kind, pitch;
        double beat, length;
        // 0 for the body and 2 for the right edge; paths that name no part also give 0.
        int part;
    };
    // A pitch runs from 0 to 127 and may have a leading zero, so "060" is 60 and "128" is
    // rejected. A beat may lack digits on one side of the dot, as in ".5" and "4.", but not on
    // both. A length left out is 1.0, and an explicit length of 0 rejects the whole path. A part
    // such as "body" is accepted after a note but not after a grid position.
    const Case cases[] = {
        {"pianoroll/note/60/beat/4", true, 3, 60, 4.0, 1.0, 0},
        {"pianoroll/note/60/beat/4/len/0", false, 0, 0, 0, 0, 0},
        {"pianoroll/note/60/beat/4/len/2.5", true, 3, 60, 4.0, 2.5, 0},
        {"pianoroll/note/128/beat/4/body", false, 0, 0, 0, 0, 0},
        {"pianoroll/note/060/beat/4/body", true, 4, 60, 4.0, 1.0, 0},
        {"pianoroll/note/60/beat/4/right", true, 4, 60, 4.0, 1.0, 2},
        {"pianoroll/note/1000/beat/4/left", false, 0, 0, 0, 0, 0},
        {"pianoroll/grid/60/beat/4.5", true, 2, 60, 4.5, 1.0, 0},
        {"pianoroll/grid/60/beat/.5", true, 2, 60, 0.5, 1.0, 0},
        {"pianoroll/grid/60/beat/4.", true, 2, 60, 4.0, 1.0, 0},
        {"pianoroll/grid/60/beat/4.5.1", false, 0, 0, 0, 0, 0},
        {"pianoroll/grid/60/beat/.", false, 0, 0, 0, 0, 0},
        {"pianoroll/grid/60/beat/-1", false, 0, 0, 0, 0, 0},
        {"pianoroll/grid/60/beat/4/body", false, 0, 0, 0, 0, 0},
        {"pianoroll/velocity/64/beat/2", true, 5, 64, 2.0, 1.0, 0},
        {"pianoroll/key/127", true, 1, 127, 0.0, 1.0, 0},
        {"pianoroll/key/-1", false, 0, 0, 0, 0, 0},
        {"pianoroll/tool/pencil", true, 0, 0, 0.0, 1.0, 0},
        {"pianoroll/tool/brush", false, 0, 0, 0, 0, 0},
        {"PianoRoll/grid", false, 0, 0, 0, 0, 0},
        {"pianoroll/", false, 0, 0, 0, 0, 0},
        {"pianoroll/note//beat/4", false, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        const auto a = PianoRollGesture::parseAnchor (c.text);
        EXPECT_EQ (a.valid, c.valid) << c.text;
        // Rows that expect a rejection hold filler zeros, so comparing them would prove nothing. A
        // wrong verdict has already been reported by the check above.
        if (! c.valid || ! a.valid)
            continue;
        EXPECT_EQ (a.kind, c.kind) << c.text;
        EXPECT_EQ (a.pitch, c.pitch) << c.text;
        EXPECT_DOUBLE_EQ (a.beat, c.beat) << c.text;
        EXPECT_DOUBLE_EQ (a.length, c.length) << c.text;
        EXPECT_EQ (a.part, c.part) << c.text;
    }
    // The name keeps its inner slash, so a control can be addressed by more than one segment.
    EXPECT_EQ (PianoRollGesture::parseAnchor ("pianoroll/quantize/options").name, "quantize/options");
}

TEST (GestureAnchors, BeatsPaths)
{
    struct Case
    {
        const char* text;
        bool valid;
        int kind;
        const char* row;
        int step;
        // Holds the expected name for kind 0 and the expected part for the other kinds.
        const char* partOrName;
    };
    // Row names are trimmed, so " Kick " matches "Kick", and a blank one is rejected. They stay
    // text even when numeric: in "beats/step/2/015" the row is "2" and the step is the number 15.
    // A trailing "value" changes the kind from 1 to 2 and leaves the part empty.
    const Case cases[] = {
        {"beats/step/ Kick /3", true, 1, "Kick", 3, ""},
        {"beats/step/Kick/3/value", true, 2, "Kick", 3, ""},
        {"beats/step/2/015", true, 1, "2", 15, ""},
        {"beats/step/Kick/1000", false, 0, "", 0, ""},
        {"beats/step/Kick/x", false, 0, "", 0, ""},
        {"beats/step/ /3", false, 0, "", 0, ""},
        {"beats/row/Kick/vol", true, 4, "Kick", 0, "vol"},
        {"beats/row/Kick/volume", false, 0, "", 0, ""},
        {"beats/row/Snare", true, 3, "Snare", 0, ""},
        {"beats/tool/pan", true, 0, "", 0, "tool/pan"},
        {"beats/rows", true, 0, "", 0, "rows"},
        {"beats/nothing", false, 0, "", 0, ""},
        {"Beats/play", false, 0, "", 0, ""},
    };
    for (const auto& c : cases)
    {
        const auto a = BeatsGesture::parseAnchor (c.text);
        EXPECT_EQ (a.valid, c.valid) << c.text;
        if (! c.valid || ! a.valid)
            continue;
        EXPECT_EQ (a.kind, c.kind) << c.text;
        EXPECT_EQ (a.row, c.row) << c.text;
        EXPECT_EQ (a.step, c.step) << c.text;
        EXPECT_EQ (a.kind == 0 ? a.name : a.part, c.partOrName) << c.text;
    }
}

TEST (GestureAnchors, LanesPaths)
{
    struct Case
    {
        const char* text;
        bool valid;
        // In these rows lane 0 is the ruler, 1 markers, 2 signatures, 3 tempo and 5 chords.
        int kind, lane;
        // The bpm is -1 when the path carries none, which cannot be confused with a real tempo
        // because 0 is already rejected.
        double beat, bpm;
        const char* part;
    };
    // What may follow a lane depends on the lane. A beat on the tempo lane needs a bpm, while the
    // ruler and markers take a beat alone. The ruler has no "at" form, "curve" belongs to tempo
    // and not to chords, and "start" works for markers but not for tempo. Numbers are not trimmed,
    // so "at/ 4" fails.
    const Case cases[] = {
        {"lanes/tempo/beat/8", false, 0, 0, 0, 0, ""},
        {"lanes/tempo/beat/8/bpm/120", true, 2, 3, 8.0, 120.0, ""},
        {"lanes/tempo/beat/8/bpm/0", false, 0, 0, 0, 0, ""},
        {"lanes/markers/beat/2.5", true, 2, 1, 2.5, -1.0, ""},
        {"lanes/harmony/at/4", false, 0, 0, 0, 0, ""},
        {"lanes/ruler/at/4", false, 0, 0, 0, 0, ""},
        {"lanes/harmony/beat/4", false, 0, 0, 0, 0, ""},
        {"lanes/ruler/beat/4", true, 2, 0, 4.0, -1.0, ""},
        {"lanes/chords/at/4/end", true, 4, 5, 4.0, -1.0, "end"},
        {"lanes/tempo/at/4/curve", true, 4, 3, 4.0, -1.0, "curve"},
        {"lanes/chords/at/4/curve", false, 0, 0, 0, 0, ""},
        {"lanes/signatures/at/12", true, 3, 2, 12.0, -1.0, ""},
        {"lanes/header/chords", false, 0, 0, 0, 0, ""},
        {"lanes/header/tempo", true, 0, 3, 0.0, -1.0, ""},
        {"lanes/markers", true, 1, 1, 0.0, -1.0, ""},
        {"lanes/markers/start", true, 5, 1, 0.0, -1.0, ""},
        {"lanes/markers/end", true, 6, 1, 0.0, -1.0, ""},
        {"lanes/tempo/start", false, 0, 0, 0, 0, ""},
        {"lanes/markers/at/12345678901", false, 0, 0, 0, 0, ""},
        {"lanes/markers/at/ 4", false, 0, 0, 0, 0, ""},
        {"lanes/markers//4", false, 0, 0, 0, 0, ""},
        {"lanes/", false, 0, 0, 0, 0, ""},
        {"lanes/scale/over/4", false, 0, 0, 0, 0, ""},
    };
    for (const auto& c : cases)
    {
        const auto a = LanesGesture::parseAnchor (c.text);
        EXPECT_EQ (a.valid, c.valid) << c.text;
        if (! c.valid || ! a.valid)
            continue;
        EXPECT_EQ (a.kind, c.kind) << c.text;
        EXPECT_EQ (a.lane, c.lane) << c.text;
        EXPECT_DOUBLE_EQ (a.beat, c.beat) << c.text;
        EXPECT_DOUBLE_EQ (a.bpm, c.bpm) << c.text;
        EXPECT_EQ (a.part, c.part) << c.text;
    }
}

TEST (GestureParams, KeysAndTheirLabels)
{
    struct Case
    {
        const char* text;
        bool ok;
        // The flags are a sum of 1 for shift, 2 for ctrl and 4 for alt, so ctrl+shift is 3.
        int code, flags;
        const char* label;
    };
    // The key code of a letter is lower case whatever the input, while its label is upper case.
    // "cmd" and "mod" both set the same flag as "ctrl", but "cmd" keeps its own label and "mod" is
    // shown as "Ctrl". An unknown key, an unknown modifier or a missing key fails the whole text.
    const Case cases[] = {
        {"ctrl+shift+z", true, 'z', 3, "Ctrl+Shift+Z"},
        {"Ctrl + Shift + Z", true, 'z', 3, "Ctrl+Shift+Z"},
        {"delete", true, juce::KeyPress::deleteKey, 0, "Delete"},
        {" Esc ", true, juce::KeyPress::escapeKey, 0, "Esc"},
        {"alt+up", true, juce::KeyPress::upKey, 4, "Alt+Up"},
        {"cmd+0", true, '0', 2, "Cmd+0"},
        {"mod+backspace", true, juce::KeyPress::backspaceKey, 2, "Ctrl+Backspace"},
        {"ctrl+f5", false, 0, 0, ""},
        {"shift+", false, 0, 0, ""},
        {"hyper+a", false, 0, 0, ""},
        {"", false, 0, 0, ""},
        {"+", false, 0, 0, ""},
    };
    for (const auto& c : cases)
    {
        juce::KeyPress key;
        juce::String label;
        EXPECT_EQ (parseGestureKey (c.text, key, label), c.ok) << c.text;
        if (! c.ok)
            continue;
        EXPECT_EQ (key.getKeyCode(), c.code) << c.text;
        EXPECT_EQ (key.getModifiers().getRawFlags(), c.flags) << c.text;
        EXPECT_EQ (label, c.label) << c.text;
    }
}

TEST (GestureParams, ModifierListsAndNumbers)
{
    juce::Array<juce::var> names {"shift", "alt"};
    // A comma list, an array and a plus list must all give the same result: 1 for shift and 4 for
    // alt make 5, with the labels in input order.
    for (const auto& value : {juce::var ("Shift, Alt"), juce::var (names), juce::var ("shift+alt")})
    {
        int flags = 0;
        juce::StringArray labels;
        juce::String bad;
        ASSERT_TRUE (parseGestureModifiers (value, flags, labels, bad)) << value.toString();
        EXPECT_EQ (flags, 5);
        EXPECT_EQ (labels.joinIntoString ("|"), "Shift|Alt");
    }
    int flags = 0;
    juce::StringArray labels;
    juce::String bad;
    // A blank separates modifiers too, and the first output to look at after a failure is the word
    // that was not recognised.
    EXPECT_FALSE (parseGestureModifiers ("shift hyper", flags, labels, bad));
    EXPECT_EQ (bad, "hyper");
    flags = 0;
    labels.clear();
    EXPECT_TRUE (parseGestureModifiers ("shift shift", flags, labels, bad));
    EXPECT_EQ (flags, 1) << "a repeated modifier sets its flag once";
    EXPECT_EQ (labels.size(), 2) << "and adds its label again";
    // A void value means no modifiers, which is valid rather than an error.
    EXPECT_TRUE (parseGestureModifiers ({}, flags, labels, bad));

    auto* object = new juce::DynamicObject();
    object->setProperty ("int", 3);
    // The cast comes before the shift, so 2^40 is computed in 64 bits and does not overflow an
    // int.
    object->setProperty ("big", (juce::int64) 1 << 40);
    object->setProperty ("real", 2.5);
    object->setProperty ("text", "300");
    object->setProperty ("flag", true);
    // The var takes shared ownership of the raw object and frees it at the end of the test.
    const juce::var params (object);
    EXPECT_EQ (gestureNumber (params, "int", -1), 3.0);
    EXPECT_EQ (gestureNumber (params, "big", -1), 1099511627776.0);
    EXPECT_EQ (gestureNumber (params, "real", -1), 2.5);
    EXPECT_EQ (gestureNumber (params, "text", -1), -1.0) << "a numeric text is no number";
    EXPECT_EQ (gestureNumber (params, "flag", -1), -1.0) << "nor is a bool";
    EXPECT_EQ (gestureNumber (params, "Int", -1), -1.0) << "names are case-sensitive";
    // Looking up a name in something that is not an object gives void.
    EXPECT_TRUE (gestureParam (juce::var ("not an object"), "int").isVoid());
    EXPECT_TRUE (isGestureInteger (gestureParam (params, "big")));
    EXPECT_FALSE (isGestureInteger (gestureParam (params, "real")));
}
} // namespace
