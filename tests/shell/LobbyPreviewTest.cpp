/*
 * Follows a lobby card's preview from the button click through download, hash check, cache and
 * decode to sound, and back to silence when it is stopped, replaced or fails. A click ends in
 * toggleLobbyPreview, the fetch and decode finish later, and the outcome lands in the lobby's view
 * state, which the tests poll while pumping messages. The lobby and the sample browser share one
 * preview controller, transport and engine, so starting a preview in one takes playback from the
 * other. Audio blocks are processed by hand, so a test must render some before it can expect sound
 * or a moving position.
 */
#include "shell/ops/LobbyPreviewPlayer.h"
#include "shell/ops/ShellLobby.h"

#include "browser/BrowserPanel.h"
#include "browser/BrowserPreviewController.h"
#include "cloud/CloudHashes.h"
#include "cloud/FakeCloudServer.h"
#include "engine/HostAudioProcessor.h"
#include "store/StateStore.h"
#include "sync/TransportCoordinator.h"
#include "widgets/LobbyPanel.h"

#include "Common/AppLog.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::LobbyPreviewPlayer;
using VirodadTest::FakeCloudServer;

juce::File corpusMp3 (const char* name)
{
    return juce::File (virodadTestSourceDir()).getChildFile ("tests/fuzz/mp3_decode/corpus").getChildFile (name);
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// Returns the loudest sample over both channels. The 256-frame stereo buffer matches the block
// size the fixture prepares the engine with.
float renderPeak (HostAudioProcessor& engine, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    float loudest = 0.0f;
    for (int i = 0; i < blocks; ++i)
    {
        // The engine works in place, so without clearing, the last block's output would go back in
        // as input and could be measured again.
        buffer.clear();
        engine.processBlock (buffer, midi);
        loudest = std::max (loudest, buffer.getMagnitude (0, buffer.getNumSamples()));
    }
    return loudest;
}

// The lobby as the shell builds it, playing through the program's real sample
// preview path and engine, its blobs served by a stand-in API server.
class LobbyPreview : public ::testing::Test
{
protected:
    const juce::File stereo = corpusMp3 ("stereo44k.mp3"), mono = corpusMp3 ("mono22k.mp3");
    // Hashed from the files at run time, so the expected names follow the corpus if a file
    // changes. The server's handler compares against them, and they are declared before the server
    // so that they exist before it can answer.
    const juce::String stereoHash = Virodad::sha256HexOfFile (stereo), monoHash = Virodad::sha256HexOfFile (mono);
    // Supplies only an unused name; the lobby's cache becomes a folder there. TearDown therefore
    // deletes it recursively, as the temporary file's own clean-up does not remove a folder with
    // files in it.
    juce::TemporaryFile cacheName;
    const juce::File cache = cacheName.getFile();

    // Blobs by hash; a GET of a project listed in `failing` answers 500 (after any delay).
    std::atomic<int> blobDelayMs{0};
    // Atomic, like the delay, so that the handler may read it on another thread while the test
    // changes it between requests.
    std::atomic<bool> corrupt{false};
    FakeCloudServer server{[this] (const FakeCloudServer::Request& request, int)
                           {
                               // The delay is read anew for each request and comes before the path
                               // check, so a 404 is held back just as long as a blob.
                               juce::Thread::sleep (blobDelayMs.load());
                               const auto hash = request.path.fromLastOccurrenceOf ("/", false, false);
                               if (!request.path.startsWith ("/v1/assets/blob/") || (hash != stereoHash && hash != monoHash))
                                   return FakeCloudServer::Response::text (404, "{\"error\":\"no such blob\"}");
                               FakeCloudServer::Response r;
                               r.body = bytesOf (hash == stereoHash ? stereo : mono);
                               // Flipping bits in one byte leaves the length and status as they
                               // were, so only the hash check can tell the body is wrong.
                               if (corrupt.load())
                                   static_cast<char*> (r.body.getData())[100] ^= 0x55;
                               return r;
                           }};

    HostAudioProcessor engine;
    VirodadStore::StateStore store;
    // Built on the engine and store, so it is declared after them and destroyed before them.
    TransportCoordinator transport{engine, store};
    BrowserPanel browser;
    std::unique_ptr<Virodad::BrowserPreviewController> previews;
    juce::StringArray toasts;
    Virodad::LobbyViewState state;
    Virodad::LobbyPanel panel{state};
    std::unique_ptr<Virodad::ShellLobby> lobby;

    void SetUp() override
    {
        ASSERT_TRUE (stereo.existsAsFile());
        engine.prepareToPlay (44100.0, 256);
        Virodad::BrowserPreviewController::Dependencies p;
        p.engine = &engine;
        p.store = &store;
        p.transport = &transport;
        p.stopProjectPlayback = [this] { transport.stopEngineAndSyncStore(); };
        // Must exist before the lobby, whose preview transport is made from a reference to this
        // controller.
        previews = std::make_unique<Virodad::BrowserPreviewController> (std::move (p));
        previews->setBrowserPanel (&browser);

        Virodad::ShellLobby::Dependencies d;
        d.baseUrl = [url = server.baseUrl()] { return url; };
        // The failure test searches the log for this text to show that the session token is not
        // written there.
        d.sessionToken = [] { return juce::String ("preview-token-3"); };
        d.showToast = [this] (const juce::String& text) { toasts.add (text); };
        d.previewTransport = LobbyPreviewPlayer::samplePreviewTransport (*previews, engine);
        d.previewCache = [this] { return cache; };
        // The pause between attempts does nothing here, so a failing download runs through its
        // retries without waiting.
        d.previewRetryPause = [] (int) {};
        lobby = std::make_unique<Virodad::ShellLobby> (std::move (d));
        lobby->setView (&state, [] { return true; }, &panel);
        panel.onPreviewClicked = [this] (const juce::String& id) { lobby->toggleLobbyPreview (id); };
        panel.setSize (1000, 600);
        panel.setVisible (true); // found by position only when visible

        // The third card keeps an empty audio hash and so gets no preview button, which the first
        // test checks.
        std::vector<Virodad::LobbyProjectCard> cards (3);
        const char* ids[] = {"p-stereo", "p-mono", "p-silent"};
        for (size_t i = 0; i < cards.size(); ++i)
        {
            cards[i].id = ids[i];
            cards[i].title = ids[i];
        }
        cards[0].audioHash = stereoHash;
        cards[1].audioHash = monoHash;
        state.setCatalog (cards);
    }

    void TearDown() override
    {
        // The lobby goes first because its transport refers to the preview controller. The engine
        // is stopped next if a test left it playing, and the cache is deleted last, when neither
        // object is left to use it.
        lobby.reset();
        previews.reset();
        if (engine.playing.load())
            transport.stopEngineOnly();
        cache.deleteRecursively();
    }

    // Clicks the way a user does: the component found at the button's centre gets the press and
    // release, in its own coordinates, so anything lying over the button would take the click. A
    // failed assertion leaves only this helper, and the calling test goes on.
    void clickPreview (int card)
    {
        const auto area = panel.getPreviewButtonArea (card);
        ASSERT_FALSE (area.isEmpty()) << card;
        auto* target = panel.getComponentAt (area.getCentre());
        ASSERT_NE (target, nullptr);
        const auto at = target->getLocalPoint (&panel, area.getCentre()).toFloat();
        target->mouseDown (VirodadTest::mouseEventOn (*target, at));
        target->mouseUp (VirodadTest::mouseEventOn (*target, at));
    }

    // Gives the length of the sample loaded in the engine, or -1 when none is loaded. The tests
    // use the length to tell which of the two files is playing.
    int previewFrames() const
    {
        const auto payload = engine.loopState.samplePayload.readForMessageThread();
        return payload != nullptr ? payload->audio.getNumSamples() : -1;
    }

    // Pumps messages until this very project plays, and gives false if the wait times out, so
    // callers assert on it.
    bool playing (const juce::String& id)
    {
        return VirodadTest::pumpMessagesUntil ([&] { return state.getPreview().projectId == id && state.getPreview().playing; });
    }
};

TEST_F (LobbyPreview, ACardsButtonFetchesItsPreviewPlaysItThroughTheEngineAndStopsIt)
{
    EXPECT_TRUE (panel.getPreviewButtonArea (2).isEmpty()) << "a card without preview audio has no button";
    clickPreview (0);
    EXPECT_EQ (state.getPreview().projectId, "p-stereo");
    // Read before any message is pumped, so the loading state must be set by the click itself and
    // not when the reply arrives.
    EXPECT_TRUE (state.getPreview().loading);
    ASSERT_TRUE (playing ("p-stereo"));
    EXPECT_TRUE (cache.getChildFile (stereoHash + ".mp3").existsAsFile());
    EXPECT_EQ (Virodad::sha256HexOfFile (cache.getChildFile (stereoHash + ".mp3")), stereoHash);
    ASSERT_GT (previewFrames(), 0);
    EXPECT_TRUE (engine.playing.load());
    // Four blocks are 1024 frames, about 23 ms at 44100 Hz. They also move the playhead, which the
    // position check that follows waits for.
    EXPECT_GT (renderPeak (engine, 4), 0.01f) << "the preview sounds through the engine";
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return state.getPreview().positionSeconds > 0.0; }));
    EXPECT_NEAR (state.getPreview().lengthSeconds, previewFrames() / 44100.0, 0.05);
    // Gives the browser a sample of its own to show while the lobby's preview is the one playing,
    // so the display update has something it could wrongly mark as playing.
    browser.showSampleInPreview (mono, "mono22k.mp3");
    ASSERT_TRUE (browser.getSamplePreview().isVisible());
    previews->updatePreviewDisplays (engine.playing.load(), previews->isSamplePreviewLoaded(), 0.01, false, 0.0);
    EXPECT_FALSE (browser.getSamplePreview().isPlaying()) << "the browser does not claim the lobby's preview";

    clickPreview (0);
    // Compares the whole preview state with a default one, so a leftover position, length or flag
    // fails too, not just the project id.
    EXPECT_EQ (state.getPreview(), Virodad::LobbyPreview{});
    EXPECT_FALSE (engine.playing.load());
    EXPECT_FALSE (previews->isSamplePreviewLoaded());

    // Played again from the cache: no second download.
    const auto requests = server.requestCount();
    clickPreview (0);
    ASSERT_TRUE (playing ("p-stereo"));
    EXPECT_EQ (server.requestCount(), requests);
    EXPECT_TRUE (toasts.isEmpty());
    EXPECT_TRUE (server.tokenLeaks().isEmpty());
}

