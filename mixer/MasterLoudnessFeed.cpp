/*
 * Keeps one loudness measurement per engine and hands it to whichever views ask. forEngine finds
 * or makes the feed, update() drains the engine's output tap into the analyser, and the sources
 * from makeSource() read the analyser's current figures.
 */
#include "mixer/MasterLoudnessFeed.h"

#include "engine/HostAudioProcessor.h"

#include <algorithm>
#include <utility>

std::shared_ptr<MasterLoudnessFeed> MasterLoudnessFeed::forEngine (HostAudioProcessor& engine)
{
    // Weak references, so this list does not keep a feed alive once the last view has released it.
    static std::vector<std::pair<const HostAudioProcessor*, std::weak_ptr<MasterLoudnessFeed>>> feeds;
    // Dropping dead entries first means lock() below finds a live feed, and a new engine at a
    // reused address does not match a dead entry.
    feeds.erase (std::remove_if (feeds.begin(), feeds.end(), [] (const auto& f) { return f.second.expired(); }),
                 feeds.end());
    for (const auto& [owner, feed] : feeds)
        if (owner == &engine)
            return feed.lock();
    auto made = std::make_shared<MasterLoudnessFeed> (engine);
    feeds.emplace_back (&engine, made);
    return made;
}

MasterLoudnessFeed::MasterLoudnessFeed (HostAudioProcessor& e) : engine (e), left (4096), right (4096) {}

void MasterLoudnessFeed::update()
{
    const double rate = engine.getEngineSampleRate();
    // Reads blocks of at most 4096 samples until nothing is left: 10000 waiting samples take
    // passes of 4096, 4096 and 1808.
    for (int n; (n = engine.readOutputTap (tapPosition, left.data(), right.data(), (int)left.size())) > 0;)
    {
        analyser.process (left.data(), right.data(), n, rate);
        measured += n;
    }
}

LoudnessMeterComponent::Source MasterLoudnessFeed::makeSource()
{
    LoudnessMeterComponent::Source source;
    // These callbacks capture this, so a source must not be used after its feed is gone.
    source.read = [this] {
        const auto& a = analyser;
        return LoudnessMeterComponent::Values{a.momentaryLeft.load(), a.momentaryRight.load(), a.maxMomentary.load(),
                                              a.maxMomentaryLeft.load(), a.maxMomentaryRight.load(), a.shortTerm.load(),
                                              a.integrated.load(), a.truePeak.load(), a.rms300Left.load(), a.rms300Right.load(),
                                              a.rms65Left.load(), a.rms65Right.load(), a.maxRms300Left.load(),
                                              a.maxRms300Right.load(), a.maxRms65Left.load(), a.maxRms65Right.load()};
    };
    source.elapsedSeconds = [this] { return analyser.elapsedSeconds(); };
    source.requestReset = [this] { analyser.resetRequested.store (true); };
    return source;
}
