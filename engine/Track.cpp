/*
 * Carries a track's edits from the message thread to the render. Edits change the plain lists of
 * clips, slots and lanes; a publish method then builds a fresh payload from them and swaps it in,
 * passing the count of completed blocks that times the old one's release. Slots taken out of a
 * chain go to the engine's sink, or wait in a list here that the drain empties along with the
 * replaced payloads. A reset goes through the whole cycle at once: it publishes empty payloads,
 * retires the old slots and hands the instrument to the caller instead of freeing it.
 */
#include "engine/Track.h"

#include "engine/EngineSerials.h"
#include "engine/SlotRetirement.h"
#include "engine/SlotWalk.h"

#include "Common/RenderPathGuard.h"
#include "plugins/PluginInstanceLifetime.h"

#include <algorithm>
#include <new>

uint64_t takeEngineSerial() noexcept
{
    // fetch_add returns the value before the addition, so the first track gets 2 and the next 3; a
    // number is not handed out again when its track goes.
    static std::atomic<uint64_t> next{2};
    return next.fetch_add (1);
}

void stopAllBeatsVoices (BeatsEngine& beats) noexcept
{
    beats.resetVoices();
}

//==============================================================================
Track::DetachedInstrument::DetachedInstrument (DetachedInstrument&& other) noexcept
    : plugin (std::exchange (other.plugin, nullptr)), crashed (std::exchange (other.crashed, false)),
      builtIn (std::exchange (other.builtIn, nullptr)), beats (std::exchange (other.beats, nullptr))
{
}

Track::DetachedInstrument& Track::DetachedInstrument::operator= (DetachedInstrument&& other) noexcept
{
    // Without this test a self-assignment would free the very objects it is about to take.
    if (this != &other)
    {
        // The objects held so far go first; overwriting their pointers would leak them.
        free();
        plugin = std::exchange (other.plugin, nullptr);
        crashed = std::exchange (other.crashed, false);
        builtIn = std::exchange (other.builtIn, nullptr);
        beats = std::exchange (other.beats, nullptr);
    }
    return *this;
}

Track::DetachedInstrument::~DetachedInstrument()
{
    free();
}

// Every pointer is nulled as its object goes, so a second call, or the destructor of a moved-from
// object, finds nothing to free. A crashed plug-in skips the release call but is still destroyed.
void Track::DetachedInstrument::free() noexcept
{
    if (plugin != nullptr && !crashed)
        plugin->releaseResources();
    destroyPluginInstance (std::exchange (plugin, nullptr));
    delete std::exchange (builtIn, nullptr);
    delete std::exchange (beats, nullptr);
    crashed = false;
}

//==============================================================================
Track::ContentsLockedModifier::ContentsLockedModifier (Track* t) : track (t)
{
    Virodad::warnIfOnRenderPath ("Track::ContentsLockedModifier");
    if (track == nullptr)
        return;

    track->contentsDirty = true;
    track->contentsLock.enter();
}

Track::ContentsLockedModifier::~ContentsLockedModifier()
{
    if (track == nullptr)
        return;

    // The snapshot is built from `contents` while the lock is still held, since the build itself
    // takes none. Inside a batch this only marks the snapshot stale.
    track->publishClipSnapshotAfterEdit();
    track->contentsLock.exit();
    track->contentsDirty = false;
}

Track::ContentsModifyGuard::ContentsModifyGuard (Track* t) : track (t)
{
    Virodad::warnIfOnRenderPath ("Track::ContentsModifyGuard");
    if (track != nullptr)
        track->contentsDirty = true;
}

Track::ContentsModifyGuard::~ContentsModifyGuard()
{
    if (track == nullptr)
        return;

    track->publishClipSnapshotAfterEdit();
    track->contentsDirty = false;
}

Track::ClipSnapshotBatch::ClipSnapshotBatch (Track* t) : track (t)
{
    // A depth and not a flag, so that batches can nest: an inner one that ends leaves the outer
    // one in force.
    if (track != nullptr)
        ++track->clipBatchDepth;
}

