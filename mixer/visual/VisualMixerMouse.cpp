// The visual mixer's gestures: chips, the width row, selection by click and
// lasso, single and multi puck drags (each one undo step), turning the room.
#include "mixer/visual/VisualMixerPanel.h"

#include "engine/HostAudioProcessor.h"
#include "store/StateStore.h"

#include <algorithm>
#include <tuple>

namespace M = Virodad::Mixer;
namespace V = Virodad::VisualMixer;

// Uses the plot's width alone, with x counted from the panel's left edge: a plot 600 wide puts the
// chip from 510 to 606. Painting and hit testing both call this.
juce::Rectangle<int> VisualMixerPanel::modeChipBounds() const
{
    const int P = plotBounds().getWidth();
    return {P - 90, 18, 96, 18};
}

juce::Rectangle<int> VisualMixerPanel::panEnergyChipBounds() const
{
    const int P = plotBounds().getWidth();
    // Needs a plot at least 204 wide and the volume plot showing. An empty rectangle contains no
    // point and paintChip skips it, so hiding a chip also disables it.
    if (cameraMode != 0 || P - 192 < 12)
        return {};
    return {P - 192, 18, 96, 18};
}

// Empty in the room view and on plots under 200 wide or 80 high, which also takes away the reset
// chip that is placed from this row.
juce::Rectangle<int> VisualMixerPanel::widthRowBounds() const
{
    const auto plot = plotBounds();
    const int P = plot.getWidth(), h = plot.getHeight();
    if (cameraMode != 0 || P < 200 || h < 80)
        return {};
    return {P - 172, std::max (46, h - 30), 176, 20};
}

juce::Rectangle<int> VisualMixerPanel::resetChipBounds() const
{
    const auto row = widthRowBounds();
    // The chip is 128 wide with a gap of 6 before the row. It goes away when there is nothing to
    // reset or when it would start left of 16, that is on plots narrower than 322.
    if (widthOverrides.empty() || row.isEmpty() || row.getX() - 134 < 16)
        return {};
    return {row.getX() - 134, row.getY(), 128, 20};
}

// Repeats the layout of paintWidthRow, so the two must change together. The row is 176 wide: b is
// 160, L is 160 - 42 - 44 - 12 = 62, and the track starts 56 into the row. A pointer 87 into the
// row gives 31 / 62 = 0.5.
float VisualMixerPanel::widthSliderValueAt (float x) const
{
    const auto row = widthRowBounds();
    const int b = std::max (row.getWidth() - 16, 0);
    const int L = b - 42 - std::min (b - 42, 44) - 12;
    // Without room for a track the answer is full width, which also avoids a division by zero.
    if (b <= 98 || L <= 0)
        return 1.0f;
    return juce::jlimit (0.0f, 1.0f, (x - (float)row.getX() - 56.0f) / (float)L);
}

std::vector<int> VisualMixerPanel::storeSelection() const { return store.getState().editorView.selectedTrackIndices; }

// Intents and selections use positions in the track list, while gestures hold on to ids. The
// position is looked up afresh at each use, since it may change during a drag; -1 means the track
// is gone.
int VisualMixerPanel::positionOf (juce::int64 trackId) const
{
    const auto& tracks = store.getState().tracks;
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].trackId == trackId)
            return (int)i;
    return -1;
}

// The front of the list doubles as the first argument of the change, so its order matters. An
// empty list sends nothing: a lasso that catches no puck leaves the selection as it was.
void VisualMixerPanel::sendSelection (const std::vector<int>& positions)
{
    // One track is always a plain selection, never a one-element change.
    if (positions.size() == 1)
        send (M::TrackSelectedIntent{positions.front()});
    else if (!positions.empty())
        send (M::TrackSelectionChangedIntent{positions.front(), positions});
}

std::vector<int> VisualMixerPanel::pucksInRectangle (juce::Rectangle<int> r)
{
    std::vector<int> hits;
    if (r.getWidth() <= 0 || r.getHeight() <= 0 || cameraMode != 0)
        return hits;
    // Touching is enough; a puck need not lie wholly inside the rectangle.
    for (const auto& c : getChannels())
        if (isTrackShown (c) && V::flatPuckBounds (plotBounds(), c.pan, c.volume).intersects (r))
            if (const int at = positionOf (c.trackId); at >= 0)
                hits.push_back (at);
    return hits;
}

