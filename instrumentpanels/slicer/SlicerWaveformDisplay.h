#pragma once

#include "widgets/SectionSwitches.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The slicer's waveform strip: the sample's overview with the slices as
// alternating bands, reversed slices tinted and tagged "R", the selected
// slice outlined, marker handles and the play position. A click auditions
// and selects a slice, a marker moves after 4 pixels of drag, the right
// button offers add, delete, reverse and zoom reset, the wheel zooms about
// the pointer, and audio files or browser samples drop onto it. It owns no
// slice data: the panel writes copies in and hears every gesture through the
// callbacks. Positions are fractions 0..1 of the sample. Message thread; the
// body is drawn into an image rebuilt only when what it shows changed.
class SlicerWaveformDisplay : public Virodad::MutedVisualizerComponent,
                              public juce::FileDragAndDropTarget,
                              public juce::DragAndDropTarget
{
public:
    static constexpr int overviewBins = 1024;

    std::function<void (const juce::File&)> onFileDropped;
    std::function<void (const juce::String&)> onCloudSampleDropped;
    std::function<void (int)> onSlicePreview;
    std::function<void()> onPreviewStop;
    std::function<int (float)> onAddSlice;
    std::function<bool (int)> onDeleteSlice;
    std::function<bool (int, float)> onMoveSlice;
    std::function<bool (int)> onToggleReverse;
    std::function<int (float, float)> findMarkerNear;
    std::function<int (float)> sliceIndexAt;
    std::function<void (int)> onSliceSelected;

    // The panel's writes.
    void setOverview (const float* minimum, const float* maximum, int count);
    void setMarkers (std::vector<float> normalisedMarkers);
    void setReversedFlags (std::vector<bool> flags);
    void setHasSample (bool loaded) { hasSampleLoaded = loaded; }
    void setSelectedSlice (int index);
    void setPlayPosition (float position);
    void setAccentColour (juce::Colour colour);
    juce::Colour getAccentColour() const noexcept { return accent; }
    void resetZoom();

    int getSelectedSlice() const noexcept { return selectedSlice; }
    // The playhead as last drawn (-1 none).
    float getPlayPosition() const noexcept { return playPosition; }
    float getZoom() const noexcept { return zoom; }
    float getViewStart() const noexcept { return viewStart; }
    int getImageBuilds() const noexcept { return imageBuilds; }
    const std::vector<float>& getMarkers() const noexcept { return markers; }
    const std::vector<bool>& getReversedFlags() const noexcept { return reversed; }
    // The pixel column of a position and back, over the inner area.
    float columnFor (float position) const;
    float positionAt (float column) const;
    float tolerance (float pixels) const;
    juce::PopupMenu makeContextMenu (float position, int& markerIndex, int& sliceIndex) const;
    void handleMenuResult (int result, float position, int markerIndex, int sliceIndex);

    void paintContent (juce::Graphics&) override;
    void resized() override { imageDirty = true; }
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray&, int, int) override { setDragHover (true); }
    void fileDragExit (const juce::StringArray&) override { setDragHover (false); }
    void filesDropped (const juce::StringArray& files, int, int) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails&) override { setDragHover (true); }
    void itemDragExit (const SourceDetails&) override { setDragHover (false); }
    void itemDropped (const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

private:
    juce::Rectangle<float> inner() const;
    juce::Rectangle<float> scrollBar() const;
    bool inScrollZone (juce::Point<float> p) const;
    float maxViewStart (float forZoom) const { return juce::jmax (0.0f, 1.0f - 1.0f / forZoom); }
    void setDragHover (bool on);
    void showContextMenu (float position, juce::Point<int> screen);
    void rebuildImage();
    void drawDropHighlight (juce::Graphics& g) const;

    int selectedSlice = -1;
    bool dragHover = false;
    int draggedMarker = -1, pendingMarker = -1;
    bool panning = false;
    float panStart = 0.0f;
    bool scrollDragging = false;
    float scrollGrab = 0.0f;
    std::vector<float> overviewMinimum, overviewMaximum, markers;
    std::vector<bool> reversed;
    bool hasWaveform = false, hasSampleLoaded = false;
    juce::Image image;
    bool imageDirty = false;
    float playPosition = -1.0f;
    juce::Colour accent{0xffff8844};
    float zoom = 1.0f, viewStart = 0.0f, imageZoom = 1.0f, imageViewStart = 0.0f;
    int imageBuilds = 0;
};
