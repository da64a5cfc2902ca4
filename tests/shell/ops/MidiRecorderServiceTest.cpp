/*
 * Drives the recorder service on the test's own thread through a fake host that supplies a
 * temporary project folder, a track name, a fixed tempo and meter, and a list that collects pushed
 * states. Takes are either built by hand or captured by feeding note events to a processor, after
 * which service passes or a shutdown carry them on to the host or to disk. Results are read back
 * from the pushed state, the log text or the finished MIDI file. The log file and the
 * pending-service count are shared beyond a single test, so the log is put back after use and
 * recorders are left with no take and no dirty flag.
 */
#include "shell/ops/MidiRecorderService.h"
#include "shell/ops/MidiTakeBackupWriter.h"

#include "Common/AppLog.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::MidiRecorder::Take;

// One call to the host's pushState, kept in order of arrival so a test can check both the count
// and the arguments.
struct Pushed
{
    int track, slot;
    juce::var state;
};

// The host's callbacks capture this, so the fixture must stay in place and outlive the service.
// Tests declare it before the service, which makes it the later of the two to be destroyed.
struct Fixture
{
    juce::TemporaryFile project;
    std::vector<Pushed> pushed;
    juce::String trackName;
    // Read at each projectFolder call, so a test can switch it off after the service has been
    // built. The host then returns an empty File.
    bool folderWorks = true;

    Virodad::MidiRecorderHost host()
    {
        Virodad::MidiRecorderHost h;
        h.projectFolder = [this]
        {
            if (!folderWorks)
                return juce::File();
            // TemporaryFile only picks a path, so the folder has to be created before anything can
            // be put in it.
            project.getFile().createDirectory();
            return project.getFile();
        };
        h.trackName = [this] (int) { return trackName; };
        h.pushState = [this] (int t, int s, const juce::var& v) { pushed.push_back ({t, s, v}); };
        // 90 and 3/4 differ from the 120 and 4/4 that MIDI assumes by default, so a value that was
        // never passed on would show.
        h.tempo = [] { return 90.0; };
        h.timeSignature = [] { return std::pair<int, int>{3, 4}; };
        return h;
    }
    // Runs before the members are destroyed. TemporaryFile's own clean-up cannot remove a folder
    // that still has files in it.
    ~Fixture() { project.getFile().deleteRecursively(); }
};

// A take captured through the audio path: one note held for two blocks.
void record (MidiRecorderMidiProcessor& recorder, TransportInfo transport = {})
{
    recorder.prepareToPlay (48000.0);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE (recorder.beginRecording());
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    recorder.setTransportInfo (transport);
    recorder.processMidi (midi, 120.0, transport.beatPosition, 4800);
    // Without the clear the second block would repeat the note-on. The note-off falls on sample 0
    // of that block, 4800 samples after the note-on: 0.1 s at 48 kHz, or 0.2 beat at 120 BPM.
    // Recording is not stopped here, so callers get a recorder that is still running.
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    recorder.processMidi (midi, 120.0, transport.beatPosition, 4800);
}
} // namespace

TEST (MidiRecorderService, BackupFilesAreHandedOutOnceEach)
{
    Fixture f;
    Virodad::MidiRecorderService service (f.host());
    // Both names trim to "Lead", so the two calls compete for the same file name, and the test
    // itself writes nothing to disk between them.
    const juce::File first (service.makeMidiRecorderBackupFile (" Lead "));
    const juce::File second (service.makeMidiRecorderBackupFile ("Lead"));
    EXPECT_EQ (first.getParentDirectory().getFileName(), "MIDI Recordings");
    EXPECT_TRUE (first.getFileName().startsWith ("Lead_"));
    EXPECT_TRUE (first.hasFileExtension (".mid"));
    // "_2" adds two characters, so the suffix is checked only when the second name is exactly that
    // much longer. When the names are equally long, the inequality below is what tells them apart.
    if (first.getFileNameWithoutExtension().length() + 2 == second.getFileNameWithoutExtension().length())
    {
        EXPECT_EQ (second.getFileNameWithoutExtension(), first.getFileNameWithoutExtension() + "_2");
    }
    EXPECT_NE (first, second);
    EXPECT_TRUE (juce::File (service.makeMidiRecorderBackupFile ("  ")).getFileName().startsWith ("MIDI Take_"));
    f.folderWorks = false;
    EXPECT_TRUE (service.makeMidiRecorderBackupFile ("Lead").isEmpty()) << "no project folder: no backup";
}

