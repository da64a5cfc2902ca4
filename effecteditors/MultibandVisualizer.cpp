/*
 * Draws the bands of a multiband dynamics effect over a logarithmic frequency axis and turns mouse
 * gestures and menus into band edits. Painting and hit testing read displayState, while edits go
 * into workingState and reach the owner through callbacks. The picture is built lazily in stages:
 * crossover responses, then the static and region curves, then the live curves that follow the
 * meters, each stage summing what the one before it stored. rebuildResponse therefore has to run
 * before any curve is computed, and paintPicture keeps that order. Band indices need not follow
 * frequency, because new bands are appended, so neighbours are looked up by their edges.
 */
#include "effecteditors/MultibandVisualizer.h"

#include "effecteditors/EQBandDrawing.h"
#include "effecteditors/EQBandValueInputPopup.h"
#include "effecteditors/VisualizerLook.h"
#include "effects/dsp/CrossoverFilterKernel.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/FrequencyGrid.h"
#include "widgets/KnobValueText.h"

#include <cmath>

namespace
{
// A third of an octave as a frequency ratio, about 1.26. It is the narrowest band the edits here
// aim for: a low edge of 1000 Hz needs a high edge of about 1260 Hz.
const float third = std::pow (2.0f, 1.0f / 3.0f);

MultibandDspConfig configOf (const MultibandState& s)
{
    MultibandDspConfig c;
    c.enabled = s.enabled;
    c.numBands = s.numBands;
    c.mode = s.mode;
    c.bands = s.bands;
    return c;
}

// Decides whether the drawn curves are stale, so it compares the values that shape them and leaves
// out attack and release, which move no curve. Slots from numBands upwards are not compared, since
// removing a band leaves old values there. A new field that changes a curve must be added here
// too.
bool sameBands (const MultibandState& a, const MultibandState& b)
{
    if (a.numBands != b.numBands || a.enabled != b.enabled)
        return false;
    for (int i = 0; i < a.numBands; ++i)
    {
        const auto &x = a.bands[(size_t) i], &y = b.bands[(size_t) i];
        if (x.enabled != y.enabled || x.low != y.low || x.high != y.high || x.threshold != y.threshold
            || x.ratio != y.ratio || x.knee != y.knee || x.range != y.range || x.makeup != y.makeup)
            return false;
    }
    return true;
}

// The crossover responses follow the edges, the band count and the mode only.
bool sameCrossover (const MultibandState& a, const MultibandState& b)
{
    if (a.numBands != b.numBands || a.mode != b.mode)
        return false;
    for (int i = 0; i < a.numBands; ++i)
        if (a.bands[(size_t) i].low != b.bands[(size_t) i].low || a.bands[(size_t) i].high != b.bands[(size_t) i].high)
            return false;
    return true;
}

// A rectangle from x0 to x1 over whole rows, its two edge columns covered by the share of
// them it takes (a band's tint ends where its edge is, not on the nearest pixel).
void fillColumns (Virodad::PolylineRaster& raster, const Virodad::PolylineRaster::Target& t, float x0, float x1, float top,
                  float height, juce::Colour c)
{
    // Works in device pixels, while the callers pass logical units. The negated tests also turn
    // away NaN, which would otherwise reach the integer casts below.
    const float s = t.scale, left = x0 * s, right = x1 * s;
    if (!(s > 0.0f) || !(right > left))
        return;
    // Takes whole device columns and divides by the scale again, because the raster target expects
    // logical coordinates. Both gradient ends get the same colour, which makes it a flat fill.
    auto fill = [&] (int from, int to, juce::Colour colour) {
        if (to > from && colour.getAlpha() > 0)
            raster.fillGradient (t, {(float) from / s, top, (float) (to - from) / s, height}, colour, 0.0f, colour, 0.0f);
    };
    // The columns covered completely. From 10.25 to 14.5 they are 11 to 13, and columns 10 and 14
    // get 0.75 and 0.5 of the alpha below.
    const int inner0 = (int) std::ceil (left), inner1 = (int) std::floor (right);
    // Both edges fall inside one column, so ceil passes floor. From 10.2 to 10.7 the bounds are 11
    // and 10, and column 10 is filled once with half the alpha.
    if (inner1 < inner0)
        return fill (inner1, inner0, c.withMultipliedAlpha (right - left));
    fill (inner0, inner1, c);
    if (left < (float) inner0)
        fill (inner0 - 1, inner0, c.withMultipliedAlpha ((float) inner0 - left));
    if (right > (float) inner1)
        fill (inner1, inner1 + 1, c.withMultipliedAlpha (right - (float) inner1));
}

juce::String frequencyText (double f)
{
    return f >= 1000.0 ? Virodad::formatCompactNumber (f / 1000.0) + " kHz" : juce::String (juce::roundToInt (f)) + " Hz";
}
} // namespace

// The component takes the clicks itself and lets none through to child components, so every
// gesture arrives at the handlers below.
MultibandVisualizer::MultibandVisualizer() : EditorVisualizer (0)
{
    setInterceptsMouseClicks (true, false);
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
}

// The area inside a one pixel border, less 22 px on the left for the dB labels and 13 px at the
// bottom for the frequency labels. A 616 by 200 component gives a plot at (23, 1) of 592 by 185.
// The jmin and jmax calls shrink the margins when the component is smaller than they are.
juce::Rectangle<float> MultibandVisualizer::getPlot() const noexcept
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float m = juce::jmin (22.0f, w - 2.0f), inner = juce::jmax (h - 2.0f, 0.0f);
    return {1.0f + m, 1.0f, juce::jmax (w - 2.0f, 0.0f) - m, inner - juce::jmin (13.0f, inner)};
}

// The axis runs from 20 Hz to 20 kHz, a ratio of 1000, so 200 Hz lies a third of the way across.
// The frequency must be above zero for the logarithm, and the result is not clamped to the plot.
float MultibandVisualizer::xOf (double f) const noexcept
{
    const auto p = getPlot();
    return p.getX() + p.getWidth() * (float) (std::log (f / 20.0) / std::log (1000.0));
}

