// The Help menu's support and licence windows, the start-up notice that no
// audio device is open and the toolbar's news headline, through the shell as
// the main window builds it.

#include "app/CrashReporter.h"
#include "Common/AppLog.h"
#include "app/CrashUpload.h"
#include "app/audio/StartupMarkers.h"
#include "app/audio/TestAudioDevice.h"
#include "dialogs/SupportDialog.h"
#include "shell/AppShell.h"
#include "engine/HostAudioProcessor.h"
#include "shell/MainToolbar.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "support/GoldenImages.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessagePump.h"
#include "theme/ThemePalette.h"
#include "widgets/DialogTestWindows.h"
#include "widgets/ThemedDialogContents.h"
#include "shell/ops/UndoMaintenance.h"
#include "rack/RackTabComponent.h"
#include "editors/sample/SampleEditorContainer.h"

#include <gtest/gtest.h>

namespace
{
using OkCancel = Virodad::ThemedDialog::detail::OkCancelDialogContent;

// The pictures are looked up from the source directory set at build time, so the test finds them
// whatever folder it is started from.
juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/shell/golden");
}

// Each test gets a freshly built shell of 1200 x 800 over its own engine and device manager.
// Dialogs are then looked up in two ways: through the shell's own list of launched windows, or
// through DialogTest, which also finds windows that are not in that list.
class HelpWindowsTest : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    // Declared after the engine and the devices it is built on, so it is also destroyed before
    // them if TearDown has not already reset it.
    std::unique_ptr<AppShell> shell;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        shell = VirodadTest::makeShell (engine, devices, false);
        shell->setSize (1200, 800);
        VirodadTest::pumpMessages (20); // the shell's own deferred start-up step
    }
    void TearDown() override
    {
        // The order matters: open dialogs go while the shell they may answer to still exists, then
        // the shell, and the pump delivers what either left in the message queue before the base
        // fixture tears down.
        DialogTest::closeAll();
        shell.reset();
        VirodadTest::pumpMessages (20);
        // This flag is a global and outlives the shell. The last row of the notice test leaves it
        // true, which would otherwise carry over into the next test of the process.
        Virodad::audioSafeModeActive = false;
        ShellHomeFixture::TearDown();
    }

    // Gives the newest entry of the shell's list, or null when the list is empty, when the entry's
    // window is already gone or when it is no DialogWindow. A window opened past the launcher,
    // such as the licence, is not found here.
    juce::DialogWindow* lastLaunched() const
    {
        const auto& windows = shell->getOpenDialogWindows();
        return windows.empty() ? nullptr : dynamic_cast<juce::DialogWindow*> (windows.back().get());
    }
};

TEST_F (HelpWindowsTest, SupportOpensAFixedWindowWithTheDonationLink)
{
    // The first number is the menu item's id, the second the index of its top-level menu; calling
    // the model directly spares the test an open popup menu.
    shell->menuItemSelected (958, 4);
    VirodadTest::pumpMessages (20);
    auto* window = lastLaunched();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Support");
    EXPECT_FALSE (window->isResizable());
    auto* content = window->getContentComponent();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getWidth(), 440);
    EXPECT_EQ (content->getHeight(), 190);

    juce::HyperlinkButton* link = nullptr;
    juce::StringArray labels;
    // Labels are collected in child order, and the comparison below checks their number and order
    // as well as their text: a third label or a swapped pair fails it.
    for (auto* child : content->getChildren())
    {
        if (auto* l = dynamic_cast<juce::Label*> (child))
            labels.add (l->getText());
        if (auto* h = dynamic_cast<juce::HyperlinkButton*> (child))
            link = h;
    }
    EXPECT_EQ (labels, juce::StringArray ({"Support the app!", "Please support the app development and running costs."}));
    ASSERT_NE (link, nullptr);
    // With false, toString leaves out query parameters, so only the address itself is compared.
    EXPECT_EQ (link->getURL().toString (false), Virodad::SupportDialog::donationPageUrl);
    EXPECT_TRUE (link->getURL().toString (false).startsWith ("https://"));
    EXPECT_EQ (link->getButtonText(), "virodad.app/donate");
    // Laid out from the top inside a 24-pixel margin, nothing past the bottom.
    EXPECT_EQ (content->getChildComponent (0)->getBounds(), juce::Rectangle<int> (24, 24, 392, 30));
    // The width is 440 - 2 x 24 = 392. The link ends at 130 + 28 = 158, above the 190 - 24 = 166
    // where the lower margin begins.
    EXPECT_EQ (link->getBounds(), juce::Rectangle<int> (24, 130, 392, 28));
}

