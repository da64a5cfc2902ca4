/*
 * Builds the echo editor from the parameter table and draws its repeats as a train of decaying
 * lines. Knobs and boxes read and write the state record through lambdas; the panel base then
 * calls pushTargets, which hands the picture its new shape, and the picture repaints when that
 * shape differs. Controls are found later by position or by label, so the order in which the
 * constructor adds them and the names it gives them must match the lookups in pushTargets and
 * layoutBody.
 */
#include "effecteditors/EchoInternalEffect.h"

#include "effecteditors/VisualizerLook.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/MappedControlLayout.h"

#include <cmath>

void EchoVisualizer::setShape (float f, float d, bool p, int m)
{
    // pushTargets runs on each edit and each modulated knob movement, so an unchanged shape
    // returns here without a repaint.
    if (f == feedback && d == diffusion && p == pingPong && m == mode)
        return;
    feedback = f, diffusion = d, pingPong = p, mode = m;
    repaint();
}

std::vector<float> EchoVisualizer::amplitudes() const
{
    std::vector<float> out;
    float a = 1.0f;
    // The next amplitude is the last one times the feedback, and the train stops at eight or once
    // it falls to 0.0001. Feedback 0.2 gives six values, since the seventh would be 0.000064;
    // feedback 0 gives the first echo alone.
    for (int i = 0; i < 8 && a > 1.0e-4f; ++i, a *= feedback)
        out.push_back (a);
    return out;
}

void EchoVisualizer::paintPicture (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    Virodad::fillThemedPanel (g, b, 3.0f);
    const float left = b.getX() + 4.0f, top = b.getY() + 4.0f;
    const float w = juce::jmax (b.getWidth() - 8.0f, 0.0f), h = juce::jmax (b.getHeight() - 8.0f, 0.0f);
    const float mid = top + h / 2.0f;
    if (pingPong)
    {
        g.setColour (VisualizerLook::gridColour.brighter (0.07f));
        g.drawHorizontalLine ((int) mid, left, left + w);
    }
    // Nine steps for up to eight echoes leave one empty step at each end, and a full echo keeps
    // 15% of the height free.
    const float s = w / 9.0f, full = 0.85f * h;
    const auto colour = ThemePalette::instance().accent.primary;
    const auto amps = amplitudes();
    for (size_t i = 0; i < amps.size(); ++i)
    {
        const float x = left + (float) (i + 1) * s;
        const float base = pingPong ? mid : top + h;
        const float direction = pingPong && i % 2 == 1 ? 1.0f : -1.0f; // up is negative y
        // In ping-pong the base is the centre line, so the reach is halved to stay inside the
        // panel. With h = 100 and feedback 0.5, the second echo ends 100 * 0.85 * 0.5 * 0.5 =
        // 21.25 below the centre.
        const float tip = base + direction * full * amps[i] * (pingPong ? 0.5f : 1.0f);
        g.setColour (colour.withAlpha (0.85f));
        // Mode 2 is Reverse, the third item of the Mode box. Its curve begins 0.7 of a step early
        // and swells up to the echo's position.
        if (mode == 2)
        {
            juce::Path curve;
            curve.startNewSubPath (x - 0.7f * s, base);
            curve.quadraticTo (x - 0.2f * s, base, x, tip);
            g.strokePath (curve, juce::PathStrokeType (1.5f));
        }
        else
            g.drawLine (x, base, x, tip, 2.0f);
        if (i > 0 && diffusion > 0.0f)
        {
            // The smear widens with the echo's index. At diffusion 1 the eighth echo (i = 7)
            // spreads 7 / 8 of a step, so it stops short of where a next echo would stand.
            const float e = x + diffusion * s * (float) i * 0.125f;
            juce::Path smear;
            smear.startNewSubPath (x, base);
            smear.lineTo (x, tip);
            smear.quadraticTo (e, tip, e, base);
            smear.closeSubPath();
            g.setColour (colour.withAlpha (0.25f));
            g.fillPath (smear);
        }
    }
}

