// The Content tab's editors follow the transport in the real window: the
// demo project's drum loop in the sample editor, its notes in the roll.

#include "editors/sample/SampleLevelMeter.h"
#include "shell/ops/PlaySource.h"
#include "editors/sample/WaveformComponent.h"
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "editors/PianoRollContainer.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "arrangement/tracklane/TrackLaneComponent.h"
#include "support/MessagePump.h"
#include "theme/ThemePalette.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

namespace
{
using VirodadStore::ContentState;
using VirodadTest::pumpMessagesUntil;

// The tests select a clip through the store, write the engine's position and play flag directly,
// then pump messages until the editors have caught up. Every wait has a time limit, so a line that
// never moves fails the test instead of hanging it.
class ContentEditorPlayheadsFixture : public VirodadTest::DemoShellWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (openDemoWindow (1400, 1000));
    }

    void TearDown() override
    {
        // Some tests end with the transport still rolling; it is stopped before the window and the
        // engine are taken down.
        engine.playing.store (false);
        VirodadTest::DemoShellWindowFixture::TearDown();
    }

    // Shows the first clip of the type and returns its engine record once the editor has it.
    TrackContent* showFirst (ContentState::Type type)
    {
        // Zero stands for "no such clip". First means first in the store's map, which need not be
        // the earliest clip in the song.
        juce::int64 id = 0;
        for (const auto& [contentId, content] : shell->getStore().getState().contents)
            if (content.type == type)
            {
                id = contentId;
                break;
            }
        if (id == 0)
            return nullptr;
        VirodadStore::SelectContentAction select;
        select.contentId = id;
        select.undo = VirodadStore::makeActionUndoInfo ("Select clip", false, false);
        shell->getStore().dispatch (select);
        // The dispatch changes the store, while the shell's active clip follows through the
        // message loop.
        pumpMessagesUntil ([&] { return shell->getActiveContent() != nullptr && shell->getActiveContent()->uniqueId == id; },
                           3000);
        // After a timeout another clip may still be active; the result is then null, never the
        // wrong clip.
        auto* clip = shell->getActiveContent();
        return clip != nullptr && clip->uniqueId == id ? clip : nullptr;
    }

    // The transport at a beat, rolling or not.
    void moveTransport (double beat, bool playing)
    {
        // Beats become seconds through the tempo map, then samples: at a steady 120 bpm and 48000
        // Hz, beat 4 is 2 s, or sample 96000. The floor of 1 keeps the rate positive if the engine
        // has none yet.
        const double seconds = engine.getTempoMap().beatToSeconds (beat);
        engine.positionSamples.store ((int64_t) std::llround (seconds * juce::jmax (1.0, engine.getEngineSampleRate())));
        // Set after the position, so that when the transport starts, a reader that sees it rolling
        // also sees the new place.
        engine.playing.store (playing);
    }
};

TEST_F (ContentEditorPlayheadsFixture, TheSampleEditorsLineAndMeterFollowThePlayingTransport)
{
    auto* clip = showFirst (ContentState::Type::Sample);
    ASSERT_NE (clip, nullptr) << "the demo project has an audio clip";
    // The audio is loaded after the clip is selected, and the meter has nothing to read before
    // that.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clip->sampleLoaded && clip->processedAudio != nullptr; }, 5000));
    auto& editor = shell->getSampleEditor();
    auto& line = editor.getWaveformView();
    const double tempo = engine.getTempoMap().tempoAtBeat (clip->startBeat + 1.0);
    // The waveform counts in seconds of the clip's own material, so the content offset is added to
    // the one beat played. With an offset of 0.5 beats at 120 bpm that is 1.5 * 60 / 120 = 0.75 s.
    const double expected = (1.0 + clip->contentStartOffset) * 60.0 / tempo;

    moveTransport (clip->startBeat + 1.0, true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (line.getPlayheadSeconds() - expected) < 1e-3; }, 2000))
        << line.getPlayheadSeconds() << " s, expected " << expected;
    EXPECT_TRUE (pumpMessagesUntil ([&] { return !editor.getLevelMeter().isAtRest(); }, 2000)) << "the meter reads the loop";
    // The tracks' lanes stand at the same beat of the song.
    auto* lane = shell->getArrangementPanel().getLane (0);
    ASSERT_NE (lane, nullptr);
    // The lane counts in beats of the song, so neither the offset nor the tempo enters here.
    EXPECT_NEAR (lane->getPlayheadBeat(), clip->startBeat + 1.0, 1e-3);

    // Stopped: the line stays where the transport stands, the meter rests.
    moveTransport (clip->startBeat + 1.0, false);
    // Waiting for the meter first also gives the line time to move, so the next check would catch
    // one that jumped on stopping.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.getLevelMeter().isAtRest(); }, 2000));
    EXPECT_NEAR (line.getPlayheadSeconds(), expected, 1e-3);

    // Another clip's editor shown: the sample editor's line goes.
    ASSERT_NE (showFirst (ContentState::Type::Notes), nullptr);
    // A negative position means that no line is drawn.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return line.getPlayheadSeconds() < 0.0; }, 2000));
}

