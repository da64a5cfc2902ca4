/*
 * Edits a curve through four points in 0..1 coordinates and draws it with fading marks for played
 * notes. Mouse handlers find a point by its pixel position, change pointX and pointY, and report
 * through the callbacks; paint() builds the curve anew from the same arrays. Marks follow their
 * own path: addHit() stores one and starts the timer, tickHits() removes expired ones and stops
 * it, and paint() works out each fade from the mark's age. plotArea() is the shared mapping
 * between pixels and values, so drawing and hit-testing agree.
 */
#include "widgets/VelocityCurveEditor.h"

#include "Common/MonotoneCubic.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

// Being its own timer's owner, the editor gets no fade ticks while it is hidden.
VelocityCurveEditor::VelocityCurveEditor() : Virodad::UiClockedTimer (this, Virodad::UiClockedTimer::ownerBound) {}

void VelocityCurveEditor::addHit (float inputVelocity, juce::uint32 nowMs)
{
    recentHits.push_back ({juce::jlimit (0.0f, 1.0f, inputVelocity), nowMs});
    // New marks go to the back, so trimming from the front drops the oldest: a 25th mark pushes
    // out the first.
    if ((int) recentHits.size() > maxHits)
        recentHits.erase (recentHits.begin(), recentHits.end() - maxHits);
    if (!isTimerRunning())
        startTimerHz (45);
    repaint();
}

void VelocityCurveEditor::tickHits (juce::uint32 nowMs)
{
    // Unsigned subtraction keeps ages right when the millisecond counter wraps: played at
    // 4294967290 and checked at 10, a mark is 16 ms old. An age of 419 stays and 420 goes. A time
    // stamp later than nowMs gives a huge age and is removed.
    recentHits.erase (std::remove_if (recentHits.begin(), recentHits.end(),
                                      [nowMs] (const Hit& h) { return nowMs - h.playedAtMs > hitLifeMs; }),
                      recentHits.end());
    // Comes before the empty check so that the last mark is also wiped from the screen.
    repaint();
    if (recentHits.empty())
        stopTimer();
}

void VelocityCurveEditor::clearHits()
{
    recentHits.clear();
    stopTimer();
    repaint();
}

void VelocityCurveEditor::visibilityChanged()
{
    // Ticks are skipped while hidden, so marks left in the list would sit there with the timer
    // still running.
    if (!isVisible())
        clearHits();
}

juce::Rectangle<float> VelocityCurveEditor::plotArea() const
{
    const auto b = getLocalBounds().toFloat();
    // Leaves 8 pixels all round plus 14 more at the left and bottom for the numbers. An editor of
    // 200 by 120 gets a plot at (22, 8) of 170 by 90. The nested limits keep a tiny editor from
    // producing a negative size.
    return {b.getX() + 22.0f, b.getY() + 8.0f, juce::jmax (0.0f, juce::jmax (0.0f, b.getWidth() - 16.0f) - 14.0f),
            juce::jmax (0.0f, juce::jmax (0.0f, b.getHeight() - 16.0f) - 14.0f)};
}

juce::Point<float> VelocityCurveEditor::pointPosition (int i) const
{
    const auto p = plotArea();
    // Pixel y grows downwards, so values are measured up from the bottom edge.
    return {p.getX() + p.getWidth() * pointX[(size_t)i], p.getBottom() - p.getHeight() * pointY[(size_t)i]};
}

int VelocityCurveEditor::pointAt (juce::Point<float> p) const
{
    for (int i = 0; i < 4; ++i)
        if (pointPosition (i).getDistanceFrom (p) < 13.0f)
            return i;
    return -1;
}

void VelocityCurveEditor::mouseDown (const juce::MouseEvent& e)
{
    // Disabling is checked when a drag starts, so a drag already under way continues.
    if (!disabled)
        draggedPoint = pointAt (e.position);
}

void VelocityCurveEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedPoint < 0)
        return;
    const auto p = plotArea();
    const auto i = (size_t)draggedPoint;
    // The divisor is at least 1, which avoids dividing by zero when the plot has no height.
    pointY[i] = juce::jlimit (0.0f, 1.0f, (p.getBottom() - e.position.y) / juce::jmax (p.getHeight(), 1.0f));
    // The end points move vertically only, so the curve keeps spanning the full input range. It
    // also means i - 1 and i + 1 below stay inside the array. With the default points, point 1 can
    // move between 0.05 and about 0.617.
    if (draggedPoint == 1 || draggedPoint == 2)
    {
        const float x = (e.position.x - p.getX()) / juce::jmax (p.getWidth(), 1.0f);
        // Where the two bounds cross, the left one wins.
        pointX[i] = juce::jmax (pointX[i - 1] + 0.05f, juce::jmin (pointX[i + 1] - 0.05f, x));
    }
    repaint();
    if (onCurveChanged)
        onCurveChanged();
}

void VelocityCurveEditor::mouseUp (const juce::MouseEvent&)
{
    // Ignores releases that did not begin on a point. A press on a point without movement still
    // commits.
    if (draggedPoint < 0)
        return;
    draggedPoint = -1;
    if (onCurveCommitted)
        onCurveCommitted();
}

void VelocityCurveEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (disabled)
        return;
    // An inner point at x 0.4 gets y 0.4. A double-click elsewhere does this to all four points,
    // which straightens the curve but leaves their x positions alone.
    if (const int i = pointAt (e.position); i >= 0)
        pointY[(size_t)i] = pointX[(size_t)i];
    else
        pointY = pointX;
    repaint();
    if (onCurveChanged)
        onCurveChanged();
    if (onCurveCommitted)
        onCurveCommitted();
}

