#include "effecteditors/EQCurveInternalEffect.h"

#include "effects/eqcurve/EQCurveEffectProcessor.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

namespace
{
constexpr int titleHeight = 22;
}

EQCurveInternalEffect::EQCurveInternalEffect()
{
    setAccentColour (ThemePalette::instance().accent.primary);
    addAndMakeVisible (graph);
    graph.setState (state, state);
    graph.onStateChanged = [this] (const EQCurveState& edited)
    {
        state = edited;
        afterEdit();
    };
    graph.onBandMoved = [this] (int band, float freq, float gain)
    {
        if (band < 0 || band >= EQCurveDspState::maxBands)
            return;
        auto& b = state.bands[(size_t) band];
        b.freq = freq;
        if (b.canBeDynamic())
            b.gain = gain;
        afterEdit();
    };
    graph.onBandQChanged = [this] (int band, float q)
    {
        state.bands[(size_t) band].q = q;
        afterEdit();
    };
    graph.onBandSlopeChanged = [this] (int band, int slope)
    {
        state.bands[(size_t) band].slope = slope;
        afterEdit();
    };
    graph.onDynamicRangeChanged = [this] (int band, float range)
    {
        state.bands[(size_t) band].dynRange = range;
        afterEdit();
    };
    graph.onDynamicThresholdChanged = [this] (int band, float threshold)
    {
        state.bands[(size_t) band].dynThreshold = threshold;
        afterEdit();
    };
    graph.onSoloBandChanged = [this] (int band) { setListenBand (band); };
    addButton.onClick = [this] { addBand(); };
    addAndMakeVisible (addButton);
    setSize (getPanelWidth(), height);
}

void EQCurveInternalEffect::refreshGraph()
{
    auto shown = state;
    shown.enabled = state.enabled && !isDrawnMuted();
    graph.setState (shown, state);
}

void EQCurveInternalEffect::afterEdit()
{
    if (getWidth() != getPanelWidth())
    {
        setSize (getPanelWidth(), height);
        if (onLayoutChanged)
            onLayoutChanged();
    }
    addButton.setVisible (!collapsed && state.numBands < EQCurveDspState::maxBands);
    publishStateToOwner();
    refreshGraph();
}

void EQCurveInternalEffect::addBand()
{
    if (state.numBands >= EQCurveDspState::maxBands)
        return;
    state.bands[(size_t) state.numBands] = EQBandState();
    ++state.numBands;
    refreshGraph();
    graph.selectBand (state.numBands - 1);
    afterEdit();
}

void EQCurveInternalEffect::setState (const juce::var& json)
{
    auto next = EQCurveState::fromVar (json);
    if (juce::JSON::toString (next.toVar()) == juce::JSON::toString (state.toVar()))
        return;
    state = next;
    refreshGraph();
    setSize (getPanelWidth(), height);
    addButton.setVisible (!collapsed && state.numBands < EQCurveDspState::maxBands);
    if (onLayoutChanged)
        onLayoutChanged();
}

void EQCurveInternalEffect::resetToDefaults()
{
    // The "Flat" preset is the initial state; its file may be gone, so the
    // panel restores that state itself instead of doing nothing.
    state = EQCurveState::makeInitial();
    refreshGraph();
    setSize (getPanelWidth(), height);
    if (onLayoutChanged)
        onLayoutChanged();
    publishStateToOwner();
}

void EQCurveInternalEffect::setListenBand (int band)
{
    if (auto* eq = dynamic_cast<EQCurveEffectProcessor*> (getLiveProcessor()))
        eq->setListenBand (band);
}

void EQCurveInternalEffect::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    Virodad::fillThemedPanel (g, getLocalBounds().toFloat(), 4.0f, collapsed ? 0.85f : 1.0f, isDrawnMuted() ? 0.2f : 1.0f);
    g.setColour (palette.text.title);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText (getDisplayName(), getLocalBounds().removeFromTop (titleHeight).withTrimmedLeft (8),
                juce::Justification::centredLeft, true);
}

void EQCurveInternalEffect::resized()
{
    graph.setVisible (!collapsed);
    addButton.setVisible (!collapsed && state.numBands < EQCurveDspState::maxBands);
    if (collapsed)
        return;
    auto area = getLocalBounds().reduced (4);
    area.removeFromTop (titleHeight - 4);
    graph.setBounds (area);
    addButton.setBounds (graph.getRight() - 22, graph.getY() + 3, 18, 18);
}
