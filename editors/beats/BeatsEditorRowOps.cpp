// The beats editor's row operations: adding, replacing, deleting and
// reordering drum rows, from the toolbar, the row menus, row drags and file
// drops. Each edits the engine and the bound clip's grid in place, then
// reports the grid with its undo label. Message thread.

#include "editors/beats/BeatsEditorContainer.h"

#include "Common/SampleDragPayloads.h"
#include "editors/beats/BeatsGridRows.h"
#include "engine/beats/KitBeatsEngine.h"
#include "engine/Track.h"
#include "effects/NonstandardCondition.h"
#include "engine/TrackContent.h"

using namespace BeatsGridGeometry;

namespace
{
// Judges by the extension alone, ignoring case, and doesn't touch the disk; callers check that the
// file exists.
bool isBeatsAudioFile (const juce::String& path)
{
    return juce::File::createFileWithoutCheckingPath (path).hasFileExtension ("wav;mp3;aif;aiff;flac;ogg");
}
} // namespace

// Sends the whole grid as text through one of two callbacks. The labelled one is used when there
// is both a label and a listener for it; otherwise the plain one gets the same data without the
// label. With no bound clip nothing is reported.
void BeatsEditorContainer::commitGridEdit (const juce::String& label)
{
    auto* clip = checkBoundClip();
    if (clip == nullptr)
        return;
    const auto texts = beatsGridToText (*clip->beatsStepData);
    if (label.isNotEmpty() && onPatternChangedWithLabel)
        onPatternChangedWithLabel (boundId, label, clip->beatsStepData->numSteps, texts.steps, texts.velocities,
                                   texts.pans);
    else if (onPatternChanged)
        onPatternChanged (boundId, clip->beatsStepData->numSteps, texts.steps, texts.velocities, texts.pans);
}

// A row that exists is replaced and keeps its steps; any other value, such as -1, adds a drum at
// the end. If the engine refuses the file, the method leaves before the grid, the controls or the
// undo report are touched.
void BeatsEditorContainer::addOrReplaceDrumFromFile (const juce::File& file, int row)
{
    if (!engineLive())
        return;
    const bool replacing = row >= 0 && row < engine->getNumRows();
    if (replacing)
    {
        if (!engine->replaceDrumSample (row, file))
            return;
    }
    else
    {
        if (!engine->addDrum (file))
            return;
        if (auto* clip = checkBoundClip())
        {
            // The new drum has the last index, so with 4 rows before, row 4 is cleared and the
            // drum starts without steps. The guard ends with this block, before the controls are
            // rebuilt and the callbacks run.
            const Track::ContentsModifyGuard guard (trackForContent ? trackForContent (clip) : nullptr);
            BeatsGridRows::clearRow (*clip->beatsStepData, engine->getNumRows() - 1);
        }
    }
    // The report comes last, once the engine's rows, the grid data and the row controls agree
    // again.
    rebuildTrackControls();
    resizeGrid();
    grid.repaint();
    commitGridEdit (replacing ? "Replace drum sample" : "Add drum row");
}

void BeatsEditorContainer::openSampleChooser (const juce::String& chooserTitle, std::function<void (const juce::File&)> picked)
{
    // launchAsync returns at once, so the chooser is held in a member to outlive this call.
    // Opening another one destroys the one before.
    sampleChooser = std::make_unique<juce::FileChooser> (
        chooserTitle, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*.wav;*.mp3;*.aif;*.aiff;*.flac");
    sampleChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [safe = juce::Component::SafePointer<BeatsEditorContainer> (this),
                                 picked] (const juce::FileChooser& chooser)
                                {
                                    // A cancelled dialog gives an empty File. The callers' lambdas
                                    // hold a plain this pointer, so picked may run only after the
                                    // SafePointer shows that the editor still exists.
                                    const auto file = chooser.getResult();
                                    if (safe != nullptr && file != juce::File())
                                        picked (file);
                                });
}

void BeatsEditorContainer::handleAddDrum()
{
    // The -1 matches no row, which makes addOrReplaceDrumFromFile add a drum.
    if (engineLive())
        openSampleChooser ("Select a drum sample...", [this] (const juce::File& f) { addOrReplaceDrumFromFile (f, -1); });
}

void BeatsEditorContainer::handleReplaceDrum (int row)
{
    if (!engineLive() || row < 0 || row >= engine->getNumRows())
        return;
    openSampleChooser ("Select a replacement sample...",
                       [this, row] (const juce::File& f) { replaceDrumFromChooser (row, f); });
}

void BeatsEditorContainer::replaceDrumFromChooser (int row, const juce::File& sample)
{
    // The row has to be tested again here, because addOrReplaceDrumFromFile takes an unknown row
    // as an add: if row 5 was chosen and the kit has shrunk to 4 rows, the replacement would
    // become a new drum.
    checkBoundClip(); // a clip removed while the chooser was open is let go
    // The rows may have changed while the chooser was open.
    if (engineLive() && row >= 0 && row < engine->getNumRows())
        addOrReplaceDrumFromFile (sample, row);
}