TEST (MidiRecorderService, DefaultTakeNames)
{
    Fixture f;
    Virodad::MidiRecorderService service (f.host());
    MidiRecorderMidiProcessor recorder;
    // The track name is trimmed before use. Once it is empty the fixed fallback applies, and a
    // name set on the take comes before that fallback.
    f.trackName = "  Keys ";
    EXPECT_EQ (service.defaultTakeName (0, recorder), "Keys");
    f.trackName = {};
    EXPECT_EQ (service.defaultTakeName (0, recorder), "MIDI Take");
    recorder.setState (juce::JSON::parse (R"({"name":"Riff"})"));
    EXPECT_EQ (service.defaultTakeName (0, recorder), "Riff");
}

// One backup job run on the calling thread, with the log pointed at a file of its own.
static juce::String runBackupJob (const juce::File& target, Take take, const juce::String& name = "Lead")
{
    Virodad::MidiRecorder::BackupWriter::Job job;
    job.file = target;
    job.name = name;
    job.notes = std::make_shared<const Take> (std::move (take));
    job.tempo = 90.0;
    job.timeSignatureNumerator = 3;
    job.timeSignatureDenominator = 4;
    const juce::TemporaryFile log (".log");
    // The log file is a global setting, so the current one is saved and put back after the job;
    // otherwise later log lines would go to a file that is deleted when this function ends.
    const auto sharedLog = Virodad::AppLog::getLogFile();
    Virodad::AppLog::setLogFile (log.getFile());
    job.run();
    Virodad::AppLog::setLogFile (sharedLog);
    // The text is loaded into the return value before the destructor of log deletes the file.
    return log.getFile().loadFileAsString();
}

TEST (MidiRecorderService, TheTakeFileHasTheBackupLayout)
{
    juce::TemporaryFile target (".mid");
    // The later note is listed first on purpose: reading back must give note 64, which starts at
    // beat 1.5, as the second entry.
    const auto logged = runBackupJob (target.getFile(), {{64, 90, 3, 1.5, 0.5}, {60, 100, 1, 0.0, 1.0}});
    EXPECT_TRUE (logged.contains ("[MIDI RECORDER] backed up 2 notes to " + target.getFile().getFullPathName())) << logged;

    juce::MidiFile file;
    juce::FileInputStream in (target.getFile());
    ASSERT_TRUE (file.readFrom (in, true));
    EXPECT_EQ (file.getTimeFormat(), 960);
    ASSERT_EQ (file.getNumTracks(), 2);
    // Tempo and meter are looked for in track 0, the notes in track 1.
    bool tempo = false, meter = false;
    for (const auto* e : *file.getTrack (0))
    {
        // MIDI stores the tempo as whole microseconds per quarter note. 60/90 s becomes about
        // 666667 µs, which is off by less than the 1e-6 s allowed.
        tempo |= e->message.isTempoMetaEvent() && std::abs (e->message.getTempoSecondsPerQuarterNote() - 60.0 / 90.0) < 1e-6;
        int n = 0, d = 0;
        if (e->message.isTimeSignatureMetaEvent())
        {
            e->message.getTimeSignatureInfo (n, d);
            meter = n == 3 && d == 4;
        }
    }
    EXPECT_TRUE (tempo);
    EXPECT_TRUE (meter);
    int ons = 0;
    for (const auto* e : *file.getTrack (1))
        if (e->message.isNoteOn())
        {
            ++ons;
            EXPECT_EQ (e->message.getChannel(), 1) << "the take's own channels are not kept";
        }
    EXPECT_EQ (ons, 2);
    const auto back = Virodad::MidiRecorder::readMidiFileNotes (file, 2.0);
    ASSERT_EQ (back.size(), 2u);
    EXPECT_EQ (back[1].note, 64);
    EXPECT_DOUBLE_EQ (back[1].start, 1.5);
}

