/*
 * Carries the delay settings to the echo engine in three stages: pending atomics, live values that
 * modulation can move, and the engine's own fields. setState fills the first, applyPendingState
 * copies them to the second, and pushParametersToEngine passes on what has changed since the last
 * push. Volume, mix, tone and drift reach the engine as targets, while changes of time, envelope,
 * sync or tempo can raise its rebuildRequested flag. processBlock pushes but does not apply, so a
 * new state is heard only after applyPendingState has run.
 */
#include "effects/processors/DelayEffectProcessor.h"

#include "effects/framework/StateValues.h"

#include <cmath>

namespace
{
bool changed (float a, float b, float tolerance = 1e-6f) noexcept
{
    return !(std::abs (a - b) <= tolerance); // NaN counts as changed
}

// Modulation moves the division as a float, so it is truncated to a step: 2.9 still gives 2, and 5
// needs the very top of the range. NaN or infinity gives 2, the default division.
int effectiveDivision (float live) noexcept
{
    return std::isfinite (live) ? (int)std::clamp (live, 0.0f, 5.0f) : 2;
}
} // namespace

// Registration hands out the addresses of the live fields, so these must stay in place;
// applyPendingState assigns into live, which keeps them valid. Tempo sync and stereo link are not
// registered and change only through a state.
DelayEffectProcessor::DelayEffectProcessor()
{
    addModulatableParameter ("timeL", &live.timeL, 10.0f, 2000.0f);
    addModulatableParameter ("timeR", &live.timeR, 10.0f, 2000.0f);
    addModulatableParameter ("syncDivisionL", &liveDivisionL, 0.0f, 5.0f);
    addModulatableParameter ("syncDivisionR", &liveDivisionR, 0.0f, 5.0f);
    addModulatableParameter ("echoVolume", &live.echoVolume, 0.0f, 1.0f);
    addModulatableParameter ("dryWet", &live.dryWet, 0.0f, 1.0f);
    addModulatableParameter ("attack", &live.attack, 0.0f, 5000.0f);
    addModulatableParameter ("decay", &live.decay, 0.0f, 5000.0f);
    addModulatableParameter ("sustain", &live.sustain, 0.0f, 1.0f);
    addModulatableParameter ("release", &live.release, 0.0f, 5000.0f);
    addModulatableParameter ("tone", &live.tone, 0.0f, 1.0f);
    addModulatableParameter ("drift", &live.drift, 0.0f, 1.0f);
}

void DelayEffectProcessor::setState (const juce::var& state)
{
    const auto s = DelayState::fromVar (state);
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        stateCopy = s;
    }
    pending.enabled.store (s.enabled, std::memory_order_relaxed);
    pending.tempoSync.store (s.tempoSync, std::memory_order_relaxed);
    pending.stereoLinked.store (s.stereoLinked, std::memory_order_relaxed);
    pending.divisionL.store (s.syncDivision, std::memory_order_relaxed);
    pending.divisionR.store (s.syncDivisionR, std::memory_order_relaxed);
    pending.timeL.store (s.time, std::memory_order_relaxed);
    pending.timeR.store (s.timeR, std::memory_order_relaxed);
    pending.echoVolume.store (s.echoVolume, std::memory_order_relaxed);
    pending.dryWet.store (s.dryWet, std::memory_order_relaxed);
    pending.attack.store (s.attack, std::memory_order_relaxed);
    pending.decay.store (s.decay, std::memory_order_relaxed);
    pending.sustain.store (s.sustain, std::memory_order_relaxed);
    pending.release.store (s.release, std::memory_order_relaxed);
    pending.tone.store (s.tone, std::memory_order_relaxed);
    pending.drift.store (s.drift, std::memory_order_relaxed);
    // The rings backed as far as the new echoes reach before the settings
    // that need them, so the block that lengthens the rings faults nothing in.
    echo.offerReach (AdsrEchoEngine::echoReachSeconds (s.attack, s.decay, s.release, s.tempoSync));
    // Raised last, with release order: the acquire exchange in applyPendingState that sees the
    // flag also sees the relaxed stores above.
    pendingStateDirty.store (true, std::memory_order_release);
}

