#pragma once

#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

struct CpuBreakdownSnapshot
{
    struct Entry
    {
        juce::String label;
        float fraction = 0.0f; // share of one CPU budget
    };
    std::vector<Entry> entries;
    float total = 0.0f;
};

struct MemBreakdownEntry
{
    juce::String label, value;
};

// The heaviest CPU consumers, refreshed 8 times a second while shown.
class CpuBreakdownPanel : public juce::Component, private Virodad::UiClockedTimer
{
public:
    explicit CpuBreakdownPanel (std::function<CpuBreakdownSnapshot()> provider);
    ~CpuBreakdownPanel() override;
    void refresh();
    void start() { startTimerHz (8); }
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override { refresh(); }
    std::function<CpuBreakdownSnapshot()> provider;
    std::vector<CpuBreakdownSnapshot::Entry> entries;
    float total = 0.0f;
};

// The memory figures at the moment of the click.
class MemBreakdownPanel : public juce::Component
{
public:
    MemBreakdownPanel (double workingSetMb, double systemTotalMb, std::vector<MemBreakdownEntry> entries);
    void paint (juce::Graphics&) override;

private:
    double workingSetMb, systemTotalMb;
    std::vector<MemBreakdownEntry> entries;
};

// The process's share of the whole machine between two samples: the growth
// of its user and kernel time over the wall time, spread over every
// processor, limited to 0..1. The first sample only starts the count (0).
class ProcessCpuShare
{
public:
    std::function<double()> cpuSeconds;  // empty: this process's own times
    std::function<double()> wallSeconds; // empty: the high-resolution clock
    int processors = 0;                  // 0: the machine's count

    float sample();

private:
    bool started = false;
    double lastCpu = 0.0, lastWall = 0.0;
};

// The two-row CPU and memory meter beside the title bar.
class SystemMetersComponent : public juce::Component
{
public:
    SystemMetersComponent();

    std::function<CpuBreakdownSnapshot()> cpuBreakdownProvider;
    std::function<std::vector<MemBreakdownEntry>()> memBreakdownProvider;

    // The sampler's figures.
    void setFigures (float cpuLoad, float workingSetMb, double systemTotalMb);
    // The CPU figure while no engine figure is at hand: the process's share.
    float sampleProcessCpuShare() { return processShare.sample(); }
    float getCpuLoad() const noexcept { return cpuLoad; }
    ProcessCpuShare processShare;

    // -1 none, 0 the CPU row, 1 the MEM row.
    int rowAt (int y) const;
    int getHoveredRow() const noexcept { return hoveredRow; }
    int getPressedRow() const noexcept { return pressedRow; }

    void launchCpuPopup();

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void setRowState (int hovered, int pressed);
    void paintRow (juce::Graphics&, juce::Rectangle<int> row, const juce::String& label, float fraction,
                   const juce::String& text, int index);

    float cpuLoad = 0.0f;
    float memoryLoad = 0.0f;
    float workingSetMb = 0.0f;
    double systemTotalMb = 0.0;
    int hoveredRow = -1;
    int pressedRow = -1;
};
