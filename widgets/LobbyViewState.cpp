/*
 * Holds the lobby's values and tells the view when they move. Most setters store their value,
 * rebuild what is derived from it (the visible cards, the status text) and then call onChanged, so
 * a listener reads a consistent state. Preview changes go out through onPreviewChanged alone, and
 * new chat rows also ask the view to scroll.
 */
#include "widgets/LobbyViewState.h"

namespace Virodad
{
void LobbyViewState::changed()
{
    if (onChanged)
        onChanged();
}

void LobbyViewState::setSignedOut (bool isSignedOut)
{
    signedOut = isSignedOut;
    // Signing out drops the online users and the chat; the catalog stays, and the status text goes
    // on counting it.
    if (signedOut)
    {
        online.clear();
        chat.clear();
    }
    refreshStatusText();
    changed();
}

void LobbyViewState::setCatalog (std::vector<LobbyProjectCard> newCards)
{
    // The selection is an index into visibleCards, which refilter() is about to rebuild, so an old
    // index could name another project.
    selected = -1;
    loading = false;
    cards = std::move (newCards);
    ++catalogGeneration;
    refilter();
    refreshStatusText();
    changed();
}

void LobbyViewState::setCatalogLoading (bool isLoading)
{
    loading = isLoading;
    changed();
}

void LobbyViewState::setSearchText (const juce::String& text)
{
    search = text;
    refilter();
    changed();
}

// Copies the matching cards in catalog order. A card matches when its title, owner or genre
// contains the search text in any letter case; an empty search keeps them all.
void LobbyViewState::refilter()
{
    const auto needle = search.toLowerCase();
    visibleCards.clear();
    for (const auto& card : cards)
        if (needle.isEmpty() || card.title.toLowerCase().contains (needle) || card.ownerLabel.toLowerCase().contains (needle)
            || card.genreLabel.toLowerCase().contains (needle))
            visibleCards.push_back (card);
}

void LobbyViewState::setOnlineUsers (std::vector<LobbyOnlineRow> rows)
{
    online = std::move (rows);
    refreshStatusText();
    changed();
}

void LobbyViewState::setChatMessages (std::vector<LobbyChatRow> rows)
{
    chat = std::move (rows);
    changed();
    if (onChatScrolledToEnd)
        onChatScrolledToEnd();
}

void LobbyViewState::appendChatMessage (LobbyChatRow row)
{
    // The user's own message coming back with its server id confirms the row shown before.
    if (row.mine && row.messageId != 0)
        for (auto& shown : chat)
            if (shown.mine && shown.messageId == 0 && shown.text == row.text)
            {
                // Only the id and the edit right change, and the early return skips the scroll.
                // With two equal unconfirmed lines, the older takes the first id.
                shown.messageId = row.messageId;
                shown.mayEdit = true;
                changed();
                return;
            }
    chat.push_back (std::move (row));
    changed();
    if (onChatScrolledToEnd)
        onChatScrolledToEnd();
}

void LobbyViewState::editChatMessage (juce::int64 id, const juce::String& text)
{
    for (auto& row : chat)
        if (row.messageId == id)
        {
            row.text = text;
            changed();
            return;
        }
}

void LobbyViewState::deleteChatMessage (juce::int64 id)
{
    const auto before = chat.size();
    std::erase_if (chat, [id] (const LobbyChatRow& row) { return row.messageId == id; });
    if (chat.size() != before)
        changed();
}

void LobbyViewState::selectProject (int cardIndex)
{
    selected = cardIndex >= 0 && cardIndex < (int)visibleCards.size() ? cardIndex : -1;
    changed();
}

void LobbyViewState::closeProjectDetail()
{
    selected = -1;
    changed();
}

void LobbyViewState::setPreview (LobbyPreview newPreview)
{
    if (newPreview == preview)
        return;
    // Kept before the move overwrites it, so the listener can repaint both the old and the new
    // card.
    const auto previous = preview.projectId;
    preview = std::move (newPreview);
    if (onPreviewChanged)
        onPreviewChanged (previous);
}

int LobbyViewState::visibleIndexOf (const juce::String& projectId) const
{
    if (projectId.isEmpty())
        return -1;
    for (size_t i = 0; i < visibleCards.size(); ++i)
        if (visibleCards[i].id == projectId)
            return (int) i;
    return -1;
}

void LobbyViewState::refreshStatusText()
{
    const juce::String separator = juce::String ("  ") + juce::String::charToString ((juce::juce_wchar)0x00b7) + "  ";
    // Counts the whole catalog, not the filtered cards.
    const auto projects = juce::String ((int)cards.size()) + " public projects";
    statusText = signedOut ? "Not signed in" + separator + projects
                           : juce::String ((int)online.size()) + " online" + separator + projects;
}
} // namespace Virodad
