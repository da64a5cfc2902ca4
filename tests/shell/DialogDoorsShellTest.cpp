// The dialogs of the running window opened as a user opens them: from keys,
// menus and a scripted gesture, in the themed window the shell launches and
// records, with the pictures and layout they are drawn with.

#include "cloud/FakeCloudServer.h"
#include "cloud/FakeCollabServer.h"
#include "dialogs/AddTrackDialog.h"
#include "dialogs/ProjectInfoDialog.h"
#include "shell/ProjectLoadErrorsDialog.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/ops/CloudProjectWorkflow.h"
#include "widgets/CloudSaveAsDialog.h"
#include "widgets/CommandPalette.h"
#include "widgets/ThemedDialogContents.h"
#include "widgets/gestures/SyntheticPointerGesture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Harbour Lights", "global": {"bpm": 96.0, "beatsPerBar": 3, "beatUnit": 4},
  "nextContentId": 70, "nextTrackId": 9300,
  "tracks": [{"trackId": 9217, "index": 0, "type": 0, "name": "Pad Bed", "internalInstrumentId": "sub",
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class DialogDoors : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override { ASSERT_TRUE (openWindow (project)); }
    void TearDown() override
    {
        for (auto& w : shell->getOpenDialogWindows())
            if (auto* d = dynamic_cast<juce::DialogWindow*> (w.get()))
                d->exitModalState (0);
        pumpMessages (20);
        ProjectWindowFixture::TearDown();
    }

    juce::var run (const juce::String& method, const juce::String& params = "{}")
    {
        return shell->executeControlCommand (method, juce::JSON::parse (params));
    }

    juce::DialogWindow* newestDialog() const
    {
        const auto& open = shell->getOpenDialogWindows();
        return open.empty() ? nullptr : dynamic_cast<juce::DialogWindow*> (open.back().get());
    }

    template <typename Content>
    Content* newestContent() const
    {
        auto* window = newestDialog();
        return window != nullptr ? dynamic_cast<Content*> (window->getContentComponent()) : nullptr;
    }

    static bool windowWithMessage (const juce::String& title, const juce::String& text)
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (auto* c = dynamic_cast<Virodad::ThemedDialog::detail::MessageDialogContent*> (w->getContentComponent()))
                    if (w->getName() == title && c->message.getText() == text)
                    {
                        w->exitModalState (0);
                        return true;
                    }
        return false;
    }
};

// While a lesson's gesture plays, Ctrl+T opens the add-track dialog inside the
// main window, where "dialog/" anchors reach it and stopping the lesson closes
// it; without a gesture the dialog is a desktop window again.
TEST_F (DialogDoors, ADialogOpenedDuringAGestureLivesInTheWindowAndGoesWithTheLesson)
{
    const auto started = run ("ui.gesture", R"({"from": "transport/play", "kind": "hover", "approachMs": 20000})");
    ASSERT_TRUE (static_cast<bool> (started["ok"])) << juce::JSON::toString (started);
    ASSERT_TRUE (shell->isTutorialGestureRunning());

    key ('t', juce::ModifierKeys::commandModifier);
    auto* window = newestDialog();
    ASSERT_NE (window, nullptr);
    auto* dialog = dynamic_cast<AddTrackDialog*> (window->getContentComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (window->getParentComponent(), shell) << "a child of the main window, not of the desktop";
    EXPECT_FALSE (window->isOnDesktop());
    EXPECT_TRUE (shell->getLocalBounds().contains (window->getBounds())) << window->getBounds().toString();
    EXPECT_FALSE (window->isResizable());

    juce::Rectangle<float> area;
    juce::Component* found = nullptr;
    ASSERT_TRUE (shell->resolveUiAnchor ("dialog/ok", area, &found));
    EXPECT_EQ (found, &dialog->okButtonRef());
    EXPECT_TRUE (shell->getLocalBounds().toFloat().contains (area.getCentre()));

    // The active panel's outline is drawn around the panels, not across the dialog.
    auto* tracksPanel = &shell->getArrangementPanel(); // the tracks area itself
    const auto edge = shell->getLocalPoint (tracksPanel, juce::Point<int> (0, tracksPanel->getHeight() - 1)).y;
    ASSERT_TRUE (edge > window->getY() + 30 && edge < window->getBottom()) << "the outline's row crosses the dialog";
    const auto whole = shell->createComponentSnapshot (shell->getLocalBounds(), false);
    const auto alone = window->createComponentSnapshot (window->getLocalBounds(), false);
    int differing = 0;
    for (int x = 10; x < window->getWidth() - 10; x += 5)
        if (whole.getPixelAt (window->getX() + x, edge) != alone.getPixelAt (x, edge - window->getY()))
            ++differing;
    EXPECT_EQ (differing, 0);

    juce::Component::SafePointer<juce::DialogWindow> opened (window);
    shell->stopTutorial();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return opened == nullptr; }, 3000)) << "stopping the lesson closes its dialog";
    EXPECT_EQ (shell->getStore().getState().tracks.size(), 1u) << "closed as its close button closes it";

    shell->getTutorialGesture()->finishNow();
    pumpMessages (5);
    ASSERT_FALSE (shell->isTutorialGestureRunning());
    key ('t', juce::ModifierKeys::commandModifier);
    window = newestDialog();
    ASSERT_NE (window, nullptr);
    ASSERT_NE (dynamic_cast<AddTrackDialog*> (window->getContentComponent()), nullptr);
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_FALSE (shell->resolveUiAnchor ("dialog/ok", area, &found)) << "no lesson dialog to point at";
}

