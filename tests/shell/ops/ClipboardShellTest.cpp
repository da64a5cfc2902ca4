// The Edit menu's clipboard commands in the shell: selected clips copied or
// cut into the state's clip clipboard and pasted at the play position.

#include "shell/ops/OpsShellFixture.h"
#include "editors/AppClipboard.h"
#include "editors/PianoRollComponent.h"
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
        appClipboard().clear();
        engine.setRateAndBufferSizeDetails (48000.0, 512);
        engine.prepareToPlay (48000.0, 512);
        for (int t = 0; t < 3; ++t)
            addTrack (VirodadStore::TrackState::Type::Instrument);
        // Listed in reverse: the copy keeps track order.
        ids = {clip (2, 4.0), clip (0, 1.0)};
    }
    void TearDown() override
    {
        appClipboard().clear();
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
    const auto& copied = appClipboard().copiedContent;
    ASSERT_EQ (copied.size(), 2u);
    EXPECT_EQ (copied[0].clipId, ids[1]) << "track order";
    EXPECT_EQ (copied[0].trackIndex, 0);
    EXPECT_EQ (copied[1].clipId, ids[0]);
    EXPECT_EQ (copied[1].trackIndex, 2);
    EXPECT_DOUBLE_EQ (copied[1].startBeat, 4.0);
    EXPECT_DOUBLE_EQ (copied[1].clip.lengthBeats, 2.0) << "the record is kept, not only its id";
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

// One clipboard, one kind: copied notes take it from copied clips and back.
TEST_F (ClipboardShell, NotesCopiedAfterClipsTakeTheClipboardAndAClipCopyTakesItBack)
{
    select (ids);
    ASSERT_TRUE (shell->copySelectedTrackContent (false));
    Virodad::PianoRollComponent::setClipboardNotes ({{64, 90, 1.0, 2.0, 0.0, false}}, 1.0);
    EXPECT_EQ (appClipboard().kind, 2);
    EXPECT_DOUBLE_EQ (appClipboard().notesReference, 1.0);
    const auto before = state().contents.size();
    EXPECT_FALSE (shell->pasteTrackContent (false)) << "the clipboard holds notes now";
    run ("edit.paste");
    EXPECT_EQ (state().contents.size(), before);

    ASSERT_TRUE (shell->copySelectedTrackContent (false));
    EXPECT_EQ (appClipboard().kind, 1);
    EXPECT_FALSE (Virodad::PianoRollComponent::clipboardHasNotes()) << "a clip copy empties the notes";
    EXPECT_TRUE (shell->pasteTrackContent (false));
}

TEST_F (ClipboardShell, CuttingTheShownClipLeavesNoClipShown)
{
    shell->createAiClipAtBeat (1, 6.0, "Shown", juce::JSON::parse (R"([{"note": 60, "start": 0, "duration": 1}])"), 4.0);
    juce::int64 shownId = 0;
    for (const auto& [id, clip] : state().contents)
        shownId = std::max (shownId, id);
    ASSERT_NE (shell->getActiveContent(), nullptr);
    ASSERT_EQ (shell->getActiveContent()->uniqueId, shownId);

    select ({shownId});
    ASSERT_TRUE (shell->copySelectedTrackContent (true));
    EXPECT_EQ (state().findContent (shownId), nullptr);
    EXPECT_EQ (shell->getActiveContent(), nullptr);
    EXPECT_FALSE (shell->getArrangementActiveContentId().has_value()) << "the arrangement marks no clip";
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
