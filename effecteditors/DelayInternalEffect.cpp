/*
 * Builds the delay's control panel and paints its echo picture. The knobs and toggles write into
 * `record`; pushTargets turns the knobs' present values into a Shape, and setShape stores it and
 * asks for a repaint, in which paintPicture lays out grid, envelope and echo bars. Both time knobs
 * stand for milliseconds or for a division index depending on record.tempoSync, so
 * updateTimeKnobMode has to run after that flag changes. Controls are looked up by name, so the
 * names given in the constructor must match those used in updateTimeKnobMode, pushTargets and
 * layoutBody.
 */
#include "effecteditors/DelayInternalEffect.h"

#include "effecteditors/VisualizerLook.h"
#include "widgets/ThemedButtons.h"
#include "effects/editors/InternalEffectPresetManager.h"
#include "effects/editors/PresetFileReading.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/MappedControlLayout.h"

#include <cmath>

namespace
{
// Indexed by the same 0..5 as the beats in delayDivisionBeats; the two tables must keep the same
// order and length.
const char* const divisionNames[] = {"1/1", "1/2", "1/4", "1/8", "1/16", "1/32"};
struct EchoRow
{
    // The last echo number this row serves. The rows must stay in rising order, since rowOf takes
    // the first that reaches the echo.
    int upTo;
    float darkening, drift;
};
constexpr EchoRow echoRows[] = {{1, 1.0f, 0.0f},    {2, 2.0f, 0.9f},     {4, 3.464f, 1.6f},  {8, 6.325f, 2.8f},
                                {16, 12.0f, 4.4f}, {32, 23.324f, 6.5f}, {64, 45.957f, 9.0f}};
// Echo 3 gets the row for 4, as 2 is too low and 4 is the first to reach it. Numbers above 64 fall
// back to the last row.
const EchoRow& rowOf (int echo)
{
    for (const auto& r : echoRows)
        if (r.upTo >= echo)
            return r;
    return echoRows[6];
}
} // namespace

float delayDivisionBeats (int division)
{
    // Counted in quarter-note beats, so index 2 (1/4) is one beat and index 0 a whole note of
    // four. An index of 9 is clamped to 5 and gives 0.125.
    static const float beats[] = {4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f};
    return beats[juce::jlimit (0, 5, division)];
}

// ---- picture ----

void DelayVisualizer::setShape (const Shape& s)
{
    shape = s;
    repaint();
}

float DelayVisualizer::level (double tMs) const
{
    // The shape holds milliseconds while echoEnvelopeGain is given seconds; sustain is a plain
    // 0..1 level and is not scaled.
    return echoEnvelopeGain (tMs / 1000.0, shape.attack / 1000.0, shape.decay / 1000.0, shape.sustain, shape.release / 1000.0);
}

// Works out how many echoes to show and how the last ones fade. With decay 200, release 1000 and
// no attack, a spacing of 500 ms gives ceil (1300 / 500) = 3 echoes. A spacing of zero or less
// returns the empty layout, which also keeps the divisions below from dividing by zero.
DelayVisualizer::EchoLayout DelayVisualizer::computeEchoLayout (double t) const
{
    EchoLayout out;
    if (t <= 0.0)
        return out;
    const int e = juce::jlimit (1, 64, (int) std::ceil ((shape.attack + shape.decay + 100.0 + shape.release) / t));
    int n = (int) std::ceil (10000.0 / t) - 1; // the largest n with n t below 10 s
    n = juce::jmax (0, n);
    // At least one echo is kept even when the spacing is so long that the 10 s limit leaves none.
    out.count = juce::jmax (1, juce::jmin (n, e));
    // If the envelope would still be audible one echo past the last, up to eight closing echoes
    // are faded instead of stopping short. With count 12, h is 8 and fullCount 5, so echoes 1 to 4
    // are full. If it is silent by then, h is 0 and fullCount lands one above count, which means
    // no fade.
    const int h = level ((out.count + 1) * t) > 0.0001f ? juce::jmin (out.count, 8) : 0;
    out.fullCount = out.count - h + 1;
    out.fadeDivisor = (float) (h + 1);
    return out;
}

