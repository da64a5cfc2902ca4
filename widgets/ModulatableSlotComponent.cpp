/*
 * Gives device panels in a rack their shared mouse, folding and painting behaviour, with a
 * modulator strip on the left and, for MIDI effects, a header column. Presses, hover and wheel
 * turns are offered to the strip through a plain pointer that may be null, and what it declines
 * goes on to the panel. A background press is armed in mouseDown, followed in mouseDrag and
 * settled in mouseUp, sharing a few gesture flags. The fold, solo and bypass states live in the
 * panel, the header buttons hold copies that must be refreshed with them, and the owner hears of
 * changes through optional callbacks.
 */
#include "widgets/ModulatableSlotComponent.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/MappedKnob.h"
#include "widgets/RackSidebarComponent.h"
#include "widgets/SlotFramePainters.h"
#include "widgets/ThemedButtons.h"

// The default bodies answer like a strip that is absent: no width, no slot hit, nothing consumed
// and no hover change. An implementation that overrides only some of them therefore leaves the
// host's own handling of the rest in place.
int ModulatorStripContract::getModulatorAreaWidth (int) const
{
    return 0;
}
int ModulatorStripContract::hitTestSlots (juce::Point<int>, juce::Rectangle<int>, int) const
{
    return -1;
}
ModulatorStripContract::ClickAnswer ModulatorStripContract::handleSlotClick (int, juce::Rectangle<int>, int)
{
    // An empty answer has code 0, which handleModulatorMouseDown matches to none of its follow-up
    // actions.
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
bool ModulatorStripContract::updateHover (juce::Point<int>, juce::Rectangle<int>, int)
{
    return false;
}
bool ModulatorStripContract::clearHover()
{
    return false;
}

int ModulatableSlotComponent::modStripWidth() const
{
    return modulatorPanel != nullptr ? modulatorPanel->getModulatorAreaWidth (getHeight()) : 0;
}

// Returns true once a slot was hit, even when its answer asks for nothing, so the same press
// cannot also select or drag the panel.
bool ModulatableSlotComponent::handleModulatorMouseDown (const juce::MouseEvent& e, int x0)
{
    // A right press goes on to the slot's menu; a folded panel shows no tiles.
    if (e.mods.isRightButtonDown() || collapsed || refuseStripPresses || stripBusy || modulatorPanel == nullptr ||
        !modulatorPanel->isExpanded())
        return false;
    const auto bounds = getLocalBounds();
    const int slot = modulatorPanel->hitTestSlots (e.getPosition(), bounds, x0);
    if (slot < 0)
        return false;
    const auto answer = modulatorPanel->handleSlotClick (slot, bounds, x0);
    if (answer.code == 1 && onConnectionModeRequested)
        onConnectionModeRequested (answer.slot);
    else if (answer.code == 2)
    {
        // The strip's widgets are placed before the owner is told, so a relayout by the owner
        // starts from the strip's new arrangement.
        modulatorPanel->layoutSlots (bounds, x0);
        if (onLayoutChanged)
            onLayoutChanged();
    }
    else if (answer.code == 3)
        modulatorPanel->showSlotMenu (answer.slot, bounds, x0);
    return true;
}

bool ModulatableSlotComponent::handleModulatorWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel,
                                                     bool isCollapsed, int x0)
{
    if (isCollapsed || modulatorPanel == nullptr)
        return false;
    if (!modulatorPanel->handleMouseWheel (e.getPosition(), getLocalBounds(), x0, wheel))
        return false;
    // A taken turn may have moved the strip's contents, so its widgets are placed again before the
    // repaint.
    modulatorPanel->layoutSlots (getLocalBounds(), x0);
    repaint();
    return true;
}

bool ModulatableSlotComponent::forwardMouseMoveToModStrip (const juce::MouseEvent& e, int x0)
{
    if (modulatorPanel == nullptr)
        return false;
    // A folded panel shows no tiles: nothing there can be hovered.
    if (collapsed ? !modulatorPanel->clearHover()
                  : !modulatorPanel->updateHover (e.getPosition(), getLocalBounds(), x0))
        return false;
    repaint();
    return true;
}

void ModulatableSlotComponent::paintModStrip (juce::Graphics& g, int x0)
{
    if (modulatorPanel == nullptr || collapsed)
        return;
    modulatorPanel->paintStrip (g, getLocalBounds(), x0);
}

// The result is dropped because nothing else here reacts to hover; the repaint has already been
// requested if the hovered slot changed.
void ModulatableSlotComponent::mouseMove (const juce::MouseEvent& e)
{
    forwardMouseMoveToModStrip (e, modStripX0());
}

// No further move arrives once the pointer has left, so a highlighted slot would stay lit without
// this.
void ModulatableSlotComponent::mouseExit (const juce::MouseEvent&)
{
    if (modulatorPanel != nullptr && modulatorPanel->clearHover())
        repaint();
}

void ModulatableSlotComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!handleModulatorWheel (e, wheel, collapsed, modStripX0()))
        juce::Component::mouseWheelMove (e, wheel);
}

void ModulatableSlotComponent::paintTitle (juce::Graphics& g, const juce::String& title, int columnWidth, int top)
{
    paintSlotTitle (g, getLocalBounds(), title, columnWidth, top, 40);
}

InternalMidiEffectComponent::InternalMidiEffectComponent (bool withOwnSidebar)
{
    if (!withOwnSidebar)
        return;
    ownSidebar = std::make_unique<RackSidebarComponent>();
    ownSidebar->setShowLabels (false);
    ownSidebar->setComponentID ("slotSidebar");
    ownSidebar->attachTo (*this);
    // Outside a rack the column still folds the panel and opens the strip;
    // the rack binds its own handlers over these.
    ownSidebar->onCollapseClicked = [this] { setCollapsed (!collapsed); };
    ownSidebar->onModulatorsToggled = [this] (bool) { setModulatorsOpen (!areModulatorsOpen()); };
    ownSidebar->onRemoveClicked = [this]
    {
        // The callback is copied before the call: removing the slot may delete this panel and with
        // it the member, while the local copy lives until the call returns.
        if (auto remove = onRemoveRequested)
            remove();
    };
    ownSidebar->onMuteToggled = [this] (bool on)
    {
        // The panel takes the new state before the owner hears of it, so a callback that reads
        // isSlotMuted sees the new value. setBypassed itself reports nothing, so an owner can call
        // it without getting an echo.
        setBypassed (on);
        if (onBypassChanged)
            onBypassChanged (on);
    };
    bindSoloButton (*ownSidebar);
}

// The header column: this base's own, or the one an editor family brings
// under the same id.
RackSidebarComponent* InternalMidiEffectComponent::headerColumn() const
{
    if (ownSidebar != nullptr)
        return ownSidebar.get();
    // Only direct children are searched. The result is null when no child has the id or it is of
    // another type, so callers test it.
    return dynamic_cast<RackSidebarComponent*> (findChildWithID ("slotSidebar"));
}

void InternalMidiEffectComponent::setCollapsed (bool shouldCollapse)
{
    if (collapsed == shouldCollapse)
        return;
    // The base flips the flag and runs the owner's callbacks first; the arrow and the control
    // states below are then derived from the new value.
    ModulatableSlotComponent::setCollapsed (shouldCollapse);
    if (auto* column = headerColumn())
    {
        column->collapseButton.text = collapsed ? ">" : "<";
        column->collapseButton.repaint();
    }
    refreshControlStates();
}

void InternalMidiEffectComponent::setModulatorsOpen (bool shouldOpen)
{
    if (shouldOpen == areModulatorsOpen())
        return;
    ModulatableSlotComponent::setModulatorsOpen (shouldOpen);
    if (auto* column = headerColumn())
    {
        column->modulatorButton.toggledOn = shouldOpen;
        column->modulatorButton.repaint();
    }
    repaint();
}

// With an own column the width and top passed in are ignored in favour of the column's fixed
// layout. Both paths number the title here, so callers pass the plain name: "Echo" as instance 2
// is drawn as "Echo 2".
void InternalMidiEffectComponent::paintTitle (juce::Graphics& g, const juce::String& title, int columnWidth, int top)
{
    if (ownSidebar != nullptr)
        ownSidebar->paintTitle (g, getLocalBounds(), numberedTitle (title), RackSidebarComponent::columnWidth, 24, 40);
    else
        ModulatableSlotComponent::paintTitle (g, numberedTitle (title), columnWidth, top);
}

void InternalMidiEffectComponent::bindSoloButton (RackSidebarComponent& column)
{
    column.onSoloToggled = [this] (bool on)
    {
        // Stored before the callback, so the owner already reads the new value from the panel.
        soloed = on;
        if (onSoloChanged)
            onSoloChanged (on);
        repaint();
    };
}

// Defined here because the header only forward-declares RackSidebarComponent, and the unique_ptr
// needs the complete type to delete it.
InternalMidiEffectComponent::~InternalMidiEffectComponent() = default;

// Takes the strip off the left only when expanded, then insets by 4. In an expanded panel 200 high
// the inset area ends at 196, so the content runs from y 2 with a height of 194. The clamps keep a
// very small panel from yielding negative sizes.
juce::Rectangle<int> InternalMidiEffectComponent::getContentBounds() const
{
    auto area = getLocalBounds();
    if (!collapsed)
        if (const int strip = modStripWidth(); strip > 0)
            area.removeFromLeft (strip);
    area = area.reduced (4);
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));
    if (collapsed)
        return area;
    // The sidebar column is the header; the content runs from y 2.
    const int side = juce::jmin (area.getWidth(), RackSidebarComponent::columnWidth);
    return {area.getX() + side, 2, area.getWidth() - side, juce::jmax (0, area.getBottom() - 2)};
}

