// Where the beats editor's anchors point, and the known state scripted runs
// start from. Message thread.

#include "editors/beats/BeatsEditorContainer.h"

#include "engine/beats/KitBeatsEngine.h"
#include "engine/TrackContent.h"
#include "Common/gestures/GestureAnchors.h"

using namespace BeatsGridGeometry;

namespace
{
// One to three digits and nothing else, so the value is 0 to 999 and cannot overflow. "-1" and
// "1000" fail the test and are looked up as row names.
bool isShortNumber (const juce::String& text)
{
    return text.length() >= 1 && text.length() <= 3 && text.containsOnly ("0123456789");
}

} // namespace

// The shared parser expects the full path, so the "beats/" prefix is put back before parsing. A
// path it rejects gives nullopt rather than a half-filled anchor.
std::optional<BeatsAnchor> BeatsAnchor::parse (const juce::String& path)
{
    // One grammar for the editor and the gesture builders.
    const auto parsed = Virodad::BeatsGesture::parseAnchor ("beats/" + path);
    if (!parsed.valid)
        return std::nullopt;
    BeatsAnchor a;
    using G = Virodad::BeatsGesture::Anchor;
    // A kind outside the four named ones falls through to element.
    a.kind = parsed.kind == G::stepCell    ? stepCell
             : parsed.kind == G::stepValue ? stepValue
             : parsed.kind == G::wholeRow  ? row
             : parsed.kind == G::rowPart   ? rowPart
                                           : element;
    a.name = parsed.kind == G::rowPart ? parsed.part : parsed.name;
    a.rowText = parsed.row;
    a.step = parsed.step;
    return a;
}

// A short number is a zero-based row index and never falls back to a name: with 8 rows, "7" gives
// 7 and "8" gives -1, even if a drum is called "8". Names match without regard to case and the
// first match wins.
int BeatsEditorContainer::rowForAnchorText (const juce::String& text) const
{
    if (!engineLive())
        return -1;
    const int rows = engine->getNumRows();
    if (isShortNumber (text))
        return text.getIntValue() < rows ? text.getIntValue() : -1;
    for (int i = 0; i < rows; ++i)
        if (engine->getRowInfo (i).name.equalsIgnoreCase (text))
            return i;
    return -1;
}

// Zero when nothing is bound or the clip is gone. Unlike checkBoundClip this leaves the binding
// alone. The cap at maxSteps keeps a step below the result inside the clip's arrays.
int BeatsEditorContainer::shownStepCount() const
{
    const auto* clip = boundId != 0 && contentLookup ? contentLookup (boundId) : nullptr;
    return clip != nullptr ? juce::jlimit (0, maxSteps, clip->beatsStepData->numSteps) : 0;
}

juce::Component* BeatsEditorContainer::componentForAnchorName (const juce::String& name)
{
    const std::pair<const char*, juce::Component*> table[] = {
        {"play", &playButton},          {"kit", &kitList},
        {"newkit", &newKitButton},      {"savekit", &saveKitButton},
        {"pattern", &patternList},      {"newpattern", &newPatternButton},
        {"savepattern", &savePatternButton}, {"clear", &clearButton},
        {"tool/pencil", &drawTool},     {"tool/velocity", &velocityTool},
        {"tool/pan", &panTool},         {"tool/select", &selectTool},
        {"steps/remove", &removeSteps}, {"steps/add", &addSteps},
        {"repeat", &repeatList},        {"adddrum", &addDrum},
        {"gain", &gainKnob},            {"settings", &settingsButton},
    };
    for (const auto& [n, c] : table)
        if (name == n)
            return c;
    return nullptr;
}

