// The cloud tab's folder cards and sample rows, painted into images and
// clicked with synthetic events, against a model filled the way the
// service's list answer fills it.

#include "browser/BrowserCloudItems.h"
#include "browser/BrowserPanel.h"

#include "theme/ResourceImages.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace Virodad::Browser;

namespace
{
CloudSampleEntry sampleOf (const juce::String& key, int peaks = 0)
{
    CloudSampleEntry e;
    e.key = key;
    e.size = 1000;
    for (int i = 0; i < peaks; ++i)
        e.waveform.push_back ((juce::uint8) (i % 2 == 0 ? 255 : 128));
    return e;
}

juce::Image solidImage (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}

juce::Image paintItem (juce::TreeViewItem& item, int width)
{
    juce::Image image (juce::Image::ARGB, width, item.getItemHeight(), true);
    juce::Graphics g (image);
    g.fillAll (ThemePalette::instance().browser.background);
    item.paintItem (g, width, item.getItemHeight());
    return image;
}

bool near (juce::Colour a, juce::Colour b, int tolerance = 12)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

juce::MouseEvent leftClickAt (juce::Component& c, juce::Point<int> at)
{
    return VirodadTest::mouseEventOn (c, at.toFloat(), juce::ModifierKeys::leftButtonModifier);
}

juce::File golden (const char* name)
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/browser/golden").getChildFile (name);
}

// A panel with a cloud model; each case fills the model itself.
struct CloudItemsTest : ::testing::Test
{
    BrowserPanel panel;
    std::shared_ptr<CloudSamplesModel> model = panel.getCloudSamplesModel();
    CloudItemsTest() { panel.setSize (320, 600); }

    CloudFolderInfo& info (const juce::String& key) { return model->folders[key]; }
    CloudFolderInfo& fullCard (const juce::String& key)
    {
        auto& i = info (key);
        i.description = "Punchy acoustic kit, close mics";
        i.tags = {"acoustic", "kit"};
        i.youtubeLink = "https://www.youtube.com/watch?v=abc";
        i.previewAudioFiles = {"Kick 1.wav"};
        i.image = "art/drums.png";
        return i;
    }
};
} // namespace

TEST (CloudSamplesModelTest, ListFolderGivesSubFoldersOnceThenSamplesByName)
{
    CloudSamplesModel model;
    for (const auto* key : {"b.wav", "Drums/kick.wav", "Drums/Hats/hat.wav", "drums/Snare.wav", "A.wav", "Drums/hats/open.wav",
                            "Drums/", "Pads/x/y/z.wav"})
        model.files.push_back (sampleOf (key));
    struct Case
    {
        const char* prefix;
        juce::StringArray folders, samples;
    };
    for (const auto& c : {Case{"", {"Drums", "Pads"}, {"A.wav", "b.wav"}},
                          // The sample kept under "drums/" is listed with "Drums/": none is lost.
                          Case{"Drums/", {"Hats"}, {"Drums/kick.wav", "drums/Snare.wav"}},
                          Case{"Drums/Hats/", {}, {"Drums/Hats/hat.wav", "Drums/hats/open.wav"}},
                          Case{"Pads/", {"x"}, {}}, Case{"None/", {}, {}}})
    {
        const auto listing = model.listFolder (c.prefix);
        EXPECT_EQ (listing.folders, c.folders) << c.prefix;
        juce::StringArray keys;
        for (const auto& s : listing.samples)
            keys.add (s.key);
        EXPECT_EQ (keys, c.samples) << c.prefix;
    }
}

