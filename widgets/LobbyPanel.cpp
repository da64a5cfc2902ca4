/*
 * Draws the lobby: a scrolling list of project cards, the online users, and a chat with an entry
 * line. The contents come from a LobbyViewState owned elsewhere, whose two callbacks the panel
 * takes over while it lives: a general change refreshes everything, a preview change repaints just
 * the cards concerned. User actions leave through the panel's own callbacks, each checked before
 * it is called. resized works out the areas that paint later reads, so it has to run whenever the
 * row counts change.
 */
#include "widgets/LobbyPanel.h"

#include "theme/ThemePalette.h"
#include "theme/Typefaces.h"

namespace Virodad
{
namespace
{
constexpr int cardInset = 8, sectionTitleHeight = 24;

// Minutes and zero-padded seconds: 125 gives "2:05". Hours are not split off, so 3600 gives
// "60:00".
juce::String durationText (int seconds)
{
    return juce::String (seconds / 60) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2);
}

// A card is one pitch minus the inset high, which leaves an 8 px gap before the next one.
// Painting, clicks and partial repaints share this, so they agree on where a card is.
juce::Rectangle<int> cardBounds (int index, int listWidth)
{
    return {cardInset, cardInset + index * LobbyViewState::cardPitch, listWidth - 2 * cardInset,
            LobbyViewState::cardPitch - cardInset};
}

// A square as high as the card's inner area. paintCard cuts the same square for the cover it
// draws, so the two insets of 10 must change together.
juce::Rectangle<int> coverBounds (juce::Rectangle<int> card)
{
    auto inner = card.reduced (10);
    return inner.removeFromLeft (inner.getHeight());
}

// Both drawing and hit testing use this area, so the visible button is also the one that reacts.
juce::Rectangle<int> previewButtonBounds (juce::Rectangle<int> card)
{
    return coverBounds (card).withSizeKeepingCentre (40, 40);
}

// Kind 1 and kind 2 have colours of their own; every other value gets the primary accent.
juce::Colour statusColour (int kind)
{
    const auto& theme = ThemePalette::instance();
    return kind == 1 ? theme.accent.tertiary : kind == 2 ? theme.text.muted : theme.accent.primary;
}
} // namespace

// The cards, one per visible project, at the state's pitch.
class LobbyPanel::CardList : public juce::Component
{
public:
    // Being opaque obliges paint to cover the whole area, which its first fill does.
    explicit CardList (LobbyViewState& s) : state (s) { setOpaque (true); }

    void paint (juce::Graphics& g) override
    {
        const auto& theme = ThemePalette::instance();
        g.fillAll (theme.background.gradientStart);
        const auto& cards = state.getVisibleCards();
        // An empty list still tells loading apart from finding nothing, with the message centred
        // in the space of the first card.
        if (cards.empty())
        {
            g.setColour (theme.text.muted);
            g.setFont (makeUiFont ({}, 14.0f));
            const auto text = state.isCatalogLoading() ? TRANS ("Loading public projects...") : TRANS ("No public projects found");
            g.drawText (text, getLocalBounds().withHeight (LobbyViewState::cardPitch), juce::Justification::centred, false);
            return;
        }
        const auto clip = g.getClipBounds();
        for (size_t i = 0; i < cards.size(); ++i)
        {
            const auto card = cardBounds ((int) i, getWidth());
            // Cards outside the dirty region are skipped, so scrolling or a progress update
            // doesn't redraw the whole list.
            if (card.intersects (clip))
            {
                paintCard (g, cards[i], card, (int) i == state.getSelectedProject());
                // Cards without audio get no button, and mouseUp ignores clicks on them to match.
                // The preview goes only to the card it belongs to; the others get null and show a
                // plain play button.
                if (cards[i].audioHash.isNotEmpty())
                    paintPreview (g, card, state.getPreview().projectId == cards[i].id ? &state.getPreview() : nullptr);
            }
        }
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        // Releases that end a drag don't count as clicks.
        if (!e.mouseWasClicked())
            return;
        // Division cuts towards zero, so a click in the top inset also yields index 0. That is
        // harmless, because the button test below still has to match.
        const int index = (e.getPosition().y - cardInset) / LobbyViewState::cardPitch;
        const auto& cards = state.getVisibleCards();
        if (index < 0 || index >= (int) cards.size() || cards[(size_t) index].audioHash.isEmpty())
            return;
        if (previewButtonBounds (cardBounds (index, getWidth())).contains (e.getPosition()) && onPreviewClicked)
            onPreviewClicked (cards[(size_t) index].id);
    }