TEST_F (HelpWindowsTest, TheLicenceAgreementOpensInItsOwnResizableWindow)
{
    // Counted beforehand, so the later comparison shows that the licence added nothing to the
    // list, whatever it already held.
    const auto launched = shell->getOpenDialogWindows().size();
    shell->menuItemSelected (961, 4);
    VirodadTest::pumpMessages (20);
    const auto windows = DialogTest::openDialogs();
    ASSERT_EQ (windows.size(), 1u);
    EXPECT_EQ (windows[0]->getName(), "License Agreement");
    EXPECT_TRUE (windows[0]->isResizable());
    EXPECT_NE (windows[0]->getContentComponent()->findChildWithID ("license.close"), nullptr);
    // Opened past the launcher, so not among the shell's dialogs.
    EXPECT_EQ (shell->getOpenDialogWindows().size(), launched);
    dynamic_cast<juce::Button*> (windows[0]->getContentComponent()->findChildWithID ("license.close"))->triggerClick();
    // triggerClick only posts the click, so the window is still open when it returns and closes
    // once messages are pumped.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([] { return DialogTest::openDialogs().empty(); }, 3000));
}

// The rows fix which state wins. Safe mode gives a notice even without an error text, an error of
// nothing but white space counts as none, and the test audio device silences the notice even when
// safe mode and an error are both present.
TEST_F (HelpWindowsTest, TheNoAudioNoticeAppearsOnlyWhenThereIsSomethingToSay)
{
    // No device of the shell's is open here, so the status decides alone.
    const struct
    {
        const char* name;
        bool safeMode;
        bool fakeAudio;
        const char* error;
        const char* title; // empty: no notice
    } cases[] = {
        {"safe mode, no error", true, false, "", "Audio is switched off after a crash"},
        {"device error", false, false, "Device busy", "The audio device could not be opened"},
        {"blank error", false, false, "  \t ", ""},
        {"no error", false, false, "", ""},
        {"test audio device", true, true, "Device busy", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // All the inputs are set anew in each row, so nothing from the row before decides the
        // outcome.
        shell->setAudioDeviceInitWarning (c.error);
        Virodad::audioSafeModeActive = c.safeMode;
        Virodad::TestHostIo::setFakeAudioEnabled (c.fakeAudio);
        shell->notifyIfNoAudioDeviceAvailable();
        // Switched off right after the call and before the checks: a failing ASSERT leaves the
        // test at once and would otherwise leave this global on for later tests.
        Virodad::TestHostIo::setFakeAudioEnabled (false);
        VirodadTest::pumpMessages (20);
        auto* notice = DialogTest::lastOpened<OkCancel>();
        if (juce::String (c.title).isEmpty())
        {
            EXPECT_EQ (notice, nullptr);
            continue;
        }
        ASSERT_NE (notice, nullptr);
        EXPECT_EQ (notice->findParentComponentOfClass<juce::DialogWindow>()->getName(), c.title);
        EXPECT_EQ (notice->okButton.getButtonText(), "Audio Settings");
        EXPECT_EQ (notice->cancelButton.getButtonText(), "Close");
        // Only rows with a notice get here. The device error must appear as a paragraph of its
        // own, while the safe mode notice must not contain it, so the expected result is the
        // opposite of the flag.
        EXPECT_EQ (notice->message.getText().contains ("\n\nDevice busy\n\n"), !c.safeMode);
        // Without this, lastOpened would find this row's notice again in a later row that expects
        // none.
        DialogTest::closeAll();
    }
}

// One shell runs the start-up step twice with the same device error, and only the stored welcome
// flag differs. With false no notice may open; with true it must.
TEST_F (HelpWindowsTest, TheStartUpStepGivesTheNoticeOnlyAfterTheFirstStart)
{
    shell->setAudioDeviceInitWarning ("Device busy");
    for (const bool shownBefore : {false, true})
    {
        SCOPED_TRACE (shownBefore ? "a later start" : "the first start");
        // The welcome dialog itself stays away: this shell is not on screen.
        shell->settingsValues().welcomeDialogShown = shownBefore;
        shell->runDeferredStartupStep();
        VirodadTest::pumpMessages (20);
        EXPECT_EQ (DialogTest::lastOpened<OkCancel>() != nullptr, shownBefore);
        DialogTest::closeAll();
    }
}

// Four reports differ in age and in their closing record, and only the fresh one with both answers
// at "no" is offered. The first row has the same record but is 8 days old, so age alone rules it
// out; the exact limit is not tested.
TEST_F (HelpWindowsTest, ThePreviousRunsCrashReportIsOfferedOnceAndSentOnlyOnAYes)
{
    const auto folder = CrashReporter::crashLogFolder ("Virodad");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // The text ends with the notification heading, so each row's record lines land beneath it. The
    // last breadcrumb, "9:05:06  Play", is what the offer must quote as the last recorded action,
    // without its indent.
    const juce::String report = "Crash Time: 5 Mar 2024 9:05:07\r\n\r\n=== RECENT ACTIVITY (BREADCRUMBS) ===\r\n"
                                "  9:05:01  Add Track\r\n  9:05:06  Play\r\n\r\n=== CRASH-TIME NOTIFICATION ===\r\n";
    // Returns the first open dialog with this exact title, or null, which lets it serve both as a
    // check and as the condition of a wait.
    const auto windowNamed = [] (const juce::String& title) -> juce::DocumentWindow*
    {
        for (auto* w : DialogTest::openDialogs())
            if (w->getName() == title)
                return w;
        return nullptr;
    };
    const struct
    {
        const char* record;
        int ageDays;
        bool offered;
    } cases[] = {{"Send offered: no\r\nReport sent: no\r\n", 8, false},
                 {"Send offered: yes\r\nReport sent: no\r\n", 0, false},
                 {"Send offered: no\r\nReport sent: yes\r\n", 0, false},
                 {"Send offered: no\r\nReport sent: no\r\n", 0, true}};
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.record) + " " + juce::String (c.ageDays) + " days");
        // Removes the previous row's report so that it cannot be picked instead. In the first row
        // there may be none; getFirst then gives an empty File, and deleting that does nothing.
        folder.findChildFiles (juce::File::findFiles, false, "*.log").getFirst().deleteFile();
        // Every row has its own file name, because the name of an offered report is remembered and
        // a reused one could be passed over for that reason.
        const auto log = folder.getChildFile ("Virodad_Crash_" + juce::String (++n) + ".log");
        ASSERT_TRUE (log.replaceWithText (report + c.record));
        // Must follow the write, which sets the modification time to now and would wipe out the
        // row's age.
        log.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (c.ageDays));
        shell->offerPreviousCrashReportIfAny();
        // No messages are pumped in between: the offer has to be open by the time the call
        // returns.
        auto* offer = DialogTest::lastOpened<OkCancel>();
        ASSERT_EQ (offer != nullptr, c.offered);
        if (!c.offered)
            continue;
        EXPECT_NE (windowNamed ("The last session crashed"), nullptr);
        EXPECT_TRUE (offer->message.getText().contains ("Report: " + log.getFileName()));
        EXPECT_TRUE (offer->message.getText().contains ("Last recorded action: 9:05:06  Play"));
        EXPECT_EQ (offer->okButton.getButtonText(), "Send report");
        EXPECT_EQ (offer->cancelButton.getButtonText(), "Dismiss");
        // Checked while the offer is still unanswered, so the name must reach the settings file on
        // disk when the offer opens, not when a button is pressed.
        EXPECT_TRUE (Virodad::settingsFile().loadFileAsString().contains (log.getFileName())) << "remembered at once";

        // Dismissed: nothing is sent and the report stays as it was.
        offer->cancelButton.triggerClick();
        VirodadTest::pumpMessages (50);
        // The whole file is compared, so even "Send offered: no" must be unchanged. The log
        // therefore gives no reason for the next call to stay silent.
        EXPECT_EQ (log.loadFileAsString(), report + c.record);
        EXPECT_TRUE (DialogTest::openDialogs().empty());

        // The same report is not offered at the next start.
        shell->offerPreviousCrashReportIfAny();
        EXPECT_EQ (DialogTest::lastOpened<OkCancel>(), nullptr);
    }

    // A newer report, sent on a yes; the result is told.
    const auto saved = CrashReporter::getUploadSettings();
    VirodadTest::LoopbackHttpServer server (200, "{}");
    // The upload settings are shared by the whole process, hence the copy taken before and put
    // back at the end.
    CrashReporter::setUploadSettings ({server.baseUrl(), "t"});
    const auto newer = folder.getChildFile ("Virodad_Crash_9.log");
    ASSERT_TRUE (newer.replaceWithText (report + "Send offered: no\r\nReport sent: no\r\n"));
    // The last row's report is still in the folder and only moments old. Five seconds ahead makes
    // this one clearly the newest.
    newer.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    const auto previousLog = Virodad::AppLog::getLogFile();
    // Placed beside the crash folder, not in it, so the application log does not mix with the
    // reports.
    const auto appLog = folder.getSiblingFile ("crash-sent.txt");
    Virodad::AppLog::setLogFile (appLog);
    shell->offerPreviousCrashReportIfAny();
    auto* offer = DialogTest::lastOpened<OkCancel>();
    ASSERT_NE (offer, nullptr);
    offer->okButton.triggerClick();
    // The upload runs in the background and its result is told through the message loop. The
    // checks on the report and the log wait for this window because both are written by then.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return windowNamed ("Crash report sent") != nullptr; }));
    Virodad::AppLog::setLogFile (previousLog);
    EXPECT_TRUE (server.received().isNotEmpty());
    EXPECT_TRUE (newer.loadFileAsString().contains ("=== STARTUP PROMPT UPLOAD ==="));
    EXPECT_TRUE (appLog.loadFileAsString().contains (": [Crash] report sent: " + newer.getFullPathName())) << appLog.loadFileAsString();
    CrashReporter::setUploadSettings (saved);
}

