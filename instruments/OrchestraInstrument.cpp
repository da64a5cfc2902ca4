/*
 * Plays one SFZ player per slot, each on its own MIDI channel, and mixes them with volume, pan and
 * a smoothed master gain. The panel methods do not touch the audio directly: they leave note bits
 * and preview requests in atomics, which render collects once per block. In the other direction,
 * render publishes held notes and activity for the panel to read. prepare has to run before
 * render, as it sets the sample rate and readies the players and the scratch buffer.
 */
#include "instruments/OrchestraInstrument.h"

#include "Common/JsonReaders.h"

#include <cmath>

namespace
{
// The 128 notes are spread over two 64-bit words: note 70 is bit 6 of word 1. Callers pick the
// word with note >> 6.
std::uint64_t bitOf (int note) { return std::uint64_t (1) << (note & 63); }

// Changes a single bit atomically, so the other notes in the word are left intact. The note is not
// checked here and has to be 0 to 127.
void setHeld (std::atomic<std::uint64_t>* words, int note, bool on)
{
    if (on)
        words[note >> 6].fetch_or (bitOf (note));
    else
        words[note >> 6].fetch_and (~bitOf (note));
}

bool validNote (int note) { return note >= 0 && note <= 127; }
} // namespace

SfzInstrumentConfig OrchestraInstrument::createSlotConfig()
{
    SfzInstrumentConfig c;
    c.id = "orchestra_slot";
    c.displayName = "Orchestra";
    const auto folder = locateOrchestraSfzFolder();
    c.sampleFolder = folder == juce::File() ? juce::String() : folder.getFullPathName();
    c.voices = 32;
    c.defaultReverb = 0.0f;
    c.panelHeight = 280;
    // An existing absolute path wins over a file of that name in the orchestra folder. The folder
    // is captured by value because the callback outlives this function. A miss is logged and gives
    // an empty File.
    c.findSfzFile = [folder] (const juce::String& name)
    {
        if (juce::File::isAbsolutePath (name) && juce::File (name).existsAsFile())
            return juce::File (name);
        const auto child = folder == juce::File() ? juce::File() : folder.getChildFile (name);
        if (child.existsAsFile())
            return child;
        juce::Logger::writeToLog ("[Orchestra] SFZ not found: '" + name + "' searched: " + child.getFullPathName());
        return juce::File();
    };
    return c;
}

OrchestraInstrument::OrchestraInstrument()
{
    const auto config = createSlotConfig();
    for (auto& slot : slots)
    {
        slot.player = std::make_unique<SfzInstrumentProcessor> (config);
        slot.player->setBaseReverb (0.0f);
        slot.player->clearStateIsDefault();
        // Reserves room up front, so that filling the buffer during render seldom has to allocate.
        slot.midi.ensureSize (4096);
    }
    // Each target has a base and a live value: render mixes with the live one, while getState and
    // setState use the base.
    addBoundModulationTarget ("masterLevel", &masterLevelBase, &masterLevelLive, -60.0f, 6.0f);
    for (int k = 0; k < numSlots; ++k)
    {
        auto& s = slots[(size_t)k];
        addBoundModulationTarget ("vol/" + juce::String (k), &s.volumeBase, &s.volumeLive, 0.0f, 2.0f);
        addBoundModulationTarget ("pan/" + juce::String (k), &s.panBase, &s.panLive, -1.0f, 1.0f);
    }
}

OrchestraInstrument::~OrchestraInstrument() = default;

void OrchestraInstrument::prepare (double rate, int maxBlock)
{
    sampleRate = rate;
    maxBlockSize = std::max (1, maxBlock);
    for (auto& s : slots)
        s.player->prepare (rate, maxBlockSize);
    // The buffer is reallocated only when the block size has changed.
    if (scratch.getNumChannels() != 2 || scratch.getNumSamples() != maxBlockSize)
        scratch.setSize (2, maxBlockSize);
}

void OrchestraInstrument::reset()
{
    for (auto& s : slots)
    {
        s.player->reset();
        // The held bits would otherwise still show keys down after the players were reset.
        s.held[0].store (0);
        s.held[1].store (0);
    }
}

void OrchestraInstrument::setNonRealtime (bool offline)
{
    for (auto& s : slots)
        s.player->setNonRealtime (offline);
}

