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
    for (const char* id : {"gain", "maximize", "exciter", "gate", "tuner", "jchorus", "phaser", "eqcurve3", "compressor", "multiband", "echo", "delay", "visualizer"})
    {
        const auto* row = EditorFamily::find (id, false);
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
        m->panel->setBounds (0, 0, ModulatableSlotComponent::getCollapsedWidth(), 320);
        EditorTest::saveShot (*m->panel, juce::String ("shot_") + id + "_collapsed");
        m->panel->setLookAndFeel (nullptr);
    }
}
} // namespace
