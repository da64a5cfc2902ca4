/*
 * Drives the rack's chain, hosts and panels with pointer events, view models and knob changes, and
 * checks the intents, menu anchors, mapping ids, colours and pixels that result. The gesture tests
 * call the mouse handlers directly with events in the component's own coordinates; the held-knob
 * test goes through a window peer, because JUCE itself has to regard the button as down. Intents
 * are only collected and never applied, so a test that needs a selected slot or a changed model
 * sets it by hand. Hosts are looked up after setViewModel, as the model decides which ones exist.
 */
#include "RackTestModels.h"

#include "effecteditors/EffectEditorFactories.h"
#include "rack/RackChainComponent.h"
#include "rack/RackSlotHost.h"
#include "support/DesktopWindows.h"
#include "support/MouseEvents.h"
#include "support/PointerState.h"
#include "theme/ThemedDrawing.h"
#include "widgets/InternalEffectComponent.h"
#include "widgets/SlotFramePainters.h"
#include "widgets/MappedKnob.h"

#include <map>

#include <gtest/gtest.h>

using namespace RackTest;

namespace
{
// Kept as the plain flag so it can be combined with Ctrl or Shift before a ModifierKeys is built
// from the result.
constexpr auto left = juce::ModifierKeys::leftButtonModifier;

// A chain with one instrument, three built-in audio effects and one built-in MIDI effect. The
// callbacks capture this, so the object must not be copied or moved.
struct Chain
{
    Chain()
    {
        VirodadTest::prepareDesktopForWindows();
        registerBuiltInEffectEditors();
        chain.onIntent = [this] (const RackIntent& i) { sent.push_back (i); };
        // Stands in for the popup: the anchor is recorded and the result callback is never called,
        // so no menu appears and no menu choice is ever carried out.
        chain.showMenu = [this] (juce::PopupMenu&, juce::Rectangle<int> anchor, std::function<void (int)>) {
            menuAnchors.push_back (anchor);
        };
        chain.setSize (1800, 260);
        auto v = instrumentTrack (0, 0);
        // Id 42 and index 2 differ, so an intent or mapping id built from the index instead of the
        // id would show up in the checks.
        v.owner = RackOwner::track (42, 2);
        // Three slots, so that dragging the first one onto the third has another slot in between.
        for (int i = 0; i < 3; ++i)
            v.audioSlots.push_back (audioSlot (v.owner, i, "filter"));
        auto m = midiSlot (v.owner, 0);
        // Turns the model's hosted MIDI slot into a built-in one: the flag, the cleared path and
        // the device id go together, and the tests then expect an InternalMidiEffectComponent as
        // its panel.
        m.isInternal = true;
        m.pluginPath = {};
        m.internalPluginId = "midi_arpeggiator";
        v.midiSlots.push_back (m);
        chain.setViewModel (v);
        chain.resized();
    }
    // Audio and MIDI slots each count from 0 and all hosts share one list, so an index finds a
    // slot only together with its kind. Returns null if there is no match.
    RackSlotHost* host (RackSlotKind kind, int index)
    {
        for (int h = 0; h < chain.getHostCount(); ++h)
            if (auto* s = chain.getHost (h); s->getKind() == kind && s->getSlotRef().slotIndex == index)
                return s;
        return nullptr;
    }
    // Null covers three cases: no such host, a host that draws itself without a panel, and a panel
    // of another type. Callers assert on the result before using it.
    template <typename Panel>
    Panel* panel (RackSlotKind kind, int index)
    {
        auto* h = host (kind, index);
        return h != nullptr ? dynamic_cast<Panel*> (h->getPanel()) : nullptr;
    }

    RackChainComponent chain;
    std::vector<RackIntent> sent;
    std::vector<juce::Rectangle<int>> menuAnchors;
};
} // namespace

