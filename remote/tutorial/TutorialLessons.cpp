/*
 * Picks the lessons out of the embedded files and works out which parts of the window a lesson
 * will touch. parseTutorialLessonScenes goes through the actions and hands their targets to
 * tutorialLayoutForTargetPath, which adds to one TutorialLayoutNeeds. Needs are only ever added
 * there, so the result is the union over all scenes. toVar writes it in the object form that
 * buildSteps sends with tutorial.prepareLayout, and collectTutorialLayoutNeeds reads that form
 * back.
 */
#include "remote/tutorial/TutorialLessons.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
// Empty names are dropped here, so a caller can pass on laneOfTarget's empty answer without
// testing it.
void addOnce (juce::StringArray& list, const juce::String& name)
{
    if (name.isNotEmpty())
        list.addIfNotAlreadyThere (name);
}

void addTextsOf (const juce::var& array, juce::StringArray& list)
{
    if (const auto* items = array.getArray())
        for (const auto& item : *items)
            addOnce (list, item.toString());
}

// The lane a "lanes/" target names, or empty.
juce::String laneOfTarget (const juce::String& alternative)
{
    // "lanes/tempo/3" gives "tempo". "lanes/header/chords" first gives "header", then "chords",
    // which ends up as "harmony".
    auto lane = alternative.fromFirstOccurrenceOf ("lanes/", false, false).upToFirstOccurrenceOf ("/", false, false);
    if (lane == "header")
        lane = alternative.fromFirstOccurrenceOf ("lanes/header/", false, false).upToFirstOccurrenceOf ("/", false, false);
    if (lane == "chords" || lane == "scale")
        lane = "harmony";
    return tutorialLaneNames().contains (lane) ? lane : juce::String();
}

// These are the keys that Builder::action turns into pointer steps. A new pointer key has to be
// added in both places, or the layout will not be prepared for its target.
void targetsOf (const juce::var& action, TutorialLayoutNeeds& needs)
{
    for (const auto* key : {"click", "doubleClick", "pointTo", "highlight"})
        if (const auto value = action[key]; value.isString())
            tutorialLayoutForTargetPath (value.toString(), needs);
    for (const auto* key : {"drag", "gesture"})
        for (const auto* end : {"from", "to"})
            if (const auto value = action[key][end]; value.isString())
                tutorialLayoutForTargetPath (value.toString(), needs);
}
} // namespace

const juce::StringArray& tutorialLaneNames()
{
    // Built on the first call and kept, so the returned reference stays valid while the program
    // runs.
    static const juce::StringArray names {"ruler", "markers", "signatures", "tempo", "harmony"};
    return names;
}

std::vector<TutorialLessonInfo> buildTutorialLessonIndex (const std::vector<EmbeddedFile>& files)
{
    std::vector<TutorialLessonInfo> lessons;
    for (const auto& file : files)
    {
        // The pointer and size are checked before fromUTF8 reads them. A file that fails here or
        // in the shape test below is skipped without affecting the others.
        if (! file.fileName.endsWithIgnoreCase (".json") || file.data == nullptr || file.size <= 0)
            continue;
        const auto text = juce::String::fromUTF8 (file.data, file.size);
        const auto root = juce::JSON::parse (text);
        if (! root.isObject() || ! root["scenes"].isArray())
            continue;
        TutorialLessonInfo info;
        // A lesson without a name takes its file's: "intro.json" becomes "intro".
        info.name = root["lesson"].toString();
        if (info.name.isEmpty())
            info.name = file.fileName.upToLastOccurrenceOf (".", false, false);
        info.json = text;
        // Without a numeric order the default, the largest int, stays and the lesson sorts last.
        if (const auto order = root["order"]; order.isInt() || order.isInt64() || order.isDouble())
        {
            // Held to the int range before the cast: a huge order sorts last, never wraps.
            const auto value = juce::jlimit (-2147483648.0, 2147483647.0, static_cast<double> (order));
            // Infinities are already clamped by now, so only NaN takes the fallback. Fractions are
            // cut off: 1.2 and 1.8 both become 1, and such lessons keep their table order.
            info.order = std::isfinite (value) ? static_cast<int> (value) : std::numeric_limits<int>::max();
        }
        lessons.push_back (std::move (info));
    }
    std::stable_sort (lessons.begin(), lessons.end(),
                      [] (const TutorialLessonInfo& a, const TutorialLessonInfo& b) { return a.order < b.order; });
    return lessons;
}

