// The processing side of a hosted CLAP plug-in: buffers, events, transport.

#include "plugins/clap/ClapPluginInstance.h"

#include <cmath>
#include <cstring>

namespace Virodad::Clap
{
namespace
{
// Size of the single SysEx arena. Incoming messages of a block share it one after another, and
// outgoing ones are framed in it once the plug-in's process call has returned.
constexpr size_t sysexArenaBytes = 32768;

// Keeps audioCallDepth balanced on every return path of processBlock. It is a count, not a flag,
// so a nested audio call on the same thread does not end the outer one early.
struct AudioCallScope
{
    AudioCallScope() { ++audioCallDepth(); }
    ~AudioCallScope() { --audioCallDepth(); }
};

// Converts to the fixed-point integers of CLAP's transport, rounding to nearest instead of
// truncating. With a factor of 1000, 1.5 becomes 1500 and -0.0006 becomes -1.
int64_t toFixed (double value, int64_t factor) noexcept
{
    return (int64_t)std::llround (value * (double)factor);
}

clap_event_header_t headerOf (uint32_t size, uint32_t time, uint16_t type, uint32_t flags) noexcept
{
    return {size, time, coreEventSpaceId, type, flags};
}
} // namespace

// Sizes the storage processBlock works in, so that the audio thread need not allocate it, then
// asks for activation. The audio structures hold raw pointers into member vectors, so the pointer
// vectors get their final size before describe takes addresses from them.
void ClapPluginInstance::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Kept at 1 or more, so a host announcing 0 still yields usable storage. processBlock treats
    // this value as the hard limit for a block.
    maxFrames = std::max (maximumExpectedSamplesPerBlock, 1);
    setRateAndBufferSizeDetails (sampleRate, maxFrames);

    // Scratch holds the input channels first and then one spare per output channel. With 2 inputs
    // and 4 outputs it has 6 channels, and the spare for output 3 is channel 5.
    const int scratchChannels = std::max (totalInputChannels + totalOutputChannels, 1);
    if (scratch.getNumChannels() != scratchChannels || scratch.getNumSamples() != maxFrames)
        scratch.setSize (scratchChannels, maxFrames);
    scratch.clear();

    inputChannelPointers.assign ((size_t)std::max (totalInputChannels, 1), nullptr);
    outputChannelPointers.assign ((size_t)std::max (totalOutputChannels, 1), nullptr);

    // Gives each port a run of consecutive slots in the shared pointer vector. Ports of 2 and 1
    // channels start at slots 0 and 2. processBlock later rewrites the slots alone, and data32
    // keeps pointing at them, so these vectors must not be resized without describing the ports
    // again.
    auto describe = [] (std::vector<clap_audio_buffer_t>& buffers, const std::vector<PortMapEntry>& map,
                        std::vector<float*>& pointers)
    {
        buffers.assign (map.size(), {});
        size_t first = 0;
        for (size_t bus = 0; bus < map.size(); ++bus)
        {
            buffers[bus].data32 = pointers.data() + first;
            buffers[bus].data64 = nullptr;
            buffers[bus].channel_count = (uint32_t)map[bus].channels;
            buffers[bus].latency = 0;
            buffers[bus].constant_mask = 0;
            first += (size_t)map[bus].channels;
        }
    };
    describe (audioInputs, inputPortMap, inputChannelPointers);
    describe (audioOutputs, outputPortMap, outputChannelPointers);

    inputEvents.allocate();
    outputEvents.allocate();
    sysexBytes.assign (sysexArenaBytes, 0);
    sysexUsed = 0;

    std::memset (&transport, 0, sizeof (transport));
    // The header is written here once; fillTransport refreshes the other fields for each block and
    // leaves it alone.
    transport.header = headerOf (sizeof (transport), 0, eventTransport, 0);

    std::memset (&process, 0, sizeof (process));
    process.transport = &transport;
    // Taken anew on every prepare, because the assign calls above may have moved the vectors'
    // storage.
    process.audio_inputs = audioInputs.empty() ? nullptr : audioInputs.data();
    process.audio_outputs = audioOutputs.empty() ? nullptr : audioOutputs.data();
    process.audio_inputs_count = (uint32_t)audioInputs.size();
    process.audio_outputs_count = (uint32_t)audioOutputs.size();
    process.in_events = inputEvents.asInput();
    process.out_events = outputEvents.asOutput();

    steadyTime.store (0);
    // Comes last: once active is set, processBlock gets past its first check and uses everything
    // set up above.
    requestActivation (true, sampleRate, maxFrames);
}

