/*
 * Convolves the input with the impulse response of each active slot, sums the results, and blends
 * that sum with the dry signal. State changes enter through setState, which stores them, posts
 * numeric values to atomics and builds engines and EQ layouts outside the audio callback. At the
 * start of each block applyPendingState collects whatever was posted, and processPiece then runs
 * slot convolution, fade, delay, pan gain and slot EQ, followed by the wet scale, global EQ, mix
 * and level. prepareToPlay has to run before any engine can be built, because response length and
 * filters depend on the sample rate.
 */
#include "effects/processors/IREffectProcessor.h"

#include "Common/AudioFormats.h"
#include "effects/framework/RetireIntoSlots.h"

#include "effects/processors/ImpulseResponseFiles.h"

#include "Common/SampleFileReading.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>

namespace
{
// Responses are resampled to the processing rate: a rate far outside audio rates would make
// that resampling produce a response of any length.
constexpr double minFileRate = 1000.0, maxFileRate = 1536000.0;

// The outer two bands carry no gain and have their last flag set at all times. The three middle
// bands set it only for a non-zero gain.
EqChainSettings eqChainSettings (const IREqSettings& e)
{
    EqChainSettings s;
    s.bandCount = 5;
    s.bands[0] = {0, e.hpFreq, e.hpQ, 0.0f, true};
    s.bands[1] = {2, e.b1Freq, e.b1Q, e.b1Gain, e.b1Gain != 0.0f};
    s.bands[2] = {2, e.b2Freq, e.b2Q, e.b2Gain, e.b2Gain != 0.0f};
    s.bands[3] = {2, e.b3Freq, e.b3Q, e.b3Gain, e.b3Gain != 0.0f};
    s.bands[4] = {1, e.lpFreq, e.lpQ, 0.0f, true};
    return s;
}

// The early return keeps log10 away from zero. With the slot limits, 1.0 gives 0 dB, 4.0 gives
// about 12 dB and is cut to 10, and 0 gives the floor of -40 dB, which is still a gain of 0.01.
float dbFromLinear (float linear, float floorDb, float ceilingDb)
{
    return linear <= 0.0001f ? floorDb : std::clamp (20.0f * std::log10 (linear), floorDb, ceilingDb);
}

// Each slot's (and each true-stereo path's) large transforms in blocks of their own: 1, 5, 9, 13
// for the slots' first paths, 3, 7, 11, 15 for their second.
int leadBlocksFor (int slot, int path) noexcept
{
    return 1 + 4 * slot + 2 * path;
}

// Dividing by the square root of the count holds the summed power roughly level as slots are
// added: one slot gives 1.5, two about 1.06, four 0.75.
float wetScaleFor (int active) noexcept
{
    return active >= 2 ? 1.5f / std::sqrt ((float)active) : 1.5f;
}

// Scales by the energy of the loudest channel, and applies one gain to all channels so that their
// balance survives. The rate ratio estimates the energy the response will have after resampling.
// At equal rates an energy of 4 gives a gain of 0.125 / 2 = 0.0625.
void trimAndNormalise (juce::AudioBuffer<float>& b, double processRate, double fileRate)
{
    trimSilence (b);
    double e = 0.0;
    for (int c = 0; c < b.getNumChannels(); ++c)
    {
        double sum = 0.0;
        for (int i = 0; i < b.getNumSamples(); ++i)
            sum += (double)b.getSample (c, i) * b.getSample (c, i);
        e = std::max (e, sum);
    }
    const double r = processRate / std::max (fileRate, 1.0);
    // A silent response has almost no energy; it is left as it is instead of being divided by a
    // value near zero.
    if (r * e >= 0.00000001)
        b.applyGain ((float)(0.125 / std::sqrt (r * e)));
}

} // namespace