// Order matters within a block: incoming MIDI is sorted by slot, queued panel notes are added, the
// preview timer runs, and only then does each player render.
void OrchestraInstrument::render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi)
{
    const int n = output.getNumSamples();
    if (!output.hasBeenCleared())
        output.clear();
    for (auto& s : slots)
        s.midi.clear();

    for (const auto metadata : midi)
    {
        const auto m = metadata.getMessage();
        const int channel = m.getChannel();
        // Channel 1 feeds slot 0. Messages without a channel report 0 and are dropped here along
        // with channels beyond the last slot.
        if (channel < 1 || channel > numSlots)
            continue;
        auto& s = slots[(size_t)(channel - 1)];
        s.midi.addEvent (m, metadata.samplePosition);
        // JUCE reports a note-on with velocity 0 as a note-off, so it clears the held bit below.
        if (m.isNoteOn())
        {
            s.activity.store (1);
            setHeld (s.held, m.getNoteNumber(), true);
        }
        else if (m.isNoteOff())
        {
            setHeld (s.held, m.getNoteNumber(), false);
        }
        else if (m.isAllNotesOff() || m.isAllSoundOff())
        {
            s.held[0].store (0);
            s.held[1].store (0);
        }
    }

    bool wrote = false;
    for (int k = 0; k < numSlots; ++k)
    {
        auto& s = slots[(size_t)k];
        // Requests for a slot that is off are discarded; kept, they would sound unexpectedly once
        // the slot is turned on.
        if (!s.active.load (std::memory_order_relaxed))
        {
            for (int w = 0; w < 2; ++w)
            {
                s.pendingOn[w].store (0);
                s.pendingOff[w].store (0);
            }
            s.previewRequest.store (noPreviewRequest);
            s.previewNote = -1;
            s.previewSamplesLeft = 0;
            continue;
        }

        // The exchange takes the request and resets it in one step, so each is handled once. A
        // preview lasts half a second, 24000 samples at 48 kHz.
        if (const int request = s.previewRequest.exchange (noPreviewRequest); request == cancelPreview)
        {
            s.previewNote = -1;
            s.previewSamplesLeft = 0;
        }
        else if (request >= 0)
        {
            s.previewNote = request;
            s.previewSamplesLeft = (int)(sampleRate * 0.5);
        }

        std::uint64_t ons[2], offs[2];
        for (int w = 0; w < 2; ++w)
        {
            // Bits set after this exchange are not lost; they wait for the next block.
            ons[w] = s.pendingOn[w].exchange (0);
            offs[w] = s.pendingOff[w].exchange (0);
        }
        bool anyOn = false;
        // Note-offs go in before note-ons. Both sit at sample 0 and the buffer keeps insertion
        // order, so a note released and struck again in one block sounds instead of being cut at
        // once.
        for (int note = 0; note < 128; ++note)
            if (offs[note >> 6] & bitOf (note))
            {
                s.midi.addEvent (juce::MidiMessage::noteOff (k + 1, note), 0);
                setHeld (s.held, note, false);
            }
        for (int note = 0; note < 128; ++note)
            if (ons[note >> 6] & bitOf (note))
            {
                s.midi.addEvent (juce::MidiMessage::noteOn (k + 1, note, (juce::uint8)100), 0);
                setHeld (s.held, note, true);
                anyOn = true;
            }
        if (anyOn)
            s.activity.store (1);

        if (s.previewSamplesLeft > 0)
        {
            // The timer counts whole blocks and the note ends on the last sample of the block
            // where it runs out. With 24000 samples and blocks of 512, that is the 47th block.
            s.previewSamplesLeft -= n;
            if (s.previewSamplesLeft <= 0 && s.previewNote >= 0)
            {
                s.midi.addEvent (juce::MidiMessage::noteOff (k + 1, s.previewNote), std::max (0, n - 1));
                setHeld (s.held, s.previewNote, false);
            }
            if (s.previewSamplesLeft <= 0)
                s.previewSamplesLeft = 0;
        }

        // The last argument avoids reallocation, so a block no longer than the prepared size
        // reuses the existing memory.
        scratch.setSize (2, n, false, false, true);
        scratch.clear();
        s.player->render (scratch, s.midi);
        // A buffer still flagged as cleared means the player wrote nothing, so mixing is skipped.
        if (scratch.hasBeenCleared())
            continue;

        const float v = s.volumeLive;
        if (output.getNumChannels() >= 2 && scratch.getNumChannels() >= 2)
        {
            // Constant-power pan: -1 gives angle 0 and only the left side, 0 gives about 0.707 on
            // both sides. The limit matters because setState stores pan values unclamped.
            const float angle = (juce::jlimit (-1.0f, 1.0f, s.panLive) + 1.0f) * 0.5f * juce::MathConstants<float>::halfPi;
            output.addFrom (0, 0, scratch, 0, 0, n, v * std::cos (angle));
            output.addFrom (1, 0, scratch, 1, 0, n, v * std::sin (angle));
        }
        else
        {
            for (int c = 0; c < std::min (output.getNumChannels(), scratch.getNumChannels()); ++c)
                output.addFrom (c, 0, scratch, c, 0, n, v);
        }
        wrote = true;
    }

    // Converts decibels to gain, about 0.5 at -6 dB; the lowest levels become true silence.
    const float g = masterLevelLive <= -99.999f ? 0.0f : std::pow (10.0f, masterLevelLive * 0.05f);
    if (wrote && n > 0)
        for (int c = 0; c < output.getNumChannels(); ++c)
        {
            auto* d = output.getWritePointer (c);
            for (int j = 0; j < n; ++j)
                d[j] *= lastMasterGain + (float)j * (g - lastMasterGain) / (float)n;
        }
    // Updated after silent blocks too, so a change made during silence does not fade in later.
    lastMasterGain = g;
}

