/*
 * Plays each shipped lesson in a real shell window at twenty times normal speed and checks what it
 * leaves behind. A table pairs every lesson with its title, its order, a check on the final
 * project state and limits for the song's peak level. The parameterised test starts the lesson,
 * takes a picture at the end of each scene, collects step failures from the log, runs the check,
 * compares the window with a golden image and measures the song both played and exported. A
 * smaller test compares the same table with the Help menu and the lesson files. The helpers
 * between the tests and the table read notes, clips, sends and modulators out of the state.
 */
#include "Common/AppLog.h"
#include "ShellMaker.h"
#include "remote/tutorial/TutorialPlayer.h"
#include "shell/MainToolbar.h"
#include "editors/beats/BeatsRowPalette.h"
#include "engine/beats/DrumkitLibrary.h"
#include "engine/beats/KitBeatsEngine.h"
#include "engine/export/SongExport.h"
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/TutorialLessonIndex.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/SongExportArgs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

// Defined in the file the build generates (see tests/CMakeLists.txt).
const char* virodadTestShippedProgram();

// Every shipped lesson played from its first scene to its last in the real
// window, faster than a learner sees it: no step may fail, the project it
// leaves holds what the lesson says it made, and it plays.
namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;
using State = VirodadStore::AppState;

// Fast enough for the suite, slow enough that posted view updates land between steps.
constexpr double lessonSpeed = 20.0;

// What a project holds, one line per track and one for the song: the table's language.
juce::String describe (const State& s)
{
    // Builds plain text that the lesson test prints before it runs its checks, so a failing run
    // shows the whole project in its output. Optional parts such as instruments, fades and edits
    // are written only when present, which keeps the lines short.
    juce::StringArray lines;
    for (size_t t = 0; t < s.tracks.size(); ++t)
    {
        const auto& track = s.tracks[t];
        juce::String line;
        line << "track " << (int) t << " " << track.name << " type " << (int) track.type;
        if (track.internalInstrumentId.isNotEmpty())
            line << " instrument " << track.internalInstrumentId;
        line << " effects " << (int) track.effects.size() << " vol " << juce::String (track.volume, 2) << " pan "
             << juce::String (track.pan, 2) << (track.mute ? " muted" : "") << (track.solo ? " solo" : "");
        // An output that is not a track of the project shows as index -1, which is how the master
        // appears here and in sendsTo.
        for (const auto& out : track.resolvedOutputTargets())
            line << " out " << s.findTrackIndex (out.targetTrackId);
        if (track.instrumentModulatorSlots.isArray())
            line << " modulators " << juce::JSON::toString (track.instrumentModulatorSlots, true);
        for (const auto& lane : track.automationLanes)
        {
            line << " lane " << lane.parameterId << " points";
            for (const auto& point : *lane.points)
                line << " " << point.beatPosition << ":" << juce::String (point.value, 3);
        }
        for (const auto* clip : s.trackContents ((int) t))
        {
            line << " | clip " << (int) clip->type << " at " << clip->startBeat << " len " << clip->lengthBeats;
            if (const auto* notes = clip->notesData.getArray())
                line << " notes " << notes->size();
            if (clip->fadeInBeats > 0.0 || clip->fadeOutBeats > 0.0)
                line << " fades " << clip->fadeInBeats << "/" << clip->fadeOutBeats;
            if (clip->type == VirodadStore::ContentState::Type::Sample)
                line << " audio " << clip->sampleLengthSeconds << " s from " << clip->contentStartOffset;
            if (clip->sampleEditOpsData.isArray() && clip->sampleEditOpsData.size() > 0)
                line << " edits " << juce::JSON::toString (clip->sampleEditOpsData, true);
            // Each "1" in the grid text is a step switched on, so "1000100010001000" counts as 4
            // steps.
            if (clip->beatsGridData.isNotEmpty())
                line << " steps " << clip->beatsGridData.retainCharacters ("1").length();
        }
        lines.add (line);
    }
    juce::String song;
    song << "bpm " << s.project.bpm << " tempo points " << (int) s.project.tempoPoints.size() << " meters "
         << (int) s.project.meterPoints.size() << " markers";
    for (const auto& m : s.project.markers)
        song << " " << m.name << "@" << m.beat;
    song << " chords " << (int) s.project.harmonyChordEvents.size();
    lines.add (song);
    return lines.joinIntoString ("\n");
}

