/*
 * Checks when copies of a CopyOnWrite value share storage and when they part, first on a vector of
 * ints, then on the AppState that a StateStore hands out. Each test compares storage as well as
 * values, since a needless deep copy would show only in the former and a leaked edit only in the
 * latter.
 */
#include "store/StateStore.h"

#include <gtest/gtest.h>

using namespace VirodadStore;

namespace
{
using Numbers = CopyOnWrite<std::vector<int>>;

TEST (CopyOnWrite, CopiesShareUntilOneChanges)
{
    Numbers a (std::vector<int> {1, 2, 3});
    const Numbers b = a;
    EXPECT_TRUE (a.sharesStorageWith (b));
    a[0] = 9;
    EXPECT_FALSE (a.sharesStorageWith (b));
    EXPECT_EQ (b[0], 1);
    EXPECT_EQ (a[0], 9);
    EXPECT_EQ (a, (std::vector<int> {9, 2, 3}));
}

TEST (CopyOnWrite, AReferenceHeldAcrossACopyNeverWritesIntoTheCopy)
{
    Numbers a (std::vector<int> {1, 2, 3});
    auto& first = a[0];
    const Numbers b = a; // a handed out a reference: b takes elements of its own
    first = 7;
    EXPECT_EQ (b[0], 1);
    EXPECT_EQ (a[0], 7);
    EXPECT_EQ (b.storageToken(), b.storageToken());
    EXPECT_EQ (a.storageToken(), nullptr) << "edits open";

    // Closes the edit opened by a[0], so the next copy shares again and the token is no longer
    // null.
    a.releaseEdits();
    const Numbers c = a;
    EXPECT_TRUE (c.sharesStorageWith (a));
    EXPECT_NE (a.storageToken(), nullptr);
}

TEST (CopyOnWrite, TheStoreSharesWhatAnActionLeftAlone)
{
    StateStore store;
    auto state = makeDefaultAppState (3);
    ContentState clip;
    clip.id = 5;
    clip.trackIndex = 0;
    state.contents[5] = clip;
    state.tracks[0].contentIds = {5};
    store.replaceState (state, true);

    // Held by value, so it must keep volume 1.0 while the store moves on.
    const auto before = store.getState();
    ASSERT_TRUE (before.contents.sharesStorageWith (store.getState().contents));
    SetTrackVolumeAction volume;
    volume.trackIndex = 1;
    volume.volume = 0.25f;
    volume.undo = makeActionUndoInfo ("Set volume", true, false);
    store.dispatch (volume);
    EXPECT_TRUE (store.getState().contents.sharesStorageWith (before.contents));
    EXPECT_FLOAT_EQ (store.getState().tracks[1].volume, 0.25f);
    EXPECT_FLOAT_EQ (before.tracks[1].volume, 1.0f);

    // Undo brings the volume back without giving contents storage of its own.
    store.dispatch (UndoAction {});
    EXPECT_FLOAT_EQ (store.getState().tracks[1].volume, 1.0f);
    EXPECT_TRUE (store.getState().contents.sharesStorageWith (before.contents));
}
} // namespace
