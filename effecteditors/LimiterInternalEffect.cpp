/*
 * Draws the limiter's transfer curve and builds the panel of controls that drives it. The controls
 * read and write the editor's record; pushTargets turns the knobs' effective values into curve
 * settings, and the curve rebuilds its cached paths at the next paint only when those settings or
 * the plot area changed. Live gain and input level come in by two separate calls that bypass the
 * record, so metering never rebuilds the curve. The engine mode is not stored as such but derived
 * from two record fields, and it decides which controls show, how they are laid out and whether a
 * threshold line is drawn.
 */
#include "effecteditors/LimiterInternalEffect.h"
#include "effecteditors/EditorLayoutCells.h"
#include "widgets/MappedControlLayout.h"

#include <vector>

#include "effects/dsp/LevelMatch.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "effects/processors/LimiterEffectProcessor.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cmath>

namespace
{
// The output scale runs past 0 dB so that a ceiling at 0 dB shows as a line
// below the top of the plot rather than as its edge.
constexpr float outputLowDb = -60.0f;
// The scale spans 80 dB, so 0 dB lies at (0 + 60) / 80, three quarters of the way up the plot.
constexpr float outputHighDb = 20.0f;
} // namespace

// No clock of its own: the rack pushes the live values.
LimiterCurveVisualizer::LimiterCurveVisualizer() : EditorVisualizer (0) {}

// The settings are compared exactly, so pushing the same values again costs neither a path rebuild
// nor a repaint.
void LimiterCurveVisualizer::setTargets (const EditorDisplay::LimiterCurveSettings& s)
{
    if (s.mode == settings.mode && s.threshold == settings.threshold && s.gainDb == settings.gainDb &&
        s.ceilingDb == settings.ceilingDb)
        return;
    settings = s;
    curveDirty = true;
    repaint();
}

bool LimiterCurveVisualizer::showCurrentGain (float linearGain)
{
    // A gain that is not finite counts as 1, meaning no reduction. The lower limit of 0.001 keeps
    // the logarithm finite and equals -60 dB; a gain of 0.5 gives about -6 dB.
    const float gain = std::isfinite (linearGain) ? juce::jlimit (0.001f, 1.0f, linearGain) : 1.0f;
    const float db = std::max (-60.0f, 20.0f * std::log10 (gain));
    // The comparison is with the value last shown, not the last one received, so a slow drift
    // still shows once it has added up to 0.1 dB.
    if (std::abs (db - gainReductionDb) < 0.1f)
        return false;
    gainReductionDb = db;
    // Before the first paint the bar has no rectangle yet, so the whole picture is asked for.
    if (meterArea.isEmpty())
        repaint();
    else
        repaint (meterArea);
    return true;
}

bool LimiterCurveVisualizer::showInputLevel (float inputDb, bool active)
{
    // A reading that is not finite becomes -60 dB, which is below the level at which paintPlot
    // draws the dot.
    const float db = std::isfinite (inputDb) ? juce::jlimit (-120.0f, 24.0f, inputDb) : -60.0f;
    // A change of the active flag gets through even at an unchanged level, because it makes the
    // dot appear or vanish.
    if (active == inputLevelActive && std::abs (db - inputLevelDb) < 0.1f)
        return false;
    inputLevelDb = db;
    inputLevelActive = active;
    // The dot can be anywhere on the plot, and both its old and new place need drawing, so the
    // bar's rectangle is not enough here.
    repaint();
    return true;
}

