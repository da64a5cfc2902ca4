/*
 * Runs a real shell in a desktop window on a small project file and checks the dialogs on screen,
 * the state in the store and the text on disk against each other. The fixture opens the project
 * through the start-up path and waits for the load; the tests then change files from outside,
 * dispatch actions or run menu commands. Dialogs, loads and panel updates arrive through the
 * message loop, so a test has to pump messages between a step and its check. Dialogs are found by
 * searching the top-level windows for a content type and title, and most are answered by clicking
 * their buttons. The window only borrows the shell, which fixes the order in which the two are
 * taken down.
 */
#include "ShellMaker.h"
#include "widgets/CommandSet.h"
#include "app/StartupOptions.h"
#include "shell/ProjectLifecycleController.h"

#include "arrangement/tracklane/TrackLaneComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectLoadErrorsDialog.h"
#include "store/actions/SelectionTransportProjectActions.h"

#include "support/MessagePump.h"
#include "widgets/ThemedDialogContents.h"
#include "widgets/ThemedDialogStyles.h"
#include "rack/RackTabComponent.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

// The running window with a project opened from its file: what another
// program does to that file meanwhile is not silently overwritten.
namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The content belongs to its window, so the pointer is good only while the question is open. A
// null content means that no question was found.
struct Question
{
    juce::String title;
    Virodad::ThemedDialog::detail::OkCancelDialogContent* content = nullptr;
};

// Only the two titles about the file on disk count. Another OK/Cancel window, such as the one for
// overwriting in "Save As", is passed over, so an empty result does not mean that the screen has
// no dialog.
Question openQuestion()
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (auto* c = dynamic_cast<Virodad::ThemedDialog::detail::OkCancelDialogContent*> (w->getContentComponent());
                c != nullptr && (w->getName() == "Project Changed on Disk" || w->getName() == "Project File Missing"))
                return {w->getName(), c};
    return {};
}

// Two tracks, ids and order unlike the program's own.
const char* const projectText = R"({"version": 1, "projectTitle": "Mine", "global": {"bpm": 97.0},
  "tracks": [
    {"trackId": 41, "index": 0, "type": 0, "name": "Keys", "volume": 0.8, "contentIds": []},
    {"trackId": 17, "index": 1, "type": 1, "name": "Vox", "volume": 0.6, "contentIds": []}
  ], "contents": []})";

