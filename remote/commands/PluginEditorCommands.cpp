/*
 * Answers remote calls about open plug-in editors and about the parameters of the instrument
 * hosted on a track. Opening or closing an editor ends by running the state command, so the caller
 * sees what the host reports afterwards. The parameter commands go through withParameters, which
 * settles the track, has the host look up the instrument and runs a callback on it; what the
 * callback returns becomes the reply. Parameter indexes are checked inside that callback, because
 * the count is known only there. The plug-in name comes from the store instead and needs no hosted
 * instrument.
 */
#include "remote/commands/PluginEditorCommands.h"

#include "Common/PluginDisplayName.h"
#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"
#include "remote/ControlTargets.h"

namespace Virodad
{
namespace
{
// Limits the track index in the parameter commands, which ask the host without looking at the
// store's track list: 127 is passed on, 128 is INVALID_TRACK.
constexpr int engineTrackSlots = 128;
// Longer parameter names are cut to this many characters in replies, not refused.
constexpr int maxNameLength = 64;

// Effects are listed by uid, although setEditorOpen takes a slot index; a client has to match the
// two through the track's effect list.
juce::var editorState (ControlCommandHost& host)
{
    const auto open = host.getOpenPluginEditors();
    juce::Array<juce::var> instruments, effects;
    for (const auto index : open.instrumentTracks)
        instruments.add (index);
    for (const auto& [trackIndex, uid] : open.effectEditors)
    {
        // DynamicObject is reference-counted: the juce::var made from it below takes ownership, so
        // there is no delete.
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("trackIndex", trackIndex);
        entry->setProperty ("effectUid", uid);
        effects.add (juce::var (entry));
    }
    auto* data = new juce::DynamicObject();
    data->setProperty ("openInstrumentTrackIndices", instruments);
    data->setProperty ("openEffectEditors", effects);
    data->setProperty ("instrumentEditorCount", instruments.size());
    data->setProperty ("effectEditorCount", effects.size());
    return juce::var (data);
}

// Track, value, type and, for effects, slot are all checked before the host is asked to open or
// close anything, so a refused call changes nothing.
juce::var setEditorOpen (ControlCommandExecutor& executor, const juce::var& params)
{
    auto& host = executor.getHost();
    const auto& state = host.getControlStore().getState();
    const auto index = resolveControlTrackIndex (state, params, host.getSelectedTrackIndex());
    if (index < 0 || index >= static_cast<int> (state.tracks.size()))
        return makeControlError ("INVALID_TRACK", "trackIndex is out of range");
    bool open = false;
    if (! readBoolValueParam (params, open))
        return makeControlError ("INVALID_PARAM", "value must be bool");

    // A call without a type means the instrument editor. Trimming and lower-casing let " Effect "
    // match too.
    const auto typeValue = readControlParam (params, "type", "instrument");
    const auto type = typeValue.toString().trim().toLowerCase();
    if (type == "instrument")
    {
        host.setInstrumentEditorOpen (index, open);
    }
    else if (type == "effect")
    {
        double slot = 0.0;
        if (! readStrictNumber (params, "slotIndex", slot))
            return makeControlError ("INVALID_PARAM", "slotIndex is required for effect editors");
        const auto& effects = state.tracks[static_cast<size_t> (index)].effects;
        // The range is tested on the double, before the cast drops any fraction: with two effects,
        // 1.7 selects slot 1 and 2.0 is refused.
        if (slot < 0.0 || slot >= static_cast<double> (effects.size()))
            return makeControlError ("INVALID_SLOT", "slotIndex is out of range");
        // The host is given the uid, not the slot, so an effect without one can't be addressed.
        const auto uid = effects[static_cast<size_t> (slot)].uid;
        if (uid.isEmpty())
            return makeControlError ("INVALID_SLOT", "effect has no uid");
        host.setEffectEditorOpen (index, uid, open);
    }
    else
    {
        return makeControlError ("INVALID_PARAM", "type must be instrument or effect");
    }
    // Running the registered command builds the reply from the host's list of open editors, not
    // from what was asked for.
    return executor.execute ("plugin.editor.getState", {});
}

// Only the wording differs between callers; the codes INVALID_TRACK and NO_PLUGIN stay the same.
// Passing {} gives these default texts.
struct ParameterMessages
{
    juce::String noTrack {"No valid track"};
    juce::String noPlugin {"No instrument plugin loaded"};
};

// Runs body on the hosted instrument of the "trackIndex" track, or answers why not.
template <typename Body>
juce::var withParameters (ControlCommandHost& host, const juce::var& params, const ParameterMessages& messages, Body body)
{
    // The range test below comes after the fallback, so that it covers the selected index as well
    // as a given one.
    auto index = readLooseInt (params, "trackIndex", -1);
    if (index < 0)
        index = host.getSelectedTrackIndex();
    if (index < 0 || index >= engineTrackSlots)
        return makeControlError ("INVALID_TRACK", messages.noTrack);
    // Filled by the callback through a reference and read right after the lookup, so the host has
    // to run the callback before it returns. An error made by body also travels this way, with the
    // lookup still counting as found.
    juce::var reply;
    const auto lookup = host.withHostedInstrumentParameters (index, [&] (HostedParameters& parameters)
                                                             { reply = body (parameters, index); });
    if (lookup != HostedInstrumentLookup::found)
        return makeControlError ("NO_PLUGIN", messages.noPlugin);
    return reply;
}

// A strict "paramIndex" inside the list, or the error.
bool readParamIndex (const juce::var& params, const HostedParameters& parameters, int& index, juce::var& error)
{
    // When this returns false, error holds the finished reply and index is unchanged. With 10
    // parameters, 0 to 9 pass and 10 is INVALID_SLOT.
    double value = 0.0;
    if (! readStrictNumber (params, "paramIndex", value))
    {
        error = makeControlError ("INVALID_PARAM", "paramIndex is required");
        return false;
    }
    if (value < 0.0 || value >= static_cast<double> (parameters.count()))
    {
        error = makeControlError ("INVALID_SLOT", "paramIndex out of range");
        return false;
    }
    index = static_cast<int> (value);
    return true;
}

juce::var setParameter (HostedParameters& parameters, const juce::var& params, int trackIndex)
{
    double slot = 0.0, value = 0.0;
    if (! readStrictNumber (params, "slot", slot))
        return makeControlError ("INVALID_PARAM", "slot must be numeric");
    if (! readStrictNumber (params, "value", value))
        return makeControlError ("INVALID_PARAM", "value must be numeric");
    // Parameter values run from 0 to 1, so 1.5 is set as 1 and not refused.
    const auto limited = juce::jlimit (0.0f, 1.0f, static_cast<float> (value));
    const auto count = parameters.count();
    // Tested before the slot, so that an instrument without parameters gets its own error instead
    // of INVALID_SLOT.
    if (count <= 0)
        return makeControlError ("NO_PARAMETERS", "Selected plugin has no parameters");
    // 0-based first; a 1-based slot number up to the count is taken too.
    const auto asIndex = static_cast<juce::int64> (slot);
    // The 0-based reading wins wherever it fits. With 8 parameters, slot 3 is index 3, slot 8
    // falls through to index 7, and slot 9 is refused.
    int index = -1;
    if (asIndex >= 0 && asIndex < count)
        index = static_cast<int> (asIndex);
    else if (asIndex - 1 >= 0 && asIndex - 1 < count)
        index = static_cast<int> (asIndex - 1);
    else
        return makeControlError ("INVALID_SLOT", "slot is out of range");
    // An index below the count may still have no parameter behind it, so this comes before the
    // value is set and the name is read.
    if (! parameters.exists (index))
        return makeControlError ("INVALID_SLOT", "parameter at slot is null");
    parameters.setNotifying (index, limited);

    auto* data = new juce::DynamicObject();
    data->setProperty ("trackIndex", trackIndex);
    data->setProperty ("paramIndex", index);
    data->setProperty ("paramName", parameters.name (index).substring (0, maxNameLength));
    // This is the clamped value that was sent, not one read back from the plug-in.
    data->setProperty ("value", static_cast<double> (limited));
    return makeControlResult (juce::var (data));
}
} // namespace

void addPluginEditorCommands (ControlCommandExecutor& executor)
{
    auto& host = executor.getHost();

    executor.add ("plugin.editor.getState", [&host] (const ControlCall&) { return makeControlResult (editorState (host)); });
    // Captures the executor rather than the host, because setEditorOpen runs a second command
    // through it.
    executor.add ("plugin.editor.setOpen", [&executor] (const ControlCall& call) { return setEditorOpen (executor, call.params); });

    executor.add ("plugin.getParamCount", [&host] (const ControlCall& call)
    {
        return withParameters (host, call.params, {}, [] (HostedParameters& parameters, int)
        {
            auto* data = new juce::DynamicObject();
            data->setProperty ("count", parameters.count());
            return makeControlResult (juce::var (data));
        });
    });

    executor.add ("plugin.getParamName", [&host] (const ControlCall& call)
    {
        return withParameters (host, call.params, {}, [&call] (HostedParameters& parameters, int)
        {
            juce::var error;
            int index = 0;
            if (! readParamIndex (call.params, parameters, index, error))
                return error;
            auto* data = new juce::DynamicObject();
            data->setProperty ("name", parameters.name (index).substring (0, maxNameLength));
            data->setProperty ("paramIndex", index);
            return makeControlResult (juce::var (data));
        });
    });

    executor.add ("plugin.getParamValue", [&host] (const ControlCall& call)
    {
        return withParameters (host, call.params, {}, [&call] (HostedParameters& parameters, int)
        {
            juce::var error;
            int index = 0;
            if (! readParamIndex (call.params, parameters, index, error))
                return error;
            auto* data = new juce::DynamicObject();
            data->setProperty ("value", parameters.value (index));
            data->setProperty ("paramIndex", index);
            return makeControlResult (juce::var (data));
        });
    });

    executor.add ("plugin.getPluginName", [&host] (const ControlCall& call)
    {
        const auto& state = host.getControlStore().getState();
        auto index = readLooseInt (call.params, "trackIndex", -1);
        if (index < 0)
            index = host.getSelectedTrackIndex();
        // Bounded by the store's track count, not by engineTrackSlots, because the index is used
        // on state.tracks below.
        if (index < 0 || index >= static_cast<int> (state.tracks.size()))
            return makeControlError ("INVALID_TRACK", "No valid track");
        const auto& track = state.tracks[static_cast<size_t> (index)];
        auto* data = new juce::DynamicObject();
        // The internal instrument id wins over a plug-in path. A track with neither gets an empty
        // name in a successful reply.
        data->setProperty ("name", track.internalInstrumentId.isNotEmpty() ? track.internalInstrumentId
                                   : track.instrumentPluginPath.isNotEmpty() ? displayNameFromPluginPath (track.instrumentPluginPath)
                                                                             : juce::String());
        return makeControlResult (juce::var (data));
    });

    executor.add ("plugin.setParam", [&host] (const ControlCall& call)
    {
        const ParameterMessages messages {"No focused track for plugin parameter update", "No instrument plugin loaded on selected track"};
        // The callback receives the index that withParameters settled on, so the reply names the
        // right track even if the call gave none.
        return withParameters (host, call.params, messages, [&call] (HostedParameters& parameters, int index)
                               { return setParameter (parameters, call.params, index); });
    });
}
} // namespace Virodad
