/*
 * Renders a one-voice synthesiser and stores its settings. The render method turns the live
 * parameters into per-block coefficients, then alternates between rendering samples and handling
 * MIDI, so that each event takes effect at its own sample position. A sample runs from oscillator
 * through filter, drive and DC removal to envelope, velocity and volume. A new note can push the
 * sound it replaces into a short fading tail that shares the same coefficients but has its own
 * phase and filter memory. State is loaded into and saved from the base values, while the audio
 * path reads mostly the live ones.
 */
#include "instruments/SubEngine.h"

#include "Common/JsonReaders.h"

#include <cmath>

namespace
{
constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;

// Correction that smooths a jump in a waveform over one sample on either side. x is the phase in 0
// to 1 and t the phase step. It runs from -1 to 0 just after the wrap and from 0 to 1 just before
// it, so a saw passes through 0 at the jump instead of leaping from 1 to -1. With t at 0 neither
// branch is taken for a phase in range, so nothing divides by zero.
double blep (double x, double t) noexcept
{
    if (x < t)
    {
        const double u = x / t;
        return 2.0 * u - u * u - 1.0;
    }
    if (x > 1.0 - t)
    {
        const double u = (x - 1.0) / t;
        return u * u + 2.0 * u + 1.0;
    }
    return 0.0;
}

// Recursive states decay towards zero without reaching it, so tiny remainders are cut to an exact
// zero.
double flush (double v) noexcept { return std::abs (v) < 1e-15 ? 0.0 : v; }
} // namespace

SubEngine::SubEngine()
{
    envelope.setCurve (1);
    envelope.setSustainGlide (0.02f);
    // The limits given here also serve setState, which looks each target up by name and clamps the
    // loaded value to its range.
    addBoundModulationTarget ("attack", &base.attack, &live.attack, 0.001f, 2.0f);
    addBoundModulationTarget ("decay", &base.decay, &live.decay, 0.01f, 5.0f);
    addBoundModulationTarget ("sustain", &base.sustain, &live.sustain, 0.0f, 1.0f);
    addBoundModulationTarget ("release", &base.release, &live.release, 0.01f, 5.0f);
    addBoundModulationTarget ("filterCutoff", &base.filterCutoff, &live.filterCutoff, 20.0f, 2000.0f, 1);
    addBoundModulationTarget ("filterResonance", &base.filterResonance, &live.filterResonance, 0.0f, 1.0f);
    addBoundModulationTarget ("drive", &base.drive, &live.drive, 0.0f, 1.0f);
    addBoundModulationTarget ("volume", &base.volume, &live.volume, 0.0f, 1.0f);
    addBoundModulationTarget ("pitchEnvAmount", &base.pitchEnvAmount, &live.pitchEnvAmount, -48.0f, 48.0f);
    addBoundModulationTarget ("pitchEnvDecay", &base.pitchEnvDecay, &live.pitchEnvDecay, 0.001f, 2.0f);
    addBoundModulationTarget ("portamentoTime", &base.portamentoTime, &live.portamentoTime, 0.0f, 2.0f);
    addBoundModulationTarget ("velSensitivity", &base.velSensitivity, &live.velSensitivity, 0.0f, 1.0f);
    addBoundModulationTarget ("phaseOffset", &base.phaseOffset, &live.phaseOffset, 0.0f, 1.0f);
}

void SubEngine::prepare (double rate, int)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    envelope.setSampleRate (sampleRate);
    // Largest volume change per sample: going from 0 to 1 takes 20 ms, which is 882 samples at
    // 44100 Hz.
    volumeStep = (float)(1.0 / (0.02 * sampleRate));
    // Feedback factor of the DC remover in shape, about 0.9995 at 44100 Hz. It moves closer to 1
    // at higher rates, so the corner frequency stays put.
    dcCoefficient = 1.0 - twoPi * 3.5 / sampleRate;
    // Tails fade over 10 ms, 441 samples at 44100 Hz. The lower bound keeps the divisor in the
    // fade formula well above zero.
    tailLength = std::max (16, (int)std::lround (sampleRate * 0.01));
    // Comes last because tails still running would carry counters measured against the old length.
    reset();
}

