#pragma once

#include "widgets/MappedControlHelpers.h"
#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

class InternalEffectProcessor;
class InternalMidiEffectProcessor;

// The knob (and fader) of the device panels: a slider that controller links
// drive, with a ghost of a pending value (a sidechain link or the live
// automated value), the depth of an owned modulator (Ctrl or Alt drag and
// wheel), fine drag with Shift, stepped wheel moves, the knob menu, typed
// values and texts in the knob's unit. The body is drawn once into an image
// and redrawn only when what it shows changes. Message thread only.
class MappedKnob : public juce::Slider, public MappedControlHelpers::KeyboardMappedControl
{
public:
    // A clocked timer whose tick calls onTick when one is set; panels use it
    // to ramp the knob.
    class RampTimer : public Virodad::UiClockedTimer
    {
    public:
        std::function<void()> onTick;
        void timerCallback() override
        {
            if (onTick)
                onTick();
        }
    };

    MappedKnob();
    explicit MappedKnob (const juce::String& componentName);
    ~MappedKnob() override;

    std::function<void()> customColours;
    // A pan knob's look: a grey fill over the theme's knob outline colour,
    // set now and again on every theme change.
    static void stylePanKnob (MappedKnob& knob);
    RampTimer rampTimer;
    std::function<void (const juce::String& parameterId)> onAddTrackAutomation;
    std::function<void (const juce::String& parameterId)> onAddClipAutomation;
    std::function<void()> onSurroundPanner;
    std::function<bool()> canAddClipAutomation;
    std::function<bool()> hasAutomation;
    std::function<void (const juce::String& parameterId, float normalised)> onParameterNormalisedChange;
    std::function<void()> onValueChangedHook;
    std::function<void (float)> onDisplayedProportionChange;

    juce::String parameterId;
    int parameterScaleKind = 0; // 1 logarithmic, other values linear
    bool parameterInfoCached = false;
    bool hasOwnedModulator = false;
    bool wheelStepsWholeIntervals = false;
    // An instrument panel's knob may drive a modulation target; binding
    // copies the target's display kind (0 linear, 1 logarithmic).
    juce::String modulationTargetId;
    int modulationDisplayKind = 0;
    bool boundToModulationTarget = false;

    // Modulator connections name a knob by this id (the processor parameter it
    // drives; the automation id when none is set). Knobs marked not modulatable
    // (the modulator strip's own) are never connection targets.
    juce::String modulationParameterId;
    bool notModulatable = false;
    // What the controller-mapping dialogs call the knob; its display name while empty.
    juce::String mappingDisplayName;
    juce::String getModulationParameterId() const
    {
        return modulationParameterId.isNotEmpty() ? modulationParameterId : parameterId;
    }

    double getEffectiveValue() const;
    void setValueFromHost (double value, juce::NotificationType notification);
    // The parameter's current modulated value (0..1 through the knob's
    // scale) as a marker on the knob; none when negative or within 0.001 of
    // the knob's own position.
    void showParameterDisplayValue (float normalisedParameterValue);
    void setPendingDisplay (float proportion);
    // A live value (the engine's current gain or pan) as a marker at a
    // proportion 0..1 of the knob's travel; negative hides it. Ignored while
    // the knob is held.
    void setLiveValueMarker (float proportion) { setPendingDisplay (proportion); }
    float getPendingProportion() const noexcept { return pendingProportion; }
    // The activity ring round a rotary knob (a live value such as the
    // automated level), as a proportion 0..1 of the knob's travel; negative
    // hides it. Drawn in the theme's modulation-ring colour.
    void setRingValue (float value);
    float getRingValue() const noexcept { return ringValue; }
    int getPendingMode() const noexcept { return pendingMode; }

    void setOwnedModulationOffset (float offset);
    void clearOwnedModulationDisplay();
    bool isOwnedModulationActive() const noexcept { return ownedModulationActive; }
    float getOwnedModulatorDepth() const noexcept { return ownedModulatorDepth; }
    void setOwnedModulatorDepth (float depth) { ownedModulatorDepth = juce::jlimit (-1.0f, 1.0f, depth); }
    void setOwnedModulatorDepthCallback (const std::shared_ptr<std::atomic<bool>>& alive,
                                         std::function<void (float)> callback);
    void clearOwnedModulatorDepthCallback (const std::shared_ptr<std::atomic<bool>>& alive);

    void showRightClickMenu();
    // When set, a secondary-button press calls it with the screen position instead of the knob's own menu.
    std::function<void (juce::Point<int>)> onSecondaryClick;
    void showSetValueDialog();
    void applyDefaultColours();
    void applyNeutralColours();
    juce::String getDisplayName() const;

    // The press-time drag sensitivity: 30 pixels per step for a stepped
    // knob, at least 60, never more than the slider's own.
    int dragSensitivityForPress() const;

    // Parameter space (0..1, logarithmic for scale kind 1) to the knob's value.
    double interpolateParameterValue (double normalised) const;
    double normaliseParameterValue (double value) const;

    // Pixels the rotary glow may reach past each side of the bounds.
    int glowMargin() const;
    // How often the body has been drawn into its image (for tests).
    int getBodyRenderCount() const noexcept { return bodyRenderCount; }

