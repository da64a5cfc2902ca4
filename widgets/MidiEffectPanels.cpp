/*
 * Builds two MIDI effect panels around a state record that the controls read and write through
 * small getter and setter callbacks. A user edit goes from the control into the record, then
 * refreshes what depends on it and is reported; setState goes the other way, from the record into
 * the controls. Both constructors add their controls before naming and styling them, load the
 * defaults, and set the size last. Layout looks controls up by position in the humanizer and by
 * name in the chord panel, so order and names matter.
 */
#include "widgets/MidiEffectPanels.h"

#include "widgets/MidiEffectKnobStyle.h"

#include "theme/ThemePalette.h"
#include "widgets/MappedControlLayout.h"
#include "widgets/NoteNaming.h"

namespace
{
// Sends the whole record, not just the changed field. With no listener set the edit still stays in
// the record.
template <typename Record> void publish (InternalMidiEffectComponent& panel, const Record& record)
{
    if (panel.onStateChanged)
        panel.onStateChanged (record.toVar());
}

// setState does not report, so the reset is reported here. The state is read back from the panel,
// which gives the listener what the record really holds after loading.
void resetWith (InternalMidiEffectComponent& panel)
{
    panel.setState (panel.getDefaultState());
    if (panel.onStateChanged)
        panel.onStateChanged (panel.getState());
}
} // namespace

HumanizerMidiEffect::HumanizerMidiEffect()
{
    if (const juce::Colour amber (0xffcc8844); accentColour != amber)
    {
        accentColour = amber;
        repaint();
    }
    struct Knob
    {
        const char* name;
        double min, max;
        const char* suffix;
        // A pointer to the float member the knob edits. Null stands for velocityShift, the one
        // value here that is rounded to a whole number.
        float HumanizerMidiState::*field;
    };
    for (const auto& k : {Knob{"Timing Randomness", 0, 1000, " ms", &HumanizerMidiState::timingAmount},
                          Knob{"Timing Shift", 0, 1000, " ms", &HumanizerMidiState::timingShift},
                          Knob{"Velocity Randomness", 0, 100, " %", &HumanizerMidiState::velocityAmount},
                          Knob{"Velocity Shift", -64, 64, "", nullptr},
                          Knob{"Length Randomness", 0, 1000, " ms", &HumanizerMidiState::lengthAmount},
                          Knob{"Length Shift", 0, 1000, " ms", &HumanizerMidiState::lengthShift}})
    {
        // Copied out of the table entry because the callbacks outlive this loop and its temporary
        // list.
        auto field = k.field;
        controls.addKnob (
            k.name, k.min, k.max, 0.0, k.suffix, 0,
            [this, field] { return field != nullptr ? (double) (record.*field) : (double) record.velocityShift; },
            [this, field] (double v) {
                // Velocity shift is rounded before it is limited: 12.6 becomes 13.
                if (field != nullptr)
                    record.*field = (float) v;
                else
                    record.velocityShift = juce::jlimit (-64, 64, juce::roundToInt (v));
            });
    }
    // Keeps only the last word, as the column title already names the section: "Timing Randomness"
    // shows as "Randomness". The full name remains the control's lookup key. Labels are used
    // unchecked here because this panel holds nothing but knobs.
    for (const auto& c : controls.all())
        MappedControlHelpers::styleLabel (*c->label, c->name.fromLastOccurrenceOf (" ", false, false),
                                          juce::Colours::transparentBlack, 10.0f, true);
    const char* const sectionNames[] = {"Timing", "Velocity", "Length"};
    for (size_t i = 0; i < titles.size(); ++i)
    {
        MappedControlHelpers::styleLabel (titles[i], sectionNames[i], juce::Colours::white, 11.0f, true);
        addAndMakeVisible (titles[i]);
        addAndMakeVisible (previews[i]);
    }
    // Previews are refreshed before the report, so they already match the record when the listener
    // runs.
    controls.onEdited = [this] {
        updateSectionVisualizers();
        publish (*this, record);
    };
    onResetToDefaults = [this] { resetWith (*this); };
    onCollapsedChanged = [this] (bool) { resized(); };
    controls.nameParameters ({{"Timing Randomness", "timingAmount"}, {"Timing Shift", "timingShift"},
                              {"Velocity Randomness", "velocityAmount"}, {"Velocity Shift", "velocityShift"},
                              {"Length Randomness", "lengthAmount"}, {"Length Shift", "lengthShift"}});
    controls.setTooltips (
        {{"Timing Randomness", "Nudges each note off the grid by a random amount, so the part stops sounding machine-perfect."},
         {"Timing Shift", "Moves every note late by a fixed amount, for a laid-back feel."},
         {"Velocity Randomness", "Varies how hard each note is played at random, so repeated notes stop sounding identical."},
         {"Velocity Shift", "Shifts every note louder or softer by a fixed amount."},
         {"Length Randomness", "Varies how long each note is held at random."},
         {"Length Shift", "Lengthens every note by a fixed amount."}});
    styleMidiEffectKnobs (controls);
    setState (getDefaultState());
    setSize (270, 320);
}

