// A project whose drums track names a kit this machine does not have, opened
// in the window and looked around in: the missing kit is told once, later
// state changes leave the drums engine alone, and the kit the editor shows
// is the kit a save writes.

#include "Common/AppLog.h"
#include "shell/ShellStateListener.h"
#include "arrangement/tracklane/TrackLaneComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "editors/beats/BeatsEditorContainer.h"
#include "shell/ProjectWindowFixture.h"
#include "store/actions/SelectionTransportProjectActions.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Ids and order unlike the program's own: the drums track first, an armed synth second.
constexpr const char* missingKitProject = R"({
  "version": 1, "global": {"bpm": 110.0}, "nextContentId": 530, "nextTrackId": 90,
  "tracks": [
    {"trackId": 84, "index": 0, "type": 2, "name": "Drums", "trackUid": "drums-u", "beatsKitName": "808 kit",
     "beatsEngineState": {"kitName": "808 kit"}, "contentIds": [521]},
    {"trackId": 61, "index": 1, "type": 0, "name": "Lead", "trackUid": "lead-u", "armed": true,
     "internalInstrumentId": "synth", "contentIds": []}],
  "contents": [{"id": 521, "trackIndex": 0, "type": 3, "name": "Beat", "startBeat": 0.0, "lengthBeats": 4.0,
                "beatsNumSteps": 16}]
})";

class MissingDrumKit : public VirodadTest::ProjectWindowFixture
{
protected:
    juce::File previousLog = Virodad::AppLog::getLogFile();
    juce::File logFile;

    void SetUp() override
    {
        logFile = juce::File::createTempFile ("missing-kit.log");
        Virodad::AppLog::setLogFile (logFile);
    }
    void TearDown() override
    {
        ProjectWindowFixture::TearDown();
        Virodad::AppLog::setLogFile (previousLog);
        logFile.deleteFile();
    }
    juce::StringArray logLines (const juce::String& containing) const
    {
        juce::StringArray out;
        for (const auto& line : juce::StringArray::fromLines (logFile.loadFileAsString()))
            if (line.contains (containing))
                out.add (line.fromFirstOccurrenceOf (containing, false, false));
        return out;
    }
    juce::File projectFile() const
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("appdriver.kelv");
    }
};

TEST_F (MissingDrumKit, IsToldOnceAndTheKitShownIsTheKitSaved)
{
    ASSERT_TRUE (openWindow (missingKitProject));
    pumpMessages (20);
    const auto toldAtLoad = logLines ("[StateStoreSync][Beats] ");
    EXPECT_FALSE (toldAtLoad.isEmpty());
    for (const auto& line : toldAtLoad)
        EXPECT_TRUE (line.contains ("'808 kit' loaded=false")) << line;

    // Looking around: clicks on both lanes, a zoom, the drums clip opened.
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (1) != nullptr && panel.getLane (1)->isShowing(); }));
    const auto runsBefore = shell->getStateListener().runs;
    for (int i = 0; i < 3; ++i)
    {
        clickAt (*panel.getLane (1), {(float) (6.0 * panel.getPixelsPerBeat()), panel.getLane (1)->getHeight() * 0.5f});
        clickAt (*panel.getLane (0), {(float) (1.0 * panel.getPixelsPerBeat()), panel.getLane (0)->getHeight() * 0.5f});
    }
    shell->setBottomPanelVisible (true);
    doubleClickAt (*panel.getLane (0), {(float) (1.0 * panel.getPixelsPerBeat()), panel.getLane (0)->getHeight() * 0.5f});
    auto* editor = find<BeatsEditorContainer>();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (editor = find<BeatsEditorContainer>()) != nullptr; }, 3000));
    pumpMessages (30);
    EXPECT_GT (shell->getStateListener().runs, runsBefore) << "the clicks changed the selection";
    EXPECT_EQ (logLines ("[StateStoreSync][Beats] "), toldAtLoad) << "a pass with the kit unchanged tried it again";

    // Idle: nothing changes, no pass runs.
    const auto runsIdle = shell->getStateListener().runs;
    pumpMessages (60);
    juce::Thread::sleep (300);
    pumpMessages (30);
    EXPECT_EQ (shell->getStateListener().runs, runsIdle);

    const auto shown = editor->getKitList().getText();
    screenshot ("missing_kit_editor");
    chooseMenuItem (0, "Save Project");
    const auto saved = juce::JSON::parse (projectFile().loadFileAsString());
    EXPECT_EQ (saved["tracks"][0]["beatsKitName"].toString(), "808 kit");
    EXPECT_EQ (shown, "808 kit (not installed)");

    // Choosing it again loads nothing and changes nothing.
    const auto undos = shell->getStore().getUndoCount();
    editor->getKitList().setSelectedId (editor->getKitList().getNumItems(), juce::sendNotificationSync);
    pumpMessages (10);
    EXPECT_EQ (shell->getStore().getUndoCount(), undos);
    EXPECT_EQ (shell->getStore().getState().tracks[0].beatsKitName, "808 kit");
}
} // namespace

// The new project's song (an armed synth, a drums track naming a kit this
// machine lacks) with no audio device running: clicks around change the
// selection, and neither the arm nor the kit is sent and logged again.
TEST_F (MissingDrumKit, ANewProjectSettlesWithoutAudioRunning)
{
    ASSERT_TRUE (openWindow ({}));
    chooseMenuItem (0, "New Project");
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (1) != nullptr && panel.getLane (1)->isShowing(); }));
    pumpMessages (20);
    const auto armed = logLines ("armed changed");
    const auto kits = logLines ("[StateStoreSync][Beats] ");

    const auto runsBefore = shell->getStateListener().runs;
    for (int i = 0; i < 4; ++i)
        for (int lane : {0, 1})
            clickAt (*panel.getLane (lane), {(float) ((2.0 + i) * panel.getPixelsPerBeat()), panel.getLane (lane)->getHeight() * 0.5f});
    pumpMessages (20);
    EXPECT_GT (shell->getStateListener().runs, runsBefore);
    EXPECT_EQ (logLines ("armed changed"), armed);
    EXPECT_EQ (logLines ("[StateStoreSync][Beats] "), kits);
}
