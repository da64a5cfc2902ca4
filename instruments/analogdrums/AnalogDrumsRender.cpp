// The drum machine's audio-thread side: models, mute, solo and chokes, MIDI
// and the performance matrix, the strips and the master chain.

#include "instruments/analogdrums/AnalogDrumsEngine.h"

#include "instruments/analogdrums/DrumVoiceCatalogue.h"

#include <algorithm>
#include <cmath>

namespace
{
// Sets the ramp length in samples, then makes the value both current and target, so the ramp
// starts at rest instead of gliding from an old value.
void resetRamp (juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& ramp, int length, float value)
{
    ramp.reset (length);
    ramp.setCurrentAndTargetValue (value);
}
} // namespace

// Writes a second-order low-pass in the order b0, b1, b2, a1, a2, already divided by a0, over the
// filter's own coefficients. Nothing is allocated and the filter's history is kept, so it can run
// per sample. Both callers clamp cutoff to between 20 Hz and 0.49 of the sample rate and q to at
// least 0.05, which keeps alpha positive and the divisions finite.
void AnalogDrumsEngine::setMasterLowPass (juce::dsp::IIR::Filter<float>& f, double rate, float cutoff, float q) noexcept
{
    if (f.coefficients == nullptr)
        return;
    const double w = 2.0 * juce::MathConstants<double>::pi * cutoff / rate;
    const double alpha = std::sin (w) / (2.0 * q);
    const double n = 1.0 / (1.0 + alpha);
    auto* c = f.coefficients->getRawCoefficients();
    c[0] = c[2] = (float)((1.0 - std::cos (w)) / 2.0 * n);
    c[1] = (float)((1.0 - std::cos (w)) * n);
    c[3] = (float)(-2.0 * std::cos (w) * n);
    c[4] = (float)((1.0 - alpha) * n);
}

// Does the allocating work so that render only has to fill what is sized here. Modulation ramps
// get new lengths but keep their targets, so a held controller survives a change of sample rate,
// whereas a choke in progress is dropped and its strip returns to full gain.
void AnalogDrumsEngine::prepare (double rate, int maxBlock)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    maximumBlock = std::max (maxBlock, 0);
    // Ramp lengths in samples: at 44100 Hz these are 220, 132 and 441.
    const int r5 = (int)std::floor (0.005 * sampleRate), r3 = (int)std::floor (0.003 * sampleRate),
              r10 = (int)std::floor (0.01 * sampleRate);
    const auto kit = unpackKit (kitPacked);
    for (int i = 0; i < strips; ++i)
    {
        resetRamp (muteSoloGain[(size_t)i], r5, (kit.muteMask & (1u << i)) != 0 ? 0.0f : 1.0f);
        resetRamp (chokeGain[(size_t)i], r3, 1.0f);
        pendingKill[(size_t)i] = false;
        resetRamp (pitchMod[(size_t)i], r5, pitchMod[(size_t)i].getTargetValue());
        resetRamp (decayMod[(size_t)i], r10, decayMod[(size_t)i].getTargetValue());
        resetRamp (dampingMod[(size_t)i], r10, dampingMod[(size_t)i].getTargetValue());
        resetRamp (levelMod[(size_t)i], r10, levelMod[(size_t)i].getTargetValue());
        dampLevel[(size_t)i] = 1.0f;
    }
    resetRamp (cutoffMod, r5, cutoffMod.getTargetValue());
    resetRamp (resoMod, r5, resoMod.getTargetValue());
    // A maximum block of 0 still gets one sample, so the buffers are never empty; render itself
    // returns early in that case.
    controlBuffer.setSize (2, std::max (maximumBlock, 1));
    for (auto& row : voices)
        for (auto& v : row)
            if (v != nullptr)
                v->prepare (sampleRate);
    for (auto* f : {&lowPassLeft, &lowPassRight})
    {
        // Each filter gets its own coefficient object here, which setMasterLowPass later
        // overwrites in place.
        f->coefficients = juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, 20000.0f);
        f->reset();
    }
    // The first block then starts at the stored volume instead of ramping from an old one.
    previousMasterVolume = masterVolume;
    chorus.prepare (sampleRate);
    maximizer.prepare (sampleRate, std::max (maximumBlock, 1), 2);
    dryBuffer.setSize (2, std::max (maximumBlock, 1));
    resetRamp (maximizeFade, r5, maxAmount > 0.001f ? 1.0f : 0.0f);

    const auto size = std::max (maximumBlock, 1);
    for (int i = 0; i < strips; ++i)
    {
        chains[(size_t)i].prepare ({sampleRate, (juce::uint32)size, 1});
        chains[(size_t)i].reset();
        voiceMono[(size_t)i].setSize (1, size);
        outputGroups[(size_t)i].setSize (2, size);
        outputGroups[(size_t)i].clear();
        publishEq (i);
    }
    for (int c : {10, 11})
    {
        chains[(size_t)c].prepare ({sampleRate, (juce::uint32)size, 2});
        chains[(size_t)c].reset();
    }
    masterScratch.setSize (2, size);
    masterActive = 0;
    masterFadeRemaining = 0;
    // The crossfade divides by the length minus one, so the length must be at least 2. At 44100 Hz
    // it is 1323 samples.
    masterFadeLength = std::max (2, (int)std::lround (0.03 * sampleRate));
    publishEq (strips);
    // Runs after the ten strip layouts and the master layout are queued and the chains are
    // prepared. The release follows because installing is what parks the replaced layouts in the
    // retire slots.
    applyPendingEqLayouts (true);
    releaseRetiredLayouts();
}

