/*
 * Draws the EQ graph and turns mouse, wheel and menu input into band edits. Two states run side by
 * side: displayState is what painting and hit testing read, while edits go into workingState and
 * out through the callbacks; displayState changes only when the owner hands both back through
 * setState. Painting works in stages, each with its own cache: band magnitudes on a pixel grid,
 * paths built from them, and an image layer of the paths once they hold still. Live dynamic gain
 * curves are kept apart from that layer, so their movement leaves it intact.
 */
#include "effecteditors/EQCurveVisualizer.h"

#include "effecteditors/EQBandDrawing.h"
#include "effecteditors/EQBandValueInputPopup.h"
#include "effects/eqcurve/EQCurveDesign.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/FrequencyGrid.h"
#include "widgets/KnobValueText.h"

#include <cmath>

namespace
{
bool sameBand (const EQBandState& a, const EQBandState& b)
{
    // Exact float comparison is intended: this decides whether cached magnitudes may be reused, so
    // even a tiny change has to count. A band field that affects the response but is not compared
    // here would leave an old curve on screen.
    return a.enabled == b.enabled && a.type == b.type && a.freq == b.freq && a.gain == b.gain && a.q == b.q
           && a.slope == b.slope && a.placement == b.placement && a.dynOn == b.dynOn && a.dynRange == b.dynRange
           && a.dynThreshold == b.dynThreshold && a.dynRatio == b.dynRatio && a.dynAttack == b.dynAttack
           && a.dynRelease == b.dynRelease && a.dynExt == b.dynExt;
}

bool sameState (const EQCurveState& a, const EQCurveState& b)
{
    // Bands at or above numBands are not compared, so leftovers in unused slots, such as those
    // after a removal, do not count as a change.
    if (a.enabled != b.enabled || a.numBands != b.numBands || a.vizExtraWidth != b.vizExtraWidth
        || a.analyzerMode != b.analyzerMode || a.presetName != b.presetName)
        return false;
    for (int i = 0; i < juce::jlimit (0, EQCurveDspState::maxBands, a.numBands); ++i)
        if (!sameBand (a.bands[(size_t) i], b.bands[(size_t) i]))
            return false;
    return true;
}

bool isCut (int type) { return type == eqLowCut || type == eqHighCut; }
bool hasGain (int type) { return type == eqPeak || type == eqLowShelf || type == eqHighShelf; }

EQBandState defaultBand (float freq)
{
    // Only the frequency is set, limited to 20 to 20000 Hz; the other fields keep the initial
    // values of EQBandState. Adding a band and resetting one both come through here.
    EQBandState b;
    b.freq = juce::jlimit (20.0f, 20000.0f, freq);
    return b;
}
} // namespace

EQCurveVisualizer::EQCurveVisualizer()
{
    displayState = workingState = EQCurveState::makeInitial();
}

// The plot is what remains inside a one pixel border after 22 pixels for the dB labels on the left
// and 13 for the frequency labels below. A 400 by 200 component gives x 23, y 1, width 376 and
// height 185. The minimums keep width and height from going negative in a tiny component.
juce::Rectangle<float> EQCurveVisualizer::getPlotArea() const
{
    const int w = juce::jmax (getWidth() - 2, 0), h = juce::jmax (getHeight() - 2, 0);
    const int labelColumn = juce::jmin (w, 22), labelRow = juce::jmin (h, 13);
    return {(float) (1 + labelColumn), 1.0f, (float) (w - labelColumn), (float) (h - labelRow)};
}

float EQCurveVisualizer::xOf (float hz) const { return eqFrequencyToX (getPlotArea(), hz); }
float EQCurveVisualizer::hzAt (float x) const { return eqXToFrequency (getPlotArea(), x); }
float EQCurveVisualizer::yOf (float db) const { return eqGainToY (getPlotArea(), db); }
float EQCurveVisualizer::dbAt (float y) const
{
    // Maps the plot height linearly onto 48 dB, the bottom edge being -24 and the top edge +24, so
    // a point three quarters up gives 12 dB. The result is not limited, as a drag may leave the
    // plot; mouseDrag limits it. A plot without height gives 0 instead of a division by zero.
    const auto p = getPlotArea();
    return p.getHeight() > 0.0f ? (p.getBottom() - y) / p.getHeight() * 48.0f - 24.0f : 0.0f;
}

float EQCurveVisualizer::bandHandleY (int band) const
{
    return eqHandleY (getPlotArea(), displayState.bands[(size_t) band]);
}

// The band index is used unchecked here and in the two neighbouring handle helpers, so callers
// must pass a valid slot of the bands array.
juce::Point<float> EQCurveVisualizer::handleCentre (int band) const
{
    return {xOf (displayState.bands[(size_t) band].freq), bandHandleY (band)};
}

juce::Point<float> EQCurveVisualizer::dynamicHandleCentre (int band) const
{
    // The dynamic handle sits where the full range would move the gain, limited to the scale: gain
    // 18 with range 12 is placed at 24 dB, not 30.
    const auto& b = displayState.bands[(size_t) band];
    return {xOf (b.freq), yOf (juce::jlimit (-24.0f, 24.0f, b.gain + b.dynRange))};
}

// The lowest band number wins where handles overlap. Disabled bands can be hit too, which keeps
// their context menu, and with it the Enabled item, within reach.
int EQCurveVisualizer::hitTestBandHandle (juce::Point<float> p) const
{
    for (int i = 0; i < juce::jmin (displayState.numBands, maxBands); ++i)
        if (p.getDistanceFrom (handleCentre (i)) < 12.0f)
            return i;
    return -1;
}

// The radius is 9 pixels against 12 for a band handle, and only enabled bands with active dynamics
// take part. The mouse handlers ask for band handles first, so with a small range, where both
// handles nearly coincide, the band handle is the one grabbed.
int EQCurveVisualizer::hitTestDynamicHandle (juce::Point<float> p) const
{
    for (int i = 0; i < juce::jmin (displayState.numBands, maxBands); ++i)
    {
        const auto& b = displayState.bands[(size_t) i];
        if (b.enabled && b.dynOn && b.canBeDynamic() && p.getDistanceFrom (dynamicHandleCentre (i)) < 9.0f)
            return i;
    }
    return -1;
}