// Returns an id and not the channel, with 0 for no hit.
juce::int64 VisualMixerPanel::roomPuckAt (juce::Point<float> p)
{
    if (cameraMode == 0)
        return 0;
    const ModelPin pin (*this);
    // Built with the bounds and the projection used for the room, so picking follows the current
    // camera. At scale 1 a puck is hit within 14 pixels; the floor of 0.35 keeps small, distant
    // ones at 6.85.
    const auto pucks = buildRoomPucks (roomBounds(), nullptr);
    // Nearest first: the list is painted farthest first.
    for (auto it = pucks.rbegin(); it != pucks.rend(); ++it)
        if (it->p.screen.getDistanceFrom (p) <= std::max (it->p.scale, 0.35f) * 11.0f + 3.0f)
            return it->c->trackId;
    return 0;
}

// Ctrl toggles (never emptying the selection), Shift adds; true when one of them acted.
bool VisualMixerPanel::applySelectionModifiers (int at, const juce::MouseEvent& e)
{
    const bool toggle = e.mods.isCtrlDown() || e.mods.isCommandDown();
    if (!toggle && !e.mods.isShiftDown())
        return false;
    auto selection = storeSelection();
    const bool selected = std::find (selection.begin(), selection.end(), at) != selection.end();
    // With Ctrl on the one selected puck neither branch applies: the same selection is sent again
    // and the press still counts as handled.
    if (toggle && selected && selection.size() >= 2)
        selection.erase (std::remove (selection.begin(), selection.end(), at), selection.end());
    else if (!selected)
        selection.push_back (at);
    sendSelection (selection);
    return true;
}

// A plain press on one of several selected pucks may become a move of them all,
// else it drags this one.
void VisualMixerPanel::pressPuck (const ChannelVM& c, const juce::MouseEvent& e)
{
    const int at = positionOf (c.trackId);
    if (at < 0)
        return;
    // A press with a modifier ends here, so it changes the selection without starting a drag.
    if (applySelectionModifiers (at, e))
        return;
    const auto selection = storeSelection();
    const bool selected = std::find (selection.begin(), selection.end(), at) != selection.end();
    if (!selected || selection.size() < 2)
    {
        drag = DragKind::puck;
        draggedTrackId = c.trackId;
        send (M::TrackSelectedIntent{at});
        // Open from the press: whatever the drag sends, up to its end however it comes, is one step.
        beginGesture ("Move track in mixer");
        return;
    }
    movedTracks.clear();
    const auto& s = store.getState();
    // Positions from the selection are checked against the list before use, and tracks that are
    // not shown are left out of the move.
    for (int i : selection)
        if (i >= 0 && i < (int)s.tracks.size())
        {
            const auto& t = s.tracks[(size_t)i];
            const auto* vm = channelOf (t.trackId);
            // The pan and gain at the press are kept, because moveSelectedPucks adds the whole
            // offset to them each time instead of adding small steps to moving values.
            if (vm != nullptr && isTrackShown (*vm))
                movedTracks.push_back ({t.trackId, t.pan, t.volume});
        }
    if (movedTracks.empty())
        return;
    drag = DragKind::pucks;
    std::tie (anchorPan, anchorGain) = V::panAndVolumeAt (plotBounds(), e.position);
    // Remembers the pressed puck: if the button comes up without a move, mouseUp selects this one
    // alone.
    pendingClick = at;
}

// Shifts the tracks by the pointer's offset from the anchor, which keeps their spacing. With an
// anchor pan of 0.2 and the pointer at 0.5, a track that began at -0.4 is sent -0.1.
void VisualMixerPanel::moveSelectedPucks (float pan, float gain)
{
    // Once moved, the press is no longer a click, even if the pointer returns to where it started.
    pendingClick = -1;
    const float dp = pan - anchorPan, dg = gain - anchorGain;
    // Opened on the first real move and not at the press, so a plain click on a selected group
    // opens no undo step.
    beginGesture ("Move tracks in mixer");
    for (const auto& m : movedTracks)
        if (const int at = positionOf (m.trackId); at >= 0)
        {
            sendTrackPan (at, m.pan + dp);
            sendTrackVolume (at, m.gain + dg);
        }
}

