/*
 * Paints the mixer canvas: the background, the strips that meet the clip and, unless master is
 * set, the add button. A strip goes on in two layers. The slower-changing part (sections, inserts,
 * sends, buttons, fader, name) is rendered once into an opaque image and reused, while the scope,
 * meter bars, peak holds, readout and bar letters are drawn over it on each paint. The canvas then
 * records which meter picture the screen now shows, so the order of body, rectangles, bars, holds
 * and record matters. Per-strip vectors are indexed like the channel cache; the maps are keyed by
 * the strip's row.
 */
#include "engine/HostAudioProcessor.h"
#include "mixer/GainTaper.h"
#include "mixer/panel/MixerPanel.h"
#include "mixer/panel/MixerStripTexts.h"
#include "widgets/GlyphButtons.h"
#include "mixer/panel/MixerStripGlyphs.h"
#include "theme/ControlDrawing.h"
#include "theme/PeakMeter.h"
#include "theme/ThemePalette.h"
#include "theme/Typefaces.h"
#include "widgets/GlyphButtons.h"

#include <cmath>
#include <tuple>

// How a strip is drawn: every element at the rectangle its layout gives.
using namespace Virodad::Mixer;

namespace
{
const ThemePalette& pal() { return ::ThemePalette::instance(); }

const juce::Colour monitorOn{0xff3ca9d3}, buttonOff = juce::Colour (0xff151515).withAlpha (0.55f),
    buttonTextOn = juce::Colours::white.withAlpha (0.98f), buttonTextOff = juce::Colours::white.withAlpha (0.72f);

// The track's icon as a white silhouette in its cell, or the strip's letter without one.
void drawStripIcon (juce::Graphics& g, const ChannelVM& c, juce::Rectangle<int> cell, float letterPoints)
{
    // A layout without room for the icon hands over an empty cell, and then neither the icon nor
    // the letter is drawn.
    if (cell.isEmpty())
        return;
    if (c.icon.isValid())
    {
        // Resampling quality belongs to the graphics context, so the saved state keeps the setting
        // from reaching whatever is drawn next.
        const juce::Graphics::ScopedSaveState save (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setColour (juce::Colours::white);
        // The last argument fills the image's alpha channel with the current colour. Only the
        // icon's transparency counts, so its own colours never show and an icon without
        // transparent parts comes out as a white block.
        g.drawImage (c.icon, cell.toFloat(), juce::RectanglePlacement::centred, true);
        return;
    }
    g.setColour (juce::Colour (0xffcdd7e5));
    g.setFont (juce::Font (letterPoints));
    g.drawText (c.isMaster ? "M" : "T", cell, juce::Justification::centred, false);
}

// A row of the strip's colour c: its dark background, the filled share and the text.
void drawBar (juce::Graphics& g, juce::Rectangle<int> r, float fraction, juce::Colour c, const juce::String& text,
              juce::Colour fill = {})
{
    if (r.isEmpty())
        return;
    const auto area = r.toFloat();
    g.setColour (c.darker (0.85f).withAlpha (0.55f));
    g.fillRoundedRectangle (area, 2.0f);
    // The fraction is clamped before it is scaled, so callers may pass values beyond the range. A
    // row 80 wide shows 40 pixels at 0.5 and the full 80 at 1.5; at 0.004 the share rounds to 0
    // and no fill is drawn.
    const int filled = juce::roundToInt (r.getWidth() * juce::jlimit (0.0f, 1.0f, fraction));
    if (filled > 0)
    {
        // A default juce::Colour is transparent, which serves here as "no fill given" and selects
        // the brightened strip colour. The delay row passes a darker fill of its own.
        g.setColour (fill.isTransparent() ? c.brighter (0.3f).withAlpha (0.62f) : fill);
        g.fillRoundedRectangle (area.withWidth ((float)filled), 2.0f);
    }
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.setFont (juce::Font (9.0f));
    // Long readings (a delay with its compensation) squeeze before they lose characters.
    g.drawFittedText (text, r.withTrimmedLeft (4).withTrimmedRight (4), juce::Justification::centredLeft, 1, 0.7f);
}
} // namespace

// Works in three steps: background, strips, add button. A strip outside the clip is skipped in
// both loops, so a meter repaint costs little for its neighbours. Where master is not set, an
// empty list shows "No buses" and the add button is still drawn.
void MixerPanel::Canvas::paint (juce::Graphics& g)
{
    ++paintCount;
    const auto& list = visibleChannels();
    refreshGeometry();
    const auto clip = g.getClipBounds();
    {
        // The background only between and beside the strips, which are opaque.
        juce::Graphics::ScopedSaveState save (g);
        // The cut-outs last until the end of this block, where the saved state gives the areas
        // back. Without that restore the strips drawn below would be clipped away.
        for (int i = 0; i < (int)list.size(); ++i)
            if (const auto strip = stripBounds (i); strip.intersects (clip))
                g.excludeClipRegion (strip);
        const auto top = pal().app.pluginWindow.background;
        // The gradient spans the canvas from 0 to its full height rather than the clip, so a
        // partial repaint gets the same colours as a full one. paintStripBody repeats these values
        // under its tint; the two have to change together.
        g.setGradientFill (juce::ColourGradient::vertical (top, 0.0f, top.withMultipliedBrightness (0.6f), (float) getHeight()));
        g.fillAll();
    }
    for (int i = 0; i < (int)list.size(); ++i)
        if (const auto strip = stripBounds (i); strip.intersects (clip))
            drawStrip (g, strip, list[(size_t)i]);
    if (!master)
    {
        const auto add = addButtonBounds();
        if (list.empty())
        {
            g.setColour (juce::Colour (0xff8f96a3));
            g.setFont (juce::Font (15.0f));
            g.drawText ("No buses", getLocalBounds().withTrimmedRight (44), juce::Justification::centred);
        }
        g.setColour (pal().menu.background);
        g.fillRoundedRectangle (add.toFloat(), 3.0f);
        g.setColour (pal().combo.outline);
        g.drawRoundedRectangle (add.toFloat(), 3.0f, 1.0f);
        Virodad::drawPlusGlyph (g, add.toFloat(), juce::Colour (0xffcccccc), true);
    }
    // Cleared after the strip loop because notePainted reads it for the strips drawn there.
    // Clearing it earlier would make a full repaint look like a partial one.
    everythingRequested = false;
}

namespace
{
// A dimmed channel is drawn grey.
juce::Colour stripColourOf (const ChannelVM& c)
{
    // The body, the scope and the meter bars take their colour from here, so dimming a channel
    // greys them alike.
    return c.dimmed ? c.colour.withSaturation (0.0f).withMultipliedBrightness (0.6f) : c.colour;
}

// The key of a strip in peakHolds and stripRects, and the row passed to readLevelHistory and
// stripMarksOf. It comes from the channel itself, unlike the index into cache, layouts and bodies,
// which is a position.
int rowOf (const ChannelVM& c) { return RowId::of (c).value; }

// The pan slot with its centre line, the thumb at the position and the value
// beside it, on whichever side leaves the thumb clear.
void paintPanControl (juce::Graphics& g, const ChannelVM& c, juce::Rectangle<int> r, juce::Rectangle<int> section,
                      juce::Colour colour)
{
    // Surround applies to tracks alone: a master shows its plain pan even with surroundActive set.
    // The azimuth is scaled to the same -1 to 1 range, so -90 degrees gives -0.5 and puts the
    // thumb a quarter of the way along the slot.
    const bool surround = !c.isMaster && c.surroundActive;
    const float v = juce::jlimit (-1.0f, 1.0f, surround ? c.surroundAzimuthDeg / 180.0f : c.pan);
    // Lit only once the track has left the default surround position.
    const bool panning = surround && c.surroundMoved;
    // Two thirds of the control's height, so a control 18 high gets a slot of 12. The floor of 2
    // keeps the slot visible in a very low one.
    const int slotHeight = std::max (juce::roundToInt (r.getHeight() * 2.0 / 3.0), 2);
    const auto slot = juce::Rectangle<int> (r.getX(), r.getCentreY() - slotHeight / 2, r.getWidth(), slotHeight).toFloat();
    g.setColour (juce::Colour (0xff181b24));
    g.fillRoundedRectangle (slot, 2.0f);
    g.setColour (juce::Colour (0x88d6dfec));
    g.fillRect (slot.getCentreX() - 0.5f, slot.getY(), 1.0f, slot.getHeight());
    // The thumb is 8 wide and centred on the position, hence the 4 taken off. In a slot starting
    // at 10 and 60 wide, centre pan puts it from 36 to 44 around 40. At full left it starts at 6,
    // overhanging the slot by half its width.
    const int thumbX = (int)(slot.getX() + slot.getWidth() * (v + 1.0f) / 2.0f) - 4;
    const juce::Rectangle<float> thumb ((float)thumbX, (float)r.getY(), 8.0f, (float)r.getHeight());
    g.setColour (colour.brighter (panning ? 0.7f : 0.4f));
    g.fillRoundedRectangle (thumb, 2.0f);
    g.setColour (juce::Colour (0x55000000));
    g.drawRoundedRectangle (thumb, 2.0f, 1.0f);

    juce::String text = c.panText;
    if (surround)
    {
        // Rounding comes before the choice of text: 0.4 degrees reads "C", -45 reads "L45", and
        // -179.6 rounds to 180 and loses its side, since both sides meet at the back.
        const int az = juce::roundToInt (std::abs (c.surroundAzimuthDeg));
        text = az == 0 ? juce::String ("C") : az >= 180 ? juce::String ("180")
                                                        : juce::String (c.surroundAzimuthDeg < 0.0f ? "L" : "R") + juce::String (az);
    }
    // Without a section around it, the control's own rectangle holds the label.
    if (section.isEmpty())
        section = r;
    // At most 24 wide, with 8 pixels left for the margins: a section 30 wide gives a label of 22,
    // and one of 8 or less gives a label of no width instead of a negative one.
    const int labelWidth = std::min (24, std::max (section.getWidth() - 8, 0));
    const juce::Rectangle<int> row (section.getX(), section.getY() + 6, section.getWidth(), std::max (0, section.getHeight() - 12));
    const auto label = v > 0.4f ? row.withTrimmedLeft (4).withWidth (labelWidth)
                                : row.withTrimmedRight (4).removeFromRight (labelWidth);
    g.setColour (juce::Colour (0xffd6dfec));
    g.setFont (juce::Font (9.0f));
    g.drawText (text, label, juce::Justification::centred, false);
}

// The peak figure: the top row of the meter section, above the bars.
juce::Rectangle<int> readoutArea (const StripLayout& l) { return l.meterTopRow; }

// Three things must hold: a master, per-channel levels and an expanded strip. A collapsed
// multichannel master therefore falls back to a left and a right bar. A true result also
// guarantees at least one level, which meterBarsOf relies on when it divides by their number.
bool isMultichannel (const ChannelVM& c, const StripLayout& l) { return c.isMaster && !c.channelLevelsDb.empty() && !l.collapsed; }

// One bar's rectangle with its levels in dB. The default of -200 lies far below the -72 at the
// foot of the scale and stands for no reading.
struct BarReading
{
    juce::Rectangle<int> area;
    float db = -200.0f, secondaryDb = -200.0f;
};

// The strip's bars and what each shows: left and right, or one per speaker
// of a multichannel master over the bars and the scale, a pixel apart.
int meterBarsOf (const ChannelVM& c, const StripLayout& l, std::array<BarReading, MeterPicture::maxBars>& out)
{
    // The first two entries of out are left and right. pictureOf counts on that order when it
    // pairs a bar with its side of the peak hold.
    if (!isMultichannel (c, l))
    {
        out[0] = {l.meterLeft, c.peakDbL, c.secondaryDbL};
        out[1] = {l.meterRight, c.peakDbR, c.secondaryDbR};
        return 2;
    }
    const int n = (int)c.channelLevelsDb.size(), span = 34;
    // Shares out 34 pixels with a gap of one between bars. Six speakers get (34 - 6 + 1) / 6 = 4
    // pixels each, start 5 apart and end at 29. With 20 speakers the division gives 0, so the
    // width is raised to 1.
    const int width = std::max (1, (span - n + 1) / n);
    int count = 0;
    for (int i = 0; i < n && count < (int)out.size(); ++i)
    {
        const int x = l.meterLeft.getX() + i * (width + 1);
        // Bars that would pass the span are left out: 20 speakers at width 1 start 2 apart, the
        // 17th ends at 33, and the 18th would end at 35. The returned count tells callers how many
        // entries of out are filled.
        if (x + width > l.meterLeft.getX() + span)
            break;
        // Speaker bars take their vertical place from the left bar and carry no secondary level.
        out[(size_t)count++] = {l.meterLeft.withX (x).withWidth (width), c.channelLevelsDb[(size_t)i], -200.0f};
    }
    return count;
}

// The bars are filled in the strip's own colour over a fixed dark well.
MeterBarStyle stripMeterStyle (juce::Colour stripColour)
{
    MeterBarStyle style;
    style.barColour = stripColour;
    style.backgroundColour = juce::Colour (0xff0a0d13);
    style.widthFraction = 0.6f; // the bar stands centred in its cell
    // The hold lines are drawn separately by drawPeakHolds, which keeps their timing per strip.
    style.showPeakHold = false;
    return style;
}
const juce::Colour clipLightOn{0xffff2222}, clipLightOff{0xff1e2a38}, hotHold{0xffff8888};

// The hold line's row in the bar, -1 when none is drawn.
int holdRowOf (juce::Rectangle<int> bar, float held, juce::uint32 expiry)
{
    // An expiry of 0 means that no hold is running. A level at or below -72 dB sits at the foot of
    // the scale, where a line would say nothing.
    if (expiry == 0 || held <= -72.0f || bar.isEmpty())
        return -1;
    // Rows count down from the top, so the filled height is taken off the bottom: a bar from 100
    // to 160 at fraction 0.5 gives row 130. A fraction of 0 would give 160, just outside the bar,
    // and the clamp brings it back to 159.
    const int y = bar.getBottom() - juce::roundToInt (meterFraction (held) * bar.getHeight());
    return juce::jlimit (bar.getY(), bar.getBottom() - 1, y);
}
} // namespace

// Draws one expanded strip from the bottom up. The opaque body comes first and wipes out the
// previous bars, and the live parts follow on top. recordStripRects must run before notePainted,
// which compares against the stored rectangles, and so must drawPeakHolds, because it updates the
// holds that the recorded picture includes.
void MixerPanel::Canvas::drawStrip (juce::Graphics& g, juce::Rectangle<int> strip, const ChannelVM& c)
{
    if (c.mixerCollapsed)
        return drawCollapsedStrip (g, strip, c, stripColourOf (c));
    // The channel's index is recovered from its address, so c has to be a reference to the cache's
    // element, not a copy of it. For any other channel the layout is computed on the spot, and
    // nothing is recorded as painted.
    const auto index = (size_t)(&c - cache.data());
    const bool own = &c >= cache.data() && index < cache.size() && index < layouts.size();
    const auto other = own ? StripLayout{} : computeStripLayout (strip, c, owner.metrics);
    // The reference avoids copying the stored layout. It may refer to the local one above, which
    // lives until the end of the method.
    const auto& l = own ? layouts[index] : other;
    drawStripBody (g, strip, c, l);
    recordStripRects (c, l);
    // The scope is skipped when the clip misses it, which spares reading the level history when
    // just the meter is repainted.
    if (owner.showScopes && !l.scope.isEmpty() && g.clipRegionIntersects (l.scope))
        drawScope (g, l.scope, c, stripColourOf (c));
    drawMeterBars (g, c, l, stripColourOf (c));
    drawPeakHolds (g, c, l);
    drawBarLetters (g, c, l);
    if (own)
        notePainted (c, l);
}

// The collapsed counterpart of drawStrip, with the same order and the same rule for finding the
// layout. It leaves out the peak holds, so a strip's hold times are not advanced here.
void MixerPanel::Canvas::drawCollapsedStrip (juce::Graphics& g, juce::Rectangle<int> strip, const ChannelVM& c,
                                             juce::Colour colour)
{
    const auto index = (size_t)(&c - cache.data());
    const bool own = &c >= cache.data() && index < cache.size() && index < layouts.size();
    const auto other = own ? StripLayout{} : computeStripLayout (strip, c, owner.metrics);
    const auto& l = own ? layouts[index] : other;
    drawStripBody (g, strip, c, l);
    recordStripRects (c, l);
    if (owner.showScopes && !l.scope.isEmpty() && g.clipRegionIntersects (l.scope))
        drawScope (g, l.scope, c, colour);
    drawMeterBars (g, c, l, colour);
    drawBarLetters (g, c, l);
    if (own)
        notePainted (c, l);
}

// Copies the strip's cached image to the canvas. The image is usable only for a channel of the
// cache that has an entry in bodies and is drawn at its usual place; otherwise the body is painted
// directly into g, with the same result but more work.
void MixerPanel::Canvas::drawStripBody (juce::Graphics& g, juce::Rectangle<int> strip, const ChannelVM& c,
                                        const StripLayout& l)
{
    const auto index = (size_t)(&c - cache.data());
    if (&c < cache.data() || index >= cache.size() || index >= bodies.size() || stripBounds ((int)index) != strip)
        return paintStripBody (g, c, l, strip);
    // The physical scale of the context, so that the image holds one pixel per screen pixel and
    // text stays sharp on a scaled display.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto& body = stripBody ((int)index, scale);
    // Opaque bodies at the pixel scale: a straight copy when unscaled (images
    // take the current colour's opacity).
    g.setOpacity (1.0f);
    if (scale == 1.0f)
    {
        // Only the part in the clip: a meter repaint is a band of the strip,
        // and clipping the whole body to it costs more than the copy.
        const auto shown = g.getClipBounds().getIntersection (strip);
        if (!shown.isEmpty())
            g.drawImageAt (body.getClippedImage (shown - strip.getPosition()), shown.getX(), shown.getY());
    }
    else
        g.drawImageTransformed (body, juce::AffineTransform::scale (1.0f / scale).translated (strip.getPosition()));
}

// Returns the body image for a strip, rendering it when its entry is empty. A valid image is
// returned as it is, so a change in the channel, its layout, its marks or its selection shows only
// after its entry in bodies has been emptied. The index must be valid in cache, layouts and
// bodies.
const juce::Image& MixerPanel::Canvas::stripBody (int index, float scale)
{
    // The delay readings come from the engine and the device, not the view model.
    const auto latency = owner.getDeviceLatency ? owner.getDeviceLatency() : std::pair<int, int>{};
    // The delay text depends on the sample rate and the device latency, so both are folded into
    // the stamp along with the theme's generation. The rate counts in sixteenths of a hertz, so
    // 48000 becomes 768000 and small differences still register.
    const auto rateBits = (juce::uint64)juce::roundToInt (owner.engine.getEngineSampleRate() * 16.0);
    const auto generation = pal().generation
                            ^ ((rateBits << 40) + ((juce::uint64)(juce::uint32)latency.first << 20)
                               + (juce::uint64)(juce::uint32)latency.second + 0x9e3779b97f4a7c15ull);
    // Images are kept for one stamp and one scale at a time. A change in either empties the whole
    // list, and the strips are rendered again as they are next drawn.
    if (generation != bodiesGeneration || scale != bodiesScale)
    {
        bodies.assign (layouts.size(), {});
        bodiesGeneration = generation;
        bodiesScale = scale;
    }
    const auto strip = stripBounds (index);
    auto& body = bodies[(size_t)index];
    if (!body.isValid())
    {
        ++bodyRenders;
        // RGB has no transparency, so paintStripBody has to cover the whole strip, which its first
        // fill does. The lower limit of 1 is there because an image needs at least one pixel each
        // way.
        body = juce::Image (juce::Image::RGB, std::max (1, juce::roundToInt (strip.getWidth() * scale)),
                            std::max (1, juce::roundToInt (strip.getHeight() * scale)), true);
        juce::Graphics g (body);
        g.addTransform (juce::AffineTransform::scale (scale));
        // paintStripBody works in canvas coordinates. Moving the origin puts the strip's corner at
        // the image's corner, while the background gradient still lines up with the canvas around
        // the strip.
        g.setOrigin (-strip.getPosition());
        paintStripBody (g, cache[(size_t)index], layouts[(size_t)index], strip);
    }
    return body;
}

// Stores where the strip's live parts lie, with a margin of one pixel around the meter and the
// readout. Without a meter both stay empty, and a collapsed strip has no readout. Only these three
// rectangles are overwritten; the entry's requested areas and shown picture remain for
// notePainted.
void MixerPanel::Canvas::recordStripRects (const ChannelVM& c, const StripLayout& l)
{
    juce::Rectangle<int> meter, readout;
    if (!l.meter.isEmpty())
    {
        // The bars and the readout above them; the scale beside the bars stays
        // in the cached body. The master's warnings take the whole top row and
        // a multichannel master's bars reach over the scale.
        const bool multichannel = c.isMaster && !c.channelLevelsDb.empty();
        meter = (multichannel && !l.collapsed ? l.meter.getUnion (l.scale) : l.meter).expanded (1);
        if (!l.collapsed)
            readout = readoutArea (l).expanded (1);
    }
    auto& r = stripRects[rowOf (c)];
    r.meter = meter;
    r.readout = readout;
    r.scope = l.scope;
}

// A hold counts as running while its expiry is not 0. Only PeakHold::follow resets it, so one past
// its time still counts until follow next runs for that strip.
bool MixerPanel::Canvas::hasRunningPeakHold() const noexcept
{
    for (const auto& [row, hold] : peakHolds)
        if (hold.leftExpiry != 0 || hold.rightExpiry != 0)
            return true;
    return false;
}

// Draws the level history as two lanes, left above right, with one pixel column per entry. The
// frame is drawn even when the area is too small or there is no history to show.
void MixerPanel::Canvas::drawScope (juce::Graphics& g, juce::Rectangle<int> area, const ChannelVM& c, juce::Colour colour)
{
    const auto& p = pal();
    const auto top = p.app.pluginWindow.background.overlaidWith (colour.withAlpha (0.34f)).darker (0.6f);
    g.setGradientFill (juce::ColourGradient::vertical (top, (float)area.getY(), top.withMultipliedBrightness (0.6f),
                                                       (float)area.getBottom()));
    g.fillRect (area);
    g.setColour (juce::Colour (0x662b3446));
    g.drawRect (area, 1);
    // Two pixels are kept free on each side, and w is also the number of columns asked of
    // readLevelHistory.
    const int w = area.getWidth() - 4, innerHeight = area.getHeight() - 4;
    if (w < 4 || innerHeight < 8 || !owner.readLevelHistory)
        return;
    owner.readLevelHistory (rowOf (c), w, scopeScratch);
    if (scopeScratch.empty())
        return;
    // Each lane gets half the inner height, and full level reaches 0.45 of it from the centre. An
    // area 44 high has lanes of 20 centred 12 and 32 below its top, reaching 9 either way, so the
    // lanes never touch.
    const float hh = (float)innerHeight / 2.0f;
    const float laneLeft = (float)area.getY() + 2.0f + hh / 2.0f, laneRight = laneLeft + hh;
    auto y = [hh] (float centre, float s) { return centre - juce::jlimit (-1.0f, 1.0f, s) * 0.45f * hh; };
    scopeRects.clear();
    // The history may hold fewer entries than the area has columns; those present are drawn from
    // the left.
    const int columns = std::min (w, (int)scopeScratch.size());
    for (int i = 0; i < columns; ++i)
    {
        const auto& e = scopeScratch[(size_t)i];
        const float x = (float)(area.getX() + 2 + i);
        for (const auto& [centre, low, high] : {std::tuple{laneLeft, e.minLeft, e.maxLeft}, std::tuple{laneRight, e.minRight, e.maxRight}})
        {
            // The higher sample has the smaller y, so a is the top and b the bottom. Columns where
            // the two are equal add nothing, which leaves silence to the centre line drawn below.
            // The rectangles never overlap, so they can be added without the merging step.
            const float a = y (centre, high), b = y (centre, low);
            if (a != b)
                scopeRects.addWithoutMerging ({x, a, 1.0f, b - a});
        }
    }
    g.setColour (colour.brighter (0.2f).withAlpha (0.72f));
    g.fillRectList (scopeRects);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    for (const float centre : {laneLeft, laneRight})
        g.fillRect ((float)area.getX() + 2.0f, std::floor (centre), (float)w, 1.0f);
}

// Paints the parts of a strip that change seldom, normally into the cached image. Whatever is
// drawn here stays frozen until that image is rendered again, so levels, holds, clip lights and
// the peak readout belong in the live drawing instead. Later steps cover earlier ones: tint,
// sections, controls, name and finally the selection frame.
void MixerPanel::Canvas::paintStripBody (juce::Graphics& g, const ChannelVM& c, const StripLayout& l,
                                         juce::Rectangle<int> strip)
{
    const auto& p = pal();
    const auto colour = stripColourOf (c);
    // The strip is tinted by its track's colour over the canvas background
    // (drawn here too: a cached body is opaque).
    const auto canvasTop = p.app.pluginWindow.background;
    g.setGradientFill (juce::ColourGradient::vertical (canvasTop, 0.0f, canvasTop.withMultipliedBrightness (0.6f),
                                                       (float) getHeight()));
    g.fillRect (strip);
    g.setColour (colour.withAlpha (0.34f));
    g.fillRect (strip);
    g.setColour (juce::Colour (0xaa293242));
    g.drawRect (strip, 1);

    // Section backgrounds, then one outline around each section.
    if (!l.collapsed)
    {
        const auto panel = colour.darker (0.45f).withAlpha (0.42f);
        const std::pair<juce::Rectangle<int>, juce::Colour> sections[] = {
            {l.insertsArea, colour.withAlpha (0.4f)}, {l.sendsArea, panel},      {l.inputSection, panel},
            {l.buttonsRow, panel},                    {l.panSection, panel},     {l.nameRow, colour.withAlpha (0.3f)},
            {l.meterSection, juce::Colour (0x44080c12)}};
        for (const auto& [area, fill] : sections)
        {
            g.setColour (fill);
            g.fillRect (area);
        }
        g.setColour (juce::Colour (0x662b3446));
        for (const auto& area : {l.insertsArea, l.sendsArea, l.inputSection, l.meterSection, l.panSection, l.buttonsRow, l.nameRow})
            if (!area.isEmpty())
                g.drawRect (area, 1);
        // A master with a speaker layout choice names the front of its panner.
        if (c.isMaster && !l.speakerLayout.isEmpty() && !l.panSection.isEmpty())
        {
            g.setColour (juce::Colour (0x99d6dfec));
            g.setFont (juce::Font (7.0f));
            g.drawText ("FRONT", l.panSection.withHeight (std::min (9, l.panSection.getHeight())), juce::Justification::centred, false);
        }
    }
    else
    {
        g.setColour (juce::Colour (0x662b3446));
        for (const auto& area : {l.panSection, l.meterSection, l.nameRow, l.icon})
            if (!area.isEmpty())
                g.drawRect (area, 1);
    }

    // The band reaches down to the strip's outline.
    g.setColour (colour);
    // The outline's last pixel row is left free. A band that already reaches lower keeps its own
    // bottom.
    if (!l.colourBand.isEmpty())
        g.fillRect (l.colourBand.withBottom (std::max (l.colourBand.getBottom(), strip.getBottom() - 1)));

    // Inserts.
    if (!l.insertsHeader.isEmpty())
    {
        g.setColour (juce::Colour (0xffe9f1ff));
        g.setFont (juce::Font (11.0f));
        // Room is kept at the right of the header: one 100 wide gives a title of 80 that starts at
        // 2. The overflow label, where there is one, cuts the title shorter still, but never to a
        // negative width.
        auto title = l.insertsHeader.withTrimmedLeft (2).withWidth (std::max (0, l.insertsHeader.getWidth() - 20));
        if (!l.insertsOverflow.isEmpty())
            title.setRight (std::max (title.getX(), l.insertsOverflow.getX()));
        g.drawText ("Inserts", title, juce::Justification::centredLeft, true);
        if (!l.addInsert.isEmpty())
        {
            g.setColour (colour.brighter (0.25f).withAlpha (0.95f));
            g.fillRoundedRectangle (l.addInsert.toFloat(), 2.0f);
            g.setColour (juce::Colours::black.withAlpha (0.85f));
            g.setFont (juce::Font (11.0f, juce::Font::bold));
            g.drawText ("+", l.addInsert, juce::Justification::centred, false);
        }
    }
    // Runs over the slots of the layout, not over the channel's inserts, and finds each slot's
    // insert by kind and slot index. insertPower runs parallel to insertSlots and must hold an
    // entry for each. A slot without a matching insert is drawn as active with no name.
    for (size_t k = 0; k < l.insertSlots.size(); ++k)
    {
        const auto& slot = l.insertSlots[k];
        const auto& power = l.insertPower[k];
        const InsertVM* vm = nullptr;
        for (const auto& ins : c.inserts)
            if (ins.kind == slot.kind && ins.slotIndex == slot.slotIndex)
                vm = &ins;
        const bool active = vm == nullptr || vm->active;
        g.setColour (colour.darker (0.65f).withAlpha (0.52f));
        g.fillRoundedRectangle (slot.bounds.toFloat(), 2.0f);
        // MIDI effects have no mix bar. For the others a slot 90 wide with a mix of 0.3 is lit
        // over 27 pixels.
        if (vm != nullptr && vm->kind != InsertKind::MidiEffect && vm->mix > 0.0f)
        {
            // How much of the effect is mixed in.
            g.setColour (colour.brighter (0.2f).withAlpha (0.38f));
            g.fillRoundedRectangle (slot.bounds.toFloat().withWidth ((float)juce::roundToInt (slot.bounds.getWidth() * vm->mix)),
                                    2.0f);
        }
        if (const auto& image = owner.stripImages[active ? 0 : 1]; image.isValid())
        {
            const juce::Graphics::ScopedSaveState save (g);
            g.setOpacity (0.95f);
            g.drawImage (image, power.bounds.toFloat(), juce::RectanglePlacement::centred);
        }
        g.setColour (juce::Colour (0xffeef4ff));
        g.setFont (juce::Font (11.0f));
        g.drawText (vm != nullptr ? vm->label : juce::String(), slot.bounds.reduced (3, 0), juce::Justification::centredLeft, true);
    }
    // The number of inserts the layout had no slot for: 7 inserts in 4 slots give 3. The sends
    // below are counted in the same way.
    drawMoreLabel (g, l.insertsOverflow, (int)(c.inserts.size() - l.insertSlots.size()));

    // Sends.
    if (!l.sendsHeader.isEmpty())
    {
        g.setColour (juce::Colour (0xffe9f1ff));
        g.setFont (juce::Font (11.0f));
        g.drawText ("Sends", l.sendsArea.withHeight (14).withTrimmedLeft (4),
                    juce::Justification::centredLeft, false);
        drawMenuChevron (g, l.sendsHeader);
    }
    drawMoreLabel (g, l.sendsOverflow, (int)(c.sends.size() - l.sendRows.size()));
    // Rows are matched to sends by target, and the first match is drawn. On a master the row shows
    // its label without a fill.
    for (const auto& row : l.sendRows)
        for (const auto& s : c.sends)
            if (s.targetId == row.targetId)
            {
                drawBar (g, row.bounds, c.isMaster ? 0.0f : s.level, colour, s.label);
                break;
            }

    // Input section.
    if (!l.inputLabel.isEmpty())
    {
        g.setColour (juce::Colour (0xffd6dfec));
        g.setFont (juce::Font (10.0f));
        g.drawText ("In: " + c.inputLabel, l.inputLabel, juce::Justification::centredLeft, true);
    }
    drawMenuChevron (g, l.audioInput);
    drawMenuChevron (g, l.midiInput);
    if (!l.inputLevel.isEmpty())
        drawBar (g, l.inputLevel, c.inputTrim, colour, inputLevelText (c.inputTrim));
    // The bar is full at 96000 samples whatever the sample rate, so 24000 fills a quarter, and a
    // master's bar stays empty. The text uses the engine's rate and the device latency, which is
    // why stripBody watches both.
    if (!l.delay.isEmpty())
        drawBar (g, l.delay, c.isMaster ? 0.0f : c.delaySamples / 96000.0f, colour,
                 delayBarText (c, owner.engine.getEngineSampleRate(), owner.getDeviceLatency ? owner.getDeviceLatency()
                                                                                              : std::pair<int, int>{}),
                 colour.darker (0.85f).darker (0.5f).withAlpha (0.72f));

    // Pan.
    if (!l.pan.isEmpty())
    {
        if (l.collapsed)
        {
            paintCollapsedPanKnob (g, c, l.pan);
        }
        else
        {
            paintPanControl (g, c, l.pan, l.panSection, colour);
        }
    }
    if (!l.surroundButton.isEmpty())
    {
        // The surround panner's button: an open ring with a dot, lit while surround panning is active.
        const auto b = l.surroundButton.toFloat();
        g.setColour (c.surroundMoved ? colour.brighter (0.6f) : juce::Colours::white.withAlpha (0.45f));
        juce::Path ring;
        ring.addCentredArc (b.getX() + 6.5f, b.getY() + 6.5f, 5.0f, 5.0f, 0.0f, juce::degreesToRadians (-135.0f),
                            juce::degreesToRadians (135.0f), true);
        g.strokePath (ring, juce::PathStrokeType (1.2f));
        g.fillEllipse (b.getX() + 4.5f, b.getY() + 4.5f, 4.0f, 4.0f);
    }

    // Buttons.
    const auto& b = p.app.trackButtons;
    if (l.collapsed)
    {
        // The narrow column's buttons share one off look.
        drawToggleButton (g, l.mute, "M", c.mute, b.muteOn, buttonOff, buttonTextOn, buttonTextOff);
        drawToggleButton (g, l.solo, "S", c.solo, b.soloOn, buttonOff, buttonTextOn, buttonTextOff);
    }
    else
    {
        drawToggleButton (g, l.mute, "M", c.mute, b.muteOn, b.muteSoloOff, b.muteOnText, b.muteSoloOffText);
        drawToggleButton (g, l.solo, "S", c.solo, b.soloOn, b.muteSoloOff, b.soloOnText, b.muteSoloOffText);
    }
    Virodad::drawRecordArmButton (g, l.arm.toFloat(), c.armed, false, 2.0f);
    // A collapsed strip's monitor button reads "L" (listen) where an expanded one reads "I".
    drawToggleButton (g, l.monitor, l.collapsed ? "L" : "I", c.monitor, monitorOn, buttonOff, buttonTextOn, buttonTextOff,
                      owner.stripImages[2], owner.stripImages[3]);

    // The meter's dB scale, on the meter's own mapping: lines across the bars
    // (a multichannel master's span bars and scale, without numbers).
    if (!l.meter.isEmpty() && !l.collapsed)
    {
        const bool multichannel = c.isMaster && !c.channelLevelsDb.empty();
        const int x0 = l.meterLeft.getX();
        // The 34 pixels match the span in meterBarsOf, so the lines end with the speaker bars'
        // area. A change to one needs the same change to the other.
        const int x1 = multichannel ? x0 + 34 : l.meterRight.getRight();
        g.setFont (juce::Font (7.0f));
        for (int db : {0, -6, -12, -24, -36, -48, -72})
        {
            // Linear in dB from 0 at the top to -72 at the bottom. In a meter 120 high starting at
            // 100, 0 dB lies at 100, -36 at 160 and -72 at 220.
            const float p = juce::jlimit (0.0f, 1.0f, ((float) db + 72.0f) / 72.0f);
            const int y = l.meter.getY() + juce::roundToInt ((1.0f - p) * (float) l.meter.getHeight());
            g.setColour (juce::Colour (0x88d6dfec));
            g.fillRect (x0, y, x1 - x0, 1);
            if (multichannel || l.scale.isEmpty())
                continue;
            g.drawText (juce::String (db), l.scale.getX(), y - 4, l.scale.getWidth(), 8, juce::Justification::centredLeft,
                        false);
        }
    }
    // The mark dots are drawn after the fader and the pan control because they sit on the corners
    // of both.
    drawFader (g, l.fader, c.volume, makeFaderRange (c.isMaster), colour);
    drawMarkDots (g, c, l);

    // Name row.
    if (l.collapsed)
        drawStripIcon (g, c, l.icon, 8.0f);
    else
        drawStripIcon (g, c, l.icon.isEmpty() ? l.icon : juce::Rectangle<int> (l.icon.getX() + 3, l.icon.getY() + 3, 16, l.icon.getHeight() - 6), 9.0f);
    // A dimmed strip is greyed by its colour; its name stays readable.
    g.setColour (juce::Colours::white.withAlpha (0.95f));
    if (l.collapsed)
    {
        // The name of a collapsed strip reads upwards. Its box is laid out with width and height
        // swapped, so a cell of 14 by 90 gives a box of 90 by 14, and a quarter turn about the
        // shared centre lays it over the cell. The saved state ends the rotation before the
        // selection frame is drawn.
        juce::Graphics::ScopedSaveState save (g);
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        const auto r = l.name.toFloat();
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, r.getCentreX(), r.getCentreY()));
        g.drawFittedText (c.name, r.withSizeKeepingCentre (r.getHeight(), r.getWidth()).toNearestInt(), juce::Justification::centred, 1);
    }
    else
    {
        g.setFont (juce::Font (12.0f, juce::Font::bold));
        g.drawFittedText (c.name, l.name, juce::Justification::centredLeft, 1, 1.0f);
    }
    if (!l.speakerLayout.isEmpty())
    {
        const auto b = l.speakerLayout.toFloat();
        g.setColour (colour.brighter (0.35f).withAlpha (0.3f));
        g.fillRoundedRectangle (b, 3.0f);
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        g.drawRoundedRectangle (b, 3.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.92f));
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.drawText (c.layoutName, l.speakerLayout, juce::Justification::centred, false);
    }
    // Drawn last so that nothing covers the frame, and one pixel inside the strip's outline. It is
    // part of the cached body, so a change of selection needs a new image.
    if (c.selected)
    {
        g.setColour (colour.brighter (0.3f));
        g.drawRect (strip.reduced (1), 2);
    }
}