// Takes the state to show and the state to edit, which may differ. Both are stored before the
// selection is clamped, because clamping can call onBandSelected and the listener should then find
// the new states. The repaint is unconditional, but unchanged curves still come from the caches.
void EQCurveVisualizer::setState (const EQCurveState& shown, const EQCurveState& working)
{
    if (!sameState (shown, displayState) || !sameState (working, workingState))
    {
        displayState = shown;
        workingState = working;
        clampSelectedBand();
    }
    repaint();
}

void EQCurveVisualizer::clampSelectedBand()
{
    // With fewer than two bands the only valid selection is 0. With band index 4 selected and
    // three bands left, the selection becomes 2 and onBandSelected reports it; a selection that
    // still fits is not reported again.
    const int limit = displayState.numBands >= 2 ? displayState.numBands - 1 : 0;
    const int next = selectedBand < 0 ? 0 : juce::jmin (selectedBand, limit);
    if (next != selectedBand)
    {
        selectedBand = next;
        if (onBandSelected)
            onBandSelected (selectedBand);
    }
}

void EQCurveVisualizer::setSampleRate (double rate)
{
    // The floor of 1 keeps zero and negative rates out of the response calculation. No cache is
    // cleared here: drawCurves and rebuildCurvePaths compare the rate with the one they last used.
    rate = juce::jmax (1.0, rate);
    if (rate == sampleRate)
        return;
    sampleRate = rate;
    repaint();
}

void EQCurveVisualizer::selectBand (int band)
{
    // The range is checked against displayState, so a band just added to workingState cannot be
    // selected here yet. Selecting the current band again does nothing, which keeps listeners from
    // being called without a change.
    if (band < 0 || band >= displayState.numBands || band == selectedBand)
        return;
    selectedBand = band;
    if (onBandSelected)
        onBandSelected (band);
    repaint();
}

void EQCurveVisualizer::updateSpectrum (const float* bins, bool available)
{
    // While frozen, incoming frames are dropped whole, so both the last spectrum and the flag that
    // decides whether it is drawn stay as they were.
    if (freezeDisplay)
        return;
    available = available && bins != nullptr;
    bool changed = false;
    if (available)
        changed = takeSpectrumFrame (spectrum.values.data(), bins, spectrum.valid);
    else
        spectrum.valid = false;
    // A switch between live and not live needs a repaint even without new bins, otherwise the last
    // spectrum would stay on screen after the analyser stopped delivering.
    if (available != spectrumLive)
    {
        spectrumLive = available;
        changed = true;
    }
    // An idle analyser sends the same silence again and again: nothing to redraw.
    if (changed)
        repaint();
}

void EQCurveVisualizer::setSoloBand (int band)
{
    // An index outside the shown bands counts as no solo. onSoloBandChanged is not called from
    // here, only from the mouse gestures, so an owner can set the value without hearing it back.
    band = band >= 0 && band < displayState.numBands ? band : -1;
    if (band == soloBand)
        return;
    soloBand = band;
    repaint();
}

// Returns true only if the value changed. It does not repaint, so the caller can pass in the gains
// of several bands and then trigger one repaint if one of them moved. Only this band's live curve
// is invalidated.
bool EQCurveVisualizer::setLiveDynamicGain (int band, float db)
{
    if (band < 0 || band >= maxBands || liveDynamicGainDb[(size_t) band] == db)
        return false;
    liveDynamicGainDb[(size_t) band] = db;
    liveCurves[(size_t) band].valid = false;
    return true;
}

// Needs gridX and gridHz to be current; drawCurves sees to that by running rebuildCurvePaths
// first. The curve is marked valid before the early return, so a band with nothing to show is
// cached as an empty path and not examined again on each paint.
void EQCurveVisualizer::buildLiveDynamicCurve (int band)
{
    auto& curve = liveCurves[(size_t) band];
    curve.path.clear();
    curve.builtFor = liveDynamicGainDb[(size_t) band];
    curve.valid = true;
    const auto& b = displayState.bands[(size_t) band];
    if (!b.enabled || !b.dynOn || !hasGain (b.type) || std::abs (curve.builtFor) < 0.05f)
        return;
    ++liveCurveBuildCount;
    // The live curve is the response of a copy with the gain moved and its dynamics turned off. A
    // band at 3 dB with a live change of -4.5 dB is drawn as a plain band at -1.5 dB.
    auto moved = b;
    moved.gain = b.gain + curve.builtFor;
    moved.dynOn = false;
    std::vector<float> magnitudes, unused;
    bandResponseCurves (moved, sampleRate, gridHz, magnitudes, unused);
    const auto plot = getPlotArea();
    for (size_t k = 0; k < gridX.size() && k < magnitudes.size(); ++k)
    {
        // The magnitude floor of 1.0e-5 equals -100 dB and keeps log10 away from zero; the result
        // is then limited to the plot like the still curves.
        const double db = juce::jmax (-100.0, 20.0 * std::log10 (juce::jmax ((double) magnitudes[k], 1.0e-5)));
        const float y = juce::jlimit (plot.getY(), plot.getBottom(), yOf ((float) db));
        if (k == 0)
            curve.path.startNewSubPath (gridX[k], y);
        else
            curve.path.lineTo (gridX[k], y);
    }
}

// Reports the whole workingState. The graph itself shows the edit only when the owner returns it
// through setState, so an edit the owner does not return leaves the curves as they were.
void EQCurveVisualizer::notifyStateChanged()
{
    if (onStateChanged)
        onStateChanged (workingState);
    repaint();
}

