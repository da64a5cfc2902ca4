/*
 * Checks the comparison of PNG files with golden images and the saving of a component as a PNG.
 * Each test works in a temporary folder that the fixture creates and removes. Images go through
 * real files, so encoding and decoding are part of what is tested, and failures are recognised by
 * their exact error texts.
 */
#include "Common/ComponentSnapshots.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::compareImageWithGolden;

class Snapshots : public ::testing::Test
{
protected:
    // Supplies a unique unused name, which the fixture then uses for a folder. It must be declared
    // before folder, which is initialised from it.
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    void SetUp() override { folder.createDirectory(); }
    // Deletes recursively because a plain delete fails on a folder that still holds files.
    void TearDown() override { folder.deleteRecursively(); }

    juce::File write (const juce::String& name, const juce::Image& image)
    {
        const auto file = folder.getChildFile (name);
        file.deleteFile(); // the stream appends to what is there
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        // The stream is destroyed on return, which flushes the data, so the caller can read the
        // file at once.
        return file;
    }
    static juce::Image grey (int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), juce::Colour (0xff808080));
        return image;
    }
};

TEST_F (Snapshots, OnePixelOverTheToleranceInAHundredIsOnePercent)
{
    const auto golden = write ("golden.png", grey (10, 10));
    EXPECT_TRUE (compareImageWithGolden (golden, golden, 8, 0.1).match);

    struct Case
    {
        juce::Colour pixel;
        juce::int64 differing;
        int largest;
    };
    // The tolerance is inclusive: 0x88 - 0x80 is 8 and passes, while 0x89 gives 9 and counts.
    // Alpha is compared like a colour: 0xff - 0x70 is 0x8f.
    for (const auto& c : {Case{juce::Colour (0xff898080), 1, 9}, Case{juce::Colour (0xff888080), 0, 8},
                          Case{juce::Colour (0x70808080), 1, 0x8f}})
    {
        auto image = grey (10, 10);
        image.setPixelAt (3, 4, c.pixel);
        const auto result = compareImageWithGolden (write ("actual.png", image), golden, 8, 0.1);
        EXPECT_TRUE (result.comparable);
        EXPECT_EQ (result.differingPixels, c.differing);
        EXPECT_EQ (result.largestChannelDifference, c.largest);
        // The image has 100 pixels, so the count equals the percentage. One pixel is 1 percent,
        // above the 0.1 allowed.
        EXPECT_DOUBLE_EQ (result.differingPercentage, (double)c.differing);
        EXPECT_EQ (result.match, c.differing == 0);
    }
}

TEST_F (Snapshots, MissingFilesAndSizesAreReported)
{
    const auto a = write ("a.png", grey (100, 50));
    const auto b = write ("b.png", grey (100, 51));
    const auto missing = folder.getChildFile ("none.png");
    auto r = compareImageWithGolden (a, missing, 8, 0.1);
    EXPECT_EQ (r.error, "file not found: " + missing.getFullPathName());
    // Both sizes stay 0 although the first file exists.
    EXPECT_EQ (r.actualWidth + r.goldenWidth, 0);
    r = compareImageWithGolden (a, b, 8, 0.1);
    EXPECT_FALSE (r.comparable);
    EXPECT_EQ (r.error, "size mismatch: actual 100x50 vs golden 100x51");
    const auto junk = folder.getChildFile ("junk.png");
    junk.replaceWithText ("not an image");
    EXPECT_EQ (compareImageWithGolden (junk, a, 8, 0.1).error, "could not decode image: " + junk.getFullPathName());

    juce::Component empty;
    // A height alone is not enough; the call fails before any file is created.
    empty.setSize (0, 100);
    juce::String error;
    const auto target = folder.getChildFile ("shot.png");
    EXPECT_FALSE (Virodad::saveComponentSnapshotPng (empty, target, error));
    EXPECT_EQ (error, "component has no size (0x100)");
    EXPECT_FALSE (target.exists());
}

TEST_F (Snapshots, AComponentIsCapturedAsItPaints)
{
    struct Red : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
    } red;
    red.setSize (20, 10);
    juce::String error;
    // The folder "deep" does not exist yet, so saving has to create it.
    const auto shot = folder.getChildFile ("deep").getChildFile ("red.png");
    ASSERT_TRUE (Virodad::saveComponentSnapshotPng (red, shot, error)) << error;
    const auto image = juce::ImageFileFormat::loadFrom (shot);
    ASSERT_EQ (image.getWidth(), 20);
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colours::red);
}
} // namespace