void LimiterCurveVisualizer::paintPicture (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const float w = std::max (b.getWidth() - 2.0f, 0.0f), h = std::max (b.getHeight() - 2.0f, 0.0f);
    if (w < 10.0f || h < 10.0f || getWidth() < 12 || getHeight() < 12)
        return;
    // Label column, plot, meter strip; the input labels in 14 px under the plot.
    const float labels = std::min (w, 22.0f), strip = std::min (w - labels, 8.0f);
    // With bounds of 200 x 100 the inner size is 198 x 98: the plot starts at x 23 and is 168 wide
    // and 84 high, and the bar starts at x 195, 4 wide and 80 high.
    const juce::Rectangle<float> plot (b.getX() + 1.0f + labels, b.getY() + 1.0f, w - labels - strip,
                                       h - std::min (h, 14.0f));
    const juce::Rectangle<float> meter (plot.getRight() + 4.0f, plot.getY() + 2.0f, std::max (strip - 4.0f, 0.0f),
                                        std::max (plot.getHeight() - 4.0f, 0.0f));
    // showCurrentGain repaints exactly this rectangle, and the clip test below relies on that to
    // recognise a repaint of the bar alone.
    meterArea = meter.getSmallestIntegerContainer().expanded (1);
    // A repaint of the bar alone leaves the plot as it is.
    if (!meterArea.contains (g.getClipBounds()))
        paintPlot (g, plot);
    // The dark track is filled again on each paint, so a bar that has become shorter leaves no
    // trace of its former length.
    g.setColour (juce::Colour (0xff151518));
    g.fillRoundedRectangle (meter, 2.0f);
    // The reduction grows down from the top, 30 dB over the full height,
    // warmer the deeper it reaches.
    const float depth = meter.getHeight() * juce::jlimit (0.0f, 1.0f, -gainReductionDb / 30.0f);
    if (depth > 0.0f)
    {
        // The comparisons are strict: exactly -12 dB is still orange and exactly -6 dB still
        // green. On a bar 80 px high, -6 dB fills 16 px; from -30 dB down the bar is full.
        g.setColour (gainReductionDb < -12.0f  ? juce::Colour (0xffff4444)
                     : gainReductionDb < -6.0f ? juce::Colour (0xffffaa44)
                                               : juce::Colour (0xffaaff44));
        g.fillRoundedRectangle (meter.withHeight (depth), 2.0f);
    }
}

void LimiterCurveVisualizer::paintPlot (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& p = ThemePalette::instance();
    // Both mappings clamp to the plot, so a value outside its scale lands on the edge instead of
    // being drawn outside.
    const auto yOf = [area] (float db)
    {
        return area.getBottom() -
               area.getHeight() * juce::jlimit (0.0f, 1.0f, (db - outputLowDb) / (outputHighDb - outputLowDb));
    };
    // The input axis covers -60 to 0 dB, 20 dB less than the output axis, so equal steps in dB
    // differ in relative length between the two.
    const auto xOf = [area] (float db)
    { return area.getX() + area.getWidth() * juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f); };
    const juce::Colour grid (0xff252528), label (0xff606066);
    const float left = (float)getLocalBounds().getX();
    Virodad::fillThemedPanel (g, area, 3.0f);
    g.setFont (8.0f);
    for (const int db : {0, -12, -24, -36, -48})
    {
        const float y = yOf ((float)db);
        g.setColour (db == 0 ? p.accent.secondary.withAlpha (0.55f) : grid);
        g.drawLine (area.getX() + 1.0f, y, area.getRight() - 1.0f, y, 1.0f);
        g.setColour (label);
        g.drawText (juce::String (db), juce::Rectangle<float> (left, y - 5.0f, 18.0f, 10.0f),
                    juce::Justification::centredRight, false);
    }
    // Six lines at every fifth of the width match xOf: k = 1 is -48 dB, and (-48 + 60) / 60 is
    // 0.2.
    for (int k = 0; k <= 5; ++k)
    {
        const float x = area.getX() + area.getWidth() * (float)k * 0.2f;
        g.setColour (grid);
        g.drawLine (x, area.getY() + 1.0f, x, area.getBottom() - 1.0f, 1.0f);
        g.setColour (label);
        g.drawText (juce::String (-60 + 12 * k),
                    juce::Rectangle<float> (x - 10.0f, area.getBottom() + 1.0f, 20.0f, 10.0f),
                    juce::Justification::centred, false);
    }
    g.setColour (label.withAlpha (0.6f));
    // Output equals input along this line. It ends at the height of 0 dB rather than in the top
    // corner, because the output scale goes on to 20 dB.
    g.drawLine (area.getX(), area.getBottom(), area.getRight(), yOf (0.0f), 1.0f);
    if (settings.mode != 2)
    {
        // The 0..1 threshold maps to -12..-42 dB, so 0.5 puts the line at -27 dB. Mode 2 has no
        // Reduction knob and gets no line.
        const float x = xOf (-12.0f - 30.0f * juce::jlimit (0.0f, 1.0f, settings.threshold));
        g.setColour (juce::Colour (0xffff88aa).withAlpha (0.35f));
        g.drawLine (x, area.getY() + 1.0f, x, area.getBottom() - 1.0f, 1.0f);
    }
    if (const float y = yOf (settings.ceilingDb); y > area.getY() && y < area.getBottom())
    {
        g.setColour (juce::Colour (0xffff4444).withAlpha (0.4f));
        g.drawLine (area.getX() + 1.0f, y, area.getRight() - 1.0f, y, 1.0f);
    }
    // Comparing the area catches a resize, which leaves the settings and so the dirty flag
    // untouched.
    if (curveDirty || area != curveArea)
        buildCurvePaths (area);
    // The fill goes first so that the glowing line stays on top of it.
    Virodad::fillPathWithFadeGradient (g, curveFill, area, p.accent.primary);
    Virodad::strokeGlowPath (g, curveLine, p.accent.primary, 1.0f);
    // Where the input sits on the curve.
    if (inputLevelActive && inputLevelDb > -59.5f && area.getWidth() > 0.0f && area.getHeight() > 0.0f)
    {
        // Input above 0 dB is held at the right edge: a level of +6 dB puts the dot at 0 dB. Its
        // height is computed from the same settings as the curve.
        const float in = juce::jlimit (-60.0f, 0.0f, inputLevelDb);
        const juce::Point<float> dot (xOf (in), yOf (EditorDisplay::limiterCurveOutputDb (settings, in, -60.0f)));
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (dot));
        g.setColour (juce::Colours::white.withAlpha (0.95f));
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (dot));
    }
    g.setColour (label);
    g.setFont (9.0f);
    g.drawText ("LIMIT", area.withHeight (std::min (area.getHeight(), 12.0f)), juce::Justification::centredRight,
                false);
}

