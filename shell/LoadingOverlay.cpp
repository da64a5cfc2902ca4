/*
 * Draws a dimmed layer with a centred card over the shell and lays out the spinner, texts,
 * progress bar and "Cancel" button on it. The card's position is worked out from the overlay's
 * size and the button's visibility each time, both for painting and for placing the children.
 * Progress reaches the bar through a shared number, and the wish to show the bar is kept apart
 * from its actual visibility, so that it can follow the overlay.
 */
#include "shell/LoadingOverlay.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedDialogStyles.h"

LoadingOverlay::LoadingOverlay()
{
    const auto& palette = ::ThemePalette::instance();
    addAndMakeVisible (spinner);
    title.setFont (juce::Font (16.0f));
    title.setColour (juce::Label::textColourId, palette.text.title);
    status.setFont (juce::Font (12.0f));
    status.setColour (juce::Label::textColourId, palette.text.muted.withMultipliedAlpha (0.85f));
    for (auto* l : {&title, &status})
    {
        l->setJustificationType (juce::Justification::centredLeft);
        l->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*l);
    }
    // The bar of a themed dialog: its look and colours.
    Virodad::ThemedDialog::styleProgressBar (bar);
    // Both start hidden: the bar appears through setProgressBarVisible(), the button when the
    // owner makes it visible.
    addChildComponent (bar);
    addChildComponent (cancelButton);
    // onCancel is read at the click, so it can be set or exchanged at any time; without one the
    // click does nothing.
    cancelButton.onClick = [this]
    {
        if (onCancel)
            onCancel();
    };
    setInterceptsMouseClicks (true, true);
    setAlwaysOnTop (true);
}

LoadingOverlay::~LoadingOverlay()
{
    // The shared dialog look outlives the bar; the bar lets go of it first.
    bar.setLookAndFeel (nullptr);
}

void LoadingOverlay::setTexts (const juce::String& titleText, const juce::String& statusText)
{
    setTitle (titleText);
    setStatus (statusText);
}

// The wish is remembered even while the overlay is hidden, and visibilityChanged() applies it when
// the overlay appears.
void LoadingOverlay::setProgressBarVisible (bool shown)
{
    barWanted = shown;
    bar.setVisible (shown && isVisible());
}

// A visible bar animates on its own timer even under a hidden overlay.
void LoadingOverlay::visibilityChanged()
{
    bar.setVisible (barWanted && isVisible());
}

void LoadingOverlay::setProgress (double fraction, bool indeterminate)
{
    // Unknown progress only raises the flag: the value stays within 0..1.
    noProgress = indeterminate;
    if (fraction >= 0.0)
        progress = juce::jlimit (0.0, 1.0, fraction);
}

// In a 1000 x 600 overlay the card lies at (310, 235), or at (310, 214) with the button. That
// shift moves all the children, which are placed only in resized(), so the button's visibility
// should be settled before the layout.
juce::Rectangle<int> LoadingOverlay::getCardBounds() const
{
    const int height = cancelButton.isVisible() ? cardHeightWithCancel : cardHeight;
    return getLocalBounds().withSizeKeepingCentre (cardWidth, height);
}

void LoadingOverlay::paint (juce::Graphics& g)
{
    const auto& palette = ::ThemePalette::instance();
    g.fillAll (juce::Colour (0xAA0D1117));
    const auto card = getCardBounds().toFloat();
    g.setGradientFill (juce::ColourGradient::vertical (palette.dialog.background.brighter (0.06f), card.getY(),
                                                       palette.dialog.background, card.getBottom()));
    g.fillRoundedRectangle (card, 8.0f);
    g.setColour (palette.border.panel);
    // Half a pixel inwards puts the one-pixel line fully inside the card's edge.
    g.drawRoundedRectangle (card.reduced (0.5f), 8.0f, 1.0f);
}

void LoadingOverlay::resized()
{
    const auto card = getCardBounds();
    // Positions are relative to the card's corner. The button ends at 136 + 22 = 158, below the
    // plain card's 130, which is why the card grows to 172 when it shows.
    const auto at = [&card] (int x, int y, int w, int h)
    { return juce::Rectangle<int> (card.getX() + x, card.getY() + y, w, h); };
    spinner.setBounds (at (16, 41, 36, 36));
    title.setBounds (at (66, 14, 298, 24));
    status.setBounds (at (66, 44, 298, 34));
    bar.setBounds (at (66, 84, 298, 20));
    cancelButton.setBounds (at (176, 136, 78, 22));
}
