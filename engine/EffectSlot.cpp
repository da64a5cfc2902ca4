/*
 * Runs one effect of a chain, a built-in processor or a hosted plug-in, and blends its output with
 * the dry input by mix and pan. The wet amount picks one of three paths in process; plug-in audio
 * then goes through processHosted to a call that fits the plug-in's channel layout. prepare has to
 * come first, because it sizes the scratch buffers and sets the channel counts that the audio path
 * relies on. A guarded plug-in call that fails sets crashed, and the plug-in is skipped while that
 * is set. The closing functions build the chain list and report crashed slots.
 */
#include "engine/EffectSlot.h"
#include "engine/hosting/PluginBuses.h"

#include "effects/NonstandardCondition.h"
#include "effects/dsp/ZeroPageAllocator.h"
#include "plugins/PluginCrashGuard.h"
#include "plugins/PluginInstanceLifetime.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Pointers at or above this lie outside the user address range: such a
// processor pointer can only come from heap corruption.
constexpr uintptr_t firstKernelAddress = 0x800000000000ull;

std::atomic<bool> corruptProcessorReported{false}; // once per process

// A range test only: p is never read through, and null passes, so callers test for null
// themselves.
bool isPointerSane (const void* p) noexcept
{
    return reinterpret_cast<uintptr_t> (p) < firstKernelAddress;
}

int scratchCapacity (int blockSize) noexcept
{
    // A block size of 512 gives 2048 samples; zero or a negative size counts as 1 and gives 4.
    return 4 * std::max (1, blockSize);
}

// Copies the channels both buffers have, without resizing either.
void copyShared (juce::AudioBuffer<float>& dst, const juce::AudioBuffer<float>& src) noexcept
{
    // A buffer marked as cleared is silent, so clearing gives the same audio and passes the mark
    // on, which process tests before it adds the dry signal.
    if (src.hasBeenCleared())
    {
        dst.clear();
        return;
    }

    const int channels = std::min (dst.getNumChannels(), src.getNumChannels());
    const int samples = std::min (dst.getNumSamples(), src.getNumSamples());
    for (int c = 0; c < channels; ++c)
        dst.copyFrom (c, 0, src, c, 0, samples);
}
} // namespace

SlotPanGains slotPanGains (float pan) noexcept
{
    // The ends are returned exactly, since the float cosine of a quarter turn is not quite 0.
    if (pan <= -1.0f)
        return {1.0f, 0.0f};
    if (pan >= 1.0f)
        return {0.0f, 1.0f};

    // Maps -1..1 onto 0 to a quarter turn, so the squares of the two gains add up to 1. Pan 0.5
    // gives about 0.38 left and 0.92 right. process does not call this at pan 0, where it would
    // give 0.71 a side.
    const float angle = (pan + 1.0f) * 0.25f * 3.1415927f;
    return {std::cos (angle), std::sin (angle)};
}

EffectSlot::~EffectSlot()
{
    // The bridge and the processor may point into the plug-in: they go first.
    bridge.reset();
    builtInProcessor.reset();
    destroyPluginInstance (hostedPlugin);
}

bool EffectSlot::hasProcessor() const noexcept
{
    if (isBuiltIn)
        return builtInProcessor != nullptr;
    // A crashed plug-in counts as absent although the slot still holds it.
    return hostedPlugin != nullptr && !crashed;
}

// Gives scratchA the buffer's shape and overwrites it, so there is one dry copy at a time and an
// earlier one is lost.
void EffectSlot::keepDryCopy (const juce::AudioBuffer<float>& buffer) noexcept
{
    // Prepared scratch has room for the widest buffer, so this does not allocate.
    scratchA.setSize (buffer.getNumChannels(), buffer.getNumSamples(), false, false, true);
    copyShared (scratchA, buffer);
}

namespace
{
// A built-in effect's block: tempo, transport, then the dry copy (only while
// the mix is part-wet), then the block itself.
void runBuiltInBlock (InternalEffectProcessor& processor, juce::AudioBuffer<float>& buffer, double bpm,
                      const TransportInfo* transport, const juce::AudioBuffer<float>* dry) noexcept
{
    processor.setTempo (bpm);
    if (transport != nullptr)
        processor.setTransportInfo (*transport);
    if (dry != nullptr)
        processor.setDryInputBuffer (dry);
    processor.processBlock (buffer);
}
} // namespace