TEST (MidiRecorderService, AFailedBackupLogsTheWritersReason)
{
    const juce::TemporaryFile place;
    const auto folder = place.getFile();
    ASSERT_TRUE (folder.createDirectory());
    // A folder where the backup file should be: the file cannot replace it.
    const auto blocked = folder.getChildFile ("Lead.mid");
    ASSERT_TRUE (blocked.createDirectory());
    const struct
    {
        juce::File target;
        Take take;
        juce::String reason;
    } cases[] = {
        {blocked, {{60, 100, 1, 0.0, 1.0}}, "Could not overwrite existing file."},
        {folder.getChildFile ("Empty.mid"), {}, "no notes"},
    };
    // Each case must log its own reason together with the full target path, so neither failure
    // passes silently.
    for (const auto& c : cases)
    {
        const auto logged = runBackupJob (c.target, c.take);
        EXPECT_TRUE (logged.contains ("[MIDI RECORDER] backup failed (" + c.reason + "): " + c.target.getFullPathName()))
            << logged;
    }
    EXPECT_FALSE (folder.getChildFile ("Empty.mid").exists()) << "nothing captured, no file";
    // The blocked target is itself a folder inside this one, so the removal has to be recursive.
    folder.deleteRecursively();
}

TEST (MidiRecorderService, APassFinishesPendingEndsAndPushesTheState)
{
    Fixture f;
    Virodad::MidiRecorderService service (f.host());
    int visits = 0;
    MidiRecorderMidiProcessor recorder;
    const auto pass = [&]
    {
        // The service receives a function that walks the recorders and calls it only when there is
        // work, so visits counts the passes that really looked at tracks.
        service.service (
            [&] (const Virodad::MidiRecorderVisitor& visit)
            {
                ++visits;
                visit (recorder, 2, 1);
            });
    };
    // Must come before the recorder is given any state or take, while nothing is pending.
    pass();
    EXPECT_EQ (visits, 0) << "nothing armed, changed or ending: no per-track work";

    recorder.setState (juce::JSON::parse (R"({"recordMode":1})"));
    TransportInfo rolling;
    rolling.playing = true;
    rolling.beatPosition = 8.0;
    record (recorder, rolling);
    pass();
    EXPECT_FALSE (recorder.needsBackupTarget()) << "the pass chose the backup target";
    TransportInfo stopped;
    juce::MidiBuffer none;
    // The recorder notices the stop in the next processed block, so the end becomes pending only
    // after processMidi. The pass that follows completes it.
    recorder.setTransportInfo (stopped);
    recorder.processMidi (none, 120.0, 8.0, 480);
    ASSERT_TRUE (recorder.isEndPending());
    pass();
    EXPECT_FALSE (recorder.isArmed());
    // One push over all three passes: neither the idle pass nor the one during recording sent a
    // state.
    ASSERT_EQ (f.pushed.size(), 1u);
    // Track 2 and slot 1 are the visitor's arguments; being different, they would reveal a swap.
    EXPECT_EQ (f.pushed[0].track, 2);
    EXPECT_EQ (f.pushed[0].slot, 1);
    // The beat at which the transport was rolling is kept here, while the take data below begins
    // with note 60 followed by 0, not 8.
    EXPECT_EQ ((double) f.pushed[0].state["recordStartBeat"], 8.0);
    EXPECT_TRUE (f.pushed[0].state["takeData"].toString().startsWith ("60,0,"));
    EXPECT_EQ (MidiRecorderMidiProcessor::pendingServiceCount(), 0);
}

