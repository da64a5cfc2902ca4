// A built-in effect's editor in the rack of the running window: a knob
// dragged by the user writes the effect's state into the project as one
// undo step, and the stored state shown again keeps the knob where it is.

#include "effecteditors/BitcrusherInternalEffect.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "widgets/ThemedButtons.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/ThemedButtons.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Several values are stored so that the test can tell the dragged key from its neighbours:
// bitDepth must change, while noise and sampleRate must survive the write. The noise of 0.25 also
// shows the knob's scaling, as it reads 25.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Crush", "global": {"bpm": 110.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 80,
  "tracks": [
    {"trackId": 44, "index": 0, "type": 1, "name": "Drums bus",
     "effects": [{"uid": "fx-c", "isInternal": true, "internalPluginId": "bitcrusher", "name": "Bitcrusher",
                  "internalState": {"enabled": true, "bitDepth": 12, "sampleRate": 9000, "noise": 0.25}}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// Matches on the component's name, which is the parameter's name, and accepts just knobs that are
// showing. The first match in depth-first order wins, so a name used by two editors in the rack
// gives the earlier one.
juce::Slider* findKnob (juce::Component& root, const juce::String& name)
{
    for (auto* child : root.getChildren())
    {
        if (auto* s = dynamic_cast<juce::Slider*> (child); s != nullptr && s->getName() == name && s->isShowing())
            return s;
        if (auto* found = findKnob (*child, name))
            return found;
    }
    return nullptr;
}

class RackEffectKnob : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (RackEffectKnob, ADraggedKnobWritesTheEffectsStateAsOneStep)
{
    ASSERT_TRUE (openWindow (project));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    juce::Slider* bits = nullptr;
    juce::Slider* noise = nullptr;
    // Both knobs are looked up in every round, so the two pointers come from the same state of the
    // rack and not from before and after a rebuild.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        bits = findKnob (shell->getRackTab(), "Bit Depth");
        noise = findKnob (shell->getRackTab(), "Noise");
        return bits != nullptr && noise != nullptr;
    }, 5000)) << "no bitcrusher knobs in the rack";
    EXPECT_EQ (bits->getValue(), 12.0) << "the stored state, not the default";
    EXPECT_EQ (noise->getValue(), 25.0) << "a fraction shown as a percentage";

    // Taken after the project is open and the tab chosen, so that the difference at the end counts
    // the drag alone.
    const auto undoBefore = shell->getStore().getUndoCount();
    const auto at = bits->getLocalBounds().getCentre().toFloat();
    // One gesture made of six moves of 10 px upwards, released at the point of the last move so
    // that the release adds no travel. Several moves are needed to show that a step is recorded
    // per drag and not per move.
    press (*bits, at);
    for (int step = 1; step <= 6; ++step)
        dragTo (*bits, at - juce::Point<float> (0.0f, 10.0f * (float) step));
    release (*bits, at - juce::Point<float> (0.0f, 60.0f));
    const auto stored = [&] { return shell->getStore().getState().tracks[0].effects[0].internalState; };
    // The knob's value reaches the store through messages. Waiting for more than 12 also fixes the
    // direction: dragging upwards has to raise the value.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (double) stored()["bitDepth"] > 12.0; }, 3000))
        << juce::JSON::toString (stored(), true);
    // The gesture has ended, so the knob no longer moves, and the store must hold precisely the
    // number it shows.
    EXPECT_EQ ((double) stored()["bitDepth"], bits->getValue());
    EXPECT_NEAR ((double) stored()["noise"], 0.25, 1e-6) << "the other keys kept";
    EXPECT_NEAR ((double) stored()["sampleRate"], 9000.0, 1e-6);
    EXPECT_EQ (shell->getStore().getUndoCount(), undoBefore + 1) << "one drag, one step";
}
// The bitcrusher's rate reads as the user thinks of it ("9000 Hz", "12.0k",
// "Full"), turns evenly by ratio, takes such a text typed into its field, and
// its picture's caption names the bits and the rate.
TEST_F (RackEffectKnob, TheBitcrushersRateReadsAndTakesHertzTexts)
{
    ASSERT_TRUE (openWindow (project));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    juce::Slider* rate = nullptr;
    // The name is the parameter's, "Sample Rate"; the value's text is what carries the units.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (rate = findKnob (shell->getRackTab(), "Sample Rate")) != nullptr; }, 5000))
        << "no bitcrusher rate knob in the rack";
    EXPECT_EQ (rate->getTextFromValue (rate->getValue()), "9000 Hz");
    // Equal turns for equal ratios, from 1000 Hz to 48000 Hz.
    EXPECT_NEAR (rate->proportionOfLengthToValue (0.5), std::sqrt (1000.0 * 48000.0), 1.0);
    // The position is log(hz / 1000) / log(48), since 48000 is 48 times the lowest rate. For 9000
    // Hz that is 2.197 / 3.871, about 0.568, and half the travel is the geometric mean, about 6928
    // Hz.
    EXPECT_NEAR (rate->valueToProportionOfLength (9000.0), std::log (9.0) / std::log (48.0), 1.0e-4);
    // Climbs from the knob to the editor that owns it, because the picture with its caption is a
    // member of the editor and not of the knob.
    auto* editor = rate->findParentComponentOfClass<BitcrusherInternalEffect>();
    ASSERT_NE (editor, nullptr);
    // Built from both stored values, 12 bits and 9000 Hz. The bits are not touched below, so
    // "12bit" must stay while the rate part follows the typed texts.
    EXPECT_EQ (editor->display.view.label, "12bit 9000 Hz");

    juce::Label* field = nullptr;
    // A JUCE slider keeps its text field as a Label among its children and has no public call that
    // returns it, hence the search.
    for (auto* child : rate->getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            field = l;
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), "9000 Hz");
    const auto stored = [&] { return shell->getStore().getState().tracks[0].effects[0].internalState; };
    // Three ways to type a rate: with a k for thousands, as a word in lower case, and as a plain
    // number of hertz. Each rate differs from the one before it, 9000, 22000, 48000, 2500, so the
    // wait below cannot pass on a value left over from the previous round.
    for (const auto& [typed, hz, shown] : {std::tuple<const char*, double, const char*> {"22k", 22000.0, "22.0k"},
                                            {"full", 48000.0, "Full"}, {"2500", 2500.0, "2500 Hz"}})
    {
        // Follows what a user does: open the field, replace the text, then close it. Passing false
        // to hideEditor keeps the typed text; true would discard it and the rate would not change.
        field->showEditor();
        ASSERT_NE (field->getCurrentTextEditor(), nullptr);
        field->getCurrentTextEditor()->setText (typed, true);
        field->hideEditor (false);
        // Half a hertz of tolerance allows for the trip through the knob's logarithmic travel.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs ((double) stored()["sampleRate"] - hz) < 0.5; }, 3000))
            << typed << ": " << juce::JSON::toString (stored(), true);
        // The typed text is replaced by the knob's own wording, so "22k" turns into "22.0k" and
        // "full" into "Full", and the picture's caption uses the same wording.
        EXPECT_EQ (field->getText(), shown) << typed;
        EXPECT_EQ (editor->display.view.label, "12bit " + juce::String (shown)) << typed;
    }
}
} // namespace

