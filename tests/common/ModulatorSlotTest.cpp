/*
 * Checks how modulator slots are read from JSON, written back and given their defaults. Reading
 * goes through modulatorSlotFromVar for one slot or modulatorSlotsFromVar for the whole array, and
 * both turn odd input into a usable slot instead of failing. Writing leaves out much of what still
 * has its default, so several tests load, save and load again to show that nothing shifts on the
 * way. The rest covers polarity, the settings that come with a kind, and reuse of a slot.
 */
#include "Common/ModulatorSlot.h"

#include <gtest/gtest.h>

using namespace RackSlotStyle;

namespace
{
ModulatorSlot read (const char* json)
{
    ModulatorSlot slot;
    modulatorSlotFromVar (slot, juce::JSON::parse (json));
    return slot;
}
} // namespace

TEST (ModulatorSlot, ReadingClampsAndNormalises)
{
    // One input text, the condition that the slot read from it must meet, and the words shown when
    // it doesn't.
    struct Case
    {
        const char* json;
        std::function<bool (const ModulatorSlot&)> holds;
        const char* what;
    };
    // Code 3 is read as 4, which lasts the same four beats; 5 is no division and falls back to the
    // default 8. The strings "nan" and "inf" parse as numbers that aren't finite, so rateHz and
    // attackMs take their defaults.
    const Case cases[] = {
        {"{}", [] (const ModulatorSlot& s) { return s.type == None && s.waveformId == 9 && s.syncDivision == 8 && s.tempoSync; }, "defaults"},
        {"[1,2]", [] (const ModulatorSlot& s) { return s.type == None && s.steps == ModulatorSlot::defaultSteps(); }, "not an object"},
        {R"({"type": 7})", [] (const ModulatorSlot& s) { return s.type == None; }, "unknown kind"},
        {R"({"type": "4"})", [] (const ModulatorSlot& s) { return s.type == StepSequencer; }, "numeric string"},
        {R"({"syncDivision": 3})", [] (const ModulatorSlot& s) { return s.syncDivision == 4; }, "old 1/1"},
        {R"({"syncDivision": 5})", [] (const ModulatorSlot& s) { return s.syncDivision == 8; }, "not a division"},
        {R"({"syncDivision": -4})", [] (const ModulatorSlot& s) { return s.syncDivision == -4; }, "64 bar"},
        {R"({"strength": 4, "midiCc": 300, "midiChannel": 17, "stepCount": 1, "stepGlideMs": 5000, "polarity": 9})",
         [] (const ModulatorSlot& s) {
             // Values out of range go to the nearest limit and not to the default: strength 4 to
             // 1, controller 300 to 127, channel 17 to 16, one step to 2, a glide of 5000 ms to
             // 1000.
             return s.strength == 1.0f && s.midiCc == 127 && s.midiChannel == 16 && s.stepCount == 2
                    && s.stepGlideMs == 1000.0f && s.polarity == 2;
         },
         "ranges"},
        {R"({"steps": [0.25, "x", 7, -1]})",
         [] (const ModulatorSlot& s) {
             // An unreadable step becomes 0, while a step beyond the end of the stored list keeps
             // its default of 1.
             return s.steps[0] == 0.25f && s.steps[1] == 0.0f && s.steps[2] == 1.0f && s.steps[3] == 0.0f && s.steps[4] == 1.0f;
         },
         "steps"},
        {R"({"connections": [{"paramId": "cutoff", "depth": -2.0}, {"paramId": "q"}]})",
         [] (const ModulatorSlot& s) {
             // The depth itself stays at -2, but the strength taken from it is clamped to -1. A
             // connection without a depth gets 0.5, and one without a scope gets -1.
             return s.connections.size() == 2 && s.connections[0].depth == -2.0f && s.strength == -1.0f
                    && s.connections[1].depth == 0.5f && s.connections[1].scopeRootIndex == -1;
         },
         "strength from the first connection"},
        {R"({"strength": 0.2, "connections": [{"paramId": "a", "depth": 0.9}]})",
         [] (const ModulatorSlot& s) { return s.strength == 0.2f; }, "stored strength wins"},
        {R"({"rateHz": "nan", "attackMs": "inf"})",
         [] (const ModulatorSlot& s) { return s.rateHz == 1.0f && s.attackMs == 10.0f; }, "non-finite numbers"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE (c.holds (read (c.json))) << c.what;
}

TEST (ModulatorSlot, WritingKeepsOnlyWhatDiffers)
{
    ModulatorSlot s;
    s.type = Oscillator;
    auto v = modulatorSlotToVar (s);
    auto* o = v.getDynamicObject();
    // These keys are written for an oscillator even while they hold their defaults.
    for (const auto* key : {"type", "disabled", "waveformId", "rateHz", "tempoSync", "syncDivision", "retrigger",
                            "attackMs", "decayMs", "sustain", "releaseMs", "connections"})
        EXPECT_TRUE (o->hasProperty (key)) << key;
    // These are left out of a slot that was only given a kind. A strength beside a connection is
    // another matter, as the reload test further down shows.
    for (const auto* key : {"strength", "midiSource", "polarity", "steps", "stepCount", "selected", "open"})
        EXPECT_FALSE (o->hasProperty (key)) << key;

    s.steps[3] = 0.5f;
    s.connections.push_back ({0.3f, "cutoff", 1});
    s.connections.push_back ({0.3f, "", -1});
    v = modulatorSlotToVar (s);
    // Changing one step writes the full list of 32. The connection with an empty paramId is
    // dropped, which leaves one.
    EXPECT_EQ (v["steps"].size(), 32);
    ASSERT_EQ (v["connections"].size(), 1);
    EXPECT_EQ (v["connections"][0]["paramId"].toString(), "cutoff");
}

TEST (ModulatorSlot, TheArrayFormRoundTrips)
{
    ModulatorSlots slots;
    slots[2].type = Envelope;
    slots[2].attackMs = 42.0f;
    slots[5].connections.push_back ({0.75f, "vst:3", 0});
    slots[5].strength = 0.75f; // as the strip makes a first connection
    slots[6].connections.push_back ({0.75f, "", 0}); // not saved, so the slot is not either
    const auto array = modulatorSlotsToVar (slots);
    // Only slots 2 and 5 are written, so the place in the array no longer gives the index and the
    // "slot" key has to carry it.
    ASSERT_EQ (array.size(), 2);
    EXPECT_EQ ((int) array[0]["slot"], 2);
    EXPECT_EQ ((int) array[1]["slot"], 5);
    const auto back = modulatorSlotsFromVar (juce::JSON::parse (juce::JSON::toString (array)));
    EXPECT_EQ (back[2].type, Envelope);
    EXPECT_EQ (back[2].attackMs, 42.0f);
    ASSERT_EQ (back[5].connections.size(), 1u);
    EXPECT_EQ (back[5].connections[0].paramId, "vst:3");
    // Comparing the texts also covers the fields that aren't checked one by one above.
    EXPECT_EQ (juce::JSON::toString (modulatorSlotsToVar (back)), juce::JSON::toString (array));

    // Without "slot" keys the position is the index; out-of-range indices are skipped; later ones win.
    const auto read = modulatorSlotsFromVar (juce::JSON::parse (R"([{"type":1},{"type":2},{"slot":9,"type":3},{"slot":0,"type":4}])"));
    // Position 0 first gets type 1, then the last entry names slot 0 and replaces it with type 4.
    // Slot 9 lies outside the set and is skipped.
    EXPECT_EQ (read[0].type, StepSequencer);
    EXPECT_EQ (read[1].type, Envelope);
    EXPECT_EQ (modulatorSlotsToVar ({}).size(), 0);
}

// A slot with connections and no strength takes the first depth (older
// files); one whose strength is the default, or unreadable, keeps 0.5.
TEST (ModulatorSlot, TheDefaultStrengthBesideAConnectionSurvivesASecondLoad)
{
    // Were a strength of 0.5 left out beside a connection of depth 0.4, the next load would take
    // it for an older file and turn it into 0.4. The first pass may normalise the text; from then
    // on, loading and saving must change nothing.
    for (const auto* text : {R"([{"slot":1,"type":0,"connections":[{"paramId":"cutoff","depth":0.4}]}])",
                             R"([{"slot":1,"type":0,"strength":0.5,"connections":[{"paramId":"cutoff","depth":0.4}]}])",
                             R"([{"slot":1,"type":0,"strength":-3e400,"connections":[{"paramId":"cutoff","depth":0.4}]}])",
                             R"([{"slot":1,"type":1,"strength":0.5,"connections":[{"depth":0.4}]}])"})
    {
        const auto first = modulatorSlotsFromVar (juce::JSON::parse (text));
        const auto written = juce::JSON::toString (modulatorSlotsToVar (first));
        const auto second = modulatorSlotsFromVar (juce::JSON::parse (written));
        EXPECT_EQ (second[1].strength, first[1].strength) << text;
        EXPECT_EQ (juce::JSON::toString (modulatorSlotsToVar (second)), written) << text;
    }
    EXPECT_FLOAT_EQ (modulatorSlotsFromVar (juce::JSON::parse (
                         R"([{"slot":1,"connections":[{"paramId":"cutoff","depth":0.4}]}])"))[1].strength, 0.4f);
}

TEST (ModulatorSlot, PolarityAndKindDefaults)
{
    ModulatorSlot s;
    s.type = Oscillator;
    // Without a polarity set, the kind and its source decide: the default waveform is bipolar and
    // waveform 7 is not. Polarity 2 then overrides the waveform, but an envelope stays unipolar in
    // spite of it. For a MIDI controller with polarity 0, midiSource 2 gives bipolar.
    EXPECT_TRUE (isModulatorBipolar (s));
    s.waveformId = 7;
    EXPECT_FALSE (isModulatorBipolar (s));
    s.polarity = 2;
    EXPECT_TRUE (isModulatorBipolar (s));
    s.type = Envelope;
    EXPECT_FALSE (isModulatorBipolar (s));
    s.type = MidiController;
    s.polarity = 0;
    s.midiSource = 2;
    EXPECT_TRUE (isModulatorBipolar (s));

    ModulatorSlot t;
    t.type = Oscillator;
    t.rateHz = 3.0f;
    applyKindDefaults (t, Oscillator); // the same kind keeps its settings
    EXPECT_EQ (t.rateHz, 3.0f);
    // The step sequencer is a different kind from the slot's oscillator, so the rate of 3 Hz that
    // the call above left alone now gives way to 8 Hz and division 64.
    applyKindDefaults (t, StepSequencer);
    EXPECT_EQ (t.rateHz, 8.0f);
    EXPECT_EQ (t.syncDivision, 64);
}

TEST (ModulatorSlot, AnObjectThatIsNoPropertySetReadsAsAPlainSlot)
{
    // a var may hold an object that is not a property set; it names no "slot"
    juce::Array<juce::var> list;
    // An empty property set, then a function: a var that holds no properties to look "slot" up in.
    // Reading must get past both and return the full set of slots.
    list.add (juce::var (new juce::DynamicObject()));
    list.add (juce::var (juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs&) { return juce::var(); })));
    const auto slots = modulatorSlotsFromVar (juce::var (list));
    EXPECT_EQ (slots.size(), (size_t) modulatorSlotCount);
}

// Reading into a slot that held another modulator leaves none of it behind.
TEST (ModulatorSlot, ReadingIntoAUsedSlotStartsFromTheDefaults)
{
    ModulatorSlot slot;
    modulatorSlotFromVar (slot, juce::JSON::parse (R"({"type": 4, "stepCount": 5, "rateHz": 3.5,
                                                      "connections": [{"paramId": "cutoff", "depth": 0.2}]})"));
    ASSERT_EQ (slot.type, 4);
    ASSERT_EQ (slot.connections.size(), 1u);
    // Set by hand because loading never sets it; the next read must still clear it along with the
    // stored fields.
    slot.selected = true;
    modulatorSlotFromVar (slot, juce::JSON::parse (R"({"type": 1})"));
    EXPECT_EQ (slot.type, 1);
    EXPECT_EQ (slot.stepCount, ModulatorSlot().stepCount);
    EXPECT_FLOAT_EQ (slot.rateHz, ModulatorSlot().rateHz);
    EXPECT_TRUE (slot.connections.empty());
    EXPECT_FALSE (slot.selected) << "never read, reset like the rest";
    modulatorSlotFromVar (slot, juce::var (3));
    EXPECT_EQ (slot.type, 0) << "no object: a default slot";
}