// Works in four steps that depend on each other: the frequency grid, the magnitudes per band, the
// paths per band, and the sum. The first three redo only what changed, so dragging one band
// recalculates one response.
void EQCurveVisualizer::rebuildCurvePaths()
{
    const auto plot = getPlotArea();
    ++pathBuildCount;
    // One grid point every 1.5 pixels: a plot 376 pixels wide gets 251 points. Magnitudes belong
    // to this grid and to the sample rate, so a change of either invalidates them for all bands.
    if (plot != gridPlot || sampleRate != gridRate)
    {
        gridPlot = plot;
        gridRate = sampleRate;
        gridX.clear();
        gridHz.clear();
        for (float x = plot.getX(); x < plot.getRight(); x += 1.5f)
        {
            gridX.push_back (x);
            gridHz.push_back (hzAt (x));
        }
        for (auto& b : bands)
            b.valid = b.pathsCurrent = false;
    }
    const int n = juce::jlimit (0, maxBands, displayState.numBands);
    for (int i = 0; i < maxBands; ++i)
    {
        auto& curve = bands[(size_t) i];
        const auto& band = displayState.bands[(size_t) i];
        if (i >= n || !band.enabled)
        {
            // Clearing valid keeps a disabled or absent band out of the product below, and the
            // emptied paths keep it out of drawStillCurves.
            curve.valid = false;
            curve.pathsCurrent = false;
            curve.area.clear();
            curve.dynamicRegion.clear();
            curve.dynamicOutline.clear();
            continue;
        }
        // The size check protects the later loops, which index magnitudes by grid position.
        if (curve.valid && sameBand (curve.builtFrom, band) && curve.magnitudes.size() == gridHz.size())
            continue;
        bandResponseCurves (band, sampleRate, gridHz, curve.magnitudes, curve.dynamicMagnitudes);
        curve.builtFrom = band;
        curve.valid = true;
        curve.pathsCurrent = false;
    }
    const float y0 = plot.getCentreY();
    // A magnitude of 1 is 0 dB and lands on the plot's centre line. Limiting to the plot lets
    // steep cuts run along the bottom edge instead of leaving it.
    auto yFor = [&] (double magnitude)
    {
        const double db = juce::jmax (-100.0, 20.0 * std::log10 (juce::jmax (magnitude, 1.0e-5)));
        return juce::jlimit (plot.getY(), plot.getBottom(), yOf ((float) db));
    };
    // Only bands whose response changed get new paths; the sum always does.
    for (int i = 0; i < maxBands; ++i)
    {
        auto& b = bands[(size_t) i];
        if (!b.valid || b.pathsCurrent)
            continue;
        b.area.clear();
        b.dynamicRegion.clear();
        b.dynamicOutline.clear();
        // extremeY becomes the point of the curve farthest from the 0 dB line. drawStillCurves
        // starts the fill gradient there and uses the distance to skip bands that are practically
        // flat.
        b.extremeY = y0;
        std::vector<juce::Point<float>> statics, dynamics;
        for (size_t k = 0; k < gridX.size(); ++k)
        {
            const float y = yFor (b.magnitudes[k]);
            if (b.area.isEmpty())
                b.area.startNewSubPath (gridX[k], y0);
            b.area.lineTo (gridX[k], y);
            if (std::abs (y - y0) > std::abs (b.extremeY - y0))
                b.extremeY = y;
            // An empty dynamicMagnitudes means that the band has no dynamic region. Otherwise it
            // must hold one value per grid point, as it is indexed with the same k.
            if (!b.dynamicMagnitudes.empty())
            {
                statics.push_back ({gridX[k], y});
                dynamics.push_back ({gridX[k], yFor (b.dynamicMagnitudes[k])});
            }
        }
        if (!b.area.isEmpty())
        {
            b.area.lineTo (plot.getRight(), y0);
            b.area.closeSubPath();
        }
        if (statics.size() >= 2)
        {
            b.dynamicRegion.startNewSubPath (statics.front());
            for (size_t k = 1; k < statics.size(); ++k)
                b.dynamicRegion.lineTo (statics[k]);
            // The outline runs forward along the static curve and back along the dynamic one,
            // enclosing the area between them. The test before the decrement lets an unsigned
            // index count down to 0 without wrapping: a size of 3 visits 2, 1, 0.
            for (size_t k = dynamics.size(); k-- > 0;)
                b.dynamicRegion.lineTo (dynamics[k]);
            b.dynamicRegion.closeSubPath();
            juce::Path open;
            open.startNewSubPath (dynamics.front());
            for (size_t k = 1; k < dynamics.size(); ++k)
                open.lineTo (dynamics[k]);
            // Only the dynamic curve is dashed, not the border shared with the static one. The
            // dashes are stored as an outline shape, which is why drawStillCurves fills this path
            // instead of stroking it.
            const float dashes[] = {3.0f, 3.0f};
            juce::PathStrokeType (1.0f).createDashedStroke (b.dynamicOutline, open, dashes, 2);
        }
        b.pathsCurrent = true;
    }
    sumCurve.clear();
    sumArea.clear();
    for (size_t k = 0; k < gridX.size(); ++k)
    {
        // The bands act in series, so linear magnitudes are multiplied, which adds their decibels:
        // 2.0 and 0.5 give 1.0, a flat 0 dB. With no valid band the product stays 1 and the sum is
        // the centre line.
        double product = 1.0;
        for (const auto& b : bands)
            if (b.valid)
                product *= b.magnitudes[k];
        const float y = yFor (product);
        if (k == 0)
        {
            sumCurve.startNewSubPath (gridX[k], y);
            sumArea.startNewSubPath (gridX[k], y0);
        }
        else
            sumCurve.lineTo (gridX[k], y);
        sumArea.lineTo (gridX[k], y);
    }
    if (!sumArea.isEmpty())
    {
        sumArea.lineTo (plot.getRight(), y0);
        sumArea.closeSubPath();
    }
    // Live curves were built from the previous grid and band values, so they are dropped here and
    // built again in drawCurves when needed.
    for (auto& live : liveCurves)
        live.valid = false;
    // These copies record what the paths were built for; drawCurves compares them with the current
    // values to decide whether to rebuild.
    pathsState = displayState;
    pathsPlot = plot;
    pathsRate = sampleRate;
    pathsValid = true;
}

