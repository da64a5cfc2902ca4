/*
 * Paints a processor's signal as waveform, spectrum, spectrogram, meters or a field of receding
 * rows. The pull method copies the analysis under a short lock, and paintPicture then works from
 * those copies, choosing a painter by mode. Grids and panels are kept in a cached background; the
 * waveform, spectrum and field painters copy it or a picture built on it into a shared layer, add
 * their lines there and draw the layer once. Counters and generation numbers decide when a cached
 * picture is out of date, so code that changes what such a picture shows must also move its key.
 */
#include "effecteditors/VisualizerCanvas.h"

#include "effects/processors/VisualizerEffectProcessor.h"
#include "theme/ThemePalette.h"
#include "theme/SpectrumGradient.h"
#include "theme/ThemedDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const juce::Colour gridColour{0xff252528}, labelColour{0xff606066};

// Never wider than the rectangle, so trimming by it cannot leave a negative width.
float labelMargin (juce::Rectangle<float> r) { return juce::jmin (r.getWidth(), 18.0f); }

void horizontalGridLine (juce::Graphics& g, float y, juce::Rectangle<float> plot)
{
    // Lines stop 1 px short of the plot's sides and sit on whole coordinates.
    g.drawHorizontalLine (juce::roundToInt (y), plot.getX() + 1.0f, plot.getRight() - 1.0f);
}

void verticalGridLine (juce::Graphics& g, float x, juce::Rectangle<float> plot)
{
    g.drawVerticalLine (juce::roundToInt (x), plot.getY() + 1.0f, plot.getBottom() - 1.0f);
}

// A 16 x 10 label box at the drawing rectangle's left edge, centred on the line at y.
void leftLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> drawing, float y)
{
    g.drawText (text, juce::Rectangle<float> (drawing.getX(), y - 5.0f, 16.0f, 10.0f), juce::Justification::centredRight, false);
}

// The spectrum plot: the drawing rectangle less the left labels and the frequency labels below.
juce::Rectangle<float> spectrumPlot (juce::Rectangle<float> r)
{
    return r.withTrimmedLeft (labelMargin (r)).withTrimmedBottom (juce::jmin (r.getHeight(), 14.0f));
}

float frequencyX (juce::Rectangle<float> plot, double f)
{
    // A logarithmic axis over three decades, 20 Hz at the left edge and 20 kHz at the right. 200
    // Hz falls at 1/3 of the width and 1 kHz at log 50 / log 1000 = 0.566.
    return plot.getX() + plot.getWidth() * (float) (std::log (f / 20.0) / std::log (1000.0));
}

// A filled trace or curve: the fill fading from fillAlpha at the plot top to endAlpha at its bottom,
// then the glow, the line itself and a white core.
struct TraceLook
{
    float fillAlpha, endAlpha, glow, main, core, coreAlpha;
};

void drawTrace (Virodad::PolylineRaster& raster, const Virodad::PolylineRaster::Targets& s, const std::vector<juce::Point<float>>& line,
                float level, juce::Rectangle<float> plot, juce::Colour c, const TraceLook& look)
{
    // The fill goes first so the strokes lie on top of it. The level is the height the area closes
    // to: the centre line for the waveform, the plot's bottom for the spectrum.
    raster.fillToLevel (s, line, level, c.withAlpha (look.fillAlpha), plot.getY(), c.withAlpha (look.endAlpha), plot.getBottom());
    raster.stroke (s, line, {{look.glow, c.withAlpha (0.2f)}, {look.main, c}, {look.core, juce::Colours::white.withAlpha (look.coreAlpha)}});
}
} // namespace

// The canvas takes clicks itself and its child components take none.
VisualizerCanvas::VisualizerCanvas() : EditorVisualizer (0) { setInterceptsMouseClicks (true, false); }

void VisualizerCanvas::mouseDown (const juce::MouseEvent&)
{
    // Calling an empty std::function throws, so a canvas without a handler ignores the click.
    if (onClicked)
        onClicked();
}

void VisualizerCanvas::setMode (int displayMode, int channelMode)
{
    // Entering the field starts it without old rows. The test needs the previous mode, so it
    // stands before the assignment; a change of channels alone keeps the rows.
    if (displayMode == 5 && mode != 5)
        clearHistory();
    if (displayMode == mode && channelMode == channels)
        return;
    mode = displayMode;
    channels = channelMode;
    repaint();
}

void VisualizerCanvas::setPaused (bool p)
{
    if (p == paused)
        return;
    paused = p;
    repaint();
}

void VisualizerCanvas::clearHistory()
{
    fieldHistory.clear();
    // Zero counts make updateField allocate a zeroed history on its next call, and a shift time of
    // zero lets it freeze a row at once.
    fieldRowCount = fieldPointCount = 0;
    lastShiftMs = 0.0;
    // Part of the field picture's key: the new count makes paintField discard the picture drawn
    // from the old rows.
    ++fieldResets;
    previousRowPoints.clear();
}

void VisualizerCanvas::clearCopies()
{
    data = Copies{};
    data.history.clear();
    // With empty curves the next spectrum is adopted as it is instead of gliding from the old
    // signal; the zero time below gives that frame a weight of 1.
    displayLeft.clear();
    displayRight.clear();
    lastSpectrumMs = 0.0;
    spectrogram = {};
    // Makes paintSpectrogram fill its image again even if the history's generation number comes
    // out the same.
    generationDrawn = -1;
    clearHistory();
    repaint();
}

// The history is one flat array of rows x points, the oldest row first. The last row is live and
// rewritten on each call; the others change when a row freezes.
void VisualizerCanvas::updateField (int rows, int points)
{
    // Rows of another length cannot be reused, so a changed size starts from zeroes and counts as
    // a reset for the cached picture.
    if (rows != fieldRowCount || points != fieldPointCount || fieldHistory.size() != (size_t) (rows * points))
    {
        fieldRowCount = rows;
        fieldPointCount = points;
        fieldHistory.assign ((size_t) (rows * points), 0.0f);
        lastShiftMs = 0.0;
        ++fieldResets;
    }
    const int last = points - 1;
    fieldCurrent.assign ((size_t) points, 0.0f);
    if (data.valid)
        for (int i = 0; i <= last; ++i)
        {
            // Reads the ring buffer from the write index onwards: the first point is the sample at
            // that index, the last point the one just before it. Adding scopeSize before the
            // remainder leaves the result unchanged.
            const int k = ((int) std::floor ((double) i / juce::jmax (1, last) * (scopeSize - 1)) + data.write + scopeSize) % scopeSize;
            const float l = data.left[(size_t) k], q = data.right[(size_t) k];
            const float mid = channels == 1 ? l : 0.5f * (l + q), side = channels == 1 ? 0.0f : 0.35f * (l - q);
            // The curve keeps loud signals within -1..1. In stereo, left 0.4 and right 0.2 give
            // 0.3 + 0.07 = 0.37, times 1.8 is 0.666, and tanh makes it 0.58.
            fieldCurrent[(size_t) i] = std::tanh (1.8f * (mid + side));
        }
    const double now = nowMs();
    if (!paused && (lastShiftMs == 0.0 || now - lastShiftMs >= 120.0))
    {
        // Freezes the live row: all rows move one place towards the front, the oldest drops out,
        // and the last live row lands in the place before last. This happens at most once in 120
        // ms and not while paused; the copy below then overwrites the last row.
        std::move (fieldHistory.begin() + points, fieldHistory.end(), fieldHistory.begin());
        lastShiftMs = now;
        // Tells paintField how many freezes its picture is behind.
        ++fieldShifts;
    }
    // The nearest row is live; the others are the rows frozen so far.
    std::copy (fieldCurrent.begin(), fieldCurrent.end(), fieldHistory.end() - points);
}

