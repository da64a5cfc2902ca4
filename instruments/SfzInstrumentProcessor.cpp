/*
 * Plays an SFZ sample set block by block and manages its state, modulation, previews and loading.
 * Stored settings live in the base arrays; a block works on the live copies, which modulation may
 * alter after syncParameters. render tries soundLock, or waits for it in an export, then sends
 * MIDI through previews and pedal handling to the synth, and the sound through group strips and
 * the master chain. A load parses a new set without soundLock, swaps it in under that lock and
 * leaves the old one to the message thread. Where locks nest, the order is loadLock, soundLock,
 * textLock.
 */
#include "instruments/SfzInstrumentProcessor.h"

#include "Common/JsonReaders.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>

namespace
{
// A stored value is held to the clamp range, while the mod range is what addModulationTarget is
// given; they differ for masterLevel, stored down to -100 but modulated from -60. mapping is 1 on
// the frequency rows and 0 on the others.
struct ParamSpec
{
    const char* id;
    float defaultValue;
    float clampMin, clampMax;
    float modMin, modMax;
    int mapping;
};

// Row order matters: renderLocked reads the first four by index, and rows 4 to 16 must keep the
// order of SfzEqStage::Values, because masterEqValues copies them as one run. A new row also
// shifts the indices modulationIndexOf gives to group parameters.
const ParamSpec masterSpecs[SfzInstrumentProcessor::numMasterParams] = {
    {"reverb", 0.3f, 0.0f, 1.0f, 0.0f, 1.0f, 0},
    {"maximize", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0},
    {"exciter", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0},
    {"masterLevel", 0.0f, -100.0f, 6.0f, -60.0f, 6.0f, 0},
    {"eqHpFreq", 20.0f, 20.0f, 20000.0f, 20.0f, 20000.0f, 1},
    {"eqHpQ", 0.707f, 0.1f, 10.0f, 0.1f, 10.0f, 0},
    {"eqLpFreq", 20000.0f, 20.0f, 20000.0f, 20.0f, 20000.0f, 1},
    {"eqLpQ", 0.707f, 0.1f, 10.0f, 0.1f, 10.0f, 0},
    {"eq1Freq", 200.0f, 20.0f, 20000.0f, 20.0f, 20000.0f, 1},
    {"eq1Gain", 0.0f, -24.0f, 24.0f, -24.0f, 24.0f, 0},
    {"eq1Q", 0.707f, 0.1f, 10.0f, 0.1f, 10.0f, 0},
    {"eq2Freq", 1000.0f, 20.0f, 20000.0f, 20.0f, 20000.0f, 1},
    {"eq2Gain", 0.0f, -24.0f, 24.0f, -24.0f, 24.0f, 0},
    {"eq2Q", 0.707f, 0.1f, 10.0f, 0.1f, 10.0f, 0},
    {"eq3Freq", 4000.0f, 20.0f, 20000.0f, 20.0f, 20000.0f, 1},
    {"eq3Gain", 0.0f, -24.0f, 24.0f, -24.0f, 24.0f, 0},
    {"eq3Q", 0.707f, 0.1f, 10.0f, 0.1f, 10.0f, 0}};

// Gain and pan come first, then the same thirteen EQ values as above from index 2 on. The ids
// repeat those of the master EQ; a prefix such as "elem/0/" keeps them apart in modulation.
const ParamSpec elementSpecs[SfzInstrumentProcessor::numElementParams] = {
    {"gain", 1.0f, 0.0f, 2.0f, 0.0f, 2.0f, 0},
    {"pan", 0.0f, -1.0f, 1.0f, -1.0f, 1.0f, 0},
    {"hpFreq", 20.0f, 20.0f, 20000.0f, 20.0f, 20000.0f, 1},
    {"hpQ", 0.707f, 0.1f, 10.0f, 0.1f, 10.0f, 0},
    {"lpFreq", 20000.0f, 20.0f, 20000.0f, 20.0f, 20000.0f, 1},
    {"lpQ", 0.707f, 0.1f, 10.0f, 0.1f, 10.0f, 0},
    {"eq1Freq", 200.0f, 20.0f, 20000.0f, 20.0f, 20000.0f, 1},
    {"eq1Gain", 0.0f, -24.0f, 24.0f, -24.0f, 24.0f, 0},
    {"eq1Q", 0.707f, 0.1f, 10.0f, 0.1f, 10.0f, 0},
    {"eq2Freq", 1000.0f, 20.0f, 20000.0f, 20.0f, 20000.0f, 1},
    {"eq2Gain", 0.0f, -24.0f, 24.0f, -24.0f, 24.0f, 0},
    {"eq2Q", 0.707f, 0.1f, 10.0f, 0.1f, 10.0f, 0},
    {"eq3Freq", 4000.0f, 20.0f, 20000.0f, 20.0f, 20000.0f, 1},
    {"eq3Gain", 0.0f, -24.0f, 24.0f, -24.0f, 24.0f, 0},
    {"eq3Q", 0.707f, 0.1f, 10.0f, 0.1f, 10.0f, 0}};

// A NaN or infinite value becomes the row's default, since a range limit alone gives NaN no
// meaningful place. For eq1Gain, 30 becomes 24 and NaN becomes 0.
float clampSpec (const ParamSpec& s, float v)
{
    return std::isfinite (v) ? juce::jlimit (s.clampMin, s.clampMax, v) : s.defaultValue;
}

// Index 70 is bit 6 of word 1. The pair serves both the 128 sustained notes and the modulation
// indices, so the index must stay within the array passed in.
bool bitOf (const std::uint64_t* words, int note) { return (words[note >> 6] >> (note & 63)) & 1u; }
void setBit (std::uint64_t* words, int note, bool on)
{
    const auto bit = std::uint64_t (1) << (note & 63);
    words[note >> 6] = on ? (words[note >> 6] | bit) : (words[note >> 6] & ~bit);
}

// setState compares states as text, so both sides must come through here with the same layout and
// number of decimals.
juce::String oneLineJson (const juce::var& v)
{
    return juce::JSON::toString (v, true, 15);
}

// Reserved in both MIDI buffers because preprocessMidi swaps them; whichever one is being filled
// then has the room already.
constexpr int midiReserveBytes = 16384;
} // namespace