void EQCurveVisualizer::drawListenRegion (juce::Graphics& g)
{
    if (soloBand < 0 || soloBand >= displayState.numBands)
        return;
    const auto plot = getPlotArea();
    const auto& b = displayState.bands[(size_t) soloBand];
    // The centre is kept just below half the sample rate, at 23520 Hz for 48000. The inner maximum
    // keeps the upper limit from falling below 20 at very low rates, which would break the order
    // jlimit requires.
    const float fc = juce::jlimit (20.0f, juce::jmax (20.0f, (float) (0.49 * sampleRate)), b.freq);
    float lo = fc, hi = fc;
    if (b.type == eqLowShelf || b.type == eqLowCut)
        lo = 1.0f;
    else if (b.type == eqHighShelf || b.type == eqHighCut)
        hi = (float) (sampleRate / 2.0);
    else
    {
        // The edges lie symmetrically on a logarithmic axis and are fc / Q apart. For 1000 Hz and
        // Q 1, h is 0.5 and r about 1.118, giving roughly 618 and 1618 Hz, whose product is again
        // 1000 squared.
        const float h = 0.5f / juce::jlimit (0.1f, 10.0f, b.q), r = std::sqrt (h * h + 1.0f);
        lo = fc * (r - h);
        hi = fc * (r + h);
    }
    const float x1 = juce::jmax (plot.getX(), xOf (lo)), x2 = juce::jmin (plot.getRight(), xOf (hi));
    g.setColour (juce::Colour (0xff888888).withAlpha (0.06f));
    g.fillRect (juce::Rectangle<float> (x1, plot.getY() + 1.0f, juce::jmax (0.0f, x2 - x1), plot.getHeight() - 2.0f));
    g.setColour (juce::Colour (0xff888888));
    // An edge on or beyond the plot border gets no line, so a region open to one side is marked
    // only at its inner edge.
    for (float x : {xOf (lo), xOf (hi)})
        if (x > plot.getX() && x < plot.getRight())
            g.drawLine (x, plot.getY() + 1.0f, x, plot.getBottom() - 1.0f, 1.5f);
}

// Used both for direct drawing and for filling the image layer. Whatever changes its look has to
// be part of CurveLayerKey in drawCurves, or the layer would keep showing the old picture. Band
// fills come first, then dynamic regions, with the sum on top.
void EQCurveVisualizer::drawStillCurves (juce::Graphics& g)
{
    const auto plot = getPlotArea();
    const float y0 = plot.getCentreY();
    for (int i = 0; i < juce::jmin (displayState.numBands, maxBands); ++i)
    {
        const auto& b = bands[(size_t) i];
        // Below one pixel of deflection the fill would be invisible and the two ends of its
        // gradient would nearly coincide.
        if (b.area.isEmpty() || std::abs (b.extremeY - y0) < 1.0f)
            continue;
        const bool lit = i == hoveredBand || i == draggedBand || i == selectedBand;
        const auto c = eqBandColour (i);
        g.setGradientFill (juce::ColourGradient (c.withAlpha (lit ? 0.3f : 0.16f), 0.0f, b.extremeY, c.withAlpha (0.0f), 0.0f,
                                                 y0, false));
        g.fillPath (b.area);
    }
    for (int i = 0; i < juce::jmin (displayState.numBands, maxBands); ++i)
    {
        const auto& b = bands[(size_t) i];
        if (b.dynamicRegion.isEmpty())
            continue;
        const bool lit = i == hoveredBand || i == draggedBand || i == hoveredDynamicBand || i == draggedDynamicBand;
        g.setColour (eqBandColour (i).withAlpha (lit ? 0.2f : 0.11f));
        g.fillPath (b.dynamicRegion);
        g.setColour (eqBandColour (i).withAlpha (lit ? 0.75f : 0.5f));
        g.fillPath (b.dynamicOutline);
    }
    const auto total = ThemePalette::instance().accent.primary.withMultipliedSaturation (0.25f);
    Virodad::fillPathWithLevelGradient (g, sumArea, plot, y0, total);
    Virodad::strokeGlowPath (g, sumCurve, total, 1.0f);
}

// Splits the layer into 32 pixel tiles and joins neighbouring tiles with content into runs, so
// that the empty parts are not blended on each paint. The clipped images refer to the pixels of
// curveLayer, so the runs have to be found again whenever the layer is redrawn.
void EQCurveVisualizer::findCurveLayerRuns()
{
    constexpr int tile = 32;
    curveLayerRuns.clear();
    const int w = curveLayer.getWidth(), h = curveLayer.getHeight();
    const juce::Image::BitmapData pixels (curveLayer, juce::Image::BitmapData::readOnly);
    auto holdsAnything = [&] (int x0, int y0)
    {
        for (int y = y0; y < juce::jmin (h, y0 + tile); ++y)
        {
            // Reading the line as PixelARGB relies on drawCurves creating the layer in ARGB
            // format.
            const auto* line = reinterpret_cast<const juce::PixelARGB*> (pixels.getLinePointer (y));
            for (int x = x0; x < juce::jmin (w, x0 + tile); ++x)
                if (line[x].getAlpha() != 0)
                    return true;
        }
        return false;
    };
    for (int y = 0; y < h; y += tile)
        for (int x = 0; x < w;)
        {
            if (!holdsAnything (x, y))
            {
                x += tile;
                continue;
            }
            const int start = x;
            while (x < w && holdsAnything (x, y))
                x += tile;
            // The last tile of a row or column may be cut off. In a layer 100 pixels wide, content
            // in the tiles at 64 and 96 takes x to 128, and the minimum reduces the run to 36
            // pixels.
            const juce::Rectangle<int> run (start, y, juce::jmin (x, w) - start, juce::jmin (tile, h - y));
            curveLayerRuns.emplace_back (curveLayer.getClippedImage (run), run.getPosition());
        }
}

