/*
 * Edits one reverb record through twelve generic 0 to 100 knobs whose meaning depends on the tank
 * mode, plus Maximize and an output fader. knobPositionFromState turns the record into knob
 * positions, the knob setters write back through setKnobValue, and pushTargets brings the mode,
 * fader and picture in line with the record. A mode change gives the knobs new parameter keys,
 * then refreshes which ones show, then lays them out again, in that order. The visualizer draws
 * from a copy of the record filled with the knobs' effective values, so drawing leaves the record
 * alone.
 */
#include "effecteditors/Reverb2InternalEffect.h"

#include "effects/editors/EditorControlRules.h"
#include "effects/editors/PanelControlValues.h"
#include "effects/framework/EditorDisplay.h"
#include "effecteditors/OutputGainSlider.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cmath>

void Reverb2Visualizer::setTargets (const Reverb2State& s)
{
    view.decay = s.decay;
    view.damping = s.damping;
    // The tail's motion is the JPverb's modulation depth, else the shimmer;
    // only the shimmer tank draws streaks, the others rings.
    view.amplitude = s.mode == 1 ? s.jpModDepth : s.shimmer;
    view.speed = 1.0f;
    view.ringStyle = s.mode != 0;
    repaint();
}

void Reverb2Visualizer::paintPicture (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const float w = b.getWidth(), h = b.getHeight();
    Virodad::fillThemedPanel (g, {b.getX() + 1.0f, b.getY() + 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f)},
                              3.0f);
    // The plot keeps 7 px free at the sides and 6 px at top and bottom: a 200 px wide component
    // gives 186 px. The clamps stop a tiny component from producing a negative size; it gets an
    // empty plot and the drawing ends after the panel.
    const juce::Rectangle<float> plot (b.getX() + 7.0f, b.getY() + 6.0f, juce::jmax (w - 2.0f - 12.0f, 0.0f),
                                       juce::jmax (h - 2.0f - 10.0f, 0.0f));
    if (plot.isEmpty())
        return;
    g.setColour (juce::Colour (0xff252528));
    g.drawHorizontalLine (juce::roundToInt (plot.getCentreY()), plot.getX(), plot.getRight());
    for (int q = 1; q <= 3; ++q)
        g.drawVerticalLine (juce::roundToInt (plot.getX() + plot.getWidth() * (float) q / 4.0f), plot.getY(), plot.getBottom());
    Virodad::paintReverb2Ribbon (g, plot, view);
}

// Gives the 0 to 100 position of a generic knob for a record, read in the record's own mode, so
// one knob can stand for different fields. Knob 5 has no case and reads 0, as does a number
// outside the table. The last line clamps the result, so a field beyond its range shows as a knob
// at its end stop.
float Reverb2InternalEffect::knobPositionFromState (int knob, const Reverb2State& s)
{
    const bool jp = s.mode == 1;
    float v = 0.0f;
    switch (knob)
    {
    case 0:
        // The size range 0.5 to 5 is linear: 2.75 gives 50.
        v = ((jp ? s.jpSize : s.bhSize) - 0.5f) / 4.5f;
        break;
    case 1:
        // The square root spreads out short decays over the range 0.3 to 20: a decay of 5.225 is a
        // quarter of the way up and shows as 50. The clamp comes first because the root of a
        // negative number would be NaN.
        v = std::sqrt (juce::jlimit (0.0f, 1.0f, (s.decay - 0.3f) / 19.7f));
        break;
    case 2:
        v = s.mix;
        break;
    case 3:
        // Runs against the stored damping, so turning the knob up brightens: damping 0.25 shows as
        // 75.
        v = 1.0f - s.damping;
        break;
    case 4:
        // Gravity uses 0.4 to 0.8, so 0.6 shows as 50, while the JPverb's early diffusion reaches
        // 100 at 0.75.
        v = jp ? s.jpEarlyDiff / 0.75f : juce::jlimit (0.0f, 1.0f, (s.bhGravity - 0.4f) / 0.4f);
        break;
    case 6:
        v = jp ? s.jpModDepth : s.bhModDepth;
        break;
    case 7:
        v = s.shimmer;
        break;
    case 8:
        // Logarithmic from 0.02 to 6, a ratio of 300, so equal knob steps multiply the rate
        // equally; about 0.35 sits at 50. The clamp keeps zero and negative rates out of the
        // logarithm.
        v = std::log (juce::jlimit (0.02f, 6.0f, s.modRate) / 0.02f) / std::log (300.0f);
        break;
    case 9:
        v = s.jpLow;
        break;
    case 10:
        v = s.jpHigh;
        break;
    case 11:
        v = s.bhSpread;
        break;
    default:
        return 0.0f;
    }
    return juce::jlimit (0.0f, 100.0f, 100.0f * v);
}

