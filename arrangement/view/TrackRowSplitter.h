#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The 2 px grip under an arrangement row: dragging it sets the row's height.
// The drag runs in screen y, so it stays steady while the grip moves down
// with the growing row. Message thread.
class TrackRowSplitter : public juce::Component
{
public:
    explicit TrackRowSplitter (int row);

    // Each new height while dragging (row -1 is the master row).
    std::function<void (int row, int newHeight)> onHeightDragged;
    int rowIndex;
    // Defaults every owner overwrites (the arrangement: 45..400, or 20..20 collapsed).
    int minHeight = 30, maxHeight = 200, currentHeight = 50;

    void setLimits (int minimum, int maximum, int current);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    int dragStartScreenY = 0, heightAtDragStart = 0;
};
