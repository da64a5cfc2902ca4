/*
 * Draws and edits the drum-step grid of one beats clip. Steps come from the clip, looked up by id,
 * and rows from the engine; without either there are no cells. A mouse press starts a paint
 * stroke, a value drag or a selection rectangle, drags continue it, and mouseUp ends it with at
 * most one edit callback. Writes to the clip happen under a Track::ContentsModifyGuard, and
 * callbacks follow once that guard is gone. Painting keeps the cells in a cached image, redraws
 * those whose look changed, and lays paste flash, hover and playhead on top.
 */
#include "editors/beats/BeatsSequencerGrid.h"

#include "editors/beats/BeatsRowPalette.h"
#include "engine/beats/KitBeatsEngine.h"
#include "engine/Track.h"
#include "engine/TrackContent.h"

#include <cstring>
#include <optional>

using namespace BeatsGridGeometry;

// Returns -1 for the gap between groups as well as for positions outside the grid. With 20-pixel
// cells step 3 covers 60 to 79 and step 4 starts at 83, so x = 81 belongs to no step.
int BeatsSequencerGrid::stepAtX (int x, int cellWidth) noexcept
{
    for (int i = 0; i < maxSteps; ++i)
    {
        const auto left = stepLeft (i, cellWidth);
        if (x >= left && x < left + cellWidth)
            return i;
        // Left edges rise with the step, so once x lies before one, no later step can contain it.
        if (x < left)
            return -1;
    }
    return -1;
}

