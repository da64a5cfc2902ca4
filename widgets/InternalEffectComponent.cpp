#include "widgets/InternalEffectComponent.h"

#include "widgets/PresetBar.h"
#include "widgets/RackSidebarComponent.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

void InternalEffectComponent::setLayoutFlag (bool large)
{
    largeLayout = large;
    layoutFlagChanged();
}

namespace
{
template <typename T>
bool changeTo (T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

void InternalEffectComponent::setMuted (bool value)
{
    if (!changeTo (muted, value))
        return;
    updateMutedLook();
    repaint();
}

void InternalEffectComponent::setChainBypassed (bool value)
{
    if (!changeTo (chainBypassed, value))
        return;
    updateMutedLook();
    repaint();
}
void InternalEffectComponent::updateMutedLook() { updateEnabledStates(); }

void InternalEffectComponent::setSoloed (bool value) { if (changeTo (soloed, value)) repaint(); }
// The panel's own knob follows unless the user holds it.
void InternalEffectComponent::setMix (float value)
{
    if (!changeTo (mix, value))
        return;
    if (auto* own = getSlotSidebar(); own != nullptr && !own->mixKnob.isMouseButtonDown())
        own->mixKnob.setValue (value, juce::dontSendNotification);
    repaint();
}

void InternalEffectComponent::setPan (float value)
{
    if (!changeTo (pan, value))
        return;
    if (auto* own = getSlotSidebar(); own != nullptr && !own->panKnob.isMouseButtonDown())
        own->panKnob.setValue (value, juce::dontSendNotification);
    repaint();
}
void InternalEffectComponent::mixEditedByUser (float value)
{
    mix = value;
    if (onMixChanged)
        onMixChanged (value);
}

void InternalEffectComponent::panEditedByUser (float value)
{
    pan = value;
    if (onPanChanged)
        onPanChanged (value);
}

void InternalEffectComponent::setMixPanModulation (float mixValue, float panValue)
{
    if (auto* own = getSlotSidebar())
    {
        own->mixKnob.setModulatedValue (mixValue);
        own->panKnob.setModulatedValue (panValue);
    }
}

void InternalEffectComponent::setAccentColour (juce::Colour value) { if (changeTo (accent, value)) repaint(); }
void InternalEffectComponent::setSelected (bool value) { if (changeTo (selected, value)) repaint(); }

void InternalEffectComponent::setBoundProcessor (InternalEffectProcessor* p) { processorRef.reset (p); }

void InternalEffectComponent::setModulationBridge (VstModulationBridge* b, AliveToken token)
{
    bridge = b;
    bridgeToken = b != nullptr ? std::move (token) : AliveToken();
}

InternalEffectProcessor* InternalEffectComponent::getLiveProcessor() const noexcept
{
    return processorRef.get();
}

VstModulationBridge* InternalEffectComponent::getLiveBridge() const noexcept
{
    return bridgeToken != nullptr && bridgeToken->load() ? bridge : nullptr;
}

int InternalEffectComponent::getFullWidth() const
{
    if (isCollapsed())
        return getCollapsedWidth();
    return getModulatorStripWidth (getHeight()) + getPanelWidth();
}

void InternalEffectComponent::publishStateToOwner()
{
    if (onStateChanged != nullptr)
        onStateChanged (getState());
}

void InternalEffectComponent::notifyStateChanged()
{
    runStateChangedHook();
    publishStateToOwner();
}

void InternalEffectComponent::setOnStateChanged (std::function<void()> refresh) { visualizerRefresh = std::move (refresh); }

void InternalEffectComponent::runStateChangedHook()
{
    if (visualizerRefresh)
        visualizerRefresh();
}

void InternalEffectComponent::resetToDefaults()
{
    const auto defaults = getDefaultState();
    if (defaults.isVoid())
        return;
    setState (defaults);
    publishStateToOwner();
}

void InternalEffectComponent::connectPresetBarToModulators (PresetBar& bar)
{
    const juce::Component::SafePointer<InternalEffectComponent> self (this);
    bar.getModulatorState = [self]
    {
        return self != nullptr ? self->getModulatorsAsVar() : juce::var();
    };
    bar.onLoadModulatorState = [self] (const juce::var& slots)
    {
        if (self != nullptr)
            self->setModulatorsFromVar (slots);
    };
}

void InternalEffectComponent::layoutSidebar() { refreshControlStates(); }

void InternalEffectComponent::layoutSidebarAndGetContentArea (juce::Rectangle<int>& area)
{
    refreshControlStates();
    area.removeFromTop (juce::jmin (area.getHeight(), juce::jmax (0, titleRowHeight - 4)));
}

void InternalEffectComponent::paintBackground (juce::Graphics& g) const
{
    Virodad::fillThemedPanel (g, getLocalBounds().toFloat(), 4.0f, 0.85f, isDrawnMuted() ? 0.2f : 1.0f);
}

void InternalEffectComponent::paintOverlay (juce::Graphics& g) const
{
    Virodad::fillThemedPanel (g, getLocalBounds().toFloat(), 4.0f, 1.0f, isDrawnMuted() ? 0.2f : 1.0f);
}

void InternalEffectComponent::paintTitle (juce::Graphics& g, const juce::String& title) const
{
    g.setColour (ThemePalette::instance().text.title);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    const auto bounds = getLocalBounds();
    if (!isCollapsed())
    {
        g.drawText (title, bounds.withHeight (titleRowHeight).withTrimmedLeft (8), juce::Justification::centredLeft, true);
        return;
    }
    // The narrow strip reads its title upwards from the top, whole.
    const auto b = bounds.toFloat();
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, b.getCentreX(), b.getCentreY()));
    const juce::Rectangle<float> turned (b.getCentreX() - b.getHeight() * 0.5f, b.getCentreY() - b.getWidth() * 0.5f,
                                         b.getHeight(), b.getWidth());
    g.drawText (title, turned.reduced (8.0f, 0.0f), juce::Justification::centredRight, true);
}
