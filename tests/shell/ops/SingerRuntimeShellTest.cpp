// The shell's side of the local singing runtime: the eight callbacks it hands
// the controller, driven the way the controller drives them, and the
// "Preparing SoulX Singer" overlay with its Cancel.

#include "editors/PianoRollContainer.h"
#include "shell/ops/OpsShellFixture.h"

#include "ml/singer/SingerPhonemes.h"
#include "ml/singer/SoulXLocalRuntimeController.h"
#include "ml/stems/StemSeparationController.h"
#include "rack/RackTabComponent.h"
#include "shell/ClipMoveController.h"
#include "shell/EffectSelectionHost.h"
#include "shell/LoadingOverlay.h"
#include "shell/ops/SingerRenderWorkerState.h"
#include "theme/ThemePalette.h"
#include "widgets/DialogTestWindows.h"
#include "widgets/ThemedDialogContents.h"

#include <gtest/gtest.h>

namespace
{
using OkCancel = Virodad::ThemedDialog::detail::OkCancelDialogContent;

// Adds a list of the messages the shell would show and short ways to the runtime controller.
// callbacks() returns a reference into the controller's own state, so tests call the very
// functions that the shell installed.
class SingerRuntimeShell : public VirodadTest::OpsShellFixture
{
protected:
    std::vector<std::pair<juce::String, juce::String>> messages;
    void SetUp() override
    {
        OpsShellFixture::SetUp();
        // Catches title and text in order, so a test can compare exactly what was shown.
        shell->shellMessageHook = [this] (const juce::String& t, const juce::String& m) {
            messages.push_back ({t, m});
        };
        // A real size gives the overlay an area to be laid out in and the screenshot something to
        // show.
        shell->setSize (1200, 800);
    }
    Virodad::SoulXLocalRuntimeController& runtime() { return *shell->getSoulXRuntime(); }
    Virodad::SoulXLocalRuntimeController::Callbacks& callbacks() { return runtime().getState()->callbacks; }
};

TEST_F (SingerRuntimeShell, EveryCallbackReachesItsPartOfTheShell)
{
    auto& cb = callbacks();
    // Calling an empty std::function throws, so a callback that was not installed ends the test
    // here with a clear failure.
    ASSERT_TRUE (cb.pythonExecutable && cb.setStatusText && cb.showMessage && cb.askOkCancel && cb.showProgress &&
                 cb.hideProgress && cb.stateChanged && cb.isShuttingDown);
    EXPECT_EQ (cb.pythonExecutable(), shell->findPythonExecutable());
    cb.setStatusText ("Installing SoulX Singer...");
    EXPECT_EQ (shell->getStatusLabel().getText(), "Installing SoulX Singer...");
    cb.showMessage ("SoulX Singer", "The runtime could not be installed.");
    EXPECT_EQ (messages, (std::vector<std::pair<juce::String, juce::String>>{
                             {"SoulX Singer", "The runtime could not be installed."}}));
    EXPECT_FALSE (cb.isShuttingDown());

    std::vector<bool> answers;
    // The question does not block: the answer comes through the function passed in, and the dialog
    // is looked for only after messages have been pumped.
    cb.askOkCancel (
        "Install SoulX Singer", "Download it now?", [&answers] (bool ok) { answers.push_back (ok); }, "Download",
        "Not now");
    VirodadTest::pumpMessages (20);
    auto* question = DialogTest::lastOpened<OkCancel>();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->okButton.getButtonText(), "Download");
    EXPECT_EQ (question->cancelButton.getButtonText(), "Not now");
    // The click is posted as well, so the answer is waited for. Comparing the whole list then
    // shows that it came exactly once.
    question->okButton.triggerClick();
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !answers.empty(); }, 3000));
    EXPECT_EQ (answers, std::vector<bool>{true});

    // State changed: the singer's status is refreshed into the shell and the piano roll.
    shell->getPianoRoll().setSingerStatus (true, "stale");
    // The piano roll was given "stale" as its text just before, so the new text can only come from
    // this call.
    cb.stateChanged();
    EXPECT_FALSE (shell->isSingerAvailable()) << "this build renders no singing voice";
    EXPECT_EQ (shell->getSingerStatusText(), Virodad::checkCmuDictResource());
    EXPECT_EQ (shell->getPianoRoll().getSingerStatusText(), Virodad::checkCmuDictResource());
}

