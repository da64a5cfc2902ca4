/*
 * Runs the crash dialogs inside the test process, against an HTTP server on the loopback address,
 * and checks what the windows say, what is uploaded and what is added to the log. A fixture builds
 * one CrashDialogFlow from a hand-written report and a temporary log file. Its tests start the
 * flow, find buttons by caption in the current window, click them and pump messages until the next
 * window or the end callback arrives. The last test calls the text functions directly and needs no
 * window.
 */
#include "app/CrashDialogTexts.h"
#include "app/CrashDialogs.h"
#include "app/CrashReporter.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using namespace CrashReporter;

namespace
{
// A crash report as the handler writes it, by hand: 5 frames, then another thread.
juce::String handWrittenReport()
{
    // Lines end in LF here, while the fixture writes the log file with CR LF. Clipboard checks
    // therefore compare with this string as it is, and log checks look for "\r\n". The five frames
    // matter too: they are few enough for the summary to run on into the other threads.
    return juce::String::repeatedString ("=", 80) + "\n" + juce::String::repeatedString (" ", 27)
           + "CRASH REPORT - Virodad\n" + juce::String::repeatedString ("=", 80) + "\n\n"
           + "Crash Time: 5 Mar 2024 9:05:07\nCrash Time (ISO8601): 2024-03-05T09:05:07.123+01:00\n"
             "App Version: 2.5.0.0\nProcess Memory (working set): 210MB\nProcess Memory (peak): 230MB\n\n"
             "=== SYSTEM INFORMATION ===\nOS: Linux\n\n"
             "=== RECENT ACTIVITY (BREADCRUMBS) ===\n  9:05:01  Add Track\n\n"
             "=== EXCEPTION INFORMATION ===\nException Code: Access Violation (SIGSEGV)\n"
             "Exception Address: 0x55d0c0de1234\nCrashing Thread ID: 4242\n"
             "Access violation writing address: 0x0\n\n=== FAULTING MODULE ===\nFaulting Module: Virodad\n\n"
             "=== STACK TRACE (Crashing Thread) ===\n"
             "0: Virodad!Mixer::applyGain(float) + 0x1c (Virodad+0x1234) [/src/mixer/Mixer.cpp:88]\n"
             "1: Virodad!Mixer::process() + 0x40 (Virodad+0x2040) [/src/mixer/Mixer.cpp:120]\n"
             "2: Virodad!juce::Timer::callTimer() + 0x8 (Virodad+0x3000)\n"
             "3: libc.so.6!__libc_start_call_main + 0x7a (libc.so.6+0x2724a)\n"
             "4: Virodad!_start + 0x21 (Virodad+0x1021)\n\n"
             "=== OTHER THREADS ===\n\n=== THREAD 4243 ===\n0: libc.so.6!syscall + 0x19 (libc.so.6+0xf6b59)\n\n"
             "(1 other thread(s) captured)\n\n"
           + juce::String::repeatedString ("=", 80) + "\n                           END OF CRASH REPORT\n"
           + juce::String::repeatedString ("=", 80) + "\n";
}

// Searches depth first and returns the first match. A null root gives null, so a caller can poll
// while the flow has no window.
juce::TextButton* buttonIn (juce::Component* root, const juce::String& caption)
{
    if (root == nullptr)
        return nullptr;
    // isShowing() also requires every parent to be visible, so a button on a hidden part of the
    // window does not count as found.
    if (auto* button = dynamic_cast<juce::TextButton*> (root); button != nullptr && button->getButtonText() == caption
                                                               && button->isShowing())
        return button;
    for (auto* child : root->getChildren())
        if (auto* found = buttonIn (child, caption))
            return found;
    return nullptr;
}

// Gathers text from the whole tree, parents before children, one entry per line. Visibility is not
// tested, so finding a text here does not prove that it can be seen; buttonIn() is the check for
// that.
juce::String textsIn (juce::Component* root)
{
    juce::String all;
    if (root == nullptr)
        return all;
    if (auto* editor = dynamic_cast<juce::TextEditor*> (root))
        all << editor->getText() << "\n";
    if (auto* label = dynamic_cast<juce::Label*> (root))
        all << label->getText() << "\n";
    // The prefix keeps the window's title apart from body text, so a test can ask for the title
    // alone.
    if (auto* window = dynamic_cast<juce::DocumentWindow*> (root))
        all << "[title] " << window->getName() << "\n";
    for (auto* child : root->getChildren())
        all << textsIn (child);
    return all;
}

// Leaves a picture for a person to look at. No test reads it, and a file that cannot be opened is
// passed over without failing the test.
void saveShot (juce::Component* window, const juce::String& name)
{
    if (window == nullptr)
        return;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("virodad-crash-dialogs");
    folder.createDirectory();
    juce::FileOutputStream out (folder.getChildFile (name + ".png"));
    if (out.openedOk())
    {
        // FileOutputStream opens an existing file at its end. Without the rewind and truncation, a
        // second run would append its picture to the old one.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (window->createComponentSnapshot (window->getLocalBounds()), out);
    }
}

// Every test gets its own log file and flow. The upload settings are shared with the rest of the
// program, so they are saved when the fixture is built and put back afterwards.
class CrashDialogFlowTest : public ::testing::Test
{
protected:
    juce::TemporaryFile log{".log"};
    UploadSettings savedSettings = getUploadSettings();
    // Set by the flow's end callback. The callback captures the fixture, so the flow must not
    // outlive it.
    bool done = false;
    std::unique_ptr<CrashDialogFlow> flow;

