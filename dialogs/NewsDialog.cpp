/*
 * Loads the news on a background thread and shows it as a scrolling column of cards, or as one
 * centred message. The constructor starts run(), which blocks in fetchNews() and then posts the
 * result to the message thread, where showItems() or showError() switches between viewport and
 * message. A card measures itself for a given width and layoutCards() stacks the cards by those
 * heights, so heightFor() and the card's resized() have to agree.
 */
#include "dialogs/NewsDialog.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedDialog.h"

NewsDialogContent::NewsItemCard::NewsItemCard (const Virodad::NewsItem& item) : picture (item.image)
{
    const auto& palette = ThemePalette::instance();
    title.setText (item.title, juce::dontSendNotification);
    title.setFont (juce::Font (15.0f, juce::Font::bold));
    title.setColour (juce::Label::textColourId, palette.accent.primary);
    addAndMakeVisible (title);
    // heightFor() and resized() both go by this flag, so the 16 px date row is either counted and
    // laid out or left out of both.
    hasDate = item.date.isNotEmpty();
    if (hasDate)
    {
        date.setText (Virodad::newsDateText (item.date), juce::dontSendNotification);
        date.setFont (juce::Font (12.0f));
        date.setColour (juce::Label::textColourId, palette.dialog.subduedText);
        addAndMakeVisible (date);
    }
    body.setOpaque (false);
    body.setMarkdown (item.content);
    addAndMakeVisible (body);
}

int NewsDialogContent::NewsItemCard::pictureHeightFor (int width) const
{
    if (!picture.isValid() || picture.getWidth() <= 0)
        return 0;
    // Keeps the aspect ratio up to a 200 px cap: a 600 x 400 picture at width 280 gives 187. A
    // result of 0 means no picture row.
    return juce::jmin (200, juce::roundToInt ((double) width * juce::jmax (1, picture.getHeight()) / picture.getWidth()));
}

int NewsDialogContent::NewsItemCard::heightFor (int width)
{
    const int p = pictureHeightFor (width - 20);
    const int t = body.getHeightForWidth (width - 20);
    // Mirrors resized(): margins 20, title 22 and the gap of 4 make 46; a picture adds 8 below
    // itself, hence 54. With a date and a 187 px picture that is 16 + 241 = 257, plus the body.
    return (hasDate ? 16 : 0) + (p == 0 ? 46 : p + 54) + t;
}

void NewsDialogContent::NewsItemCard::resized()
{
    auto area = getLocalBounds().reduced (10);
    title.setBounds (area.removeFromTop (22));
    if (hasDate)
        date.setBounds (area.removeFromTop (16));
    area.removeFromTop (4);
    if (const int p = pictureHeightFor (area.getWidth()); p > 0)
    {
        pictureArea = area.removeFromTop (juce::jmin (p, area.getHeight()));
        area.removeFromTop (juce::jmin (8, area.getHeight()));
    }
    body.setBounds (area);
}

void NewsDialogContent::NewsItemCard::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    g.setColour (palette.dialog.rowOdd);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    g.setColour (palette.combo.outline);
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 4.0f, 1.0f);
    // A small picture is centred, not enlarged: 100 x 50 at width 280 gets a 280 x 140 area but is
    // drawn at its own size.
    if (picture.isValid() && !pictureArea.isEmpty())
        g.drawImage (picture, pictureArea.toFloat(), juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

NewsDialogContent::NewsDialogContent (const juce::String& releaseChannel, bool fetchNow)
    : juce::Thread ("NewsFetcher"), channel (releaseChannel.trim().isEmpty() ? juce::String ("stable") : releaseChannel.trim())
{
    message.setText (TRANS ("Loading news..."), juce::dontSendNotification);
    message.setFont (juce::Font (13.0f));
    message.setJustificationType (juce::Justification::centred);
    message.setColour (juce::Label::textColourId, ThemePalette::instance().dialog.subduedText);
    addAndMakeVisible (message);
    // False keeps ownership here: content is a member, so the viewport must not delete it.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addChildComponent (viewport);
    setSize (560, 480);
    if (fetchNow)
        startThread (juce::Thread::Priority::low);
}

NewsDialogContent::~NewsDialogContent()
{
    // run() uses members of this object, so the thread has to end before they are destroyed.
    stopThread (6000);
}

void NewsDialogContent::run()
{
    auto result = Virodad::fetchNews (channel, true, [this] { return threadShouldExit(); });
    if (result.cancelled || threadShouldExit())
        return;
    // The lambda holds its own copy of the result, because run() may have returned before it is
    // called.
    juce::MessageManager::callAsync ([safe = juce::WeakReference<NewsDialogContent> (this), result]
                                     {
                                         auto* dialog = safe.get();
                                         if (dialog == nullptr)
                                             return;
                                         // A good reply without entries also ends in showError(),
                                         // with the text readNewsReply() set for it.
                                         if (result.ok && !result.items.empty())
                                             dialog->showItems (result.items);
                                         else
                                             dialog->showError (result.errorMessage.isNotEmpty()
                                                                    ? result.errorMessage
                                                                    : juce::String ("Could not load news. Please check your internet connection."));
                                     });
}

void NewsDialogContent::showError (const juce::String& text)
{
    message.setText (text, juce::dontSendNotification);
    message.setVisible (true);
    viewport.setVisible (false);
}

void NewsDialogContent::showItems (const std::vector<Virodad::NewsItem>& items)
{
    message.setVisible (false);
    viewport.setVisible (true);
    // Deleting a card also takes it out of content, which holds only plain pointers to its
    // children.
    cards.clear();
    for (const auto& item : items)
    {
        cards.push_back (std::make_unique<NewsItemCard> (item));
        content.addAndMakeVisible (*cards.back());
    }
    layoutCards();
}

void NewsDialogContent::layoutCards()
{
    if (cards.empty())
        return;
    const int w = juce::jmax (1, viewport.getMaximumVisibleWidth());
    int y = 0;
    for (auto& card : cards)
    {
        const int h = card->heightFor (w);
        card->setBounds (0, y, w, h);
        y += h + 10;
    }
    // Drops the gap after the last card: heights 100 and 150 leave y at 270, so content is 260
    // high.
    content.setSize (w, juce::jmax (1, y - 10));
}

void NewsDialogContent::resized()
{
    const auto area = getLocalBounds().reduced (12);
    message.setBounds (area);
    viewport.setBounds (area);
    // Body heights depend on the width, so the cards are measured again.
    layoutCards();
}

void NewsDialogContent::paint (juce::Graphics& g)
{
    Virodad::ThemedDialog::fillDialogBackground (g, *this, ThemePalette::instance().dialog.background);
}