namespace
{
// The seed, type and dust are given explicit values so that the test can tell a new seed from an
// old one and can see whether the other two survive.
constexpr const char* vinylProject = R"({
  "version": 1, "projectTitle": "Crackle", "global": {"bpm": 96.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 80,
  "tracks": [
    {"trackId": 58, "index": 0, "type": 1, "name": "Loop",
     "effects": [{"uid": "fx-v", "isInternal": true, "internalPluginId": "vinyl", "name": "Vinyl",
                  "internalState": {"enabled": true, "type": 1, "seed": 4243, "dust": 0.6}}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// Finds a button by the text it shows, where findKnob goes by the component's name. It takes text
// buttons that are showing, first match in depth-first order.
juce::TextButton* findButton (juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
    {
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == text && b->isShowing())
            return b;
        if (auto* found = findButton (*child, text))
            return found;
    }
    return nullptr;
}

// A component of the class by its name under the root (shown ones only, unless asked).
template <typename T>
T* findNamed (juce::Component& root, const juce::String& name, bool shown = true);

// The vinyl's "New copy" says what it does and presses another record: a new
// odd seed, the other keys kept, one undo step.
TEST_F (RackEffectKnob, TheVinylsNewCopyButtonExplainsItselfAndDrawsAnotherRecord)
{
    ASSERT_TRUE (openWindow (vinylProject));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    juce::TextButton* copy = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (copy = findButton (shell->getRackTab(), "New copy")) != nullptr; }, 5000))
        << "no vinyl editor in the rack";
    EXPECT_EQ (copy->getTooltip(), "Press a fresh copy of the record: the scratches and dust land in new places.");
    // The last argument admits a knob that exists but is not showing, so the tooltip is checked
    // whichever part of the editor is visible.
    if (auto* wear = findNamed<juce::Slider> (shell->getRackTab(), "Wear", false))
        EXPECT_EQ (wear->getTooltip(), "Groove wear: scratches that pop once every revolution, in the same spot each time.");
    else
        ADD_FAILURE() << "no Wear knob";

    // The baseline for the undo check below: pressing the button must add one step, even though it
    // goes through no knob drag.
    const auto undoBefore = shell->getStore().getUndoCount();
    click (*copy);
    const auto stored = [&] { return shell->getStore().getState().tracks[0].effects[0].internalState; };
    // The new seed cannot be foretold, so the wait is for any value other than the stored 4243.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (int) stored()["seed"] != 4243; }, 3000)) << juce::JSON::toString (stored(), true);
    // The lowest bit tells odd from even: 4243 & 1 is 1, while 4244 & 1 would be 0. Together with
    // the next check this requires an odd seed above zero.
    EXPECT_EQ ((int) stored()["seed"] & 1, 1);
    EXPECT_GT ((int) stored()["seed"], 0);
    EXPECT_EQ ((int) stored()["type"], 1);
    EXPECT_NEAR ((double) stored()["dust"], 0.6, 1e-6);
    EXPECT_EQ (shell->getStore().getUndoCount(), undoBefore + 1);
}
} // namespace

#include "effecteditors/LimiterInternalEffect.h"

namespace
{
// Brickwall on, no gain and a ceiling of -1 dB: with the gain at 0 the diagonal is not shifted, so
// the flat part's height depends on the ceiling alone.
constexpr const char* limiterProject = R"({
  "version": 1, "projectTitle": "Ceiling", "global": {"bpm": 124.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 90,
  "tracks": [
    {"trackId": 71, "index": 0, "type": 1, "name": "Master bus in",
     "effects": [{"uid": "fx-l", "isInternal": true, "internalPluginId": "limiter", "name": "Limiter",
                  "internalState": {"enabled": true, "brickwall": true, "gain": 0.0, "ceiling": -1.0,
                                    "threshold": 0.3}}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// Finds by class alone, for components that have no useful name. It tests a child before its
// descendants and passes over anything not on screen.
template <typename T>
T* findShowing (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* t = dynamic_cast<T*> (child); t != nullptr && t->isShowing())
            return t;
        if (auto* found = findShowing<T> (*child))
            return found;
    }
    return nullptr;
}

// The brickwall curve of a stored limiter as the rack draws it: a diagonal up
// to the ceiling and flat after, on an output scale of -60..+20 dB, so the
// -1 dB ceiling sits about a quarter of the plot below its top and the 0 dB
// input end of the curve is at the ceiling's height.
TEST_F (RackEffectKnob, TheLimitersCurveFlattensAtTheCeilingOnItsOutputScale)
{
    ASSERT_TRUE (openWindow (limiterProject));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    LimiterCurveVisualizer* curve = nullptr;
    // Finding the curve is not enough: it may exist before it has been laid out, and the geometry
    // below means nothing until it has a real size.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        curve = findShowing<LimiterCurveVisualizer> (shell->getRackTab());
        return curve != nullptr && curve->getWidth() > 40 && curve->getHeight() > 40;
    }, 5000)) << "no limiter editor in the rack";
    // The stored flag "brickwall" comes out as mode 2 in the values the curve is drawn from.
    EXPECT_EQ (curve->getTargets().mode, 2);
    EXPECT_FLOAT_EQ (curve->getTargets().ceilingDb, -1.0f);