    // A project that isn't among the visible cards has no area to refresh, so a negative index
    // does nothing.
    void repaintCard (const juce::String& projectId)
    {
        const int index = state.visibleIndexOf (projectId);
        if (index >= 0)
            repaint (cardBounds (index, getWidth()));
    }

    std::function<void (const juce::String&)> onPreviewClicked;

private:
    // The play button over the cover, and while this card's preview runs, its stop button and progress.
    static void paintPreview (juce::Graphics& g, juce::Rectangle<int> card, const LobbyPreview* preview)
    {
        const auto& theme = ThemePalette::instance();
        const auto button = previewButtonBounds (card).toFloat();
        g.setColour (theme.background.gradientStart.withAlpha (0.75f));
        g.fillEllipse (button);
        g.setColour (theme.text.bright);
        const auto glyph = button.reduced (13.0f);
        // Loading already shows the stop square, not just playing. A preview that does neither
        // shows the triangle again but keeps its progress bar.
        if (preview != nullptr && (preview->playing || preview->loading))
            g.fillRect (glyph);
        else
        {
            juce::Path triangle;
            // Moved 2 px to the right, as a triangle centred by its box looks too far left in the
            // circle.
            triangle.addTriangle (glyph.getX() + 2.0f, glyph.getY(), glyph.getRight() + 2.0f, glyph.getCentreY(),
                                  glyph.getX() + 2.0f, glyph.getBottom());
            g.fillPath (triangle);
        }
        if (preview == nullptr)
            return;
        const auto cover = coverBounds (card).toFloat();
        // A strip 5 px high, kept 4 px away from the cover's left, right and bottom edges.
        const auto bar = cover.withTop (cover.getBottom() - 5.0f).reduced (4.0f, 0.0f).translated (0.0f, -4.0f);
        g.setColour (theme.background.gradientStart.withAlpha (0.6f));
        g.fillRect (bar);
        // While loading, the empty bar stays and the text fills the space between button and bar.
        if (preview->loading)
        {
            g.setColour (theme.text.bright);
            g.setFont (makeUiFont ({}, 11.0f));
            g.drawText (TRANS ("Loading..."), cover.withTop (button.getBottom() + 2.0f).withBottom (bar.getY()),
                        juce::Justification::centred, false);
            return;
        }
        // An unknown length of 0 gives an empty bar instead of a division by zero, and positions
        // past the end stop at full. 30 of 120 seconds fills a quarter.
        const double fraction = preview->lengthSeconds > 0.0
                                    ? juce::jlimit (0.0, 1.0, preview->positionSeconds / preview->lengthSeconds)
                                    : 0.0;
        g.setColour (theme.accent.primary);
        g.fillRect (bar.withWidth (bar.getWidth() * (float) fraction));
    }

    static void paintCard (juce::Graphics& g, const LobbyProjectCard& c, juce::Rectangle<int> area, bool selected)
    {
        const auto& theme = ThemePalette::instance();
        g.setColour (selected ? theme.app.tracks.laneBgSelected.brighter (0.2f) : theme.rack.bottom);
        g.fillRoundedRectangle (area.toFloat(), 6.0f);
        // Each step cuts its strip off inner, so the order of the calls is the layout from top to
        // bottom.
        auto inner = area.reduced (10);
        const auto cover = inner.removeFromLeft (inner.getHeight()).toFloat();
        g.setGradientFill (juce::ColourGradient (c.colour.brighter (0.3f), cover.getTopLeft(), c.colour.darker (0.5f),
                                                 cover.getBottomRight(), false));
        g.fillRoundedRectangle (cover, 4.0f);
        inner.removeFromLeft (12);

        g.setColour (theme.text.bright);
        g.setFont (makeUiFont ({}, 16.0f, juce::Font::bold));
        g.drawText (c.title, inner.removeFromTop (22), juce::Justification::centredLeft, true);
        g.setColour (c.colour.brighter (0.4f));
        g.setFont (makeUiFont ({}, 13.0f));
        g.drawText (c.ownerLabel, inner.removeFromTop (18), juce::Justification::centredLeft, true);
        g.setColour (theme.text.label);
        const auto dot = juce::String::fromUTF8 ("  \xc2\xb7  ");
        auto facts = c.genreLabel + dot + juce::String (c.bpm) + " BPM";
        // A duration of 0 or less leaves out the last fact and its separator.
        if (c.durationSeconds > 0)
            facts << dot << durationText (c.durationSeconds);
        g.drawText (facts, inner.removeFromTop (18), juce::Justification::centredLeft, true);
        g.setColour (theme.text.muted);
        g.setFont (makeUiFont ({}, 12.0f));
        // Taken from the bottom before the description is drawn, so the description gets just the
        // space in between and can't run into the counts.
        const auto footer = inner.removeFromBottom (16);
        g.drawFittedText (c.description, inner, juce::Justification::topLeft, 2);
        juce::String counts;
        // Votes are the difference of the two counts, so 3 up and 5 down shows "-2 votes".
        counts << juce::String (c.upvotes - c.downvotes) << " votes   " << juce::String (c.favorites) << " favorites   "
               << juce::String (c.commentCount) << " comments";
        g.drawText (counts, footer, juce::Justification::centredLeft, true);
    }

