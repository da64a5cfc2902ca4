/*
 * Edits a bitcrusher record through four knobs and a switch, and shows the result as an animated
 * wave. Callbacks write to the record, while pushTargets() hands the knobs' effective values to
 * the display, which repaints only if one differs. The display's view holds both those values and
 * the running phase, so the painter needs nothing else. Noise and jitter are fractions in the
 * record and the view but percentages on the knobs, and each crossing converts them.
 */
#include "effecteditors/BitcrusherInternalEffect.h"
#include "effecteditors/EditorLayoutCells.h"
#include "effects/editors/PanelControlValues.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/MappedControlLayout.h"
#include "widgets/ValueTexts.h"

#include <cmath>
#include <utility>

bool BitcrusherDisplay::setTargets (float bits, float rate, float noise, float jitter, bool preventAliasing)
{
    // The view doubles as the record of what was last shown, so no separate copy is kept. Its time
    // is left out of the comparison because advance() moves that on its own.
    if (bits == view.bits && rate == view.rate && noise == view.noise && jitter == view.jitter
        && preventAliasing == view.smoothing)
        return false;
    view.bits = bits;
    view.rate = rate;
    view.noise = noise;
    view.jitter = jitter;
    view.smoothing = preventAliasing;
    updateCaption();
    repaint();
    return true;
}

void BitcrusherDisplay::updateCaption()
{
    // Modulated depths can be fractional, so the caption rounds: 7.6 bits at 12000 Hz reads "8bit
    // 12.0k".
    view.label = juce::String (juce::roundToInt (view.bits)) + "bit " + Virodad::formatSampleRateText (view.rate);
}

void BitcrusherDisplay::paintPicture (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const juce::Rectangle<float> panel (b.getX() + 4.0f, b.getY() + 4.0f, juce::jmax (b.getWidth() - 8.0f, 0.0f),
                                        juce::jmax (b.getHeight() - 8.0f, 0.0f));
    Virodad::fillThemedPanel (g, panel, 3.0f);
    const float centreY = panel.getCentreY();
    g.setColour (ThemePalette::instance().app.visualizer.centerLine.withAlpha (0.3f));
    g.drawHorizontalLine (juce::roundToInt (centreY), panel.getX(), panel.getRight());
    // The wave's glow stays inside the panel.
    g.reduceClipRegion (panel.getSmallestIntegerContainer());
    // The view carries the phase as well. At 30 steps a second of 0.04 each, it moves about 1.2
    // per second.
    Virodad::paintBitcrusherDisplay (g, panel, centreY, view);
}

void BitcrusherInternalEffect::pushTargets()
{
    auto& c = parts.controls;
    // The lookup result is used without a null check, so these names must match the ones given in
    // the constructor, and the controls must exist before the first call.
    const auto effective = [&c] (const char* name) { return (float) c.find (name)->knob->getEffectiveValue(); };
    display.setTargets (effective ("Bit Depth"), effective ("Sample Rate"), effective ("Noise") / 100.0f,
                        effective ("Jitter") / 100.0f, c.find ("Prevent Aliasing")->toggle->getToggleState());
}

