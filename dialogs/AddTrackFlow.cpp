/*
 * Turns the record from the add-track form into a track by dispatching store actions and calling
 * the shell's services. addTrackFromConfig asks for room, works out the index the new row will
 * have and runs buildTrack inside one transaction. buildTrack adds the track, then sets it up by
 * that index through the small helpers. The index is not read back after the add, so the code
 * relies on the new track landing at the end.
 */
#include "dialogs/AddTrackFlow.h"

#include "Common/PluginDisplayName.h"
#include "store/dispatch/TypedDispatch.h"

namespace Virodad
{
namespace S = VirodadStore;

namespace
{
S::ActionUndoInfo step (const char* label)
{
    return S::makeActionUndoInfo (label, true, false);
}

// A palette colour is stored by its position, any other as eight upper-case hex digits with alpha
// first. The padding counts when alpha is small: 0x00ff8800 prints as "ff8800" and is stored as
// "00FF8800".
void applyAddTrackColour (S::StateStore& store, int index, juce::Colour colour,
                          const std::array<juce::Colour, 12>& palette)
{
    S::SetTrackColorAction a;
    a.trackIndex = index;
    a.colorIndex = -1;
    // The first equal position: a theme may repeat a colour.
    for (int i = 0; i < 12 && a.colorIndex < 0; ++i)
        if (palette[(size_t)i].getARGB() == colour.getARGB())
            a.colorIndex = i;
    if (a.colorIndex < 0)
        a.customColor = juce::String::toHexString ((juce::int64)colour.getARGB()).paddedLeft ('0', 8).toUpperCase();
    a.undo = step ("Set track color");
    store.dispatch (a);
}

// The first target goes out as a Set and the rest as Adds on top of it: {7, 9} becomes Set 7, then
// Add 9. An empty list sends nothing, so the track keeps the routing it has.
void applyAddTrackOutputs (S::StateStore& store, int index, const std::vector<juce::int64>& targets)
{
    if (targets.empty())
        return;
    S::SetEffectOutputBusAction first;
    first.trackIndex = index;
    first.targetTrackId = targets.front();
    first.undo = step ("Set effect output bus");
    store.dispatch (first);
    for (size_t i = 1; i < targets.size(); ++i)
    {
        S::AddEffectOutputBusTargetAction more;
        more.trackIndex = index;
        more.targetTrackId = targets[i];
        more.undo = step ("Add effect output bus target");
        store.dispatch (more);
    }
}

void rename (S::StateStore& store, int index, const juce::String& name)
{
    S::SetTrackNameAction a;
    a.trackIndex = index;
    a.name = name;
    a.undo = step ("Rename track");
    S::dispatchSetTrackNameAction (store, a);
}

void buildTrack (const AddTrackDialog::TrackConfig& c, const AddTrackServices& s, int index)
{
    auto& store = *s.store;
    if (c.trackType == 3)
    {
        S::AddTrackAction add;
        add.trackType = 3;
        add.insertIndex = -1;
        add.trackId = store.nextEntityId();
        add.colorIndex = -1;
        add.undo = step ("Add track");
        S::dispatchAddTrackAction (store, add);
        if (s.notifyNewTrackHidden)
            s.notifyNewTrackHidden (3);
    }
    else if (s.addArrangementTrack)
        s.addArrangementTrack (c.trackType);

    // The preset is loaded first so that the name, custom colour and edited outputs are written
    // over what it brought. Outputs the user left alone are not sent. The early return skips the
    // input, instrument and MIDI steps, which belong to manual mode.
    if (c.mode == 1)
    {
        if (s.loadTrackPreset)
            s.loadTrackPreset (index, c.presetFile);
        const auto name = c.name.isNotEmpty() ? c.name : c.presetFile.getFileNameWithoutExtension();
        if (name.isNotEmpty())
            rename (store, index, name);
        if (c.customColour)
            applyAddTrackColour (store, index, c.colour, s.palette);
        if (c.outputsEdited)
            applyAddTrackOutputs (store, index, c.outputTargets);
        return;
    }

    // Stays false while the name is empty or still the default, such as "Audio 3" for type 1 at
    // index 2. The instrument branches below may then name the track after its instrument.
    bool named = false;
    if (c.name.isNotEmpty() && c.name != shellDefaultTrackName (c.trackType, index))
    {
        rename (store, index, c.name);
        named = true;
    }
    if (c.customColour)
        applyAddTrackColour (store, index, c.colour, s.palette);
    if (c.trackType == 1)
    {
        S::SetTrackAudioInputChannelAction in;
        in.trackIndex = index;
        in.channelIndex = c.inputChannel;
        in.stereo = c.stereo;
        in.undo = step ("Set track audio input channel");
        store.dispatch (in);
    }
    applyAddTrackOutputs (store, index, c.outputTargets);
    if (c.trackType == 0 && c.instrumentKind == 1 && c.internalInstrumentId.isNotEmpty())
    {
        if (!named)
        {
            auto name = s.internalInstrumentName ? s.internalInstrumentName (c.internalInstrumentId) : juce::String();
            if (name.isEmpty())
                name = c.internalInstrumentId;
            rename (store, index, name);
        }
        if (s.loadInternalInstrument)
            s.loadInternalInstrument (index, c.internalInstrumentId);
    }
    else if (c.trackType == 0 && c.instrumentKind == 2 && c.pluginId.isNotEmpty())
    {
        // An empty display name leaves the track's name as it is; the plugin is loaded either way.
        if (const auto name = displayNameFromPluginPath (c.pluginId); !named && name.isNotEmpty())
            rename (store, index, name);
        if (s.replaceInstrument)
            s.replaceInstrument (index, c.pluginId, c.pluginIndex);
    }
    if (!c.midiInputs.empty())
    {
        S::SetTrackMidiInputAction midi;
        midi.trackIndex = index;
        midi.filters = c.midiInputs;
        midi.undo = step ("Set track MIDI input");
        S::dispatchSetTrackMidiInputAction (store, midi);
    }
}
} // namespace

// index counts from 0, the number shown from 1. buildTrack compares with this text to tell a typed
// name from an untouched one.
juce::String shellDefaultTrackName (int type, int index)
{
    static const char* prefixes[4]{"Instrument ", "Audio ", "Drums ", "Bus "};
    if (type < 0 || type > 3)
        return "New Track";
    return prefixes[type] + juce::String (index + 1);
}

bool addTrackFromConfig (const AddTrackDialog::TrackConfig& config, const AddTrackServices& services)
{
    if (services.store == nullptr || (services.ensureTrackCapacity && !services.ensureTrackCapacity (1)))
        return false;
    // Counted before the add: with 4 rows present the new one gets index 4. Counting afterwards
    // would point one row too far.
    const int index = services.trackCount ? services.trackCount() : (int)services.store->getState().tracks.size();
    services.store->beginTransaction ("Add track");
    buildTrack (config, services, index);
    services.store->endTransaction();
    if (services.selectTrack)
        services.selectTrack (index);
    if (services.focusArrangement)
        services.focusArrangement();
    return true;
}
} // namespace Virodad
