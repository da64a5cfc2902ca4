/*
 * Prepares, runs and resets one MIDI effect, and turns the MIDI bytes reported to it into per-note
 * and per-channel activity values plus an event log. Prepare sizes the buffers that processHosted
 * later reuses on the audio thread. Once `crashed` is set there, prepare, release, reset and
 * processHosted no longer call the plug-in. recordMidiMessage updates the activity atomics and
 * passes each logged event to writeEvent; readMonitorEvents unpacks the same ring for a reader
 * that keeps its own cursor.
 */
#include "engine/MidiEffectSlot.h"

#include "engine/mixing/MixingRoutines.h"
#include "plugins/PluginCrashGuard.h"

#include <algorithm>
#include <cmath>

namespace
{
// The finite test comes first because std::clamp hands a NaN straight back; NaN and infinity both
// become 0.
float clamp01 (float v) noexcept
{
    return std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f) : 0.0f;
}

float decayed (float v, float factor) noexcept
{
    // Multiplying alone would only creep towards zero, so anything below 0.0001 snaps to exactly
    // 0, as does a value that is not finite.
    const float next = std::isfinite (v) ? v * factor : 0.0f;
    return next < 0.0001f ? 0.0f : next;
}
} // namespace

std::unique_ptr<MidiEffectSlot> MidiEffectSlot::copyForReplacement (const MidiEffectSlot& other)
{
    auto fresh = std::make_unique<MidiEffectSlot>();
    // Overwrites the random uid the new slot was born with, so the replacement goes on under the
    // old identity.
    fresh->uid = other.uid;
    fresh->name = other.name;
    fresh->colour = other.colour;
    fresh->muted = other.muted;
    fresh->soloed = other.soloed;
    fresh->builtInTypeId = other.builtInTypeId;
    fresh->modulatorState = other.modulatorState;
    fresh->modulatorsPanelOpen = other.modulatorsPanelOpen;
    fresh->description = other.description;
    fresh->isBuiltIn = other.isBuiltIn;
    // The failed load travels with the description, so replacing a slot does not by itself clear
    // the failure.
    fresh->loadFailed = other.loadFailed;
    fresh->loadError = other.loadError;
    return fresh;
}

void MidiEffectSlot::prepareHostedInstance (juce::AudioPluginInstance& instance, double sampleRate, int blockSize)
{
    // A block size of 512 prepares the plug-in for 2048 samples; 0 or less counts as 1 and gives
    // 4. prepareHostedBuffers uses the same formula, and the two must stay equal.
    const int block = 4 * std::max (blockSize, 1);
    instance.setPlayConfigDetails (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels(),
                                   sampleRate, block);
    instance.prepareToPlay (sampleRate, block);
}

void MidiEffectSlot::prepareHostedBuffers (int blockSize)
{
    if (hostedPlugin == nullptr)
        return;
    const int channels =
        std::max (0, std::max (hostedPlugin->getTotalNumInputChannels(), hostedPlugin->getTotalNumOutputChannels()));
    const int samples = 4 * std::max (blockSize, 1);
    // processHosted shrinks the buffer to the last block's length, so after a 512-sample block
    // this differs from 2048 and the full size is set again.
    if (scratch.getNumChannels() != channels || scratch.getNumSamples() != samples)
        scratch.setSize (channels, samples);
    scratch.clear();
    // Reserves room up front so that copying ordinary MIDI blocks in processHosted need not
    // allocate.
    midiScratch.ensureSize (16384);
    midiScratch.clear();
}

void MidiEffectSlot::attachModulationBridge()
{
    if (!isBuiltIn && hostedPlugin != nullptr)
    {
        if (bridge == nullptr)
            bridge = std::make_unique<VstModulationBridge>();
        // Binds again only for another plug-in or a changed parameter count; otherwise the bound
        // values stay where they are.
        if (bridge->plugin.load() != hostedPlugin ||
            bridge->values.size() != (size_t)hostedPlugin->getParameters().size())
            bridge->bind (hostedPlugin);
    }
    else if (bridge != nullptr)
    {
        // The slot no longer has a hosted plug-in to modulate; the bridge object itself is kept
        // and can be bound again later.
        bridge->unbind();
    }
}

