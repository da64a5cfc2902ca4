/*
 * Covers the update dialog from the decision to show it, through its texts and size, to what its
 * buttons do. The skipped version lives in a text file under a temporary home: Skip writes it, and
 * the next start-up check reads it back and stays quiet for that version unless the update is
 * critical. Content is built on its own where only texts or colours matter, and the start-up test
 * opens real modal windows. Those close through messages, so that test pumps until they are gone.
 */
#include "dialogs/UpdateDialog.h"
#include "widgets/ThemedDialog.h"
#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>


namespace
{
class UpdateDialog : public ::testing::Test
{
protected:
    VirodadTest::TemporaryHome home;
    // Declared after the temporary home because members are initialised in order, and this path
    // has to be looked up once that home is in place.
    juce::File skipped = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                             .getChildFile ("Virodad/skipped_version.txt");

    // The tests delete and overwrite this file, so each one stops here if the path lies outside
    // the temporary home.
    void SetUp() override { ASSERT_TRUE (skipped.isAChildOf (home.folder())); }
    void TearDown() override
    {
        // Closes dialogs a failed test left open, so they cannot block the next one. Counting down
        // keeps the index valid if windows leave the list on the way.
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                w->exitModalState (0);
        VirodadTest::pumpMessages (20);
    }

    static SoftwareUpdateChecker::UpdateInfo update (const char* version, bool critical)
    {
        SoftwareUpdateChecker::UpdateInfo info;
        info.success = info.updateAvailable = true;
        info.currentVersion = "2.5.0.0";
        info.latestVersion = version;
        info.isCritical = critical;
        return info;
    }
};

TEST_F (UpdateDialog, OnlyANonCriticalUpdateOfTheSkippedVersionStaysQuiet)
{
    struct Case
    {
        const char* fileText; // null: no file
        const char* version;
        bool critical;
        bool skippedUpdate;
    };
    const Case cases[] = {
        {" 2.6.0.0\r\n", "2.6.0.0", false, true}, // read back trimmed
        {"2.6.0.0", "2.6.0.0", true, false},      // critical: always offered
        {"2.6.0.0", "2.7.0.0", false, false},     // a newer version than the skipped one
        {"2.6.0.0", "2.6.0", false, false},       // compared as text
        {nullptr, "2.6.0.0", false, false},
        {nullptr, "", false, false},              // nothing skipped is not a skipped empty version
        {"  ", "", false, false},
    };
    for (const auto& c : cases)
    {
        // Each case starts without a file, so the null cases are not affected by the text an
        // earlier case wrote.
        skipped.deleteFile();
        if (c.fileText != nullptr)
        {
            skipped.getParentDirectory().createDirectory();
            skipped.replaceWithText (c.fileText);
        }
        EXPECT_EQ (isUpdateSkipped (update (c.version, c.critical)), c.skippedUpdate)
            << (c.fileText != nullptr ? c.fileText : "(none)") << " / " << c.version;
    }
}

TEST_F (UpdateDialog, ContentsFollowTheRelease)
{
    auto info = update ("2.6.0.0", false);
    // With no release name, date, notes or page, the title is built from the version and the
    // content is at its shorter height. The full case below grows from 168 to 352.
    UpdateDialogContent bare (info);
    EXPECT_EQ (bare.getWidth(), 480);
    EXPECT_EQ (bare.getHeight(), 168);
    EXPECT_EQ (bare.titleLabel().getText(), "New Version 2.6.0.0 Available");
    // The three bytes are the UTF-8 form of the right arrow. The space after the last one also
    // ends the hex escape, so it must stay.
    EXPECT_EQ (bare.versionLabel().getText(),
               juce::String::fromUTF8 ("Current: 2.5.0.0    \xe2\x86\x92    New: 2.6.0.0"));

    info.releaseName = "Spring release";
    info.releaseDate = "2025-03-01T10:00:00Z";
    info.releaseNotes = "Faster loading.";
    info.releasePageUrl = "https://example.invalid/releases/2.6";
    UpdateDialogContent full (info);
    EXPECT_EQ (full.getHeight(), 352);
    EXPECT_EQ (full.titleLabel().getText(), "Spring release");

    // The date is the part before the "T". Text without one is returned whole, and so is text that
    // begins with it, as nothing would be left to show.
    EXPECT_EQ (UpdateDialogContent::releaseDateText ("2025-03-01T10:00:00Z"), "2025-03-01");
    EXPECT_EQ (UpdateDialogContent::releaseDateText ("2025-03-01"), "2025-03-01");
    EXPECT_EQ (UpdateDialogContent::releaseDateText ("T10:00"), "T10:00");
    EXPECT_EQ (UpdateDialogContent::titleFor (update ("3", true)), "Required Update Available");
    EXPECT_EQ (UpdateDialogContent::titleFor (update ("3", false)), "Update Available");
}

TEST_F (UpdateDialog, StartUpShowsTheDialogUnlessSkippedAndSkipRemembersTheVersion)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    // Returns the window it opened, or null when the update is skipped.
    auto* window = showUpdateDialogUnlessSkipped (update ("2.6.0.0", false));
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Update Available");
    EXPECT_TRUE (window->isCurrentlyModal());
    // The window deletes itself after closing. This pointer turns null at that moment, while the
    // raw one would dangle.
    juce::Component::SafePointer<juce::DialogWindow> safe (window);
    auto* content = dynamic_cast<UpdateDialogContent*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    // The click is delivered by a later message, so neither the file nor the window has changed
    // until messages are pumped.
    content->skipButton().triggerClick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return safe == nullptr; })) << "the window stays open";
    EXPECT_EQ (skipped.loadFileAsString(), "2.6.0.0"); // no line end

    // Skipped from now on, unless it is critical.
    EXPECT_EQ (showUpdateDialogUnlessSkipped (update ("2.6.0.0", false)), nullptr);
    // The same version as the one just skipped: being critical is what brings the dialog back,
    // under its own title.
    auto* required = showUpdateDialogUnlessSkipped (update ("2.6.0.0", true));
    ASSERT_NE (required, nullptr);
    EXPECT_EQ (required->getName(), "Required Update Available");
    juce::Component::SafePointer<juce::DialogWindow> second (required);
    dynamic_cast<UpdateDialogContent*> (required->getContentComponent())->closeButton().triggerClick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return second == nullptr; }));
    EXPECT_EQ (skipped.loadFileAsString(), "2.6.0.0"); // Close skips nothing
}
} // namespace

