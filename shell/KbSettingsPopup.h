#pragma once

// The typing keyboard piano's call-out from the toolbar's "kb settings"
// arrow: octave, transpose and velocity as three rows of value steppers.
// Every change leaves through its callback; the shell turns it into the
// Settings menu's item id, so both paths share one handler. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace Virodad
{
// The Settings menu item a pop-up change stands for: octave 1200 + 0..6,
// transpose 922 + -12..12, velocity 980 + v / 10.
enum class KbSetting
{
    octave,
    transpose,
    velocity
};
int kbSettingsMenuItem (KbSetting setting, int value);

class KbSettingsPopup : public juce::Component
{
public:
    KbSettingsPopup (int octave, int transpose, int velocity);

    std::function<void (int)> onOctaveChanged, onTransposeChanged, onVelocityChanged;

    juce::Slider& getSlider (KbSetting which) noexcept { return rows[(size_t) which].slider; }

    void resized() override;
    void paint (juce::Graphics&) override;

    static constexpr int rowHeight = 28, labelWidth = 80, sliderWidth = 120, margin = 8;

private:
    struct Row
    {
        juce::Label label;
        juce::Slider slider{juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft};
    };
    std::array<Row, 3> rows;
};
} // namespace Virodad
