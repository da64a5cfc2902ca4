/*
 * Replaces played notes with a stepped pattern built from the keys being held. renderMidi walks
 * the block's events in order: runSteps first plays the time up to an event, then trackHeldNote
 * applies it, so a key change takes effect at its own sample. Key and octave changes only raise
 * rebuildPattern, and runSteps rebuilds the pattern when it next runs with keys held. The step and
 * gate counters are in samples and carry over from block to block, so steps need not line up with
 * block edges.
 */
#include "effects/processors/ArpeggiatorMidiProcessor.h"

#include <algorithm>
#include <cmath>

ArpeggiatorMidiProcessor::ArpeggiatorMidiProcessor()
{
    // These capacities are also limits: trackHeldNote inserts only while there is room and
    // runSteps stops at maxPattern, so neither list has to grow during rendering.
    held.reserve (2048);
    pattern.reserve (maxPattern);
    sounding.reserve (maxPattern);
    addModulatableParameter ("rateMs", &rateMs, 10.0f, 1000.0f);
    addModulatableParameter ("syncDivision", &syncDivision, 0.0f, 7.0f);
    addModulatableParameter ("octaveRange", &octaveRange, 1.0f, 4.0f);
}

void ArpeggiatorMidiProcessor::prepareToPlay (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    held.reserve (2048);
    pattern.reserve (maxPattern);
    sounding.reserve (maxPattern);
    output.ensureSize (8192);
    reserveReleaseBuffer (8192);
    reset();
}

void ArpeggiatorMidiProcessor::reset()
{
    held.clear();
    forgetNotes();
    lastGroove = -1;
    lastOctaveRange = -1;
    randomState = 12345u;
    // What was sounding gets its note-offs at the start of the next block.
    requestRelease();
}

// The sounding list is dropped here without writing note-offs, which is why reset() follows up
// with requestRelease().
void ArpeggiatorMidiProcessor::forgetNotes()
{
    // The held keys stay (a loop wrap does not lift them); the clock rewinds.
    pattern.clear();
    sounding.clear();
    stepIndex = samplesToNextStep = gateLeft = grooveStep = 0;
    directionUp = true;
    restart = true;
    rebuildPattern.store (true);
}

void ArpeggiatorMidiProcessor::applyPendingState()
{
    // The flag is cleared before the state is read, so an update that arrives in between raises it
    // again and is picked up on the next call.
    if (!pendingStateDirty.exchange (false))
        return;
    const auto& s = acquireLatestState();
    rateMs = s.rateMs;
    syncDivision = (float)s.syncDivision;
    octaveRange = (float)s.octaveRange;
}

void ArpeggiatorMidiProcessor::renderMidi (juce::MidiBuffer& midi, double bpm, double, int n)
{
    if (n <= 0)
        return;
    output.clear();

    Block b;
    b.state = acquireLatestState();
    // The modulated floats are made finite, rounded and clamped in the block's copy only. An
    // octaveRange of 2.6 plays as 3, and a syncDivision held to 0 to 7 can index the division
    // table.
    b.state.rateMs = std::isfinite (rateMs) ? juce::jlimit (10.0f, 1000.0f, rateMs) : 150.0f;
    b.state.syncDivision = std::isfinite (syncDivision) ? juce::jlimit (0, 7, (int)std::lround (syncDivision)) : 3;
    b.state.octaveRange = std::isfinite (octaveRange) ? juce::jlimit (1, 4, (int)std::lround (octaveRange)) : 2;
    b.bpm = bpm;
    b.numSamples = n;

    // Modulation can change the range without any state update, so the rounded value is compared
    // in every block.
    if (b.state.octaveRange != lastOctaveRange)
    {
        lastOctaveRange = b.state.octaveRange;
        rebuildPattern.store (true);
    }
    if (b.state.groove != lastGroove)
    {
        lastGroove = b.state.groove;
        grooveStep = 0;
    }

    int last = 0;
    for (const auto meta : midi)
    {
        const auto m = meta.getMessage();
        // A position equal to n is allowed for the time walk, but an event written to the output
        // must lie within 0 to n - 1.
        const int q = juce::jlimit (0, n, meta.samplePosition);
        runSteps (last, q, b);
        last = q;
        trackHeldNote (m);
        if (!m.isNoteOn() && !m.isNoteOff())
            output.addEvent (m, juce::jlimit (0, n - 1, q));
    }
    runSteps (last, n, b);
    midi.swapWith (output);
}

