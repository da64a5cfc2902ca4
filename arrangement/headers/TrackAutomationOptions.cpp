/*
 * Turns a track's parameters and its sets of open lanes into one ordered list of picker rows.
 * Parameters are first gathered by category, the effect groups are put in slot order, and then
 * track, instrument and effect rows are written, followed by clip rows and the action rows. Groups
 * hold pointers into the local parameter list, so that list must not change once grouping has
 * begun. The returned rows own their strings and outlive it.
 */
#include "arrangement/headers/TrackAutomationOptions.h"

#include <algorithm>
#include <map>

namespace Virodad
{
namespace
{
constexpr int busKind = 3;

struct Group
{
    juce::String key;
    std::vector<const AutomatableParam*> params;
};

// "Effect:2" gives 2; a key without digits after the colon gives 0.
int effectSlot (const juce::String& key) { return key.fromFirstOccurrenceOf (":", false, false).getIntValue(); }

juce::String firstLabel (const Group& g) { return g.params.empty() ? juce::String() : g.params.front()->deviceName; }
} // namespace

// The three action ids travel in the same field as parameter ids, so no parameter may use one of
// them.
const juce::String& addMidiCcOptionId()
{
    static const juce::String id ("@automation:addMidiCc");
    return id;
}

const juce::String& hideAllOptionId()
{
    static const juce::String id ("@action:hide-all");
    return id;
}

const juce::String& showAllOptionId()
{
    static const juce::String id ("@action:show-all");
    return id;
}

std::vector<TrackAutomationOption> buildAutomationOptions (const std::vector<AutomatableParam>& given,
                                                           const std::set<juce::String>& automationLaneIds,
                                                           const std::set<juce::String>& visibleTrackLaneIds,
                                                           const std::set<juce::String>& visibleClipLaneIds, int trackKind,
                                                           bool isMaster, bool hasSelectedClip, bool canAddMidiCc)
{
    auto params = given;
    if (params.empty())
    {
        const auto has = [&automationLaneIds] (const char* a, const char* b)
        { return automationLaneIds.count (a) > 0 || automationLaneIds.count (b) > 0; };
        // A track without parameters still offers volume and pan. Their automation flag accepts
        // the id with or without the "track:" prefix.
        params.push_back ({"track:volume", "Volume", "Track", {}, has ("track:volume", "volume"), false, {}});
        params.push_back ({"track:pan", "Pan", "Track", {}, has ("track:pan", "pan"), false, {}});
    }

    std::map<juce::String, Group> groups; // sorted by key
    bool showAll = false;
    for (const auto& p : params)
    {
        auto& g = groups[p.category];
        g.key = p.category;
        g.params.push_back (&p);
        // One parameter with data in a closed lane is enough to offer the show-all row. Track
        // lanes and clip lanes are judged apart.
        showAll = showAll || (p.hasLaneData && visibleTrackLaneIds.count (p.id) == 0)
                  || (p.hasClipData && visibleClipLaneIds.count (p.id) == 0);
    }
    std::vector<const Group*> effects;
    for (const auto& [key, g] : groups)
        if (key.startsWith ("Effect:"))
            effects.push_back (&g);
    // The map sorts keys as text, which puts "Effect:10" before "Effect:2"; sorting by slot number
    // restores 2, then 10.
    std::stable_sort (effects.begin(), effects.end(),
                      [] (const Group* a, const Group* b) { return effectSlot (a->key) < effectSlot (b->key); });
    // The count comes first because operator[] would insert an empty group for a missing key.
    const Group* track = groups.count ("Track") > 0 ? &groups["Track"] : nullptr;
    const Group* instrument = groups.count ("Instrument") > 0 ? &groups["Instrument"] : nullptr;

    std::vector<TrackAutomationOption> rows;
    const auto addTrackRows = [&] (const Group& g, const juce::String& heading)
    {
        for (const auto* p : g.params)
            rows.push_back ({p->id, p->name, heading, p->hasLaneData, visibleTrackLaneIds.count (p->id) > 0,
                             false, true, p->parameterGroup});
    };
    const auto addClipRows = [&] (const Group& g, const juce::String& heading)
    {
        // Volume and pan, in both id forms, get no clip row. Headings travel with the rows, so a
        // group left empty by this shows no heading either.
        for (const auto* p : g.params)
            if (! p->id.startsWith ("track:") && p->id != "volume" && p->id != "pan")
                rows.push_back ({p->id, p->name, heading, p->hasClipData, visibleClipLaneIds.count (p->id) > 0,
                                 true, true, p->parameterGroup});
    };
    // Slots count from 0 and headings from 1: slot 0 with the device "Reverb" reads "EFFECT 1 -
    // REVERB".
    const auto effectHeading = [] (const Group& g)
    { return "EFFECT " + juce::String (effectSlot (g.key) + 1) + " - " + firstLabel (g).toUpperCase(); };

    if (track != nullptr)
        addTrackRows (*track, "TRACK");
    if (instrument != nullptr)
        addTrackRows (*instrument, firstLabel (*instrument).isNotEmpty() ? "INSTRUMENT - " + firstLabel (*instrument).toUpperCase()
                                                                         : juce::String ("INSTRUMENT"));
    for (const auto* g : effects)
        addTrackRows (*g, effectHeading (*g));

    if (trackKind != busKind && ! isMaster && hasSelectedClip)
    {
        if (track != nullptr || instrument != nullptr)
        {
            juce::String label;
            // Takes the first device name that is not empty, while the track section above asks
            // only the first parameter.
            if (instrument != nullptr)
                for (const auto* p : instrument->params)
                    if (p->deviceName.isNotEmpty())
                    {
                        label = p->deviceName;
                        break;
                    }
            const auto heading = label.isNotEmpty() ? "CLIP - INSTRUMENT - " + label.toUpperCase() : juce::String ("CLIP - INSTRUMENT");
            // Track parameters go under the instrument's clip heading, so both groups appear as
            // one section.
            if (track != nullptr)
                addClipRows (*track, heading);
            if (instrument != nullptr)
                addClipRows (*instrument, heading);
        }
        for (const auto* g : effects)
            addClipRows (*g, "CLIP - " + effectHeading (*g));
    }

    // Action rows have an empty heading and are recognised by id alone.
    if (showAll)
        rows.push_back ({showAllOptionId(), "Show all automation", {}, false, false, false, true, {}});
    if (! visibleTrackLaneIds.empty() || ! visibleClipLaneIds.empty())
        rows.push_back ({hideAllOptionId(), "Hide all automation", {}, false, false, false, true, {}});
    if (canAddMidiCc)
        rows.push_back ({addMidiCcOptionId(), "CC number...", {}, false, false, false, true, {}});
    return rows;
}
} // namespace Virodad
