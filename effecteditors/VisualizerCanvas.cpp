#include "effecteditors/VisualizerCanvas.h"

#include "effecteditors/VisualizerLook.h"
#include "effects/processors/VisualizerEffectProcessor.h"
#include "theme/ThemePalette.h"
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
    for (auto& row : field)
        row.fill (0.0f);
    fieldHead = 0;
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
    // The stereo field: the newest row is the side signal across the last samples.
    auto& row = field[(size_t) fieldHead];
    for (int i = 0; i < fieldPoints; ++i)
    {
        const int s = (data.write - scopeSize / 4 + i * (scopeSize / 4) / fieldPoints + scopeSize) % scopeSize;
        row[(size_t) i] = (data.left[(size_t) s] - data.right[(size_t) s]) * 0.5f + (data.left[(size_t) s] + data.right[(size_t) s]) * 0.25f;
    }
    fieldHead = (fieldHead + 1) % fieldRows;
}

void VisualizerCanvas::paintPicture (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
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
    case 3: paintMeters (g, r); break;
    case 5: paintField (g, r); break;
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
    const float values[2][2] = {{data.peakLeft, data.rmsLeft}, {data.peakRight, data.rmsRight}};
    auto yOf = [&r] (float linear) { return r.getBottom() - juce::jlimit (0.0f, 1.0f, (toDb (linear) + 60.0f) / 60.0f) * r.getHeight(); };
    for (int db : {-48, -36, -24, -12, -6, 0})
    {
        const float y = yOf (std::pow (10.0f, (float) db / 20.0f));
        VisualizerLook::horizontalLine (g, y, r);
        if (r.getWidth() > 60.0f)
            VisualizerLook::label (g, juce::String (db), {r.getX(), y - 4.5f, 20.0f, 9.0f}, juce::Justification::centredLeft);
    }
    const float barW = juce::jmin (28.0f, r.getWidth() / 5.0f);
    for (int ch = 0; ch < 2; ++ch)
    {
        const float x = r.getCentreX() + (ch == 0 ? -barW - 3.0f : 3.0f);
        const float peakY = yOf (values[ch][0]), rmsY = yOf (values[ch][1]);
        g.setColour (p.accent.primary.withAlpha (0.35f));
        g.fillRect (juce::Rectangle<float> (x, peakY, barW, r.getBottom() - peakY));
        g.setColour (p.accent.primary);
        g.fillRect (juce::Rectangle<float> (x, rmsY, barW, r.getBottom() - rmsY));
    }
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
    if (!paused)
        absorb();
    const auto accent = ThemePalette::instance().accent.primary;
    for (int k = 0; k < fieldRows; ++k)
    {
        const int row = (fieldHead + k) % fieldRows; // oldest first
        const float depth = (float) (fieldRows - 1 - k) / (float) (fieldRows - 1); // 1 far, 0 near
        const float scale = 1.0f - 0.6f * depth;
        const float cx = r.getCentreX(), base = r.getBottom() - r.getHeight() * (0.15f + 0.55f * depth);
        const float width = r.getWidth() * 0.9f * scale;
        juce::Path line;
        for (int i = 0; i < fieldPoints; ++i)
        {
            const float x = cx - width / 2.0f + width * (float) i / (float) (fieldPoints - 1);
            const float y = base - juce::jlimit (-1.0f, 1.0f, field[(size_t) row][(size_t) i]) * r.getHeight() * 0.25f * scale;
            if (i == 0)
                line.startNewSubPath (x, y);
            else
                line.lineTo (x, y);
        }
        g.setColour (accent.withAlpha (0.15f + 0.85f * (1.0f - depth)));
        g.strokePath (line, juce::PathStrokeType (1.0f));
    }
}