EchoInternalEffect::EchoInternalEffect() : AudioRecordEditor ("echo")
{
    auto& c = parts.controls;
    const auto& table = EchoState::params();
    // Knob i edits record.values[i], so the table's row order is also the order of the controls.
    // The record keeps unscaled values: the getter multiplies by the display scale and the setter
    // divides by it, and both must use the same factor.
    for (int i = 0; i < EchoState::paramCount; ++i)
    {
        const auto& row = table[(size_t) i];
        const double scale = row.displayScale;
        auto& k = c.addKnob (row.label, row.minimum * scale, row.maximum * scale, row.defaultValue * scale, row.suffix,
                             row.decimals, [this, i, scale] { return record.values[(size_t) i] * scale; },
                             [this, i, scale] (double v) { record.values[(size_t) i] = (float) (v / scale); });
        k.knob->parameterId = row.key;
        k.knob->setName (row.key);
        k.knob->setComponentID (row.key);
        k.knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 64, 13);
        k.label->setFont (juce::Font (10.0f, juce::Font::bold));
        // The geometric mean at mid-travel gives equal ratios equal travel: a range of 100 to
        // 10000 has 1000 in the middle. A logarithmic row therefore needs a minimum above zero.
        // The first two rows, the delay times, otherwise get 500 in displayed units at the middle.
        if (row.logarithmic)
            k.knob->setSkewFactorFromMidPoint (std::sqrt (row.minimum * row.maximum) * scale);
        else if (i < 2)
            k.knob->setSkewFactorFromMidPoint (500.0);
    }
    const std::pair<const char*, const char*> tips[] = {
        {"Feedback", "Amount returned to the delay. Each repeat passes through the filters, diffusion and drive."},
        {"Diffusion", "Spreads later repeats into a soft tail. The first echo stays clear."},
        {"Drive", "Saturation inside the feedback loop. Higher settings soften and compress later repeats."},
        {"Modulation", "Gentle stereo pitch movement in the echoes."},
        {"Duck", "Lowers the echoes while the input plays, without shortening the feedback tail."},
        {"Duck Release", "How quickly the echoes return after the input becomes quiet."}};
    for (const auto& [name, tip] : tips)
        if (auto* k = c.find (name))
            k->knob->setTooltip (tip);
    // The two time knobs are taken by position, which holds because the table's knobs were added
    // before any other control. Sync hands the timing to the division boxes, and Link also
    // disables the right side, so at most one of each time and division pair is enabled.
    auto& timeL = *c.all()[0];
    auto& timeR = *c.all()[1];
    timeL.enabledWhen = [this] { return !record.tempoSync; };
    timeR.enabledWhen = [this] { return !record.tempoSync && !record.stereoLinked; };

    // The boxes' "Reset" goes to the state's defaults: Stereo, Digital, 1/4 and 1/4.
    c.addMappedChoice ("Routing", {"Stereo", "Ping-pong"}, {}, 1, [this] { return record.pingPong ? 1.0 : 0.0; },
                 [this] (double v) { record.pingPong = v >= 0.5; })
        .combo->setTooltip ("Stereo keeps the channels independent. Ping-pong sums the input and alternates echoes left and right.");
    c.addMappedChoice ("Mode", {"Digital", "BBD", "Reverse"}, {}, 1, [this] { return record.mode; },
                 [this] (double v) { record.mode = juce::jlimit (0, 2, (int) v); })
        .combo->setTooltip ("Digital echoes, BBD with darker repeats at longer times, or overlapping reverse slices. Stereo and "
                            "ping-pong work in every mode.");
    c.addCheckbox ("Sync", [this] { return record.tempoSync ? 1.0 : 0.0; }, [this] (double v) { record.tempoSync = v >= 0.5; });
    c.addCheckbox ("Link", [this] { return record.stereoLinked ? 1.0 : 0.0; }, [this] (double v) { record.stereoLinked = v >= 0.5; })
        .toggle->setTooltip ("Use the left delay time for both channels. Unlink to set the right time independently.");
    const juce::StringArray divisions{"1/1", "1/2", "1/4", "1/8", "1/16", "1/32"};
    // The 3 counts items from one and names 1/4 as the reset choice, while the record counts from
    // zero and stores 1/4 as 2. The clamp to 0..5 matches the six divisions.
    auto& left = c.addMappedChoice ("Left Division", divisions, {}, 3, [this] { return record.syncDivisionL; },
                              [this] (double v) { record.syncDivisionL = juce::jlimit (0, 5, (int) v); });
    left.combo->setTooltip ("Left echo note value when Sync is on.");
    left.enabledWhen = [this] { return record.tempoSync; };
    auto& right = c.addMappedChoice ("Right Division", divisions, {}, 3, [this] { return record.syncDivisionR; },
                               [this] (double v) { record.syncDivisionR = juce::jlimit (0, 5, (int) v); });
    right.combo->setTooltip ("Right echo note value when Sync is on and Link is off.");
    right.enabledWhen = [this] { return record.tempoSync && !record.stereoLinked; };
    setAccentColour (juce::Colour (0xffff66aa));
    // Height 0 has no effect here, because layoutBody is overridden and gives the train its bounds
    // itself.
    setVisualizer (train, 0);
    // The controls must all exist by now: setSize and setState both lead to layoutBody, which uses
    // the found controls without a null check. The preset bar comes last so that a preset it loads
    // replaces the defaults instead of being overwritten by them.
    setSize (parts.row.width, 320);
    setState (getDefaultState());
    addRecordPresetBar();
}

