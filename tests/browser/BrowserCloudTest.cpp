/*
 * Drives the browser panel's cloud mode against a fake server. Setting credentials and Cloud mode,
 * in either order, makes the panel fetch the listing; the tests then pump messages until the model
 * stops loading, because replies reach the panel through the message loop, and read the tree by
 * row id. From there they cover search and stars, folder images and their disk cache, download
 * progress, preview seeks, mouse clicks and a stored picture. The fixture gives each test its own
 * cache folder and waits at the end until closed clients have finished.
 */
#include "browser/BrowserPanel.h"
#include "browser/BrowserCloudItems.h"

#include "cloud/FakeCloudServer.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using VirodadTest::FakeCloudServer;
using Response = FakeCloudServer::Response;

namespace
{
// Drums and Pads name the same image, so sharing a download can be checked. Drums alone has a
// description and a tag to search for, and Evil's image key climbs two folders up.
const char* listing = R"({"folders":[
    {"folderName":"Drums","metadata":{"image":"art/drums.png","description":"Punchy kit","tags":["acoustic"]},
     "files":[{"filename":"Kick 1.wav","size":12},{"filename":"Snare.wav","size":12}]},
    {"folderName":"Pads","metadata":{"image":"art/drums.png"},"files":[{"filename":"Warm.wav","size":12}]},
    {"folderName":"Evil","metadata":{"image":"../../escape.png"},"files":[{"filename":"x.wav"}]}]})";

juce::MemoryBlock pngBytes()
{
    // 8 pixels wide, the width looked for once the image has been through server, cache and
    // decoder.
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    image.clear (image.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::StringArray childIds (juce::TreeViewItem* item)
{
    juce::StringArray ids;
    // A null item gives an empty list, so a missing row fails a comparison instead of crashing.
    for (int i = 0; item != nullptr && i < item->getNumSubItems(); ++i)
        ids.add (item->getSubItem (i)->getUniqueName());
    return ids;
}

// Looks at direct children, not deeper ones, and returns null when the id or the item is missing.
juce::TreeViewItem* child (juce::TreeViewItem* item, const juce::String& id)
{
    for (int i = 0; item != nullptr && i < item->getNumSubItems(); ++i)
        if (item->getSubItem (i)->getUniqueName() == id)
            return item->getSubItem (i);
    return nullptr;
}

juce::String rowLabel (juce::TreeViewItem* item)
{
    return item != nullptr ? item->getAccessibilityName() : juce::String();
}

struct BrowserCloudTest : ::testing::Test
{
    // Supplies a unique name, which is used as a folder here; that is why TearDown removes it with
    // its contents.
    juce::TemporaryFile home;
    juce::File cache;
    std::unique_ptr<BrowserPanel> panel;

    void SetUp() override
    {
        cache = home.getFile().getChildFile ("cloud");
        cache.createDirectory();
        panel = std::make_unique<BrowserPanel>();
        panel->setSize (300, 600);
    }
    void TearDown() override
    {
        // Order matters: closing the panel retires its running clients, the pump lets them finish,
        // and the folder goes last so that none of them still writes into it.
        panel.reset();
        // Retired clients end on their own once their server answers.
        EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([] { return CloudSamplesClient::retiringCount() == 0; }, 30000));
        home.getFile().deleteRecursively();
    }
    juce::TreeViewItem* root() { return panel->getTree().getRootItem(); }
    bool waitForListing()
    {
        // A failed list ends loading as well, so success has to be checked from the rows. With
        // nothing loading this returns at once.
        return VirodadTest::pumpMessagesUntil ([this] { return !panel->getCloudSamplesModel()->loading; }, 30000);
    }
    static Response serve (const FakeCloudServer::Request& r)
    {
        if (r.path == "/dumpfile")
            return Response::text (200, listing);
        if (r.path == "/login")
            return Response::text (200, R"({"token":"fresh"})");
        // Any key that starts with art gets the same PNG; other paths get a 404.
        if (r.path.startsWith ("/files/art"))
        {
            Response png;
            png.body = pngBytes();
            return png;
        }
        return Response::text (404, "none");
    }
};
} // namespace