// One row of the table. The file name also gives the test's name, the picture folder and the
// golden image; the title is what starts the lesson and what the Help menu shows.
struct LessonCase
{
    const char* file;
    const char* title;
    int order;
    std::function<void (const State&)> check;
    // The master's peak over the song's first eight beats, in dBFS: the song is heard,
    // and no louder than the lesson leaves it.
    float quietestDb, loudestDb;
};

// GoogleTest finds this by argument lookup and prints the file name for a failing case; without it
// the parameter would appear as a dump of raw bytes.
void PrintTo (const LessonCase& c, std::ostream* os) { *os << c.file; }

// Declared ahead because the menu test and the suite's instantiation use the table before its
// definition, which itself needs the helpers further down. A function with a static inside also
// avoids any question of initialisation order between globals.
const std::vector<LessonCase>& lessonCases();

class TutorialLessonRun : public VirodadTest::ShellWindowFixture, public ::testing::WithParamInterface<LessonCase>
{
protected:
    void SetUp() override
    {
        // The window stands where the program is installed: it finds the kits that come with it.
        DrumkitLibrary::setProgramFolderForTesting (juce::File (virodadTestShippedProgram()));
        // The goldens are drawn in the default theme, whatever earlier tests chose (drum row colours too).
        ThemePalette::resetToDefaultsForTesting();
        BeatsRowPalette::forgetCategoriesForTesting();
        // Opened only after the kit folder and the colours are set, so the window is built with
        // them already in place.
        openShellWindow (1400, 900);
        // As the audio device does when the program starts: instruments loaded later are prepared for it.
        engine.prepareToPlay (sampleRate, blockSize);
        pumpMessages (20);
        // The shell is told directly that its window is active, so the run does not depend on the
        // desktop activating it.
        shell->handleMainWindowActiveChanged (true);
    }

    void TearDown() override
    {
        // The base TearDown runs while the kit folder is still set. The folder is static and would
        // otherwise carry over into later tests, so it is reset last.
        ShellWindowFixture::TearDown();
        DrumkitLibrary::setProgramFolderForTesting ({});
    }

    // The loudest sample of the master output over `blocks` blocks, taken as the audio device takes them.
    float renderPeak (int blocks)
    {
        // One stereo buffer is reused for every block. It is cleared before each call because the
        // buffer handed to processBlock is also its input, and the previous block's output would
        // otherwise be fed back in.
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            midi.clear();
            engine.processBlock (buffer, midi);
            peak = std::max ({peak, buffer.getMagnitude (0, 0, blockSize), buffer.getMagnitude (1, 0, blockSize)});
            // Eight blocks are 4096 samples, about 85 ms of audio at 48 kHz, between visits to the
            // message thread. The first block counts too, since 0 % 8 is 0.
            if (b % 8 == 0)
                pumpMessages (1); // what the message thread posts meanwhile (sample loads, graph changes)
        }
        return peak;
    }

    // Rounds up so the whole time is covered: 2 seconds are 96000 samples, or 187.5 blocks, which
    // becomes 188.
    static int blocksFor (double seconds) { return (int) std::ceil (seconds * sampleRate / blockSize); }

    // The song's first `beats` as the window plays them from its start. Nothing ran the
    // engine during the lesson (no audio device), so the clicks' previews it queued are
    // played out with the transport stopped first, as the device would have played them.
    float playedPeak (double beats)
    {
        run ("transport.stop"); // lands after the reply
        // Waits for both the engine's flag and the store's, since the stop reaches them after the
        // command has replied. Going on earlier would let the song sound during the two seconds of
        // draining below.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! engine.playing.load() && ! shell->getStore().getState().transport.playing; }, 3000));
        renderPeak (blocksFor (2.0));
        run ("transport.setPosition", R"({"positionBeats": 0})");
        run ("transport.start");
        EXPECT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000)) << "the transport did not start";
        const auto from = engine.positionSamples.load();
        // Seconds per beat from the project's one bpm value, about 0.545 s at 110. The block
        // counts therefore match `beats` only while the tempo does not change within them;
        // exportedPeak uses the tempo map instead.
        const auto beat = 60.0 / shell->getStore().getState().project.bpm;
        // The first beat is rendered on its own so that the position can be checked early, then
        // the other `beats` - 1 follow. At 110 bpm that is 52 blocks and, for eight beats, 358
        // more. `beats` must be at least 1.
        auto peak = renderPeak (blocksFor (beat));
        EXPECT_GT (engine.positionSamples.load(), from) << "the song did not move";
        peak = std::max (peak, renderPeak (blocksFor ((beats - 1.0) * beat)));
        // Stopped again so that the export which follows starts with the transport at rest.
        run ("transport.stop");
        pumpMessagesUntil ([&] { return ! engine.playing.load(); }, 3000);
        return peak;
    }

    // The loudest sample of the song's first `beats` as the audio export writes them (32-bit float).
    float exportedPeak (double beats)
    {
        VirodadTest::SongExportArgs request;
        request.file = home.getChildFile ("lesson_export.wav");
        // The end is given in seconds, converted through the tempo map so that tempo points before
        // `beats` are counted.
        request.endSeconds = shell->getStore().getState().project.buildTempoMap().beatToSeconds (beats);
        // Float samples can go above full scale, which matters because some lessons are allowed a
        // peak of up to 3 dB; an integer format would clip at 0 dB and hide it.
        request.bitDepth = 32;
        juce::String error;
        EXPECT_TRUE (VirodadTest::exportSongToWavFile (engine, request, error)) << error;
        juce::WavAudioFormat wav;
        // The reader takes over the stream, hence the release; the final true deletes the stream
        // if no reader can be made.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (request.file.createInputStream().release(), true));
        // A missing or unreadable file counts as silence, which the caller turns into -200 dB and
        // so fails every lesson's lower limit.
        if (reader == nullptr)
            return 0.0f;
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio.getMagnitude (0, audio.getNumSamples());
    }

    // Shared by prepareToPlay, the rendering and the block arithmetic. They must agree, or the
    // times worked out in blocksFor would be wrong.
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    static juce::File shotFolder (const juce::String& file)
    {
        // The pictures go beside the test program, in a folder named after the lesson:
        // "mixer.json" gives tutorial-shots/mixer.
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("tutorial-shots").getChildFile (file.upToFirstOccurrenceOf (".", false, false));
    }
};