    (void) curve->createComponentSnapshot (curve->getLocalBounds());
    // Read after the snapshot above has made the component paint once, so that the area and the
    // line belong to its present size.
    const auto plot = curve->getCurveArea();
    const auto bounds = curve->getCurveLine().getBounds();
    ASSERT_GT (plot.getHeight(), 10.0f);
    // The scale covers 80 dB, from -60 at the bottom to +20 at the top. For a plot 100 px high, -1
    // dB lies 59 / 80 of the way up, which is 73.75 px above the bottom and 26.25 px below the
    // top.
    const auto yOf = [&] (float db) { return plot.getBottom() - plot.getHeight() * (db + 60.0f) / 80.0f; };
    // Y grows downwards, so the top of the line's bounds is its loudest output, which is the flat
    // part; the bottom is its quietest, where the diagonal begins.
    EXPECT_NEAR (bounds.getY(), yOf (-1.0f), 0.75f) << "the flat part at the ceiling";
    EXPECT_NEAR (bounds.getBottom(), yOf (-60.0f), 0.75f) << "-60 dB in gives -60 dB out";
    EXPECT_NEAR (bounds.getX(), plot.getX(), 0.75f);
    EXPECT_NEAR (bounds.getRight(), plot.getRight(), 0.75f);
}
} // namespace

#include "widgets/ThemedComboBox.h"

namespace
{
// A 3D pan whose path box a stored controller link drives; ids unlike the program's own.
constexpr const char* pan3dProject = R"json({
  "version": 1, "projectTitle": "Orbit", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 90,
  "tracks": [
    {"trackId": 73, "index": 0, "type": 1, "name": "Pad",
     "effects": [{"uid": "fx-p3", "isInternal": true, "internalPluginId": "pan3d", "name": "Pan3D",
                  "internalState": {"enabled": true, "preset": 2, "speed": 0.5, "strength": 0.8}}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": [],
  "controllerMappings": [{"targetControlId": "pan3d/mode", "links": [
    {"linkType": "midi_cc", "inputDevice": "Any Input", "midiChannel": 0, "ccNumber": 21, "formula": "Default(Input)",
     "inputMin": 0, "inputMax": 127, "outputMin": 0, "outputMax": 1, "learnEnabled": false, "strength": 1.0}]}]
})json";

// The definition of the template declared further up, where the vinyl test already needs it. The
// default for shown is given in that declaration, and C++ does not allow it to be repeated here.
template <typename T>
T* findNamed (juce::Component& root, const juce::String& name, bool shown)
{
    for (auto* child : root.getChildren())
    {
        // With shown false the isShowing test is waived, which reaches controls that an editor
        // hides in its present state, such as the division box while sync is off.
        if (auto* c = dynamic_cast<T*> (child); c != nullptr && c->getName() == name && (c->isShowing() || ! shown))
            return c;
        if (auto* found = findNamed<T> (*child, name, shown))
            return found;
    }
    return nullptr;
}

// The path box answers the controller stored for "pan3d/mode", and its right
// click resets it to the first path; the editor's controls explain themselves
// and the tempo divisions are the long list.
TEST_F (RackEffectKnob, AStoredControllerLinkMovesThePan3DPathAndTheBoxResetsIt)
{
    ASSERT_TRUE (openWindow (pan3dProject));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    juce::ComboBox* mode = nullptr;
    // Waits for a box that is showing and named "Mode"; the name is the parameter's, while the
    // text checked next is the path chosen by the stored preset 2.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (mode = findNamed<juce::ComboBox> (shell->getRackTab(), "Mode")) != nullptr; }, 5000))
        << "no 3D pan editor in the rack";
    EXPECT_EQ (mode->getText(), "Rise") << "the stored path";
    EXPECT_EQ (mode->getTooltip(), "The path the sound travels around the listener.");
    // The cast tells whether this is the kind of box that takes a controller. Its target id has to
    // equal the targetControlId stored in the project, as that text is what ties the link to the
    // box.
    auto* mapped = dynamic_cast<Virodad::ThemedControls::MappedComboBox*> (mode);
    ASSERT_NE (mapped, nullptr) << "the path box takes no controller";
    EXPECT_EQ (mapped->getControllerTargetId(), "pan3d/mode");
    if (auto* strength = findNamed<juce::Slider> (shell->getRackTab(), "Strength"))
        EXPECT_EQ (strength->getTooltip(),
                   "How pronounced the 3D positioning is. Lower values keep the sound closer to plain stereo.");
    else
        ADD_FAILURE() << "no Strength knob";
    // Looked up whether showing or not. The check is on the travel law, so the stored speed of 0.5
    // has no bearing on it.
    if (auto* speed = findNamed<juce::Slider> (shell->getRackTab(), "Speed", false))
        EXPECT_NEAR (speed->proportionOfLengthToValue (0.5), 2.0, 1e-6) << "2 Hz at the middle of the travel";
    else
        ADD_FAILURE() << "no Speed knob";

    // The division box (shown while synced) offers every tempo division.
    if (auto* division = findNamed<juce::ComboBox> (shell->getRackTab(), "Division", false))
    {
        // The project does not switch sync on, which is why the box is looked up without asking
        // that it be showing.
        EXPECT_EQ (division->getNumItems(), 12);
        EXPECT_EQ (division->getItemText (0), "64 bar");
        EXPECT_EQ (division->getTooltip(), "The note value one cycle lasts while Sync is on.");
    }
    else
        ADD_FAILURE() << "no division box";

    // Reads the store again on each call, so every poll sees the latest state and not a copy taken
    // before the controller moved.
    const auto stored = [&] { return shell->getStore().getState().tracks[0].effects[0].internalState; };
    // The link is stored with channel 0 and "Any Input", and it has to answer an event on channel
    // 1 from a device called "Test keys". The controller number 21 is the link's own.
    shell->handleIncomingMidi (juce::MidiMessage::controllerEvent (1, 21, 127), "Test keys");
    // The value 127 is the link's inputMax, so it becomes the outputMax of 1.0, which selects the
    // last entry. Presets count from 0, so the ninth path is stored as 8.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (int) stored()["preset"] == 8; }, 3000))
        << "the controller's top value is the last path: " << juce::JSON::toString (stored(), true);
    EXPECT_EQ (mode->getText(), "Drift");
    EXPECT_NEAR ((double) stored()["strength"], 0.8, 1e-6) << "the other keys kept";

    // A right click on the box opens a menu with "Reset" instead of its list of paths. The box
    // stands at the last path by now, so a reset to 0 is a visible change.
    clickAt (*mode, mode->getLocalBounds().getCentre().toFloat(), {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Reset") != nullptr; }, 3000)) << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Reset"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (int) stored()["preset"] == 0; }, 3000)) << juce::JSON::toString (stored(), true);
    // The stored preset and the box's text are checked apart: the first shows that the project was
    // written, the second that the box followed.
    EXPECT_EQ (mode->getText(), "Orbit");
}
} // namespace

