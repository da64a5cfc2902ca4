/*
 * Draws a compressor's static transfer curve with its operating point and gain-reduction bar, and
 * runs the panel that edits the compressor's record. Knob edits reach the record through the
 * lambdas set up in the constructor; pushTargets reads the knobs back and hands engine, peak and
 * gain to the curve, while meter readings take their own path through updateMeters. An engine
 * change works out a matched gain from the old record before replacing it, then refreshes
 * controls, curve and layout in that order. The record's engine and the presence of a sidechain
 * chooser decide which controls get room.
 */
#include "effecteditors/CompressorInternalEffect.h"

#include "effecteditors/VisualizerLook.h"
#include "effects/dsp/LevelMatch.h"
#include "effects/dsp/OptoCompressorEngine.h"
#include "effects/processors/CompressorEffectProcessor.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <array>
#include <cmath>

namespace
{
// One full sine cycle in 32 even steps, built on the first call and shared afterwards. Covering a
// whole cycle lets outputLevelDb average squared samples into the RMS of a steady tone.
const std::array<float, 32>& sineTable()
{
    static const auto table = [] {
        std::array<float, 32> t{};
        for (int k = 0; k < 32; ++k)
            t[(size_t) k] = std::sin (juce::MathConstants<float>::twoPi * (float) k / 32.0f);
        return t;
    }();
    return table;
}

// Works on a copy, so a caller can build a candidate without touching its record. With mode 0,
// optoVersion separates opto (2) from the legacy one (1); choosing VCA leaves optoVersion as it
// was.
CompressorState withEngine (CompressorState s, CompressorState::Engine e)
{
    s.mode = e == CompressorState::vca ? 1 : 0;
    if (e == CompressorState::opto)
        s.optoVersion = 2;
    else if (e == CompressorState::legacyOpto)
        s.optoVersion = 1;
    return s;
}
} // namespace

// ---- curve ----

// The meters come from the rack's refresh (updateMeters): no clock here.
CompressorCurveVisualizer::CompressorCurveVisualizer() = default;

bool CompressorCurveVisualizer::setCurve (CompressorState::Engine e, float p, float g)
{
    if (e == engine && p == peak && g == gain)
        return false;
    engine = e, peak = p, gain = g;
    repaint();
    return true;
}

bool CompressorCurveVisualizer::setMeters (float in, float reduction, bool point)
{
    // Differences are measured against the last accepted values, not the last call, so slow drift
    // still shows: an input creeping by 0.004 dB a call is accepted on the third, at 0.012 dB.
    if (point == showPoint && std::abs (in - inputDb) < 0.01f && std::abs (reduction - reductionDb) < 0.01f)
        return false;
    inputDb = in, reductionDb = reduction, showPoint = point;
    ++meterRepaints;
    repaint();
    return true;
}

void CompressorCurveVisualizer::setSidechainName (const juce::String& name)
{
    if (name == sidechainName)
        return;
    sidechainName = name;
    repaint();
}

float CompressorCurveVisualizer::displayThresholdDb (CompressorState::Engine e, float p)
{
    p = juce::jlimit (0.0f, 1.0f, p);
    if (e == CompressorState::opto)
        return optoThresholdDb (0, p);
    const float ratio = e == CompressorState::vca ? 6.0f : 3.5f;
    // A higher peak setting lowers the threshold. At peak 0.45 the VCA gives -(12 + 13.5) * 0.7738
    // / 0.8333, about -23.7 dB, and the legacy opto, with its lower ratio, about -27.6 dB. At full
    // peak the legacy formula reaches about -45.5 dB and is held at -45.
    return juce::jlimit (-45.0f, -10.0f, -(12.0f + 30.0f * p) * 0.77380955f / juce::jmax (1.0f - 1.0f / ratio, 0.05f));
}