bool VisualizerCanvas::pull (VisualizerEffectProcessor& p)
{
    ++pulls;
    // The levels are read outside the lock, so the meters are refreshed even when the lock is busy
    // and the scope and spectrum keep their former copies.
    data.peakLeft = p.getPeakLeft(), data.peakRight = p.getPeakRight();
    data.rmsLeft = p.getRmsLeft(), data.rmsRight = p.getRmsRight();
    data.valid = true;
    // The history is a megabyte: copied only in its own mode and when a frame was added.
    const int generation = p.getRowsWritten();
    // The generation is read before the lock is taken. If a row is added in between, the stored
    // number is already old and the next pull copies again, rather than missing that row.
    const bool wantHistory = mode == 2 && generation != data.generation;
    // Does not wait: a busy processor costs this frame its new data, not the time. Once the lock
    // is held, each way out has to pass unlockAnalysis, so do not add an early return among the
    // copies.
    if (!p.tryLockAnalysis())
        return false;
    data.left = p.scopeLeft();
    data.right = p.scopeRight();
    data.write = p.scopeWriteIndex();
    data.spectrumLeft = p.spectrumLeft();
    data.spectrumRight = p.spectrumRight();
    data.sampleRate = p.getSampleRate();
    if (wantHistory)
    {
        constexpr size_t size = (size_t) VisualizerEffectProcessor::spectrogramRows * VisualizerEffectProcessor::numBins;
        data.history.resize (size);
        // One block copy from row 0 on, which relies on the rows lying next to each other in
        // memory.
        std::memcpy (data.history.data(), p.spectrogramRow (0), size * sizeof (float));
        // The next row to be overwritten holds the oldest frame, where the spectrogram's left edge
        // starts.
        data.historyWrite = p.nextSpectrogramRow();
        data.generation = generation;
    }
    p.unlockAnalysis();
    if (wantHistory)
        data.frames = historyFrames, data.bins = numBins;
    return true;
}

void VisualizerCanvas::paintPicture (juce::Graphics& g)
{
    // The cached pictures are kept at the display's pixel size.
    pixelScale = juce::jlimit (0.5f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // Until the first pull the data is not valid, and a panel with a notice stands in for the
    // picture.
    const auto b = getLocalBounds().toFloat();
    if (!data.valid)
    {
        Virodad::fillThemedPanel (g, b, 3.0f);
        g.setColour (labelColour);
        g.setFont (juce::Font (11.0f));
        g.drawText ("No signal", getLocalBounds(), juce::Justification::centred, false);
        return;
    }
    // A 2 px margin on each side, with sizes held at zero for a very small canvas.
    const juce::Rectangle<float> r (b.getX() + 2.0f, b.getY() + 2.0f, juce::jmax (0.0f, b.getWidth() - 4.0f),
                                    juce::jmax (0.0f, b.getHeight() - 4.0f));
    switch (mode)
    {
    case 0: paintWaveform (g, r); break;
    case 1: paintSpectrum (g, r); break;
    case 2: paintSpectrogram (g, r); break;
    case 3: paintMeters (g, r); break;
    case 5: paintField (g, r); break;
    default: break; // the scope backdrop and the oscilloscope draw Scope mode
    }
}

// One background is kept at a time, keyed by mode, pixel size and theme generation. The rectangle
// needs no key of its own, since it follows from the component's size. The returned reference
// shows the new picture after a rebuild, so copy from it before calling again with another key.
const VisualizerCanvas::CachedPicture& VisualizerCanvas::backgroundPicture (juce::Rectangle<float> r)
{
    const auto generation = ThemePalette::instance().generation;
    auto& bg = background;
    const auto size = pixelSize();
    if (!bg.picture.image.isValid() || bg.mode != mode || bg.width != size.x || bg.height != size.y || bg.generation != generation)
    {
        // Cleared to transparent, since the label margins are not filled. The software type keeps
        // the pixels in memory, where split and the line raster reach them directly.
        bg.picture.image = juce::Image (juce::Image::ARGB, size.x, size.y, true, juce::SoftwareImageType());
        {
            // The context ends with this block, before split reads the pixels.
            juce::Graphics ig (bg.picture.image);
            // Lets the painting code use component units whatever the display's scale.
            ig.addTransform (juce::AffineTransform::scale (pixelScale));
            paintBackgroundPicture (ig, r);
        }
        bg.mode = mode, bg.width = size.x, bg.height = size.y, bg.generation = generation;
        // The part known to be filled solidly, pulled in by 4 px to stay clear of the panels' 3 px
        // rounded corners.
        const auto panel = mode == 1 ? spectrumPlot (r) : mode == 0 ? r.withTrimmedLeft (labelMargin (r)) : r;
        // The spectrogram's picture is only its axes over the image: nothing of it is opaque.
        bg.picture.split (mode == 2 ? juce::Rectangle<float>() : panel.reduced (4.0f), pixelScale);
        ++backgroundBuilds;
    }
    return bg.picture;
}

void VisualizerCanvas::drawBackground (juce::Graphics& g, juce::Rectangle<float> r) { backgroundPicture (r).draw (g, getLocalBounds()); }

juce::Point<int> VisualizerCanvas::pixelSize() const
{
    // At least one pixel each way, because an image cannot be empty. A 200 x 100 canvas at scale
    // 1.5 gives 300 x 150.
    return {juce::jmax (1, juce::roundToInt ((float) getWidth() * pixelScale)), juce::jmax (1, juce::roundToInt ((float) getHeight() * pixelScale))};
}

// Keeps a second copy of the picture's solid middle without alpha, which can be drawn without
// blending. It must be called again after the image's pixels change, or draw would show the old
// middle.
void VisualizerCanvas::CachedPicture::split (juce::Rectangle<float> inner, float pixelScale)
{
    scale = pixelScale;
    // A scaled picture is drawn whole: the opaque copy serves pictures at one pixel a unit.
    if (scale != 1.0f)
    {
        // An empty area is what draw and targets test for, so it has to be cleared together with
        // the copy.
        opaqueArea = {};
        opaque = {};
        return;
    }
    // Rounded inwards, so that just whole pixels inside the solid area count: 6.5 to 193.5 becomes
    // 7 to 193. The limits below stop a tiny area from turning inside out.
    const int x0 = (int) std::ceil (inner.getX()), y0 = (int) std::ceil (inner.getY());
    opaqueArea = juce::Rectangle<int>::leftTopRightBottom (x0, y0, juce::jmax (x0, (int) std::floor (inner.getRight())),
                                                           juce::jmax (y0, (int) std::floor (inner.getBottom())))
                     .getIntersection (image.getBounds());
    if (opaqueArea.isEmpty())
    {
        opaque = {};
        return;
    }
    // The opaque copy is kept from one split to the next while its size stays.
    if (!opaque.isValid() || opaque.getWidth() != opaqueArea.getWidth() || opaque.getHeight() != opaqueArea.getHeight())
        opaque = juce::Image (juce::Image::RGB, opaqueArea.getWidth(), opaqueArea.getHeight(), false, juce::SoftwareImageType());
    const juce::Image::BitmapData src (image, opaqueArea.getX(), opaqueArea.getY(), opaqueArea.getWidth(), opaqueArea.getHeight(),
                                       juce::Image::BitmapData::readOnly);
    // The casts below depend on the picture being ARGB and this copy RGB, the formats they are
    // created with.
    juce::Image::BitmapData dst (opaque, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < opaqueArea.getHeight(); ++y)
        for (int x = 0; x < opaqueArea.getWidth(); ++x)
            reinterpret_cast<juce::PixelRGB*> (dst.getPixelPointer (x, y))->set (*reinterpret_cast<const juce::PixelARGB*> (src.getPixelPointer (x, y)));
}

void VisualizerCanvas::CachedPicture::draw (juce::Graphics& g, juce::Rectangle<int> bounds) const
{
    // Drawn at the inverse scale, so one image pixel meets one display pixel.
    if (scale != 1.0f)
    {
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale));
        return;
    }
    if (opaqueArea.isEmpty())
    {
        g.drawImageAt (image, 0, 0);
        return;
    }
    {
        // The two parts are clipped so that they do not overlap. This state must be restored
        // before the second clip is set: clips only shrink, and the rest lies wholly outside this
        // one.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (opaqueArea);
        g.drawImageAt (opaque, opaqueArea.getX(), opaqueArea.getY());
    }
    juce::Graphics::ScopedSaveState save (g);
    juce::RectangleList<int> rest (bounds);
    rest.subtract (opaqueArea);
    g.reduceClipRegion (rest);
    g.drawImageAt (image, 0, 0);
}