TEST_F (BrowserCloudTest, WithoutABaseUrlCloudModeShowsTheHintAndSendsNothing)
{
    FakeCloudServer server ([] (const auto& r, int) { return serve (r); });
    // A base URL of spaces counts as none, even with a user and password set.
    panel->setCloudCredentials ("  ", "user", "pass", cache);
    panel->setMode (BrowserPanel::Cloud);
    const juce::String hint ("Error: Set TAVLUNE_CLOUD_BASE_URL to enable cloud samples.");
    EXPECT_EQ (childIds (root()), juce::StringArray ("cloud-status-" + hint));
    EXPECT_EQ (rowLabel (root()->getSubItem (0)), hint);
    // Gives a stray request time to arrive before the count is checked.
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (server.requestCount(), 0);
}

TEST_F (BrowserCloudTest, TheListIsAskedForOnceByModeAndAgainByTheRefreshButton)
{
    FakeCloudServer server ([] (const auto& r, int) { return serve (r); });
    // Credentials given while in Cloud mode ask at once.
    panel->setMode (BrowserPanel::Cloud);
    panel->setCloudCredentials (server.baseUrl(), "user", "pass", cache);
    // Checked before any message is pumped: loading is set during the call.
    EXPECT_TRUE (panel->getCloudSamplesModel()->loading);
    EXPECT_EQ (rowLabel (root()->getSubItem (0)), "Loading...");
    ASSERT_TRUE (waitForListing());
    // Sorted by name: the server sends Pads before Evil.
    EXPECT_EQ (childIds (root()), juce::StringArray ({"cloud-folder-Drums/", "cloud-folder-Evil/", "cloud-folder-Pads/"}));
    auto* drums = child (root(), "cloud-folder-Drums/");
    drums->setOpen (true);
    EXPECT_EQ (childIds (drums), juce::StringArray ({"cloud-file-Drums/Kick 1.wav", "cloud-file-Drums/Snare.wav"}));
    const auto drag = drums->getSubItem (0)->getDragSourceDescription();
    EXPECT_EQ (drag["type"].toString(), "cloud_sample");
    EXPECT_EQ (drag["key"].toString(), "Drums/Kick 1.wav");
    EXPECT_EQ (drag["name"].toString(), "Kick 1");
    // Counts listing requests alone, as logins and images arrive at the same server.
    const auto lists = [&]
    {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.path == "/dumpfile" ? 1 : 0;
        return n;
    };
    EXPECT_EQ (lists(), 1);

    // Leaving Cloud mode and coming back shows the list already held.
    panel->setMode (BrowserPanel::Library);
    panel->setMode (BrowserPanel::Cloud);
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (lists(), 1);
    panel->getRefreshButton().triggerClick();
    // Both conditions are needed: the server counts the request before the panel has handled the
    // reply.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return lists() == 2 && !panel->getCloudSamplesModel()->loading; }, 30000));

    // A failed list shows the service's error.
    FakeCloudServer broken ([] (const auto&, int) { return Response::text (500, "down"); });
    // New credentials in Cloud mode fetch again without a mode change.
    panel->setCloudCredentials (broken.baseUrl(), "user", "pass", cache);
    ASSERT_TRUE (waitForListing());
    EXPECT_TRUE (rowLabel (root()->getSubItem (0)).startsWith ("Error: ")) << rowLabel (root()->getSubItem (0));
}