// The voice box follows the probe: without a voice bank its voices are
// disabled, and the robot voice needs the pronouncing dictionary.
TEST_F (SingerRuntimeShell, AProbeWithoutAVoiceBankDisablesItsVoicesInTheVoiceBox)
{
    // Item texts are read by index from 0, but items are enabled by id, which here starts at 1.
    // "Robot" at index 7 is therefore id 8, and ids 1 to 7 are the voices of the bank.
    auto& box = shell->getPianoRoll().getVoiceBox();
    ASSERT_GE (box.getNumItems(), 8);
    ASSERT_EQ (box.getItemText (7), "Robot");
    callbacks().stateChanged();
    EXPECT_FALSE (box.isItemEnabled (1)) << "a voice of the bank";
    EXPECT_FALSE (box.isItemEnabled (7)) << "the last voice of the bank";
    // The dictionary check returns an empty text when nothing is wrong, so the robot voice is
    // expected to be enabled exactly then.
    EXPECT_EQ (box.isItemEnabled (8), Virodad::checkCmuDictResource().isEmpty()) << "the robot voice";
}

TEST_F (SingerRuntimeShell, TheOverlayCancelsAnInstallationOnceAndHides)
{
    // The palette is shared, so it is reset to keep colours set by an earlier test out of the
    // screenshot.
    ThemePalette::resetToDefaultsForTesting();
    auto& cb = callbacks();
    // A negative value stands for unknown progress: the overlay then reports no progress while its
    // bar stays at 0.
    cb.showProgress ("Checking the runtime...", -1.0);
    auto* overlay = shell->getProgressOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getTitleText(), "Preparing SoulX Singer");
    EXPECT_EQ (overlay->getStatusText(), "Checking the runtime...");
    EXPECT_TRUE (overlay->hasNoProgress()) << "unknown progress";
    EXPECT_DOUBLE_EQ (overlay->getProgress(), 0.0) << "a fresh show starts the bar at 0";
    EXPECT_FALSE (overlay->cancelButton.isVisible()) << "nothing is installing or starting";

    // Set by hand, so that the controller takes an installation to be running and offers Cancel,
    // with nothing really being downloaded.
    runtime().getState()->installing = true;
    // Goes through the controller this time and not straight to the callback, and must reach the
    // overlay that is already showing.
    runtime().reportStatus ("Downloading model (1.2 GB)...", 0.4);
    EXPECT_EQ (overlay->getStatusText(), "Downloading model (1.2 GB)...");
    EXPECT_DOUBLE_EQ (overlay->getProgress(), 0.4);
    EXPECT_TRUE (overlay->cancelButton.isVisible());
    EXPECT_TRUE (overlay->cancelButton.isEnabled());
    VirodadTest::pumpMessages (150); // the bar catches up on its own timer
    DialogTest::saveScreenshot (*shell, "soulx_overlay");

    overlay->cancelButton.triggerClick();
    // The click arrives with the messages. The flag is what a running installation would look at,
    // and the texts checked next are set along with it.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([this] { return runtime().isCancelRequested(); }, 3000));
    EXPECT_EQ (shell->getStatusLabel().getText(), "Cancelling SoulX Singer setup...");
    EXPECT_EQ (overlay->getStatusText(), "Cancelling installation...");
    EXPECT_TRUE (overlay->cancelButton.isVisible());
    // The button stays visible but disabled while the cancel is pending, so it cannot be asked for
    // twice.
    EXPECT_FALSE (overlay->cancelButton.isEnabled()) << "one cancel per installation";
    // Emptied first, so that any text set by the second cancel would show.
    shell->getStatusLabel().setText ({}, juce::dontSendNotification);
    runtime().cancel();
    EXPECT_TRUE (shell->getStatusLabel().getText().isEmpty()) << "a second cancel says nothing";

    // Hiding also puts the overlay back for its next use: the button has its plain text again and
    // no longer holds this installation's cancel action.
    cb.hideProgress();
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_EQ (overlay->cancelButton.getButtonText(), "Cancel");
    EXPECT_FALSE (overlay->onCancel) << "its cancel action is forgotten";
    // Lowered again, so that the shell is not taken down with an installation marked as running.
    runtime().getState()->installing = false;
}

