#include "ShellFakes.h"
#include "shell/ShellTabStrip.h"
#include "ShellMaker.h"

#include "browser/BrowserCloudItems.h"
#include "browser/BrowserPanel.h"
#include "cloud/CloudSamplesClient.h"
#include "cloud/FakeCloudServer.h"
#include "instrumentpanels/sampler/SamplerPanel.h"
#include "instrumentpanels/slicer/SlicerPanel.h"
#include "rack/RackSlotHost.h"
#include "shell/ops/CloudLibrarySamples.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "shell/ShellMixer.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellControlServer.h"
#include "rack/RackTabComponent.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace
{
using VirodadTest::FakeCloudServer;
using namespace VirodadStore;

// A short stereo WAV file's bytes: what the library serves.
juce::MemoryBlock wavBytes (int frames)
{
    juce::MemoryBlock block;
    {
        auto* out = new juce::MemoryOutputStream (block, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out, 44100.0, 2, 16, {}, 0));
        juce::AudioBuffer<float> buffer (2, frames);
        for (int i = 0; i < frames; ++i)
            buffer.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f)), buffer.setSample (1, i, 0.25f);
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    }
    return block;
}

juce::DragAndDropTarget::SourceDetails cloudPayload (const juce::String& key)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", "cloud_sample");
    o->setProperty ("name", key.fromLastOccurrenceOf ("/", false, false));
    o->setProperty ("key", key);
    return {juce::var (o), nullptr, {}};
}

// The library's API server for one test: a shell made while it lives sends
// its requests there; the sign-in made meanwhile ends with it.
struct LibraryServer
{
    explicit LibraryServer (FakeCloudServer::Handler handler) : server (std::move (handler))
    {
        setenv ("TAVLUNE_CLOUD_BASE_URL", server.baseUrl().toRawUTF8(), 1);
    }
    ~LibraryServer()
    {
        CloudSamplesClient::instance().setSessionToken ({});
        unsetenv ("TAVLUNE_CLOUD_BASE_URL");
    }
    FakeCloudServer server;
};

class CloudSampleDrop : public VirodadTest::DemoShellWindowFixture
{
protected:
    SamplerPanel* openSamplerInRack() { return openInRack<SamplerPanel> ("sampler"); }

    template <typename Panel> Panel* openInRack (const juce::String& instrumentId)
    {
        if (!openDemoWindow())
            return nullptr;
        store().dispatch (LoadInternalInstrumentAction{1, instrumentId, {}, makeActionUndoInfo ("Load instrument", true, false)});
        store().dispatch (SelectTracksAction{1, {1}, makeActionUndoInfo ("Select track", false, false)});
        auto& tabs = shell->getBottomTabs();
        tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
        Panel* panel = nullptr;
        VirodadTest::pumpMessagesUntil ([&] {
            auto& chain = shell->getRackTab().getChain();
            for (int i = 0; i < chain.getHostCount() && panel == nullptr; ++i)
                if (auto* p = dynamic_cast<Panel*> (chain.getHost (i)->getInstrumentPanel()); p != nullptr && p->isShowing())
                    panel = p;
            return panel != nullptr;
        });
        if (panel == nullptr)
            return nullptr;
        // Signed in as the session command does it: the browser's client gets the token too.
        shell->getControlHost()->setCloudSession ("tok", "user@example.com");
        shell->shellMessageHook = [this] (const juce::String& t, const juce::String& m) { messages.emplace_back (t, m); };
        return panel;
    }

    StateStore& store() { return shell->getStore(); }
    juce::String storedSamplePath() const
    {
        const auto& state = shell->getStore().getState().tracks[1].internalInstrumentState;
        return juce::JSON::toString (state, true);
    }
    juce::String loadedPath() const
    {
        auto* e = dynamic_cast<SamplerEngine*> (engine.getTrack (1)->builtInInstrument);
        return e != nullptr ? e->getLayer (e->activeLayerIndex).samplePath : juce::String();
    }
    juce::File cacheFolder() const
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad/cloud");
    }

    std::vector<std::pair<juce::String, juce::String>> messages;
};