// Unlike stepAtX(), this resolves gaps and positions outside the grid to a step, which lets a
// rectangle start or end there. It returns 0 when there are no steps, so a caller must check the
// count itself.
int BeatsSequencerGrid::nearestStepAtX (int x, int cellWidth, int steps) noexcept
{
    int best = 0, bestDistance = 0;
    for (int i = 0; i < steps; ++i)
    {
        const auto left = stepLeft (i, cellWidth);
        const auto right = left + cellWidth - 1;
        const int distance = x < left ? left - x : (x > right ? x - right : 0);
        if (distance == 0)
            return i;
        // The strict comparison gives a tie to the earlier step: with 20-pixel cells, x = 81 is 2
        // pixels from both step 3 and step 4, and step 3 wins.
        if (i == 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

namespace
{
constexpr double pasteFlashMs = 350.0;

bool inRows (int row) noexcept
{
    return row >= 0 && row < maxRows;
}
} // namespace

// One clipboard for the process, so steps copied in one grid can be pasted into another.
BeatsStepClipboard& BeatsStepClipboard::instance()
{
    static BeatsStepClipboard clipboard;
    return clipboard;
}

BeatsSequencerGrid::BeatsSequencerGrid()
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    registerBeatsGridCommands();
}

BeatsSequencerGrid::~BeatsSequencerGrid() = default;

void BeatsSequencerGrid::registerBeatsGridCommands()
{
    using KP = juce::KeyPress;
    const auto ctrl = juce::ModifierKeys::commandModifier;
    // Wraps a command so that it reports false without running when there is no beats clip or the
    // engine is gone. The actions below can therefore count on both being there when they start.
    auto add = [this] (const char* id, const char* label, std::vector<KP> keys, std::function<bool()> run)
    {
        commands.add ({id, label, "Drums"}, std::move (keys),
                             [this, run] (const juce::var&) -> juce::var
                             {
                                 if (clip() == nullptr || !engineLive())
                                     return false;
                                 return run() ? juce::var() : juce::var (false);
                             });
    };
    // The comma expression reports success whenever there was a selection, even if none of its
    // cells was lit and nothing was deleted.
    add ("beats.deleteSteps", "Delete Steps", {KP (KP::deleteKey), KP (KP::backspaceKey)},
         [this] { return hasSelectionOrRectangle() && (deleteSelectedSteps(), true); });
    add ("beats.selectAll", "Select All Steps", {KP ('a', ctrl, 0)}, [this] { return selectAll(), true; });
    add ("beats.copy", "Copy Steps", {KP ('c', ctrl, 0)}, [this] { return copySteps(), true; });
    // Copying comes first because deleting switches the steps off and clears the selection.
    // Without a selection it stops early, since copySteps() would then take the whole pattern.
    add ("beats.cut", "Cut Steps", {KP ('x', ctrl, 0)},
         [this]
         {
             if (!hasSelectionOrRectangle())
                 return false;
             copySteps();
             deleteSelectedSteps();
             return true;
         });
    add ("beats.paste", "Paste Steps", {KP ('v', ctrl, 0)}, [this] { return pasteSteps (false), true; });
    add ("beats.pasteMerge", "Paste Steps (Merge)", {KP ('v', ctrl | juce::ModifierKeys::shiftModifier, 0)},
         [this] { return pasteSteps (true), true; });
    add ("beats.clearSelection", "Clear Selection", {KP (KP::escapeKey)}, [this] { return clearSelection(), true; });
}

//==============================================================================
TrackContent* BeatsSequencerGrid::clip() const
{
    // The clip is looked up by id on each call instead of being kept as a pointer. A null result
    // covers an unbound grid, an id that finds nothing and a clip of another kind, so callers have
    // to test for it.
    if (boundId == 0 || !contentLookup)
        return nullptr;
    auto* c = contentLookup (boundId);
    return c != nullptr && c->type == TrackContent::beatsKind ? c : nullptr;
}

bool BeatsSequencerGrid::engineLive() const noexcept
{
    // The engine pointer may be used only while the shared flag is true; a false flag makes the
    // grid act as if no engine were set.
    return engine != nullptr && engineAlive != nullptr && *engineAlive;
}

int BeatsSequencerGrid::rowCount() const noexcept
{
    // Clamped to maxRows because the selection words and the cached looks are indexed by row.
    return engineLive() ? juce::jlimit (0, maxRows, engine->getNumRows()) : 0;
}

int BeatsSequencerGrid::stepCount() const
{
    const auto* c = clip();
    // Clamped to maxSteps, which also keeps a step number within the 64 bits of a row's selection
    // word.
    return c != nullptr ? juce::jlimit (0, maxSteps, c->beatsStepData->numSteps) : 0;
}

juce::Colour BeatsSequencerGrid::rowColour (int row) const
{
    const auto category = engineLive() ? engine->getRowInfo (row).category : juce::String();
    const auto colour = BeatsRowPalette::rowColour (colourScheme, row, category);
    return colourScheme == 0 ? colour : colour.withMultipliedSaturation (0.9f);
}

juce::Rectangle<int> BeatsSequencerGrid::cellBounds (int row, int step) const noexcept
{
    return {stepLeft (step, cellWidth), row * rowHeight, cellWidth, rowHeight};
}

// The component keeps its size here; resizeToContent() fits it to the steps of the new clip.
void BeatsSequencerGrid::setBoundContent (juce::int64 id)
{
    boundId = id;
    repaint();
}

void BeatsSequencerGrid::setEngine (KitBeatsEngine* e, std::shared_ptr<bool> alive)
{
    engine = e;
    engineAlive = std::move (alive);
    repaint();
}

void BeatsSequencerGrid::setCellWidth (int width)
{
    // The floor of 4 keeps a cell from shrinking to nothing, or to a negative width, in the
    // geometry and drawing code.
    cellWidth = juce::jmax (4, width);
    resizeToContent();
    repaint();
}

void BeatsSequencerGrid::setRepeatPeriod (int steps)
{
    // 0 means no repeat. A positive period makes strokes, value drags and rectangles act again at
    // that distance, up to the last step.
    repeatPeriod = juce::jmax (0, steps);
    repaint();
}

void BeatsSequencerGrid::setColourScheme (int scheme)
{
    colourScheme = scheme;
    repaint();
}

void BeatsSequencerGrid::setRowTint (int percent)
{
    rowTint = juce::jlimit (0, 100, percent);
    repaint();
}

void BeatsSequencerGrid::setTool (int newTool)
{
    tool = juce::jlimit (0, 3, newTool);
    repaint();
}

void BeatsSequencerGrid::setPlayheadStep (int step)
{
    if (step == playheadStep)
        return;
    // A pixel either side of the column: the line at its left edge and the group gap.
    const auto column = [this] (int s)
    { return juce::Rectangle<int> (stepLeft (s, cellWidth) - 1, 0, cellWidth + 3, getHeight()); };
    // Repaints the column being left and the one being entered, not the whole grid. A negative
    // step hides the playhead, and then there is no new column to repaint.
    if (playheadStep >= 0)
        repaint (column (playheadStep));
    playheadStep = step;
    if (playheadStep >= 0)
        repaint (column (playheadStep));
}

// Does not call onHoverRowChanged; the mouse handlers do that. A listener can thus pass the row
// back in without starting a loop.
void BeatsSequencerGrid::setHoverRow (int row)
{
    if (row == hoverRow)
        return;
    // The old row must be repainted before hoverRow changes. For -1 the rectangle lies above the
    // component, so nothing visible is touched.
    repaint (0, hoverRow * rowHeight, getWidth(), rowHeight);
    hoverRow = row;
    repaint (0, hoverRow * rowHeight, getWidth(), rowHeight);
}

void BeatsSequencerGrid::resizeToContent()
{
    setSize (gridWidth (stepCount(), cellWidth), rowHeight * rowCount());
}

//==============================================================================
bool BeatsSequencerGrid::inRectangle (int row, int step) const noexcept
{
    if (!selecting)
        return false;
    const int lo = std::min (anchorStep, currentStep), hi = std::max (anchorStep, currentStep);
    if (row < std::min (anchorRow, currentRow) || row > std::max (anchorRow, currentRow))
        return false;
    // The last step was fixed when the drag began, so repeats of the rectangle end there.
    if (step > rectangleLastStep || step < lo)
        return false;
    // With a period, the columns of the rectangle recur to its right. Dragging over steps 2 to 3
    // with period 8 in 16 steps covers 2, 3, 10 and 11: step 11 gives (11 - 2) % 8 = 1, within the
    // width, while step 4 gives 2 and is out.
    return repeatPeriod > 0 ? (step - lo) % repeatPeriod <= hi - lo : step <= hi;
}

// During a rectangle drag this answers as finishRectangle() would leave the cell, so the preview,
// copy and delete agree with the final result. Mode 0 replaces the selection, 1 adds to it and 2
// takes away from it.
bool BeatsSequencerGrid::isCellSelected (int row, int step) const noexcept
{
    // Must come before the shift below, which is undefined for a step of 64 or more and for a
    // negative one.
    if (!inRows (row) || step < 0 || step >= maxSteps)
        return false;
    const bool bit = ((selectionBits[(size_t)row] >> step) & 1u) != 0;
    if (!selecting)
        return bit;
    const bool inside = inRectangle (row, step);
    switch (rectangleMode)
    {
        case 1: return bit || inside;
        case 2: return bit && !inside;
        default: return inside;
    }
}

void BeatsSequencerGrid::recomputeHasSelection()
{
    hasSelection = std::any_of (selectionBits.begin(), selectionBits.end(), [] (juce::uint64 w) { return w != 0; });
}

// Also abandons a rectangle still being dragged, so a later drag event no longer extends it.
void BeatsSequencerGrid::clearSelection()
{
    selectionBits.fill (0);
    anchorStep = currentStep = anchorRow = currentRow = -1;
    rectangleLastStep = -1;
    rectangleMode = 0;
    hasSelection = selecting = false;
    repaint();
}

void BeatsSequencerGrid::selectAll()
{
    const int rows = std::min (rowCount(), maxRows), steps = std::min (stepCount(), maxSteps);
    // Each row is one 64-bit word with bit s for step s: 16 steps give 0xffff. A shift by 64 would
    // be undefined, so a full row is set separately.
    for (int r = 0; r < rows; ++r)
        selectionBits[(size_t)r] = steps >= 64 ? ~juce::uint64 (0) : ((juce::uint64 (1) << steps) - 1);
    selecting = false;
    recomputeHasSelection();
    repaint();
}

// Finds the smallest box around the selected cells that lie within the current rows and steps.
// When there are none it returns false and leaves 1 << 30 and -1 in the outputs, so the caller
// must replace them before use.
bool BeatsSequencerGrid::selectionBounds (int& firstRow, int& lastRow, int& firstStep, int& lastStep) const
{
    firstRow = firstStep = 1 << 30;
    lastRow = lastStep = -1;
    const int rows = std::min (rowCount(), maxRows), steps = std::min (stepCount(), maxSteps);
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s < steps; ++s)
            if (isCellSelected (r, s))
            {
                firstRow = std::min (firstRow, r);
                lastRow = std::max (lastRow, r);
                firstStep = std::min (firstStep, s);
                lastStep = std::max (lastStep, s);
            }
    return lastRow >= 0;
}

void BeatsSequencerGrid::beginRectangle (const juce::MouseEvent& e, int mode)
{
    const int steps = stepCount();
    // Takes the nearest step so that a press in a group gap still starts a rectangle.
    const int step = nearestStepAtX (e.x, cellWidth, steps);
    const int row = e.y / rowHeight;
    if (steps > 0 && row >= 0 && row < rowCount())
    {
        rectangleMode = mode;
        // inRectangle() limits itself by this value, not by the step count at the time it is
        // asked.
        rectangleLastStep = steps - 1;
        anchorStep = currentStep = step;
        anchorRow = currentRow = row;
        selecting = true;
        repaint();
    }
    else if (mode == 0)
        clearSelection();
}

void BeatsSequencerGrid::finishRectangle()
{
    // Replace mode starts from nothing; the other two modes work on the bits already there.
    if (rectangleMode == 0)
        selectionBits.fill (0);
    for (int r = 0; r < maxRows; ++r)
        for (int s = 0; s < maxSteps; ++s)
            if (inRectangle (r, s))
            {
                const auto bit = juce::uint64 (1) << s;
                selectionBits[(size_t)r] = rectangleMode == 2 ? (selectionBits[(size_t)r] & ~bit)
                                                              : (selectionBits[(size_t)r] | bit);
            }
    // Has to wait until the loop is done, because inRectangle() answers false once selecting is
    // off.
    selecting = false;
    recomputeHasSelection();
    repaint();
}

//==============================================================================
void BeatsSequencerGrid::recordChange (int row, int step)
{
    // Keeps the first changed cell and whether another one followed. Repeated changes to one cell,
    // as in a value drag, still count as a single cell, which decides the callback in mouseUp().
    if (changes.count == 0)
    {
        changes.firstRow = row;
        changes.firstStep = step;
    }
    else if (row != changes.firstRow || step != changes.firstStep)
        changes.several = true;
    ++changes.count;
}

// Sets the cell and its repeats to paintValue. The row is not checked here; mouseDown() and
// mouseDrag() reject rows and steps outside the grid first.
void BeatsSequencerGrid::paintStroke (int row, int step)
{
    auto* c = clip();
    if (c == nullptr)
        return;
    auto& grid = *c->beatsStepData;
    const int steps = stepCount();
    {
        const Track::ContentsModifyGuard guard (trackForContent ? trackForContent (c) : nullptr);
        // Goes from the clicked step to the right only: step 2 with period 8 in 16 steps writes 2
        // and 10. Without a period the stride is the whole length, so the loop runs once.
        for (int s = step; s < steps; s += repeatPeriod > 0 ? repeatPeriod : steps)
        {
            // Cells that already have the value are left out of the change record, so a stroke
            // that alters nothing sends no callback.
            if (grid.steps[row][s] != paintValue)
            {
                grid.steps[row][s] = paintValue;
                // A step switched on with velocity 0 would be lit but silent, so it gets full
                // velocity; other values are kept.
                if (paintValue && grid.velocity[row][s] <= 0.0f)
                    grid.velocity[row][s] = 1.0f;
                recordChange (row, s);
                repaint (cellBounds (row, s).expanded (1));
            }
        }
    }
}

void BeatsSequencerGrid::setValueAt (juce::Point<int> position)
{
    auto* c = clip();
    const int step = stepAtX (position.x, cellWidth);
    const int row = position.y / rowHeight;
    const int steps = stepCount();
    if (c == nullptr || step < 0 || step >= steps || row < 0 || row >= rowCount())
        return;
    auto& grid = *c->beatsStepData;
    // Values can be set on lit steps only; a drag across an unlit one changes nothing, not even
    // its repeats.
    if (!grid.steps[row][step])
        return;
    // The height within the row gives the level, 1 at the top edge. In row 2, y = 77 is 15 pixels
    // down, so the level is 1 - 15/31, about 0.52. The clamp matters just above the grid, where y
    // is negative but the row is still 0.
    const float level = juce::jlimit (0.0f, 1.0f, 1.0f - (float)(position.y - rowHeight * row) / (float)rowHeight);
    {
        const Track::ContentsModifyGuard guard (trackForContent ? trackForContent (c) : nullptr);
        for (int s = step; s < steps; s += repeatPeriod > 0 ? repeatPeriod : steps)
            if (grid.steps[row][s])
            {
                // Maps 0..1 to -1..1, so the middle of the row is centre. Velocity instead stops
                // at 0.05 so that a lit step never reaches 0, the value paintStroke() replaces
                // with 1.
                if (tool == panTool)
                    grid.pan[row][s] = 2.0f * level - 1.0f;
                else
                    grid.velocity[row][s] = juce::jlimit (0.05f, 1.0f, level);
                recordChange (row, s);
            }
    }
    repaint (0, row * rowHeight, getWidth(), rowHeight);
}

void BeatsSequencerGrid::mouseDown (const juce::MouseEvent& e)
{
    if (clip() == nullptr || !engineLive())
        return;
    const auto mods = e.mods;
    // The command key lends the pencil a rectangle selection. With alt it subtracts, otherwise it
    // replaces; adding is available in the select tool alone.
    if (tool == pencilTool && mods.isLeftButtonDown() && mods.isCommandDown())
        return beginRectangle (e, mods.isAltDown() ? 2 : 0);
    if (tool == selectTool)
        return beginRectangle (e, mods.isAltDown() ? 2 : (mods.isCommandDown() ? 1 : 0));
    if (tool == velocityTool || tool == panTool)
        return setValueAt (e.getPosition());

    const int step = stepAtX (e.x, cellWidth);
    const int row = e.y / rowHeight;
    if (step < 0 || step >= stepCount() || row < 0 || row >= rowCount())
        return;
    auto& grid = *clip()->beatsStepData;
    // The first cell decides for the whole stroke: a left press on an unlit cell switches on,
    // while a left press on a lit cell or another button switches off.
    paintValue = mods.isLeftButtonDown() && !grid.steps[row][step];
    painting = true;
    lastPaintedStep = step;
    lastPaintedRow = row;
    paintStroke (row, step);
    // The velocity is read after paintStroke(), which may have raised it from 0 to 1; such a step
    // is previewed at 0.65.
    if (paintValue)
        engine->queueTrigger (row, grid.velocity[row][step] * 0.65f, 0.0f);
}

void BeatsSequencerGrid::mouseDrag (const juce::MouseEvent& e)
{
    // Comes before the checks on clip, engine and tool, so a rectangle that has begun keeps
    // following the mouse.
    if (selecting)
    {
        // The limits hold the moving corner inside the grid while the pointer is outside it, and
        // give 0 when no steps are left.
        currentStep = juce::jlimit (0, std::max (0, stepCount() - 1), nearestStepAtX (e.x, cellWidth, stepCount()));
        currentRow = juce::jlimit (0, std::max (0, rowCount() - 1), e.y / rowHeight);
        repaint();
        return;
    }
    if (clip() == nullptr || !engineLive())
        return;
    if (tool == velocityTool || tool == panTool)
        return setValueAt (e.getPosition());
    if (tool != pencilTool || !painting)
        return;
    const int step = stepAtX (e.x, cellWidth);
    // Truncating toward zero: a drag up to 30 pixels above the grid stays on the top row.
    const int row = e.y / rowHeight;
    if (step < 0 || step >= stepCount() || row < 0 || row >= rowCount())
        return;
    // Skips further events within the cell painted last, so the guard is not taken for each small
    // movement.
    if (step == lastPaintedStep && row == lastPaintedRow)
        return;
    lastPaintedStep = step;
    lastPaintedRow = row;
    paintStroke (row, step);
}

void BeatsSequencerGrid::mouseUp (const juce::MouseEvent&)
{
    if (selecting)
        finishRectangle();
    painting = false;
    // Reports once per gesture: a single cell goes to onStepChanged with its final values, several
    // cells to onGridEdited. If onStepChanged is unset or the clip is gone, a single cell also
    // falls back to onGridEdited.
    if (changes.count > 0)
    {
        const auto* c = clip();
        if (!changes.several && c != nullptr && onStepChanged)
        {
            const auto& g = *c->beatsStepData;
            const int r = changes.firstRow, s = changes.firstStep;
            // An unlit step is reported with velocity 0, although the grid keeps its stored
            // velocity for when it is switched on again.
            onStepChanged (r, s, g.steps[r][s], g.steps[r][s] ? g.velocity[r][s] : 0.0f, g.pan[r][s]);
        }
        else if (onGridEdited)
            onGridEdited();
    }
    // The next gesture must start from an empty record, or it would report this one's cells again.
    changes = {};
}

void BeatsSequencerGrid::mouseMove (const juce::MouseEvent& e)
{
    const int row = e.y / rowHeight;
    if (row != hoverRow)
    {
        // The row may lie below the last one; paint() checks it against the row count before
        // drawing.
        setHoverRow (row);
        if (onHoverRowChanged)
            onHoverRowChanged (row);
    }
    const int step = stepAtX (e.x, cellWidth);
    if (step != hoverStep)
    {
        hoverStep = step;
        // Hover shading, with its repeats, stays within one row, so repainting that row is enough.
        repaint (0, hoverRow * rowHeight, getWidth(), rowHeight);
    }
}

void BeatsSequencerGrid::mouseExit (const juce::MouseEvent&)
{
    hoverStep = -1;
    setHoverRow (-1);
    if (onHoverRowChanged)
        onHoverRowChanged (-1);
}

bool BeatsSequencerGrid::keyPressed (const juce::KeyPress& key)
{
    return commands.handleKeyPress (key);
}

//==============================================================================
bool BeatsSequencerGrid::copySteps()
{
    const auto* c = clip();
    const int rows = rowCount(), steps = stepCount();
    if (c == nullptr || rows < 1 || steps < 1)
        return false;
    int r0 = 0, r1 = rows - 1, s0 = 0, s1 = steps - 1;
    const bool selected = selectionBounds (r0, r1, s0, s1);
    // selectionBounds() has overwritten the limits even though it found nothing, so they are set
    // again to the whole pattern.
    if (!selected)
        r0 = 0, r1 = rows - 1, s0 = 0, s1 = steps - 1;
    auto& board = BeatsStepClipboard::instance();
    board.rows = r1 - r0 + 1;
    board.columns = s1 - s0 + 1;
    board.cells.assign ((size_t)(board.rows * board.columns), {});
    const auto& g = *c->beatsStepData;
    // The board holds the bounding box row by row, with a mask for the cells really selected.
    // Selecting (1, 2) and (3, 5) gives 3 rows by 4 columns; (3, 5) lands at index 2 * 4 + 3 = 11,
    // and the ten cells between stay unmasked and are not pasted.
    for (int r = r0; r <= r1; ++r)
        for (int s = s0; s <= s1; ++s)
            board.cells[(size_t)((r - r0) * board.columns + (s - s0))] = {g.steps[r][s], g.velocity[r][s], g.pan[r][s],
                                                                          !selected || isCellSelected (r, s)};
    return true;
}

bool BeatsSequencerGrid::deleteSelectedSteps()
{
    auto* c = clip();
    if (c == nullptr || !hasSelectionOrRectangle())
        return false;
    bool changed = false;
    {
        const Track::ContentsModifyGuard guard (trackForContent ? trackForContent (c) : nullptr);
        auto& g = *c->beatsStepData;
        const int steps = std::min (stepCount(), maxSteps);
        for (int r = 0; r < maxRows; ++r)
            for (int s = 0; s < steps; ++s)
                if (g.steps[r][s] && isCellSelected (r, s))
                {
                    // Velocity and pan stay in the grid, so switching the step on again brings
                    // them back.
                    g.steps[r][s] = false;
                    changed = true;
                }
    }
    if (changed && onGridEdited)
        onGridEdited();
    // The selection goes even when no lit step was found, and only after the loop, which reads it
    // through isCellSelected().
    clearSelection();
    return changed;
}

// Places the clipboard with its top left corner at that of the selection's bounding box, or at the
// first cell without a selection. Returns false, with no callback, when no cell could be written.
bool BeatsSequencerGrid::pasteSteps (bool merge)
{
    auto* c = clip();
    const auto& board = BeatsStepClipboard::instance();
    const int rows = rowCount(), steps = stepCount();
    if (c == nullptr || board.isEmpty() || steps <= 0 || rows < 1)
        return false;
    int r0 = 0, r1 = 0, s0 = 0, s1 = 0;
    if (!selectionBounds (r0, r1, s0, s1))
        r0 = s0 = 0;
    std::vector<std::pair<int, int>> written;
    {
        const Track::ContentsModifyGuard guard (trackForContent ? trackForContent (c) : nullptr);
        auto& g = *c->beatsStepData;
        for (int r = 0; r < board.rows; ++r)
            for (int s = 0; s < board.columns; ++s)
            {
                const auto& cell = board.cells[(size_t)(r * board.columns + s)];
                const int row = r0 + r, step = s0 + s;
                // What would pass the edge is dropped, not wrapped: four columns pasted at step 14
                // of 16 write two. A merge also skips cells that are off, so steps already lit
                // survive, while a plain paste switches them off.
                if (row >= rows || row >= maxRows || step >= steps || !cell.mask || (merge && !cell.on))
                    continue;
                g.steps[row][step] = cell.on;
                g.velocity[row][step] = cell.velocity;
                g.pan[row][step] = cell.pan;
                written.emplace_back (row, step);
            }
    }
    if (written.empty())
        return false;
    if (onGridEdited)
        onGridEdited();
    pastedCells = std::move (written);
    // A positive time marks a running flash for paint() and timerCallback(); 0 means none.
    pasteTime = juce::Time::getMillisecondCounterHiRes();
    startTimerHz (30);
    repaint();
    return true;
}

void BeatsSequencerGrid::timerCallback()
{
    if (pasteTime <= 0.0)
    {
        stopTimer();
        repaint();
        return;
    }
    if (juce::Time::getMillisecondCounterHiRes() - pasteTime >= pasteFlashMs)
    {
        // The flash is over: the time goes back to 0 and the timer stops, and the repaint below
        // removes the last trace.
        pasteTime = 0.0;
        pastedCells.clear();
        stopTimer();
    }
    repaint();
}

//==============================================================================
const juce::Image& BeatsSequencerGrid::backdropFor (int steps, int rows)
{
    // What stays the same between edits: background, step columns and row tints.
    auto key = (juce::String (getWidth()) + "x" + juce::String (getHeight()) + "/" + juce::String (steps) + "/" +
                juce::String (rows) + "/" + juce::String (cellWidth) + "/" + juce::String (rowTint))
                   .hashCode64();
    // Unsigned, so the mixing wraps instead of overflowing.
    auto mixed = (juce::uint64)key;
    // Row colours can change while sizes and counts stay the same, so they are part of the key;
    // otherwise the old tints would remain on screen.
    for (int r = 0; r < rows; ++r)
        mixed = mixed * 31u + rowColour (r).getARGB();
    key = (juce::int64)mixed;
    if (backdrop.isValid() && key == backdropKey)
        return backdrop;
    backdropKey = key;
    // paint() compares this count with the one it last copied from and so learns that its cell
    // image is out of date.
    ++backdropBuilds;
    // At least one pixel each way, since an empty component would otherwise ask for an image
    // without pixels.
    backdrop = juce::Image (juce::Image::RGB, std::max (1, getWidth()), std::max (1, getHeight()), true);
    juce::Graphics g (backdrop);
    const juce::Colour back (0xff1a1a1a);
    g.setGradientFill ({back, 0.0f, 0.0f, back.withMultipliedBrightness (0.6f), 0.0f, (float)getHeight(), false});
    g.fillAll();
    const float bottom = (float)(rows * rowHeight);
    for (int s = 0; s < steps; ++s)
    {
        const juce::Colour base ((s / 4) % 2 == 0 ? 0xff2a2a2a : 0xff252525);
        g.setGradientFill ({base, 0.0f, 0.0f, base.withMultipliedBrightness (0.6f), 0.0f, bottom, false});
        g.fillRect (stepLeft (s, cellWidth), 0, cellWidth, rows * rowHeight);
    }
    if (rowTint > 0)
        for (int r = 0; r < rows; ++r)
        {
            const int top = r * rowHeight;
            const auto tint = rowColour (r).withAlpha ((float)rowTint / 100.0f);
            g.setGradientFill ({tint, 0.0f, (float)top, tint.withMultipliedBrightness (0.7f), 0.0f,
                                (float)(top + rowHeight), false});
            for (int group = 0; group * 4 < steps; ++group)
            {
                // The last group may be short: with 10 steps, group 2 covers steps 8 and 9.
                // Filling group by group leaves the gaps untinted.
                const int last = std::min (steps, group * 4 + 4) - 1;
                const int x0 = stepLeft (group * 4, cellWidth);
                g.fillRect (x0, top, stepLeft (last, cellWidth) + cellWidth - x0, rowHeight);
            }
        }
    // Every cell's outline; paint draws it again only over fills that cover it.
    g.setColour (juce::Colour (0xff111111));
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s < steps; ++s)
            g.drawRect (cellBounds (r, s), 1);
    return backdrop;
}

