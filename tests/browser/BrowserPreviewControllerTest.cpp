/*
 * Runs a preview controller against an engine, a state store, a transport and a browser panel, and
 * checks both what reaches the engine and what the panel shows. Sample files are decoded after the
 * click returns, so a test clicks, pumps messages until the engine reports the expected state, and
 * only then asserts. Each test file gets its own frame count, which is how a test knows whose
 * audio is loaded. The fixture wires a default set of callbacks, and tests that need others build
 * a new controller. Later tests render blocks by hand to hear instrument and track preset
 * auditions, and check how MIDI files are read, looped and sent to tracks.
 */
#include "browser/BrowserPanel.h"
#include "browser/BrowserPreviewController.h"
#include "browser/MidiPreviewEvents.h"
#include "engine/EffectStandIns.h"
#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "store/StateStore.h"
#include "sync/TransportCoordinator.h"

#include "support/MessagePump.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using Virodad::BrowserPreviewController;

// Members are built from top to bottom and destroyed in reverse. The engine and the store must
// stay above the transport, which is constructed from them, and the controller stays last because
// it is given plain pointers to the engine, store, transport and panel.
class BrowserPreviewControllerTest : public ::testing::Test
{
protected:
    // Supplies a unique path only; SetUp makes a directory there. It must be declared before the
    // folder, which is initialised from it.
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    HostAudioProcessor engine;
    VirodadStore::StateStore store;
    TransportCoordinator transport{engine, store};
    BrowserPanel panel;
    // The callbacks read the selected and armed tracks when they are called, so a test can change
    // these members after SetUp and the next preview sees the new value.
    int projectStops = 0, selectedTrack = 3;
    std::vector<int> armed;
    std::unique_ptr<BrowserPreviewController> controller;

    void SetUp() override
    {
        folder.createDirectory();
        // The helpers rely on this call: positions are turned into seconds at this rate, and
        // blocks are rendered at this size.
        engine.prepareToPlay (44100.0, 256);
        BrowserPreviewController::Dependencies d;
        d.engine = &engine;
        d.store = &store;
        d.transport = &transport;
        // The count separates a stop of the project from a stop of the engine alone. The callback
        // has to stop the transport as well, since the controller leaves that to it.
        d.stopProjectPlayback = [this]
        {
            ++projectStops;
            transport.stopEngineAndSyncStore();
        };
        d.getSelectedTrackIndex = [this] { return selectedTrack; };
        d.getArmedInstrumentTracks = [this] { return armed; };
        controller = std::make_unique<BrowserPreviewController> (std::move (d));
        controller->setBrowserPanel (&panel);
    }
    void TearDown() override
    {
        // The controller goes first, while everything it points to still exists. A transport that
        // a test left running is stopped next, and the folder is removed last.
        controller.reset();
        if (engine.playing.load())
            transport.stopEngineOnly();
        folder.deleteRecursively();
    }

    // A mono file whose length tells it apart.
    juce::File writeWav (const juce::String& name, int frames, double rate = 44100.0)
    {
        const auto file = folder.getChildFile (name);
        juce::WavAudioFormat wav;
        // The writer takes over the output stream and completes the WAV header when it is
        // destroyed, which happens on return, so the caller receives a finished file. The 1 and 16
        // are the channel count and the bits per sample.
        std::unique_ptr<juce::AudioFormatWriter> w (
            wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 16, {}, 0));
        juce::AudioBuffer<float> buffer (1, frames);
        for (int i = 0; i < frames; ++i)
            buffer.setSample (0, i, 0.25f * std::sin (0.05f * (float) i));
        w->writeFromAudioSampleBuffer (buffer, 0, frames);
        return file;
    }

    // Turns the engine's sample position into seconds: 22050 at 44100 Hz gives 0.5. A rate that is
    // not positive gives -1, which no expected position equals.
    double playSeconds() const
    {
        const double rate = engine.getEngineSampleRate();
        return rate > 0.0 ? (double) engine.positionSamples.load() / rate : -1.0;
    }

    // The number of frames serves as the identity of the loaded file. Without a payload the result
    // is -1, so an engine that holds nothing cannot be mistaken for one that holds an empty file.
    int previewFrames() const
    {
        const auto payload = engine.loopState.samplePayload.readForMessageThread();
        return payload != nullptr ? payload->audio.getNumSamples() : -1;
    }

    // Both conditions are needed: the payload tells which file arrived, and the playing flag tells
    // that it was also started. The result is false when the wait runs out, so callers wrap it in
    // ASSERT_TRUE.
    bool waitForPreview (int frames)
    {
        return VirodadTest::pumpMessagesUntil ([&] { return previewFrames() == frames && engine.playing.load(); });
    }
};