// Runs one block: settle the start or stop state, copy inputs aside, point outputs at the host's
// buffer, collect events, call the plug-in, then translate what it sent back. The plug-in pointer
// is loaded once, so the whole block uses the same value even if the member changes meanwhile.
void ClapPluginInstance::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const AudioCallScope audioCall;
    const int n = buffer.getNumSamples();
    const int c = buffer.getNumChannels();
    auto* p = plugin.load();

    // Without an active plug-in the input audio passes through. Channels beyond the inputs may
    // hold leftovers and are cleared: with 2 inputs and a 4-channel buffer, channels 2 and 3 go
    // silent.
    if (p == nullptr || !active.load() || p->process == nullptr || n <= 0)
    {
        for (int ch = totalInputChannels; ch < c; ++ch)
            buffer.clear (ch, 0, n);
        return;
    }

    // The MIDI goes too, since the host would otherwise take the block's incoming messages for the
    // plug-in's output.
    auto silence = [&]
    {
        buffer.clear();
        midi.clear();
    };

    // Starting and stopping happen inside the lock too: a deactivation that
    // holds it may find the plug-in not yet processing, and must not meet a
    // start_processing running beside its deactivate.
    const juce::ScopedTryLock tryLock (processLock);
    // Another thread holds the lock, so this block is given up as silence instead of making the
    // audio thread wait.
    if (!tryLock.isLocked())
    {
        silence();
        return;
    }
    // The exchange makes stop_processing run once, however many blocks arrive while the stop
    // request stands.
    if (stopRequested.load())
    {
        if (processing.exchange (false) && p->stop_processing != nullptr)
            p->stop_processing (p);
        silence();
        return;
    }
    // Scratch has room for maxFrames samples per channel, so a longer block would write past its
    // end. The check precedes the start, so a pending start request survives for the next block
    // that fits.
    if (n > maxFrames)
    {
        silence();
        return;
    }
    // The exchange uses up the request, so a refused start is not retried on every block; the
    // output stays silent until startRequested is set again.
    if (startRequested.exchange (false) && p->start_processing != nullptr && p->start_processing (p))
        processing.store (true);
    if (!processing.load())
    {
        silence();
        return;
    }

    // Inputs are copied out because the outputs below point into the same host buffer, where a
    // plug-in writing one channel could overwrite input it has not read yet.
    int i = 0;
    for (const auto& bus : inputPortMap)
        for (int k = 0; k < bus.channels; ++k, ++i)
        {
            auto* destination = scratch.getWritePointer (i);
            const int source = bus.firstChannel + k;
            // A port channel with no counterpart in the host's buffer reads as silence. A buffer
            // flagged as cleared needs no copy either.
            if (source >= 0 && source < c && !buffer.hasBeenCleared())
                std::memcpy (destination, buffer.getReadPointer (source), sizeof (float) * (size_t)n);
            else
                std::memset (destination, 0, sizeof (float) * (size_t)n);
            inputChannelPointers[(size_t)i] = destination;
        }

    int o = 0;
    for (const auto& bus : outputPortMap)
        for (int k = 0; k < bus.channels; ++k, ++o)
        {
            const int target = bus.firstChannel + k;
            // Output goes straight into the host's buffer where a channel exists. The others get a
            // zeroed spare, so the plug-in has a valid pointer for each channel it declared and
            // the result there is dropped.
            if (target >= 0 && target < c)
            {
                outputChannelPointers[(size_t)o] = buffer.getWritePointer (target);
            }
            else
            {
                auto* spare = scratch.getWritePointer (totalInputChannels + o);
                std::memset (spare, 0, sizeof (float) * (size_t)n);
                outputChannelPointers[(size_t)o] = spare;
            }
        }

    // The masks mark channels as constant over a block. They are reset because the plug-in may
    // have set bits in the same structures last time, and zero claims nothing.
    for (auto& b : audioInputs)
        b.constant_mask = 0;
    for (auto& b : audioOutputs)
        b.constant_mask = 0;

    // The event list and the arena are reset together, as queued SysEx events point into the
    // arena.
    inputEvents.clear();
    sysexUsed = 0;
    pushPendingParameterChanges (*this, inputEvents);
    if (hasNoteInput)
        translateMidiInput (midi, n);

    outputEvents.clear();
    fillTransport();

    process.frames_count = (uint32_t)n;
    // The steady time is the frame count of the blocks before this one since prepareToPlay: blocks
    // of 512, 512 and 256 frames start at 0, 512 and 1024. A block that ends in an error still
    // counts.
    process.steady_time = steadyTime.load();
    const auto status = p->process (p, &process);
    steadyTime.fetch_add (n);

    // After an error neither the audio nor the events are used, so parameter values sent in that
    // block are dropped as well.
    if (status == processError)
    {
        buffer.clear();
        midi.clear();
        outputEvents.clear();
        return;
    }

    translateOutputEvents (midi, n);
    // Host channels past the plug-in's outputs still hold input, so they repeat the last output. A
    // mono plug-in in a stereo buffer has channel 0 copied to channel 1.
    for (int ch = totalOutputChannels; ch < c; ++ch)
    {
        if (totalOutputChannels > 0)
            buffer.copyFrom (ch, 0, buffer, totalOutputChannels - 1, 0, n);
        else
            buffer.clear (ch, 0, n);
    }
    // paramsChanged stays set: the instance's timer announces the values on the
    // message thread (posting a message from here would lock and allocate).
}

