/*
 * Draws the visual mixer over a backdrop cached per size: either the room view, or the volume plot
 * with its trails, pucks, names, chips and lasso, where what comes later covers what came before.
 * Puck bodies are rendered into one image per track and reused until something in their key
 * changes; a selected puck with a swelling glow is drawn directly. Images that a frame did not use
 * are dropped when paint returns. Mouse picking uses the same bounds functions, so a change of
 * layout moves the drawing and its hit area together.
 */
#include "mixer/visual/VisualMixerPanel.h"

#include "engine/HostAudioProcessor.h"
#include "mixer/visual/MixGuideProfiles.h"
#include "mixer/visual/PuckNameLayout.h"
#include "store/StateStore.h"
#include "theme/PeakMeter.h"
#include "theme/ThemePalette.h"

#include <cmath>

namespace V = Virodad::VisualMixer;

namespace
{
const ThemePalette& pal() { return ThemePalette::instance(); }

} // namespace

void VisualMixerPanel::paintPanelBackground (juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1f1f1f), 0.0f, r.getY(), juce::Colour (0xff0c0c0c), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (juce::Colour (0xff2a2a2a));
    // The half pixel inset puts the one pixel outline on whole pixels and inside r.
    g.drawRoundedRectangle (r.reduced (0.5f), 6.0f, 1.0f);
}

void VisualMixerPanel::paintPanEnergy (juce::Graphics& g, juce::Rectangle<int> plot)
{
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path rounded;
    rounded.addRoundedRectangle (plot.toFloat(), 6.0f);
    // The curves run to the plot's bottom edge, so the clip keeps them inside its rounded corners.
    g.reduceClipRegion (rounded);
    const auto pf = plot.toFloat();
    // The bins lie across the pan axis the pucks stand on.
    const auto field = V::puckField (plot).toFloat();
    // Each bin is placed at its centre across the puck field, and a value of 1 reaches 55 % of the
    // plot's height. In a plot 400 high, 0.5 stands 110 pixels above the bottom. The path starts
    // and ends on the bottom edge so that its fill is closed there.
    auto curve = [&] (const PanEnergy& v, juce::Colour colour, float fill, float stroke, float thickness) {
        juce::Path p;
        p.startNewSubPath (field.getX(), pf.getBottom());
        for (int i = 0; i < V::panEnergyBins; ++i)
            p.lineTo (field.getX() + ((float)i + 0.5f) / (float)V::panEnergyBins * field.getWidth(),
                      pf.getBottom() - juce::jlimit (0.0f, 1.0f, v[(size_t)i]) * 0.55f * pf.getHeight());
        p.lineTo (field.getRight(), pf.getBottom());
        p.closeSubPath();
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (fill), 0.0f, pf.getBottom() - 0.55f * pf.getHeight(),
                                                 colour.withAlpha (0.15f * fill), 0.0f, pf.getBottom(), false));
        g.fillPath (p);
        g.setColour (colour.withAlpha (stroke));
        g.strokePath (p, juce::PathStrokeType (thickness));
    };
    // The master's curve lies beneath, and the selected track's goes over it when there is one.
    curve (masterPanEnergy, juce::Colours::white, 0.2f, 0.4f, 1.0f);
    if (const auto* selected = getSelectedTrackPanEnergy())
        curve (*selected, selectedColour, 0.3f, 0.9f, 1.6f);
}

void VisualMixerPanel::paintChip (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text) const
{
    // Callers pass an empty rectangle for a chip that is hidden at this size or in this view.
    if (r.isEmpty())
        return;
    g.setColour (juce::Colour (0xff1c1c1c).withAlpha (0.88f));
    g.fillRoundedRectangle (r.toFloat(), 4.0f);
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawRoundedRectangle (r.toFloat(), 4.0f, 1.0f);
    g.setColour (juce::Colour (0xffe0e0e0));
    g.setFont (juce::Font (10.0f));
    g.drawText (text, r, juce::Justification::centred, true);
}