// Sends a report directly, without the offer, so its age and record play no part and a single line
// is enough as content.
TEST_F (HelpWindowsTest, AFailedCrashReportSendSaysWhereTheReportIsAndAGoneShellHearsNothing)
{
    const auto saved = CrashReporter::getUploadSettings();
    const auto folder = CrashReporter::crashLogFolder ("Virodad");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto report = folder.getChildFile ("Virodad_Crash_7.log");
    ASSERT_TRUE (report.replaceWithText ("Crash Time: 5 Mar 2024 9:05:07\r\n"));
    {
        // The 500 answer makes the upload fail although the server was reached. The block ends
        // this server before the next one starts.
        VirodadTest::LoopbackHttpServer server (500, "{}");
        CrashReporter::setUploadSettings ({server.baseUrl(), "t"});
        shell->sendCrashReportInBackground (report);
        using Details = Virodad::ThemedDialog::detail::MessageWithDetailsDialogContent;
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return DialogTest::lastOpened<Details>() != nullptr; }));
        auto* told = DialogTest::lastOpened<Details>();
        EXPECT_EQ (told->message.getText(), "The crash report could not be sent.\n\nIt is still saved at:\n" + report.getFullPathName());
        EXPECT_TRUE (report.existsAsFile());
        // The message must go, or the check at the end that no dialog is open would fail because
        // of it.
        DialogTest::closeAll();
    }
    {
        // The shell closes while the upload runs: the answer is dropped.
        VirodadTest::LoopbackHttpServer server (200, "{}");
        CrashReporter::setUploadSettings ({server.baseUrl(), "t"});
        shell->sendCrashReportInBackground (report);
        // No messages run between the send and this reset, so no result can have been delivered to
        // the shell before it is gone.
        shell.reset();
        VirodadTest::pumpMessagesUntil ([&] { return server.received().isNotEmpty(); });
        // Leaves time for the answer to come back after the request arrived. It is a success,
        // which would open "Crash report sent" if anything still listened.
        VirodadTest::pumpMessages (300);
        EXPECT_TRUE (DialogTest::openDialogs().empty());
    }
    CrashReporter::setUploadSettings (saved);
}

