/*
 * Turns clicks and key presses into selection, gain, pan and toggle edits, which leave the panel
 * as intents while the track state is only read from the store. The master is the exception:
 * whether it is selected, whether it looks muted and the level to return to are members of the
 * panel, updated before the matching intent goes out. Keys reach the command handlers through
 * keyPressed, so registerMixerCommands has to run first. Handlers act on the master when it is
 * selected or on the first selected track, which the nudges widen to the whole selection through
 * gestureGroup.
 */
#include "mixer/GainTaper.h"
#include "mixer/panel/MixerPanel.h"
#include "store/StateStore.h"

// Selection, the master's volume and mute, and the panel's keys.
namespace
{
using namespace Virodad::Mixer;
namespace S = VirodadStore;

// One bit per track kind: a filter of 5 (binary 0101) shows kinds 0 and 2 and hides 1 and 3.
bool kindShown (int filter, const S::TrackState& t) { return ((filter >> (int)t.type) & 1) != 0; }
} // namespace

// Plain clicks replace the selection, Ctrl toggles one track, Shift takes the range from the
// anchor and Ctrl+Shift adds that range to what is selected. An index out of range or a kind the
// filter hides changes nothing.
void MixerPanel::selectTrack (int a, juce::ModifierKeys mods)
{
    const auto& state = store.getState();
    if (a < 0 || a >= (int)state.tracks.size() || !kindShown (trackTypeFilter, state.tracks[(size_t)a]))
        return;
    masterSelected = false;
    if (selectionAnchor < 0)
        selectionAnchor = a;
    const auto& current = state.editorView.selectedTrackIndices;
    std::vector<int> result;
    auto has = [&result] (int i) { return std::find (result.begin(), result.end(), i) != result.end(); };
    if (mods.isShiftDown())
    {
        // The range is counted in shown tracks, so hidden ones in between are not picked up. With
        // 0, 2, 3 and 5 shown, anchor 5 and a click on 2, positions 1 to 3 give {2, 3, 5}. This
        // relies on each track's index matching its place in the list.
        std::vector<int> shown;
        for (const auto& t : state.tracks)
            if (kindShown (trackTypeFilter, t))
                shown.push_back (t.index);
        const auto pos = [&shown] (int i) { return (int)(std::find (shown.begin(), shown.end(), i) - shown.begin()); };
        int from = pos (a), to = pos (selectionAnchor);
        // An anchor that is now hidden or gone is not found; the range then shrinks to the clicked
        // track.
        if (to >= (int)shown.size())
            to = from;
        if (mods.isCtrlDown())
            result = current;
        for (int k = std::min (from, to); k <= std::max (from, to); ++k)
            if (!has (shown[(size_t)k]))
                result.push_back (shown[(size_t)k]);
    }
    else if (mods.isCtrlDown())
    {
        result = current;
        // The last selected track can't be toggled off, so the result keeps at least one entry for
        // front() below. The anchor moves here even when the track is removed, whereas Shift
        // leaves it alone.
        if (!has (a))
            result.push_back (a);
        else if (result.size() > 1)
            result.erase (std::find (result.begin(), result.end(), a));
        selectionAnchor = a;
    }
    else
    {
        result = {a};
        selectionAnchor = a;
    }
    if (!result.empty())
        sendIntent (TrackSelectionChangedIntent{result.front(), result});
}

void MixerPanel::selectMaster()
{
    // Set before the intent so that a handler reading viewInputs() already sees the master as
    // selected.
    masterSelected = true;
    sendIntent (MasterSelectedIntent{});
}

// Returns -1 for an empty selection and also when the stored index no longer fits the track list,
// so callers need only test for a negative value.
int MixerPanel::firstSelectedTrack() const
{
    const auto& state = store.getState();
    const auto& selected = state.editorView.selectedTrackIndices;
    if (selected.empty() || selected.front() < 0 || selected.front() >= (int)state.tracks.size())
        return -1;
    return selected.front();
}

bool MixerPanel::selectAdjacentChannel (int d)
{
    if (d == 0)
        return false;
    const auto& tracks = store.getState().tracks;
    // The master takes the position after the last track: with 4 tracks, stepping right from track
    // 3 lands on 4, the master, and a further step gives 5 and fails.
    const int masterPos = (int)tracks.size();
    const int b = masterSelected ? masterPos : firstSelectedTrack();
    // With nothing selected, a step left starts at the master and a step right at track 0; hidden
    // kinds are then skipped in the same direction.
    int at = b >= 0 ? b + d : (d < 0 ? masterPos : 0);
    while (at >= 0 && at < masterPos && !kindShown (trackTypeFilter, tracks[(size_t)at]))
        at += d;
    if (at < 0 || at > masterPos || at == b)
        return false;
    if (at == masterPos)
        selectMaster();
    else
        selectTrack (at, {});
    repaint();
    return true;
}