void VisualMixerPanel::paintVolumePlot (juce::Graphics& g, juce::Rectangle<int> plot)
{
    const auto pf = plot.toFloat();
    // The plot's background is part of the backdrop. The lines stand where
    // pucks of their pan and gain stand.
    const auto field = V::puckField (plot).toFloat();
    g.setColour (juce::Colour (0xff242424));
    // The grid goes through plotPoint, not through fractions of the plot, because the field is
    // inset from the plot's edges by a puck's reach.
    for (float p : {-0.75f, -0.5f, -0.25f, 0.25f, 0.5f, 0.75f})
        g.drawVerticalLine ((int)V::plotPoint (plot, p, 1.0f).x, pf.getY(), pf.getBottom());
    for (float gain : {0.25f, 0.75f, 1.25f})
        g.drawHorizontalLine ((int)V::plotPoint (plot, 0.0f, gain).y, pf.getX(), pf.getRight());
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawVerticalLine ((int)field.getCentreX(), pf.getY(), pf.getBottom());
    // The gain axis is linear in gain, not in dB: 0.5 is about -6 dB and lies halfway between
    // silence and 0 dB.
    const float zero = V::plotPoint (plot, 0.0f, 1.0f).y, minus6 = V::plotPoint (plot, 0.0f, 0.5f).y;
    g.setColour (juce::Colour (0xff4a4a4a));
    g.drawHorizontalLine ((int)zero, pf.getX(), pf.getRight());
    g.setColour (juce::Colour (0xff3a3a3a));
    // Dashes 4 pixels long every 8; the last is cut at the plot's right edge.
    for (float x = pf.getX(); x < pf.getRight(); x += 8)
        g.drawHorizontalLine ((int)minus6, x, std::min (x + 4, pf.getRight()));
    g.setColour (juce::Colour (0xff8a8a8a));
    g.setFont (juce::Font (10.0f));
    g.drawText ("L", (int)pf.getX() + 4, plot.getBottom() - 14, 14, 12, juce::Justification::centredLeft);
    g.drawText ("Pan", plot.getCentreX() - 14, plot.getBottom() - 14, 28, 12, juce::Justification::centred);
    g.drawText ("R", plot.getRight() - 18, plot.getBottom() - 14, 14, 12, juce::Justification::centredRight);
    // Both level labels are boxes 12 high that end on their line, so the text stands just above
    // it.
    g.drawText ("0 dB", plot.getX() + 4, (int)zero - 12, 34, 12, juce::Justification::centredLeft);
    g.drawText ("-6 dB", plot.getX() + 4, (int)minus6 - 12, 38, 12, juce::Justification::centredLeft);
}

void VisualMixerPanel::paintFlatPuck (juce::Graphics& g, const ChannelVM& c, juce::Rectangle<int> square, float opacity)
{
    const bool silenced = c.mute || c.dimmed;
    if (const auto* ghost = ghostOf (c.trackIndex))
    {
        MeterBarStyle style;
        // Mute and dim fade the bars twice, first to 0.35 and then by 0.45, leaving about 0.16 of
        // the track colour's alpha.
        const auto colour = (silenced ? c.colour.withMultipliedAlpha (0.35f) : c.colour).withMultipliedAlpha (opacity);
        style.barColour = silenced ? colour.withMultipliedAlpha (0.45f) : colour;
        style.backgroundColour = juce::Colour (0xff333d4d).withMultipliedAlpha (opacity);
        style.showPeakHold = false;
        // The bars are 3 wide with 6 pixels clear on either side: the left one spans X - 9 to X -
        // 6 and the right one begins at the right edge plus 6.
        drawPeakMeterBar (g, {square.getX() - 9, square.getCentreY() - 17, 3, 34}, ghost->leftTracker.getLevel (meterTime), ghost->meterDbLeft, -200.0f, style);
        drawPeakMeterBar (g, {square.getRight() + 6, square.getCentreY() - 17, 3, 34}, ghost->rightTracker.getLevel (meterTime), ghost->meterDbRight, -200.0f, style);
    }
    // The image is rendered at the display's physical scale, so a puck stays sharp on a high
    // density screen.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // A puck drawn with less than full opacity takes the cached path, because the direct one does
    // not apply opacity.
    if (c.selected && opacity >= 1.0f)
        if (const float pulse = selectedGlowPulse(); pulse > 0.0f)
        {
            // A glow that swells changes every frame: drawn afresh, not kept.
            PuckKey key;
            // These three are the key fields paintPuckBody reads; the others matter only for
            // comparing cached images and keep their defaults here.
            key.narrowed = widthOverrides.count (c.trackId) != 0 && widthOverrides.at (c.trackId) < 1.0f;
            key.linked = hasControllerLink (c);
            key.automated = hasPanOrVolumeAutomation (c);
            paintPuckBody (g, c, square, key, pulse);
            return;
        }
    const auto& cached = puckImage (c, square.getWidth(), square.getHeight(), scale);
    // The drawn area is in image pixels and is brought back to logical units by the scale. It
    // includes the margins, so with scale 1 an area that begins at 8 lands at the square's left
    // edge, less puckMarginX, plus 8.
    const auto at = cached.drawn.toFloat() / scale;
    g.setOpacity (opacity);
    g.drawImage (cached.image, at.translated ((float)(square.getX() - puckMarginX), (float)(square.getY() - puckMarginY)));
}

