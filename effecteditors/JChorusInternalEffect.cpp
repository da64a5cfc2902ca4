/*
 * Draws an animated picture of chorus voices as delay against time and builds the control panel
 * that feeds it. Control values pass through pushTargets into setValues, which keeps a copy for
 * painting. Each clock tick runs beforeStep first, so a changed tempo reaches the rate before step
 * moves the phases by the elapsed time. Painting derives its voices afresh from the copied values
 * and phases through computeVoices. The panel finds its controls by name, so the names given in
 * the constructor have to match those used in pushTargets and layoutBody.
 */
#include "effecteditors/JChorusInternalEffect.h"

#include "Common/SyncDivision.h"
#include "effecteditors/SyncDivisionChoice.h"
#include "effecteditors/VisualizerLook.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cmath>

namespace
{
// Keeps the fractional part, also for negative input: -0.25 gives 0.75. The trail drawing relies
// on this when it looks back past phase 0.
float wrap (float phase) { return phase - std::floor (phase); }
// Runs from 1 at whole phases down to -1 at half phases, in straight lines: 0 gives 1, 0.25 gives
// 0, 0.5 gives -1. It turns at multiples of 0.5 and nowhere else, which drawVoiceTrail depends on.
float triangle (float q) { return std::abs (wrap (q) - 0.5f) * 4.0f - 1.0f; }
} // namespace

// Sets the tooltip here because setValues replaces it only on a move into or out of mode 4.
JChorusVisualizer::JChorusVisualizer() : EditorVisualizer (30, Virodad::UiClockedTimer::ownerBoundDivided) { updateTooltip(); }

bool JChorusVisualizer::setValues (int m, float d, float mx, float w, float r)
{
    // Exact comparison is enough to skip repeated pushes of the same values. A NaN would never
    // compare equal and would repaint on each call, so pushTargets replaces a non-finite rate with
    // 0.
    if (m == mode && d == depth && mx == mix && w == width && r == rateHz)
        return false;
    // Must be worked out before mode is overwritten. There are just two tooltip texts, so a change
    // among modes 1 to 3 leaves the tooltip alone.
    const bool ce = (m == 4) != (mode == 4);
    mode = m, depth = d, mix = mx, width = w, rateHz = r;
    if (ce)
        updateTooltip();
    repaint();
    return true;
}

void JChorusVisualizer::updateTooltip()
{
    setTooltip (mode == 4
                    ? "What each speaker gets: the dry signal parked at 0 ms and the chorus voice sliding behind it, "
                      "trailing its recent path. Both speakers move together here - Width instead leans the dry signal "
                      "left and the chorus right, which is what the dot sizes show. The number is the detune you hear."
                    : "What each speaker gets: the dry signal parked at 0 ms and the chorus voices sliding behind it, "
                      "trailing their recent paths. Depth is how far a voice travels, Rate how often it turns, Width how "
                      "far the right speaker's voices run ahead of the left's, and Mix the size of the dots. The number "
                      "is the detune you hear.");
}

bool JChorusVisualizer::step (double dt)
{
    // The factors 0.5, 0.9 and 1 have to match the voice rates in computeVoices; otherwise a
    // trail's slope would disagree with the motion of its dot. All three phases advance in any
    // mode, so a mode switch picks up a running phase. Wrapping keeps the floats small and
    // precise.
    const float r = juce::jlimit (0.0f, 20.0f, rateHz);
    phaseOne = wrap (phaseOne + 0.5f * r * (float) dt);
    phaseTwo = wrap (phaseTwo + 0.9f * r * (float) dt);
    phaseCe = wrap (phaseCe + r * (float) dt);
    // At practically zero depth the voices stand still, so the phases move on but no repaint is
    // requested.
    return depth > 0.002f;
}

bool JChorusVisualizer::advance()
{
    if (beforeStep != nullptr)
        beforeStep();
    const double now = juce::Time::getMillisecondCounterHiRes();
    // The first tick has no predecessor and counts as 0 seconds; otherwise the whole counter value
    // would be taken as elapsed time.
    const double dt = lastTickMs > 0.0 ? (now - lastTickMs) / 1000.0 : 0.0;
    lastTickMs = now;
    return step (juce::jmax (0.0, dt));
}

