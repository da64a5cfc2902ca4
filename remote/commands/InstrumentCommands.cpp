/*
 * Loads and edits a track's instrument and lists the instruments and plug-ins to choose from.
 * Loading goes through store actions, while a state edit of a built-in instrument touches both the
 * host, which is asked for the current state, and the store, which records the change. Handlers
 * that need a built-in instrument are wrapped by onBuiltIn, which resolves the track and asks the
 * host if one is there before the body runs. Calls that only open a menu or show a wire go to the
 * host and dispatch nothing.
 */
#include "remote/commands/InstrumentCommands.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"
#include "remote/ControlSnapshots.h"
#include "remote/ControlTargets.h"
#include "store/ActionUndoInfo.h"
#include "store/actions/InstrumentAndEffectSlotActions.h"
#include "store/actions/TrackActions.h"
#include "store/dispatch/TypedDispatch.h"

namespace Virodad
{
namespace
{
using namespace VirodadStore;

// The resolved track index, or -1 with the error written.
int resolveTrack (ControlCommandHost& host, const juce::var& params, juce::var& error)
{
    const auto& state = host.getControlStore().getState();
    const auto index = resolveControlTrackIndex (state, params, host.getSelectedTrackIndex());
    if (index < 0 || index >= static_cast<int> (state.tracks.size()))
    {
        error = makeControlError ("INVALID_TRACK", "trackIndex is out of range");
        return -1;
    }
    return index;
}

// Looks the track up anew, so after a dispatch it describes the changed track. It does no range
// check: index must come from resolveTrack.
juce::var trackSummary (ControlCommandHost& host, int index)
{
    return trackSummaryToVar (host.getControlStore().getState().tracks[static_cast<size_t> (index)], index);
}

// A handler on a track that holds a built-in instrument.
template <typename Body>
ControlCommandExecutor::Handler onBuiltIn (ControlCommandHost& host, Body body)
{
    return [&host, body] (const ControlCall& call) -> juce::var
    {
        juce::var error;
        const auto index = resolveTrack (host, call.params, error);
        if (index < 0)
            return error;
        // The host is asked, not the store, so a track passes only if the host reports an id for
        // it. A track with a plug-in and no such id gets NO_PLUGIN.
        if (host.getInternalInstrumentId (index).isEmpty())
            return makeControlError ("NO_PLUGIN", "No internal instrument loaded on this track");
        return body (call.params, index);
    };
}

juce::var listInstruments (ControlCommandHost& host)
{
    juce::Array<juce::var> list;
    for (const auto& entry : host.listInternalInstruments())
    {
        auto* item = new juce::DynamicObject();
        item->setProperty ("id", entry.id);
        item->setProperty ("name", entry.name);
        list.add (juce::var (item));
    }
    auto* data = new juce::DynamicObject();
    data->setProperty ("count", list.size());
    data->setProperty ("instruments", list);
    return makeControlResult (juce::var (data));
}

juce::var loadInstrument (ControlCommandHost& host, const juce::var& params)
{
    juce::var error;
    const auto index = resolveTrack (host, params, error);
    if (index < 0)
        return error;
    juce::String id;
    if (! readStrictText (params, "instrumentId", id))
        return makeControlError ("INVALID_PARAM", "instrumentId is required");
    // Also the test that the id is known: no default state means an unregistered id, and the call
    // ends before the track is touched.
    const auto initial = host.makeDefaultInternalInstrumentState (id);
    if (! initial.has_value())
        return makeControlError ("INVALID_PARAM", "instrumentId is not registered");

    // Two separate actions, each with its own undo info: the instrument goes in first, then the
    // track is armed, whatever its armed state was.
    auto& store = host.getControlStore();
    dispatchLoadInternalInstrumentAction (store, {index, id, *initial, makeActionUndoInfo ("Load internal instrument", true, false)});
    dispatchSetTrackArmedAction (store, {index, true, makeActionUndoInfo ("Arm track", true, false)});
    return makeControlResult (trackSummary (host, index));
}

// Given keys replace, the others stay.
juce::var mergedState (const juce::var& current, const juce::var& changes)
{
    // Builds a new object, so the properties of current stay as they are. The merge is one level
    // deep: {a: 1, b: {x: 1, y: 2}} with {b: {x: 5}} gives {a: 1, b: {x: 5}}, without y. A current
    // that isn't an object counts as empty.
    auto* merged = new juce::DynamicObject();
    if (auto* object = current.getDynamicObject())
        for (const auto& property : object->getProperties())
            merged->setProperty (property.name, property.value);
    // There is no null check, so changes must hold an object; "internal.instrument.setState" tests
    // that before it calls.
    for (const auto& property : changes.getDynamicObject()->getProperties())
        merged->setProperty (property.name, property.value);
    return juce::var (merged);
}
} // namespace

void addInstrumentCommands (ControlCommandExecutor& executor)
{
    auto& host = executor.getHost();

    executor.add ("internal.instrument.list", [&host] (const ControlCall&) { return listInstruments (host); });
    executor.add ("internal.instrument.load", [&host] (const ControlCall& call) { return loadInstrument (host, call.params); });

    executor.add ("internal.instrument.setState", onBuiltIn (host, [&host] (const juce::var& params, int index)
    {
        const auto changes = readControlParamVar (params, "state");
        if (changes.getDynamicObject() == nullptr || changes.isArray())
            return makeControlError ("INVALID_PARAM", "state must be an object");
        // The host gets the merged state first. The store then records what the host returns, not
        // the merge result itself, so the two agree even if the host adjusts a value.
        host.setInternalInstrumentState (index, mergedState (host.getInternalInstrumentState (index), changes));
        dispatchSetInternalInstrumentStateAction (host.getControlStore(),
                                                  {index, host.getInternalInstrumentState (index),
                                                   makeActionUndoInfo ("Update internal instrument", true, true)});
        // Comes after the new state is in place; refreshed any earlier, the controls could show
        // the old one.
        host.refreshInstrumentPanelControls (index);
        host.reshowTutorialPanel();
        return makeControlResult();
    }));

    executor.add ("internal.instrument.getState", onBuiltIn (host, [&host] (const juce::var&, int index)
    {
        auto* data = new juce::DynamicObject();
        data->setProperty ("trackIndex", index);
        data->setProperty ("instrumentId", host.getInternalInstrumentId (index));
        // The same getter that setState merges onto, so a client sees the base to which its next
        // partial change will apply.
        data->setProperty ("state", host.getInternalInstrumentState (index));
        return makeControlResult (juce::var (data));
    }));

    executor.add ("internal.instrument.setModulators", onBuiltIn (host, [&host] (const juce::var& params, int index)
    {
        const auto modulators = readControlParamVar (params, "modulators");
        // The array is passed on whole, with no merge like the one in setState, so a client sends
        // the full list and not just the modulator it changed.
        if (! modulators.isArray())
            return makeControlError ("INVALID_PARAM", "modulators must be an array");
        host.closeAllPopupMenus();
        dispatchSetInstrumentModulatorStateAction (host.getControlStore(),
                                                   {index, modulators, makeActionUndoInfo ("Update instrument modulator", true, true)});
        // With neither option given, the host is called with open as true and expandSlot as -1.
        host.showInstrumentModulators (index, modulators, readLooseBool (params, "open", true), readLooseInt (params, "expandSlot", -1));
        host.reshowTutorialPanel();
        return makeControlResult();
    }));

    executor.add ("internal.instrument.modulatorTypeMenu", onBuiltIn (host, [&host] (const juce::var& params, int index)
    {
        // A call without slot means slot 0, here and in showModulatorWire, where show is true by
        // default.
        host.showModulatorTypeMenu (index, readLooseInt (params, "slot", 0));
        return makeControlResult();
    }));

    executor.add ("internal.instrument.ambient.themeMenu", [&host] (const ControlCall&)
    {
        // Takes no track and isn't wrapped by onBuiltIn: the host's answer alone decides, and
        // false is reported as the panel not being open.
        if (! host.showAmbientThemeMenu())
            return makeControlError ("NO_PLUGIN", "Ambient instrument panel is not open");
        return makeControlResult();
    });

    executor.add ("internal.instrument.showModulatorWire", onBuiltIn (host, [&host] (const juce::var& params, int index)
    {
        host.setModulatorWireVisible (index, readLooseInt (params, "slot", 0), readLooseBool (params, "show", true));
        return makeControlResult();
    }));

    executor.add ("plugin.db.list", [&host] (const ControlCall& call)
    {
        // A type that isn't a string is treated like a missing one: both pass an empty string to
        // the host.
        const auto type = readControlParamVar (call.params, "type");
        return makeControlResult (pluginDatabaseListToVar (host.listPluginDatabase (type.isString() ? type.toString() : juce::String())));
    });

    executor.add ("plugin.loadInstrument", [&host] (const ControlCall& call)
    {
        juce::var error;
        const auto index = resolveTrack (host, call.params, error);
        if (index < 0)
            return error;
        juce::String path;
        // The choice follows presence, so "path" is used when both names are given, as in the
        // effect loads. An unusable "path" is an error even if "pluginPath" is good.
        if (! readStrictText (call.params, hasControlParam (call.params, "path") ? "path" : "pluginPath", path))
            return makeControlError ("INVALID_PARAM", "path is required");
        const auto uid = readControlParamVar (call.params, hasControlParam (call.params, "uid") ? "uid" : "pluginUniqueId");
        // An absent uid is allowed and becomes 0 below, but one that is present and not numeric is
        // refused, not read as 0.
        if (! uid.isVoid() && ! isNumericValue (uid))
            return makeControlError ("INVALID_PARAM", "uid must be numeric");
        // The cast keeps the low 32 bits, so an id sent as 4294967295 is looked up as -1, matching
        // how the effect loads wrap theirs.
        const auto uniqueId = uid.isVoid() ? 0 : static_cast<int> (jsonNumberToInt64 (uid));
        // Only what the database lists is ever opened.
        juce::String name;
        if (! host.findPluginInDatabase (path, uniqueId, false, name))
            return makeControlError ("NO_PLUGIN", "the plug-in is not in the plug-in database: " + path);
        // Unlike the built-in load, no arm action follows. The summary is read after the dispatch,
        // so it describes the track with the new instrument.
        dispatchLoadInstrumentAction (host.getControlStore(), {index, path, uniqueId, makeActionUndoInfo ("Load instrument", true, false)});
        return makeControlResult (trackSummary (host, index));
    });
}
} // namespace Virodad
