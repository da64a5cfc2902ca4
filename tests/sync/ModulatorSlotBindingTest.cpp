/*
 * Checks how a stored JSON list of modulator slots ends up in a ModulatorEngine. Tests bind a list
 * through bindModulatorSlots, then look at engine.configs for the slot settings and at the
 * published target table for the routes that connect a modulator to a float. Routes hold
 * addresses, so they are compared with the members or locals handed in through the binding
 * context. Binding again on the same engine shows what a second value replaces, resets or leaves
 * alone.
 */
#include "sync/ModulatorSlotBinding.h"

#include <gtest/gtest.h>

using namespace VirodadStore;

namespace
{
// A MIDI effect with three modulatable values.
struct ThreeParameterMidiEffect : InternalMidiEffectProcessor
{
    float a = 0.0f, b = 0.0f, c = 0.0f;
    ThreeParameterMidiEffect()
    {
        // Three different ranges, so a route's minimum and maximum tell whose parameter it took.
        addModulatableParameter ("a", &a, 0.0f, 1.0f);
        addModulatableParameter ("b", &b, -12.0f, 12.0f);
        addModulatableParameter ("c", &c, 0.0f, 100.0f);
    }
    void prepareToPlay (double) override {}
    void processMidi (juce::MidiBuffer&, double, double, int) override {}
    void reset() override {}
    juce::var getState() const override { return {}; }
    void setState (const juce::var&) override {}
};

const ModulatorEngine::TargetTable& table (const ModulatorEngine& engine)
{
    // Reads the pointer at the moment of the call, so fetch the table after the bind under test
    // rather than before it.
    return *engine.targets.audioView.load();
}

juce::var parse (const char* json)
{
    // Malformed text gives a void var instead of an error, which the binding treats as no list; a
    // typo in a test's JSON shows up as missing routes.
    return juce::JSON::parse (juce::String (json));
}
} // namespace

TEST (ModulatorSlotBinding, ResolvedConnectionsTakeTheNextFreeRouteUpToEight)
{
    ModulatorEngine engine;
    ThreeParameterMidiEffect effect;
    ModulatorBindingContext context;
    context.midiEffect = &effect;

    // Eleven connections: an unknown one and one without an id take no
    // route, and of the nine that resolve the first eight are bound.
    bindModulatorSlots (engine,
                        parse (R"([{"type":1,"connections":[{"paramId":"a","depth":0.5},{"paramId":"nope"},
                                   {"paramId":"b","depth":-0.25},{"paramId":""},{"paramId":"c"},{"paramId":"a"},
                                   {"paramId":"b"},{"paramId":"c"},{"paramId":"a","depth":0.75},{"paramId":"b","depth":0.125},
                                   {"paramId":"c"}]}])"),
                        context);
    const auto& routes = table (engine).modulators[0];
    EXPECT_EQ (routes.routeCount, 8);
    EXPECT_EQ (routes.routes[0].target, &effect.a);
    EXPECT_FLOAT_EQ (routes.routes[0].depth, 0.5f);
    EXPECT_EQ (routes.routes[1].target, &effect.b);
    EXPECT_FLOAT_EQ (routes.routes[1].minimum, -12.0f);
    EXPECT_FLOAT_EQ (routes.routes[1].maximum, 12.0f);
    EXPECT_EQ (routes.routes[2].target, &effect.c);
    EXPECT_FLOAT_EQ (routes.routes[2].depth, 0.5f) << "a connection without a depth takes the strip's 0.5";
    // Routes 0 to 5 come from connections 1, 3, 5, 6, 7 and 8 of the list. Connections 9 and 10
    // fill routes 6 and 7, and their own depths 0.75 and 0.125 prove the order; the eleventh
    // resolves too but finds no route left.
    EXPECT_EQ (routes.routes[6].target, &effect.a);
    EXPECT_FLOAT_EQ (routes.routes[6].depth, 0.75f);
    EXPECT_EQ (routes.routes[7].target, &effect.b);
    EXPECT_FLOAT_EQ (routes.routes[7].depth, 0.125f);
    for (const auto& r : routes.routes)
        EXPECT_TRUE (r.active);
    EXPECT_EQ (engine.configs[0].type, 1);
}

