#include "effects/eq/PresetFile.h"

#include "Common/FileNameChecks.h"
#include "effects/editors/PresetFolders.h"

namespace Virodad
{
juce::var buildPresetJson (const juce::String& typeId, const juce::var& state)
{
    auto copy = state;
    auto* source = copy.getDynamicObject();
    if (source == nullptr || state.isArray())
        return state;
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
    if (!file.replaceWithText (presetJsonText (buildPresetJson (deviceId, state)), false, false, "\r\n"))
        return "Failed to write preset file";
    return {};
}
} // namespace Virodad