// Dropped from the browser's cloud rows onto the sampler's waveform: the
// sample is downloaded into the library cache on the client's thread and
// loaded from there as one undoable edit; a failed download leaves the
// sampler and the project as they were and tells the user; the next drop of
// a cached sample asks the server nothing.
TEST_F (CloudSampleDrop, TheSamplerLoadsTheCachedFileReportsAFailureAndReusesTheCache)
{
    const auto sample = wavBytes (4410);
    LibraryServer library ([&] (const FakeCloudServer::Request& r, int) {
        if (r.path == "/files/Kit%2Fkick%201.wav")
        {
            FakeCloudServer::Response ok;
            ok.body = sample;
            return ok;
        }
        return FakeCloudServer::Response::text (503, "busy");
    });
    auto* panel = openSamplerInRack();
    ASSERT_NE (panel, nullptr);
    const auto cached = cacheFolder().getChildFile ("Kit/kick 1.wav");
    ASSERT_FALSE (cached.exists());

    // A download that fails: the sampler keeps its sample, nothing is stored.
    const auto pathBefore = loadedPath();
    const auto stateBefore = storedSamplePath();
    const auto undoBefore = store().getUndoCount();
    panel->waveform.itemDropped (cloudPayload ("Kit/snare.wav"));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !messages.empty(); }, 30000));
    EXPECT_EQ (messages[0].first, "Cloud Sample Download Failed");
    EXPECT_EQ (messages[0].second, "Cloud sample download failed because the cloud service returned an error. Please retry "
                                   "later.\n\nSample: snare.wav");
    EXPECT_EQ (loadedPath(), pathBefore);
    EXPECT_EQ (storedSamplePath(), stateBefore);
    EXPECT_EQ (store().getUndoCount(), undoBefore);
    EXPECT_FALSE (shell->getBrowserPanel().isCloudSampleDownloading ("Kit/snare.wav"));

    // A good one: fetched once into the cache, loaded from there, one undo step.
    panel->waveform.itemDropped (cloudPayload ("Kit/kick 1.wav"));
    EXPECT_TRUE (shell->getBrowserPanel().isCloudSampleDownloading ("Kit/kick 1.wav"));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return loadedPath() == cached.getFullPathName(); }, 30000));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return store().getUndoCount() == undoBefore + 1; }));
    EXPECT_EQ (store().getUndoLabels()[0], "Update internal instrument");
    EXPECT_TRUE (storedSamplePath().contains ("kick 1.wav"));
    EXPECT_EQ (cached.getSize(), (juce::int64) sample.getSize());
    EXPECT_FALSE (shell->getBrowserPanel().isCloudSampleDownloading ("Kit/kick 1.wav"));
    EXPECT_TRUE (panel->waveform.sampleName.contains ("kick 1")) << panel->waveform.sampleName;
    const int requests = library.server.requestCount();
    EXPECT_EQ (requests, 2);
    EXPECT_EQ (messages.size(), 1u);

    // Another sample from disk in between, then the cached one again: no request.
    const auto local = home.getChildFile ("local.wav");
    ASSERT_TRUE (local.replaceWithData (sample.getData(), sample.getSize()));
    ASSERT_TRUE (panel->loadSampleFile (local));
    EXPECT_EQ (loadedPath(), local.getFullPathName());
    panel->waveform.itemDropped (cloudPayload ("Kit/kick 1.wav"));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return loadedPath() == cached.getFullPathName(); }));
    VirodadTest::pumpMessages (100);
    EXPECT_EQ (library.server.requestCount(), requests);
    EXPECT_TRUE (library.server.tokenLeaks().isEmpty());
}

// The slicer takes the same cache: a dropped cloud sample is fetched once and
// cut into slices as one undoable edit.
TEST_F (CloudSampleDrop, TheSlicerLoadsTheCachedFileAsOneUndoStep)
{
    const auto sample = wavBytes (4410);
    LibraryServer library ([&] (const FakeCloudServer::Request& r, int) {
        if (r.path == "/files/Loops%2Fbreak.wav")
        {
            FakeCloudServer::Response ok;
            ok.body = sample;
            return ok;
        }
        return FakeCloudServer::Response::text (404, "missing");
    });
    auto* panel = openInRack<SlicerPanel> ("slicer");
    ASSERT_NE (panel, nullptr);
    const auto cached = cacheFolder().getChildFile ("Loops/break.wav");
    const auto slicerPath = [this] {
        auto* e = dynamic_cast<SlicerEngine*> (engine.getTrack (1)->builtInInstrument);
        return e != nullptr ? e->getSamplePath() : juce::String();
    };
    const auto undoBefore = store().getUndoCount();
    ASSERT_TRUE (panel->waveformDisplay.isInterestedInDragSource (cloudPayload ("Loops/break.wav")));
    panel->waveformDisplay.itemDropped (cloudPayload ("Loops/break.wav"));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return slicerPath() == cached.getFullPathName(); }, 30000))
        << slicerPath() << " / requests " << library.server.requestCount() << " / cached " << (int) cached.existsAsFile() << " " << (messages.empty() ? juce::String() : messages[0].second);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return store().getUndoCount() == undoBefore + 1; }));
    EXPECT_EQ (store().getUndoLabels()[0], "Update internal instrument");
    EXPECT_TRUE (storedSamplePath().contains ("break.wav"));
    EXPECT_EQ (library.server.requestCount(), 1);
    EXPECT_TRUE (messages.empty());
}
} // namespace

namespace
{
// A double click on a cloud sample's row adds it to the project as a local
// sample's row does: fetched into the cache, then a new track plays it.
TEST_F (CloudSampleDrop, ADoubleClickedCloudSampleBecomesANewTrack)
{
    const auto sample = wavBytes (4410);
    LibraryServer library ([&] (const FakeCloudServer::Request& r, int) {
        if (r.path == "/files/Loops%2Fbell.wav")
        {
            FakeCloudServer::Response ok;
            ok.body = sample;
            return ok;
        }
        return FakeCloudServer::Response::text (404, "none");
    });
    ASSERT_TRUE (openDemoWindow());
    shell->getControlHost()->setCloudSession ("tok", "user@example.com");
    auto& browser = shell->getBrowserPanel();
    const auto tracksBefore = store().getState().tracks.size();

    Virodad::Browser::CloudSampleEntry entry;
    entry.key = "Loops/bell.wav";
    entry.size = (juce::int64) sample.getSize();
    Virodad::Browser::CloudSampleFileItem row (&browser, entry, browser.getCloudSamplesModel());
    row.itemDoubleClicked (VirodadTest::mouseEventOn (browser, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier));
    const auto cached = cacheFolder().getChildFile ("Loops/bell.wav");
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return store().getState().tracks.size() == tracksBefore + 1; }, 30000))
        << "no track was added";
    const auto& added = store().getState().tracks.back();
    ASSERT_EQ (added.contentIds.size(), 1u);
    const auto* clip = store().getState().findContent (added.contentIds[0]);
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->sampleFilePath, cached.getFullPathName());
    EXPECT_TRUE (cached.existsAsFile());
}
} // namespace
