/*
 * Builds the dialog content that asks how an audio clip is converted, and turns the controls into
 * a choice. The selected material drives everything: refreshRows shows the row of its path,
 * currentChoice reads the fields of that path, and convert checks that the path is available
 * before closing the window. Combo box ids are the enum values plus one, because JUCE keeps id 0
 * for "nothing selected", so values shift by one on the way in and out.
 */
#include "shell/ops/ClipToMidiOptionsContent.h"

#include "theme/ThemePalette.h"
#include "theme/Typefaces.h"
#include "widgets/DialogLayout.h"
#include "widgets/ThemedDialogStyles.h"

namespace Virodad
{
namespace
{
// The drums id directly follows the four note presets, so it also serves as the loop bound and
// upper clamp for material ids.
constexpr int drumsMaterial = 5;
constexpr int labelWidth = 80, rowHeight = 22;

juce::String helpLine (int materialId, int sensitivityId)
{
    static const char* const materials[] = {"Balanced defaults for chords and mixed material.",
                                            "Softer onsets and a mid/high range for voice and solo lines.",
                                            "Low range only, longer sustains - avoids octave-up errors.",
                                            "Crisp onsets and short notes for staccato and arpeggios."};
    static const char* const sensitivities[] = {"Fewer hits - rejects bleed on acoustic kits and full mixes.",
                                                "Balanced detection for most drum material.",
                                                "More hits - catches ghost notes on clean separated stems."};
    // Ids are clamped before they index the arrays, so an empty selection (id 0) reads the first
    // line instead of running off the front.
    if (materialId == drumsMaterial)
        return sensitivities[juce::jlimit (1, 3, sensitivityId) - 1];
    return materials[juce::jlimit (1, 4, materialId) - 1];
}
} // namespace

ClipToMidiOptionsContent::ClipToMidiOptionsContent (bool notesAvailable, bool drumsAvailable, bool drumKitAvailable,
                                                    bool lastWasDrums, ::AudioToMidi::DecodePreset lastPreset,
                                                    bool lastIncludePitchBends,
                                                    ::DrumAudioToMidi::SensitivityPreset lastSensitivity,
                                                    ::DrumAudioToMidi::DrumMidiTarget lastTarget)
    : available{notesAvailable, drumsAvailable, drumKitAvailable}
{
    materialLabel.setText ("Material:", juce::dontSendNotification);
    sensitivityLabel.setText ("Sensitivity:", juce::dontSendNotification);
    createLabel.setText ("Create:", juce::dontSendNotification);
    for (auto* l : {&materialLabel, &sensitivityLabel, &createLabel, &help})
    {
        ThemedDialog::styleLabel (*l, 0);
        addAndMakeVisible (*l);
    }
    help.setFont (smallUiFont().withHeight (11.0f));

    material.addItem ("General (piano, guitar, mixes)", 1);
    material.addItem ("Vocals & melodic leads", 2);
    material.addItem ("Bass", 3);
    material.addItem ("Fast & percussive", 4);
    material.addItem ("Drums (kick, snare, cymbals)", drumsMaterial);
    // Unavailable materials stay in the list but greyed out. Ids 1 to 4 share the notes path and
    // are switched together.
    for (int id = 1; id < drumsMaterial; ++id)
        material.setItemEnabled (id, available.notes);
    material.setItemEnabled (drumsMaterial, available.drums);
    material.setComponentID ("clipToMidiMaterial");

    sensitivity.addItem ("Low", 1);
    sensitivity.addItem ("Normal", 2);
    sensitivity.addItem ("High", 3);
    sensitivity.setComponentID ("clipToMidiSensitivity");

    create.addItem ("AnalogDrums track", 1);
    create.addItem ("Salamander Drumkit track", 2);
    create.addItem ("Empty track (General MIDI)", 3);
    create.setItemEnabled (2, available.drumKit);
    create.setComponentID ("clipToMidiCreate");

    // The remembered choice, kept inside what this build can do.
    const bool drums = (lastWasDrums && available.drums) || ! available.notes;
    // Preset bass has the value 2 and so selects id 3. When notes are unavailable drums is
    // selected even if it is unavailable too; convert then refuses the choice.
    material.setSelectedId (drums ? drumsMaterial : juce::jlimit (1, 4, (int) lastPreset + 1), juce::dontSendNotification);
    pitchBends.setToggleState (lastIncludePitchBends, juce::dontSendNotification);
    pitchBends.setComponentID ("clipToMidiPitchBends");
    sensitivity.setSelectedId (juce::jlimit (1, 3, (int) lastSensitivity + 1), juce::dontSendNotification);
    auto target = lastTarget;
    // A disabled item can still be selected from code, so a remembered kit that cannot be loaded
    // is replaced here.
    if (target == DrumAudioToMidi::DrumMidiTarget::SalamanderDrumkit && !available.drumKit)
        target = DrumAudioToMidi::DrumMidiTarget::AnalogDrums;
    create.setSelectedId (juce::jlimit (1, 3, (int) target + 1), juce::dontSendNotification);

    // The handlers are set after the initial selections, which send no notification, so the rows
    // are brought up to date by the explicit refreshRows call below.
    material.onChange = [this] { refreshRows(); };
    sensitivity.onChange = [this] { refreshRows(); };
    for (auto* c : {&material, &sensitivity, &create})
    {
        ThemedDialog::styleComboBox (*c);
        addAndMakeVisible (*c);
    }
    ThemedDialog::styleToggleButton (pitchBends);
    addAndMakeVisible (pitchBends);

    ThemedDialog::setupPrimaryButton (*this, convertButton, "Convert", "clipToMidiConvert", [this] { convert(); });
    ThemedDialog::setupSecondaryButton (*this, cancelButton, "Cancel", "clipToMidiCancel",
                                        [this]
                                        {
                                            // Cancel ends the modal state with 0 and convert with
                                            // 1, so the code that opened the window can tell them
                                            // apart. Outside a DialogWindow the button does
                                            // nothing.
                                            if (auto* w = findParentComponentOfClass<juce::DialogWindow>())
                                                w->exitModalState (0);
                                        });
    addAndMakeVisible (convertButton);
    addAndMakeVisible (cancelButton);
    refreshRows();
    setSize (400, 176);
}

ClipToMidiOptionsContent::Result ClipToMidiOptionsContent::currentChoice() const
{
    Result c;
    // With nothing selected the id 0 becomes 1, the general preset.
    const int id = juce::jlimit (1, drumsMaterial, material.getSelectedId());
    c.drums = id == drumsMaterial;
    // Only the chosen path's fields are filled; the others keep their defaults.
    if (c.drums)
    {
        c.sensitivity = (DrumAudioToMidi::SensitivityPreset) juce::jlimit (0, 2, sensitivity.getSelectedId() - 1);
        c.drumTarget = (DrumAudioToMidi::DrumMidiTarget) juce::jlimit (0, 2, create.getSelectedId() - 1);
    }
    else
    {
        c.decodePreset = (::AudioToMidi::DecodePreset) juce::jlimit (0, 3, id - 1);
        c.includePitchBends = pitchBends.getToggleState();
    }
    return c;
}

void ClipToMidiOptionsContent::convert()
{
    // The choice is read into a local while the controls still exist, because closing the window
    // may delete them.
    const auto choice = currentChoice();
    // An unavailable path leaves the window open and the button enabled, so another material can
    // be picked.
    if ((choice.drums && ! available.drums) || (! choice.drums && ! available.notes))
        return;
    // Disabled first, so a second click while the window closes cannot start the conversion twice.
    convertButton.setEnabled (false);
    // Closing may delete this content: the callback is kept first.
    auto callback = onConvert;
    if (auto* w = findParentComponentOfClass<juce::DialogWindow>())
        w->exitModalState (1);
    // From here on only locals are used; touching a member could reach a deleted object.
    if (callback)
        callback (choice);
}

void ClipToMidiOptionsContent::refreshRows()
{
    // Pitch bends belong to notes; sensitivity and the kit to drums. They share one row.
    const bool drums = material.getSelectedId() == drumsMaterial;
    pitchBends.setVisible (! drums);
    for (juce::Component* c : {(juce::Component*) &sensitivity, (juce::Component*) &sensitivityLabel,
                               (juce::Component*) &create, (juce::Component*) &createLabel})
        c->setVisible (drums);
    // Both ids are passed, since the help line follows the sensitivity when drums are selected;
    // that is why both combo boxes call this method.
    help.setText (helpLine (material.getSelectedId(), sensitivity.getSelectedId()), juce::dontSendNotification);
}

void ClipToMidiOptionsContent::parentHierarchyChanged()
{
    // JUCE may call this several times while the window is put together. The flag is set at the
    // first call where the content is showing, so the focus is claimed for one opening and not
    // taken back from the user later.
    if (convertFocused || ! isShowing())
        return;
    convertFocused = true;
    focusConvert();
    // Once more after the window has appeared: its own first focus comes later.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<ClipToMidiOptionsContent> (this)]
                                     {
                                         // The message may arrive after the dialog was closed and
                                         // deleted; the SafePointer is null then.
                                         if (safe != nullptr)
                                             safe->focusConvert();
                                     });
}

