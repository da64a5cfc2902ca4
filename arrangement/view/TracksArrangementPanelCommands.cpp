// The arrangement's eleven keyboard commands and the panel operations they
// and the headers' arm and monitor clicks run. A command that finds nothing
// to do answers "not handled", so the key travels on.

#include "arrangement/view/TracksArrangementPanel.h"

#include <algorithm>
#include <cmath>

namespace Arr = Virodad::Arrangement;

// Each command is a function that returns whether it did something; add wraps it so that the
// command manager gets a juce::var. Keys reach a command in two ways: as the list handed to add,
// or through addKeyBinding at the end, which needs the command to be registered under the same id
// already.
void TracksArrangementPanel::registerArrangementCommands()
{
    const juce::String category ("Arrangement");
    // Handled is a void var, and an explicit false means not handled. A new command must therefore
    // return true even when it changed nothing but still wants to keep the key.
    const auto answer = [] (bool handled) { return handled ? juce::var() : juce::var (false); };
    const auto add = [&] (const char* id, const char* label, std::vector<juce::KeyPress> keys, std::function<bool()> run)
    { commands.add ({id, label, category}, std::move (keys), [run, answer] (const juce::var&) { return answer (run()); }); };

    add ("arrangement.deleteClips", "Delete Clips",
         {juce::KeyPress (juce::KeyPress::deleteKey), juce::KeyPress (juce::KeyPress::backspaceKey)},
         [this]
         {
             // Delete and backspace are left alone while the sample editor is active. An unset
             // isSampleEditorActive counts as not active, so the command then works on clips.
             if (rows.trackCount() == 0 || (isSampleEditorActive && isSampleEditorActive()))
                 return false;
             deleteSelectedClips();
             return true;
         });
    add ("arrangement.navigateTrackUp", "Navigate Tracks Up", {}, [this] { return selectAdjacentTrack (true); });
    add ("arrangement.navigateTrackDown", "Navigate Tracks Down", {}, [this] { return selectAdjacentTrack (false); });
    add ("arrangement.scrollLeft", "Scroll Left", {}, [this] { return scrollByBar (true); });
    add ("arrangement.scrollRight", "Scroll Right", {}, [this] { return scrollByBar (false); });
    add ("arrangement.moveClipsLeft", "Move Clips Left", {}, [this] { return nudgeClipsOrScroll (true); });
    add ("arrangement.moveClipsRight", "Move Clips Right", {}, [this] { return nudgeClipsOrScroll (false); });
    add ("arrangement.addTrack", "Add Track", {juce::KeyPress ('t', juce::ModifierKeys::commandModifier, 0)},
         [this]
         {
             if (rows.trackCount() == 0)
                 return false;
             send (Arr::ShowAddTrackDialogIntent{});
             return true;
         });
    add ("arrangement.toggleSolo", "Toggle Solo", {juce::KeyPress ('s', 0, 0)}, [this] { return toggleSoloForCurrentTrack(); });
    add ("arrangement.toggleMute", "Toggle Mute", {juce::KeyPress ('m', 0, 0)}, [this] { return toggleMuteForCurrentTrack(); });
    add ("arrangement.toggleArm", "Toggle Record Arm", {juce::KeyPress ('r', 0, 0)}, [this] { return toggleArmForCurrentTrack(); });

    // Up and down are bound twice, plain and with shift, because selectAdjacentTrack reads the
    // modifier itself to extend the selection. Left and right with shift are commands of their
    // own: plain scrolls, shift moves clips.
    const juce::ModifierKeys none, shift (juce::ModifierKeys::shiftModifier);
    commands.addKeyBinding (juce::KeyPress (juce::KeyPress::upKey, none, 0), "arrangement.navigateTrackUp");
    commands.addKeyBinding (juce::KeyPress (juce::KeyPress::upKey, shift, 0), "arrangement.navigateTrackUp");
    commands.addKeyBinding (juce::KeyPress (juce::KeyPress::downKey, none, 0), "arrangement.navigateTrackDown");
    commands.addKeyBinding (juce::KeyPress (juce::KeyPress::downKey, shift, 0), "arrangement.navigateTrackDown");
    commands.addKeyBinding (juce::KeyPress (juce::KeyPress::leftKey, none, 0), "arrangement.scrollLeft");
    commands.addKeyBinding (juce::KeyPress (juce::KeyPress::rightKey, none, 0), "arrangement.scrollRight");
    commands.addKeyBinding (juce::KeyPress (juce::KeyPress::leftKey, shift, 0), "arrangement.moveClipsLeft");
    commands.addKeyBinding (juce::KeyPress (juce::KeyPress::rightKey, shift, 0), "arrangement.moveClipsRight");
}

bool TracksArrangementPanel::keyPressed (const juce::KeyPress& key)
{
    // Stored before the dispatch, because the commands get no key of their own:
    // selectAdjacentTrack reads the modifiers from here while handleKeyPress is running.
    lastKeyModifiers = key.getModifiers();
    return commands.handleKeyPress (key);
}