Track::ClipSnapshotBatch::~ClipSnapshotBatch()
{
    // The tests run left to right: a null track is never counted down, an inner batch stops at a
    // depth above 0, and a batch without edits publishes nothing. With two nested batches and
    // three edits, the snapshot is built once, when the outer one ends.
    if (track == nullptr || --track->clipBatchDepth > 0 || !track->clipSnapshotStale)
        return;
    track->clipSnapshotStale = false;
    track->publishClipSnapshot();
}

//==============================================================================
Track::Track() : uid (juce::Uuid().toString()), engineId (takeEngineSerial())
{
    // A new JUCE buffer holds undefined samples, which would otherwise be heard as noise from the
    // delay.
    delayLine.clear();
}

Track::~Track()
{
    // The engine destroys a track only once nothing renders it, so the
    // owned objects go directly; the bridge points into the plug-in, so it goes first.
    instrumentBridge.reset();
    delete std::exchange (beatsEngine, nullptr);
    effectSlots.clear (true);
    midiEffectSlots.clear (true);
    delete std::exchange (builtInInstrument, nullptr);
    destroyPluginInstance (std::exchange (hostedInstrument, nullptr));
    contents.clear (true);
}

void Track::releaseResources()
{
    // A crashed plug-in is not called again, not even to release.
    if (hostedInstrument != nullptr && !instrumentCrashed.load())
        hostedInstrument->releaseResources();
    if (builtInInstrument != nullptr)
        builtInInstrument->reset();
    if (beatsEngine != nullptr)
        stopAllBeatsVoices (*beatsEngine);

    // The slots' release calls run outside the chain locks, so a slow plug-in does not keep the
    // audio thread spinning.
    forEachSlotOneByOne (midiChainLock, midiEffectSlots, [] (MidiEffectSlot& slot) { slot.release(); });
    forEachSlotOneByOne (effectChainLock, effectSlots, [] (EffectSlot& slot) { slot.release(); });
}

//==============================================================================
void Track::publishClipSnapshot()
{
    Virodad::warnIfOnRenderPath ("Track::publishClipSnapshot");
    clipSnapshot.publish (buildClipSnapshot (contents), blocksCompletedProvider);
}

void Track::publishClipSnapshotAfterEdit()
{
    if (clipBatchDepth > 0)
        clipSnapshotStale = true;
    else
        publishClipSnapshot();
}

void Track::publishEffectChain()
{
    Virodad::warnIfOnRenderPath ("Track::publishEffectChain");
    publishEffectChainPayload (effectSlots, effectChain, blocksCompletedProvider);
}

void Track::publishMidiEffectChain()
{
    Virodad::warnIfOnRenderPath ("Track::publishMidiEffectChain");

    // The entries point at the slots without owning them. A slot that leaves the array must
    // therefore be retired, not deleted, while a block may still use an older payload.
    auto chain = std::make_shared<MidiChainPayload>();
    chain->entries.reserve ((size_t)midiEffectSlots.size());
    for (auto* slot : midiEffectSlots)
    {
        if (slot == nullptr)
            continue;
        timeSlotByEngineBlocks (*slot, blocksCompletedProvider);

        // The router cast is made here, once per publication; the entry holds null when the slot's
        // processor is absent or of another type.
        chain->entries.push_back ({slot, slot->name, slot->muted, slot->soloed,
                                   dynamic_cast<MidiRouterMidiProcessor*> (slot->builtInProcessor.get())});
    }

    midiChain.publish (std::move (chain), blocksCompletedProvider);
}

void Track::publishAutomationLanes()
{
    Virodad::warnIfOnRenderPath ("Track::publishAutomationLanes");

    std::shared_ptr<std::vector<AutomationLane>> lanes;
    {
        // The lock covers only the copy; publishing happens after it is released, and later edits
        // to `automationLanes` do not touch the copy.
        const juce::SpinLock::ScopedLockType sl (lanesLock);
        lanes = std::make_shared<std::vector<AutomationLane>> (automationLanes);
    }
    lanesPayload.publish (std::move (lanes), blocksCompletedProvider);
}

