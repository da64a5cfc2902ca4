// The note surface's command edits: shifts, nudges and transposition of the
// selection, select all, and copy, cut, paste and delete through the
// application clipboard (kind 2 while it holds notes). Each leaves its undo
// label pending and reports as a gesture's edit does.
#include "editors/PianoRollComponent.h"
#include "editors/AppClipboard.h"
#include "widgets/GridSnapComboBox.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
// Applies commands to the notes named by the index set in selected, which validSelection first
// filters against the current list. A command that changes notes sets pendingUndoLabel and then
// calls refreshAfterNotesEdited, so the label is in place when the edit is reported. Cut, paste
// and delete also wrap the work in an undo transaction, unless a gesture holds one open, and
// announce the changed selection. Copy and paste share the clipboard and pasteRepeatCount, which
// spaces repeated pastes. The span and chord queries read the same selection and change nothing.
bool isLeft (const juce::var& v, const char* word)
{
    // A plain case-sensitive comparison with whichever word the caller passes: "left" for moves in
    // time, "up" for moves in pitch. Any other value counts as the opposite direction, so an empty
    // one moves right or down.
    return v.toString() == word;
}
} // namespace

bool PianoRollComponent::clipboardHasNotes()
{
    const auto& board = appClipboard();
    // Both tests matter: storing an empty record list still sets kind 2, yet leaves nothing to
    // paste.
    return board.kind == 2 && !board.notes.empty();
}

void PianoRollComponent::setClipboardNotes (const std::vector<PianoRollNote>& records, double referenceBeat)
{
    // The shared clipboard now holds notes: a clip paste is no longer offered.
    auto& board = appClipboard();
    board.kind = 2;
    board.notes = records;
    // The records keep their own clip beats; the reference is the beat from which pasteNotes
    // measures the length of the block.
    board.notesReference = referenceBeat;
    board.audio.setSize (0, 0); // one payload at a time
    board.audioSampleRate = 0.0;
}

// Drops indices that no longer point into notes, so callers can subscript without checking. The
// result keeps the iteration order of selected, and removeSelectedNotes depends on that order
// being ascending.
std::vector<int> PianoRollComponent::validSelection() const
{
    std::vector<int> valid;
    for (auto i : selected)
        if (i >= 0 && i < (int)notes.size())
            valid.push_back (i);
    return valid;
}

// Moves the selection as one block, so the spacing between its notes survives. Returns false for
// an empty selection, and a void value when locked, when nothing can move and after a move.
juce::var PianoRollComponent::shiftSelection (double step, bool earlier, const char* label)
{
    if (selected.empty())
        return false;
    if (locked())
        return {};
    auto valid = validSelection();
    auto shift = earlier ? -step : step;
    if (shift < 0.0 && !valid.empty())
    {
        double earliest = notes[(size_t)valid.front()].start;
        for (auto i : valid)
            earliest = std::min (earliest, notes[(size_t)i].start);
        // With the earliest note at 1.5 and a shift of -4, -1.5 is greater than -4, so the whole
        // block moves by -1.5 and a note at 3 ends up at 1.5.
        if (-earliest > shift)
            shift = -earliest; // the earliest note stops at beat 0
    }
    // A block already at beat 0 gets a shift of -0.0, which compares equal to 0.0, so no undo
    // label is left behind for a move that did nothing.
    if (shift == 0.0 || valid.empty())
        return {};
    pendingUndoLabel = label;
    for (auto i : valid)
    {
        notes[(size_t)i].start += shift;
        notes[(size_t)i].end += shift;
    }
    refreshAfterNotesEdited();
    return {};
}

juce::var PianoRollComponent::shiftSelectionByBar (const juce::var& direction)
{
    return shiftSelection (getBarLengthBeats(), isLeft (direction, "left"), "Shift Bar");
}

juce::var PianoRollComponent::nudgeSelectionByGrid (const juce::var& direction)
{
    auto step = gridStepBeats();
    // With the snap off the grid step is 0, which would move nothing, so a nudge falls back to one
    // beat.
    return shiftSelection (step > 0.0 ? step : 1.0, isLeft (direction, "left"), "Nudge Note");
}