class ProjectFileOnDisk : public VirodadTest::ShellHomeFixture
{
protected:
    // The engine and the devices are declared before the shell that is built on them, so they
    // outlive it even if TearDown() is not what destroys it.
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<juce::DocumentWindow> window;
    juce::File project;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        // A skip here leaves window and shell null and the test body does not run, but TearDown()
        // still does and has to cope with that.
        if (!VirodadTest::prepareDesktopForWindows())
            GTEST_SKIP() << "no display";
        project = home.getChildFile ("song.kelv");
        ASSERT_TRUE (project.replaceWithText (projectText));
        // Not test mode: "Save" takes the program's own path.
        shell = VirodadTest::makeShell (engine, devices, false, Virodad::GpuStartupOverride::none, {},
                                        project.getFullPathName());
        window = std::make_unique<juce::DocumentWindow> ("Virodad", juce::Colours::black, 0, true);
        // The shell stays owned by the fixture's pointer. The false keeps the window from resizing
        // itself to the content, as its bounds are set next.
        window->setContentNonOwned (shell.get(), false);
        window->setBounds (0, 0, 1200, 800);
        window->setVisible (true);
        // Both conditions are needed: isLoading() is also false before a load has begun, and the
        // path shows that this very project has arrived.
        ASSERT_TRUE (pumpMessagesUntil (
            [&]
            {
                return !shell->getProjectController().isLoading()
                       && shell->getStore().getState().filePath == project.getFullPathName();
            }));
        ASSERT_EQ (shell->getStore().getState().tracks.size(), 2u);
    }

    void TearDown() override
    {
        // Null when SetUp() skipped for want of a display.
        if (window != nullptr)
        {
            // Dialogs a failed test left open are dismissed first, and the pump delivers their
            // callbacks while the shell they may refer to still exists.
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            pumpMessages (20);
            // The window must let go of the shell before either is destroyed, as it holds a plain
            // pointer to it.
            window->clearContentComponent();
        }
        window.reset();
        shell.reset();
        // Messages still queued by the closing shell are handled before the base fixture's own
        // teardown.
        pumpMessages (20);
        ShellHomeFixture::TearDown();
    }

    // Changes the second track, "Vox", which the file holds at 0.6. The tests pass values that are
    // exact in binary, such as 0.25 or 0.125, so the saved number can be compared as text; 0.6f
    // widened to double would be about 0.60000002.
    void editSomething (float volume) { shell->getStore().dispatch (VirodadTest::volumeAction (1, volume)); }

    // "Save" as the user gives it; the question it raises, if any.
    Question save()
    {
        shell->saveProject();
        // The result is not asserted, as both outcomes are valid: with no question the whole
        // timeout runs out, and the caller gets a null content.
        pumpMessagesUntil ([] { return openQuestion().content != nullptr; }, 1500);
        return openQuestion();
    }

    // Needs a question whose content is not null. triggerClick() only posts the click, so the pump
    // below is what carries it out; it then waits until the question is gone, so that a following
    // save() cannot find the old one.
    void answer (Question q, bool ok)
    {
        (ok ? q.content->okButton : q.content->cancelButton).triggerClick();
        pumpMessagesUntil ([] { return openQuestion().content == nullptr; }, 3000);
    }

    // Another program writes the file: other text, a later time.
    void writeOutside (const juce::String& text)
    {
        ASSERT_TRUE (project.replaceWithText (text));
        // Set five seconds ahead, so the time differs from the one seen at loading even when the
        // test writes within the same tick of the file system's clock.
        project.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    }
};

TEST_F (ProjectFileOnDisk, ASaveOverAFileChangedOutsideAsksAndCancelKeepsTheirs)
{
    editSomething (0.25f);
    const juce::String theirs = juce::String (projectText).replace ("\"Mine\"", "\"Theirs\"").replace ("97.0", "98.0")
                                + "\n";
    writeOutside (theirs);
    // Read back instead of using the string above, because replaceWithText() may convert line
    // endings, and the check after "Cancel" is for the exact text on disk.
    const auto onDisk = project.loadFileAsString();

    auto q = save();
    ASSERT_NE (q.content, nullptr) << "the save wrote over the outside change without asking";
    EXPECT_EQ (q.title, "Project Changed on Disk");
    EXPECT_TRUE (q.content->message.getText().contains (project.getFullPathName()));
    answer (q, false);
    EXPECT_EQ (project.loadFileAsString(), onDisk);
    // A cancelled save must not count as a save: the edit is still pending, and the next save has
    // to ask again.
    EXPECT_TRUE (shell->getStore().getState().isDirty);

    // Asked again, and this time the user saves over it.
    q = save();
    ASSERT_NE (q.content, nullptr);
    answer (q, true);
    // The saved file is parsed and not compared as text, since the program lays out its JSON in
    // its own way. Index 1 is the edited track.
    const auto ours = juce::JSON::parse (project.loadFileAsString());
    EXPECT_EQ (ours["tracks"][1]["volume"].toString(), "0.25");
    EXPECT_FALSE (shell->getStore().getState().isDirty);

    // The file is now as this program wrote it: the next save asks nothing.
    editSomething (0.5f);
    // A question here would mean that the program still compares the file with what it was at
    // loading, and takes its own write for an outside change.
    q = save();
    EXPECT_EQ (q.content, nullptr);
    EXPECT_EQ (juce::JSON::parse (project.loadFileAsString())["tracks"][1]["volume"].toString(), "0.5");
}

