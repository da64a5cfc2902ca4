/*
 * Loads JSON states into the synth engine and checks the values it keeps, then saves them again
 * and checks what is written. The tables cover older formats, out-of-range numbers and wrong
 * types, each of which must end in a usable value. The modulation matrix gets its own tests
 * because it has two saved forms: a short one with a wheel destination and amount, and the full
 * matrix when the short form cannot express the cells. The last test checks at the type level
 * which operations the engine leaves to its base class.
 */
#include "../StateObject.h"

#include "instruments/synth/SynthEngine.h"

#include <gtest/gtest.h>

namespace
{
juce::var json (const juce::String& text) { return juce::JSON::parse (text); }
} // namespace

TEST (SynthEngineState, FreshEngineSavesShortStateAndRegistersItsTargets)
{
    SynthEngine synth;
    EXPECT_EQ (synth.getName(), "Dizu");
    const auto s = synth.getState();
    // Settings still at their defaults are left out, which keeps a fresh state short.
    for (auto key : {"modMatrix", "modPolarity", "vintage", "filterDrive", "stereoWidth", "oscMorphOn", "filterBypass",
                     "filterType"})
        EXPECT_FALSE (s.hasProperty (key)) << key;
    // 20 * log10(0.8) is -1.9382, the same level that an old linear masterLevel of 0.8 converts to
    // below.
    EXPECT_NEAR ((float)s["masterLevelDb"], -1.9382f, 1e-4f);
    EXPECT_EQ (s["oscillators"].size(), 3);
    EXPECT_FALSE (s["oscillators"][0].hasProperty ("sawShape"));
    EXPECT_EQ ((float)s["oscillators"][1]["volume"], 0.0f);

    const auto& targets = synth.getModulationTargets();
    // The size is asserted first because the lines below index up to 32. The positions are pinned
    // as well as the names, so inserting a target in the middle fails here.
    ASSERT_EQ (targets.size(), 33u);
    EXPECT_EQ (targets[0].id, "osc0/pwm");
    // Four targets for each oscillator put the last one of oscillator 2 at 2 * 4 + 3 = 11.
    EXPECT_EQ (targets[11].id, "osc2/detune");
    EXPECT_EQ (targets[16].id, "filterCutoff");
    EXPECT_EQ (targets[16].mapping, 1);
    EXPECT_EQ (targets[22].id, "masterLevel");
    EXPECT_EQ (targets[32].id, "oscMorph");
}

