/*
 * Drives the export dialog against an engine loaded from a generated project, reading and setting
 * the dialog's widgets directly. Each test calls `load` first and `make` after it, because the
 * dialog takes its track list and loop range from the engine. Exports start at one of three
 * depths: a click on the Render button, `startExport` with its checks, or `launchExportThread`
 * directly. The render runs on its own thread and reports through `onComplete`, so the tests pump
 * messages until the result is there.
 */
#include "interchange/audio/ExportWavDialog.h"

#include "app/headless/HeadlessProjectLoad.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/RoutedProjects.h"
#include "theme/ThemePalette.h"
#include "widgets/DialogTestWindows.h"
#include "widgets/ThemedDialog.h"
#include "widgets/ThemedDialogContents.h"

#include <gtest/gtest.h>

#include <optional>

// The export dialog over a loaded project: what it offers, how tall it is,
// what it captures, and one export through the Render button under Xvfb.
namespace
{
using namespace VirodadTest::RoutedProjects;

// A click as the user makes it: the button's message is delivered before the next step.
void click (juce::Button& button)
{
    button.triggerClick();
    VirodadTest::pumpMessages (30);
}

class ExportWavDialogTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    // Dialogs work on this engine, so it must outlive them. As a fixture member it outlasts the
    // dialogs held in test bodies, and `TearDown` closes the opened windows before it is
    // destroyed.
    Virodad::HeadlessRender::EngineSet set;

    void SetUp() override
    {
        VirodadTest::prepareDesktopForWindows();
        // The palette is shared static state, so colours changed by an earlier test could
        // otherwise show up in the golden images.
        ThemePalette::resetToDefaultsForTesting();
        folder.createDirectory();
        writeLevelSample (folder);
    }
    void TearDown() override
    {
        DialogTest::closeAll();
        folder.deleteRecursively();
    }

    // Puts a bus without content at index 0 and the audio tracks at 1 to `audioTracks`. Their ids
    // fall by 7 from 900000 (900000, 899993, 899986), so an id can't pass for an index, nor id
    // order for track order.
    void load (int audioTracks)
    {
        std::vector<TrackFile> tracks;
        TrackFile bus{4242, 3};
        bus.plays = false;
        tracks.push_back (bus);
        for (int i = 0; i < audioTracks; ++i)
            tracks.push_back ({(juce::int64) (900000 - i * 7), 1});
        const auto project = folder.getChildFile ("song.kelv");
        project.replaceWithText (projectJson (tracks));
        ASSERT_EQ (Virodad::HeadlessRender::loadProjectHeadless (project, rate, set), "");
    }

    // `preselected` is an engine track index, with -1 for none. The callback names tracks from
    // zero-based indices, so index 1 reads "Track 2". The dialog is not on the desktop until a
    // test launches it in a window.
    std::unique_ptr<ExportWavDialog> make (int preselected = -1)
    {
        return std::make_unique<ExportWavDialog> (set.engine, folder.getChildFile ("Mix.wav"), preselected,
                                                  [] (int i) { return "Track " + juce::String (i + 1); });
    }
};

