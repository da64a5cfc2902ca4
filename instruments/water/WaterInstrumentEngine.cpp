/*
 * Plays a polyphonic synthesizer whose oscillators read their waveforms from a moving water
 * surface. Each block, render applies the MIDI, advances the surface, has it build tables and lets
 * the sounding voices read them through envelopes and a low-pass filter. The sum is soft-clipped,
 * freed of DC and measured, and that level goes back to the surface as feedback. Settings enter
 * through setState as base values and atomics, while rendering takes the modulated values from
 * live. The functions at the end copy published surface snapshots for a reader, using a sequence
 * counter instead of a lock.
 */
#include "instruments/water/WaterInstrumentEngine.h"
#include "instruments/ChannelMidiBytes.h"

#include "Common/JsonReaders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
float readClamped (const juce::var& s, const char* key, float def, float lo, float hi)
{
    return Virodad::readJsonFloatInRange (s, key, def, lo, hi);
}

int readIntClamped (const juce::var& s, const char* key, int def, int lo, int hi)
{
    const auto v = Virodad::readJsonInt (s, key, def);
    // Zero and negative values give lo, while positive ones are only capped at hi. That is a full
    // clamp as long as lo is 1, as it is for each caller here.
    return v <= 0 ? lo : std::min (v, hi);
}
} // namespace

WaterInstrumentEngine::WaterInstrumentEngine()
{
    // Each target ties a base value to its live partner and a range. State is loaded into and
    // saved from base, and sound is made from live, so modulation never ends up in a saved state.
    addBoundModulationTarget ("damping", &base.damping, &live.damping, 0.0f, 1.0f);
    addBoundModulationTarget ("attackTime", &base.attackTime, &live.attackTime, 0.001f, 5.0f);
    addBoundModulationTarget ("decayTime", &base.decayTime, &live.decayTime, 0.001f, 5.0f);
    addBoundModulationTarget ("sustainLevel", &base.sustainLevel, &live.sustainLevel, 0.0f, 1.0f);
    addBoundModulationTarget ("releaseTime", &base.releaseTime, &live.releaseTime, 0.001f, 10.0f);
    addBoundModulationTarget ("filterCutoff", &base.filterCutoff, &live.filterCutoff, 20.0f, 20000.0f, 1);
    addBoundModulationTarget ("filterResonance", &base.filterResonance, &live.filterResonance, 0.0f, 1.0f);
    addBoundModulationTarget ("filterAttack", &base.filterAttack, &live.filterAttack, 0.001f, 5.0f);
    addBoundModulationTarget ("filterDecay", &base.filterDecay, &live.filterDecay, 0.001f, 5.0f);
    addBoundModulationTarget ("filterSustain", &base.filterSustain, &live.filterSustain, 0.0f, 1.0f);
    addBoundModulationTarget ("filterRelease", &base.filterRelease, &live.filterRelease, 0.001f, 10.0f);
    addBoundModulationTarget ("filterEnvAmount", &base.filterEnvAmount, &live.filterEnvAmount, -1.0f, 1.0f);
    addBoundModulationTarget ("tone", &base.tone, &live.tone, 0.0f, 1.0f);
    addBoundModulationTarget ("drive", &base.drive, &live.drive, 0.5f, 5.0f);
    addBoundModulationTarget ("unisonSpread", &base.unisonSpread, &live.unisonSpread, 0.0f, 50.0f);
    addBoundModulationTarget ("stereo", &base.stereo, &live.stereo, 0.0f, 1.0f);
    addBoundModulationTarget ("feedback", &base.feedback, &live.feedback, 0.0f, 0.8f);
    addBoundModulationTarget ("volume", &base.volumeDb, &live.volumeDb, -60.0f, 6.0f);
    reset();
}

void WaterInstrumentEngine::prepare (double rate, int)
{
    // A rate of zero or less falls back to 44100, since the rate is used as a divisor further on.
    sampleRate = rate > 0.0 ? rate : 44100.0;
    reset();
}

// Silences a voice at once, with no release tail, and marks it free with note -1. Filter memory
// and phases go too, so the next note starts from rest.
void WaterInstrumentEngine::hardReset (Voice& v) noexcept
{
    v.amp.reset();
    v.filter.reset();
    v.note = -1;
    v.keyHeld = false;
    v.velocity = v.frequency = 0.0f;
    v.aftertouch = 0.0;
    std::fill (std::begin (v.phase), std::end (v.phase), 0.0);
    v.state[0][0] = v.state[0][1] = v.state[1][0] = v.state[1][1] = 0.0;
    v.age = 0;
}