TEST_F (ProjectFileOnDisk, ASaveOverAFileDeletedOutsideSaysSoFirst)
{
    editSomething (0.25f);
    ASSERT_TRUE (project.deleteFile());

    auto q = save();
    ASSERT_NE (q.content, nullptr) << "the deleted file was made again without a word";
    EXPECT_EQ (q.title, "Project File Missing");
    answer (q, false);
    // "Cancel" must not bring the file back, which is also why the second save finds it missing
    // and asks again.
    EXPECT_FALSE (project.exists());

    q = save();
    ASSERT_NE (q.content, nullptr);
    answer (q, true);
    ASSERT_TRUE (project.existsAsFile());
    EXPECT_EQ (juce::JSON::parse (project.loadFileAsString())["tracks"][1]["volume"].toString(), "0.25");
}

// Opened and saved with nothing done outside: no question at all.
TEST_F (ProjectFileOnDisk, AnUntouchedFileIsSavedWithoutAQuestion)
{
    editSomething (0.75f);
    // An empty answer alone could also come from a save that did nothing, so the next check makes
    // sure that the new volume reached the disk.
    EXPECT_EQ (save().content, nullptr);
    EXPECT_EQ (juce::JSON::parse (project.loadFileAsString())["tracks"][1]["volume"].toString(), "0.75");
}

// A project with a second name (a hard link): the save reaches both names,
// which stay one file.
TEST_F (ProjectFileOnDisk, ASaveKeepsAHardLinkToTheProject)
{
    const auto other = home.getChildFile ("also song.kelv");
    // Both names now lead to one inode. A save that wrote a temporary file and renamed it over the
    // project would give "song.kelv" a new inode and leave the old text under the other name.
    ASSERT_EQ (::link (project.getFullPathName().toRawUTF8(), other.getFullPathName().toRawUTF8()), 0);
    editSomething (0.125f);
    EXPECT_EQ (save().content, nullptr);

    // Read through the second name, which the program was never told about.
    EXPECT_EQ (juce::JSON::parse (other.loadFileAsString())["tracks"][1]["volume"].toString(), "0.125");
    EXPECT_EQ (other.loadFileAsString(), project.loadFileAsString());
    struct stat a{}, b{};
    ASSERT_EQ (::stat (project.getFullPathName().toRawUTF8(), &a), 0);
    ASSERT_EQ (::stat (other.getFullPathName().toRawUTF8(), &b), 0);
    EXPECT_EQ (a.st_ino, b.st_ino);
    // Two names on one inode; had the project been replaced by a new file, each would count 1.
    EXPECT_EQ (a.st_nlink, 2u);
    // No temporary file may be left beside the project either.
    EXPECT_EQ (home.findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);
}

// While another project loads, the arrangement takes no pointer input and
// skips its rebuilds; when the load is over it shows the new project's tracks.
TEST_F (ProjectFileOnDisk, TheArrangementRestsDuringALoadAndShowsTheLoadedTracksAfterIt)
{
    const auto other = home.getChildFile ("three.kelv");
    // Three tracks against the two now open, so the track count alone tells whether the
    // arrangement shows the old or the new project. The ids are out of order, and the tracks carry
    // no index.
    ASSERT_TRUE (other.replaceWithText (R"({"version": 1, "global": {"bpm": 88.0}, "nextTrackId": 300,
      "tracks": [{"trackId": 205, "type": 0, "name": "Lead"}, {"trackId": 9, "type": 1, "name": "Bass DI"},
                 {"trackId": 133, "type": 3, "name": "Room"}], "contents": []})"));
    auto& arrangement = shell->getArrangementPanel();
    ASSERT_EQ (arrangement.getTrackCount(), 2);
    ASSERT_FALSE (arrangement.isRefreshSuspended());

    shell->openProjectFile (other);
    // Checked without pumping in between: the load must already be under way when
    // openProjectFile() returns, so the suspended state can be seen before any message could end
    // it.
    ASSERT_TRUE (shell->getProjectController().isLoading());
    EXPECT_TRUE (arrangement.isRefreshSuspended());
    ASSERT_NE (arrangement.getLane (0), nullptr);
    // The lane is still one of the old project's, as rebuilds are put off until the load is over.
    EXPECT_TRUE (arrangement.getLane (0)->isSuspended());

    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            return !shell->getProjectController().isLoading()
                   && shell->getStore().getState().filePath == other.getFullPathName();
        }));
    // The end of the load and the panel's rebuild are separate steps; the pump leaves time for the
    // second.
    pumpMessages (50);
    EXPECT_FALSE (arrangement.isRefreshSuspended());
    EXPECT_EQ (arrangement.getTrackCount(), 3);
    // Index 2 exists only in the new project, so this lane was made after the load and must not
    // have been left suspended.
    ASSERT_NE (arrangement.getLane (2), nullptr);
    EXPECT_FALSE (arrangement.getLane (2)->isSuspended());
}