// Paints a slider component as a stamp: panStamp is coloured, set to the channel's pan, sized and
// drawn into g. One component serves all collapsed strips, so its value has to be set afresh on
// each call.
void MixerPanel::Canvas::paintCollapsedPanKnob (juce::Graphics& g, const ChannelVM& c, juce::Rectangle<int> knob)
{
    if (&panStamp.getLookAndFeel() != &owner.getLookAndFeel())
        panStamp.setLookAndFeel (&owner.getLookAndFeel());
    auto& slider = panStamp.slider;
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffcccccc).withAlpha (0.95f));
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff101218));
    slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffcccccc).brighter (0.2f));
    // Without a notification, painting cannot reach the slider's listeners and be taken for a
    // change of pan by the user.
    slider.setValue (c.pan, juce::dontSendNotification);
    // The knob rectangle sits 5 pixels into its cell and 4 below the cell's top; the cell is 42 high.
    const juce::Rectangle<int> cell (knob.getX() - 5, knob.getY() - 4, knob.getWidth() + 10, 42);
    // The component is larger than the cell by 1 pixel at each side and 4 above and below, and the
    // origin moves back by the same amounts. A knob at (5, 4) and 24 wide has a cell of 34 by 42
    // at (0, 0), so a stamp of 36 by 50 is drawn at (-1, -4).
    panStamp.setBounds (0, 0, cell.getWidth() + 2, cell.getHeight() + 8);
    const juce::Graphics::ScopedSaveState save (g);
    g.setOrigin (cell.getPosition().translated (-1, -4));
    panStamp.paintEntireComponent (g, false);
}