void WaterInstrumentEngine::allNotesOff()
{
    for (auto& v : voices)
        hardReset (v);
    // The counter can restart because hardReset has just set each voice's age to 0; older ages
    // left standing would upset the choice of the oldest voice.
    noteCounter = 0;
    sustainDown = false;
    pedalNotes.reset();
    modWheel = 0.0;
    bendRatio = 1.0;
}

void WaterInstrumentEngine::reset()
{
    // A reset asked for before this one is done by it; left set, it would wipe what the panel queues next.
    resetRequest.store (0);
    surface.reset();
    allNotesOff();
    for (auto& v : voices)
    {
        v.amp.setSampleRate (sampleRate);
        v.filter.setSampleRate (sampleRate);
    }
    // A stale last input would be subtracted from the first new sample and be heard as a click.
    dcIn[0] = dcIn[1] = dcOut[0] = dcOut[1] = 0.0;
}

// Gathers the surface's settings in one value, so that the surface calls of a block that share it
// work from the same numbers even if an atomic changes meanwhile.
WaterSurface::Settings WaterInstrumentEngine::surfaceSettings() const noexcept
{
    WaterSurface::Settings s;
    s.damping = live.damping;
    s.fast = fast.load (std::memory_order_relaxed);
    s.dropSize = dropSize.load (std::memory_order_relaxed);
    s.dropMode = dropMode.load (std::memory_order_relaxed);
    s.randomRate = randomRate.load (std::memory_order_relaxed);
    s.stereo = live.stereo;
    s.tone = live.tone;
    return s;
}

WaterInstrumentEngine::VoiceView WaterInstrumentEngine::getVoice (int index) const noexcept
{
    // An index out of range gives the nearest voice instead of reading past the array.
    const auto& v = voices[std::clamp (index, 0, numVoices - 1)];
    return {v.note, v.keyHeld, v.amp.getStage(), v.age};
}

// Replaces the whole sound: a key that is absent takes the default given here, not the value in
// use before.
void WaterInstrumentEngine::setState (const juce::var& s)
{
    base.damping = readClamped (s, "damping", 0.993f, 0.0f, 1.0f);
    frequency.store (readClamped (s, "frequency", 10.0f, 1.0f, 100.0f));
    dropSize.store (readIntClamped (s, "dropSize", 2, 1, 16));
    base.attackTime = readClamped (s, "attackTime", 0.01f, 0.001f, 5.0f);
    base.decayTime = readClamped (s, "decayTime", 0.3f, 0.001f, 5.0f);
    base.sustainLevel = readClamped (s, "sustainLevel", 0.7f, 0.0f, 1.0f);
    base.releaseTime = readClamped (s, "releaseTime", 0.3f, 0.001f, 10.0f);
    base.filterCutoff = readClamped (s, "filterCutoff", 20000.0f, 20.0f, 20000.0f);
    base.filterResonance = readClamped (s, "filterResonance", 0.0f, 0.0f, 1.0f);
    base.filterAttack = readClamped (s, "filterAttack", 0.01f, 0.001f, 5.0f);
    base.filterDecay = readClamped (s, "filterDecay", 0.3f, 0.001f, 5.0f);
    base.filterSustain = readClamped (s, "filterSustain", 0.5f, 0.0f, 1.0f);
    base.filterRelease = readClamped (s, "filterRelease", 0.3f, 0.001f, 10.0f);
    base.filterEnvAmount = readClamped (s, "filterEnvAmount", 1.0f, -1.0f, 1.0f);
    base.tone = readClamped (s, "tone", 0.55f, 0.0f, 1.0f);
    base.drive = readClamped (s, "drive", 1.0f, 0.5f, 5.0f);
    unisonVoices.store (readIntClamped (s, "unisonVoices", 1, 1, 8));
    base.unisonSpread = readClamped (s, "unisonSpread", 0.0f, 0.0f, 50.0f);
    base.stereo = readClamped (s, "stereo", 0.3f, 0.0f, 1.0f);
    base.feedback = readClamped (s, "feedback", 0.0f, 0.0f, 0.8f);
    // Reaches down to -100, although render already treats anything up to -59.999 as silence.
    base.volumeDb = readClamped (s, "volumeDb", 0.0f, -100.0f, 6.0f);
    upsample.store (Virodad::readJsonInt (s, "upsample", 0) != 0);
    fast.store (Virodad::readJsonInt (s, "fast", 0) != 0);
    noteToPos.store (Virodad::readJsonInt (s, "noteToPos", 0) != 0);
    filterBypass.store (Virodad::readJsonBool (s, "filterBypass", false));
    filterEnvBypass.store (Virodad::readJsonBool (s, "filterEnvBypass", false));
    ampEnvBypass.store (Virodad::readJsonBool (s, "ampEnvBypass", false));
    pitchEnvBypass.store (Virodad::readJsonBool (s, "pitchEnvBypass", false));
    dropMode.store (readIntClamped (s, "dropMode", 3, 1, 3));
    colourScheme.store (readIntClamped (s, "colourScheme", 1, 1, 2));
    randomRate.store (readClamped (s, "randomRate", 1.0f, 0.1f, 10.0f));
}