void Track::publishFrozenAudio (std::shared_ptr<juce::AudioBuffer<float>> audio, double startSeconds,
                                double sampleRate)
{
    Virodad::warnIfOnRenderPath ("Track::publishFrozenAudio");
    // A null `audio` still publishes a payload, one whose buffer pointer is null; the reset uses
    // this to take frozen audio away.
    frozenAudio.publish (std::make_shared<FrozenAudio> (FrozenAudio{std::move (audio), startSeconds, sampleRate}),
                         blocksCompletedProvider);
}

void Track::republishPlaybackNotes (std::shared_ptr<const PlaybackNotesPayload> payload)
{
    Virodad::warnIfOnRenderPath ("Track::republishPlaybackNotes");
    playbackNotes.publish (std::move (payload), blocksCompletedProvider);
}

bool Track::drainRetiredPayloads()
{
    bool remaining = clipSnapshot.drainExpired (blocksCompletedProvider);
    // Each drain call stands left of the `||`, so it runs even when an earlier payload still has
    // something waiting. The other way round, the first `true` would skip the rest.
    remaining = playbackNotes.drainExpired (blocksCompletedProvider) || remaining;
    remaining = midiChain.drainExpired (blocksCompletedProvider) || remaining;
    remaining = effectChain.drainExpired (blocksCompletedProvider) || remaining;
    remaining = lanesPayload.drainExpired (blocksCompletedProvider) || remaining;
    remaining = frozenAudio.drainExpired (blocksCompletedProvider) || remaining;

    if (!heldNodes.empty() && blocksCompletedProvider)
    {
        const auto now = blocksCompletedProvider();
        // Erasing an entry drops its reference to the retired slot; if that is the last one, the
        // slot is deleted here, on the message thread. Without a block count nothing is erased and
        // the result stays true.
        std::erase_if (heldNodes,
                       [now] (const NodeRetireBin::Entry& e) { return hasRetireExpired (e.retiredAtBlock, now); });
    }

    return remaining || !heldNodes.empty();
}

bool Track::hasRetiredPayloads() const noexcept
{
    return clipSnapshot.hasRetired() || playbackNotes.hasRetired() || midiChain.hasRetired() ||
           effectChain.hasRetired() || lanesPayload.hasRetired() || frozenAudio.hasRetired() || !heldNodes.empty();
}

//==============================================================================
void Track::retireNode (std::shared_ptr<void> node)
{
    if (retireSink)
    {
        retireSink (std::move (node));
        return;
    }

    // The stamp is the block count at this moment: a slot retired at 10 can go once 12 blocks have
    // completed. If the list cannot grow, the exception reaches retireOwnedSlot, which leaks the
    // slot instead of freeing it.
    heldNodes.push_back ({std::move (node), blocksCompletedProvider ? blocksCompletedProvider() : 0});
}


void Track::retireEffectSlot (std::unique_ptr<EffectSlot>& slot)
{
    // The slot is wrapped in a shared owner before it reaches the sink or the held list, so both
    // can store it without knowing its type.
    Virodad::retireOwnedSlot (slot, [this] (std::shared_ptr<void> node) { retireNode (std::move (node)); });
}

void Track::retireMidiEffectSlot (std::unique_ptr<MidiEffectSlot>& slot)
{
    Virodad::retireOwnedSlot (slot, [this] (std::shared_ptr<void> node) { retireNode (std::move (node)); });
}

//==============================================================================
bool Track::hasAutomation (const juce::String& parameterId) const
{
    // This looks at the published lanes and not at `automationLanes`, so an edit counts only after
    // publishAutomationLanes. Before the first publication there is no payload and the answer is
    // false.
    const auto* lanes = lanesPayload.readForAudio();
    if (lanes == nullptr)
        return false;

    return std::any_of (lanes->begin(), lanes->end(),
                        [&] (const AutomationLane& lane)
                        { return lane.parameterId == parameterId && !lane.points.empty(); });
}

