// The label-and-control rows of three dialogs, pinned to the pixel, down to
// areas too small for a whole row.

#include "dialogs/ImageEffectsDialog.h"
#include "dialogs/MusicalSettingsPopup.h"
#include "dialogs/ProjectInfoDialog.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;
using Layout = void (*) (Rect&, juce::Component& first, juce::Component& second);

// The Image Effects row takes (control, label); the others (label, control).
void imageEffectsRow (Rect& area, juce::Component& label, juce::Component& control)
{
    // Swaps the two arguments, so that this row fits the same function type as the others in the
    // table.
    ImageEffectsComponent::layoutRow (area, control, label);
}
} // namespace

TEST (DialogRowLayout, RowsTakeTheirHeightAndSplitLabelFromControl)
{
    struct Case
    {
        const char* what;
        Layout layout;
        Rect area;
        // The area after the call is what is left for the next row.
        Rect label, control, areaAfter;
    };
    // An image effects row takes 36 pixels with 8 kept free above and below, so 100 high leaves
    // 64; with only 20 left the controls get 20 - 16 = 4. A musical settings row takes 32 and
    // insets the control by 3, which gives 26, or 0 when only 4 are left. A project info row takes
    // 24 plus a gap of 10, and 70 of label plus 10 of gap leave 370 - 80 = 290. Sizes stop at zero
    // and never go negative.
    const Case cases[]{
        {"image effects", imageEffectsRow, {128, 300, 400, 100}, {128, 308, 80, 20}, {208, 308, 320, 20}, {128, 336, 400, 64}},
        {"image effects, 20 px left", imageEffectsRow, {128, 300, 400, 20}, {128, 308, 80, 4}, {208, 308, 320, 4}, {128, 320, 400, 0}},
        {"image effects, narrow", imageEffectsRow, {0, 0, 50, 40}, {0, 8, 50, 20}, {50, 8, 0, 20}, {0, 36, 50, 4}},
        {"musical settings", MusicalSettingsPopupContent::layoutRow, {8, 8, 300, 200}, {8, 8, 78, 32}, {86, 11, 222, 26}, {8, 40, 300, 168}},
        {"musical settings, 4 px left", MusicalSettingsPopupContent::layoutRow, {8, 8, 300, 4}, {8, 8, 78, 4}, {86, 11, 222, 0}, {8, 12, 300, 0}},
        {"project info", ProjectInfoContentComponent::layoutRow, {15, 15, 370, 200}, {15, 15, 70, 24}, {95, 15, 290, 24}, {15, 49, 370, 166}},
        {"project info, 75 px wide, 30 high", ProjectInfoContentComponent::layoutRow, {0, 0, 75, 30}, {0, 0, 70, 24}, {75, 0, 0, 24}, {0, 30, 75, 0}},
    };
    for (const auto& c : cases)
    {
        juce::Component label, control;
        // Copied because the layout function cuts its row off the area it is given.
        auto area = c.area;
        c.layout (area, label, control);
        EXPECT_EQ (label.getBounds(), c.label) << c.what;
        EXPECT_EQ (control.getBounds(), c.control) << c.what;
        EXPECT_EQ (area, c.areaAfter) << c.what;
    }
}

TEST (DialogRowLayout, TheImageEffectsRowShowsBoth)
{
    // A new juce::Component starts out invisible, so the flags checked below can only have been
    // set by layoutRow.
    juce::Component label, control;
    Rect area (0, 0, 300, 36);
    ImageEffectsComponent::layoutRow (area, control, label);
    EXPECT_TRUE (label.isVisible());
    EXPECT_TRUE (control.isVisible());
}
