/*
 * Drives RackModulatorPanelController through its connection mode against a host with two small
 * knob panels, and checks the connections each slot ends up holding. Most tests hand a component
 * straight to handleConnectionClick, while the first goes through the shared overlay and its mouse
 * and key handlers. The rest covers what happens to a connection afterwards: rebinding by id when
 * knobs are rebuilt or moved, depth shared by several slots, and parameters of a hosted plug-in
 * that have no knob. Session and overlay are shared objects reached through ModulatorDrag, so a
 * test can read the state that the strip puts there.
 */
#include "rack/ModulatorDrag.h"
#include "rack/RackModulatorPanelController.h"
#include "support/CapturingLogger.h"
#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/QuietProcessor.h"
#include "widgets/AutomationParamSelectorComponent.h"
#include "widgets/MappedKnob.h"

#include <gtest/gtest.h>

using namespace RackSlotStyle;

namespace
{
// A test host with two candidate roots: the device's panel and a second
// panel, each with knobs named by their modulation ids.
struct Panel : juce::Component
{
    std::vector<std::unique_ptr<MappedKnob>> knobs;
    // The knob is held by pointer, so the returned reference stays valid when later calls make the
    // vector grow. Knobs stand in a row 40 pixels apart: the third gets x = 10 + 40 * 2 = 90.
    MappedKnob& add (const juce::String& id)
    {
        auto& k = *knobs.emplace_back (std::make_unique<MappedKnob>());
        k.modulationParameterId = id;
        addAndMakeVisible (k);
        k.setBounds (10 + 40 * ((int) knobs.size() - 1), 10, 36, 36);
        return k;
    }
    // Returns the first match in the order of adding, or null. The id is read at the time of the
    // call, so a knob whose id was changed is found under its new one.
    MappedKnob* find (const juce::String& id)
    {
        for (auto& k : knobs)
            if (k->modulationParameterId == id)
                return k.get();
        return nullptr;
    }
};

// Joins host, panels, engine and strip, with slots 0 and 1 set to Oscillator so that both can take
// connections at once.
struct Rig
{
    juce::Component host;
    std::unique_ptr<Panel> device = std::make_unique<Panel>(), other = std::make_unique<Panel>();
    ModulatorEngine engine;
    std::unique_ptr<RackModulatorPanelController> strip;
    // Counts calls of onModulatorsChanged. The callback is set before the kinds are chosen, so the
    // count need not be zero when a test starts; tests compare it with a value read just before
    // the step they check.
    int reports = 0;

    Rig()
    {
        host.setSize (600, 200);
        host.setVisible (true);
        for (auto* p : {device.get(), other.get()})
        {
            host.addAndMakeVisible (*p);
            // The panels lie side by side without overlap: device covers x 40 to 320, other 320 to
            // 600, which is the host's right edge.
            p->setBounds (p == device.get() ? 40 : 320, 0, 280, 200);
        }
        device->add ("drive");
        device->add ("wow");
        other->add ("gain");
        strip = std::make_unique<RackModulatorPanelController> (&host);
        strip->setModulationHost (&engine);
        strip->onModulatorsChanged = [this] (const juce::var&) { ++reports; };
        strip->applyKindChoice (0, Oscillator);
        strip->applyKindChoice (1, Oscillator);
    }
    // The order matters: a connection's scopeRootIndex is a position in this list, 0 for device
    // and 1 for other. The list is built afresh on each call, so it follows a test that replaces a
    // panel.
    std::vector<juce::Component*> roots() { return {device.get(), other.get()}; }
    // Enters the mode anew each time, because a handled click leaves it. The component goes
    // directly to the strip, so neither its position nor a mouse event plays a part.
    void click (int slot, juce::Component* c)
    {
        strip->enterConnectionMode (slot, false, roots());
        strip->handleConnectionClick (c, nullptr);
    }
    // The strip goes first, while host, panels and engine still exist, and the pump then lets
    // messages it left behind run before those members are destroyed.
    ~Rig() { strip.reset(); VirodadTest::pumpMessages (5); }
};
} // namespace

