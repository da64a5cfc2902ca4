// The rows' sample layers in the stored state: the kits' layers as listed
// (untouched), whether the rows now play other samples, and the
// "drumSamples" lists that carry those through a project or an undo step.
// Message thread; files are decoded before the engine lock.

#include "engine/beats/KitBeatsEngine.h"

#include "Common/JsonReaders.h"

#include <algorithm>
#include <cmath>

namespace
{
using Lock = juce::SpinLock::ScopedLockType;

// One row's layers from the state: files kept when not empty, a layer without
// files dropped, lowest minimum velocity first.
std::vector<DrumLayerSpec> drumLayersFromVar (const juce::var& value)
{
    std::vector<DrumLayerSpec> layers;
    if (const auto* list = value.getArray())
        for (const auto& element : *list)
        {
            DrumLayerSpec layer;
            const auto velocity = (float)Virodad::readJsonDouble (element, "minVelocity", 0.0);
            layer.minVelocity = std::isfinite (velocity) ? juce::jlimit (0.0f, 1.0f, velocity) : 0.0f;
            if (const auto* files = element.getProperty ("files", {}).getArray())
                for (const auto& file : *files)
                    if (file.isString() && file.toString().isNotEmpty())
                        layer.files.push_back (file.toString());
            if (!layer.files.empty())
                layers.push_back (std::move (layer));
        }
    std::stable_sort (layers.begin(), layers.end(),
                      [] (const DrumLayerSpec& a, const DrumLayerSpec& b) { return a.minVelocity < b.minVelocity; });
    return layers;
}

const std::vector<DrumLayerSpec> noLayers;

const std::vector<DrumLayerSpec>& layersAt (const std::vector<std::vector<DrumLayerSpec>>& lists, int row)
{
    return row >= 0 && row < (int)lists.size() ? lists[(size_t)row] : noLayers;
}

// For each row, the drum of the kit's lists it plays, found by its layers: a
// project or an undo step gives the rows in its own order, which need not be
// the lists' order. A row at its own place is taken first; then any drum with
// the same (non-empty) layers; a row whose samples changed keeps the drum at
// its own place when no other row took it; else -1, a drum the kit lacks.
std::vector<int> kitDrumsOfRows (const std::vector<std::vector<DrumLayerSpec>>& rows,
                                 const std::vector<std::vector<DrumLayerSpec>>& kitLayers, int kitDrums)
{
    const int n = (int)rows.size();
    std::vector<int> source ((size_t)n, -1);
    std::vector<bool> taken ((size_t)kitDrums, false);
    auto take = [&] (int row, int drum)
    {
        source[(size_t)row] = drum;
        taken[(size_t)drum] = true;
    };
    auto matches = [&] (int row, int drum)
    { return drum < kitDrums && !taken[(size_t)drum] && sameDrumLayers (rows[(size_t)row], layersAt (kitLayers, drum)); };
    for (int i = 0; i < n; ++i)
        if (matches (i, i))
            take (i, i);
    for (int i = 0; i < n; ++i)
        for (int k = 0; source[(size_t)i] < 0 && !rows[(size_t)i].empty() && k < kitDrums; ++k)
            if (matches (i, k))
                take (i, k);
    for (int i = 0; i < std::min (n, kitDrums); ++i)
        if (source[(size_t)i] < 0 && !taken[(size_t)i])
            take (i, i);
    return source;
}

// A per-drum list in row order, by the mapping above.
template <typename List, typename Fallback>
List inRowOrder (const List& list, const std::vector<int>& source, Fallback&& fallback)
{
    List ordered;
    for (size_t i = 0; i < source.size(); ++i)
    {
        const int from = source[i];
        if (from >= 0 && from < (int)list.size())
            ordered.add (list[from]);
        else
            ordered.add (fallback ((int)i));
    }
    return ordered;
}

template <typename T, typename Fallback>
std::vector<T> inRowOrder (const std::vector<T>& list, const std::vector<int>& source, Fallback&& fallback)
{
    std::vector<T> ordered;
    for (size_t i = 0; i < source.size(); ++i)
    {
        const int from = source[i];
        ordered.push_back (from >= 0 && from < (int)list.size() ? list[(size_t)from] : fallback ((int)i));
    }
    return ordered;
}

} // namespace

void KitBeatsEngine::snapshotKitLayers()
{
    untouchedKitLayers.clear();
    untouchedKitLayers.reserve (kits.size());
    for (const auto& kit : kits)
        untouchedKitLayers.push_back (kit.layers);
}

