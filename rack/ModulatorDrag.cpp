/*
 * Shows modulator connections as curves and lets the user pick a target for a new one, both on one
 * overlay above the window's content. Two shared records, session and display, hold the state;
 * beginSession and beginDisplay only fill them, and the overlay's show methods then put it on
 * screen, where paint reads them. During a session the overlay takes clicks, looks up the controls
 * under the pointer and hands the choice to onTargetChosen, directly or after a menu. Ending a
 * session also clears the display, while hiding the display leaves a running session up.
 */
#include "rack/ModulatorDrag.h"

#include "widgets/MappedKnob.h"
#include "widgets/ThemedComboBox.h"

#include <algorithm>

namespace ModulatorDrag
{
namespace
{
// Set by overlay() and cleared by the destructor, so after a deletion the next call makes a new
// one.
Overlay* instance = nullptr;

bool isAncestorOrSelf (const juce::Component* candidate, juce::Component* c)
{
    return candidate == c || (candidate != nullptr && candidate->isParentOf (c));
}

// Component and parameter must both match, so two parameters on one component count as separate
// targets.
bool holds (const std::vector<ConnectionTarget>& list, juce::Component* c, const juce::String& paramId)
{
    return std::any_of (list.begin(), list.end(), [&] (const ConnectionTarget& t)
                        { return t.component.getComponent() == c && t.paramId == paramId; });
}

// The mapped control with this component and parameter id, if it still lives.
MappedControlHelpers::KeyboardMappedControl* findControl (juce::Component* c, const juce::String& paramId)
{
    if (c == nullptr)
        return nullptr;
    // Searching the current list means no control pointer has to be kept while a menu is open or a
    // display is up.
    for (auto* m : MappedControlHelpers::mappedControls())
        if (m->getComponent() == c && parameterIdOf (*m) == paramId)
            return m;
    return nullptr;
}

// Drops connections whose component is already gone. Others can be deleted later, so readers of
// the records check again.
std::vector<ConnectionTarget> liveOnly (const std::vector<ConnectionTarget>& connections)
{
    std::vector<ConnectionTarget> out;
    for (const auto& t : connections)
        if (t.component != nullptr)
            out.push_back (t);
    return out;
}

void fillHighlight (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour fill, juce::Colour outline)
{
    g.setColour (fill);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (box, 3.0f, 1.5f);
}
} // namespace

ConnectionSession& session()
{
    static ConnectionSession record;
    return record;
}

ConnectionDisplay& display()
{
    static ConnectionDisplay record;
    return record;
}

// Overwrites what an earlier session left, but doesn't show the overlay or set onTargetChosen.
// Null candidates are skipped.
void beginSession (ConnectionSession& s, juce::Component* source, int slot, int mode,
                   const std::vector<juce::Component*>& candidates, const std::vector<ConnectionTarget>& connections)
{
    s.active = true;
    s.source = source;
    s.slot = slot;
    s.mode = mode;
    s.candidates.clear();
    for (auto* c : candidates)
        if (c != nullptr)
            s.candidates.emplace_back (c);
    s.existing = liveOnly (connections);
}

void beginDisplay (ConnectionDisplay& d, juce::Point<int> screenPoint, const std::vector<ConnectionTarget>& connections)
{
    d.active = true;
    d.sourcePoint = screenPoint;
    d.targets = liveOnly (connections);
}

juce::String parameterIdOf (MappedControlHelpers::KeyboardMappedControl& control)
{
    if (auto* knob = dynamic_cast<MappedKnob*> (&control))
        return knob->getModulationParameterId();
    return control.getModulationId();
}

Overlay& overlay()
{
    if (instance == nullptr)
        instance = new Overlay();
    return *instance;
}

// Null until overlay() has been called, so asking here doesn't create one.
Overlay* existingOverlay() noexcept { return instance; }

Overlay::Overlay() : Virodad::UiClockedTimer (nullptr, Virodad::UiClockedTimer::free)
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
    setVisible (false);
    // Escape ends the session; the last lambda answers false while only a display is up.
    commands.add ({"rack.cancelConnectionMode", "Cancel Modulator Connection", "Rack"},
                  {juce::KeyPress (juce::KeyPress::escapeKey)},
                  [this] (const juce::var&)
                  {
                      endSession();
                      return juce::var (true);
                  },
                  [] { return session().active; });
}

Overlay::~Overlay()
{
    stopTimer();
    if (instance == this)
        instance = nullptr;
}

