// The running window at rest: the toolbar's master output view and MIDI
// lights stop their clocks once what they show can no longer change, and a
// play or MIDI traffic starts them again; the tooltip poll rests while the
// pointer is still, and only the editor that has the keys blinks its caret.

#include "shell/MainToolbar.h"
#include "shell/ProjectWindowFixture.h"
#include "theme/FocusCaret.h"
#include "widgets/OutputVisualizer.h"
#include "widgets/TooltipProvider.h"
#include "widgets/UiFrameClock.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <typeinfo>
#include <vector>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

template <typename Kind>
void collect (juce::Component& c, std::vector<Kind*>& found)
{
    if (auto* k = dynamic_cast<Kind*> (&c))
        found.push_back (k);
    for (auto* child : c.getChildren())
        collect (*child, found);
}

// The caret the editor placed, whatever its kind; null before it placed one.
juce::CaretComponent* caretOf (juce::TextEditor& editor)
{
    std::vector<juce::CaretComponent*> carets;
    collect (editor, carets);
    return carets.empty() ? nullptr : carets.front();
}

class IdleWindowClocks : public VirodadTest::ProjectWindowFixture
{
protected:
    juce::TemporaryFile toneName{".wav"};
    juce::File tone = toneName.getFile();

    // Ten seconds of 440 Hz at 48 kHz.
    void writeTone()
    {
        juce::AudioBuffer<float> samples (1, 480000);
        for (int i = 0; i < samples.getNumSamples(); ++i)
            samples.setSample (0, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 48000.0));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (tone.createOutputStream().release(), 48000.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    }

    juce::String project() const
    {
        return R"({"version": 1, "projectTitle": "Rest", "global": {"bpm": 100.0, "beatsPerBar": 3, "beatUnit": 4},
          "nextContentId": 913, "nextTrackId": 517,
          "tracks": [{"trackId": 511, "index": 0, "type": 1, "name": "Hum", "volume": 0.9, "pan": 0.0,
                      "contentIds": [907]}],
          "contents": [{"id": 907, "trackIndex": 0, "type": 1, "name": "Hum", "startBeat": 0.0, "lengthBeats": 12.0,
                        "lengthIsManual": true, "sampleFilePath": ")"
               + tone.getFullPathName() + R"(", "sampleRate": 48000.0}]})";
    }

    // The blocks a sound card would ask for while the test pumps the window.
    void renderAndPump (int ticks)
    {
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        for (int tick = 0; tick < ticks; ++tick)
        {
            for (int b = 0; b < 4; ++b)
            {
                buffer.clear();
                engine.processBlock (buffer, midi);
            }
            pumpMessages (40);
        }
    }
};

TEST_F (IdleWindowClocks, TheOutputViewRestsInSilenceAndWakesWhenTheTransportPlays)
{
    writeTone();
    ASSERT_TRUE (openWindow (project()));
    engine.prepareToPlay (48000.0, 480);
    auto& view = *shell->getToolbar().outputVisualizer;
    ASSERT_TRUE (view.isShowing());

    // Stopped and silent: once the picture shows silence the view stops ticking.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !view.isTicking(); }, 3000)) << "the idle view keeps its clock";
    const int restingTicks = view.getTickCount();
    pumpMessages (400);
    EXPECT_EQ (view.getTickCount(), restingTicks) << "a resting view ticked";

    // Play: the view wakes and shows what the master plays.
    click (shell->getToolbar().playPauseButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return view.isTicking(); }, 1000)) << "a play leaves the view asleep";
    renderAndPump (20);
    EXPECT_GT (view.getTickCount(), restingTicks + 5);
    EXPECT_GT (juce::jmax (view.levels.peakLeft, view.levels.peakRight), 0.05f) << "the tone does not reach the view";

    // Stopped again: the sound leaves the picture, then the view rests.
    click (shell->getToolbar().stopButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !engine.playing.load(); }, 3000));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !view.isTicking(); }, 3000)) << "the stopped view keeps its clock";
    EXPECT_LT (juce::jmax (view.levels.peakLeft, view.levels.peakRight), 1.0e-3f) << "the last sound stays in the picture";
}

// A loaded interface thins the view's painting, not its sampling: the peaks and
// bands keep falling at their rate per tick, whatever the frame divider.
TEST_F (IdleWindowClocks, UnderLoadTheOutputViewStillSamplesOnEveryTick)
{
    writeTone();
    ASSERT_TRUE (openWindow (project()));
    engine.prepareToPlay (48000.0, 480);
    auto& view = *shell->getToolbar().outputVisualizer;
    // Rested and woken by the play, the view runs on the window's frame clock.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !view.isTicking(); }, 3000));
    click (shell->getToolbar().playPauseButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return view.isTicking(); }, 1000));

    const int divider = Virodad::animationDivider.load();
    const juce::ScopeGuard restore{[divider] { Virodad::animationDivider = divider; }};
    // The GUI load governor moves the divider a step at a time: it is held here on every pump.
    const auto ticksAt = [&] (int held)
    {
        const int before = view.getTickCount();
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        for (int pump = 0; pump < 25; ++pump)
        {
            Virodad::animationDivider = held;
            for (int b = 0; b < 4; ++b)
            {
                buffer.clear();
                engine.processBlock (buffer, midi);
            }
            pumpMessages (40);
        }
        return view.getTickCount() - before;
    };
    const int freeTicks = ticksAt (1);
    ASSERT_GT (freeTicks, 10);
    const int loadedTicks = ticksAt (4);
    EXPECT_GT (loadedTicks * 10, freeTicks * 6) << "ticks at divider 1: " << freeTicks << ", at 4: " << loadedTicks;
    EXPECT_GT (juce::jmax (view.levels.peakLeft, view.levels.peakRight), 0.05f);
}

