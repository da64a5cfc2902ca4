// The grid choices: the arrangement's snap combo gives the state's grid snap
// and both combos' choices are kept in the settings. A grid snap the user
// asked for (a combo or a control command) outlasts a project load and an
// undo step, which bring an older grid snap back with them.

#include "app/settings/SettingsFile.h"
#include "arrangement/view/ArrangementGrid.h"
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ProjectLifecycleController.h"
#include "editors/PianoRollContainer.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"
#include "sync/StateStoreProjectPersistence.h"
#include "support/MessagePump.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

namespace
{
namespace S = VirodadStore;
namespace Arr = Virodad::Arrangement;

// Searches the component tree depth first and knows the combo by its contents: exactly 13 entries,
// with ids 2 and 14 among them. Adding or removing a grid choice therefore means changing this
// test too, or the search returns null.
juce::ComboBox* findArrangementSnapCombo (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            if (box->getNumItems() == 13 && box->indexOfItemId (14) >= 0 && box->indexOfItemId (2) >= 0)
                return box;
        if (auto* found = findArrangementSnapCombo (*child))
            return found;
    }
    return nullptr;
}

// The engine and the device manager are declared before the shell because the shell is built on
// them and must be destroyed first.
class GridSnapChoice : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;
    // The count of grid snap actions seen by the subscription, and the token needed to end that
    // subscription.
    int snapActions = 0, token = 0;

    // Writes the settings before the shell is made, so that the shell starts with them. The text
    // goes into the XML element unescaped and must already be well-formed attributes.
    void start (const juce::String& settingsAttributes = {})
    {
        if (settingsAttributes.isNotEmpty())
        {
            ASSERT_TRUE (Virodad::settingsFile().replaceWithText ("<?xml version=\"1.0\"?>\n<VirodadSettings "
                                                                  + settingsAttributes + "/>\n"));
        }
        shell = VirodadTest::makeShell (engine, devices, true);
        // Subscribing comes after the shell is built, so actions sent during its construction are
        // not counted.
        token = store().subscribeToActions ([this] (const S::Action& a, const S::AppState&, const S::AppState&)
                                            { snapActions += std::holds_alternative<S::SetGridSnapAction> (a) ? 1 : 0; });
    }
    void TearDown() override
    {
        // The store is reached through the shell, and the callback holds this fixture's address,
        // so the subscription has to end before the shell is reset. The null check covers a start
        // that failed before making the shell.
        if (shell != nullptr)
            store().unsubscribeFromActions (token);
        shell.reset();
        ShellHomeFixture::TearDown();
    }
    S::StateStore& store() { return shell->getStore(); }
    double gridSnap() { return store().getState().editorView.gridSnapBeats; }
    juce::ComboBox& arrangementCombo()
    {
        auto* box = findArrangementSnapCombo (shell->getArrangementPanel());
        EXPECT_NE (box, nullptr);
        return *box;
    }
    // The synchronous notification runs the combo's listeners before this returns, so a test can
    // check the state straight away.
    void chooseInArrangement (int id) { arrangementCombo().setSelectedId (id, juce::sendNotificationSync); }
    // Dispatches the new meter and then pumps messages, to let the shell respond before the caller
    // checks the snap.
    void setMeter (int numerator)
    {
        store().dispatch (S::SetTimeSignatureAction{numerator, 4, S::makeActionUndoInfo ("Set time signature", true, false)});
        VirodadTest::pumpMessages (5);
    }
};
} // namespace

TEST (GridSnapIds, EveryIdGivesItsBeats)
{
    struct Row
    {
        int id, beatsPerBar;
        double beats;
    };
    // Id 12 is one bar and takes its length from the meter: 3 beats give 3.0, 7 give 7.0. Id 14
    // gives -1.0, which marks the adaptive grid rather than a length. Ids 0 and 15 lie outside the
    // range and give 0.0, the same as id 1, no snap.
    const Row rows[]{{1, 4, 0.0},         {2, 4, 1.0 / 24.0}, {3, 4, 1.0 / 16.0}, {4, 4, 1.0 / 12.0}, {5, 4, 0.125},
                     {6, 4, 0.25},        {7, 4, 1.0 / 6.0},  {8, 4, 0.25},       {9, 4, 1.0 / 3.0},  {10, 4, 0.5},
                     {11, 4, 1.0},        {12, 3, 3.0},       {12, 7, 7.0},       {13, 4, 2.0},       {14, 4, -1.0},
                     {0, 4, 0.0},         {15, 4, 0.0}};
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ (Arr::snapDivisionToBeats (r.id, r.beatsPerBar), r.beats) << "id " << r.id;
}

