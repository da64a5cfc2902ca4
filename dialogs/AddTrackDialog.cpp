/*
 * Builds the add-track form and turns its state into one config when OK is pressed. Two values
 * steer it, mode (0 Manual, 1 Preset) and trackType (an index into the tile table); a change to
 * either passes through relayout, which shows, places and repaints what belongs to it. The preset
 * list is filtered by track type and search text, and a chosen preset writes the name and info
 * text. Until the user types a name, the form keeps supplying one, and its own writes are guarded
 * so that they do not count as typing. finish collects the fields, ends the modal state and only
 * then calls onOk.
 */
#include "dialogs/AddTrackDialog.h"

#include "widgets/ColourSwatch.h"

#include "resources/BinaryData.h"
#include "platform/ResourceFolders.h"
#include "theme/SharedColours.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedDialog.h"

namespace
{
// One row for each tile, painted across the top of the dialog. The anchor is the word tutorial
// paths use and presetType the word saved presets carry, which may differ from the label: Audio is
// stored as "sample" and Drums as "beats".
struct TrackTypeInfo
{
    const char* label;
    const char* anchor;
    const char* icon;
    const char* defaultName;
    const char* presetType;
};

// The position in this table is the track type number used throughout: 0 Instrument, 1 Audio, 2
// Drums, 3 Bus. Moving a row would change what the bare numbers in updateVisibility, resized and
// finish mean.
constexpr TrackTypeInfo trackTypes[4]{{"Instrument", "instrument", "pianoroll.png", "New Instrument", "instrument"},
                                      {"Audio", "audio", "sample.png", "New Audio", "sample"},
                                      {"Drums", "drums", "beats.png", "New Drums", "beats"},
                                      {"Bus", "bus", "bus.png", "New Bus", "bus"}};

namespace Colours = AddTrackDialogColours;

juce::Colour accent() { return ThemePalette::instance().accent.primary; }

// A preset counts as chosen only while its file is still on disk, since the list was handed over
// when the dialog opened and a file may vanish meanwhile.
bool presetFileExists (const AddTrackDialog::PresetEntry* entry)
{
    return entry != nullptr && entry->file.existsAsFile();
}
} // namespace

namespace Virodad
{
std::vector<juce::Colour> buildTrackColourSwatches (const std::vector<juce::Colour>& palette)
{
    // The same swatches every colour chooser of the program offers.
    return standardSwatchColours (palette);
}

juce::File findIconResourcesFolder()
{
    return Platform::findResourcesFolderHolding ("icons");
}

juce::Image loadDialogIcon (const juce::String& fileName)
{
    // The embedded picture comes first; a loose file beside the program is the fallback.
    int size = 0;
    // Embedded resources are named with an underscore for the dot, so "bus.png" is looked up as
    // "bus_png". Data that does not decode to a valid image falls through to the loose file.
    if (const auto* data = BinaryData::getBinaryResource (fileName.replaceCharacter ('.', '_').toRawUTF8(), size);
        data != nullptr && size > 0)
        if (auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size); image.isValid())
            return image;
    const auto file = findIconResourcesFolder().getChildFile ("icons").getChildFile (fileName);
    // A null image is a normal result: paint checks each icon and leaves out one that is not
    // valid.
    return file.existsAsFile() ? juce::ImageFileFormat::loadFrom (file) : juce::Image();
}
} // namespace Virodad