// Walking every folder of a hostile list ends, and every sample whose key
// names a folder path is one row of one folder.
TEST (CloudSamplesModelTest, WalkingAnyListEndsWithEachSampleOnce)
{
    CloudSamplesModel model;
    const auto deep = "deep/" + juce::String::repeatedString ("d/", 200) + "e.wav";
    const std::vector<std::string> keys{"a.wav", "A/b.wav", "a/B/c.wav", "A/b/d.wav", "\xc3\x84/x.wav", "\xc3\xa4/y.wav",
                                        "../up.wav", "x/../../z.wav", "a//gap.wav", "/root.wav", deep.toStdString(),
                                        "trailing/", ""};
    for (const auto& k : keys)
        model.files.push_back (sampleOf (juce::String::fromUTF8 (k.c_str())));
    int rows = 0, calls = 0;
    std::function<void (const juce::String&)> walk = [&] (const juce::String& prefix)
    {
        ASSERT_LT (++calls, 1000);
        const auto listing = model.listFolder (prefix);
        for (const auto& sample : listing.samples)
        {
            EXPECT_TRUE (sample.key.startsWithIgnoreCase (prefix)) << sample.key;
            EXPECT_FALSE (sample.key.substring (prefix.length()).containsChar ('/')) << sample.key;
            ++rows;
        }
        for (const auto& name : listing.folders)
            walk (prefix + name + "/");
    };
    walk ({});
    // Left out: the two with an empty segment, the folder key and the empty key.
    EXPECT_EQ (rows, (int) keys.size() - 4);
}

TEST (CloudSamplesModelTest, TheListAnswerBecomesTheModelsRecords)
{
    CloudSamplesClient::Result result;
    CloudSamplesClient::FileEntry f;
    f.key = "Kit/a.wav";
    f.size = 77;
    f.uploaded = juce::Time (1700000000000);
    f.waveform = {1, 200};
    result.files.add (f);
    result.folders["Kit/"].tags = {"x"};
    CloudSamplesModel model;
    model.images["Old/"] = solidImage (2, 2, juce::Colours::red);
    model.failedImages.insert ("Old/");
    model.takeListing (result);
    ASSERT_EQ (model.files.size(), 1u);
    EXPECT_EQ (model.files[0].key, "Kit/a.wav");
    EXPECT_EQ (model.files[0].size, 77);
    EXPECT_EQ (model.files[0].uploaded, 1700000000000);
    EXPECT_EQ (model.files[0].waveform, (std::vector<juce::uint8>{1, 200}));
    EXPECT_EQ (model.folders["Kit/"].tags, juce::StringArray ("x"));
    EXPECT_TRUE (model.images.empty());
    EXPECT_TRUE (model.failedImages.empty());
}

TEST_F (CloudItemsTest, DragPayloadsNameTheSampleWithoutItsExtension)
{
    struct Case
    {
        const char *key, *name;
    };
    for (const auto& c : {Case{"loop.wav", "loop"}, Case{"a/b.c/noext", "noext"}, Case{"Drums/Kick 1.wav", "Kick 1"},
                          Case{"x/take.2.flac", "take.2"}})
    {
        CloudSampleFileItem item (&panel, sampleOf (c.key), model);
        const auto d = item.getDragSourceDescription();
        ASSERT_NE (d.getDynamicObject(), nullptr);
        const auto& props = d.getDynamicObject()->getProperties();
        ASSERT_EQ (props.size(), 3);
        EXPECT_EQ (props.getName (0).toString(), "type");
        EXPECT_EQ (props.getName (1).toString(), "name");
        EXPECT_EQ (props.getName (2).toString(), "key");
        EXPECT_EQ (d["type"].toString(), "cloud_sample");
        EXPECT_EQ (d["name"].toString(), c.name) << c.key;
        EXPECT_EQ (d["key"].toString(), c.key);
    }
    juce::StringArray chosen;
    panel.onCloudSampleDoubleClicked = [&] (const juce::String& key, const juce::String& name) { chosen.add (key + "|" + name); };
    CloudSampleFileItem item (&panel, sampleOf ("Drums/Kick 1.wav"), model);
    item.itemDoubleClicked (leftClickAt (panel, {5, 5}));
    EXPECT_EQ (chosen, juce::StringArray ("Drums/Kick 1.wav|Kick 1"));
}

