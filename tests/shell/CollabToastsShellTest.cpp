// Collaboration notices in the running window: the seven newest of them are
// all in sight in the lower right corner.

#include "shell/ProjectWindowFixture.h"
#include "widgets/CollabIndicators.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

class CollabToasts : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (CollabToasts, TheSevenNewestNoticesAreAllInSight)
{
    ASSERT_TRUE (openWindow ({}));
    shell->cloudProjects();
    VirodadCollab::CollabToastStack* stack = nullptr;
    for (auto* child : shell->getChildren())
        if (auto* s = dynamic_cast<VirodadCollab::CollabToastStack*> (child))
            stack = s;
    ASSERT_NE (stack, nullptr);
    // Eight notices with dots of their own colours, as the session posts them.
    std::vector<juce::Colour> dots;
    for (int i = 0; i < 8; ++i)
        dots.push_back (juce::Colour::fromHSV ((float) i / 8.0f, 1.0f, 1.0f, 1.0f));
    stack->setVisible (true);
    for (int i = 0; i < 8; ++i)
        stack->push ("Notice " + juce::String (i), dots[(size_t) i]);
    pumpMessages (20);
    juce::Thread::sleep (200); // past the fade-in
    pumpMessages (5);
    const auto image = window.createComponentSnapshot (window.getLocalBounds());
    // A dot over a panel the user is not working in is seen through the window's focus dimming.
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 1 && std::abs (a.getGreen() - b.getGreen()) <= 1
               && std::abs (a.getBlue() - b.getBlue()) <= 1;
    };
    const float dim = (float) shell->settingsValues().focusDimPercent / 100.0f;
    const auto shows = [&] (juce::Colour c)
    {
        const auto dimmed = c.interpolatedWith (juce::Colour (40, 40, 45), dim);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = image.getWidth() - 300; x < image.getWidth(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getARGB() == c.getARGB() || near (p, dimmed))
                    return true;
        return false;
    };
    EXPECT_FALSE (shows (dots[0])) << "the oldest of eight is dropped";
    for (int i = 1; i < 8; ++i)
        EXPECT_TRUE (shows (dots[(size_t) i])) << "notice " << i << " is out of sight";
    screenshot ("collab_toasts_seven");
}
} // namespace
