/*
 * Checks that a mirror of the store's loop and metronome flags calls a button callback once at
 * construction and afterwards only when that flag changes. Real actions are dispatched into a
 * StateStore, and the values the callbacks receive are collected in lists. A change made on the
 * message thread shows at once, while one from another thread waits until messages are pumped.
 */
#include "shell/TransportToggleMirror.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
VirodadStore::ActionUndoInfo step (const char* label) { return VirodadStore::makeActionUndoInfo (label, true, false); }

// Keeps the values in order of arrival, so one comparison checks both how often a callback ran and
// with what.
struct Shown
{
    std::vector<bool> loop, metronome;
};

// Both callbacks hold a reference to shown, so it must outlive the mirror. The tests declare it
// first, which destroys it last.
std::unique_ptr<TransportToggleMirror> makeMirror (VirodadStore::StateStore& store, Shown& shown)
{
    return std::make_unique<TransportToggleMirror> (
        store, [&shown] (bool on) { shown.loop.push_back (on); }, [&shown] (bool on) { shown.metronome.push_back (on); });
}
} // namespace

TEST (TransportToggleMirror, SetsAButtonOnlyWhenItsFlagMoved)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VirodadStore::StateStore store;
    Shown shown;
    auto mirror = makeMirror (store, shown);
    // The flags at construction are shown once.
    EXPECT_EQ (shown.loop, std::vector<bool> ({false}));
    EXPECT_EQ (shown.metronome, std::vector<bool> ({false}));

    store.dispatch (VirodadStore::SetLoopEnabledAction{true, step ("Toggle loop")});
    store.dispatch (VirodadStore::SetMetronomeAction{true, 0.5f, step ("Set metronome")});
    store.dispatch (VirodadStore::SetLoopEnabledAction{true, step ("Toggle loop")}); // no move: no call
    EXPECT_EQ (shown.loop, std::vector<bool> ({false, true}));
    EXPECT_EQ (shown.metronome, std::vector<bool> ({false, true}));

    // Undo is a change from elsewhere like any other.
    store.dispatch (VirodadStore::UndoAction{});
    // The undo reverts the metronome, so the repeated loop dispatch left no undo step above it.
    EXPECT_EQ (shown.metronome, std::vector<bool> ({false, true, false}));
    EXPECT_EQ (shown.loop.size(), 2u);
}

TEST (TransportToggleMirror, AChangeFromAnotherThreadArrivesOnTheMessageThreadAndNotAfterTheEnd)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VirodadStore::StateStore store;
    Shown shown;
    auto mirror = makeMirror (store, shown);
    std::thread remote ([&] { store.dispatch (VirodadStore::SetLoopEnabledAction{true, step ("Toggle loop")}); });
    remote.join();
    EXPECT_EQ (shown.loop.size(), 1u); // posted, not yet run
    VirodadTest::pumpMessagesUntil ([&] { return shown.loop.size() == 2; }, 2000);
    EXPECT_EQ (shown.loop, std::vector<bool> ({false, true}));

    // A change posted just before the mirror goes is dropped.
    std::thread late ([&] { store.dispatch (VirodadStore::SetMetronomeAction{true, 0.5f, step ("Set metronome")}); });
    late.join();
    // The mirror goes while its message is still queued; pumping afterwards gives that message its
    // chance to run.
    mirror.reset();
    VirodadTest::pumpMessages (20);
    EXPECT_EQ (shown.metronome, std::vector<bool> ({false}));
}
