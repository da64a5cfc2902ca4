/*
 * Tests the recorder panel from its decision logic up to its painted look. The first tests feed
 * plain facts to decideRecorderPanel and compare which buttons are enabled and what the texts say.
 * The others join a real RecorderEffectProcessor to a panel, click its buttons by calling onClick,
 * push audio blocks through the processor, and call timerCallback by hand so that the panel
 * catches up with what the processor did. State travels both ways: edits in the panel are
 * published through onStateChanged, and the tests pass state back with setState where the shell
 * would.
 */
#include "editors/sample/WaveformComponent.h"
#include "effecteditors/RecorderInternalEffect.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "effects/processors/GainEffectProcessor.h"
#include "widgets/EffectDetailView.h"
#include "widgets/StatusHint.h"
#include "effecteditors/EffectEditorFactories.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include "Screenshots.h"

#include <gtest/gtest.h>

namespace
{
// Built from the source folder set at compile time, so the images are found whatever the working
// directory is.
juce::File goldenFolder() { return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/effecteditors/golden"); }

// Blocks through the recorder as the engine runs them: a 220 Hz tone that swells, or silence.
void feed (RecorderEffectProcessor& p, int blocks, bool silent = false)
{
    // The phase runs on from block to block but starts at 0 again on each call of feed.
    int phase = 0;
    // 480 frames at 48 kHz last 10 ms, so the block count is the length in hundredths of a second:
    // 150 blocks are 1.5 s.
    juce::AudioBuffer<float> block (2, 480);
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 480; ++i, ++phase)
        {
            // The level swings between 0.2 and 0.8, so the tone neither clips nor falls silent for
            // longer than a zero crossing.
            const float env = silent ? 0.0f : 0.2f + 0.6f * std::abs (std::sin ((float) phase / 9000.0f));
            const float v = env * std::sin ((float) phase * juce::MathConstants<float>::twoPi * 220.0f / 48000.0f);
            block.setSample (0, i, v);
            // The right channel is quieter than the left, so the two can be told apart.
            block.setSample (1, i, v * 0.8f);
        }
        p.processBlock (block);
    }
}

// A recorder and a panel bound to it, with counters for what the panel reports. The processor is
// declared first, so it is built before the panel and destroyed after it.
struct Bound
{
    RecorderEffectProcessor processor;
    RecorderInternalEffect panel;
    int sends = 0, excerpts = 0, published = 0;

    Bound()
    {
        processor.prepareToPlay (48000.0, 480);
        // The callbacks capture this, so a Bound has to stay where it was built.
        panel.onSendTakeToTrack = [this] { ++sends; };
        panel.onSendExcerptToTrack = [this] { ++excerpts; };
        panel.onStateChanged = [this] (const juce::var&) { ++published; };
        panel.trackNameProvider = [] { return juce::String ("Vocals"); };
        panel.bindProcessor (&processor);
        panel.setBounds (0, 0, panel.getPreferredWidth(), RecorderInternalEffect::panelHeight);
    }
    // Unbinds while both members are still whole; member destructors run only after this body.
    ~Bound() { panel.bindProcessor (nullptr); }
};
} // namespace

TEST (RecorderPanelStatus, EnablementPerState)
{
    struct Case
    {
        const char* name;
        RecorderPanelFacts facts;
        bool record, takeHandle, discard, play, stop, editor;
    };
    // Facts start out unbound with everything off, so each case below sets only what makes it
    // differ.
    RecorderPanelFacts unbound, idle, take, armed, mutedIdle, mutedArmed;
    idle.bound = take.bound = armed.bound = mutedIdle.bound = mutedArmed.bound = true;
    take.hasAudio = true;
    armed.armed = mutedArmed.armed = true;
    armed.hasAudio = true; // the previous take stays until the new one is collected
    mutedIdle.muted = mutedArmed.muted = true;
    // The columns follow the fields above: record, takeHandle, discard, play, stop, editor. Record
    // works on a bound slot unless it is muted, but stays enabled when muted and armed, so that a
    // recording can still be ended. Play and the take handle need audio and no armed recording,
    // which is why "armed" turns them off although a take is there. The sample editor is off only
    // while armed.
    const Case cases[] = {
        {"unbound", unbound, false, false, false, false, false, true},
        {"idle", idle, true, false, false, false, true, true},
        {"take", take, true, true, true, true, true, true},
        {"armed", armed, true, false, true, false, true, false},
        {"muted idle", mutedIdle, false, false, false, false, true, true},
        {"muted armed", mutedArmed, true, false, true, false, true, false},
    };
    for (const auto& c : cases)
    {
        const auto look = decideRecorderPanel (c.facts);
        EXPECT_EQ (look.record, c.record) << c.name;
        EXPECT_EQ (look.takeHandle, c.takeHandle) << c.name;
        EXPECT_EQ (look.discard, c.discard) << c.name;
        EXPECT_EQ (look.play, c.play) << c.name;
        EXPECT_EQ (look.stop, c.stop) << c.name;
        EXPECT_EQ (look.editorEnabled, c.editor) << c.name;
    }
}

