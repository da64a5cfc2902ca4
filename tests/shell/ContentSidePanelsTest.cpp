/*
 * Drives ContentSidePanels with real editors and checks when the panel beside the piano roll or
 * the sample editor is offered and shown. The Panels fixture wires the class to a container, two
 * clips and callbacks that record what it does. A test picks the active editor and the shown clip,
 * asks for a decision through updateContentSidePanelToggle or toggleContentSidePanel, then reads
 * the result from the container, the preferences and the recorded calls. Availability is asked for
 * directly and needs no update first.
 */
#include "shell/BottomBarButtons.h"

#include "editors/PianoRollContainer.h"
#include "editors/sample/SampleEditorContainer.h"
#include "engine/TrackContent.h"
#include "shell/ContentEditorContainer.h"

#include <gtest/gtest.h>

using Virodad::ContentSidePanels;

namespace
{
// Only midiClip gets an entry in state. audioClip, and a clip that a test creates itself, have
// none, which is what separates a stored clip from an unknown one here.
struct Panels
{
    Virodad::ContentEditorContainer container;
    Virodad::PianoRollContainer pianoRoll;
    Virodad::SampleEditorContainer sampleEditor;
    juce::Component pianoPanel, samplePanel;
    TrackContent midiClip, audioClip;
    TrackContent* shown = nullptr;
    VirodadStore::AppState state = VirodadStore::makeDefaultAppState (1);
    int placements = 0;
    juce::StringArray generators;
    // Declared last, so it is destroyed before the container, editors and panels that its Parts
    // point to.
    std::unique_ptr<ContentSidePanels> panels;

    Panels()
    {
        audioClip.type = TrackContent::sampleKind;
        container.registerEditor (&pianoRoll);
        container.registerEditor (&sampleEditor);
        container.setPianoRollSidePanel (&pianoPanel);
        container.setSampleEditorSidePanel (&samplePanel, 240);
        VirodadStore::ContentState midi;
        // The entry is keyed by the engine clip's own id, which ties midiClip to generator type 1
        // and mode 2, recorded below as "1/2".
        midi.id = midiClip.uniqueId;
        midi.generatorType = 1;
        midi.generatorMode = 2;
        state.contents[midi.id] = midi;

        ContentSidePanels::Parts parts;
        parts.container = &container;
        parts.pianoRoll = &pianoRoll;
        parts.sampleEditor = &sampleEditor;
        parts.pianoSidePanel = &pianoPanel;
        parts.handGeneratorToPianoPanel = [this] (int type, int mode, const juce::var&)
        { generators.add (juce::String (type) + "/" + juce::String (mode)); };
        // Reads the member at call time, so a test changes the shown clip by plain assignment,
        // without rebuilding the panels.
        parts.shownClip = [this] { return shown; };
        parts.placeToggle = [this] { ++placements; };
        parts.currentState = [this]() -> const VirodadStore::AppState& { return state; };
        panels = std::make_unique<ContentSidePanels> (parts);
    }

    void showPiano()
    {
        container.setActiveEditor (&pianoRoll);
        shown = &midiClip;
    }
    void showSample()
    {
        container.setActiveEditor (&sampleEditor);
        shown = &audioClip;
    }
};
} // namespace