// Registers the addresses of the live fields that the audio code reads, so slots must stay in
// place for the processor's lifetime. The ranges match the clamps in applyPendingState. The last
// call posts the default state, so the first block picks up its values and not the atomics'
// initial ones.
IREffectProcessor::IREffectProcessor()
{
    addModulatableParameter ("mix", &mix, 0.0f, 1.0f);
    addModulatableParameter ("level", &levelDb, -60.0f, 6.0f);
    for (int k = 0; k < slotCount; ++k)
    {
        auto& s = slots[(size_t)k];
        const juce::String prefix = "slot" + juce::String (k) + "_";
        addModulatableParameter (prefix + "level", &s.levelDb, -40.0f, 10.0f);
        addModulatableParameter (prefix + "pan", &s.pan, -1.0f, 1.0f);
        addModulatableParameter (prefix + "delayMs", &s.delayMs, 0.0f, 20.0f);
    }
    updatePendingParameters (stored);
}

// Releases the engines directly, without going through the retire bins, so no block may be running
// any more.
IREffectProcessor::~IREffectProcessor()
{
    drainRetireBins();
    for (auto& s : slots)
    {
        s.current.reset();
        s.outgoing.reset();
        s.pending.store (nullptr);
    }
}

// The values are written first and the flag last, with release order; the acquiring exchange in
// applyPendingState therefore sees them all. If another state arrives while a block is reading,
// the flag goes up again and the next block rereads everything. Linear levels become dB here.
void IREffectProcessor::updatePendingParameters (const IRState& s)
{
    pendingMix.store (s.mix);
    pendingLevelDb.store (dbFromLinear (s.level, -60.0f, 6.0f));
    for (int k = 0; k < slotCount; ++k)
    {
        const auto& from = s.slots[(size_t)k];
        auto& to = slots[(size_t)k];
        to.pendingEnabled.store (from.enabled);
        to.pendingPan.store (from.pan);
        to.pendingPhase.store (from.phaseInvert);
        to.pendingDelayMs.store (from.delayMs);
        to.pendingLevelDb.store (dbFromLinear (from.level, -40.0f, 10.0f));
    }
    pendingStateDirty.store (true, std::memory_order_release);
}

// Builds a ready-to-run engine for one slot, or returns null when the slot is disabled, the
// processor is unprepared, or the file is missing, unreadable, empty or at an unusable rate.
// Callers treat null as "this slot has no response". It reads files and allocates, so it must stay
// off the audio thread.
IREffectProcessor::ConvolutionPtr IREffectProcessor::prepareConvolution (const IRSlotState& slot, int slotIndex)
{
    if (!slot.enabled)
        return nullptr;
    juce::dsp::ProcessSpec processSpec;
    {
        // The lock covers only the copy of the spec. Holding it during the file read below would
        // make getState wait for the disk.
        const std::lock_guard<std::mutex> lock (stateMutex);
        if (!prepared)
            return nullptr;
        processSpec = spec;
    }
    const auto file = resolveIRSlotFile (slot);
    if (!file.existsAsFile())
        return nullptr;
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    juce::String why;
    const auto reader = Virodad::openSampleFileReader (formats, file, why);
    // The range test is written as a negated "inside", so a NaN rate is rejected too.
    if (reader == nullptr || !(reader->sampleRate >= minFileRate && reader->sampleRate <= maxFileRate))
        return nullptr;
    // Offline rendering may use a longer tail. At 48 kHz the limit is 72000 frames in real time
    // and 144000 offline.
    const double limit = nonRealtime.load() ? 3.0 : 1.5;
    const int length = (int)std::min<juce::int64> (Virodad::framesPresentInFile (*reader, file),
                                                   (juce::int64)std::ceil (limit * reader->sampleRate));
    if (length <= 0)
        return nullptr;
    juce::AudioBuffer<float> response ((int)reader->numChannels, length);
    if (!reader->read (&response, 0, length, 0, true, true))
        return nullptr;
    // A float file can hold NaN or infinity, which would reach every output sample.
    for (int c = 0; c < response.getNumChannels(); ++c)
        for (auto* x = response.getWritePointer (c), *end = x + length; x != end; ++x)
            if (!std::isfinite (*x))
                *x = 0.0f;

    // This local hides the member flag of the same name for the rest of the method.
    auto prepared = std::make_shared<PreparedConvolution>();
    const double fileRate = reader->sampleRate, rate = processSpec.sampleRate;
    // From four channels up, channels 0 and 1 form the left input's path and 2 and 3 the right
    // input's. Further channels take part in the normalising but are not convolved.
    prepared->trueStereo = response.getNumChannels() >= 4;
    if (!prepared->trueStereo)
    {
        prepared->main = std::make_unique<StagedConvolution> (conditionedResponse (response, fileRate, rate),
                                                              leadBlocksFor (slotIndex, 0));
    }
    else
    {
        // All channels are trimmed and scaled together, before they are split, so the two paths
        // stay aligned in time and keep their relative level.
        trimAndNormalise (response, rate, fileRate);
        const auto pathPair = [&] (int from)
        {
            juce::AudioBuffer<float> pair (2, response.getNumSamples());
            pair.copyFrom (0, 0, response, from, 0, response.getNumSamples());
            pair.copyFrom (1, 0, response, from + 1, 0, response.getNumSamples());
            auto atRate = responseAtRate (pair, fileRate, rate);
            // A higher processing rate gives the response more samples, and so a larger
            // convolution sum. Going from 44100 to 88200 doubles the samples, and a gain of 0.5
            // makes up for it.
            atRate.applyGain ((float)(fileRate / rate));
            return std::make_unique<StagedConvolution> (atRate, leadBlocksFor (slotIndex, from / 2));
        };
        prepared->main = pathPair (0);
        prepared->second = pathPair (2);
    }
    // Preparing transforms the response here, off the audio thread.
    for (auto* c : {prepared->main.get(), prepared->second.get()})
        if (c != nullptr)
            c->prepare (processSpec);
    return prepared;
}

