/*
 * Wraps an effect's state in a small JSON header and saves it as a preset file. writePresetFile
 * checks the name and category, makes the folder, builds the text and replaces the file, returning
 * at the first failure. Line ends are folded to LF before being widened to CR LF, so text that
 * already holds CR LF does not end up with a doubled CR.
 */
#include "effects/eq/PresetFile.h"

#include "Common/FileNameChecks.h"
#include "effects/editors/PresetFolders.h"
#include "platform/DurableFileReplace.h"

namespace Virodad
{
juce::var buildPresetJson (const juce::String& typeId, const juce::var& state)
{
    auto copy = state;
    auto* source = copy.getDynamicObject();
    if (source == nullptr || state.isArray())
        return state;
    // A fresh object keeps the caller's state unmodified, since copying a var shares its object.
    auto* o = new juce::DynamicObject();
    o->setProperty ("presetType", "virodad/" + typeId);
    o->setProperty ("presetVersion", 1);
    for (const auto& p : source->getProperties())
        o->setProperty (p.name, p.value);
    return juce::var (o);
}

juce::String presetJsonText (const juce::var& document)
{
    return juce::JSON::toString (document, false, 15); // line feeds; the writer makes them CR LF
}

juce::String writePresetFile (const juce::String& deviceId, const juce::String& name, const juce::String& category,
                              const juce::var& state)
{
    // Both checks run before a folder is made, so a refused name leaves the disk untouched.
    if (const auto problem = validateFileNameComponent (name); problem.code != 0)
        return "Invalid preset name: " + describeNameProblem (problem);
    if (const auto problem = validateCategoryPath (category); problem.code != 0)
        return "Invalid preset category: " + describeNameProblem (problem);
    auto folder = getInternalEffectPresetFolder (deviceId);
    if (category.isNotEmpty())
        folder = folder.getChildFile (category);
    if (!folder.isDirectory() && !folder.createDirectory())
        return "Failed to write preset file";
    const auto file = folder.getChildFile (name + ".json");
    // Into a sibling first, then renamed over: a failed write leaves the old preset whole.
    const auto text = presetJsonText (buildPresetJson (deviceId, state))
                          .replace ("\r\n", "\n")
                          .replace ("\n", "\r\n")
                          .toStdString();
    if (replaceFileDurably (file, text.data(), text.size()).failed())
        return "Failed to write preset file";
    return {};
}
} // namespace Virodad
