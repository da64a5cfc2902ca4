/*
 * Drives the controller that fills an instrument pane with a fitting panel and turns the pane's
 * callbacks into intents, store actions or calls on injected functions. A typical test registers a
 * panel type, fills in the dependencies it needs, passes a slot model to
 * createOrUpdateCustomPanel, then presses a callback or edits the panel and reads what was
 * recorded. Small engines and a counting panel show whether a panel was kept, bound again or made
 * anew. The registries are shared by the whole process: entries stay after a test, and adding an
 * id again replaces its entry.
 */
#include "rack/RackInstrumentPanelController.h"
#include "rack/RackSlotHost.h"

#include "RackTestModels.h"
#include "effects/editors/InternalEffectPresetManager.h"
#include "instrumentpanels/synth/SynthPanel.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "instruments/SfzInstrumentProcessor.h"
#include "instruments/synth/SynthEngine.h"
#include "support/CapturingLogger.h"
#include "support/TemporaryHome.h"
#include "widgets/MappedKnob.h"
#include "widgets/PresetBar.h"

#include <gtest/gtest.h>

#include <new>

namespace
{
using namespace RackTest;

// An engine whose whole state is the number "v", so a reported state can be checked by reading one
// property.
class Engine : public InternalInstrumentProcessor
{
public:
    void prepare (double, int) override {}
    void render (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void reset() override {}
    void setState (const juce::var& s) override { value = (float)s["v"]; }
    juce::var getState() override
    {
        // The object is reference counted and the returned var takes hold of it, so nothing has to
        // delete it.
        auto* o = new juce::DynamicObject();
        o->setProperty ("v", value);
        return o;
    }
    juce::String getName() override { return "Engine"; }
    float value = 0.0f;
};
class OtherEngine : public Engine
{
};
// Derives from the common base and not from Engine, so a panel written for Engine cannot be bound
// to it. The fallback test relies on this.
class NotThatEngine : public InternalInstrumentProcessor
{
public:
    void prepare (double, int) override {}
    void render (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void reset() override {}
    void setState (const juce::var&) override {}
    juce::var getState() override { return {}; }
    juce::String getName() override { return "Other"; }
};

// Counts the calls it receives, so a test can see what was done to it and how often. Its one knob
// carries a parameter id, which gives the automation hooks something to attach to.
class Panel : public Virodad::RackHostedInstrumentPanel<Engine>
{
public:
    Panel()
    {
        knob.parameterId = "cutoff";
        addAndMakeVisible (knob);
        ++made;
    }
    void refreshFromEngine() override { ++refreshes; }
    void onMadeForNewInstrument() override { ++madeForNew; }
    // An empty handler is stored and counted like a real one, so a test can tell a call with
    // nothing in it from no call at all.
    void setCloudSampleRequestHandler (CloudSampleRequest r) override
    {
        cloudRequest = std::move (r);
        ++cloudHandlerSets;
    }
    CloudSampleRequest cloudRequest;
    int cloudHandlerSets = 0;
    // Changes the engine first and notifies second, since the report that follows reads the state
    // from the engine. Without a live engine it does nothing.
    void edit (float v)
    {
        if (auto* e = liveEngine())
        {
            e->value = v;
            notifyParametersChanged();
        }
    }
    MappedKnob knob;
    int refreshes = 0, madeForNew = 0;
    // Panels made so far, to tell a kept panel from a new one.
    static inline int made = 0;

private:
    void onEngineBound (Engine*) override {}
    void onEngineTick (Engine&) override {}
};

// The instrument slot's panel without the slot host around it.
class Pane : public RackInstrumentPanel
{
public:
    Pane() { paneSlot = {RackOwner::track (7, 3), RackSlotKind::Instrument, "instrument", 0}; }
};

// Makes the panel known under "ctl_test" with a width of 333. There is no matching removal, so the
// entry outlives the test that created it.
struct Registered
{
    Registered()
    {
        Virodad::InstrumentPanelRegistry::instance().add ({"ctl_test", 333, [] { return std::make_unique<Panel>(); }});
    }
};

// The track has id 7 and index 3, two different numbers, so a mix-up of the two shows in a test.
// The stored state is read from the engine during this call. Slot and engine therefore start out
// in agreement, and a report is due only for what changes afterwards. The slot only borrows the
// engine, which has to outlive its use.
InstrumentSlotViewModel slotFor (InternalInstrumentProcessor& engine, const juce::String& id = "ctl_test")
{
    InstrumentSlotViewModel v;
    v.owner = RackOwner::track (7, 3);
    v.kind = RackSlotKind::Instrument;
    v.slotId = "instrument";
    v.instrumentKind = 2;
    v.internalInstrumentId = id;
    v.internalState = engine.getState();
    v.instrumentHandles.processor = &engine;
    return v;
}
} // namespace

TEST (RackInstrumentPanelController, EveryUnsetCallbackIsIgnoredAndLoggedOnce)
{
    VirodadTest::CapturingLogger log;
    RackInstrumentPanelController controller; // nothing filled in
    Pane pane;
    // Wiring fills the pane's callbacks even when the controller has no dependencies. Each press
    // below thus reaches a real function; calling an empty std::function would throw.
    controller.wire (pane);
    const juce::Rectangle<int> area (1, 2, 3, 4);
    // The names are those of the dependency a press looks for, not of the pane's callback. Muting
    // needs the selected track before anything else, so selectedTrackIndex is what gets logged for
    // it.
    const std::vector<std::pair<const char*, std::function<void()>>> presses{
        {"togglePluginWindow", [&] { pane.onOpenEditor(); }},
        {"removeInstrument", [&] { pane.onRemove(); }},
        {"chooseInstrument", [&] { pane.onLoadInstrument(); }},
        {"chooseInstrumentAt", [&] { pane.onReplaceInstrument (area); }},
        {"selectedTrackIndex", [&] { pane.onMuteChanged (true); }},
    };
    for (const auto& [name, press] : presses)
    {
        SCOPED_TRACE (name);
        EXPECT_NO_THROW (press());
        // The second press takes the same path but must leave the log at one line, so repeated
        // clicks do not fill it.
        EXPECT_NO_THROW (press());
        EXPECT_EQ (log.linesContaining (juce::String ("no handler for ") + name).size(), 1);
        EXPECT_EQ (controller.getUnsetCallbacksSeen().count (name), 1u);
    }
    // The two menus that are only offered when set say nothing.
    pane.onShowInstrumentOutputs (area);
    pane.onChooseModulatorSource (area);
    EXPECT_EQ (log.linesContaining ("showInstrumentOutputsMenu").size(), 0);
}

// "Reset to defaults" gives the instrument a new engine's state as one
// undoable edit of its slot, keeping the sample set it plays; without a
// panel, or for an instrument the registry cannot make, nothing is sent.
TEST (RackInstrumentPanelController, ResetToDefaultsSendsANewEnginesStateKeepingTheSampleSet)
{
    Registered r;
    InternalInstrumentRegistry::instance().add ({"ctl_test",
                                                 "Ctl",
                                                 {},
                                                 "Other",
                                                 {},
                                                 false,
                                                 0,
                                                 []
                                                 {
                                                     auto e = std::make_unique<Engine>();
                                                     // A new engine starts at 0.5 while the live one
                                                     // below is set to 0.9, so the value that is sent
                                                     // shows which of the two it came from.
                                                     e->value = 0.5f;
                                                     return e;
                                                 }});
    std::vector<RackIntent> sent;
    RackInstrumentPanelController::Dependencies d;
    d.sendIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    RackInstrumentPanelController controller (d);
    Pane pane;
    controller.wire (pane);
    pane.onResetToDefaults(); // no panel yet
    EXPECT_TRUE (sent.empty());

    // A plain new Engine has no "sfzFile" in its state. If the key turns up in the reset, it was
    // carried over from the instrument that is playing.
    struct SampleEngine : Engine
    {
        juce::var getState() override
        {
            auto s = Engine::getState();
            s.getDynamicObject()->setProperty ("sfzFile", "/my/kit.sfz");
            return s;
        }
    } engine;
    engine.value = 0.9f;
    ASSERT_TRUE (controller.createOrUpdateCustomPanel (pane, slotFor (engine)));
    pane.onResetToDefaults();
    const auto resets = intentsOf<SetInternalPluginStateIntent> (sent);
    ASSERT_EQ (resets.size(), 1u);
    EXPECT_FALSE (resets[0].viewOnly);
    EXPECT_EQ (resets[0].owner.trackIndex, 3);
    EXPECT_FLOAT_EQ ((float)resets[0].state["v"], 0.5f);
    EXPECT_EQ (resets[0].state["sfzFile"].toString(), "/my/kit.sfz");
    EXPECT_FLOAT_EQ (engine.value, 0.9f); // the store, not the rack, changes the engine

    // Adding the id again without a factory replaces the entry, so the registry can no longer make
    // this instrument. The next reset is dropped and the count stays at the one sent before.
    InternalInstrumentRegistry::instance().add ({"ctl_test", "Ctl", {}, "Other", {}, false, 0, nullptr});
    pane.onResetToDefaults();
    EXPECT_EQ (intentsOf<SetInternalPluginStateIntent> (sent).size(), 1u);
}

TEST (RackInstrumentPanelController, MuteAndSoloActOnTheSelectedTrackOnly)
{
    std::vector<VirodadStore::Action> dispatched;
    std::vector<RackIntent> sent;
    // Captured by reference and asked for at each press, so setting it to -1 further down changes
    // the selection without wiring the pane again.
    int selected = 5;
    RackInstrumentPanelController::Dependencies d;
    d.selectedTrackIndex = [&] { return selected; };
    d.dispatch = [&] (const VirodadStore::Action& a) { dispatched.push_back (a); };
    d.sendIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    RackInstrumentPanelController controller (d);
    Pane pane;
    controller.wire (pane);
    pane.onMuteChanged (true);
    pane.onMuteChanged (false);
    pane.onSoloChanged (true);
    ASSERT_EQ (dispatched.size(), 3u);
    // One row for each press above, in the same order: mute on, mute off, solo on.
    const struct
    {
        bool solo, on;
    } expected[] = {{false, true}, {false, false}, {true, true}};
    for (size_t k = 0; k < 3; ++k)
    {
        SCOPED_TRACE (k);
        // std::get_if takes a pointer to a std::variant, so the action is first bound as its
        // variant type.
        const VirodadStore::ActionVariant& action = dispatched[k];
        if (expected[k].solo)
        {
            const auto* a = std::get_if<VirodadStore::SetTrackSoloAction> (&action);
            ASSERT_NE (a, nullptr);
            EXPECT_EQ (a->trackIndex, 5);
            EXPECT_EQ (a->solo, expected[k].on);
            EXPECT_EQ (a->undo.label, "Toggle solo");
            EXPECT_TRUE (a->undo.recordsUndo);
            EXPECT_FALSE (a->undo.mergeable);
        }
        else
        {
            const auto* a = std::get_if<VirodadStore::SetTrackMuteAction> (&action);
            ASSERT_NE (a, nullptr);
            EXPECT_EQ (a->trackIndex, 5);
            EXPECT_EQ (a->mute, expected[k].on);
            EXPECT_EQ (a->undo.label, "Toggle mute");
            EXPECT_TRUE (a->undo.recordsUndo);
            EXPECT_FALSE (a->undo.mergeable) << "two toggles make two undo entries";
        }
    }
    EXPECT_TRUE (sent.empty()) << "the store hears them directly";
    // An index of -1 means that no track is selected. Both presses are then dropped, which leaves
    // the count at three, and no action is sent for track -1.
    selected = -1;
    pane.onMuteChanged (true);
    pane.onSoloChanged (true);
    EXPECT_EQ (dispatched.size(), 3u);
}

TEST (RackInstrumentPanelController, TheSamePanelIsKeptForTheSameEngineAndItsHooksReplaced)
{
    Registered r;
    std::vector<RackIntent> sent;
    RackInstrumentPanelController::Dependencies d;
    d.sendIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    RackInstrumentPanelController controller (d);
    Pane pane;
    Engine engine;
    const int madeBefore = Panel::made;
    EXPECT_TRUE (controller.createOrUpdateCustomPanel (pane, slotFor (engine)));
    auto* first = pane.customPanel.get();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (pane.customPanelWidth, 333);
    EXPECT_TRUE (controller.createOrUpdateCustomPanel (pane, slotFor (engine)));
    EXPECT_EQ (pane.customPanel.get(), first);
    // An equal address alone proves little, because a freed panel's memory can be handed out
    // again. The number of panels made settles that the object was kept.
    EXPECT_EQ (Panel::made - madeBefore, 1);

    // One report per edit, also after the hooks were installed again.
    dynamic_cast<Panel&> (*first).edit (0.25f);
    EXPECT_EQ (intentsOf<SetInternalPluginStateIntent> (sent).size(), 1u);
}

// A custom panel reports through the callbacks made for its track: a moved
// state goes out once as that track's instrument state, a view-only change
// without an undo step, an unchanged one (float noise past 15 decimals
// included) not at all, and a track without a panel nowhere.
TEST (RackInstrumentPanelController, APanelsReportsActOnTheTrackItWasMadeFor)
{
    // Its state holds doubles, because the float in Engine could not carry a difference in the
    // 15th or 16th decimal.
    struct FineEngine : Engine
    {
        juce::var getState() override
        {
            auto* o = new juce::DynamicObject();
            o->setProperty ("v", fine);
            o->setProperty ("voices", whole);
            return o;
        }
        double fine = 0.1;
        // A double here, against the integer 16 in the stored JSON below. The comparison has to
        // treat the two as equal, or the "unchanged" case would send a report.
        juce::var whole = 16.0;
    };
    Registered r;
    std::vector<RackIntent> sent;
    RackInstrumentPanelController::Dependencies d;
    d.sendIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    RackInstrumentPanelController controller (d);
    Pane pane;
    FineEngine engine;
    auto slot = slotFor (engine);
    // The stored state as a project file gives it back: whole numbers as integers.
    slot.internalState = juce::JSON::parse (R"({"v": 0.1, "voices": 16})");
    ASSERT_TRUE (controller.createOrUpdateCustomPanel (pane, slot));
    // The argument is the track's id, 7. The index 3 that the reports also carry comes from the
    // slot the panel was made for.
    auto changed = controller.makeParameterChangedCallback (7);
    auto viewChanged = controller.makeVisualParameterChangedCallback (7);

    struct Case
    {
        const char* name;
        double value;
        bool visual;
        int reports;
        bool viewOnly;
    };
    // The cases depend on their order: each is compared with the state last stored or reported.
    // "The same again" sends nothing only because "an edit" has just sent 0.5. Rounded to 15
    // decimals, 0.1 + 4.0e-16 is still 0.1, while 0.1 + 4.0e-15 is 0.100000000000004 and counts as
    // a change.
    for (const auto& c :
         {Case{"unchanged", 0.1, false, 0, false}, Case{"the 16th decimal", 0.1 + 4.0e-16, false, 0, false},
          Case{"the 15th decimal", 0.1 + 4.0e-15, false, 1, false}, Case{"an edit", 0.5, false, 1, false},
          Case{"the same again", 0.5, false, 0, false}, Case{"a view change", 0.75, true, 1, true}})
    {
        SCOPED_TRACE (c.name);
        sent.clear();
        // The value is set on the engine because the callbacks take no argument and fetch the
        // state themselves.
        engine.fine = c.value;
        (c.visual ? viewChanged : changed)();
        const auto states = intentsOf<SetInternalPluginStateIntent> (sent);
        ASSERT_EQ ((int)states.size(), c.reports);
        if (c.reports == 0)
            continue;
        EXPECT_EQ (states[0].viewOnly, c.viewOnly);
        EXPECT_EQ (states[0].owner.trackId, 7);
        EXPECT_EQ (states[0].owner.trackIndex, 3);
        EXPECT_EQ (states[0].slotKind, RackSlotKind::Instrument);
        EXPECT_DOUBLE_EQ ((double)states[0].state["v"], c.value);
    }

    // The panel's own hooks are these callbacks.
    sent.clear();
    // FineEngine's state leaves out the number that edit() sets, so this line supplies the change.
    // Without it the state would still be the 0.75 reported last, and the edit would send nothing.
    engine.fine = 0.3;
    dynamic_cast<Panel&> (*pane.customPanel).edit (0.25f);
    EXPECT_EQ (intentsOf<SetInternalPluginStateIntent> (sent).size(), 1u);

    // A track this controller made no panel for is nobody's.
    sent.clear();
    // A changed value again, so the silence is due to the unknown track id 8 and not to an
    // unchanged state.
    engine.fine = 0.9;
    controller.makeParameterChangedCallback (8)();
    EXPECT_TRUE (sent.empty());
}

// Only a just-added instrument, with nothing stored yet, is told it is new
// (its panel may start it from a preset); a restored one, whose stored state
// is its sound, never, and a reused panel is not told again.
TEST (RackInstrumentPanelController, OnlyAPanelMadeForAnInstrumentWithoutStoredStateIsToldItIsNew)
{
    Registered r;
    RackInstrumentPanelController controller;
    struct Case
    {
        const char* name;
        bool storedState;
        int expected;
    };
    for (const auto& c : {Case{"new", false, 1}, Case{"restored", true, 0}})
    {
        SCOPED_TRACE (c.name);
        Pane pane;
        Engine engine;
        auto slot = slotFor (engine);
        // slotFor fills in the engine's present state, which is what a restored instrument looks
        // like. A void state is what marks an instrument as just added.
        if (!c.storedState)
            slot.internalState = juce::var();
        ASSERT_TRUE (controller.createOrUpdateCustomPanel (pane, slot));
        ASSERT_TRUE (controller.createOrUpdateCustomPanel (pane, slot));
        EXPECT_EQ (dynamic_cast<Panel&> (*pane.customPanel).madeForNew, c.expected);
    }
}

// A panel taking cloud samples gets the application's cache only when there
// is one; its requests reach the cache with their key and completion.
TEST (RackInstrumentPanelController, ThePanelsCloudSampleHookIsTheCacheWhenThereIsOne)
{
    Registered r;
    for (const bool withCache : {false, true})
    {
        SCOPED_TRACE (withCache);
        juce::String asked;
        juce::File handed;
        RackInstrumentPanelController::Dependencies d;
        if (withCache)
            d.ensureCloudSampleCached = [&] (const juce::String& key, std::function<void (const juce::File&)> done)
            {
                asked = key;
                // Completes within the call, so handed is already set when cloudRequest returns.
                done (juce::File ("/cache/" + key));
            };
        RackInstrumentPanelController controller (d);
        Pane pane;
        Engine engine;
        ASSERT_TRUE (controller.createOrUpdateCustomPanel (pane, slotFor (engine)));
        auto& panel = dynamic_cast<Panel&> (*pane.customPanel);
        // The handler is set in both rounds, without a cache as an empty function. A panel can
        // therefore test the handler itself to learn whether cloud samples are on offer.
        EXPECT_GE (panel.cloudHandlerSets, 1);
        ASSERT_EQ ((bool)panel.cloudRequest, withCache);
        if (withCache)
        {
            panel.cloudRequest ("Kit/a.wav", [&] (const juce::File& f) { handed = f; });
            EXPECT_EQ (asked, "Kit/a.wav");
            EXPECT_EQ (handed.getFullPathName(), "/cache/Kit/a.wav");
        }
    }
}

TEST (RackInstrumentPanelController, ANewEngineAtTheOldAddressGetsANewPanel)
{
    Registered r;
    RackInstrumentPanelController controller;
    Pane pane;
    // Raw storage lets the test build two engines one after the other at the same address. A
    // comparison of pointers would take the second for the first, so the controller has to go by
    // the instance serial.
    alignas (Engine) unsigned char storage[sizeof (Engine)];
    auto* engine = new (storage) Engine();
    const int madeBefore = Panel::made;
    controller.createOrUpdateCustomPanel (pane, slotFor (*engine));
    const auto firstSerial = pane.lastEngineSerial;
    engine->~Engine();
    engine = new (storage) Engine();
    ASSERT_NE (engine->getInstanceSerial(), firstSerial);
    EXPECT_TRUE (controller.createOrUpdateCustomPanel (pane, slotFor (*engine)));
    // Dropped for the new serial, then made anew (the heap may hand out the old address).
    EXPECT_EQ (Panel::made - madeBefore, 2);
    EXPECT_EQ (pane.customPanel->getBoundProcessor(), engine);
    EXPECT_EQ (pane.lastEngineSerial, engine->getInstanceSerial());
    // The pane lives until the end of the test, so its panel is dropped here, before the engine it
    // is bound to is destroyed by hand.
    pane.customPanel.reset();
    engine->~Engine();
}

TEST (RackInstrumentPanelController, FallsBackToThePlainCellWithoutAFittingPanel)
{
    Registered r;
    RackInstrumentPanelController controller;
    struct Case
    {
        const char* name;
        bool hasEngine;
        bool rightClass;
        const char* id;
        int placeholderWidth;
    };
    // The instrument is registered with a width of 456 and its panel with 333, so the width the
    // pane ends up with shows which registry it was taken from.
    InternalInstrumentRegistry::instance().add ({"ctl_test", "Ctl", {}, "Other", {}, false, 456, {}});
    // An id that was never registered gets a width of 280, while an engine of the wrong class
    // keeps the instrument's registered 456. The 0 in the first row is not compared: without an
    // engine only the return value is checked.
    for (const auto& c :
         {Case{"no engine", false, true, "ctl_test", 0}, Case{"unregistered", true, true, "ctl_none", 280},
          Case{"other class", true, false, "ctl_test", 456}})
    {
        SCOPED_TRACE (c.name);
        Pane pane;
        Engine engine;
        controller.createOrUpdateCustomPanel (pane, slotFor (engine)); // a panel was shown
        ASSERT_NE (pane.customPanel, nullptr);
        NotThatEngine other;
        auto v = c.rightClass ? slotFor (engine, c.id) : slotFor (other, c.id);
        if (!c.hasEngine)
            v.instrumentHandles.processor = nullptr;
        EXPECT_FALSE (controller.createOrUpdateCustomPanel (pane, v));
        if (c.hasEngine)
        {
            EXPECT_EQ (pane.customPanel, nullptr);
            // As wide as the instrument is registered (the panel's own width is not its).
            EXPECT_EQ (pane.builtInPanelWidth, c.placeholderWidth);
        }
    }
}

// An SFZ player gets no custom panel: the pane's own SFZ panel shows it, and
// the call says no custom panel was made.
TEST (RackInstrumentPanelController, AnSfzPlayerIsShownByThePanesSfzPanelNotACustomOne)
{
    RackInstrumentPanelController controller;
    Pane pane;
    SfzInstrumentProcessor piano (SfzInstrumentConfig::piano());
    EXPECT_FALSE (controller.createOrUpdateCustomPanel (pane, slotFor (piano, "piano")));
    EXPECT_EQ (pane.customPanel, nullptr);
    // The pane holding this very player shows that the SFZ route was taken. A false return alone
    // would look the same as the plain fallback.
    EXPECT_EQ (pane.sfzProcessor, &piano);
    EXPECT_FALSE (controller.createOrUpdateCustomPanel (pane, slotFor (piano, "piano")))
        << "kept: still no custom panel";
    EXPECT_EQ (pane.sfzProcessor, &piano);
}

TEST (RackInstrumentPanelController, KnobsGetAutomationForTheirTrackAndRecordOnTheSelectedOne)
{
    Registered r;
    std::vector<std::pair<int, juce::String>> toggled;
    std::vector<std::tuple<int, juce::String, float>> recorded;
    RackInstrumentPanelController::Dependencies d;
    // The selected track is 9 and the panel's own is at index 3, which shows whose track each hook
    // uses: the lane toggle goes to 3, the recorded value to 9.
    d.selectedTrackIndex = [] { return 9; };
    d.toggleAutomationLane = [&] (int t, const juce::String& id) { toggled.emplace_back (t, id); };
    d.recordParameterAutomation = [&] (int t, const juce::String& id, float v) { recorded.emplace_back (t, id, v); };
    RackInstrumentPanelController controller (d);
    Pane pane;
    Engine engine;
    controller.createOrUpdateCustomPanel (pane, slotFor (engine));
    auto& knob = dynamic_cast<Panel&> (*pane.customPanel).knob;
    ASSERT_TRUE (knob.onAddTrackAutomation);
    // The knob passes its bare id "cutoff", and the hook puts "instrument:" in front of it to form
    // the id of the lane.
    knob.onAddTrackAutomation (knob.parameterId);
    ASSERT_EQ (toggled.size(), 1u);
    EXPECT_EQ (toggled[0].first, 3); // the panel's own track
    EXPECT_EQ (toggled[0].second, "instrument:cutoff");
    ASSERT_TRUE (knob.onParameterNormalisedChange);
    knob.onParameterNormalisedChange (knob.parameterId, 0.5f);
    ASSERT_EQ (recorded.size(), 1u);
    EXPECT_EQ (std::get<0> (recorded[0]), 9);
    EXPECT_EQ (std::get<1> (recorded[0]), "instrument:cutoff");
}

TEST (RackInstrumentPanelController, TheSlotHostsOwnControllerAnswersWithIntents)
{
    Registered r;
    RackSlotHost host{RackSlotKind::Instrument};
    std::vector<RackIntent> sent;
    host.onIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    Engine engine;
    // No controller has been handed in yet, so the host's own one wires the pane. Its answers
    // leave through onIntent, and even muting becomes a slot intent instead of a store action on
    // the selected track.
    host.setInstrumentSlot (slotFor (engine));
    ASSERT_NE (host.getInstrumentPanel(), nullptr);
    auto& pane = *host.getInstrumentPane();
    pane.onReplaceInstrument ({5, 5, 1, 1});
    pane.onOpenEditor();
    pane.onMuteChanged (true);
    EXPECT_EQ (intentsOf<ReplaceSlotIntent> (sent).size(), 1u);
    EXPECT_EQ (intentsOf<ToggleEditorIntent> (sent).size(), 1u);
    EXPECT_EQ (intentsOf<SetSlotMuteIntent> (sent).size(), 1u);

    // A given controller takes over for the next slots.
    int removes = 0;
    RackInstrumentPanelController::Dependencies d;
    d.chooseInstrumentAt = [&] (juce::Rectangle<int>) { ++removes; };
    RackInstrumentPanelController shellController (d);
    host.setInstrumentPanelController (&shellController);
    host.setInstrumentSlot (slotFor (engine));
    host.getInstrumentPane()->onReplaceInstrument ({5, 5, 1, 1});
    EXPECT_EQ (removes, 1);
    EXPECT_EQ (intentsOf<ReplaceSlotIntent> (sent).size(), 1u);
}

// The binder, as a table of provider answers and installed callbacks.
TEST (AutomationLaneBinder, ActsOnTheTrackTheProviderNamesAtTheClick)
{
    struct Case
    {
        const char* name;
        int index;
        bool expectCall, clipAvailable;
    };
    for (const auto& c : {Case{"track 2", 2, true, true}, Case{"no track", -1, false, false}})
    {
        SCOPED_TRACE (c.name);
        juce::Component root, inner;
        // The named knob lies two levels below the root, so binding has to walk the whole tree.
        // The other has no parameter id to name a lane after, and has to be left without hooks.
        MappedKnob knob, unnamed;
        knob.parameterId = "reverb";
        root.addChildComponent (inner);
        inner.addChildComponent (knob);
        root.addChildComponent (unnamed);
        std::vector<std::pair<int, juce::String>> calls;
        // Both predicates at the end answer true in either case. When the provider says -1, the
        // false results below therefore come from the binder, which does not let a negative track
        // count as available or automated.
        Virodad::AutomationLaneBinder b{"instrument:",
                                        [&] { return c.index; },
                                        [&] (int t, const juce::String& id) { calls.emplace_back (t, id); },
                                        [&] (int t, const juce::String& id) { calls.emplace_back (t, id); },
                                        [] (int) { return true; },
                                        [] (int, const juce::String&) { return true; }};
        b.bind (root);
        EXPECT_FALSE (unnamed.onAddTrackAutomation);
        ASSERT_TRUE (knob.onAddTrackAutomation);
        knob.onAddTrackAutomation (knob.parameterId);
        // The toggle and the recorder write to the same list, so a single entry also shows that
        // adding a lane records no value.
        EXPECT_EQ (calls.size(), c.expectCall ? 1u : 0u);
        if (c.expectCall)
        {
            EXPECT_EQ (calls[0].first, 2);
            EXPECT_EQ (calls[0].second, "instrument:reverb");
        }
        EXPECT_EQ (knob.canAddClipAutomation(), c.clipAvailable);
        // Without a track the lane counts as absent, so "Add track automation" shows.
        EXPECT_EQ (knob.hasAutomation(), c.index >= 0);
    }
}

TEST (AutomationLaneBinder, BindingAgainReplacesAndAMissingPredicateKeepsTheOldOne)
{
    juce::Component root;
    MappedKnob knob;
    knob.parameterId = "gain";
    root.addChildComponent (knob);
    int first = 0, second = 0;
    Virodad::AutomationLaneBinder a{"instrument:",
                                    [] { return 0; },
                                    [&] (int, const juce::String&) { ++first; },
                                    {},
                                    {},
                                    [] (int, const juce::String&) { return true; }};
    a.bind (root);
    // An empty predicate leaves the knob's present one in place instead of clearing it. This
    // binder brings a new toggle but no lane predicate, so the true answer at the end can only
    // come from the first binder.
    Virodad::AutomationLaneBinder b{
        "instrument:", [] { return 0; }, [&] (int, const juce::String&) { ++second; }, {}, {}, {}};
    b.bind (root);
    knob.onAddTrackAutomation ("gain");
    EXPECT_EQ (first, 0);
    EXPECT_EQ (second, 1);
    EXPECT_TRUE (knob.hasAutomation());
}

TEST (RackInstrumentPanelController, APresetsModulatorsReachTheStripAndTheStoreAsAnArray)
{
    std::vector<RackIntent> sent;
    int refreshes = 0;
    RackInstrumentPanelController::Dependencies d;
    d.sendIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    d.refreshRack = [&] { ++refreshes; };
    RackInstrumentPanelController controller (d);

    VirodadTest::TemporaryHome home;
    // Keeps the installed presets inside the temporary home, so the result does not depend on what
    // the machine has.
    Virodad::ScopedInstalledPresetsRoot root{home.folder().getChildFile ("install/presets")};
    // The strip the slot host would hold beside the pane.
    juce::Component stripHost;
    RackModulatorPanelController strip (&stripHost);
    // Held on the heap so the test can destroy the pane while the bar and its callbacks live on.
    auto pane = std::make_unique<Pane>();
    pane->modulatorStrip = &strip;
    PresetBar bar ("ctl_test", true);
    std::vector<juce::var> handedOn;
    controller.connectPresetBarToInstrumentModulators (bar, *pane,
                                                       [&] (const juce::var& v) { handedOn.push_back (v); });
    juce::Array<juce::var> one;
    one.add (juce::var (new juce::DynamicObject()));
    // Kept as text, so the later check compares the contents of the slots.
    const auto before = juce::JSON::toString (strip.getModulatorsAsVar(), true);
    // A preset without modulators on a slot without any is handed on all the same.
    bar.onLoadModulatorState ({});
    ASSERT_EQ (handedOn.size(), 1u);
    EXPECT_TRUE (handedOn[0].isVoid());
    handedOn.clear();
    juce::Array<juce::var> lfo;
    lfo.add (juce::JSON::parse (R"({"type":2,"rateHz":3.0})"));
    bar.onLoadModulatorState (juce::var (lfo));
    EXPECT_NE (juce::JSON::toString (strip.getModulatorsAsVar(), true), before);
    EXPECT_TRUE (bar.getModulatorState().isArray());
    // The end of the preset refreshes the rack, but must not hand the modulators on a second time:
    // the list still has one entry.
    bar.onPresetLoaded();
    EXPECT_EQ (refreshes, 1);
    ASSERT_EQ (handedOn.size(), 1u);
    EXPECT_EQ (handedOn[0].size(), 1);
    pane->modulatorStrip = nullptr;

    // The pane gone: nothing touches it, the slots are still handed on.
    pane.reset();
    // With the pane gone there is no strip to read from, and the bar gets a void state instead of
    // an array.
    EXPECT_TRUE (bar.getModulatorState().isVoid());
    bar.onLoadModulatorState (juce::var (one));
    EXPECT_EQ (handedOn.size(), 2u);

    // What the controller hands on: the slots stored for the slot's track,
    // a preset without "modulators" as an empty array.
    const auto store = controller.makeModulatorPresetLoadedCallback (Pane().getPaneSlot());
    store (juce::var (one));
    store ({});
    const auto stored = intentsOf<SetModulatorStateIntent> (sent);
    ASSERT_EQ (stored.size(), 2u);
    EXPECT_EQ (stored[0].owner.trackIndex, 3);
    EXPECT_EQ (stored[0].state.size(), 1);
    EXPECT_TRUE (stored[1].state.isArray());
    EXPECT_EQ (stored[1].state.size(), 0);
}

namespace
{
// A kept panel's hooks are put in again only when what they capture moved:
// the slot's track (its index), or a knob that came into the panel; the same
// refresh again leaves them, and a report still names the slot's track.
TEST (RackInstrumentPanelController, AKeptPanelsHooksAreInstalledAgainOnlyWhenTheirSlotOrKnobsMove)
{
    Registered r;
    std::vector<RackIntent> sent;
    RackInstrumentPanelController::Dependencies d;
    d.sendIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    RackInstrumentPanelController controller (d);
    Pane pane;
    Engine engine;
    auto slot = slotFor (engine);
    ASSERT_TRUE (controller.createOrUpdateCustomPanel (pane, slot));
    auto* panel = pane.customPanel.get();
    ASSERT_NE (panel, nullptr);
    // Read after the first call, which has already put the hooks in. The checks below count
    // installs from this base.
    const int installs = controller.getHookInstallCount();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE (controller.createOrUpdateCustomPanel (pane, slot));
    EXPECT_EQ (controller.getHookInstallCount(), installs);

    // The track moved: the same panel, hooks for its new place.
    slot.owner = RackOwner::track (7, 1);
    ASSERT_TRUE (controller.createOrUpdateCustomPanel (pane, slot));
    EXPECT_EQ (pane.customPanel.get(), panel);
    EXPECT_EQ (controller.getHookInstallCount(), installs + 1);
    dynamic_cast<Panel&> (*panel).edit (0.75f);
    const auto reports = intentsOf<SetInternalPluginStateIntent> (sent);
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0].owner.trackIndex, 1);

