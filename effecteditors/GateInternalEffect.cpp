/*
 * Shows the gate's recent levels under six knobs and lets the threshold be dragged in the picture.
 * Meter readings are stamped with the time in pushGateMeter, stored in a ring and drawn from
 * oldest to newest, placed by age. A drag does not move the line itself: it sets the Threshold
 * knob, whose setter writes record, and pushTargets then hands the record's values to the picture.
 * Painting, hit testing and dragging share the plot rectangle and the -80..0 dB scale, so a change
 * to either must keep them in step.
 */
#include "effecteditors/GateInternalEffect.h"

#include "effecteditors/VisualizerLook.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

namespace
{
// The time the plot's full width stands for: a reading 1000 ms older than the newest sits a fifth
// of the width in from the right edge.
constexpr double historyMs = 5000.0;
// Has to stay longer than the usual interval between readings, or each one would empty the ring
// and no curve could form.
constexpr double gapMs = 250.0;
} // namespace

// Readings arrive from the rack's refresh (pushGateMeter): no clock here.
GateHistoryVisualizer::GateHistoryVisualizer()
{
    setInterceptsMouseClicks (true, false);
    setTitle ("Gate signal history");
    setDescription ("Drag the threshold line above the noise and below the sounds you want to keep.");
}

void GateHistoryVisualizer::pushMeter (const GateMeterReading& r, double nowMs)
{
    // Nothing is stored while the picture can't be seen; the gap test below then decides whether
    // the old history still joins on.
    if (!isShowing() || isDimmed())
        return;
    if (!r.valid)
    {
        // Clearing data turns the state text to "Idle" and makes the next valid reading start an
        // empty ring. Only the first invalid reading in a run repaints.
        if (data)
        {
            data = false;
            repaint();
        }
        return;
    }
    if (!data || nowMs - newestMs > gapMs)
        count = writeIndex = 0;
    ring[(size_t) writeIndex] = {r.inputDb, r.outputDb, r.gain, (int) r.state, true, nowMs};
    // Points at the slot to write next, wrapping from 255 to 0, so a full ring loses its oldest
    // entry. Above about 51 readings a second the 256 entries cover less than the five seconds
    // shown.
    writeIndex = (writeIndex + 1) % (int) ring.size();
    count = juce::jmin (count + 1, (int) ring.size());
    newestMs = nowMs;
    data = true;
    repaint();
}

void GateHistoryVisualizer::setThreshold (float t, float h)
{
    if (t == threshold && h == hysteresis)
        return;
    threshold = t;
    hysteresis = h;
    repaint();
}

// The margins hold what is drawn around the plot: the dB figures on the left, the legend above and
// the gain strip below. Bounds of 200 x 100 give a plot of 170 x 73 at (27, 17).
juce::Rectangle<float> GateHistoryVisualizer::getPlot() const noexcept
{
    const auto b = getLocalBounds().toFloat();
    return {b.getX() + 27.0f, b.getY() + 17.0f, juce::jmax (0.0f, b.getWidth() - 30.0f),
            juce::jmax (0.0f, b.getHeight() - 27.0f)};
}

// Linear in dB with 0 at the top and -80 at the bottom; levels outside are held at the edges. In a
// plot 80 px high, -20 dB lies 20 px below the top.
float GateHistoryVisualizer::yOf (float db) const noexcept
{
    const auto p = getPlot();
    return p.getBottom() - p.getHeight() * juce::jlimit (0.0f, 1.0f, (db + 80.0f) / 80.0f);
}

juce::String GateHistoryVisualizer::stateText() const
{
    if (!data || count == 0)
        return "Idle";
    // The newest entry is one before the write position; adding the size first keeps the index
    // from going negative when that position is 0.
    const auto& newest = ring[(size_t) ((writeIndex + (int) ring.size() - 1) % (int) ring.size())];
    // Indexed by the reading's state number, so the order must follow the values of that state;
    // numbers out of range take the nearest name.
    static const char* names[] = {"Closed", "Open", "Holding", "Closing"};
    return names[juce::jlimit (0, 3, newest.state)];
}

