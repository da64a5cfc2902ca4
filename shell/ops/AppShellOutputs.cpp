// The routing menus: a hosted instrument's extra outputs (one
// sub-menu per bus), a track's audio input, an instrument's modulator source and
// an effect's sidechain source, each choice applied to the store as it is when
// the user picks it.

#include "shell/AppShell.h"
#include "app/settings/SettingsFile.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "widgets/ModulatorSourceEntry.h"
#include "shell/ops/InputSourceMenus.h"

#include "shell/ops/AudioInputChannelSettings.h"
#include "shell/ops/AudioInputTrims.h"
#include "shell/ops/AuxOutputRouting.h"
#include "shell/state/AutosaveState.h"
#include "store/Action.h"
#include "shell/ShellControlServer.h"
#include "shell/state/DialogOps.h"

#include <array>

// Most of these menus follow one path: a snapshot of the store, the engine and the open audio
// device becomes menu items, the menu opens without blocking, and the callback gets back a single
// integer. That integer is the whole answer, so the ids given out while building must match what
// the setter or apply function reads from them. The callbacks hold the shell through a weak
// reference, since it may be gone before the user picks. The setters take the same ids and can be
// called with no menu open. Creating a track from an input skips the menus and dispatches its
// actions itself.
std::vector<std::pair<int, juce::String>> AppShell::getAudioInterfaceOutputChoices()
{
    return autosaveState->outputChoices.get (devices);
}

// An instrument's extra outputs (shell/ops/AppShellOutputs.cpp): the menu at a
// screen area for a track (negative: the selected one), and a new bus for one.
void AppShell::showInstrumentOutputsMenu (juce::Rectangle<int> screenArea, int trackIndex)
{
    const int track = trackIndex >= 0 ? trackIndex : currentTrackIndex;
    // Checks the fallback too: with no track selected, currentTrackIndex may itself be out of
    // range.
    if (track < 0 || track >= HostAudioProcessor::maxTracks)
        return;
    // The plug-in may have changed its buses since the rack last drew them.
    if (engine.refreshInstrumentAuxOutputBuses (track))
        refreshRackView();
    // Read after the refresh above, so the bus count and channel geometry used below are the
    // current ones.
    auto* engineTrack = engine.getTrack (track);
    if (engineTrack == nullptr || engineTrack->hostedInstrument == nullptr)
        return;
    auto options = juce::PopupMenu::Options();
    // An empty area sets no target, and JUCE then opens the menu at the mouse.
    if (screenArea.getWidth() > 0 && screenArea.getHeight() > 0)
        options = options.withTargetScreenArea (screenArea);
    juce::PopupMenu menu;
    // The clamp keeps the loop and its auxBusGeometry lookups within Track::maxAuxBuses, whatever
    // count the engine holds. The relaxed load gives just the number and orders no other data.
    const int buses = juce::jmin (engineTrack->auxBusCount.load (std::memory_order_relaxed), (int)Track::maxAuxBuses);
    if (buses <= 0)
    {
        menu.addItem (1, "This instrument has no extra output buses", false);
        menu.showMenuAsync (options);
        return;
    }
    const auto& state = store.getState();
    // The engine has a fixed number of track slots, the store just the project's tracks, so an
    // index the engine accepts can still lie past the end of the store's list.
    if (track >= (int)state.tracks.size())
        return;

    const auto targets = Virodad::instrumentOutputTargets (
        state, track, Virodad::interfaceOutputTargets (getAudioInterfaceOutputChoices()));
    // Needed just to place the headings in the loop below, which relies on the order of targets:
    // one entry first, then the bus tracks, then the interface outputs.
    const int busTargets = (int)Virodad::listBusTrackOutputTargets (state, track).size();
    const auto& stored = state.tracks[(size_t)track].instrumentAuxOutputTargets;
    auto* plugin = engineTrack->hostedInstrument;
    juce::StringArray names;
    for (int i = 0; i < buses; ++i)
    {
        // The store may hold routings for fewer buses than the plug-in has; a bus beyond them
        // counts as routed nowhere and gets its tick on "None".
        const auto routing = i < (int)stored.size() ? stored[(size_t)i] : std::vector<juce::int64>{};
        // Output bus 0 is the plug-in's main output, so extra bus i is its bus i + 1. A bus it
        // does not have gives null and an empty name.
        const auto* bus = plugin->getBus (false, i + 1);
        const auto pluginName = bus != nullptr ? bus->getName() : juce::String();
        names.add (Virodad::auxBusMenuName (pluginName, i, routing, targets, false));

        juce::PopupMenu sub;
        sub.addItem (Virodad::auxNoneItemId (i), "None", true, routing.empty());
        sub.addSeparator();
        for (int j = 0; j < (int)targets.size(); ++j)
        {
            // With 2 bus targets, entry 0 stands without a heading, entries 1 and 2 come under the
            // bus heading and entry 3 opens the interface one. With none, the bus heading is left
            // out and entry 1 opens the interface part.
            if (j == 1 && busTargets > 0)
                sub.addSectionHeader ("Send to Bus Track");
            if (j == busTargets + 1)
                sub.addSectionHeader ("Send to Audio Interface");
            // A bus can feed several targets at once, so more than one item may be ticked.
            const bool ticked = std::find (routing.begin(), routing.end(), targets[(size_t)j].id) != routing.end();
            // The id encodes the bus and the target's position in the list, not the target's own
            // id. It can be decoded only against this same list, which is why the callback keeps a
            // copy.
            sub.addItem (Virodad::auxTargetItemId (i, j), targets[(size_t)j].name, true, ticked);
        }
        sub.addSeparator();
        sub.addItem (Virodad::auxNewBusItemId (i), "Send to a new bus track");
        // A bus that has no channels at present stays listed, but its sub-menu cannot be opened.
        menu.addSubMenu (Virodad::auxBusMenuName (pluginName, i, routing, targets, true), sub,
                         engineTrack->auxBusGeometry[(size_t)i].numChannels > 0);
    }
    // The call returns before the user picks, so the lists are captured by value. Result 0 means
    // the menu was dismissed.
    menu.showMenuAsync (options,
                        [safe = juce::WeakReference<AppShell> (this), track, targets, names] (int result)
                        {
                            if (safe == nullptr || result == 0)
                                return;
                            const auto choice = Virodad::decodeAuxMenuResult (result, (int)targets.size());
                            Virodad::applyAuxMenuChoice (safe->store, track, choice, targets, names[choice.busIndex]);
                        });
}

