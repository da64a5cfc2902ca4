#pragma once

#include "widgets/ADSRVisualizer.h"
#include "instrumentpanels/common/SynthFilterVisualizer.h"
#include "instruments/water/WaterInstrumentEngine.h"
#include "widgets/FineDragSlider.h"
#include "widgets/InstrumentPanelBase.h"
#include "widgets/MappedKnob.h"
#include "widgets/SectionSwitches.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedComboBox.h"
#include "widgets/VerticalDbVolumeSlider.h"

#include <array>
#include <cstdint>
#include <vector>

// The rack panel of the water instrument: the live surface on the left, where
// a left press drops water and a right press draws walls, with the drop-mode
// controls over it, and a column of knobs and section displays on the right.
// Every edit is written into the engine and reported at once. The engine is
// reached through its parameters, the surface's queues, the clear-walls
// request and the snapshot readers only. Message thread; the 30 Hz tick
// refreshes the picture while the panel is shown and not muted.
class WaterInstrumentComponent : public Virodad::RackHostedInstrumentPanel<WaterInstrumentEngine>
{
public:
    static constexpr int panelWidth = 555;
    static constexpr int imageSize = WaterSurface::size;
    static constexpr int hintTicks = 75;

    // The ring of surface values around the centre, drawn as a waveform.
    class WaveformPreview : public Virodad::MutedVisualizerComponent
    {
    public:
        std::vector<float> values;
        void paintContent (juce::Graphics&) override;
    };

    WaterInstrumentComponent();
    ~WaterInstrumentComponent() override;

    void refreshFromEngine() override;
    void pushParametersToEngine();
    void updateSectionDisplays();
    void rebuildColourTable();
    // Refreshes the picture from the snapshots; false when nothing moved.
    bool renderWaterImage();
    // The control the control server means by a name, or null.
    juce::Component* findControlByName (const juce::String& name);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Kept for tests: they read the picture, its areas, the hint and the colour table.
    const juce::Image& getWaterImage() const noexcept { return image; }
    juce::Rectangle<int> getViewSquare() const noexcept { return viewSquare; }
    juce::Rectangle<int> getWaterArea() const noexcept { return waterArea; }
    bool isHintVisible() const noexcept { return hintVisible; }
    std::uint32_t colourTableEntry (int i) const noexcept { return colourTable[(size_t) i]; }

private:
    // The picture and the snapshot copies it is made from outlive the controls.
    juce::Image image{juce::Image::ARGB, imageSize, imageSize, true};
    std::vector<float> surfaceCopy, ringCopy;
    std::vector<std::uint8_t> wallsCopy, shownWalls;
    std::vector<float> shownSurface;
    bool imageStale = true; // the colour table changed since the picture was made
    std::array<std::uint32_t, 256> colourTable{};

public:
    // Added to the panel after the other controls, destroyed after them.
    WaveformPreview preview;
    Virodad::ThemedControls::ComboBox dropMode, colourScheme;
    Virodad::FineDragSlider rate;
    juce::Label rateLabel;
    Virodad::ThemedControls::ToggleButton hq{"HQ"}, fastToggle{"Fast"};
    Virodad::ThemedControls::Button clear{"Clear"};
    MappedKnob tone, drive;
    juce::Label toneLabel, driveLabel;
    MappedKnob voices, spread, stereo, feedback;
    juce::Label voicesLabel, spreadLabel, stereoLabel, feedbackLabel;
    Virodad::ThemedControls::ToggleButton noteDrop{"NoteDrop"};
    SynthFilterVisualizer filterDisplay;
    MappedKnob cutoff, resonance;
    juce::Label cutoffLabel, resonanceLabel;
    Virodad::SectionSwitchTable switches;
    ADSRVisualizer filterEnvDisplay;
    std::array<MappedKnob, 5> filterEnv; // attack, decay, sustain, release, amount
    std::array<juce::Label, 5> filterEnvLabels;
    ADSRVisualizer ampEnvDisplay;
    std::array<MappedKnob, 4> ampEnv;
    std::array<juce::Label, 4> ampEnvLabels;
    VerticalDbVolumeSlider volume;
    juce::Label volumeLabel;

private:
    void onEngineBound (WaterInstrumentEngine* engine) override;
    void onEngineTick (WaterInstrumentEngine& engine) override;

    void setupKnob (MappedKnob& knob, const juce::String& name, double minimum, double maximum, double defaultValue,
                    const juce::String& tooltip);
    void setupControls();
    void setupSections();
    void updateSpreadEnablement();
    void showRateForMode (int mode);
    void handleViewPress (const juce::MouseEvent& e);
    void report();
    void layoutControlColumn (juce::Rectangle<int> column);

    float stereoCopy = 0.3f, shownStereo = -1.0f; // the pickup markers as last painted
    int dropModeCopy = 3, colourSchemeCopy = 1;
    bool hintVisible = true;
    int hintCountdown = hintTicks;
    int tickCounter = 0;
    bool refreshing = false;
    juce::Rectangle<int> waterArea, viewSquare;
};