// Where the track's meters put it now, when that is away from where its settings put it.
void VisualMixerPanel::paintMotionLine (juce::Graphics& g, const ChannelVM& c, juce::Rectangle<int> square)
{
    // Also not shown when the measured point lies too close to the puck's centre.
    const auto motion = motionLineOf (c, square);
    if (!motion.shown)
        return;
    const bool silenced = c.mute || c.dimmed;
    g.setColour (c.colour.withAlpha (silenced ? 0.22f : 0.5f));
    g.drawLine (motion.line, 1.0f);
    g.setColour (c.colour.withAlpha (silenced ? 0.4f : 0.85f));
    // The ring's centre is the line's end, the place the meters give.
    g.drawEllipse (juce::Rectangle<float> (13.0f, 13.0f).withCentre (motion.line.getEnd()), 1.6f);
}

Virodad::VisualMixer::MotionLine VisualMixerPanel::motionLineOf (const ChannelVM& c, juce::Rectangle<int> square) const
{
    // Hidden ghosts, no ghost for the track or an inactive one give a default MotionLine, whose
    // shown is false.
    const auto* ghost = areGhostsShown() ? ghostOf (c.trackIndex) : nullptr;
    if (ghost == nullptr || !ghost->active)
        return {};
    // The measured balance and level pass through the same mapping as a puck's pan and volume, so
    // the line ends where a puck with those settings would have its centre.
    return V::motionLine (square, V::flatPuckBounds (plotBounds(), ghost->balance, ghost->level).getCentre().toFloat());
}