TEST_F (BrowserCloudTest, SearchAndStarsFilterFoldersAndFiles)
{
    FakeCloudServer server ([] (const auto& r, int) { return serve (r); });
    panel->setCloudCredentials (server.baseUrl(), "user", "pass", cache);
    panel->setMode (BrowserPanel::Cloud);
    ASSERT_TRUE (waitForListing());
    struct Case
    {
        const char* search;
        juce::StringArray folders;
    };
    // The words cover the fields searched: snare and warm are in file names, acoustic in a tag,
    // punchy in a description, zzz nowhere.
    for (const auto& c : {Case{"snare", {"cloud-folder-Drums/"}}, Case{"acoustic", {"cloud-folder-Drums/"}},
                          Case{"punchy", {"cloud-folder-Drums/"}}, Case{"warm", {"cloud-folder-Pads/"}}, Case{"zzz", {}}})
    {
        panel->getSearchBox().setText (c.search, true);
        // The new text may be taken over later than it is set, and the first three cases expect
        // the same folder, so the tree alone would not show that the new search is in effect.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel->getSearchText() == c.search; }, 5000));
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return childIds (root()) == c.folders; }, 5000))
            << c.search << ": " << childIds (root()).joinIntoString (",").toStdString();
    }
    panel->getSearchBox().setText ("snare", true);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return childIds (root()).size() == 1; }, 5000));
    auto* drums = child (root(), "cloud-folder-Drums/");
    drums->setOpen (true);
    EXPECT_EQ (childIds (drums), juce::StringArray ("cloud-file-Drums/Snare.wav"));

    // The search is emptied first, or snare would go on hiding Pads.
    panel->getSearchBox().setText ({}, true);
    // Starring one file is enough to keep its folder in the list.
    panel->setStarredKeys ({"star:cloud:Pads/Warm.wav"});
    panel->setStarredOnly (true);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return childIds (root()) == juce::StringArray ("cloud-folder-Pads/"); }, 5000));
    // A starred folder differing only in case still keeps it.
    panel->setStarredKeys ({"star:cloud-folder:drums/"});
    panel->rebuildTree();
    EXPECT_EQ (childIds (root()), juce::StringArray ("cloud-folder-Drums/"));
}

TEST_F (BrowserCloudTest, FolderImagesDownloadOncePerFolderAndRefusedKeysStayInTheCache)
{
    FakeCloudServer server ([] (const auto& r, int) { return serve (r); });
    panel->setCloudCredentials (server.baseUrl(), "user", "pass", cache);
    panel->setMode (BrowserPanel::Cloud);
    ASSERT_TRUE (waitForListing());
    // Three folders name an image but two are expected to load: Evil's key is refused.
    auto model = panel->getCloudSamplesModel();
    // The folder items asked when they were made: two folders sharing one
    // image share its one download (two into one cache file would race).
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return model->images.size() == 2 && model->pendingImages.empty(); }, 30000))
        << model->images.size() << " images, " << model->pendingImages.size() << " pending, " << model->failedImages.size()
        << " failed";
    EXPECT_EQ (model->images.count ("Drums/"), 1u);
    EXPECT_EQ (model->images.count ("Pads/"), 1u);
    EXPECT_EQ (model->images["Drums/"].getWidth(), 8);
    EXPECT_EQ (panel->getCloudImageClientCount(), 0);
    int imageRequests = 0;
    for (const auto& r : server.requests())
        imageRequests += r.path.startsWith ("/files/art") ? 1 : 0;
    EXPECT_EQ (imageRequests, 1);
    EXPECT_TRUE (cache.getChildFile ("images/art/drums.png").existsAsFile());
    // The key that would climb out of the cache was never asked for and wrote nothing.
    EXPECT_EQ (model->failedImages, std::set<juce::String> ({"Evil/"}));
    for (const auto& r : server.requests())
        EXPECT_FALSE (r.path.contains ("escape")) << r.path;
    // From cloud/images two steps up lead to home, so that is where the file would land.
    EXPECT_FALSE (home.getFile().getChildFile ("escape.png").exists());
    EXPECT_FALSE (cache.getChildFile ("escape.png").exists());

    // A failed image is not asked again before a refresh; a cached one is read from disk.
    const auto before = server.requestCount();
    panel->requestCloudFolderImage ("Evil/", "../../escape.png");
    // Dropped from memory but still on disk, so the next request has to be met from the cache.
    model->images.erase ("Pads/");
    panel->requestCloudFolderImage ("Pads/", "art/drums.png");
    EXPECT_EQ (model->pendingImages.count ("Pads/"), 1u) << "decoded off the message thread";
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return model->images.count ("Pads/") == 1; }, 10000));
    EXPECT_TRUE (model->pendingImages.empty());
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (server.requestCount(), before);
}

