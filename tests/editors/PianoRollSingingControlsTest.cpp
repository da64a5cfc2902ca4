/*
 * Builds a PianoRollContainer on stub engine callbacks and checks how it treats its singing
 * controls, its fit of the zoom to the notes and its play button. A test hands over clips by
 * setting findTrackContent, which looks an id up among the test's own TrackContent objects, and
 * then calling setContent with an id; 0 stands for no clip. The lookup returns pointers, so the
 * clips have to stay in place while the container uses them. The singing tests call expectKeptAway
 * after state changes: the controls stay out of sight while the lyrics toggle and the voice box
 * still follow the clip.
 */
#include "editors/PianoRollContainer.h"
#include "engine/TrackContent.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace Virodad;

namespace
{
// Only the tempo and the bar length are filled in; the other members stay as PianoRollEngineAccess
// constructs them.
PianoRollEngineAccess quietEngine()
{
    PianoRollEngineAccess a;
    a.getTempo = [] { return 120.0; };
    a.getBeatsPerBar = [] { return 4; };
    return a;
}

// Hidden, disabled, placed nowhere, and still the container's children.
// The lyrics toggle alone is enabled (still hidden) while the singer is
// available and a notes clip is shown.
void expectKeptAway (PianoRollContainer& container, const char* when, bool toggleEnabled = false)
{
    SCOPED_TRACE (when);
    const auto controls = container.getSingingControls();
    // A failed ASSERT leaves only this helper, and the calling test runs on. Without the count an
    // empty list would pass, since the loop below would check nothing.
    ASSERT_EQ (controls.size(), 11u);
    for (auto* c : controls)
    {
        SCOPED_TRACE (c->getName() + " " + typeid (*c).name());
        EXPECT_EQ (c->getParentComponent(), &container);
        EXPECT_FALSE (c->isVisible());
        EXPECT_FALSE (c->isShowing());
        // The toggle is known by its position, so it has to stay first in getSingingControls().
        // The other ten must be disabled whatever toggleEnabled says.
        EXPECT_EQ (c->isEnabled(), toggleEnabled && c == controls.front());
        EXPECT_TRUE (c->getBounds().isEmpty());
    }
    // Holds even while a clip with singerLyrics is shown: its words do not reach the roll.
    EXPECT_TRUE (container.getRoll().getLyrics().empty());
}
} // namespace

TEST (PianoRollSingingControls, StayHiddenAndDisabledThroughClipsLayoutsAndLooks)
{
    PianoRollContainer container (quietEngine());
    expectKeptAway (container, "built");

    TrackContent clip;
    clip.type = TrackContent::notesKind;
    clip.lengthBeats = 8.0;
    clip.singerLyrics = "la la";
    clip.notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0.0);
    clip.notes.addEvent (juce::MidiMessage::noteOff (1, 60), 1.0);
    // addEvent does not pair notes. This links the note-on at 0.0 to the note-off at 1.0; without
    // it the note would have no length.
    clip.notes.updateMatchedPairs();
    // The clip keeps the id it was constructed with. That id must not be 0, because setContent (0)
    // further down has to find nothing.
    container.findTrackContent = [&clip] (juce::int64 id) { return id == clip.uniqueId ? &clip : nullptr; };

    const struct
    {
        int width, height;
    } sizes[] = {{1600, 900}, {1000, 500}, {320, 160}};
    for (const auto& size : sizes)
    {
        container.setSize (size.width, size.height);
        container.setVisible (true);
        container.setContent (clip.uniqueId);
        // setSize laid the container out before the clip was set, and JUCE does not call resized()
        // again for an unchanged size, so the layout with the clip loaded is asked for directly.
        container.resized();
        expectKeptAway (container, "a notes clip shown", true);
        container.sendLookAndFeelChange();
        expectKeptAway (container, "look changed", true);
        // The clip is still shown, so the singer's status alone turns the toggle off here and on
        // again in the next step.
        container.setSingerStatus (false, "No singer");
        expectKeptAway (container, "singer unavailable");
        container.setSingerStatus (true, {});
        expectKeptAway (container, "singer back", true);
        // Clearing the clip disables the toggle though the singer is available, and lets the next
        // size start again without a clip.
        container.setContent (0);
        expectKeptAway (container, "clip cleared");
    }
}

namespace
{
TrackContent notesClip (juce::int64 id, const juce::String& voice)
{
    TrackContent clip;
    clip.uniqueId = id;
    clip.type = TrackContent::notesKind;
    clip.lengthBeats = 4.0;
    clip.singerSubbank = voice;
    clip.singerLyrics = "hello there";
    clip.notes.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8)90), 0.5);
    clip.notes.addEvent (juce::MidiMessage::noteOff (1, 64), 1.5);
    clip.notes.updateMatchedPairs();
    return clip;
}
} // namespace