juce::var WaterInstrumentEngine::getState()
{
    auto* o = new juce::DynamicObject();
    auto num = [o] (const char* key, float v) { o->setProperty (key, (double)v); };
    num ("damping", base.damping);
    num ("frequency", frequency.load());
    o->setProperty ("dropSize", dropSize.load());
    num ("attackTime", base.attackTime);
    num ("decayTime", base.decayTime);
    num ("sustainLevel", base.sustainLevel);
    num ("releaseTime", base.releaseTime);
    num ("filterCutoff", base.filterCutoff);
    num ("filterResonance", base.filterResonance);
    num ("filterAttack", base.filterAttack);
    num ("filterDecay", base.filterDecay);
    num ("filterSustain", base.filterSustain);
    num ("filterRelease", base.filterRelease);
    num ("filterEnvAmount", base.filterEnvAmount);
    num ("tone", base.tone);
    num ("drive", base.drive);
    o->setProperty ("unisonVoices", unisonVoices.load());
    num ("unisonSpread", base.unisonSpread);
    num ("stereo", base.stereo);
    num ("feedback", base.feedback);
    num ("volumeDb", base.volumeDb);
    o->setProperty ("upsample", upsample.load() ? 1 : 0);
    o->setProperty ("fast", fast.load() ? 1 : 0);
    o->setProperty ("noteToPos", noteToPos.load() ? 1 : 0);
    // The four bypass flags are written only when set; setState reads a missing one as false.
    if (filterBypass.load())
        o->setProperty ("filterBypass", true);
    if (filterEnvBypass.load())
        o->setProperty ("filterEnvBypass", true);
    if (ampEnvBypass.load())
        o->setProperty ("ampEnvBypass", true);
    if (pitchEnvBypass.load())
        o->setProperty ("pitchEnvBypass", true);
    o->setProperty ("dropMode", dropMode.load());
    o->setProperty ("colourScheme", colourScheme.load());
    num ("randomRate", randomRate.load());
    // The var takes shared ownership of the object, so nothing has to delete it.
    return juce::var (o);
}

void WaterInstrumentEngine::releaseVoice (Voice& v) noexcept
{
    v.keyHeld = false;
    v.amp.noteOff();
    v.filter.noteOff();
}

// Ends the notes whose keys came up while the pedal was down. Keys still pressed are not marked in
// pedalNotes and keep sounding.
void WaterInstrumentEngine::releasePedal() noexcept
{
    for (auto& v : voices)
        if (v.keyHeld && v.note >= 0 && v.note < 128 && pedalNotes.test ((size_t)v.note))
            releaseVoice (v);
    pedalNotes.reset();
    sustainDown = false;
}