TEST (SynthEngineState, OlderAndDamagedStatesAsATable)
{
    struct Case
    {
        const char* state;
        std::function<void (const SynthEngine&)> check;
    };
    // Waveform 12 loads as waveform 1 and keeps its pwm, while a stored waveform 1 without the
    // sawShape mark has its pwm reset to 0.5; with the mark the value is kept. The linear
    // masterLevel is converted to decibels with a floor of -60, and masterLevelDb wins when both
    // are present, limited to 6.
    const std::vector<Case> cases = {
        {R"({"oscillators":[{"waveform":12,"pwm":0.3}]})",
         [] (const SynthEngine& e) { EXPECT_EQ (e.fixed.waveform[0], 1); EXPECT_FLOAT_EQ (e.stored.osc[0].pwm, 0.3f); }},
        {R"({"oscillators":[{"waveform":1,"pwm":0.3}]})",
         [] (const SynthEngine& e) { EXPECT_FLOAT_EQ (e.stored.osc[0].pwm, 0.5f); }},
        {R"({"oscillators":[{"waveform":1,"pwm":0.3,"sawShape":true}]})",
         [] (const SynthEngine& e) { EXPECT_FLOAT_EQ (e.stored.osc[0].pwm, 0.3f); }},
        {R"({"oscillators":[{"waveform":9,"pwm":0.2}]})",
         [] (const SynthEngine& e) { EXPECT_FLOAT_EQ (e.stored.osc[0].pwm, 0.5f); }},
        {R"({"oscillators":[{"waveform":40},{"waveform":3},{},{"waveform":5}]})",
         [] (const SynthEngine& e)
         {
             // 40 is clamped to the last waveform index.
             EXPECT_EQ (e.fixed.waveform[0], 28);
             EXPECT_EQ (e.fixed.waveform[1], 3);
             // An empty entry still yields a valid oscillator, and the fourth entry has no
             // oscillator to go to.
             EXPECT_EQ (e.fixed.waveform[2], 1);
             // An entry that gives no volume leaves this oscillator silent.
             EXPECT_FLOAT_EQ (e.stored.osc[1].volume, 0.0f);
         }},
        {R"({"masterLevel":0})", [] (const SynthEngine& e) { EXPECT_FLOAT_EQ (e.stored.masterLevel, -60.0f); }},
        {R"({"masterLevel":0.8})", [] (const SynthEngine& e) { EXPECT_NEAR (e.stored.masterLevel, -1.9382f, 1e-4f); }},
        {R"({"masterLevelDb":12,"masterLevel":0.1})", [] (const SynthEngine& e) { EXPECT_FLOAT_EQ (e.stored.masterLevel, 6.0f); }},
        {R"({"filterKeyTrack":0.5,"filterCutoff":1000})",
         [] (const SynthEngine& e)
         {
             EXPECT_EQ (e.fixed.filterKeyTrackRef, 24);
             // Without a stored reference the key tracking moves to note 24 and the cutoff is
             // rescaled to match. Half tracking over the three octaves between 24 and 60 is 1.5
             // octaves, and 1000 / 2^1.5 is 353.55.
             EXPECT_NEAR (e.stored.filterCutoff, 353.55f, 0.05f);
         }},
        {R"({"filterKeyTrack":0.5,"filterCutoff":1000,"filterKeyTrackRef":200})",
         [] (const SynthEngine& e)
         {
             EXPECT_EQ (e.fixed.filterKeyTrackRef, 127);
             // A stored reference, even one that has to be clamped, means the cutoff is already in
             // the current form and must not be rescaled.
             EXPECT_FLOAT_EQ (e.stored.filterCutoff, 1000.0f);
         }},
        {R"({"filterType":4,"unisonVoices":0,"pitchBendRange":48})",
         [] (const SynthEngine& e)
         {
             // An unknown type falls back to 0 and is not clamped to the nearest valid one, since
             // 3 is itself a valid type.
             EXPECT_EQ (e.fixed.filterType, 0);
             EXPECT_EQ (e.fixed.unisonVoices, 1);
             EXPECT_EQ (e.fixed.pitchBendRange, 24);
         }},
        {R"({"unisonVoices":9,"attack":99,"filterCutoff":"5","oscMorph":0.4})",
         [] (const SynthEngine& e)
         {
             EXPECT_EQ (e.fixed.unisonVoices, 7);
             EXPECT_FLOAT_EQ (e.stored.attack, 5.0f);
             // The text "5" is read as the number 5 and then raised to the 20 Hz minimum.
             EXPECT_FLOAT_EQ (e.stored.filterCutoff, 20.0f);
             // A state with a morph position but no on switch loads with morphing on.
             EXPECT_EQ (e.fixed.oscMorphOn, 1);
         }},
        {R"({"modMatrix":[[0.5,"x",9],7,[]],"modPolarity":[[3,1]]})",
         [] (const SynthEngine& e)
         {
             // Bad cells are handled one by one: the text becomes 0 and the 9 is clamped to 1,
             // while the good 0.5 beside them survives. The second row is a plain number and the
             // third is empty, and neither disturbs the rest.
             EXPECT_FLOAT_EQ (e.matrix.amount[0][0], 0.5f);
             EXPECT_FLOAT_EQ (e.matrix.amount[0][1], 0.0f);
             EXPECT_FLOAT_EQ (e.matrix.amount[0][2], 1.0f);
             EXPECT_FLOAT_EQ (e.matrix.amount[2][0], 0.0f);
             EXPECT_EQ (e.matrix.polarity[0][0], 2);
             EXPECT_EQ (e.matrix.polarity[0][1], 1);
         }},
        // Stored polarities far outside an int clamp to the ends instead of overflowing the cast.
        {R"({"modPolarity":[[1e10,-3e9,"9e99",1.7]]})",
         [] (const SynthEngine& e)
         {
             EXPECT_EQ (e.matrix.polarity[0][0], 2);
             EXPECT_EQ (e.matrix.polarity[0][1], 0);
             EXPECT_EQ (e.matrix.polarity[0][2], 2);
             // The fraction is cut off, not rounded, so 1.7 gives 1.
             EXPECT_EQ (e.matrix.polarity[0][3], 1);
         }},
    };
    for (const auto& c : cases)
    {
        // A new engine for each row keeps one state's values from leaking into the next.
        SynthEngine e;
        e.setState (json (c.state));
        SCOPED_TRACE (c.state);
        c.check (e);
    }
}

TEST (SynthEngineState, StateWithoutOscillatorsKeepsThemAndNonObjectsChangeNothing)
{
    SynthEngine e;
    e.setState (json (R"({"oscillators":[{"waveform":8,"volume":0.4}]})"));
    // Only attack is given here, so the oscillators loaded just before must survive.
    e.setState (json (R"({"attack":0.5})"));
    EXPECT_EQ (e.fixed.waveform[0], 8);
    EXPECT_FLOAT_EQ (e.stored.osc[0].volume, 0.4f);
    e.setState (juce::var ("text"));
    e.setState (juce::var());
    EXPECT_FLOAT_EQ (e.stored.attack, 0.5f);
}

