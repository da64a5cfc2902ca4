/*
 * Draws and edits a three-band EQ as a graph with draggable handles above nine knobs. The panel's
 * record is the state that gets published; the graph works on its own copy, handed over by
 * setBands. A drag or wheel turn changes that copy and calls back into the panel, which writes the
 * record, pulls the knobs, pushes their effective values to the graph and publishes. The spectrum
 * takes a separate path: advance polls it through readLiveSpectrum. Bands are numbered 0, 1, 2 for
 * low, mid and high throughout, and the tables and knob order depend on that.
 */
#include "effecteditors/EQCurve3InternalEffect.h"

#include "effecteditors/EQBandDrawing.h"
#include "effecteditors/VisualizerLook.h"
#include "effects/eq/MatchedBandFilter.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/FrequencyGrid.h"

#include <cmath>

namespace
{
struct BandRange
{
    float lo, hi;
};
// Limits in Hz for dragging and for the drawn curve. They match the ranges of the frequency knobs
// below, so change both together. Neighbours overlap: 300 Hz can belong to the low or the mid
// band.
constexpr BandRange ranges[] = {{20.0f, 500.0f}, {200.0f, 5000.0f}, {2000.0f, 16000.0f}};
constexpr int designKinds[] = {1, 0, 2}; // low shelf, bell, high shelf
const char* const letters[] = {"L", "M", "H"};
const char* const names[] = {"Low", "Mid", "High"};

// Returns a reference, so callers can assign through it. An index other than 0 or 1 means the high
// band; there is no range check.
float& freqOf (ThreeBandEQState& s, int b)
{
    return b == 0 ? s.lowFreq : b == 1 ? s.midFreq : s.highFreq;
}
float& gainOf (ThreeBandEQState& s, int b)
{
    return b == 0 ? s.lowGain : b == 1 ? s.midGain : s.highGain;
}
float& qOf (ThreeBandEQState& s, int b)
{
    return b == 0 ? s.lowQ : b == 1 ? s.midQ : s.highQ;
}
// The const versions borrow the selectors above by casting const away. They return a copy, so
// nothing is written through the cast.
float freqOf (const ThreeBandEQState& s, int b)
{
    return freqOf (const_cast<ThreeBandEQState&> (s), b);
}
float gainOf (const ThreeBandEQState& s, int b)
{
    return gainOf (const_cast<ThreeBandEQState&> (s), b);
}
float qOf (const ThreeBandEQState& s, int b)
{
    return qOf (const_cast<ThreeBandEQState&> (s), b);
}
} // namespace

// ---- graph ----

EQCurve3Visualizer::EQCurve3Visualizer() : EditorVisualizer (30)
{
    setInterceptsMouseClicks (true, false);
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
}

// Both paths return false; repaints are requested by the setters, when the picture has changed.
bool EQCurve3Visualizer::advance()
{
    std::array<float, 96> bins{};
    double rate = 0.0;
    if (readLiveSpectrum == nullptr || !readLiveSpectrum (bins.data(), rate))
    {
        // Unbound, replaced or reset: the last picture is no longer the sound's.
        setSpectrum (bins.data(), false);
        return false;
    }
    setSampleRate (rate);
    setSpectrum (bins.data(), true);
    return false;
}

void EQCurve3Visualizer::setBands (const ThreeBandEQState& s)
{
    bands = s;
    repaint();
}

// Expects 96 bins when available is true and does not read them otherwise. The first frame after a
// gap is copied whole, so smoothing does not start from stale levels; later frames are blended
// into the previous one.
void EQCurve3Visualizer::setSpectrum (const float* bins, bool available)
{
    if (available)
    {
        const auto before = spectrum;
        if (!spectrumValid)
            std::copy (bins, bins + 96, spectrum.begin());
        else
            smoothSpectrumFrame (spectrum.data(), bins, 0.5f, 0.25f);
        // Comparing with the earlier frame avoids repainting while the smoothed picture stands
        // still.
        const bool changed = !spectrumValid || before != spectrum || !spectrumActive;
        spectrumValid = spectrumActive = true;
        if (changed)
            repaint();
        return;
    }
    // Clearing both flags makes the next frame start fresh. Repeated calls without a spectrum
    // cause no further repaint.
    if (spectrumValid || spectrumActive)
    {
        spectrumValid = spectrumActive = false;
        repaint();
    }
}

