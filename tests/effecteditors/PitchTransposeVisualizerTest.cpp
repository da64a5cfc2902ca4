#include "effecteditors/PitchTransposeVisualizer.h"
#include "Common/EditorRoutines.h"
#include "effecteditors/PitchMidiEffect.h"

#include "support/MessagePump.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
juce::String describe (const PitchTransposeVisualizer& v)
{
    juce::StringArray parts;
    for (const auto& n : v.getNotes())
        parts.add (juce::String (n.sourceNote) + ">" + juce::String (n.playedNote) + (n.outOfRange ? "!" : ""));
    return parts.joinIntoString (" ");
}

juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* c : parent.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (c); b != nullptr && b->getButtonText() == text)
            return b;
    return nullptr;
}
} // namespace

TEST (PitchTransposeVisualizer, NotesFollowTheShiftAndTheSoundingNotes)
{
    PitchTransposeVisualizer v;
    v.setSize (200, 60);
    EXPECT_EQ (describe (v), "60>60 64>64 67>67");
    v.setShift (62);
    EXPECT_EQ (describe (v), "60>122 64>126 67>67!");
    v.setShift (-5);
    std::array<float, 128> levels{};
    levels[3] = 0.5f;   // source 3 - (-5) = 8
    levels[70] = 0.01f; // not above the threshold
    levels[72] = 1.0f;
    EXPECT_TRUE (v.setNoteLevels (levels));
    EXPECT_EQ (describe (v), "8>3 77>72");
    EXPECT_FALSE (v.setNoteLevels (levels)) << "the same levels rebuild nothing";
    // Levels stored from another thread show on the next rebuild.
    v.setNoteLevel (72, 0.0f);
    v.setNoteLevel (200, 1.0f); // outside the notes: ignored
    v.rebuildNotes();
    EXPECT_EQ (describe (v), "8>3");
}

TEST (PitchTransposeVisualizer, KeyPositionsOnTheDrawnKeyboards)
{
    PitchTransposeVisualizer v;
    v.setSize (200, 60);
    // The demonstration notes 60..67 widen to one keyboard C4..C5 (8 white keys).
    ASSERT_EQ (v.getDrawnRanges().size(), 1u);
    const auto r = v.getDrawnRanges()[0];
    const float w = r.keyWidth;
    ASSERT_GT (w, 0.0f);
    struct Case
    {
        int note;
        bool found;
        float whites; // white keys before the note, plus 0.5 when it is white
    };
    for (const auto& c : {Case{r.low, true, 0.5f}, Case{r.low + 1, true, 1.0f}, Case{r.low + 2, true, 1.5f},
                          Case{r.low + 4, true, 2.5f}, Case{r.low + 5, true, 3.5f}, Case{r.low + 6, true, 4.0f},
                          Case{r.high, true, (float)Virodad::countWhiteKeys (r.low, r.high) - 0.5f},
                          Case{r.low - 1, false, 0.0f}, Case{r.high + 1, false, 0.0f}})
    {
        float x = -1.0f;
        EXPECT_EQ (v.keyPosition (c.note, x), c.found) << c.note;
        if (c.found)
        {
            EXPECT_FLOAT_EQ (x, r.left + c.whites * w) << c.note;
        }
    }
    // Sources and targets far apart get two keyboards; the second one starts to the right of the first.
    v.setShift (40);
    ASSERT_EQ (v.getDrawnRanges().size(), 2u);
    float low = 0.0f, high = 0.0f;
    ASSERT_TRUE (v.keyPosition (60, low));
    ASSERT_TRUE (v.keyPosition (100, high));
    EXPECT_GT (v.getDrawnRanges()[1].left, v.getDrawnRanges()[0].left + 4.0f * v.getDrawnRanges()[0].keyWidth);
    EXPECT_GT (high, low);
}

TEST (PitchTransposeVisualizer, PaintsKeysAndTheSourceRingsInTheAccent)
{
    ThemePalette::resetToDefaultsForTesting();
    PitchTransposeVisualizer v;
    v.setSize (240, 70);
    v.setShift (2);
    juce::Image image (juce::Image::ARGB, v.getWidth(), v.getHeight(), true);
    {
        juce::Graphics g (image);
        v.paintEntireComponent (g, false);
    }
    float c4 = 0.0f, e4 = 0.0f;
    ASSERT_TRUE (v.keyPosition (60, c4));
    ASSERT_TRUE (v.keyPosition (64, e4));
    // A white key near its bottom edge is the theme's white-key colour.
    const int keyBottom = v.getHeight() - 6;
    EXPECT_EQ (image.getPixelAt ((int)e4, keyBottom).getARGB(), ThemePalette::instance().synth.whiteKey.getARGB());
    // Somewhere on the ring above the C4 key the accent shows (hue of the accent).
    bool accentFound = false;
    const auto accent = ThemePalette::instance().accent.primary;
    for (int y = 0; y < v.getHeight() && !accentFound; ++y)
        for (int x = (int)c4 - 3; x <= (int)c4 + 3 && !accentFound; ++x)
        {
            const auto p = image.getPixelAt (x, y);
            accentFound =
                p.getAlpha() > 40 && std::abs (p.getHue() - accent.getHue()) < 0.03f && p.getSaturation() > 0.5f;
        }
    EXPECT_TRUE (accentFound);
}