TEST (ModulatorConnections, OneClickConnectsAndTheNextDisconnects)
{
    Rig rig;
    auto* drive = rig.device->find ("drive");
    auto* gain = rig.other->find ("gain");
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    rig.host.addToDesktop (0);
    rig.strip->enterConnectionMode (0, false, rig.roots());
    EXPECT_EQ (rig.strip->getConnectionModeSlot(), 0);
    // A reference, not a copy: the checks below read the same session after it has ended and again
    // after the next one has begun.
    const auto& session = ModulatorDrag::session();
    EXPECT_TRUE (session.active);
    EXPECT_EQ (session.source.getComponent(), &rig.host);
    EXPECT_EQ (session.candidates.size(), 2u);
    auto& overlay = ModulatorDrag::overlay();
    EXPECT_EQ (overlay.getParentComponent(), &rig.host);
    // The overlay hands a press on the knob to the strip.
    const auto at = overlay.getLocalPoint (drive, drive->getLocalBounds().getCentre()).toFloat();
    overlay.mouseDown (VirodadTest::mouseEventOn (overlay, at));
    ASSERT_EQ (rig.strip->getSlots()[0].connections.size(), 1u);
    EXPECT_EQ (rig.strip->getSlots()[0].connections[0].paramId, "drive");
    EXPECT_EQ (rig.strip->getSlots()[0].connections[0].scopeRootIndex, 0);
    EXPECT_EQ (rig.strip->getConnectionTarget (0, 0), drive);
    EXPECT_TRUE (drive->hasOwnedModulator);
    // Taking a target also ends the mode: -1 means that no slot is waiting, and the overlay has
    // left the host.
    EXPECT_EQ (rig.strip->getConnectionModeSlot(), -1);
    EXPECT_FALSE (session.active);
    EXPECT_EQ (overlay.getParentComponent(), nullptr);

    // The slot's connection is offered as connected in the next session;
    // Escape cancels it and the strip lets go of the slot.
    rig.strip->enterConnectionMode (0, false, rig.roots());
    ASSERT_EQ (session.existing.size(), 1u);
    EXPECT_EQ (session.existing[0].component.getComponent(), drive);
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (rig.strip->getConnectionModeSlot(), -1);
    EXPECT_EQ (rig.strip->getSlots()[0].connections.size(), 1u);

    // A second target joins the first instead of replacing it. Its root index is 1 because gain
    // sits in the second panel.
    rig.click (0, gain);
    ASSERT_EQ (rig.strip->getSlots()[0].connections.size(), 2u);
    EXPECT_EQ (rig.strip->getSlots()[0].connections[1].scopeRootIndex, 1);

    // A click on a connected knob removes that connection. The list closes up, so gain moves from
    // index 1 to index 0, and drive loses its mark since no other slot feeds it.
    rig.click (0, drive);
    ASSERT_EQ (rig.strip->getSlots()[0].connections.size(), 1u);
    EXPECT_EQ (rig.strip->getSlots()[0].connections[0].paramId, "gain");
    EXPECT_FALSE (drive->hasOwnedModulator);
}

TEST (ModulatorConnections, ANinthIsRefusedAndStripKnobsAreNeverTargets)
{
    Rig rig;
    // Seven more knobs beside drive and wow make nine, one above the limit of eight connections
    // per slot.
    for (int i = 0; i < 7; ++i)
        rig.device->add ("p" + juce::String (i));
    for (auto& k : rig.device->knobs)
        rig.click (0, k.get());
    EXPECT_EQ (rig.strip->getSlots()[0].connections.size(), 8u);
    // A knob under the other root is refused as well, so the limit counts the slot's connections
    // over both panels together.
    rig.click (0, rig.other->find ("gain"));
    EXPECT_EQ (rig.strip->getSlots()[0].connections.size(), 8u);

    auto& own = rig.other->add ("strength");
    own.notModulatable = true;
    const int before = rig.reports;
    // Slot 1 is still empty, so the full slot 0 cannot be the cause of this refusal. A refused
    // knob changes nothing and sends no report, yet the mode still ends.
    rig.click (1, &own);
    EXPECT_TRUE (rig.strip->getSlots()[1].connections.empty());
    EXPECT_EQ (rig.reports, before);
    EXPECT_EQ (rig.strip->getConnectionModeSlot(), -1);
}