// The rate feeds the filter designs and is part of the response key, so a new rate also redraws
// the curve. Zero or negative rates become 1.
void EQCurve3Visualizer::setSampleRate (double rate)
{
    rate = juce::jmax (1.0, rate);
    if (std::abs (rate - sampleRate) < 1.0e-6)
        return;
    sampleRate = rate;
    repaint();
}

// Leaves a 1 px border, 22 px on the left for the dB labels and 13 px below for the frequency
// labels. A 300 by 200 component gives a plot at (23, 1) of 276 by 185. The inner limits keep the
// size from going negative in a tiny component.
juce::Rectangle<float> EQCurve3Visualizer::getPlot() const noexcept
{
    const auto b = getLocalBounds().toFloat();
    const float w = juce::jmax (b.getWidth() - 2.0f, 0.0f), h = juce::jmax (b.getHeight() - 2.0f, 0.0f);
    return {b.getX() + 1.0f + juce::jmin (w, 22.0f), b.getY() + 1.0f, w - juce::jmin (w, 22.0f),
            h - juce::jmin (h, 13.0f)};
}

// Maps 20 Hz to 20 kHz logarithmically across the plot: 200 Hz gives log 10 / log 1000, a third of
// the width. The frequency must be above zero. Gain is limited here so the handle stays within the
// plot's height; 0 dB sits halfway up.
juce::Point<float> EQCurve3Visualizer::handlePosition (int b) const noexcept
{
    const auto plot = getPlot();
    const float x = plot.getX() + plot.getWidth() * (float)(std::log (freqOf (bands, b) / 20.0) / std::log (1000.0));
    const float y =
        plot.getBottom() - (juce::jlimit (-12.0f, 12.0f, gainOf (bands, b)) + 12.0f) / 24.0f * plot.getHeight();
    return {x, y};
}

// The 12 px reach is wider than the drawn handle, which makes it easier to grab. Where handles
// overlap, the lower band number wins; -1 means no handle.
int EQCurve3Visualizer::hitBand (juce::Point<float> p) const
{
    for (int b = 0; b < 3; ++b)
        if (handlePosition (b).getDistanceFrom (p) < 12.0f)
            return b;
    return -1;
}

