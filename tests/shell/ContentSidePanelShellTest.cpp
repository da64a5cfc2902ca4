// The piano roll's hooks into the running window: the arpeggiator shows
// beside the roll, the bottom bar's content side-panel toggle is offered
// while it does and closes it; a popped-out tab's window keeps
// its minimum size on a small screen; the roll's play button previews its
// clip and a MIDI file dropped on it replaces the clip's notes; its zoom,
// quantize and harmony choices are kept in the settings and come back at the
// next start.

#include "arrangement/view/TracksArrangementPanel.h"
#include "editors/PianoRollContainer.h"
#include "editors/beats/ArpeggiatorPanel.h"
#include "editors/pianoroll/PianoRollToolbarTables.h"
#include "app/settings/SettingsFile.h"
#include "shell/FloatingPluginWindow.h"
#include "shell/ProjectWindowFixture.h"
#include "editors/PianoRollNotes.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/TrackActions.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;
using Virodad::ArpeggiatorPanel;

// One track with one clip, 871, holding the chord 60, 64, 67, all at beat 0 for two beats. The
// tests rely on the id, on the name "Chords", on the track being at index 0 and on the count of
// three notes, which tells the stored chord from a preview or from replaced notes.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Sides", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 900, "nextTrackId": 90,
  "tracks": [
    {"trackId": 83, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [871]}],
  "contents": [
    {"id": 871, "trackIndex": 0, "type": 0, "name": "Chords", "startBeat": 0.0, "lengthBeats": 8.0, "lengthIsManual": true,
     "notesData": [{"note": 60, "start": 0.0, "duration": 2.0, "velocity": 100},
                   {"note": 64, "start": 0.0, "duration": 2.0, "velocity": 100},
                   {"note": 67, "start": 0.0, "duration": 2.0, "velocity": 100}]}]
})";

class ContentSidePanelShell : public VirodadTest::ProjectWindowFixture
{
protected:
    void TearDown() override
    {
        // The desktop is one object for the whole process, so a scale set by one test would reach
        // the next. Done here and not at the end of that test, because TearDown also runs after a
        // failed ASSERT.
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        ProjectWindowFixture::TearDown();
    }

    // The project open with its notes clip in the Content tab's piano roll.
    bool openTheClip() { return openFirstClipInPianoRoll (project, 871); }

    // Finds a button by its exact tooltip. The tests take nullptr as the button not being offered.
    juce::Button* barButton (const juce::String& tip)
    {
        return find<juce::Button> ([&] (juce::Button& b) { return b.getTooltip() == tip; });
    }

    // A popped-out tab is a top-level window and no child of the shell, so it is looked for among
    // the desktop's components. Both the type and the name must match, as other windows may be
    // open.
    static Virodad::FloatingPluginWindow* tabWindow (const juce::String& name)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = dynamic_cast<Virodad::FloatingPluginWindow*> (desktop.getComponent (i)); w != nullptr && w->getName() == name)
                return w;
        return nullptr;
    }
};

