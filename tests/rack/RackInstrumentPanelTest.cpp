#include "rack/RackSlotHost.h"

#include "RackTestModels.h"
#include "widgets/InstrumentPanelBase.h"

#include <gtest/gtest.h>

namespace
{
using namespace RackTest;

class FakeEngine : public InternalInstrumentProcessor
{
public:
    void prepare (double, int) override {}
    void render (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void reset() override {}
    void setState (const juce::var& s) override { value = (float) s["v"]; }
    juce::var getState() override
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("v", value);
        return o;
    }
    juce::String getName() override { return "Fake"; }
    float value = 0.0f;
};

class FakePanel : public Virodad::RackHostedInstrumentPanel<FakeEngine>
{
public:
    // A drag whose end never came reports as the panel goes.
    ~FakePanel() override
    {
        if (pendingDrag)
            notifyStateChanged();
    }
    bool pendingDrag = false;
    void edit (float v)
    {
        if (auto* e = liveEngine())
        {
            e->value = v;
            notifyStateChanged();
        }
    }
    void refreshFromEngine() override { ++refreshes; }
    int refreshes = 0, binds = 0;

private:
    void onEngineBound (FakeEngine*) override { ++binds; }
    void onEngineTick (FakeEngine&) override {}
};

constexpr int fakeWidth = 300;

struct Fixture
{
    Fixture()
    {
        Virodad::InstrumentPanelRegistry::instance().add (
            {"test_instrument", fakeWidth, [] { return std::make_unique<FakePanel>(); }});
        host.onIntent = [this] (const RackIntent& i) { sent.push_back (i); };
        host.setSize (600, 300);
    }
    InstrumentSlotViewModel slot (FakeEngine& engine, const juce::var& state)
    {
        InstrumentSlotViewModel v;
        v.owner = RackOwner::track (7, 0);
        v.kind = RackSlotKind::Instrument;
        v.slotId = "instrument";
        v.name = "Fake";
        v.instrumentKind = 2;
        v.internalInstrumentId = "test_instrument";
        v.internalState = state;
        v.instrumentHandles.processor = &engine;
        v.instrumentHandles.processorIdentity = (juce::int64) engine.getInstanceSerial();
        return v;
    }
    FakePanel* panel() const { return dynamic_cast<FakePanel*> (host.getInstrumentPanel()); }

    RackSlotHost host{RackSlotKind::Instrument};
    std::vector<RackIntent> sent;
};
} // namespace

TEST (RackInstrumentPanel, TheRegisteredPanelIsBoundAndItsEditsReachTheStoreOnce)
{
    Fixture f;
    auto engine = std::make_unique<FakeEngine>();
    f.host.setInstrumentSlot (f.slot (*engine, engine->getState()));
    ASSERT_NE (f.panel(), nullptr);
    EXPECT_EQ (f.panel()->getBoundProcessor(), engine.get());
    EXPECT_EQ (f.host.getPanelWidth(), RackSidebarComponent::columnWidth + fakeWidth);
    EXPECT_TRUE (f.panel()->isVisible());

    f.panel()->edit (0.5f);
    auto edits = intentsOf<SetInternalPluginStateIntent> (f.sent);
    ASSERT_EQ (edits.size(), 1u);
    EXPECT_EQ (edits[0].slotKind, RackSlotKind::Instrument);
    EXPECT_FLOAT_EQ ((float) edits[0].state["v"], 0.5f);
    // The same state again is no new step.
    f.panel()->edit (0.5f);
    EXPECT_EQ (intentsOf<SetInternalPluginStateIntent> (f.sent).size(), 1u);

    // The store's answer carries the edited state: no refresh; an undo to the
    // old state (which the sync gave the engine) refreshes the open panel.
    const int before = f.panel()->refreshes;
    f.host.setInstrumentSlot (f.slot (*engine, edits[0].state));
    EXPECT_EQ (f.panel()->refreshes, before);
    engine->value = 0.0f;
    f.host.setInstrumentSlot (f.slot (*engine, engine->getState()));
    EXPECT_EQ (f.panel()->refreshes, before + 1);
    EXPECT_EQ (intentsOf<SetInternalPluginStateIntent> (f.sent).size(), 1u);
}