// Copies pixels rather than assigning the images. A juce::Image is a shared handle, so after an
// assignment the lines drawn into the layer would also land in the cached picture.
void VisualizerCanvas::CachedPicture::copyPixelsFrom (const CachedPicture& other)
{
    Virodad::copyImagePixels (other.image, image);
    Virodad::copyImagePixels (other.opaque, opaque);
    opaqueArea = other.opaqueArea;
    scale = other.scale;
}

// Lists the surfaces a line has to be drawn into so that draw shows it. The result holds the
// addresses of this picture's images: take it after copyPixelsFrom or split, and use it before the
// picture changes again.
Virodad::PolylineRaster::Targets VisualizerCanvas::CachedPicture::targets (juce::Rectangle<int> clip)
{
    Virodad::PolylineRaster::Targets t;
    if (scale != 1.0f)
    {
        // The clip is converted to image pixels, while the scale lets callers go on giving points
        // in component units.
        t.add ({&image, {}, (clip.toFloat() * scale).getSmallestIntegerContainer(), scale});
        return t;
    }
    if (opaqueArea.isEmpty() || !opaque.isValid())
    {
        t.add ({&image, {}, clip});
        return t;
    }
    const auto full = image.getBounds();
    const auto& o = opaqueArea;
    // The opaque copy covers the middle and four strips of the main picture surround it:
    // full-width ones above and below, and left and right ones as high as the middle. They do not
    // overlap, so a translucent stroke is blended once at each pixel.
    t.add ({&opaque, o.getPosition(), clip.getIntersection (o)});
    t.add ({&image, {}, clip.getIntersection (full.withBottom (o.getY()))});
    t.add ({&image, {}, clip.getIntersection (full.withTop (o.getBottom()))});
    t.add ({&image, {}, clip.getIntersection (juce::Rectangle<int>::leftTopRightBottom (full.getX(), o.getY(), o.getX(), o.getBottom()))});
    t.add ({&image, {}, clip.getIntersection (juce::Rectangle<int>::leftTopRightBottom (o.getRight(), o.getY(), full.getRight(), o.getBottom()))});
    return t;
}

void VisualizerCanvas::drawAmplitudeGrid (juce::Graphics& g, juce::Rectangle<float> drawing, juce::Rectangle<float> plot)
{
    static const char* const labels[] = {"+1", ".5", "0", "-.5", "-1"};
    const float levels[] = {1.0f, 0.5f, 0.0f, -0.5f, -1.0f};
    g.setFont (juce::Font (8.0f));
    for (int i = 0; i < 5; ++i)
    {
        // Full scale is 0.4 of the height either side of the centre, the factor paintWaveform
        // uses; change both together. In a plot 100 px high, +1 lies at 10, 0 at 50 and -1 at 90.
        const float y = plot.getY() + plot.getHeight() / 2.0f - levels[i] * 0.4f * plot.getHeight();
        g.setColour (gridColour);
        horizontalGridLine (g, y, plot);
        g.setColour (labelColour);
        leftLabel (g, labels[i], drawing, y);
    }
}