void ClipToMidiOptionsContent::focusConvert()
{
    // A component that is not on screen cannot take the keyboard focus.
    if (convertButton.isShowing())
        convertButton.grabKeyboardFocus();
}

void ClipToMidiOptionsContent::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::instance().dialog.background);
}

void ClipToMidiOptionsContent::resized()
{
    auto area = getLocalBounds().reduced (16);
    // The button row is taken out first, so the option rows share what is left.
    area = ThemedDialog::layoutButtonRow (area, convertButton, &cancelButton);
    const auto row = [&area] (int gapAfter)
    {
        // Heights are capped at what remains, so a small window squeezes the lower rows instead of
        // placing them outside. At 400 x 176 the four rows and their gaps need 110 of the 144
        // pixels inside the margins.
        auto r = area.removeFromTop (std::min (rowHeight, area.getHeight()));
        area.removeFromTop (std::min (gapAfter, area.getHeight()));
        return r;
    };
    auto top = row (2);
    materialLabel.setBounds (top.removeFromLeft (labelWidth));
    material.setBounds (top);
    help.setBounds (row (12));
    auto shared = row (8);
    // The toggle gets the whole row before the label is cut from it; the two overlap, and
    // refreshRows shows one or the other.
    pitchBends.setBounds (shared);
    sensitivityLabel.setBounds (shared.removeFromLeft (labelWidth));
    sensitivity.setBounds (shared);
    auto last = row (0);
    createLabel.setBounds (last.removeFromLeft (labelWidth));
    create.setBounds (last);
}
} // namespace Virodad