namespace
{
// The moving-sound effects' controls say what they do, in the rack of the window.
TEST_F (RackEffectKnob, ThePannersAndTheVibersControlsExplainThemselves)
{
    // Five effects in one chain and no stored state, so every editor opens with its defaults. The
    // order of the chain matters for lookups by name, as the first match in the rack wins.
    const juce::String json = R"({
  "version": 1, "projectTitle": "Tips", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 90,
  "tracks": [
    {"trackId": 66, "index": 0, "type": 1, "name": "Wide",
     "effects": [{"uid": "fx-p2", "isInternal": true, "internalPluginId": "pan2d", "name": "Pan2D"},
                 {"uid": "fx-uv", "isInternal": true, "internalPluginId": "viber", "name": "Viber"},
                 {"uid": "fx-tp", "isInternal": true, "internalPluginId": "tape", "name": "Tape"},
                 {"uid": "fx-tb", "isInternal": true, "internalPluginId": "tube", "name": "Tube"},
                 {"uid": "fx-p3", "isInternal": true, "internalPluginId": "pan3d", "name": "Pan3D"}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";
    ASSERT_TRUE (openWindow (json));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    auto& rack = shell->getRackTab();
    // One telling knob stands for each editor: Intensity for the viber, Roundness for the 2D pan,
    // Flutter for the tape and Sag for the tube. They need not be showing, just present.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return findNamed<juce::Slider> (rack, "Intensity", false) != nullptr
                                                  && findNamed<juce::Slider> (rack, "Roundness", false) != nullptr
                                                  && findNamed<juce::Slider> (rack, "Flutter", false) != nullptr
                                                  && findNamed<juce::Slider> (rack, "Sag", false) != nullptr; }, 5000))
        << "no 2D pan, viber, tape and tube editors in the rack";
    // These names are searched for across the whole rack and not inside a given editor. A name
    // that two effects share would give the knob of the slot that comes first.
    const struct { const char* control; const char* tip; } sliders[] = {
        {"Roundness", "Shapes the path from a straight sweep to a full circle."},
        {"Phase", "Where on the path the movement starts."},
        {"Intensity", "How strongly the phase stages colour the sound."},
        {"Vintage", "Ages the circuit, adding the drift and imbalance of a worn original."},
        {"Flutter", "Fast pitch wobble, the shorter-term cousin of wow."},
        {"Age", "Tape wear: dropouts, azimuth wander and modulation noise of an old, worn cassette."},
        {"Sag", "How much the supply dips on loud peaks, giving the compressed, breathing feel of a tired amp."}};
    // (The vinyl's knobs: see TheVinylsNewCopyButtonExplainsItselfAndDrawsAnotherRecord.)
    for (const auto& s : sliders)
        if (auto* knob = findNamed<juce::Slider> (rack, s.control, false))
            EXPECT_EQ (knob->getTooltip(), s.tip) << s.control;
        else
            ADD_FAILURE() << s.control;
    // Buttons are found by the text they show and must be showing; "Crunch" is one of the tube's
    // models and stands for that group's explanation.
    const struct { const char* text; const char* tip; } buttons[] = {
        {"Tremolo", "Sweep the volume up and down instead of the position."},
        {"Vibrato", "Vibrato mode - only the swept signal is heard, so the pitch wobbles instead."},
        {"Crunch", "The tube being modelled - each one saturates with its own character."}};
    for (const auto& b : buttons)
        if (auto* button = findButton (rack, b.text))
            EXPECT_EQ (button->getTooltip(), b.tip) << b.text;
        else
            ADD_FAILURE() << b.text;
    // The viber's rate puts 2.5 Hz at the middle of its travel.
    if (auto* rate = findNamed<juce::Slider> (rack, "Rate", false))
        EXPECT_NEAR (rate->proportionOfLengthToValue (0.5), 2.5, 1e-6);
    else
        ADD_FAILURE() << "Rate";
    // The 2D pan's path knob and the tube's presence keep their parameters' names and are labelled as their tables say.
    const struct { const char* knob; const char* label; } named[] = {{"Roundness", "Shape"}, {"Presence", "Pres"}, {"Stereo Width", "Width"}};
    // The first text is the knob's component name and the second the caption beside it. Both are
    // checked, since the caption must read "Shape" while the knob is still found as "Roundness".
    for (const auto& n : named)
        if (auto* knob = findNamed<juce::Slider> (rack, n.knob, false))
        {
            // Gathers the visible labels among the knob's siblings whose centre lies within the
            // knob's width. For a knob from x 40 to 100 a label centred at 70 counts and one
            // centred at 130 belongs to a neighbour. Height is not looked at, so a label above or
            // below is accepted.
            juce::StringArray labels;
            for (auto* child : knob->getParentComponent()->getChildren())
                if (auto* l = dynamic_cast<juce::Label*> (child); l != nullptr && l->isVisible()
                                                                  && l->getBounds().getCentreX() > knob->getX()
                                                                  && l->getBounds().getCentreX() < knob->getRight())
                    labels.add (l->getText());
            EXPECT_TRUE (labels.contains (n.label)) << labels.joinIntoString ("|");
            EXPECT_FALSE (labels.contains (n.knob)) << labels.joinIntoString ("|");
        }
        else
            ADD_FAILURE() << n.knob;
    // The 2D pan's, the 3D pan's and the viber's "Sync" are text switches in the instrument-button look, not tick boxes.
    int syncs = 0;
    // A std::function and not a plain lambda, because the walk has to call itself by name. It
    // captures by reference, so the counter it raises is the one checked afterwards.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->isShowing() && b->getButtonText() == "Sync")
            {
                ++syncs;
                // Compares addresses: the switch must use the one shared look-and-feel object, not
                // merely another of the same class.
                EXPECT_EQ (&b->getLookAndFeel(), &Virodad::ThemedControls::InstrumentButtonLF::instance())
                    << b->getParentComponent()->getName() << " " << b->getBounds().toString();
                EXPECT_TRUE (b->getClickingTogglesState());
            }
            visit (*child);
        }
    };
    visit (rack);
    // The checks inside the walk run just for switches that were found, so without this count the
    // test would also pass with none in the rack.
    EXPECT_EQ (syncs, 3) << "a Sync switch each for the 2D pan, the viber and the 3D pan";
    screenshotOf (rack, "rack_sync_switches");

    // Each slot's frame: a grey 1 px outline, light when the slot is selected.
    if (auto* knob = findNamed<juce::Slider> (rack, "Roundness", false))
    {
        // The frame belongs to the slot around the editor, so the search climbs from a knob to its
        // host.
        auto* host = knob->findParentComponentOfClass<Virodad::Rack::RackSlotHost>();
        ASSERT_NE (host, nullptr);
        const auto frame = host->createComponentSnapshot (host->getLocalBounds(), false);
        // Half way down the left edge, where the 1 px outline is column 0 and the corners are far
        // away.
        const auto edge = frame.getPixelAt (0, frame.getHeight() / 2);
        EXPECT_GT (edge.getAlpha(), 0);
        // Two greys are accepted, 0x46 for a plain slot and 0xe0 for a selected one, each within 3
        // steps. Red equal to blue then rules out a tinted colour that happens to have the right
        // red.
        EXPECT_TRUE (std::abs (edge.getRed() - 0x46) <= 3 || std::abs (edge.getRed() - 0xe0) <= 3) << edge.toDisplayString (true);
        EXPECT_EQ (edge.getRed(), edge.getBlue()) << "grey, not the accent";
    }
}
} // namespace