// Gives applyPendingState, getState and prepareToPlay the same limited view of the pending values,
// so the reported state agrees with what goes live.
DelayEffectProcessor::Parameters DelayEffectProcessor::pendingLimited() const noexcept
{
    Parameters p;
    p.timeL = limitFinite (pending.timeL.load (std::memory_order_relaxed), 10.0f, 2000.0f, 500.0f);
    p.timeR = limitFinite (pending.timeR.load (std::memory_order_relaxed), 10.0f, 2000.0f, 500.0f);
    p.echoVolume = limitFinite (pending.echoVolume.load (std::memory_order_relaxed), 0.0f, 1.0f, 0.5f);
    p.dryWet = limitFinite (pending.dryWet.load (std::memory_order_relaxed), 0.0f, 1.0f, 0.5f);
    p.attack = limitFinite (pending.attack.load (std::memory_order_relaxed), 0.0f, 5000.0f, 0.0f);
    p.decay = limitFinite (pending.decay.load (std::memory_order_relaxed), 0.0f, 5000.0f, 200.0f);
    p.sustain = limitFinite (pending.sustain.load (std::memory_order_relaxed), 0.0f, 1.0f, 0.5f);
    p.release = limitFinite (pending.release.load (std::memory_order_relaxed), 0.0f, 5000.0f, 1000.0f);
    p.tone = limitFinite (pending.tone.load (std::memory_order_relaxed), 0.0f, 1.0f, 1.0f);
    p.drift = limitFinite (pending.drift.load (std::memory_order_relaxed), 0.0f, 1.0f, 0.0f);
    return p;
}

void DelayEffectProcessor::applyPendingState()
{
    // The exchange clears the flag before the values are read. A setState that lands in between
    // raises it again, so the next call takes the complete set.
    if (!pendingStateDirty.exchange (false, std::memory_order_acquire))
        return;
    // Overwrites whatever modulation had written to the live fields.
    live = pendingLimited();
    liveDivisionL = (float)std::clamp (pending.divisionL.load (std::memory_order_relaxed), 0, 5);
    liveDivisionR = (float)std::clamp (pending.divisionR.load (std::memory_order_relaxed), 0, 5);
    liveTempoSync = pending.tempoSync.load (std::memory_order_relaxed);
    liveStereoLinked = pending.stereoLinked.load (std::memory_order_relaxed);
}

juce::var DelayEffectProcessor::getState() const
{
    DelayState s;
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        s = stateCopy;
    }
    // Read from pending, not from live, so passing modulation does not end up in the saved state.
    // The locked copy supplies what is not overlaid here: presetName and stereoLinked.
    const auto p = pendingLimited();
    s.enabled = pending.enabled.load (std::memory_order_relaxed);
    s.tempoSync = pending.tempoSync.load (std::memory_order_relaxed);
    s.syncDivision = std::clamp (pending.divisionL.load (std::memory_order_relaxed), 0, 5);
    s.syncDivisionR = std::clamp (pending.divisionR.load (std::memory_order_relaxed), 0, 5);
    s.time = p.timeL;
    s.timeR = p.timeR;
    s.echoVolume = p.echoVolume;
    s.dryWet = p.dryWet;
    s.attack = p.attack;
    s.decay = p.decay;
    s.sustain = p.sustain;
    s.release = p.release;
    s.tone = p.tone;
    s.drift = p.drift;
    return s.toVar();
}