    // Not owned; it has to outlive the list.
    LobbyViewState& state;
};

// Its parents' visibility and window count as well as the view's own.
class LobbyPanel::ShowWatcher : public juce::ComponentMovementWatcher
{
public:
    explicit ShowWatcher (LobbyPanel& v) : juce::ComponentMovementWatcher (&v), view (v) {}
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { view.showingMayHaveChanged(); }
    void componentVisibilityChanged() override { view.showingMayHaveChanged(); }

private:
    LobbyPanel& view;
};

// The state must outlive the panel, since the destructor still writes to it. Its callbacks are set
// last, when the children they touch are ready.
LobbyPanel::LobbyPanel (LobbyViewState& s) : state (s), cards (std::make_unique<CardList> (s))
{
    showWatcher = std::make_unique<ShowWatcher> (*this);
    setOpaque (true);
    searchBox.setTextToShowWhenEmpty (TRANS ("Search projects, producers, genres"), ThemePalette::instance().text.muted);
    searchBox.setComponentID ("lobbySearch");
    searchBox.setTitle (TRANS ("Search the lobby"));
    // Typing filters through the state at once, while Return hands the trimmed text to the owner's
    // onSearch.
    searchBox.onTextChange = [this] { state.setSearchText (searchBox.getText()); };
    searchBox.onReturnKey = [this]
    {
        if (onSearch)
            onSearch (searchBox.getText().trim());
    };
    addAndMakeVisible (searchBox);
    // Passing false leaves ownership with the panel: cards is held by a unique_ptr here and
    // chatList is a plain member, so the viewports must not delete them.
    cardViewport.setViewedComponent (cards.get(), false);
    cardViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (cardViewport);
    chatList.textColour = ThemePalette::instance().text.bright;
    chatList.fontHeight = 13.0f;
    chatViewport.setViewedComponent (&chatList, false);
    chatViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (chatViewport);
    chatEntry.setTextToShowWhenEmpty (TRANS ("Say something to the lobby"), ThemePalette::instance().text.muted);
    chatEntry.setComponentID ("lobbyChatEntry");
    chatEntry.setTitle (TRANS ("Lobby chat message"));
    chatEntry.onReturnKey = [this]
    {
        const auto line = chatEntry.getText().trim();
        // The line is cleared only when onSendChat reports success, so a message that wasn't taken
        // stays for another try.
        if (line.isNotEmpty() && onSendChat && onSendChat (line))
            chatEntry.clear();
    };
    addChildComponent (chatEntry);
    chatEntry.setVisible (!state.isSignedOut());
    cards->onPreviewClicked = [this] (const juce::String& id)
    {
        if (onPreviewClicked)
            onPreviewClicked (id);
    };
    state.onChanged = [this] { stateChanged(); };
    state.onPreviewChanged = [this] (const juce::String& previous) { previewChanged (previous); };
}

LobbyPanel::~LobbyPanel()
{
    // The watcher goes first so that it can't report to a panel being taken down. The state lives
    // on, so its callbacks, which capture this, are emptied as well.
    showWatcher.reset();
    state.onChanged = nullptr;
    state.onPreviewChanged = nullptr;
}

void LobbyPanel::previewChanged (const juce::String& previousProjectId)
{
    // Only the cards the preview left and reached.
    cards->repaintCard (previousProjectId);
    cards->repaintCard (state.getPreview().projectId);
}

// The button in the panel's own coordinates, cut to the visible part of the list. The result is
// empty for a bad index, a card without audio, or a button scrolled out of view.
juce::Rectangle<int> LobbyPanel::getPreviewButtonArea (int visibleIndex) const
{
    const auto& visible = state.getVisibleCards();
    if (visibleIndex < 0 || visibleIndex >= (int) visible.size() || visible[(size_t) visibleIndex].audioHash.isEmpty())
        return {};
    const auto inList = previewButtonBounds (cardBounds (visibleIndex, cards->getWidth()));
    return getLocalArea (cards.get(), inList).getIntersection (cardViewport.getBounds());
}