namespace
{
// The Aero reverb's generic knobs return to their own defaults on a double
// click and say what they do.
TEST_F (RackEffectKnob, TheAeroKnobsReturnToTheirOwnDefaults)
{
    // The depth is stored as 0.9, well away from its default, so that the double click has
    // something to undo.
    const juce::String json = R"({
  "version": 1, "projectTitle": "Aero", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 90,
  "tracks": [
    {"trackId": 71, "index": 0, "type": 1, "name": "Hall",
     "effects": [{"uid": "fx-r2", "isInternal": true, "internalPluginId": "reverb2", "name": "Aero",
                  "internalState": {"stateVersion": 1, "enabled": true, "mode": 0, "bhModDepth": 0.9, "modRate": 0.6}}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";
    ASSERT_TRUE (openWindow (json));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    auto& rack = shell->getRackTab();
    juce::Slider* depth = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (depth = findNamed<juce::Slider> (rack, "Mod Depth")) != nullptr; }, 5000))
        << "no Aero editor in the rack";
    EXPECT_EQ (depth->getTooltip(), "Movement in the tail, which stops it ringing on one fixed note.");
    // Reads the raw fraction from the store, while the knob shows the same setting in percent.
    const auto stored = [&] { return (double) shell->getStore().getState().tracks[0].effects[0].internalState["bhModDepth"]; };
    const double before = stored();
    // An ASSERT, because the rest proves nothing if the knob did not start at the stored 0.9,
    // shown as 90.
    ASSERT_NEAR (depth->getValue(), 90.0, 0.6) << "the stored depth";
    // Slider double clicks return to a value set for that slider, so this shows which default the
    // knob was given.
    doubleClickAt (*depth, depth->getLocalBounds().getCentre().toFloat());
    // Waits for any change from the stored depth and leaves the target to the next check. A reset
    // to the wrong value then fails with that value shown instead of timing out.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (stored() - before) > 1e-4; }, 3000)) << "nothing stored";
    // The middle of a 0 to 100 knob would be 50, so 30 can come just from the setting's own
    // default.
    EXPECT_NEAR (depth->getValue(), 30.0, 1e-6) << "the row's default, not the middle";
    if (auto* box = findNamed<juce::ComboBox> (rack, "Mode"))
        EXPECT_EQ (box->getTooltip(), "The reverb tank algorithm, from lush shimmer pads to vast dark spaces.");
    else
        ADD_FAILURE() << "no mode box";
}
} // namespace

