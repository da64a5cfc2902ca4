#pragma once

#include "Common/EffectTypeIds.h"
#include "widgets/EffectEditorViews.h"
#include "widgets/InternalEffectComponent.h"
#include "widgets/MappedKnob.h"
#include "widgets/UiFrameClock.h"

#include <atomic>
#include <functional>
#include <memory>

class ScratchEffectProcessor;

// First form of the scratch effect's editor: the turntable and its platter
// motion, the two mappable axes (axisX scratches without slip, axisY with the
// platter spinning under it), the speed control (knob, 0.1x..3x). Message
// thread, 60 clock steps a second. It drives a processor it does
// not own, so it holds the processor's liveness token and touches the
// processor only while the token is set. Going away mid-scratch puts the
// processor back to normal playback (rate 1, no hand on the record).
class ScratchInternalEffect : public InternalEffectComponent, private Virodad::UiClockedTimer
{
public:
    explicit ScratchInternalEffect (ScratchEffectProcessor* processor = nullptr);
    ~ScratchInternalEffect() override;

    juce::String getEffectTypeId() const override { return EffectTypeIds::Scratch; }

    bool processorAlive() const noexcept { return alive != nullptr && alive->load(); }
    // The processor given at construction while it lives, else the one the
    // slot binds.
    ScratchEffectProcessor* getProcessor() const noexcept;

    // One drag step of the platter (nothing unless grabbed).
    void handleTurntableDrag (const juce::MouseEvent& e);
    // The clock's step: moves the platter and drives the processor; nothing
    // while the slot is bypassed.
    void advancePlatter();
    // Also stops any scratch: the motor at normal speed, axes idle, the
    // processor's buffer emptied.
    void resetToDefaults() override;
    // Seconds on the clock the platter runs by; tests replace it.
    std::function<double()> clockSeconds;

    ScratchPlatter platter;

    // Declared so that they go in the teardown's order: the axis controls
    // first, then the knob, the buttons and the turntable, then the rest.
    juce::Component pad;
    TurntableCanvas turntable;
    juce::TextButton resetButton{"Reset"}, burstButton{"Squeak"};
    MappedKnob knob;
    ScratchMappedAxisControl axisX{pad}, axisY{pad};

protected:
    void updateEnabledStates() override { turntable.setMutedByPanel (isMuted()); }

private:
    void timerCallback() override { advancePlatter(); }
    double now() const;

    ScratchEffectProcessor* processor = nullptr;
    std::shared_ptr<std::atomic<bool>> alive;
};
