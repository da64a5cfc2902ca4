/*
 * Runs the phaser and flanger panel and draws the effect's frequency response as it sweeps.
 * Control values go through pushTargets to setShape, while the clock supplies the sweep through
 * setSweep: from the bound processor if there is one, otherwise from a phase advanced here.
 * paintPicture then evaluates responseAt across the axis for the current phase. Changing the mode
 * also changes the layout, since the stage buttons give up their row when they don't apply.
 */
#include "effecteditors/PhaserInternalEffect.h"

#include "Common/SyncDivision.h"
#include "effecteditors/SyncDivisionChoice.h"
#include "effecteditors/VisualizerLook.h"
#include "effects/processors/PhaserEffectProcessor.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cmath>
#include <complex>

namespace
{
using Complex = std::complex<double>;
// In the order of the "Stages" buttons; the record holds the count itself, not the index.
constexpr int stageCounts[] = {4, 6, 8, 12};
} // namespace

// Only a new mode or stage count repaints at once. Depth and feedback are just stored and show at
// the next repaint, such as the one a moving sweep causes.
void PhaserResponseVisualizer::setShape (int m, int s, float d, float f)
{
    const bool shapeChanged = m != mode || s != stages;
    mode = m, stages = s, depth = d, feedback = f;
    if (shapeChanged)
        repaint();
}

bool PhaserResponseVisualizer::setSweep (float p, float l, float r)
{
    if (p == phase && l == leftHz && r == rightHz)
        return false;
    phase = p, leftHz = l, rightHz = r;
    repaint();
    return true;
}

// Gives the linear gain at f Hz for the sweep value v by evaluating the filters on the unit
// circle. The clamp on k matters: all-pass and delay terms have magnitude 1, so a feedback of 1
// could bring the divisors below to zero.
double PhaserResponseVisualizer::responseAt (double f, float v) const
{
    const double s = sampleRate, pi = juce::MathConstants<double>::pi;
    const double k = juce::jlimit (-0.95, 0.95, (double) feedback);
    const double w = 2.0 * pi * f / s;
    const Complex z = std::polar (1.0, -w);
    // Maps v from -1..1 to 0..1 about the middle; at depth 0 the sweep rests at 0.5 whatever v is.
    const double sweep = ((double) v * depth + 1.0) / 2.0;
    Complex h (1.0, 0.0);
    if (mode != 1)
    {
        // The first stage moves from 200 Hz to 8000 Hz in equal ratios, with a lower top at low
        // sample rates. At 48 kHz and a sweep of 0.5 it stands at 200 times the root of 40, about
        // 1265 Hz.
        const double o = std::pow (juce::jmin (0.45 * s, 8000.0) / 200.0, sweep);
        Complex p (1.0, 0.0);
        for (int j = 0; j < stages; ++j)
        {
            // Later stages lie 15% apart. The cap below half the sample rate keeps the tangent's
            // argument under a quarter turn, where it would otherwise blow up and change sign.
            const double fj = juce::jmin (0.49 * s, 200.0 * o * std::pow (1.15, j));
            const double t = std::tan (pi * fj / s), a = (t - 1.0) / (t + 1.0);
            p *= (a + z) / (1.0 + a * z);
        }
        h = p / (1.0 - k * p);
    }
    if (mode != 0)
    {
        // The delay runs from 0.5 to 7 ms, counted in samples: 24 to 336 at 48 kHz, and 180 in the
        // middle.
        const double d = 0.0005 * s + (0.007 * s - 0.0005 * s) * sweep;
        const Complex q = std::polar (1.0, -w * d);
        // The product puts the delay in series with the stages. When both run, feedback acts on
        // the stages alone and the delay gets none.
        h *= q / (1.0 - (mode == 1 ? k : 0.0) * q);
    }
    // Input and filtered signal are mixed in equal parts, so a wet value of -1 cancels to a full
    // notch and 1 passes unchanged. A result that isn't finite is returned as NaN, which
    // paintPicture draws at the bottom.
    const auto out = std::abs (0.5 + 0.5 * h);
    return std::isfinite (out) ? out : std::nan ("");
}