TEST_F (HelpWindowsTest, TheNoticeOpensTheAudioSettingsOrNothing)
{
    shell->setAudioDeviceInitWarning ("Device busy");
    for (const bool ok : {false, true})
    {
        SCOPED_TRACE (ok ? "Audio Settings" : "Close");
        // The baseline for the Close case, which must leave as many dialogs as there were before
        // the notice.
        const auto before = DialogTest::openDialogs().size();
        shell->notifyIfNoAudioDeviceAvailable();
        auto* notice = DialogTest::lastOpened<OkCancel>();
        ASSERT_NE (notice, nullptr);
        (ok ? notice->okButton : notice->cancelButton).triggerClick();
        VirodadTest::pumpMessages (30);
        EXPECT_EQ (DialogTest::lastOpened<OkCancel>(), nullptr);
        if (ok)
        {
            // The notice itself is gone by now, so the newest launched window can only be the one
            // its button opened.
            auto* window = lastLaunched();
            ASSERT_NE (window, nullptr);
            EXPECT_EQ (window->getName(), "Audio Settings");
        }
        else
        {
            EXPECT_EQ (DialogTest::openDialogs().size(), before);
        }
    }
    // Closes the Audio Settings window from the second round; the final check needs to start from
    // no open dialogs.
    DialogTest::closeAll();

    // Answered after the shell is gone: nothing happens.
    shell->notifyIfNoAudioDeviceAvailable();
    auto* notice = DialogTest::lastOpened<OkCancel>();
    ASSERT_NE (notice, nullptr);
    shell.reset();
    VirodadTest::pumpMessages (10);
    // Looked up again because the old pointer may dangle. The notice may have gone with the shell
    // or still be open; if it is open, its button must open nothing.
    if ((notice = DialogTest::lastOpened<OkCancel>()) != nullptr)
        notice->okButton.triggerClick();
    VirodadTest::pumpMessages (20);
    EXPECT_TRUE (DialogTest::openDialogs().empty());
}

