#pragma once

#include "browser/ScreenshotHotspot.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad::Browser
{
// The browser's panel for a selected audio or MIDI effect: name, kind or
// format and tags, description, tag chips and the editor's screenshot (or
// the name in large letters). Message thread only.
class EffectPreviewPanel : public juce::Component
{
public:
    EffectPreviewPanel();

    void showEffect (const juce::String& name, const juce::String& id, const juce::StringArray& tags,
                     bool isMidiEffect);
    void clearPreview();

    const juce::String& getDeviceId() const noexcept { return deviceId; }
    const juce::Image& getScreenshot() const noexcept { return screenshot; }
    juce::Colour getAccentColour() const noexcept { return accentColour; }
    ScreenshotHotspot& getHotspot() noexcept { return hotspot; }
    int getPreferredHeight() const noexcept { return 308; }
    // The resource name of a built-in effect's screenshot ("j-chorus" for "jchorus").
    static juce::String screenshotName (const juce::String& typeId, bool isMidiEffect);

    juce::Label nameLabel, subtitleLabel, descriptionLabel;

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    juce::String deviceId;
    juce::Image screenshot;
    ScreenshotHotspot hotspot;
    juce::Colour accentColour{0xff558866};
    juce::StringArray tags;
    juce::Rectangle<int> tagsRow;
};
} // namespace Virodad::Browser
