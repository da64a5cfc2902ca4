#pragma once

#include "widgets/ADSRVisualizer.h"
#include "widgets/Scene3D.h"
#include "instrumentpanels/common/SynthFilterVisualizer.h"
#include "instruments/terrain/TerrainInstrumentEngine.h"
#include "widgets/InstrumentPanelBase.h"
#include "widgets/MappedKnob.h"
#include "widgets/PresetBar.h"
#include "widgets/SectionSwitches.h"
#include "widgets/ThemedComboBox.h"
#include "widgets/VerticalDbVolumeSlider.h"

#include <array>
#include <vector>

// The wave-terrain instrument's rack panel: the terrain drawn in 3-D with the
// orbit on it (drag to orbit the camera, wheel to zoom), the single-cycle
// preview, the terrain, motion and unison controls, the filter and both
// envelopes with their displays, and the output fader. The engine follows
// every movement of a knob drag; the store hears of it once, at the drag's
// end, or when the drag is cut off (panel destroyed or rebound). Camera moves
// go out as view changes (no undo step). Message thread.
class TerrainInstrumentPanel : public Virodad::RackHostedInstrumentPanel<TerrainInstrumentEngine>
{
public:
    static constexpr int panelWidth = 787;
    static constexpr int gridSize = 34;

    // The low-pass response with its own scale: grid lines and labels at
    // 0, -12 and -24 dB as well as the frequency labels.
    class FilterVisualizer : public SynthFilterVisualizer
    {
    public:
        FilterVisualizer();
        void paintContent (juce::Graphics&) override;
    };

    class WaveformPreviewComponent : public Virodad::MutedVisualizerComponent
    {
    public:
        void paintContent (juce::Graphics&) override;
        std::vector<float> points;
    };

    TerrainInstrumentPanel();
    ~TerrainInstrumentPanel() override;

    void refreshFromEngine() override;
    PresetBar* getPresetBar() override { return &presetBar; }

    // Once, right after the rack bound the engine: an unnamed engine starts from "Init".
    void selectInitPresetIfUnnamed();
    void onMadeForNewInstrument() override { selectInitPresetIfUnnamed(); }
    void pushToEngine();
    void createTerrainViewObject();
    void rebuildTerrainView();
    void paintTerrainView (juce::Graphics& g);
    // The engine's current cycle (256 points) into the preview, repainted when it changed.
    void refreshWaveformPreview();
    void updateCamera();
    juce::Component* findControlByName (const juce::String& name);
    // The caption drawn above a knob of the right column (none for other controls).
    // Kept for tests: they check each knob's caption.
    juce::Label* findCaption (const MappedKnob& knob) const { return captionOf (knob); }
    // The engine's five factory presets into the device's "Factory" preset
    // folder, the first time there is no preset folder for the device at all.
    static void seedFactoryPresets();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    // The view's colours come from the theme: a new one recolours it at once.
    void lookAndFeelChanged() override;

    PresetBar presetBar{"terrain", true};
    juce::TextButton hqButton{"HQ"};
    juce::ImageButton autoMotionButton;
    Virodad::ThemedControls::ComboBox viewMode, algorithmA, algorithmB, motionMode;
    MappedKnob morph, height, speed, radius, voices, detune, stereo;
    std::array<juce::Label, 7> rowLabels; // morph, movement, height, speed, radius, voices, detune...
    juce::Label wavetableHeading, unisonHeading, movementLabel, stereoLabel;
    FilterVisualizer filterDisplay;
    ADSRVisualizer filterEnvDisplay, ampEnvDisplay;
    WaveformPreviewComponent preview;
    MappedKnob cutoff, resonance, keyTrack, drive;
    std::array<MappedKnob, 5> filterEnv;
    std::array<MappedKnob, 4> ampEnv;
    std::vector<std::unique_ptr<juce::Label>> captions;
    VerticalDbVolumeSlider output;
    juce::Label outputCaption;
    Virodad::SectionSwitchTable switches;

    juce::Rectangle<int> viewArea;
    float cameraDistance = 22.0f, cameraAzimuth = 0.0f, cameraElevation = 0.1f;
    bool viewDragging = false, viewMoved = false;
    juce::Point<float> lastMouse;
    bool syncing = false, dragInProgress = false, changedDuringDrag = false;
    int tickCounter = 0, gridBuilds = 0;
    // What the last tick drew the view from: an unchanged engine repaints nothing.
    std::array<float, 8> drawnTickInputs{};
    bool tickInputsDrawn = false;

    Scene3D scene;
    Scene3D::Mesh* terrain = nullptr;

private:
    bool initPresetRequested = false;
    void onEngineBound (TerrainInstrumentEngine* engine) override;
    void onEngineTick (TerrainInstrumentEngine& engine) override;
    void engineAboutToChange() override;

    void setupOrbitKnob (MappedKnob& knob, double minimum, double maximum, double step, const char* controllerId,
                         const char* parameterId, const juce::String& tooltip);
    void setupRotaryKnob (MappedKnob& knob, double minimum, double maximum, double step, const char* suffix,
                          const char* controllerId, const char* parameterId, const char* caption, const juce::String& tooltip);
    void edited();
    void updateDisplays();
    void reportViewChange();
    void finishCutOffDrag();
    void showAutoMotion (bool on);
    juce::Label* captionOf (const MappedKnob& knob) const;

    struct GridKey
    {
        int a = -1, b = -1;
        float morph = -1.0f, height = -1.0f;
        bool operator== (const GridKey& o) const
        {
            return a == o.a && b == o.b && std::abs (morph - o.morph) <= 0.0001f && std::abs (height - o.height) <= 0.0001f;
        }
    };
    GridKey gridKey;
    std::array<float, gridSize * gridSize> normalised{};
    std::array<Scene3D::Vec3, gridSize * gridSize> vertices{};

    JUCE_DECLARE_WEAK_REFERENCEABLE (TerrainInstrumentPanel)
};
