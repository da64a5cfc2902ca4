/*
 * Follows a modulator state from an instrument's view model through the rack chain into a
 * modulator engine, and back out as an intent when the user edits it. The rig owns the chain and
 * records the intents it sends, while show() applies a model and returns the host of the
 * instrument cell. The tests then read the strip, the layout and the engine's configs directly.
 * This tells a silent restore, which only writes to the engine, from an edit, which is also
 * reported.
 */
#include "RackTestModels.h"

#include "rack/RackChainComponent.h"
#include "rack/RackSlotHost.h"
#include "realtime/ModulatorEngine.h"
#include "support/DesktopWindows.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using namespace RackTest;

namespace
{
struct InstrumentRig
{
    InstrumentRig()
    {
        VirodadTest::prepareDesktopForWindows();
        ThemePalette::resetToDefaultsForTesting();
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        chain = std::make_unique<RackChainComponent>();
        chain->onIntent = [this] (const RackIntent& i) { sent.push_back (i); };
        chain->setSize (1200, 260);
    }
    // The chain is torn down while look and sent are still alive. Left to member order, sent would
    // be destroyed first, although the chain's callback writes to it. The default look is cleared
    // here too, before look itself goes.
    ~InstrumentRig()
    {
        chain.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    // The explicit resized() lays the cells out for this model even though the chain's size has
    // not changed. Callers take the returned host anew after each model instead of keeping an
    // earlier pointer.
    RackSlotHost* show (const RackViewModel& v)
    {
        chain->setViewModel (v);
        chain->resized();
        return chain->findSlotHost (RackSlotKind::Instrument, 0);
    }

    CustomLookAndFeel look;
    std::unique_ptr<RackChainComponent> chain;
    std::vector<RackIntent> sent;
};

// Slots in the JSON count from 0, so this fills the third one. Its type 1 is what the engine later
// holds as oscillatorType. Either pointer may be null, as when a test needs no bridge.
RackViewModel hostedInstrumentWithModulators (ModulatorEngine* engine, VstModulationBridge* bridge)
{
    auto v = instrumentTrack (0, 0);
    v.instrument->modulatorsOpen = true;
    v.instrument->modulatorSlots = juce::JSON::parse (R"([{"slot": 2, "type": 1}])");
    v.instrument->instrumentHandles.modulatorEngine = engine;
    v.instrument->instrumentHandles.modulationBridge = bridge;
    return v;
}
} // namespace

// An instrument cell hosts the strip right of its sidebar column, restores
// the track's modulators without a report, writes them into the track's
// engine and reports an edit as the instrument's modulator state.
TEST (RackInstrumentModulators, TheStripSitsBesideTheSidebarAndReportsEdits)
{
    InstrumentRig rig;
    ModulatorEngine engine;
    auto* host = rig.show (hostedInstrumentWithModulators (&engine, nullptr));
    ASSERT_NE (host, nullptr);
    auto* strip = host->getModulatorStrip();
    ASSERT_NE (strip, nullptr);
    EXPECT_TRUE (strip->isExpanded());
    EXPECT_EQ (strip->getSlots()[2].type, 1);
    EXPECT_EQ (strip->getEngine(), &engine);
    EXPECT_EQ (engine.configs[2].type, (int) ModulatorConfig::oscillatorType);
    EXPECT_TRUE (intentsOf<SetModulatorStateIntent> (rig.sent).empty());

    // The slot buttons clear the sidebar; the plug-in button clears the strip.
    const int column = RackSidebarComponent::columnWidth;
    EXPECT_EQ (strip->slotButtonBounds (0).getX(), column + 4);
    EXPECT_GE (host->openPluginButton.getX(), column + strip->getModulatorAreaWidth (host->getHeight()));
    EXPECT_FALSE (host->sidebar.getBounds().intersects (strip->slotButtonBounds (0)));

    // A click on slot 3's button (as the user makes it) opens its column.
    const auto centre = strip->slotButtonBounds (2).getCentre().toFloat();
    // The event goes straight to the host's mouseDown without passing through a window, so its
    // position has to be in the host's own coordinates.
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, host, host, juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), 1,
                                  false);
    host->mouseDown (press);
    EXPECT_EQ (strip->getOpenSlot(), 2);
    EXPECT_EQ (strip->getModulatorAreaWidth (host->getHeight()), 140);
    EXPECT_GE (host->openPluginButton.getX(), column + 140);

    // This is the first edit of the test: opening the column above changed only the view. The
    // single report expected below therefore comes from this choice alone.
    strip->applyKindChoice (5, 2);
    const auto stored = intentsOf<SetModulatorStateIntent> (rig.sent);
    ASSERT_EQ (stored.size(), 1u);
    EXPECT_EQ (stored[0].slotKind, RackSlotKind::Instrument);
    EXPECT_EQ (engine.configs[5].type, (int) ModulatorConfig::envelopeType);
}

