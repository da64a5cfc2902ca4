/*
 * Turns a vertical drag into a row height. The press stores the start position and height, each
 * drag step works out the height from that start, and a changed result is stored and reported. The
 * owner sets the range and the current height through setLimits().
 */
#include "arrangement/view/TrackRowSplitter.h"

#include "theme/ThemePalette.h"

TrackRowSplitter::TrackRowSplitter (int row) : rowIndex (row)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    // It fills one line inside its bounds: no clip region needed per paint.
    setPaintingIsUnclipped (true);
}

// May run in the middle of a drag: the drag counts from heightAtDragStart, which this leaves
// alone.
void TrackRowSplitter::setLimits (int minimum, int maximum, int current)
{
    minHeight = minimum;
    maxHeight = maximum;
    currentHeight = current;
}

void TrackRowSplitter::mouseDown (const juce::MouseEvent& e)
{
    dragStartScreenY = e.getScreenY();
    heightAtDragStart = currentHeight;
}

void TrackRowSplitter::mouseDrag (const juce::MouseEvent& e)
{
    const int wanted = heightAtDragStart + (e.getScreenY() - dragStartScreenY);
    // From 80 with limits 45..400, 50 px upwards asks for 30 and gives 45. Equal limits such as
    // 20..20 pin the height.
    const int h = wanted < minHeight ? minHeight : std::min (wanted, maxHeight);
    if (h == currentHeight)
        return;
    currentHeight = h;
    if (onHeightDragged)
        onHeightDragged (rowIndex, h);
}

void TrackRowSplitter::paint (juce::Graphics& g)
{
    const auto c = ThemePalette::instance().app.splitter.background;
    // Darker by 0.65: every channel over 1.65, alpha kept.
    g.setColour (juce::Colour::fromFloatRGBA (c.getFloatRed() / 1.65f, c.getFloatGreen() / 1.65f,
                                              c.getFloatBlue() / 1.65f, c.getFloatAlpha()));
    g.fillRect (0, 0, getWidth(), 1);
}