juce::var PianoRollComponent::nudgeSelectionPitch (const juce::var& direction)
{
    if (selected.empty())
        return false;
    if (locked())
        return {};
    const bool up = isLeft (direction, "up");
    auto valid = validSelection();
    auto canMove = [up] (const PianoRollNote& n) { return up ? n.pitch < 127 : n.pitch > 0; };
    // Refuses only when every note is stuck at the limit. Otherwise the stuck ones stay while the
    // rest move, so 126 and 127 nudged up both become 127.
    if (std::none_of (valid.begin(), valid.end(), [&] (int i) { return canMove (notes[(size_t)i]); }))
        return {};
    pendingUndoLabel = "Nudge Note";
    for (auto i : valid)
        if (canMove (notes[(size_t)i]))
            notes[(size_t)i].pitch += up ? 1 : -1;
    refreshAfterNotesEdited();
    return {};
}

juce::var PianoRollComponent::transposeSelectionOctave (const juce::var& direction)
{
    if (selected.empty())
        return false;
    if (locked())
        return {};
    const int delta = isLeft (direction, "up") ? 12 : -12;
    auto valid = validSelection();
    // Clamping can shorten the jump: pitch 120 moved up gives 127, not 132, and moving down again
    // gives 115. A selection wholly at the limit ends at the check below without an undo label.
    auto moved = [delta] (const PianoRollNote& n) { return juce::jlimit (0, 127, n.pitch + delta); };
    if (std::none_of (valid.begin(), valid.end(),
                      [&] (int i) { return moved (notes[(size_t)i]) != notes[(size_t)i].pitch; }))
        return {};
    pendingUndoLabel = "Transpose";
    for (auto i : valid)
        notes[(size_t)i].pitch = moved (notes[(size_t)i]);
    refreshAfterNotesEdited();
    return {};
}

// Has no lock check, since it changes the selection and not the notes.
juce::var PianoRollComponent::selectAllNotes()
{
    selected.clear();
    for (int i = 0; i < (int)notes.size(); ++i)
        selected.insert (i);
    notifySelectionChanged();
    return {};
}

// Also works while the roll is locked, because the notes are only read. The reference beat stored
// with them is the earliest start among the copied notes.
juce::var PianoRollComponent::copySelectedNotes()
{
    if (selected.empty())
        return false;
    auto valid = validSelection();
    if (valid.empty())
        return {};
    std::vector<PianoRollNote> records;
    double referenceBeat = notes[(size_t)valid.front()].start;
    for (auto i : valid)
    {
        records.push_back (notes[(size_t)i]);
        referenceBeat = std::min (referenceBeat, notes[(size_t)i].start);
    }
    setClipboardNotes (records, referenceBeat);
    // A fresh copy restarts the spacing, so the next paste lands directly behind the copied block.
    pasteRepeatCount = 0;
    return {};
}

// A true result means the caller must close the transaction itself. It is also true when no begin
// callback is set, which is why callers test onEndUndoTransaction separately.
bool PianoRollComponent::beginEditTransaction (const juce::String& label)
{
    if (eraseTransaction || muteTransaction || addTransaction)
        return false; // a gesture already holds one open
    if (onBeginUndoTransaction)
        onBeginUndoTransaction (label);
    return true;
}

void PianoRollComponent::removeSelectedNotes()
{
    auto valid = validSelection();
    // Erasing from the highest index down keeps the remaining indices valid; going forward, each
    // erase would shift the later ones by one.
    for (auto it = valid.rbegin(); it != valid.rend(); ++it)
        notes.erase (notes.begin() + *it);
    selected.clear();
    // The hover is an index too, so it is dropped when it falls beyond the shortened list.
    if (hoveredNote >= (int)notes.size())
        hoveredNote = -1;
}

juce::var PianoRollComponent::cutSelectedNotes()
{
    if (locked())
        return {};
    if (selected.empty())
        return false;
    const bool opened = beginEditTransaction ("Cut notes");
    if (!validSelection().empty())
    {
        // The copy has to come before the removal, as it reads the notes through the selection
        // that the removal clears.
        copySelectedNotes();
        pendingUndoLabel = "Cut Notes";
        removeSelectedNotes();
    }
    refreshAfterNotesEdited();
    notifySelectionChanged();
    // Closed only if this call opened it, since ending a gesture's transaction here would cut that
    // gesture short. The refresh and notification run while it is still open.
    if (opened && onEndUndoTransaction)
        onEndUndoTransaction();
    return {};
}

