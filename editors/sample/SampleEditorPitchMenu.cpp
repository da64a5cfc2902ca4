// The sample editor's pitch-note menu: targets, reset, split, merge, the
// detection octave and removal, each on the selected notes (the clicked one
// alone when it was not selected).
#include "editors/sample/SampleEditorContainer.h"

#include "engine/pitch/PitchNoteOperations.h"
#include "engine/TrackContent.h"
#include "editors/sample/SamplePitchLane.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace Virodad
{
namespace
{
// Rounds the detected pitch to a whole note: 59.6 becomes 60.
int detectedNote (const PitchRenderPlan::Note& n)
{
    return (int)std::lround (detectedMidi (n));
}

} // namespace

// The item ids are a contract with handlePitchNoteMenu: 1 to 6 are actions, 100 is the automatic
// target and 200 + n is the target note n. Change both places together. Ticks and the octave
// limits follow the clicked note, even when the items act on several.
juce::PopupMenu SampleEditorContainer::makePitchNoteMenu (const PitchRenderPlan::Note& clicked, int selectedCount,
                                                          bool laterNoteExists, int scaleMask)
{
    const juce::String suffix = selectedCount >= 2 ? " (" + juce::String (selectedCount) + " notes)" : juce::String();
    const int detected = detectedNote (clicked);
    juce::PopupMenu targets;
    // Snapping can leave the MIDI range near its ends, so the result is clamped before it is
    // named.
    const int automatic = juce::jlimit (0, 127, snapToScale (detectedMidi (clicked), scaleMask));
    // Named as the lane and the read-out name them (60 = C4), not by the middle-C setting.
    targets.addItem (100, "Auto (nearest scale tone: " + pitchLaneNoteName (automatic) + ")", true,
                     clicked.targetMidi < 0);
    targets.addSeparator();
    // Lists the notes from seven semitones above the detected one down to seven below. Detected 60
    // gives 67 to 53 with ids 267 to 253, while detected 125 starts at 127 because notes outside 0
    // to 127 are skipped.
    for (int n = detected + 7; n >= detected - 7; --n)
        if (n >= 0 && n <= 127)
            targets.addItem (200 + n, pitchLaneNoteName (n), true, n == clicked.targetMidi);
    // What cannot be done to these notes is shown disabled, so the menu keeps its shape.
    const bool one = selectedCount == 1;
    juce::PopupMenu menu;
    menu.addSubMenu ("Set target note" + suffix, targets);
    menu.addItem (1, "Reset note" + suffix);
    menu.addSeparator();
    menu.addItem (3, "Split note (automatic)", one);
    menu.addItem (4, "Merge with next note", one && laterNoteExists);
    menu.addSeparator();
    // The two conditions keep the clicked note's shift between -3 and 3 from this menu: up is
    // offered until 2, which leads to 3, and down until -2, which leads to -3.
    menu.addItem (5, "Detection: octave up" + suffix, clicked.detectionOctaveShift < 3);
    menu.addItem (6, "Detection: octave down" + suffix, clicked.detectionOctaveShift >= -2);
    menu.addSeparator();
    menu.addItem (2, "Remove note" + suffix + " (treat as unvoiced)");
    return menu;
}

void SampleEditorContainer::showPitchNoteContextMenu (int noteId, juce::Point<int> screenPoint)
{
    const auto clicked = std::find_if (pitchNotes.begin(), pitchNotes.end(),
                                       [noteId] (const PitchRenderPlan::Note& n) { return n.id == noteId; });
    if (clicked == pitchNotes.end() || pitchEditsBlocked())
        return;
    // The menu acts on the notes it was opened for, whatever the selection does meanwhile.
    const auto targets = pitchMenuTargets (noteId);
    // A note that starts exactly where the clicked one ends counts as later, since endSample is
    // exclusive.
    const bool later = std::any_of (pitchNotes.begin(), pitchNotes.end(), [&] (const PitchRenderPlan::Note& n)
                                    { return n.id != noteId && n.startSample >= clicked->endSample; });
    // The menu answers after this method has returned, and the editor may be deleted by then. The
    // safe pointer turns null in that case and the choice is dropped.
    juce::Component::SafePointer<SampleEditorContainer> self (this);
    makePitchNoteMenu (*clicked, (int)targets.size(), later, currentScaleMask())
        .showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screenPoint.x, screenPoint.y, 1, 1}),
                        [self, noteId, targets] (int item)
                        {
                            if (auto* editor = self.getComponent())
                                editor->handlePitchNoteMenu (noteId, item, targets);
                        });
}

