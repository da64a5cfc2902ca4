/*
 * Drives the chord and scale popups and their circle of fifths without a window: mouse events go
 * straight to the circle, and combo boxes are set with synchronous notification. Each test then
 * reads the result back from the working chord or scale, the public child controls, or the painted
 * pixels. A popup gets its layout from setSize or from its own initial size, and this must be done
 * before a key marker can be clicked. Apply buttons deliver through the message loop, so tests of
 * onApply run that loop briefly before they check what arrived.
 */
#include "arrangement/lanes/HarmonyEditPopups.h"

#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "widgets/gestures/SyntheticMouseDispatch.h"

#include <gtest/gtest.h>

using Virodad::HarmonyChordEvent;
using Virodad::HarmonyScaleEvent;
using Virodad::HarmonyEditors::ChordEditPopup;
using Virodad::HarmonyEditors::CircleOfFifths;
using Virodad::HarmonyEditors::ScaleEditPopup;
using VirodadTest::mouseEventOn;

namespace
{
// Beat 6 and length 2 are fixed so that a test can check that a popup hands them back untouched. A
// bass of -1 means no explicit bass, so the inversion decides the lowest note.
HarmonyChordEvent chord (juce::int64 id, int root, const char* quality, int inversion = 0, int bass = -1)
{
    HarmonyChordEvent c;
    c.id = id;
    c.beat = 6.0;
    c.length = 2.0;
    c.root = root;
    c.qualityId = quality;
    c.inversion = inversion;
    c.bass = bass;
    return c;
}

// A click on a key of the circle, at its label, as the mouse makes it.
void clickKey (CircleOfFifths& circle, int pitchClass, bool minor)
{
    // The bounds are in the circle's own coordinates, so the circle needs its size first. Press
    // and release share one point, which keeps the gesture a click.
    const auto at = circle.keyMarkerBounds (pitchClass, minor).getCentre().toFloat();
    circle.mouseDown (mouseEventOn (circle, at, juce::ModifierKeys::leftButtonModifier));
    circle.mouseUp (mouseEventOn (circle, at));
}

// Paints at the component's current size over an opaque ground, so translucent parts give the same
// pixels on every run.
juce::Image paint (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff202226));
    c.paintEntireComponent (g, true);
    return image;
}

TEST (CircleOfFifths, RingsHoldTheFifthsAndHitsFindTheSegmentUnderThePointer)
{
    CircleOfFifths circle;
    circle.setSize (160, 160);
    // Positions count clockwise from C in fifths, so the major ring holds 7 * position mod 12:
    // position 11 gives 77 mod 12 = 5, which is F. The minor ring holds the relative minor, nine
    // semitones up.
    EXPECT_EQ (CircleOfFifths::pitchClassAt (1, false), 7); // G after C
    EXPECT_EQ (CircleOfFifths::pitchClassAt (0, true), 9);  // A minor inside C
    EXPECT_EQ (CircleOfFifths::pitchClassAt (11, false), 5);
    // A round trip over all 24 keys: pitch class to marker, marker centre to position and ring,
    // and back to the pitch class. It fails if drawing and hit testing disagree on the angle or on
    // the ring split.
    for (int pc = 0; pc < 12; ++pc)
        for (const bool minor : {false, true})
        {
            const auto key = circle.keyAtPoint (circle.keyMarkerBounds (pc, minor).getCentre().toFloat());
            EXPECT_EQ (CircleOfFifths::pitchClassAt (key.position, key.minor), pc) << pc << minor;
            EXPECT_EQ (key.minor, minor);
        }
    EXPECT_EQ (circle.keyAtPoint ({80.0f, 80.0f}).position, -1); // the hole
    // This corner lies about 112 px from the centre, while a disc in a 160 px square reaches 80 at
    // most.
    EXPECT_EQ (circle.keyAtPoint ({1.0f, 1.0f}).position, -1);   // outside the disc

    std::vector<std::pair<int, bool>> clicks;
    circle.onKeyClicked = [&] (int pc, bool minor) { clicks.emplace_back (pc, minor); };
    clickKey (circle, 2, false);
    // A press that moved 4 pixels or more is no click.
    const auto at = circle.keyMarkerBounds (4, true).getCentre().toFloat();
    circle.mouseDown (mouseEventOn (circle, at, juce::ModifierKeys::leftButtonModifier));
    circle.mouseUp (VirodadTest::dragEventOn (circle, at, at + juce::Point<float> (4.0f, 0.0f)));
    // D major from the plain click is the sole entry; the moved press on E minor added nothing.
    EXPECT_EQ (clicks, (std::vector<std::pair<int, bool>>{{2, false}}));
}

