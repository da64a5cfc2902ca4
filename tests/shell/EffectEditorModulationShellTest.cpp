// Built-in effect editors in the rack of the running window: a parameter the
// engine modulates (its processor's modulation value, as automation leaves
// it) moves the editor's picture, while the knob's own value and the stored
// state stay where the user put them.

#include "effecteditors/BitcrusherInternalEffect.h"
#include "effecteditors/FilterInternalEffect.h"
#include "effecteditors/ReverbInternalEffect.h"
#include "effecteditors/TubeInternalEffect.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace EffectEditorModulationTest
{
using VirodadTest::pumpMessagesUntil;

// Drives the rack's built-in effect editors by writing modulation values straight into their
// processors and checking what the editors then draw. The tests open this project, select its
// single track, show the Rack tab, and let openEditor find the visible editor and wait for it to
// bind to its processor. From there modulate plays the part of automation: a value from 0 to 1
// moves a parameter and -1 lets it go. The pictures change while messages are pumped, so their
// changes are polled for, whereas the stored state and the editor's own state are read directly to
// show that they did not move.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Wobble", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 120,
  "tracks": [
    {"trackId": 93, "index": 0, "type": 1, "name": "Keys",
     "effects": [{"uid": "fx-b", "isInternal": true, "internalPluginId": "bitcrusher", "name": "Bitcrusher",
                  "internalState": {"enabled": true, "bitDepth": 12, "sampleRate": 9000, "noise": 0.25}},
                 {"uid": "fx-t", "isInternal": true, "internalPluginId": "tube", "name": "Tube",
                  "internalState": {"enabled": true, "model": 2, "drive": 0.2, "sag": 0.35, "presence": 0.5}},
                 {"uid": "fx-r", "isInternal": true, "internalPluginId": "reverb", "name": "Reverb",
                  "internalState": {"enabled": true, "mode": 0, "roomSize": 0.5, "damping": 0.5, "freeze": 0.0}},
                 {"uid": "fx-f", "isInternal": true, "internalPluginId": "filter", "name": "Filter",
                  "internalState": {"enabled": true, "filterType": 0, "cutoff": 1000.0, "resonance": 0.2, "drive": 0.1}}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// Depth-first search in which a child is tested before its own descendants, and the root itself is
// not tested. The isShowing condition passes over editors that exist in the tree but are hidden,
// and null means that no visible match was found.
template <typename T> T* findShowing (juce::Component& root)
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

// The processor's modulation value for a parameter id, as the render leaves it.
bool modulate (InternalEffectProcessor* p, const juce::String& id, float normalised)
{
    if (p == nullptr)
        return false;
    // The position in this table is also the index into modulationValues, so the id is looked up
    // here instead of hard-coding a number. An unknown id returns false, which fails the
    // ASSERT_TRUE around the call.
    const auto& table = p->getModulatableParameters();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].id == id)
        {
            p->modulationValues.store (i, normalised);
            return true;
        }
    return false;
}

class EffectEditorModulation : public VirodadTest::ProjectWindowFixture
{
protected:
    // The slot is the effect's position in the project above: 0 bitcrusher, 1 tube, 2 reverb, 3
    // filter. There is no range check, so it must name an existing slot.
    juce::var stored (int slot) { return shell->getStore().getState().tracks[0].effects[(size_t) slot].internalState; }

    template <typename Editor> Editor* openEditor()
    {
        Editor* editor = nullptr;
        // Finding the editor is not enough, because modulate needs the processor behind it. The
        // search runs again on every turn, so a component replaced meanwhile is not kept. If the
        // time runs out, the last result is returned, which can be an editor that has no processor
        // yet; modulate answers false for that null processor.
        pumpMessagesUntil ([&] {
            editor = findShowing<Editor> (shell->getRackTab());
            return editor != nullptr && editor->getLiveProcessor() != nullptr;
        }, 5000);
        return editor;
    }
};

TEST_F (EffectEditorModulation, ThePicturesFollowTheEffectiveValuesAndTheStateStays)
{
    ASSERT_TRUE (openWindow (project));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));

    auto* crusher = openEditor<BitcrusherInternalEffect>();
    ASSERT_NE (crusher, nullptr) << "no bitcrusher bound in the rack";
    // The resting label comes first, so that the later change to 4 bits can only come from the
    // modulation.
    EXPECT_EQ (crusher->display.view.label, "12bit 9000 Hz");
    ASSERT_TRUE (modulate (crusher->getLiveProcessor(), "bitDepth", 0.2f)); // 1 + 15 x 0.2 = 4 bits
    ASSERT_TRUE (pumpMessagesUntil ([&] { return crusher->display.view.label == "4bit 9000 Hz"; }, 3000))
        << crusher->display.view.label;
    EXPECT_FLOAT_EQ (crusher->display.view.bits, 4.0f);
    // Read after the picture has changed, when a wrong write-back of the modulated 4 would already
    // have had its chance to show.
    EXPECT_EQ ((double) stored (0)["bitDepth"], 12.0) << "modulation is not an edit";
    EXPECT_EQ ((double) crusher->getState()["bitDepth"], 12.0);

    auto* tube = openEditor<TubeInternalEffect>();
    ASSERT_NE (tube, nullptr) << "no tube bound in the rack";
    ASSERT_TRUE (modulate (tube->getLiveProcessor(), "drive", 0.8f));
    // The shown drive glides from 0.2 towards 0.8 over several refreshes, so the test polls for it
    // to come within 0.01 instead of comparing once.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (tube->curve.shownDrive - 0.8f) < 0.01f; }, 3000))
        << "the curve eases to the modulated drive, shown " << tube->curve.shownDrive;
    EXPECT_NEAR ((double) stored (1)["drive"], 0.2, 1e-6);
    EXPECT_NEAR ((double) tube->getState()["drive"], 0.2, 1e-6);

    auto* reverb = openEditor<ReverbInternalEffect>();
    ASSERT_NE (reverb, nullptr) << "no reverb bound in the rack";
    // The stored roomSize of 0.5 gives 7 x 0.5 + 1 = 4.5 s by the Hall formula used below.
    EXPECT_EQ (reverb->picture.view.decayLabel, "RT60~4.5s");
    ASSERT_TRUE (modulate (reverb->getLiveProcessor(), "roomSize", 1.0f)); // Hall: 7 x 1 + 1 = 8 s
    ASSERT_TRUE (pumpMessagesUntil ([&] { return reverb->picture.view.decayLabel == "RT60~8s"; }, 3000))
        << reverb->picture.view.decayLabel;
    EXPECT_NEAR ((double) stored (2)["roomSize"], 0.5, 1e-6);

    // The modulation let go: the pictures come back to the knobs' own values.
    ASSERT_TRUE (modulate (crusher->getLiveProcessor(), "bitDepth", -1.0f));
    // No knob is touched here: -1 lies outside the 0 to 1 range and means no modulation, so the
    // label has to come back from the untouched 12 bits.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return crusher->display.view.label == "12bit 9000 Hz"; }, 3000))
        << crusher->display.view.label;
}

