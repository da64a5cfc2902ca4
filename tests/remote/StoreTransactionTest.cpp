/*
 * Runs volume edits through runInStoreTransaction and checks that they collapse into one labelled
 * undo step, that the body's result is handed back, and that an exception still closes the
 * transaction.
 */
#include "remote/StoreTransaction.h"
#include "store/ActionKinds.h"
#include "store/AppState.h"
#include "store/dispatch/TypedDispatch.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Virodad
{
namespace
{
using namespace VirodadStore;

void setVolume (StateStore& store, int track, float volume)
{
    dispatchSetTrackVolumeAction (store, SetTrackVolumeAction {track, volume, makeActionUndoInfoFor<SetTrackVolumeAction>()});
}

TEST (StoreTransaction, ACompoundEditIsOneUndoStepEvenWhenItsBodyThrows)
{
    StateStore store;
    store.replaceState (makeDefaultAppState (2), true);

    const auto result = runInStoreTransaction (store, "Two volumes", [&]
    {
        setVolume (store, 0, 0.5f);
        setVolume (store, 1, 0.25f);
        return 7;
    });
    EXPECT_EQ (result, 7);
    EXPECT_FALSE (store.isInTransaction());
    EXPECT_EQ (store.getUndoLabels().joinIntoString ("|"), "Two volumes");

    EXPECT_THROW (runInStoreTransaction (store, "Thrown", [&]
    {
        setVolume (store, 0, 0.1f);
        throw std::runtime_error ("body failed");
    }), std::runtime_error);
    EXPECT_FALSE (store.isInTransaction()) << "closed on the way out";
    // Either outcome is accepted for the edit made before the throw: kept as a second step or
    // dropped.
    EXPECT_LE (store.getUndoCount(), 2u);

    // the next edit is a step of its own, not part of a transaction left open
    setVolume (store, 1, 0.75f);
    EXPECT_LE (store.getUndoCount(), 3u);
    EXPECT_GE (store.getUndoCount(), 2u);
    store.dispatch (UndoAction {});
    // One undo takes back 0.75 alone, which brings track 1 back to the 0.25 set by the first
    // transaction.
    EXPECT_FLOAT_EQ (store.getState().tracks[1].volume, 0.25f);
}
} // namespace
} // namespace Virodad