TEST_F (LobbyPreview, SwitchingCardsPlaysOnlyTheLastAndAnotherPreviewTakesOver)
{
    // A slow first download: the second card is asked for while it runs.
    blobDelayMs = 300;
    // Each reply takes 300 ms, so the second click surely comes while the first card is still
    // loading.
    clickPreview (0);
    clickPreview (1);
    EXPECT_EQ (state.getPreview().projectId, "p-mono");
    ASSERT_TRUE (playing ("p-mono"));
    // 700 ms outlasts both 300 ms replies even if they are served one after the other.
    VirodadTest::pumpMessages (700); // the first download's late reply must start nothing
    EXPECT_EQ (state.getPreview().projectId, "p-mono");
    EXPECT_TRUE (state.getPreview().playing);
    const auto monoFrames = previewFrames();

    // While one plays, another card's button switches to it.
    blobDelayMs = 0;
    clickPreview (0);
    ASSERT_TRUE (playing ("p-stereo"));
    EXPECT_NE (previewFrames(), monoFrames);

    // The browser's own sample preview takes the transport: the lobby lets go and leaves it playing.
    previews->playBrowserSampleFile (mono);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return state.getPreview().projectId.isEmpty(); }));
    // The browser's file is decoded later, so this waits for the payload itself to change. The
    // frame count proves it is the mono file and not the lobby's stereo one still loaded.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return previews->isSamplePreviewLoaded() && previewFrames() == monoFrames; }));
    EXPECT_TRUE (engine.playing.load());
    browser.showSampleInPreview (mono, "mono22k.mp3");
    // The same call as in the first test with the opposite result: what counts is who started the
    // preview, not merely that the engine plays.
    previews->updatePreviewDisplays (engine.playing.load(), previews->isSamplePreviewLoaded(), 0.01, false, 0.0);
    EXPECT_TRUE (browser.getSamplePreview().isPlaying()) << "its own preview the browser shows as playing";
    EXPECT_TRUE (toasts.isEmpty());
}

