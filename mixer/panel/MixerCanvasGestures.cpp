/*
 * Turns mouse events on a canvas into intents and calls on the panel. mouseDown finds the strip
 * and pressOnStrip settles the selection, then tries the controls in a fixed order; a control that
 * can be dragged stores its strip in one slot of drag and hands the pointer to applyPointer at
 * once. mouseDrag finds the strip anew and calls applyPointer again, and mouseUp drops the drag,
 * the captured groups and the transaction. Group drags count from values captured at the press,
 * while wheel turns step from the current ones.
 */
#include "mixer/GainTaper.h"
#include "mixer/panel/MixerPanel.h"
#include "store/StateStore.h"

#include <cmath>

// Presses, drags, releases, double-clicks and wheel turns on a canvas. A drag
// or a wheel turn over several strips is one store transaction, so one
// gesture leaves one undo entry.
using namespace Virodad::Mixer;

void MixerPanel::Canvas::beginGestureTransaction (const juce::String& label)
{
    endGestureTransaction();
    owner.store.beginTransaction (label);
    transactionOpen = true;
}

void MixerPanel::Canvas::endGestureTransaction()
{
    if (!transactionOpen)
        return;
    // Lowered before the call into the store, so a nested call from there returns at once.
    transactionOpen = false;
    owner.store.endTransaction();
}

// Notes the volume or pan of the gesture's tracks at the press. They are kept by track id, because
// an index can come to mean another track during the drag. A group left empty makes applyPointer
// set the pressed track alone.
void MixerPanel::Canvas::captureGroupStartValues (int trackIndex, bool volumes, bool pans)
{
    if (volumes)
        volumeGroup.clear();
    if (pans)
        panGroup.clear();
    const auto& tracks = owner.store.getState().tracks;
    for (int i : owner.gestureGroup (trackIndex))
        if (i >= 0 && i < (int)tracks.size())
        {
            if (volumes)
                volumeGroup.emplace_back (tracks[(size_t)i].trackId, tracks[(size_t)i].volume);
            if (pans)
                panGroup.emplace_back (tracks[(size_t)i].trackId, tracks[(size_t)i].pan);
        }
}

// Moves the group by a distance along the fader, not by a gain, so tracks keep their spacing on
// the scale: positions 0.7 and 0.4 with a delta of 0.1 become 0.8 and 0.5. The delta counts from
// the press, so a track stopped at 1.0 returns to its old place when the pointer does.
void MixerPanel::Canvas::applyGroupVolumeDelta (float delta)
{
    const auto taper = makeFaderRange (false);
    for (const auto& [id, start] : volumeGroup)
    {
        const int index = owner.store.getState().findTrackIndex (id);
        if (index < 0)
            continue;
        const float pos = juce::jlimit (0.0f, 1.0f, Virodad::gainToTaperPosition (taper, start) + delta);
        owner.sendIntent (SetTrackVolumeIntent{index, juce::jlimit (0.0f, 2.0f, Virodad::taperPositionToGain (taper, pos))});
    }
}

// Counted from the press as for volumes: pans of -0.5 and 0.8 with a delta of 0.3 give -0.2 and
// 1.0, and a delta back at 0 restores 0.8.
void MixerPanel::Canvas::applyGroupPanDelta (float delta)
{
    for (const auto& [id, start] : panGroup)
    {
        const int index = owner.store.getState().findTrackIndex (id);
        if (index >= 0)
            owner.sendIntent (SetTrackPanIntent{index, juce::jlimit (-1.0f, 1.0f, start + delta)});
    }
}

// Leaves the captured groups and an open transaction in place; mouseUp or the caller ends those.
void MixerPanel::Canvas::cancelDrags()
{
    drag = {};
}

// Finds where the pressed channel now stands among the visible ones. drag.pressed is -1 for the
// master and otherwise a track id. A track that was deleted or filtered out gives -1, and
// mouseDrag then gives up the drag.
int MixerPanel::Canvas::findPressed()
{
    const auto& list = visibleChannels();
    if (drag.pressed == -1)
    {
        for (int i = 0; i < (int)list.size(); ++i)
            if (list[(size_t)i].isMaster)
                return i;
        return -1;
    }
    const int index = owner.store.getState().findTrackIndex (drag.pressed);
    for (int i = 0; i < (int)list.size() && index >= 0; ++i)
        if (!list[(size_t)i].isMaster && list[(size_t)i].trackIndex == index)
            return i;
    return -1;
}