    void SetUp() override
    {
        // The last argument turns each LF into CR LF on disk, while the flow below receives the LF
        // text.
        log.getFile().replaceWithText (handWrittenReport(), false, false, "\r\n");
        flow = std::make_unique<CrashDialogFlow> (
            CrashDialogFlow::Setup{handWrittenReport(), log.getFile(), "Virodad", "2.5.0.0"}, [this] { done = true; });
    }
    void TearDown() override
    {
        // The flow goes first, while the log file, the flag and the test's own settings still
        // exist.
        flow.reset();
        setUploadSettings (savedSettings);
    }

    // Has to run before the upload starts; the tests call it before start().
    void useServer (const VirodadTest::LoopbackHttpServer& server)
    {
        setUploadSettings ({server.baseUrl() + "/crash-report", "plum-tree-gate"});
    }

    // Clicks the caption in whatever window shows now, once it shows.
    void click (const juce::String& caption)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on to its own checks.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return buttonIn (flow->currentWindow(), caption) != nullptr; }))
            << caption.toStdString() << " never showed; shown: " << textsIn (flow->currentWindow());
        // triggerClick() only posts the click. The pumping after it delivers the message and gives
        // the flow time to change windows before the caller looks at currentWindow().
        buttonIn (flow->currentWindow(), caption)->triggerClick();
        VirodadTest::pumpMessages (50);
    }

    juce::String logText() const { return log.getFile().loadFileAsString(); }
};