TEST_F (BrowserCloudTest, AnImageThatFailsIsMarkedAndNotRetried)
{
    FakeCloudServer server ([] (const FakeCloudServer::Request& r, int)
                            {
                                if (r.path == "/login")
                                    return Response::text (200, R"({"token":"fresh"})");
                                return r.path == "/dumpfile" ? Response::text (200, listing) : Response::text (404, "gone");
                            });
    panel->setCloudCredentials (server.baseUrl(), "user", "pass", cache);
    panel->setMode (BrowserPanel::Cloud);
    ASSERT_TRUE (waitForListing());
    auto model = panel->getCloudSamplesModel();
    // Three failures: Drums and Pads from the 404, and Evil, whose key is refused before any
    // request.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return model->failedImages.size() == 3; }, 30000));
    const auto before = server.requestCount();
    child (root(), "cloud-folder-Drums/")->setOpen (true);
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (server.requestCount(), before);
    panel->requestCloudSamplesRefresh();
    // The marks go as soon as the refresh is asked for, so a failed folder may try its image
    // again.
    EXPECT_TRUE (model->failedImages.empty());
}

TEST_F (BrowserCloudTest, APanelClosedDuringAStalledImageDownloadReturnsAtOnce)
{
    // Declared before the server, whose handler uses both by reference, so they outlive it.
    juce::WaitableEvent release;
    std::atomic<bool> stalled{false};
    FakeCloudServer server (
        [&] (const FakeCloudServer::Request& r, int)
        {
            if (r.path == "/dumpfile")
                return Response::text (200, R"({"folders":[{"folderName":"Drums","metadata":{"image":"art/d.png"},"files":[{"filename":"k.wav"}]}]})");
            if (r.path == "/login")
                return Response::text (200, R"({"token":"fresh"})");
            // Requests other than the list and the login are the image download. It reports that
            // it has begun and then holds the reply; the 20 s limit ends the wait if the test
            // stops before the signal.
            stalled = true;
            release.wait (20000);
            return Response::text (404, "late");
        });
    panel->setCloudCredentials (server.baseUrl(), "user", "pass", cache);
    panel->setMode (BrowserPanel::Cloud);
    ASSERT_TRUE (waitForListing());
    // Waits until the download is inside the server, so that the panel is closed in the middle of
    // it.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return stalled.load(); }, 30000));
    ASSERT_EQ (panel->getCloudImageClientCount(), 1);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    panel.reset();
    // Well below the 20 s stall, so the panel cannot have waited for the client.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 50.0);
    EXPECT_GE (CloudSamplesClient::retiringCount(), 1) << "the stalled client ends on its own";
    release.signal();
    // The late answer reaches no panel.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([] { return CloudSamplesClient::retiringCount() == 0; }, 30000));
    // Lets a callback that is still queued run now that the panel is gone.
    VirodadTest::pumpMessages (20);
}