void PhaserResponseVisualizer::paintPicture (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const float inner = juce::jmax (b.getWidth() - 2.0f, 0.0f), margin = juce::jmin (inner, 20.0f);
    const float ih = juce::jmax (b.getHeight() - 2.0f, 0.0f);
    const juce::Rectangle<float> plot (b.getX() + 1.0f + margin, b.getY() + 1.0f, inner - margin, ih - juce::jmin (ih, 12.0f));
    Virodad::fillThemedPanel (g, plot, 3.0f);
    if (plot.isEmpty())
        return;
    // The plot covers +12 dB at the top to -30 dB at the bottom, so -9 dB falls halfway. Across,
    // it covers 20 Hz to 20 kHz on a log scale, with 1 kHz about 57% along.
    auto yOf = [&plot] (double db) { return plot.getY() - (float) ((db - 12.0) / 42.0) * plot.getHeight(); };
    auto xOf = [&plot] (double f) { return plot.getX() + (float) (std::log (f / 20.0) / std::log (1000.0)) * plot.getWidth(); };
    const auto labelColour = VisualizerLook::labelColour.brighter (0.3f);
    g.setFont (juce::Font (8.0f));
    for (int db : {6, 0, -12, -24})
    {
        const float y = yOf (db);
        g.setColour (VisualizerLook::gridColour);
        g.drawHorizontalLine ((int) y, plot.getX() + 1.0f, plot.getRight() - 1.0f);
        g.setColour (labelColour);
        g.drawText ((db >= 0 ? "+" : "") + juce::String (db), juce::Rectangle<float> (b.getX() + 1.0f, y - 5.0f, 18.0f, 10.0f),
                    juce::Justification::centredRight, false);
    }
    const std::pair<double, const char*> marks[] = {{100.0, "100"}, {1000.0, "1k"}, {10000.0, "10k"}};
    for (const auto& [f, text] : marks)
    {
        g.setColour (VisualizerLook::gridColour);
        g.drawVerticalLine ((int) xOf (f), plot.getY() + 1.0f, plot.getBottom() - 1.0f);
        g.setColour (labelColour);
        g.drawText (text, juce::Rectangle<float> (xOf (f) - 12.0f, plot.getBottom() + 1.0f, 24.0f, 10.0f),
                    juce::Justification::centred, false);
    }
    const float v = triangleLfo (phase);
    juce::Path curve, fill;
    for (int i = 0; i < 100; ++i)
    {
        // Frequencies are spaced by equal ratios, so an even step in x agrees with xOf.
        const double f = 20.0 * std::pow (1000.0, i / 99.0);
        const double r = responseAt (f, v);
        // The floor of 0.0001, or -80 dB, keeps zero out of the logarithm; the clamp then holds
        // deep notches at the plot's lower edge.
        const double level = juce::jlimit (-30.0, 12.0, 20.0 * std::log10 (juce::jmax (std::isfinite (r) ? r : 0.0, 0.0001)));
        const juce::Point<float> p (plot.getX() + (float) i / 99.0f * plot.getWidth(), yOf (level));
        if (i == 0)
        {
            curve.startNewSubPath (p);
            fill.startNewSubPath (p.x, plot.getBottom());
        }
        else
            curve.lineTo (p);
        fill.lineTo (p);
    }
    fill.lineTo (plot.getRight(), plot.getBottom());
    fill.closeSubPath();
    const auto primary = ThemePalette::instance().accent.primary;
    Virodad::fillPathWithFadeGradient (g, fill, plot, primary);
    Virodad::strokeGlowPath (g, curve, primary, 1.0f);
    // The flanger alone has no stages to mark.
    if (mode == 1)
        return;
    g.setColour (juce::Colour (0xffaaaaaa).withAlpha (0.25f));
    auto markers = [&] (float base) {
        for (int j = 0; j < stages; ++j)
        {
            const double fj = base * std::pow (1.15, j);
            if (fj > 20.0 && fj < 20000.0)
                g.drawVerticalLine ((int) xOf (fj), plot.getY() + 1.0f, plot.getBottom() - 1.0f);
        }
    };
    markers (leftHz);
    // The lines are translucent, so drawing the same set twice would make it brighter.
    if (rightHz != leftHz)
        markers (rightHz);
}

