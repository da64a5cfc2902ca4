#include "shell/ops/OpsShellFixture.h"
#include "editors/PianoRollContainer.h"
#include "shell/ops/SingerRenderState.h"
#include "shell/ShellMixer.h"
#include "rack/RackTabComponent.h"
#include "browser/BrowserPanel.h"

#include <gtest/gtest.h>

namespace
{
using Request = Virodad::SingerRenderState::Request;

// The restart rule on its own: only the clip that renders restarts, with a
// later generation, its worker told to stop and the same request queued.
TEST (SingerRenderState, OnlyTheRenderingClipRestartsWithItsOwnRequest)
{
    Virodad::SingerRenderState state;
    EXPECT_FALSE (state.restartFor (7)) << "nothing renders";
    EXPECT_FALSE (state.restartPending);

    const auto flag = state.begin ({7, 1, 2});
    const auto generation = state.generation;
    EXPECT_FALSE (state.restartFor (8)) << "another clip";
    EXPECT_FALSE (state.restartFor (0));
    EXPECT_FALSE (flag->load());
    EXPECT_EQ (state.generation, generation);

    EXPECT_TRUE (state.restartFor (7));
    EXPECT_TRUE (flag->load()) << "the running worker reads the raised flag";
    EXPECT_EQ (state.generation, generation + 1);
    EXPECT_TRUE (state.restartPending);
    EXPECT_EQ (state.pending, (Request{7, 1, 2}));

    // The next render gets a fresh flag; the old worker's stays raised.
    const auto next = state.begin (state.pending);
    EXPECT_NE (next, flag);
    EXPECT_FALSE (next->load());
    EXPECT_TRUE (flag->load());
    state.finish();
    EXPECT_FALSE (state.restartFor (7));
}

class SingerVoiceSwitch : public VirodadTest::OpsShellFixture
{
protected:
    juce::int64 notesClip()
    {
        const int track = addTrack (VirodadStore::TrackState::Type::Instrument);
        shell->createAiClipAtBeat (track, 0.0, "Sung", juce::JSON::parse (R"([{"note": 60, "start": 0, "duration": 1}])"), 4.0);
        EXPECT_EQ (shell->getStore().getState().contents.size(), 1u);
        return shell->getStore().getState().contents.begin()->first;
    }
};

// The piano roll's voice choice is one undo step on the clip; with no render
// of that clip running there is no busy state and no status text.
TEST_F (SingerVoiceSwitch, AVoiceChangeOfAClipNotRenderingOnlyStoresTheVoice)
{
    const auto id = notesClip();
    const auto status = shell->getStatusLabel().getText();
    ASSERT_TRUE (shell->getPianoRoll().onSingerVoiceModeChanged != nullptr);
    shell->getPianoRoll().onSingerVoiceModeChanged (id, "robot");
    EXPECT_EQ (shell->getStore().getState().findContent (id)->singerSubbank, "robot");
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Set singer voice mode");
    EXPECT_FALSE (shell->isSingerRenderBusy());
    EXPECT_EQ (shell->getStatusLabel().getText(), status);

    // A render of another clip is left alone too.
    shell->getSingerRender().begin ({id + 1000, 0, 0});
    shell->getPianoRoll().onSingerVoiceModeChanged (id, "tiger_disco");
    EXPECT_FALSE (shell->getSingerRender().restartPending);
    EXPECT_FALSE (shell->isSingerRenderBusy());
}

// The clip that renders: its render is cancelled and queued again, the shell
// shows it is switching.
TEST_F (SingerVoiceSwitch, AVoiceChangeOfTheRenderingClipRestartsItsRender)
{
    const auto id = notesClip();
    auto& render = shell->getSingerRender();
    const auto flag = render.begin ({id, 2, 5});
    shell->getPianoRoll().onSingerVoiceModeChanged (id, "tiger_glam");
    EXPECT_EQ (shell->getStore().getState().findContent (id)->singerSubbank, "tiger_glam");
    EXPECT_TRUE (flag->load());
    EXPECT_TRUE (render.restartPending);
    EXPECT_EQ (render.pending, (Request{id, 2, 5}));
    EXPECT_TRUE (shell->isSingerRenderBusy());
    EXPECT_EQ (shell->getSingerRenderBusyText(), "Switching voice...");
    EXPECT_EQ (shell->getStatusLabel().getText(), "Singer voice changed - switching render...");

    shell->setSingerRenderStatus (true, {});
    EXPECT_EQ (shell->getSingerRenderBusyText(), "Rendering...");
    shell->setSingerRenderStatus (false, {});
    EXPECT_FALSE (shell->isSingerRenderBusy());
    EXPECT_EQ (shell->getSingerRenderBusyText(), "");
}
// The piano roll hears the render notice: its render button carries the text while
// the render runs and its mode's name again once it ends.
TEST_F (SingerVoiceSwitch, ThePianoRollsRenderButtonFollowsTheRenderNotice)
{
    const auto id = notesClip();
    shell->getSingerRender().begin ({id, 2, 5});
    auto renderButton = [this]
    {
        juce::String text;
        for (auto* c : shell->getPianoRoll().getSingingControls())
            if (auto* b = dynamic_cast<juce::TextButton*> (c); b != nullptr && b->getButtonText().isNotEmpty()
                && b->getButtonText() != "Create Sample")
                text = b->getButtonText();
        return text;
    };
    EXPECT_EQ (renderButton(), "Auto Render");
    shell->getPianoRoll().onSingerVoiceModeChanged (id, "tiger_glam");
    EXPECT_EQ (renderButton(), "Switching voice...");
    shell->setSingerRenderStatus (true, {});
    EXPECT_EQ (renderButton(), "Rendering...");
    shell->setSingerRenderStatus (false, "ignored");
    EXPECT_EQ (renderButton(), "Auto Render");
}
} // namespace
