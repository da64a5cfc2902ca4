#pragma once

#include "editors/sample/SampleEditorContainer.h"

namespace Virodad
{

// The waveform's right-click menu: the clipboard and selection operations of
// the editor and adding or deleting a slice marker where it was clicked.
// Message thread.
struct SliceMenuFacts
{
    bool selection = false;      // a selection exists
    bool clipboardAudio = false; // the application clipboard holds audio
    bool canAddSlice = true;     // no marker lies within 8 samples of the click
    int deletableMarker = -1;    // the marker a delete removes, -1 none
};
juce::PopupMenu makeSliceContextMenu (const SliceMenuFacts& facts);
// Runs a chosen item at the clicked sample: 1 adds a marker there (unless one
// lies within 8 samples), 2 deletes the clicked marker (never the first),
// 10 to 14 cut, copy, paste, trim and make a clip of the selection.
void handleSliceContextMenu (SampleEditorContainer& editor, SampleEditorContainer::WaveformComponent& view, int item, int sample,
                             int markerIndex);
} // namespace Virodad