void EQCurveVisualizer::drawCurves (juce::Graphics& g)
{
    const auto plot = getPlotArea();
    // A rebuild raises pathBuildCount, which is part of the layer key below, so new paths also
    // retire the stored layer.
    if (!pathsValid || plot != pathsPlot || sampleRate != pathsRate || !sameState (displayState, pathsState))
        rebuildCurvePaths();
    // The glow may reach a pixel or two past the plot.
    const auto area = plot.getSmallestIntegerContainer().expanded (3).getIntersection (getLocalBounds());
    // The layer is rendered in physical pixels to stay sharp on scaled displays. The limit of 4
    // bounds its memory, and the lower limit avoids rendering below the component's own
    // resolution.
    const float scale = juce::jlimit (1.0f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const CurveLayerKey key{area,          pathBuildCount,     hoveredBand,        draggedBand,
                            selectedBand,  hoveredDynamicBand, draggedDynamicBand, juce::jmin (displayState.numBands, maxBands),
                            ThemePalette::instance().generation, scale};
    // Curves that change frame after frame (a drag) are drawn directly; once
    // they held still for a frame they go into the layer.
    if (!(key == curveLayerKey) || area.isEmpty())
    {
        // After a hover change the first paint draws directly and stores the key, the second finds
        // the same key, fills the layer and shows it, and later ones only copy the runs. An empty
        // area always takes the direct path, as there is nothing to store.
        curveLayerKey = key;
        curveLayerRuns.clear();
        curveLayerFilled = false;
        drawStillCurves (g);
    }
    else if (!curveLayerFilled)
    {
        curveLayerFilled = true;
        ++curveLayerRenders;
        const int w = juce::roundToInt ((float) area.getWidth() * scale), h = juce::roundToInt ((float) area.getHeight() * scale);
        // An image of the right size is reused but must be cleared first, or the translucent
        // curves would pile up on the previous ones. The software image type keeps the pixels in
        // ordinary memory, where findCurveLayerRuns reads them.
        if (curveLayer.getWidth() != w || curveLayer.getHeight() != h)
            curveLayer = juce::Image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true, juce::SoftwareImageType());
        else
            curveLayer.clear (curveLayer.getBounds());
        {
            juce::Graphics lg (curveLayer);
            // The move comes before the scaling: the area's top left corner becomes the layer's
            // origin, then component units become physical pixels.
            lg.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (scale));
            drawStillCurves (lg);
        }
        findCurveLayerRuns();
    }
    // Reverses the layer's transform. At scale 2 with the area starting at x 20, a run at layer x
    // 64 is drawn at 64 / 2 + 20 = 52.
    for (const auto& [run, at] : curveLayerRuns)
        g.drawImageTransformed (run, juce::AffineTransform::translation ((float) at.x, (float) at.y)
                                         .scaled (1.0f / scale)
                                         .translated ((float) area.getX(), (float) area.getY()));
    // Live curves follow the detector and may change with every frame, so they are drawn over the
    // layer and are not part of its key.
    for (int i = 0; i < juce::jmin (displayState.numBands, maxBands); ++i)
    {
        const auto& b = displayState.bands[(size_t) i];
        if (!b.enabled || !b.dynOn || !hasGain (b.type))
            continue;
        auto& live = liveCurves[(size_t) i];
        if (!live.valid || live.builtFor != liveDynamicGainDb[(size_t) i])
            buildLiveDynamicCurve (i);
        if (!live.path.isEmpty())
        {
            g.setColour (eqBandColour (i).withAlpha (0.9f));
            g.strokePath (live.path, juce::PathStrokeType (1.6f));
        }
    }
}

void EQCurveVisualizer::drawBandHandle (juce::Graphics& g, juce::Rectangle<float> plot, int i)
{
    // A band handle is highlighted while hovered, dragged or selected; its dynamic handle while hovered or dragged.
    drawEqBandHandle (g, plot, i, displayState.bands[(size_t) i],
                      {i == hoveredBand || i == draggedBand || i == selectedBand, i == selectedBand,
                       i == hoveredDynamicBand || i == draggedDynamicBand});
}

void EQCurveVisualizer::paint (juce::Graphics& g)
{
    const auto plot = getPlotArea();
    Virodad::fillThemedPanel (g, plot, 3.0f, 1.0f, 1.0f, 1.0f, false);
    g.setFont (juce::Font (10.0f));
    const auto labelColour = juce::Colour (0xff606066).brighter (0.3f);
    for (int db : {24, 12, 0, -12, -24})
    {
        const float y = yOf ((float) db);
        g.setColour (juce::Colour (db == 0 ? 0xff383838 : 0xff252528));
        g.drawHorizontalLine ((int) y, plot.getX() + 1.0f, plot.getRight() - 1.0f);
        g.setColour (labelColour);
        // Keeps the text inside the component: the +24 label, centred on a line at y 1, would
        // begin at -4 and is moved down to 1. The inner maximum keeps the limits in order when the
        // height is tiny.
        const int top = juce::jlimit ((int) plot.getY(), juce::jmax ((int) plot.getY(), 1 + juce::jmax (getHeight() - 2, 0) - 11),
                                      (int) (y - 5.5f));
        g.drawText ((db > 0 ? "+" : "") + juce::String (db), 1, top, 20, 11, juce::Justification::centredRight, false);
    }
    Virodad::drawFrequencyGrid (g, plot, juce::Colour (0xff252528), labelColour, 20.0, 20000.0, 11.0f, {}, false, 24.0f);
    // Bypassed: no spectrum, curves or handles, but the read-out and a listened band's tag stay.
    if (!displayState.enabled)
    {
        g.setColour (juce::Colour (0xff666666));
        g.setFont (juce::Font (12.0f));
        g.drawText (TRANS ("Bypassed"), plot, juce::Justification::centred, false);
    }
    else
    {
        if (displayState.analyzerMode != 2 && spectrumLive)
            drawEqSpectrum (spectrum, g, plot, sampleRate);
        // The order sets the stacking: the listened range lies beneath the curves, and the handles
        // are drawn last so that no fill covers them.
        drawListenRegion (g);
        drawCurves (g);
        for (int i = 0; i < juce::jmin (displayState.numBands, maxBands); ++i)
            drawBandHandle (g, plot, i);
    }

    // The cursor line is hidden during a drag. mouseExit sets hoverX to -1, which is left of the
    // plot and so hides it as well.
    const bool cursor = displayState.enabled && draggedBand < 0 && draggedDynamicBand < 0 && hoverX >= plot.getX()
                        && hoverX <= plot.getRight();
    if (cursor)
    {
        // The response is calculated at the exact frequency under the mouse, not read from the 1.5
        // pixel grid, so the dot agrees with the number in readoutText.
        const float gDb = (float) totalResponseDb (displayState, sampleRate, hzAt (hoverX));
        g.setColour (juce::Colour (0xffb0b8c0).withAlpha (0.5f));
        g.drawVerticalLine ((int) hoverX, plot.getY() + 1.0f, plot.getBottom() - 1.0f);
        g.setColour (ThemePalette::instance().accent.primary);
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (
            {hoverX, juce::jlimit (plot.getY(), plot.getBottom(), yOf (gDb))}));
    }
    g.setColour (juce::Colour (0xffdddddd));
    g.setFont (juce::Font (10.0f));
    g.drawText (readoutText(), plot.withHeight (14.0f), juce::Justification::centred, false);
    if (soloBand >= 0 && soloBand < displayState.numBands)
    {
        g.setColour (eqBandColour (soloBand).withAlpha (0.95f));
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.drawText ("SOLO", (int) (plot.getRight() - 76.0f), (int) plot.getY() + 2, 40, 12, juce::Justification::centredRight,
                    false);
    }
}

