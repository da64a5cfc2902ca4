/*
 * Edits the reverb's settings and draws the decay picture that goes with them. The controls read
 * and write the fields of record through lambdas; pushTargets then hands the knobs' effective
 * values to the picture and renews the mode-dependent knob. The picture compares the values with
 * its view and repaints on a change, while its clock moves only time and the sweep line. The mode
 * decides whether the curves come from a stored layer and whether the second knob row has three or
 * four cells.
 */
#include "effecteditors/ReverbInternalEffect.h"
#include "effects/editors/PanelControlValues.h"
#include "effecteditors/EditorLayoutCells.h"
#include "effecteditors/EditorKnobRow.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/KnobValueText.h"
#include "widgets/MappedControlLayout.h"

#include <cstring>

void ReverbModeVisualizer::setTargets (int mode, float room, float damping, float freeze)
{
    // Modulation can lead here again and again, so an exact match ends the call before any text or
    // paint work.
    if (mode == view.mode && room == view.size && damping == view.damping && freeze == view.hold)
        return;
    view.mode = mode;
    view.size = room;
    view.damping = damping;
    view.hold = freeze;
    updateRt60Text();
    repaint();
}

void ReverbModeVisualizer::updateRt60Text()
{
    // Freeze stretches the tail: at full freeze it lasts some forty minutes.
    const auto& info = Virodad::reverbModeInfo (view.mode);
    // The limit keeps the divisor above zero: at 0.999 it is about 0.002, a tail some 500 times
    // longer. At 0.5 it is 0.75, so a 3 s tail reads as 4 s.
    const double hold = juce::jlimit (0.0, 0.999, (double) view.hold);
    const double rt60 = (info.baseDecay + info.decayRange * view.size) / (1.0 - hold * hold);
    if (rt60 < 1.0)
        view.decayLabel = "RT60~" + juce::String (juce::roundToInt (rt60 * 1000.0)) + "ms";
    else // whole seconds from 100 on
        view.decayLabel = "RT60~" + (rt60 >= 100.0 ? juce::String (juce::roundToInt (rt60)) : Virodad::formatCompactNumber (rt60)) + "s";
}

bool ReverbModeVisualizer::advance()
{
    // One frame at 30 Hz. The wrap takes off five full turns, so a sine of time runs on without a
    // jump if its rate is a multiple of 0.2.
    view.time += 1.0f / 30.0f;
    if (view.time >= 31.415928f)
        view.time -= 10.0f * juce::MathConstants<float>::pi;
    const auto plot = plotArea();
    // Taken before the phase moves; otherwise the line's last place would not be repainted and
    // would stay on screen.
    const auto before = sweepLine (plot, cyclePhase);
    // A step is 1/105, so one sweep lasts 105 ticks or 3.5 s. Taking off 1 instead of going back
    // to 0 keeps the remainder and so the pace.
    cyclePhase += 0.00952381f;
    if (cyclePhase > 1.0f)
        cyclePhase -= 1.0f;
    // Only the modulated hall, shimmer and expanse pictures move with time;
    // over the others only the sweep line's old and new places are painted.
    if (view.mode >= 7)
        return true;
    for (const auto& line : {before, sweepLine (plot, cyclePhase)})
        if (!line.isEmpty())
            repaint (line.getSmallestIntegerContainer().expanded (1, 0));
    return false;
}

juce::Rectangle<float> ReverbModeVisualizer::sweepLine (juce::Rectangle<float> plot, float sweep) noexcept
{
    // The fade falls evenly from 0.45 at the left edge and drops below 0.02 at a sweep of about
    // 0.956, from where the result is empty. advance and paintSweep both take the line from here,
    // so the strip repainted is the strip drawn.
    const float fade = juce::jlimit (0.0f, 0.45f, (1.0f - sweep) * 0.45f);
    if (fade < 0.02f)
        return {};
    return {plot.getX() + plot.getWidth() * sweep - 1.5f, plot.getY(), 3.0f, plot.getHeight()};
}