void MixerPanel::setChannelMinimised (int row, bool minimised)
{
    if (row == -1)
        sendIntent (SetMasterMinimizedIntent{minimised});
    else if (row >= 0)
        sendIntent (SetTrackMinimizedIntent{row, minimised});
    else
        return;
    // The layout is redone after the intent, because a strip's width depends on the state that
    // intent changes.
    resized();
    repaint();
}

// The selection counts as a group only when it includes the given track: with {1, 3} selected, 3
// yields {1, 3} but 2 yields just {2}. Indices are not range-checked, so callers do that.
std::vector<int> MixerPanel::gestureGroup (int trackIndex) const
{
    const auto& selected = store.getState().editorView.selectedTrackIndices;
    if (selected.size() >= 2 && std::find (selected.begin(), selected.end(), trackIndex) != selected.end())
        return selected;
    return {trackIndex};
}

void MixerPanel::setMasterVolume (float g)
{
    g = juce::jlimit (0.0f, 1.5f, g);
    // An audible level ends the mute look. A level at or below 0.0001 while muted keeps it, and
    // the saved level stays untouched for the next unmute.
    if (masterMuteLook && g > 0.0001f)
    {
        masterMuteLook = false;
        sendIntent (MasterMuteVisualChangedIntent{false});
    }
    if (!masterMuteLook)
        savedMasterVolume = g;
    sendIntent (SetMasterVolumeIntent{g});
}

void MixerPanel::toggleMasterMute()
{
    if (masterMuteLook)
    {
        masterMuteLook = false;
        // savedMasterVolume is a public member, so it is limited again before use.
        sendIntent (SetMasterMuteVolumeIntent{juce::jlimit (0.0f, 1.5f, savedMasterVolume)});
        sendIntent (MasterMuteVisualChangedIntent{false});
        return;
    }
    const float current = juce::jlimit (0.0f, 1.5f, store.getState().project.masterVolume);
    // Muting at 0.8 saves 0.8 and sends 0, and the next toggle sends 0.8 back. A level that is
    // already near zero leaves the earlier saved value in place.
    if (current > 0.0001f)
        savedMasterVolume = current;
    masterMuteLook = true;
    sendIntent (SetMasterMuteVolumeIntent{0.0f});
    sendIntent (MasterMuteVisualChangedIntent{true});
}

void MixerPanel::nudgeVolume (const juce::String& argument, bool& handled)
{
    // The step is in fader position, not gain: 0.05, or 0.01 with "fine". An argument that doesn't
    // start with "up" moves down.
    const float s = (argument.startsWith ("up") ? 1.0f : -1.0f) * (argument.endsWith ("fine") ? 0.01f : 0.05f);
    if (masterSelected)
    {
        const auto taper = makeFaderRange (true);
        const float pos = juce::jlimit (0.0f, 1.0f, Virodad::gainToTaperPosition (taper, store.getState().project.masterVolume) + s);
        // Going through setMasterVolume lets a nudge also end the mute look and update the saved
        // level.
        setMasterVolume (Virodad::taperPositionToGain (taper, pos));
        handled = true;
        return;
    }
    const int first = firstSelectedTrack();
    if (first < 0)
        return;
    const auto taper = makeFaderRange (false);
    // Stays open for the whole loop, so the edits of all grouped tracks belong to one transaction.
    S::StateStore::ScopedTransaction group (store, "Set track volume");
    for (int i : gestureGroup (first))
        if (i >= 0 && i < (int)store.getState().tracks.size())
        {
            // Each track is limited on its own, so offsets within the group can shrink at the
            // ends: 0.98 and 0.50 nudged up become 1.0 and 0.55. The store is read again on each
            // pass because the previous intent may have changed it.
            const float pos = juce::jlimit (0.0f, 1.0f, Virodad::gainToTaperPosition (taper, store.getState().tracks[(size_t)i].volume) + s);
            sendIntent (SetTrackVolumeIntent{i, Virodad::taperPositionToGain (taper, pos)});
        }
    handled = true;
}