// Draws the live meter over the body: the bars, then on expanded strips the clip lights, the
// master's warnings and the peak figure. pictureOf describes the same content as data, so a change
// to what is drawn here usually needs one there too.
void MixerPanel::Canvas::drawMeterBars (juce::Graphics& g, const ChannelVM& c, const StripLayout& l, juce::Colour colour)
{
    if (l.meter.isEmpty())
        return;
    const auto style = stripMeterStyle (colour);
    std::array<BarReading, MeterPicture::maxBars> bars;
    const int n = meterBarsOf (c, l, bars);
    for (int i = 0; i < n; ++i)
        drawPeakMeterBar (g, bars[(size_t)i].area, bars[(size_t)i].db, bars[(size_t)i].secondaryDb, -200.0f, style);
    if (l.collapsed)
        return; // a collapsed strip's bars carry no clip lights
    // The two clip lights belong to the stereo bars; a multichannel master has none.
    if (c.channelLevelsDb.empty() || !c.isMaster)
    {
        g.setColour (c.clipL ? clipLightOn : clipLightOff);
        g.fillRect (l.clipLeft);
        g.setColour (c.clipR ? clipLightOn : clipLightOff);
        g.fillRect (l.clipRight);
    }
    auto textArea = readoutArea (l);
    if (c.isMaster && (c.binauralFallback || c.discreteFallback || c.hasMasterEffects) && !l.meterTopRow.isEmpty())
    {
        // Warnings from the right of the top row; the readout keeps what is left.
        auto row = l.meterTopRow;
        g.setFont (juce::Font (8.0f, juce::Font::bold));
        for (const auto& [on, text, width] : {std::tuple{c.binauralFallback, "HRTF!", 40}, std::tuple{c.discreteFallback, "MON!", 34},
                                              std::tuple{c.hasMasterEffects, "FX!", 26}})
        {
            if (!on)
                continue;
            // Badges are cut from the right in list order, and each takes at most what is left. In
            // a row 60 wide with all three on, the first takes 40, the second the remaining 20,
            // and the third and the peak figure get no width.
            const auto badge = row.removeFromRight (std::min (width, row.getWidth()));
            g.setColour (juce::Colour (0xffb98a20));
            g.fillRoundedRectangle (badge.reduced (1).toFloat(), 3.0f);
            g.setColour (juce::Colour (0xff1a1408));
            g.drawText (text, badge, juce::Justification::centred, false);
        }
        textArea = row;
    }
    g.setColour (juce::Colour (0xffd6dfec));
    g.setFont (juce::Font (9.0f));
    g.drawText (c.peakText, textArea, juce::Justification::centredLeft, false);
}