// Returns null when the caller has to draw the cell in place. A returned tile must be used at
// once, because a later call may clear the map. The key holds neither tool nor cell width, so
// paint() empties the map when the tool or the backdrop changes.
const juce::Image* BeatsSequencerGrid::cellTile (int row, int step, const CellLook& look, juce::Colour colour,
                                                 const juce::Image& back)
{
    // A cell's backdrop depends only on its row and on which of the two
    // alternating column shades its group of four has, so cells that look
    // alike there share one drawn tile. A look seen once is only noted (and
    // drawn in place): a tile pays off from its second use.
    const TileKey key{row, (step / 4) % 2, look.colour, look.velocity, look.pan, look.flags};
    const auto found = cellTiles.find (key);
    if (found == cellTiles.end())
    {
        if (cellTiles.size() >= 1024)
            cellTiles.clear();
        // An empty image marks a look seen once; the second request finds it and draws the tile.
        cellTiles.emplace (key, juce::Image());
        return nullptr;
    }
    if (found->second.isValid())
        return &found->second;
    const auto cell = cellBounds (row, step);
    juce::Image tile (juce::Image::RGB, cell.getWidth(), cell.getHeight(), false);
    {
        juce::Graphics g (tile);
        // Moves the origin so that the backdrop and the cell, both drawn in grid coordinates, land
        // at the tile's top left corner.
        g.setOrigin (-cell.getPosition());
        g.drawImageAt (back, 0, 0);
        drawCell (g, cell, colour, (look.flags & 1) != 0, (look.flags & 2) != 0, look.velocity, look.pan);
    }
    found->second = std::move (tile);
    return &found->second;
}

