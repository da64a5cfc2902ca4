#include "remote/UiAnchorPath.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::parseUiAnchorPath;
using K = Virodad::UiAnchorPath::Kind;

TEST (UiAnchorPath, AlternativesAreTrimmedAndEmptyOnesSkipped)
{
    EXPECT_EQ (Virodad::splitUiTargetAlternatives (" transport/play | |tracks|"), juce::StringArray ({"transport/play", "tracks"}));
    EXPECT_TRUE (Virodad::splitUiTargetAlternatives (" | ").isEmpty());
}

TEST (UiAnchorPath, EachRuleReadsItsTokens)
{
    struct Case
    {
        const char* path;
        K kind;
        const char* text;
        int index;
    };
    const Case cases[] = {
        {"clip/12/left", K::clip, "clip/12/left", -1},
        {"routing/node/track:3", K::routing, "routing/node/track:3", -1},
        {"dialog/ok", K::dialog, "ok", -1},
        {"timeline/track/2/beat/4", K::timeline, "", 2},
        {"timeline/track/-2/beat/4", K::none, "", -1},
        {"timeline/track/2/bar/4", K::popupItem, "timeline/track/2/bar/4", -1},
        {"pianoroll/grid", K::pianoRoll, "pianoroll/grid", -1},
        {"beats/row/0", K::beats, "beats/row/0", -1},
        {"lanes/tempo", K::lanes, "lanes/tempo", -1},
        {"browser/item/Drums/Kick 01", K::browserItem, "Drums/Kick 01", -1},
        {"tab/Visual Mixer", K::bottomTab, "Visual Mixer", -1},
        {"knob/cutoff", K::knob, "cutoff", -1},
        {"instrument/terrain/viewport", K::terrainViewport, "", -1},
        {"instrument/terrain/morph", K::terrainControl, "morph", -1},
        {"instrument/ambient/theme", K::ambientTheme, "", -1},
        {"instrument/water/visualizer", K::waterVisualiser, "", -1},
        {"instrument/ambient/other", K::popupItem, "instrument/ambient/other", -1}, // handed on
        {"mixer/track/3/fader", K::mixer, "track/3/fader", -1},
        {"rack/slot/2", K::rackSlot, "", 2},
        {"rack/slot/2/MUTE", K::rackSlot, "", 2},
        {"rack/slot/1x", K::none, "", -1},
        {"rack/slot/2/solo", K::none, "", -1},
        {"rack/slot/2/mute/x", K::none, "", -1},
        {"modulator/toggle", K::modulatorToggle, "", -1},
        {"modulator/slot/3/square", K::modulatorSlotSquare, "square", 3},
        {"modulator/slot/3/rate", K::modulatorSlotControl, "rate", 3},
        {"automation/track/1/button", K::automationButton, "", 1},
        {"automation/track/1/knob", K::none, "", -1},
        {"automation/track/1/volume/beat/2", K::automationPoint, "volume", 1},
        {"automation/menu/search", K::automationMenuSearch, "", -1},
        {"automation/menu/item/Cutoff Freq", K::automationMenuItem, "cutoff freq", -1},
        {"transport/play", K::none, "", -1},
        {"", K::none, "", -1},
    };
    for (const auto& c : cases)
    {
        const auto path = parseUiAnchorPath (c.path);
        EXPECT_EQ (path.kind, c.kind) << c.path;
        EXPECT_EQ (path.text, c.text) << c.path;
        EXPECT_EQ (path.index, c.index) << c.path;
    }
}

TEST (UiAnchorPath, NumbersAndFlagsAreRead)
{
    const auto span = parseUiAnchorPath ("timeline/track/selected/beat/4.5/len/2");
    EXPECT_TRUE (span.selectedTrack);
    EXPECT_DOUBLE_EQ (span.beat, 4.5);
    EXPECT_DOUBLE_EQ (span.length, 2.0);
    EXPECT_DOUBLE_EQ (parseUiAnchorPath ("timeline/track/0/beat/1/width/3").length, 0.0) << "only \"len\" gives a length";
    EXPECT_TRUE (parseUiAnchorPath ("rack/slot/0/Mute").mute);
    EXPECT_TRUE (parseUiAnchorPath ("tracks/view/Routing").routingView);
    EXPECT_FALSE (parseUiAnchorPath ("tracks/view/lanes").routingView);
    EXPECT_DOUBLE_EQ (parseUiAnchorPath ("automation/track/0/pan/beat/1/val/0.25").value, 0.25);
    EXPECT_DOUBLE_EQ (parseUiAnchorPath ("automation/track/0/pan/beat/1").value, 0.5);
}
} // namespace

// Malformed UTF-8 (here an overlong four-byte form) once made the tail of a
// path overrun its buffer; the parse reads it as text with a replacement mark.
TEST (UiAnchorPath, MalformedUtf8IsReadWithoutOverrun)
{
    const char bytes[] = "mixer/ti\xf0\x81\x9e\x85one/tracks\xf0\x81\x9e\x85 | knob/\xf0\x81\x9e\x85x";
    juce::MemoryOutputStream stream;
    stream.write (bytes, sizeof (bytes) - 1);
    const auto alternatives = Virodad::splitUiTargetAlternatives (stream.toString());
    ASSERT_EQ (alternatives.size(), 2);
    const auto mixer = parseUiAnchorPath (alternatives[0]);
    EXPECT_EQ (mixer.kind, K::mixer);
    EXPECT_TRUE (mixer.text.startsWith ("ti") && mixer.text.contains ("one/tracks"));
    EXPECT_TRUE (mixer.text.containsChar ((juce::juce_wchar) 0xfffd));
    EXPECT_EQ (parseUiAnchorPath (alternatives[1]).kind, K::knob);
}
