/*
 * Takes jobs by value and writes them on a pool with a single low-priority thread. The outcome of
 * a job goes to the log only; submit returns nothing and its caller learns of no failure. After
 * shutdown the pool is null, and submit then ignores jobs.
 */
#include "shell/ops/MidiTakeBackupWriter.h"

#include "Common/AppLog.h"
#include "interchange/midi/ClipFileJson.h"

namespace Virodad::MidiRecorder
{
void BackupWriter::Job::run() const
{
    juce::String error;
    // Repeats the test in submit for a job that is run directly; it ends in the failure line
    // below.
    if (notes == nullptr || notes->empty())
        error = "no notes";
    // The layout of a saved notes clip: the one MIDI file writer of clips and takes.
    else if (writeNotesClipToMidiFile (file, name, notesToVar (*notes, 0.0), tempo, timeSignatureNumerator,
                                       timeSignatureDenominator, error))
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
    // Waits before removeAllJobs, which would discard the jobs that have not started yet.
    while (pool->getNumJobs() > 0)
    {
        if (juce::Time::getMillisecondCounterHiRes() > until)
        {
            AppLog::write ("[MIDI RECORDER] backup writer: gave up waiting for the queue at shutdown");
            break;
        }
        juce::Thread::sleep (2);
    }
    // After a timeout this drops the queued jobs, signals the running one to stop and gives it up
    // to 2 s more.
    pool->removeAllJobs (true, 2000);
    pool.reset();
}
} // namespace Virodad::MidiRecorder
