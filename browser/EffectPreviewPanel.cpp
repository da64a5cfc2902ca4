/*
 * Shows the details of one audio or MIDI effect at a time. showEffect tells built-in from hosted
 * devices by the id, works out subtitle, description and screenshot from that, and stores what
 * paint needs later: the image, the tags and the accent colour. The labels and the hotspot are
 * child components, placed by resized from one shared row layout.
 */
#include "browser/EffectPreviewPanel.h"

#include "browser/DeviceDescriptions.h"
#include "browser/DevicePreviewDrawing.h"
#include "theme/ResourceImages.h"

namespace Virodad::Browser
{
namespace
{
const juce::Colour audioAccent{0xff558866}, midiAccent{0xff7755aa};
}

EffectPreviewPanel::EffectPreviewPanel()
{
    styleDevicePreviewLabels (*this, nameLabel, subtitleLabel, descriptionLabel);
    addAndMakeVisible (hotspot);
}

juce::String EffectPreviewPanel::screenshotName (const juce::String& typeId, bool isMidiEffect)
{
    // MIDI type ids only swap underscores for hyphens, so "a_b" becomes "a-b"; the table below is
    // not consulted for them.
    if (isMidiEffect)
        return typeId.replace ("_", "-");
    static const std::pair<const char*, const char*> renamed[] = {{"jchorus", "j-chorus"}, {"eqcurve3", "eq-curve"},
                                                                  {"eqcurve", "eq-curve-n"}, {"filter", "filter-fx"},
                                                                  {"ir", "cabinet"}};
    // Whole ids are compared, so "eqcurve3" cannot be caught by the "eqcurve" entry and the order
    // of the table does not matter. An id without an entry is used unchanged.
    for (const auto& [from, to] : renamed)
        if (typeId == from)
            return to;
    return typeId;
}

void EffectPreviewPanel::showEffect (const juce::String& name, const juce::String& id,
                                     const juce::StringArray& newTags, bool isMidi)
{
    deviceId = id;
    tags = newTags;
    nameLabel.setText (name, juce::dontSendNotification);
    juce::String subtitle, description;
    if (id.startsWith ("internal-effect:") || id.startsWith ("internal-midi-effect:"))
    {
        // The prefix follows isMidi, not the id: "internal-effect:filter" with isMidi false gives
        // "filter" and asks for screenshots/filter-fx.png, while an id of the other kind leaves
        // the type id empty.
        const char* prefix = isMidi ? "internal-midi-effect:" : "internal-effect:";
        const auto typeId = id.contains (prefix) ? id.fromFirstOccurrenceOf (prefix, false, false) : juce::String();
        subtitle = isMidi ? "Internal MIDI Effect" : "Internal Audio Effect";
        description = juce::translate (isMidi ? midiEffectDescription (typeId) : effectDescription (typeId));
        screenshot = loadResourceImage ("screenshots/" + screenshotName (typeId, isMidi) + ".png");
    }
    else
    {
        subtitle = hostedDeviceSubtitle (tags);
        if (subtitle.isEmpty())
            subtitle = juce::String (isMidi ? "%FORMAT% MIDI Effect" : "%FORMAT% Effect")
                           .replace ("%FORMAT%", pluginFormatDisplayName (id));
        // Without this the screenshot of a built-in effect shown before would stay; the
        // description is still empty here for the same result.
        screenshot = {};
    }
    subtitleLabel.setText (subtitle, juce::dontSendNotification);
    descriptionLabel.setText (description, juce::dontSendNotification);
    hotspot.setImage (screenshot);
    accentColour = isMidi ? midiAccent : audioAccent;
    resized();
    repaint();
}

void EffectPreviewPanel::clearPreview()
{
    deviceId.clear();
    for (auto* l : {&nameLabel, &subtitleLabel, &descriptionLabel})
        l->setText ({}, juce::dontSendNotification);
    screenshot = {};
    hotspot.setImage ({});
    repaint();
}

void EffectPreviewPanel::resized()
{
    const auto rows = previewPanelRows (getLocalBounds());
    nameLabel.setBounds (rows.title);
    subtitleLabel.setBounds (rows.subtitle);
    descriptionLabel.setBounds (rows.description);
    tagsRow = rows.tags;
    hotspot.setBounds (rows.screenshot);
}

void EffectPreviewPanel::paint (juce::Graphics& g)
{
    paintDevicePreview (g, getLocalBounds(), screenshot, nameLabel.getText(), tags,
                        {accentColour, accentColour.withAlpha (0.4f)});
}
} // namespace Virodad::Browser
