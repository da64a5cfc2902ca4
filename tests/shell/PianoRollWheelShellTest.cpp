// The piano roll's wheel and pinch in the running window: one notch is one
// step of zoom or scroll, wherever over the note surface it lands.

#include "editors/PianoRollContainer.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;

// A clip of a few notes in the middle of the keyboard, ids unlike the program's own.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Wheel", "global": {"bpm": 96.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 9100, "nextTrackId": 880,
  "tracks": [
    {"trackId": 871, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [9044]}],
  "contents": [
    {"id": 9044, "trackIndex": 0, "type": 0, "name": "Riff", "startBeat": 0.0, "lengthBeats": 8.0,
     "lengthIsManual": true,
     "notesData": [{"note": 60, "start": 0.0, "duration": 1.0, "velocity": 100},
                   {"note": 64, "start": 2.0, "duration": 1.0, "velocity": 100},
                   {"note": 67, "start": 4.0, "duration": 2.0, "velocity": 100}]}]
})";

class PianoRollWheel : public VirodadTest::ProjectWindowFixture
{
protected:
    // One wheel event or pinch at a point of the note viewport, through the window's peer.
    juce::Point<float> atViewport (juce::Point<int> local)
    {
        auto& viewport = shell->getPianoRoll().getViewport();
        return window.getPeer()->globalToLocal (viewport.localPointToGlobal (local).toFloat());
    }
    void wheelAt (juce::Point<int> local, float deltaY, juce::ModifierKeys mods)
    {
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = deltaY;
        juce::ModifierKeys::currentModifiers = mods;
        window.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, atViewport (local),
                                            juce::Time::currentTimeMillis(), wheel);
        juce::ModifierKeys::currentModifiers = {};
        pumpMessages (5);
    }
    void pinchAt (juce::Point<int> local, float scale)
    {
        window.getPeer()->handleMagnifyGesture (juce::MouseInputSource::InputSourceType::mouse, atViewport (local),
                                                juce::Time::currentTimeMillis(), scale);
        pumpMessages (5);
    }
};

TEST_F (PianoRollWheel, OneNotchIsOneStep)
{
    ASSERT_TRUE (openFirstClipInPianoRoll (project, 9044));
    auto& container = shell->getPianoRoll();
    auto& roll = container.getRoll();
    auto& viewport = container.getViewport();
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const juce::Point<int> overNotes{viewport.getWidth() / 2, viewport.getHeight() / 2};
    const juce::Point<int> overKeys{30, viewport.getHeight() / 2};

    struct Case
    {
        const char* what;
        juce::Point<int> where;
        float delta;
        juce::ModifierKeys mods;
        double horizontal, vertical; // zoom factors
        int scrolledY;               // view y moved by
    };
    const Case cases[] = {
        {"Ctrl+wheel over the notes", overNotes, 1.0f, ctrl, 1.2, 1.0, 0},
        {"Ctrl+wheel back", overNotes, -1.0f, ctrl, 1.0 / 1.2, 1.0, 0},
        {"plain half notch down", overNotes, -0.5f, {}, 1.0, 1.0, 80},
        {"plain half notch up", overNotes, 0.5f, {}, 1.0, 1.0, -80},
        {"wheel over the keys", overKeys, 1.0f, {}, 1.0, 1.2, 0},
    };
    // Room to scroll both ways.
    viewport.setViewPosition (viewport.getViewPositionX(), 200);
    for (const auto& c : cases)
    {
        const auto h = roll.getHorizontalZoom(), v = roll.getVerticalZoom();
        const auto y = viewport.getViewPositionY();
        wheelAt (c.where, c.delta, c.mods);
        EXPECT_NEAR (roll.getHorizontalZoom() / h, c.horizontal, 1e-6) << c.what;
        EXPECT_NEAR (roll.getVerticalZoom() / v, c.vertical, 1e-6) << c.what;
        if (c.vertical == 1.0)
        {
            EXPECT_EQ (viewport.getViewPositionY() - y, c.scrolledY) << c.what;
        }
    }

    // A pinch zooms by its own scale, and keeps the beat under the fingers.
    const auto ppb = roll.pixelsPerBeat();
    const auto beatUnder = (viewport.getViewPositionX() + overNotes.x - 60) / ppb;
    const auto h = roll.getHorizontalZoom();
    pinchAt (overNotes, 1.5f);
    EXPECT_NEAR (roll.getHorizontalZoom() / h, 1.5, 1e-6);
    EXPECT_NEAR ((viewport.getViewPositionX() + overNotes.x - 60) / roll.pixelsPerBeat(), beatUnder, 1.0 / ppb);
    screenshot ("piano-roll-after-wheel");
}
} // namespace
