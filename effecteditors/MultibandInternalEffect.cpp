/*
 * Runs the multiband panel around one stored state, record. Edits from the graph, the strip,
 * mapped controls and presets are written to record, copied to the graph and strip by pushTargets
 * and handed on by publishStateToOwner. State from outside enters through setState, which ignores
 * a state equal to the current one. Modulation alters only the graph's display copy, and the band
 * being listened to goes to the live processor without touching record. A change in the number of
 * bands also triggers a new layout.
 */
#include "effecteditors/MultibandInternalEffect.h"

#include "effects/framework/InternalEffectProcessor.h"
#include "effects/processors/MultibandEffectProcessor.h"
#include "effecteditors/EQBandDrawing.h"
#include "theme/ThemePalette.h"
#include "widgets/KnobValueText.h"

#include <cmath>

namespace
{
// A field added to the band state has to be compared here as well; otherwise setState would take a
// change in that field alone for an echo and drop it.
bool sameBand (const MultibandBandState& a, const MultibandBandState& b) noexcept
{
    return a.enabled == b.enabled && a.low == b.low && a.high == b.high && a.threshold == b.threshold
           && a.ratio == b.ratio && a.knee == b.knee && a.attack == b.attack && a.release == b.release
           && a.range == b.range && a.makeup == b.makeup && a.link == b.link && a.ext == b.ext;
}

// Field by field, bands only up to the band count, floats exactly.
bool sameMultibandState (const MultibandState& a, const MultibandState& b) noexcept
{
    // Preset name and graph width count as differences too, so a state that changes only one of
    // them is still taken over. Once the counts are known to match, a's count serves for both
    // sides in the loop below.
    if (a.enabled != b.enabled || a.numBands != b.numBands || a.mode != b.mode || a.presetName != b.presetName
        || a.vizExtraWidth != b.vizExtraWidth)
        return false;
    for (int i = 0; i < juce::jmin (a.numBands, MultibandDspConfig::maxBands); ++i)
        if (!sameBand (a.bands[(size_t) i], b.bands[(size_t) i]))
            return false;
    return true;
}
} // namespace

