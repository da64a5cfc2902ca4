#pragma once

#include "instrumentpanels/ambient/AmbientDotsView.h"
#include "instruments/ambient/AmbientInstrumentEngine.h"
#include "widgets/InstrumentPanelBase.h"
#include "widgets/MappedKnob.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedComboBox.h"
#include "widgets/VerticalDbVolumeSlider.h"

#include <array>
#include <memory>

// The rack panel of the ambient instrument: theme, nine sliders and "Always
// play" on the left, the "3D Space" view with the loader's error line under
// it in the middle, the gain fader on the right. Every control writes all the
// engine's values and reports once. Message thread; a 30 Hz tick follows the
// loader's status.
class AmbientInstrumentPanel : public Virodad::RackHostedInstrumentPanel<AmbientInstrumentEngine>
{
public:
    static constexpr int panelWidth = 528;
    static constexpr int sliderCount = 9;

    AmbientInstrumentPanel();
    ~AmbientInstrumentPanel() override;

    void refresh() { refreshFromProcessor(); }
    void refreshFromEngine() override { refreshFromProcessor(); }
    void refreshFromProcessor();
    void resized() override;

    AmbientDotsView* getDotsView() const noexcept { return dots.get(); }
    // The theme list, as a press on its box opens it.
    void showThemeMenu() { theme.showPopup(); }

private:
    // Declared before the controls: the view goes after them.
    std::unique_ptr<AmbientDotsView> dots;
    bool updating = false;

public:
    juce::Label themeCaption;
    Virodad::ThemedControls::ComboBox theme;
    std::array<juce::Label, sliderCount> captions;
    std::array<MappedKnob, sliderCount> sliders; // objects, speed, radius, height, height speed, fade, silence, reverb, occlusion
    juce::Label gainCaption;
    VerticalDbVolumeSlider gain;
    Virodad::ThemedControls::Checkbox alwaysPlay{"Always play"};
    juce::Label status;

private:
    void onEngineBound (AmbientInstrumentEngine* engine) override;
    void onEngineTick (AmbientInstrumentEngine& engine) override;
    void onMutedChanged (bool muted) override;
    void pushControlsToEngine();
    void updateStatusLabel();
};