// Advances the strip's hold times and draws a line on each stereo bar. The state moves on when the
// strip is painted, so an expired line disappears with the first paint after its time. Collapsed
// strips and multichannel masters show no holds.
void MixerPanel::Canvas::drawPeakHolds (juce::Graphics& g, const ChannelVM& c, const StripLayout& l)
{
    if (l.meter.isEmpty() || l.collapsed || (c.isMaster && !c.channelLevelsDb.empty()))
        return;
    auto& hold = peakHolds[rowOf (c)];
    hold.follow ((juce::uint32)owner.nowMs(), c.peakDbL, c.peakDbR);
    auto line = [&g] (juce::Rectangle<int> bar, float held, juce::uint32 expiry) {
        const int y = holdRowOf (bar, held, expiry);
        if (y < 0)
            return;
        // A hold above -3 dB turns to the warning colour. pictureOf applies the same limit for
        // holdHot, and the two must agree.
        g.setColour (held > -3.0f ? hotHold : juce::Colours::white.withAlpha (0.8f));
        g.fillRect (bar.getX(), y, bar.getWidth(), 1);
    };
    line (l.meterLeft, hold.left, hold.leftExpiry);
    line (l.meterRight, hold.right, hold.rightExpiry);
}

// A side lets go 1500 ms after its last rise; a louder peak raises it at once.
void MixerPanel::Canvas::PeakHold::follow (juce::uint32 t, float peakL, float peakR) noexcept
{
    auto side = [t] (float& held, juce::uint32& expiry, float peak) {
        // Release comes before the comparison, so a hold that has run out is replaced within the
        // same call. A peak of -10 at 1000 ms is held until 2500; if the level is -20 by then, the
        // line drops to -20 and is held until 4000.
        if (expiry != 0 && t >= expiry)
        {
            held = -100.0f;
            expiry = 0;
        }
        // Only a strictly louder peak renews the time, so a steady level lets its hold run out and
        // is then taken up again.
        if (peak > held)
        {
            held = peak;
            // The lower limit of 1 keeps a running hold from getting the value 0, which means that
            // none is running.
            expiry = std::max<juce::uint32> (1, t + 1500);
        }
    };
    side (left, leftExpiry, peakL);
    side (right, rightExpiry, peakR);
}

