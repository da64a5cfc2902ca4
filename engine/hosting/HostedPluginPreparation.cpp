/*
 * Brings hosted plug-ins, built-in instruments and effect slots into line with the engine's
 * current sample rate and block size. A full pass goes track by track: the instrument first, then
 * the effect slots, then the MIDI effects; the master slots have a pass of their own. Preparing an
 * instrument also records where each aux output bus begins in the plug-in's channels, and a later
 * refresh compares the live buses with that record to decide whether to prepare again. State that
 * must change together is swapped under engineLock, and the work belongs off the render path.
 */
#include "engine/HostAudioProcessor.h"
#include "engine/SlotWalk.h"
#include "engine/hosting/PluginBuses.h"

#include "Common/RenderPathGuard.h"

#include <algorithm>

// The order is fixed: main bus, channel configuration, aux buses, prepareToPlay, because the
// geometry captured afterwards must describe the layout the plug-in ended up with. A missing or
// crashed instrument is left untouched.
void HostAudioProcessor::prepareInstrumentPlugin (Track& track)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::prepareInstrumentPlugin");
    auto* plugin = track.hostedInstrument;
    if (plugin == nullptr || track.instrumentCrashed.load())
        return;

    const int largest = Virodad::largestHostedBlock (currentBlockSize);
    plugin->setPlayHead (this);
    Virodad::setMainOutputBusStereo (*plugin);

    int channels = std::max (renderScratchChannels, Virodad::pluginOutputChannelCount (*plugin));
    plugin->setPlayConfigDetails (0, channels, currentSampleRate, largest);
    // Has to follow setPlayConfigDetails, which in JUCE switches off the non-main buses. The
    // channels are then counted again: a stereo main with three stereo aux buses goes from 2 to 8.
    Virodad::enableInstrumentAuxOutputBuses (*plugin);
    channels = std::max (channels, Virodad::pluginOutputChannelCount (*plugin));

    if (currentSampleRate > 0.0)
        plugin->prepareToPlay (currentSampleRate, largest);

    {
        // Geometry, bridge and prepared flag change under one hold of the lock.
        // refreshInstrumentAuxOutputBuses already holds it when it calls in, which works because a
        // juce::CriticalSection can be taken again by the same thread.
        const juce::ScopedLock sl (engineLock);
        captureInstrumentAuxBusGeometry (plugin, track);
        track.refreshInstrumentBridge();
        track.instrumentPrepared.store (true);
    }

    ensureRenderScratchWideCapacity (channels);
    // The stored width only grows here: once it is 8, a later preparation that finds 2 leaves it
    // at 8.
    if (channels > track.instrumentOutputChannels.load())
        track.instrumentOutputChannels.store (channels);
}

// Walks the output buses with a running channel offset and stores {first channel, channel count}
// for the aux buses. A stereo main followed by a stereo, a disabled and a mono aux bus gives {2,
// 2}, {4, 0} and {4, 1}. A null instrument sets the count to 0 and leaves the old entries in
// place.
void HostAudioProcessor::captureInstrumentAuxBusGeometry (juce::AudioProcessor* instrument, Track& track)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::captureInstrumentAuxBusGeometry");
    if (instrument == nullptr)
    {
        track.auxBusCount.store (0, std::memory_order_relaxed);
        return;
    }

    auto enabledChannels = [instrument] (int k)
    {
        const auto* bus = instrument->getBus (false, k);
        return bus != nullptr && bus->isEnabled() ? bus->getNumberOfChannels() : 0;
    };

    const int buses = instrument->getBusCount (false);
    int offset = buses > 0 ? enabledChannels (0) : 0;
    int recorded = 0;
    bool anyDisabled = false, anyWide = false;
    for (int k = 1; k < buses; ++k)
    {
        const int channels = enabledChannels (k);
        anyDisabled = anyDisabled || channels == 0;
        // A disabled bus still takes an entry, so entry k stays output bus k + 1, which the
        // refresh relies on. Buses past the limit are not stored.
        if (recorded < Track::maxAuxBuses)
        {
            track.auxBusGeometry[(size_t)recorded++] = {offset, channels};
            anyWide = anyWide || channels >= 3;
        }
        offset += channels;
    }

    const auto name = instrument->getName();
    if (anyDisabled)
        juce::Logger::writeToLog ("[P6.3] instrument '" + name +
                                  "' has aux output buses that are DISABLED; they carry no audio and cannot be routed");
    if (buses - 1 > Track::maxAuxBuses)
        juce::Logger::writeToLog ("[P6.3] instrument '" + name + "' exposes " + juce::String (buses - 1) +
                                  " aux output buses; only the first " + juce::String (Track::maxAuxBuses) +
                                  " are routable");
    if (anyWide)
        juce::Logger::writeToLog ("[P6.3] instrument '" + name +
                                  "' has an aux output bus wider than stereo; routing its first pair only");

    // Written after the entries, but a relaxed store orders nothing for other threads;
    // prepareInstrumentPlugin makes its call under engineLock.
    track.auxBusCount.store (recorded, std::memory_order_relaxed);
}