// Turns a steady input level into the steady output level: subtract the engine's reduction, add
// the makeup gain and, for the legacy opto only, pass the result through a saturation stage. The
// curve and the operating point both use it, so the point lies on the line.
float CompressorCurveVisualizer::outputLevelDb (float i) const
{
    float c = 0.0f;
    if (engine == CompressorState::opto)
        c = optoGainReductionDb (0, i, peak);
    else
    {
        const bool vca = engine == CompressorState::vca;
        const float knee = vca ? 2.5f : 8.0f, ratio = vca ? 6.0f : 3.5f;
        const float s = juce::jmax (0.0f, 1.0f - 1.0f / ratio);
        const float over = i - displayThresholdDb (engine, peak);
        // Above the knee, reduction grows by s dB for each dB of overshoot; inside it a quadratic
        // joins the straight parts without a step. For the VCA at over = 1.25 both forms give
        // about 1.04 dB.
        if (over > knee / 2.0f)
            c = over * s;
        else if (over > -knee / 2.0f)
            c = (over + knee / 2.0f) * (over + knee / 2.0f) * s / (2.0f * knee);
    }
    const float r = i - c + gain;
    if (engine != CompressorState::legacyOpto)
        return r;
    if (r <= -60.0f)
        return -60.0f;
    const float a = i <= -60.0f ? 0.0f : std::pow (10.0f, i / 20.0f);
    // The drive m grows with input level and reduction, from 1.03 up to 1.31 (0.1 from the level,
    // 0.18 from 12 dB or more of reduction). Dividing by tanh (m) keeps a sample of 1.0 at 1.0, so
    // shaping bends the wave without moving its full-scale point.
    const float m = juce::jlimit (0.0f, 1.0f, a) * 0.1f + 1.03f + juce::jlimit (0.0f, 12.0f, c) * 0.015f;
    const float amplitude = std::pow (10.0f, r / 20.0f);
    const float norm = juce::jmax (std::tanh (m), 0.5f);
    double sum = 0.0;
    for (float s : sineTable())
    {
        // r counts as an RMS level, so the sine needs a peak of sqrt (2) times the amplitude. The
        // shaped samples are then averaged back into an RMS value.
        const float y = std::tanh (amplitude * std::sqrt (2.0f) * s * m) / norm;
        sum += (double) y * y;
    }
    const double rms = std::sqrt (sum / 32.0);
    return rms > 0.0 ? juce::jmax (-60.0f, (float) (20.0 * std::log10 (rms))) : -60.0f;
}

