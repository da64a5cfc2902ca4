/*
 * Rewrites each MIDI block into a separate buffer, moving notes later and changing their velocity
 * by hashed amounts. A note-on stores its offsets in stacks, and the matching note-off takes them
 * out so that it moves along. Events due after the block wait in pending, counted from the start
 * of the next block. Each render first plays out that queue, then handles the new events, and
 * finally swaps the result into the caller's buffer. Channel-wide note stops also remove delayed
 * note-ons.
 */
#include "effects/processors/HumanizerMidiProcessor.h"

#include "effects/framework/NoteHash.h"

#include <array>
#include <cmath>

namespace
{
constexpr int midiReserveBytes = 8192;

float limitedMs (float v, float hi) noexcept
{
    // Tested first because clamping would let NaN through; a non-finite amount counts as no
    // effect.
    return std::isfinite (v) ? juce::jlimit (0.0f, hi, v) : 0.0f;
}
} // namespace

HumanizerMidiProcessor::HumanizerMidiProcessor()
{
    // Neither queue grows beyond maxQueued, so with this reserve pushing doesn't allocate while
    // audio is running.
    pending.reserve (maxQueued);
    nextPending.reserve (maxQueued);
    addModulatableParameter ("timingAmount", &timingAmount, 0.0f, 1000.0f);
    addModulatableParameter ("timingShift", &timingShift, 0.0f, 1000.0f);
    addModulatableParameter ("velocityAmount", &velocityAmount, 0.0f, 100.0f);
    addModulatableParameter ("velocityShift", &velocityShift, -64.0f, 64.0f);
    addModulatableParameter ("lengthAmount", &lengthAmount, 0.0f, 1000.0f);
    addModulatableParameter ("lengthShift", &lengthShift, 0.0f, 1000.0f);
}

void HumanizerMidiProcessor::prepareToPlay (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    pending.clear();
    nextPending.clear();
    stacks.clear();
    noteCounter = 0;
    idle = false;
    output.ensureSize (midiReserveBytes);
    reserveReleaseBuffer (midiReserveBytes);
}

void HumanizerMidiProcessor::reset()
{
    forgetNotes();
    // The counter feeds the hash, so after a reset the same notes and seed draw the same amounts
    // again. forgetNotes alone leaves the sequence running.
    noteCounter = 0;
    requestRelease();
}

void HumanizerMidiProcessor::forgetNotes()
{
    // Queued note-ons never sounded; queued note-offs belong to notes the
    // release ends anyway.
    pending.clear();
    nextPending.clear();
    stacks.clear();
    idle = false;
}

void HumanizerMidiProcessor::applyPendingState()
{
    // Without a new state the live values stay alone, since copying every time would overwrite
    // modulation.
    if (!pendingStateDirty.exchange (false))
        return;
    const auto& s = acquireLatestState();
    timingAmount = s.timingAmount;
    timingShift = s.timingShift;
    velocityAmount = s.velocityAmount;
    velocityShift = (float)s.velocityShift;
    lengthAmount = s.lengthAmount;
    lengthShift = s.lengthShift;
}

void HumanizerMidiProcessor::queueOrWrite (const juce::MidiMessage& m, int t, int n)
{
    if (t < n)
        output.addEvent (m, t);
    else if ((int)pending.size() < maxQueued)
        pending.push_back ({m, t - n});
    else
        output.addEvent (m, n - 1);
}

