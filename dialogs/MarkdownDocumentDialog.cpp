/*
 * Shows a markdown document in a scrolling view below a title and subtitle, and opens its links on
 * a click. Setting the text cuts it into blocks and marks the old layout stale; laying out for a
 * wrap width then styles the blocks and stacks them. Painting and link hit tests both read those
 * stored layouts, so they agree on where the text is. The dialog's resized sets the view's width,
 * from which the view works out its own height for the viewport to scroll.
 */
#include "dialogs/MarkdownDocumentDialog.h"

#include "platform/DesktopOpen.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedDialog.h"

namespace Virodad
{
MarkdownDocumentDialogContent::MarkdownView::MarkdownView()
    : openLink ([] (const juce::String& url) { Platform::openWithDesktop (url); })
{
    // Holds because paint fills the whole clip before it draws text.
    setOpaque (true);
}

void MarkdownDocumentDialogContent::MarkdownView::setMarkdown (const juce::String& text)
{
    markdown = text;
    // Forces the next layoutForWidth to run even at an unchanged width: its callers here pass at
    // least 1, so -1 never matches.
    laidOutWidth = -1;
    textHeight = 0.0f;
    blocks.clear();
    // Cut after at least 12 lines, at an empty line (never inside a table,
    // which has none); the empty line opens the next block.
    const auto lines = juce::StringArray::fromLines (markdown);
    juce::StringArray current;
    for (const auto& line : lines)
    {
        if (current.size() >= 12 && line.trim().isEmpty())
        {
            blocks.push_back ({current.joinIntoString ("\n"), {}, {}, 0.0f});
            current.clear();
        }
        current.add (line);
    }
    // The remainder is added whatever its length, so even an empty text yields one block.
    blocks.push_back ({current.joinIntoString ("\n"), {}, {}, 0.0f});
    repaint();
}

void MarkdownDocumentDialogContent::MarkdownView::layoutForWidth (int wrapWidth)
{
    // paint comes through here each time, so an unchanged width must cost nothing.
    if (wrapWidth == laidOutWidth)
        return;
    laidOutWidth = wrapWidth;
    ++layoutCount;
    const MarkdownText::Colours colours{textColour, ThemePalette::instance().accent.primary};
    float top = 0.0f;
    for (auto& block : blocks)
    {
        // Each block is styled on its own, so link positions count from the block's start, like
        // the string ranges of its layout that getLinkAt compares them with.
        auto styled = MarkdownText::style (block.text, colours);
        block.links = std::move (styled.links);
        block.layout.createLayout (styled.text, (float) wrapWidth);
        // Blocks 100 and 50 high get tops 0 and 100, and textHeight ends at 150.
        block.top = top;
        top += block.layout.getHeight();
    }
    textHeight = top;
}

std::vector<MarkdownText::Link> MarkdownDocumentDialogContent::MarkdownView::getLinks() const
{
    std::vector<MarkdownText::Link> all;
    for (const auto& block : blocks)
        all.insert (all.end(), block.links.begin(), block.links.end());
    return all;
}

int MarkdownDocumentDialogContent::MarkdownView::getHeightForWidth (int width)
{
    const int w = juce::jmax (width, 1);
    // A width of 628 leaves 600 for wrapping after two margins of 14. paint derives the same
    // number from the size set below, so it reuses this layout.
    layoutForWidth (juce::jmax (w - 2 * margin, 1));
    const int h = juce::jmax (juce::roundToInt (textHeight) + 2 * margin, 1);
    setSize (w, h);
    return h;
}

juce::String MarkdownDocumentDialogContent::MarkdownView::getLinkAt (juce::Point<float> point) const
{
    for (const auto& block : blocks)
    {
        // Moves the point into the block's own coordinates: (20, 120) in a block with top 100
        // becomes (6, 6).
        const auto p = point - juce::Point<float> ((float) margin, (float) margin + block.top);
        if (p.y < 0.0f || p.y > block.layout.getHeight())
            continue;
        const auto& layout = block.layout;
        for (const auto& link : block.links)
            for (int l = 0; l < layout.getNumLines(); ++l)
            {
                const auto& line = layout.getLine (l);
                // Ranges exclude their end, so a link at 10 to 15 does not touch a line that
                // starts at 15. A link wrapped over several lines is tested on each.
                if (line.stringRange.getEnd() <= link.start || line.stringRange.getStart() >= link.end)
                    continue;
                // The line origin lies on the baseline: ascent reaches up from it, descent down.
                if (p.y < line.lineOrigin.y - line.ascent || p.y > line.lineOrigin.y + line.descent)
                    continue;
                for (const auto* run : line.runs)
                {
                    if (run->stringRange.getEnd() <= link.start || run->stringRange.getStart() >= link.end)
                        continue;
                    // Run bounds are relative to the line's origin, hence the added x below.
                    const auto extent = run->getRunBoundsX();
                    if (p.x >= line.lineOrigin.x + extent.getStart() && p.x <= line.lineOrigin.x + extent.getEnd())
                        return link.url;
                }
            }
    }
    return {};
}

void MarkdownDocumentDialogContent::MarkdownView::paint (juce::Graphics& g)
{
    layoutForWidth (juce::jmax (getWidth() - 2 * margin, 1));
    g.fillAll (ThemePalette::instance().dialog.inputBg);
    const auto clip = g.getClipBounds().toFloat();
    for (const auto& block : blocks)
    {
        const juce::Rectangle<float> area ((float) margin, (float) margin + block.top, (float) laidOutWidth,
                                           juce::jmax (block.layout.getHeight(), 1.0f));
        if (area.intersects (clip))
            block.layout.draw (g, area);
    }
}

void MarkdownDocumentDialogContent::MarkdownView::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (MarkdownText::isOpenableLink (getLinkAt (e.position)) ? juce::MouseCursor::PointingHandCursor
                                                                           : juce::MouseCursor::NormalCursor);
}

