/*
 * Shows the rows of makeSampleInfoRows as pairs of labels, with a button that reveals the file.
 * The constructor builds the labels once; setInfo later swaps their texts, decides whether the
 * file can be revealed and lays the view out again. The last row differs from the others: its
 * value stands below its name and is wrapped to the width. Its unwrapped text is kept in
 * lastValue, from which both the height and the line breaks are worked out.
 */
#include "editors/sample/SampleInfoView.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedDialogStyles.h"

#include <cmath>

namespace Virodad
{
SampleInfoView::SampleInfoView()
{
    title.setText ("Audio file", juce::dontSendNotification);
    addAndMakeVisible (title);
    // An empty record already yields all the rows, so their number and names are fixed here.
    for (const auto& row : makeSampleInfoRows ({}))
    {
        auto name = std::make_unique<juce::Label>();
        auto value = std::make_unique<juce::Label>();
        name->setText (row.first, juce::dontSendNotification);
        addAndMakeVisible (*name);
        addAndMakeVisible (*value);
        rows.emplace_back (std::move (name), std::move (value));
    }
    showButton.setTooltip ("Show in OS");
    showButton.onClick = [this]
    {
        // Checked again at the click, because the file may have been moved or deleted since
        // setInfo ran.
        if (fileToReveal.exists() && onRevealFile)
            onRevealFile (fileToReveal);
    };
    onRevealFile = [] (const juce::File& file) { file.revealToUser(); };
    addAndMakeVisible (showButton);
    applyTheme();
    // Comes last because it fills and lays out the rows made above.
    setInfo ({});
}

void SampleInfoView::applyTheme()
{
    ThemedDialog::styleLabel (title, 2);
    title.setJustificationType (juce::Justification::centredLeft);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        ThemedDialog::styleLabel (*rows[i].first, 0);
        ThemedDialog::styleLabel (*rows[i].second, 1);
        rows[i].first->setJustificationType (juce::Justification::centredLeft);
        // The last value can run over several lines, so it starts at the top of its box.
        rows[i].second->setJustificationType (i + 1 == rows.size() ? juce::Justification::topLeft
                                                                   : juce::Justification::centredLeft);
    }
    const auto& palette = ThemePalette::instance();
    showButton.setColour (juce::TextButton::buttonColourId, palette.button.background);
    showButton.setColour (juce::TextButton::buttonOnColourId, palette.button.backgroundDown);
    showButton.setColour (juce::TextButton::textColourOffId, palette.button.text);
    showButton.setColour (juce::TextButton::textColourOnId, palette.button.text);
}

void SampleInfoView::setInfo (const SampleInfo& info)
{
    const auto texts = makeSampleInfoRows (info);
    for (size_t i = 0; i < juce::jmin (texts.size(), rows.size()); ++i)
    {
        rows[i].first->setText (texts[i].first, juce::dontSendNotification);
        rows[i].second->setText (texts[i].second, juce::dontSendNotification);
    }
    // The label itself will hold line breaks after resized; wrapping that text again at another
    // width would keep the old breaks.
    lastValue = texts.empty() ? juce::String() : texts.back().second;
    if (!rows.empty())
        rows.back().second->setTooltip (info.status != SampleInfo::noFile ? info.path : juce::String());
    // An unreadable file was still found on disk, so it can be revealed. In the other states
    // fileToReveal becomes an empty File, which does not exist, and the click does nothing.
    const bool revealable = info.status == SampleInfo::unreadable || info.status == SampleInfo::read;
    fileToReveal = revealable ? juce::File (info.path) : juce::File();
    showButton.setEnabled (revealable);
    // Called directly because a new file name needs new line breaks even when the bounds stay the
    // same.
    resized();
}

juce::String SampleInfoView::getValueText (int row) const
{
    return juce::isPositiveAndBelow (row, (int)rows.size()) ? rows[(size_t)row].second->getText() : juce::String();
}

int SampleInfoView::layoutFilenameText (int width) const
{
    if (rows.empty())
        return 0;
    const auto& label = *rows.back().second;
    const auto border = label.getBorderSize();
    // The same width as resized wraps to, so the counted lines match the drawn ones. It stays at 1
    // or more because wrapPathForWidth returns the text unbroken for a width of 0.
    const int available = juce::jmax (1, width - border.getLeftAndRight());
    const auto font = label.getFont();
    const auto lines = juce::jmax (1, juce::StringArray::fromLines (wrapPathForWidth (lastValue, font, available)).size());
    return border.getTopAndBottom() + (int)std::ceil (font.getHeight() * (float)lines) + 2;
}

int SampleInfoView::getPreferredHeight (int width) const
{
    if (rows.empty())
        return titleHeight;
    // The 26 is the title's 22 and the gap of 4 that resized takes off first. Seven rows of 18
    // make 126, so the view needs 152 plus the height of the wrapped file name, which lies below
    // its own row.
    return layoutFilenameText (width) + rowHeight * (int)rows.size() + 26;
}

void SampleInfoView::resized()
{
    auto area = getLocalBounds();
    title.setBounds (area.removeFromTop (juce::jmin (titleHeight, area.getHeight())));
    area.removeFromTop (juce::jmin (4, area.getHeight()));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto strip = area.removeFromTop (juce::jmin (rowHeight, area.getHeight()));
        auto& [name, value] = rows[i];
        if (i + 1 < rows.size())
        {
            name->setBounds (strip.removeFromLeft (juce::jmin (nameWidth, strip.getWidth())));
            value->setBounds (strip);
            continue;
        }
        const int buttonWidth = juce::jmin (showButtonWidth, strip.getWidth());
        // The button shares the last row with the name, which leaves the full width below for the
        // file name.
        showButton.setBounds (strip.getRight() - buttonWidth, strip.getY() + 1, buttonWidth, strip.getHeight() - 2);
        name->setBounds (strip.withWidth (strip.getWidth() - buttonWidth));
        // Cut to the space left, so a long path in a low view loses its lower lines.
        const int textHeight = juce::jmin (layoutFilenameText (area.getWidth()), area.getHeight());
        value->setText (wrapPathForWidth (lastValue, value->getFont(),
                                          juce::jmax (1, area.getWidth() - value->getBorderSize().getLeftAndRight())),
                        juce::dontSendNotification);
        value->setBounds (area.removeFromTop (textHeight));
    }
}
} // namespace Virodad