void HostAudioProcessor::prepareEffectSlotPlugin (EffectSlot* slot)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::prepareEffectSlotPlugin");
    // A crashed slot gets no preparation here, so a caller that needs its dry copy must call
    // slot->prepare itself, as prepareMasterEffectPlugins does.
    if (slot == nullptr || slot->hostedPlugin == nullptr || slot->crashed)
        return;

    auto& plugin = *slot->hostedPlugin;
    plugin.setPlayHead (this);
    plugin.enableAllBuses();
    // The plug-in is configured for the enlarged block, while slot->prepare is given the plain
    // one.
    plugin.setPlayConfigDetails (2, 2, currentSampleRate, Virodad::largestHostedBlock (currentBlockSize));
    if (currentSampleRate > 0.0)
        slot->prepare (currentSampleRate, currentBlockSize);
}

namespace
{
// Main input only; a chain slot is not offered a sidechain here, every output is on.
void enableTrackSlotBuses (juce::AudioProcessor& plugin)
{
    // Passing false also switches off an input bus that was enabled before.
    for (int k = 0; k < plugin.getBusCount (true); ++k)
        if (auto* bus = plugin.getBus (true, k))
            bus->enable (k == 0);
    for (int k = 0; k < plugin.getBusCount (false); ++k)
        if (auto* bus = plugin.getBus (false, k))
            bus->enable (true);
}
} // namespace

void HostAudioProcessor::prepareTrackPlugins (int trackIndex)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::prepareTrackPlugins");
    auto* track = getTrack (trackIndex);
    if (track == nullptr)
        return;

    const double rate = currentSampleRate;
    const int block = currentBlockSize;
    const int largest = Virodad::largestHostedBlock (block);

    // Must be read before the instrument is prepared. Nonzero here and 0 at the end means the
    // modulation bindings were dropped in between, and the last step then reports a state change
    // so that they are bound again.
    const bool instrumentWasBound = track->modulationTargetsVersion != 0;
    if (track->hostedInstrument != nullptr && !track->instrumentCrashed.load())
        prepareInstrumentPlugin (*track);
    // A block size of 0 is passed on as 1; without a positive rate the built-in engines are not
    // prepared.
    if (track->builtInInstrument != nullptr && rate > 0.0)
        track->builtInInstrument->prepare (rate, std::max (block, 1));
    if (track->beatsEngine != nullptr && rate > 0.0)
        track->beatsEngine->prepare (rate, std::max (block, 1));

    // Both change their output routing on the message thread; the graph
    // must follow. The engine owns the track, so `this` outlives the callback.
    if (track->builtInInstrument != nullptr)
        track->builtInInstrument->onRoutingChanged = [this] { publishEngineGraph(); };
    if (track->beatsEngine != nullptr)
        track->beatsEngine->onChange = [this] { publishEngineGraph(); };

    track->modulators.setSampleRate (rate);
    forEachSlotOneByOne (track->effectChainLock, track->effectSlots,
                         [rate] (EffectSlot& slot) { slot.modulators.setSampleRate (rate); });

    const int scratchChannels = renderScratchChannels;
    bool bridgeRebound = false;
    forEachSlotOneByOne (track->effectChainLock, track->effectSlots, [&] (EffectSlot& s)
    {
        auto* slot = &s;
        // Kept only as an identity to compare after slot->prepare, which may replace the bridge or
        // its storage. It must not be read through later.
        const float* valuesBefore = slot->bridge != nullptr ? slot->bridge->values.data() : nullptr;
        if (slot->hostedPlugin != nullptr && !slot->crashed)
        {
            auto& plugin = *slot->hostedPlugin;
            plugin.setPlayHead (this);
            enableTrackSlotBuses (plugin);
            // The output side is never narrower than the scratch: with 2 scratch channels, a
            // plug-in of 6 outputs is configured for 6 and one of a single output for 2.
            plugin.setPlayConfigDetails (scratchChannels,
                                         std::max (scratchChannels, plugin.getTotalNumOutputChannels()), rate, largest);
            slot->prepare (rate, block);
        }
        else if (rate > 0.0)
        {
            // Also a crashed or missing plug-in's slot: its dry copy needs the
            // scratch a device stop released.
            slot->prepare (rate, block);
        }
        // A slot that had no bridge before does not count, since no modulator could point into its
        // values.
        if (valuesBefore != nullptr && (slot->bridge == nullptr || slot->bridge->values.data() != valuesBefore))
            bridgeRebound = true;
    });

    // The instrument's and the earlier slots' modulators may reach into a
    // rebound slot's old values too: all of them are bound again by the sync.
    if (bridgeRebound)
    {
        // Track and slot targets are reset under one hold, so code that takes engineLock cannot
        // find some of them reset and others still pointing at old values.
        const juce::ScopedLock sl (engineLock);
        track->resetModulationTargets();
        forEachSlotOneByOne (track->effectChainLock, track->effectSlots,
                             [] (EffectSlot& slot) { slot.resetModulationTargets(); });
    }

    prepareMidiEffectSlots (*track);

    // Only the sync can bind the stored modulators again; whoever owns it
    // listens for this (message thread, the engine lock may be held: the
    // listener only schedules its pass).
    if (bridgeRebound || (instrumentWasBound && track->modulationTargetsVersion == 0))
        updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
}