void MixerPanel::Canvas::applyPointer (juce::Point<int> p)
{
    // A press sets one slot to the strip's index and idle slots are negative, so the largest is
    // the strip being dragged.
    const int index = std::max ({drag.pan, drag.fader, drag.trim, drag.delay, drag.send});
    if (index < 0)
        return;
    const auto& c = visibleChannels()[(size_t)index];
    const auto l = layoutFor (index);
    auto fractionOf = [&p] (juce::Rectangle<int> r) {
        return juce::jlimit (0.0f, 1.0f, (float)(p.x - r.getX()) / (float)std::max (1, r.getWidth()));
    };
    if (drag.fader >= 0)
    {
        // The travel is 16 pixels shorter than the fader, and the pointer counts 8 pixels higher,
        // half of that. With the fader at y 100 and 216 high, t is 100 and b 300; a pointer at y
        // 208 becomes 200, which is position 0.5. A fader of 16 pixels or less has no travel and
        // would divide by zero.
        const int t = l.fader.getY(), b = t + l.fader.getHeight() - 16;
        if (l.fader.isEmpty() || b <= t)
            return cancelDrags();
        const float pos = juce::jlimit (0.0f, 1.0f, 1.0f - (float)(juce::jlimit (t, b, p.y - 8) - t) / (float)(b - t));
        const auto taper = makeFaderRange (c.isMaster);
        const float gain = juce::jlimit (0.0f, c.isMaster ? 1.5f : 2.0f, Virodad::taperPositionToGain (taper, pos));
        if (c.isMaster)
            owner.setMasterVolume (gain);
        else if (!volumeGroup.empty())
            applyGroupVolumeDelta (pos - Virodad::gainToTaperPosition (taper, drag.startGain));
        else
            owner.sendIntent (SetTrackVolumeIntent{c.trackIndex, gain});
    }
    else if (drag.pan >= 0)
    {
        if (l.pan.isEmpty())
            return cancelDrags();
        // A collapsed strip takes vertical movement, 0.01 a pixel: 50 pixels up from a start of 0
        // gives 0.5. Otherwise the pointer's place in the control is the value: three quarters
        // across gives 0.5 too.
        const float value = l.collapsed ? juce::jlimit (-1.0f, 1.0f, (drag.startY - (float)p.y) * 0.01f + drag.startValue)
                                        : fractionOf (l.pan) * 2.0f - 1.0f;
        if (c.isMaster)
            owner.sendIntent (SetMasterPanIntent{value});
        else if (c.surroundActive)
            owner.sendIntent (SetTrackSurroundAzimuthIntent{c.trackIndex, value * 180.0f});
        else if (!panGroup.empty())
            applyGroupPanDelta (value - drag.startValue);
        else
            owner.sendIntent (SetTrackPanIntent{c.trackIndex, value});
    }
    else if (drag.trim >= 0)
    {
        if (l.inputLevel.isEmpty())
            return cancelDrags();
        // The width spans -100 to 20, so the middle gives -40.
        owner.sendIntent (SetAudioInputGainIntent{c.trackIndex, fractionOf (l.inputLevel) * 120.0f - 100.0f});
    }
    else if (drag.delay >= 0)
    {
        if (l.delay.isEmpty())
            return cancelDrags();
        owner.sendIntent (SetTrackDelayOffsetIntent{c.trackIndex, juce::roundToInt (fractionOf (l.delay) * 96000.0f), 0});
    }
    else if (drag.send >= 0)
    {
        // Matched by target id, as row positions can shift during the drag. A row that is no
        // longer laid out ends the drag.
        for (const auto& row : l.sendRows)
            if (row.targetId == drag.sendTarget)
            {
                owner.sendIntent (SetTrackSendLevelIntent{c.trackIndex, drag.sendTarget, fractionOf (row.bounds)});
                return;
            }
        cancelDrags();
    }
}