// The smallest rectangle holding every pixel the image covers (none when it is clear).
juce::Rectangle<int> VisualMixerPanel::coveredArea (const juce::Image& image)
{
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
    // The bounds start inverted, so right stays at -1 if no pixel is covered and the result is
    // empty. The added ones make the right and bottom edges exclusive: a single pixel at (3, 4)
    // gives a 1 x 1 rectangle.
    int left = image.getWidth(), right = -1, top = image.getHeight(), bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (bits.getPixelColour (x, y).getAlpha() != 0)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

// Returns the track's cached image, rendering it first if the key differs. The key must hold
// everything paintPuckBody draws from; a look that depends on something outside it would go stale
// on screen. The reference points into puckImages, whose entries prunePuckImages may erase at the
// end of the frame.
const VisualMixerPanel::PuckImage& VisualMixerPanel::puckImage (const ChannelVM& c, int w, int h, float scale)
{
    PuckKey key;
    key.width = w;
    key.height = h;
    key.scale = scale;
    key.colour = c.colour;
    key.mute = c.mute;
    key.silenced = c.mute || c.dimmed;
    key.selected = c.selected;
    key.solo = c.solo;
    const auto it = widthOverrides.find (c.trackId);
    key.narrowed = it != widthOverrides.end() && it->second < 1.0f;
    key.linked = hasControllerLink (c);
    key.automated = hasPanOrVolumeAutomation (c);
    key.number = c.trackIndex + 1;
    // The ring and the marks take accent colours from the palette, so a theme change has to make
    // the images differ.
    key.paletteGeneration = pal().generation;
    // A track seen for the first time gets an empty entry here, whose invalid image forces a
    // render.
    auto& cached = puckImages[c.trackId];
    // Set on a hit as well; otherwise prunePuckImages would throw away an image that is in use.
    cached.used = true;
    if (cached.image.isValid() && cached.key == key)
        return cached;
    // The margins leave space for the glow, rings and marks that reach past the square.
    const auto area = juce::Rectangle<int> (w, h).expanded (puckMarginX, puckMarginY);
    cached.image = juce::Image (juce::Image::ARGB, std::max (1, juce::roundToInt ((float)area.getWidth() * scale)),
                                std::max (1, juce::roundToInt ((float)area.getHeight() * scale)), true);
    {
        juce::Graphics pg (cached.image);
        // The body is painted in logical units, and the transform maps them to the image's
        // physical pixels.
        pg.addTransform (juce::AffineTransform::scale (scale));
        paintPuckBody (pg, c, {puckMarginX, puckMarginY, w, h}, key);
    }
    // Only what the body covers is kept: the margins are mostly clear, and blending them costs.
    // At other scales the whole image stays, so the blit stays on whole physical pixels.
    cached.drawn = cached.image.getBounds();
    if (scale == 1.0f)
        if (const auto covered = coveredArea (cached.image); !covered.isEmpty())
        {
            // Remembers where the piece sat in the full image, which paintFlatPuck needs to put it
            // back in place.
            cached.drawn = covered;
            // A clipped image still refers to the pixels of the full one; the copy lets the full
            // one be freed.
            cached.image = cached.image.getClippedImage (covered).createCopy();
        }
    cached.key = key;
    ++puckRenders;
    return cached;
}

// The width is measured again when the name changes or when none is stored yet. The font must be
// the one paint sets for the names, size 11, or the layout would work with wrong widths.
int VisualMixerPanel::nameWidth (const ChannelVM& c)
{
    auto& cached = nameWidths[c.trackId];
    if (cached.first != c.name || cached.second < 0)
        cached = {c.name, juce::roundToInt (juce::Font (11.0f).getStringWidthFloat (c.name))};
    return cached.second;
}

// Drops the images no puck asked for since the last call and clears the mark on the rest, so each
// must be asked for again in the next frame. Deleted and hidden tracks leave the cache this way.
void VisualMixerPanel::prunePuckImages()
{
    for (auto it = puckImages.begin(); it != puckImages.end();)
    {
        if (!it->second.used)
            it = puckImages.erase (it);
        else
            (it++)->second.used = false;
    }
    // Widths have no mark of their own; they go when the track's image has gone.
    for (auto it = nameWidths.begin(); it != nameWidths.end();)
        it = puckImages.count (it->first) == 0 ? nameWidths.erase (it) : std::next (it);
}

bool VisualMixerPanel::hasControllerLink (const ChannelVM& c)
{
    for (auto* control : {trackVolumeControl (c.trackIndex), trackPanControl (c.trackIndex)})
        if (control != nullptr)
        {
            // The links are read after the mappings are loaded, so a control that has not loaded
            // them yet is not taken for an unlinked one.
            control->ensureMappingsLoaded();
            if (!control->getLinks().empty())
                return true;
        }
    return false;
}

// A lane counts only if it has points; an empty volume or pan lane gives no mark.
bool VisualMixerPanel::hasPanOrVolumeAutomation (const ChannelVM& c) const
{
    const auto& s = store.getState();
    const int at = s.findTrackIndex (c.trackId);
    // The position is checked at both ends, so a channel whose track has left the store gives
    // false.
    if (at < 0 || at >= (int)s.tracks.size())
        return false;
    for (const auto& lane : s.tracks[(size_t)at].automationLanes)
        if ((lane.parameterId == "volume" || lane.parameterId == "pan") && lane.points != nullptr && !lane.points->empty())
            return true;
    return false;
}

// Zero while stopped: the glow then has a fixed look and paintFlatPuck can use the cached image.
float VisualMixerPanel::selectedGlowPulse() const
{
    return store.getState().transport.playing ? glowPulseAt (juce::Time::getMillisecondCounter()) : 0.0f;
}

// A raised cosine with a period of 1600 ms: 0 at 0 ms, 0.5 at 400, 1 at 800 and back to 0 at 1600.
float VisualMixerPanel::glowPulseAt (juce::uint32 ms)
{
    return (float)(0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double)(ms % 1600u) / 1600.0));
}