TEST (MidiRecorderService, BackupsReachTheirFileAndTheLastOneIsWrittenAtShutdown)
{
    Fixture f;
    f.trackName = "Piano";
    Virodad::MidiRecorderService service (f.host());
    service.installMidiRecorderBackups();
    MidiRecorderMidiProcessor recorder;
    record (recorder);
    const auto each = [&] (const Virodad::MidiRecorderVisitor& visit) { visit (recorder, 0, 0); };
    service.service (each);
    // Must finish before the folder is searched, since the writer may still have jobs queued until
    // then.
    service.shutdownMidiRecorderBackups (each); // forced backup of the running recording, then the writer drains
    // A single file is expected although both the pass and the shutdown dealt with the same
    // recording.
    const auto files = f.project.getFile().getChildFile ("MIDI Recordings").findChildFiles (juce::File::findFiles, false, "*.mid");
    ASSERT_EQ (files.size(), 1);
    EXPECT_TRUE (files[0].getFileName().startsWith ("Piano_"));
    juce::MidiFile file;
    juce::FileInputStream in (files[0]);
    ASSERT_TRUE (file.readFrom (in, true));
    EXPECT_EQ (Virodad::MidiRecorder::readMidiFileNotes (file, 2.0).size(), 1u);
    recorder.clearTake();
    recorder.setStateDirty (false);
}

TEST (MidiRecorderService, PianoRollTrackPlansAndSaveTargets)
{
    MidiRecorderMidiProcessor recorder;
    ASSERT_TRUE (recorder.loadTake ({{60, 100, 1, 0.0, 5.5}}, "Riff"));
    recorder.setStateDirty (false);
    struct Case
    {
        int numerator;
        double length;
    };
    // The take ends at beat 5.5 and the plan rounds up to whole bars: two bars of 3 beats give 6,
    // two bars of 4 give 8.
    for (const auto& c : {Case{3, 6.0}, Case{4, 8.0}})
    {
        const auto plan = Virodad::planPianoRollTrack (recorder, Virodad::MeterMap (c.numerator, 4), 12.0);
        EXPECT_EQ (plan.lengthBeats, c.length) << c.numerator;
        EXPECT_EQ (plan.startBeat, 12.0) << "no record start beat: the play position";
        EXPECT_EQ (plan.name, "Riff");
    }
    // A stored record start beat takes precedence over the play position, so the plan starts at 4
    // and not at 12.
    recorder.setState (juce::JSON::parse (R"({"name":"Riff","recordStartBeat":4,"takeData":"60,0,960,100"})"));
    EXPECT_EQ (Virodad::planPianoRollTrack (recorder, Virodad::MeterMap(), 12.0).startBeat, 4.0);

    // A foreign extension is replaced, .midi is kept as it is, and a missing one becomes .mid.
    EXPECT_EQ (Virodad::midiSaveTarget (juce::File ("/tmp/a.txt")).getFileName(), "a.mid");
    EXPECT_EQ (Virodad::midiSaveTarget (juce::File ("/tmp/a.midi")).getFileName(), "a.midi");
    EXPECT_EQ (Virodad::midiSaveTarget (juce::File ("/tmp/a")).getFileName(), "a.mid");
}

// Without a track name and with the take name cleared the backup file is called after
// "MIDI Take", while the MIDI file inside carries the writer's own name for a nameless take.
TEST (MidiRecorderService, ANamelessTakeIsBackedUpAsClip)
{
    Fixture f;
    Virodad::MidiRecorderService service (f.host());
    service.installMidiRecorderBackups();
    MidiRecorderMidiProcessor recorder;
    recorder.setState (juce::JSON::parse (R"({"name":""})"));
    record (recorder);
    const auto each = [&] (const Virodad::MidiRecorderVisitor& visit) { visit (recorder, 0, 0); };
    service.service (each);
    service.shutdownMidiRecorderBackups (each);
    const auto files = f.project.getFile().getChildFile ("MIDI Recordings").findChildFiles (juce::File::findFiles, false, "*.mid");
    ASSERT_EQ (files.size(), 1);
    EXPECT_TRUE (files[0].getFileName().startsWith ("MIDI Take_"));
    juce::MidiFile file;
    juce::FileInputStream in (files[0]);
    ASSERT_TRUE (file.readFrom (in, true));
    juce::StringArray names;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* e : *file.getTrack (t))
            if (e->message.isTrackNameEvent())
                names.add (e->message.getTextFromTextMetaEvent());
    // Exactly two name events exist across all tracks, and both carry the writer's name, not the
    // "MIDI Take" used for the file.
    EXPECT_EQ (names.joinIntoString (","), "Clip,Clip");
    recorder.clearTake();
    recorder.setStateDirty (false);
}