void MidiEffectSlot::prepare (double sampleRate, int blockSize)
{
    if (builtInProcessor != nullptr)
        builtInProcessor->prepareToPlay (sampleRate);
    if (hostedPlugin != nullptr && !crashed)
    {
        prepareHostedInstance (*hostedPlugin, sampleRate, blockSize);
        prepareHostedBuffers (blockSize);
    }
    modulators.setSampleRate (sampleRate);
    // After a crash the bridge is left as it was, since binding would mean asking the plug-in for
    // its parameters.
    if (!crashed)
        attachModulationBridge();
}

void MidiEffectSlot::release()
{
    if (hostedPlugin != nullptr && !crashed)
        hostedPlugin->releaseResources();
    if (builtInProcessor != nullptr)
        builtInProcessor->reset();
    clearActivity();
    // clearActivity leaves the note levels alone, so they are zeroed separately here and in reset.
    for (auto& v : noteLevel)
        v.store (0.0f);
}

void MidiEffectSlot::processHosted (juce::MidiBuffer& midi, int numSamples) noexcept
{
    if (hostedPlugin == nullptr || crashed || numSamples <= 0)
        return;
    // The last argument avoids reallocating: going from 2048 to 512 samples keeps the memory and
    // only changes the reported length.
    if (scratch.getNumSamples() != numSamples)
        scratch.setSize (scratch.getNumChannels(), numSamples, false, false, true);
    scratch.clear();

    const bool makesMidi = hostedPlugin->producesMidi();
    if (!makesMidi)
    {
        midiScratch.clear();
        // A sample count of -1 copies every event to the end of the buffer, with times unchanged.
        midiScratch.addEvents (midi, 0, -1, 0);
    }
    if (!Virodad::processBlockGuarded (*hostedPlugin, scratch, makesMidi ? midi : midiScratch))
    {
        crashed = true;
        // Placed on the block's last sample, 255 for a block of 256, so it follows the events
        // already in the block. Later blocks return early at the `crashed` test.
        Virodad::addChannelModeMessages (midi, std::max (numSamples - 1, 0), true, 0);
    }
}

void MidiEffectSlot::reset() noexcept
{
    if (builtInProcessor != nullptr)
        builtInProcessor->reset();
    if (hostedPlugin != nullptr && !crashed)
        hostedPlugin->reset();
    clearActivity();
    for (auto& v : noteLevel)
        v.store (0.0f);
}

// Leaves `noteLevel` and the event log untouched: levels fade through decayActivity, and readers'
// cursors stay valid because the write count never steps back.
void MidiEffectSlot::clearActivity() noexcept
{
    for (int n = 0; n < 128; ++n)
    {
        heldCount[(size_t)n].store (0);
        noteVelocity[(size_t)n].store (0.0f);
        notePressure[(size_t)n].store (0.0f);
        noteChannel[(size_t)n].store (0);
    }
    for (int c = 0; c < 16; ++c)
    {
        pitchBend[(size_t)c].store (0.0f);
        modWheel[(size_t)c].store (0.0f);
        portamentoTime[(size_t)c].store (0.0f);
        portamentoSwitch[(size_t)c].store (0);
    }
}

void MidiEffectSlot::decayActivity (float factor) noexcept
{
    for (int n = 0; n < 128; ++n)
    {
        noteLevel[(size_t)n].store (decayed (noteLevel[(size_t)n].load(), factor));
        // Pressure fades at its own fixed rate, whatever factor the caller passes for the levels.
        notePressure[(size_t)n].store (decayed (notePressure[(size_t)n].load(), 0.96f));
    }
}