TEST_F (BrowserCloudTest, DownloadRowsAndPreviewSeeks)
{
    // Progress for a key that is not downloading changes nothing.
    panel->setCloudSampleProgress ("Drums/Kick 1.wav", 0.5f);
    EXPECT_FALSE (panel->isCloudSampleDownloading ("Drums/Kick 1.wav"));
    panel->setCloudSampleDownloading ("Drums/Kick 1.wav", true);
    // -1 means that a download runs with no progress known yet.
    EXPECT_EQ (panel->cloudSampleProgressFor ("Drums/Kick 1.wav"), -1.0f);
    panel->setCloudSampleProgress ("Drums/Kick 1.wav", 0.5f);
    EXPECT_EQ (panel->cloudSampleProgressFor ("Drums/Kick 1.wav"), 0.5f);
    panel->setCloudSampleDownloading ("Drums/Kick 1.wav", false);
    EXPECT_FALSE (panel->isCloudSampleDownloading ("Drums/Kick 1.wav"));

    // A seek on a sample that is not playing waits for its preview, then applies once.
    std::vector<double> seeks;
    panel->onPreviewSeek = [&] (double seconds) { seeks.push_back (seconds); };
    juce::TemporaryFile wavFile (".wav");
    {
        juce::WavAudioFormat wav;
        // The writer is destroyed at the end of this block, which completes the WAV before the
        // preview opens it.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (wavFile.getFile()), 44100.0, 1, 16, {}, 0));
        // Two seconds of silence, so a fraction of 0.25 is 0.5 s and 0.5 is 1 s.
        juce::AudioBuffer<float> buffer (1, 88200);
        buffer.clear();
        writer->writeFromAudioSampleBuffer (buffer, 0, 88200);
    }
    // 1.5 lies past the end and is held at 1.0.
    panel->requestCloudPreviewSeek ("Drums/Snare.wav", 1.5);
    EXPECT_EQ (panel->getPendingCloudSeekKey(), "Drums/Snare.wav");
    EXPECT_EQ (panel->getPendingCloudSeekPosition(), 1.0);
    // Replaces the waiting position, so a single seek is sent later.
    panel->setPendingCloudSeek ("Drums/Snare.wav", 0.25);
    panel->showSamplePreview (wavFile.getFile(), "Snare");
    // The seek is given as a fraction and sent in seconds, so it needs the length, which is not
    // there until the file has loaded.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel->getSamplePreview().getLengthSeconds() > 0.0; }, 20000));
    panel->setCloudPreviewState ("Drums/Snare.wav", true);
    ASSERT_EQ (seeks.size(), 1u);
    EXPECT_NEAR (seeks[0], 0.5, 1e-6);
    EXPECT_TRUE (panel->getPendingCloudSeekKey().isEmpty());
    // The pending seek was cleared when it was sent, so a repeated start does not jump back.
    panel->setCloudPreviewState ("Drums/Snare.wav", true);
    EXPECT_EQ (seeks.size(), 1u);

    // Playing: a seek goes through at once; the position shows as the row's progress.
    panel->requestCloudPreviewSeek ("Drums/Snare.wav", 0.5);
    ASSERT_EQ (seeks.size(), 2u);
    EXPECT_NEAR (seeks[1], 1.0, 1e-6);
    // 1.0 s of 2 s is 0.5; a key other than the playing one reports -1.
    panel->setCloudPreviewPosition (1.0);
    EXPECT_NEAR (panel->cloudPreviewProgressFor ("Drums/Snare.wav"), 0.5, 1e-6);
    EXPECT_EQ (panel->cloudPreviewProgressFor ("Drums/Kick 1.wav"), -1.0);
    // The folder matches with or without its slash, and an empty file name matches nothing.
    EXPECT_TRUE (panel->isCloudFolderPreviewActive ("Drums/", "Snare.wav"));
    EXPECT_TRUE (panel->isCloudFolderPreviewActive ("Drums", "Snare.wav"));
    EXPECT_FALSE (panel->isCloudFolderPreviewActive ("Drums/", ""));
    panel->clearPreviewPositions();
    EXPECT_EQ (panel->cloudPreviewProgressFor ("Drums/Snare.wav"), -1.0);
    EXPECT_LT (panel->getSamplePreview().getPlayheadFraction(), 0.0);

    // Activating the sample that is already playing does nothing; another one asks for its preview.
    juce::StringArray clicked;
    panel->onCloudSampleClicked = [&] (const juce::String& key) { clicked.add (key); };
    Virodad::Browser::CloudSampleEntry snare, kick;
    snare.key = "Drums/Snare.wav";
    kick.key = "Drums/Kick 1.wav";
    // Made by hand rather than taken from the tree, as no list was fetched in this test.
    Virodad::Browser::CloudSampleFileItem playing (panel.get(), snare, panel->getCloudSamplesModel()),
        other (panel.get(), kick, panel->getCloudSamplesModel());
    panel->activateItem (&playing);
    panel->activateItem (&other);
    // Asks even though this sample is playing, unlike activateItem above, and joins folder and
    // file into one key.
    panel->previewCloudFolderFile ("Drums/", "Snare.wav");
    EXPECT_EQ (clicked, juce::StringArray ({"Drums/Kick 1.wav", "Drums/Snare.wav"}));
}