void TracksArrangementPanel::deleteSelectedClips()
{
    // Without a presenter nothing is deleted, so the selection stays.
    if (onIntent != nullptr)
    {
        // The intent names no clips, so it goes out while the selection still stands; the panel's
        // own state is cleared after it.
        send (Arr::DeleteSelectedClipsIntent{});
        setActiveContent (0);
        // The store's answer comes back later; the lanes must not keep showing a selection meanwhile.
        clearClipSelection (true);
    }
    deleteClipsButton.setEnabled (false);
}

// Moves one step from the selected track in display order, not in index order. With the order 2,
// 0, -1 and track 0 selected, down lands on -1, the master row, and up lands on track 2.
bool TracksArrangementPanel::selectAdjacentTrack (bool previous)
{
    if (rows.trackCount() == 0)
        return false;
    const auto order = rows.visibleDisplayOrder();
    // No selected track means the master row is the selection.
    const auto at = std::find (order.begin(), order.end(), selectedTrack);
    // The selected track may be absent from the visible order; there is then no neighbour to step
    // to and the key travels on.
    if (at == order.end())
        return false;
    const int next = (int) (at - order.begin()) + (previous ? -1 : 1);
    // The selection does not wrap: up on the first row and down on the last one answer "not
    // handled".
    if (next < 0 || next >= (int) order.size())
        return false;
    const int track = order[(size_t) next];
    // The master row cannot be passed to selectTrack; it is reached by deselecting every track,
    // and the modifiers play no part. For a track, shift adds the extend flag and ctrl or command
    // the toggle flag; with neither, the flags are 0.
    if (track < 0)
        deselectAllTracks();
    else
        selectTrack (track, (lastKeyModifiers.isShiftDown() ? extendSelection : 0u)
                                | (lastKeyModifiers.isCtrlDown() || lastKeyModifiers.isCommandDown() ? toggleSelection : 0u));
    return true;
}

bool TracksArrangementPanel::scrollByBar (bool left)
{
    if (rows.trackCount() == 0)
        return false;
    // A bar is taken as four beats here, whatever the time signature. At 25 pixels per beat one
    // key press scrolls 100 pixels; fractions of a pixel are cut off.
    const int step = (int) (pixelsPerBeat * 4.0);
    const auto position = lanesViewport.getViewPosition();
    // Only the left side is limited here; the viewport itself keeps the position from running past
    // the content's right edge. At either end the key still counts as handled.
    lanesViewport.setViewPosition (left ? std::max (0, position.x - step) : position.x + step, position.y);
    return true;
}

// Moves the selected clips by one snap step, or the clip open in the editor when none is selected,
// or scrolls when there is neither. The clips keep their tracks; only their start beats change.
bool TracksArrangementPanel::nudgeClipsOrScroll (bool left)
{
    struct Item
    {
        int track;
        juce::int64 id;
        double start;
    };
    // Ids and start beats are copied out before an intent is sent, so the loop that sends does not
    // depend on the lanes' clip lists, which may change in answer to the moves.
    std::vector<Item> items;
    forEachLane ([&items] (TrackLaneComponent& l)
                 {
                     for (const auto& c : l.getClips())
                         if (c.selected)
                             items.push_back ({l.trackIndex, c.contentId, c.startBeat});
                 });
    // Nothing selected: the clip open in the editor moves instead.
    if (items.empty())
        if (const auto* active = getActiveClip())
            items.push_back ({activeContentTrack, active->contentId, active->startBeat});
    if (items.empty())
        return scrollByBar (left);
    // With snapping off (0 or less) a press moves by one whole beat.
    const double step = snapBeats > 0.0 ? snapBeats : 1.0;
    double shift = left ? -step : step;
    // The earliest clip limits the shift for the whole group, so the distances between clips
    // survive at the left edge. Clips at 0.5 and 3 with a step of 1 move by -0.5 and land on 0 and
    // 2.5.
    if (left)
    {
        const double earliest = std::min_element (items.begin(), items.end(),
                                                  [] (const Item& a, const Item& b) { return a.start < b.start; })->start;
        shift = std::max (shift, -earliest);
    }
    if (std::abs (shift) <= 0.0001)
        return true; // at beat 0 already (or a hair after it): the key is used up all the same
    // Several moves are bracketed as one batch, so nothing between the begin and the end may
    // return early. A single clip goes without a batch and uses a different move intent.
    const bool several = items.size() > 1;
    if (several)
        send (Arr::BeginBatchIntent{"Move clips"});
    for (const auto& item : items)
    {
        // The shift already keeps the group at or above 0; the max catches a tiny negative result
        // from rounding.
        const double beat = std::max (0.0, item.start + shift);
        if (several)
            send (Arr::MoveClipIntent{item.track, item.id, item.track, beat});
        else
            send (Arr::MoveClipToTrackIntent{item.track, item.id, item.track, beat});
        if (auto* lane = getLane (item.track))
            lane->repaint();
    }
    if (several)
        send (Arr::EndBatchIntent{});
    return true;
}

