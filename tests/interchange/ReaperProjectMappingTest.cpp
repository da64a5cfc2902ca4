/*
 * Maps complete project texts with mapReaperProject and checks the resulting document tree, its
 * warnings and its failure text. The helper mapped() wraps a body in the project chunk, so each
 * test writes only the lines its rule concerns. None of the bodies sets a tempo, so times convert
 * at the default of 120 BPM, where one second is two beats.
 */
#include "interchange/rpp/ReaperProjectMapping.h"

#include <gtest/gtest.h>

// Small hand-written projects, one rule each.
namespace
{
// Returns the project var; pass a warnings array to receive the mapper's messages as well. A
// failed mapping is reported here, so this helper suits only bodies that should succeed.
juce::var mapped (const juce::String& body, juce::StringArray* warnings = nullptr)
{
    const auto r = Virodad::mapReaperProject ("<REAPER_PROJECT 0.1\n" + body + "\n>\n", "T");
    EXPECT_TRUE (r.ok) << r.error;
    if (warnings != nullptr)
        *warnings = r.warnings;
    return r.project;
}

TEST (ReaperProjectMapping, TracksSplitColoursAndClips)
{
    juce::StringArray warnings;
    // The first track mixes a MIDI and an audio item, the second has no name, and the third holds
    // only effects and envelopes.
    const auto project = mapped (
        "MASTER_VOLUME 3 0\n"
        "<TRACK\nNAME Mixed\nPEAKCOL 16777471\nREC 1 0 0\n"
        "<ITEM\nPOSITION 1\nLENGTH 1\nSOFFS 0.5\n<SOURCE MIDI\nHASDATA 1 960 QN\nE 0 90 3c 40\nE 960 80 3c 00\n>\n>\n"
        "<ITEM\nPOSITION 2\nLENGTH 1\n<SOURCE WAVE\nFILE \"C:\\\\Samples\\\\kick.wav\"\n>\n>\n>\n"
        "<TRACK\n<ITEM\nPOSITION 0\nLENGTH 2\n<SOURCE WAVE\nFILE loop.wav\n>\n>\n>\n"
        "<TRACK\n<FXCHAIN\n<VST \"VST: Comp\" comp.dll\n>\n<JS\n>\n>\n<VOLENV\n>\n<PANENV\n>\n<MUTEENV\n>\n"
        "<PANENV2\nPT 0 -1 0\nPT 1 1 0\n>\n>",
        &warnings);
    const auto& tracks = *project["tracks"].getArray();
    // Three TRACK chunks give four tracks, because the mixed one is split.
    ASSERT_EQ (tracks.size(), 4);
    EXPECT_EQ (tracks[0]["name"].toString(), "Mixed");
    EXPECT_EQ ((int) tracks[0]["type"], 0);
    EXPECT_EQ (tracks[0]["internalInstrumentId"].toString(), "piano");
    // 16777471 is 0x010000FF. Its low byte, 255, becomes the red part of the ARGB text.
    EXPECT_EQ (tracks[0]["customColor"].toString(), "ffff0000");
    EXPECT_TRUE ((bool) tracks[0]["armed"]);
    EXPECT_EQ (tracks[1]["name"].toString(), "Mixed (audio)");
    EXPECT_EQ ((int) tracks[1]["type"], 1);
    EXPECT_EQ (tracks[1]["internalInstrumentId"].toString(), "");
    // The arm flag stays with the MIDI half and is not copied to the audio half.
    EXPECT_FALSE ((bool) tracks[1]["armed"]);
    // Unnamed tracks are numbered by their place in the source text, not in the result: the second
    // chunk is "Track 2" although the split moved it to index 2.
    EXPECT_EQ (tracks[2]["name"].toString(), "Track 2");
    EXPECT_EQ ((int) tracks[2]["type"], 1);
    EXPECT_EQ (tracks[3]["name"].toString(), "Track 3");
    // Pan runs from -1 to 1 in the source and from 0 to 1 in the lane, so the two end points
    // become 0 and 1.
    const auto pan = tracks[3]["automationLanes"][0]["points"];
    EXPECT_EQ ((double) pan[0]["value"], 0.0);
    EXPECT_EQ ((double) pan[1]["value"], 1.0);
    // The source value 3 is limited to 2, which accounts for the single clamp warning below.
    EXPECT_EQ ((double) project["global"]["masterVolume"], 2.0);

    const auto& contents = *project["contents"].getArray();
    ASSERT_EQ (contents.size(), 3);
    // Position 1 s, length 1 s and offset 0.5 s become 2, 2 and 1 beats.
    EXPECT_EQ ((double) contents[0]["startBeat"], 2.0);
    EXPECT_EQ ((double) contents[0]["lengthBeats"], 2.0);
    EXPECT_EQ ((double) contents[0]["contentStartOffset"], 1.0);
    EXPECT_EQ ((int) contents[1]["trackIndex"], 1) << "the audio goes to the split track";
    EXPECT_EQ (contents[1]["name"].toString(), "kick.wav");

    // Comparing the whole list fixes the order of the messages and rules out extra ones. The three
    // skipped envelopes are VOLENV, PANENV and MUTEENV; PANENV2 is the one imported above. An
    // effect without a name is listed under its chunk type, JS.
    EXPECT_EQ (warnings, juce::StringArray ({
        "Track 'Mixed' held both MIDI and audio items and was split into two tracks.",
        "Effect 'VST: Comp' on track 'Track 3' was not imported (v1 does not import FX chains).",
        "Effect 'JS' on track 'Track 3' was not imported (v1 does not import FX chains).",
        "3 envelope(s) other than track volume/pan were skipped.",
        "1 volume/gain value(s) were clamped into Virodad's range.",
    })) << warnings.joinIntoString ("\n");
}

TEST (ReaperProjectMapping, LoopsMarkersAndFailures)
{
    // An empty selection leaves the loop keys out altogether instead of writing a loop of no
    // length.
    EXPECT_FALSE (mapped ("SELECTION 2 2")["global"].getDynamicObject()->hasProperty ("loopStartBeat"));
    const auto looped = mapped ("SELECTION 1 3\nLOOP 1");
    EXPECT_TRUE ((bool) looped["global"]["isLoopingEnabled"]);
    EXPECT_EQ ((double) looped["global"]["loopEndBeat"], 6.0);
    // Markers come out in time order, not in text order: B at 1 s precedes A at 2 s, which is beat
    // 4.
    const auto markers = mapped ("MARKER 1 2 A 0\nMARKER 2 1 B 0")["global"]["markers"];
    EXPECT_EQ (markers[0]["name"].toString(), "B");
    EXPECT_EQ ((double) markers[1]["beat"], 4.0);
    // Neither chunk is closed. The first 28 characters end just before the line number, so the
    // check does not depend on which line is reported.
    EXPECT_EQ (Virodad::mapReaperProject ("<REAPER_PROJECT\n<TRACK\n", "T").error.substring (0, 28),
               "Not a valid .rpp file: Line ");
}
} // namespace
