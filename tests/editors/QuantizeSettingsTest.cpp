/*
 * Checks the path a note's timing takes from stored settings to moved notes. Table tests call the
 * free functions directly: one moves a start and end onto a grid, the other reads, writes and
 * repairs the XML form. The remaining tests drive a PianoRollContainer, where menu ids change the
 * settings and a command or key press applies them to the roll. The four settings values stand in
 * the order value, target, strength, swing.
 */
#include "editors/PianoRollContainer.h"
#include "editors/pianoroll/QuantizeSettings.h"

#include <gtest/gtest.h>

using namespace Virodad;
using Virodad::Quantize::quantizeNoteRange;

TEST (QuantizeSettings, NoteRangeTable)
{
    struct Case
    {
        // Times and grid are in beats. The grid step is an argument of its own, so the first
        // settings value doesn't have to match it.
        double start, end, grid;
        QuantizeSettings settings;
        double newStart, newEnd;
    };
    // Swing 75 on a 0.5 grid puts the second point of each one-beat pair at 0.75. A start at 0.70
    // therefore moves by 0.05, and with target 0 the end moves along, from 1.0 to 1.05. At
    // strength 50 a length of 0.2 goes only halfway to 1.0, which gives 0.6.
    const Case cases[] = {
        {0.70, 1.0, 0.5, {0, 0, 100, 75}, 0.75, 1.05},   // swung grid 0, 0.75, 1.0, 1.75
        {0.40, 0.6, 0.5, {0, 0, 100, 75}, 0.75, 0.95},   // 0.35 away beats 0.40 from 0
        {0.30, 0.5, 0.5, {0, 0, 100, 75}, 0.0, 0.2},
        {1.0, 1.01, 1.0, {0, 2, 100, 50}, 1.0, 2.0},     // ends only: to the next grid point
        {0.0, 0.2, 1.0, {0, 3, 100, 50}, 0.0, 1.0},      // lengths only
        {0.0, 0.2, 1.0, {0, 3, 50, 50}, 0.0, 0.6},
        {0.3, 1.3, 1.0, {0, 0, 50, 50}, 0.15, 1.15},     // half strength
        {0.4, 0.45, 1.0, {0, 1, 100, 50}, 0.0, 1.0},     // starts and ends: an empty note gets one step
        {2.2, 3.0, 0.0, {}, 2.2, 3.0},                   // no grid: unchanged
        {0.3, 0.6, 1.0 / 3.0, {9, 0, 100, 50}, 1.0 / 3.0, 1.0 / 3.0 + 0.3},
    };
    for (const auto& c : cases)
    {
        auto [s, e] = quantizeNoteRange (c.start, c.end, c.grid, c.settings);
        EXPECT_NEAR (s, c.newStart, 1e-9) << c.start << " " << c.settings.target;
        EXPECT_NEAR (e, c.newEnd, 1e-9) << c.start << " " << c.settings.target;
    }
}