void ArpeggiatorMidiProcessor::trackHeldNote (const juce::MidiMessage& m)
{
    if (m.isNoteOn())
    {
        const int k = m.getNoteNumber(), c = juce::jlimit (1, 16, m.getChannel());
        // Held keys stay sorted by note, then channel. The pattern therefore rises in pitch within
        // each octave pass without a sort of its own.
        auto it = std::lower_bound (held.begin(), held.end(), std::make_pair (k, c),
                                    [] (const Held& h, auto key)
                                    { return h.note != key.first ? h.note < key.first : h.channel < key.second; });
        if (it != held.end() && it->note == k && it->channel == c)
        {
            // The same key pressed twice is one entry with a count, so it takes two note-offs to
            // remove it. The newest velocity wins.
            ++it->count;
            it->velocity = m.getVelocity();
        }
        else if (held.size() < held.capacity())
        {
            held.insert (it, {k, c, 1, m.getVelocity()});
        }
        rebuildPattern.store (true);
    }
    else if (m.isNoteOff())
    {
        const int k = m.getNoteNumber(), c = juce::jlimit (1, 16, m.getChannel());
        auto it =
            std::find_if (held.begin(), held.end(), [k, c] (const Held& h) { return h.note == k && h.channel == c; });
        if (it == held.end())
            return;
        if (it->count >= 2)
            --it->count;
        else
            held.erase (it);
        rebuildPattern.store (true);
    }
    else if (m.isController() && (m.getControllerNumber() == 120 || m.getControllerNumber() == 123))
    {
        // Controllers 120 and 123 drop the keys of every channel, not just the message's own.
        // renderMidi still passes the message on.
        held.clear();
        rebuildPattern.store (true);
    }
}

void ArpeggiatorMidiProcessor::flushPendingNoteOffs (int at, int n)
{
    for (const auto& s : sounding)
        output.addEvent (juce::MidiMessage::noteOff (s.channel, s.note, (juce::uint8)0), juce::jlimit (0, n - 1, at));
    sounding.clear();
    gateLeft = 0;
}

void ArpeggiatorMidiProcessor::start (const PatternNote& p, float velocityScale, int at, int n)
{
    Virodad::arpEmitNoteOn (sounding, output, {p.note, p.channel, p.velocity}, velocityScale, at, n);
}

int ArpeggiatorMidiProcessor::nextIndex (int mode)
{
    const int n = (int)pattern.size();
    // After a restart the first step plays an end of the pattern without advancing: the top for
    // mode 1, the bottom for the others, including the random mode.
    if (restart)
    {
        restart = false;
        directionUp = true;
        stepIndex = mode == 1 ? n - 1 : 0;
        return stepIndex;
    }
    switch (mode)
    {
    case 1:
        stepIndex = stepIndex <= 0 ? n - 1 : stepIndex - 1;
        break;
    case 2:
        // Bounces without repeating the end notes: three notes play as 0, 1, 2, 1, 0, 1. A single
        // note is handled apart because it has no room to turn.
        if (n <= 1)
            stepIndex = 0;
        else if (directionUp)
        {
            if (++stepIndex >= n - 1)
            {
                stepIndex = n - 1;
                directionUp = false;
            }
        }
        else if (--stepIndex <= 0)
        {
            stepIndex = 0;
            directionUp = true;
        }
        break;
    case 3:
        // A xorshift generator, which would stay at zero forever if its state were zero, hence the
        // non-zero seed. reset() restores that seed, so the sequence repeats.
        randomState ^= randomState << 13;
        randomState ^= randomState >> 17;
        randomState ^= randomState << 5;
        stepIndex = (int)((randomState & 0x7FFFFFFFu) % (std::uint32_t)n);
        break;
    default:
        stepIndex = (stepIndex + 1) % n;
        break;
    }
    return stepIndex;
}