void DelayVisualizer::drawEnvelope (juce::Graphics& g, juce::Rectangle<float> plot, float total, float cut, juce::Colour c) const
{
    // The curve is bright up to `cut` and dim after it. Clamping keeps the joining point inside
    // the plot.
    cut = juce::jlimit (0.0f, total, cut);
    auto point = [&] (float t) {
        return juce::Point<float> (t / total * plot.getWidth() + plot.getX(),
                                   plot.getBottom() - level (t) * shape.echoVolume * plot.getHeight());
    };
    juce::Path solid, tail;
    bool inTail = false;
    for (int i = 0; i <= 200; ++i)
    {
        const float t = (float) i / 200.0f * total;
        // With a cut of 0 only the start point lands in `solid`. A path without a line counts as
        // empty, so nothing is filled and the whole curve is drawn as tail.
        if (!inTail && t <= cut)
        {
            if (i == 0)
                solid.startNewSubPath (point (t));
            else
                solid.lineTo (point (t));
            continue;
        }
        if (!inTail)
        {
            inTail = true;
            // Both parts meet exactly at the cut, not at the nearest of the 201 samples, so no gap
            // shows between them.
            if (!solid.isEmpty())
                solid.lineTo (point (cut));
            tail.startNewSubPath (point (cut));
        }
        tail.lineTo (point (t));
    }
    if (!solid.isEmpty())
    {
        // The fill works on a copy closed along the floor; `solid` stays open so that the glow
        // stroke does not run down the sides.
        juce::Path fill (solid);
        fill.lineTo (fill.getCurrentPosition().x, plot.getBottom());
        fill.lineTo (plot.getX(), plot.getBottom());
        fill.closeSubPath();
        // Dry/Wet fades only the fill under the curve; the stroke keeps its strength, so the
        // envelope can still be read at 0 %.
        const float m = juce::jlimit (0.0f, 1.0f, shape.dryWet);
        g.setGradientFill (juce::ColourGradient (c.withAlpha (0.3125f * m), 0.0f, plot.getY(), c.withAlpha (0.0375f * m), 0.0f,
                                                 plot.getBottom(), false));
        g.fillPath (fill);
        Virodad::strokeGlowPath (g, solid, c, 1.0f);
    }
    if (!tail.isEmpty())
    {
        g.setColour (c.withAlpha (0.3f));
        g.strokePath (tail, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void DelayVisualizer::drawEchoes (juce::Graphics& g, juce::Rectangle<float> plot, float total, double t, juce::Colour c) const
{
    // Spacings under 10 ms draw no bars. This also guards the division by t further down; cutOf in
    // paintPicture uses the same limit.
    if (t < 10.0)
        return;
    const auto layout = computeEchoLayout (t);
    float peak = 0.0f;
    for (int i = 1; i <= layout.count; ++i)
        peak = juce::jmax (peak, level (i * t));
    // Lifts the first echo when all of them are very quiet, so that a slow attack still leaves a
    // visible bar. A peak of 0.04 gives a boost of 0.6, a peak of 0.1 or more gives none.
    const float boost = peak < 0.1f ? (0.1f - peak) / 0.1f : 0.0f;
    // Echoes beyond the right edge are left out, but they still counted towards the peak and the
    // fade above.
    const int n = juce::jmin (layout.count, (int) std::floor (total / t));
    for (int i = 1; i <= n; ++i)
    {
        const float lv = level (i * t) + (i == 1 ? boost : 0.0f);
        // The closing echoes step down evenly without reaching zero: with count 3, fullCount 1 and
        // divisor 4 the weights are 0.75, 0.5 and 0.25.
        const float weight = i < layout.fullCount ? 1.0f : (float) (layout.count - i + 1) / layout.fadeDivisor;
        const float height = plot.getHeight() * weight * lv * shape.echoVolume;
        const float x = (float) (i * t) / total * plot.getWidth() + plot.getX();
        const float top = plot.getBottom() - height;
        const auto& row = rowOf (i);
        auto colour = c;
        if (shape.darkening > 0.0f)
        {
            float dg = shape.darkening * 4.0f * row.darkening;
            // Bends the amount so that it nears 1 but never gets there, however late the echo. At
            // darkening 0.5, echo 1 has 2 / 5 = 0.4 and echo 2 has 4 / 7, about 0.57.
            dg = dg / (dg + 3.0f);
            if (dg > 0.0f)
                colour = colour.withMultipliedSaturation (1.0f - 0.55f * dg).darker (0.85f * dg);
        }
        // The division by 9, the last row's drift, brings j to 0..1. At full drift a bar grows
        // from 0.75 px at echo 1 to 4.5 px in the last row, and its opacity falls from 0.9 to
        // about 0.5.
        const float j = shape.drift > 0.0f ? shape.drift * row.drift / 9.0f : 0.0f;
        const float w = (1.0f + 5.0f * j) * 0.75f;
        g.setColour (colour.withAlpha ((1.0f - 0.45f * j) * 0.9f));
        g.fillRoundedRectangle (x - w / 2.0f, top, w, height, 0.5f);
        // A faint halo, twice as wide as the bar and 2 px taller, laid over it.
        g.setColour (colour.withAlpha (0.15f));
        g.fillRoundedRectangle (x - w, top - 2.0f, 2.0f * w, height + 2.0f, 2.0f);
    }
}

void DelayVisualizer::paintPicture (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const auto frame = juce::Rectangle<float> (b.getX() + 2.0f, b.getY() + 2.0f, juce::jmax (b.getWidth() - 4.0f, 0.0f),
                                               juce::jmax (b.getHeight() - 4.0f, 0.0f));
    Virodad::fillThemedPanel (g, frame, 4.0f);
    const auto plot = frame.reduced (4.0f);
    if (plot.isEmpty())
        return;
    // The time axis grows with a long envelope but never falls below 4 s, so `total` can be
    // divided by without a check.
    const float total = juce::jmax (shape.attack + shape.decay + shape.release, 4000.0f);
    const double step = shape.synced ? shape.msPerBeat : 1000.0;
    if (step > 0.0 && plot.getWidth() > 0.0f && step / total * plot.getWidth() > 0.0)
    {
        // Takes the fewest whole steps that put the lines at least 12 px apart. With 500 ms steps
        // over 4000 ms on an 80 px plot, a step is 10 px wide, k becomes 2 and a line stands every
        // 20 px. The condition above keeps the step positive, without which the loop would not
        // end.
        const int k = (int) std::ceil (12.0 / (step / total * plot.getWidth()));
        const double gridStep = juce::jmax (k, 1) * step;
        g.setColour (VisualizerLook::gridColour);
        for (double t = 0.0; t < total; t += gridStep) // every multiple, the start included
            g.drawVerticalLine ((int) ((float) t / total * plot.getWidth() + plot.getX()), plot.getY(), plot.getBottom());
    }
    const auto a = ThemePalette::instance().accent.primary.brighter (0.3f);
    const juce::Colour right (0xffff66aa);
    // When synced the spacing comes from the tempo: at 120 bpm a beat is 500 ms, so a 1/8 (half a
    // beat) gives 250 ms.
    const double tl = shape.synced ? shape.msPerBeat * shape.beatsL : shape.timeL;
    const double tr = shape.synced ? shape.msPerBeat * shape.beatsR : shape.timeR;
    auto cutOf = [&] (double t) -> float {
        if (t < 10.0)
            return 0.0f;
        const auto l = computeEchoLayout (t);
        // Without fading echoes the whole curve is bright; otherwise it turns dim at the last echo
        // of full weight, so fullCount 5 at 500 ms cuts at 2000 ms.
        return l.fullCount > l.count ? total : (float) ((l.fullCount - 1) * t);
    };
    // Both channels share one envelope curve, so while unlinked the later of the two cuts is used.
    const float cut = shape.linked ? cutOf (tl) : juce::jmax (cutOf (tl), cutOf (tr));
    drawEnvelope (g, plot, total, cut, a);
    drawEchoes (g, plot, total, tl, a);
    if (!shape.linked)
        drawEchoes (g, plot, total, tr, right);
}

// ---- panel ----

juce::var DelayInternalEffect::loadInitPresetState()
{
    auto file = Virodad::findInternalEffectPresetFile ("delay", "Factory", "Init");
    if (file == juce::File())
        file = Virodad::findInternalEffectPresetFile ("delay", "", "Init");
    const auto preset = Virodad::readPresetFile (file);
    if (preset.isVoid())
        return {};
    // Passing through DelayState gives the result the record's own form, and the name is set to
    // "Init" whatever the file held.
    auto state = DelayState::fromVar (Virodad::presetStateForDevice (preset));
    state.presetName = "Init";
    return state.toVar();
}

juce::var DelayInternalEffect::getDefaultState() const
{
    const auto init = loadInitPresetState();
    return init.isVoid() ? AudioRecordEditor::getDefaultState() : init;
}

DelayInternalEffect::DelayInternalEffect() : AudioRecordEditor ("delay")
{
    auto& c = parts.controls;
    // One knob edits two fields: the setter writes the division or the milliseconds, whichever is
    // in use, and leaves the other as it was, so both settings survive a switch of Sync.
    auto& timeL = c.addKnob ("Time L", 10, 2000, 500, "ms", 0,
                             [this] { return record.tempoSync ? (double) record.syncDivision : (double) record.time; },
                             [this] (double v) {
                                 if (record.tempoSync)
                                     record.syncDivision = juce::jlimit (0, 5, (int) v);
                                 else
                                     record.time = (float) v;
                                 // While linked both fields are copied, not just the one in use,
                                 // so the channels also agree after Sync is switched.
                                 if (record.stereoLinked)
                                     record.timeR = record.time, record.syncDivisionR = record.syncDivision;
                             });
    auto& timeR = c.addKnob ("Time R", 10, 2000, 500, "ms", 0,
                             [this] { return record.tempoSync ? (double) record.syncDivisionR : (double) record.timeR; },
                             [this] (double v) {
                                 if (record.tempoSync)
                                     record.syncDivisionR = juce::jlimit (0, 5, (int) v);
                                 else
                                     record.timeR = (float) v;
                             });
    timeR.shownWhen = [this] { return !record.stereoLinked; };
    timeL.knob->setTooltip ("Delay time for the left channel. Set it apart from the right for a wider bounce.");
    timeR.knob->setTooltip ("Delay time for the right channel. Set it apart from the left for a wider bounce.");
    struct Knob
    {
        const char* name;
        float DelayState::*field;
        // `scale` turns the stored value into the knob's: a stored 0.5 with scale 100 shows as 50
        // and is divided back on writing. The millisecond fields use 1.
        double max, def, scale;
        const char* suffix;
        const char* id;
        const char* tip;
    };
    const Knob knobs[] = {
        {"Echo Vol", &DelayState::echoVolume, 100, 50, 100, "%", "echoVolume", "Level of the echoes. How many repeats you hear is set by the ADSR below."},
        {"Dry/Wet", &DelayState::dryWet, 100, 50, 100, "%", "dryWet", "Blend between the untouched signal and the delayed one."},
        {"Tone", &DelayState::tone, 100, 100, 100, "%", "tone",
         "How bright the echoes stay. At full, every echo is as bright as the source; lower it and each repeat comes back "
         "darker than the one before, the way a tape echo does."},
        {"Attack", &DelayState::attack, 5000, 0, 1, "ms", "attack", "How long the echoes take to fade in after a note arrives."},
        {"Decay", &DelayState::decay, 5000, 200, 1, "ms", "decay", "How long the echoes take to settle to the sustain level."},
        {"Sustain", &DelayState::sustain, 100, 50, 100, "%", "sustain", "The level reached after decay, before the echoes fade through release."},
        {"Release", &DelayState::release, 5000, 1000, 1, "ms", "release", "How long the echo envelope takes to fade to silence after decay."},
        {"Drift", &DelayState::drift, 100, 0, 100, "%", "drift",
         "Tape-style wow: the repeats wander in pitch, a little more with each one, so the tail swims while the first echo "
         "stays dead steady."}};
    for (const auto& k : knobs)
    {
        // Copied so that the callbacks can hold them by value; `k` and the table are gone once the
        // constructor ends.
        auto field = k.field;
        const double scale = k.scale;
        auto& control = c.addKnob (k.name, 0, k.max, k.def, k.suffix, 0, [this, field, scale] { return record.*field * scale; },
                                   [this, field, scale] (double v) { record.*field = (float) (v / scale); });
        control.knob->parameterId = k.id;
        control.knob->setTooltip (k.tip);
    }
    // Must come before the toggles are added, since it reaches into each control's knob and label.
    for (const auto& control : c.all())
    {
        control->knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 14);
        control->label->setFont (juce::Font (10.0f, juce::Font::bold));
    }
    c.addInstrumentToggle ("Sync", [this] { return record.tempoSync ? 1.0 : 0.0; },
                 [this] (double v) {
                     record.tempoSync = v >= 0.5;
                     updateTimeKnobMode();
                 })
        .toggle->setTooltip ("Lock the delay times to the project tempo instead of setting them in milliseconds.");
    auto& link = c.addInstrumentToggle ("Link", [this] { return record.stereoLinked ? 1.0 : 0.0; },
                 [this] (double v) {
                     record.stereoLinked = v >= 0.5;
                     // On linking, the left channel's settings win and the right ones are
                     // overwritten.
                     if (record.stereoLinked)
                         record.timeR = record.time, record.syncDivisionR = record.syncDivision;
                     updateTimeKnobMode();
                     // The linked layout gives the time knob a double cell, so the body has to be
                     // laid out again. Sync changes no bounds and needs no such call.
                     resized();
                 });
    link.toggle->setTooltip ("Tie the two delay times together so one knob moves both.");
    // A muted slot locks the knobs only: Sync and Link stay at hand.
    c.find ("Sync")->staysEnabledWhenMuted = true;
    link.staysEnabledWhenMuted = true;
    // Link's "Reset" switches it back on.
    if (auto* t = dynamic_cast<Virodad::ThemedControls::ToggleButton*> (link.toggle.get()))
        t->defaultToggleState = true;
    setAccentColour (juce::Colour (0xffff66aa));
    setVisualizer (pattern, 0);
    setSize (parts.row.width, 320);
    // Comes after the controls are built, because setState looks up the time knobs and uses them
    // at once.
    setState (getDefaultState());
    // A loaded preset may switch Sync: the time knobs take its form first.
    addPresetBar ([this] (const juce::var& preset) {
        record = DelayState::fromVar (preset);
        // The name selected in the bar replaces the one read from the preset.
        if (auto* bar = getPresetBar())
            record.presetName = bar->getSelectedPresetName();
        updateTimeKnobMode();
        presetLoaded();
    });
}

void DelayInternalEffect::setState (const juce::var& state)
{
    record = DelayState::fromVar (state);
    // The knobs need the new record's range before afterStateRead: a division index such as 3 lies
    // outside the millisecond range of 10 to 2000.
    updateTimeKnobMode();
    afterStateRead();
}

// Gives both time knobs the range, parameter id, text and reset value that fit tempoSync, then the
// record's value. With Sync on and division 2 the knob runs 0 to 5 and reads "1/4".
void DelayInternalEffect::updateTimeKnobMode()
{
    const bool sync = record.tempoSync;
    auto& c = parts.controls;
    const std::pair<const char*, std::pair<int, float>> knobs[] = {{"Time L", {record.syncDivision, record.time}},
                                                                    {"Time R", {record.syncDivisionR, record.timeR}}};
    for (const auto& [name, values] : knobs)
    {
        auto& k = *c.find (name)->knob;
        const bool left = juce::String (name) == "Time L";
        k.parameterId = sync ? (left ? "syncDivisionL" : "syncDivisionR") : (left ? "timeL" : "timeR");
        const auto range = sync ? juce::Range<double> (0.0, 5.0) : juce::Range<double> (10.0, 2000.0);
        // Has to be compared before setRange, after which the two ranges would always match.
        const bool reshaped = k.getRange() != range;
        k.setRange (range, 1.0);
        if (sync)
        {
            k.setDoubleClickReturnValue (true, 2.0);
            // The unit is cleared so that it does not trail the division name.
            k.setTextValueSuffix ({});
            k.textFromValueFunction = [] (double v) { return juce::String (divisionNames[juce::jlimit (0, 5, (int) v)]); };
        }
        else
        {
            k.setDoubleClickReturnValue (true, 500.0);
            k.setTextValueSuffix (" ms");
            // A null function brings back the slider's own number text; otherwise milliseconds
            // would still be shown as division names.
            k.textFromValueFunction = nullptr;
        }
        // A knob of the same form takes the value as every other knob does (a
        // modulated one is left alone); a reshaped one is set outright.
        const double value = sync ? (double) values.first : (double) values.second;
        if (reshaped)
            k.setValue (value, juce::dontSendNotification);
        else
            k.setValueFromHost (value, juce::dontSendNotification);
        // Setting an unchanged value does not redraw the text, so it is refreshed by hand after
        // the format may have changed.
        k.updateText();
    }
    // Only the visible text changes; the control is still looked up as "Time L".
    c.find ("Time L")->label->setText (record.stereoLinked ? "Time" : "Time L", juce::dontSendNotification);
}

void DelayInternalEffect::setTempo (double bpm)
{
    // Written as a negation so that NaN is turned away along with zero and negative tempos.
    // Changes under 0.01 bpm are ignored to spare repaints.
    if (!(bpm > 0.0) || std::abs (bpm - pattern.tempo) < 0.01)
        return;
    // Stored even when Sync is off, so the next pushTargets works with the current tempo.
    pattern.tempo = bpm;
    if (record.tempoSync)
        pushTargets();
}

void DelayInternalEffect::pushTargets()
{
    auto& c = parts.controls;
    auto value = [&c] (const char* name) { return (float) c.find (name)->knob->getEffectiveValue(); };
    DelayVisualizer::Shape s;
    s.synced = record.tempoSync;
    s.linked = record.stereoLinked;
    if (s.synced)
    {
        // Linked, the right division follows the left knob, since the right one is hidden.
        const int l = (int) value ("Time L"), r = s.linked ? l : (int) value ("Time R");
        s.beatsL = delayDivisionBeats (l);
        s.beatsR = delayDivisionBeats (r);
        // The knobs hold division indices here, so the milliseconds have to come from the record.
        // The other branch does the reverse with the beats.
        s.timeL = record.time, s.timeR = s.linked ? record.time : record.timeR;
    }
    else
    {
        s.timeL = value ("Time L");
        s.timeR = s.linked ? s.timeL : value ("Time R");
        s.beatsL = delayDivisionBeats (record.syncDivision);
        s.beatsR = delayDivisionBeats (record.syncDivisionR);
    }
    s.attack = value ("Attack"), s.decay = value ("Decay"), s.release = value ("Release");
    s.sustain = value ("Sustain") / 100.0f, s.echoVolume = value ("Echo Vol") / 100.0f;
    s.dryWet = value ("Dry/Wet") / 100.0f, s.drift = value ("Drift") / 100.0f;
    // Tone runs against darkening: 100 % gives 0, 70 % gives 0.3.
    s.darkening = 1.0f - juce::jlimit (0.0f, 1.0f, value ("Tone") / 100.0f);
    // The floor of 1 bpm keeps the division valid and a beat at 60000 ms or less; 120 bpm gives
    // 500 ms.
    const double msPerBeat = 60000.0 / juce::jmax (pattern.tempo, 1.0);
    s.msPerBeat = msPerBeat > 0.0 ? msPerBeat : 500.0;
    pattern.setShape (s);
}

void DelayInternalEffect::layoutPresetRow (juce::Rectangle<int> row)
{
    // The base leaves a 4 px gap under the row; the bar moves into it, so it
    // has 4 px above it and 4 px below it.
    AudioRecordEditor::layoutPresetRow (row.translated (0, 4));
}

void DelayInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    auto& c = parts.controls;
    const int w = body.getWidth();
    auto area = body;
    // Cuts a strip off the top, never more than is left, so a low panel gives empty strips and not
    // negative heights. The fixed strips add up to 158 px and the pattern gets the rest.
    auto take = [&area] (int h) { return area.removeFromTop (juce::jmax (0, juce::jmin (h, area.getHeight()))); };
    take (4);
    auto row1 = take (84);
    auto strip = row1.removeFromTop (juce::jmin (row1.getHeight(), 20));
    // The two toggles share at most 110 px from the left: 52, a 6 px gap, 52.
    auto toggles = strip.withWidth (juce::jmin (110, strip.getWidth())).withTrimmedTop (juce::jmin (1, strip.getHeight()));
    toggles.setHeight (juce::jmax (0, strip.getHeight() - 2));
    c.find ("Sync")->toggle->setBounds (toggles.removeFromLeft (juce::jmin (52, toggles.getWidth())));
    toggles.removeFromLeft (juce::jmin (6, toggles.getWidth()));
    c.find ("Link")->toggle->setBounds (toggles.removeFromLeft (juce::jmin (52, toggles.getWidth())));
    // After the 20 px strip and this gap, 62 px of the 84 remain, the same height as the second
    // row of knobs.
    row1.removeFromTop (juce::jmin (row1.getHeight(), 2));
    // Both rows are five cells wide. Linked, Time takes two of them, so the other three knobs keep
    // their place when Link is switched.
    const int u = w / 5;
    auto place = [] (EditorControls::Control& k, juce::Rectangle<int> cell) {
        MappedControlHelpers::layoutLabelledKnob (cell, *k.knob, *k.label, 1, 12, 2);
    };
    auto cellOf = [] (juce::Rectangle<int>& r, int width) { return r.removeFromLeft (juce::jmin (width, r.getWidth())); };
    if (record.stereoLinked)
    {
        auto cell = cellOf (row1, 2 * u);
        auto& k = *c.find ("Time L");
        MappedControlHelpers::layoutLabelledControlCentred (cell, *k.knob, *k.label, 60, 12, 2);
        // Empty bounds take the hidden knob and its label out of the layout, so they hold no space
        // or old position.
        c.find ("Time R")->knob->setBounds ({});
        c.find ("Time R")->label->setBounds ({});
    }
    else
    {
        place (*c.find ("Time L"), cellOf (row1, u));
        place (*c.find ("Time R"), cellOf (row1, u));
    }
    for (const char* name : {"Echo Vol", "Dry/Wet", "Tone"})
        place (*c.find (name), cellOf (row1, u));
    take (4);
    auto row2 = take (62);
    for (const char* name : {"Attack", "Decay", "Sustain", "Release", "Drift"})
        place (*c.find (name), cellOf (row2, u));
    take (4);
    pattern.setBounds (area);
}
