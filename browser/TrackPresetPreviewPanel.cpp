#include "browser/TrackPresetPreviewPanel.h"

#include "theme/ThemePalette.h"

namespace Virodad::Browser
{
namespace
{
constexpr int buttonSize = 32, detailRowHeight = 14;
}

TrackPresetPreviewPanel::TrackPresetPreviewPanel()
{
    const auto text = ThemePalette::instance().browser.text;
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setColour (juce::Label::textColourId, text);
    titleLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    subtitleLabel.setJustificationType (juce::Justification::centredLeft);
    subtitleLabel.setColour (juce::Label::textColourId, text.withAlpha (0.5f));
    subtitleLabel.setFont (juce::Font (10.0f));
    descriptionLabel.setJustificationType (juce::Justification::topLeft);
    descriptionLabel.setColour (juce::Label::textColourId, text.withAlpha (0.6f));
    descriptionLabel.setFont (juce::Font (10.0f));
    for (auto* l : {&titleLabel, &subtitleLabel, &descriptionLabel})
        addAndMakeVisible (*l);
    previewButton.setTooltip ("Preview preset audio");
    previewButton.onClick = [this] { previewClicked(); };
    addAndMakeVisible (previewButton);
}

void TrackPresetPreviewPanel::previewClicked()
{
    if (previewPlaying)
    {
        // Back to the play state also when nobody listens for the stop.
        if (onStopPreview)
            onStopPreview();
        setPreviewPlaying (false);
        return;
    }
    if (onPreviewRequested && previewFile.existsAsFile())
        onPreviewRequested (previewFile);
}

void TrackPresetPreviewPanel::setPreset (const juce::String& title, const juce::String& subtitle,
                                         const juce::String& description,
                                         std::vector<std::pair<juce::String, juce::String>> newDetails,
                                         const juce::File& file)
{
    titleLabel.setText (title, juce::dontSendNotification);
    subtitleLabel.setText (subtitle, juce::dontSendNotification);
    descriptionLabel.setText (description, juce::dontSendNotification);
    details = std::move (newDetails);
    previewFile = file;
    resized();
    repaint();
}

void TrackPresetPreviewPanel::setPreviewImages (const juce::Image& play, const juce::Image& stop)
{
    playImage = play;
    stopImage = stop;
    showButtonState();
}

void TrackPresetPreviewPanel::setPreviewPlaying (bool playing)
{
    if (previewPlaying == playing)
        return;
    previewPlaying = playing;
    showButtonState();
}

void TrackPresetPreviewPanel::showButtonState()
{
    const auto& image = previewPlaying ? stopImage : playImage;
    previewButton.setImages (false, true, true, image, 0.8f, {}, image, 1.0f, {}, image, 0.6f, {});
    previewButton.setTooltip (previewPlaying ? "Stop preview" : "Preview preset audio");
}

void TrackPresetPreviewPanel::resized()
{
    auto area = getLocalBounds().reduced (6);
    auto top = area.removeFromTop (buttonSize);
    previewButton.setBounds (top.removeFromRight (buttonSize));
    titleLabel.setBounds (top.removeFromTop (18));
    subtitleLabel.setBounds (top);
    area.removeFromTop (4);
    const int detailsHeight = (int) details.size() * detailRowHeight;
    descriptionLabel.setBounds (area.withTrimmedBottom (juce::jmin (area.getHeight(), detailsHeight)));
}

void TrackPresetPreviewPanel::paint (juce::Graphics& g)
{
    const auto text = ThemePalette::instance().browser.text;
    auto area = getLocalBounds().reduced (6);
    area = area.removeFromBottom (juce::jmin (area.getHeight(), (int) details.size() * detailRowHeight));
    g.setFont (10.0f);
    for (const auto& [label, value] : details)
    {
        auto row = area.removeFromTop (detailRowHeight);
        g.setColour (text.withAlpha (0.5f));
        g.drawText (label, row.removeFromLeft (row.getWidth() / 3), juce::Justification::centredLeft, true);
        g.setColour (text);
        g.drawText (value, row, juce::Justification::centredLeft, true);
    }
}
} // namespace Virodad::Browser
