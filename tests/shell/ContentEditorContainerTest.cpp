/*
 * Checks how the container switches between clip editors, lays out their side panels and places
 * the freeze pill, using fake editors and no window. Editors are registered first; after that one
 * is made active directly, by its id or by the kind of the clip opened, and the empty overlay
 * takes the area when none is. Side panel flags are kept per editor id and apply while that editor
 * is active. The pill follows the freeze state, and its buttons report the track id held by the
 * container at the time of the click.
 */
#include "shell/ContentEditorContainer.h"

#include "shell/ShellFakes.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::FakeContentEditor;

// Owns the editors and panels; the container gets only pointers to them. The container has no size
// yet, so tests that check layout set one themselves.
struct EditorHost : ::testing::Test
{
    Virodad::ContentEditorContainer container;
    FakeContentEditor pianoRoll{"pianoroll"};
    FakeContentEditor sampleEditor{"sampleeditor"};
    juce::Component rollPanel, samplePanel;

    void SetUp() override
    {
        container.registerEditor (&pianoRoll);
        container.registerEditor (&sampleEditor);
        // A null editor is ignored, which the count of two in the first test confirms.
        container.registerEditor (nullptr);
        container.setPianoRollSidePanel (&rollPanel);
        // 240 is the width the sample editor's panel gets when there is room for it.
        container.setSampleEditorSidePanel (&samplePanel, 240);
    }
};

TEST_F (EditorHost, ExactlyOneEditorOrTheOverlayShows)
{
    EXPECT_EQ (container.getEditors().size(), 2u);
    // With editors registered but none active, the overlay is what shows.
    EXPECT_TRUE (container.getEmptyOverlay().isVisible());

    container.setActiveEditor (&sampleEditor);
    EXPECT_TRUE (sampleEditor.isVisible());
    EXPECT_FALSE (pianoRoll.isVisible());
    EXPECT_FALSE (container.getEmptyOverlay().isVisible());

    container.clearActiveEditor();
    EXPECT_EQ (container.getActiveEditor(), nullptr);
    EXPECT_FALSE (sampleEditor.isVisible() || pianoRoll.isVisible());
    EXPECT_TRUE (container.getEmptyOverlay().isVisible());
}

TEST_F (EditorHost, TheSampleEditorIsFoundByItsIdAndItsAbsenceChangesNothing)
{
    container.setActiveEditor (&pianoRoll);
    container.showSampleEditor();
    EXPECT_EQ (container.getActiveEditor(), &sampleEditor);

    // A second container without a sample editor: the lookup by id finds nothing, and the active
    // roll must stay instead of giving way to the overlay.
    Virodad::ContentEditorContainer rollOnly;
    FakeContentEditor roll{"pianoroll"};
    rollOnly.registerEditor (&roll);
    rollOnly.setActiveEditor (&roll);
    rollOnly.showSampleEditor();
    EXPECT_EQ (rollOnly.getActiveEditor(), &roll);
}

TEST_F (EditorHost, SidePanelWidthFollowsTheContainer)
{
    struct Case
    {
        const char* editor;
        int containerWidth;
        int panelWidth;
    };
    // The roll's widths fit a third of the container, held between 220 and 420: 900 gives 300, 600
    // would give 200 and gets 220, 1500 would give 500 and gets 420. The sample editor's 240 fits
    // at 900 and shrinks to 200 at 400.
    const Case cases[] = {
        {"pianoroll", 900, 300}, {"pianoroll", 600, 220}, {"pianoroll", 1500, 420},
        {"sampleeditor", 900, 240}, {"sampleeditor", 400, 200},
    };

    // Both flags are on throughout, so a hidden panel in the loop is hidden only because its
    // editor is not the active one.
    container.setSidePanelVisible ("pianoroll", true);
    container.setSidePanelVisible ("sampleeditor", true);

    for (const auto& c : cases)
    {
        const bool roll = juce::String (c.editor) == "pianoroll";
        container.setActiveEditor (roll ? &pianoRoll : &sampleEditor);
        // JUCE lays out again only when the size changes. Neighbouring cases differ in width, so
        // each one gets a fresh layout.
        container.setSize (c.containerWidth, 300);

        const juce::Component& host = container.getSidePanelHost();
        // The roll's panel scrolls inside a host, and it is the host that takes up the width; the
        // sample editor's panel is placed directly.
        const juce::Component& panel = roll ? host : samplePanel;
        const juce::Component& other = roll ? samplePanel : host;
        auto& editor = roll ? pianoRoll : sampleEditor;
        EXPECT_TRUE (panel.isVisible()) << c.editor;
        EXPECT_FALSE (other.isVisible()) << c.editor;
        EXPECT_EQ (panel.getWidth(), c.panelWidth) << c.editor << " at " << c.containerWidth;
        EXPECT_EQ (panel.getRight(), c.containerWidth);
        // Panel and editor share the width without gap or overlap: at 900 with a panel of 300 the
        // editor gets 600.
        EXPECT_EQ (editor.getWidth(), c.containerWidth - c.panelWidth);
    }
}