// Describes the meter as data: bars, hold lines, clip lights and readout. It goes through the same
// helpers as the drawing (meterBarsOf, holdRowOf, stripMeterStyle), so that two pictures differ
// where the screen would. It draws and changes nothing; without a meter the picture stays at its
// defaults.
MeterPicture MixerPanel::Canvas::pictureOf (const ChannelVM& c, const StripLayout& l, const PeakHold& hold) const
{
    MeterPicture p;
    if (l.meter.isEmpty())
        return p;
    const auto style = stripMeterStyle (stripColourOf (c));
    std::array<BarReading, MeterPicture::maxBars> bars;
    const bool multichannel = isMultichannel (c, l);
    p.barCount = meterBarsOf (c, l, bars);
    for (int i = 0; i < p.barCount; ++i)
    {
        auto& bar = p.bars[(size_t)i];
        const auto& reading = bars[(size_t)i];
        bar.area = reading.area;
        bar.fill = meterBarFill (reading.area.getHeight(), reading.db, reading.secondaryDb, style);
        // Hold lines are recorded just where drawPeakHolds draws them: on the two bars of an
        // expanded stereo strip.
        if (!multichannel && !l.collapsed && i < 2)
        {
            const float held = i == 0 ? hold.left : hold.right;
            bar.holdRow = holdRowOf (reading.area, held, i == 0 ? hold.leftExpiry : hold.rightExpiry);
            bar.holdHot = bar.holdRow >= 0 && held > -3.0f;
        }
    }
    if (l.collapsed)
        return p;
    if (c.channelLevelsDb.empty() || !c.isMaster)
    {
        p.clipLeft = l.clipLeft;
        p.clipRight = l.clipRight;
        p.clipL = c.clipL;
        p.clipR = c.clipR;
    }
    p.readoutText = c.peakText;
    // Packs the state around the readout into bits: 1 for a clip on either side, 2 for selected,
    // and 4, 8 and 16 for the master's three warnings. A selected master with effects gives 18.
    // The warning bits stay 0 on a track, which shows no badges.
    p.readoutFlags = (c.clipL || c.clipR ? 1 : 0) | (c.selected ? 2 : 0)
                     | (c.isMaster ? (c.binauralFallback ? 4 : 0) | (c.discreteFallback ? 8 : 0) | (c.hasMasterEffects ? 16 : 0) : 0);
    return p;
}

