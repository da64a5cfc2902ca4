// The strip half of RackModulatorPanelController: geometry, clicks, the kind
// menu, wheel and hover, and the 30 Hz refresh that animates the strip and
// shows the modulation on the target controls.

#include "rack/RackModulatorPanelController.h"

#include "rack/ModulatorStripGeometry.h"
#include "rack/ModulatorSlotWidgets.h"
#include "rack/ModulatorStripPainter.h"
#include "widgets/MappedKnob.h"
#include "widgets/ThemedComboBox.h"

#include <algorithm>
#include <cmath>

using namespace RackSlotStyle;

namespace
{
// Checks the visible flag of a component and all its parents. Unlike JUCE's isShowing it does not
// ask for a window on screen. A null pointer passes, because the loop never runs.
bool showingUpToTop (const juce::Component* c)
{
    for (; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return true;
}

// One row per target control for a single timer tick. Either knob or mapped is set, telling which
// way the sum is written back. total adds up output times depth over all connections, and peak
// keeps the signed depth of greatest magnitude.
struct Accumulated
{
    juce::Component* control = nullptr;
    MappedKnob* knob = nullptr;
    MappedControlHelpers::KeyboardMappedControl* mapped = nullptr;
    float total = 0.0f, peak = 0.0f;
};
} // namespace

// Dismisses a waveform popup that is still open; a popup that has already closed leaves a null
// pointer and nothing to do.
void RackModulatorPanelController::closeOpenEditors()
{
    if (auto* box = openPicker.getComponent())
        box->dismiss();
    openPicker = nullptr;
}

void RackModulatorPanelController::setExpanded (bool shouldExpand)
{
    // The columns' widgets are made the first time the strip opens: a rack of
    // many slots whose strips stay closed never builds them.
    if (shouldExpand && groups[0] == nullptr)
        createSlotWidgets();
    if (expanded != shouldExpand)
    {
        expanded = shouldExpand;
        // Collapsing also clears selection and hover, so the strip reopens as the narrow column
        // with no slot open.
        if (!expanded)
        {
            for (auto& s : slots)
                s.selected = false;
            hoverSlot = -1;
            hideAllSlotControls();
        }
    }
    // Runs even if the state did not change, so the timer is re-evaluated on every call.
    updateRefreshTimer();
}

// Finds the first slot that is both selected and has a kind; a selected slot of kind None does not
// count as open. Returns -1 if there is none.
int RackModulatorPanelController::getOpenSlot() const
{
    for (int i = 0; i < modulatorSlotCount; ++i)
        if (slots[(size_t) i].selected && slots[(size_t) i].type != None)
            return i;
    return -1;
}

// Gives the width the host must reserve: nothing while collapsed, the bare column with no slot
// open, and the column plus 220 for a step sequencer or 100 for other kinds.
int RackModulatorPanelController::getModulatorAreaWidth (int) const
{
    if (!expanded)
        return 0;
    const int open = getOpenSlot();
    if (open < 0)
        return Virodad::Rack::modulatorColumnWidth;
    return Virodad::Rack::modulatorColumnWidth + (slots[(size_t) open].type == StepSequencer ? 220 : 100);
}

int RackModulatorPanelController::hitTestSlots (juce::Point<int> p, juce::Rectangle<int> bounds, int x0) const
{
    if (!expanded)
        return -1;
    return Virodad::Rack::modulatorSlotAt (bounds, x0, p, scrollOffset);
}

// Toggles a slot and tells the caller what happened: {0, -1} for a bad index, {3, s} for a slot
// without a kind, whose selection stays as it was, and {2, s} after a toggle.
ModulatorStripContract::ClickAnswer RackModulatorPanelController::handleSlotClick (int s, juce::Rectangle<int>, int)
{
    if (s < 0 || s >= modulatorSlotCount)
        return {0, -1};
    auto& record = slots[(size_t) s];
    if (record.type == None)
        return {3, s};
    // Worked out before the loop, which also clears this slot. Read afterwards, the flag would
    // always be false and a click could never close an open slot.
    const bool open = !record.selected;
    for (auto& other : slots)
        other.selected = false;
    record.selected = open;
    repaintHost();
    return {2, s};
}

// Sets the selection directly instead of toggling it. Selecting clears the other slots, which
// keeps at most one selected; deselecting leaves the others alone.
void RackModulatorPanelController::setSlotSelected (int s, bool shouldSelect)
{
    if (s < 0 || s >= modulatorSlotCount)
        return;
    if (shouldSelect)
        for (auto& other : slots)
            other.selected = false;
    slots[(size_t) s].selected = shouldSelect;
    repaintHost();
}

// Uses the cached left edge and scroll offset, so the result matches the last layout. It is empty
// for a bad index or without a host.
juce::Rectangle<int> RackModulatorPanelController::slotButtonBounds (int s) const
{
    if (s < 0 || s >= modulatorSlotCount || host == nullptr)
        return {};
    return Virodad::Rack::modulatorSlotBounds (host->getLocalBounds(), lastX0, s, scrollOffset);
}

// Records the geometry that later layouts and repaints rely on, then lays out each built slot.
void RackModulatorPanelController::layoutSlots (juce::Rectangle<int> bounds, int x0)
{
    lastHostHeight = bounds.getHeight();
    lastX0 = x0;
    // A taller host leaves less to scroll, so an offset that was valid before may now be past the
    // end.
    scrollOffset = juce::jlimit (0, Virodad::Rack::modulatorColumnMaxScroll (bounds.getHeight()), scrollOffset);
    syncTargetLists();
    for (int s = 0; s < modulatorSlotCount; ++s)
        if (groups[(size_t) s] != nullptr)
        {
            const auto& r = slots[(size_t) s];
            // Closed slots are passed through as well, with shown false, because that is what
            // hides their widgets.
            layOutSlot (s, expanded && r.type != None && r.selected);
        }
}

void RackModulatorPanelController::paintStrip (juce::Graphics& g, juce::Rectangle<int> bounds, int x0)
{
    scrollOffset = juce::jlimit (0, Virodad::Rack::modulatorColumnMaxScroll (bounds.getHeight()), scrollOffset);
    if (!expanded)
        return;
    Virodad::Rack::paintModulatorColumn (g, bounds, x0, slots, hoverSlot, scrollOffset);
}

// Offers the kinds with the current one ticked. Item ids are the kind values themselves, apart
// from None, which has an id of its own. JUCE reports 0 for a dismissed menu, and that result too
// is handed to applyKindChoice.
void RackModulatorPanelController::showSlotMenu (int s, juce::Rectangle<int> bounds, int x0, juce::Component* parent)
{
    if (s < 0 || s >= modulatorSlotCount || host == nullptr)
        return;
    const int kind = slots[(size_t) s].type;
    juce::PopupMenu menu;
    menu.setLookAndFeel (&Virodad::ThemedControls::InstrumentComboBoxLF::instance());
    menu.addItem (Oscillator, TRANS ("Oscillator"), true, kind == Oscillator);
    menu.addItem (Envelope, TRANS ("Envelope"), true, kind == Envelope);
    menu.addItem (MidiController, TRANS ("MIDI controller"), true, kind == MidiController);
    menu.addItem (StepSequencer, TRANS ("Step sequencer"), true, kind == StepSequencer);
    menu.addSeparator();
    menu.addItem (kindMenuNone, TRANS ("None"), true, kind == None);
    lastMenuTickedId = kind == None ? kindMenuNone : kind;

    // The button's area is in host coordinates, so it is converted to screen coordinates for the
    // menu.
    const auto button = Virodad::Rack::modulatorSlotBounds (bounds, x0, s, scrollOffset);
    auto options = juce::PopupMenu::Options().withTargetScreenArea (host->localAreaToGlobal (button));
    if (parent != nullptr)
        options = options.withParentComponent (parent);
    // The answer arrives after this method has returned, so the callback checks that controller
    // and host still exist before it uses them.
    auto alive = aliveFlag;
    juce::Component::SafePointer<juce::Component> weakHost (host.getComponent());
    menu.showMenuAsync (options,
                        [this, alive, weakHost, s] (int result)
                        {
                            if (!alive->load() || weakHost == nullptr)
                                return;
                            applyKindChoice (s, result);
                        });
}

// Returns true when the offset really moved. At either end of the column it returns false, so the
// caller can tell an unused wheel move from a used one.
bool RackModulatorPanelController::handleMouseWheel (juce::Point<int> p, juce::Rectangle<int> bounds, int x0,
                                                     const juce::MouseWheelDetails& wheel)
{
    if (!expanded || !Virodad::Rack::modulatorColumnBounds (bounds, x0).contains (p))
        return false;
    const int next = Virodad::Rack::modulatorColumnScrolledBy (bounds.getHeight(), scrollOffset, wheel.deltaY);
    if (next == scrollOffset)
        return false;
    scrollOffset = next;
    return true;
}

// Works out the slot under the pointer, treating slots without a kind as no hover, and returns
// true if the answer changed, which tells the caller when a repaint is due.
bool RackModulatorPanelController::updateHover (juce::Point<int> p, juce::Rectangle<int> bounds, int x0)
{
    int next = -1;
    if (expanded)
    {
        const int s = Virodad::Rack::modulatorSlotAt (bounds, x0, p, scrollOffset);
        next = s >= 0 && slots[(size_t) s].type != None ? s : -1;
    }
    if (next == hoverSlot)
        return false;
    hoverSlot = next;
    return true;
}

bool RackModulatorPanelController::clearHover()
{
    if (hoverSlot < 0)
        return false;
    hoverSlot = -1;
    return true;
}

// One refresh tick. It finishes MIDI learn and stale connection mode, gathers what every slot adds
// to every visible target, then writes the sums to the controls and resets those that dropped out.
// Gathering comes first because several slots can drive one control, and writing per connection
// would leave just the last contribution.
void RackModulatorPanelController::timerCallback()
{
    pollMidiLearn();
    // Connection mode ended at the overlay (Escape, a miss, a dismissed menu).
    if (connectionModeSlot >= 0 && !ownsConnectionSession())
    {
        connectionModeSlot = -1;
        repaintHost();
    }

    bool relayout = false;
    // A fixed array spares an allocation for the rows; once maxDisplayed controls have been found,
    // further ones are left out for this tick.
    std::array<Accumulated, maxDisplayed> found;
    int foundCount = 0;
    // Merges by control. Outputs 0.5 at depth 0.4 and -1 at depth 0.1 give a total of 0.2 - 0.1 =
    // 0.1 and a peak of 0.4.
    auto accumulate = [&] (juce::Component* control, MappedKnob* knob,
                           MappedControlHelpers::KeyboardMappedControl* mapped, float amount, float depth)
    {
        for (int i = 0; i < foundCount; ++i)
            if (found[(size_t) i].control == control)
            {
                found[(size_t) i].total += amount;
                // Magnitudes are compared but the sign is kept, so -0.6 replaces 0.5.
                if (std::abs (depth) > std::abs (found[(size_t) i].peak))
                    found[(size_t) i].peak = depth;
                return;
            }
        if (foundCount < maxDisplayed)
            found[(size_t) foundCount++] = {control, knob, mapped, amount, depth};
    };

    if (auto* e = modulatorEngine.get())
    {
        for (int s = 0; s < modulatorSlotCount; ++s)
        {
            auto& record = slots[(size_t) s];
            // Groups are null until the strip has first been opened. Kinds other than the step
            // sequencer get -1 in place of a current step.
            if (auto* group = groups[(size_t) s].get())
                group->steps.setCurrentStep (record.type == StepSequencer ? e->configs[(size_t) s].currentStep : -1);
            // Pruning comes before the count is taken, as the loop below reads connections and
            // targets by the same index and needs a count that still holds.
            pruneModulatorConnections (s);
            const int count = (int) record.connections.size();
            if (count != connectionCounts[(size_t) s])
            {
                connectionCounts[(size_t) s] = count;
                relayout = true;
            }
            const float v = e->configs[(size_t) s].output;
            for (int c = 0; c < count; ++c)
            {
                const auto& connection = record.connections[(size_t) c];
                auto* target = targets[(size_t) s][(size_t) c].getComponent();
                if (target == nullptr)
                    continue;
                if (auto* knob = dynamic_cast<MappedKnob*> (target))
                {
                    // A knob that is hidden, barred from modulation or without a parameter id gets
                    // no row, so if it was decorated on the last tick it is reset further down.
                    if (showingUpToTop (knob) && !knob->notModulatable
                        && knob->getModulationParameterId().isNotEmpty())
                        accumulate (knob, knob, nullptr, v * connection.depth, connection.depth);
                    continue;
                }
                if (connection.paramId.isEmpty())
                    continue;
                // The component alone does not settle the match; the modulation id must equal the
                // connection's parameter as well.
                for (auto* mapped : MappedControlHelpers::mappedControls())
                    if (mapped->getComponent() == target && mapped->getModulationId() == connection.paramId)
                    {
                        accumulate (target, nullptr, mapped, v * connection.depth, connection.depth);
                        break;
                    }
            }
        }
    }

    if (modulatorEngine.get() != nullptr)
    {
        refreshConnectedKnobs();
        std::vector<TargetRef> now;
        now.reserve ((size_t) foundCount);
        for (int i = 0; i < foundCount; ++i)
        {
            const auto& a = found[(size_t) i];
            if (a.knob != nullptr)
            {
                a.knob->setOwnedModulatorDepth (a.peak);
                a.knob->setOwnedModulationOffset (a.total);
            }
            else if (a.mapped != nullptr)
                a.mapped->setModulationOffset (a.total);
            now.emplace_back (a.control);
        }
        // Controls decorated on the previous tick but absent from this one get their display
        // cleared, or a removed connection would leave its last offset showing. Deleted components
        // come back null and are skipped.
        for (auto& old : decoratedControls)
        {
            auto* c = old.getComponent();
            if (c == nullptr || std::find (now.begin(), now.end(), old) != now.end())
                continue;
            if (auto* knob = dynamic_cast<MappedKnob*> (c))
                knob->clearOwnedModulationDisplay();
            else if (auto* mapped = dynamic_cast<MappedControlHelpers::KeyboardMappedControl*> (c))
                mapped->setModulationOffset (0.0f);
        }
        // Replaced after the comparison, which still needs the previous list.
        decoratedControls = std::move (now);
    }

    // A changed connection count can show or hide the count widget. The layout waits until the
    // loops are over, since layoutSlots syncs the target lists they read.
    if (relayout && host != nullptr)
        host->resized();
    repaintHost();
}