bool VisualMixerPanel::pressRoom (const juce::MouseEvent& e)
{
    if (modeChipBounds().toFloat().contains (e.position))
    {
        // The chip steps Orbit, Front, Top, Side, then back to the plot.
        setCameraMode (cameraMode == 4 ? 1 : (cameraMode == 3 ? 0 : cameraMode + 1));
        return true;
    }
    // Tested before the pucks, so a right click on a puck in the room opens the analysis settings
    // too.
    if (e.mods.isPopupMenu())
    {
        showAnalysisSettingsMenu (e.getScreenPosition());
        return true;
    }
    if (const auto* c = channelOf (roomPuckAt (e.position)))
    {
        const int at = positionOf (c->trackId);
        // Pucks in the room can be selected but not dragged; only a press on free space turns the
        // camera.
        if (at >= 0 && !applySelectionModifiers (at, e))
            send (M::TrackSelectedIntent{at});
    }
    else if (plotBounds().toFloat().contains (e.position))
        drag = DragKind::room;
    repaint();
    return true;
}

void VisualMixerPanel::mouseDown (const juce::MouseEvent& e)
{
    // Closes a gesture that is still open before this press sets up its own.
    endGesture();
    const ModelPin pin (*this);
    lastDrag = pressPoint = e.position;
    if (cameraMode > 0)
    {
        pressRoom (e);
        return;
    }
    const auto p = e.position;
    // Chips and the width row are tested before the pucks because they are painted over them: a
    // press there must not pick up a puck underneath.
    if (panEnergyChipBounds().toFloat().contains (p))
    {
        setPanEnergyShown (!panEnergyShown);
        // Switching off clears the curves, so old energy does not show when they are switched on
        // again.
        if (!panEnergyShown)
        {
            masterPanEnergy.fill (0.0f);
            resetSelectedTrackCurve();
        }
        return;
    }
    if (modeChipBounds().toFloat().contains (p))
    {
        setGhostsShown (!areGhostsShown());
        return;
    }
    if (resetChipBounds().toFloat().contains (p))
    {
        resetAllWidths();
        return;
    }
    if (widthRowBounds().toFloat().contains (p))
    {
        drag = DragKind::width;
        setWidthForSelectedTracks (widthSliderValueAt (p.x));
        return;
    }
    const auto* c = channelOf (puckAt (p));
    if (e.mods.isPopupMenu())
    {
        if (c != nullptr)
        {
            // A right click on an unselected puck selects it first; on a selected one it keeps the
            // whole selection.
            if (const auto selection = storeSelection(); std::find (selection.begin(), selection.end(), positionOf (c->trackId)) == selection.end())
                send (M::TrackSelectedIntent{positionOf (c->trackId)});
            showPuckContextMenu (c->trackIndex, e.getScreenPosition());
        }
        else
            showViewMenu (e.getScreenPosition());
        return;
    }
    if (c != nullptr)
        pressPuck (*c, e);
    else if (plotBounds().toFloat().contains (p))
    {
        drag = DragKind::lasso;
        lasso.active = true;
        lasso.start = lasso.end = p;
        // With a modifier the lasso adds to the present selection, otherwise it starts from none.
        // The selection itself is not sent until mouseUp.
        lasso.base = (e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isCommandDown()) ? storeSelection() : std::vector<int>{};
    }
    repaint();
}

