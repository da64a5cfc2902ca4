/*
 * Paints the editors of the family table in three looks (plain, muted, collapsed) and compares
 * each picture with a stored PNG. A table row is one test, and its three looks are iterations
 * inside that test. The home folder, the theme and the head-related data lookup are fixed before
 * the first editor is made, since what they hold could otherwise change the pixels.
 */
#include "EditorTestSupport.h"

#include "effecteditors/Pan3DInternalEffect.h"

#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/TemporaryHome.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
// Goldens live beside this file; VIRODAD_UPDATE_GOLDENS=1 rewrites them.
juce::File goldenFolder() { return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/effecteditors/golden"); }

constexpr int panelHeight = 200;

juce::Image paintPanel (juce::Component& panel)
{
    // Starts out transparent, so a pixel the panel leaves unpainted keeps alpha 0; the outline
    // check below relies on that.
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    juce::Graphics g (image);
    panel.paintEntireComponent (g, false);
    return image;
}

struct Look
{
    const char* suffix;
    bool muted, collapsed;
};

class EditorGolden : public ::testing::TestWithParam<const EditorFamily::Row*>
{
};

TEST_P (EditorGolden, EachLookMatchesItsGolden)
{
    VirodadTest::TemporaryHome home; // preset bars list no presets of the machine's user
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    CustomLookAndFeel look;
    // The head-related data is there, whatever this machine holds (its notice has a golden of its own).
    const auto savedLookup = Pan3DInternalEffect::hrtfLookup();
    Pan3DInternalEffect::hrtfLookup().available = [] { return true; };
    // The new value passed here is the one just set above, so this only puts the saved copy back
    // at scope end, also when the ASSERT in the loop leaves the test early.
    const juce::ScopedValueSetter<Pan3DInternalEffect::HrtfLookup> restore (Pan3DInternalEffect::hrtfLookup(),
                                                                             Pan3DInternalEffect::hrtfLookup(),
                                                                             savedLookup);
    for (const auto& l : {Look{"", false, false}, Look{"_muted", true, false}, Look{"_collapsed", false, true}})
    {
        // A new editor for each look, so a mute or a fold cannot carry over into the next picture.
        auto m = EditorTest::make (*GetParam());
        ASSERT_NE (m, nullptr);
        m->panel->setLookAndFeel (&look);
        m->setState (m->getDefaultState());
        m->setMuted (l.muted);
        m->slot->setCollapsed (l.collapsed);
        m->panel->setBounds (0, 0, l.collapsed ? ModulatableSlotComponent::getCollapsedWidth() : m->slot->getPanelWidth(),
                             panelHeight);
        const auto image = paintPanel (*m->panel);
        m->panel->setLookAndFeel (nullptr);
        const auto name = juce::String (GetParam()->editorClass) + l.suffix;
        // The frame's outline: the panel's top-left corner just inside the 4 px radius.
        EXPECT_NE (image.getPixelAt (image.getWidth() / 2, 0).getAlpha(), 0) << name;
        // For a class Foo the muted look is compared with Foo_muted.png and the plain one with
        // Foo.png.
        EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile (name + ".png"))) << name;
    }
}

INSTANTIATE_TEST_SUITE_P (Family, EditorGolden, ::testing::ValuesIn (EditorTest::rowsWithPanels()),
                          [] (const auto& info) { return EditorTest::rowName (*info.param).toStdString(); });
} // namespace