JChorusVisualizer::Voices JChorusVisualizer::computeVoices() const
{
    const float d = juce::jlimit (0.0f, 1.0f, depth), m = juce::jlimit (0.0f, 1.0f, mix);
    const float wd = juce::jlimit (0.0f, 1.0f, width);
    const float r = std::isfinite (rateHz) ? juce::jlimit (0.0f, 20.0f, rateHz) : 0.0f;
    const auto primary = ThemePalette::instance().accent.primary;
    Voices out;
    if (mode == 4)
    {
        // Width moves the dry signal left and the voice right, while the two gains of each speaker
        // still add up to 1. With mix 0.5 and width 0.5, dry is 0.75 left and 0.25 right, and the
        // voice 0.25 and 0.75. At mix 1 and width 1 the right dry gain is -1 and the right voice
        // gain 2, hence the abs and clamp when drawing.
        out.dryLeft = (1.0f - m) + m * wd;
        out.dryRight = (1.0f - m) - m * wd;
        out.voices.push_back ({5.0f, 1.5f * d, r, phaseCe, 0.0f, m - m * wd, m + m * wd, primary});
        return out;
    }
    out.dryLeft = out.dryRight = 1.0f - m;
    // With both voices on, each gets half the mix, so together they weigh as much as a single
    // voice.
    const float g = mode == 3 ? m / 2.0f : m;
    // Full width puts the right speaker a quarter cycle ahead. At full depth this voice covers 2.5
    // to 7.5 ms and the next one 1.5 to 4.5 ms, so both stay inside the 8 ms axis. The order of
    // the pushes is also the order of the detune read-outs.
    if (mode == 1 || mode == 3)
        out.voices.push_back ({5.0f, 2.5f * d, 0.5f * r, phaseOne, 0.25f * wd, g, g, primary.withRotatedHue (-0.05f)});
    if (mode == 2 || mode == 3)
        out.voices.push_back ({3.0f, 1.5f * d, 0.9f * r, phaseTwo, 0.25f * wd, g, g, primary.withRotatedHue (0.05f)});
    return out;
}

int JChorusVisualizer::detuneCents (const Voice& v)
{
    // The triangle covers 4 units per cycle, so the delay changes by 4 * depth * rate seconds per
    // second, and that slope is the pitch ratio's distance from 1. With 1.25 ms at 1.25 Hz the
    // ratio is 1.00625, which rounds to 11 cents.
    const float arg = 1.0f + 4.0f * (v.depthMs / 1000.0f) * v.rateHz;
    return arg > 0.0f ? juce::roundToInt (1200.0f * std::log2 (arg)) : 0;
}