void CompressorCurveVisualizer::paintPicture (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const float W = juce::jmax (b.getWidth() - 2.0f, 0.0f), H = juce::jmax (b.getHeight() - 2.0f, 0.0f);
    if (W < 10.0f || H < 10.0f)
        return;
    const float left = b.getX() + 1.0f, top = b.getY() + 1.0f;
    const float lm = juce::jmin (W, 19.0f), bm = juce::jmin (H, 14.0f), strip = juce::jmin (W - lm, 8.0f);
    const juce::Rectangle<float> plot (left + lm, top, W - lm - strip, H - bm);
    Virodad::fillThemedPanel (g, plot, 3.0f);
    const float bottom = plot.getBottom();
    auto xOf = [&plot] (float db) { return plot.getX() + plot.getWidth() * juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f); };
    // The axes differ: input spans -60 to 0 dB, output -60 to +20 dB. So 0 dB lies at the right
    // edge but at 60 / 80 = 0.75 of the height, which is why the unity line below ends there.
    auto yOf = [&plot, bottom] (float db) { return bottom - plot.getHeight() * juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 80.0f); };
    g.setFont (juce::Font (8.0f));
    for (int v : {0, -12, -24, -36, -48, -60})
    {
        const float y = yOf ((float) v), x = xOf ((float) v);
        g.setColour (VisualizerLook::gridColour);
        g.drawHorizontalLine ((int) y, plot.getX() + 1.0f, plot.getRight() - 1.0f);
        g.drawVerticalLine ((int) x, top + 1.0f, bottom - 1.0f);
        g.setColour (VisualizerLook::labelColour);
        g.drawText (juce::String (v), juce::Rectangle<float> (left, y - 5.0f, 16.0f, 10.0f), juce::Justification::centredRight, false);
        g.drawText (juce::String (v), juce::Rectangle<float> (x - 10.0f, bottom + 1.0f, 20.0f, 10.0f), juce::Justification::centred, false);
    }
    g.setColour (VisualizerLook::labelColour.withAlpha (0.6f));
    g.drawLine (plot.getX(), bottom, plot.getRight(), bottom - 0.75f * plot.getHeight(), 1.0f);
    g.setColour (juce::Colour (0xffff88aa).withAlpha (0.35f));
    g.drawVerticalLine ((int) xOf (displayThresholdDb (engine, peak)), top + 1.0f, bottom - 1.0f);

    // The paths hold component coordinates, so the plot rectangle is part of the key. Meter and
    // sidechain changes reuse the paths. Any further value that outputLevelDb comes to depend on
    // must be added here, or a stale curve stays on screen.
    if (!cacheValid || cachedEngine != engine || cachedPeak != peak || cachedGain != gain || cachedPlot != plot)
    {
        curve.clear();
        fill.clear();
        for (int k = 0; k < 220; ++k)
        {
            const float i = (float) k / 219.0f * 60.0f - 60.0f;
            const juce::Point<float> p (xOf (i), juce::jlimit (top, bottom, yOf (outputLevelDb (i))));
            if (k == 0)
            {
                curve.startNewSubPath (p);
                fill.startNewSubPath (p.x, bottom);
            }
            else
                curve.lineTo (p);
            fill.lineTo (p);
        }
        fill.lineTo (plot.getRight(), bottom);
        fill.closeSubPath();
        cachedEngine = engine, cachedPeak = peak, cachedGain = gain, cachedPlot = plot;
        cacheValid = true;
        ++curveBuilds;
    }
    const auto primary = ThemePalette::instance().accent.primary;
    Virodad::fillPathWithFadeGradient (g, fill, plot, primary);
    Virodad::strokeGlowPath (g, curve, primary, 1.0f);

    const float reduction = reductionDb;
    if (showPoint)
    {
        const float l = juce::jlimit (-60.0f, 0.0f, inputDb);
        // The point's height comes from the curve, not from a measured output, so it stays on the
        // line while the label and the bar show the reported reduction.
        const juce::Point<float> p (xOf (l), yOf (outputLevelDb (l)));
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (p));
        g.setColour (juce::Colours::white.withAlpha (0.95f));
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (p));
        const auto text = (reduction <= 0.05f ? juce::String ("0.0") : juce::String (-reduction, 1)) + " dB";
        g.setColour (VisualizerLook::labelColour);
        if (p.x + 56.0f <= plot.getRight())
            g.drawText (text, juce::Rectangle<float> (p.x + 6.0f, p.y - 8.0f, 50.0f, 10.0f), juce::Justification::centredLeft, false);
        else
            g.drawText (text, juce::Rectangle<float> (p.x - 56.0f, p.y - 8.0f, 50.0f, 10.0f), juce::Justification::centredRight, false);
    }
    const juce::Rectangle<float> meter (plot.getRight() + 4.0f, top + 2.0f, juce::jmax (0.0f, strip - 4.0f),
                                        juce::jmax (0.0f, plot.getHeight() - 4.0f));
    g.setColour (juce::Colour (0xff151518));
    g.fillRoundedRectangle (meter, 2.0f);
    if (reduction > 0.0f)
    {
        g.setColour (reduction > 12.0f ? juce::Colour (0xffff4444) : reduction > 6.0f ? juce::Colour (0xffffaa44)
                                                                                       : juce::Colour (0xffaaff44));
        // The bar hangs from the top and is full at 30 dB, so 15 dB fills half of it.
        g.fillRoundedRectangle (meter.withHeight (juce::jlimit (0.0f, 1.0f, reduction / 30.0f) * meter.getHeight()), 2.0f);
    }
    g.setColour (VisualizerLook::labelColour);
    g.setFont (juce::Font (9.0f));
    g.drawText (engine == CompressorState::vca ? "VCA" : "OPTO", juce::Rectangle<float> (plot.getX(), top, plot.getWidth(), 12.0f).toNearestInt(),
                juce::Justification::centredRight, false);
    if (sidechainName.isNotEmpty())
    {
        g.setColour (primary);
        g.drawText ("Sidechain: " + sidechainName,
                    juce::Rectangle<float> (plot.getX() + 3.0f, top, juce::jmax (plot.getWidth() - 35.0f, 0.0f), 12.0f).toNearestInt(),
                    juce::Justification::centredLeft, true);
    }
}

// ---- panel ----