void MidiEffectSlot::writeEvent (uint8_t type, int channel, int data1, int data2, int value, int size) noexcept
{
    const int32_t count = eventWriteCount.load (std::memory_order_relaxed);
    // The unsigned remainder maps the running count onto the ring: event 130 lands in entry 2,
    // over event 2.
    auto& entry = eventLog[(size_t)((uint32_t)count % (uint32_t)eventLogSize)];
    // From the low end: type, channel, data1 and data2 in 8 bits each, then value and size in 16
    // each. The unsigned casts stop a negative number from spilling into the fields above it;
    // readMonitorEvents must unpack the same layout.
    const uint64_t packed = (uint64_t)type | ((uint64_t)(uint8_t)channel << 8) | ((uint64_t)(uint8_t)data1 << 16) |
                            ((uint64_t)(uint8_t)data2 << 24) | ((uint64_t)(uint16_t)value << 32) |
                            ((uint64_t)(uint16_t)std::clamp (size, 0, 65535) << 48);
    // The order matters: -1 marks the entry as being written before the data changes, and the real
    // number goes in only afterwards. The total is raised last, so a reader that sees it finds the
    // entry complete.
    entry.sequence.store (-1, std::memory_order_release);
    entry.packed.store (packed, std::memory_order_release);
    entry.sequence.store (count, std::memory_order_release);
    eventWriteCount.store (count + 1, std::memory_order_release);
}

void MidiEffectSlot::recordMidiMessage (const uint8_t* data, int size) noexcept
{
    if (data == nullptr || size <= 0)
        return;
    const int status = data[0];
    const int kind = status & 0xF0;
    // Channels count from 1, so 0x93 is channel 4 with array index 3. System messages have no
    // channel and are logged as 0.
    const int channel = status < 0xF0 ? (status & 0x0F) + 1 : 0;
    const size_t c = (size_t)std::clamp ((channel == 0 ? 1 : channel) - 1, 0, 15);
    // A byte missing from a short message reads as 0 instead of being fetched past the end.
    const int d1 = size > 1 ? data[1] & 0x7F : 0;
    const int d2 = size > 2 ? data[2] & 0x7F : 0;

    if (status == 0xF0)
    {
        // The logged size leaves out the start and end bytes; the content is not kept.
        writeEvent (MidiMonitorEvent::sysEx, 0, 0, 0, 0, std::max (0, size - 2));
        return;
    }

    if (kind == 0x80 || kind == 0x90 || kind == 0xA0)
    {
        // A note byte with the top bit set is no note: the message is dropped, not folded onto note & 127.
        if (size > 1 && data[1] >= 128)
            return;
        const auto n = (size_t)d1;
        // A note-on with velocity 0 fails this test and is handled as a note-off below.
        if (kind == 0x90 && d2 > 0)
        {
            const float v = clamp01 (d2 / 127.0f);
            const float level = noteLevel[n].load();
            // A softer note does not pull down a level still fading from a louder one.
            if (!(std::isfinite (level) && level >= v))
                noteLevel[n].store (v);
            heldCount[n].store (std::max (heldCount[n].load(), 0) + 1);
            noteVelocity[n].store (v);
            noteChannel[n].store (channel);
            writeEvent (MidiMonitorEvent::noteOn, channel, d1, d2, 0, 0);
        }
        else if (kind != 0xA0)
        {
            const int held = heldCount[n].load();
            heldCount[n].store (std::max (held - 1, 0));
            // With two note-ons held, the first note-off leaves a count of 1 and keeps velocity
            // and pressure; the second clears them. A stray note-off stays at 0.
            if (held <= 1)
            {
                noteVelocity[n].store (0.0f);
                notePressure[n].store (0.0f);
            }
            writeEvent (MidiMonitorEvent::noteOff, channel, d1, d2, 0, 0);
        }
        else
        {
            notePressure[n].store (clamp01 (d2 / 127.0f));
            writeEvent (MidiMonitorEvent::polyPressure, channel, d1, d2, 0, 0);
        }
        return;
    }

    switch (kind)
    {
    case 0xE0:
    {
        const int value = d1 | (d2 << 7);
        // The 14-bit value is centred on 8192: bytes 0 and 64 give 0.0, 0 and 0 give -1.0, and 127
        // and 127 give just under 1.0.
        pitchBend[c].store (std::clamp ((value - 8192) / 8192.0f, -1.0f, 1.0f));
        writeEvent (MidiMonitorEvent::pitchBend, channel, 0, 0, value, 0);
        break;
    }
    case 0xB0:
    {
        if (d1 == 120 || d1 == 123) // all sound off, all notes off
        {
            // Only held notes last struck on this channel are released; their levels are left to
            // fade.
            for (size_t n = 0; n < 128; ++n)
                if (heldCount[n].load() > 0 && noteChannel[n].load() == channel)
                {
                    heldCount[n].store (0);
                    noteVelocity[n].store (0.0f);
                    notePressure[n].store (0.0f);
                }
        }
        else if (d1 == 121) // reset all controllers
        {
            pitchBend[c].store (0.0f);
            modWheel[c].store (0.0f);
            portamentoSwitch[c].store (0);
            for (size_t n = 0; n < 128; ++n)
                if (noteChannel[n].load() == channel)
                    notePressure[n].store (0.0f);
        }
        if (d1 == 1)
            modWheel[c].store (d2 / 127.0f);
        else if (d1 == 5 || d1 == 84)
        {
            portamentoTime[c].store (d2 / 127.0f);
            if (d1 == 84 && d2 > 0)
                portamentoSwitch[c].store (1);
        }
        else if (d1 == 65)
            portamentoSwitch[c].store (d2 >= 64 ? 1 : 0);
        writeEvent (MidiMonitorEvent::controller, channel, d1, d2, 0, 0);
        break;
    }
    case 0xD0:
    {
        const float pressure = clamp01 (d1 / 127.0f);
        // Channel pressure carries no note number, so it is spread over the notes held on that
        // channel.
        for (size_t n = 0; n < 128; ++n)
            if (heldCount[n].load() > 0 && noteChannel[n].load() == channel)
                notePressure[n].store (pressure);
        writeEvent (MidiMonitorEvent::channelPressure, channel, d1, 0, 0, 0);
        break;
    }
    case 0xC0:
        writeEvent (MidiMonitorEvent::programChange, channel, d1, 0, 0, 0);
        break;
    default:
        writeEvent (MidiMonitorEvent::other, channel, status & 0xF0, 0, 0, 0);
        break;
    }
}