void VelocityCurveEditor::paintGrid (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const juce::Colour grid (0xff252528);
    // Labels use 0..127 while the plot spans 0..1, so 64 lies at about 0.504 of the width.
    const auto xOf = [plot] (int velocity) { return plot.getX() + plot.getWidth() * (float) velocity / 127.0f; };
    const auto yOf = [plot] (int velocity) { return plot.getBottom() - plot.getHeight() * (float) velocity / 127.0f; };
    const auto lines = [&] (std::initializer_list<int> velocities, juce::Colour colour)
    {
        g.setColour (colour);
        for (const int v : velocities)
        {
            g.drawVerticalLine ((int) xOf (v), plot.getY(), plot.getBottom());
            g.drawHorizontalLine ((int) yOf (v), plot.getX(), plot.getRight());
        }
    };
    lines ({16, 48, 80, 112}, grid.darker (0.45f));
    lines ({0, 32, 64, 96, 127}, grid);

    // Input velocities under the plot, output velocities left of it.
    g.setColour (juce::Colour (0xff606066));
    g.setFont (juce::Font (8.5f));
    const auto bounds = getLocalBounds().toFloat();
    const float boxWidth = juce::jmin (28.0f, bounds.getWidth()), boxHeight = juce::jmin (12.0f, bounds.getHeight());
    for (const int v : {0, 32, 64, 96, 127})
    {
        // Centred on its line but kept inside the editor: at a width of 200 the box for 127 would
        // start at 178 and is moved to 172, ending at the edge.
        const float left = juce::jlimit (bounds.getX(), juce::jmax (bounds.getX(), bounds.getRight() - boxWidth),
                                         xOf (v) - boxWidth / 2.0f);
        const float top = juce::jmin (plot.getBottom(), bounds.getBottom() - boxHeight);
        g.drawText (juce::String (v), juce::Rectangle<float> (left, top, boxWidth, boxHeight), juce::Justification::centred, false);
        // The zero at the shared corner is written once, under the plot.
        if (v > 0)
        {
            const float width = juce::jmin (19.0f, bounds.getWidth());
            g.drawText (juce::String (v), juce::Rectangle<float> (plot.getX() - width, yOf (v) - 6.0f, width, boxHeight),
                        juce::Justification::centredRight, false);
        }
    }
    const auto corners = plot.reduced (3.0f);
    g.drawText ("OUT", corners, juce::Justification::topLeft, false);
    g.drawText ("IN", corners, juce::Justification::bottomRight, false);
}

void VelocityCurveEditor::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    Virodad::fillThemedPanel (g, getLocalBounds().toFloat().reduced (1.0f), 4.0f, 1.0f, 1.0f, 1.0f, false);
    const auto plot = plotArea();
    paintGrid (g, plot);

    MonotoneCubic curve;
    // The line and the marks both read this one curve, so marks sit on the line even while a point
    // is being dragged.
    curve.build (pointX.data(), pointY.data(), 4);
    juce::Path line;
    for (int i = 0; i <= 96; ++i)
    {
        const float u = (float)i / 96.0f;
        const juce::Point<float> p (plot.getX() + plot.getWidth() * u, plot.getBottom() - plot.getHeight() * curve (u));
        if (i == 0)
            line.startNewSubPath (p);
        else
            line.lineTo (p);
    }
    // A copy is closed along the bottom edge; the original stays open so that the stroke below
    // follows the curve alone.
    auto fill = line;
    fill.lineTo (plot.getRight(), plot.getBottom());
    fill.lineTo (plot.getX(), plot.getBottom());
    fill.closeSubPath();

    const auto c = disabled ? juce::Colour (0xff4a4a52) : palette.accent.primary;
    const auto d = c.darker (0.3f);
    Virodad::fillPathWithPointGradient (g, fill, plot.getTopLeft(), plot.getBottomRight(), 0.5f, d);

    g.setColour (juce::Colour (0xff808080).withAlpha (0.3f));
    const float dashes[] = {3.0f, 4.0f};
    // The diagonal shows where output equals input.
    g.drawDashedLine ({plot.getX(), plot.getBottom(), plot.getRight(), plot.getY()}, dashes, 2, 1.0f);

    g.setColour (d);
    g.strokePath (line, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto now = juce::Time::getMillisecondCounter();
    for (const auto& hit : recentHits)
    {
        // Runs from 0 when played to 1 at 420 ms while the mark grows and fades. At 210 ms it is
        // 0.5, giving r 4.5, a halo 15.3 pixels wide at alpha 0.15 and a core 9 wide at 0.475.
        const float a = juce::jlimit (0.0f, 1.0f, (float)(juce::uint32)(now - hit.playedAtMs) / 420.0f);
        const juce::Point<float> p (plot.getX() + plot.getWidth() * hit.inputVelocity,
                                    plot.getBottom() - plot.getHeight() * curve (hit.inputVelocity));
        const float r = 3.0f * a + 3.0f;
        g.setColour (juce::Colours::white.withAlpha ((1.0f - a) * 0.3f));
        g.fillEllipse (juce::Rectangle<float> (3.4f * r, 3.4f * r).withCentre (p));
        g.setColour (juce::Colours::white.withAlpha ((1.0f - a) * 0.95f));
        g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (p));
    }

    // Drawn last so that the handles stay visible above marks. The ends are smaller and dark
    // inside, which sets them apart from the inner points that also move sideways.
    for (int i = 0; i < 4; ++i)
    {
        const bool inner = i == 1 || i == 2;
        const float r = inner ? 5.5f : 4.5f;
        const auto area = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (pointPosition (i));
        g.setColour (inner ? c : juce::Colour (0xff0a0a12));
        g.fillEllipse (area);
        g.setColour (c);
        g.drawEllipse (area, 2.0f);
    }
}