    // A knob added to the panel gets the hooks too.
    MappedKnob knob;
    knob.parameterId = "late";
    panel->addAndMakeVisible (knob);
    ASSERT_TRUE (controller.createOrUpdateCustomPanel (pane, slot));
    EXPECT_EQ (controller.getHookInstallCount(), installs + 2);
    // The late knob counts as a change only once. This repeated call finds nothing moved and
    // leaves the count at installs + 2.
    ASSERT_TRUE (controller.createOrUpdateCustomPanel (pane, slot));
    EXPECT_EQ (controller.getHookInstallCount(), installs + 2);
    panel->removeChildComponent (&knob);
}
} // namespace

// The synth's panel serves any synth engine: a pane that shows one synth and
// is bound to another keeps its panel object and binds it to the new engine.
TEST (RackInstrumentPanelController, ASynthPanelIsBoundToAnotherSynthEngineRatherThanMadeAgain)
{
    Virodad::InstrumentPanelRegistry::instance().add (
        {"synth_ctl_test", 544, [] { return std::make_unique<SynthPanel>(); }});
    RackInstrumentPanelController::Dependencies d;
    d.sendIntent = [] (const RackIntent&) {};
    RackInstrumentPanelController controller (d);
    Pane pane;
    SynthEngine first, second; // both alive: the second sits at another address
    ASSERT_TRUE (controller.createOrUpdateCustomPanel (pane, slotFor (first, "synth_ctl_test")));
    auto* panel = pane.getCustomPanel();
    ASSERT_NE (panel, nullptr);
    // A property set on the component is lost with it, so finding it again proves the object was
    // kept, even where a new panel might get the old address.
    panel->getProperties().set ("shownFirst", true); // marks this very object
    ASSERT_TRUE (controller.createOrUpdateCustomPanel (pane, slotFor (second, "synth_ctl_test")));
    ASSERT_NE (pane.getCustomPanel(), nullptr);
    EXPECT_TRUE ((bool)pane.getCustomPanel()->getProperties()["shownFirst"]) << "the same panel, bound again";
    // Keeping the panel is right only if it now works on the second engine; one still bound to the
    // first would show and change the wrong instrument.
    EXPECT_EQ (pane.getCustomPanel()->getBoundProcessor(), &second);
}

