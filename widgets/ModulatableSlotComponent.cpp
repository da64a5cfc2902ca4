#include "widgets/ModulatableSlotComponent.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/MappedKnob.h"

int ModulatorStripContract::getModulatorAreaWidth (int) const { return 0; }
int ModulatorStripContract::hitTestSlots (juce::Point<int>, juce::Rectangle<int>, int) const { return -1; }
ModulatorStripContract::ClickAnswer ModulatorStripContract::handleSlotClick (int, juce::Rectangle<int>, int)
{
    return {};
}
void ModulatorStripContract::layoutSlots (juce::Rectangle<int>, int) {}
void ModulatorStripContract::paintStrip (juce::Graphics&, juce::Rectangle<int>, int) {}
void ModulatorStripContract::showSlotMenu (int, juce::Rectangle<int>, int, juce::Component*) {}
bool ModulatorStripContract::handleMouseWheel (juce::Point<int>, juce::Rectangle<int>, int,
                                               const juce::MouseWheelDetails&)
{
    return false;
}
bool ModulatorStripContract::updateHover (juce::Point<int>, juce::Rectangle<int>, int) { return false; }
bool ModulatorStripContract::clearHover() { return false; }

void ModulatorStripContract::stepPatternEdited (int slot, const float* values, int count)
{
    if (slot < 0)
        return;
    if ((size_t)slot >= slotSteps.size())
        slotSteps.resize ((size_t)slot + 1);
    auto& steps = slotSteps[(size_t)slot];
    const int n = juce::jlimit (0, maxSteps, count);
    std::copy (values, values + n, steps.begin());
    if (publishSteps)
        publishSteps (slot, steps);
    if (repaintSlotButton)
        repaintSlotButton (slot);
}

void ModulatorStripContract::pruneModulatedKnobs (const MappedKnob* removed)
{
    modulatedKnobs.erase (std::remove_if (modulatedKnobs.begin(), modulatedKnobs.end(),
                                          [removed] (const juce::WeakReference<juce::Component>& ref)
                                          {
                                              auto* knob = dynamic_cast<MappedKnob*> (ref.get());
                                              return knob == nullptr || knob == removed;
                                          }),
                          modulatedKnobs.end());
}

int ModulatableSlotComponent::modStripWidth() const
{
    return modStrip != nullptr ? modStrip->getModulatorAreaWidth (getHeight()) : 0;
}

bool ModulatableSlotComponent::forwardMouseDownToModStrip (const juce::MouseEvent& e, int x0)
{
    if (refuseStripPresses || stripBusy || modStrip == nullptr || !modStrip->isExpanded())
        return false;
    const auto bounds = getLocalBounds();
    const int slot = modStrip->hitTestSlots (e.getPosition(), bounds, x0);
    if (slot < 0)
        return false;
    const auto answer = modStrip->handleSlotClick (slot, bounds, x0);
    if (answer.code == 1 && onModSlotSelected)
        onModSlotSelected (answer.slot);
    else if (answer.code == 2)
    {
        modStrip->layoutSlots (bounds, x0);
        if (onModStripChanged)
            onModStripChanged();
    }
    else if (answer.code == 3)
        modStrip->showSlotMenu (answer.slot, bounds, x0);
    return true;
}

bool ModulatableSlotComponent::forwardWheelToModStrip (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel,
                                                       bool isCollapsed, int x0)
{
    if (isCollapsed || modStrip == nullptr)
        return false;
    if (!modStrip->handleMouseWheel (e.getPosition(), getLocalBounds(), x0, wheel))
        return false;
    modStrip->layoutSlots (getLocalBounds(), x0);
    repaint();
    return true;
}

bool ModulatableSlotComponent::forwardMouseMoveToModStrip (const juce::MouseEvent& e, int x0)
{
    if (modStrip == nullptr || !modStrip->updateHover (e.getPosition(), getLocalBounds(), x0))
        return false;
    repaint();
    return true;
}

void ModulatableSlotComponent::paintModStrip (juce::Graphics& g, int x0)
{
    if (modStrip == nullptr || collapsed)
        return;
    modStrip->paintStrip (g, getLocalBounds(), x0);
}

InternalMidiEffectComponent::InternalMidiEffectComponent (juce::String name) : displayName (std::move (name)) {}

juce::Rectangle<int> InternalMidiEffectComponent::getContentBounds() const
{
    auto area = getLocalBounds();
    if (!collapsed)
        area.removeFromLeft (modStripWidth());
    area.removeFromTop (titleHeight); // the title row stays clear
    area = area.reduced (4);
    return area.withSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));
}

void InternalMidiEffectComponent::setSlotBypassed (bool bypassed)
{
    if (isSlotMuted() == bypassed)
        return;
    getProperties().set (Virodad::ControlFlags::slotMuted, bypassed);
    updateMutedLook();
    repaint();
}

void InternalMidiEffectComponent::updateMutedLook() { updateEnabledStates(); }

bool InternalMidiEffectComponent::isSlotMuted() const
{
    return (bool)getProperties().getWithDefault (Virodad::ControlFlags::slotMuted, false);
}

void InternalMidiEffectComponent::paintBasePanel (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    Virodad::fillThemedPanel (g, getLocalBounds().toFloat(), 4.0f, collapsed ? 0.85f : 1.0f,
                              isSlotMuted() ? 0.2f : 1.0f);
    g.setColour (palette.text.title);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText (displayName, getLocalBounds().withTrimmedLeft (modStripWidth() + 8).removeFromTop (titleHeight),
                juce::Justification::centredLeft, true);
}

void InternalMidiEffectComponent::paint (juce::Graphics& g)
{
    paintBasePanel (g);
}

void InternalMidiEffectComponent::mouseDown (const juce::MouseEvent& e)
{
    if (onSlotSelected)
        onSlotSelected();
    slotMoveArmed = e.mods.isLeftButtonDown();
    slotMoveActive = false;
    pressPoint = e.getPosition();
}

void InternalMidiEffectComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (!slotMoveArmed)
        return;
    if (!slotMoveActive && e.getPosition().getDistanceFrom (pressPoint) > 6)
    {
        slotMoveActive = true;
        setAlpha (0.7f);
    }
    if (slotMoveActive && onSlotMove)
        onSlotMove (e.getScreenX());
}

void InternalMidiEffectComponent::mouseUp (const juce::MouseEvent&)
{
    if (slotMoveActive)
        setAlpha (1.0f);
    slotMoveArmed = slotMoveActive = false;
}

void ModulatableSlotComponent::setCollapsed (bool shouldCollapse)
{
    if (collapsed == shouldCollapse)
        return;
    collapsed = shouldCollapse;
    if (onCollapsedChanged != nullptr)
        onCollapsedChanged (collapsed);
}