// The filter's response curve follows the modulated cutoff, resonance and
// drive; the knobs' own values and the stored state stay.
TEST_F (EffectEditorModulation, TheFilterCurveFollowsTheEffectiveValues)
{
    ASSERT_TRUE (openWindow (project));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    auto* filter = openEditor<FilterInternalEffect>();
    ASSERT_NE (filter, nullptr) << "no filter bound in the rack";
    auto& curve = filter->response;
    // The curve needs a laid-out width before its picture is compared, and the snapshot further
    // down needs a non-empty area.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return curve.getWidth() > 0; }, 3000));
    EXPECT_FLOAT_EQ (curve.cutoff, 1000.0f);
    // A copy taken at rest, to be compared with the same field once the modulation has arrived.
    const auto restingDb = curve.cutoffDb;
    auto& controls = filter->getControls();
    struct Case
    {
        const char* id;
        const char* knob;
        float normalised;
    };
    // All three values are stored with no message pumping in between, so the editor is first given
    // time to refresh when they are all in place.
    for (const auto& c : {Case {"cutoff", "Cutoff", 0.8f}, Case {"resonance", "Resonance", 0.9f}, Case {"drive", "Drive", 0.7f}})
        ASSERT_TRUE (modulate (filter->getLiveProcessor(), c.id, c.normalised)) << c.id;
    auto* cutoff = controls.find ("Cutoff")->knob.get();
    auto* resonance = controls.find ("Resonance")->knob.get();
    auto* drive = controls.find ("Drive")->knob.get();
    // This wait has to come before the next one. At rest the knob's effective value and the curve
    // both stand at 1000, so comparing them straight away would succeed before any modulation had
    // arrived.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (cutoff->getEffectiveValue() - 1000.0) > 1.0; }, 3000))
        << "the knob shows the modulation";
    // The expected cutoff is taken from the knob, so the test does not repeat how 0.8 maps to a
    // frequency.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (curve.cutoff - (float) cutoff->getEffectiveValue()) < 0.5f; }, 3000))
        << "curve cutoff " << curve.cutoff << ", knob effective " << cutoff->getEffectiveValue();
    // The knobs count in percent and the curve in fractions, so a knob at 20 matches a curve value
    // of 0.2.
    EXPECT_NEAR (curve.resonance, resonance->getEffectiveValue() / 100.0, 1e-3);
    EXPECT_NEAR (curve.drive, drive->getEffectiveValue() / 100.0, 1e-3);
    // The stored resonance is 0.2, so a value above 0.25 rules out that knob and curve agree
    // merely because both are still at rest.
    EXPECT_GT (curve.resonance, 0.25f);
    EXPECT_NE (curve.cutoffDb, restingDb) << "the curve is drawn for the modulated values";
    // getValue is the user's setting and getEffectiveValue the modulated one; only the second may
    // have moved.
    EXPECT_NEAR (cutoff->getValue(), 1000.0, 1e-6) << "modulation is not an edit";
    EXPECT_NEAR ((double) stored (3)["cutoff"], 1000.0, 1e-6);
    EXPECT_NEAR ((double) filter->getState()["resonance"], 0.2, 1e-6);

    // The picture is written out for a person to look at; no expectation reads it.
    const auto image = curve.createComponentSnapshot (curve.getLocalBounds(), true, 1.0f);
    juce::File ("/tmp/shots").createDirectory();
    const auto file = juce::File ("/tmp/shots").getChildFile ("filter-curve-modulated.png");
    // A juce::FileOutputStream opened on an existing file continues at its end, so an older
    // picture has to go first or the new PNG would be appended to it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);

    // Let go, the curve comes back to the knobs' own values.
    for (const auto* id : {"cutoff", "resonance", "drive"})
        ASSERT_TRUE (modulate (filter->getLiveProcessor(), id, -1.0f));
    // Only the cutoff is waited for. The resonance check after it relies on the curve taking over
    // both values in the same refresh.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (curve.cutoff - 1000.0f) < 0.5f; }, 3000)) << curve.cutoff;
    EXPECT_NEAR (curve.resonance, 0.2f, 1e-4);
}
} // namespace EffectEditorModulationTest
