/*
 * Rewrites a block's MIDI so that a played note becomes one scale note or a strummed chord.
 * renderMidi walks the incoming events into output: generateForNoteOn builds the notes and passes
 * them on with the key's chord record, and release later undoes what that record holds. Notes not
 * yet due wait in voices.pending, with times counted from the start of the current block.
 * voices.sounding counts how many chords hold a pitch, so the records, the queue and the counts
 * must be cleared together, which forgetNotes does.
 */
#include "effects/processors/ScaleChordMidiProcessor.h"

#include "effects/framework/NoteHash.h"

#include <algorithm>
#include <cmath>

ScaleChordMidiProcessor::ScaleChordMidiProcessor() : chords (16 * 128)
{
    // Both queues get their full capacity here because they are swapped in renderMidi; up to
    // maxQueued entries then fit without the vectors reallocating.
    voices.pending.reserve (maxQueued);
    nextPending.reserve (maxQueued);
    addModulatableParameter ("richness", &richness, 0.0f, 1.0f);
    addModulatableParameter ("bassOctaves", &bassOctaves, 0.0f, 2.0f);
    addModulatableParameter ("strumMs", &strumMs, 0.0f, 1000.0f);
    addModulatableParameter ("humanizeMs", &humanizeMs, 0.0f, 40.0f);
}

void ScaleChordMidiProcessor::prepareToPlay (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    forgetNotes();
    noteCounter = 0;
    output.ensureSize (8192);
    reserveReleaseBuffer (8192);
}

void ScaleChordMidiProcessor::reset()
{
    forgetNotes();
    noteCounter = 0;
    requestRelease();
}

// Clears the bookkeeping only and writes no note-offs, so a caller has to see to notes that are
// still sounding.
void ScaleChordMidiProcessor::forgetNotes()
{
    voices.pending.clear();
    nextPending.clear();
    for (auto& c : chords)
        c = {};
    voices.sounding.fill (0);
    activeChords = 0;
}

void ScaleChordMidiProcessor::applyPendingState()
{
    // The exchange consumes the flag, so the state overwrites the modulatable values once per
    // update and leaves them alone in other blocks.
    if (!pendingStateDirty.exchange (false))
        return;
    const auto& s = acquireLatestState();
    richness = s.richness;
    bassOctaves = (float)s.bassOctaves;
    strumMs = s.strumMs;
    humanizeMs = s.humanizeMs;
}

void ScaleChordMidiProcessor::renderMidi (juce::MidiBuffer& midi, double, double, int n)
{
    if (n <= 0 || (voices.pending.empty() && activeChords == 0 && midi.isEmpty()))
        return;

    const auto& st = acquireLatestState();
    auto finiteOr0 = [] (float v, float hi) { return std::isfinite (v) ? juce::jlimit (0.0f, hi, v) : 0.0f; };
    // The modulatable floats are limited again before use: a non-finite value becomes 0, and
    // bassOctaves is rounded, so 1.4 gives one octave and 1.6 gives two.
    const Settings s{st.rootKey,
                     st.scale,
                     st.mode,
                     std::isfinite (bassOctaves) ? juce::jlimit (0, 2, (int)std::lround (bassOctaves)) : 0,
                     finiteOr0 (richness, 1.0f),
                     finiteOr0 (strumMs, 1000.0f),
                     finiteOr0 (humanizeMs, 40.0f)};
    output.clear();

    for (const auto meta : midi)
    {
        const auto m = meta.getMessage();
        const int e = meta.samplePosition;
        const int c = juce::jlimit (1, 16, m.getChannel());
        if (m.isNoteOn())
            generateForNoteOn (m, e, n, output, s);
        else if (m.isNoteOff())
        {
            const int k = m.getNoteNumber();
            // A key without a record passes its note-off through only if no chord holds that
            // pitch; otherwise it would cut off a shared chord tone.
            if (chord (c, k).active)
                release (c, k, m.getVelocity(), e, n);
            else if (soundingCount (c, k) == 0)
                output.addEvent (m, e);
        }
        else if (m.isController() && (m.getControllerNumber() == 120 || m.getControllerNumber() == 123))
        {
            // Controllers 120 and 123 are All Sound Off and All Notes Off. Queued strum notes must
            // go too, or they would start after the message.
            forgetNotes();
            output.addEvent (m, e);
        }
        else
        {
            output.addEvent (m, e);
        }
    }

    // The queue is flushed after the incoming events, so a note-off in this block can still cancel
    // a later note. Notes beyond the block are rebased: due 700 in a 512-sample block becomes 188
    // in the next.
    nextPending.clear();
    for (const auto& p : voices.pending)
    {
        if (p.due < n)
            writeNoteOn (p.message, p.due, n);
        else
            nextPending.push_back ({p.message, p.due - n, p.id});
    }
    voices.pending.swap (nextPending);
    midi.swapWith (output);
}