namespace
{
// The reverb's extra knob takes the name and the explanation of what it does in each algorithm.
TEST_F (RackEffectKnob, TheReverbsExtraKnobIsNamedForItsAlgorithm)
{
    // The knob is stored under "warp" whichever algorithm is chosen; its caption and tooltip are
    // what change. Mode 3 is the spring, and the 0.25 reads 25 on the knob.
    const juce::String json = R"({
  "version": 1, "projectTitle": "Spring", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 90,
  "tracks": [
    {"trackId": 44, "index": 0, "type": 1, "name": "Amp",
     "effects": [{"uid": "fx-rv", "isInternal": true, "internalPluginId": "reverb", "name": "Reverb",
                  "internalState": {"enabled": true, "mode": 3, "warp": 0.25}}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";
    ASSERT_TRUE (openWindow (json));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    auto& rack = shell->getRackTab();
    juce::Slider* extra = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (extra = findNamed<juce::Slider> (rack, "Extra")) != nullptr; }, 5000))
        << "no extra knob for the spring";
    // Finds the label again on each call, because the caption is expected to change with the
    // algorithm. If there is no label it gives a text that matches no expected caption, so the
    // check fails instead of following a null pointer.
    const auto labelUnder = [&] {
        auto* label = findNamed<juce::Label> (rack, "Extra label");
        return label != nullptr ? label->getText() : juce::String ("(no label)");
    };
    EXPECT_EQ (labelUnder(), "Boing");
    EXPECT_EQ (extra->getTooltip(),
               "How far the spring disperses: low is a short bright tick, high the full slack-spring wobble.");
    EXPECT_NEAR (extra->getValue(), 25.0, 1e-6);
    auto* mode = findNamed<juce::ComboBox> (rack, "Mode");
    ASSERT_NE (mode, nullptr);
    EXPECT_EQ (mode->getTooltip(), "The reverb algorithm, from tight rooms and plates to long halls.");
    // Item ids count from 1, as JUCE keeps 0 for "nothing selected", while the stored mode counts
    // from 0, so id 10 is stored as 9. The box notifies through the message queue, hence the wait
    // before the caption is read.
    mode->setSelectedId (10); // "Expanse", as a pick from the box's list
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (int) shell->getStore().getState().tracks[0].effects[0].internalState["mode"] == 9; }, 3000));
    EXPECT_EQ (labelUnder(), "Warp");
    EXPECT_EQ (extra->getTooltip(), "Bends the tail's pitch as it decays.");
}
} // namespace

namespace
{
// Shared by the two phaser tests. Sync is not stored, so it opens in its default state.
constexpr const char* phaserProject = R"({
  "version": 1, "projectTitle": "Sweep", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 12, "nextTrackId": 61,
  "tracks": [
    {"trackId": 57, "index": 0, "type": 1, "name": "Guitar",
     "effects": [{"uid": "fx-p", "isInternal": true, "internalPluginId": "phaser", "name": "Phaser",
                  "internalState": {"enabled": true, "mode": 0, "stages": 8}}],
     "contentIds": []}],
  "contents": []
})";

// The first and last columns, away from the rim, whose pixels stand out from
// the button's face in that row.
std::pair<int, int> inkColumns (juce::Button& b)
{
    // Draws the button at one image pixel per component pixel, so the columns returned can be
    // compared directly with its width and margins.
    const auto image = b.createComponentSnapshot (b.getLocalBounds(), true, 1.0f);
    // Both stay at -1 when no pixel stands out, so callers check first before they trust the
    // range.
    int first = -1, last = -1;
    // Leaves out 3 columns at the sides and 4 rows at top and bottom, where the rim is. Each pixel
    // is compared with the one at x 3 in its own row, so a face shaded from top to bottom does not
    // count as ink. For a button 40 px wide the columns tried are 3 to 36.
    for (int x = 3; x < image.getWidth() - 3; ++x)
        for (int y = 4; y < image.getHeight() - 4; ++y)
            if (std::abs (image.getPixelAt (x, y).getBrightness() - image.getPixelAt (3, y).getBrightness()) > 0.2f)
            {
                // first is set once and last is overwritten by each later column with ink. One
                // bright pixel settles a column, so the rest of its rows are skipped.
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return {first, last};
}

// The phaser's mode buttons in the rack read "Phaser", "Flanger" and "Both": a
// word too long for the buttons' 8 px text margins ends in an ellipsis inside
// them, and a word that fits keeps them too.
TEST_F (RackEffectKnob, ThePhasersModeButtonsKeepTheirTextInsideTheMargins)
{
    ASSERT_TRUE (openWindow (phaserProject));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    std::map<juce::String, juce::TextButton*> buttons;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        // Emptied in every round, so the map holds buttons from the latest walk and no pointers
        // from a rack that has since been rebuilt.
        buttons.clear();
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
            for (auto* child : c.getChildren())
            {
                if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->isShowing())
                    buttons[b->getButtonText()] = b;
                visit (*child);
            }
        };
        visit (shell->getRackTab());
        // These two are the ones measured below, so their entries must be present before the map
        // is indexed: operator[] on a missing key would insert a null pointer.
        return buttons.count ("Flanger") == 1 && buttons.count ("Both") == 1;
    }, 5000)) << "no phaser in the rack";
    // Some more rounds for layout that is still pending, because the ink is measured against the
    // button's width.
    pumpMessages (5);
    for (const auto* text : {"Flanger", "Both"})
    {
        auto& b = *buttons[text];
        const auto [first, last] = inkColumns (b);
        const int w = b.getWidth();
        SCOPED_TRACE (juce::String (text) + " " + juce::String (w) + " px: ink " + juce::String (first) + ".." + juce::String (last));
        ASSERT_GE (first, 0);
        // The text height is the button's height less 10, kept between 11 and 15: 24 px gives 14,
        // while 20 px gives 11 instead of 10. It is used here to word the failure message.
        const juce::Font font (juce::jlimit (11.0f, 15.0f, (float) b.getHeight() - 10.0f));
        // For a button 50 px wide the ink must lie within columns 8 to 41. Both words meet the
        // same bounds, whether they are shortened or whole.
        EXPECT_TRUE (first >= 8 && last < w - 8)
            << (font.getStringWidthFloat (text) > (float) w - 16.0f ? "an ellipsis within the margins, not the word across them"
                                                                    : "a word that fits keeps its margins");
    }
    const juce::Font font (juce::jlimit (11.0f, 15.0f, (float) buttons["Flanger"]->getHeight() - 10.0f));
    // Guards the test's own premise: "Flanger" must be over 1 px wider than the space between the
    // margins. If the rack gave the button more room the word would fit, and the shortened case
    // would go untested.
    EXPECT_GT (font.getStringWidthFloat ("Flanger"), (float) buttons["Flanger"]->getWidth() - 16.0f + 1.0f)
        << "the rack's phaser is narrow enough for the case";
}

