/*
 * Registers the commands for playback, recording, loop, metronome, count-in, tuning fork and
 * tempo. Two adapters shape many of the handlers: withBool checks a boolean "value" first, acting
 * runs a body that takes no parameters. Starting playback, loop, metronome and tempo are
 * dispatched to the store, whereas stopping, recording, count-in and the tuning fork go through
 * the host. Toggle commands flip the current state, so repeating one undoes it, while the matching
 * set commands can be repeated with the same value.
 */
#include "remote/commands/TransportCommands.h"
#include "remote/ControlStateTopics.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"
#include "remote/ControlSnapshots.h"
#include "store/ActionUndoInfo.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/dispatch/TypedDispatch.h"

#include <cmath>

namespace Virodad
{
namespace
{
using namespace VirodadStore;

// Runs body (value) when "value" is a JSON boolean.
template <typename Body>
ControlCommandExecutor::Handler withBool (Body body)
{
    // The body returns nothing, so once the value is accepted the reply is success, even if the
    // body finds there is nothing to change.
    return [body] (const ControlCall& call) -> juce::var
    {
        bool value = false;
        if (! readBoolValueParam (call.params, value))
            return makeControlError ("INVALID_PARAM", "value must be bool");
        body (value);
        return makeControlResult();
    };
}

// Wraps a body that needs no input; the call's parameters are ignored and the reply is plain
// success.
template <typename Body>
ControlCommandExecutor::Handler acting (Body body)
{
    return [body] (const ControlCall&) -> juce::var
    {
        body();
        return makeControlResult();
    };
}

void play (StateStore& store) { dispatchPlayAction (store, {makeActionUndoInfo ("Play", false, false)}); }

void setLoop (StateStore& store, bool enabled)
{
    dispatchSetLoopEnabledAction (store, {enabled, makeActionUndoInfo ("Toggle loop", true, false)});
}

void setMetronome (StateStore& store, bool enabled)
{
    // The action carries the volume together with the switch, so the current volume is read and
    // sent back unchanged. Any other number here would alter the volume on each toggle.
    dispatchSetMetronomeAction (store, {enabled, store.getState().project.metronomeVolume,
                                        makeActionUndoInfo ("Set metronome", true, false)});
}
} // namespace

void addTransportCommands (ControlCommandExecutor& executor)
{
    auto& host = executor.getHost();
    auto& store = host.getControlStore();
    // A function instead of a stored reference, so each handler reads the project as it is when
    // the command runs. It captures only the store by reference, and handlers copy it, so it may
    // be used after this function returns.
    const auto project = [&store]() -> const ProjectState& { return store.getState().project; };

    executor.add ("transport.getState", [&host] (const ControlCall&)
    {
        return makeControlResult (transportStateToVar (host.getControlStore().getState(), transportFactsOf (host)));
    });

    executor.add ("transport.start", acting ([&store] { play (store); }));
    executor.add ("transport.setPlaying", withBool ([&host, &store] (bool value)
    {
        // Asking for true while playing does nothing, unlike "transport.start", which dispatches
        // each time. False is passed to the host even when playback is already stopped.
        if (! value)
            host.stopPlaybackLater();
        else if (! store.getState().transport.playing)
            play (store);
    }));
    executor.add ("transport.stop", acting ([&host] { host.stopPlaybackLater(); }));
    executor.add ("transport.setRecording", withBool ([&host, &store] (bool value)
    {
        // The host offers a toggle, so it may be called for true only when not recording;
        // otherwise a repeated true would flip the state. For false, a running count-in is tested
        // as well, because the recording flag alone would miss it.
        const auto recording = store.getState().transport.recording;
        if (value && ! recording)
            host.toggleRecordingWithCountInLater();
        else if (! value && (recording || host.isCountingIn()))
            host.stopPlaybackLater();
    }));

    executor.add ("transport.loop.toggle", acting ([&store, project] { setLoop (store, ! project().isLoopingEnabled); }));
    executor.add ("transport.setLoopEnabled", withBool ([&store, project] (bool value)
    {
        // A repeated value is dropped here, so it dispatches no action and adds no "Toggle loop"
        // undo info.
        if (value != project().isLoopingEnabled)
            setLoop (store, value);
    }));
    executor.add ("transport.setLoopRange", [&store] (const ControlCall& call)
    {
        double start = 0.0;
        double end = 0.0;
        if (! readStrictNumber (call.params, "startBeat", start) || ! readStrictNumber (call.params, "endBeat", end))
            return makeControlError ("INVALID_PARAM", "startBeat and endBeat must be numeric");
        // Both ends must pass before anything is dispatched, so one bad beat leaves the old loop
        // range whole.
        if (! isTimelineBeat (start) || ! isTimelineBeat (end))
            return offTimelineBeat ("startBeat and endBeat");
        dispatchSetLoopRangeAction (store, {start, end, 0, makeActionUndoInfo ("Set loop range", true, false)});
        return makeControlResult();
    });

    executor.add ("transport.metronome.toggle", acting ([&store, project] { setMetronome (store, ! project().metronomeEnabled); }));
    executor.add ("transport.setMetronomeEnabled", withBool ([&store, project] (bool value)
    {
        if (value != project().metronomeEnabled)
            setMetronome (store, value);
    }));

    // Count-in is kept by the host, not the store, so no undo info goes with it.
    executor.add ("transport.countIn.toggle", acting ([&host] { host.setCountInEnabled (! host.isCountInEnabled()); }));
    executor.add ("transport.setCountInEnabled", withBool ([&host] (bool value) { host.setCountInEnabled (value); }));

    executor.add ("tuningFork.toggle", acting ([&host] { host.setTuningForkActive (! host.isTuningForkActive()); }));
    executor.add ("tuningFork.setActive", withBool ([&host] (bool value)
    {
        if (value != host.isTuningForkActive())
            host.setTuningForkActive (value);
    }));
    executor.add ("tuningFork.getState", [&host] (const ControlCall&)
    {
        auto* data = new juce::DynamicObject();
        data->setProperty ("active", host.isTuningForkActive());
        // The frequency is reported whether or not the fork is sounding.
        data->setProperty ("frequency", host.getTuningForkFrequency());
        return makeControlResult (juce::var (data));
    });

    executor.add ("transport.setTempo", [&store, &host] (const ControlCall& call)
    {
        double bpm = 0.0;
        if (! readStrictNumber (call.params, "bpm", bpm))
            return makeControlError ("INVALID_PARAM", "bpm must be numeric");
        // A finite tempo is held to 20 .. 300; an infinite one is no tempo at all.
        if (! std::isfinite (bpm))
            return makeControlError ("INVALID_PARAM", "bpm must be a finite number");
        // Copied before the dispatch and compared after it, so clips are refitted only when the
        // stored tempo really changed. At 300, a request for 500 is clamped to 300 and triggers no
        // refit. This relies on the store being up to date when the dispatch returns.
        const auto before = store.getState().project.bpm;
        dispatchSetBpmAction (store, {juce::jlimit (20.0, 300.0, bpm), makeActionUndoInfo ("Set BPM", true, true)});
        if (store.getState().project.bpm != before)
            host.fitClipsToNewTempo();
        return makeControlResult();
    });
}
} // namespace Virodad