void ScaleChordMidiProcessor::generateForNoteOn (const juce::MidiMessage& noteOn, int e, int n, juce::MidiBuffer& out,
                                                 const Settings& s)
{
    const int c = juce::jlimit (1, 16, noteOn.getChannel());
    const int k = juce::jlimit (0, 127, noteOn.getNoteNumber());
    const int v = noteOn.getVelocity();
    auto& rec = chord (c, k);
    // A repeated note-on for a held key releases the old chord first; overwriting its record would
    // lose the notes it still has to end.
    if (rec.active)
        release (c, k, 0, e, n);
    rec = {};
    rec.active = true;
    ++activeChords;
    const auto m = (std::uint32_t)noteCounter++;

    // The running counter gives repeats of the same key different variations, while zeroing it on
    // reset makes a sequence repeatable.
    const auto seed =
        noteHashMix (((std::uint32_t)c * 0xC2B2AE3Du) ^ (m * 0x9E3779B1u) ^ ((std::uint32_t)k * 0x85EBCA77u));
    const float hf = juce::jlimit (0.0f, 1.0f, s.humanizeMs / 40.0f);
    const auto& sc = scaleChordScales[(size_t)s.scale];
    const bool snapMode = s.mode == 1;

    std::array<int, 8> notes{};
    int count = 0, bassCount = 0;
    const int h = snapToScale (k, s.rootKey, s.scale);
    if (snapMode)
        notes[(size_t)count++] = h;
    else
    {
        // The second modulo keeps the pitch class positive below the root: h = 2 with root 5 gives
        // -3, then 9. The floor used for base likewise rounds down, giving -7 here.
        const int p = ((h - s.rootKey) % 12 + 12) % 12;
        int w = 0;
        for (int i = 1; i < sc.size; ++i)
            if (std::abs (p - sc.semitones[(size_t)i]) < std::abs (p - sc.semitones[(size_t)w]))
                w = i;
        const int base = s.rootKey + 12 * (int)std::floor ((h - s.rootKey) / 12.0);
        // Stepping by two degrees, a span of 4, 6 or 8 gives three, four or five tones.
        const int span = s.richness > 0.66f ? 8 : s.richness > 0.33f ? 6 : 4;

        std::array<int, 5> tones{};
        int toneCount = 0;
        for (int i = w; i - w <= span && toneCount < 5; i += 2)
        {
            // Degrees past the end of the scale wrap into the next octave. In C major, key 69 has
            // w = 5 and base 60, so degrees 5, 7 and 9 give 69, 72 and 76.
            const int tone = juce::jlimit (0, 127, sc.semitones[(size_t)(i % sc.size)] + (i / sc.size) * 12 + base);
            // Tones limited to 127 can coincide; the repeat is dropped so that one chord doesn't
            // hold the same pitch twice.
            if (toneCount > 0 && tones[(size_t)toneCount - 1] == tone)
                continue;
            tones[(size_t)toneCount++] = tone;
        }
        // Runs from the deepest octave up, so the strum starts at the lowest note. Bass notes
        // below 0 are left out.
        for (int b = s.bassOctaves; b >= 1; --b)
            if (tones[0] - 12 * b >= 0)
                notes[(size_t)count++] = tones[0] - 12 * b;
        bassCount = count;
        for (int i = 0; i < toneCount && count < 8; ++i)
            notes[(size_t)count++] = tones[(size_t)i];
    }

    const int strumStep = (int)std::round (s.strumMs * 0.001 * sampleRate);
    for (int j = 0; j < count; ++j)
    {
        const auto salt = (std::uint32_t)j * 0x596F0DDFu;
        float base = (float)v;
        if (!snapMode)
        {
            const int toneIndex = j - bassCount;
            if (j < bassCount)
                base = (float)v * 0.9f;
            else if (toneIndex == 3 || toneIndex == 4)
                base = (float)v * 0.85f;
        }
        const float r = noteHashBipolar (noteHashDraw (seed, salt));
        const float velocity = juce::jlimit (1.0f, 127.0f, base + r * 0.1f * base * hf);
        const float r2 = noteHashUnit (noteHashDraw (seed, salt + 0x5BC377C0u));
        const int delay = (int)std::round (r2 * s.humanizeMs * 0.001 * sampleRate);
        // Bass notes take strum steps too. At 48000 Hz, 20 ms is 960 samples, so the third note is
        // due 1920 samples after the key, plus its humanize delay.
        const int due = e + delay + (snapMode ? 0 : j * strumStep);

        if (!Virodad::scaleChordEmitNoteOn (voices, rec, c, notes[(size_t)j], velocity, e, due, n, out))
            break;
    }
}

// Requires an active record, since it lowers activeChords unconditionally. Notes still queued are
// settled first, then the pitch counts decide which note-offs go out.
void ScaleChordMidiProcessor::release (int c, int k, int velocity, int e, int n)
{
    auto& rec = chord (c, k);
    for (int i = 0; i < rec.count; ++i)
    {
        const int note = rec.notes[(size_t)i];
        const int id = rec.ids[(size_t)i];
        if (id == -1)
            continue;
        if (id != 0)
        {
            auto& pending = voices.pending;
            auto it = std::find_if (pending.begin(), pending.end(),
                                    [id] (const Virodad::PendingChordNote& p) { return p.id == id; });
            if (it != pending.end())
            {
                // A queued note due before the note-off has to sound, so its note-on is written
                // now and the code falls through to end it. One due at or after it is dropped with
                // no note-off.
                const bool started = it->due < e;
                if (started)
                    writeNoteOn (it->message, it->due, n);
                pending.erase (it);
                if (!started)
                    continue;
            }
        }
        auto& count = soundingCount (c, note);
        // With two chords holding note 64, the first release lowers the count to 1 silently and
        // the second sends the note-off.
        if (count >= 2)
            --count;
        else
        {
            count = 0;
            output.addEvent (juce::MidiMessage::noteOff (c, note, (juce::uint8)velocity), e);
        }
    }
    rec = {};
    --activeChords;
}
