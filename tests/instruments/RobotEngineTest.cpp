/*
 * Drives a RobotEngine block by block, as a host would, and checks what it stores, sings and
 * selects. State goes in through setState and comes back through getState. Notes and controllers
 * go in as MIDI, and the outcome is read from the audio buffer and the engine's getters. The tests
 * that expect sound set the state first and then call prepare with the sample rate and block size.
 */
#include "instruments/RobotEngine.h"
#include "support/realtime/RealtimeChecker.h"

#include "StateObject.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The output is cleared before the render, so a level measured afterwards belongs to this block
// alone. The MIDI buffer is emptied afterwards because callers reuse it, and a note-on left in it
// would start the note again in the next block.
void renderBlock (RobotEngine& e, juce::AudioBuffer<float>& out, juce::MidiBuffer& midi)
{
    e.syncParameters();
    out.clear();
    e.render (out, midi);
    midi.clear();
}
} // namespace

TEST (RobotEngine, DefaultStateAndLimits)
{
    RobotEngine e;
    const auto s = e.getState();
    EXPECT_FLOAT_EQ (static_cast<float> (s["pitch"]), 80.0f);
    // -3.098 dB is a gain of 0.7: 20 x log10 (0.7).
    EXPECT_NEAR (static_cast<float> (s["volumeDb"]), -3.0980392f, 1e-5f);
    EXPECT_FLOAT_EQ (static_cast<float> (s["reverb"]), 0.3f);
    EXPECT_EQ (static_cast<int> (s["selectedPhrase"]), 0);
    EXPECT_TRUE (s.hasProperty ("phrase7"));
    EXPECT_FALSE (s.hasProperty ("phraseNote0"));
    EXPECT_FALSE (s.hasProperty ("wholeSentence"));
    EXPECT_EQ (s["presetName"].toString(), "");

    RobotEngine v;
    // A linear volume becomes decibels: 20 x log10 (0.5) is -6.02. Fractional notes round half to
    // even, so 61.5 and 62.5 both give 62, and 200 is held at 127.
    v.setState (stateWith ({{"volume", 0.5}, {"phraseNote0", 61.5}, {"phraseNote1", 62.5}, {"phraseNote2", 200}}));
    const auto t = v.getState();
    EXPECT_NEAR (static_cast<float> (t["volumeDb"]), -6.0206f, 1e-3f);
    EXPECT_EQ (static_cast<int> (t["phraseNote0"]), 62);
    EXPECT_EQ (static_cast<int> (t["phraseNote1"]), 62);
    EXPECT_EQ (static_cast<int> (t["phraseNote2"]), 127);
    // Zero gain has no logarithm, so it reads as the floor of -60 dB.
    v.setState (stateWith ({{"volume", 0}}));
    EXPECT_FLOAT_EQ (static_cast<float> (v.getState()["volumeDb"]), -60.0f);
}

TEST (RobotEngine, SingsSyllablesInTurnAtTheKeysPitchWithoutAllocating)
{
    RobotEngine e;
    e.setState (stateWith ({{"phrase0", "hello world"}, {"reverb", 0.0}}));
    e.prepare (44100.0, 256);
    ASSERT_NE (e.phrases().getPhraseCache (0), nullptr);
    ASSERT_EQ (e.phrases().getPhraseCache (0)->syllables.size(), 3u);

    juce::AudioBuffer<float> out (2, 256);
    juce::MidiBuffer midi;
    std::vector<int> sung;
    std::vector<double> rates;
    float loudest = 0.0f;
    bool heldLooped = true, releasedOnNoteOff = true;
    // Room is reserved up front, because a vector or MIDI buffer growing inside the checked scope
    // would count as an allocation.
    sung.reserve (8);
    rates.reserve (8);
    midi.ensureSize (1024);
    {
        VirodadTest::RealtimeChecker checker;
        // Four notes over three syllables show the wrap: 0, 1, 2 and back to 0. Key 60 plays at
        // rate 1, and 72, an octave higher, at rate 2.
        for (const int note : {60, 72, 60, 60})
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
            renderBlock (e, out, midi);
            sung.push_back (e.getCurrentSyllable());
            rates.push_back (e.getPlaybackRate());
            for (int b = 0; b < 8; ++b)
            {
                renderBlock (e, out, midi);
                loudest = std::max (loudest, out.getMagnitude (0, 256));
            }
            const bool looping = !e.getPlayer().released && e.getPlayer().source != nullptr;
            midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
            renderBlock (e, out, midi);
            // Released: the tail after the vowel plays out (or has already ended).
            const bool released = e.getPlayer().released || e.getPlayer().source == nullptr;
            heldLooped = heldLooped && looping;
            releasedOnNoteOff = releasedOnNoteOff && released;
        }
        EXPECT_TRUE (checker.counts().clean()) << VirodadTest::describe (checker.counts());
    }
    EXPECT_TRUE (heldLooped) << "a held key keeps the vowel looping";
    EXPECT_TRUE (releasedOnNoteOff);
    EXPECT_EQ (sung, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_DOUBLE_EQ (rates[0], 1.0);
    EXPECT_DOUBLE_EQ (rates[1], 2.0);
    EXPECT_GT (loudest, 0.01f);
    e.phrases().collectRetired();

    RobotEngine::NoteEvent event;
    ASSERT_TRUE (e.popNoteEvent (event));
    EXPECT_EQ (event.note, 60);
}