void ReverbModeVisualizer::paintSweep (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    const auto line = sweepLine (plot, cyclePhase);
    if (line.isEmpty())
        return;
    const float fade = juce::jlimit (0.0f, 0.45f, (1.0f - cyclePhase) * 0.45f);
    g.setColour (ThemePalette::instance().accent.primary.withAlpha (fade * 0.5f));
    g.fillRect (line);
}

juce::Rectangle<float> ReverbModeVisualizer::plotArea() const
{
    // The bottom 12 px under the plot hold the RT60 read-out.
    const auto b = getLocalBounds().toFloat();
    // With 6 px above and 18 px below the plot, a picture 76 px high leaves it 52. A tiny
    // component gets an empty plot, not a negative size.
    return {b.getX() + 7.0f, b.getY() + 6.0f, juce::jmax (0.0f, b.getWidth() - 14.0f), juce::jmax (0.0f, b.getHeight() - 24.0f)};
}

void ReverbModeVisualizer::paintPanelAndGrid (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    Virodad::fillThemedPanel (g, getLocalBounds().toFloat().reduced (1.0f), 3.0f);
    // -20 and -40 dB across, the quarters of the span down.
    g.setColour (juce::Colour (0xff252528));
    for (int i = 1; i <= 2; ++i)
        g.drawHorizontalLine ((int) (plot.getY() + plot.getHeight() * (float) i / 3.0f), plot.getX(), plot.getRight());
    for (int i = 1; i <= 3; ++i)
        g.drawVerticalLine ((int) (plot.getX() + plot.getWidth() * (float) i / 4.0f), plot.getY(), plot.getBottom());
}

void ReverbModeVisualizer::paintPicture (juce::Graphics& g)
{
    const auto area = plotArea();
    paintPanelAndGrid (g, area);
    // The modulated hall's curves, shimmer's arrows and the expanse's rings
    // move with time; the other algorithms' pictures stand still.
    if (view.mode >= 7)
    {
        Virodad::paintReverbModeCurves (g, area, view);
        paintSweep (g, area);
        return;
    }
    // The layer is made in physical pixels to keep the curves sharp: at scale 2, a 300 by 76
    // picture gets a 600 by 152 image.
    const float scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // The key has to hold everything the curves depend on, or a change would leave the old picture
    // standing. The accent is in it for theme changes.
    const LayerKey key{getWidth(), getHeight(), view.mode, view.size, view.damping, view.hold, scale,
                       view.decayLabel, ThemePalette::instance().accent.primary};
    if (!(key == layerKey) || !layer.isValid())
    {
        layerKey = key;
        ++layerRenders;
        const int w = juce::roundToInt ((float) getWidth() * scale), h = juce::roundToInt ((float) getHeight() * scale);
        // At least 1 px each way keeps the image valid for an empty component; an invalid one
        // would be made again at each paint.
        layer = juce::Image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true, juce::SoftwareImageType());
        juce::Graphics lg (layer);
        lg.addTransform (juce::AffineTransform::scale (scale));
        Virodad::paintReverbModeCurves (lg, area, view);
    }
    g.drawImage (layer, getLocalBounds().toFloat());
    paintSweep (g, area);
}

// The key is the parameter id and also tells the knob's getter and setter which field to use.
// Callers have to expect nullptr.
const char* ReverbInternalEffect::extraKnobKey (int mode) noexcept
{
    // The mode combo box's item ids are the modes plus one.
    switch (PanelControlValues::reverbExtraKnobTarget (mode + 1))
    {
        case PanelControlValues::ReverbExtraTarget::modeNineParameter: return "shimmerAmount";
        case PanelControlValues::ReverbExtraTarget::otherModeParameter: return "warp";
        case PanelControlValues::ReverbExtraTarget::none: break;
    }
    return nullptr;
}