void GateHistoryVisualizer::paintPicture (juce::Graphics& g)
{
    const auto plot = getPlot();
    if (plot.getWidth() < 20.0f || plot.getHeight() < 15.0f)
        return;
    const auto& pal = ThemePalette::instance();
    Virodad::fillThemedPanel (g, plot, 3.0f);
    const auto primary = pal.accent.primary;
    const auto output = pal.text.label.withAlpha (0.9f);
    const auto band = primary.brighter (0.4f).withMultipliedSaturation (0.3f);
    const auto thresholdColour = band.withMultipliedBrightness (0.6f);
    const juce::Font font (9.0f, juce::Font::bold);
    g.setFont (font);
    for (int db : {-80, -60, -40, -20, 0})
    {
        const float y = std::round (yOf ((float) db));
        g.setColour (VisualizerLook::gridColour);
        g.drawHorizontalLine ((int) y, plot.getX(), plot.getRight());
        g.setColour (VisualizerLook::labelColour);
        g.drawText (juce::String (db), juce::Rectangle<float> (0.0f, y - 5.0f, 23.0f, 10.0f),
                    juce::Justification::centredRight, false);
    }
    // The band runs from the opening threshold down to the closing one: with -45 dB and 6 dB of
    // hysteresis it spans -45 to -51.
    const float top = yOf (threshold), low = yOf (threshold - hysteresis);
    g.setColour (band.withAlpha (0.08f));
    g.fillRect (juce::Rectangle<float> (plot.getX(), top, plot.getWidth(), juce::jmax (0.0f, low - top)));

    juce::Path input, out;
    bool any = false;
    float firstX = 0.0f, lastX = 0.0f;
    const int size = (int) ring.size();
    for (int i = 0; i < count; ++i)
    {
        // Counts forward from the oldest entry. With a full ring and writeIndex 3, i = 0 gives 3 -
        // 256 + 256 = 3, the slot that would be overwritten next.
        const auto& e = ring[(size_t) ((writeIndex - count + i + size) % size)];
        // Measured from the newest reading and not from the clock, so the picture stands still
        // when readings stop.
        const double age = newestMs - e.timeMs;
        if (age > historyMs)
            continue;
        const float x = plot.getRight() - (float) (age / historyMs) * plot.getWidth();
        if (!any)
        {
            input.startNewSubPath (x, yOf (e.inputDb));
            out.startNewSubPath (x, yOf (e.outputDb));
            firstX = x;
        }
        else
        {
            input.lineTo (x, yOf (e.inputDb));
            out.lineTo (x, yOf (e.outputDb));
        }
        any = true;
        lastX = x;
        float w = 1.0f;
        if (i + 1 < count)
        {
            // Each block of the strip reaches to the next reading so that no gaps show: 20 ms in a
            // plot 500 px wide make 2 px. The newest has no successor and stays 1 px wide.
            const auto& next = ring[(size_t) ((writeIndex - count + i + 1 + size) % size)];
            w = juce::jmax (1.0f, (float) ((next.timeMs - e.timeMs) / historyMs) * plot.getWidth());
        }
        // The strip is faint at gain 0 (alpha 0.15) and solid at gain 1.
        g.setColour (output.withAlpha (juce::jlimit (0.0f, 1.0f, e.gain) * 0.85f + 0.15f));
        g.fillRect (juce::Rectangle<float> (x, plot.getBottom() + 4.0f, w, 4.0f));
    }
    if (any)
    {
        // The fill needs a shape closed along the plot's bottom; a copy is used so that the
        // stroked input line gets no sides or base.
        juce::Path area (input);
        area.lineTo (lastX, plot.getBottom());
        area.lineTo (firstX, plot.getBottom());
        area.closeSubPath();
        Virodad::fillPathWithFadeGradient (g, area, plot, primary);
        g.setColour (primary);
        g.strokePath (input, juce::PathStrokeType (1.0f));
        g.setColour (output);
        g.strokePath (out, juce::PathStrokeType (1.5f));
    }
    g.setColour (thresholdColour);
    g.drawHorizontalLine ((int) top, plot.getX(), plot.getRight());
    g.drawText ("Threshold",
                juce::Rectangle<float> (plot.getX(), juce::jlimit (plot.getY(), plot.getBottom() - 12.0f, top - 12.0f),
                                        plot.getWidth(), 12.0f),
                juce::Justification::centredRight, false);

    auto row = getLocalBounds().removeFromTop (15).toFloat();
    const std::pair<const char*, std::pair<juce::Colour, float>> items[] = {{"Input", {primary, 1.0f}},
                                                                             {"Output", {output, 1.5f}}};
    for (const auto& [name, look] : items)
    {
        auto item = row.removeFromLeft (juce::jmin (57.0f, row.getWidth()));
        g.setColour (look.first);
        const float lineEnd = item.getX() + juce::jmin (item.getWidth(), 12.0f) - 3.0f;
        if (lineEnd > item.getX())
            g.drawLine (item.getX(), item.getCentreY(), lineEnd, item.getCentreY(), look.second);
        g.drawText (name, item.withTrimmedLeft (12.0f), juce::Justification::centredLeft, false);
    }
    g.setColour (pal.text.label);
    g.drawText (stateText(), row, juce::Justification::centredRight, false);
}