juce::String EQCurveVisualizer::readoutText() const
{
    const int n = displayState.numBands;
    // A drag takes precedence over hovering. Each index is checked against the band count, because
    // it may still name a band that has been removed meanwhile. A hovered dynamic handle needs no
    // case of its own, since mouseMove enters its band in hoveredBand too.
    int band = draggedBand >= 0 && draggedBand < n ? draggedBand
               : draggedDynamicBand >= 0 && draggedDynamicBand < n ? draggedDynamicBand
               : hoveredBand >= 0 && hoveredBand < n ? hoveredBand
                                                     : -1;
    if (band >= 0)
    {
        const auto& b = displayState.bands[(size_t) band];
        juce::String text = "Band " + juce::String (band + 1) + "  " + juce::String::formatted ("%.0f", (double) b.freq) + " Hz";
        if (const auto note = eqNoteNameForFrequency (b.freq); note.isNotEmpty())
            text << " (" << note << ")";
        if (hasGain (b.type))
            text << "  " << juce::String (b.gain, 1) << " dB  Q " << juce::String (b.q, 2);
        else if (isCut (b.type))
            text << "  " << b.slope * 6 << " dB/oct";
        else
            text << "  Q " << juce::String (b.q, 2);
        // Placement 0 is stereo and prints nothing; only the four special placements are named.
        const char* placements[] = {"", "Mid", "Side", "Left", "Right"};
        if (b.placement >= 1 && b.placement <= 4)
            text << "  " << placements[b.placement];
        if (b.dynOn && hasGain (b.type))
            text << "  DYN " << (b.dynRange >= 0 ? "+" : "") << juce::String (b.dynRange, 1) << " dB @ "
                 << juce::String::formatted ("%.0f", (double) b.dynThreshold) << " dB  " << juce::String (b.dynRatio, 1) << ":1";
        return text;
    }
    const auto plot = getPlotArea();
    if (!displayState.enabled || hoverX < plot.getX() || hoverX > plot.getRight())
        return {};
    const float f = hzAt (hoverX);
    const double gDb = totalResponseDb (displayState, sampleRate, f);
    juce::String text = f >= 1000.0f ? Virodad::formatCompactNumber (f / 1000.0) + " kHz" : juce::String (juce::roundToInt (f)) + " Hz";
    if (const auto note = eqNoteNameForFrequency (f); note.isNotEmpty())
        text << " (" << note << ")";
    // A gain that prints as 0 takes no sign.
    const auto gain = Virodad::formatCompactNumber (gDb);
    // The response calculation has a floor near -100 dB, so values at or below -98.999 are shown
    // as -inf instead of as a number.
    text << "   " << (gDb <= -98.999 ? juce::String ("-inf") : (gDb > 0 && gain != "0" ? "+" : "") + gain) << " dB";
    return text;
}

void EQCurveVisualizer::mouseDown (const juce::MouseEvent& e)
{
    if (!displayState.enabled)
        return;
    const auto p = e.position;
    int band = hitTestBandHandle (p);
    const int dyn = band < 0 ? hitTestDynamicHandle (p) : -1;
    // The popup click is dealt with before a drag index is set, so opening a menu does not begin a
    // drag. The band is selected first, so that the menu and the selection refer to the same band.
    if (e.mods.isPopupMenu())
    {
        if (band >= 0 || dyn >= 0)
        {
            selectBand (band >= 0 ? band : dyn);
            showBandContextMenu (band >= 0 ? band : dyn, e.getScreenPosition());
        }
        else
            showAddBandMenu (hzAt (p.x));
        return;
    }
    if (band >= 0)
        draggedBand = band;
    else if (dyn >= 0)
        draggedDynamicBand = band = dyn;
    else
        return;
    selectBand (band);
    // Holding Alt while pressing listens to the band for as long as the button is down; mouseUp
    // ends it with -1.
    if (e.mods.isAltDown())
    {
        soloBand = band;
        if (onSoloBandChanged)
            onSoloBandChanged (band);
    }
    repaint();
}

void EQCurveVisualizer::mouseDrag (const juce::MouseEvent& e)
{
    if (!displayState.enabled)
        return;
    if (draggedDynamicBand >= 0 && draggedDynamicBand < workingState.numBands)
    {
        auto& b = workingState.bands[(size_t) draggedDynamicBand];
        // The handle marks gain plus range, so the range is the level under the mouse minus the
        // gain: gain 6 with the mouse at -6 gives -12. The difference needs its own limit, since
        // gain -18 with the mouse at 24 would give 42.
        const float range = juce::jlimit (-24.0f, 24.0f, juce::jlimit (-24.0f, 24.0f, dbAt (e.position.y)) - b.gain);
        b.dynRange = range;
        if (onDynamicRangeChanged)
            onDynamicRangeChanged (draggedDynamicBand, range);
        repaint();
        return;
    }
    if (draggedBand < 0 || draggedBand >= workingState.numBands)
        return;
    auto& b = workingState.bands[(size_t) draggedBand];
    b.freq = juce::jlimit (20.0f, 20000.0f, hzAt (e.position.x));
    // Types without a gain move sideways only; their stored gain stays as it was and is reported
    // unchanged.
    if (hasGain (displayState.bands[(size_t) draggedBand].type))
        b.gain = juce::jlimit (-24.0f, 24.0f, dbAt (e.position.y));
    if (onBandMoved)
        onBandMoved (draggedBand, b.freq, b.gain);
    repaint();
}

void EQCurveVisualizer::mouseUp (const juce::MouseEvent&)
{
    if (!displayState.enabled)
        return;
    // Both drag indices are cleared together, which also brings back the cursor line and the hover
    // read-out.
    draggedBand = draggedDynamicBand = -1;
    if (soloBand >= 0)
    {
        soloBand = -1;
        if (onSoloBandChanged)
            onSoloBandChanged (-1);
    }
    repaint();
}

void EQCurveVisualizer::mouseMove (const juce::MouseEvent& e)
{
    hoverX = e.position.x;
    if (displayState.enabled)
    {
        const int band = hitTestBandHandle (e.position);
        hoveredDynamicBand = band < 0 ? hitTestDynamicHandle (e.position) : -1;
        // Hovering a dynamic handle counts as hovering its band too, which highlights the band and
        // makes readoutText describe it. hoveredDynamicBand alone tells the two handles apart.
        hoveredBand = band >= 0 ? band : hoveredDynamicBand;
    }
    repaint();
}