// Each click raises the generation by one, which makes the results of the first two requests
// stale. Only the third may reach the engine, and its 1234 frames tell it from the 400000 and
// 300000 of the others.
TEST_F (BrowserPreviewControllerTest, ThreeQuickClicksPlayOnlyTheLastSample)
{
    // Long files keep the first decodes busy over several chunks.
    const auto a = writeWav ("a.wav", 400000), b = writeWav ("b.wav", 300000), c = writeWav ("c.wav", 1234);
    int starts = 0;
    // Counts the switches to a sample preview. The final frame count alone would miss an earlier
    // file that started briefly and was then replaced.
    engine.loopState.onChange = [&]
    {
        if (engine.loopState.kind.load() == LoopStateManager::samplePreview)
            ++starts;
    };
    controller->playBrowserSampleFile (a);
    controller->playBrowserSampleFile (b);
    controller->playBrowserSampleFile (c);
    EXPECT_EQ (controller->getPreviewGeneration(), 3);
    ASSERT_TRUE (waitForPreview (1234));
    VirodadTest::pumpMessages (300); // a stale result arriving late would replace it
    EXPECT_EQ (previewFrames(), 1234);
    EXPECT_EQ (starts, 1) << "the earlier decodes never reached the engine";
    EXPECT_TRUE (controller->isSamplePreviewLoaded());
    // Three is the fixture's default selection. The project count below stays at zero because
    // nothing was playing when the first click came.
    EXPECT_EQ (engine.auditionTrack.load(), 3);
    EXPECT_EQ (projectStops, 0);
    // The callback refers to a local counter that ends with this body, while the engine lives on
    // through TearDown.
    engine.loopState.onChange = nullptr;
}

// The pairs mark both ends of the track range: -1 becomes 0, 200 becomes 127, and 5 passes
// unchanged. The start of -3 seconds is raised to 0 in each round.
TEST_F (BrowserPreviewControllerTest, TheTargetTrackIsClampedAndAStartBelowZeroStartsAtZero)
{
    const auto file = writeWav ("one.wav", 4410);
    for (const auto& [selected, expected] : {std::pair{-1, 0}, std::pair{200, 127}, std::pair{5, 5}})
    {
        selectedTrack = selected;
        controller->playSamplePreview (file, -3.0);
        const auto generation = controller->getPreviewGeneration();
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
            [&] { return engine.auditionTrack.load() == expected && engine.playing.load(); }))
            << selected;
        // Exact equality works because no block is rendered in this test, so the position stays
        // where the start put it.
        EXPECT_EQ (playSeconds(), 0.0) << selected;
        // The generation counts requests. Starting the decoded file must not raise it, or a result
        // would make itself stale.
        EXPECT_EQ (controller->getPreviewGeneration(), generation);
        controller->stopSamplePreview();
        EXPECT_FALSE (engine.playing.load());
        EXPECT_FALSE (controller->isSamplePreviewLoaded());
        // Clears the track of this round so that the next wait can only be met by the track the
        // next preview sets.
        engine.setAuditionTrack (-1);
    }
}