TEST (ContentSidePanels, ThePianoPanelNeedsAStoredMidiClipAndItsPreference)
{
    Panels p;
    p.showPiano();
    p.panels->updateContentSidePanelToggle (p.state);
    EXPECT_EQ (p.placements, 1);
    EXPECT_FALSE (p.container.isSidePanelShown ("pianoroll")) << "preference off";
    EXPECT_EQ (p.generators.joinIntoString (","), "1/2"); // handed whenever the panel was decided
    EXPECT_TRUE (p.panels->isContentSidePanelAvailable());

    // No update call follows: the toggle flips the preference and applies the new decision itself,
    // using currentState.
    p.panels->toggleContentSidePanel();
    EXPECT_TRUE (p.panels->pianoPreference);
    EXPECT_TRUE (p.container.isSidePanelShown ("pianoroll"));

    // A MIDI clip the store does not know yet gets no panel, preference or not.
    TrackContent fresh;
    p.shown = &fresh;
    p.panels->updateContentSidePanelToggle (p.state);
    EXPECT_FALSE (p.container.isSidePanelShown ("pianoroll"));
    // Only one handover was added since the first check, across both the toggle and the update for
    // the unknown clip.
    EXPECT_EQ (p.generators.size(), 2);

    // The keep flag leaves the piano panel as it is.
    p.shown = &p.midiClip;
    // Brings the panel back before the flag is set. Without this update the flag would keep a
    // hidden panel and the last check would fail.
    p.panels->updateContentSidePanelToggle (p.state);
    p.panels->keepPianoSidePanel = true;
    p.shown = &fresh;
    p.panels->updateContentSidePanelToggle (p.state);
    EXPECT_TRUE (p.container.isSidePanelShown ("pianoroll"));
}

TEST (ContentSidePanels, SwitchingToTheSampleEditorSwapsThePanels)
{
    Panels p;
    p.panels->pianoPreference = true;
    p.panels->samplePreference = true;
    p.showPiano();
    p.panels->updateContentSidePanelToggle (p.state);
    ASSERT_TRUE (p.container.isSidePanelShown ("pianoroll"));
    EXPECT_EQ (p.sampleEditor.getSidePanelLayoutCount(), 0);

    // audioClip is not in the store, yet its panel appears below: the need for a stored clip holds
    // for the piano panel, not for this one.
    p.showSample();
    p.panels->updateContentSidePanelToggle (p.state);
    EXPECT_FALSE (p.container.isSidePanelShown ("pianoroll"));
    EXPECT_TRUE (p.container.isSidePanelShown ("sampleeditor"));
    EXPECT_EQ (p.sampleEditor.getSidePanelLayoutCount(), 1);

    // The same decision again changes nothing, so the editor is not laid out again.
    p.panels->updateContentSidePanelToggle (p.state);
    EXPECT_EQ (p.sampleEditor.getSidePanelLayoutCount(), 1);

    // The toggle flips the shown editor's preference only.
    p.panels->toggleContentSidePanel();
    EXPECT_FALSE (p.panels->samplePreference);
    EXPECT_TRUE (p.panels->pianoPreference);
    EXPECT_FALSE (p.container.isSidePanelShown ("sampleeditor"));
    EXPECT_EQ (p.sampleEditor.getSidePanelLayoutCount(), 2);
}

TEST (ContentSidePanels, TheToggleLeavesTheAlternateNoteViewFirst)
{
    Panels p;
    p.showPiano();
    // The preference starts off, so a single toggle has to both leave the alternate view and turn
    // the preference on.
    p.pianoRoll.enterAlternateView();
    p.panels->toggleContentSidePanel();
    EXPECT_FALSE (p.pianoRoll.isAlternateViewActive());
    EXPECT_TRUE (p.panels->pianoPreference);
}

TEST (ContentSidePanels, NoPanelIsOfferedWithoutAClipOrForTheWrongKind)
{
    Panels p;
    p.container.setActiveEditor (&p.pianoRoll);
    EXPECT_FALSE (p.panels->isContentSidePanelAvailable()) << "no clip";
    p.shown = &p.audioClip;
    EXPECT_FALSE (p.panels->isContentSidePanelAvailable()) << "audio in the piano roll";
    p.showSample();
    EXPECT_TRUE (p.panels->isContentSidePanelAvailable());
    // Takes the panel from the piano roll only, after the sample editor's case has been checked.
    p.panels->setPianoSidePanel (nullptr);
    p.showPiano();
    EXPECT_FALSE (p.panels->isContentSidePanelAvailable()) << "a notes clip, but the roll has no side panel";
    p.panels->keepPianoSidePanel = true; // the roll's own panel (the arpeggiator) beside it
    EXPECT_TRUE (p.panels->isContentSidePanelAvailable());
}
