// The Edit menu's clipboard commands in the shell: selected clips copied or
// cut into the state's clip clipboard and pasted at the play position.

#include "shell/ops/OpsShellFixture.h"
#include "shell/AppClipboard.h"
#include "store/actions/ClipActions.h"
#include "store/actions/SelectionTransportProjectActions.h"

#include <gtest/gtest.h>

namespace
{
class ClipboardShell : public VirodadTest::OpsShellFixture
{
protected:
    void SetUp() override
    {
        OpsShellFixture::SetUp();
        appClipboard().clearAll();
        engine.setRateAndBufferSizeDetails (48000.0, 512);
        engine.prepareToPlay (48000.0, 512);
        for (int t = 0; t < 3; ++t)
            addTrack (VirodadStore::TrackState::Type::Instrument);
        // Listed in reverse: the copy keeps track order.
        ids = {clip (2, 4.0), clip (0, 1.0)};
    }
    void TearDown() override
    {
        appClipboard().clearAll();
        OpsShellFixture::TearDown();
    }
    juce::int64 clip (int track, double start)
    {
        VirodadStore::CreateContentAction create;
        create.trackIndex = track;
        create.startBeat = start;
        create.lengthBeats = 2.0;
        create.contentId = shell->getStore().nextEntityId();
        create.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
        shell->getStore().dispatch (create);
        return create.contentId;
    }
    void select (std::vector<juce::int64> which)
    {
        shell->getStore().dispatch (VirodadStore::SelectContentsAction{std::move (which), VirodadStore::makeActionUndoInfo ("Select", false, false)});
    }
    bool run (const char* id) { return shell->getMainCommands().execute (id).succeeded; }
    const VirodadStore::AppState& state() const { return shell->getStore().getState(); }
    std::vector<juce::int64> ids;
};

TEST_F (ClipboardShell, CopiedClipsPasteAtThePlayPositionKeepingTheirLayout)
{
    select (ids);
    ASSERT_TRUE (run ("edit.copy"));
    EXPECT_EQ (appClipboard().kind, 1);
    EXPECT_EQ (appClipboard().clipReferences, (std::vector<juce::int64>{ids[1], ids[0]})) << "track order";
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Copy");

    engine.positionSamples.store ((juce::int64) (engine.getSampleRate() * 4.0)); // 4 s at 120 BPM: beat 8
    shell->selectTrack (0);
    const auto before = state().contents.size();
    ASSERT_TRUE (run ("edit.paste"));
    ASSERT_EQ (state().contents.size(), before + 2);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Paste");
    std::vector<std::pair<int, double>> placed;
    for (const auto& [id, c] : state().contents)
        if (id != ids[0] && id != ids[1])
            placed.emplace_back (c.trackIndex, c.startBeat);
    std::sort (placed.begin(), placed.end());
    EXPECT_EQ (placed, (std::vector<std::pair<int, double>>{{0, 8.0}, {2, 11.0}}))
        << "the topmost clip goes to the selected track, the earliest to the play position";
}

TEST_F (ClipboardShell, ACutRemovesTheClipsAndAnEmptySelectionKeepsTheEarlierCopy)
{
    select ({ids[0]});
    ASSERT_TRUE (shell->copySelectedTrackContent (true));
    EXPECT_EQ (state().findContent (ids[0]), nullptr);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Cut");

    select ({});
    const auto undoDepth = shell->getStore().getUndoLabels().size();
    EXPECT_FALSE (shell->copySelectedTrackContent (false));
    EXPECT_EQ (shell->getStore().getUndoLabels().size(), undoDepth) << "nothing dispatched";
    shell->selectTrack (2);
    const auto before = state().contents.size();
    EXPECT_TRUE (shell->pasteTrackContent (false));
    EXPECT_EQ (state().contents.size(), before + 1);

    // Another kind on the shared clipboard (effect slots): no clip paste.
    appClipboard().kind = 4;
    EXPECT_FALSE (shell->pasteTrackContent (false));
    EXPECT_EQ (state().contents.size(), before + 1);
}

TEST_F (ClipboardShell, TheEditMenuOffersWhatTheSelectionAllows)
{
    const auto enabled = [this]
    {
        std::map<juce::String, bool> items;
        const auto menu = shell->getMenuForIndex (1, "Edit");
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (!it.getItem().isSeparator)
                items[it.getItem().text.upToFirstOccurrenceOf ("\t", false, false)] = it.getItem().isEnabled;
        return items;
    };
    select ({});
    auto items = enabled();
    EXPECT_FALSE (items["Cut"]);
    EXPECT_FALSE (items["Copy"]);
    EXPECT_FALSE (items["Paste"]);
    EXPECT_TRUE (items["Select All"]);

    shell->menuItemSelected (205, 1);
    EXPECT_EQ (state().editorView.selectedContentIds.size(), 2u);
    items = enabled();
    EXPECT_TRUE (items["Cut"] && items["Copy"]);
    shell->menuItemSelected (203, 1);
    EXPECT_TRUE (enabled()["Paste"]);
}
} // namespace