// Samples the three filter designs every 1.5 px and builds one fill per band plus the combined
// curve.
void EQCurve3Visualizer::drawResponse (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    std::array<MatchedSectionDesign, 3> designs;
    // setBands stores values unchecked, so they are limited here before they reach the filter
    // design.
    for (int b = 0; b < 3; ++b)
        designs[(size_t)b] =
            designMatchedSection (juce::jlimit (ranges[b].lo, ranges[b].hi, freqOf (bands, b)),
                                  juce::jlimit (-12.0f, 12.0f, gainOf (bands, b)),
                                  juce::jlimit (0.1f, 10.0f, qOf (bands, b)), designKinds[b], sampleRate);
    // The height of 0 dB, halfway between -12 and +12; it is the baseline of the fills.
    const float z = plot.getBottom() - plot.getHeight() * 0.5f;
    auto yOf = [&plot] (double db)
    {
        return juce::jlimit (plot.getY(), plot.getBottom(),
                             plot.getBottom() - (float)((db + 12.0) / 24.0) * plot.getHeight());
    };
    // The outline and the filled area are separate paths, so the stroke does not run along the
    // baseline or the sides.
    juce::Path curve, total;
    std::array<juce::Path, 3> bandFill;
    std::array<float, 3> farthest{z, z, z};
    total.startNewSubPath (plot.getX(), z);
    for (auto& p : bandFill)
        p.startNewSubPath (plot.getX(), z);
    bool first = true;
    for (float x = plot.getX(); x <= plot.getRight(); x += 1.5f)
    {
        // The inverse of the mapping in handlePosition: a third of the way across gives 20 * 10 =
        // 200 Hz. Both must change together or the handles leave the curve.
        const double f = 20.0 * std::pow (1000.0, (x - plot.getX()) / plot.getWidth());
        double product = 1.0;
        for (int b = 0; b < 3; ++b)
        {
            const double m = designs[(size_t)b].magnitudeAt (f, sampleRate);
            // Bands in series multiply their linear magnitudes, which adds their dB: 2 times 0.5
            // is 1, so +6 and -6 dB cancel to 0.
            product *= m;
            // The floor of 1.0e-5 equals -100 dB and keeps log10 away from zero; yOf then pins the
            // point to the plot's bottom edge.
            const float y = yOf (juce::jmax (-100.0, 20.0 * std::log10 (juce::jmax (m, 1.0e-5))));
            bandFill[(size_t)b].lineTo (x, y);
            // Remembers the point farthest from 0 dB, above or below, so the gradient is strongest
            // at the peak of a boost or the bottom of a cut.
            if (std::abs (y - z) > std::abs (farthest[(size_t)b] - z))
                farthest[(size_t)b] = y;
        }
        const float y = yOf (product > 0.0 ? juce::jmax (-100.0, 20.0 * std::log10 (product)) : -100.0);
        total.lineTo (x, y);
        if (first)
            curve.startNewSubPath (x, y);
        else
            curve.lineTo (x, y);
        first = false;
    }
    for (int b = 0; b < 3; ++b)
    {
        auto& p = bandFill[(size_t)b];
        p.lineTo (plot.getRight(), z);
        p.closeSubPath();
        // A band that stays within 1 px of the baseline has no visible fill, and its gradient
        // would have almost no length.
        if (std::abs (farthest[(size_t)b] - z) < 1.0f)
            continue;
        const auto c = eqBandColour (b);
        const float alpha = (b == hovered || b == dragged) ? 0.3f : 0.16f;
        g.setGradientFill (
            juce::ColourGradient (c.withAlpha (alpha), 0.0f, farthest[(size_t)b], c.withAlpha (0.0f), 0.0f, z, false));
        g.fillPath (p);
    }
    total.lineTo (plot.getRight(), z);
    total.closeSubPath();
    const auto p = ThemePalette::instance().accent.primary;
    const auto c = p.withSaturation (p.getSaturation() * 0.25f);
    Virodad::fillPathWithLevelGradient (g, total, plot, z, c);
    Virodad::strokeGlowPath (g, curve, c, 1.0f);
}

void EQCurve3Visualizer::drawGrid (juce::Graphics& g) const
{
    const auto b = getLocalBounds().toFloat();
    const auto plot = getPlot();
    Virodad::fillThemedPanel (g, plot, 3.0f);
    if (plot.isEmpty())
        return;
    const auto labelColour = VisualizerLook::labelColour.brighter (0.3f);
    g.setFont (juce::Font (10.0f));
    for (int db : {12, 6, 0, -6, -12})
    {
        // Same scale as the curve: +6 dB lies 18 / 24, or three quarters, of the plot height above
        // the bottom.
        const float y = plot.getBottom() - (float)(db + 12) / 24.0f * plot.getHeight();
        g.setColour (VisualizerLook::gridColour);
        g.drawHorizontalLine ((int)y, plot.getX() + 1.0f, plot.getRight() - 1.0f);
        g.setColour (labelColour);
        // Centres the 11 px label on its line, but keeps the outer labels from sliding above the
        // plot or below the component.
        const float top = juce::jlimit (plot.getY(), juce::jmax (plot.getY(), b.getBottom() - 11.0f), y - 5.5f);
        g.drawText ((db > 0 ? "+" : "") + juce::String (db),
                    juce::Rectangle<float> (b.getX() + 1.0f, top, 20.0f, 11.0f), juce::Justification::centredRight,
                    false);
    }
    Virodad::drawFrequencyGrid (g, plot, VisualizerLook::gridColour, labelColour, 20.0, 20000.0, 11.0f, {}, false,
                                24.0f);
}