void LobbyPanel::stateChanged()
{
    // A new catalog starts at its first card; other changes keep the place.
    const bool newCatalog = shownCatalogGeneration != state.getCatalogGeneration();
    shownCatalogGeneration = state.getCatalogGeneration();
    // The scroll position is kept only if the list height is unchanged too, so a filter that
    // alters the number of cards returns to the top. It must be read before setSize, which can
    // move the view.
    const int top = !newCatalog && cards->getHeight() == state.cardListHeight() ? cardViewport.getViewPositionY() : 0;
    cards->setSize (cardViewport.getMaximumVisibleWidth(), state.cardListHeight());
    cardViewport.setViewPosition (0, top);
    cards->repaint();
    resized(); // the online list's height follows its rows
    showChat();
    repaint (statusArea);
    repaint (onlineArea);
}

void LobbyPanel::resized()
{
    auto area = getLocalBounds();
    auto top = area.removeFromTop (topBarHeight).reduced (8, 6);
    // At most 320 px and at most half the bar: a bar of 500 gives 250, and the status text gets
    // the rest.
    searchBox.setBounds (top.removeFromRight (std::min (320, top.getWidth() / 2)));
    statusArea = top;
    auto side = area.removeFromRight (std::min (sideWidth, area.getWidth() / 2));
    // The online list grows with its rows up to onlineListMax, but takes no more than half the
    // column, so the chat keeps at least the other half.
    onlineArea = side.removeFromTop (std::min (side.getHeight() / 2, sectionTitleHeight + std::min (onlineListMax, state.onlineListHeight())));
    chatArea = side;
    auto chatBody = side.withTrimmedTop (sectionTitleHeight);
    // Visibility is settled before the layout: signed out, the entry takes no space and the
    // messages fill the chat area.
    chatEntry.setVisible (!state.isSignedOut());
    if (chatEntry.isVisible())
        chatEntry.setBounds (chatBody.removeFromBottom (chatEntryHeight).reduced (6, 3));
    chatViewport.setBounds (chatBody);
    // Read after the viewport has its bounds, because the usable width depends on them and on the
    // scroll bar. relayout then wraps to that width.
    chatList.contentWidth = chatViewport.getMaximumVisibleWidth();
    chatList.relayout();
    cardViewport.setBounds (area);
    // The same order as for the chat: viewport first, then the list at the width it leaves.
    cards->setSize (cardViewport.getMaximumVisibleWidth(), state.cardListHeight());
}

void LobbyPanel::paint (juce::Graphics& g)
{
    const auto& theme = ThemePalette::instance();
    g.fillAll (theme.background.gradientStart);
    g.setColour (theme.text.title);
    g.setFont (makeUiFont ({}, 18.0f, juce::Font::bold));
    // A copy, since removeFromLeft shrinks the rectangle and the member must last until the next
    // layout.
    auto status = statusArea;
    g.drawText (TRANS ("Lobby"), status.removeFromLeft (70), juce::Justification::centredLeft, false);
    g.setColour (theme.text.label);
    g.setFont (makeUiFont ({}, 13.0f));
    g.drawText (state.getStatusText(), status, juce::Justification::centredLeft, true);
    g.setColour (theme.app.splitter.background);
    g.fillRect (0, topBarHeight - 1, getWidth(), 1);
    g.fillRect (onlineArea.getX(), topBarHeight, 1, getHeight() - topBarHeight);
    paintOnline (g);
    g.setColour (theme.text.title);
    g.setFont (makeUiFont ({}, 13.0f, juce::Font::bold));
    g.drawText (TRANS ("Chat"), chatArea.reduced (8, 0).withHeight (sectionTitleHeight), juce::Justification::centredLeft, false);
    g.setColour (theme.app.splitter.background);
    g.fillRect (chatArea.getX(), chatArea.getY(), chatArea.getWidth(), 1);
}

