/*
 * Checks a grid of modulation depths, with sources as rows and destinations as columns, by sending
 * it made-up mouse events and pushed values. A recorder listens to the depth, gesture and status
 * callbacks, so the tests can tell a user's edit, which is reported, from values pushed in by the
 * owner, which are not. The compact mode is tested apart, since clicks mean something else there.
 * The last test paints the grid into an image and compares it with a stored one.
 */
#include "widgets/ModMatrixComponent.h"

#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::ModMatrixComponent;

// Three sources by four destinations make 12 cells, which is why the depth arrays here hold 12
// floats. They run row by row: index 6 is row 1, column 2. With bipolar false, depths stop at 0
// instead of going negative.
ModMatrixComponent::Config synthConfig (bool bipolar = true)
{
    ModMatrixComponent::Config c;
    c.sources = {{"VEL", "VELOCITY"}, {"KTR", "KEY TRACK"}, {"MOD", "MOD WHEEL"}};
    c.destinations = {{"CUT", "Filter Cutoff"}, {"RES", "Filter Resonance"}, {"VOL", "Volume"}, {"DRV", "Filter Drive"}};
    c.bipolar = bipolar;
    c.tooltip = "Drag a cell to set modulation depth. Double-click or right-click resets it.";
    return c;
}

// A drag event from the press point to a new point.
juce::MouseEvent dragEvent (juce::Component& c, juce::Point<float> down, juce::Point<float> now,
                            juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto t = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), now, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, t, down, t, 1, false);
}

struct Recorder
{
    // Row, column and new depth of each reported change, in the order they came.
    std::vector<std::tuple<int, int, float>> changes;
    // True marks the start of a gesture and false its end, so one complete edit reads {true,
    // false}.
    std::vector<bool> gestures;
    juce::StringArray status;
    // The callbacks hold a pointer to this recorder, so it must not be moved or destroyed while
    // the matrix can still call them.
    void attach (ModMatrixComponent& m)
    {
        m.onDepthChanged = [this] (int r, int c, float d) { changes.push_back ({r, c, d}); };
        m.onGesture = [this] (bool s) { gestures.push_back (s); };
        m.onStatusText = [this] (const juce::String& t) { status.add (t); };
    }
};

TEST (ModMatrix, DragsReportTheirDepths)
{
    ModMatrixComponent matrix (synthConfig());
    matrix.setSize (92 + 4 * 40, 16 + 3 * 30);
    Recorder rec;
    rec.attach (matrix);
    const auto cell = matrix.cellBounds (1, 2).getCentre();
    matrix.mouseDown (dragEvent (matrix, cell, cell));
    // 75 px make one unit of depth, so 37.5 px up from 0 gives 0.5. The next drag is again
    // measured from the press point, not from this one.
    matrix.mouseDrag (dragEvent (matrix, cell, cell - juce::Point<float> (0.0f, 37.5f)));
    matrix.mouseDrag (dragEvent (matrix, cell, cell - juce::Point<float> (0.0f, 150.0f)));
    matrix.mouseDrag (dragEvent (matrix, cell, cell - juce::Point<float> (0.0f, 300.0f))); // clamped: no change
    // This release carries no button at all, and it still has to end the gesture.
    matrix.mouseUp (dragEvent (matrix, cell, cell - juce::Point<float> (0.0f, 300.0f), {}));
    ASSERT_EQ (rec.changes.size(), 2u);
    EXPECT_EQ (rec.changes[0], std::make_tuple (1, 2, 0.5f));
    EXPECT_EQ (rec.changes[1], std::make_tuple (1, 2, 1.0f)); // 150 px up is two units, clamped
    EXPECT_FLOAT_EQ (matrix.getDepth (1, 2), 1.0f);
    EXPECT_EQ (rec.gestures, (std::vector<bool>{true, false}));
    EXPECT_EQ (rec.status.strings.getLast(), "Mod matrix: KEY TRACK > Volume +100%");

    ModMatrixComponent unipolar (synthConfig (false));
    unipolar.setSize (92 + 4 * 40, 16 + 3 * 30);
    // Sets only the first cell to 0.2; the other eleven become 0. Dragging 200 px down from there
    // runs past the lower end and must stop at 0.
    const float start[12] = {0.2f};
    unipolar.setDepths (start);
    const auto first = unipolar.cellBounds (0, 0).getCentre();
    unipolar.mouseDown (dragEvent (unipolar, first, first));
    unipolar.mouseDrag (dragEvent (unipolar, first, first + juce::Point<float> (0.0f, 200.0f)));
    EXPECT_FLOAT_EQ (unipolar.getDepth (0, 0), 0.0f);
}

