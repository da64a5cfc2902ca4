/*
 * Keeps one waveform id that the arrows and the wheel change through step, which walks the display
 * order and reports to onChange. setWaveform and setShape take values from outside and only
 * repaint, so they cause no callback. Clicks and hovering share zoneAt, and mouseMove keeps its
 * result in hoveredZone for paintContent to highlight. The id lists limit step alone; setWaveform
 * accepts any id.
 */
#include "widgets/WaveformSelectorBar.h"

#include "widgets/WaveformCatalogue.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <algorithm>

void WaveformSelectorBar::step (int direction)
{
    const auto& order = WaveformCatalogue::displayOrder();
    const int places = (int) order.size();
    const auto it = std::find (order.begin(), order.end(), waveformId);
    // An id missing from the order counts as place 0, so a forward step tries place 1 first and a
    // backward step the last place.
    int place = it == order.end() ? 0 : (int) (it - order.begin());
    // The starting place is tried last, after a full round. When no other id is permitted, the
    // waveform stays and onChange is not called. An empty order skips the loop, so the modulo
    // below never divides by zero.
    for (int tries = 0; tries < places; ++tries)
    {
        // Going back adds places - 1 instead of subtracting 1, which keeps the sum from turning
        // negative: with 5 places, 0 becomes (0 + 4) % 5 = 4.
        place = (place + (direction > 0 ? 1 : places - 1)) % places;
        const int id = order[(size_t) place];
        // An empty allowedIds permits every id; excludedIds still applies on top.
        const bool allowed = allowedIds.empty() || std::find (allowedIds.begin(), allowedIds.end(), id) != allowedIds.end();
        const bool excluded = std::find (excludedIds.begin(), excludedIds.end(), id) != excludedIds.end();
        if (!allowed || excluded)
            continue;
        if (id != waveformId)
        {
            waveformId = id;
            repaint();
            // The copy keeps the function alive while it runs, even if the callback assigns a new
            // onChange.
            if (auto callback = onChange)
                callback();
        }
        return;
    }
}

void WaveformSelectorBar::setWaveform (int id)
{
    if (id == waveformId)
        return;
    waveformId = id;
    repaint();
}

void WaveformSelectorBar::setShape (float s)
{
    // The comparison is with the stored value, so tiny changes in one direction still get through
    // once they add up to 0.0001.
    if (std::abs (s - shape) < 1.0e-4f)
        return;
    shape = s;
    repaint();
}

int WaveformSelectorBar::zoneAt (float x) const
{
    // Tested first, so the left end wins where a narrow bar makes both ends overlap: at width 30,
    // x = 20 is left although it also lies past 30 - 22 = 8.
    if (x < (float) arrowZone)
        return 0;
    if (x > (float) (getWidth() - arrowZone))
        return 2;
    return 1;
}

void WaveformSelectorBar::mouseDown (const juce::MouseEvent& e)
{
    const int zone = zoneAt (e.position.x);
    if (zone == 0)
        step (-1);
    else if (zone == 2)
        step (1);
    else if (auto callback = onBarClicked)
        callback (e, juce::roundToInt (e.position.x));
}

void WaveformSelectorBar::mouseMove (const juce::MouseEvent& e)
{
    const int zone = zoneAt (e.position.x);
    if (zone == hoveredZone)
        return;
    hoveredZone = zone;
    repaint();
}

void WaveformSelectorBar::mouseExit (const juce::MouseEvent&)
{
    if (hoveredZone == -1)
        return;
    hoveredZone = -1;
    repaint();
}

void WaveformSelectorBar::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    step (wheel.deltaY > 0.0f ? 1 : -1);
}

void WaveformSelectorBar::paintContent (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const auto b = getLocalBounds().toFloat().reduced (0.5f);
    const auto left = b.withWidth (18.0f), right = b.withLeft (b.getRight() - 18.0f);
    const auto centre = b.withTrimmedLeft (18.0f).withTrimmedRight (18.0f);

    if (accentStyle)
    {
        g.setColour (palette.accent.primary.withAlpha (0.12f));
        g.fillRoundedRectangle (b, 3.0f);
        g.setColour (palette.accent.primary.withAlpha (0.5f));
        g.drawRoundedRectangle (b, 3.0f, 1.0f);
    }
    else
        Virodad::fillThemedPanel (g, b, 3.0f);

    if (hoveredZone >= 0)
    {
        const auto zone = hoveredZone == 0 ? left : hoveredZone == 2 ? right : centre;
        g.setColour ((accentStyle ? palette.accent.primary : palette.text.bright).withAlpha (0.08f));
        g.fillRoundedRectangle (zone.reduced (0.5f), 2.0f);
    }

    const auto iconArea = centre.reduced (3.0f);
    const auto line = palette.accent.primary;
    // After the 18 px ends and the insets, this needs a bar wider than 47 px and taller than 11
    // px; a smaller one shows just its arrows.
    if (iconArea.getWidth() > 4.0f && iconArea.getHeight() > 4.0f)
    {
        juce::Path path;
        buildWaveformIconPath (path, waveformId, iconArea, shape, 24);
        // Only the copy is closed along the centre line, for the fill. Closing path itself would
        // make both strokes draw that baseline too.
        auto filled = path;
        filled.lineTo (iconArea.getRight(), iconArea.getCentreY());
        filled.lineTo (iconArea.getX(), iconArea.getCentreY());
        filled.closeSubPath();
        g.setColour (line.withAlpha (0.1f));
        g.fillPath (filled);
        g.setColour (line.withAlpha (0.22f));
        g.strokePath (path, juce::PathStrokeType (2.0f));
        g.setColour (line.brighter (0.25f));
        g.strokePath (path, juce::PathStrokeType (1.0f));
        g.setColour (palette.text.bright.withAlpha (0.45f));
        g.setFont (9.5f);
        g.drawText (waveformDisplayName (waveformId), iconArea, juce::Justification::bottomRight, false);
    }

    auto arrow = [&] (juce::Rectangle<float> zone, bool pointsLeft, bool hovered) {
        const auto c = zone.getCentre();
        juce::Path p;
        if (pointsLeft)
            p.addTriangle (c.x - 3.5f, c.y, c.x + 3.5f, c.y - 3.5f, c.x + 3.5f, c.y + 3.5f);
        else
            p.addTriangle (c.x + 3.5f, c.y, c.x - 3.5f, c.y - 3.5f, c.x - 3.5f, c.y + 3.5f);
        g.setColour (palette.text.bright.withAlpha (hovered ? 0.75f : 0.28f));
        g.fillPath (p);
    };
    arrow (left, true, hoveredZone == 0);
    arrow (right, false, hoveredZone == 2);
}