// These names double as the lookup keys for the knobs: the constructor adds the controls under
// them, and the mode, picture and layout code finds them again by slot number. The order must
// therefore match the knob numbers used in the other tables and in the switch.
const char* Reverb2InternalEffect::slotName (int slot) noexcept
{
    static const char* names[12] = {"Size",     "Decay",     "Mix",      "Tone", "Character", "PreDelay",
                                    "Mod Depth", "Shimmer",  "Mod Rate", "Low",  "High",      "Mod Spread"};
    return slot >= 0 && slot < 12 ? names[slot] : "";
}

// The key generic knob k drives in each mode (Shimmer 0, JPverb 1, Dark
// Star 2 and the two retired engines 3 and 4); empty where the mode hides the knob.
juce::String Reverb2InternalEffect::knobParameterId (int mode, int k)
{
    static const char* const keys[12][5] = {
        {"bhSize", "jpSize", "bhSize", "ztLowRT60", "smSize"},
        {"decay", "decay", "decay", "ztMidRT60", "smFeedback"},
        {"mix", "mix", "mix", "mix", "mix"},
        {"damping", "damping", "damping", "ztHfDamp", "damping"},
        {"bhGravity", "jpEarlyDiff", "bhGravity", "ztEq1Level", "smDiffusion"},
        {"", "", "", "ztPreDelay", "smPreDelay"},
        {"bhModDepth", "jpModDepth", "bhModDepth", "shimModDepth", "smModDepth"},
        {"shimmer", "", "", "", ""},
        {"modRate", "modRate", "modRate", "modRate", "modRate"},
        {"", "jpLow", "", "", ""},
        {"", "jpHigh", "", "", ""},
        {"", "", "bhSpread", "", ""}};
    if (k < 0 || k >= 12)
        return {};
    // Rows are knobs and columns are modes: knob 4 in mode 1 gives jpEarlyDiff. A mode outside 0
    // to 4 is clamped to the nearest column, while a bad knob number has already returned.
    return keys[k][juce::jlimit (0, 4, mode)];
}

void Reverb2InternalEffect::applyModeToKnobs()
{
    for (int k = 0; k < 12; ++k)
        if (auto* c = parts.controls.find (slotName (k)))
            c->withParameter (knobParameterId (record.mode, k));
    // pushTargets compares against this to tell whether the knobs still match the record's mode.
    appliedMode = record.mode;
    // Which knobs show follows the mode (their shown rule), then the layout.
    refreshControlStates();
    // Has to follow the refresh, because layoutBody places just the knobs that report themselves
    // as shown.
    resized();
}

void Reverb2InternalEffect::updateModulationKnobs()
{
    // Mod Rate and Mod Spread shape a movement that has no depth at zero, so they are enabled only
    // while the depth of the current mode is above 0 and the panel is not drawn muted.
    const bool on = !isDrawnMuted() && knobPositionFromState (6, record) > 0.0f;
    for (const int k : {8, 11})
        if (auto* c = parts.controls.find (slotName (k)))
            for (auto* part : c->parts())
                if (part->isEnabled() != on)
                    part->setEnabled (on);
}

void Reverb2InternalEffect::pushTargets()
{
    // Rekeying and laying out the knobs is skipped unless the mode differs from the one last
    // applied.
    if (record.mode != appliedMode)
        applyModeToKnobs();
    showBoost();
    showPicture();
}

