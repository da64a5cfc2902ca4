// The grid choices of the arrangement's snap combo and the piano roll's grid
// combo: the arrangement's gives the state's grid snap, both are saved in the
// settings. The grid snap is a view setting (no undo entry, not in the
// project file), so the user's last explicit choice holds: a control command
// that sets a grid snap becomes the choice, while a load or an undo step,
// which restore a grid snap of their own, are brought back to it.

#include "shell/AppShell.h"
#include "shell/state/WindowOps.h"
#include "app/settings/SettingsFile.h"
#include "store/StateStore.h"
#include "shell/state/GridSnapState.h"
#include "editors/PianoRollContainer.h"

#include "arrangement/view/ArrangementGrid.h"
#include "store/ActionUndoInfo.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/dispatch/TypedDispatch.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/state/ViewOps.h"

#include <cmath>

// The grid snap's own steps, which only this file calls.
namespace
{
struct GridSnapTag;
}
template <>
struct AppShell::Steps<GridSnapTag>
{
    static void adoptCommandGridSnap (AppShell& shell, double snapBeats);
};

namespace
{
namespace Arr = Virodad::Arrangement;

bool sameBeats (double a, double b) { return std::abs (a - b) <= 1e-9; }
// "1/1": one bar of the song's signature in beats.
double songBarBeats (const VirodadStore::ProjectState& p) { return Arr::oneBarBeats (p.beatsPerBar, p.beatUnit, p.meterPoints); }
} // namespace

void ShellWindowOps::wireGridSnapChoices (AppShell& shell)
{
    shell.gridSnap->arrangementGridChoice = shell.values.arrangementSnapPreset;
    shell.gridSnap->pianoRollGridChoice = shell.values.pianoRollSnapPreset;
    {
        const juce::ScopedValueSetter<bool> own (shell.gridSnap->applyingGridSnapChoice, true);
        shell.arrangementPanel->setGridSnapBeats (Arr::snapDivisionToBeats (
            shell.gridSnap->arrangementGridChoice, songBarBeats (shell.store.getState().project)));
    }
    shell.arrangementPanel->onGridChoiceChanged = [&shell]
    {
        ShellViewOps::readGridCombos (shell);
        shell.applyGridSnapChoice();
    };
    auto& combo = shell.pianoRoll.getSnapCombo();
    combo.onSnapChanged = [&shell, inner = combo.onSnapChanged] (double beats)
    {
        if (inner)
            inner (beats);
        if (shell.gridSnap->applyingGridSnapChoice)
            return; // the shell's own selection
        ShellViewOps::readGridCombos (shell);
        shell.applyGridSnapChoice();
    };
    // Every applied grid snap action that the shell did not send itself.
    shell.gridSnap->gridSnapActionToken = shell.store.subscribeToActions (
        [&shell] (const VirodadStore::Action& action, const VirodadStore::AppState&, const VirodadStore::AppState& after)
        {
            if (shell.gridSnap->applyingGridSnapChoice || !std::holds_alternative<VirodadStore::SetGridSnapAction> (action))
                return;
            if (juce::MessageManager::existsAndIsCurrentThread())
                AppShell::Steps<GridSnapTag>::adoptCommandGridSnap (shell, after.editorView.gridSnapBeats);
        });
    shell.applyGridSnapChoice();
}

int AppShell::getPianoRollGridChoice() const { return pianoRoll.getSnapCombo().getSelectedId(); }

void ShellViewOps::readGridCombos (AppShell& shell)
{
    const int arrangement = shell.getArrangementGridChoice();
    if (arrangement != shell.gridSnap->arrangementGridChoice)
        shell.gridSnap->commandGridSnapBeats.reset();
    shell.gridSnap->arrangementGridChoice = arrangement;
    shell.gridSnap->pianoRollGridChoice = shell.getPianoRollGridChoice();
}

void AppShell::Steps<GridSnapTag>::adoptCommandGridSnap (AppShell& shell, double snapBeats)
{
    const double beatsPerBar = songBarBeats (shell.store.getState().project);
    // The arrangement's combo sent it when its entry has these beats ("1/1" and
    // "1/4" are both one beat in 1/4); otherwise the first entry that has them.
    const int shown = shell.getArrangementGridChoice();
    const int id = sameBeats (Arr::snapDivisionToBeats (shown, beatsPerBar), snapBeats)
                       ? shown
                       : Arr::gridIdForBeats (snapBeats, beatsPerBar);
    if (id != 0)
    {
        shell.gridSnap->arrangementGridChoice = id;
        shell.gridSnap->commandGridSnapBeats.reset();
    }
    else
        shell.gridSnap->commandGridSnapBeats = snapBeats;
}

// The grid choices (shell/ops/AppShellGridSnap.cpp): the arrangement's
// choice gives the state's grid snap, the piano roll's its own combo.
// Called after every state change the shell applies and when a combo changes.
void AppShell::applyGridSnapChoice()
{
    const auto& state = store.getState();
    const double x = gridSnap->commandGridSnapBeats.value_or (
        Arr::snapDivisionToBeats (gridSnap->arrangementGridChoice, songBarBeats (state.project)));
    const juce::ScopedValueSetter<bool> own (gridSnap->applyingGridSnapChoice, true);
    if (!sameBeats (state.editorView.gridSnapBeats, x))
        VirodadStore::dispatchSetGridSnapAction (
            store, {x, VirodadStore::makeActionUndoInfo ("Set grid snap", false, false)});
    setPianoRollGridChoice (gridSnap->pianoRollGridChoice);
}

// Selects the id in the piano roll's grid combo; ids without a step are ignored.
void AppShell::setPianoRollGridChoice (int id)
{
    auto& combo = pianoRoll.getSnapCombo();
    // Id 8 has a step but no entry: selecting it would leave the combo blank.
    if ((Arr::snapDivisionToBeats (id, 4) > 0.0 || id == 1 || id == 14) && combo.indexOfItemId (id) >= 0)
        combo.setSelectedId (id, juce::sendNotificationSync);
}
