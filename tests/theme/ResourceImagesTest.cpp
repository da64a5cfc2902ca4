/*
 * Checks how images are found by name, cached and tinted. An embedded image is looked up by an
 * identifier made from the last part of the path; other names are read from the one folder that
 * findResourcesFolder picks. That choice depends on the working folder and the install path
 * setting, and results stay in a process-wide cache, so the fixture gives each test its own
 * working folder and an empty cache. Pictures written by the tests differ in colour, which tells
 * from which folder one was loaded.
 */
#include "theme/ResourceImages.h"

#include "platform/InstallPath.h"

#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
// Runs in a fresh working folder and restores the old one and the caches.
struct ResourceImagesFixture : ::testing::Test
{
    // Read when the fixture is constructed, before SetUp moves the process to another folder.
    juce::File previous = juce::File::getCurrentWorkingDirectory();
    // createTempFile only picks an unused name; SetUp makes the directory.
    juce::File folder = juce::File::createTempFile ("resources");

    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        folder.setAsCurrentWorkingDirectory();
        // Images and remembered failures from earlier tests would otherwise answer for the files
        // written here.
        Virodad::clearResourceImageCache();
    }
    void TearDown() override
    {
        // Leave the folder before deleting it, since some systems refuse to remove a directory
        // that is in use as the working folder.
        previous.setAsCurrentWorkingDirectory();
        folder.deleteRecursively();
        Virodad::clearResourceImageCache();
        ThemePalette::resetToDefaultsForTesting();
    }

    // Writes a transparent 4 x 4 PNG with a single coloured pixel at (1, 1), making parent folders
    // as needed. FileOutputStream appends to an existing file, so use each path once. The ASSERT
    // leaves only this helper; the calling test carries on, marked as failed.
    static void writePng (const juce::File& file, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        image.setPixelAt (1, 1, colour);
        file.getParentDirectory().createDirectory();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
};

TEST_F (ResourceImagesFixture, EmbeddedImagesAreFoundByTheIdentifierOfTheLastPartAndDecodedOnce)
{
    struct Case
    {
        const char* path;
        const char* identifier;
    };
    // Folders are cut off, spaces and dots become underscores and a hyphen is dropped. A path that
    // ends in a slash has an empty last part and so an empty identifier.
    for (const auto& c : {Case{"refresh.png", "refresh_png"}, Case{"icons/my icon.v2.png", "my_icon_v2_png"},
                          Case{"rec-off.png", "recoff_png"}, Case{"a/b/", ""}})
        EXPECT_EQ (Virodad::resourceIdentifier (c.path), c.identifier) << c.path;

    const auto icon = Virodad::loadResourceImage ("icon.png");
    ASSERT_TRUE (icon.isValid());
    // Comparing two juce::Image objects compares the pixel data they share, not the pixels, so
    // equality here means no second decoding.
    EXPECT_EQ (Virodad::loadResourceImage ("icon.png"), icon) << "the cache hands out the same image";
    const auto inFolder = Virodad::loadResourceImage ("some/folder/icon.png");
    ASSERT_TRUE (inFolder.isValid());
    EXPECT_EQ (inFolder.getBounds(), icon.getBounds());
    Virodad::clearResourceImageCache();
    const auto again = Virodad::loadResourceImage ("icon.png");
    // The old image is still held by icon, so the newly decoded one must have different pixel data
    // although it looks the same.
    EXPECT_NE (again, icon);
    EXPECT_EQ (again.getBounds(), icon.getBounds());
    EXPECT_FALSE (Virodad::loadResourceImage ("no_such_image.png").isValid());
}

// The installation path (the setting that stands in for the registry's
// "InstallPath") is searched after the development tree and before the
// working folder.
TEST_F (ResourceImagesFixture, TheInstallationsResourcesFolderIsSearchedBeforeTheWorkingFolder)
{
    const auto install = folder.getChildFile ("Install");
    // Both folders get both marker files, so either would be accepted and only the search order
    // decides.
    for (const auto& base : {install.getChildFile ("Resources"), folder.getChildFile ("Resources")})
    {
        writePng (base.getChildFile ("youtube.png"), juce::Colours::red);
        writePng (base.getChildFile ("soundcloud.png"), juce::Colours::red);
    }
    writePng (install.getChildFile ("Resources/pic.png"), juce::Colours::green);
    writePng (folder.getChildFile ("Resources/pic.png"), juce::Colours::blue);

    Virodad::Platform::setInstallPathSetting (install.getFullPathName());
    EXPECT_EQ (Virodad::findResourcesFolder(), install.getChildFile ("Resources"));
    const auto pic = Virodad::loadResourceImage ("pic.png");
    // Clear the setting before the ASSERT below, which could leave the test early and pass the
    // path on to later tests; TearDown does not reset it.
    Virodad::Platform::setInstallPathSetting ({});
    ASSERT_TRUE (pic.isValid());
    EXPECT_EQ (pic.getPixelAt (1, 1), juce::Colours::green);
    EXPECT_EQ (Virodad::findResourcesFolder(), folder.getChildFile ("Resources")) << "without it, the working folder";
}