// Picks a voice in order of least harm: the one already holding this note, a free one, the oldest
// in release, and finally the oldest of all. There is thus a voice for each note, even with all of
// them busy.
void WaterInstrumentEngine::noteOn (int note, int velocity) noexcept
{
    ++noteCounter;
    // The key is down again, so its earlier release under the pedal no longer counts; otherwise
    // lifting the pedal would cut a held note.
    if (note >= 0 && note < 128)
        pedalNotes.reset ((size_t)note);
    const auto freq = (float)(440.0 * std::pow (2.0, (note - 69) / 12.0));

    // A repeated note restarts the envelopes of its own voice. Phases and filter memory stay,
    // which avoids a jump in the waveform and a doubled note.
    for (auto& v : voices)
        if (v.note == note && v.keyHeld)
        {
            v.velocity = (float)velocity / 127.0f;
            v.frequency = freq;
            v.amp.noteOn();
            v.filter.noteOn();
            v.age = noteCounter;
            return;
        }

    Voice* chosen = nullptr;
    for (auto& v : voices)
        if (v.amp.isIdle() && !v.keyHeld)
        {
            chosen = &v;
            break;
        }
    // Voices in release are already fading, so taking the oldest of them is the least audible. Age
    // holds the note counter, so the smallest value is the oldest note.
    if (chosen == nullptr)
        for (auto& v : voices)
            if (v.amp.getStage() == AdsrEnvelope::release && (chosen == nullptr || v.age < chosen->age))
                chosen = &v;
    if (chosen == nullptr)
        for (auto& v : voices)
            if (chosen == nullptr || v.age < chosen->age)
                chosen = &v;

    auto& v = *chosen;
    v.note = note;
    v.velocity = (float)velocity / 127.0f;
    v.frequency = freq;
    v.keyHeld = true;
    v.aftertouch = 0.0;
    // Only the first unison phase restarts; the others run on from where they were, which varies
    // the blend between notes.
    v.phase[0] = 0.0;
    v.amp.noteOn();
    v.filter.noteOn();
    v.age = noteCounter;
    // A stolen voice may carry the filter memory of its former note, which would sound at the
    // start of this one.
    v.state[0][0] = v.state[0][1] = v.state[1][0] = v.state[1][1] = 0.0;

    if (noteToPos.load (std::memory_order_relaxed))
        surface.noteDrop (note, velocity, surfaceSettings());
}

void WaterInstrumentEngine::handleMidi (const juce::MidiMessage& m) noexcept
{
    if (m.isNoteOn())
    {
        noteOn (m.getNoteNumber(), m.getVelocity());
        return;
    }
    // JUCE counts a note-on with velocity 0 as a note-off here and not as a note-on above, so
    // keyboards that send it for key-up work.
    if (m.isNoteOff())
    {
        const int n = m.getNoteNumber();
        // With the pedal down the note is only marked. Its voice keeps keyHeld, which releasePedal
        // looks for later.
        if (sustainDown && n >= 0 && n < 128)
            pedalNotes.set ((size_t)n);
        else
            for (auto& v : voices)
                if (v.note == n && v.keyHeld)
                    releaseVoice (v);
        return;
    }
    if (m.isController())
    {
        const int cc = m.getControllerNumber(), value = m.getControllerValue();
        if (cc == 64)
        {
            if (value >= 64)
                sustainDown = true;
            else
                releasePedal();
        }
        else if (cc == 1)
            modWheel = value / 127.0;
        else if (cc == 121)
        {
            // Reset all controllers: wheel, bend and pressure return to rest, and a pedal that is
            // down counts as lifted.
            modWheel = 0.0;
            bendRatio = 1.0;
            for (auto& v : voices)
                v.aftertouch = 0.0;
            if (sustainDown)
                releasePedal();
        }
        else if (cc == 123)
        {
            // All notes off: the pedal is dropped first so that it holds nothing back, and the
            // voices fade through their normal release.
            sustainDown = false;
            pedalNotes.reset();
            for (auto& v : voices)
                if (v.sounding())
                    releaseVoice (v);
        }
        else if (cc == 120)
        {
            // All sound off cuts the voices immediately. Wheel and bend keep their values, unlike
            // in allNotesOff.
            sustainDown = false;
            pedalNotes.reset();
            for (auto& v : voices)
                hardReset (v);
        }
        return;
    }
    if (m.isChannelPressure())
    {
        // Channel pressure overwrites what key pressure had set on single voices; whichever
        // message comes last counts.
        for (auto& v : voices)
            v.aftertouch = m.getChannelPressureValue() / 127.0;
        return;
    }
    if (m.isAftertouch())
    {
        for (auto& v : voices)
            if (v.note == m.getNoteNumber())
                v.aftertouch = m.getAfterTouchValue() / 127.0;
        return;
    }
    if (m.isPitchWheel())
        bendRatio = std::pow (2.0, (m.getPitchWheelValue() - 8192) / 8192.0 * 2.0 / 12.0);
}

