/*
 * Tests stem separation at three levels: the progress bar arithmetic, the command line, and whole
 * runs of the wrapper script under a test interpreter. The fixture's separate() builds a request,
 * runs StemExtractionRun on the test's own thread and collects progress reports, while an optional
 * second thread can interfere with the run. Afterwards the tests compare the completion record,
 * the files in the job folder, the protocol in progress.log and the application log. Behaviour is
 * steered through shell export lines handed to the interpreter, so timing, stem set and downloads
 * change without touching the code under test.
 */
#include "ml/stems/StemExtractionRun.h"
#include "ml/stems/StemWrapperScript.h"

#include "ml/stems/StemTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <sys/stat.h>
#include <thread>

using Virodad::StemExtractionProgress;
using Virodad::StemExtractionRun;

namespace
{
// Each case: protocol lines in order, then the bar.
TEST (StemExtractionProgress, TheBarFollowsDownloadsAndSeparationAndNeverMovesBack)
{
    struct Case
    {
        std::vector<juce::String> lines;
        double progress;
    };
    // Without a download, separation fills 0.08 to 0.88: 50 gives 0.08 + 0.8 * 0.5 = 0.48. A
    // download fills 0 to 0.32, so 50 gives 0.16, and separation then has 0.32 to 0.88: 0.32 +
    // 0.56 * 0.5 = 0.60. Percentages are clamped to 0..100 first, and a lower value after a higher
    // one is ignored. A status alone, with no download, leaves the bar at -1.
    const Case cases[] = {
        {{"PROGRESS:50"}, 0.48},
        {{"STATUS:Downloading separation model (80 MB)...", "PROGRESS:50"}, 0.16},
        {{"STATUS:Downloading separation model (80 MB)...", "PROGRESS:100", "STATUS:Loading audio model..."}, 0.32},
        {{"STATUS:Downloading separation model...", "STATUS:Loading audio model..."}, 0.32},
        {{"STATUS:Downloading separation model...", "STATUS:Preparing model...", "PROGRESS:50"}, 0.60},
        {{"PROGRESS:150"}, 0.88},
        {{"PROGRESS:-20"}, 0.08},
        {{"PROGRESS:60", "PROGRESS:30"}, 0.08 + 0.8 * 0.6},
        {{"STATUS:Separating audio..."}, -1.0},
    };
    for (const auto& c : cases)
    {
        // A new bar for each case, since it remembers both its highest value and whether a
        // download took place.
        StemExtractionProgress bar;
        for (const auto& line : c.lines)
            if (line.startsWith ("PROGRESS:"))
                bar.applyProgress (line.fromFirstOccurrenceOf (":", false, false).getIntValue());
            else
                bar.applyStatus (line.fromFirstOccurrenceOf (":", false, false));
        EXPECT_NEAR (bar.progress, c.progress, 1e-9) << juce::StringArray (c.lines.data(), (int)c.lines.size()).joinIntoString (" | ");
    }
}

TEST (StemExtractionRun, TheCommandNamesTheModelByQuality)
{
    Virodad::StemSeparationRequest r;
    r.sourcePath = "/audio/take one.wav";
    const juce::File job ("/tmp/job"), python ("/usr/bin/python3");
    // The source comes last and stays one argument despite the blank in its name.
    EXPECT_EQ (StemExtractionRun::command (python, job, r).joinIntoString ("|"),
               "/usr/bin/python3|/tmp/job/run_demucs_wrapper.py|--progress-file|/tmp/job/progress.log|--log-file|"
               "/tmp/job/demucs_output.log|-n|htdemucs|-o|/tmp/job|/audio/take one.wav");
    r.selection.highQuality = true;
    // Index 7 is the value after -n: interpreter, script, two options with their values, then -n.
    EXPECT_EQ (StemExtractionRun::command (python, job, r)[7], "htdemucs_ft");
    EXPECT_EQ (StemExtractionRun::withElapsed ("Separating audio...", 9), "Separating audio...");
    // The elapsed time appears from the tenth second on, as minutes and seconds; 9 seconds leave
    // the text unchanged.
    EXPECT_EQ (StemExtractionRun::withElapsed ("Separating audio...", 10), "Separating audio...  (0:10)");
}

class StemExtraction : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (bin.createDirectory().wasOk());
        ASSERT_TRUE (jobs.createDirectory().wasOk());
        VirodadTest::writeToneWav (source);
    }

    // Runs one separation from start to end and returns its completion. The run blocks the calling
    // thread, so whileRunning gets a thread of its own and may begin before the child process
    // exists.
    Virodad::StemSeparationCompletion separate (Virodad::StemSelection selection, const juce::String& environment = {},
                                                std::function<void (StemExtractionRun&)> whileRunning = {})
    {
        VirodadTest::InterpreterChoice choice;
        choice.runtime = true;
        // Each setting is a shell export line, so several are joined with line breaks. TORCH_HOME
        // keeps the model cache inside the test's own home folder.
        choice.extraEnvironment = "export TORCH_HOME=" + home.folder().getChildFile ("torch").getFullPathName() + "\n" + environment;
        const auto python = VirodadTest::writeInterpreter (bin, choice);
        Virodad::StemSeparationRequest request;
        request.trackIndex = 2;
        request.contentId = 77;
        request.clipName = "Take";
        request.trackName = "Band";
        request.clipStart = 8.0;
        request.sourcePath = sourcePath;
        request.selection = selection;
        StemExtractionRun::Hooks hooks;
        hooks.showProgress = [this] (const juce::String& text, double p)
        {
            // A watcher thread may be reading the reports through reported() at the same moment.
            const std::lock_guard<std::mutex> lock (mutex);
            reports.push_back ({text, p});
        };
        hooks.cancelRequested = [this] { return cancel.load(); };
        StemExtractionRun run (request, python, hooks, jobs);
        std::thread watcher;
        if (whileRunning)
            watcher = std::thread ([&] { whileRunning (run); });
        auto done = run.run();
        // The watcher holds references to run and to the caller's locals, so it must end before
        // either goes away.
        if (watcher.joinable())
            watcher.join();
        // The run dies with this function; the folder path is kept so that tests can look at the
        // files afterwards.
        job = run.getJobFolder();
        return done;
    }

    // Matches the whole text, so a message that already carries an elapsed time does not count as
    // the plain one.
    bool reported (const juce::String& text)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return std::any_of (reports.begin(), reports.end(), [&] (auto& r) { return r.first == text; });
    }

    // Keep home first: the paths below are initialised from it in declaration order, and
    // sourcePath in turn from source.
    VirodadTest::TemporaryHome home;
    VirodadTest::StemLog log;
    juce::File bin = home.folder().getChildFile ("bin"), jobs = home.folder().getChildFile ("jobs"),
               source = home.folder().getChildFile ("take.wav"), job;
    juce::String sourcePath = source.getFullPathName();
    std::mutex mutex;
    std::vector<std::pair<juce::String, double>> reports;
    // Set from the watcher thread and polled by the run, hence atomic.
    std::atomic<bool> cancel{false};
};

