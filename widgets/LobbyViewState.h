#pragma once

// What a lobby view shows, as values: the public project cards with the
// search filter, the users online in the lobby, the lobby chat and the
// status text, with the operations the shell drives them by. A view draws
// from it and is told through onChanged. Message thread only.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace Virodad
{
struct LobbyProjectCard
{
    juce::String id, ownerId, title, ownerLabel;
    juce::Colour colour;
    juce::String genreLabel;
    int bpm = 120;
    juce::String description;
    bool complete = false;
    juce::String previewFileName;
    int durationSeconds = 0;
    juce::String coverHash, audioHash, ownerAvatarHash;
    int commentCount = 0;
    float rating = 0.0f;
    int ratingCount = 0, myRating = 0, upvotes = 0, downvotes = 0, myVote = 0;
    bool favorited = false;
    int favorites = 0;
    juce::int64 date = 0;
    int coverSeed = 0;
};

struct LobbyOnlineRow
{
    juce::String name, tagline, statusText;
    juce::Colour colour;
    int statusKind = 0; // 0 online, 1 producing, 2 idle
    juce::String avatarHash, userId;
};

struct LobbyChatRow
{
    juce::String author, colourText, text;
    juce::int64 time = 0;
    bool mine = false;
    juce::int64 messageId = 0;
    bool mayEdit = false;
};

// The preview the lobby plays: the project, whether its audio is still
// coming or sounds, and where it stands.
struct LobbyPreview
{
    juce::String projectId; // empty: none
    bool loading = false, playing = false;
    double positionSeconds = 0.0, lengthSeconds = 0.0;
    bool operator== (const LobbyPreview&) const = default;
};

class LobbyViewState
{
public:
    static constexpr int cardPitch = 134, onlinePitch = 58;

    std::function<void()> onChanged;
    // The chat list wants to show its newest row.
    std::function<void()> onChatScrolledToEnd;
    // The preview changed (the card it names and the one it named before repaint).
    std::function<void (const juce::String& previousProjectId)> onPreviewChanged;

    void setSignedOut (bool signedOut);
    void setCatalog (std::vector<LobbyProjectCard> cards);
    void setCatalogLoading (bool loading);
    void setSearchText (const juce::String& text);
    void setOnlineUsers (std::vector<LobbyOnlineRow> rows);
    void setChatMessages (std::vector<LobbyChatRow> rows);
    void appendChatMessage (LobbyChatRow row);
    void editChatMessage (juce::int64 id, const juce::String& text);
    void deleteChatMessage (juce::int64 id);
    void selectProject (int cardIndex);
    void closeProjectDetail();
    void setPreview (LobbyPreview preview);

    bool isSignedOut() const noexcept { return signedOut; }
    bool isCatalogLoading() const noexcept { return loading; }
    const std::vector<LobbyProjectCard>& getCards() const noexcept { return cards; }
    const std::vector<LobbyProjectCard>& getVisibleCards() const noexcept { return visibleCards; }
    const std::vector<LobbyOnlineRow>& getOnlineUsers() const noexcept { return online; }
    const std::vector<LobbyChatRow>& getChat() const noexcept { return chat; }
    int getSelectedProject() const noexcept { return selected; }
    const juce::String& getStatusText() const noexcept { return statusText; }
    const LobbyPreview& getPreview() const noexcept { return preview; }
    // The index among the visible cards; -1 when the project is not shown.
    int visibleIndexOf (const juce::String& projectId) const;
    int cardListHeight() const noexcept { return juce::jmax (1, (int)visibleCards.size()) * cardPitch + 8; }
    // Moves with every new catalog, so the view can show it from its first card.
    int getCatalogGeneration() const noexcept { return catalogGeneration; }
    int onlineListHeight() const noexcept { return juce::jmax (1, (int)online.size()) * onlinePitch + 6; }

private:
    void refilter();
    void refreshStatusText();
    void changed();

    bool signedOut = true, loading = false;
    juce::String search;
    std::vector<LobbyProjectCard> cards, visibleCards;
    int catalogGeneration = 0;
    std::vector<LobbyOnlineRow> online;
    std::vector<LobbyChatRow> chat;
    int selected = -1;
    juce::String statusText;
    LobbyPreview preview;
};
} // namespace Virodad