void MixerPanel::nudgePan (const juce::String& argument, bool& handled)
{
    // Only the exact text "right" moves right. The new pan is sent as summed, without limiting it
    // here.
    const float d = (argument == "right" ? 1.0f : -1.0f) * 0.05f;
    if (masterSelected)
    {
        sendIntent (SetMasterPanIntent{store.getState().project.masterPan + d});
        handled = true;
        return;
    }
    const int first = firstSelectedTrack();
    if (first < 0)
        return;
    S::StateStore::ScopedTransaction group (store, "Set track pan");
    for (int i : gestureGroup (first))
        if (i >= 0 && i < (int)store.getState().tracks.size())
            sendIntent (SetTrackPanIntent{i, store.getState().tracks[(size_t)i].pan + d});
    handled = true;
}

void MixerPanel::registerMixerCommands()
{
    // The bool false lets the key travel on; anything else counts as handled.
    auto done = [] (bool handled) { return handled ? juce::var() : juce::var (false); };
    const auto withArgument = [this, done] (void (MixerPanel::*nudge) (const juce::String&, bool&)) {
        return [this, done, nudge] (const juce::var& argument) {
            // Starts false because the nudges set it only once they have a target; with no
            // selection the key is passed on.
            bool handled = false;
            (this->*nudge) (argument.toString(), handled);
            return done (handled);
        };
    };
    commands.add ({"mixer.addTrack", "Add Track", "Mixer"}, {juce::KeyPress ('t', juce::ModifierKeys::commandModifier, 0)},
                  [this] (const juce::var&) {
                      sendIntent (AddTrackDialogIntent{});
                      return juce::var();
                  });
    // Has no default key of its own, since each arrow binding below must carry its own argument.
    commands.add ({"mixer.nudgeVolume", "Nudge Volume", "Mixer"}, {}, withArgument (&MixerPanel::nudgeVolume));
    commands.addKeyBinding (juce::KeyPress (juce::KeyPress::upKey), "mixer.nudgeVolume", "up");
    commands.addKeyBinding (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0),
                            "mixer.nudgeVolume", "up-fine");
    commands.addKeyBinding (juce::KeyPress (juce::KeyPress::downKey), "mixer.nudgeVolume", "down");
    commands.addKeyBinding (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0),
                            "mixer.nudgeVolume", "down-fine");
    commands.add ({"mixer.nudgePan", "Nudge Pan", "Mixer"}, {}, withArgument (&MixerPanel::nudgePan));
    commands.add ({"mixer.toggleSolo", "Toggle Solo", "Mixer"}, {juce::KeyPress ('s')}, [this, done] (const juce::var&) {
        const int first = firstSelectedTrack();
        // Solo and arm apply to tracks only, so with the master selected the key is left for
        // others, while mute below switches the master instead.
        if (typingPiano || masterSelected || first < 0)
            return done (false);
        sendIntent (ToggleTrackSoloIntent{first, 0});
        return done (true);
    });
    commands.add ({"mixer.toggleMute", "Toggle Mute", "Mixer"}, {juce::KeyPress ('m')}, [this, done] (const juce::var&) {
        if (typingPiano)
            return done (false);
        if (masterSelected)
        {
            toggleMasterMute();
            return done (true);
        }
        const int first = firstSelectedTrack();
        if (first < 0)
            return done (false);
        sendIntent (ToggleTrackMuteIntent{first, 0});
        return done (true);
    });
    commands.add ({"mixer.toggleArm", "Toggle Record Arm", "Mixer"}, {juce::KeyPress ('r')}, [this, done] (const juce::var&) {
        const int first = firstSelectedTrack();
        if (typingPiano || masterSelected || first < 0)
            return done (false);
        sendIntent (ToggleTrackArmedIntent{first, 0});
        return done (true);
    });
}

bool MixerPanel::executeCommand (const juce::String& id, const juce::String& argument)
{
    return commands.execute (id, argument).succeeded;
}

bool MixerPanel::keyPressed (const juce::KeyPress& key)
{
    if (commands.handleKeyPress (key))
        return true;
    // Matched by typed character rather than key code, because '+' and '-' sit on different keys
    // and may need Shift depending on the keyboard layout. Registered bindings are tried first.
    if (key.getTextCharacter() == '+')
        return executeCommand ("mixer.nudgePan", "right");
    if (key.getTextCharacter() == '-')
        return executeCommand ("mixer.nudgePan", "left");
    return false;
}
