/*
 * Tests the robot panel's parts on their own, without a panel or an engine: the phrase row, the
 * syllable strip and the waveform display. Callbacks are called or recorded directly, and painted
 * results are checked by reading single pixels from an image. The last test arranges the parts on
 * one strip and compares it with a stored picture. Palette and note naming are shared by the whole
 * process, so tests that depend on the palette reset it, and the one that changes the naming puts
 * it back.
 */
#include "instrumentpanels/common/NoteNames.h"
#include "instrumentpanels/robot/PhraseRow.h"
#include "instrumentpanels/robot/RobotDisplays.h"

#include "PanelTestSupport.h"
#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"
#include "widgets/NoteNaming.h"

#include <gtest/gtest.h>

using PanelTest::paint;

TEST (PhraseRow, LaysOutItsControlsRightToLeft)
{
    PhraseRow row;
    row.setSize (360, 27);
    // The note button is fixed at the left, while the rest is placed from the right edge: play
    // ends 12 pixels before it, the pan knob ends 3 pixels before play, then come volume and
    // pitch. The text gets what remains, ending 4 pixels before the pitch knob.
    EXPECT_EQ (row.noteButton.getBounds(), juce::Rectangle<int> (27, 3, 36, 21));
    EXPECT_EQ (row.playButton.getBounds(), juce::Rectangle<int> (328, 1, 20, 25));
    EXPECT_EQ (row.pan.getRight(), 325);
    EXPECT_EQ (row.volume.getRight(), row.pan.getX() - 1);
    EXPECT_EQ (row.pitch.getWidth(), 24);
    EXPECT_EQ (row.textRight, row.pitch.getX() - 4);
    row.setSize (360, 12);
    // The knob is now wider than the row is tall: its size stops shrinking instead of following
    // the height all the way down.
    EXPECT_EQ (row.pitch.getWidth(), 14);
}

TEST (PhraseRow, AnEmptyRowSaysSoAndASelectedRowLightsOnlyItsDot)
{
    ThemePalette::resetToDefaultsForTesting();
    PhraseRow row;
    row.setSize (360, 27);
    const auto plain = paint (row);
    // (8, 13) lies in the selection dot, halfway down the 27 pixel row, and (2, 2) in the bare
    // background.
    EXPECT_EQ (plain.getPixelAt (8, 13).getARGB(), 0xff333336u);
    EXPECT_EQ (plain.getPixelAt (2, 2).getARGB(), 0xff141416u);
    // Where the glyphs fall depends on the font, so an area right of the note button is searched
    // for one pixel in the full text colour instead of probing a fixed spot.
    bool emptyColour = false;
    for (int x = 67; x < 120 && !emptyColour; ++x)
        for (int y = 6; y < 21 && !emptyColour; ++y)
            emptyColour = plain.getPixelAt (x, y).getARGB() == 0xff404040u;
    EXPECT_TRUE (emptyColour);
    row.selected = true;
    const auto lit = paint (row);
    EXPECT_EQ (lit.getPixelAt (8, 13).getARGB(), ThemePalette::instance().accent.primary.getARGB());
    // Selecting also changes the row's background, so this corner no longer has its plain colour.
    EXPECT_NE (lit.getPixelAt (2, 2).getARGB(), 0xff141416u);
}

TEST (PhraseRow, AnEditCommitsOnReturnOrFocusLossAndEscapeKeepsItOpen)
{
    PhraseRow row;
    row.setSize (360, 27);
    std::vector<juce::String> commits;
    row.onTextChanged = [&] (const juce::String& t) { commits.push_back (t); };
    int selects = 0;
    row.onSelect = [&] { ++selects; };
    // A single press at a point over the text. It selects the row; opening the editor takes the
    // double click below.
    row.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {100.0f, 10.0f}, {}, 1.0f, 0, 0, 0, 0,
                                     &row, &row, juce::Time::getCurrentTime(), {100.0f, 10.0f}, juce::Time::getCurrentTime(),
                                     1, false));
    EXPECT_EQ (selects, 1);
    // Set before the double click, because the editor takes over the row's text when it opens.
    row.text = "hello";
    row.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {100.0f, 10.0f}, {}, 1.0f, 0, 0,
                                            0, 0, &row, &row, juce::Time::getCurrentTime(), {100.0f, 10.0f},
                                            juce::Time::getCurrentTime(), 2, false));
    ASSERT_TRUE (row.isEditing());
    EXPECT_EQ (row.editor.getText(), "hello");
    row.editor.setText ("hello robot", juce::dontSendNotification);
    // Escape neither commits nor closes, so the typed text is still there for the return key that
    // follows.
    row.editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (row.isEditing());
    EXPECT_TRUE (commits.empty());
    row.editor.onReturnKey();
    ASSERT_EQ (commits.size(), 1u);
    EXPECT_EQ (commits[0], "hello robot");
    EXPECT_FALSE (row.isEditing());
    // An editor that closes can lose the focus as a consequence, and without this guard one edit
    // would be committed twice.
    row.editor.onFocusLost(); // closed already: nothing more
    EXPECT_EQ (commits.size(), 1u);
}