// The phaser's rate row in the rack: "Rate" on the left of its half's top strip and the
// "Sync" toggle at its right, 36 px wide (the half permitting), its text inside its margins.
TEST_F (RackEffectKnob, ThePhasersSyncToggleTakesThirtySixPixelsOfTheRateStrip)
{
    ASSERT_TRUE (openWindow (phaserProject));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    juce::Button* sync = nullptr;
    juce::Label* rate = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        // Cleared in each round so that the pair found belongs to one walk. The walk does not stop
        // at a match, so the last one found is kept.
        sync = nullptr;
        rate = nullptr;
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
            for (auto* child : c.getChildren())
            {
                if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->isShowing() && b->getButtonText() == "Sync")
                    sync = b;
                if (auto* l = dynamic_cast<juce::Label*> (child); l != nullptr && l->isShowing() && l->getText() == "Rate")
                    rate = l;
                visit (*child);
            }
        };
        visit (shell->getRackTab());
        return sync != nullptr && rate != nullptr;
    }, 5000)) << "no phaser in the rack";
    pumpMessages (5);
    // The two widths add up to the half because the switch begins where the label ends, which is
    // itself checked below.
    const int v = rate->getWidth() + sync->getWidth(); // the rate row's left half
    SCOPED_TRACE ("half " + juce::String (v) + " px, Sync " + sync->getBounds().toString());
    // In a half of 90 px the switch takes 36 and the label keeps 54. In a half of 30 px the switch
    // would take all 30 and leave the label nothing.
    EXPECT_EQ (sync->getWidth(), juce::jmin (v, 36));
    EXPECT_EQ (sync->getX(), rate->getRight());
    EXPECT_EQ (sync->getY(), rate->getY());
    EXPECT_EQ (sync->getHeight(), rate->getHeight());
    // At 36 px wide the margins leave 20 px, so the ink must lie within columns 8 to 27.
    const auto [first, last] = inkColumns (*sync);
    ASSERT_GE (first, 0);
    const int w = sync->getWidth();
    const juce::Font font (juce::jlimit (11.0f, 15.0f, (float) sync->getHeight() - 10.0f));
    EXPECT_TRUE (first >= 8 && last < w - 8) << "ink " << first << ".." << last << ", a word of "
                                               << font.getStringWidthFloat ("Sync") << " px in " << (w - 16);
}

// Sync is stored on and Link off. With opposite states a box that showed the wrong setting, or
// ignored its own, would be caught.
constexpr const char* echoProject = R"({
  "version": 1, "projectTitle": "Echoes", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 8, "nextTrackId": 60,
  "tracks": [
    {"trackId": 52, "index": 0, "type": 1, "name": "Vocal",
     "effects": [{"uid": "fx-e", "isInternal": true, "internalPluginId": "echo", "name": "Echo",
                  "internalState": {"enabled": true, "tempoSync": true, "stereoLinked": false}}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// The echo's "Sync" and "Link" are tick boxes in the dialog look, 54 and 52 px
// wide right after the routing box, each showing its state and its whole name.
TEST_F (RackEffectKnob, TheEchosSyncAndLinkAreTickBoxesOfTheirOwnWidths)
{
    ASSERT_TRUE (openWindow (echoProject));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    juce::ToggleButton* sync = nullptr;
    juce::ToggleButton* link = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
            for (auto* child : c.getChildren())
            {
                // The target of the assignment below is chosen by the button's text: sync, link
                // or, for any other tick box, the loop's own b, where assigning it to itself
                // changes nothing.
                if (auto* b = dynamic_cast<juce::ToggleButton*> (child); b != nullptr && b->isShowing())
                    (b->getButtonText() == "Sync" ? sync : b->getButtonText() == "Link" ? link : b) = b;
                visit (*child);
            }
        };
        visit (shell->getRackTab());
        return sync != nullptr && link != nullptr;
    }, 5000)) << "no echo in the rack";
    pumpMessages (5);
    // Runs just when VIRODAD_SHOT_DIR is set, and then writes a picture of the row that holds both
    // boxes; no check depends on it.
    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); shots.isNotEmpty())
    {
        auto& row = *sync->getParentComponent();
        juce::FileOutputStream out (juce::File (shots).getChildFile ("echo-sync-link.png"));
        // A JUCE file stream opens an existing file at its end, so without going back to 0 and
        // cutting it off, a second run would append its picture to the old one.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (row.createComponentSnapshot (row.getLocalBounds()), out);
    }
    // A cast that is not null is the proof that this is the themed tick box and not a plain toggle
    // button.
    EXPECT_NE (dynamic_cast<Virodad::ThemedControls::Checkbox*> (sync), nullptr);
    EXPECT_NE (dynamic_cast<Virodad::ThemedControls::Checkbox*> (link), nullptr);
    // With 26 px taken at the left, the widths leave 28 px for the word "Sync" and 26 px for
    // "Link", which is the room the final loop measures the words against.
    EXPECT_EQ (sync->getWidth(), 54);
    EXPECT_EQ (link->getWidth(), 52);
    EXPECT_EQ (link->getX(), sync->getRight());
    EXPECT_TRUE (sync->getToggleState());
    EXPECT_FALSE (link->getToggleState());
    EXPECT_EQ (link->getTooltip(), "Use the left delay time for both channels. Unlink to set the right time independently.");
    // The name is drawn from 26 px on at 13 points: it fits whole (no squeeze, no ellipsis).
    for (auto* b : {sync, link})
        EXPECT_LE (juce::Font (13.0f).getStringWidthFloat (b->getButtonText()), (float) b->getWidth() - 26.0f) << b->getButtonText();
}
} // namespace