// The inverse of xOf. Positions outside the plot give frequencies below 20 Hz or above 20 kHz, so
// a caller that stores the result has to limit it. The width is held at 1 or more to avoid
// dividing by zero.
double MultibandVisualizer::frequencyAt (float x) const noexcept
{
    const auto p = getPlot();
    return 20.0 * std::pow (1000.0, (double) (x - p.getX()) / juce::jmax (1.0f, p.getWidth()));
}

// The plot spans 48 dB, from -36 at the bottom to +12 at the top, which puts 0 dB a quarter of the
// way down. Values beyond the range stick to the border, so curves stay inside the plot.
float MultibandVisualizer::yOf (float db) const noexcept
{
    const auto p = getPlot();
    return juce::jlimit (p.getY(), p.getBottom(), p.getBottom() - (db + 36.0f) / 48.0f * p.getHeight());
}

// The numbered tag sits 3 px right of the low edge and is pulled back from the right border so
// that its 18 px still fit. The 20.002 Hz test treats an edge at the bottom of the range as the
// plot's left side despite float rounding; the other drawing code and hitTest use the same limit.
juce::Rectangle<float> MultibandVisualizer::badgeOf (int band) const noexcept
{
    const auto p = getPlot();
    const auto low = displayState.bands[(size_t) band].low;
    const float xLow = low <= 20.002f ? p.getX() : xOf (low);
    const float xb = xLow + 3.0f < p.getX() + 2.0f ? p.getX() + 2.0f : juce::jmin (xLow + 3.0f, p.getRight() - 20.0f);
    return {xb, p.getY() + 3.0f, 18.0f, 13.0f};
}

// Only marks the response as stale. The work happens in the next paint, where the differing
// cachedRate also makes rebuildResponse recompute the crossover instead of taking its shortcut.
void MultibandVisualizer::setSampleRate (double rate)
{
    if (!(rate > 0.0) || rate == sampleRate)
        return;
    sampleRate = rate;
    responseValid = false;
    repaint();
}

// Expects six values, positive meaning reduction, since they are later subtracted from the makeup
// gain. The values are stored on each call, but the live curves are dropped and a repaint is
// requested only when some band moved by more than 0.05 dB since the previous call, which spares
// redraws while the meters rest.
void MultibandVisualizer::setBandMeters (const float* reduction)
{
    bool moved = false;
    for (size_t i = 0; i < 6; ++i)
        if (std::abs (reduction[i] - reductionDb[i]) > 0.05f)
            moved = true;
    std::copy (reduction, reduction + 6, reductionDb.begin());
    if (moved)
    {
        liveValid = false;
        repaint();
    }
}

// The early return also ends the loop that would arise if the callback's receiver selected the
// same band again. For that to work the field has to be set before the callback runs. The index is
// not checked here.
void MultibandVisualizer::selectBand (int band)
{
    if (band == selectedBand)
        return;
    selectedBand = band;
    repaint();
    if (onSelectedBandChanged)
        onSelectedBandChanged (band);
}

// Needed after the band count drops. With band index 2 selected and two bands left, the selection
// moves to 1. With no bands left it becomes 0, not -1, so code using it still has to check the
// count.
void MultibandVisualizer::clampSelectedBand()
{
    const int clamped = juce::jlimit (0, juce::jmax (workingState.numBands - 1, 0), selectedBand);
    if (clamped == selectedBand)
        return;
    selectedBand = clamped;
    repaint();
    if (onSelectedBandChanged)
        onSelectedBandChanged (clamped);
}

void MultibandVisualizer::rebuildResponse (juce::Rectangle<float> plot)
{
    // When only thresholds, gains or similar values changed, the stored filter responses still
    // hold and just the curves are redone. This relies on cachedState describing the last build,
    // which rebuildPaths records.
    if (crossoverBuilt && sameCrossover (cachedState, displayState) && cachedPlot == plot && cachedRate == sampleRate)
        return rebuildPaths();
    // One point about every 2 px, both ends included: a 592 px plot gets 297 points. The minimum
    // of two keeps the divisions by n - 1 below valid.
    const int n = juce::jmax (2, (int) std::floor (plot.getWidth() / 2.0f) + 1);
    pointX.assign ((size_t) n, 0.0f);
    residual.assign ((size_t) n, 0.0f);
    for (auto& r : bandResponse)
        r.assign ((size_t) n, 0.0f);
    // The layout cuts the spectrum at splitCount frequencies, which leaves splitCount + 1
    // segments. That is why the inner loop below runs up to and including splitCount.
    const auto layout = buildCrossoverLayout (configOf (displayState), sampleRate);
    std::array<CrossoverFilterKernel, CrossoverLayout::maxSplits> filters;
    // Each split filter needs its rate and frequency set before its coefficients are computed, and
    // the coefficients before any response is read from it.
    for (int s = 0; s < layout.splitCount; ++s)
    {
        filters[(size_t) s].prepare (sampleRate);
        filters[(size_t) s].setFrequency (layout.splitHz[(size_t) s]);
        filters[(size_t) s].updateCoefficients();
    }
    float segments[CrossoverLayout::maxSegments];
    for (int k = 0; k < n; ++k)
    {
        pointX[(size_t) k] = plot.getX() + (float) k * plot.getWidth() / (float) (n - 1);
        // The point's frequency comes from the same logarithmic mapping as xOf, so the curves line
        // up with the edges and the grid.
        const float f = 20.0f * std::pow (1000.0f, (float) k / (float) (n - 1));
        computeSegmentResponses (layout, filters, f, segments);
        for (int s = 0; s <= layout.splitCount; ++s)
        {
            // A segment belongs either to a band or to a gap between bands. Gaps add up in
            // residual, which no band gain touches, so frequencies outside the bands keep their
            // level. The responses are accumulated with +=, which is why the arrays were zeroed
            // above.
            const int b = layout.segmentBand[(size_t) s];
            if (b >= 0 && b < displayState.numBands)
                bandResponse[(size_t) b][(size_t) k] += segments[s];
            else
                residual[(size_t) k] += segments[s];
        }
    }
    ++crossoverBuilds;
    // Until this is set, the shortcut at the top must not be taken, because the cached state has
    // no responses behind it.
    crossoverBuilt = true;
    cachedPlot = plot;
    cachedRate = sampleRate;
    rebuildPaths();
}

