// Built-in effect editors in the rack of the running window: a parameter the
// engine modulates (its processor's modulation value, as automation leaves
// it) moves the editor's picture, while the knob's own value and the stored
// state stay where the user put them.

#include "effecteditors/BitcrusherInternalEffect.h"
#include "effecteditors/ReverbInternalEffect.h"
#include "effecteditors/TubeInternalEffect.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace EffectEditorModulationTest
{
using VirodadTest::pumpMessagesUntil;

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
                  "internalState": {"enabled": true, "mode": 0, "roomSize": 0.5, "damping": 0.5, "freeze": 0.0}}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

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
    juce::var stored (int slot) { return shell->getStore().getState().tracks[0].effects[(size_t) slot].internalState; }

    template <typename Editor> Editor* openEditor()
    {
        Editor* editor = nullptr;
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
    EXPECT_EQ (crusher->display.view.label, "12bit 9000 Hz");
    ASSERT_TRUE (modulate (crusher->getLiveProcessor(), "bitDepth", 0.2f)); // 1 + 15 x 0.2 = 4 bits
    ASSERT_TRUE (pumpMessagesUntil ([&] { return crusher->display.view.label == "4bit 9000 Hz"; }, 3000))
        << crusher->display.view.label;
    EXPECT_FLOAT_EQ (crusher->display.view.bits, 4.0f);
    EXPECT_EQ ((double) stored (0)["bitDepth"], 12.0) << "modulation is not an edit";
    EXPECT_EQ ((double) crusher->getState()["bitDepth"], 12.0);

    auto* tube = openEditor<TubeInternalEffect>();
    ASSERT_NE (tube, nullptr) << "no tube bound in the rack";
    ASSERT_TRUE (modulate (tube->getLiveProcessor(), "drive", 0.8f));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (tube->curve.shownDrive - 0.8f) < 0.01f; }, 3000))
        << "the curve eases to the modulated drive, shown " << tube->curve.shownDrive;
    EXPECT_NEAR ((double) stored (1)["drive"], 0.2, 1e-6);
    EXPECT_NEAR ((double) tube->getState()["drive"], 0.2, 1e-6);

    auto* reverb = openEditor<ReverbInternalEffect>();
    ASSERT_NE (reverb, nullptr) << "no reverb bound in the rack";
    EXPECT_EQ (reverb->picture.view.decayLabel, "RT60~4.5s");
    ASSERT_TRUE (modulate (reverb->getLiveProcessor(), "roomSize", 1.0f)); // Hall: 7 x 1 + 1 = 8 s
    ASSERT_TRUE (pumpMessagesUntil ([&] { return reverb->picture.view.decayLabel == "RT60~8s"; }, 3000))
        << reverb->picture.view.decayLabel;
    EXPECT_NEAR ((double) stored (2)["roomSize"], 0.5, 1e-6);

    // The modulation let go: the pictures come back to the knobs' own values.
    ASSERT_TRUE (modulate (crusher->getLiveProcessor(), "bitDepth", -1.0f));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return crusher->display.view.label == "12bit 9000 Hz"; }, 3000))
        << crusher->display.view.label;
}
} // namespace EffectEditorModulationTest
