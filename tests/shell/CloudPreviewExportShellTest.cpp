// An MP3 export of a cloud project as the project's preview, from the export
// dialog of the running window to the stand-in API server: the tick box is
// offered only for a cloud project, the file is stored as a blob and the
// preview record names it, and the status line tells the outcome.

#include "cloud/FakeCloudServer.h"
#include "interchange/audio/ExportWavDialog.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/ShellControlHost.h"
#include "shell/ops/CloudProjectWorkflow.h"
#include "widgets/DialogTestWindows.h"
#include "cloud/CloudHashes.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using VirodadTest::FakeCloudServer;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Ids and order unlike the program's own: one bar of notes on a synth.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Lobby song", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 880, "nextTrackId": 520,
  "tracks": [{"trackId": 517, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "synth",
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [871]}],
  "contents": [{"contentId": 871, "name": "Hook", "kind": 0, "startBeat": 0.0, "lengthBeats": 4.0,
                "notes": [{"pitch": 64, "startBeat": 0.0, "lengthBeats": 2.0, "velocity": 100}]}]
})";

class CloudPreviewExport : public VirodadTest::ProjectWindowFixture
{
protected:
    // Left empty so that each test can start its server and set the base URL before it opens the
    // window itself.
    void SetUp() override {}
    void TearDown() override
    {
        DialogTest::closeAll();
        ProjectWindowFixture::TearDown();
        // The variable belongs to the whole process and would reach later tests. It is cleared
        // only after the window has been torn down.
        unsetenv ("TAVLUNE_CLOUD_BASE_URL");
    }

    // Returns the first showing export dialog among the shell's open windows, or null when there
    // is none. An earlier dialog must be closed before the next call, or it could be found instead
    // of the new one.
    ExportWavDialog* openExport()
    {
        shell->menuItemSelected (103, 0);
        pumpMessages (20);
        for (auto& open : shell->getOpenDialogWindows())
            if (auto* w = dynamic_cast<juce::DialogWindow*> (open.get()); w != nullptr && w->isShowing())
                if (auto* dialog = dynamic_cast<ExportWavDialog*> (w->getContentComponent()))
                    return dialog;
        return nullptr;
    }
    static void chooseMp3 (ExportWavDialog& dialog)
    {
        // The synchronous notification lets the dialog react to the new format at once; the
        // pumping after it handles whatever the change has posted.
        dialog.formatBox.setSelectedId (3, juce::sendNotificationSync);
        pumpMessages (10);
    }
};

