// Holding B over the piano roll lends the pencil while the key is down, in the
// running window: after a click in the roll, with the keyboard piano off and
// the setting on. Letting go, or the window losing activation, gives the tool
// chosen before back.

#include "editors/PianoRollComponent.h"
#include "shell/HeldKeys.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;
using Roll = Virodad::PianoRollComponent;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Pencil", "global": {"bpm": 110.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 530, "nextTrackId": 480,
  "tracks": [{"trackId": 471, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub", "contentIds": [523]}],
  "contents": [{"id": 523, "trackIndex": 0, "type": 0, "name": "Riff", "startBeat": 0.0, "lengthBeats": 8.0,
                "lengthIsManual": true, "notesData": [{"note": 67, "start": 1.0, "duration": 1.0, "velocity": 80}]}]
})";

class HeldPencilKey : public VirodadTest::ProjectWindowFixture
{
protected:
    bool bDown = false;

    void TearDown() override
    {
        Virodad::HeldKeys::setProbeForTesting ({});
        ProjectWindowFixture::TearDown();
    }

    // The display cannot hold a key down, so the held state is answered here;
    // the key events still go through the window's peer.
    void holdB (bool down)
    {
        bDown = down;
        window.getPeer()->handleKeyUpOrDown (down);
        pumpMessages (3);
    }

    // The project's clip in the roll, the eraser chosen, the roll clicked.
    bool readyWithEraser()
    {
        if (!openFirstClipInPianoRoll (project, 523))
            return false;
        Virodad::HeldKeys::setProbeForTesting ([this] (int code) { return bDown && (code == 'b' || code == 'B'); });
        shell->setKeyboardPianoEnabled (false);
        auto interaction = shell->getPianoRollInteractionSettings();
        interaction.momentaryPencilB = true;
        shell->setPianoRollInteractionSettings (interaction);
        auto& roll = shell->getPianoRoll().getRoll();
        roll.setTool (Roll::eraseTool);
        // Empty space in the roll's visible part, right of the clip's note.
        // The display's own focus event may come late and take the keys to the
        // window: let it arrive before the click that gives them to the roll.
        pumpMessagesUntil ([this] { return window.getPeer() != nullptr && window.getPeer()->isFocused(); }, 2000);
        pumpMessages (10);
        auto* view = roll.findParentComponentOfClass<juce::Viewport>();
        const auto shown = view != nullptr ? roll.getLocalArea (view, view->getLocalBounds()) : roll.getLocalBounds();
        clickAt (roll, {shown.getX() + shown.getWidth() * 0.85f, shown.getY() + shown.getHeight() * 0.2f});
        return pumpMessagesUntil ([this] { return shell->getPianoRoll().hasKeyboardFocus (true); }, 2000);
    }
};

TEST_F (HeldPencilKey, HoldingBLendsThePencilAndLettingGoGivesTheToolBack)
{
    ASSERT_TRUE (readyWithEraser());
    auto& roll = shell->getPianoRoll().getRoll();
    ASSERT_EQ (roll.getTool(), Roll::eraseTool);

    holdB (true);
    EXPECT_EQ (roll.getTool(), Roll::pencilTool) << "the pencil while B is down";
    holdB (false);
    EXPECT_EQ (roll.getTool(), Roll::eraseTool);
}

TEST_F (HeldPencilKey, TheWindowLosingActivationGivesTheToolBackWhileBIsStillHeld)
{
    ASSERT_TRUE (readyWithEraser());
    auto& roll = shell->getPianoRoll().getRoll();
    holdB (true);
    ASSERT_EQ (roll.getTool(), Roll::pencilTool);

    // The release happens in another window; this one only hears that it lost activation.
    shell->handleMainWindowActiveChanged (false);
    pumpMessages (3);
    EXPECT_EQ (roll.getTool(), Roll::eraseTool);
    // Let go over the other window: a focus event the display sends on the
    // way back must not find B still held.
    bDown = false;
    shell->handleMainWindowActiveChanged (true);
    pumpMessages (3);
    EXPECT_EQ (roll.getTool(), Roll::eraseTool) << "coming back without B lends nothing";
}

TEST_F (HeldPencilKey, WithTheSettingOffOrTheKeyboardPianoOnBLendsNothing)
{
    ASSERT_TRUE (readyWithEraser());
    auto& roll = shell->getPianoRoll().getRoll();
    auto interaction = shell->getPianoRollInteractionSettings();
    interaction.momentaryPencilB = false;
    shell->setPianoRollInteractionSettings (interaction);
    roll.setTool (Roll::eraseTool); // new settings bring the default tool
    holdB (true);
    EXPECT_EQ (roll.getTool(), Roll::eraseTool);
    holdB (false);

    interaction.momentaryPencilB = true;
    shell->setPianoRollInteractionSettings (interaction);
    roll.setTool (Roll::eraseTool);
    shell->setKeyboardPianoEnabled (true); // B plays the piano then
    holdB (true);
    EXPECT_EQ (roll.getTool(), Roll::eraseTool);
    holdB (false);
}
} // namespace