// Copies every toggle from the panel's flags into the column, so a state changed without a click
// on its button shows correctly after the next layout.
void InternalMidiEffectComponent::layoutCollapsedHeader()
{
    if (ownSidebar == nullptr)
        return;
    ownSidebar->layoutForMidiEffect (*this);
    ownSidebar->collapseButton.text = collapsed ? ">" : "<";
    ownSidebar->collapseButton.repaint();
    ownSidebar->muteButton.toggledOn = isSlotMuted();
    ownSidebar->soloButton.toggledOn = soloed;
    ownSidebar->modulatorButton.toggledOn = areModulatorsOpen();
    ownSidebar->muteButton.repaint();
    ownSidebar->soloButton.repaint();
    ownSidebar->modulatorButton.repaint();
}

void InternalMidiEffectComponent::layoutHeader (juce::Rectangle<int>& area)
{
    layoutCollapsedHeader();
    // setY moves the whole rectangle, so the old bottom is kept first and the height rebuilt from
    // it. An area from 4 to 196 becomes 2 to 196, not 2 to 194.
    const int bottom = area.getBottom();
    area.setY (2);
    area.setHeight (juce::jmax (0, bottom - 2));
}

void InternalMidiEffectComponent::setBypassed (bool bypassed)
{
    if (isSlotMuted() == bypassed)
        return;
    // The bypass is held as a component property rather than a member, and isSlotMuted reads it
    // back. It must be set before updateMutedLook, which takes its value from there.
    getProperties().set (Virodad::ControlFlags::slotMuted, bypassed);
    if (ownSidebar != nullptr)
    {
        ownSidebar->muteButton.toggledOn = bypassed;
        ownSidebar->muteButton.repaint();
    }
    updateMutedLook();
    repaint();
}

void InternalMidiEffectComponent::updateMutedLook()
{
    Virodad::ThemedControls::applyMutedLookRecursively (*this, isSlotMuted());
    updateEnabledStates();
}

juce::PopupMenu InternalMidiEffectComponent::makeContextMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Replace MIDI effect", onReplaceRequested != nullptr);
    menu.addItem (4, "Reset to defaults");
    return menu;
}

void InternalMidiEffectComponent::showContextMenu (juce::Rectangle<int> screenArea)
{
    // The menu answers later, when the panel may already be gone; the safe pointer turns that case
    // into a no-op.
    juce::Component::SafePointer<InternalMidiEffectComponent> self (this);
    makeContextMenu().showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (screenArea),
                                     [self] (int result)
                                     {
                                         if (self != nullptr)
                                             self->applyContextMenuResult (result);
                                     });
}

// A dismissed menu answers 0, which matches neither item and changes nothing.
void InternalMidiEffectComponent::applyContextMenuResult (int result)
{
    if (result == 1)
    {
        // Copied for the same reason as the remove request: replacing may delete this panel, so
        // nothing of it is touched after the call.
        if (auto replace = onReplaceRequested)
            replace();
        return;
    }
    if (result != 4)
        return;
    const auto defaults = getDefaultState();
    if (defaults.isVoid())
        return;
    setState (defaults);
    // setState does not report by itself, so the reset is published here, using the state read
    // back from the editor.
    if (onStateChanged)
        onStateChanged (getState());
}

bool InternalMidiEffectComponent::isSlotMuted() const
{
    return (bool)getProperties().getWithDefault (Virodad::ControlFlags::slotMuted, false);
}

void InternalMidiEffectComponent::paintBackground (juce::Graphics& g)
{
    if (ownSidebar != nullptr)
    {
        if (collapsed)
            paintFrame (g);
        else
            paintFrameWithDivider (g);
        paintTitle (g, getDisplayName(), RackSidebarComponent::columnWidth, 24);
        return;
    }
    const auto& palette = ThemePalette::instance();
    Virodad::fillThemedPanel (g, getLocalBounds().toFloat(), 4.0f, collapsed ? 0.85f : 1.0f,
                              isSlotMuted() ? 0.2f : 1.0f);
    g.setColour (palette.text.title);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    // Without an own column the title is a horizontal line that starts 8 px right of the strip.
    g.drawText (getDisplayName(), getLocalBounds().withTrimmedLeft (modStripWidth() + 8).removeFromTop (titleHeight),
                juce::Justification::centredLeft, true);
}

void InternalMidiEffectComponent::paintFrame (juce::Graphics& g) const
{
    paintSlotFrame (g, getLocalBounds().toFloat(), accentColour, selected, isSlotMuted(), 22,
                    juce::Colours::transparentBlack);
}

