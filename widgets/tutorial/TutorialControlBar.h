#pragma once

// The running lesson's floating transport: restart, play or pause, next
// scene, stop, a progress track that drags forward only, the time and the
// playback speed. Knows nothing of the player: the runner connects the
// callbacks.
#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace Virodad
{
class TutorialControlBar : public juce::Component, public UiClockedTimer
{
public:
    struct SpeedChoice
    {
        double value;
        const char* label;
    };
    static constexpr std::array<SpeedChoice, 8> speedChoices{{{0.25, "0.25x"},
                                                             {0.5, "0.5x"},
                                                             {1.0, "1x"},
                                                             {1.25, "1.25x"},
                                                             {1.5, "1.5x"},
                                                             {2.0, "2x"},
                                                             {3.0, "3x"},
                                                             {5.0, "5x"}}};

    TutorialControlBar();
    // The bar's one place in a window of that size: at the bottom centre,
    // whatever a lesson step points at.
    static juce::Rectangle<int> placeIn (juce::Rectangle<int> window);
    ~TutorialControlBar() override;

    std::function<void()> onRestartClicked, onPlayPauseClicked, onNextSceneClicked, onStopClicked;
    std::function<void (double)> onSeek;
    std::function<double()> elapsedMsProvider, totalMsProvider;
    std::function<bool()> isPausedProvider;
    std::function<void (double)> onSpeedChanged;
    std::function<void()> onMenuClosed;

    // Shows the speed; calls nothing.
    void setSpeed (double speed);
    double getShownSpeed() const noexcept { return shownSpeed; }
    void showSpeedMenu();
    void stepSpeed (int steps);

    juce::TextButton& getSpeedButton() noexcept { return speedButton; }
    juce::Rectangle<float> getRestartArea() const noexcept { return restartArea; }
    juce::Rectangle<float> getPlayPauseArea() const noexcept { return playPauseArea; }
    juce::Rectangle<float> getNextSceneArea() const noexcept { return nextSceneArea; }
    juce::Rectangle<float> getStopArea() const noexcept { return stopArea; }
    juce::Rectangle<float> getTrackArea() const noexcept { return trackArea; }
    juce::Rectangle<int> getTimeTextArea() const noexcept { return timeTextArea; }
    bool isDragging() const noexcept { return dragging; }
    double getDragFraction() const noexcept { return dragFraction; }
    // "m:ss / m:ss" as drawn.
    juce::String getTimeText() const;
    static juce::String formatTime (double ms);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void timerCallback() override;

private:
    double elapsed() const { return elapsedMsProvider ? elapsedMsProvider() : 0.0; }
    double total() const { return juce::jmax (1.0, totalMsProvider ? totalMsProvider() : 1.0); }
    double playedFraction() const;
    double seekFraction (float x) const;

    juce::Rectangle<float> restartArea, playPauseArea, nextSceneArea, stopArea, trackArea;
    juce::Rectangle<int> timeTextArea;
    bool dragging = false;
    double dragFraction = 0.0;
    juce::TextButton speedButton;
    double shownSpeed = 1.0;
    float wheelAccumulator = 0.0f;
    juce::uint32 lastWheelTime = 0;
};
} // namespace Virodad
