/*
 * Builds the content of the small support window: a centred title, one line of text and a
 * hyperlink to the donation page. The constructor fills and colours the controls and then sets the
 * size, which makes resized place them; paint draws just the background behind them. makeContent
 * hands the component out as a plain juce::Component, so callers own the result and depend on no
 * type from here.
 */
#include "dialogs/SupportDialog.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedDialogStyles.h"

namespace Virodad::SupportDialog
{
namespace
{
class SupportContent : public juce::Component
{
public:
    SupportContent()
    {
        // Text colours are copied into the controls once, here, while paint asks the palette again
        // on each draw.
        const auto& dialog = ThemePalette::instance().dialog;
        title.setText (juce::translate ("Support the app!"), juce::dontSendNotification);
        title.setJustificationType (juce::Justification::centred);
        title.setFont (juce::Font (18.0f, juce::Font::bold));
        title.setColour (juce::Label::textColourId, dialog.titleText);
        addAndMakeVisible (title);

        message.setText (juce::translate ("Please support the app development and running costs."),
                         juce::dontSendNotification);
        message.setJustificationType (juce::Justification::centred);
        message.setFont (juce::Font (13.0f));
        message.setColour (juce::Label::textColourId, dialog.subduedText);
        message.setMinimumHorizontalScale (1.0f); // never squeezed
        addAndMakeVisible (message);

        link.setFont (juce::Font (15.0f, juce::Font::bold), false, juce::Justification::centred);
        link.setColour (juce::HyperlinkButton::textColourId, dialog.titleText);
        addAndMakeVisible (link);

        // Comes after the children are set up, because a size change calls resized straight away.
        setSize (440, 190);
    }

    void paint (juce::Graphics& g) override
    {
        ThemedDialog::fillDialogBackground (g, *this, ThemePalette::instance().dialog.background);
    }

    void resized() override
    {
        // The margin is 24, or half the side when that is smaller, so a tiny component ends with
        // an empty area. At 440 x 190 the area is 392 x 142, and the rows and gaps below use 134
        // of that height.
        auto area = getLocalBounds().reduced (juce::jmin (24, getWidth() / 2), juce::jmin (24, getHeight() / 2));
        title.setBounds (area.removeFromTop (30));
        area.removeFromTop (10);
        message.setBounds (area.removeFromTop (48));
        area.removeFromTop (18);
        link.setBounds (area.removeFromTop (28));
    }

private:
    juce::Label title;
    juce::Label message;
    // The address is given at construction: JUCE's URL assignment copies an empty
    // block through memcpy with a null pointer.
    juce::HyperlinkButton link{juce::String (donationPageUrl).fromFirstOccurrenceOf ("://", false, false),
                               juce::URL (donationPageUrl)};
};
} // namespace

std::unique_ptr<juce::Component> makeContent()
{
    return std::make_unique<SupportContent>();
}
} // namespace Virodad::SupportDialog
