/*
 * Draws the enabled slots' responses over each other on a shared time axis. updateFromState is the
 * way in: it compares a signature of the slots' files with the last one and, only on a difference,
 * reads the files, reduces them to summaries and picks a zoom that shows the audible part.
 * Painting works from those summaries alone and touches no file. The wheel and the scroll bar
 * change the same pair of values: the window starts at totalLengthMs * scrollStart and lasts
 * totalLengthMs / zoom.
 */
#include "effecteditors/IRWaveformViz.h"

#include "Common/AudioFormats.h"
#include "effects/processors/ImpulseResponseFiles.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

IRWaveformViz::IRWaveformViz()
{
    // The bar works in fractions of the total length, so its limits stay the same whatever files
    // are loaded.
    scrollBar.setRangeLimits (0.0, 1.0);
    scrollBar.setCurrentRange (0.0, 1.0);
    scrollBar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff666666));
    scrollBar.setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xff1a1a1a));
    scrollBar.addListener (this);
    addAndMakeVisible (scrollBar);
}

IRWaveformViz::~IRWaveformViz() { scrollBar.removeListener (this); }

// Used for both the waveform and its legend dot, so the two match. The first slot follows the
// theme; the others have fixed colours.
juce::Colour IRWaveformViz::slotColour (int slot)
{
    switch (slot)
    {
        case 0: return ThemePalette::instance().accent.primary;
        case 1: return juce::Colour (0xff44cc88);
        case 2: return juce::Colour (0xffff9944);
        default: return juce::Colour (0xffdd44aa);
    }
}

// Reduces the samples to blocks of minimum, maximum and RMS, so that drawing does not depend on
// the file's length. Null or empty input leaves the three lists empty, which the drawing code
// takes as nothing to draw.
void IRWaveformViz::summarise (const float* samples, int n, Summary& out)
{
    out.minima.clear();
    out.maxima.clear();
    out.rms.clear();
    if (samples == nullptr || n <= 0)
        return;
    // Below 8000 samples each one keeps its own point. Above that, 96000 samples give blocks of 24
    // and 4000 points. The count is rounded up, so 10001 samples in blocks of 2 give 5001 points,
    // the last one covering a single sample.
    const int s = n / 4000 >= 2 ? n / 4000 : 1;
    const int points = s == 1 ? n : (n + s - 1) / s;
    out.minima.resize ((size_t) points);
    out.maxima.resize ((size_t) points);
    out.rms.resize ((size_t) points);
    for (int j = 0; j < points; ++j)
    {
        const int from = j * s, to = juce::jmin ((j + 1) * s, n);
        // Starting from 0 makes each block's range include the centre line, even where the samples
        // all lie on one side of it.
        float lo = 0.0f, hi = 0.0f;
        double squares = 0.0;
        for (int i = from; i < to; ++i)
        {
            lo = juce::jmin (lo, samples[i]);
            hi = juce::jmax (hi, samples[i]);
            squares += (double) samples[i] * samples[i];
        }
        out.minima[(size_t) j] = lo;
        out.maxima[(size_t) j] = hi;
        out.rms[(size_t) j] = (float) std::sqrt (squares / juce::jmax (1, to - from));
    }
}

// Finds where the last response has faded below 1 % (-40 dB) of its own peak. Measuring against
// its own peak lets a quiet file count as much as a loud one. Returns 0 when there is nothing but
// silence or no data.
double IRWaveformViz::findDecayEndMs (const std::array<Summary, IRState::slotCount>& list)
{
    double end = 0.0;
    for (const auto& s : list)
    {
        if (!s.present || s.maxima.empty() || s.sampleRate <= 0.0)
            continue;
        float peak = 0.0f;
        for (size_t i = 0; i < s.maxima.size(); ++i)
            peak = juce::jmax (peak, std::abs (s.minima[i]), std::abs (s.maxima[i]));
        if (peak <= 0.0f)
            continue;
        // Searches backwards, so the first hit is the last loud point. With 4000 points over 500
        // ms, a hit at index 799 gives 800 / 4000 * 500 = 100 ms.
        for (size_t i = s.maxima.size(); i-- > 0;)
            if (juce::jmax (std::abs (s.minima[i]), std::abs (s.maxima[i])) >= 0.01f * peak)
            {
                end = juce::jmax (end, (double) (i + 1) / (double) s.maxima.size() * s.lengthMs());
                break;
            }
    }
    return end;
}

