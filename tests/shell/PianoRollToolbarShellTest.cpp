// The piano roll's bars in the running window: over a looped clip with chords
// the loop bar counts the repeat the playhead is in, and moving the start of
// the clip's looping preview during playback takes the song back to 0 s; the
// zoom-fit button goes out once the zoom is changed another way; the toolbar's
// labels take a newly picked theme's colour.

#include "arrangement/view/TracksArrangementPanel.h"
#include "theme/ThemeFileWatcher.h"
#include "editors/PianoRollContainer.h"
#include "shell/ProjectWindowFixture.h"
#include "editors/PianoRollComponent.h"
#include "shell/MainToolbar.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// A one-bar pattern repeated four times, under a chord.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Rounds", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4,
    "scaleRoot": 0, "scaleType": 0,
    "harmonyChordEvents": [{"id": 7, "beat": 0.0, "length": 16.0, "root": 9, "qualityId": "min"}]},
  "nextContentId": 300, "nextTrackId": 20,
  "tracks": [
    {"trackId": 14, "index": 0, "type": 0, "name": "Pad", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [233]}],
  "contents": [
    {"id": 233, "trackIndex": 0, "type": 0, "name": "Round", "startBeat": 0.0, "lengthBeats": 16.0,
     "loopLengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 57, "start": 0.0, "duration": 1.0, "velocity": 100},
                   {"note": 60, "start": 1.0, "duration": 1.0, "velocity": 100},
                   {"note": 64, "start": 2.0, "duration": 2.0, "velocity": 100}]}]
})";

class PianoRollToolbarShell : public VirodadTest::ProjectWindowFixture
{
protected:
    bool openTheClip() { return openFirstClipInPianoRoll (project, 233); }

    // Sends one command through the shell's control interface and reduces the reply to its "ok"
    // value. The juce::var takes shared ownership of the new object, so nothing has to delete it.
    // Without parameters the command gets an empty object, as transport.start does below.
    bool control (const juce::String& method, std::initializer_list<std::pair<const char*, juce::var>> params = {})
    {
        auto* object = new juce::DynamicObject();
        for (const auto& [name, value] : params)
            object->setProperty (name, value);
        return static_cast<bool> (shell->executeControlCommand (method, juce::var (object))["ok"]);
    }

    // One notch of the wheel over the component's centre, through the window's peer.
    void wheelOn (juce::Component& c, float deltaY, juce::ModifierKeys mods)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        // The peer expects a position relative to its window, so the centre goes from the
        // component to the screen and from there to the peer.
        const auto at = peer->globalToLocal (c.localPointToGlobal (c.getLocalBounds().getCentre().toFloat()));
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = deltaY;
        // handleMouseWheel has no parameter for modifier keys, so they are set in JUCE's global
        // state for the call. They are cleared right after it, or later clicks would look as if
        // Ctrl were still held.
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at, juce::Time::currentTimeMillis(), wheel);
        juce::ModifierKeys::currentModifiers = {};
        pumpMessages (5);
    }
};

TEST_F (PianoRollToolbarShell, TheChordStripCountsTheRepeatThePlayheadIsIn)
{
    ASSERT_TRUE (openTheClip());
    auto& bar = shell->getPianoRoll().getLoopBar();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return bar.hasChordStrip(); }, 3000)) << "no chord over the clip";

    struct Case
    {
        double beat;
        int shown;
    };
    // The pattern is 4 beats long and the clip 16, so there are 4 repeats, counted from zero: beat
    // 5.0 is in repeat 1, 13.5 in repeat 3 and 1.0 in repeat 0. Neighbouring cases expect
    // different numbers, so a count left over from the case before cannot pass.
    for (const auto& c : {Case{5.0, 1}, Case{13.5, 3}, Case{1.0, 0}})
    {
        SCOPED_TRACE (c.beat);
        ASSERT_TRUE (control ("transport.setPosition", {{"positionBeats", c.beat}}));
        EXPECT_TRUE (pumpMessagesUntil ([&] { return bar.getLoopIterations() == std::make_pair (c.shown, 4); }, 3000))
            << bar.getLoopIterations().first << "/" << bar.getLoopIterations().second;
    }
    ASSERT_TRUE (control ("transport.setPosition", {{"positionBeats", 9.0}}));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return bar.getLoopIterations().first == 2; }, 3000));
    screenshot ("piano_roll_loop_bar_third_repeat");
}