// A highlighted triad's segment is the accent at a low alpha over whatever
// lies behind the circle, not a tint of the ring's grey.
TEST (CircleOfFifths, AHighlightedSegmentLetsTheBackdropShowThrough)
{
    CircleOfFifths circle;
    circle.setSize (160, 160);
    // Highlights are given as pitch classes, not as positions on the ring.
    circle.majorHighlights = {7}; // G, position 1
    juce::Image image (juce::Image::ARGB, 160, 160, true);
    {
        // The inner scope ends the Graphics before any pixel is read.
        juce::Graphics g (image);
        // White makes the difference measurable: a low alpha over white stays bright, while a tint
        // mixed into the grey ring would come out dark.
        g.fillAll (juce::Colours::white);
        circle.paintEntireComponent (g, true);
    }
    const auto r = circle.radius();
    // One position is 30 degrees, so this angle points at the middle of G's segment. The extra 6
    // px in x moves the sample sideways, still inside the segment.
    const float a = juce::MathConstants<float>::pi / 6.0f, d = 0.7f * r; // between the label and the ring split
    const auto seen = image.getPixelAt (juce::roundToInt (80.0f + d * std::sin (a) + 6.0f),
                                        juce::roundToInt (80.0f - d * std::cos (a)));
    EXPECT_GT (seen.getBrightness(), 0.6f) << seen.toDisplayString (true);
    // The mirror image of the first sample falls in position 11, F, which is not highlighted.
    const auto plain = image.getPixelAt (juce::roundToInt (80.0f - d * std::sin (a) - 6.0f),
                                         juce::roundToInt (80.0f - d * std::cos (a)));
    EXPECT_LT (plain.getBrightness(), 0.3f) << "an unlit segment stays the ring's grey";
}

TEST (ChordEditPopup, InversionChoicesFollowTheQualityAndTheBass)
{
    // Row ids are the inversion plus one, since a combo box keeps id 0 for "nothing selected".
    // Four tones give four rows, and inversion 3 selects id 4.
    ChordEditPopup popup (chord (7, 0, "maj7", 3), std::nullopt, true);
    EXPECT_EQ (popup.inversionBox.getNumItems(), 4);
    EXPECT_EQ (popup.inversionBox.getSelectedId(), 4);
    EXPECT_TRUE (popup.inversionBox.isEnabled());

    // The synchronous notification runs the popup's handler before the next line; an asynchronous
    // one would leave the old chord in place for the checks. Three tones allow inversions 0 to 2,
    // so 3 is lowered to 2.
    popup.qualityBox.setSelectedId (1, juce::sendNotificationSync); // "maj": a third inversion cannot be
    EXPECT_EQ (popup.getWorkingChord().qualityId, "maj");
    EXPECT_EQ (popup.getWorkingChord().inversion, 2);
    EXPECT_EQ (popup.inversionBox.getNumItems(), 3);
    EXPECT_EQ (popup.inversionBox.getSelectedId(), 3);
    EXPECT_EQ (popup.symbolLabel.getText(), "C/G");
    // Second inversion of C: G, C, E from the bottom up. The keyboard's rootNote is the lowest
    // sounding note, 7, although the chord's root is 0.
    EXPECT_EQ (popup.keyboard.notes, (std::vector<int>{7, 12, 16}));
    EXPECT_EQ (popup.keyboard.rootNote, 7);

    // Bass ids are the pitch class plus 2, because id 1 is "Auto". An explicit bass settles the
    // lowest note, so the inversion box is disabled until "Auto" returns.
    popup.bassBox.setSelectedId (2 + 4, juce::sendNotificationSync); // over E
    EXPECT_FALSE (popup.inversionBox.isEnabled());
    EXPECT_EQ (popup.getWorkingChord().bass, 4);
    popup.bassBox.setSelectedId (1, juce::sendNotificationSync); // "Auto"
    EXPECT_TRUE (popup.inversionBox.isEnabled());
    EXPECT_EQ (popup.getWorkingChord().bass, -1);

    // Five tones: the fifth's inversion has no row and nothing is selected.
    ChordEditPopup ninth (chord (3, 0, "9", 4), std::nullopt, true);
    EXPECT_EQ (ninth.inversionBox.getNumItems(), 4);
    // Inversion 4 would need id 5, which the box lacks, so it reports 0.
    EXPECT_EQ (ninth.inversionBox.getSelectedId(), 0);
}

