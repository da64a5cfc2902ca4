#include "engine/Track.h"

namespace
{
std::atomic<uint64_t> nextEngineId{2};
}

Track::Track() : uid (juce::Uuid().toString()), engineId (nextEngineId.fetch_add (1)) {}

Track::~Track() = default;

void Track::releaseResources()
{
    // Nothing is prepared per track yet: the instrument and the slots' plug-ins
    // are released here once the track holds them.
}

void Track::publishEffectChain()
{
    Virodad::warnIfOnRenderPath ("Track::publishEffectChain");

    auto chain = std::make_shared<EffectChainPayload>();
    chain->reserve ((size_t)effectSlots.size());
    for (auto* slot : effectSlots)
        if (slot != nullptr)
            chain->push_back (slot);

    effectChain.publish (std::move (chain), blocksCompletedProvider);
}

void Track::retireEffectSlot (std::unique_ptr<EffectSlot>& slot)
{
    if (slot == nullptr)
        return;

    if (!retireSink)
    {
        slot.reset();
        return;
    }

    retireSink (std::make_shared<std::unique_ptr<EffectSlot>> (std::move (slot)));
}

bool Track::drainRetiredPayloads()
{
    return effectChain.drainExpired (blocksCompletedProvider);
}

bool Track::hasRetiredPayloads() const noexcept
{
    return effectChain.hasRetired();
}