//==============================================================================
SfzInstrumentProcessor::SfzInstrumentProcessor (const SfzInstrumentConfig& c) : config (c)
{
    for (int i = 0; i < numMasterParams; ++i)
        baseMaster[i] = liveMaster[i] = masterSpecs[i].defaultValue;
    for (int g = 0; g < maxGroups; ++g)
    {
        for (int j = 0; j < numElementParams; ++j)
            baseElement[g][j] = liveElement[g][j] = elementSpecs[j].defaultValue;
        groupLevels[g] = 1.0f;
        groupHits[g].store (0);
        groupPreviewNote[g] = -1;
    }
    std::fill (std::begin (modDisplay), std::end (modDisplay), -1.0f);
    std::fill (std::begin (noteOnVelocity), std::end (noteOnVelocity), 64);
    std::fill (std::begin (keyToGroup), std::end (keyToGroup), -1);
    publishTargets (std::make_shared<GroupOutputTargetsSnapshot>());

    reverb.setParameters ({0.5f, 0.5f, 0.33f, 0.4f, 1.0f, 0.0f});
    reverb.setSampleRate (44100.0);

    const int voices = juce::jlimit (1, SfzInstrumentSound::maxVoices, config.voices);
    synth.reserveVoices (SfzInstrumentSound::maxVoices);
    for (int i = 0; i < voices; ++i)
        synth.addVoice (std::make_unique<SfzVoice> (i));
    voiceCount.store (voices);
    regionScratch.reserve (64);
    blockMidi.ensureSize (midiReserveBytes);
    prepassMidi.ensureSize (midiReserveBytes);

    // Names the default set without loading it. Loading is left to setState, which, while no sound
    // is installed, compares the wanted name with failedName and not with this one.
    currentName = config.defaultVariantFile();

    // Targets point at the live arrays, so modulation does not reach the base values that getState
    // saves.
    for (int i = 0; i < numMasterParams; ++i)
        addModulationTarget (masterSpecs[i].id, &liveMaster[i], masterSpecs[i].modMin, masterSpecs[i].modMax,
                             masterSpecs[i].mapping);
    if (config.elementOutputs)
        for (int g = 0; g < groupCount(); ++g)
            for (int j = 0; j < numElementParams; ++j)
                addModulationTarget ("elem/" + juce::String (g) + "/" + elementSpecs[j].id, &liveElement[g][j],
                                     elementSpecs[j].modMin, elementSpecs[j].modMax, elementSpecs[j].mapping);

    // Taken last, once values, voice count and set name are in place, as setState holds later
    // states against this text.
    defaultStateJson = oneLineJson (getState());
}

SfzInstrumentProcessor::~SfzInstrumentProcessor()
{
    // Holding loadLock keeps a load from starting a new preload thread after the join. The join
    // itself must happen, as destroying a joinable std::thread ends the program.
    const juce::ScopedLock ll (loadLock);
    stopPreload();
    std::vector<std::unique_ptr<SfzVoice>> removed;
    {
        const juce::ScopedLock sl (soundLock);
        while (synth.getNumVoices() > 0)
            removed.push_back (synth.removeLastVoice());
        synth.setSound (nullptr);
    }
    removed.clear(); // voices withdraw their stream requests while the sound still lives
    currentSound = nullptr;
}

//==============================================================================
void SfzInstrumentProcessor::copyBaseToLive()
{
    std::copy (std::begin (baseMaster), std::end (baseMaster), std::begin (liveMaster));
    for (int g = 0; g < maxGroups; ++g)
        std::copy (std::begin (baseElement[g]), std::end (baseElement[g]), std::begin (liveElement[g]));
}

// Call order for a modulated block: syncParameters, then the writes to the live values, then
// render. The flag keeps render from copying again, which would wipe the modulation, and is used
// up by that one render.
void SfzInstrumentProcessor::syncParameters()
{
    copyBaseToLive();
    synced.store (true);
}

SfzEqStage::Values SfzInstrumentProcessor::masterEqValues (const float* p) const
{
    SfzEqStage::Values v;
    std::copy (p + 4, p + 17, v.begin());
    return v;
}

SfzEqStage::Values SfzInstrumentProcessor::elementEqValues (const float* e) const
{
    SfzEqStage::Values v;
    std::copy (e + 2, e + 15, v.begin());
    return v;
}

void SfzInstrumentProcessor::prepare (double rate, int maxBlock)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    maxBlockSize = std::max (1, maxBlock);
    const juce::ScopedLock sl (soundLock);
    synth.setCurrentPlaybackSampleRate (sampleRate);
    reverb.setSampleRate (sampleRate);
    maximizer.setLowAmount (0.0f);
    maximizer.setHighAmount (0.0f);
    maximizer.prepare (sampleRate, maxBlockSize, 2);
    exciter.prepare (sampleRate, maxBlockSize, 2);
    masterEq.prepare (sampleRate, maxBlockSize, 2);
    masterEq.reset();
    copyBaseToLive();
    masterEq.updateBands (masterEqValues (liveMaster));
    if (config.elementOutputs)
    {
        // Sized here for the largest block, so that the setSize in renderLocked can reuse the
        // memory. Pointers obtained earlier from getOutputGroup may not hold after this.
        groupBuffers.assign ((size_t)groupCount(), juce::AudioBuffer<float> (2, maxBlockSize));
        groupEqs.assign ((size_t)groupCount(), SfzEqStage());
        for (int g = 0; g < groupCount(); ++g)
        {
            groupEqs[(size_t)g].prepare (sampleRate, maxBlockSize, 2);
            groupEqs[(size_t)g].reset();
            groupEqs[(size_t)g].updateBands (elementEqValues (liveElement[g]));
        }
    }
    deferredMidi.epoch.fetch_add (1);
}

//==============================================================================
void SfzInstrumentProcessor::render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi)
{
    // Set before the lock is tried and cleared after the count has risen.
    // releaseRetiredSoundWhenSafe reads the pair: in a render with an unchanged count, the render
    // of that time may still be running.
    progress->inRender.store (true);
    const juce::ScopedNoDenormals noDenormals;
    const int n = output.getNumSamples();
    if (!output.hasBeenCleared())
        output.clear();
    if (!synced.exchange (false))
        copyBaseToLive();

    if (nonRealtime.load())
    {
        // An export has no deadline: it waits rather than drop a block.
        const juce::ScopedLock sl (soundLock);
        renderLocked (output, midi, n);
    }
    else if (const juce::ScopedTryLock sl (soundLock); sl.isLocked())
    {
        renderLocked (output, midi, n);
    }
    else
    {
        // The message thread is installing a sound or changing voices: this
        // block is silent and its MIDI waits for the next one.
        deferredMidi.capture (midi);
        // Time goes on through a silent block, so held times measured from sampleCounter, which
        // set the level of release samples, stay in step with the output.
        sampleCounter += (std::uint64_t)std::max (0, n);
    }
    progress->completed.fetch_add (1);
    progress->inRender.store (false);
}

