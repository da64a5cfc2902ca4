#include "rack/RackSlotHost.h"

#include "RackTestModels.h"
#include "effects/editors/InternalEffectPresetManager.h"
#include "effects/editors/PresetFileReading.h"
#include "instruments/SfzInstrumentProcessor.h"
#include "realtime/ModulatorEngine.h"
#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/TemporaryHome.h"
#include "theme/ThemedDrawing.h"
#include "widgets/InstrumentPanelBase.h"
#include "widgets/PresetBar.h"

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

class FakePanel : public Virodad::RackHostedInstrumentPanel<FakeEngine>, public RackSidebarLiveryProvider
{
public:
    FakePanel()
    {
        // A slider two levels down, as real panels nest them in sections.
        addAndMakeVisible (section);
        section.addAndMakeVisible (nestedSlider);
    }
    std::vector<SlotColourStrip> getSidebarLivery() const override { return strips; }
    std::vector<SlotColourStrip> strips;
    juce::Component section;
    juce::Slider nestedSlider;
    // A drag whose end never came reports as the panel goes.
    ~FakePanel() override
    {
        if (pendingDrag)
            notifyParametersChanged();
    }
    bool pendingDrag = false;
    void edit (float v)
    {
        if (auto* e = liveEngine())
        {
            e->value = v;
            notifyParametersChanged();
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
        Virodad::InstrumentPanelRegistry::instance().add ({"livery_instrument", fakeWidth, [] {
            auto p = std::make_unique<FakePanel>();
            p->strips = {{juce::Colour (0xffff00ff), juce::Colour (0xffff00ff), 1.0f}};
            return p;
        }});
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
    // The instrument slot's panel the host installed.
    RackInstrumentPanel* pane() const { return host.getInstrumentPane(); }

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
    EXPECT_EQ (f.host.getSlotWidth(), fakeWidth);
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

// A built-in instrument without a registered panel keeps a built-in cell of
// the default width; a hosted plug-in returns the cell to its header.
TEST (RackInstrumentPanel, AnUnregisteredInstrumentShowsAPlaceholderAndAHostedOneItsHeader)
{
    Fixture f;
    auto engine = std::make_unique<FakeEngine>();
    f.host.setInstrumentSlot (f.slot (*engine, {}));
    ASSERT_NE (f.panel(), nullptr);
    auto v = f.slot (*engine, {});
    v.internalInstrumentId = "no_such_panel";
    f.host.setInstrumentSlot (v);
    EXPECT_EQ (f.panel(), nullptr);
    ASSERT_NE (f.pane(), nullptr);
    EXPECT_TRUE (f.pane()->builtInPanelShown);
    EXPECT_EQ (f.host.getSlotWidth(), 280);
    EXPECT_FALSE (f.host.openPluginButton.isVisible());

    auto hosted = f.slot (*engine, {});
    hosted.instrumentKind = 1;
    hosted.instrumentHandles.processor = nullptr;
    f.host.setInstrumentSlot (hosted);
    EXPECT_EQ (f.pane(), nullptr);
    EXPECT_EQ (f.host.getSlotWidth(), 168);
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
        bool modulatorInput, ownWindow;
        const char* items;
    };
    const Case cases[] = {
        {0, false, false, "Load Instrument..."},
        {1, false, true, "Replace instrument...|Instrument outputs..."},
        {2, false, false, "Replace instrument...|Reset to defaults"},
        {2, true, false, "Replace instrument...|Modulator source...|Reset to defaults"},
        {2, false, true, "Replace instrument...|Open in window|Open in Synth tab|Reset to defaults"},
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
        if (auto* pane = f.pane())
        {
            pane->offersModulatorSource = c.modulatorInput;
            pane->offersOwnWindow = c.ownWindow;
            pane->onOpenInWindow = [] {};
            pane->onOpenInSynthTab = [] {};
            EXPECT_EQ (itemTexts (pane->buildContextMenu()).joinIntoString ("|"), c.items) << c.instrumentKind;
        }
        else
        {
            // A hosted plug-in's cell is the host's own.
            EXPECT_EQ (c.instrumentKind, 1);
            EXPECT_EQ (itemTexts (RackSlotHost::buildHostedInstrumentMenu()).joinIntoString ("|"), c.items);
        }
    }

    Fixture f;
    auto engine = std::make_unique<FakeEngine>();
    f.host.setInstrumentSlot (f.slot (*engine, {}));
    ASSERT_NE (f.pane(), nullptr);
    auto& pane = *f.pane();
    std::vector<int> called;
    pane.onReplaceInstrument = [&] (juce::Rectangle<int>) { called.push_back (1); };
    pane.onResetToDefaults = [&] { called.push_back (2); };
    pane.onLoadInstrument = [&] { called.push_back (4); };
    pane.onShowInstrumentOutputs = [&] (juce::Rectangle<int>) { called.push_back (5); };
    pane.onChooseModulatorSource = [&] (juce::Rectangle<int>) { called.push_back (6); };
    pane.onOpenInWindow = [&] { called.push_back (7); };
    pane.onOpenInSynthTab = [&] { called.push_back (8); };
    for (int result : {0, 1, 2, 4, 5, 6, 7, 8, 99})
        pane.applyContextMenuResult (result, {10, 10, 1, 1});
    EXPECT_EQ (called, (std::vector<int>{1, 2, 4, 5, 6, 7, 8}));
    pane.onOpenInSynthTab = nullptr;
    pane.applyContextMenuResult (8, {10, 10, 1, 1}); // unset: nothing
    EXPECT_EQ (called.size(), 7u);
}

// The volume and pan knobs map to the track's instrument only when there is
// one on a track with an id; the knobs' edits leave as the gain and pan intents.
TEST (RackInstrumentPanel, TheOutputKnobsMapOnlyATracksInstrument)
{
    struct Case
    {
        juce::int64 trackId;
        int instrumentKind;
        const char* volume;
    };
    const Case cases[] = {
        {7, 2, "instrument/track/7/post-volume"},
        {0, 2, ""},
        {7, 0, ""},
    };
    for (const auto& c : cases)
    {
        Fixture f;
        auto engine = std::make_unique<FakeEngine>();
        auto v = f.slot (*engine, {});
        v.owner = RackOwner::track (c.trackId, 0);
        v.instrumentKind = c.instrumentKind;
        if (c.instrumentKind != 2)
            v.instrumentHandles = {};
        f.host.setInstrumentSlot (v);
        ASSERT_NE (f.pane(), nullptr);
        EXPECT_EQ (f.pane()->sidebar.mixKnob.getControllerTargetId(), juce::String (c.volume)) << c.trackId;
        EXPECT_EQ (f.pane()->sidebar.panKnob.parameterId, juce::String (c.trackId > 0 && c.instrumentKind != 0 ? "instrument-post-pan" : ""));
    }
    Fixture f;
    auto engine = std::make_unique<FakeEngine>();
    f.host.setInstrumentSlot (f.slot (*engine, {}));
    f.pane()->sidebar.mixKnob.setValue (-6.0, juce::sendNotificationSync);
    f.pane()->sidebar.panKnob.setValue (0.25, juce::sendNotificationSync);
    const auto gains = intentsOf<SetInstrumentOutputGainIntent> (f.sent);
    const auto pans = intentsOf<SetInstrumentOutputPanIntent> (f.sent);
    ASSERT_EQ (gains.size(), 1u);
    ASSERT_EQ (pans.size(), 1u);
    EXPECT_FLOAT_EQ (gains[0].gainDb, -6.0f);
    EXPECT_FLOAT_EQ (pans[0].pan, 0.25f);
}

// A muted track greys every slider of the panel, however deep; a panel with
// colours of its own paints them into the slot's title column.
TEST (RackInstrumentPanel, MuteReachesNestedSlidersAndAPanelsLiveryColoursTheColumn)
{
    Fixture f;
    auto engine = std::make_unique<FakeEngine>();
    auto v = f.slot (*engine, {});
    v.trackMuted = true;
    f.host.setInstrumentSlot (v);
    ASSERT_NE (f.panel(), nullptr);
    EXPECT_TRUE ((bool) f.panel()->nestedSlider.getProperties()[Virodad::ControlFlags::slotMuted]);
    v.trackMuted = false;
    f.host.setInstrumentSlot (v);
    EXPECT_FALSE ((bool) f.panel()->nestedSlider.getProperties()[Virodad::ControlFlags::slotMuted]);
    EXPECT_TRUE (f.pane()->livery.empty());

    v.internalInstrumentId = "livery_instrument";
    f.host.setInstrumentSlot (v);
    ASSERT_EQ (f.pane()->livery.size(), 1u);
    juce::Image image (juce::Image::ARGB, f.host.getWidth(), f.host.getHeight(), true);
    {
        juce::Graphics g (image);
        f.host.paintEntireComponent (g, false);
    }
    EXPECT_EQ (image.getPixelAt (3, f.host.getHeight() / 2), juce::Colour (0xffff00ff));
}

namespace
{
// A panel with a preset bar wired to its engine the way the built-in panels
// wire theirs; a new instrument starts from "Init".
class PresetPanel : public Virodad::RackHostedInstrumentPanel<FakeEngine>
{
public:
    PresetPanel()
    {
        addAndMakeVisible (presetBar);
        presetBar.getCurrentState = [this] { return liveEngine() != nullptr ? liveEngine()->getState() : juce::var(); };
        presetBar.onLoadState = [this] (const juce::var& preset) {
            if (auto* e = liveEngine())
            {
                e->setState (preset);
                notifyParametersChanged();
            }
        };
        presetBar.selectInitWhenEmpty = false;
        presetBar.loadSelectedPreset();
    }
    void refreshFromEngine() override {}
    void onMadeForNewInstrument() override { presetBar.selectPresetByName ("Init"); }
    PresetBar* getPresetBar() override { return &presetBar; }
    PresetBar presetBar{"test_preset_instrument", true};

private:
    void onEngineBound (FakeEngine*) override {}
    void onEngineTick (FakeEngine&) override {}
};

struct PresetFixture
{
    PresetFixture()
    {
        Virodad::InstrumentPanelRegistry::instance().add (
            {"test_preset_instrument", fakeWidth, [] { return std::make_unique<PresetPanel>(); }});
        // Written before any panel lists them.
        folder.createDirectory();
        folder.getChildFile ("Init.json").replaceWithText (R"({"v": 0.25})");
        folder.getChildFile ("Bare.json").replaceWithText (R"({"v": 0.75})");
        host.onIntent = [this] (const RackIntent& i) { sent.push_back (i); };
        host.setSize (700, 300);
    }
    InstrumentSlotViewModel slot (FakeEngine& engine, const juce::var& state, const char* modulators)
    {
        InstrumentSlotViewModel v;
        v.owner = RackOwner::track (4, 2);
        v.kind = RackSlotKind::Instrument;
        v.slotId = "instrument";
        v.name = "Fake";
        v.instrumentKind = 2;
        v.internalInstrumentId = "test_preset_instrument";
        v.internalState = state;
        v.modulatorsOpen = true;
        v.modulatorSlots = juce::JSON::parse (modulators);
        v.instrumentHandles.processor = &engine;
        v.instrumentHandles.modulatorEngine = &modulatorEngine;
        v.instrumentHandles.processorIdentity = (juce::int64) engine.getInstanceSerial();
        return v;
    }
    PresetPanel* panel() const { return dynamic_cast<PresetPanel*> (host.getInstrumentPanel()); }
    std::vector<SetModulatorStateIntent> modulatorIntents() const { return intentsOf<SetModulatorStateIntent> (sent); }
    int stripType (int slotIndex) const { return host.getModulatorStrip()->getSlots()[(size_t) slotIndex].type; }

    VirodadTest::TemporaryHome home;
    Virodad::ScopedInstalledPresetsRoot root{home.folder().getChildFile ("install/presets")};
    juce::File folder = getInternalEffectPresetFolder (InternalEffectPresetManager{"test_preset_instrument"});
    ModulatorEngine modulatorEngine;
    RackSlotHost host{RackSlotKind::Instrument};
    std::vector<RackIntent> sent;
};
} // namespace

// The built-in panels' preset bars keep the slot's modulators: a saved preset
// holds the strip beside the device state, loading it restores the strip and
// stores the array for the instrument slot, and a preset without modulators
// empties both.
TEST (RackInstrumentPanel, APanelsPresetsCarryTheSlotsModulators)
{
    PresetFixture f;
    auto engine = std::make_unique<FakeEngine>();
    engine->value = 0.5f;
    f.host.setInstrumentSlot (f.slot (*engine, engine->getState(), R"([{"slot": 2, "type": 1}])"));
    ASSERT_NE (f.panel(), nullptr);
    ASSERT_NE (f.host.getModulatorStrip(), nullptr);
    ASSERT_EQ (f.stripType (2), 1);
    auto& bar = f.panel()->presetBar;

    bar.savePreset ("Wobble", {});
    const auto saved = Virodad::readPresetFile (f.folder.getChildFile ("Wobble.json"));
    ASSERT_TRUE (saved.hasProperty ("modulators")) << juce::JSON::toString (saved);
    EXPECT_FLOAT_EQ ((float) saved["device"]["v"], 0.5f);
    ASSERT_TRUE (saved["modulators"].isArray());
    EXPECT_EQ ((int) saved["modulators"][0]["slot"], 2);

    // The user empties the strip and edits the sound; the store answers with both.
    engine->value = 0.1f;
    f.host.setInstrumentSlot (f.slot (*engine, engine->getState(), "[]"));
    ASSERT_EQ (f.stripType (2), 0);
    f.sent.clear();

    ASSERT_TRUE (bar.selectPresetByName ("Wobble"));
    EXPECT_FLOAT_EQ (engine->value, 0.5f);
    EXPECT_EQ (f.stripType (2), 1);
    auto stored = f.modulatorIntents();
    ASSERT_EQ (stored.size(), 1u);
    EXPECT_EQ (stored[0].slotKind, RackSlotKind::Instrument);
    EXPECT_EQ (stored[0].owner.trackIndex, 2);
    ASSERT_TRUE (stored[0].state.isArray());
    EXPECT_EQ ((int) stored[0].state[0]["type"], 1);
    EXPECT_EQ (intentsOf<SetInternalPluginStateIntent> (f.sent).size(), 1u);

    ASSERT_TRUE (bar.selectPresetByName ("Bare"));
    EXPECT_EQ (f.stripType (2), 0);
    stored = f.modulatorIntents();
    ASSERT_EQ (stored.size(), 2u);
    EXPECT_TRUE (stored[1].state.isArray());
    EXPECT_EQ (stored[1].state.size(), 0);
    VirodadTest::pumpMessages (20); // the posted rebinding finds its host
}

// A new instrument's "Init" is part of adding it: the slot's modulators stay
// and nothing but the instrument's state is reported; a preset bar of a
// panel that the rack let go no longer reaches the store.
TEST (RackInstrumentPanel, ANewInstrumentsInitLeavesTheModulatorsAlone)
{
    PresetFixture f;
    auto first = std::make_unique<FakeEngine>();
    f.host.setInstrumentSlot (f.slot (*first, first->getState(), R"([{"slot": 1, "type": 1}])"));
    ASSERT_EQ (f.stripType (1), 1);
    f.sent.clear();

    auto second = std::make_unique<FakeEngine>();
    f.host.setInstrumentSlot (f.slot (*second, {}, R"([{"slot": 1, "type": 1}])"));
    ASSERT_NE (f.panel(), nullptr);
    EXPECT_FLOAT_EQ (second->value, 0.25f); // "Init" was loaded
    EXPECT_EQ (f.stripType (1), 1);
    EXPECT_TRUE (f.modulatorIntents().empty());
    const auto edits = intentsOf<SetInternalPluginStateIntent> (f.sent);
    ASSERT_EQ (edits.size(), 1u);
    EXPECT_TRUE (edits[0].viewOnly);

    // Loaded by the user afterwards, "Init" is a preset like any other.
    ASSERT_TRUE (f.panel()->presetBar.selectPresetByName ("Init"));
    EXPECT_EQ (f.modulatorIntents().size(), 1u);
}

namespace
{
// The items of the pop-up menus on screen, read through their accessibility
// handlers as a screen reader would.
std::vector<juce::AccessibilityHandler*> shownMenuItems()
{
    std::vector<juce::AccessibilityHandler*> items;
    auto& desktop = juce::Desktop::getInstance();
    // The menu's window class is JUCE's own; its children are the items.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); juce::String (typeid (*window).name()).contains ("MenuWindow"))
            for (auto* item : window->getChildren())
                if (auto* h = item->getAccessibilityHandler())
                    items.push_back (h);
    return items;
}

void click (juce::Component& c)
{
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    c.mouseDown (VirodadTest::mouseEventOn (c, centre, left));
    c.mouseUp (VirodadTest::mouseEventOn (c, centre, left));
}

void rightPress (juce::Component& c)
{
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    c.mouseDown (VirodadTest::mouseEventOn (c, centre, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
}

InstrumentSlotViewModel emptySlot()
{
    InstrumentSlotViewModel v;
    v.owner = RackOwner::track (7, 0);
    v.kind = RackSlotKind::Instrument;
    v.slotId = "instrument";
    return v;
}
} // namespace

// An empty instrument cell in a window: its image and the invisible name
// button over the title column open the editor; a right press on either
// offers only "Load Instrument...", which asks for an instrument.
TEST (RackInstrumentPanel, AnEmptyCellsImageAndNameOpenTheEditorAndTheirMenuOnlyLoads)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    for (bool onName : {false, true})
    {
        SCOPED_TRACE (onName ? "name button" : "image button");
        Fixture f;
        f.host.setInstrumentSlot (emptySlot());
        auto* pane = f.pane();
        ASSERT_NE (pane, nullptr);
        f.host.addToDesktop (0);
        f.host.setVisible (true);
        EXPECT_TRUE (pane->instrumentImageButton.isShowing());
        EXPECT_TRUE (pane->instrumentImageButton.getNormalImage().isValid());
        EXPECT_TRUE (pane->nameButton.isVisible());
        EXPECT_EQ (pane->nameButton.getAlpha(), 0.0f);
        EXPECT_FALSE (pane->showPluginButton.isVisible()); // nothing to show without an instrument
        EXPECT_FALSE (pane->sfzPanel.isVisible());
        juce::Component& target = onName ? (juce::Component&) pane->nameButton : pane->instrumentImageButton;

        click (target);
        const auto opens = intentsOf<ToggleEditorIntent> (f.sent);
        ASSERT_EQ (opens.size(), 1u);
        EXPECT_TRUE (opens[0].ensureOpen);

        rightPress (target);
        // Read at once: without a window manager the program is never in the
        // foreground, and JUCE closes a later menu on its first tick.
        auto items = shownMenuItems();
        ASSERT_EQ (items.size(), 1u);
        EXPECT_EQ (items[0]->getTitle(), "Load Instrument...");
        // The right press did not press the button.
        EXPECT_EQ (intentsOf<ToggleEditorIntent> (f.sent).size(), 1u);
        if (onName)
        {
            // Chosen, it asks for an instrument.
            items[0]->getActions().invoke (juce::AccessibilityActionType::press);
            VirodadTest::pumpMessagesUntil ([&] { return !intentsOf<ReplaceSlotIntent> (f.sent).empty(); }, 2000);
            EXPECT_EQ (intentsOf<ReplaceSlotIntent> (f.sent).size(), 1u);
        }
        else
        {
            // Dismissed, nothing happens.
            juce::PopupMenu::dismissAllActiveMenus();
            VirodadTest::pumpMessages (100);
            EXPECT_TRUE (intentsOf<ReplaceSlotIntent> (f.sent).empty());
        }
        juce::PopupMenu::dismissAllActiveMenus();
        VirodadTest::pumpMessages (100);
        f.host.removeFromDesktop();
    }
}

// The empty cell's image (centred in its 36 px band), "Show VST" and title
// column for a few sizes.
TEST (RackInstrumentPanel, TheEmptyCellLaysOutItsImageAndButtonsByItsSize)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> image, showPlugin;
    };
    const Case cases[] = {
        {120, 300, {55, 8, 32, 32}, {28, 48, 86, 242}},
        {200, 340, {95, 8, 32, 32}, {28, 48, 166, 282}},
        {30, 20, {10, -5, 32, 32}, {28, 16, 0, 0}},
        {8, 8, {-12, -12, 32, 32}, {6, 4, 0, 0}},
    };
    for (const auto& c : cases)
    {
        RackInstrumentPanel pane;
        pane.hasInstrument = true;
        pane.setSize (c.w, c.h);
        pane.resized();
        EXPECT_EQ (pane.instrumentImageButton.getBounds(), c.image) << c.w << "x" << c.h;
        EXPECT_EQ (pane.showPluginButton.getBounds(), c.showPlugin) << c.w << "x" << c.h;
        const int top = pane.titleTop > 0 ? pane.titleTop : 26;
        const int bottom = pane.titleBottom > 0 ? pane.titleBottom : c.h - 40;
        EXPECT_EQ (pane.nameButton.getBounds(), juce::Rectangle<int> (2, top, 22, juce::jmax (0, bottom - top)));
    }
}

// An SFZ track's cell shows the panel's own SFZ panel bound to its player;
// another built-in instrument or an empty slot hides and unbinds it.
TEST (RackInstrumentPanel, TheSfzPanelShowsForAnSfzTrackAndHidesOtherwise)
{
    Fixture f;
    SfzInstrumentConfig config;
    config.id = "rack_sfz_test";
    config.displayName = "Piano";
    config.variants = {{"Original", "a.sfz"}};
    config.findSfzFile = [] (const juce::String&) { return juce::File(); };
    SfzInstrumentProcessor sfz (config);
    FakeEngine engine;
    auto v = f.slot (engine, {});
    v.name = "Piano";
    v.internalInstrumentId = "rack_sfz_test";
    v.instrumentHandles.processor = &sfz;
    f.host.setInstrumentSlot (v);
    auto* pane = f.pane();
    ASSERT_NE (pane, nullptr);
    EXPECT_TRUE (pane->sfzPanel.isVisible());
    EXPECT_EQ (pane->sfzPanel.getBoundProcessor(), &sfz);
    EXPECT_EQ (f.host.getInstrumentPanel(), &pane->sfzPanel);
    EXPECT_EQ (pane->sfzPanel.getBounds(), juce::Rectangle<int> (26, 2, pane->getWidth() - 30, pane->getHeight() - 6));
    EXPECT_FALSE (pane->instrumentImageButton.isVisible());
    // An edit on it reaches the store as the slot's instrument state.
    pane->sfzPanel.reverbKnob.setValue (0.9, juce::sendNotificationSync);
    EXPECT_EQ (intentsOf<SetInternalPluginStateIntent> (f.sent).size(), 1u);

    f.host.setInstrumentSlot (f.slot (engine, {}));
    EXPECT_FALSE (pane->sfzPanel.isVisible());
    EXPECT_EQ (pane->sfzPanel.getBoundProcessor(), nullptr);
    ASSERT_NE (f.panel(), nullptr);
    EXPECT_TRUE (f.panel()->isVisible());

    f.host.setInstrumentSlot (emptySlot());
    EXPECT_EQ (f.pane(), pane);
    EXPECT_FALSE (pane->sfzPanel.isVisible());
    EXPECT_EQ (f.host.getInstrumentPanel(), nullptr);
    EXPECT_TRUE (pane->instrumentImageButton.isVisible());
}

// The panel's own sidebar acts on the slot: its modulator button opens the
// host's strip beside it and says so once; its collapse button folds the
// cell and says so; the store's answer brings neither back as a request.
TEST (RackInstrumentPanel, ItsSidebarOpensTheHostsStripAndFoldsTheCell)
{
    Fixture f;
    auto engine = std::make_unique<FakeEngine>();
    auto v = f.slot (*engine, {});
    f.host.setInstrumentSlot (v);
    auto* pane = f.pane();
    ASSERT_NE (pane, nullptr);
    const int closedWidth = f.host.getSlotWidth();

    click (pane->sidebar.modulatorButton);
    auto opens = intentsOf<SetModulatorsOpenIntent> (f.sent);
    ASSERT_EQ (opens.size(), 1u);
    EXPECT_TRUE (opens[0].open);
    ASSERT_NE (f.host.getModulatorStrip(), nullptr);
    EXPECT_TRUE (f.host.getModulatorStrip()->isExpanded());
    EXPECT_GT (f.host.getSlotWidth(), closedWidth);
    EXPECT_TRUE (pane->sidebar.modulatorButton.toggledOn);
    v.modulatorsOpen = true;
    f.host.setInstrumentSlot (v);
    EXPECT_EQ (intentsOf<SetModulatorsOpenIntent> (f.sent).size(), 1u);

    click (pane->sidebar.collapseButton);
    auto folds = intentsOf<ToggleCollapsedIntent> (f.sent);
    ASSERT_EQ (folds.size(), 1u);
    EXPECT_TRUE (folds[0].collapsed);
    EXPECT_TRUE (pane->isCollapsed());
    EXPECT_EQ (f.host.getSlotWidth(), ModulatableSlotComponent::getCollapsedWidth());
    v.collapsed = true;
    f.host.setInstrumentSlot (v);
    EXPECT_EQ (intentsOf<ToggleCollapsedIntent> (f.sent).size(), 1u);
    // A left press on the folded cell opens it again.
    click (*pane);
    EXPECT_FALSE (pane->isCollapsed());
    EXPECT_EQ (intentsOf<ToggleCollapsedIntent> (f.sent).size(), 2u);
}

// Folded, the cell keeps its volume and pan knobs in its column; a fold or a
// strip opened through the slot base runs the cell's own steps, and opening
// the strip reports the layout once more after the cell laid itself out.
TEST (RackInstrumentPanel, AFoldedCellKeepsItsKnobsAndTheBasesCallsRunItsSteps)
{
    Fixture f;
    auto engine = std::make_unique<FakeEngine>();
    auto v = f.slot (*engine, {});
    f.host.setInstrumentSlot (v);
    auto* pane = f.pane();
    ASSERT_NE (pane, nullptr);

    int layouts = 0;
    auto earlier = pane->onLayoutChanged;
    pane->onLayoutChanged = [&]
    {
        ++layouts;
        if (earlier)
            earlier();
    };
    ModulatableSlotComponent& base = *pane;
    base.setModulatorsOpen (true);
    EXPECT_TRUE (pane->sidebar.modulatorButton.toggledOn);
    EXPECT_EQ (layouts, 2);

    base.setCollapsed (true);
    EXPECT_EQ (pane->sidebar.collapseButton.text, ">");
    EXPECT_TRUE (pane->sidebar.mixKnob.isVisible());
    EXPECT_TRUE (pane->sidebar.panKnob.isVisible());
    pane->onLayoutChanged = earlier;
}

// With the modulators open the cell draws its title column again over its
// children, divider line from the top down, and leaves the sidebar's knobs,
// their labels and its buttons showing.
TEST (RackInstrumentPanel, OpenModulatorsRedrawTheColumnOverTheChildrenAroundTheKnobs)
{
    Fixture f;
    auto engine = std::make_unique<FakeEngine>();
    auto v = f.slot (*engine, {});
    auto picture = [&] (bool open)
    {
        v.modulatorsOpen = open;
        f.host.setInstrumentSlot (v);
        auto* pane = f.pane();
        return pane->createComponentSnapshot (pane->getLocalBounds(), true, 1.0f);
    };
    const auto closed = picture (false);
    const auto open = picture (true);
    auto* pane = f.pane();
    ASSERT_NE (pane, nullptr);
    ASSERT_TRUE (pane->areModulatorsOpen());
    const juce::Colour divider (0xff252525);
    EXPECT_EQ (open.getPixelAt (24, 12), divider) << "the divider runs from the top";
    EXPECT_NE (closed.getPixelAt (24, 12), divider) << "the frame's divider starts under the header";

    auto& sidebar = pane->sidebar;
    ASSERT_TRUE (sidebar.mixKnob.isVisible());
    juce::RectangleList<int> knobs;
    sidebar.addKnobAreas (knobs, 0);
    int differing = 0;
    for (const auto* shown : {static_cast<const juce::Component*> (&sidebar.mixKnob), static_cast<const juce::Component*> (&sidebar.muteButton)})
    {
        const auto b = shown->getBounds() + sidebar.getPosition();
        for (int y = b.getY(); y < b.getBottom(); ++y)
            for (int x = b.getX(); x < b.getRight(); ++x)
                differing += open.getPixelAt (x, y) != closed.getPixelAt (x, y) ? 1 : 0;
    }
    EXPECT_EQ (differing, 0) << "the knobs and buttons show through";
    EXPECT_TRUE (knobs.containsRectangle (sidebar.mixKnob.getBounds()));
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("instrument-cell-modulators-open.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (open.rescaled (open.getWidth() * 3, open.getHeight() * 3), out);
    }
}

// "Show VST" with the window closed opens it 50 ms later, once however often
// it is clicked meanwhile, and not at all when the panel went; with the
// window open it asks at once.
TEST (RackInstrumentPanel, ShowVstOpensTheWindowOnceAfterAShortDelay)
{
    int opens = 0;
    {
        RackInstrumentPanel pane;
        pane.hasInstrument = true;
        pane.setSize (200, 300);
        pane.onOpenEditor = [&] { ++opens; };
        click (pane.showPluginButton);
        click (pane.showPluginButton);
        EXPECT_EQ (opens, 0);
        EXPECT_FALSE (pane.showPluginButton.isEnabled());
        VirodadTest::pumpMessagesUntil ([&] { return opens > 0; }, 1000);
        VirodadTest::pumpMessages (100);
        EXPECT_EQ (opens, 1);

        pane.pluginWindowOpen = true;
        click (pane.showPluginButton);
        EXPECT_EQ (opens, 2);

        pane.pluginWindowOpen = false;
        pane.showPluginButton.setEnabled (true);
        click (pane.showPluginButton);
    }
    VirodadTest::pumpMessages (120); // the panel is gone: nothing
    EXPECT_EQ (opens, 2);
}

// An SFZ player's cell takes the size its configuration gives the panel, or
// 280 when it gives none.
TEST (RackInstrumentPanel, AnSfzCellTakesItsPlayersPanelSize)
{
    struct Case
    {
        int configured, expected;
    } cases[] = {{560, 560}, {330, 330}, {0, 280}};
    for (const auto& c : cases)
    {
        Fixture f;
        SfzInstrumentConfig config;
        config.id = "rack_sfz_size_test";
        config.displayName = "Kit";
        config.variants = {{"Original", "a.sfz"}};
        config.findSfzFile = [] (const juce::String&) { return juce::File(); };
        config.panelHeight = c.configured;
        SfzInstrumentProcessor sfz (config);
        FakeEngine engine;
        auto v = f.slot (engine, {});
        v.internalInstrumentId = "rack_sfz_size_test";
        v.instrumentHandles.processor = &sfz;
        f.host.setInstrumentSlot (v);
        ASSERT_NE (f.pane(), nullptr);
        EXPECT_EQ (f.pane()->getPanelWidth(), c.expected) << c.configured;
    }
}