// Paints in layers: cached grid, live spectrum, cached response, then handles and readout. The
// response needs its own transparent image because the spectrum lies between it and the grid and
// can change while both stay the same.
void EQCurve3Visualizer::paintPicture (juce::Graphics& g)
{
    const auto plot = getPlot();
    // The layers are rendered at the display's pixel scale and drawn back at 1 / scale, so they
    // stay sharp. At scale 2 a width of 280 becomes an image 560 pixels wide. The limit of 4
    // bounds the image size.
    const float scale = juce::jlimit (1.0f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // Size, theme generation and scale decide the grid's look; a change in one of them rebuilds
    // it.
    const GridKey key{getLocalBounds(), ThemePalette::instance().generation, scale};
    if (!(key == gridKey) || !gridLayer.isValid())
    {
        gridKey = key;
        const int w = juce::jmax (1, juce::roundToInt ((float)getWidth() * scale));
        const int h = juce::jmax (1, juce::roundToInt ((float)getHeight() * scale));
        gridLayer = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        juce::Graphics lg (gridLayer);
        lg.addTransform (juce::AffineTransform::scale (scale));
        drawGrid (lg);
    }
    g.drawImageTransformed (gridLayer, juce::AffineTransform::scale (1.0f / scale));
    if (plot.isEmpty())
        return;
    // A bypassed EQ shows the grid and this word, with no spectrum, curve or handles.
    if (!bands.enabled)
    {
        g.setColour (juce::Colour (0xff666666));
        g.setFont (juce::Font (12.0f));
        g.drawFittedText ("Bypassed", plot.toNearestInt(), juce::Justification::centred, 1);
        return;
    }
    if (spectrumActive && spectrumValid)
        drawSpectrumBins (spectrum.data(), true, g, plot, sampleRate);
    // Holds what drawResponse depends on. Hovered and dragged belong here because they strengthen
    // a band's fill, and the grid key covers size, theme and scale. A new input to drawResponse
    // must be added too, or the old picture stays.
    const ResponseKey rk{key,
                         {bands.lowFreq, bands.lowGain, bands.lowQ, bands.midFreq, bands.midGain, bands.midQ,
                          bands.highFreq, bands.highGain, bands.highQ},
                         bands.enabled,
                         hovered,
                         dragged,
                         sampleRate};
    if (!(rk == responseKey) || !responseLayer.isValid())
    {
        responseKey = rk;
        responseLayer = juce::Image (juce::Image::ARGB, gridLayer.getWidth(), gridLayer.getHeight(), true,
                                     juce::SoftwareImageType());
        juce::Graphics lg (responseLayer);
        lg.addTransform (juce::AffineTransform::scale (scale));
        drawResponse (lg, plot);
    }
    g.drawImageTransformed (responseLayer, juce::AffineTransform::scale (1.0f / scale));
    // Handles are drawn on every paint, outside the cache: a faint halo, the disc, its ring and
    // the letter.
    for (int band = 0; band < 3; ++band)
    {
        const bool lit = band == hovered || band == dragged;
        const float r = lit ? 7.5f : 5.8f;
        const auto c = eqBandColour (band);
        const auto centre = handlePosition (band);
        g.setColour (c.withAlpha (0.3f));
        g.fillEllipse (juce::Rectangle<float> (2.0f * (r + 3.0f), 2.0f * (r + 3.0f)).withCentre (centre));
        g.setColour (c);
        g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre));
        g.setColour (c.brighter (0.22f).withAlpha (0.95f));
        g.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre), 1.5f);
        g.setColour (juce::Colours::black.withAlpha (0.9f));
        g.setFont (juce::Font (lit ? 10.0f : 9.0f, juce::Font::bold));
        g.drawText (letters[band], juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre),
                    juce::Justification::centred, false);
    }
    if (const auto readout = hoverReadout(); readout.isNotEmpty())
    {
        g.setColour (juce::Colour (0xffdddddd));
        g.setFont (juce::Font (10.0f));
        g.drawText (readout, plot.withHeight (14.0f), juce::Justification::centred, false);
    }
}

