#pragma once

#include "instrumentpanels/slicer/SliceDetailPanel.h"
#include "instrumentpanels/slicer/SlicerWaveformDisplay.h"
#include "instruments/slicer/SlicerEngine.h"
#include "widgets/InstrumentPanelBase.h"
#include "widgets/MappedKnob.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedComboBox.h"

#include <functional>

// The rack panel of the slicer: loads a sample, shows it cut into slices,
// chooses auto or fixed slicing, edits markers and the selected slice, and
// sets the envelope, level and pitch shift. The engine's callbacks may come
// from any thread: they only post a message holding a weak reference to the
// panel and the engine's address, and the 30 Hz tick copies what they marked
// dirty. Message thread.
class SlicerPanel : public Virodad::RackHostedInstrumentPanel<SlicerEngine>
{
public:
    static constexpr int panelWidth = 800;
    static constexpr int firstNote = 36;

    SlicerPanel();
    ~SlicerPanel() override;

    std::function<void()> onBeforeSlicePreview;
    std::function<void (const juce::String&, std::function<void (const juce::File&)>)> resolveCloudSample;
    // The rack's cloud sample cache, when it has one.
    void setCloudSampleRequestHandler (CloudSampleRequest request) override { resolveCloudSample = std::move (request); }

    void setAccentColour (juce::Colour colour);
    void setTrackColour (juce::Colour colour) override { setAccentColour (colour); }
    void setBeforeAuditionHandler (std::function<void()> handler) override { onBeforeSlicePreview = std::move (handler); }
    void syncControlsFromEngine();
    void refreshFromEngine() override { syncControlsFromEngine(); }
    void loadSampleFile (const juce::File& file);
    void paint (juce::Graphics&) override;
    void resized() override;

    int getSelectedSlice() const noexcept { return selectedSlice; }
    int getPreviewNote() const noexcept { return previewNote; }

    SlicerWaveformDisplay waveformDisplay;
    Virodad::ThemedControls::Button loadButton{"Load..."};
    juce::Label fileLabel, infoLabel, sliceTitle, modeLabel, divisionLabel;
    Virodad::ThemedControls::ComboBox modeBox, divisionBox;
    MappedKnob sensitivityKnob;
    juce::Label sensitivityLabel;
    Virodad::ThemedControls::Checkbox playToEndToggle{"Play to End"};
    juce::Label envelopeTitle;
    MappedKnob attackKnob, decayKnob, sustainKnob, releaseKnob;
    juce::Label attackLabel, decayLabel, sustainLabel, releaseLabel;
    juce::Label outputTitle;
    MappedKnob masterLevelKnob, pitchShiftKnob;
    juce::Label masterLevelLabel, pitchShiftLabel;
    SliceDetailPanel sliceDetailPanel;

private:
    void onEngineBound (SlicerEngine* engine) override;
    void onEngineTick (SlicerEngine& engine) override { tick (&engine); }
    void onEngineLost() override { tick (nullptr); }
    void onMutedChanged (bool muted) override;

    void tick (SlicerEngine* engine);
    void openFileBrowser();
    void setupKnob (MappedKnob& knob, juce::Label& label, const juce::String& caption, const juce::String& name,
                    double minimum, double maximum, double defaultValue, double midPoint, const juce::String& parameterId,
                    const juce::String& tooltip);
    void pushSettingsToEngine();
    void updateModeVisibility();
    void updateInfoLabel();
    void setFileLabel (const juce::String& path);
    void selectSlice (int index);
    void clearSliceSelection();
    void refreshWaveformFromEngine();
    void refreshSlicesFromEngine();
    void onSampleLoadedAsync (const juce::String& path, const SlicerEngine* from);
    void onSlicesChangedAsync (const SlicerEngine* from);
    void audition (int index);
    void reportEdit();

    bool waveformDirty = false, slicesDirty = false, syncing = false;
    int previewNote = -1, selectedSlice = -1;
    Virodad::ThemedControls::InstrumentButtonLF buttonLook;
    JUCE_DECLARE_WEAK_REFERENCEABLE (SlicerPanel)
};