AddTrackDialog::AddTrackDialog (const std::vector<juce::Colour>& paletteIn, int defaultColourIndex,
                                std::vector<OutputSelectorList::Option> outputOptions, std::vector<InputOption> inputs,
                                InstrumentPicker picker, std::vector<PresetEntry> presetEntries)
    : palette (paletteIn), inputOptions (std::move (inputs)), presets (std::move (presetEntries)),
      instrumentPicker (std::move (picker))
{
    setComponentID ("AddTrackDialog");
    setName ("AddTrackDialog");
    setTitle ("AddTrackDialog");
    if (!palette.empty())
    {
        const int n = (int) palette.size();
        // Wraps any index into the palette, negative ones included, because C++ keeps the sign in
        // %. With 8 colours, 10 gives 2, and -1 gives (-1 + 8) % 8 = 7. The check for an empty
        // palette above prevents a division by zero.
        colourIndex = ((defaultColourIndex % n) + n) % n;
        currentColour = palette[(size_t) colourIndex];
    }
    for (int i = 0; i < 4; ++i)
        icons[(size_t) i] = Virodad::loadDialogIcon (trackTypes[i].icon);

    // Group 2 ties Manual and Preset together, group 1 ties Mono and Stereo. The groups need
    // different numbers because all four buttons share this dialog as parent, and a shared number
    // would make them switch each other off.
    styleToggleTextButton (manualButton, 2);
    manualButton.setToggleState (true, juce::dontSendNotification);
    manualButton.setTooltip (TRANS ("Build the track yourself - pick its instrument, input and routing."));
    manualButton.onClick = [this] { setMode (0); };
    styleToggleTextButton (presetButton, 2);
    presetButton.setTooltip (TRANS ("Start from a saved track preset - its instrument and effects come with it."));
    presetButton.onClick = [this] { setMode (1); };
    addAndMakeVisible (manualButton);
    addAndMakeVisible (presetButton);

    addLabel (nameLabel, TRANS ("Name"));
    styleField (nameEditor);
    nameEditor.setText ("New Track", false);
    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.setTooltip (TRANS ("What the new track is called. Left alone, it follows the instrument or preset you pick."));
    nameEditor.onTextChange = [this]
    {
        // Marks the name as the user's own, after which tiles and presets no longer replace it.
        // The flag keeps out the writes made by writeNameGuarded.
        if (!writingName)
            nameEdited = true;
    };
    addAndMakeVisible (nameEditor);

    addLabel (colourLabel, TRANS ("Color"));
    // Created on the heap here, so it must exist before the first setSize: resized and
    // paintOverChildren use it without a null check.
    colourButton = std::make_unique<ColorPickerButton> (Virodad::buildTrackColourSwatches (palette), true, 6);
    colourButton->setColour (currentColour);
    colourButton->onColourChosen = [this] (int, juce::Colour c) { chooseColour (c); };
    addAndMakeVisible (*colourButton);
    autoColour.setLookAndFeel (&Virodad::ThemedDialog::getLookAndFeel());
    autoColour.setClickingTogglesState (true);
    autoColour.setToggleState (true, juce::dontSendNotification);
    autoColour.setColour (juce::ToggleButton::textColourId, Colours::text);
    autoColour.setTooltip (TRANS ("Let Virodad pick the next colour in the palette instead of choosing one."));
    autoColour.onClick = [this]
    {
        // Turning Auto back on returns to the palette colour the dialog opened with. Turning it
        // off keeps the current colour but makes it count as a custom one in finish.
        if (autoColour.getToggleState() && !palette.empty())
        {
            currentColour = palette[(size_t) colourIndex];
            colourButton->setColour (currentColour);
        }
        // The "A" over the swatch is painted by the dialog, not by the button, so the dialog has
        // to be redrawn when the toggle changes.
        repaint();
    };
    addAndMakeVisible (autoColour);

    styleToggleTextButton (monoButton, 1);
    monoButton.setTooltip (TRANS ("Record one channel - the right choice for a single mic or instrument."));
    monoButton.onClick = [this] { setStereo (false); };
    styleToggleTextButton (stereoButton, 1);
    stereoButton.setToggleState (true, juce::dontSendNotification);
    stereoButton.setTooltip (TRANS ("Record a channel pair - for keyboards, stereo mics and line inputs."));
    stereoButton.onClick = [this] { setStereo (true); };
    addAndMakeVisible (monoButton);
    addAndMakeVisible (stereoButton);

    addLabel (inputLabel, TRANS ("Input"));
    inputCombo.setTooltip (TRANS ("Which hardware input this track records from."));
    Virodad::ThemedDialog::styleComboBox (inputCombo);
    addAndMakeVisible (inputCombo);
    // Fills the list for the first time. No entry is selected yet, so the choice lands on "Auto".
    refreshInputChoices();

    addLabel (instrumentLabel, TRANS ("Instrument"));
    instrumentButton.setButtonText (TRANS ("(None)"));
    instrumentButton.setColour (juce::TextButton::buttonColourId, Colours::field);
    instrumentButton.setColour (juce::TextButton::buttonOnColourId, Colours::field);
    instrumentButton.setColour (juce::TextButton::textColourOffId, Colours::dimText);
    instrumentButton.setTooltip (TRANS ("Choose the instrument this track plays - you can change it later in the rack."));
    instrumentButton.onClick = [this] { showInstrumentPicker(); };
    addAndMakeVisible (instrumentButton);

    addLabel (midiLabel, TRANS ("MIDI In"));
    midiButton.setButtonText (TRANS ("Any device"));
    midiButton.setColour (juce::TextButton::buttonColourId, Colours::field);
    midiButton.setColour (juce::TextButton::textColourOffId, Colours::text);
    midiButton.setTooltip (TRANS ("Restrict this track to one MIDI device and channel, or leave it open to all of them."));
    midiButton.onClick = [this] { showMidiInputMenu(); };
    addAndMakeVisible (midiButton);

    addLabel (outputLabel, TRANS ("Output"));
    outputs.setOptions (std::move (outputOptions));
    outputs.onChange = [this] { outputsEdited = true; };
    addAndMakeVisible (outputs);

    addLabel (searchLabel, TRANS ("Search"));
    styleField (searchEditor);
    searchEditor.setTooltip (TRANS ("Filter the preset list by name."));
    searchEditor.onTextChange = [this] { refreshPresetList (false); };
    addAndMakeVisible (searchEditor);

    addLabel (presetLabel, TRANS ("Preset"));
    presetCombo.setTooltip (TRANS ("The track preset to build from - it carries its own instrument, effects and mix settings."));
    Virodad::ThemedDialog::styleComboBox (presetCombo);
    presetCombo.onChange = [this] { presetSelectionChanged(); };
    addAndMakeVisible (presetCombo);

    presetInfoLabel.setFont (juce::Font (10.0f));
    presetInfoLabel.setColour (juce::Label::textColourId, Colours::text);
    presetInfoLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (presetInfoLabel);

    // Selects the first matching preset in advance, so that switching to Preset mode finds one
    // already chosen.
    refreshPresetList (true);

    // OK in the accent style, Cancel neutral (the kit's primary style is its accent one).
    Virodad::ThemedDialog::setupPrimaryButton (*this, okButton, TRANS ("OK"), "AddTrackOkButton",
                                               [this] { finish (true); });
    Virodad::ThemedDialog::setupSecondaryButton (*this, cancelButton, TRANS ("Cancel"), "AddTrackCancelButton",
                                                 [this] { finish (false); });
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);

    updateVisibility();
    // Has to come after refreshPresetList: choosing the first preset there has just written that
    // preset's name, and the form opens in Manual mode, where the track type's default name
    // belongs.
    applyDefaultName();
    setSize (width, height);
    resized();
}

