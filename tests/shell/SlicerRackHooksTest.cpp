#include "ShellMaker.h"
#include "shell/ShellTabStrip.h"

#include "browser/BrowserPreviewController.h"
#include "instrumentpanels/slicer/SlicerPanel.h"
#include "rack/RackSlotHost.h"
#include "store/actions/TrackActions.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "rack/RackTabComponent.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

// The slicer in the real rack of the demo project: drawn in its track's
// colour, and a slice audition stops a running loop preview (the browser's)
// with the transport first, while the song playing is left alone.
namespace
{
using namespace VirodadStore;
using VirodadTest::pumpMessagesUntil;
using VirodadTest::pumpMessages;

// A two-second mono loop with an onset every quarter second.
juce::File writeLoop (const juce::File& file)
{
    juce::WavAudioFormat wav;
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    juce::AudioBuffer<float> b (1, 88200);
    for (int i = 0; i < b.getNumSamples(); ++i)
        b.setSample (0, i, 0.8f * std::exp (-(float) (i % 11025) / 800.0f) * std::sin ((float) i * 0.3f));
    writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    return file;
}

class SlicerInTheRack : public VirodadTest::DemoShellWindowFixture
{
protected:
    SlicerPanel* openSlicer() { return openDemoWindow() ? showSlicer() : nullptr; }

    // The slicer on the demo's second track, shown in the rack.
    SlicerPanel* showSlicer()
    {
        store().dispatch (LoadInternalInstrumentAction{1, "slicer", {}, makeActionUndoInfo ("Load instrument", true, false)});
        store().dispatch (SelectTracksAction{1, {1}, makeActionUndoInfo ("Select track", false, false)});
        auto& tabs = shell->getBottomTabs();
        tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
        SlicerPanel* panel = nullptr;
        pumpMessagesUntil ([&] {
            auto& chain = shell->getRackTab().getChain();
            for (int i = 0; i < chain.getHostCount() && panel == nullptr; ++i)
                if (auto* p = dynamic_cast<SlicerPanel*> (chain.getHost (i)->getInstrumentPanel()); p != nullptr && p->isShowing())
                    panel = p;
            return panel != nullptr;
        });
        if (panel == nullptr)
        {
            auto& chain = shell->getRackTab().getChain();
            ADD_FAILURE() << "no slicer panel shown: hosts " << chain.getHostCount() << ", tab "
                          << tabs.getCurrentTabName() << ", rack showing " << (int) shell->getRackTab().isShowing()
                          << ", engine instrument " << (engine.getTrack (1) != nullptr && engine.getTrack (1)->builtInInstrument != nullptr);
            for (int i = 0; i < chain.getHostCount(); ++i)
                if (auto* p = chain.getHost (i)->getInstrumentPanel())
                    ADD_FAILURE() << "host " << i << " panel showing " << (int) p->isShowing() << " visible " << (int) p->isVisible();
        }
        return panel;
    }

    void colourTrack (const juce::String& hex)
    {
        store().dispatch (SetTrackColorAction{1, 0, hex, makeActionUndoInfo ("Set track colour", true, false)});
    }

    // Loads the loop into the panel's engine and waits until the display shows its slices.
    bool loadLoop (SlicerPanel& panel)
    {
        panel.loadSampleFile (writeLoop (loop.getFile()));
        return pumpMessagesUntil ([&] { return panel.waveformDisplay.getMarkers().size() > 2; });
    }

    // A press inside the first slice, away from its markers: the slice sounds while held.
    static juce::Point<float> firstSlice (SlicerPanel& panel)
    {
        auto& display = panel.waveformDisplay;
        const auto markers = display.getMarkers();
        return {(float) display.getWidth() * 0.5f * (markers[0] + markers[1]), (float) display.getHeight() * 0.5f};
    }
    static void pressFirstSlice (SlicerPanel& panel)
    {
        panel.waveformDisplay.mouseDown (VirodadTest::mouseEventOn (panel.waveformDisplay, firstSlice (panel)));
    }
    static void releaseSlice (SlicerPanel& panel)
    {
        panel.waveformDisplay.mouseUp (VirodadTest::mouseEventOn (panel.waveformDisplay, firstSlice (panel)));
    }