// Computes the filter layout on the calling thread and leaves it in the cell for the audio thread.
// Before preparation it assumes 44100 Hz; prepareToPlay publishes every layout again at the real
// rate.
void IREffectProcessor::publishEqLayout (const IREqSettings& settings, std::atomic<LayoutPtr>& cell)
{
    double rate;
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        rate = prepared ? spec.sampleRate : 44100.0;
    }
    auto layout = std::make_shared<EQPrecomputedLayout> (eqChainSettings (settings), rate);
    auto old = cell.exchange (std::move (layout)); // one never taken is released here
    old.reset();
    // Raised after the cell is filled. In the opposite order the audio thread could clear the
    // flag, find the cell still empty and leave the layout waiting until some later publication.
    swapPending.store (true);
}

// Returns false when no bin is free, in which case the caller still owns the engine and has to try
// again later.
bool IREffectProcessor::retireConvolution (ConvolutionPtr& p) noexcept
{
    return Virodad::retireIntoSlots (convolutionRetired, p);
}

bool IREffectProcessor::retireLayout (LayoutPtr& p) noexcept { return Virodad::retireIntoSlots (layoutRetired, p); }

// Returns true when nothing is waiting or the new layout was taken, and false when the caller must
// try again. The current layout is retired first because overwriting it could drop its last
// reference, and free it, on the audio thread.
bool IREffectProcessor::takePendingEqLayout (ParametricEqChain& chain, LayoutPtr& current,
                                             std::atomic<LayoutPtr>& pending) noexcept
{
    if (pending.load() == nullptr)
        return true;
    if (!retireLayout (current))
        return false; // every bin full: keep the current layout, take the new one later
    current = pending.exchange (nullptr);
    if (current != nullptr)
        chain.applyLayout (*current);
    return true;
}

// Each bin is emptied by an atomic exchange, so an object the audio thread stores at the same
// moment is either freed now or left whole for the next drain.
void IREffectProcessor::drainRetireBins()
{
    for (auto& bin : convolutionRetired)
        bin.exchange (nullptr).reset();
    for (auto& bin : layoutRetired)
        bin.exchange (nullptr).reset();
}

void IREffectProcessor::occupyRetireBinsForTest()
{
    for (auto& bin : convolutionRetired)
        bin.store (std::make_shared<PreparedConvolution>());
    for (auto& bin : layoutRetired)
        bin.store (std::make_shared<EQPrecomputedLayout> (EqChainSettings{}, 44100.0));
}

// Counts bin by bin without a lock, so the sum is only a snapshot while audio is running.
int IREffectProcessor::occupiedRetireBins() const
{
    int n = 0;
    for (const auto& bin : convolutionRetired)
        n += bin.load() != nullptr ? 1 : 0;
    for (const auto& bin : layoutRetired)
        n += bin.load() != nullptr ? 1 : 0;
    return n;
}