// With notes 2 and 5 selected, a click on 5 gives both, and a click on 7 gives 7 alone. The
// selection itself is left as it is.
std::vector<int> SampleEditorContainer::pitchMenuTargets (int noteId) const
{
    if (std::find (selectedPitchNotes.begin(), selectedPitchNotes.end(), noteId) != selectedPitchNotes.end())
        return selectedPitchNotes;
    return {noteId};
}

// Resets the given notes and commits if that changed something, else just redraws the lane. Ids
// that match no note are ignored.
void SampleEditorContainer::resetNotes (const std::vector<int>& ids)
{
    if (pitchEditsBlocked())
        return;
    // Read once before the loop, because it decides for all the notes whether a reset counts as a
    // change.
    const bool holdAsSung = correctAllIsActive();
    bool changed = false;
    for (const int id : ids)
        for (auto& n : pitchNotes)
            if (n.id == id)
            {
                // Under correct-all the note is held at strength 0, which always changes it.
                changed = changed || holdAsSung || noteHasPitchEdits (n);
                // Must come after the test above, because the reset clears the edits that
                // noteHasPitchEdits looks for.
                resetPitchNote (n);
                break;
            }
    if (changed)
        commitPitchEdits();
    else
        refreshPitchLane();
}

// Serves both the lane's split gesture and the menu's automatic split. Returns true when the note
// was split and the edit committed, and false when there is no clip or contour, when edits are
// blocked or when splitNote refuses.
bool SampleEditorContainer::splitNoteAt (int noteId, juce::int64 at)
{
    auto* clip = getShownClip();
    if (clip == nullptr || shownContour == nullptr || pitchEditsBlocked())
        return false;
    // The limit handed over is 50 ms in samples at the clip's rate: 2205 at 44100 Hz, 2400 at
    // 48000 Hz. The menu's search for a split point uses the same figure, so keep the two equal.
    if (!splitNote (pitchNotes, noteId, at, (juce::int64)std::llround (clip->sampleRate * 0.05), *shownContour))
    {
        // The message is for a note that exists but could not be split. An id that has gone from
        // pitchNotes fails silently.
        if (onStatusMessage && std::any_of (pitchNotes.begin(), pitchNotes.end(),
                                            [noteId] (const PitchRenderPlan::Note& n) { return n.id == noteId; }))
            onStatusMessage ("Pitch: note too short to split");
        return false;
    }
    commitPitchEdits();
    return true;
}

// Gives the notes an explicit target on the nearest scale tone. Notes already there are passed
// over, so a second snap commits nothing and just reports it.
void SampleEditorContainer::snapNotesToScale (const std::vector<int>& ids)
{
    if (pitchEditsBlocked())
        return;
    const int mask = currentScaleMask();
    int moved = 0;
    for (auto& n : pitchNotes)
        if (std::find (ids.begin(), ids.end(), n.id) != ids.end())
        {
            // The start is the detected pitch, not the present target. A note dragged far away
            // therefore comes back to the scale tone nearest to what was sung.
            const int target = juce::jlimit (0, 127, snapToScale (detectedMidi (n), mask));
            if (n.targetMidi == target && std::abs (n.offsetCents) <= 1.0e-4f)
                continue;
            n.targetMidi = target;
            // The offset is added to the note's pitch apart from the target, so it has to go for
            // the note to land exactly on the tone.
            n.offsetCents = 0.0f;
            ++moved;
        }
    if (moved > 0)
        commitPitchEdits();
    if (onStatusMessage)
        onStatusMessage (moved == 0 ? juce::String ("Pitch: already on the nearest scale tone")
                                    : "Pitch: snapped " + juce::String (moved) + " note(s) to the nearest scale tone");
}

void SampleEditorContainer::shiftNotesOctave (const std::vector<int>& ids, int delta)
{
    if (pitchEditsBlocked())
        return;
    bool changed = false;
    // The call stands before the || on purpose: with changed first, the short circuit would skip
    // the remaining notes after the first one that shifted.
    for (int id : ids)
        changed = shiftNoteOctave (pitchNotes, id, delta) || changed;
    if (changed)
        commitPitchEdits();
}