    StateStore& store() { return shell->getStore(); }
    juce::TemporaryFile loop{".wav"}, preview{".wav"};
};
} // namespace

TEST_F (SlicerInTheRack, ItIsDrawnInItsTracksColourAndFollowsARecolour)
{
    // The demo's second track, coloured before the slicer arrives.
    ASSERT_TRUE (openDemoWindow());
    colourTrack ("ff22aa66");
    auto* panel = showSlicer();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->waveformDisplay.getAccentColour(), juce::Colour (0xff22aa66));
    EXPECT_EQ (panel->sliceDetailPanel.accentColour, juce::Colour (0xff22aa66));

    colourTrack ("ffcc3311");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return panel->waveformDisplay.getAccentColour() == juce::Colour (0xffcc3311); }))
        << panel->waveformDisplay.getAccentColour().toDisplayString (true);
    EXPECT_EQ (panel->sliceDetailPanel.accentColour, juce::Colour (0xffcc3311));
}

TEST_F (SlicerInTheRack, ASliceAuditionStopsAPlayingLoopPreviewButNotTheSong)
{
    auto* panel = openSlicer();
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (loadLoop (*panel));

    // The song plays on under an audition.
    shell->startPlayback ("test");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load() && store().getState().transport.playing; }));
    ASSERT_FALSE (engine.loopState.isPreviewMode());
    pressFirstSlice (*panel);
    EXPECT_EQ (panel->getPreviewNote(), SlicerPanel::firstNote + panel->getSelectedSlice());
    EXPECT_GE (panel->getSelectedSlice(), 0) << "the press auditioned a slice";
    EXPECT_TRUE (engine.playing.load());
    EXPECT_TRUE (store().getState().transport.playing);
    releaseSlice (*panel);
    EXPECT_EQ (panel->getPreviewNote(), -1) << "the release ends the audition";
    shell->stopPlayback();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !engine.playing.load() && !store().getState().transport.playing; }));

    // A sample auditioned in the browser loops through the engine's loop preview.
    auto* previews = shell->getBrowserPreviews();
    ASSERT_NE (previews, nullptr);
    previews->playBrowserSampleFile (writeLoop (preview.getFile()));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load() && engine.loopState.isPreviewMode(); }));

    pressFirstSlice (*panel);
    EXPECT_EQ (panel->getPreviewNote(), SlicerPanel::firstNote + panel->getSelectedSlice());
    EXPECT_GE (panel->getSelectedSlice(), 0) << "the press auditioned a slice";
    EXPECT_FALSE (engine.playing.load()) << "the transport stops before the slice sounds";
    EXPECT_FALSE (engine.loopState.isPreviewMode());
    EXPECT_FALSE (store().getState().transport.playing);
    releaseSlice (*panel);
}

TEST_F (SlicerInTheRack, AMarkerDraggedOnTheWaveformMovesItsSliceInOneUndoStep)
{
    auto* panel = openSlicer();
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (loadLoop (*panel));
    auto& display = panel->waveformDisplay;
    auto stored = [this] { return store().getState().tracks[1].internalInstrumentState; };
    auto storedStart = [&] (int i) { return (int) stored()["slices"][i]["start"]; };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return stored()["slices"].size() > 2; }));
    const int before = storedStart (1);
    // Past the store's merge window, so the drag is a step of its own rather than part of the load.
    juce::Thread::sleep ((int) store().getMergeWindowMs() + 100);
    pumpMessages (5);
    const auto undoBefore = store().getUndoCount();

    // The second slice's marker, pressed on its handle and pulled 24 pixels right in small steps.
    const juce::Point<float> down (display.columnFor (display.getMarkers()[1]), (float) display.getHeight() * 0.5f);
    display.mouseDown (VirodadTest::mouseEventOn (display, down));
    for (int dx = 3; dx <= 24; dx += 3)
        display.mouseDrag (VirodadTest::dragEventOn (display, down, down.translated ((float) dx, 0.0f)));
    display.mouseUp (VirodadTest::mouseEventOn (display, down.translated (24.0f, 0.0f)));

    ASSERT_TRUE (pumpMessagesUntil ([&] { return storedStart (1) > before; })) << juce::JSON::toString (stored()["slices"]);
    EXPECT_EQ (store().getUndoCount(), undoBefore + 1) << "one drag, one step";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return display.getMarkers()[1] > display.positionAt (down.x); }))
        << "the display shows the moved marker";

    store().dispatch (VirodadStore::UndoAction{});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return stored()["slices"].size() > 2 && storedStart (1) == before; }));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return std::abs (display.columnFor (display.getMarkers()[1]) - down.x) < 1.0f; }))
        << "undo reaches the open panel";
}

