#include "effecteditors/MultibandInternalEffect.h"

#include "effects/framework/InternalEffectProcessor.h"
#include "effects/processors/MultibandEffectProcessor.h"
#include "effecteditors/EQBandDrawing.h"
#include "theme/ThemePalette.h"
#include "widgets/KnobValueText.h"

#include <cmath>

namespace
{
const float third = std::pow (2.0f, 1.0f / 3.0f);
// The strip's eight knobs: the band parameters after the two edges.
constexpr int firstKnobParam = (int) MultibandParam::threshold;

void showEdge (juce::Label& value, juce::Label& unit, float hz)
{
    value.setText (Virodad::formatCompactNumber (hz >= 1000.0f ? hz / 1000.0f : hz), juce::dontSendNotification);
    unit.setText (hz >= 1000.0f ? "kHz" : "Hz", juce::dontSendNotification);
}
} // namespace

float MultibandInternalEffect::parseEdgeText (const juce::String& text)
{
    const auto t = text.trim().toLowerCase();
    float x = t.getFloatValue();
    if (t.endsWith ("k") || t.endsWith ("khz"))
        x *= 1000.0f;
    return x;
}

MultibandInternalEffect::MultibandInternalEffect()
    : AudioRecordEditor ("multiband"), extButton (ThemePalette::instance().accent.primary.darker (0.55f))
{
    auto& c = parts.controls;
    for (int p = firstKnobParam; p < MultibandParams::count; ++p)
    {
        const auto& inf = MultibandParams::info (p);
        const bool percent = p == (int) MultibandParam::link;
        const double scale = percent ? 100.0 : 1.0;
        auto& k = c.addKnob (inf.modulationName, inf.minimum * scale, inf.maximum * scale, inf.defaultValue * scale,
                             percent ? "%" : p == (int) MultibandParam::ratio ? ":1" : (p == (int) MultibandParam::attack || p == (int) MultibandParam::release) ? " ms" : " dB",
                             percent ? 0 : 1, [this, p, scale] { return MultibandParams::get (selected(), p) * scale; },
                             [this, p, scale] (double v) { MultibandParams::set (selected(), p, (float) (v / scale)); });
        if (inf.logScale)
            k.knob->setSkewFactorFromMidPoint (std::sqrt (inf.minimum * inf.maximum));
        // The shown band's own control answers the right-click, so links and "Reset" reach that band.
        k.knob->onSecondaryClick = [this, p] (juce::Point<int> at) {
            if (record.numBands > 0)
                bandControl (juce::jlimit (0, record.numBands - 1, graph.getSelectedBand()), p).showContextMenu (at);
        };
        k.shownWhen = [this] { return record.numBands > 0; }; // the strip shows the selected band
    }
    for (auto* l : {&lowEdge, &highEdge})
    {
        l->setEditable (true, true, false);
        l->setJustificationType (juce::Justification::centred);
        l->setFont (juce::Font (11.0f));
        l->setColour (juce::Label::outlineColourId, juce::Colour (0xff3a3a4a));
        addAndMakeVisible (*l);
    }
    lowEdge.onTextChange = [this] { setEdge (true, parseEdgeText (lowEdge.getText())); };
    highEdge.onTextChange = [this] { setEdge (false, parseEdgeText (highEdge.getText())); };
    for (auto [label, low] : {std::pair<EQCurveBandParamLabel*, bool> {&lowEdge, true}, {&highEdge, false}})
    {
        const int param = (int) (low ? MultibandParam::low : MultibandParam::high);
        label->onWheel = [this, low] (float delta) { wheelEdge (low, delta); };
        label->onRightClick = [this, param] (juce::Point<int> at) {
            if (record.numBands > 0)
                bandControl (juce::jlimit (0, record.numBands - 1, graph.getSelectedBand()), param).showContextMenu (at);
        };
        label->editorText = [this, low] {
            const float v = record.numBands > 0 ? (low ? selected().low : selected().high) : 0.0f;
            return juce::String (v, v >= 1000.0f ? 1 : 0);
        };
    }
    lowEdge.setTooltip ("Low edge of the band");
    highEdge.setTooltip ("High edge of the band");
    for (auto* l : {&lowUnit, &highUnit})
    {
        l->setFont (juce::Font (10.0f));
        l->setColour (juce::Label::textColourId, ThemePalette::instance().text.label);
        l->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*l);
    }
    muteButton.setClickingTogglesState (false);
    muteButton.setTooltip ("Mute band");
    muteButton.onClick = [this] {
        if (record.numBands == 0)
            return;
        selected().enabled = !selected().enabled;
        bandEdited();
    };
    addAndMakeVisible (muteButton);
    listenButton.setTooltip ("Listen to this band");
    listenButton.onClick = [this] { setListenBand (listenButton.getToggleState() ? graph.getSelectedBand() : -1); };
    addAndMakeVisible (listenButton);
    removeButton.setTooltip ("Remove this band.");
    removeButton.onClick = [this] { graph.handleBandMenuResult (graph.getSelectedBand(), 24); };
    addAndMakeVisible (removeButton);
    extButton.setClickingTogglesState (false);
    extButton.onClick = [this] {
        if (record.numBands == 0)
            return;
        selected().ext = !selected().ext;
        bandEdited();
        // Switching a key on always offers the source menu.
        if (selected().ext && onSidechainSourceMenu)
            onSidechainSourceMenu (extButton.getScreenBounds());
    };
    extButton.onSecondaryClick = [this] {
        if (onSidechainSourceMenu)
            onSidechainSourceMenu (extButton.getScreenBounds());
    };
    addAndMakeVisible (extButton);
    reductionLabel.setFont (juce::Font (9.0f));
    reductionLabel.setJustificationType (juce::Justification::centred);
    reductionLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (reductionLabel);
    showReduction (0.0f);
    graph.onLinkToController = [this] (int band, int param) {
        if (juce::isPositiveAndBelow (band, MultibandDspConfig::maxBands))
            bandControl (band, param).openLinkDialog();
    };
    graph.onSidechainSourceRequested = [this] (juce::Rectangle<int> area) {
        if (onSidechainSourceMenu)
            onSidechainSourceMenu (area);
    };
    graph.onSoloBand = [this] (int band) {
        if (band < 0)
            setListenBand (listenButton.getToggleState() ? graph.getSelectedBand() : -1);
        else
            setListenBand (band);
    };

    graph.onSelectedBandChanged = [this] (int band) {
        if (listenButton.getToggleState())
            setListenBand (band);
        relabelKnobs();
        parts.controls.pull();
        refreshStrip();
    };
    graph.onStateChanged = [this] (const MultibandState& s) {
        const int width = record.vizExtraWidth;
        record = s;
        record.vizExtraWidth = width;
        parts.controls.pull();
        publishStateToOwner();
        pushTargets();
    };
    auto storeBand = [this] (int band, auto apply) {
        if (!juce::isPositiveAndBelow (band, MultibandDspConfig::maxBands))
            return;
        apply (record.bands[(size_t) band]);
        parts.controls.pull();
        publishStateToOwner();
        pushTargets();
    };
    graph.onBandEdgesChanged = [storeBand] (int band, float low, float high) {
        storeBand (band, [low, high] (MultibandBandSettings& b) { b.low = low, b.high = high; });
    };
    graph.onThresholdChanged = [storeBand] (int band, float db) {
        storeBand (band, [db] (MultibandBandSettings& b) { b.threshold = db; });
    };
    graph.onRatioChanged = [storeBand] (int band, float r) {
        storeBand (band, [r] (MultibandBandSettings& b) { b.ratio = r; });
    };
    for (int b = 0; b < MultibandDspConfig::maxBands; ++b)
        for (int p = 0; p < MultibandParams::count; ++p)
        {
            auto control = std::make_unique<MultibandBandMappedControl> (b, p, graph);
            control->read = [this, b, p] { return MultibandParams::get (record.bands[(size_t) b], p); };
            control->write = [this, b, p] (float v) {
                if (b >= record.numBands)
                    return;
                auto band = record.bands[(size_t) b];
                MultibandParams::set (band, p, v);
                record.bands[(size_t) b] = constrainBandEdges (record, b, band);
                parts.controls.pull();
                pushTargets();
                publishStateToOwner();
            };
            control->onModulationChanged = [this] { pushTargets(); };
            control->readBand = [this, b] { return record.bands[(size_t) b]; };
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
        if (onOpenInWindow)
            onOpenInWindow();
    };
    addChildComponent (openInWindowButton);
    setState (getDefaultState());
    addPresetBar ([this] (const juce::var& preset) { loadPreset (preset); });
    relabelKnobs();
    feed.startTimerHz (30);
}

