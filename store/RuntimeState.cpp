/*
 * Compares the transport and editor view records field by field, with nearlyEqual for positions,
 * zoom and grid so that tiny rounding differences do not count as changes.
 */
#include "store/EditorViewState.h"
#include "store/StateCompare.h"
#include "store/TransportState.h"

namespace VirodadStore
{
bool operator== (const TransportState& a, const TransportState& b)
{
    return a.playing == b.playing && a.recording == b.recording && nearlyEqual (a.positionBeats, b.positionBeats) &&
           nearlyEqual (a.positionSeconds, b.positionSeconds) && a.previewMode == b.previewMode &&
           a.previewContentId == b.previewContentId;
}

// Selections compare in order: clips 3, 5 and clips 5, 3 are different views.
bool operator== (const EditorViewState& a, const EditorViewState& b)
{
    return a.selectedContentIds == b.selectedContentIds && a.selectedTrackIndices == b.selectedTrackIndices &&
           nearlyEqual (a.beatsPerPixel, b.beatsPerPixel) &&
           nearlyEqual (a.scrollPositionBeats, b.scrollPositionBeats) && a.editorMode == b.editorMode &&
           a.editingContentId == b.editingContentId && nearlyEqual (a.gridSnapBeats, b.gridSnapBeats) &&
           a.clipboardContents == b.clipboardContents;
}
} // namespace VirodadStore
