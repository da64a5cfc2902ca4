/*
 * Builds the ordered list of what the lane can edit and translates between controller numbers and
 * target ids. The fixed note and MIDI rows come first, then the numbered controllers, then the
 * instrument, effect and other parameters. The id helpers decide where a parameter belongs, so
 * that a stream or controller with a row at the top is not listed again further down. No state is
 * kept between calls.
 */
#include "editors/pianoroll/LaneTargets.h"
#include "Common/EffectTypeIds.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Virodad::LaneTargets
{
namespace
{
const char* const ccPrefix = "instrument:midi:cc:";

bool isStreamId (const juce::String& id)
{
    return id == "instrument:midi:aftertouch" || id == "instrument:midi:modwheel" || id == "instrument:midi:pitch";
}

// The number between the first and second colon: "effect:2:gain" gives 2, while "effect:2" (no
// second colon) and "effect:x:gain" give -1.
int effectSlot (const juce::String& id)
{
    auto rest = id.fromFirstOccurrenceOf (":", false, false);
    if (!rest.contains (":"))
        return -1;
    auto digits = rest.upToFirstOccurrenceOf (":", false, false);
    return digits.isNotEmpty() && digits.containsOnly ("0123456789") ? digits.getIntValue() : -1;
}
} // namespace

juce::String ccTargetId (int controller)
{
    return controller == 1 ? juce::String ("instrument:midi:modwheel") : ccPrefix + juce::String (controller);
}

int controllerOfId (const juce::String& id)
{
    if (!id.startsWith (ccPrefix))
        return -1;
    auto digits = id.substring ((int)std::strlen (ccPrefix));
    if (digits.isEmpty() || !digits.containsOnly ("0123456789"))
        return -1;
    // Leading zeros still name the controller; a long number is far above any controller.
    digits = digits.trimCharactersAtStart ("0");
    // Numbers of more than six digits are not parsed, so getIntValue cannot overflow; "007" has
    // already become "7".
    return digits.length() > 6 ? std::numeric_limits<int>::max() : digits.getIntValue();
}

int laneModeFor (const juce::String& id)
{
    if (id == ClipAutomationTargetIds::NoteVelocity)
        return 0;
    if (id == ClipAutomationTargetIds::NotePanning)
        return 1;
    if (id == "instrument:midi:aftertouch")
        return 2;
    if (id == "instrument:midi:modwheel")
        return 3;
    if (id == "instrument:midi:pitch")
        return 4;
    return 5;
}

std::vector<Entry> buildEntries (const std::vector<Parameter>& params, const std::set<juce::String>& withData,
                                 const std::map<juce::String, juce::String>& extraTexts,
                                 const std::set<int>& userControllers)
{
    auto data = [&withData] (const juce::String& id) { return withData.count (id) != 0; };
    std::vector<Entry> list{
        {ClipAutomationTargetIds::NoteVelocity, "Note velocity", "NOTE"},
        {ClipAutomationTargetIds::NotePanning, "Note panning", "NOTE"},
        {"instrument:midi:aftertouch", "Aftertouch", "MIDI", data ("instrument:midi:aftertouch")},
        {"instrument:midi:modwheel", "Modwheel", "MIDI", data ("instrument:midi:modwheel")},
        {"instrument:midi:pitch", "Pitch", "MIDI", data ("instrument:midi:pitch")},
    };

    // The set merges the user's controllers with those found in the parameters: each number gets
    // one row, in ascending order.
    std::set<int> controllers (userControllers.begin(), userControllers.end());
    for (const auto& p : params)
        if (auto n = controllerOfId (p.id); n >= 0)
            controllers.insert (n);
    // Controller 1 is left out because the Modwheel row above already stands for it.
    for (auto n : controllers)
        if (n <= 127 && n != 1)
            list.push_back ({ccTargetId (n), "CC " + juce::String (n), "MIDI", data (ccTargetId (n))});
    list.push_back ({ClipAutomationTargetIds::MidiCcAdd, "CC number...", "MIDI"});

    auto entryOf = [&] (const Parameter& p, const juce::String& group) {
        auto extra = extraTexts.find (p.id);
        return Entry{p.id, p.name.isNotEmpty() ? p.name : p.id, group, data (p.id),
                     extra != extraTexts.end() ? extra->second : juce::String()};
    };
    std::vector<const Parameter*> instrument, other;
    std::vector<std::pair<int, const Parameter*>> effects;
    for (const auto& p : params)
    {
        if (p.id.isEmpty() || isStreamId (p.id))
            continue;
        // Only numbers that can have a CC row are skipped. An id ending in "cc:200" has none, so
        // it goes on to the Instrument group.
        if (auto n = controllerOfId (p.id); n >= 0 && n < 128)
            continue;
        if (p.id.startsWith ("instrument:"))
            instrument.push_back (&p);
        else if (p.id.startsWith ("effect:"))
            effects.emplace_back (effectSlot (p.id), &p);
        else
            other.push_back (&p);
    }
    for (auto* p : instrument)
        list.push_back (entryOf (*p, "Instrument"));
    // Stable, so parameters of one effect keep the order they came in. Slots count from 0 in the
    // ids and from 1 in the group names: slot 0 reads "Effect 1".
    std::stable_sort (effects.begin(), effects.end(), [] (auto& a, auto& b) { return a.first < b.first; });
    for (auto& [slot, p] : effects)
        list.push_back (entryOf (*p, "Effect " + juce::String (slot + 1)));
    for (auto* p : other)
        list.push_back (entryOf (*p, "Other"));
    return list;
}
} // namespace Virodad::LaneTargets