void VisualizerCanvas::paintBackgroundPicture (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto& palette = ThemePalette::instance();
    const auto plot = r.withTrimmedLeft (labelMargin (r));
    if (mode == 0)
    {
        Virodad::fillThemedPanel (g, plot, 3.0f);
        drawAmplitudeGrid (g, r, plot);
    }
    else if (mode == 1)
    {
        const auto sp = spectrumPlot (r);
        Virodad::fillThemedPanel (g, sp, 3.0f);
        g.setFont (juce::Font (8.0f));
        // A low plot gets a line each 24 dB, so the 10 px labels keep apart: 0, -24 and -48
        // instead of six lines down to -60.
        const int step = sp.getHeight() < 110.0f ? 24 : 12;
        for (int db = 0; db >= -60; db -= step)
        {
            // The plot spans 78 dB, from +6 at the top to -72 at the bottom, as in paintSpectrum.
            // With a height of 156 px, 0 dB lies 12 px and -60 dB 132 px below the top.
            const float y = sp.getY() - ((float) db - 6.0f) / 78.0f * sp.getHeight();
            g.setColour (db == 0 ? gridColour.brighter (0.35f) : gridColour);
            horizontalGridLine (g, y, sp);
            g.setColour (labelColour);
            leftLabel (g, juce::String (db), r, y);
        }
        g.setColour (gridColour.withMultipliedAlpha (0.4f));
        // The faint lines at 2 to 9 times each power of ten, leaving out the plot's edges at 20 Hz
        // and 20 kHz. The brighter decade lines follow on top.
        for (int n = 1; n <= 4; ++n)
            for (int k = 2; k <= 9; ++k)
                if (const double f = k * std::pow (10.0, n); f > 20.0 && f < 20000.0)
                    verticalGridLine (g, frequencyX (sp, f), sp);
        g.setColour (gridColour.brighter (0.1f));
        for (double f : {100.0, 1000.0, 10000.0})
            verticalGridLine (g, frequencyX (sp, f), sp);
        struct Mark
        {
            double hz;
            const char* text;
        };
        static const Mark all[] = {{50, "50"}, {100, "100"}, {200, "200"}, {500, "500"}, {1000, "1k"}, {2000, "2k"}, {5000, "5k"}, {10000, "10k"}};
        // Under 240 px the eight 24 px labels would crowd, so the three decades remain.
        const bool narrow = sp.getWidth() < 240.0f;
        g.setColour (labelColour);
        for (const auto& m : all)
            if (!narrow || m.hz == 100 || m.hz == 1000 || m.hz == 10000)
                g.drawText (m.text, juce::Rectangle<float> (frequencyX (sp, m.hz) - 12.0f, sp.getBottom() + 1.0f, 24.0f, 12.0f),
                            juce::Justification::centred, false);
    }
    else if (mode == 2)
    {
        // An outline without a fill, because this picture is laid over the spectrogram image and
        // must let it show through.
        g.setColour (palette.combo.outline);
        g.drawRoundedRectangle (plot, 3.0f, 1.0f);
        g.setFont (juce::Font (8.0f));
        static const char* const labels[] = {"100", "1k", "10k"};
        const double freqs[] = {100.0, 1000.0, 10000.0};
        for (int i = 0; i < 3; ++i)
        {
            // Frequency runs upwards here: 100 Hz sits at 0.23 of the height, 1 kHz at 0.57 and 10
            // kHz at 0.9.
            const float y = plot.getBottom() - plot.getHeight() * (float) (std::log (freqs[i] / 20.0) / std::log (1000.0));
            g.setColour (juce::Colour (0xff404044));
            horizontalGridLine (g, y, plot);
            g.setColour (juce::Colour (0xff909096));
            leftLabel (g, labels[i], r, y);
        }
    }
    else if (mode == 3)
        Virodad::fillThemedPanel (g, r, 3.0f);
    else if (mode == 5)
    {
        // The ground: panel, desaturated gradient and the centre line.
        Virodad::fillThemedPanel (g, r, 3.0f, 1.0f, 0.0f, 1.0f);
        // One pixel in, so the panel's edge stays visible around the gradient.
        const auto inner = r.reduced (1.0f);
        g.setGradientFill (juce::ColourGradient (palette.app.visualizer.bgStart.withSaturation (0.0f), 0.0f, inner.getY(),
                                                 palette.app.visualizer.bgEnd.withSaturation (0.0f), 0.0f, inner.getBottom(), false));
        g.fillRoundedRectangle (inner, 3.0f);
        if (r.getWidth() >= 20.0f && r.getHeight() >= 20.0f)
        {
            g.setColour (juce::Colours::white.withAlpha (0.05f));
            g.drawLine (r.getX() + 6.0f, r.getCentreY(), r.getRight() - 6.0f, r.getCentreY());
        }
    }
}

void VisualizerCanvas::paintWaveform (juce::Graphics& g, juce::Rectangle<float> r)
{
    // The traces are drawn into a copy of the background, which is then drawn once.
    layer.copyPixelsFrom (backgroundPicture (r));
    const auto plot = r.withTrimmedLeft (labelMargin (r));
    // One point for each whole pixel of width; below one pixel there is nothing to divide by, and
    // the background alone is drawn.
    const int W = (int) plot.getWidth();
    if (W >= 1 && plot.getHeight() > 0.0f)
    {
        const auto& p = ThemePalette::instance();
        // Taken after the copy above, because the copy sets the layer's solid area and scale.
        const auto surface = layer.targets (getLocalBounds());
        const float H = plot.getHeight(), centre = plot.getY() + H / 2.0f;
        // Channel 0 is left, 1 is right and 2 the mean of both.
        auto trace = [&] (int channel, juce::Colour c, const TraceLook& look) {
            tracePoints.resize ((size_t) W + 1);
            for (int i = 0; i <= W; ++i)
            {
                // Multiplying before dividing spreads the buffer over the width without fractions:
                // at W = 200, point 100 reads half a buffer past the write index.
                const auto k = (size_t) ((data.write + i * scopeSize / W) % scopeSize);
                const float v = channel == 2 ? 0.5f * (data.left[k] + data.right[k]) : channel == 0 ? data.left[k] : data.right[k];
                tracePoints[(size_t) i] = {plot.getX() + (float) i, centre - 0.4f * H * v};
            }
            drawTrace (raster, surface, tracePoints, centre, plot, c, look);
        };
        if (channels == 1)
            trace (2, p.accent.primary, {0.2f, 0.02f, 2.0f, 1.0f, 0.5f, 0.6f});
        else
        {
            // Right first, so the left trace lies on top where they cross.
            trace (1, p.accent.secondary, {0.09f, 0.02f, 1.5f, 0.75f, 0.35f, 0.4f});
            trace (0, p.accent.primary, {0.15f, 0.02f, 1.5f, 0.75f, 0.35f, 0.4f});
        }
    }
    layer.draw (g, getLocalBounds());
}

