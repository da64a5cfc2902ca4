// Track, master and clip automation lanes; the presenter's automation clipboard.

#include "arrangement/presenter/ArrangementIntentHandlers.h"

#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"
#include "store/json/AutomationLaneJson.h"
#include "widgets/ThemedDialog.h"

#include <algorithm>

namespace Virodad
{
using namespace Arrangement;
using namespace VirodadStore;

namespace
{
// Wider than inTrackRange by the one value -1, the master; 127 still passes and 128 does not.
// Passing does not mean that a track is there, so a handler that indexes the track list must still
// compare with its size.
bool laneTrackOk (int t) noexcept { return t >= -1 && t < 128; }

// Builds the store's point records from engine points, one for one and in the order given, without
// sorting or clamping.
std::vector<AutomationPointState> toStatePoints (const std::vector<AutomationPoint>& points)
{
    std::vector<AutomationPointState> out;
    out.reserve (points.size());
    for (const auto& pt : points)
        out.push_back ({pt.beatPosition, pt.value, pt.curve, (int) pt.shape});
    return out;
}

// Returns the first lane with this id, or nullptr. The pointer leads into the vector, so it is
// good only until lanes are added or erased.
AutomationLane* findLane (std::vector<AutomationLane>& lanes, const juce::String& id)
{
    for (auto& lane : lanes)
        if (lane.parameterId == id)
            return &lane;
    return nullptr;
}

// An existing lane comes back as it is, even when it is switched off, which is why callers set
// enabled themselves. The reference is good until the vector next grows.
AutomationLane& findOrAddLane (std::vector<AutomationLane>& lanes, const juce::String& id)
{
    if (auto* lane = findLane (lanes, id))
        return *lane;
    AutomationLane lane;
    lane.parameterId = id;
    lane.enabled = true;
    lanes.push_back (lane);
    // Refers to the stored copy; a reference to the local lane would dangle on return.
    return lanes.back();
}

// Stable, so points on the same beat, such as the two ends of a jump, keep their relative order.
// Indices can change: with points at beats 1, 2 and 3, moving index 0 to beat 2.5 leaves that
// point at index 1.
void sortPoints (AutomationLane& lane)
{
    std::stable_sort (lane.points.begin(), lane.points.end(),
                      [] (const AutomationPoint& a, const AutomationPoint& b) { return a.beatPosition < b.beatPosition; });
}
} // namespace

void ArrangementIntentVisitor::operator() (const ToggleTrackAutomationLanesIntent& i) const
{
    // -1 is the master; outside the track slots nothing is asked of the shell.
    if (laneTrackOk (i.trackIndex) && p.deps.toggleAutomationLanes)
        p.deps.toggleAutomationLanes (i.trackIndex, i.show);
}

void ArrangementIntentVisitor::operator() (const ShowAutomationLaneIntent& i) const
{
    // The shell's callbacks may be unset, so this one is tested before the call.
    if (laneTrackOk (i.trackIndex) && p.deps.showAutomationLane)
        p.deps.showAutomationLane (i.trackIndex, i.parameterId);
}

void ArrangementIntentVisitor::operator() (const ShowClipAutomationLaneIntent& i) const
{
    // Clip lanes belong to a track's clip: never the master's.
    if (i.trackIndex >= 0 && i.trackIndex < 128 && i.parameterId.isNotEmpty() && p.deps.showClipAutomationLane)
        p.deps.showClipAutomationLane (i.trackIndex, i.parameterId);
}

void ArrangementIntentVisitor::operator() (const ToggleClipAutomationLaneIntent& i) const
{
    if (i.trackIndex >= 0 && i.trackIndex < 128 && i.parameterId.isNotEmpty() && p.deps.toggleClipAutomationLane)
        p.deps.toggleClipAutomationLane (i.trackIndex, i.parameterId);
}

void ArrangementIntentVisitor::operator() (const PromptMidiCcLaneIntent& i) const
{
    // The index is checked before the dialog opens, because the answer arrives in a callback that
    // uses it without a further test.
    if (laneTrackOk (i.trackIndex))
        p.promptMidiCcLane (i.trackIndex);
}

void ArrangementPresenter::promptMidiCcLane (int trackIndex)
{
    // The answer can come after the presenter is gone. A weak pointer lets the callback notice; a
    // shared one would itself keep the flag alive, so it could never expire.
    std::weak_ptr<bool> alive = aliveFlag;
    ThemedDialog::showTextInput (
        "MIDI CC lane", "Controller number (0-127):", "74",
        [this, alive, trackIndex] (const juce::String& answer)
        {
            // This has to come before any use of a member, since this may dangle once the flag has
            // expired or been set to false.
            if (alive.expired() || ! *alive.lock())
                return;
            // Surrounding blanks are tolerated, but a sign, a decimal point or a letter makes the
            // whole answer void: "-5" and "7.4" do nothing.
            const auto text = answer.trim();
            if (text.isEmpty() || ! text.containsOnly ("0123456789"))
                return;
            // Only the significant digits count toward the guard against overflow.
            const auto digits = text.trimCharactersAtStart ("0");
            // Five or more digits become 128 without being parsed, and the clamp below brings that
            // to 127. "0074" is trimmed to "74" and gives 74; "000" is trimmed to nothing and
            // gives 0; "200" parses as 200 and also ends at 127.
            const int n = digits.length() > 4 ? 128 : digits.getIntValue();
            // Controller 1 has an id of its own, so "1" and "001" both lead to the modwheel lane
            // and no cc:1 lane is made here.
            const juce::String id = n == 1 ? juce::String ("instrument:midi:modwheel")
                                           : "instrument:midi:cc:" + juce::String (juce::jmin (n, 127));
            // Always asks for enabled, despite the label: entering the number of a lane that is
            // already on does not switch it off.
            dispatchWithUndo (deps.store, SetAutomationLaneEnabledAction{trackIndex, id, true, {}},
                              "Toggle automation lane", UndoKind::undoable);
        },
        deps.shell);
}

void ArrangementIntentVisitor::operator() (const ToggleAutomationLaneIntent& i) const
{
    if (! laneTrackOk (i.trackIndex))
        return;
    const auto& state = p.deps.store.getState();
    // Stays null when the slot lies past the end of the track list. The action is then still sent,
    // with enabled left at true.
    const std::vector<AutomationLaneState>* lanes = nullptr;
    if (i.trackIndex == -1)
        lanes = &state.project.masterAutomationLanes;
    else if (i.trackIndex < (int) state.tracks.size())
        lanes = &state.tracks[(size_t) i.trackIndex].automationLanes;
    bool enabled = true;
    if (lanes != nullptr)
        for (const auto& lane : *lanes)
            if (lane.parameterId == i.parameterId)
            {
                // The first lane with the id decides: one that is on gives false, one that is off
                // gives true.
                enabled = ! lane.enabled;
                break;
            }
    send (SetAutomationLaneEnabledAction{i.trackIndex, i.parameterId, enabled, {}}, "Toggle automation lane",
          UndoKind::undoable);
}

void ArrangementIntentVisitor::operator() (const AddAutomationPointIntent& i) const
{
    if (! laneTrackOk (i.trackIndex))
        return;
    send (AddAutomationPointAction{i.trackIndex, i.parameterId, i.beatPosition, i.value, {}}, "Add automation point",
          UndoKind::undoable);
    // Reports the beat and value that were asked for; they are not read back from the store.
    if (p.deps.showAutomationPointStatus)
        p.deps.showAutomationPointStatus (i.trackIndex, i.parameterId, "added", i.beatPosition, i.value);
}

void ArrangementIntentVisitor::operator() (const MoveAutomationPointIntent& i) const
{
    if (! laneTrackOk (i.trackIndex))
        return;
    send (MoveAutomationPointAction{i.trackIndex, i.parameterId, i.pointIndex, i.newBeatPosition, i.newValue, {}},
          "Move automation point", UndoKind::merging);
    if (p.deps.showAutomationPointStatus)
        p.deps.showAutomationPointStatus (i.trackIndex, i.parameterId, "moved", i.newBeatPosition, i.newValue);
}

void ArrangementIntentVisitor::operator() (const SetAutomationCurveIntent& i) const
{
    // Merging, as curve changes come in runs while a point is being bent; picking a shape, below,
    // is a single step and keeps its own entry.
    if (laneTrackOk (i.trackIndex))
        send (SetAutomationPointCurveAction{i.trackIndex, i.parameterId, i.pointIndex, i.curve, {}},
              "Set automation curve", UndoKind::merging);
}

void ArrangementIntentVisitor::operator() (const SetAutomationPointShapeIntent& i) const
{
    if (laneTrackOk (i.trackIndex))
        send (SetAutomationPointShapeAction{i.trackIndex, i.parameterId, i.pointIndex, i.shape, {}},
              "Set automation point shape", UndoKind::undoable);
}

void ArrangementIntentVisitor::operator() (const MergeAutomationPointIntent& i) const
{
    if (laneTrackOk (i.trackIndex))
        send (CollapseColocatedAutomationPointsAction{i.trackIndex, i.parameterId, i.beatPosition, i.keepPointIndex, {}},
              "Merge automation point", UndoKind::undoable);
}

void ArrangementIntentVisitor::operator() (const DeleteAutomationPointIntent& i) const
{
    if (! laneTrackOk (i.trackIndex))
        return;
    // Looked up before the dispatch, because afterwards the point is no longer there to give its
    // value for the status.
    const auto value = p.findAutomationPointValue (i.trackIndex, i.parameterId, i.beatPosition);
    send (DeleteAutomationPointAction{i.trackIndex, i.parameterId, i.beatPosition, i.pointIndex, {}},
          "Delete automation point", UndoKind::undoable);
    if (p.deps.showAutomationPointStatus)
        p.deps.showAutomationPointStatus (i.trackIndex, i.parameterId, "removed", i.beatPosition, value);
}

void ArrangementIntentVisitor::operator() (const ClearAutomationLaneIntent& i) const
{
    if (laneTrackOk (i.trackIndex))
        send (ClearAutomationLaneAction{i.trackIndex, i.parameterId, {}}, "Clear automation lane", UndoKind::undoable);
}

void ArrangementIntentVisitor::operator() (const RemoveAutomationLaneIntent& i) const
{
    if (! laneTrackOk (i.trackIndex))
        return;
    // Two separate undoable dispatches with no transaction opened around them here. Both name the
    // same lane, and the second leaves its points alone.
    send (ClearAutomationLaneAction{i.trackIndex, i.parameterId, {}}, "Clear automation lane", UndoKind::undoable);
    send (SetAutomationLaneEnabledAction{i.trackIndex, i.parameterId, false, {}}, "Toggle automation lane",
          UndoKind::undoable);
}

void ArrangementIntentVisitor::operator() (const SimplifyAutomationIntent& i) const
{
    // The same tolerance as in the clip lanes' simplify; change both together, or the same curve
    // will thin out differently on a track and in a clip.
    if (laneTrackOk (i.trackIndex))
        send (SimplifyAutomationLaneAction{i.trackIndex, i.parameterId, 0.01, {}}, "Simplify automation",
              UndoKind::undoable);
}

void ArrangementIntentVisitor::operator() (const QuantizeAutomationIntent& i) const
{
    if (laneTrackOk (i.trackIndex))
        send (QuantizeAutomationLaneAction{i.trackIndex, i.parameterId, i.snapBeats, {}}, "Quantize automation",
              UndoKind::undoable);
}

void ArrangementIntentVisitor::operator() (const CopyAutomationLaneIntent& i) const
{
    if (laneTrackOk (i.trackIndex))
        p.copyAutomationLane (i.trackIndex, i.parameterId);
}

void ArrangementPresenter::copyAutomationLane (int trackIndex, const juce::String& parameterId)
{
    // Takes the lane from the engine and not from the store. When there is no such lane, the
    // clipboard keeps what it held before.
    const auto copy = [&] (const AutomationLane* lane)
    {
        if (lane == nullptr)
            return;
        // A copy of the whole lane, so later edits to the source do not reach the clipboard.
        automationClipboard = *lane;
        automationClipboardParameterId = parameterId;
    };
    if (trackIndex == -1)
        copy (deps.engine.findMasterAutomationLane (parameterId));
    else if (auto* track = engineTrack (trackIndex))
    {
        // Held until the end of this block, so it covers both the search and the copy. Releasing
        // it in between would leave a pointer to a lane that may change or move while it is being
        // read.
        const juce::SpinLock::ScopedLockType lock (track->lanesLock);
        copy (track->findAutomationLane (parameterId));
    }
}

void ArrangementIntentVisitor::operator() (const PasteAutomationLaneIntent& i) const
{
    if (laneTrackOk (i.trackIndex))
        p.pasteAutomationLane (i.trackIndex, i.parameterId);
}

namespace
{
// Swaps the full contents of a lane in one transaction. For points at beats 4, 8 and 6 with
// startBeat 4, the lane is cleared and the range from 4 to 8 is written.
void replaceLane (StateStore& store, int trackIndex, const juce::String& parameterId,
                  const std::vector<AutomationPoint>& points, double startBeat, const juce::String& label)
{
    ReplaceAutomationRangeAction replace;
    replace.trackIndex = trackIndex;
    replace.parameterId = parameterId;
    replace.points = toStatePoints (points);
    replace.startBeat = startBeat;
    // Takes the largest beat instead of the last point's, as the points need not be in order. With
    // no points the end equals the start, and the clearing alone takes effect.
    double end = startBeat;
    for (const auto& pt : points)
        end = juce::jmax (end, pt.beatPosition);
    replace.endBeat = end;
    // The same flags as UndoKind::undoable, written out because this record is dispatched directly
    // below.
    replace.undo = makeActionUndoInfo ("Write automation", true, false);
    // Opened before the clear and closed on return, so the clear and the write belong to one
    // transaction under the caller's label.
    StateStore::ScopedTransaction transaction (store, label);
    // The replace action covers only the range from start to end; clearing first also removes old
    // points outside it.
    dispatchWithUndo (store, ClearAutomationLaneAction{trackIndex, parameterId, {}}, "Clear automation lane",
                      UndoKind::undoable);
    store.dispatch (Action (std::move (replace)));
}
} // namespace

void ArrangementPresenter::pasteAutomationLane (int trackIndex, const juce::String& parameterId)
{
    if (automationClipboard.points.empty())
        return;
    // Reading front() relies on the empty check above. The smallest beat is searched for because
    // the clipboard may be unsorted. Points keep the beats they were copied with: a lane copied
    // from beats 4 to 8 lands on 4 to 8, not at the playhead.
    double start = automationClipboard.points.front().beatPosition;
    for (const auto& pt : automationClipboard.points)
        start = juce::jmin (start, pt.beatPosition);
    replaceLane (deps.store, trackIndex, parameterId, automationClipboard.points, start, "Paste automation");
}

void ArrangementIntentVisitor::operator() (const EditAutomationPointsIntent& i) const
{
    if (laneTrackOk (i.trackIndex))
        p.editAutomationPoints (i);
}

void ArrangementPresenter::editAutomationPoints (const EditAutomationPointsIntent& i)
{
    // The range starts at beat 0 whatever the first point is, as the list describes the lane from
    // its beginning.
    replaceLane (deps.store, i.trackIndex, i.parameterId, i.points, 0.0, "Edit automation points");
}

//==============================================================================
void ArrangementPresenter::editClipAutomation (int64_t contentId,
                                              const std::function<void (std::vector<AutomationLane>&)>& edit,
                                              bool recordsUndo)
{
    // Reads the clip's lanes, changes them and writes them back: they are unpacked into a local
    // vector, edited there, and packed again into one action. The state itself is never touched
    // directly.
    const auto* content = deps.store.getState().findContent (contentId);
    if (content == nullptr)
        return;
    auto lanes = automationLanesFromVar (content->clipAutomationData);
    // Runs once and before this method returns, so callers may capture their locals by reference.
    edit (lanes);
    // Dispatched whether or not the edit changed something; an edit that returns early still sends
    // the lanes as they were. changeClipLane below is the variant that can hold the dispatch back.
    dispatchWithUndo (deps.store, SetContentClipAutomationAction{contentId, automationLanesToVar (lanes), {}},
                      "Edit clip automation", recordsUndo ? UndoKind::undoable : UndoKind::silent);
}

namespace
{
// Call it after the edit has been dispatched, so that whoever listens finds the new lanes in the
// store.
void refreshClipParams (ArrangementPresenter& p)
{
    if (p.deps.refreshClipAutomationParameters)
        p.deps.refreshClipAutomationParameters();
}
} // namespace

void ArrangementIntentVisitor::operator() (const SetClipAutomationPointIntent& i) const
{
    p.editClipAutomation (i.contentId,
                          [&] (std::vector<AutomationLane>& lanes)
                          {
                              auto& lane = findOrAddLane (lanes, i.parameterId);
                              // Needed for a lane that existed but was switched off; a newly added
                              // one is on already.
                              lane.enabled = true;
                              lane.setPointAtBeat (i.beatPosition, i.value, false);
                          });
    refreshClipParams (p);
}

void ArrangementIntentVisitor::operator() (const MoveClipAutomationPointIntent& i) const
{
    // A drag past the edges is held at the limits: beat -0.5 becomes 0 and value 1.2 becomes 1.
    const double beat = juce::jmax (0.0, i.newBeatPosition);
    const float value = juce::jlimit (0.0f, 1.0f, i.newValue);
    // A later move of the same drag rides on its first step while nothing else
    // (an undo, another edit) touched the history in between.
    auto& drag = p.clipPointDrag;
    // Has to be read before the edit, whose own undo entry may change it.
    const auto revision = p.deps.store.getHistoryRevision();
    // The point's index is deliberately absent from the test, since sorting can renumber the point
    // in the middle of a drag. Inside an open transaction no move counts as a continuation.
    const bool sameDrag = drag.active && drag.contentId == i.contentId && drag.parameterId == i.parameterId
                          && drag.historyRevision == revision && p.transactionDepth == 0;
    p.editClipAutomation (i.contentId,
                          [&] (std::vector<AutomationLane>& lanes)
                          {
                              auto* lane = findLane (lanes, i.parameterId);
                              if (lane == nullptr || ! juce::isPositiveAndBelow (i.pointIndex, (int) lane->points.size()))
                                  return;
                              lane->points[(size_t) i.pointIndex].beatPosition = beat;
                              lane->points[(size_t) i.pointIndex].value = value;
                              // Comes after both writes, because sorting may put another point at
                              // this index.
                              sortPoints (*lane);
                          },
                          ! sameDrag);
    const auto after = p.deps.store.getHistoryRevision();
    // Say the revision is 10. The first move records a step and it becomes 11, which is
    // remembered. The next move finds 11 and goes in silently. After an undo the number no longer
    // matches, so the following move records a step again. If a first move leaves the revision
    // unchanged, there is no step to ride on and the drag is forgotten.
    if (sameDrag || after != revision)
        drag = {i.contentId, i.parameterId, after, true};
    else
        drag = {};
}

void ArrangementIntentVisitor::operator() (const ClipAutomationPointDragFinishedIntent&) const
{
    // The drag's moves already made their one step; the clip's curve is as the drag left it.
    p.clipPointDrag = {};
}

void ArrangementIntentVisitor::operator() (const SetClipAutomationCurveIntent& i) const
{
    p.editClipAutomation (i.contentId,
                          [&] (std::vector<AutomationLane>& lanes)
                          {
                              auto* lane = findLane (lanes, i.parameterId);
                              // Accepts indices from 0 to size minus 1. A missing lane or a stale
                              // index leaves the points as they are.
                              if (lane != nullptr && juce::isPositiveAndBelow (i.pointIndex, (int) lane->points.size()))
                                  lane->points[(size_t) i.pointIndex].curve = juce::jlimit (-1.0f, 1.0f, i.curve);
                          });
}

void ArrangementIntentVisitor::operator() (const SetClipAutomationPointShapeIntent& i) const
{
    p.editClipAutomation (i.contentId,
                          [&] (std::vector<AutomationLane>& lanes)
                          {
                              auto* lane = findLane (lanes, i.parameterId);
                              // Clamped before the cast to eight bits: 300 becomes 2 and -1
                              // becomes 0, where a bare cast would wrap them to 44 and 255.
                              if (lane != nullptr && juce::isPositiveAndBelow (i.pointIndex, (int) lane->points.size()))
                                  lane->points[(size_t) i.pointIndex].shape = (std::uint8_t) juce::jlimit (0, 2, i.shape);
                          });
}

void ArrangementIntentVisitor::operator() (const DeleteClipAutomationPointIntent& i) const
{
    p.editClipAutomation (i.contentId,
                          [&] (std::vector<AutomationLane>& lanes)
                          {
                              auto* lane = findLane (lanes, i.parameterId);
                              if (lane == nullptr)
                                  return;
                              // The index is tried first. Only when that removes nothing does the
                              // beat decide, with a margin of 0.001 because positions are
                              // floating-point numbers and may not compare equal.
                              if (! removePointAt (lane->points, i.pointIndex))
                                  removePointsNear (lane->points, i.beatPosition, 0.001);
                          });
    refreshClipParams (p);
}

void ArrangementIntentVisitor::operator() (const ClearClipAutomationLaneIntent& i) const
{
    p.editClipAutomation (i.contentId,
                          [&] (std::vector<AutomationLane>& lanes)
                          {
                              // The lane stays in the list with its id and enabled flag; only its
                              // points go. A missing lane is not added just to be cleared.
                              if (auto* lane = findLane (lanes, i.parameterId))
                                  lane->points.clear();
                          });
    refreshClipParams (p);
}

void ArrangementIntentVisitor::operator() (const RemoveClipAutomationLaneIntent& i) const
{
    p.editClipAutomation (i.contentId,
                          [&] (std::vector<AutomationLane>& lanes)
                          {
                              // Erases every lane with this id, should the data hold more than
                              // one, while the searches elsewhere stop at the first.
                              lanes.erase (std::remove_if (lanes.begin(), lanes.end(),
                                                           [&] (const AutomationLane& l) { return l.parameterId == i.parameterId; }),
                                           lanes.end());
                          });
    // The removal above does not depend on the track index; only this call to the shell needs a
    // real slot.
    if (inTrackRange (i.trackIndex) && p.deps.revealAutomationLane)
        p.deps.revealAutomationLane (i.trackIndex, i.parameterId);
    refreshClipParams (p);
}

namespace
{
// One lane of a clip changed in place; dispatched as an edit only when the
// change asks for it. False when the clip or the lane is not there.
template <typename Change>
bool changeClipLane (ArrangementPresenter& p, int64_t contentId, const juce::String& id, Change&& change)
{
    const auto* content = p.deps.store.getState().findContent (contentId);
    if (content == nullptr)
        return false;
    auto lanes = automationLanesFromVar (content->clipAutomationData);
    auto* lane = findLane (lanes, id);
    if (lane == nullptr)
        return false;
    // The change works on the unpacked copy, so returning false simply drops whatever it did. The
    // lanes are packed only after it has run.
    if (change (*lane))
        dispatchWithUndo (p.deps.store, SetContentClipAutomationAction{contentId, automationLanesToVar (lanes), {}},
                          "Edit clip automation", UndoKind::undoable);
    // True means the lane was found, not that something was dispatched; callers keep their own
    // note of the outcome.
    return true;
}

// Adds the plural s for every number but 1: "removed 1 point", "removed 0 points".
juce::String countText (const juce::String& lead, int n, const juce::String& noun)
{
    return lead + juce::String (n) + noun + (n == 1 ? "" : "s");
}
} // namespace

void ArrangementIntentVisitor::operator() (const SimplifyClipAutomationIntent& i) const
{
    int removed = 0;
    const bool found = changeClipLane (p, i.contentId, i.parameterId, [&] (AutomationLane& lane)
    {
        // As the track lanes' simplify: a pass that removes nothing retries with a wider tolerance.
        removed = simplifyAutomationPoints (lane, 0.01, true);
        return removed > 0;
    });
    if (! found)
        return;
    // Told also when nothing could go, so the command visibly did its work.
    if (p.deps.showStatusMessage)
        p.deps.showStatusMessage (countText ("Simplify: removed ", removed, " point"), 2000);
    // With nothing removed there was no dispatch, so there is nothing new to refresh.
    if (removed > 0)
        refreshClipParams (p);
}

void ArrangementIntentVisitor::operator() (const QuantizeClipAutomationIntent& i) const
{
    if (i.snapBeats <= 0.0)
        return;
    int merged = 0;
    bool changed = false;
    // The result can be ignored: when the clip or lane is missing, the callback never runs and
    // changed stays false.
    changeClipLane (p, i.contentId, i.parameterId, [&] (AutomationLane& lane)
    {
        // The count of merged points does not tell whether the lane changed, since points can
        // shift to the grid without meeting. Comparing with a copy catches that case.
        const auto before = lane;
        merged = lane.quantizePoints (i.snapBeats);
        changed = lane != before;
        return changed;
    });
    if (! changed)
        return;
    refreshClipParams (p);
    // A count of 0 here still means that points moved, so the text says so instead of reporting
    // zero merges.
    if (p.deps.showStatusMessage)
        p.deps.showStatusMessage (merged == 0 ? juce::String ("Quantized automation")
                                              : countText ("Quantize: merged ", merged, " overlapping point"),
                                  2000);
}

void ArrangementIntentVisitor::operator() (const CopyClipAutomationLaneIntent& i) const
{
    // Searches the engine's tracks slot by slot, skipping empty slots and null entries, until a
    // clip carries the id.
    for (int t = 0; t < 128; ++t)
        if (auto* track = p.engineTrack (t))
            for (auto* clip : track->contents)
                if (clip != nullptr && clip->uniqueId == i.contentId)
                {
                    if (const auto* lane = clip->findClipAutomationLane (i.parameterId))
                    {
                        p.automationClipboard = *lane;
                        p.automationClipboardParameterId = i.parameterId;
                    }
                    // Stops at the first clip with the id even if it lacks the lane; the clipboard
                    // then keeps its earlier contents.
                    return;
                }
}

void ArrangementIntentVisitor::operator() (const PasteClipAutomationLaneIntent& i) const
{
    if (p.automationClipboard.points.empty())
        return;
    const auto points = p.automationClipboard.points;
    p.editClipAutomation (i.contentId,
                          [&] (std::vector<AutomationLane>& lanes)
                          {
                              auto& lane = findOrAddLane (lanes, i.parameterId);
                              lane.enabled = true;
                              lane.points = points;
                              // The clipboard's order is not guaranteed, while point indices in
                              // later intents count along the sorted list.
                              sortPoints (lane);
                          });
    refreshClipParams (p);
}

void ArrangementIntentVisitor::operator() (const EditClipAutomationPointsIntent& i) const
{
    p.editClipAutomation (i.contentId,
                          [&] (std::vector<AutomationLane>& lanes)
                          {
                              auto& lane = findOrAddLane (lanes, i.parameterId);
                              lane.enabled = true;
                              // Replaces the old points outright. Unlike the paste above, an empty
                              // list is carried out as well and leaves an enabled lane with no
                              // points.
                              lane.points = i.points;
                              sortPoints (lane);
                          });
}
} // namespace Virodad