// Drains again after 200 ms, long enough for a 50 ms fade to end and its engine to be retired. A
// publication during the wait starts another round: with one at 0 ms and one at 150 ms, the first
// callback sees a changed count, drains and arms itself for about 400 ms.
void IREffectProcessor::armDeferredRetireDrain()
{
    const int seen = publications.load();
    std::weak_ptr<std::atomic<bool>> alive = aliveToken;
    juce::Timer::callAfterDelay (200,
                                 [this, alive, seen]
                                 {
                                     // The processor may be gone when the timer fires, so the
                                     // token has to be checked before any member is touched.
                                     const auto token = alive.lock();
                                     if (token == nullptr || !token->load())
                                         return;
                                     drainRetireBins();
                                     if (publications.load() != seen)
                                         armDeferredRetireDrain();
                                     else
                                         drainArmed.store (false);
                                 });
}

// The exchange on drainArmed keeps a single timer chain alive however many publications arrive.
// Without a message manager no timer is started, and the bins are emptied by the next setState,
// mode change or prepare.
void IREffectProcessor::published()
{
    publications.fetch_add (1);
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr && !drainArmed.exchange (true))
        armDeferredRetireDrain();
}

// Compares the new state with the stored one under the lock, then does the slow work outside it.
// Only changed parts are rebuilt: moving a level or pan costs a few atomic stores, while a new
// file or a toggled slot loads a response again.
void IREffectProcessor::setState (const juce::var& state)
{
    const auto next = IRState::fromVar (state);
    std::array<bool, slotCount> sourceChanged{}, eqChanged{};
    bool globalEqChanged;
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        for (int k = 0; k < slotCount; ++k)
        {
            const auto& a = stored.slots[(size_t)k];
            const auto& b = next.slots[(size_t)k];
            // Only the names are compared, so new contents under an unchanged path do not cause a
            // reload.
            sourceChanged[(size_t)k] = a.enabled != b.enabled || a.presetName != b.presetName || a.irFilePath != b.irFilePath;
            eqChanged[(size_t)k] = a.eq != b.eq;
        }
        globalEqChanged = stored.eq != next.eq;
        stored = next;
    }
    updatePendingParameters (next);
    bool any = false;
    if (globalEqChanged)
        publishEqLayout (next.eq, pendingGlobalLayout), any = true;
    for (int k = 0; k < slotCount; ++k)
        if (eqChanged[(size_t)k])
            publishEqLayout (next.slots[(size_t)k].eq, slots[(size_t)k].pendingLayout), any = true;
    drainRetireBins();
    for (int k = 0; k < slotCount; ++k)
    {
        if (!sourceChanged[(size_t)k])
            continue;
        auto prepared = prepareConvolution (next.slots[(size_t)k], k);
        auto& slot = slots[(size_t)k];
        // An empty pending cell by itself means "nothing new". This flag is what tells the audio
        // thread to fade the playing response out.
        if (prepared == nullptr)
            slot.noResponse.store (true);
        // Replaces an engine that was never picked up and frees it here. Storing null matters as
        // well, since it removes an older response that should no longer start.
        slot.pending.exchange (std::move (prepared)).reset();
        swapPending.store (true);
        any = true;
    }
    if (any)
        published();
}

// The permitted response length depends on this mode, so enabled slots are rebuilt when it
// changes. Before preparation it is enough to record the flag, because prepareToPlay builds the
// engines later.
void IREffectProcessor::setNonRealtime (bool isNonRealtime)
{
    if (nonRealtime.exchange (isNonRealtime) == isNonRealtime)
        return;
    IRState copy;
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        if (!prepared)
            return;
        copy = stored;
    }
    drainRetireBins();
    for (int k = 0; k < slotCount; ++k)
    {
        if (!copy.slots[(size_t)k].enabled)
            continue;
        auto c = prepareConvolution (copy.slots[(size_t)k], k);
        auto& slot = slots[(size_t)k];
        slot.noResponse.store (c == nullptr);
        slot.pending.exchange (std::move (c)).reset();
    }
    swapPending.store (true);
    published();
}

