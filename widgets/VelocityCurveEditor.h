#pragma once

#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

// The four-point velocity curve of the velocity-curve effect: drag a point,
// double-click a point to put it on the diagonal or elsewhere to straighten
// the whole curve. Recent notes flash on the curve and fade; a 45 Hz timer
// runs only while marks are shown. Message thread.
class VelocityCurveEditor : public juce::Component, private Virodad::UiClockedTimer
{
public:
    VelocityCurveEditor();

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

    static constexpr int maxHits = 24;
    static constexpr juce::uint32 hitLifeMs = 419; // gone at 420 ms, where the mark has faded out
    // A note's input velocity (0..1) played at nowMs; only the newest maxHits stay.
    void addHit (float inputVelocity, juce::uint32 nowMs);
    // The fade tick: old marks go, and the timer stops with the last one.
    void tickHits (juce::uint32 nowMs);
    void clearHits();
    bool isHitTimerRunning() const noexcept { return isTimerRunning(); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void visibilityChanged() override;

private:
    void timerCallback() override { tickHits (juce::Time::getMillisecondCounter()); }
    void paintGrid (juce::Graphics&, juce::Rectangle<float> plot);
    int draggedPoint = -1;
};
