/*
 * Builds the mixer's popup menus and turns the chosen item numbers into intents or panel calls.
 * Menus open asynchronously, so what an item refers to is fixed when the menu is built and handed
 * to the callback, which first checks through a weak reference that the panel still exists. Tracks
 * are remembered by id and looked up again on arrival, since indices can shift. Item numbers tie
 * each builder to its handler and must be changed in both; 0 is what JUCE reports for a dismissed
 * menu.
 */
#include "engine/HostAudioProcessor.h"
#include "mixer/TrackDisplayName.h"
#include "engine/master/MasterLayoutTable.h"
#include "mixer/panel/MixerPanel.h"
#include "mixer/routing/RoutingEditRules.h"
#include "browser/TrackPresetPicker.h"
#include "store/StateStore.h"

// The channel, empty-area, sends, master output, speaker layout and meter
// mode menus of the mixer.
using namespace Virodad::Mixer;
namespace S = VirodadStore;

namespace
{
juce::PopupMenu::Options at (juce::Rectangle<int> screenArea) { return juce::PopupMenu::Options().withTargetScreenArea (screenArea); }
juce::Rectangle<int> pointArea (juce::Point<int> p) { return {p.x, p.y, 1, 1}; }

// Ids that no longer belong to a track are left out, so the result may be shorter than the input
// or empty. The order of the ids is kept.
std::vector<int> selectedIndicesOf (const S::AppState& s, const std::vector<juce::int64>& ids)
{
    std::vector<int> out;
    for (auto id : ids)
        if (const int i = s.findTrackIndex (id); i >= 0)
            out.push_back (i);
    return out;
}
} // namespace

bool MixerPanel::allChannelsMinimised() const { return store.getState().allMixerStripsCollapsed(); }

// Row -1 stands for the master, which gets neither the colour, icon and preset items nor the
// delete item. Not const, because it also refreshes channelMenuPresets.
juce::PopupMenu MixerPanel::makeChannelMenu (int row)
{
    const auto& s = store.getState();
    const bool isMaster = row == -1;
    const auto& selected = s.editorView.selectedTrackIndices;
    // The menu speaks for the whole selection if the clicked row is part of it. With rows 2 and 5
    // selected, a click on 5 gives the multi-track menu, a click on 3 the one for a single track.
    const bool multi = !isMaster && selected.size() >= 2 && std::find (selected.begin(), selected.end(), row) != selected.end();
    const bool minimised = isMaster ? s.project.masterMixerCollapsed
                                    : (row >= 0 && row < (int)s.tracks.size() && s.tracks[(size_t)row].mixerCollapsed);
    juce::PopupMenu m;
    if (!isMaster)
    {
        m.addItem (1, "Change color");
        m.addItem (2, "Change icon");
        m.addSeparator();
        if (!multi)
        {
            // Listed once here and reused by showTrackPresetPicker, so the picker offers the same
            // list that decided whether the load item is enabled.
            channelMenuPresets = listTrackPresets();
            m.addItem (20, "Save as preset...");
            m.addItem (21, "Load preset...", !channelMenuPresets.empty());
            m.addSeparator();
        }
    }
    m.addItem (10, minimised ? "Expand" : "Collapse");
    m.addItem (12, allChannelsMinimised() ? "Expand all channels" : "Collapse all channels");
    m.addItem (11, showScopes ? "Hide waveforms" : "Show waveforms");
    if (!isMaster)
    {
        m.addSeparator();
        // Disabled when one track is left, so this menu cannot empty the project.
        m.addItem (30, multi ? "Delete Tracks" : "Delete track", s.tracks.size() > 1);
    }
    return m;
}

