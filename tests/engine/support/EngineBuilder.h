#pragma once

#include "Common/RenderPathGuard.h"
#include "engine/HostAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>
#include <vector>

namespace VirodadTest
{
// Sets tracks, clips, notes and chains on the engine the way the state sync
// does: on the message thread, under the engine lock where the sync takes
// it, then publishes what the render reads.
class EngineBuilder
{
public:
    explicit EngineBuilder (HostAudioProcessor& e, double rate = 48000.0, int block = 128) : engine (e)
    {
        engine.prepareToPlay (rate, block);
    }

    // Gives slot t a built-in instrument (owned by the track) and prepares it.
    template <typename Instrument> Instrument& instrument (int t, std::unique_ptr<Instrument> inst)
    {
        auto* raw = inst.release();
        {
            const juce::ScopedLock sl (engine.getEngineLock());
            auto& track = *engine.getTrack (t);
            track.kind = 0;
            delete std::exchange (track.builtInInstrument, raw);
            engine.prepareTrackPlugins (t);
        }
        return *raw;
    }

    // Notes as (note, velocity, start beat, length beats) on the tempo map.
    struct Note
    {
        int note = 60;
        int velocity = 127;
        double startBeat = 0.0;
        double lengthBeats = 1.0;
    };

    void notes (int t, const std::vector<Note>& list, double loopStartSeconds = 0.0, double loopEndSeconds = -1.0)
    {
        juce::MidiMessageSequence sequence;
        const auto& map = engine.getTempoMap();
        for (const auto& n : list)
        {
            sequence.addEvent (juce::MidiMessage::noteOn (1, n.note, (juce::uint8)n.velocity),
                               map.beatToSeconds (n.startBeat));
            sequence.addEvent (juce::MidiMessage::noteOff (1, n.note), map.beatToSeconds (n.startBeat + n.lengthBeats));
        }
        sequence.updateMatchedPairs();

        juce::MidiMessageSequence loop;
        if (loopEndSeconds > loopStartSeconds)
            for (const auto* holder : sequence)
                if (holder->message.getTimeStamp() >= loopStartSeconds && holder->message.getTimeStamp() < loopEndSeconds)
                    loop.addEvent (holder->message);

        auto& track = *engine.getTrack (t);
        track.replacePlaybackNotes (std::move (sequence), 0.0, std::move (loop), loopStartSeconds, loopEndSeconds);
    }

    // A sample clip of `audio` at `rate`, from startBeat for lengthBeats.
    void sampleClip (int t, juce::AudioBuffer<float> audio, double rate, double startBeat, double lengthBeats,
                     double loopLengthBeats = 0.0)
    {
        sampleClip (t, std::make_shared<const juce::AudioBuffer<float>> (std::move (audio)), rate, startBeat,
                    lengthBeats, loopLengthBeats);
    }

    // The same with audio that other clips may play too (one file read once).
    void sampleClip (int t, std::shared_ptr<const juce::AudioBuffer<float>> audio, double rate, double startBeat,
                     double lengthBeats, double loopLengthBeats = 0.0)
    {
        auto& track = *engine.getTrack (t);
        track.kind = 1;
        const Track::ContentsLockedModifier edit (&track);
        auto* clip = track.contents.add (new TrackContent());
        clip->type = TrackContent::sampleKind;
        clip->startBeat = startBeat;
        clip->lengthBeats = lengthBeats;
        clip->loopLengthBeats = loopLengthBeats;
        clip->sampleRate = rate;
        clip->sampleLoaded = true;
        clip->processedAudio = std::move (audio);
    }

    // Adds a built-in effect to slot t's chain (or the master's, t = -1).
    EffectSlot& effect (int t, std::unique_ptr<InternalEffectProcessor> processor, int64_t serial = 0)
    {
        auto slot = std::make_unique<EffectSlot>();
        slot->isBuiltIn = true;
        slot->builtInProcessor = std::move (processor);
        slot->serial = serial;
        auto* raw = slot.get();

        const juce::ScopedLock sl (engine.getEngineLock());
        if (t < 0)
        {
            engine.masterEffectSlots.add (slot.release());
            raw->prepare (engine.getEngineSampleRate(), engine.getEngineBlockSize());
            engine.publishMasterEffectChain();
        }
        else
        {
            auto& track = *engine.getTrack (t);
            track.effectSlots.add (slot.release());
            raw->prepare (engine.getEngineSampleRate(), engine.getEngineBlockSize());
            track.publishEffectChain();
        }
        return *raw;
    }

    // Adds a hosted MIDI effect (owned by its slot) to slot t's MIDI chain and prepares it.
    template <typename Plugin> Plugin& hostedMidiEffect (int t, std::unique_ptr<Plugin> plugin)
    {
        auto* raw = plugin.release();
        auto* slot = new MidiEffectSlot();
        slot->isBuiltIn = false;
        slot->hostedPlugin = raw; // the slot frees it
        auto& track = *engine.getTrack (t);
        {
            const juce::ScopedLock sl (engine.getEngineLock());
            track.midiEffectSlots.add (slot);
            engine.prepareTrackPlugins (t);
        }
        track.publishMidiEffectChain();
        return *raw;
    }

    // Routes slot `from` to the tracks in `to` (slot indices; -1 for the
    // master) with their levels, and republishes the graph.
    void route (int from, const std::vector<std::pair<int, float>>& to)
    {
        auto& track = *engine.getTrack (from);
        track.outputTargets.clear();
        track.outputTargetLevels.clear();
        for (const auto& [slot, level] : to)
        {
            track.outputTargets.push_back (slot < 0 ? 0 : (int64_t)engine.getTrack (slot)->engineId);
            track.outputTargetLevels.push_back (level);
        }
        engine.publishEngineGraph();
    }

    // Makes slot t a bus (kind 3) and republishes the graph.
    void bus (int t)
    {
        engine.getTrack (t)->kind = 3;
        engine.publishEngineGraph();
    }

    void graph() { engine.publishEngineGraph(); }

    void play (int64_t fromSample = 0)
    {
        const Virodad::TransportMutationScope sanctioned;
        engine.positionSamples.store (fromSample);
        engine.playing.store (true);
    }

    void stop()
    {
        const Virodad::TransportMutationScope sanctioned;
        engine.playing.store (false);
    }

    HostAudioProcessor& engine;
};

// Renders `blocks` blocks offline (as the device would) and returns them
// one after the other.
inline juce::AudioBuffer<float> renderBlocks (HostAudioProcessor& engine, int blocks, int blockSize = 128,
                                              int channels = 2)
{
    juce::AudioBuffer<float> all (channels, blocks * blockSize);
    all.clear();
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        block.clear();
        engine.processBlock (block, midi);
        for (int ch = 0; ch < channels; ++ch)
            all.copyFrom (ch, b * blockSize, block, ch, 0, blockSize);
    }
    return all;
}
} // namespace VirodadTest