void AnalogDrumsEngine::resetEffects() noexcept
{
    lowPassLeft.reset();
    lowPassRight.reset();
    chorus.reset();
    maximizer.reset();
    for (auto& c : chains)
        c.reset();
    // A master EQ crossfade cut short counts as finished: the incoming chain becomes the active
    // one, so the new setting is not lost.
    if (masterFadeRemaining > 0)
    {
        masterFadeRemaining = 0;
        masterActive = 1 - masterActive;
    }
}

void AnalogDrumsEngine::stopAllVoices() noexcept
{
    for (auto& row : voices)
        for (auto& v : row)
            if (v != nullptr)
                v->stop();
}

// Jumps the ramps to 0 and clears the controller values behind them. Both are needed, since
// applyModulationTargets would otherwise aim the ramps at the old controllers again. The matrix
// cells stay as they are.
void AnalogDrumsEngine::resetModulationState() noexcept
{
    cutoffMod.setCurrentAndTargetValue (0.0f);
    resoMod.setCurrentAndTargetValue (0.0f);
    for (int i = 0; i < strips; ++i)
    {
        pitchMod[(size_t)i].setCurrentAndTargetValue (0.0f);
        decayMod[(size_t)i].setCurrentAndTargetValue (0.0f);
        dampingMod[(size_t)i].setCurrentAndTargetValue (0.0f);
        levelMod[(size_t)i].setCurrentAndTargetValue (0.0f);
        polyPressure[(size_t)i] = 0.0f;
    }
    pitchBend = modWheel = channelPressure = 0.0f;
    publishPerformanceLevels();
}

void AnalogDrumsEngine::publishPerformanceLevels() noexcept
{
    // Poly pressure is held per strip, so the panel gets the highest one: 0.2 on one strip and 0.7
    // on another show 0.7.
    float poly = 0.0f;
    for (const float p : polyPressure)
        poly = std::max (poly, p);
    const float levels[4] = {modWheel, pitchBend, channelPressure, poly};
    // The four values are independent display levels, so relaxed order is enough; a reader may see
    // levels from two neighbouring blocks.
    for (size_t i = 0; i < shownLevels.size(); ++i)
        shownLevels[i].store (levels[i], std::memory_order_relaxed);
}

std::array<float, 4> AnalogDrumsEngine::getPerformanceLevels() const noexcept
{
    std::array<float, 4> levels {};
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = shownLevels[i].load (std::memory_order_relaxed);
    return levels;
}

void AnalogDrumsEngine::reset()
{
    resetEffects();
    stopAllVoices();
    resetModulationState();
}

// Leaves a velocity for strip 0 that the next render takes up; no voice is touched here. The count
// is raised on this side because render's preview path does not raise it.
void AnalogDrumsEngine::startPreviewNote()
{
    triggerCount[0].fetch_add (1);
    previewVelocity[0].store (0.8f);
}