TEST (PhraseRow, TriggerNotesClampAndFollowTheNoteNaming)
{
    PhraseRow row;
    row.setTriggerNote (200);
    // 127 is the highest MIDI note number, so 200 is limited to it.
    EXPECT_EQ (row.triggerNote, 127);
    row.setTriggerNote (60);
    const auto before = row.noteButton.getButtonText();
    EXPECT_EQ (before, midiNoteName (60));
    // Changes a setting of the whole process. The row is not touched in between, so its button
    // must pick up the new naming by itself.
    Virodad::NoteNaming::setOctaveNumbering ("C5");
    EXPECT_EQ (row.noteButton.getButtonText(), midiNoteName (60));
    EXPECT_NE (row.noteButton.getButtonText(), before);
    // Puts the shared naming back for the tests that run later.
    Virodad::NoteNaming::setOctaveNumbering ("C4");
    EXPECT_EQ (row.noteButton.getButtonText(), before);
}

TEST (SyllableDisplay, TheHighlightWrapsAndMinusOneLightsNothing)
{
    SyllableDisplayComponent d;
    d.setSyllables ({"hel", "lo", "world"}, 5, "HH AH0");
    // Three syllables and index 5 give 5 mod 3 = 2, the last one.
    EXPECT_EQ (d.shownHighlight(), 2);
    d.setSyllables ({"hel", "lo", "world"}, -1, {});
    EXPECT_EQ (d.shownHighlight(), -1);
    // With no syllables there is nothing to wrap around, so the index must become -1 rather than
    // be divided by a count of zero.
    d.setSyllables ({}, 3, {});
    EXPECT_EQ (d.shownHighlight(), -1);
}

TEST (RobotWaveformDisplay, SilenceDrawsADimLineWithoutGlow)
{
    ThemePalette::resetToDefaultsForTesting();
    RobotWaveformDisplay d;
    d.setSize (200, 60);
    const auto silent = paint (d);
    // The display was painted before this with untouched samples; filling them makes the second
    // picture a sounding one.
    for (size_t i = 0; i < d.samples.size(); ++i)
        d.samples[i] = 0.5f * std::sin ((float) i * 0.05f);
    const auto sounding = paint (d);
    const auto accent = ThemePalette::instance().accent.primary;
    // Near the centre line of a sounding wave the glow tints the panel; silence leaves it bare.
    int glowing = 0, dimGlow = 0;
    for (int x = 10; x < 190; ++x)
    {
        // Eight rows of pixels above the centre line at y = 30. A pixel counts as glowing when it
        // is clearly bluer than the same pixel in the silent picture, so the panel's own
        // background cancels out.
        for (int y = 14; y < 22; ++y)
            glowing += sounding.getPixelAt (x, y).getBlue() > silent.getPixelAt (x, y).getBlue() + 20 ? 1 : 0;
        // Only three pixels above the centre line, where a glow around the silent line would show
        // first.
        dimGlow += silent.getPixelAt (x, 27).getBlue() > 200 ? 1 : 0;
    }
    EXPECT_GT (glowing, 5);
    EXPECT_EQ (dimGlow, 0);
    EXPECT_LT (silent.getPixelAt (100, 30).getBlue(), accent.getBlue());
}

TEST (RobotComponents, GoldenImages)
{
    ThemePalette::resetToDefaultsForTesting();
    // Declared before the parts, so they are destroyed first, and each removes itself from the
    // strip as it goes.
    juce::Component strip;
    strip.setSize (560, 120);
    PhraseRow a, b;
    a.index = 0;
    a.text = "hello world";
    a.selected = true;
    b.index = 1;
    SyllableDisplayComponent syllables;
    syllables.setSyllables ({"hel", "lo", "world"}, 1, "HH AH0 L OW1");
    RobotWaveformDisplay wave;
    for (size_t i = 0; i < wave.samples.size(); ++i)
        wave.samples[i] = 0.6f * std::sin ((float) i * 0.08f) * std::exp (-(float) i / 400.0f);
    // Not part of the compared picture: it joins the strip after the comparison, and only when a
    // screenshot is asked for.
    LoadingSpinnerComponent spinner;
    strip.addAndMakeVisible (a);
    strip.addAndMakeVisible (b);
    strip.addAndMakeVisible (syllables);
    strip.addAndMakeVisible (wave);
    a.setBounds (0, 0, 360, 27);
    b.setBounds (0, 27, 360, 27);
    syllables.setBounds (0, 60, 360, 60);
    wave.setBounds (370, 0, 190, 60);
    spinner.setBounds (370, 62, 190, 58);
    const auto image = paint (strip);
    EXPECT_TRUE (VirodadTest::matchesGolden (image, PanelTest::goldenFile ("robotComponents.png")));
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        strip.addAndMakeVisible (spinner);
        const auto withSpinner = paint (strip);
        juce::FileOutputStream out (juce::File (dir).getChildFile ("robotComponents.png"));
        // The stream opens an existing file at its end, so it is rewound and cut to nothing before
        // the new picture is written.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (withSpinner, out);
    }
}
