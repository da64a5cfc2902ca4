#pragma once

#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The master section's loudness column: LUFS, RMS or VU bars with their
// maxima, a scale, a table of figures, RESET and the mode tabs; in VU mode a
// right click picks the 0 VU reference. It reads the published values of a
// source on a 20 Hz clock and repaints only the bars or the table whose
// shown figures moved.
// Message thread; the source is read without blocking its writer.
class LoudnessMeterComponent : public juce::Component, private Virodad::UiClockedTimer
{
public:
    // The 16 published values, in this order.
    enum Value
    {
        momentaryLeft, momentaryRight, momentaryMax, momentaryMaxLeft, momentaryMaxRight, shortTerm, integrated,
        truePeak, rmsLeft, rmsRight, vuLeft, vuRight, rmsMaxLeft, rmsMaxRight, vuMaxLeft, vuMaxRight, valueCount
    };
    using Values = std::array<float, valueCount>;

    // What the owner attaches: a reader of the analyser's atomics and its
    // reset flag (the view never holds the analyser itself).
    struct Source
    {
        std::function<Values()> read;
        std::function<double()> elapsedSeconds;
        std::function<void()> requestReset;
    };

    LoudnessMeterComponent();
    ~LoudnessMeterComponent() override;

    void setSource (Source* newSource) { source = newSource; }
    void setMode (int newMode);
    int getMode() const noexcept { return mode; }
    void setVuReference (float referenceDb);
    float getVuReference() const noexcept { return vuReference; }
    // Starts the 20 Hz clock.
    void start();

    std::function<void (int)> onModeChanged;
    std::function<void (float)> onVuReferenceChanged;
    std::function<void()> onReset;

    int getRepaintCount() const noexcept { return repaintCount; }
    // What the last clock tick asked to repaint (empty when nothing moved).
    const juce::RectangleList<int>& getLastTickRepaint() const noexcept { return lastTickRepaint; }
    juce::Rectangle<int> getResetButtonArea() const noexcept { return resetArea; }
    juce::Rectangle<int> getTabArea (int i) const noexcept { return tabAreas[(size_t) i]; }
    // The menu the VU reference comes from (for tests and the right click).
    juce::PopupMenu makeReferenceMenu() const;
    void applyReferenceChoice (int itemId);

    static juce::String valueText (float value, const juce::String& unit);
    static juce::String timeText (double seconds);

    void timerCallback() override;
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    struct Areas
    {
        juce::Rectangle<int> region, bars, table;
        std::array<juce::Rectangle<int>, 2> barRects;
        int blockX = 0;
    };
    Areas layoutAreas() const;
    void forgetPainted();
    void layoutControls();

    Source* source = nullptr;
    juce::Rectangle<int> resetArea;
    bool resetHovered = false;
    int mode = 0;
    float vuReference = -18.0f;
    std::array<juce::Rectangle<int>, 3> tabAreas;
    int hoveredTab = -1;
    Values values;
    double elapsed = 0.0;
    Values paintedBars, paintedTable;
    double paintedElapsed;
    int repaintCount = 0;
    juce::RectangleList<int> lastTickRepaint;
};