BitcrusherInternalEffect::BitcrusherInternalEffect() : AudioRecordEditor ("bitcrusher")
{
    columns = 2;
    auto& c = parts.controls;
    c.addInstrumentToggle ("Prevent Aliasing", [this] { return record.preventAliasing ? 1.0 : 0.0; },
                 [this] (double v) { record.preventAliasing = v >= 0.5; });
    c.addKnob ("Bit Depth", 1.0, 16.0, 8.0, " bit", 0, [this] { return record.bitDepth; },
               [this] (double v) { record.bitDepth = (float) v; });
    auto& rate = c.addKnob ("Sample Rate", 1000.0, 48000.0, 5000.0, "", 0, [this] { return record.sampleRate; },
                            [this] (double v) { record.sampleRate = (float) v; });
    // Equal turns for equal ratios: the middle of the travel is the geometric mean.
    rate.knob->setNormalisableRange (
        {1000.0, 48000.0, [] (double lo, double hi, double p) { return PanelControlValues::skewedValue (lo, hi, p); },
         [] (double lo, double hi, double v) { return PanelControlValues::skewProportion (lo, hi, v); },
         [] (double lo, double hi, double v) { return juce::jlimit (lo, hi, v); }}); // no whole-Hz steps: it moves smoothly
    rate.knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 58, 13);
    // "Full", "12.0k" or "8000 Hz"; typed as "full", "22k" or a number.
    rate.knob->textFromValueFunction = [] (double hz) { return Virodad::formatSampleRateText (hz); };
    rate.knob->valueFromTextFunction = [] (const juce::String& text) { return Virodad::parseSampleRateText (text); };
    // The box was first filled before these text functions were in place, so it is refreshed once
    // here.
    rate.knob->updateText();
    // The knob works in percent and the record in fractions: 25 on the knob is stored as 0.25 and
    // read back as 25.
    c.addKnob ("Noise", 0.0, 100.0, 0.0, "%", 0, [this] { return record.noise * 100.0; },
               [this] (double v) { record.noise = (float) (v / 100.0); });
    c.addKnob ("Jitter", 0.0, 100.0, 0.0, "%", 0, [this] { return record.jitter * 100.0; },
               [this] (double v) { record.jitter = (float) (v / 100.0); });
    // Only the visible captions are shortened; lookups go on using the full names.
    for (const auto& [name, text] : {std::pair{"Bit Depth", "Bits"}, {"Sample Rate", "Rate"}, {"Noise", "Noise"}, {"Jitter", "Jitter"}})
        MappedControlHelpers::styleLabel (*c.find (name)->label, text, juce::Colours::transparentBlack, 10.0f, true);
    setVisualizer (display, 46);
    c.nameParameters ({{"Bit Depth", "bitDepth"}, {"Sample Rate", "sampleRate"}, {"Noise", "noise"}, {"Jitter", "jitter"}});
    c.setTooltips (
        {{"Bit Depth", "How many bits the signal is reduced to. Fewer bits mean coarser, noisier steps."},
         {"Sample Rate", "The rate the signal is resampled down to. Lower rates add aliasing grit."},
         {"Noise", "Adds dirt on top of the crushed signal, and dithers the quantizer at low bit depths."},
         {"Jitter", "Randomises the sampling interval for an unstable, broken-converter sound. Needs Rate below Full."},
         {"Prevent Aliasing", "Filters above the reduced Nyquist before resampling. Needs Rate below Full."}});
    setState (getDefaultState());
    setAccentColour (ThemePalette::instance().internalEffects.bitcrusher);
    setSize (parts.row.width, 320);
}

void BitcrusherInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    auto& c = parts.controls;
    auto area = body;
    const auto take = [&area] (int h) { return ::EditorLayoutCells::takeTop (area, h); };
    const int x = area.getX(), w = area.getWidth();
    take (2);
    const char* const rows[2][2] = {{"Bit Depth", "Sample Rate"}, {"Noise", "Jitter"}};
    for (int r = 0; r < 2; ++r)
    {
        if (r == 1)
            take (4);
        auto row = take (65);
        // After the left half is cut off, row itself is the right half and takes the odd pixel: a
        // width of 201 splits into 100 and 101.
        const auto left = row.removeFromLeft (juce::jmin (row.getWidth(), w / 2));
        for (int i = 0; i < 2; ++i)
            if (auto* k = c.find (rows[r][i]); k != nullptr && k->knob != nullptr && k->label != nullptr)
                MappedControlHelpers::layoutLabelledKnob (i == 0 ? left : row, *k->knob, *k->label, 1, 12, 1);
    }
    take (4);
    // Leaves 4 pixels on either side, so 200 becomes 192. Widths under 9 give 0 and never a
    // negative size.
    const int inner = w >= 9 ? w - 8 : 0;
    if (auto* toggle = c.find ("Prevent Aliasing"); toggle != nullptr && toggle->toggle != nullptr)
    {
        const auto strip = take (16);
        toggle->toggle->setBounds (x + 4, strip.getY(), inner, strip.getHeight());
        // Empty bounds keep a separate label from taking up room beside the switch.
        if (toggle->label != nullptr)
            toggle->label->setBounds ({});
    }
    take (2);
    // The display takes the remaining height. The rows, switch and gaps above use 158 pixels, so a
    // body 260 high leaves it 102, and a shorter one can leave nothing.
    if (parts.visualizer != nullptr)
        parts.visualizer->setBounds (x + 4, area.getY(), inner, juce::jmax (0, area.getHeight()));
}
