// "Open Project" from the File menu of a window started for test runs: the
// test project replaces an edited one at once, without the unsaved-changes
// question a person is asked.

#include "shell/ProjectWindowFixture.h"
#include "shell/ProjectLifecycleController.h"
#include "store/actions/ProjectSettingsActions.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The two projects differ in title, tempo and track; the test waits for the title to tell which
// one is loaded.
const char* const openProject = R"({
  "version": 1, "projectTitle": "Edited", "global": {"bpm": 100.0}, "nextContentId": 10, "nextTrackId": 10,
  "tracks": [{"trackId": 4, "index": 0, "type": 1, "name": "Vox", "contentIds": []}], "contents": []
})";

const char* const testProject = R"({
  "version": 1, "projectTitle": "From the test file", "global": {"bpm": 133.0}, "nextContentId": 10,
  "nextTrackId": 10, "tracks": [{"trackId": 7, "index": 0, "type": 0, "name": "Keys", "contentIds": []}],
  "contents": []
})";

class OpenProjectCommand : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}
    // The order matters: leftover dialogs are cancelled first, the pumped messages let their
    // closing be handled while the window still exists, and the file is deleted before the base
    // fixture tears down.
    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (10);
        testFile().deleteFile();
        ProjectWindowFixture::TearDown();
    }
    // A function rather than a constant, so the documents directory is looked up at each call and
    // not before the fixture is set up.
    static juce::File testFile()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("appdriver.kelv");
    }
};

TEST_F (OpenProjectCommand, InATestRunLoadsTheTestProjectWithoutAsking)
{
    // The second argument marks the window as one of a test run; with false the same command asks
    // first.
    ASSERT_TRUE (openWindow (openProject, true));
    ASSERT_TRUE (testFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (testFile().replaceWithText (testProject));
    // The edit is what gives the test its meaning: with nothing unsaved, a missing question would
    // say nothing about test runs.
    VirodadStore::SetBpmAction edit;
    edit.bpm = 120.0;
    edit.undo = VirodadStore::makeActionUndoInfo ("Set BPM", true, false);
    shell->getStore().dispatch (edit);
    ASSERT_TRUE (shell->getStore().getState().isDirty);

    chooseMenuItem (0, "Open Project...");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().projectTitle == "From the test file"; }, 5000))
        << "the edited project was kept: the command waited for an answer";
    // Also rules out that a question was opened and the project loaded behind it.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}
} // namespace
