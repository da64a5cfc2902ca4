/*
 * Shows a frequency contour for one amount and one of two modes, and edits both. A mode click goes
 * through setMode, which stores the mode, refreshes the buttons and the view, and then publishes
 * the state. The view takes its amount from the knob's effective value and drops its cached
 * response when amount or mode changes; the next paint computes it again, one value per plotted
 * point.
 */
#include "effecteditors/MaximizeInternalEffect.h"

#include "effecteditors/VisualizerLook.h"
#include "effects/editors/MaximizeResponse.h"

#include <cmath>

MaximizeContourVisualizer::MaximizeContourVisualizer()
{
    setTooltip ("The contour being applied: the lows are lifted and pushed slightly late, the highs are lifted, so "
                "the top of the sound arrives first.");
}

// Emptying the response is what marks it as out of date: paintPicture computes it again whenever
// its size is not the point count, which is at least 9.
bool MaximizeContourVisualizer::setTargets (float a, int m)
{
    if (a == amount && m == mode)
        return false;
    amount = a;
    mode = m;
    response.clear();
    repaint();
    return true;
}

void MaximizeContourVisualizer::paintPicture (juce::Graphics& g)
{
    const auto plot = VisualizerLook::paintBackground (g, getLocalBounds());
    if (plot.isEmpty())
        return;
    const float x0 = plot.getX(), y0 = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    const float bottom = y0 + ph, mid = bottom - ph / 2.0f;
    // The frequency axis is logarithmic over three decades: 20 Hz is at the left edge, 200 Hz at
    // one third of the width and 20 kHz at the right edge.
    auto xOf = [=] (double f) { return (float) (std::log (f / 20.0) / std::log (1000.0)) * pw + x0; };
    // The scale runs from -24 to +24 dB, so 0 dB falls on mid and +12 dB lies three quarters of
    // the way up.
    auto yOf = [=] (float db) { return bottom - (db + 24.0f) / 48.0f * ph; };
    for (double f : {100.0, 1000.0, 10000.0})
        VisualizerLook::verticalLine (g, xOf (f), plot);
    for (float db : {-12.0f, -6.0f, 6.0f, 12.0f})
        VisualizerLook::horizontalLine (g, yOf (db), plot);
    VisualizerLook::horizontalLine (g, mid, plot, true);

    // About one segment per pixel, so a change of width also changes the size and forces a new
    // response.
    const int count = juce::jmax (8, (int) pw);
    if ((int) response.size() != count + 1)
    {
        std::vector<double> f ((size_t) count + 1);
        // The inverse of xOf, which makes point i fall at an even step across the plot.
        for (int i = 0; i <= count; ++i)
            f[(size_t) i] = 20.0 * std::pow (1000.0, (double) i / count);
        response = computeMaximizeResponse (f, amount, 48000.0, mode);
        ++computations;
    }
    juce::Path curve, fill;
    // The fill starts and ends on the 0 dB line, so it covers the area between that line and the
    // curve, for lift and cut alike.
    fill.startNewSubPath (x0, mid);
    for (int i = 0; i <= count; ++i)
    {
        const float m = response[(size_t) i];
        // A magnitude of zero or less goes straight to -24 dB and never reaches the logarithm; a
        // magnitude of 2 gives about +6 dB.
        const float db = juce::jlimit (-24.0f, 24.0f, m > 0.0f ? juce::jmax (-24.0f, 20.0f * std::log10 (m)) : -24.0f);
        const float px = (float) i / (float) count * pw + x0, py = yOf (db);
        if (i == 0)
            curve.startNewSubPath (px, py);
        else
            curve.lineTo (px, py);
        fill.lineTo (px, py);
    }
    fill.lineTo (x0 + pw, mid);
    fill.closeSubPath();
    VisualizerLook::drawCurve (g, curve, fill, plot, mid, VisualizerLook::amountColour (amount));

    if (!VisualizerLook::showsLabels (plot))
        return;
    VisualizerLook::label (g, "dB", {x0, y0, 17.0f, 9.0f}, juce::Justification::centredLeft);
    for (float v : {12.0f, -12.0f})
        VisualizerLook::label (g, (v > 0 ? "+" : "") + juce::String ((int) v), {x0, yOf (v) - 4.5f, 17.0f, 9.0f},
                               juce::Justification::centredLeft);
    const std::pair<double, const char*> marks[] = {{100.0, "100"}, {1000.0, "1k"}, {10000.0, "10k"}};
    for (const auto& [f, text] : marks)
        VisualizerLook::label (g, text, {juce::jlimit (x0, x0 + pw - 20.0f, xOf (f) - 10.0f), bottom - 9.0f, 20.0f, 9.0f},
                               juce::Justification::centred);
}

MaximizeInternalEffect::MaximizeInternalEffect() : SingleKnobEffectComponent ("maximize", "Maximize", 20.0, 11.0f, true)
{
    modes = &parts.controls.addButtons ("Mode", {"Mode 1", "Mode 2"}, [this] { return record.mode == 2 ? 1.0 : 0.0; },
                                        [this] (double v) { record.mode = v >= 0.5 ? 2 : 1; },
                                        [this] { setMode (1); });
    modes->wholeRow = true;
    // onClick holds a single function, so this replaces any click handler the button already had.
    for (int m : {1, 2})
        modeButton (m).onClick = [this, m] { setMode (m); };
    setView (contourView);
    setState (getDefaultState());
}

// Any mode other than 2 gives the first button. The modes pointer must be set by then.
juce::TextButton& MaximizeInternalEffect::modeButton (int mode) const { return *modes->buttons[mode == 2 ? 1u : 0u]; }

// Any value other than 2 is stored as mode 1. The controls are brought up to date before the state
// is published.
void MaximizeInternalEffect::setMode (int mode)
{
    record.mode = mode == 2 ? 2 : 1;
    syncExtraControls();
    publishStateToOwner();
}

// The pointer is null until addButtons has returned, hence the test. The toggles are set without
// notification, so following the record does not look like a click. A knob at 20 % reaches the
// view as 0.2.
void MaximizeInternalEffect::syncExtraControls()
{
    if (modes != nullptr)
        for (int m : {1, 2})
            modeButton (m).setToggleState (record.mode == m, juce::dontSendNotification);
    contourView.setTargets ((float) juce::jlimit (0.0, 1.0, getKnob().getEffectiveValue() / 100.0), record.mode);
}

// Takes up to 46 px off the caller's area: two rows of 20 with 2 between them and 4 below. Each
// cut is limited to the height left, so a short panel gives smaller rows.
void MaximizeInternalEffect::layoutExtraControls (juce::Rectangle<int>& area)
{
    if (modes == nullptr)
        return;
    for (int m : {1, 2})
    {
        auto row = area.removeFromTop (juce::jmin (20, area.getHeight()));
        modeButton (m).setBounds (row.getX() + 1, row.getY(), juce::jmax (row.getWidth() - 2, 0), row.getHeight());
        if (m == 1)
            area.removeFromTop (juce::jmin (2, area.getHeight()));
    }
    area.removeFromTop (juce::jmin (4, area.getHeight()));
}