TEST_F (BrowserCloudTest, TheCloudTreeWithImagesDownloadsAndStarsLooksAsDrawn)
{
    FakeCloudServer server ([] (const auto& r, int) { return serve (r); });
    // The size is fixed because the picture is compared with a stored one.
    panel->setSize (300, 320);
    panel->setCloudCredentials (server.baseUrl(), "user", "pass", cache);
    panel->setMode (BrowserPanel::Cloud);
    ASSERT_TRUE (waitForListing());
    auto model = panel->getCloudSamplesModel();
    // Images still on their way would leave the rows without their pictures.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return model->images.size() == 2 && model->pendingImages.empty(); }, 30000));
    child (root(), "cloud-folder-Drums/")->setOpen (true);
    panel->setStarredKeys ({"star:cloud:Drums/Snare.wav"});
    panel->setCloudSampleDownloading ("Drums/Kick 1.wav", true);
    panel->setCloudSampleProgress ("Drums/Kick 1.wav", 0.4f);
    VirodadTest::pumpMessages (30);
    const auto image = panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
    // When VIRODAD_SHOT_DIR is set, the picture is also written there, whether or not it matches.
    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); shots.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (shots).getChildFile ("browserCloudTree.png"));
        // An existing file is opened at its end, so it is rewound and cut; otherwise the old
        // picture would stay in front.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/browser/golden/browserCloudTree.png")));
}

// Through a window, as the tree gets them: a click on a sample's waveform
// starts its preview from there; once it plays, a click seeks it.
TEST_F (BrowserCloudTest, ClicksOnAWaveformStartThePreviewThereThenSeekIt)
{
    // The mouse events below go through a real window peer, which needs a display.
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    FakeCloudServer server (
        [] (const FakeCloudServer::Request& r, int)
        {
            if (r.path == "/dumpfile")
                return Response::text (200, R"({"folders":[{"folderName":"Kit","files":[
                    {"filename":"Snare.wav","size":12,"waveform":[10,200,90,255,40,180,20,220]},
                    {"filename":"Kick.wav","size":12,"waveform":[255,128,64,32,16,8,4,2]}]}]})");
            if (r.path == "/login")
                return Response::text (200, R"({"token":"fresh"})");
            return Response::text (404, "none");
        });
    panel->setCloudCredentials (server.baseUrl(), "user", "pass", cache);
    panel->setMode (BrowserPanel::Cloud);
    ASSERT_TRUE (waitForListing());
    auto* kit = child (root(), "cloud-folder-Kit/");
    ASSERT_NE (kit, nullptr);
    kit->setOpen (true);
    auto* kick = dynamic_cast<Virodad::Browser::CloudSampleFileItem*> (child (kit, "cloud-file-Kit/Kick.wav"));
    ASSERT_NE (kick, nullptr);
    // A row with a waveform is 50 pixels high, which the click height of 36 below relies on.
    EXPECT_EQ (kick->getItemHeight(), 50);

    juce::StringArray clicked;
    panel->onCloudSampleClicked = [&] (const juce::String& key) { clicked.add (key); };
    std::vector<double> seeks;
    panel->onPreviewSeek = [&] (double seconds) { seeks.push_back (seconds); };
    panel->addToDesktop (0);
    panel->setVisible (true);
    auto* peer = panel->getPeer();
    ASSERT_NE (peer, nullptr);
    VirodadTest::pumpMessages (50);
    auto& tree = panel->getTree();
    juce::int64 time = juce::Time::currentTimeMillis();
    const auto clickAt = [&] (double fraction)
    {
        // The row's place within the tree plus the tree's place in the panel gives panel
        // coordinates, which the peer takes because the panel itself is the window.
        const auto row = kick->getItemPosition (true) + tree.getPosition();
        const auto area = kick->getWaveformArea();
        const auto at = row.getPosition() + juce::Point<int> (area.getX() + juce::roundToInt (fraction * area.getWidth()), 36);
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        // Move, press and release: the button is up, down and up again. The global modifiers are
        // set along with the event's own so that the two agree.
        for (const auto mods : {juce::ModifierKeys(), left, juce::ModifierKeys()})
        {
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                    juce::MouseInputSource::defaultPressure, 0.0f, time += 5);
        }
        // A pause of one second keeps two clicks from counting as a double click.
        time += 1000;
        VirodadTest::pumpMessages (30);
    };
    // The area is empty until the row has been painted, and clickAt scales by its width.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !kick->getWaveformArea().isEmpty(); }, 5000))
        << "the row was painted";
    clickAt (0.25);
    EXPECT_EQ (clicked, juce::StringArray ("Kit/Kick.wav"));
    EXPECT_EQ (panel->getPendingCloudSeekKey(), "Kit/Kick.wav");
    // The tolerance covers rounding to a whole pixel.
    EXPECT_NEAR (panel->getPendingCloudSeekPosition(), 0.25, 0.01);

    // The shell's preview starts: the request applies once it has a length.
    juce::TemporaryFile wavFile (".wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (wavFile.getFile()), 44100.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> buffer (1, 88200);
        buffer.clear();
        writer->writeFromAudioSampleBuffer (buffer, 0, 88200);
    }
    panel->showSampleInPreview (wavFile.getFile(), "Kick");
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel->getSamplePreview().getLengthSeconds() > 0.0; }, 20000));
    panel->setCloudPreviewState ("Kit/Kick.wav", true);
    ASSERT_EQ (seeks.size(), 1u);
    // 0.25 of two seconds; the pixel rounding is scaled by the length as well, hence the wider
    // tolerance.
    EXPECT_NEAR (seeks[0], 0.5, 0.03);

    clickAt (0.75);
    ASSERT_EQ (seeks.size(), 2u);
    EXPECT_NEAR (seeks[1], 1.5, 0.03);
    EXPECT_EQ (clicked.size(), 1) << "the seek's release starts nothing";

    // A click on another row's star stars it and starts no preview.
    auto* snare = child (kit, "cloud-file-Kit/Snare.wav");
    ASSERT_NE (snare, nullptr);
    const auto snareRow = snare->getItemPosition (true) + tree.getPosition();
    // The star is placed as for a row of 22 pixels, so it is in the upper part of this taller one.
    const auto star = BrowserPanel::starSquare (snareRow.getWidth(), 22) + snareRow.getPosition();
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    for (const auto mods : {juce::ModifierKeys(), left, juce::ModifierKeys()})
    {
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, star.getCentre().toFloat(), mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, time += 5);
    }
    VirodadTest::pumpMessages (30);
    EXPECT_TRUE (panel->isStarred ("star:cloud:Kit/Snare.wav"));
    EXPECT_EQ (clicked, juce::StringArray ("Kit/Kick.wav")) << "the star's release previewed the row";
    // The modifiers are global, so they are reset for the tests that follow.
    juce::ModifierKeys::currentModifiers = {};
    panel->removeFromDesktop();
}