TEST (SynthEngineState, SimpleMatrixRowsAndFullMatrixDecision)
{
    SynthEngine e;
    // One positive cell in column 3, destination still 0: plays and saves as column 0.
    e.setState (json (R"({"modMatrix":[[0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0],[0,0,0,0.6,0,0,0,0],[0,1,0,0,0,0,0,0],[0,0,0,0,0,0,0,0]]})"));
    // One positive wheel cell and the aftertouch cell fit the short form, so no matrix is written.
    EXPECT_FALSE (e.getState().hasProperty ("modMatrix"));

    // Each text breaks the short form in its own way: two wheel cells at once, a negative wheel
    // amount, a cell in the first row, and a wheel cell in the last column.
    for (auto text : {R"({"modMatrix":[[0,0,0,0,0,0,0,0],[],[0.3,0.2],[0,1]]})",
                      R"({"modMatrix":[[],[],[-0.3],[0,1]]})",
                      R"({"modMatrix":[[0.1],[],[1],[0,1]]})",
                      R"({"modMatrix":[[],[],[0,0,0,0,0,0,0,0.5],[0,1]]})"})
    {
        SynthEngine f;
        f.setState (json (text));
        EXPECT_TRUE (f.getState().hasProperty ("modMatrix")) << text;
    }

    SynthEngine g;
    // Once column 4 is the only wheel cell in use, the simple destination and amount must follow
    // it, so both views of the matrix agree.
    g.setModMatrixCell (2, 4, 0.7f);
    g.setModMatrixCell (2, 0, 0.0f);
    EXPECT_EQ (g.fixed.modWheelDest, 4);
    EXPECT_FLOAT_EQ (g.stored.modWheelAmount, 0.7f);
    g.setModMatrixCell (3, 1, 0.0f);
    EXPECT_FLOAT_EQ (g.stored.aftertouchAmount, 0.0f);
    int notified = 0;
    // The callback is attached after the earlier edits, so it counts only the two calls below. Row
    // 9 does not exist and is ignored without a notification; the 3.0 is clamped to 1 and reported
    // once.
    g.onMatrixCellChanged = [&] (int, int) { ++notified; };
    g.setModMatrixCell (9, 0, 1.0f);
    g.setModMatrixCell (0, 0, 3.0f);
    EXPECT_FLOAT_EQ (g.matrix.amount[0][0], 1.0f);
    EXPECT_EQ (notified, 1);
    EXPECT_TRUE (g.getState().hasProperty ("modMatrix"));
}

TEST (SynthEngineState, RoundTripsAsATable)
{
    const char* states[] = {
        R"({"oscillators":[{"waveform":0,"pwm":0.2,"octave":-1,"volume":0.5,"detune":12},{"waveform":22,"pwm":0.9,"volume":0.3},{"waveform":1,"pwm":0.7,"sawShape":true,"volume":1}],"attack":0.2,"release":2,"filterCutoff":2500,"masterLevelDb":-6,"unisonVoices":5,"unisonSpread":30,"filterKeyTrackRef":60,"filterKeyTrack":0.5})",
        R"({"vintage":0.6,"filterDrive":0.3,"stereoWidth":0.5,"oscMorphOn":false,"oscMorph":0.25,"filterBypass":true,"ampEnvBypass":true,"filterType":3,"presetName":"Brass"})",
        R"({"modMatrix":[[0.5,0,0,0,0,0,0,0],[0,0,0,0,0.25,0,0,0],[0,0,0,0,0,0,1,0],[0,1,0,0,0,0,0,0],[0,0,0,0,1,0,0,0]],"modPolarity":[[2,0,0,0,0,0,0,0],[0,0,0,0,1,0,0,0],[0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0]],"modWheelDest":6})",
    };
    for (auto text : states)
    {
        SynthEngine a, b;
        a.setState (json (text));
        const auto first = a.getState();
        b.setState (first);
        // The second save is compared with the first save and not with the input text, which may
        // be completed or reordered on loading. Comparing the JSON text also catches a key that
        // appears or disappears.
        EXPECT_EQ (juce::JSON::toString (b.getState()), juce::JSON::toString (first)) << text;
    }
}

#include <type_traits>

// The synth keeps the framework's block start: the matrix amounts are bound
// pairs it copies like the targets, and the other operations stay the base's.
TEST (SynthEngineState, OnlyItsOwnOperationsAreOverridden)
{
    // The address of an inherited member function has the base class in its type, so an override
    // in SynthEngine would change the type and fail the check. The extra parentheses keep the
    // macro from splitting the template arguments at the comma.
    EXPECT_TRUE ((std::is_same_v<decltype (&SynthEngine::syncParameters), void (InternalInstrumentProcessor::*)()>));
    EXPECT_TRUE ((std::is_same_v<decltype (&SynthEngine::allNotesOff), void (InternalInstrumentProcessor::*)()>));
    EXPECT_TRUE ((std::is_same_v<decltype (&SynthEngine::consumeStateChanged), bool (InternalInstrumentProcessor::*)()>));
    EXPECT_TRUE ((std::is_same_v<decltype (&SynthEngine::getVisualState),
                                 juce::var (InternalInstrumentProcessor::*) (const juce::var&)>));
}
