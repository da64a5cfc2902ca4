/*
 * Runs the whole shell in a real desktop window with the demo project loaded and drives its Rack
 * tab by the intents, menu results and pickers a user would set off. A change goes from the chain
 * or a picker into the store and comes back as the rack's view model, which takes message-loop
 * time, so the tests pump messages until the expected state shows before they check it. The order
 * is therefore fixed: wait for the project, show the track's rack, read owner and counts, act,
 * wait, then compare with the newest undo label.
 */
#include "ShellFakes.h"
#include "shell/ShellTabStrip.h"
#include "app/StartupOptions.h"
#include "ShellMaker.h"

#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "shell/InstrumentSelectorComponent.h"
#include "widgets/EffectSelectorComponent.h"

#include "plugins/PluginCatalog.h"
#include "rack/RackTabComponent.h"

#include <gtest/gtest.h>

using namespace Virodad::Rack;

namespace
{
// Holds no window or shell: the tests make their own as locals, so a store and its undo history do
// not carry over from one test to the next. The plug-in catalogue's folder is set through static
// calls and does carry over, which is why the tests that change it set it back.
class RackTabShellFixture : public VirodadTest::ShellHomeFixture
{
protected:
    // The shell is handed the engine and the device manager, and neither can be copied. As fixture
    // members they outlive the window, a local of the test body that deletes the shell when the
    // body ends. Moving them into a test below the window would turn that order round.
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;

    // Draws the component as it is at the moment of the call, so callers pump messages first to
    // let pending layout and repaints happen.
    static void saveShot (juce::Component& c, const juce::String& name)
    {
        // Written for people to look at when VIRODAD_SHOT_DIR is set.
        const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {});
        if (shots.isEmpty())
            return;
        const auto file = juce::File (shots).getChildFile (name + ".png");
        // A FileOutputStream writes on from the end of an existing file. Without the delete, a
        // second run would put its PNG behind the old one and viewers would still show the old
        // picture.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (c.createComponentSnapshot (c.getLocalBounds()), out);
    }
};