TEST (RecorderPanelStatus, StatusTexts)
{
    struct Case
    {
        const char* expected;
        std::function<void (RecorderPanelFacts&)> set;
    };
    // Times come from frames over the capture rate: 3614400 / 48000 = 75.3 s, shown as 1:15.3.
    // Tenths are cut, not rounded, so 41.75 s reads 0:41.7. Cases that leave maxSeconds alone show
    // the default limit of 10:00, and 0 drops the limit from the text. Mute wins over capturing
    // and hides the running time.
    const Case cases[] = {
        {"Recording 1:15.3 / 10:00", [] (auto& f) { f.armed = f.capturing = true; f.capturedFrames = 3614400; }},
        {"Recording 0:00.3", [] (auto& f) { f.armed = f.capturing = true; f.capturedFrames = 14400; f.maxSeconds = 0; }},
        {"Slot muted - not recording / 10:00", [] (auto& f) { f.armed = f.capturing = f.muted = true; }},
        {"Armed - waiting for play / 1:30", [] (auto& f) { f.armed = true; f.modeAtArm = 1; f.maxSeconds = 90; }},
        {"Armed - waiting for play 0:02.0 / 10:00", [] (auto& f) { f.armed = true; f.modeAtArm = 1; f.capturedFrames = 96000; }},
        {"Armed - waiting for signal / 10:00", [] (auto& f) { f.armed = true; f.modeAtArm = 2; }},
        {"Armed 0:00.0 / 10:00", [] (auto& f) { f.armed = true; }},
        {"0:03.0 (saving)", [] (auto& f) { f.hasAudio = f.unsaved = true; f.takeSeconds = 3.0; }},
        {"1:00.0 - stopped at the recording limit", [] (auto& f) { f.hasAudio = f.atLimit = true; f.takeSeconds = 60.0; }},
        {"0:41.7 - stopped - out of memory", [] (auto& f) { f.hasAudio = f.outOfMemory = true; f.takeSeconds = 41.75; }},
        {"", [] (auto&) {}},
    };
    for (const auto& c : cases)
    {
        RecorderPanelFacts f;
        f.bound = true;
        f.captureRate = 48000.0;
        c.set (f);
        EXPECT_EQ (decideRecorderPanel (f).status, c.expected);
    }

    // The facts pile up from here on without a reset, so each step also checks precedence: a
    // missing source file replaces the prompt, and a discarded silent take replaces both.
    RecorderPanelFacts f;
    f.bound = true;
    EXPECT_EQ (decideRecorderPanel (f).emptyText, "Press the record button and play");
    f.sourcePathSet = true;
    EXPECT_EQ (decideRecorderPanel (f).emptyText, "Source file missing");
    f.silentDiscarded = true;
    EXPECT_EQ (decideRecorderPanel (f).emptyText, "Nothing recorded - the input was silent");
}