juce::var PianoRollComponent::pasteNotes()
{
    if (locked())
        return {};
    const auto& board = appClipboard();
    if (board.kind != 2 || board.notes.empty())
        return false;
    // A reference that is infinite or not a number would spread through the offset into every
    // pasted start and end.
    if (!std::isfinite (board.notesReference))
        return {};
    const bool opened = beginEditTransaction ("Paste notes");
    pendingUndoLabel = "Paste Notes";
    auto grid = gridStepBeats();
    if (grid <= 0.0)
        grid = 1.0;
    auto latest = board.notesReference;
    for (const auto& n : board.notes)
        latest = std::max (latest, n.end);
    // The offset is the block's length plus one grid step, times the number of the paste. For
    // notes from beat 4 to 6 on a 0.25 grid, the first paste adds 2.25 and starts at 6.25, the
    // second adds 4.5 and starts at 8.5.
    const auto offset = (std::max (latest - board.notesReference, 0.0) + grid) * (pasteRepeatCount + 1);
    selected.clear();
    // Each note is taken by value, so the clipboard keeps its original beats for the next paste,
    // whose offset is measured from them again.
    for (auto n : board.notes)
    {
        n.start += offset;
        n.end += offset;
        notes.push_back (n);
        selected.insert ((int)notes.size() - 1);
    }
    ++pasteRepeatCount;
    refreshAfterNotesEdited();
    notifySelectionChanged();
    if (opened && onEndUndoTransaction)
        onEndUndoTransaction();
    return {};
}

// Unlike a cut, this leaves the clipboard as it was.
juce::var PianoRollComponent::deleteSelectedNotes()
{
    if (locked())
        return {};
    if (selected.empty())
        return false;
    const bool opened = beginEditTransaction ("Delete notes");
    pendingUndoLabel = "Delete Notes";
    removeSelectedNotes();
    refreshAfterNotesEdited();
    notifySelectionChanged();
    if (opened && onEndUndoTransaction)
        onEndUndoTransaction();
    return {};
}

juce::var PianoRollComponent::quantizeNotes (double stepBeats)
{
    if (locked() || stepBeats <= 0.0 || notes.empty())
        return {};
    auto targets = validSelection();
    // A selection without valid indices counts as none, and then every note is quantized.
    if (targets.empty())
        for (int i = 0; i < (int)notes.size(); ++i)
            targets.push_back (i);
    // The grid starts on a bar line at most two steps before clip beat 0, so
    // it lies where the roll's own grid lies and swing pairs start on bars.
    const double phase = barPhaseOffset();
    // The result lies between minus two steps and 0. A phase of 1.5 with step 1 gives 1.5 - 1 * 2
    // = -0.5, so grid lines fall on -0.5, 0.5 and 1.5. The 1e-9 stops a phase that is a whole
    // number of step pairs from being rounded up to one pair more.
    const double shift = phase - std::ceil (phase / (2.0 * stepBeats) - 1e-9) * 2.0 * stepBeats;
    bool changed = false;
    for (auto i : targets)
    {
        auto& n = notes[(size_t)i];
        // Subtracting the shift puts a grid line at 0 for the quantizer; adding it back returns to
        // clip beats.
        auto [start, end] = Quantize::quantizeNoteRange (n.start - shift, n.end - shift, stepBeats, quantizeSettings);
        start += shift;
        end += shift;
        if (start < 0.0)
        {
            // The grid line before beat 0 is not a place for a note: the next one is.
            const double up = std::ceil (-start / stepBeats - 1e-9) * stepBeats;
            // A start of -0.5 with step 1 moves up by 1 to 0.5. For target 0 the end moves along
            // and the length is kept; otherwise the end stays, unless that leaves less than one
            // step.
            start += up;
            end = quantizeSettings.target == 0 ? end + up : std::max (end, start + stepBeats);
        }
        // Rounding noise does not count as a change, so quantizing notes already on the grid
        // leaves no undo label.
        if (std::abs (start - n.start) > 1e-9 || std::abs (end - n.end) > 1e-9)
        {
            n.start = start;
            n.end = end;
            changed = true;
        }
    }
    if (!changed)
        return {};
    pendingUndoLabel = "Quantize";
    refreshAfterNotesEdited();
    return {};
}

juce::var PianoRollComponent::quantizeWithOptions()
{
    const auto value = quantizeSettings.value;
    // Following the snap with the snap off (a step of 0) quantizes nothing.
    return quantizeNotes (value != 0 ? snapDivisionToBeats (value, (double) beatsPerBar()) : gridStepBeats());
}
} // namespace Virodad