// A click on the waveform gives the view the keys, as the window delivers
// them; the editor's own keys (Ctrl+A) still act on the shown clip.
TEST_F (ContentEditorPlayheadsFixture, AClickOnTheWaveformTakesTheKeysAndTheEditorStillAnswersThem)
{
    auto* clip = showFirst (ContentState::Type::Sample);
    ASSERT_NE (clip, nullptr);
    // The length has to be known before Ctrl+A, since it is the expected end of the selection.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clip->sampleLoaded && clip->sampleLengthSeconds > 0.0; }, 5000));
    auto& editor = shell->getSampleEditor();
    auto& view = editor.getWaveformView();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return view.isShowing() && view.getWidth() > 100; }, 3000));

    // Events enter at the native window's peer, so JUCE picks the target and moves the focus as it
    // does for a user. Calling the view's own handlers would skip that.
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    // Left of the centre, halfway down: no fade or gain handle lies there.
    const auto at = peer->getComponent().getLocalPoint (&view, juce::Point<float> (view.getWidth() * 0.3f, view.getHeight() * 0.5f));
    // Each event gets a later time than the one before, as real input would.
    juce::int64 time = juce::Time::currentTimeMillis();
    const auto mouse = [&] (juce::ModifierKeys mods)
    {
        // JUCE keeps the current modifiers in a global that code may read instead of the event's
        // own, so both are set alike. It is cleared after the click to keep the button from
        // seeming held.
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, ++time);
    };
    // A move, a press and a release: the move first puts the pointer over the view.
    mouse ({});
    mouse (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    mouse ({});
    juce::ModifierKeys::currentModifiers = {};
    VirodadTest::pumpMessages (5);
    // False asks for the view itself; focus on one of its children would not count.
    EXPECT_TRUE (view.hasKeyboardFocus (false)) << "the click left the keys elsewhere";

    // The command modifier is Ctrl on Windows and Linux and Cmd on macOS.
    const juce::ModifierKeys command (juce::ModifierKeys::commandModifier);
    juce::ModifierKeys::currentModifiers = command;
    peer->handleKeyPress (juce::KeyPress ('a', command, 'a'));
    juce::ModifierKeys::currentModifiers = {};
    VirodadTest::pumpMessages (5);
    const auto [start, end] = editor.getSelection();
    EXPECT_NEAR (start, 0.0, 1e-9);
    EXPECT_NEAR (end, clip->sampleLengthSeconds, 1e-9) << "Ctrl+A selects the whole clip";
}

TEST_F (ContentEditorPlayheadsFixture, TheSampleEditorsPlayButtonPreviewsTheShownClipAndStopsIt)
{
    auto* clip = showFirst (ContentState::Type::Sample);
    ASSERT_NE (clip, nullptr);
    auto& editor = shell->getSampleEditor();
    // The cast to a reference throws if the button is not an image button, which fails the test
    // here.
    auto& play = dynamic_cast<juce::ImageButton&> (editor.getPlayButton());
    EXPECT_TRUE (play.getNormalImage().isValid()) << "the transport's play image";
    // All three must hold: playing alone could be the song, and the mode alone could belong to
    // another clip.
    const auto previewsTheClip = [&]
    {
        const auto& t = shell->getStore().getState().transport;
        return t.playing && t.previewMode == (int)Virodad::PlaySource::sampleClip && t.previewContentId == clip->uniqueId;
    };

    // triggerClick only posts the click, so nothing has changed yet when it returns. The store is
    // waited for first, then the editor, which follows it.
    play.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil (previewsTheClip, 3000));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.isPreviewing(); }, 3000));
    EXPECT_EQ (play.getTooltip(), "Stop preview");

    // The same button now stops the preview, and its tooltip changes back with it.
    play.triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return !shell->getStore().getState().transport.playing; }, 3000));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return !editor.isPreviewing(); }, 3000));
    EXPECT_EQ (play.getTooltip(), "Play sample");
}