// Empty during a drag or with no handle under the pointer. A mid band at 1000 Hz and -3.5 dB reads
// "Mid: 1000 Hz, -3.5 dB".
juce::String EQCurve3Visualizer::hoverReadout() const
{
    if (hovered < 0 || hovered > 2 || dragged >= 0)
        return {};
    // Whole hertz and one decimal of a dB, as printf rounds them.
    return juce::String (names[hovered]) + juce::String::formatted (": %.0f Hz, %.1f dB",
                                                                    (double)freqOf (bands, hovered),
                                                                    (double)gainOf (bands, hovered));
}

void EQCurve3Visualizer::mouseMove (const juce::MouseEvent& e)
{
    if (!bands.enabled)
        return;
    const int h = hitBand (e.position);
    // The repaint is limited to a change of handle, since this runs for each pointer movement.
    if (h != hovered)
    {
        hovered = h;
        repaint();
    }
}

void EQCurve3Visualizer::mouseExit (const juce::MouseEvent&)
{
    if (!bands.enabled)
        return;
    hovered = -1;
    repaint();
}

void EQCurve3Visualizer::mouseDown (const juce::MouseEvent& e)
{
    if (!bands.enabled)
        return;
    const int h = hitBand (e.position);
    // The menu branch returns before dragged is set, so a popup click never starts a drag.
    if (e.mods.isPopupMenu())
    {
        if (h >= 0)
            showHandleContextMenu (h, e.getScreenPosition());
        return;
    }
    // A press away from the handles stores -1, which makes mouseDrag ignore the movement that
    // follows.
    dragged = h;
    if (h >= 0)
        repaint();
}

void EQCurve3Visualizer::mouseDrag (const juce::MouseEvent& e)
{
    if (!bands.enabled || dragged < 0)
        return;
    const auto plot = getPlot();
    if (plot.getWidth() <= 0.0f || plot.getHeight() <= 0.0f)
        return;
    // Turns the pointer back into a frequency and holds it to the band's own range: the low handle
    // stops at 500 Hz even if the pointer goes on.
    const float f = juce::jlimit (ranges[dragged].lo, ranges[dragged].hi,
                                  20.0f * std::pow (1000.0f, (e.position.x - plot.getX()) / plot.getWidth()));
    // The plot's middle gives 0.5 * 24 - 12 = 0 dB, and a pointer outside the plot stays at 12 or
    // -12.
    const float gain =
        juce::jlimit (-12.0f, 12.0f, (plot.getBottom() - e.position.y) / plot.getHeight() * 24.0f - 12.0f);
    // The local copy is updated before the callback, so the panel's handler can replace it with
    // the state it pushes back.
    freqOf (bands, dragged) = f;
    gainOf (bands, dragged) = gain;
    if (onBandMoved)
        onBandMoved (dragged, f, gain);
    repaint();
}

void EQCurve3Visualizer::mouseUp (const juce::MouseEvent&)
{
    if (!bands.enabled)
        return;
    dragged = -1;
    repaint();
}

// Changes Q of the band under the pointer: a deltaY of 0.5 adds 0.1. The reference points into
// bands, so the graph's copy changes before the callback runs.
void EQCurve3Visualizer::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w)
{
    if (!bands.enabled)
        return;
    const int h = hitBand (e.position);
    if (h < 0)
        return;
    auto& q = qOf (bands, h);
    q = juce::jlimit (0.1f, 10.0f, q + 0.2f * w.deltaY);
    if (onBandQChanged)
        onBandQChanged (h, q);
    repaint();
}

