// Presses inside the arrangement in the running window give it the keys: a
// click on a clip, on a header's button or on a toolbar button, and the
// arrangement's next key command acts.

#include "arrangement/view/TracksArrangementPanel.h"
#include "browser/BrowserPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/MainToolbar.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

const juce::String project = R"({
  "version": 1, "projectTitle": "Focus", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 260, "nextTrackId": 70,
  "tracks": [
    {"trackId": 44, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [233]},
    {"trackId": 9, "index": 1, "type": 1, "name": "Vox",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": [
    {"id": 233, "trackIndex": 0, "type": 0, "name": "Riff", "startBeat": 4.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 60, "start": 0.0, "duration": 1.0, "velocity": 100}]}]
})";

class ArrangementFocus : public VirodadTest::ProjectWindowFixture
{
protected:
    juce::String selection()
    {
        juce::StringArray names;
        for (int i : shell->getArrangementPanel().selectedTrackIndexes())
            names.add (shell->getStore().getState().tracks[(size_t) i].name);
        return names.joinIntoString (",");
    }
};

// Each door: a click somewhere in the arrangement after the browser had the
// keys, then an arrow key that must move the track selection.
TEST_F (ArrangementFocus, AClickOnAClipOrAHeaderButtonGivesTheArrangementTheKeys)
{
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (1) != nullptr && panel.getLane (1)->isShowing(); }, 5000));
    if (shell->getToolbar().keyboardButton.getToggleState())
        click (shell->getToolbar().keyboardButton);
    if (! shell->isBrowserVisible())
        shell->toggleBrowserVisible();
    auto& tree = shell->getBrowserPanel().getTree();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tree.isShowing(); }, 3000));
    // The window's activation from the display settles first; the display's
    // focus-in after the first click into the lanes can hand the keys to the
    // window (a focus-in without a focus-out before it), so that click is made
    // before the doors are tried.
    pumpMessagesUntil ([&] { return window.getPeer()->isFocused(); }, 2000);
    clickAt (*panel.getLane (1), {10.0f, panel.getLane (1)->getHeight() * 0.5f});
    pumpMessages (60);

    struct Door
    {
        const char* name;
        std::function<void()> press;
        int arrow;
        const char* selectedAfter;
    };
    const Door doors[] = {
        {"the clip", [&] { clickAt (*panel.getLane (0), {(float) (6.0 * panel.getPixelsPerBeat()), panel.getLane (0)->getHeight() * 0.5f}); },
         juce::KeyPress::downKey, "Vox"},
        {"a header's mute button", [&] { click (panel.getHeader (1)->muteButton); }, juce::KeyPress::upKey, "Keys"},
        {"a header's solo button", [&] { click (panel.getHeader (0)->soloButton); }, juce::KeyPress::downKey, "Vox"},
    };
    for (const auto& door : doors)
    {
        SCOPED_TRACE (door.name);
        clickAt (tree, {20.0f, 10.0f});
        ASSERT_FALSE (panel.hasKeyboardFocus (true));
        door.press();
        pumpMessages (10);
        EXPECT_TRUE (panel.hasKeyboardFocus (false)) << "the keys are with "
            << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                    ? typeid (*juce::Component::getCurrentlyFocusedComponent()).name() : "nobody");
        key (door.arrow);
        EXPECT_EQ (selection(), door.selectedAfter);
    }
}
} // namespace
