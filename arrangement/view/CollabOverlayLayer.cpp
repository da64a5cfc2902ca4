/*
 * Keeps the collaborators' cursors and locks plus the lane geometry, and turns them into a list of
 * marks that paint draws. Each setter stores its input and goes through update(), the one place
 * that lays the marks out, repaints them and shows or hides the layer. paint reads only the
 * finished marks, so changed input has no effect on screen until update() has run.
 */
#include "arrangement/view/CollabOverlayLayer.h"

#include "theme/ThemePalette.h"
#include "theme/Typefaces.h"

namespace Virodad::Arrangement
{
namespace
{
void repaintMarks (juce::Component& c, const std::vector<OverlayMark>& marks)
{
    // The 2 px margin catches soft edges that spill over the whole-pixel area.
    for (const auto& m : marks)
        c.repaint (m.area.expanded (2));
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
    // An unchanged list stops here, so repeated identical updates cause no layout or repaint.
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
    // The geometry is stored even when there is nothing to draw, so the next list that arrives is
    // placed with current rows and zoom.
    if (!cursors.empty() || !locks.empty())
        update();
}

void CollabOverlayLayer::update()
{
    // The old areas must be invalidated before the list is replaced, or marks that moved would
    // leave their old image behind. The new areas follow once they are known.
    repaintMarks (*this, marks);
    marks = layoutOverlayMarks (cursors, locks, geometry, labelFont());
    repaintMarks (*this, marks);
    // Visibility follows the marks, not the input lists: locks that all lie on hidden rows leave
    // the layer hidden.
    setVisible (!marks.empty());
}

void CollabOverlayLayer::paint (juce::Graphics& g)
{
    g.setFont (labelFont());
    for (const auto& m : marks)
    {
        const auto area = m.area.toFloat();
        switch (m.kind)
        {
            case OverlayMark::Kind::clipLock:
            {
                // A tint over the clip and a padlock badge at its top left; the user's own dimmed.
                const float x = m.x, y = area.getY();
                // The left edge keeps the exact beat position while the right edge comes from the
                // rounded-out area. A clip from 10.4 to 30.4 is tinted from 10.4 to 31.
                const float width = std::max (2.0f, area.getRight() - x);
                g.setColour (m.colour.withAlpha (m.dimmed ? 0.06f : 0.12f));
                g.fillRect (juce::Rectangle<float> (x, y, width, area.getHeight()));
                const float alpha = m.dimmed ? 0.5f : 1.0f;
                g.setColour (m.colour.withAlpha (alpha));
                g.fillRect (juce::Rectangle<float> (x + 3.0f, y + 3.0f, 16.0f, 16.0f));
                g.setColour (juce::Colours::white.withAlpha (alpha));
                g.drawRoundedRectangle ({x + 8.0f, y + 7.0f, 6.0f, 6.5f}, 2.5f, 1.1f);
                g.fillRoundedRectangle ({x + 7.0f, y + 10.5f, 8.0f, 5.5f}, 1.0f);
                break;
            }
            case OverlayMark::Kind::playhead:
                g.setColour (m.colour.withAlpha (0.5f));
                g.fillRect (juce::Rectangle<float> (m.x, area.getY(), 1.5f, area.getHeight()));
                break;
            case OverlayMark::Kind::cursor:
            {
                // The layout starts a cursor's area 1 px below the row's top, so subtracting 1
                // gives the row's top again: an area at 95 belongs to a row at 94.
                const float x = m.x, y = (float) m.area.getY() - 1.0f;
                juce::Path flag;
                flag.addTriangle (x, y + 2.0f, x + 7.0f, y + 2.0f, x, y + 11.0f);
                g.setColour (m.colour);
                g.fillPath (flag);
                // A 30 px name gives a 38 px tag ending at x + 44, the right edge the layout
                // measured with the same font.
                const juce::Rectangle<float> tag (x + 6.0f, y + 1.0f, labelFont().getStringWidthFloat (m.label) + 8.0f, 13.0f);
                g.fillRoundedRectangle (tag, 2.0f);
                g.setColour (juce::Colours::white);
                g.drawText (m.label, tag, juce::Justification::centred, false);
                break;
            }
        }
    }
}

juce::Font CollabOverlayLayer::labelFont()
{
    return juce::Font (10.0f);
}
} // namespace Virodad::Arrangement