TEST_F (ResourceImagesFixture, OtherImagesComeFromTheResourcesFolderAndAFailureIsKept)
{
    const auto exeResources = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                  .getParentDirectory().getChildFile ("Resources");
    // With no match the folder beside the executable is returned, whether or not it exists.
    EXPECT_EQ (Virodad::findResourcesFolder(), exeResources) << "no candidate holds the marker files";

    const auto resources = folder.getChildFile ("Resources");
    writePng (resources.getChildFile ("youtube.png"), juce::Colours::red);
    EXPECT_EQ (Virodad::findResourcesFolder(), exeResources) << "both marker files are needed";
    writePng (resources.getChildFile ("soundcloud.png"), juce::Colours::red);
    EXPECT_EQ (Virodad::findResourcesFolder(), resources);

    writePng (resources.getChildFile ("extra/pic.png"), juce::Colours::blue);
    const auto pic = Virodad::loadResourceImage ("extra/pic.png");
    ASSERT_TRUE (pic.isValid());
    EXPECT_EQ (pic.getPixelAt (1, 1), juce::Colours::blue);

    // The miss goes into the cache, so the file written next stays unseen until
    // clearResourceImageCache is called.
    EXPECT_FALSE (Virodad::loadResourceImage ("extra/late.png").isValid());
    writePng (resources.getChildFile ("extra/late.png"), juce::Colours::blue);
    EXPECT_FALSE (Virodad::loadResourceImage ("extra/late.png").isValid()) << "not looked for again this run";
}

TEST_F (ResourceImagesFixture, BrowserIconsKeepTheirAlphaInTheAccentAndFollowItsChanges)
{
    const auto resources = folder.getChildFile ("Resources");
    writePng (resources.getChildFile ("youtube.png"), juce::Colours::red);
    writePng (resources.getChildFile ("soundcloud.png"), juce::Colours::red);
    writePng (resources.getChildFile ("half.png"), juce::Colours::white.withAlpha ((juce::uint8) 128));

    const auto tint = Virodad::browserIconTint();
    EXPECT_EQ (tint, ThemePalette::instance().accent.primary.withMultipliedSaturation (0.7f).withMultipliedBrightness (0.8f));
    const auto icon = Virodad::loadTintedBrowserIcon ("half.png");
    ASSERT_TRUE (icon.isValid());
    EXPECT_EQ (icon.getPixelAt (0, 0).getAlpha(), 0) << "transparent stays transparent";
    const auto half = icon.getPixelAt (1, 1);
    EXPECT_NEAR (half.getAlpha(), 128, 2);
    // Colour is compared with a tolerance because ARGB pixels are stored multiplied by their
    // alpha, and at half alpha the way back loses some precision.
    EXPECT_NEAR (half.getRed(), tint.getRed(), 3);
    EXPECT_NEAR (half.getBlue(), tint.getBlue(), 3);
    EXPECT_EQ (Virodad::loadTintedBrowserIcon ("half.png"), icon) << "tinted once per colour";

    // An opaque source becomes a rectangle of the tint.
    const auto opaque = Virodad::loadTintedBrowserIcon ("icon.png");
    ASSERT_TRUE (opaque.isValid());
    const auto source = Virodad::loadResourceImage ("icon.png");
    const juce::Point<int> centre (source.getWidth() / 2, source.getHeight() / 2);
    // The exact comparison below holds only for a fully opaque source pixel, so that is made sure
    // of first.
    ASSERT_EQ (source.getPixelAt (centre.x, centre.y).getAlpha(), 255);
    EXPECT_EQ (opaque.getPixelAt (centre.x, centre.y), tint);

    ThemePalette::setAccentColours (juce::Colours::orange, juce::Colours::green, juce::Colours::blue);
    const auto recoloured = Virodad::loadTintedBrowserIcon ("half.png");
    // The accent is part of what identifies a cached icon: the same name under a new accent gives
    // a new image.
    EXPECT_NE (recoloured, icon);
    EXPECT_NEAR (recoloured.getPixelAt (1, 1).getRed(), Virodad::browserIconTint().getRed(), 3);
    EXPECT_FALSE (Virodad::loadTintedBrowserIcon ("none.png").isValid());
}
} // namespace