TEST_F (ContentSidePanelShell, TheToggleIsOfferedWhileTheArpeggiatorShowsBesideTheRollAndClosesIt)
{
    ASSERT_TRUE (openTheClip());
    // The bar gets time to update first; without it the check below could pass just because the
    // toggle had not been added yet.
    pumpMessages (5);
    EXPECT_EQ (barButton ("Toggle Content side panel"), nullptr)
        << "the roll has no side panel of its own to toggle while the arpeggiator is closed";

    auto& roll = shell->getPianoRoll();
    auto* arp = find<juce::Button> ([] (juce::Button& b) { return b.getButtonText() == "Arp"; });
    ASSERT_NE (arp, nullptr);
    click (*arp);
    ASSERT_TRUE (roll.isArpOpen());
    // The click opens the arpeggiator at once, but its panel may reach the window some messages
    // later, so the test waits with a limit.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return find<ArpeggiatorPanel>() != nullptr; }, 3000))
        << "the arpeggiator's panel shows nowhere";
    auto* toggle = barButton ("Toggle Content side panel");
    ASSERT_NE (toggle, nullptr) << "no side-panel toggle beside the tabs with the arpeggiator beside the roll";
    // Finding the button by its tooltip says nothing about how it looks, so its picture is checked
    // through the button's concrete type.
    auto* pictured = dynamic_cast<juce::ImageButton*> (toggle);
    ASSERT_NE (pictured, nullptr);
    EXPECT_TRUE (pictured->getNormalImage().isValid()) << "drawn with its panel picture";
    auto* arpPanel = find<ArpeggiatorPanel>();
    // Both areas are turned into the shell's coordinates, as the panel and the roll may have
    // different parents and their own positions could not be compared.
    const auto inShell = shell->getLocalArea (arpPanel, arpPanel->getLocalBounds());
    const auto rollArea = shell->getLocalArea (&roll, roll.getLocalBounds());
    // One pixel of overlap is allowed for rounding: with the roll's right edge at 800 the panel
    // may begin at 799.
    EXPECT_GE (inShell.getX(), rollArea.getRight() - 1) << "beside the roll, not over it";
    EXPECT_GT (inShell.getWidth(), 100);
    screenshot ("content_side_panel_arpeggiator");

    // Pumped through the bar's state update, the arpeggiator keeps its place.
    pumpMessages (20);
    ASSERT_NE (find<ArpeggiatorPanel>(), nullptr);
    ASSERT_NE (barButton ("Toggle Content side panel"), nullptr);
    // Looked up afresh, so the test does not depend on the bar keeping the same button object
    // while messages ran.
    click (*barButton ("Toggle Content side panel"));
    EXPECT_FALSE (roll.isArpOpen());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return find<ArpeggiatorPanel>() == nullptr; }, 3000));
    // Back to the three notes of the chord in the editor. The next line checks that the store
    // still holds three too, so the preview was not written to the project.
    EXPECT_EQ (roll.getEditedNotes().size(), 3u) << "closing drops the arpeggio";
    EXPECT_EQ (shell->getStore().getState().findContent (871)->notesData.size(), 3);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return barButton ("Toggle Content side panel") == nullptr; }, 2000))
        << "with the arpeggiator gone the toggle goes too";
    screenshot ("content_side_panel_closed");
}

TEST_F (ContentSidePanelShell, TheArpeggiatorsPreviewOutlivesOtherEditsButGivesWayToNewNotesOfTheClip)
{
    ASSERT_TRUE (openTheClip());
    auto& roll = shell->getPianoRoll();
    auto* arp = find<juce::Button> ([] (juce::Button& b) { return b.getButtonText() == "Arp"; });
    ASSERT_NE (arp, nullptr);
    click (*arp);
    ASSERT_TRUE (roll.isArpOpen());
    pumpMessages (10);
    // A copy, so it can be compared with the roll's notes after the store has changed.
    const auto preview = roll.getEditedNotes();
    // Needed for the checks that follow: they could not tell the preview from the chord if the
    // arpeggio had not replaced it.
    ASSERT_NE (preview.size(), 3u) << "the chord is shown as an arpeggio";

    // An edit that leaves the clip alone keeps the preview and the panel.
    auto& store = shell->getStore();
    // Mutes the track the clip lies on, so the project changes close to the clip while the clip's
    // notes stay the same.
    store.dispatch (VirodadStore::SetTrackMuteAction{0, true, VirodadStore::makeActionUndoInfo ("Mute track", true, false)});
    pumpMessages (20);
    EXPECT_TRUE (roll.isArpOpen());
    EXPECT_FALSE (Virodad::noteListsDiffer (roll.getEditedNotes(), preview)) << "the stored chord came back under the panel";
    EXPECT_NE (find<ArpeggiatorPanel>(), nullptr);

    // New notes of the clip itself close the panel and stay; the chord from before does not come back.
    juce::Array<juce::var> notes;
    // Two notes, so the count alone tells them from the chord's three.
    for (const int pitch : {72, 74})
    {
        // The var takes shared ownership of the object through its reference count, so nothing
        // here deletes it.
        auto* note = new juce::DynamicObject();
        note->setProperty ("note", pitch);
        note->setProperty ("velocity", 90);
        note->setProperty ("start", 1.0);
        note->setProperty ("duration", 1.0);
        notes.add (juce::var (note));
    }
    store.dispatch (VirodadStore::SetContentNotesAction{871, notes, VirodadStore::makeActionUndoInfo ("Edit notes", true, false)});
    // The roll learns of the new notes through the store, not from this call, so the closing is
    // waited for.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !roll.isArpOpen(); }, 3000)) << "the panel stays open over new notes";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return find<ArpeggiatorPanel>() == nullptr; }, 3000));
    // The button must not stay lit after a close it did not cause itself.
    EXPECT_FALSE (arp->getToggleState());
    // With the panel gone, the notes in the roll can be edited by hand again.
    EXPECT_FALSE (roll.getRoll().isEditingSuspended());
    ASSERT_EQ (roll.getEditedNotes().size(), 2u);
    EXPECT_EQ (roll.getEditedNotes()[0].pitch, 72);
    EXPECT_EQ (store.getState().findContent (871)->notesData.size(), 2);
}