namespace
{
// What the channel menu showed, taken when it opens: the selection or the
// collapsed flags may change before its result arrives.
struct ChannelMenuContext
{
    // The first two flags describe the clicked channel, the third the whole mixer. The selection
    // is held as ids so that it survives a reordering of the tracks.
    bool multi = false, minimised = false, allMinimised = false;
    std::vector<juce::int64> selectedIds;
};

ChannelMenuContext channelMenuContext (const S::AppState& s, int row, juce::int64 trackId, bool allMinimised)
{
    ChannelMenuContext c;
    const bool isMaster = row == -1;
    // The row is used here just to recognise the master; a track's position comes from its id, and
    // a missing track gives a negative index that the tests below allow for.
    const int index = isMaster ? -1 : s.findTrackIndex (trackId);
    const auto& selected = s.editorView.selectedTrackIndices;
    c.multi = !isMaster && index >= 0 && selected.size() >= 2 && std::find (selected.begin(), selected.end(), index) != selected.end();
    c.minimised = isMaster ? s.project.masterMixerCollapsed : (index >= 0 && s.tracks[(size_t) index].mixerCollapsed);
    c.allMinimised = allMinimised;
    // Selected indices outside the track list are skipped.
    for (int i : selected)
        if (i >= 0 && i < (int) s.tracks.size())
            c.selectedIds.push_back (s.tracks[(size_t) i].trackId);
    return c;
}

// The chosen item, on the tracks found again by their ids.
void applyChannelChoiceIn (MixerPanel& panel, const S::AppState& s, const ChannelMenuContext& c, int row,
                           juce::int64 trackId, int itemId, juce::Rectangle<int> area)
{
    const bool isMaster = row == -1;
    const int index = isMaster ? -1 : s.findTrackIndex (trackId);
    // A track deleted while the menu was open ends the action. The master passes with index -1.
    if (itemId == 0 || (!isMaster && index < 0))
        return;
    const bool multi = c.multi;
    const auto& ids = c.selectedIds;
    switch (itemId)
    {
        case 1:
            // For a multiple selection the ids are turned back into indices at this moment, so
            // tracks deleted meanwhile drop out.
            if (multi)
                panel.sendIntent (ShowMultiTrackColorPickerIntent{selectedIndicesOf (s, ids), area});
            else
                panel.sendIntent (ShowTrackColorPickerIntent{index, area});
            break;
        case 2:
            if (multi)
                panel.sendIntent (ShowMultiTrackIconPickerIntent{selectedIndicesOf (s, ids), area});
            else
                panel.sendIntent (ShowTrackIconPickerIntent{index, area});
            break;
        case 20:
            if (!multi)
                panel.showTrackPresetSavePopup (index, area);
            break;
        case 21:
            if (!multi)
                panel.showTrackPresetPicker (trackId, area);
            break;
        case 10:
            // The new state is the opposite of the one the menu text was based on. Several
            // selected channels all take the clicked channel's new state instead of each being
            // flipped: if the clicked one was collapsed, all are expanded.
            if (multi)
                panel.sendIntent (SetSelectedMinimizedIntent{selectedIndicesOf (s, ids), !c.minimised});
            else
                panel.setChannelMinimised (isMaster ? -1 : index, !c.minimised);
            break;
        case 12:
            panel.sendIntent (SetAllMinimizedIntent{!c.allMinimised});
            panel.resized();
            panel.repaint();
            break;
        case 11:
            // The scope switch is a flag of the panel itself, so no intent is sent.
            panel.showScopes = !panel.showScopes;
            break;
        case 30:
            if (multi)
                panel.sendIntent (DeleteSelectedTracksIntent{});
            else
                panel.sendIntent (DeleteTrackIntent{index});
            break;
        default: break;
    }
}
} // namespace

// Applies an item without an open menu: the context is taken from the current state at the call,
// whereas showChannelContextMenu captures it when the menu opens.
void MixerPanel::applyChannelChoice (int row, juce::int64 trackId, int itemId, juce::Rectangle<int> area)
{
    const auto& s = store.getState();
    applyChannelChoiceIn (*this, s, channelMenuContext (s, row, trackId, allChannelsMinimised()), row, trackId, itemId, area);
}

std::vector<Virodad::TrackPresetManager::PresetEntry> MixerPanel::listTrackPresets() const
{
    using Virodad::TrackPresetManager;
    // A default-constructed juce::File means that no folder was set, and the manager's own listing
    // is used.
    return trackPresetsFolder == juce::File() ? TrackPresetManager::listPresets()
                                              : TrackPresetManager::listPresetsIn ({}, trackPresetsFolder);
}

void MixerPanel::showTrackPresetPicker (juce::int64 trackId, juce::Rectangle<int> screenArea)
{
    Virodad::TrackPresetPicker::Request request;
    // The list was filled by makeChannelMenu, so that has to run before the picker is opened.
    request.presets = channelMenuPresets;
    request.target = this;
    request.area = screenArea;
    // The track is found again by its id: the strips may have moved meanwhile.
    request.onChosen = [weak = juce::WeakReference<MixerPanel> (this), trackId] (const Virodad::TrackPresetManager::PresetEntry& e)
    {
        if (weak == nullptr)
            return;
        if (const int index = weak->store.getState().findTrackIndex (trackId); index >= 0)
            weak->sendIntent (LoadTrackPresetIntent{index, e.file});
    };
    Virodad::TrackPresetPicker::show (std::move (request));
}