// Silences the voice and its tails at once and forgets held keys and pending pedal releases. Pitch
// bend, mod wheel, channel pressure and the pedal position survive, which is what controller 120
// relies on.
void SubEngine::resetVoice() noexcept
{
    envelope.reset();
    currentNote = -1;
    numHeld = 0;
    phase = 0.0;
    targetFrequency = currentFrequency = 0.0;
    pitchEnvLevel = 0.0;
    aftertouch = 0.0f;
    filter.clear();
    phaseIncrement = 0.0;
    for (auto& t : tails)
        t = Tail();
    activeTails = 0;
    pedalHeld[0] = pedalHeld[1] = 0;
}

void SubEngine::reset()
{
    resetVoice();
    pitchBendCents = modWheel = channelPressure = aftertouch = 0.0f;
    pedalDown = false;
    // The volume starts at its target, so the first note after a reset does not ramp from an old
    // level.
    volumeCurrent = volumeTarget = base.volume;
}

//==============================================================================
double SubEngine::oscillator (double ph, double increment, int w) const noexcept
{
    // At most half a cycle, so that the two correction zones of blep cannot overlap.
    const double t = std::min (increment, 0.5);
    if (w == 4)
        return 2.0 * ph - 1.0 - blep (ph, t);
    if (w == 1 || w == 3)
    {
        // The square also jumps at half a cycle, so the second correction uses the phase moved by
        // 0.5 and wrapped. At phase 0 the sum is 1 - 1 - 0 = 0, the middle of the rising edge.
        double shifted = ph + 0.5;
        shifted -= std::floor (shifted);
        return (ph < 0.5 ? 1.0 : -1.0) + blep (ph, t) - blep (shifted, t);
    }
    return std::sin (twoPi * ph);
}

// Filters, drives and removes DC from one sample. All memory is in f, so the main voice and each
// tail must pass their own, and call once per sample.
double SubEngine::shape (double y, Filter& f, const BlockCoefficients& k) const noexcept
{
    if (k.filterOn)
    {
        // Two low-pass stages in series, the second fed with the output of the first. The
        // coefficients are shared, but each stage keeps its own pair of states.
        const double a[2][3] = {{k.a1, k.a2, k.a3}, {k.b1, k.b2, k.b3}};
        for (int stage = 0; stage < 2; ++stage)
        {
            auto& s = f.s[stage];
            const double m1 = a[stage][0] * s[0] + a[stage][1] * (y - s[1]);
            const double m2 = s[1] + a[stage][1] * s[0] + a[stage][2] * (y - s[1]);
            s[0] = 2.0 * m1 - s[0];
            s[1] = 2.0 * m2 - s[1];
            y = m2;
        }
    }
    if (k.driveOn)
        y = std::tanh (y * k.driveGain);
    // The DC remover runs even with filter and drive off. It passes changes in the input and lets
    // a constant level leak away.
    const double out = dcCoefficient * f.dcOut + y - f.dcIn;
    f.dcIn = y;
    f.dcOut = out;
    return out;
}

// Advances the active tails by one sample, so it must run exactly once per output sample. Velocity
// and envelope level are already in each gain; the caller applies the volume.
double SubEngine::tailSum (const BlockCoefficients& k) noexcept
{
    double sum = 0.0;
    for (auto& t : tails)
    {
        if (!t.active)
            continue;
        const double y = shape (oscillator (t.phase, t.increment, k.waveform), t.filter, k);
        t.phase += t.increment;
        if (t.phase >= 1.0)
            t.phase -= std::floor (t.phase);
        // Raised-cosine fade: the factor is 1 at counter 0, 0.5 halfway and close to 0 at the last
        // sample.
        sum += y * t.gain * (std::cos (juce::MathConstants<double>::pi * t.counter / tailLength) + 1.0) * 0.5;
        if (++t.counter >= tailLength)
        {
            t.active = false;
            --activeTails;
        }
    }
    return sum;
}

// Linear ramp towards the target; min and max stop it from overshooting on the last step.
void SubEngine::stepVolume() noexcept
{
    if (volumeCurrent < volumeTarget)
        volumeCurrent = std::min (volumeTarget, volumeCurrent + volumeStep);
    else if (volumeCurrent > volumeTarget)
        volumeCurrent = std::max (volumeTarget, volumeCurrent - volumeStep);
}

