#pragma once

// The small colour swatch of the ruler lanes' edit popups, the lanes' swatch
// colours and the colour picker call-out they open. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace Virodad
{
// The 24 lane colours in their fixed order, then every extra one not yet there.
std::vector<juce::Colour> standardSwatchColours (const std::vector<juce::Colour>& extras = {});

// The picker of the standard colours (6 columns, with "Custom...") in a
// call-out at screenArea, through the popup host; `preselect` 0 marks none.
// A choice calls onChosen with the colour's ARGB; dismissing it calls nothing.
void showSwatchColourPicker (juce::Rectangle<int> screenArea, juce::uint32 preselect,
                             std::function<void (juce::uint32 argb)> onChosen);

// A rounded patch of one colour; releasing a mouse button on it calls onClick.
class Swatch : public juce::Component
{
public:
    juce::uint32 colour = 0xff808080;
    std::function<void()> onClick;

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent&) override;
};
} // namespace Virodad
