#pragma once

#include "instruments/InstrumentEngineRef.h"
#include "instruments/slicer/SlicerEngine.h"
#include "widgets/SectionSwitches.h"
#include "widgets/ThemedButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The strip under the slicer's waveform while a slice is selected: the slice
// enlarged, its gain, transposition and direction, a reset and a close
// button. Edits go into the engine's slice store at once and are announced
// through onSliceEdited. The engine is tested before every access. Message thread.
class SliceDetailPanel : public juce::Component
{
public:
    class ZoomedSliceWaveform : public Virodad::MutedVisualizerComponent
    {
    public:
        std::vector<float> minimum, maximum;
        juce::Colour colour{0xffff8844};
        void paintContent (juce::Graphics&) override;
    };

    SliceDetailPanel();
    ~SliceDetailPanel() override;

    std::function<void()> onCloseRequested, onSliceEdited;
    InstrumentEngineRef<SlicerEngine> engine;
    int sliceIndex = -1;
    bool muted = false;
    juce::Colour accentColour{0xffff8844};

    void refreshFromEngine();
    void updateZoomedWaveform();
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label title;
    Virodad::ThemedControls::Button closeButton{juce::String::fromUTF8 ("\xc3\x97")};
    ZoomedSliceWaveform zoomed;
    juce::Slider gain, pitch;
    juce::Label gainCaption, pitchCaption;
    Virodad::ThemedControls::Checkbox reverse{"Rev"};
    Virodad::ThemedControls::Button reset{"Reset"};

private:
    SlicerEngine* editable() const;
    bool updating = false;
    Virodad::ThemedControls::InstrumentButtonLF buttonLook;
};