// May be called after any state change. The signature holds only the enabled flags, file paths and
// modification times, so a change of level or pan reloads nothing.
void IRWaveformViz::updateFromState (const IRState& state)
{
    juce::String signature;
    for (size_t i = 0; i < summaries.size(); ++i)
    {
        const auto& slot = state.slots[i];
        signature << (slot.enabled ? "1|" : "0|");
        if (!slot.enabled)
            continue;
        auto& cache = fileCache[i];
        // The file is looked up again only when the slot's name or path changes. Its modification
        // time is read on each call, so a file rewritten in place is noticed.
        if (!cache.valid || cache.presetName != slot.presetName || cache.filePath != slot.irFilePath)
        {
            cache.presetName = slot.presetName;
            cache.filePath = slot.irFilePath;
            cache.resolvedPath = resolveIRSlotFile (slot).getFullPathName();
            cache.valid = true;
        }
        const juce::File file (cache.resolvedPath.isNotEmpty() ? juce::File (cache.resolvedPath) : juce::File());
        signature << cache.resolvedPath << "|"
                  << (file.existsAsFile() ? file.getLastModificationTime().toMilliseconds() : (juce::int64) 0) << "|";
    }
    // Returning here also keeps the user's zoom and scroll position, which a rebuild resets.
    if (signature == filesSignature)
        return;
    filesSignature = signature;
    ++rebuildCount;
    totalLengthMs = 0.0;

    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    for (size_t i = 0; i < summaries.size(); ++i)
    {
        auto& summary = summaries[i];
        summary = Summary();
        // Set before the file is opened, so a slot can be present and still have no points if
        // reading fails. That is why the drawing code checks both.
        summary.present = state.slots[i].enabled;
        if (!summary.present || fileCache[i].resolvedPath.isEmpty())
            continue;
        const juce::File file (fileCache[i].resolvedPath);
        if (!file.existsAsFile())
            continue;
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr || reader->lengthInSamples <= 0)
            continue;
        // Long files are cut at maxSamples, and the length shown is that of the part read.
        const int n = (int) juce::jmin<juce::int64> (reader->lengthInSamples, maxSamples);
        juce::AudioBuffer<float> buffer (1, n);
        buffer.clear();
        // The two flags pick the left channel only, which is what the one-channel buffer has room
        // for.
        if (!reader->read (&buffer, 0, n, 0, true, false))
            continue;
        summarise (buffer.getReadPointer (0), n, summary);
        summary.sampleRate = reader->sampleRate;
        summary.sampleCount = n;
        totalLengthMs = juce::jmax (totalLengthMs, summary.lengthMs());
    }
    // With nothing loaded, a 50 ms axis is still drawn, and the divisions by this length stay
    // valid.
    if (totalLengthMs <= 0.0)
        totalLengthMs = 50.0;

    const double decayEnd = findDecayEndMs (summaries);
    // Shows up to 5 ms past the decay, but at least 10 ms. A 2000 ms file that fades at 100 ms
    // shows 105 ms, a zoom of about 19. Silent files show their first 50 ms at most.
    const double visible = decayEnd > 0.0 ? juce::jmax (10.0, juce::jmin (totalLengthMs, decayEnd + 5.0))
                                          : juce::jmin (50.0, totalLengthMs);
    zoom = totalLengthMs > visible && visible > 0.0 ? totalLengthMs / visible : 1.0;
    scrollStart = 0.0;
    scrollBar.setCurrentRange (0.0, 1.0 / zoom, juce::sendNotificationAsync);
    repaint();
}

// Leaves 29 px at the left for the amplitude labels. The 21 px below the plot hold the time labels
// (1 + 11), the scroll bar (8) and a 1 px margin.
juce::Rectangle<int> IRWaveformViz::getPlotArea() const
{
    return {29, 2, juce::jmax (0, getWidth() - 30), juce::jmax (0, getHeight() - 23)};
}

void IRWaveformViz::resized()
{
    const int h = getHeight() < 10 ? juce::jmax (0, getHeight() - 2) : 8;
    // The same left edge and width as the plot area, so the thumb lines up with the time axis
    // above it.
    scrollBar.setBounds (1 + 28, getHeight() - 1 - h, juce::jmax (0, getWidth() - 2 - 28), h);
}

