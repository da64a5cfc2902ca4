/*
 * Opens the shell in a visible window, marks the engine as playing, picks the export menu item and
 * reads the proposals off the dialog that appears. The fixture owns the engine, the shell and the
 * window, while the dialog belongs to the shell's list of open windows and is found by searching
 * it. One test loads a project from disk and the other starts in test mode without one, so the two
 * ways of proposing a path are both covered. Both tests are skipped where no desktop can be
 * prepared.
 */
#include "ShellMaker.h"
#include "app/StartupOptions.h"
#include "shell/ProjectLifecycleController.h"

#include "interchange/audio/ExportWavDialog.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

// File > Export to audio in the running window: what the export dialog
// proposes and what opening it does to the transport.
namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// A titled project with an unnamed second track; ids and order unlike the program's own.
const char* const projectText = R"({"version": 1, "projectTitle": "Live: Take?", "global": {"bpm": 120.0},
  "tracks": [
    {"trackId": 58, "index": 0, "type": 0, "name": "Keys", "volume": 0.8, "contentIds": []},
    {"trackId": 9, "index": 1, "type": 1, "name": "", "volume": 0.6, "contentIds": []}
  ], "contents": []})";

class AudioExportShell : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<juce::DocumentWindow> window;

    // A default-constructed File stands for "no project": the shell then gets an empty path and
    // the wait for loading is left out.
    void openWindow (bool testMode, const juce::File& project)
    {
        shell = VirodadTest::makeShell (engine, devices, testMode, Virodad::GpuStartupOverride::none, {},
                                        project == juce::File() ? juce::String() : project.getFullPathName());
        window = std::make_unique<juce::DocumentWindow> ("Virodad", juce::Colours::black, 0, true);
        window->setContentNonOwned (shell.get(), false);
        window->setBounds (0, 0, 1200, 800);
        window->setVisible (true);
        if (project != juce::File())
        {
            // A failed ASSERT in this helper returns from the helper alone, so the calling test
            // goes on to its own checks. Comparing filePath as well as isLoading keeps the wait
            // from ending before the load has begun.
            ASSERT_TRUE (pumpMessagesUntil ([&]
            {
                return !shell->getProjectController().isLoading()
                       && shell->getStore().getState().filePath == project.getFullPathName();
            }));
        }
        pumpMessages (20);
    }

    void TearDown() override
    {
        if (window != nullptr)
        {
            // Modal components are cancelled and their callbacks pumped while the shell is still
            // there to receive them. The window then lets go of the shell, which it does not own,
            // before either is destroyed.
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            pumpMessages (20);
            window->clearContentComponent();
        }
        window.reset();
        shell.reset();
        pumpMessages (20);
        ShellHomeFixture::TearDown();
    }

    // The export dialog as File > Export to audio opens it while the song plays.
    ExportWavDialog* exportWhilePlaying()
    {
        // The flag is set straight on the engine, without a transport command, so a stopped engine
        // afterwards can be put down to opening the export.
        engine.playing.store (true);
        shell->menuItemSelected (103, 0);
        pumpMessages (20);
        for (auto& open : shell->getOpenDialogWindows())
            if (auto* w = dynamic_cast<juce::DialogWindow*> (open.get()))
                if (auto* dialog = dynamic_cast<ExportWavDialog*> (w->getContentComponent()))
                    return dialog;
        // Null means that no export dialog was among the open windows after the pump.
        return nullptr;
    }
};

TEST_F (AudioExportShell, ATitledProjectProposesItsLegalTitleNextToItsFileAndNamesUnnamedTracks)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    const auto project = home.getChildFile ("Gigs").getChildFile ("gig.kelv");
    ASSERT_TRUE (project.getParentDirectory().createDirectory());
    ASSERT_TRUE (project.replaceWithText (projectText));
    openWindow (false, project);
    ASSERT_EQ (shell->getStore().getState().tracks.size(), 2u);

    auto* dialog = exportWhilePlaying();
    ASSERT_NE (dialog, nullptr);
    EXPECT_FALSE (engine.playing.load()) << "the export renders from a stopped engine";
    // The title "Live: Take?" loses its colon and question mark, and the result lands beside
    // gig.kelv in the Gigs folder.
    EXPECT_EQ (dialog->pathEditor.getText(), project.getSiblingFile ("Live Take.wav").getFullPathName());
    ASSERT_TRUE (dialog->trackNameProvider != nullptr);
    EXPECT_EQ (dialog->trackNameProvider (0), "Keys");
    // An empty name falls back to "Track " and the index plus one: index 1 gives "Track 2". Index
    // 40 gives "Track 41" even though the project has just two tracks.
    EXPECT_EQ (dialog->trackNameProvider (1), "Track 2");
    EXPECT_EQ (dialog->trackNameProvider (40), "Track 41");
}

TEST_F (AudioExportShell, TheAutomatedTestModeProposesItsOwnNameInACreatedProjectsFolder)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    openWindow (true, {});
    const auto folder = shell->resolveProjectsFolder();
    // The folder is removed first, so finding it at the end shows that opening the dialog created
    // it.
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_FALSE (folder.exists());

    auto* dialog = exportWhilePlaying();
    ASSERT_NE (dialog, nullptr);
    EXPECT_FALSE (engine.playing.load());
    EXPECT_EQ (dialog->pathEditor.getText(), folder.getChildFile ("appdriver_export.wav").getFullPathName());
    EXPECT_TRUE (folder.isDirectory()) << "the proposed file's folder is made";
}
} // namespace
