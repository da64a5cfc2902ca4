/*
 * Shows one sample as a waveform, a spectrogram or a pitch lane and turns mouse gestures on it
 * into edits. Setters store state and ask for a repaint; paint keeps the costly picture in a
 * cached image and draws marks, handles, playhead and labels over it. Seconds and pixels are
 * converted through the visible range. A press picks one dragMode, the drag and release act on
 * that mode, and results leave through callbacks. Code that replaces data under the mouse must
 * allow for a running drag, which ends on release or in cancelDrag.
 */
#include "editors/sample/WaveformComponent.h"

#include "editors/AppClipboard.h"

#include "editors/sample/SampleChannelPainter.h"
#include "editors/sample/SampleEditorContainer.h"
#include "editors/sample/SampleReadouts.h"
#include "editors/sample/SampleSliceMenu.h"
#include "editors/sample/SelectionSnap.h"
#include "editors/sample/SpectrogramImage.h"
#include "theme/AppearanceChoices.h"
#include "theme/ThemePalette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace Virodad
{
namespace
{
// As an amplitude this is +30 dB, the ceiling that setGain applies.
constexpr float maximumGain = 31.622776f; // 10^1.5

// The painter for the visible range, with the peak-cache level that suits it.
SampleChannelPainter makeChannelPainter (WaveformLevelCache& levels, const juce::AudioBuffer<float>& audio, double rate,
                                         std::pair<double, double> range, int width, float gain)
{
    const auto& palette = ThemePalette::instance();
    const auto [a, b] = range;
    // Audio samples per pixel, fractional when zoomed in: 10 s at 48 kHz over 1000 px is 480.
    const double framesPerPixel = width > 0 ? (b - a) * rate / width : 1.0;
    const WaveformLevelCache::Level* level = nullptr;
    // Up to 8 samples a pixel the level stays null and no peaks are looked up. Above that a null
    // cache or a missing level also leaves it null, so the painter must cope with both.
    if (framesPerPixel > 8.0)
        if (const auto* cache = levels.ensureLevels (audio, rate, framesPerPixel, 1.0, 1 << 22, 8, true))
            level = summaryLevelFor (cache->getLevels(), framesPerPixel);
    return {
        audio,
        a * rate,
        framesPerPixel,
        gain,
        level,
        {palette.border.grid.withAlpha (0.5f), palette.border.grid, palette.border.divider, palette.border.divider}};
}

// The marker a press would grab with the slice tool: from the second on (the
// first is the sample start), strictly inside the sample, the nearest within
// 6 px in the top strip where the handles are drawn, 3 px elsewhere; -1 when none.
int sliceMarkerNear (const std::vector<int>& markers, int count, const std::function<float (int)>& xOf, juce::Point<float> p)
{
    const float reach = p.y < 10.0f ? 6.0f : 3.0f;
    int best = -1;
    float bestDistance = reach;
    for (size_t i = 1; i < markers.size(); ++i)
    {
        if (markers[i] <= 0 || markers[i] >= count)
            continue;
        const float d = std::abs (xOf (markers[i]) - p.x);
        // A marker exactly at the reach still counts. After the first hit a later one must be
        // strictly nearer, so the earlier marker wins a tie.
        if (d <= bestDistance && (best < 0 || d < bestDistance))
        {
            best = (int) i;
            bestDistance = d;
        }
    }
    return best;
}

// Lines at 100 Hz, 1 kHz and 10 kHz on the spectrogram's log axis (40 Hz ..
// half the rate), labelled at the right of the part the viewport shows.
void paintFrequencyGuides (juce::Graphics& g, double rate, int height, juce::Rectangle<int> visible)
{
    const double nyquist = rate * 0.5;
    if (visible.isEmpty() || height <= 0 || nyquist <= 40.0)
        return;
    const double span = std::log (nyquist) - std::log (40.0);
    const std::pair<double, const char*> guides[] = {{100.0, "100"}, {1000.0, "1k"}, {10000.0, "10k"}};
    g.setFont (9.0f);
    for (const auto& [hz, text] : guides)
    {
        if (!(hz > 40.0 && hz < nyquist))
            continue;
        // The top row is half the rate and the bottom is 40 Hz. At 44.1 kHz and 200 px, 1 kHz lies
        // at 1 - ln 25 / ln 551.25 = 0.49 of the height, row 98.
        const int y = juce::roundToInt ((1.0 - (std::log (hz) - std::log (40.0)) / span) * height);
        if (y < 0 || y > height - 1)
            continue;
        g.setColour (juce::Colours::white.withAlpha (0.15f));
        g.fillRect (visible.getX(), y, visible.getWidth(), 1);
        // The label stands above its line. Close to the top it is held at row 0 and then covers
        // the line rather than leaving the view.
        const int top = juce::jlimit (0, juce::jmax (0, height - 11), y - 12);
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillRect (visible.getRight() - 31, top, 28, 11);
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        g.drawText (text, visible.getRight() - 29, top, 24, 11, juce::Justification::centredRight, false);
    }
}
} // namespace

SampleEditorContainer::WaveformComponent::WaveformComponent()
{
    // A click on the audio puts the keys here; what the view leaves goes on to the editor.
    setWantsKeyboardFocus (true);
    // The count rises in the other modes too, without a repaint. Switching to the spectrogram
    // draws the body anew anyway, because the view mode is part of the body key.
    spectrogram.onChunksReady = [this]
    {
        ++spectrogramArrivals;
        if (viewMode == spectrogramMode)
            repaint();
    };
}

double SampleEditorContainer::WaveformComponent::getLengthSeconds() const noexcept
{
    // Zero without audio or a rate. Mouse positions are clamped to this length, so in an empty
    // view they all become 0 rather than a division by zero.
    return audio != nullptr && rate > 0.0 ? audio->getNumSamples() / rate : 0.0;
}

void SampleEditorContainer::WaveformComponent::setAudio (std::shared_ptr<const juce::AudioBuffer<float>> newAudio, double newRate)
{
    // Compares the pointer, not the samples: a buffer changed in place would not be noticed, so
    // new content has to arrive in a new buffer.
    if (newAudio == audio && newRate == rate)
        return;
    // A marker drag's index belongs to the audio it started on. A note drag
    // goes on: a pitch render of the last edit may land in the middle of it.
    if (dragMode == dragSliceMarker)
        cancelDrag();
    audio = std::move (newAudio);
    // A missing rate becomes 44100, since marker positions and frame numbers are worked out with
    // it as divisor or factor.
    rate = newRate > 0.0 ? newRate : 44100.0;
    // Peak levels and spectrogram columns describe the old samples, so both caches change together
    // with the pointer, before the next paint can mix old and new.
    levels.reset();
    spectrogram.setAudio (audio, rate);
    repaint();
}

void SampleEditorContainer::WaveformComponent::setViewMode (int mode)
{
    if (mode == viewMode)
        return;
    viewMode = mode;
    repaint();
}

void SampleEditorContainer::WaveformComponent::setSliceSelectMode (bool on)
{
    if (on == sliceSelect)
        return;
    sliceSelect = on;
    if (!on)
    {
        // Markers are hovered with the slice tool only.
        selectedSlice = -1;
        hoveredMarker = -1;
    }
    repaint();
}

void SampleEditorContainer::WaveformComponent::setSelection (double startSec, double endSec)
{
    // A pair without start < end, such as -1 and -1, stands for no selection. The owner is not
    // told from here; mouse code calls reportSelection after it.
    if (startSec == selectionStart && endSec == selectionEnd)
        return;
    // The old span is repainted before the members change and the new span after, so the rest of
    // the view is left alone.
    repaintSeconds (selectionStart, selectionEnd);
    selectionStart = startSec;
    selectionEnd = endSec;
    repaintSeconds (selectionStart, selectionEnd);
}

void SampleEditorContainer::WaveformComponent::setSliceMarkers (std::vector<int> markers)
{
    // The list must come in ascending order: the slice search in mouseDown stops at the first
    // marker past the press, and a marker drag takes its limits from the neighbours by index.
    // onSliceMarkersChanged is not called for a list set from outside.
    sliceMarkers = std::move (markers);
    if (selectedSlice >= (int)sliceMarkers.size())
        selectedSlice = -1;
    repaint();
}

void SampleEditorContainer::WaveformComponent::addSliceMarker (int sample)
{
    if (audio == nullptr || audio->getNumSamples() == 0)
        return;
    // Held inside the audio, so a marker can never lie on the end itself: with 1000 samples the
    // last place is 999.
    sample = juce::jlimit (0, audio->getNumSamples() - 1, sample);
    auto markers = sliceMarkers;
    const bool started = markers.empty();
    if (started)
        markers.push_back (0); // the first marker is the sample's start
    // A first marker at 5000 gives {0, 5000}. A first one at 5 is too close to the 0 just added
    // and gives {0}, which is still reported. In a list that already has 5000, adding 5004 does
    // nothing and calls nobody.
    const bool crowded = std::any_of (markers.begin(), markers.end(), [sample] (int m) { return std::abs (m - sample) < 8; });
    if (crowded && !started)
        return;
    // upper_bound finds the first marker past the sample, so inserting there keeps the list
    // sorted.
    if (!crowded)
        markers.insert (std::upper_bound (markers.begin(), markers.end(), sample), sample);
    sliceMarkers = std::move (markers);
    if (onSliceMarkersChanged)
        onSliceMarkersChanged (sliceMarkers);
    repaint();
}

void SampleEditorContainer::WaveformComponent::setWaveformColour (juce::Colour colour)
{
    if (colour != waveColour)
    {
        waveColour = colour;
        repaint();
    }
}

void SampleEditorContainer::WaveformComponent::setGain (float newGain)
{
    // The limit comes before the comparison, so repeated values beyond the range do not cause a
    // repaint.
    newGain = juce::jlimit (0.0f, maximumGain, newGain);
    if (newGain != gain)
    {
        gain = newGain;
        repaint();
    }
}

void SampleEditorContainer::WaveformComponent::setVisibleRange (double startSec, double endSec)
{
    visibleStart = startSec;
    visibleEnd = endSec;
    repaint();
}

std::pair<double, double> SampleEditorContainer::WaveformComponent::getVisibleRange() const noexcept
{
    // An empty or reversed range stands for the whole clip. Both conversions below use this pair,
    // so they agree on what the width shows.
    if (visibleEnd > visibleStart)
        return {visibleStart, visibleEnd};
    return {0.0, getLengthSeconds()};
}

double SampleEditorContainer::WaveformComponent::xToSeconds (float x) const noexcept
{
    const auto [a, b] = getVisibleRange();
    // The result is not limited to the clip, so callers that need a real position clamp it. With 2
    // to 4 s shown over 200 px, x = 50 is 2.5 s. Without a width it is the start of the range.
    return getWidth() > 0 ? a + (b - a) * (double)x / getWidth() : a;
}

float SampleEditorContainer::WaveformComponent::secondsToX (double seconds) const noexcept
{
    const auto [a, b] = getVisibleRange();
    // The inverse of xToSeconds, also unlimited: a time left of the view gives a negative x. An
    // empty range, as in a view without audio, gives 0 instead of dividing by zero.
    return b > a ? (float)((seconds - a) / (b - a) * getWidth()) : 0.0f;
}

void SampleEditorContainer::WaveformComponent::repaintSeconds (double a, double b)
{
    // This also turns away the -1 pair that stands for no selection.
    if (!(b > a) || a < 0.0)
        return;
    // Rounded outwards with 2 px to spare, so edge lines drawn on a floored pixel lie inside the
    // repainted part.
    const int left = (int)std::floor (secondsToX (a)) - 2, right = (int)std::ceil (secondsToX (b)) + 2;
    repaint (juce::Rectangle<int>::leftTopRightBottom (left, 0, right, getHeight()).getIntersection (getLocalBounds()));
}

void SampleEditorContainer::WaveformComponent::paint (juce::Graphics& g)
{
    if (auto* editor = findParentComponentOfClass<SampleEditorContainer>();
        editor != nullptr && editor->needsContentRevalidation())
        editor->requestDeferredContentRevalidation();
    ++paints;
    const auto& palette = ThemePalette::instance();
    const auto clip = g.getClipBounds();
    // The steps further down read audio directly, in the peak cache and in the marker loop, so an
    // empty sample must leave here.
    if (audio == nullptr || audio->getNumChannels() == 0 || audio->getNumSamples() == 0)
    {
        g.setColour (backgroundColour());
        g.fillRect (clip);
        if (emptyText.isNotEmpty())
        {
            g.setColour (palette.text.muted);
            g.setFont (13.0f);
            g.drawFittedText (emptyText, getLocalBounds().reduced (8), juce::Justification::centred, 2);
        }
        paintOverlayTexts (g);
        return;
    }

    // The pitch lane is drawn whole on each paint and does not use the cached body. Selection,
    // slice markers, clip handles and overlay texts are left out of this mode.
    if (viewMode == pitchMode)
    {
        paintPitch (g);
        paintPlayhead (g);
        paintRightEdge (g);
        paintInfoLabel (g);
        paintHoverLine (g);
        return;
    }

    const auto key = currentBodyKey();
    // What shapes the body has to be in the key; a value left out would keep the old picture on
    // screen after it changed.
    if (!(key == bodyKey) || !body.isValid())
    {
        // The whole width on its background at once, so marks and selections
        // over it only cost a copy.
        ++bodyRenders;
        body = juce::Image (juce::Image::RGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), false);
        if (viewMode == spectrogramMode)
        {
            paintSpectrogramColumns (body, false); // every pixel, so no background first
            // The count is noted so that columns drawn in this pass do not set off another one on
            // the next paint.
            drawnArrivals = spectrogramArrivals;
        }
        else
        {
            juce::Graphics bg (body);
            bg.fillAll (backgroundColour());
            paintBeatGrid (bg, key.grid);
            paintChannels (bg, getLocalBounds());
        }
        bodyKey = key;
    }
    else if (viewMode == spectrogramMode && drawnArrivals != spectrogramArrivals)
    {
        // New columns came in: only those still unfinished are drawn again.
        drawnArrivals = spectrogramArrivals;
        paintSpectrogramColumns (body, true);
    }
    g.drawImageAt (body, 0, 0);
    if (viewMode == spectrogramMode)
    {
        auto visible = getLocalBounds();
        if (auto* viewport = findParentComponentOfClass<juce::Viewport>(); viewport != nullptr && viewport->getViewedComponent() == this)
            visible = visible.getIntersection (viewport->getViewArea());
        paintFrequencyGuides (g, rate, getHeight(), visible);
    }

    // The clip content colour mode the user chose, not the background's brightness.
    const bool dark = Virodad::isDarkColourMode();
    const bool haveSelection = selectionStart >= 0.0 && selectionEnd > selectionStart;
    // dragCurrentX is -1 until the pointer moves, so a press alone shades nothing.
    const bool draggingNew = dragMode == dragNewSelection && dragCurrentX >= 0.0f;
    const auto selectedSpan = juce::Rectangle<float>::leftTopRightBottom (secondsToX (selectionStart), 0.0f,
                                                                          secondsToX (selectionEnd), (float)getHeight());
    const auto draggedSpan = juce::Rectangle<float>::leftTopRightBottom (juce::jmin (dragPressX, dragCurrentX), 0.0f,
                                                                         juce::jmax (dragPressX, dragCurrentX),
                                                                         (float)getHeight());
    // A new selection being dragged is shaded again over the span the pointer covers.
    const auto shadeSpans = [&]
    {
        if (haveSelection)
            drawSelectionHighlight (g, selectedSpan, palette.accent.secondary, dark, false);
        if (draggingNew)
            drawSelectionHighlight (g, draggedSpan, palette.accent.secondary, dark, true);
    };
    if (viewMode == waveformMode && (haveSelection || draggingNew))
    {
        // The shaded strip is drawn again from its background up, so the shade
        // lies under the grid lines and the waveform, as it does on the rest.
        auto strip = (haveSelection ? selectedSpan : draggedSpan);
        if (haveSelection && draggingNew)
            strip = strip.getUnion (draggedSpan);
        // Limited to the part being repainted, so a playhead moving over a long selection redraws
        // only its own narrow strip.
        const auto area = strip.getSmallestIntegerContainer().getIntersection (clip);
        if (!area.isEmpty())
        {
            const juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (area);
            const auto grid = currentBeatGrid();
            g.setColour (backgroundColour());
            g.fillRect (area);
            // The grid goes down in two passes, bar shading first and lines second, with the
            // selection between them. Drawn in one call, the shade would either lie over the lines
            // or vanish under the bars.
            paintBeatGrid (g, grid, true, false);
            shadeSpans();
            paintBeatGrid (g, grid, false, true);
            paintChannels (g, area);
            const int left = juce::jmax (area.getX(), (int)std::floor (selectedSpan.getX()));
            const int right = juce::jmin (area.getRight(), (int)std::ceil (selectedSpan.getRight()));
            if (haveSelection && right > left)
            {
                // The selected part again, brighter.
                g.reduceClipRegion (left, 0, right - left, getHeight());
                makeChannelPainter (levels, *audio, rate, getVisibleRange(), getWidth(), gain)
                    .paint (g, getWidth(), getHeight(), left, right, waveColour.brighter (dark ? 0.55f : 0.3f), true);
            }
        }
    }
    else
        shadeSpans();

    // The handles first: what the clip does not play is darkened over them too.
    if (handleLengthBeats > 0.0 && showClipHandles)
        paintClipHandles (g);
    // Needs a length but not visible handles, so the parts that are not played stay dark when the
    // handles are hidden.
    if (handleLengthBeats > 0.0)
        paintPlayRegion (g);

    // The first marker is the sample start and is not drawn; with the slice
    // tool each marker carries a handle at the top.
    const auto bright = palette.accent.tertiary.brighter (0.4f);
    const int count = audio->getNumSamples();
    for (size_t i = 1; i < sliceMarkers.size(); ++i)
    {
        // The same limits as in sliceMarkerNear, so a marker that can be grabbed is one that is
        // drawn.
        if (sliceMarkers[i] <= 0 || sliceMarkers[i] >= count)
            continue;
        const float x = secondsToX (sliceMarkers[i] / rate);
        g.setColour (bright.withAlpha (0.32f));
        g.fillRect (x, 0.0f, 1.0f, (float)getHeight());
        if (!sliceSelect)
            continue;
        juce::Path handle;
        handle.addTriangle (x - 4.0f, 0.0f, x + 4.0f, 0.0f, x, 7.0f);
        // A marker stays lit through its whole drag, even when the pointer runs ahead of it
        // because a neighbour stops it.
        const bool lit = (int)i == hoveredMarker || (dragMode == dragSliceMarker && (int)i == draggedMarker);
        g.setColour (lit ? bright : palette.accent.tertiary.withAlpha (0.9f));
        g.fillPath (handle);
    }
    // The edges over the play region's darkening and the markers.
    if (haveSelection)
    {
        const auto edge = palette.accent.secondaryLight;
        g.setColour (juce::Colour::fromHSV (edge.getHue(), juce::jmin (1.0f, edge.getSaturation() * 1.5f),
                                            edge.getBrightness() * 0.6f, 0.5f));
        // Floored to whole pixels; at a fraction the one-pixel line would be smeared over two
        // columns.
        for (const double t : {selectionStart, selectionEnd})
            g.fillRect (std::floor (secondsToX (t)), 0.0f, 1.0f, (float)getHeight());
    }
    paintGainReadout (g);
    paintPlayhead (g);
    paintRightEdge (g);
    paintInfoLabel (g);
    paintHoverLine (g);
    paintOverlayTexts (g);
}