TEST_F (SingerRuntimeShell, CallbacksOutlivingTheShellDoNothing)
{
    // Holding the state keeps it alive past the shell, as a worker that is still running would.
    const auto state = runtime().getState();
    auto cb = state->callbacks; // copies, as a late worker would hold them
    shell.reset();
    // With the shell gone the answer turns to true, which tells a late worker to give up. The
    // calls below must each notice the same thing for themselves and return without touching the
    // shell.
    EXPECT_TRUE (cb.isShuttingDown());
    EXPECT_EQ (cb.pythonExecutable(), juce::File());
    cb.setStatusText ("late");
    cb.showMessage ("late", "late");
    cb.showProgress ("late", 0.5);
    cb.hideProgress();
    cb.stateChanged();
    bool asked = false;
    // The question is dropped without an answer: its function is not even called with false, so a
    // caller cannot count on hearing back once the shell is gone.
    cb.askOkCancel (
        "late", "late", [&asked] (bool) { asked = true; }, "OK", "Cancel");
    // Gives a dialog that was wrongly posted the chance to open before the checks.
    VirodadTest::pumpMessages (20);
    EXPECT_FALSE (asked);
    EXPECT_EQ (DialogTest::lastOpened<OkCancel>(), nullptr);
    EXPECT_TRUE (messages.empty());
}
} // namespace

TEST_F (SingerRuntimeShell, TheRenderWorkerStateIsMadeOnceAndEmpty)
{
    // The state is shared between the shell and its workers, so a second request must return the
    // same object and not a new one with models of its own.
    const auto state = shell->getSingerRenderWorkerState();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state, shell->getSingerRenderWorkerState()) << "made once, not per request";
    // Asking for the state loads nothing: environment, options and sessions are all still null.
    EXPECT_EQ (state->models.env, nullptr);
    EXPECT_EQ (state->models.options, nullptr);
    for (auto* session : state->models.sessions)
        EXPECT_EQ (session, nullptr);
    // A worker's copy outlives the shell; releasing it with nothing set needs no runtime.
    shell.reset();
    // The test's copy is the only one left, so the shell has released its own share and nothing
    // else holds on to it.
    EXPECT_EQ (state.use_count(), 1);
}

// The singer's dictionary comes from the shell's resources folder, the one the
// loose images come from: a folder that only holds the singer's files is passed
// over, and found once it holds an image.
TEST_F (SingerRuntimeShell, TheSingersDictionaryIsReadFromTheImagesResourcesFolder)
{
    // Only the unique path is taken from this. The test makes a directory there and removes the
    // whole tree itself at the end.
    const juce::TemporaryFile temp;
    const auto work = temp.getFile();
    const auto resources = work.getChildFile ("Resources");
    ASSERT_TRUE (resources.getChildFile ("ai_singer").createDirectory());
    // An invented word, so that finding it can only mean that this very file was read.
    ASSERT_TRUE (resources.getChildFile ("ai_singer/dsdict-en.yaml")
                     .replaceWithText ("- {grapheme: \"zorblatt\", phonemes: [z, ao, r]}\n"));
    // The working directory belongs to the whole process. It is where the search for the resources
    // folder gets to this one, so it is saved here and must be put back.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (work.setAsCurrentWorkingDirectory());

    const auto withoutImage = Virodad::loadSingerDictionary();
    EXPECT_EQ (withoutImage->count ("zorblatt"), 0u) << "a folder without images is no resources folder";
    // The name is enough: the file holds three letters and no picture, yet the folder now counts
    // as one with images.
    ASSERT_TRUE (resources.getChildFile ("icon.png").replaceWithText ("png"));
    // The same call now gives another result, so neither the folder nor the dictionary is
    // remembered from the first one.
    const auto withImage = Virodad::loadSingerDictionary();
    EXPECT_EQ (withImage->count ("zorblatt"), 1u);

    // Left before it is deleted, because some systems refuse to remove a directory that is a
    // process's current one.
    previous.setAsCurrentWorkingDirectory();
    work.deleteRecursively();
}