// The four type tiles of the add-track dialog carry the pictures the program
// ships inside itself; no loose image folder exists beside the test program.
TEST_F (DialogDoors, TheAddTrackTypeTilesHaveTheirPictures)
{
    key ('t', juce::ModifierKeys::commandModifier);
    auto* dialog = newestContent<AddTrackDialog>();
    ASSERT_NE (dialog, nullptr);
    for (const auto* file : {"pianoroll.png", "sample.png", "beats.png", "bus.png"})
    {
        const auto icon = Virodad::loadDialogIcon (file);
        EXPECT_TRUE (icon.isValid()) << file;
        EXPECT_GT (icon.getWidth(), 8) << file;
    }
    EXPECT_FALSE (Virodad::loadDialogIcon ("no such picture.png").isValid());
}

// F11's form: OK and Cancel in the kit's button row, and the gradient the
// other dialogs are painted with.
TEST_F (DialogDoors, TheProjectInfoFormUsesTheSharedButtonRowAndBackground)
{
    key (juce::KeyPress::F11Key);
    auto* form = newestContent<ProjectInfoContentComponent>();
    ASSERT_NE (form, nullptr);
    EXPECT_EQ (form->getTopLevelComponent()->getName(), "Project Info");
    const auto local = form->getLocalBounds().reduced (15);
    const auto ok = form->okButton().getBounds();
    const auto cancel = form->cancelButton().getBounds();
    EXPECT_EQ (ok.getHeight(), 22);
    EXPECT_EQ (cancel.getHeight(), 22);
    EXPECT_EQ (cancel.getBottom(), local.getBottom());
    EXPECT_EQ (ok.getY(), cancel.getY());
    EXPECT_EQ (cancel.getRight(), local.getRight());
    EXPECT_EQ (ok.getRight() + 8, cancel.getX()) << "OK left of Cancel, 8 apart";
    EXPECT_GE (ok.getWidth(), 78);

    // The comment field ends where the row's layout leaves off.
    const auto* comment = form->findChildWithID ("CommentEditor");
    ASSERT_NE (comment, nullptr);
    EXPECT_EQ (comment->getBottom(), cancel.getY() - 8);

    const auto image = form->createComponentSnapshot (form->getLocalBounds(), false);
    const auto top = image.getPixelAt (4, 4);
    const auto bottom = image.getPixelAt (4, image.getHeight() - 4);
    EXPECT_NE (top.getARGB(), bottom.getARGB()) << "a gradient from top to bottom";
}