TEST (ModulatorConnections, ARebuiltPanelIsReboundByIdWithoutReport)
{
    VirodadTest::CapturingLogger log;
    Rig rig;
    rig.click (0, rig.device->find ("wow"));
    const auto saved = rig.strip->getModulatorsAsVar();

    // The panel is rebuilt: new knobs, the same ids.
    rig.device = std::make_unique<Panel>();
    // Assigning the new panel destroyed the old one with its knobs, so the connection can only
    // come back through the saved state and the ids.
    rig.host.addAndMakeVisible (*rig.device);
    rig.device->add ("drive");
    auto& wow = rig.device->add ("wow");
    rig.strip->setModulatorsFromVar (saved);
    // Restoring comes first, as it brings back the connections whose ids this call looks up under
    // the given roots.
    rig.strip->rebindConnectionTargets (rig.roots());
    EXPECT_EQ (rig.strip->getConnectionTarget (0, 0), &wow);
    EXPECT_TRUE (wow.hasOwnedModulator);
    // This is the strip's own count of wrong targets, not the rig's count of changes. A rebuilt
    // panel is an ordinary event, so neither the count nor the log may show one.
    EXPECT_EQ (rig.strip->getReportCount(), 0);
    EXPECT_EQ (log.linesContaining ("modulator_wrong_ui_target").size(), 0);
}

TEST (ModulatorConnections, AStaleLiveTargetIsReportedOnce)
{
    VirodadTest::CapturingLogger log;
    Rig rig;
    auto* drive = rig.device->find ("drive");
    rig.click (0, drive);
    // The old knob now drives another parameter; a new one took "drive".
    drive->modulationParameterId = "tone";
    auto& fresh = rig.device->add ("drive");
    // The first call finds a live knob whose id is now "tone", logs it and moves the connection to
    // the new "drive" knob. The second finds a matching target, so the log keeps a single line.
    rig.strip->validateConnectionTargets();
    rig.strip->validateConnectionTargets();
    EXPECT_EQ (rig.strip->getConnectionTarget (0, 0), &fresh);
    const auto lines = log.linesContaining ("modulator_wrong_ui_target");
    ASSERT_EQ (lines.size(), 1);
    // Slots are numbered from one in the log: index 0 appears as "Slot: 1".
    EXPECT_TRUE (lines[0].contains ("Slot: 1\nParam: drive\nReason: Target component did not match its parameter id"));
    EXPECT_TRUE (lines[0].contains ("Actual target: tone\nExpected target: drive"));
}