// The sidechain source and both overrides serve a single call: each is taken and reset at the top,
// before any return. Whoever sets them has to do so again for each block they should affect.
void EffectSlot::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double bpm,
                          const TransportInfo* transport) noexcept
{
    const auto* sidechain = sidechainSource;
    sidechainSource = nullptr;

    // NaN stands for "no override", which leaves every real number usable as a value.
    const bool mixAutomated = !std::isnan (mixOverride);
    const float m = mixAutomated ? mixOverride : mix;
    mixOverride = std::numeric_limits<float>::quiet_NaN();
    // The comparison is false for NaN, so a NaN mix counts as fully dry; 1.4 is held at 1.
    const float wet = m > 0.0f ? std::min (m, 1.0f) : 0.0f;

    const bool panAutomated = !std::isnan (panOverride);
    float p = panAutomated ? panOverride : pan;
    panOverride = std::numeric_limits<float>::quiet_NaN();
    // clamp would let NaN through, so it is caught first and becomes the centre.
    p = std::isnan (p) ? 0.0f : std::clamp (p, -1.0f, 1.0f);

    // -1 reports that no automation is at work, which cannot be mistaken for a value in 0..1. Pan
    // is reported on that same scale, so 0.5 becomes 0.75.
    reportedMix.store (mixAutomated ? wet : -1.0f, std::memory_order_relaxed);
    reportedPan.store (panAutomated ? (p + 1.0f) * 0.5f : -1.0f, std::memory_order_relaxed);

    const bool delayDry = dryDelaySamples > 0 && dryDelayLine.getNumSamples() >= 2;

    // Fully dry: pan is not applied on this path, as it acts on the wet signal only.
    if (wet <= 0.0f)
    {
        if (hostedPlugin != nullptr && !isBuiltIn)
        {
            // The plug-in keeps running so its state follows the signal; its output is dropped.
            keepDryCopy (buffer);
            if (delayDry)
                applyDryDelay (scratchA);
            processHosted (buffer, midi, sidechain);
            // The plug-in worked in place, so the input has to be put back from the copy, delayed
            // if the slot has a dry delay.
            copyShared (buffer, scratchA);
        }
        else if (delayDry)
        {
            // A built-in effect is not run at mix 0; its input is only delayed in place, so the
            // slot's timing stays the same as at other mixes.
            applyDryDelay (buffer);
        }
        return;
    }

    const bool panned = buffer.getNumChannels() == 2 && p != 0.0f;
    const SlotPanGains gains = panned ? slotPanGains (p) : SlotPanGains{};

    if (wet >= 1.0f)
    {
        if (delayDry)
        {
            // Keeps the dry line fed, so a later mix change starts aligned.
            keepDryCopy (buffer);
            applyDryDelay (scratchA);
        }

        if (isBuiltIn)
            processInternal (buffer, bpm, transport);
        else
            processHosted (buffer, midi, sidechain);

        // A buffer still marked as cleared is silent, so there is nothing to scale.
        if (panned && !buffer.hasBeenCleared())
        {
            buffer.applyGain (0, 0, buffer.getNumSamples(), gains.left);
            buffer.applyGain (1, 0, buffer.getNumSamples(), gains.right);
        }
        return;
    }

    // Must come before the processing, which overwrites the buffer with the wet signal.
    keepDryCopy (buffer);
    if (delayDry)
        applyDryDelay (scratchA);

    if (isBuiltIn)
    {
        // Only this path gives a built-in effect its dry copy. A null or out-of-range pointer goes
        // to processInternal, which leaves the buffer as it is and reports the second case.
        if (auto* processor = builtInProcessor.get(); processor != nullptr && isPointerSane (processor))
            runBuiltInBlock (*processor, buffer, bpm, transport, &scratchA);
        else
            processInternal (buffer, bpm, transport);
    }
    else
    {
        processHosted (buffer, midi, sidechain);
    }

    // The two shares add up to 1: a mix of 0.25 is 0.25 wet and 0.75 dry.
    const float dryGain = 1.0f - wet;
    const bool stereo = buffer.getNumChannels() == 2;
    const int samples = std::min (buffer.getNumSamples(), scratchA.getNumSamples());
    const int channels = std::min (buffer.getNumChannels(), scratchA.getNumChannels());
    for (int c = 0; c < channels; ++c)
    {
        // Pan weighs the wet part alone. At mix 0.25 panned hard left, the right channel holds
        // 0.75 dry and no wet signal.
        const float g = stereo ? (c == 0 ? gains.left : gains.right) : 1.0f;
        float* out = buffer.getWritePointer (c);
        juce::FloatVectorOperations::multiply (out, g * wet, samples);
        if (!scratchA.hasBeenCleared())
            juce::FloatVectorOperations::addWithMultiply (out, scratchA.getReadPointer (c), dryGain, samples);
    }
}

