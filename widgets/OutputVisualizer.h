#pragma once

#include "widgets/OscilloscopeView.h"
#include "widgets/UiFrameClock.h"
#include "widgets/VisualizerPainters.h"

#include <array>
#include <functional>
#include <memory>

// The toolbar's view of the master output: waveform, oscilloscope, spectrum,
// VU meters or loudness bars. A left click steps to the next mode, a right
// click offers them in a menu. The owner feeds the values on the view's
// clock tick (`onAnalysisTick`); the oscilloscope trace is the child
// `scopeView`, shown only in its mode. The owner rests the clock while the
// output is silent and the view shows silence, and wakes it when sound
// can arrive. Message thread. The clock entry is removed first thing in the
// destructor, before any member goes.
class OutputVisualizer : public juce::Component, public juce::SettableTooltipClient, private Virodad::UiClockedTimer
{
public:
    enum Mode
    {
        waveformMode = 0,
        scopeMode,
        spectrumMode,
        vuMode,
        loudnessMode,
        modeCount
    };
    static constexpr int ringSize = 512, bandCount = 48, tickHz = 30;
    static constexpr const char* tooltipText = "Left-click to cycle mode, right-click to select";

    explicit OutputVisualizer (std::unique_ptr<juce::Component> scope = std::make_unique<OscilloscopeView>());
    ~OutputVisualizer() override;

    // Values the mode painters read; the owner writes them on the tick.
    std::array<float, ringSize> waveformLeft{}, waveformRight{};
    int ringWriteIndex = 0;
    Virodad::MasterLevels levels;
    std::array<float, bandCount> spectrum{};
    std::function<double()> sampleRateProvider;
    std::function<void (OutputVisualizer&)> onAnalysisTick;
    // Set before each tick; the tick may clear it when nothing it shows moved,
    // so an idle view does not repaint.
    bool repaintAfterTick = true;

    // Also feeds the trace (the mid of both channels) when the scope view is ours.
    void pushWaveform (const float* left, const float* right, int n) noexcept;
    void setMode (int newMode);
    int getMode() const noexcept { return mode; }
    bool isHovered() const noexcept { return hovered; }
    juce::Component* getScopeView() const noexcept { return scopeView.get(); }
    // The menu's answer, as the right click's menu delivers it (0: dismissed).
    void applyMenuResult (int result);

    static juce::String modeTag (int mode);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    int getTickCount() const noexcept { return tickCount; }

    // Stops the analysis ticks until the next wake; wake starts them again
    // (a running clock keeps its phase). A repaint a skipped tick still owes is made now.
    void rest();
    // Every tick samples; under load (the frame divider) only every n-th one paints.
    bool paintsThisTick() const noexcept { return paintingTick; }
    void wake();
    bool isTicking() const noexcept { return isTimerRunning(); }

private:
    void timerCallback() override;

    int mode = waveformMode;
    bool hovered = false;
    int tickCount = 0;
    bool paintingTick = true, repaintOwed = false;
    std::unique_ptr<juce::Component> scopeView;
    OscilloscopeView* trace = nullptr; // scopeView when it is an OscilloscopeView
    JUCE_DECLARE_WEAK_REFERENCEABLE (OutputVisualizer)
};

// "IN" and "OUT" lights that flash on MIDI traffic and fade out: the shell
// raises a level to 1, each tick lowers it by 0.15 and repaints only while a
// level is falling. The clock runs only while a light is lit. Message thread.
class MidiActivityLeds : public juce::Component, private Virodad::UiClockedTimer
{
public:
    MidiActivityLeds();
    ~MidiActivityLeds() override;

    float inLevel = 0.0f, outLevel = 0.0f;

    void flashIn();
    void flashOut();
    void tick(); // one clock step, open for tests
    bool isFading() const noexcept { return isTimerRunning(); }

    struct Light
    {
        juce::Rectangle<int> in, out;
        int labelWidth = 0;
    };
    static Light layoutLights (juce::Rectangle<int> bounds);

    void paint (juce::Graphics&) override;

private:
    void startFading();
    void timerCallback() override { tick(); }
};