void LobbyPanel::paintOnline (juce::Graphics& g) const
{
    const auto& theme = ThemePalette::instance();
    auto area = onlineArea.reduced (8, 0);
    g.setColour (theme.text.title);
    g.setFont (makeUiFont ({}, 13.0f, juce::Font::bold));
    g.drawText (TRANS ("Online"), area.removeFromTop (sectionTitleHeight), juce::Justification::centredLeft, false);
    // Signed out, the heading stays and a hint takes the place of the rows.
    if (state.isSignedOut())
    {
        g.setColour (theme.text.muted);
        g.setFont (makeUiFont ({}, 12.0f));
        g.drawText (TRANS ("Sign in to see who is online"), area.removeFromTop (24), juce::Justification::centredLeft, true);
        return;
    }
    for (const auto& row : state.getOnlineUsers())
    {
        // Stops at the first row that doesn't fit whole. This list has no scroll bar, so later
        // users are not drawn.
        if (area.getHeight() < LobbyViewState::onlinePitch)
            break;
        auto line = area.removeFromTop (LobbyViewState::onlinePitch).reduced (0, 4);
        const auto dot = line.removeFromLeft (34).withSizeKeepingCentre (30, 30).toFloat();
        g.setColour (row.colour);
        g.fillEllipse (dot);
        g.setColour (statusColour (row.statusKind));
        // The 9 px status dot covers the lower right of the 30 px disc, so it is painted second.
        g.fillEllipse (juce::Rectangle<float> (dot.getRight() - 9.0f, dot.getBottom() - 9.0f, 9.0f, 9.0f));
        line.removeFromLeft (8);
        g.setColour (theme.text.bright);
        g.setFont (makeUiFont ({}, 13.0f, juce::Font::bold));
        g.drawText (row.name, line.removeFromTop (18), juce::Justification::centredLeft, true);
        g.setFont (makeUiFont ({}, 12.0f));
        g.setColour (statusColour (row.statusKind));
        g.drawText (row.statusText, line.removeFromTop (16), juce::Justification::centredLeft, true);
        g.setColour (theme.text.muted);
        g.drawText (row.tagline, line, juce::Justification::centredLeft, true);
    }
}

// An own message coming back with a server id first tries to confirm the pending entry with the
// same text; if that succeeds nothing is added, which avoids showing it twice. Otherwise it is
// appended and the view moves to the bottom, or stays at 0 while the list is shorter than the
// viewport.
void LobbyPanel::addChatMessage (WhatsAppChat::Message message)
{
    if (message.isOwn && message.serverId != 0 && chatList.confirmPendingMessage (message.text, message.serverId))
        return;
    chatList.addMessage (std::move (message));
    chatViewport.setViewPosition (0, juce::jmax (0, chatList.getHeight() - chatViewport.getHeight()));
}

// Builds the whole list from the state's rows and replaces the shown one only if it differs,
// because stateChanged calls this for changes that have nothing to do with chat.
void LobbyPanel::showChat()
{
    std::vector<WhatsAppChat::Message> messages;
    for (const auto& row : state.getChat())
    {
        WhatsAppChat::Message m;
        m.author = row.author;
        m.colour = row.colourText;
        m.text = row.text;
        m.timestamp = row.time;
        m.isOwn = row.mine;
        m.serverId = row.messageId;
        // A row whose message id is still 0 counts as not delivered.
        m.delivered = row.messageId != 0;
        m.canEdit = row.mayEdit;
        messages.push_back (std::move (m));
    }
    // Sizes are compared first, as std::equal with three iterators would otherwise read past a
    // shorter list. An equal list returns early and so leaves the reader's scroll position alone.
    // Only text, server id and edit right are compared.
    if (messages.size() == chatList.getMessages().size()
        && std::equal (messages.begin(), messages.end(), chatList.getMessages().begin(),
                       [] (const auto& a, const auto& b) { return a.text == b.text && a.serverId == b.serverId && a.canEdit == b.canEdit; }))
        return;
    chatList.setMessages (std::move (messages));
    // The newest message in view.
    chatViewport.setViewPosition (0, std::max (0, chatList.getHeight() - chatViewport.getMaximumVisibleHeight()));
}

// Calls onShown once for each stretch of being on screen. The watcher and the two overrides below
// can all report the same change, and shownAnnounced absorbs the repeats until the panel is hidden
// again.
void LobbyPanel::showingMayHaveChanged()
{
    if (!isShowing())
    {
        shownAnnounced = false;
        return;
    }
    if (shownAnnounced)
        return;
    // Set before the callback, so a visibility change made inside onShown doesn't announce a
    // second time.
    shownAnnounced = true;
    if (onShown)
        onShown();
}

void LobbyPanel::visibilityChanged()
{
    showingMayHaveChanged();
}

void LobbyPanel::parentHierarchyChanged()
{
    showingMayHaveChanged();
}
} // namespace Virodad
