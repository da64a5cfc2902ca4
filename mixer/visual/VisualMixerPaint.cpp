#include "mixer/visual/VisualMixerPanel.h"

#include "engine/HostAudioProcessor.h"
#include "mixer/visual/MixGuideProfiles.h"
#include "theme/PeakMeter.h"
#include "theme/ThemePalette.h"

#include <cmath>

namespace V = Virodad::VisualMixer;

namespace
{
const ThemePalette& pal() { return ThemePalette::instance(); }

void panelBackground (juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setColour (juce::Colour (0xff181818));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (juce::Colour (0xff2c2c2c));
    g.drawRoundedRectangle (r.reduced (0.5f), 6.0f, 1.0f);
}

juce::Point<float> plotPoint (juce::Rectangle<int> plot, float pan, float gain)
{
    return {plot.getX() + (juce::jlimit (-1.0f, 1.0f, pan) * 0.5f + 0.5f) * plot.getWidth(),
            plot.getY() + plot.getHeight() * juce::jlimit (0.0f, 1.0f, 1.0f - gain * 0.5f)};
}
} // namespace

void VisualMixerPanel::paintChip (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text) const
{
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
    panelBackground (g, pf);
    g.setColour (juce::Colour (0xff242424));
    for (float p : {-0.75f, -0.5f, -0.25f, 0.25f, 0.5f, 0.75f})
        g.drawVerticalLine ((int)(pf.getX() + (p * 0.5f + 0.5f) * pf.getWidth()), pf.getY(), pf.getBottom());
    for (float gain : {0.25f, 0.75f, 1.25f})
        g.drawHorizontalLine ((int)(pf.getY() + (1 - gain * 0.5f) * pf.getHeight()), pf.getX(), pf.getRight());
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawVerticalLine ((int)pf.getCentreX(), pf.getY(), pf.getBottom());
    const float zero = pf.getY() + 0.5f * pf.getHeight(), minus6 = pf.getY() + 0.75f * pf.getHeight();
    g.setColour (juce::Colour (0xff4a4a4a));
    g.drawHorizontalLine ((int)zero, pf.getX(), pf.getRight());
    g.setColour (juce::Colour (0xff3a3a3a));
    for (float x = pf.getX(); x < pf.getRight(); x += 8)
        g.drawHorizontalLine ((int)minus6, x, std::min (x + 4, pf.getRight()));
    g.setColour (juce::Colour (0xff8a8a8a));
    g.setFont (juce::Font (10.0f));
    g.drawText ("L", (int)pf.getX() + 4, plot.getBottom() - 14, 14, 12, juce::Justification::centredLeft);
    g.drawText ("Pan", plot.getCentreX() - 14, plot.getBottom() - 14, 28, 12, juce::Justification::centred);
    g.drawText ("R", plot.getRight() - 18, plot.getBottom() - 14, 14, 12, juce::Justification::centredRight);
    g.drawText ("0 dB", plot.getX() + 4, (int)zero - 12, 34, 12, juce::Justification::centredLeft);
    g.drawText ("-6 dB", plot.getX() + 4, (int)minus6 - 12, 38, 12, juce::Justification::centredLeft);
}

void VisualMixerPanel::paintFlatPuck (juce::Graphics& g, const ChannelVM& c, juce::Rectangle<int> square, float opacity)
{
    const bool silenced = c.mute || c.dimmed;
    if (const auto* ghost = ghostOf (c.trackIndex))
    {
        MeterBarStyle style;
        const auto colour = (silenced ? c.colour.withMultipliedAlpha (0.35f) : c.colour).withMultipliedAlpha (opacity);
        style.barColour = silenced ? colour.withMultipliedAlpha (0.45f) : colour;
        style.backgroundColour = juce::Colour (0xff333d4d).withMultipliedAlpha (opacity);
        style.showPeakHold = false;
        drawPeakMeterBar (g, {square.getX() - 9, square.getCentreY() - 17, 3, 34}, ghost->meterDbLeft, -200.0f, -200.0f, style);
        drawPeakMeterBar (g, {square.getRight() + 6, square.getCentreY() - 17, 3, 34}, ghost->meterDbRight, -200.0f, -200.0f, style);
    }
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto& cached = puckImage (c, square.getWidth(), square.getHeight(), scale);
    const auto at = cached.drawn.toFloat() / scale;
    g.setOpacity (opacity);
    g.drawImage (cached.image, at.translated ((float)(square.getX() - puckMarginX), (float)(square.getY() - puckMarginY)));
}

