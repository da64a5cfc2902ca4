#pragma once

#include "browser/ScreenshotHotspot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad::Browser
{
// The browser's panel for a selected instrument: as the effect panel, with
// a button that asks for an audition. The button only requests; playing
// follows the preview controller's setPreviewPlaying. Message thread only.
class InstrumentPreviewPanel : public juce::Component
{
public:
    InstrumentPreviewPanel();

    std::function<void (const juce::String& deviceId, int uid)> onPreviewRequested;
    std::function<void()> onStopRequested;

    void showInstrument (const juce::String& name, const juce::String& id, const juce::StringArray& tags, int uid);
    void clearPreview();
    void setPreviewPlaying (bool shouldPlay);
    bool isPreviewPlaying() const noexcept { return previewPlaying; }
    void setPreviewIcons (const juce::Image& play, const juce::Image& stop);

    const juce::String& getDeviceId() const noexcept { return deviceId; }
    int getUid() const noexcept { return uid; }
    const juce::Image& getScreenshot() const noexcept { return screenshot; }
    ScreenshotHotspot& getHotspot() noexcept { return hotspot; }
    int getPreferredHeight() const noexcept { return 308; }

    juce::Label nameLabel, subtitleLabel, descriptionLabel;
    juce::ImageButton previewButton;

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void previewClicked();
    void updatePreviewButton();

    juce::Image playImage, stopImage;
    bool previewPlaying = false;
    juce::String deviceId;
    int uid = 0;
    juce::Image screenshot;
    ScreenshotHotspot hotspot;
    juce::StringArray tags;
    juce::Rectangle<int> tagsRow;
};
} // namespace Virodad::Browser