TEST (RobotEngine, WholeSentenceSpeaksThePhraseOfItsNote)
{
    RobotEngine e;
    e.setState (stateWith ({{"phrase4", "hello world"}, {"wholeSentence", true}}));
    e.prepare (44100.0, 512);
    juce::AudioBuffer<float> out (1, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 59, 1.0f), 0);
    renderBlock (e, out, midi);
    EXPECT_EQ (out.getMagnitude (0, 512), 0.0f) << "59 is no phrase's note";

    midi.addEvent (juce::MidiMessage::noteOn (1, 64, 1.0f), 0);
    std::vector<int> seen;
    // 200 blocks of 512 samples are about 2.3 seconds. Only changes are stored, so a syllable that
    // came back or was left out would alter the list.
    for (int b = 0; b < 200; ++b)
    {
        renderBlock (e, out, midi);
        if (seen.empty() || seen.back() != e.getCurrentSyllable())
            seen.push_back (e.getCurrentSyllable());
    }
    EXPECT_EQ (e.getSelectedPhrase(), 4);
    EXPECT_EQ (seen, (std::vector<int>{0, 1, 2}));
    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE (std::isfinite (out.getSample (0, i)));
}

TEST (RobotEngine, ControllerTwoSelectsAPhrase)
{
    // The cases fit value x 7 / 127 cut to a whole number: 18 gives 0.99 and stays at phrase 0, 19
    // gives 1.05 and selects phrase 1, and 127 gives 7.
    const std::pair<int, int> cases[] = {{0, 0}, {18, 0}, {19, 1}, {127, 7}};
    for (const auto& [value, phrase] : cases)
    {
        // A new engine for each case keeps an earlier selection from passing for the result. It is
        // not prepared, so the controller has to work before that too.
        RobotEngine e;
        juce::AudioBuffer<float> out (2, 16);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 2, value), 0);
        renderBlock (e, out, midi);
        EXPECT_EQ (e.getSelectedPhrase(), phrase) << value;
    }
}

TEST (RobotEngine, PhraseCachesAreRebuiltRefreshedAndReadThroughTheEngine)
{
    RobotEngine e;
    e.prepare (44100.0, 256);
    e.phrases().setPhraseText (3, "robot");
    EXPECT_NE (e.getPhraseCache (3)->text, "robot"); // set without a render

    e.refreshPhrase (3); // stale: rendered again
    // Holding this reference keeps the first cache alive, so its address can't be reused and the
    // comparisons below do tell an old cache from a new one.
    const auto first = e.getPhraseCache (3);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->text, "robot");
    e.refreshPhrase (3); // fresh: kept
    EXPECT_EQ (e.getPhraseCache (3), first);

    e.rebuildPhrase (3); // always a new cache
    EXPECT_NE (e.getPhraseCache (3), first);
    EXPECT_EQ (e.getPhraseCache (3)->text, "robot");
    EXPECT_EQ (e.getPhraseCache (8), nullptr);
    e.collectRetired();
}
