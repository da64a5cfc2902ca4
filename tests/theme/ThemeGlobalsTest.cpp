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
    EXPECT_EQ (Virodad::resolveBackgroundArtwork(), "tracks_background_halloween_png");

    Virodad::setBackgroundArtworkName ("");
    EXPECT_TRUE (Virodad::resolveBackgroundArtwork().isEmpty());
    EXPECT_TRUE (log.linesContaining ("[Theme] background logo").isEmpty());

    Virodad::setBackgroundArtworkName ("nowhere.png");
    EXPECT_TRUE (Virodad::resolveBackgroundArtwork().isEmpty());
    EXPECT_TRUE (Virodad::resolveBackgroundArtwork().isEmpty());
    EXPECT_EQ (log.linesContaining ("[Theme] background logo 'nowhere.png' is not an embedded image").size(), 1);
    Virodad::setBackgroundArtworkName ("");

    EXPECT_EQ (Virodad::backgroundArtworkForTheme ("Halloween"), "tracks_background_halloween.png");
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
} // namespace