// Builds the static curve, which holds makeup gain only, and for each enabled band a second curve
// showing how far that band can be pushed down. The area between the two is the tint
// paintBandLayer draws. It reads pointX, residual and bandResponse, so those must already match
// displayState's edges.
void MultibandVisualizer::rebuildPaths()
{
    std::array<float, 6> gains{};
    // A disabled band counts as 0 dB rather than silence, since its part of the signal still adds
    // to the sum.
    for (int b = 0; b < displayState.numBands; ++b)
        gains[(size_t) b] = displayState.bands[(size_t) b].enabled ? displayState.bands[(size_t) b].makeup : 0.0f;
    responsePoints (gains, staticPoints);
    staticPath = pathThrough (staticPoints);
    // Runs over all six slots, not just the bands in use, so that curves of removed or disabled
    // bands are emptied.
    for (int j = 0; j < 6; ++j)
    {
        regionCurves[(size_t) j].clear();
        if (j >= displayState.numBands || !displayState.bands[(size_t) j].enabled)
            continue;
        const auto& band = displayState.bands[(size_t) j];
        // o is how far a 0 dB signal lies above the threshold, and k is the knee width. Both are
        // limited first, so out of range state cannot distort the curve.
        const float o = -juce::jlimit (-60.0f, 0.0f, band.threshold), k = juce::jlimit (0.0f, 24.0f, band.knee);
        const float r = juce::jlimit (1.0f, 20.0f, band.ratio), s = 1.0f - 1.0f / r;
        // Reduction for a 0 dB signal. Above the knee it is o * (1 - 1 / ratio): threshold -20 and
        // ratio 4 give 20 * 0.75 = 15 dB. Inside the knee a parabola takes over: threshold -2,
        // knee 6 and ratio 4 give 25 * 0.75 / 12, about 1.56 dB. The two meet at o = k / 2, and
        // the first case takes k = 0, so the division never sees zero.
        const float a = (o >= k / 2.0f || k == 0.0f) ? o * s : (o + k / 2.0f) * (o + k / 2.0f) * s / (2.0f * k);
        auto reduced = gains;
        // Range is stored as a negative dB value and caps the reduction. With 15 dB computed and a
        // range of -12, the band drops by 12 dB from its makeup gain.
        reduced[(size_t) j] = band.makeup - juce::jmin (-juce::jlimit (-60.0f, 0.0f, band.range), a);
        responsePoints (reduced, regionCurves[(size_t) j]);
    }
    cachedState = displayState;
    responseValid = true;
    // The live curves were summed from the old responses and gains, so they have to be redone even
    // if the meters have not moved.
    liveValid = false;
    ++responseBuilds;
}

// Adds the bands as linear amplitudes, since dB values cannot be summed. Where two bands each
// contribute 0.5 and their gains are 0 and -12 dB, the sum is 0.5 + 0.5 * 0.251 = 0.626, or about
// -4.1 dB. The output gets one point per entry of pointX, so two curves made from the same build
// match index by index.
void MultibandVisualizer::responsePoints (const std::array<float, 6>& gains, std::vector<juce::Point<float>>& out) const
{
    out.resize (pointX.size());
    std::array<double, 6> linear{};
    for (int b = 0; b < displayState.numBands; ++b)
        linear[(size_t) b] = std::pow (10.0, gains[(size_t) b] / 20.0);
    for (size_t k = 0; k < pointX.size(); ++k)
    {
        double sum = residual[k];
        for (int b = 0; b < displayState.numBands; ++b)
            sum += linear[(size_t) b] * bandResponse[(size_t) b][k];
        // The floor of 0.000001 is -120 dB and keeps the logarithm away from zero and from
        // negative sums.
        const float db = (float) juce::jmax (-120.0, 20.0 * std::log10 (juce::jmax (sum, 0.000001)));
        out[k] = {pointX[k], yOf (db)};
    }
}

// Brings the live curves up to date if the meters or the static curves changed, and tells whether
// any enabled band is reducing by more than 0.05 dB. The answer is worked out on each call,
// outside the cached part.
bool MultibandVisualizer::updateLiveReduction()
{
    if (!liveValid)
    {
        std::array<float, 6> live{}, statics{};
        for (int b = 0; b < displayState.numBands; ++b)
        {
            const auto& band = displayState.bands[(size_t) b];
            live[(size_t) b] = band.enabled ? band.makeup - reductionDb[(size_t) b] : 0.0f;
            statics[(size_t) b] = band.enabled ? band.makeup : 0.0f;
        }
        responsePoints (live, livePoints);
        livePath = pathThrough (livePoints);
        for (int j = 0; j < 6; ++j)
        {
            liveRegionCurves[(size_t) j].clear();
            if (j >= displayState.numBands || !displayState.bands[(size_t) j].enabled || reductionDb[(size_t) j] <= 0.05f)
                continue;
            // Only band j takes its live gain here and the others keep their static ones. Its
            // region then shows its own reduction alone, while livePath shows the effect of all
            // bands together.
            auto gains = statics;
            gains[(size_t) j] = live[(size_t) j];
            responsePoints (gains, liveRegionCurves[(size_t) j]);
        }
        liveValid = true;
    }
    for (int i = 0; i < displayState.numBands; ++i)
        if (displayState.bands[(size_t) i].enabled && reductionDb[(size_t) i] > 0.05f)
            return true;
    return false;
}

juce::Path MultibandVisualizer::pathThrough (const std::vector<juce::Point<float>>& points)
{
    juce::Path p;
    // Room for three floats per point, one marker and two coordinates, so the path does not grow
    // step by step. An empty point list gives an empty path.
    p.preallocateSpace ((int) points.size() * 3 + 3);
    for (size_t k = 0; k < points.size(); ++k)
    {
        if (k == 0)
            p.startNewSubPath (points[k]);
        else
            p.lineTo (points[k]);
    }
    return p;
}

