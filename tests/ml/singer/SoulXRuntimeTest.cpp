/*
 * Drives SoulXLocalRuntimeController through cancellation, availability and shutdown without a
 * real installation, then runs the embedded Python scripts through their own driver. Most
 * controller tests put flags or workers straight into the shared state from getState() and watch
 * what the public calls make of them. Callbacks write into a Calls record, which is declared
 * before the controller so that it outlives it. The server address and the log file are
 * process-wide, so they need clearing or restoring.
 */
#include "ml/singer/SoulXLocalRuntimeController.h"
#include "ml/singer/SoulXRuntimeScripts.h"
#include "ml/singer/SoulXServerAddress.h"

#include "Common/AppLog.h"
#include "Common/PythonChildProcess.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
struct Calls
{
    juce::StringArray status, progress;
    int stateChanged = 0;
};

// The record is captured by reference and must live longer than the controller; the interpreter
// path is copied into the callback.
SoulXLocalRuntimeController::Callbacks callbacksFor (Calls& calls, juce::File python)
{
    SoulXLocalRuntimeController::Callbacks cb;
    cb.pythonExecutable = [python] { return python; };
    cb.setStatusText = [&calls] (const juce::String& t) { calls.status.add (t); };
    // Text and number are joined into one entry, so a single comparison covers both; "...|-1" is a
    // message with a progress of -1.
    cb.showProgress = [&calls] (const juce::String& t, double p) { calls.progress.add (t + "|" + juce::String (p)); };
    cb.stateChanged = [&calls] { ++calls.stateChanged; };
    return cb;
}
} // namespace

TEST (SoulXLocalRuntime, ShutdownWithNothingStartedEndsAtOnceAndClearsTheAddress)
{
    // Surrounding blanks and all the trailing slashes are stripped on setting.
    setSoulXServerAddress ("  http://127.0.0.1:17392///  ");
    EXPECT_EQ (soulXServerAddress(), "http://127.0.0.1:17392");
    Calls calls;
    // The span covers construction, cancel() and destruction, so a wait in the destructor would
    // break the 500 ms limit. Unsigned subtraction stays right if the counter wraps.
    const auto started = juce::Time::getMillisecondCounter();
    {
        SoulXLocalRuntimeController controller (callbacksFor (calls, juce::File ("/usr/bin/python3")));
        EXPECT_FALSE (controller.isInstalling() || controller.isStartingServer() || controller.isReady());
        controller.cancel(); // nothing runs: nothing happens
        EXPECT_FALSE (controller.isCancelRequested());
    }
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 500u);
    // Read after the inner scope, because it is the controller's destruction that clears the
    // address.
    EXPECT_TRUE (soulXServerAddress().isEmpty());
    EXPECT_TRUE (calls.status.isEmpty());
    EXPECT_TRUE (calls.progress.isEmpty());
}

TEST (SoulXLocalRuntime, CancelTwiceDuringInstallationReportsOnce)
{
    juce::TemporaryFile logFile (".log");
    const auto previousLog = AppLog::getLogFile();
    AppLog::setLogFile (logFile.getFile());
    Calls calls;
    SoulXLocalRuntimeController controller (callbacksFor (calls, juce::File ("/usr/bin/python3")));
    // Raised by hand with no worker behind it, which puts cancel() on its installation path.
    controller.getState()->installing = true;
    controller.cancel();
    controller.cancel();
    EXPECT_TRUE (controller.isCancelRequested());
    EXPECT_EQ (calls.status, juce::StringArray{"Cancelling SoulX Singer setup..."});
    EXPECT_EQ (calls.progress, juce::StringArray{"Cancelling installation...|-1"});
    EXPECT_EQ (controller.getState()->status, "Cancelling installation...");
    const auto log = logFile.getFile().loadFileAsString();
    // Equal first and last positions mean one occurrence at most. Both are also equal (-1) when
    // the line is absent, so the contains() check below is needed as well.
    EXPECT_EQ (log.indexOf ("[INFO] SoulXInstall - Cancellation requested by user."),
               log.lastIndexOf ("[INFO] SoulXInstall - Cancellation requested by user."))
        << log;
    EXPECT_TRUE (log.contains ("[INFO] SoulXInstall - Cancellation requested by user."));
    // No worker exists to lower the flag, so it is lowered here before the controller is
    // destroyed.
    controller.getState()->installing = false;
    AppLog::setLogFile (previousLog);
}