PhaserInternalEffect::PhaserInternalEffect() : AudioRecordEditor ("phaser")
{
    auto& c = parts.controls;
    auto& modes = c.addButtons ("Mode", {"Phaser", "Flanger", "Both"}, [this] { return record.mode; },
                                [this] (double v) { record.mode = juce::jlimit (0, 2, (int) v); },
                                resetAction ([this] { record.mode = 0; }));
    const char* tips[] = {"Phaser - a row of notches sweeps through the spectrum.",
                          "Flanger - a short swept delay, for a jet-like sweep.", "Run the phaser and the flanger together."};
    for (size_t i = 0; i < modes.buttons.size(); ++i)
        modes.buttons[i]->setTooltip (tips[i]);
    struct Knob
    {
        const char* name;
        const char* caption;
        Virodad::RelaxedValue<float> PhaserState::*field;
        // The range and default are in displayed units, and scale converts to the stored value:
        // 50% depth is kept as 0.5. The rate is stored as shown.
        double min, max, def;
        int decimals;
        const char* suffix;
        double scale;
        const char* id;
        const char* tip;
    };
    const Knob knobs[] = {
        {"Rate", "Rate", &PhaserState::rate, 0.05, 10.0, 0.5, 2, " Hz", 1.0, "rate", "How fast the sweep moves."},
        {"Depth", "Depth", &PhaserState::depth, 0, 100, 50, 0, "%", 100.0, "depth",
         "How far the sweep travels, so how pronounced the effect is."},
        {"Feedback", "Feedback", &PhaserState::feedback, -100, 100, 30, 0, "%", 100.0, "feedback",
         "Feeds the output back in to sharpen the notches. Negative values invert the phase for a hollower tone."},
        {"Stereo Width", "Width", &PhaserState::stereoWidth, 0, 100, 50, 0, "%", 100.0, "stereoWidth",
         "Offsets the sweep between left and right so the effect swirls across the image."}};
    for (const auto& k : knobs)
    {
        // The field and scale are copied into the callbacks because the table they come from ends
        // with the constructor, while the callbacks live on with the control.
        auto field = k.field;
        const double scale = k.scale;
        auto& control = c.addKnob (k.name, k.min, k.max, k.def, k.suffix, k.decimals,
                                   [this, field, scale] { return (float) (record.*field) * scale; },
                                   [this, field, scale] (double v) { record.*field = (float) (v / scale); });
        control.knob->parameterId = k.id;
        control.knob->setTooltip (k.tip);
        control.knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 45, 14);
        control.label->setText (k.caption, juce::dontSendNotification);
        control.label->setFont (juce::Font (10.0f, juce::Font::bold));
        if (field == &PhaserState::rate)
        {
            control.knob->setSkewFactorFromMidPoint (0.7);
            control.shownWhen = [this] { return !record.tempoSync; };
        }
    }
    addLongTempoSyncControls (c, record.tempoSync, record.syncDivision, [this] { resized(); });
    auto& stageButtons = c.addButtons ("Stages", {"4", "6", "8", "12"},
                                       [this] {
                                           for (int i = 0; i < 4; ++i)
                                               if (stageCounts[i] == record.stages)
                                                   return (double) i;
                                           // A count that has no button shows as 6, the value a
                                           // reset also sets.
                                           return 1.0;
                                       },
                                       [this] (double v) { record.stages = stageCounts[juce::jlimit (0, 3, (int) v)]; },
                                       resetAction ([this] { record.stages = 6; }));
    stageButtons.shownWhen = [this] { return hasStages(); };
    for (auto& b : stageButtons.buttons)
        b->setTooltip ("How many all-pass stages the sweep runs through. More stages put more notches in the sound, for "
                       "a thicker sweep.");
    stagesLabel.setText ("Stages", juce::dontSendNotification);
    stagesLabel.setFont (juce::Font (10.0f, juce::Font::bold));
    stagesLabel.setJustificationType (juce::Justification::centred);
    stagesLabel.setColour (juce::Label::textColourId, ThemePalette::instance().text.label);
    stagesLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (stagesLabel);
    setVisualizer (response, 0);
    setSize (parts.row.width, 320);
    setState (getDefaultState());
    clock.startTimer (33);
}

void PhaserInternalEffect::pushTargets()
{
    auto& c = parts.controls;
    response.setShape (record.mode, record.stages, (float) (c.find ("Depth")->knob->getEffectiveValue() / 100.0),
                       (float) (c.find ("Feedback")->knob->getEffectiveValue() / 100.0));
    if (getWidth() > 0)
        resized(); // the stage row comes and goes with the mode
}

void PhaserInternalEffect::applyPanelRules()
{
    stagesLabel.setVisible (!isCollapsed() && hasStages());
    for (auto& b : parts.controls.find ("Stages")->buttons)
        b->setEnabled (!isDrawnMuted() && hasStages());
}

// The processor is bound again only if it differs, but the sample rate is fetched either way. With
// no live phaser the response keeps its last rate.
void PhaserInternalEffect::setProcessor (PhaserEffectProcessor* processor)
{
    if (static_cast<InternalEffectProcessor*> (processor) != getLiveProcessor())
        setBoundProcessor (processor);
    if (auto* live = dynamic_cast<PhaserEffectProcessor*> (getLiveProcessor()))
        response.setSampleRate (live->getSampleRate());
}