void EchoInternalEffect::pushTargets()
{
    auto& c = parts.controls;
    // Knobs are read at their effective value, so modulation shows in the picture without touching
    // the record. They display percentages, hence 45 becomes 0.45.
    train.setShape ((float) (c.find ("Feedback")->knob->getEffectiveValue() / 100.0),
                    (float) (c.find ("Diffusion")->knob->getEffectiveValue() / 100.0), record.pingPong, record.mode);
}

void EchoInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    auto& c = parts.controls;
    const int x = body.getX(), w = body.getWidth();
    auto area = body;
    // Takes a strip from the top but never more than is left, so in a low panel the later rows
    // shrink to zero height.
    auto take = [&area] (int h) { return area.removeFromTop (juce::jmax (0, juce::jmin (h, area.getHeight()))); };
    for (const auto& control : c.all())
        if (control->kind != EditorControls::Kind::knob && control->label != nullptr)
            control->label->setBounds ({}); // the boxes carry their names as tooltips
    take (4);
    auto row = take (20);
    c.find ("Routing")->combo->setBounds (row.removeFromLeft (juce::jmin (w, 100)));
    row.removeFromLeft (juce::jmin (row.getWidth(), 4));
    c.find ("Sync")->toggle->setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), 54)));
    c.find ("Link")->toggle->setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), 52)));
    take (4);
    row = take (20);
    // The divisions get a quarter of the width each and Mode the rest. For w = 402, a and b are
    // 100 and Mode is 402 - 200 - 8 = 194 wide.
    const int q = w / 4, a = juce::jmin (w, q), b = juce::jmin (w - a, q);
    c.find ("Left Division")->combo->setBounds (x + 2, row.getY(), juce::jmax (a - 4, 0), row.getHeight());
    c.find ("Right Division")->combo->setBounds (x + a + 2, row.getY(), juce::jmax (b - 4, 0), row.getHeight());
    c.find ("Mode")->combo->setBounds (x + a + b + 4, row.getY(), juce::jmax (w - a - b - 8, 0), row.getHeight());
    take (4);
    const auto& all = c.all();
    // Three rows of four rely on the first twelve controls being knobs with labels. The fourth
    // cell takes the pixels that w / 4 drops.
    for (int r = 0; r < 3; ++r)
    {
        auto knobs = take (62);
        for (int i = 0; i < 4; ++i)
        {
            auto cell = i < 3 ? knobs.removeFromLeft (juce::jmin (knobs.getWidth(), w / 4)) : knobs;
            auto& k = *all[(size_t) (r * 4 + i)];
            MappedControlHelpers::layoutLabelledKnob (cell, *k.knob, *k.label, 2, 13, 1);
        }
        take (2);
    }
    // The train gets what remains. At the constructor's height of 320 the body is 268 high below
    // the preset bar, the rows above use 244, and the margins leave the picture 20.
    train.setBounds (x + 2, area.getY() + 2, juce::jmax (w - 4, 0), juce::jmax (area.getHeight() - 4, 0));
}