TEST_F (IdleWindowClocks, TheMidiLightsRunTheirClockOnlyWhileLit)
{
    ASSERT_TRUE (openWindow (project()));
    auto& leds = *shell->getToolbar().midiActivity;
    pumpMessages (200);
    EXPECT_FALSE (leds.isFading()) << "dark lights keep a clock";

    std::thread sender ([&] { shell->handleIncomingMidi (juce::MidiMessage::noteOn (2, 61, (juce::uint8) 77), "keys"); });
    sender.join();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return leds.inLevel > 0.0f; }, 2000));
    EXPECT_TRUE (leds.isFading());

    // Seven ticks at 30 Hz take the light from 1 to dark; then the clock stops.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !leds.isFading(); }, 2000)) << "the faded lights keep their clock";
    EXPECT_EQ (leds.inLevel, 0.0f);
    EXPECT_EQ (leds.outLevel, 0.0f);
}

TEST_F (IdleWindowClocks, TheTipPollRestsWhileThePointerIsStillAndAMoveWakesIt)
{
    ASSERT_TRUE (openWindow (project()));
    std::vector<Virodad::TooltipProvider*> windows;
    collect (*shell, windows);
    ASSERT_EQ (windows.size(), 1u);
    auto& tips = *windows.front();

    // The shell's tips wait 1500 ms; a pointer still for longer than that changes no tip.
    const int restMs = 1500 + Virodad::TooltipProvider::restAfterMs;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !tips.isPolling(); }, restMs + 1500)) << "a still pointer keeps the poll";
    pumpMessages (400);
    EXPECT_FALSE (tips.isPolling());

    // The pointer comes to the play button: the poll runs at once, and rests again once the pointer stays.
    auto& play = shell->getToolbar().playPauseButton;
    pointer (play, play.getLocalBounds().getCentre().toFloat(), {});
    EXPECT_TRUE (tips.isPolling()) << "a pointer move leaves the poll asleep";
    pumpMessages (1000);
    EXPECT_TRUE (tips.isPolling()) << "the poll rested before the tip could show";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !tips.isPolling(); }, restMs + 1500));

    // On to the stop button: awake again.
    auto& stop = shell->getToolbar().stopButton;
    pointer (stop, stop.getLocalBounds().getCentre().toFloat(), {});
    EXPECT_TRUE (tips.isPolling());
}

TEST_F (IdleWindowClocks, ACaretBlinksOnlyInTheEditorThatHasTheKeys)
{
    ASSERT_TRUE (openWindow (project()));
    pumpMessages (300);
    std::vector<juce::TextEditor*> editors;
    collect (window, editors);
    ASSERT_FALSE (editors.empty());

    // No editor has the keys: no caret blinks (each would wake the window three times a second).
    juce::TextEditor* typed = nullptr;
    for (auto* editor : editors)
    {
        if (auto* caret = caretOf (*editor))
        {
            auto* own = dynamic_cast<Virodad::FocusCaret*> (caret);
            ASSERT_NE (own, nullptr) << "an editor with " << typeid (editor->getLookAndFeel()).name()
                                     << " has the framework's caret, which blinks while unfocused";
            EXPECT_EQ (own->isBlinking(), editor->hasKeyboardFocus (false)) << editor->getName();
        }
        if (typed == nullptr && editor->isShowing() && editor->isEnabled() && !editor->isReadOnly()
            && caretOf (*editor) != nullptr && !editor->hasKeyboardFocus (false))
            typed = editor;
    }
    ASSERT_NE (typed, nullptr) << "no editor to type into";

    // The editor gets the keys (as a click or Tab gives them): its caret's clock runs.
    // The window takes the keys from the display only once it is in front: ask until it gives them.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        if (!typed->hasKeyboardFocus (false))
        {
            window.toFront (true);
            typed->grabKeyboardFocus();
        }
        return typed->hasKeyboardFocus (false);
    }, 3000)) << "the editor did not take the keys";
    auto* caret = dynamic_cast<Virodad::FocusCaret*> (caretOf (*typed));
    ASSERT_NE (caret, nullptr);
    EXPECT_TRUE (caret->isBlinking());

    // The keys go back to the window: the caret stops and hides.
    shell->grabKeyboardFocus();
    pumpMessages (50);
    EXPECT_FALSE (caret->isBlinking());
    EXPECT_FALSE (caret->isVisible());
}
} // namespace