// Returns the last state that was set, not the live fields, so values moved through the registered
// parameters do not end up in it.
juce::var IREffectProcessor::getState() const
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    return stored.toVar();
}

// Runs at the start of each block, and also from prepareToPlay and reset. It loads posted numbers,
// refreshes derived gains and delays, and swaps in finished engines and layouts, without building
// any of them.
void IREffectProcessor::applyPendingState()
{
    // The live fields are overwritten only after a new state. Copying them on each block would
    // undo changes made through the registered parameters.
    if (pendingStateDirty.exchange (false, std::memory_order_acquire))
    {
        mix = std::clamp (pendingMix.load(), 0.0f, 1.0f);
        levelDb = std::clamp (pendingLevelDb.load(), -60.0f, 6.0f);
        for (auto& s : slots)
        {
            s.levelDb = std::clamp (s.pendingLevelDb.load(), -40.0f, 10.0f);
            s.pan = std::clamp (s.pendingPan.load(), -1.0f, 1.0f);
            s.delayMs = std::clamp (s.pendingDelayMs.load(), 0.0f, 20.0f);
        }
    }
    // Cleared before the cells are read, so anything published from here on raises the flag again
    // for the next block.
    const bool swap = swapPending.exchange (false);
    bool retry = false;
    if (swap)
        retry = !takePendingEqLayout (globalEq, globalLayout, pendingGlobalLayout);

    for (auto& s : slots)
    {
        s.enabled = s.pendingEnabled.load();
        s.phaseInvert = s.pendingPhase.load();
        // The cached values start as NaN, which compares unequal to everything, so the first pass
        // always computes the targets. prepareToPlay forces the same by setting cachedRate to 0.
        if (s.pan != s.cachedPan || s.levelDb != s.cachedLevel || s.delayMs != s.cachedDelay ||
            s.phaseInvert != s.cachedPhase || sampleRate != s.cachedRate)
        {
            s.cachedPan = s.pan, s.cachedLevel = s.levelDb, s.cachedDelay = s.delayMs;
            s.cachedPhase = s.phaseInvert, s.cachedRate = sampleRate;
            // Maps pan to a quarter circle for constant power: -1 gives angle 0 and left only, 0
            // gives about 0.707 on both sides, 1 gives right only.
            const float angle = (s.pan + 1.0f) * 0.5f * 1.5707964f;
            const float g = std::pow (10.0f, s.levelDb / 20.0f) * (s.phaseInvert ? -1.0f : 1.0f);
            s.targetL = std::cos (angle) * g;
            s.targetR = std::sin (angle) * g;
            // The target is a whole number of samples, 10 ms at 48 kHz being 480, and is capped so
            // that it fits the delay line.
            s.delayTarget = std::clamp ((float)std::lround (s.delayMs * 0.001 * sampleRate), 0.0f,
                                        (float)std::max (0, s.delayLine.getNumSamples() - 1));
        }
        if (!swap)
            continue;
        // A fade needs the outgoing engine's place; with every bin full, try again next block.
        auto startFade = [&]
        {
            // With nothing playing there is nothing to fade from, so a new engine starts at full
            // level. If a fade is already running, its outgoing engine is retired at once and the
            // current one takes its place.
            if (s.current == nullptr)
                return true;
            if (!retireConvolution (s.outgoing))
                return false;
            s.outgoing = std::move (s.current);
            s.fadeRemaining = fadeLength;
            return true;
        };
        // Fades out to no engine at all. processPiece keeps running the slot until the fade has
        // ended.
        if (s.noResponse.load() && s.current != nullptr)
        {
            if (startFade())
                s.noResponse.store (false);
            else
                retry = true;
        }
        else if (s.current == nullptr)
            s.noResponse.store (false);
        if (s.pending.load() != nullptr)
        {
            // startFade has left current empty, so this assignment cannot free an engine on the
            // audio thread.
            if (startFade())
                s.current = s.pending.exchange (nullptr);
            else
                retry = true;
        }
        // The call stands to the left of the || so that it runs even when retry is already true.
        retry = !takePendingEqLayout (s.eq, s.layout, s.pendingLayout) || retry;
    }
    if (retry)
        swapPending.store (true);
}

