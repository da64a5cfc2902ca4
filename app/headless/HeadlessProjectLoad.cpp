#include "app/headless/HeadlessProjectLoad.h"

#include "effects/framework/InternalEffectRegistry.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "plugins/clap/ClapPluginFormat.h"
#include "sync/StateStoreProjectPersistence.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace Virodad::HeadlessRender
{
namespace
{
juce::MidiMessageSequence notesFromJson (const juce::var& notes)
{
    juce::MidiMessageSequence sequence;
    if (const auto* list = notes.getArray())
        for (const auto& n : *list)
        {
            const int note = juce::jlimit (0, 127, (int)n.getProperty ("note", 60));
            const int velocity = juce::jlimit (1, 127, (int)n.getProperty ("velocity", 100));
            const double start = juce::jmax (0.0, (double)n.getProperty ("start", 0.0));
            const double duration = juce::jmax (1.0 / 32.0, (double)n.getProperty ("duration", 1.0));
            if (!std::isfinite (start) || !std::isfinite (duration))
                continue;
            sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)velocity), start);
            sequence.addEvent (juce::MidiMessage::noteOff (1, note), start + duration);
        }
    sequence.updateMatchedPairs();
    return sequence;
}

// Engine clips for the tracks' notes and sample clips, where the load placed
// none in a track. Sample files are read whole here, before playback.
void placeClips (EngineSet& set)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (int t = 0; t < (int)set.state.tracks.size() && t < HostAudioProcessor::maxTracks; ++t)
    {
        auto* track = set.engine.getTrack (t);
        if (track == nullptr || !track->contents.isEmpty())
            continue;

        {
            const Track::ContentsLockedModifier edit (track);
            for (const auto* placed : set.state.trackContents (t))
            {
                // An alias plays its source's material at its own place.
                const auto* source = set.state.findContent (placed->resolvedSourceId());
                const auto& clip = source != nullptr ? *source : *placed;
                if (clip.type != VirodadStore::ContentState::Type::Notes
                    && clip.type != VirodadStore::ContentState::Type::Sample)
                    continue;

                auto content = std::make_unique<TrackContent>();
                content->name = placed->name;
                content->startBeat = placed->startBeat;
                content->lengthBeats = placed->lengthBeats;
                content->contentStartOffset = placed->contentStartOffset;
                content->loopLengthBeats = placed->loopLengthBeats;
                content->loopDisabled = placed->loopDisabled;

                if (clip.type == VirodadStore::ContentState::Type::Notes)
                {
                    content->type = TrackContent::notesKind;
                    content->notes = notesFromJson (clip.notesData);
                }
                else
                {
                    content->type = TrackContent::sampleKind;
                    content->sampleFilePath = clip.sampleFilePath;
                    content->sampleGain = clip.sampleGain;
                    const juce::File file (clip.sampleFilePath);
                    std::unique_ptr<juce::AudioFormatReader> reader (
                        juce::File::isAbsolutePath (clip.sampleFilePath) ? formats.createReaderFor (file) : nullptr);
                    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > (1 << 28))
                    {
                        set.issues.push_back ({"Sample file could not be read: " + clip.sampleFilePath,
                                               "The clip \"" + placed->name + "\" stays silent."});
                        continue;
                    }
                    auto audio = std::make_shared<juce::AudioBuffer<float>> ((int)juce::jmax (1u, reader->numChannels),
                                                                             (int)reader->lengthInSamples);
                    reader->read (audio.get(), 0, audio->getNumSamples(), 0, true, true);
                    content->sampleRate = reader->sampleRate;
                    content->sourceSampleRate = reader->sampleRate;
                    content->sampleLengthSeconds = (double)reader->lengthInSamples / reader->sampleRate;
                    content->sampleLoaded = true;
                    content->processedAudio = std::move (audio);
                }
                track->contents.add (content.release());
            }
        }
        track->rebuildNotesFromContent (set.engine.getTempoMap());
    }
}
} // namespace

juce::String readProjectIntoEngine (const juce::File& projectFile, EngineSet& set)
{
    const auto result = VirodadStore::StateStoreProjectPersistence::loadProjectNow (projectFile, set.state, set.engine,
                                                                                    set.formats, set.issues);
    if (result.failed())
        return result.getErrorMessage();
    placeClips (set);
    return {};
}

juce::String loadProjectHeadless (const juce::File& projectFile, double sampleRate, EngineSet& set)
{
    if (!projectFile.existsAsFile())
        return "Project file does not exist: " + projectFile.getFullPathName();

    registerAllInternalInstruments();
    registerAllInternalEffects();
    registerAllInternalMidiEffects();
    if (set.formats.getNumFormats() == 0)
    {
        set.formats.addDefaultFormats();
        Clap::registerFormat (set.formats);
    }

    set.engine.prepareToPlay (sampleRate, 512);
    return readProjectIntoEngine (projectFile, set);
}
} // namespace Virodad::HeadlessRender
