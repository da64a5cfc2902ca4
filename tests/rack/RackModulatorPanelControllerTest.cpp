/*
 * Drives a rack strip's modulator controller without any on-screen panel and checks what it
 * stores, reports and hands to a ModulatorEngine. A stored JSON array goes into the controller's
 * slot records, kind choices and direct edits change those records, and pushes carry them into the
 * engine's configs. Routes travel separately: a restore leaves the engine's target table empty
 * until publishTargets resolves connections to parameter addresses. One test sends the same array
 * through the sync binding as well and compares both engines as text. Engines and effects are
 * declared before the controller that uses them, so they outlive it, except where a test destroys
 * one on purpose.
 */
#include "rack/RackModulatorPanelController.h"
#include "sync/ModulatorSlotBinding.h"
#include "widgets/MappedKnob.h"

#include <gtest/gtest.h>

#include <functional>

using namespace RackSlotStyle;

namespace
{
// An effect with two modulatable values.
struct TwoParameterMidiEffect : InternalMidiEffectProcessor
{
    // The tests compare route targets with the addresses of these two members, so each must be
    // registered by its own address. The differing ranges, 0 to 10 and -1 to 1, show whether a
    // route took its limits from the right parameter.
    float drive = 0.0f, wow = 0.0f;
    TwoParameterMidiEffect()
    {
        addModulatableParameter ("drive", &drive, 0.0f, 10.0f);
        addModulatableParameter ("wow", &wow, -1.0f, 1.0f);
    }
    void prepareToPlay (double) override {}
    void processMidi (juce::MidiBuffer&, double, double, int) override {}
    void reset() override {}
    juce::var getState() const override { return {}; }
    void setState (const juce::var&) override {}
};

// Malformed text gives a void var and no error, so a typo in a JSON literal shows up as a restore
// that finds no modulators.
juce::var parse (const char* json) { return juce::JSON::parse (juce::String (json)); }

// Every field the render reads, as text, so two engines compare in one assertion.
std::string describeEngine (const ModulatorEngine& e)
{
    juce::String out;
    for (int i = 0; i < ModulatorEngine::modulatorCount; ++i)
    {
        const auto& c = e.configs[(size_t) i];
        out << i << ": " << c.type << (c.disabled ? " off" : "") << " w" << c.waveformId << " r" << c.rateHz
            << (c.tempoSync ? " sync" : "") << " d" << c.syncDivision << (c.retrigger ? " re" : "") << " p"
            << c.polarity << " adsr " << c.attackMs << "/" << c.decayMs << "/" << c.sustain << "/" << c.releaseMs
            << " midi " << c.midiSource << "/" << c.midiCc << "/" << c.midiChannel << "/" << c.midiSmoothMs
            << " rev" << c.midiSourceRevision.load() << " steps " << c.stepCount << "/" << c.stepGlideMs << ":";
        // Steps past stepCount are left out, so two engines that differ only there still compare
        // equal.
        for (int s = 0; s < c.stepCount; ++s)
            out << " " << c.steps[(size_t) s];
        out << "\n";
    }
    // The table pointer stays null until routes are published. An engine without routes therefore
    // yields no "routes" lines, and its text differs from that of an engine with a published
    // table.
    if (const auto* table = e.targets.audioView.load())
        for (int i = 0; i < ModulatorEngine::modulatorCount; ++i)
        {
            const auto& m = table->modulators[(size_t) i];
            out << "routes " << i << " n" << m.routeCount;
            for (int r = 0; r < m.routeCount; ++r)
            {
                const auto& route = m.routes[(size_t) r];
                // The target goes in as a bare hex address, so texts from engines bound to
                // different effects match only after the addresses have been exchanged.
                out << " [" << (route.active ? "on " : "off ") << juce::String::toHexString ((juce::pointer_sized_int) route.target)
                    << " " << route.depth << " " << route.minimum << ".." << route.maximum << "]";
            }
            out << "\n";
        }
    return out.toStdString();
}
} // namespace