// An edit moves the preview before the editor reports its state.
TEST (PitchTransposeVisualizer, TheEditorUpdatesItsPreviewBeforeReporting)
{
    PitchMidiEffect editor;
    editor.setSize (editor.getPanelWidth(), 200);
    int shiftSeen = -999;
    editor.onStateChanged = [&] (const juce::var&) { shiftSeen = editor.getPreview().getShift(); };
    auto* up = findButton (editor, "+Oct");
    ASSERT_NE (up, nullptr);
    up->triggerClick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shiftSeen != -999; }));
    EXPECT_EQ (shiftSeen, 12);
    EXPECT_EQ (editor.getPreview().getShift(), 12);

    struct Case
    {
        int degrees, semitones;
    };
    for (const auto& c : {Case{0, 0}, Case{1, 2}, Case{6, 11}, Case{7, 12}, Case{-1, -2}, Case{-7, -12}, Case{-8, -14},
                          Case{-9, -16}, Case{30, 52}})
    {
        PitchMidiState s;
        s.mode = 1;
        s.scaleDegrees = c.degrees;
        EXPECT_EQ (PitchMidiEffect::effectiveShift (s), c.semitones) << c.degrees;
    }
}

// The keyboards follow a note outside them at once, and go back only after
// the narrower ranges have been wanted for 30 checks in a row; a shift change
// takes its ranges at once, and so do the demonstration arrows once every note stopped.
TEST (PitchTransposeVisualizer, KeyboardsSettleOverThirtyChecksInARow)
{
    PitchTransposeVisualizer v;
    v.setSize (200, 60);
    const auto lowest = [&] { return v.getDrawnRanges().front().low; };
    const int idle = lowest();
    std::array<float, 128> low{}, one{}, silence{};
    low[40] = low[62] = 1.0f;
    one[62] = 1.0f;
    v.setNoteLevels (low);
    ASSERT_LE (lowest(), 40) << "a held note outside the keyboards widens them at once";
    const int wide = lowest();

    v.setNoteLevels (one); // check 1: the note left is still on the shown keys
    for (int i = 2; i < PitchTransposeVisualizer::settleChecks; ++i)
        v.setNoteLevels (one);
    EXPECT_EQ (lowest(), wide) << "taken before the 30th check";
    v.setNoteLevels (one);
    const int narrow = lowest();
    EXPECT_GT (narrow, 40) << "not taken at the 30th check";

    // The wide ranges wanted again restart the count.
    v.setNoteLevels (low);
    for (int i = 1; i < 20; ++i)
        v.setNoteLevels (one);
    v.setNoteLevels (low); // wanted equals shown: the count restarts
    for (int i = 1; i < PitchTransposeVisualizer::settleChecks; ++i)
        v.setNoteLevels (one);
    EXPECT_EQ (lowest(), wide);
    v.setNoteLevels (one);
    EXPECT_EQ (lowest(), narrow);

    // Every note stopped: C, E and G lie off the low keys, so they are shown at once.
    v.setNoteLevels (low);
    ASSERT_EQ (lowest(), wide);
    std::array<float, 128> deep{};
    deep[30] = 1.0f;
    v.setNoteLevels (deep);
    ASSERT_LE (lowest(), 30);
    v.setNoteLevels (silence);
    EXPECT_EQ (lowest(), idle) << "the demonstration arrows wait for no count";
    float x = 0.0f;
    for (const int note : {60, 64, 67})
        EXPECT_TRUE (v.keyPosition (note, x)) << note << " is on the shown keys";

    v.setNoteLevels (low);
    v.setNoteLevels (one);
    v.setShift (2);
    EXPECT_GT (lowest(), 40) << "a shift change takes the wanted ranges at once";
}

