/*
 * Turns what the recorder effects captured into files, document state and clips on tracks.
 * service() visits the recorders, and persistTake() settles each unsaved take as a file or as
 * memory only, then pushes the recorder's state. The two calls that place a take first pass
 * readyToPlace(), so that renderTakeFile() can fall back on the take's own file. An excerpt brings
 * its own audio and skips that step. New WAV files get their name from nextTakeFile(), and tracks
 * are reached through the host's dropFile hook.
 */
#include "shell/ops/RecorderTakeService.h"

#include "Common/AppLog.h"
#include "shell/ops/ProjectSampleFiles.h"
#include "engine/HostAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace Virodad
{
void forEachRecorderEffect (HostAudioProcessor& engine, const RecorderVisitor& visit)
{
    const auto visitSlots = [&] (juce::OwnedArray<EffectSlot>& slots, int trackIndex)
    {
        // The index counts every slot of the chain, not just the recorders: with recorders in
        // slots 0 and 3 the visitor gets 0 and 3. A slot without a built-in processor casts to
        // null and is passed over.
        for (int s = 0; s < slots.size(); ++s)
            if (auto* recorder = dynamic_cast<RecorderEffectProcessor*> (slots[s]->builtInProcessor.get()))
                visit (*recorder, trackIndex, s);
    };
    for (int t = 0; t < 128; ++t)
        if (auto* track = engine.getTrack (t))
            visitSlots (track->effectSlots, t);
    visitSlots (engine.masterEffectSlots, -1);
}

RecorderTakeService::RecorderTakeService (RecorderTakeHost h) : host (std::move (h)) {}

void RecorderTakeService::service (const std::function<void (const RecorderVisitor&)>& forEach)
{
    // Asked of the class, not of one recorder, so a pass with nothing pending ends before the
    // chains are walked.
    if (RecorderEffectProcessor::pendingRecorderWork() == 0)
        return;
    forEach ([this] (RecorderEffectProcessor& recorder, int trackIndex, int slotIndex)
    {
        // Collecting comes before the unsaved check, so a take that finished since the last pass
        // is saved in this one.
        recorder.pumpCaptureChunks();
        recorder.collectCompletedTake();
        if (recorder.isTakeUnsaved())
            persistTake (recorder, trackIndex, slotIndex);
        if (recorder.needsDocumentUpdate())
        {
            // Cleared before the push: a request raised while the state is being written then
            // stays set for the next pass.
            recorder.setDocumentNeedsUpdate (false);
            pushRecorderStateToDocument (recorder, trackIndex, slotIndex);
        }
    });
}

void RecorderTakeService::pushRecorderStateToDocument (RecorderEffectProcessor& recorder, int trackIndex, int slotIndex)
{
    if (host.pushState)
        host.pushState (trackIndex, slotIndex, recorder.getState());
}

void RecorderTakeService::dropTakeFileOnTrack (const juce::File& file, int trackIndex, double beat)
{
    if (host.dropFile)
        host.dropFile (file, trackIndex, beat);
}

juce::File RecorderTakeService::nextTakeFile (const juce::String& name)
{
    const auto folder = host.samplesFolder ? host.samplesFolder() : juce::File();
    // The folder is made on demand. An empty File is the answer for "no place to write", and
    // writeTakeFile() checks for it.
    if (folder == juce::File() || (!folder.isDirectory() && !folder.createDirectory()))
        return {};
    // The conversion can strip a name down to nothing, and a file still needs a stem.
    auto base = juce::File::createLegalFileName (name);
    if (base.isEmpty())
        base = "Take";
    return ProjectSampleFiles::nextFreeSampleFile (folder, base);
}

TakeStreamTarget RecorderTakeService::makeTakeStreamTarget (const juce::String& name)
{
    // The file may be empty here, when the project has no usable samples folder; the caller has to
    // check it.
    return {nextTakeFile (name), bitDepth()};
}

juce::File RecorderTakeService::writeTakeFile (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::String& name)
{
    const auto file = nextTakeFile (name);
    // Written as a negated comparison so that a rate that is not a number is refused along with 0
    // and negative rates.
    if (file == juce::File() || audio.getNumSamples() <= 0 || !(sampleRate > 0.0))
        return {};
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> out (file.createOutputStream());
    if (out == nullptr)
        return {};
    // The writer gets the bare stream pointer and takes ownership only when it is created. On
    // failure `out` still owns the stream and closes it; on success it has to let go, or the
    // stream would be deleted twice.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (out.get(), sampleRate, (unsigned) audio.getNumChannels(), bitDepth(), {}, 0));
    if (writer == nullptr)
        return {};
    out.release(); // the writer owns the stream now
    const bool written = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    // Destroying the writer completes the WAV header and closes the file. This has to come before
    // the delete below and before the final check that the file exists.
    writer.reset();
    if (!written)
    {
        file.deleteFile();
        return {};
    }
    return file.existsAsFile() ? file : juce::File();
}

bool RecorderTakeService::persistTake (RecorderEffectProcessor& recorder, int trackIndex, int slotIndex)
{
    const auto state = recorder.copyState();
    // Called after markTakePersisted() on every path, since it sends the recorder's state as it is
    // at that moment.
    const auto push = [&] { pushRecorderStateToDocument (recorder, trackIndex, slotIndex); };
    const auto take = recorder.getSourceTake(); // the file holds the take before its edits
    // No audio or no usable rate means there is nothing to write. The recorder is marked with an
    // empty file and the caller gets false.
    if (take == nullptr || take->getNumSamples() <= 0 || !(recorder.getSourceTakeSampleRate() > 0.0))
    {
        recorder.markTakePersisted ({});
        push();
        return false;
    }
    // A stream file with content already on disk serves as the take's file, so the audio is not
    // written a second time.
    if (const auto& streamed = recorder.getStreamFile(); streamed.existsAsFile() && streamed.getSize() > 0)
    {
        if (host.announceSampleFile)
            host.announceSampleFile (streamed);
        recorder.markTakePersisted (streamed);
        push();
        return true;
    }
    if (const auto file = writeTakeFile (*take, recorder.getSourceTakeSampleRate(), state.name.isNotEmpty() ? state.name : "Take");
        file != juce::File())
    {
        if (host.announceSampleFile)
            host.announceSampleFile (file);
        recorder.markTakePersisted (file);
        push();
        return true;
    }
    AppLog::write ("[RECORDER] could not write the take into the project session folder - the take is kept in memory but will "
                   "not survive a reload");
    // Once per take: the pass runs every 50 ms, and the take stays until the user acts.
    if (toldAbout.insert ({&recorder, recorder.getTakeGeneration()}).second && host.tellUser)
        host.tellUser (juce::translate ("The recorded take could not be saved into the project folder. It stays in memory "
                                        "until you close the project; save the project somewhere writable to keep it."));
    // Same outcome as a take without audio: an empty file and false, so readyToPlace() fails and
    // nothing is placed.
    recorder.markTakePersisted ({});
    push();
    return false;
}
juce::File RecorderTakeService::renderTakeFile (RecorderEffectProcessor& recorder, double selStart, double selEnd)
{
    const auto state = recorder.copyState();
    juce::AudioBuffer<float> rendered;
    double rate = 0.0;
    // With nothing to render, the path kept in the state is used. It is read from the copy made
    // above, so the take has to be persisted before this call.
    if (!recorder.renderTakeForPlacement (rendered, rate, selStart, selEnd))
        return state.sampleFilePath.isNotEmpty() ? juce::File (state.sampleFilePath) : juce::File();
    // A selection counts only when it starts at 0 or later and ends after its start. For a take
    // named "Kick", 2.0 to 4.0 gives "Kick excerpt", while -1 and -1 give "Kick edit".
    const bool excerpt = selStart >= 0.0 && selStart < selEnd;
    const auto name = (state.name.isNotEmpty() ? state.name : juce::String ("Take")) + (excerpt ? " excerpt" : " edit");
    return writeTakeFile (rendered, rate, name);
}

bool RecorderTakeService::readyToPlace (RecorderEffectProcessor& recorder, int trackIndex, int slotIndex)
{
    // The periodic pass may not have run since the recording ended, so a finished take is
    // collected here first.
    recorder.collectCompletedTake();
    if (!recorder.hasTakeAudio())
        return false;
    return !recorder.isTakeUnsaved() || persistTake (recorder, trackIndex, slotIndex);
}

bool RecorderTakeService::placeTake (RecorderEffectProcessor& recorder, int recorderTrack, int recorderSlot,
                                     int trackIndex, double beat, double selStart, double selEnd)
{
    // Saving uses the recorder's own track and slot; trackIndex is the track that receives the
    // clip, and the two may differ.
    if (!readyToPlace (recorder, recorderTrack, recorderSlot))
        return false;
    const auto file = renderTakeFile (recorder, selStart, selEnd);
    if (!file.existsAsFile() || !host.dropFile)
        return false;
    dropTakeFileOnTrack (file, trackIndex, std::max (beat, 0.0));
    return true;
}

bool RecorderTakeService::sendTakeToTrack (RecorderEffectProcessor& recorder, int trackIndex, int slotIndex)
{
    if (!readyToPlace (recorder, trackIndex, slotIndex))
        return false;
    // -1 for both ends means no selection, so the whole take is placed.
    const auto file = renderTakeFile (recorder, -1.0, -1.0);
    if (!file.existsAsFile() || !host.dropFile)
        return false;
    const double start = recorder.copyState().recordStartBeat;
    // A start of 0 is a real position; only a negative one counts as unknown. A take recorded at
    // beat 16 lands at 16, and one with start -1 lands at the play position, say 8.5, or at 0
    // without that hook.
    const double beat = start >= 0.0 ? start : (host.transportBeat ? host.transportBeat() : 0.0);
    dropTakeFileOnTrack (file, trackIndex, std::max (beat, 0.0));
    return true;
}

bool RecorderTakeService::sendExcerptToTrack (RecorderEffectProcessor& recorder, int trackIndex)
{
    juce::AudioBuffer<float> excerpt;
    double rate = 0.0;
    juce::String name;
    if (!recorder.takePendingExcerpt (excerpt, rate, name))
        return false;
    const auto file = writeTakeFile (excerpt, rate, name.isNotEmpty() ? name : juce::String ("Take excerpt"));
    if (!file.existsAsFile() || !host.dropFile)
        return false;
    dropTakeFileOnTrack (file, trackIndex, std::max (host.transportBeat ? host.transportBeat() : 0.0, 0.0));
    return true;
}
} // namespace Virodad