TEST_F (CloudPreviewExport, AnMp3OfACloudProjectBecomesItsPreview)
{
    // Declared before the server and so destroyed after it, because the server answers through a
    // handler made by this store.
    VirodadTest::FakeCloudStore cloud;
    FakeCloudServer server (cloud.handler());
    // The address is known only once the server exists, and it is set before the window opens.
    // setenv copies the text, so the temporary string behind the pointer need not outlive the
    // call.
    setenv ("TAVLUNE_CLOUD_BASE_URL", server.baseUrl().toRawUTF8(), 1);
    ASSERT_TRUE (openWindow (project));
    shell->getControlHost()->setCloudSession ("tok", "pat@example.org");

    // Not a cloud project: the choice is not there.
    auto* plain = openExport();
    ASSERT_NE (plain, nullptr);
    chooseMp3 (*plain);
    EXPECT_FALSE (plain->cloudPreviewButton.isVisible());
    // Closes the plain project's dialog, so that the next openExport can find only the one opened
    // after the cloud id is set.
    DialogTest::closeAll();

    // The space in the id is deliberate: the record is looked up below under song%207, which
    // checks that the id is percent-encoded in the request path.
    shell->cloudProjects().cloudProjectId = "song 7";
    auto* dialog = openExport();
    ASSERT_NE (dialog, nullptr);
    EXPECT_FALSE (dialog->cloudPreviewButton.isVisible()) << "only for MP3";
    chooseMp3 (*dialog);
    ASSERT_TRUE (dialog->cloudPreviewButton.isShowing());
    EXPECT_EQ (dialog->cloudPreviewButton.getButtonText(), "Save this audio as the cloud project preview");
    EXPECT_FALSE (dialog->cloudPreviewButton.getToggleState());
    click (dialog->cloudPreviewButton);
    EXPECT_TRUE (dialog->cloudPreviewButton.getToggleState());
    screenshotOf (*dialog->getTopLevelComponent(), "export-cloud-preview");
    const auto file = home.getChildFile ("Lobby song.mp3");
    dialog->pathEditor.setText (file.getFullPathName(), false);
    click (dialog->renderButton);

    auto& status = shell->getStatusLabel();
    // Waits for success or for any text starting with "Cloud preview", so a failure ends the wait
    // early and the exact comparison below shows its message.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return status.getText() == "Cloud project preview saved"
                                                 || status.getText().startsWith ("Cloud preview"); }, 60000))
        << status.getText();
    EXPECT_EQ (status.getText(), "Cloud project preview saved");
    ASSERT_TRUE (file.existsAsFile());
    // Hashed from the file on disk. The blob path and the record must both carry this value, which
    // ties the upload and the preview to the exported bytes.
    const auto hash = Virodad::sha256HexOfFile (file);
    EXPECT_TRUE (cloud.keptPaths().contains ("/v1/assets/blob/" + hash)) << cloud.keptPaths().joinIntoString ("|");
    juce::MemoryBlock record;
    ASSERT_TRUE (cloud.find ("/v1/projects/song%207/preview", record)) << cloud.keptPaths().joinIntoString ("|");
    const auto preview = juce::JSON::parse (record.toString());
    EXPECT_EQ (preview["audio_hash"].toString(), hash);
    // The expected length is measured from the written file instead of being fixed at the bar's
    // two seconds, since MP3 encoding can change the length slightly.
    EXPECT_EQ ((juce::int64) preview["audio_duration_ms"], Virodad::CloudProjectWorkflow::audioDurationMs (file));
    EXPECT_TRUE (server.tokenLeaks().isEmpty());
}

// A refused preview record is told in the status line; the blob stays stored.
TEST_F (CloudPreviewExport, ARefusedPreviewIsToldInTheStatusLine)
{
    VirodadTest::FakeCloudStore cloud;
    auto keep = cloud.handler();
    // Requests whose path ends in /preview get a 403 and never reach the store; all others are
    // passed on to it. The lambda holds its own copy of the store's handler.
    FakeCloudServer server ([keep] (const FakeCloudServer::Request& r, int i)
                            { return r.path.endsWith ("/preview") ? FakeCloudServer::Response::text (403, R"({"error": "not your project"})")
                                                                  : keep (r, i); });
    setenv ("TAVLUNE_CLOUD_BASE_URL", server.baseUrl().toRawUTF8(), 1);
    ASSERT_TRUE (openWindow (project));
    shell->getControlHost()->setCloudSession ("tok", "pat@example.org");
    shell->cloudProjects().cloudProjectId = "p-2";
    auto* dialog = openExport();
    ASSERT_NE (dialog, nullptr);
    chooseMp3 (*dialog);
    click (dialog->cloudPreviewButton);
    dialog->pathEditor.setText (home.getChildFile ("take.mp3").getFullPathName(), false);
    click (dialog->renderButton);
    auto& status = shell->getStatusLabel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return status.getText().startsWith ("Cloud preview failed: "); }, 60000)) << status.getText();
    // The words after the colon are the error field of the server's JSON answer, so the user reads
    // the server's own reason.
    EXPECT_EQ (status.getText(), "Cloud preview failed: not your project");
    // The one kept path is the audio blob, stored although the record naming it was refused.
    EXPECT_EQ (cloud.keptPaths().size(), 1);
}
} // namespace