void EffectSlot::processInternal (juce::AudioBuffer<float>& buffer, double bpm,
                                  const TransportInfo* transport) noexcept
{
    auto* processor = builtInProcessor.get();
    // Without a processor the input passes through unchanged.
    if (processor == nullptr)
        return;

    if (!isPointerSane (processor))
    {
        // Once per process; the wet path then carries the unprocessed input.
        if (!corruptProcessorReported.exchange (true))
            reportNonstandardCondition ("internalProcessor_corruption", "Internal effect processor pointer is corrupted",
                                        "internalProcessor contains 0x"
                                            + juce::String::toHexString ((juce::pointer_sized_int)processor)
                                            + " - this indicates heap corruption or use-after-free",
                                        "EffectSlot::processInternal");
        return;
    }

    // Reached at full wet, where no dry signal is mixed in, so no dry buffer is handed over.
    runBuiltInBlock (*processor, buffer, bpm, transport, nullptr);
}

// The hosted paths all reach the plug-in through this call, so a failure is recorded in one place
// and processHosted returns early from then on.
bool EffectSlot::runHosted (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    if (Virodad::processBlockGuarded (*hostedPlugin, buffer, midi))
        return true;
    crashed = true;
    return false;
}

void EffectSlot::runHostedWithChannels (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                        int numSamples) noexcept
{
    // A plug-in with 2 inputs and 6 outputs needs 6 channels. On a stereo buffer, channels 0 and 1
    // are the buffer's own and 2 to 5 come from scratchC, where their output is dropped.
    const int need = std::max (mainIns, mainOuts);
    const int have = buffer.getNumChannels();

    bool ran = false;
    if (have >= 1 && have < need && numSamples >= 1)
    {
        // Scratch is never grown here, as that would allocate while rendering; the block passes
        // unprocessed instead.
        if (need > maxHostedChannels || scratchC.getNumChannels() < need || scratchC.getNumSamples() < numSamples)
            return;

        // These point straight into the buffer, so the plug-in's output needs no copying back.
        // Taking write pointers also drops the buffer's cleared mark, without which the later
        // tests would take the output for silence.
        std::array<float*, maxHostedChannels> channels{};
        for (int c = 0; c < have; ++c)
            channels[(size_t)c] = buffer.getWritePointer (c);
        for (int c = have; c < need; ++c)
        {
            channels[(size_t)c] = scratchC.getWritePointer (c);
            // The channel still holds what the plug-in wrote there in the last block, which it
            // would otherwise get as input.
            juce::FloatVectorOperations::clear (channels[(size_t)c], numSamples);
        }

        juce::AudioBuffer<float> wide (channels.data(), need, numSamples);
        ran = runHosted (wide, midi);
    }
    else
    {
        ran = runHosted (buffer, midi);
    }

    // A mono plug-in on a stereo pair feeds both sides. Only the pair: the
    // further channels of a surround bus keep their own signal rather than
    // turning into a copy of one side.
    if (ran && mainOuts > 0 && !buffer.hasBeenCleared())
        for (int c = mainOuts; c < std::min (have, 2); ++c)
            buffer.copyFrom (c, 0, buffer, mainOuts - 1, 0, std::min (buffer.getNumSamples(), numSamples));
}