// Devices dropped into the Rack tab of the running window land in the store
// as undo steps and come back as the tab's chain; the master rack is shown by
// navigating to it.
TEST_F (RackTabShellFixture, DroppedEffectsShowInTheRackTab)
{
    juce::DocumentWindow window ("Virodad", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (0);
    auto* shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {},
                                          VIRODAD_DEMO_PROJECT)
                      .release();
    // The window takes over the pointer released above and deletes the shell with itself, so
    // nothing else may delete it. The false keeps the window from taking its size from the
    // content; the size comes from setBounds below.
    window.setContentOwned (shell, false);
    window.setBounds (0, 0, 1600, 1000);
    window.setVisible (true);
    // The store's file path tells that the demo project has arrived. Tracks read before this point
    // could be those of a project not yet loaded.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getStore().getState().filePath.isNotEmpty(); }));
    auto& store = shell->getStore();
    ASSERT_FALSE (store.getState().tracks.empty());

    VirodadStore::SelectTracksAction select;
    select.primaryTrackIndex = 1;
    select.selectedTrackIndices = {1};
    select.undo = VirodadStore::makeActionUndoInfo ("Select track", false, false);
    store.dispatch (select);
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    auto& rack = shell->getRackTab();
    // The rack's view model follows the selection and the tab change by way of messages, so owner
    // and slot count may be read only after this wait.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return rack.getViewModel().hasRack; }));
    const auto owner = rack.getViewModel().owner;
    // The track may already have effects, so later positions count from here. With before = 2, the
    // three drops land at 2, 3 and 4.
    const auto before = rack.getViewModel().audioSlots.size();

    for (const auto* id : {"internal-effect:gain", "internal-effect:delay", "internal-effect:compressor"})
    {
        DropBrowserPluginIntent drop{owner, RackSlotKind::AudioEffect, id, "", -1};
        // The end of the chain is worked out anew in each round, so that every device goes behind
        // the one dropped before it.
        drop.insertIndex = (int) rack.getViewModel().audioSlots.size();
        rack.getChain().onIntent (drop);
        // Gives the drop time to come back into the view model. Otherwise the next round could
        // read the old size and insert at the same index, which would upset the order gain, delay,
        // compressor that the steps below count on.
        VirodadTest::pumpMessages (50);
    }
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return rack.getViewModel().audioSlots.size() == before + 3; }));
    // The chain has one host for each device, whatever its kind. With no MIDI effects, before = 1
    // and an instrument, that makes 0 + 1 + 3 + 1 = 5.
    EXPECT_EQ (rack.getChain().getHostCount(), (int) (rack.getViewModel().midiSlots.size() + before + 3
                                                       + (rack.getViewModel().instrument ? 1 : 0)));
    // A device dropped on the rack is the browser's drop, under its label.
    EXPECT_EQ (store.getUndoLabels()[0], "Drop effect");
    EXPECT_EQ (rack.getViewModel().audioSlots.back().internalPluginId, "compressor");
    EXPECT_TRUE (rack.getOutputFader().isVisible());

    // Deleting the middle one through the chain's menu result is one undo step.
    const auto& slots = rack.getViewModel().audioSlots;
    // Result 5 is the menu's delete. The gain sits at before, the delay at before + 1 and the
    // compressor at before + 2, so this removes the delay and the compressor moves up to before +
    // 1.
    rack.getChain().applyAudioSlotMenuResult (5, slots[before + 1].ref(), {}, {(int) before + 1});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return rack.getViewModel().audioSlots.size() == before + 2; }));
    EXPECT_EQ (store.getUndoLabels()[0], "Delete effect slots");
    VirodadTest::pumpMessages (300);
    saveShot (window, "rack_tab_track");
    saveShot (rack, "rack_tab_track_only");

    // The "+" after the chain opens the device picker; a choice lands at the end.
    const auto count = rack.getViewModel().audioSlots.size();
    // triggerClick only posts the click, so no picker exists yet when it returns. The search below
    // therefore has to run inside the pumping wait.
    rack.getChain().getAppendButton (RackSlotKind::AudioEffect).triggerClick();
    EffectSelectorComponent* picker = nullptr;
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        // The picker is a direct child of a top-level desktop component, not of the test's window,
        // so the desktop's components are searched one level deep.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && picker == nullptr; ++i)
            if (auto* box = juce::Desktop::getInstance().getComponent (i))
                for (auto* child : box->getChildren())
                    if (auto* p = dynamic_cast<EffectSelectorComponent*> (child))
                        picker = p;
        return picker != nullptr;
    }, 3000));
    const auto& options = picker->getOptions();
    // selectItem takes a position in the options, which is the distance from begin(). The check
    // against end() must come first, as a missing entry would otherwise give an index one past the
    // last option.
    const auto gain = std::find_if (options.begin(), options.end(), [] (const auto& o) { return o.typeId == "gain"; });
    ASSERT_NE (gain, options.end());
    picker->selectItem ((int) (gain - options.begin()));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return rack.getViewModel().audioSlots.size() == count + 1; }));
    EXPECT_EQ (rack.getViewModel().audioSlots.back().internalPluginId, "gain");

    // "Replace effect..." swaps the first effect for a delay in one undo step.
    const auto findPicker = [] {
        // Searches afresh on each call and keeps no pointer, so the same lambda can wait for one
        // picker to go and for the next to appear.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = juce::Desktop::getInstance().getComponent (i))
                for (auto* child : box->getChildren())
                    if (auto* p = dynamic_cast<EffectSelectorComponent*> (child))
                        return p;
        // The cast is needed because the lambda's return type is deduced: a plain nullptr has a
        // type of its own and would clash with the pointer returned above.
        return (EffectSelectorComponent*) nullptr;
    };
    // While the old picker is still on the desktop, findPicker could return that one, and the
    // choice below would go to the append picker instead of the replacing one.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return findPicker() == nullptr; }, 3000)); // the first one closed
    // Result 4 is the menu's replace. The slot at before is the gain dropped first, which need not
    // be the first effect of the whole chain.
    rack.getChain().applyAudioSlotMenuResult (4, rack.getViewModel().audioSlots[before].ref(), {10, 10, 1, 1}, {});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return findPicker() != nullptr; }, 3000));
    auto* replacer = findPicker();
    const auto& choices = replacer->getOptions();
    const auto delay = std::find_if (choices.begin(), choices.end(), [] (const auto& o) { return o.typeId == "delay"; });
    ASSERT_NE (delay, choices.end());
    replacer->selectItem ((int) (delay - choices.begin()));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return rack.getViewModel().audioSlots[before].internalPluginId == "delay"; }));
    // An unchanged count shows that the delay took the gain's place and was not inserted beside
    // it. From before on, the chain now reads delay, compressor, gain.
    EXPECT_EQ (rack.getViewModel().audioSlots.size(), count + 1);
    EXPECT_EQ (store.getUndoLabels()[0], "Replace effect...");

    // Target 0 leads to the master here. The output fader, visible for the track above, must then
    // be hidden.
    rack.getChain().onIntent (NavigateToRoutingTargetIntent{owner, 0});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return rack.getViewModel().isMaster; }));
    EXPECT_FALSE (rack.getOutputFader().isVisible());
    EXPECT_EQ (rack.getInputPanel().title, "Master");
    VirodadTest::pumpMessages (300);
    saveShot (rack, "rack_tab_master");
}
} // namespace

