#pragma once

// Writes MIDI recorder backups as Standard MIDI Files on one thread of its own,
// one job after another in queue order (so two backups of one file never run
// at once), and logs each result. The take reaches the pool thread as shared
// immutable data; nothing else is shared.

#include "effects/midirecorder/MidiTakeNotes.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace Virodad::MidiRecorder
{
class BackupWriter
{
public:
    struct Job
    {
        juce::File file;
        juce::String name; // the MIDI file's track name
        SharedTake notes;
        double tempo = 120.0;
        int timeSignatureNumerator = 4;
        int timeSignatureDenominator = 4;

        // Pool thread: the file (type 1, 960 ticks a quarter: track 1 the name,
        // tempo and meter; track 2 the name and the notes on channel 1) through
        // a temporary sibling, then one log line.
        void run() const;
    };

    BackupWriter();
    ~BackupWriter();

    // Drops a job without notes or without a file.
    void submit (Job job);
    // Waits up to 5 s for the queue, then stops the pool.
    void shutdown();

private:
    std::unique_ptr<juce::ThreadPool> pool;
};

} // namespace Virodad::MidiRecorder