// Records what the screen shows of this strip's meter after a paint, so that later changes can be
// measured against it. It needs the rectangles from recordStripRects and the holds from
// drawPeakHolds to be up to date.
void MixerPanel::Canvas::notePainted (const ChannelVM& c, const StripLayout& l)
{
    const int row = rowOf (c);
    auto& r = stripRects[row];
    const auto held = peakHolds.find (row);
    const auto drawn = pictureOf (c, l, held != peakHolds.end() ? held->second : PeakHold{});
    // The screen shows the new picture only where this paint reached: the
    // areas asked for since the last paint (JUCE paints them all at once).
    bool covered = everythingRequested;
    if (!covered && r.shown.has_value())
    {
        // With a known old picture it is enough that the areas that differ were requested. If
        // nothing differs the list is empty and the strip counts as covered.
        juce::RectangleList<int> changes;
        addMeterChanges (*r.shown, drawn, r.readout, changes);
        covered = true;
        for (const auto& rect : changes)
            covered = covered && r.requested.containsRectangle (rect);
    }
    else if (!covered)
        covered = r.requested.containsRectangle (r.meter) && (r.readout.isEmpty() || r.requested.containsRectangle (r.readout));
    // When a changed area was not requested, the screen may hold a mix of old and new, so the
    // record is dropped. It comes back with a paint that was asked for the whole meter and
    // readout, or for everything.
    if (covered)
        r.shown = drawn;
    else
        r.shown.reset();
    // The requests belong to the paint that has just run. Kept longer, they would make a later
    // paint look as if it had reached areas it did not.
    r.requested.clear();
}

