/*
 * Checks the image filters on small pictures, then the dialog that offers them as numbered effects
 * with sliders, and last the dialog's look against a golden. The dialog keeps a source picture and
 * a processed one. Each effect is computed from the source, so the order in which effects are
 * picked must not change the result.
 */
#include "dialogs/ImageEffectsDialog.h"

#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"
#include "widgets/ImageFilters.h"

#include <gtest/gtest.h>

namespace
{
namespace F = Virodad::ImageFilters;

// Exactly equal, pixel by pixel.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Sizes are compared first, so the loops read both pictures within their bounds.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

juce::Image flat (juce::Colour colour, int w = 16, int h = 12)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    return image;
}

// Counts the sliders' own visible flags. isVisible does not look at parents, so this works
// although the dialog is never put on screen.
int visibleSliders (ImageEffectsComponent& c)
{
    int n = 0;
    for (int k = 0; k < 8; ++k)
        n += c.getSlider (k).isVisible() ? 1 : 0;
    return n;
}

TEST (ImageFilters, KnownResultsOnSmallPictures)
{
    const auto picture = makeImageEffectsTestPicture();
    // Copying a juce::Image shares its pixels, so createCopy is needed; otherwise the filter would
    // change the picture it is compared with.
    auto twice = picture.createCopy();
    F::applyInvert (twice);
    EXPECT_FALSE (samePixels (twice, picture));
    F::applyInvert (twice);
    EXPECT_TRUE (samePixels (twice, picture)) << "invert twice is the picture";

    auto same = picture.createCopy();
    F::applyContrast (same, 0.0f);
    F::applyHueSaturationLightness (same, 0.0f, 0.0f, 0.0f);
    // Rounding may alter fewer than one pixel in a thousand; a picture of 200 x 100, for instance,
    // could have at most 19 differing pixels.
    EXPECT_LT (VirodadTest::differingPixels (same, picture), picture.getWidth() * picture.getHeight() / 1000)
        << "neutral contrast and colour settings leave the picture";

    // A flat picture stays flat through blurs and the 3 x 3 kernels (edges held, weights sum to one).
    const auto grey = juce::Colour (0xff808080);
    for (const auto& filter : std::vector<std::function<void (juce::Image&)>>{
             [] (juce::Image& i) { F::applyStackBlur (i, 8); }, [] (juce::Image& i) { F::applySoften (i); },
             [] (juce::Image& i) { F::applySharpen (i); }})
    {
        auto image = flat (grey);
        filter (image);
        EXPECT_TRUE (samePixels (image, flat (grey)));
    }

    // The grey has equal channels, so any difference between red, green and blue comes from the
    // filter.
    auto sepia = flat (juce::Colour (0xff808080));
    F::applySepia (sepia);
    const auto s = sepia.getPixelAt (3, 3);
    EXPECT_GT (s.getRed(), s.getGreen());
    EXPECT_GT (s.getGreen(), s.getBlue());

    // The picture starts white, so all darkening is the vignette's: nearly none at the centre, and
    // strong in the corner.
    auto dark = flat (juce::Colours::white, 64, 64);
    F::applyVignette (dark, 1.0f, 0.2f, 0.5f);
    EXPECT_GT (dark.getPixelAt (32, 32).getBrightness(), 0.95f);
    EXPECT_LT (dark.getPixelAt (0, 0).getBrightness(), 0.2f);

    auto contrast = flat (juce::Colour (0xff606060));
    F::applyContrast (contrast, 100.0f);
    EXPECT_LT (contrast.getPixelAt (0, 0).getRed(), 0x60) << "below mid grey moves darker";
}

TEST (ImageEffectsDialog, EffectsStartFromTheSourceAndShowTheirSliders)
{
    ThemePalette::resetToDefaultsForTesting();
    ImageEffectsDialogContent dialog;
    auto& effects = dialog.getEffects();
    EXPECT_EQ (dialog.getWidth(), 700);
    EXPECT_EQ (effects.getSelectedEffect(), 0);
    EXPECT_EQ (ImageEffectsComponent::captionFor (0), "Original (no effect)");
    EXPECT_TRUE (samePixels (effects.getProcessedImage(), effects.getSourceImage()));
    EXPECT_EQ (visibleSliders (effects), 0);

    // Pairs each effect with its slider count. The counts add up to 3 + 1 + 3 + 1 = 8, the number
    // of sliders visibleSliders looks at. Effect 0 comes last, to check that going back hides them
    // again.
    const struct
    {
        int effect, sliders;
    } cases[] = {{1, 0}, {2, 3}, {3, 0}, {4, 0}, {5, 0}, {6, 1}, {7, 3}, {8, 1}, {0, 0}};
    for (const auto& c : cases)
    {
        effects.getEffectButton (c.effect).triggerClick();
        // triggerClick only posts a message, so the loop has to run before the selection changes.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        EXPECT_EQ (effects.getSelectedEffect(), c.effect);
        EXPECT_EQ (visibleSliders (effects), c.sliders) << c.effect;
    }

    // Effects never stack: invert picked twice, or after another effect, is one invert of the source.
    effects.selectEffect (5);
    // A deep copy, so that later effects cannot write into the picture kept for comparison.
    const auto inverted = effects.getProcessedImage().createCopy();
    effects.selectEffect (1);
    effects.selectEffect (5);
    EXPECT_TRUE (samePixels (effects.getProcessedImage(), inverted));

    // The blur radius is a whole number: 8.9 and 8.1 give the same picture.
    effects.selectEffect (8);
    // The synchronous notification has the picture recomputed before the next line reads it. The
    // value is cut and not rounded to nearest, since rounding would give 9 for 8.9 but 8 for 8.1,
    // and so two different blurs.
    effects.getSlider (7).setValue (8.9, juce::sendNotificationSync);
    const auto blurred = effects.getProcessedImage().createCopy();
    effects.getSlider (7).setValue (8.1, juce::sendNotificationSync);
    EXPECT_TRUE (samePixels (effects.getProcessedImage(), blurred));
    // Shows that the slider does change the picture; without this, the equality above would also
    // hold for a slider with no effect.
    effects.getSlider (7).setValue (20.0, juce::sendNotificationSync);
    EXPECT_FALSE (samePixels (effects.getProcessedImage(), blurred));

    // Too narrow for the control strip: no rows.
    effects.selectEffect (7);
    // Effect 7 shows three sliders at the normal width, so a count of zero here comes from the
    // width alone.
    effects.setSize (120, 400);
    EXPECT_EQ (visibleSliders (effects), 0);
}

TEST (ImageEffectsDialog, Picture)
{
    ThemePalette::resetToDefaultsForTesting();
    ImageEffectsDialogContent dialog;
    // An effect with three sliders is chosen, so the golden covers the slider rows too.
    dialog.getEffects().selectEffect (7);
    const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds(), true, 1.0f);
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        const auto file = juce::File (dir).getChildFile ("image_effects.png");
        // The output stream would otherwise append to a picture left by an earlier run.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/dialogs/golden/image_effects.png")));
}
} // namespace