    // The process-wide "knobValuePopup" preference and the tutorial's
    // suppression of the value bubble.
    static std::atomic<bool>& valuePopupEnabled();
    static std::function<bool()>& valuePopupSuppressed();

    // Give every knob with a parameter id under root its own bound copy.
    static void setHasAutomationPredicate (juce::Component& root, std::function<bool (const juce::String&)> predicate);
    static void setAddTrackAutomationCallback (juce::Component& root,
                                               std::function<void (const juce::String&)> callback);
    static void setAddClipAutomationCallback (juce::Component& root,
                                              std::function<void (const juce::String&)> callback);
    static void setCanAddClipAutomationPredicate (juce::Component& root, std::function<bool()> predicate);
    static void setParameterChangeCallback (juce::Component& root,
                                            std::function<void (const juce::String&, float)> callback);
    // Every knob with a parameter id under root shows the processor's current
    // modulated value of it (none when the processor is null or does not
    // list the id among its first 256 parameters); on first use a knob takes
    // its scale from the processor's table. Message thread.
    static void showProcessorModulation (juce::Component& root, InternalEffectProcessor* processor);
    static void showMidiProcessorModulation (juce::Component& root, InternalMidiEffectProcessor* processor);
    // Every knob under root (children in order, depth first) that has a parameter id.
    static void forEachParameterKnob (juce::Component& root, const std::function<void (MappedKnob&)>& fn);

    // KeyboardMappedControl
    juce::Component* getComponent() override { return this; }
    juce::String getMappingDisplayName() const override
    {
        return mappingDisplayName.isNotEmpty() ? mappingDisplayName : getDisplayName();
    }
    void applyRelativeChange (double amount, bool isPercent) override;
    void setValueFromMapping (double value, double normalised, bool useNormalised) override;
    void setValueFromSidechain (double value, double normalised, bool useNormalised) override;
    double getNormalisedValue() const override;
    void cancelTakeover() override;
    double getDisplayedNormalisedValue() const override;
    bool hasSkewedRange() const override;

    // juce::Slider
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;
    void alphaChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void colourChanged() override;
    void valueChanged() override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;
    // The value as text in the unit of the text suffix ("s", "ms", "%", "Hz",
    // or any other); false, leaving text alone, when the knob has a
    // text-from-value function of its own (KnobValueText.cpp).
    bool formatValueWithUnit (double value, juce::String& text) const;
    // Typed text back to a value in the knob's unit, for the suffixes "%",
    // "s" and "ms" (a typed "s" or "ms" decides; otherwise the number is in
    // the unit the current value is shown in). False for other suffixes.
    bool parseValueWithUnit (const juce::String& text, double& value) const;

    static constexpr double wheelNotch = 0.234375; // one notch of a mouse wheel
    static constexpr double wheelProportionPerDelta = 0.15;

private:
    void clearPendingDisplay();
    double valueAt (double proportion) const;
    double proportionOf (double value) const;
    void applyValuePopupSetting();
    bool usesEventOffsetFineDrag() const;
    bool modulationEditable() const { return ownedModulationActive || hasOwnedModulator; }
    void changeDepth (float newDepth);
    void updateValueReadout();
    juce::Rectangle<float> overlayBounds() const;
    void paintBody (juce::Graphics&);
    void repaintKnob();
    template <typename Fn> static void forEachKnob (juce::Component& root, Fn&& fn);

    float pendingProportion = -1.0f;
    float ringValue = -1.0f;
    int pendingMode = 0; // 0 none, 1 moved by a link or the host, 2 live automation display
    float modulatedProportion = 0.0f;
    float modulationBaseProportion = -1.0f;
    bool ownedModulationActive = false;
    float ownedModulatorDepth = 1.0f;
    std::weak_ptr<std::atomic<bool>> ownedModulatorAlive;
    std::function<void (float)> onOwnedModulatorDepthChange;
    bool depthDragActive = false;
    int depthDragStartY = 0;
    float depthAtDragStart = 1.0f;
    int baseDragSensitivity = 0;
    int savedDragSensitivity = 0;
    bool fineDragActive = false;
    juce::Point<float> lastDragPosition;
    juce::Point<float> fineDragOffset;
    double wheelAccumulator = 0.0;
    juce::uint32 hoverStartTime = 0;

    // What the cached body image was drawn for.
    struct RenderKey
    {
        int width = 0, height = 0;
        double value = 0.0;
        bool enabled = false, mouseOver = false;
        float startAngle = 0.0f, endAngle = 0.0f;
        juce::Colour fill, accent;
        float scale = 0.0f;
        bool operator== (const RenderKey& o) const
        {
            return width == o.width && height == o.height && value == o.value && enabled == o.enabled &&
                   mouseOver == o.mouseOver && startAngle == o.startAngle && endAngle == o.endAngle && fill == o.fill &&
                   accent == o.accent && scale == o.scale;
        }
    };
    juce::Image bodyImage;
    RenderKey bodyKey;
    int bodyRenderCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappedKnob)
};