TEST_F (CrashDialogFlowTest, CrashDialogTellsWhatHappenedAndSendRecordsTheUpload)
{
    VirodadTest::LoopbackHttpServer server (201, "{\"id\":\"r1\"}");
    useServer (server);
    flow->start();
    ASSERT_NE (flow->currentWindow(), nullptr);

    const auto shown = textsIn (flow->currentWindow());
    EXPECT_TRUE (shown.contains ("[title] Virodad - Crash Report"));
    EXPECT_TRUE (shown.contains ("Virodad has crashed!"));
    EXPECT_TRUE (shown.contains ("A detailed crash log has been saved to:\n" + log.getFile().getFullPathName() + "\n\n"
                                 "=== EXCEPTION INFORMATION ===\nException Code: Access Violation (SIGSEGV)"));
    EXPECT_TRUE (shown.contains ("0: Virodad!Mixer::applyGain(float) + 0x1c (Virodad+0x1234) [/src/mixer/Mixer.cpp:88]"));
    EXPECT_TRUE (shown.contains ("The application will now close.\n\nLog file:\n" + log.getFile().getFullPathName()));
    EXPECT_TRUE (shown.contains ("You can send this report to help diagnose crashes."));
    for (const auto* caption : {"Send crash report", "Copy to clipboard", "Close", "Show details"})
        EXPECT_NE (buttonIn (flow->currentWindow(), caption), nullptr) << caption;
    // The button's caption flips to "Hide details", which proves that the click was handled before
    // the details text is checked.
    click ("Show details");
    EXPECT_NE (buttonIn (flow->currentWindow(), "Hide details"), nullptr);
    EXPECT_TRUE (textsIn (flow->currentWindow()).contains ("Crash details:\n\n=== EXCEPTION INFORMATION ==="));
    saveShot (flow->currentWindow(), "crash-dialog");

    click ("Send crash report");
    auto* contact = dynamic_cast<ContactDialogWindow*> (flow->currentWindow());
    ASSERT_NE (contact, nullptr);
    EXPECT_TRUE (textsIn (contact).contains ("Your email address (optional).\n\nAdd it if we may contact you"));
    EXPECT_TRUE (textsIn (contact).contains ("Leave it empty to send the report without it."));
    contact->addressField().setText ("me@example.org");
    saveShot (contact, "contact-dialog");
    click ("Send report");

    // The request has to finish before the result window appears, so this wait gets a longer limit
    // than the default.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return buttonIn (flow->currentWindow(), "OK") != nullptr; }, 20000))
        << textsIn (flow->currentWindow());
    const auto result = textsIn (flow->currentWindow());
    EXPECT_TRUE (result.contains ("Crash report sent successfully.\n\nEndpoint: " + server.baseUrl() + "/crash-report\nHTTP Status: 201"))
        << result;
    saveShot (flow->currentWindow(), "sent");

    // What went out: the token, and the contact section before the report.
    EXPECT_TRUE (server.received().contains ("X-Crash-Token: plum-tree-gate"));
    const auto body = juce::JSON::parse (server.receivedBody());
    EXPECT_TRUE (body["crashReport"].toString().startsWith ("=== USER CONTACT ===\nContact Email: me@example.org\n\n"));
    // The field holds the value of the report's "Exception Code: " line, without the label.
    EXPECT_EQ (body["error"].toString(), "Access Violation (SIGSEGV)");

    click ("OK");
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return done; }));
    EXPECT_EQ (flow->currentWindow(), nullptr);
    const auto text = logText();
    EXPECT_TRUE (text.contains ("\r\n\r\n" + juce::String::repeatedString ("=", 80) + "\r\n" + juce::String::repeatedString (" ", 23)
                                + "CRASH REPORT UPLOAD RESULT\r\n" + juce::String::repeatedString ("=", 80)
                                + "\r\nStatus: SENT\r\nCrash report sent successfully.\r\n"));
    // endsWith pins the order: the notification record comes after the upload result and closes
    // the log.
    EXPECT_TRUE (text.endsWith ("=== CRASH-TIME NOTIFICATION ===\r\nSend offered: yes\r\nReport sent: yes\r\n"));
    EXPECT_EQ (notificationState (text), NotificationState::Sent);
}

TEST_F (CrashDialogFlowTest, FailedUploadShowsTheServersAnswerAndKeepsTheLogForLater)
{
    VirodadTest::LoopbackHttpServer server (500, "boom");
    useServer (server);
    flow->start();
    click ("Send crash report");
    click ("Send report"); // an empty field: no contact section

    // This caption belongs to the failure window, so waiting for it also tells that the upload has
    // ended.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return buttonIn (flow->currentWindow(), "Copy details to clipboard") != nullptr; }, 20000));
    const auto shown = textsIn (flow->currentWindow());
    EXPECT_TRUE (shown.contains ("Failed to send crash report\n"));
    EXPECT_TRUE (shown.contains ("Failed to send crash report.\n\nEndpoint: " + server.baseUrl()
                                 + "/crash-report\nError: Server returned HTTP 500\nHTTP Status: 500\nResponse:\nboom\n\n"
                                   "The crash report is preserved at:\n"
                                 + log.getFile().getFullPathName()
                                 + "\n\nYou can copy the report to the clipboard from this dialog and share it manually."))
        << shown;
    saveShot (flow->currentWindow(), "failed");
    EXPECT_FALSE (juce::JSON::parse (server.receivedBody())["crashReport"].toString().contains ("=== USER CONTACT ==="));

    // A known text goes in first, so a report left on the clipboard by another test cannot satisfy
    // the comparison.
    juce::SystemClipboard::copyTextToClipboard ("before");
    click ("Copy details to clipboard");
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), handWrittenReport());
    EXPECT_NE (buttonIn (flow->currentWindow(), "Copied!"), nullptr);
    // On the crash dialog "Copied!" changes back after a while, as the next test shows. Here the
    // caption must still stand after 1.7 seconds.
    VirodadTest::pumpMessages (1700);
    EXPECT_NE (buttonIn (flow->currentWindow(), "Copied!"), nullptr); // it stays so

    click ("Close");
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return done; }));
    const auto text = logText();
    EXPECT_TRUE (text.contains ("\r\nStatus: FAILED\r\nFailed to send crash report.\r\n"));
    // An attempt that failed counts as offered but not sent, although the user pressed the button.
    EXPECT_EQ (notificationState (text), NotificationState::OfferedNotSent);
}