// Moves every smoothed value straight to its target, so that playback after a prepare or reset
// starts without ramps. The targets must be up to date, which is why applyPendingState runs first.
void IREffectProcessor::snapSmoothing() noexcept
{
    int active = 0;
    for (auto& s : slots)
    {
        s.currentDelay = s.delayTarget;
        s.previousL = s.targetL;
        s.previousR = s.targetR;
        active += s.enabled && s.current != nullptr ? 1 : 0;
    }
    previousMix = active > 0 ? std::clamp (mix, 0.0f, 1.0f) : 0.0f;
    previousLevel = levelDb <= -59.999f ? 0.0f : std::pow (10.0f, levelDb / 20.0f);
    previousScale = wetScaleFor (active);
    firstBlock = true;
}

// Rebuilds everything that depends on rate or block size. It replaces the current engines
// directly, with no fade or retire bin, so it must not overlap with processBlock.
void IREffectProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    IRState copy;
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        // The spec and the prepared flag are set first because prepareConvolution and
        // publishEqLayout read them further down.
        spec = {newSampleRate > 0.0 ? newSampleRate : 44100.0, (juce::uint32)std::max (1, maximumBlockSize), 2};
        prepared = true;
        copy = stored;
    }
    sampleRate = spec.sampleRate;
    maxBlock = (int)spec.maximumBlockSize;
    fadeLength = std::max (1, (int)std::lround (0.05 * sampleRate));
    // Room for the longest delay of 20 ms plus a margin: 964 samples at 48 kHz.
    const int lineLength = std::max (64, (int)std::ceil (0.02 * sampleRate) + 4);
    for (auto& s : slots)
    {
        s.delayLine.setSize (2, lineLength);
        s.delayLine.clear();
        s.writeIndex = 0;
        s.cachedRate = 0.0;
    }
    for (auto* b : {&dryCopy, &wetSum, &slotOut, &outgoingOut, &scratch})
        b->setSize (2, maxBlock);
    globalEq.prepare (spec);
    globalEq.reset();
    publishEqLayout (copy.eq, pendingGlobalLayout);
    drainRetireBins();
    for (int k = 0; k < slotCount; ++k)
    {
        auto& s = slots[(size_t)k];
        s.current = prepareConvolution (copy.slots[(size_t)k], k);
        s.outgoing.reset();
        s.pending.store (nullptr);
        s.noResponse.store (false);
        s.fadeRemaining = 0;
        s.eq.prepare (spec);
        s.eq.reset();
        publishEqLayout (copy.slots[(size_t)k].eq, s.pendingLayout);
    }
    // The order matters from here: applying takes the layouts just published and computes the
    // targets, draining frees what they replaced, and snapping copies the targets.
    pendingStateDirty.store (true);
    applyPendingState();
    drainRetireBins();
    snapSmoothing();
}

void IREffectProcessor::reset()
{
    applyPendingState();
    for (auto& s : slots)
    {
        for (auto* c : {s.current.get(), s.outgoing.get()})
            if (c != nullptr)
                for (auto* conv : {c->main.get(), c->second.get()})
                    if (conv != nullptr)
                        conv->reset();
        // An inactive line may keep old samples, since processSlot clears it when a delay starts.
        if (s.delayActive)
            s.delayLine.clear();
        s.delayActive = false;
        s.writeIndex = 0;
        s.eq.reset();
    }
    globalEq.reset();
    snapSmoothing();
}