void SampleEditorContainer::WaveformComponent::paintRightEdge (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff2a2a2a));
    g.fillRect (getWidth() - 1, 0, 1, getHeight());
}

void SampleEditorContainer::WaveformComponent::setInfoLabel (const juce::String& text)
{
    if (text == infoLabel)
        return;
    // The old box has to be read before the text and glyphs change. Its union with the new box is
    // repainted, so a shorter label leaves nothing of the longer one behind.
    const auto before = infoLabelBox();
    infoLabel = text;
    infoGlyphs.clear();
    // Laid out once here, so painting the label costs no text layout.
    infoGlyphs.addFittedText (juce::Font (10.0f), text, 0.0f, 0.0f, 400.0f, 14.0f, juce::Justification::topLeft, 1);
    infoGlyphBounds = infoGlyphs.getBoundingBox (0, -1, true);
    repaint (before.getUnion (infoLabelBox()));
}

juce::Rectangle<int> SampleEditorContainer::WaveformComponent::infoLabelBox() const
{
    // The glyph bounds are tested as well, so a text without any visible glyph gets no box.
    if (infoLabel.isEmpty() || !(infoGlyphBounds.getWidth() > 0.0f))
        return {};
    // The text's own size plus 2 px, one pixel up and left of the text.
    return juce::Rectangle<float> (19.0f, 19.0f, infoGlyphBounds.getWidth() + 2.0f, infoGlyphBounds.getHeight() + 2.0f)
        .getSmallestIntegerContainer()
        .getIntersection (getLocalBounds());
}