// A built-in effect's panel answers its background: the sidebar column
// selects (Ctrl toggles), the middle only arms a drag, a right press asks for
// the slot menu, and a drag past 6 px dims the panel and moves the slot where
// it is let go.
TEST (RackSlotGestures, AnEffectPanelsBackgroundSelectsOpensItsMenuAndMovesTheSlot)
{
    Chain c;
    auto* panel = c.panel<InternalEffectComponent> (RackSlotKind::AudioEffect, 0);
    ASSERT_NE (panel, nullptr);
    const float y = (float) panel->getHeight() / 2.0f;
    ASSERT_FALSE (panel->isCollapsed());
    // Keeps the fixed x positions used below, 10, 40 and 60, inside the panel, and puts width
    // minus 20 to the right of all of them.
    ASSERT_GT (panel->getWidth(), 100);

    // x = 10 lies in the sidebar column. Ctrl has to arrive as toggle and not as extend, which is
    // what Shift sends.
    panel->mouseDown (VirodadTest::mouseEventOn (*panel, {10.0f, y}, juce::ModifierKeys (left | juce::ModifierKeys::ctrlModifier)));
    panel->mouseUp (VirodadTest::mouseEventOn (*panel, {10.0f, y}));
    auto selects = intentsOf<SelectSlotIntent> (c.sent);
    ASSERT_EQ (selects.size(), 1u);
    EXPECT_TRUE (selects[0].toggle);
    EXPECT_FALSE (selects[0].extend);
    EXPECT_EQ (selects[0].slotIndex, 0);
    EXPECT_EQ (selects[0].owner.trackId, 42);

    panel->mouseDown (VirodadTest::mouseEventOn (*panel, {(float) panel->getWidth() - 20.0f, y}, left));
    panel->mouseUp (VirodadTest::mouseEventOn (*panel, {(float) panel->getWidth() - 20.0f, y}));
    // The total is still the one from the Ctrl press, since the list of intents is not cleared
    // between the steps of this test.
    EXPECT_EQ (intentsOf<SelectSlotIntent> (c.sent).size(), 1u) << "the middle of the panel does not select";

    // The menu is asked for on the press, without waiting for a release. Its anchor is one pixel
    // wide at the pointer in screen coordinates, hence the conversion from the panel's own.
    panel->mouseDown (VirodadTest::mouseEventOn (*panel, {60.0f, y}, juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ (c.menuAnchors.size(), 1u) << "the chain opens the slot's menu";
    EXPECT_EQ (c.menuAnchors[0].getWidth(), 1);
    EXPECT_EQ (c.menuAnchors[0].getPosition(), panel->localPointToGlobal (juce::Point<int> (60, (int) y)));

    // Six pixels keep it a click, seven make it a drag.
    const juce::Point<float> down (40.0f, y);
    panel->mouseDown (VirodadTest::mouseEventOn (*panel, down, left));
    // The distance is measured from the press point, not from the previous event: 6 px leaves the
    // panel opaque, and 7 px from the same point starts the drag although the pointer moved only 1
    // px further.
    panel->mouseDrag (VirodadTest::dragEventOn (*panel, down, down.translated (6.0f, 0.0f), left));
    EXPECT_FLOAT_EQ (panel->getAlpha(), 1.0f);
    panel->mouseDrag (VirodadTest::dragEventOn (*panel, down, down.translated (7.0f, 0.0f), left));
    EXPECT_NEAR (panel->getAlpha(), 0.7f, 0.01f); // kept as 8 bits

    // Let go over the third slot: before it is index 2.
    auto* third = c.host (RackSlotKind::AudioEffect, 2);
    ASSERT_NE (third, nullptr);
    // Drag events are given in the panel's coordinates, so the drop point is worked out on screen,
    // 4 px inside the third host's left edge, and then shifted back by the panel's own screen
    // position.
    const auto target = third->getScreenPosition().toFloat() + juce::Point<float> (4.0f, y)
                        - panel->getScreenPosition().toFloat();
    panel->mouseDrag (VirodadTest::dragEventOn (*panel, down, target, left));
    panel->mouseUp (VirodadTest::dragEventOn (*panel, down, target));
    // The dimming belongs to the drag and has to end with it, or the panel would stay faded after
    // the drop.
    EXPECT_FLOAT_EQ (panel->getAlpha(), 1.0f);
    const auto moves = intentsOf<MoveSlotIntent> (c.sent);
    ASSERT_EQ (moves.size(), 1u);
    EXPECT_EQ (moves[0].slotIndex, 0);
    EXPECT_EQ (moves[0].toIndex, 2);
    EXPECT_EQ (intentsOf<SelectSlotIntent> (c.sent).size(), 1u) << "a drag selects nothing";
}

// A MIDI effect's panel selects at once while unselected or with Shift, and a
// plain click on the selected panel selects on the release.
TEST (RackSlotGestures, AMidiPanelDefersThePlainClickOnItsSelectedSelfToTheRelease)
{
    Chain c;
    auto* midi = c.panel<InternalMidiEffectComponent> (RackSlotKind::MidiEffect, 0);
    ASSERT_NE (midi, nullptr);
    const juce::Point<float> at (30.0f, 60.0f);
    // Not selected yet, so the press itself selects, and the release must not add a second intent.
    midi->mouseDown (VirodadTest::mouseEventOn (*midi, at, left));
    EXPECT_EQ (intentsOf<SelectSlotIntent> (c.sent).size(), 1u);
    midi->mouseUp (VirodadTest::mouseEventOn (*midi, at));
    EXPECT_EQ (intentsOf<SelectSlotIntent> (c.sent).size(), 1u);

    // The intent sent above changes nothing by itself here, so the selected state is set through
    // the host, and the assertion after it confirms that it reached the panel.
    c.host (RackSlotKind::MidiEffect, 0)->setSelected (true);
    ASSERT_TRUE (midi->selected);
    midi->mouseDown (VirodadTest::mouseEventOn (*midi, at, left));
    EXPECT_EQ (intentsOf<SelectSlotIntent> (c.sent).size(), 1u) << "waits for the release";
    midi->mouseUp (VirodadTest::mouseEventOn (*midi, at));
    EXPECT_EQ (intentsOf<SelectSlotIntent> (c.sent).size(), 2u);

    // The panel is still selected, yet Shift sends its intent on the press, and the release then
    // adds nothing. Had the pending plain click from before not been used up, the last count would
    // be 4.
    midi->mouseDown (VirodadTest::mouseEventOn (*midi, at, juce::ModifierKeys (left | juce::ModifierKeys::shiftModifier)));
    const auto selects = intentsOf<SelectSlotIntent> (c.sent);
    ASSERT_EQ (selects.size(), 3u);
    EXPECT_TRUE (selects[2].extend);
    midi->mouseUp (VirodadTest::mouseEventOn (*midi, at));
    EXPECT_EQ (intentsOf<SelectSlotIntent> (c.sent).size(), 3u);
}

// A right press on a host itself (outside its panel): an audio host opens the
// slot menu, a MIDI host that has a panel only selects the slot; its panel
// has its own menu.
TEST (RackSlotGestures, ARightPressOnAHostOutsideItsPanelOpensTheMenuOnlyForAudio)
{
    const struct
    {
        RackSlotKind kind;
        size_t menus, selects;
    } cases[] = {{RackSlotKind::AudioEffect, 1, 0}, {RackSlotKind::MidiEffect, 0, 1}};
    for (const auto& k : cases)
    {
        // A new chain for each row, so both counts start from zero.
        Chain c;
        auto* host = c.host (k.kind, 0);
        ASSERT_NE (host, nullptr);
        // The MIDI row is about a host that has a panel; without one its right press would fall
        // outside the rule being tested.
        ASSERT_NE (host->getPanel(), nullptr);
        // Calls the host's handler directly, so the event reaches the host whatever component
        // covers that point.
        host->mouseDown (VirodadTest::mouseEventOn (*host, {2.0f, 2.0f}, juce::ModifierKeys::rightButtonModifier));
        host->mouseUp (VirodadTest::mouseEventOn (*host, {2.0f, 2.0f}));
        EXPECT_EQ (c.menuAnchors.size(), k.menus) << (int) k.kind;
        EXPECT_EQ (intentsOf<SelectSlotIntent> (c.sent).size(), k.selects) << (int) k.kind;
    }
}

// The effect panel's mix and pan knobs map by the slot's place: nothing
// without a slot or on a track without an id.
TEST (RackSlotGestures, EffectKnobMappingIdsFollowTheSlotsPlace)
{
    Chain c;
    auto* panel = c.panel<InternalEffectComponent> (RackSlotKind::AudioEffect, 1);
    ASSERT_NE (panel, nullptr);
    auto* own = panel->getSlotSidebar();
    ASSERT_NE (own, nullptr);
    struct Case
    {
        bool master;
        juce::int64 track;
        int slot;
        const char* volume;
        const char* pan;
    };
    // The order matters: the same panel is reused, so the last two rows also show that ids set by
    // an earlier row are cleared. The master row has track id 0 and still gets ids, because the
    // master flag takes the place of the track; an ordinary track with id 0 or a slot of -1 gets
    // none.
    const Case cases[] = {
        {false, 42, 1, "rack/track/42/effect/1/volume", "rack/track/42/effect/1/pan"},
        {true, 0, 2, "rack/master/effect/2/volume", "rack/master/effect/2/pan"},
        {false, 0, 3, "", ""},
        {false, 5, -1, "", ""},
    };
    for (const auto& k : cases)
    {
        panel->setMappingContext (k.master, k.track);
        panel->setSlotIndex (k.slot);
        EXPECT_EQ (own->mixKnob.getControllerTargetId(), juce::String (k.volume)) << k.track << " " << k.slot;
        EXPECT_EQ (own->panKnob.getControllerTargetId(), juce::String (k.pan)) << k.track << " " << k.slot;
    }
}

// The frame painters: a band whose ends meet takes the colours' midpoint; a
// device's strips divide the title column by their weights.
TEST (RackSlotGestures, SlotPaintersHonourBandsAndStrips)
{
    juce::Image image (juce::Image::ARGB, 40, 100, true);
    {
        // The inner scope destroys the Graphics before the pixels are read, so the drawing is
        // complete by then.
        juce::Graphics g (image);
        // Both ends of the band sit at y = 50, which leaves no distance to blend over. The colours
        // run from 0 to 0xc8, that is 200, so every row should be about 100, checked above and
        // below the meeting point.
        paintSlotGradientBand (g, {0.0f, 0.0f, 40.0f, 100.0f}, 0.0f, juce::Colour (0xff000000), juce::Colour (0xffc8c8c8),
                               50.0f, 50.0f);
    }
    EXPECT_NEAR (image.getPixelAt (20, 10).getRed(), 100, 2);
    EXPECT_NEAR (image.getPixelAt (20, 90).getRed(), 100, 2);

    juce::Image column (juce::Image::ARGB, 22, 100, true);
    {
        juce::Graphics g (column);
        // Weights 1 and 3 split the 100 px column into 25 and 75: y = 12 falls in the red strip, y
        // = 30 and y = 95 in the blue one. The green base colour must not show at these points.
        const std::vector<SlotColourStrip> strips{{juce::Colours::red, juce::Colours::red, 1.0f},
                                                  {juce::Colours::blue, juce::Colours::blue, 3.0f}};
        paintSlotTitleColumn (g, {0.0f, 0.0f, 22.0f, 100.0f}, juce::Colours::green, {}, false, strips);
    }
    EXPECT_EQ (column.getPixelAt (11, 12).getRed(), 255);
    EXPECT_EQ (column.getPixelAt (11, 30).getBlue(), 255);
    EXPECT_EQ (column.getPixelAt (11, 95).getBlue(), 255);
}

// The instrument's panel is handed on once per slot it is wired for: an
// in-place refresh keeps it, another instrument slot wires it again; a
// hosted plug-in's cell has no such panel.
TEST (RackSlotGestures, TheChainReportsTheInstrumentPaneOncePerSlot)
{
    RackChainComponent chain;
    chain.setSize (1200, 260);
    std::vector<juce::String> bound;
    // Records the slot id from the model and the track id from the pane, so a match also proves
    // that the pane already knew its slot when the callback ran.
    chain.onInstrumentPanelBound = [&] (RackInstrumentPanel& pane, const InstrumentSlotViewModel& v) {
        bound.push_back (v.slotId + "@" + juce::String (pane.getPaneSlot().owner.trackId));
    };
    auto v = instrumentTrack (1, 1);
    ASSERT_TRUE (v.instrument.has_value());
    ASSERT_EQ (v.instrument->instrumentKind, 1);
    chain.setViewModel (v);
    EXPECT_TRUE (bound.empty());
    // Changing the kind of the same slot from 1 to 0 replaces the hosted cell with a panel, which
    // is the first thing there is to report.
    v.instrument->instrumentKind = 0;
    chain.setViewModel (v);
    ASSERT_EQ (bound.size(), 1u);
    EXPECT_EQ (bound[0], v.instrument->slotId + "@" + juce::String (v.owner.trackId));
    // The same model again must not report the pane twice, or whoever wires it would do so on
    // every refresh.
    chain.setViewModel (v);
    EXPECT_EQ (bound.size(), 1u);
    v.instrument->slotId = "other-instrument";
    chain.setViewModel (v);
    EXPECT_EQ (bound.size(), 2u);
}

// The sidebar names what a chrome over the children leaves uncovered: the
// shown knobs grown by the margin, and their labels; nothing while hidden.
TEST (RackSlotGestures, TheSidebarReportsItsKnobAreasOnlyWhileTheyShow)
{
    RackSlotHost host (RackSlotKind::Instrument);
    host.setSize (200, 300);
    host.setInstrumentSlot (*instrumentTrack (0, 0).instrument);
    auto& sidebar = host.sidebar;
    ASSERT_TRUE (sidebar.mixKnob.isVisible());
    juce::RectangleList<int> areas;
    // The second argument is the margin in pixels, and the areas are compared with the knob bounds
    // grown by the same 2.
    sidebar.addKnobAreas (areas, 2);
    EXPECT_EQ (areas.getNumRectangles() > 0, true);
    EXPECT_TRUE (areas.containsRectangle (sidebar.mixKnob.getBounds().expanded (2)));
    EXPECT_TRUE (areas.containsRectangle (sidebar.panKnob.getBounds().expanded (2)));
    std::vector<juce::Component*> knobs;
    sidebar.collectKnobs (knobs);
    // The order counts here: mix first, then pan.
    EXPECT_EQ (knobs, (std::vector<juce::Component*>{&sidebar.mixKnob, &sidebar.panKnob}));

    sidebar.setShowMixPan (false);
    juce::RectangleList<int> none;
    sidebar.addKnobAreas (none, 2);
    EXPECT_TRUE (none.isEmpty());
}

// The sidebar knobs of plug-in cells: the names the controller-mapping dialog
// shows, never modulation targets, the pan knob in the pan look; a built-in
// instrument's own volume and pan stay modulatable.
TEST (RackSlotGestures, PluginCellKnobsCarryTheirMappingNamesAndAreNotModulated)
{
    VirodadTest::prepareDesktopForWindows();
    // Gathers every MappedKnob below a component, keyed by name. If two share a name the later one
    // replaces the earlier, so this suits roots whose knob names are distinct.
    const auto knobsOf = [] (juce::Component& root)
    {
        std::map<juce::String, MappedKnob*> knobs;
        // A std::function because a lambda cannot call itself by name. It captures itself by
        // reference, which holds as long as it is only used inside this call.
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* k = dynamic_cast<MappedKnob*> (child))
                    knobs[k->getName()] = k;
                walk (*child);
            }
        };
        walk (root);
        return knobs;
    };
    RackChainComponent chain;
    chain.setSize (1800, 260);
    auto v = instrumentTrack (0, 1); // a hosted instrument and a hosted effect
    chain.setViewModel (v);
    chain.resized();

    // Only when the variable names a folder is a picture of the chain's left 600 px written there;
    // none of the checks depend on it.
    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); shots.isNotEmpty())
    {
        juce::Image image (juce::Image::ARGB, 600, chain.getHeight(), true);
        {
            juce::Graphics g (image);
            chain.paintEntireComponent (g, true);
        }
        juce::FileOutputStream out (juce::File (shots).getChildFile ("rack_plugin_cells.png"));
        // JUCE opens an existing file for appending, so the old picture has to be cut away before
        // the new one is written.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    // Taking the saturation away leaves the brightness, that of the largest channel: 33cc99
    // becomes the grey cccccc, the fill colour expected of pan knobs.
    const auto grey = juce::Colour (0xff33cc99).withSaturation (0.0f);
    const struct
    {
        RackSlotKind kind;
        const char* knob;
        const char* mappingName;
        bool pan;
    } rows[] = {
        {RackSlotKind::Instrument, "Instrument Volume", "Instrument Volume (dB)", false},
        {RackSlotKind::Instrument, "Instrument Pan", "Instrument Pan", true},
        {RackSlotKind::AudioEffect, "Effect Mix", "Effect Mix", false},
        {RackSlotKind::AudioEffect, "Effect Pan", "Effect Pan", true},
    };
    for (const auto& row : rows)
    {
        RackSlotHost* host = nullptr;
        for (int h = 0; h < chain.getHostCount(); ++h)
            if (chain.getHost (h)->getKind() == row.kind)
                host = chain.getHost (h);
        ASSERT_NE (host, nullptr);
        // Without a panel, the knobs found below can only be the host's own.
        ASSERT_EQ (host->getPanel(), nullptr) << "a plug-in cell draws itself";
        auto knobs = knobsOf (*host);
        // Checked before the lookup, because operator[] on a map would insert a null pointer for a
        // missing name.
        ASSERT_EQ (knobs.count (row.knob), 1u) << row.knob;
        auto* knob = knobs[row.knob];
        EXPECT_EQ (knob->getMappingDisplayName(), juce::String (row.mappingName)) << row.knob;
        EXPECT_TRUE (knob->notModulatable) << row.knob;
        if (row.pan)
        {
            EXPECT_EQ (knob->findColour (juce::Slider::rotarySliderFillColourId), grey) << row.knob;
        }
    }

    // A built-in instrument's panel: the same mapping name, but modulators may target it.
    v.instrument->instrumentKind = 0;
    // Both kind and path change, so the slot no longer describes a hosted plug-in and the host
    // puts up a panel. The hosts are then looked up again rather than relying on pointers from
    // before the new model.
    v.instrument->pluginPath = {};
    chain.setViewModel (v);
    chain.resized();
    juce::Component* panel = nullptr;
    for (int h = 0; h < chain.getHostCount(); ++h)
        if (chain.getHost (h)->getKind() == RackSlotKind::Instrument)
            panel = chain.getHost (h)->getPanel();
    ASSERT_NE (panel, nullptr) << "a built-in or empty instrument slot shows its panel";
    auto knobs = knobsOf (*panel);
    MappedKnob* volume = nullptr;
    // Searches by mapping name and not by component name, since the mapping name is what the panel
    // has to share with the plug-in cell.
    for (auto& [name, k] : knobs)
        if (k->getMappingDisplayName() == "Instrument Volume (dB)")
            volume = k;
    ASSERT_NE (volume, nullptr);
    EXPECT_FALSE (volume->notModulatable);
}