// Searches depth first, starting with the root itself, and returns the first button with exactly
// this tooltip, or null. The test depends on the tooltip's wording to find the button.
juce::Button* buttonWithTooltip (juce::Component& root, const juce::String& tip)
{
    if (auto* b = dynamic_cast<juce::Button*> (&root); b != nullptr && b->getTooltip() == tip)
        return b;
    for (auto* child : root.getChildren())
        if (auto* found = buttonWithTooltip (*child, tip))
            return found;
    return nullptr;
}

// A clip copied with the Edit menu's "Copy" makes the arrangement's paste
// buttons usable at once: they follow the state's clipboard.
TEST_F (ProjectFileOnDisk, CopyingAClipEnablesTheArrangementsPasteButtons)
{
    const auto other = home.getChildFile ("one clip.kelv");
    ASSERT_TRUE (other.replaceWithText (R"({"version": 1, "global": {"bpm": 120.0}, "nextContentId": 900,
      "tracks": [{"trackId": 52, "type": 0, "name": "Keys", "contentIds": [314]}],
      "contents": [{"id": 314, "trackIndex": 0, "type": 0, "name": "Riff", "startBeat": 4.0, "lengthBeats": 4.0,
                    "notesData": [{"note": 60, "velocity": 100, "start": 0.0, "duration": 1.0}]}]})"));
    shell->openProjectFile (other);
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            return !shell->getProjectController().isLoading()
                   && shell->getStore().getState().filePath == other.getFullPathName();
        }));
    shell->getStore().dispatch (VirodadStore::SelectContentAction{
        314, false, VirodadStore::makeActionUndoInfo ("Select content", false, false)});
    pumpMessages (50);
    auto* paste = buttonWithTooltip (shell->getArrangementPanel(), "Paste clips onto selected track");
    ASSERT_NE (paste, nullptr);
    // The clip is already selected at this point, so a button enabled later can only owe it to the
    // copy and not to the selection.
    ASSERT_FALSE (paste->isEnabled()) << "nothing copied yet";

    ASSERT_TRUE (shell->getMainCommands().execute ("edit.copy").succeeded);
    // Separates two failures: a copy that never reached the state, and a button that does not
    // follow the state.
    ASSERT_EQ (shell->getStore().getState().editorView.clipboardContents.size(), 1u);
    pumpMessages (50);
    EXPECT_TRUE (paste->isEnabled());
}