// Recording the area and clearing the flag at the end is what lets paintPlot reuse both paths on
// later paints.
void LimiterCurveVisualizer::buildCurvePaths (juce::Rectangle<float> area)
{
    curveLine.clear();
    curveFill.clear();
    EditorDisplay::buildLimiterCurvePaths (settings, area, -60.0f, 0.0f, outputLowDb, outputHighDb, curveLine,
                                           curveFill);
    curveArea = area;
    curveDirty = false;
}

// The names given to the controls here are also the keys by which pushTargets and layoutBody find
// them, so a rename has to be made in all of these places. The shorter label texts set further
// down change only what is displayed.
LimiterInternalEffect::LimiterInternalEffect() : AudioRecordEditor ("limiter")
{
    rowColumns = 3;
    columns = 4;
    auto& c = parts.controls;
    const char* names[] = {"Legacy", "Opto", "Brick"};
    for (int m = 0; m < 3; ++m)
    {
        // Each engine button is a control of its own with a single button: the reader gives 0,
        // that button's index, while its mode is active and -1 otherwise. The loop variable is
        // captured by value because the callbacks outlive the loop.
        auto& b = c.addButtons (
            names[m], {names[m]}, [this, m] { return engineMode() == m ? 0.0 : -1.0; },
            [this, m] (double) { setMode (m); }, parts.resetAction ([this] { setMode (1); }));
        if (m == 0)
            b.shownWhen = [this] { return engineMode() == 0; };
    }
    // "TP" flips true-peak detection; its Reset turns it back on.
    auto& truePeak = c.addButtons (
        "True Peak", {"TP"}, [this] { return record.truePeak ? 0.0 : -1.0; }, {},
        parts.resetAction ([this] { record.truePeak = true; }));
    // The writer is assigned after creation because it needs the control itself. It ignores the
    // value passed in and flips the stored flag, then sets the button to match without notifying,
    // so that this does not count as another click.
    truePeak.write = [this, tp = &truePeak] (double)
    {
        record.truePeak = !record.truePeak;
        tp->buttons.front()->setToggleState (record.truePeak, juce::dontSendNotification);
    };
    truePeak.shownWhen = [this] { return engineMode() != 0; };
    // The knob works in percent and the record in 0..1, so 50 % is stored as 0.5; Color below does
    // the same.
    c.addKnob (
         "Reduction", 0.0, 100.0, 50.0, "%", 0, [this] { return record.threshold * 100.0; },
         [this] (double v) { record.threshold = (float)(v / 100.0); })
        .shownWhen = [this] { return engineMode() != 2; };
    c.addKnob (
        "Makeup Gain", 0.0, 40.0, 15.0, " dB", 1, [this] { return record.gain; },
        [this] (double v) { record.gain = (float)v; });
    c.addKnob (
        "Ceiling", -24.0, 0.0, 0.0, " dB", 1, [this] { return record.ceiling; },
        [this] (double v) { record.ceiling = (float)v; });
    c.addKnob (
         "Lookahead", 0.5, 5.0, 1.5, " ms", 1, [this] { return record.lookaheadMs; },
         [this] (double v) { record.lookaheadMs = (float)v; })
        .shownWhen = [this] { return engineMode() == 2; };
    c.addKnob (
         "Release", 10.0, 1000.0, 100.0, " ms", 0, [this] { return record.releaseMs; },
         [this] (double v) { record.releaseMs = (float)v; })
        .shownWhen = [this] { return engineMode() == 2; };
    c.addKnob (
         "Color", 0.0, 100.0, 50.0, "%", 0, [this] { return record.colour * 100.0; },
         [this] (double v) { record.colour = (float)(v / 100.0); })
        .shownWhen = [this] { return engineMode() == 1; };
    setVisualizer (curve, 64);
    c.nameParameters (
        {{"Reduction", "threshold"}, {"Makeup Gain", "gain"}, {"Ceiling", "ceiling"}, {"Color", "colour"}});
    c.setTooltips (
        {{"Reduction", "How much the loud parts are pulled down before the makeup gain lifts everything back."},
         {"Makeup Gain", "Brings the level back up after limiting has pulled it down."},
         {"Ceiling", "The level nothing is allowed to pass. Leave a little headroom for lossy encoders."},
         {"Lookahead", "How far ahead the limiter looks so it can duck a peak before it arrives. Longer is cleaner but "
                       "adds latency."},
         {"Release", "How quickly the limiter lets go after a peak. Short is louder, long is smoother."},
         {"Color", "Gentle tube-style warmth. 0% is clean."},
         {"Legacy", "Legacy opto - the older opto engine this project was saved with, kept so it sounds as it did. "
                    "Pick another mode to leave it; only Undo brings it back."},
         {"Opto", "Opto mode - a smooth, musical leveler; a lookahead peak stage limits the peaks it lets through "
                  "instead of clipping them. Adds 1.5 ms of latency."},
         {"Brick", "Brickwall mode - looks ahead so nothing passes the ceiling, at the cost of some latency."},
         {"True Peak", "True-peak detection (4x oversampled inter-sample peaks)"}});
    // These two are also the knobs left out of the parameter names above.
    for (const char* fixed : {"Lookahead", "Release"})
        if (auto* k = c.find (fixed))
            k->knob->notModulatable = true;
    // Short labels over the knobs whose names are long.
    for (const auto& [name, text] : {std::pair{"Makeup Gain", "Gain"}, std::pair{"Lookahead", "Look"}})
        if (auto* k = c.find (name); k != nullptr && k->label != nullptr)
            k->label->setText (text, juce::dontSendNotification);
    setState (getDefaultState());
    setSize (parts.row.width, 320);
}