// Paints from the bottom up: shadow, body, rim shading, mute veil, rings, number, marks. The pulse
// u runs from 0 to 1 and affects only the glow of a selected puck.
void VisualMixerPanel::paintPuckBody (juce::Graphics& g, const ChannelVM& c, juce::Rectangle<int> square, const PuckKey& key, float u)
{
    const bool narrowed = key.narrowed;
    const bool silenced = c.mute || c.dimmed;
    const auto colour = silenced ? c.colour.withMultipliedAlpha (0.35f) : c.colour;
    const auto r = square.toFloat();
    g.setColour (juce::Colours::black.withAlpha (silenced ? 0.1f : 0.18f));
    g.fillEllipse (r.getX() - 0.5f, r.getY() + 1.5f, r.getWidth() + 1, r.getHeight() + 1);
    // The radial gradient starts above the middle, 6 pixels up for a 30 pixel square, and ends at
    // the bottom edge, which makes the light seem to come from above.
    juce::ColourGradient body (colour.brighter (0.28f), r.getCentreX(), r.getCentreY() - 0.4f * r.getWidth() / 2,
                               colour.darker (0.32f), r.getCentreX(), r.getBottom(), true);
    body.addColour (0.45, colour);
    g.setGradientFill (body);
    g.fillEllipse (r);
    {
        // Shading inside the lower rim gives the body its depth.
        juce::Graphics::ScopedSaveState clipped (g);
        juce::Path outline;
        outline.addEllipse (r);
        g.reduceClipRegion (outline);
        // The outline is drawn three times, shifted up by 1.5, 2.8 and 4.1 pixels and fainter each
        // time. The clip drops what falls outside the body, leaving the shade along the lower rim.
        for (int i = 0; i < 3; ++i)
        {
            g.setColour (juce::Colours::black.withAlpha ((1.0f - 0.3f * (float)i) * (silenced ? 0.1f : 0.22f)));
            g.drawEllipse (r.getX(), r.getY() - 1.5f - 1.3f * (float)i, r.getWidth(), r.getHeight(), 2.2f);
        }
    }
    if (c.mute)
    {
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillEllipse (r);
    }
    if (c.selected)
    {
        // Painted from the widest and faintest ring inward. At u = 1 the outermost lies 18.5 out
        // with a half stroke of 2.75, so it reaches 21.25 pixels, inside the 22 of puckGlowReach.
        // Larger numbers here need a larger reach there, as puckField relies on it.
        for (int k = 5; k >= 0; --k)
        {
            const float q = (float)k / 5.0f, Q = 13 * q + 2.5f + 3 * u;
            g.setColour (juce::Colours::white.withAlpha ((1 - q) * 0.24f * (0.3f * u + 0.7f) * (silenced ? 0.5f : 1.0f)));
            g.drawEllipse (r.expanded (Q), 3.5f * q + 2);
        }
        g.setColour (juce::Colours::white.withAlpha (0.95f));
        g.drawEllipse (r.expanded (2), 2.0f);
    }
    else if (narrowed)
    {
        // The accent ring for a narrowed track gives way to the selection ring, so it does not
        // show on a selected puck.
        g.setColour (pal().accent.primary.withAlpha (0.9f));
        g.drawEllipse (r.reduced (0.5f), 1.8f);
    }
    else
    {
        g.setColour (juce::Colours::white.withAlpha (silenced ? 0.35f : 0.55f));
        g.drawEllipse (r.reduced (0.5f), 1.0f);
    }
    if (c.solo)
    {
        g.setColour (juce::Colour (0xfff6c042).withAlpha (silenced ? 0.55f : 0.95f));
        // Lies 4 pixels out, beyond the selection ring at 2, so both can be seen together.
        g.drawEllipse (r.expanded (4), 1.5f);
    }
    g.setColour (juce::Colours::white.withAlpha (silenced ? 0.5f : 0.9f));
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText (juce::String (c.trackIndex + 1), square, juce::Justification::centred);
    // Marks: a controller link at the top right, automation at the bottom right.
    const float dim = silenced ? 0.55f : 1.0f;
    if (key.linked)
    {
        g.setColour (pal().accent.secondary.withMultipliedAlpha (dim));
        g.fillEllipse ((float)square.getRight() - 4, (float)square.getY() - 1, 4, 4);
    }
    if (key.automated)
    {
        g.setColour (pal().accent.tertiary.withMultipliedAlpha (dim));
        g.fillEllipse ((float)square.getRight() - 4, (float)square.getBottom() - 3, 4, 4);
    }
}