void SampleEditorContainer::WaveformComponent::paintInfoLabel (juce::Graphics& g)
{
    const auto box = infoLabelBox();
    if (box.isEmpty())
        return;
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRect (box);
    g.setColour (juce::Colours::white);
    // The glyphs were laid out from (0, 0): moved so the text's box starts at (20, 20).
    infoGlyphs.draw (g, juce::AffineTransform::translation (20.0f - infoGlyphBounds.getX(), 20.0f - infoGlyphBounds.getY()));
}

void SampleEditorContainer::WaveformComponent::paintClipHandles (juce::Graphics& g)
{
    const auto geometry = handleGeometry();
    // Pixels per beat: 100 px per second at 0.5 s per beat is 50.
    const double ppb = geometry.pixelsPerSecond * geometry.secondsPerBeat;
    const float start = (float)geometry.audioStartX, end = (float)(geometry.audioStartX + geometry.lengthBeats * ppb);
    const float h = (float)getHeight();
    // A fade's shape: down the clip edge, then back up along the curve through its handle.
    const auto shade = [&g, h] (float edgeX, float innerX, juce::Point<float> through)
    {
        // A fade no wider than a pixel has no shape to show.
        if (std::abs (innerX - edgeX) <= 1.0f)
            return;
        const juce::Point<float> from (edgeX, h), to (innerX, 0.0f);
        // A quadratic curve passes its middle at (from + 2 x control + to) / 4, so this control
        // point puts the middle on the handle. From 0 to 100 through 70 gives 140 - 50 = 90, and
        // (0 + 180 + 100) / 4 is 70 again.
        const auto control = through * 2.0f - (from + to) * 0.5f;
        juce::Path curve;
        curve.startNewSubPath (from);
        curve.quadraticTo (control, to);
        juce::Path area;
        area.startNewSubPath (edgeX, 0.0f);
        area.lineTo (from);
        area.quadraticTo (control, to);
        area.closeSubPath();
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillPath (area);
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.strokePath (curve, juce::PathStrokeType (1.2f));
    };
    shade (start, start + (float)(handles.fadeInBeats * ppb), handleCentre (dragFadeInCurve));
    shade (end, end - (float)(handles.fadeOutBeats * ppb), handleCentre (dragFadeOutCurve));

    const auto square = [&g] (juce::Rectangle<float> r, float fill, float outline)
    {
        g.setColour (juce::Colours::white.withAlpha (fill));
        g.fillRect (r);
        g.setColour (juce::Colours::white.withAlpha (outline));
        g.drawRect (r, 1.0f);
    };
    square (handleBounds (dragFadeIn), 0.85f, 1.0f);
    square (handleBounds (dragFadeOut), 0.85f, 1.0f);
    for (int mode : {dragFadeInCurve, dragFadeOutCurve})
    {
        // Without a fade there is no curve to bend, and handleAt does not offer this handle
        // either.
        if ((mode == dragFadeInCurve ? handles.fadeInBeats : handles.fadeOutBeats) <= 0.0)
            continue;
        const auto r = handleBounds (mode);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.fillEllipse (r);
        g.setColour (juce::Colours::white);
        g.drawEllipse (r, 1.0f);
    }
    // Left out during recording, in step with handleAt and the gain readout.
    if (!clipRecording)
        square (handleBounds (dragGain), dragMode == dragGain ? 0.95f : 0.85f, 1.0f);
}

void SampleEditorContainer::WaveformComponent::paintPlayRegion (juce::Graphics& g)
{
    // What the clip does not play is darkened, its edges marked.
    const double length = getLengthSeconds();
    // Both ends are held inside the audio and in order. An offset of 2 beats and a length of 4 at
    // 0.5 s per beat play 1 s to 3 s; in a 5 s clip the first second and the last two are
    // darkened.
    const double from = juce::jlimit (0.0, length, handleOffsetBeats * handleSecondsPerBeat);
    const double to = juce::jlimit (from, length, (handleOffsetBeats + handleLengthBeats) * handleSecondsPerBeat);
    // A clip that plays all of its audio, to within a millisecond at either end, gets no shade and
    // no edge lines.
    if (from <= 0.001 && to >= length - 0.001)
        return;
    const float h = (float)getHeight(), a = secondsToX (from), b = secondsToX (to);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    if (a > 0.0f)
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (0.0f, 0.0f, a, h));
    if (b < (float)getWidth())
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (b, 0.0f, (float)getWidth(), h));
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    g.fillRect (std::floor (a), 0.0f, 1.0f, h);
    // One pixel inside the end, so the line stays visible when the region runs to the view's right
    // edge.
    g.fillRect (std::floor (b) - 1.0f, 0.0f, 1.0f, h);
}

juce::String SampleEditorContainer::WaveformComponent::gainText (float gain)
{
    // Close to 1 the logarithm is skipped. Otherwise 2 reads 6.0 dB and 0.5 reads -6.0 dB.
    if (std::abs (gain - 1.0f) <= 0.001f)
        return "0.0 dB";
    // Gains below 0.0001 read as 0.0001 (-80 dB); -100 dB is the floor.
    const float db = juce::jmax (-100.0f, 20.0f * std::log10 (juce::jmax (gain, 1.0e-4f)));
    return juce::String (db, 1) + " dB";
}

juce::String SampleEditorContainer::WaveformComponent::gainReadoutText() const
{
    // Shown while the gain handle is hovered or dragged, and not in the states where handleAt
    // would not offer it. An empty text means no readout.
    if (clipRecording || !showClipHandles || handleLengthBeats <= 0.0 || viewMode == pitchMode
        || (hoveredHandle != dragGain && dragMode != dragGain))
        return {};
    return gainText (handles.gain);
}

void SampleEditorContainer::WaveformComponent::paintGainReadout (juce::Graphics& g)
{
    const auto text = gainReadoutText();
    if (text.isEmpty())
        return;
    const auto handle = handleCentre (dragGain);
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.setFont (10.0f);
    // A 16-px strip whose bottom is 18 px above the view's.
    g.drawText (text, juce::Rectangle<float> (handle.x - 40.0f, (float)getHeight() - 18.0f - 16.0f, 80.0f, 16.0f),
                juce::Justification::centred, false);
}

void SampleEditorContainer::WaveformComponent::setClipRecording (bool recording)
{
    if (recording == clipRecording)
        return;
    clipRecording = recording;
    // A marker or pitch drag under way is dropped here, and mouseDown ignores presses for as long
    // as the flag is set.
    if (recording)
        cancelDrag();
    repaint();
}

void SampleEditorContainer::WaveformComponent::paintHoverLine (juce::Graphics& g)
{
    // hoverX is -1 when the pointer is away. The split preview has a line of its own at the same
    // place, so the two are not drawn together.
    if (hoverX < 0 || hoverX > getWidth() || splitPreviewShown)
        return;
    const bool dark = Virodad::isDarkColourMode();
    const auto line = dark ? juce::Colours::white.withAlpha (0.55f) : juce::Colours::black.withAlpha (0.45f);
    g.setColour (line);
    g.fillRect (hoverX, 0, 1, getHeight());
    if (hoverText.isEmpty())
        return;
    // The part of the view its viewport shows: the label stays inside it.
    auto visible = getLocalBounds();
    if (auto* viewport = findParentComponentOfClass<juce::Viewport>(); viewport != nullptr && viewport->getViewedComponent() == this)
        visible = viewport->getViewArea();
    const float w = hoverTextBounds.getWidth() + 10.0f, h = hoverTextBounds.getHeight() + 4.0f;
    float x = (float)hoverX + 4.0f;
    // The label flips to the left of the line when it would pass the right edge. With that edge at
    // 300 and a text 80 px wide, a line at 250 would put the box at 254 to 344, so it goes to 156
    // to 246.
    if (x + w > (float)visible.getRight() - 2.0f)
        x = (float)hoverX - (hoverTextBounds.getWidth() + 14.0f);
    // Applied last, so in a narrow view the left end of the label wins over the right.
    x = juce::jmax (x, (float)visible.getX() + 2.0f);
    const juce::Rectangle<float> box (x, 3.0f, w, h);
    g.setColour (juce::Colours::black.withAlpha (0.62f));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (line.withMultipliedAlpha (0.6f));
    g.drawRoundedRectangle (box.reduced (0.5f), 3.0f, 1.0f);
    g.setColour (juce::Colours::white);
    hoverGlyphs.draw (g, juce::AffineTransform::translation (box.getX() + 5.0f - hoverTextBounds.getX(),
                                                             box.getY() + 2.0f - hoverTextBounds.getY()));
}

void SampleEditorContainer::WaveformComponent::repaintHoverAt (int x)
{
    if (x < 0)
        return;
    // The line's strip and the widest label either side of it.
    repaint (x - 1, 0, 3, getHeight());
    // The text is cut at 220 px; with 10 px of padding and a gap of 4 it reaches 234 px from the
    // line, so 238 on either side covers it. A wider limit in updateHover needs a wider strip
    // here.
    repaint (x - 238, 0, 476, 23);
}

void SampleEditorContainer::WaveformComponent::updateHover (float x, float y)
{
    if (audio == nullptr || audio->getNumSamples() == 0 || getWidth() <= 0)
        return clearHover();
    // Taken to a whole pixel first, so the time and its text do not change for moves within one
    // pixel.
    const int at = juce::jlimit (0, getWidth() - 1, (int)std::floor (x));
    const double seconds = juce::jlimit (0.0, getLengthSeconds(), xToSeconds ((float)at));
    const auto text = hoverTextProvider ? hoverTextProvider (seconds, y) : juce::String();
    // Both are compared, because the provider also gets y and may change the text while x stays
    // the same.
    if (at == hoverX && text == hoverText)
        return;
    // The old place is repainted while hoverX still holds it.
    repaintHoverAt (hoverX);
    if (text != hoverText)
    {
        hoverText = text;
        hoverGlyphs.clear();
        // Layout is done when the text changes, not on each paint, and the measured bounds place
        // the box in paintHoverLine.
        hoverGlyphs.addCurtailedLineOfText (juce::Font (10.0f), hoverText, 0.0f, 0.0f, 220.0f, true);
        hoverTextBounds = hoverText.isEmpty() ? juce::Rectangle<float>() : hoverGlyphs.getBoundingBox (0, -1, true);
    }
    hoverX = at;
    repaintHoverAt (hoverX);
}

void SampleEditorContainer::WaveformComponent::clearHover()
{
    // Must come before hoverX is reset, since it needs the old position; at -1 it does nothing.
    repaintHoverAt (hoverX);
    hoverX = -1;
    hoverText.clear();
    hoverGlyphs.clear();
    hoverTextBounds = {};
}