void AppShell::routeInstrumentOutputToNewBus (int trackIndex, int busIndex, const juce::String& busName)
{
    Virodad::routeInstrumentOutputToNewBus (store, trackIndex, busIndex, busName);
}

namespace
{
// The inputs the engine gets (the shell's input channel table), each labelled
// as the user named it in the inputs panel.
std::vector<Virodad::InputChannelInfo> activeInputChannels (AppShell& shell)
{
    std::vector<Virodad::InputChannelInfo> out;
    // The table's order is kept on purpose: the audio input menu matches the entry at position k
    // with meter k.
    for (const auto& entry : shell.getAudioInputChannelTable())
        out.push_back ({entry.channelIndex, entry.displayName, shell.getAudioInputChannelLabel (entry.displayName)});
    return out;
}
} // namespace

// The inputs panel's "+ Track": one undo step that adds an audio track
// recording from the device channel (and the next one when stereo),
// armed, monitoring and selected.
void AppShell::createTrackFromInput (int channel, bool stereo)
{
    namespace S = VirodadStore;
    const auto undo = [] (const char* label) { return S::makeActionUndoInfo (label, true, false); };
    // A full project gets no track, so the steps below must not land on its last one.
    const auto before = store.getState().tracks.size();
    if (before >= 128)
    {
        // Refused before the transaction opens, so no group is started for it.
        ShellDialogOps::showShellMessage (*this, "Track limit reached", "A project can contain at most 128 tracks.");
        return;
    }
    // Stays open until the method returns, by either path, so the selection at the end falls
    // inside it as well.
    S::StateStore::ScopedTransaction group (store, "Create track from input");
    store.dispatch (S::AddTrackAction{(int)S::TrackState::Type::Audio, -1, store.nextEntityId(), {}, {}, -1, undo ("Add track")});
    // Goes on only if the list grew by exactly one; otherwise the index used below would not be a
    // new track's.
    if (store.getState().tracks.size() != before + 1)
        return;
    notifyIfNewTrackHiddenByFilter ((int)S::TrackState::Type::Audio);
    // The new track sits at the end: with 5 tracks before, its index is 5.
    const int last = (int)before;
    store.dispatch (S::SetTrackAudioInputChannelAction{last, channel, stereo, undo ("Set track audio input channel")});
    store.dispatch (S::SetTrackArmedAction{last, true, undo ("Arm track")});
    store.dispatch (S::SetTrackMonitorAction{last, true, undo ("Toggle monitor")});
    selectTrack (last);
}