// Insets the plot by 10 at the sides and 8 above and below, never going below zero size.
// roomPuckAt projects into these same bounds.
juce::Rectangle<float> VisualMixerPanel::roomBounds() const
{
    const auto plot = plotBounds();
    return juce::Rectangle<int> (plot.getX() + 10, plot.getY() + 8, std::max (plot.getWidth() - 20, 0), std::max (plot.getHeight() - 16, 0)).toFloat();
}

// Lists the shown tracks that have a valid analysis, farthest first. The entries point at the
// channels of getChannels, so they must not outlive that list. The others are counted in unheard,
// which may be null when the caller does not need the count.
std::vector<VisualMixerPanel::RoomPuck> VisualMixerPanel::buildRoomPucks (juce::Rectangle<float> room, int* unheard)
{
    std::vector<RoomPuck> pucks;
    for (const auto& c : getChannels())
    {
        if (!isTrackShown (c))
            continue;
        const auto* slot = findTrackAnalysis (c.trackId);
        if (slot == nullptr || !slot->displayed.valid)
        {
            if (unheard != nullptr)
                ++*unheard;
            continue;
        }
        // A faded-out puck stays in the list: it is not drawn, but it can still be pointed at.
        const auto& a = slot->displayed;
        // Pan goes across, the spectrum's centroid sets the height and the level sets the depth.
        pucks.push_back ({&c, V::projectRoomPoint (camera, room, c.pan, V::frequencyToRoomHeight (a.centroidHz), V::depthFromLevelDb (a.levelDb)),
                          slot->fade});
    }
    // The stable sort keeps channels of equal depth in list order, so overlapping pucks do not
    // swap from frame to frame.
    std::stable_sort (pucks.begin(), pucks.end(), [] (const RoomPuck& a, const RoomPuck& b) { return a.p.depth > b.p.depth; });
    return pucks;
}

