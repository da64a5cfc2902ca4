// The callbacks every lane has, the master lane's included: seeking, the
// marquee and auto-scroll across all lanes, and the automation rows' edits.

#include "arrangement/view/TracksArrangementPanel.h"

#include "arrangement/view/TracksArrangementPanelParts.h"

#include <algorithm>

namespace Arr = Virodad::Arrangement;

// Must run for each lane before the user can work with it. The lambdas capture the panel and not
// the lane, and learn the track from their arguments, so the panel has to outlive the lanes' use
// of them. The plain forwarders keep no state and change nothing in the view: they pack their
// arguments into an intent and send it.
void TracksArrangementPanel::wireCommonLaneCallbacks (TrackLaneComponent& lane)
{
    // Assigned once during wiring, unlike the callbacks, which read the panel's members when they
    // are called. A later change of clickSeekMode has to be passed on to the lanes separately.
    lane.clickLocateMode = clickSeekMode;
    lane.onLocateClick = [this] (double beat) { send (Arr::SeekIntent{beat}); };
    // A press on a lane's empty area starts the marquee that spans every lane.
    lane.onEmptyAreaPressed = [this] (int, juce::Point<float> at) { beginMarquee (at); };
    lane.onEmptyAreaDragged = [this] (int, juce::Point<float> at) { updateMarquee (at); };
    lane.onEmptyAreaReleased = [this] (int, juce::Point<float> at)
    {
        // A release without a running marquee must not end one.
        if (! marqueeActive)
            return;
        // The release point is taken in before the marquee ends, so the final selection matches
        // where the button went up even if no drag event arrived there.
        updateMarquee (at);
        endMarquee();
    };
    // Only x is used: dragging scrolls sideways and not up or down. Screen coordinates keep their
    // meaning while the lanes move under the pointer.
    lane.onDragAutoScroll = [this] (juce::Point<int> screen) { return autoScrollAtScreenX (screen.x); };
    lane.onAutomationAreaHeightChanged = [this] (int track)
    {
        // The master's -1 and stale indices stop here, before the cast to size_t would turn them
        // into a huge index. The track is given the height it already has: the point is to run the
        // layout again now that its automation area has changed.
        if (track >= 0 && track < rows.trackCount())
            setTrackHeight (track, rows.rows[(size_t) track].height, 1, -1);
    };
    // The automation rows; the master's rows are track -1.
    lane.onAutomationPointAdded = [this] (int track, const juce::String& id, double beat, float value)
    { send (Arr::AddAutomationPointIntent{track, id, beat, value}); };
    // The index says which point is meant; beat and value are its new place.
    lane.onAutomationPointMoved = [this] (int track, const juce::String& id, int index, double beat, float value)
    { send (Arr::MoveAutomationPointIntent{track, id, index, beat, value}); };
    lane.onAutomationCurveChanged = [this] (int track, const juce::String& id, int index, float curve)
    { send (Arr::SetAutomationCurveIntent{track, id, index, curve}); };
    lane.onAutomationPointShapeChanged = [this] (int track, const juce::String& id, int index, int shape)
    { send (Arr::SetAutomationPointShapeIntent{track, id, index, shape}); };
    // The merge is asked for only when the drag is over. While the point is moving, the move
    // callback sends its own intent and nothing is merged from here.
    lane.onAutomationPointDragFinished = [this] (int track, const juce::String& id, int index, double beat)
    { send (Arr::MergeAutomationPointIntent{track, id, index, beat}); };
    // Both beat and index go along. Note the order: beat comes first here, index first in the move
    // callback; the clip versions below do the same.
    lane.onAutomationPointDeleted = [this] (int track, const juce::String& id, double beat, int index)
    { send (Arr::DeleteAutomationPointIntent{track, id, beat, index}); };
    // Edits of many points travel as one complete list in one intent, not as a series of adds and
    // deletes.
    lane.onAutomationPointsReplaced = [this] (int track, const juce::String& id, const std::vector<AutomationPoint>& points)
    { send (Arr::EditAutomationPointsIntent{track, id, points}); };
    // From here on the clip rows: the same edits as for track automation, with the clip's id
    // between track and parameter id. An intent without that id would address the track's
    // automation instead.
    lane.onClipAutomationPointAdded = [this] (int track, juce::int64 clip, const juce::String& id, double beat, float value)
    { send (Arr::SetClipAutomationPointIntent{track, clip, id, beat, value}); };
    lane.onClipAutomationPointMoved = [this] (int track, juce::int64 clip, const juce::String& id, int index, double beat,
                                              float value)
    { send (Arr::MoveClipAutomationPointIntent{track, clip, id, index, beat, value}); };
    lane.onClipAutomationCurveChanged = [this] (int track, juce::int64 clip, const juce::String& id, int index, float curve)
    { send (Arr::SetClipAutomationCurveIntent{track, clip, id, index, curve}); };
    lane.onClipAutomationPointShapeChanged = [this] (int track, juce::int64 clip, const juce::String& id, int index, int shape)
    { send (Arr::SetClipAutomationPointShapeIntent{track, clip, id, index, shape}); };
    // Unlike the track rows, the end of a drag in a clip has an intent of its own rather than a
    // merge intent.
    lane.onClipAutomationPointDragFinished = [this] (int track, juce::int64 clip, const juce::String& id, int index, double beat)
    { send (Arr::ClipAutomationPointDragFinishedIntent{track, clip, id, index, beat}); };
    lane.onClipAutomationPointDeleted = [this] (int track, juce::int64 clip, const juce::String& id, double beat, int index)
    { send (Arr::DeleteClipAutomationPointIntent{track, clip, id, beat, index}); };
    lane.onClipAutomationPointsReplaced = [this] (int track, juce::int64 clip, const juce::String& id,
                                                  const std::vector<AutomationPoint>& points)
    { send (Arr::EditClipAutomationPointsIntent{track, clip, id, points}); };
    // Clearing and deleting are separate requests: this one empties the lane, the next one removes
    // it.
    lane.onClipAutomationCleared = [this] (int track, juce::int64 clip, const juce::String& id)
    { send (Arr::ClearClipAutomationLaneIntent{track, clip, id}); };
    lane.onClipAutomationDeleted = [this] (int track, juce::int64 clip, const juce::String& id)
    { send (Arr::RemoveClipAutomationLaneIntent{track, clip, id}); };
    lane.onClipAutomationSimplify = [this] (int track, juce::int64 clip, const juce::String& id)
    { send (Arr::SimplifyClipAutomationIntent{track, clip, id}); };
    lane.onClipAutomationQuantize = [this] (int track, juce::int64 clip, const juce::String& id, double grid)
    { send (Arr::QuantizeClipAutomationIntent{track, clip, id, grid}); };
    lane.onClipAutomationCopy = [this] (int track, juce::int64 clip, const juce::String& id)
    { send (Arr::CopyClipAutomationLaneIntent{track, clip, id}); };
    lane.onClipAutomationPaste = [this] (int track, juce::int64 clip, const juce::String& id)
    { send (Arr::PasteClipAutomationLaneIntent{track, clip, id}); };
    // The clip rows of a parameter are hidden for the whole track (no clip id
    // goes with it), and only by a row that shows them: a toggle would show them otherwise.
    lane.onClipAutomationHidden = [this] (int track, juce::int64, const juce::String& id)
    {
        // isTrackRow is asked before getLane, so a number that is no track row ends as a null lane
        // and sends nothing. If the row is already gone when a second request comes in, the toggle
        // is not sent and the row stays hidden.
        if (const auto* shown = isTrackRow (track) ? getLane (track) : nullptr; shown != nullptr && shown->hasClipAutomationRow (id))
            send (Arr::ToggleClipAutomationLaneIntent{track, id});
    };
    // The name inside the lambda is the panel's own callback, not the lane's. It is looked up on
    // each call, so it may be set after the lanes are wired; until then the answer is false.
    lane.hasAutomationClipboard = [this] { return hasAutomationClipboard && hasAutomationClipboard(); };
    lane.formatAutomationValue = [this] (int track, const juce::String& id, float value)
    {
        // Without a formatter the lane gets an empty string.
        return formatAutomationValue ? formatAutomationValue (track, id, value) : juce::String();
    };
    // An empty optional means no value, which keeps it apart from a text that parses to 0.
    lane.parseAutomationValue = [this] (int track, const juce::String& id, const juce::String& text)
    { return parseAutomationValue ? parseAutomationValue (track, id, text) : std::optional<float>(); };
    // Only a lane that shows the target as a track row hides it: a toggle would show it otherwise.
    lane.onAutomationLaneHidden = [this] (int track, const juce::String& id)
    {
        // The master's automation comes in as track -1 and has to be looked up in masterLane;
        // every other number goes through getLane, which may find nothing.
        const auto* shown = track == -1 ? masterLane.get() : getLane (track);
        if (shown != nullptr && shown->hasAutomationRow (id))
            send (Arr::ToggleAutomationLaneIntent{track, id});
    };
    lane.onAutomationLaneCleared = [this] (int track, const juce::String& id)
    { send (Arr::ClearAutomationLaneIntent{track, id}); };
    lane.onAutomationLaneDeleted = [this] (int track, const juce::String& id)
    { send (Arr::RemoveAutomationLaneIntent{track, id}); };
    lane.onAutomationCopy = [this] (int track, const juce::String& id) { send (Arr::CopyAutomationLaneIntent{track, id}); };
    lane.onAutomationPaste = [this] (int track, const juce::String& id)
    { send (Arr::PasteAutomationLaneIntent{track, id}); };
    lane.onAutomationSimplify = [this] (int track, const juce::String& id)
    { send (Arr::SimplifyAutomationIntent{track, id}); };
    lane.onAutomationQuantize = [this] (int track, const juce::String& id, double grid)
    { send (Arr::QuantizeAutomationIntent{track, id, grid}); };
    // The size is sent without a track or parameter, so the lane that reported it is not recorded.
    lane.onAutomationLaneSizeChanged = [this] (Virodad::AutomationLaneSize size) { send (Arr::SetAutomationLaneSizeIntent{size}); };
}