AddTrackDialog::~AddTrackDialog()
{
    // The look-and-feel was set by hand and belongs to ThemedDialog, so the toggle lets go of it
    // before it is destroyed.
    autoColour.setLookAndFeel (nullptr);
}

juce::String AddTrackDialog::defaultTrackName (int type)
{
    return type >= 0 && type < 4 ? juce::String (trackTypes[type].defaultName) : juce::String ("New Track");
}

int AddTrackDialog::trackTypeFromPresetType (const juce::String& text)
{
    // Letter case is ignored, so "Beats" gives 2. An unknown word gives -1, which
    // refreshPresetList takes as fitting every track type.
    for (int i = 0; i < 4; ++i)
        if (text.equalsIgnoreCase (trackTypes[i].presetType))
            return i;
    return -1;
}

void AddTrackDialog::styleToggleTextButton (juce::TextButton& button, int radioGroup)
{
    button.setRadioGroupId (radioGroup);
    button.setClickingTogglesState (true);
    button.setColour (juce::TextButton::buttonColourId, Colours::control);
    button.setColour (juce::TextButton::buttonOnColourId, accent().withMultipliedBrightness (0.45f));
    button.setColour (juce::TextButton::textColourOffId, Colours::dimText);
    button.setColour (juce::TextButton::textColourOnId, Colours::brightText);
}

void AddTrackDialog::styleField (juce::TextEditor& editor)
{
    editor.setFont (juce::Font (13.0f));
    editor.setColour (juce::TextEditor::backgroundColourId, Colours::field);
    editor.setColour (juce::TextEditor::outlineColourId, Colours::outline);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, accent());
    editor.setColour (juce::TextEditor::textColourId, Colours::text);
}

void AddTrackDialog::addLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (11.0f));
    label.setColour (juce::Label::textColourId, Colours::mutedText);
    addAndMakeVisible (label);
}