std::vector<MidiMonitorEvent> MidiEffectSlot::readMonitorEvents (int& cursor) const
{
    std::vector<MidiMonitorEvent> events;
    const int32_t count = eventWriteCount.load (std::memory_order_acquire);
    // A reader that fell behind skips what was overwritten: with 300 events written and the cursor
    // at 100, it resumes at 172.
    if (count - cursor > eventLogSize)
        cursor = count - eventLogSize;
    for (; cursor < count; ++cursor)
    {
        const auto& entry = eventLog[(size_t)((uint32_t)cursor % (uint32_t)eventLogSize)];
        if (entry.sequence.load (std::memory_order_acquire) != cursor)
            continue;
        const uint64_t packed = entry.packed.load (std::memory_order_acquire);
        // The second check catches a write that began while the data was being read. Such an event
        // is skipped, and the cursor still moves past it.
        if (entry.sequence.load (std::memory_order_acquire) != cursor)
            continue;
        MidiMonitorEvent e;
        e.type = (uint8_t)(packed & 0xFF);
        e.channel = (uint8_t)((packed >> 8) & 0xFF);
        e.data1 = (uint8_t)((packed >> 16) & 0xFF);
        e.data2 = (uint8_t)((packed >> 24) & 0xFF);
        e.value = (uint16_t)((packed >> 32) & 0xFFFF);
        e.size = (int)((packed >> 48) & 0xFFFF);
        events.push_back (e);
    }
    return events;
}