TEST_F (ExportWavDialogTest, OffersTheTracksWithContentAndGrowsWithTheStemList)
{
    load (13);
    auto d = make();
    EXPECT_EQ (d->getWidth(), 480);
    EXPECT_EQ (d->getHeight(), 454);
    EXPECT_EQ (d->trackList.boxes.size(), 13) << "the bus has no content";
    // The list keeps engine indices beside its boxes. With the bus left out, box 0 stands for
    // track 1.
    EXPECT_EQ (d->trackList.trackIndices.front(), 1);
    EXPECT_FALSE (d->trackViewport.isVisible());
    EXPECT_EQ (d->sampleRateBox.getSelectedId(), 44100);
    EXPECT_FALSE (d->selectionButton.isEnabled());
    EXPECT_TRUE (d->completeSongButton.getToggleState());
    EXPECT_EQ (d->descriptionLabel.getText(), "Output: Stereo (2 ch)");

    click (d->separateTracksButton);
    // 13 boxes in two columns need 7 rows, and 7 * 24 = 168. The dialog grows by 691 - 454 = 237:
    // those 168 pixels and 69 more for the rest of the section.
    EXPECT_EQ (d->getHeight(), 691); // 7 rows of 24 pixels
    EXPECT_TRUE (d->trackViewport.isVisible());
    EXPECT_EQ (d->trackViewport.getHeight(), 168);

    // Everything between the top and the buttons fits, nothing overlaps the button row.
    EXPECT_LE (d->realtimeButton.getBottom(), d->renderButton.getY());
    EXPECT_EQ (d->renderButton.getBottom(), 691 - 20);

    // The synchronous notification runs the dialog's handler before the call returns, so no
    // messages need pumping before the checks.
    d->formatBox.setSelectedId (3, juce::sendNotificationSync); // MP3
    EXPECT_FALSE (d->bitDepthBox.isVisible());
    EXPECT_TRUE (d->mp3BitrateBox.isVisible());
    EXPECT_EQ (d->pathEditor.getText(), folder.getChildFile ("Mix.mp3").getFullPathName());
    // The depth is changed while its box is hidden. Returning to format 1 must take the 32 into
    // account and keep the dither option hidden.
    d->bitDepthBox.setSelectedId (32, juce::sendNotificationSync);
    d->formatBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (d->ditherButton.isVisible());
}

TEST_F (ExportWavDialogTest, FifteenTracksScrollAndAPreselectedTrackIsTheOnlyStem)
{
    load (15);
    auto d = make (3);
    EXPECT_FALSE (d->masterMixButton.getToggleState());
    EXPECT_TRUE (d->separateTracksButton.getToggleState());
    // 15 tracks need 8 rows, but the visible part stops at 7, so the height equals that for 13
    // tracks. The inner list keeps its full 8 * 24 = 192 pixels and scrolls.
    EXPECT_EQ (d->getHeight(), 691);
    int ticked = 0;
    for (int i = 0; i < d->trackList.boxes.size(); ++i)
        if (d->trackList.boxes[i]->getToggleState())
        {
            ++ticked;
            // The box position differs from the track index because the bus has no box, so the
            // ticked box is looked up through `trackIndices`.
            EXPECT_EQ (d->trackList.trackIndices[(size_t) i], 3);
        }
    EXPECT_EQ (ticked, 1);
    EXPECT_EQ (d->trackList.getHeight(), 8 * 24);
    // The list gives up the scroll bar's width, or the bar would cover the right-hand column.
    EXPECT_EQ (d->trackList.getWidth(), d->trackViewport.getWidth() - d->trackViewport.getScrollBarThickness());
}

TEST_F (ExportWavDialogTest, ALoopLongerThanATenthOffersTheSelection)
{
    load (1);
    set.engine.loopState.setLoopRange (12.0, 20.5);
    auto d = make();
    EXPECT_TRUE (d->selectionButton.getToggleState());
    EXPECT_FALSE (d->completeSongButton.getToggleState());
    EXPECT_EQ (d->selectionButton.getButtonText(), "Song selection (12.0s - 20.5s)");
    click (d->completeSongButton);
    // A second click on the active choice must leave it on, as with a radio button; a plain toggle
    // would switch it off.
    click (d->completeSongButton);
    EXPECT_TRUE (d->completeSongButton.getToggleState());
    EXPECT_FALSE (d->selectionButton.getToggleState());
}