void AppShell::showAudioInputMenu (int trackIndex, juce::Rectangle<int> screenArea)
{
    showAudioInputMenuWithOptions (trackIndex, juce::PopupMenu::Options().withTargetScreenArea (screenArea));
}

void AppShell::showAudioInputMenuWithOptions (int trackIndex, const juce::PopupMenu::Options& options)
{
    const auto& tracks = store.getState().tracks;
    if (trackIndex < 0 || trackIndex >= (int)tracks.size())
        return;
    // A reference into the store, used just while the menu is being built; the callback keeps the
    // index instead.
    const auto& track = tracks[(size_t)trackIndex];
    const auto inputs = activeInputChannels (*this);
    // With no open device the name list is empty, so no stereo pair is offered.
    auto* device = devices.getCurrentAudioDevice();
    const auto names = device != nullptr ? device->getInputChannelNames() : juce::StringArray();
    const int channelCount = names.size();
    auto isActive = [&inputs] (int c)
    { return std::any_of (inputs.begin(), inputs.end(), [c] (const auto& i) { return i.channel == c; }); };
    // An inactive half of a pair is named as the device (and the user) name it too.
    const auto deviceName = Virodad::currentAudioDeviceName (devices);
    auto labelOf = [&] (int c) { return Virodad::audioInputChannelLabel (values.inputChannels, deviceName, names[c]); };
    // The engine meters the active channels in channel order, up to 32 of them.
    std::array<float, 32> levels{}, held{};
    std::array<uint8_t, 32> clipped{};
    const int metered = engine.meterBank.readInputMeters (levels.data(), held.data(), clipped.data(), (int) levels.size());
    auto hasSignal = [&] (int c)
    {
        // Meters are numbered by position among the active inputs, not by device channel. With
        // channels 0, 2 and 3 active, channel 2 is read from levels[1].
        for (int k = 0; k < (int) inputs.size() && k < metered; ++k)
            if (inputs[(size_t) k].channel == c)
                return levels[(size_t) k] > 0.004f;
        // An input without a meter counts as silent: it goes unmarked but can still be chosen.
        return false;
    };
    auto marked = [] (juce::String label, bool signal) { return signal ? label + "  (Has signal)" : label; };
    juce::PopupMenu menu;
    menu.addSectionHeader ("Stereo");
    // A negative channel index stands for "Auto", and the stereo flag decides which of the two
    // "Auto" items gets the tick.
    menu.addItem (1001, "Auto", true, track.audioInputStereo && track.audioInputChannelIndex < 0);
    int added = 0;
    // Pairs start on even channels, and one active half is enough to list them. A device with 5
    // channels can offer 0 + 1 and 2 + 3, with ids 2000 and 2002; channel 4 has no partner and can
    // appear just under "Mono".
    for (int c = 0; c + 1 < channelCount; c += 2)
        if (isActive (c) || isActive (c + 1))
        {
            menu.addItem (2000 + c, marked (labelOf (c) + " + " + labelOf (c + 1), hasSignal (c) || hasSignal (c + 1)), true,
                          track.audioInputStereo && track.audioInputChannelIndex == c);
            ++added;
        }
    menu.addSeparator();
    menu.addSectionHeader ("Mono");
    menu.addItem (1002, "Auto", true, !track.audioInputStereo && track.audioInputChannelIndex < 0);
    for (const auto& input : inputs)
    {
        menu.addItem (3000 + input.channel, marked (input.label, hasSignal (input.channel)), true,
                      !track.audioInputStereo && track.audioInputChannelIndex == input.channel);
        ++added;
    }
    // The two "Auto" items are not counted, so this line appears beneath them when no real input
    // was listed.
    if (added == 0)
    {
        menu.addSeparator();
        menu.addItem (0, "No active audio inputs", false);
    }
    // The id is passed on unfiltered, 0 for a dismissed menu included; telling that from a choice
    // is left to applyAudioInputItem.
    menu.showMenuAsync (options,
                        [safe = juce::WeakReference<AppShell> (this), trackIndex] (int id)
                        {
                            if (safe != nullptr)
                                safe->setTrackAudioInputChannel (trackIndex, id);
                        });
}

