#pragma once

// The two drawings a modulator strip needs above the whole window: choosing a
// target for a slot (connection mode, the session) and showing where a slot's
// connections go (the display). Both records are process-wide, one of each,
// and are drawn by the one overlay. Message thread only.

#include "widgets/CommandSet.h"
#include "widgets/MappedControlHelpers.h"
#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace ModulatorDrag
{
using WeakComponent = juce::Component::SafePointer<juce::Component>;

// A connection as the overlay compares it: the control and its parameter id.
struct ConnectionTarget
{
    WeakComponent component;
    juce::String paramId;
};

struct ConnectionSession
{
    bool active = false;
    WeakComponent source; // the panel whose strip started the session
    int slot = -1;
    int mode = 0; // the strip's flag, kept for it
    std::vector<WeakComponent> candidates; // controls or containers whose mapped controls may be chosen
    std::vector<ConnectionTarget> existing; // the slot's connections alive when the session began
};

struct ConnectionDisplay
{
    bool active = false;
    juce::Point<int> sourcePoint; // screen coordinates
    std::vector<ConnectionTarget> targets;
};

ConnectionSession& session();
ConnectionDisplay& display();

// `connections`: the slot's connections as the strip holds them (the slot
// record itself keeps no components); the dead ones are left out.
void beginSession (ConnectionSession& session, juce::Component* source, int slot, int mode,
                   const std::vector<juce::Component*>& candidates, const std::vector<ConnectionTarget>& connections);
void beginDisplay (ConnectionDisplay& display, juce::Point<int> screenPoint,
                   const std::vector<ConnectionTarget>& connections);

// The id connections name a control by: a knob's modulation parameter id,
// another control's modulation id.
juce::String parameterIdOf (MappedControlHelpers::KeyboardMappedControl& control);

struct TargetHit
{
    juce::Component* component = nullptr;
    MappedControlHelpers::KeyboardMappedControl* control = nullptr;
};

// Transparent and always on top of the main window's content; takes clicks
// only while a session runs. Ticks at 30 Hz while shown.
class Overlay : public juce::Component, private Virodad::UiClockedTimer, private juce::DeletedAtShutdown
{
public:
    ~Overlay() override;

    std::function<void (juce::Component*, MappedControlHelpers::KeyboardMappedControl*)> onTargetChosen;

    void showForSession (juce::Component& host);
    void showForDisplay (juce::Component& host);
    void endSession();
    void hideDisplay();
    void attachToTopLevel (juce::Component& host);
    // The choosable controls under a screen point, in the registry's order.
    std::vector<TargetHit> findTargetsAt (juce::Point<int> screenPoint) const;
    // Where connection mode draws its highlights (screen coordinates, each once).
    // Kept for tests: they check what connection mode highlights.
    std::vector<juce::Rectangle<int>> highlightAreas() const;
    // The answer of the menu of several hits (0 dismissed, else position + 1).
    void handleMenuResult (const std::vector<ConnectionTarget>& hits, int result);

    const Virodad::CommandSet& getCommands() const noexcept { return commands; }
    bool isTicking() const noexcept { return isTimerRunning(); }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    Overlay();
    friend Overlay& overlay();

    void timerCallback() override;
    void leaveParent();
    // Every control a session may pick, with the candidate holding it.
    std::vector<TargetHit> choosableControls() const;

    Virodad::CommandSet commands;
};

// Created on first use, deleted at shutdown.
Overlay& overlay();
// The overlay when it exists (for teardown, which must not create one).
Overlay* existingOverlay() noexcept;
} // namespace ModulatorDrag