bool WaterInstrumentEngine::anyVoiceSounding() const noexcept
{
    for (const auto& v : voices)
        if (v.sounding())
            return true;
    return false;
}

// Adds one voice to the buffer for n samples. k is the filter damping, t the base cutoff as a
// base-2 logarithm, and ratios holds a pitch factor for each unison oscillator.
void WaterInstrumentEngine::renderVoice (Voice& v, juce::AudioBuffer<float>& buffer, int n, float k, float t,
                                         float envAmount, int unison, float gainNorm, const double* ratios,
                                         int oversampling) noexcept
{
    const bool bypassFilter = filterBypass.load (std::memory_order_relaxed);
    // Cleared while bypassed, so that switching the filter back on does not release old energy.
    if (bypassFilter)
        v.state[0][0] = v.state[0][1] = v.state[1][0] = v.state[1][1] = 0.0;

    const double rate = sampleRate * oversampling;
    // The step in cycles per oversampled sample: 441 Hz at 44100 without oversampling gives 0.01.
    const double inc = ((double)(float)bendRatio * v.frequency) / sampleRate / oversampling;
    const float drive = live.drive;
    const float* tables[2][2] = {{surface.oldTable (false), surface.newTable (false)},
                                 {surface.oldTable (true), surface.newTable (true)}};
    const int channels = buffer.getNumChannels();
    double a1 = 0, a2 = 0, a3 = 0;
    const double log20k = std::log2 (20000.0), log20 = std::log2 (20.0);

    for (int i = 0; i < n; ++i)
    {
        const double a = v.amp.nextSample();
        const double e = v.filter.nextSample();
        // The envelope has run out within the block. The voice becomes free, and the rest of the
        // block gets nothing from it.
        if (v.amp.isIdle())
        {
            v.note = -1;
            return;
        }
        // The cutoff is worked out once in 16 samples because pow and tan are costly. Sample 0 is
        // included, so the coefficients are set before their first use in each call.
        if (!bypassFilter && (i % 16) == 0)
        {
            // Envelope, wheel and pressure add up to one control from -1 to 1. It moves the cutoff
            // in octaves towards 20000 or 20 Hz: from 200 Hz, m = 0.5 covers half the way in
            // octaves and gives 2000 Hz.
            const double m = std::clamp (envAmount * e + modWheel + v.aftertouch, -1.0, 1.0);
            double fc = m >= 0.0 ? std::pow (2.0, t + m * (log20k - t)) : std::pow (2.0, t + m * (t - log20));
            // The limit just under half the rate keeps tan away from its pole, where the filter
            // would break down.
            fc = std::clamp (fc, 20.0, std::min (0.49 * rate, 20000.0));
            const double g = std::tan (juce::MathConstants<double>::pi * fc / rate);
            a1 = 1.0 / (1.0 + g * (g + k));
            a2 = g * a1;
            a3 = g * a2;
        }

        const float x = (float)i / (float)n;
        double sums[2] {};
        for (int sub = 0; sub < oversampling; ++sub)
        {
            for (int c = 0; c < 2; ++c)
            {
                float s = 0.0f;
                for (int u = 0; u < unison; ++u)
                {
                    // The table holds one cycle in 128 points, and the mask wraps the index. At
                    // phase 0.999 the position is 127.872, so the value lies between points 127
                    // and 0.
                    const double p = v.phase[u] * 128.0;
                    const double fl = std::floor (p);
                    const int j = ((int)fl) & 127;
                    const int j1 = (j + 1) & 127;
                    const auto f = (float)(p - fl);
                    const float* o = tables[c][0];
                    const float* nw = tables[c][1];
                    const float old = o[j] + (o[j1] - o[j]) * f;
                    const float now = nw[j] + (nw[j1] - nw[j]) * f;
                    // Glides from the old table to the new one over the block, so a changed
                    // surface causes no step at the block edge.
                    s += old + (now - old) * x;
                }
                double y = std::tanh (s * gainNorm * 0.2f * drive);
                if (!bypassFilter)
                {
                    // A trapezoidal state-variable filter: s1 and s2 are its two integrator
                    // memories, kept for each side, and l is the low-pass output.
                    auto& s1 = v.state[c][0];
                    auto& s2 = v.state[c][1];
                    const double h = y - s2;
                    const double b = a1 * s1 + a2 * h;
                    const double l = s2 + a2 * s1 + a3 * h;
                    s1 = 2.0 * b - s1;
                    s2 = 2.0 * l - s2;
                    y = l;
                }
                sums[c] += y;
            }
            // With oversampling the phases move on between the two passes here and again after the
            // sample, so each pass reads its own point in time.
            if (oversampling == 2 && sub == 0)
                for (int u = 0; u < unison; ++u)
                {
                    v.phase[u] += inc * ratios[u];
                    v.phase[u] -= std::floor (v.phase[u]);
                }
        }

        const double level = v.velocity * a;
        // Averaging the passes brings the sum back to the output rate and softens content above
        // its range.
        const double left = sums[0] / oversampling * level * 0.45;
        const double right = sums[1] / oversampling * level * 0.45;
        if (channels >= 2)
        {
            buffer.addSample (0, i, (float)left);
            buffer.addSample (1, i, (float)right);
        }
        else if (channels == 1)
            buffer.addSample (0, i, (float)((left + right) * 0.5));

        for (int u = 0; u < unison; ++u)
        {
            v.phase[u] += inc * ratios[u];
            v.phase[u] -= std::floor (v.phase[u]);
        }
    }
}