// The controller has to know whose playback it interrupts. With no preview loaded, a running
// engine means the project, so the callback runs; with a preview loaded, the engine is stopped
// without it and the count stays at 1.
TEST_F (BrowserPreviewControllerTest, AClickWhileTheProjectPlaysStopsTheProjectAndDuringAPreviewOnlyTheEngine)
{
    const auto file = writeWav ("loop.wav", 2205);
    transport.startEngineOnly(); // the project plays
    controller->playBrowserSampleFile (file);
    ASSERT_TRUE (waitForPreview (2205));
    EXPECT_EQ (projectStops, 1);

    // A second click while the preview sounds stops only the engine and starts again.
    const auto other = writeWav ("other.wav", 999);
    controller->playBrowserSampleFile (other);
    ASSERT_TRUE (waitForPreview (999));
    EXPECT_EQ (projectStops, 1);
}

// An empty file and a text file pass the existence check and fail in decoding, so each takes a
// generation. The missing file is turned away earlier, which leaves the count at 2 after three
// clicks.
TEST_F (BrowserPreviewControllerTest, FilesThatCannotBeReadStartNothing)
{
    const auto empty = folder.getChildFile ("empty.wav");
    empty.create();
    const auto text = folder.getChildFile ("notes.wav");
    text.replaceWithText ("not audio at all");
    const auto missing = folder.getChildFile ("gone.wav");
    for (const auto& file : {empty, text, missing})
        controller->playBrowserSampleFile (file);
    EXPECT_EQ (controller->getPreviewGeneration(), 2) << "a missing file is not even decoded";
    // That nothing happens cannot be waited for as a condition, so the decodes get a fixed time to
    // fail before the engine is checked.
    VirodadTest::pumpMessages (300);
    EXPECT_EQ (previewFrames(), -1);
    EXPECT_FALSE (engine.playing.load());
}

// The file holds 44100 frames, exactly one second. The first seek has no loaded preview to move,
// so it takes the file shown in the panel, decodes it and starts at sample 22050; the second moves
// to sample 11025 under the same generation.
TEST_F (BrowserPreviewControllerTest, SeekingWithoutALoadedPreviewDecodesFromThereAndWithOneOnlyMovesTheTransport)
{
    const auto file = writeWav ("seek.wav", 44100);
    panel.showSampleInPreview (file, "seek");
    controller->seekSamplePreview (0.5);
    ASSERT_TRUE (waitForPreview (44100));
    EXPECT_NEAR (playSeconds(), 0.5, 1.0e-6);
    const auto generation = controller->getPreviewGeneration();
    controller->seekSamplePreview (0.25);
    EXPECT_EQ (controller->getPreviewGeneration(), generation) << "no new decode";
    EXPECT_NEAR (playSeconds(), 0.25, 1.0e-6);
}