TEST_F (CloudItemsTest, CardHeightsFollowTheirMetadataAndImage)
{
    struct Case
    {
        const char* what;
        std::function<void (CloudFolderInfo&)> fill;
        juce::Image image;
        int height, imageHeight;
    };
    const auto descTagsLink = [] (CloudFolderInfo& i)
    {
        i.description = "d";
        i.tags = {"a", "b"};
        i.youtubeLink = "https://youtu.be/x";
    };
    const std::vector<Case> cases{
        {"no metadata", nullptr, {}, 22, 72},
        {"empty metadata", [] (CloudFolderInfo&) {}, {}, 22, 72},
        {"description, tags, link, image 256x128",
         [&] (CloudFolderInfo& i) { descTagsLink (i), i.image = "i.png"; }, solidImage (256, 128, juce::Colours::red), 174, 64},
        {"the same without an image", descTagsLink, {}, 106, 72},
        {"an image not loaded yet", [&] (CloudFolderInfo& i) { descTagsLink (i), i.image = "i.png"; }, {}, 106 + 76, 72},
        {"a tall image", [] (CloudFolderInfo& i) { i.image = "i.png"; }, solidImage (100, 300, juce::Colours::red), 18 + 132, 128},
        {"a wide image", [] (CloudFolderInfo& i) { i.image = "i.png"; }, solidImage (1000, 100, juce::Colours::red), 18 + 68, 64},
        {"a preview file only", [] (CloudFolderInfo& i) { i.previewAudioFiles = {"a.wav"}; }, {}, 36, 72},
    };
    for (const auto& c : cases)
    {
        model->folders.clear();
        model->images.clear();
        if (c.fill)
            c.fill (info ("Kit/"));
        if (c.image.isValid())
            model->images["Kit/"] = c.image;
        CloudSampleFolderItem item (nullptr, model, "Kit/", "Kit");
        EXPECT_EQ (item.getItemHeight(), c.height) << c.what;
        EXPECT_EQ (item.imageHeight(), c.imageHeight) << c.what;
    }
}

TEST_F (CloudItemsTest, ACardDrawsItsImageTagsAndIconsWhereTheirHitAreasAre)
{
    fullCard ("Drums/");
    model->images["Drums/"] = solidImage (256, 128, juce::Colours::orange);
    CloudSampleFolderItem card (&panel, model, "Drums/", "Drums");
    EXPECT_TRUE (card.getPlayArea().isEmpty()) << "no hit area before the first paint";
    const auto image = paintItem (card, 320);
    ASSERT_EQ (image.getHeight(), 174);

    // The cover fills the 128 x 64 box below the title.
    EXPECT_TRUE (near (image.getPixelAt (24 + 64, 22 + 32), juce::Colours::orange));
    EXPECT_TRUE (near (image.getPixelAt (24 + 2, 22 + 62), juce::Colours::orange));
    EXPECT_FALSE (near (image.getPixelAt (24 + 64, 22 + 70), juce::Colours::orange));
    // The first tag chip in its colour at the block's start below the description.
    const auto& palette = ThemePalette::instance();
    const auto chip = palette.accent.primary.interpolatedWith (palette.browser.background, 0.35f);
    EXPECT_TRUE (near (image.getPixelAt (162 + 3, 72 + 8), chip));
    // Play and YouTube icons side by side four pixels below the tags.
    EXPECT_EQ (card.getPlayArea(), juce::Rectangle<int> (162, 92, 21, 21));
    EXPECT_EQ (card.getYoutubeArea(), juce::Rectangle<int> (189, 92, 21, 21));
    EXPECT_TRUE (card.getSoundcloudArea().isEmpty());
    const auto background = image.getPixelAt (162 + 60, 92 + 10);
    int iconPixels = 0;
    for (int y = 92; y < 113; ++y)
        for (int x = 162; x < 183; ++x)
            iconPixels += near (image.getPixelAt (x, y), background, 20) ? 0 : 1;
    EXPECT_GT (iconPixels, 20) << "the play icon is drawn in its area";
    // The separator closes the card.
    EXPECT_TRUE (near (image.getPixelAt (200, 173), juce::Colour (0xff3a3a3a), 2));
    EXPECT_TRUE (VirodadTest::matchesGolden (image, golden ("cloudFolderCard.png")));
}