void MixerPanel::showChannelContextMenu (int row, juce::Point<int> screenPoint)
{
    const auto& s = store.getState();
    // The master gets id 0, which is not looked up, since the handlers recognise it by row -1.
    const juce::int64 id = row >= 0 && row < (int)s.tracks.size() ? s.tracks[(size_t)row].trackId : 0;
    juce::WeakReference<MixerPanel> weak (this);
    const auto area = pointArea (screenPoint);
    auto context = channelMenuContext (s, row, id, allChannelsMinimised());
    // The callback reads the state afresh from the store and takes just the captured context from
    // the time of opening.
    makeChannelMenu (row).showMenuAsync (at (area), [weak, row, id, area, context = std::move (context)] (int result) {
        if (weak != nullptr)
            applyChannelChoiceIn (*weak, weak->store.getState(), context, row, id, result, area);
    });
}

void MixerPanel::applyEmptyAreaChoice (int itemId, bool allMinimisedWhenShown)
{
    // The menu has a single item, so anything else, including a dismissal, is ignored.
    if (itemId != 12)
        return;
    sendIntent (SetAllMinimizedIntent{!allMinimisedWhenShown});
    resized();
    repaint();
}

void MixerPanel::showEmptyAreaContextMenu (juce::Point<int> screenPoint)
{
    // The item acts on the state its text names, whatever changes while the menu is open.
    const bool allMinimised = allChannelsMinimised();
    juce::PopupMenu m;
    m.addItem (12, allMinimised ? "Expand all channels" : "Collapse all channels");
    juce::WeakReference<MixerPanel> weak (this);
    m.showMenuAsync (at (pointArea (screenPoint)), [weak, allMinimised] (int result) {
        if (weak != nullptr)
            weak->applyEmptyAreaChoice (result, allMinimised);
    });
}

// Fills offered in step with the menu: item 100 + n belongs to offered.tracks[n], item 1000 + n to
// offered.outputs[n]. applySendsChoice relies on this pairing. An invalid track index gives an
// empty menu and empty lists.
juce::PopupMenu MixerPanel::makeSendsMenu (int a, SendsMenuTargets& offered)
{
    offered = {};
    const auto& s = store.getState();
    juce::PopupMenu m;
    if (a < 0 || a >= (int)s.tracks.size())
        return m;
    const auto& source = s.tracks[(size_t)a];
    auto targets = source.effectOutputBusTargets;
    // A track without explicit targets is shown as routed to the master, whose id is 0. This
    // changes a local copy, not the store.
    if (targets.empty())
        targets.push_back (0);
    auto has = [&targets] (juce::int64 id) { return std::find (targets.begin(), targets.end(), id) != targets.end(); };
    // Among the targets, 0 stands for the master bus and -1 for no output.
    m.addItem (1, "Master Bus", true, has (0));
    m.addItem (2, "None (sidechain only)", true, has (-1));
    m.addSeparator();
    m.addSectionHeader ("Route to Track Bus");
    for (const auto& t : s.tracks)
    {
        if (t.trackId == source.trackId)
            continue;
        // Tracks that would close a routing loop are left out, but one that is already a target
        // stays listed with its tick.
        if (!has (t.trackId) && Virodad::RoutingEditRules::wouldCreateRoutingCycle (s, source.trackId, t.trackId))
            continue;
        // Numbered by what has been offered so far, not by track position, so skipped tracks leave
        // no gaps. With A, B and C and the source B, A is item 100 and C is 101.
        m.addItem (100 + (int)offered.tracks.size(), Virodad::trackDisplayName (t) + " Bus",
                   true, has (t.trackId));
        offered.tracks.push_back (t.trackId);
    }
    // The callback is optional; unset or returning nothing, it leaves the interface section out.
    const auto choices = getOutputChannelChoices ? getOutputChannelChoices() : std::vector<std::pair<int, juce::String>>{};
    if (!choices.empty())
    {
        m.addSeparator();
        m.addSectionHeader ("Route to Audio Interface");
        for (size_t i = 0; i < choices.size(); ++i)
        {
            // Output channels are coded as negative ids clear of 0 and -1: channel 0 becomes
            // -1000000 and channel 3 becomes -1000003. A negative channel maps to 0, the master
            // bus id, and is ticked along with it.
            const auto id = choices[i].first < 0 ? juce::int64{0} : -1000000 - (juce::int64)choices[i].first;
            m.addItem (1000 + (int)i, choices[i].second, true, has (id));
            offered.outputs.push_back (id);
        }
    }
    return m;
}

// The targets are the ones the menu showed: the interface's outputs may have
// changed while it was open.
void MixerPanel::applySendsChoice (juce::int64 sourceTrackId, const SendsMenuTargets& offered, int itemId)
{
    // The track range is tested before the output range. With 5 tracks offered, item 1002 fails
    // the first test, as 902 is not below 5, and selects outputs[2].
    if (itemId == 1)
        sendIntent (ToggleOutputBusTargetIntent{sourceTrackId, 0});
    else if (itemId == 2)
        sendIntent (ToggleOutputBusTargetIntent{sourceTrackId, -1});
    else if (itemId >= 100 && itemId - 100 < (int)offered.tracks.size())
        sendIntent (ToggleOutputBusTargetIntent{sourceTrackId, offered.tracks[(size_t)(itemId - 100)]});
    else if (itemId >= 1000 && itemId - 1000 < (int)offered.outputs.size())
        sendIntent (ToggleOutputBusTargetIntent{sourceTrackId, offered.outputs[(size_t)(itemId - 1000)]});
}

