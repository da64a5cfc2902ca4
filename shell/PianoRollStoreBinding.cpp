/*
 * Takes over the roll's edit, undo and selection callbacks and turns them into store actions. A
 * gesture opens a transaction, the reports inside it dispatch into that transaction, and the
 * gesture's end closes it. Reports that arrive while the applier is putting a state into the roll
 * are ignored, which keeps the store from being written by its own echo. The handlers capture this
 * object, so the roll must still exist when the binding is destroyed.
 */
#include "shell/PianoRollStoreBinding.h"

#include "editors/PianoRollContainer.h"
#include "shell/ContentStateApplier.h"
#include "shell/ops/PianoRollCommit.h"
#include "store/StateStore.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/reducer/LoopHoldingNotes.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
// Holds the store's scoped transaction behind a pointer, so the header needs only a forward
// declaration; destroying it ends the scope.
struct PianoRollStoreBinding::Transaction
{
    Transaction (VirodadStore::StateStore& s, const juce::String& label) : scope (s, label) {}
    VirodadStore::StateStore::ScopedTransaction scope;
};

PianoRollStoreBinding::PianoRollStoreBinding (PianoRollContainer& rollContainer, VirodadStore::StateStore& s,
                                              std::function<ContentStateApplier*()> contentApplier)
    : container (rollContainer), store (s), applier (std::move (contentApplier))
{
    auto& roll = container.getRoll();
    roll.onNotesChanged = [this] { notesChanged(); };
    roll.onBeginUndoTransaction = [this] (const juce::String& label)
    {
        // A second begin inside an open gesture is ignored: the first label and the one
        // transaction stay.
        if (!applying() && transaction == nullptr)
            transaction = std::make_unique<Transaction> (store, label);
    };
    roll.onEndUndoTransaction = [this] { transaction.reset(); };
    containerSelectionChanged = roll.onSelectionChanged;
    roll.onSelectionChanged = [this] (const std::set<int>& selected)
    {
        // The container's handler runs even while a state is being applied; only the store side is
        // skipped then.
        if (containerSelectionChanged)
            containerSelectionChanged (selected);
        selectionChanged();
    };
}

PianoRollStoreBinding::~PianoRollStoreBinding()
{
    auto& roll = container.getRoll();
    // These handlers would otherwise call into a destroyed object. The container's selection
    // handler goes back in place.
    roll.onNotesChanged = nullptr;
    roll.onBeginUndoTransaction = nullptr;
    roll.onEndUndoTransaction = nullptr;
    roll.onSelectionChanged = containerSelectionChanged;
}

bool PianoRollStoreBinding::applying() const
{
    const auto* a = applier ? applier() : nullptr;
    return a != nullptr && a->isApplyingState();
}

void PianoRollStoreBinding::notesChanged()
{
    auto& roll = container.getRoll();
    // The label is fetched before the early returns, so that the call is made for ignored reports
    // too.
    const juce::String label = roll.takePendingUndoLabel();
    if (applying())
        return;
    if (container.getContent() == 0)
    {
        if (onNotesWithoutClip)
            onNotesWithoutClip (roll.getNotes());
        return;
    }
    VirodadStore::SetContentNotesAction action;
    action.contentId = container.getContent();
    action.notesData = storedNotesValue (roll.getNotes());
    action.undo = VirodadStore::makeActionUndoInfo (label.isNotEmpty() ? label : juce::String ("Edit notes"), true, true);
    // Notes drawn or pasted past a looped clip's loop would never be heard:
    // the loop grows to hold them, in the same undo step.
    const bool addsNotes = label == "Add Note" || label == "Paste Notes";
    // The old notes are copied out before the dispatch, because the loop calculation below
    // compares them with the new ones.
    const auto* before = store.getState().findContent (action.contentId);
    const auto notesBefore = before != nullptr ? before->notesData : juce::var();
    std::unique_ptr<Transaction> step;
    // An open gesture already groups both actions; only without one is a transaction needed here.
    if (addsNotes && transaction == nullptr)
        step = std::make_unique<Transaction> (store, label);
    // The state this makes shows what the roll already shows.
    if (auto* a = applier ? applier() : nullptr)
        a->suppressNextRefresh = true;
    store.dispatch (action);
    // The clip is looked up again after the dispatch, so the loop is worked out from the updated
    // state.
    if (const auto* clip = store.getState().findContent (action.contentId); addsNotes && clip != nullptr)
    {
        const double loop = VirodadStore::loopLengthHoldingAddedNotes (*clip, notesBefore, action.notesData);
        // If a 4-beat loop has to become 8, a second action goes out; a result of 4 sends nothing,
        // and the tolerance ignores rounding differences.
        if (std::abs (loop - clip->loopLengthBeats) > 1.0e-9)
            store.dispatch (VirodadStore::SetContentLoopAction{
                action.contentId, loop, true, VirodadStore::makeActionUndoInfo ("Set clip loop", true, false)});
    }
    // The local step is closed before the hook runs, so whatever the hook dispatches does not join
    // it.
    step.reset();
    if (onNotesCommitted)
        onNotesCommitted (action.contentId);
}

void PianoRollStoreBinding::selectionChanged()
{
    if (applying() || container.getContent() == 0)
        return;
    const auto& picked = container.getRoll().getSelectedNotes();
    std::vector<int> selected (picked.begin(), picked.end());
    // The same notes picked again, in any order, are no new step.
    const auto* stored = store.getState().findContent (container.getContent());
    // A clip the store does not know has nowhere to keep a selection, so nothing is dispatched.
    if (stored == nullptr || stored->selectedNoteIndices == selected)
        return;
    VirodadStore::SetContentSelectedNotesAction action;
    action.contentId = container.getContent();
    action.selectedNoteIndices = std::move (selected);
    // An undo step of its own, so Ctrl+Z brings a lost selection back; a run of clicks merges.
    action.undo = VirodadStore::makeActionUndoInfo ("Select notes", true, true);
    store.dispatch (action);
}
} // namespace Virodad
