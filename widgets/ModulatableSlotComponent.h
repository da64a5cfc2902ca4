#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class EditorControls;
class MappedKnob;
class RackSidebarComponent;

// The host contract of a device panel's modulator strip: the operations the
// slot panels call. The rack's RackModulatorPanelController implements it;
// a panel without one shows no strip. Bounds are the host's local bounds and
// x0 the x at which the strip starts. Message thread.
class ModulatorStripContract
{
public:
    struct ClickAnswer
    {
        int code = 0; // 1 notify the selection, 2 lay out again, 3 open the slot menu
        int slot = -1;
    };

    virtual ~ModulatorStripContract() = default;

    // 0 when collapsed, else the strip plus the open slot's column.
    virtual int getModulatorAreaWidth (int hostHeight) const;
    virtual int hitTestSlots (juce::Point<int> p, juce::Rectangle<int> bounds, int x0) const;
    virtual ClickAnswer handleSlotClick (int slot, juce::Rectangle<int> bounds, int x0);
    virtual void layoutSlots (juce::Rectangle<int> bounds, int x0);
    virtual void paintStrip (juce::Graphics& g, juce::Rectangle<int> bounds, int x0);
    virtual void showSlotMenu (int slot, juce::Rectangle<int> bounds, int x0, juce::Component* parent = nullptr);
    virtual bool handleMouseWheel (juce::Point<int> p, juce::Rectangle<int> bounds, int x0,
                                   const juce::MouseWheelDetails& wheel);
    virtual bool updateHover (juce::Point<int> p, juce::Rectangle<int> bounds, int x0);
    virtual bool clearHover();
    virtual bool isExpanded() const { return false; }
    virtual void setExpanded (bool) {}
    // The slot folds: pop-up editors the strip opened close.
    virtual void closeOpenEditors() {}
};

// First form of the rack slot with a modulator strip on its left: the
// collapsed state and the hand-over of presses and wheel turns to the strip.
class ModulatableSlotComponent : public juce::Component
{
public:
    // The panel can fold to a narrow strip.
    bool collapsed = false;
    virtual void setCollapsed (bool shouldCollapse);
    bool isCollapsed() const noexcept { return collapsed; }
    virtual void setModulatorsOpen (bool shouldOpen)
    {
        const bool changed = modulatorsOpen != shouldOpen;
        modulatorsOpen = shouldOpen;
        if (modulatorPanel != nullptr)
            modulatorPanel->setExpanded (shouldOpen);
        if (changed && onModulatorsOpenChanged)
            onModulatorsOpenChanged (shouldOpen);
        if (changed && onLayoutChanged)
            onLayoutChanged();
    }
    bool areModulatorsOpen() const noexcept { return modulatorsOpen; }
    static int getCollapsedWidth() noexcept { return 26; }
    // The n-th slot of a chain showing the same device under one name: from 2
    // on the number follows the title. The slot host sets it.
    int instanceNumber = 1;
    void setInstanceNumber (int n)
    {
        n = n < 2 ? 1 : n;
        if (std::exchange (instanceNumber, n) != n)
            repaint();
    }
    juce::String numberedTitle (const juce::String& name) const
    {
        return instanceNumber >= 2 && name.isNotEmpty() ? name + " " + juce::String (instanceNumber) : name;
    }
    // Width of the expanded panel content.
    virtual int getPanelWidth() const { return panelWidth; }
    // The vertical title in a column of the given width, from top + 2 down to
    // 42 px above the bottom.
    virtual void paintTitle (juce::Graphics& g, const juce::String& title, int columnWidth, int top);
    void setPanelWidth (int width) { panelWidth = juce::jmax (0, width); }
    std::function<void (bool)> onCollapsedChanged;
    std::function<void (bool open)> onModulatorsOpenChanged;
    // The panel's controls bound to its state, when it has such a set.
    virtual EditorControls* getEditorControls() { return nullptr; }

    bool refuseStripPresses = false, stripBusy = false; // the two refusal flags
    ModulatorStripContract* modulatorPanel = nullptr;
    // The strip asks to connect one of its slots to a target control.
    std::function<void (int slot)> onConnectionModeRequested;
    // The panel's needed size or layout changed: the strip opened or a strip
    // slot changed kind, the panel folded, or the panel widened itself.
    std::function<void()> onLayoutChanged;

    // What a press, drag or release on the panel's background asks of the
    // owner: selection (Ctrl and Shift in the modifiers), the slot menu at a
    // screen point, the slot-move drag's screen x, where it was let go, and
    // its end either way. Unset ones are ignored.
    std::function<void (const juce::ModifierKeys&)> onSelected;
    std::function<void (juce::Rectangle<int> screenArea)> onContextMenuRequested;
    std::function<void (int screenX)> onDragMoved;
    std::function<void()> onDragFinished;
    std::function<void (int slotIndex, int screenX)> onDragEnded;

    int modStripWidth() const;
    bool handleModulatorMouseDown (const juce::MouseEvent& e, int x0 = 0);
    bool handleModulatorWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel, bool isCollapsed,
                               int x0);
    // Hover over the strip; true when the hovered slot changed (the host has repainted).
    bool forwardMouseMoveToModStrip (const juce::MouseEvent& e, int x0 = 0);
    // Lays the strip's widgets out and draws the strip (hosts call it from paint).
    void paintModStrip (juce::Graphics& g, int x0 = 0);

    // Hover and wheel turns go to the strip first; an untaken turn goes on.
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    // Where the strip starts in this panel (a host may put chrome left of it).
    virtual int modStripX0() const { return 0; }