TEST (QuantizeSettings, SettingsFileForm)
{
    auto read = [] (const char* xml) {
        auto root = juce::parseXML (juce::String ("<SETTINGS>") + xml + "</SETTINGS>");
        return Quantize::readQuantizeSettings (root.get());
    };
    EXPECT_TRUE (read ("").isDefault());
    EXPECT_EQ (read (R"(<PianoRollQuantize value="9" target="end" strength="75" swing="58"/>)"),
               (QuantizeSettings{9, 2, 75, 58}));
    // Target names must match exactly: a trailing space or a capital letter falls back to 0.
    EXPECT_EQ (read (R"(<PianoRollQuantize target="length "/>)").target, 0);
    EXPECT_EQ (read (R"(<PianoRollQuantize target="Length"/>)").target, 0);
    EXPECT_EQ (read (R"(<PianoRollQuantize strength="-5"/>)").strength, 1);
    // Text that isn't a plain number gives the default of 100, while numbers out of range are
    // pulled to the nearest limit.
    EXPECT_EQ (read (R"(<PianoRollQuantize strength="1-0" swing="99"/>)").strength, 100);
    EXPECT_EQ (read (R"(<PianoRollQuantize swing="99"/>)").swing, 75);

    juce::XmlElement root ("SETTINGS");
    Quantize::writeQuantizeSettings (root, {6, 3, 50, 66});
    Quantize::writeQuantizeSettings (root, {7, 1, 90, 54}); // rewrites the one element
    EXPECT_EQ (root.getNumChildElements(), 1);
    EXPECT_EQ (Quantize::readQuantizeSettings (&root), (QuantizeSettings{7, 1, 90, 54}));
    // Choices out of range (14 and 7) return to 0, but amounts are clamped: strength 0 becomes 1
    // and swing 20 becomes 50.
    EXPECT_EQ (Quantize::sanitize ({14, 7, 0, 20}), (QuantizeSettings{0, 0, 1, 50}));
}

TEST (QuantizeSettings, ButtonLabelTooltipAndMenu)
{
    PianoRollContainer container;
    auto& roll = container.getRoll();
    int saves = 0;
    container.onQuantizeSettingsChanged = [&] { ++saves; };
    EXPECT_EQ (container.getQuantizeButton().getButtonText(), "Quantize");
    const auto tip = container.quantizeTooltip();
    EXPECT_TRUE (tip.contains ("Strength: 100%"));
    EXPECT_TRUE (tip.contains ("Swing: Off"));

    // Adaptive snap at zoom 1 resolves to a step; the label names it.
    roll.gridStep = -1.0;
    EXPECT_TRUE (container.quantizeGridLabel().startsWith ("Follow Snap (Adaptive"));
    roll.gridStep = 0.25;
    EXPECT_EQ (container.quantizeGridLabel(), "Follow Snap (1/16)");

    container.handleQuantizeMenuResult (1009);
    EXPECT_EQ (container.getQuantizeButton().getButtonText(), "Q 1/8T");
    EXPECT_EQ (saves, 1);
    container.handleQuantizeMenuResult (1009);
    EXPECT_EQ (saves, 1); // no change, no save
    container.handleQuantizeMenuResult (2004);
    container.handleQuantizeMenuResult (0);
    EXPECT_EQ (saves, 1);

    container.replaceNotes ({PianoRollNote{60, 100, 0.3, 0.6}});
    container.getQuantizeButton().setBounds (0, 0, 92, 22);
    // The chosen triplet grid must win over the roll's own 0.25 step, which would have put the
    // note at 0.25.
    roll.quantizeWithOptions();
    EXPECT_NEAR (roll.getNotes()[0].start, 1.0 / 3.0, 1e-9);

    container.handleQuantizeMenuResult (5000);
    EXPECT_EQ (container.getQuantizeButton().getButtonText(), "Quantize");
    EXPECT_EQ (saves, 2);
}

// Ctrl+U with the quantize grid following the snap uses the snap's step;
// with the snap off that step is 0 and nothing moves (not whole beats).
TEST (QuantizeSettings, CtrlUFollowsTheSnapAndSnapOffQuantizesNothing)
{
    const auto ctrl = juce::ModifierKeys::commandModifier;
    for (const auto& [grid, expected] : {std::pair<double, double> {0.0, 0.3}, {0.25, 0.25}, {1.0, 0.0}})
    {
        // A new container for each step keeps notes moved in one pass out of the next.
        PianoRollContainer container;
        auto& roll = container.getRoll();
        roll.gridStep = grid;
        container.replaceNotes ({PianoRollNote{60, 100, 0.3, 0.6}});
        container.keyPressed (juce::KeyPress ('u', ctrl, 0));
        EXPECT_NEAR (roll.getNotes()[0].start, expected, 1e-9) << "grid " << grid;
    }
}