TEST_F (GridSnapChoice, TheSavedChoicesSetTheSnapAtStartAndAComboChoiceIsSaved)
{
    // By the table above, id 10 is 0.5 beats and id 6 is 0.25. Different ids for the two combos
    // show that each one reads its own setting.
    start (R"(snapAdaptiveDefaultSeeded="1" arrangementSnapPreset="10" pianoRollSnapPreset="6")");
    EXPECT_DOUBLE_EQ (gridSnap(), 0.5);
    EXPECT_EQ (shell->getArrangementGridChoice(), 10);
    EXPECT_EQ (shell->getPianoRollGridChoice(), 6);
    EXPECT_EQ (shell->getPianoRoll().getSnapCombo().getText(), "1/16");
    EXPECT_DOUBLE_EQ (shell->getPianoRoll().getSnapCombo().getSnapBeats(), 0.25);

    chooseInArrangement (13);
    EXPECT_DOUBLE_EQ (gridSnap(), 2.0);
    // Id 9 is a third of a beat; the state's snap must stay at the arrangement's 2.0.
    shell->getPianoRoll().getSnapCombo().setSelectedId (9, juce::sendNotificationSync); // "1/8T"
    EXPECT_DOUBLE_EQ (gridSnap(), 2.0) << "the piano roll's grid is its own";
    shell->saveSettings();
    const auto saved = Virodad::settingsFile().loadFileAsString();
    EXPECT_TRUE (saved.contains ("arrangementSnapPreset=\"13\"")) << saved;
    EXPECT_TRUE (saved.contains ("pianoRollSnapPreset=\"9\"")) << saved;
}

TEST_F (GridSnapChoice, OneBarFollowsTheMeterAndTheSameChoiceIsSentOnce)
{
    start();
    EXPECT_DOUBLE_EQ (gridSnap(), -1.0); // "Adaptive" by default
    chooseInArrangement (12);
    EXPECT_DOUBLE_EQ (gridSnap(), 4.0);
    // Reset here so that the count covers only what the meter change causes.
    snapActions = 0;
    setMeter (3);
    EXPECT_DOUBLE_EQ (gridSnap(), 3.0);
    const int afterMeter = snapActions;
    // Only a lower bound, as the number of actions for one meter change is not fixed. The exact
    // count is then the reference for the two repeated calls, which must add nothing.
    EXPECT_GE (afterMeter, 1);
    shell->applyGridSnapChoice();
    shell->applyGridSnapChoice();
    EXPECT_EQ (snapActions, afterMeter) << "a choice already in the state is not sent again";

    chooseInArrangement (1);
    EXPECT_DOUBLE_EQ (gridSnap(), 0.0);
    chooseInArrangement (14);
    EXPECT_DOUBLE_EQ (gridSnap(), -1.0);
}

TEST_F (GridSnapChoice, AControlCommandsSnapStaysAndBecomesTheChoice)
{
    start();
    chooseInArrangement (10);
    ASSERT_DOUBLE_EQ (gridSnap(), 0.5);

    // Both id 6 and id 8 stand for 0.25 beats; the choice has to become 6.
    ASSERT_TRUE ((bool) shell->executeControlCommand ("ui.setSnapMode", juce::JSON::parse (R"({"snapBeats": 0.25})"))["ok"]);
    VirodadTest::pumpMessages (5);
    EXPECT_DOUBLE_EQ (gridSnap(), 0.25);
    EXPECT_EQ (shell->getArrangementGridChoice(), 6);
    shell->applyGridSnapChoice();
    EXPECT_DOUBLE_EQ (gridSnap(), 0.25);

    // A step no combo entry has stays as the command set it.
    ASSERT_TRUE ((bool) shell->executeControlCommand ("ui.setSnapMode", juce::JSON::parse (R"({"snapBeats": 0.3})"))["ok"]);
    VirodadTest::pumpMessages (5);
    // The last choice with an entry was id 6. Applying it here would put the snap back to 0.25, so
    // the call must leave 0.3 alone.
    shell->applyGridSnapChoice();
    EXPECT_DOUBLE_EQ (gridSnap(), 0.3);
    setMeter (3); // any later state change
    EXPECT_DOUBLE_EQ (gridSnap(), 0.3);

    // Until the user picks from the combo.
    chooseInArrangement (11);
    EXPECT_DOUBLE_EQ (gridSnap(), 1.0);
}

