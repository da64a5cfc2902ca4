#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The pieces around the visualizer's oscilloscope: the frame and amplitude
// grid behind the trace (drawn once per size and theme), the paused mark over
// the display, and the click on the trace that toggles pause. Message thread.
class VisualizerScopeBackdrop : public juce::Component
{
public:
    VisualizerScopeBackdrop();
    void paint (juce::Graphics& g) override;
    int getPictureBuilds() const noexcept { return builds; }

private:
    juce::Image picture;
    juce::uint64 pictureGeneration = 0;
    int builds = 0;
};

class VisualizerPauseOverlay : public juce::Component
{
public:
    VisualizerPauseOverlay();
    void setPaused (bool paused);
    bool isPaused() const noexcept { return paused; }
    void paint (juce::Graphics& g) override;

private:
    bool paused = false;
    juce::Image picture; // "pause.png"; two bars stand in when it is missing
};

// A release less than 5 px from the press is a click; a drag is not.
class VisualizerScopeClickPause : public juce::MouseListener
{
public:
    std::function<void()> onClick;
    void mouseUp (const juce::MouseEvent& e) override
    {
        if (e.getDistanceFromDragStart() < 5 && onClick)
            onClick();
    }
};