void EQCurve3Visualizer::showHandleContextMenu (int band, juce::Point<int> position)
{
    juce::PopupMenu menu;
    menu.addItem (1, "Reset");
    // The menu answers later, when the graph may already be gone; the safe pointer then reads as
    // null. Dismissing the menu gives id 0, so nothing is reset.
    juce::Component::SafePointer<EQCurve3Visualizer> self (this);
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea (juce::Rectangle<int> (8, 8).withCentre (position)),
        [self, band] (int id)
        {
            if (id == 1 && self != nullptr && self->onBandReset)
                self->onBandReset (band);
        });
}

// ---- icons ----

EQCurve3BandIcon::EQCurve3BandIcon (int k, int band, const juce::String& tip) : kind (k), colour (eqBandColour (band))
{
    setTooltip (tip);
    setInterceptsMouseClicks (false, false);
}

void EQCurve3BandIcon::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour (colour);
    drawBandTypeIcon (g, kind, b.withSizeKeepingCentre (juce::jmin (b.getWidth(), 30.0f), b.getHeight()), 1.4f);
}

// ---- panel ----

EQCurve3InternalEffect::EQCurve3InternalEffect() : AudioRecordEditor ("eqcurve3")
{
    auto& c = parts.controls;
    struct Knob
    {
        const char* name;
        // A pointer to member lets one loop bind every knob to its own field of the record.
        float ThreeBandEQState::*field;
        double min, max, def;
        const char* suffix;
        int decimals;
        double skewMid;
        int band;
        const char* tip;
        const char* key;
    };
    const char* qTip = "How narrow the %s band is. High values affect a tight range, low values a broad one.";
    // Order matters: three frequencies, three gains, three Qs, with low, mid, high inside each
    // group. pushTargets and layoutBody find knobs by this position. A skewMid of 0 leaves the
    // knob linear, and the Q rows give just the word to put into qTip.
    const Knob knobs[] = {
        {"Low Freq", &ThreeBandEQState::lowFreq, 20, 500, 200, " Hz", 0, 100, 0,
         "Where the low band starts taking effect.", "lowFreq"},
        {"Mid Freq", &ThreeBandEQState::midFreq, 200, 5000, 1000, " Hz", 0, 1000, 1,
         "The centre frequency of the mid band.", "midFreq"},
        {"High Freq", &ThreeBandEQState::highFreq, 2000, 16000, 5000, " Hz", 0, 6000, 2,
         "Where the high band starts taking effect.", "highFreq"},
        {"Low Gain", &ThreeBandEQState::lowGain, -12, 12, 0, " dB", 1, 0, 0, "Boosts or cuts the low band.", "lowGain"},
        {"Mid Gain", &ThreeBandEQState::midGain, -12, 12, 0, " dB", 1, 0, 1, "Boosts or cuts the mid band.", "midGain"},
        {"High Gain", &ThreeBandEQState::highGain, -12, 12, 0, " dB", 1, 0, 2, "Boosts or cuts the high band.",
         "highGain"},
        {"Low Q", &ThreeBandEQState::lowQ, 0.1, 10, 0.707, " Q", 3, 0, 0, "low", "lowQ"},
        {"Mid Q", &ThreeBandEQState::midQ, 0.1, 10, 1.0, " Q", 2, 0, 1, "mid", "midQ"},
        {"High Q", &ThreeBandEQState::highQ, 0.1, 10, 0.707, " Q", 3, 0, 2, "high", "highQ"},
    };
    for (const auto& k : knobs)
    {
        // Copied into a local so the lambdas keep the member pointer itself and not a reference
        // into the table, which ends with the constructor.
        auto field = k.field;
        auto& control = c.addKnob (
            k.name, k.min, k.max, k.def, k.suffix, k.decimals, [this, field] { return record.*field; },
            [this, field] (double v) { record.*field = (float)v; });
        auto& knob = *control.knob;
        knob.parameterId = k.key;
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 14);
        knob.setTooltip (juce::String (k.suffix) == " Q" ? juce::String (qTip).replace ("%s", k.tip)
                                                         : juce::String (k.tip));
        // Puts the given value at the middle of the knob's travel: 100 Hz for the low band,
        // although its range runs from 20 to 500.
        if (k.skewMid > 0.0)
            knob.setSkewFactorFromMidPoint (k.skewMid);
        // Run again on every look-and-feel change, so a new theme keeps the band's colour.
        knob.customColours = [&knob, band = k.band]
        {
            const auto& palette = ThemePalette::instance();
            knob.setColour (juce::Slider::rotarySliderFillColourId, eqBandColour (band));
            knob.setColour (juce::Slider::rotarySliderOutlineColourId, palette.knob.arcBackground);
            knob.setColour (juce::Slider::textBoxTextColourId, palette.text.label);
        };
        // The hook waits for a look-and-feel change, so it is run once here to set the first
        // colours.
        knob.customColours();
    }
    const char* iconTips[] = {"Low band", "Mid band", "High band"};
    // The same kinds in the same order as designKinds, so the icons match the filters that are
    // drawn.
    const int kinds[] = {1, 0, 2};
    for (int b = 0; b < 3; ++b)
    {
        icons[(size_t)b] = std::make_unique<EQCurve3BandIcon> (kinds[b], b, iconTips[b]);
        addAndMakeVisible (*icons[(size_t)b]);
    }
    graph.onBandMoved = [this] (int b, float f, float g)
    {
        freqOf (record, b) = f;
        gainOf (record, b) = g;
        fromGraph();
    };
    graph.onBandQChanged = [this] (int b, float q)
    {
        qOf (record, b) = q;
        fromGraph();
    };
    graph.onBandReset = [this] (int b)
    {
        // A default-constructed state supplies the reset values. Just this band's three fields are
        // taken from it; the other bands keep theirs.
        const ThreeBandEQState defaults;
        freqOf (record, b) = freqOf (defaults, b);
        gainOf (record, b) = gainOf (defaults, b);
        qOf (record, b) = qOf (defaults, b);
        fromGraph();
    };
    graph.readLiveSpectrum = [this] (float* bins, double& rate)
    {
        // The processor is looked up on each call and not stored, as it can be absent or change. A
        // false result makes advance clear the spectrum.
        auto* p = getLiveProcessor();
        if (p == nullptr || !p->hasSpectrum())
            return false;
        rate = p->getSampleRate();
        return p->copySpectrum (bins);
    };
    resizeHandle.setTooltip ("Drag to widen the EQ graph (double-click to reset)");
    resizeHandle.bindWidth ([this] { return record.vizExtraWidth; }, [this] (int width) { setExtraWidth (width); });
    addAndMakeVisible (resizeHandle);
    setVisualizer (graph, 0);
    setSize (280, 320);
    setState (getDefaultState());
}

