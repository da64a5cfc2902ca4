/*
 * Shows a selector's current position as a small line picture and steps through the positions by
 * mouse or wheel. The pictures sit in a table built once, as points or segments in a 0..1 square;
 * buildPicturePath scales one row to a rectangle and paintContent strokes, fills or dashes it.
 * Position changes from clicks, the wheel and setPosition all end in store, which repaints and
 * notifies when the value really differs.
 */
#include "instrumentpanels/zezarezozo/ZezarEzozoWaveSelector.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <array>
#include <cmath>

namespace Virodad::ZezarEzozo
{
namespace
{
using Points = std::vector<juce::Point<float>>;
using Segments = std::vector<PictureRow::Segment>;

// A pwm row is drawn as a dashed line, so it drops the fill whatever the caller asks for.
PictureRow pointRow (Points points, bool pwm = false, bool filled = true)
{
    PictureRow row;
    row.points = std::move (points);
    row.pwm = pwm;
    row.filled = filled && !pwm;
    return row;
}

PictureRow segmentRow (Segments segments)
{
    PictureRow row;
    row.segments = std::move (segments);
    return row;
}

Picture rowsPicture (std::vector<PictureRow> rows, bool velocity = false, juce::String corner = {})
{
    Picture p;
    p.rows = std::move (rows);
    p.velocity = velocity;
    p.cornerCaption = std::move (corner);
    return p;
}

Picture offPicture()
{
    Picture p;
    p.off = true;
    return p;
}

// Widths are fractions of the picture's width, so a row's segments should add up to 1 to reach the
// right edge.
constexpr PictureRow::Segment L (float w) { return {w, false}; }
constexpr PictureRow::Segment H (float w) { return {w, true}; }

using Table = std::array<std::vector<Picture>, 7>;

// Indexed by kind, then position. Each list's length has to agree with positionsForKind: with too
// few pictures the last one would repeat, with too many the extra ones could not be selected.
Table makeTable()
{
    const Points ramp {{0, 0}, {1, 1}, {1, 0}};
    const Points saw2 {{0, 0}, {0.34f, 0}, {0.34f, 0.34f}, {0.5f, 0.5f}, {0.5f, 0}, {0.62f, 0}, {0.62f, 0.62f}, {1, 1}, {1, 0}};
    const Points saw4 {{0, 0}, {0.3f, 0}, {0.32f, 0.36f}, {0.34f, 0}, {0.42f, 0}, {0.44f, 0.47f}, {0.46f, 0}, {0.54f, 0},
                       {0.56f, 0.58f}, {0.58f, 0}, {0.66f, 0}, {0.68f, 0.69f}, {0.7f, 0}, {0.78f, 0}, {0.8f, 0.8f},
                       {0.82f, 0}, {0.9f, 0}, {0.92f, 0.91f}, {0.94f, 0}, {0.98f, 0}, {1, 1}, {1, 0}};
    const Points saw5 {{0, 0}, {0.36f, 0}, {0.39f, 0.62f}, {0.42f, 0}, {0.66f, 0}, {0.69f, 0.84f}, {0.72f, 0}, {0.96f, 0},
                       {0.99f, 1}, {1, 0}};
    const Points envelope {{0, 0}, {0.12f, 1}, {0.34f, 0.62f}, {0.7f, 0.54f}, {0.94f, 0}, {1, 0}};
    const Points inverted {{0, 1}, {0.12f, 0}, {0.34f, 0.38f}, {0.7f, 0.46f}, {0.94f, 1}, {1, 1}};
    const Points gate {{0, 0}, {0.06f, 0}, {0.06f, 1}, {0.8f, 1}, {0.8f, 0}, {1, 0}};
    const float noiseY[] = {0.15f, 0.62f, 0.28f, 0.85f, 0.1f, 0.48f, 0.9f, 0.35f, 0.7f, 0.05f, 0.55f, 0.95f, 0.25f,
                            0.65f, 0.15f, 0.8f, 0.4f, 0.98f, 0.2f, 0.58f, 0.08f, 0.75f, 0.3f, 0.88f, 0.45f, 0.12f};
    Points noise;
    // 26 points spaced 0.04 apart run from x = 0 to x = 1; a change to the number of heights needs
    // a new count and spacing.
    for (int i = 0; i < 26; ++i)
        noise.push_back ({(float) i * 0.04f, noiseY[i]});

    // Half the width low, then six twelfths alternating from high to low, which adds up to 1.
    Segments sub3 {L (0.5f)};
    for (int i = 0; i < 6; ++i)
        sub3.push_back ({1.0f / 12.0f, i % 2 == 0});

    Table t;
    t[0] = {offPicture(), rowsPicture ({pointRow (ramp)}), rowsPicture ({pointRow (saw2)}),
            rowsPicture ({pointRow (saw2), pointRow (ramp, true)}), rowsPicture ({pointRow (saw4)}),
            rowsPicture ({pointRow (saw5)})};
    // The last picture mixes solid edges with two dashed outlines rising at 0.5 and 0.75. Its
    // solid rows are unfilled, because closing the lone right edge to the bottom left corner would
    // tint a triangle across the whole picture.
    t[1] = {offPicture(), rowsPicture ({segmentRow ({L (0.5f), H (0.5f)})}),
            rowsPicture ({segmentRow ({L (0.75f), H (0.25f)})}),
            rowsPicture ({pointRow ({{0, 1}, {0, 0}, {0.5f, 0}}, false, false), pointRow ({{1, 1}, {1, 0}}, false, false),
                          pointRow ({{0.5f, 0}, {0.5f, 1}, {1, 1}}, true),
                          pointRow ({{0.5f, 0}, {0.75f, 0}, {0.75f, 1}, {1, 1}}, true)})};
    t[2] = {rowsPicture ({segmentRow ({L (0.5f), H (0.5f)})}), rowsPicture ({segmentRow ({L (0.75f), H (0.25f)})}),
            rowsPicture ({segmentRow ({L (0.5f), H (1.0f / 6), L (1.0f / 6), H (1.0f / 6)})}),
            rowsPicture ({segmentRow (sub3)}), rowsPicture ({segmentRow ({L (0.5f), H (0.5f)})}, false, "-2"),
            rowsPicture ({segmentRow ({L (0.75f), H (0.25f)})}, false, "-2")};
    t[3] = {rowsPicture ({pointRow (noise)})};
    t[4] = {rowsPicture ({pointRow (envelope)}), rowsPicture ({pointRow (inverted)}),
            rowsPicture ({pointRow (envelope)}, true), rowsPicture ({pointRow (inverted)}, true)};
    // It has no rows; the centre caption is painted in place of a waveform.
    Picture velocityOnly;
    velocityOnly.centreCaption = "VEL";
    t[5] = {rowsPicture ({pointRow (envelope)}), rowsPicture ({pointRow (inverted)}),
            rowsPicture ({pointRow (envelope)}, true), velocityOnly};
    t[6] = {rowsPicture ({pointRow (envelope)}), rowsPicture ({pointRow (gate)}), rowsPicture ({pointRow (envelope)}, true),
            rowsPicture ({pointRow (gate)}, true)};
    return t;
}

const Table& pictures()
{
    // Built on the first call and kept until the program ends, so the references pictureFor hands
    // out stay valid.
    static const Table table = makeTable();
    return table;
}

int tableKind (int kind) noexcept { return kind >= 0 && kind <= 6 ? kind : 2; }

void drawArrow (juce::Graphics& g, juce::Rectangle<float> zone, float midY, bool left, bool hovered)
{
    // A narrow selector can leave the right zone without any width, and then no arrow is drawn
    // there.
    if (zone.getWidth() <= 0.0f)
        return;
    const float cx = zone.getCentreX();
    juce::Path p;
    if (left)
        p.addTriangle (cx - 3.5f, midY, cx + 3.5f, midY - 3.5f, cx + 3.5f, midY + 3.5f);
    else
        p.addTriangle (cx + 3.5f, midY, cx - 3.5f, midY - 3.5f, cx - 3.5f, midY + 3.5f);
    g.setColour (juce::Colours::white.withAlpha (hovered ? 0.75f : 0.28f));
    g.fillPath (p);
}
} // namespace

int positionsForKind (int kind) noexcept
{
    switch (kind)
    {
        case 0:
        case 2: return 6;
        case 3: return 1;
        default: return 4;
    }
}

const Picture& pictureFor (int kind, int position)
{
    const auto& list = pictures()[(size_t) tableKind (kind)];
    // No list is empty, so the upper limit is at least 0 and the index is valid for any position,
    // negative ones included.
    return list[(size_t) juce::jlimit (0, (int) list.size() - 1, position)];
}

bool pictureUsesPwm (int kind, int position)
{
    for (const auto& row : pictureFor (kind, position).rows)
        if (row.pwm)
            return true;
    return false;
}

juce::Path buildPicturePath (int kind, int position, juce::Rectangle<float> area, int rowIndex)
{
    juce::Path path;
    const auto& rows = pictureFor (kind, position).rows;
    // Top and bottom are each moved in by one pixel, so an area under 2 pixels high would turn the
    // picture upside down. Callers get an empty path for that and for a row that does not exist.
    if (area.getWidth() < 2.0f || area.getHeight() < 2.0f || rowIndex < 0 || rowIndex >= (int) rows.size())
        return path;
    const auto& row = rows[(size_t) rowIndex];
    const float left = area.getX(), width = area.getWidth();
    const float top = area.getY() + 1.0f, bottom = area.getBottom() - 1.0f;
    if (!row.points.empty())
    {
        // Screen y grows downwards, so y = 0 maps to the bottom and y = 1 to the top. With top 11
        // and bottom 41, y = 0.5 lands on 26.
        auto map = [&] (juce::Point<float> p) { return juce::Point<float> (left + p.x * width, bottom + p.y * (top - bottom)); };
        path.startNewSubPath (map (row.points.front()));
        for (size_t i = 1; i < row.points.size(); ++i)
            path.lineTo (map (row.points[i]));
        return path;
    }
    // The segment path opens with a falling edge at the left, then draws an upright line just
    // where the level changes. Low 0.75 and high 0.25 over 100 pixels go down at 0, along to 75,
    // up, along to 100 and down again.
    float x = left, current = bottom;
    path.startNewSubPath (left, top);
    path.lineTo (left, bottom);
    for (const auto& s : row.segments)
    {
        const float levelY = s.high ? top : bottom;
        // Exact comparison of floats works here because both values are plain copies of top or
        // bottom.
        if (levelY != current)
        {
            path.lineTo (x, levelY);
            current = levelY;
        }
        x += s.width * width;
        path.lineTo (x, current);
    }
    // A row that ends high falls back to the baseline, which completes the last pulse.
    if (current == top)
        path.lineTo (x, bottom);
    return path;
}

WaveSelector::WaveSelector (int selectorKind) : kind (selectorKind), accentColour (ThemePalette::instance().accent.primary) {}

void WaveSelector::setTitle (const juce::String& text)
{
    if (text == title)
        return;
    title = text;
    repaint();
}

void WaveSelector::setValueText (const juce::String& text)
{
    if (text == valueText)
        return;
    valueText = text;
    repaint();
}

// Out of range positions are limited, not wrapped. With notify false the picture changes but
// onChange stays silent, so a caller can show a value without being called back.
void WaveSelector::setPosition (int newPosition, bool notify)
{
    store (juce::jlimit (0, positionsForKind (kind) - 1, newPosition), notify);
}

void WaveSelector::step (int delta)
{
    const int count = positionsForKind (kind);
    // The % of a negative number is negative or zero in C++, hence the added count: stepping by -1
    // from 0 with six positions gives -1, then 5. With a single position the result is 0 again and
    // store does nothing.
    const int wrapped = ((position + delta) % count + count) % count;
    store (juce::jlimit (0, count - 1, wrapped), true);
}

void WaveSelector::store (int newPosition, bool notify)
{
    // This also ends the recursion when an onChange handler sets the same position again.
    if (newPosition == position)
        return;
    // Stored before the callback runs, so a handler that calls getPosition reads the new value.
    position = newPosition;
    repaint();
    if (notify && onChange)
        onChange (position);
}

void WaveSelector::setLevel (float newLevel)
{
    newLevel = juce::jlimit (0.0f, 1.0f, newLevel);
    // Skips the repaint when a caller sends the same level repeatedly.
    if (juce::approximatelyEqual (newLevel, level))
        return;
    level = newLevel;
    repaint();
}

void WaveSelector::mouseMove (const juce::MouseEvent& e)
{
    // Regions are 0 for the left arrow, 1 for the picture and 2 for the right arrow, the same
    // order as the zones in paintContent. The mouse margins are 22 pixels, a little wider than the
    // painted arrow zones of at most 18.
    const int region = e.x < arrowHitWidth ? 0 : (e.x > getWidth() - arrowHitWidth ? 2 : 1);
    if (region == hoverRegion)
        return;
    hoverRegion = region;
    repaint();
}

void WaveSelector::mouseExit (const juce::MouseEvent&)
{
    if (hoverRegion < 0)
        return;
    // -1 stands for no hover, so neither a zone highlight nor a bright arrow is painted.
    hoverRegion = -1;
    repaint();
}

void WaveSelector::mouseDown (const juce::MouseEvent& e)
{
    // A click on the picture itself steps forward, like the right arrow.
    step (e.x < arrowHitWidth ? -1 : 1);
}

void WaveSelector::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    step (wheel.deltaY > 0.0f ? 1 : -1);
}