void Reverb2InternalEffect::showPicture()
{
    // Works on a copy: effective values may differ from the stored ones and must not end up in the
    // record.
    auto shown = record;
    for (int k = 0; k < 12; ++k)
        if (auto* c = parts.controls.find (slotName (k)); c != nullptr && c->knob != nullptr)
            shown.setKnobValue (k, c->knob->getEffectiveValue());
    picture.setTargets (shown);
}

void Reverb2InternalEffect::showBoost()
{
    auto& slider = fader.getSlider();
    // Boost 0 to 1 spans -60 to +6 dB in a straight line: 0.5 gives -27 dB, and 0 dB sits at about
    // 0.909.
    const double db = juce::jlimit (0.0f, 1.0f, record.boost) * 66.0 - 60.0;
    const double shown = juce::jlimit (slider.getMinimum(), slider.getMaximum(), db);
    if (std::abs (slider.getValue() - shown) > 1e-9)
    {
        // Sent without notification, so showing the record does not come back as a user edit and
        // get published.
        slider.setValue (shown, juce::dontSendNotification);
        refreshOutputGainTooltip (fader, outputSilenceDb);
    }
}

void Reverb2InternalEffect::applyPanelRules()
{
    updateModulationKnobs();
    const bool enabled = !isDrawnMuted(), shown = !isCollapsed();
    // The fader and its caption are added directly to the panel and not through parts.controls, so
    // their enabling and hiding is done here.
    for (juce::Component* part : {static_cast<juce::Component*> (&fader), static_cast<juce::Component*> (&faderCaption)})
    {
        part->setEnabled (enabled);
        part->setVisible (shown);
    }
}

// The bar sits 4 px below the header, the body 4 px below the bar.
void Reverb2InternalEffect::layoutPresetRow (juce::Rectangle<int> row)
{
    AudioRecordEditor::layoutPresetRow (row.translated (0, 4));
}

void Reverb2InternalEffect::layoutKnobRow (juce::Rectangle<int> area, const std::vector<EditorControls::Control*>& pairs,
                                           int count)
{
    // Guards the division by count below.
    if (count <= 0)
        return;
    // Cells are up to 60 px wide with 3 px between them: five knobs want 312 px, centred in the
    // area. With 200 px available the cells shrink to 37 px. Each entry placed must have a knob,
    // as it is used without a check.
    const int rowWidth = juce::jmin (area.getWidth(), count * 63 - 3);
    auto row = area.withSizeKeepingCentre (rowWidth, area.getHeight());
    const int cell = juce::jmax (0, (rowWidth - 3 * (count - 1)) / count);
    for (int i = 0; i < count && i < (int) pairs.size(); ++i)
    {
        auto box = row.removeFromLeft (juce::jmin (cell, row.getWidth()));
        row.removeFromLeft (juce::jmin (3, row.getWidth()));
        if (pairs[(size_t) i]->label != nullptr)
            pairs[(size_t) i]->label->setBounds (box.removeFromTop (juce::jmin (box.getHeight(), 10)));
        else
            box.removeFromTop (juce::jmin (box.getHeight(), 10));
        pairs[(size_t) i]->knob->setBounds (box);
    }
}

