// The toolbar's Loop button in the running window, clicked as a user clicks
// it: on shows its picture at full strength, off faint, so the two never
// look alike.

#include "shell/MainToolbar.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;

constexpr const char* loopProject = R"({
  "version": 1, "projectTitle": "Loops", "global": {"bpm": 124.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 50, "nextTrackId": 760,
  "tracks": [{"trackId": 751, "index": 0, "type": 0, "name": "Bass", "internalInstrumentId": "synth",
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class LoopButtonLook : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}

    // The strongest alpha the button draws over nothing: its picture's
    // opaque pixels at the opacity shown.
    static int drawnStrength (juce::Component& button)
    {
        const auto image = button.createComponentSnapshot (button.getLocalBounds(), false);
        int strongest = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                strongest = juce::jmax (strongest, (int) image.getPixelAt (x, y).getAlpha());
        return strongest;
    }

    void saveShot (juce::Component& button, const char* name)
    {
        juce::File ("/tmp/shots").createDirectory();
        const auto area = shell->getLocalArea (&button, button.getLocalBounds()).expanded (40, 6);
        const auto shot = shell->createComponentSnapshot (area.getIntersection (shell->getLocalBounds()), false);
        juce::File file ("/tmp/shots/" + juce::String (name) + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (shot, out);
    }
};

TEST_F (LoopButtonLook, OnIsFullStrengthAndOffFaint)
{
    ASSERT_TRUE (openWindow (loopProject));
    auto& loop = shell->getToolbar().loopButton;
    ASSERT_TRUE (loop.getNormalImage().isValid()) << "loop.png";
    const auto away = [&] { pointer (*shell, {2.0f, (float) shell->getHeight() - 2.0f}, {}); pumpMessages (3); };

    if (loop.getToggleState())
        click (loop);
    ASSERT_FALSE (loop.getToggleState());
    away();
    EXPECT_NEAR (drawnStrength (loop), 0.22 * 255, 3) << "off, pointer away";
    saveShot (loop, "loop-off");

    click (loop);
    ASSERT_TRUE (loop.getToggleState());
    EXPECT_TRUE (shell->getStore().getState().project.isLoopingEnabled);
    away();
    EXPECT_NEAR (drawnStrength (loop), 255, 3) << "on, pointer away";
    saveShot (loop, "loop-on");

    click (loop);
    ASSERT_FALSE (loop.getToggleState());
    away();
    EXPECT_NEAR (drawnStrength (loop), 0.22 * 255, 3) << "off again";
}
} // namespace

namespace
{
// The reddest pixel's lead of red over green in the button as drawn.
int redLead (juce::Component& button)
{
    const auto image = button.createComponentSnapshot (button.getLocalBounds(), false);
    int lead = -255;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getAlpha() > 128)
                lead = juce::jmax (lead, (int) p.getRed() - (int) p.getGreen());
        }
    return lead;
}

// The automation button shows its red "on" picture only while writing; off
// it is the grey ring at full strength. On, the picture button draws its
// pressed opacity 0.8: the colour, not the strength, tells the two apart.
TEST_F (LoopButtonLook, TheAutomationButtonIsRedOnlyWhileWriting)
{
    ASSERT_TRUE (openWindow (loopProject));
    auto& button = shell->getToolbar().automationModeButton;
    const auto away = [&] { pointer (*shell, {2.0f, (float) shell->getHeight() - 2.0f}, {}); pumpMessages (3); };
    ASSERT_EQ (shell->getStore().getState().project.automationMode, 0);
    away();
    EXPECT_LT (redLead (button), 40) << "off";
    EXPECT_NEAR (drawnStrength (button), 255, 3) << "off";
    saveShot (button, "automation-off");

    click (button);
    ASSERT_NE (shell->getStore().getState().project.automationMode, 0);
    away();
    EXPECT_GT (redLead (button), 120) << "on";
    EXPECT_NEAR (drawnStrength (button), 0.8 * 255, 3) << "on";
    saveShot (button, "automation-on");

    click (button);
    EXPECT_EQ (shell->getStore().getState().project.automationMode, 0);
    away();
    EXPECT_LT (redLead (button), 40) << "off again";
}
} // namespace