void SampleEditorContainer::WaveformComponent::paintPlayhead (juce::Graphics& g)
{
    if (playheadSeconds < 0.0)
        return;
    g.setColour (ThemePalette::instance().playheadColour());
    g.fillRect (juce::roundToInt (secondsToX (playheadSeconds)) - 1, 0, 2, getHeight()); // 2 px, centred
}

void SampleEditorContainer::WaveformComponent::setPlayheadSeconds (double seconds)
{
    // All negative times become -1, so repeated calls with different ones compare equal and cost
    // nothing.
    seconds = seconds < 0.0 ? -1.0 : seconds;
    if (seconds == playheadSeconds)
        return;
    auto strip = [this] (double at)
    { return at < 0.0 ? juce::Rectangle<int>() : juce::Rectangle<int> ((int)secondsToX (at) - 3, 0, 6, getHeight()); };
    // A 6 px strip covers the 2 px line wherever rounding puts it. Both strips are worked out
    // before the member changes, and the rest of the view is not repainted.
    const auto old = strip (playheadSeconds), now = strip (seconds);
    playheadSeconds = seconds;
    for (const auto& r : {old, now})
        if (!r.isEmpty())
            repaint (r);
}

void SampleEditorContainer::WaveformComponent::setPitchContour (std::shared_ptr<const PitchContour> newContour)
{
    // The pitch axis is not fitted here. setPitchNotes reads the contour when there are no notes,
    // so for that case the contour has to be set first.
    if (newContour != contour)
    {
        contour = std::move (newContour);
        repaint();
    }
}

void SampleEditorContainer::WaveformComponent::setPitchProgress (float progress)
{
    if (progress != pitchProgress)
    {
        pitchProgress = progress;
        if (viewMode == pitchMode)
            repaint();
    }
}

PitchLaneGeometry SampleEditorContainer::WaveformComponent::pitchGeometry() const
{
    // Built afresh for each use. It borrows the raw contour pointer and a lambda on this view, so
    // it must not be kept beyond the call that asked for it.
    return {contour.get(), [this] (double seconds) { return secondsToX (seconds); }, getHeight(), topMidi, bottomMidi};
}

bool SampleEditorContainer::WaveformComponent::isPitchLaneUsable() const noexcept
{
    // A progress from 0 up to just below 1 counts as work still running; a negative value or 1
    // does not block. Hit tests and presses on notes ask this first, so stale notes cannot be
    // edited.
    return contour != nullptr && !contour->frames.empty() && !(pitchProgress >= 0.0f && pitchProgress < 1.0f) &&
           !pitchStale;
}

void SampleEditorContainer::WaveformComponent::setPitchNotes (std::vector<PitchLaneNote> notes, std::vector<float> curve, bool stale)
{
    laneNotes = std::move (notes);
    retuneCurve = std::move (curve);
    pitchStale = stale;
    // The hovered note is an index into the old list and means nothing in the new one. The
    // selection holds ids instead and can be carried over.
    hoveredNote = -1;

    // Selected ids that name no note any more leave the selection.
    std::vector<int> kept;
    for (const int id : selectedNotes)
        if (std::any_of (laneNotes.begin(), laneNotes.end(), [id] (const PitchLaneNote& n) { return n.id == id; }))
            kept.push_back (id);
    // The owner is told, since its idea of the selection would otherwise still name notes that are
    // gone.
    if (kept.size() != selectedNotes.size())
        setPitchSelection (std::move (kept), true);

    // The axis fits the notes (else the voiced frames) with 4 semitones to
    // spare, at least an octave; a running note drag keeps it still.
    if (dragMode != dragPitchNotes)
    {
        // Starting values the wrong way round, so lo > hi afterwards means that nothing was found.
        double lo = 1.0e9, hi = -1.0e9;
        for (const auto& n : laneNotes)
        {
            // Both the detected and the shown pitch count, so a note moved far from its origin
            // keeps both on the axis.
            lo = std::min ({lo, n.detectedMidi, n.shownMidi});
            hi = std::max ({hi, n.detectedMidi, n.shownMidi});
        }
        if (laneNotes.empty() && contour != nullptr)
            for (const auto& f : contour->frames)
                if (f.f0Hz > 0.0f && f.clarity >= 0.5f)
                {
                    // 440 Hz gives 69 and 880 Hz gives 81.
                    const double midi = 69.0 + 12.0 * std::log2 (f.f0Hz / 440.0);
                    lo = std::min (lo, midi);
                    hi = std::max (hi, midi);
                }
        // Nothing to fit, so the axis falls back to two octaves, 48 to 72.
        if (lo > hi)
            lo = 48.0, hi = 72.0;
        // Notes from 60 to 64 give 56 to 68. A single note at 60 gives 56 to 64, which the loop
        // widens by one on each side twice, to 54 to 66.
        double bottom = std::floor (lo) - 4.0, top = std::ceil (hi) + 4.0;
        while (top - bottom < 12.0)
        {
            bottom -= 1.0;
            top += 1.0;
        }
        // Held to the MIDI range, with the top at least one semitone above the bottom so that the
        // axis never has zero height.
        bottomMidi = juce::jlimit (0.0, 120.0, bottom);
        topMidi = std::max (bottomMidi + 1.0, std::min (top, 127.0));
    }
    if (viewMode == pitchMode)
        repaint();
}

void SampleEditorContainer::WaveformComponent::setSelectedPitchNotes (std::vector<int> ids)
{
    // No notification, so a selection set by the owner does not come back to it as a change.
    setPitchSelection (std::move (ids), false);
}

void SampleEditorContainer::WaveformComponent::setPitchSelection (std::vector<int> ids, bool notify)
{
    // Kept sorted and without duplicates: pitchMouseDown looks ids up by binary search, and the
    // comparison below treats equal sets as equal. Changes to selectedNotes should go through here
    // for that reason.
    std::sort (ids.begin(), ids.end());
    ids.erase (std::unique (ids.begin(), ids.end()), ids.end());
    if (ids == selectedNotes)
        return;
    selectedNotes = std::move (ids);
    if (viewMode == pitchMode)
        repaint();
    if (notify && onPitchSelectionChanged)
        onPitchSelectionChanged();
}

void SampleEditorContainer::WaveformComponent::setHoveredNote (int index)
{
    // The argument is an index into laneNotes, -1 for none, and not a note id.
    if (index == hoveredNote)
        return;
    // Only the two boxes change.
    const auto geo = pitchGeometry();
    for (int i : {hoveredNote, index})
        if (i >= 0 && i < (int)laneNotes.size())
            repaint (geo.noteBox (laneNotes, (size_t)i).expanded (3.0f).getSmallestIntegerContainer());
    hoveredNote = index;
}

void SampleEditorContainer::WaveformComponent::paintPitch (juce::Graphics& g)
{
    // The picture borrows pointers to members of this view, so it is good for this one call.
    PitchLanePicture in;
    in.audio = audio.get();
    in.sampleRate = rate;
    in.visibleSeconds = getVisibleRange();
    in.notes = &laneNotes;
    in.selected = &selectedNotes;
    in.retuneCurve = &retuneCurve;
    in.hovered = hoveredNote;
    // The note counts as dragged once the pointer has passed the threshold; a plain press does not
    // show it moving.
    in.draggedNote = dragMode == dragPitchNotes && pitchDragStarted ? pitchDragNote : -1;
    in.dragCents = pitchDragCents;
    in.marquee = dragMode == dragPitchMarquee ? marquee : juce::Rectangle<float>();
    in.stale = pitchStale;
    in.progress = pitchProgress;
    in.waveColour = waveColour;
    in.width = getWidth();
    in.height = getHeight();
    in.splitPreviewX = splitPreviewShown ? splitPreviewX : -1.0f;
    paintPitchLane (g, pitchGeometry(), in);
}

void SampleEditorContainer::WaveformComponent::updateSplitPreview (juce::Point<float> position,
                                                                   juce::ModifierKeys modifiers)
{
    // The preview needs Alt held over a note, a usable lane and no running drag, the same Alt
    // press that pitchMouseDown turns into a split.
    const int note = viewMode == pitchMode && isPitchLaneUsable() && modifiers.isAltDown()
                             && dragMode == dragNone
                         ? pitchGeometry().noteAt (laneNotes, position)
                         : -1;
    const bool show = note >= 0;
    // Rounded to a whole pixel, so small moves within one pixel stop at the test below.
    const float x = show ? std::round (position.x) : -1.0f;
    if (show == splitPreviewShown && x == splitPreviewX)
        return;
    // Only the strips of the old and the new line change.
    for (const float old : {splitPreviewX, x})
        if (old >= 0.0f)
            repaint ((int)old - 2, 0, 4, getHeight());
    splitPreviewShown = show;
    splitPreviewX = x;
}

void SampleEditorContainer::WaveformComponent::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    // Shows or hides the split line when Alt goes down or up while the mouse rests.
    if (viewMode == pitchMode && isMouseOver())
        updateSplitPreview (getMouseXYRelative().toFloat(), modifiers);
}

