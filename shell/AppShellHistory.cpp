#include "engine/HostedPluginLookup.h"
#include "plugins/PluginGestureUndo.h"
#include "shell/AppShell.h"

namespace
{
Virodad::PluginGestureUndo::ProcessorResolver hostedProcessorsOf (const HostAudioProcessor& engine)
{
    return [&engine] (int track, bool instrument, int slot)
    { return resolveHostedProcessor (engine, track, instrument, slot); };
}

juce::int64 newestUndoTime (const VirodadStore::StateStore& store)
{
    const auto undos = store.getUndoHistory();
    return undos.empty() ? 0 : undos.back().timeMs;
}

juce::int64 nextRedoTime (const VirodadStore::StateStore& store)
{
    const auto redos = store.getRedoHistory();
    return redos.empty() ? 0 : redos.back().timeMs;
}
} // namespace

bool AppShell::performUndo()
{
    auto& gestures = Virodad::PluginGestureUndo::instance();
    if (gestures.canUndo() && (!store.canUndo() || gestures.peekUndoSerial() > newestUndoTime (store)))
        return gestures.undo (hostedProcessorsOf (engine));
    if (!store.canUndo())
        return false;
    store.dispatch (VirodadStore::UndoAction{});
    return true;
}

bool AppShell::performRedo()
{
    auto& gestures = Virodad::PluginGestureUndo::instance();
    if (gestures.canRedo() && (!store.canRedo() || gestures.peekRedoSerial() < nextRedoTime (store)))
        return gestures.redo (hostedProcessorsOf (engine));
    if (!store.canRedo())
        return false;
    store.dispatch (VirodadStore::RedoAction{});
    return true;
}

void AppShell::navigateToHistoryEvent (const Virodad::HistoryEvent& event)
{
    if (navigatingHistory)
        return;
    const juce::ScopedValueSetter<bool> busy (navigatingHistory, true);

    auto& gestures = Virodad::PluginGestureUndo::instance();
    const Virodad::HistoryWalkHost host{store,
                                        [&gestures] { return gestures.canUndo(); },
                                        [&gestures] { return gestures.canRedo(); },
                                        [&gestures] { return gestures.peekUndoSerial(); },
                                        [&gestures] { return gestures.peekRedoSerial(); },
                                        [this] { return performUndo(); },
                                        [this] { return performRedo(); },
                                        [this] { store.rewindToInitialState (savedBaseline); }};
    Virodad::walkHistoryToEvent (event, host);

    const auto& shown = event.isInitialState ? savedBaseline : store.getState();
    if (stateListener != nullptr)
        if (auto& sync = stateListener->getSyncHolder(); sync != nullptr)
            sync->syncToEngine (shown, {}, false, false);
    refreshRackViews (store.getState());
    updateToolbarFromState (store.getState());
}