void IRWaveformViz::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto plot = getPlotArea();
    if (!plot.contains (e.getPosition()) || plot.getWidth() <= 0)
        return;
    // The two factors are reciprocal, so one step in and one step out cancel. At a limit the zoom
    // does not change and the handler returns.
    const double next = juce::jlimit (1.0, 200.0, zoom * (wheel.deltaY > 0.0f ? 1.2 : 0.8333333333333334));
    if (std::abs (next - zoom) < 1e-9)
        return;
    const double a = (e.position.x - (float) plot.getX()) / (double) plot.getWidth();
    // Keeps the time under the pointer in place, so it needs the old zoom and must run before zoom
    // is assigned. With zoom 2, start 0.25 and the pointer halfway, the point is at 0.5; at zoom
    // 2.4 the start becomes 0.5 - 0.208 = 0.292.
    scrollStart = juce::jlimit (0.0, juce::jmax (0.0, 1.0 - 1.0 / next), a / zoom + scrollStart - a / next);
    zoom = next;
    scrollBar.setCurrentRange (scrollStart, 1.0 / zoom, juce::dontSendNotification);
    repaint();
}

void IRWaveformViz::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    // The window covers 1 / zoom of the whole, so at zoom 4 the start can be at most 0.75.
    scrollStart = juce::jlimit (0.0, juce::jmax (0.0, 1.0 - 1.0 / zoom), newRangeStart);
    repaint();
}

void IRWaveformViz::paintContent (juce::Graphics& g)
{
    Virodad::fillThemedPanel (g, getLocalBounds().toFloat().reduced (1.0f), 3.0f, 1.0f, 1.0f, 1.0f, false);
    const auto plot = getPlotArea();
    const double start = totalLengthMs * scrollStart, visible = totalLengthMs / zoom, end = start + visible;

    g.setFont (juce::Font (8.5f));
    for (float value : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f})
    {
        // Maps amplitude 1 to the plot's top and -1 to its bottom. In a plot 100 px high starting
        // at y 2, 0.5 lands at 27.
        const int y = (int) ((float) plot.getY() + (float) plot.getHeight() / 2.0f - (float) plot.getHeight() * value / 2.0f);
        g.setColour (juce::Colour (value == 0.0f ? 0xff3a3a3a : 0xff2a2a2a));
        g.drawHorizontalLine (y, (float) plot.getX(), (float) plot.getRight());
        g.setColour (juce::Colour (0xff808080));
        g.drawText (juce::String (value, 1), 0, y - 5, 26, 10, juce::Justification::centredRight, false);
    }

    // Takes the smallest step that gives at most 12 intervals: 105 ms visible gives 10 ms. The
    // initial 2000 stays when more than 12 seconds are visible.
    double step = 2000.0;
    for (double candidate : {0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0})
        if (visible / candidate <= 12.0)
        {
            step = candidate;
            break;
        }
    if (visible > 0.0 && plot.getWidth() > 0)
        for (double t = std::ceil (start / step) * step; t <= end + 0.5; t += step)
        {
            const int x = (int) ((double) plot.getX() + (t - start) / visible * plot.getWidth());
            g.setColour (juce::Colour (0xff2a2a2a));
            g.drawVerticalLine (x, (float) plot.getY(), (float) plot.getBottom());
            g.setColour (juce::Colour (0xff808080));
            g.drawText ((step < 1.0 ? juce::String (t, 1) : juce::String ((int) std::lround (t))) + " ms", x - 24,
                        plot.getBottom() + 1, 48, 11, juce::Justification::centred, false);
        }

    int drawn = 0;
    for (const auto& s : summaries)
        if (s.present && !s.maxima.empty())
            ++drawn;
    for (int i = 0; i < IRState::slotCount; ++i)
        if (summaries[(size_t) i].present && !summaries[(size_t) i].maxima.empty())
            drawSlotWaveform (g, plot, i, start, end, drawn);

    g.setFont (juce::Font (9.0f));
    float x = (float) plot.getRight() - 4.0f;
    // Runs from the last slot leftwards, so the legend reads in ascending order and absent slots
    // leave no gap.
    for (int i = IRState::slotCount; --i >= 0;)
    {
        if (!summaries[(size_t) i].present || summaries[(size_t) i].maxima.empty())
            continue;
        x -= 28.0f;
        g.setColour (slotColour (i));
        g.fillEllipse (x, (float) plot.getY() + 2.0f, 8.0f, 7.0f);
        g.setColour (juce::Colour (0xffd4d7dd));
        g.drawText ("#" + juce::String (i + 1), (int) x + 10, plot.getY() + 1, 16, 10, juce::Justification::centredLeft,
                    false);
    }
}