MultibandInternalEffect::MultibandInternalEffect()
    : AudioRecordEditor ("multiband")
{
    setAccentColour (ThemePalette::instance().accent.primary);
    bandStrip.onBandChanged = [this] (const MultibandBandState& band) {
        // With no bands the range 0 to numBands - 1 would be empty and there would be no slot to
        // write to.
        if (record.numBands == 0)
            return;
        const int b = juce::jlimit (0, record.numBands - 1, graph.getSelectedBand());
        // The strip keeps a band a third of an octave wide; the panel keeps it between its neighbours.
        record.bands[(size_t) b] = constrainBandEdges (record, b, band);
        // Pushing the state also sends the constrained band back to the strip, so an edge stopped
        // by a neighbour shows its corrected value there.
        pushTargets();
        publishStateToOwner();
    };
    bandStrip.onRemove = [this] { graph.handleBandMenuResult (graph.getSelectedBand(), 24); };
    bandStrip.onListenChanged = [this] (bool on) { setListenBand (on ? graph.getSelectedBand() : -1); };
    bandStrip.onSidechainSourceRequested = [this] (juce::Rectangle<int> area) {
        if (onSidechainSourceMenu)
            onSidechainSourceMenu (area);
    };
    addChildComponent (bandStrip);
    showReduction (0.0f);
    graph.onLinkToController = [this] (int band, int param) {
        if (juce::isPositiveAndBelow (band, MultibandDspConfig::maxBands)
            && juce::isPositiveAndBelow (param, MultibandParams::count))
            bandControl (band, param).openLinkDialog();
    };
    graph.onSidechainSourceRequested = [this] (juce::Rectangle<int> area) {
        if (onSidechainSourceMenu)
            onSidechainSourceMenu (area);
    };
    // A negative band means the graph's solo has ended. The strip's listen button then decides: if
    // it is still on, the selected band stays alone, otherwise all bands are heard again.
    graph.onSoloBand = [this] (int band) {
        if (band < 0)
            setListenBand (bandStrip.listenButton.getToggleState() ? graph.getSelectedBand() : -1);
        else
            setListenBand (band);
    };

    // While the listen button is on, listening moves along with the selection. The selection is
    // not part of record, so only the strip is refreshed and nothing is published.
    graph.onSelectedBandChanged = [this] (int band) {
        if (bandStrip.listenButton.getToggleState())
            setListenBand (band);
        syncBandStrip();
    };
    // The width is put back after the copy because setExtraWidth is what changes it, together with
    // the panel's size. A width taken from the graph's state would skip that resizing.
    graph.onStateChanged = [this] (const MultibandState& s) {
        const int width = record.vizExtraWidth;
        record = s;
        record.vizExtraWidth = width;
        publishStateToOwner();
        pushTargets();
    };
    // The graph callbacks below hold copies of this helper, since the local itself is gone once
    // the constructor returns.
    auto storeBand = [this] (int band, auto apply) {
        if (!juce::isPositiveAndBelow (band, MultibandDspConfig::maxBands))
            return;
        apply (record.bands[(size_t) band]);
        publishStateToOwner();
        pushTargets();
    };
    graph.onBandEdgesChanged = [storeBand] (int band, float low, float high) {
        storeBand (band, [low, high] (MultibandBandState& b) { b.low = low, b.high = high; });
    };
    graph.onThresholdChanged = [storeBand] (int band, float db) {
        storeBand (band, [db] (MultibandBandState& b) { b.threshold = db; });
    };
    graph.onRatioChanged = [storeBand] (int band, float r) {
        storeBand (band, [r] (MultibandBandState& b) { b.ratio = r; });
    };
    // Every possible band slot gets its controls now, whether or not the band exists yet. They are
    // added band by band, so with ten parameters the control for band 2, parameter 3 has index 23.
    for (int b = 0; b < MultibandDspConfig::maxBands; ++b)
        for (int p = 0; p < MultibandParams::count; ++p)
        {
            auto control = std::make_unique<MultibandBandMappedControl> (b, p, graph);
            control->read = [this, b, p] { return MultibandParams::get (record.bands[(size_t) b], p); };
            control->write = [this, b, p] (float v) {
                // A link can still send values for a band that is not there; they are dropped
                // instead of changing an unused slot.
                if (b >= record.numBands)
                    return;
                // The edit is made on a copy because constrainBandEdges finds the neighbours from
                // the edges still stored in record.
                auto band = record.bands[(size_t) b];
                MultibandParams::set (band, p, v);
                record.bands[(size_t) b] = constrainBandEdges (record, b, band);
                pushTargets();
                publishStateToOwner();
            };
            // A new offset only redraws the graph; the stored state has not changed, so nothing is
            // published.
            control->onModulationChanged = [this] { pushTargets(); };
            control->readBand = [this, b] { return record.bands[(size_t) b]; };
            // Links and modulator drops land on the band's badge; a band not shown has none.
            control->screenBounds = [this, b] {
                if (b >= graph.displayState.numBands)
                    return juce::Rectangle<int>();
                return graph.localAreaToGlobal (graph.badgeOf (b).getSmallestIntegerContainer());
            };
            bandControls.push_back (std::move (control));
        }
    addBandButton.onClick = [this] { addBand(); };
    addAndMakeVisible (addBandButton);
    resizeHandle.setTooltip ("Drag to widen the graph (double-click to reset)");
    resizeHandle.bindWidth ([this] { return record.vizExtraWidth; }, [this] (int width) { setExtraWidth (width); });
    addAndMakeVisible (resizeHandle);
    setVisualizer (graph, 0);
    setSize (616, 320);
    openInWindowButton.setButtonText ("Open in window");
    openInWindowButton.setTooltip ("Open in window");
    openInWindowButton.onClick = [this] {
        if (onToggleEditorRequested)
            onToggleEditorRequested();
    };
    addChildComponent (openInWindowButton);
    // Read in full even though the record already holds the defaults.
    record = MultibandState::fromVar (getDefaultState());
    afterStateRead();
    graph.clampSelectedBand();
    addPresetBar ([this] (const juce::var& preset) { loadPreset (preset); });
}

void MultibandInternalEffect::loadPreset (const juce::var& preset)
{
    // A preset never changes how wide the graph is.
    const int width = record.vizExtraWidth;
    record = MultibandState::fromVar (preset);
    record.vizExtraWidth = width;
    // The name selected in the preset bar replaces whatever name the preset data carried.
    if (auto* bar = getPresetBar())
        record.presetName = bar->getSelectedPresetName();
    afterStateRead();
    // The new state may have fewer bands than the old one, so the selection has to be brought back
    // into range.
    graph.clampSelectedBand();
    publishStateToOwner();
}

