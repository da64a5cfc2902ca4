/*
 * Turns mouse gestures on the turntable, the two axes and the speed slider into motion of a
 * platter model, and passes that motion to an audio processor owned elsewhere. The input handlers
 * only change the platter's state; the 60 Hz step in advancePlatter then moves it, stores the
 * playback rate and hand state in the processor, and updates the slider and the drawing. After
 * construction the processor is reached through getProcessor, whose result can be null, so the
 * callers test it before use.
 */
#include "widgets/ScratchInternalEffect.h"

#include "effects/processors/ScratchEffectProcessor.h"

namespace
{
double nowSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}
} // namespace

// The liveness token is held by shared pointer, so it can still be read after the processor has
// gone, when the raw pointer must not be followed.
ScratchInternalEffect::ScratchInternalEffect (ScratchEffectProcessor* p)
    : Virodad::UiClockedTimer (this, Virodad::UiClockedTimer::ownerBound), processor (p),
      alive (p != nullptr ? p->aliveToken : nullptr)
{
    for (auto* c : std::initializer_list<juce::Component*>{&turntable, &pad, &resetButton, &burstButton, &knob})
        addAndMakeVisible (c);
    turntable.onMouseDown = [this] (const juce::MouseEvent& e)
    { platter.press (e.position, turntable.getLocalBounds().toFloat(), e.mods.isRightButtonDown(), now()); };
    turntable.onMouseDrag = [this] (const juce::MouseEvent& e) { handleTurntableDrag (e); };
    turntable.onMouseUp = [this] (const juce::MouseEvent&) { platter.release(); };

    // The speed control: 0.1x to 3x, back to 1x on a double click.
    knob.setComponentID ("scratchSpeed");
    knob.setSliderStyle (juce::Slider::LinearVertical);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setRange (0.1, 3.0, 0.001);
    knob.setDoubleClickReturnValue (true, 1.0, juce::ModifierKeys::altModifier);
    knob.setValue (1.0, juce::dontSendNotification);
    // Moving the slider sets the speed the motor aims for and disarms the snap back to 1x; the
    // platter arms it again once the played rate passes 1.005.
    knob.onValueChangedHook = [this] {
        platter.speedValue = (float)knob.getValue();
        platter.speedSnapArmed = false;
    };
    axisX.onAxisChanged = [this] (float v) { platter.noSlipValue = v; };
    axisY.onAxisChanged = [this] (float v) { platter.slipValue = v; };
    startTimerHz (60);
}

ScratchEffectProcessor* ScratchInternalEffect::getProcessor() const noexcept
{
    if (processorAlive())
        return processor;
    return dynamic_cast<ScratchEffectProcessor*> (getLiveProcessor());
}

double ScratchInternalEffect::now() const
{
    return clockSeconds ? clockSeconds() : nowSeconds();
}

void ScratchInternalEffect::advancePlatter()
{
    if (isMuted())
        return;
    auto* p = getProcessor();
    // With no processor the fill is -1, which makes the platter skip its rate and slider logic
    // while the record still turns on screen.
    const float fill = p != nullptr ? p->lagFraction.load() : -1.0f;
    const auto step = platter.advance (now(), fill, knob.isMouseButtonDown(), (float)knob.getValue());
    if (p != nullptr)
    {
        p->playbackRate.store (step.rate);
        // A reversal sounds the squeak.
        p->setHandInput (step.scratching ? 1.0f : 0.0f, step.intensity, step.reversal);
    }
    if (step.moveSpeedControl)
        knob.setValue (step.speedControlValue, juce::dontSendNotification);
    turntable.setMotion (platter.angle, step.fillLevel);
}

ScratchInternalEffect::~ScratchInternalEffect()
{
    // From here no clock step can put a scratch rate back after the normal values are stored.
    stopTimer();
    // A scratch in progress must not outlive its editor.
    if (auto* p = getProcessor())
    {
        p->playbackRate.store (1.0f);
        p->setHandInput (0.0f, 0.0f, false);
    }
    knob.setLookAndFeel (nullptr);
    // The handlers capture this, and the controls are members that outlive this destructor body,
    // so the handlers are dropped first.
    knob.onValueChangedHook = nullptr;
    axisX.onAxisChanged = axisY.onAxisChanged = nullptr;
    turntable.onMouseDown = turntable.onMouseDrag = turntable.onMouseUp = nullptr;
}

void ScratchInternalEffect::handleTurntableDrag (const juce::MouseEvent& e)
{
    platter.drag (e.position, turntable.getLocalBounds().toFloat(), now());
}

void ScratchInternalEffect::resetToDefaults()
{
    InternalEffectComponent::resetToDefaults();
    platter.resetMotion();
    // resetMotion has already set the platter's speed to 1, so the slider needs only its position
    // changed.
    knob.setValue (1.0, juce::dontSendNotification);
    for (auto* axis : {&axisX, &axisY})
        axis->setValueFromMapping (0.0, 0.5, true);
    if (auto* p = getProcessor())
    {
        p->playbackRate.store (1.0f);
        p->lagFraction.store (0.0f);
        p->resetRequest.store (true);
    }
    turntable.setMotion (platter.angle, 0.0f);
}