const juce::Image& BeatsSequencerGrid::cellFill (juce::Colour on, int width, int height, int span) const
{
    // Cells of one row and velocity share a fill; drawing it is a copy where a
    // gradient fill would build its colour table each time.
    const auto key = ((juce::uint64)on.getARGB() << 32) | ((juce::uint64)(width & 0xffff) << 16)
                     | (juce::uint64)((height & 0xff) << 8 | (span & 0xff));
    if (const auto found = cellFills.find (key); found != cellFills.end())
        return found->second;
    // Bounds the memory, as a velocity drag can produce many colours. Clearing ends earlier
    // references, so the result is for immediate drawing.
    if (cellFills.size() >= 1024)
        cellFills.clear();
    juce::Image image (juce::Image::ARGB, std::max (1, width), std::max (1, height), true);
    {
        juce::Graphics g (image);
        // The gradient runs over span, not height, so it reaches its dark end at the cell's bottom
        // even where the body stops a pixel short.
        g.setGradientFill ({on, 0.0f, 0.0f, on.withMultipliedBrightness (0.6f), 0.0f, (float)span, false});
        g.fillRect (0, 0, width, height);
    }
    return cellFills.emplace (key, std::move (image)).first->second;
}

void BeatsSequencerGrid::drawCell (juce::Graphics& g, juce::Rectangle<int> cell, juce::Colour colour, bool lit,
                                   bool selected, float velocity, float pan) const
{
    if (lit)
    {
        // Velocity sets the opacity from 0.4 to 1, so a quiet step remains visible; 0.5 gives 0.7.
        auto on = colour.withAlpha (0.4f + 0.6f * juce::jlimit (0.0f, 1.0f, velocity));
        if (selected)
            on = on.brighter (0.5f);
        auto body = cell.reduced (1);
        // The bar is 2 pixels high at 0 and 31, the whole row, at 1. The cap keeps larger values
        // from spilling into the row above. Pan uses the same scale after mapping -1..1 to 0..1.
        if (tool == velocityTool)
            body = cell.withTop (cell.getBottom() - std::min (31, juce::roundToInt (29.0f * velocity + 2.0f)));
        else if (tool == panTool)
            body = cell.withTop (cell.getBottom() - std::min (31, juce::roundToInt (29.0f * (pan + 1.0f) / 2.0f + 2.0f)));
        g.drawImageAt (cellFill (on, body.getWidth(), body.getHeight(), cell.getBottom() - body.getY()), body.getX(),
                       body.getY());
    }
    else if (selected)
    {
        g.setColour (juce::Colours::white.withAlpha (0.075f));
        g.fillRect (cell);
    }
    // The backdrop's outline, again over fills that cover it.
    if (lit ? (tool == velocityTool || tool == panTool) : selected)
    {
        g.setColour (juce::Colour (0xff111111));
        g.drawRect (cell, 1);
    }
    if (selected && lit)
    {
        g.setColour (juce::Colours::white);
        g.drawRect (cell, 2);
    }
}