TEST (RecorderEditor, RecordsStopsAndShowsTheTake)
{
    Bound b;
    auto& panel = b.panel;
    EXPECT_EQ (panel.getLook().emptyText, "Press the record button and play");
    EXPECT_FALSE (panel.getPlayButton().isEnabled());
    EXPECT_TRUE (panel.getRecordButton().isEnabled());

    // Calling onClick runs the handler at once; the armed status must show before any timer tick.
    panel.getRecordButton().onClick();
    ASSERT_TRUE (b.processor.isArmed());
    EXPECT_EQ (panel.getLook().status, "Armed 0:00.0 / 10:00");
    EXPECT_FALSE (panel.getModeBox().isEnabled()) << "settings wait while armed";
    feed (b.processor, 150); // 1.5 s
    // The panel picks up the processor's progress on its timer. Calling the tick by hand keeps the
    // test independent of a running message loop.
    panel.timerCallback();
    EXPECT_EQ (panel.getLook().status, "Recording 0:01.5 / 10:00");
    // A content id of 0 means an empty view.
    EXPECT_NE (panel.getSampleEditor().getContent(), 0) << "the live take shows while it grows";
    EXPECT_EQ (panel.getSampleEditor().getWaveformView().getContextText(), "Vocals");
    EXPECT_FALSE (panel.getTakeGrip().isEnabled());
    // Remembered so that the stop can be shown to publish nothing by itself.
    const int publishedBefore = b.published;

    panel.getStopButton().onClick();
    EXPECT_FALSE (b.processor.isArmed());
    EXPECT_EQ (b.published, publishedBefore) << "the shell writes the take into the document";
    panel.timerCallback();
    EXPECT_EQ (panel.getLook().status, "0:01.5 (saving)");
    EXPECT_TRUE (panel.getTakeGrip().isEnabled());
    EXPECT_TRUE (panel.getPlayButton().isEnabled());
    EXPECT_EQ (panel.getTakeGrip().getTakeId(), b.processor.getTakeId());
    EXPECT_EQ (panel.getSampleEditor().getContent(), b.processor.getTakeId());
    ASSERT_NE (panel.getSampleEditor().getShownAudio(), nullptr);
    // 150 blocks of 480 frames make 72000 frames: nothing is lost at the start or the end of the
    // take.
    EXPECT_EQ (panel.getSampleEditor().getShownAudio()->getNumSamples(), 72000);

    // Play, pause, stop.
    panel.getPlayButton().onClick();
    EXPECT_TRUE (b.processor.isPlaying());
    panel.getPlayButton().onClick();
    EXPECT_FALSE (b.processor.isPlaying()) << "paused";
    panel.getStopButton().onClick();
    EXPECT_FALSE (b.processor.isPlaying());

    // The take handle: a click sends the take, with a selection an excerpt.
    panel.getTakeGrip().onClick();
    EXPECT_EQ (b.sends, 1);
    // The selection is in seconds: 0.5 to 1.0 s at 48 kHz gives the 24000 frames expected of the
    // excerpt below.
    panel.getSampleEditor().setSelectionAndNotify (0.5, 1.0);
    // Brings the new selection to the take handle without waiting for a tick.
    panel.refreshStatus();
    EXPECT_EQ (panel.getTakeGrip().getHighlight(), std::make_pair (0.5, 1.0));
    panel.getTakeGrip().onClick();
    EXPECT_EQ (b.excerpts, 1);
    juce::AudioBuffer<float> excerpt;
    double rate = 0.0;
    juce::String name;
    // The click only leaves the excerpt pending in the processor; this call collects it through
    // its three arguments.
    ASSERT_TRUE (b.processor.takePendingExcerpt (excerpt, rate, name));
    EXPECT_EQ (excerpt.getNumSamples(), 24000);
    EXPECT_EQ (name, "Take excerpt");

    // An edit in the sample editor is pulled into the state and published whole.
    const int beforeEdit = b.published;
    auto& reverse = panel.getSampleEditor().getPlaybackToggle (0);
    // The toggle is set silently and its handler then called once by hand, so exactly one publish
    // is expected.
    reverse.setToggleState (true, juce::dontSendNotification);
    reverse.onClick();
    EXPECT_EQ (b.published, beforeEdit + 1);
    EXPECT_TRUE (panel.getStateCopy().reverse);
    EXPECT_TRUE ((bool) panel.getState()["reverse"]);
    b.processor.setState (panel.getState()); // as the shell hands the document's state down
    // getSourceTake is the recording as it came in and getTake the version that plays, so an edit
    // has to give a different buffer and leave the source alone.
    ASSERT_NE (b.processor.getTake(), b.processor.getSourceTake()) << "the edit is heard";
    // Reversed, the first frame is the source's last: index 71999 of 72000.
    EXPECT_EQ (b.processor.getTake()->getSample (0, 0), b.processor.getSourceTake()->getSample (0, 71999));
    panel.timerCallback();
    EXPECT_TRUE (panel.getSampleEditor().getPlaybackToggle (0).getToggleState()) << "the view keeps the edit";

    // Discard empties the view and publishes.
    const int beforeDiscard = b.published;
    panel.getDiscardButton().onClick();
    EXPECT_FALSE (b.processor.hasTakeAudio());
    EXPECT_EQ (panel.getSampleEditor().getContent(), 0);
    EXPECT_GT (b.published, beforeDiscard);
    EXPECT_FALSE (panel.getTakeGrip().hasTake());
}