bool MixerPanel::Canvas::pressOnStrip (const juce::MouseEvent& e, int index)
{
    const auto c = visibleChannels()[(size_t)index];
    const auto l = layoutFor (index);
    const auto p = e.getPosition();
    const bool right = e.mods.isPopupMenu();
    const int row = RowId::of (c).value;
    const int trackIndex = c.trackIndex;
    const juce::int64 trackId = c.trackId;
    const bool selected = c.selected;
    const bool isMaster = c.isMaster;
    auto in = [&p] (juce::Rectangle<int> r) { return r.contains (p); };

    // Only a track's strip has controls that keep the selection: a press on
    // the master selects it first.
    bool onControl = in (l.mute) || in (l.solo) || in (l.arm) || in (l.monitor);
    onControl = onControl || in (l.addInsert) || in (l.sendsHeader) || in (l.clipLeft) || in (l.clipRight);
    for (const auto& s : l.insertSlots)
        onControl = onControl || in (s.bounds);
    // The fader and pan keep the selection on a strip that is already selected, so a drag can move
    // the whole group; on another strip the press selects that strip first.
    onControl = !isMaster && (onControl || (selected && (in (l.fader) || in (l.pan))));
    // A right press on a selected strip keeps a multiple selection for the menu to work on.
    if (!onControl && !(right && selected))
    {
        if (isMaster)
            owner.selectMaster();
        else
            owner.selectTrack (trackIndex, e.mods);
    }
    // The selection may have rebuilt the view model; the copies above stay valid.

    if (in (l.addInsert))
        return owner.sendIntent (AddInsertIntent{row}), true;
    for (const auto& pw : l.insertPower)
        if (in (pw.bounds))
            return owner.sendIntent (ToggleInsertPowerIntent{row, pw.kind, pw.slotIndex}), true;
    for (const auto& s : l.insertSlots)
        if (in (s.bounds) && s.kind != InsertKind::MidiEffect)
        {
            if (right)
            {
                if (auto* control = owner.findInsertControl (row, s.slotIndex))
                    control->showContextMenu (e.getScreenPosition());
            }
            else if (s.slotIndex >= 0)
                owner.sendIntent (OpenInsertInRackIntent{row, s.slotIndex});
            return true;
        }
    if (in (l.clipLeft) || in (l.clipRight))
    {
        owner.clearClipLatches (row);
        owner.publishMeterLevels();
        repaint (l.meter.expanded (2));
        return true;
    }
    if (!isMaster && c.surroundActive && !l.surroundButton.isEmpty() && in (l.surroundButton))
        return owner.showSurroundPanPopup (trackIndex, toScreen (l.surroundButton)), true;
    if (isMaster && in (l.speakerLayout))
        return owner.showMasterLayoutMenu (toScreen (l.speakerLayout)), true;
    if (isMaster && right && in (l.name))
        return owner.showMasterLayoutMenu (toScreen (l.name)), true;
    if (isMaster && in (l.warningBadges))
        return owner.sendIntent (OpenAudioSettingsIntent{}), true;
    if (in (l.mute))
    {
        if (isMaster)
            owner.toggleMasterMute();
        else
            owner.sendIntent (ToggleTrackMuteIntent{trackIndex, trackId});
        return true;
    }
    if (in (l.solo))
    {
        if (!isMaster)
            owner.sendIntent (ToggleTrackSoloIntent{trackIndex, trackId});
        return true;
    }
    if (in (l.arm))
    {
        // A right press without a MIDI input does nothing, but is still taken, so no strip menu
        // opens over it.
        if (right && c.hasMidiInput)
            owner.sendIntent (ShowMidiInputMenuIntent{trackIndex, toScreen (l.arm)});
        else if (!right)
            owner.sendIntent (ToggleTrackArmedIntent{trackIndex, trackId});
        return true;
    }
    if (in (l.monitor))
        return owner.sendIntent (ToggleTrackMonitorIntent{trackIndex, trackId}), true;
    if (in (l.sendsHeader))
    {
        if (isMaster)
            owner.showMasterSendsMenu (toScreen (l.sendsHeader.reduced (1)));
        else
            owner.showSendsMenu (trackIndex, toScreen (l.sendsHeader.reduced (1)));
        return true;
    }
    if (in (l.audioInput))
        return owner.sendIntent (ShowAudioInputMenuIntent{trackIndex, toScreen (l.audioInput)}), true;
    if (in (l.midiInput))
        return owner.sendIntent (ShowMidiInputMenuIntent{trackIndex, toScreen (l.midiInput)}), true;

    // Applies the pointer at once, so the value follows from the press on, without waiting for a
    // move. Whatever applyPointer reads, such as startGain, sendTarget and the captured groups,
    // has to be set before this is called.
    auto startDrag = [&] (int& slot) {
        slot = index;
        setPressedChannel (isMaster ? -1 : trackId);
        applyPointer (p);
        return true;
    };
    if (!isMaster && in (l.inputLevel))
    {
        if (right)
        {
            if (auto* control = owner.findInputGainControl (trackIndex))
                control->showContextMenu (e.getScreenPosition());
            return true;
        }
        return startDrag (drag.trim);
    }
    if (!isMaster && in (l.delay))
    {
        if (right)
            return owner.showDelayMenu (c.trackIndex, e.getScreenPosition()), true;
        return startDrag (drag.delay);
    }
    for (const auto& s : l.sendRows)
        if (in (s.bounds))
        {
            if (right)
            {
                if (auto* control = owner.findSendControl (row, s.targetId))
                    control->showContextMenu (e.getScreenPosition());
                return true;
            }
            drag.sendTarget = s.targetId;
            return startDrag (drag.send);
        }
    if (in (l.pan))
    {
        if (right)
        {
            if (auto* control = owner.findPannerControl (row, !isMaster && c.surroundActive))
                control->showContextMenu (e.getScreenPosition());
            return true;
        }
        // startY and startValue are read by a collapsed strip, and startValue by a group, whose
        // delta is the new value less this one. The azimuth is divided by 180 to fit the control's
        // -1 to 1: 90 degrees is 0.5.
        drag.startY = (float)p.y;
        drag.startValue = c.surroundActive ? c.surroundAzimuthDeg / 180.0f : c.pan;
        // The master and a surround track are moved alone, without a group or a transaction.
        if (!isMaster && !c.surroundActive)
        {
            captureGroupStartValues (trackIndex, false, true);
            if (!panGroup.empty())
                beginGestureTransaction ("Set track pan");
        }
        return startDrag (drag.pan);
    }
    if (in (l.fader))
    {
        if (right)
        {
            if (auto* control = owner.findVolumeControl (row))
                control->showContextMenu (e.getScreenPosition());
            return true;
        }
        drag.startGain = c.volume;
        if (!isMaster)
        {
            captureGroupStartValues (trackIndex, true, false);
            if (!volumeGroup.empty())
                beginGestureTransaction ("Set track volume");
        }
        return startDrag (drag.fader);
    }
    if (in (l.colourBand) && !isMaster && !right)
        return owner.sendIntent (ShowTrackColorPickerIntent{trackIndex, toScreen (l.colourBand)}), true;
    if (right && in (l.meter))
        return owner.showStripMeterModeMenu (e.getScreenPosition()), true;
    if (right)
        return owner.showChannelContextMenu (row, e.getScreenPosition()), true;
    return false;
}

