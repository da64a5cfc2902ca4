/*
 * Builds the waveform's right-click menu and carries out the item chosen from it. The two halves
 * are tied together by the item ids alone, so an id changed in one must change in the other.
 * Clipboard and selection items go to the editor, marker items to the view.
 */
#include "editors/sample/SampleSliceMenu.h"

#include "editors/sample/SampleEditorContainer.h"
#include "editors/sample/WaveformComponent.h"

#include <algorithm>

namespace Virodad
{
juce::PopupMenu makeSliceContextMenu (const SliceMenuFacts& facts)
{
    juce::PopupMenu menu;
    menu.addItem (10, "Cut", facts.selection);
    menu.addItem (11, "Copy", facts.selection);
    menu.addItem (12, "Paste", facts.clipboardAudio);
    menu.addItem (13, "Trim to selection", facts.selection);
    menu.addItem (14, "Create sample clip from selection", facts.selection);
    menu.addSeparator();
    menu.addItem (1, "Add slice here", facts.canAddSlice);
    menu.addItem (2, "Delete slice marker", facts.deletableMarker > 0);
    return menu;
}

void handleSliceContextMenu (SampleEditorContainer& editor, SampleEditorContainer::WaveformComponent& view, int item, int sample,
                             int markerIndex)
{
    // A copy, so the erase below leaves the view's own list alone until setSliceMarkers hands over
    // the new one.
    auto markers = view.getSliceMarkers();
    const auto report = [&view] (std::vector<int> list)
    {
        view.setSliceMarkers (list);
        // The listener gets the list read back from the view, not the one passed in.
        if (view.onSliceMarkersChanged)
            view.onSliceMarkersChanged (view.getSliceMarkers());
    };
    switch (item)
    {
    case 1: view.addSliceMarker (sample); return;
    case 2:
        // Rejects both -1, for no marker, and 0, the first marker.
        if (markerIndex > 0 && markerIndex < (int)markers.size())
        {
            markers.erase (markers.begin() + markerIndex);
            report (std::move (markers));
        }
        return;
    case 10: editor.cutSelection(); return;
    case 11:
        editor.copySelection();
        editor.updateToolbarState();
        return;
    case 12: editor.pasteClipboardAudio(); return;
    case 13: editor.trimToSelection(); return;
    case 14: editor.createSampleClipFromSelection(); return;
    // A menu dismissed without a choice gives 0 and ends here.
    default: return;
    }
}
} // namespace Virodad
