#pragma once

#include "widgets/MappedKnob.h"
#include "widgets/RackCompactButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class ModulatableSlotComponent;

// The 22-px column at the left of every rack slot: collapse, remove, mute,
// solo and modulator buttons, optionally the mix and pan knobs, and the free
// range for the slot's vertical title. Reports clicks to its owner; paints
// nothing itself. Message thread.
class RackSidebarComponent : public juce::Component
{
public:
    static constexpr int columnWidth = 22;
    static constexpr int buttonSize = 15;

    RackSidebarComponent();

    int titleTop = 0, titleBottom = 0;
    std::function<void()> onCollapseClicked, onRemoveClicked;
    std::function<void (bool)> onMuteToggled, onSoloToggled, onModulatorsToggled;

    RackCompactButton collapseButton, removeButton, muteButton, soloButton, modulatorButton;
    juce::Label mixLabel, panLabel;
    MappedKnob mixKnob, panKnob;
    bool showRemoveButton = true, showLabels = true, showKnobs = false;

    void attachTo (ModulatableSlotComponent& owner);
    void setControlsVisible (bool visible);
    void setShowMixPan (bool show);
    void setShowLabels (bool show);
    void setShowRemoveButton (bool show);
    void setHighlighted (bool on);

    // Each takes the knob's name, the name the controller-mapping dialogs show
    // for it, and whether modulators may target it.
    void configureMixKnob (const juce::String& name, const juce::String& mappingName, bool notModulatable,
                           std::function<void (double)> callback);
    void configurePanKnob (const juce::String& name, const juce::String& mappingName, bool notModulatable,
                           std::function<void (double)> callback);
    void configureVolumeKnob (double minDb, double maxDb, const juce::String& name, const juce::String& mappingName,
                              bool notModulatable, std::function<void (double)> callback);
    void setKnobColours (int which, juce::Colour fill, juce::Colour outline, juce::Colour thumb);
    void setKnobMapping (int which, const juce::String& mappingId, const juce::String& parameterId);
    // The areas a chrome painted over the children leaves uncovered: the
    // shown knobs (grown by margin) and their labels.
    void addKnobAreas (juce::RectangleList<int>& areas, int margin) const;
    // The knobs modulators may target. Only tests call it; kept for modulator target lists.
    void collectKnobs (std::vector<juce::Component*>& knobs);

    void layoutForMidiEffect (const juce::Component& owner);
    void layoutWithKnobs (const juce::Component& owner);

    // The vertical title between titleTop and titleBottom (defaults when unset).
    void paintTitle (juce::Graphics& g, juce::Rectangle<int> panelBounds, const juce::String& title, int columnWidth,
                     int defaultTop, int defaultBottomMargin) const;

private:
    void configureMuteButton();
    void configureSoloButton();
    int layoutTopButtons();
    void layoutBottomButtons();
    static void configureKnob (MappedKnob& knob, double min, double max, double interval, double defaultValue,
                               int decimals, const juce::String& suffix, const juce::String& name,
                               const juce::String& mappingName, bool notModulatable,
                               std::function<void (double)> callback);
};