void EQCurveVisualizer::mouseExit (const juce::MouseEvent&)
{
    hoveredBand = hoveredDynamicBand = -1;
    hoverX = -1.0f;
    repaint();
}

void EQCurveVisualizer::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const float d = wheel.deltaY;
    if (!displayState.enabled || d == 0.0f)
        return;
    if (const int band = hitTestBandHandle (e.position); band >= 0 && band < workingState.numBands)
    {
        auto& b = workingState.bands[(size_t) band];
        if (isCut (displayState.bands[(size_t) band].type))
        {
            // Each wheel event moves the slope by one step whatever its size, between 1 and 4,
            // that is 6 to 24 dB per octave.
            const int slope = juce::jlimit (1, 4, b.slope + (d > 0.0f ? 1 : -1));
            if (slope == b.slope)
                return;
            b.slope = slope;
            if (onBandSlopeChanged)
                onBandSlopeChanged (band, slope);
        }
        else
        {
            // Q follows the wheel distance: a delta of 0.5 takes Q 1.0 to 1.1. At either limit the
            // value stays equal and the return avoids reporting an edit that changed nothing.
            const float q = juce::jlimit (0.1f, 10.0f, b.q + 0.2f * d);
            if (q == b.q)
                return;
            b.q = q;
            if (onBandQChanged)
                onBandQChanged (band, q);
        }
        repaint();
        return;
    }
    if (const int band = hitTestDynamicHandle (e.position); band >= 0 && band < workingState.numBands)
    {
        auto& b = workingState.bands[(size_t) band];
        // One unit of wheel movement is 10 dB, so -20 with a delta of 0.25 becomes -17.5.
        const float threshold = juce::jlimit (-60.0f, 0.0f, b.dynThreshold + 10.0f * d);
        if (threshold == b.dynThreshold)
            return;
        b.dynThreshold = threshold;
        if (onDynamicThresholdChanged)
            onDynamicThresholdChanged (band, threshold);
        repaint();
    }
}

void EQCurveVisualizer::showAddBandMenu (float frequency)
{
    juce::PopupMenu menu, analyzer;
    menu.addItem (1, TRANS ("Add Band Here"), workingState.numBands < maxBands);
    menu.addSeparator();
    analyzer.addItem (10, TRANS ("Post"), true, workingState.analyzerMode == 0);
    analyzer.addItem (11, TRANS ("Pre"), true, workingState.analyzerMode == 1);
    analyzer.addItem (12, TRANS ("Off"), true, workingState.analyzerMode == 2);
    analyzer.addSeparator();
    analyzer.addItem (13, TRANS ("Freeze display"), true, freezeDisplay);
    menu.addSubMenu (TRANS ("Analyzer"), analyzer);
    // The menu returns at once and answers later, when the graph may already be deleted; the weak
    // reference then yields null and the answer is dropped.
    juce::WeakReference<EQCurveVisualizer> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options(), [self, frequency] (int id)
                        {
                            if (auto* graph = self.get())
                                graph->handleAddBandMenuResult (frequency, id);
                        });
}

void EQCurveVisualizer::handleAddBandMenuResult (float frequency, int id)
{
    // The band count is checked again because the state may have changed while the menu was open.
    if (id == 1 && workingState.numBands < maxBands)
    {
        workingState.bands[(size_t) workingState.numBands] = defaultBand (frequency);
        // The old count is the new band's index: with three bands it selects 3 and raises the
        // count to 4. selectBand cannot be used, as it would refuse an index that displayState
        // does not contain yet.
        selectedBand = workingState.numBands++;
        if (onBandSelected)
            onBandSelected (selectedBand);
        if (onStateChanged)
            onStateChanged (workingState);
    }
    else if (id >= 10 && id <= 12)
    {
        workingState.analyzerMode = id - 10;
        notifyStateChanged();
    }
    else if (id == 13)
        freezeDisplay = !freezeDisplay;
    else
        return;
    repaint();
}

// The ids given out here are decoded in handleBandMenuResult: 20 up for slopes, 30 up for types,
// 50 up for controller links, 60 up for placements and the seventies for dynamics. Both places
// must change together. The items offered depend on the band type, so a cut has a slope where
// other types have a Q.
void EQCurveVisualizer::showBandContextMenu (int band, juce::Point<int> position)
{
    if (band < 0 || band >= displayState.numBands)
        return;
    const auto& b = displayState.bands[(size_t) band];
    juce::PopupMenu menu, slope, type, placement, dynamic, link;
    if (hasGain (b.type))
        menu.addItem (1, TRANS ("Set Gain..."));
    menu.addItem (2, TRANS ("Set Freq..."));
    if (!isCut (b.type))
        menu.addItem (3, TRANS ("Set Q..."));
    if (isCut (b.type))
    {
        const char* slopes[] = {"6 dB/oct", "12 dB/oct", "18 dB/oct", "24 dB/oct"};
        for (int s = 0; s < 4; ++s)
            slope.addItem (20 + s, slopes[s], true, b.slope == s + 1);
        menu.addSubMenu (TRANS ("Set Slope"), slope);
    }
    menu.addSeparator();
    // The handler accepts type ids 30 to 36; a longer list of types needs a wider range there.
    for (int t = 0; t <= eqAllPass; ++t)
        type.addItem (30 + t, TRANS (eqCurveBandTypeName (t)), true, b.type == t);
    menu.addSubMenu (TRANS ("Change Type"), type);
    const char* placements[] = {"Stereo", "Mid", "Side", "Left", "Right"};
    for (int p = 0; p < 5; ++p)
        placement.addItem (60 + p, TRANS (placements[p]), true, b.placement == p);
    menu.addSubMenu (TRANS ("Placement"), placement);
    if (hasGain (b.type))
    {
        dynamic.addItem (70, TRANS ("Dynamic"), true, b.dynOn);
        dynamic.addItem (72, TRANS ("Set Dynamic Threshold..."), b.dynOn);
        dynamic.addItem (75, TRANS ("Set Dynamic Ratio..."), b.dynOn);
        dynamic.addItem (71, TRANS ("Set Dynamic Range..."), b.dynOn);
        dynamic.addItem (73, TRANS ("Detect from sidechain input"), b.dynOn, b.dynExt);
        dynamic.addItem (74, TRANS ("Choose sidechain source..."), onChooseSidechainSource != nullptr);
        menu.addSubMenu (TRANS ("Dynamic EQ"), dynamic);
    }
    menu.addSeparator();
    menu.addItem (10, TRANS ("Enabled"), true, b.enabled);
    menu.addItem (11, TRANS ("Reset Band"));
    menu.addSeparator();
    // The last remaining band cannot be removed, so the graph keeps at least one.
    menu.addItem (12, TRANS ("Remove Band"), displayState.numBands > 1);
    menu.addSeparator();
    link.addItem (50, TRANS ("Link Freq to Controller..."));
    if (hasGain (b.type))
        link.addItem (51, TRANS ("Link Gain to Controller..."));
    if (!isCut (b.type))
        link.addItem (52, TRANS ("Link Q to Controller..."));
    menu.addSubMenu (TRANS ("MIDI / Controller"), link);
    menu.addSeparator();
    menu.addItem (99, TRANS ("Solo band: hold Alt on its handle"), false);
    // A small square around the click: position 100, 50 gives 96, 46 with size 8. It anchors the
    // menu and is also passed to the sidechain chooser, which is why id 74 is answered in this
    // callback, where the area is known.
    const juce::Rectangle<int> area (position.x - 4, position.y - 4, 8, 8);
    juce::WeakReference<EQCurveVisualizer> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (area), [self, band, area] (int id)
                        {
                            auto* graph = self.get();
                            if (graph == nullptr || id == 0)
                                return;
                            if (id == 74)
                            {
                                if (graph->onChooseSidechainSource)
                                    graph->onChooseSidechainSource (area);
                                return;
                            }
                            graph->handleBandMenuResult (band, id);
                        });
}