TEST_F (HelpWindowsTest, TheNoticeIsDrawnInThemeColours)
{
    // The palette is shared state, and colours changed by an earlier test would make the picture
    // differ.
    ThemePalette::resetToDefaultsForTesting();
    shell->setAudioDeviceInitWarning ("ALSA: Device or resource busy");
    shell->notifyIfNoAudioDeviceAvailable();
    auto* notice = DialogTest::lastOpened<OkCancel>();
    ASSERT_NE (notice, nullptr);
    auto& window = *notice->getTopLevelComponent();
    VirodadTest::pumpMessages (20);
    // "Audio Settings" takes the keyboard focus when the notice shows, but only
    // while the notice's window has the display's focus, which another test
    // program sharing the display can hold: each state has its picture.
    const auto image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
    // Read straight after the snapshot, with no messages in between, so the focus state is the one
    // that was drawn.
    const bool focused = notice->okButton.hasKeyboardFocus (false);
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, goldenFolder().getChildFile (focused ? "no_audio_notice.png" : "no_audio_notice_unfocused.png")));
}

// The news server of one test: the shell's requests go to it until the end.
struct NewsServer
{
    VirodadTest::LoopbackHttpServer http;
    explicit NewsServer (const char* body) : http (200, body)
    {
        // The server is running before the variable names it, so a request cannot be sent to an
        // address that does not answer yet.
        http.startThread();
        setenv ("TAVLUNE_CLOUD_BASE_URL", http.baseUrl().toRawUTF8(), 1);
    }
    // The body runs before the http member is destroyed, so the variable stops naming the server
    // before the server goes. It is left unset, not put back to an earlier value.
    ~NewsServer() { unsetenv ("TAVLUNE_CLOUD_BASE_URL"); }
};

