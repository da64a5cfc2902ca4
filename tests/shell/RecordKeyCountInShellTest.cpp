// The record key in the running window while a count-in is pending: a second
// press stops the count-in as the toolbar's record button does, and no take
// starts when it would have run out.

#include "shell/ProjectWindowFixture.h"
#include "shell/ops/TakeRecorder.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// One armed instrument track; a slow bar, so the count-in outlasts the test's presses.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Count", "global": {"bpm": 40.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 77,
  "tracks": [
    {"trackId": 71, "index": 0, "type": 0, "name": "Keys", "armed": true, "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class RecordKeyCountIn : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (RecordKeyCountIn, ASecondPressDuringTheCountInStopsIt)
{
    struct Case
    {
        const char* what;
        juce::KeyPress press;
    };
    const Case cases[] = {{"Shift+R", juce::KeyPress ('r', juce::ModifierKeys::shiftModifier, 'R')},
                          {"keypad *", juce::KeyPress (juce::KeyPress::numberPadMultiply)}};
    ASSERT_TRUE (openWindow (project));
    shell->setCountInEnabled (true);
    auto& takes = shell->getTakeRecorder();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        pumpMessages (200); // presses of one key closer than 120 ms count once
        ASSERT_TRUE (key (c.press.getKeyCode(), c.press.getModifiers(), c.press.getTextCharacter()));
        ASSERT_TRUE (takes.isCountingIn()) << "the first press starts the count-in";
        pumpMessages (200);
        key (c.press.getKeyCode(), c.press.getModifiers(), c.press.getTextCharacter());
        EXPECT_FALSE (takes.isCountingIn()) << "the second press stops it";
        EXPECT_FALSE (engine.countInActive.load());
        EXPECT_FALSE (takes.isActive());
        EXPECT_FALSE (shell->getStore().getState().transport.playing);
    }
    // Past the end of the count-in that was stopped, no take has started.
    pumpMessages (300);
    EXPECT_FALSE (takes.isActive());
    EXPECT_TRUE (shell->getStore().getState().contents.empty()) << "no take clip";
}
} // namespace