namespace
{
// One built-in effect per track, each choice away from its first item.
constexpr const char* choiceBoxesProject = R"json({
  "version": 1, "projectTitle": "Boxes", "global": {"bpm": 93.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 10, "nextTrackId": 60,
  "tracks": [
    {"trackId": 51, "index": 0, "type": 1, "name": "A", "contentIds": [],
     "effects": [{"uid": "fx-od", "isInternal": true, "internalPluginId": "overdrive", "name": "Drive",
                  "internalState": {"model": 3, "drive": 0.4}}]},
    {"trackId": 7, "index": 1, "type": 1, "name": "B", "contentIds": [],
     "effects": [{"uid": "fx-r2", "isInternal": true, "internalPluginId": "reverb2", "name": "Aero",
                  "internalState": {"enabled": true, "mode": 2}}]},
    {"trackId": 22, "index": 2, "type": 1, "name": "C", "contentIds": [],
     "effects": [{"uid": "fx-rv", "isInternal": true, "internalPluginId": "reverb", "name": "Room",
                  "internalState": {"enabled": true, "mode": 4}}]},
    {"trackId": 38, "index": 3, "type": 1, "name": "D", "contentIds": [],
     "effects": [{"uid": "fx-tp", "isInternal": true, "internalPluginId": "tape", "name": "Tape",
                  "internalState": {"enabled": true, "type": 2}}]},
    {"trackId": 3, "index": 4, "type": 1, "name": "E", "contentIds": [],
     "effects": [{"uid": "fx-vy", "isInternal": true, "internalPluginId": "vinyl", "name": "Vinyl",
                  "internalState": {"enabled": true, "type": 1}}]}],
  "contents": []
})json";

// Each effect's algorithm or type box takes a controller under its own id
// and its right click resets it to the first item; the overdrive's controls
// say what they do.
TEST_F (RackEffectKnob, TheAlgorithmAndTypeBoxesResetToTheirFirstItem)
{
    ASSERT_TRUE (openWindow (choiceBoxesProject));
    // One row per box: the track's position in the project, the box's name, the key in the
    // effect's stored state, the id a controller link would use, and the tooltip. A null tooltip
    // means that the text is not checked.
    struct Case
    {
        int track;
        const char *box, *key, *target, *tooltip;
    };
    const Case cases[] = {
        {0, "Model", "model", "overdrive/model", "The clipping circuit being modelled - each one distorts with its own character."},
        {1, "Mode", "mode", "reverb2/mode", "The reverb tank algorithm, from lush shimmer pads to vast dark spaces."},
        {2, "Mode", "mode", "reverb/mode", "The reverb algorithm, from tight rooms and plates to long halls."},
        {3, "Type", "type", "tape/type", nullptr},
        {4, "Type", "type", "vinyl/type", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        // Positions, not ids: position 1 is the track with trackId 7. Selecting another track puts
        // that track's chain in the rack, so the tab is chosen again and the box is looked up
        // anew.
        shell->selectTrack (c.track);
        ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
        juce::ComboBox* box = nullptr;
        ASSERT_TRUE (pumpMessagesUntil ([&] {
            box = findNamed<juce::ComboBox> (shell->getRackTab(), c.box);
            // Besides waiting for the stored choice, this tells the new track's box from the old
            // one's. Two neighbouring tracks both have a "Mode" box and two a "Type" box, but the
            // earlier one was reset to index 0 and so cannot satisfy the wait.
            return box != nullptr && box->getSelectedItemIndex() > 0;
        }, 5000)) << "no box showing the stored choice";
        if (c.tooltip != nullptr)
        {
            EXPECT_EQ (box->getTooltip(), c.tooltip);
        }
        // The themed box is the one that takes a controller; its id joins the effect's type and
        // the key, as in "tape/type".
        auto* mapped = dynamic_cast<Virodad::ThemedControls::MappedComboBox*> (box);
        ASSERT_NE (mapped, nullptr) << "the box takes no controller";
        EXPECT_EQ (mapped->getControllerTargetId(), c.target);

        // Every effect here is stored away from 0, so reaching 0 can come just from the reset. The
        // lambda reads the store of this row's own track.
        const auto stored = [&] { return (int) shell->getStore().getState().tracks[(size_t) c.track].effects[0].internalState[c.key]; };
        clickAt (*box, box->getLocalBounds().getCentre().toFloat(), {}, juce::ModifierKeys::rightButtonModifier);
        ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Reset") != nullptr; }, 3000)) << openMenuTexts().joinIntoString ("|");
        ASSERT_TRUE (chooseOpenMenuItem ("Reset"));
        // An EXPECT, so that a box that fails to reset is reported under its trace while the
        // remaining boxes are still tried.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return stored() == 0; }, 3000)) << stored();
        EXPECT_EQ (box->getSelectedItemIndex(), 0);
    }
    // The loop ended on the vinyl's track, so the overdrive's has to be selected again before its
    // knobs can be found.
    shell->selectTrack (0);
    const std::pair<const char*, const char*> tips[] = {
        {"Drive", "How hard the signal is pushed into distortion."},
        {"Tone", "Darkens or brightens the distorted sound."},
        {"Gain", "Output level, to match the effect back to the untouched signal."},
    };
    // The knobs must be showing, and the rack needs some messages to swap its chain. Waiting for
    // "Drive" covers the others, which belong to the same editor.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return findNamed<juce::Slider> (shell->getRackTab(), "Drive") != nullptr; }, 5000));
    // A missing knob is noted by name and the loop goes on, so one run reports on all three.
    for (const auto& [name, tip] : tips)
        if (auto* knob = findNamed<juce::Slider> (shell->getRackTab(), name))
            EXPECT_EQ (knob->getTooltip(), tip) << name;
        else
            ADD_FAILURE() << "no " << name << " knob";
    screenshot ("overdrive-rack");
}
} // namespace