// Adds samples start to end - 1 to what the buffer already holds, the same value on each channel.
// An empty or reversed range renders nothing.
void SubEngine::renderSegment (juce::AudioBuffer<float>& output, int start, int end, const BlockCoefficients& k) noexcept
{
    const int channels = std::min (32, output.getNumChannels());
    for (int i = start; i < end; ++i)
    {
        // The envelope has to advance before the idle test, since this very step may end the note.
        const double e = envelope.nextSample();
        double out = 0.0;
        if (envelope.isIdle())
        {
            // With no current note, the next noteOn starts at its own pitch instead of gliding.
            currentNote = -1;
            if (activeTails == 0)
                return;
            stepVolume();
            out = tailSum (k) * volumeCurrent;
        }
        else
        {
            const double c = k.portamentoCoefficient;
            // One-pole glide towards the target. A coefficient of 0 jumps there at once.
            currentFrequency = (1.0 - c) * targetFrequency + c * currentFrequency;
            pitchEnvLevel *= k.pitchEnvCoefficient;
            // Envelope amount is in semitones and bend in cents: an amount of 12 at level 0.5
            // gives 600 cents, a ratio of about 1.414. Below 0.01 cents the costly power is
            // skipped.
            const double cents = live.pitchEnvAmount * pitchEnvLevel * 100.0 + pitchBendCents;
            const double ratio = std::abs (cents) < 0.01 ? 1.0 : std::pow (2.0, cents / 1200.0);
            // Waveforms 2 and 3 are the sine and square an octave lower.
            const double octave = (k.waveform == 2 || k.waveform == 3) ? 0.5 : 1.0;
            phaseIncrement = std::min (0.49 * sampleRate, ratio * currentFrequency * octave) / sampleRate;
            double y = oscillator (phase, phaseIncrement, k.waveform);
            phase += phaseIncrement;
            if (phase >= 1.0)
                phase -= std::floor (phase);
            y = shape (y, filter, k);
            stepVolume();
            const double vs = live.velSensitivity;
            // Sensitivity blends between full level and velocity: at sensitivity 0.5 and velocity
            // 0.5 the factor is 0.75.
            out = y * e * (vs * velocity + (1.0 - vs)) * volumeCurrent;
            if (activeTails > 0)
                out += tailSum (k) * volumeCurrent;
        }
        for (int ch = 0; ch < channels; ++ch)
            output.addSample (ch, i, (float)out);
    }
}

void SubEngine::render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const int n = output.getNumSamples();
    BlockCoefficients k;
    k.waveform = juce::jlimit (0, 4, waveform);
    // Bypassing still leaves 2 ms ramps at full sustain, so notes do not start and stop with a
    // hard edge.
    if (ampEnvBypass)
        envelope.setParameters (0.002f, 0.0f, 1.0f, 0.002f);
    else
        envelope.setParameters (live.attack, live.decay, live.sustain, live.release);
    k.filterOn = !filterBypass;
    if (filterBypass)
    {
        // The filter states are zeroed while bypassed, so switching back on does not replay old
        // signal. The DC memory is kept, because the remover goes on running and would jump if it
        // were cleared.
        filter = Filter {{}, filter.dcIn, filter.dcOut};
        for (auto& t : tails)
            t.filter = Filter {{}, t.filter.dcIn, t.filter.dcOut};
    }
    k.pitchEnvCoefficient = std::exp (-1.0 / (std::max (live.pitchEnvDecay, 0.001f) * sampleRate));
    k.portamentoCoefficient = live.portamentoTime > 0.001f ? std::exp (-1.0 / (live.portamentoTime * sampleRate)) : 0.0;

    const double touch = juce::jlimit (0.0, 1.0, (double)std::max (aftertouch, channelPressure) + modWheel);
    // Pressure and mod wheel together open the filter by up to two octaves: 200 Hz becomes 800 Hz
    // at full touch. The upper limit stays under half the sample rate, where the tangent below
    // would blow up.
    const double cutoff = juce::jlimit (20.0, 0.49 * sampleRate, live.filterCutoff * std::pow (2.0, 2.0 * touch));
    const double g = std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
    const double k1 = 1.8477590650225735;
    k.a1 = 1.0 / (g * (g + k1) + 1.0);
    k.a2 = g * k.a1;
    k.a3 = g * k.a2;
    // Resonance acts on the second stage alone, cutting its damping from about 0.77 at 0 to about
    // 0.05 at 1.
    const double k2 = 1.0 / (1.3065629648763766 + 18.7 * live.filterResonance);
    k.b1 = 1.0 / (g * (g + k2) + 1.0);
    k.b2 = g * k.b1;
    k.b3 = g * k.b2;
    k.driveGain = 1.0 + 9.0 * live.drive;
    k.driveOn = live.drive > 0.001f;
    volumeTarget = live.volume;

    // The output counts as written even when no note sounds in this block.
    for (int ch = 0; ch < std::min (32, output.getNumChannels()); ++ch)
        output.getWritePointer (ch);

    int position = 0;
    for (const auto metadata : midi)
    {
        // Positions are clamped to the block, and the max below keeps time from running backwards,
        // so no stretch is rendered twice.
        const int at = juce::jlimit (0, n, metadata.samplePosition);
        renderSegment (output, position, at, k);
        position = std::max (position, at);
        handleMidi (metadata.getMessage());
    }
    renderSegment (output, position, n, k);

    for (auto* f : {&filter})
    {
        for (auto& stage : f->s)
            for (auto& v : stage)
                v = flush (v);
        f->dcIn = flush (f->dcIn);
        f->dcOut = flush (f->dcOut);
    }
    for (auto& t : tails)
    {
        for (auto& stage : t.filter.s)
            for (auto& v : stage)
                v = flush (v);
        t.filter.dcIn = flush (t.filter.dcIn);
        t.filter.dcOut = flush (t.filter.dcOut);
    }
    pitchEnvLevel = flush (pitchEnvLevel);
}