TEST (ChordEditPopup, CircleClicksSetTheRootAndOnlyChangeTheQualityWhenTheRingDiffers)
{
    ChordEditPopup popup (chord (7, 0, "min7"), HarmonyScaleEvent{0.0, 0, "major"}, true);
    // Lays out the popup, so that the circle has markers to click.
    popup.setSize (468, 212);
    clickKey (popup.circle, 2, true); // D minor: min7 stays
    EXPECT_EQ (popup.getWorkingChord().root, 2);
    EXPECT_EQ (popup.getWorkingChord().qualityId, "min7");
    // Root ids are the pitch class plus one: D is 2, so id 3.
    EXPECT_EQ (popup.rootBox.getSelectedId(), 3);
    clickKey (popup.circle, 7, false); // G major: the quality becomes "maj"
    EXPECT_EQ (popup.getWorkingChord().qualityId, "maj");
    EXPECT_EQ (popup.qualityBox.getText(), "Major");
    // Compares just the prefix up to and including the first space, and leaves the numeral itself
    // open.
    EXPECT_EQ (popup.numeralLabel.getText().upToFirstOccurrenceOf (" ", true, false), "Roman: ");
    // C major's triads light on the circle.
    EXPECT_EQ (popup.circle.majorHighlights, (std::vector<int>{0, 5, 7}));
    // The seventh triad of C major, on B, is diminished and so appears in neither list.
    EXPECT_EQ (popup.circle.minorHighlights, (std::vector<int>{2, 4, 9}));
    EXPECT_TRUE (popup.circle.hasSelection);
    EXPECT_EQ (popup.circle.selectedPitchClass, 7);

    HarmonyChordEvent applied;
    popup.onApply = [&] (const HarmonyChordEvent& c) { applied = c; };
    popup.applyButton.triggerClick();
    // triggerClick posts a message instead of calling the handler, so onApply runs while this loop
    // dispatches. Without it, applied would still hold its defaults.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Id, beat and length come through from the chord the popup was opened with; the root is the
    // one last clicked.
    EXPECT_EQ (applied.id, 7);
    EXPECT_EQ (applied.beat, 6.0);
    EXPECT_EQ (applied.length, 2.0);
    EXPECT_EQ (applied.root, 7);

    // Without a scale: no numeral and no lit triads.
    ChordEditPopup plain (chord (0, 9, "min"), std::nullopt, false);
    EXPECT_TRUE (plain.numeralLabel.getText().isEmpty());
    EXPECT_TRUE (plain.circle.majorHighlights.empty());
    EXPECT_FALSE (plain.deleteButton.isVisible());
}

TEST (HarmonyEditPopups, AnchorsNameTheControlsAndTheCircleKeys)
{
    ChordEditPopup fresh (chord (0, 0, "maj"), std::nullopt, false);
    fresh.setSize (468, 212);
    juce::Component* c = nullptr;
    juce::Rectangle<int> area;
    // A popup opened without a delete button offers no anchor for it.
    EXPECT_FALSE (fresh.findTutorialAnchor ("delete", c, area));
    ASSERT_TRUE (fresh.findTutorialAnchor ("inversion", c, area));
    EXPECT_EQ (c, &fresh.inversionBox);
    ASSERT_TRUE (fresh.findTutorialAnchor ("circle/F#m", c, area));
    EXPECT_EQ (c, &fresh.circle);
    juce::Rectangle<int> flat;
    // Note names match in either case and by pitch: F# and Gb are both 6, so both names must give
    // the same area.
    ASSERT_TRUE (fresh.findTutorialAnchor ("circle/gbm", c, flat));
    EXPECT_EQ (area, flat);
    EXPECT_EQ (area.getWidth(), 12);
    // Feeding the area's centre back to the hit test shows that the area is in the circle's
    // coordinates, matching the component returned.
    const auto key = fresh.circle.keyAtPoint (area.getCentre().toFloat());
    EXPECT_EQ (CircleOfFifths::pitchClassAt (key.position, key.minor), 6);
    EXPECT_TRUE (key.minor);
    // In turn: no such note, a minor sign without a note, no key at all, an unknown prefix, and a
    // control that belongs to the scale popup.
    for (const char* bad : {"circle/H", "circle/m", "circle/", "wheel/C", "scale"})
        EXPECT_FALSE (fresh.findTutorialAnchor (bad, c, area)) << bad;

    ScaleEditPopup scale ({8.0, 2, "dorian"}, true);
    scale.setSize (408, 180);
    ASSERT_TRUE (scale.findTutorialAnchor ("delete", c, area));
    EXPECT_EQ (c, &scale.deleteButton);
    ASSERT_TRUE (scale.findTutorialAnchor ("scale", c, area));
    EXPECT_EQ (c, &scale.scaleBox);
    scale.circle.setSize (16, 16); // too small to point at
    EXPECT_FALSE (scale.findTutorialAnchor ("circle/C", c, area));
}

