#include "effecteditors/VisualizerCanvas.h"

#include "effecteditors/VisualizerLook.h"
#include "effects/processors/VisualizerEffectProcessor.h"
#include "theme/ThemePalette.h"
#include "theme/SpectrumGradient.h"
#include "theme/ThemedDrawing.h"

#include <cmath>

namespace
{
float toDb (float magnitude) { return magnitude > 1.0e-6f ? 20.0f * std::log10 (magnitude) : -120.0f; }
} // namespace

VisualizerCanvas::VisualizerCanvas() : EditorVisualizer (0) { setInterceptsMouseClicks (true, false); }

void VisualizerCanvas::mouseDown (const juce::MouseEvent&)
{
    if (onClicked)
        onClicked();
}

void VisualizerCanvas::setMode (int displayMode, int channelMode)
{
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
    fieldRowCount = fieldPointCount = 0;
    lastShiftMs = 0.0;
    previousRowPoints.clear();
}

void VisualizerCanvas::updateField (int rows, int points)
{
    if (rows != fieldRowCount || points != fieldPointCount || fieldHistory.size() != (size_t) (rows * points))
    {
        fieldRowCount = rows;
        fieldPointCount = points;
        fieldHistory.assign ((size_t) (rows * points), 0.0f);
        lastShiftMs = 0.0;
    }
    const int last = points - 1;
    fieldCurrent.assign ((size_t) points, 0.0f);
    if (data.valid)
        for (int i = 0; i <= last; ++i)
        {
            const int k = ((int) std::floor ((double) i / juce::jmax (1, last) * (scopeSize - 1)) + data.write + scopeSize) % scopeSize;
            const float l = data.left[(size_t) k], q = data.right[(size_t) k];
            const float mid = channels == 1 ? l : 0.5f * (l + q), side = channels == 1 ? 0.0f : 0.35f * (l - q);
            fieldCurrent[(size_t) i] = std::tanh (1.8f * (mid + side));
        }
    const double now = nowMs();
    if (!paused && (lastShiftMs == 0.0 || now - lastShiftMs >= 120.0))
    {
        std::move (fieldHistory.begin() + points, fieldHistory.end(), fieldHistory.begin());
        lastShiftMs = now;
    }
    // The nearest row is live; the others are the rows frozen so far.
    std::copy (fieldCurrent.begin(), fieldCurrent.end(), fieldHistory.end() - points);
}

bool VisualizerCanvas::pull (VisualizerEffectProcessor& p)
{
    data.peakLeft = p.getPeakLeft(), data.peakRight = p.getPeakRight();
    data.rmsLeft = p.getRmsLeft(), data.rmsRight = p.getRmsRight();
    data.sampleRate = p.getSampleRate();
    data.valid = true;
    if (!p.tryLockAnalysis())
        return false;
    data.left = p.scopeLeft();
    data.right = p.scopeRight();
    data.write = p.scopeWriteIndex();
    data.spectrumLeft = p.spectrumLeft();
    data.spectrumRight = p.spectrumRight();
    const int written = p.getRowsWritten();
    const int fresh = juce::jlimit (0, 8, written - lastRowsWritten);
    data.newRows.resize ((size_t) fresh);
    const int next = p.nextSpectrogramRow();
    for (int i = 0; i < fresh; ++i)
    {
        const int row = (next - fresh + i + VisualizerEffectProcessor::spectrogramRows) % VisualizerEffectProcessor::spectrogramRows;
        std::copy (p.spectrogramRow (row), p.spectrogramRow (row) + numBins, data.newRows[(size_t) i].begin());
    }
    lastRowsWritten = written;
    p.unlockAnalysis();
    return true;
}