// Works in place on a copy, leaving the input intact for the next slot. In true stereo the left
// output is L through channel 0 plus R through channel 2, and the right output is L through
// channel 1 plus R through channel 3. The work buffer must be separate from both input and output.
void IREffectProcessor::runConvolution (const PreparedConvolution& c, const juce::AudioBuffer<float>& input,
                                        juce::AudioBuffer<float>& output, juce::AudioBuffer<float>& work, int n) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
        output.copyFrom (ch, 0, input, ch, 0, n);
    if (!c.trueStereo)
    {
        juce::dsp::AudioBlock<float> block (output.getArrayOfWritePointers(), 2, (size_t)n);
        c.main->process (juce::dsp::ProcessContextReplacing<float> (block));
        return;
    }
    // Left through channels 0 and 1, right through channels 2 and 3.
    output.copyFrom (1, 0, input, 0, 0, n);
    work.copyFrom (0, 0, input, 1, 0, n);
    work.copyFrom (1, 0, input, 1, 0, n);
    juce::dsp::AudioBlock<float> left (output.getArrayOfWritePointers(), 2, (size_t)n);
    juce::dsp::AudioBlock<float> right (work.getArrayOfWritePointers(), 2, (size_t)n);
    c.main->process (juce::dsp::ProcessContextReplacing<float> (left));
    c.second->process (juce::dsp::ProcessContextReplacing<float> (right));
    output.addFrom (0, 0, work, 0, 0, n);
    output.addFrom (1, 0, work, 1, 0, n);
}

void IREffectProcessor::processSlot (Slot& s, const juce::AudioBuffer<float>& input, int n) noexcept
{
    if (s.current != nullptr)
        runConvolution (*s.current, input, slotOut, scratch, n);
    else
        slotOut.clear (0, n);

    // The squares of both gains add up to 1. With a fade length of 2400 and 600 samples left, the
    // incoming engine gets about 0.866 and the leaving one 0.5. Past the end of the fade, slotOut
    // already holds the incoming engine alone.
    if (s.outgoing != nullptr && s.fadeRemaining > 0)
    {
        runConvolution (*s.outgoing, input, outgoingOut, scratch, n);
        const int m = std::min (n, s.fadeRemaining);
        const float L = (float)fadeLength;
        for (int i = 0; i < m; ++i)
        {
            const float t = (float)(s.fadeRemaining - i);
            const float incoming = std::sqrt (std::max (0.0f, 1.0f - t / L)), leaving = std::sqrt (t / L);
            for (int ch = 0; ch < 2; ++ch)
                slotOut.setSample (ch, i, incoming * slotOut.getSample (ch, i) + leaving * outgoingOut.getSample (ch, i));
        }
        s.fadeRemaining -= m;
    }
    if (s.outgoing != nullptr && s.fadeRemaining <= 0)
        retireConvolution (s.outgoing); // kept when every bin is full, tried again next block

    const int length = s.delayLine.getNumSamples();
    // Also entered while the delay is still gliding down to zero; only when both values are zero
    // is the line bypassed.
    if (s.delayTarget > 0.001f || s.currentDelay > 0.001f)
    {
        if (!s.delayActive)
        {
            s.delayLine.clear();
            s.delayActive = true;
        }
        // The delay glides across the block, because a jump in the read position would click. In
        // between it is fractional, hence the interpolation below.
        const float step = (s.delayTarget - s.currentDelay) / (float)n;
        int w = s.writeIndex;
        for (int i = 0; i < n; ++i)
        {
            const float d = s.currentDelay + step * (float)i;
            for (int ch = 0; ch < 2; ++ch)
            {
                float* line = s.delayLine.getWritePointer (ch);
                line[w] = slotOut.getSample (ch, i);
                // The sample is written before it is read, so a delay of 0 returns the input. With
                // w = 10, a delay of 480 and 964 samples, the position is -470 and wraps to 494.
                float pos = (float)w - d;
                if (pos < 0.0f)
                    pos += (float)length;
                // A tiny negative position can round up to exactly the line length after wrapping.
                // The limit then gives the last index with t = 1, which reads the first sample
                // through i1.
                const int i0 = std::min ((int)pos, length - 1);
                const int i1 = i0 + 1 < length ? i0 + 1 : 0;
                const float t = pos - (float)i0;
                slotOut.setSample (ch, i, line[i0] + (line[i1] - line[i0]) * t);
            }
            if (++w == length)
                w = 0;
        }
        s.writeIndex = w;
        s.currentDelay = s.delayTarget; // the ramp ends on it
    }
    else
    {
        s.delayActive = false;
        s.currentDelay = 0.0f;
    }

    // Ramps from the last block's gains avoid steps; a polarity change passes through zero.
    slotOut.applyGainRamp (0, 0, n, s.previousL, s.targetL);
    slotOut.applyGainRamp (1, 0, n, s.previousR, s.targetR);
    s.previousL = s.targetL;
    s.previousR = s.targetR;
}