TEST (ScaleEditPopup, OnlyMajorAndMinorShowOnTheCircleAndAClickMakesOne)
{
    ScaleEditPopup popup ({8.0, 2, "dorian"}, true);
    popup.setSize (408, 180);
    // Dorian is neither major nor minor, so no segment stands for it.
    EXPECT_FALSE (popup.circle.hasSelection);
    // Pitch classes run in scale order from the root D and wrap at 12, which is why 0 comes last.
    EXPECT_EQ (popup.keyboard.pitchClasses, (std::vector<int>{2, 4, 5, 7, 9, 11, 0}));
    EXPECT_EQ (popup.keyboard.rootPitchClass, 2);
    clickKey (popup.circle, 4, true);
    EXPECT_EQ (popup.getWorkingScale().scaleId, "minor");
    EXPECT_EQ (popup.getWorkingScale().root, 4);
    EXPECT_EQ (popup.scaleBox.getText(), "Natural Minor");
    EXPECT_TRUE (popup.circle.hasSelection);
    EXPECT_TRUE (popup.circle.selectedMinor);

    HarmonyScaleEvent applied;
    popup.onApply = [&] (const HarmonyScaleEvent& s) { applied = s; };
    // Id 10 is root 9. Changing the root must keep the "minor" that the circle click set, and the
    // beat the popup was opened with.
    popup.rootBox.setSelectedId (10, juce::sendNotificationSync);
    popup.applyButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (applied.root, 9);
    EXPECT_EQ (applied.scaleId, "minor");
    EXPECT_EQ (applied.beat, 8.0);
}

TEST (HarmonyEditPopups, Goldens)
{
    const auto folder = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/arrangement/golden");
    // The two images cover different states: a chord with a numeral, lit triads and a delete
    // button, then a scale without the delete button. Neither popup is resized here, so a change
    // to its initial size also breaks the match.
    ChordEditPopup chordPopup (chord (5, 9, "min7", 1), HarmonyScaleEvent{0.0, 0, "major"}, true);
    EXPECT_TRUE (VirodadTest::matchesGolden (paint (chordPopup), folder.getChildFile ("chordEditPopup.png")));
    ScaleEditPopup scalePopup ({0.0, 7, "major"}, false);
    EXPECT_TRUE (VirodadTest::matchesGolden (paint (scalePopup), folder.getChildFile ("scaleEditPopup.png")));
}
} // namespace

// A scripted gesture's answer decides while it delivers the release: a drag
// that came back to its press point is still no click.
TEST (CircleOfFifths, AScriptedDragBackToThePressPointIsNoClick)
{
    CircleOfFifths circle;
    circle.setBounds (0, 0, 160, 160);
    int clicks = 0;
    circle.onKeyClicked = [&] (int, bool) { ++clicks; };
    const auto at = circle.keyMarkerBounds (2, false).getCentre().toFloat();
    circle.mouseDown (mouseEventOn (circle, at, juce::ModifierKeys::leftButtonModifier));
    {
        // The scope must still be alive when mouseUp runs, because the circle asks during the
        // release whether the gesture was a drag. Press and release points are equal, so the
        // distance alone would say click.
        const Virodad::SyntheticMouseDispatch::Scope scripted (true);
        circle.mouseUp (mouseEventOn (circle, at));
    }
    EXPECT_EQ (clicks, 0);
    clickKey (circle, 2, false);
    EXPECT_EQ (clicks, 1) << "outside a scripted delivery the mouse source decides";
}
