#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace Virodad::Browser
{
// The browser's panel for a selected track preset: title, second line,
// description, details and the round button that plays or stops the
// preset's preview audio. The browser fills it; playing is the owner's.
// Message thread only.
class TrackPresetPreviewPanel : public juce::Component
{
public:
    TrackPresetPreviewPanel();

    std::function<void (const juce::File&)> onPreviewRequested;
    std::function<void()> onStopPreview;

    void setPreset (const juce::String& title, const juce::String& subtitle, const juce::String& description,
                    std::vector<std::pair<juce::String, juce::String>> details, const juce::File& previewFile);
    void setPreviewImages (const juce::Image& play, const juce::Image& stop);
    // The owner's word that playback started or ended: image and tooltip follow.
    void setPreviewPlaying (bool playing);
    bool isPreviewPlaying() const noexcept { return previewPlaying; }
    const juce::File& getPreviewFile() const noexcept { return previewFile; }
    const std::vector<std::pair<juce::String, juce::String>>& getDetails() const noexcept { return details; }

    void resized() override;
    void paint (juce::Graphics&) override;

    juce::Label titleLabel, subtitleLabel, descriptionLabel;
    juce::ImageButton previewButton;

private:
    void previewClicked();
    void showButtonState();

    juce::Image playImage, stopImage;
    bool previewPlaying = false;
    juce::File previewFile;
    std::vector<std::pair<juce::String, juce::String>> details;
};
} // namespace Virodad::Browser