// The voice box lists every voice, enabled by its kind, and follows each
// clip's voice; an unknown voice falls back to the default one.
TEST (PianoRollSingingControls, TheVoiceBoxFollowsTheClipsVoice)
{
    PianoRollContainer container (quietEngine());
    auto& box = container.getVoiceBox();
    ASSERT_EQ (box.getNumItems(), 10);
    EXPECT_EQ (box.getItemText (0), "Fresh");
    EXPECT_EQ (box.getItemText (7), "Robot");
    // getItemText takes an index from 0, isItemEnabled an item id. The ids run one ahead here:
    // "Robot" is index 7 and id 8.
    EXPECT_TRUE (box.isItemEnabled (1));
    EXPECT_TRUE (box.isItemEnabled (8)) << "the robot";
    EXPECT_FALSE (box.isItemEnabled (9)) << "local runtime voices start unavailable";
    EXPECT_EQ (container.getSelectedSingerVoice(), "tiger_fresh");

    // The padded "  robot " has to match as "robot"; "nobody" and the empty name are the two ways
    // to reach the default.
    std::vector<TrackContent> clips{notesClip (41, "tiger_glam"), notesClip (42, "  robot "), notesClip (43, "nobody"),
                                    notesClip (44, "")};
    // The return type is spelled out because the two returns, a pointer and nullptr, would not
    // deduce to one type.
    container.findTrackContent = [&clips] (juce::int64 id) -> TrackContent*
    {
        for (auto& c : clips)
            if (c.uniqueId == id)
                return &c;
        return nullptr;
    };
    // The order matters: 43 comes after the robot clip, so a box that kept its last voice would
    // fail, and the second 41 shows that a fallback does not stick.
    const struct
    {
        juce::int64 id;
        const char* expected;
    } cases[] = {{41, "tiger_glam"}, {42, "robot"}, {43, "tiger_fresh"}, {44, "tiger_fresh"}, {41, "tiger_glam"}, {0, "tiger_fresh"}};
    for (const auto& c : cases)
    {
        container.setContent (c.id);
        EXPECT_EQ (container.getSelectedSingerVoice(), c.expected) << c.id;
    }

    // Without voice-bank voices the default is the robot, and the bank's items go grey.
    container.setVoiceKindAvailable (0, false);
    container.setVoiceKindAvailable (2, true);
    container.refreshVoiceAvailability();
    EXPECT_FALSE (box.isItemEnabled (1));
    EXPECT_TRUE (box.isItemEnabled (9));
    // Clip 43 gave "tiger_fresh" above and gives "robot" now, so the fallback depends on which
    // kinds are available. Kind 2 being available does not make one of its voices the default.
    container.setContent (43);
    EXPECT_EQ (container.getSelectedSingerVoice(), "robot");
    expectKeptAway (container, "after the voice changes", true); // a notes clip is shown
}

TEST (PianoRollSingingControls, TheLyricsRowStaysHiddenAndItsBarPaintsWhatItIsGiven)
{
    PianoRollContainer container (quietEngine());
    auto clip = notesClip (7, "");
    container.findTrackContent = [&clip] (juce::int64 id) { return id == clip.uniqueId ? &clip : nullptr; };
    container.setSize (900, 500);
    container.setContent (7);
    EXPECT_FALSE (container.getLyricsViewport().isVisible());
    // The clip carries "hello there", yet the container's bar is given no items. The painting is
    // therefore checked on a separate bar below.
    EXPECT_TRUE (container.getLyricsBar().getItems().empty());

    LyricsBarComponent bar;
    bar.setSize (400, 22);
    const auto render = [&bar]
    {
        juce::Image image (juce::Image::ARGB, 400, 22, true);
        juce::Graphics g (image);
        bar.paint (g);
        return image;
    };
    // Counts the columns in [from, to) with at least one pixel above half brightness. The break
    // counts a column once however many bright pixels it has, and rows 2 to 19 leave out the line
    // along the top edge.
    const auto brightColumns = [] (const juce::Image& image, int from, int to)
    {
        int count = 0;
        for (int x = from; x < to; ++x)
            for (int y = 2; y < 20; ++y)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                {
                    ++count;
                    break;
                }
        return count;
    };
    auto empty = render();
    EXPECT_EQ (empty.getPixelAt (5, 12), juce::Colour (0xff121212));
    EXPECT_EQ (empty.getPixelAt (5, 0), juce::Colour (0xff2a2a2a));
    EXPECT_EQ (brightColumns (empty, 0, 400), 0) << "\"No lyrics\" is grey";

    // Beat 1 at 50 px per beat is x 110; the words start there and not before.
    bar.setItems ({{1.0, "Hello"}, {3.0, "world"}});
    auto words = render();
    EXPECT_EQ (brightColumns (words, 60, 108), 0);
    EXPECT_GT (brightColumns (words, 110, 150), 3);
    // Beat 3 lies at 60 + 3 * 50 = 210.
    EXPECT_GT (brightColumns (words, 210, 250), 3);
    // Crowded words shrink to dots: nothing wider than a dot is drawn.
    bar.setItems ({{1.0, "Hello"}, {1.1, "world"}});
    auto crowded = render();
    EXPECT_EQ (brightColumns (crowded, 100, 114), 0) << "the dot is dimmed below half brightness";
}

