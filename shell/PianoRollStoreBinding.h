#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace VirodadStore
{
class StateStore;
}

namespace Virodad
{
class ContentStateApplier;
class PianoRollContainer;

// Records the piano roll's edits in the store: each reported edit becomes one
// notes action under the roll's label, a gesture's transaction one undo step,
// and the roll's selection the clip's stored selection. Nothing is dispatched
// while the roll is being given a state. Message thread only.
class PianoRollStoreBinding
{
public:
    PianoRollStoreBinding (PianoRollContainer& roll, VirodadStore::StateStore& store,
                           std::function<ContentStateApplier*()> applier);
    ~PianoRollStoreBinding();

    bool isTransactionOpen() const noexcept { return transaction != nullptr; }

private:
    void notesChanged();
    void selectionChanged();
    bool applying() const;

    PianoRollContainer& container;
    VirodadStore::StateStore& store;
    std::function<ContentStateApplier*()> applier;
    struct Transaction;
    std::unique_ptr<Transaction> transaction; // open from a gesture's begin to its end
};
} // namespace Virodad