// A right column with the output fader over its "Vol" caption; the mode row
// at the top, the visualizer at the bottom with Mix and Maximize above it, and
// the mode's other knobs in one or two rows between.
void Reverb2InternalEffect::layoutBody (juce::Rectangle<int> body)
{
    auto& c = parts.controls;
    const int x = body.getX(), w = body.getWidth(), bottom = body.getBottom();
    const int top = juce::jmin (body.getY() + 4, bottom); // the bar's 4 px gap below it
    // The fader column takes 14 px and a 6 px gap, which together make the 20 px taken from the
    // main width.
    const int column = juce::jmin (14, w), mainWidth = juce::jmax (0, w - 20);
    // (kept inside the panel: the caption's 24 px would reach 5 px past its edge)
    faderCaption.setBounds (x + w - 14 - 5, bottom - 14, juce::jmin (24, getWidth() - (x + w - 19)), 14);
    fader.setBounds (x + w - column, top, column, juce::jmax (0, bottom - 14 - top));

    // From here strips are cut off this rectangle in turn, and what is left goes to the knob rows,
    // so the order of the cuts sets the layout. The cuts are capped at the height left, so a short
    // panel squeezes parts to nothing instead of overlapping them.
    juce::Rectangle<int> main (x, top, mainWidth, bottom - top);
    auto modeRow = main.removeFromTop (juce::jmin (20, main.getHeight()));
    if (auto* mode = c.find ("Mode"))
    {
        if (mode->label != nullptr)
        {
            mode->label->setBounds (modeRow.removeFromLeft (juce::jmin (34, modeRow.getWidth())));
            mode->label->setVisible (!isCollapsed());
        }
        else
            modeRow.removeFromLeft (juce::jmin (34, modeRow.getWidth()));
        modeRow.removeFromLeft (juce::jmin (2, modeRow.getWidth()));
        mode->combo->setBounds (modeRow);
    }
    main.removeFromTop (juce::jmin (5, main.getHeight()));
    if (parts.visualizer != nullptr)
    {
        const int h = juce::jmin (main.getHeight(), 60);
        parts.visualizer->setBounds (x + 1, main.getBottom() - h, juce::jmax (0, mainWidth - 2), h);
        main.removeFromBottom (h);
    }
    main.removeFromBottom (juce::jmin (5, main.getHeight()));
    std::vector<EditorControls::Control*> lower;
    for (const char* name : {"Mix", "Maximize"})
        if (auto* k = c.find (name))
            lower.push_back (k);
    layoutKnobRow (main.removeFromBottom (juce::jmin (61, main.getHeight())), lower, (int) lower.size());
    main.removeFromBottom (juce::jmin (4, main.getHeight()));

    std::vector<EditorControls::Control*> shown;
    // The list order is the order on screen, not the slot order. Hidden knobs are skipped and
    // leave no hole; slot 2, Mix, is absent because it was placed in the lower row.
    for (const int k : {0, 1, 5, 3, 4, 9, 10, 6, 8, 11, 7})
        if (auto* knob = c.find (slotName (k)); knob != nullptr && knob->isShownNow())
            shown.push_back (knob);
    const int n = (int) shown.size();
    if (n == 0)
        return;
    const int rows = n <= 4 ? 1 : 2;
    // Spare height is shared as equal gaps above, between and below the rows: 140 px with two rows
    // gives 61 px rows and 6 px gaps, so the rows start 6 and 73 px down.
    const int rowHeight = juce::jlimit (1, 61, main.getHeight() / rows);
    const int gap = juce::jmax (0, (main.getHeight() - rows * rowHeight) / (rows + 1));
    // An odd count puts the extra knob in the upper row: seven split into four and three.
    const int first = rows == 1 ? n : (n + 1) / 2;
    const std::vector<EditorControls::Control*> upper (shown.begin(), shown.begin() + first),
        second (shown.begin() + first, shown.end());
    layoutKnobRow ({x, main.getY() + gap, mainWidth, rowHeight}, upper, (int) upper.size());
    if (rows == 2)
        layoutKnobRow ({x, main.getY() + 2 * gap + rowHeight, mainWidth, rowHeight}, second, (int) second.size());
}

