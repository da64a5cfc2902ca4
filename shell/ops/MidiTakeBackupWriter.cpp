#include "shell/ops/MidiTakeBackupWriter.h"

#include "Common/AppLog.h"
#include "interchange/midi/MidiClipFile.h"

namespace Virodad::MidiRecorder
{
bool writeTakeMidiFile (const Take& take, const juce::String& name, double tempo, int numerator, int denominator,
                        const juce::File& target, juce::String& error)
{
    if (take.empty())
    {
        error = "no notes";
        return false;
    }
    const auto trackName = name.isNotEmpty() ? name : juce::String ("Clip");
    juce::MidiMessageSequence first;
    first.addEvent (juce::MidiMessage::textMetaEvent (3, trackName), 0.0);
    first.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::llround (60000000.0 / std::max (tempo, 1.0))), 0.0);
    first.addEvent (juce::MidiMessage::timeSignatureMetaEvent (juce::jmax (1, numerator), juce::jmax (1, denominator)), 0.0);

    MidiExportTrack track;
    track.name = trackName;
    track.channel = 1; // the take's own channels are not kept
    for (const auto& n : take)
        track.notes.push_back ({n.note, std::max (n.start, 0.0), std::max (n.start, 0.0) + std::max (n.length, 1.0 / 960.0),
                                n.velocity});
    return writeMidiFile (buildMidiFileFromTracks (first, {track}, 960), target, error);
}

void BackupWriter::Job::run() const
{
    juce::String error;
    if (notes == nullptr || notes->empty())
        error = "no notes";
    else if (writeTakeMidiFile (*notes, name, tempo, timeSignatureNumerator, timeSignatureDenominator, file, error))
    {
        AppLog::write ("[MIDI RECORDER] backed up " + juce::String ((int) notes->size()) + " notes to "
                       + file.getFullPathName());
        return;
    }
    AppLog::write ("[MIDI RECORDER] backup failed (" + error + "): " + file.getFullPathName());
}

BackupWriter::BackupWriter() : pool (std::make_unique<juce::ThreadPool> (1, 0, juce::Thread::Priority::low)) {}

BackupWriter::~BackupWriter() { shutdown(); }

void BackupWriter::submit (Job job)
{
    if (pool == nullptr || job.notes == nullptr || job.notes->empty() || job.file == juce::File())
        return;
    pool->addJob (
        [job = std::move (job)]
        {
            juce::Thread::setCurrentThreadName ("MIDI take backup"); // the pool's one thread
            job.run();
        });
}

void BackupWriter::shutdown()
{
    if (pool == nullptr)
        return;
    const auto until = juce::Time::getMillisecondCounterHiRes() + 5000.0;
    while (pool->getNumJobs() > 0)
    {
        if (juce::Time::getMillisecondCounterHiRes() > until)
        {
            AppLog::write ("[MIDI RECORDER] backup writer: gave up waiting for the queue at shutdown");
            break;
        }
        juce::Thread::sleep (2);
    }
    pool->removeAllJobs (true, 2000);
    pool.reset();
}
} // namespace Virodad::MidiRecorder