namespace
{
// The smallest rectangle holding every pixel the image covers (none when it is clear).
juce::Rectangle<int> coveredArea (const juce::Image& image)
{
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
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
} // namespace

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
    key.number = c.trackIndex + 1;
    key.name = c.name;
    key.paletteGeneration = pal().generation;
    auto& cached = puckImages[c.trackId];
    cached.used = true;
    if (cached.image.isValid() && cached.key == key)
        return cached;
    const auto area = juce::Rectangle<int> (w, h).expanded (puckMarginX, puckMarginY);
    cached.image = juce::Image (juce::Image::ARGB, std::max (1, juce::roundToInt ((float)area.getWidth() * scale)),
                                std::max (1, juce::roundToInt ((float)area.getHeight() * scale)), true);
    {
        juce::Graphics pg (cached.image);
        pg.addTransform (juce::AffineTransform::scale (scale));
        paintPuckBody (pg, c, {puckMarginX, puckMarginY, w, h}, key.narrowed);
    }
    // Only what the body covers is kept: the margins are mostly clear, and blending them costs.
    // At other scales the whole image stays, so the blit stays on whole physical pixels.
    cached.drawn = cached.image.getBounds();
    if (scale == 1.0f)
        if (const auto covered = coveredArea (cached.image); !covered.isEmpty())
        {
            cached.drawn = covered;
            cached.image = cached.image.getClippedImage (covered).createCopy();
        }
    cached.key = key;
    ++puckRenders;
    return cached;
}

void VisualMixerPanel::prunePuckImages()
{
    for (auto it = puckImages.begin(); it != puckImages.end();)
    {
        if (!it->second.used)
            it = puckImages.erase (it);
        else
            (it++)->second.used = false;
    }
}

void VisualMixerPanel::paintPuckBody (juce::Graphics& g, const ChannelVM& c, juce::Rectangle<int> square, bool narrowed)
{
    const bool silenced = c.mute || c.dimmed;
    const auto colour = silenced ? c.colour.withMultipliedAlpha (0.35f) : c.colour;
    const auto r = square.toFloat();
    g.setColour (juce::Colours::black.withAlpha (silenced ? 0.1f : 0.18f));
    g.fillEllipse (r.getX() - 0.5f, r.getY() + 1.5f, r.getWidth() + 1, r.getHeight() + 1);
    juce::ColourGradient body (colour.brighter (0.28f), r.getCentreX(), r.getCentreY() - 0.4f * r.getWidth() / 2,
                               colour.darker (0.32f), r.getCentreX(), r.getBottom(), true);
    body.addColour (0.45, colour);
    g.setGradientFill (body);
    g.fillEllipse (r);
    if (c.mute)
    {
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillEllipse (r);
    }
    if (c.selected)
    {
        for (int k = 5; k >= 0; --k)
        {
            const float q = (float)k / 5.0f, Q = 13 * q + 2.5f;
            g.setColour (juce::Colours::white.withAlpha ((1 - q) * 0.24f * 0.7f * (silenced ? 0.5f : 1.0f)));
            g.drawEllipse (r.expanded (Q), 3.5f * q + 2);
        }
        g.setColour (juce::Colours::white.withAlpha (0.95f));
        g.drawEllipse (r.expanded (2), 2.0f);
    }
    else if (narrowed)
    {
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
        g.drawEllipse (r.expanded (4), 1.5f);
    }
    g.setColour (juce::Colours::white.withAlpha (silenced ? 0.5f : 0.9f));
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText (juce::String (c.trackIndex + 1), square, juce::Justification::centred);
    g.setColour (juce::Colours::white.withAlpha (silenced ? 0.4f : 0.85f));
    g.setFont (juce::Font (11.0f));
    g.drawText (c.name, square.getX() - 40, square.getBottom() + 2, square.getWidth() + 80, 14, juce::Justification::centred, true);
}

