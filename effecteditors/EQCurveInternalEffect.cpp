#include "effecteditors/EQCurveInternalEffect.h"

#include "effecteditors/EditorPanelBase.h"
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
    graph.onSoloBandChanged = [this] (int band)
    {
        if (band < 0 && listenLatched)
            setListenBand (graph.getSelectedBand());
        else
            setListenBand (band);
    };
    graph.onBandSelected = [this] (int band)
    {
        refreshBandRow();
        if (listenLatched)
            setListenBand (band);
    };
    bandRow.onBandChanged = [this] (const EQBandState& edited)
    {
        const int s = graph.getSelectedBand();
        if (s >= 0 && s < state.numBands)
            state.bands[(size_t) s] = edited;
        refreshGraph();
        publishStateToOwner();
    };
    bandRow.onRemoveBand = [this]
    {
        const int s = juce::jlimit (0, juce::jmax (0, state.numBands - 1), graph.getSelectedBand());
        if (state.numBands <= 1)
            return;
        for (int i = s; i + 1 < EQCurveDspState::maxBands; ++i)
            state.bands[(size_t) i] = state.bands[(size_t) i + 1];
        --state.numBands;
        refreshGraph();
        refreshBandRow();
        afterEdit();
    };
    bandRow.onListenChanged = [this] (bool on)
    {
        listenLatched = on;
        setListenBand (on ? graph.getSelectedBand() : -1);
    };
    addAndMakeVisible (bandRow);
    addButton.onClick = [this] { addBand(); };
    addAndMakeVisible (addButton);
    refreshBandRow();
    setSize (getPanelWidth(), height);
}

void EQCurveInternalEffect::refreshBandRow()
{
    const int b = juce::jlimit (0, juce::jmax (0, state.numBands - 1), graph.getSelectedBand());
    bandRow.setBand (b, state.bands[(size_t) b]);
    bandRow.listenButton.setToggleState (listenLatched, juce::dontSendNotification);
    bandRow.deleteButton.setEnabled (state.numBands > 1);
    bandRow.deleteButton.setAlpha (state.numBands > 1 ? 1.0f : 0.3f);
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
    refreshBandRow();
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
    refreshBandRow();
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
    refreshBandRow();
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
    paintTitledPanelGround (g, getLocalBounds(), getDisplayName(), titleHeight, collapsed, isDrawnMuted());
}

void EQCurveInternalEffect::resized()
{
    graph.setVisible (!collapsed);
    bandRow.setVisible (!collapsed);
    addButton.setVisible (!collapsed && state.numBands < EQCurveDspState::maxBands);
    if (collapsed)
        return;
    auto area = getLocalBounds().reduced (4);
    area.removeFromTop (titleHeight - 4);
    bandRow.setBounds (area.removeFromBottom (32));
    area.removeFromBottom (2);
    graph.setBounds (area);
    addButton.setBounds (graph.getRight() - 22, graph.getY() + 3, 18, 18);
}
