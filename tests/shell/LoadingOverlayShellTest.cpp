// The progress overlay as the shell shows it: texts, bar, Cancel and the card
// with its spinner, over the whole shell.

#include "rack/RackTabComponent.h"
#include "shell/LoadingOverlay.h"
#include "shell/LoadingSpinner.h"
#include "shell/ops/OpsShellFixture.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedDialogLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using LoadingOverlayShell = VirodadTest::OpsShellFixture;

// The overlay pointer is fetched once and used through updates, a hide and a second show, so the
// test also relies on the shell keeping one overlay alive rather than building a new one for each
// show.
TEST_F (LoadingOverlayShell, ABarComesAndGoesWithoutTheOverlayLeavingAndOverflowFillsIt)
{
    shell->setSize (1200, 800);
    int cancels = 0;
    shell->showLoadingOverlay ("Extracting Stems", "Separating...", 0.5, true, true, [&] { ++cancels; });
    auto* overlay = shell->getProgressOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getBounds(), shell->getLocalBounds());
    EXPECT_TRUE (overlay->isProgressBarShown());
    EXPECT_DOUBLE_EQ (overlay->getProgress(), 0.5);

    // The listener is added only after the first show, so that show's own visibility change is not
    // counted and the count must stay at 0 through both updates.
    int visibilityChanges = 0;
    struct Watch : juce::ComponentListener
    {
        int& count;
        explicit Watch (int& c) : count (c) {}
        void componentVisibilityChanged (juce::Component&) override { ++count; }
    } watch{visibilityChanges};
    overlay->addComponentListener (&watch);
    // A negative value means unknown progress: the bar goes, but the stored 0.5 stays, unlike the
    // fresh show further down, which reads 0.
    shell->showLoadingOverlay ("Extracting Stems", "Still separating...", -1.0, true, true, [&] { ++cancels; });
    EXPECT_FALSE (overlay->isProgressBarShown()) << "the spinner alone shows unknown progress";
    EXPECT_TRUE (overlay->hasNoProgress());
    EXPECT_DOUBLE_EQ (overlay->getProgress(), 0.5) << "unknown progress keeps the value";
    EXPECT_EQ (overlay->getStatusText(), "Still separating...");
    // 1.7 is clamped to 1.0. The fourth argument keeps Cancel on the card and the fifth, false,
    // only disables it.
    shell->showLoadingOverlay ("Extracting Stems", "Almost", 1.7, true, false, [&] { ++cancels; });
    EXPECT_DOUBLE_EQ (overlay->getProgress(), 1.0);
    EXPECT_TRUE (overlay->isProgressBarShown());
    EXPECT_EQ (visibilityChanges, 0) << "no flicker between the updates";
    // Removed before the hide, whose visibility change would be counted, and before the local
    // listener goes out of scope, since the overlay would otherwise keep a dangling pointer.
    overlay->removeComponentListener (&watch);

    EXPECT_FALSE (overlay->cancelButton.isEnabled());
    shell->showLoadingOverlay ("Extracting Stems", "Almost", 0.9, true, true, [&] { ++cancels; });
    // triggerClick posts a message instead of calling back at once, so the count changes only
    // while messages are pumped. The check after the wait is what reports a timeout.
    overlay->cancelButton.triggerClick();
    VirodadTest::pumpMessagesUntil ([&] { return cancels == 1; }, 1000);
    EXPECT_EQ (cancels, 1);

    shell->hideLoadingOverlay();
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_FALSE (overlay->isBarLive()) << "a hidden overlay's bar does not animate";
    // The callbacks capture the local counter by reference, so the overlay must drop its callback
    // when hidden and not hold it beyond the operation it belongs to.
    EXPECT_FALSE (overlay->onCancel);
    EXPECT_TRUE (overlay->cancelButton.isEnabled());
    EXPECT_EQ (overlay->cancelButton.getButtonText(), "Cancel");

    // Shown again, it starts without the last bar.
    shell->showLoadingOverlay ("Preparing Stem Separation", "Downloading", -1.0, false, true, {});
    EXPECT_FALSE (overlay->isProgressBarShown());
    EXPECT_DOUBLE_EQ (overlay->getProgress(), 0.0) << "a fresh show starts from 0";
    EXPECT_TRUE (overlay->hasNoProgress());
    EXPECT_FALSE (overlay->cancelButton.isVisible());
    shell->showLoadingOverlay ("Preparing Stem Separation", "Downloading", 0.25, false, true, {});
    EXPECT_TRUE (overlay->isBarLive());
    shell->hideLoadingOverlay();
    EXPECT_FALSE (overlay->isBarLive());
}