// Renders one block. MIDI timestamps are not used, so each message takes effect from the start of
// the block. Voices add to what the buffer already holds, and that content goes through the output
// stage with them.
void WaterInstrumentEngine::render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();

    // Judged in place: a long SysEx never becomes a message, which would allocate.
    for (const auto metadata : midi)
        if (isShortChannelMessage (metadata.data, metadata.numBytes))
            handleMidi (metadata.getMessage());

    if (resetRequest.exchange (0) != 0)
        reset();
    const auto settings = surfaceSettings();
    const bool panelDrops = surface.consumeRequestsAndQueues (settings);

    // Asked after the MIDI, so a note from this very block counts.
    const bool sounding = anyVoiceSounding();
    // Nothing to play: the snapshot clock still runs so that the display can be refreshed, and the
    // costly steps below are skipped.
    if (!surface.updateActivity (sounding, panelDrops, n, sampleRate))
    {
        surface.advancePublishClock (n, sampleRate);
        if (surface.idlePublishDue())
            surface.publishSnapshot();
        if (!buffer.hasBeenCleared())
            buffer.clear();
        return;
    }

    surface.randomDrops (n, sampleRate, settings, sounding);
    surface.runSteps (n, sampleRate, settings);

    const bool ampBypass = ampEnvBypass.load (std::memory_order_relaxed);
    for (auto& v : voices)
    {
        // Bypass does not mean no envelope: short ramps of 0.002 remain so that notes start and
        // stop without clicks.
        if (ampBypass)
            v.amp.setParameters (0.002f, 0.0f, 1.0f, 0.002f);
        else
            v.amp.setParameters (live.attackTime, live.decayTime, live.sustainLevel, live.releaseTime);
        v.filter.setParameters (live.filterAttack, live.filterDecay, live.filterSustain, live.filterRelease);
    }
    const bool noFilterEnv = filterBypass.load (std::memory_order_relaxed) || filterEnvBypass.load (std::memory_order_relaxed);
    const float envAmount = noFilterEnv ? 0.0f : live.filterEnvAmount;
    // Damping is the inverse of the filter's Q, which runs from 0.5 to 20: resonance 0 gives k =
    // 2, resonance 1 gives 0.05.
    const float k = 1.0f / (0.5f + 19.5f * live.filterResonance);
    const float t = std::log2 (std::max (live.filterCutoff, 20.0f));

    // Has to come before the voices, which fetch the old and new tables from the surface.
    surface.buildTables (settings);

    const int unison = std::clamp (unisonVoices.load (std::memory_order_relaxed), 1, 8);
    // Detuned voices add up roughly by power, so four of them are scaled by 0.5 and not by a
    // quarter.
    const float gainNorm = unison == 1 ? 1.0f : 1.0f / std::sqrt ((float)unison);
    double ratios[8] {1.0};
    for (int u = 1; u < unison; ++u)
        ratios[u] = std::pow (2.0, ((double)u / (unison - 1) - 0.5) * 2.0 * live.unisonSpread / 1200.0);
    const int oversampling = upsample.load (std::memory_order_relaxed) ? 2 : 1;

    buffer.setNotClear();
    for (auto& v : voices)
        if (v.sounding())
            renderVoice (v, buffer, n, k, t, envAmount, unison, gainNorm, ratios, oversampling);

    // Output stage: soft clip and a 10 Hz DC blocker; the energy feeds the water back.
    const double rho = std::exp (-20.0 * juce::MathConstants<double>::pi / sampleRate);
    double energy[2] {};
    for (int c = 0; c < std::min (channels, 2); ++c)
    {
        auto* data = buffer.getWritePointer (c);
        for (int i = 0; i < n; ++i)
        {
            // Small signals pass almost unchanged, with a slope of 0.99, while large ones level
            // off at 1.1.
            const double u = std::tanh (0.9 * data[i]) * 1.1;
            // Passes changes and lets a constant offset decay. At 48000 rho is about 0.9987, and
            // the last input and output carry over to the next block.
            const double y = u - dcIn[c] + rho * dcOut[c];
            dcIn[c] = u;
            dcOut[c] = y;
            data[i] = (float)y;
            energy[c] += y * y;
        }
    }
    if (channels == 1)
    {
        // The right side's state runs on the same samples, so both measurements match.
        dcIn[1] = dcIn[0];
        dcOut[1] = dcOut[0];
        energy[1] = energy[0];
    }

    // The feedback gets the RMS of each side before the volume is applied, so turning the output
    // down does not calm the water. An empty block would divide by zero.
    if (n > 0)
        surface.feedbackDrops (std::sqrt (energy[0] / n), std::sqrt (energy[1] / n), live.feedback, n, sampleRate,
                               live.stereo);

    const float volume = live.volumeDb;
    // Decibels to a factor: -6 gives about 0.5. The bottom of the range becomes true silence
    // instead of a factor of 0.001.
    const float gain = volume <= -59.999f ? 0.0f : std::pow (10.0f, volume / 20.0f);
    if (std::abs (gain - 1.0f) > 0.00001f && !buffer.hasBeenCleared())
        buffer.applyGain (gain);

    surface.advancePublishClock (n, sampleRate);
    surface.publishIfDue();
}

