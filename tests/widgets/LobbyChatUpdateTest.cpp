#include "widgets/LobbyChatUpdate.h"
#include "widgets/LobbyPanel.h"

#include <gtest/gtest.h>

namespace
{
using namespace Virodad;

// The lobby panel with its chat a short viewport high.
struct LobbyChat
{
    LobbyChat() { panel.setSize (900, 320); }
    void receive (const juce::String& author, const juce::String& text, const juce::String& userId, juce::int64 id,
                  juce::int64 ts = 1000)
    {
        panel.addChatMessage (makeLobbyChatMessage ({author, "#ff8800", text, userId, ts, id}, "me", false));
    }
    juce::String entries() const
    {
        juce::StringArray out;
        for (const auto& m : list().getMessages())
            out.add (m.author + ":" + m.text + ":" + juce::String (m.serverId) + (m.isOwn ? ":own" : "")
                     + (m.canEdit ? ":edit" : ""));
        return out.joinIntoString ("|");
    }
    const WhatsAppChat::MessageList& list() const { return panel.getChatList(); }
    juce::Viewport& view() { return panel.getChatViewport(); }
    LobbyViewState state;
    LobbyPanel panel{state};
};

TEST (LobbyChatUpdate, OwnMessagesTakeTheirServerIdsOthersAreAppended)
{
    struct Step
    {
        const char* author;
        const char* text;
        const char* userId;
        juce::int64 id;
        const char* after; // the list after the step
    };
    const Step steps[] = {
        // Own messages without an id are appended without a look for a match.
        {"Me", "hi", "me", 0, "Me:hi:0:own"},
        {"Me", "hi", "me", 0, "Me:hi:0:own|Me:hi:0:own"},
        // With an id: the first own entry without one and the same text gets it; its author stays.
        {"Renamed", "hi", "me", 41, "Me:hi:41:own:edit|Me:hi:0:own"},
        {"Me", "hi", "me", 42, "Me:hi:41:own:edit|Me:hi:42:own:edit"},
        // No entry left to confirm: a third one is appended as new.
        {"Me", "hi", "me", 43, "Me:hi:41:own:edit|Me:hi:42:own:edit|Me:hi:43:own:edit"},
        // Others are always appended, even with an id already shown.
        {"Bo", "hi", "bo", 41, "Me:hi:41:own:edit|Me:hi:42:own:edit|Me:hi:43:own:edit|Bo:hi:41"},
        // Texts differing in case or a trailing blank do not match.
        {"Me", "yo", "me", 0, "Me:hi:41:own:edit|Me:hi:42:own:edit|Me:hi:43:own:edit|Bo:hi:41|Me:yo:0:own"},
        {"Me", "Yo", "me", 50, "Me:hi:41:own:edit|Me:hi:42:own:edit|Me:hi:43:own:edit|Bo:hi:41|Me:yo:0:own|Me:Yo:50:own:edit"},
        {"Me", "yo ", "me", 51,
         "Me:hi:41:own:edit|Me:hi:42:own:edit|Me:hi:43:own:edit|Bo:hi:41|Me:yo:0:own|Me:Yo:50:own:edit|Me:yo :51:own:edit"},
        // An empty user id is never the user's own.
        {"Anon", "yo", "", 52,
         "Me:hi:41:own:edit|Me:hi:42:own:edit|Me:hi:43:own:edit|Bo:hi:41|Me:yo:0:own|Me:Yo:50:own:edit|Me:yo :51:own:edit|Anon:yo:52"},
    };
    LobbyChat chat;
    for (const auto& step : steps)
    {
        chat.receive (step.author, step.text, step.userId, step.id);
        EXPECT_EQ (chat.entries(), step.after) << step.author << " " << step.text << " " << step.id;
    }
}

TEST (LobbyChatUpdate, TheViewShowsTheNewestUnlessAnEntryWasConfirmed)
{
    LobbyChat chat;
    chat.receive ("Bo", "first", "bo", 1);
    EXPECT_LE (chat.list().getHeight(), chat.view().getHeight());
    EXPECT_EQ (chat.view().getViewPosition(), juce::Point<int> (0, 0));

    chat.receive ("Me", "pending", "me", 0);
    for (int i = 0; i < 8; ++i)
        chat.receive ("Bo", "line " + juce::String (i), "bo", 10 + i);
    ASSERT_GT (chat.list().getHeight(), chat.view().getHeight());
    EXPECT_EQ (chat.view().getViewPosition().y, chat.list().getHeight() - chat.view().getHeight());

    chat.view().setViewPosition (0, 5); // the user scrolled back
    chat.receive ("Me", "pending", "me", 99);
    EXPECT_EQ (chat.view().getViewPosition().y, 5);
    EXPECT_EQ (chat.list().getMessages()[1].serverId, 99);
    EXPECT_EQ (chat.list().getMessages()[1].timestamp, 1000);
}

TEST (LobbyChatUpdate, AdministratorsMayEditConfirmedMessagesOfOthers)
{
    const auto other = makeLobbyChatMessage ({"Bo", "#00ff00", "hi", "bo", 5, 7}, "me", true);
    EXPECT_FALSE (other.isOwn);
    EXPECT_TRUE (other.canEdit);
    EXPECT_TRUE (other.attachments.empty());
    EXPECT_FALSE (makeLobbyChatMessage ({"Bo", "#00ff00", "hi", "bo", 5, 0}, "me", true).canEdit);
    EXPECT_FALSE (makeLobbyChatMessage ({"Bo", "#00ff00", "hi", "bo", 5, 7}, "me", false).canEdit);
}
} // namespace