// The instrument slot's "Replace" opens the instrument picker in the
// running window; a chosen built-in loads onto the track as one undo step.
TEST_F (RackTabShellFixture, ReplacingTheInstrumentOpensThePickerAndLoadsTheChoice)
{
    juce::DocumentWindow window ("Virodad", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (0);
    auto* shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {},
                                          VIRODAD_DEMO_PROJECT)
                      .release();
    window.setContentOwned (shell, false);
    window.setBounds (0, 0, 1600, 1000);
    window.setVisible (true);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getStore().getState().filePath.isNotEmpty(); }));
    auto& store = shell->getStore();
    ASSERT_FALSE (store.getState().tracks.empty());
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    auto& rack = shell->getRackTab();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return rack.getViewModel().hasRack; }));
    const auto owner = rack.getViewModel().owner;

    ReplaceSlotIntent replace;
    replace.owner = owner;
    replace.slotKind = RackSlotKind::Instrument;
    replace.anchor = {600, 400, 20, 20};
    // The picker is looked for straight after this call, without pumping, so the intent has to
    // open it before it returns. Opening it through a posted message would make the check below
    // fail.
    rack.getChain().onIntent (replace);
    InstrumentSelectorComponent* picker = nullptr;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && picker == nullptr; ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* p = dynamic_cast<InstrumentSelectorComponent*> (child))
                    picker = p;
    ASSERT_NE (picker, nullptr);
    // An owner without a track index of its own, a negative value, stands for the current track
    // here; the index must be settled before it is used on the store's tracks.
    const int track = owner.trackIndex >= 0 ? owner.trackIndex : shell->getCurrentTrackIndex();
    const auto current = store.getState().tracks[(size_t) track].internalInstrumentId;
    // The choice must differ from what the track plays now, or the wait below would succeed before
    // anything was loaded. A track on "sub" gets "piano", any other gets "sub".
    const auto wanted = current == "sub" ? juce::String ("piano") : juce::String ("sub");
    // Stays -1 when the wanted id is not offered, and the check below then stops the test before a
    // bad position reaches the picker.
    int item = -1;
    for (int i = 0; i < (int) picker->getOptions().size() && item < 0; ++i)
        if (picker->getOptions()[(size_t) i].id == wanted)
            item = i;
    ASSERT_GE (item, 0) << "the built-in instruments are offered";
    picker->itemChosen (item);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return store.getState().tracks[(size_t) track].internalInstrumentId == wanted; }));
    EXPECT_EQ (store.getUndoLabels()[0], "Load internal instrument");
    VirodadTest::pumpMessages (50);
}