void MultibandVisualizer::paintBackdrop (juce::Graphics& g)
{
    const auto plot = getPlot();
    Virodad::fillThemedPanel (g, plot, 3.0f);
    if (plot.getWidth() < 4.0f || plot.getHeight() < 4.0f)
        return;
    const auto labelColour = VisualizerLook::labelColour.brighter (0.3f);
    g.setFont (juce::Font (10.0f));
    for (int db : {12, 0, -12, -24, -36})
    {
        const float y = yOf ((float) db);
        g.setColour (db == 0 ? juce::Colour (0xff383838) : VisualizerLook::gridColour);
        g.drawHorizontalLine ((int) y, plot.getX() + 1.0f, plot.getRight() - 1.0f);
        g.setColour (labelColour);
        // Centres the label on its line but keeps it within the component. At the +12 line, which
        // runs along the plot's top, the centred position would be 5.5 px too high, so it is moved
        // down to the plot's upper edge.
        const float top = juce::jlimit (plot.getY(), juce::jmax (plot.getY(), (float) getHeight() - 12.0f), y - 5.5f);
        g.drawText ((db > 0 ? "+" : "") + juce::String (db), juce::Rectangle<float> (1.0f, top, 20.0f, 11.0f),
                    juce::Justification::centredRight, false);
    }
    Virodad::drawFrequencyGrid (g, plot, VisualizerLook::gridColour, labelColour, 20.0, 20000.0, 11.0f, {}, false, 24.0f, true);
}

// Composes one frame: cached backdrop, spectrum and band fills go into an image, then lines,
// badges and text are drawn over it with the graphics context. Rebuilding happens here, so the
// setters only have to clear flags and ask for a repaint.
void MultibandVisualizer::paintPicture (juce::Graphics& g)
{
    const auto plot = getPlot();
    // The images are made in physical pixels to stay sharp on scaled displays. A component of 616
    // by 200 at a scale of 1.5 gets a 924 by 300 backdrop, and a change of size or scale makes a
    // new one.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int bw = juce::roundToInt ((float) getWidth() * scale), bh = juce::roundToInt ((float) getHeight() * scale);
    if (!backdrop.isValid() || backdrop.getWidth() != bw || backdrop.getHeight() != bh)
    {
        // Opaque, so that each frame copies it instead of blending it; the few corner
        // pixels outside the rounded panel take the rack's mid colour.
        backdrop = juce::Image (juce::Image::RGB, juce::jmax (1, bw), juce::jmax (1, bh), false);
        juce::Graphics bg (backdrop);
        const auto& rack = ThemePalette::instance().rack;
        bg.fillAll (rack.top.interpolatedWith (rack.bottom, 0.5f));
        // Lets paintBackdrop draw in logical coordinates. It is added after fillAll, which covers
        // the whole image regardless.
        bg.addTransform (juce::AffineTransform::scale (scale));
        paintBackdrop (bg);
        ++backdropBuilds;
    }
    const bool bandsShown = displayState.enabled && displayState.numBands > 0 && plot.getWidth() >= 4.0f && plot.getHeight() >= 4.0f;
    // Has to come before updateLiveReduction below, which sums the arrays built here. Plot and
    // rate are compared as well, so a resize rebuilds without anyone clearing responseValid.
    if (bandsShown && (!responseValid || !sameBands (cachedState, displayState) || cachedPlot != plot || cachedRate != sampleRate))
        rebuildResponse (plot);
    const bool spectrumShown = displayState.enabled && spectrumHeld && plot.getWidth() >= 4.0f && plot.getHeight() >= 4.0f;
    // The short circuit keeps updateLiveReduction from running when no bands are shown and the
    // response may not match displayState.
    const bool reducing = bandsShown && updateLiveReduction();
    // The spectrum lies under the bands: each frame starts from the backdrop, draws the spectrum,
    // then each band's tint, potential and live reduction region in band order (the curves,
    // edges and badges go over the picture below).
    const juce::Image* picture = &backdrop;
    if (spectrumShown || bandsShown)
    {
        // Draws into a copy, so the backdrop can be reused for the next frame.
        Virodad::copyImagePixels (backdrop, frame);
        picture = &frame;
        const Virodad::PolylineRaster::Target target{&frame, {}, frame.getBounds(), scale};
        if (spectrumShown)
        {
            // The spectrum's area is copied from the backdrop under the whole gradient, which
            // takes the theme's accent: a theme change paints it again.
            const auto generation = ThemePalette::instance().generation;
            // backdropBuilds serves as a version number: a new backdrop, whether from a resize or
            // a new scale, makes the filled copy outdated just as a theme change does.
            if (filledFor != backdropBuilds || filledGeneration != generation)
            {
                filledFor = backdropBuilds;
                filledGeneration = generation;
                Virodad::copyImagePixels (backdrop, backdropFilled);
                fillSpectrumArea (raster, {&backdropFilled, {}, backdropFilled.getBounds(), scale}, plot);
                ++filledBuilds;
            }
            drawSpectrumBins (spectrum.data(), true, raster, target, &backdropFilled, plot, sampleRate);
        }
        if (bandsShown)
            paintBandLayer (target, plot);
    }
    // At a scale of 1 the image maps pixel for pixel and needs no resampling. Otherwise it is
    // fitted to the logical bounds, which brings it back to its physical size on screen.
    if (scale == 1.0f)
        g.drawImageAt (*picture, 0, 0);
    else
        g.drawImage (*picture, getLocalBounds().toFloat());
    if (plot.getWidth() < 4.0f || plot.getHeight() < 4.0f)
        return;
    // Returns before the curves, badges, readout and solo tag, so a bypassed panel shows only the
    // backdrop and this word.
    if (!displayState.enabled)
    {
        g.setColour (juce::Colour (0xff666666));
        g.setFont (juce::Font (12.0f));
        g.drawFittedText ("Bypassed", plot.toNearestInt(), juce::Justification::centred, 1);
        return;
    }
    const auto primary = ThemePalette::instance().accent.primary;
    if (displayState.numBands == 0)
    {
        g.setColour (juce::Colour (0xff8a8a8a));
        g.setFont (juce::Font (11.0f));
        g.drawFittedText ("Double-click to add a band", plot.toNearestInt(), juce::Justification::centred, 1);
    }
    else
    {
        g.setColour (primary.withSaturation (primary.getSaturation() * 0.25f).withAlpha (0.75f));
        g.strokePath (staticPath, juce::PathStrokeType (1.2f));
        if (reducing)
        {
            g.setColour (primary);
            g.strokePath (livePath, juce::PathStrokeType (1.8f));
        }
        for (int i = 0; i < displayState.numBands; ++i)
        {
            const auto& b = displayState.bands[(size_t) i];
            const auto c = eqBandColour (i);
            const float e = b.enabled ? 1.0f : 0.35f;
            auto edge = [&] (float hz, int part) {
                // An edge is highlighted for either hover or drag. The drag test keeps it lit when
                // the pointer runs ahead of an edge that has hit its limit.
                const bool lit = (hoveredBand == i && hoverPart == part) || (dragBand == i && dragPart == part);
                g.setColour (c.withAlpha ((lit ? 0.95f : 0.55f) * e));
                g.drawLine (xOf (hz), plot.getY() + 1.0f, xOf (hz), plot.getBottom() - 1.0f, lit ? 2.0f : 1.2f);
            };
            // Edges at the ends of the range get no line, matching hitTest, which does not let
            // them be grabbed.
            if (b.low > 20.002f)
                edge (b.low, 2);
            if (b.high < 19998.0f)
                edge (b.high, 3);
            const auto badge = badgeOf (i);
            g.setColour (c.withAlpha (e));
            g.fillRoundedRectangle (badge, 3.0f);
            if (i == selectedBand)
            {
                g.setColour (juce::Colours::white.withAlpha (0.85f * e));
                g.drawRoundedRectangle (badge.expanded (1.5f), 4.0f, 1.1f);
            }
            g.setColour (juce::Colours::black.withAlpha (e));
            g.setFont (juce::Font (10.0f, juce::Font::bold));
            g.drawText (juce::String (i + 1), badge, juce::Justification::centred, false);
            if (b.enabled && reductionDb[(size_t) i] > 0.05f)
            {
                g.setColour (c.brighter (0.4f).withAlpha (0.95f));
                g.setFont (juce::Font (9.0f));
                g.drawText ("-" + juce::String (reductionDb[(size_t) i], 1) + " dB",
                            juce::Rectangle<float> (badge.getX() + 21.0f, plot.getY() + 3.0f, 46.0f, 13.0f),
                            juce::Justification::centredLeft, false);
            }
        }
    }
    // The dragged band wins over the hovered one, so the readout does not jump to a neighbour
    // during a drag. The range checks also cover an index left over from a band that has since
    // been removed.
    const int shown = juce::isPositiveAndBelow (dragBand, displayState.numBands) ? dragBand
                      : juce::isPositiveAndBelow (hoveredBand, displayState.numBands) ? hoveredBand : -1;
    juce::String info;
    if (shown >= 0)
    {
        const auto& b = displayState.bands[(size_t) shown];
        info = "Band " + juce::String (shown + 1) + "  " + frequencyText (b.low) + " - " + frequencyText (b.high) + "   THR "
               + juce::String (b.threshold, 1) + " dB   " + juce::String (b.ratio, 1) + ":1";
        if (reductionDb[(size_t) shown] > 0.05f)
            info << "   GR " << juce::String (-reductionDb[(size_t) shown], 1) << " dB";
    }
    else if (mouseX >= plot.getX() && mouseX <= plot.getRight() && dragBand < 0)
    {
        info = frequencyText (frequencyAt (mouseX));
        g.setColour (juce::Colour (0xffb0b8c0).withAlpha (0.35f));
        g.drawVerticalLine ((int) mouseX, plot.getY() + 1.0f, plot.getBottom() - 1.0f);
    }
    if (info.isNotEmpty())
    {
        g.setColour (juce::Colour (0xffdddddd));
        g.setFont (juce::Font (10.0f));
        g.drawText (info, juce::Rectangle<float> (plot.getX(), plot.getY() + 18.0f, plot.getWidth(), 14.0f), juce::Justification::centred, false);
    }
    if (juce::isPositiveAndBelow (soloBand, displayState.numBands))
    {
        g.setColour (eqBandColour (soloBand).withAlpha (0.95f));
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.drawText ("SOLO", juce::Rectangle<int> ((int) plot.getRight() - 76, (int) plot.getY() + 2, 40, 12),
                    juce::Justification::centredRight, false);
    }
}