void WaveSelector::lookAndFeelChanged()
{
    const auto colour = ThemePalette::instance().accent.primary;
    // The accent is cached so that a look and feel change which keeps the same colour costs no
    // repaint.
    if (colour == accentColour)
        return;
    accentColour = colour;
    repaint();
}

void WaveSelector::paintContent (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float x0 = bounds.getX() + 0.5f, y0 = bounds.getY() + 0.5f;
    const float width = juce::jmax (bounds.getWidth() - 1.0f, 0.0f), height = juce::jmax (bounds.getHeight() - 1.0f, 0.0f);
    if (width < 8.0f || height < 8.0f)
        return;
    juce::Rectangle<float> area (x0, y0, width, height);
    // The arrows take their space first, the left one before the right: a width of 30 gives 18, 12
    // and nothing for the picture, which the size test below then leaves out.
    const float leftWidth = juce::jmin (width, 18.0f);
    const float rightWidth = juce::jmin (width - leftWidth, 18.0f);
    const juce::Rectangle<float> zones[3] = {{x0, y0, leftWidth, height},
                                             {x0 + leftWidth, y0, width - leftWidth - rightWidth, height},
                                             {x0 + width - rightWidth, y0, rightWidth, height}};
    fillThemedPanel (g, area, 3.0f);
    if (hoverRegion >= 0 && hoverRegion <= 2)
    {
        const auto& z = zones[hoverRegion];
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRoundedRectangle (z.getX(), y0 + 0.5f, z.getWidth(), height - 1.0f, 2.0f);
    }
    const auto pictureArea = zones[1].reduced (3.0f);
    if (pictureArea.getWidth() > 4.0f && pictureArea.getHeight() > 4.0f)
    {
        const auto& picture = pictureFor (kind, position);
        const auto bright = accentColour.brighter (0.25f);
        if (picture.off)
        {
            g.setColour (juce::Colours::white.withAlpha (0.35f));
            g.setFont (juce::Font (11.0f));
            g.drawText ("Off", pictureArea, juce::Justification::centred, false);
        }
        else if (picture.centreCaption.isNotEmpty())
        {
            g.setColour (bright);
            g.setFont (juce::Font (12.0f, juce::Font::bold));
            g.drawText (picture.centreCaption, pictureArea, juce::Justification::centred, false);
        }
        else
        {
            auto rowArea = pictureArea;
            // The level lowers the top edge while the baseline stays put: 40 pixels at level 0.25
            // become the lowest 10. The floor of 2 pixels matches the smallest height
            // buildPicturePath draws.
            if (level < 1.0f)
                rowArea = rowArea.withTop (rowArea.getBottom() - juce::jmax (rowArea.getHeight() * level, 2.0f));
            for (int r = 0; r < (int) picture.rows.size(); ++r)
            {
                const auto& row = picture.rows[(size_t) r];
                auto path = buildPicturePath (kind, position, rowArea, r);
                if (row.pwm)
                {
                    juce::Path dashed;
                    const float dashes[] = {3.0f, 3.0f};
                    // The result is the outline of the dashes, so it is filled, not stroked.
                    juce::PathStrokeType (1.0f).createDashedStroke (dashed, path, dashes, 2);
                    g.setColour (accentColour.withAlpha (0.6f));
                    g.fillPath (dashed);
                    continue;
                }
                if (row.filled)
                {
                    // The fill works on a copy that runs down to both bottom corners; closing the
                    // path itself would make the stroke draw the baseline and sides too.
                    auto closed = path;
                    closed.lineTo (rowArea.getRight(), rowArea.getBottom());
                    closed.lineTo (rowArea.getX(), rowArea.getBottom());
                    closed.closeSubPath();
                    g.setColour (accentColour.withAlpha (0.1f));
                    g.fillPath (closed);
                }
                // A wide faint stroke under the thin bright one gives the line a soft glow.
                g.setColour (accentColour.withAlpha (0.22f));
                g.strokePath (path, juce::PathStrokeType (2.0f));
                g.setColour (bright);
                g.strokePath (path, juce::PathStrokeType (1.0f));
            }
        }
        g.setFont (juce::Font (9.5f));
        g.setColour (juce::Colours::white.withAlpha (0.45f));
        g.drawText (title, pictureArea, juce::Justification::bottomRight, false);
        if (picture.velocity)
            g.drawText ("VEL", pictureArea, juce::Justification::topRight, false);
        // Kind 3 has one position, so a number would tell nothing. Elsewhere position 3 reads "03"
        // unless a value text was set.
        if (kind != 3)
            g.drawText (valueText.isNotEmpty() ? valueText : juce::String (position).paddedLeft ('0', 2), pictureArea,
                        juce::Justification::topLeft, false);
        // Moved down 11 pixels to sit below the value text in the same corner.
        if (picture.cornerCaption.isNotEmpty())
            g.drawText (picture.cornerCaption, pictureArea.translated (0.0f, 11.0f), juce::Justification::topLeft, false);
    }
    const float midY = area.getCentreY();
    drawArrow (g, zones[0], midY, true, hoverRegion == 0);
    drawArrow (g, zones[2], midY, false, hoverRegion == 2);
}
} // namespace Virodad::ZezarEzozo