// A plug-in cell's own knobs record their moves and ask the chain about the
// slot's automation like a panel's knobs: the effect's under its slot prefix,
// the instrument's without one.
TEST (RackSlotGestures, PluginCellKnobsRecordAndAskAboutTheSlotsAutomation)
{
    VirodadTest::prepareDesktopForWindows();
    RackChainComponent chain;
    std::vector<RackIntent> sent;
    std::vector<juce::String> asked;
    chain.onIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    // Answering yes to every question lets the test see that the reply comes back through the
    // knob, while the list shows which id was asked about.
    chain.hasAutomationFor = [&] (const RackOwner&, const juce::String& id)
    {
        asked.push_back (id);
        return true;
    };
    chain.setSize (1800, 260);
    chain.setViewModel (instrumentTrack (0, 1)); // a hosted instrument and a hosted effect
    chain.resized();

    // Searches depth first and returns the first knob of that name, or null.
    const auto knobNamed = [] (juce::Component& root, const juce::String& name) -> MappedKnob*
    {
        std::function<MappedKnob* (juce::Component&)> walk = [&] (juce::Component& c) -> MappedKnob*
        {
            for (auto* child : c.getChildren())
            {
                if (auto* k = dynamic_cast<MappedKnob*> (child); k != nullptr && k->getName() == name)
                    return k;
                if (auto* found = walk (*child))
                    return found;
            }
            return nullptr;
        };
        return walk (root);
    };
    struct Row
    {
        RackSlotKind kind;
        const char* knob;
        juce::String parameterId;
        double value;
    };
    // Found ahead of the loop because the expected parameter id contains this slot's index: for
    // index 0 the mix knob uses "effect:0:slot_mix".
    RackSlotHost* effect = nullptr;
    for (int h = 0; h < chain.getHostCount(); ++h)
        if (chain.getHost (h)->getKind() == RackSlotKind::AudioEffect)
            effect = chain.getHost (h);
    ASSERT_NE (effect, nullptr);
    const auto prefix = "effect:" + juce::String (effect->getSlotRef().slotIndex) + ":";
    for (const auto& row : {Row{RackSlotKind::AudioEffect, "Effect Mix", prefix + "slot_mix", 0.5},
                            Row{RackSlotKind::Instrument, "Instrument Volume", "instrument-post-volume", -6.0}})
    {
        RackSlotHost* host = nullptr;
        for (int h = 0; h < chain.getHostCount(); ++h)
            if (chain.getHost (h)->getKind() == row.kind)
                host = chain.getHost (h);
        ASSERT_NE (host, nullptr);
        ASSERT_EQ (host->getPanel(), nullptr);
        auto* knob = knobNamed (*host, row.knob);
        ASSERT_NE (knob, nullptr) << row.knob;
        // The callback has to be set before it is called, as calling an empty std::function
        // throws.
        ASSERT_TRUE ((bool) knob->hasAutomation) << row.knob;
        EXPECT_TRUE (knob->hasAutomation());
        ASSERT_FALSE (asked.empty());
        // Only the last question counts, because the knobs may have asked about others while the
        // model was being applied.
        EXPECT_EQ (asked.back(), row.parameterId);

        // Drops whatever was sent before, so a recorded intent found below must come from this
        // change.
        sent.clear();
        // Synchronous notification runs the listeners before setValue returns, so the intent can
        // be checked straight away. The value has to differ from the current one, since a JUCE
        // slider stays silent when nothing changes.
        knob->setValue (row.value, juce::sendNotificationSync);
        bool recorded = false;
        for (const auto& i : sent)
            if (const auto* r = std::get_if<RecordAutomationIntent> (&i))
                recorded = recorded || r->parameterId == row.parameterId;
        EXPECT_TRUE (recorded) << row.knob;
    }
}