TEST_F (CloudItemsTest, AnImageNotLoadedShowsItsPlaceholderAndAFailedOneTheWarning)
{
    fullCard ("Drums/");
    CloudSampleFolderItem card (nullptr, model, "Drums/", "Drums");
    const auto& palette = ThemePalette::instance();
    auto image = paintItem (card, 320);
    EXPECT_TRUE (near (image.getPixelAt (24 + 10, 22 + 36), palette.browser.background.darker (0.15f), 3));
    const auto titleArea = [] (const juce::Image& im)
    {
        int lit = 0;
        for (int y = 3; y < 15; ++y)
            for (int x = 320 - 49; x < 320 - 37; ++x)
                lit += im.getPixelAt (x, y).getBrightness() > 0.4f ? 1 : 0;
        return lit;
    };
    EXPECT_EQ (titleArea (image), 0);
    model->failedImages.insert ("Drums/");
    image = paintItem (card, 320);
    EXPECT_GT (titleArea (image), 10) << "the warning sign in the title row";
    // The placeholder stays in the image box.
    EXPECT_TRUE (near (image.getPixelAt (24 + 10, 22 + 36), palette.browser.background.darker (0.15f), 3));
}

TEST_F (CloudItemsTest, AtMostFiveChipsAndNoneThatWouldOverflow)
{
    const auto& palette = ThemePalette::instance();
    const auto chip = palette.accent.primary.interpolatedWith (palette.browser.background, 0.35f);
    const auto chipsIn = [&] (const juce::StringArray& tags, int blockWidth)
    {
        CloudSampleFolderItem card (nullptr, model, "Kit/", "Kit");
        juce::Image image (juce::Image::ARGB, 400, 16, true);
        {
            juce::Graphics g (image);
            g.fillAll (palette.browser.background);
            card.paintTagChips (g, 0, 0, blockWidth, tags);
        }
        // Chips are counted as runs of their colour along a line above the text.
        int chips = 0;
        bool inside = false;
        for (int x = 0; x < 400; ++x)
        {
            const bool on = near (image.getPixelAt (x, 3), chip, 6);
            chips += on && !inside ? 1 : 0;
            inside = on;
        }
        return chips;
    };
    EXPECT_EQ (chipsIn ({"a", "b", "c"}, 390), 3);
    EXPECT_EQ (chipsIn ({"a", "b", "c", "d", "e", "f", "g"}, 390), 5);
    EXPECT_EQ (chipsIn ({"a", "", "b"}, 390), 2) << "an empty tag is no chip";
    // Each "a" chip is its text width + 12 wide and the next starts 6 px on.
    const auto one = (int) juce::Font (10.0f).getStringWidthFloat ("a");
    EXPECT_EQ (chipsIn ({"a", "a", "a"}, 2 * (one + 18) + one + 11), 2) << "the third would end past the block";
    EXPECT_EQ (chipsIn ({"a", "a", "a"}, 2 * (one + 18) + one + 12), 3);
}