// A project whose sample file is gone opens, and the window lists the problem.
TEST_F (ProjectFileOnDisk, AProjectWithAMissingSampleOpensAndShowsItsLoadIssues)
{
    const auto other = home.getChildFile ("with sample.kelv");
    // The folder "gone" is never made, so the sample cannot be found.
    ASSERT_TRUE (other.replaceWithText (R"({"version": 1, "global": {"bpm": 100.0},
      "tracks": [{"trackId": 23, "index": 0, "type": 1, "name": "Loops", "contentIds": [77]}],
      "contents": [{"id": 77, "trackIndex": 0, "type": 1, "name": "Break", "startBeat": 0.0, "lengthBeats": 4.0,
                    "lengthIsManual": true, "sampleFilePath": "project:gone/break.wav", "sampleRate": 44100.0}]})"));
    shell->openProjectFile (other);
    // The project has to be in the store first; the list of problems is waited for separately, as
    // it may come up later.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().filePath == other.getFullPathName(); }));

    ProjectLoadErrorsDialog* dialog = nullptr;
    juce::String title;
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            // The assignment inside the condition keeps the dialog for the checks after the wait.
            // Windows with other content set it back to null, so it is only of use once the search
            // has returned true.
            for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
                if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                    if ((dialog = dynamic_cast<ProjectLoadErrorsDialog*> (w->getContentComponent())) != nullptr)
                    {
                        title = w->getName();
                        return true;
                    }
            return false;
        },
        3000));
    EXPECT_EQ (title, "Project Load Issues");
    // One missing file makes one row.
    EXPECT_EQ (dialog->getNumRows(), 1);
    const auto details = dialog->getDetailsView().getText();
    EXPECT_TRUE (details.contains ("Track: Loops\nClip: Break\nFile: ")) << details;
    EXPECT_TRUE (details.contains ("break.wav")) << details;
    // The clip stays in the project although its sample is gone, so saving need not lose it.
    EXPECT_EQ (shell->getStore().getState().contents.count (77), 1u);

    // The table wears the program's dialog colours: its header and its rows.
    juce::TableHeaderComponent themed;
    Virodad::ThemedDialog::styleTableHeader (themed);
    const auto& header = dialog->getTable().getHeader();
    for (const int id : {juce::TableHeaderComponent::backgroundColourId, juce::TableHeaderComponent::textColourId,
                         juce::TableHeaderComponent::highlightColourId})
        EXPECT_EQ (header.findColour (id), themed.findColour (id)) << "header colour " << id;
    // Covers the three cases: row 0 selected, row 1 plain and odd, row 2 plain and even. Rows 1
    // and 2 pass true and false for the alternate shade, as 1 % 2 is 1 and 2 % 2 is 0.
    for (const auto& [row, selected] : {std::pair{0, true}, std::pair{1, false}, std::pair{2, false}})
    {
        juce::Image image (juce::Image::ARGB, 40, 24, true);
        juce::Graphics g (image);
        dialog->paintRowBackground (g, row, 40, 24, selected);
        // The middle of the 40 by 24 image, clear of any line drawn along the edges.
        EXPECT_EQ (image.getPixelAt (20, 12), Virodad::ThemedDialog::rowBackgroundColour (selected, row % 2 == 1))
            << "row " << row;
    }
}
} // namespace

namespace
{
// The program's own message window with that title, if one is open.
Virodad::ThemedDialog::detail::MessageDialogContent* openMessage (const juce::String& title)
{
    // The title is compared as well, since "Save Error" and "Load Error" use the same content
    // type.
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (auto* c = dynamic_cast<Virodad::ThemedDialog::detail::MessageDialogContent*> (w->getContentComponent());
                c != nullptr && w->getName() == title)
                return c;
    return nullptr;
}

// Kept apart from openQuestion(), which knows only the titles for a file changed or missing on
// disk.
Virodad::ThemedDialog::detail::OkCancelDialogContent* openOverwriteQuestion()
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (auto* c = dynamic_cast<Virodad::ThemedDialog::detail::OkCancelDialogContent*> (w->getContentComponent());
                c != nullptr && w->getName() == "File Exists")
                return c;
    return nullptr;
}

