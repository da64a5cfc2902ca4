#include "ml/stems/StemSeparationController.h"

#include "engine/TrackContent.h"
#include "ml/stems/StemTestSupport.h"
#include "support/MessagePump.h"

#include "Common/PythonChildProcess.h"

#include <gtest/gtest.h>

using Virodad::StemSeparationController;

namespace
{
// The shell's thirteen callbacks as recorders: every call becomes one line
// ("message:", "status:", "install:", "extract:", "ask:", "hide", "completed").
class StemController : public ::testing::Test
{
protected:
    // none is an empty File and folder an existing directory; both have to count as no
    // interpreter. notReady and ready both have pip and differ in whether the runtime is there.
    enum class Python
    {
        none,
        folder,
        notReady,
        ready
    };

    void SetUp() override
    {
        ASSERT_TRUE (bin.createDirectory().wasOk());
        ASSERT_TRUE (control.createDirectory().wasOk());
        VirodadTest::writeToneWav (source, 1.0);
        // Name and start beat must come back unchanged in the completion, where the consent test
        // checks them.
        clip.name = "Take";
        clip.startBeat = 4.0;
    }

    // Shuts the controller down while the members its callbacks write to still exist. The pointer
    // is null when a test has reset it, and a test may have called shutdown() itself, so a second
    // call must do no harm.
    void TearDown() override
    {
        if (controller != nullptr)
            controller->shutdown();
    }

    juce::File interpreter (Python kind, const juce::String& environment = {})
    {
        if (kind == Python::none)
            return {};
        if (kind == Python::folder)
            return bin;
        VirodadTest::InterpreterChoice choice;
        choice.pip = true;
        choice.runtime = kind == Python::ready;
        choice.control = control;
        choice.extraEnvironment = environment;
        return VirodadTest::writeInterpreter (bin, choice);
    }

    // Builds a controller whose callbacks point back into this fixture. It takes the place of an
    // earlier one, so a test can call it once per case.
    void make (const juce::File& python)
    {
        StemSeparationController::Callbacks c;
        // Captured by value, since the callback outlives this call and its parameter.
        c.pythonExecutable = [python] { return python; };
        c.sourceAudioFile = [this] (const TrackContent&) { return sourceExists ? source : juce::File(); };
        // Looks the clip up by id on each call, so clearing clipExists makes it vanish for a job
        // that has already begun.
        c.findClip = [this] (juce::int64 id) -> const TrackContent* { return clipExists && id == clip.uniqueId ? &clip : nullptr; };
        c.ensureSampleCacheFolder = [this] { return cacheOk; };
        c.trackName = [] (int index) { return "Track " + juce::String (index + 1); };
        c.setStatusText = [this] (const juce::String& t) { events.add ("status:" + t); };
        c.showMessage = [this] (const juce::String& title, const juce::String& t) { events.add ("message:" + title + "|" + t); };
        // Stores the answer instead of calling it, which keeps the dialog open as far as the
        // controller can tell. Several may be open at once, and answers holds them in the order
        // they were asked.
        c.askOkCancel = [this] (const juce::String& title, const juce::String& text, std::function<void (bool)> answer,
                                const juce::String& ok, const juce::String& cancel)
        {
            events.add ("ask:" + title + "|" + ok + "|" + cancel);
            consent = text;
            answers.push_back (std::move (answer));
        };
        // Two decimals give lines that can be compared exactly: 0.7 becomes "0.70" and -1 becomes
        // "-1.00".
        c.showInstallProgress = [this] (const juce::String& t, double p) { events.add ("install:" + t + "|" + juce::String (p, 2)); };
        c.showExtractionProgress = [this] (const juce::String& t, double p) { events.add ("extract:" + t + "|" + juce::String (p, 2)); };
        c.hideProgress = [this] { events.add ("hide"); };
        c.onCompleted = [this] (const Virodad::StemSeparationCompletion& d)
        {
            events.add ("completed");
            completion = d;
        };
        c.isShuttingDown = [this] { return shellGone; };
        Virodad::StemRuntimeSources sources;
        // The other sources keep their defaults: the interpreters written here have pip, so there
        // is nothing to bootstrap.
        sources.bootstrapParent = home.folder();
        controller = std::make_unique<StemSeparationController> (std::move (c), sources);
    }

    // The track index counts from zero, so 1 is the track that trackName calls "Track 2".
    void request (Virodad::StemSelection selection = {}) { controller->requestStemSeparation (1, clip.uniqueId, selection); }