protected:
    // The background gesture both editor bases share. A press selects at once
    // when the panel is not selected yet or Ctrl or Shift is held, else on the
    // release; a collapsed panel expands on the release; past 6 px the press
    // becomes the slot-move drag (the panel dims until the release).
    bool dragging = false, expandOnMouseUp = false, selectOnMouseUp = false, dragArmed = false;
    juce::Point<int> mouseDownScreenPosition;
    void beginBackgroundPress (const juce::MouseEvent& e, bool isSelected, bool maySelect);
    // True while the press is a drag; reportMove false leaves onDragMoved to the caller.
    bool continueBackgroundDrag (const juce::MouseEvent& e, bool reportMove = true);
    // Ends the gesture; false when the owner deleted the panel meanwhile.
    bool endBackgroundPress (const juce::MouseEvent& e, int slotIndex);
    void cancelBackgroundDrag();

private:
    bool modulatorsOpen = false;
    int panelWidth = 360;
};

// First form of the MIDI-effect panel base: background, title, the content
// area beside the strip, slot selection and the slot-move drag.
class InternalMidiEffectComponent : public ModulatableSlotComponent
{
public:
    static constexpr int titleHeight = 20;

    // ownSidebar false: the panel brings its own header column.
    explicit InternalMidiEffectComponent (bool ownSidebar = true);
    ~InternalMidiEffectComponent() override;

    // The title, and the expanded panel's width (which getPanelWidth gives).
    virtual juce::String getDisplayName() const = 0;
    virtual int getPreferredWidth() const = 0;
    int getPanelWidth() const override { return getPreferredWidth(); }
    // The owner's side of the slot: the bypass and solo the sidebar toggled,
    // the remove and replace requests.
    std::function<void (bool)> onBypassChanged;
    std::function<void (bool)> onSoloChanged;
    std::function<void()> onRemoveRequested, onReplaceRequested;
    // The slot's index in its chain, set by the slot host.
    int slotIndex = 0;
    bool soloed = false, selected = false;
    // "Reset to defaults" of the slot menu: the editor shows and publishes its default state.
    std::function<void()> onResetToDefaults;

    // The effect's state as the project stores it; the editors fill it in.
    virtual juce::var getState() const { return {}; }
    virtual juce::String getEffectTypeId() const { return {}; }
    // Brings a state into the controls without reporting it.
    virtual void setState (const juce::var& state) { juce::ignoreUnused (state); }
    // What "Reset to defaults" restores; void changes nothing.
    virtual juce::var getDefaultState() const { return {}; }
    // Each edit reports the whole new state here.
    std::function<void (const juce::var&)> onStateChanged;

    // The slot's bypass (drawn as muted); editors grey their controls.
    void setBypassed (bool bypassed);
    // Every button inside the panel takes the muted look of the bypass, then
    // the rules run again.
    void updateMutedLook();
    // Shows, hides and enables the panel's own controls for the collapsed and
    // muted flags, after every layout; the editors override it.
    virtual void refreshControlStates() {}

    // The panel's own menu, opened by a right press when the owner gave no
    // menu callback: "Replace MIDI effect" (1, only with a replace callback)
    // and "Reset to defaults" (4).
    juce::PopupMenu makeContextMenu() const;
    void showContextMenu (juce::Rectangle<int> screenArea);
    // What a chosen item does (the menu's answer comes here).
    void applyContextMenuResult (int result);

    // Beside the strip, inset by 4; expanded, right of the sidebar column
    // and from y 2 down to 4 px above the bottom.
    juce::Rectangle<int> getContentBounds() const;
    // The slot's header column (collapse, remove, mute, solo, modulators) with
    // the vertical title; the rack wires it by its id "slotSidebar".
    RackSidebarComponent* getOwnSidebar() const noexcept { return ownSidebar.get(); }
    bool isSlotMuted() const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    // Folding and the strip update the header column at once.
    void setCollapsed (bool shouldCollapse) override;
    void setModulatorsOpen (bool shouldOpen) override;
    // The display name, numbered from the second instance, in the header column.
    void paintTitle (juce::Graphics& g, const juce::String& title, int columnWidth, int top) override;

    // The slot frames in the panel's colour, bypass dimmed: the whole panel,
    // and with the header split off below the title.
    void paintFrame (juce::Graphics& g) const;
    void paintFrameWithDivider (juce::Graphics& g) const;
    juce::Colour accentColour{0xff4a5568};

protected:
    // The frame for the fold state and the title; editors start their paint with it.
    void paintBackground (juce::Graphics&);
    // Called after the slot's bypass changed.
    virtual void updateEnabledStates() {}
    // The header refresh a collapsed panel runs instead of its layout; the
    // editor then hides its own controls.
    virtual void layoutCollapsedHeader();
    // The header for an expanded panel; the area's top moves to y 2.
    void layoutHeader (juce::Rectangle<int>& area);
    // A header column's solo button sets soloed and reports it through onSoloChanged.
    void bindSoloButton (RackSidebarComponent& column);

private:
    RackSidebarComponent* headerColumn() const;
    std::unique_ptr<RackSidebarComponent> ownSidebar;
};