// A bypassed effect chain dims the plug-in cell's own knobs, as it dims the
// knobs of every effect panel; undoing the bypass lights them again.
TEST (RackSlotGestures, AChainBypassDimsThePluginCellsKnobs)
{
    VirodadTest::prepareDesktopForWindows();
    RackChainComponent chain;
    chain.setSize (1800, 260);
    auto v = instrumentTrack (0, 1); // the effect is a hosted plug-in
    // The same chain goes through both states in this order, so the second pass proves that the
    // dimming is undone and not merely absent on a fresh cell.
    for (const bool bypassed : {true, false})
    {
        for (auto& slot : v.audioSlots)
            slot.chainBypassed = bypassed;
        chain.setViewModel (v);
        chain.resized();
        RackSlotHost* effect = nullptr;
        for (int h = 0; h < chain.getHostCount(); ++h)
            if (chain.getHost (h)->getKind() == RackSlotKind::AudioEffect)
                effect = chain.getHost (h);
        ASSERT_NE (effect, nullptr);
        ASSERT_EQ (effect->getPanel(), nullptr);
        // Counts the sliders visited, because the comparison in the walk would pass unnoticed if
        // no slider were found.
        int sliders = 0;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* slider = dynamic_cast<juce::Slider*> (child))
                {
                    ++sliders;
                    EXPECT_EQ (Virodad::isControlDimmed (*slider), bypassed) << slider->getName();
                }
                walk (*child);
            }
        };
        walk (*effect);
        EXPECT_GE (sliders, 2);
        if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); shots.isNotEmpty() && bypassed)
        {
            juce::Image image (juce::Image::ARGB, 600, chain.getHeight(), true);
            {
                juce::Graphics g (image);
                chain.paintEntireComponent (g, true);
            }
            juce::FileOutputStream out (juce::File (shots).getChildFile ("rack_plugin_cell_bypassed.png"));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }
}