void InternalMidiEffectComponent::paintFrameWithDivider (juce::Graphics& g) const
{
    paintSlotFrameWithDivider (g, getLocalBounds().toFloat(), accentColour, selected, isSlotMuted(), 22, 24,
                               juce::Colours::transparentBlack);
}

void InternalMidiEffectComponent::paint (juce::Graphics& g)
{
    paintBackground (g);
}

void InternalMidiEffectComponent::mouseDown (const juce::MouseEvent& e)
{
    if (handleModulatorMouseDown (e, 0))
    {
        dragArmed = false;
        return;
    }
    // Presses on children arrive here when the panel listens to their mouse events. Disarming
    // keeps the drag that follows from moving the slot.
    if (e.eventComponent != this)
    {
        dragArmed = false; // the press belongs to a child control
        return;
    }
    dragArmed = true;
    if (e.mods.isPopupMenu())
    {
        const juce::Rectangle<int> at (e.getScreenX(), e.getScreenY(), 1, 1);
        if (onContextMenuRequested)
            onContextMenuRequested (at);
        else
            showContextMenu (at);
        return;
    }
    beginBackgroundPress (e, selected, true);
}

void InternalMidiEffectComponent::mouseDrag (const juce::MouseEvent& e)
{
    continueBackgroundDrag (e);
}

void InternalMidiEffectComponent::mouseUp (const juce::MouseEvent& e)
{
    endBackgroundPress (e, slotIndex);
}

// A plain press on an already selected panel only notes the selection for the release. A drag
// skips that step, so moving the panel leaves the current selection as it was.
void ModulatableSlotComponent::beginBackgroundPress (const juce::MouseEvent& e, bool isSelected, bool maySelect)
{
    mouseDownScreenPosition = e.getScreenPosition();
    dragging = expandOnMouseUp = selectOnMouseUp = false;
    if (!e.mods.isLeftButtonDown())
        return;
    if (maySelect)
    {
        if (!isSelected || e.mods.isShiftDown() || e.mods.isCtrlDown())
        {
            if (onSelected)
                onSelected (e.mods);
        }
        else
            selectOnMouseUp = true;
    }
    if (collapsed)
        expandOnMouseUp = true;
}

bool ModulatableSlotComponent::continueBackgroundDrag (const juce::MouseEvent& e, bool reportMove)
{
    if (!dragArmed)
        return false;
    // The distance is cut to a whole number, so the drag starts at 7 px: a move of 5 by 5 (7.07)
    // starts it, 4 by 5 (6.4) does not. Once started it lasts even if the pointer returns.
    if (!dragging && (int)e.getScreenPosition().getDistanceFrom (mouseDownScreenPosition) > 6)
    {
        dragging = true;
        setAlpha (0.7f);
    }
    if (dragging && reportMove && onDragMoved)
        onDragMoved (e.getScreenX());
    return dragging;
}

bool ModulatableSlotComponent::endBackgroundPress (const juce::MouseEvent& e, int slotIndex)
{
    if (dragging)
    {
        setAlpha (1.0f);
        if (onDragEnded)
        {
            // The drop may rebuild the chain and delete this panel.
            juce::Component::SafePointer<ModulatableSlotComponent> self (this);
            onDragEnded (slotIndex, e.getScreenX());
            // Nothing of the panel may be touched after this, so the flags stay as they are and
            // onDragFinished is not called.
            if (self == nullptr)
                return false;
        }
    }
    else
    {
        if (selectOnMouseUp && onSelected)
            onSelected (e.mods);
        if (expandOnMouseUp && collapsed)
            setCollapsed (false);
    }
    dragging = expandOnMouseUp = selectOnMouseUp = dragArmed = false;
    if (onDragFinished)
        onDragFinished();
    return true;
}

// Ends the gesture without onDragEnded, so no drop is reported. With dragArmed cleared, further
// movement in the same press cannot start the drag again.
void ModulatableSlotComponent::cancelBackgroundDrag()
{
    setAlpha (1.0f);
    dragging = expandOnMouseUp = selectOnMouseUp = dragArmed = false;
    if (onDragFinished)
        onDragFinished();
}

void ModulatableSlotComponent::setCollapsed (bool shouldCollapse)
{
    if (collapsed == shouldCollapse)
        return;
    // Set before the callbacks, so an owner that lays out in response reads the new fold state.
    collapsed = shouldCollapse;
    if (collapsed && modulatorPanel != nullptr)
        modulatorPanel->closeOpenEditors();
    if (onCollapsedChanged != nullptr)
        onCollapsedChanged (collapsed);
    if (onLayoutChanged != nullptr)
        onLayoutChanged();
}
