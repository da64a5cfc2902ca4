#include "effecteditors/MidiRecorderNoteView.h"

#include "theme/ThemePalette.h"

#include <cmath>

namespace
{
bool sameDouble (double a, double b) noexcept
{
    return a == b || std::abs (a - b) <= std::numeric_limits<double>::epsilon() * std::max (std::abs (a), std::abs (b));
}

bool isBlackKey (int note) noexcept
{
    const int pc = note % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}
} // namespace

MidiRecorderNoteView::MidiRecorderNoteView() : take (std::make_shared<const Virodad::MidiRecorder::Take>()) {}

void MidiRecorderNoteView::setTake (Virodad::MidiRecorder::SharedTake next)
{
    if (next == nullptr)
        next = std::make_shared<const Virodad::MidiRecorder::Take>();
    const bool wasEmpty = take->empty();
    take = std::move (next);
    takeEnd = Virodad::MidiRecorder::takeEndBeat (*take);
    if (wasEmpty && !take->empty())
        autoFit = true;
    if (autoFit)
    {
        if (recording)
            fitNoteRange();
        else
            fitAll();
    }
    repaint();
}

void MidiRecorderNoteView::setRecording (bool shouldRecord)
{
    if (recording == shouldRecord)
        return;
    recording = shouldRecord;
    autoFit = true;
    if (recording)
    {
        fitNoteRange();
        horizontalZoom = std::max (1.0e-3, (getWidth() - keyboardWidth) / 800.0);
        scroll.x = 0.0;
        clampScroll();
    }
    else
    {
        fitAll();
    }
    repaint();
}

void MidiRecorderNoteView::setCursorBeat (double beat)
{
    if (sameDouble (beat, cursorBeat))
        return;
    cursorBeat = beat;
    if (recording && autoFit && beat >= 0.0)
        keepCursorInView();
    repaint();
}

void MidiRecorderNoteView::setLoopEndBeat (double beat)
{
    if (sameDouble (beat, loopEndBeat))
        return;
    loopEndBeat = beat;
    repaint();
}

void MidiRecorderNoteView::setFaded (bool shouldFade)
{
    if (faded != shouldFade)
    {
        faded = shouldFade;
        repaint();
    }
}

void MidiRecorderNoteView::setNoteColour (juce::uint32 argb)
{
    if (noteColour.getARGB() != argb)
    {
        noteColour = juce::Colour (argb);
        repaint();
    }
}

void MidiRecorderNoteView::setPlaceholderText (const juce::String& text)
{
    if (placeholderText != text)
    {
        placeholderText = text;
        if (take->empty())
            repaint();
    }
}

void MidiRecorderNoteView::setStatusText (const juce::String& text)
{
    if (statusText == text)
        return;
    // Only the label's old and new boxes change.
    const auto area = statusBox (statusText).getUnion (statusBox (text));
    statusText = text;
    repaint (area);
}

double MidiRecorderNoteView::getVisibleBeats() const noexcept
{
    return std::max (0, getWidth() - keyboardWidth) / std::max (pixelsPerBeat(), 1.0e-9);
}

double MidiRecorderNoteView::getStartBeat() const noexcept { return scroll.x / std::max (pixelsPerBeat(), 1.0e-9); }

void MidiRecorderNoteView::fitNoteRange()
{
    if (getHeight() <= 0)
        return;
    int low = 60, high = 72;
    Virodad::MidiRecorder::noteRange (*take, low, high);
    low = std::max (low - 1, 0);
    high = std::min (high + 1, 127);
    if (high - low < 17)
    {
        low -= (17 - (high - low)) / 2;
        high = low + 17;
    }
    fittedLow = low;
    fittedHigh = high;
    const int rows = std::min (high - low + 1, 128);
    verticalZoom = getHeight() / (rows * 8.0);
    const int middle = (juce::jlimit (0, 127, low) + juce::jlimit (0, 127, high)) / 2;
    scroll.y = (127 - middle + 0.5) * rowHeight() - getHeight() / 2.0;
    clampScroll();
}