// Shows the plug-in a buffer of the main stereo pair followed by one or two key channels. Further
// channels of a wider buffer are not handed over and keep their signal.
void EffectSlot::runHostedWithSidechain (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                         const juce::AudioBuffer<float>* sidechain, int numSamples) noexcept
{
    const int keys = sidechainChannels;
    if (buffer.getNumChannels() < 2 || scratchB.getNumChannels() < keys || scratchB.getNumSamples() < numSamples)
        return;

    // A missing source or one without channels counts as zero samples, so the keys are silent but
    // the plug-in still runs.
    const int scChannels = sidechain != nullptr ? sidechain->getNumChannels() : 0;
    const int scSamples = scChannels > 0 ? std::min (sidechain->getNumSamples(), numSamples) : 0;
    // The last source channel is repeated where the source is narrower, so a mono source feeds
    // both keys. A source of 256 samples in a block of 512 is followed by 256 zeros.
    for (int i = 0; i < keys; ++i)
    {
        float* key = scratchB.getWritePointer (i);
        if (scSamples > 0)
            juce::FloatVectorOperations::copy (key, sidechain->getReadPointer (std::min (i, scChannels - 1)), scSamples);
        juce::FloatVectorOperations::clear (key + scSamples, numSamples - scSamples);
    }

    // Four pointers are enough because processHosted comes here only with one or two key channels.
    std::array<float*, 4> channels{buffer.getWritePointer (0), buffer.getWritePointer (1), nullptr, nullptr};
    for (int i = 0; i < keys; ++i)
        channels[(size_t)(2 + i)] = scratchB.getWritePointer (i);

    juce::AudioBuffer<float> withKeys (channels.data(), 2 + keys, numSamples);
    runHosted (withKeys, midi);
}

void EffectSlot::processHosted (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                const juce::AudioBuffer<float>* sidechain) noexcept
{
    if (hostedPlugin == nullptr || crashed)
        return;

    const int numSamples = buffer.getNumSamples();
    // prepareHostedChannelBuffers keeps the key count within 0..2.
    if (sidechainChannels == 0)
        runHostedWithChannels (buffer, midi, numSamples);
    else if (sidechainChannels == 1 || sidechainChannels == 2)
        runHostedWithSidechain (buffer, midi, sidechain, numSamples);
}

void EffectSlot::applyDryDelay (juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = dryDelayLine.getNumSamples();
    // The cap keeps the read position within the line's length even if a longer delay is stored.
    const int delay = std::min (n - 1, dryDelaySamples);
    if (delay < 1 || n < 2)
        return;

    const int samples = buffer.getNumSamples();
    const int channels = std::min (dryDelayLine.getNumChannels(), buffer.getNumChannels());
    for (int c = 0; c < channels; ++c)
    {
        float* line = dryDelayLine.getWritePointer (c);
        float* io = buffer.getWritePointer (c);
        // The remainder of a negative number is negative in C++, so n is added back. With a line
        // of 4, write position 1 and delay 3, it goes from -2 to 2.
        int r = ((dryDelayWritePos - delay) % n + n) % n;
        int w = dryDelayWritePos;
        for (int s = 0; s < samples; ++s)
        {
            // The old sample is read first and the input stored before io[s] is overwritten, which
            // is what lets the delay work in place.
            const float out = line[r];
            line[w] = io[s];
            io[s] = out;
            if (++r == n)
                r = 0;
            if (++w == n)
                w = 0;
        }
    }

    // Moved once, after the loop, because each channel has to start from the same position. The
    // sum is taken in 64 bits so that it cannot overflow.
    dryDelayWritePos = (int32_t)(((int64_t)dryDelayWritePos + samples) % n);
}

void EffectSlot::prepare (double sampleRate, int blockSize)
{
    const int cap = scratchCapacity (blockSize);
    // keepDryCopy reshapes scratchA to the last block, so this can be true again with an unchanged
    // block size.
    if (scratchA.getNumChannels() != 2 || scratchA.getNumSamples() != cap)
    {
        // Room for the widest master layout, so a wide buffer's dry copy fits without allocating.
        // Silent either way: cleared here where pages are backed when prepared, otherwise taken
        // zeroed from the allocator, its pages untouched until the first write.
        const bool back = pagesBackedWhenPrepared();
        scratchA.setSize (maxBufferChannels, cap, false, !back);
        // Narrows the buffer to two channels but keeps the larger allocation, which is the room
        // keepDryCopy counts on.
        scratchA.setSize (2, cap, false, back, true);
    }

    if (hostedPlugin != nullptr && !crashed)
        configureHosted (sampleRate, blockSize);

    if (isBuiltIn && builtInProcessor != nullptr)
        builtInProcessor->prepareToPlay (sampleRate, blockSize);

    // Also runs for a built-in slot, where it unbinds a bridge left over from a plug-in.
    if (!crashed)
        rebindModulationBridge();
}

void EffectSlot::configureHosted (double sampleRate, int blockSize)
{
    // A source id of 0 means that no sidechain source is chosen.
    const bool wantsKeys = sidechainSourceId != 0;
    Virodad::configureHostedEffectBuses (*hostedPlugin, sampleRate, blockSize, wantsKeys);
    sidechainActive = wantsKeys && hostedPlugin->getBusCount (true) > 1;
    // Comes after the bus setup, because it reads the channel counts that setup leaves behind.
    prepareHostedChannelBuffers (blockSize);
}