// "Reset to defaults" applies the state a new engine gives for its look,
// told the state the instrument has now (so an instrument can keep what it
// plays), not the new engine's full state.
TEST (RackInstrumentPanelController, ResetToDefaultsAppliesTheNewEnginesVisualState)
{
    // Gives 0.25 for its look where its full state would say 0.5, so the value sent shows which of
    // the two was used. It also notes the sample file of the state it was asked with, which lets
    // the test see what it was told.
    struct VisualEngine : Engine
    {
        juce::var getVisualState (const juce::var& current) override
        {
            auto* o = new juce::DynamicObject();
            o->setProperty ("v", 0.25f);
            o->setProperty ("askedWith", current["sfzFile"]);
            return o;
        }
    };
    struct PlayingEngine : Engine
    {
        juce::var getState() override
        {
            auto s = Engine::getState();
            s.getDynamicObject()->setProperty ("sfzFile", "/my/set.sfz");
            return s;
        }
    } engine;
    Virodad::InstrumentPanelRegistry::instance().add ({"ctl_visual", 334, [] { return std::make_unique<Panel>(); }});
    InternalInstrumentRegistry::instance().add ({"ctl_visual",
                                                 "Visual",
                                                 {},
                                                 "Other",
                                                 {},
                                                 false,
                                                 0,
                                                 []
                                                 {
                                                     auto e = std::make_unique<VisualEngine>();
                                                     e->value = 0.5f;
                                                     return e;
                                                 }});
    std::vector<RackIntent> sent;
    RackInstrumentPanelController::Dependencies d;
    d.sendIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    RackInstrumentPanelController controller (d);
    Pane pane;
    controller.wire (pane);
    // The live engine and the one the registry makes are of different classes. The panel accepts
    // the live one because it derives from Engine.
    ASSERT_TRUE (controller.createOrUpdateCustomPanel (pane, slotFor (engine, "ctl_visual")));
    pane.onResetToDefaults();
    const auto resets = intentsOf<SetInternalPluginStateIntent> (sent);
    ASSERT_EQ (resets.size(), 1u);
    EXPECT_FLOAT_EQ ((float)resets[0].state["v"], 0.25f);
    EXPECT_EQ (resets[0].state["askedWith"].toString(), "/my/set.sfz");
    // The visual state above has no "sfzFile" of its own, so this entry was carried over from the
    // instrument that is playing.
    EXPECT_EQ (resets[0].state["sfzFile"].toString(), "/my/set.sfz");
}
