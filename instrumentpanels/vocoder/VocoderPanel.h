#pragma once

#include "instruments/InstrumentEngineRef.h"
#include "instruments/VocoderEngine.h"
#include "widgets/InstrumentPanelBase.h"
#include "widgets/MappedKnob.h"
#include "widgets/PresetBar.h"
#include "widgets/SectionSwitches.h"
#include "widgets/ThemedComboBox.h"
#include "widgets/VerticalDbVolumeSlider.h"
#include "widgets/WheelComboBox.h"

#include <array>
#include <functional>
#include <vector>

// The rack editor of one vocoder: modulator source, character, carrier and
// band count, twelve knobs, the output fader and the "SPECTRAL SHAPE" band
// display. The engine is read and written through its state only; every
// change is reported at once. Message thread; the 30 Hz tick lets the held
// band marks fall.
class VocoderPanel : public Virodad::RackHostedInstrumentPanel<VocoderEngine>
{
public:
    static constexpr int panelWidth = 560;
    static constexpr int knobCount = 12;
    static constexpr int maxBands = 32;

    class SourceComboBox : public Virodad::WheelComboBox
    {
    public:
        std::function<void()> onBeforePopup;
        void showPopup() override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    };

    class SpectralDisplay : public Virodad::MutedVisualizerComponent
    {
    public:
        InstrumentEngineRef<VocoderEngine> engine;
        std::array<float, maxBands> heldLevels{};
        std::array<float, maxBands> drawnLevels{}; // the engine's levels at the last tick
        int bandCount = 16; // the engine's, as last refreshed
        int shownBars() const noexcept;
        void paintContent (juce::Graphics&) override;
    };

    VocoderPanel();
    ~VocoderPanel() override;

    void refreshFromEngine() override { refreshFromProcessor(); }
    PresetBar* getPresetBar() override { return &presetBar; }
    void refreshFromProcessor();
    void rebuildSourceList();
    // Once, right after the rack made the panel: a new vocoder starts from an "Init"
    // the user or the installation provides (the vocoder ships none of its own).
    void loadInitPresetIfUnnamed();
    void onMadeForNewInstrument() override { loadInitPresetIfUnnamed(); }
    void resized() override;

    std::function<std::vector<Virodad::ModulatorSourceEntry>()> sourceListProvider;
    std::function<void (int)> onSourceChosen;
    // The rack's wiring: both callbacks installed, then the list shown afresh.
    void setModulatorSourceHandlers (std::function<std::vector<Virodad::ModulatorSourceEntry>()> list,
                                     std::function<void (int id)> chosen) override;
    void refreshModulatorSources() override { rebuildSourceList(); }

    PresetBar presetBar{"vocoder", true};
    juce::Label sourceLabel, characterLabel, carrierLabel, bandsLabel, volLabel;
    SourceComboBox source;
    Virodad::ThemedControls::ComboBox character, carrier, bands;
    std::array<MappedKnob, knobCount> knobs; // in the order of knobKeys
    std::array<juce::Label, knobCount> captions;
    SpectralDisplay spectral;
    VerticalDbVolumeSlider output;

    static const char* const knobKeys[knobCount];
    static int bandCountForId (int id) noexcept;
    static int idForBandCount (int count) noexcept;

private:
    void onEngineBound (VocoderEngine* engine) override;
    bool initPresetApplied = false;
    void onEngineTick (VocoderEngine& engine) override;
    void applyControlsToEngine();
    void setupKnob (size_t index, const juce::String& name, double minimum, double maximum, double defaultValue,
                    const char* parameterId, double step, const juce::String& tooltip);
    void styleSectionLabel (juce::Label& label, const juce::String& text);
    void layoutKnobRow (juce::Rectangle<int> row, std::initializer_list<int> indices);
    static void layoutCaptionedControl (juce::Rectangle<int> cell, juce::Label& caption, juce::Component& control);

    bool isRebuildingSources = false, refreshing = false;
    std::vector<Virodad::ModulatorSourceEntry> shownSources; // as the chooser lists them
    bool sourceListShown = false;
};
