/*
 * Finds the recorder effects in the engine and gets their takes onto disk. The regular service
 * pass gives recorders a backup path, lets them finish and back up, and pushes changed state to
 * the host. A backup leaves a recorder through one sink shared by them all, reaches
 * writeMidiRecorderBackup on the message thread, gains tempo and meter there and is queued on the
 * writer. The sink and the writer are installed together and must go in the order sink first,
 * writer second; while there is no writer, backups are dropped.
 */
#include "shell/ops/MidiRecorderService.h"

#include "engine/HostAudioProcessor.h"
#include "interchange/midi/ClipFileJson.h"

namespace Virodad
{
// Missing tracks, empty slots and other effects are passed over, so visit gets a real recorder,
// with the indices that findMidiRecorderProcessor takes.
void forEachMidiRecorder (HostAudioProcessor& engine, const MidiRecorderVisitor& visit)
{
    for (int t = 0; t < 128; ++t)
        if (auto* track = engine.getTrack (t))
            for (int s = 0; s < track->midiEffectSlots.size(); ++s)
                if (auto* slot = track->midiEffectSlots[s]; slot != nullptr && slot->isBuiltIn)
                    if (auto* recorder = dynamic_cast<MidiRecorderMidiProcessor*> (slot->builtInProcessor.get()))
                        visit (*recorder, t, s);
}

MidiRecorderMidiProcessor* findMidiRecorderProcessor (HostAudioProcessor& engine, int trackIndex, int slotIndex)
{
    // The same track range as in the walk above. An index out of range, an empty slot or another
    // kind of effect gives null, so the result must be tested.
    if (trackIndex < 0 || trackIndex >= 128 || slotIndex < 0)
        return nullptr;
    auto* track = engine.getTrack (trackIndex);
    if (track == nullptr || slotIndex >= track->midiEffectSlots.size())
        return nullptr;
    auto* slot = track->midiEffectSlots[slotIndex];
    if (slot == nullptr || !slot->isBuiltIn)
        return nullptr;
    return dynamic_cast<MidiRecorderMidiProcessor*> (slot->builtInProcessor.get());
}

PianoRollTakePlan planPianoRollTrack (const MidiRecorderMidiProcessor& recorder, const MeterMap& meters,
                                      double playPositionBeats)
{
    PianoRollTakePlan plan;
    const auto& state = recorder.getStateRecord();
    // A negative recordStartBeat means that no start was recorded; the play position stands in,
    // held at 0 or later. With -1 and a play position of 6.5 the plan starts at beat 6.5.
    plan.startBeat = state.recordStartBeat >= 0.0 ? state.recordStartBeat : std::max (playPositionBeats, 0.0);
    // Only the meter of the bar in which the take starts goes into the length; a meter change
    // later in the take is not looked at here.
    const double bar = std::max (1.0, meters.beatsPerBarAt (meters.beatToBarPosition (plan.startBeat).bar));
    plan.lengthBeats = std::max (1.0, MidiRecorder::takeLengthInBeats (*recorder.getTake(), bar));
    plan.name = state.name.isNotEmpty() ? state.name : juce::String ("MIDI Take");
    return plan;
}

juce::File midiSaveTarget (const juce::File& chosen)
{
    if (chosen.hasFileExtension (".mid;.midi"))
        return chosen;
    // Replaces what follows the last dot: "take.txt" becomes "take.mid".
    return chosen.withFileExtension (".mid");
}

MidiRecorderService::MidiRecorderService (MidiRecorderHost h) : host (std::move (h)) {}

MidiRecorderService::~MidiRecorderService()
{
    // The writer is already null after shutdownMidiRecorderBackups, and then nothing is left to
    // undo.
    if (writer != nullptr)
    {
        MidiRecorderMidiProcessor::installBackupSink ({});
        writer->shutdown();
    }
}

void MidiRecorderService::service (const std::function<void (const MidiRecorderVisitor&)>& forEach)
{
    // Spares the walk over all tracks and slots while nothing is pending.
    if (MidiRecorderMidiProcessor::pendingServiceCount() == 0)
        return;
    forEach (
        [this] (MidiRecorderMidiProcessor& recorder, int trackIndex, int slotIndex)
        {
            // The target comes before the finish and backup calls below, so that a backup made in
            // this same pass can already carry its file.
            if (recorder.needsBackupTarget())
            {
                // No "MIDI Take" stand-in here: a nameless take is written as "Clip",
                // and only its file name falls back.
                auto name = host.trackName ? host.trackName (trackIndex).trim() : juce::String();
                if (name.isEmpty())
                    name = recorder.getStateRecord().name;
                recorder.setBackupTarget (makeMidiRecorderBackupFile (name), name);
            }
            recorder.finishRecordingIfPending();
            recorder.backupIfDueUnforced();
            if (recorder.isStateDirty())
            {
                // Cleared before the push, so that a change marked during pushState stays marked
                // for the next pass. With a negative index the flag is cleared but nothing is
                // pushed.
                recorder.setStateDirty (false);
                if (host.pushState && trackIndex >= 0 && slotIndex >= 0)
                    host.pushState (trackIndex, slotIndex, recorder.getState());
            }
        });
}

juce::String MidiRecorderService::defaultTakeName (int trackIndex, const MidiRecorderMidiProcessor& recorder) const
{
    if (host.trackName)
        if (const auto name = host.trackName (trackIndex).trim(); name.isNotEmpty())
            return name;
    if (const auto name = recorder.getStateRecord().name; name.isNotEmpty())
        return name;
    return "MIDI Take";
}

juce::String MidiRecorderService::makeMidiRecorderBackupFile (const juce::String& takeName)
{
    // Builds a path only; neither the folder nor the file is created here.
    const auto project = host.projectFolder ? host.projectFolder() : juce::File();
    if (project == juce::File())
        return {};
    const auto folder = project.getChildFile ("MIDI Recordings");
    auto base = juce::File::createLegalFileName (takeName.trim());
    if (base.isEmpty())
        base = "MIDI Take";
    base << "_" << juce::Time::getCurrentTime().formatted ("%Y-%m-%d_%H-%M-%S");
    auto file = folder.getChildFile (base + ".mid");
    // A path handed out may not be on disk yet, because the writer works later on its own thread.
    // The set keeps two takes of one name within the same second apart: the second gets "_2".
    for (int n = 2; file.exists() || handedOut.count (file.getFullPathName()) > 0; ++n)
        file = folder.getChildFile (base + "_" + juce::String (n) + ".mid");
    handedOut.insert (file.getFullPathName());
    return file.getFullPathName();
}

void MidiRecorderService::installMidiRecorderBackups()
{
    // On a repeated install the old writer finishes its queue before the new one takes its place.
    if (writer != nullptr)
        writer->shutdown();
    writer = std::make_unique<MidiRecorder::BackupWriter>();
    MidiRecorderMidiProcessor::installBackupSink (
        [safe = juce::WeakReference<MidiRecorderService> (this)] (const MidiRecorderMidiProcessor::TakeBackup& backup)
        {
            // The direct call matters at shutdown: a forced backup that was posted instead would
            // run after the writer is gone and be lost.
            if (juce::MessageManager::existsAndIsCurrentThread())
            {
                if (safe != nullptr)
                    safe->writeMidiRecorderBackup (backup);
                return;
            }
            // The backup is captured by value because the reference ends with this call. The weak
            // reference is tested inside the posted call, as the service may be destroyed before
            // it runs.
            juce::MessageManager::callAsync (
                [safe, backup]
                {
                    if (safe != nullptr)
                        safe->writeMidiRecorderBackup (backup);
                });
        });
}

void MidiRecorderService::writeMidiRecorderBackup (const MidiRecorderMidiProcessor::TakeBackup& backup)
{
    if (writer == nullptr || backup.take == nullptr || backup.take->empty())
        return;
    // A recorder without a target gets a fresh path here. The path stays empty without a project
    // folder, and the backup is then dropped.
    const auto path = backup.file.isNotEmpty() ? backup.file : makeMidiRecorderBackupFile (backup.name);
    if (path.isEmpty())
        return;
    MidiRecorder::BackupWriter::Job job;
    job.file = juce::File (path);
    job.name = backup.name;
    job.notes = backup.take;
    // Without the host's callbacks the file gets 120 BPM and 4/4, the same defaults as in
    // saveTake.
    job.tempo = host.tempo ? host.tempo() : 120.0;
    const auto meter = host.timeSignature ? host.timeSignature() : std::pair<int, int>{4, 4};
    job.timeSignatureNumerator = meter.first;
    job.timeSignatureDenominator = meter.second;
    writer->submit (std::move (job));
}

void MidiRecorderService::shutdownMidiRecorderBackups (const std::function<void (const MidiRecorderVisitor&)>& forEach)
{
    if (writer == nullptr)
        return;
    // The forced backups need both the sink and the writer, so they come before either is taken
    // away.
    if (forEach)
        forEach ([] (MidiRecorderMidiProcessor& recorder, int, int) { recorder.backupIfDue (true); });
    MidiRecorderMidiProcessor::installBackupSink ({});
    // Moving the writer out leaves the member null before the wait, so a second call or the
    // destructor does nothing.
    auto stopping = std::move (writer);
    stopping->shutdown();
}

// Writes on the calling thread, not through the writer's queue, so the result and the error text
// can go straight back to the caller.
bool MidiRecorderService::saveTake (const MidiRecorderMidiProcessor& recorder, const juce::String& name,
                                    const juce::File& file, juce::String& error) const
{
    const auto take = recorder.getTake();
    const auto meter = host.timeSignature ? host.timeSignature() : std::pair<int, int>{4, 4};
    return writeNotesClipToMidiFile (file, name, MidiRecorder::notesToVar (*take, 0.0), host.tempo ? host.tempo() : 120.0,
                                     meter.first, meter.second, error);
}
} // namespace Virodad