void ArpeggiatorMidiProcessor::runSteps (int from, int to, const Block& b)
{
    if (from >= to)
        return;
    const int n = b.numSamples;
    if (held.empty())
    {
        // With no key held the sounding notes end at once and the clock rewinds to zero, so the
        // next key starts a step on its own sample.
        flushPendingNoteOffs (from, n);
        directionUp = true;
        stepIndex = samplesToNextStep = grooveStep = 0;
        restart = true;
        return;
    }

    if (rebuildPattern.exchange (false))
    {
        pattern.clear();
        // Keys 60 and 64 over two octaves give 60, 64, 72, 76. Notes above 127 are left out, so
        // key 120 has no second octave.
        for (int i = 0; i < b.state.octaveRange; ++i)
            for (const auto& h : held)
                if (h.count > 0 && h.note + 12 * i < 128 && (int)pattern.size() < maxPattern)
                    pattern.push_back ({h.note + 12 * i, h.channel, h.velocity});
        if (!pattern.empty())
        {
            if (stepIndex >= (int)pattern.size())
                stepIndex = 0;
            // The order begins again after a rebuild, but samplesToNextStep is kept, so changing
            // keys in mid-phrase does not disturb the beat.
            restart = true;
        }
    }
    if (pattern.empty())
        return;

    const auto* groove = arpGrooveTemplate (b.state.groove);
    const double seconds = (b.state.tempoSync && b.bpm > 0.0)
                               ? 60.0 / b.bpm * arpSyncDivisions[(size_t)b.state.syncDivision].beatsPerStep
                               : b.state.rateMs / 1000.0;
    // At 44100 Hz a rateMs of 150 gives 6615 samples. At least one sample is needed, or the loop
    // below could not move on.
    const int stepSamples = juce::jmax (1, (int)std::round (seconds * sampleRate));

    while (from < to)
    {
        // An expired gate is closed before a new step begins, so at a shared sample the note-offs
        // are written ahead of the note-ons.
        if (!sounding.empty() && gateLeft <= 0)
            flushPendingNoteOffs (from, n);

        if (samplesToNextStep <= 0)
        {
            bool rest = false;
            float velocityScale = 1.0f, gateScale = 1.0f;
            if (groove != nullptr)
            {
                const auto& step = groove->steps[(size_t)grooveStep];
                grooveStep = (grooveStep + 1) % groove->stepCount;
                rest = !step.on;
                velocityScale = step.velocityScale;
                gateScale = step.gateScale * groove->gateScale;
            }
            if (rest)
                samplesToNextStep = stepSamples;
            else
            {
                flushPendingNoteOffs (from, n);
                if (groove != nullptr && groove->chord)
                    for (const auto& p : pattern)
                        start (p, velocityScale, from, n);
                else
                    start (pattern[(size_t)nextIndex (b.state.mode)], velocityScale, from, n);
                // The gate never outlasts its step: a scale of 0.5 on 6000 samples closes at 3000,
                // and a scale above 1 is held to 6000. This is why a rest has nothing left to
                // silence.
                gateLeft = juce::jlimit (1, stepSamples, (int)std::lround (stepSamples * gateScale));
                samplesToNextStep = stepSamples;
            }
        }

        // Jumps straight to the nearest of range end, next step or gate end. With 512 samples to
        // go, 6615 to the next step and 300 of gate, it moves 300, and the next pass writes the
        // note-offs. Both counters are above zero here, so the loop always advances.
        int advance = juce::jmin (to - from, samplesToNextStep);
        if (!sounding.empty())
        {
            advance = juce::jmin (advance, gateLeft);
            gateLeft -= advance;
        }
        samplesToNextStep -= advance;
        from += advance;
    }
}