TEST_F (CrashDialogFlowTest, BackReturnsToTheCrashDialogAndCloseSendsNothing)
{
    VirodadTest::LoopbackHttpServer server (201, "ok");
    useServer (server);
    flow->start();

    juce::SystemClipboard::copyTextToClipboard ("before");
    click ("Copy to clipboard");
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), handWrittenReport()); // the whole report, not the summary
    EXPECT_NE (buttonIn (flow->currentWindow(), "Copied!"), nullptr);
    // The caption has to return to its first wording, so that the user can copy again.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return buttonIn (flow->currentWindow(), "Copy to clipboard") != nullptr; },
                                                 3000));

    click ("Send crash report");
    click ("Back");
    EXPECT_TRUE (textsIn (flow->currentWindow()).contains ("Virodad has crashed!"));
    click ("Close");
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return done; }));
    // The contact window was opened and left again with "Back", which must not have contacted the
    // server.
    EXPECT_TRUE (server.received().isEmpty());
    const auto text = logText();
    EXPECT_FALSE (text.contains ("CRASH REPORT UPLOAD RESULT"));
    EXPECT_TRUE (text.endsWith ("=== CRASH-TIME NOTIFICATION ===\r\nSend offered: yes\r\nReport sent: no\r\n"));
}

TEST (CrashDialogTexts, SummaryKeepsTheExceptionAndFifteenStackLines)
{
    juce::String report = "=== SYSTEM INFORMATION ===\nOS: Linux\n\n=== EXCEPTION INFORMATION ===\nFatal signal: x\n\n"
                          "=== STACK TRACE (Crashing Thread) ===\n";
    // Forty frames, numbered 0 to 39, exceed the limit of fifteen. Frames 0 to 14 stay, frame 15
    // is the first one dropped, and a closing line points to the log file.
    for (int i = 0; i < 40; ++i)
        report << i << ": Virodad!f" << i << " + 0x1 (Virodad+0x10)\n";
    const auto summary = crashSummary (report);
    EXPECT_TRUE (summary.startsWith ("=== EXCEPTION INFORMATION ===\nFatal signal: x\n\n\n=== STACK TRACE (Crashing Thread) ===\n0: "));
    EXPECT_TRUE (summary.contains ("14: Virodad!f14"));
    EXPECT_FALSE (summary.contains ("15: Virodad!f15"));
    EXPECT_TRUE (summary.endsWith ("14: Virodad!f14 + 0x1 (Virodad+0x10)\n... (see log file for full stack trace)\n"));
    EXPECT_FALSE (summary.contains ("OS: Linux"));

    // A short stack goes on with what follows it: the other threads.
    const auto exceptionSummary = crashSummary (handWrittenReport());
    // The blank line between frame 4 and the next heading is gone, so blank lines are left out of
    // the stack part. Five frames and the seven lines after them make twelve, below fifteen, so no
    // "see log file" line is added.
    EXPECT_TRUE (exceptionSummary.contains ("4: Virodad!_start + 0x21 (Virodad+0x1021)\n=== OTHER THREADS ===\n=== THREAD 4243 ===\n"));
    EXPECT_TRUE (exceptionSummary.endsWith ("(1 other thread(s) captured)\n" + juce::String::repeatedString ("=", 80)
                                            + "\n                           END OF CRASH REPORT\n"
                                            + juce::String::repeatedString ("=", 80) + "\n"));

    // An empty File stands for a log that could not be written: the crash message then leaves out
    // the path, and the upload result says that the log is not available.
    EXPECT_FALSE (crashMessageText (report, {}).contains ("saved to"));
    UploadResult failed;
    failed.error = "Refused";
    EXPECT_TRUE (uploadResultText (failed, {}).contains ("The crash report is preserved at:\n(log file not available)"));
}
} // namespace