TEST (RackModulatorPanelController, RestoresWithoutReportingAndWritesBackTheSameArray)
{
    RackModulatorPanelController controller;
    int reports = 0;
    controller.onModulatorsChanged = [&] (const juce::var&) { ++reports; };
    // Set before the restore, because the stored array says nothing about selection and the flag
    // has to come through the replaced settings.
    controller.slot (4).selected = true;

    const auto stored = parse (R"([{"slot":3,"type":2},{"slot":3,"type":1,"rateHz":2.5},{"slot":8,"type":4},{"slot":-1,"type":4},
                                   {"type":3,"midiChannel":20}])");
    // Slot 3 is named twice, and the second element turns type 2 into type 1 at 2.5 Hz. The last
    // element has no slot key and sits at index 4, so it lands in slot 4, where its channel 20 is
    // limited to 16.
    controller.setModulatorsFromVar (stored);
    EXPECT_EQ (reports, 0);
    EXPECT_EQ (controller.getSlots()[3].type, Oscillator) << "a later element for the same slot wins";
    EXPECT_FLOAT_EQ (controller.getSlots()[3].rateHz, 2.5f);
    EXPECT_EQ (controller.getSlots()[4].type, MidiController) << "position 4 without a slot key";
    EXPECT_EQ (controller.getSlots()[4].midiChannel, 16);
    EXPECT_TRUE (controller.getSlots()[4].selected) << "the open settings column survives a restore";
    EXPECT_TRUE (controller.isRefreshRunning());

    const auto written = controller.getModulatorsAsVar();
    RackModulatorPanelController again;
    again.setModulatorsFromVar (juce::JSON::parse (juce::JSON::toString (written)));
    // Compares the first written array with the second, not with the input, since duplicates and
    // out-of-range values are already gone after the first pass.
    EXPECT_EQ (juce::JSON::toString (again.getModulatorsAsVar()), juce::JSON::toString (written));

    // A value that is no array counts as an empty list: it clears the slots of the earlier restore
    // and stops the refresh.
    controller.setModulatorsFromVar (juce::var ("not an array"));
    EXPECT_FALSE (controller.hasAnyModulator());
    EXPECT_FALSE (controller.isRefreshRunning());
}

TEST (RackModulatorPanelController, KindChangesApplyTheirDefaultsOnlyOnAChange)
{
    RackModulatorPanelController controller;
    std::vector<juce::var> reports;
    controller.onModulatorsChanged = [&] (const juce::var& v) { reports.push_back (v); };

    controller.applyKindChoice (0, Oscillator);
    // This reference is read again after later kind choices, so it relies on applyKindChoice
    // changing the record in place.
    auto& s = controller.slot (0);
    s.rateHz = 3.0f;
    s.syncDivision = 16;
    s.polarity = 2;
    controller.applyKindChoice (0, Oscillator);
    EXPECT_FLOAT_EQ (s.rateHz, 3.0f) << "the same kind keeps its settings";
    EXPECT_EQ (s.polarity, 2);

    // A real change from Oscillator to Envelope resets polarity from 2 to 0 but leaves the rate at
    // 3 and the division at 16. The step sequencer below does bring its own rate and division, 8
    // and 64.
    controller.applyKindChoice (0, Envelope);
    EXPECT_FLOAT_EQ (s.rateHz, 3.0f);
    EXPECT_EQ (s.syncDivision, 16);
    EXPECT_EQ (s.polarity, 0);
    EXPECT_TRUE (s.selected);

    controller.applyKindChoice (1, StepSequencer);
    EXPECT_FALSE (controller.getSlots()[0].selected) << "one selected slot";
    EXPECT_FLOAT_EQ (controller.getSlots()[1].rateHz, 8.0f);
    EXPECT_EQ (controller.getSlots()[1].syncDivision, 64);

    // The earlier choices have already reported, so the dismissed menu is judged by an unchanged
    // count, not by zero.
    const auto before = reports.size();
    controller.applyKindChoice (1, 0); // dismissed
    EXPECT_EQ (reports.size(), before);

    controller.slot (1).connections.push_back ({0.4f, "drive", -1});
    // Removing a modulator has its own menu value, because 0 already means that the menu was
    // closed without a choice.
    controller.applyKindChoice (1, RackModulatorPanelController::kindMenuNone);
    EXPECT_EQ (controller.getSlots()[1].type, None);
    EXPECT_TRUE (controller.getSlots()[1].connections.empty());
    EXPECT_FLOAT_EQ (controller.getSlots()[1].rateHz, 8.0f) << "other settings stay";
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // reported.
    ASSERT_FALSE (reports.empty());
    EXPECT_EQ (reports.back().size(), 1) << "only slot 0 is left in the array";
}