CompressorInternalEffect::CompressorInternalEffect()
    : AudioRecordEditor ("compressor"), extButton (ThemePalette::instance().accent.primary.darker (0.55f))
{
    auto& c = parts.controls;
    // One single-button row per engine, so that Legacy can hide on its own.
    const char* engineNames[] = {"Legacy", "Opto", "VCA"};
    const char* tips[] = {"Legacy opto - the older opto engine this project was saved with, kept so it sounds as it did. "
                          "Pick another mode to leave it; only Undo brings it back.",
                          "Opto mode - a slow, programme-dependent squeeze that flatters vocals and bass.",
                          "VCA mode - a faster, more precise grip that holds transients in check."};
    // The names and tips must follow the numeric order of the engine enum, since e is cast to it.
    // Each row reports index 0 when the record is on its engine and -1 otherwise, which makes
    // three separate rows act as one choice.
    for (int e = 0; e < 3; ++e)
    {
        // A controller link below a half on any engine button goes back to Opto.
        auto& b = c.addButtons (
            engineNames[e], {engineNames[e]}, [this, e] { return (int) record.engine() == e ? 0.0 : -1.0; },
            [this, e] (double) { selectEngine ((CompressorState::Engine) e); },
            resetAction ([this] { selectEngine (CompressorState::opto); }));
        b.buttons[0]->setTooltip (tips[e]);
        if (e == 0)
            b.shownWhen = [this] { return record.engine() == CompressorState::legacyOpto; };
    }
    struct Knob
    {
        const char* name;
        const char* caption;
        float CompressorState::*field;
        double max, def, scale;
        int decimals;
        const char* suffix;
        const char* key;
        const char* tip;
    };
    // max and def are in the units shown on the knob, and scale converts them to the record's.
    // Peak shows 45% and stores 45 / 100 = 0.45; Gain stores its dB unchanged.
    const Knob knobs[] = {
        {"Peak", "Peak", &CompressorState::peakReduction, 100, 45, 100, 0, "%", "peakReduction",
         "How much the loud parts are pulled down. Higher settings squash the dynamics harder."},
        {"Gain", "Gain", &CompressorState::gainDb, 40, 10, 1, 1, " dB", "gainDb",
         "Makeup gain - brings the level back up after compression has pulled it down."},
        {"Color", "Color", &CompressorState::colour, 100, 50, 100, 0, "%", "colour", "Gentle tube-style warmth. 0% is clean."},
        {"VCA Color", "Color", &CompressorState::vcaColour, 100, 0, 100, 0, "%", "vcaColour",
         "VCA color - density that grows the harder the compressor works. 0% is clean."}};
    const auto& pal = ThemePalette::instance();
    for (const auto& k : knobs)
    {
        // Copied out because the lambdas outlive this local table; holding k by reference would
        // leave them reading a dead array.
        auto field = k.field;
        const double scale = k.scale;
        auto& control = c.addKnob (k.name, 0.0, k.max, k.def, k.suffix, k.decimals, [this, field, scale] { return record.*field * scale; },
                                   [this, field, scale] (double v) { record.*field = (float) (v / scale); });
        control.knob->parameterId = k.key;
        control.knob->setTooltip (k.tip);
        control.knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 14);
        control.knob->setColour (juce::Slider::rotarySliderFillColourId, pal.app.visualizer.waveformLeft);
        control.knob->setColour (juce::Slider::textBoxTextColourId, pal.text.label);
        // Both colour knobs are "Color" to the user (mapping lists, tooltips).
        control.knob->setName (k.caption);
        control.label->setText (k.caption, juce::dontSendNotification);
        control.label->setFont (juce::Font (10.0f, juce::Font::bold));
    }
    // find takes the name given to addKnob, so the colour knobs stay distinct here although both
    // are captioned "Color". The legacy opto meets neither condition and shows no colour knob.
    c.find ("Color")->shownWhen = [this] { return record.engine() == CompressorState::opto; };
    c.find ("VCA Color")->shownWhen = [this] { return record.engine() == CompressorState::vca; };
    // A click must not flip the button: its toggle state mirrors setSidechainActive, and
    // levelMatchedGain reads it to learn whether the sidechain is on.
    extButton.setClickingTogglesState (false);
    extButton.setTooltip ("Sidechain - let another track or input drive the compression. Click to choose the source.");
    auto choose = [this] {
        if (sidechainChooser)
            sidechainChooser (extButton.getScreenBounds());
    };
    extButton.onClick = choose;
    extButton.onRightClick = choose;
    addChildComponent (extButton);
    setVisualizer (curve, 0);
    setSize (parts.row.width, 320);
    setState (getDefaultState());
}

void CompressorInternalEffect::updateMeters (float inputDb, float outputDb, float gainReductionDb, bool showOperatingPoint)
{
    juce::ignoreUnused (outputDb);
    curve.setMeters (inputDb, gainReductionDb, showOperatingPoint);
}

void CompressorInternalEffect::setSidechainActive (bool active) { extButton.setToggleState (active, juce::dontSendNotification); }

void CompressorInternalEffect::setSidechainSourceName (const juce::String& name) { curve.setSidechainName (name); }

void CompressorInternalEffect::setSidechainSourceChooser (std::function<void (juce::Rectangle<int>)> chooser)
{
    sidechainChooser = std::move (chooser);
    // layoutBody reserves room for the button only while a chooser is set, so a change needs a new
    // layout. An empty function gives the room back.
    resized();
}