TEST_F (PianoRollToolbarShell, MovingThePreviewsStartWhileItLoopsTakesTheSongBackToTheStart)
{
    engine.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (openTheClip());
    ASSERT_TRUE (control ("transport.start"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
    auto& bar = shell->getPianoRoll().getLoopBar();
    const auto keys = (float) Virodad::PianoRollComponent::keyboardWidth;
    const auto ppb = (float) shell->getPianoRoll().getRoll().pixelsPerBeat();
    // Positions on the bar are the keyboard's width plus beats times pixels per beat. This drag
    // runs from beat 1 to beat 3 and has to start the clip's looping preview.
    press (bar, {keys + 1.0f * ppb, 8.0f});
    dragTo (bar, {keys + 3.0f * ppb, 8.0f});
    release (bar, {keys + 3.0f * ppb, 8.0f});
    ASSERT_TRUE (engine.loopState.isPreviewMode()) << "the clip's loop does not play";

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // The test drives the engine by hand: 20 blocks of 512 samples are 10240 samples, about 0.21 s
    // at 48 kHz. The position must have left 0 before the next press, or finding it at 0
    // afterwards would prove nothing.
    for (int b = 0; b < 20; ++b)
    {
        buffer.clear();
        engine.processBlock (buffer, midi);
    }
    ASSERT_GT (engine.positionSamples.load(), 0);

    // A press further on moves the start; the song goes back with the preview before the button is let go.
    press (bar, {keys + 2.0f * ppb, 8.0f});
    EXPECT_EQ (engine.positionSamples.load(), 0);
    release (bar, {keys + 2.0f * ppb, 8.0f});
}
TEST_F (PianoRollToolbarShell, TheZoomFitButtonGoesOutWhenTheWheelZoomsAgain)
{
    ASSERT_TRUE (openTheClip());
    auto& container = shell->getPianoRoll();
    auto* fit = dynamic_cast<juce::Button*> (container.findAnchorComponent ("zoomfit"));
    ASSERT_NE (fit, nullptr);
    ASSERT_FALSE (fit->getToggleState());
    click (*fit);
    ASSERT_TRUE (fit->getToggleState()) << "the fitted view is not marked as one a click restores";
    const auto fitted = container.getRoll().getHorizontalZoom();

    wheelOn (container.getViewport(), 0.5f, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    // Fatal, because a button still lit after a wheel turn that changed no zoom would say nothing
    // about the rule tested here.
    ASSERT_NE (container.getRoll().getHorizontalZoom(), fitted) << "Ctrl+wheel did not zoom";
    EXPECT_FALSE (fit->getToggleState()) << "still lit although a click would fit again";
}
// A second press goes back only while the same notes are fitted: after a note
// joins the selection (same span, same pitches) the press fits again, which
// changes nothing, so the button stays out and the view stays.
TEST_F (PianoRollToolbarShell, TheZoomFitButtonGoesBackOnlyWhileTheSameNotesAreFitted)
{
    ASSERT_TRUE (openTheClip());
    auto& container = shell->getPianoRoll();
    auto& roll = container.getRoll();
    auto* fit = dynamic_cast<juce::Button*> (container.findAnchorComponent ("zoomfit"));
    ASSERT_NE (fit, nullptr);
    // The note's bounds are read anew for each click, since a fit changes the zoom and moves the
    // notes between clicks.
    const auto clickNote = [&] (int index, juce::ModifierKeys mods) {
        const auto& n = roll.getNotes()[(size_t) index];
        const auto at = roll.noteBounds (n).getCentre();
        ASSERT_TRUE (container.getViewport().getViewArea().contains (at)) << "note " << index << " is out of view";
        clickAt (roll, at.toFloat(), mods);
        pumpMessages (3);
    };
    // Looks the index up by pitch, so the test does not depend on the order in which the roll
    // keeps its notes. The -1 for a missing pitch is ruled out below, before an index is cast to
    // size_t.
    const auto noteAt = [&] (int pitch) {
        for (int i = 0; i < (int) roll.getNotes().size(); ++i)
            if (roll.getNotes()[(size_t) i].pitch == pitch)
                return i;
        return -1;
    };
    const int low = noteAt (57), middle = noteAt (60), high = noteAt (64);
    ASSERT_TRUE (low >= 0 && middle >= 0 && high >= 0);
    // Notes 57 and 64 are the outer ones: together they span beats 0 to 4. Note 60, at beats 1 to
    // 2, lies inside both that span and the pitch range, so adding it later changes the selection
    // but not the area to fit.
    clickNote (low, {});
    clickNote (high, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    ASSERT_EQ (roll.getSelectedNotes().size(), 2u);

    const auto before = std::make_pair (roll.getHorizontalZoom(), roll.getVerticalZoom());
    click (*fit);
    ASSERT_TRUE (fit->getToggleState());
    const auto fitted = std::make_pair (roll.getHorizontalZoom(), roll.getVerticalZoom());
    // The fit must really change the zoom, otherwise going back and staying could not be told
    // apart.
    ASSERT_NE (fitted, before);

    // The same two notes: a second press goes back.
    click (*fit);
    EXPECT_EQ (std::make_pair (roll.getHorizontalZoom(), roll.getVerticalZoom()), before);
    EXPECT_FALSE (fit->getToggleState());

    // Fitted once more, so that the stored earlier view exists when the third note joins. The
    // press after that has to fit three notes, which gives the same zoom as two, instead of
    // returning to the values in before.
    click (*fit);
    ASSERT_TRUE (fit->getToggleState());
    clickNote (middle, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    ASSERT_EQ (roll.getSelectedNotes().size(), 3u);
    EXPECT_FALSE (fit->getToggleState()) << "other notes are selected now";
    click (*fit);
    EXPECT_EQ (std::make_pair (roll.getHorizontalZoom(), roll.getVerticalZoom()), fitted)
        << "went back although other notes were fitted";
    EXPECT_FALSE (fit->getToggleState()) << "a fit that changed nothing is lit";
}
TEST_F (PianoRollToolbarShell, TheToolbarsLabelsTakeTheColourOfAThemePickedLater)
{
    ASSERT_TRUE (openTheClip());
    // Searches only the direct children of the piano roll container for a showing label with
    // exactly this text, and gives null if there is none. It is called again after the theme
    // change, so no label pointer is kept across it.
    const auto label = [&] (const juce::String& text) -> juce::Label* {
        for (auto* child : shell->getPianoRoll().getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child); l != nullptr && l->getText() == text && l->isShowing())
                return l;
        return nullptr;
    };
    for (const char* text : {"Snap:", "Harmony:"})
        ASSERT_NE (label (text), nullptr) << text;

    auto& watcher = shell->getThemeWatcher();
    // The theme is written below the fixture's home folder, and the watcher is pointed there
    // before the file is selected.
    const auto folder = home.getChildFile ("exe");
    ASSERT_TRUE (folder.getChildFile ("Themes").createDirectory());
    watcher.setExecutableFolder (folder);
    const auto theme = folder.getChildFile ("Themes").getChildFile ("Ember.json");
    ASSERT_TRUE (theme.replaceWithText (R"({"colors": {"app": {"toolbar": {"labelText": {"rgb": "#d2691e"}}}}})"));
    watcher.selectThemeFile (theme);
    pumpMessages (10);
    // The palette is checked before the labels, so a theme that was not loaded fails here and is
    // not mistaken for labels that kept their old colour.
    ASSERT_EQ (ThemePalette::instance().app.toolbar.labelText, juce::Colour (0xffd2691e));
    for (const char* text : {"Snap:", "Harmony:"})
        EXPECT_EQ (label (text)->findColour (juce::Label::textColourId), juce::Colour (0xffd2691e)) << text;
    // The palette is one shared instance that outlives this test's window, so the defaults are put
    // back for the tests that run after it.
    ThemePalette::resetToDefaultsForTesting();
}
} // namespace