TEST (RackModulatorPanelController, PublishesRoutesAtConnectionPositions)
{
    ModulatorEngine engine;
    TwoParameterMidiEffect effect;
    RackModulatorPanelController controller;
    controller.midiEffectProcessor = {&effect, effect.aliveToken};
    controller.setModulationHost (&engine);
    // The element has no slot key and takes slot 0 from its index. Its connections become routes
    // 0, 1 and 2 in the same order, and "nope" matches no parameter of the effect.
    controller.setModulatorsFromVar (parse (R"([{"type":1,"connections":[{"paramId":"nope"},{"paramId":"wow","depth":-0.25},
                                              {"paramId":"drive","depth":0.75}]}])"));
    EXPECT_EQ (engine.targets.audioView.load(), nullptr) << "a restore publishes nothing";

    controller.publishTargets();
    const auto& routes = engine.targets.audioView.load()->modulators[0];
    EXPECT_EQ (routes.routeCount, 3);
    EXPECT_FALSE (routes.routes[0].active) << "the unresolved connection keeps its place";
    EXPECT_EQ (routes.routes[1].target, &effect.wow);
    EXPECT_FLOAT_EQ (routes.routes[1].depth, -0.25f);
    EXPECT_FLOAT_EQ (routes.routes[1].minimum, -1.0f);
    EXPECT_EQ (routes.routes[2].target, &effect.drive);
    EXPECT_FLOAT_EQ (routes.routes[2].maximum, 10.0f);

    // A resolver installed by the host is asked first.
    float postGain = 0.0f;
    controller.targetResolver = [&] (const ModulatorConnection& c, RackModulatorPanelController&)
    {
        RackModulatorPanelController::ResolvedTarget r;
        if (c.paramId == "nope")
            r = {&postGain, -60.0f, 20.0f};
        return r;
    };
    controller.publishTargets();
    // The table is loaded afresh, since the reference taken above belongs to the earlier publish
    // and need not show the new one.
    EXPECT_EQ (engine.targets.audioView.load()->modulators[0].routes[0].target, &postGain);
}

TEST (RackModulatorPanelController, NothingReachesAnEngineThatIsGone)
{
    RackModulatorPanelController controller;
    // Held by pointer so that the engine can be destroyed while the controller lives on.
    auto engine = std::make_unique<ModulatorEngine>();
    controller.setModulationHost (engine.get());
    controller.applyKindChoice (2, Oscillator);
    // Proves that the link worked first; otherwise the null engine below would say nothing about
    // its loss being noticed.
    EXPECT_EQ (engine->configs[2].type, Oscillator);
    engine.reset();
    EXPECT_EQ (controller.getEngine(), nullptr);
    controller.applyKindChoice (3, Envelope); // must not touch freed memory (ASan checks)
    controller.publishTargets();
    SUCCEED();
}

// A list that no longer names a slot leaves the engine's envelope, MIDI source
// and steps of that slot as they were; a kind chosen for it afterwards sounds
// as the slot's record reads.
TEST (RackModulatorPanelController, AKindChosenAfterARestoreHandsOverItsOwnSettings)
{
    struct Case
    {
        const char* stored;
        int kind;
        std::function<void (const ModulatorConfig&)> check;
    };
    // Each stored list puts values into the engine that differ from a fresh record. The attack of
    // 500 must come back as 10, for example, and the step count of 5 as 16.
    const std::vector<Case> cases{
        {R"([{"slot":2,"type":2,"attackMs":500,"sustain":0.2}])", Envelope,
         [] (const ModulatorConfig& c) { EXPECT_FLOAT_EQ (c.attackMs, 10.0f); EXPECT_FLOAT_EQ (c.sustain, 0.7f); }},
        {R"([{"slot":2,"type":3,"midiSource":7,"midiCc":74,"midiChannel":5}])", MidiController,
         [] (const ModulatorConfig& c) { EXPECT_EQ (c.midiSource, 0); EXPECT_EQ (c.midiCc, 1); EXPECT_EQ (c.midiChannel, 0); }},
        {R"([{"slot":2,"type":4,"stepCount":5,"steps":[0.25,0.25,0.25]}])", StepSequencer,
         [] (const ModulatorConfig& c) { EXPECT_EQ (c.stepCount, 16); EXPECT_FLOAT_EQ (c.steps[0], 1.0f); }},
    };
    for (const auto& c : cases)
    {
        // A new engine and controller for each case, so that no case sees settings left by the one
        // before.
        ModulatorEngine engine;
        RackModulatorPanelController controller;
        controller.setModulationHost (&engine);
        controller.setModulatorsFromVar (parse (c.stored));
        // The order matters: the first restore fills the engine, this one empties the slot
        // records, and the kind choice then has to overwrite what the engine still holds.
        controller.setModulatorsFromVar (parse ("[]"));
        controller.applyKindChoice (2, c.kind);
        // Adds the stored JSON to any failure, as the expectations sit in lambdas far from this
        // loop. It must stand before the check to cover it.
        SCOPED_TRACE (c.stored);
        c.check (engine.configs[2]);
    }
}