void AddTrackDialog::setMode (int newMode)
{
    // Any value other than 1 is taken as Manual, so mode never holds a number the rest of the form
    // does not know.
    mode = newMode == 1 ? 1 : 0;
    if (mode == 1)
    {
        refreshPresetList (false);
        if (!presetFileExists (selectedPreset()))
            nameEdited = false;
    }
    // A click has already flipped the buttons; setting them again without a notice keeps them
    // right when the mode is changed from code.
    manualButton.setToggleState (mode == 0, juce::dontSendNotification);
    presetButton.setToggleState (mode == 1, juce::dontSendNotification);
    relayout();
}

void AddTrackDialog::pickTile (int type)
{
    type = juce::jlimit (0, 3, type);
    // Clicking the current tile again changes nothing, so the preset choice and the name stay as
    // they are.
    if (type == trackType)
        return;
    trackType = type;
    if (mode == 1)
        refreshPresetList (false);
    else if (!nameEdited)
        applyDefaultName();
    relayout();
}

void AddTrackDialog::setStereo (bool on)
{
    stereo = on;
    monoButton.setToggleState (!on, juce::dontSendNotification);
    stereoButton.setToggleState (on, juce::dontSendNotification);
    // Pairs and single channels are different entries, so the input list has to be rebuilt with
    // each switch.
    refreshInputChoices();
}

void AddTrackDialog::setInstrumentSelection (const InstrumentSelectorSelection& selection)
{
    instrument = selection;
    // Kind 0 means no instrument: the button then shows "(None)" in the dim colour and the
    // selection's own name is not used.
    instrumentButton.setButtonText (selection.kind == 0 ? TRANS ("(None)") : selection.name);
    instrumentButton.setColour (juce::TextButton::textColourOffId,
                                selection.kind == 0 ? Colours::dimText : Colours::text);
}

void AddTrackDialog::setMidiInputs (Virodad::MidiDeviceFilters filters)
{
    midiInputs = std::move (filters);
    midiButton.setButtonText (Virodad::describeMidiInputFilters (midiInputs));
}

void AddTrackDialog::chooseColour (juce::Colour colour)
{
    currentColour = colour;
    colourButton->setColour (colour);
    // Picking a colour by hand ends automatic choice. No notice is sent, so the toggle's own
    // onClick does not run and cannot put the palette colour back.
    autoColour.setToggleState (false, juce::dontSendNotification);
    repaint();
}

void AddTrackDialog::relayout()
{
    updateVisibility();
    setSize (width, height);
    // setSize calls resized only when the size really changes. The size is the same here after a
    // tile or mode switch, yet the rows must move, so the layout is run by hand.
    resized();
    repaint();
}

void AddTrackDialog::showInstrumentPicker()
{
    if (!instrumentPicker)
        return;
    // The choice may arrive after the dialog has been closed and deleted. The weak reference is
    // then null and the selection is dropped; a captured this would dangle.
    instrumentPicker (instrumentButton.getScreenBounds(),
                      [safe = juce::WeakReference<AddTrackDialog> (this)] (const InstrumentSelectorSelection& selection)
                      {
                          if (auto* dialog = safe.get())
                              dialog->setInstrumentSelection (selection);
                      });
}

void AddTrackDialog::showMidiInputMenu()
{
    // The menu answers later as well, so it gets the same weak reference. It starts from the
    // current filters.
    Virodad::showMidiInputMenuAsync (midiInputs, juce::PopupMenu::Options().withTargetComponent (&midiButton),
                                     [safe = juce::WeakReference<AddTrackDialog> (this)] (Virodad::MidiDeviceFilters f)
                                     {
                                         if (auto* dialog = safe.get())
                                             dialog->setMidiInputs (std::move (f));
                                     });
}

void AddTrackDialog::writeNameGuarded (const juce::String& text)
{
    // The editor tells of changes later, from the message loop: writing
    // without a notice keeps the dialog's own writes from counting as typing.
    const juce::ScopedValueSetter<bool> guard (writingName, true);
    nameEditor.setText (text, false);
}

void AddTrackDialog::applyDefaultName()
{
    writeNameGuarded (defaultTrackName (trackType));
}

