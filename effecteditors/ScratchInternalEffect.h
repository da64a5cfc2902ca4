#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/ScratchEffectProcessor.h"
#include "theme/CustomLookAndFeel.h"
#include "widgets/EffectEditorViews.h"
#include "widgets/MappedKnob.h"
#include "widgets/UiFrameClock.h"
#include "widgets/WidgetLooks.h"

#include <functional>

// "scratch": a turntable played with the mouse or two mappable controller
// axes ("No-slip scratch" holds the record, "Slip scratch" lets the platter
// spin under the hand) and a playback-speed slider (0.1x..3x). Its saved
// state is only "enabled"; everything else is transient.
//
// Message thread, 60 clock steps a second. Unlike the other editors it drives
// its processor: each step writes the platter's rate and the hand's activity
// into the bound ScratchEffectProcessor (plain atomic stores that the audio
// thread reads once per block). The processor is not owned: it is reached
// only through its liveness token, so a processor the rack removed is never
// touched. Going away mid-scratch puts the processor back to normal playback.
class ScratchInternalEffect : public AudioRecordEditor<ScratchState>, private Virodad::UiClockedTimer
{
public:
    // The processor given here is used while it lives; otherwise the one the
    // slot host binds.
    explicit ScratchInternalEffect (ScratchEffectProcessor* processor = nullptr);
    ~ScratchInternalEffect() override;

    bool processorAlive() const noexcept { return alive != nullptr && alive->load(); }
    ScratchEffectProcessor* getProcessor() const noexcept;

    // One drag step of the platter (nothing unless grabbed); returns the
    // angular speed used (radians a second).
    float handleTurntableDrag (const juce::MouseEvent& e);
    // The pointer's angle round the record's centre, 10 px left of the
    // turntable's middle.
    float dragAngleAt (const juce::MouseEvent& e);
    // A fast change of the hand's direction; remembers the speed and its sign.
    bool detectReversal (float angularSpeed) noexcept;
    // The clock's step: moves the platter and drives the processor; nothing
    // while the slot is bypassed.
    void advancePlatter();
    // Also stops any scratch: the motor at normal speed, axes idle, the
    // processor's buffer emptied.
    void resetToDefaults() override;
    // Seconds on the clock the platter runs by; tests replace it.
    std::function<double()> clockSeconds;

    // Vertical sliders only: a slim rounded track and a 12 px thumb.
    using ScratchSpeedSliderLookAndFeel = ::ScratchSpeedSliderLookAndFeel;
    // One pad axis as a mappable control.
    using ScratchMappedAxisControl = ::ScratchMappedAxisControl;

    ScratchPlatter platter;

    // Declared so that the teardown goes axes first, then the knob, the
    // buttons and the turntable.
    TurntableCanvas turntable;
    juce::TextButton noSlipButton, slipButton;
    ScratchSpeedSliderLookAndFeel speedLook;
    MappedKnob knob;
    ScratchMappedAxisControl axisX{noSlipButton}, axisY{slipButton};

    // Where the three controls sit inside the turntable's bounds.
    struct Placement
    {
        juce::Rectangle<int> noSlip, slip, speed;
    };
    static Placement placeControls (juce::Rectangle<int> canvas) noexcept;

    // The deck, record and stylus pictures: the embedded ones, else
    // "turntable.png", "record.png" and "stylus.png" from a "Resources/scratch"
    // folder (read once a run). Missing files leave their picture empty.
    struct TurntableImages
    {
        juce::Image deck, record, stylus;
    };
    // Fills the pictures still missing from the first of the program's folder
    // and up to five above it that has a "Resources/scratch".
    static TurntableImages loadImagesFromDisk (const juce::File& programFolder, TurntableImages images = {});
    static juce::Image embeddedImage (const char* resource);
    // Where the program's own folder is; tests put another one here.
    static juce::File& imageProgramFolder();

protected:
    void layoutBody (juce::Rectangle<int> body) override;
    void applyPanelRules() override;
    void updateEnabledStates() override;

private:
    void timerCallback() override { advancePlatter(); }
    double now() const;
    void openAxisMenu (ScratchMappedAxisControl& axis, juce::TextButton& button);

    ScratchEffectProcessor* processor = nullptr;
    std::shared_ptr<std::atomic<bool>> alive;
};