void VisualMixerPanel::paintRoomView (juce::Graphics& g, juce::Rectangle<int> plot)
{
    panelBackground (g, plot.toFloat());
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (plot.reduced (1));
    const auto room = juce::Rectangle<int> (plot.getX() + 10, plot.getY() + 8, std::max (plot.getWidth() - 20, 0),
                                            std::max (plot.getHeight() - 16, 0)).toFloat();
    // The room's edges: the twelve lines of the cube.
    g.setColour (juce::Colour (0xff3a3a3a));
    auto corner = [&] (int i) {
        return V::projectRoomPoint (camera, room, (i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f).screen;
    };
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4})
            if ((i & bit) == 0)
                g.drawLine (juce::Line<float> (corner (i), corner (i | bit)), 1.0f);
    // Octave lines on the back wall.
    g.setColour (juce::Colour (0xff8a8a8a));
    g.setFont (juce::Font (10.0f));
    for (float hz : {100.0f, 1000.0f, 10000.0f})
    {
        const float y = V::frequencyToRoomHeight (hz);
        const auto a = V::projectRoomPoint (camera, room, -1.0f, y, 1.0f).screen;
        g.drawText (hz >= 1000 ? juce::String ((int)(hz / 1000)) + " kHz" : juce::String ((int)hz) + " Hz",
                    juce::Rectangle<float> (a.x - 44, a.y - 6, 40, 12), juce::Justification::centredRight);
    }
    // The guide's zones: boxes in pan, frequency and depth, labelled on their near face.
    const auto& guide = V::mixGuideProfileAt (getGuideProfile());
    for (int z = 0; z < guide.zoneCount; ++z)
    {
        const auto& zone = guide.zones[z];
        const float y0 = V::frequencyToRoomHeight (zone.lowHz), y1 = V::frequencyToRoomHeight (zone.highHz);
        auto at = [&] (int i) {
            return V::projectRoomPoint (camera, room, (i & 1) ? zone.panMax : zone.panMin, (i & 2) ? y1 : y0,
                                        (i & 4) ? zone.depthMax : zone.depthMin).screen;
        };
        const auto colour = pal().accent.primary.withAlpha (0.35f * guideOpacity);
        g.setColour (colour);
        for (int i = 0; i < 8; ++i)
            for (int bit : {1, 2, 4})
                if ((i & bit) == 0)
                    g.drawLine (juce::Line<float> (at (i), at (i | bit)), 1.0f);
        g.setColour (pal().accent.primary.withAlpha (0.8f * guideOpacity));
        const auto centre = (at (0) + at (3)) * 0.5f;
        g.drawText (zone.label, juce::Rectangle<float> (centre.x - 50, centre.y - 6, 100, 12), juce::Justification::centred);
    }

    struct Puck
    {
        const ChannelVM* c;
        V::Projected p;
        float opacity;
    };
    std::vector<Puck> pucks;
    int unheard = 0;
    for (const auto& c : channels())
    {
        if (!isShown (c))
            continue;
        const auto* slot = findTrackAnalysis (c.trackId);
        if (slot == nullptr || !slot->displayed.valid)
        {
            ++unheard;
            continue;
        }
        // A silent track's measurement fades out (the puck's own look already dims a muted one).
        const float opacity = slot->fade;
        if (opacity * (c.mute || c.dimmed ? 0.4f : 1.0f) <= 0.01f)
            continue;
        const auto& a = slot->displayed;
        pucks.push_back ({&c, V::projectRoomPoint (camera, room, c.pan, V::frequencyToRoomHeight (a.centroidHz), V::depthFromLevelDb (a.levelDb)),
                          opacity});
    }
    std::sort (pucks.begin(), pucks.end(), [] (const Puck& a, const Puck& b) { return a.p.depth > b.p.depth; });
    for (const auto& [c, p, opacity] : pucks)
    {
        const float d = 30.0f * p.scale;
        paintFlatPuck (g, *c, juce::Rectangle<float> (d, d).withCentre (p.screen).toNearestInt(), std::min (opacity, 1.0f));
    }
    if (unheard > 0)
    {
        g.setColour (juce::Colour (0xff8a8a8a));
        g.drawText (juce::String (unheard) + (unheard == 1 ? " track not heard yet" : " tracks not heard yet"),
                    plot.withTrimmedLeft (12).withTrimmedBottom (6).removeFromBottom (14), juce::Justification::centredLeft);
    }
    const char* names[] = {"", "Front", "Top", "Side", "Orbit"};
    paintChip (g, {plot.getRight() - 90, plot.getY() + 6, 96 - 12, 18}, juce::String ("Camera: ") + names[cameraMode]);
}