void KitBeatsEngine::takeUntouchedActiveLayers()
{
    untouchedActiveLayers =
        activeKit >= 0 && activeKit < (int)untouchedKitLayers.size() ? untouchedKitLayers[(size_t)activeKit]
                                                                      : std::vector<std::vector<DrumLayerSpec>>();
    untouchedActiveLayers.resize ((size_t)numRows);
}

bool KitBeatsEngine::hasCustomDrumSamples() const
{
    const auto* kit = getActiveKitEntry();
    if (kit == nullptr)
        return false;
    if (numRows != (int)untouchedActiveLayers.size())
        return true;
    for (int i = 0; i < numRows; ++i)
        if (!sameDrumLayers (layersAt (kit->layers, i), untouchedActiveLayers[(size_t)i]))
            return true;
    return false;
}

juce::var KitBeatsEngine::drumSamplesJson() const
{
    const auto* kit = getActiveKitEntry();
    juce::Array<juce::var> rows;
    for (int i = 0; i < numRows; ++i)
    {
        juce::Array<juce::var> layers;
        if (kit != nullptr)
            for (const auto& kitLayer : layersAt (kit->layers, i))
            {
                juce::Array<juce::var> files;
                for (const auto& file : kitLayer.files)
                    files.add (file);
                if (files.isEmpty())
                    continue;
                auto* layer = new juce::DynamicObject();
                layer->setProperty ("minVelocity", kitLayer.minVelocity);
                layer->setProperty ("files", files);
                layers.add (juce::var (layer));
            }
        rows.add (layers);
    }
    return rows;
}

void KitBeatsEngine::applyDrumSamples (const juce::var& value)
{
    const auto* array = value.getArray();
    if (array == nullptr || getActiveKitEntry() == nullptr)
        return;
    std::vector<std::vector<DrumLayerSpec>> lists ((size_t)numRows);
    for (int i = 0; i < std::min (numRows, array->size()); ++i)
        lists[(size_t)i] = drumLayersFromVar (array->getReference (i));
    applyLayerLists (std::move (lists));
}

void KitBeatsEngine::applyUntouchedLayers()
{
    if (getActiveKitEntry() == nullptr || !hasCustomDrumSamples())
        return;
    auto lists = untouchedActiveLayers;
    lists.resize ((size_t)numRows);
    applyLayerLists (std::move (lists));
}

void KitBeatsEngine::applyLayerLists (std::vector<std::vector<DrumLayerSpec>> lists)
{
    auto* kit = activeEntry();
    if (kit == nullptr)
        return;
    // The kit's own layers already play: nothing to decode.
    if ((int)kit->layers.size() == numRows && kit->drumNames.size() == numRows
        && std::equal (lists.begin(), lists.end(), kit->layers.begin(), kit->layers.end(), sameDrumLayers))
        return;

    std::array<std::vector<DrumLayer>, rowCount> decoded;
    for (int i = 0; i < numRows; ++i)
        decoded[(size_t)i] = DrumSamples::decodeLayers (formats, kit->folder, lists[(size_t)i]);
    {
        const Lock lock (voiceLock);
        for (int i = 0; i < numRows; ++i)
        {
            std::swap (rowLayers[(size_t)i].layers, decoded[(size_t)i]);
            rowLayers[(size_t)i].roundRobin = 0;
            for (auto& v : voices[(size_t)i])
                v = {};
        }
    }
    // `decoded` now holds the replaced layers, freed here after the lock.

    // The kit's lists follow the rows, so patterns keyed by the kit's drum
    // names reach the rows that play those drums.
    const auto source = kitDrumsOfRows (lists, kit->layers, std::max (kit->drumNames.size(), (int)kit->layers.size()));
    kit->drumNames = inRowOrder (kit->drumNames, source, [this] (int i) { return rowInfo[(size_t)i].name; });
    kit->categories = inRowOrder (kit->categories, source, [this] (int i) { return rowInfo[(size_t)i].category; });
    kit->midiNotes = inRowOrder (kit->midiNotes, source, [this] (int i) { return rowInfo[(size_t)i].midiNote; });
    kit->volumes = inRowOrder (kit->volumes, source, [] (int) { return 0.8f; });
    for (auto* list : {&kit->pans, &kit->pitches, &kit->ambienceSends, &kit->delaySends})
        *list = inRowOrder (*list, source, [] (int) { return 0.0f; });
    kit->drumFiles.clear();
    for (const auto& list : lists)
        kit->drumFiles.add (!list.empty() && !list.front().files.empty() ? list.front().files.front() : juce::String());
    kit->layers = std::move (lists);
}