// A project with a missing sample opens and its problems are shown in the
// shell's own themed window, recorded with the other dialogs.
TEST_F (DialogDoors, TheLoadIssuesWindowIsTheShellsThemedDialog)
{
    const auto other = home.getChildFile ("gone sample.kelv");
    ASSERT_TRUE (other.replaceWithText (R"({"version": 1, "global": {"bpm": 120.0},
      "tracks": [{"trackId": 805, "index": 0, "type": 1, "name": "Tape", "contentIds": [41]}],
      "contents": [{"id": 41, "trackIndex": 0, "type": 1, "name": "Hiss", "startBeat": 2.0, "lengthBeats": 4.0,
                    "lengthIsManual": true, "sampleFilePath": "project:missing/hiss.wav", "sampleRate": 48000.0}]})"));
    shell->openProjectFile (other);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return newestContent<ProjectLoadErrorsDialog>() != nullptr; }, 5000))
        << "the issues window is among the shell's dialogs";
    auto* window = newestDialog();
    EXPECT_EQ (window->getName(), "Project Load Issues");
    EXPECT_FALSE (window->isUsingNativeTitleBar()) << "the themed title bar";
    EXPECT_EQ (window->getTitleBarHeight(), 28);
    EXPECT_TRUE (window->isResizable());
    EXPECT_EQ (newestContent<ProjectLoadErrorsDialog>()->getNumRows(), 1);
    const auto centre = window->getScreenBounds().getCentre();
    EXPECT_LE (centre.getDistanceFrom (shell->getScreenBounds().getCentre()), 2) << "centred on the main window";
}

// "Save to Cloud" from the command palette makes the open local project a cloud
// project: signed out it says what to do first; signed in it asks for the name
// and the rest, creates the project and the menu then saves to the cloud. The
// File menu keeps its fixed list and does not offer it.
class DialogDoorsCloud : public DialogDoors
{
protected:
    VirodadTest::FakeCloudStore cloud;
    VirodadTest::FakeCloudServer rest{cloud.handler()};
    VirodadTest::FakeCollabServer collab;

    void SetUp() override
    {
        setenv ("TAVLUNE_CLOUD_BASE_URL", rest.baseUrl().toRawUTF8(), 1);
        DialogDoors::SetUp();
        shell->collabSocketFactory = collab.factory ("owner", "owner");
    }
    void TearDown() override
    {
        DialogDoors::TearDown();
        unsetenv ("TAVLUNE_CLOUD_BASE_URL");
    }
    void choosePaletteCommand (const juce::String& query, const juce::String& id)
    {
        shell->getMainCommands().execute ("view.commandPalette");
        auto* palette = shell->getCommandPalette();
        ASSERT_NE (palette, nullptr);
        palette->setQuery (query);
        ASSERT_FALSE (palette->getMatches().empty()) << query;
        ASSERT_EQ (palette->getItems()[(size_t)palette->getMatches()[0].item].id, id);
        palette->handleKey (juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages (5);
    }
};

TEST_F (DialogDoorsCloud, SaveToCloudFromTheCommandPaletteCreatesTheCloudProject)
{
    EXPECT_FALSE (menuTexts (0).contains ("Save to Cloud..."));
    const auto dialogsBefore = shell->getOpenDialogWindows().size();
    choosePaletteCommand ("Save to Cloud", "file.saveToCloud");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return windowWithMessage ("Cloud", "Sign in to your cloud account first."); }, 3000));
    EXPECT_EQ (newestContent<VirodadCollab::CloudSaveAsDialog>(), nullptr);
    pumpMessages (10);

    ASSERT_TRUE (static_cast<bool> (run ("cloud.setSessionToken", R"({"token": "tok-harbour-3"})")["ok"]));
    choosePaletteCommand ("Save to Cloud", "file.saveToCloud");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return newestContent<VirodadCollab::CloudSaveAsDialog>() != nullptr; }, 3000));
    EXPECT_GT (shell->getOpenDialogWindows().size(), dialogsBefore);
    auto* form = newestContent<VirodadCollab::CloudSaveAsDialog>();
    EXPECT_EQ (newestDialog()->getName(), "Save Project to Cloud As");
    EXPECT_EQ (form->getNameEditor().getText(), "Harbour Lights") << "the local project's title is proposed";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return form->getNameEditor().hasKeyboardFocus (false); }, 3000))
        << "typing goes to the name";
    form->getNameEditor().setText ("Harbour Lights Live", true);
    click (form->getSaveButton());

    ASSERT_TRUE (pumpMessagesUntil ([&] { return cloud.projectsCreated() == 1; }, 10000));
    bool posted = false;
    for (const auto& request : rest.requests())
        posted = posted || (request.verb == "POST" && request.path.startsWith ("/v1/projects"));
    EXPECT_TRUE (posted);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return menuTexts (0).contains ("Save Cloud Project"); }, 10000))
        << menuTexts (0).joinIntoString (", ");
}
} // namespace