// Falls into three groups: ids that open a value popup and change nothing yet, ids that edit
// workingState and reach notifyStateChanged at the end, and controller links, which only call out.
// Unknown ids return without a report.
void EQCurveVisualizer::handleBandMenuResult (int band, int id)
{
    if (id == 0 || band < 0 || band >= workingState.numBands)
        return;
    auto& b = workingState.bands[(size_t) band];
    // Each row ties a menu id to a title, its limits and the band member that supplies the popup's
    // starting value. commitBandValue stores the result under the same id, so a new row needs a
    // case there.
    struct Field
    {
        int id;
        const char* title;
        float lo, hi;
        float EQBandState::*value;
    };
    for (const auto& f : {Field{1, "Gain (dB)", -24.0f, 24.0f, &EQBandState::gain}, Field{2, "Freq (Hz)", 20.0f, 20000.0f, &EQBandState::freq},
                          Field{3, "Q", 0.1f, 10.0f, &EQBandState::q},
                          Field{71, "Dynamic Range (dB)", -24.0f, 24.0f, &EQBandState::dynRange},
                          Field{72, "Dynamic Threshold (dB)", -60.0f, 0.0f, &EQBandState::dynThreshold},
                          Field{75, "Dynamic Ratio (:1)", 1.0f, 20.0f, &EQBandState::dynRatio}})
        if (f.id == id)
        {
            juce::WeakReference<EQCurveVisualizer> self (this);
            showValuePopup (band, TRANS (f.title), b.*f.value, f.lo, f.hi, [self, band, id] (float v)
                            {
                                if (auto* graph = self.get())
                                    graph->commitBandValue (band, id, v);
                            });
            return;
        }
    if (id == 10)
        b.enabled = !b.enabled;
    else if (id == 11)
        b = defaultBand (b.freq);
    else if (id == 12)
    {
        // Later bands move down one slot. Removing index 1 of four copies 2 to 1 and 3 to 2 and
        // leaves a count of three. The selection is not touched here; setState clamps it when the
        // shorter state comes back.
        for (int i = band; i + 1 < maxBands; ++i)
            workingState.bands[(size_t) i] = workingState.bands[(size_t) i + 1];
        workingState.numBands = juce::jmax (1, workingState.numBands - 1);
    }
    else if (id >= 20 && id <= 23)
        b.slope = id - 19;
    else if (id >= 30 && id <= 36)
        b.type = id - 30;
    else if (id >= 50 && id <= 52)
    {
        // The second argument is 0 for frequency, 1 for gain and 2 for Q. No band value has
        // changed, so the state is not reported.
        if (onLinkToController)
            onLinkToController (band, id - 50);
        return;
    }
    else if (id >= 60 && id <= 64)
        b.placement = id - 60;
    else if (id == 70)
        b.dynOn = !b.dynOn;
    else if (id == 73)
        b.dynExt = !b.dynExt;
    else
        return;
    notifyStateChanged();
}

void EQCurveVisualizer::showValuePopup (int band, const juce::String& title, float value, float minimum, float maximum,
                                        std::function<void (float)> onCommit)
{
    if (band < 0 || band >= displayState.numBands)
        return;
    auto popup = std::make_unique<EQBandValueInputPopup> (value, minimum, maximum);
    popup->getEditor().setTitle (title);
    // The call-out box takes over the popup, which can therefore outlive this call and even the
    // graph. The commit function runs only while the graph still exists.
    juce::WeakReference<EQCurveVisualizer> self (this);
    popup->onCommit = [self, commit = std::move (onCommit)] (float v)
    {
        if (self.get() != nullptr && commit)
            commit (v);
    };
    // The box has no parent component, so its target area has to be in screen coordinates; the ten
    // pixel square is centred on the band's handle.
    const auto centre = localPointToGlobal (handleCentre (band).roundToInt());
    juce::CallOutBox::launchAsynchronously (std::move (popup), {centre.x - 5, centre.y - 5, 10, 10}, nullptr);
}

// Completes a value popup, possibly long after it was opened, hence the new check of the band
// index. The value is stored as given, so the caller has to keep it within the field's limits. An
// id without a case here returns without reporting an edit.
void EQCurveVisualizer::commitBandValue (int band, int id, float value)
{
    if (band < 0 || band >= workingState.numBands)
        return;
    auto& b = workingState.bands[(size_t) band];
    switch (id)
    {
        case 1: b.gain = value; break;
        case 2: b.freq = value; break;
        case 3: b.q = value; break;
        case 71: b.dynRange = value; break;
        case 72: b.dynThreshold = value; break;
        case 75: b.dynRatio = value; break;
        default: return;
    }
    if (onStateChanged)
        onStateChanged (workingState);
    repaint();
}