// Opens a plain window with no engine preparation or kit folder, since its test only reads the
// menu and the lesson files.
class TutorialLessonMenu : public VirodadTest::ShellWindowFixture
{
protected:
    void SetUp() override { openShellWindow (1200, 800); }
};

TEST_P (TutorialLessonRun, PlaysToItsEndAndLeavesWhatItMade)
{
    const auto& lesson = GetParam();
    auto& player = shell->getTutorialPlayer();
    // Set before the lesson starts, so that its very first step already runs at this speed.
    player.speed = lessonSpeed;

    const auto folder = shotFolder (lesson.file);
    // Clears the pictures of an earlier run; a lesson that now has fewer scenes would otherwise
    // keep old ones at the end.
    folder.deleteRecursively();
    folder.createDirectory();

    const auto previousLog = Virodad::AppLog::getLogFile();
    // The log goes to a temporary file for the length of the lesson, because failed steps are read
    // back from the log text afterwards. The earlier log file is remembered and put back.
    const auto logFile = juce::File::createTempFile ("log");
    Virodad::AppLog::setLogFile (logFile);

    shell->startTutorialByName (lesson.title);
    // Checked straight after the call, so an unknown title stops the test here and not after a
    // long wait.
    ASSERT_TRUE (shell->tutorialRunning.load()) << lesson.title << " is not in the lesson index";
    // Besides giving the steps time to load, this guarantees that the list is not empty, which the
    // "size - 1" below relies on.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! player.steps.empty(); }, 3000));

    // One picture per scene, taken as its last step (the pause after its last action) begins.
    std::vector<size_t> sceneEnds;
    // A scene ends one step before the next scene starts. With starts at steps 0, 4 and 9 of 12,
    // the loop finds 3 and 8, and the line after it adds 11. The any_of skips the first start, so
    // steps that come before any scene are not taken for a scene of their own.
    for (size_t i = 1; i < player.steps.size(); ++i)
        if (player.steps[i].sceneStart && std::any_of (player.steps.begin(), player.steps.begin() + (long) i,
                                                        [] (const auto& step) { return step.sceneStart; }))
            sceneEnds.push_back (i - 1);
    sceneEnds.push_back (player.steps.size() - 1);
    int scene = 0;
    // The callback already installed is kept and called first, so the window has dealt with the
    // change before it is drawn. It is put back once the lesson ends, because the new one refers
    // to locals of this test.
    const auto chained = player.onChanged;
    player.onChanged = [&, chained] {
        if (chained)
            chained();
        // The index is compared while the player is still playing, so the change that reports the
        // end of the lesson takes no extra picture.
        if (player.playing && std::find (sceneEnds.begin(), sceneEnds.end(), (size_t) player.index) != sceneEnds.end())
        {
            const auto image = shell->createComponentSnapshot (shell->getLocalBounds());
            // The counter goes up even if the file cannot be written, because it counts scene ends
            // reached; the first picture is scene_01.png.
            const auto file = folder.getChildFile ("scene_" + juce::String (++scene).paddedLeft ('0', 2) + ".png");
            juce::FileOutputStream out (file);
            if (out.openedOk())
            {
                // A FileOutputStream opens an existing file at its end, so writing restarts from
                // position 0 with the old content cut off.
                out.setPosition (0);
                out.truncate();
                juce::PNGImageFormat().writeImageToStream (image, out);
            }
        }
    };

    const auto started = juce::Time::getMillisecondCounterHiRes();
    // The limit is in real time: sixty seconds at twenty times the speed covers about twenty
    // minutes of lesson.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! player.playing; }, 60000)) << "the lesson did not end";
    const auto tookMs = juce::Time::getMillisecondCounterHiRes() - started;
    player.onChanged = chained;

    // Put back before the temporary file is read, so nothing is added to it while its lines are
    // being searched.
    Virodad::AppLog::setLogFile (previousLog);
    juce::StringArray failures;
    // Only lines with "[Tutorial] '" count, where the quote right after the tag marks the entry as
    // a failure; other tutorial messages pass. The text before the tag is dropped from the report.
    for (const auto& line : juce::StringArray::fromLines (logFile.loadFileAsString()))
        if (line.contains ("[Tutorial] '"))
            failures.add (line.fromFirstOccurrenceOf ("[Tutorial] ", true, false));
    logFile.deleteFile();
    EXPECT_TRUE (failures.isEmpty()) << failures.joinIntoString ("\n");
    // Every visit to a scene end counts, so this fails both when an end is skipped and when one is
    // reported twice.
    EXPECT_EQ (scene, (int) sceneEnds.size()) << "a picture per scene";
    std::cout << lesson.file << ": " << juce::roundToInt (tookMs) << " ms at " << lessonSpeed << "x, " << scene
              << " scenes\n";

    std::cout << describe (shell->getStore().getState()) << "\n";
    // An ASSERT inside the check returns only from that check, so the kit, picture and sound tests
    // below still run and report.
    lesson.check (shell->getStore().getState());
    // A beats track plays the kit that comes with the program, the one its kit menu shows.
    for (const auto& track : shell->getStore().getState().tracks)
        if (track.type == VirodadStore::TrackState::Type::Drums)
        {
            const auto* t = engine.getTrack (track.index);
            const auto* kit = t != nullptr ? kitBeatsEngineOf (*t) : nullptr;
            // Asserted in one expression that stops at the first null, so a track missing from the
            // engine, or one without a loaded kit, fails here before its name is read.
            ASSERT_TRUE (kit != nullptr && kit->getActiveKitEntry() != nullptr) << track.name;
            EXPECT_EQ (kit->getActiveKitEntry()->name, "Analog Kit") << track.name;
            EXPECT_TRUE (kit->getKitNames().contains ("Analog Kit")) << kit->getKitNames().joinIntoString (", ");
        }

    // The window the lesson leaves, its overlay gone and the song stopped at its start.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getLessonControlBar() == nullptr; }, 3000));
    run ("transport.stop");
    // Puts the playhead in the same place for every run, so the golden image does not depend on
    // where the lesson stopped.
    run ("transport.setPosition", R"({"positionBeats": 0})");
    pumpMessages (300);
    // Below the toolbar: its CPU and memory readings change from run to run.
    const auto top = shell->getToolbar().toolbarBackground.getBottom();
    const auto image = shell->createComponentSnapshot (shell->getLocalBounds().withTrimmedTop (top));
    // Golden images share the lesson's name: mixer.json is compared with mixer.png.
    const auto golden = juce::File (VIRODAD_SOURCE_DIR)
                            .getChildFile ("tests/shell/golden/lessons")
                            .getChildFile (juce::String (lesson.file).replace (".json", ".png"));
    EXPECT_TRUE (VirodadTest::matchesGolden (image, golden));

    // What the lesson leaves plays: heard on the master output as the window plays it,
    // and in the file File > Export to audio writes of the same beats.
    const auto dB = [] (float gain) { return juce::Decibels::gainToDecibels (gain, -200.0f); };
    const auto played = dB (playedPeak (8.0));
    const auto exported = dB (exportedPeak (8.0));
    std::cout << lesson.file << ": peak " << played << " dB played, " << exported << " dB exported\n";
    // Both peaks are held to the same limits, so a song that plays but exports silent, or the
    // reverse, fails.
    for (const auto peak : {played, exported})
    {
        EXPECT_GE (peak, lesson.quietestDb) << lesson.file << " leaves a song too quiet or silent";
        EXPECT_LE (peak, lesson.loudestDb) << lesson.file << " leaves a song louder than it should";
    }
}