void EffectSlot::runModulation() noexcept
{
    // The bridge is read before the modulators write their targets and applied after them, so what
    // it passes on belongs to this block.
    const bool bridged = bridge != nullptr && hostedPlugin != nullptr && !crashed;
    if (bridged)
        bridge->readBaseValues();
    if (isBuiltIn && builtInProcessor != nullptr)
        builtInProcessor->applyPendingState();
    modulators.applyToTargets();
    if (bridged)
        bridge->applyValues();
}

void EffectSlot::endModulation() noexcept
{
    // Ends the modulators' block before the bridge is applied, so that it passes on the values
    // they leave behind.
    modulators.endBlock();
    if (bridge != nullptr && hostedPlugin != nullptr && !crashed)
        bridge->applyValues();
}

void EffectSlot::rebindModulationBridge()
{
    if (isBuiltIn || hostedPlugin == nullptr)
    {
        if (bridge != nullptr)
        {
            // Targets are reset while the bridge is still bound, since routes may point into its
            // values. An unbound bridge has none to disconnect.
            if (bridge->plugin.load() != nullptr)
                resetModulationTargets();
            bridge->unbind();
        }
        return;
    }
    if (crashed)
        return;

    if (bridge == nullptr)
        bridge = std::make_unique<VstModulationBridge>();

    // Binding moves the value storage, so a bridge already serving this
    // plug-in with the same parameters is left as it is; otherwise the
    // routes that point into the old values are disconnected first.
    const auto parameters = (size_t)hostedPlugin->getParameters().size();
    if (bridge->plugin.load() != hostedPlugin || bridge->values.size() != parameters)
    {
        resetModulationTargets();
        bridge->bind (hostedPlugin);
    }
}

// Publishes an empty table in place of the current one and does not empty that one, as a render
// may still be reading it.
void EffectSlot::resetModulationTargets()
{
    // A slot the sync has not bound yet has no table to clear.
    if (modulators.targets.audioView.load() != nullptr)
        modulators.targets.publish (std::make_shared<ModulatorEngine::TargetTable>(),
                                    modulators.blocksCompletedProvider);
    modulationTargetsVersion = 0;
}

void EffectSlot::reprepareHostedPlugin (double sampleRate, int blockSize)
{
    // A crashed plug-in is not configured again, and a rate or block size that is not positive is
    // refused.
    if (hostedPlugin == nullptr || sampleRate <= 0.0 || blockSize < 1 || crashed)
        return;
    configureHosted (sampleRate, blockSize); // releases the plug-in before its buses change
    // A new bus layout may come with another parameter count, which the rebinding compares.
    rebindModulationBridge();
}

void EffectSlot::prepareHostedChannelBuffers (int blockSize)
{
    const int cap = scratchCapacity (blockSize);

    int keys = 0;
    if (hostedPlugin != nullptr && hostedPlugin->getBusCount (true) > 1)
        if (auto* bus = hostedPlugin->getBus (true, 1); bus != nullptr && bus->isEnabled())
        {
            // Reached only for an enabled second input bus; without one, keys stays 0 and the
            // plug-in runs without a sidechain.
            keys = bus->getNumberOfChannels();
            if (keys >= 3)
            {
                // Wider keys than a stereo pair are not fed: the bus is switched off.
                bus->enable (false);
                keys = 0;
            }
            else if (keys >= 1 && (scratchB.getNumChannels() != 2 || scratchB.getNumSamples() != cap))
            {
                // Two channels even for a mono key, so a change between mono and stereo keys needs
                // no new allocation.
                scratchB.setSize (2, cap);
            }
        }

    // Read after the key bus may have been switched off, so the totals match the layout the
    // plug-in will run with.
    const int totalIns = hostedPlugin != nullptr ? hostedPlugin->getTotalNumInputChannels() : 0;
    const int totalOuts = hostedPlugin != nullptr ? hostedPlugin->getTotalNumOutputChannels() : 0;
    sidechainChannels = keys;
    // The total includes the key channels: 4 inputs with 2 keys leave 2 main inputs.
    mainIns = std::max (0, totalIns - keys);
    mainOuts = std::max (0, totalOuts);

    const int need = std::max (mainIns, mainOuts);
    // A need above maxHostedChannels gets no scratch, and runHostedWithChannels then leaves a
    // narrower buffer unprocessed.
    if (need >= 3 && need <= maxHostedChannels && (scratchC.getNumChannels() != need || scratchC.getNumSamples() != cap))
        scratchC.setSize (need, cap);

    if (hostedPlugin == nullptr)
        return;

    // Building and writing this text allocates, so the function must stay off the audio thread.
    juce::String line;
    line << "[HostedPlugin] slot serial=" << juce::String (serial) << " plugin='" << hostedPlugin->getName()
         << "' sourceId=" << juce::String (sidechainSourceId) << " requested=" << (sidechainActive ? 1 : 0)
         << " keyChannels=" << keys << " mainIns=" << mainIns << " mainOuts=" << mainOuts << " totalIns=" << totalIns;
    if (need > maxHostedChannels)
        line << " [SKIPPED: needs " << need << " channels, cap is " << maxHostedChannels << "]";
    else if (need >= 3)
        line << " [wide view]";
    else if (mainOuts == 1)
        line << " [narrow]";
    juce::Logger::writeToLog (line);
}

