/*
 * Turns a SysEx file of tones into preset files and then loads the first tone.
 * importSysExAsPresets gathers the parsed tones with their labels, cleans each label into a file
 * name, and writes the state built by makeToneState under a category named after the file. Errors
 * come back as text in the result, next to the count of presets written so far.
 */
#include "instruments/zezarezozo/ToneImport.h"

#include "Common/FileNameChecks.h"
#include "effects/eq/PresetFile.h"
#include "instruments/zezarezozo/ZezarEzozoEngine.h"

namespace Virodad::ZezarEzozo
{
namespace
{
constexpr int maximumLength = 96;

juce::String trimTail (juce::String s)
{
    s = s.trim();
    // Trimming again after each dropped dot matters because a dot can hide a space: "Bass . ."
    // ends up as "Bass".
    while (s.endsWithChar ('.') || s.endsWithChar (' '))
        s = s.dropLastCharacters (1).trim();
    return s;
}
} // namespace

juce::var makeToneState (const Tone& tone, const juce::String& name)
{
    // The var built at the end takes a counted reference to this object, so nothing here deletes
    // it.
    auto* o = new juce::DynamicObject();
    o->setProperty ("toneFormat", 2);
    for (int i = 0; i < 36; ++i)
    {
        // This one value is stored as a boolean, the others as integers.
        if (juce::String (toneValueKeys[i]) == "chorusOn")
            o->setProperty (toneValueKeys[i], tone.values[(size_t)i] != 0);
        else
            o->setProperty (toneValueKeys[i], (int)tone.values[(size_t)i]);
    }
    if (name.isNotEmpty())
        o->setProperty ("presetName", name);
    return juce::var (o);
}

juce::String sanitisePresetName (const juce::String& text)
{
    juce::String kept;
    for (const auto c : text)
        if (c > 31 && c != 127 && !juce::String ("\\/:*?\"<>|").containsChar (c))
            kept += c;
    // Cutting comes before trimming, so a space or dot left at the cut is removed too.
    kept = trimTail (kept.substring (0, maximumLength));
    // Tested after trimming, which can itself uncover a reserved name. The underscore goes before
    // the first dot, turning "CON.old" into "CON_.old" if that is reported as reserved.
    if (Virodad::isReservedDeviceName (kept))
    {
        const int dot = kept.indexOfChar ('.');
        kept = dot >= 0 ? kept.substring (0, dot) + "_" + kept.substring (dot) : kept + "_";
        if (kept.length() > maximumLength)
            kept = trimTail (kept.substring (0, maximumLength));
    }
    return kept;
}

ImportResult Engine::importSysExAsPresets (const juce::File& file)
{
    ImportResult result;
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || !file.loadFileAsData (bytes))
    {
        result.error = "could not read " + file.getFullPathName();
        return result;
    }
    const auto parsed = parseToneSysEx (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    if (!parsed.error.empty())
    {
        result.error = juce::String (parsed.error);
        return result;
    }
    std::vector<std::pair<juce::String, Tone>> list;
    // The outer trim removes the joining space when a tone has no name, leaving just the slot
    // name.
    for (size_t i = 0; i < parsed.tones.size(); ++i)
        list.emplace_back ((juce::String (toneSlotName ((int)i)) + " " + juce::String (parsed.tones[i].name).trim()).trim(),
                           parsed.tones[i]);
    if (parsed.hasEditBuffer)
    {
        const auto name = juce::String (parsed.editBuffer.name).trim();
        list.emplace_back (name.isNotEmpty() ? name : juce::String ("Edit buffer"), parsed.editBuffer);
    }
    if (list.empty())
    {
        result.error = "the file carried no tones";
        return result;
    }
    result.category = sanitisePresetName (file.getFileNameWithoutExtension());
    if (result.category.isEmpty())
        result.category = "Imported";

    for (const auto& [label, tone] : list)
    {
        const auto name = sanitisePresetName (label);
        if (name.isEmpty())
            continue;
        // The first failed write ends the import; presets written before it stay and remain
        // counted.
        const auto error = Virodad::writePresetFile (presetId, name, result.category, makeToneState (tone, name));
        if (error.isNotEmpty())
        {
            result.error = error;
            return result;
        }
        if (result.firstPresetName.isEmpty())
            result.firstPresetName = name;
        ++result.count;
    }
    if (result.count == 0)
    {
        result.error = "no tone produced a usable preset name";
        return result;
    }
    // Reached after all writes have succeeded, so a failed import doesn't change the current tone.
    applyTone (list.front().second, file.getFileName());
    return result;
}
} // namespace Virodad::ZezarEzozo