TEST_F (GridSnapChoice, AnUndoStepKeepsTheChosenGrid)
{
    start();
    // Taken before the track is added, so an equal count later proves that the undo really took
    // place.
    const auto tracks = store().getState().tracks.size();
    S::AddTrackAction add;
    add.trackType = (int)S::TrackState::Type::Audio;
    add.insertIndex = -1;
    add.undo = S::makeActionUndoInfo ("Add track", true, false);
    store().dispatch (add); // its undo entry holds the grid snap of then: Adaptive
    chooseInArrangement (10);
    ASSERT_DOUBLE_EQ (gridSnap(), 0.5);

    store().dispatch (S::UndoAction{});
    VirodadTest::pumpMessages (5);
    EXPECT_EQ (store().getState().tracks.size(), tracks);
    EXPECT_DOUBLE_EQ (gridSnap(), 0.5);
    EXPECT_EQ (shell->getArrangementGridChoice(), 10);
}

TEST_F (GridSnapChoice, AProjectLoadKeepsTheChosenGrid)
{
    start();
    const auto file = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad/Songs/grid.kelv");
    file.getParentDirectory().createDirectory();
    // Saved while the snap is still adaptive, so the project holds -1.0 and differs from the 0.125
    // chosen next. Without that difference the test could not tell a kept choice from a loaded
    // one.
    ASSERT_TRUE (S::StateStoreProjectPersistence::saveProject (file, store().getState(), engine, nullptr).wasOk());
    chooseInArrangement (5);
    ASSERT_DOUBLE_EQ (gridSnap(), 0.125);

    // The var built from this raw pointer takes a counted reference and frees the object, so it
    // needs no delete.
    auto* params = new juce::DynamicObject();
    params->setProperty ("path", file.getFullPathName());
    const auto reply = shell->executeControlCommand ("project.load", juce::var (params));
    ASSERT_TRUE ((bool) reply["ok"]) << juce::JSON::toString (reply);
    // The command's reply can come before the load is complete. Waiting for the file path as well
    // as the loading flag makes sure the state is that of the loaded project.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return !shell->getProjectController().isLoading() && store().getState().filePath == file.getFullPathName(); }));
    VirodadTest::pumpMessages (5);
    EXPECT_DOUBLE_EQ (gridSnap(), 0.125);
    EXPECT_EQ (shell->getArrangementGridChoice(), 5);
}

TEST_F (GridSnapChoice, ThePianoRollTakesOnlyIdsItHas)
{
    start();
    auto& combo = shell->getPianoRoll().getSnapCombo();
    shell->setPianoRollGridChoice (10);
    EXPECT_EQ (combo.getText(), "1/8");
    // Id 8 has a length in the conversion table but no entry in this combo; the others are out of
    // range. Passing such an id straight to a JUCE combo would clear its selection, so each must
    // be turned away with 10 still selected.
    for (int id : {8, 0, 15, -3})
    {
        shell->setPianoRollGridChoice (id);
        EXPECT_EQ (combo.getSelectedId(), 10) << "id " << id;
    }
    // The two special choices are accepted as well: 1 for no snap and 14 for the adaptive grid.
    shell->setPianoRollGridChoice (1);
    EXPECT_DOUBLE_EQ (combo.getSnapBeats(), 0.0);
    shell->setPianoRollGridChoice (14);
    EXPECT_DOUBLE_EQ (combo.getSnapBeats(), -1.0);
}