    // True when none of the three kinds of job is running, so a test can tell that a request has
    // come to its end.
    bool idle() const
    {
        return !controller->isReadinessCheckRunning() && !controller->isRuntimeInstallRunning() && !controller->isStemExtractionRunning();
    }
    bool has (const juce::String& e) const { return events.contains (e); }
    // Results reach the shell through the message loop, so waiting means pumping it, for 30
    // seconds at most. A line recorded earlier ends the wait at once; to wait for a repeat, use a
    // count or the size of answers.
    bool waitFor (const juce::String& e) { return VirodadTest::pumpMessagesUntil ([&] { return has (e); }, 30000); }
    // Counts by prefix, so "message:" finds message boxes of whatever text, while has() needs the
    // entire line.
    int count (const juce::String& prefix) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.startsWith (prefix) ? 1 : 0;
        return n;
    }

    // home comes first because the paths below are made from it. The controller comes last and so
    // is destroyed first, while all that its callbacks touch is still there.
    VirodadTest::TemporaryHome home;
    VirodadTest::StemLog log;
    juce::File bin = home.folder().getChildFile ("bin"), control = home.folder().getChildFile ("control"),
               source = home.folder().getChildFile ("take.wav");
    TrackContent clip;
    bool clipExists = true, sourceExists = true, cacheOk = true, shellGone = false;
    juce::StringArray events;
    juce::String consent;
    std::vector<std::function<void (bool)>> answers;
    Virodad::StemSeparationCompletion completion;
    std::unique_ptr<StemSeparationController> controller;
};