void MixerPanel::Canvas::mouseDown (const juce::MouseEvent& e)
{
    const auto& list = visibleChannels();
    for (int i = 0; i < (int)list.size(); ++i)
        if (stripBounds (i).contains (e.getPosition()))
        {
            pressOnStrip (e, i);
            return;
        }
    // Off the strips, the add button answers a left press; a right press opens the empty-area
    // menu, over the button as well.
    if (!master && !e.mods.isPopupMenu() && addButtonBounds().contains (e.getPosition()))
        owner.sendIntent (AddBusRequestedIntent{});
    else if (e.mods.isPopupMenu())
        owner.showEmptyAreaContextMenu (e.getScreenPosition());
}

void MixerPanel::Canvas::mouseDrag (const juce::MouseEvent& e)
{
    if (drag.pressed == 0)
        return;
    const int index = findPressed();
    if (index < 0)
        return cancelDrags();
    // A track added, moved or filtered during the drag shifts the strips, so the active slot is
    // pointed at the strip's present index. Idle slots stay negative and keep applyPointer's
    // choice clear.
    for (int* slot : {&drag.pan, &drag.fader, &drag.trim, &drag.delay, &drag.send})
        if (*slot >= 0)
            *slot = index;
    applyPointer (e.getPosition());
}

void MixerPanel::Canvas::mouseUp (const juce::MouseEvent&)
{
    cancelDrags();
    volumeGroup.clear();
    panGroup.clear();
    endGestureTransaction();
}

void MixerPanel::Canvas::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto [index, kind] = hitTestStrip (e.getPosition());
    if (index < 0)
        return;
    // Copied because opening the rename can commit an earlier one and so rebuild the cache.
    const auto c = visibleChannels()[(size_t)index];
    if (kind == 1)
        beginInlineRename (c, layoutFor (index).name);
    else if (kind == 2)
        owner.setChannelMinimised (RowId::of (c).value, !c.mixerCollapsed);
    else
        resetValueAt (index, e.getPosition());
}