// Queues the host's MIDI in one of two forms: raw messages when the note port takes the MIDI
// dialect, otherwise CLAP note and expression events. Needs n of at least 1, which processBlock
// has checked, for the clamp below to have a valid range.
void ClapPluginInstance::translateMidiInput (const juce::MidiBuffer& midi, int n) noexcept
{
    for (const auto metadata : midi)
    {
        // Clamping puts each event inside the block and keeps the buffer's ascending order, which
        // CLAP expects of its input list. With n = 64, position 70 becomes 63 and -3 becomes 0.
        const auto time = (uint32_t)juce::jlimit (0, n - 1, metadata.samplePosition);
        const auto* bytes = metadata.data;
        const int size = metadata.numBytes;
        if (size <= 0)
            continue;

        auto appendMidi = [&]
        {
            // The event has room for three data bytes. Shorter messages leave the rest at zero
            // from the memset.
            if (size > 3)
                return;
            clap_event_midi_t event;
            std::memset (&event, 0, sizeof (event));
            event.header = headerOf (sizeof (event), time, eventMidi, 0);
            event.port_index = 0;
            for (int b = 0; b < size; ++b)
                event.data[b] = bytes[b];
            inputEvents.append (event.header);
        };

        if (noteInputTakesMidi)
        {
            if (bytes[0] == 0xF0)
            {
                // The data without the enclosing 0xF0 and 0xF7.
                int length = size - 1;
                if (length > 0 && bytes[size - 1] == 0xF7)
                    --length;
                // A message that does not fit in what is left of the arena is dropped whole, not
                // truncated. F0 7E 01 F7 needs 2 bytes here.
                if (length < 0 || (size_t)length > sysexBytes.size() - sysexUsed)
                    continue;
                auto* copy = sysexBytes.data() + sysexUsed;
                std::memcpy (copy, bytes + 1, (size_t)length);
                sysexUsed += (size_t)length;
                clap_event_midi_sysex_t event;
                std::memset (&event, 0, sizeof (event));
                event.header = headerOf (sizeof (event), time, eventMidiSysex, 0);
                event.port_index = 0;
                // The event refers to the arena instead of owning the bytes, so they must stay in
                // place until the plug-in's process call has returned.
                event.buffer = copy;
                event.size = (uint32_t)length;
                inputEvents.append (event.header);
            }
            else
            {
                appendMidi();
            }
            continue;
        }

        if (size > 3)
            continue;                                       // SysEx has no CLAP note event
        const juce::MidiMessage message (bytes, size, 0.0); // short messages stay inline
        const auto channel = (int16_t)(message.getChannel() - 1);

        auto appendNote = [&] (uint16_t type, int16_t ch, int16_t key, double velocity)
        {
            clap_event_note_t event;
            std::memset (&event, 0, sizeof (event));
            event.header = headerOf (sizeof (event), time, type, eventIsLive);
            // CLAP reads -1 as unspecified, so the plug-in matches the note by port, channel and
            // key.
            event.note_id = -1;
            event.port_index = 0;
            event.channel = ch;
            event.key = key;
            event.velocity = velocity;
            inputEvents.append (event.header);
        };
        auto appendExpression = [&] (int32_t expression, int16_t key, double value)
        {
            clap_event_note_expression_t event;
            std::memset (&event, 0, sizeof (event));
            event.header = headerOf (sizeof (event), time, eventNoteExpression, eventIsLive);
            event.expression_id = expression;
            event.note_id = -1;
            event.port_index = 0;
            event.channel = channel;
            event.key = key;
            event.value = value;
            inputEvents.append (event.header);
        };

        // JUCE reports a note-on with velocity 0 as a note-off, so it takes the second branch. A
        // key or channel of -1 addresses all of them. The pitch wheel maps to semitones over a
        // range of two either way: 8192 gives 0, 12288 gives 1 and 0 gives -2.
        if (message.isNoteOn())
            appendNote (eventNoteOn, channel, (int16_t)message.getNoteNumber(), message.getVelocity() / 127.0);
        else if (message.isNoteOff())
            appendNote (eventNoteOff, channel, (int16_t)message.getNoteNumber(), 0.0);
        else if (message.isAllNotesOff() || message.isAllSoundOff())
            appendNote (eventNoteChoke, -1, -1, 0.0);
        else if (message.isAftertouch())
            appendExpression (noteExpressionPressure, (int16_t)message.getNoteNumber(),
                              message.getAfterTouchValue() / 127.0);
        else if (message.isChannelPressure())
            appendExpression (noteExpressionPressure, -1, message.getChannelPressureValue() / 127.0);
        else if (message.isPitchWheel())
            appendExpression (noteExpressionTuning, -1, (message.getPitchWheelValue() - 8192) / 8192.0 * 2.0);
        // Controllers and program changes stay out: a port without the MIDI
        // dialect has not asked for raw MIDI events.
    }
}