void AnalogDrumsEngine::previewStrip (int strip) noexcept
{
    if (strip < 0 || strip >= strips)
        return;
    triggerCount[(size_t) strip].fetch_add (1);
    previewVelocity[(size_t) strip].store (0.8f);
}

void AnalogDrumsEngine::previewNoteOn (int note)
{
    // The search does not stop at the first match, since several strips may share a note and all
    // of them then play.
    for (int i = 0; i < strips; ++i)
        if (voiceNote[(size_t)i] == note)
        {
            triggerCount[(size_t)i].fetch_add (1);
            previewVelocity[(size_t)i].store (0.8f);
        }
}

// Fades out the strips that share a choke group with a strip in mask. Strips in mask are spared,
// so two of one group hit together both sound. With strips 5, 6 and 7 in group 1, a hit on 5
// chokes 6 and 7. Group 0 means no choking, and numbers must stay within 0 to 7 to fit the table.
// Call it before triggerStrip for the same mask.
void AnalogDrumsEngine::applyChokeGroups (std::uint16_t mask, const KitSettings& kit) noexcept
{
    bool groups[8] {};
    for (int i = 0; i < strips; ++i)
        if ((mask & (1u << i)) != 0 && kit.chokeGroups[(size_t)i] != 0)
            groups[kit.chokeGroups[(size_t)i]] = true;
    for (int i = 0; i < strips; ++i)
    {
        const int g = kit.chokeGroups[(size_t)i];
        if ((mask & (1u << i)) == 0 && g != 0 && groups[g])
        {
            pendingKill[(size_t)i] = true;
            chokeGain[(size_t)i].setTargetValue (0.0f);
        }
    }
}

void AnalogDrumsEngine::triggerStrip (int i, float velocity) noexcept
{
    // The choke gain jumps back to 1 below, so the choked sound and its EQ tail are cut first;
    // otherwise the rest of them would return at full level under the new hit.
    if (pendingKill[(size_t)i])
    {
        if (activeVoices[(size_t)i] != nullptr)
            activeVoices[(size_t)i]->stop();
        chains[(size_t)i].reset();
    }
    pendingKill[(size_t)i] = false;
    chokeGain[(size_t)i].setCurrentAndTargetValue (1.0f);
    dampLevel[(size_t)i] = 1.0f;
    if (activeVoices[(size_t)i] != nullptr)
        activeVoices[(size_t)i]->trigger (velocity);
}

// Turns controllers, matrix and live settings into ramp targets, and gives the active voices the
// ramps' current values. It runs at block start and after each handled event, so the next segment
// glides towards the new targets.
void AnalogDrumsEngine::applyModulationTargets() noexcept
{
    const float x[4] = {modWheel, pitchBend, channelPressure, 0.0f};
    // Sums one matrix column over the four sources and scales it to the destination's unit. Source
    // 3 takes the strip's own poly pressure, so its entry in x is only a placeholder. A pitch cell
    // of 0.5 with the wheel at 0.5 gives 24 * 0.25 = 6 semitones.
    const auto E = [&] (int d, float poly)
    {
        float sum = 0.0f;
        for (int s = 0; s < 4; ++s)
            sum += audioMatrix[(size_t)(s * 6 + d)] * (s == 3 ? poly : x[s]);
        return matrixDestinationScale[d] * sum;
    };
    const float top = (float)(0.49 * sampleRate);
    const float m = std::clamp (liveCutoff, 20.0f, top);
    // The offset is in octaves and is limited so that the cutoff lands between 20 Hz and top. At
    // 1000 Hz and a 44100 Hz rate the limits are about -5.64 and +4.43 octaves.
    cutoffMod.setTargetValue (std::clamp (E (4, 0.0f), std::log2 (20.0f / m), std::log2 (top / m)));
    const float a = std::clamp (liveReso, 0.05f, 10.0f);
    resoMod.setTargetValue (std::clamp (E (5, 0.0f), 0.05f - a, 10.0f - a));
    for (int i = 0; i < strips; ++i)
    {
        const float poly = polyPressure[(size_t)i];
        const auto& p = liveParams[(size_t)i];
        pitchMod[(size_t)i].setTargetValue (std::clamp (E (0, poly), -24.0f, 24.0f));
        const float D = std::max (p.decay, 0.01f);
        // The target is a relative change whose resulting decay stays within 0.01 to 4. With a
        // decay of 2 and a sum of 1.5, the product 5 is cut to 4 and the target becomes 4 / 2 - 1
        // = 1.
        decayMod[(size_t)i].setTargetValue (std::clamp ((E (1, poly) + 1.0f) * D, 0.01f, 4.0f) / D - 1.0f);
        dampingMod[(size_t)i].setTargetValue (std::clamp (E (2, poly), 0.0f, 1.0f));
        levelMod[(size_t)i].setTargetValue (std::clamp (E (3, poly), -1.0f, 1.0f));
        if (auto* v = activeVoices[(size_t)i])
        {
            v->setDecay (std::clamp ((decayMod[(size_t)i].getCurrentValue() + 1.0f) * p.decay, 0.01f, 4.0f));
            v->setPitchRatio (std::exp2 (pitchMod[(size_t)i].getCurrentValue() / 12.0f));
            v->setPitch (std::clamp (p.pitch, 0.0f, 1.0f));
            v->setGain (p.gain);
            v->setPan (p.pan);
        }
        stripPan[(size_t)i] = p.pan;
    }
    const float cutoff = std::clamp (liveCutoff * std::exp2 (cutoffMod.getCurrentValue()), 20.0f, top);
    const float reso = std::clamp (liveReso + resoMod.getCurrentValue(), 0.05f, 10.0f);
    setMasterLowPass (lowPassLeft, sampleRate, cutoff, reso);
    setMasterLowPass (lowPassRight, sampleRate, cutoff, reso);
}