// The rack's instrument picker offers the catalogue's instrument plug-ins after
// the built-ins (never a hosted sampler, by name or file); one of them chosen
// goes on the track with its id.
TEST_F (RackTabShellFixture, TheInstrumentPickerOffersTheCataloguesInstrumentsButNoSampler)
{
    juce::DocumentWindow window ("Virodad", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (0);
    auto* shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {},
                                          VIRODAD_DEMO_PROJECT)
                      .release();
    window.setContentOwned (shell, false);
    window.setBounds (0, 0, 1600, 1000);
    window.setVisible (true);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getStore().getState().filePath.isNotEmpty(); }));
    auto& store = shell->getStore();
    shell->selectTrack (1); // the demo's built-in bass
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    auto& rack = shell->getRackTab();
    // hasRack alone could already be true for the track shown before, so the wait also asks for
    // track 1; owner, read next, would otherwise name the wrong track.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return rack.getViewModel().hasRack && rack.getViewModel().owner.trackIndex == 1; }));
    const auto owner = rack.getViewModel().owner;

    juce::TemporaryFile catalogueFolder;
    // TemporaryFile only picks an unused path and creates nothing there, so the folder has to be
    // made before the catalogue can write into it.
    ASSERT_TRUE (catalogueFolder.getFile().createDirectory());
    // Has to come before the database is written and before the picker opens, so that both use
    // this folder and not the user's own catalogue.
    Virodad::PluginCatalog::setFolder (catalogueFolder.getFile());
    const auto padFile = catalogueFolder.getFile().getChildFile ("Pad Plug.vst3");
    ASSERT_TRUE (padFile.replaceWithText ("a stand-in bundle"));
    // One entry for each rule: Pad Plug is to be offered, " SAMPLER " is refused by its name
    // despite capitals and spaces, Big Kit by its file name although its own name gives no hint,
    // and Reverb Plug because its type is not an instrument.
    ASSERT_TRUE (Virodad::PluginCatalog::writeDatabaseText (
        R"({"dbVersion": 3, "plugins": [{"path": ")" + padFile.getFullPathName() + R"(", "name": "Pad Plug", "type": "Instrument", "uid": 4711},
                                       {"path": "/p/Any.vst3", "name": " SAMPLER ", "type": "Instrument"},
                                       {"path": "/p/x/sampler.clap", "name": "Big Kit", "type": "Instrument"},
                                       {"path": "/p/Reverb Plug.clap", "name": "Reverb Plug", "type": "Effect"}]})"));
    ReplaceSlotIntent replace;
    replace.owner = owner;
    replace.slotKind = RackSlotKind::Instrument;
    replace.anchor = {600, 400, 20, 20};
    rack.getChain().onIntent (replace);
    // The options are read after this reset and must still hold Pad Plug, so the picker has to
    // gather its list while it opens.
    Virodad::PluginCatalog::setFolder ({});
    InstrumentSelectorComponent* picker = nullptr;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && picker == nullptr; ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* p = dynamic_cast<InstrumentSelectorComponent*> (child))
                    picker = p;
    ASSERT_NE (picker, nullptr);
    juce::StringArray hosted;
    int pad = -1;
    const auto& options = picker->getOptions();
    for (int i = 0; i < (int) options.size(); ++i)
        if (options[(size_t) i].kind == 1)
        {
            // Kind 1 marks the catalogue's plug-ins and kind 2 the built-ins. Collecting all names
            // of kind 1 lets the comparison below fail on one entry too many as well as on a
            // missing one.
            hosted.add (options[(size_t) i].name);
            if (options[(size_t) i].name == "Pad Plug")
                pad = i;
        }
    EXPECT_EQ (hosted, juce::StringArray ("Pad Plug"));
    ASSERT_GE (pad, 0);
    // For a hosted plug-in, index carries the catalogue's uid and not its place in the list.
    EXPECT_EQ (options[(size_t) pad].index, 4711);
    EXPECT_EQ (options.front().kind, 2) << "the built-ins come first";

    const int track = owner.trackIndex >= 0 ? owner.trackIndex : shell->getCurrentTrackIndex();
    // itemChosen wants the position in the options, pad, and not the 4711 found in that option's
    // index.
    picker->itemChosen (pad);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return store.getState().tracks[(size_t) track].instrumentPluginPath == padFile.getFullPathName(); }));
    EXPECT_EQ (store.getState().tracks[(size_t) track].instrumentPluginUniqueId, 4711);
    EXPECT_EQ (store.getUndoLabels()[0], "Replace instrument") << "as a replacement, the track armed in the same step";
    EXPECT_TRUE (store.getState().tracks[(size_t) track].armed);
    VirodadTest::pumpMessages (50);
}