TEST (RecorderEditor, ClicksWhileArmedAndSilentTakes)
{
    Bound b;
    auto& panel = b.panel;
    panel.getRecordButton().onClick();
    feed (b.processor, 20);
    panel.timerCallback();
    panel.getTakeGrip().onClick();
    EXPECT_EQ (b.sends, 0) << "clicking the take handle while armed does nothing";

    // The first click ends the running recording and the second arms a new one, which then gets
    // silence only.
    panel.getRecordButton().onClick();
    panel.getRecordButton().onClick();
    feed (b.processor, 30, true);
    panel.getStopButton().onClick();
    panel.timerCallback();
    EXPECT_EQ (panel.getLook().emptyText, "Nothing recorded - the input was silent");
    // The earlier recording had sound, yet it does not come back into the view once the silent one
    // is thrown away.
    EXPECT_EQ (panel.getSampleEditor().getContent(), 0);

    // A panel outliving its recorder behaves as unbound.
    b.processor.aliveToken->store (false);
    // The processor still exists; only its token says it is gone. That lets the test see whether
    // the panel would touch it.
    panel.timerCallback();
    EXPECT_FALSE (panel.getRecordButton().isEnabled());
    EXPECT_EQ (panel.getLook().emptyText, "Press the record button and play");
    panel.getRecordButton().onClick();
    // The token is put back before Bound unbinds the panel at the end of the test.
    b.processor.aliveToken->store (true);
    EXPECT_FALSE (b.processor.isArmed()) << "a dead reference is never used";
}

TEST (RecorderEditor, OnSignalWaitsThenRecords)
{
    Bound b;
    RecorderState onSignal;
    onSignal.recordMode = 2;
    b.processor.setState (onSignal.toVar()); // as the shell hands the document's state down
    // No document sits between the two here, so processor and panel are each given the same state.
    b.panel.setState (onSignal.toVar());
    b.panel.getRecordButton().onClick();
    // Silence alone has to leave the recorder waiting, with no time in its status.
    feed (b.processor, 10, true);
    b.panel.timerCallback();
    EXPECT_EQ (b.panel.getLook().status, "Armed - waiting for signal / 10:00");
    feed (b.processor, 30);
    b.panel.timerCallback();
    // 30 blocks of tone are 0.3 s. The 10 silent blocks before them are not counted, or this would
    // read 0:00.4.
    EXPECT_EQ (b.panel.getLook().status, "Recording 0:00.3 / 10:00");
    b.panel.getStopButton().onClick();
    EXPECT_FALSE (b.processor.isArmed()) << "stop ends the recording";
}

TEST (RecorderEditor, StateCombosWidthAndPayload)
{
    Bound b;
    auto& panel = b.panel;
    auto state = RecorderState();
    state.maxSeconds = 90;
    // Far more than the panel allows: the width stops at 684 + 900 = 1584 instead of reaching
    // 2684.
    state.extraWidth = 2000;
    state.recordMode = 2;
    panel.setState (state.toVar());
    EXPECT_EQ (panel.getWidth(), 1584);
    // 90 s is not among the entries of the box, so no entry is selected (id 0 in JUCE) and the
    // time is shown as plain text.
    EXPECT_EQ (panel.getLengthBox().getSelectedId(), 0);
    EXPECT_EQ (panel.getLengthBox().getText(), "1:30");
    // Ids are the mode plus one, since JUCE keeps 0 for "nothing selected": mode 2 is id 3, and id
    // 2 below is mode 1.
    EXPECT_EQ (panel.getModeBox().getSelectedId(), 3);

    panel.getLengthBox().setSelectedId (10, juce::sendNotificationSync);
    EXPECT_EQ (panel.getStateCopy().maxSeconds, 0) << "Forever";
    panel.getModeBox().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (panel.getStateCopy().recordMode, 1);
    panel.setExtraWidth (0);
    EXPECT_EQ (panel.getWidth(), 684);

    panel.getRecordButton().onClick();
    // Three seconds, long enough to hold the selection from 1.0 to 2.5 s used further down.
    feed (b.processor, 300);
    // Record is a toggle: a second click ends the recording just as the stop button does.
    panel.getRecordButton().onClick();
    panel.timerCallback();
    auto& grip = panel.getTakeGrip();
    auto payload = grip.makeDragPayload();
    EXPECT_EQ (payload["type"].toString(), "recorder_take");
    EXPECT_EQ (payload["name"].toString(), "Take");
    EXPECT_EQ ((juce::int64) payload["documentId"], b.processor.getTakeId());
    EXPECT_TRUE ((bool) payload["isAudio"]);
    // The selection keys are left out entirely while nothing is selected, so a receiver can test
    // for their presence.
    EXPECT_FALSE (payload.hasProperty ("selStart"));
    panel.getSampleEditor().setSelectionAndNotify (1.0, 2.5);
    panel.refreshStatus();
    payload = grip.makeDragPayload();
    EXPECT_EQ ((double) payload["selStart"], 1.0);
    EXPECT_EQ ((double) payload["selEnd"], 2.5);

    // The detail view shows the tools at once.
    panel.setLayoutFlag (true);
    EXPECT_TRUE (panel.areToolsShown());
    // Leaving the detail view keeps the tools on; it takes the click that follows to hide them.
    panel.setLayoutFlag (false);
    panel.getToolsButton().onClick();
    EXPECT_FALSE (panel.areToolsShown());

    // The tools sit beside the take when shown.
    EXPECT_FALSE (panel.getSampleEditor().getSidebarHost().isVisible());
    panel.getToolsButton().onClick();
    EXPECT_TRUE (panel.getSampleEditor().getSidebarHost().isVisible());
    EXPECT_EQ (panel.getSampleEditor().getSidebarHost().getWidth(), Virodad::SampleEditorContainer::sidePanelWidth);
}