void HumanizerMidiEffect::setState (const juce::var& state)
{
    // The record must be replaced before the pull, because the controls' getters read from it.
    record = HumanizerMidiState::fromVar (state);
    controls.pull();
    updateSectionVisualizers();
    repaint();
}

void HumanizerMidiEffect::updateSectionVisualizers()
{
    // Divided by the knobs' upper limits: a shift of 250 ms gives 0.25. Velocity shift is divided
    // by 127 instead, so its limits of -64 and 64 give about -0.5 and 0.5.
    previews[0].setValues (record.timingShift / 1000.0f, record.timingAmount / 1000.0f, record.seed);
    previews[1].setValues ((float) record.velocityShift / 127.0f, record.velocityAmount / 100.0f, record.seed);
    previews[2].setValues (record.lengthShift / 1000.0f, record.lengthAmount / 1000.0f, record.seed);
}

void HumanizerMidiEffect::updateEnabledStates()
{
    controls.applyRules (isSlotMuted(), collapsed);
    for (auto& preview : previews)
        preview.setMutedByPanel (isSlotMuted());
}

void HumanizerMidiEffect::setControlsVisible (bool shown)
{
    for (auto& title : titles)
        title.setVisible (shown);
    // A preview without bounds had no room in its column and stays hidden even when the panel is
    // expanded. The bounds must therefore be set before this is called.
    for (auto& preview : previews)
        preview.setVisible (shown && !preview.getBounds().isEmpty());
}

void HumanizerMidiEffect::resized()
{
    // Done ahead of the collapsed return, so that the controls follow the collapsed state as well.
    controls.applyRules (isSlotMuted(), collapsed);
    if (collapsed)
    {
        layoutCollapsedHeader();
        setControlsVisible (false);
        return;
    }
    // Three columns (timing, velocity, length); the third takes what division leaves.
    auto content = getContentBounds();
    layoutHeader (content);
    content.removeFromTop (std::min (10, content.getHeight()));
    content.removeFromBottom (std::min (10, content.getHeight()));
    // A content width of 250 gives columns of 83, 83 and 84.
    const int w = content.getWidth() / 3;
    for (int section = 0; section < 3; ++section)
        layoutSection (section, section < 2 ? content.removeFromLeft (w) : content);
    // Comes after the columns are laid out, since it reads the preview bounds they set.
    setControlsVisible (true);
}

// Works from the edges inward: the preview is cut from the bottom first, then the remaining
// controls are centred and stacked from the top. Very small columns give an empty area instead of
// a negative size.
void HumanizerMidiEffect::layoutSection (int section, juce::Rectangle<int> column)
{
    auto inner = juce::Rectangle<int> (column.getX() + 5, column.getY() + 6, column.getWidth() < 11 ? 0 : column.getWidth() - 10,
                                       column.getHeight() < 13 ? 0 : column.getHeight() - 12);
    // The preview only where the column has room beside the 227 px of controls.
    const int extra = std::min (inner.getHeight() - 235, 44);
    auto& preview = previews[(size_t) section];
    if (extra >= 16)
    {
        preview.setBounds (inner.removeFromBottom (extra));
        inner.removeFromBottom (std::min (8, inner.getHeight()));
    }
    else
        preview.setBounds ({});
    // Spare height is split above and below: 248 px left over moves the block down by 10.
    if (inner.getHeight() >= 228)
    {
        const int shift = std::min (inner.getHeight(), (inner.getHeight() - 227) / 2);
        inner.removeFromTop (shift);
    }
    // Each piece takes at most its size from the top; a short column cuts the block from the bottom.
    auto take = [&inner] (int height) { return inner.removeFromTop (std::min (height, inner.getHeight())); };
    titles[(size_t) section].setBounds (take (18));
    const auto& all = controls.all();
    for (size_t k = 0; k < 2; ++k)
    {
        take (k == 0 ? 15 : 14);
        const auto cell = take (90);
        // Relies on the order in which the constructor adds the knobs, randomness then shift for
        // each section: section 1 with k = 1 gives 3, Velocity Shift.
        const size_t i = (size_t) section * 2 + k;
        if (i < all.size())
            MappedControlHelpers::layoutLabelledControlCentred (cell, *all[i]->knob, *all[i]->label, 60, 14, 0);
    }
}

// Uses the same whole-number thirds as the columns, so the lines keep to their edges. Content
// starting at x = 10 with a width of 250 gives 93 and 176.
std::array<int, 2> HumanizerMidiEffect::dividerXs() const
{
    const auto content = getContentBounds();
    return {content.getX() + content.getWidth() / 3, content.getX() + 2 * (content.getWidth() / 3)};
}