TEST_F (ContentSidePanelShell, APoppedOutTabsWindowKeepsItsMinimumSizeOnASmallScreen)
{
    ASSERT_TRUE (openTheClip());
    // The arpeggiator beside the roll gives the Content tab a side panel to toggle.
    auto* arp = find<juce::Button> ([] (juce::Button& b) { return b.getButtonText() == "Arp"; });
    ASSERT_NE (arp, nullptr);
    click (*arp);
    ASSERT_TRUE (shell->getPianoRoll().isArpOpen());
    auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    // A screen 350 points wide: too narrow for the window the set would pick (width - 40),
    // wide enough to hold the minimum once placed.
    const auto area = display->userArea;
    // The size in points is the screen's size divided by this factor. A user area 1920 wide gives
    // a factor of about 5.49 and so a width of 350; a height of 1080 becomes about 197.
    juce::Desktop::getInstance().setGlobalScaleFactor ((float) area.getWidth() / 350.0f);
    pumpMessages (10);
    // Asked for again, because area is a copy from before the scale changed.
    const auto small = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    ASSERT_NEAR (small.getWidth(), 350, 2);
    // Checks that the screen is low as well as narrow before the window's size is judged.
    ASSERT_LT (small.getHeight() - 80, 240);

    // The bar's "Open in window" lies outside so small a window: its own operation pops the tab out.
    ASSERT_TRUE (shell->popOutCurrentBottomTab());
    // The window is waited for and then looked up by the tab's name.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tabWindow ("Content") != nullptr; }, 3000));
    auto* window = tabWindow ("Content");
    // The window holds the tab at the size the set gives, its title bar above.
    ASSERT_NE (window->getContentComponent(), nullptr);
    // 350 less 40 would be 310, so the width has to come from the minimum of 320.
    EXPECT_EQ (window->getContentComponent()->getWidth(), 320);
    // With a height of 197 the screen leaves 117, so 160 is used; a screen 300 high would give
    // 220.
    EXPECT_EQ (window->getContentComponent()->getHeight(), juce::jmax (160, small.getHeight() - 80))
        << "the screen's height less 80, at least 160";

    // The window's header carries the side-panel toggle of the tab bar.
    std::function<juce::Button* (juce::Component&)> toggleIn = [&] (juce::Component& c) -> juce::Button*
    {
        // Checks the component itself and then its children, depth first. The lambda is held in a
        // std::function so that it can call itself by name.
        if (auto* b = dynamic_cast<juce::Button*> (&c); b != nullptr && b->getTooltip() == "Toggle Content side panel")
            return b;
        for (auto* child : c.getChildren())
            if (auto* found = toggleIn (*child))
                return found;
        return nullptr;
    };
    auto* headerToggle = toggleIn (*window);
    ASSERT_NE (headerToggle, nullptr) << "no side-panel toggle in the Content window";
    // Existing is not enough: the button and everything it sits in must be visible.
    EXPECT_TRUE (headerToggle->isShowing());
}

TEST_F (ContentSidePanelShell, TheRollsPlayButtonStartsAndStopsItsClipsPreview)
{
    ASSERT_TRUE (openTheClip());
    auto& roll = shell->getPianoRoll();
    // A function and not a stored reference, so each check reads the state as it is after the
    // latest click.
    const auto transport = [&]() -> const VirodadStore::TransportState& { return shell->getStore().getState().transport; };
    click (roll.getPlayButton());
    // The engine is asked and not just the state, so the click has to get all the way to playback.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000)) << "the play button did nothing";
    EXPECT_EQ (transport().previewMode, 2) << "the notes clip's own preview";
    EXPECT_EQ (transport().previewContentId, 871);
    // The same button, now pressed while its preview plays, has to stop it and not start it over.
    click (roll.getPlayButton());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return !engine.playing.load(); }, 3000)) << "a second click stops it";
}