void SampleEditorContainer::WaveformComponent::pitchMouseDown (const juce::MouseEvent& e)
{
    const auto geo = pitchGeometry();
    // The press is settled in a fixed order: popup menu, marquee on empty space, Alt to split,
    // Command to toggle, and last a note drag. Only the marquee and the note drag set dragMode;
    // the others are finished with the press. An unusable lane counts as empty space, which leaves
    // just the lane menu.
    const int hit = isPitchLaneUsable() ? geo.noteAt (laneNotes, e.position) : -1;
    const auto sampleAt = [this, &e]
    { return (juce::int64)std::llround (juce::jlimit (0.0, getLengthSeconds(), xToSeconds (e.position.x)) * rate); };
    if (e.mods.isPopupMenu())
    {
        if (hit >= 0)
        {
            const int id = laneNotes[(size_t)hit].id;
            // A right click on a note outside the selection selects that note alone; on a selected
            // one the whole group stays.
            if (!std::binary_search (selectedNotes.begin(), selectedNotes.end(), id))
                setPitchSelection ({id}, true);
            if (onPitchNoteMenu)
                onPitchNoteMenu (id, e.getScreenPosition(), sampleAt());
        }
        else if (onPitchLaneMenu)
            onPitchLaneMenu (e.getScreenPosition());
        return;
    }
    if (!e.mods.isLeftButtonDown() || !isPitchLaneUsable())
        return;
    pitchPress = e.position;
    if (hit < 0)
    {
        dragMode = dragPitchMarquee;
        marqueeAdditive = e.mods.isCommandDown();
        // The selection at the press is kept as a base. Each step of the marquee starts from it
        // again, so notes that leave the rectangle are deselected while those chosen earlier stay.
        marqueeBase = marqueeAdditive ? selectedNotes : std::vector<int>();
        marquee = {};
        pitchDragStarted = false;
        return;
    }
    const int id = laneNotes[(size_t)hit].id;
    if (e.mods.isAltDown())
    {
        // The line showed where this press splits; the split notes follow.
        if (splitPreviewShown)
            repaint ((int)splitPreviewX - 2, 0, 4, getHeight());
        splitPreviewShown = false;
        splitPreviewX = -1.0f;
        if (onPitchNoteSplit)
            onPitchNoteSplit (id, sampleAt());
        return;
    }
    if (e.mods.isCommandDown())
    {
        auto ids = selectedNotes;
        if (const auto it = std::find (ids.begin(), ids.end(), id); it != ids.end())
            ids.erase (it);
        else
            ids.push_back (id);
        setPitchSelection (std::move (ids), true);
        return;
    }
    // Pressing a note that is already selected keeps the others, so a group can be dragged by any
    // of its notes.
    if (!std::binary_search (selectedNotes.begin(), selectedNotes.end(), id))
        setPitchSelection ({id}, true);
    dragMode = dragPitchNotes;
    pitchDragNote = id;
    pitchDragCents = 0.0f;
    // Set once the pointer has moved far enough; until then the press counts as a click and
    // reports no change of pitch.
    pitchDragStarted = false;
}

void SampleEditorContainer::WaveformComponent::pitchMouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == dragPitchNotes)
    {
        // Vertical movement alone starts the drag, after more than 3 px. Moving sideways never
        // does.
        if (!pitchDragStarted && std::abs (e.position.y - pitchPress.y) <= 3.0f)
            return;
        // At 10 px per semitone, 24 px upwards is 2.4 semitones: 200 cents after rounding, or 240
        // with Shift held. The lower limit of 1 keeps a very flat lane from dividing by nearly
        // zero.
        double semitones = (pitchPress.y - e.position.y) / std::max (pitchGeometry().pixelsPerSemitone(), 1.0);
        if (!e.mods.isShiftDown())
            semitones = std::round (semitones);
        const auto cents = (float)juce::jlimit (-2400.0, 2400.0, semitones * 100.0);
        // Steps that round to the same amount are not reported again. The first one past the
        // threshold is, even at 0 cents, so the owner hears that a drag began.
        if (pitchDragStarted && cents == pitchDragCents)
            return;
        pitchDragStarted = true;
        pitchDragCents = cents;
        repaint();
        if (onPitchNotesDragged)
            onPitchNotesDragged (cents, true);
        return;
    }
    // Only y is limited; the marquee may run past the left and right edges of the view.
    const juce::Point<float> p (e.position.x, juce::jlimit (0.0f, (float)getHeight(), e.position.y));
    if (!pitchDragStarted && p.getDistanceFrom (pitchPress) <= 3.0f)
        return;
    pitchDragStarted = true;
    // The old rectangle is repainted before it is replaced, then the new one, with 2 px to spare
    // for the outline.
    repaint (marquee.getSmallestIntegerContainer().expanded (2));
    marquee = juce::Rectangle<float> (pitchPress, p);
    repaint (marquee.getSmallestIntegerContainer().expanded (2));
    auto ids = marqueeBase;
    const auto inside = pitchGeometry().notesIn (laneNotes, marquee);
    // Duplicates between the base and the marquee are removed by setPitchSelection.
    ids.insert (ids.end(), inside.begin(), inside.end());
    setPitchSelection (std::move (ids), true);
}

void SampleEditorContainer::WaveformComponent::pitchMouseUp()
{
    // The mode is cleared before the callbacks run. An owner that answers with setPitchNotes then
    // finds no drag, and the axis is fitted again.
    const int mode = std::exchange (dragMode, (int)dragNone);
    const bool started = std::exchange (pitchDragStarted, false);
    if (mode == dragPitchNotes)
    {
        pitchDragNote = -1;
        // The last call carries false for a finished drag. A press that never passed the threshold
        // reports nothing, so a click makes no edit.
        if (started && onPitchNotesDragged)
            onPitchNotesDragged (std::exchange (pitchDragCents, 0.0f), false);
        pitchDragCents = 0.0f;
    }
    else if (mode == dragPitchMarquee)
    {
        // A plain click on empty space clears the selection.
        if (!started && !marqueeAdditive)
            setPitchSelection ({}, true);
        marqueeBase.clear();
        marquee = {};
    }
    repaint();
}

void SampleEditorContainer::WaveformComponent::cancelDrag()
{
    // Ends a marker or pitch drag without committing it. The other modes keep running: a selection
    // or a clip handle does not depend on an index or id that may have gone.
    if (dragMode == dragSliceMarker)
    {
        // The marker's index means nothing in the new audio's list.
        dragMode = dragNone;
        draggedMarker = -1;
        selectionStartFollowsMarker = selectionEndFollowsMarker = false;
        return;
    }
    if (dragMode != dragPitchNotes && dragMode != dragPitchMarquee)
        return;
    const int mode = std::exchange (dragMode, (int)dragNone);
    if (mode == dragPitchNotes)
    {
        const bool started = std::exchange (pitchDragStarted, false);
        pitchDragNote = -1;
        pitchDragCents = 0.0f;
        // Called after the drag state is cleared, and only if the owner has seen the drag start,
        // so it can take back what it previewed.
        if (started && onPitchDragAborted)
            onPitchDragAborted();
    }
    else if (mode == dragPitchMarquee)
    {
        marqueeBase.clear();
        marquee = {};
        pitchDragStarted = false;
    }
    hoveredNote = -1;
    repaint();
}

void SampleEditorContainer::WaveformComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (viewMode != pitchMode || !isPitchLaneUsable() || !e.mods.isLeftButtonDown())
        return;
    if (const int hit = pitchGeometry().noteAt (laneNotes, e.position); hit >= 0 && onPitchNoteSnap)
        onPitchNoteSnap (laneNotes[(size_t)hit].id);
}

SampleEditorContainer::WaveformComponent::BodyKey SampleEditorContainer::WaveformComponent::currentBodyKey() const
{
    const auto [a, b] = getVisibleRange();
    const bool spectrum = viewMode == spectrogramMode;
    // The beat grid counts in waveform mode alone. The spectrogram shows no grid, so there an
    // empty one stands in and a tempo change does not draw it again.
    return {audio.get(), getWidth(), getHeight(), a, b, rate, waveColour.getARGB(), background.getARGB(), gain,
            ThemePalette::instance().generation, viewMode, spectrum ? 1 : 0,
            viewMode == waveformMode ? currentBeatGrid() : BeatGrid{}};
}

SampleEditorContainer::WaveformComponent::BeatGrid SampleEditorContainer::WaveformComponent::currentBeatGrid() const
{
    auto grid = beatGridProvider ? beatGridProvider() : BeatGrid{};
    // paintBeatGrid divides by this and takes a remainder with it, so it must be at least 1.
    grid.beatsPerBar = juce::jmax (1, grid.beatsPerBar);
    return grid;
}

void SampleEditorContainer::WaveformComponent::paintBeatGrid (juce::Graphics& g, const BeatGrid& grid, bool shadeBars,
                                                             bool lines) const
{
    // The distance between 0 s and 1 s on screen, which is zero without a visible range; the test
    // below then leaves.
    const double pixelsPerSecond = (double)secondsToX (1.0) - (double)secondsToX (0.0);
    if (!(grid.secondsPerBeat > 0.0) || !(pixelsPerSecond > 0.0))
        return;
    const double pixelsPerBeat = pixelsPerSecond * grid.secondsPerBeat;
    const int perBar = grid.beatsPerBar;
    const double barPixels = pixelsPerBeat * perBar;
    // originBeats is the beat that lies at 0 s of the audio: with 2 and 0.5 s per beat, beat 2 is
    // at 0 s and beat 3 at 0.5 s.
    const auto xOfBeat = [&] (double beat) { return secondsToX ((beat - grid.originBeats) * grid.secondsPerBeat); };
    const auto beatAtX = [&] (double x)
    { return (x - (double)secondsToX (0.0)) / pixelsPerBeat + grid.originBeats; };
    const auto clip = g.getClipBounds();
    // Bars and lines are drawn for the clipped part alone, so a narrow repaint stays cheap in a
    // long sample.
    const double firstBeat = beatAtX (clip.getX()), lastBeat = beatAtX (clip.getRight());
    const auto base = backgroundColour();
    const auto& palette = ThemePalette::instance();

    if (shadeBars && barPixels >= 6.0)
    {
        g.setColour (palette.app.tracks.editorGridBgAlt);
        // Floor rather than truncation, since beats before the origin are negative. The odd test
        // works for negative bars as well, so the stripes alternate evenly across zero.
        for (auto bar = (juce::int64)std::floor (firstBeat / perBar); bar * perBar <= lastBeat; ++bar)
            if ((bar & 1) != 0)
            {
                const float left = xOfBeat ((double)(bar * perBar)), right = xOfBeat ((double)((bar + 1) * perBar));
                g.fillRect (juce::Rectangle<float>::leftTopRightBottom (left, 0.0f, right, (float)getHeight()));
            }
    }

    if (!lines)
        return;
    // Snapping shows every step it snaps to; otherwise bars, and beats once they are wide.
    double step = 0.0;
    // At 30 px per beat snapping shows lines every half beat, while the plain grid shows one per
    // beat because 30 is at least 22. At 10 px per beat the plain grid shows bars only.
    if (grid.snapToGrid)
        step = SelectionSnap::gridStepBeats (pixelsPerBeat, perBar);
    else if (barPixels >= 6.0)
        step = pixelsPerBeat >= 22.0 ? 1.0 : (double)perBar;
    // Lines closer than a pixel would fill the view with one colour and make the loop below very
    // long.
    if (!(step > 0.0) || step * pixelsPerBeat < 1.0)
        return;
    for (auto i = (juce::int64)std::floor (firstBeat / step); (double)i * step <= lastBeat; ++i)
    {
        const double beat = (double)i * step;
        const bool onBeat = std::abs (beat - std::round (beat)) < 1.0e-9;
        // In 4/4, beat 8 starts a bar and gets the brightest line, 9 is a beat and 9.5 a
        // subdivision with the faintest.
        const bool onBar = onBeat && ((juce::int64)std::llround (beat) % perBar) == 0;
        g.setColour (base.brighter (onBar ? 0.15f : onBeat ? 0.08f : 0.05f));
        g.fillRect ((float)std::floor (xOfBeat (beat)), 0.0f, 1.0f, (float)getHeight());
    }
}