// Lays down three fills per band, from faint to strong: the whole band, the reduction it could
// reach, and the reduction it has now. Disabled bands have an empty region curve and are tinted at
// 35 percent.
void MultibandVisualizer::paintBandLayer (const Virodad::PolylineRaster::Target& target, juce::Rectangle<float> plot)
{
    for (int i = 0; i < displayState.numBands; ++i)
    {
        const auto& b = displayState.bands[(size_t) i];
        const float e = b.enabled ? 1.0f : 0.35f;
        const auto c = eqBandColour (i);
        const float x0 = b.low <= 20.002f ? plot.getX() : xOf (b.low), x1 = b.high >= 19998.0f ? plot.getRight() : xOf (b.high);
        fillColumns (raster, target, x0, x1, plot.getY() + 1.0f, plot.getHeight() - 2.0f,
                     c.withAlpha ((i == selectedBand ? 0.09f : 0.05f) * e));
        const auto& curve = regionCurves[(size_t) i];
        raster.fillBetween (target, staticPoints.data(), (int) staticPoints.size(), curve.data(), (int) curve.size(),
                            c.withAlpha (0.16f * e));
        if (b.enabled && reductionDb[(size_t) i] > 0.05f)
            raster.fillBetween (target, staticPoints.data(), (int) staticPoints.size(), liveRegionCurves[(size_t) i].data(),
                                (int) liveRegionCurves[(size_t) i].size(), c.withAlpha (0.42f));
    }
}

// Part is 1 for the body, 2 for the low edge and 3 for the high edge. Edges of all bands are tried
// first, within 5 px, so a body cannot hide an edge near it. Where two bands touch, the one with
// the lower index wins: with band 0 at 200 to 1000 Hz and band 1 at 1000 to 4000, a click at 1000
// gives band 0, part 3.
MultibandVisualizer::Hit MultibandVisualizer::hitTest (juce::Point<float> p) const
{
    if (!getPlot().contains (p))
        return {};
    for (int i = 0; i < displayState.numBands; ++i)
    {
        const auto& b = displayState.bands[(size_t) i];
        if (b.low > 20.002f && std::abs (p.x - xOf (b.low)) <= 5.0f)
            return {i, 2};
        if (b.high < 19998.0f && std::abs (p.x - xOf (b.high)) <= 5.0f)
            return {i, 3};
    }
    for (int i = 0; i < displayState.numBands; ++i)
    {
        const auto& b = displayState.bands[(size_t) i];
        const float x0 = b.low <= 20.002f ? getPlot().getX() : xOf (b.low), x1 = b.high >= 19998.0f ? getPlot().getRight() : xOf (b.high);
        if (p.x >= x0 && p.x <= x1)
            return {i, 1};
    }
    return {};
}