namespace
{
constexpr int barLetterWidth = 11;
int barLetterHeight (bool collapsed) { return collapsed ? 9 : 10; }
} // namespace

// Returns a small image of "L" or "R", rendered on first use and kept for one theme generation and
// one scale; a change in either empties the set. side must be 0 or 1.
const juce::Image& MixerPanel::Canvas::barLetter (bool collapsed, int side, float scale)
{
    const auto generation = pal().generation;
    if (generation != barLettersGeneration || scale != barLettersScale)
    {
        barLetters = {};
        barLettersGeneration = generation;
        barLettersScale = scale;
    }
    // Four entries: 0 and 1 are the expanded strip's letters, 2 and 3 the collapsed strip's.
    auto& image = barLetters[(size_t)((collapsed ? 2 : 0) + side)];
    if (!image.isValid())
    {
        const int height = barLetterHeight (collapsed);
        // ARGB and cleared, so the bar shows through around the letter. At scale 2 an expanded
        // strip's letter takes 22 by 20 pixels.
        image = juce::Image (juce::Image::ARGB, std::max (1, juce::roundToInt (barLetterWidth * scale)),
                             std::max (1, juce::roundToInt (height * scale)), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setColour (juce::Colour (0xffd6dfec));
        g.setFont (juce::Font (collapsed ? 7.0f : 8.0f));
        g.drawText (side == 0 ? "L" : "R", 0, 0, barLetterWidth, height, juce::Justification::centred, false);
    }
    return image;
}

void MixerPanel::Canvas::drawBarLetters (juce::Graphics& g, const ChannelVM& c, const StripLayout& l)
{
    // Speaker bars carry no letters. A collapsed multichannel master does get them, since it shows
    // a left and a right bar.
    if (l.meter.isEmpty() || (c.isMaster && !c.channelLevelsDb.empty() && !l.collapsed))
        return;
    // Under each stereo bar its side, at 8 points (7 on a collapsed strip).
    const int height = barLetterHeight (l.collapsed);
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Images are drawn with the opacity of the current colour, and the steps before this one may
    // have left a translucent one.
    g.setOpacity (1.0f);
    for (int side = 0; side < 2; ++side)
    {
        const auto bar = side == 0 ? l.meterLeft : l.meterRight;
        // A bar no taller than the letter is left without one, as the letter lies on the bar's own
        // lowest rows and would cover it completely.
        if (bar.getHeight() <= height)
            continue;
        const auto at = juce::Point<int> (bar.getCentreX() - barLetterWidth / 2, bar.getBottom() - height);
        const auto& letter = barLetter (l.collapsed, side, scale);
        if (scale == 1.0f)
            g.drawImageAt (letter, at.x, at.y);
        else
            g.drawImageTransformed (letter, juce::AffineTransform::scale (1.0f / scale).translated (at.toFloat()));
    }
}

// Marks linked and automated controls with dots 4 pixels wide. It runs inside paintStripBody, so a
// changed mark appears only once the strip's body is rendered again.
void MixerPanel::Canvas::drawMarkDots (juce::Graphics& g, const ChannelVM& c, const StripLayout& l)
{
    const auto marks = owner.stripMarksOf (rowOf (c));
    if (marks == 0)
        return;
    const auto& accent = pal().accent;
    auto dot = [&g] (int x, int y, juce::Colour colour) {
        g.setColour (colour);
        g.fillEllipse ((float)x, (float)y, 4.0f, 4.0f);
    };
    if (!l.fader.isEmpty())
    {
        // The marks are separate bits, so one control can carry both dots: linked at the top left,
        // automated at the bottom right. The 5 taken off there is the dot's width plus a margin of
        // one pixel.
        if ((marks & volumeLinked) != 0)
            dot (l.fader.getX() + 1, l.fader.getY() + 1, accent.secondary);
        if ((marks & volumeAutomated) != 0)
            dot (l.fader.getRight() - 5, l.fader.getBottom() - 5, accent.tertiary);
    }
    if (!l.pan.isEmpty())
    {
        // This dot starts 3 pixels above the pan control, so just its lowest row overlaps the
        // control.
        if ((marks & panLinked) != 0)
            dot (l.pan.getX() + 1, l.pan.getY() - 3, accent.secondary);
        if ((marks & panAutomated) != 0)
            dot (l.pan.getRight() - 5, l.pan.getBottom() - 5, accent.tertiary);
    }
}
