// The running window's message bubble: 18 px from its bottom right corner,
// held for five seconds from the newest message, then faded out; a resize
// moves it without restarting its time.

#include "shell/ProjectWindowFixture.h"
#include "widgets/ToastNotification.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The mixer filter shows every kind but audio (bit 2).
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Filtered", "global": {"bpm": 110.0, "mixerTrackTypeFilter": 13},
  "nextContentId": 7, "nextTrackId": 41,
  "tracks": [{"trackId": 40, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub", "contentIds": []}],
  "contents": []
})";

class ToastShell : public VirodadTest::ProjectWindowFixture
{
protected:
    // The condition is never true, so messages are pumped for the whole time given and timers keep
    // running, which a plain sleep would prevent.
    void wait (int ms) { pumpMessagesUntil ([] { return false; }, ms); }
};

TEST_F (ToastShell, TheNewestMessageIsHeldFiveSecondsInTheCornerThenFades)
{
    ASSERT_TRUE (openWindow (project));
    // 13 is 8 + 4 + 1, so the bit of value 2 is off and a new audio track is hidden, which is what
    // raises the message.
    ASSERT_EQ (shell->getStore().getState().project.mixerTrackTypeFilter, 13);
    auto* addAudio = find<juce::ImageButton> ([] (juce::ImageButton& b) { return b.getTooltip() == "Add audio track"; });
    ASSERT_NE (addAudio, nullptr);
    const auto corner = [this] (const juce::Component& toast)
    {
        return juce::Point<int> (shell->getWidth() - toast.getRight(), shell->getHeight() - toast.getBottom());
    };

    click (*addAudio);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return shell->getToast() != nullptr && shell->getToast()->isVisible(); }, 2000));
    const auto& toast = *shell->getToast();
    EXPECT_EQ (toast.getMessage(), "New audio track is hidden by the track type filter");
    EXPECT_EQ (corner (toast), juce::Point<int> (18, 18));
    EXPECT_EQ (toast.getHeight(), 34);
    EXPECT_EQ (toast.getWidth(), (int) std::ceil (juce::Font (14.0f).getStringWidthFloat (toast.getMessage())) + 32);
    pumpMessages (2);
    screenshot ("toast_in_the_corner");

    // Two seconds into the first message the second arrives. If it did not restart the time, the
    // bubble would begin to fade about three seconds after the second click, and the check at 4.6
    // seconds would catch that.
    wait (2000);
    click (*addAudio); // the second message starts its own five seconds
    const auto second = juce::Time::getMillisecondCounter();
    wait (1000);
    window.setSize (1300, 900);
    pumpMessages (5);
    EXPECT_EQ (corner (toast), juce::Point<int> (18, 18)) << "follows the window";

    // Waits for what is left of 4.6 seconds counted from the second click, whatever the resize and
    // the pumping took.
    wait ((int) (second + 4600 - juce::Time::getMillisecondCounter()));
    EXPECT_TRUE (toast.isVisible()) << "held for five seconds after the second message";
    EXPECT_FLOAT_EQ (toast.getAlpha(), 1.0f) << "no fading while held";

    // The lowest opacity is collected while polling, since a bubble that is simply hidden would
    // also end the wait. The end may not come before 5.3 seconds, so the fade has to take time
    // beyond the five-second hold.
    float lowest = 1.0f;
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        lowest = std::min (lowest, toast.getAlpha());
        return !toast.isVisible();
    }, 2500));
    EXPECT_LT (lowest, 0.9f) << "faded out rather than cut";
    EXPECT_GE (juce::Time::getMillisecondCounter() - second, 5300u);
}
} // namespace