void MultibandVisualizer::mouseMove (const juce::MouseEvent& e)
{
    mouseX = e.position.x;
    if (displayState.enabled)
    {
        const auto h = hitTest (e.position);
        hoveredBand = h.band;
        hoverPart = h.part;
        setMouseCursor (h.part >= 2 ? juce::MouseCursor::LeftRightResizeCursor
                        : h.part == 1 ? juce::MouseCursor::NormalCursor : juce::MouseCursor::CrosshairCursor);
    }
    repaint();
}

void MultibandVisualizer::mouseExit (const juce::MouseEvent&)
{
    // Left of the plot, so the frequency readout and its vertical line disappear until the pointer
    // returns.
    mouseX = -1.0f;
    hoveredBand = -1;
    hoverPart = 0;
    repaint();
}

void MultibandVisualizer::mouseDown (const juce::MouseEvent& e)
{
    if (!displayState.enabled)
        return;
    const auto h = hitTest (e.position);
    // Handled before any drag state is set, so opening a menu cannot start a drag. A band is
    // selected first, so that its menu and the selection agree.
    if (e.mods.isPopupMenu())
    {
        if (h.band < 0)
            showAddBandMenu (frequencyAt (e.position.x));
        else
        {
            selectBand (h.band);
            showBandContextMenu (h.band, e.getScreenPosition());
        }
        return;
    }
    if (h.band < 0)
        return;
    selectBand (h.band);
    dragBand = h.band;
    dragPart = h.part;
    const auto& m = workingState.bands[(size_t) h.band];
    // A drag is computed from these starting values and the total mouse movement, not step by
    // step, so limits hit on the way leave no offset behind.
    startLow = m.low, startHigh = m.high, startThreshold = m.threshold;
    startMouse = e.position;
    linkedBand = -1;
    // Looks for a band that shares the grabbed edge, within 0.1 percent, which is 1 Hz at 1000 Hz.
    // That neighbour's edge then moves along. Body drags skip the search, so there the neighbours
    // act as walls.
    for (int i = 0; i < workingState.numBands && linkedBand < 0 && h.part >= 2; ++i)
    {
        if (i == h.band)
            continue;
        const auto& o = workingState.bands[(size_t) i];
        if (h.part == 2 && std::abs (o.high - m.low) <= 0.001f * m.low)
            linkedBand = i;
        if (h.part == 3 && std::abs (o.low - m.high) <= 0.001f * m.high)
            linkedBand = i;
    }
    // The free space around the band, narrowed to the nearest band on each side. With 100 to 400,
    // 400 to 1000 and 2000 to 5000 Hz, dragging the middle body is limited to 400 and 2000. The
    // small tolerances count touching bands as neighbours despite rounding, and the linked band is
    // left out because it moves too.
    lowerLimit = 20.0f;
    upperLimit = 20000.0f;
    for (int i = 0; i < workingState.numBands; ++i)
    {
        if (i == h.band || i == linkedBand)
            continue;
        const auto& o = workingState.bands[(size_t) i];
        if (o.high <= m.low * 1.0001f)
            lowerLimit = juce::jmax (lowerLimit, o.high);
        if (o.low >= m.high * 0.9999f)
            upperLimit = juce::jmin (upperLimit, o.low);
    }
    // Solo lasts as long as the button is held; mouseUp sends -1 to end it. The drag goes on as
    // usual meanwhile.
    if (e.mods.isAltDown())
    {
        soloBand = h.band;
        if (onSoloBand)
            onSoloBand (h.band);
    }
    repaint();
}

void MultibandVisualizer::mouseDrag (const juce::MouseEvent& e)
{
    // The state can change while the button is down, so the band index is checked again on each
    // move.
    if (!displayState.enabled || !juce::isPositiveAndBelow (dragBand, workingState.numBands))
        return;
    auto& b = workingState.bands[(size_t) dragBand];
    const auto plot = getPlot();
    if (dragPart == 1)
    {
        // Moving the body multiplies both edges by one factor, which keeps the band's width in
        // octaves.
        const double f0 = frequencyAt (startMouse.x), f1 = frequencyAt (e.position.x);
        double q = f0 > 0.0 && f1 > 0.0 ? f1 / f0 : 1.0;
        // The factors at which each edge would meet its limit. A band of 500 to 1000 Hz between
        // 400 and 2000 may use 0.8 to 2, so a pull of 3 stops at 1000 to 2000. Ordering the pair
        // in the next line keeps jlimit's bounds valid.
        const double lo = juce::jmax (20.0f, lowerLimit) / startLow, hi = juce::jmin (20000.0f, upperLimit) / startHigh;
        q = juce::jlimit (juce::jmin (lo, hi), juce::jmax (lo, hi), q);
        b.low = juce::jlimit (20.0f, 20000.0f, (float) (startLow * q));
        b.high = juce::jlimit (20.0f, 20000.0f, (float) (startHigh * q));
        // Vertical movement sets the threshold on the scale yOf uses, 48 dB per plot height. In a
        // plot 185 px high, dragging down 37 px lowers it by 9.6 dB.
        const float t = juce::jlimit (-60.0f, 0.0f, startThreshold + (startMouse.y - e.position.y) * 48.0f / juce::jmax (plot.getHeight(), 1.0f));
        const bool thresholdMoved = t != b.threshold;
        b.threshold = t;
        const int band = dragBand;
        const float low = b.low, high = b.high;
        if (onBandEdgesChanged)
            onBandEdgesChanged (band, low, high);
        if (thresholdMoved && onThresholdChanged)
            onThresholdChanged (band, t);
    }
    else if (dragPart >= 2)
    {
        const float fx = juce::jlimit (20.0f, 20000.0f, (float) frequencyAt (e.position.x));
        auto* linked = juce::isPositiveAndBelow (linkedBand, workingState.numBands) ? &workingState.bands[(size_t) linkedBand] : nullptr;
        if (dragPart == 2)
        {
            // A linked neighbour must also stay a third of an octave wide. With the neighbour at
            // 200 to 1000 Hz and this band at 1000 to 4000, the shared edge can travel from about
            // 252 to 3175 Hz. Without a link, the nearest band's edge is the limit.
            const float below = linked != nullptr ? linked->low * third : lowerLimit, above = b.high / third;
            // The order matters if the two limits cross: the outer jmin lets this band's own
            // minimum width win. The high edge below does the same with jmax outermost.
            b.low = juce::jmin (juce::jmax (fx, below), above);
            if (linked != nullptr)
                linked->high = b.low;
        }
        else
        {
            const float below = b.low * third, above = linked != nullptr ? linked->high / third : upperLimit;
            b.high = juce::jmax (juce::jmin (fx, above), below);
            if (linked != nullptr)
                linked->low = b.high;
        }
        // The panel pushes its state back into the working copy from the first callback on.
        const int band = dragBand, neighbour = linked != nullptr ? linkedBand : -1;
        const float low = b.low, high = b.high;
        const float nLow = linked != nullptr ? linked->low : 0.0f, nHigh = linked != nullptr ? linked->high : 0.0f;
        if (onBandEdgesChanged)
        {
            onBandEdgesChanged (band, low, high);
            if (neighbour >= 0)
                onBandEdgesChanged (neighbour, nLow, nHigh);
        }
    }
    repaint();
}