// In a window the overlay goes into the content component, so it covers the content and not the
// title bar. Adding it doesn't make it visible; the show methods do that.
void Overlay::attachToTopLevel (juce::Component& host)
{
    juce::Component* parent = host.getTopLevelComponent();
    if (auto* window = dynamic_cast<juce::ResizableWindow*> (parent))
        if (auto* content = window->getContentComponent())
            parent = content;
    if (parent == nullptr)
        return;
    if (getParentComponent() != parent)
        parent->addChildComponent (this);
    setBounds (parent->getLocalBounds());
    setAlwaysOnTop (true);
    toFront (false);
}

void Overlay::showForSession (juce::Component& host)
{
    attachToTopLevel (host);
    setVisible (true);
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (true);
    if (isShowing())
        grabKeyboardFocus();
    startTimerHz (30);
}

// Leaves mouse handling as it is: clicks pass through when only the display is up, and still reach
// the overlay during a session.
void Overlay::showForDisplay (juce::Component& host)
{
    attachToTopLevel (host);
    setVisible (true);
    if (!isTimerRunning())
        startTimerHz (30);
    repaint();
}

void Overlay::leaveParent()
{
    stopTimer();
    setVisible (false);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

// Clearing onTargetChosen means each session needs it set again, and that code running it must
// hold a copy. A second call in a row changes nothing, so mouseDown can call this even if the
// callback already did.
void Overlay::endSession()
{
    auto& s = session();
    s.active = false;
    s.source = nullptr;
    s.slot = -1;
    s.candidates.clear();
    s.existing.clear();
    onTargetChosen = nullptr;
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    auto& d = display();
    d.active = false;
    d.targets.clear();
    leaveParent();
}

void Overlay::hideDisplay()
{
    auto& d = display();
    d.active = false;
    d.targets.clear();
    // The session still needs the overlay for its outlines and clicks, so only the curves go.
    if (session().active)
    {
        repaint();
        return;
    }
    leaveParent();
}

// Built anew on each call, because controls can come and go during a session. Combo boxes and
// knobs marked as not modulatable are left out; the rest must be showing and belong to a
// candidate.
std::vector<TargetHit> Overlay::choosableControls() const
{
    std::vector<TargetHit> out;
    const auto& s = session();
    for (auto* m : MappedControlHelpers::mappedControls())
    {
        if (dynamic_cast<Virodad::ThemedControls::MappedComboBox*> (m) != nullptr)
            continue;
        auto* knob = dynamic_cast<MappedKnob*> (m);
        if (knob != nullptr && knob->notModulatable)
            continue;
        auto* c = m->getComponent();
        if (c == nullptr || !c->isShowing())
            continue;
        // A candidate can be a container: naming one panel makes the controls at any depth inside
        // it choosable. With no candidates nothing is, and a click cancels.
        const bool inside = std::any_of (s.candidates.begin(), s.candidates.end(), [c] (const WeakComponent& w)
                                         { return w != nullptr && isAncestorOrSelf (w.getComponent(), c); });
        if (inside)
            out.push_back ({c, m});
    }
    return out;
}

std::vector<TargetHit> Overlay::findTargetsAt (juce::Point<int> screenPoint) const
{
    std::vector<TargetHit> hits;
    for (const auto& h : choosableControls())
        if (h.control->getControlScreenBounds().contains (screenPoint))
            hits.push_back (h);
    return hits;
}

// Two controls that share one rectangle give one area, and empty rectangles give none.
std::vector<juce::Rectangle<int>> Overlay::highlightAreas() const
{
    std::vector<juce::Rectangle<int>> areas;
    for (const auto& h : choosableControls())
        if (const auto r = h.component->getScreenBounds();
            !r.isEmpty() && std::find (areas.begin(), areas.end(), r) == areas.end())
            areas.push_back (r);
    return areas;
}

void Overlay::mouseDown (const juce::MouseEvent& e)
{
    if (!session().active)
        return;
    const auto hits = findTargetsAt (e.getScreenPosition());
    if (hits.empty())
    {
        endSession(); // a click beside every target cancels
        return;
    }
    if (hits.size() == 1)
    {
        // A copy: the choice may end the session, which clears the callback.
        if (auto chosen = onTargetChosen)
            chosen (hits.front().component, hits.front().control);
        endSession();
        return;
    }
    juce::PopupMenu menu;
    std::vector<ConnectionTarget> remembered;
    for (size_t i = 0; i < hits.size(); ++i)
    {
        // Ids start at 1 because JUCE reports 0 for a menu closed without a choice.
        const int id = (int) i + 1;
        // The control's mapping id: its explicit one, else its path in the window.
        auto text = hits[i].control->getMappingId();
        if (text.isEmpty())
            text = "Target " + juce::String (id);
        const auto paramId = parameterIdOf (*hits[i].control);
        menu.addItem (id, text, true, holds (session().existing, hits[i].component, paramId));
        // The parameter id is stored in place of the control pointer, which could dangle while the
        // menu is open. The order matches the ids: item 2 is remembered[1].
        remembered.push_back ({hits[i].component, paramId});
    }
    juce::Component::SafePointer<Overlay> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [self, remembered] (int result)
                        {
                            if (self != nullptr)
                                self->handleMenuResult (remembered, result);
                        });
}