namespace
{
// Copies one array out of a snapshot without blocking the writer, then checks that the copy is
// whole. slotA and slotB must be the same array in the surface's slots A and B, or the counter
// would guard the wrong data.
template <typename T>
bool readWaterSnapshotArray (const WaterInstrumentEngine& engine, std::vector<T>& destination,
                             std::span<const T> slotA, std::span<const T> slotB)
{
    const auto& surface = engine.getSurface();
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const bool slotBLast = surface.snapshotWriteIndex() == 1;
        const auto& sequence = slotBLast ? surface.snapshotSlotB().sequence : surface.snapshotSlotA().sequence;
        const auto source = slotBLast ? slotB : slotA;
        const auto before = sequence.load (std::memory_order_acquire);
        // An odd count means the slot is being written. The next try looks up the write index
        // again and may find the other slot.
        if ((before & 1u) != 0)
            continue;
        destination.resize (source.size());
        std::memcpy (destination.data(), source.data(), source.size() * sizeof (T));
        // Keeps the second read of the counter from moving ahead of the copy. If the count has
        // changed, the copy may mix two snapshots and is made again.
        std::atomic_thread_fence (std::memory_order_acquire);
        if (sequence.load (std::memory_order_relaxed) == before)
            return true;
    }
    // After four failed tries the destination may hold a mixed copy, so its contents count only
    // when true is returned.
    return false;
}
} // namespace

bool readWaterSnapshotFloats (const WaterInstrumentEngine& engine, std::vector<float>& destination,
                              std::span<const float> slotA, std::span<const float> slotB)
{
    return readWaterSnapshotArray (engine, destination, slotA, slotB);
}

bool readWaterSnapshotBytes (const WaterInstrumentEngine& engine, std::vector<std::uint8_t>& destination,
                             std::span<const std::uint8_t> slotA, std::span<const std::uint8_t> slotB)
{
    return readWaterSnapshotArray (engine, destination, slotA, slotB);
}
