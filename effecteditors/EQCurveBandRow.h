#pragma once

// The curve EQ's band row: the selected band's mute, listen, type,
// frequency, gain, Q or slope, placement, dynamic switch, external key and
// five dynamics knobs, and delete. It edits a copy of the band and hands every
// edit to the panel; setBand shows a band without any callback. Message thread.

#include "effects/eqcurve/EQCurveState.h"
#include "effecteditors/EQExtKeyButton.h"
#include "widgets/EQBandButtons.h"
#include "widgets/MixerStyleButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class EQBandMappedControl;

// The small grey caption of the band rows: not editable, no border, centred-left, 7 px, 0xff777777.
void styleEqCaptionLabel (juce::Label& label, const juce::String& text);

// The band type as its icon; a press opens the type menu.
class EQBandTypeButton : public juce::Button
{
public:
    EQBandTypeButton();
    int type = eqPeak;
    std::function<void (int)> onTypeChosen;
    void paintButton (juce::Graphics&, bool, bool) override;
    void clicked() override;
    void chooseType (int menuId);

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (EQBandTypeButton)
};

// A value label edited on double-click; right-click and wheel go to callbacks.
class EQCurveBandParamLabel : public juce::Label
{
public:
    std::function<void (juce::Point<int>)> onRightClick;
    std::function<void (float)> onWheel;
    std::function<juce::String()> editorText;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

protected:
    juce::TextEditor* createEditorComponent() override;
};

class EQDynKnob : public juce::Slider
{
public:
    std::function<void (juce::Point<int>)> onRightClick;
    void mouseDown (const juce::MouseEvent&) override;
    // Each change the user makes shows the knob's name and value in the shared read-out.
    void valueChanged() override;
};

class EQCurveBandRow : public juce::Component
{
public:
    EQCurveBandRow();

    std::function<void (const EQBandState&)> onBandChanged;
    std::function<void()> onRemoveBand;
    std::function<void (bool)> onListenChanged;
    std::function<void (juce::Rectangle<int>)> onChooseSidechainSource;

    void setBand (int index, const EQBandState& band);
    void setSidechainActive (bool active);
    const EQBandState& getBand() const noexcept { return band; }
    // The shown band's eight mapped controls (frequency, gain, Q, threshold,
    // range, ratio, attack, release): a right-click on a value label or knob
    // opens the matching one's controller menu.
    void setMappedControls (const std::array<EQBandMappedControl*, 8>& controls) { mapped = controls; }
    EQBandMappedControl* getMappedControl (int param) const { return param >= 0 && param < 8 ? mapped[(size_t) param] : nullptr; }

    // The three value labels' wheel steps and typed values.
    void wheelFrequency (float delta);
    void wheelGain (float delta);
    void wheelQ (float delta);
    void typeFrequency (const juce::String& text);

private:
    int bandIndex = 0;
    EQBandState band;
    bool sidechainActive = false;

public:
    MixerStyleButton muteButton;
    EQListenButton listenButton;
    MixerStyleButton dynButton;
    EQExtKeyButton extButton;
    EQBandTypeButton typeButton;
    EQCurveBandParamLabel freqLabel, gainLabel, qLabel;
    juce::Label freqUnit, dbCaption, qCaption;
    juce::ComboBox slopeBox, placementBox;
    EQDynKnob threshold, range, ratio, attack, release;
    juce::Label thresholdCaption, rangeCaption, ratioCaption, attackCaption, releaseCaption;
    juce::ImageButton deleteButton;

    void resized() override;

    // The rows' value look (small, right-aligned, edited on double-click) and
    // their caption look (not editable, grey, 7 px).
    static void setupValueLabel (EQCurveBandParamLabel& label, const juce::String& text);
    static void setupCaptionLabel (juce::Label& label, const juce::String& text,
                                   juce::Justification justification = juce::Justification::centredLeft);

private:
    void changed();
    void typedValue (float& field, float value);
    void refreshValueLabels();
    void updateControlsForType();
    void updateDynamicControls();
    void updateExtKeyButton();
    void setupDynKnob (EQDynKnob& knob, double lo, double hi, double def, double mid, const juce::String& suffix,
                       const juce::String& name);

    std::array<EQBandMappedControl*, 8> mapped{};
};