void SfzInstrumentProcessor::renderLocked (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, int n)
{
    auto* sound = currentSound.get();
    const bool useGroups = config.elementOutputs && !groupBuffers.empty() && sound != nullptr;
    if (sound != nullptr)
    {
        sound->nonRealtime.store (nonRealtime.load());
        std::copy (std::begin (groupLevels), std::end (groupLevels), std::begin (sound->groupLevels));
    }
    if (useGroups)
    {
        for (auto& b : groupBuffers)
        {
            // The last true makes JUCE keep the allocation when it is large enough, so blocks up
            // to the prepared size take no memory. Old samples stay in it, hence the clear.
            b.setSize (2, n, false, false, true);
            b.clear();
        }
        // Lent to the sound for the synth's render and withdrawn right after it, so the sound
        // keeps no pointer into a vector that prepare may rebuild.
        sound->groupBuffers = groupBuffers.data();
        sound->numGroupBuffers = (int)groupBuffers.size();
    }
    else if (sound != nullptr)
    {
        for (auto& p : sound->groupPeaks)
            p.store (0.0f);
    }

    blockMidi.clear();
    // MIDI of blocks that could not take the lock goes first: note-ons queued
    // before a prepare or reset are dropped, releases never.
    if (deferredMidi.count > 0 || deferredMidi.overflowChannelMask != 0)
    {
        const int epoch = deferredMidi.epoch.load();
        // Queued events all land at sample 0, and as JUCE keeps the insertion order of events at
        // one position, they precede the current block's own events there.
        for (int i = 0; i < deferredMidi.count; ++i)
        {
            const auto& r = deferredMidi.records[i];
            if (r.epoch == epoch || DeferredMidiQueue::isReleaseMessage (&r, r.size))
                blockMidi.addEvent (r.bytes, r.size, 0);
        }
        // Bit c stands for channel c + 1, so mask 4 ends the notes of channel 3. Lifting the pedal
        // also brings lastSustainValue back to 0 in preprocessMidi.
        for (int c = 0; c < 16; ++c)
            if ((deferredMidi.overflowChannelMask >> c) & 1)
            {
                blockMidi.addEvent (juce::MidiMessage::allNotesOff (c + 1), 0);
                blockMidi.addEvent (juce::MidiMessage::controllerEvent (c + 1, 64, 0), 0);
            }
        deferredMidi.count = 0;
        deferredMidi.overflowChannelMask = 0;
    }
    blockMidi.addEvents (midi, 0, -1, 0);
    if (previews.inject (blockMidi, n))
        stateChanged.store (true);

    preprocessMidi (blockMidi);
    synth.renderNextBlock (output, blockMidi, 0, n);
    int active = 0;
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (synth.getVoice (i)->isBusy())
            ++active;
    activeVoices.store (active, std::memory_order_relaxed);

    if (useGroups)
    {
        sound->groupBuffers = nullptr;
        sound->numGroupBuffers = 0;
        const auto* snapshot = targets.readForAudio();
        for (int j = 0; j < (int)groupBuffers.size(); ++j)
        {
            auto& b = groupBuffers[(size_t)j];
            if (j < maxGroups && j < (int)groupEqs.size())
            {
                groupEqs[(size_t)j].updateBands (elementEqValues (liveElement[j]));
                groupEqs[(size_t)j].process (b);
            }
            const float g = liveElement[j][0];
            const float p = juce::jlimit (-1.0f, 1.0f, liveElement[j][1]);
            // Constant-power pan: the angle runs from 0 at p = -1 to half of pi at p = 1. Centre
            // gives pi / 4, so both channels are scaled by about 0.707; hard left gives 1 and 0.
            const float angle = (p + 1.0f) * 0.25f * juce::MathConstants<float>::pi;
            b.applyGain (0, 0, n, g * std::cos (angle));
            if (b.getNumChannels() > 1)
                b.applyGain (1, 0, n, g * std::sin (angle));
            groupPeaks[j] = b.getMagnitude (0, n);

            // -1 in a group's list means the main output. A group without it is still fully
            // processed above, since getOutputGroup hands its buffer out; it merely skips the mix
            // and the master chain.
            bool toMain = true;
            if (snapshot != nullptr && j < maxGroups)
            {
                const auto& list = snapshot->lists[j];
                toMain = std::find (list.begin(), list.end(), (juce::int64)-1) != list.end();
            }
            if (!toMain)
                continue;
            for (int c = 0; c < output.getNumChannels(); ++c)
            {
                const int src = std::min (c, b.getNumChannels() - 1);
                output.addFrom (c, 0, b, src, 0, n);
            }
        }
    }
    else if (sound != nullptr)
    {
        for (int g = 0; g < maxGroups; ++g)
            groupPeaks[g] = sound->groupPeaks[g].load();
    }

    // Master chain: only what reaches the main output.
    if (liveMaster[2] > 0.0001f)
    {
        exciter.setAmount (liveMaster[2]);
        exciter.process (output);
    }
    else
    {
        exciter.reset();
    }
    maximizer.setLowAmount (liveMaster[1] * 0.7f);
    maximizer.setHighAmount (liveMaster[1]);
    maximizer.processBuffer (output);
    masterEq.updateBands (masterEqValues (liveMaster));
    masterEq.process (output);

    float r = juce::jlimit (0.0f, 1.0f, liveMaster[0]);
    // The wheel moves the amount from its set value towards 1: 0.3 with the wheel at 0.5 gives 0.7
    // * 0.5 + 0.3 = 0.65, and full wheel gives 1.
    if (modWheel > 0.0f)
        r = juce::jlimit (0.0f, 1.0f, (1.0f - r) * modWheel + r);
    reverb.setParameters ({0.8f, 0.5f, r * 0.5f, 1.0f - r * 0.3f, 1.0f, 0.0f});
    if (output.getNumChannels() >= 2)
        reverb.processStereo (output.getWritePointer (0), output.getWritePointer (1), n);
    else if (output.getNumChannels() == 1)
        reverb.processMono (output.getWritePointer (0), n);

    // At -100 dB or below the gain is a true zero instead of 0.00001. The level comes after the
    // reverb, so the tail is scaled too.
    const float db = liveMaster[3];
    const float gain = db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
    if (gain <= 0.0f)
        output.clear();
    else if (std::abs (gain - 1.0f) > 0.00001f)
        output.applyGain (gain);

    // With no MIDI and no busy voice, what remains is effect tail. Below 0.00001, about -100 dB,
    // it is cut and the effects are reset. The peak is taken after the master level, so a muted
    // output counts as silent.
    if (blockMidi.isEmpty() && active == 0)
    {
        float peak = 0.0f;
        for (int c = 0; c < std::min (2, output.getNumChannels()); ++c)
            peak = std::max (peak, output.getMagnitude (c, 0, n));
        if (peak < 0.00001f || n == 0 || output.getNumChannels() == 0)
        {
            output.clear();
            reverb.reset();
            exciter.reset();
            maximizer.reset();
        }
    }
    // Raised at the end, so that during the block sampleCounter is the time of sample 0 and an
    // event's time is the sum with its position.
    sampleCounter += (std::uint64_t)std::max (0, n);
}