TEST (ModMatrix, TextsThresholdsAndResets)
{
    ModMatrixComponent matrix (synthConfig());
    matrix.setSize (250, 106);
    // 0.004 is 0.4 percent, which rounds to zero and then loses its plus sign.
    EXPECT_EQ (matrix.depthText (0, 0, 0.004f), "0%");
    EXPECT_EQ (matrix.depthText (0, 0, 0.5f), "+50%");
    EXPECT_EQ (matrix.depthText (0, 0, -0.5f), "-50%");

    Recorder rec;
    rec.attach (matrix);
    // With every depth already 0 there is nothing to reset, so not even an empty gesture is sent.
    matrix.resetAll();
    EXPECT_TRUE (rec.gestures.empty());
    float depths[12] = {};
    depths[1] = 0.5f;
    depths[6] = -0.25f;
    matrix.setDepths (depths);
    EXPECT_TRUE (rec.changes.empty()); // pushed depths are not echoed
    matrix.resetAll();
    // Only the two cells that were not 0 report a change, and a single gesture encloses both.
    EXPECT_EQ (rec.changes.size(), 2u);
    EXPECT_EQ (rec.gestures, (std::vector<bool>{true, false}));
    EXPECT_EQ (rec.status.strings.getLast(), "Mod matrix: Reset all");

    matrix.setDepths (depths);
    const auto cell = matrix.cellBounds (0, 1).getCentre();
    matrix.mouseDoubleClick (VirodadTest::mouseEventOn (matrix, cell));
    EXPECT_FLOAT_EQ (matrix.getDepth (0, 1), 0.0f);
    matrix.setCompact (true);
    // The double-click above left this cell at 0, so the depths are pushed again. Its bounds are
    // also asked for anew, as they are wanted for the compact layout.
    matrix.setDepths (depths);
    matrix.mouseDoubleClick (VirodadTest::mouseEventOn (matrix, matrix.cellBounds (0, 1).getCentre()));
    EXPECT_FLOAT_EQ (matrix.getDepth (0, 1), 0.5f); // compact: double-click does nothing

    const auto menu = matrix.makeCellMenu (0, 1);
    juce::PopupMenu::MenuItemIterator it (menu);
    int enabledItems = 0;
    // Separators and headings have no positive ID, so the count covers just the entries a user can
    // choose.
    while (it.next())
        enabledItems += it.getItem().itemID > 0 && it.getItem().isEnabled ? 1 : 0;
    EXPECT_EQ (enabledItems, 2);
    // Result 1 resets the cell, and does so in compact mode too, where a double-click does not.
    matrix.handleCellMenuResult (0, 1, 1);
    EXPECT_FLOAT_EQ (matrix.getDepth (0, 1), 0.0f);
}

