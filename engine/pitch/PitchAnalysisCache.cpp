/*
 * Keeps a small list of finished contours behind one mutex. getOrCompute looks for a match,
 * analyses on a miss without holding the lock, and stores the result; contours are shared as
 * pointers to const, so one that is evicted lives on while a caller holds it.
 */
#include "engine/pitch/PitchAnalysisCache.h"

#include "Common/RenderPathGuard.h"
#include "engine/pitch/PitchContourAnalyzer.h"

#include <algorithm>

PitchAnalysisCache& PitchAnalysisCache::instance()
{
    static PitchAnalysisCache cache;
    return cache;
}

PitchAnalysisCache::SharedContour PitchAnalysisCache::getOrCompute (juce::int64 sourceId, const juce::String& key,
                                                                    const juce::AudioBuffer<float>& audio,
                                                                    double sampleRate)
{
    Virodad::warnIfOnRenderPath ("PitchAnalysisCache::getOrCompute");
    if (auto hit = find (sourceId, key))
        return hit;
    // Default parameters; the key does not include them, so a contour made with other settings
    // would be handed out as if it were the same.
    auto contour = std::make_shared<const Virodad::PitchContour> (PitchContourAnalyzer::analyze (audio, sampleRate, {}));
    store (sourceId, key, contour);
    return contour;
}

PitchAnalysisCache::SharedContour PitchAnalysisCache::find (juce::int64 sourceId, const juce::String& key) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    for (const auto& e : entries)
        if (e.sourceId == sourceId && e.key == key)
            return e.contour;
    return {};
}

void PitchAnalysisCache::store (juce::int64 sourceId, const juce::String& key, SharedContour contour)
{
    // A null entry would look like a miss to callers of find.
    if (contour == nullptr)
        return;
    const std::lock_guard<std::mutex> lock (mutex);
    for (auto& e : entries)
        if (e.sourceId == sourceId && e.key == key)
        {
            e.contour = std::move (contour);
            // Only a store renews the stamp, a lookup does not, so eviction follows the age of the
            // last store.
            e.stamp = ++counter;
            return;
        }
    if (entries.size() >= capacity)
    {
        // Lowest stamp goes; min_element keeps the earliest on a tie.
        entries.erase (std::min_element (entries.begin(), entries.end(),
                                         [] (const Entry& a, const Entry& b) { return a.stamp < b.stamp; }));
    }
    entries.push_back ({ sourceId, key, std::move (contour), ++counter });
}