//==============================================================================
void SfzInstrumentProcessor::releaseSustainedNotes (int channel, int position)
{
    // A voice keeps no pedal mark past its release: it would count when the voice is reused.
    synth.clearSustainFlags();
    // Each note-off goes into prepassMidi before the caller adds the controller that caused it, so
    // the synth sees the notes end first. Their release regions were held back with the note-offs
    // and start here.
    for (int note = 0; note < 128; ++note)
        if (bitOf (sustainedNotes, note))
        {
            setBit (sustainedNotes, note, false);
            prepassMidi.addEvent (juce::MidiMessage::noteOff (channel, note), position);
            triggerReleaseRegions (note, position);
        }
}

void SfzInstrumentProcessor::preprocessMidi (juce::MidiBuffer& midi)
{
    prepassMidi.clear();
    auto* sound = currentSound.get();
    for (const auto metadata : midi)
    {
        const auto m = metadata.getMessage();
        const int pos = metadata.samplePosition;
        const int channel = std::max (1, m.getChannel());
        bool pass = true;
        if (m.isController() && m.getControllerNumber() == 123)
        {
            sustainDown = false;
            releaseSustainedNotes (channel, pos);
        }
        else if (m.isController() && m.getControllerNumber() == 120)
        {
            // All sound off: the held notes are forgotten without note-offs or release samples,
            // which would sound after the stop.
            sustainDown = false;
            sustainedNotes[0] = sustainedNotes[1] = 0;
            synth.clearSustainFlags();
        }
        else if (m.isController() && m.getControllerNumber() == 121)
        {
            // Reset all controllers: pedal up, wheel down, pitch bend to its centre 8192, pressure
            // to 0. These go in before the controller itself, which is passed on too.
            sustainDown = false;
            modWheel = 0.0f;
            releaseSustainedNotes (channel, pos);
            prepassMidi.addEvent (juce::MidiMessage::pitchWheel (channel, 8192), pos);
            prepassMidi.addEvent (juce::MidiMessage::channelPressureChange (channel, 0), pos);
        }
        else if (m.isNoteOn())
        {
            // JUCE treats a note-on of velocity 0 as a note-off, so such a message takes the
            // note-off branch and does not overwrite the stored velocity.
            const int note = m.getNoteNumber();
            noteOnVelocity[note] = m.getVelocity();
            noteOnTime[note] = sampleCounter + (std::uint64_t)std::max (0, pos);
            // The key is struck again while the pedal holds its earlier release. Without clearing
            // the mark, lifting the pedal would send a note-off for a key that is now down.
            if (bitOf (sustainedNotes, note))
            {
                setBit (sustainedNotes, note, false);
                synth.setNoteSustained (note, false);
            }
            if (keyToGroup[note] >= 0 && keyToGroup[note] < maxGroups)
                groupHits[keyToGroup[note]].fetch_add (1, std::memory_order_relaxed);
        }
        else if (m.isNoteOff())
        {
            const int note = m.getNoteNumber();
            if (sustainDown)
            {
                // The note-off is swallowed and remembered; releaseSustainedNotes makes a new one
                // when the pedal comes up.
                setBit (sustainedNotes, note, true);
                synth.setNoteSustained (note, true);
                pass = false;
            }
            else
            {
                // Added here, ahead of the release regions, so the loop must continue: falling
                // through would add the same note-off twice.
                prepassMidi.addEvent (m, pos);
                triggerReleaseRegions (note, pos);
                continue;
            }
        }
        else if (m.isController() && m.getControllerNumber() == 1)
        {
            modWheel = m.getControllerValue() / 127.0f;
        }
        else if (m.isController() && m.getControllerNumber() == 64)
        {
            const int v = m.getControllerValue();
            if (sound != nullptr)
            {
                // One draw serves all regions, so that ranges which split 0 to 1 yield one
                // alternative: with 0 to 0.5 and 0.5 to 1, a draw of 0.5 takes the second, as
                // hirand is exclusive.
                const float x = random.nextFloat();
                for (const auto& r : sound->regions)
                {
                    if (r.sampleIndex < 0 || r.on_locc64 < 0 || r.on_hicc64 < 0)
                        continue;
                    if (v < r.on_locc64 || v > r.on_hicc64 || !(r.lorand <= x && x < r.hirand))
                        continue;
                    // Starts on entry into the range, not while moving inside it: for 64 to 127,
                    // the values 30, 70, 90 start the region at 70 alone.
                    if (lastSustainValue >= r.on_locc64 && lastSustainValue <= r.on_hicc64)
                        continue;
                    // A pedal has no key, so note 60 stands in. Its value serves as velocity, with
                    // 0 raised to 1.
                    synth.startExtraRegion (r, 60, v == 0 ? 1 : std::min (v, 127), 1.0f, pos);
                }
            }
            lastSustainValue = v;
            const bool down = v >= 64;
            // 64 and above is down. A move from 127 to 80 changes nothing; the step from 64 to 63
            // releases the held notes.
            if (down != sustainDown)
            {
                sustainDown = down;
                if (!down)
                    releaseSustainedNotes (channel, pos);
            }
        }
        if (pass)
            prepassMidi.addEvent (m, pos);
    }
    midi.swapWith (prepassMidi);
}

