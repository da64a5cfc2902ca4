/*
 * Draws the five sub-bass waveforms and lets the user choose one, either by stepping through them
 * in a bar or by clicking a cell in a grid. Both components take their names and shapes from the
 * same two free functions, so an index means the same waveform in each. In the bar, clicks and
 * wheel movements end in stepTo, which stores the index, repaints and then reports through
 * onChange. The grid keeps no choice of its own: it hands the clicked index to onPick and closes
 * its call-out box.
 */
#include "instrumentpanels/sub/SubWaveformSelector.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/SelectorComponentBase.h"

#include <cmath>

// An index outside 0 to 4 gives "?" instead of a read past the table. The table order has to match
// the cases of buildSubWaveformIcon.
juce::String subWaveformName (int index)
{
    static const char* const names[] = {"SINE", "SQUARE", "OCT DOWN", "SUB SQ", "SAW"};
    return index >= 0 && index < 5 ? juce::String (names[index]) : juce::String ("?");
}

// Appends to the path without clearing it. Y grows downwards, so cy - A is a crest and cy + A a
// trough. The shapes span 96% of the area's width and at most 84% of its height.
void buildSubWaveformIcon (juce::Path& path, int index, juce::Rectangle<float> area)
{
    const float A = 0.42f * area.getHeight(), F = 0.48f * area.getWidth();
    const float cx = area.getCentreX(), cy = area.getCentreY(), x0 = cx - F, x1 = cx + F;
    // About one segment per pixel of width. The minimum of two keeps the divisor in the sine loop
    // above zero for a very narrow area.
    const int n = juce::jmax (2, (int) area.getWidth());
    auto sine = [&] (float cycles) {
        for (int i = 0; i <= n; ++i)
        {
            const float t = (float) i / (float) n;
            const juce::Point<float> p (x0 + 2.0f * F * t, cy - A * std::sin (juce::MathConstants<float>::twoPi * cycles * t));
            if (i == 0)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
        }
    };
    switch (index)
    {
        case 0: sine (1.0f); break;
        case 1:
            path.startNewSubPath (x0, cy - A);
            path.lineTo (cx, cy - A);
            path.lineTo (cx, cy + A);
            path.lineTo (x1, cy + A);
            break;
        // Half a cycle over the same width, which is what one octave below case 0 looks like.
        case 2: sine (0.5f); break;
        // Only the upper half of a square wave is drawn: at half the frequency of case 1, its
        // first half fills the whole width.
        case 3:
            path.startNewSubPath (x0, cy - A);
            path.lineTo (x1, cy - A);
            break;
        case 4:
            path.startNewSubPath (x0, cy + A);
            path.lineTo (x1, cy - A);
            path.lineTo (x1, cy + A);
            break;
        default:
            path.startNewSubPath (x0, cy);
            path.lineTo (x1, cy);
            break;
    }
}

// The shared end of stepNext and stepPrevious, which wrap around before they call it: from 4 the
// next is (4 + 1) % 5 = 0, from 0 the previous is (0 + 4) % 5 = 4.
void SubWaveformSelectorBar::stepTo (int index)
{
    index = juce::jlimit (0, 4, index);
    if (index == waveform)
        return;
    waveform = index;
    repaint();
    // The callback is copied first, so the function being run stays alive even if the handler
    // replaces onChange.
    if (auto callback = onChange)
        callback();
}

void SubWaveformSelectorBar::setWaveform (int index)
{
    index = juce::jlimit (0, 4, index);
    if (index == waveform)
        return;
    waveform = index;
    repaint();
}

// Returns 0 for the left arrow, 1 for the centre and 2 for the right arrow. On a bar narrower than
// two zones the left zone wins where they overlap, because it is tested first.
int SubWaveformSelectorBar::zoneAt (float x) const
{
    return x < (float) zoneWidth ? 0 : x > (float) (getWidth() - zoneWidth) ? 2 : 1;
}

void SubWaveformSelectorBar::mouseMove (const juce::MouseEvent& e)
{
    const int zone = zoneAt (e.position.x);
    if (zone != hoveredZone)
    {
        hoveredZone = zone;
        repaint();
    }
}

void SubWaveformSelectorBar::mouseExit (const juce::MouseEvent&)
{
    if (hoveredZone != -1)
    {
        hoveredZone = -1;
        repaint();
    }
}

void SubWaveformSelectorBar::mouseDown (const juce::MouseEvent& e)
{
    const int zone = zoneAt (e.position.x);
    if (zone == 0)
        stepPrevious();
    else if (zone == 2)
        stepNext();
    else if (auto callback = onOpenPicker)
        callback();
}

void SubWaveformSelectorBar::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY > 0.0f)
        stepNext();
    else
        stepPrevious();
}