void MidiRecorderNoteView::fitAll()
{
    autoFit = true;
    fitNoteRange();
    if (getWidth() > keyboardWidth)
    {
        const double beats = std::max (std::ceil (takeEnd / 4.0 - 0.000001) * 4.0, 8.0);
        horizontalZoom = (getWidth() - keyboardWidth) / (beats * 50.0);
        scroll.x = 0.0;
    }
    repaint();
}

void MidiRecorderNoteView::keepCursorInView()
{
    const double v = getVisibleBeats() * 0.82;
    if (cursorBeat > getStartBeat() + v)
        scroll.x = std::max (0.0, (cursorBeat - v) * pixelsPerBeat());
}

void MidiRecorderNoteView::clampScroll()
{
    scroll.x = std::max (0.0, scroll.x);
    const double rollHeight = 128.0 * rowHeight();
    scroll.y = juce::jlimit (0.0, std::max (0.0, rollHeight - getHeight()), scroll.y);
}

double MidiRecorderNoteView::beatAt (float x) const noexcept
{
    return std::max ((x + scroll.x - keyboardWidth) / std::max (pixelsPerBeat(), 0.000000001), 0.0);
}

void MidiRecorderNoteView::resized()
{
    if (!autoFit)
        return;
    if (recording)
        fitNoteRange();
    else
        fitAll();
}

// ---- Mouse ---------------------------------------------------------------------------------------------------------

void MidiRecorderNoteView::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown() && !e.mods.isRightButtonDown() && e.x >= keyboardWidth)
    {
        dragging = true;
        scrollAtDown = scroll;
    }
}

void MidiRecorderNoteView::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging || (!e.mouseWasDraggedSinceMouseDown() && e.getDistanceFromDragStart() <= 3))
        return;
    scroll = scrollAtDown - juce::Point<double> ((double) e.getDistanceFromDragStartX(), (double) e.getDistanceFromDragStartY());
    clampScroll();
    autoFit = false;
    repaint();
}

void MidiRecorderNoteView::mouseUp (const juce::MouseEvent& e)
{
    if (dragging && e.getDistanceFromDragStart() < 4 && seekEnabled && onSeek)
        onSeek (beatAt ((float) e.x));
    dragging = false;
}

void MidiRecorderNoteView::zoomRows (double factor, float y)
{
    const double row = (y + scroll.y) / rowHeight();
    verticalZoom = juce::jlimit (0.05, 20.0, verticalZoom * factor);
    scroll.y = row * rowHeight() - y;
}

void MidiRecorderNoteView::mouseDoubleClick (const juce::MouseEvent&) { fitAll(); }

void MidiRecorderNoteView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    double d = wheel.deltaY;
    if (std::abs (wheel.deltaX) > std::abs (wheel.deltaY))
        d = -wheel.deltaX;
    const double factor = 1.0 + 0.2 * std::abs (juce::jlimit (-1.0, 1.0, d));
    const bool zooms = std::abs (d) > 0.0001;
    const auto step = [&] (double zoom) { return d > 0 ? zoom * factor : zoom / factor; };
    const bool overNotes = e.x >= keyboardWidth && e.x < getWidth();

    if (e.mods.isCtrlDown() && e.mods.isShiftDown())
    {
        if (zooms)
            zoomRows (d > 0 ? factor : 1.0 / factor, (float) e.y);
    }
    else if (e.mods.isCtrlDown())
    {
        if (zooms)
        {
            const float x = overNotes ? (float) e.x : (float) (keyboardWidth + (getWidth() - keyboardWidth) / 2);
            const double beat = beatAt (x);
            horizontalZoom = juce::jlimit (0.001, 100.0, step (horizontalZoom));
            scroll.x = beat * pixelsPerBeat() - (x - keyboardWidth);
        }
    }
    else if (e.mods.isShiftDown())
    {
        scroll.x += d * 160.0;
    }
    else if (overNotes)
    {
        scroll.x -= wheel.deltaX * 160.0;
        scroll.y -= wheel.deltaY * 160.0;
    }
    else if (zooms)
        zoomRows (d > 0 ? factor : 1.0 / factor, (float) e.y);
    clampScroll();
    autoFit = false;
    repaint();
}