TEST (ModulatorSlotBinding, SlotSettingsAreReadClampedAndUnnamedSlotsReset)
{
    ModulatorEngine engine;
    // Values a reset must replace; slot 5 is not named in the list below.
    engine.configs[5].type = 2;
    engine.configs[5].waveformId = 3;
    const int revisionBefore = engine.configs[2].midiSourceRevision.load();

    bindModulatorSlots (engine,
                        parse (R"([{"slot":9,"type":3},
                                   {"type":4,"stepCount":40,"steps":[1.5,-1,0.5]},
                                   {"type":3,"midiChannel":20,"midiCc":7,"polarity":5}])"),
                        {});
    EXPECT_EQ (engine.configs[0].type, 0) << "slot 9 is ignored, slot 0 unnamed";
    // An entry without a slot field belongs to the slot of its place in the list: the second entry
    // is slot 1, the third slot 2.
    EXPECT_EQ (engine.configs[1].type, 4);
    // Out-of-range input is pulled to the nearest limit: 40 steps become 32, step values 1.5 and
    // -1 become 1 and 0, and further down channel 20 becomes 16 and polarity 5 becomes 2.
    EXPECT_EQ (engine.configs[1].stepCount, 32);
    EXPECT_FLOAT_EQ (engine.configs[1].steps[0], 1.0f);
    EXPECT_FLOAT_EQ (engine.configs[1].steps[1], 0.0f);
    EXPECT_FLOAT_EQ (engine.configs[1].steps[2], 0.5f);
    EXPECT_EQ (engine.configs[2].midiChannel, 16);
    EXPECT_EQ (engine.configs[2].midiCc, 7);
    EXPECT_EQ (engine.configs[2].polarity, 2);
    // One bind moves the counter by one, though the entry sets both channel and controller.
    EXPECT_EQ (engine.configs[2].midiSourceRevision.load(), revisionBefore + 1);
    EXPECT_EQ (engine.configs[5].type, 0);
    EXPECT_EQ (engine.configs[5].waveformId, 9);
    EXPECT_FLOAT_EQ (engine.configs[5].rateHz, 1.0f);
    EXPECT_TRUE (engine.configs[5].tempoSync);
    EXPECT_EQ (engine.configs[5].syncDivision, 8);

    // The same source again moves the counter no further.
    bindModulatorSlots (engine, parse (R"([{},{},{"type":3,"midiChannel":16,"midiCc":7}])"), {});
    // The stored channel is the clamped 16, not the written 20, so a list that says 16 outright is
    // no change.
    EXPECT_EQ (engine.configs[2].midiSourceRevision.load(), revisionBefore + 1);

    // An empty array clears every route.
    bindModulatorSlots (engine, juce::var (juce::Array<juce::var>()), {});
    for (const auto& m : table (engine).modulators)
        EXPECT_EQ (m.routeCount, 0);
}

// A stored value that is no list (a damaged file, an old writer) clears the
// routes but leaves every slot as it was set.
TEST (ModulatorSlotBinding, AValueThatIsNoListClearsTheRoutesAndKeepsTheSlots)
{
    ThreeParameterMidiEffect effect;
    ModulatorBindingContext context;
    context.midiEffect = &effect;
    // In turn: text that merely looks like a list, a number, a single slot object without its
    // array, and a void var.
    for (const auto& notAList : {juce::var ("[]"), juce::var (3), parse (R"({"slot": 1, "type": 2})"), juce::var()})
    {
        ModulatorEngine engine;
        bindModulatorSlots (engine, parse (R"([{"type":1,"rateHz":4.5,"waveformId":2,
                                                "connections":[{"paramId":"b","depth":0.5}]}])"),
                            context);
        // Without a route to begin with, the check for zero routes below would prove nothing.
        ASSERT_EQ (table (engine).modulators[0].routeCount, 1);
        bindModulatorSlots (engine, notAList, context);
        EXPECT_EQ (table (engine).modulators[0].routeCount, 0) << juce::JSON::toString (notAList);
        // A real list that leaves slot 0 out would have reset its type to 0.
        EXPECT_EQ (engine.configs[0].type, 1) << juce::JSON::toString (notAList);
        EXPECT_FLOAT_EQ (engine.configs[0].rateHz, 4.5f);
        EXPECT_EQ (engine.configs[0].waveformId, 2);
    }
}

