#include "widgets/MidiEffectPanels.h"

#include "theme/ThemePalette.h"
#include "widgets/NoteNaming.h"

namespace
{
template <typename Record> void publish (InternalMidiEffectComponent& panel, const Record& record)
{
    if (panel.onStateChanged)
        panel.onStateChanged (record.toVar());
}

void resetWith (InternalMidiEffectComponent& panel)
{
    panel.setState (panel.getDefaultState());
    if (panel.onStateChanged)
        panel.onStateChanged (panel.getState());
}
} // namespace

HumanizerMidiEffect::HumanizerMidiEffect() : InternalMidiEffectComponent ("Humanizer")
{
    struct Knob
    {
        const char* name;
        double min, max;
        const char* suffix;
        float HumanizerMidiState::*field;
    };
    for (const auto& k : {Knob{"Timing Randomness", 0, 1000, " ms", &HumanizerMidiState::timingAmount},
                          Knob{"Timing Shift", 0, 1000, " ms", &HumanizerMidiState::timingShift},
                          Knob{"Velocity Randomness", 0, 100, "%", &HumanizerMidiState::velocityAmount},
                          Knob{"Velocity Shift", -64, 64, "", nullptr},
                          Knob{"Length Randomness", 0, 1000, " ms", &HumanizerMidiState::lengthAmount},
                          Knob{"Length Shift", 0, 1000, " ms", &HumanizerMidiState::lengthShift}})
    {
        auto field = k.field;
        controls.addKnob (
            k.name, k.min, k.max, 0.0, k.suffix, 0,
            [this, field] { return field != nullptr ? (double) (record.*field) : (double) record.velocityShift; },
            [this, field] (double v) {
                if (field != nullptr)
                    record.*field = (float) v;
                else
                    record.velocityShift = juce::jlimit (-64, 64, (int) v);
            });
    }
    for (const auto& c : controls.all())
        c->label->setText (c->name.fromLastOccurrenceOf (" ", false, false), juce::dontSendNotification);
    controls.onEdited = [this] { publish (*this, record); };
    onResetToDefaults = [this] { resetWith (*this); };
    onCollapsedChanged = [this] (bool) { resized(); };
    controls.nameParameters ({{"Timing Randomness", "timingAmount"}, {"Timing Shift", "timingShift"},
                              {"Velocity Randomness", "velocityAmount"}, {"Velocity Shift", "velocityShift"},
                              {"Length Randomness", "lengthAmount"}, {"Length Shift", "lengthShift"}});
    setState (getDefaultState());
}

void HumanizerMidiEffect::setState (const juce::var& state)
{
    record = HumanizerMidiState::fromVar (state);
    controls.pull();
}

void HumanizerMidiEffect::updateEnabledStates() { controls.applyRules (isSlotMuted(), collapsed); }

void HumanizerMidiEffect::resized()
{
    controls.applyRules (isSlotMuted(), collapsed);
    if (collapsed)
        return;
    // Three columns (timing, velocity, length), amount over shift.
    auto content = getContentBounds().reduced (2, 4);
    const int w = content.getWidth() / 3;
    for (int section = 0; section < 3; ++section)
        layoutSection (section, {content.getX() + section * w, content.getY(), w, content.getHeight()});
}

void HumanizerMidiEffect::layoutSection (int section, juce::Rectangle<int> column)
{
    const auto& all = controls.all();
    for (size_t i = (size_t) section * 2; i < all.size() && i < (size_t) section * 2 + 2; ++i)
    {
        auto cell = i % 2 == 0 ? column.withTrimmedBottom (column.getHeight() - column.getHeight() / 2)
                               : column.withTrimmedTop (column.getHeight() / 2);
        all[i]->label->setBounds (cell.removeFromBottom (12));
        all[i]->knob->setBounds (cell.reduced (4, 0));
    }
}

std::array<int, 2> HumanizerMidiEffect::dividerXs() const
{
    const auto content = getContentBounds();
    return {content.getX() + content.getWidth() / 3, content.getX() + 2 * (content.getWidth() / 3)};
}

void HumanizerMidiEffect::paint (juce::Graphics& g)
{
    paintBasePanel (g);
    if (collapsed)
        return;
    const auto content = getContentBounds();
    g.setColour (juce::Colour (0xff373737).withAlpha (0.7f));
    for (const int x : dividerXs())
        g.drawVerticalLine (x, (float)(content.getY() + 4), (float)(content.getBottom() - 4));
}