// Turns n linear magnitudes into P levels in dB, spaced evenly on the logarithmic axis from 20 Hz
// to 20 kHz. Unusable input leaves a flat line at -100; P below 2 is among it because the spacing
// divides by P - 1.
void VisualizerCanvas::mapSpectrum (const float* bins, int n, double sampleRate, int P, std::vector<float>& out)
{
    out.assign ((size_t) juce::jmax (0, P), -100.0f);
    if (n < 4 || sampleRate <= 0.0 || P < 2 || bins == nullptr)
        return;
    // The n bins share the range up to half the sample rate: 1024 bins at 48 kHz are 23.4 Hz
    // apart.
    const double binWidth = sampleRate / (2.0 * n), last = P - 1;
    auto atExponent = [] (double e) { return 20.0 * std::pow (1000.0, e); };
    for (int i = 0; i < P; ++i)
    {
        const double f = atExponent (i / last);
        // Each point stands for the band reaching half a step to either side, held within the axis
        // at both ends.
        const int lo = (int) std::floor (atExponent (juce::jmax ((i - 0.5) / last, 0.0)) / binWidth);
        const int hi = (int) std::floor (atExponent (juce::jmin ((i + 0.5) / last, 1.0)) / binWidth);
        float value = 0.0f;
        // Where the band covers several bins the loudest one counts, so a narrow tone between two
        // points is not lost. With 101 points a band is about 7 % of its frequency: some 690 Hz,
        // nearly 30 bins of 23.4 Hz, around 10 kHz, but less than one bin around 100 Hz, where
        // neighbours are interpolated instead.
        if (lo < hi)
        {
            for (int k = juce::jlimit (1, n - 1, lo); k <= juce::jlimit (1, n - 1, hi); ++k)
                value = juce::jmax (value, bins[k]);
        }
        else
        {
            const double position = f / binWidth;
            // Starts at bin 1 to leave out the constant part, and ends at n - 2 so that k + 1
            // exists. Below bin 1 the weight is held at 0: 20 Hz is position 0.85 and takes bin 1
            // as it is.
            const int k = juce::jlimit (1, n - 2, (int) position);
            const float t = (float) juce::jlimit (0.0, 1.0, position - k);
            value = bins[k] + (bins[k + 1] - bins[k]) * t;
        }
        const float db = value > 1.0e-9f ? 20.0f * std::log10 (value) : -100.0f;
        // Tilts the curve by 4.5 dB an octave around 1 kHz: 2 kHz gains 4.5 dB and 500 Hz loses as
        // much. Silence at 20 kHz comes to -100 + 19.4 = -80.6, still under the plot's -72.
        out[(size_t) i] = juce::jlimit (-100.0f, 24.0f, db + 4.5f * (float) std::log2 (f / 1000.0));
    }
    std::vector<float> pass;
    for (int round = 0; round < 2; ++round)
    {
        // Each round reads from a copy, so a point is not mixed with neighbours already smoothed.
        // After two rounds a lone spike of 16 has become 1, 4, 6, 4, 1; the two end points keep
        // their values.
        pass = out;
        for (int i = 1; i < P - 1; ++i)
            out[(size_t) i] = 0.25f * pass[(size_t) i - 1] + 0.5f * pass[(size_t) i] + 0.25f * pass[(size_t) i + 1];
    }
}

void VisualizerCanvas::paintSpectrum (juce::Graphics& g, juce::Rectangle<float> r)
{
    layer.copyPixelsFrom (backgroundPicture (r));
    const auto surface = layer.targets (getLocalBounds());
    const auto plot = spectrumPlot (r);
    const double now = nowMs();
    // Frames arrive at the clock's pace; the weight keeps the curve's speed in real time.
    const double weight = lastSpectrumMs == 0.0 ? 1.0 : juce::jlimit (0.25, 30.0, (now - lastSpectrumMs) / 16.6667);
    // While paused the time stands still, so the first frame after a pause gets a large weight and
    // catches up quickly.
    if (!paused)
        lastSpectrumMs = now;
    const int half = (int) plot.getWidth() / 2;
    // About one point for two pixels, and at least 32: a plot 300 px wide gets 151 points.
    const int P = half < 32 ? 32 : half + 1;
    // The share of the gap closed in this frame, rising faster than falling. At weight 1 that is
    // 0.6 up and 0.22 down; at weight 2 it is 0.84 and 0.39, the same as two single steps.
    const float up = 1.0f - (float) std::pow (0.4, weight), down = 1.0f - (float) std::pow (0.78, weight);
    auto follow = [&] (const float* raw, std::vector<float>& curve) {
        mapSpectrum (raw, numBins, data.sampleRate, P, points);
        // A new or resized curve has no matching old points to glide from, so it takes the levels
        // directly, even while paused.
        if (curve.size() != points.size())
            curve = points;
        else if (!paused)
            for (size_t i = 0; i < curve.size(); ++i)
                curve[i] += (points[i] - curve[i]) * (points[i] > curve[i] ? up : down);
    };
    auto draw = [&] (const std::vector<float>& curve, juce::Colour c, float fillAlpha) {
        // A single point would make the position divide by zero.
        if (curve.size() < 2 || plot.isEmpty())
            return;
        const float last = (float) (curve.size() - 1);
        // Uses the +6 to -72 dB scale of the grid, with values beyond it held at the plot's edge.
        auto at = [&] (size_t i) {
            return juce::Point<float> (plot.getX() + (float) i / last * plot.getWidth(),
                                       juce::jlimit (plot.getY(), plot.getBottom(), plot.getY() - (curve[i] - 6.0f) / 78.0f * plot.getHeight()));
        };
        // Quadratic pieces through the points' midpoints, each flattened into two lines (the
        // points lie two pixels apart), then a line to the last point.
        tracePoints.clear();
        auto from = at (0);
        tracePoints.push_back (from);
        for (size_t i = 0; i + 1 < curve.size(); ++i)
        {
            const auto control = at (i), to = (control + at (i + 1)) / 2.0f;
            // The middle of the quadratic piece, where its parameter is one half.
            tracePoints.push_back ((from + control * 2.0f + to) / 4.0f);
            tracePoints.push_back (to);
            from = to;
        }
        tracePoints.push_back (at (curve.size() - 1));
        drawTrace (raster, surface, tracePoints, plot.getBottom(), plot, c, {fillAlpha, 0.03f, 2.0f, 1.0f, 0.5f, 0.6f});
    };
    const auto& p = ThemePalette::instance();
    if (channels == 1)
    {
        // Magnitudes are averaged before the change to dB. The mono curve shares displayLeft with
        // the stereo left curve, so switching channels glides from the one to the other.
        monoBins.resize ((size_t) numBins);
        for (size_t k = 0; k < (size_t) numBins; ++k)
            monoBins[k] = 0.5f * (data.spectrumLeft[k] + data.spectrumRight[k]);
        follow (monoBins.data(), displayLeft);
        draw (displayLeft, p.accent.primary, 0.25f);
    }
    else
    {
        // Both channels go through the shared points buffer, but each keeps its own curve. The
        // left one is drawn last and lies on top.
        follow (data.spectrumRight.data(), displayRight);
        follow (data.spectrumLeft.data(), displayLeft);
        draw (displayRight, p.accent.secondary, 0.15f);
        draw (displayLeft, p.accent.primary, 0.25f);
    }
    layer.draw (g, getLocalBounds());
}

