#include "cloud/collab/SharedDocHash.h"

#include "store/AppState.h"
#include "store/json/ContentJson.h"
#include "store/json/ControllerMappingJson.h"
#include "store/json/ProjectJson.h"
#include "store/json/TrackJson.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VirodadCollab
{
namespace
{
bool isExcluded (const juce::Identifier& key, std::initializer_list<const char*> excluded)
{
    for (const char* name : excluded)
        if (key.toString() == name)
            return true;
    return false;
}

juce::String hexOf (juce::uint64 v)
{
    return juce::String::toHexString ((juce::int64)v);
}
} // namespace

void hashCombineInto (juce::uint64& seed, juce::uint64 value)
{
    seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
}

juce::uint64 hashText (const juce::String& text)
{
    juce::uint64 h = 0x14650FB0739D0383ull;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        h ^= (juce::uint64)(juce::uint32)p.getAndAdvance();
        h *= 0x100000001B3ull;
    }
    return h;
}

void hashValueInto (juce::uint64& seed, const juce::var& value, std::initializer_list<const char*> excluded)
{
    if (value.isBool())
        hashCombineInto (seed, (bool)value ? 9u : 7u);
    else if (value.isInt() || value.isInt64() || value.isDouble())
    {
        const double x = (double)value;
        if (!std::isfinite (x))
            hashCombineInto (seed, 0xBADu);
        else
        {
            const double scaled = std::abs (x) < 4e9 ? x * 1e9 : x;
            // Past the 64-bit range the value saturates rather than wrapping unspecified.
            const double limited = juce::jlimit (-9.2e18, 9.2e18, scaled);
            hashCombineInto (seed, (juce::uint64)(juce::int64)std::llround (limited));
        }
    }
    else if (value.isString())
        hashCombineInto (seed, hashText (value.toString()));
    else if (auto* array = value.getArray())
    {
        hashCombineInto (seed, (juce::uint64)array->size());
        for (const auto& element : *array)
            hashValueInto (seed, element);
    }
    else if (auto* object = value.getDynamicObject())
    {
        for (const auto& property : object->getProperties())
        {
            if (isExcluded (property.name, excluded))
                continue;
            hashCombineInto (seed, hashText (property.name.toString()));
            hashValueInto (seed, property.value);
        }
    }
    else if (value.isVoid())
        hashCombineInto (seed, 5u);
    else
        hashCombineInto (seed, 3u);
}

void hashEffectList (juce::uint64& seed, const juce::var& value)
{
    auto* array = value.getArray();
    hashCombineInto (seed, array != nullptr ? (juce::uint64)array->size() : 0u);
    if (array == nullptr)
        return;
    for (const auto& element : *array)
    {
        auto* object = element.getDynamicObject();
        if (object == nullptr)
        {
            hashValueInto (seed, element);
            continue;
        }
        for (const auto& property : object->getProperties())
        {
            const auto key = property.name.toString();
            if (key == "uid" || key == "pluginStateBase64")
                continue;
            hashCombineInto (seed, hashText (key));
            if (key == "state")
                hashValueInto (seed, property.value, {"instanceId"});
            else
                hashValueInto (seed, property.value);
        }
    }
}

juce::uint64 hashTrackState (const VirodadStore::TrackState& track)
{
    const auto object = VirodadStore::trackStateToVar (track);
    juce::uint64 seed = sharedHashSeed;
    hashValueInto (seed, object,
                   {"mute", "solo", "armed", "monitor", "frozen", "freezeFilePath", "freezeSampleRate", "freezeLengthSeconds",
                    "freezeSignature", "instrumentPluginStateBase64", "contentIds", "effects", "midiEffects"});
    hashCombineInto (seed, hashText ("effects"));
    hashEffectList (seed, object.getProperty ("effects", {}));
    hashCombineInto (seed, hashText ("midiEffects"));
    hashEffectList (seed, object.getProperty ("midiEffects", {}));
    auto ids = track.contentIds;
    std::sort (ids.begin(), ids.end());
    hashCombineInto (seed, (juce::uint64)ids.size());
    for (auto id : ids)
        hashCombineInto (seed, (juce::uint64)id);
    return seed;
}

juce::uint64 hashContentState (const VirodadStore::ContentState& clip)
{
    juce::uint64 seed = sharedHashSeed;
    hashValueInto (seed, VirodadStore::contentStateToVar (clip),
                   {"selected", "sampleFilePath", "sampleLoaded", "singerRenderedAudioPath", "singerRenderedSignature"});
    return seed;
}

SharedDocHash computeSharedDocHash (const VirodadStore::AppState& state)
{
    SharedDocHash h;
    {
        const auto global = VirodadStore::projectStateToVar (state.project);
        juce::uint64 seed = sharedHashSeed;
        hashCombineInto (seed, hashText ("global"));
        hashValueInto (seed, global,
                       {"isLoopingEnabled", "loopStartBeat", "loopEndBeat", "loopOwnerContentId", "metronomeEnabled",
                        "metronomeVolume", "metronomeAccentEnabled", "automationMode", "lastPluginScanTime", "masterVolume",
                        "masterEffects", "appVersion"});
        hashCombineInto (seed, hashText ("masterEffects"));
        hashEffectList (seed, global.getProperty ("masterEffects", {}));
        h.global = seed;
    }
    {
        juce::uint64 seed = sharedHashSeed;
        hashCombineInto (seed, hashText ("tracks"));
        hashCombineInto (seed, (juce::uint64)state.tracks.size());
        for (const auto& track : state.tracks)
            hashCombineInto (seed, hashTrackState (track));
        h.tracks = seed;
    }
    {
        std::vector<const VirodadStore::ContentState*> clips;
        clips.reserve (state.contents.size());
        for (const auto& entry : state.contents)
            clips.push_back (&entry.second);
        std::sort (clips.begin(), clips.end(), [] (auto* a, auto* b) { return a->id < b->id; });
        juce::uint64 seed = sharedHashSeed;
        hashCombineInto (seed, hashText ("contents"));
        hashCombineInto (seed, (juce::uint64)clips.size());
        for (auto* clip : clips)
            hashCombineInto (seed, hashContentState (*clip));
        h.contents = seed;
    }
    {
        juce::uint64 seed = sharedHashSeed;
        hashCombineInto (seed, hashText ("mappings"));
        hashCombineInto (seed, (juce::uint64)state.controllerMappings.size());
        for (const auto& mapping : state.controllerMappings)
            hashValueInto (seed, VirodadStore::controllerMappingToVar (mapping));
        h.mappings = seed;
    }
    juce::uint64 seed = sharedHashSeed;
    for (auto part : {h.global, h.tracks, h.contents, h.mappings})
        hashCombineInto (seed, part);
    h.combined = seed;
    return h;
}

juce::String SharedDocHash::docHashText() const
{
    return hexOf (combined);
}

juce::String SharedDocHash::partsText() const
{
    return hexOf (global) + "," + hexOf (tracks) + "," + hexOf (contents) + "," + hexOf (mappings);
}
} // namespace VirodadCollab