void PhaserInternalEffect::onClockTick (double ms)
{
    // layoutBody hides the response when it lacks room, and that stops the work here too.
    if (isDrawnMuted() || !response.isShowing())
        return;
    if (auto* p = dynamic_cast<PhaserEffectProcessor*> (getLiveProcessor()))
    {
        const auto& k = p->sweep();
        response.setSampleRate (p->getSampleRate());
        response.setSweep (k.getReportedPhase(), k.getReportedFrequency (0), k.getReportedFrequency (1));
        return;
    }
    const double hz = record.tempoSync ? Virodad::tempoSyncRateHz (record.syncDivision, 120.0) : (double) record.rate;
    // Written this way round, the test turns away NaN as well as zero and negative rates.
    if (!(hz > 0.0))
        return;
    // Uses the elapsed time, so a late tick doesn't slow the sweep: at 0.5 Hz, 33 ms adds 0.0165.
    // The loop below also copes with a gap of several cycles.
    float phase = response.getPhase() + (float) (ms / 1000.0 * hz);
    while (phase >= 1.0f)
        phase -= 1.0f;
    // The same 200 to 8000 Hz sweep as in responseAt, for sample rates high enough not to lower
    // its top. Both channels get one frequency, so a single set of markers is drawn.
    const float f = 200.0f * std::pow (40.0f, (triangleLfo (phase) * record.depth + 1.0f) * 0.5f);
    response.setSweep (phase, f, f);
}

void PhaserInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    auto& c = parts.controls;
    const int x = body.getX(), w = body.getWidth();
    auto area = body;
    auto take = [&area] (int h) { return area.removeFromTop (juce::jmax (0, juce::jmin (h, area.getHeight()))); };
    // All buttons but the last get the unit width and the last takes the rest, so rounding leaves
    // no gap at the right. In 213 px the three modes come out at 65, 65 and 67 px.
    auto placeRow = [] (std::vector<std::unique_ptr<juce::TextButton>>& buttons, juce::Rectangle<int> row, int x0, int unit) {
        int left = x0;
        const int right = row.getRight() - 6;
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            const int rest = juce::jmax (0, right - left);
            const int bw = i + 1 < buttons.size() ? juce::jmin (rest, unit) : rest;
            buttons[i]->setBounds (left, row.getY(), bw, row.getHeight());
            left += bw + juce::jmin (juce::jmax (0, right - left - bw), 2);
        }
    };
    const int g = juce::jmax (w - 12, 0);
    take (2);
    placeRow (c.find ("Mode")->buttons, take (22), x + 6, (g - 4) / 3);
    take (6);
    const int v = w / 2, sync = juce::jmin (v, 36);
    auto placeKnob = [] (EditorControls::Control& k, juce::Rectangle<int> cell) {
        k.label->setBounds (cell.removeFromTop (juce::jmin (14, cell.getHeight())));
        k.knob->setBounds (cell.reduced (4, 0));
    };
    auto row = take (66);
    auto& rate = *c.find ("Rate");
    const int strip = juce::jmin (row.getHeight(), 14);
    rate.label->setBounds (x, row.getY(), v - sync, strip);
    c.find ("Sync")->toggle->setBounds (x + v - sync, row.getY(), sync, strip);
    const juce::Rectangle<int> rateSpace (x + 4, row.getY() + strip, juce::jmax (v - 8, 0), row.getHeight() - strip);
    rate.knob->setBounds (rateSpace);
    // The division box and its caption share the rate knob's place, since only one of the two is
    // shown.
    auto& division = *c.find ("Division");
    division.label->setBounds (rate.label->getBounds());
    division.combo->setBounds (x + 4, rateSpace.getY() + (rateSpace.getHeight() - 22) / 2, juce::jmax (v - 8, 0),
                               juce::jmin (22, rateSpace.getHeight()));
    placeKnob (*c.find ("Depth"), {x + v, row.getY(), w - v, row.getHeight()});
    take (2);
    row = take (66);
    placeKnob (*c.find ("Feedback"), {x, row.getY(), v, row.getHeight()});
    placeKnob (*c.find ("Stereo Width"), {x + v, row.getY(), w - v, row.getHeight()});
    take (4);
    // Without stages these 38 px go to the response below, which then shows from a body height of
    // 189 px instead of 227.
    if (hasStages())
    {
        stagesLabel.setBounds (take (12));
        take (2);
        placeRow (c.find ("Stages")->buttons, take (20), x + 6, (g - 6) / 4);
        take (4);
    }
    // Under 21 px the response is hidden, so its clock tick does no work either.
    parts.visualizerHasRoom = area.getHeight() >= 21;
    response.setVisible (parts.visualizerHasRoom && !isCollapsed());
    response.setBounds (parts.visualizerHasRoom ? juce::Rectangle<int> (x + 2, area.getY(), juce::jmax (w - 4, 0), area.getHeight())
                                                : juce::Rectangle<int>());
}
