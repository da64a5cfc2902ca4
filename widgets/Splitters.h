#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The bars that divide the main window's panels. Positions follow the
// pointer in screen coordinates, so a bar may move under the pointer while
// its owner lays the panels out again.
class HorizontalSplitter : public juce::Component
{
public:
    HorizontalSplitter() { setMouseCursor (juce::MouseCursor::UpDownResizeCursor); }

    std::function<void (int)> onPositionChanged; // each new position while dragging
    std::function<void()> onClick;             // a left click that did not become a drag
    int minPosition = 100, maxPosition = 600, position = 300;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The drag itself, in screen y; the mouse overrides call these.
    void beginDrag (int screenY, bool leftButton);
    void dragTo (int screenY);
    void endDrag();

private:
    int dragStartScreenY = 0;
    int positionAtDragStart = 0;
    bool dragging = false;
    bool leftButtonDown = false;
};

class VerticalSplitter : public juce::Component
{
public:
    VerticalSplitter() { setMouseCursor (juce::MouseCursor::LeftRightResizeCursor); }

    std::function<void (int)> onPositionChanged; // each new position while dragging
    int minPosition = 150, maxPosition = 400, position = 256;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    void beginDrag (int screenX);
    void dragTo (int screenX);

private:
    int dragStartScreenX = 0;
    int positionAtDragStart = 0;
};

// The main window's own title bar: dragging moves the window, a double click
// maximises or restores it. Its contents are laid out by its owner.
class TitleBarWithMenu : public juce::Component
{
public:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    juce::DocumentWindow* findWindow() const;
    juce::ComponentDragger dragger;
};