//==============================================================================
void SubEngine::removeHeld (int note) noexcept
{
    // Compacts both arrays in place and keeps their order, so the last entry remains the most
    // recently pressed key.
    int w = 0;
    for (int r = 0; r < numHeld; ++r)
        if (heldNotes[r] != note)
        {
            heldNotes[w] = heldNotes[r];
            heldVelocities[w] = heldVelocities[r];
            ++w;
        }
    numHeld = w;
}

void SubEngine::noteOn (int note, float v) noexcept
{
    // A restruck key is down again, so its pending release must go, or lifting the pedal would end
    // it. The shift picks the word and the mask the bit: note 69 is bit 5 of word 1.
    pedalHeld[note >> 6] &= ~(std::uint64_t (1) << (note & 63));
    removeHeld (note);
    // With 16 keys held, a further note still sounds but is not remembered as one to return to.
    if (numHeld < 16)
    {
        heldNotes[numHeld] = note;
        heldVelocities[numHeld] = v;
        ++numHeld;
    }
    const bool legato = currentNote >= 0 && envelope.getLevel() > 0.001;
    const bool makeTail = currentNote >= 0 && !envelope.isIdle();
    // Velocity and level of the old sound are read before they are overwritten, as the tail gain
    // needs them.
    const float oldVelocity = velocity;
    const double oldLevel = envelope.getLevel();

    currentNote = note;
    targetFrequency = 440.0 * std::pow (2.0, (note - 69) / 12.0);
    aftertouch = 0.0f;
    velocity = v;
    pitchEnvLevel = 1.0;

    if (legato)
    {
        // Legato leaves currentFrequency alone so that it glides. Without phase retrigger the
        // oscillator and filter also run on unbroken, so no tail is needed.
        envelope.noteOn();
        if (!phaseRetrigger)
            return;
    }
    else
    {
        currentFrequency = targetFrequency;
        envelope.noteOn();
    }

    if (makeTail)
    {
        const float vs = live.velSensitivity;
        const float gain = (float)((vs * oldVelocity + (1.0f - vs)) * oldLevel);
        if (gain > 1e-6f)
        {
            Tail* slot = nullptr;
            for (auto& t : tails)
                if (!t.active)
                {
                    slot = &t;
                    break;
                }
            if (slot == nullptr)
            {
                // All slots are busy, so the tail that has faded the most is replaced. The active
                // count stays the same, as that slot was already counted.
                double quietest = 0.0;
                for (auto& t : tails)
                {
                    const double faded =
                        t.gain * (std::cos (juce::MathConstants<double>::pi * t.counter / tailLength) + 1.0) * 0.5;
                    if (slot == nullptr || faded < quietest)
                    {
                        slot = &t;
                        quietest = faded;
                    }
                }
            }
            else
            {
                ++activeTails;
            }
            // The tail continues from the exact filter memory, phase and pitch of the voice, so
            // this copy must precede the phase and filter resets below.
            slot->filter = filter;
            slot->phase = phase;
            slot->increment = phaseIncrement;
            slot->gain = gain;
            slot->counter = 0;
            slot->active = true;
        }
    }
    phase = phaseRetrigger ? live.phaseOffset : 0.0;
    filter.clear();
}

