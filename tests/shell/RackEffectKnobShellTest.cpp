// A built-in effect's editor in the rack of the running window: a knob
// dragged by the user writes the effect's state into the project as one
// undo step, and the stored state shown again keeps the knob where it is.

#include "effecteditors/BitcrusherInternalEffect.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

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
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        bits = findKnob (shell->getRackTab(), "Bit Depth");
        noise = findKnob (shell->getRackTab(), "Noise");
        return bits != nullptr && noise != nullptr;
    }, 5000)) << "no bitcrusher knobs in the rack";
    EXPECT_EQ (bits->getValue(), 12.0) << "the stored state, not the default";
    EXPECT_EQ (noise->getValue(), 25.0) << "a fraction shown as a percentage";

    const auto undoBefore = shell->getStore().getUndoCount();
    const auto at = bits->getLocalBounds().getCentre().toFloat();
    press (*bits, at);
    for (int step = 1; step <= 6; ++step)
        dragTo (*bits, at - juce::Point<float> (0.0f, 10.0f * (float) step));
    release (*bits, at - juce::Point<float> (0.0f, 60.0f));
    const auto stored = [&] { return shell->getStore().getState().tracks[0].effects[0].internalState; };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (double) stored()["bitDepth"] > 12.0; }, 3000))
        << juce::JSON::toString (stored(), true);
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
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (rate = findKnob (shell->getRackTab(), "Sample Rate")) != nullptr; }, 5000))
        << "no bitcrusher rate knob in the rack";
    EXPECT_EQ (rate->getTextFromValue (rate->getValue()), "9000 Hz");
    // Equal turns for equal ratios, from 1000 Hz to 48000 Hz.
    EXPECT_NEAR (rate->proportionOfLengthToValue (0.5), std::sqrt (1000.0 * 48000.0), 1.0);
    EXPECT_NEAR (rate->valueToProportionOfLength (9000.0), std::log (9.0) / std::log (48.0), 1.0e-4);
    auto* editor = rate->findParentComponentOfClass<BitcrusherInternalEffect>();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->display.view.label, "12bit 9000 Hz");

    juce::Label* field = nullptr;
    for (auto* child : rate->getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            field = l;
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), "9000 Hz");
    const auto stored = [&] { return shell->getStore().getState().tracks[0].effects[0].internalState; };
    for (const auto& [typed, hz, shown] : {std::tuple<const char*, double, const char*> {"22k", 22000.0, "22.0k"},
                                            {"full", 48000.0, "Full"}, {"2500", 2500.0, "2500 Hz"}})
    {
        field->showEditor();
        ASSERT_NE (field->getCurrentTextEditor(), nullptr);
        field->getCurrentTextEditor()->setText (typed, true);
        field->hideEditor (false);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs ((double) stored()["sampleRate"] - hz) < 0.5; }, 3000))
            << typed << ": " << juce::JSON::toString (stored(), true);
        EXPECT_EQ (field->getText(), shown) << typed;
        EXPECT_EQ (editor->display.view.label, "12bit " + juce::String (shown)) << typed;
    }
}
} // namespace

namespace
{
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

    const auto undoBefore = shell->getStore().getUndoCount();
    click (*copy);
    const auto stored = [&] { return shell->getStore().getState().tracks[0].effects[0].internalState; };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (int) stored()["seed"] != 4243; }, 3000)) << juce::JSON::toString (stored(), true);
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
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        curve = findShowing<LimiterCurveVisualizer> (shell->getRackTab());
        return curve != nullptr && curve->getWidth() > 40 && curve->getHeight() > 40;
    }, 5000)) << "no limiter editor in the rack";
    EXPECT_EQ (curve->getTargets().mode, 2);
    EXPECT_FLOAT_EQ (curve->getTargets().ceilingDb, -1.0f);

    (void) curve->createComponentSnapshot (curve->getLocalBounds());
    const auto plot = curve->getCurveArea();
    const auto bounds = curve->getCurveLine().getBounds();
    ASSERT_GT (plot.getHeight(), 10.0f);
    const auto yOf = [&] (float db) { return plot.getBottom() - plot.getHeight() * (db + 60.0f) / 80.0f; };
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