void MultibandVisualizer::mouseUp (const juce::MouseEvent&)
{
    dragBand = -1;
    dragPart = 0;
    linkedBand = -1;
    if (soloBand >= 0)
    {
        soloBand = -1;
        if (onSoloBand)
            onSoloBand (-1);
    }
    repaint();
}

void MultibandVisualizer::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!displayState.enabled || !e.mods.isLeftButtonDown() || hitTest (e.position).band >= 0 || !getPlot().contains (e.position))
        return;
    addBandAt (frequencyAt (e.position.x));
}

void MultibandVisualizer::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w)
{
    if (!displayState.enabled || w.deltaY == 0.0f)
        return;
    const auto h = hitTest (e.position);
    if (h.band < 0)
        return;
    auto& b = workingState.bands[(size_t) h.band];
    // A wheel step of 0.25 changes the ratio by 0.5. At 1 or 20 further turning changes nothing,
    // and the next line then sends no callback.
    const float r = juce::jlimit (1.0f, 20.0f, b.ratio + 2.0f * w.deltaY);
    if (r == b.ratio)
        return;
    b.ratio = r;
    if (onRatioChanged)
        onRatioChanged (h.band, r);
    repaint();
}

// Finds room for a new band around a frequency, at most one octave wide. It first takes the free
// interval between the nearest edges, then centres the octave on the frequency and cuts it to that
// interval. In an interval of 900 to 5000 Hz, a click at 1000 gives 900 to about 1414. Returns
// false and leaves low and high untouched when the frequency is taken or the room is too small.
bool MultibandVisualizer::freeGapAt (double hz, float& low, float& high) const
{
    const float x = (float) hz;
    float above = 20000.0f, below = 20.0f;
    for (int i = 0; i < workingState.numBands; ++i)
    {
        const auto& b = workingState.bands[(size_t) i];
        if (b.low <= x && x <= b.high)
            return false;
        if (b.low >= x)
            above = juce::jmin (above, b.low);
        if (b.high <= x)
            below = juce::jmax (below, b.high);
    }
    // The exponent of 0.999 lets a gap of exactly a third of an octave pass when rounding makes it
    // slightly smaller.
    if (above / below < std::pow (third, 0.999f))
        return false;
    float h = juce::jmin (x * std::sqrt (2.0f), above), l = juce::jmax (x / std::sqrt (2.0f), below);
    // Matters for clicks in the margins, where the frequency lies off the axis. With no bands and
    // 15 Hz, h is 21.2 and l is 20, which is too narrow, so h is raised to about 25.2.
    if (h / l < third)
    {
        l = juce::jmax (h / third, below);
        if (h / l < third)
            h = juce::jmin (l * third, above);
    }
    if (h / l < std::pow (third, 0.999f))
        return false;
    low = juce::jlimit (20.0f, 20000.0f, l);
    high = juce::jlimit (20.0f, 20000.0f, h);
    return true;
}

// Repeats the count and gap checks, because a menu choice arrives later and the bands may have
// changed by then. The band goes into the first unused slot whatever its frequency, so existing
// indices stay valid.
void MultibandVisualizer::addBandAt (double hz)
{
    float low = 0.0f, high = 0.0f;
    if (workingState.numBands >= MultibandDspConfig::maxBands || !freeGapAt (hz, low, high))
        return;
    MultibandBandState band;
    band.low = low;
    band.high = high;
    workingState.bands[(size_t) workingState.numBands] = band;
    ++workingState.numBands;
    // The drawn state follows at once, so the new index is already in range for painting and hit
    // testing when the selection callback goes out.
    displayState = workingState;
    const int added = workingState.numBands - 1;
    if (added != selectedBand)
    {
        selectedBand = added;
        if (onSelectedBandChanged)
            onSelectedBandChanged (added);
    }
    commit();
}

void MultibandVisualizer::commit()
{
    if (onStateChanged)
        onStateChanged (workingState);
    repaint();
}