TEST_F (CloudItemsTest, ThePlayIconPlaysTheFoldersPreviewThenStopsIt)
{
    fullCard ("Drums/");
    juce::StringArray clicked;
    int stops = 0;
    panel.onCloudSampleClicked = [&] (const juce::String& key) { clicked.add (key); };
    panel.onStopPreview = [&] { ++stops; };
    CloudSampleFolderItem card (&panel, model, "Drums/", "Drums");
    (void) paintItem (card, 320);
    const auto play = card.getPlayArea();
    ASSERT_FALSE (play.isEmpty());
    card.itemClicked (leftClickAt (panel, play.getCentre()));
    EXPECT_EQ (clicked, juce::StringArray ("Drums/Kick 1.wav"));
    EXPECT_EQ (stops, 0);
    EXPECT_FALSE (card.isOpen()) << "the play click does not open the folder";

    // Playing: the icon turns to stop, and its click stops the preview.
    const auto before = paintItem (card, 320);
    panel.setCloudPreviewState ("Drums/Kick 1.wav", true);
    const auto after = paintItem (card, 320);
    EXPECT_GT (VirodadTest::differingPixels (before.getClippedImage (play), after.getClippedImage (play)), 10);
    card.itemClicked (leftClickAt (panel, play.getCentre()));
    EXPECT_EQ (stops, 1);
    EXPECT_EQ (clicked.size(), 1);
}

TEST_F (CloudItemsTest, LinkIconsOpenOnlyPlainWebAddresses)
{
    juce::StringArray opened;
    panel.openWebLink = [&] (const juce::String& url) { opened.add (url); };
    struct Case
    {
        const char* link;
        bool opens;
    };
    for (const auto& c : {Case{"https://www.youtube.com/watch?v=abc", true}, Case{"http://soundcloud.com/x", true},
                          Case{"javascript:alert(1)", false}, Case{"file:///etc/passwd", false},
                          Case{"https://x.com/\" ; rm -rf ~", false}, Case{"--help", false}, Case{"https://", false}})
    {
        opened.clear();
        model->folders.clear();
        info ("Kit/").youtubeLink = c.link;
        CloudSampleFolderItem card (&panel, model, "Kit/", "Kit");
        (void) paintItem (card, 320);
        ASSERT_FALSE (card.getYoutubeArea().isEmpty()) << c.link;
        card.itemClicked (leftClickAt (panel, card.getYoutubeArea().getCentre()));
        EXPECT_EQ (opened.size(), c.opens ? 1 : 0) << c.link;
        EXPECT_FALSE (card.isOpen()) << c.link;
    }
    // The SoundCloud icon sits first when there is neither a preview nor a YouTube link.
    model->folders.clear();
    info ("Kit/").soundcloudLink = "https://soundcloud.com/kit";
    CloudSampleFolderItem card (&panel, model, "Kit/", "Kit");
    (void) paintItem (card, 320);
    EXPECT_EQ (card.getSoundcloudArea(), juce::Rectangle<int> (24, 18, 21, 21));
    opened.clear();
    card.itemClicked (leftClickAt (panel, card.getSoundcloudArea().getCentre()));
    EXPECT_EQ (opened, juce::StringArray ("https://soundcloud.com/kit"));
}

