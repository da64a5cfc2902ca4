#include "widgets/ScratchInternalEffect.h"

#include "effects/processors/ScratchEffectProcessor.h"

namespace
{
double nowSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}
} // namespace

ScratchInternalEffect::ScratchInternalEffect (ScratchEffectProcessor* p)
    : Virodad::UiClockedTimer (this, Virodad::UiClockedTimer::ownerBound), processor (p),
      alive (p != nullptr ? p->aliveToken : nullptr)
{
    for (auto* c : std::initializer_list<juce::Component*>{&turntable, &pad, &resetButton, &burstButton, &knob})
        addAndMakeVisible (c);
    turntable.onMouseDown = [this] (const juce::MouseEvent& e)
    { platter.press (e.position, turntable.getLocalBounds().toFloat(), e.mods.isRightButtonDown(), nowSeconds()); };
    turntable.onMouseDrag = [this] (const juce::MouseEvent& e) { handleTurntableDrag (e); };
    turntable.onMouseUp = [this] (const juce::MouseEvent&) { platter.release(); };
}

ScratchInternalEffect::~ScratchInternalEffect()
{
    stopTimer();
    // A scratch in progress must not outlive its editor.
    if (auto* p = getProcessor())
    {
        p->playbackRate.store (1.0f);
        p->setHandInput (0.0f, 0.0f, false);
    }
    knob.setLookAndFeel (nullptr);
    turntable.onMouseDown = turntable.onMouseDrag = turntable.onMouseUp = nullptr;
}

void ScratchInternalEffect::handleTurntableDrag (const juce::MouseEvent& e)
{
    platter.drag (e.position, turntable.getLocalBounds().toFloat(), nowSeconds());
}
