#pragma once

// The impulse-response effect's rack panel ("ir", shown as "IR"): the
// "cabinet" preset bar, four slot rows (enable, built-in or own response,
// level, pan, delay, polarity, EQ), the responses' waveform view, the master
// EQ, the mix knob, the output fader and a status text. Files dropped on a
// row load into that slot. Every edit publishes the whole state; state from
// outside is shown without publishing. The file chooser's answer and the EQ
// call-outs hold weak references to the panel. Message thread.

#include "effecteditors/IRCatalogue.h"
#include "effecteditors/IRWaveformViz.h"
#include "widgets/InstrumentEQPopup.h"
#include "widgets/InternalEffectComponent.h"
#include "widgets/VerticalDbVolumeSlider.h"
#include "widgets/MappedKnob.h"
#include "widgets/ThemedButtons.h"

#include <array>
#include <memory>

class PresetBar;

class IRInternalEffect : public InternalEffectComponent, public juce::FileDragAndDropTarget
{
public:
    static constexpr int emptyId = 1, selectedBase = 1000, builtInBase = 2000, missingId = 9998, customId = 9999;

    // The folder of the last impulse-response file the user picked; the next
    // file chooser starts there (the Documents folder while it is empty).
    static juce::String lastImpulseFolder;

    struct SlotControls
    {
        Virodad::ThemedControls::Checkbox enable;
        juce::ComboBox response;
        Virodad::ThemedControls::Button load{"Load"};
        MappedKnob level, pan, delay;
        juce::Label levelCaption, panCaption, delayCaption;
        Virodad::ThemedControls::ToggleButton polarity;
        Virodad::ThemedControls::Button eq{"EQ"};
    };

    // The catalogue comes from the built-in folder unless one is given (tests).
    explicit IRInternalEffect (const juce::File& builtInFolder = {});
    ~IRInternalEffect() override;

    juce::String getEffectTypeId() const override { return "ir"; }
    juce::String getDisplayName() const override { return "IR"; }
    int getPanelWidth() const override { return 500; }
    juce::var getState() const override { return state.toVar(); }
    void setState (const juce::var& json) override;
    juce::var getDefaultState() const override { return IRState().toVar(); }

    void assignFileToSlot (int slot, const juce::File& file);
    void refreshFromState();
    const IRState& getIRState() const noexcept { return state; }
    SlotControls& getSlot (int slot) { return *slots[(size_t) slot]; }
    const IRCatalogue& getCatalogue() const noexcept { return catalogue; }
    juce::String getStatusText() const { return status.getText(); }
    juce::Rectangle<int> getSlotRowArea (int slot) const { return rowAreas[(size_t) slot]; }
    int getDropTargetSlot() const noexcept { return dropTarget; }
    IRWaveformViz& getWaveform() noexcept { return waveform; }
    PresetBar* getPresetBar() const noexcept { return presetBar.get(); }
    juce::Button& getMasterEqButton() noexcept { return masterEq; }
    VerticalDbVolumeSlider& getOutputFader() noexcept { return fader; }

    // The five-band EQ of the blend, or of one slot, in a call-out at its button.
    void showEqPopup();
    void showSlotEqPopup (int slot);
    // The pop-up's bands from an EQ setting, and the edited bands back into it.
    static InstrumentEQPopup::Bands bandsOf (const IREqSettings& eq);
    static void copyBands (const InstrumentEQPopup::Bands& bands, IREqSettings& eq);
    // Own controls visible while expanded; hidden all at once when collapsed.
    void refreshControlStates() override;
    void hideAllControls();

    // The built-in catalogue under a folder: every response by its path
    // relative to the folder without extension ("/" between folders), the
    // "selected", reverb, hall and plate folders left out, and the files of
    // "selected" itself. Reads the disk; any thread.
    static IRCatalogue scanBuiltInIRs (const juce::File& folder);
    static void scanIRFolder (const juce::File& root, const juce::File& folder, juce::StringArray& names);

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray&, int x, int y) override;
    void fileDragMove (const juce::StringArray&, int x, int y) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    void updateEnabledStates() override;

private:
    void setupSlotControls (int slot);
    void setupGlobalControls();
    void fillSlotPresetCombo (juce::ComboBox& box) const;
    // Item 9999 ("Custom: " and the name) or 9998 ("Missing: "), added or renamed, and selected quietly.
    void setCustomComboItem (juce::ComboBox& box, const juce::String& name, int id = customId);
    void layoutSlotRows (juce::Rectangle<int>& area);
    std::vector<juce::Component*> ownControls();
    void launchEqPopup (std::function<IREqSettings*()> target, juce::Component& anchor);
    void layoutContent (juce::Rectangle<int> area);
    void comboChanged (int slot);
    void loadCustomIR (int slot);
    void updateStatusText();
    int rowAt (int y) const;

    IRWaveformViz waveform;
    IRState state;
    std::array<std::unique_ptr<SlotControls>, IRState::slotCount> slots;
    IRCatalogue catalogue;
    std::unique_ptr<juce::FileChooser> chooser;
    std::array<juce::Rectangle<int>, IRState::slotCount> rowAreas;
    int dropTarget = -1;
    std::unique_ptr<PresetBar> presetBar;
    Virodad::ThemedControls::Button masterEq{"Master EQ"};
    MappedKnob mix;
    juce::Label mixCaption, status;
    VerticalDbVolumeSlider fader;
    juce::Label faderCaption;

    JUCE_DECLARE_WEAK_REFERENCEABLE (IRInternalEffect)
};
