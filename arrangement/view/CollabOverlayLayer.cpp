#include "arrangement/view/CollabOverlayLayer.h"

#include "theme/ThemePalette.h"
#include "theme/Typefaces.h"

namespace Virodad::Arrangement
{
namespace
{
void repaintMarks (juce::Component& c, const std::vector<OverlayMark>& marks)
{
    for (const auto& m : marks)
        c.repaint (m.area.expanded (2));
}

juce::Colour textOn (juce::Colour fill)
{
    const auto& theme = ThemePalette::instance();
    return fill.getPerceivedBrightness() > 0.6f ? theme.app.tracks.laneBgDark : theme.text.bright;
}
} // namespace

CollabOverlayLayer::CollabOverlayLayer()
{
    setInterceptsMouseClicks (false, false);
    setOpaque (false);
    setVisible (false);
}

void CollabOverlayLayer::setRemoteCursors (std::vector<RemoteCursor> list)
{
    if (list == cursors)
        return;
    cursors = std::move (list);
    update();
}

void CollabOverlayLayer::setLockOverlays (std::vector<LockOverlay> list)
{
    if (list == locks)
        return;
    locks = std::move (list);
    update();
}

void CollabOverlayLayer::setGeometry (OverlayGeometry g)
{
    geometry = std::move (g);
    if (!cursors.empty() || !locks.empty())
        update();
}

void CollabOverlayLayer::update()
{
    repaintMarks (*this, marks);
    marks = layoutOverlayMarks (cursors, locks, geometry, Virodad::smallUiFont());
    repaintMarks (*this, marks);
    setVisible (!marks.empty());
}

void CollabOverlayLayer::paint (juce::Graphics& g)
{
    const auto font = Virodad::smallUiFont();
    g.setFont (font);
    for (const auto& m : marks)
    {
        const auto area = m.area.toFloat();
        switch (m.kind)
        {
            case OverlayMark::Kind::trackLock:
            case OverlayMark::Kind::clipLock:
            {
                // The user's own locks only outlined; another's tinted as well.
                const auto box = area.reduced (m.mine ? 1.5f : 2.0f); // the stroke on whole pixels
                if (!m.mine)
                {
                    g.setColour (m.colour.withAlpha (0.16f));
                    g.fillRoundedRectangle (box, 3.0f);
                }
                g.setColour (m.colour.withAlpha (m.mine ? 0.55f : 0.9f));
                g.drawRoundedRectangle (box, 3.0f, m.mine ? 1.0f : 2.0f);
                break;
            }
            case OverlayMark::Kind::playhead:
                g.setColour (m.colour.withAlpha (0.85f));
                g.fillRect (area.withWidth (1.5f));
                break;
            case OverlayMark::Kind::cursor:
            {
                const float x = area.getX(), y = area.getY(), size = 10.0f;
                juce::Path arrow;
                arrow.startNewSubPath (x, y);
                arrow.lineTo (x, y + size + 3.0f);
                arrow.lineTo (x + 3.5f, y + size - 0.5f);
                arrow.lineTo (x + size - 1.0f, y + size - 1.0f);
                arrow.closeSubPath();
                g.setColour (m.colour);
                g.fillPath (arrow);
                g.setColour (ThemePalette::instance().app.tracks.laneBgDark);
                g.strokePath (arrow, juce::PathStrokeType (1.0f));
                const auto tag = juce::Rectangle<float> (x + size + 2.0f, y + size * 0.5f, area.getRight() - (x + size + 2.0f), 15.0f);
                g.setColour (m.colour);
                g.fillRoundedRectangle (tag, 3.0f);
                g.setColour (textOn (m.colour));
                g.drawText (m.label, tag.reduced (4.0f, 0.0f), juce::Justification::centredLeft, true);
                break;
            }
        }
    }
}
} // namespace Virodad::Arrangement