namespace
{
juce::Image paintedPreview (PitchTransposeVisualizer& v)
{
    juce::Image image (juce::Image::ARGB, v.getWidth(), v.getHeight(), true);
    juce::Graphics g (image);
    v.paintEntireComponent (g, false);
    return image;
}

void saveShot (const juce::Image& image, const char* name)
{
    const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {});
    if (shots.isEmpty())
        return;
    juce::Image big (juce::Image::ARGB, image.getWidth() * 3, image.getHeight() * 3, true);
    {
        juce::Graphics g (big);
        g.drawImageTransformed (image, juce::AffineTransform::scale (3.0f));
    }
    juce::FileOutputStream out (juce::File (shots).getChildFile (name));
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (big, out);
}

bool nearHue (juce::Colour p, juce::Colour want)
{
    return std::abs (p.getHue() - want.getHue()) < 0.03f && p.getSaturation() > 0.3f;
}
} // namespace

// The keys in the synth's key colours (C darkened), white keys at most 16 px
// wide and centred, a target key filled in the accent, the lowest key named;
// two keyboards 9 px apart; a target off the keys ends in a grey X at the edge.
TEST (PitchTransposeVisualizer, KeysTargetsAndOffKeyTargetsAreDrawnAsTheirColoursSay)
{
    ThemePalette::resetToDefaultsForTesting();
    const auto& palette = ThemePalette::instance();
    PitchTransposeVisualizer v;
    v.setSize (400, 90);
    v.setShift (2); // 60 > 62, 64 > 66, 67 > 69
    ASSERT_EQ (v.getDrawnRanges().size(), 1u);
    const auto r = v.getDrawnRanges()[0];
    EXPECT_FLOAT_EQ (r.keyWidth, 16.0f);
    const int whites = Virodad::countWhiteKeys (r.low, r.high);
    EXPECT_FLOAT_EQ (r.left, 5.0f + (390.0f - 16.0f * (float)whites) * 0.5f) << "centred";

    auto image = paintedPreview (v);
    saveShot (image, "pitch_preview_shift2.png");
    const int bottom = v.getHeight() - 6;
    float c4 = 0.0f, d4 = 0.0f, f4 = 0.0f;
    ASSERT_TRUE (v.keyPosition (60, c4) && v.keyPosition (62, d4) && v.keyPosition (65, f4));
    EXPECT_EQ (image.getPixelAt ((int)c4, bottom).getARGB(), palette.synth.whiteKey.darker (0.14f).getARGB())
        << "C keys darker";
    EXPECT_EQ (image.getPixelAt ((int)f4, bottom).getARGB(), palette.synth.whiteKey.getARGB())
        << "neither source nor target";
    EXPECT_TRUE (nearHue (image.getPixelAt ((int)d4, bottom), palette.accent.primary)) << "a target key in the accent";
    // The black key of C#4 (neither source nor target) in the synth's black-key colour.
    float cs4 = 0.0f;
    ASSERT_TRUE (v.keyPosition (61, cs4));
    const int keyTop =
        (int)std::ceil (v.getHeight() - 4 - juce::jlimit (18.0f, 32.0f, (v.getHeight() - 8) * 0.44f)) + 2;
    EXPECT_EQ (image.getPixelAt ((int)cs4, keyTop).getARGB(), palette.synth.blackKey.getARGB());
    // The lowest key's name in grey, in a 9 px band 10 px above the strip's bottom.
    bool label = false;
    const int stripBottom = v.getHeight() - 4;
    for (int y = stripBottom - 19; y < stripBottom - 10 && !label; ++y)
        for (int x = (int)(c4 - 8.0f); x < (int)(c4 + 8.0f) && !label; ++x)
            label = image.getPixelAt (x, y).getBrightness() < 0.6f;
    EXPECT_TRUE (label);

    // Far apart: two keyboards with a 9 px gap.
    v.setShift (40);
    ASSERT_EQ (v.getDrawnRanges().size(), 2u);
    saveShot (paintedPreview (v), "pitch_preview_two_keyboards.png");
    const auto a = v.getDrawnRanges()[0], b = v.getDrawnRanges()[1];
    EXPECT_FLOAT_EQ (b.left - (a.left + a.keyWidth * (float)Virodad::countWhiteKeys (a.low, a.high)), 9.0f);

    // Off the keys to the right: a grey X 2 px in from the inner right edge.
    v.setShift (100);
    image = paintedPreview (v);
    saveShot (image, "pitch_preview_outside.png");
    const float t = (float)v.getWidth() - 5.0f - 2.0f;
    bool cross = false;
    for (int y = 4; y < v.getHeight() / 2 + 10 && !cross; ++y)
    {
        const auto p = image.getPixelAt ((int)t, y);
        cross = p.getSaturation() < 0.15f && p.getBrightness() > 0.4f && p.getBrightness() < 0.75f;
    }
    EXPECT_TRUE (cross);
}