// The cloud path joins a fetch, a cache lookup and the panel's loading display. The most recently
// clicked key decides which finished download may play, whatever order the downloads finish in.
TEST_F (BrowserPreviewControllerTest, CloudClicksShowLoadingOnlyWhenNotCachedAndALateCompletionIsIgnored)
{
    const auto cache = folder.getChildFile ("cloud");
    // Holds the completion callbacks instead of running them, so the test chooses when each
    // download finishes and in which order.
    std::map<juce::String, std::function<void (const juce::File&)>> pending;
    BrowserPreviewController::Dependencies d;
    d.engine = &engine;
    d.store = &store;
    d.transport = &transport;
    d.getCloudCacheFolder = [cache] { return cache; };
    d.fetchCloudSample = [&] (const juce::String& key, std::function<void (const juce::File&)> done)
    { pending[key] = std::move (done); };
    // Replaces the fixture's controller, because its dependencies were handed over at
    // construction. The new one has no panel until it is given one.
    controller = std::make_unique<BrowserPreviewController> (std::move (d));
    controller->setBrowserPanel (&panel);

    controller->handleCloudSampleClicked ("drums/kick A.wav");
    EXPECT_TRUE (panel.getSamplePreview().isVisible());
    EXPECT_EQ (panel.getSamplePreview().getTitle(), "kick A.wav");
    EXPECT_EQ (panel.getSamplePreview().getDownloadProgress(), 0.0f) << "shows \"Loading...\"";
    // Marks the row as downloading by hand, so that the next click has a state to clear.
    panel.setCloudSampleDownloading ("drums/kick A.wav", true);

    // B before A arrives: A stops showing as downloading and its file is ignored.
    controller->handleCloudSampleClicked ("drums/snare.wav");
    EXPECT_FALSE (panel.isCloudSampleDownloading ("drums/kick A.wav"));
    const auto a = writeWav ("a.wav", 111), b = writeWav ("b.wav", 222);
    // The file for the first key arrives after the second click. The generation stays at 0, so the
    // late file is dropped before any decode begins.
    pending["drums/kick A.wav"] (a);
    EXPECT_EQ (controller->getPreviewGeneration(), 0);
    pending["drums/snare.wav"] (b);
    ASSERT_TRUE (waitForPreview (222));
    EXPECT_EQ (panel.getSamplePreview().getTitle(), "snare.wav");
    // The key outlasts its download and stays set while the sample plays; the stop at the end of
    // the test is what empties it.
    EXPECT_EQ (controller->getPendingCloudKey(), "drums/snare.wav");

    // Already cached: no loading state at all.
    cache.getChildFile ("pads").createDirectory();
    ASSERT_TRUE (b.copyFileTo (cache.getChildFile ("pads/warm.wav")));
    // Puts a known title in the preview. A loading display would replace it with the clicked
    // sample's name, so finding "a" afterwards shows that the display was skipped.
    panel.showSampleInPreview (a, "a");
    controller->handleCloudSampleClicked ("pads/warm.wav");
    EXPECT_EQ (panel.getSamplePreview().getTitle(), "a");

    // A key that would leave the cache is never looked up there.
    controller->handleCloudSampleClicked ("../outside.wav");
    // The new title is the loading display, so the key was handled as not cached. The title is the
    // part after the last slash.
    EXPECT_EQ (panel.getSamplePreview().getTitle(), "outside.wav");

    controller->stopSamplePreview();
    EXPECT_TRUE (controller->getPendingCloudKey().isEmpty());
    EXPECT_FALSE (engine.playing.load());
}

// Display updates are called directly with the playhead values that the panels should show, so no
// audio has to run. The last part covers the handler that clears an audition's display once the
// preview track has ended.
TEST_F (BrowserPreviewControllerTest, ThePanelsFollowTheEnginesPlayheadAndTheMidiPanelAsksForAnArmedTrack)
{
    const auto file = writeWav ("two.wav", 88200); // 2 s
    panel.setSize (300, 600);
    panel.showSampleInPreview (file, "two");
    auto& sample = panel.getSamplePreview();
    // The length is filled in after the file is shown. Without it there is nothing to divide the
    // position by.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return sample.getLengthSeconds() > 0.0; })) << "the waveform is read";
    // A position of 0.5 s in a file of 2 s gives the fraction 0.25.
    controller->updatePreviewDisplays (true, true, 0.5, false, 0.0);
    EXPECT_NEAR (sample.getPlayheadFraction(), 0.25, 1.0e-9);
    EXPECT_TRUE (sample.isPlaying());
    // The same position with the first flag off hides the playhead, for which the panel uses a
    // negative fraction.
    controller->updatePreviewDisplays (false, true, 0.5, false, 0.0);
    EXPECT_LT (sample.getPlayheadFraction(), 0.0);
    EXPECT_FALSE (sample.isPlaying());

    auto& midi = panel.getMidiPreview();
    controller->updatePreviewDisplays (false, false, 0.0, false, 0.0);
    EXPECT_EQ (midi.getHint(), "Arm an instrument track (REC) to preview");
    armed = {2};
    controller->updatePreviewDisplays (false, false, 0.0, false, 0.0);
    EXPECT_TRUE (midi.getHint().isEmpty());

    // The active flag and the panel's playing state are set by hand, as if an audition were
    // running. A report of true must leave both alone, and a report of false must clear both.
    controller->trackPresetPreviewActive = true;
    panel.getTrackPresetPreview().setPlaying (true);
    controller->handleTrackPreviewState (true);
    EXPECT_TRUE (panel.getTrackPresetPreview().isPlaying());
    controller->handleTrackPreviewState (false);
    EXPECT_FALSE (panel.getTrackPresetPreview().isPlaying());
    EXPECT_FALSE (controller->trackPresetPreviewActive);
}
} // namespace