juce::Colour SampleEditorContainer::WaveformComponent::backgroundColour() const
{
    // A transparent colour means that none was set, so the theme's grid background applies.
    return background.isTransparent() ? ThemePalette::instance().app.tracks.editorGridBg : background;
}

void SampleEditorContainer::WaveformComponent::setBackgroundColour (juce::Colour colour)
{
    if (colour == background)
        return;
    background = colour;
    repaint();
}

void SampleEditorContainer::WaveformComponent::setOverlayTexts (const juce::String& empty, const juce::String& status,
                                          const juce::String& context)
{
    if (empty == emptyText && status == statusText && context == contextText)
        return;
    emptyText = empty;
    statusText = status;
    contextText = context;
    repaint();
}

void SampleEditorContainer::WaveformComponent::paintOverlayTexts (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    auto line = getLocalBounds().reduced (6, 4).removeFromBottom (16);
    if (const auto badge = badgeBounds (getLocalBounds(), statusText); !badge.isEmpty())
    {
        g.setColour (backgroundColour().withAlpha (0.8f));
        g.fillRoundedRectangle (badge.toFloat(), 3.0f);
        g.setColour (palette.text.bright);
        g.setFont (badgeFont());
        g.drawText (statusText, badge, juce::Justification::centred, true);
        // The context text ends 6 px before the badge, so the two never overlap; the limit keeps
        // the line from getting a negative width.
        line.setRight (juce::jmax (line.getX(), badge.getX() - 6));
    }
    if (contextText.isNotEmpty())
    {
        g.setFont (12.0f);
        g.setColour (palette.text.muted);
        g.drawText (contextText, line, juce::Justification::centredLeft, true);
    }
}

void SampleEditorContainer::WaveformComponent::paintChannels (juce::Graphics& g, juce::Rectangle<int> clip)
{
    // The painter gets the full size and the clip only limits the columns, so a strip drawn again
    // lines up with the cached body. The caller must have checked that there is audio.
    makeChannelPainter (levels, *audio, rate, getVisibleRange(), getWidth(), gain)
        .paint (g, getWidth(), getHeight(), clip.getX(), clip.getRight(), waveColour, false);
}

void SampleEditorContainer::WaveformComponent::setClipHandles (const ClipHandleValues& values, double offsetBeats, double lengthBeats,
                                         double secondsPerBeat)
{
    // During a handle drag these values last until the next movement, which works from
    // handlesAtDrag again.
    handles = values;
    handleOffsetBeats = offsetBeats;
    handleLengthBeats = lengthBeats;
    // Positions are multiplied by this, so a missing or tiny tempo becomes 0.5 s per beat, which
    // is 120 bpm.
    handleSecondsPerBeat = secondsPerBeat > 1.0e-6 ? secondsPerBeat : 0.5;
    repaint();
}

ClipHandleGeometry SampleEditorContainer::WaveformComponent::handleGeometry() const
{
    const auto [a, b] = getVisibleRange();
    ClipHandleGeometry g;
    g.pixelsPerSecond = b > a ? getWidth() / (b - a) : 1.0;
    g.secondsPerBeat = handleSecondsPerBeat;
    // The x of the first played moment, which can lie left of the view when scrolled.
    g.audioStartX = secondsToX (handleOffsetBeats * handleSecondsPerBeat);
    g.lengthBeats = handleLengthBeats;
    g.viewHeight = juce::jmax (1, getHeight());
    return g;
}

void SampleEditorContainer::WaveformComponent::setShowClipHandles (bool shown)
{
    if (shown == showClipHandles)
        return;
    showClipHandles = shown;
    hoveredHandle = dragNone;
    repaint();
}

juce::Point<float> SampleEditorContainer::WaveformComponent::handleCentre (int mode) const
{
    const auto g = handleGeometry();
    const double ppb = g.pixelsPerSecond * g.secondsPerBeat;
    const float start = (float)g.audioStartX, end = (float)(g.audioStartX + g.lengthBeats * ppb);
    const float fadeInX = (float)(start + handles.fadeInBeats * ppb);
    const float fadeOutX = (float)(end - handles.fadeOutBeats * ppb);
    // A curve of 0 puts the handle at 0.75 of the height and 1 puts it at 0.25: in 200 px, at 150
    // and 50. Its x is always the middle of the fade.
    const auto curveY = [this] (float curve) { return (float)getHeight() * (1.0f - (curve * 0.5f + 0.25f)); };
    switch (mode)
    {
    case dragFadeIn: return {fadeInX, 3.0f};
    case dragFadeOut: return {fadeOutX, 3.0f};
    case dragFadeInCurve: return {start + (fadeInX - start) * 0.5f, curveY (handles.fadeInCurve)};
    case dragFadeOutCurve: return {fadeOutX + (end - fadeOutX) * 0.5f, curveY (handles.fadeOutCurve)};
    case dragGain: return {(start + end) * 0.5f, (float)getHeight() - 5.0f};
    default: return {};
    }
}

juce::Rectangle<float> SampleEditorContainer::WaveformComponent::handleBounds (int mode) const
{
    // Length and gain handles are 6-px squares (the length ones hang from the
    // top edge); curve handles are 8-px circles.
    const float size = mode == dragFadeInCurve || mode == dragFadeOutCurve ? 8.0f : 6.0f;
    // Relies on the handle modes lying next to each other from dragFadeIn to dragGain. mouseDrag
    // and mouseUp use the same range, so a new mode must not be put in between unless it is a
    // handle.
    if (mode < dragFadeIn || mode > dragGain)
        return {};
    return juce::Rectangle<float> (size, size).withCentre (handleCentre (mode));
}

int SampleEditorContainer::WaveformComponent::handleAt (juce::Point<float> p) const
{
    if (audio == nullptr || handleLengthBeats <= 0.0 || !showClipHandles || viewMode == pitchMode)
        return dragNone;
    const auto distance = [&p, this] (int mode) { return p.getDistanceFrom (handleCentre (mode)); };
    // A fade of zero length has no curve handle; the huge distance keeps it out of reach.
    const float curveIn = handles.fadeInBeats > 0.0 ? distance (dragFadeInCurve) : 1.0e9f;
    const float curveOut = handles.fadeOutBeats > 0.0 ? distance (dragFadeOutCurve) : 1.0e9f;
    // Curve handles are tested before the fade handles and the gain handle. When both are within 8
    // px the nearer wins, and a tie goes to the fade-in.
    if (curveIn <= 8.0f && ! (curveOut <= 8.0f && curveOut < curveIn))
        return dragFadeInCurve;
    if (curveOut <= 8.0f)
        return dragFadeOutCurve;
    const auto g = handleGeometry();
    const float start = (float)g.audioStartX, end = (float)(g.audioStartX + g.lengthBeats * g.pixelsPerSecond * g.secondsPerBeat);
    // The fade handles are caught in the top 14 px and up to 10 px beyond the clip's ends, more
    // than their drawn 6 px.
    if (p.y <= 14.0f && p.x >= start - 10.0f && p.x <= end + 10.0f)
    {
        const float in = std::abs (p.x - handleCentre (dragFadeIn).x), out = std::abs (p.x - handleCentre (dragFadeOut).x);
        // When two long fades meet at the same x both distances are equal, and the fade-in is
        // taken.
        if (in <= 10.0f && ! (out <= 10.0f && out < in))
            return dragFadeIn;
        if (out <= 10.0f)
            return dragFadeOut;
    }
    if (!clipRecording && distance (dragGain) <= 9.0f)
        return dragGain;
    return dragNone;
}

SampleEditorContainer::WaveformComponent::SpectrogramLayout SampleEditorContainer::WaveformComponent::spectrogramLayout (int width, int height)
{
    SpectrogramLayout layout;
    const auto [a, b] = getVisibleRange();
    layout.start = a;
    layout.end = b;
    layout.width = width;
    layout.hop = SpectrogramCache::hopFor ((b - a) * rate / juce::jmax (1, width));
    // The same rounding up as in SpectrogramCache::request, so both agree on which frame is the
    // last.
    layout.frames = (audio->getNumSamples() + layout.hop - 1) / layout.hop;
    // Each row takes the loudest of the bands it spans on the log axis (40 Hz
    // at the bottom), so a tone never falls between two rows.
    constexpr int bands = SpectrogramCache::bandCount;
    layout.rows.resize ((size_t)height);
    for (int y = 0; y < height; ++y)
    {
        const auto bandAt = [&] (double rowEdge)
        { return juce::jlimit (0, bands - 1, (int)std::floor ((1.0 - rowEdge / height) * bands)); };
        // The tiny offsets keep a row from reaching into the band beyond its edge. With 160 rows
        // each takes one band, row 0 the band 159; with 80 rows, row 0 takes 158 and 159.
        const int top = bandAt (y + 1.0e-9), bottom = bandAt (y + 1.0 - 1.0e-9);
        layout.rows[(size_t)y] = {juce::jmin (top, bottom), juce::jmax (top, bottom)};
    }
    return layout;
}

bool SampleEditorContainer::WaveformComponent::spectrogramColumn (const SpectrogramLayout& layout, int x, ChunkCursor& cursor, float* out)
{
    constexpr int bands = SpectrogramCache::bandCount;
    std::array<float, (size_t)bands> column;
    column.fill (SpectrogramCache::floorDb);
    const double a = layout.start, span = layout.end - layout.start;
    const juce::int64 f0 = layout.frameAt (a + span * x / layout.width, rate);
    // When zoomed in, several columns fall on the same frame; at least one frame is read, so no
    // column stays empty between two frames.
    const juce::int64 f1 = juce::jmax (f0 + 1, layout.frameAt (a + span * (x + 1) / layout.width, rate));
    bool complete = true;
    for (auto f = juce::jmax<juce::int64> (0, f0); f < juce::jmin (f1, layout.frames); ++f)
    {
        // Neighbouring columns mostly need the same chunk. The cursor keeps it, so the cache and
        // its lock are asked again only when the chunk number changes.
        if (f / SpectrogramCache::chunkFrames != cursor.index)
        {
            cursor.index = f / SpectrogramCache::chunkFrames;
            cursor.chunk = spectrogram.find (layout.hop, f);
        }
        if (cursor.chunk == nullptr)
        {
            // A missing chunk leaves its frames at the floor level and marks the column as
            // unfinished, so it is drawn again when chunks arrive.
            complete = false;
            continue;
        }
        // With 32 frames a chunk, frame 70 is in chunk 2 at position 6.
        const float* values = cursor.chunk->db.data() + (size_t)(f % SpectrogramCache::chunkFrames) * bands;
        for (int k = 0; k < bands; ++k)
            column[(size_t)k] = juce::jmax (column[(size_t)k], values[k]);
    }
    for (size_t y = 0; y < layout.rows.size(); ++y)
    {
        const auto [lower, upper] = layout.rows[y];
        float value = column[(size_t)lower];
        // Adds the other bands of this row to the lower one, keeping the loudest.
        for (int k = lower + 1; k <= upper; ++k)
            value = juce::jmax (value, column[(size_t)k]);
        out[y] = value;
    }
    return complete;
}