void AnalogDrumsEngine::render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi)
{
    if (output.getNumChannels() < 2)
        return;
    // The work buffers hold maximumBlock samples, so no more than that is rendered in one call.
    const int n = std::min (output.getNumSamples(), maximumBlock);
    if (n <= 0)
        return;
    blockLength = n;
    segmentStart = 0;

    for (int i = 0; i < strips; ++i)
    {
        const int c = AnalogDrums::modelCount (categoryOf[i]);
        const int m = std::clamp (voiceModel[(size_t)i], 0, c - 1);
        // After a model change the old voice is no longer rendered, so it is stopped here;
        // otherwise it would resume its old sound when selected again.
        if (m != activeModel[(size_t)i] && activeModel[(size_t)i] >= 0 && activeModel[(size_t)i] < c)
            if (auto* previous = voices[(size_t)i][(size_t)activeModel[(size_t)i]].get())
                previous->stop();
        activeModel[(size_t)i] = m;
        activeVoices[(size_t)i] = voices[(size_t)i][(size_t)m].get();
    }

    const auto kit = unpackKit (kitPacked);
    const auto solo = soloMask.load();
    for (int i = 0; i < strips; ++i)
    {
        // Mute wins over solo. With no solo bit set the second test is off; with only strip 2
        // soloed, the others fall silent.
        const bool silent = (kit.muteMask & (1u << i)) != 0 || (solo != 0 && (solo & (1u << i)) == 0);
        muteSoloGain[(size_t)i].setTargetValue (silent ? 0.0f : 1.0f);
    }

    // An odd counter means a write is under way, and a counter that changed during the copy means
    // the cells may be mixed. Either way the block keeps its previous matrix, so the audio thread
    // never waits or retries.
    const auto before = matrixSequence.load (std::memory_order_acquire);
    if ((before & 1u) == 0)
    {
        PerformanceMatrix copy;
        for (size_t i = 0; i < copy.size(); ++i)
            copy[i] = std::atomic_ref<float> (matrixSlot[i]).load (std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_acquire);
        if (matrixSequence.load (std::memory_order_relaxed) == before)
            audioMatrix = copy;
    }

    applyModulationTargets();
    applyPendingEqLayouts (false);

    std::uint16_t previewMask = 0;
    float previewVelocities[strips];
    for (int i = 0; i < strips; ++i)
    {
        // Taking the velocity and leaving -1 makes each preview play once. Several previews of one
        // strip between two blocks merge into one hit with the last velocity.
        previewVelocities[i] = previewVelocity[(size_t)i].exchange (-1.0f);
        if (previewVelocities[i] >= 0.0f)
            previewMask |= (std::uint16_t)(1u << i);
    }
    if (previewMask != 0)
    {
        // The whole mask is choked before any strip is triggered, so strips previewed together do
        // not silence each other.
        applyChokeGroups (previewMask, kit);
        for (int i = 0; i < strips; ++i)
            if ((previewMask & (1u << i)) != 0)
                triggerStrip (i, previewVelocities[i]);
    }

    // Clears the full buffers, because a block shorter than the maximum leaves the samples after
    // it unwritten.
    for (auto& g : outputGroups)
        if (!g.hasBeenCleared())
            g.clear();

    // Events are examined in place: a long (system exclusive) event is never copied.
    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 1)
            continue;
        const auto* d = metadata.data;
        const int status = d[0];
        if (status >= 0xF0)
            continue;
        // The channel bits are dropped, so all sixteen MIDI channels play the kit alike.
        const int kind = status & 0xF0;
        const int b1 = metadata.numBytes > 1 ? d[1] & 0x7F : 0;
        const int b2 = metadata.numBytes > 2 ? d[2] & 0x7F : 0;
        const bool controller = kind == 0xB0;
        const bool handled = kind == 0x80 || kind == 0x90 || kind == 0xE0 || kind == 0xA0 || kind == 0xD0
                             || (controller && (b1 == 1 || b1 == 120 || b1 == 121 || b1 == 123));
        // Other events leave before renderSegment, so they do not split the block into smaller
        // pieces.
        if (!handled)
            continue;
        // Audio up to the event is rendered with the old state first, which makes the change take
        // effect at the event's own sample.
        renderSegment (output, metadata.samplePosition);
        if (kind == 0xE0)
        {
            // Seven low and seven high bits form 0 to 16383 with the centre at 8192. The lower
            // side has 8192 steps and the upper 8191, so separate divisors make the ends exactly
            // -1 and +1.
            const int v = b1 | (b2 << 7);
            pitchBend = v < 8192 ? (float)(v - 8192) / 8192.0f : (float)(v - 8192) / 8191.0f;
        }
        else if (kind == 0xD0)
            channelPressure = (float)b1 / 127.0f;
        else if (kind == 0xA0)
        {
            for (int i = 0; i < strips; ++i)
                if (voiceNote[(size_t)i] == b1)
                    polyPressure[(size_t)i] = (float)b2 / 127.0f;
        }
        else if (controller && b1 == 1)
            modWheel = (float)b2 / 127.0f;
        else if (controller && b1 == 121)
        {
            pitchBend = modWheel = channelPressure = 0.0f;
            polyPressure.fill (0.0f);
        }
        else if (controller && (b1 == 123 || b1 == 120))
        {
            pitchBend = 0.0f;
            if (b1 == 123)
                polyPressure.fill (0.0f);
            else
            {
                resetModulationState();
                stopAllVoices();
                resetEffects();
            }
        }
        else if (kind == 0x90 && b2 > 0)
        {
            const float v = (float)b2 / 127.0f;
            noteEvents.push (b1, v);
            std::uint16_t mask = 0;
            for (int i = 0; i < strips; ++i)
                if (voiceNote[(size_t)i] == b1)
                    mask |= (std::uint16_t)(1u << i);
            applyChokeGroups (mask, kit);
            for (int i = 0; i < strips; ++i)
                if ((mask & (1u << i)) != 0)
                {
                    triggerCount[(size_t)i].fetch_add (1);
                    triggerStrip (i, v);
                }
        }
        else if (kind == 0x80 || kind == 0x90)
        {
            noteEvents.push (b1, 0.0f);
            for (int i = 0; i < strips; ++i)
                if (voiceNote[(size_t)i] == b1)
                    polyPressure[(size_t)i] = 0.0f;
        }
        applyModulationTargets();
    }
    renderSegment (output, n);
    publishPerformanceLevels();
    // Must follow the last segment, since all segments of the block ramp from the old value.
    previousMasterVolume = liveVolume;
    // Comes after the last use of block data, because the message thread counts completed blocks
    // before it frees a replaced routing snapshot. Calls that returned early are not counted.
    blocksCompleted.fetch_add (1, std::memory_order_release);
}