void MultibandInternalEffect::loadPreset (const juce::var& preset)
{
    // A preset never changes how wide the graph is.
    const int width = record.vizExtraWidth;
    record = MultibandState::fromVar (preset);
    record.vizExtraWidth = width;
    if (auto* bar = getPresetBar())
        record.presetName = bar->getSelectedPresetName();
    afterStateRead();
    graph.clampSelectedBand();
    publishStateToOwner();
}

void MultibandInternalEffect::pollProcessor()
{
    auto* p = dynamic_cast<MultibandEffectProcessor*> (getLiveProcessor());
    if (p == nullptr || isCollapsed())
        return;
    if (!isHostedInDetailView())
    {
        std::array<float, 96> frame{};
        graph.setSampleRate (p->getSampleRate());
        const bool ready = p->copySpectrum (frame.data());
        updateSpectrum (frame.data(), ready);
    }
}

void MultibandInternalEffect::showReduction (float db)
{
    stripReductionDb = db;
    const bool reducing = db > 0.05f;
    reductionLabel.setText (reducing ? "-" + juce::String (db, 1) + " dB" : "0.0 dB", juce::dontSendNotification);
    const auto band = eqBandColour (juce::jmax (0, graph.getSelectedBand()));
    reductionLabel.setColour (juce::Label::textColourId, reducing ? band.brighter (0.4f) : juce::Colour (0xff777777));
}