// Stores base values, so momentary modulation does not end up in the saved state.
juce::var OrchestraInstrument::getState()
{
    juce::Array<juce::var> channels;
    for (auto& s : slots)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("sfzFile", s.sfzName);
        o->setProperty ("volume", s.volumeBase.load (std::memory_order_relaxed));
        o->setProperty ("pan", s.panBase.load (std::memory_order_relaxed));
        channels.add (o);
    }
    auto* state = new juce::DynamicObject();
    state->setProperty ("channels", channels);
    state->setProperty ("masterLevelDb", masterLevelBase.load (std::memory_order_relaxed));
    return state;
}

void OrchestraInstrument::setState (const juce::var& state)
{
    // Out-of-range values are kept as they are; only values that are not numbers at all are refused.
    const auto finiteOr = [] (float v, float fallback) { return std::isfinite (v) ? v : fallback; };
    masterLevelBase.store (finiteOr (Virodad::readJsonFloat (state, "masterLevelDb", 0.0f), 0.0f), std::memory_order_relaxed);
    const auto* channels = state["channels"].getArray();
    // Without a channel list the slots stay as they are, though the master level has already been
    // set. A shorter list likewise leaves the remaining slots alone.
    if (channels == nullptr)
        return;
    for (int k = 0; k < std::min (numSlots, channels->size()); ++k)
    {
        const auto& entry = channels->getReference (k);
        auto& s = slots[(size_t)k];
        const auto name = Virodad::readJsonString (entry, "sfzFile", {});
        s.volumeBase.store (finiteOr (Virodad::readJsonFloat (entry, "volume", 1.0f), 1.0f), std::memory_order_relaxed);
        s.panBase.store (finiteOr (Virodad::readJsonFloat (entry, "pan", 0.0f), 0.0f), std::memory_order_relaxed);
        // Applying a state with the same file name skips the reload. An empty name switches the
        // slot off.
        if (name != s.sfzName)
        {
            s.sfzName = name;
            s.active = name.isNotEmpty();
            if (s.active)
                s.player->loadSfzByName (name);
        }
    }
}

void OrchestraInstrument::panelNoteOn (int slot, int note)
{
    if (slot < 0 || slot >= numSlots || !validNote (note))
        return;
    auto& s = slots[(size_t)slot];
    s.pendingOn[note >> 6].fetch_or (bitOf (note));
    s.previewRequest.store (cancelPreview); // a held key is not cut by a preview's timer
    s.lastPreviewNote = -1;
}

// If the note-on is still queued, it is withdrawn and no note-off is needed. If render takes the
// word in the meantime, the failed exchange reloads current without the bit, the loop ends and a
// note-off is queued.
void OrchestraInstrument::releasePreviewNote (int slot, int note)
{
    if (slot < 0 || slot >= numSlots || !validNote (note))
        return;
    auto& s = slots[(size_t)slot];
    auto& word = s.pendingOn[note >> 6];
    auto current = word.load();
    while ((current & bitOf (note)) != 0)
        if (word.compare_exchange_weak (current, current & ~bitOf (note)))
            return;
    s.pendingOff[note >> 6].fetch_or (bitOf (note));
}

void OrchestraInstrument::previewSlot (int slot)
{
    if (slot < 0 || slot >= numSlots)
        return;
    auto& s = slots[(size_t)slot];
    bool keys[128];
    s.player->getAttackKeyMap (keys);
    int covered[128], count = 0;
    for (int k = 0; k < 128; ++k)
        if (keys[k])
            covered[count++] = k;
    // Picks at random among the keys the loaded file covers, or note 60 when it covers none.
    const int note = count > 0 ? covered[random.nextInt (count)] : 60;
    if (s.lastPreviewNote >= 0)
        releasePreviewNote (slot, s.lastPreviewNote);
    s.pendingOn[note >> 6].fetch_or (bitOf (note));
    // Set after the note bit, because render reads the request first: a block that sees the timer
    // then also finds the note queued or already started.
    s.previewRequest.store (note);
    s.lastPreviewNote = note;
}

void OrchestraInstrument::readHeldNotes (int slot, bool held[128]) const
{
    std::fill (held, held + 128, false);
    if (slot < 0 || slot >= numSlots)
        return;
    const auto& s = slots[(size_t)slot];
    for (int k = 0; k < 128; ++k)
        held[k] = (s.held[k >> 6].load() & bitOf (k)) != 0;
}

// Reads and clears the flag in one step, so several note-ons between two calls are reported once.
bool OrchestraInstrument::takeActivity (int slot)
{
    if (slot < 0 || slot >= numSlots)
        return false;
    std::uint8_t expected = 1;
    return slots[(size_t)slot].activity.compare_exchange_strong (expected, 0);
}

bool OrchestraInstrument::loadSlotSfz (int slot, const juce::String& name)
{
    // A slot out of range gives false before any player is touched.
    return slot >= 0 && slot < numSlots && slots[(size_t)slot].player->loadSfzByName (name);
}
