#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// The image filters' test window: a fixed colourful picture, nine effects in a
// column of buttons, the filtered picture shown at once and the selected effect's
// sliders. Message thread; every slider move filters the 512 x 384 picture again.
class ImageEffectsComponent : public juce::Component
{
public:
    static constexpr int effectCount = 9;
    ImageEffectsComponent();

    void selectEffect (int index);
    int getSelectedEffect() const noexcept { return selected; }
    const juce::Image& getProcessedImage() const noexcept { return processed; }
    const juce::Image& getSourceImage() const noexcept { return source; }
    juce::TextButton& getEffectButton (int index) { return *buttons[(size_t)index]; }
    // Sliders in table order: vignette amount, radius, falloff, contrast, hue, saturation, lightness, blur radius.
    juce::Slider& getSlider (int index) { return sliders[(size_t)index]; }
    static juce::String captionFor (int index);

    void paint (juce::Graphics&) override;
    // One slider row off the top of the strip: 36 px, the label in an 80 px column.
    static void layoutRow (juce::Rectangle<int>& area, juce::Component& control, juce::Component& label);
    void resized() override;

    void setupSlider (juce::Slider& slider, juce::Label& label, const char* name, float min, float max, float defaultValue);

private:
    juce::Image source, processed;
    int selected = 0;
    std::array<std::unique_ptr<juce::TextButton>, effectCount> buttons;
    std::array<juce::Slider, 8> sliders;
    std::array<juce::Label, 8> labels;

    void applyEffect();
    int controlStripHeight() const noexcept;
};

class ImageEffectsDialogContent : public juce::Component
{
public:
    ImageEffectsDialogContent();
    void resized() override;
    ImageEffectsComponent& getEffects() noexcept { return effects; }

private:
    ImageEffectsComponent effects;
    juce::TextButton close;
};

// The fixed 512 x 384 test picture.
juce::Image makeImageEffectsTestPicture();