void MultibandInternalEffect::setSidechainActive (bool active)
{
    if (active == sidechainActive)
        return;
    sidechainActive = active;
    updateExtLook();
}

void MultibandInternalEffect::updateExtLook()
{
    const bool ext = record.numBands > 0 && selected().ext;
    const bool unkeyed = ext && !sidechainActive;
    const auto& p = ThemePalette::instance();
    extButton.onColour = unkeyed ? p.app.meters.warning : p.accent.primary.darker (0.55f);
    extButton.setTooltip (unkeyed ? "No sidechain source picked - this band is keying off its own signal (right-click to choose)"
                                  : "Detect from sidechain input (right-click: choose source)");
    extButton.repaint();
}

void MultibandInternalEffect::layoutFlagChanged()
{
    refreshControlStates();
    resized();
}

MultibandInternalEffect::~MultibandInternalEffect() { setListenBand (-1); }

void MultibandInternalEffect::setListenBand (int band)
{
    listenBand = band;
    if (auto* p = dynamic_cast<MultibandEffectProcessor*> (getLiveProcessor()))
        p->setListenBand (band);
}

MultibandBandSettings& MultibandInternalEffect::selected()
{
    return record.bands[(size_t) juce::jlimit (0, MultibandDspConfig::maxBands - 1, graph.getSelectedBand())];
}

void MultibandInternalEffect::relabelKnobs()
{
    const int band = graph.getSelectedBand();
    const auto& all = parts.controls.all();
    for (int p = firstKnobParam; p < MultibandParams::count; ++p)
        all[(size_t) (p - firstKnobParam)]->knob->parameterId = "band" + juce::String (band + 1) + MultibandParams::info (p).modulationName;
}

void MultibandInternalEffect::bandEdited()
{
    pushTargets();
    publishStateToOwner();
}

void MultibandInternalEffect::wheelEdge (bool low, float delta)
{
    if (record.numBands == 0 || delta == 0.0f)
        return;
    const float v = low ? selected().low : selected().high;
    setEdge (low, v + v * 0.02f * (delta > 0.0f ? 1.0f : -1.0f));
}

void MultibandInternalEffect::setEdge (bool low, float hz)
{
    if (record.numBands == 0 || !std::isfinite (hz) || hz <= 0.0f)
    {
        pushTargets(); // shows the stored edge again
        return;
    }
    auto& b = selected();
    const int self = graph.getSelectedBand();
    float below = 20.0f, above = 20000.0f;
    for (int i = 0; i < record.numBands; ++i)
    {
        if (i == self)
            continue;
        const auto& o = record.bands[(size_t) i];
        if (o.high <= b.low * 1.0001f)
            below = juce::jmax (below, o.high);
        if (o.low >= b.high * 0.9999f)
            above = juce::jmin (above, o.low);
    }
    if (low)
        b.low = juce::jlimit (below, juce::jmax (below, b.high / third), hz);
    else
        b.high = juce::jlimit (juce::jmin (above, b.low * third), above, hz);
    bandEdited();
}