TEST_F (BrowserCloudTest, AFolderFoundByItsDescriptionStillListsOnlyWhatMatches)
{
    FakeCloudServer server ([] (const auto& r, int) { return serve (r); });
    panel->setCloudCredentials (server.baseUrl(), "user", "pass", cache);
    panel->setMode (BrowserPanel::Cloud);
    ASSERT_TRUE (waitForListing());
    struct Case
    {
        const char* search;
        juce::StringArray drumsChildren;
    };
    // "punchy" is only in the folder's description, "kick" in one file name.
    for (const auto& c : {Case{"punchy", {}}, Case{"kick", {"cloud-file-Drums/Kick 1.wav"}}})
    {
        panel->getSearchBox().setText (c.search, true);
        // Both searches leave the same single folder, so waiting for the tree alone could pass on
        // the old one.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel->getSearchText() == c.search; }, 5000));
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
            [&] { return childIds (root()) == juce::StringArray ("cloud-folder-Drums/"); }, 5000))
            << c.search;
        panel->rebuildTree();
        // Fetched after the rebuild, which may have replaced the rows.
        auto* drums = child (root(), "cloud-folder-Drums/");
        ASSERT_NE (drums, nullptr) << c.search;
        // Opening a folder that is already open changes nothing, so it is closed first and its
        // rows are made for the current search.
        drums->setOpen (false);
        drums->setOpen (true);
        // A match in the description keeps the folder but does not bring its files along: punchy
        // shows an empty folder, kick one file.
        EXPECT_EQ (childIds (drums), c.drumsChildren) << c.search;
    }
}