float CompressorInternalEffect::levelMatchedGain (CompressorState::Engine e) const
{
    if (extButton.getToggleState())
        return record.gainDb;
    juce::AudioBuffer<float> captured;
    double rate = 0.0;
    bool copied = false;
    // The cast gives null when there is no live processor or it has another type; copied then
    // stays false and the probe is chosen without a recording.
    if (auto* p = dynamic_cast<CompressorEffectProcessor*> (getLiveProcessor()))
        copied = p->copyRecentInput (captured, rate);
    juce::AudioBuffer<float> probe;
    LevelMatch::chooseProbeSignal (probe, std::move (captured), copied, rate);
    // Written as a negation so that a NaN rate also falls back to 48 kHz.
    if (!(rate > 0.0))
        rate = 48000.0;
    const auto candidate = withEngine (record, e);
    auto stateForGain = [candidate] (float g) {
        auto s = candidate;
        s.gainDb = g;
        return s.toVar();
    };
    // The matching gets its processors from this factory; the live one only supplies its recent
    // input.
    auto factory = [] { return std::unique_ptr<InternalEffectProcessor> (std::make_unique<CompressorEffectProcessor>()); };
    return LevelMatch::findLevelMatchedGainDb (factory, record.toVar(), stateForGain, record.gainDb, probe, rate);
}

void CompressorInternalEffect::selectEngine (CompressorState::Engine e)
{
    if (e == record.engine())
        return;
    // Must come before the record changes, because the match takes the current engine and gain as
    // its reference.
    const float g = levelMatchedGain (e);
    record = withEngine (record, e);
    record.gainDb = g;
    parts.controls.pull(); // the engine buttons and the Gain knob follow
    // pushTargets reads the gain from the knob, so it has to follow the pull, or the curve would
    // get the old gain. The layout comes last because the number of buttons and knobs depends on
    // the engine.
    pushTargets();
    resized();
}

void CompressorInternalEffect::pushTargets()
{
    auto& c = parts.controls;
    // Peak goes from percent to a 0..1 fraction, so 45 becomes 0.45. The engine comes from the
    // record, but both values come from the knobs' effective values.
    curve.setCurve (record.engine(), juce::jlimit (0.0f, 1.0f, (float) (c.find ("Peak")->knob->getEffectiveValue() / 100.0)),
                    juce::jlimit (0.0f, 40.0f, (float) c.find ("Gain")->knob->getEffectiveValue()));
}

void CompressorInternalEffect::applyPanelRules()
{
    extButton.setVisible (!isCollapsed() && sidechainChooser != nullptr);
    extButton.setEnabled (!isDrawnMuted());
}

void CompressorInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    auto& c = parts.controls;
    auto area = body;
    // Takes no more height than is left, so a short body shrinks the lower rows to nothing. The
    // fixed rows use 8 + 22 + 4 + 84 + 6 = 124 pixels and the curve gets the rest.
    auto take = [&area] (int h) { return area.removeFromTop (juce::jmax (0, juce::jmin (h, area.getHeight()))); };
    take (8);
    auto row = take (22).reduced (6, 0);
    if (sidechainChooser != nullptr)
    {
        extButton.setBounds (row.removeFromRight (juce::jmin (30, row.getWidth())));
        row.removeFromRight (juce::jmin (4, row.getWidth()));
    }
    const bool legacy = record.engine() == CompressorState::legacyOpto;
    const int k = legacy ? 3 : 2;
    // A body 252 wide leaves 240 after the margins and 206 beside the EXT button: two engine
    // buttons get (206 - 4) / 2 = 101 each, three get (206 - 8) / 3 = 66.
    const int each = (row.getWidth() - 4 * (k - 1)) / k;
    for (const char* name : {"Legacy", "Opto", "VCA"})
    {
        auto& b = *c.find (name)->buttons[0];
        if (!legacy && juce::String (name) == "Legacy")
        {
            b.setBounds ({});
            continue;
        }
        b.setBounds (row.removeFromLeft (juce::jmin (each, row.getWidth())));
        row.removeFromLeft (juce::jmin (4, row.getWidth()));
    }
    take (4);
    const auto knobs = take (84);
    const int columns = legacy ? 2 : 3;
    const int cw = knobs.getWidth() / columns;
    const char* order[] = {"Peak", "Gain", record.engine() == CompressorState::vca ? "VCA Color" : "Color"};
    for (int i = 0; i < columns; ++i)
    {
        // The last cell takes the remainder of the division: 302 pixels in three columns become
        // 100, 100 and 102.
        auto cell = juce::Rectangle<int> (knobs.getX() + i * cw, knobs.getY(), i + 1 < columns ? cw : knobs.getWidth() - i * cw, knobs.getHeight());
        auto& k = *c.find (order[i]);
        k.label->setBounds (cell.removeFromTop (juce::jmin (14, cell.getHeight())));
        k.knob->setBounds (cell.reduced (4, 0));
    }
    take (6);
    curve.setBounds (area.withSizeKeepingCentre (juce::jmax (0, area.getWidth() - 6), area.getHeight()));
}
