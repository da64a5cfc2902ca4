/*
 * Connects the curve EQ's graph, band row, preset bar and mapped controls to one stored state. An
 * edit from any of them changes that state, after which the other views are refreshed and the
 * state is published to the owner. The graph draws a separate copy with muting and modulation
 * applied, so neither leaks into what is stored. State arriving through setState is shown but not
 * published again. While a live processor exists, the panel also sends it the band to listen to
 * and reads back its dynamic gains for the graph.
 */
#include "effecteditors/EQCurveInternalEffect.h"

#include "effecteditors/EditorPanelBase.h"
#include "effects/eqcurve/EQCurveEffectProcessor.h"
#include "effects/eqcurve/EQCurveFactoryPresets.h"
#include "theme/ThemePalette.h"
#include "widgets/PresetBar.h"

namespace
{
constexpr int titleHeight = 22;

// Compares the saved form, so two states are equal when they would be written out alike; a field
// that toVar leaves out does not count.
bool sameCurveState (const EQCurveState& a, const EQCurveState& b)
{
    return juce::JSON::toString (a.toVar()) == juce::JSON::toString (b.toVar());
}
} // namespace

EQCurveInternalEffect::EQCurveInternalEffect()
{
    titleRowHeight = titleHeight;
    // The controls have to exist before the first refreshGraph or refreshBandRow, since both use
    // every entry they touch without a null check.
    for (int p = 0; p < parameterCount; ++p)
        for (int b = 0; b < EQCurveDspState::maxBands; ++b)
            controls[(size_t) p][(size_t) b] = std::make_unique<EQBandMappedControl> (graph, b, p);
    setAccentColour (ThemePalette::instance().accent.primary);
    addAndMakeVisible (graph);
    graph.setState (state, state);

    resizeHandle.setTooltip ("Drag to widen the EQ graph (double-click to reset)");
    resizeHandle.bindWidth ([this] { return state.vizExtraWidth; }, [this] (int width) { setExtraWidth (width); });
    addAndMakeVisible (resizeHandle);

    // The graph hands over a complete state. It is refreshed last, so that muting and modulation
    // are applied again on top of the edited values.
    graph.onStateChanged = [this] (const EQCurveState& edited)
    {
        state = edited;
        refreshBandRow();
        resizeToState();
        publishStateToOwner();
        refreshGraph();
    };
    // The shared path for graph gestures that change one band. The callbacks below capture it by
    // value, because this local is gone once the constructor returns.
    auto editBand = [this] (int band, auto&& change)
    {
        if (band < 0 || band >= EQCurveDspState::maxBands)
            return;
        change (state.bands[(size_t) band]);
        refreshBandRow();
        publishStateToOwner();
        refreshGraph();
    };
    graph.onBandMoved = [editBand] (int band, float freq, float gain)
    {
        editBand (band, [&] (EQBandState& b)
        {
            b.freq = freq;
            // For a band that cannot be dynamic, dragging up or down leaves the stored gain as it
            // was and only the frequency follows.
            if (b.canBeDynamic())
                b.gain = gain;
        });
    };
    graph.onBandQChanged = [editBand] (int band, float q) { editBand (band, [&] (EQBandState& b) { b.q = q; }); };
    graph.onBandSlopeChanged = [editBand] (int band, int slope) { editBand (band, [&] (EQBandState& b) { b.slope = slope; }); };
    graph.onDynamicRangeChanged = [editBand] (int band, float v) { editBand (band, [&] (EQBandState& b) { b.dynRange = v; }); };
    graph.onDynamicThresholdChanged = [editBand] (int band, float v)
    { editBand (band, [&] (EQBandState& b) { b.dynThreshold = v; }); };
    graph.onLinkToController = [this] (int band, int param)
    {
        // Only parameters 0 to 2, the frequency, gain and Q, can be linked from the graph; other
        // numbers are ignored.
        if (band >= 0 && band < EQCurveDspState::maxBands && param >= 0 && param <= 2)
            bandControl (band, param).openLinkDialog();
    };
    graph.onSoloBandChanged = [this] (int band)
    {
        // When a solo started in the graph ends while the row's listen button is latched,
        // listening goes back to the selected band instead of stopping.
        if (band < 0 && listenLatched)
            setListenBand (graph.getSelectedBand());
        else
            setListenBand (band);
    };
    graph.onChooseSidechainSource = [this] (juce::Rectangle<int> area)
    {
        if (onChooseSidechainSource)
            onChooseSidechainSource (area);
    };
    graph.onBandSelected = [this] (int band)
    {
        refreshBandRow();
        // A latched listen follows the selection.
        if (listenLatched)
            setListenBand (band);
    };

    for (int b = 0; b < EQCurveDspState::maxBands; ++b)
        for (int p = 0; p < parameterCount; ++p)
        {
            auto& control = bandControl (b, p);
            // Returns a copy of the stored band, without any modulation offset.
            control.getBand = [this, b] { return state.bands[(size_t) b]; };
            control.setBand = [this, b] (EQBandState band)
            {
                state.bands[(size_t) b] = band;
                refreshGraph();
                refreshBandRow();
                if (presetBar != nullptr)
                    presetBar->syncSelectionToState (state.presetName);
                publishStateToOwner();
            };
            control.getScreenArea = [this, b] { return bandScreenArea (b); };
            // Modulation moves what the graph shows, never the stored state.
            control.onModulationChanged = [this] { refreshGraph(); };
        }

    // The row is not refreshed here: it already shows the edit, which is a reference to its own
    // copy of the band.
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
        // The last remaining band cannot be removed.
        if (state.numBands <= 1)
            return;
        const int s = juce::jlimit (0, state.numBands - 1, graph.getSelectedBand());
        // Closes the gap by moving later bands down one slot: with four bands, removing index 1
        // moves 2 to 1 and 3 to 2. Slots past the new count keep leftovers that addBand
        // overwrites.
        for (int i = s; i + 1 < EQCurveDspState::maxBands; ++i)
            state.bands[(size_t) i] = state.bands[(size_t) i + 1];
        --state.numBands;
        afterBandEdit();
    };
    bandRow.onListenChanged = [this] (bool on)
    {
        listenLatched = on;
        setListenBand (on ? graph.getSelectedBand() : -1);
    };
    bandRow.onChooseSidechainSource = [this] (juce::Rectangle<int> area)
    {
        if (onChooseSidechainSource)
            onChooseSidechainSource (area);
    };
    addAndMakeVisible (bandRow);

    addButton.setComponentID ("addBand");
    addButton.setName ("addBand");
    addButton.setTooltip ("Add band");
    addButton.onClick = [this] { addBand(); };
    addAndMakeVisible (addButton);

    openInWindowButton.setButtonText ("Open in window");
    openInWindowButton.setTooltip ("Open in window");
    openInWindowButton.onClick = [this]
    {
        if (onToggleEditorRequested)
            onToggleEditorRequested();
    };
    // Added hidden; refreshControlStates shows it once onToggleEditorRequested is set.
    addChildComponent (openInWindowButton);

    // The factory presets first, so the bar lists them and "Flat" can be picked.
    Virodad::installFactoryPresets (getEffectTypeId(), Virodad::eqCurveFactoryPresetSet());
    presetBar = std::make_unique<PresetBar> (getEffectTypeId(), true);
    presetBar->selectInitWhenEmpty = false;
    // These callbacks must be in place before a preset is selected below, because onLoadState is
    // the way a preset reaches the state.
    presetBar->getCurrentState = [this] { return getState(); };
    presetBar->onLoadState = [this] (const juce::var& preset) { loadPreset (preset); };
    connectPresetBarToModulators (*presetBar);
    addAndMakeVisible (*presetBar);
    presetBar->loadSelectedPreset();
    presetBar->selectPresetByName ("Flat");

    // Repeated so that the panel is fully set up even if no preset was loaded.
    refreshGraph();
    refreshBandRow();
    presetBar->syncSelectionToState (state.presetName);
    setSize (getPanelWidth(), height);
}