namespace
{
// Reads channels 0 and 1, so the buffer needs at least two channels.
float peak (const juce::AudioBuffer<float>& b)
{
    return std::max (b.getMagnitude (0, 0, b.getNumSamples()), b.getMagnitude (1, 0, b.getNumSamples()));
}

// The master's loudest sample over `seconds` of live blocks.
float renderPeak (HostAudioProcessor& engine, double seconds)
{
    juce::AudioBuffer<float> buffer (2, 256); // the block size the engine was prepared for
    juce::MidiBuffer midi;
    float loudest = 0.0f;
    // Counts in whole blocks and so rounds the time up: one second is 173 blocks, or 44288
    // samples. The buffer is cleared on each pass because the engine also receives it as input.
    for (int done = 0; done < (int) (seconds * 44100.0); done += 256)
    {
        buffer.clear();
        midi.clear();
        engine.processBlock (buffer, midi);
        loudest = std::max (loudest, peak (buffer));
    }
    return loudest;
}

// Covers the whole life of an audition: refused ids, a start, sound, the end by itself after three
// seconds, and the clean-up of the controller and the panel. Time passes only through rendered
// blocks, so the test does not wait in real time.
TEST_F (BrowserPreviewControllerTest, AnInstrumentAuditionSoundsItsChordForThreeSecondsThenFallsSilent)
{
    registerAllInternalInstruments();
    controller->previewInstrument ("internal-instrument:no-such-instrument", 0);
    EXPECT_FALSE (engine.previewTrack.active.load());
    EXPECT_FALSE (controller->instrumentPreviewActive);
    controller->previewInstrument ("", 0);
    EXPECT_FALSE (engine.previewTrack.active.load()) << "no plug-in host: nothing to make";

    panel.getInstrumentPreview().setVisible (true);
    controller->previewInstrument ("internal-instrument:synth", 0);
    ASSERT_TRUE (engine.previewTrack.active.load());
    EXPECT_TRUE (controller->instrumentPreviewActive);
    EXPECT_TRUE (panel.getInstrumentPreview().isPreviewPlaying());
    EXPECT_GT (renderPeak (engine, 1.0), 0.01f);
    // Together with the second rendered above this makes 136960 samples, a little over the 132300
    // of three seconds, so the audition has to end within this call.
    renderPeak (engine, 2.1);
    EXPECT_FALSE (engine.previewTrack.active.load()) << "over after three seconds";
    engine.releasePreviewTrack();
    EXPECT_LT (renderPeak (engine, 0.5), 1.0e-6f);
    // The engine ended the audition by itself, so the controller and the panel still show it as
    // running until this report reaches them.
    controller->handleTrackPreviewState (false);
    EXPECT_FALSE (panel.getInstrumentPreview().isPreviewPlaying());
    EXPECT_FALSE (controller->instrumentPreviewActive);
}

// A preset without an instrument makes no sound of its own and must not start. In a preset that
// does start, an effect that cannot be made still keeps its slot, so the order and the settings of
// the others hold.
TEST_F (BrowserPreviewControllerTest, ATrackPresetAuditionsOnlyWithAnInstrumentAndKeepsEveryEffectSlot)
{
    registerAllInternalInstruments();
    // Wraps a track's JSON in the preset format, so each case spells out only the part that
    // differs.
    const auto write = [&] (const juce::String& name, const juce::String& track)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText ("{\"format\": \"virodad-track-preset\", \"track\": " + track + "}");
        return file;
    };
    juce::StringArray made;
    BrowserPreviewController::Dependencies d;
    d.engine = &engine;
    d.store = &store;
    d.transport = &transport;
    // Records which ids are asked for and makes nothing, which forces the empty slot this test is
    // about.
    d.createInternalEffect = [&] (const juce::String& id) -> std::unique_ptr<InternalEffectProcessor>
    {
        made.add (id);
        return nullptr; // the registry is not filled here: an empty built-in slot
    };
    controller = std::make_unique<BrowserPreviewController> (std::move (d));
    controller->setBrowserPanel (&panel);

