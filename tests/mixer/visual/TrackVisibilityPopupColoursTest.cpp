#include "mixer/visual/TrackVisibilityPopup.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using Virodad::TrackVisibilityPopup;

namespace
{
juce::Image paintPopup (TrackVisibilityPopup& popup)
{
    juce::Image image (juce::Image::ARGB, popup.getWidth(), popup.getHeight(), true);
    juce::Graphics g (image);
    popup.paintEntireComponent (g, true);
    return image;
}

// The brightest channel value inside an area: where a glyph covers whole pixels.
int brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            best = std::max ({best, (int)c.getRed(), (int)c.getGreen(), (int)c.getBlue()});
        }
    return best;
}

int over (int background, int top, float alpha) { return juce::roundToInt (background + (top - background) * alpha); }
} // namespace

// The popup keeps its own fixed look whatever the theme: a 0xff1c1c1c face,
// white row texts and stripes, a white placeholder in the search box.
TEST (TrackVisibilityPopupColours, FaceTextsAndStripesAreTheFixedOnes)
{
    // A theme whose menu face and bright text differ from the popup's own colours.
    const juce::TemporaryFile theme (".json");
    ASSERT_TRUE (theme.getFile().replaceWithText (
        R"({"colors": {"menu": {"background": {"rgb": "#303050"}}, "text": {"bright": {"rgb": "#b0b0b0"}}}})"));
    ASSERT_TRUE (ThemePalette::loadThemeFile (theme.getFile()));
    ASSERT_EQ (ThemePalette::instance().text.bright.getARGB(), 0xffb0b0b0u);

    std::vector<TrackVisibilityPopup::Row> rows;
    for (int n = 1; n <= 4; ++n)
        rows.push_back ({100 + n, "TTTT HHHH", juce::Colour (0xff3080c0), n, n != 4});
    TrackVisibilityPopup popup (std::move (rows));
    popup.setBounds (0, 0, popup.getWidth(), popup.getHeight());
    const auto image = paintPopup (popup);
    const auto list = popup.getList().getBounds();

    EXPECT_EQ (image.getPixelAt (3, 3).getARGB(), 0xff1c1c1cu) << "the face";
    // Row 1 (odd) carries the white stripe at 3 %: its pixel right of the text.
    const auto stripe = image.getPixelAt (list.getRight() - 6, list.getY() + 22 + 11);
    EXPECT_NEAR (stripe.getRed(), over (0x1c, 255, 0.03f), 1) << "the odd row's stripe";
    // Row 0 is visible: its text is white at 88 %; row 3 is hidden: white at 40 %.
    const auto textArea = [&list] (int row) { return juce::Rectangle<int> (list.getX() + 30, list.getY() + row * 22 + 4, 150, 14); };
    EXPECT_GE (brightest (image, textArea (0)), over (0x1c, 255, 0.88f) - 3) << "a visible row's text";
    EXPECT_LE (brightest (image, textArea (0)), over (0x1c, 255, 0.88f) + 1);
    const auto striped = over (0x1c, 255, 0.03f); // row 3 is odd: over its stripe
    EXPECT_GE (brightest (image, textArea (3)), over (striped, 255, 0.40f) - 3) << "a hidden row's text";
    EXPECT_LE (brightest (image, textArea (3)), over (striped, 255, 0.40f) + 1);

    // The empty search box shows its prompt in white at 35 % over the box's face.
    const auto box = popup.getSearchBox().getBounds();
    const int face = image.getPixelAt (box.getRight() - 4, box.getCentreY()).getRed();
    const auto prompt = brightest (image, box.reduced (4, 4).withWidth (90));
    EXPECT_GE (prompt, over (face, 255, 0.35f) - 3) << "the search prompt";
    EXPECT_LE (prompt, over (face, 255, 0.35f) + 1);

    ThemePalette::resetToDefaultsForTesting();
    juce::PNGImageFormat png;
    auto file = juce::File ("/tmp/shots/R5/track-visibility-popup.png");
    file.deleteFile();
    if (auto out = file.createOutputStream())
        png.writeImageToStream (image, *out);
}