EQCurveInternalEffect::~EQCurveInternalEffect()
{
    // The processor must not keep playing one band alone once its editor is gone.
    setListenBand (-1);
}

// Uses the displayed state, so the area follows a handle that modulation has moved. An absent or
// disabled band, or a graph that is not showing, gives an empty rectangle. A handle at (100, 50)
// in a graph at screen position (300, 200) gives a 16 px square centred on (400, 250).
juce::Rectangle<int> EQCurveInternalEffect::bandScreenArea (int band) const
{
    const auto& shown = graph.getDisplayState();
    if (band < 0 || band >= shown.numBands || !shown.bands[(size_t) band].enabled || !graph.isShowing())
        return {};
    const auto centre = graph.handleCentre (band).roundToInt() + graph.getScreenPosition();
    return juce::Rectangle<int> (16, 16).withCentre (centre);
}

void EQCurveInternalEffect::loadPreset (const juce::var& preset)
{
    // A preset never changes how wide the graph is.
    const int width = state.vizExtraWidth;
    state = EQCurveState::fromVar (preset);
    state.vizExtraWidth = width;
    // Must come after the state is replaced, or the name read from the preset data would overwrite
    // the one selected in the bar.
    if (presetBar != nullptr)
        state.presetName = presetBar->getSelectedPresetName();
    afterBandEdit();
}