void SfzInstrumentProcessor::triggerReleaseRegions (int note, int offset)
{
    auto* sound = currentSound.get();
    if (sound == nullptr)
        return;
    const float x = random.nextFloat();
    // Release regions are chosen and played by the velocity of the note-on, not of the note-off.
    const int velocity = note >= 0 && note < 128 ? noteOnVelocity[note] : 64;
    double held = 0.0;
    if (note >= 0 && note < 128 && sampleRate > 0.0)
    {
        // Both times are in samples on the same counter. The comparison guards the unsigned
        // subtraction, which would wrap to a huge held time if the note-on lay later.
        const auto now = sampleCounter + (std::uint64_t)std::max (0, offset);
        if (noteOnTime[note] < now)
            held = (double)(now - noteOnTime[note]) / sampleRate;
    }
    for (const auto& r : sound->regions)
    {
        if (r.sampleIndex < 0 || r.trigger != "release")
            continue;
        if (note < r.lokey || note > r.hikey || velocity < r.lovel || velocity > r.hivel)
            continue;
        if (!(r.lorand <= x && x < r.hirand))
            continue;
        float attenuation = 1.0f;
        // rt_decay is in dB per second held: 6 with a note held for 2 s gives -12 dB, a factor of
        // about 0.25. Zero or negative leaves the sample at full level.
        if (r.rt_decay > 0.0f)
        {
            const double db = -r.rt_decay * held;
            attenuation = db <= -100.0 ? 0.0f : (float)std::pow (10.0, db / 20.0);
        }
        synth.startExtraRegion (r, note, velocity, attenuation, offset);
    }
}

//==============================================================================
void SfzInstrumentProcessor::reset()
{
    const juce::ScopedLock sl (soundLock);
    sustainDown = false;
    lastSustainValue = 0;
    sustainedNotes[0] = sustainedNotes[1] = 0;
    synth.clearSustainFlags();
    modWheel = 0.0f;
    previews.clear();
    deferredMidi.epoch.fetch_add (1);
    juce::AudioBuffer<float> scratch (2, 64);
    scratch.clear();
    juce::MidiBuffer flush;
    // Flushes the synth directly, past preprocessMidi, so no release regions start from here. The
    // 64 samples it renders go to a scratch buffer and are dropped.
    for (int c = 1; c <= 16; ++c)
    {
        flush.addEvent (juce::MidiMessage::allNotesOff (c), 0);
        flush.addEvent (juce::MidiMessage::allSoundOff (c), 0);
        flush.addEvent (juce::MidiMessage::controllerEvent (c, 121, 0), 0);
    }
    synth.renderNextBlock (scratch, flush, 0, 64);
}

void SfzInstrumentProcessor::setNonRealtime (bool offline)
{
    nonRealtime.store (offline);
    const juce::ScopedLock sl (soundLock);
    if (currentSound != nullptr)
        currentSound->nonRealtime.store (offline);
}

int SfzInstrumentProcessor::getNumVoices()
{
    return voiceCount.load();
}

void SfzInstrumentProcessor::setVoiceCount (int n)
{
    n = juce::jlimit (1, SfzInstrumentSound::maxVoices, n);
    const int current = getNumVoices();
    if (n > current)
    {
        // Voices are built before soundLock is taken, as building them under it would keep
        // real-time blocks silent for longer.
        std::vector<std::unique_ptr<SfzVoice>> created;
        for (int i = current; i < n; ++i)
            created.push_back (std::make_unique<SfzVoice> (i));
        const juce::ScopedLock sl (soundLock);
        for (auto& v : created)
            synth.addVoice (std::move (v));
        voiceCount.store (synth.getNumVoices());
        return;
    }
    std::vector<std::unique_ptr<SfzVoice>> removed;
    {
        const juce::ScopedLock sl (soundLock);
        while (synth.getNumVoices() > n)
            removed.push_back (synth.removeLastVoice());
        voiceCount.store (synth.getNumVoices());
    }
    removed.clear(); // deleted outside the lock
}

//==============================================================================
void SfzInstrumentProcessor::startPreviewNote()
{
    if (previews.timedPreviewNote >= 0)
        previews.noteOff (previews.timedPreviewNote);
    previews.timedPreviewNote = 60;
    previews.timedPreviewSamplesLeft = (int)(sampleRate * 0.5);
    previews.noteOn (60);
}

void SfzInstrumentProcessor::previewNoteOn (int note)
{
    previews.noteOn (note);
    // Cancels the countdown, so an earlier timed preview does not end a note that is being held.
    previews.timedPreviewNote = -1;
    previews.timedPreviewSamplesLeft = 0;
}

void SfzInstrumentProcessor::previewNoteOff (int note) { previews.noteOff (note); }

void SfzInstrumentProcessor::previewElement (int k)
{
    if (k < 0 || k >= maxGroups || groupPreviewNote[k] < 0)
        return;
    if (previews.timedPreviewNote >= 0)
        previews.noteOff (previews.timedPreviewNote);
    previews.timedPreviewNote = groupPreviewNote[k];
    previews.timedPreviewSamplesLeft = (int)(sampleRate * 0.5);
    previews.noteOn (groupPreviewNote[k]);
}

//==============================================================================
int SfzInstrumentProcessor::modulationIndexOf (const juce::String& id) const
{
    // Indices run through the master parameters, then through the groups one after another:
    // "elem/2/pan" is 17 + 15 * 2 + 1 = 48. Unknown ids give -1.
    for (int i = 0; i < numMasterParams; ++i)
        if (id == masterSpecs[i].id)
            return i;
    if (!id.startsWith ("elem/"))
        return -1;
    for (int k = 0; k < maxGroups; ++k)
    {
        // The closing slash keeps group 1 from matching an id of group 12.
        const auto prefix = "elem/" + juce::String (k) + "/";
        if (!id.startsWith (prefix))
            continue;
        const auto suffix = id.substring (prefix.length());
        for (int j = 0; j < numElementParams; ++j)
            if (suffix == elementSpecs[j].id)
                return numMasterParams + numElementParams * k + j;
    }
    return -1;
}

// Opens a modulation pass: begin, then setModulationValue per target, then end. The displayed
// values stay, so a reader in between still sees the last ones.
void SfzInstrumentProcessor::beginModulationBlock() { std::fill (std::begin (modCurrent), std::end (modCurrent), 0); }

int SfzInstrumentProcessor::setModulationValue (const juce::String& id, float value)
{
    const int index = modulationIndexOf (id);
    if (index < 0)
        return -1;
    setBit (modCurrent, index, true);
    modDisplay[index] = juce::jlimit (0.0f, 1.0f, value);
    return index;
}

void SfzInstrumentProcessor::endModulationBlock()
{
    // A parameter marked in the last pass but not in this one has lost its modulation and goes
    // back to -1.
    for (int i = 0; i < numModulationIndices; ++i)
        if (bitOf (modPrevious, i) && !bitOf (modCurrent, i))
            modDisplay[i] = -1.0f;
    std::copy (std::begin (modCurrent), std::end (modCurrent), std::begin (modPrevious));
}

void SfzInstrumentProcessor::clearModulation()
{
    std::fill (std::begin (modDisplay), std::end (modDisplay), -1.0f);
    std::fill (std::begin (modCurrent), std::end (modCurrent), 0);
    std::fill (std::begin (modPrevious), std::end (modPrevious), 0);
}