void AddTrackDialog::updateVisibility()
{
    // Decides which rows show. Instrument tracks get the instrument and MIDI rows, Drums only
    // MIDI, Audio the channel and input rows, and Bus none of these. Name, colour and output rows
    // are not touched, so they stay visible in both modes.
    const bool manual = mode == 0;
    const bool audio = manual && trackType == 1;
    for (juce::Component* c : {(juce::Component*) &monoButton, (juce::Component*) &stereoButton,
                               (juce::Component*) &inputLabel, (juce::Component*) &inputCombo})
        c->setVisible (audio);
    instrumentLabel.setVisible (manual && trackType == 0);
    instrumentButton.setVisible (manual && trackType == 0);
    midiLabel.setVisible (manual && (trackType == 0 || trackType == 2));
    midiButton.setVisible (manual && (trackType == 0 || trackType == 2));
    for (juce::Component* c : {(juce::Component*) &searchLabel, (juce::Component*) &searchEditor,
                               (juce::Component*) &presetLabel, (juce::Component*) &presetCombo,
                               (juce::Component*) &presetInfoLabel})
        c->setVisible (!manual);
}

void AddTrackDialog::refreshInputChoices()
{
    // The id is kept across the rebuild because clearing the combo loses the selection. It is
    // looked up again at the end.
    const int remembered = inputCombo.getSelectedId();
    inputCombo.clear (juce::dontSendNotification);
    inputCombo.addItem (TRANS ("Auto"), 1);
    const int n = (int) inputOptions.size();
    for (int i = 0; i < n; ++i)
    {
        const auto& in = inputOptions[(size_t) i];
        // Channels are paired in list order. With channels 0, 1 and 2 the list reads "In 1/2" and
        // then "In 3" alone, since the last one has no partner. The texts count from 1, the
        // channels from 0.
        if (stereo && i + 1 < n)
        {
            const auto& next = inputOptions[(size_t) i + 1];
            // The item id is the first channel plus 2: combo ids cannot be 0, and 1 is taken by
            // "Auto". finish subtracts the 2 again, so both places must change together.
            inputCombo.addItem ("In " + juce::String (in.channel + 1) + "/" + juce::String (next.channel + 1) + " ("
                                    + in.label + " / " + next.label + ")",
                                in.channel + 2);
            // Skips the partner just used; the loop's own step then moves on to the next pair.
            ++i;
            continue;
        }
        inputCombo.addItem ("In " + juce::String (in.channel + 1) + " (" + in.label + ")", in.channel + 2);
    }
    bool found = false;
    for (int i = 0; i < inputCombo.getNumItems(); ++i)
        found = found || inputCombo.getItemId (i) == remembered;
    // An input survives the switch only if its id exists in the new list. Mono channel 2 has id 4
    // and becomes the pair 3/4, while mono channel 1 has id 3, which no pair starting at channel 0
    // has, so the choice falls back to "Auto".
    inputCombo.setSelectedId (found ? remembered : 1, juce::dontSendNotification);
}

void AddTrackDialog::refreshPresetList (bool selectFirst)
{
    // Read before anything is cleared, because selectedPreset needs both the combo's id and the
    // old shownPresets. The file is remembered instead of the id, as ids are given out anew with
    // each filtering.
    const auto* before = selectedPreset();
    const auto rememberedFile = before != nullptr ? before->file : juce::File();
    shownPresets.clear();
    presetCombo.clear (juce::dontSendNotification);
    const auto query = searchEditor.getText().trim().toLowerCase();
    int rememberedId = 0;
    for (int i = 0; i < (int) presets.size(); ++i)
    {
        const auto& p = presets[(size_t) i];
        const int type = trackTypeFromPresetType (p.trackType);
        // Presets of another track type are left out, but one whose type is unknown (-1) is listed
        // under every tile.
        if (type >= 0 && type != trackType)
            continue;
        // Name, folder, description and tags are joined into one lower-case text, so the search
        // finds a word in any of them regardless of case.
        const auto text = (p.name + " " + p.folder + " " + p.description + " " + p.tags.joinIntoString (" "))
                              .toLowerCase();
        if (query.isNotEmpty() && !text.contains (query))
            continue;
        shownPresets.push_back (i);
        // Ids run from 1 in the order shown, and shownPresets maps them back. If only presets 2
        // and 5 pass the filter, they get ids 1 and 2, and id 2 leads to shownPresets[1], which is
        // 5.
        const int id = (int) shownPresets.size();
        // A combo item needs a text: a nameless entry shows its file name.
        const auto shown = p.name.isNotEmpty() ? p.name : p.file.getFileNameWithoutExtension();
        presetCombo.addItem (p.folder.isEmpty() ? shown : shown + "  [" + p.folder + "]", id);
        if (rememberedFile != juce::File() && p.file == rememberedFile)
            rememberedId = id;
    }
    // The earlier choice wins if it is still listed and its file still exists. Otherwise the first
    // entry is taken only when asked for, so typing a search never picks a preset the user did not
    // choose.
    if (rememberedId > 0 && rememberedFile.existsAsFile())
        presetCombo.setSelectedId (rememberedId, juce::dontSendNotification);
    else if (selectFirst && !shownPresets.empty())
        presetCombo.setSelectedId (1, juce::dontSendNotification);
    // The combo was changed without notices, so its handler is called by hand to bring name and
    // info text up to date.
    presetSelectionChanged();
}