juce::Colour VisualizerCanvas::spectrogramColour (float t)
{
    t = juce::jlimit (0.0f, 1.0f, t);
    const auto primary = ThemePalette::instance().accent.primary;
    // Keeps the theme's hue and saturation at full brightness, so the ramp has the same range from
    // dark to light in dark themes.
    const auto base = juce::Colour::fromHSV (primary.getHue(), primary.getSaturation(), 1.0f, 1.0f);
    const juce::Colour stops[] = {base.darker (15.0f), base.darker (3.0f), base.darker (0.37f), base.brighter (0.25f), base.brighter (1.4f)};
    // Four sections between five stops. t = 0.6 gives 2.4, so 40 % of the way from stop 2 to stop
    // 3; at t = 1 the limit of 3 keeps k + 1 on the last stop.
    const int k = juce::jmin (3, (int) (t * 4.0f));
    return stops[k].interpolatedWith (stops[k + 1], t * 4.0f - (float) k);
}

void VisualizerCanvas::fillSpectrogramImage (int W, int H)
{
    const int frames = data.frames, bins = data.bins;
    const double rate = data.sampleRate > 0.0 ? data.sampleRate : 44100.0;
    // The rows are spaced by the logarithm of the bin number, with the last bin at the top. At
    // 44.1 kHz the lower limit comes to bin 1, which also keeps the logarithm from going below
    // zero.
    const double bMin = std::log (juce::jmax (40960.0 / rate, 1.0)), bMax = std::log ((double) (bins - 1));
    // The bin for each row is worked out once here and reused for all columns. Row 0 is the top of
    // the image, hence the 1 - y / (H - 1).
    binOfRow.resize ((size_t) H);
    for (int y = 0; y < H; ++y)
    {
        const double e = (1.0 - (double) y / juce::jmax (H - 1, 1)) * (bMax - bMin) + bMin;
        binOfRow[(size_t) y] = juce::jlimit (0, bins - 1, (int) std::floor (std::exp (e)));
    }
    columnIndex.resize ((size_t) H);
    // Entry k of the table from the magnitude where round ((dB + 80) / 80 x 255) reaches k: a search
    // instead of a logarithm per pixel.
    if (levelThresholds.empty())
        for (int k = 1; k < 256; ++k)
            levelThresholds.push_back (std::pow (10.0f, (((float) k - 0.5f) / 255.0f * 80.0f - 80.0f) / 20.0f));
    // With a history shorter than its stated size all columns are drawn as silence, so nothing is
    // read past its end.
    const bool complete = data.history.size() >= (size_t) frames * (size_t) bins;
    juce::Image::BitmapData pixels (spectrogram, juce::Image::BitmapData::writeOnly);
    int previous = -1;
    for (int x = 0; x < W; ++x)
    {
        // The left edge is the oldest frame and the right edge the newest. The product is taken in
        // 64 bits so it cannot overflow.
        const int frame = (int) (((long long) data.historyWrite + (long long) x * frames / W) % frames);
        // In an image wider than the history, neighbouring columns show the same frame and reuse
        // its indices.
        if (frame != previous)
        {
            previous = frame;
            const float* column = complete ? data.history.data() + (size_t) frame * (size_t) bins : nullptr;
            for (int y = 0; y < H; ++y)
            {
                const float m = column != nullptr ? column[binOfRow[(size_t) y]] : 0.0f;
                // The number of thresholds at or below m is the table index. For m = 0.1, which is
                // -20 dB, (60 / 80) x 255 = 191.25 and the search gives 191. There are 255
                // thresholds, so the result fits a byte; -80 dB and less is entry 0.
                columnIndex[(size_t) y] = m > 1.0e-4f ? (juce::uint8) (std::upper_bound (levelThresholds.begin(), levelThresholds.end(), m)
                                                                       - levelThresholds.begin())
                                                      : 0;
            }
        }
        // Walks down one column by the line stride; the cast relies on the image having been
        // created as RGB.
        auto* pixel = pixels.getPixelPointer (x, 0);
        for (int y = 0; y < H; ++y, pixel += pixels.lineStride)
            reinterpret_cast<juce::PixelRGB*> (pixel)->set (colourTable[columnIndex[(size_t) y]]);
    }
}

void VisualizerCanvas::paintSpectrogram (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto generation = ThemePalette::instance().generation;
    // A new theme changes the colours of pixels already drawn, so it refreshes the table and also
    // forces the image to be filled again below.
    const bool rebuilt = !colourTableBuilt || colourTableGeneration != generation;
    if (rebuilt)
    {
        for (int i = 0; i < 256; ++i)
            colourTable[(size_t) i] = spectrogramColour ((float) i / 255.0f).getPixelARGB();
        colourTableBuilt = true;
        colourTableGeneration = generation;
    }
    const auto plot = r.withTrimmedLeft (labelMargin (r));
    // The colour of silence, which stays visible when there is no history to draw yet.
    g.setColour (spectrogramColour (0.0f));
    g.fillRoundedRectangle (plot, 3.0f);
    const int W = (int) plot.getWidth(), H = (int) plot.getHeight();
    if (!data.history.empty() && data.frames > 0 && data.bins > 1 && W > 0 && H > 0)
    {
        const bool sized = spectrogram.isValid() && spectrogram.getWidth() == W && spectrogram.getHeight() == H;
        // Filling touches each pixel, so it is done for a new size, new colours or a new history
        // frame; other repaints reuse the image.
        if (!sized || rebuilt || data.generation != generationDrawn)
        {
            if (!sized)
                spectrogram = juce::Image (juce::Image::RGB, W, H, true);
            fillSpectrogramImage (W, H);
            generationDrawn = data.generation;
        }
        g.drawImageAt (spectrogram, (int) plot.getX(), (int) plot.getY());
    }
    // The axis lines and labels over the image.
    drawBackground (g, r);
}

void VisualizerCanvas::paintMeters (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto& p = ThemePalette::instance();
    drawBackground (g, r);
    const float x = r.getX(), w = r.getWidth();
    const float top = r.getY() + 8.0f, height = juce::jmax (0.0f, r.getHeight() - 16.0f);
    if (channels == 1)
    {
        // Mono takes the louder of the two peaks, so an overload on one side still shows, and the
        // mean of the two RMS values.
        paintMeter (g, {x + w / 4.0f, top, w / 2.0f, height}, juce::jmax (data.peakLeft, data.peakRight),
                    0.5f * (data.rmsLeft + data.rmsRight), p.accent.primary, 2);
        return;
    }
    const float half = juce::jmin (w, w / 2.0f);
    // Each half holds a bar with 15 px to either side: at a width of 200 the bars are 70 px wide
    // and start at 15 and 115.
    paintMeter (g, {x + 15.0f, top, juce::jmax (0.0f, half - 30.0f), height}, data.peakLeft, data.rmsLeft, p.accent.primary, 0);
    paintMeter (g, {x + half + 15.0f, top, juce::jmax (0.0f, w - half - 30.0f), height}, data.peakRight, data.rmsRight,
                p.accent.secondary, 1);
}

