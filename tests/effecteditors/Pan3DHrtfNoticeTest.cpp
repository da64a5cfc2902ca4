/*
 * Checks the Pan3D panel's notice for missing HRTF data: when it shows, what its tooltip lists and
 * where it is drawn. The tests replace the lookup behind Pan3DInternalEffect::hrtfLookup() through
 * a LookupScope, then build an editor that asks it. Since that lookup is shared, the scope is
 * declared before the editor and so is destroyed after it. The last test also compares the painted
 * panel with a stored image.
 */
#include "effecteditors/Pan3DInternalEffect.h"

#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/TemporaryHome.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
// Puts a lookup in place for one test and the data set's own back afterwards.
struct LookupScope
{
    // Copied by the member initialiser, which runs before the constructor body overwrites the
    // shared lookup.
    Pan3DInternalEffect::HrtfLookup saved = Pan3DInternalEffect::hrtfLookup();
    int asked = 0;
    LookupScope (bool available, juce::Array<juce::File> candidates)
    {
        // The first callable holds this to count its calls in asked, so a scope must not be copied
        // or moved while installed. Asking for the candidates leaves the count alone.
        Pan3DInternalEffect::hrtfLookup() = {[this, available] {
                                                 ++asked;
                                                 return available;
                                             },
                                             [candidates] { return candidates; }};
    }
    ~LookupScope() { Pan3DInternalEffect::hrtfLookup() = saved; }
};

const juce::Array<juce::File> checked{juce::File ("/opt/virodad/Resources/kemar.bin"),
                                      juce::File ("/home/user/.virodad/kemar.bin")};

TEST (Pan3DHrtfNotice, ShownOnlyWhileExpandedAndTheDataIsMissing)
{
    VirodadTest::prepareDesktopForWindows();
    struct Case
    {
        bool available, collapsed, shown;
    };
    // All four combinations; shown equals !available && !collapsed.
    for (const auto& c : {Case{false, false, true}, Case{false, true, false}, Case{true, false, false},
                          Case{true, true, false}})
    {
        LookupScope scope (c.available, checked);
        Pan3DInternalEffect editor;
        editor.setBounds (0, 0, editor.getPanelWidth(), 200);
        editor.setCollapsed (c.collapsed);
        editor.resized();
        EXPECT_EQ (editor.isHrtfAvailable(), c.available);
        EXPECT_EQ (editor.getHrtfWarning().isVisible(), c.shown) << c.available << c.collapsed;
        EXPECT_EQ (editor.getHrtfWarning().getText(), "HRTF unavailable - bypassed");
        // Collapsing and expanding again follows the same rule.
        editor.setCollapsed (!c.collapsed);
        editor.resized(); // as the slot host lays it out again
        // For Case{false, true, false} the notice starts hidden and must appear here, since the
        // editor is now expanded and the data still missing.
        EXPECT_EQ (editor.getHrtfWarning().isVisible(), c.collapsed && !c.available); // now the other way
    }
}

TEST (Pan3DHrtfNotice, TheTooltipListsEveryCheckedPathAndEachStateAsksAgain)
{
    VirodadTest::prepareDesktopForWindows();
    {
        LookupScope scope (false, checked);
        Pan3DInternalEffect editor;
        EXPECT_EQ (editor.getHrtfWarning().getTooltip(), "Pan3D needs Resources/kemar.bin. Checked:\n"
                                                         "/opt/virodad/Resources/kemar.bin\n"
                                                         "/home/user/.virodad/kemar.bin");
        // Taken after construction so that queries made by the constructor don't count: setState()
        // must ask exactly once more and publish nothing.
        const int before = scope.asked;
        int published = 0;
        editor.onStateChanged = [&] (const juce::var&) { ++published; };
        editor.setState (editor.getDefaultState());
        EXPECT_EQ (scope.asked, before + 1);
        EXPECT_EQ (published, 0);
    }
    {
        LookupScope scope (true, checked);
        Pan3DInternalEffect editor;
        // The candidates are still supplied here, so availability alone must empty the tooltip.
        EXPECT_TRUE (editor.getHrtfWarning().getTooltip().isEmpty());
    }
}

TEST (Pan3DHrtfNotice, TheNoticeSitsOverTheScenesFootClearOfTheControls)
{
    VirodadTest::TemporaryHome home;
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    CustomLookAndFeel look;
    LookupScope scope (false, checked);
    Pan3DInternalEffect editor;
    editor.setLookAndFeel (&look);
    editor.setBounds (0, 0, editor.getPanelWidth(), 200);
    const auto label = editor.getHrtfWarning().getBounds();
    const auto scene = editor.getScene().getBounds();
    // The 40 px label keeps 10 px from the scene's sides and foot, so it covers the strip from 50
    // to 10 px above the scene's bottom edge.
    EXPECT_EQ (label.getX(), scene.getX() + 10);
    EXPECT_EQ (label.getRight(), scene.getRight() - 10);
    EXPECT_EQ (label.getHeight(), 40);
    EXPECT_EQ (label.getBottom(), scene.getBottom() - 10);
    EXPECT_EQ (editor.getHrtfWarning().findColour (juce::Label::backgroundColourId), juce::Colour (0xff1b1110).withAlpha (0.88f));
    for (const auto& c : editor.getControls().all())
        for (auto* part : c->parts())
        {
            // Hidden parts may share the label's area; only parts on screen together with it must
            // stay clear.
            if (part->isVisible())
            {
                EXPECT_FALSE (part->getBounds().intersects (label)) << c->name;
            }
        }
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    {
        // The inner block ends the Graphics context before the image is compared.
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
    }
    editor.setLookAndFeel (nullptr);
    EXPECT_TRUE (VirodadTest::matchesGolden (image, juce::File (VIRODAD_SOURCE_DIR)
                                                        .getChildFile ("tests/effecteditors/golden/Pan3DInternalEffect_hrtfMissing.png")));
}
} // namespace