void HumanizerMidiEffect::paint (juce::Graphics& g)
{
    paintBackground (g);
    if (collapsed)
        return;
    const auto content = getContentBounds();
    g.setColour (juce::Colour (0xff373737).withAlpha (0.7f));
    for (const int x : dividerXs())
        g.drawVerticalLine (x, (float)(content.getY() + 4), (float)(content.getBottom() - 4));
}

ScaleChordMidiEffect::ScaleChordMidiEffect()
{
    accentColour = juce::Colour (0xff7a55aa);
    juce::StringArray scales;
    // The list follows the table's order, because the chosen position is stored directly as
    // record.scale.
    for (const auto& sc : scaleChordScales)
        scales.add (sc.name);
    controls.addChoice ("Key", {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"},
                        [this] { return record.rootKey; }, [this] (double v) { record.rootKey = juce::jlimit (0, 11, (int) v); });
    controls.addChoice ("Scale", scales, [this] { return record.scale; },
                        [this] (double v) { record.scale = juce::jlimit (0, (int) scaleChordScales.size() - 1, (int) v); });
    // On: "One Finger" (mode 0); off: "Snap to Scale".
    controls.addInstrumentToggle ("One Finger", [this] { return record.mode == 0 ? 1.0 : 0.0; },
                                  [this] (double v) { record.mode = v >= 0.5 ? 0 : 1; });
    const auto oneFinger = [this] { return record.mode == 0; };
    auto& richness = controls.addKnob ("Richness", 0, 1, 0, {}, 2, [this] { return record.richness; },
                                       [this] (double v) { record.richness = (float) juce::jlimit (0.0, 1.0, v); });
    // Looked at whenever the rules are applied, so a change of mode needs
    // updateChordControlsEnabled to take effect.
    richness.enabledWhen = oneFinger;
    // A fraction without steps: two decimals are only what the box shows.
    richness.knob->setRange (0.0, 1.0, 0.0);
    richness.knob->setNumDecimalPlacesToDisplay (2);
    controls.addKnob ("Bass", 0, 2, 0, " oct", 0, [this] { return record.bassOctaves; },
                      [this] (double v) { record.bassOctaves = juce::jlimit (0, 2, (int) v); })
        .enabledWhen = oneFinger;
    controls.addKnob ("Strum", 0, 1000, 0, " ms", 0, [this] { return record.strumMs; },
                      [this] (double v) { record.strumMs = (float) v; })
        .enabledWhen = oneFinger;
    controls.addKnob ("Humanize", 0, 40, 0, " ms", 0, [this] { return record.humanizeMs; },
                      [this] (double v) { record.humanizeMs = (float) v; });
    // The rules come first because the edit may have been the mode switch, which greys or frees
    // three knobs and changes the button text.
    controls.onEdited = [this] {
        updateChordControlsEnabled();
        repaint (keyboardRect); // the root marks follow the key
        publish (*this, record);
    };
    onResetToDefaults = [this] { resetWith (*this); };
    onCollapsedChanged = [this] (bool) { resized(); };
    controls.nameParameters ({{"Richness", "richness"}, {"Bass", "bassOctaves"}, {"Strum", "strumMs"},
                              {"Humanize", "humanizeMs"}});
    controls.setTooltips (
        {{"Key", "The root note of the key the incoming notes are matched against."},
         {"Scale", "The scale the incoming notes are matched against."},
         {"One Finger", "Snap to Scale moves off-scale notes to the nearest note in the scale; One Finger builds a whole "
                        "chord from each single note."},
         {"Richness", "How many extra notes are added to each chord, from a plain triad to an extended voicing."},
         {"Bass", "Adds the root note this many octaves below the chord."},
         {"Strum", "Spreads the chord notes out in time, so it is strummed rather than struck at once."},
         {"Humanize", "Nudges the chord notes off the grid at random, so the chord sounds played rather than programmed."}});
    styleMidiEffectKnobs (controls);
    for (const auto& c : controls.all())
        if (c->label != nullptr)
            MappedControlHelpers::styleLabel (*c->label, c->label->getText(), juce::Colours::transparentBlack, 10.0f, true);
    // Loads the record and brings the button text in line with the mode before the first layout.
    setState (getDefaultState());
    setSize (340, 320);
}

void ScaleChordMidiEffect::setState (const juce::var& state)
{
    record = ScaleChordMidiState::fromVar (state);
    controls.pull();
    repaint();
    // Needed here too, since a loaded state can change the mode without any edit being reported.
    updateChordControlsEnabled();
}

void ScaleChordMidiEffect::updateEnabledStates() { updateChordControlsEnabled(); }

// Richness, Bass and Strum only have a say in One Finger mode.
void ScaleChordMidiEffect::updateChordControlsEnabled()
{
    controls.applyRules (isSlotMuted(), collapsed);
    // The mode switch names the mode it is in.
    if (auto* mode = controls.find ("One Finger"))
        mode->toggle->setButtonText (record.mode == 0 ? "One Finger" : "Snap to Scale");
}

void ScaleChordMidiEffect::resized()
{
    controls.applyRules (isSlotMuted(), collapsed);
    // Cleared first, so a collapsed or low panel leaves it empty and setNoteLevels asks for no
    // keyboard repaint.
    keyboardRect = {};
    if (collapsed)
    {
        layoutCollapsedHeader();
        return;
    }
    auto content = getContentBounds();
    layoutHeader (content);
    // The keyboard is taken from the bottom before the controls are placed, so they share only
    // what is left above it.
    if (content.getHeight() >= 105)
        keyboardRect = content.removeFromBottom (64);
    const int w = content.getWidth();
    const auto take = [&content] (int h) { return content.removeFromTop (juce::jlimit (0, content.getHeight(), h)); };
    take (4);
    auto block = take (38);
    // The key box takes a third of the width, at most 80 px, and the scale box the rest after a 6
    // px gap: a width of 300 gives 80 and 214.
    const int third = juce::jmin (w / 3, 80);
    const auto keyColumn = block.removeFromLeft (juce::jlimit (0, w, third));
    block.removeFromLeft (juce::jmin (6, block.getWidth()));
    const auto scaleColumn = block.withWidth (juce::jlimit (0, block.getWidth(), juce::jmin (w - third - 6, block.getWidth())));
    const std::pair<const char*, juce::Rectangle<int>> boxes[] = {{"Key", keyColumn}, {"Scale", scaleColumn}};
    for (auto [name, column] : boxes)
        if (auto* k = controls.find (name); k != nullptr && k->combo != nullptr)
        {
            if (k->label != nullptr)
                k->label->setBounds (column.removeFromTop (juce::jmin (14, column.getHeight())));
            column.removeFromTop (juce::jmin (2, column.getHeight()));
            k->combo->setBounds (column.removeFromTop (juce::jmin (22, column.getHeight())));
        }
    take (6);
    const auto modeRow = take (22);
    // Inset by 8 px on both sides: a width of 300 leaves 284. Below 9 px the button gets no width.
    if (auto* mode = controls.find ("One Finger"); mode != nullptr && mode->toggle != nullptr)
        mode->toggle->setBounds (modeRow.withX (modeRow.getX() + juce::jmin (8, w)).withWidth (w < 9 ? 0 : juce::jmax (0, w - 16)));
    // Two rows of 76 px with a 6-px gap, centred in what is left.
    if (content.getHeight() > 158)
        content.removeFromTop ((content.getHeight() - 158) / 2);
    const char* const grid[2][2] = {{"Richness", "Bass"}, {"Strum", "Humanize"}};
    for (int r = 0; r < 2; ++r)
    {
        if (r == 1)
            take (6);
        auto row = take (76);
        // A width of 300 gives two cells of 148 with 4 px between them; the right cell takes any
        // odd pixel.
        const auto left = row.removeFromLeft (juce::jlimit (0, w, (w - 4) / 2));
        row.removeFromLeft (juce::jmin (4, row.getWidth()));
        for (int i = 0; i < 2; ++i)
            if (auto* k = controls.find (grid[r][i]); k != nullptr && k->knob != nullptr && k->label != nullptr)
                MappedControlHelpers::layoutLabelledControlCentred (i == 0 ? left : row, *k->knob, *k->label, 60, 14, 2);
    }
}

void ScaleChordMidiEffect::setNoteLevels (const float* levels)
{
    if (levels == nullptr)
        return;
    const bool bypassed = isSlotMuted();
    bool changed = keyboard.setNoteLevels (levels, bypassed);
    // The shown range moves only while the slot is not bypassed, and after the levels are stored,
    // since it follows the lit notes. The call stands left of the || so that it runs even when the
    // levels have already changed.
    if (!bypassed)
        changed = updateKeyboardRange() || changed;
    if (changed && !collapsed && !keyboardRect.isEmpty())
        repaint (keyboardRect);
}

void ScaleChordMidiEffect::paint (juce::Graphics& g)
{
    paintBackground (g);
    if (!collapsed)
        paintKeyboard (g);
}

// The root marks come from the record's current key, and the octave offset is read on each paint,
// so a changed offset shows at the next repaint.
void ScaleChordMidiEffect::paintKeyboard (juce::Graphics& g)
{
    Virodad::paintScaleChordKeyboard (g, keyboardRect, keyboard, record.rootKey, ThemePalette::instance().accent.primary,
                                      Virodad::NoteNaming::getOctaveOffset());
}