float SfzInstrumentProcessor::getModulationValue (const juce::String& id)
{
    const int index = modulationIndexOf (id);
    return index >= 0 ? modDisplay[index] : -1.0f;
}

//==============================================================================
int SfzInstrumentProcessor::getNumOutputGroups() { return config.elementOutputs ? groupCount() : 0; }

// After a render it holds the group's block with EQ, gain and pan applied. Null for an index
// without a buffer.
juce::AudioBuffer<float>* SfzInstrumentProcessor::getOutputGroup (int group)
{
    return group >= 0 && group < (int)groupBuffers.size() ? &groupBuffers[(size_t)group] : nullptr;
}

void SfzInstrumentProcessor::publishTargets (std::shared_ptr<const GroupOutputTargetsSnapshot> snapshot)
{
    auto counter = progress;
    targets.publish (std::move (snapshot), [counter] { return counter->completed.load(); });
}

const std::vector<juce::int64>& SfzInstrumentProcessor::getOutputTargets (int group)
{
    // The next call on the same thread overwrites the returned list, for another group too, so
    // copy it to keep it.
    thread_local std::vector<juce::int64> copy;
    const auto snapshot = targets.readForMessageThread();
    if (group >= 0 && group < maxGroups && snapshot != nullptr)
        copy = snapshot->lists[group];
    else
        copy = {-1};
    return copy;
}

int SfzInstrumentProcessor::copyOutputTargets (int group, juce::int64* destination, int maximum)
{
    if (destination == nullptr || maximum < 1)
        return 0;
    // Counterpart for the audio thread: it fills the caller's array and so needs no list of its
    // own. Targets beyond maximum are cut off, and a bad group counts as routed to the main
    // output.
    const auto* snapshot = targets.readForAudio();
    if (group < 0 || group >= maxGroups || snapshot == nullptr)
    {
        destination[0] = -1;
        return 1;
    }
    const auto& list = snapshot->lists[group];
    const int n = std::min (maximum, (int)list.size());
    std::copy_n (list.begin(), n, destination);
    return n;
}

float SfzInstrumentProcessor::getGroupPeak (int g) const noexcept { return g >= 0 && g < maxGroups ? groupPeaks[g] : 0.0f; }
int SfzInstrumentProcessor::getGroupHits (int g) const noexcept { return g >= 0 && g < maxGroups ? groupHits[g].load() : 0; }

//==============================================================================
void SfzInstrumentProcessor::setState (const juce::var& stateVar)
{
    const auto s = instrumentFxStateFromVar (stateVar);
    // Both sides of the comparison pass through InstrumentFxState, so the layout of the incoming
    // object does not count as a change, only its values. Nothing here sets the flag back to true.
    if (stateIsDefault && stateVar.isObject() && oneLineJson (instrumentFxStateToVar (s)) != defaultStateJson)
        stateIsDefault = false;
    {
        const juce::ScopedLock tl (textLock);
        presetName = s.presetName;
    }
    baseMaster[0] = clampSpec (masterSpecs[0], s.reverb);
    baseMaster[1] = clampSpec (masterSpecs[1], s.maximize);
    baseMaster[2] = clampSpec (masterSpecs[2], s.exciter);
    baseMaster[3] = clampSpec (masterSpecs[3], s.masterGainDb);

    for (int i = 0; i < groupCount(); ++i)
    {
        const auto& name = config.groups[(size_t)i].name;
        const auto* gain = findByName (s.groupGains, name);
        const float v = gain != nullptr ? *gain : config.groups[(size_t)i].defaultLevel;
        groupLevels[i] = std::isfinite (v) ? juce::jlimit (0.0f, 2.0f, v) : 1.0f;
    }

    if (config.elementOutputs)
    {
        auto snapshot = std::make_shared<GroupOutputTargetsSnapshot>();
        for (int i = 0; i < groupCount(); ++i)
        {
            const auto& name = config.groups[(size_t)i].name;
            const auto* element = findByName (s.groupElements, name);
            const auto values = element != nullptr ? *element : InstrumentFxState::defaultElement();
            for (int j = 0; j < numElementParams; ++j)
                baseElement[i][j] = clampSpec (elementSpecs[j], values[(size_t)j]);
            // The strip's own gain does this work here; a second factor in the sound would apply a
            // level twice.
            groupLevels[i] = 1.0f;

            // Repeated ids are dropped with the order kept: 5, 5, -1 becomes 5, -1. An empty list
            // becomes the main output, so a group does not end up without a destination.
            std::vector<juce::int64> list;
            if (const auto* ids = findByName (s.groupOutputTargets, name))
                for (auto id : *ids)
                    if (std::find (list.begin(), list.end(), id) == list.end())
                        list.push_back (id);
            if (list.empty())
                list.push_back (-1);
            snapshot->lists[i] = std::move (list);
        }
        publishTargets (std::move (snapshot));
        if (onRoutingChanged)
            onRoutingChanged();
    }

    for (int i = 0; i < InstrumentFxState::numEqValues; ++i)
        baseMaster[4 + i] = clampSpec (masterSpecs[4 + i], s.eq[(size_t)i]);

    const int voices = juce::jlimit (1, SfzInstrumentSound::maxVoices, s.numVoices);
    if (voices != getNumVoices())
        setVoiceCount (voices);

    const auto name = s.sfzFile.isNotEmpty() ? s.sfzFile : config.defaultVariantFile();
    juce::String current, failed;
    {
        const juce::ScopedLock tl (textLock);
        current = currentName;
        failed = failedName;
        // Asked for the set it plays: an earlier failed ask is no longer wanted.
        if (soundInstalled.load() && name == current)
            failedName = {};
    }
    // With a sound installed, a name other than the current one is tried, a failed one included.
    // With none, the name that failed last is skipped, so repeated calls do not search for it
    // again.
    if (name.isNotEmpty() && (soundInstalled.load() ? name != current : name != failed))
        loadSfzByName (name);
}

