// The colour pickers of one track, of several tracks and of the master bus,
// and the track's MIDI input menu: each a pop-up by the control that asked,
// its choice one store action (one undo step). Message thread.

#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"

#include "dialogs/MidiInputMenu.h"
#include "shell/ops/TrackColourPalette.h"
#include "store/actions/TrackActions.h"
#include "theme/AppearanceChoices.h"
#include "widgets/ColorPickerPopup.h"
#include "shell/ShellControlServer.h"

namespace
{
// Each pop-up is built anew, so its palette follows the track colours in use when it opens.
std::unique_ptr<ColorPickerPopup> makeTrackColourPopup()
{
    return std::make_unique<ColorPickerPopup> (Virodad::buildTrackColourPalette (Virodad::currentTrackColours().data()),
                                               6, true);
}
} // namespace

// Returns the colour the track is shown in, worked out from its custom colour and its palette
// index. An index outside the store's list gives the default colour, transparent black.
juce::Colour AppShell::effectiveTrackColour (int trackIndex) const
{
    const auto& tracks = store.getState().tracks;
    if (trackIndex < 0 || trackIndex >= (int) tracks.size())
        return juce::Colour();
    const auto& track = tracks[(size_t) trackIndex];
    return Virodad::trackColourFor (track.customColor, track.colorIndex);
}

void AppShell::applyTrackColour (int trackIndex, juce::Colour colour)
{
    // A track stores an index and a custom colour, not the picked colour alone, so the pick is
    // first converted against the current palette. effectiveTrackColour goes the other way.
    const auto stored = Virodad::storedTrackColour (colour, Virodad::currentTrackColours().data());
    store.dispatch (VirodadStore::SetTrackColorAction{trackIndex, stored.colorIndex, stored.customColor,
                                                      VirodadStore::makeActionUndoInfo ("Set track color", true, false)});
}

// Colour pop-ups and the MIDI input menu by a control's screen area
// (shell/ops/AppShellTrackPickers.cpp); each choice is one undo step.
void AppShell::showTrackColorPicker (int trackIndex, juce::Rectangle<int> screenArea)
{
    if (trackIndex < 0 || trackIndex >= HostAudioProcessor::maxTracks || engine.getTrack (trackIndex) == nullptr)
        return;
    auto popup = makeTrackColourPopup();
    // The check above is on the engine's track; the store may list fewer tracks, and then the
    // pop-up opens without a selected colour.
    if (trackIndex < (int) store.getState().tracks.size())
        popup->setSelectedColour (effectiveTrackColour (trackIndex));
    popup->onColourChosen = [weak = juce::WeakReference<AppShell> (this), trackIndex] (int, juce::Colour colour)
    {
        if (auto* shell = weak.get())
            shell->applyTrackColour (trackIndex, colour);
    };
    launchColourCallOut (std::move (popup), screenArea);
}

void AppShell::applyTrackColourToTracks (const std::vector<int>& trackIndices, juce::Colour colour)
{
    // Groups the dispatches until it goes out of scope, so it must be a named local that outlives
    // the loop. Recolouring three tracks makes three dispatches but one undo step.
    const VirodadStore::StateStore::ScopedTransaction step (store, "Set track color");
    for (const int index : trackIndices)
        applyTrackColour (index, colour);
}

void AppShell::showMultiTrackColorPicker (std::vector<int> trackIndices, juce::Rectangle<int> screenArea)
{
    // The selected colour below comes from the first entry, and front() on an empty vector is
    // undefined.
    if (trackIndices.empty())
        return;
    auto popup = makeTrackColourPopup();
    // Must come before the list is moved into the callback, which leaves trackIndices without its
    // entries.
    popup->setSelectedColour (effectiveTrackColour (trackIndices.front()));
    // The pop-up keeps its own copy of the list until its choice arrives.
    popup->onColourChosen = [weak = juce::WeakReference<AppShell> (this),
                             tracks = std::move (trackIndices)] (int, juce::Colour colour)
    {
        if (auto* shell = weak.get())
            shell->applyTrackColourToTracks (tracks, colour);
    };
    launchColourCallOut (std::move (popup), screenArea);
}

void AppShell::applyMasterBusColour (juce::Colour colour)
{
    // Stored as eight upper-case hex digits, alpha first. The padding keeps leading zeros: ARGB
    // 0x00FF8040 would otherwise lose its first two digits.
    const auto text = juce::String::toHexString ((juce::int64) colour.getARGB()).paddedLeft ('0', 8).toUpperCase();
    store.dispatch (VirodadStore::SetMasterBusColorAction{
        text, VirodadStore::makeActionUndoInfo ("Set master bus color", true, false)});
}

void AppShell::showMasterBusColorPicker (juce::Rectangle<int> screenArea)
{
    auto popup = makeTrackColourPopup();
    // Stored text that yields no colour leaves the pop-up without a selection.
    if (const auto stored = Virodad::colourFromStoredHex (store.getState().project.masterBusColor))
        popup->setSelectedColour (*stored);
    popup->onColourChosen = [weak = juce::WeakReference<AppShell> (this)] (int, juce::Colour colour)
    {
        if (auto* shell = weak.get())
            shell->applyMasterBusColour (colour);
    };
    launchColourCallOut (std::move (popup), screenArea);
}

void AppShell::showMidiInputMenu (int trackIndex, juce::Rectangle<int> screenArea)
{
    const auto& tracks = store.getState().tracks;
    if (trackIndex < 0 || trackIndex >= (int) tracks.size())
        return;
    Virodad::showMidiInputMenuAsync (
        tracks[(size_t) trackIndex].midiFilters, juce::PopupMenu::Options().withTargetScreenArea (screenArea),
        [weak = juce::WeakReference<AppShell> (this), trackIndex] (Virodad::MidiDeviceFilters filters)
        {
            // The menu hands back a full set of filters, which is moved into the action. If the
            // shell has gone by then, the choice is dropped.
            if (auto* shell = weak.get())
                shell->getStore().dispatch (VirodadStore::SetTrackMidiInputAction{
                    trackIndex, std::move (filters), VirodadStore::makeActionUndoInfo ("Set track MIDI input", true, false)});
        });
}
