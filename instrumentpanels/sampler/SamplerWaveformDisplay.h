#pragma once

#include "Common/SampleDragPayloads.h"
#include "widgets/SectionSwitches.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The sampler's waveform strip: the active layer's overview with the played
// and loop regions, four draggable markers, the playhead, wheel zoom about the
// pointer with a scroll bar, a gain handle, name and format, and drops of
// audio files, browser samples and cloud samples. It owns no engine: the
// panel pushes values in and hears edits through the callbacks. Positions are
// fractions 0..1 of the sample. Message thread.
class SamplerWaveformDisplay : public Virodad::MutedVisualizerComponent,
                               public juce::FileDragAndDropTarget,
                               public juce::DragAndDropTarget
{
public:
    enum Marker
    {
        SampleStart = 0,
        SampleEnd = 1,
        LoopStart = 2,
        LoopEnd = 3
    };

    SamplerWaveformDisplay();

    std::function<void (const juce::File&)> onFileDropped;
    std::function<void (const juce::String& key)> onCloudSampleDropped;
    std::function<void (Marker, float position)> onMarkerMoved;
    std::function<void (float gain)> onSampleGainChanged;

    int findMarkerNear (float position, float tolerance) const;
    float positionAt (float x) const;
    float pixelOf (float position) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void resized() override;
    void paintContent (juce::Graphics&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int, int) override;
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

    bool dragHover = false;
    juce::Colour accentColour;
    juce::String sampleName;
    int numChannels = 0;
    double sampleRate = 0.0;
    float sampleStart = 0.0f, sampleEnd = 1.0f, loopStart = 0.0f, loopEnd = 0.0f;
    std::vector<float> peakMin, peakMax;
    bool hasWaveform = false;
    juce::Image waveformImage, dimmedImage;
    bool imageDirty = false;
    float playhead = -1.0f;
    int draggedMarker = -1, pendingMarker = -1;
    float sampleGain = 1.0f;
    bool gainDragging = false, gainHover = false;
    float gainDragStartY = 0.0f, gainAtDragStart = 1.0f;
    float zoom = 1.0f, viewStart = 0.0f;
    float builtZoom = 1.0f, builtViewStart = 0.0f, builtGain = 1.0f;
    bool panning = false;
    float panStartViewStart = 0.0f;
    bool scrollDragging = false;
    float scrollGrabOffset = 0.0f;
    int imageRenderCount = 0; // how often the overview was rendered (for tests)

private:
    struct Inner
    {
        float x0, y0, iw, ih;
    };
    Inner inner() const;
    bool showsWaveform() const { return hasWaveform && !peakMin.empty(); }
    bool overGainHandle (juce::Point<float> p) const;
    bool inScrollZone (juce::Point<float> p) const;
    float maxViewStart() const { return juce::jmax (0.0f, 1.0f - 1.0f / zoom); }
    void renderWaveformImage (int width, int height);
    void setDragHover (bool on);
};