// A refresh while the user holds a plug-in cell's knob leaves that knob
// where the pointer has it; the other knob and a released knob follow.
TEST (RackSlotGestures, AHeldPluginCellKnobKeepsItsValueThroughARefresh)
{
    VirodadTest::prepareDesktopForWindows();
    RackChainComponent chain;
    chain.setSize (900, 260);
    auto v = instrumentTrack (0, 1);
    chain.setViewModel (v);
    // Gives the chain a native peer, through which the press below is delivered. A handler called
    // directly would not make JUCE report the button as down on the knob.
    chain.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    chain.setVisible (true);
    chain.resized();
    auto* peer = chain.getPeer();
    ASSERT_NE (peer, nullptr);
    RackSlotHost* effect = nullptr;
    for (int h = 0; h < chain.getHostCount(); ++h)
        if (chain.getHost (h)->getKind() == RackSlotKind::AudioEffect)
            effect = chain.getHost (h);
    ASSERT_NE (effect, nullptr);
    MappedKnob* mix = nullptr;
    MappedKnob* pan = nullptr;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* k = dynamic_cast<MappedKnob*> (child))
                (k->getName() == "Effect Mix" ? mix : pan) = k;
            walk (*child);
        }
    };
    walk (*effect);
    ASSERT_NE (mix, nullptr);
    ASSERT_NE (pan, nullptr);
    ASSERT_TRUE (mix->isShowing());

    // The peer belongs to the chain, so the knob's centre has to be expressed in the chain's
    // coordinates.
    const auto at = chain.getLocalPoint (mix, mix->getLocalBounds().getCentre()).toFloat();
    const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);
    // This is a static shared by the whole process. It is set to match the event sent next and
    // cleared again before the release, so that later tests do not start with a button held.
    juce::ModifierKeys::currentModifiers = held;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, held,
                            juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    ASSERT_TRUE (mix->isMouseButtonDown());
    // Read after the press, so that anything the press itself does to the value is already part of
    // the baseline.
    const double before = mix->getValue();

    for (auto& slot : v.audioSlots)
    {
        // Both values have exact float forms, 0.25 and -0.5, so the comparisons as doubles below
        // need no tolerance for the conversion.
        slot.mix = 0.25f;
        slot.pan = -0.5f;
    }
    chain.setViewModel (v);
    EXPECT_DOUBLE_EQ (mix->getValue(), before) << "the held knob stays under the pointer";
    EXPECT_DOUBLE_EQ (pan->getValue(), -0.5) << "the other knob follows";

    juce::ModifierKeys::currentModifiers = {};
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {},
                            juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    // The release alone is not expected to catch up. The same model is applied once more, and this
    // time the mix knob takes the 0.25 it ignored while held.
    chain.setViewModel (v);
    EXPECT_DOUBLE_EQ (mix->getValue(), 0.25) << "released, it follows again";
    VirodadTest::liftPointer (chain);
    // The peer is destroyed here, so the pointer taken from getPeer above must not be used after
    // this call.
    chain.removeFromDesktop();
}