TEST_F (EditorHost, AHiddenSidePanelGivesTheEditorTheWholeArea)
{
    container.setSize (900, 300);
    container.setActiveEditor (&pianoRoll);
    // No flag has been set yet, so a side panel starts out hidden.
    EXPECT_FALSE (container.getSidePanelHost().isVisible());
    EXPECT_EQ (pianoRoll.getWidth(), 900);

    container.setSidePanelVisible ("pianoroll", true);
    // Goes away and back at an unchanged size, so the switch itself has to bring the panel back
    // and lay it out.
    container.setActiveEditor (&sampleEditor);
    container.setActiveEditor (&pianoRoll);
    EXPECT_TRUE (container.getSidePanelHost().isVisible()) << "the shown flag survives switching editors";
    EXPECT_EQ (rollPanel.getWidth(), 300 - container.getSidePanelHost().getViewport().getScrollBarThickness())
        << "the panel scrolls inside its host";
}
} // namespace

namespace
{
TEST (ContentEditorFreezePill, AFrozenTrackShowsItsPillCentredOverTheEditor)
{
    Virodad::ContentEditorContainer container;
    container.setBounds (0, 0, 900, 300);
    auto& pill = container.getFreezePill();
    pill.onUnfreeze = [] {};
    pill.onRefreeze = [] {};
    EXPECT_FALSE (pill.isVisible());
    container.setFreezeState (1);
    EXPECT_TRUE (pill.isVisible());
    // State 1 shows the pill at the width it asks for. No editor is registered here, so it is
    // centred on the whole container.
    EXPECT_EQ (pill.getWidth(), pill.getPreferredWidth());
    EXPECT_EQ (pill.getX(), (900 - pill.getWidth()) / 2);
    const int fresh = pill.getWidth();
    container.setFreezeState (2); // the Refreeze button widens it, still centred
    EXPECT_GT (pill.getWidth(), fresh);
    EXPECT_EQ (pill.getX(), (900 - pill.getWidth()) / 2);
    container.setFreezeState (0);
    EXPECT_FALSE (pill.isVisible());
}
} // namespace

namespace
{
// A fake editor that accepts exactly one kind of clip, which lets openContent choose between
// several.
struct KindEditor : FakeContentEditor
{
    KindEditor (const char* id, int k) : FakeContentEditor (id), kind (k) {}
    bool handlesKind (int k) const override { return k == kind; }
    int kind;
};

TEST (ContentEditorOpen, OpenContentShowsTheClipInTheEditorOfItsKindAndSaysWhichIsActive)
{
    Virodad::ContentEditorContainer container;
    KindEditor roll ("pianoroll", 1), sample ("sampleeditor", 2), beats ("beatseditor", 3);
    for (auto* e : {&roll, &sample, &beats})
        container.registerEditor (e);
    // Stands in for the lookup of a clip's kind: 41 is a sample, 7 notes, 5 beats. Other ids give
    // 0, which none of the three editors handles.
    container.contentKindOf = [] (juce::int64 id) { return id == 41 ? 2 : id == 7 ? 1 : id == 5 ? 3 : 0; };
    container.setSize (900, 300);
    container.openContent (41);
    EXPECT_TRUE (container.isSampleEditorActive());
    EXPECT_FALSE (container.isPianoRollActive() || container.isBeatsEditorActive());
    // The chosen editor is also told which clip to show, not just made visible.
    EXPECT_EQ (sample.shown, 41);
    container.openContent (7);
    EXPECT_TRUE (container.isPianoRollActive());
    EXPECT_EQ (roll.shown, 7);
    container.openContent (5);
    EXPECT_TRUE (container.isBeatsEditorActive());
    container.openContent (99); // a clip of no editor's kind
    EXPECT_EQ (container.getActiveEditor(), nullptr);
    EXPECT_TRUE (container.getEmptyOverlay().isVisible());
    EXPECT_EQ (roll.shown, 7) << "the editors keep what they showed";
}

TEST (ContentEditorFreezePill, RefreezeAndUnfreezeNameTheShownTrackAndThePillStaysOverTheEditor)
{
    Virodad::ContentEditorContainer container;
    FakeContentEditor editor{"pianoroll"};
    container.registerEditor (&editor);
    container.setBounds (0, 0, 900, 300);
    container.setActiveEditor (&editor);
    std::vector<std::pair<char, juce::int64>> calls;
    // Each call is noted with a letter and the id passed on, so the final comparison covers order,
    // action and track together.
    container.onRefreezeTrack = [&] (juce::int64 id) { calls.push_back ({'r', id}); };
    container.onUnfreezeTrack = [&] (juce::int64 id) { calls.push_back ({'u', id}); };
    auto& pill = container.getFreezePill();
    container.setFreezeState (2);
    // The pill is visible, but with no track id set a click must reach neither callback.
    pill.onRefreeze();
    EXPECT_TRUE (calls.empty()) << "no track shown yet";
    // The id is read at the click, so setting it after the pill is shown is enough.
    container.freezePillTrackId = 9001;
    pill.onRefreeze();
    pill.onUnfreeze();
    EXPECT_EQ (calls, (std::vector<std::pair<char, juce::int64>>{{'r', 9001}, {'u', 9001}}));

    // Narrows the editor by hand to 100. Only the pill is placed again afterwards, since a full
    // layout would give the editor back its own bounds.
    editor.setBounds (0, 0, 100, 300);
    container.positionFreezePill();
    EXPECT_LE (pill.getWidth(), 100);
    EXPECT_EQ (pill.getY(), 6);
    EXPECT_EQ (pill.getHeight(), 22);
    container.setFreezeState (0);
    // A later layout pass must not bring back a pill that state 0 has hidden.
    container.resized();
    EXPECT_FALSE (pill.isVisible());
}
} // namespace