// The search runs on copies of the record and on processors made for it; the live processor is
// only read for its recent input.
float LimiterInternalEffect::levelMatchedGain (int mode) const
{
    juce::AudioBuffer<float> captured;
    double rate = 0.0;
    bool copied = false;
    // The cast gives null when there is no live processor or it is of another type; the rate then
    // stays 0 and nothing counts as captured.
    if (auto* p = dynamic_cast<LimiterEffectProcessor*> (getLiveProcessor()))
    {
        rate = p->inputHistory().getSampleRate();
        // A count equal to the sample rate is one second, for example 48000 samples at 48 kHz.
        copied = rate > 0.0 && p->inputHistory().readLatest (captured, (int)std::lround (rate));
    }
    juce::AudioBuffer<float> probe;
    LevelMatch::chooseProbeSignal (probe, std::move (captured), copied, rate);
    // Written as a negation so that a rate that is not a number also falls back to 48 kHz.
    if (!(rate > 0.0))
        rate = 48000.0;
    auto candidate = record;
    candidate.brickwall = mode == 2;
    // These assignments have to match those in setMode, or the gain would be measured for a state
    // other than the one then applied.
    if (mode != 2)
        candidate.optoVersion = mode == 0 ? 1 : 2;
    // Every trial starts from a fresh copy of the candidate and differs only in its gain.
    auto stateForGain = [candidate] (float g)
    {
        auto s = candidate;
        s.gain = g;
        return s.toVar();
    };
    auto factory = [] { return std::unique_ptr<InternalEffectProcessor> (std::make_unique<LimiterEffectProcessor>()); };
    return LevelMatch::findLevelMatchedGainDb (factory, record.toVar(), stateForGain, record.gain, probe, rate);
}

// Choosing the active mode again does nothing, so the gain is not measured anew.
void LimiterInternalEffect::setMode (int mode)
{
    if (mode == engineMode())
        return;
    // This has to come before the mode fields change: the measurement takes the record as the
    // reference for the current loudness.
    record.gain = levelMatchedGain (mode);
    record.brickwall = mode == 2;
    // Brick leaves optoVersion alone. A legacy state switched to Brick still holds version 1, and
    // choosing Opto afterwards sets it to 2.
    if (mode != 2)
        record.optoVersion = mode == 0 ? 1 : 2;
    parts.controls.pull(); // the three buttons follow the mode
    // The mode decides which knobs are in the row and how the buttons divide the width, so the
    // layout has to run again.
    resized();
}