void JChorusVisualizer::drawVoiceTrail (juce::Graphics& g, const Voice& v, bool right, float ys, float edge,
                                        float trail, juce::Rectangle<float> axis) const
{
    // Gains can exceed 1, so they are clamped before they set size and opacity. The opacity never
    // falls below 0.25, which leaves a silent voice faintly visible.
    const float gain = juce::jlimit (0.0f, 1.0f, std::abs (right ? v.gainRight : v.gainLeft));
    const float a = 0.75f * gain + 0.25f;
    const float p = v.phase + (right ? v.rightOffset : 0.0f);
    // The trail's length in cycles: its duration in seconds times the voice's rate.
    const float n = trail * v.rateHz;
    auto xOf = [&] (float q) {
        const float ms = v.baseMs + v.depthMs * triangle (q);
        return axis.getX() + axis.getWidth() * juce::jlimit (0.0f, 1.0f, ms / 8.0f);
    };
    juce::Path path;
    path.startNewSubPath (xOf (p), ys);
    // A voice that is not moving has no history to draw, and n is a divisor below. The dot is
    // still painted.
    if (n > 0.0001f)
    {
        // Finds the latest turning point before the head. Between turning points the path is
        // straight, so these corners reproduce it exactly. With p = 0.8 and n = 1.25 the corners
        // are 0.5 and 0, placed 24% and 64% of the way to the edge, and the tail ends at phase
        // -0.45.
        float w = std::floor (2.0f * p) / 2.0f;
        // A head sitting exactly on a turning point is already the path's start, so step back to
        // the one before.
        if (w >= p)
            w -= 0.5f;
        // The caller limits a trail to about 5 cycles, or 10 turning points, so the cap of 16 does
        // not cut one short.
        for (int i = 0; i < 16 && w > p - n; ++i, w -= 0.5f)
            path.lineTo (xOf (w), ys + (edge - ys) * (p - w) / n);
        path.lineTo (xOf (p - n), edge);
    }
    const juce::PathStrokeType wide (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const juce::PathStrokeType thin (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // A wide, faint stroke goes under the thin one as a glow. Both gradients fade vertically from
    // the head to the plot edge, so older positions look dimmer.
    g.setGradientFill (juce::ColourGradient (v.colour.withAlpha (0.3f * a), 0.0f, ys, v.colour.withAlpha (0.03f * a),
                                             0.0f, edge, false));
    g.strokePath (path, wide);
    g.setGradientFill (juce::ColourGradient (v.colour.withAlpha (a), 0.0f, ys, v.colour.withAlpha (0.1f * a), 0.0f,
                                             edge, false));
    g.strokePath (path, thin);
    const juce::Point<float> dot (xOf (p), ys);
    g.setColour (v.colour.withAlpha (0.22f * a));
    g.fillEllipse (juce::Rectangle<float> (2.0f * (2.0f * gain + 3.0f), 2.0f * (2.0f * gain + 3.0f)).withCentre (dot));
    g.setColour (v.colour.withAlpha (a));
    g.fillEllipse (juce::Rectangle<float> (2.0f * (2.0f * gain + 1.5f), 2.0f * (2.0f * gain + 1.5f)).withCentre (dot));
}

void JChorusVisualizer::paintPicture (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    Virodad::fillThemedPanel (g, {b.getX() + 1.0f, b.getY() + 1.0f, juce::jmax (b.getWidth() - 2.0f, 0.0f),
                                  juce::jmax (b.getHeight() - 2.0f, 0.0f)},
                              3.0f);
    auto plot = juce::Rectangle<float> (b.getX() + 6.0f, b.getY() + 6.0f, juce::jmax (b.getWidth() - 12.0f, 0.0f),
                                        juce::jmax (b.getHeight() - 12.0f, 0.0f));
    if (plot.getWidth() < 24.0f || plot.getHeight() < 24.0f)
        return;
    // Small views drop all text and give its space to the plot.
    const bool labels = plot.getWidth() >= 110.0f && plot.getHeight() >= 60.0f;
    juce::Rectangle<float> detuneBand, msBand, speakerColumn;
    if (labels)
    {
        // The order matters: with the top and bottom bands gone first, the speaker column spans
        // exactly the plot's height.
        detuneBand = plot.removeFromTop (9.0f);
        msBand = plot.removeFromBottom (9.0f);
        speakerColumn = plot.removeFromLeft (10.0f);
    }
    plot.removeFromRight (3.0f);
    auto axisX = [&plot] (float ms) { return plot.getX() + plot.getWidth() * juce::jlimit (0.0f, 1.0f, ms / 8.0f); };
    // Snaps the centre line to a whole pixel row; c is the middle of that row, so both speakers'
    // halves mirror around it.
    const float mid = std::trunc (plot.getY() + plot.getHeight() / 2.0f), c = mid + 0.5f;
    const auto v = computeVoices();
    float maxRate = 0.0f;
    for (const auto& voice : v.voices)
        maxRate = juce::jmax (maxRate, voice.rateHz);
    // Shows 1.5 seconds of history, or less when the fastest voice would fit more than 5 cycles
    // into it. At 5 Hz that would be 7.5 cycles, so the trail shrinks to 1 second. All voices
    // share the duration, which keeps their slopes comparable.
    const float trail = maxRate * 1.5f > 5.0f ? 5.0f / maxRate : 1.5f;

    for (float ms : {2.0f, 4.0f, 6.0f, 8.0f})
        VisualizerLook::verticalLine (g, std::trunc (axisX (ms)), plot);
    for (const auto& voice : v.voices)
    {
        // Shades the full range a voice can travel, and skips it when it would be thinner than
        // half a pixel.
        const float x0 = axisX (voice.baseMs - voice.depthMs), x1 = axisX (voice.baseMs + voice.depthMs);
        if (x1 - x0 >= 0.5f)
        {
            g.setColour (voice.colour.withAlpha (0.07f));
            g.fillRect (juce::Rectangle<float> (x0, plot.getY(), x1 - x0, plot.getHeight()));
        }
    }
    VisualizerLook::horizontalLine (g, mid, plot, true);
    g.setColour (VisualizerLook::labelColour);
    for (int ms = 0; ms <= 8; ++ms)
    {
        const float reach = ms % 2 == 0 ? 2.5f : 1.5f;
        g.drawVerticalLine ((int) axisX ((float) ms), c - reach, c + reach);
    }
    const auto label = ThemePalette::instance().text.label;
    // Left grows upwards from the centre line and right downwards, with the newest position 5
    // pixels from the centre.
    for (bool right : {false, true})
    {
        const float ys = right ? c + 5.0f : c - 5.0f;
        const float edge = right ? plot.getBottom() : plot.getY();
        // The dry gain can be negative in mode 4; the dot shows its magnitude.
        const float gd = juce::jlimit (0.0f, 1.0f, std::abs (right ? v.dryRight : v.dryLeft));
        const float a = 0.75f * gd + 0.15f;
        g.setGradientFill (juce::ColourGradient (label.withAlpha (0.6f * a), 0.0f, ys, label.withAlpha (0.06f * a), 0.0f,
                                                 edge, false));
        g.drawLine (plot.getX(), ys, plot.getX(), edge, 1.2f);
        g.setColour (label.withAlpha (a));
        const float radius = 2.0f * gd + 1.5f;
        g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre ({plot.getX(), ys}));
        for (const auto& voice : v.voices)
            drawVoiceTrail (g, voice, right, ys, edge, trail, plot);
    }
    if (!labels)
        return;
    VisualizerLook::label (g, "L", speakerColumn.withBottom (c), juce::Justification::centredLeft);
    VisualizerLook::label (g, "R", speakerColumn.withTop (c), juce::Justification::centredLeft);
    // 8 gets no number because the unit label occupies the right end of the band.
    for (int ms : {0, 2, 4, 6})
        VisualizerLook::label (g, juce::String (ms), {axisX ((float) ms) - 7.0f, msBand.getY(), 14.0f, 9.0f},
                               juce::Justification::centred);
    VisualizerLook::label (g, "ms", msBand.withLeft (msBand.getRight() - 16.0f), juce::Justification::centredRight);

    // Detune read-outs: "±12 / ±8 cents", right-aligned; "Dry" on the left when it fits.
    const juce::Font font (VisualizerLook::labelHeight);
    g.setFont (font);
    struct Piece
    {
        juce::String text;
        juce::Colour colour;
    };
    std::vector<Piece> pieces;
    for (size_t i = 0; i < v.voices.size(); ++i)
    {
        if (i > 0)
            pieces.push_back ({"/", VisualizerLook::labelColour});
        pieces.push_back ({juce::String::charToString (0x00b1) + juce::String (detuneCents (v.voices[i])), v.voices[i].colour});
    }
    pieces.push_back ({"cents", VisualizerLook::labelColour});
    float total = 0.0f;
    // The widths have to be computed as in the drawing loop below, or the text would no longer end
    // at the right edge.
    for (const auto& p : pieces)
        total += std::ceil (font.getStringWidthFloat (p.text)) + 1.0f;
    total += 3.0f * (float) (pieces.size() - 1);
    const float right = detuneBand.getRight(), left = plot.getX() + 3.0f;
    const bool readout = right - total >= left;
    if (readout)
    {
        float x = right - total;
        for (const auto& p : pieces)
        {
            const float w = std::ceil (font.getStringWidthFloat (p.text)) + 1.0f;
            g.setColour (p.colour);
            g.drawText (p.text, juce::Rectangle<float> (x, detuneBand.getY(), w, 9.0f), juce::Justification::centredLeft,
                        false);
            x += w + 3.0f;
        }
    }
    const float dryW = std::ceil (font.getStringWidthFloat ("Dry")) + 1.0f;
    // "Dry" needs 6 pixels of clearance before the read-out, or just the band's width when the
    // read-out did not fit.
    if (left + dryW + (readout ? 6.0f : 0.0f) <= (readout ? right - total : right))
        VisualizerLook::label (g, "Dry", {left, detuneBand.getY(), dryW, 9.0f}, juce::Justification::centredLeft);
}

JChorusInternalEffect::JChorusInternalEffect() : AudioRecordEditor ("jchorus")
{
    auto& c = parts.controls;
    // The record counts modes from 1 and the buttons from 0, so the getter and setter shift by
    // one.
    auto& modes = c.addButtons ("Chorus mode", {"I", "II", "I+II", "CE-1"}, [this] { return record.mode - 1; },
                                [this] (double v) { record.mode = juce::jlimit (1, 4, (int) v + 1); },
                                resetAction ([this] { record.mode = 1; }));
    const char* tips[] = {"Chorus I - the slower, gentler of the two circuits.", "Chorus II - faster and deeper than I.",
                          "Both chorus circuits at once, for the widest setting.",
                          "CE-1 style mode, for warmer BBD-flavoured modulation."};
    for (size_t i = 0; i < modes.buttons.size(); ++i)
        modes.buttons[i]->setTooltip (tips[i]);
    struct Knob
    {
        const char* name;
        Virodad::RelaxedValue<float> JChorusState::*field;
        double min, max, def;
        int decimals;
        const char* suffix;
        // Knob units per record unit: a percentage knob at 50 stores 0.5, while the rate is stored
        // as shown.
        double scale;
        const char* tip;
    };
    const Knob knobs[] = {{"Rate", &JChorusState::rate, 0.1, 5.0, 2.5, 2, " Hz", 1.0, "How fast the pitch wobble moves."},
                          {"Depth", &JChorusState::depth, 0, 100, 50, 0, "%", 100.0,
                           "How far the pitch wobbles, so how strong the chorus is."},
                          {"Mix", &JChorusState::mix, 0, 100, 50, 0, "%", 100.0,
                           "Blend between the untouched signal and the chorused one."},
                          {"Width", &JChorusState::width, 0, 100, 50, 0, "%", 100.0,
                           "How wide the chorus sits across the stereo image."}};
    for (const auto& k : knobs)
    {
        // Copied so the callbacks can capture them by value; they outlive the local table that k
        // refers to.
        auto field = k.field;
        const double scale = k.scale;
        auto& control = c.addKnob (k.name, k.min, k.max, k.def, k.suffix, k.decimals,
                                   [this, field, scale] { return (float) (record.*field) * scale; },
                                   [this, field, scale] (double v) { record.*field = (float) (v / scale); });
        control.knob->parameterId = juce::String (k.name).toLowerCase();
        control.knob->setTooltip (k.tip);
        control.knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 45, 14);
        control.label->setFont (juce::Font (10.0f, juce::Font::bold));
        if (field == &JChorusState::rate)
            control.shownWhen = [this] { return !record.tempoSync; };
    }
    addLongTempoSyncControls (c, record.tempoSync, record.syncDivision, [this] { resized(); });
    modeLabel.setText ("Chorus mode", juce::dontSendNotification);
    modeLabel.setFont (juce::Font (10.0f));
    modeLabel.setColour (juce::Label::textColourId, ThemePalette::instance().text.label);
    modeLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (modeLabel);
    // Runs on each clock tick, and there may be no live processor, in which case the last tempo
    // stays in use.
    voices.beforeStep = [this] {
        if (auto* p = getLiveProcessor())
            setTempo (p->getTempo());
    };
    setVisualizer (voices, 0);
    setSize (parts.row.width, 320);
    setState (getDefaultState());
}

