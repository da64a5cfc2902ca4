#pragma once

#include "dialogs/AddTrackConfig.h"
#include "dialogs/MidiInputMenu.h"
#include "dialogs/OutputSelectorList.h"
#include "widgets/ColorPickerButton.h"
#include "widgets/InstrumentOptions.h"
#include "widgets/ThemedComboBox.h"
#include "widgets/TutorialAnchorProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>
#include <functional>
#include <vector>

// The modal form that describes one new track: Manual (type, name, colour,
// input or instrument, MIDI inputs, outputs) or Preset (a saved track
// preset). It creates nothing: OK hands one TrackConfig to onOk after the
// window has left its modal state. Message thread.
class AddTrackDialog : public juce::Component, public Virodad::TutorialAnchorProvider
{
public:
    struct InputOption
    {
        int channel = 0;
        juce::String label;
    };

    // The instrument picker: a screen area and the callback its choice goes to.
    using InstrumentPicker = std::function<void (juce::Rectangle<int> screenArea,
                                                 std::function<void (const InstrumentSelectorSelection&)> onSelection)>;

    // One saved track preset as the preset listing gives it.
    struct PresetEntry
    {
        juce::String name, folder, description, trackType;
        juce::StringArray tags;
        juce::File file;
    };

    using TrackConfig = AddTrackConfig;

    static constexpr int width = 400, height = 498, tileHeight = 84;

    AddTrackDialog (const std::vector<juce::Colour>& palette, int defaultColourIndex,
                    std::vector<OutputSelectorList::Option> outputs, std::vector<InputOption> inputs,
                    InstrumentPicker picker, std::vector<PresetEntry> presets);
    ~AddTrackDialog() override;

    std::function<void (const TrackConfig&)> onOk;

    static juce::String defaultTrackName (int type);
    // -1 for a text that names none of the four types.
    static int trackTypeFromPresetType (const juce::String& text);

    void showInstrumentPicker();
    void showMidiInputMenu();
    void finish (bool ok);

    // Test doors: the same steps the controls run.
    void setMode (int mode);
    void pickTile (int type);
    void setStereo (bool stereo);
    void setInstrumentSelection (const InstrumentSelectorSelection& selection);
    void setMidiInputs (Virodad::MidiDeviceFilters filters);
    void chooseColour (juce::Colour colour);
    int getMode() const noexcept { return mode; }
    int getTrackType() const noexcept { return trackType; }
    bool isNameEdited() const noexcept { return nameEdited; }
    juce::Colour getCurrentColour() const noexcept { return currentColour; }

    juce::TextEditor& nameField() noexcept { return nameEditor; }
    juce::TextEditor& searchField() noexcept { return searchEditor; }
    juce::ComboBox& inputBox() noexcept { return inputCombo; }
    // Kept for tests: they drive the dialog's controls as a user would.
    juce::ComboBox& presetBox() noexcept { return presetCombo; }
    juce::ToggleButton& autoColourBox() noexcept { return autoColour; }
    juce::TextButton& instrumentButtonRef() noexcept { return instrumentButton; }
    juce::TextButton& midiButtonRef() noexcept { return midiButton; }
    juce::TextButton& okButtonRef() noexcept { return okButton; }
    juce::TextButton& cancelButtonRef() noexcept { return cancelButton; }
    OutputSelectorList& outputList() noexcept { return outputs; }
    const juce::Label& presetInfo() const noexcept { return presetInfoLabel; }

    bool findTutorialAnchor (const juce::String& path, juce::Component*& component,
                             juce::Rectangle<int>& bounds) override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    int tileAt (int x) const noexcept;
    void applyDefaultName();
    void writeNameGuarded (const juce::String& text);
    void updateVisibility();
    void relayout();
    void refreshInputChoices();
    void refreshPresetList (bool selectFirst);
    const PresetEntry* selectedPreset() const;
    void presetSelectionChanged();
    static void styleToggleTextButton (juce::TextButton& button, int radioGroup);
    static void styleField (juce::TextEditor& editor);
    void addLabel (juce::Label& label, const juce::String& text);

    std::vector<juce::Colour> palette;
    int colourIndex = 0;
    juce::Colour currentColour;
    int mode = 0, trackType = 0, hoveredTile = -1;
    bool stereo = true, nameEdited = false, writingName = false, outputsEdited = false;
    Virodad::MidiDeviceFilters midiInputs;
    InstrumentSelectorSelection instrument;
    std::vector<InputOption> inputOptions;
    std::vector<PresetEntry> presets;
    std::vector<int> shownPresets;
    std::array<juce::Image, 4> icons;
    InstrumentPicker instrumentPicker;

    juce::TextButton manualButton{"Manual"}, presetButton{"Preset"}, monoButton{"Mono"}, stereoButton{"Stereo"};
    juce::Label nameLabel, colourLabel, inputLabel, instrumentLabel, midiLabel, outputLabel, searchLabel,
        presetLabel, presetInfoLabel;
    juce::TextEditor nameEditor, searchEditor;
    std::unique_ptr<ColorPickerButton> colourButton;
    juce::ToggleButton autoColour{"Auto"};
    Virodad::ThemedControls::ComboBox inputCombo, presetCombo;
    juce::TextButton instrumentButton{"(None)"}, midiButton{"Any device"};
    OutputSelectorList outputs;
    juce::TextButton okButton, cancelButton;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AddTrackDialog)
};

namespace Virodad
{
// The swatches every track colour chooser offers: 24 fixed colours, then the
// palette's colours not among them.
std::vector<juce::Colour> buildTrackColourSwatches (const std::vector<juce::Colour>& palette);

// The folder whose "icons" folder holds the dialogs' loose images.
juce::File findIconResourcesFolder();
// A type tile's image by file name; an empty image when there is none.
juce::Image loadDialogIcon (const juce::String& fileName);
} // namespace Virodad