TEST (RackModulatorPanelController, NonFiniteSettingsNeverReachTheEngine)
{
    ModulatorEngine engine;
    RackModulatorPanelController controller;
    controller.setModulationHost (&engine);
    controller.applyKindChoice (0, Envelope);
    auto& s = controller.slot (0);
    s.attackMs = std::numeric_limits<float>::infinity();
    s.sustain = std::numeric_limits<float>::quiet_NaN();
    // Writing to the record's fields does not reach the engine by itself, so the bad values are
    // tested at this push.
    controller.pushEnvelopeToEngine (0);
    // Infinity falls to 0 here, not to an upper limit, while a NaN sustain becomes full level.
    EXPECT_FLOAT_EQ (engine.configs[0].attackMs, 0.0f);
    EXPECT_FLOAT_EQ (engine.configs[0].sustain, 1.0f);

    controller.applyKindChoice (1, StepSequencer);
    auto& steps = controller.slot (1);
    steps.steps[0] = -3.0f;
    steps.steps[20] = 0.5f; // beyond the count: kept in the record, not handed over
    steps.stepGlideMs = -5.0f;
    controller.pushStepsToEngine (1);
    EXPECT_FLOAT_EQ (engine.configs[1].steps[0], 0.0f);
    EXPECT_FLOAT_EQ (engine.configs[1].steps[20], 0.0f);
    EXPECT_EQ (engine.configs[1].stepCount, 16);
    EXPECT_FLOAT_EQ (engine.configs[1].stepGlideMs, 0.0f);
    // Index 1 is slot 1 here because slot 0 holds an envelope; empty slots are left out of the
    // array, which would shift the index.
    EXPECT_NE (controller.getModulatorsAsVar()[1]["steps"].size(), 0);
}