void HumanizerMidiProcessor::renderMidi (juce::MidiBuffer& midi, double, double, int n)
{
    if (n <= 0)
        return;

    const std::uint32_t seed = (std::uint32_t)acquireLatestState().seed;
    const float tAmount = limitedMs (timingAmount, 1000.0f);
    const float tShift = limitedMs (timingShift, 1000.0f);
    const float lAmount = limitedMs (lengthAmount, 1000.0f);
    const float lShift = limitedMs (lengthShift, 1000.0f);
    const float vAmount = limitedMs (velocityAmount, 100.0f);
    const int vShift = std::isfinite (velocityShift) ? juce::jlimit (-64, 64, (int)std::lround (velocityShift)) : 0;

    // With nothing to change the buffer passes through as it is, but only once the queue is empty,
    // or waiting events would be stuck.
    if (tAmount == 0.0f && tShift == 0.0f && lAmount == 0.0f && lShift == 0.0f && vAmount == 0.0f && vShift == 0 &&
        pending.empty())
    {
        if (!idle)
        {
            // Notes aren't tracked while idle, so an old entry left here could later be given to
            // the wrong note-off.
            stacks.clear();
            idle = true;
        }
        return;
    }
    idle = false;
    output.clear();

    // Where each channel's first all-notes-off of the block lies (-1: none).
    std::array<int, 17> allOffAt;
    allOffAt.fill (-1);
    for (const auto meta : midi)
    {
        const auto& m = meta.getMessage();
        const int c = m.getChannel();
        if (c >= 1 && c <= 16 && allOffAt[(size_t)c] < 0 && m.isController() &&
            (m.getControllerNumber() == 120 || m.getControllerNumber() == 123))
            allOffAt[(size_t)c] = meta.samplePosition;
    }

    // The queue is aged before new events join it. Their waits already count from the next block,
    // so ageing them here too would subtract n twice.
    nextPending.clear();
    for (const auto& p : pending)
    {
        if (p.wait < n)
        {
            const int c = p.message.getChannel();
            const int cut = (c >= 1 && c <= 16) ? allOffAt[(size_t)c] : -1;
            // This note was played before the stop but would sound at or after it. Note-offs still
            // go out.
            if (p.message.isNoteOn() && cut >= 0 && p.wait >= cut)
                continue;
            output.addEvent (p.message, juce::jlimit (0, n - 1, p.wait));
        }
        else
        {
            // A wait of 700 in a block of 512 becomes 188.
            nextPending.push_back ({p.message, p.wait - n});
        }
    }
    pending.swap (nextPending);

    const double msToSamples = 0.001 * sampleRate;
    for (const auto meta : midi)
    {
        const auto m = meta.getMessage();
        const int e = meta.samplePosition;
        const int c = juce::jlimit (1, 16, m.getChannel());
        if (m.isNoteOn())
        {
            const int k = m.getNoteNumber();
            const int v = m.getVelocity();
            // The counter gives repeats of the same key different results, and the separate
            // constants below give velocity, delay and length their own draws.
            auto h = ((std::uint32_t)c * 0xC2B2AE3Du) ^ (seed * 0x9E3779B1u) ^ ((std::uint32_t)k * 0x85EBCA77u) ^
                     ((std::uint32_t)noteCounter * 0x27D4EB2Fu);
            h = noteHashMix (h);
            ++noteCounter;

            const float u = noteHashBipolar (noteHashDraw (h, 0x596F0DDFu));
            // Velocity 100 with u = 0.5, an amount of 50 and a shift of 3 gives 100 + 25 + 3 =
            // 128, limited to 127. The lower limit is 1 because a note-on with velocity 0 means
            // note-off.
            const int velocity =
                juce::jlimit (1, 127, (int)std::round ((float)v + (float)v * u * vAmount / 100.0f + (float)vShift));
            // A draw of 0.5 with an amount of 20 ms and a shift of 5 ms gives 15 ms, or 720
            // samples at 48000 Hz.
            const int delay = (int)std::round ((noteHashUnit (noteHashDraw (h, 0u)) * tAmount + tShift) * msToSamples);
            const int lengthening =
                (int)std::round ((noteHashUnit (noteHashDraw (h, 0xB2DE1BBEu)) * lAmount + lShift) * msToSamples);
            // Stored before the drop test below, so a note-off takes its own note's entry even if
            // the note-on is dropped.
            stacks.push (c, k, {delay, lengthening});

            const auto on = juce::MidiMessage::noteOn (c, k, (juce::uint8)velocity);
            const int t = e + delay;
            const int cut = allOffAt[(size_t)c];
            // Played at 100, stopped at 200 and delayed to 400, the note would start after the
            // stop, so it is left out.
            if (cut >= 0 && e < cut && t >= cut)
                continue;
            queueOrWrite (on, t, n);
        }
        else if (m.isNoteOff())
        {
            const int k = m.getNoteNumber();
            Offsets o;
            // Moving by the delay as well keeps the played length: with 720 and 240 the end moves
            // by 960 and the note lasts 240 samples longer. An unmatched note-off isn't moved.
            const int d = stacks.pop (c, k, o) ? o.delay + o.lengthening : 0;
            const int t = juce::jmax (0, e + d);
            if (t < n)
                output.addEvent (m, t);
            else if ((int)pending.size() < maxQueued)
                pending.push_back ({m, t - n});
            else
            {
                // A full queue: cancel the note's queued note-on instead, or end it now.
                bool cancelled = false;
                // Searched from the newest entry back. If the note-on is still waiting, both
                // events vanish and the note never sounds; otherwise it has gone out and must be
                // ended in this block.
                for (auto i = (int)pending.size() - 1; i >= 0; --i)
                {
                    const auto& q = pending[(size_t)i].message;
                    if (q.isNoteOn() && q.getChannel() == c && q.getNoteNumber() == k)
                    {
                        pending.erase (pending.begin() + i);
                        cancelled = true;
                        break;
                    }
                }
                if (!cancelled)
                    output.addEvent (m, n - 1);
            }
        }
        else if (m.isController() && (m.getControllerNumber() == 120 || m.getControllerNumber() == 123))
        {
            const int mc = m.getChannel();
            // Covers note-ons kept from earlier blocks and those queued by events before this one.
            // Clearing the channel's stacks then lets later note-offs for the stopped notes pass
            // without a shift.
            pending.erase (std::remove_if (pending.begin(), pending.end(),
                                           [mc] (const Pending& p)
                                           { return p.message.isNoteOn() && p.message.getChannel() == mc; }),
                           pending.end());
            if (mc >= 1 && mc <= 16)
                stacks.clearChannel (mc);
            output.addEvent (m, e);
        }
        else
        {
            output.addEvent (m, e);
        }
    }
    // The caller's old storage becomes the next output buffer and is cleared before it is filled.
    midi.swapWith (output);
}