// Takes a menu item id, not a channel number: 3004 is the mono item for channel 4, and 2004 the
// pair 4 + 5.
void AppShell::setTrackAudioInputChannel (int trackIndex, int itemId)
{
    Virodad::applyAudioInputItem (store, trackIndex, itemId);
}

std::vector<Virodad::ModulatorSourceEntry> AppShell::listModulatorSources (int trackIndex)
{
    return Virodad::listModulatorSources (store.getState(), trackIndex, activeInputChannels (*this));
}

void AppShell::showModulatorSourceMenu (int trackIndex, juce::Rectangle<int> screenArea)
{
    auto* track = engine.getTrack (trackIndex);
    // The modulator menu exists for built-in instruments; a track without one gets no menu at all.
    if (trackIndex < 0 || track == nullptr || track->builtInInstrument == nullptr)
        return;
    const auto options = juce::PopupMenu::Options().withTargetScreenArea (screenArea);
    juce::PopupMenu menu;
    if (!track->builtInInstrument->usesModulatorInput())
    {
        menu.addItem (1, "This instrument has no modulator input", false);
        menu.showMenuAsync (options);
        return;
    }
    for (const auto& entry : listModulatorSources (trackIndex))
    {
        if (entry.isHeading)
        {
            menu.addSeparator();
            menu.addSectionHeader (entry.name);
            continue;
        }
        // The listing sets the ids and applyModulatorSource reads them back, so both must keep to
        // one numbering.
        menu.addItem (entry.id, entry.name, true, entry.selected);
        if (entry.id == 1)
            menu.addSeparator();
    }
    menu.showMenuAsync (options,
                        [safe = juce::WeakReference<AppShell> (this), trackIndex] (int id)
                        {
                            if (safe != nullptr)
                                safe->setInstrumentModulatorSource (trackIndex, id);
                        });
}

void AppShell::setInstrumentModulatorSource (int trackIndex, int entryId)
{
    auto* device = devices.getCurrentAudioDevice();
    // Channel names are taken from the device open at the time of the pick, not when the menu was
    // built. Without a device, or for an index out of range, the lookup gives an empty string.
    const auto names = device != nullptr ? device->getInputChannelNames() : juce::StringArray();
    // The lambda refers to the local name list, so it must not be kept beyond this call.
    Virodad::applyModulatorSource (store, trackIndex, entryId, [&names] (int c) { return names[c]; });
}

// Builds the menu without showing it. Whoever shows it must pass the chosen id to
// setEffectSidechainSource with the same track and slot.
juce::PopupMenu AppShell::buildSidechainSourceMenu (int trackIndex, int slotIndex)
{
    juce::PopupMenu menu;
    for (const auto& entry : Virodad::listEffectSidechainSources (store.getState(), trackIndex, slotIndex,
                                                                  activeInputChannels (*this)))
    {
        if (entry.isHeading)
        {
            menu.addSeparator();
            menu.addSectionHeader (entry.name);
            continue;
        }
        menu.addItem (entry.id, entry.name, true, entry.selected);
        if (entry.id == 1)
            menu.addSeparator();
    }
    return menu;
}

void AppShell::showSidechainSourceMenuForSlot (int trackIndex, int slotIndex, juce::Rectangle<int> anchor)
{
    auto menu = buildSidechainSourceMenu (trackIndex, slotIndex);
    if (menu.getNumItems() == 0)
        return; // no such track or slot
    auto options = juce::PopupMenu::Options();
    if (!anchor.isEmpty())
        options = options.withTargetScreenArea (anchor);
    menu.showMenuAsync (options,
                        [safe = juce::WeakReference<AppShell> (this), trackIndex, slotIndex] (int id)
                        {
                            if (safe != nullptr)
                                safe->setEffectSidechainSource (trackIndex, slotIndex, id);
                        });
}

void AppShell::setEffectSidechainSource (int trackIndex, int slotIndex, int entryId)
{
    auto* device = devices.getCurrentAudioDevice();
    const auto names = device != nullptr ? device->getInputChannelNames() : juce::StringArray();
    Virodad::applyEffectSidechainSource (store, trackIndex, slotIndex, entryId, [&names] (int c) { return names[c]; });
}