TEST_F (LoadingOverlayShell, TheCardSitsInTheMiddleAndGrowsForCancel)
{
    shell->setSize (1000, 700);
    shell->showLoadingOverlay ("Preparing SoulX Singer", "Starting", -1.0, false, true, {});
    auto* overlay = shell->getProgressOverlay();
    // A 380 by 130 card centred in 1000 by 700 starts at (1000 - 380) / 2 = 310 and (700 - 130) /
    // 2 = 285. The spinner sits 16 px in from the card's left and 41 px down from its top.
    EXPECT_EQ (overlay->getCardBounds(), juce::Rectangle<int> (310, 285, 380, 130));
    EXPECT_EQ (overlay->getSpinner().getBounds(), juce::Rectangle<int> (326, 326, 36, 36));
    shell->showLoadingOverlay ("Preparing SoulX Singer", "Starting", -1.0, true, true, {});
    // Cancel makes the card 42 px taller, and because it stays centred its top moves up by half of
    // that, from 285 to 264.
    EXPECT_EQ (overlay->getCardBounds(), juce::Rectangle<int> (310, 264, 380, 172));
    EXPECT_EQ (overlay->cancelButton.getBounds(), juce::Rectangle<int> (310 + 176, 264 + 136, 78, 22));

    // The dimming over what lies outside the card.
    juce::Image image (juce::Image::ARGB, 1000, 700, true);
    {
        // The inner scope destroys the graphics context before any pixel is read. Only the overlay
        // is painted, onto a transparent image, so the alpha read back is its own and not mixed
        // with the shell behind it.
        juce::Graphics g (image);
        overlay->paintEntireComponent (g, false);
    }
    if (const auto folder = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SNAPSHOT_DIR", {}); folder.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (folder).getChildFile ("loading-overlay.png"));
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, out);
    }
    // The image stores premultiplied colour, so a dark channel loses precision: 13 at alpha 170 is
    // kept as about 9 and may read back as 12 or 14. The tolerance of 2 absorbs that.
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getAlpha() - b.getAlpha()) <= 2 && std::abs (a.getRed() - b.getRed()) <= 2 &&
               std::abs (a.getGreen() - b.getGreen()) <= 2 && std::abs (a.getBlue() - b.getBlue()) <= 2;
    };
    EXPECT_TRUE (near (image.getPixelAt (5, 5), juce::Colour (0xAA0D1117))) << "the dimmed window";
    // This point is 11 px below the top of the taller card at 264. The card without Cancel starts
    // at 285 and would not cover it.
    EXPECT_FALSE (near (image.getPixelAt (500, 275), juce::Colour (0xAA0D1117))) << "the card";
}

TEST (LoadingSpinnerTurn, OneTurnASecond)
{
    EXPECT_FLOAT_EQ (LoadingSpinner::startAngleAt (0), 0.0f);
    EXPECT_FLOAT_EQ (LoadingSpinner::startAngleAt (250), juce::MathConstants<float>::halfPi);
    // 1250 ms is one whole turn plus 250 ms, so the angle wraps to the same quarter turn instead
    // of growing past a full circle.
    EXPECT_FLOAT_EQ (LoadingSpinner::startAngleAt (1250), juce::MathConstants<float>::halfPi);
}

// The overlay's bar is a themed dialog's bar: the dialog look, a dark grey
// track and the accent as its fill.
TEST_F (LoadingOverlayShell, TheBarIsDrawnAsAThemedDialogsBar)
{
    shell->setSize (1200, 800);
    shell->showLoadingOverlay ("Extracting Stems", "Separating...", 0.5, false, true, {});
    auto* overlay = shell->getProgressOverlay();
    ASSERT_NE (overlay, nullptr);
    juce::ProgressBar* bar = nullptr;
    // The bar is found by its type among the overlay's direct children, so nesting it in another
    // component would make the next assertion fail.
    for (auto* child : overlay->getChildren())
        if (auto* b = dynamic_cast<juce::ProgressBar*> (child))
            bar = b;
    ASSERT_NE (bar, nullptr);
    // Compares addresses: the bar must use the dialogs' shared look object itself, not another one
    // of the same class.
    EXPECT_EQ (&bar->getLookAndFeel(), static_cast<juce::LookAndFeel*> (&Virodad::ThemedDialog::getLookAndFeel()));
    const auto accent = ThemePalette::instance().accent.primary;
    EXPECT_EQ (bar->findColour (juce::ProgressBar::foregroundColourId), accent);
    EXPECT_EQ (bar->findColour (juce::ProgressBar::backgroundColourId),
               accent.withSaturation (0.0f).withMultipliedBrightness (0.28f));
    shell->hideLoadingOverlay();
}
} // namespace