void EffectSlot::release()
{
    if (hostedPlugin != nullptr && !crashed)
        hostedPlugin->releaseResources();

    scratchA.setSize (0, 0);
    scratchB.setSize (0, 0);
    scratchC.setSize (0, 0);
    // These counts go with the buffers just freed; configureHosted works them out again on the
    // next prepare. The dry delay line is left alone.
    sidechainChannels = 0;
    mainIns = 0;
    mainOuts = 0;
}

int EffectSlot::latencySamples() const
{
    int latency = 0;
    if (isBuiltIn)
    {
        if (builtInProcessor != nullptr)
            latency = builtInProcessor->getLatencySamples();
    }
    else if (hostedPlugin != nullptr && !crashed)
    {
        latency = hostedPlugin->getLatencySamples();
    }
    // A negative report counts as no latency, as does an empty or crashed slot.
    return std::max (0, latency);
}

bool EffectSlot::alignDryDelay (int samples)
{
    const int latency = std::max (0, samples);
    const int length = dryDelayLine.getNumSamples();
    // Returns early when the delay already fits, so that repeated calls do not wipe the audio
    // still in the line.
    if (dryDelaySamples == latency && (latency == 0 || length >= latency + 1))
        return true;

    // The line only grows. A latency of 256 needs 257 samples, because applyDryDelay caps the
    // delay at the length minus one.
    if (latency > 0 && (dryDelayLine.getNumChannels() < 2 || length < latency + 1))
    {
        try
        {
            dryDelayLine.setSize (2, latency + 1);
        }
        catch (const std::bad_alloc&)
        {
            // Returns before the delay length and write position change, so the caller learns that
            // the new latency was not taken on.
            return false;
        }
    }

    // Audio stored for another delay would come out at the wrong time, so the line starts silent.
    dryDelayLine.clear();
    dryDelayWritePos = 0;
    const int n = dryDelayLine.getNumSamples();
    dryDelaySamples = n < 2 ? 0 : std::min (n - 1, latency);
    return true;
}

// Builds a new list and publishes it whole. It holds plain pointers while the array goes on owning
// the slots, so a slot must outlive the published chains that name it.
void publishEffectChainPayload (const juce::OwnedArray<EffectSlot>& slots, PublishedPayload<EffectChainPayload>& target,
                                const std::function<uint64_t()>& blocksCompletedProvider)
{
    auto chain = std::make_shared<EffectChainPayload>();
    chain->reserve ((size_t)slots.size());
    for (auto* slot : slots)
    {
        // Nulls are dropped, so positions can shift: for a, null, b the second slot in the chain
        // is b.
        if (slot == nullptr)
            continue;
        timeSlotByEngineBlocks (*slot, blocksCompletedProvider);
        chain->push_back (slot);
    }
    target.publish (std::move (chain), blocksCompletedProvider);
}

// Bits follow positions in the published chain: crashes at 0 and 2 give 5.
uint64_t crashedSlotMask (const EffectChainPayload& chain) noexcept
{
    uint64_t mask = 0;
    // Limited to the 64 bits of the mask, since a wider shift would be undefined; later slots are
    // not reported.
    for (size_t i = 0; i < std::min<size_t> (chain.size(), 64); ++i)
        if (const auto* slot = chain[i]; slot != nullptr && slot->hostedPlugin != nullptr && slot->crashed)
            mask |= uint64_t{1} << i;
    return mask;
}