Reverb2InternalEffect::Reverb2InternalEffect() : AudioRecordEditor ("reverb2")
{
    columns = 5;
    auto& c = parts.controls;
    c.addMappedChoice ("Mode", {"Shimmer", "JPverb", "Dark Star"}, "reverb2/mode", 1, [this] { return record.mode; },
                 [this] (double v) {
                     // Positions are read while the record still has the old mode, then written
                     // back under the new one. A knob thus keeps its place while the field behind
                     // it changes: Size at 50 in Shimmer, held in bhSize, still stands at 50 in
                     // JPverb, where jpSize is read. Switching the mode first would read the new
                     // mode's fields and lose the old positions.
                     for (int k = 0; k < 12; ++k)
                         shownPercent[(size_t) k] = knobPositionFromState (k, record);
                     record.mode = juce::jlimit (0, 2, (int) v);
                     for (int k = 0; k < 12; ++k)
                         record.setKnobValue (k, shownPercent[(size_t) k]);
                     parts.controls.pull();
                 });
    // Where a double click returns each generic knob, and what it does.
    static constexpr double knobDefaults[12] = {50, 50, 50, 50, 50, 0, 30, 0, 40, 100, 100, 25};
    static const char* const knobTips[12] = {
        "How big the space sounds, from a small room to a wide hall.",
        "How long the tail takes to fade away.",
        "Blend between the untouched signal and the reverb.",
        "Darkens or brightens the tail.",
        "How smooth or grainy the tail is, from a clean hall to a rougher, more coloured space.",
        "A gap before the reverb starts, which keeps the dry sound clear in front of it.",
        "Movement in the tail, which stops it ringing on one fixed note.",
        "Adds an octave-up halo that gathers over the tail for a rising, choral sheen.",
        "How fast the movement in the tail swings.",
        "How long the low end rings compared with the rest of the tail.",
        "How long the high end rings compared with the rest of the tail.",
        "Whether the tail moves as one body or shimmers in many directions at once."};
    for (int k = 0; k < 12; ++k)
    {
        // The slot number is captured by value, as the callbacks outlive the loop. Both read or
        // write the record at the time of the call, so they follow a later mode change.
        auto& knob = c.addKnob (slotName (k), 0.0, 100.0, knobDefaults[k], "%", 0,
                                [this, k] { return knobPositionFromState (k, record); },
                                [this, k] (double v) { record.setKnobValue (k, v); });
        knob.shownWhen = [this, k] { return reverb2SlotAvailable (k, record.mode, false); };
        knob.knob->setTooltip (knobTips[k]);
    }
    // Stored as a fraction, so 25 % is 0.25. It lies outside the twelve slots, so mode changes
    // neither rekey it nor carry its position over.
    c.addKnob ("Maximize", 0.0, 100.0, 0.0, "%", 0, [this] { return record.maximize * 100.0; },
               [this] (double v) { record.maximize = (float) (v * 0.01); });
    c.nameParameters ({{"Maximize", "maximize"}});
    c.setTooltips ({{"Mode", "The reverb tank algorithm, from lush shimmer pads to vast dark spaces."},
                    {"Maximize", "Levels the reverb out and pushes it louder, for a denser, more upfront tail."}});
    setVisualizer (picture, 44);

    // The output fader: -60..+6 dB over "boost" 0..1, so modulation, links and
    // automation of "boost" find its inner knob.
    fader.setDbRange (-60.0f, 6.0f);
    fader.setFillColourProvider ([] { return ThemePalette::instance().accent.primary; });
    fader.getSlider().parameterId = "boost";
    fader.setTooltip (TRANS ("Output level of the whole effect, dry signal included."));
    // Follows setDbRange because it clamps to the slider's limits, and precedes the change
    // callback set below.
    showBoost();
    configureOutputGainSlider (fader, outputSilenceDb);
    fader.onValueChange = [this] (float db) {
        // The record must hold the new boost before the state is published.
        record.boost = PanelControlValues::reverbDecibelsToFraction (db);
        refreshOutputGainTooltip (fader, outputSilenceDb);
        mirrorEnabled (!isDrawnMuted());
        publishStateToOwner();
    };
    faderCaption.setText (TRANS ("Vol"), juce::dontSendNotification);
    faderCaption.setFont (juce::Font (10.0f, juce::Font::bold));
    faderCaption.setJustificationType (juce::Justification::centred);
    faderCaption.setColour (juce::Label::textColourId, ThemePalette::instance().text.label);
    // The caption starts 5 px left of the fader column, so clicks are let through to whatever lies
    // beneath it.
    faderCaption.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (fader);
    addAndMakeVisible (faderCaption);
    // Loaded once the knobs, picture and fader exist, so the defaults have controls to land in.
    setState (getDefaultState());
    addRecordPresetBar();
    setAccentColour (juce::Colour (0xff44ccdd));
    setSize (parts.row.width, 360);
}

// "Init", when the bar lists it, is the reset; without it the editor's own defaults.
void Reverb2InternalEffect::resetToDefaults()
{
    if (!resetToInitPreset())
        InternalEffectComponent::resetToDefaults();
}