void VisualMixerPanel::paintWidthRow (juce::Graphics& g)
{
    const auto row = widthRowBounds();
    if (row.isEmpty())
        return;
    // Shows the first selected track that is not the master, even when several are selected;
    // without an override, or without a selection, it reads 100 %.
    float c = 1.0f;
    for (const auto& ch : getChannels())
        if (ch.selected && !ch.isMaster)
        {
            if (const auto it = widthOverrides.find (ch.trackId); it != widthOverrides.end())
                c = it->second;
            break;
        }
    // The empty text gives just the chip's frame and fill as the row's background.
    paintChip (g, row, {});
    const auto accent = pal().accent.primary;
    const int inner = row.getWidth() - 16, valueWidth = std::min (inner - 42, 44);
    g.setColour (juce::Colours::white.withAlpha (0.72f));
    g.setFont (juce::Font (11.0f));
    g.drawText ("Width", row.getX() + 8, row.getY(), std::min (inner, 42), row.getHeight(), juce::Justification::centredLeft);
    if (inner > 98)
    {
        // The same figures as in widthSliderValueAt: a row 176 wide gives a track of 62 starting
        // 56 in, so a width of 0.5 puts the thumb 31 along it and a click there reads 0.5 again.
        const float L = (float)std::max (inner - 42 - valueWidth - 12, 0), x0 = (float)row.getX() + 56, cy = (float)row.getCentreY();
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.fillRoundedRectangle (x0, cy - 1.5f, L, 3.0f, 1.5f);
        g.setColour (accent.withAlpha (0.85f));
        g.fillRoundedRectangle (x0, cy - 1.5f, L * c, 3.0f, 1.5f);
        const auto thumb = juce::Rectangle<float> (10, 10).withCentre ({x0 + L * c, cy});
        g.setColour (accent.brighter (0.3f));
        g.fillEllipse (thumb);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawEllipse (thumb, 1.0f);
    }
    g.setColour (c < 1.0f ? accent : juce::Colours::white.withAlpha (0.7f));
    // Widths up to 0.005 read "mono" instead of a rounded percentage.
    g.drawText (c <= 0.005f ? juce::String ("mono") : juce::String (juce::roundToInt (c * 100.0f)) + "%",
                row.getRight() - 8 - valueWidth, row.getY(), valueWidth, row.getHeight(), juce::Justification::centredRight);
    if (const auto reset = resetChipBounds(); !reset.isEmpty())
        paintChip (g, reset, "Reset overrides");
}