TEST_F (ContentEditorPlayheadsFixture, TheRollsPlayheadIsTheTransportInTheClipsMaterial)
{
    auto* clip = showFirst (ContentState::Type::Notes);
    ASSERT_NE (clip, nullptr);
    auto& roll = shell->getPianoRoll().getRoll();
    // Two positions one after the other show that the line follows, not just that it was placed
    // once. For a clip at beat 8 with an offset of 1, going 2.25 in puts the transport at 10.25
    // and the roll's line at 3.25.
    for (const double into : {0.5, 2.25})
    {
        moveTransport (clip->startBeat + into, true);
        const double expected = into + clip->contentStartOffset;
        EXPECT_TRUE (pumpMessagesUntil ([&] { return std::abs (roll.getPlayheadBeat() - expected) < 1e-3; }, 2000))
            << roll.getPlayheadBeat() << " beats, expected " << expected;
    }
    ASSERT_NE (showFirst (ContentState::Type::Sample), nullptr);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return roll.getPlayheadBeat() < 0.0; }, 2000)) << "hidden while a sample clip shows";
}

// A clip preview plays the shown clip from its preview start and the engine
// counts from 0 there: the editors add the two; other previews hide them.
TEST_F (ContentEditorPlayheadsFixture, AShownClipsPreviewPutsThePlayheadAtThePreviewStartPlusThePosition)
{
    auto* clip = showFirst (ContentState::Type::Notes);
    ASSERT_NE (clip, nullptr);
    auto& roll = shell->getPianoRoll().getRoll();
    // Falls back to 120 where the project has no usable tempo, so the expected beats stay
    // meaningful.
    const double bpm = shell->getStore().getState().project.bpm > 1.0e-6 ? shell->getStore().getState().project.bpm : 120.0;
    const double rate = juce::jmax (1.0, engine.getEngineSampleRate());
    // The preview is set up in the engine directly, without the store: it starts 1.5 s into the
    // clip, and both calls name the clip so that its editor can tell the preview is its own.
    engine.loopState.markTrackPreview (1.5, 6.0, clip->uniqueId);
    engine.loopState.setPlaybackMode ((uint8_t) Virodad::PlaySource::notesClip, clip->uniqueId);
    engine.positionSamples.store ((int64_t) std::llround (0.5 * rate));
    engine.playing.store (true);
    // Start and position are in seconds and the roll counts in beats: 1.5 + 0.5 = 2 s, which is 4
    // beats at 120 bpm.
    const double expected = (1.5 + 0.5) * bpm / 60.0;
    EXPECT_TRUE (pumpMessagesUntil ([&] { return std::abs (roll.getPlayheadBeat() - expected) < 1e-3; }, 2000))
        << roll.getPlayheadBeat() << " beats, expected " << expected;
    // The song's line stays at the store's position and does not follow the preview.
    auto* lane = shell->getArrangementPanel().getLane (0);
    ASSERT_NE (lane, nullptr);
    // The store was not told of this preview, so its position is still the song's; it is held at 0
    // or above for the comparison.
    const double songBeat = juce::jmax (0.0, shell->getStore().getState().transport.positionBeats);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return std::abs (lane->getPlayheadBeat() - songBeat) < 1e-3; }, 2000))
        << lane->getPlayheadBeat() << " beats, expected " << songBeat;
    engine.playing.store (false);
    // The engine's position is still 0.5 s, but once stopped it no longer counts: the line returns
    // to 1.5 s, or beat 3 at 120 bpm.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return std::abs (roll.getPlayheadBeat() - 1.5 * bpm / 60.0) < 1e-3; }, 2000))
        << "stopped: the preview start";

    // A browser audition: the roll's line goes.
    engine.loopState.setPlaybackMode ((uint8_t) Virodad::PlaySource::browser, 0);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return roll.getPlayheadBeat() < 0.0; }, 2000)) << roll.getPlayheadBeat();

    auto* sampleClip = showFirst (ContentState::Type::Sample);
    ASSERT_NE (sampleClip, nullptr);
    auto& editor = shell->getSampleEditor();
    // The sample editor counts in seconds, so no tempo is involved: 0.75 + 0.25 = 1.0.
    engine.loopState.markTrackPreview (0.75, 4.0, sampleClip->uniqueId);
    engine.loopState.setPlaybackMode ((uint8_t) Virodad::PlaySource::sampleClip, sampleClip->uniqueId);
    engine.positionSamples.store ((int64_t) std::llround (0.25 * rate));
    engine.playing.store (true);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return std::abs (editor.getPlayheadPosition() - 1.0) < 1e-3; }, 2000))
        << editor.getPlayheadPosition() << " s, expected 1";
    EXPECT_TRUE (editor.isPreviewing());
    // Stops the transport before the preview is cleared, so the engine is not left rolling once
    // the preview has ended.
    engine.playing.store (false);
    engine.loopState.stopPreview();
}
} // namespace