void VisualizerCanvas::absorb()
{
    if (!data.newRows.empty() && spectrogram.isValid())
    {
        const int h = spectrogram.getHeight(), w = spectrogram.getWidth();
        const int n = juce::jmin ((int) data.newRows.size(), w);
        spectrogram.moveImageSection (0, 0, n, 0, w - n, h);
        const auto accent = ThemePalette::instance().accent.primary;
        juce::Image::BitmapData pixels (spectrogram, juce::Image::BitmapData::writeOnly);
        for (int i = 0; i < n; ++i)
        {
            const auto& row = data.newRows[(size_t) i];
            for (int y = 0; y < h; ++y)
            {
                const float v = juce::jlimit (0.0f, 1.0f, (toDb (row[(size_t) binOfRow[(size_t) y]]) + 90.0f) / 90.0f);
                pixels.setPixelColour (w - n + i, y, juce::Colour (0xff0a0a0e).interpolatedWith (accent, v).brighter (v * v * 0.6f));
            }
        }
    }
    data.newRows.clear();
}

void VisualizerCanvas::paintPicture (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    // The 3D field keeps its whole ground in its own cache.
    if (!(mode == 5 && data.valid))
        Virodad::fillThemedPanel (g, b.reduced (1.0f), 3.0f);
    const auto r = b.reduced (4.0f);
    if (r.getWidth() < 8.0f || r.getHeight() < 8.0f)
        return;
    if (!data.valid)
    {
        g.setColour (VisualizerLook::labelColour);
        g.setFont (juce::Font (11.0f));
        g.drawFittedText ("No signal", r.toNearestInt(), juce::Justification::centred, 1);
        return;
    }
    switch (mode)
    {
    case 0: paintWaveform (g, r); break;
    case 1: paintSpectrum (g, r); break;
    case 2: paintSpectrogram (g, r); break;
    case 3: paintMeters (g, b.reduced (2.0f)); break;
    case 5: paintField (g, b.reduced (2.0f)); break;
    default: paintScope (g, r); break;
    }
    if (paused)
    {
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        const float x = r.getRight() - 14.0f, y = r.getY() + 4.0f;
        g.fillRect (x, y, 3.0f, 10.0f);
        g.fillRect (x + 6.0f, y, 3.0f, 10.0f);
    }
}

void VisualizerCanvas::paintWaveform (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto& p = ThemePalette::instance();
    VisualizerLook::horizontalLine (g, r.getCentreY(), r, true);
    const int w = juce::jmax (2, (int) r.getWidth());
    for (int ch = channels == 1 ? 0 : 1; ch >= 0; --ch)
    {
        juce::Path path;
        for (int x = 0; x < w; ++x)
        {
            const int s = (data.write + x * scopeSize / w) % scopeSize;
            const float v = channels == 1 ? 0.5f * (data.left[(size_t) s] + data.right[(size_t) s])
                                          : (ch == 0 ? data.left[(size_t) s] : data.right[(size_t) s]);
            const float y = r.getCentreY() - juce::jlimit (-1.0f, 1.0f, v) * r.getHeight() * 0.45f;
            if (x == 0)
                path.startNewSubPath (r.getX(), y);
            else
                path.lineTo (r.getX() + (float) x, y);
        }
        g.setColour (ch == 0 ? p.accent.primary : p.accent.secondary);
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }
}

