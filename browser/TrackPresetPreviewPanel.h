#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad::Browser
{
// The browser's strip for a selected track preset file: its name, track
// type, the devices of its chain as coloured chips joined by arrows, its
// description and tags, and a button that asks for (or stops) an audition.
// It plays nothing itself: the preview controller reports through
// setPlaying. Message thread only; the file is read in showPreset.
class TrackPresetPreviewPanel : public juce::Component
{
public:
    struct DeviceChip
    {
        juce::String kind; // "inst", "midi-fx", "int-fx" or "fx"
        juce::String name;
    };

    TrackPresetPreviewPanel();

    void showPreset (const juce::File& file);
    void clear();
    void setPlaying (bool shouldPlay);
    bool isPlaying() const noexcept { return isPreviewPlaying; }
    void setButtonImages (const juce::Image& play, const juce::Image& stop);

    const juce::File& getCurrentFile() const noexcept { return previewFile; }
    const juce::Array<DeviceChip>& getChips() const noexcept { return chips; }
    // The chips painted last, in order: fewer than getChips() when the area is short.
    const juce::Array<juce::Rectangle<int>>& getDrawnChipBounds() const noexcept { return drawnChips; }
    int getPreferredHeight() const noexcept { return 120; }

    std::function<void (const juce::File&)> onPreviewRequested;
    std::function<void()> onStopPreview;

    juce::Label titleLabel, subtitleLabel, descriptionLabel;
    juce::ImageButton previewButton;

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void playClicked();
    void refreshPlayButton();
    // The inner area's width and the chip area below the title and type rows.
    juce::Rectangle<int> chipArea() const;

    juce::Image playImage, stopImage;
    bool isPreviewPlaying = false;
    juce::File previewFile;
    juce::Array<DeviceChip> chips;
    juce::Array<juce::Rectangle<int>> drawnChips;
};
} // namespace Virodad::Browser