void BeatsSequencerGrid::paint (juce::Graphics& g)
{
    const auto* c = clip();
    if (c == nullptr || !engineLive())
    {
        const juce::Colour back (0xff1a1a1a);
        g.setGradientFill ({back, 0.0f, 0.0f, back.withMultipliedBrightness (0.6f), 0.0f, (float)getHeight(), false});
        g.fillAll();
        return;
    }

    const auto& grid = *c->beatsStepData;
    const int steps = stepCount(), rows = rowCount();
    const float bottom = (float)(rows * rowHeight);
    const auto& back = backdropFor (steps, rows);
    // A new backdrop or tool changes how cells look, so the image starts again as bare backdrop
    // and the remembered looks go back to the default, which stands for just that.
    if (cellImageBuild != backdropBuilds || cellImageTool != tool)
    {
        cellImage = back.createCopy();
        cellImageBuild = backdropBuilds;
        cellImageTool = tool;
        cellLooks.assign ((size_t)(maxRows * maxSteps), CellLook{});
        cellTiles.clear();
    }

    // A changed cell gets its backdrop pixels back by a plain row copy (both
    // images are RGB of one size), then its look drawn over them.
    std::unique_ptr<juce::Graphics> cg;
    std::optional<juce::Image::BitmapData> from, to;
    const auto imageArea = back.getBounds();
    for (int r = 0; r < rows; ++r)
    {
        const auto colour = rowColour (r);
        for (int s = 0; s < steps; ++s)
        {
            CellLook look;
            const bool lit = grid.steps[r][s];
            const bool selected = isCellSelected (r, s);
            look.flags = (juce::uint8)((lit ? 1 : 0) | (selected ? 2 : 0));
            if (lit)
            {
                look.colour = colour.getARGB();
                look.velocity = grid.velocity[r][s];
                // Pan shows only under its own tool; leaving it out elsewhere avoids redrawing
                // cells and splitting tiles over a value nobody sees.
                look.pan = tool == panTool ? grid.pan[r][s] : 0.0f;
            }
            auto& shown = cellLooks[(size_t)(r * maxSteps + s)];
            if (look == shown)
                continue;
            shown = look;
            // Opened at the first changed cell, so a repaint for hover or playhead alone just
            // draws the finished image.
            if (cg == nullptr)
            {
                from.emplace (back, juce::Image::BitmapData::readOnly);
                to.emplace (cellImage, juce::Image::BitmapData::readWrite);
                cg = std::make_unique<juce::Graphics> (cellImage);
            }
            const auto cell = cellBounds (r, s);
            const auto area = cell.getIntersection (imageArea);
            // A cell that reaches past the image gets no tile, since the tile copy below writes
            // the full cell without clipping.
            const auto* tile = look.flags == 0 || area != cell ? nullptr : cellTile (r, s, look, colour, back);
            if (tile == nullptr)
            {
                // The old look has to go first: fills are partly transparent and would build up
                // over what was drawn before.
                for (int y = area.getY(); y < area.getBottom(); ++y)
                    std::memcpy (to->getPixelPointer (area.getX(), y), from->getPixelPointer (area.getX(), y),
                                 (size_t)(area.getWidth() * to->pixelStride));
                if (look.flags != 0)
                    drawCell (*cg, cell, colour, lit, selected, look.velocity, look.pan);
                continue;
            }
            const juce::Image::BitmapData pixels (*tile, juce::Image::BitmapData::readOnly);
            for (int y = 0; y < cell.getHeight(); ++y)
                std::memcpy (to->getPixelPointer (cell.getX(), cell.getY() + y), pixels.getLinePointer (y),
                             (size_t)(cell.getWidth() * to->pixelStride));
        }
    }
    // Ends drawing into the cell image before that image is itself drawn.
    cg.reset();
    g.drawImageAt (cellImage, 0, 0);

    if (pasteTime > 0.0 && !pastedCells.empty())
    {
        // Fades linearly from 1 to 0 over the flash: after 175 ms t is 0.5 and the white has an
        // alpha of 0.275.
        const double t = 1.0 - juce::jlimit (0.0, 1.0, (juce::Time::getMillisecondCounterHiRes() - pasteTime) / pasteFlashMs);
        if (t > 0.0)
        {
            g.setColour (juce::Colours::white.withAlpha ((float)(0.55 * t)));
            for (const auto& [r, s] : pastedCells)
                if (r < rows && s < steps)
                    g.fillRect (cellBounds (r, s));
        }
    }

    // Hover and playhead go straight to the screen, not into the cell image, so moving them leaves
    // no marks to undo.
    if (hoverRow >= 0 && hoverRow < rows)
    {
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRect (0, hoverRow * rowHeight, getWidth(), rowHeight);
        if (hoverStep >= 0 && hoverStep < steps)
        {
            g.setColour (juce::Colours::white.withAlpha (0.18f));
            g.fillRect (cellBounds (hoverRow, hoverStep).reduced (1));
            g.setColour (juce::Colours::white.withAlpha (0.10f));
            // Previews the repeats a click would reach, with the same stride as paintStroke().
            if (repeatPeriod > 0)
                for (int s = hoverStep + repeatPeriod; s < steps; s += repeatPeriod)
                    g.fillRect (cellBounds (hoverRow, s).reduced (1));
        }
    }

    if (playheadStep >= 0 && playheadStep < steps)
    {
        const int x = stepLeft (playheadStep, cellWidth);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.fillRect (x, 0, cellWidth, rows * rowHeight);
        for (int r = 0; r < rows; ++r)
        {
            // Lit steps under the playhead flash brighter than unlit ones, inset by a pixel so
            // that their outline remains.
            const bool on = grid.steps[r][playheadStep];
            g.setColour (juce::Colours::white.withAlpha (on ? 0.35f : 0.08f));
            g.fillRect (on ? cellBounds (r, playheadStep).reduced (1) : cellBounds (r, playheadStep));
        }
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.fillRect (juce::Rectangle<float> ((float)x, 0.0f, 1.5f, bottom));
    }
}