MultibandBandSettings MultibandInternalEffect::constrainBandEdges (const MultibandState& s, int b, MultibandBandSettings band)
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
        if (o.low >= curHigh * 0.9999f)
            upper = anyUpper ? juce::jmin (upper, o.low) : o.low, anyUpper = true;
        if (o.high <= curLow * 1.0001f)
            lower = anyLower ? juce::jmax (lower, o.high) : o.high, anyLower = true;
    }
    band.low = juce::jlimit (20.0f, 20000.0f, juce::jmax (lower, band.low));
    band.high = juce::jlimit (20.0f, 20000.0f, juce::jmin (upper, band.high));
    MultibandParams::normaliseBandEdges (band);
    return band;
}

bool MultibandInternalEffect::findLargestFreeGap (const MultibandState& s, float& low, float& high)
{
    std::vector<std::pair<float, float>> bands;
    for (int i = 0; i < juce::jmin (s.numBands, MultibandDspConfig::maxBands); ++i)
        bands.push_back ({s.bands[(size_t) i].low, s.bands[(size_t) i].high});
    std::sort (bands.begin(), bands.end());
    float a = 20.0f, best = -1.0f;
    auto candidate = [&] (float lo, float hi) {
        const float octaves = std::log2 (hi / lo);
        if (octaves > best)
            best = octaves, low = lo, high = hi;
    };
    for (const auto& [lo, hi] : bands)
    {
        if (lo > a)
            candidate (a, lo);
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
    if (lo > 0.0f && std::log2 (hi / lo) > 2.0f)
    {
        const float c = std::sqrt (lo * hi);
        lo = c / std::sqrt (2.0f);
        hi = c * std::sqrt (2.0f);
    }
    MultibandBandSettings band;
    band.low = juce::jlimit (20.0f, 20000.0f, lo);
    band.high = juce::jlimit (20.0f, 20000.0f, hi);
    record.bands[(size_t) record.numBands] = band;
    ++record.numBands;
    pushTargets();
    graph.selectBand (record.numBands - 1);
    publishStateToOwner();
}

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
    const int before = record.vizExtraWidth;
    record = MultibandState::fromVar (state);
    afterStateRead();
    graph.clampSelectedBand();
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
    width = juce::jlimit (0, 600, width);
    if (width == record.vizExtraWidth)
        return;
    record.vizExtraWidth = width;
    sizeToState();
    publishStateToOwner();
}

void MultibandInternalEffect::updateSpectrum (const float* bins96, bool newFrame)
{
    bool changed = false;
    if (newFrame)
    {
        if (graph.spectrumHeld)
        {
            const auto before = graph.spectrum;
            smoothSpectrumBins (graph.spectrum.data(), bins96, 0.5f, 0.25f);
            changed = before != graph.spectrum;
        }
        else
        {
            std::copy (bins96, bins96 + 96, graph.spectrum.begin());
            graph.spectrumHeld = changed = true;
        }
    }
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
        if (band < record.numBands && std::abs (reduction[band] - stripReductionDb) >= 0.05f)
            showReduction (reduction[band]);
    }
}

void MultibandInternalEffect::pushTargets()
{
    if (record.numBands != laidOutBands && getWidth() > 0)
    {
        laidOutBands = record.numBands;
        resized();
    }
    graph.workingState = record;
    graph.displayState = record;
    graph.displayState.enabled = !isDrawnMuted();
    // Modulators move what the graph shows, never the stored state.
    for (const auto& control : bandControls)
        if (control->isModulated() && control->getBand() < record.numBands)
        {
            auto& band = graph.displayState.bands[(size_t) control->getBand()];
            const double base = control->toNormalised (MultibandParams::get (band, control->getParam()));
            MultibandParams::set (band, control->getParam(), (float) control->toValue (base + control->getModulationOffset()));
        }
    graph.invalidate();
    graph.repaint();
    refreshStrip();
    updateAddBandButton();
}