ReverbInternalEffect::ReverbInternalEffect() : AudioRecordEditor ("reverb")
{
    columns = 4;
    auto& c = parts.controls;
    c.addMappedChoice ("Mode", ReverbState::modeNames(), "reverb/mode", 1, [this] { return record.mode; },
                 [this] (double v) { record.mode = juce::jlimit (0, ReverbState::modeCount - 1, (int) v); });
    struct Knob
    {
        const char* name;
        float ReverbState::*field;
        double byDefault;
    };
    for (const auto& k : {Knob{"Room", &ReverbState::roomSize, 50}, Knob{"Damping", &ReverbState::damping, 50},
                          Knob{"Width", &ReverbState::width, 100}, Knob{"Wet", &ReverbState::wet, 33},
                          Knob{"Dry", &ReverbState::dry, 100}, Knob{"Freeze", &ReverbState::freeze, 0}})
    {
        // Copied because the table is gone by the time the lambdas run. The record holds fractions
        // and the knobs percent: 33 on Wet is stored as 0.33.
        auto field = k.field;
        c.addKnob (k.name, 0.0, 100.0, k.byDefault, "%", 0, [this, field] { return record.*field * 100.0; },
                   [this, field] (double v) { record.*field = (float) (v * 0.01); });
    }
    auto& extra = c.addKnob (
        "Extra", 0.0, 100.0, 50.0, "%", 0,
        [this] {
            const char* key = extraKnobKey (record.mode);
            return (key != nullptr && std::strcmp (key, "warp") == 0 ? record.warp : record.shimmerAmount) * 100.0;
        },
        [this] (double v) {
            // Without a key the write is dropped, so neither field changes. As each key has its
            // own field, a warp setting survives a change to the shimmer mode.
            if (const char* key = extraKnobKey (record.mode))
                (std::strcmp (key, "warp") == 0 ? record.warp : record.shimmerAmount) = (float) (v * 0.01);
        });
    extra.shownWhen = [this] { return extraKnobKey (record.mode) != nullptr; };
    c.nameParameters ({{"Room", "roomSize"}, {"Damping", "damping"}, {"Width", "width"}, {"Wet", "wet"}, {"Dry", "dry"},
                       {"Freeze", "freeze"}});
    c.setTooltips ({{"Mode", "The reverb algorithm, from tight rooms and plates to long halls."},
                    {"Room", "How big the space sounds, from a small room to a wide hall."},
                    {"Damping", "How quickly the high frequencies die away, so how soft the walls sound."},
                    {"Width", "How wide the reverb sits across the stereo image."},
                    {"Wet", "How much reverb is added."},
                    {"Dry", "How much of the untouched signal is kept."},
                    {"Freeze", "Holds the current tail indefinitely, turning the reverb into a sustained pad."}});
    // Worked out on each call, since the parameter behind the knob changes with the mode; this is
    // why Extra is absent from the fixed names above.
    extra.parameterFor = [this] {
        const char* key = extraKnobKey (record.mode);
        return key != nullptr ? juce::String (key) : juce::String();
    };
    // The knobs wear the reverb's own colour; run again on every look change,
    // which would otherwise put the knob's default accent back.
    for (const auto& control : c.all())
        if (auto* knob = control->knob.get())
        {
            knob->customColours = [knob] {
                const auto& palette = ThemePalette::instance();
                knob->setColour (juce::Slider::rotarySliderFillColourId, palette.internalEffects.reverb);
                knob->setColour (juce::Slider::rotarySliderOutlineColourId, palette.knob.arcBackground);
                knob->setColour (juce::Slider::textBoxTextColourId, palette.text.label);
                knob->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
            };
            knob->customColours();
        }
    setVisualizer (picture, 56);
    setState (getDefaultState());
    addRecordPresetBar();
    setAccentColour (ThemePalette::instance().internalEffects.reverb);
    setSize (parts.row.width, 320);
}

void ReverbInternalEffect::pushTargets()
{
    showPicture();
    updateExtraKnob();
}

void ReverbInternalEffect::showPicture()
{
    auto& c = parts.controls;
    // These names are the ones given in the constructor; a knob renamed there has to be renamed
    // here and in layoutBody too.
    const auto effective = [&c] (const char* name) { return c.effectiveFraction (name, 0.0f); };
    picture.setTargets (juce::jlimit (0, 9, record.mode), effective ("Room"), effective ("Damping"), effective ("Freeze"));
}