// Pending changes are taken even for an empty buffer. With 512 prepared, a block of 1200 runs as
// 512, 512 and 176.
void IREffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    applyPendingState();
    const int n = buffer.getNumSamples();
    if (n == 0 || buffer.getNumChannels() == 0)
        return;
    // A block longer than prepared is processed in prepared-size pieces: nothing grows here.
    for (int start = 0; start < n; start += maxBlock)
        processPiece (buffer, start, std::min (maxBlock, n - start));
}

void IREffectProcessor::processPiece (juce::AudioBuffer<float>& io, int start, int n) noexcept
{
    const int m = io.getNumChannels();
    const float u = levelDb < -60.0f || levelDb <= -59.999f ? 0.0f : std::pow (10.0f, std::min (levelDb, 6.0f) / 20.0f);
    const int c = std::min (m, 2);
    // The input is saved first because io is overwritten at the end. A mono buffer feeds both
    // sides.
    for (int ch = 0; ch < 2; ++ch)
        dryCopy.copyFrom (ch, 0, io, std::min (ch, m - 1), start, n);
    wetSum.clear (0, n);

    int processed = 0, active = 0;
    for (auto& s : slots)
    {
        const bool live = s.enabled && s.current != nullptr;
        // A slot that has just lost its engine still runs here until its fade is over.
        if (!live && !(s.outgoing != nullptr && s.fadeRemaining > 0))
            continue;
        processSlot (s, dryCopy, n);
        s.eq.process (slotOut);
        for (int ch = 0; ch < 2; ++ch)
            wetSum.addFrom (ch, 0, slotOut, ch, 0, n);
        ++processed;
        active += live ? 1 : 0;
    }
    // A slot still fading out is part of the wet sum, so it counts for its scale.
    const float h = wetScaleFor (processed);
    // With no live slot the target mix is 0, so the output glides to the dry signal instead of to
    // silence.
    const float v = active > 0 ? std::clamp (mix, 0.0f, 1.0f) : 0.0f;
    if (firstBlock)
    {
        previousScale = h;
        previousMix = v;
        firstBlock = false;
    }
    if (processed > 0)
    {
        // The scale changes with the number of slots, from 1.5 to about 1.06 when a second joins,
        // so it is ramped over the piece.
        if (std::abs (h - previousScale) > 0.000001f)
            for (int ch = 0; ch < 2; ++ch)
                wetSum.applyGainRamp (ch, 0, n, previousScale, h);
        else if (std::abs (h - 1.0f) > 0.000001f)
            wetSum.applyGain (0, n, h);
    }
    previousScale = h;

    const float E = previousMix, F = previousLevel;
    // Fully dry from start to end: only the level is applied, in place, and nothing is touched
    // when it rests at unity.
    if (E <= 0.000001f && v <= 0.000001f)
    {
        if (std::abs (F - u) > 0.000001f || std::abs (u - 1.0f) > 0.000001f)
            for (int ch = 0; ch < m; ++ch)
                io.applyGainRamp (ch, start, n, F, u);
    }
    else
    {
        juce::AudioBuffer<float> wetView (wetSum.getArrayOfWritePointers(), 2, 0, n);
        globalEq.process (wetView);
        const float denominator = n > 1 ? (float)(n - 1) : 1.0f;
        for (int ch = 0; ch < c; ++ch)
        {
            float* out = io.getWritePointer (ch, start);
            const float* dry = dryCopy.getReadPointer (ch);
            const float* wet = wetSum.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
            {
                // Mix and level run from their old to their new values, reaching them on the last
                // sample. A one-sample piece uses the old values, and the new ones count from the
                // next piece.
                const float a = n > 1 ? (float)i / denominator : 0.0f;
                const float w = E + (v - E) * a, g = F + (u - F) * a;
                out[i] = ((1.0f - w) * dry[i] + w * wet[i]) * g;
            }
        }
        // Channels beyond the second get no wet signal but follow the same level.
        for (int ch = c; ch < m; ++ch)
            io.applyGainRamp (ch, start, n, F, u);
    }
    previousMix = v;
    previousLevel = u;
}