// A device's stored array drives its engine alike through the strip and through the sync.
// (An unresolved connection before a good one is laid out differently: the
// strip keeps connection positions, the sync packs; that is tested on each side.)
TEST (RackModulatorPanelController, PanelAndSyncGiveTheSameEngineSettings)
{
    // The elements are out of slot order and mix in odd input: a number given as text, a polarity
    // of 7, a step that is no number, a step above 1 and a smoothing time of 2000. The unresolved
    // "gone" comes last, where keeping positions and packing give the same layout for the routes
    // before it.
    const auto stored = parse (R"([
        {"slot":6,"type":4,"stepCount":5,"connections":[{"paramId":"drive","depth":0.3},{"paramId":"wow"},{"paramId":"gone"}]},
        {"slot":0,"type":1,"waveformId":"4","rateHz":0.25,"tempoSync":false,"syncDivision":3,"polarity":7},
        {"slot":2,"type":2,"attackMs":5,"sustain":0.4},
        {"slot":3,"type":3,"midiSource":7,"midiCc":74,"midiChannel":3,"midiSmoothMs":2000},
        {"slot":5,"type":4,"steps":[0.5,"x",2],"stepGlideMs":30}])");

    // Each path gets its own effect and engine, so neither can pass on settings made by the other.
    TwoParameterMidiEffect effectA, effectB;
    ModulatorEngine viaPanel, viaSync;

    RackModulatorPanelController controller;
    controller.midiEffectProcessor = {&effectA, effectA.aliveToken};
    controller.setModulationHost (&viaPanel);
    controller.setModulatorsFromVar (stored);
    // Without this call the panel's engine would have no target table and its text would lack the
    // route lines.
    controller.publishTargets();

    VirodadStore::ModulatorBindingContext context;
    context.midiEffect = &effectB;
    VirodadStore::bindModulatorSlots (viaSync, stored, context);

    auto panelText = describeEngine (viaPanel);
    auto syncText = describeEngine (viaSync);
    // The two effects live at different addresses; the routes must name the same members.
    const auto swap = [] (std::string text, const void* from, const void* to)
    {
        const auto a = juce::String::toHexString ((juce::pointer_sized_int) from).toStdString();
        const auto b = juce::String::toHexString ((juce::pointer_sized_int) to).toStdString();
        // The search resumes behind the inserted address, so replaced text is never scanned again,
        // even if the new address contains the old one.
        for (auto at = text.find (a); at != std::string::npos; at = text.find (a, at + b.size()))
            text.replace (at, a.size(), b);
        return text;
    };
    panelText = swap (swap (panelText, &effectA.drive, &effectB.drive), &effectA.wow, &effectB.wow);
    // Equal texts would also result if both paths went wrong in the same way, so fixed values are
    // checked afterwards on the sync side.
    EXPECT_EQ (panelText, syncText);

    // The default step pattern plays once the panel is closed: 1, 0, 1, 0 ...
    EXPECT_FLOAT_EQ (viaSync.configs[6].steps[0], 1.0f);
    EXPECT_FLOAT_EQ (viaSync.configs[6].steps[1], 0.0f);
    EXPECT_FLOAT_EQ (viaSync.configs[6].steps[2], 1.0f);
    // The stored envelope gives only attack and sustain, so decay and release have to come from
    // defaults.
    EXPECT_FLOAT_EQ (viaSync.configs[2].decayMs, 100.0f) << "the envelope defaults are the strip's";
    EXPECT_FLOAT_EQ (viaSync.configs[2].releaseMs, 200.0f);
    EXPECT_FLOAT_EQ (viaSync.configs[3].midiSmoothMs, 1000.0f);
}

TEST (RackModulatorPanelController, AStepPatternKeepsThirtyTwoValuesAndReachesTheEngine)
{
    ModulatorEngine engine;
    RackModulatorPanelController controller;
    controller.setModulationHost (&engine);
    // The count is raised to 32 beforehand, so that the last value kept also falls within the
    // steps handed to the engine.
    controller.slot (1).stepCount = 32;
    // Eight values more than the pattern holds. Every value is distinct, so index 31 must read
    // 31/40 = 0.775, and a shifted or rescaled copy would show.
    std::vector<float> values (40);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = (float) i / 40.0f;

    controller.stepPatternEdited (1, values.data(), (int) values.size());
    EXPECT_FLOAT_EQ (controller.getSlots()[1].steps[31], 31.0f / 40.0f);
    EXPECT_EQ (engine.configs[1].stepCount, 32);
    EXPECT_FLOAT_EQ (engine.configs[1].steps[31], 31.0f / 40.0f) << "the new pattern reaches the engine";
    EXPECT_FLOAT_EQ (engine.configs[0].steps[5], ModulatorSlot::defaultSteps()[5]) << "other slots keep theirs";
}

TEST (RackModulatorPanelController, PruningDropsGoneKnobsAndTheGivenOne)
{
    RackModulatorPanelController controller;
    auto a = std::make_unique<MappedKnob>(), b = std::make_unique<MappedKnob>(), c = std::make_unique<MappedKnob>();
    for (auto* knob : {a.get(), b.get(), c.get()})
        controller.bindDepthCallbackForKnob (*knob);
    // Binding b a second time must leave the count at 3, not raise it to 4.
    controller.bindDepthCallbackForKnob (*b);
    ASSERT_EQ (controller.getModulatedKnobCount(), 3) << "a knob is bound once";
    c.reset();
    // Of three knobs, c goes because it was destroyed, and a goes because it is named here
    // although it still exists. Only b remains.
    controller.pruneModulatedKnobs (a.get());
    EXPECT_EQ (controller.getModulatedKnobCount(), 1);
    controller.bindDepthCallbackForKnob (*a);
    EXPECT_EQ (controller.getModulatedKnobCount(), 2) << "a pruned knob can be bound again";
}