TEST (RecorderEditor, TheRegistryMakesItForTheRecorderSlot)
{
    registerBuiltInEffectEditors();
    const auto* entry = InternalEffectRegistry::instance().findByTypeId ("recorder");
    ASSERT_NE (entry, nullptr);
    ASSERT_TRUE (entry->editorFactory);
    // The pointer from the factory owns the editor; the cast below only looks at it.
    auto made = entry->editorFactory();
    auto* panel = dynamic_cast<RecorderInternalEffect*> (made.get());
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getEffectTypeId(), "recorder");
    EXPECT_EQ (panel->getWidth(), 684);
    EXPECT_EQ (panel->getHeight(), 320);

    // The rack binds through the base; the panel takes the recorder up on its next tick.
    RecorderEffectProcessor processor;
    panel->setBoundProcessor (&processor);
    // Setting the processor on the base is not enough to light the buttons up: the panel binds to
    // it in its timer callback.
    panel->timerCallback();
    EXPECT_TRUE (panel->getRecordButton().isEnabled());
}

TEST (RecorderEditor, ADetailViewHandsItsLiveRecorderOverOnEveryTick)
{
    registerBuiltInEffectEditors();
    // Made before any processor is given to it, so the panel inside starts unbound with the record
    // button off.
    Virodad::EffectDetailView view ("recorder", false);
    auto* panel = dynamic_cast<RecorderInternalEffect*> (view.getEditor());
    ASSERT_NE (panel, nullptr);
    EXPECT_FALSE (panel->getRecordButton().isEnabled());

    // The view is given the slot's processor only; the panel follows it.
    auto recorder = std::make_unique<RecorderEffectProcessor>();
    recorder->prepareToPlay (48000.0, 480);
    // The processor goes to the view, not to the panel; the view's own tick passes it on.
    view.setProcessor (recorder.get());
    view.timerCallback();
    EXPECT_EQ (panel->getLiveProcessor(), recorder.get());
    EXPECT_TRUE (panel->getRecordButton().isEnabled());

    // Another kind of processor is no recorder: the panel is left with none.
    GainEffectProcessor gain;
    // The cast to a recorder fails for this one, so the panel must drop the recorder it had
    // instead of keeping it.
    view.setProcessor (&gain);
    view.timerCallback();
    EXPECT_EQ (panel->getLiveProcessor(), nullptr);
    EXPECT_FALSE (panel->getRecordButton().isEnabled());

    // A recorder that goes is dropped at the next tick and never touched again.
    view.setProcessor (recorder.get());
    view.timerCallback();
    EXPECT_TRUE (panel->getRecordButton().isEnabled());
    // Destroyed while the view still refers to it. The next tick has to notice that without using
    // the old pointer.
    recorder.reset();
    view.timerCallback();
    EXPECT_EQ (panel->getLiveProcessor(), nullptr);
    EXPECT_FALSE (panel->getRecordButton().isEnabled());
}