void VisualizerCanvas::paintSpectrum (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto& p = ThemePalette::instance();
    for (double f : {100.0, 1000.0, 10000.0})
        VisualizerLook::verticalLine (g, r.getX() + r.getWidth() * (float) (std::log (f / 20.0) / std::log (1000.0)), r);
    const double nyquist = data.sampleRate / 2.0;
    const int w = juce::jmax (2, (int) r.getWidth() / 2);
    for (int ch = channels == 1 ? 0 : 1; ch >= 0; --ch)
    {
        juce::Path curve;
        for (int i = 0; i < w; ++i)
        {
            const double f = 20.0 * std::pow (1000.0, (double) i / (w - 1));
            const int bin = juce::jlimit (1, numBins - 1, (int) (f / nyquist * numBins));
            const float m = channels == 1 ? 0.5f * (data.spectrumLeft[(size_t) bin] + data.spectrumRight[(size_t) bin])
                                          : (ch == 0 ? data.spectrumLeft[(size_t) bin] : data.spectrumRight[(size_t) bin]);
            const float y = r.getBottom() - juce::jlimit (0.0f, 1.0f, (toDb (m) + 90.0f) / 90.0f) * r.getHeight();
            const float x = r.getX() + (float) i / (float) (w - 1) * r.getWidth();
            if (i == 0)
                curve.startNewSubPath (x, y);
            else
                curve.lineTo (x, y);
        }
        const auto c = ch == 0 ? p.accent.primary : p.accent.secondary;
        if (ch == 0)
        {
            juce::Path fill (curve);
            fill.lineTo (r.getRight(), r.getBottom());
            fill.lineTo (r.getX(), r.getBottom());
            fill.closeSubPath();
            Virodad::fillPathWithFadeGradient (g, fill, r, c);
        }
        g.setColour (c);
        g.strokePath (curve, juce::PathStrokeType (1.0f));
    }
}

void VisualizerCanvas::paintSpectrogram (juce::Graphics& g, juce::Rectangle<float> r)
{
    const int w = juce::jmax (1, (int) r.getWidth()), h = juce::jmax (1, (int) r.getHeight());
    if (!spectrogram.isValid() || spectrogram.getWidth() != w || spectrogram.getHeight() != h)
    {
        spectrogram = juce::Image (juce::Image::RGB, w, h, true);
        spectrogram.clear (spectrogram.getBounds(), juce::Colour (0xff0a0a0e));
        binOfRow.resize ((size_t) h);
        const double nyquist = juce::jmax (1.0, data.sampleRate / 2.0);
        for (int y = 0; y < h; ++y)
        {
            const double f = 20.0 * std::pow (1000.0, 1.0 - (double) y / juce::jmax (1, h - 1));
            binOfRow[(size_t) y] = juce::jlimit (1, numBins - 1, (int) (f / nyquist * numBins));
        }
    }
    absorb();
    g.drawImageAt (spectrogram, (int) r.getX(), (int) r.getY());
}

void VisualizerCanvas::paintMeters (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto& p = ThemePalette::instance();
    Virodad::fillThemedPanel (g, r, 3.0f);
    const float x = r.getX(), w = r.getWidth();
    const float top = r.getY() + 8.0f, height = juce::jmax (0.0f, r.getHeight() - 16.0f);
    if (channels == 1)
    {
        paintMeter (g, {x + w / 4.0f, top, w / 2.0f, height}, juce::jmax (data.peakLeft, data.peakRight),
                    0.5f * (data.rmsLeft + data.rmsRight), p.accent.primary, 2);
        return;
    }
    const float half = juce::jmin (w, w / 2.0f);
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
    const float area = r.getHeight() - 8.0f, bottom = r.getY() + 4.0f + area, barX = r.getX() + 4.0f, barW = r.getWidth() - 8.0f;
    auto dbOf = [] (float v) { return juce::jlimit (-60.0f, 0.0f, v > 1.0e-4f ? 20.0f * std::log10 (v) : -60.0f); };
    const float peakDb = dbOf (peak), rmsDb = dbOf (rms);
    const float rmsHeight = (rmsDb + 60.0f) / 60.0f * area;
    if (rmsHeight > 0.5f && barW > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (c.darker (0.5f), 0.0f, bottom, c, 0.0f, bottom - rmsHeight, false));
        g.fillRect (barX, bottom - rmsHeight, barW, rmsHeight);
    }
    if ((peakDb + 60.0f) / 60.0f > 0.01f)
    {
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.fillRect (barX, bottom - (peakDb + 60.0f) / 60.0f * area, barW, 1.0f);
    }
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