TEST (RackInstrumentPanel, ANewEngineGetsANewPanelAndAGoneOneIsNotTouched)
{
    Fixture f;
    auto first = std::make_unique<FakeEngine>();
    f.host.setInstrumentSlot (f.slot (*first, first->getState()));
    auto* firstPanel = f.panel();
    auto second = std::make_unique<FakeEngine>();
    f.host.setInstrumentSlot (f.slot (*second, second->getState()));
    ASSERT_NE (f.panel(), nullptr);
    EXPECT_EQ (f.panel()->getBoundProcessor(), second.get());
    juce::ignoreUnused (firstPanel);

    second.reset();
    EXPECT_EQ (f.panel()->getBoundProcessor(), nullptr);
    f.panel()->edit (0.9f);
    EXPECT_TRUE (intentsOf<SetInternalPluginStateIntent> (f.sent).empty());
}

TEST (RackInstrumentPanel, AReportFromAPanelThatGoesNamesTheTrackItWasMadeFor)
{
    Fixture f;
    auto first = std::make_unique<FakeEngine>();
    f.host.setInstrumentSlot (f.slot (*first, first->getState()));
    first->value = 0.7f; // the engine followed a drag the store has not heard of
    f.panel()->pendingDrag = true;
    auto second = std::make_unique<FakeEngine>();
    auto other = f.slot (*second, second->getState());
    other.owner = RackOwner::track (9, 1);
    f.host.setInstrumentSlot (other);
    const auto edits = intentsOf<SetInternalPluginStateIntent> (f.sent);
    ASSERT_EQ (edits.size(), 1u);
    EXPECT_EQ (edits[0].owner.trackId, 7);
    EXPECT_FLOAT_EQ ((float) edits[0].state["v"], 0.7f);
    EXPECT_FALSE (edits[0].viewOnly);
}

TEST (RackInstrumentPanel, AHostedOrUnregisteredInstrumentHasNoPanel)
{
    Fixture f;
    auto engine = std::make_unique<FakeEngine>();
    f.host.setInstrumentSlot (f.slot (*engine, {}));
    ASSERT_NE (f.panel(), nullptr);
    auto v = f.slot (*engine, {});
    v.internalInstrumentId = "no_such_panel";
    f.host.setInstrumentSlot (v);
    EXPECT_EQ (f.panel(), nullptr);
    EXPECT_EQ (f.host.getPanelWidth(), 168);
}

namespace
{
juce::StringArray itemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (!it.getItem().isSeparator)
            texts.add (it.getItem().text);
    return texts;
}
} // namespace

// The slot's menu follows what it holds: an empty slot only loads; a hosted
// plug-in offers its outputs; a built-in instrument its reset, and its
// modulator source when it takes one. Each item reaches its hook.
TEST (RackInstrumentPanel, TheSlotMenuOffersWhatTheInstrumentHolds)
{
    struct Case
    {
        int instrumentKind;
        bool modulatorInput;
        const char* items;
    };
    const Case cases[] = {
        {0, false, "Load Instrument..."},
        {1, false, "Replace instrument...|Instrument outputs..."},
        {2, false, "Replace instrument...|Reset to defaults"},
        {2, true, "Replace instrument...|Modulator source...|Reset to defaults"},
    };
    for (const auto& c : cases)
    {
        Fixture f;
        auto engine = std::make_unique<FakeEngine>();
        auto v = f.slot (*engine, {});
        v.instrumentKind = c.instrumentKind;
        if (c.instrumentKind != 2)
            v.instrumentHandles = {};
        f.host.setInstrumentSlot (v);
        f.host.usesModulatorInput = c.modulatorInput;
        EXPECT_EQ (itemTexts (f.host.buildInstrumentMenu()).joinIntoString ("|"), c.items) << c.instrumentKind;
        f.host.setInstrumentSlot ({});
    }

    Fixture f;
    auto engine = std::make_unique<FakeEngine>();
    f.host.setInstrumentSlot (f.slot (*engine, {}));
    std::vector<int> called;
    f.host.onReplaceInstrument = [&] (juce::Rectangle<int>) { called.push_back (1); };
    f.host.onResetToDefaults = [&] { called.push_back (2); };
    f.host.onLoadInstrument = [&] { called.push_back (4); };
    f.host.onShowInstrumentOutputs = [&] (juce::Rectangle<int>) { called.push_back (5); };
    f.host.onShowModulatorSource = [&] (juce::Rectangle<int>) { called.push_back (6); };
    for (int result : {0, 1, 2, 4, 5, 6, 99})
        f.host.applyInstrumentMenuResult (result, {10, 10, 1, 1});
    EXPECT_EQ (called, (std::vector<int>{1, 2, 4, 5, 6}));
}