TEST (ModulatorSlotBinding, InstrumentPostTargetsAndLaterSlotsResolveOnlyWithTheirContext)
{
    ModulatorEngine engine;
    float gainDb = 0.0f, pan = 0.0f;
    ThreeParameterMidiEffect later;
    const auto slots = parse (R"([{"type":1,"connections":[{"paramId":"instrument-post-volume","depth":1},
                                   {"paramId":"instrument-post-pan"},{"paramId":"a","scopeRootIndex":2}]}])");

    // The same list is bound twice, first with an empty context: the ids alone resolve nothing.
    bindModulatorSlots (engine, slots, {});
    EXPECT_EQ (table (engine).modulators[0].routeCount, 0) << "an effect slot has neither";

    ModulatorBindingContext instrument;
    instrument.postVolume = &gainDb;
    instrument.postPan = &pan;
    int askedFor = -1;
    instrument.downstream = [&] (int position)
    {
        askedFor = position;
        // Empty targets: the lookup happens, but the third connection finds no parameter a and
        // takes no route, hence two routes below.
        return Virodad::Rack::DownstreamEffectSlotTargets{};
    };
    bindModulatorSlots (engine, slots, instrument);
    const auto& routes = table (engine).modulators[0];
    EXPECT_EQ (routes.routeCount, 2);
    EXPECT_EQ (routes.routes[0].target, &gainDb);
    EXPECT_FLOAT_EQ (routes.routes[0].minimum, -60.0f);
    EXPECT_FLOAT_EQ (routes.routes[0].maximum, 20.0f);
    EXPECT_EQ (routes.routes[1].target, &pan);
    // The stored scopeRootIndex 2 reaches the callback as position 1, one lower.
    EXPECT_EQ (askedFor, 1);
    (void)later;
}

// A named slot takes every stored field whatever its kind, so switching the
// kind later starts from the stored envelope, source and steps; a slot the
// list does not name keeps them.
TEST (ModulatorSlotBinding, ANamedSlotTakesEveryFieldAndAnUnnamedOneKeepsItsOwn)
{
    ModulatorEngine engine;
    // Slot 3 is left out of the list, so these values must survive the bind.
    engine.configs[3].attackMs = 77.0f;
    engine.configs[3].midiCc = 42;
    engine.configs[3].stepCount = 5;
    const int revisionBefore = engine.configs[1].midiSourceRevision.load();

    // Type 1 comes with envelope, MIDI and step fields together; none may be skipped for not
    // belonging to the chosen kind.
    bindModulatorSlots (engine,
                        parse (R"([{"slot":1,"type":1,"attackMs":12,"decayMs":34,"sustain":0.25,"releaseMs":56,
                                    "midiSource":2,"midiCc":300,"midiChannel":3,"midiSmoothMs":40,
                                    "stepCount":4,"steps":[0.1,0.2,0.3,0.4],"stepGlideMs":15}])"),
                        {});
    const auto& c = engine.configs[1];
    EXPECT_EQ (c.type, 1);
    EXPECT_FLOAT_EQ (c.attackMs, 12.0f);
    EXPECT_FLOAT_EQ (c.decayMs, 34.0f);
    EXPECT_FLOAT_EQ (c.sustain, 0.25f);
    EXPECT_FLOAT_EQ (c.releaseMs, 56.0f);
    EXPECT_EQ (c.midiSource, 2);
    EXPECT_EQ (c.midiCc, 127);
    EXPECT_EQ (c.midiChannel, 3);
    EXPECT_FLOAT_EQ (c.midiSmoothMs, 40.0f);
    EXPECT_EQ (c.midiSourceRevision.load(), revisionBefore + 1);
    EXPECT_EQ (c.stepCount, 4);
    EXPECT_FLOAT_EQ (c.steps[3], 0.4f);
    EXPECT_FLOAT_EQ (c.stepGlideMs, 15.0f);

    EXPECT_EQ (engine.configs[3].type, 0) << "unnamed: reset";
    EXPECT_FLOAT_EQ (engine.configs[3].attackMs, 77.0f) << "unnamed: the rest stays";
    EXPECT_EQ (engine.configs[3].midiCc, 42);
    EXPECT_EQ (engine.configs[3].stepCount, 5);
}