// The pointer leads into presets, not to a copy, so it holds only as long as that vector is left
// unchanged. With nothing selected the combo reports id 0, and the result is null.
const AddTrackDialog::PresetEntry* AddTrackDialog::selectedPreset() const
{
    const int id = presetCombo.getSelectedId();
    if (id < 1 || id > (int) shownPresets.size())
        return nullptr;
    return &presets[(size_t) shownPresets[(size_t) id - 1]];
}

void AddTrackDialog::presetSelectionChanged()
{
    const auto* preset = selectedPreset();
    if (!presetFileExists (preset))
    {
        presetInfoLabel.setText (TRANS ("No preset selected for ") + TRANS (trackTypes[trackType].label) + ".",
                                 juce::dontSendNotification);
        // Leaves here without touching the name or the track type, so the form keeps what it had
        // when nothing usable is selected.
        return;
    }
    if (const int type = trackTypeFromPresetType (preset->trackType); type >= 0)
        trackType = type;
    // A typed name is kept. Otherwise the preset's name is used, or the track type's default when
    // the preset has none.
    if (!nameEdited)
        writeNameGuarded (preset->name.isNotEmpty() ? preset->name : defaultTrackName (trackType));
    auto info = TRANS (trackTypes[trackType].label);
    if (preset->folder.isNotEmpty())
        info << "  |  " << preset->folder;
    if (!preset->tags.isEmpty())
        info << "\n" << TRANS ("Tags:") << " " << preset->tags.joinIntoString (", ");
    if (preset->description.isNotEmpty())
        info << "\n" << preset->description;
    presetInfoLabel.setText (info, juce::dontSendNotification);
    updateVisibility();
    // Only the tile strip is painted by the dialog from the track type, so redrawing that strip is
    // enough.
    repaint (0, 0, getWidth(), tileHeight);
}

// Serves both buttons. Cancel skips the collecting and closes with 0, OK closes with 1. With no
// onOk set, OK closes the dialog and nothing is reported.
void AddTrackDialog::finish (bool ok)
{
    std::optional<TrackConfig> config;
    if (ok && onOk)
    {
        TrackConfig c;
        c.mode = mode;
        c.trackType = trackType;
        const auto* preset = selectedPreset();
        // The preset combo keeps its selection while hidden, so this can hold a file in Manual
        // mode too; mode tells which part of the config applies.
        c.presetFile = preset != nullptr ? preset->file : juce::File();
        c.name = nameEditor.getText().trim();
        if (c.name.isEmpty())
            c.name = mode == 1 ? (preset != nullptr ? preset->name : juce::String()) : defaultTrackName (trackType);
        c.nameEdited = nameEdited;
        c.customColour = !autoColour.getToggleState();
        c.colour = currentColour;
        c.stereo = stereo;
        const int inputId = inputCombo.getSelectedId();
        // Undoes the offset from refreshInputChoices: id 6 is channel 4, and id 1 ("Auto") or no
        // selection becomes -1. For a stereo pair this is its first channel.
        c.inputChannel = inputId >= 2 ? inputId - 2 : -1;
        for (const auto& o : outputs.getOptions())
            if (o.selected)
                c.outputTargets.push_back (o.targetId);
        c.outputsEdited = outputsEdited;
        if (mode == 0)
        {
            // The picker and the config number the kinds the opposite way round: the picker's 1 is
            // a hosted plug-in and becomes 2, its 2 is a built-in instrument and becomes 1. A
            // choice left over from the Instrument tile is ignored for other types.
            if (trackType == 0 && instrument.kind == 1)
            {
                c.instrumentKind = 2;
                c.pluginId = instrument.path;
                c.pluginIndex = instrument.index;
            }
            else if (trackType == 0 && instrument.kind == 2)
            {
                c.instrumentKind = 1;
                c.internalInstrumentId = instrument.id;
            }
            // Filters picked earlier are passed on only for the types that show the MIDI row, so
            // an Audio or Bus track does not inherit hidden ones.
            if (trackType == 0 || trackType == 2)
                c.midiInputs = midiInputs;
        }
        // Without a usable preset file OK does nothing and the dialog stays open, so the user can
        // pick another one. This must come before exitModalState.
        if (mode == 1 && !c.presetFile.existsAsFile())
            return;
        config = std::move (c);
    }
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (ok ? 1 : 0);
    if (config)
    {
        // Both the function and the config are local by now, so the call stays valid even if the
        // callback deletes the dialog or replaces onOk.
        auto callback = onOk;
        callback (*config);
    }
}