// Takes an edit from the graph into the knobs and the published state. The knobs must be pulled
// before pushTargets, which reads its values from them; otherwise the graph would jump back to the
// old position.
void EQCurve3InternalEffect::fromGraph()
{
    record.enabled = !isDrawnMuted();
    parts.controls.pull();
    pushTargets();
    publishStateToOwner();
}

void EQCurve3InternalEffect::setState (const juce::var& state)
{
    // The old width is kept because the whole record is replaced; layout work follows just when
    // the width differs. Unlike setExtraWidth, this does not publish here.
    const int before = record.vizExtraWidth;
    record = ThreeBandEQState::fromVar (state);
    afterStateRead();
    if (record.vizExtraWidth != before)
    {
        setPanelWidth (getPanelWidth());
        setSize (getPanelWidth(), getHeight());
        if (onLayoutChanged)
            onLayoutChanged();
    }
}

void EQCurve3InternalEffect::setExtraWidth (int width)
{
    width = juce::jlimit (0, 600, width);
    // An unchanged width stops here, so dragging the grip past a limit causes no repeated layout
    // or publishing.
    if (width == record.vizExtraWidth)
        return;
    record.vizExtraWidth = width;
    setPanelWidth (getPanelWidth());
    setSize (getPanelWidth(), getHeight());
    if (onLayoutChanged)
        onLayoutChanged();
    publishStateToOwner();
}

