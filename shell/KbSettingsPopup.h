#pragma once

// The typing keyboard piano's call-out from the toolbar's "kb settings"
// arrow: a heading and octave, transpose and velocity as three choosers.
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
// And back: the value an item id stands for, clamped to the setting's range
// (octave 0..6, transpose -12..12, velocity 10..120).
int kbSettingFromMenuItem (KbSetting setting, int itemId);

// A transposition as the menu and the pop-up write it: "Off", "+3", "-3".
juce::String kbTransposeText (int semitones);

class KbSettingsPopup : public juce::Component
{
public:
    KbSettingsPopup (int octave, int transpose, int velocity);
    ~KbSettingsPopup() override;

    std::function<void (int)> onOctaveChanged, onTransposeChanged, onVelocityChanged;

    juce::ComboBox& getBox (KbSetting which) noexcept { return rows[(size_t) which].box; }
    const juce::Label& getHeading() const noexcept { return heading; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    struct Row
    {
        juce::Label label;
        juce::ComboBox box;
    };
    juce::Label heading;
    std::array<Row, 3> rows;
};
} // namespace Virodad