void ClapPluginInstance::translateOutputEvents (juce::MidiBuffer& midi, int n) noexcept
{
    // Drops the incoming messages, already translated by now, so that the host receives just what
    // the plug-in emitted.
    midi.clear();
    for (uint32_t index = 0; index < outputEvents.size(); ++index)
    {
        const auto* header = outputEvents.get (index);
        // Type numbers have their known meaning in the core space alone; another space may use the
        // same number for something else.
        if (header == nullptr || header->space_id != coreEventSpaceId)
            continue;
        // Limited before the cast, since a time above 0x7FFFFFFF would turn negative as an int and
        // land at the start of the block instead of the end.
        const int time = juce::jlimit (0, n - 1, (int)std::min<uint32_t> (header->time, 0x7FFFFFFF));

        switch (header->type)
        {
        case eventNoteOn:
        case eventNoteOff:
        {
            // The size is checked before the cast, here and in the cases below, so that no field
            // is read beyond what the event says it holds.
            if (header->size < sizeof (clap_event_note_t))
                break;
            const auto* note = reinterpret_cast<const clap_event_note_t*> (header);
            // CLAP channels count from 0 and JUCE's from 1, so 0 becomes 1 and 15 becomes 16. The
            // wildcard -1 has no MIDI equivalent and goes to channel 1.
            const int channel = juce::jlimit (1, 16, note->channel < 0 ? 1 : note->channel + 1);
            const int key = juce::jlimit (0, 127, (int)note->key);
            const auto velocity = (float)juce::jlimit (0.0, 1.0, note->velocity);
            midi.addEvent (header->type == eventNoteOn ? juce::MidiMessage::noteOn (channel, key, velocity)
                                                       : juce::MidiMessage::noteOff (channel, key, velocity),
                           time);
            break;
        }
        case eventParamValue:
        {
            if (header->size < sizeof (clap_event_param_value_t))
                break;
            const auto* value = reinterpret_cast<const clap_event_param_value_t*> (header);
            applyPluginParameterValue (*this, value->param_id, value->value);
            break;
        }
        case eventMidi:
        {
            if (header->size < sizeof (clap_event_midi_t))
                break;
            const auto* event = reinterpret_cast<const clap_event_midi_t*> (header);
            // The event has a fixed three-byte field, so the real length comes from the status
            // byte: 2 for a program change, 3 for a note-on.
            const int length = juce::MidiMessage::getMessageLengthFromFirstByte (event->data[0]);
            if (length >= 1 && length <= 3)
                midi.addEvent (event->data, length, time);
            break;
        }
        case eventMidiSysex:
        {
            if (header->size < sizeof (clap_event_midi_sysex_t))
                break;
            const auto* event = reinterpret_cast<const clap_event_midi_sysex_t*> (header);
            // Two bytes are reserved for the framing, so the largest accepted payload is 32766
            // bytes.
            if (event->buffer == nullptr || event->size == 0 || event->size > sysexArenaBytes - 2)
                break;
            // Framed in the (by now unused) SysEx arena, so nothing is allocated.
            auto* framed = sysexBytes.data();
            framed[0] = 0xF0;
            std::memmove (framed + 1, event->buffer, event->size);
            framed[event->size + 1] = 0xF7;
            // The MidiBuffer copies the bytes, which frees the arena for the next SysEx event.
            midi.addEvent (framed, (int)event->size + 2, time);
            break;
        }
        default:
            break;
        }
    }
    outputEvents.clear();
}