// Renders from segmentStart to end and leaves segmentStart there, so the calls of one block join
// without a gap. The end is clamped to the block, and for two events on the same sample the second
// call returns at once. The ramps advance one step per sample, so a sample must not be rendered
// twice.
void AnalogDrumsEngine::renderSegment (juce::AudioBuffer<float>& output, int end) noexcept
{
    const int s = segmentStart;
    const int e = std::clamp (end, s, blockLength);
    if (e == s)
        return;
    const float top = (float)(0.49 * sampleRate);
    auto* cutoffs = controlBuffer.getWritePointer (0);
    auto* resos = controlBuffer.getWritePointer (1);
    // NaN compares unequal to any value, so the first sample computes the ratio; after that exp2
    // runs only while the ramp moves.
    float lastCutoffMod = std::nanf (""), ratio = 1.0f;
    for (int k = s; k < e; ++k)
    {
        const float c = cutoffMod.getNextValue();
        if (c != lastCutoffMod)
        {
            lastCutoffMod = c;
            ratio = std::exp2 (c);
        }
        cutoffs[k] = std::clamp (liveCutoff * ratio, 20.0f, top);
        resos[k] = std::clamp (liveReso + resoMod.getNextValue(), 0.05f, 10.0f);
    }

    for (int i = 0; i < strips; ++i)
    {
        auto* voice = activeVoices[(size_t)i];
        auto* mono = voiceMono[(size_t)i].getWritePointer (0);
        float lastPitch = std::nanf (""), lastDecay = std::nanf (""), lastDamping = std::nanf (""), coefficient = 1.0f;
        const float liveDecay = liveParams[(size_t)i].decay;
        for (int k = s; k < e; ++k)
        {
            // The three ramps advance even when the strip has no voice, which keeps them in time
            // with the block.
            const float p = pitchMod[(size_t)i].getNextValue();
            const float decay = std::clamp ((decayMod[(size_t)i].getNextValue() + 1.0f) * liveDecay, 0.01f, 4.0f);
            const float damping = dampingMod[(size_t)i].getNextValue();
            if (voice != nullptr && p != lastPitch)
            {
                lastPitch = p;
                voice->setPitchRatio (std::exp2 (p / 12.0f));
            }
            if (voice != nullptr && decay != lastDecay)
            {
                lastDecay = decay;
                voice->setDecay (decay);
            }
            // Damping shrinks the level exponentially: at 1 it falls to about 37% in 30 ms, at 0.5
            // in 60 ms. Back at 0 the level holds where it is, and only a new trigger or prepare
            // restores it to 1.
            if (damping > 0.0f)
            {
                if (damping != lastDamping)
                {
                    lastDamping = damping;
                    coefficient = std::exp (-damping / (float)(0.03 * sampleRate));
                }
                dampLevel[(size_t)i] *= coefficient;
            }
            mono[k] = voice != nullptr ? voice->renderSample() * dampLevel[(size_t)i] : 0.0f;
        }
    }

    const auto mainMix = mainMixMask.load (std::memory_order_relaxed);
    for (int i = 0; i < strips; ++i)
    {
        // Refers to samples s to e of the strip without copying them, so the EQ works in place.
        juce::AudioBuffer<float> segment (voiceMono[(size_t)i].getArrayOfWritePointers(), 1, s, e - s);
        chains[(size_t)i].process (segment);
        auto* mono = voiceMono[(size_t)i].getWritePointer (0);
        for (int k = s; k < e; ++k)
            mono[k] *= (1.0f + levelMod[(size_t)i].getNextValue()) * muteSoloGain[(size_t)i].getNextValue()
                       * chokeGain[(size_t)i].getNextValue();
        // The voice is stopped only once the 3 ms fade has reached 0, which avoids a click. The
        // flag stays set until triggerStrip or prepare clears it.
        if (pendingKill[(size_t)i] && !chokeGain[(size_t)i].isSmoothing())
        {
            if (activeVoices[(size_t)i] != nullptr)
                activeVoices[(size_t)i]->stop();
            chains[(size_t)i].reset();
        }
        // Equal-power panning: 0.5 gives about 0.707 on both sides, 0 is left only and 1 is right
        // only.
        const float a = std::clamp (stripPan[(size_t)i], 0.0f, 1.0f) * juce::MathConstants<float>::halfPi;
        const float gl = std::cos (a), gr = std::sin (a);
        auto* l = outputGroups[(size_t)i].getWritePointer (0);
        auto* r = outputGroups[(size_t)i].getWritePointer (1);
        for (int k = s; k < e; ++k)
        {
            l[k] = gl * mono[k];
            r[k] = gr * mono[k];
        }
        // The strip's own group is filled either way and is taken before the master chain; the
        // mask only decides whether it also joins the main mix.
        if ((mainMix & (1u << i)) != 0)
        {
            output.addFrom (0, s, outputGroups[(size_t)i], 0, s, e - s);
            output.addFrom (1, s, outputGroups[(size_t)i], 1, s, e - s);
        }
    }

    auto* left = output.getWritePointer (0);
    auto* right = output.getWritePointer (1);
    float lastC = std::nanf (""), lastR = std::nanf ("");
    for (int k = s; k < e; ++k)
    {
        // The position counts from the block start, not the segment start, so splitting does not
        // bend the ramp. From 1.0 to 0.5 over 512 samples, sample 256 gets 0.75 in whichever
        // segment it falls.
        const float g = previousMasterVolume + (liveVolume - previousMasterVolume) * (float)k / (float)blockLength;
        if (cutoffs[k] != lastC || resos[k] != lastR)
        {
            lastC = cutoffs[k];
            lastR = resos[k];
            setMasterLowPass (lowPassLeft, sampleRate, lastC, lastR);
            setMasterLowPass (lowPassRight, sampleRate, lastC, lastR);
        }
        left[k] = lowPassLeft.processSample (g * left[k]);
        right[k] = lowPassRight.processSample (g * right[k]);
    }

    juce::AudioBuffer<float> master (output.getArrayOfWritePointers(), 2, s, e - s);
    auto& a = chains[(size_t)(10 + masterActive)];
    if (masterFadeRemaining <= 0)
        a.process (master);
    else
    {
        juce::AudioBuffer<float> scratch (masterScratch.getArrayOfWritePointers(), 2, 0, e - s);
        // The copy is taken before the active chain overwrites master, so both chains filter the
        // same input.
        for (int c = 0; c < 2; ++c)
            scratch.copyFrom (c, 0, master, c, 0, e - s);
        a.process (master);
        chains[(size_t)(10 + 1 - masterActive)].process (scratch);
        const int L = masterFadeLength;
        for (int k = 0; k < e - s; ++k)
        {
            const int c = masterFadeRemaining;
            // With a length of 1323, a remaining count of 1323 gives 0, 662 gives 0.5 and 1 gives
            // 1, so the fade starts fully on the old chain and ends fully on the new one.
            const float t = c > 0 ? (float)(L - c) / (float)(L - 1) : 1.0f;
            for (int ch = 0; ch < 2; ++ch)
            {
                const float outA = master.getSample (ch, k), outB = scratch.getSample (ch, k);
                master.setSample (ch, k, outA + (outB - outA) * t);
            }
            masterFadeRemaining = std::max (c - 1, 0);
        }
        // The faded-in chain becomes the active one and the other is free for the next layout.
        if (masterFadeRemaining == 0)
            masterActive = 1 - masterActive;
    }

    chorus.process (master, 0.5f, 0.4f, liveChorus > 0.001f ? 0.5f * liveChorus : 0.0f, 0.5f, 1);

    // The maximizer works in place, so its input is kept here for the blend. Its scratch starts at
    // 0, unlike master, which starts at s of the output.
    juce::AudioBuffer<float> dry (dryBuffer.getArrayOfWritePointers(), 2, 0, e - s);
    for (int c = 0; c < 2; ++c)
        dry.copyFrom (c, 0, master, c, 0, e - s);
    maximizer.setLowAmount (0.5f * liveMaximize);
    maximizer.setHighAmount (liveMaximize);
    maximizer.processBuffer (master);
    // Crossing the 0.001 threshold starts a 5 ms blend between dry and maximized sound instead of
    // a sudden switch.
    maximizeFade.setTargetValue (liveMaximize > 0.001f ? 1.0f : 0.0f);
    for (int k = 0; k < e - s; ++k)
    {
        const float f = maximizeFade.getNextValue();
        for (int c = 0; c < 2; ++c)
        {
            const float d = dry.getSample (c, k), w = master.getSample (c, k);
            master.setSample (c, k, d + (w - d) * f);
        }
    }
    segmentStart = e;
}