// Compares at two levels. pushed holds the last values seen here, so an unchanged block costs only
// comparisons; the engine's own fields then decide, with coarser tolerances, whether a rebuild is
// due. Slow movement therefore adds up: starting from 500 ms, 500.004 and 500.008 leave the engine
// alone, but 500.012 differs from its 500 by more than 0.01 and is taken. force skips only the
// first level.
void DelayEffectProcessor::pushParametersToEngine (bool force) noexcept
{
    // Live values may come from modulation: limit them again before the engine sees them.
    const float timeL = limitFinite (live.timeL, 10.0f, 2000.0f, 500.0f);
    // A linked right side takes the left value before any comparison, so movement of the right
    // time alone has no effect.
    const float timeR = liveStereoLinked ? timeL : limitFinite (live.timeR, 10.0f, 2000.0f, 500.0f);
    const int divL = effectiveDivision (liveDivisionL);
    const int divR = liveStereoLinked ? divL : effectiveDivision (liveDivisionR);

    if (force || changed (timeL, pushed.values.timeL) || changed (timeR, pushed.values.timeR))
    {
        if (changed (timeL, echo.timeLeftMs, 0.01f) || changed (timeR, echo.timeRightMs, 0.01f))
        {
            echo.timeLeftMs = timeL;
            echo.timeRightMs = timeR;
            // Under tempo sync the new times are only stored; switching sync off requests a
            // rebuild further down, which then finds them.
            if (!echo.tempoSync)
                echo.rebuildRequested = true;
        }
        pushed.values.timeL = timeL;
        pushed.values.timeR = timeR;
    }

    const float echoVolume = limitFinite (live.echoVolume, 0.0f, 1.0f, 0.5f);
    if (force || changed (echoVolume, pushed.values.echoVolume))
    {
        echo.echoVolumeTarget.store (echoVolume);
        pushed.values.echoVolume = echoVolume;
    }
    const float dryWet = limitFinite (live.dryWet, 0.0f, 1.0f, 0.5f);
    if (force || changed (dryWet, pushed.values.dryWet))
    {
        echo.dryWetTarget.store (dryWet);
        pushed.values.dryWet = dryWet;
    }

    const float attack = limitFinite (live.attack, 0.0f, 5000.0f, 0.0f);
    const float decay = limitFinite (live.decay, 0.0f, 5000.0f, 200.0f);
    const float sustain = limitFinite (live.sustain, 0.0f, 1.0f, 0.5f);
    const float release = limitFinite (live.release, 0.0f, 5000.0f, 1000.0f);
    if (force || changed (attack, pushed.values.attack) || changed (decay, pushed.values.decay) ||
        changed (sustain, pushed.values.sustain) || changed (release, pushed.values.release))
    {
        bool differs = false;
        if (changed (attack, echo.attackMs, 0.01f))
            echo.attackMs = attack, differs = true;
        if (changed (decay, echo.decayMs, 0.01f))
            echo.decayMs = decay, differs = true;
        if (changed (sustain, echo.sustain, 1e-4f))
            echo.sustain = sustain, differs = true;
        if (changed (release, echo.releaseMs, 0.01f))
            echo.releaseMs = release, differs = true;
        if (differs)
            echo.rebuildRequested = true;
        pushed.values.attack = attack;
        pushed.values.decay = decay;
        pushed.values.sustain = sustain;
        pushed.values.release = release;
    }

    const float tone = limitFinite (live.tone, 0.0f, 1.0f, 1.0f);
    if (force || changed (tone, pushed.values.tone))
    {
        // The engine takes the opposite sense: tone 0.25 becomes darkness 0.75.
        echo.darknessTarget.store (1.0f - tone);
        pushed.values.tone = tone;
    }
    const float drift = limitFinite (live.drift, 0.0f, 1.0f, 0.0f);
    if (force || changed (drift, pushed.values.drift))
    {
        echo.driftTarget.store (drift);
        pushed.values.drift = drift;
    }

    if (force || liveTempoSync != pushed.tempoSync || divL != pushed.divisionL || divR != pushed.divisionR)
    {
        if (liveTempoSync != echo.tempoSync || divL != echo.divisionLeft || divR != echo.divisionRight)
        {
            echo.tempoSync = liveTempoSync;
            echo.divisionLeft = divL;
            echo.divisionRight = divR;
            echo.rebuildRequested = true;
        }
        pushed.tempoSync = liveTempoSync;
        pushed.divisionL = divL;
        pushed.divisionR = divR;
    }
}

void DelayEffectProcessor::prepareToPlay (double sampleRate, int)
{
    // Rings for the settings set and for the live ones modulation may have moved.
    applyPendingState();
    // Each stage counts with the longer of its set and live values: an attack set to 100 ms but
    // modulated to 900 is prepared for 900.
    const auto p = pendingLimited();
    const bool synced = pending.tempoSync.load (std::memory_order_relaxed) || liveTempoSync;
    echo.prepare (sampleRate, AdsrEchoEngine::echoReachSeconds (std::max (p.attack, limitFinite (live.attack, 0.0f, 5000.0f, 0.0f)),
                                                                std::max (p.decay, limitFinite (live.decay, 0.0f, 5000.0f, 200.0f)),
                                                                std::max (p.release, limitFinite (live.release, 0.0f, 5000.0f, 1000.0f)),
                                                                synced));
    if (std::abs (tempo - echo.tempo) > 0.01)
    {
        echo.tempo = tempo;
        if (echo.tempoSync)
            echo.rebuildRequested = true;
    }
    // A state may have arrived while the engine was being prepared; taking it here lets the push
    // send the latest values. The push is forced so that the engine's targets are stored again
    // even where pushed already matches.
    applyPendingState();
    pushParametersToEngine (true);
}

void DelayEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    pushParametersToEngine (false);
    echo.process (buffer);
}

// Settings go to the engine before its reset, so the reset does not run with values older than the
// latest state.
void DelayEffectProcessor::reset()
{
    applyPendingState();
    pushParametersToEngine (false);
    echo.reset();
}

// A non-finite tempo is ignored and the previous one stays. The comparison is with the engine's
// tempo, so steps too small to count add up until they pass 0.01. Without sync the tempo is only
// stored; turning sync on later requests the rebuild that needs it.
void DelayEffectProcessor::setTempo (double bpm)
{
    if (!std::isfinite (bpm))
        return;
    tempo = bpm;
    if (std::abs (bpm - echo.tempo) > 0.01)
    {
        echo.tempo = bpm;
        if (echo.tempoSync)
            echo.rebuildRequested = true;
    }
}
