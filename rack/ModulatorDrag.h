#pragma once

// Connection mode's overlay: a transparent layer over the host panel that
// outlines the controls a modulator can reach and hands the first click on
// one of them to the strip; a right click or Escape cancels. One mode at a
// time, process-wide. Message thread.

#include "widgets/MappedControlHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace ModulatorDrag
{
using ClickCallback = std::function<void (juce::Component*, MappedControlHelpers::KeyboardMappedControl*)>;

// Ends any other mode first; `ended` runs when the mode is cancelled.
// The transparent layer over the host while connection mode runs (one at a
// time): outlines the candidate controls, ticks the connected ones and hands
// the first click to the strip.
class Overlay : public juce::Component
{
public:
    Overlay (juce::Component& host, ClickCallback onClick, std::function<void()> ended);
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool isConnected (juce::Component* c) const;
    // Ends the mode and tells the strip.
    void cancel();

    juce::Component::SafePointer<juce::Component> host;
    ClickCallback onClick;
    std::function<void()> onEnded;
    std::vector<juce::Component::SafePointer<juce::Component>> existing;
};

void begin (juce::Component& host, bool instrumentFlag, ClickCallback onClick, std::function<void()> ended);
void end (juce::Component& host);
bool isActiveOver (const juce::Component& host);
// The slot's live targets, outlined in their own colour while the mode runs
// and ticked in the menu of overlapping controls.
void setExisting (juce::Component& host, const std::vector<juce::Component*>& connected);
// Every candidate control under a host point, innermost last (nested mapped
// controls give more than one).
std::vector<juce::Component*> controlsAt (juce::Component& host, juce::Point<int> hostPoint);
// The control a press at a host point would pick (the knob or mapped control under it).
juce::Component* controlAt (juce::Component& host, juce::Point<int> hostPoint,
                            MappedControlHelpers::KeyboardMappedControl** mapped);
// Hover lines from a screen point to the given controls, drawn over the host
// without taking its clicks; hidden again by hideLines (connection mode stays).
void showLines (juce::Component& host, juce::Point<int> fromScreen, const std::vector<juce::Component*>& targets);
void hideLines (juce::Component& host);
int shownLineCount (const juce::Component& host);
// A press at a host point, as the overlay handles it (tests drive it directly):
// none or one control is handed over at once; several open a menu of them.
void clickAt (juce::Component& host, juce::Point<int> hostPoint);
// The answer of that menu (0 dismissed, else position + 1 in the list).
void handleMenuResult (juce::Component& host, const std::vector<juce::Component::SafePointer<juce::Component>>& hits,
                       int result);
// The highlight rectangles the mode draws (host coordinates, each once).
std::vector<juce::Rectangle<int>> highlightAreas (juce::Component& host);
} // namespace ModulatorDrag