int AddTrackDialog::tileAt (int x) const noexcept
{
    // Maps a position to a tile by its share of the width: at width 400, x = 250 gives 1000 / 400
    // = 2. The limits hold positions outside the dialog to the first or last tile, and jmax avoids
    // dividing by a width of 0.
    return juce::jlimit (0, 3, x * 4 / juce::jmax (getWidth(), 1));
}

bool AddTrackDialog::findTutorialAnchor (const juce::String& path, juce::Component*& component,
                                         juce::Rectangle<int>& bounds)
{
    // Tiles are painted, not components of their own, so the dialog itself is returned with the
    // tile's rectangle. At width 400, "type/drums" gives x = 200 and a width of 100. substring (5)
    // cuts off "type/".
    if (path.startsWith ("type/"))
    {
        const int tileWidth = getWidth() / 4;
        for (int i = 0; i < 4; ++i)
            if (path.substring (5) == trackTypes[i].anchor && tileWidth >= 1)
            {
                component = this;
                bounds = {i * tileWidth, 0, tileWidth, tileHeight};
                return true;
            }
        return false;
    }
    juce::Component* target = path == "name" ? (juce::Component*) &nameEditor
                              : path == "ok" ? (juce::Component*) &okButton
                              : path == "cancel" ? (juce::Component*) &cancelButton
                                                 : nullptr;
    // An unknown path or a hidden control returns false and leaves both output arguments as they
    // were.
    if (target == nullptr || !target->isVisible())
        return false;
    component = target;
    // These bounds are relative to the control that is returned, not to the dialog, unlike the
    // tile rectangles above, where the dialog is the component.
    bounds = target->getLocalBounds();
    return true;
}

void AddTrackDialog::paint (juce::Graphics& g)
{
    g.fillAll (Colours::background);
    const int tileWidth = getWidth() / 4;
    const auto outline = Colours::outline;
    for (int i = 0; i < 4; ++i)
    {
        const int x = i * tileWidth;
        const bool current = i == trackType;
        // The current tile wins over the hovered one, so pointing at the selected tile does not
        // change its look.
        g.setColour (current ? accent().withMultipliedBrightness (0.45f)
                     : i == hoveredTile ? Colours::control.interpolatedWith (Colours::accent, 0.1f)
                                        : Colours::background);
        g.fillRect (x, 0, tileWidth, tileHeight);
        if (current)
        {
            g.setColour (Colours::brightText);
            g.fillRect (x, 0, tileWidth, 2);
        }
        if (i > 0)
        {
            g.setColour (outline);
            g.drawVerticalLine (x, 0.0f, (float) tileHeight);
        }
        if (icons[(size_t) i].isValid())
        {
            g.setOpacity (current ? 1.0f : 0.35f);
            g.drawImage (icons[(size_t) i], juce::Rectangle<float> ((float) (x + (tileWidth - 32) / 2), 10.0f, 32.0f, 32.0f),
                         juce::RectanglePlacement::centred);
            // Opacity stays set on the graphics context, so it is put back before the label is
            // drawn; otherwise text after a dimmed icon could come out faint.
            g.setOpacity (1.0f);
        }
        g.setColour (current ? Colours::brightText : Colours::dimText);
        g.setFont (10.5f);
        g.drawText (TRANS (trackTypes[i].label), x, 64, tileWidth, 18, juce::Justification::centred, true);
    }
    g.setColour (outline);
    // These lines divide the form into mode, identity, source and routing. They are fixed numbers
    // that match the rows in resized, so moving a row across one of them means changing both
    // places.
    for (int y : {84, 118, 212, 330})
        g.drawHorizontalLine (y, 0.0f, (float) getWidth());
    g.setColour (Colours::dimText);
    g.setFont (juce::Font (9.0f, juce::Font::bold));
    g.drawText (TRANS ("IDENTITY"), 12, 124, 80, 14, juce::Justification::centredLeft);
    g.drawText (mode == 1 ? TRANS ("PRESET") : TRANS ("SOURCE"), 12, 218, 80, 14, juce::Justification::centredLeft);
    g.drawText (TRANS ("ROUTING"), 12, 336, 80, 14, juce::Justification::centredLeft);
}