void JChorusInternalEffect::setTempo (double bpm)
{
    // Written as a negation so that NaN is rejected along with zero and negative tempos.
    // Differences under 0.01 are ignored because this is called on each clock tick.
    if (!(bpm > 0.0) || std::abs (bpm - tempo) < 0.01)
        return;
    // Stored even with sync off, so a later switch to sync starts from the current tempo.
    tempo = bpm;
    if (record.tempoSync)
        pushTargets();
}

void JChorusInternalEffect::pushTargets()
{
    auto& c = parts.controls;
    auto effective = [&c] (const char* name) { return (float) c.find (name)->knob->getEffectiveValue(); };
    // With sync on, the rate comes from the division and tempo and the Rate knob is ignored.
    float rate = record.tempoSync && tempo > 0.0 ? (float) Virodad::tempoSyncRateHz (record.syncDivision, tempo)
                                                 : effective ("Rate");
    if (!std::isfinite (rate))
        rate = 0.0f;
    voices.setValues (record.mode, effective ("Depth") / 100.0f, effective ("Mix") / 100.0f, effective ("Width") / 100.0f,
                      rate);
}

// The label is added to the panel directly rather than through the controls, so collapsing has to
// hide it here.
void JChorusInternalEffect::applyPanelRules() { modeLabel.setVisible (!isCollapsed()); }

void JChorusInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    auto& c = parts.controls;
    const int x = body.getX(), w = body.getWidth();
    auto area = body;
    // Never takes more than is left, so in a short panel the lower rows shrink to zero height
    // instead of overlapping.
    auto take = [&area] (int h) { return area.removeFromTop (juce::jmax (0, juce::jmin (h, area.getHeight()))); };
    take (6);
    modeLabel.setBounds (take (14));
    take (3);
    const int f = juce::jmax (w - 20, 0);
    // Two columns with a 4 pixel gap; the second takes any odd pixel. A body 201 wide gives f =
    // 181, with columns of 88 and 89.
    const int cw = juce::jmax (juce::jmin (f, (f - 4) / 2), 0);
    auto& modeButtons = c.find ("Chorus mode")->buttons;
    for (int r = 0; r < 2; ++r)
    {
        const auto row = take (22);
        if (r == 0)
            take (3);
        const int h = juce::jmax (0, row.getHeight() - 2);
        modeButtons[(size_t) (r * 2)]->setBounds (x + 10, row.getY() + 1, cw, h);
        modeButtons[(size_t) (r * 2 + 1)]->setBounds (x + 10 + cw + 4, row.getY() + 1, juce::jmax (f - cw - 4, 0), h);
    }
    take (6);
    // The left half's header is shared by the Rate label and the Sync toggle: at width 200 the
    // label gets 64 pixels and the toggle 36.
    const int a = w / 2, b = juce::jmin (a, 36);
    auto placeKnob = [] (EditorControls::Control& k, juce::Rectangle<int> cell) {
        k.label->setBounds (cell.removeFromTop (juce::jmin (14, cell.getHeight())));
        k.knob->setBounds (cell.reduced (4, 0));
    };
    auto row = take (66);
    auto& rate = *c.find ("Rate");
    rate.label->setBounds (x, row.getY(), juce::jmax (0, a - b), 14);
    c.find ("Sync")->toggle->setBounds (x + a - b, row.getY(), b, 14);
    const juce::Rectangle<int> rateSpace (x + 4, row.getY() + 14, juce::jmax (a - 8, 0), juce::jmax (row.getHeight() - 14, 0));
    rate.knob->setBounds (rateSpace);
    // Division takes the same place as Rate, whose knob is hidden while sync is on.
    c.find ("Division")->label->setBounds (rate.label->getBounds());
    c.find ("Division")->combo->setBounds (rateSpace.withSizeKeepingCentre (rateSpace.getWidth(), juce::jmin (22, rateSpace.getHeight())));
    placeKnob (*c.find ("Depth"), {x + a, row.getY(), w - a, row.getHeight()});
    take (4);
    row = take (66);
    placeKnob (*c.find ("Mix"), {x, row.getY(), a, row.getHeight()});
    placeKnob (*c.find ("Width"), {x + a, row.getY(), w - a, row.getHeight()});
    take (4);
    // The view gets what remains after 216 pixels of fixed rows, and empty bounds when that is
    // under 21 pixels.
    voices.setBounds (area.getHeight() < 21 ? juce::Rectangle<int>() : area.reduced (2, 0));
}