// A server start has its own cancel flag and messages, separate from those of an installation; the
// second cancel() again adds no report.
TEST (SoulXLocalRuntime, CancelDuringServerStartMarksTheStartCancelled)
{
    Calls calls;
    SoulXLocalRuntimeController controller (callbacksFor (calls, juce::File ("/usr/bin/python3")));
    controller.getState()->startingServer = true;
    controller.cancel();
    controller.cancel();
    EXPECT_TRUE (controller.getState()->serverStartCancelled.load());
    EXPECT_EQ (calls.status, juce::StringArray{"Stopping SoulX Singer..."});
    EXPECT_EQ (calls.progress, juce::StringArray{"Stopping SoulX Singer...|-1"});
    controller.getState()->startingServer = false;
}

TEST (SoulXLocalRuntime, AvailabilityFollowsTheInterpreterFileOnly)
{
    juce::TemporaryFile python;
    // The file is written but not made executable: being an existing file is what counts.
    ASSERT_TRUE (python.getFile().replaceWithText ("#!/bin/sh\n"));
    Calls calls;
    SoulXLocalRuntimeController controller (callbacksFor (calls, python.getFile()));
    EXPECT_TRUE (controller.isRuntimeAvailable());
    // The ready flag and the interpreter are independent, so ready stays true after the file is
    // gone. Availability is worked out again on each call.
    controller.getState()->ready = true;
    python.getFile().deleteFile();
    EXPECT_FALSE (controller.isRuntimeAvailable());
    EXPECT_TRUE (controller.isReady());

    SoulXLocalRuntimeController folder (callbacksFor (calls, juce::File::getSpecialLocation (juce::File::tempDirectory)));
    EXPECT_FALSE (folder.isRuntimeAvailable());
    // Without callbacks there is no function to ask for the interpreter; calling an empty
    // std::function would throw, so the answer has to be false.
    SoulXLocalRuntimeController none ({});
    EXPECT_FALSE (none.isRuntimeAvailable());
}

TEST (SoulXLocalRuntime, ShutdownJoinsWorkersAndKillsTheChild)
{
    Calls calls;
    SoulXLocalRuntimeController controller (callbacksFor (calls, juce::File ("/usr/bin/python3")));
    // A shared copy of the state, so the test can still inspect it after shutdown().
    auto state = controller.getState();
    {
        // The mutex guards the child pointer and is released at the end of this block, before
        // shutdown() is called.
        const std::lock_guard<std::mutex> lock (state->childMutex);
        state->child = std::make_unique<juce::ChildProcess>();
        ASSERT_TRUE (state->child->start (juce::StringArray{"/usr/bin/python3", "-c", "import time; time.sleep(60)"}));
    }
    // The worker ends only once stopRequested is set, so shutdown() must set the flag before it
    // joins; the other order would hang.
    state->installWorker = std::make_unique<std::thread> ([state] {
        while (! state->stopRequested)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    });
    state->ready = true;
    const auto started = juce::Time::getMillisecondCounter();
    controller.shutdown();
    // The child sleeps for 60 seconds, so finishing within 5 shows that it was killed and not
    // waited for.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 5000u);
    EXPECT_EQ (state->installWorker, nullptr);
    EXPECT_EQ (state->child, nullptr);
    EXPECT_FALSE (controller.isReady());
    controller.shutdown(); // a second one changes nothing
}

// The installer and the server as the program writes them out: run by the
// scripts' own test driver against a local https server, a fake pip and a
// fake model (several minutes of work at most).
TEST (SoulXRuntimeScripts, EmbeddedScriptsPassTheirDriver)
{
    juce::TemporaryFile folder ("", juce::TemporaryFile::useHiddenFile);
    const auto root = folder.getFile();
    // The folder has not been created at this point, so the writer has to create it.
    ASSERT_TRUE (writeSoulXRuntimeScripts (root));
    EXPECT_TRUE (root.getChildFile ("server.py").loadFileAsString().contains ("def main"));
    EXPECT_TRUE (soulXRuntimeRoot().getFullPathName().endsWith ("/Virodad/SoulXSinger"));

    const auto driver = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/ml/singer/scripts/test_singer_scripts.py");
    juce::String output;
    // Starts at a failing value, so an exit code that is never filled in cannot pass as success.
    int32_t code = -1;
    ASSERT_TRUE (PythonChildProcess::run ({"/usr/bin/python3", driver.getFullPathName(), root.getFullPathName()}, output, code));
    EXPECT_EQ (code, 0) << output;
    // The line break before OK ties the match to the start of a line, so the letters inside other
    // output do not count.
    EXPECT_TRUE (output.contains ("\nOK")) << output;
    root.deleteRecursively();
}