TEST_F (StemExtraction, FourStemsComeOutOfAPrivateJobFolderInTableOrder)
{
    const auto done = separate ({});
    ASSERT_TRUE (done.success) << done.error << "\n" << done.details;
    EXPECT_EQ (done.trackIndex, 2);
    EXPECT_EQ (done.contentId, 77);
    EXPECT_EQ (done.clipName, "Take");
    EXPECT_EQ (done.trackName, "Band");
    EXPECT_DOUBLE_EQ (done.startBeat, 8.0);
    ASSERT_EQ (done.stems.size(), 4u);
    // Keys name the files and labels are what the user reads; they differ for "other", which is
    // shown as Instruments.
    const char* keys[] = {"vocals", "drums", "bass", "other"};
    const char* labels[] = {"Vocals", "Drums", "Bass", "Instruments"};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (done.stems[i].key, keys[i]);
        EXPECT_EQ (done.stems[i].displayName, labels[i]);
        EXPECT_EQ (juce::File (done.stems[i].path), job.getChildFile (juce::String (keys[i]) + ".wav"));
    }
    // The band split: 100 Hz left is bass, 1 kHz left is vocals, 6 kHz right is drums.
    EXPECT_GT (VirodadTest::wavPeak (juce::File (done.stems[2].path), 0), 0.2f);
    // Checking the opposite channel for near silence catches swapped or mixed channels, which a
    // loudness check alone would miss.
    EXPECT_LT (VirodadTest::wavPeak (juce::File (done.stems[2].path), 1), 0.02f);
    EXPECT_GT (VirodadTest::wavPeak (juce::File (done.stems[0].path), 0), 0.2f);
    EXPECT_GT (VirodadTest::wavPeak (juce::File (done.stems[1].path), 1), 0.2f);
    EXPECT_LT (VirodadTest::wavPeak (juce::File (done.stems[1].path), 0), 0.02f);

    struct stat info{};
    ASSERT_EQ (::stat (job.getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file type bits; what remains must give the owner full access and nobody
    // else any.
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    EXPECT_TRUE (job.getFileName().startsWith ("virodad_demucs_"));
    // The prefix has 15 characters and is followed by 32 more.
    EXPECT_EQ (job.getFileName().length(), 15 + 32);

    // Read as raw bytes, because loading it as text could hide a byte-order mark or change the
    // line ends checked below.
    juce::MemoryBlock script;
    job.getChildFile ("run_demucs_wrapper.py").loadFileAsData (script);
    EXPECT_NE (((const char*)script.getData())[0], (char)0xef) << "no byte-order mark";
    EXPECT_TRUE (script.toString().contains ("import sys\r\n"));

    juce::StringArray protocol;
    job.getChildFile ("progress.log").readLines (protocol);
    // Blank entries would shift the fixed positions and the last entry checked below.
    protocol.removeEmptyStrings();
    const juce::StringArray statuses{"STATUS:Starting Python runtime...", "STATUS:Loading audio model...", "STATUS:Preparing model...",
                                     "STATUS:Reading source audio...", "PROGRESS:0", "STATUS:Separating audio..."};
    for (int i = 0; i < statuses.size(); ++i)
        EXPECT_EQ (protocol[i], statuses[i]);
    EXPECT_EQ (protocol[protocol.size() - 1], "STATUS:Finalizing results...");
    EXPECT_TRUE (protocol.contains ("STATUS:Saving vocals..."));
    // Pass numbers belong to models that run several passes; the standard model has one.
    EXPECT_FALSE (protocol.joinIntoString (" ").contains ("pass"));
    EXPECT_TRUE (log.contains ("[VERBOSE] DemucsExtract - Running command: "));
    EXPECT_TRUE (log.contains ("[VERBOSE] DemucsExtract - Command exit code: 0"));

    const std::lock_guard<std::mutex> lock (mutex);
    ASSERT_FALSE (reports.empty());
    // Holds across the whole run, so once a real fraction has been shown the bar cannot drop back
    // to -1.
    for (size_t i = 1; i < reports.size(); ++i)
        EXPECT_GE (reports[i].second, reports[i - 1].second);
    EXPECT_LE (reports.back().second, 0.88);
}

TEST_F (StemExtraction, BestQualityDownloadsFourModelsAndRunsFourPasses)
{
    const auto weights = home.folder().getChildFile ("weights");
    weights.createDirectory();
    // About 2.6 MB in binary units and 2.7 in decimal ones; the expected "2 MB" shows that the
    // size is cut down, not rounded.
    juce::MemoryBlock bytes (2'700'000, true);
    for (int i = 0; i < 4; ++i)
        weights.getChildFile ("htdemucs_ft-" + juce::String (i) + ".th").replaceWithData (bytes.getData(), bytes.getSize());
    // Must stay alive until separate() returns, as the child downloads from it during the run.
    VirodadTest::LocalFileServer server (weights);
    ASSERT_TRUE (server.isRunning());
    Virodad::StemSelection best;
    best.highQuality = true;
    // Each pass takes a few of the run's 100 ms polls, so one of them sees the separation after the downloads.
    const auto done = separate (best, "export FAKE_DEMUCS_WEIGHTS_URL=" + server.baseUrl().trimCharactersAtEnd ("/") +
                                          "\nexport FAKE_DEMUCS_CHUNK_SECONDS=0.1");
    ASSERT_TRUE (done.success) << done.error << "\n" << done.details;
    EXPECT_TRUE (log.contains ("-n htdemucs_ft"));
    juce::StringArray protocol;
    job.getChildFile ("progress.log").readLines (protocol);
    const auto text = protocol.joinIntoString ("\n");
    // The first download carries no number; later ones do, as the fourth shows.
    EXPECT_TRUE (text.contains ("STATUS:Downloading separation model (2 MB)...\nPROGRESS:0\n"));
    EXPECT_TRUE (text.contains ("STATUS:Downloading separation model 4 (2 MB)..."));
    for (int pass = 1; pass <= 4; ++pass)
        EXPECT_TRUE (text.contains ("STATUS:Separating audio (pass " + juce::String (pass) + " of 4)...")) << pass;
    // Four passes share one scale, so the second starts at 100 / 4 = 25 and not at 0 again.
    EXPECT_TRUE (text.contains ("STATUS:Separating audio (pass 2 of 4)...\nPROGRESS:25\n"));
    const std::lock_guard<std::mutex> lock (mutex);
    EXPECT_GE (reports.back().second, 0.32) << "after a download the separation starts at 0.32";
}

TEST_F (StemExtraction, FailuresExplainThemselves)
{
    {
        // Two stems out of four make the run a failure, but the ones that exist are still handed
        // over. They come in table order, vocals first, although the setting lists drums first;
        // the error uses the display names.
        const auto done = separate ({}, "export FAKE_DEMUCS_SOURCES=drums,vocals");
        EXPECT_FALSE (done.success);
        EXPECT_EQ (done.error, "Stem separation finished, but these stems were missing: Bass, Instruments");
        ASSERT_EQ (done.stems.size(), 2u);
        EXPECT_EQ (done.stems[0].key, "vocals");
    }
    {
        // sourcePath belongs to the fixture and keeps its value between blocks, so each block sets
        // what it needs.
        sourcePath = {};
        const auto done = separate ({});
        EXPECT_FALSE (done.success);
        EXPECT_EQ (done.error,
                   "Stem separation exited with code 2. The runtime produced no output, so it failed before it could start.");
        EXPECT_TRUE (done.stems.empty());
    }
    {
        sourcePath = home.folder().getChildFile ("missing.wav").getFullPathName();
        const auto done = separate ({});
        // Only the start is compared, since the text after the exit code depends on what the child
        // printed.
        EXPECT_TRUE (done.error.startsWith ("Stem separation exited with code 1.")) << done.error;
        EXPECT_TRUE (done.details.contains ("Traceback")) << "the log comes along";
    }
}

// 400 lines of 61 characters: the captured log is cut back to its last 4000
// characters whenever it passes 8000, so the output keeps the newest lines only.
TEST_F (StemExtraction, AChattyRunKeepsOnlyTheTailOfItsLog)
{
    const auto done = separate ({}, "export FAKE_DEMUCS_CHATTER=400\nexport FAKE_DEMUCS_SOURCES=vocals");
    EXPECT_FALSE (done.success) << "three stems are missing, so the log is the user's to read";
    // The log is cut only after passing 8000 characters, so its final length lies between what a
    // cut leaves and that limit.
    EXPECT_LE (done.details.length(), 8000);
    EXPECT_GT (done.details.length(), 4000 - 61);
    EXPECT_FALSE (done.details.contains ("chatter 00000 ")) << "the oldest lines went";
    // "chatter 00399 " has 14 characters, the filler 46 and the line break one, which makes the
    // 61.
    EXPECT_TRUE (done.details.contains ("chatter 00399 " + juce::String::repeatedString ("x", 46)));
    EXPECT_FALSE (done.details.contains ("chatter 00200 ")) << "cut again and again: the last cut keeps about 65 lines";
    EXPECT_TRUE (log.contains ("[VERBOSE] DemucsExtract - chatter 00000 ")) << "every line still reaches the application log";
}

TEST_F (StemExtraction, CancelKillsTheChildWithinAFewPolls)
{
    // Written by the watcher and read here after separate() has joined it, so the value is final
    // by then.
    std::atomic<juce::uint32> cancelledAt{0};
    // With 5 seconds per chunk the child cannot finish by itself shortly after the cancel.
    const auto done = separate ({}, "export FAKE_DEMUCS_CHUNK_SECONDS=5",
                                [this, &cancelledAt] (StemExtractionRun&)
                                {
                                    // Waits up to 400 * 25 ms = 10 seconds for separation to
                                    // begin, so that the cancel lands in the middle of the work;
                                    // after that it cancels anyway.
                                    for (int i = 0; i < 400 && !reported ("Separating audio..."); ++i)
                                        juce::Thread::sleep (25);
                                    // Taken before the flag is raised, so the measured time covers
                                    // the whole reaction.
                                    cancelledAt = juce::Time::getMillisecondCounter();
                                    cancel = true;
                                });
    const auto took = juce::Time::getMillisecondCounter() - cancelledAt.load();
    EXPECT_EQ (done.error, "Stem extraction cancelled.");
    EXPECT_TRUE (done.stems.empty());
    // Two of the run's 100 ms polls, with killing the child and joining the watcher included.
    EXPECT_LE (took, 200u);
    EXPECT_TRUE (log.contains ("[INFO] DemucsExtract - Terminating Demucs process after cancellation request."));
    EXPECT_FALSE (job.getChildFile ("vocals.wav").exists());
}

// The script's own argument rules, run as the extraction runs it.
TEST_F (StemExtraction, TheScriptTakesTheLastSourceAndSkipsAnOptionWithoutValue)
{
    VirodadTest::InterpreterChoice choice;
    choice.runtime = true;
    const auto python = VirodadTest::writeInterpreter (bin, choice);
    const auto script = jobs.getChildFile ("run_demucs_wrapper.py");
    ASSERT_TRUE (Virodad::writeStemSeparationWrapperScript (script));
    const auto out = jobs.getChildFile ("out"), progress = jobs.getChildFile ("p.log");
    juce::ChildProcess child;
    // The first source does not exist, so success shows that the later one replaced it. The
    // closing -n has no value after it and must not stop the script.
    ASSERT_TRUE (child.start (juce::StringArray{python.getFullPathName(), script.getFullPathName(), "--progress-file",
                                                progress.getFullPathName(), "-o", out.getFullPathName(), "/nowhere/first.wav",
                                                source.getFullPathName(), "--unknown", "-n"}));
    // Reads until the child closes its output, and only then asks for the exit code.
    const auto output = child.readAllProcessOutput();
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (out.getChildFile ("other.wav").existsAsFile());
    EXPECT_TRUE (output.contains ("STATUS:Finalizing results...")) << "protocol lines also reach standard output";
    // The same protocol goes to the progress file, which is where the option pointed it.
    EXPECT_TRUE (progress.loadFileAsString().contains ("STATUS:Saving drums..."));
}
} // namespace