// Starts from defaults so that nothing from the previous block lingers, then adds what the play
// head knows and sets the matching flags. JUCE's play head gives a valid position only during
// processBlock, so this belongs inside that call.
void ClapPluginInstance::fillTransport()
{
    transport.flags = 0;
    transport.tempo = 120.0;
    transport.tempo_inc = 0.0;
    transport.song_pos_beats = transport.song_pos_seconds = 0;
    transport.loop_start_beats = transport.loop_end_beats = 0;
    transport.loop_start_seconds = transport.loop_end_seconds = 0;
    transport.bar_start = 0;
    transport.bar_number = 0;
    transport.tsig_num = 4;
    transport.tsig_denom = 4;

    auto* head = getPlayHead();
    const auto position = head != nullptr ? head->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();
    if (!position.hasValue())
    {
        // With no position from the host, the plug-in is told 120 BPM in 4/4, stopped, with no
        // valid song position.
        transport.flags = transportHasTempo | transportHasTimeSignature;
        return;
    }

    // If the host has no tempo, the 120 stays in the field but its flag stays off, so the plug-in
    // knows not to rely on it.
    if (const auto bpm = position->getBpm())
    {
        transport.flags |= transportHasTempo;
        transport.tempo = *bpm;
    }
    if (const auto ppq = position->getPpqPosition())
    {
        transport.flags |= transportHasBeatsTimeline;
        transport.song_pos_beats = toFixed (*ppq, beatTimeFactor);
    }
    if (const auto seconds = position->getTimeInSeconds())
    {
        transport.flags |= transportHasSecondsTimeline;
        transport.song_pos_seconds = toFixed (*seconds, secTimeFactor);
    }
    if (const auto barStart = position->getPpqPositionOfLastBarStart())
        transport.bar_start = toFixed (*barStart, beatTimeFactor);
    if (const auto bars = position->getBarCount())
        transport.bar_number = (int32_t)*bars;
    if (const auto signature = position->getTimeSignature())
    {
        transport.tsig_num = (uint16_t)signature->numerator;
        transport.tsig_denom = (uint16_t)signature->denominator;
    }
    // Set even when the host gives no signature, in which case the 4/4 default is reported.
    transport.flags |= transportHasTimeSignature;
    if (position->getIsPlaying())
        transport.flags |= transportIsPlaying;
    if (position->getIsRecording())
        transport.flags |= transportIsRecording;
    if (position->getIsLooping())
    {
        transport.flags |= transportIsLoopActive;
        if (const auto loop = position->getLoopPoints())
        {
            transport.loop_start_beats = toFixed (loop->ppqStart, beatTimeFactor);
            transport.loop_end_beats = toFixed (loop->ppqEnd, beatTimeFactor);
        }
    }
}

// Exchanges parameter values with the plug-in without processing audio, then announces changes to
// the host's listeners.
void ClapPluginInstance::flushParameters()
{
    // Cleared before the work, so a request arriving during the flush stays set and leads to
    // another one.
    flushRequested.store (false);
    auto* p = plugin.load();
    if (p == nullptr)
        return;

    if (params != nullptr && params->flush != nullptr)
    {
        inputEvents.clear();
        sysexUsed = 0;
        pushPendingParameterChanges (*this, inputEvents);
        outputEvents.clear();
        params->flush (p, inputEvents.asInput(), outputEvents.asOutput());
    }

    for (uint32_t index = 0; index < outputEvents.size(); ++index)
    {
        const auto* header = outputEvents.get (index);
        // Parameter values are the one kind of reply taken from a flush; notes and MIDI have no
        // block to go into and are ignored.
        if (header != nullptr && header->space_id == coreEventSpaceId && header->type == eventParamValue &&
            header->size >= sizeof (clap_event_param_value_t))
        {
            const auto* value = reinterpret_cast<const clap_event_param_value_t*> (header);
            applyPluginParameterValue (*this, value->param_id, value->value);
        }
    }
    outputEvents.clear();
    // Runs even when the plug-in has no flush function, since values that processBlock received
    // also wait to be announced.
    notifyPluginParameterChanges (*this);
}
} // namespace Virodad::Clap