void MixerPanel::showSendsMenu (int trackIndex, juce::Rectangle<int> screenArea)
{
    // Shared ownership keeps the target lists alive until the callback has run, long after this
    // method has returned.
    auto offered = std::make_shared<SendsMenuTargets>();
    auto menu = makeSendsMenu (trackIndex, *offered);
    // Also guards the indexing below: the menu is empty when trackIndex is out of range, while a
    // valid track has at least the two fixed items.
    if (menu.getNumItems() == 0)
        return;
    const auto id = store.getState().tracks[(size_t)trackIndex].trackId;
    juce::WeakReference<MixerPanel> weak (this);
    menu.showMenuAsync (at (screenArea), [weak, id, offered] (int result) {
        if (weak != nullptr)
            weak->applySendsChoice (id, *offered, result);
    });
}

// Item 2000 + n stands for channels[n]. The list is cleared first, so without any choices both the
// menu and the list come back empty.
juce::PopupMenu MixerPanel::makeMasterOutputMenu (std::vector<int>& channels)
{
    channels.clear();
    juce::PopupMenu m;
    const auto choices = getOutputChannelChoices ? getOutputChannelChoices() : std::vector<std::pair<int, juce::String>>{};
    if (choices.empty())
        return m;
    m.addSectionHeader ("Master Output");
    const int current = engine.masterOutputChannel.load();
    for (size_t i = 0; i < choices.size(); ++i)
    {
        m.addItem (2000 + (int)i, choices[i].second, true, choices[i].first == current);
        channels.push_back (choices[i].first);
    }
    return m;
}

void MixerPanel::showMasterSendsMenu (juce::Rectangle<int> screenArea)
{
    auto channels = std::make_shared<std::vector<int>>();
    auto menu = makeMasterOutputMenu (*channels);
    // Without output choices there is nothing to pick, and no menu is opened.
    if (channels->empty())
        return;
    juce::WeakReference<MixerPanel> weak (this);
    menu.showMenuAsync (at (screenArea), [weak, channels] (int result) {
        // The lower bound also catches a dismissal, and the upper bound keeps the index within the
        // captured list.
        if (weak == nullptr || result < 2000 || result - 2000 >= (int)channels->size())
            return;
        weak->sendIntent (SetMasterOutputChannelIntent{(*channels)[(size_t)(result - 2000)]});
        weak->repaint();
    });
}

void MixerPanel::showMasterLayoutMenu (juce::Rectangle<int> screenArea)
{
    juce::PopupMenu m;
    m.addSectionHeader ("Master Speaker Layout");
    // Item numbers are the layout number plus one, because 0 is taken by the dismissal; item 1
    // therefore requests layout 0.
    m.addItem (1, Virodad::masterLayoutInfo (0).name, true, store.getState().project.masterLayout == 0);
    juce::WeakReference<MixerPanel> weak (this);
    m.showMenuAsync (at (screenArea), [weak] (int result) {
        if (weak != nullptr && result > 0)
            weak->sendIntent (RequestMasterLayoutChangeIntent{result - 1});
    });
}

juce::PopupMenu MixerPanel::makeStripMeterModeMenu() const
{
    juce::PopupMenu m;
    m.addSectionHeader ("Track strip meters");
    m.addItem (1, "Peak", true, meterMode == Virodad::StripMeterMode::peak);
    m.addItem (2, "Peak + RMS", true, meterMode == Virodad::StripMeterMode::peakRms);
    m.addItem (3, "VU", true, meterMode == Virodad::StripMeterMode::vu);
    return m;
}

void MixerPanel::applyStripMeterModeChoice (int itemId)
{
    // The cast needs the enumerators in menu order, starting at 0: item 2 becomes value 1, which
    // has to be peakRms to match the tick in makeStripMeterModeMenu.
    if (itemId >= 1 && itemId <= 3)
        sendIntent (SetStripMeterModeIntent{(Virodad::StripMeterMode)(itemId - 1)});
}

void MixerPanel::showStripMeterModeMenu (juce::Point<int> screenPoint)
{
    juce::WeakReference<MixerPanel> weak (this);
    makeStripMeterModeMenu().showMenuAsync (at (pointArea (screenPoint)), [weak] (int result) {
        if (weak != nullptr)
            weak->applyStripMeterModeChoice (result);
    });
}