// With the pedal down the release is only marked and the key stays in the held list. Otherwise
// releasing the sounding key returns to the latest one still held, without restarting the
// envelope: hold 40, play 47, release 47, and the pitch goes back to 40.
void SubEngine::noteOff (int note) noexcept
{
    if (pedalDown)
    {
        pedalHeld[note >> 6] |= std::uint64_t (1) << (note & 63);
        return;
    }
    removeHeld (note);
    if (note != currentNote)
        return;
    if (numHeld > 0)
    {
        currentNote = heldNotes[numHeld - 1];
        targetFrequency = 440.0 * std::pow (2.0, (currentNote - 69) / 12.0);
        velocity = heldVelocities[numHeld - 1];
        aftertouch = 0.0f;
        return;
    }
    envelope.noteOff();
}

// Needs pedalDown to be false already, or noteOff would just set each bit again.
void SubEngine::releasePedalHeld() noexcept
{
    for (int note = 0; note < 128; ++note)
        if ((pedalHeld[note >> 6] >> (note & 63)) & 1)
        {
            pedalHeld[note >> 6] &= ~(std::uint64_t (1) << (note & 63));
            noteOff (note);
        }
}

void SubEngine::handleMidi (const juce::MidiMessage& m) noexcept
{
    // JUCE by default reports a note-on with velocity 0 as a note-off, so it lands in the second
    // branch. The pitch wheel spans 200 cents either way, with 8192 as the centre.
    if (m.isNoteOn())
        noteOn (m.getNoteNumber(), m.getVelocity() / 127.0f);
    else if (m.isNoteOff())
        noteOff (m.getNoteNumber());
    else if (m.isPitchWheel())
        pitchBendCents = (m.getPitchWheelValue() - 8192) / 8192.0f * 200.0f;
    else if (m.isChannelPressure())
        channelPressure = m.getChannelPressureValue() / 127.0f;
    else if (m.isAftertouch())
    {
        // Key pressure counts for the sounding note alone; pressure on other held keys is ignored.
        if (m.getNoteNumber() == currentNote)
            aftertouch = m.getAfterTouchValue() / 127.0f;
    }
    else if (m.isController())
    {
        const int number = m.getControllerNumber(), value = m.getControllerValue();
        if (number == 1)
            modWheel = value / 127.0f;
        else if (number == 64)
        {
            // Only the change from down to up releases notes, so repeated low pedal values do
            // nothing.
            const bool wasDown = pedalDown;
            pedalDown = value >= 64;
            if (wasDown && !pedalDown)
                releasePedalHeld();
        }
        else if (number == 120)
            resetVoice();
        else if (number == 121)
        {
            pitchBendCents = modWheel = channelPressure = aftertouch = 0.0f;
            pedalDown = false;
            releasePedalHeld();
        }
        else if (number == 123)
        {
            // Emptying the held list first means the ending note has no older key to return to.
            // With the pedal down, the sounding note is marked instead and ends when the pedal
            // lifts.
            numHeld = 0;
            pedalHeld[0] = pedalHeld[1] = 0;
            if (currentNote >= 0)
            {
                if (pedalDown)
                    pedalHeld[currentNote >> 6] |= std::uint64_t (1) << (currentNote & 63);
                else
                    envelope.noteOff();
            }
        }
    }
}

