/*
 * Shows the details of one instrument with a button that starts and stops a sound preview. The
 * panel plays nothing itself: a click calls onPreviewRequested or onStopRequested, and
 * previewPlaying only decides which of the two and which icon. Showing an instrument refills the
 * labels, the hotspot and the fields that paint reads.
 */
#include "browser/InstrumentPreviewPanel.h"

#include "browser/DeviceDescriptions.h"
#include "browser/DevicePreviewDrawing.h"
#include "theme/ResourceImages.h"

namespace Virodad::Browser
{
InstrumentPreviewPanel::InstrumentPreviewPanel()
{
    styleDevicePreviewLabels (*this, nameLabel, subtitleLabel, descriptionLabel);
    previewButton.onClick = [this] { previewClicked(); };
    addAndMakeVisible (previewButton);
    addAndMakeVisible (hotspot);
    updatePreviewButton();
}

void InstrumentPreviewPanel::showInstrument (const juce::String& name, const juce::String& id,
                                             const juce::StringArray& newTags, int newUid)
{
    deviceId = id;
    uid = newUid;
    tags = newTags;
    nameLabel.setText (name, juce::dontSendNotification);
    juce::String subtitle, description;
    if (id.startsWith ("internal-instrument:"))
    {
        const auto typeId = id.fromFirstOccurrenceOf ("internal-instrument:", false, false);
        subtitle = "Internal Instrument";
        description = juce::translate (instrumentDescription (typeId));
        screenshot = loadResourceImage ("screenshots/" + typeId + ".png");
    }
    else
    {
        subtitle = hostedDeviceSubtitle (tags);
        if (subtitle.isEmpty())
            subtitle = juce::String ("%FORMAT% Instrument").replace ("%FORMAT%", pluginFormatDisplayName (id));
        // Clears the image of a built-in instrument shown before; a hosted one has none here.
        screenshot = {};
    }
    subtitleLabel.setText (subtitle, juce::dontSendNotification);
    descriptionLabel.setText (description, juce::dontSendNotification);
    hotspot.setImage (screenshot);
    resized();
    repaint();
}

void InstrumentPreviewPanel::clearPreview()
{
    deviceId.clear();
    for (auto* l : {&nameLabel, &subtitleLabel, &descriptionLabel})
        l->setText ({}, juce::dontSendNotification);
    screenshot = {};
    hotspot.setImage ({});
    // This resets only the button; onStopRequested is not called.
    setPreviewPlaying (false);
    repaint();
}

void InstrumentPreviewPanel::setPreviewPlaying (bool shouldPlay)
{
    // After a click on stop the flag is already false, so a later report of the same stop changes
    // nothing.
    if (previewPlaying == shouldPlay)
        return;
    previewPlaying = shouldPlay;
    updatePreviewButton();
}

void InstrumentPreviewPanel::setPreviewIcons (const juce::Image& play, const juce::Image& stop)
{
    playImage = play;
    stopImage = stop;
    updatePreviewButton();
}

void InstrumentPreviewPanel::previewClicked()
{
    if (previewPlaying)
    {
        // Back to play at once, even when the controller never reports.
        if (onStopRequested)
            onStopRequested();
        setPreviewPlaying (false);
        return;
    }
    // The button does not switch to stop here; that waits until setPreviewPlaying (true) is called
    // from outside.
    if (onPreviewRequested)
        onPreviewRequested (deviceId, uid);
}

void InstrumentPreviewPanel::updatePreviewButton()
{
    const auto& image = previewPlaying ? stopImage : playImage;
    // Until icons are set the images are invalid, as in the constructor's call, and only the
    // tooltip is updated. One image serves the normal, hover and pressed states at rising opacity.
    if (image.isValid())
        previewButton.setImages (false, true, true, image, 0.6f, {}, image, 0.8f, {}, image, 1.0f, {});
    previewButton.setTooltip (previewPlaying ? "Stop preview" : "Preview instrument");
}

void InstrumentPreviewPanel::resized()
{
    const auto rows = previewPanelRows (getLocalBounds());
    const auto& t = rows.title;
    // The button takes up to 18 pixels at the right end of the title, with a gap of up to 4. At x
    // 0 and width 200 it sits at 200 - 18 + 1 = 183 and the name gets 178. The jmin calls keep the
    // name's width from going negative: at width 10 it is 0.
    const int m = juce::jmin (t.getWidth(), 18);
    previewButton.setBounds (t.getX() + t.getWidth() - m + (m - 16) / 2, t.getY() + (t.getHeight() - 16) / 2, 16, 16);
    nameLabel.setBounds (t.withWidth (t.getWidth() - m - juce::jmin (t.getWidth() - m, 4)));
    subtitleLabel.setBounds (rows.subtitle);
    descriptionLabel.setBounds (rows.description);
    tagsRow = rows.tags;
    hotspot.setBounds (rows.screenshot);
}

void InstrumentPreviewPanel::paint (juce::Graphics& g)
{
    // The name is read back from its label, so clearing the label also clears the name passed to
    // the drawing.
    paintDevicePreview (g, getLocalBounds(), screenshot, nameLabel.getText(), tags,
                        {juce::Colour (0xff4488aa), juce::Colour (0xff444444)});
}
} // namespace Virodad::Browser