void MultibandInternalEffect::refreshStrip()
{
    if (record.numBands > 0)
    {
        const auto& b = selected();
        showEdge (lowEdge, lowUnit, b.low);
        showEdge (highEdge, highUnit, b.high);
        muteButton.setToggleState (!b.enabled, juce::dontSendNotification);
        extButton.setToggleState (b.ext, juce::dontSendNotification);
        // A muted band dims its knobs and their captions, not the edges or buttons.
        for (const auto& k : parts.controls.all())
        {
            k->knob->setAlpha (b.enabled ? 1.0f : 0.45f);
            k->label->setAlpha (b.enabled ? 1.0f : 0.45f);
        }
    }
    updateExtLook();
}

void MultibandInternalEffect::applyPanelRules()
{
    const bool strip = !isCollapsed() && record.numBands > 0;
    for (juce::Component* c : {(juce::Component*) &lowEdge, (juce::Component*) &highEdge, (juce::Component*) &lowUnit,
                               (juce::Component*) &highUnit, (juce::Component*) &muteButton, (juce::Component*) &listenButton,
                               (juce::Component*) &extButton, (juce::Component*) &removeButton, (juce::Component*) &reductionLabel})
    {
        c->setVisible (strip);
        c->setEnabled (!isDrawnMuted());
    }
    resizeHandle.setVisible (!isCollapsed() && !isHostedInDetailView());
    addBandButton.setVisible (!isCollapsed());
    openInWindowButton.setVisible (!isCollapsed() && !isHostedInDetailView() && onOpenInWindow != nullptr);
    pushTargets();
}

void MultibandInternalEffect::layoutPresetRow (juce::Rectangle<int> row)
{
    if (!isHostedInDetailView() && onOpenInWindow != nullptr)
    {
        auto corner = row.removeFromRight (juce::jmin (22, row.getWidth()));
        openInWindowButton.setBounds (corner.withSizeKeepingCentre (18, 18));
    }
    AudioEditorPanel::layoutPresetRow (row);
}

void MultibandInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    laidOutBands = record.numBands;
    resizeHandle.setBounds (EffectResizeHandle::placeAt (body));
    resizeHandle.toFront (false);
    auto area = body;
    auto stripArea = area.removeFromBottom (record.numBands > 0 ? juce::jmin (area.getHeight(), 92) : 0);
    area.removeFromBottom (record.numBands > 0 ? juce::jmin (area.getHeight(), 4) : 0);
    graph.setBounds (area.reduced (2, 2));
    addBandButton.setBounds (graph.getRight() - 28, graph.getY() + 4, 20, 20);
    addBandButton.toFront (false);
    // The strip: the two edges with their units and the mute button on the left, the knobs to the right.
    auto edges = stripArea.removeFromLeft (juce::jmin (stripArea.getWidth(), 118));
    auto row = [&edges] { return edges.removeFromTop (juce::jmin (edges.getHeight(), 22)); };
    reductionLabel.setBounds (edges.removeFromTop (juce::jmin (edges.getHeight(), 12)));
    for (auto pair : {std::pair<juce::Label*, juce::Label*> {&lowEdge, &lowUnit}, {&highEdge, &highUnit}})
    {
        auto r = row();
        pair.first->setBounds (r.removeFromLeft (juce::jmin (r.getWidth(), 56)).reduced (2, 1));
        pair.second->setBounds (r);
        edges.removeFromTop (juce::jmin (edges.getHeight(), 4));
    }
    auto buttons = row();
    muteButton.setBounds (buttons.removeFromLeft (28).reduced (2, 1));
    listenButton.setBounds (buttons.removeFromLeft (28).reduced (2, 1));
    extButton.setBounds (buttons.removeFromLeft (36).reduced (2, 1));
    removeButton.setBounds (buttons.removeFromLeft (24).reduced (2, 1));
    const auto& all = parts.controls.all();
    const int n = (int) all.size();
    const int cell = n > 0 ? stripArea.getWidth() / n : 0;
    for (int i = 0; i < n; ++i)
    {
        auto r = juce::Rectangle<int> (stripArea.getX() + i * cell, stripArea.getY(), cell, stripArea.getHeight());
        all[(size_t) i]->label->setBounds (r.removeFromTop (juce::jmin (14, r.getHeight())));
        all[(size_t) i]->knob->setBounds (r.withSizeKeepingCentre (juce::jmin (r.getWidth(), 64), r.getHeight()));
    }
}