void SubWaveformSelectorBar::paintContent (juce::Graphics& g)
{
    const auto accent = ThemePalette::instance().accent.primary;
    auto b = getLocalBounds().toFloat().reduced (0.5f);
    auto rest = b;
    const auto left = rest.removeFromLeft (juce::jmin (rest.getWidth(), 18.0f));
    const auto right = rest.removeFromRight (juce::jmin (rest.getWidth(), 18.0f));
    const auto centre = rest;
    Virodad::fillThemedPanel (g, b, 3.0f);
    if (hoveredZone >= 0)
    {
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRoundedRectangle ((hoveredZone == 0 ? left : hoveredZone == 2 ? right : centre).reduced (0.5f), 2.0f);
    }
    const auto area = centre.reduced (3.0f);
    if (area.getWidth() > 4.0f && area.getHeight() > 4.0f)
    {
        juce::Path icon;
        buildSubWaveformIcon (icon, waveform, area);
        // The fill needs a closed shape, so a copy is led back along the centre line; the strokes
        // below use the open original and show no closing edge.
        auto filled = icon;
        filled.lineTo (area.getRight() - 0.02f * area.getWidth(), area.getCentreY());
        filled.lineTo (area.getX() + 0.02f * area.getWidth(), area.getCentreY());
        filled.closeSubPath();
        g.setColour (accent.withAlpha (0.1f));
        g.fillPath (filled);
        g.setColour (accent.withAlpha (0.22f));
        g.strokePath (icon, juce::PathStrokeType (2.0f));
        g.setColour (accent.brighter (0.25f));
        g.strokePath (icon, juce::PathStrokeType (1.0f));
        g.setColour (juce::Colours::white.withAlpha (0.45f));
        g.setFont (9.5f);
        g.drawText (subWaveformName (waveform), area, juce::Justification::bottomRight, false);
    }
    auto arrow = [&] (juce::Rectangle<float> zone, bool pointsLeft, bool hovered) {
        // The triangle is 7 pixels across and would spill out of a narrower zone.
        if (zone.getWidth() < 7.0f)
            return;
        const auto c = zone.getCentre();
        juce::Path p;
        // The sign of d mirrors the triangle: the tip lies at c.x + d and the base at c.x - d.
        const float d = pointsLeft ? -3.5f : 3.5f;
        p.addTriangle (c.x + d, c.y, c.x - d, c.y - 3.5f, c.x - d, c.y + 3.5f);
        g.setColour (juce::Colours::white.withAlpha (hovered ? 0.75f : 0.28f));
        g.fillPath (p);
    };
    arrow (left, true, hoveredZone == 0);
    arrow (right, false, hoveredZone == 2);
}

// Maps a point to a waveform index, or -1 outside the cells. With cells of 72 by 52, (80, 60) is
// column 1, row 1 and gives 4; (150, 60) would be 5, the empty sixth cell, and gives -1.
int SubWaveformPickerPopup::cellAt (juce::Point<float> p) const
{
    // The casts below round towards zero, so without this test a point just left of or above the
    // grid would count as the first column or row.
    if (p.x < 0.0f || p.y < 0.0f)
        return -1;
    const int column = (int) (p.x / (float) cellWidth), row = (int) (p.y / (float) cellHeight);
    const int index = column + 3 * row;
    // The column needs its own test: column 3 in row 0 would otherwise pass as index 3, the first
    // cell of the second row.
    return column <= 2 && row <= 1 && index <= 4 ? index : -1;
}

void SubWaveformPickerPopup::mouseMove (const juce::MouseEvent& e)
{
    const int cell = cellAt (e.position);
    if (cell != hoveredCell)
    {
        hoveredCell = cell;
        repaint();
    }
}

void SubWaveformPickerPopup::mouseExit (const juce::MouseEvent&)
{
    if (hoveredCell != -1)
    {
        hoveredCell = -1;
        repaint();
    }
}

void SubWaveformPickerPopup::mouseDown (const juce::MouseEvent& e)
{
    const int cell = cellAt (e.position);
    if (cell < 0)
        return;
    // The choice is reported before the box is dismissed, while this component still exists.
    if (onPick)
        onPick (cell);
    dismissEnclosingCallOutBox (this);
}

void SubWaveformPickerPopup::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    g.fillAll (palette.rack.top.withSaturation (0.0f));
    for (int i = 0; i < 5; ++i)
    {
        // The same three-column arrangement that cellAt inverts; change both together or clicks
        // will land on the wrong waveform.
        const float x = (float) (cellWidth * (i % 3)), y = (float) (cellHeight * (i / 3));
        const juce::Rectangle<float> box (x + 1.0f, y + 1.0f, 70.0f, 50.0f);
        const bool isSelected = i == selected;
        juce::Colour outline = palette.border.panel.withAlpha (0.7f);
        if (isSelected)
        {
            g.setColour (palette.accent.primary.withSaturation (0.0f).brighter (0.15f).withAlpha (0.9f));
            g.fillRoundedRectangle (box, 3.0f);
            outline = palette.border.panel.brighter (0.3f);
        }
        else if (i == hoveredCell)
        {
            g.setColour (juce::Colours::white.withAlpha (0.07f));
            g.fillRoundedRectangle (box, 3.0f);
        }
        g.setColour (outline);
        g.drawRoundedRectangle (box, 3.0f, 0.7f);
        const auto ink = isSelected ? palette.text.bright : palette.text.label.brighter (0.15f);
        juce::Path icon;
        buildSubWaveformIcon (icon, i, {x + 6.0f, y + 6.0f, 60.0f, 40.0f});
        g.setColour (ink);
        g.strokePath (icon, juce::PathStrokeType (1.0f));
        g.setColour (ink.withAlpha (isSelected ? 0.9f : 0.8f));
        g.setFont (8.5f);
        g.drawText (subWaveformName (i), juce::Rectangle<float> (x + 4.0f, y + 3.0f, 64.0f, 46.0f),
                    juce::Justification::bottomRight, false);
    }
}