void VisualizerCanvas::paintScope (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto& p = ThemePalette::instance();
    const float margin = juce::jmin (r.getWidth(), 18.0f);
    const auto plot = r.withTrimmedLeft (margin);
    VisualizerLook::horizontalLine (g, plot.getCentreY(), plot, true);
    for (int i = 1; i < 4; ++i)
        VisualizerLook::verticalLine (g, plot.getX() + plot.getWidth() * (float) i / 4.0f, plot);
    const int w = juce::jmax (2, (int) plot.getWidth());
    const int span = w * 4; // 4 samples per pixel
    // Trigger on the latest rising zero crossing of the first channel that leaves a full trace after it.
    int start = (data.write - span - 1 + scopeSize * 2) % scopeSize;
    for (int back = 0; back < scopeSize - span - 2; ++back)
    {
        const int s = (data.write - span - 2 - back + scopeSize * 2) % scopeSize;
        if (data.left[(size_t) s] <= 0.0f && data.left[(size_t) ((s + 1) % scopeSize)] > 0.0f)
        {
            start = s;
            break;
        }
    }
    for (int ch = 1; ch >= 0; --ch)
    {
        juce::Path trace;
        for (int x = 0; x < w; ++x)
        {
            const int s = (start + x * 4) % scopeSize;
            const float v = channels == 1 ? 0.5f * (data.left[(size_t) s] + data.right[(size_t) s])
                                          : (ch == 0 ? data.left[(size_t) s] : data.right[(size_t) s]);
            const float y = plot.getCentreY() - juce::jlimit (-1.0f, 1.0f, v * 0.8f) * plot.getHeight() * 0.5f;
            if (x == 0)
                trace.startNewSubPath (plot.getX(), y);
            else
                trace.lineTo (plot.getX() + (float) x, y);
        }
        g.setColour (ch == 0 ? (channels == 1 ? p.accent.primary : p.accent.secondary) : p.accent.primary);
        g.strokePath (trace, juce::PathStrokeType (1.0f));
    }
}