// Turns a slot's points into one column per pixel, then builds paths from the columns. The column
// list is shared scratch space, so each call rewrites the valid flags before anything reads them.
void IRWaveformViz::drawSlotWaveform (juce::Graphics& g, juce::Rectangle<int> plot, int slot, double start, double end,
                                      int drawnSlots)
{
    const auto& s = summaries[(size_t) slot];
    const double length = s.lengthMs();
    const int points = (int) s.maxima.size();
    if (length <= 0.0 || points == 0)
        return;
    const double perMs = points / length;
    const float half = (float) plot.getHeight() / 2.0f, centre = (float) plot.getY() + half;
    const int width = juce::jmax (1, plot.getWidth());
    columns.resize ((size_t) width);
    const double u = (end - start) / width;
    for (int c = 0; c < width; ++c)
    {
        auto& col = columns[(size_t) c];
        const double t = start + c * u;
        // Columns past the response's end are left out, so a short response stops where it ends
        // instead of running on as a flat line.
        col.valid = !(t + u < 0.0 || t > length);
        if (!col.valid)
            continue;
        // The range includes both ends and so holds at least one point. Zoomed out, no peak falls
        // between two columns; zoomed in, neighbouring columns repeat a point.
        const int from = juce::jlimit (0, points - 1, (int) (t * perMs));
        const int to = juce::jlimit (0, points - 1, (int) ((t + u) * perMs));
        float lo = 0.0f, hi = 0.0f;
        double squares = 0.0;
        for (int p = from; p <= to; ++p)
        {
            lo = juce::jmin (lo, s.minima[(size_t) p]);
            hi = juce::jmax (hi, s.maxima[(size_t) p]);
            squares += (double) s.rms[(size_t) p] * s.rms[(size_t) p];
        }
        col.minimum = juce::jlimit (-1.0f, 1.0f, lo);
        col.maximum = juce::jlimit (-1.0f, 1.0f, hi);
        // RMS values are combined through their squares: 0.3 and 0.4 give about 0.354, not 0.35.
        col.rms = juce::jlimit (0.0f, 1.0f, (float) std::sqrt (squares / (to - from + 1)));
        col.x = (float) (plot.getX() + c);
    }

    // Envelope and band run left to right along the upper edge and back along the lower one, so
    // each closes into a single shape. Top and bottom are kept apart for the outline strokes.
    juce::Path envelope, band, top, bottom;
    bool first = true;
    for (const auto& col : columns)
        if (col.valid)
        {
            const float y = centre - half * col.maximum;
            if (first)
            {
                envelope.startNewSubPath (col.x, y);
                top.startNewSubPath (col.x, y);
                // The RMS band stays inside the envelope: the lower on screen of the two tops.
                band.startNewSubPath (col.x, juce::jmax (centre - half * col.rms, y));
                first = false;
            }
            else
            {
                envelope.lineTo (col.x, y);
                top.lineTo (col.x, y);
                band.lineTo (col.x, juce::jmax (centre - half * col.rms, y));
            }
        }
    // No column is valid when the window lies wholly beyond this response's end.
    if (first)
        return;
    bool firstBottom = true;
    for (auto it = columns.rbegin(); it != columns.rend(); ++it)
        if (it->valid)
        {
            const float y = centre - half * it->minimum;
            envelope.lineTo (it->x, y);
            // Mirrors the limit on the upper side: the higher on screen of the two lower edges is
            // taken.
            band.lineTo (it->x, juce::jmin (centre + half * it->rms, y));
            if (firstBottom)
                bottom.startNewSubPath (it->x, y);
            else
                bottom.lineTo (it->x, y);
            firstBottom = false;
        }
    envelope.closeSubPath();
    band.closeSubPath();

    // Overlaid responses get weaker fills so that those beneath stay visible, while the outlines
    // below keep their full strength.
    const float f = drawnSlots > 1 ? 0.45f : 1.0f;
    const auto c = slotColour (slot);
    // The envelope is filled twice, with gradients that are strong at the plot's top and bottom
    // edges and faint at the centre line. A gradient keeps its end colour beyond its ends, so each
    // pass adds only a faint tint to the other half.
    g.setGradientFill (juce::ColourGradient (c.brighter (0.5f).withAlpha (f * 0.55f), 0.0f, (float) plot.getY(),
                                             c.withAlpha (f * 0.08f), 0.0f, centre, false));
    g.fillPath (envelope);
    g.setGradientFill (juce::ColourGradient (c.withAlpha (f * 0.08f), 0.0f, centre, c.brighter (0.5f).withAlpha (f * 0.55f),
                                             0.0f, (float) plot.getBottom(), false));
    g.fillPath (envelope);
    g.setColour (c.brighter (0.2f).withAlpha (f * 0.62f));
    g.fillPath (band);
    g.setColour (c.interpolatedWith (juce::Colours::white, drawnSlots > 1 ? 0.1f : 0.25f).withAlpha (0.85f));
    const juce::PathStrokeType stroke (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.strokePath (top, stroke);
    g.strokePath (bottom, stroke);
}