// Target on a hosted instrument opens the searchable list of its parameters.
TEST (RackInstrumentModulators, AHostedInstrumentsTargetOpensTheParameterPicker)
{
    InstrumentRig rig;
    ModulatorEngine engine;
    VstModulationBridge bridge;
    rig.chain->addToDesktop (0);
    auto* host = rig.show (hostedInstrumentWithModulators (&engine, &bridge));
    ASSERT_NE (host, nullptr);
    auto* strip = host->getModulatorStrip();
    ASSERT_NE (strip, nullptr);
    EXPECT_EQ (strip->modulationBridge.get(), &bridge);
    ASSERT_TRUE (strip->onTargetButtonClicked != nullptr);
    // One opened picker together with slot -1 shows that the click took the picker's route and did
    // not put a slot into connection mode as well.
    strip->onTargetButtonClicked (2);
    EXPECT_EQ (strip->getPickerOpenCount(), 1);
    EXPECT_EQ (strip->getConnectionModeSlot(), -1);
    // The menu is still open at this point and is closed before the chain loses its window.
    juce::PopupMenu::dismissAllActiveMenus();
    rig.chain->removeFromDesktop();
}

// A host handed another device lets the first engine keep its own slots;
// an empty instrument slot gets no strip at all.
TEST (RackInstrumentModulators, AnotherDevicesSlotsNeverReachTheFirstEngine)
{
    InstrumentRig rig;
    ModulatorEngine first, second;
    auto v = hostedInstrumentWithModulators (&first, nullptr);
    auto* host = rig.show (v);
    ASSERT_NE (host, nullptr);
    ASSERT_EQ (first.configs[2].type, (int) ModulatorConfig::oscillatorType);

    // Same track and slot, but another engine and other stored slots. The strip has to change
    // engines before it writes: otherwise the first engine would receive type 4 in slot 0 and lose
    // the oscillator in slot 2.
    v.instrument->instrumentHandles.modulatorEngine = &second;
    v.instrument->modulatorSlots = juce::JSON::parse (R"([{"slot": 0, "type": 4}])");
    host = rig.show (v);
    ASSERT_NE (host, nullptr);
    EXPECT_EQ (host->getModulatorStrip()->getEngine(), &second);
    EXPECT_EQ (first.configs[2].type, (int) ModulatorConfig::oscillatorType);
    EXPECT_EQ (first.configs[0].type, (int) ModulatorConfig::noType);
    EXPECT_EQ (second.configs[0].type, (int) ModulatorConfig::stepSequencerType);
    EXPECT_EQ (second.configs[2].type, (int) ModulatorConfig::noType);
    EXPECT_TRUE (intentsOf<SetModulatorStateIntent> (rig.sent).empty());

    auto empty = instrumentTrack (0, 0);
    empty.instrument->instrumentKind = 0;
    empty.instrument->pluginPath = {};
    RackChainComponent other;
    other.setSize (800, 260);
    other.setViewModel (empty);
    auto* emptyHost = other.findSlotHost (RackSlotKind::Instrument, 0);
    ASSERT_NE (emptyHost, nullptr);
    EXPECT_EQ (emptyHost->getModulatorStrip(), nullptr);
}
