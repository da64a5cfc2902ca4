/*
 * Converts typing-keyboard settings to and from menu item ids and builds the small pop-up that
 * edits them. The constructor fills the three choosers and selects the values it was given, and
 * only then attaches the change handlers. From there a user's choice goes from the box's item id
 * back to a plain value and out through the matching public callback. The id conversions are free
 * functions that keep no state, so a menu handler can use them without a pop-up.
 */
#include "shell/KbSettingsPopup.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedDialogLookAndFeel.h"

namespace Virodad
{
// The three id blocks do not meet: transpose covers 910 to 934, velocity 981 to 992 for 10 to 120,
// and octave 1200 to 1206. A new setting needs a block of its own, or the ids become ambiguous.
int kbSettingsMenuItem (KbSetting setting, int value)
{
    switch (setting)
    {
        case KbSetting::octave: return 1200 + juce::jlimit (0, 6, value);
        case KbSetting::transpose: return 922 + juce::jlimit (-12, 12, value);
        case KbSetting::velocity: break;
    }
    // Integer division drops the units: 95 gives 980 + 9 = 989, which reads back as 90.
    return 980 + value / 10;
}

// The caller must already know which setting the id belongs to; a foreign id is not rejected but
// clamped into the range. For transpose, 925 gives 3 and 1200 gives 12.
int kbSettingFromMenuItem (KbSetting setting, int itemId)
{
    switch (setting)
    {
        case KbSetting::octave: return juce::jlimit (0, 6, itemId - 1200);
        case KbSetting::transpose: return juce::jlimit (-12, 12, itemId - 922);
        case KbSetting::velocity: break;
    }
    return juce::jlimit (10, 120, (itemId - 980) * 10);
}

juce::String kbTransposeText (int semitones)
{
    // The number brings its own minus sign, so only positive values get a prefix.
    return semitones == 0 ? juce::String ("Off") : (semitones > 0 ? "+" : "") + juce::String (semitones);
}

KbSettingsPopup::KbSettingsPopup (int octave, int transpose, int velocity)
{
    auto& look = ThemedDialog::getLookAndFeel();
    const auto& palette = ThemePalette::instance();
    heading.setText ("Keyboard piano settings", juce::dontSendNotification);
    heading.setFont (juce::Font (14.0f));
    heading.setColour (juce::Label::textColourId, palette.text.bright);
    heading.setJustificationType (juce::Justification::centredLeft);
    heading.setLookAndFeel (&look);
    addAndMakeVisible (heading);

    const struct
    {
        const char* name;
        const char* tooltip;
    } specs[] = {{"Octave", "Which octave the typing-keyboard piano plays in."},
                 {"Transpose", "Shifts every typed note by this many semitones."},
                 {"Velocity", "How hard typed notes are played, from 10 (soft) to 120 (hard)."}};
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto& row = rows[i];
        row.label.setText (specs[i].name, juce::dontSendNotification);
        row.label.setFont (juce::Font (13.0f));
        row.label.setColour (juce::Label::textColourId, palette.text.label);
        row.label.setJustificationType (juce::Justification::centredLeft);
        row.label.setLookAndFeel (&look);
        row.box.setTooltip (specs[i].tooltip);
        row.box.setTitle (specs[i].name);
        row.box.setLookAndFeel (&look);
        addAndMakeVisible (row.label);
        addAndMakeVisible (row.box);
    }
    // A combo box uses id 0 for "nothing selected", so each list shifts its values to start at 1:
    // octave 0 is id 1, transposition -12 is id 1 and 0 is id 13, velocity 10 is id 1. The
    // handlers below undo the same shifts, so both sides must change together.
    auto& octaves = rows[0].box;
    for (int o = 0; o <= 6; ++o)
        octaves.addItem (juce::String (o), o + 1);
    auto& shifts = rows[1].box;
    for (int t = -12; t <= 12; ++t)
        shifts.addItem (kbTransposeText (t), t + 13);
    auto& velocities = rows[2].box;
    for (int v = 10; v <= 120; v += 10)
        velocities.addItem (juce::String (v), v / 10);
    octaves.setSelectedId (juce::jlimit (0, 6, octave) + 1, juce::dontSendNotification);
    shifts.setSelectedId (juce::jlimit (-12, 12, transpose) + 13, juce::dontSendNotification);
    // Velocities between the steps round down and the ends are held: 64 selects "60", 127 selects
    // "120", and anything below 10 selects "10".
    velocities.setSelectedId (velocity > 9 ? std::min (velocity, 120) / 10 : 1, juce::dontSendNotification);

    const auto report = [] (const std::function<void (int)>& callback, int value)
    {
        if (callback)
            callback (value);
    };
    // The callback members are looked up when a change happens, so the owner can set them after
    // construction, and an unset one is skipped.
    octaves.onChange = [this, report] { report (onOctaveChanged, rows[0].box.getSelectedId() - 1); };
    shifts.onChange = [this, report] { report (onTransposeChanged, rows[1].box.getSelectedId() - 13); };
    velocities.onChange = [this, report] { report (onVelocityChanged, rows[2].box.getSelectedId() * 10); };
    // Setting the size runs resized(), so the rows must be filled in by now. The 120 pixels inside
    // the margins hold 18 + 6 for the heading and 26 + 8 + 26 + 8 + 26 for the rows, 118 in all.
    setSize (210, 140);
}

KbSettingsPopup::~KbSettingsPopup()
{
    // The look is shared and not owned here, so every child that was given it lets go before it is
    // destroyed.
    heading.setLookAndFeel (nullptr);
    for (auto& row : rows)
    {
        row.box.onChange = nullptr;
        row.box.setLookAndFeel (nullptr);
        row.label.setLookAndFeel (nullptr);
    }
}

void KbSettingsPopup::resized()
{
    // Each strip takes at most what is left, so in too small a pop-up the lower rows shrink to
    // nothing instead of overlapping.
    auto area = getLocalBounds().reduced (12, 10);
    heading.setBounds (area.removeFromTop (std::min (18, area.getHeight())));
    area.removeFromTop (std::min (6, area.getHeight()));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (i > 0)
            area.removeFromTop (std::min (8, area.getHeight()));
        auto line = area.removeFromTop (std::min (26, area.getHeight()));
        rows[i].label.setBounds (line.removeFromLeft (std::min (78, line.getWidth())));
        rows[i].box.setBounds (line);
    }
}

void KbSettingsPopup::paint (juce::Graphics& g) { g.fillAll (ThemePalette::instance().dialog.background); }
} // namespace Virodad