void VisualMixerPanel::mouseDrag (const juce::MouseEvent& e)
{
    const ModelPin pin (*this);
    switch (drag)
    {
        case DragKind::puck:
            // The track may vanish during the drag; the gesture then ends instead of sending to
            // another track's position.
            if (const int at = positionOf (draggedTrackId); at >= 0 && channelOf (draggedTrackId) != nullptr)
            {
                // One puck takes the pan and gain under the pointer directly, while a group moves
                // by the offset from its anchor.
                const auto [pan, volume] = V::panAndVolumeAt (plotBounds(), e.position);
                beginGesture ("Move track in mixer");
                sendTrackPan (at, pan);
                sendTrackVolume (at, volume);
            }
            else
                endGesture();
            break;
        case DragKind::pucks:
            // Two pixels of play, measured from the press, keep a slightly shaky click from moving
            // the group.
            if (e.position.getDistanceFrom (pressPoint) > 2.0f)
            {
                const auto [pan, gain] = V::panAndVolumeAt (plotBounds(), e.position);
                moveSelectedPucks (pan, gain);
            }
            break;
        case DragKind::room:
        {
            auto d = e.position - lastDrag;
            if (invertVerticalDrag)
                d.y = -d.y;
            // A drag of 100 pixels across turns the camera by 0.8 radians, and 100 pixels down
            // tilts it by 0.6.
            camera.yaw += d.x * 0.008f;
            camera.pitch += d.y * 0.006f;
            camera = V::clampCameraPitch (camera);
            // The target follows the hand, so no distance is left for the camera to ease over
            // afterwards.
            cameraTarget = camera;
            // Turning by hand leaves any preset for Orbit.
            cameraMode = 4;
            repaint();
            break;
        }
        case DragKind::lasso:
        {
            const auto plot = plotBounds().toFloat();
            // The end is held inside the plot; the start is there already, since the press had to
            // be in the plot.
            lasso.end = {juce::jlimit (plot.getX(), plot.getRight(), e.position.x), juce::jlimit (plot.getY(), plot.getBottom(), e.position.y)};
            repaint();
            break;
        }
        case DragKind::width: setWidthForSelectedTracks (widthSliderValueAt (e.position.x)); break;
        case DragKind::master:
        case DragKind::none: break;
    }
    // Updated after the switch, because the room case needs the previous position for its step.
    lastDrag = e.position;
}

void VisualMixerPanel::mouseUp (const juce::MouseEvent&)
{
    const ModelPin pin (*this);
    if (drag == DragKind::lasso)
    {
        // The two corners may come in any order, so a lasso drawn up or to the left works too.
        const auto r = juce::Rectangle<float> (lasso.start, lasso.end).toNearestInt();
        // A smaller lasso counts as a click on free space and leaves the selection alone.
        if (r.getWidth() > 2 || r.getHeight() > 2)
        {
            // Starts from the base and appends new hits without duplicates, so the base's first
            // track stays in front for sendSelection.
            auto selection = lasso.base;
            for (int at : pucksInRectangle (r))
                if (std::find (selection.begin(), selection.end(), at) == selection.end())
                    selection.push_back (at);
            sendSelection (selection);
        }
    }
    // Taken before endGesture, as the drag kind and the pending click belong to the gesture being
    // ended.
    const int click = drag == DragKind::pucks ? pendingClick : -1;
    endGesture();
    if (click >= 0)
        send (M::TrackSelectedIntent{click});
    repaint();
}

void VisualMixerPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The press before it opened nothing worth keeping: the reset is a step of its own.
    endGesture();
    if (cameraMode > 0 || e.mods.isPopupMenu())
        return;
    const ModelPin pin (*this);
    // The presses of a double click have already worked the chips, so nothing is reset beneath
    // them.
    if (modeChipBounds().toFloat().contains (e.position) || panEnergyChipBounds().toFloat().contains (e.position))
        return;
    if (widthRowBounds().toFloat().contains (e.position))
    {
        setWidthForSelectedTracks (1.0f);
        return;
    }
    if (const auto* c = channelOf (puckAt (e.position)))
        if (const int at = positionOf (c->trackId); at >= 0)
        {
            // Pan 0 and gain 1 are the centre at 0 dB. The gesture around both sends makes them
            // one undo step.
            beginGesture ("Reset track to center");
            sendTrackPan (at, 0.0f);
            sendTrackVolume (at, 1.0f);
            endGesture();
        }
}