void Overlay::handleMenuResult (const std::vector<ConnectionTarget>& hits, int result)
{
    if (!session().active)
        return; // the session ended while the menu was open
    // With three hits, a result of 2 picks hits[1]; 0 skips the choice and just ends the session.
    if (result >= 1 && result <= (int) hits.size())
    {
        // A target whose panel went meanwhile finds no control.
        const auto& hit = hits[(size_t) (result - 1)];
        if (auto* control = findControl (hit.component.getComponent(), hit.paramId))
            if (auto chosen = onTargetChosen)
                chosen (hit.component.getComponent(), control);
    }
    endSession();
}

bool Overlay::keyPressed (const juce::KeyPress& key) { return commands.handleKeyPress (key); }

void Overlay::timerCallback()
{
    auto& d = display();
    // A display whose targets are all gone closes itself, as does one begun with an empty list,
    // since none_of holds for it. During a session the overlay stays.
    if (d.active && !session().active
        && std::none_of (d.targets.begin(), d.targets.end(), [] (const ConnectionTarget& t) { return t.component != nullptr; }))
    {
        d.active = false;
        d.targets.clear();
        leaveParent();
        return;
    }
    // Follows a resized parent at the next tick, about 33 ms at 30 Hz.
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
    repaint();
}

void Overlay::paint (juce::Graphics& g)
{
    const auto& d = display();
    if (d.active)
    {
        const auto start = getLocalPoint (nullptr, d.sourcePoint).toFloat();
        const juce::Colour line (0xffbbbbbb);
        for (const auto& t : d.targets)
        {
            auto* c = t.component.getComponent();
            if (c == nullptr)
                continue;
            juce::Rectangle<int> screen;
            if (auto* control = findControl (c, t.paramId))
                screen = control->getControlScreenBounds();
            // Falls back to the whole component when the control is gone or reports no area.
            if (screen.isEmpty())
                screen = c->getScreenBounds();
            const auto box = getLocalArea (nullptr, screen).toFloat();
            const auto end = box.getCentre();
            // The curve leaves the source to the right and meets the target from the left. From x
            // 100 to x 300 the bend is 0.4 * 200 = 80, which puts the control points at 180 and
            // 220; at 50 apart, 20 is raised to 30.
            const float bend = juce::jmax (30.0f, 0.4f * std::abs (end.x - start.x));
            juce::Path curve;
            curve.startNewSubPath (start);
            curve.cubicTo (start.x + bend, start.y, end.x - bend, end.y, end.x, end.y);
            const auto joint = juce::PathStrokeType::curved;
            g.setColour (line.withAlpha (0.25f));
            g.strokePath (curve, juce::PathStrokeType (3.5f, joint, juce::PathStrokeType::rounded));
            g.setColour (line.withAlpha (0.85f));
            g.strokePath (curve, juce::PathStrokeType (1.5f, joint, juce::PathStrokeType::rounded));
            fillHighlight (g, box.expanded (2.0f), juce::Colour (0x30aaaaaa), juce::Colour (0x90aaaaaa));
        }
        g.setColour (line);
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (start));
    }
    if (!session().active)
        return;
    std::vector<juce::Rectangle<int>> drawn;
    for (const auto& h : choosableControls())
    {
        const auto r = h.component->getScreenBounds();
        // Controls reporting one rectangle are drawn once.
        if (r.isEmpty() || std::find (drawn.begin(), drawn.end(), r) != drawn.end())
            continue;
        drawn.push_back (r);
        // Only the component is compared, since one outline may stand for several parameters: if
        // one of them is connected, the shared outline shows it.
        const bool connected = std::any_of (session().existing.begin(), session().existing.end(),
                                            [&h] (const ConnectionTarget& t) { return t.component.getComponent() == h.component; });
        const auto box = getLocalArea (nullptr, r).toFloat().expanded (2.0f);
        if (connected)
            fillHighlight (g, box, juce::Colour (0x30ddaa66), juce::Colour (0xaaddaa66));
        else
            fillHighlight (g, box, juce::Colour (0x30cccccc), juce::Colour (0xaacccccc));
    }
}
} // namespace ModulatorDrag