// Dims the colour button and writes an "A" on it while Auto is on. This cannot be done in paint,
// because children are drawn after it and the button would cover the mark.
void AddTrackDialog::paintOverChildren (juce::Graphics& g)
{
    if (!autoColour.getToggleState())
        return;
    const auto area = colourButton->getBounds().toFloat();
    g.setColour (juce::Colour (0x88000000));
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (Colours::accentBright);
    g.setFont (8.0f);
    g.drawText ("A", area, juce::Justification::centred);
}

void AddTrackDialog::resized()
{
    const int w = getWidth();
    manualButton.setBounds (12, 90, 84, 24);
    presetButton.setBounds (102, 90, 84, 24);
    nameLabel.setBounds (12, 140, 46, 24);
    // Fields that stretch end 12 pixels before the right edge: 64 + (w - 76) = w - 12. The other
    // widths taken from w follow the same sum.
    nameEditor.setBounds (64, 140, w - 76, 24);
    colourLabel.setBounds (12, 172, 46, 24);
    colourButton->setBounds (64, 172, 24, 24);
    autoColour.setBounds (94, 172, 52, 24);
    // The preset rows lie on the same spot as the mono/stereo and input rows below. That works
    // because updateVisibility never shows both sets at once.
    searchLabel.setBounds (12, 234, 52, 24);
    searchEditor.setBounds (68, 234, w - 80, 24);
    presetLabel.setBounds (12, 266, 52, 24);
    presetCombo.setBounds (68, 266, w - 80, 24);
    presetInfoLabel.setBounds (12, 296, w - 24, 34);
    monoButton.setBounds (12, 234, 56, 24);
    stereoButton.setBounds (70, 234, 56, 24);
    inputLabel.setBounds (12, 266, 46, 24);
    inputCombo.setBounds (64, 266, w - 76, 24);
    // The MIDI row keeps its place under the instrument row, shown or not.
    const int y = trackType == 1 ? 298 : 234;
    instrumentLabel.setBounds (12, y, 68, 24);
    instrumentButton.setBounds (86, y, w - 98, 24);
    midiLabel.setBounds (12, y + 32, 68, 24);
    midiButton.setBounds (86, y + 32, w - 98, 24);
    outputLabel.setBounds (12, 352, 46, 24);
    outputs.setBounds (12, 380, w - 24, 68);
    Virodad::ThemedDialog::layoutButtonRow (getLocalBounds().reduced (12), okButton, &cancelButton);
}

void AddTrackDialog::mouseDown (const juce::MouseEvent& e)
{
    // The tiles take clicks only within their strip. The height check matters because tileAt looks
    // at x alone.
    if (e.y < tileHeight && e.y >= 0)
        pickTile (tileAt (e.x));
}

void AddTrackDialog::mouseMove (const juce::MouseEvent& e)
{
    const int hovered = e.y >= 0 && e.y < tileHeight ? tileAt (e.x) : -1;
    // The strip is redrawn only when the pointer crosses into another tile or leaves the strip
    // (-1), not on every mouse move.
    if (hovered != hoveredTile)
    {
        hoveredTile = hovered;
        repaint (0, 0, getWidth(), tileHeight);
    }
}

void AddTrackDialog::mouseExit (const juce::MouseEvent&)
{
    // A pointer that leaves the dialog quickly may send no last move outside the strip, so the
    // highlight is cleared here too.
    if (hoveredTile != -1)
    {
        hoveredTile = -1;
        repaint (0, 0, getWidth(), tileHeight);
    }
}