// ---- Painting ------------------------------------------------------------------------------------------------------

juce::Rectangle<int> MidiRecorderNoteView::statusBox (const juce::String& text) const
{
    if (text.isEmpty())
        return {};
    const auto notes = getLocalBounds().withTrimmedLeft (keyboardWidth);
    const int width = std::min (juce::Font (11.0f).getStringWidth (text) + 10, notes.getWidth() - 8);
    return {notes.getRight() - 4 - width, notes.getBottom() - 3 - 14, width, 14};
}

void MidiRecorderNoteView::paintRows (juce::Graphics& g, juce::Rectangle<int> notes) const
{
    const auto& palette = ThemePalette::instance();
    g.setColour (palette.button.background);
    g.fillRect (notes);
    const double rh = rowHeight();
    const int first = std::max (0, (int) std::floor (scroll.y / rh));
    const int last = std::min (127, (int) std::ceil ((scroll.y + getHeight()) / rh));
    for (int row = first; row <= last; ++row)
    {
        const int note = 127 - row;
        const float y = (float) (row * rh - scroll.y);
        if (isBlackKey (note))
        {
            g.setColour (palette.background.gradientStart.withAlpha (0.55f));
            g.fillRect ((float) notes.getX(), y, (float) notes.getWidth(), (float) rh);
        }
        if (note % 12 == 0 || note % 12 == 5)
        {
            g.setColour (palette.border.divider);
            g.fillRect ((float) notes.getX(), y + (float) rh - 1.0f, (float) notes.getWidth(), 1.0f);
        }
    }
    // Beat lines, bars stronger.
    const double ppb = pixelsPerBeat();
    // Lines at least 6 px apart: every beat, bar, four bars, ...
    int stride = 1;
    while (stride * ppb < 6.0 && stride < (1 << 20))
        stride *= 4;
    for (int beat = (int) std::floor (scroll.x / ppb / stride) * stride; ; beat += stride)
    {
        const float x = (float) (keyboardWidth + beat * ppb - scroll.x);
        if (x > (float) notes.getRight())
            break;
        if (x < (float) notes.getX() || beat % stride != 0)
            continue;
        g.setColour (beat % 4 == 0 ? palette.border.divider.withMultipliedAlpha (1.6f) : palette.border.divider.withMultipliedAlpha (0.6f));
        g.fillRect (x, (float) notes.getY(), 1.0f, (float) notes.getHeight());
    }
}

void MidiRecorderNoteView::paintNotes (juce::Graphics& g, juce::Rectangle<int> notes) const
{
    auto colour = noteColour;
    if (faded)
        colour = colour.withMultipliedSaturation (0.16f).withMultipliedBrightness (0.9f);
    const double ppb = pixelsPerBeat(), rh = rowHeight();
    const double left = scroll.x / ppb, right = (scroll.x + notes.getWidth()) / ppb;
    const auto rim = colour.brighter (0.4f);
    const bool dim = rollAccess.getInteractionSettings().dimNotesByVelocity;
    g.saveState();
    g.reduceClipRegion (notes);
    for (const auto& n : *take)
    {
        if (n.start > right || n.start + n.length < left)
            continue;
        const float x = (float) (keyboardWidth + n.start * ppb - scroll.x);
        const float y = (float) ((127 - juce::jlimit (0, 127, n.note)) * rh - scroll.y);
        const float w = std::max (2.0f, (float) (n.length * ppb));
        const auto box = juce::Rectangle<float> (x, y + 0.5f, w, std::max (1.0f, (float) rh - 1.0f));
        g.setColour (dim ? colour.withMultipliedAlpha (0.55f + 0.45f * (float) juce::jlimit (1, 127, n.velocity) / 127.0f) : colour);
        // A note of a few pixels has no room for corners and a rim; a long
        // take zoomed out is thousands of them.
        if (box.getWidth() < 4.0f || box.getHeight() < 4.0f)
        {
            g.fillRect (box);
            continue;
        }
        g.fillRoundedRectangle (box, 1.5f);
        g.setColour (rim);
        g.drawRoundedRectangle (box, 1.5f, 0.8f);
    }
    const auto& palette = ThemePalette::instance();
    if (loopEndBeat > 0.0)
    {
        const float x = (float) (keyboardWidth + loopEndBeat * ppb - scroll.x);
        g.setColour (palette.accent.tertiary.withAlpha (0.8f));
        g.fillRect (x, (float) notes.getY(), 1.5f, (float) notes.getHeight());
    }
    if (cursorBeat >= 0.0)
    {
        const float x = (float) (keyboardWidth + cursorBeat * ppb - scroll.x);
        g.setColour (recording ? palette.accent.secondary : palette.accent.primary);
        g.fillRect (x, (float) notes.getY(), 1.5f, (float) notes.getHeight());
    }
    g.restoreState();
}