TEST (RecorderEditor, GoldensIdleAndRecording)
{
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    // Declared before the panel so that it outlives it: setLookAndFeel does not take ownership.
    CustomLookAndFeel look;
    Bound b;
    auto& panel = b.panel;
    panel.setLookAndFeel (&look);
    // Painted before anything is recorded, which makes it the idle picture.
    auto image = EditorTest::paintOf (panel);
    EditorTest::saveShot (panel, "RecorderInternalEffect_idle");
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("RecorderInternalEffect_idle.png")));

    panel.getRecordButton().onClick();
    // 400 blocks give a take of a fixed length and shape, so the waveform and the time come out
    // alike on each run.
    feed (b.processor, 400); // 4 s
    panel.timerCallback();
    image = EditorTest::paintOf (panel);
    EditorTest::saveShot (panel, "RecorderInternalEffect_recording");
    // Nothing of the row or the take view reaches past the panel (the resize grip does, by 2 px, on purpose).
    for (auto* child : panel.getChildren())
        if (child->isVisible() && dynamic_cast<Virodad::EffectResizeHandle*> (child) == nullptr)
        {
            EXPECT_TRUE (panel.getLocalBounds().contains (child->getBounds())) << child->getBounds().toString();
        }
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("RecorderInternalEffect_recording.png")));

    // Ends the recording; the tick after it brings the finished take into the view, and only then
    // are the tools opened for the shot.
    panel.getRecordButton().onClick();
    panel.timerCallback();
    panel.getToolsButton().onClick();
    EditorTest::saveShot (panel, "RecorderInternalEffect_take_tools");
    // Collapsed first and resized after, so the layout for the narrow width already runs under the
    // collapsed rules.
    panel.setCollapsed (true);
    panel.setBounds (0, 0, ModulatableSlotComponent::getCollapsedWidth(), RecorderInternalEffect::panelHeight);
    for (auto* child : panel.getChildren())
        EXPECT_FALSE (child->isVisible()) << "collapsed";
    EditorTest::saveShot (panel, "RecorderInternalEffect_collapsed");
    // Detached before the look goes out of scope.
    panel.setLookAndFeel (nullptr);
}