// Follows an export through the window up to its cancellation. The finished export is covered by
// `ASuccessfulExportListsEveryFile`.
TEST_F (ExportWavDialogTest, RenderExportsMasterAndStemsAndReportsTheFiles)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    load (3);
    auto dialog = make();
    // The window takes over the dialog below, which empties the `unique_ptr`. The raw pointer is
    // used only until the outcome has arrived.
    auto* d = dialog.get();
    std::optional<std::pair<bool, juce::String>> outcome;
    d->onComplete = [&outcome] (bool ok, const juce::String& message, const juce::StringArray&)
    { outcome = std::make_pair (ok, message); };
    Virodad::ThemedDialog::launchWindow (std::move (dialog), "Export Audio", false, nullptr);
    click (d->separateTracksButton);
    DialogTest::saveScreenshot (*d->getTopLevelComponent(), "export-audio-dialog");
    d->pathEditor.setText ("out.wav", false); // a bare name lands in the default folder
    // At real-time speed the render lasts long enough to be observed and cancelled; a fast one
    // could finish first.
    d->realtimeButton.setToggleState (true, juce::dontSendNotification);
    click (d->renderButton);
    EXPECT_TRUE (d->exporting);
    // 523 is the stem layout without rows (691 - 168). Three tracks add two rows, 48 pixels, and
    // the progress area adds 80, which makes 651.
    EXPECT_EQ (d->getHeight(), 523 + 48 + 80);
    EXPECT_FALSE (d->pathEditor.isEnabled());
    EXPECT_TRUE (d->progressBar.isVisible());
    EXPECT_EQ (d->progressLabel.getText(), "Progress (real-time 1x):");
    // Waiting for some progress makes sure that the cancel meets a running render.
    VirodadTest::pumpMessagesUntil ([d] { return d->progressValue > 0.02; }, 5000);
    DialogTest::saveScreenshot (*d->getTopLevelComponent(), "export-audio-dialog-progress");
    click (d->cancelButton);
    EXPECT_EQ (d->progressLabel.getText(), "Cancelling...");
    // Cancelling only asks the render to stop. The outcome follows later, so the test waits for it
    // instead of checking at once.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&outcome] { return outcome.has_value(); }, 10000));
    EXPECT_FALSE (outcome->first);
    EXPECT_EQ (outcome->second, "Export cancelled");
}

TEST_F (ExportWavDialogTest, ASuccessfulExportListsEveryFile)
{
    load (3);
    auto d = make();
    std::optional<std::pair<bool, juce::String>> outcome;
    juce::StringArray files;
    d->onComplete = [&] (bool ok, const juce::String& message, const juce::StringArray& f)
    {
        outcome = std::make_pair (ok, message);
        files = f;
    };
    d->separateTracksButton.setToggleState (true, juce::dontSendNotification);
    d->launchExportThread (folder.getChildFile ("Song.wav"), 0);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&outcome] { return outcome.has_value(); }, 20000));
    EXPECT_TRUE (outcome->first);
    // The master mix stays ticked by default, so three stems and one master make four files.
    ASSERT_EQ (files.size(), 4);
    EXPECT_EQ (outcome->second, "Exported 4 files:\n" + files.joinIntoString ("\n"));
    for (const auto& f : files)
        EXPECT_TRUE (juce::File (f).existsAsFile()) << f;
}
TEST_F (ExportWavDialogTest, ClosingWhileExportingNeverWaitsForTheThread)
{
    load (2);
    auto d = make();
    // Real-time speed keeps the render running when the dialog is destroyed, which is the case
    // under test.
    d->realtimeButton.setToggleState (true, juce::dontSendNotification);
    d->launchExportThread (folder.getChildFile ("Long.wav"), 0);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&d] { return d->progress->load() > 0.01; }, 5000));
    const auto before = juce::Time::getMillisecondCounterHiRes();
    d.reset();
    // The limit is far below what is left of the render, so a destructor that waited for it to
    // finish would exceed it.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 50.0) << "a waiter joins the thread";
    // The waiter stops the render; the engine is free again soon after.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([this] { return !set.engine.exportInProgress.load(); }, 5000));
    // This check has to follow the wait above, since the file may exist until the render has
    // stopped. The wait also keeps the engine and folder from being torn down under a running
    // export.
    EXPECT_FALSE (folder.getChildFile ("Long.wav").exists()) << "a cancelled render leaves no file";
}