void MarkdownDocumentDialogContent::MarkdownView::mouseUp (const juce::MouseEvent& e)
{
    // A press that moved 4 pixels or more counts as a drag and opens nothing.
    if (e.getDistanceFromDragStart() >= 4)
        return;
    if (const auto url = getLinkAt (e.position); MarkdownText::isOpenableLink (url) && openLink)
        openLink (url);
}

MarkdownDocumentDialogContent::MarkdownDocumentDialogContent (const juce::String& titleText,
                                                              const juce::String& subtitleText,
                                                              const juce::String& markdown,
                                                              const juce::String& actionText,
                                                              std::function<void()> action)
    : onAction (std::move (action))
{
    setOpaque (true);
    const auto& palette = ThemePalette::instance();
    title.setText (titleText, juce::dontSendNotification);
    title.setFont (juce::Font (22.0f, juce::Font::bold));
    title.setJustificationType (juce::Justification::centredLeft);
    title.setColour (juce::Label::textColourId, palette.dialog.titleText);
    addAndMakeVisible (title);
    subtitle.setText (subtitleText, juce::dontSendNotification);
    subtitle.setFont (juce::Font (13.0f));
    subtitle.setJustificationType (juce::Justification::centredLeft);
    subtitle.setColour (juce::Label::textColourId, palette.accent.primary);
    addAndMakeVisible (subtitle);
    // Without a text the button is never made visible, and resized then reserves no room for it.
    if (actionText.isNotEmpty())
    {
        actionButton.setButtonText (actionText);
        ThemedDialog::stylePrimaryButton (actionButton);
        actionButton.onClick = [this]
        {
            if (onAction)
                onAction();
        };
        addAndMakeVisible (actionButton);
    }
    viewport.setScrollBarsShown (true, false);
    // False keeps ownership here: the view is a member, which the viewport must not delete.
    viewport.setViewedComponent (&view, false);
    addAndMakeVisible (viewport);
    view.setMarkdown (markdown);
    // Comes last because it triggers resized, which lays out the text and places the children set
    // up above.
    setSize (700, 520);
}

void MarkdownDocumentDialogContent::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    ThemedDialog::fillDialogBackground (g, *this, palette.dialog.background);
    const auto card = getLocalBounds().reduced (12).toFloat();
    g.setColour (palette.dialog.inputBg);
    g.fillRoundedRectangle (card, 6.0f);
    g.setColour (palette.combo.outline);
    g.drawRoundedRectangle (card, 6.0f, 1.0f);
    if (documentArea.getWidth() >= 1 && documentArea.getHeight() >= 1)
    {
        g.setColour (palette.dialog.inputBg);
        g.fillRoundedRectangle (documentArea.toFloat(), 4.0f);
        g.setColour (palette.combo.outline);
        g.drawRoundedRectangle (documentArea.toFloat(), 4.0f, 1.0f);
    }
}

void MarkdownDocumentDialogContent::resized()
{
    // At 700 by 520 this leaves 652 by 472. Header and gap take 68, the button row 30 if shown,
    // the insets 4, so the document gets a height of 370, or 400 without a button. The jmin calls
    // keep each cut within what is left in a small window.
    auto area = getLocalBounds().reduced (24);
    auto header = area.removeFromTop (juce::jmin (56, area.getHeight()));
    title.setBounds (header.removeFromTop (juce::jmin (30, header.getHeight())));
    subtitle.setBounds (header);
    area.removeFromTop (juce::jmin (12, area.getHeight()));
    if (actionButton.isVisible())
    {
        actionButton.setBounds (area.removeFromBottom (juce::jmin (22, area.getHeight())).withWidth (juce::jmin (78, area.getWidth())));
        area.removeFromBottom (juce::jmin (8, area.getHeight()));
    }
    area.removeFromTop (juce::jmin (2, area.getHeight()));
    area.removeFromBottom (juce::jmin (2, area.getHeight()));
    documentArea = area;
    // Must precede the loop, which reads the visible width that these bounds determine.
    viewport.setBounds (area);
    // Twice: the first size may bring the scroll bar, which narrows the view.
    for (int i = 0; i < 2; ++i)
        view.getHeightForWidth (juce::jmax (viewport.getMaximumVisibleWidth(), 1));
}
} // namespace Virodad
