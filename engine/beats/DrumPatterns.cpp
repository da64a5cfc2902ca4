/*
 * Turns pattern JSON into DrumPattern values, those into a step grid, and a grid back into JSON
 * for the user file. Velocities and pans stay text inside a DrumPattern until applyPattern has
 * commaValues parse them. patternToVar is the way back: a lane row it leaves out reads as the
 * default again, so the fallbacks on both sides must agree. savePattern and renamePatternFileKeys
 * edit the parsed JSON directly instead of going through DrumPattern.
 */
#include "engine/beats/DrumPatterns.h"

#include "Common/JsonReaders.h"
#include "Common/OutsideText.h"
#include "Common/SafeJson.h"
#include "platform/DurableFileReplace.h"

#include <algorithm>

namespace DrumPatterns
{
namespace
{
// `longest` is only ever raised, so the caller starts it at 0; null skips the measuring. A value
// that is not an object leaves the map as it is.
void readTexts (const juce::var& object, std::map<juce::String, juce::String>& into, int* longest)
{
    if (auto* o = object.getDynamicObject(); o != nullptr && !object.isArray())
        for (const auto& p : o->getProperties())
        {
            into[p.name.toString()] = p.value.toString();
            if (longest != nullptr)
                *longest = std::max (*longest, p.value.toString().length());
        }
}

// A comma list read into stepCount values; entries that are not numbers keep the default.
std::vector<float> commaValues (const std::map<juce::String, juce::String>& texts, const juce::String& drum,
                                int stepCount, float fallback, float low, float high)
{
    // Sized by the step count, not by the text, so a caller can index every step. For velocities
    // over 4 steps, "0.5,,2" gives 0.5, 1, 1, 1: the second entry is empty, the third is clamped
    // from 2 and the fourth is absent.
    std::vector<float> values ((size_t)std::max (stepCount, 0), fallback);
    const auto found = texts.find (drum);
    if (found == texts.end())
        return values;
    const auto parts = juce::StringArray::fromTokens (found->second, ",", {});
    for (int j = 0; j < std::min (parts.size(), (int)values.size()); ++j)
    {
        const auto entry = parts[j].trim();
        if (entry.isEmpty() || !entry.containsOnly ("0123456789.-+eE"))
            continue;
        // An entry such as 1e99 passes the character test but overflows a float; without the
        // finite check it would be clamped to the upper limit instead of keeping the default.
        if (const auto value = entry.getFloatValue(); std::isfinite (value))
            values[(size_t)j] = juce::jlimit (low, high, value);
    }
    return values;
}
} // namespace

void readPatternText (const juce::String& text, std::vector<DrumPattern>& patterns, bool replace,
                      const juce::String& missingName)
{
    juce::var document;
    if (!Virodad::parseJsonSafely (text, document).wasOk())
        return;
    const auto* list = document.getProperty ("patterns", {}).getArray();
    if (document.getDynamicObject() == nullptr || list == nullptr)
        return;
    for (const auto& element : *list)
    {
        DrumPattern pattern;
        pattern.name = element.getProperty ("name", missingName).toString();
        int longest = 0;
        readTexts (element.getProperty ("steps", {}), pattern.steps, &longest);
        // The longest row sets the length, rounded up to a multiple of 4: 17 characters give 20
        // steps. Without step text the default of 32 stands, and a "length" property overrides
        // both.
        if (longest > 0)
            pattern.length = (longest + 3) / 4 * 4;
        readTexts (element.getProperty ("velocities", {}), pattern.velocities, nullptr);
        readTexts (element.getProperty ("pans", {}), pattern.pans, nullptr);
        if (element.hasProperty ("length"))
            pattern.length = Virodad::readJsonInt (element, "length", 32); // held at the int range
        auto same = patterns.end();
        // The search also sees patterns this call has already added, so a later entry of the same
        // text replaces an earlier one of its name.
        if (replace)
            same = std::find_if (patterns.begin(), patterns.end(),
                                 [&] (const DrumPattern& p) { return p.name.equalsIgnoreCase (pattern.name); });
        if (same != patterns.end())
            *same = std::move (pattern);
        else
            patterns.push_back (std::move (pattern));
    }
}

void applyPattern (const DrumPattern& pattern, const juce::StringArray& rowNames, TrackContent::BeatsStepData& grid)
{
    // Every cell off at the defaults (no engine code, so the file readers stand alone).
    for (int r = 0; r < TrackContent::BeatsStepData::rowCount; ++r)
        for (int j = 0; j < TrackContent::BeatsStepData::maxSteps; ++j)
        {
            grid.steps[r][j] = false;
            grid.velocity[r][j] = 1.0f;
            grid.pan[r][j] = 0.0f;
        }
    // Set before the rows are read, because numSteps sizes the value vectors and bounds the step
    // loop. A length of 2 becomes 4.
    grid.numSteps = juce::jlimit (4, TrackContent::BeatsStepData::maxSteps, pattern.length);
    grid.patternName = pattern.name;
    for (int r = 0; r < std::min (rowNames.size(), (int)TrackContent::BeatsStepData::rowCount); ++r)
    {
        // Row names must match in case too, unlike pattern names; a row without an entry stays
        // cleared.
        const auto found = pattern.steps.find (rowNames[r]);
        if (found == pattern.steps.end())
            continue;
        const auto velocities = DrumPattern::velocityValues (pattern, rowNames[r], grid.numSteps);
        const auto pans = DrumPattern::panValues (pattern, rowNames[r], grid.numSteps);
        // Only a lit step takes the pattern's values; an off one keeps the defaults.
        for (int j = 0; j < std::min (grid.numSteps, found->second.length()); ++j)
            if (found->second[j] == '1')
            {
                grid.steps[r][j] = true;
                grid.velocity[r][j] = velocities[(size_t)j];
                grid.pan[r][j] = pans[(size_t)j];
            }
    }
}
juce::String formatStepValue (float value)
{
    // 0.5 goes from "0.500" to "0.5", and 1 from "1.000" through "1." to "1". The point is checked
    // first so that zeros of a whole number are not trimmed. -0.0004 becomes "-0.000", then "-0",
    // and is written as "0".
    auto text = juce::String (value, 3);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text == "-0" ? juce::String ("0") : text;
}

juce::var patternToVar (const juce::String& name, const juce::StringArray& rowNames,
                        const TrackContent::BeatsStepData& grid, int stepCount)
{
    using Grid = TrackContent::BeatsStepData;
    stepCount = juce::jlimit (0, (int)Grid::maxSteps, stepCount);
    const int rows = std::min (rowNames.size(), (int)Grid::rowCount);
    auto* pattern = new juce::DynamicObject();
    const juce::var result (pattern);
    pattern->setProperty ("name", name);
    pattern->setProperty ("length", stepCount);

    auto* steps = new juce::DynamicObject();
    for (int r = 0; r < rows; ++r)
    {
        juce::String text;
        for (int j = 0; j < stepCount; ++j)
            text << (grid.steps[r][j] ? "1" : "0");
        steps->setProperty (rowNames[r], text);
    }
    pattern->setProperty ("steps", juce::var (steps));

    auto lane = [&] (const char* key, const float (&values)[Grid::rowCount][Grid::maxSteps], float fallback)
    {
        auto* object = new juce::DynamicObject();
        // Holds a reference, so an object that ends up with no rows is freed when the lambda
        // returns.
        const juce::var held (object);
        for (int r = 0; r < rows; ++r)
        {
            bool differs = false;
            juce::StringArray entries;
            for (int j = 0; j < stepCount; ++j)
            {
                const bool on = grid.steps[r][j];
                // The tolerance is half of the last decimal written. Off steps do not count, but
                // leave an empty entry that holds their place: hits of 0.8 and 1 around an off
                // step give "0.8,,1".
                differs = differs || (on && std::abs (values[r][j] - fallback) > 0.0005f);
                entries.add (on ? formatStepValue (values[r][j]) : juce::String());
            }
            if (differs)
                object->setProperty (rowNames[r], entries.joinIntoString (","));
        }
        if (!object->getProperties().isEmpty())
            pattern->setProperty (key, held);
    };
    lane ("velocities", grid.velocity, 1.0f);
    lane ("pans", grid.pan, 0.0f);
    return result;
}

DrumRenames orderRenames (DrumRenames renames)
{
    renames.erase (std::remove_if (renames.begin(), renames.end(), [] (const auto& r) { return r.first == r.second; }),
                   renames.end());
    DrumRenames ordered;
    while (!renames.empty())
    {
        // Takes the first pair whose new name no other waiting pair still gives up. Of A to B and
        // B to C, the second runs first; otherwise a map holding both would still have B taken,
        // and A would not move.
        auto next = std::find_if (renames.begin(), renames.end(), [&] (const auto& r)
        {
            return std::none_of (renames.begin(), renames.end(),
                                 [&] (const auto& other) { return &other != &r && other.first == r.second; });
        });
        // In a cycle such as A to B and B to A no pair qualifies; taking the first one shortens
        // the list, so the loop ends.
        if (next == renames.end())
            next = renames.begin();
        ordered.push_back (std::move (*next));
        renames.erase (next);
    }
    return ordered;
}

juce::String renamePatternFileKeys (const juce::String& text, const DrumRenames& renames)
{
    juce::var document;
    if (!Virodad::parseJsonSafely (text, document).wasOk() || document.getDynamicObject() == nullptr || document.isArray())
        return {};
    const auto* list = document.getProperty ("patterns", {}).getArray();
    if (list == nullptr)
        return {};
    const auto ordered = orderRenames (renames);
    // Objects inside a var are shared by reference, so editing `map` changes `document`, which is
    // written out at the end. The three lanes are tested separately: a key can move in one and
    // stay in another.
    for (const auto& element : *list)
        for (const auto* lane : {"steps", "velocities", "pans"})
            if (auto* map = element.getProperty (lane, {}).getDynamicObject(); map != nullptr && !element[lane].isArray())
                for (const auto& [from, to] : ordered)
                    if (from.isNotEmpty() && to.isNotEmpty() && map->hasProperty (from) && !map->hasProperty (to))
                    {
                        const auto value = map->getProperty (from);
                        map->removeProperty (from);
                        map->setProperty (to, value);
                    }
    return juce::JSON::toString (document, true);
}

SaveResult savePattern (const juce::File& file, const juce::var& pattern)
{
    SaveResult result;
    if (file == juce::File() || !file.getParentDirectory().createDirectory().wasOk())
        return result;

    juce::Array<juce::var> list;
    if (file.exists())
    {
        juce::var document;
        const auto text = Virodad::readTextFile (file);
        const bool parsed = Virodad::parseJsonSafely (text, document).wasOk();
        const auto* patterns = document.getProperty ("patterns", {}).getArray();
        // A blank file counts as an empty list and is written over; other text that fails this
        // test is moved away first.
        if (parsed && document.getDynamicObject() != nullptr && !document.isArray() && patterns != nullptr)
            list = *patterns;
        else if (text.trim().isNotEmpty())
        {
            // Not a pattern file we can read: keep it for the user rather than lose what it held.
            result.setAside = file.getSiblingFile (file.getFileName() + ".damaged").getNonexistentSibling (false);
            // If the move fails nothing is written, so the unreadable file stays where it is.
            if (!file.moveFileTo (result.setAside))
            {
                result.setAside = juce::File();
                return result;
            }
        }
    }

    const auto name = pattern.getProperty ("name", {}).toString();
    int first = -1;
    // Running backwards keeps the indices still to visit valid after a removal and leaves `first`
    // at the lowest match: with matches at 1 and 3, both go and the new pattern is inserted at 1.
    for (int i = list.size(); --i >= 0;)
        if (list.getReference (i).getProperty ("name", {}).toString().equalsIgnoreCase (name))
        {
            list.remove (i);
            first = i;
        }
    if (first >= 0)
        list.insert (first, pattern);
    else
        list.add (pattern);

    auto* root = new juce::DynamicObject();
    const juce::var document (root);
    root->setProperty ("patterns", list);
    const auto bytes = juce::JSON::toString (document, true).toStdString();
    result.saved = Virodad::replaceFileDurably (file, bytes.data(), bytes.size()).wasOk();
    return result;
}
} // namespace DrumPatterns

std::vector<float> DrumPattern::velocityValues (const DrumPattern& pattern, const juce::String& drumName, int stepCount)
{
    // A velocity written as 0 reads as 0.05, the lower limit.
    return DrumPatterns::commaValues (pattern.velocities, drumName, stepCount, 1.0f, 0.05f, 1.0f);
}

std::vector<float> DrumPattern::panValues (const DrumPattern& pattern, const juce::String& drumName, int stepCount)
{
    return DrumPatterns::commaValues (pattern.pans, drumName, stepCount, 0.0f, -1.0f, 1.0f);
}
