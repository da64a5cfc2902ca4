#pragma once

// The metronome menu's volume row: a label and a fine-drag slider (0..100 %).
// Every change reaches `onChange`; a drag reaches `onCommit` once, at its end,
// and a change outside a drag at once. Message thread.

#include "widgets/FineDragSlider.h"

#include <functional>

namespace Virodad
{
class MetronomeVolumeMenuItem final : public juce::PopupMenu::CustomComponent
{
public:
    MetronomeVolumeMenuItem (float initialVolume, std::function<void (float)> change, std::function<void (float)> commit);

    void getIdealSize (int& width, int& height) override;
    void resized() override;

    juce::Label label{{}, "Volume"};
    FineDragSlider slider{juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight};
    std::function<void (float)> onChange, onCommit;

private:
    bool dragging = false;
};
} // namespace Virodad