TEST_F (CloudItemsTest, SampleRowsTellTheirDownloadAndDrawTheirWaveformWithThePlayedPart)
{
    CloudSampleFileItem plain (&panel, sampleOf ("Drums/kick.wav"), model);
    EXPECT_EQ (plain.getItemHeight(), 22);
    EXPECT_EQ (plain.rowLabel(), "kick.wav");
    model->progress["Drums/kick.wav"] = -1.0f;
    EXPECT_EQ (plain.rowLabel(), "kick.wav (starting...)");
    model->progress["Drums/kick.wav"] = 0.426f;
    EXPECT_EQ (plain.rowLabel(), "kick.wav (42%)");
    (void) paintItem (plain, 300);
    EXPECT_TRUE (plain.getWaveformArea().isEmpty()) << "no waveform, no area";

    CloudSampleFileItem wave (&panel, sampleOf ("Drums/snare.wav", 64), model);
    EXPECT_EQ (wave.getItemHeight(), 50);
    const auto unplayed = paintItem (wave, 300);
    EXPECT_EQ (wave.getWaveformArea(), juce::Rectangle<int> (10, 24, 265, 24));
    const auto fill = unplayed.getPixelAt (40, 44);
    EXPECT_GT (fill.getBlue(), fill.getRed() + 40) << "the blue waveform fill";

    // Half played: the left half turns the light blue, the right half stays.
    juce::TemporaryFile wavFile (".wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (wavFile.getFile()), 44100.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> buffer (1, 44100);
        buffer.clear();
        writer->writeFromAudioSampleBuffer (buffer, 0, 44100);
    }
    panel.showSamplePreview (wavFile.getFile(), "snare");
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel.getSamplePreview().getLengthSeconds() > 0.0; }, 20000));
    panel.setCloudPreviewState ("Drums/snare.wav", true);
    panel.setCloudPreviewPosition (0.5);
    ASSERT_NEAR (panel.cloudPreviewProgressFor ("Drums/snare.wav"), 0.5, 1e-6);
    const auto played = paintItem (wave, 300);
    EXPECT_TRUE (near (played.getPixelAt (40, 44), juce::Colour (0xff8fc7ff), 40));
    EXPECT_FALSE (near (unplayed.getPixelAt (40, 44), juce::Colour (0xff8fc7ff), 40));
    EXPECT_EQ (played.getPixelAt (250, 44), unplayed.getPixelAt (250, 44));
    EXPECT_TRUE (VirodadTest::matchesGolden (played, golden ("cloudSampleRowPlaying.png")));

    // Too narrow for a waveform: no area, so clicks there do nothing.
    (void) paintItem (wave, 35);
    EXPECT_TRUE (wave.getWaveformArea().isEmpty());
    wave.itemClicked (leftClickAt (panel, {20, 36}));
    EXPECT_TRUE (panel.getPendingCloudSeekKey().isEmpty());
}

TEST_F (CloudItemsTest, AWaveformClickRequestsThePreviewFromThereOrSeeksThePlayingOne)
{
    std::vector<double> seeks;
    panel.onPreviewSeek = [&] (double seconds) { seeks.push_back (seconds); };
    CloudSampleFileItem kick (&panel, sampleOf ("Drums/kick.wav", 32), model);
    CloudSampleFileItem snare (&panel, sampleOf ("Drums/snare.wav", 32), model);
    (void) paintItem (kick, 300);
    (void) paintItem (snare, 300);
    // Another sample's waveform: a pending request from the clicked fraction.
    kick.itemClicked (leftClickAt (panel, {10 + 265 / 4, 36}));
    EXPECT_EQ (panel.getPendingCloudSeekKey(), "Drums/kick.wav");
    EXPECT_NEAR (panel.getPendingCloudSeekPosition(), 0.25, 0.01);
    // The title row is no waveform.
    snare.itemClicked (leftClickAt (panel, {100, 10}));
    EXPECT_EQ (panel.getPendingCloudSeekKey(), "Drums/kick.wav");

    juce::TemporaryFile wavFile (".wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (wavFile.getFile()), 44100.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> buffer (1, 88200);
        buffer.clear();
        writer->writeFromAudioSampleBuffer (buffer, 0, 88200);
    }
    panel.showSamplePreview (wavFile.getFile(), "kick");
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel.getSamplePreview().getLengthSeconds() > 0.0; }, 20000));
    panel.setCloudPreviewState ("Drums/kick.wav", true);
    ASSERT_EQ (seeks.size(), 1u) << "the pending request applies once the preview plays";
    EXPECT_NEAR (seeks[0], 0.5, 0.03);
    // The playing one: a seek at once, from three quarters.
    kick.itemClicked (leftClickAt (panel, {10 + 3 * 265 / 4, 36}));
    ASSERT_EQ (seeks.size(), 2u);
    EXPECT_NEAR (seeks[1], 1.5, 0.03);
    EXPECT_TRUE (panel.getPendingCloudSeekKey().isEmpty());
}