// The line can be grabbed within 7 px. The plot is stretched by 5 px up and down so that a line at
// either end of the scale can also be caught from just outside.
bool GateHistoryVisualizer::overThreshold (juce::Point<float> p) const
{
    const auto plot = getPlot();
    const auto y = plot.getBottom() - plot.getHeight() * (threshold + 80.0f) / 80.0f;
    return plot.expanded (0.0f, 5.0f).contains (p) && std::abs (p.y - y) <= 7.0f;
}

void GateHistoryVisualizer::applyDrag (float y)
{
    const auto plot = getPlot();
    if (plot.getHeight() <= 0.0f || onThresholdDragged == nullptr)
        return;
    // The inverse of yOf: 20 px below the top of a plot 80 px high gives 60 * 80 / 80 - 80 = -20
    // dB.
    const float db = (plot.getY() + plot.getHeight() - y) * 80.0f / plot.getHeight() - 80.0f;
    onThresholdDragged (juce::jlimit (-80.0f, 0.0f, db));
}

void GateHistoryVisualizer::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (overThreshold (e.position) && isEnabled() ? juce::MouseCursor::UpDownResizeCursor
                                                               : juce::MouseCursor::NormalCursor);
}

void GateHistoryVisualizer::mouseDown (const juce::MouseEvent& e)
{
    // Decided once on the press, so a drag goes on when the pointer leaves the line or the plot.
    // The press itself already moves the threshold to the pointer.
    dragging = e.mods.isLeftButtonDown() && isEnabled() && !isDimmed() && overThreshold (e.position);
    if (dragging)
        applyDrag (e.position.y);
}

void GateHistoryVisualizer::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        applyDrag (e.position.y);
}

void GateHistoryVisualizer::mouseUp (const juce::MouseEvent& e)
{
    dragging = false;
    // The pointer may have ended away from the line, so the cursor is chosen again.
    mouseMove (e);
}