// The first entry of the list counts as the newest, and the spaces around its title are trimmed
// for both the button and the tooltip.
TEST_F (HelpWindowsTest, TheHeadlineShowsTheNewestTitleAndOpensTheNews)
{
    shell->setSize (1920, 900); // room for the headline at the toolbar's end
    auto& button = *shell->getToolbar().newsButton;
    NewsServer server (R"({"status":"success","data":[{"title":"  Virodad 1.5 is out  "},{"title":"Older"}]})");
    shell->refreshNewsHeadline();
    // Checked before any message is pumped: the button must show the loading state as soon as the
    // request starts.
    EXPECT_EQ (button.displayedText(), "Loading...");
    EXPECT_EQ (button.getTooltip(), "Open News");
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !button.loading; }, 5000));
    EXPECT_EQ (button.displayedText(), "Virodad 1.5 is out");
    EXPECT_EQ (button.getTooltip(), "Open News: Virodad 1.5 is out");
    EXPECT_TRUE (server.http.received().contains ("app_train=stable"));
    // The button has to be wider than the title drawn at font height 10.5, or the headline would
    // be cut off.
    EXPECT_GT (button.getWidth(), juce::Font (10.5f).getStringWidth ("Virodad 1.5 is out"));

    button.triggerClick();
    VirodadTest::pumpMessages (20);
    auto* window = lastLaunched();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "News");
}

// Two requests overlap, and only the later may set the headline. The first could bring a title and
// the second cannot, so a title on the button would reveal a stale answer.
TEST_F (HelpWindowsTest, OnlyTheNewestHeadlineRequestApplies)
{
    auto& button = *shell->getToolbar().newsButton;
    {
        NewsServer server (R"({"status":"success","data":[{"title":"From the old channel"}]})");
        shell->refreshNewsHeadline();
    }
    // The second request fails: whichever ends first, the headline is the second's.
    setenv ("TAVLUNE_CLOUD_BASE_URL", ("http://127.0.0.1:" + juce::String (VirodadTest::closedLoopbackPort())).toRawUTF8(), 1);
    // Read after the first refresh, so a rise of exactly one shows that the channel change started
    // one request, not two.
    const auto before = shell->getNewsHeadlineGeneration();
    shell->setReleaseChannel ("beta"); // the channel's hook refreshes it too
    unsetenv ("TAVLUNE_CLOUD_BASE_URL");
    EXPECT_EQ (shell->getNewsHeadlineGeneration(), before + 1);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !button.loading; }, 5000));
    // Gives a late answer to the first request time to arrive; it must not replace the fallback
    // text.
    VirodadTest::pumpMessages (300);
    EXPECT_EQ (button.displayedText(), "Latest News");
    EXPECT_EQ (button.getTooltip(), "Open News");
}
} // namespace