namespace
{
// "Download" wears the kit's secondary style and "Close" its primary one.
TEST_F (UpdateDialog, DownloadIsSecondaryAndCloseIsPrimary)
{
    auto info = update ("2.6.0.0", false);
    // Gives the content a release with something to download; the address is only data here, as no
    // button is clicked.
    info.downloadUrl = "https://example.invalid/Virodad-2.6.0.0.exe";
    UpdateDialogContent content (info);
    juce::TextButton primary ("p"), secondary ("s");
    // Reference buttons styled by the kit, so the test follows the theme instead of repeating its
    // colour values.
    Virodad::ThemedDialog::stylePrimaryButton (primary);
    Virodad::ThemedDialog::styleSecondaryButton (secondary);
    // If both styles shared one background, the comparisons below could not tell swapped buttons
    // apart.
    ASSERT_NE (primary.findColour (juce::TextButton::buttonColourId), secondary.findColour (juce::TextButton::buttonColourId));
    for (const auto id : {juce::TextButton::buttonColourId, juce::TextButton::textColourOffId})
    {
        EXPECT_EQ (content.downloadButtonRef().findColour (id), secondary.findColour (id)) << id;
        EXPECT_EQ (content.closeButton().findColour (id), primary.findColour (id)) << id;
    }
}
} // namespace