// A new user finds the twelve lessons under Help, in the order they build on each other.
TEST_F (TutorialLessonMenu, HelpListsTheTwelveLessonsInOrder)
{
    juce::StringArray listed;
    const auto help = shell->getMenuForIndex (4, "Help");
    // Only the submenu of the item named "Tutorial" is read. If there is none, the list stays
    // empty and the comparison below fails.
    for (juce::PopupMenu::MenuItemIterator it (help); it.next();)
        if (it.getItem().text == "Tutorial" && it.getItem().subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                listed.add (sub.getItem().text);
    juce::StringArray expected;
    int previousOrder = 0;
    for (const auto& lesson : lessonCases())
    {
        expected.add (lesson.title);
        // Strictly greater, starting from 0, so the table must be sorted, with positive order
        // numbers and no duplicates.
        EXPECT_GT (lesson.order, previousOrder);
        previousOrder = lesson.order;
    }
    EXPECT_EQ (listed.joinIntoString ("\n"), expected.joinIntoString ("\n"));
    // Each title is the "lesson" of its file, and only the tour keeps the new project's tracks.
    for (const auto& lesson : lessonCases())
    {
        // Read from the source folder, not from the embedded copies, so the table is held against
        // the files that an author edits.
        const auto file = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("resources/tutorials").getChildFile (lesson.file);
        const auto script = juce::JSON::parse (file.loadFileAsString());
        EXPECT_EQ (script["lesson"].toString(), lesson.title) << lesson.file;
        EXPECT_EQ ((int) script["order"], lesson.order) << lesson.file;
        // A file without the key reads as false, so only the tour has to set it.
        EXPECT_EQ ((bool) script["keepDefaultTracks"], juce::String (lesson.file) == "main_controls_tour.json") << lesson.file;
    }
}

INSTANTIATE_TEST_SUITE_P (Shipped, TutorialLessonRun, ::testing::ValuesIn (lessonCases()),
                          [] (const ::testing::TestParamInfo<LessonCase>& info) {
                              // Test names may hold only letters, digits and underscores, so the
                              // extension is cut off: "mixer.json" becomes "mixer". Lesson file
                              // names must stay unique and keep to those characters.
                              return juce::String (info.param.file).upToFirstOccurrenceOf (".", false, false).toStdString();
                          });

using Track = VirodadStore::TrackState;
using Clip = VirodadStore::ContentState;

// Start and length are in beats, and the pitch is a MIDI note number, where 60 is middle C.
struct Note
{
    int pitch;
    double start, length;
};

std::vector<Note> notesOf (const Clip& clip)
{
    std::vector<Note> notes;
    // A clip whose note data is not an array, such as an audio clip, gives an empty list.
    if (const auto* list = clip.notesData.getArray())
        for (const auto& n : *list)
            notes.push_back ({(int) n["note"], (double) n["start"], (double) n["duration"]});
    return notes;
}

bool hasNote (const Clip& clip, int pitch, double start)
{
    for (const auto& n : notesOf (clip))
        if (n.pitch == pitch && std::abs (n.start - start) < 0.01)
            return true;
    return false;
}

// The track at `index` with that name, type and built-in instrument ("" for none).
::testing::AssertionResult isTrack (const State& s, size_t index, const char* name, Track::Type type, const char* instrument = "")
{
    // The range is checked before the track is read, and the result carries a message. Callers use
    // it with ASSERT_TRUE so that their later accesses to tracks[index] are valid.
    if (index >= s.tracks.size())
        return ::testing::AssertionFailure() << "no track " << index;
    const auto& t = s.tracks[index];
    if (t.name != name || t.type != type || t.internalInstrumentId != instrument)
        return ::testing::AssertionFailure() << "track " << index << " is " << t.name << " type " << (int) t.type << " "
                                             << t.internalInstrumentId;
    return ::testing::AssertionSuccess();
}

std::vector<const Clip*> clipsOn (const State& s, int track)
{
    // Sorts a copy of the pointer list by start, so clips[0] is the earliest whatever order the
    // state holds them in. The pointers refer into the state and last only as long as it does.
    auto clips = s.trackContents (track);
    std::sort (clips.begin(), clips.end(), [] (auto* a, auto* b) { return a->startBeat < b->startBeat; });
    return clips;
}

// Pass -1 as `bus` to ask about the master. The `from` index is not checked, so isTrack comes
// first in the lessons that use this.
bool sendsTo (const State& s, size_t from, int bus)
{
    for (const auto& out : s.tracks[from].resolvedOutputTargets())
        if (s.findTrackIndex (out.targetTrackId) == bus)
            return true;
    return false;
}

// The first modulator slot's kind, its connected parameter and its strength.
juce::var firstModulator (const Track& t)
{
    if (const auto* slots = t.instrumentModulatorSlots.getArray())
        for (const auto& slot : *slots)
            if ((int) slot["slot"] == 0)
                return slot;
    return {};
}

const std::vector<LessonCase>& lessonCases()
{
    using T = Track::Type;
    // lesson -> what it leaves: tracks, clips, notes, devices, sends, lanes and automation.
    static const std::vector<LessonCase> cases {
        {"main_controls_tour.json", "Getting Started: Main Controls", 10, [] (const State& s) {
             ASSERT_TRUE (isTrack (s, 0, "Keys", T::Instrument, "synth"));
             const auto clips = clipsOn (s, 0);
             ASSERT_EQ (clips.size(), 1u);
             EXPECT_EQ (notesOf (*clips[0]).size(), 4u);
             EXPECT_EQ (s.project.bpm, 110.0) << "the tempo knob's new speed";
         },
         -16, 0},
        {"beats_basics.json", "Beats: The Basics", 20, [] (const State& s) {
             ASSERT_TRUE (isTrack (s, 0, "Drums", T::Drums));
             const auto clips = clipsOn (s, 0);
             ASSERT_EQ (clips.size(), 1u);
             EXPECT_EQ (clips[0]->type, Clip::Type::Beats);
             // Four, two and four make ten; an eleventh step would mean the extra kick was left
             // on.
             EXPECT_EQ (clips[0]->beatsGridData.retainCharacters ("1").length(), 10)
                 << "four kicks, two snares and four hats, the extra kick switched off again";
             EXPECT_TRUE (clips[0]->beatsVelocityData.isNotEmpty()) << "the softer third kick";
         },
         -15, 0},
        {"pianoroll_editing.json", "Piano Roll: The Basics", 30, [] (const State& s) {
             ASSERT_TRUE (isTrack (s, 0, "Keys", T::Instrument, "synth"));
             const auto clips = clipsOn (s, 0);
             ASSERT_EQ (clips.size(), 1u);
             const auto& clip = *clips[0];
             EXPECT_EQ (notesOf (clip).size(), 4u) << "four drawn notes";
             // The expected values are where the notes end up: 67 is two semitones above the 65
             // first drawn, and the third note's beat 4 is two later than beat 2.
             EXPECT_TRUE (hasNote (clip, 67, 3.0)) << "the last note dragged up two semitones";
             EXPECT_TRUE (hasNote (clip, 64, 4.0)) << "the third note dragged two beats later";
             for (const auto& n : notesOf (clip))
             {
                 if (n.pitch == 60)
                 {
                     EXPECT_GT (n.length, 1.2) << "the first note made longer";
                 }
             }
         },
         -18, 0},
        {"audio_clip_editing.json", "Audio Clips: The Basics", 40, [] (const State& s) {
             ASSERT_TRUE (isTrack (s, 0, "Loop", T::Audio));
             const auto clips = clipsOn (s, 0);
             // Each half of the split loop is two beats long, so the second starts at beat 2 and
             // stands at beat 4 after being moved. clipsOn sorts by start, which makes clips[0]
             // the first half.
             ASSERT_EQ (clips.size(), 2u) << "the loop split in two";
             EXPECT_EQ (clips[0]->type, Clip::Type::Sample);
             EXPECT_EQ (clips[0]->startBeat, 0.0);
             EXPECT_EQ (clips[1]->startBeat, 4.0) << "the second half moved two beats later";
             EXPECT_GT (clips[0]->fadeInBeats, 0.0);
             EXPECT_GT (clips[1]->fadeOutBeats, 0.0);
             // An unstretched half is 2 beats long and the lesson drags it to about 4, so 2.5
             // separates the two cases and leaves room for an inexact drag.
             EXPECT_GT (clips[1]->lengthBeats, 2.5) << "the second half stretched";
             // Stretched in time, not only lengthened: its audio plays at the new length.
             double stretchedTo = 0.0;
             // Looks for a time stretch with no range of its own, meaning an end not after its
             // start. If several match, the last one counts; if none does, the value stays 0 and
             // the comparison below fails.
             if (const auto* edits = clips[1]->sampleEditOpsData.getArray())
                 for (const auto& edit : *edits)
                     if (edit["type"].toString() == "timeStretch" && ! ((double) edit["endSec"] > (double) edit["startSec"]))
                         stretchedTo = (double) edit["value"];
             // The first half was never stretched, so its audio length is the loop's own. For a
             // loop of 2 seconds the stretch must come to 4, within 0.01.
             EXPECT_NEAR (stretchedTo, 2.0 * clips[0]->sampleLengthSeconds, 0.01)
                 << "the loop's audio stretched in time to twice its length, as the half was dragged from two beats to four";
             EXPECT_NEAR (clips[1]->sampleLengthSeconds, stretchedTo, 0.01) << "the clip plays the stretched audio";
         },
         -18, 0},
        {"mixer.json", "Mixer: The Basics", 50, [] (const State& s) {
             ASSERT_TRUE (isTrack (s, 0, "Synth", T::Instrument, "synth"));
             ASSERT_TRUE (isTrack (s, 1, "Bass", T::Instrument, "synth"));
             ASSERT_TRUE (isTrack (s, 2, "Echo", T::Bus));
             // Only the direction of the fader and pan moves is checked, since a dragged control
             // need not land on an exact value.
             EXPECT_LT (s.tracks[0].volume, 1.0f) << "the synth's fader pulled down";
             EXPECT_NE (s.tracks[1].pan, 0.0f) << "the bass panned";
             EXPECT_FALSE (s.tracks[1].mute || s.tracks[0].solo) << "mute and solo switched off again";
             EXPECT_TRUE (sendsTo (s, 0, 2)) << "the synth feeds the echo";
             EXPECT_EQ (s.tracks[2].effects.size(), 1u) << "the delay on the bus";
         },
         -18, 0},
        {"synth_sound.json", "Synth: Designing a Sound", 60, [] (const State& s) {
             ASSERT_TRUE (isTrack (s, 0, "Pad", T::Instrument, "synth"));
             // at() throws when the track has no clip, which GoogleTest reports as a failure,
             // where [0] on an empty list would be undefined.
             EXPECT_EQ (notesOf (*clipsOn (s, 0).at (0)).size(), 3u) << "the chord";
             const auto slot = firstModulator (s.tracks[0]);
             EXPECT_EQ ((int) slot["type"], 1) << "a wave in the first slot";
             EXPECT_EQ (slot["connections"][0]["paramId"].toString(), "filterCutoff") << "connected to the cutoff";
         },
         -12, 3},
        {"track_automation.json", "Automation: The Basics", 70, [] (const State& s) {
             ASSERT_TRUE (isTrack (s, 0, "Lead", T::Instrument, "synth"));
             ASSERT_EQ (s.tracks[0].automationLanes.size(), 1u);
             const auto& lane = s.tracks[0].automationLanes[0];
             EXPECT_EQ (lane.parameterId, "volume");
             ASSERT_EQ (lane.points->size(), 3u);
             const auto& points = *lane.points;
             // Compares the middle value with the average of its neighbours: with 0.2, 0.8 and 0.4
             // it must exceed 0.3. An untouched point halfway along a straight line would equal
             // the average and fail.
             EXPECT_GT (points[1].value, (points[0].value + points[2].value) / 2.0f)
                 << "the middle point dragged up above the line between its neighbours";
         },
         -16, 0},
        {"lanes_basics.json", "Lanes: The Basics", 75, [] (const State& s) {
             ASSERT_TRUE (isTrack (s, 0, "Piano", T::Instrument, "synth"));
             juce::StringArray markers;
             for (const auto& m : s.project.markers)
                 markers.add (m.name + "@" + juce::String (m.beat));
             EXPECT_EQ (markers.joinIntoString (","), "Verse@0,Chorus@8") << "the chorus marker dragged to bar three";
             bool slower = false;
             // Any tempo point will do, as long as it lies within 0.01 beat of 8 and 0.5 bpm of
             // 110; the margins allow for values set by dragging.
             for (const auto& p : s.project.tempoPoints)
                 slower = slower || (std::abs (p.beat - 8.0) < 0.01 && std::abs (p.bpm - 110.0) < 0.5);
             EXPECT_TRUE (slower) << "a tempo point of 110 at beat eight";
             juce::StringArray meters;
             for (const auto& m : s.project.meterPoints)
                 meters.add ("bar " + juce::String (m.bar) + " " + juce::String (m.numerator) + "/" + juce::String (m.denominator));
             // Bars are counted from 0 here, so "bar 2" is the third bar. With four beats to each
             // of the first two bars, it starts at beat 8, where the marker and the chord also
             // stand.
             EXPECT_TRUE (meters.contains ("bar 2 3/4")) << "three beats to the bar from bar three: " << meters.joinIntoString (", ");
             juce::StringArray chords;
             for (const auto& c : s.project.harmonyChordEvents)
                 chords.add (juce::String (c.root) + " " + c.qualityId + "@" + juce::String (c.beat));
             // Roots are semitones above C, so 9 is A. Comparing the joined text also rules out
             // any second chord.
             EXPECT_EQ (chords.joinIntoString (","), "9 min@8") << "an A minor chord at bar three";
         },
         -22, -3},
        {"modulators.json", "Modulation: How Modulators Work", 80, [] (const State& s) {
             ASSERT_TRUE (isTrack (s, 0, "Wobble", T::Instrument, "synth"));
             const auto slot = firstModulator (s.tracks[0]);
             EXPECT_EQ ((int) slot["type"], 1);
             EXPECT_EQ (slot["connections"][0]["paramId"].toString(), "filterCutoff");
             // A stored strength or rate that is missing reads as 0, so these comparisons fail
             // when the slot was never set up.
             EXPECT_GT ((double) slot["strength"], 0.5) << "the strength turned up";
             EXPECT_FALSE ((bool) slot["tempoSync"]) << "sync switched off for a speed of its own";
             EXPECT_GT ((double) slot["rateHz"], 1.0) << "the rate knob dragged up from 1 Hz";
         },
         -14, 3},
        {"routing_bus.json", "Routing: Using a Bus", 90, [] (const State& s) {
             ASSERT_TRUE (isTrack (s, 0, "Keys", T::Instrument, "synth"));
             ASSERT_TRUE (isTrack (s, 1, "Bass", T::Instrument, "synth"));
             ASSERT_TRUE (isTrack (s, 2, "Room", T::Bus));
             EXPECT_TRUE (sendsTo (s, 0, 2) && sendsTo (s, 1, 2)) << "both tracks reach the bus";
             // A send to the bus alone would not show that the direct path is gone, so index -1,
             // the master, is ruled out for both tracks.
             EXPECT_FALSE (sendsTo (s, 0, -1) || sendsTo (s, 1, -1)) << "and the master only through it";
             EXPECT_EQ (s.tracks[2].effects.size(), 1u) << "the reverb on the bus";
             const auto chords = clipsOn (s, 0);
             ASSERT_EQ (chords.size(), 1u);
             EXPECT_EQ (chords[0]->lengthBeats, 4.0) << "the chord clip as long as the lesson makes it";
             EXPECT_EQ (notesOf (*chords[0]).size(), 6u);
         },
         -14, -1},
        {"terrain_instrument.json", "Instruments: Terrain", 100, [] (const State& s) {
             ASSERT_TRUE (isTrack (s, 0, "Terrain", T::Instrument, "terrain"));
             EXPECT_EQ (notesOf (*clipsOn (s, 0).at (0)).size(), 2u);
             const auto& sound = s.tracks[0].internalInstrumentState;
             // The voice count is checked along with the detune because the detune has an effect
             // only when there is more than one voice.
             EXPECT_GT ((int) sound["unisonVoices"], 1) << "more voices stacked";
             EXPECT_GT ((double) sound["unisonDetune"], 8.0) << "and the detune, live once they stack, dragged up";
         },
         // The stacked voices start at random phases, so the peak moves by a few dB from run to run.
         -30, -6},
        {"water_instrument.json", "Instruments: Water", 110, [] (const State& s) {
             ASSERT_TRUE (isTrack (s, 0, "Water", T::Instrument, "water"));
             EXPECT_EQ (notesOf (*clipsOn (s, 0).at (0)).size(), 4u);
         },
         -26, -4},
    };
    return cases;
}
} // namespace
