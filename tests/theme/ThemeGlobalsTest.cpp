/*
 * Checks two pieces of process-wide theme state: the name of the background artwork and the set of
 * track header icons. The artwork name is stored as given apart from outer spaces, and is matched
 * to an embedded image only when it is resolved. Icons come from the embedded images, or from a
 * folder passed by the caller.
 */
#include "support/CapturingLogger.h"
#include "theme/BackgroundArtwork.h"
#include "theme/TrackHeaderIcons.h"

#include <gtest/gtest.h>

namespace
{
TEST (BackgroundArtwork, MatchesEmbeddedFileNamesAndLogsOncePerName)
{
    const VirodadTest::CapturingLogger log;
    Virodad::setBackgroundArtworkName ("  TRACKS_BACKGROUND_HALLOWEEN.PNG ");
    EXPECT_EQ (Virodad::backgroundArtworkName(), "TRACKS_BACKGROUND_HALLOWEEN.PNG");
    // Matching ignores case and returns the resource identifier, not the file name.
    EXPECT_EQ (Virodad::resolveBackgroundArtwork(), "tracks_background_halloween_png");

    Virodad::setBackgroundArtworkName ("");
    EXPECT_TRUE (Virodad::resolveBackgroundArtwork().isEmpty());
    // An empty name means no artwork, which is not worth a message; only an unknown name is
    // logged.
    EXPECT_TRUE (log.linesContaining ("[Theme] background logo").isEmpty());

    Virodad::setBackgroundArtworkName ("nowhere.png");
    EXPECT_TRUE (Virodad::resolveBackgroundArtwork().isEmpty());
    EXPECT_TRUE (Virodad::resolveBackgroundArtwork().isEmpty());
    EXPECT_EQ (log.linesContaining ("[Theme] background logo 'nowhere.png' is not an embedded image").size(), 1);
    // The name outlives the test, so it is cleared for those that follow.
    Virodad::setBackgroundArtworkName ("");

    EXPECT_EQ (Virodad::backgroundArtworkForTheme ("Halloween"), "tracks_background_halloween.png");
    // Theme names, unlike artwork file names, must match in case.
    EXPECT_TRUE (Virodad::backgroundArtworkForTheme ("halloween").isEmpty());
}

TEST (TrackHeaderIcons, LoadFromTheEmbeddedImages)
{
    const auto& icons = TrackHeaderIcons::get();
    EXPECT_TRUE (icons.loaded);
    for (const auto* image :
         {&icons.monitorOn, &icons.monitorOff, &icons.pianoRoll, &icons.sample, &icons.beats, &icons.bus})
        EXPECT_TRUE (image->isValid());
}

// By file name: the embedded image first, then the file in the resources
// folder, else nothing.
TEST (TrackHeaderIcons, AnIconLoadsByItsFileName)
{
    const auto embedded = loadIconImage ("monitor_on.png");
    ASSERT_TRUE (embedded.isValid());
    EXPECT_EQ (embedded.getBounds(), TrackHeaderIcons::get().monitorOn.getBounds());

    // Only reserves a name; the next line turns it into a directory.
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    juce::Image drawn (juce::Image::ARGB, 3, 2, true);
    {
        // The inner scope closes the stream, which writes out its buffer before the file is
        // loaded.
        juce::FileOutputStream out (folder.getFile().getChildFile ("extra_icon.png"));
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (drawn, out));
    }
    // The 3 x 2 size is unusual enough to show that this very file was loaded.
    EXPECT_EQ (loadIconImage ("extra_icon.png", folder.getFile()).getBounds(), drawn.getBounds());
    EXPECT_FALSE (loadIconImage ("no_such_icon.png", folder.getFile()).isValid());
    EXPECT_FALSE (loadIconImage ("extra_icon.png").isValid());
    // Removes the icon along with the folder, since a plain delete fails on a directory that still
    // has contents.
    folder.getFile().deleteRecursively();
}
} // namespace