void EQCurveInternalEffect::refreshBandRow()
{
    // The graph's selection can be -1 or, after a removal, one past the end. Clamping maps -1 to
    // band 0, and index 3 to 2 when three bands are left.
    const int b = juce::jlimit (0, juce::jmax (0, state.numBands - 1), graph.getSelectedBand());
    std::array<EQBandMappedControl*, parameterCount> shown{};
    for (int p = 0; p < parameterCount; ++p)
        shown[(size_t) p] = &bandControl (b, p);
    // The controls are switched together with the band shown, so that a right-click in the row
    // opens the menu for that same band.
    bandRow.setMappedControls (shown);
    bandRow.setBand (b, state.bands[(size_t) b]);
    bandRow.listenButton.setToggleState (listenLatched, juce::dontSendNotification);
    bandRow.deleteButton.setEnabled (state.numBands > 1);
    bandRow.deleteButton.setAlpha (state.numBands > 1 ? 1.0f : 0.3f);
    bandRow.setVisible (!collapsed);
    addButton.setVisible (!collapsed && state.numBands < EQCurveDspState::maxBands);
}

// Works on a copy: the stored state keeps its own enabled flag and its unmodulated values.
void EQCurveInternalEffect::refreshGraph()
{
    auto shown = state;
    shown.enabled = !isDrawnMuted();
    for (int p = 0; p < parameterCount; ++p)
        for (int b = 0; b < EQCurveDspState::maxBands; ++b)
        {
            const auto& control = *controls[(size_t) p][(size_t) b];
            if (!control.isModulationActive())
                continue;
            auto& band = shown.bands[(size_t) b];
            // The offset is added to the normalised value, not to hertz or decibels, and the sum
            // is converted back. Reading from the copy lets several modulated parameters of one
            // band add up.
            const double n = EQBandMappedControl::normalise (p, EQBandMappedControl::read (band, p)) + control.getModulationOffset();
            band = EQBandMappedControl::write (band, p, EQBandMappedControl::denormalise (p, n));
        }
    // The graph receives both versions, the one to show and the one that is stored.
    graph.setState (shown, state);
}

// Call this after the state has changed. The owner is asked for a new layout only when the size
// really differs.
void EQCurveInternalEffect::resizeToState()
{
    if (getWidth() == getPanelWidth() && getHeight() == height)
        return;
    setSize (getPanelWidth(), height);
    if (onLayoutChanged)
        onLayoutChanged();
}

// The common ending for preset loads and for adding or removing a band. Publishing comes last,
// when the panel already matches the state.
void EQCurveInternalEffect::afterBandEdit()
{
    refreshGraph();
    refreshBandRow();
    if (presetBar != nullptr)
        presetBar->syncSelectionToState (state.presetName);
    resizeToState();
    publishStateToOwner();
}

void EQCurveInternalEffect::addBand()
{
    if (state.numBands >= EQCurveDspState::maxBands)
        return;
    // The slot may still hold a band removed earlier, so it is reset to defaults before the count
    // includes it.
    state.bands[(size_t) state.numBands] = EQBandState();
    ++state.numBands;
    // The graph has to know the new band before it can be selected. With four bands the new one
    // goes into slot 4, the count becomes 5 and index 4 is selected.
    refreshGraph();
    graph.selectBand (state.numBands - 1);
    afterBandEdit();
}

void EQCurveInternalEffect::setExtraWidth (int width)
{
    // Clamping before the comparison means that dragging on past either end changes nothing and
    // publishes nothing.
    width = juce::jlimit (0, maxExtraWidth, width);
    if (width == state.vizExtraWidth)
        return;
    state.vizExtraWidth = width;
    resizeToState();
    publishStateToOwner();
}

void EQCurveInternalEffect::setState (const juce::var& json)
{
    auto next = EQCurveState::fromVar (json);
    // A state equal to the current one, for instance the panel's own edit coming back, ends here
    // without redrawing. The comparison uses the parsed state, so differences in the raw JSON that
    // parsing removes do not matter.
    if (sameCurveState (next, state))
        return;
    state = next;
    refreshGraph();
    refreshBandRow();
    if (presetBar != nullptr)
        presetBar->syncSelectionToState (state.presetName);
    resizeToState();
}

void EQCurveInternalEffect::resetToDefaults()
{
    if (presetBar != nullptr)
    {
        // Holds the flag at true only while the preset is selected; the old value returns on
        // either way out of this block. A successful selection publishes through loadPreset, so
        // nothing more is needed.
        const juce::ScopedValueSetter<bool> keep (keepModulatorsOnPresetLoad, true);
        if (presetBar->selectPresetByName ("Flat"))
            return;
    }
    // Without a "Flat" preset (its file deleted or never written) the reset
    // still resets: to the default state, the same bands that preset holds.
    state = EQCurveState::fromVar (getDefaultState());
    // This path also takes over the default graph width, which a preset load would have kept, so
    // the panel may have to be resized below.
    refreshGraph();
    refreshBandRow();
    if (presetBar != nullptr)
        presetBar->syncSelectionToState (state.presetName);
    resizeToState();
    publishStateToOwner();
}