void VisualizerCanvas::paintMeter (juce::Graphics& g, juce::Rectangle<float> r, float peak, float rms, juce::Colour c, int slot)
{
    g.setColour (juce::Colour (0xff151518));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (ThemePalette::instance().combo.outline);
    g.drawRoundedRectangle (r, 3.0f, 1.0f);
    // The bar area lies 4 px inside the frame and covers -60 to 0 dB from bottom to top.
    const float area = r.getHeight() - 8.0f, bottom = r.getY() + 4.0f + area, barX = r.getX() + 4.0f, barW = r.getWidth() - 8.0f;
    // A level of 0.5 is -6 dB and reaches 0.9 of the area. Values near zero skip the logarithm,
    // which has no finite result at 0.
    auto dbOf = [] (float v) { return juce::jlimit (-60.0f, 0.0f, v > 1.0e-4f ? 20.0f * std::log10 (v) : -60.0f); };
    const float peakDb = dbOf (peak), rmsDb = dbOf (rms);
    const float rmsHeight = (rmsDb + 60.0f) / 60.0f * area;
    if (rmsHeight > 0.5f && barW > 0.0f)
    {
        // The gradient is stretched over the bar's current height, so its top edge has the full
        // colour at any level.
        g.setGradientFill (juce::ColourGradient (c.darker (0.5f), 0.0f, bottom, c, 0.0f, bottom - rmsHeight, false));
        g.fillRect (barX, bottom - rmsHeight, barW, rmsHeight);
    }
    // Hides the peak line within 1 % of the bottom, that is below -59.4 dB.
    if ((peakDb + 60.0f) / 60.0f > 0.01f)
    {
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.fillRect (barX, bottom - (peakDb + 60.0f) / 60.0f * area, barW, 1.0f);
    }
    // The 12 dB marks come after the bar, so they stay visible across it.
    g.setColour (juce::Colour (0xff3a3a3c));
    for (int db = 0; db >= -60; db -= 12)
        g.fillRect (barX, bottom - ((float) db + 60.0f) / 60.0f * area, barW, 1.0f);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (13.0f));
    static const char* const names[] = {"L", "R", "M"};
    g.drawText (names[slot], r.withHeight (juce::jmin (r.getHeight(), 20.0f)).toNearestInt(), juce::Justification::centred);
    // The read-out is rebuilt only when its tenth of a dB moves.
    auto& t = meterTexts[(size_t) slot];
    if (const int tenths = juce::roundToInt (peakDb * 10.0f); tenths != t.tenths)
    {
        // Peaks of -6.02 and -5.98 dB both round to -60 tenths and share the text -6.0 dB.
        t.tenths = tenths;
        t.text = juce::String ((float) tenths / 10.0f, 1) + " dB";
        ++meterTextBuilds;
    }
    const float textTop = r.getY() + juce::jmin (r.getHeight(), 18.0f);
    g.setColour (juce::Colour (0xff909096));
    g.setFont (juce::Font (9.0f));
    g.drawText (t.text, juce::Rectangle<float> (r.getX(), textTop, r.getWidth(), juce::jmin (12.0f, r.getBottom() - textTop)).toNearestInt(),
                juce::Justification::centred);
}

// The field's fixed measures for one frame.
struct VisualizerCanvas::FieldFrame
{
    // The s member is the ripple's time in seconds, held at 0 during a pause so that the ripple
    // stands still.
    float x, y, w, h, yc, s;
    // L is the index of a row's last point, so a row has L + 1 points.
    int rows, L;
};

// Draws the samples of historyRow at the depth of row; the two differ when a picture is drawn
// ahead of a freeze. Rows must be painted from back to front, because each one links to the points
// the previous call left in previousRowPoints.
void VisualizerCanvas::paintFieldRow (const Virodad::PolylineRaster::Targets& s, int row, int historyRow, const FieldFrame& f)
{
    const float x = f.x, w = f.w, h = f.h, yc = f.yc;
    const int rows = f.rows, L = f.L;
    const bool nearest = row == rows - 1;
    // Depth runs from 0 at the back to 1 at the front, and the base lines spread over 0.44 of the
    // height around the centre.
    const float o = rows > 1 ? (float) row / (float) (rows - 1) : 0.0f;
    const float yb = yc + (o - 0.5f) * 0.44f * h;
    rowPoints.resize ((size_t) (L + 1));
    for (int j = 0; j <= L; ++j)
    {
        const float a = (float) j / (float) L;
        const float v = fieldValue (historyRow, j);
        // The ripple is added just where there is signal, so silent rows stay straight.
        const float e = std::abs (v) > 0.0005f ? 0.025f * std::sin (juce::MathConstants<float>::twoPi * (8.0f * a + 5.5f * o + f.s)) : 0.0f;
        // Perspective: a row is 0.38 of the width at the back and 1.3 at the front, and its height
        // grows in the same way. The sine over a brings both ends down to the base line.
        const juce::Point<float> pt (x + w / 2.0f + (a - 0.5f) * w * (0.92f * o + 0.38f),
                                     yb - (0.8f * o + 0.38f) * 0.32f * h * (e + v) * std::sin (juce::MathConstants<float>::pi * a));
        rowPoints[(size_t) j] = pt;
    }
    const auto& table = spectrumGradientColours();
    // Walks the gradient forth, back and forth again over the depth: 0.5 gives 1.5, which folds
    // back to 0.5, and the front row gives exactly 1.
    float u = std::fmod (3.0f * juce::jlimit (0.0f, 1.0f, o), 2.0f);
    if (u > 1.0f)
        u = 2.0f - u;
    // Held at 10 because the next colour is read as well; at u = 1 the blend is 1 and lands fully
    // on entry 11.
    const int k = juce::jlimit (0, 10, (int) std::floor (11.0f * u));
    auto colour = table[(size_t) k].interpolatedWith (table[(size_t) k + 1], 11.0f * u - (float) k);
    if (row % 4 == 0)
        colour = colour.brighter (0.22f);
    const auto shown = nearest ? colour.interpolatedWith (juce::Colours::white, 0.28f).withMultipliedBrightness (1.25f)
                               : colour.withMultipliedBrightness (0.72f);
    if (nearest)
    {
        raster.stroke (s, rowPoints, {{2.4f, shown.withAlpha (0.55f)}, {0.85f, shown.withAlpha (0.92f)}, {0.3f, juce::Colours::white.withAlpha (0.55f)}});
    }
    else
    {
        const float mainAlpha = 0.22f * o + 0.035f;
        raster.stroke (s, rowPoints, {{1.6f, shown.withAlpha (0.24f * mainAlpha)}, {0.55f, shown.withAlpha (mainAlpha)}});
    }
    // Even rows are tied to the row behind them. After a reset there are no previous points, or
    // ones of another size, and the links are left out.
    if (row % 2 == 0 && previousRowPoints.size() == rowPoints.size())
    {
        // About 18 links across, but at least 6 points apart: L = 180 gives a step of 10, L = 100
        // gives 5 and is raised to 6.
        const int step = L / 18 < 7 ? 6 : L / 18;
        const auto linkColour = shown.withAlpha (nearest ? 0.28f : 0.08f * o + 0.035f);
        for (int j = 0; j <= L; j += step)
        {
            const juce::Point<float> link[] = {previousRowPoints[(size_t) j], rowPoints[(size_t) j]};
            for (int t = 0; t < s.count; ++t)
                raster.stroke (s.items[(size_t) t], link, 2, 0.45f, linkColour);
        }
    }
    // Only the front half is filled. The cost estimate in paintField counts these rows double, so
    // the two conditions belong together.
    if (row > rows / 2)
    {
        raster.fillToLevel (s, rowPoints, yc, shown.withAlpha (nearest ? 0.1f : 0.018f), yb, colour.withAlpha (0.0f), yc);
    }
    // Leaves this row's points for the next call and takes back the old buffer, which avoids a new
    // allocation for each row.
    std::swap (previousRowPoints, rowPoints);
}