template <typename T>
T* findNamed (juce::Component& root, const juce::String& name, bool shown = true)
{
    for (auto* child : root.getChildren())
    {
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
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (mode = findNamed<juce::ComboBox> (shell->getRackTab(), "Mode")) != nullptr; }, 5000))
        << "no 3D pan editor in the rack";
    EXPECT_EQ (mode->getText(), "Rise") << "the stored path";
    EXPECT_EQ (mode->getTooltip(), "The path the sound travels around the listener.");
    auto* mapped = dynamic_cast<Virodad::ThemedControls::MappedComboBox*> (mode);
    ASSERT_NE (mapped, nullptr) << "the path box takes no controller";
    EXPECT_EQ (mapped->getControllerTargetId(), "pan3d/mode");
    if (auto* strength = findNamed<juce::Slider> (shell->getRackTab(), "Strength"))
        EXPECT_EQ (strength->getTooltip(),
                   "How pronounced the 3D positioning is. Lower values keep the sound closer to plain stereo.");
    else
        ADD_FAILURE() << "no Strength knob";

    // The division box (shown while synced) offers every tempo division.
    if (auto* division = findNamed<juce::ComboBox> (shell->getRackTab(), "Division", false))
    {
        EXPECT_EQ (division->getNumItems(), 12);
        EXPECT_EQ (division->getItemText (0), "64 bar");
        EXPECT_EQ (division->getTooltip(), "The note value one cycle lasts while Sync is on.");
    }
    else
        ADD_FAILURE() << "no division box";

    const auto stored = [&] { return shell->getStore().getState().tracks[0].effects[0].internalState; };
    shell->handleIncomingMidi (juce::MidiMessage::controllerEvent (1, 21, 127), "Test keys");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (int) stored()["preset"] == 8; }, 3000))
        << "the controller's top value is the last path: " << juce::JSON::toString (stored(), true);
    EXPECT_EQ (mode->getText(), "Drift");
    EXPECT_NEAR ((double) stored()["strength"], 0.8, 1e-6) << "the other keys kept";

    clickAt (*mode, mode->getLocalBounds().getCentre().toFloat(), {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Reset") != nullptr; }, 3000)) << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Reset"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (int) stored()["preset"] == 0; }, 3000)) << juce::JSON::toString (stored(), true);
    EXPECT_EQ (mode->getText(), "Orbit");
}
} // namespace

namespace
{
// The moving-sound effects' controls say what they do, in the rack of the window.
TEST_F (RackEffectKnob, ThePannersAndTheVibersControlsExplainThemselves)
{
    const juce::String json = R"({
  "version": 1, "projectTitle": "Tips", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 90,
  "tracks": [
    {"trackId": 66, "index": 0, "type": 1, "name": "Wide",
     "effects": [{"uid": "fx-p2", "isInternal": true, "internalPluginId": "pan2d", "name": "Pan2D"},
                 {"uid": "fx-uv", "isInternal": true, "internalPluginId": "viber", "name": "Viber"}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";
    ASSERT_TRUE (openWindow (json));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    auto& rack = shell->getRackTab();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return findNamed<juce::Slider> (rack, "Intensity", false) != nullptr
                                                  && findNamed<juce::Slider> (rack, "Roundness", false) != nullptr; }, 5000))
        << "no 2D pan and viber editors in the rack";
    const struct { const char* control; const char* tip; } sliders[] = {
        {"Roundness", "Shapes the path from a straight sweep to a full circle."},
        {"Phase", "Where on the path the movement starts."},
        {"Intensity", "How strongly the phase stages colour the sound."},
        {"Vintage", "Ages the circuit, adding the drift and imbalance of a worn original."}};
    for (const auto& s : sliders)
        if (auto* knob = findNamed<juce::Slider> (rack, s.control, false))
            EXPECT_EQ (knob->getTooltip(), s.tip) << s.control;
        else
            ADD_FAILURE() << s.control;
    const struct { const char* text; const char* tip; } buttons[] = {
        {"Tremolo", "Sweep the volume up and down instead of the position."},
        {"Vibrato", "Vibrato mode - only the swept signal is heard, so the pitch wobbles instead."}};
    for (const auto& b : buttons)
        if (auto* button = findButton (rack, b.text))
            EXPECT_EQ (button->getTooltip(), b.tip) << b.text;
        else
            ADD_FAILURE() << b.text;
}
} // namespace