// The shown value is remembered so that updateSpectrum can tell whether a new reading differs
// enough to be drawn.
void MultibandInternalEffect::showReduction (float db)
{
    stripReductionDb = db;
    bandStrip.setGainReduction (db);
}

void MultibandInternalEffect::setSidechainActive (bool active)
{
    if (active == sidechainActive)
        return;
    sidechainActive = active;
    bandStrip.setSidechainActive (active);
}

void MultibandInternalEffect::layoutFlagChanged()
{
    refreshControlStates();
    resized();
}

// Ends listening, so closing the panel does not leave the live processor playing a single band.
MultibandInternalEffect::~MultibandInternalEffect() { setListenBand (-1); }

// A band of -1 means none is heard alone. The choice is remembered and marked in the graph even
// when there is no live multiband processor to receive it.
void MultibandInternalEffect::setListenBand (int band)
{
    listenBand = band;
    if (auto* p = dynamic_cast<MultibandEffectProcessor*> (getLiveProcessor()))
        p->setListenBand (band);
    // The graph marks whichever band is heard alone, however it was chosen.
    if (band != graph.soloBand)
    {
        graph.soloBand = band;
        graph.repaint();
    }
}

// Limits an edited band to the free space around its stored position. With the band at 200 to 1000
// and a neighbour at 1000 to 4000, a new high edge of 1500 comes back as 1000. Without a neighbour
// on a side, the limit there is 20 or 20000. The caller must not have written the edit into s yet.
MultibandBandState MultibandInternalEffect::constrainBandEdges (const MultibandState& s, int b, MultibandBandState band)
{
    // Limits from the neighbours of the band's edges as stored before the edit.
    const float curLow = s.bands[(size_t) b].low, curHigh = s.bands[(size_t) b].high;
    float upper = 20000.0f, lower = 20.0f;
    bool anyUpper = false, anyLower = false;
    for (int i = 0; i < juce::jmin (s.numBands, MultibandDspConfig::maxBands); ++i)
    {
        if (i == b)
            continue;
        const auto& o = s.bands[(size_t) i];
        // The small tolerance lets bands that touch count as neighbours despite rounding: for a
        // high edge of 1000, a band starting at 999.9 still lies above.
        if (o.low >= curHigh * 0.9999f)
            upper = anyUpper ? juce::jmin (upper, o.low) : o.low, anyUpper = true;
        if (o.high <= curLow * 1.0001f)
            lower = anyLower ? juce::jmax (lower, o.high) : o.high, anyLower = true;
    }
    band.low = juce::jlimit (20.0f, 20000.0f, juce::jmax (lower, band.low));
    band.high = juce::jlimit (20.0f, 20000.0f, juce::jmin (upper, band.high));
    // Each edge was limited on its own, so the pair is normalised only after both are final.
    MultibandParams::normaliseBandEdges (band);
    return band;
}

// Compares gaps in octaves, not hertz. With bands at 100 to 500 and 2000 to 8000 the gaps are 2.3,
// 2 and 1.3 octaves, so 20 to 100 wins. The result is false when the best gap is under a third of
// an octave; low and high may have been written even then.
bool MultibandInternalEffect::findLargestFreeGap (const MultibandState& s, float& low, float& high)
{
    std::vector<std::pair<float, float>> bands;
    for (int i = 0; i < juce::jmin (s.numBands, MultibandDspConfig::maxBands); ++i)
        bands.push_back ({s.bands[(size_t) i].low, s.bands[(size_t) i].high});
    // Bands are stored in the order they were added, while the walk below needs them by rising low
    // edge.
    std::sort (bands.begin(), bands.end());
    float a = 20.0f, best = -1.0f;
    auto candidate = [&] (float lo, float hi) {
        const float octaves = std::log2 (hi / lo);
        // Only a strictly wider gap replaces the best one, so of two equal gaps the lower in
        // frequency is kept.
        if (octaves > best)
            best = octaves, low = lo, high = hi;
    };
    for (const auto& [lo, hi] : bands)
    {
        if (lo > a)
            candidate (a, lo);
        // Taking the larger value keeps a band that lies inside an earlier one from moving the
        // cursor back and opening a false gap.
        a = juce::jmax (a, hi);
    }
    if (bands.empty() || a < 20000.0f)
        candidate (a, 20000.0f);
    return best >= 1.0f / 3.0f;
}