TEST_F (ContentSidePanelShell, AMidiFileDroppedOnTheRollReplacesTheClipsNotesAsOneStep)
{
    ASSERT_TRUE (openTheClip());
    juce::MidiMessageSequence track;
    // Four notes, 48 to 51, starting 480 ticks apart and 240 ticks long. At 480 ticks per quarter
    // note they begin at quarters 0, 1, 2 and 3 and last half a quarter each.
    for (int i = 0; i < 4; ++i)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, 48 + i, (juce::uint8) 90), i * 480.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 48 + i), i * 480.0 + 240.0);
    }
    // Links each note-on with its note-off, from which a note's length is read.
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    const auto file = home.getChildFile ("Bassline.mid");
    {
        // The inner scope destroys the stream before the drop, so the file is fully written and
        // closed when the roll reads it.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (midi.writeTo (out));
    }

    auto& roll = shell->getPianoRoll();
    const auto undoBefore = shell->getStore().getUndoCount();
    const auto text = home.getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("not a song"));
    // The text file comes first, so the roll has to look through the whole list for a MIDI file
    // and not judge by the first entry.
    ASSERT_TRUE (roll.isInterestedInFileDrag ({text.getFullPathName(), file.getFullPathName()}));
    // Called directly, as a real drag would need the system's pointer; the drop point is the
    // middle of the roll.
    roll.filesDropped ({text.getFullPathName(), file.getFullPathName()}, roll.getWidth() / 2, roll.getHeight() / 2);
    pumpMessages (10);

    const auto* clip = shell->getStore().getState().findContent (871);
    ASSERT_NE (clip, nullptr);
    ASSERT_EQ (clip->notesData.size(), 4) << "the file's notes did not replace the clip's";
    EXPECT_EQ ((int) clip->notesData[0]["note"], 48);
    // The clip is renamed to the file's name without its extension.
    EXPECT_EQ (clip->name, "Bassline");
    // Notes and name both change but count as one step, so a single undo takes back the whole
    // drop.
    EXPECT_EQ (shell->getStore().getUndoCount(), undoBefore + 1);
    EXPECT_TRUE (shell->getStore().getUndoLabels().contains ("Replace clip from MIDI"))
        << shell->getStore().getUndoLabels().joinIntoString ("|");
}

TEST_F (ContentSidePanelShell, AMidiFileTheRollCannotUseLeavesTheClipAloneWithoutAMessage)
{
    ASSERT_TRUE (openTheClip());
    std::vector<juce::String> messages;
    // Catches the shell's messages in a list, so the test can check that none was shown.
    shell->shellMessageHook = [&] (const juce::String& title, const juce::String& text) { messages.push_back (title + ": " + text); };

    const auto broken = home.getChildFile ("Broken.mid");
    // The extension is right and the content is not, so the file is turned down only when it is
    // read.
    ASSERT_TRUE (broken.replaceWithText ("this is no MIDI file"));
    juce::MidiMessageSequence tempoOnly;
    // The second case is a well-formed file with a tempo (500000 microseconds per quarter note,
    // 120 BPM) and no notes. Using it would empty the clip.
    tempoOnly.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    juce::MidiFile silentMidi;
    silentMidi.setTicksPerQuarterNote (480);
    silentMidi.addTrack (tempoOnly);
    const auto silent = home.getChildFile ("Silent.mid");
    {
        juce::FileOutputStream out (silent);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (silentMidi.writeTo (out));
    }

    auto& roll = shell->getPianoRoll();
    const auto undoBefore = shell->getStore().getUndoCount();
    for (const auto& file : {broken, silent})
    {
        roll.filesDropped ({file.getFullPathName()}, roll.getWidth() / 2, roll.getHeight() / 2);
        pumpMessages (10);
        const auto* clip = shell->getStore().getState().findContent (871);
        ASSERT_NE (clip, nullptr);
        // The file's name is added because the loop runs the same checks for both files.
        EXPECT_EQ (clip->notesData.size(), 3) << file.getFileName();
        EXPECT_EQ (clip->name, "Chords") << file.getFileName();
    }
    EXPECT_EQ (shell->getStore().getUndoCount(), undoBefore);
    // The text after << is evaluated only when the check fails, and then the list has an entry, so
    // front() is not called on an empty list.
    EXPECT_TRUE (messages.empty()) << messages.front();
}

