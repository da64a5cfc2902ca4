#pragma once

// The lobby: the public project cards with a search box, the users online in
// the lobby and the lobby chat, drawn from a LobbyViewState. It asks its
// owner for fresh data when it is shown and for the catalog of a search;
// everything else arrives through the state. Message thread.

#include "widgets/LobbyViewState.h"
#include "widgets/ChatMessageList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
class LobbyPanel : public juce::Component
{
public:
    explicit LobbyPanel (LobbyViewState& state);
    ~LobbyPanel() override;

    std::function<void()> onShown;                          // refresh the lobby from the service
    std::function<void (const juce::String& query)> onSearch; // load the catalog for a search
    std::function<void (const juce::String& projectId)> onPreviewClicked; // play or stop a card's preview
    // The user's chat line; true when it went out (the entry box then empties).
    std::function<bool (const juce::String& text)> onSendChat;

    static constexpr int topBarHeight = 40, sideWidth = 280, chatEntryHeight = 30, onlineListMax = 4 * LobbyViewState::onlinePitch + 6;

    const LobbyViewState& getState() const noexcept { return state; }
    juce::TextEditor& getSearchBox() noexcept { return searchBox; }
    // Shown only while signed in.
    juce::TextEditor& getChatEntry() noexcept { return chatEntry; }
    juce::Viewport& getCardViewport() noexcept { return cardViewport; }
    juce::Rectangle<int> getOnlineArea() const noexcept { return onlineArea; }
    juce::Rectangle<int> getChatArea() const noexcept { return chatArea; }
    const WhatsAppChat::MessageList& getChatList() const noexcept { return chatList; }
    juce::Viewport& getChatViewport() noexcept { return chatViewport; }
    // A visible card's preview button in the panel's coordinates; empty when
    // the card has no preview or is not shown.
    juce::Rectangle<int> getPreviewButtonArea (int visibleIndex) const;

    // One message of the lobby chat: the user's own message coming back with
    // its server id gives the id to the entry already shown (the view stays
    // where it is); anything else is appended and the chat scrolls to its end.
    void addChatMessage (WhatsAppChat::Message message);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    class CardList;
    class ShowWatcher;
    void stateChanged();
    void previewChanged (const juce::String& previousProjectId);
    void paintOnline (juce::Graphics& g) const;
    void showChat();
    void showingMayHaveChanged();

    LobbyViewState& state;
    juce::TextEditor searchBox;
    std::unique_ptr<CardList> cards;
    juce::Viewport cardViewport;
    int shownCatalogGeneration = -1;
    WhatsAppChat::MessageList chatList; // the shared chat bubbles
    juce::Viewport chatViewport;
    juce::TextEditor chatEntry;
    juce::Rectangle<int> statusArea, onlineArea, chatArea;
    bool shownAnnounced = false;
    std::unique_ptr<ShowWatcher> showWatcher; // a window around the view being shown or hidden
};
} // namespace Virodad