juce::var SfzInstrumentProcessor::getState()
{
    InstrumentFxState s;
    s.reverb = baseMaster[0];
    s.maximize = baseMaster[1];
    s.exciter = baseMaster[2];
    s.masterGainDb = baseMaster[3];
    {
        const juce::ScopedLock tl (textLock);
        // The set asked for and not loadable stays the state's, also while an
        // earlier set plays on: reporting that one would drop the user's choice.
        s.sfzFile = failedName.isNotEmpty() ? failedName : currentName;
        s.presetName = presetName;
    }
    s.numVoices = voiceCount.load();
    if (!config.elementOutputs)
    {
        for (int i = 0; i < groupCount(); ++i)
            s.groupGains.emplace_back (config.groups[(size_t)i].name, groupLevels[i]);
    }
    else
    {
        const auto snapshot = targets.readForMessageThread();
        for (int i = 0; i < groupCount(); ++i)
        {
            InstrumentChannelStrip values;
            std::copy (std::begin (baseElement[i]), std::end (baseElement[i]), values.begin());
            s.groupElements.emplace_back (config.groups[(size_t)i].name, values);
            s.groupOutputTargets.emplace_back (config.groups[(size_t)i].name,
                                               snapshot != nullptr ? snapshot->lists[i] : std::vector<juce::int64> {-1});
        }
    }
    for (int i = 0; i < InstrumentFxState::numEqValues; ++i)
        s.eq[(size_t)i] = baseMaster[4 + i];
    return instrumentFxStateToVar (s);
}

void SfzInstrumentProcessor::setBaseReverb (float amount) { baseMaster[0] = clampSpec (masterSpecs[0], amount); }

juce::var SfzInstrumentProcessor::getVisualState (const juce::var& current)
{
    InstrumentFxState s;
    s.reverb = config.defaultReverb;
    s.maximize = config.defaultMaximize;
    s.exciter = config.defaultExciter;
    s.masterGainDb = 0.0f;
    s.numVoices = config.voices;
    const auto named = Virodad::readJsonString (current, "sfzFile", {});
    s.sfzFile = named.isNotEmpty() ? named : config.defaultVariantFile();
    return instrumentFxStateToVar (s);
}

//==============================================================================
bool SfzInstrumentProcessor::getMasterEq (InstrumentEqSettings& out)
{
    // Two orders meet here: the stored values run high-pass, low-pass, peaks; the bands run
    // high-pass, peaks, low-pass. The type codes differ too: here 1 is a peak and 2 the low-pass,
    // while SfzEqStage::toSettings uses 2 and 1.
    const auto v = masterEqValues (baseMaster);
    out.bands[0] = {0, v[0], 0.0f, v[1]};
    out.bands[1] = {1, v[4], v[5], v[6]};
    out.bands[2] = {1, v[7], v[8], v[9]};
    out.bands[3] = {1, v[10], v[11], v[12]};
    out.bands[4] = {2, v[2], 0.0f, v[3]};
    return true;
}

bool SfzInstrumentProcessor::setMasterEq (const InstrumentEqSettings& e)
{
    // A full state round trip, so the clamping and default check of setState apply. The rest of
    // setState runs too, which may publish routing again or retry a failed set.
    auto state = getState();
    auto* o = state.getDynamicObject();
    const float values[13] = {e.bands[0].frequency, e.bands[0].q,    e.bands[4].frequency, e.bands[4].q,
                              e.bands[1].frequency, e.bands[1].gain, e.bands[1].q,         e.bands[2].frequency,
                              e.bands[2].gain,      e.bands[2].q,    e.bands[3].frequency, e.bands[3].gain,
                              e.bands[3].q};
    for (int i = 0; i < 13; ++i)
        o->setProperty (InstrumentFxState::eqKeys[i], values[i]);
    setState (state);
    return true;
}

bool SfzInstrumentProcessor::getGroupEq (int group, InstrumentEqSettings& out)
{
    if (group < 0 || group >= (int)config.groups.size())
        return false;
    const auto e = getElementSettings (group);
    out.bands[0] = {0, e[2], 0.0f, e[3]};
    out.bands[1] = {1, e[6], e[7], e[8]};
    out.bands[2] = {1, e[9], e[10], e[11]};
    out.bands[3] = {1, e[12], e[13], e[14]};
    out.bands[4] = {2, e[4], 0.0f, e[5]};
    return true;
}

bool SfzInstrumentProcessor::setGroupEq (int group, const InstrumentEqSettings& e)
{
    if (group < 0 || group >= (int)config.groups.size())
        return false;
    if (group >= maxGroups)
        return true;
    // Writes the base values directly instead of through setState, so the default flag has to be
    // cleared here. The next copy to the live values makes the change audible.
    stateIsDefault = false;
    auto* v = baseElement[group];
    v[2] = e.bands[0].frequency;
    v[3] = e.bands[0].q;
    v[4] = e.bands[4].frequency;
    v[5] = e.bands[4].q;
    for (int b = 0; b < 3; ++b)
    {
        v[6 + 3 * b] = e.bands[1 + b].frequency;
        v[7 + 3 * b] = e.bands[1 + b].gain;
        v[8 + 3 * b] = e.bands[1 + b].q;
    }
    return true;
}

InstrumentChannelStrip SfzInstrumentProcessor::getElementSettings (int group) const
{
    if (group < 0 || group >= maxGroups)
        return InstrumentFxState::defaultElement();
    InstrumentChannelStrip v;
    std::copy (std::begin (baseElement[group]), std::end (baseElement[group]), v.begin());
    return v;
}

//==============================================================================
float SfzInstrumentProcessor::getLoadProgress() const
{
    // 0 before a sound is installed, 1 for a set without samples, which also avoids a division by
    // zero; otherwise 30 of 120 gives 0.25.
    if (!soundInstalled.load())
        return 0.0f;
    const int total = totalSamples.load();
    if (total <= 0)
        return 1.0f;
    return juce::jlimit (0.0f, 1.0f, (float)loadedCount->load() / (float)total);
}

int SfzInstrumentProcessor::getCurrentVariantIndex() const
{
    const juce::ScopedLock tl (textLock);
    for (size_t i = 0; i < config.variants.size(); ++i)
        if (config.variants[i].sfzFile == currentName)
            return (int)i;
    return -1;
}

juce::String SfzInstrumentProcessor::getCurrentSfzName() const
{
    const juce::ScopedLock tl (textLock);
    return currentName;
}

juce::String SfzInstrumentProcessor::getFailedSfzName() const
{
    const juce::ScopedLock tl (textLock);
    return failedName;
}

bool SfzInstrumentProcessor::isStreamingIdle()
{
    // Holds a reference of its own, so the sound can be asked after soundLock is released and the
    // audio thread is not kept out.
    SfzInstrumentSound::Ptr sound;
    {
        const juce::ScopedLock sl (soundLock);
        sound = currentSound;
    }
    return sound == nullptr || sound->isStreamingIdle();
}

juce::StringArray SfzInstrumentProcessor::getLoadProblems()
{
    SfzInstrumentSound::Ptr sound;
    {
        const juce::ScopedLock sl (soundLock);
        sound = currentSound;
    }
    return sound != nullptr ? sound->getLoadProblems() : juce::StringArray();
}

