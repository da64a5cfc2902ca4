#pragma once

// The row under the piano roll's lane that shows a clip's lyric words at
// their beats. The container keeps it hidden and gives it no words; it still
// paints what it is given. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Virodad
{
class LyricsBarComponent : public juce::Component
{
public:
    struct Item
    {
        double beat = 0.0;
        juce::String text;
    };

    static constexpr int keyboardWidth = 60; // beats start after the keys, as on the roll

    // Both repaint only when they change something.
    void setItems (std::vector<Item> newItems);
    void setPixelsPerBeat (double scale);

    const std::vector<Item>& getItems() const noexcept { return items; }
    double getPixelsPerBeat() const noexcept { return pixelsPerBeat; }

    void paint (juce::Graphics& g) override;

private:
    std::vector<Item> items;
    double pixelsPerBeat = 50.0;
};
} // namespace Virodad