// A fit shows the notes' span (times the fraction) across the viewport and
// waits while the viewport has no width yet.
TEST (PianoRollView, FitViewToNotesShowsTheirSpanOnce)
{
    PianoRollContainer container (quietEngine());
    TrackContent clip;
    clip.uniqueId = 5;
    clip.type = TrackContent::notesKind;
    clip.lengthBeats = 16.0;
    for (const auto& [pitch, start, end] : {std::tuple{60, 4.0, 5.0}, std::tuple{72, 7.0, 8.0}})
    {
        clip.notes.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8)90), start);
        clip.notes.addEvent (juce::MidiMessage::noteOff (1, pitch), end);
    }
    clip.notes.updateMatchedPairs();
    container.findTrackContent = [&clip] (juce::int64 id) { return id == clip.uniqueId ? &clip : nullptr; };
    container.setContent (5);

    container.requestFitToNotes (3.0); // clamped to the whole span; no width yet, so it waits
    const auto zoomBefore = container.getRoll().getHorizontalZoom();
    container.setSize (1000, 600); // the layout runs the pending fit
    // The roll's parent is as wide as the visible part. More than 60 px are needed, or nothing
    // would be left for notes beside the 60 px strip and the zoom expected below would not be
    // positive.
    const auto viewWidth = container.getRoll().getParentWidth();
    ASSERT_GT (viewWidth, 60);
    const auto zoom = container.getRoll().getHorizontalZoom();
    EXPECT_NE (zoom, zoomBefore);
    // The strip takes 60 px and a beat 50 px at zoom 1. A view of 860 px would give 800 / 200 = 4.
    EXPECT_NEAR (zoom, (viewWidth - 60) / (4.0 * 50.0), 1e-6) << "beats 4 to 8 fill the view";

    // A fit still pending would replace this zoom in the next layout.
    container.getRoll().setHorizontalZoom (1.0);
    container.resized();
    EXPECT_DOUBLE_EQ (container.getRoll().getHorizontalZoom(), 1.0) << "one-shot";
    container.requestFitToNotes (0.5);
    // The width is known now, so the fit runs without waiting for a layout. Four beats over half
    // the view means eight beats across it: 860 px would give 800 / 400 = 2.
    EXPECT_NEAR (container.getRoll().getHorizontalZoom(), (viewWidth - 60) / (8.0 * 50.0), 1e-6) << "the four beats fill half the view";
}

TEST (PianoRollView, ThePlayButtonFollowsTheClipPreview)
{
    PianoRollContainer container (quietEngine());
    // A cast to a reference throws if the button is of another type, so the test fails here rather
    // than using a null pointer.
    auto& play = dynamic_cast<juce::ImageButton&> (container.getPlayButton());
    EXPECT_EQ (play.getTooltip(), "Play clip");
    EXPECT_EQ (play.getButtonText(), "Play") << "no icons yet: the name stands in";

    const auto solid = [] (juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, 8, 8, true);
        image.clear (image.getBounds(), colour);
        return image;
    };
    // The first icon is shown at rest, the second while a preview runs. Plain colours let one
    // pixel tell them apart.
    container.setPlayButtonIcons (solid (juce::Colours::green), solid (juce::Colours::red));
    EXPECT_EQ (play.getNormalImage().getPixelAt (1, 1), juce::Colours::green);
    container.setClipPreviewRunning (true);
    EXPECT_EQ (play.getNormalImage().getPixelAt (1, 1), juce::Colours::red);
    EXPECT_EQ (play.getTooltip(), "Stop preview");
    container.setClipPreviewRunning (false);
    EXPECT_EQ (play.getNormalImage().getPixelAt (1, 1), juce::Colours::green);
    EXPECT_EQ (play.getTooltip(), "Play clip");

    int plays = 0;
    container.onPlayClip = [&plays] { ++plays; };
    play.triggerClick();
    // triggerClick only posts the click, so the count stays 0 until the message loop has run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (plays, 1);
}