// Only tests call this: it reads back the levels the spectrogram painting uses.
bool SampleEditorContainer::WaveformComponent::fillSpectrogramTable (std::vector<float>& table, int width, int height)
{
    // Filled with the floor level before the checks, so a refused call still leaves a table of the
    // asked size; negative sizes give an empty one.
    table.assign ((size_t)juce::jmax (0, width) * (size_t)juce::jmax (0, height), SpectrogramCache::floorDb);
    if (audio == nullptr || audio->getNumSamples() == 0 || audio->getNumChannels() == 0 || width <= 0 || height <= 0)
        return false;
    const auto layout = spectrogramLayout (width, height);
    std::vector<float> column ((size_t)height);
    ChunkCursor cursor;
    for (int x = 0; x < width; ++x)
    {
        spectrogramColumn (layout, x, cursor, column.data());
        // Stored row by row, the order that renderSpectrogramImage reads.
        for (int y = 0; y < height; ++y)
            table[(size_t)y * (size_t)width + (size_t)x] = column[(size_t)y];
    }
    requestSpectrogram (layout);
    return true;
}

void SampleEditorContainer::WaveformComponent::paintSpectrogramColumns (juce::Image& image, bool onlyUnfinished)
{
    const int width = image.getWidth(), height = image.getHeight();
    // The flags from a full pass serve the later partial ones. They fit because a change of width
    // changes the body key, which leads to a full pass.
    if (!onlyUnfinished)
        spectrogramColumnsDone.assign ((size_t)width, 0);
    const auto layout = spectrogramLayout (width, height);
    const auto ramp = spectrogramRamp (waveColour);
    // A gain of 0 becomes -120 dB here instead of minus infinity.
    const float gainDb = 20.0f * std::log10 (juce::jmax (gain, 1.0e-6f));
    std::vector<float> column ((size_t)height);
    ChunkCursor cursor;
    // Opened for reading too, because a partial pass skips finished columns and their pixels have
    // to survive.
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int x = 0; x < width; ++x)
    {
        if (onlyUnfinished && spectrogramColumnsDone[(size_t)x] != 0)
            continue;
        // The mark follows what was really found, so a column counts as done only when all its
        // chunks were there.
        spectrogramColumnsDone[(size_t)x] = spectrogramColumn (layout, x, cursor, column.data()) ? 1 : 0;
        for (int y = 0; y < height; ++y)
            reinterpret_cast<juce::PixelRGB*> (data.getPixelPointer (x, y))
                ->set (ramp[(size_t)spectrogramRampIndex (column[(size_t)y], gainDb)]);
    }
    ++spectrogramRenders;
    requestSpectrogram (layout); // after drawing, so the workers never slow this pass
}

void SampleEditorContainer::WaveformComponent::requestSpectrogram (const SpectrogramLayout& layout)
{
    // Frames past the end are cut off by the cache. A new request replaces what was left of the
    // previous one, so after a scroll the workers turn to the part now on screen.
    spectrogramComplete = spectrogram.request (layout.hop, layout.frameAt (layout.start, rate),
                                               layout.frameAt (layout.end, rate));
}

double SampleEditorContainer::WaveformComponent::frequencyAtY (float y) const noexcept
{
    const double nyquist = rate * 0.5;
    if (viewMode != spectrogramMode || getHeight() <= 0 || nyquist <= 40.0)
        return -1.0;
    // The inverse of the mapping in paintFrequencyGuides: at 44.1 kHz half the height is 40 x
    // 551.25^0.5, about 939 Hz. Outside the spectrogram the answer is -1.
    return 40.0 * std::pow (nyquist / 40.0, juce::jlimit (0.0, 1.0, 1.0 - (double)y / getHeight()));
}

void SampleEditorContainer::WaveformComponent::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e.position.x, e.position.y);
    if (viewMode == pitchMode)
    {
        setHoveredNote (isPitchLaneUsable() ? pitchGeometry().noteAt (laneNotes, e.position) : -1);
        updateSplitPreview (e.position, e.mods);
        setMouseCursor (splitPreviewShown ? juce::MouseCursor::CrosshairCursor
                        : hoveredNote >= 0 ? juce::MouseCursor::UpDownResizeCursor
                                           : juce::MouseCursor::NormalCursor);
    }
    else
        updatePointerFeedback (e.position);
    if (!onHover)
        return;
    if (audio == nullptr || audio->getNumSamples() == 0)
        onHover (-1.0, -1.0);
    else
        onHover (juce::jlimit (0.0, getLengthSeconds(), xToSeconds (e.position.x)),
                 juce::jmax (0.0, frequencyAtY (e.position.y)));
}

void SampleEditorContainer::WaveformComponent::updatePointerFeedback (juce::Point<float> position)
{
    // What a press here would grab, shown by the cursor before the press.
    int marker = -1, handle = dragNone;
    auto cursor = juce::MouseCursor::NormalCursor;
    if (audio != nullptr)
    {
        // Marker, then handle, then selection edge: the order in which mouseDown tries them.
        // Changing one without the other would show a cursor for something the press does not
        // grab.
        if (sliceSelect)
            marker = sliceMarkerNear (sliceMarkers, audio->getNumSamples(), [this] (int m) { return secondsToX (m / rate); }, position);
        if (marker < 0)
            handle = handleAt (position);
        const bool haveSelection = selectionStart >= 0.0 && selectionEnd > selectionStart;
        // With the slice tool a press picks a slice and not an edge, so the edges give no cursor
        // there.
        const bool onEdge = !sliceSelect && haveSelection
                            && (std::abs (position.x - secondsToX (selectionStart)) <= handleHitPixels
                                || std::abs (position.x - secondsToX (selectionEnd)) <= handleHitPixels);
        if (marker >= 0 || handle == dragFadeIn || handle == dragFadeOut)
            cursor = juce::MouseCursor::LeftRightResizeCursor;
        else if (handle != dragNone)
            cursor = juce::MouseCursor::UpDownResizeCursor;
        else if (onEdge)
            cursor = juce::MouseCursor::LeftRightResizeCursor;
    }
    if (marker != hoveredMarker || handle != hoveredHandle)
    {
        hoveredMarker = marker;
        hoveredHandle = handle;
        repaint();
    }
    setMouseCursor (cursor);
}

void SampleEditorContainer::WaveformComponent::mouseExit (const juce::MouseEvent&)
{
    clearHover();
    setMouseCursor (juce::MouseCursor::NormalCursor);
    if (hoveredMarker >= 0 || hoveredHandle != dragNone)
    {
        hoveredMarker = -1;
        hoveredHandle = dragNone;
        repaint();
    }
    setHoveredNote (-1);
    // A position outside and no modifiers find no note, which hides the split line.
    updateSplitPreview ({-1.0f, -1.0f}, {});
    if (onHover)
        onHover (-1.0, -1.0);
}

void SampleEditorContainer::WaveformComponent::reportSelection (bool final)
{
    // final is false while an edge or marker moves and true on release or when a slice is picked.
    if (onSelectionChanged)
        onSelectionChanged (selectionStart, selectionEnd, final);
}

void SampleEditorContainer::WaveformComponent::mouseDown (const juce::MouseEvent& e)
{
    if (clipRecording)
        return; // the take is still being written
    if (viewMode == pitchMode)
    {
        if (audio != nullptr)
            pitchMouseDown (e);
        return;
    }
    if (audio != nullptr && viewMode != pitchMode && e.mods.isPopupMenu())
    {
        showSliceContextMenu (e.position.x, e.position.y, e.getScreenPosition());
        return;
    }
    if (audio == nullptr || viewMode == pitchMode || !e.mods.isLeftButtonDown())
        return;
    const double t = juce::jlimit (0.0, getLengthSeconds(), xToSeconds (e.position.x));
    // Markers move only with the slice tool.
    if (const int marker = sliceSelect ? sliceMarkerNear (sliceMarkers, audio->getNumSamples(),
                                                          [this] (int m) { return secondsToX (m / rate); }, e.position)
                                       : -1;
        marker >= 0)
    {
        dragMode = dragSliceMarker;
        draggedMarker = marker;
        // A selection edge lying on the marker moves with it.
        const bool selected = selectionStart >= 0.0 && selectionEnd > selectionStart;
        // Within 512 samples counts as lying on the marker, about 10.7 ms at 48 kHz. Without a
        // selection neither edge follows.
        const auto near = [&] (double seconds)
        { return selected && std::abs (std::llround (seconds * rate) - (juce::int64)sliceMarkers[(size_t)marker]) <= 512; };
        selectionStartFollowsMarker = near (selectionStart);
        selectionEndFollowsMarker = near (selectionEnd);
        repaint(); // the grabbed marker lights at once
        return;
    }
    if (const int handle = handleAt (e.position); handle != dragNone)
    {
        dragMode = handle;
        // Every step of the drag is worked out from these values and the press position, so
        // rounding and limits do not add up along the way.
        handlesAtDrag = handles;
        dragStartY = e.position.y;
        repaint(); // the grabbed handle shows pressed at once
        return;
    }
    if (sliceSelect)
    {
        const auto sample = (int)std::llround (t * rate);
        // Finds the slice that holds the press: with markers {0, 1000, 5000}, sample 3000 gives
        // index 1 and selects 1000 to 5000. The last slice runs to the end of the audio.
        int index = -1;
        for (size_t i = 0; i < sliceMarkers.size() && sliceMarkers[i] <= sample; ++i)
            index = (int)i;
        // A press before the first marker, or with none at all, belongs to no slice.
        if (index < 0)
            return;
        selectedSlice = index;
        const double end = (size_t)index + 1 < sliceMarkers.size() ? sliceMarkers[(size_t)index + 1] / rate
                                                                  : getLengthSeconds();
        setSelection (sliceMarkers[(size_t)index] / rate, end);
        repaint();
        reportSelection (true);
        return;
    }
    const bool haveSelection = selectionStart >= 0.0 && selectionEnd > selectionStart;
    // The start is tested first, so in a very narrow selection with both edges in reach the start
    // is the one that moves. dragAnchor then holds the opposite edge, which stays put.
    if (haveSelection && std::abs (e.position.x - secondsToX (selectionStart)) <= handleHitPixels)
    {
        dragMode = dragSelectionStart;
        dragAnchor = selectionEnd;
    }
    else if (haveSelection && std::abs (e.position.x - secondsToX (selectionEnd)) <= handleHitPixels)
    {
        dragMode = dragSelectionEnd;
        dragAnchor = selectionStart;
    }
    else
    {
        // The selection there is stays until the release makes the new one.
        dragMode = dragNewSelection;
        dragAnchor = t;
        dragPressX = e.position.x;
        // Negative until the first movement, by which paint and mouseDrag know that nothing has
        // been dragged yet.
        dragCurrentX = -1.0f;
    }
}