// What the fader and pan tips promise: unity gain, a centred pan. The second
// press has started a drag; it ends here, so the release keeps the reset.
void MixerPanel::Canvas::resetValueAt (int index, juce::Point<int> p)
{
    const auto c = visibleChannels()[(size_t)index];
    const auto l = layoutFor (index);
    const bool onFader = l.fader.contains (p), onPan = l.pan.contains (p);
    if (!onFader && !onPan)
        return;
    cancelDrags();
    volumeGroup.clear();
    panGroup.clear();
    if (c.isMaster)
    {
        if (onFader)
            owner.setMasterVolume (1.0f);
        else
            owner.sendIntent (SetMasterPanIntent{0.0f});
        return;
    }
    if (onPan && c.surroundActive)
        return owner.sendIntent (SetTrackSurroundAzimuthIntent{c.trackIndex, 0.0f});
    // The second press may have left its transaction open; using it puts that press's jump and the
    // reset into one undo entry, which mouseUp closes. A new one is begun when the press opened
    // none.
    if (!transactionOpen)
        beginGestureTransaction (onFader ? "Set track volume" : "Set track pan");
    const auto trackCount = (int)owner.store.getState().tracks.size();
    for (int i : owner.gestureGroup (c.trackIndex))
        if (i >= 0 && i < trackCount)
        {
            if (onFader)
                owner.sendIntent (SetTrackVolumeIntent{i, 1.0f});
            else
                owner.sendIntent (SetTrackPanIntent{i, 0.0f});
        }
}

void MixerPanel::Canvas::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto [index, kind] = hitTestStrip (e.getPosition());
    juce::ignoreUnused (kind);
    // Off the strips the layout is empty and contains no point, so the event goes to the base
    // class, which in JUCE passes it to the parent, where a viewport can scroll.
    const auto l = index >= 0 ? layoutFor (index) : StripLayout{};
    const bool onFader = l.fader.contains (e.getPosition()), onPan = l.pan.contains (e.getPosition());
    if (!onFader && !onPan)
        return juce::Component::mouseWheelMove (e, wheel);
    const auto c = visibleChannels()[(size_t)index];
    const auto& state = owner.store.getState();
    if (onFader)
    {
        // A deltaY of 0.25 moves 0.02 along the fader's scale, which is not a gain of 0.02.
        const float step = wheel.deltaY * 0.08f;
        const auto taper = makeFaderRange (c.isMaster);
        if (c.isMaster)
            owner.setMasterVolume (Virodad::taperPositionToGain (taper, juce::jlimit (0.0f, 1.0f, Virodad::gainToTaperPosition (taper, c.volume) + step)));
        else
        {
            beginGestureTransaction ("Set track volume");
            for (int i : owner.gestureGroup (c.trackIndex))
                if (i >= 0 && i < (int)owner.store.getState().tracks.size())
                {
                    // Steps from the track's current value, clamped twice: first on the scale,
                    // then as a gain. Unlike a drag this keeps no start, so tracks pushed to an
                    // end lose their spacing: 0.99 and 0.5 with a step of 0.02 become 1.0 and
                    // 0.52, and stepping back gives 0.98 and 0.5.
                    const float pos = Virodad::gainToTaperPosition (taper, owner.store.getState().tracks[(size_t)i].volume) + step;
                    owner.sendIntent (SetTrackVolumeIntent{i, juce::jlimit (0.0f, 2.0f, Virodad::taperPositionToGain (taper, juce::jlimit (0.0f, 1.0f, pos)))});
                }
            endGestureTransaction();
        }
        const float gain = c.isMaster ? state.project.masterVolume
                                      : (c.trackIndex < (int)state.tracks.size() ? state.tracks[(size_t)c.trackIndex].volume : 0.0f);
        // A gain of 0.5 shows as -6.0 dB. The floor of 0.0001 keeps the logarithm finite, so
        // silence shows as -80.0 dB.
        owner.status (c.name + " Volume: " + juce::String (20.0f * std::log10 (std::max (gain, 0.0001f)), 1) + " dB");
    }
    else
    {
        const float step = wheel.deltaY * 0.22f;
        if (c.isMaster)
            owner.sendIntent (SetMasterPanIntent{juce::jlimit (-1.0f, 1.0f, c.pan + step)});
        else
        {
            beginGestureTransaction ("Set track pan");
            for (int i : owner.gestureGroup (c.trackIndex))
                if (i >= 0 && i < (int)owner.store.getState().tracks.size())
                    owner.sendIntent (SetTrackPanIntent{i, juce::jlimit (-1.0f, 1.0f, owner.store.getState().tracks[(size_t)i].pan + step)});
            endGestureTransaction();
        }
        // Read again after the intents, for the text to show the pan they left; an index beyond
        // the track list shows 0.
        const auto& s = owner.store.getState();
        const float pan = c.isMaster ? s.project.masterPan
                                     : (c.trackIndex < (int)s.tracks.size() ? s.tracks[(size_t)c.trackIndex].pan : 0.0f);
        owner.status (c.name + " Pan: " + formatPanText (pan));
    }
}