void EQCurveInternalEffect::setSidechainActive (bool active)
{
    if (active == sidechainActive)
        return;
    sidechainActive = active;
    bandRow.setSidechainActive (active);
}

void EQCurveInternalEffect::updateSpectrum (const float* bins96, bool newFrame)
{
    graph.updateSpectrum (bins96, newFrame);
    // The cast gives null when there is no live processor or it is of another kind, and the
    // graph's dynamic gains then stay as they are.
    if (auto* eq = dynamic_cast<EQCurveEffectProcessor*> (getLiveProcessor()))
    {
        float gains[EQCurveDspState::maxBands] = {};
        eq->copyDynamicGains (gains);
        bool moved = false;
        // The call stands before "|| moved" on purpose. The other way round, the first band that
        // moved would stop the remaining bands from being updated.
        for (int b = 0; b < EQCurveDspState::maxBands; ++b)
            moved = graph.setLiveDynamicGain (b, gains[b]) || moved;
        if (moved)
            graph.repaint();
    }
}

// A band of -1 ends listening. The graph compares against its displayed band count, so after a
// change in the number of bands refreshGraph has to run first.
void EQCurveInternalEffect::setListenBand (int band)
{
    if (auto* eq = dynamic_cast<EQCurveEffectProcessor*> (getLiveProcessor()))
        eq->setListenBand (band);
    graph.setSoloBand (band < graph.getDisplayState().numBands ? band : -1);
}

void EQCurveInternalEffect::layoutFlagChanged()
{
    // Visibility is settled before the layout, because resized gives the window button space only
    // if it is visible.
    refreshControlStates();
    resized();
}

void EQCurveInternalEffect::refreshControlStates()
{
    InternalEffectComponent::refreshControlStates();
    const bool open = !collapsed;
    graph.setVisible (open);
    bandRow.setVisible (open);
    if (presetBar != nullptr)
        presetBar->setVisible (open);
    // The grip and the window button are shown only while the layout flag is off and the panel is
    // open.
    resizeHandle.setVisible (open && !getLayoutFlag());
    addButton.setVisible (open && state.numBands < EQCurveDspState::maxBands);
    openInWindowButton.setVisible (open && !getLayoutFlag() && onToggleEditorRequested != nullptr);
}

void EQCurveInternalEffect::paint (juce::Graphics& g)
{
    if (collapsed)
        paintBackground (g);
    else
        paintOverlay (g);
    paintTitle (g, getDisplayName());
}

void EQCurveInternalEffect::resized()
{
    if (collapsed)
    {
        // The other parts are hidden while collapsed, so their old bounds can stay.
        layoutSidebar();
        return;
    }
    // The panel's modulator strip, when it has one, sits at its left.
    auto area = getLocalBounds().withTrimmedLeft (juce::jmax (0, modStripWidth())).reduced (4);
    layoutSidebarAndGetContentArea (area);
    // Outside the graph, the content area loses 68 px of height: three gaps of 4, the 22 px strip
    // and the 34 px band row. An area 300 px high leaves 232 for the graph. Each cut is capped at
    // the height that remains.
    area.removeFromTop (juce::jmin (area.getHeight(), 4));
    // The preset strip, with the window button in its last 22 px when shown.
    auto strip = area.removeFromTop (juce::jmin (area.getHeight(), 22));
    if (openInWindowButton.isVisible())
        openInWindowButton.setBounds (strip.removeFromRight (juce::jmin (strip.getWidth(), 22)).withSizeKeepingCentre (18, 18));
    if (presetBar != nullptr)
        presetBar->setBounds (strip);
    area.removeFromTop (juce::jmin (area.getHeight(), 4));
    bandRow.setBounds (area.removeFromBottom (juce::jmin (area.getHeight(), 34)));
    area.removeFromBottom (juce::jmin (area.getHeight(), 4));
    graph.setBounds (area);
    // Lies over the graph's top right corner, 8 px in from the right edge and 4 px down.
    addButton.setBounds (area.getRight() - 28, graph.getY() + 4, 20, 20);
    resizeHandle.setBounds (Virodad::rightEdgeGripBounds (area));
    // Keeps the grip above the graph where they overlap, so it gets the mouse there, without
    // taking the keyboard focus.
    resizeHandle.toFront (false);
}