void MultibandInternalEffect::addBand()
{
    float lo = 0.0f, hi = 0.0f;
    if (record.numBands >= MultibandDspConfig::maxBands || !findLargestFreeGap (record, lo, hi))
        return;
    // A gap of up to two octaves is filled completely; a wider one gets a one-octave band around
    // its geometric centre. For an empty spectrum the centre is sqrt (20 * 20000), about 632,
    // which gives roughly 447 to 894.
    if (lo > 0.0f && std::log2 (hi / lo) > 2.0f)
    {
        const float c = std::sqrt (lo * hi);
        lo = c / std::sqrt (2.0f);
        hi = c * std::sqrt (2.0f);
    }
    MultibandBandState band;
    band.low = juce::jlimit (20.0f, 20000.0f, lo);
    band.high = juce::jlimit (20.0f, 20000.0f, hi);
    record.bands[(size_t) record.numBands] = band;
    ++record.numBands;
    // The graph has to receive the new band before it can be selected, and the state is published
    // only after both.
    pushTargets();
    graph.selectBand (record.numBands - 1);
    publishStateToOwner();
}

// Lack of room both disables and dims the button, with a tooltip telling a full band list from a
// full spectrum. Muting only disables it.
void MultibandInternalEffect::updateAddBandButton()
{
    float lo = 0.0f, hi = 0.0f;
    const bool full = record.numBands >= MultibandDspConfig::maxBands;
    const bool room = !full && findLargestFreeGap (record, lo, hi);
    addBandButton.setEnabled (room && !isDrawnMuted());
    addBandButton.setAlpha (room ? 1.0f : 0.35f);
    addBandButton.setTooltip (room ? "Add band" : full ? "All bands are in use" : "No free space for another band");
}

void MultibandInternalEffect::setState (const juce::var& state)
{
    auto read = MultibandState::fromVar (state);
    // The owner sends back what the panel published: an equal state keeps the
    // layout and what is being edited as they are.
    if (sameMultibandState (read, record))
        return;
    const int before = record.vizExtraWidth;
    record = std::move (read);
    afterStateRead();
    graph.clampSelectedBand();
    // The panel is resized only when the width really changed, so other incoming edits leave the
    // layout alone.
    if (record.vizExtraWidth != before)
        sizeToState();
}

void MultibandInternalEffect::sizeToState()
{
    setPanelWidth (getPanelWidth());
    setSize (getPanelWidth(), 320);
    if (onLayoutChanged)
        onLayoutChanged();
}

void MultibandInternalEffect::setExtraWidth (int width)
{
    // Clamping before the comparison means that dragging on past 0 or 600 neither resizes nor
    // publishes again.
    width = juce::jlimit (0, 600, width);
    if (width == record.vizExtraWidth)
        return;
    record.vizExtraWidth = width;
    sizeToState();
    publishStateToOwner();
}

// Refreshes the spectrum and the meters. When no new frame arrives, a held spectrum is released
// once and repainted; later calls without a frame leave it alone.
void MultibandInternalEffect::updateSpectrum (const float* bins96, bool newFrame)
{
    bool changed = false;
    if (newFrame)
        changed = takeSpectrumFrame (graph.spectrum.data(), bins96, graph.spectrumHeld);
    else if (graph.spectrumHeld)
    {
        graph.spectrumHeld = false;
        changed = true;
    }
    if (changed)
        graph.repaint();

    if (auto* p = dynamic_cast<MultibandEffectProcessor*> (getLiveProcessor()))
    {
        float reduction[6], level[6];
        p->getBandMeters (reduction, level);
        graph.setBandMeters (reduction);
        const int band = graph.getSelectedBand();
        // The comparison is with the last value shown, so small steps still add up: after 3.20 a
        // reading of 3.23 is skipped, but 3.26 is drawn.
        if (band < record.numBands && std::abs (reduction[band] - stripReductionDb) >= 0.05f)
            showReduction (reduction[band]);
    }
}