TEST_F (ContentSidePanelShell, TheRollsQuantizeAndHarmonyChoicesAreSavedAndComeBackAtTheNextStart)
{
    ASSERT_TRUE (openTheClip());
    auto& roll = shell->getPianoRoll();
    // Reads the settings file anew at each call and gives null if it does not parse. An element
    // fetched earlier is a snapshot and does not follow later saves.
    const auto stored = []
    {
        auto xml = juce::parseXML (Virodad::settingsFile());
        return xml != nullptr ? std::shared_ptr<juce::XmlElement> (xml.release()) : nullptr;
    };

    // The quantize button's arrow (a right press) opens its options.
    clickAt (roll.getQuantizeButton(), roll.getQuantizeButton().getLocalBounds().getCentre().toFloat(), {},
             juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Note ends only") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Note ends only"));
    // Read while the shell is still open, so the choice must be saved when it is made and not just
    // at closing.
    auto xml = stored();
    ASSERT_NE (xml, nullptr) << "nothing saved";
    ASSERT_NE (xml->getChildByName ("PianoRollQuantize"), nullptr) << xml->toString();
    EXPECT_EQ (xml->getChildByName ("PianoRollQuantize")->getStringAttribute ("target"), "end");

    // The harmony selector, chosen from its list.
    auto& harmony = roll.getHarmonyCombo();
    click (harmony);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Chords") != nullptr; }, 3000));
    ASSERT_TRUE (chooseOpenMenuItem ("Chords"));
    ASSERT_EQ (harmony.getText(), "Chords");
    // Fetched again, since the element from before was read ahead of the harmony choice.
    xml = stored();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("pianoRollHarmonyGuide"), "chords");
    // Saving one choice must not drop the other from the file.
    EXPECT_EQ (xml->getChildByName ("PianoRollQuantize")->getStringAttribute ("target"), "end") << "kept";

    // The next start shows both in its roll.
    closeShell();
    // Built after the first shell is closed, so its roll can know the choices only through what
    // was saved.
    auto next = VirodadTest::makeShell (engine, devices, true);
    // The target saved as "end" is 2 in the roll's settings, and the guide saved as "chords" is
    // mode 2 below.
    EXPECT_EQ (next->getPianoRoll().getRoll().getQuantizeSettings().target, 2);
    EXPECT_EQ (next->getPianoRoll().getHarmonyCombo().getText(), "Chords");
    EXPECT_EQ (next->getPianoRoll().getRoll().getGuideMode(), 2);
}

TEST_F (ContentSidePanelShell, TheRollOpensAtItsSavedZoomAndASaveKeepsIt)
{
    // Written as a user's earlier session left it, before the window starts.
    ASSERT_TRUE (Virodad::settingsFile().replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<VirodadSettings vZoom="0.625" volume="0.8" hZoom="2.5"/>)"));
    ASSERT_TRUE (openTheClip());
    auto& container = shell->getPianoRoll();
    auto& roll = container.getRoll();
    // Both factors survive the opening of a clip, which must not reset the view to some other
    // zoom.
    EXPECT_NEAR (roll.getHorizontalZoom(), 2.5, 1e-9);
    EXPECT_NEAR (roll.getVerticalZoom(), 0.625, 1e-9);
    // The zoom bars under and beside the roll stand where those factors put them.
    namespace T = Virodad::PianoRollToolbar;
    // The sliders do not hold the factor itself, so the expected position goes through the
    // toolbar's own conversion. True asks for the horizontal slider and false for the vertical
    // one.
    EXPECT_NEAR (container.getZoomSlider (true).getValue(), T::sliderForHorizontalZoom (2.5), 1e-9);
    EXPECT_NEAR (container.getZoomSlider (false).getValue(), T::sliderForVerticalZoom (0.625), 1e-9);

    // Closing writes the file again: the zoom the roll shows, not the default.
    closeShell();
    const auto saved = juce::parseXML (Virodad::settingsFile());
    ASSERT_NE (saved, nullptr);
    // Nothing changed the zoom in between, so the file must hold the same two factors that it
    // started with.
    EXPECT_NEAR (saved->getDoubleAttribute ("hZoom"), 2.5, 1e-9) << saved->toString();
    EXPECT_NEAR (saved->getDoubleAttribute ("vZoom"), 0.625, 1e-9) << saved->toString();
}
} // namespace