void VisualizerCanvas::paintField (juce::Graphics& g, juce::Rectangle<float> r)
{
    if (r.getWidth() < 20.0f || r.getHeight() < 20.0f)
    {
        drawBackground (g, r);
        return;
    }
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // More rows and points for a larger panel, within limits: 400 x 120 gives 30 rows and L = 133.
    const int rows = juce::jlimit (18, 40, (int) h / 4), L = juce::jlimit (80, 180, (int) w / 3);
    // Comes before the cache is examined, since it may raise the shift and reset counts that are
    // compared below.
    updateField (rows, L + 1);
    const FieldFrame f{x, y, w, h, y + h / 2.0f, paused ? 0.0f : (float) (nowMs() / 1000.0), rows, L};

    // Only the nearest row moves between freezes: the ground and the frozen rows are one picture,
    // redrawn when a row freezes, the size or the theme changes, or pause stops the ripple. The rows
    // that stay frozen after the next freeze are known ahead, so the next picture is drawn a third
    // at a time between freezes and the freeze itself adds only the row it froze.
    auto& c = fieldCache;
    const auto generation = ThemePalette::instance().generation;
    // The cached picture holds the rows up to the one before last; the live row is left to each
    // frame.
    const int frozen = rows - 1;
    const auto size = pixelSize();
    // Everything that shapes the frozen rows apart from the shift count, which is judged
    // separately because a single shift can be met more cheaply.
    const bool sameLook = c.picture.image.isValid() && c.width == size.x && c.height == size.y && c.generation == generation
                          && c.resets == fieldResets && c.paused == paused && c.rows == rows && c.points == L + 1;
    // A picture starts as the ground (the background picture of this mode).
    auto startPicture = [&] (CachedPicture& p) { Virodad::copyImagePixels (backgroundPicture (r).image, p.image); };
    // Draws rows from..to - 1 of a picture; offset 1 reads them from the rows that will move there.
    auto drawRows = [&] (CachedPicture& p, int from, int to, int offset, std::vector<juce::Point<float>>& carried) {
        // The nearest rows run wider than the panel; they stop at its edge.
        Virodad::PolylineRaster::Targets s;
        s.add ({&p.image, {}, (r.toNearestInt().toFloat() * pixelScale).getSmallestIntegerContainer(), pixelScale});
        // The current and the next picture are drawn in turns, so each keeps the points of its own
        // last row and its links continue where they stopped.
        previousRowPoints = carried;
        for (int row = from; row < to; ++row)
            paintFieldRow (s, row, row + offset, f);
        carried = previousRowPoints;
    };
    auto finish = [&] {
        // After the rows are drawn, since the opaque middle must contain them.
        c.picture.split (r.reduced (4.0f), pixelScale);
        c.shifts = fieldShifts;
        // The drawn-ahead rows are used up or stale now, so the next picture has to start from the
        // ground.
        c.nextRows = -1;
        ++fieldPictureBuilds;
    };
    // Holds for exactly one freeze since the picture was made, with a next picture begun. After
    // more shifts the drawn-ahead rows would be in the wrong places, and all is redrawn below.
    if (sameLook && c.shifts == fieldShifts - 1 && c.nextRows >= 0)
    {
        // The freeze the next picture was drawn for.
        std::swap (c.picture, c.next);
        c.carried = c.nextCarried;
        // The history has moved by now, so the rows still missing are read without an offset. With
        // 30 rows, a finished next picture holds rows 0 to 27 and just row 28 is added.
        drawRows (c.picture, c.nextRows, frozen, 0, c.carried);
        finish();
    }
    else if (!sameLook || c.shifts != fieldShifts)
    {
        startPicture (c.picture);
        c.carried.clear();
        drawRows (c.picture, 0, frozen, 0, c.carried);
        c.width = size.x, c.height = size.y, c.generation = generation;
        c.resets = fieldResets, c.paused = paused, c.rows = rows, c.points = L + 1;
        finish();
    }
    else if (!paused && c.nextRows < frozen - 1)
    {
        // The last frozen place, row frozen - 1, is not drawn ahead: it will take the live row,
        // which still changes until the freeze.
        if (c.nextRows < 0)
        {
            startPicture (c.next);
            c.nextRows = 0;
            c.nextCarried.clear();
        }
        // A third of the work each frame: a row costs about its width, twice that with its fill.
        auto cost = [&] (int row) {
            // With 30 rows, row 0 costs 0.38 and row 27, filled and nearly full width, costs 2.47,
            // so a third of the cost is far from a third of the rows.
            const float o = (float) row / (float) (rows - 1);
            return (0.92f * o + 0.38f) * (row > rows / 2 ? 2.0f : 1.0f);
        };
        float total = 0.0f;
        for (int row = 0; row < frozen - 1; ++row)
            total += cost (row);
        int to = c.nextRows;
        // Takes at least one row, so the work moves on even if that row alone exceeds the share.
        // The small allowance absorbs rounding in the sums.
        for (float spent = 0.0f; to < frozen - 1 && (to == c.nextRows || spent + cost (to) <= total / 3.0f + 0.01f); ++to)
            spent += cost (to);
        // Offset 1, because the samples now one row further on will have moved to this place after
        // the freeze.
        drawRows (c.next, c.nextRows, to, 1, c.nextCarried);
        c.nextRows = to;
    }
    // The live row goes into a copy of the picture, drawn once.
    layer.copyPixelsFrom (c.picture);
    // The points of the last frozen row, so the live row's links start from it. They are copied,
    // leaving the cached ones for the next frame.
    previousRowPoints = c.carried;
    paintFieldRow (layer.targets (r.toNearestInt()), rows - 1, rows - 1, f);
    layer.draw (g, getLocalBounds());
    // The border goes on last, over the wide front rows that run to the panel's edge.
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 1.0f);
}
