#include "shell/ContentEditorContainer.h"

#include "shell/ShellFakes.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::FakeContentEditor;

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
        container.registerEditor (nullptr);
        container.setSidePanel ("pianoroll", &rollPanel, 0);
        container.setSidePanel ("sampleeditor", &samplePanel, 240);
    }
};

TEST_F (EditorHost, ExactlyOneEditorOrTheOverlayShows)
{
    EXPECT_EQ (container.getEditors().size(), 2u);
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

TEST_F (EditorHost, SidePanelWidthFollowsTheContainer)
{
    struct Case
    {
        const char* editor;
        int containerWidth;
        int panelWidth;
    };
    const Case cases[] = {
        {"pianoroll", 900, 300}, {"pianoroll", 600, 220}, {"pianoroll", 1500, 420},
        {"sampleeditor", 900, 240}, {"sampleeditor", 400, 200},
    };

    container.setSidePanelShown ("pianoroll", true);
    container.setSidePanelShown ("sampleeditor", true);

    for (const auto& c : cases)
    {
        const bool roll = juce::String (c.editor) == "pianoroll";
        container.setActiveEditor (roll ? &pianoRoll : &sampleEditor);
        container.setSize (c.containerWidth, 300);

        auto& panel = roll ? rollPanel : samplePanel;
        auto& other = roll ? samplePanel : rollPanel;
        auto& editor = roll ? pianoRoll : sampleEditor;
        EXPECT_TRUE (panel.isVisible()) << c.editor;
        EXPECT_FALSE (other.isVisible()) << c.editor;
        EXPECT_EQ (panel.getWidth(), c.panelWidth) << c.editor << " at " << c.containerWidth;
        EXPECT_EQ (panel.getRight(), c.containerWidth);
        EXPECT_EQ (editor.getWidth(), c.containerWidth - c.panelWidth);
    }
}

TEST_F (EditorHost, AHiddenSidePanelGivesTheEditorTheWholeArea)
{
    container.setSize (900, 300);
    container.setActiveEditor (&pianoRoll);
    EXPECT_FALSE (rollPanel.isVisible());
    EXPECT_EQ (pianoRoll.getWidth(), 900);

    container.setSidePanelShown ("pianoroll", true);
    container.setActiveEditor (&sampleEditor);
    container.setActiveEditor (&pianoRoll);
    EXPECT_TRUE (rollPanel.isVisible()) << "the shown flag survives switching editors";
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