ScaleChordMidiEffect::ScaleChordMidiEffect() : InternalMidiEffectComponent ("Scale & Chord")
{
    juce::StringArray scales;
    for (const auto& sc : scaleChordScales)
        scales.add (sc.name);
    controls.addChoice ("Key", {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"},
                        [this] { return record.rootKey; }, [this] (double v) { record.rootKey = juce::jlimit (0, 11, (int) v); });
    controls.addChoice ("Scale", scales, [this] { return record.scale; },
                        [this] (double v) { record.scale = juce::jlimit (0, (int) scaleChordScales.size() - 1, (int) v); });
    // On: "One Finger" (mode 0); off: "Snap to Scale".
    controls.addToggle ("One Finger", [this] { return record.mode == 0 ? 1.0 : 0.0; },
                        [this] (double v) { record.mode = v >= 0.5 ? 0 : 1; });
    const auto oneFinger = [this] { return record.mode == 0; };
    controls.addKnob ("Richness", 0, 100, 0, "%", 0, [this] { return record.richness * 100.0; },
                      [this] (double v) { record.richness = (float) (v / 100.0); })
        .enabledWhen = oneFinger;
    controls.addKnob ("Bass", 0, 2, 0, " oct", 0, [this] { return record.bassOctaves; },
                      [this] (double v) { record.bassOctaves = juce::jlimit (0, 2, (int) v); })
        .enabledWhen = oneFinger;
    controls.addKnob ("Strum", 0, 1000, 0, " ms", 0, [this] { return record.strumMs; },
                      [this] (double v) { record.strumMs = (float) v; })
        .enabledWhen = oneFinger;
    controls.addKnob ("Humanize", 0, 40, 0, " ms", 0, [this] { return record.humanizeMs; },
                      [this] (double v) { record.humanizeMs = (float) v; });
    controls.onEdited = [this] {
        updateChordControlsEnabled();
        repaint (keyboardRect); // the root marks follow the key
        publish (*this, record);
    };
    onResetToDefaults = [this] { resetWith (*this); };
    onCollapsedChanged = [this] (bool) { resized(); };
    controls.nameParameters ({{"Richness", "richness"}, {"Bass", "bassOctaves"}, {"Strum", "strumMs"},
                              {"Humanize", "humanizeMs"}});
    setState (getDefaultState());
}

void ScaleChordMidiEffect::setState (const juce::var& state)
{
    record = ScaleChordMidiState::fromVar (state);
    controls.pull();
    repaint();
    updateChordControlsEnabled();
}

void ScaleChordMidiEffect::updateEnabledStates() { updateChordControlsEnabled(); }

// Richness, Bass and Strum only have a say in One Finger mode.
void ScaleChordMidiEffect::updateChordControlsEnabled() { controls.applyRules (isSlotMuted(), collapsed); }

void ScaleChordMidiEffect::resized()
{
    controls.applyRules (isSlotMuted(), collapsed);
    keyboardRect = {};
    if (collapsed)
        return;
    auto content = getContentBounds();
    if (content.getHeight() >= 105)
        keyboardRect = content.removeFromBottom (64);
    auto boxes = content.removeFromLeft (content.getWidth() * 2 / 5);
    controls.layoutGrid (boxes.reduced (2), 1, 0, 22, EditorControls::Part::rowsOnly);
    controls.layoutGrid (content.reduced (2), 4, juce::jmin (62, content.getHeight()), 0, EditorControls::Part::knobsOnly);
}

void ScaleChordMidiEffect::setNoteLevels (const float* levels)
{
    if (levels == nullptr)
        return;
    if (keyboard.setNoteLevels (levels, isSlotMuted()) && !collapsed && !keyboardRect.isEmpty())
        repaint (keyboardRect);
}

void ScaleChordMidiEffect::paint (juce::Graphics& g)
{
    paintBasePanel (g);
    if (!collapsed)
        paintKeyboard (g);
}

void ScaleChordMidiEffect::paintKeyboard (juce::Graphics& g)
{
    Virodad::paintScaleChordKeyboard (g, keyboardRect, keyboard, record.rootKey, ThemePalette::instance().accent.primary,
                                      Virodad::NoteNaming::getOctaveOffset());
}
