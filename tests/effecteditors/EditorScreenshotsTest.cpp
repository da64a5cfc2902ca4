/*
 * Builds effect editors through EditorTest::make and checks their layout at a height of 320 px.
 * The first test walks a list of effect ids, checks that visible children stay inside the panel,
 * and saves one shot at full width and one collapsed. The second compares the bounds of the Sync,
 * Division and rate controls in three editors. Both take the full width from the EditorFamily row.
 */
#include "EditorTestSupport.h"
#include "Screenshots.h"

#include "support/DesktopWindows.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
// Each panel at its default size (320 px high) and collapsed, as a user sees it.
TEST (EditorScreenshots, DefaultSizeAndCollapsed)
{
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    CustomLookAndFeel look;
    for (const char* id : {"gain", "maximize", "exciter", "gate", "tuner", "jchorus", "phaser", "eqcurve3", "compressor", "multiband", "echo", "delay", "visualizer", "reverb2", "pan2d", "pan3d", "viber", "filter", "midi_random", "midi_scale_chord"})
    {
        // The flag is true just for ids with the midi_ prefix: "midi_random" passes true, "gain"
        // false.
        const auto* row = EditorFamily::find (id, juce::String (id).startsWith ("midi_"));
        // A failed ASSERT leaves the whole test, so later ids get no shots; the EXPECT below lets
        // the loop go on.
        ASSERT_NE (row, nullptr) << id;
        auto m = EditorTest::make (*row);
        ASSERT_NE (m, nullptr) << id;
        m->panel->setLookAndFeel (&look);
        m->panel->setBounds (0, 0, row->width, 320);
        // Nothing of the body reaches past the panel.
        for (auto* child : m->panel->getChildren())
            if (child->isVisible())
            {
                EXPECT_TRUE (m->panel->getLocalBounds().contains (child->getBounds())) << id;
            }
        EditorTest::saveShot (*m->panel, juce::String ("shot_") + id);
        m->slot->setCollapsed (true);
        // The test sets the collapsed width itself, after the slot has switched state, so the
        // second shot has the narrow size.
        m->panel->setBounds (0, 0, ModulatableSlotComponent::getCollapsedWidth(), 320);
        EditorTest::saveShot (*m->panel, juce::String ("shot_") + id + "_collapsed");
        m->panel->setLookAndFeel (nullptr);
    }
}
} // namespace

namespace
{
// The tempo-synced movers keep their Sync switch in the caption strip of the
// rate knob, at its right, and show the division in the knob's place.
TEST (EditorSyncSwitch, SitsInTheRateCaptionWithTheDivisionInTheKnobsPlace)
{
    struct Case
    {
        const char* id;
        const char* knob;
        int switchWidth;
    } cases[] = {{"pan2d", "Speed", 36}, {"pan3d", "Speed", 40}, {"viber", "Rate", 36}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto* row = EditorFamily::find (c.id, false);
        ASSERT_NE (row, nullptr);
        auto m = EditorTest::make (*row);
        ASSERT_NE (m, nullptr);
        m->panel->setBounds (0, 0, row->width, 320);
        auto* sync = m->controls->find ("Sync");
        auto* division = m->controls->find ("Division");
        auto* knob = m->controls->find (c.knob);
        ASSERT_TRUE (sync != nullptr && division != nullptr && knob != nullptr);
        // JUCE bounds are relative to the parent, so these comparisons need all three components
        // to share one.
        const auto s = sync->toggle->getBounds(), d = division->combo->getBounds(), k = knob->knob->getBounds();
        EXPECT_EQ (s.getWidth(), c.switchWidth);
        // Allows 2 px of overlap: with the knob's top at 40, a switch bottom of 42 passes and 43
        // fails.
        EXPECT_LE (s.getBottom(), k.getY() + 2) << "the switch stands above the knob, in its caption strip";
        EXPECT_GE (s.getRight(), k.getRight() - 8) << "at the strip's right";
        EXPECT_TRUE (sync->toggle->isVisible() && division->combo->isVisible()) << "synced by default";
        EXPECT_TRUE (d.getCentreY() >= k.getY() && d.getCentreY() <= k.getBottom()) << "the division in the knob's place";
    }
}
} // namespace