// Needs both a bound clip and a live engine, since the drum and its steps must go together. The
// last remaining row can't be deleted.
void BeatsEditorContainer::deleteDrumRow (int row)
{
    auto* clip = checkBoundClip();
    if (clip == nullptr || !engineLive() || row < 0 || row >= engine->getNumRows() || engine->getNumRows() <= 1)
        return;
    // The engine goes first because it can refuse; the grid is then still whole. Once it agrees,
    // the same row leaves the grid, so that an index keeps naming the same drum on both sides.
    if (!engine->removeDrum (row))
        return;
    {
        const Track::ContentsModifyGuard guard (trackForContent ? trackForContent (clip) : nullptr);
        BeatsGridRows::removeRow (*clip->beatsStepData, row);
    }
    rebuildTrackControls();
    resizeGrid();
    grid.repaint();
    commitGridEdit ("Delete drum row");
}

// Begins a drag with the drop position at the row itself, which finishRowReorder treats as no
// move.
void BeatsEditorContainer::startRowReorder (int row)
{
    reorderSource = reorderDrop = row;
    repaint();
}

void BeatsEditorContainer::moveRowReorder (int y)
{
    if (reorderSource < 0 || !engineLive())
        return;
    // The drop position is a gap between rows, not a row, so it runs from 0 (above the first) to
    // the row count (below the last). Adding 15 makes gap n take over 15 pixels before the top of
    // row n.
    const int drop = juce::jlimit (0, engine->getNumRows(), (y + 15) / rowHeight);
    if (drop != reorderDrop)
    {
        reorderDrop = drop;
        repaint();
    }
}

void BeatsEditorContainer::finishRowReorder()
{
    // Both members are cleared before anything else, so every way out ends the drag, and callbacks
    // run from here see no drag in progress.
    const int source = std::exchange (reorderSource, -1);
    const int drop = std::exchange (reorderDrop, -1);
    auto* clip = source >= 0 && drop >= 0 ? checkBoundClip() : nullptr;
    if (clip != nullptr && engineLive())
    {
        // Taking the source row out moves the rows below it up by one, so a gap past the source
        // loses one. Dragging row 1 to gap 3 gives target 2; gaps 1 and 2 both give target 1,
        // which is no move; row 3 to gap 1 gives target 1.
        const int target = drop > source ? drop - 1 : drop;
        if (target != source && target >= 0 && target < engine->getNumRows())
        {
            // Engine and grid must make the same move with the same indices, or steps would play
            // on another drum. The row count doesn't change, so the grid isn't resized.
            engine->moveDrum (source, target);
            {
                const Track::ContentsModifyGuard guard (trackForContent ? trackForContent (clip) : nullptr);
                BeatsGridRows::moveRow (*clip->beatsStepData, source, target);
            }
            rebuildTrackControls();
            grid.repaint();
            commitGridEdit ("Reorder drum rows");
        }
    }
    // Runs even when nothing moved, to take the insertion bar off the screen.
    repaint();
}

void BeatsEditorContainer::setRoutingChoices (std::vector<BeatsOutputChoice> buses,
                                              std::vector<BeatsOutputChoice> interfaceOutputs)
{
    // The arguments are empty after the moves, so the loop must read the members.
    busChoices = std::move (buses);
    interfaceChoices = std::move (interfaceOutputs);
    for (auto* control : rowControls)
        control->setOutputChoices (busChoices, interfaceChoices);
}

// Takes a point in the editor's coordinates. Callers treat -1, which includes the space below the
// last row, as "add a drum".
int BeatsEditorContainer::dropRowAt (int x, int y) const
{
    // Over the row column or the grid, below the header: the row there, if any.
    const auto inRows = rowViewport.getBounds().contains (x, y);
    const auto inGrid = gridViewport.getBounds().contains (x, y);
    if (!engineLive() || (!inRows && !inGrid))
        return -1;
    // Uses the row column's scroll position for points over the grid too, so both viewports must
    // be scrolled alike vertically. Scrolled down by two whole rows, a point in the top visible
    // row gives row 2.
    const int row = (y - rowViewport.getY() + rowViewport.getViewPositionY()) / rowHeight;
    return row >= 0 && row < engine->getNumRows() ? row : -1;
}

bool BeatsEditorContainer::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One audio file among others is enough, since filesDropped skips what it can't use.
    for (const auto& f : files)
        if (isBeatsAudioFile (f))
            return true;
    return false;
}

void BeatsEditorContainer::setDropHover (bool hover, int row)
{
    // Drag moves arrive in quick succession, so a repaint is asked for just when the highlight
    // changes.
    if (hover != fileDragHover || row != fileDropRow)
    {
        fileDragHover = hover;
        fileDropRow = row;
        repaint();
    }
}

void BeatsEditorContainer::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    fileDragMove (files, x, y);
}

void BeatsEditorContainer::fileDragMove (const juce::StringArray&, int x, int y)
{
    setDropHover (true, dropRowAt (x, y));
}