TEST_F (ExportWavDialogTest, RenderChecksTheChoicesFirst)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    load (1);
    struct Case
    {
        const char* path;
        // `anyTrack` sets all the track boxes alike, so false means that no stem is chosen.
        bool master, stems, anyTrack;
        bool starts;
    };
    const Case cases[] = {
        {"  ", true, false, true, false},   // "Invalid file"
        {"a.wav", false, false, true, false}, // "Nothing to export"
        {"a.wav", false, true, false, false}, // "No tracks selected"
        {"a.wav", false, true, true, true},
    };
    for (const auto& c : cases)
    {
        auto d = make();
        d->pathEditor.setText (c.path, false);
        d->masterMixButton.setToggleState (c.master, juce::dontSendNotification);
        d->separateTracksButton.setToggleState (c.stems, juce::dontSendNotification);
        for (auto* b : d->trackList.boxes)
            b->setToggleState (c.anyTrack, juce::dontSendNotification);
        // Counted before each attempt, because only the difference matters: a refused start opens
        // exactly one message, an accepted one opens none.
        const auto before = DialogTest::openDialogs().size();
        d->startExport();
        EXPECT_EQ (d->exporting, c.starts) << c.path << c.master << c.stems;
        EXPECT_EQ (DialogTest::openDialogs().size(), before + (c.starts ? 0u : 1u)) << "a message says why";
        if (d->exporting)
        {
            // The running export must end before the next dialog is made, since all cases share
            // one engine.
            ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&d] { return !d->exporting; }, 10000));
        }
        DialogTest::closeAll();
    }
}

TEST_F (ExportWavDialogTest, AnExistingMasterFileIsReplacedOnlyWhenTheUserSaysSo)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    load (1);
    const auto target = folder.getChildFile ("Mix.wav");
    target.replaceWithText ("older");
    // Declining has to come first. It leaves "older" in place, so the second pass finds an
    // existing file and is asked again.
    for (const bool replace : {false, true})
    {
        auto d = make();
        bool completed = false;
        d->onComplete = [&completed] (bool, const juce::String&, const juce::StringArray&) { completed = true; };
        d->startExport();
        // `startExport` returns while the question is still open, and the export may begin only
        // after the answer.
        EXPECT_FALSE (d->exporting);
        auto* ask = DialogTest::lastOpened<Virodad::ThemedDialog::detail::OkCancelDialogContent>();
        ASSERT_NE (ask, nullptr);
        EXPECT_EQ (ask->okButton.getButtonText(), "Replace");
        click (replace ? ask->okButton : ask->cancelButton);
        if (replace)
        {
            ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&completed] { return completed; }, 10000));
            EXPECT_NE (target.loadFileAsString(), "older");
        }
        else
        {
            // Gives an export started by mistake time to show itself before the checks.
            VirodadTest::pumpMessages (50);
            EXPECT_FALSE (d->exporting);
            EXPECT_EQ (target.loadFileAsString(), "older");
        }
        DialogTest::closeAll();
    }
}

// Two states a user sees: the plain export, and stems in MP3 with the list shown.
TEST_F (ExportWavDialogTest, Goldens)
{
    load (5);
    struct Case
    {
        const char* name;
        bool stems;
        int formatId;
    };
    for (const auto& c : {Case{"exportDialog", false, 1}, Case{"exportDialogStemsMp3", true, 3}})
    {
        auto d = make();
        // The scratch folder has a different name on each run, so a fixed path keeps the image
        // stable. It is set before the format, whose change to MP3 rewrites the extension.
        d->pathEditor.setText ("/music/Mix.wav", false);
        if (c.stems)
            click (d->separateTracksButton);
        d->formatBox.setSelectedId (c.formatId, juce::sendNotificationSync);
        // The component is painted straight into an image at scale 1, so this test needs no window
        // and has no display check. The click above has already pumped its messages, so the stem
        // list is laid out by now.
        const auto image = d->createComponentSnapshot (d->getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (VirodadTest::matchesGolden (
            image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/interchange/golden").getChildFile (c.name + juce::String (".png"))))
            << c.name;
    }
}
} // namespace