// The ids match showBandContextMenu: 1 to 9 open a value popup for parameter id - 1, 20 to 24 act
// on the band, and 100 upwards link parameter id - 100 to a controller. The menu answers
// asynchronously, hence the index check; 0 means it was dismissed.
void MultibandVisualizer::handleBandMenuResult (int band, int id)
{
    if (!juce::isPositiveAndBelow (band, workingState.numBands) || id == 0)
        return;
    auto& b = workingState.bands[(size_t) band];
    if (id >= 1 && id <= 9)
    {
        const int param = id - 1;
        const auto& inf = MultibandParams::info (param);
        showValuePopup (band, paramTitle (param), MultibandParams::get (b, param), inf.minimum, inf.maximum,
                        [this, band, param] (float v) { applyTypedValue (band, param, v); });
        return;
    }
    if (id >= 100 && id < 100 + MultibandParams::count)
    {
        if (onLinkToController)
            onLinkToController (band, id - 100);
        return;
    }
    switch (id)
    {
    case 20: b.enabled = !b.enabled; break;
    case 21: b.ext = !b.ext; break;
    case 23:
    {
        // Everything returns to its default except the two edges and the sidechain choice, so a
        // reset cannot make the band overlap its neighbours.
        MultibandBandState fresh;
        fresh.low = b.low, fresh.high = b.high, fresh.ext = b.ext;
        b = fresh;
        break;
    }
    case 24:
        // Closes the hole by moving later bands down: removing band 1 of four moves 2 and 3 to 1
        // and 2. The selected index stays where it is unless it is now past the end, which
        // clampSelectedBand corrects.
        for (int i = band; i + 1 < workingState.numBands; ++i)
            workingState.bands[(size_t) i] = workingState.bands[(size_t) i + 1];
        --workingState.numBands;
        displayState = workingState;
        clampSelectedBand();
        break;
    default: return;
    }
    commit();
}

// Runs when the popup is confirmed, by which time the band may be gone, so the index is checked
// again. Edges come first in the parameter order, which makes one comparison enough to pick them
// out.
void MultibandVisualizer::applyTypedValue (int band, int param, float v)
{
    if (!juce::isPositiveAndBelow (band, workingState.numBands))
        return;
    auto& b = workingState.bands[(size_t) band];
    if (param <= (int) MultibandParam::high)
    {
        // Unlike an edge drag, a typed edge does not push a touching neighbour along; that
        // neighbour's edge is the limit.
        float below = 20.0f, above = 20000.0f;
        for (int i = 0; i < workingState.numBands; ++i)
        {
            if (i == band)
                continue;
            const auto& o = workingState.bands[(size_t) i];
            if (o.high <= b.low * 1.0001f)
                below = juce::jmax (below, o.high);
            if (o.low >= b.high * 0.9999f)
                above = juce::jmin (above, o.low);
        }
        v = juce::jlimit (below, juce::jmax (below, above), v);
        // Keeps the minimum width against the band's other edge. For 500 to 1000 Hz, typing 900 as
        // the low edge gives about 794.
        v = param == (int) MultibandParam::low ? juce::jmin (v, b.high / third) : juce::jmax (v, b.low * third);
        v = juce::jlimit (20.0f, 20000.0f, v);
    }
    MultibandParams::set (b, param, v);
    commit();
}

void MultibandVisualizer::showValuePopup (int band, const juce::String& title, float value, float minimum, float maximum,
                                          std::function<void (float)> onValue)
{
    auto popup = std::make_unique<EQBandValueInputPopup> (value, minimum, maximum);
    popup->setName (title);
    // The popup runs on its own and may outlast this component, so its callback holds a safe
    // pointer that turns null when the visualizer is deleted.
    juce::Component::SafePointer<MultibandVisualizer> self (this);
    popup->onCommit = [self, onValue = std::move (onValue)] (float v) {
        if (self != nullptr && onValue)
            onValue (v);
    };
    juce::CallOutBox::launchAsynchronously (std::move (popup), localAreaToGlobal (badgeOf (band).toNearestInt()), nullptr);
}

juce::String MultibandVisualizer::paramTitle (int param)
{
    // The order must match the parameter indices, since menu ids and typed values both use the
    // same number.
    static const char* const titles[] = {"Low Edge", "High Edge", "Threshold", "Ratio", "Knee",
                                         "Attack", "Release", "Range", "Makeup", "Stereo Link"};
    return titles[juce::jlimit (0, MultibandParams::count - 1, param)];
}

void MultibandVisualizer::showBandContextMenu (int band, juce::Point<int> screen)
{
    const auto& b = workingState.bands[(size_t) band];
    juce::PopupMenu menu;
    // Stops at nine parameters, which leaves Stereo Link, index 9, out of the menu. Ids start at 1
    // because 0 stands for a dismissed menu.
    for (int p = 0; p < 9; ++p)
        menu.addItem (p + 1, "Set " + paramTitle (p) + "...");
    menu.addSeparator();
    menu.addItem (20, "Enabled", true, b.enabled);
    menu.addItem (21, "Detect from sidechain input", true, b.ext);
    menu.addItem (22, "Choose sidechain source...", onSidechainSourceRequested != nullptr);
    menu.addSeparator();
    menu.addItem (23, "Reset Band");
    menu.addItem (24, "Remove Band");
    menu.addSeparator();
    juce::PopupMenu links;
    for (auto p : {MultibandParam::threshold, MultibandParam::low, MultibandParam::high, MultibandParam::ratio,
                   MultibandParam::range, MultibandParam::makeup})
        links.addItem (100 + (int) p, "Link to Controller... (" + paramTitle ((int) p) + ")");
    menu.addSubMenu ("MIDI / Controller", links);
    menu.addSeparator();
    // A disabled entry that serves only as a hint, so its id needs no handler.
    menu.addItem (25, "Solo band: hold Alt on it", false);
    const juce::Rectangle<int> area (screen.x - 4, screen.y - 4, 8, 8);
    juce::Component::SafePointer<MultibandVisualizer> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (area), [self, band, area] (int id) {
        if (self == nullptr)
            return;
        // Handled here rather than with the other ids because the source menu needs the screen
        // area, so it can open where this one did.
        if (id == 22)
        {
            if (self->onSidechainSourceRequested)
                self->onSidechainSourceRequested (area);
            return;
        }
        self->handleBandMenuResult (band, id);
    });
}

void MultibandVisualizer::showAddBandMenu (double hz)
{
    float low = 0.0f, high = 0.0f;
    juce::PopupMenu menu;
    // The gap is looked up only to enable or grey out the entry, and the edges found are dropped.
    // addBandAt works them out again when the choice arrives.
    menu.addItem (1, "Add Band Here", workingState.numBands < MultibandDspConfig::maxBands && freeGapAt (hz, low, high));
    juce::Component::SafePointer<MultibandVisualizer> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [self, hz] (int id) {
        if (id == 1 && self != nullptr)
            self->addBandAt (hz);
    });
}