// Paints one whole frame, for the room or for the volume plot. The order of the steps is the
// stacking order, and the chips come late because mouseDown also tests them before the pucks.
void VisualMixerPanel::paint (juce::Graphics& g)
{
    ++paintCount;
    const ModelPin pin (*this);
    // Runs on each way out, the early returns included. Being declared after the pin, it is
    // destroyed first, so the pruning happens while the pin still holds.
    const juce::ScopeGuard pruneUnused{[this] { prunePuckImages(); }};
    if (backdrop.getWidth() != getWidth() || backdrop.getHeight() != getHeight())
    {
        // The gradients of the panel and of the plot, made once per size: filling them is most of a quiet frame.
        backdrop = juce::Image (juce::Image::RGB, std::max (1, getWidth()), std::max (1, getHeight()), false);
        juce::Graphics bg (backdrop);
        bg.setGradientFill (juce::ColourGradient (juce::Colour (0xff2e2e2e), 0, 0, juce::Colour (0xff121212), 0, (float)getHeight(), false));
        bg.fillAll();
        if (!plotBounds().isEmpty())
            paintPanelBackground (bg, plotBounds().toFloat());
    }
    const auto plot = plotBounds();
    if (cameraMode > 0 && !plot.isEmpty())
    {
        // The room's picture holds the backdrop under it: the rest is enough.
        juce::Graphics::ScopedSaveState around (g);
        // The saved state restores the clip afterwards, so that the room can be painted in the
        // plot's area.
        g.excludeClipRegion (plot);
        g.drawImageAt (backdrop, 0, 0);
    }
    else
    {
        g.drawImageAt (backdrop, 0, 0);
    }
    if (plot.isEmpty())
        return;
    if (cameraMode > 0)
    {
        paintRoomView (g, plot);
        // Indexed by camera mode; the empty entry stands for mode 0, which does not get here.
        static const char* const names[] = {"", "Front", "Top", "Side", "Orbit"};
        paintChip (g, modeChipBounds(), juce::String ("Room: ") + names[cameraMode]);
        return;
    }
    paintVolumePlot (g, plot);
    if (panEnergyShown && plot.getWidth() > 2 && plot.getHeight() > 2)
        paintPanEnergy (g, plot);
    const auto& list = getChannels();
    if (areGhostsShown())
        for (const auto& c : list)
            if (isTrackShown (c))
                if (const auto* ghost = ghostOf (c.trackIndex))
                    for (int i = 1; i < historyLength; ++i)
                    {
                        // The history is a ring read from historyIndex onward, each segment
                        // joining entry a to the next, b. With an index of 3 the first segment
                        // joins 3 and 4, and the modulo carries the reading past the end.
                        const int a = (ghost->historyIndex + i - 1) % historyLength, b = (ghost->historyIndex + i) % historyLength;
                        // A segment needs both ends active, so pauses show as gaps and not as
                        // straight lines across the plot.
                        if (!ghost->activeHistory[(size_t)a] || !ghost->activeHistory[(size_t)b])
                            continue;
                        // Later segments are stronger: i = 1 gives about 0.05 and i = 59 gives
                        // 0.40.
                        const float alpha = ((float)i / 59.0f) * 0.36f + 0.04f;
                        g.setColour (c.colour.withAlpha (c.mute || c.dimmed ? alpha * 0.4f : alpha));
                        g.drawLine (juce::Line<float> (V::plotPoint (plot, ghost->balanceHistory[(size_t)a], ghost->levelHistory[(size_t)a]),
                                                       V::plotPoint (plot, ghost->balanceHistory[(size_t)b], ghost->levelHistory[(size_t)b])),
                                    1.2f);
                    }
    // Names go over every body, laid out so that pucks at one spot do not hide each other's.
    std::vector<const ChannelVM*> shown;
    std::vector<V::PuckName> names;
    for (const auto& c : list)
        if (isTrackShown (c))
        {
            // The two lists grow in step, so one index serves for the channel, its square and
            // later its name area. The pointers refer into the channel list and last for this
            // frame only.
            shown.push_back (&c);
            names.push_back ({V::flatPuckBounds (plot, c.pan, c.volume), nameWidth (c)});
        }
    for (size_t i = 0; i < shown.size(); ++i)
    {
        paintFlatPuck (g, *shown[i], names[i].puck);
        paintMotionLine (g, *shown[i], names[i].puck);
    }
    // Laid out again only when a puck, a name or the plot changed.
    if (names != laidOutNames || plot != laidOutPlot)
    {
        // The areas come back in the order of the names, which is why a change in the number of
        // pucks must also lead here; comparing the whole list covers that.
        nameAreas = V::layoutPuckNames (names, plot);
        laidOutNames = names;
        laidOutPlot = plot;
    }
    g.setFont (juce::Font (11.0f));
    for (size_t i = 0; i < shown.size(); ++i)
    {
        const auto& c = *shown[i];
        g.setColour (juce::Colours::white.withAlpha (c.mute || c.dimmed ? 0.4f : 0.85f));
        g.drawText (c.name, nameAreas[i], juce::Justification::centred, true);
    }
    if (areGhostsShown() && levelGhosts.masterActive)
    {
        // The master marker uses the pucks' axes but the measured balance and level, not settings.
        const auto m = V::plotPoint (plot, levelGhosts.masterBalance, levelGhosts.masterLevel);
        juce::Path diamond;
        diamond.addQuadrilateral (m.x, m.y - 8, m.x + 8, m.y, m.x, m.y + 8, m.x - 8, m.y);
        g.setColour (juce::Colour (0xff141414).withAlpha (0.85f));
        g.fillPath (diamond);
        g.setColour (juce::Colour (0xffe6e6e6));
        g.strokePath (diamond, juce::PathStrokeType (1.5f));
        g.setColour (juce::Colour (0xffbababa));
        g.setFont (juce::Font (9.0f, juce::Font::bold));
        g.drawText ("M", juce::Rectangle<float> (m.x - 14, m.y - 6, 10, 12), juce::Justification::centredRight);
    }
    // This chip has two uses: here it toggles the ghosts, while in the room it names the view and
    // steps to the next.
    paintChip (g, modeChipBounds(), areGhostsShown() ? "Ghosts: On" : "Ghosts: Off");
    paintChip (g, panEnergyChipBounds(), panEnergyShown ? "Pan energy: On" : "Pan energy: Off");
    paintWidthRow (g);
    // Drawn last, over everything else, and left out until it is at least a pixel long in one
    // direction.
    if (lasso.active && (std::abs (lasso.end.x - lasso.start.x) >= 1.0f || std::abs (lasso.end.y - lasso.start.y) >= 1.0f))
    {
        const juce::Rectangle<float> r (lasso.start, lasso.end);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRect (r);
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        g.drawRect (r, 1.0f);
    }
}