TEST (ModulatorConnections, DepthsShowAndFollowADragOnAKnobFedByTwoSlots)
{
    Rig rig;
    auto* drive = rig.device->find ("drive");
    rig.click (0, drive);
    rig.click (1, drive);
    rig.strip->slot (0).connections[0].depth = 0.5f;
    rig.strip->slot (1).connections[0].depth = -0.25f;
    rig.engine.configs[0].output = 1.0f;
    rig.engine.configs[1].output = 1.0f;
    // Depths and outputs were written directly into slots and engine, so the knob shows them only
    // after this refresh. It shows slot 0's 0.5, not the sum 0.5 - 0.25 = 0.25.
    rig.strip->refreshNow();
    EXPECT_FLOAT_EQ (drive->getOwnedModulatorDepth(), 0.5f);
    EXPECT_TRUE (drive->isOwnedModulationActive());

    const int before = rig.reports;
    // One drag sets the connections of both slots to 0.8, so slot 1 loses its own -0.25, and its
    // strength follows. The two changes together give one report.
    rig.strip->applyKnobDepth (drive, 0.8f);
    EXPECT_FLOAT_EQ (rig.strip->getSlots()[0].connections[0].depth, 0.8f);
    EXPECT_FLOAT_EQ (rig.strip->getSlots()[1].connections[0].depth, 0.8f);
    EXPECT_FLOAT_EQ (rig.strip->getSlots()[1].strength, 0.8f);
    EXPECT_EQ (rig.reports, before + 1);
    // A step of 0.00001 counts as no change, so a drag that hardly moves does not send further
    // reports.
    rig.strip->applyKnobDepth (drive, 0.80001f);
    EXPECT_EQ (rig.reports, before + 1);
}

TEST (ModulatorConnections, APluginOnlyDeviceOpensTheParameterPicker)
{
    Rig rig;
    VstModulationBridge bridge;
    rig.strip->modulationBridge = {&bridge, bridge.aliveToken};
    rig.host.addToDesktop (0);
    // With a bridge set, the mode opens the picker instead of waiting for a click, even though the
    // roots hold knobs. No slot stays in connection mode meanwhile.
    rig.strip->enterConnectionMode (0, false, rig.roots());
    EXPECT_EQ (rig.strip->getPickerOpenCount(), 1);
    EXPECT_EQ (rig.strip->getConnectionModeSlot(), -1);
    juce::PopupMenu::dismissAllActiveMenus();

    // The same call connects and, on the second use, disconnects. The connection has no target
    // component because a hosted parameter has no knob in the panels.
    rig.strip->toggleHostedParameter (0, "vst:3");
    ASSERT_EQ (rig.strip->getSlots()[0].connections.size(), 1u);
    EXPECT_EQ (rig.strip->getConnectionTarget (0, 0), nullptr);
    rig.strip->toggleHostedParameter (0, "vst:3");
    EXPECT_TRUE (rig.strip->getSlots()[0].connections.empty());
    // An id that belongs to a knob is not accepted as a hosted parameter, so nothing is added.
    rig.strip->toggleHostedParameter (0, "drive");
    EXPECT_TRUE (rig.strip->getSlots()[0].connections.empty());
    // The bridge is declared after the rig and so is destroyed before it; the strip must let go of
    // it first.
    rig.strip->modulationBridge = {};
    rig.host.removeFromDesktop();
}