// The shell's MIDI-effect picker offers the built-ins; a click on one adds it
// at the end of the current track's MIDI chain as one undo step.
TEST_F (RackTabShellFixture, AClickInTheMidiEffectPopupAddsTheEffectToTheCurrentTrack)
{
    juce::DocumentWindow window ("Virodad", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (0);
    auto* shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {},
                                          VIRODAD_DEMO_PROJECT)
                      .release();
    window.setContentOwned (shell, false);
    window.setBounds (0, 0, 1600, 1000);
    window.setVisible (true);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getStore().getState().filePath.isNotEmpty(); }));
    auto& store = shell->getStore();
    const int track = shell->getCurrentTrackIndex();
    ASSERT_GE (track, 0);
    // A count taken before the click, since the track may already have MIDI effects; the new one
    // must raise it by exactly one.
    const auto before = store.getState().tracks[(size_t) track].midiEffects.size();
    // The catalogue's MIDI-effect plug-ins are offered beside the built-ins, and nothing else of it.
    juce::TemporaryFile catalogueFolder;
    ASSERT_TRUE (catalogueFolder.getFile().createDirectory());
    Virodad::PluginCatalog::setFolder (catalogueFolder.getFile());
    // These paths name no files made by the test. The entries are only looked up in the list and
    // not chosen, so nothing has to be loaded from them.
    ASSERT_TRUE (Virodad::PluginCatalog::writeDatabaseText (
        R"({"dbVersion": 3, "plugins": [{"path": "/p/Arp Plug.clap", "name": "Arp Plug", "type": "MidiEffect"},
                                       {"path": "/p/Reverb Plug.clap", "name": "Reverb Plug", "type": "Effect"}]})"));

    shell->showMidiEffectSelectionPopup ({600, 400, 20, 20});
    EffectSelectorComponent* picker = nullptr;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && picker == nullptr; ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* p = dynamic_cast<EffectSelectorComponent*> (child))
                    picker = p;
    ASSERT_NE (picker, nullptr);
    // Lets the messages posted by the opening run before rows are looked up and measured, as the
    // click below depends on where the row lies.
    VirodadTest::pumpMessages (100);
    // The search finds "Arp Plug" by "arp plug", so names can be given in lower case. A negative
    // result means that no such entry is listed.
    const int entry = picker->findEntryByName ("pitch");
    ASSERT_GE (entry, 0) << "the built-in MIDI effects are offered";
    EXPECT_GE (picker->findEntryByName ("arp plug"), 0) << "and the catalogue's MIDI effects";
    EXPECT_LT (picker->findEntryByName ("reverb plug"), 0) << "but not its audio effects";
    Virodad::PluginCatalog::setFolder ({});
    auto& list = picker->getListComponent();
    const auto centre = picker->entryBounds (entry).getCentre().toFloat();
    // Press and release go to the list itself at the same point, the row's centre, so the list's
    // own mouse handling makes the choice; the other tests call the picker's selection methods
    // directly.
    list.mouseDown (VirodadTest::mouseEventOn (list, centre));
    list.mouseUp (VirodadTest::mouseEventOn (list, centre));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return store.getState().tracks[(size_t) track].midiEffects.size() == before + 1; }));
    EXPECT_EQ (store.getState().tracks[(size_t) track].midiEffects.back().internalPluginId, "midi_pitch");
    EXPECT_EQ (store.getUndoLabels()[0], "Add MIDI effect");
    VirodadTest::pumpMessages (50);
}