// The pointer leads into the vector, so adding or removing lanes can make it dangle; keep the lock
// for as long as it is used.
AutomationLane* Track::findAutomationLane (const juce::String& parameterId)
{
    for (auto& lane : automationLanes)
        if (lane.parameterId == parameterId)
            return &lane;
    return nullptr;
}

int32_t Track::getMidiPlaybackOffsetMs() const noexcept
{
    return midiPlaybackOffsetMs.load (std::memory_order_relaxed);
}

void Track::setDelayOffsetSamples (int samples)
{
    // Out-of-range requests are clamped: -5 becomes 0 and 200000 becomes 96000.
    const int n = std::clamp (samples, 0, maxDelayOffsetSamples);
    delayOffsetSamples.store (n);

    // The line holds both delays plus one sample, and at least 2: an offset of 480 with a
    // compensation of 512 gives 993. A different size, larger or smaller, reallocates it.
    const int size = std::max (2, n + latencyCompensationSamples + 1);
    if (delayLine.getNumChannels() != 2 || delayLine.getNumSamples() != size)
    {
        delayLine.setSize (2, size, false, true, false);
        delayLine.clear();
    }
    delayLineWritePos = 0;
}

void Track::setLatencyCompensationSamples (int samples)
{
    latencyCompensationSamples = std::max (samples, 0);

    const int size = std::max (2, latencyCompensationSamples + delayOffsetSamples.load() + 1);
    // Unlike the offset setter, this one keeps a line that is long enough. If the compensation
    // drops from 512 to 100 beside an offset of 480, 581 samples are needed, the 993 stay, and
    // only a request to clear them is left in the flag.
    if (delayLine.getNumSamples() >= size)
    {
        delayLineNeedsClear.store (true);
        return;
    }

    delayLine.setSize (2, size, false, true, false);
    delayLine.clear();
    delayLineWritePos = 0;
}

//==============================================================================
void Track::resetModulationTargets()
{
    // The modulators get the track's block count on first use, because the publication below needs
    // it to time the release of the old table.
    if (!modulators.blocksCompletedProvider)
        modulators.setBlocksCompletedProvider (blocksCompletedProvider);
    // Publishing a fresh table drops the routes into the old instrument; version 0 goes with it,
    // so that the routes are bound anew.
    modulators.targets.publish (std::make_shared<ModulatorEngine::TargetTable>(), modulators.blocksCompletedProvider);
    modulationTargetsVersion = 0;
}

