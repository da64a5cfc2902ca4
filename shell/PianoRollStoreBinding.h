#pragma once

#include "editors/PianoRollNotes.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <set>

namespace VirodadStore
{
class StateStore;
}

namespace Virodad
{
class ContentStateApplier;
class PianoRollContainer;

// Records the piano roll's edits in the store: each reported edit becomes one
// notes action under the roll's label (notes drawn or pasted past a looped
// clip's loop also grow the loop, in the same step), a gesture's transaction one undo step,
// and the roll's selection the clip's stored selection. Nothing is dispatched
// while the roll is being given a state. Message thread only.
class PianoRollStoreBinding
{
public:
    PianoRollStoreBinding (PianoRollContainer& roll, VirodadStore::StateStore& store,
                           std::function<ContentStateApplier*()> applier);
    ~PianoRollStoreBinding();

    bool isTransactionOpen() const noexcept { return transaction != nullptr; }

    // An edit while the roll shows no clip: the shell may make one from the
    // notes (its own undo step); without the hook the edit stays in the roll.
    std::function<void (const PianoRollNoteList&)> onNotesWithoutClip;
    // After an edit of the shown clip went to the store.
    std::function<void (juce::int64 contentId)> onNotesCommitted;

private:
    void notesChanged();
    void selectionChanged();
    bool applying() const;

    PianoRollContainer& container;
    VirodadStore::StateStore& store;
    std::function<ContentStateApplier*()> applier;
    // The container's own selection handler (its lanes and buttons follow the
    // selection); the binding runs it first and puts it back when it goes.
    std::function<void (const std::set<int>&)> containerSelectionChanged;
    struct Transaction;
    std::unique_ptr<Transaction> transaction; // open from a gesture's begin to its end
};
} // namespace Virodad