// Brings the graph, the strip and the add button in line with record. It is called after every
// kind of edit and also when only modulation or muting has changed, so it must not publish.
void MultibandInternalEffect::pushTargets()
{
    // A changed band count needs a new layout, but not before the panel has a size. The count is
    // noted first, so a nested call during the layout does not start another one.
    if (record.numBands != laidOutBands && getWidth() > 0)
    {
        laidOutBands = record.numBands;
        resized();
    }
    // Both graph copies start from the stored state; only displayState is then changed by muting
    // and modulation.
    graph.workingState = record;
    graph.displayState = record;
    graph.displayState.enabled = !isDrawnMuted();
    // Modulators move what the graph shows, never the stored state.
    for (const auto& control : bandControls)
        if (control->isModulated() && control->getBand() < record.numBands)
        {
            auto& band = graph.displayState.bands[(size_t) control->getBand()];
            // The offset is added to the normalised position, so it follows the parameter's own
            // scale. toValue clamps the sum: a base of 0.9 with an offset of 0.25 ends at the
            // maximum.
            const double base = control->toNormalised (MultibandParams::get (band, control->getParam()));
            MultibandParams::set (band, control->getParam(), (float) control->toValue (base + control->getModulationOffset()));
        }
    graph.invalidate();
    graph.repaint();
    syncBandStrip();
    updateAddBandButton();
}

// The strip gets the stored band, not the modulated one, so its knobs stay where the user left
// them. With no bands it keeps its last contents and is hidden.
void MultibandInternalEffect::syncBandStrip()
{
    if (record.numBands > 0)
    {
        const int b = juce::jlimit (0, record.numBands - 1, graph.getSelectedBand());
        std::array<MultibandBandMappedControl*, MultibandParams::count> controls{};
        for (int p = 0; p < MultibandParams::count; ++p)
            controls[(size_t) p] = &bandControl (b, p);
        bandStrip.setParamControls (controls);
        bandStrip.setBand (b, record.bands[(size_t) b]);
    }
    bandStrip.setVisible (!isCollapsed() && record.numBands > 0);
}

void MultibandInternalEffect::applyPanelRules()
{
    bandStrip.setVisible (!isCollapsed() && record.numBands > 0);
    bandStrip.setEnabled (!isDrawnMuted());
    resizeHandle.setVisible (!isCollapsed() && !isHostedInDetailView());
    addBandButton.setVisible (!isCollapsed());
    openInWindowButton.setVisible (!isCollapsed() && !isHostedInDetailView() && onToggleEditorRequested != nullptr);
    // The mute state feeds the graph's enabled flag and the add button, so both are refreshed
    // along with the visibility.
    pushTargets();
}

void MultibandInternalEffect::layoutPresetRow (juce::Rectangle<int> row)
{
    // The same hosting conditions decide whether the button is visible in applyPanelRules, so no
    // corner is reserved where the panel cannot be opened in a window.
    if (!isHostedInDetailView() && onToggleEditorRequested != nullptr)
    {
        auto corner = row.removeFromRight (juce::jmin (22, row.getWidth()));
        openInWindowButton.setBounds (corner.withSizeKeepingCentre (18, 18).translated (0, 4));
    }
    // 4 px below the header; the base's 4 px under the row then fall inside it.
    AudioEditorPanel::layoutPresetRow (row.translated (0, 4));
}

// Takes fixed rows off the body and gives the rest to the graph: a body 200 high leaves 200 - 4 -
// 34 - 4 = 158. Each row is limited to the height still available, so a very low body gives empty
// areas instead of negative ones.
void MultibandInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    // Noting the count here keeps the next pushTargets from laying the panel out again for the
    // same bands.
    laidOutBands = record.numBands;
    auto area = body;
    area.removeFromTop (juce::jmin (area.getHeight(), 4)); // the gap under the preset row
    // The strip's row is kept while it is hidden, so adding the first band does not resize the graph.
    auto stripArea = area.removeFromBottom (juce::jmin (area.getHeight(), 34));
    area.removeFromBottom (juce::jmin (area.getHeight(), 4));
    graph.setBounds (area);
    // The grip widens the graph, so it runs down the graph's right edge only.
    resizeHandle.setBounds (Virodad::rightEdgeGripBounds (graph.getBounds()));
    resizeHandle.toFront (false);
    // The button lies over the graph, 8 px in from its right edge, and has to be brought to the
    // front to stay visible and clickable.
    addBandButton.setBounds (graph.getRight() - 28, graph.getY() + 4, 20, 20);
    addBandButton.toFront (false);
    bandStrip.setBounds (stripArea);
}