// The extra knob's caption follows the mode.
void ReverbInternalEffect::updateExtraKnob()
{
    if (auto* extra = parts.controls.find ("Extra"))
    {
        // Spring's dispersion and Expanse's pitch bend share the "warp" key under their own names.
        const bool spring = record.mode == 3, expanse = record.mode == 9;
        extra->label->setText (spring ? "Boing" : expanse ? "Warp" : "Shimmer", juce::dontSendNotification);
        extra->knob->setTooltip (
            spring ? "How far the spring disperses: low is a short bright tick, high the full slack-spring wobble."
            : expanse ? "Bends the tail's pitch as it decays."
                      : "Feeds a pitch-shifted copy back into the tail for a rising, choral sheen.");
        // A mode change can swap the field behind the knob, so the value is read anew. It is set
        // without notification because showing it is not an edit.
        extra->knob->setValueFromHost (extra->read(), juce::dontSendNotification);
    }
}

// "Init", when the bar lists it, is the reset; without it the editor's own defaults.
void ReverbInternalEffect::resetToDefaults()
{
    if (!resetToInitPreset())
        InternalEffectComponent::resetToDefaults();
}

void ReverbInternalEffect::layoutPresetRow (juce::Rectangle<int> row)
{
    AudioRecordEditor::layoutPresetRow (row.translated (0, 6).withHeight (24));
}

void ReverbInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    auto& c = parts.controls;
    // The bar above ends 30 px down; the body starts 6 px below it.
    auto area = body.withTrimmedTop (juce::jmin (body.getHeight(), 6 + 24 + 6 - presetBarHeight - presetBarGap));
    const int x = area.getX(), w = area.getWidth();
    if (parts.visualizer != nullptr)
    {
        // In a short rack the picture gives way, so every knob stays in reach.
        constexpr int knobRows = 24 + 8 + 2 * 70;
        // The rows claim 172 px first: 248 px or more give the picture its full 76, 230 px give it
        // 58, and 172 px or less give it none.
        const auto strip = area.removeFromBottom (juce::jlimit (0, 76, area.getHeight() - knobRows));
        parts.visualizer->setBounds (x + 1, strip.getY(), juce::jmax (0, w - 2), strip.getHeight());
    }
    const auto take = [&area] (int h) { return ::EditorLayoutCells::takeTop (area, h); };
    Virodad::layoutLabelledComboRow (c, take (24), "Mode", 44, 4);
    take (8);
    const auto placeRow = [&c] (juce::Rectangle<int> row, std::initializer_list<const char*> names, int cells)
    {
        const int cellWidth = row.getWidth() / cells;
        int i = 0;
        for (const auto* name : names)
        {
            // The last cell takes all that is left, so no remainder is lost: 302 px over four
            // cells make 75, 75, 75 and 77. For this, cells has to equal the number of names. A
            // control that is not found still uses up its cell, so the others keep their places.
            const auto cell = ++i == cells ? row : row.removeFromLeft (juce::jmin (row.getWidth(), cellWidth));
            if (auto* k = c.find (name); k != nullptr && k->knob != nullptr && k->label != nullptr)
            {
                MappedControlHelpers::layoutLabelledControlCentred (cell, *k->knob, *k->label, 60, 10, 0);
                k->label->setVisible (k->knob->isVisible());
            }
        }
    };
    const auto first = take (82);
    placeRow (first, {"Room", "Damping", "Width"}, 3);
    take (4);
    // The second row reaches 5 px up into the first one's bottom margin,
    // which a squeezed first row does not have.
    auto second = first.getHeight() == 82 ? area.withTop (area.getY() - 5) : area;
    // With 172 px in all, the mode row, first knob row and gaps use 118 and leave 54; the 5 px
    // borrowed above make this row 59 px high instead of 82.
    second = second.withHeight (juce::jmin (82, second.getHeight()));
    // The same test as in shownWhen, so a fourth cell is set aside just when the knob is meant to
    // be shown.
    const bool extra = extraKnobKey (record.mode) != nullptr;
    if (extra)
        placeRow (second, {"Wet", "Dry", "Freeze", "Extra"}, 4);
    else
        placeRow (second, {"Wet", "Dry", "Freeze"}, 3);
}