void VisualMixerPanel::paintMasterStrip (juce::Graphics& g, juce::Rectangle<int> strip)
{
    g.setColour (juce::Colour (0xff161616));
    g.fillRect (strip);
    g.setColour (juce::Colour (0xff2c2c2c));
    g.drawVerticalLine (strip.getX(), 0.0f, (float)getHeight());
    const auto* master = masterChannel();
    g.setColour (pal().text.bright);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText ("Master", strip.withHeight (28).withTrimmedTop (8), juce::Justification::centred);
    const auto fader = masterFaderBounds();
    const float volume = master != nullptr ? master->volume : 1.0f;
    g.setColour (juce::Colour (0xff242424));
    g.fillRoundedRectangle (fader.toFloat().withSizeKeepingCentre (4.0f, (float)fader.getHeight()), 2.0f);
    // Meters either side of the fader.
    MeterBarStyle style;
    style.backgroundColour = juce::Colour (0xff333d4d);
    const auto now = PeakMeterBallistics::nowMs();
    juce::ignoreUnused (now);
    drawPeakMeterBar (g, {fader.getX() - 16, fader.getY(), 6, fader.getHeight()}, masterGhost.meterDbLeft, -200.0f, -200.0f, style);
    drawPeakMeterBar (g, {fader.getRight() + 10, fader.getY(), 6, fader.getHeight()}, masterGhost.meterDbRight, -200.0f, -200.0f, style);
    const float y = fader.getY() + fader.getHeight() * juce::jlimit (0.0f, 1.0f, 1.0f - volume * 0.5f);
    g.setColour (pal().accent.primary);
    g.fillRoundedRectangle (juce::Rectangle<float> ((float)fader.getWidth(), 10.0f).withCentre ({(float)fader.getCentreX(), y}), 3.0f);
    g.setColour (pal().text.label);
    g.setFont (juce::Font (10.0f));
    const float db = volume > 0.00001f ? 20.0f * std::log10 (volume) : -100.0f;
    g.drawText (volume > 0.00001f ? juce::String (db, 1) + " dB" : juce::String ("-inf dB"),
                strip.getX(), fader.getBottom() + 4, strip.getWidth(), 14, juce::Justification::centred);
    const auto panArea = masterPanBounds();
    g.setColour (juce::Colour (0xff242424));
    g.fillRoundedRectangle (panArea.toFloat(), 4.0f);
    const float pan = master != nullptr ? master->pan : 0.0f;
    g.setColour (pal().accent.tertiary);
    g.fillEllipse (juce::Rectangle<float> (12, 12).withCentre ({panArea.getX() + (pan * 0.5f + 0.5f) * panArea.getWidth(),
                                                                (float)panArea.getCentreY()}));
    g.setColour (pal().text.label);
    g.drawText ("Pan " + Virodad::Mixer::formatPanText (pan), panArea.translated (0, 18), juce::Justification::centred);
}

void VisualMixerPanel::paint (juce::Graphics& g)
{
    ++paintCount;
    const ModelPin pin (*this);
    const juce::ScopeGuard pruneUnused{[this] { prunePuckImages(); }};
    if (backdrop.getWidth() != getWidth() || backdrop.getHeight() != getHeight())
    {
        backdrop = juce::Image (juce::Image::RGB, std::max (1, getWidth()), std::max (1, getHeight()), false);
        juce::Graphics bg (backdrop);
        bg.setGradientFill (juce::ColourGradient (juce::Colour (0xff2e2e2e), 0, 0, juce::Colour (0xff121212), 0, (float)getHeight(), false));
        bg.fillAll();
    }
    g.drawImageAt (backdrop, 0, 0);
    paintMasterStrip (g, masterStripBounds());
    const auto plot = plotBounds();
    if (plot.isEmpty())
        return;
    if (cameraMode > 0)
    {
        paintRoomView (g, plot);
        return;
    }
    paintVolumePlot (g, plot);
    const auto& list = channels();
    if (ghostsShown)
        for (const auto& c : list)
            if (isShown (c))
                if (const auto* ghost = ghostOf (c.trackIndex))
                    for (int i = 1; i < historyLength; ++i)
                    {
                        const int a = (ghost->historyIndex + i - 1) % historyLength, b = (ghost->historyIndex + i) % historyLength;
                        if (!ghost->activeHistory[(size_t)a] || !ghost->activeHistory[(size_t)b])
                            continue;
                        g.setColour (c.colour.withAlpha (((float)i / 59.0f) * 0.36f + 0.04f));
                        g.drawLine (juce::Line<float> (plotPoint (plot, ghost->balanceHistory[(size_t)a], ghost->levelHistory[(size_t)a]),
                                                       plotPoint (plot, ghost->balanceHistory[(size_t)b], ghost->levelHistory[(size_t)b])),
                                    1.2f);
                    }
    for (const auto& c : list)
        if (isShown (c))
            paintFlatPuck (g, c, V::flatPuckBounds (plot, c.pan, c.volume));
    if (ghostsShown && masterGhost.active)
    {
        const auto m = plotPoint (plot, masterGhost.balance, masterGhost.level);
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
    paintChip (g, {plot.getRight() - 102, plot.getY() + 6, 96, 18}, ghostsShown ? "Ghosts: on" : "Ghosts: off");
    if (plot.getRight() - 204 >= plot.getX())
        paintChip (g, {plot.getRight() - 204, plot.getY() + 6, 96, 18}, panEnergyShown ? "Pan energy: on" : "Pan energy: off");
}