// The picker offers what the bridge's table can drive, and decides among
// those whether the plug-in marks anything automatable: a parameter beyond the
// table that is marked so does not hide the unmarked ones inside it.
TEST (ModulatorConnections, ThePickerDecidesWhatIsOfferedWithinTheModulationTable)
{
    struct Plugin : VirodadTest::QuietProcessor<>
    {
        Plugin()
        {
            // Only "Param 2" is marked automatable, and it is the one the shortened table below
            // leaves out.
            for (int i = 0; i < 3; ++i)
                addParameter (new juce::AudioParameterFloat (
                    juce::ParameterID {"p" + juce::String (i), 1}, "Param " + juce::String (i),
                    juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f,
                    juce::AudioParameterFloatAttributes().withAutomatable (i == 2)));
        }
        const juce::String getName() const override { return "Shorter"; }
    } plugin;
    Rig rig;
    VstModulationBridge bridge;
    bridge.bind (&plugin);
    ASSERT_EQ (bridge.targets.size(), 3u);
    // Judged over the whole plug-in, the mark on Param 2 would hide Params 0 and 1 and leave
    // nothing to offer. Judged within the table, no entry is marked, so both are offered.
    bridge.targets.resize (2); // a table that reaches only the first two
    rig.strip->modulationBridge = {&bridge, bridge.aliveToken};
    rig.host.addToDesktop (0);
    rig.strip->enterConnectionMode (0, false, rig.roots());
    AutomationParamSelectorComponent* picker = nullptr;
    // The picker opens through the message loop, so the test pumps for up to two seconds; the
    // condition also stores the pointer used below.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return (picker = AutomationParamSelectorComponent::getOpenPicker()) != nullptr; }, 2000))
        << "the picker opened, not the no-parameters notice";
    juce::StringArray items;
    for (const auto& e : picker->getEntries())
        if (e.kind == 2)
            items.add (e.label);
    EXPECT_EQ (items.joinIntoString ("|"), "Param 0|Param 1");
    if (auto* box = picker->findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
    // Waits for the picker to close before the bridge is taken from the strip and unbound from the
    // plug-in.
    VirodadTest::pumpMessagesUntil ([] { return AutomationParamSelectorComponent::getOpenPicker() == nullptr; }, 2000);
    juce::PopupMenu::dismissAllActiveMenus();
    rig.strip->modulationBridge = {};
    bridge.unbind();
    rig.host.removeFromDesktop();
}

// Finding a control by id: the named root first (visible up to it), the
// others only with the any-root permission; hidden or not-modulatable knobs
// never count.
TEST (ModulatorConnections, KnobsAreFoundByIdUnderTheNamedRootOrWithPermission)
{
    Rig rig;
    auto& twin = rig.other->add ("drive"); // the same id in the second root
    auto& hidden = rig.other->add ("tone");
    hidden.setVisible (false);
    auto& strips = rig.device->add ("rate");
    strips.notModulatable = true;
    const auto roots = rig.roots();
    struct Case
    {
        const char* id;
        int root;
        bool anyRoot;
        juce::Component* expected;
    };
    // The two "drive" cases show that the named root decides between equal ids. "gain" lies
    // outside root 0 and needs the permission, which also works with root -1, where no root is
    // named. The hidden "tone", the not-modulatable "rate" and the empty id give null even with
    // the permission.
    for (const auto& c : {Case{"drive", 0, false, rig.device->find ("drive")}, Case{"drive", 1, false, &twin},
                          Case{"gain", 0, false, nullptr}, Case{"gain", 0, true, rig.other->find ("gain")},
                          Case{"gain", -1, true, rig.other->find ("gain")}, Case{"tone", 1, true, nullptr},
                          Case{"rate", 0, true, nullptr}, Case{"", 0, true, nullptr}})
        EXPECT_EQ (rig.strip->findKnobById (c.id, c.root, c.anyRoot, roots), c.expected) << c.id << " " << c.root;
    EXPECT_EQ (rig.strip->findMappedControlById ("drive", 0, true, roots), nullptr) << "knobs are not other mapped controls";
    EXPECT_FALSE (RackModulatorPanelController::isRegisteredMappedControl (&twin, "drive"));
}

TEST (ModulatorConnections, AnAnyRootTargetMovedOutOfItsRootKeepsItsConnection)
{
    Rig rig;
    auto& volume = rig.device->add ("instrument-post-volume");
    auto& drive = *rig.device->find ("drive");
    rig.click (0, &volume); // scope root 0, found under any root
    rig.click (1, &drive);  // scope root 0, that root only
    // Both knobs move out of the panels into the host itself.
    for (auto* k : {&volume, &drive})
    {
        // Adding a knob to the host takes it out of its panel as a child, though the panel still
        // owns it. From here on neither knob lies under a root in the list.
        rig.host.addAndMakeVisible (*k);
        k->setTopLeftPosition (0, k == &volume ? 0 : 40);
    }
    rig.strip->rebindConnectionTargets (rig.roots());
    EXPECT_EQ (rig.strip->getConnectionTarget (0, 0), &volume);
    EXPECT_TRUE (volume.hasOwnedModulator);
    EXPECT_EQ (rig.strip->getConnectionTarget (1, 0), nullptr) << "a knob outside its only root is no target";
    rig.strip.reset();
}