void BeatsEditorContainer::fileDragExit (const juce::StringArray&)
{
    setDropHover (false, -1);
}

void BeatsEditorContainer::filesDropped (const juce::StringArray& files, int x, int y)
{
    const int row = dropRowAt (x, y);
    // The row is worked out first and the highlight cleared before loading, so it goes away even
    // if the file is refused.
    setDropHover (false, -1);
    for (const auto& path : files)
        if (isBeatsAudioFile (path))
        {
            // The first audio file decides the drop: the loop ends with it whether or not it could
            // be loaded, and later files are ignored.
            if (const juce::File file (path); file.existsAsFile())
                addOrReplaceDrumFromFile (file, row);
            return;
        }
}

bool BeatsEditorContainer::isInterestedInDragSource (const SourceDetails& details)
{
    return samplePathFromBrowserDrag (details.description).isNotEmpty()
           || cloudSampleKeyFromDrag (details.description).isNotEmpty();
}

void BeatsEditorContainer::itemDragEnter (const SourceDetails& details)
{
    itemDragMove (details);
}

void BeatsEditorContainer::itemDragMove (const SourceDetails& details)
{
    setDropHover (true, dropRowAt (details.localPosition.x, details.localPosition.y));
}

void BeatsEditorContainer::itemDragExit (const SourceDetails&)
{
    setDropHover (false, -1);
}

// A local sample path is handled at once and takes precedence. Otherwise the cloud key is handed
// to the owner, whose callback brings the file, perhaps much later.
void BeatsEditorContainer::itemDropped (const SourceDetails& details)
{
    const int row = dropRowAt (details.localPosition.x, details.localPosition.y);
    setDropHover (false, -1);
    if (const auto path = samplePathFromBrowserDrag (details.description); path.isNotEmpty())
    {
        if (const juce::File file (path); file.existsAsFile())
            addOrReplaceDrumFromFile (file, row);
        return;
    }
    const auto key = cloudSampleKeyFromDrag (details.description);
    if (key.isEmpty() || !onCloudSampleRequested)
        return;
    onCloudSampleRequested (key,
                            [safe = juce::Component::SafePointer<BeatsEditorContainer> (this), key, row] (const juce::File& file)
                            {
                                // The editor may have been closed before the file arrives. The row
                                // is the one under the pointer at the drop, tested against the kit
                                // as it is now.
                                if (safe == nullptr)
                                    return;
                                if (file.existsAsFile())
                                    safe->addOrReplaceDrumFromFile (file, row);
                                else
                                    reportNonstandardCondition ("cloud_sample_cache_missing_beats",
                                                                "Cloud sample cache returned missing file for Beats drop.",
                                                                "Cloud key: " + key + ", resolved path: " + file.getFullPathName(),
                                                                "BeatsEditorContainer::itemDropped");
                            });
}

// Draws the drop highlight and the reorder bar here, not in paint(), because the row and grid
// viewports are child components and would cover them.
void BeatsEditorContainer::paintOverChildren (juce::Graphics& g)
{
    const auto green = juce::Colour (0xff00cc66);
    const int right = gridViewport.getRight();
    auto band = [&] (int row)
    {
        // The reverse of dropRowAt: row index to editor coordinates, less the scroll offset. The
        // two must change together, or the highlight would show a different row from the one the
        // drop uses.
        return juce::Rectangle<int> (rowViewport.getX(), rowViewport.getY() + row * rowHeight - rowViewport.getViewPositionY(),
                                     right - rowViewport.getX(), rowHeight);
    };
    if (fileDragHover)
    {
        if (fileDropRow >= 0 && engineLive())
        {
            g.setColour (juce::Colours::white.withAlpha (0.12f));
            g.fillRect (band (fileDropRow));
            g.setColour (green);
            g.drawRect (band (fileDropRow), 2);
        }
        else
        {
            // With no row under the pointer the whole area is outlined, showing that the drop adds
            // a drum instead of replacing one.
            const auto area = rowViewport.getBounds().withRight (right);
            g.setColour (juce::Colours::white.withAlpha (0.06f));
            g.fillRect (area);
            g.setColour (green.withAlpha (0.5f));
            g.drawRect (area, 2);
        }
    }
    if (reorderSource >= 0 && reorderDrop >= 0)
    {
        // The gap the dragged row would drop into: a bar with a pointer at its left end.
        const int x = rowViewport.getX();
        // reorderDrop is a gap index, so a value equal to the row count puts the bar under the
        // last row. The bar is 3 pixels high and centred on y.
        const int y = rowViewport.getY() + reorderDrop * rowHeight - rowViewport.getViewPositionY() - 1;
        g.setColour (juce::Colour (0xff00aaff));
        g.fillRect (x, y - 1, right - x, 3);
        juce::Path pointer;
        pointer.addTriangle ((float)x, (float)y - 5.0f, (float)x, (float)y + 5.0f, (float)x + 6.0f, (float)y);
        g.fillPath (pointer);
    }
}
