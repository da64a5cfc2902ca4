// The action-trace commands through the shell: a recording into the chosen
// file, its stop and save, and its replay at a chosen pace.

#include "shell/ops/OpsShellFixture.h"
#include "rack/RackTabComponent.h"

#include <gtest/gtest.h>

namespace
{
class ActionTraceShell : public VirodadTest::OpsShellFixture
{
protected:
    std::vector<std::pair<juce::String, juce::String>> messages;
    void SetUp() override
    {
        OpsShellFixture::SetUp();
        shell->shellMessageHook = [this] (const juce::String& t, const juce::String& m) { messages.emplace_back (t, m); };
    }
    juce::String status() const { return shell->getStatusLabel().getText(); }
};

TEST_F (ActionTraceShell, ARecordingSavesItsActionsAndReplaysThemInOrder)
{
    ASSERT_NE (shell->actionRecorder(), nullptr);
    shell->completeStartActionRecording (home.getChildFile ("session"));
    EXPECT_EQ (status(), "Recording actions to: session.json");
    shell->completeStartActionRecording (home.getChildFile ("other.json"));
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages.back(), std::make_pair (juce::String ("Recording Error"), juce::String ("Could not start recording. Already recording?")));

    addTrack (VirodadStore::TrackState::Type::Audio);
    addTrack (VirodadStore::TrackState::Type::Instrument);
    shell->stopActionRecording();
    EXPECT_TRUE (status().startsWith ("Stopped recording. Saved ")) << status();
    EXPECT_TRUE (status().endsWith (" actions."));
    const auto trace = home.getChildFile ("session.json");
    ASSERT_TRUE (trace.existsAsFile());
    shell->stopActionRecording();
    EXPECT_EQ (messages.back(), std::make_pair (juce::String ("Recording Error"), juce::String ("Could not stop recording. Not recording?")));

    // The trace starts from the state it was recorded in: two tracks are added again.
    shell->replayActionTraceWithPacing (trace, 0);
    EXPECT_EQ (shell->getStore().getState().tracks.size(), 2u) << "no pacing chosen: nothing replayed";
    shell->replayActionTraceWithPacing (trace, 1);
    EXPECT_EQ (status(), "Replaying trace: session.json");
    ASSERT_EQ (shell->getStore().getState().tracks.size(), 2u);
    EXPECT_EQ (shell->getStore().getState().tracks[0].type, VirodadStore::TrackState::Type::Audio);
}

// A trace from another build may hold a type this one does not know: that entry
// plays as a deselect and the replay goes on to the end.
TEST_F (ActionTraceShell, AnUnknownActionPlaysAsADeselectAndTheReplayGoesOn)
{
    shell->completeStartActionRecording (home.getChildFile ("mixed"));
    addTrack (VirodadStore::TrackState::Type::Audio);
    addTrack (VirodadStore::TrackState::Type::Instrument);
    addTrack (VirodadStore::TrackState::Type::Audio);
    shell->stopActionRecording();
    const auto trace = home.getChildFile ("mixed.json");
    auto root = juce::JSON::parse (trace);
    auto* entries = root["actions"].getArray();
    ASSERT_NE (entries, nullptr);
    ASSERT_GE (entries->size(), 4);
    // the entry after the first added track
    int firstAdd = -1;
    for (int i = 0; i < entries->size() && firstAdd < 0; ++i)
        if ((*entries)[i]["type"].toString() != "__INITIAL_STATE__")
            firstAdd = i;
    ASSERT_GE (firstAdd, 0);
    const int unknownAt = firstAdd + 1;
    (*entries)[unknownAt].getDynamicObject()->setProperty ("type", "FromANewerBuildAction");
    ASSERT_TRUE (trace.replaceWithText (juce::JSON::toString (root)));

    messages.clear();
    shell->getStatusLabel().setText ({}, juce::dontSendNotification);
    shell->replayActionTraceWithPacing (trace, 1);
    EXPECT_TRUE (messages.empty()) << messages.front().second;
    EXPECT_EQ (status(), "Replaying trace: mixed.json");
    // the first and third tracks are added again; the second add was the unknown entry
    ASSERT_EQ (shell->getStore().getState().tracks.size(), 2u);
    EXPECT_EQ (shell->getStore().getState().tracks[0].type, VirodadStore::TrackState::Type::Audio);
    EXPECT_EQ (shell->getStore().getState().tracks[1].type, VirodadStore::TrackState::Type::Audio);
    EXPECT_TRUE (shell->getStore().getState().editorView.selectedContentIds.empty());
}

TEST_F (ActionTraceShell, AFileThatIsNoTraceIsRefusedAndThePacesAreListed)
{
    const auto junk = home.getChildFile ("junk.json");
    junk.replaceWithText ("{\"not\": \"a trace\"}");
    for (const auto& file : {junk, home.getChildFile ("missing.json")})
    {
        messages.clear();
        shell->replayActionTraceWithPacing (file, 2);
        ASSERT_EQ (messages.size(), 1u);
        EXPECT_EQ (messages.front(), std::make_pair (juce::String ("Replay Error"),
                                                     juce::String ("Could not replay trace file. File may be invalid.")));
    }
    juce::StringArray paces;
    const auto menu = AppShell::makeReplayPacingMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        paces.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
    EXPECT_EQ (paces, juce::StringArray ({"1 Instant (0ms)", "2 Fast (50ms)", "3 Normal (100ms)", "4 Slow (500ms)"}));
}
} // namespace