TEST_F (LobbyPreview, FailedFetchesAndUnplayableAudioReportAnErrorAndLeaveNoFile)
{
    const juce::TemporaryFile log (".log");
    const auto sharedLog = Virodad::AppLog::getLogFile();
    Virodad::AppLog::setLogFile (log.getFile());
    // A destructor puts the shared log back even when an assertion returns early. Declared after
    // the temporary log, it runs first, so logging has moved away before that file is deleted.
    struct Restore
    {
        juce::File file;
        ~Restore() { Virodad::AppLog::setLogFile (file); }
    } restore{sharedLog};

    // A corrupted body fails its hash check and an unknown one is not found: each download gives up after its attempts.
    struct Case
    {
        const char* what;
        juce::String hash;
        bool corrupted;
        const char* toastStart;
    };
    // Twice 32 characters gives 64 hex digits, the form of a SHA-256 hash, so the unknown blob is
    // refused for being absent and not for its shape. The path-like hash is refused as no preview
    // at all.
    const Case cases[] = {
        {"corrupted blob", stereoHash, true, "Couldn't play the preview: "},
        {"unknown blob", juce::String::repeatedString ("ab", 32), false, "Couldn't play the preview: "},
        {"hash leaving the cache", "../../etc/passwd", false, "Couldn't play the preview: This project has no preview."},
    };
    for (const auto& c : cases)
    {
        toasts.clear();
        corrupt = c.corrupted;
        auto cards = state.getCards();
        cards[0].audioHash = c.hash;
        state.setCatalog (cards);
        // Toggled directly, so the case does not depend on whether the panel offers a button for
        // such a hash.
        lobby->toggleLobbyPreview ("p-stereo");
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !toasts.isEmpty(); }, 60000)) << c.what;
        EXPECT_TRUE (toasts[0].startsWith (c.toastStart)) << c.what << ": " << toasts[0];
        // The reset also matters to the next case: with the state cleared, its toggle starts a
        // preview instead of stopping one.
        EXPECT_EQ (state.getPreview(), Virodad::LobbyPreview{}) << c.what;
        EXPECT_FALSE (engine.playing.load()) << c.what;
        // Counts every file in the folder, so a partial download left under some other name fails
        // as well.
        EXPECT_EQ (cache.getNumberOfChildFiles (juce::File::findFiles), 0) << c.what;
        EXPECT_TRUE (log.getFile().loadFileAsString().contains ("Lobby preview of p-stereo failed: ")) << c.what;
    }
    EXPECT_FALSE (cache.getParentDirectory().getChildFile ("etc").exists());

    // Bytes no format reads, under a valid name in the cache: the decode reports back.
    cache.createDirectory();
    // The server does not know this hash, so a fetch would end in a different error. The toast
    // about the file shows that the cached copy was used and that the decoder refused it.
    const auto bogusHash = juce::String::repeatedString ("cd", 32);
    cache.getChildFile (bogusHash + ".mp3").replaceWithText ("not audio at all");
    auto cards = state.getCards();
    cards[0].audioHash = bogusHash;
    state.setCatalog (cards);
    toasts.clear();
    lobby->toggleLobbyPreview ("p-stereo");
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !toasts.isEmpty(); }));
    EXPECT_TRUE (toasts[0].startsWith ("Couldn't play the preview: The file ")) << toasts[0];
    EXPECT_EQ (state.getPreview(), Virodad::LobbyPreview{});
    EXPECT_FALSE (log.getFile().loadFileAsString().contains ("preview-token-3"));
}

TEST_F (LobbyPreview, ClosingTheLobbyChannelStopsThePreviewAndReportsPositionZero)
{
    clickPreview (1);
    ASSERT_TRUE (playing ("p-mono"));
    ASSERT_TRUE (engine.playing.load());
    lobby->disconnectLobbyRealtime();
    // No messages are pumped after the disconnect, so the state and the engine must already be
    // stopped when the call returns.
    EXPECT_EQ (state.getPreview(), Virodad::LobbyPreview{});
    EXPECT_FALSE (engine.playing.load());
    // The player outlives the disconnect and is only stopped, so it can still be asked for its
    // state.
    ASSERT_NE (lobby->getPreviewPlayer(), nullptr);
    EXPECT_EQ (lobby->getPreviewPlayer()->getState(), LobbyPreviewPlayer::State::stopped);
}
} // namespace
