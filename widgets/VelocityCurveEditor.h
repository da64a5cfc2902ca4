#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

// The four-point velocity curve of the velocity-curve effect: drag a point,
// double-click a point to put it on the diagonal or elsewhere to straighten
// the whole curve. Recent notes flash on the curve. Message thread.
class VelocityCurveEditor : public juce::Component
{
public:
    struct Hit
    {
        float inputVelocity = 0.0f;
        juce::uint32 playedAtMs = 0;
    };

    std::array<float, 4> pointX{0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    std::array<float, 4> pointY{0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    bool disabled = false;
    std::function<void()> onCurveChanged, onCurveCommitted;
    std::vector<Hit> recentHits;

    juce::Rectangle<float> plotArea() const;
    juce::Point<float> pointPosition (int i) const;
    int pointAt (juce::Point<float> p) const;
    int getDraggedPoint() const noexcept { return draggedPoint; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void paintGrid (juce::Graphics&, juce::Rectangle<float> plot);
    int draggedPoint = -1;
};
