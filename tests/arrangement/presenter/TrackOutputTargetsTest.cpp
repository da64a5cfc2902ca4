/*
 * Checks which other tracks a track's device settings route to, one table row at a time. Each row
 * fills a blank track, the collector turns the track ids it finds into indices, and the result has
 * to match in order as well as content.
 */
#include "arrangement/presenter/TrackOutputTargets.h"

#include <gtest/gtest.h>

using namespace Virodad::Arrangement;

namespace
{
juce::var json (const char* text)
{
    // Text that does not parse gives an empty var and no error, so a typo in a row shows up as
    // missing targets.
    return juce::JSON::parse (text);
}

std::vector<int> targetsOf (const VirodadStore::TrackState& track, int ownIndex = 0)
{
    // Track ids 17, 9, 5, 40 at indices 1..4; the examined track is 33 at index 0.
    const std::unordered_map<int64_t, int> indexById{{33, 0}, {17, 1}, {9, 2}, {5, 3}, {40, 4}};
    std::vector<int> targets;
    OutputTargetCollector collector{indexById, ownIndex, targets};
    collectTrackOutputTargets (track, collector);
    return targets;
}

TEST (TrackOutputTargets, DeviceDocumentsGiveTheirTargetsOnceInDiscoveryOrder)
{
    struct Case
    {
        const char* name;
        std::function<void (VirodadStore::TrackState&)> setUp;
        std::vector<int> expected;
    };
    // Order and repeats count: [17, -1, 17] gives index 1 once, and the voices' 40 comes before
    // the groups' 5 although the document names the groups first, so {4, 3}. An id that is the
    // track's own (33) or not in the map (12345) adds nothing.
    const Case cases[]{
        {"nothing", [] (VirodadStore::TrackState&) {}, {}},
        {"drum outputs", [] (auto& t) { t.beatsEngineState = json (R"({"drumOutputTargets": [[], [], [17, -1, 17]]})"); }, {1}},
        {"voices as an object",
         [] (auto& t) { t.internalInstrumentState = json (R"({"voiceOutputTargets": {"Kick": [9], "Snare": []}})"); },
         {2}},
        {"voices then groups",
         [] (auto& t) { t.internalInstrumentState = json (R"({"groupOutputTargets": [[5]], "voiceOutputTargets": [[40], 7]})"); },
         {4, 3}},
        {"aux outputs and self", [] (auto& t) { t.instrumentAuxOutputTargets = {{33, 9}, {-1, 0, 12345}}; }, {2}},
        {"router outputs",
         [] (auto& t)
         {
             VirodadStore::EffectSlotState router;
             router.isInternal = true;
             router.internalPluginId = "audio_router";
             // Target 5 counts although its scene 0 is not the active scene 1; the disabled
             // output, the one without a target and the text entry are skipped, which leaves index
             // 3.
             router.internalState = json (R"({"activeScene": 1, "outputs": [{"targetId": 5, "scene": 0},
                                              {"enabled": false, "targetId": 9}, {"enabled": true}, "junk"]})");
             VirodadStore::EffectSlotState other = router;
             other.internalPluginId = "Audio_Router";
             t.effects = {other, router};
         },
         {3}},
        {"router targets that are no id (a text, beyond any id) and a fractional one",
         [] (auto& t)
         {
             VirodadStore::EffectSlotState router;
             router.isInternal = true;
             router.internalPluginId = "audio_router";
             // 40.6 is cut to 40, which is index 4; the text "17" and 1e30 give no target.
             router.internalState = json (R"({"outputs": [{"targetId": "17"}, {"targetId": 1e30}, {"targetId": 40.6}]})");
             t.effects = {router};
         },
         {4}},
        {"wrong forms", [] (auto& t) { t.beatsEngineState = json (R"({"drumOutputTargets": 17})"); t.internalInstrumentState = json ("[1]"); }, {}},
    };
    for (const auto& c : cases)
    {
        VirodadStore::TrackState track;
        c.setUp (track);
        EXPECT_EQ (targetsOf (track), c.expected) << c.name;
    }
}
} // namespace