void LimiterInternalEffect::pushTargets()
{
    EditorDisplay::LimiterCurveSettings s;
    // The knobs' effective values, so modulation moves the curve.
    auto& c = parts.controls;
    // The lookup result is used without a test, so each name passed in must be one that the
    // constructor added.
    const auto effective = [&c] (const char* name) { return (float)c.find (name)->knob->getEffectiveValue(); };
    s.mode = engineMode();
    // Effective values are clamped to the knobs' own ranges before they reach the curve; 60 %
    // arrives as 0.6.
    s.threshold = juce::jlimit (0.0f, 1.0f, effective ("Reduction") / 100.0f);
    s.gainDb = juce::jlimit (0.0f, 40.0f, effective ("Makeup Gain"));
    s.ceilingDb = juce::jlimit (-24.0f, 0.0f, effective ("Ceiling"));
    curve.setTargets (s);
}

// Strips are cut from the top of the area in turn: 4, 20 for the buttons, 4, 84 for the knobs and
// 6. The curve gets whatever height is left.
void LimiterInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    auto& c = parts.controls;
    const int mode = engineMode(), x = body.getX(), w = body.getWidth();
    auto area = body;
    const auto take = [&area] (int h) { return ::EditorLayoutCells::takeTop (area, h); };
    // Gives the component to place for a named control and collapses its label, as the button row
    // has no room for one.
    const auto button = [&c] (const char* name) -> juce::Component*
    {
        auto* control = c.find (name);
        if (control == nullptr)
            return nullptr;
        if (control->label != nullptr)
            control->label->setBounds ({});
        if (control->toggle != nullptr)
            return control->toggle.get();
        return control->buttons.empty() ? nullptr : control->buttons.front().get();
    };
    take (4);
    const auto row = take (20);
    // Thirds in the legacy mode; otherwise TP at the right and Opto/Brick in halves.
    const int third = w / 3, second = juce::jmin (w - third, w / 3), rest = w - third - second;
    const auto place = [&row] (juce::Component* b, int left, int width)
    {
        // The gaps subtracted below can make a width negative in a very narrow panel, so it is
        // held at 0.
        if (b != nullptr)
            b->setBounds (left, row.getY(), juce::jmax (0, width), row.getHeight());
    };
    if (mode == 0)
    {
        // At a width of 200 the parts are 66, 66 and 68: the buttons start at 0, 67 and 134 and
        // are 64, 64 and 66 wide, leaving gaps of 3 px.
        place (button ("Legacy"), x, third - 2);
        place (button ("Opto"), x + third + 1, second - 2);
        place (button ("Brick"), x + third + second + 2, rest - 2);
    }
    else
    {
        // At a width of 200, TP takes the last 36 px from 164, and Opto and Brick get 78 px each,
        // starting at 0 and 82.
        const int tp = juce::jmin (w, 36);
        place (button ("True Peak"), x + w - tp, tp);
        const int left = juce::jmax (0, w - tp - 4), half = left / 2;
        place (button ("Opto"), x, half - 2);
        place (button ("Brick"), x + half + 2, left - half - 2);
    }
    take (4);
    auto knobs = take (84);
    std::vector<const char*> names;
    // Each list has to agree with the shownWhen conditions in the constructor, or a visible knob
    // would get no place.
    if (mode == 2)
        names = {"Makeup Gain", "Ceiling", "Lookahead", "Release"};
    else if (mode == 1)
        names = {"Reduction", "Makeup Gain", "Ceiling", "Color"};
    else
        names = {"Reduction", "Makeup Gain", "Ceiling"};
    // There must be as many widths as names, since the loop indexes both alike. The last cell
    // takes the rounding remainder: 202 px gives 50, 50, 50 and 52.
    const std::vector<int> widths =
        mode == 0 ? std::vector<int>{third, second, rest} : std::vector<int>{w / 4, w / 4, w / 4, w - 3 * (w / 4)};
    for (size_t i = 0; i < names.size(); ++i)
    {
        const auto cell = knobs.removeFromLeft (juce::jmin (knobs.getWidth(), widths[i]));
        if (auto* k = c.find (names[i]); k != nullptr && k->knob != nullptr && k->label != nullptr)
            MappedControlHelpers::layoutLabelledKnob (cell, *k->knob, *k->label, 4, 14, 0);
    }
    take (6);
    // The curve is inset by 6 px on both sides; below a width of 13 it gets none at all.
    if (parts.visualizer != nullptr)
        parts.visualizer->setBounds (x + 6, area.getY(), w >= 13 ? w - 12 : 0, area.getHeight());
}