// A cell, handle, row or part that exists but is scrolled out of view comes back with found false
// and its component and area filled. An unknown one comes back with no component at all.
BeatsEditorContainer::AnchorTarget BeatsEditorContainer::resolveAnchor (const BeatsAnchor& anchor)
{
    AnchorTarget none;
    const auto gridVisible = gridViewport.getViewArea(); // in grid coordinates
    const auto rowsVisible = rowViewport.getViewArea();  // in row-column coordinates

    if (anchor.kind == BeatsAnchor::element)
    {
        AnchorTarget t;
        if (anchor.name == "toolbar")
            t = {false, &toolbar, toolbar.getBounds()};
        else if (anchor.name == "grid")
            t = {false, &grid, gridVisible.getIntersection (grid.getBounds())};
        else if (anchor.name == "rows")
            t = {false, &rowViewport, rowViewport.getBounds()};
        else if (auto* c = componentForAnchorName (anchor.name); c != nullptr && c->isVisible())
            t = {false, c, c->getBounds()};
        t.found = t.component != nullptr && t.area.getWidth() > 0 && t.area.getHeight() > 0;
        return t;
    }

    const int row = rowForAnchorText (anchor.rowText);
    if (row < 0)
        return none;

    if (anchor.kind == BeatsAnchor::stepCell || anchor.kind == BeatsAnchor::stepValue)
    {
        if (anchor.step >= shownStepCount())
            return none;
        const int w = grid.getCellWidth();
        // A 3 pixel gap follows every fourth step: with 20 pixel cells, step 5 starts at 103 and
        // step 9 at 186.
        const int x = anchor.step * w + (anchor.step / 4) * 3;
        const int y = rowHeight * row;
        const juce::Rectangle<int> cell (x, y, w, rowHeight);
        if (anchor.kind == BeatsAnchor::stepCell)
        {
            // One point decides visibility, so a cell cut by the view's edge still counts as found
            // while its centre shows.
            const juce::Point<float> centre ((float)x + (float)w / 2.0f, (float)y + 15.5f);
            return {gridVisible.toFloat().contains (centre), &grid, cell};
        }
        float v = 1.0f;
        // With the pan tool the bar stands for pan, mapped from -1..1 to 0..1, so a centred pan
        // gives 0.5. Other tools use velocity. Without a readable cell the value stays 1.
        if (const auto* clip = contentLookup ? contentLookup (boundId) : nullptr;
            clip != nullptr && row < TrackContent::BeatsStepData::rowCount && anchor.step < maxSteps)
            v = grid.getTool() == BeatsSequencerGrid::panTool ? (clip->beatsStepData->pan[row][anchor.step] + 1.0f) / 2.0f
                                                               : clip->beatsStepData->velocity[row][anchor.step];
        v = juce::jlimit (0.0f, 1.0f, v);
        // A value of 1 puts the handle at the row's top edge and smaller values lower it, stopping
        // at 29.5 pixels down. Its width is the cell's less 6, but at least 4: 14 for a 20 pixel
        // cell.
        const float hy = std::min ((float)y + 29.5f, (float)y + (1.0f - v) * (float)rowHeight);
        const int c = std::max (w - 6, 4);
        const juce::Point<float> handle ((float)x + (float)w / 2.0f, hy);
        return {gridVisible.toFloat().contains (handle), &grid,
                juce::Rectangle<float> ((float)x + (float)w / 2.0f - (float)c / 2.0f, hy - 3.0f, (float)c, 6.0f)
                    .getSmallestIntegerContainer()};
    }

    // Indexing past the end of the array gives null, which covers an engine row that has no
    // control yet.
    auto* control = rowControls[row];
    if (control == nullptr)
        return none;
    if (anchor.kind == BeatsAnchor::row)
        return {rowsVisible.contains (control->getBounds().getCentre()), control, control->getBounds()};

    const auto [part, area] = control->partBounds (anchor.name);
    if (part == nullptr || area.isEmpty())
        return none;
    // The part's area is relative to its row, so the row's position is added before it is compared
    // with the visible stretch of the column.
    const auto centreInColumn = area.getCentre() + control->getPosition();
    // A part component answers in its own coordinates.
    const auto shown = part == control ? area : area.withPosition (0, 0);
    return {rowsVisible.contains (centreInColumn), part, shown};
}

void BeatsEditorContainer::prepareForAutomation()
{
    grid.clearSelection();
    chooseTool (BeatsSequencerGrid::pencilTool);
    repeatList.setSelectedItemIndex (0, juce::sendNotificationSync);
    // The list calls its handler only when its selection changes, so the period is set here too in
    // case the list already stood at its first item.
    grid.setRepeatPeriod (0);
    grid.clearSelection();
    rowViewport.setViewPosition (0, 0);
    gridViewport.setViewPosition (0, 0);
}