    controller->previewTrackPreset (write ("fx only.json", R"({"effects": [{"isInternal": true, "internalPluginId": "delay"}]})"));
    EXPECT_FALSE (engine.previewTrack.active.load());
    controller->previewTrackPreset (folder.getChildFile ("missing.json"));
    controller->previewTrackPreset (write ("bad.json", "[1, 2]"));
    EXPECT_FALSE (engine.previewTrack.active.load());

    // The list has four elements: two built-in effects that come back empty, a plug-in path with
    // nothing to load it, and a bare number. Three slots must result, with the mix and the mute
    // read from their own elements.
    controller->previewTrackPreset (write (
        "lead.json", R"({"internalInstrumentId": "synth", "effects": [
            {"isInternal": true, "internalPluginId": "delay", "mixLevel": 0.25},
            {"pluginPath": "/nowhere/Missing.vst3", "mute": true},
            7,
            {"isInternal": true, "internalPluginId": "echo"}]})"));
    ASSERT_TRUE (engine.previewTrack.active.load());
    EXPECT_TRUE (controller->trackPresetPreviewActive);
    EXPECT_TRUE (panel.getTrackPresetPreview().isPlaying());
    // The first "delay" comes from the preset without an instrument: its effects are asked for
    // even though the audition is then refused.
    EXPECT_EQ (made, juce::StringArray ({"delay", "delay", "echo"}));
    // The engine owns this track, so the pointer is used only before the stop below.
    const auto* track = engine.previewTrack.track.get();
    ASSERT_NE (track, nullptr);
    ASSERT_EQ (track->effectSlots.size(), 3) << "the element that is no object is skipped, the empty slots stay";
    EXPECT_EQ (track->effectSlots[0]->builtInTypeId, "delay");
    EXPECT_FLOAT_EQ (track->effectSlots[0]->mix, 0.25f);
    EXPECT_TRUE (track->effectSlots[1]->muted.load());
    EXPECT_EQ (track->builtInInstrumentId, "synth");
    EXPECT_GT (renderPeak (engine, 0.5), 0.01f);

    controller->stopTrackPresetPreview();
    EXPECT_FALSE (engine.previewTrack.active.load());
    EXPECT_FALSE (panel.getTrackPresetPreview().isPlaying());
}

// Follows a hosted effect from the preset into its slot. The path and the id go to the factory,
// and the same path must then stand in the slot's description.
TEST_F (BrowserPreviewControllerTest, AHostedEffectOfATrackPresetKeepsThePathItWasMadeFrom)
{
    registerAllInternalInstruments();
    juce::StringArray asked;
    BrowserPreviewController::Dependencies d;
    d.engine = &engine;
    d.store = &store;
    d.transport = &transport;
    // Returns a fake instance whatever the path, so no plug-in has to be installed. The path and
    // the id are joined into one string to check both at once.
    d.createPluginByPathAndId = [&] (const juce::String& path, int id, juce::String&) -> std::unique_ptr<juce::AudioPluginInstance>
    {
        asked.add (path + "#" + juce::String (id));
        return std::make_unique<VirodadTest::FakePluginInstance>();
    };
    controller = std::make_unique<BrowserPreviewController> (std::move (d));
    controller->setBrowserPanel (&panel);

    const auto file = folder.getChildFile ("wide.json");
    file.replaceWithText (R"({"format": "virodad-track-preset", "track": {"internalInstrumentId": "synth",
        "effects": [{"pluginPath": "/plugins/Wide Chorus.vst3", "pluginUniqueId": 7, "mixLevel": 0.5}]}})");
    controller->previewTrackPreset (file);

    ASSERT_TRUE (engine.previewTrack.active.load());
    EXPECT_EQ (asked, juce::StringArray ({"/plugins/Wide Chorus.vst3#7"}));
    const auto* track = engine.previewTrack.track.get();
    ASSERT_NE (track, nullptr);
    ASSERT_EQ (track->effectSlots.size(), 1);
    const auto* slot = track->effectSlots[0];
    EXPECT_NE (slot->hostedPlugin, nullptr);
    EXPECT_FALSE (slot->isBuiltIn);
    EXPECT_EQ (slot->description.fileOrIdentifier, "/plugins/Wide Chorus.vst3") << "the slot names the plug-in it holds";
    EXPECT_FLOAT_EQ (slot->mix, 0.5f);
    controller->stopTrackPresetPreview();
}