GateInternalEffect::GateInternalEffect() : AudioRecordEditor ("gate")
{
    auto& c = parts.controls;
    struct Knob
    {
        const char* name;
        float GateState::*field;
        const char* id;
        double min, max, def;
        int decimals;
        const char* suffix;
        const char* tip;
    };
    // The order is the layout order, three to a row, as layoutBody picks the controls by index.
    // The name "Threshold" is also the key by which the drag callback finds its knob.
    const Knob knobs[] = {
        {"Threshold", &GateState::thresholdDb, "thresholdDb", -80, 0, -45, 1, " dB",
         "Set this above the noise and below the quietest sound you want to keep. Adjust it for each recording."},
        {"Hysteresis", &GateState::returnDb, "returnDb", 0, 24, 6, 1, " dB",
         "How far the signal must fall back below the threshold before the gate shuts, so it does not chatter."},
        {"Reduction", &GateState::floorDb, "floorDb", -80, 0, -80, 1, " dB",
         "How far the gate turns the signal down. Short of silence it leaves some bleed through."},
        {"Attack", &GateState::attackMs, "attackMs", 0.1, 250, 5, 1, " ms",
         "How quickly the gate opens. Short keeps transients intact."},
        {"Hold", &GateState::holdMs, "holdMs", 0, 500, 60, 0, " ms",
         "How long the gate waits before closing after the signal falls below the closing threshold."},
        {"Release", &GateState::releaseMs, "releaseMs", 5, 2000, 120, 0, " ms",
         "How quickly the gate closes once the signal drops away."},
    };
    const auto& pal = ThemePalette::instance();
    for (const auto& k : knobs)
    {
        // Copied because the callbacks outlive this table; they keep the member pointer by value
        // and reach the field through record.
        auto field = k.field;
        auto& knob = *c.addKnob (k.name, k.min, k.max, k.def, k.suffix, k.decimals, [this, field] { return record.*field; },
                                 [this, field] (double v) { record.*field = (float) v; })
                          .knob;
        knob.parameterId = k.id;
        knob.setTooltip (k.tip);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 56, 14);
        knob.setColour (juce::Slider::rotarySliderFillColourId, pal.app.visualizer.waveformLeft);
        knob.setColour (juce::Slider::textBoxTextColourId, pal.text.label);
        c.find (k.name)->label->setFont (juce::Font (10.0f, juce::Font::bold));
    }
    history.onThresholdDragged = [this] (float db) {
        // The synchronous notification sends a drag along the same path as a turn of the knob.
        if (auto* t = parts.controls.find ("Threshold"))
            t->knob->setValue (db, juce::sendNotificationSync);
    };
    setVisualizer (history, 0);
    setSize (parts.row.width, 320);
    setState (getDefaultState());
    addRecordPresetBar();
}

void GateInternalEffect::pushGateMeter (const GateMeterReading& reading)
{
    history.pushMeter (reading, juce::Time::getMillisecondCounterHiRes());
}

void GateInternalEffect::pushTargets() { history.setThreshold (record.thresholdDb, record.returnDb); }

// Two rows of three controls, each at most 76 px high, with the history in what is left. It
// indexes six controls, so all of them must have been added before.
void GateInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    auto area = body;
    // 5 px under the preset bar, of which the base already left presetBarGap.
    area.removeFromTop (juce::jmin (5 - presetBarGap, area.getHeight()));
    const auto& all = parts.controls.all();
    for (int rowIndex = 0; rowIndex < 2; ++rowIndex)
    {
        auto row = area.removeFromTop (juce::jmin (76, area.getHeight()));
        const int third = row.getWidth() / 3;
        for (int i = 0; i < 3; ++i)
        {
            // The last cell takes the remainder of the division: a row 200 wide splits into 66, 66
            // and 68.
            auto cell = i < 2 ? row.removeFromLeft (juce::jmin (third, row.getWidth())) : row;
            auto& control = *all[(size_t) (rowIndex * 3 + i)];
            control.label->setBounds (cell.removeFromTop (juce::jmin (14, cell.getHeight())));
            control.knob->setBounds (cell.reduced (4, 0));
        }
        area.removeFromTop (juce::jmin (4, area.getHeight()));
    }
    history.setBounds (area.reduced (3, 2));
}