void MidiRecorderNoteView::paintKeyboard (juce::Graphics& g) const
{
    const auto& palette = ThemePalette::instance();
    const auto keys = getLocalBounds().withWidth (keyboardWidth);
    g.setColour (palette.text.bright);
    g.fillRect (keys);
    const double rh = rowHeight();
    g.setFont (juce::Font (std::min (10.0f, (float) rh * 0.9f)));
    for (int row = std::max (0, (int) std::floor (scroll.y / rh)); row <= 127; ++row)
    {
        const float y = (float) (row * rh - scroll.y);
        if (y > (float) getHeight())
            break;
        const int note = 127 - row;
        if (isBlackKey (note))
        {
            g.setColour (palette.background.gradientStart);
            g.fillRect ((float) keys.getX(), y, keyboardWidth * 0.62f, (float) rh);
        }
        if (note % 12 == 0)
        {
            g.setColour (palette.button.border);
            g.fillRect ((float) keys.getX(), y + (float) rh - 1.0f, (float) keyboardWidth, 1.0f);
            if (rh >= 7.0)
            {
                g.setColour (palette.button.background);
                g.drawText ("C" + juce::String (note / 12 - 1), keys.getRight() - 26, (int) y, 24, (int) rh,
                            juce::Justification::centredRight);
            }
        }
    }
    g.setColour (palette.border.panel);
    g.fillRect (keys.getRight() - 1, 0, 1, getHeight());
}

void MidiRecorderNoteView::paint (juce::Graphics& g)
{
    const auto notes = getLocalBounds().withTrimmedLeft (keyboardWidth);
    if (notes.getWidth() < 9 || notes.getHeight() < 9)
        return;
    paintRows (g, notes);
    paintNotes (g, notes);
    paintKeyboard (g);

    const auto& palette = ThemePalette::instance();
    if (take->empty() && placeholderText.isNotEmpty())
    {
        const auto box = juce::Rectangle<int> (notes.getX() + 10, notes.getCentreY() - 18, notes.getWidth() - 20, 36);
        g.setColour (palette.border.panel.withAlpha (0.7f));
        g.fillRoundedRectangle (box.toFloat(), 4.0f);
        g.setColour (palette.text.bright.withAlpha (0.7f));
        g.setFont (juce::Font (12.0f));
        g.drawFittedText (placeholderText, box.reduced (6, 2), juce::Justification::centred, 2);
    }
    if (statusText.isNotEmpty())
    {
        const auto box = statusBox (statusText);
        g.setColour (palette.border.panel.withAlpha (0.82f));
        g.fillRoundedRectangle (box.toFloat(), 3.0f);
        g.setColour (palette.text.bright.withAlpha (faded ? 0.45f : 0.8f));
        g.setFont (juce::Font (11.0f));
        g.drawText (statusText, box.reduced (4, 0), juce::Justification::centredRight, true);
    }
}
