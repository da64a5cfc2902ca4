#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad::Browser
{
// The backdrop every browser preview panel shares: a divider line along the
// top, 4 px in from each side, over the browser background a shade darker.
void paintPreviewPanelBackdrop (juce::Graphics& g, int width, int height);

// The rows of a device preview panel, top down; all share the inner width.
struct PreviewPanelRows
{
    juce::Rectangle<int> title, subtitle, description, tags, screenshot;
};

// Inner area (10 px in at the sides, 8 at top and bottom), then title 18,
// subtitle 14, description 44, tags 18, a 6 px gap; the screenshot takes the rest.
PreviewPanelRows previewPanelRows (juce::Rectangle<int> bounds);

// The device's name in large bold words, one per line, centred in the area.
void drawScreenshotPlaceholder (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text,
                                juce::Colour colour);

// One row of accent chips; the first that does not fit ends the row.
void drawTagChips (juce::Graphics& g, juce::Rectangle<int> area, const juce::StringArray& tags);

// The subtitle of a hosted device from its tags: the last tag, then " | "
// and the others joined with ", "; empty without tags.
juce::String hostedDeviceSubtitle (const juce::StringArray& tags);

// Both device panels' body: background, the screenshot (or its placeholder),
// its outline and the tag chips.
struct DevicePreviewLook
{
    juce::Colour placeholder, outline;
};
void paintDevicePreview (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::Image& screenshot,
                         const juce::String& name, const juce::StringArray& tags, DevicePreviewLook look);

// The name, subtitle and description labels of both panels, styled and added.
void styleDevicePreviewLabels (juce::Component& panel, juce::Label& name, juce::Label& subtitle,
                               juce::Label& description);
} // namespace Virodad::Browser
