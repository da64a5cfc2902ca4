/*
 * Fills in the lane's callbacks so that its gestures become arrangement intents. An edit passes
 * through one shared sender, which looks up the clip, track and presenter at that moment, hands
 * over the intent and repaints the lane. Reading goes the other way, straight from the shown
 * clip's lanes. Drag gestures are bracketed by the roll's undo transaction callbacks, so both the
 * lane and the roll are captured by reference and must be alive whenever a callback runs.
 */
#include "shell/PianoRollAutomationLaneHooks.h"

#include "arrangement/presenter/ArrangementPresenter.h"
#include "editors/PianoRollComponent.h"
#include "editors/pianoroll/VelocityEditorComponent.h"
#include "engine/TrackContent.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace Arr = Virodad::Arrangement;

void wirePianoRollAutomationLane (VelocityEditorComponent& lane, PianoRollComponent& roll, PianoRollAutomationLaneHooks hooks)
{
    // The callbacks outlive this call, so they share ownership of one set of hooks instead of
    // referring to the parameter.
    auto h = std::make_shared<PianoRollAutomationLaneHooks> (std::move (hooks));
    // Every edit names the shown clip and its track; the lane repaints from
    // the engine clip, which the applied state has already updated.
    auto send = [h, &lane] (auto makeIntent)
    {
        auto* clip = h->shownClip ? h->shownClip() : nullptr;
        auto* presenter = h->presenter ? h->presenter() : nullptr;
        const int track = h->ownerTrack ? h->ownerTrack() : -1;
        // A missing hook counts like a missing clip, presenter or track: nothing is sent. The
        // result tells copy and paste whether to announce success.
        if (clip == nullptr || presenter == nullptr || track < 0)
            return false;
        presenter->handleIntent (makeIntent (track, (int64_t) clip->uniqueId));
        lane.repaint();
        return true;
    };

    // The returned pointer refers to an element of the clip's own container, so it must not be
    // kept across an edit that changes the lanes.
    lane.getAutomationLane = [h] (const juce::String& id) -> const AutomationLane*
    {
        auto* clip = h->shownClip ? h->shownClip() : nullptr;
        if (clip == nullptr)
            return nullptr;
        for (const auto& l : clip->clipAutomationLanes)
            if (l.parameterId == id)
                return &l;
        return nullptr;
    };
    // A clip's own curve lies inside the clip: a point placed or moved past
    // either end sits on that end.
    const auto withinClip = [h] (double beat)
    {
        auto* clip = h->shownClip ? h->shownClip() : nullptr;
        // In a 4-beat clip, beat 5.5 becomes 4 and beat -1 becomes 0. A negative length is raised
        // to 0 because jlimit needs its upper bound no lower than its lower one. Without a clip
        // the answer is 0, and the sender then refuses the edit.
        const double length = clip != nullptr ? std::max (0.0, clip->lengthBeats) : 0.0;
        return juce::jlimit (0.0, length, beat);
    };
    lane.setAutomationPointHandlers (
        [send, withinClip] (const juce::String& id, double beat, float value)
        {
            const double at = withinClip (beat);
            send ([&] (int t, int64_t c) { return Arr::ArrangementIntent (Arr::SetClipAutomationPointIntent{t, c, id, at, value}); });
        },
        [send, withinClip] (const juce::String& id, int index, double beat, float value)
        {
            // Only the beat is limited here; index and value are passed on as the lane reported
            // them.
            const double at = withinClip (beat);
            send ([&] (int t, int64_t c) { return Arr::ArrangementIntent (Arr::MoveClipAutomationPointIntent{t, c, id, index, at, value}); });
        },
        [send] (const juce::String& id, double beat, int index)
        { send ([&] (int t, int64_t c) { return Arr::ArrangementIntent (Arr::DeleteClipAutomationPointIntent{t, c, id, beat, index}); }); });
    lane.onSetAutomationCurve = [send] (const juce::String& id, int segment, float curve)
    { send ([&] (int t, int64_t c) { return Arr::ArrangementIntent (Arr::SetClipAutomationCurveIntent{t, c, id, segment, curve}); }); };
    lane.onSetAutomationShape = [send] (const juce::String& id, int segment, int shape)
    { send ([&] (int t, int64_t c) { return Arr::ArrangementIntent (Arr::SetClipAutomationPointShapeIntent{t, c, id, segment, shape}); }); };
    lane.onDeleteAutomation = [send] (const juce::String& id)
    { send ([&] (int t, int64_t c) { return Arr::ArrangementIntent (Arr::RemoveClipAutomationLaneIntent{t, c, id}); }); };
    lane.onSimplifyAutomation = [send] (const juce::String& id)
    { send ([&] (int t, int64_t c) { return Arr::ArrangementIntent (Arr::SimplifyClipAutomationIntent{t, c, id}); }); };
    lane.onQuantizeAutomation = [send] (const juce::String& id, double grid)
    { send ([&] (int t, int64_t c) { return Arr::ArrangementIntent (Arr::QuantizeClipAutomationIntent{t, c, id, grid}); }); };
    const auto tell = [h] (const char* text)
    {
        if (h->showStatus)
            h->showStatus (text);
    };
    lane.onCopyAutomation = [send, tell] (const juce::String& id)
    {
        // The status text appears only when the intent was handed to the presenter, not when the
        // sender refused.
        if (send ([&] (int t, int64_t c) { return Arr::ArrangementIntent (Arr::CopyClipAutomationLaneIntent{t, c, id}); }))
            tell ("Copied automation");
    };
    lane.onPasteAutomation = [send, tell] (const juce::String& id)
    {
        if (send ([&] (int t, int64_t c) { return Arr::ArrangementIntent (Arr::PasteClipAutomationLaneIntent{t, c, id}); }))
            tell ("Pasted automation");
    };
    lane.canPasteAutomation = [h]
    {
        auto* presenter = h->presenter ? h->presenter() : nullptr;
        return presenter != nullptr && presenter->hasAutomationClipboard();
    };
    // A point let go on top of a twin (same beat, same value) takes its twin's
    // place: the pair would only draw as one and snag the next drag.
    lane.onAutomationPointMoveFinished = [h, send] (const juce::String& id, int index, double beat)
    {
        // The clip may have changed or gone since the drag began, so lane and index are checked
        // again before the point is read.
        auto* clip = h->shownClip ? h->shownClip() : nullptr;
        const auto* source = clip != nullptr ? clip->findClipAutomationLane (id) : nullptr;
        if (source == nullptr || ! juce::isPositiveAndBelow (index, (int) source->points.size()))
            return;
        const float value = source->points[(size_t) index].value;
        std::vector<AutomationPoint> kept;
        for (size_t k = 0; k < source->points.size(); ++k)
        {
            const auto& point = source->points[k];
            // The beat comes from the caller but the value from the stored point. With a release
            // at beat 2.0, another point of equal value at 2.0005 is dropped, while one at 2.01
            // stays. The extra 1e-12 lets a distance of 0.001 still count despite rounding. The
            // moved point itself is never its own twin.
            const bool twin = (int) k != index && std::abs (point.beatPosition - beat) <= 0.001 + 1e-12
                              && std::abs (point.value - value) < 0.001f;
            if (! twin)
                kept.push_back (point);
        }
        // No twin was found, so no intent is sent and the points stay untouched.
        if (kept.size() == source->points.size())
            return;
        // The builder moves the list out, which works because the sender calls it at most once;
        // the list must not be read afterwards.
        send ([&] (int t, int64_t c)
              { return Arr::ArrangementIntent (Arr::EditClipAutomationPointsIntent{t, c, id, std::move (kept)}); });
    };
    // A drag of points is one undo step, as a drag of notes is.
    lane.onAutomationGestureStart = [&roll]
    {
        // The roll's handler is looked up when the gesture starts, so it may be assigned after
        // this wiring.
        if (roll.onBeginUndoTransaction)
            roll.onBeginUndoTransaction ("Move clip automation point");
    };
    lane.onAutomationGestureEnd = [&roll]
    {
        if (roll.onEndUndoTransaction)
            roll.onEndUndoTransaction();
    };
}
} // namespace Virodad