//==============================================================================
void SubEngine::setState (const juce::var& state)
{
    // Anything but an object leaves the settings untouched. In an object, a missing property takes
    // its default instead of keeping the current value.
    if (!state.isObject())
        return;
    const int version = Virodad::readJsonInt (state, "stateVersion", 1);
    float decay = Virodad::readJsonFloat (state, "decay", 0.3f);
    // An old decay of 0.3 becomes about 2.76, and 1.0 becomes 9.21, later limited to 5. A missing
    // decay is not scaled, since the default is already in the new unit.
    if (version <= 1 && state.hasProperty ("decay"))
        decay *= 9.210340371976182f; // older states gave a time constant, not the time to -80 dB
    waveform = juce::jlimit (0, 4, Virodad::readJsonInt (state, "waveform", 0));

    // Into the target's range; text that reads as infinite or NaN gives the default.
    const auto read = [this, &state] (const char* id, float defaultValue)
    {
        const float v = Virodad::readJsonFloat (state, id, defaultValue);
        // The lookup result is used directly as an index, so id must be a name registered in the
        // constructor.
        const auto& t = getModulationTargets()[(size_t)findModulationTarget (id)];
        return std::isfinite (v) ? juce::jlimit (t.minimum, t.maximum, v) : defaultValue;
    };
    const Params defaults;
    base.attack = read ("attack", defaults.attack);
    base.decay = std::isfinite (decay) ? juce::jlimit (0.01f, 5.0f, decay) : defaults.decay;
    base.sustain = read ("sustain", defaults.sustain);
    base.release = read ("release", defaults.release);
    base.filterCutoff = read ("filterCutoff", defaults.filterCutoff);
    base.filterResonance = read ("filterResonance", defaults.filterResonance);
    base.drive = read ("drive", defaults.drive);
    // Volume is read separately because a state may hold up to 2, while its modulation target ends
    // at 1.
    const float volume = Virodad::readJsonFloat (state, "volume", defaults.volume);
    base.volume = std::isfinite (volume) ? juce::jlimit (0.0f, 2.0f, volume) : defaults.volume;
    base.pitchEnvAmount = read ("pitchEnvAmount", defaults.pitchEnvAmount);
    base.pitchEnvDecay = read ("pitchEnvDecay", defaults.pitchEnvDecay);
    base.portamentoTime = read ("portamentoTime", defaults.portamentoTime);
    base.velSensitivity = read ("velSensitivity", defaults.velSensitivity);
    base.phaseOffset = read ("phaseOffset", defaults.phaseOffset);

    filterBypass = Virodad::readJsonBool (state, "filterBypass", false);
    filterEnvBypass = Virodad::readJsonBool (state, "filterEnvBypass", false);
    ampEnvBypass = Virodad::readJsonBool (state, "ampEnvBypass", false);
    pitchEnvBypass = Virodad::readJsonBool (state, "pitchEnvBypass", false);
    phaseRetrigger = Virodad::readJsonBool (state, "phaseRetrigger", true);
    presetName.set (Virodad::readJsonString (state, "presetName", {}));
}

// Saves base values, so momentary modulation is not stored. Bypass flags are written only when
// set, matching the false that setState assumes for missing ones.
juce::var SubEngine::getState()
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("waveform", waveform);
    o->setProperty ("attack", base.attack);
    o->setProperty ("decay", base.decay);
    o->setProperty ("sustain", base.sustain);
    o->setProperty ("release", base.release);
    o->setProperty ("filterCutoff", base.filterCutoff);
    o->setProperty ("filterResonance", base.filterResonance);
    o->setProperty ("drive", base.drive);
    o->setProperty ("volume", base.volume);
    o->setProperty ("pitchEnvAmount", base.pitchEnvAmount);
    o->setProperty ("pitchEnvDecay", base.pitchEnvDecay);
    o->setProperty ("portamentoTime", base.portamentoTime);
    o->setProperty ("velSensitivity", base.velSensitivity);
    o->setProperty ("phaseRetrigger", phaseRetrigger);
    o->setProperty ("phaseOffset", base.phaseOffset);
    if (filterBypass)
        o->setProperty ("filterBypass", true);
    if (filterEnvBypass)
        o->setProperty ("filterEnvBypass", true);
    if (ampEnvBypass)
        o->setProperty ("ampEnvBypass", true);
    if (pitchEnvBypass)
        o->setProperty ("pitchEnvBypass", true);
    // Marks decay as being in the new unit, so that setState does not scale it again.
    o->setProperty ("stateVersion", 2);
    o->setProperty ("presetName", presetName.get());
    return o;
}