void HostAudioProcessor::prepareMidiEffectSlots (Track& track)
{
    // Built-in MIDI effects count their steps in samples, so they follow the
    // engine's rate too, not only the rate they were made at.
    const double rate = currentSampleRate;
    const int block = std::max (currentBlockSize.load(), 1);
    forEachSlotOneByOne (track.midiChainLock, track.midiEffectSlots,
                         [rate, block] (MidiEffectSlot& slot) { slot.prepare (rate, block); });
}

void HostAudioProcessor::prepareMasterEffectPlugins()
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::prepareMasterEffectPlugins");
    const double rate = currentSampleRate;
    const int block = std::max (currentBlockSize.load(), 1);
    forEachSlotOneByOne (masterChainLock, masterEffectSlots, [this, rate, block] (EffectSlot& slot)
    {
        slot.modulators.setSampleRate (rate);
        // Repeats the guard inside prepareEffectSlotPlugin, because a slot turned away there would
        // get no slot.prepare at all.
        if (slot.hostedPlugin != nullptr && !slot.crashed)
            prepareEffectSlotPlugin (&slot);
        else if (rate > 0.0)
            slot.prepare (rate, block); // a crashed or missing plug-in's dry copy needs its scratch too
    });
}

// An index without a track returns at once. Master slots are not covered; they need
// prepareMasterEffectPlugins as well.
void HostAudioProcessor::prepareAllTrackPlugins()
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::prepareAllTrackPlugins");
    for (int t = 0; t < maxTracks; ++t)
        prepareTrackPlugins (t);
}

// Prepares the instrument again only if its aux buses differ from the recorded geometry, and
// returns true only then. If 2 buses were recorded and the plug-in now has 4, the counts differ
// and it is prepared anew; with equal counts, one changed width is enough.
bool HostAudioProcessor::refreshInstrumentAuxOutputBuses (int trackIndex)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::refreshInstrumentAuxOutputBuses");
    auto* track = getTrack (trackIndex);
    if (track == nullptr || track->hostedInstrument == nullptr || track->instrumentCrashed.load() ||
        currentSampleRate <= 0.0 || currentBlockSize <= 0)
        return false;

    auto& plugin = *track->hostedInstrument;
    // Clamped like the record, so buses beyond the limit never look like a change; a plug-in with
    // no output bus gives -1, which becomes 0.
    const int current = std::clamp (plugin.getBusCount (false) - 1, 0, Track::maxAuxBuses);
    const int recorded = std::min (track->auxBusCount.load (std::memory_order_relaxed), Track::maxAuxBuses);

    // A disabled aux bus always counts as a change, so every refresh tries it again.
    bool unchanged = current == recorded;
    for (int k = 0; k < current && unchanged; ++k)
    {
        const auto* bus = plugin.getBus (false, k + 1);
        const int channels = track->auxBusGeometry[(size_t)k].numChannels;
        unchanged = bus != nullptr && bus->isEnabled() && bus->getNumberOfChannels() == channels && channels > 0;
    }
    if (unchanged)
        return false;

    {
        // Held across both calls, so code that takes engineLock cannot meet the instrument between
        // release and preparation. The release comes first because a prepared plug-in may not
        // accept new buses.
        const juce::ScopedLock sl (engineLock);
        plugin.releaseResources();
        prepareInstrumentPlugin (*track);
    }
    // Called after engineLock is given back, as a new preparation can change the latency the
    // plug-in reports.
    refreshLatencyPlanIfChanged();
    return true;
}

void HostAudioProcessor::reapplyInstrumentAuxOutputBuses()
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::reapplyInstrumentAuxOutputBuses");
    for (int t = 0; t < maxTracks; ++t)
        refreshInstrumentAuxOutputBuses (t);
}

void HostAudioProcessor::reapplyHostedSidechainConfigs()
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::reapplyHostedSidechainConfigs");
    const double rate = getEngineSampleRate();
    const int size = getEngineBlockSize();
    if (rate <= 0.0 || size <= 0)
        return;

    auto reapply = [rate, size] (EffectSlot* slot)
    {
        // The bus set-up releases the plug-in's resources before it changes them.
        if (slot == nullptr || slot->hostedPlugin == nullptr || slot->crashed)
            return;
        slot->prepare (rate, size);
    };

    // One hold covers the track and master chains, so the whole pass finishes before other holders
    // of engineLock get in.
    const juce::ScopedLock sl (engineLock);
    for (auto& track : tracks)
        if (track != nullptr)
            for (auto* slot : track->effectSlots)
                reapply (slot);
    for (auto* slot : masterEffectSlots)
        reapply (slot);
}