// The selected track's button decides the new state, and its whole gesture group is set to that
// state instead of each track being flipped. If the selected track is not soloed but another in
// the group is, all of them end up soloed. The key is passed on while the keyboard piano is active
// or the master row is selected.
bool TracksArrangementPanel::toggleSoloForCurrentTrack()
{
    auto* header = keyboardPianoActive || selectedTrack < 0 ? nullptr : getHeader (selectedTrack);
    if (header == nullptr)
        return false;
    setHeaderToggles (gestureGroupFor (selectedTrack), ! header->soloButton.getToggleState(), "Solo tracks", true);
    return true;
}

bool TracksArrangementPanel::toggleMuteForCurrentTrack()
{
    auto* header = keyboardPianoActive || selectedTrack < 0 ? nullptr : getHeader (selectedTrack);
    if (header == nullptr)
        return false;
    // The last argument is false for mute, where solo passes true to the same function; the state
    // again comes from the selected track alone.
    setHeaderToggles (gestureGroupFor (selectedTrack), ! header->muteButton.getToggleState(), "Mute tracks", false);
    return true;
}

bool TracksArrangementPanel::toggleArmForCurrentTrack()
{
    if (keyboardPianoActive || selectedTrack < 0 || getHeader (selectedTrack) == nullptr)
        return false;
    // Buses cannot be armed and tracks without a header are left out, so the later getHeader calls
    // on members of this group need no null check.
    std::vector<int> group;
    for (int t : gestureGroupFor (selectedTrack))
        if (getHeader (t) != nullptr && rows.trackKindAt (t) != Arr::busKind)
            group.push_back (t);
    // The gesture covered only buses, for example: nothing changes, but the key is used up.
    if (group.empty())
        return true;
    // The first track left in the group decides, which need not be the selected one if that is a
    // bus.
    const bool armed = ! getHeader (group.front())->isArmed();
    // Group members are spared by the disarming loop, since the loop after it sets them anyway;
    // they get one intent each instead of two.
    const auto inGroup = [&group] (int t) { return std::find (group.begin(), group.end(), t) != group.end(); };
    // Arming from the keyboard is exclusive.
    if (armed)
        for (int t = 0; t < rows.trackCount(); ++t)
            if (auto* other = getHeader (t); other != nullptr && ! inGroup (t) && other->isArmed())
            {
                other->setArmed (false);
                send (Arr::SetTrackArmedIntent{t, false, rows.trackIdAt (t)});
            }
    for (int t : group)
    {
        // The header is switched at once and the intent tells the presenter; both are needed, here
        // and wherever a track is armed or disarmed in this function. The intent carries the
        // track's id beside its index.
        getHeader (t)->setArmed (armed);
        send (Arr::SetTrackArmedIntent{t, armed, rows.trackIdAt (t)});
    }
    return true;
}

// Works like the keyboard command, but takes the wanted state and the modifiers from the click.
// Without a presenter it stops before touching a header, so no button is changed here for a state
// that was never sent.
void TracksArrangementPanel::setArmForGesture (int track, bool armed, juce::ModifierKeys mods)
{
    if (getHeader (track) == nullptr || ! onIntent || rows.trackKindAt (track) == Arr::busKind)
        return;
    // Exclusive unless shift or ctrl: selected tracks are disarmed too and armed again below.
    if (armed && ! mods.isShiftDown() && ! mods.isCtrlDown())
        for (int t = 0; t < rows.trackCount(); ++t)
            if (auto* other = getHeader (t); other != nullptr && t != track && other->isArmed())
            {
                other->setArmed (false);
                send (Arr::SetTrackArmedIntent{t, false, rows.trackIdAt (t)});
            }
    // Disarming reaches only this group; other armed tracks stay armed, because the exclusive step
    // above runs only when arming.
    for (int t : gestureGroupFor (track))
    {
        auto* header = getHeader (t);
        if (header == nullptr || rows.trackKindAt (t) == Arr::busKind)
            continue;
        header->setArmed (armed);
        send (Arr::SetTrackArmedIntent{t, armed, rows.trackIdAt (t)});
    }
}

void TracksArrangementPanel::setMonitorForGesture (int track, bool on)
{
    auto* clicked = getHeader (track);
    if (clicked == nullptr || ! onIntent)
        return;
    // The header has already flipped its own button by the time this runs, so a track that cannot
    // monitor gets the opposite of the clicked state back. The loop below still runs, and audio
    // tracks in the same group take the new state.
    if (rows.trackKindAt (track) != Arr::audioKind)
        clicked->setMonitoring (! on); // the click switched it back: only audio tracks monitor
    for (int t : gestureGroupFor (track))
    {
        auto* header = getHeader (t);
        if (header == nullptr || rows.trackKindAt (t) != Arr::audioKind)
            continue;
        header->setMonitoring (on);
        send (Arr::ToggleTrackMonitorIntent{t, on, rows.trackIdAt (t)});
    }
}