// A file dropped on the take's view, or audio pasted over the whole take,
// becomes the take: edits reset, a recording stops, a missing file changes
// nothing; the editor's short messages go to the hint line.
TEST (RecorderEditor, ADroppedFileOrAPastedBufferBecomesTheTake)
{
    Bound b;
    auto& panel = b.panel;
    panel.getRecordButton().onClick();
    feed (b.processor, 100);
    panel.getStopButton().onClick();
    // Reverses the first take so that there is an edit to keep when the drop fails and to lose
    // when it succeeds.
    auto& reverse = panel.getSampleEditor().getPlaybackToggle (0);
    reverse.setToggleState (true, juce::dontSendNotification);
    reverse.onClick();
    ASSERT_TRUE (panel.getStateCopy().reverse);
    auto& editor = panel.getSampleEditor();
    ASSERT_NE (editor.getContent(), 0);

    const juce::TemporaryFile temp (".wav");
    // Only the name is made up here; no file is created under it.
    const auto missing = temp.getFile().getSiblingFile ("never-written.wav");
    int before = b.published;
    editor.filesDropped ({missing.getFullPathName()}, 10, 10);
    EXPECT_EQ (b.published, before) << "a missing file changes nothing";
    // Still the recorded second: 100 blocks of 480 frames.
    EXPECT_EQ (b.processor.getSourceTake()->getNumSamples(), 48000);
    EXPECT_TRUE (panel.getStateCopy().reverse);

    {
        // The block ends the writer's life before the drop: its destructor finishes the WAV header
        // and closes the file, which has to be complete when the editor reads it.
        juce::AudioBuffer<float> tone (2, 12000);
        for (int i = 0; i < tone.getNumSamples(); ++i)
        {
            tone.setSample (0, i, 0.25f * std::sin ((float) i * 0.05f));
            tone.setSample (1, i, 0.1f);
        }
        juce::WavAudioFormat wav;
        // The writer takes over the released stream. The 24000 Hz rate differs from the
        // processor's 48000, so the check below can tell that the rate came from the file.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (temp.getFile().createOutputStream().release(), 24000.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }
    editor.filesDropped ({temp.getFile().getFullPathName()}, 10, 10);
    EXPECT_GT (b.published, before);
    ASSERT_NE (b.processor.getSourceTake(), nullptr);
    // 12000 frames as written: the source is kept at its own rate, not resampled to 48 kHz.
    EXPECT_EQ (b.processor.getSourceTake()->getNumSamples(), 12000);
    EXPECT_DOUBLE_EQ (b.processor.getSourceTakeSampleRate(), 24000.0);
    EXPECT_EQ (panel.getStateCopy().sampleFilePath, temp.getFile().getFullPathName());
    EXPECT_FALSE (panel.getStateCopy().reverse) << "the old take's edits go with it";
    EXPECT_FALSE (b.processor.isTakeUnsaved()) << "the file is on disk already";
    ASSERT_NE (editor.getShownAudio(), nullptr);
    EXPECT_EQ (editor.getShownAudio()->getNumSamples(), 12000);

    // A paste while a new recording runs: the recording stops, the buffer is the unsaved take.
    panel.getRecordButton().onClick();
    feed (b.processor, 20);
    ASSERT_TRUE (b.processor.isArmed());
    auto pasted = std::make_shared<juce::AudioBuffer<float>> (2, 4800);
    pasted->clear();
    before = b.published;
    // The content id names what the view shows at this moment, which is the recording still in
    // progress.
    editor.onReplaceSampleSource ({.contentId = editor.getContent(), .audio = pasted, .sampleRate = 48000.0, .name = "Pasted"});
    EXPECT_FALSE (b.processor.isArmed());
    // The same pointer, not an equal copy: the processor shares the pasted buffer.
    EXPECT_EQ (b.processor.getSourceTake(), pasted);
    EXPECT_TRUE (b.processor.isTakeUnsaved());
    EXPECT_EQ (panel.getStateCopy().name, "Pasted");
    // A pasted take has no file behind it, so the path of the earlier drop has to be cleared along
    // with its name.
    EXPECT_TRUE (panel.getStateCopy().sampleFilePath.isEmpty());
    EXPECT_GT (b.published, before);
    // An empty buffer is no take.
    editor.onReplaceSampleSource ({.contentId = editor.getContent(),
                             .audio = std::make_shared<juce::AudioBuffer<float>>(),
                             .sampleRate = 48000.0,
                             .name = "Empty"});
    EXPECT_EQ (b.processor.getSourceTake(), pasted);

    juce::StringArray hints;
    // The handler is shared by the whole program and captures a local here, so it is taken out
    // again before the list goes out of scope.
    Virodad::statusHintHandler() = [&hints] (const juce::String& text) { hints.add (text); };
    editor.onStatusMessage ("Pitch edits moved");
    editor.onStatusMessage ({});
    Virodad::statusHintHandler() = nullptr;
    // Two messages were sent but one hint arrived: an empty message is not passed on.
    EXPECT_EQ (hints, juce::StringArray ("Pitch edits moved"));
}

// An edit in the take view is heard at once: the processor pulls it into its
// state, rebuilds the take and plays it from the start, before the document
// brings the same state back.
TEST (RecorderEditor, TakeEditsReachTheProcessorAtOnce)
{
    Bound b;
    auto& panel = b.panel;
    panel.getRecordButton().onClick();
    feed (b.processor, 100);
    panel.getStopButton().onClick();
    // Held by shared pointer, so the recorded buffer can still be compared after the processor has
    // moved on to an edited one.
    const auto recorded = b.processor.getTake();
    ASSERT_NE (recorded, nullptr);
    ASSERT_EQ (recorded->getNumSamples(), 48000);
    // Two samples near the ends, each to be found again at the mirrored place: frame i of 48000
    // moves to 47999 - i, so 10 goes to 47989 and 47990 to 9.
    const float firstBefore = recorded->getSample (0, 10), lastBefore = recorded->getSample (0, 47990);

    const int before = b.published;
    auto& reverse = panel.getSampleEditor().getPlaybackToggle (0);
    reverse.setToggleState (true, juce::dontSendNotification);
    reverse.onClick();
    // Nothing has called setState on the processor yet, so the edit must have reached it straight
    // from the panel.
    EXPECT_TRUE (b.processor.copyState().reverse);
    EXPECT_TRUE (panel.getStateCopy().reverse);
    EXPECT_EQ (b.published, before + 1) << "one state for the document";
    const auto played = b.processor.getTake();
    ASSERT_NE (played, recorded);
    EXPECT_FLOAT_EQ (played->getSample (0, 47989), firstBefore);
    EXPECT_FLOAT_EQ (played->getSample (0, 9), lastBefore);
    EXPECT_EQ (b.processor.getPlaybackPosition(), 0);
    // The document's copy coming back changes nothing more.
    b.processor.setState (panel.getState());
    // An unchanged pointer shows that the same state handed down again does not rebuild the take.
    EXPECT_EQ (b.processor.getTake(), played);
}

// The take view's request for its tools shows them as the toggle does (and
// never hides them); the visibility rules rerun on every layout: collapsed
// hides all, tools only where shown and wide enough, the resize grip
// outside the detail view.
TEST (RecorderEditor, TheTakeViewAsksForItsToolsAndEachLayoutAppliesTheRules)
{
    Bound b;
    auto& panel = b.panel;
    auto& tools = panel.getSampleEditor().getSidebarHost();
    // Looked up among the children by type, as the tests above do when they leave it out of the
    // bounds check.
    Virodad::EffectResizeHandle* grip = nullptr;
    for (auto* child : panel.getChildren())
        if (auto* g = dynamic_cast<Virodad::EffectResizeHandle*> (child))
            grip = g;
    ASSERT_NE (grip, nullptr);
    ASSERT_FALSE (panel.areToolsShown());
    ASSERT_TRUE (panel.getSampleEditor().onToolsRequested);
    panel.getSampleEditor().onToolsRequested();
    EXPECT_TRUE (panel.areToolsShown());
    EXPECT_TRUE (tools.isVisible());
    // A plain toggle would hide the tools on this second request.
    panel.getSampleEditor().onToolsRequested();
    EXPECT_TRUE (panel.areToolsShown()) << "a second request keeps them";

    struct Case
    {
        const char* name;
        bool collapsed, detailView;
        int width;
        bool row, tools, grip;
    };
    // The tools stay switched on throughout the cases, so whatever hides them below is the layout
    // rule and not the switch.
    const int wide = panel.getWidth();
    for (const auto& c : {Case{"expanded", false, false, wide, true, true, true},
                          Case{"detail view", false, true, wide, true, true, false},
                          Case{"too narrow for the tools", false, false, 300, true, false, true},
                          Case{"collapsed", true, false, ModulatableSlotComponent::getCollapsedWidth(), false, false, false},
                          Case{"expanded again", false, false, wide, true, true, true}})
    {
        SCOPED_TRACE (c.name);
        panel.setCollapsed (c.collapsed);
        panel.setLayoutFlag (c.detailView);
        // JUCE calls resized only when the size really changes. Going one pixel taller and back
        // forces a layout even for a case with the same width as the one before it.
        panel.setBounds (0, 0, c.width, RecorderInternalEffect::panelHeight + 1);
        panel.setBounds (0, 0, c.width, RecorderInternalEffect::panelHeight);
        for (juce::Component* row : std::initializer_list<juce::Component*>{
                 &panel.getPlayButton(), &panel.getRecordButton(), &panel.getModeBox(), &panel.getLengthBox(),
                 &panel.getTakeGrip(), &panel.getDiscardButton(), &panel.getToolsButton(), &panel.getSampleEditor()})
            EXPECT_EQ (row->isVisible(), c.row);
        // Wanted and visible are separate: at 300 px the tools are still switched on but have no
        // room, and they return once the panel is wide again.
        EXPECT_EQ (tools.isVisible(), c.tools);
        EXPECT_EQ (grip->isVisible(), c.grip);
    }
}

// The row sits right under the title strip; the take view follows after a 4-pixel gap.
TEST (RecorderEditor, TheRowStartsWhereTheTitleStripEnds)
{
    Bound b;
    auto& panel = b.panel;
    panel.setBounds (0, 0, panel.getPreferredWidth(), RecorderInternalEffect::panelHeight);
    const auto row = panel.getPlayButton().getBounds();
    // The sum comes to 20, so with a height of 22 the row ends at 42 and the take view starts at
    // 46.
    EXPECT_EQ (row.getY(), 4 + 20 - 4);
    EXPECT_EQ (row.getHeight(), 22);
    // The take handle sits one pixel lower than the buttons beside it.
    EXPECT_EQ (panel.getTakeGrip().getY(), row.getY() + 1);
    EXPECT_EQ (panel.getSampleEditor().getY(), row.getBottom() + 4);
}