TEST_F (StemController, RequestsEndInTheirSituations)
{
    struct Case
    {
        const char* name;
        Python python;
        bool clipExists = true, sourceExists = true, cacheOk = true;
        Virodad::StemSelection selection{};
        // The rows with a text expect it as a message box and no question.
        const char* message; // nullptr: no message, the consent dialog instead
    };
    Virodad::StemSelection none;
    none.vocals = none.drums = none.bass = none.instruments = false;
    // Each row sets one thing wrong and leaves the rest in order, so the message can be traced to
    // that one cause.
    const Case cases[] = {
        {"no interpreter", Python::none, true, true, true, {}, "The bundled runtime was not found next to the app."},
        {"interpreter is a folder", Python::folder, true, true, true, {}, "The bundled runtime was not found next to the app."},
        {"runtime missing", Python::notReady, true, true, true, {}, nullptr},
        {"clip gone", Python::ready, false, true, true, {}, "The source clip no longer exists."},
        {"no stem chosen", Python::ready, true, true, true, none, "Select at least one stem to extract."},
        {"no source audio", Python::ready, true, false, true, {}, "The clip has no readable source audio file."},
        {"sample folders", Python::ready, true, true, false, {}, "Could not create the project sample cache directory."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Lines and answers of the row before would satisfy the wait below at once.
        events.clear();
        answers.clear();
        clipExists = c.clipExists;
        sourceExists = c.sourceExists;
        cacheOk = c.cacheOk;
        make (interpreter (c.python));
        request (c.selection);
        // Either outcome ends the wait, so a row that gets the wrong kind fails in the checks and
        // not by running out of time.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return count ("message:") + count ("ask:") > 0; }, 30000));
        EXPECT_TRUE (idle());
        if (c.message != nullptr)
        {
            EXPECT_EQ (events[events.size() - 1], "message:Stem Extraction|" + juce::String (c.message));
            EXPECT_EQ (count ("ask:"), 0);
            // Without an interpreter the request is turned down before the probe, so there is no
            // overlay to take away. In the other rows the hide comes directly before the message.
            if (c.python != Python::none && c.python != Python::folder)
            {
                EXPECT_EQ (events[events.size() - 2], "hide") << "the probe's overlay goes first";
            }
        }
        else
        {
            // The joined list fixes the order as well as the content: status, overlay, hide, and
            // then the question.
            EXPECT_EQ (events.joinIntoString ("\n"), "status:Preparing stem extraction...\n"
                                                     "extract:Checking stem separation runtime...|-1.00\nhide\n"
                                                     "ask:Install Stem Separation|Download|Cancel");
            EXPECT_EQ (consent, StemSeparationController::consentText());
            EXPECT_TRUE (consent.startsWith ("Stem separation needs extra runtime files.\n\nOne-time download (about 500 MB):\n"));
        }
        EXPECT_EQ (count ("completed"), 0);
        // Ends this row's controller before the flags change for the next one.
        controller.reset();
    }
}

TEST_F (StemController, DeclinedConsentInstallsNothingAndASecondRequestProbesAgain)
{
    make (interpreter (Python::notReady));
    request();
    ASSERT_TRUE (waitFor ("ask:Install Stem Separation|Download|Cancel"));
    answers[0] (false);
    // Gives anything posted by mistake the time to arrive before the checks look for it.
    VirodadTest::pumpMessages (200);
    EXPECT_TRUE (idle());
    // pip notes its calls in this file, and the probe gets by without pip, so the file must not
    // exist.
    EXPECT_FALSE (control.getChildFile ("calls.txt").exists()) << "pip never ran";
    request();
    // waitFor() would return at once here, as the same question is already in events from the
    // first request.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return answers.size() == 2; }, 30000));
    EXPECT_EQ (count ("status:Preparing stem extraction..."), 2);
}

TEST_F (StemController, ARequestDuringTheProbeIsIgnored)
{
    // The sleep keeps the probe running, so the second request is sure to meet it.
    make (interpreter (Python::notReady, "sleep 1"));
    request();
    request();
    EXPECT_TRUE (controller->isReadinessCheckRunning());
    ASSERT_TRUE (waitFor ("ask:Install Stem Separation|Download|Cancel"));
    // The ignored request leaves no trace at all, neither a second status nor a message.
    EXPECT_EQ (count ("status:Preparing stem extraction..."), 1);
    EXPECT_EQ (count ("message:"), 0);
}

// The door the user takes: no runtime, consent, the install, then the
// separation into four stems, handed over once.
TEST_F (StemController, ConsentInstallsTheRuntimeAndTheSeparationFollows)
{
    // Has pip but no runtime, so the request leads to the question.
    make (interpreter (Python::notReady));
    request();
    ASSERT_TRUE (waitFor ("ask:Install Stem Separation|Download|Cancel"));
    request(); // a second dialog from a second request
    // No job runs while the question is open, so the second request goes through the probe again
    // and leaves two answers waiting.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return answers.size() == 2; }, 30000));
    answers[0] (true);
    EXPECT_TRUE (controller->isRuntimeInstallRunning());
    // Saying yes in the second dialog must not start another install beside the first. The message
    // is there without pumping, so it is shown inside this very call.
    answers[1] (true);
    EXPECT_TRUE (has ("message:Stem Extraction|Stem separation setup is already running."));
    request(); // while installing
    EXPECT_TRUE (has ("install:Setup is still running...|-1.00"));

    ASSERT_TRUE (waitFor ("completed")) << events.joinIntoString ("\n");
    EXPECT_TRUE (has ("install:Checking required files...|0.05"));
    EXPECT_TRUE (has ("install:Installing audio processing files...|0.70"));
    EXPECT_TRUE (has ("install:Ready to extract stems.|1.00"));
    EXPECT_TRUE (has ("status:Stem separation is ready."));
    EXPECT_TRUE (has ("extract:Starting stem extraction...|-1.00"));
    // Both lines can be present in the wrong order, so their positions are compared: the install
    // has to finish before the extraction is announced.
    EXPECT_TRUE (events.indexOf ("install:Ready to extract stems.|1.00") < events.indexOf ("status:Extracting stems..."));
    ASSERT_TRUE (completion.success) << completion.error << "\n" << completion.details;
    // An ASSERT, because the last of the four stems is read by index further down.
    ASSERT_EQ (completion.stems.size(), 4u);
    EXPECT_EQ (completion.trackIndex, 1);
    EXPECT_EQ (completion.trackName, "Track 2");
    EXPECT_EQ (completion.clipName, "Take");
    EXPECT_DOUBLE_EQ (completion.startBeat, 4.0);
    EXPECT_TRUE (juce::File (completion.stems[3].path).existsAsFile());
    EXPECT_TRUE (idle());
    EXPECT_TRUE (log.contains ("[INFO] DemucsInstall - Starting runtime installation with Python: "));
    EXPECT_TRUE (log.contains ("[INFO] DemucsExtract - Starting stem extraction for: " + source.getFullPathName()));
    // The install also sets this variable in the running process itself, not just for its
    // children.
    EXPECT_EQ (juce::SystemStats::getEnvironmentVariable ("VIRODAD_USER_PY_PACKAGES", {}),
               Virodad::userPythonPackagesFolder().getFullPathName());
}

TEST_F (StemController, AnInstallWhoseClipWentAwayStartsNothing)
{
    make (interpreter (Python::notReady));
    request();
    ASSERT_TRUE (waitFor ("ask:Install Stem Separation|Download|Cancel"));
    // Taken away between question and answer. The controller has to find the clip again by its id
    // after the install, and may not rely on what it found at the request.
    clipExists = false;
    answers[0] (true);
    ASSERT_TRUE (waitFor ("message:Stem Extraction|Setup finished, but the source clip is no longer available."));
    EXPECT_EQ (count ("status:Extracting stems..."), 0);
    EXPECT_TRUE (idle());
}

TEST_F (StemController, ACancelledInstallSaysSoInTheStatusLineOnly)
{
    control.getChildFile ("slow").create();
    make (interpreter (Python::notReady));
    request();
    ASSERT_TRUE (waitFor ("ask:Install Stem Separation|Download|Cancel"));
    answers[0] (true);
    // Waits until the setuptools call is on record, so the cancel meets a pip that is at work and
    // not an install still getting ready.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return control.getChildFile ("calls.txt").loadFileAsString().contains ("setuptools"); }, 30000));
    controller->cancelRuntimeInstall();
    // The second cancel must add nothing, which the count of one below checks.
    controller->cancelRuntimeInstall();
    EXPECT_EQ (count ("status:Cancelling setup..."), 1);
    EXPECT_TRUE (has ("install:Cancelling installation...|-1.00"));
    ASSERT_TRUE (waitFor ("status:Stem separation setup cancelled."));
    EXPECT_EQ (count ("message:"), 0);
    EXPECT_TRUE (idle());
    // The request to cancel is cleared with the end of the job; left standing, it would carry over
    // into the next install.
    EXPECT_FALSE (controller->isRuntimeInstallCancelRequested());
    EXPECT_TRUE (log.contains ("[INFO] DemucsInstall - Runtime installation cancelled."));
}

TEST_F (StemController, AFailedInstallShowsItsErrorAndOutput)
{
    control.getChildFile ("fail_torch").replaceWithText ("1");
    make (interpreter (Python::notReady));
    request();
    ASSERT_TRUE (waitFor ("ask:Install Stem Separation|Download|Cancel"));
    answers[0] (true);
    ASSERT_TRUE (waitFor ("status:Stem separation setup failed."));
    // The message has to be the last event, so it comes after the status, and both are there by
    // the time the wait returns.
    const auto message = events[events.size() - 1];
    // The text is the error with its exit code, a blank line and then pip's output, from its first
    // line to the one that names the package.
    EXPECT_TRUE (message.startsWith ("message:Stem Extraction|Failed to install the stem separation packages. (exit code 1)\n\npip 23.0.1"))
        << message;
    EXPECT_TRUE (message.endsWith ("ERROR: Could not install torch"));
}

TEST_F (StemController, ACancelledExtractionIsNotHandedOver)
{
    make (interpreter (Python::ready, "export FAKE_DEMUCS_CHUNK_SECONDS=5"));
    request();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return controller->isStemExtractionRunning(); }, 30000));
    // Unlike during the probe, a request now gets an answer: the overlay is shown again and a
    // message says why nothing starts.
    request(); // while extracting
    EXPECT_TRUE (has ("extract:Stem extraction is still running...|-1.00"));
    EXPECT_TRUE (has ("message:Stem Extraction|A stem extraction job is already running."));
    controller->cancelStemExtraction();
    EXPECT_TRUE (has ("status:Cancelling stem extraction..."));
    ASSERT_TRUE (waitFor ("status:Stem extraction cancelled."));
    // The overlay goes directly before the final status, which is the last event.
    EXPECT_EQ (events[events.size() - 2], "hide");
    EXPECT_EQ (count ("completed"), 0);
    EXPECT_TRUE (idle());
}

TEST_F (StemController, ShutdownStopsARunningExtractionAndDropsWhatItPosted)
{
    make (interpreter (Python::ready, "export FAKE_DEMUCS_CHUNK_SECONDS=5"));
    request();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return controller->isStemExtractionRunning(); }, 30000));
    const auto started = juce::Time::getMillisecondCounter();
    // Set before shutdown(), so the controller already hears that the shell is closing while it
    // stops its job.
    shellGone = true;
    controller->shutdown();
    // One chunk takes 5 seconds, so returning within 2 shows that the work was broken off and not
    // waited for.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 2000u);
    // Taken after shutdown() has returned, so lines added during the stop itself are allowed. From
    // here on neither posted results nor a new request may add one.
    const auto before = events.size();
    VirodadTest::pumpMessages (300);
    EXPECT_EQ (events.size(), before) << "nothing posted is acted on";
    request();
    EXPECT_EQ (events.size(), before);
}
} // namespace