TEST (ModMatrix, SourceValuesIgnoreTinyMovesExceptToZero)
{
    ModMatrixComponent matrix (synthConfig());
    float values[3] = {0.5f, 0.0f, 2.0f};
    matrix.setSourceValues (values);
    EXPECT_FLOAT_EQ (matrix.getSourceValue (2), 1.0f); // clamped
    // A move of 0.003 is dropped and the held value stays 0.5, while 0.51 is far enough to be
    // taken.
    values[0] = 0.503f;
    matrix.setSourceValues (values);
    EXPECT_FLOAT_EQ (matrix.getSourceValue (0), 0.5f);
    values[0] = 0.51f;
    matrix.setSourceValues (values);
    EXPECT_FLOAT_EQ (matrix.getSourceValue (0), 0.51f);
    values[0] = 0.0f;
    matrix.setSourceValues (values);
    EXPECT_FLOAT_EQ (matrix.getSourceValue (0), 0.0f);
    values[0] = 0.003f;
    matrix.setSourceValues (values);
    EXPECT_FLOAT_EQ (matrix.getSourceValue (0), 0.0f); // a tiny move counts only when it lands on 0
    // From 0, a move of 0.005 counts, so the threshold lies above 0.003 and no higher than 0.005.
    values[0] = 0.005f;
    matrix.setSourceValues (values);
    EXPECT_FLOAT_EQ (matrix.getSourceValue (0), 0.005f);
}

// The up events carry the left button, as the mouse source sends them.
TEST (ModMatrix, CompactClickCallsOnlyWhenSetAndNotDragged)
{
    auto config = synthConfig();
    config.clickableWhenCompact = true;
    ModMatrixComponent matrix (std::move (config));
    matrix.setSize (200, 120);
    matrix.setCompact (true);
    int clicks = 0;
    const auto p = matrix.cellBounds (0, 0).getCentre();
    // No callback is set yet, so this release has to pass quietly.
    matrix.mouseUp (dragEvent (matrix, p, p));
    EXPECT_EQ (clicks, 0);
    matrix.onCompactClick = [&] { ++clicks; };
    matrix.mouseDown (dragEvent (matrix, p, p));
    matrix.mouseUp (dragEvent (matrix, p, p));
    EXPECT_EQ (clicks, 1);
    matrix.mouseDown (dragEvent (matrix, p, p));
    // A 20 px move between press and release makes it a drag, so the count stays at 1.
    matrix.mouseDrag (dragEvent (matrix, p, p - juce::Point<float> (0.0f, 20.0f)));
    matrix.mouseUp (dragEvent (matrix, p, p - juce::Point<float> (0.0f, 20.0f)));
    EXPECT_EQ (clicks, 1);
}

// Released as the mouse reports it, with the left button still in the modifiers
// of the up event, a plain click on a compact matrix calls onCompactClick; a
// right-button release does not.
TEST (ModMatrix, ACompactLeftClickAsTheMouseReportsItCallsOnCompactClick)
{
    auto config = synthConfig();
    config.clickableWhenCompact = true;
    ModMatrixComponent matrix (std::move (config));
    matrix.setSize (200, 120);
    matrix.setCompact (true);
    int clicks = 0;
    matrix.onCompactClick = [&] { ++clicks; };
    const auto p = matrix.cellBounds (0, 0).getCentre();
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier), right (juce::ModifierKeys::rightButtonModifier);
    matrix.mouseDown (dragEvent (matrix, p, p, left));
    matrix.mouseUp (dragEvent (matrix, p, p, left));
    EXPECT_EQ (clicks, 1);
    matrix.mouseUp (dragEvent (matrix, p, p, right)); // the press itself opens the cell menu
    EXPECT_EQ (clicks, 1);
}

TEST (ModMatrix, Golden)
{
    VirodadTest::prepareDesktopForWindows();
    // The palette is shared, so colours changed by an earlier test would otherwise show up in the
    // picture.
    ThemePalette::resetToDefaultsForTesting();
    ModMatrixComponent matrix (synthConfig());
    matrix.setSize (92 + 4 * 44, 16 + 3 * 26);
    // Row by row this puts 0.5 at (0, 0), -0.75 at (0, 2), 1 at (1, 1) and 0.25 at (2, 2), so the
    // picture shows both signs, a full cell and empty ones.
    float depths[12] = {0.5f, 0.0f, -0.75f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.25f, 0.0f};
    float sources[3] = {0.8f, 0.0f, -0.4f};
    matrix.setDepths (depths);
    matrix.setSourceValues (sources);
    juce::Image image (juce::Image::ARGB, matrix.getWidth(), matrix.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        matrix.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/widgets/golden/modMatrix.png")));
}
} // namespace