void VisualizerCanvas::paintField (juce::Graphics& g, juce::Rectangle<float> r)
{
    // The ground (panel, desaturated gradient, centre line) is drawn once per size and theme.
    const auto& p = ThemePalette::instance();
    if (!fieldGround.isValid() || fieldGround.getWidth() != getWidth() || fieldGround.getHeight() != getHeight()
        || fieldGroundGeneration != p.generation)
    {
        fieldGround = juce::Image (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
        juce::Graphics ig (fieldGround);
        Virodad::fillThemedPanel (ig, getLocalBounds().toFloat().reduced (1.0f), 3.0f);
        Virodad::fillThemedPanel (ig, r, 3.0f, 1.0f, 0.0f, 1.0f);
        const auto inner = r.reduced (1.0f);
        ig.setGradientFill (juce::ColourGradient (p.app.visualizer.bgStart.withSaturation (0.0f), 0.0f, inner.getY(),
                                                  p.app.visualizer.bgEnd.withSaturation (0.0f), 0.0f, inner.getBottom(), false));
        ig.fillRoundedRectangle (inner, 3.0f);
        if (r.getWidth() >= 20.0f && r.getHeight() >= 20.0f)
        {
            ig.setColour (juce::Colours::white.withAlpha (0.05f));
            ig.drawLine (r.getX() + 6.0f, r.getCentreY(), r.getRight() - 6.0f, r.getCentreY());
        }
        fieldGroundGeneration = p.generation;
    }
    g.drawImageAt (fieldGround, 0, 0);
    if (!data.valid || r.getWidth() < 20.0f || r.getHeight() < 20.0f)
        return;
    // The nearest rows run wider than the panel; they stop at its edge.
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (r.toNearestInt());
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const int rows = juce::jlimit (18, 40, (int) h / 4), L = juce::jlimit (80, 180, (int) w / 3);
    updateField (rows, L + 1);

    const float s = paused ? 0.0f : (float) (nowMs() / 1000.0);
    const float yc = y + h / 2.0f;
    const auto& table = spectrumGradientColours();
    const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
    const auto ends = juce::PathStrokeType::butt;
    previousRowPoints.clear();
    for (int row = 0; row < rows; ++row)
    {
        const bool nearest = row == rows - 1;
        const float o = rows > 1 ? (float) row / (float) (rows - 1) : 0.0f;
        const float yb = yc + (o - 0.5f) * 0.44f * h;
        rowPoints.resize ((size_t) (L + 1));
        juce::Path path;
        for (int j = 0; j <= L; ++j)
        {
            const float a = (float) j / (float) L;
            const float v = fieldValue (row, j);
            const float e = std::abs (v) > 0.0005f
                                ? 0.025f * std::sin (juce::MathConstants<float>::twoPi * (8.0f * a + 5.5f * o + s))
                                : 0.0f;
            const juce::Point<float> pt (x + w / 2.0f + (a - 0.5f) * w * (0.92f * o + 0.38f),
                                         yb - (0.8f * o + 0.38f) * 0.32f * h * (e + v) * std::sin (juce::MathConstants<float>::pi * a));
            rowPoints[(size_t) j] = pt;
            if (j == 0)
                path.startNewSubPath (pt);
            else
                path.lineTo (pt);
        }
        float u = std::fmod (3.0f * juce::jlimit (0.0f, 1.0f, o), 2.0f);
        if (u > 1.0f)
            u = 2.0f - u;
        const int k = juce::jlimit (0, 10, (int) std::floor (11.0f * u));
        auto colour = table[(size_t) k].interpolatedWith (table[(size_t) k + 1], 11.0f * u - (float) k);
        if (row % 4 == 0)
            colour = colour.brighter (0.22f);
        const auto shown = nearest ? colour.interpolatedWith (juce::Colours::white, 0.28f).withMultipliedBrightness (1.25f)
                                   : colour.withMultipliedBrightness (0.72f);
        if (nearest)
        {
            g.setColour (shown.withAlpha (0.55f));
            g.strokePath (path, juce::PathStrokeType (2.4f, joint, ends));
            g.setColour (shown.withAlpha (0.92f));
            g.strokePath (path, juce::PathStrokeType (0.85f, joint, ends));
            g.setColour (juce::Colours::white.withAlpha (0.55f));
            g.strokePath (path, juce::PathStrokeType (0.3f, joint, ends));
        }
        else
        {
            const float mainAlpha = 0.22f * o + 0.035f;
            g.setColour (shown.withAlpha (0.24f * mainAlpha));
            g.strokePath (path, juce::PathStrokeType (1.6f, joint, ends));
            g.setColour (shown.withAlpha (mainAlpha));
            g.strokePath (path, juce::PathStrokeType (0.55f, joint, ends));
        }
        if (row % 2 == 0 && previousRowPoints.size() == rowPoints.size())
        {
            const int step = L / 18 < 7 ? 6 : L / 18;
            g.setColour (shown.withAlpha (nearest ? 0.28f : 0.08f * o + 0.035f));
            for (int j = 0; j <= L; j += step)
                g.drawLine ({previousRowPoints[(size_t) j], rowPoints[(size_t) j]}, 0.45f);
        }
        if (row > rows / 2)
        {
            juce::Path area (path);
            area.lineTo (rowPoints.back().x, yc);
            area.lineTo (rowPoints.front().x, yc);
            area.closeSubPath();
            g.setGradientFill (juce::ColourGradient (shown.withAlpha (nearest ? 0.1f : 0.018f), 0.0f, yb,
                                                     colour.withAlpha (0.0f), 0.0f, yc, false));
            g.fillPath (area);
        }
        std::swap (previousRowPoints, rowPoints);
    }
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 1.0f);
}