juce::var TutorialLayoutNeeds::toVar() const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("browser", browser);
    object->setProperty ("bottomTabs", juce::var (juce::Array<juce::var> (bottomTabs.begin(), bottomTabs.size())));
    object->setProperty ("routingTab", routingTab);
    object->setProperty ("lanes", juce::var (juce::Array<juce::var> (lanes.begin(), lanes.size())));
    return juce::var (object);
}

TutorialLayoutNeeds collectTutorialLayoutNeeds (const juce::var& layout)
{
    TutorialLayoutNeeds needs;
    // Only a real boolean counts: a 1 or the text "true" leaves the flag off.
    needs.browser = layout["browser"].isBool() ? (bool) layout["browser"] : false;
    addTextsOf (layout["bottomTabs"], needs.bottomTabs);
    needs.routingTab = layout["routingTab"].isBool() ? (bool) layout["routingTab"] : false;
    addTextsOf (layout["lanes"], needs.lanes);
    return needs;
}

void tutorialLayoutForTargetPath (const juce::String& target, TutorialLayoutNeeds& needs)
{
    juce::StringArray alternatives;
    alternatives.addTokens (target, "|", {});
    // Every alternative adds its own need: "mixer/1|lanes/tempo" asks for both the Mixer tab and
    // the tempo lane.
    for (auto alternative : alternatives)
    {
        alternative = alternative.trim();
        // Without a slash the head is the whole text, so a bare "browser" counts too. A "tab/"
        // with nothing after it adds nothing.
        const auto head = alternative.upToFirstOccurrenceOf ("/", false, false);
        if (head == "browser")
            needs.browser = true;
        else if (alternative.startsWith ("tab/") && alternative.length() > 4)
            addOnce (needs.bottomTabs, alternative.substring (4));
        else if (head == "mixer")
            addOnce (needs.bottomTabs, "Mixer");
        else if (head == "knob" || head == "modulator" || head == "rack" || head == "instrument")
            addOnce (needs.bottomTabs, "Rack");
        else if (head == "pianoroll" || head == "beats")
            addOnce (needs.bottomTabs, "Content");
        else if (head == "routing" || alternative.equalsIgnoreCase ("tracks/view/routing"))
            needs.routingTab = true;
        else if (head == "lanes")
            addOnce (needs.lanes, laneOfTarget (alternative));
    }
}

TutorialLayoutNeeds parseTutorialLessonScenes (const juce::var& lesson)
{
    TutorialLayoutNeeds needs;
    const auto* scenes = lesson["scenes"].getArray();
    if (scenes == nullptr)
        return needs;
    for (const auto& scene : *scenes)
    {
        const auto* actions = scene["actions"].getArray();
        if (actions == nullptr)
            continue;
        for (const auto& action : *actions)
        {
            targetsOf (action, needs);
            // For these two keys Builder::action makes up "browser/item/" targets that the script
            // does not spell out, so the need for the browser has to be derived here.
            const auto openFolder = action["openFolder"], selectItem = action["selectItem"];
            if ((openFolder.isString() && openFolder.toString().isNotEmpty())
                || (selectItem.isString() && selectItem.toString().isNotEmpty()))
                needs.browser = true;

            const auto method = action["method"].toString();
            const auto name = action["params"]["name"].toString();
            // Commands can need a view without naming a target. Builder::placeNotes, for one,
            // builds its "pianoroll/" targets from the notes, so the flag itself asks for the
            // Content tab.
            const auto placeNotes = action["placeNotes"];
            if ((placeNotes.isBool() && (bool) placeNotes) || method == "content.create" || method == "content.select"
                || method.startsWith ("content.notes.") || method == "audio.importClip")
                addOnce (needs.bottomTabs, "Content");
            if (method == "ui.setBottomTab" && name.isNotEmpty())
                addOnce (needs.bottomTabs, name);
            if ((method == "ui.setTracksView" && name.equalsIgnoreCase ("routing")) || method.startsWith ("ui.routing."))
                needs.routingTab = true;
        }
    }
    return needs;
}
} // namespace Virodad