// A type-1 file at 480 ticks a beat with notes at the given beats, one beat long.
juce::File writeMidi (const juce::File& file, std::initializer_list<double> beats, int timeFormat = 480)
{
    juce::MidiMessageSequence seq;
    for (const double beat : beats)
    {
        // Beat 3 becomes tick 1440 at 480 ticks a beat. In SMPTE mode, chosen by a format of zero
        // or less, it becomes 1.5 seconds.
        const double at = timeFormat > 0 ? beat * timeFormat : beat * 0.5; // SMPTE: seconds at 120 BPM
        seq.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), at);
        // The note-off follows half a beat later, at 240 ticks or 0.25 s. A file with notes at
        // beats 0 and 1 therefore ends at beat 1.5, a length the playhead check further down
        // relies on.
        seq.addEvent (juce::MidiMessage::noteOff (1, 60), at + (timeFormat > 0 ? timeFormat / 2 : 0.25));
    }
    juce::MidiFile midi;
    if (timeFormat > 0)
        midi.setTicksPerQuarterNote (timeFormat);
    else
        midi.setSmpteTimeFormat (25, 40);
    // 25 frames of 40 ticks make 1000 ticks a second, so the times in seconds are scaled by 1000
    // to become ticks.
    if (timeFormat <= 0)
        for (int i = 0; i < seq.getNumEvents(); ++i)
            seq.getEventPointer (i)->message.setTimeStamp (seq.getEventPointer (i)->message.getTimeStamp() * 1000.0);
    midi.addTrack (seq);
    juce::FileOutputStream out (file);
    out.truncate();
    midi.writeTo (out);
    return file;
}

// The loop is the span rounded up to whole bars: 4.5 beats in bars of 3 give 6. An empty span
// still gives one bar, and 8 beats in bars of 4 stay 8, with no bar added to an exact fit.
TEST (MidiPreviewLoop, TheLoopCoversWholeBarsOfTheProjectsMeter)
{
    struct Case
    {
        double span, beatsPerBar, loop;
    };
    for (const auto& c : {Case{4.5, 3.0, 6.0}, Case{0.5, 3.0, 3.0}, Case{0.0, 4.0, 4.0}, Case{8.0, 4.0, 8.0}})
        EXPECT_DOUBLE_EQ (BrowserPreviewController::midiLoopLengthBeats (c.span, c.beatsPerBar), c.loop) << c.span;
}

