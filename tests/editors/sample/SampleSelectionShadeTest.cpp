#include "editors/sample/SampleEditorFixture.h"
#include "support/MouseEvents.h"
#include "theme/AppearanceChoices.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace VirodadTest;

namespace
{
juce::Colour pixelAt (Virodad::SampleEditorContainer::WaveformComponent& view, float x)
{
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
    return image.getPixelAt ((int)x, 5); // below the lane's guide lines, clear of the waveform
}

int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
           + std::abs (a.getBlue() - b.getBlue());
}
} // namespace

// While a new selection is dragged, the dragged span gets its 30 % shade on
// top of the selection's own shade (20 % in the dark mode, 28 % in the light).
TEST (SampleSelectionShade, ADraggedSelectionIsShadedOverTheSelectionShade)
{
    for (const bool dark : {true, false})
    {
        Virodad::setDarkColourMode (dark);
        SampleEditorFixture f;
        auto& view = f.editor.getWaveformView();
        const float x0 = view.secondsToX (0.2), x1 = view.secondsToX (0.6), inside = view.secondsToX (0.4);
        const auto background = pixelAt (view, view.secondsToX (0.9));

        // A first drag makes the selection; a second one over it shades its span again.
        view.mouseDown (mouseEventOn (view, {x0, 20.0f}, juce::ModifierKeys::leftButtonModifier));
        view.mouseDrag (dragEventOn (view, {x0, 20.0f}, {x1, 20.0f}, juce::ModifierKeys::leftButtonModifier));
        view.mouseUp (dragEventOn (view, {x0, 20.0f}, {x1, 20.0f}));
        ASSERT_TRUE (f.editor.hasValidSelection());
        const auto settled = pixelAt (view, inside);
        view.mouseDown (mouseEventOn (view, {x0 + 20.0f, 20.0f}, juce::ModifierKeys::leftButtonModifier));
        view.mouseDrag (dragEventOn (view, {x0 + 20.0f, 20.0f}, {x1 - 20.0f, 20.0f}, juce::ModifierKeys::leftButtonModifier));
        const auto dragging = pixelAt (view, inside);
        view.mouseUp (dragEventOn (view, {x0 + 20.0f, 20.0f}, {x1 - 20.0f, 20.0f}));

        const auto accent = ThemePalette::instance().accent.secondary;
        const auto tint = accent.withMultipliedSaturation (1.5f).withMultipliedBrightness (0.75f);
        EXPECT_LE (distance (settled, background.overlaidWith (tint.withAlpha (dark ? 0.2f : 0.28f))), 3)
            << "dark " << dark;
        EXPECT_LE (distance (dragging, settled.overlaidWith (tint.withAlpha (0.3f))), 3)
            << "dark " << dark << ": " << dragging.toDisplayString (true) << " over " << settled.toDisplayString (true);
        EXPECT_EQ (pixelAt (view, view.secondsToX (0.9)), background) << "outside the selection nothing changes";
    }
    Virodad::setDarkColourMode (true);
}

// The selection's shade lies under the grid lines: a beat line inside the
// selection keeps its own colour, while the space beside it is shaded.
TEST (SampleSelectionShade, TheShadeLiesUnderTheGridLines)
{
    SampleEditorFixture f;
    auto& view = f.editor.getWaveformView();
    view.beatGridProvider = [] { return Virodad::SampleEditorContainer::WaveformComponent::BeatGrid{0.25, 1, 0.0, false}; };
    view.repaint();
    const auto lineX = std::floor (view.secondsToX (0.25)); // clear of the click at 0.5 s
    const auto line = pixelAt (view, lineX);
    const auto besideLine = pixelAt (view, lineX - 20.0f);
    f.select (0.2, 0.7);
    const auto tint = ThemePalette::instance().accent.secondary.withMultipliedSaturation (1.5f).withMultipliedBrightness (0.75f);
    EXPECT_LE (distance (pixelAt (view, lineX), line), 3) << "the line is drawn over the shade";
    EXPECT_LE (distance (pixelAt (view, lineX - 20.0f), besideLine.overlaidWith (tint.withAlpha (0.2f))), 3);
}

// A new selection is made at the release: while it is dragged the old one
// stays, and nothing is reported until the mouse goes up.
TEST (SampleSelectionShade, ANewSelectionIsReportedOnceAtTheRelease)
{
    SampleEditorFixture f;
    auto& view = f.editor.getWaveformView();
    f.select (0.1, 0.3);
    std::vector<std::tuple<double, double, bool>> reports;
    auto inner = view.onSelectionChanged;
    view.onSelectionChanged = [&] (double a, double b, bool final)
    {
        reports.emplace_back (a, b, final);
        if (inner)
            inner (a, b, final);
    };
    const float x0 = view.secondsToX (0.4), x1 = view.secondsToX (0.6);
    view.mouseDown (mouseEventOn (view, {x0, 20.0f}, juce::ModifierKeys::leftButtonModifier));
    view.mouseDrag (dragEventOn (view, {x0, 20.0f}, {x1, 20.0f}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (reports.empty()) << "nothing while the drag runs";
    EXPECT_NEAR (f.editor.getSelection().first, 0.1, 1.0e-9);
    EXPECT_NEAR (f.editor.getSelection().second, 0.3, 1.0e-9);
    view.mouseUp (dragEventOn (view, {x0, 20.0f}, {x1, 20.0f}));
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_TRUE (std::get<2> (reports[0]));
    EXPECT_NEAR (f.editor.getSelection().first, 0.4, 0.02); // moved to a zero crossing
    EXPECT_NEAR (f.editor.getSelection().second, 0.6, 0.02);
}
