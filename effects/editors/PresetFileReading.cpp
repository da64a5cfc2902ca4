/*
 * Reads preset JSON into values, reduces those values to text for comparison, and parses the
 * favourites and digest lists. Failure is reported as a void var or empty text, not by an
 * exception or message, so callers test the result.
 */
#include "effects/editors/PresetFileReading.h"

#include "Common/OutsideText.h"
#include "Common/SafeJson.h"

namespace Virodad
{
juce::var parsePresetFileText (const juce::String& text)
{
    juce::var parsed;
    if (parseJsonSafely (text, parsed).failed())
        return {};
    return parsed;
}

juce::var readPresetFile (const juce::File& file)
{
    if (!file.existsAsFile())
        return {};
    return parsePresetFileText (readTextFile (file));
}

juce::var presetStateForDevice (const juce::var& preset)
{
    // Both properties must be present; an object with only "device" is taken to be a plain state
    // and returned whole.
    if (auto* object = preset.getDynamicObject();
        object != nullptr && object->hasProperty ("device") && object->hasProperty ("modulators"))
        return object->getProperty ("device");
    return preset;
}

bool isFactoryPresetCategory (const juce::String& category)
{
    // The slash keeps a category such as "Factory2" out; the match is case-sensitive.
    return category == "Factory" || category.startsWith ("Factory/");
}

juce::var stripPresetMetadata (const juce::var& value)
{
    if (const auto* array = value.getArray())
    {
        juce::Array<juce::var> copy;
        copy.ensureStorageAllocated (array->size());
        for (const auto& item : *array)
            copy.add (stripPresetMetadata (item));
        return copy;
    }
    if (auto* object = value.getDynamicObject())
    {
        // The var made below takes shared ownership of this object by reference count, so nothing
        // deletes it by hand. Building a new object leaves the caller's value untouched.
        auto* copy = new juce::DynamicObject();
        for (const auto& p : object->getProperties())
            if (p.name.toString() != "presetName" && p.name.toString() != "stateVersion")
                copy->setProperty (p.name, stripPresetMetadata (p.value));
        return juce::var (copy);
    }
    return value;
}

juce::String presetComparisonText (const juce::var& value)
{
    return juce::JSON::toString (stripPresetMetadata (value), true, 15);
}

juce::String presetFileComparisonText (const juce::var& parsedFile)
{
    if (parsedFile.isVoid())
        return {};
    auto value = parsedFile;
    if (auto* object = parsedFile.getDynamicObject())
    {
        auto* copy = new juce::DynamicObject();
        // These two names go at the top level only and stay when nested, whereas
        // presetComparisonText then strips its own two names at every depth.
        for (const auto& p : object->getProperties())
            if (p.name.toString() != "presetType" && p.name.toString() != "presetVersion")
                copy->setProperty (p.name, p.value);
        value = juce::var (copy);
    }
    return presetComparisonText (value);
}

juce::StringArray parsePresetFavourites (const juce::String& text)
{
    auto lines = juce::StringArray::fromLines (text);
    // With false, a line holding only spaces counts as text and stays.
    lines.removeEmptyStrings (false);
    return lines;
}

juce::String presetFavouritesText (const juce::StringArray& favourites)
{
    return favourites.joinIntoString ("\r\n");
}

std::set<juce::String> parseFactoryPresetHashes (const juce::String& text)
{
    std::set<juce::String> digests;
    for (const auto& raw : juce::StringArray::fromLines (text))
    {
        const auto line = raw.trim();
        // Length is tested after trimming, and the characters are not checked to be hex digits.
        // Lower-casing makes digests that differ only in case one entry.
        if (line.length() == 64 && !line.startsWithChar ('#'))
            digests.insert (line.toLowerCase());
    }
    return digests;
}
} // namespace Virodad
