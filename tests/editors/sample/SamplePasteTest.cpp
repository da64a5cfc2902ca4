/*
 * Checks pasting at two levels. spliceClipboardAudio is fed ramps whose sample values tell where
 * each sample came from, so the result shows exactly what was kept, replaced or moved. The
 * editor's copySelection and pasteClipboardAudio then work through the shared appClipboard, with
 * hooks that run the undoable step at once and record or count the replacement. Because that
 * clipboard is one object for the whole program, the tests that use it clear it before they start
 * and again at the end.
 */
#include "editors/AppClipboard.h"
#include "editors/sample/SampleEditorFixture.h"
#include "editors/PianoRollComponent.h"
#include "editors/sample/SamplePaste.h"

#include <gtest/gtest.h>

using namespace VirodadTest;
using Virodad::spliceClipboardAudio;

namespace
{
// Each value is the offset plus the index plus 1000 per channel, so sample 4 of channel 1 with
// offset 0 is 1004. Whole numbers this small are exact in a float and can be compared with
// EXPECT_EQ.
juce::AudioBuffer<float> ramp (int channels, int length, float offset)
{
    juce::AudioBuffer<float> b (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, offset + (float)i + 1000.0f * (float)ch);
    return b;
}
} // namespace

TEST (SamplePaste, TheClipboardGoesInAtTheStartAndReplacesTheRange)
{
    const auto clip = ramp (2, 10, 0.0f);    // 0..9, channel 1 at 1000..
    const auto board = ramp (1, 3, 100.0f);  // 100, 101, 102, mono
    struct Case
    {
        // first is included and last is not, both counted in samples of the clip.
        int first, last, length;
        std::vector<float> channel0;
    };
    // The length is 10 minus the samples removed plus 3. For 2 to 8 that is 10 - 6 + 3 = 7, and
    // sample 8 survives. For -5 to 3 the start becomes 0, three samples go and three come in,
    // which leaves 10.
    const Case cases[] = {
        {0, 0, 13, {100, 101, 102, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {4, 4, 13, {0, 1, 2, 3, 100, 101, 102, 4, 5, 6, 7, 8, 9}},
        {10, 10, 13, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 101, 102}},
        {2, 8, 7, {0, 1, 100, 101, 102, 8, 9}},  // the selection is replaced
        {-5, 3, 10, {100, 101, 102, 3, 4, 5, 6, 7, 8, 9}}, // a start before 0 is 0
        {7, 2, 13, {0, 1, 2, 3, 4, 5, 6, 100, 101, 102, 7, 8, 9}}, // a reversed range inserts
    };
    for (const auto& c : cases)
    {
        int pasted = 0;
        const auto out = spliceClipboardAudio (clip, 100.0, board, 100.0, c.first, c.last, pasted);
        ASSERT_EQ (out.getNumSamples(), c.length) << c.first << ".." << c.last;
        EXPECT_EQ (pasted, 3);
        EXPECT_EQ (out.getNumChannels(), 2);
        for (int i = 0; i < c.length; ++i)
            EXPECT_EQ (out.getSample (0, i), c.channel0[(size_t)i]) << c.first << " at " << i;
        // The mono clipboard fills both channels; the clip's own channel 1 stays its own.
        const int at = juce::jmax (0, c.first);
        // The paste point is clamped in the same way as in the function, so the case that starts
        // at -5 is read at 0.
        EXPECT_EQ (out.getSample (1, at), 100.0f);
        // The clip's last sample on channel 1 is 1009, except where the paste goes in at the end
        // and 102 comes last.
        EXPECT_EQ (out.getSample (1, c.length - 1), c.first >= 10 ? 102.0f : 1009.0f);
    }
    // Another rate is converted: a clipboard at half the rate lasts as long.
    int pasted = 0;
    // 50 samples at rate 50 last one second, which is 100 samples at the clip's rate of 100; with
    // the clip's own 10 that makes 110.
    const auto slow = spliceClipboardAudio (clip, 100.0, ramp (1, 50, 0.0f), 50.0, 0, 0, pasted);
    EXPECT_EQ (pasted, 100);
    EXPECT_EQ (slow.getNumSamples(), 110);
    // An empty clipboard gives back an empty buffer, not the unchanged clip, and sets the count to
    // 0 although it still held 100 from the call before.
    EXPECT_EQ (spliceClipboardAudio (clip, 100.0, juce::AudioBuffer<float>(), 100.0, 0, 0, pasted).getNumSamples(), 0);
    EXPECT_EQ (pasted, 0);
}

TEST (SamplePaste, APasteReplacesTheSourceInOneStepAndSelectsWhatCameIn)
{
    SampleEditorFixture f;
    std::vector<juce::String> steps;
    // Runs the step inside the call, so the replacement is already recorded when
    // pasteClipboardAudio returns.
    f.editor.onRunUndoableEdit = [&] (const juce::String& label, std::function<void()> step)
    {
        steps.push_back (label);
        step();
    };
    std::vector<Virodad::SampleReplaceRequest> replaced;
    f.editor.onReplaceSampleSource = [&] (const Virodad::SampleReplaceRequest& r) { replaced.push_back (r); };

    appClipboard().clearAll();
    EXPECT_FALSE (f.editor.pasteClipboardAudio()) << "an empty clipboard";
    f.select (0.5, 0.625); // the click at 0.5 s and 999 samples after it
    ASSERT_TRUE (f.editor.copySelection());
    // 1000 samples in 0.125 s make a rate of 8000, so this range starts at sample 1000. The copied
    // range began on the click, which is why the click is expected at exactly that index.
    f.select (0.125, 0.25);
    ASSERT_TRUE (f.editor.pasteClipboardAudio());
    ASSERT_EQ (replaced.size(), 1u);
    ASSERT_EQ (steps, std::vector<juce::String> ({"Paste sample"}));
    const auto& audio = *replaced[0].audio;
    EXPECT_EQ (replaced[0].contentId, f.clip.uniqueId);
    EXPECT_EQ (replaced[0].sampleRate, fixtureRate);
    EXPECT_EQ (audio.getNumSamples(), fixtureLength); // 1000 samples out, 1000 in
    EXPECT_EQ (loudestSample (audio), 1000) << "the copied click lands at the paste point";
    EXPECT_EQ (audio.getSample (0, clickSample), 1.0f) << "and the clip's own click stays";
    // The selection afterwards covers the pasted audio: 1000 samples from 0.125 s on, ending at
    // 0.25 s.
    EXPECT_DOUBLE_EQ (f.editor.getSelection().first, 0.125);
    EXPECT_DOUBLE_EQ (f.editor.getSelection().second, 0.25);

    // A start mark without a selection (the host's empty range) is no place
    // to paste: the audio goes in at the clip's start.
    f.editor.selectRangeFromHost (0.25, 0.25);
    ASSERT_TRUE (f.editor.pasteClipboardAudio());
    ASSERT_EQ (replaced.size(), 2u);
    // Nothing is replaced this time, so the clip's whole length stays and the 1000 samples are
    // added to it.
    EXPECT_EQ (replaced[1].audio->getNumSamples(), fixtureLength + 1000);
    EXPECT_EQ (replaced[1].audio->getSample (0, 0), 1.0f) << "the copied click is the first sample";
    EXPECT_DOUBLE_EQ (f.editor.getSelection().first, 0.0);
    EXPECT_DOUBLE_EQ (f.editor.getSelection().second, 0.125);

    // Without the shell's replacement path nothing is pasted.
    f.editor.onReplaceSampleSource = nullptr;
    EXPECT_FALSE (f.editor.pasteClipboardAudio());
    // The refused paste leaves no empty undo step behind; the two are those of the pastes that
    // worked.
    EXPECT_EQ (steps.size(), 2u);
    appClipboard().clearAll();
}

// The sample editor's copy lives on the one application clipboard as kind 3;
// any other copy takes the clipboard and the sample paste has nothing.
TEST (SamplePaste, ACopyIsTheSharedClipboardsAudioUntilAnotherKindTakesIt)
{
    SampleEditorFixture f;
    int pastes = 0;
    f.editor.onRunUndoableEdit = [&] (const juce::String&, std::function<void()> step) { step(); };
    f.editor.onReplaceSampleSource = [&] (const Virodad::SampleReplaceRequest&) { ++pastes; };
    auto& board = appClipboard();
    board.clearAll();
    // Puts another payload on the clipboard first, so that the copy has something to clear.
    board.effectSlots.resize (1);
    f.select (0.5, 0.625);
    ASSERT_TRUE (f.editor.copySelection());
    EXPECT_EQ (board.kind, 3);
    EXPECT_EQ (board.audio.getNumSamples(), 1000);
    EXPECT_EQ (board.audioSampleRate, fixtureRate);
    EXPECT_TRUE (board.effectSlots.empty()) << "one payload at a time";

    struct Case
    {
        const char* what;
        std::function<void()> takeOver;
        int kind;
    };
    const Case cases[] = {
        {"notes", [] { Virodad::PianoRollComponent::setClipboardNotes ({{60, 100, 0.0, 1.0, 0.0, false}}, 0.0); }, 2},
        {"clips", [&] { board.markAsTrackContent(); }, 1},
        {"a project load", [&] { board.clearAll(); }, 0},
        {"effect slots", [&] { board.kind = 4; }, 4}, // the audio left behind is not offered
    };
    for (const auto& c : cases)
    {
        // Every round begins with a copy and a paste that works, so the refusal further down can
        // only come from the takeover. The replacement hook merely counts, which leaves the clip
        // as it was for the next round.
        ASSERT_TRUE (f.editor.copySelection());
        ASSERT_TRUE (f.editor.pasteClipboardAudio()) << c.what;
        const int before = pastes;
        c.takeOver();
        EXPECT_EQ (board.kind, c.kind) << c.what;
        // Kind 4 is set directly and the audio stays on the board, so there the refusal has to
        // rest on the kind alone.
        if (c.kind != 4)
        {
            EXPECT_EQ (board.audio.getNumChannels(), 0) << c.what << " empties the audio";
            EXPECT_EQ (board.audioSampleRate, 0.0) << c.what;
        }
        EXPECT_FALSE (f.editor.pasteClipboardAudio()) << c.what;
        EXPECT_EQ (pastes, before) << c.what;
    }
    board.clearAll();
}