TEST_F (SlicerInTheRack, TheSliceDetailPanelEditsTheSelectedSliceIntoTheTracksState)
{
    auto* panel = openSlicer();
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (loadLoop (*panel));
    auto slice = [this] (int i) { return store().getState().tracks[1].internalInstrumentState["slices"][i]; };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return slice (0).isObject(); }));

    // A press inside the first slice selects it and opens its detail panel.
    pressFirstSlice (*panel);
    releaseSlice (*panel);
    auto& detail = panel->sliceDetailPanel;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return detail.isShowing(); }));
    EXPECT_EQ (detail.title.getText(), "Slice 1");

    // The gain knob dragged down: the slice's gain in the stored state follows.
    auto& gain = detail.gain;
    const auto centre = gain.getLocalBounds().getCentre().toFloat();
    gain.mouseDown (VirodadTest::mouseEventOn (gain, centre));
    for (int i = 1; i <= 6; ++i)
        gain.mouseDrag (VirodadTest::dragEventOn (gain, centre, centre.translated (0.0f, 6.0f * (float) i)));
    gain.mouseUp (VirodadTest::mouseEventOn (gain, centre.translated (0.0f, 36.0f)));
    ASSERT_LT (gain.getValue(), 1.0);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return std::abs ((double) slice (0)["gain"] - gain.getValue()) < 1.0e-4; }))
        << juce::JSON::toString (slice (0));

    // "Rev" reverses the slice in the state and in the display's flags; "Reset" undoes both edits of the slice.
    detail.reverse.setToggleState (true, juce::dontSendNotification);
    detail.reverse.onClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return (bool) slice (0)["reversed"]; }));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return panel->waveformDisplay.getReversedFlags().size() > 0 && panel->waveformDisplay.getReversedFlags()[0]; }));
    detail.reset.onClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! (bool) slice (0)["reversed"] && (double) slice (0)["gain"] == 1.0; }))
        << juce::JSON::toString (slice (0));
    EXPECT_FALSE (detail.reverse.getToggleState());
    EXPECT_EQ (gain.getValue(), 1.0);
}

// The playhead the engine reports reaches the display on the panel's tick,
// which draws it again only when it appears, goes or moves by more than 0.001.
TEST_F (SlicerInTheRack, ThePlayheadIsRedrawnOnlyWhenItMovesVisibly)
{
    auto* panel = openSlicer();
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (loadLoop (*panel));
    auto* engine = panel->liveEngine();
    ASSERT_NE (engine, nullptr);
    auto& display = panel->waveformDisplay;
    const struct
    {
        float reported, shown;
        const char* what;
    } steps[] = {{0.5f, 0.5f, "appears"},         {0.5005f, 0.5f, "a move under 0.001 is not drawn"},
                 {0.6f, 0.6f, "moves"},           {2.0f, -1.0f, "past the end it goes"},
                 {-1.0f, -1.0f, "stays gone"},    {0.25f, 0.25f, "comes back"}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        engine->playPosition.store (step.reported);
        pumpMessagesUntil ([] { return false; }, 150); // several ticks
        EXPECT_FLOAT_EQ (display.getPlayPosition(), step.shown);
    }
}