void SampleEditorContainer::showPitchLaneContextMenu (juce::Point<int> screenPoint)
{
    if (getShownClip() == nullptr)
        return;
    juce::PopupMenu menu;
    menu.addItem (1, "Re-detect notes (keeps matching edits)");
    juce::Component::SafePointer<SampleEditorContainer> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screenPoint.x, screenPoint.y, 1, 1}),
                        [self] (int item)
                        {
                            if (auto* editor = self.getComponent())
                                editor->handlePitchLaneMenu (item);
                        });
}

void SampleEditorContainer::handlePitchLaneMenu (int item)
{
    if (item != 1)
        return;
    // The request is raised before the analysis is started, so that the call below can already see
    // it.
    redetectRequested = true;
    startPitchAnalysisIfNeeded();
    refreshPitchLane();
}

// Carries out the item chosen in makePitchNoteMenu. Item 0 means the menu was dismissed. Blocking
// is tested again here because it may have begun while the menu was open. Without explicit targets
// they are worked out from the selection at this moment.
void SampleEditorContainer::handlePitchNoteMenu (int noteId, int item, std::optional<std::vector<int>> targets)
{
    if (item == 0 || pitchEditsBlocked())
        return;
    const auto targetIds = targets.has_value() ? *targets : pitchMenuTargets (noteId);
    // The set also removes duplicate ids, which matters for the octave items: an id listed twice
    // would be shifted twice.
    const std::set<int> selected (targetIds.begin(), targetIds.end());
    const auto isSelected = [&] (const PitchRenderPlan::Note& n) { return selected.count (n.id) != 0; };
    // Searches anew at each call instead of keeping an iterator, since pitchNotes may have changed
    // since the menu was opened.
    const auto clicked = [&] { return std::find_if (pitchNotes.begin(), pitchNotes.end(),
                                                    [noteId] (const PitchRenderPlan::Note& n) { return n.id == noteId; }); };
    switch (item)
    {
    case 1:
        resetNotes (targetIds);
        return;
    case 2:
    {
        const auto before = pitchNotes.size();
        pitchNotes.erase (std::remove_if (pitchNotes.begin(), pitchNotes.end(), isSelected), pitchNotes.end());
        // The sizes differ just when a note was really removed, so targets that had already gone
        // cause no commit.
        if (pitchNotes.size() != before)
            commitPitchEdits(); // the lane drops the removed ids from the selection
        return;
    }
    case 3:
    {
        auto* clip = getShownClip();
        if (clip == nullptr || clicked() == pitchNotes.end() || shownContour == nullptr)
            return;
        // A negative result means no usable split point was found. Otherwise the position goes to
        // splitNoteAt, which makes its own checks and does the commit.
        const auto at = findNoteSplitPoint (pitchNotes, noteId, *shownContour,
                                            (juce::int64)std::llround (clip->sampleRate * 0.05));
        if (at < 0)
        {
            if (onStatusMessage)
                onStatusMessage ("Pitch: note too short to split");
            return;
        }
        splitNoteAt (noteId, at);
        return;
    }
    case 4:
    {
        // A merge that is not possible leaves notes and selection untouched and commits nothing.
        if (shownContour == nullptr || !mergeNoteWithNext (pitchNotes, noteId, *shownContour))
            return;
        // The merged-away note leaves the selection.
        selectedPitchNotes.erase (std::remove_if (selectedPitchNotes.begin(), selectedPitchNotes.end(), [this] (int id)
                                                  { return std::none_of (pitchNotes.begin(), pitchNotes.end(),
                                                                         [id] (const PitchRenderPlan::Note& n) { return n.id == id; }); }),
                                  selectedPitchNotes.end());
        commitPitchEdits();
        return;
    }
    case 5:
    case 6:
    {
        // Passes the ids from the set, not from targetIds, so that duplicates are gone.
        shiftNotesOctave (std::vector<int> (selected.begin(), selected.end()), item == 5 ? 1 : -1);
        return;
    }
    default:
        break;
    }
    // The upper bound 327 is 200 + 127, the highest MIDI note.
    if (item == 100 || (item >= 200 && item <= 327))
    {
        // Item 260 gives target 60, and item 100 gives -1, which hands the note back to the
        // automatic target.
        const int target = item == 100 ? -1 : item - 200;
        bool found = false;
        for (auto& n : pitchNotes)
            if (isSelected (n))
            {
                // Just the target is written. The note's offset in cents stays, unlike in
                // snapNotesToScale, which zeroes it.
                n.targetMidi = target;
                found = true;
            }
        if (found)
            commitPitchEdits();
    }
}
} // namespace Virodad