void SampleEditorContainer::WaveformComponent::showSliceContextMenu (float x, float, juce::Point<int> screenPoint)
{
    // The slice menu of the editor this view belongs to, at the clicked sample.
    auto* editor = findParentComponentOfClass<SampleEditorContainer>();
    if (editor == nullptr || audio == nullptr || audio->getNumSamples() == 0 || !(rate > 0.0))
        return;
    const int count = audio->getNumSamples();
    // Clamped as a time and again as a sample, because the end of the clip would otherwise give
    // count, one past the last sample.
    const int sample = juce::jlimit (0, count - 1, (int)std::llround (juce::jlimit (0.0, getLengthSeconds(), xToSeconds (x)) * rate));
    SliceMenuFacts facts;
    facts.selection = editor->hasValidSelection();
    facts.clipboardAudio = appClipboard().hasAudio();
    facts.canAddSlice = std::none_of (sliceMarkers.begin(), sliceMarkers.end(), [sample] (int m) { return std::abs (m - sample) <= 8; });
    // The nearest marker after the first, inside the audio, at most 3 px away; the first found wins a tie.
    float nearest = 3.0f;
    for (size_t i = 1; i < sliceMarkers.size(); ++i)
        if (const float dx = std::abs (secondsToX (sliceMarkers[i] / rate) - x);
            sliceMarkers[i] > 0 && sliceMarkers[i] < count && (dx < nearest || (dx == nearest && facts.deletableMarker < 0)))
        {
            nearest = dx;
            facts.deletableMarker = (int)i;
        }
    const int marker = facts.deletableMarker;
    // The menu answers later, when the editor or this view may be gone; the safe pointers turn
    // null then and the choice is ignored.
    juce::Component::SafePointer<SampleEditorContainer> safeEditor (editor);
    juce::Component::SafePointer<WaveformComponent> safeView (this);
    makeSliceContextMenu (facts).showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea ({screenPoint.x, screenPoint.y, 1, 1}),
        [safeEditor, safeView, sample, marker] (int item)
        {
            if (safeEditor != nullptr && safeView != nullptr)
                handleSliceContextMenu (*safeEditor, *safeView, item, sample, marker);
        });
}

void SampleEditorContainer::WaveformComponent::mouseDrag (const juce::MouseEvent& e)
{
    // Done for every drag, since JUCE sends no mouseMove while a button is held.
    updateHover (e.position.x, e.position.y);
    if (dragMode == dragNone)
        return;
    if (dragMode == dragPitchNotes || dragMode == dragPitchMarquee)
    {
        pitchMouseDrag (e);
        return;
    }
    if (dragMode >= dragFadeIn && dragMode <= dragGain)
    {
        // Starts from the values at the press, not from the last step. The last argument of the
        // callback is false until mouseUp sends the final values.
        handles = dragClipHandle (dragMode, handlesAtDrag, handleGeometry(), e.position.x, e.position.y, dragStartY,
                                  e.mods.isShiftDown());
        repaint();
        if (onHandleDrag)
            onHandleDrag (dragMode, handles, false);
        return;
    }
    if (dragMode == dragSliceMarker)
    {
        // The list may have been replaced under the drag (a reload or an undo).
        if (audio == nullptr || draggedMarker < 1 || draggedMarker >= (int)sliceMarkers.size())
        {
            cancelDrag();
            return;
        }
        const int n = audio->getNumSamples();
        auto& m = sliceMarkers[(size_t)draggedMarker];
        // A marker stays strictly between its neighbours: with 1000 and 5000 around it, it can go
        // from 1001 to 4999. So the order of the list holds and the index stays right during the
        // drag. Index 0 is never dragged, which makes the lookup of the previous marker valid.
        const int lo = sliceMarkers[(size_t)draggedMarker - 1] + 1;
        const int hi = (size_t)draggedMarker + 1 < sliceMarkers.size() ? sliceMarkers[(size_t)draggedMarker + 1] - 1 : n - 1;
        const double t = juce::jlimit (0.0, getLengthSeconds(), xToSeconds (e.position.x));
        // When the neighbours leave no room hi falls below lo; the inner limit keeps the range
        // valid.
        m = juce::jlimit (lo, juce::jmax (lo, hi), juce::jlimit (0, n - 1, (int)std::llround (t * rate)));
        if (selectionStartFollowsMarker || selectionEndFollowsMarker)
        {
            // The edges follow the pointer's time and keep a millisecond from each other.
            if (selectionStartFollowsMarker)
                selectionStart = juce::jmin (t, selectionEnd - 0.001);
            if (selectionEndFollowsMarker)
                selectionEnd = juce::jmax (t, selectionStart + 0.001);
            reportSelection (false);
        }
        repaint();
        return;
    }
    const double t = juce::jlimit (0.0, getLengthSeconds(), xToSeconds (e.position.x));
    // A dragged edge stops a millisecond short of the other one.
    if (dragMode == dragSelectionStart)
        setSelection (juce::jmax (0.0, juce::jmin (t, dragAnchor - 0.001)), dragAnchor);
    else if (dragMode == dragSelectionEnd)
        setSelection (dragAnchor, juce::jmin (getLengthSeconds(), juce::jmax (t, dragAnchor + 0.001)));
    else
    {
        // Only the shade of the dragged span follows the pointer.
        const auto before = juce::jmin (dragPressX, dragCurrentX < 0.0f ? dragPressX : dragCurrentX);
        // On the first step there is no previous x, so the press stands in for it. The repainted
        // part joins the old and new spans, so the shade also goes when the pointer turns back.
        const auto after = juce::jmax (dragPressX, dragCurrentX < 0.0f ? dragPressX : dragCurrentX);
        dragCurrentX = juce::jlimit (0.0f, (float) getWidth(), e.position.x);
        const auto left = juce::jmin (before, dragCurrentX), right = juce::jmax (after, dragCurrentX);
        repaint (juce::Rectangle<float>::leftTopRightBottom (left - 2.0f, 0.0f, right + 2.0f, (float) getHeight())
                     .getSmallestIntegerContainer());
        // A new selection is not reported while it is being dragged; selectionStart and
        // selectionEnd still hold the old one.
        return;
    }
    reportSelection (false);
}

void SampleEditorContainer::WaveformComponent::mouseUp (const juce::MouseEvent& e)
{
    if (dragMode == dragNone)
        return;
    if (dragMode == dragPitchNotes || dragMode == dragPitchMarquee)
    {
        pitchMouseUp();
        return;
    }
    // Cleared before any callback runs, so an owner that answers by setting audio or markers finds
    // no drag in progress.
    const int mode = std::exchange (dragMode, (int)dragNone);
    if (mode >= dragFadeIn && mode <= dragGain)
    {
        if (onHandleDrag)
            onHandleDrag (mode, handles, true);
        repaint();
        return;
    }
    if (mode == dragSliceMarker)
    {
        // The list may have been replaced by a shorter one during the drag, so the index is
        // checked again before it is used.
        if (draggedMarker < 1 || draggedMarker >= (int)sliceMarkers.size())
        {
            draggedMarker = -1;
            selectionStartFollowsMarker = selectionEndFollowsMarker = false;
            return;
        }
        // A marker dropped within 33 samples of a neighbour goes.
        const auto i = (size_t)draggedMarker;
        const int m = sliceMarkers[i];
        // A neighbour 32 samples away removes the marker, one 33 away keeps it. The first marker
        // is never dragged, so it cannot be removed here.
        const bool tooClose = m - sliceMarkers[i - 1] < 33 || (i + 1 < sliceMarkers.size() && sliceMarkers[i + 1] - m < 33);
        if (tooClose)
            sliceMarkers.erase (sliceMarkers.begin() + (std::ptrdiff_t)i);
        draggedMarker = -1;
        if (onSliceMarkersChanged)
            onSliceMarkersChanged (sliceMarkers);
        // The single | is needed: both flags have to be reset, and || would skip the second
        // exchange when the first was set.
        if (std::exchange (selectionStartFollowsMarker, false) | std::exchange (selectionEndFollowsMarker, false))
            reportSelection (true);
        repaint();
        return;
    }
    if (mode == dragNewSelection)
    {
        // A press that hardly moved is a click: it clears the selection.
        // Otherwise the new selection runs between the press and the release.
        repaintSeconds (xToSeconds (juce::jmin (dragPressX, dragCurrentX < 0.0f ? dragPressX : dragCurrentX)),
                        xToSeconds (juce::jmax (dragPressX, dragCurrentX < 0.0f ? dragPressX : dragCurrentX)));
        // Reset after the repaint above, which still needed the old position to find the shaded
        // span.
        dragCurrentX = -1.0f;
        // Measured between press and release alone, so a drag that comes back to within 5 px also
        // clears the selection.
        if (std::abs (e.position.x - dragPressX) < 5.0f)
            setSelection (-1.0, -1.0);
        else
        {
            const double length = getLengthSeconds();
            const double a = juce::jlimit (0.0, length, xToSeconds (dragPressX));
            const double b = juce::jlimit (0.0, length, xToSeconds (e.position.x));
            // Put in order, since a drag to the left ends before it began.
            setSelection (juce::jmin (a, b), juce::jmax (a, b));
        }
    }
    // Runs for new selections and for dragged edges alike. A cleared selection has equal ends and
    // is not snapped.
    if (selectionEnd > selectionStart && snapSelection)
    {
        const auto [a, b] = snapSelection (selectionStart, selectionEnd);
        setSelection (juce::jmin (a, b), juce::jmax (a, b));
    }
    // An empty result is stored as the -1 pair, so the rest of the view sees one form of no
    // selection.
    if (!(selectionEnd > selectionStart))
        setSelection (-1.0, -1.0);
    // Sent after a plain click as well, so the owner hears that the selection was cleared.
    reportSelection (true);
}
} // namespace Virodad