// Gives the graph the knobs' effective values in place of the record's, working on a copy so the
// record is untouched.
void EQCurve3InternalEffect::pushTargets()
{
    auto s = record;
    s.enabled = !isDrawnMuted();
    s.vizExtraWidth = 0;
    const auto& all = parts.controls.all();
    // Same order as the knob table in the constructor; a mismatch would draw one parameter as
    // another.
    float* fields[] = {&s.lowFreq,  &s.midFreq, &s.highFreq, &s.lowGain, &s.midGain,
                       &s.highGain, &s.lowQ,    &s.midQ,     &s.highQ};
    for (size_t i = 0; i < 9 && i < all.size(); ++i)
        *fields[i] = (float)all[i]->knob->getEffectiveValue();
    graph.setBands (s);
}

// Ends with pushTargets so that a changed mute state also reaches the graph.
void EQCurve3InternalEffect::applyPanelRules()
{
    const bool shown = !isCollapsed();
    resizeHandle.setVisible (shown);
    for (auto& i : icons)
        i->setVisible (shown);
    pushTargets();
}

void EQCurve3InternalEffect::layoutBody (juce::Rectangle<int> body)
{
    resizeHandle.setBounds (Virodad::rightEdgeGripBounds (body));
    resizeHandle.toFront (false);
    auto area = body;
    // Takes no more than what is left, so in a low panel the last rows shrink to nothing and never
    // get a negative height.
    auto take = [&area] (int h) { return area.removeFromTop (juce::jmax (0, juce::jmin (h, area.getHeight()))); };
    take (4);
    const int remaining = area.getHeight();
    // Below the graph, 151 px are needed: 2 + 14 + 1 + 3 * 44 + 2 * 1. With 296 px left the graph
    // gets 145; with 196 it keeps its minimum of 80 and the bottom knob row is squeezed to 9.
    const auto g = take (juce::jmin (remaining, juce::jmax (remaining - 151, 80)));
    graph.setBounds (g.getX() + 2, g.getY(), juce::jmax (0, g.getWidth() - 4), g.getHeight());
    take (2);
    const int w = body.getWidth(), third = w / 3;
    // The last column takes the rounding remainder: a width of 280 splits into 93, 93 and 94.
    auto column = [&] (juce::Rectangle<int> row, int i) {
        return juce::Rectangle<int> (row.getX() + i * third, row.getY(), i < 2 ? third : w - 2 * third,
                                     row.getHeight());
    };
    const auto iconRow = take (14);
    for (int i = 0; i < 3; ++i)
        icons[(size_t)i]->setBounds (column (iconRow, i));
    take (1);
    // The grid below indexes nine knobs without a check, row by row: frequency, gain, Q.
    const auto& all = parts.controls.all();
    for (int r = 0; r < 3; ++r)
    {
        const auto row = take (44);
        for (int i = 0; i < 3; ++i)
        {
            const auto cell = column (row, i);
            all[(size_t)(r * 3 + i)]->label->setBounds ({}); // the icons and the tooltips name the knobs
            all[(size_t)(r * 3 + i)]->knob->setBounds (
                cell.withSizeKeepingCentre (juce::jmin (cell.getWidth(), 56), row.getHeight()));
        }
        if (r < 2)
            take (1);
    }
}

void EQCurve3InternalEffect::paint (juce::Graphics& g)
{
    AudioRecordEditor::paint (g);
}

// Built on the first call and shared afterwards; the reference is mutable, so a change is seen by
// every later caller. Six colours repeat to fill twelve places, so entry 6 equals entry 0.
std::array<juce::Colour, 12>& eq3SpectrumColours()
{
    static std::array<juce::Colour, 12> table = []
    {
        const juce::uint32 six[] = {0xff2696ce, 0xff3d6dc7, 0xff553ac0, 0xff7d29b3, 0xffa519a5, 0xffc910a5};
        std::array<juce::Colour, 12> t;
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = juce::Colour (six[i % 6]);
        return t;
    }();
    return table;
}