void SfzInstrumentProcessor::getAttackKeyMap (bool keys[128])
{
    std::fill (keys, keys + 128, false);
    const juce::ScopedLock sl (soundLock);
    if (currentSound == nullptr)
        return;
    for (const auto& r : currentSound->regions)
        if (r.trigger == "attack")
            for (int k = std::max (0, r.lokey); k <= std::min (127, r.hikey); ++k)
                keys[k] = true;
}

//==============================================================================
bool SfzInstrumentProcessor::loadSfzByName (const juce::String& name)
{
    if (name.isEmpty())
    {
        juce::Logger::writeToLog ("[SfzInstrument] loadSfzByName: empty filename");
        return false;
    }
    // Remembers the name that could not be loaded; setState uses it to avoid repeated tries and
    // getState to report it. The installed sound stays.
    const auto fail = [this, &name]
    {
        const juce::ScopedLock tl (textLock);
        failedName = name;
        return false;
    };
    if (!config.findSfzFile)
    {
        juce::Logger::writeToLog ("[SfzInstrument] loadSfzByName: no findSfzFile function");
        return fail();
    }
    const auto file = config.findSfzFile (name);
    if (!file.existsAsFile())
    {
        juce::String line = "[" + config.id + "] SFZ not found: '" + name + "'";
        if (file.getFullPathName().isNotEmpty())
            line << " (tried: " << file.getFullPathName() << ")";
        juce::Logger::writeToLog (line);
        return fail();
    }
    juce::String error;
    if (!loadSfzFromFile (file, name, error))
    {
        juce::Logger::writeToLog ("[SfzInstrument] loadSfzFromFile failed: " + error);
        return fail();
    }
    const juce::ScopedLock tl (textLock);
    failedName = {};
    return true;
}

// Both callers hold loadLock, so preloadThread is not replaced meanwhile. The flag is raised
// before the join, which waits until the thread has returned.
void SfzInstrumentProcessor::stopPreload()
{
    if (preloadCancel != nullptr)
        preloadCancel->store (true);
    if (preloadThread.joinable())
        preloadThread.join();
    preloadCancel = nullptr;
}

bool SfzInstrumentProcessor::loadSfzFromFile (const juce::File& sfzFile, const juce::String& name, juce::String& error)
{
    const juce::ScopedLock ll (loadLock);
    error = {};
    // The new set is parsed apart from the playing one, without soundLock, so playback goes on and
    // a parse error leaves it in place.
    SfzInstrumentSound::Ptr sound (new SfzInstrumentSound());
    const juce::File root = juce::File::isAbsolutePath (config.sampleFolder) ? juce::File (config.sampleFolder) : juce::File();
    if (!sound->loadFromSfzFile (sfzFile, root, error, {}))
        return false;

    for (auto& r : sound->regions)
    {
        r.outputGroup = 0;
        for (size_t g = 0; g < config.groups.size(); ++g)
            if (config.groups[g].name == r.group_label)
            {
                r.outputGroup = (int)g;
                break;
            }
    }
    int keys[128], previewsByGroup[maxGroups];
    std::fill (std::begin (keys), std::end (keys), -1);
    std::fill (std::begin (previewsByGroup), std::end (previewsByGroup), -1);
    // For a key covered by several attack regions the last one decides its group. The preview note
    // is the middle of the group's first attack region: 36 to 39 gives 37.
    for (const auto& r : sound->regions)
    {
        if (r.trigger != "attack")
            continue;
        for (int k = std::max (0, r.lokey); k <= std::min (127, r.hikey); ++k)
            keys[k] = r.outputGroup;
        if (r.outputGroup >= 0 && r.outputGroup < maxGroups && previewsByGroup[r.outputGroup] < 0)
            previewsByGroup[r.outputGroup] = (r.lokey + r.hikey) / 2;
    }

    // Only now the running preload stops: a file that fails to parse leaves
    // the playing set reading the rest of its samples.
    stopPreload();
    const juce::ScopedLock sl (soundLock);
    std::copy (std::begin (keys), std::end (keys), std::begin (keyToGroup));
    std::copy (std::begin (previewsByGroup), std::end (previewsByGroup), std::begin (groupPreviewNote));
    for (int i = 0; i < synth.getNumVoices(); ++i)
        synth.getVoice (i)->silence();
    // Keeps the old set alive past the assignment below, so that it is not deleted while soundLock
    // is held.
    auto old = currentSound;
    synth.setSound (sound);
    currentSound = sound;
    sound->nonRealtime.store (nonRealtime.load());
    {
        const juce::ScopedLock tl (textLock);
        currentName = name;
    }
    // Notes held for the old set have been silenced, so their marks must not lead to release
    // samples of the new one.
    sustainDown = false;
    lastSustainValue = 0;
    sustainedNotes[0] = sustainedNotes[1] = 0;
    // Zeroed after the old thread has been joined and before the new one starts, so the count
    // covers this set alone.
    loadedCount->store (0);
    totalSamples.store (sound->getNumSamples());
    soundInstalled.store (true);
    preloadCancel = std::make_shared<std::atomic<bool>> (false);
    preloadThread = std::thread (&SfzInstrumentSound::preloadThreadMain, sound, preloadCancel, loadedCount);
    retireSoundToMessageThread (old);
    return true;
}

void SfzInstrumentProcessor::retireSoundToMessageThread (SfzInstrumentSound::Ptr sound)
{
    if (sound == nullptr)
        return;
    // The stamp marks the render that may be running now. The posted callback holds a reference,
    // so the old sound lives at least until the message thread has run it.
    const auto stamp = progress->completed.load();
    auto p = progress;
    const bool posted = juce::MessageManager::callAsync ([sound, p, stamp] { releaseRetiredSoundWhenSafe (sound, p, stamp); });
    if (!posted && p->inRender.load() && p->completed.load() <= stamp)
        sound->incReferenceCount(); // kept for the rest of the process: a render may still hold it
}

void SfzInstrumentProcessor::releaseRetiredSoundWhenSafe (SfzInstrumentSound::Ptr sound,
                                                          std::shared_ptr<RenderProgress> progress, std::uint64_t stamp)
{
    // With stamp 120, a render still running at 120 means another look in 50 ms. At 121, or
    // outside a render, the function returns and the reference held by the callback goes with it.
    if (progress->inRender.load() && progress->completed.load() <= stamp)
        juce::Timer::callAfterDelay (50, [sound, progress, stamp] { releaseRetiredSoundWhenSafe (sound, progress, stamp); });
}