Track::DetachedInstrument Track::resetAndDetach()
{
    Virodad::warnIfOnRenderPath ("Track::resetAndDetach");
    kind = 0;
    silentSamples = 0;

    {
        // The end of this scope publishes the emptied contents, or leaves that to an open batch.
        const ContentsLockedModifier modifier (this);
        contents.clear (true);
        midiPlaybackOffsetMs = 0;
        notesLoopStartSeconds = 0.0;
        notesLoopEndSeconds = -1.0;
    }

    clearPlaybackNotes();
    clearPreviewNotesOverride();

    // The routes go before the instrument does, so that later blocks no longer find targets inside
    // a plug-in that is leaving.
    resetModulationTargets();

    DetachedInstrument detached;
    // The crash flag is copied now because it is cleared further down; the detached object needs
    // it to decide whether the plug-in may be asked to release.
    detached.crashed = instrumentCrashed.load();
    detached.plugin = std::exchange (hostedInstrument, nullptr);
    // The hosted pointer is already null here, so this call unbinds the bridge from the outgoing
    // plug-in.
    ensureInstrumentBridge();
    // What the sync last applied went with the instrument: the next track in
    // this slot loads its own, even from the same path.
    loadedInstrumentPath = {};
    instrumentName = {};
    instrumentLoadFailed = false;
    instrumentLoadError = {};

    if (builtInInstrument != nullptr)
        builtInInstrument->reset();
    detached.builtIn = std::exchange (builtInInstrument, nullptr);
    builtInInstrumentId = {};

    if (beatsEngine != nullptr)
        stopAllBeatsVoices (*beatsEngine);
    detached.beats = std::exchange (beatsEngine, nullptr);

    {
        const juce::SpinLock::ScopedLockType sl (midiChainLock);
        std::vector<std::unique_ptr<MidiEffectSlot>> taken;
        // Counting down keeps the remaining indexes valid while elements are removed.
        for (int i = midiEffectSlots.size(); --i >= 0;)
            taken.emplace_back (midiEffectSlots.removeAndReturn (i));
        midiEffectSlots.clear (true);
        // The empty chain is published before the slots are retired, so their stamps are no older
        // than the moment the last payload naming them was replaced. Retiring first could let them
        // expire too early.
        publishMidiEffectChain();
        for (auto& slot : taken)
            retireMidiEffectSlot (slot);
    }

    {
        const juce::SpinLock::ScopedLockType sl (effectChainLock);
        std::vector<std::unique_ptr<EffectSlot>> taken;
        for (int i = effectSlots.size(); --i >= 0;)
            taken.emplace_back (effectSlots.removeAndReturn (i));
        effectSlots.clear (true);
        // Same order as for the MIDI chain: publish empty, then retire. The publish method takes
        // no chain lock, so it may run under this one.
        publishEffectChain();
        for (auto& slot : taken)
            retireEffectSlot (slot);
    }

    frozen = false;
    publishFrozenAudio (nullptr, 0.0);
    freezeFilePath = {};

    hostedInstrumentDescription = {};
    renderState.fill (0);
    renderStateFlag = false;
    instrumentText = {};
    instrumentFlag = false;
    name = "(empty)";
    // A fresh uid keeps the reused slot from passing for the track it held before; `engineId` is
    // const and stays.
    uid = juce::Uuid().toString();
    midiFileName = {};
    engineText = {};
    instrumentPrepared.store (false);
    instrumentCrashed.store (false);
    instrumentCrashReported.store (false);
    instrumentLoadingPending.store (false);
    instrumentGeneration.fetch_add (1);
    instrumentOutputChannels.store (2);

    instrumentAuxTargets.clear();
    auxBusCount.store (0, std::memory_order_relaxed);
    instrumentSidechainSourceId = 0;
    instrumentSidechainIndex = -1;

    volume.store (1.0f, std::memory_order_relaxed);
    pan.store (0.0f, std::memory_order_relaxed);
    muted.store (false, std::memory_order_relaxed);
    soloed.store (false, std::memory_order_relaxed);
    recordArmed.store (false, std::memory_order_relaxed);
    ignoredLiveNotes.store (0);
    monitoring.store (false, std::memory_order_relaxed);
    effectChainBypassed.store (false, std::memory_order_relaxed);
    effectChainOutputGainDb.store (0.0f, std::memory_order_relaxed);
    // These two are plain floats because the modulators write them through pointers; atomic_ref
    // makes this single store atomic without changing their type.
    std::atomic_ref<float> (instrumentOutputGainDb).store (0.0f, std::memory_order_relaxed);
    std::atomic_ref<float> (instrumentOutputPan).store (0.0f, std::memory_order_relaxed);
    reportedInstrumentGain.store (-1.0f, std::memory_order_relaxed);
    reportedInstrumentPan.store (-1.0f, std::memory_order_relaxed);

    {
        const juce::SpinLock::ScopedLockType sl (lanesLock);
        automationLanes.clear();
    }
    // This must come after the block above: publishAutomationLanes takes `lanesLock` itself, and a
    // JUCE SpinLock is not re-entrant, so calling it inside would hang.
    publishAutomationLanes();

    // The caller now owns the old instrument and must keep this object until no block can still be
    // rendering it, since its destructor frees everything at once.
    return detached;
}