// "Save Project As" onto a file that is there asks in the program's own
// question window; "Cancel" leaves the file, "Overwrite" writes the project.
TEST_F (ProjectFileOnDisk, SavingAsOverAnExistingFileAsksInTheProgramsOwnWindow)
{
    const auto other = home.getChildFile ("older take.kelv");
    ASSERT_TRUE (other.replaceWithText ("kept until overwritten"));
    // Stands in for the file chooser and answers at once. The name is given without its extension,
    // so the question about "older take.kelv" also shows that the extension is added before the
    // program looks for an existing file.
    shell->getProjectController().dialogs.runChooser = [&] (juce::FileChooser&, int, std::function<void (const juce::File&)> chosen)
    { chosen (home.getChildFile ("older take")); };
    editSomething (0.25f);

    // "Cancel" has to come first: once "Overwrite" has run, the old text is gone and could no
    // longer be checked.
    for (const bool overwrite : {false, true})
    {
        ASSERT_TRUE (shell->getMainCommands().execute ("file.saveAs").succeeded);
        Virodad::ThemedDialog::detail::OkCancelDialogContent* question = nullptr;
        // The predicate stores what it finds, so the pointer is set when the wait succeeds.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return (question = openOverwriteQuestion()) != nullptr; }, 3000))
            << "no overwrite question";
        EXPECT_EQ (question->message.getText(), "File \"older take.kelv\" exists.\n\nOverwrite?");
        EXPECT_EQ (question->okButton.getButtonText(), "Overwrite");
        EXPECT_EQ (question->cancelButton.getButtonText(), "Cancel");
        (overwrite ? question->okButton : question->cancelButton).triggerClick();
        // Without this wait the second pass could pick up the question that was just answered.
        ASSERT_TRUE (pumpMessagesUntil ([] { return openOverwriteQuestion() == nullptr; }, 3000));
        pumpMessages (10);
        if (!overwrite)
        {
            EXPECT_EQ (other.loadFileAsString(), "kept until overwritten");
        }
    }
    EXPECT_NEAR ((double) juce::JSON::parse (other.loadFileAsString())["tracks"][1]["volume"], 0.25, 1e-6);
    // After the save the new file is the open project, so later saves go there and no longer to
    // "song.kelv".
    EXPECT_EQ (shell->getStore().getState().filePath, other.getFullPathName());
}

// A save that cannot write and a load of a file that is no project say so in
// the program's own message windows, with the reason and one "OK".
TEST_F (ProjectFileOnDisk, ASaveOrLoadThatFailsSaysWhyInTheProgramsOwnWindow)
{
    const auto plain = home.getChildFile ("notes.txt");
    ASSERT_TRUE (plain.replaceWithText ("a file, not a folder"));
    // The chosen path lies beneath a regular file, so it cannot be created whatever rights the
    // user running the test has; a read-only folder would not stop root.
    shell->getProjectController().dialogs.runChooser = [&] (juce::FileChooser&, int, std::function<void (const juce::File&)> chosen)
    { chosen (plain.getChildFile ("mix.kelv")); };
    ASSERT_TRUE (shell->getMainCommands().execute ("file.saveAs").succeeded);
    Virodad::ThemedDialog::detail::MessageDialogContent* message = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (message = openMessage ("Save Error")) != nullptr; }, 3000))
        << "no save error window";
    EXPECT_TRUE (message->message.getText().contains ("mix.kelv")) << message->message.getText();
    EXPECT_EQ (message->okButton.getButtonText(), "OK");
    message->okButton.triggerClick();
    // The first message must be gone before the load is tried, so that only one message window is
    // open at a time.
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMessage ("Save Error") == nullptr; }, 3000));

    const auto broken = home.getChildFile ("broken.kelv");
    // The text breaks off inside the first track, where a value should follow, so it cannot be
    // parsed as JSON.
    ASSERT_TRUE (broken.replaceWithText ("{\"version\": 1, \"tracks\": [ {\"trackId\": "));
    shell->openProjectFile (broken);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (message = openMessage ("Load Error")) != nullptr; }, 5000))
        << "no load error window";
    EXPECT_TRUE (message->message.getText().isNotEmpty());
    EXPECT_EQ (message->okButton.getButtonText(), "OK");
    // The path is still that of the first project, which covers both failures: neither the save to
    // "mix.kelv" nor the broken load may change it.
    EXPECT_EQ (shell->getStore().getState().filePath, project.getFullPathName()) << "the open project stays";
    EXPECT_EQ (shell->getStore().getState().tracks.size(), 2u);
    message->okButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMessage ("Load Error") == nullptr; }, 3000));
}
} // namespace
