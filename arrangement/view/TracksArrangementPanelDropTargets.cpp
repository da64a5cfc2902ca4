// The three drag targets of the arrangement: the panel (its header bar,
// ruler and zoom strip), the track-info column and the lanes, which also
// take files from the operating system below the rows. Each hands over to
// the panel's one drop state.

#include "arrangement/view/TracksArrangementPanel.h"

#include "arrangement/view/TracksArrangementPanelParts.h"
#include "browser/BrowserDropController.h"

namespace
{
// The height repainted below the rows whenever a hint appears, changes or goes. It must cover all
// that paintNewTrackStrip draws there.
constexpr int newTrackStripHeight = 45;
} // namespace

// The panel itself: whatever of the viewports no content covers, too.
bool TracksArrangementPanel::isInterestedInDragSource (const SourceDetails& details)
{
    // The parsed fields are thrown away; only whether the payload can be read matters here.
    juce::String path, name, type, presetName;
    int presetIndex = -1;
    return parseDragPayload (details.description, path, name, type, presetIndex, presetName);
}

// All three parts of the hover state are updated together from the same details. The false marks
// the panel as the receiver; the info column and the lanes pass true.
void TracksArrangementPanel::itemDragEnter (const SourceDetails& details)
{
    updateDropTargetHover (details, false);
    updateMidiDropPreview (details, false);
    updateSampleDropPreview (details, false);
}

// A move is handled just like an entry: the hover state is worked out again for the new position.
void TracksArrangementPanel::itemDragMove (const SourceDetails& details) { itemDragEnter (details); }

void TracksArrangementPanel::itemDragExit (const SourceDetails&) { clearDragHover(); }

// The position in the details is relative to the component that took the drop, so the origin is
// passed on with it.
void TracksArrangementPanel::itemDropped (const SourceDetails& details) { handleItemDrop (details, DropOrigin::Panel); }

//==============================================================================
bool TracksArrangementPanel::TracksInfoContent::isInterestedInDragSource (const SourceDetails& details)
{
    juce::String path, name, type, presetName;
    int presetIndex = -1;
    // These two types are refused by the info column. JUCE then asks the parents in turn, so such
    // a drag over the column can still reach the panel, whose own check lets them through.
    return parseDragPayload (details.description, path, name, type, presetIndex, presetName) && type != "chat_clip"
           && type != "recorder_take";
}

void TracksArrangementPanel::TracksInfoContent::itemDragEnter (const SourceDetails& details)
{
    // The panel is found through the parents, so a drag does nothing while the column is not
    // inside one. Only the target marks are updated; the clip previews belong to the lanes.
    if (auto* panel = findParentComponentOfClass<TracksArrangementPanel>())
        panel->updateDropTargetHover (details, true);
}

void TracksArrangementPanel::TracksInfoContent::itemDragMove (const SourceDetails& details) { itemDragEnter (details); }

void TracksArrangementPanel::TracksInfoContent::itemDragExit (const SourceDetails&)
{
    if (auto* panel = findParentComponentOfClass<TracksArrangementPanel>())
        panel->clearDragHover();
}

void TracksArrangementPanel::TracksInfoContent::itemDropped (const SourceDetails& details)
{
    if (auto* panel = findParentComponentOfClass<TracksArrangementPanel>())
        panel->handleItemDrop (details, DropOrigin::TrackInfo);
}

//==============================================================================
void TracksArrangementPanel::TracksLanesContent::setNewTrackDropHint (bool show, const juce::String& type)
{
    // The type is kept only while the hint shows. Hiding an already hidden hint therefore compares
    // equal whatever type is passed, and causes no repaint.
    const auto kept = show ? type : juce::String();
    if (show == newTrackHintVisible && kept == newTrackHintType)
        return;
    newTrackHintVisible = show;
    newTrackHintType = kept;
    repaint (0, rowsBottom, getWidth(), newTrackStripHeight);
}

bool TracksArrangementPanel::TracksLanesContent::isInterestedInDragSource (const SourceDetails& details)
{
    juce::String path, name, type, presetName;
    int presetIndex = -1;
    return parseDragPayload (details.description, path, name, type, presetIndex, presetName);
}

void TracksArrangementPanel::TracksLanesContent::itemDragEnter (const SourceDetails& details)
{
    if (! isInterestedInDragSource (details))
        return;
    panel.updateDropTargetHover (details, true);
    panel.updateMidiDropPreview (details, true);
    panel.updateSampleDropPreview (details, true);
}

void TracksArrangementPanel::TracksLanesContent::itemDragMove (const SourceDetails& details) { itemDragEnter (details); }

void TracksArrangementPanel::TracksLanesContent::itemDragExit (const SourceDetails&)
{
    // Two states have to go: the panel's hover state and the new-track hint kept by the lanes'
    // content itself.
    panel.clearDragHover();
    setNewTrackDropHint (false, {});
}

void TracksArrangementPanel::TracksLanesContent::itemDropped (const SourceDetails& details)
{
    // The hint is removed before the drop is handled, so it does not depend on what the handler
    // does.
    setNewTrackDropHint (false, {});
    panel.handleItemDrop (details, DropOrigin::Lanes);
}

bool TracksArrangementPanel::TracksLanesContent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One usable file or folder is enough to accept the whole drag. The path is tested for being
    // absolute first, because juce::File expects a full path.
    for (const auto& path : files)
        if (Virodad::classifyDroppedFile (path) != Virodad::DropFileKind::None || (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory()))
            return true;
    return false;
}

void TracksArrangementPanel::TracksLanesContent::fileDragEnter (const juce::StringArray& files, int, int y)
{
    // The first pixel below the rows counts as below: with rows 300 high, y 299 is a row and y 300
    // the empty area. The text is worked out only on entry, since the files stay the same during
    // the drag.
    fileDragBelowRows = y >= panel.rows.rowsTotalHeight();
    fileDragHintText = Virodad::dropHintForEmptyArea (files);
    repaint (0, rowsBottom, getWidth(), newTrackStripHeight);
}

void TracksArrangementPanel::TracksLanesContent::fileDragMove (const juce::StringArray&, int, int y)
{
    const bool below = y >= panel.rows.rowsTotalHeight();
    // Repaints only when the pointer crosses the lower edge of the rows, not on each move.
    if (below == fileDragBelowRows)
        return;
    fileDragBelowRows = below;
    repaint (0, rowsBottom, getWidth(), newTrackStripHeight);
}

void TracksArrangementPanel::TracksLanesContent::fileDragExit (const juce::StringArray&)
{
    // Both fields are reset, because paintNewTrackStrip looks at the flag first and then at the
    // text.
    fileDragBelowRows = false;
    fileDragHintText.clear();
    repaint (0, rowsBottom, getWidth(), newTrackStripHeight);
}

void TracksArrangementPanel::TracksLanesContent::filesDropped (const juce::StringArray& files, int x, int y)
{
    // Clears the hint in the same way as leaving does, and before the early return, so it goes
    // wherever the files were dropped.
    fileDragExit (files);
    if (y < panel.rows.rowsTotalHeight())
        return; // a row's lane takes what is dropped on it
    // The drop's x is turned into a beat on the snap grid, and that one beat is passed on for the
    // whole list of files.
    panel.handleFilesDroppedAtBeat (files, panel.snappedBeatAtContentX (x));
}