TEST_F (BrowserPreviewControllerTest, MidiFilesAreShiftedToTheLoopStartAndSmpteTimeIsReadAtTheTempo)
{
    const auto late = writeMidi (folder.getChildFile ("late.mid"), {16.0, 17.5});
    auto events = Virodad::readMidiPreviewEvents (late, 120.0);
    ASSERT_EQ (events.size(), 4u);
    EXPECT_DOUBLE_EQ (events.front().beat, 0.0);
    // The events are on, off, on, off, so index 2 is the second note: 17.5 less the 16 beats of
    // silence before the first.
    EXPECT_DOUBLE_EQ (events[2].beat, 1.5);
    EXPECT_TRUE (events.front().message.isNoteOn());

    // A format of 0 selects SMPTE time, which knows seconds but no beats. The tempo passed to the
    // reader turns 1.5 s back into 3 beats.
    const auto smpte = writeMidi (folder.getChildFile ("smpte.mid"), {0.0, 3.0}, 0);
    events = Virodad::readMidiPreviewEvents (smpte, 120.0);
    ASSERT_EQ (events.size(), 4u);
    EXPECT_NEAR (events[2].beat, 3.0, 1.0e-3) << "1.5 s after the first event at 120 BPM";

    const auto text = folder.getChildFile ("text.mid");
    text.replaceWithText ("MThd but not really");
    EXPECT_TRUE (Virodad::readMidiPreviewEvents (text, 120.0).empty());
}

// Armed tracks come first, and the selected track is used only when none is armed. A refusal for
// lack of a track sets a status text; a refusal because the project plays sets none.
TEST_F (BrowserPreviewControllerTest, AMidiFilePlaysOnTheArmedTracksOrTheSelectedInstrumentTrack)
{
    juce::String status;
    BrowserPreviewController::Dependencies d;
    d.engine = &engine;
    d.store = &store;
    d.transport = &transport;
    d.getArmedInstrumentTracks = [this] { return armed; };
    d.getSelectedTrackIndex = [this] { return selectedTrack; };
    d.showStatusMessage = [&] (const juce::String& text) { status = text; };
    controller = std::make_unique<BrowserPreviewController> (std::move (d));
    const auto file = writeMidi (folder.getChildFile ("Groove.mid"), {0.0, 1.0});

    selectedTrack = 200; // no such track in the engine
    EXPECT_FALSE (controller->previewMidiFile (file));
    EXPECT_EQ (status, "No instrument track available for MIDI preview.");

    armed = {0, 2};
    ASSERT_TRUE (controller->previewMidiFile (file));
    EXPECT_EQ (status, "Previewing MIDI: Groove.mid");
    TrackSet mask;
    // The mask names the tracks that receive the notes. Track 1 is checked too, so filling the
    // range between the armed tracks would fail.
    ASSERT_TRUE (engine.readPreviewTrackMask (mask));
    EXPECT_TRUE (mask.test (0) && mask.test (2) && !mask.test (1));

    // The panel's playhead follows the engine's position over the file's notes.
    controller->setBrowserPanel (&panel);
    ASSERT_TRUE (controller->previewMidiFile (file));
    panel.getMidiPreview().setSize (200, 100);
    panel.getMidiPreview().showFile (file, 120.0);
    panel.getMidiPreview().setVisible (true);
    // The last argument is a position in beats: 0.375 of 1.5 gives 0.25. The fraction is taken
    // over the notes, not over the longer loop of whole bars.
    controller->updatePreviewDisplays (false, false, 0.0, true, 0.375);
    EXPECT_DOUBLE_EQ (panel.getMidiPreview().getPlayheadFraction(), 0.25) << "over the file's 1.5 beats of notes";
    EXPECT_TRUE (panel.getMidiPreview().isPlaying());
    controller->updatePreviewDisplays (false, false, 0.0, false, -1.0);
    EXPECT_LT (panel.getMidiPreview().getPlayheadFraction(), 0.0);

    controller->stopMidiPreview();
    // Either answer means stopped: no mask to read, or a mask with no track in it.
    EXPECT_FALSE (engine.readPreviewTrackMask (mask) && mask.any());

    // The MIDI preview was stopped above, so the engine now runs for the project alone. Clearing
    // the status first keeps the earlier text from hiding a new one.
    transport.startEngineOnly();
    status.clear();
    EXPECT_FALSE (controller->previewMidiFile (file)) << "not while the project plays";
    EXPECT_TRUE (status.isEmpty());
}
} // namespace
