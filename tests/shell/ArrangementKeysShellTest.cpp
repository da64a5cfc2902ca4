// The arrangement's own keys in the running window, after a click on a
// track header: the arrows move and extend the track selection, S, M and R
// switch solo, mute and arming of the selection (R arms exclusively and skips
// bus tracks), Right scrolls one bar, and with the typing-keyboard piano on
// the letter keys leave the tracks alone.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/MainToolbar.h"
#include "widgets/WidgetLooks.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;
using VirodadStore::TrackState;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Keys", "global": {"bpm": 90.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 99,
  "tracks": [
    {"trackId": 81, "index": 0, "type": 1, "name": "Vox",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 17, "index": 1, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 64, "index": 2, "type": 3, "name": "Group", "contentIds": []},
    {"trackId": 23, "index": 3, "type": 1, "name": "Gtr", "armed": true,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

ZoomBarSlider* zoomSliderIn (juce::Component& c)
{
    if (auto* s = dynamic_cast<ZoomBarSlider*> (&c); s != nullptr && s->isShowing())
        return s;
    for (auto* child : c.getChildren())
        if (auto* found = zoomSliderIn (*child))
            return found;
    return nullptr;
}

class ArrangementKeys : public VirodadTest::ProjectWindowFixture
{
protected:
    juce::String tracksWhere (bool TrackState::*flag)
    {
        juce::StringArray names;
        for (const auto& t : shell->getStore().getState().tracks)
            if (t.*flag)
                names.add (t.name);
        return names.joinIntoString (",");
    }
    juce::String selection()
    {
        juce::StringArray names;
        for (int i : shell->getArrangementPanel().selectedTrackIndexes())
            names.add (shell->getStore().getState().tracks[(size_t) i].name);
        return names.joinIntoString (",");
    }
    bool clickHeader (int track)
    {
        auto& panel = shell->getArrangementPanel();
        if (! pumpMessagesUntil ([&] { return panel.getHeader (track) != nullptr && panel.getHeader (track)->isShowing(); }, 5000))
            return false;
        auto* header = panel.getHeader (track);
        // The header's empty right part, away from its buttons and name.
        clickAt (*header, {(float) header->getWidth() - 6.0f, (float) header->getHeight() - 4.0f});
        pumpMessages (10);
        return true;
    }
    // A key while the arrangement has the keys. Windows left by earlier tests on the
    // shared display can take the window's activation, and the shell then takes the
    // focus itself; the focus goes back as a click on the panel gives it.
    bool arrangementKey (int code, juce::ModifierKeys mods = {})
    {
        auto& panel = shell->getArrangementPanel();
        if (! panel.hasKeyboardFocus (true))
            panel.grabKeyboardFocus();
        return key (code, mods);
    }
    // The toolbar's keyboard-piano button, clicked until it shows the wanted state.
    void setTypingPiano (bool on)
    {
        auto& button = shell->getToolbar().keyboardButton;
        if (button.getToggleState() != on)
            click (button);
        pumpMessages (5);
        ASSERT_EQ (button.getToggleState(), on);
    }
};

TEST_F (ArrangementKeys, ArrowsSelectAndTheLetterKeysSwitchTheSelectedTracks)
{
    ASSERT_TRUE (openWindow (project));
    setTypingPiano (false);
    // The bus row: a plain click selects it and leaves the armed track alone.
    ASSERT_TRUE (clickHeader (2));
    ASSERT_EQ (selection(), "Group");
    ASSERT_EQ (tracksWhere (&TrackState::armed), "Gtr");
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (arrangementKey (juce::KeyPress::upKey, shift));
    EXPECT_EQ (selection(), "Lead,Group") << "Shift+Up extends the selection";

    const auto undoBefore = shell->getStore().getUndoLabels().size();
    arrangementKey ('s');
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tracksWhere (&TrackState::solo) == "Lead,Group"; }, 3000))
        << tracksWhere (&TrackState::solo);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Solo tracks");
    EXPECT_EQ (shell->getStore().getUndoLabels().size(), undoBefore + 1) << "one undo step for the group";

    arrangementKey ('m');
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tracksWhere (&TrackState::mute) == "Lead,Group"; }, 3000))
        << tracksWhere (&TrackState::mute);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Mute tracks");

    // A second S takes the solo off the whole group again.
    EXPECT_TRUE (arrangementKey ('s'));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return tracksWhere (&TrackState::solo).isEmpty(); }, 3000))
        << tracksWhere (&TrackState::solo);

    // Arming from the keys is exclusive and leaves the bus track out.
    EXPECT_TRUE (arrangementKey ('r'));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return tracksWhere (&TrackState::armed) == "Lead"; }, 3000))
        << tracksWhere (&TrackState::armed);

    // Zoomed in with the zoom slider, Right scrolls the lanes one bar of four beats.
    auto& panel = shell->getArrangementPanel();
    auto* slider = zoomSliderIn (panel);
    ASSERT_NE (slider, nullptr);
    const float y = (float) slider->getHeight() / 2.0f;
    press (*slider, {(float) slider->getWidth() * 0.5f, y});
    dragTo (*slider, {(float) slider->getWidth() - 2.0f, y});
    release (*slider, {(float) slider->getWidth() - 2.0f, y});
    time += 600;
    ASSERT_GT (panel.getPixelsPerBeat(), 100.0);
    clickHeader (2);
    arrangementKey (juce::KeyPress::upKey);
    EXPECT_EQ (selection(), "Lead") << "Up selects the row above alone";
    const int x = panel.getLanesViewport().getViewPositionX();
    EXPECT_TRUE (arrangementKey (juce::KeyPress::rightKey));
    EXPECT_EQ (panel.getLanesViewport().getViewPositionX(), x + (int) (panel.getPixelsPerBeat() * 4.0));
    arrangementKey (juce::KeyPress::leftKey);
    EXPECT_EQ (panel.getLanesViewport().getViewPositionX(), x);
}

TEST_F (ArrangementKeys, WithTheTypingPianoOnTheLetterKeysLeaveTheTracksAlone)
{
    ASSERT_TRUE (openWindow (project));
    setTypingPiano (true);
    ASSERT_TRUE (clickHeader (1));
    ASSERT_EQ (selection(), "Lead");
    const auto undoBefore = shell->getStore().getUndoLabels();
    for (auto letter : {'s', 'm', 'r'})
        arrangementKey (letter);
    pumpMessages (20);
    EXPECT_EQ (tracksWhere (&TrackState::solo), "");
    EXPECT_EQ (tracksWhere (&TrackState::mute), "");
    EXPECT_EQ (shell->getStore().getUndoLabels(), undoBefore);

    // With the piano off again the same key solos the track.
    setTypingPiano (false);
    ASSERT_TRUE (clickHeader (1));
    arrangementKey ('s');
    EXPECT_TRUE (pumpMessagesUntil ([&] { return tracksWhere (&TrackState::solo) == "Lead"; }, 3000))
        << tracksWhere (&TrackState::solo);
}
}
