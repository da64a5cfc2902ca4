/*
 * Turns a drum kit's pattern files into a list and writes a chosen pattern into a clip's step
 * grid. readKitPatterns hands each file to readPatternText, which keeps the row texts as they are
 * and settles only the pattern's name and length. The texts are read cell by cell in applyPattern,
 * where rows are matched by drum name and unreadable velocities or pans become defaults. No state
 * is kept between calls.
 */
#include "editors/beats/DrumPatterns.h"

#include "Common/SafeJson.h"

namespace DrumPatterns
{
namespace
{
// A value that is not a plain object changes nothing, so a pattern without steps keeps its default
// length.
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

// Entry j of a comma list when it reads as a number, else the default.
float valueAt (const std::map<juce::String, juce::String>& texts, const juce::String& row, int j, float fallback,
               float low, float high)
{
    const auto found = texts.find (row);
    if (found == texts.end())
        return fallback;
    // Empty entries keep their place: in "0.5,,0.8" entry 1 takes the fallback and entry 2 is
    // still 0.8.
    const auto parts = juce::StringArray::fromTokens (found->second, ",", {});
    if (j >= parts.size())
        return fallback;
    const auto entry = parts[j].trim();
    // Without the character test, text such as "loud" would read as 0 instead of giving the
    // fallback.
    if (entry.isEmpty() || !entry.containsOnly ("0123456789.-+eE"))
        return fallback;
    const auto value = entry.getFloatValue();
    return std::isfinite (value) ? juce::jlimit (low, high, value) : fallback;
}
} // namespace

void readPatternText (const juce::String& text, std::vector<DrumPattern>& patterns, bool replace)
{
    juce::var document;
    if (!Virodad::parseJsonSafely (text, document).wasOk())
        return;
    // The returned var is a temporary, but it shares its reference-counted array with document,
    // which keeps this pointer valid through the loop.
    const auto* list = document.getProperty ("patterns", {}).getArray();
    if (document.getDynamicObject() == nullptr || list == nullptr)
        return;
    for (const auto& element : *list)
    {
        DrumPattern pattern;
        pattern.name = element.getProperty ("name", "Pattern").toString();
        int longest = 0;
        readTexts (element.getProperty ("steps", {}), pattern.steps, &longest);
        // Rounds the longest row up to a multiple of four: 13 steps give 16, and 16 stay 16.
        if (longest > 0)
            pattern.length = (longest + 3) / 4 * 4;
        readTexts (element.getProperty ("velocities", {}), pattern.velocities, nullptr);
        readTexts (element.getProperty ("pans", {}), pattern.pans, nullptr);
        // A stated length wins over the one worked out from the steps; applyPattern limits its
        // range later.
        if (element.hasProperty ("length"))
            pattern.length = (int)element.getProperty ("length", 32);
        auto same = patterns.end();
        if (replace)
            same = std::find_if (patterns.begin(), patterns.end(),
                                 [&] (const DrumPattern& p) { return p.name.equalsIgnoreCase (pattern.name); });
        if (same != patterns.end())
            *same = std::move (pattern);
        else
            patterns.push_back (std::move (pattern));
    }
}

std::vector<DrumPattern> readKitPatterns (const juce::File& kitFolder)
{
    std::vector<DrumPattern> patterns;
    if (!kitFolder.isDirectory())
        return patterns;
    // Pattern files are small; anything larger is not one.
    constexpr juce::int64 maxBytes = 8 << 20;
    // The order matters, because the user file can only replace patterns that are already in the
    // list.
    for (const auto* name : {"patterns.json", "patterns_user.json"})
        if (const auto file = kitFolder.getChildFile (name); file.existsAsFile() && file.getSize() <= maxBytes)
            readPatternText (file.loadFileAsString(), patterns, juce::String (name) == "patterns_user.json");
    return patterns;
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
    grid.numSteps = juce::jlimit (4, TrackContent::BeatsStepData::maxSteps, pattern.length);
    grid.patternName = pattern.name;
    for (int r = 0; r < std::min (rowNames.size(), (int)TrackContent::BeatsStepData::rowCount); ++r)
    {
        const auto found = pattern.steps.find (rowNames[r]);
        if (found == pattern.steps.end())
            continue;
        // Cells past the end of a short step text stay off, at the defaults set above.
        for (int j = 0; j < std::min (grid.numSteps, found->second.length()); ++j)
        {
            grid.steps[r][j] = found->second[j] == '1';
            // A listed velocity of 0 becomes 0.05, while a missing or unreadable one becomes 1.
            grid.velocity[r][j] = valueAt (pattern.velocities, rowNames[r], j, 1.0f, 0.05f, 1.0f);
            grid.pan[r][j] = valueAt (pattern.pans, rowNames[r], j, 0.0f, -1.0f, 1.0f);
        }
    }
}
} // namespace DrumPatterns
