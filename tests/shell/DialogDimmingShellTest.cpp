// The running window dims while one of its themed dialogs sits on the
// desktop, and comes back when the last one closes.

#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Dim", "global": {"bpm": 101.0, "beatsPerBar": 3, "beatUnit": 4},
  "nextContentId": 9, "nextTrackId": 64,
  "tracks": [
    {"trackId": 41, "index": 0, "type": 1, "name": "Keys",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// Finds a dialog among the desktop's windows by its exact title, or gives null. The test uses it
// to wait both for opening and for closing, and looks the window up afresh each time instead of
// keeping a pointer that closing may leave dangling.
juce::DialogWindow* dialogTitled (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)); w != nullptr && w->getName() == title)
            return w;
    return nullptr;
}

class DialogDimming : public VirodadTest::ProjectWindowFixture
{
protected:
    // The brightest channel, averaged over a grid of the window's pixels.
    float meanBrightness()
    {
        // The snapshot holds only the shell's own content. A dialog on the desktop is a separate
        // window, so its pixels do not enter the average.
        const auto image = shell->createComponentSnapshot (shell->getLocalBounds());
        double sum = 0.0;
        int n = 0;
        // A 1200 by 800 window gives 30 columns and 22 rows, 660 samples in all.
        for (int y = 5; y < image.getHeight(); y += 37)
            for (int x = 5; x < image.getWidth(); x += 41, ++n)
                sum += image.getPixelAt (x, y).getBrightness();
        // An empty snapshot gives 0 rather than a division by zero.
        return (float) (sum / std::max (n, 1));
    }

    // Gives -1 for a missing menu, which the test rejects before choosing an item.
    int menuIndexOf (const juce::String& name) { return shell->getMenuBarNames().indexOf (name); }
};

TEST_F (DialogDimming, TheWindowDimsWhileAThemedDialogIsOpen)
{
    ASSERT_TRUE (openWindow (project));
    pumpMessages (20);
    const float before = meanBrightness();
    // The veil adds about 0.012 of its own, so the "below half" check can hold only when the start
    // is above roughly 0.047. At 0.05 the veiled value is 0.0243, just under 0.025.
    ASSERT_GT (before, 0.05f);

    struct Opened
    {
        int menu;
        const char* item;
        const char* title;
    };
    // The item's text and the window's title are separate fields because they can differ, as with
    // the dots of "Project Info...".
    const Opened dialogs[]{{0, "Project Info...", "Project Info"}, {menuIndexOf ("Help"), "Keyboard Piano", "Keyboard Piano"}};
    for (const auto& d : dialogs)
    {
        SCOPED_TRACE (d.title);
        ASSERT_GE (d.menu, 0);
        chooseMenuItem (d.menu, d.item);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return dialogTitled (d.title) != nullptr; }, 3000));
        pumpMessages (10);
        const float dimmed = meanBrightness();
        // The veil is (4, 4, 4) at 0.75 over the whole window: a quarter of the
        // brightness stays, whatever the panels show.
        const float veiled = before * 0.25f + 0.75f * juce::Colour (4, 4, 4).getBrightness();
        // Starting from 0.2, the expected value is 0.05 + 0.012, about 0.062.
        EXPECT_NEAR (dimmed, veiled, 0.003f) << before << " -> " << dimmed;
        EXPECT_LT (dimmed, before * 0.5f) << before << " -> " << dimmed;
        screenshot (juce::String ("dialog_dims_window_") + juce::String (d.title).removeCharacters (" ").toLowerCase());
        screenshotOf (*dialogTitled (d.title), juce::String ("dialog_") + juce::String (d.title).removeCharacters (" ").toLowerCase());

        dialogTitled (d.title)->closeButtonPressed();
        // Waits until the window has left the desktop, since closing may finish only after
        // messages have run.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return dialogTitled (d.title) == nullptr; }, 3000));
        pumpMessages (10);
        // The next dialog is measured against the same starting brightness, so the veil must be
        // gone by here.
        EXPECT_NEAR (meanBrightness(), before, 0.02f) << "bright again once the dialog is closed";
    }
}
} // namespace
