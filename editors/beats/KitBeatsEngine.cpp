#include "editors/beats/KitBeatsEngine.h"

#include "Common/DrumKitNames.h"
#include "Common/JsonReaders.h"

#include <algorithm>

void KitBeatsEngine::setKitList (std::vector<DrumKitEntry> newKits)
{
    const auto active = activeKit >= 0 ? kits[(size_t)activeKit].name : juce::String();
    kits = std::move (newKits);
    activeKit = -1;
    if (active.isNotEmpty())
        for (size_t i = 0; i < kits.size(); ++i)
            if (kits[i].name == active)
            {
                activeKit = (int)i;
                break;
            }
}

juce::StringArray KitBeatsEngine::getKitNames() const
{
    juce::StringArray names;
    for (const auto& kit : kits)
        names.add (kit.name);
    return names;
}

void KitBeatsEngine::prepare (double newRate, int32_t newBlockSize)
{
    if (newRate > 0.0)
        sampleRate = newRate;
    if (newBlockSize > 0)
        blockSize = newBlockSize;
}

void KitBeatsEngine::loadKit (int index)
{
    if (index < 0 || index >= (int)kits.size())
        return;
    activeKit = index;
}

bool KitBeatsEngine::loadKitByName (const juce::String& name)
{
    const auto current = Virodad::canonicalDrumKitName (name);
    for (size_t i = 0; i < kits.size(); ++i)
        if (kits[i].name == current)
        {
            loadKit ((int)i);
            return true;
        }
    return false;
}

bool KitBeatsEngine::hasKitNamed (const juce::String& name) const
{
    const auto trimmed = name.trim();
    return std::any_of (kits.begin(), kits.end(), [&] (const DrumKitEntry& k) { return k.name == trimmed; });
}

const DrumKitEntry* KitBeatsEngine::getActiveKitEntry() const noexcept
{
    return activeKit >= 0 && activeKit < (int)kits.size() ? &kits[(size_t)activeKit] : nullptr;
}

juce::var KitBeatsEngine::toKitJson() const
{
    // A deep copy, so no caller can edit the kept settings through it.
    auto json = settings.getDynamicObject() != nullptr ? settings.clone() : juce::var (new juce::DynamicObject());
    auto* object = json.getDynamicObject();
    const auto* kit = getActiveKitEntry();
    if (kit == nullptr)
    {
        object->removeProperty ("kitName");
        return json;
    }
    // The name keeps the place it had in the applied state, else goes first.
    if (object->hasProperty ("kitName"))
    {
        object->setProperty ("kitName", kit->name);
        return json;
    }
    auto* ordered = new juce::DynamicObject();
    const juce::var result (ordered);
    ordered->setProperty ("kitName", kit->name);
    for (const auto& property : object->getProperties())
        ordered->setProperty (property.name, property.value);
    return result;
}

void KitBeatsEngine::applyKitJson (const juce::var& state)
{
    // juce::var counts an array as an object too.
    if (state.getDynamicObject() == nullptr)
        return;

    const auto kitName = Virodad::canonicalDrumKitName (Virodad::readJsonString (state, "kitName", {}));
    if (kitName.isNotEmpty())
        if (const auto* active = getActiveKitEntry(); active == nullptr || active->name != kitName)
            loadKitByName (kitName);

    settings = state.clone();

    const bool setsRows =
        Virodad::readJsonInt (state, "numTracks", 0) > 0 || state.getProperty ("drumTracks", {}).isArray();
    if (setsRows && onChange)
        onChange();
}