namespace Virodad
{
// Needs at least two valid notes, and leaves the outputs untouched with fewer. A span of
// practically no length also returns false, although the outputs are then written.
bool PianoRollComponent::getSelectionSpan (double& start, double& end) const
{
    auto valid = validSelection();
    if (valid.size() < 2)
        return false;
    start = notes[(size_t)valid.front()].start;
    end = notes[(size_t)valid.front()].end;
    for (auto i : valid)
    {
        start = std::min (start, notes[(size_t)i].start);
        end = std::max (end, notes[(size_t)i].end);
    }
    return end - start > 1e-6;
}

bool PianoRollComponent::getSelectionSpanLength (double* length) const
{
    double first = 0.0, last = 0.0;
    if (!getSelectionSpan (first, last))
        return false;
    // Callers that only want to know whether there is a span may pass null.
    if (length != nullptr)
        *length = last - first;
    return true;
}

void PianoRollComponent::stretchSelectionByRatio (double ratio, StretchAnchor anchorMode)
{
    double first = 0.0, last = 0.0;
    // Written as a negated comparison so that a ratio that is not a number is rejected too. A
    // running drag is refused because the stretch below overwrites the snapshot.
    if (!(ratio > 0.0) || locked() || dragMode != noDrag || !getSelectionSpan (first, last))
        return;
    const auto anchor = anchorMode == stretchFromStart ? first : anchorMode == stretchFromEnd ? last : (first + last) / 2.0;
    // For a span from 2 to 6 about its middle, 4, a ratio of 3 would put the first note at -2. The
    // limit is 4 / 2 = 2, which puts it at 0 and the end at 8. Anchoring at the start needs no
    // limit, and the first test also avoids dividing by zero there.
    if (anchor - first > 1e-9 && anchor / (anchor - first) < ratio)
        ratio = anchor / (anchor - first); // the first note lands on beat 0, not before it
    if (std::abs (ratio - 1.0) < 1e-9)
        return;
    // The grips' stretch, from a snapshot taken here: same minimum length.
    snapshot.clear();
    for (auto i : validSelection())
        snapshot[i] = {notes[(size_t)i].start, notes[(size_t)i].end, notes[(size_t)i].pitch};
    pendingUndoLabel = "Stretch Notes";
    stretchSnapshotAbout (anchor, ratio);
    snapshot.clear();
    refreshAfterNotesEdited();
}

// A gesture in progress is cancelled, not completed, before editing is suspended.
void PianoRollComponent::setEditingSuspended (bool suspended)
{
    if (suspended && dragMode != noDrag)
        cancelGesture();
    editingSuspended = suspended;
}

// For callers that have already changed notes: it supplies the label and sends both reports.
void PianoRollComponent::commitNotesEdit (const juce::String& label)
{
    pendingUndoLabel = label;
    refreshAfterNotesEdited();
    notifySelectionChanged();
}
} // namespace Virodad

namespace Virodad
{
// Skips stale indices and compares each start with that of the first valid note. An empty
// selection or differing starts return the chord without setting found.
PianoRollComponent::SelectedChord PianoRollComponent::detectSelectedChord() const
{
    SelectedChord chord;
    std::vector<int> pitches;
    double firstStart = 0.0;
    for (auto i : selected)
    {
        if (i < 0 || i >= (int)notes.size())
            continue;
        const auto& n = notes[(size_t)i];
        if (pitches.empty())
            firstStart = n.start;
        else if (std::abs (n.start - firstStart) > 1e-6)
            return chord; // not one chord: the notes do not start together
        pitches.push_back (n.pitch);
    }
    if (pitches.empty())
        return chord;

    const int lowest = *std::min_element (pitches.begin(), pitches.end());
    chord.bass = Harmony::normalizePitchClass (lowest);
    int root = chord.bass;
    juce::String quality;
    const bool identified = Harmony::identifyChord (pitches, root, quality);
    std::vector<int> intervals;
    if (identified)
        intervals = Harmony::chordIntervals (quality);
    else
        for (auto p : pitches)
            intervals.push_back (p - lowest);

    // Note starts are relative to the clip, so the beat is converted to the timeline before the
    // harmony is looked up.
    const auto context = Harmony::harmonyContextAt (
        harmony, Harmony::localToTimelineBeat (firstStart, shownOrigin(), geometry.offsetBeats), keyRoot,
        projectScaleType, (Harmony::GuideMode)guideMode);
    chord.found = true;
    chord.root = root;
    chord.quality = quality;
    chord.symbol = Harmony::chordLabelText (root, quality, chord.bass);
    chord.numeral = Harmony::romanNumeralInContext (root, quality, context);
    // The base has to match the intervals: the root for a named chord, the lowest pitch for
    // measured distances.
    chord.fit = Harmony::classifyChordFit (identified ? root : lowest, intervals, context);
    return chord;
}
} // namespace Virodad
