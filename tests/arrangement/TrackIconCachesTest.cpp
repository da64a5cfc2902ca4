/*
 * Checks the process-wide icon caches from outside: what they keep, and what clearTrackIconCaches
 * empties.
 */
#include "arrangement/TrackIconCaches.h"
#include "theme/TrackHeaderIcons.h"

#include <gtest/gtest.h>

namespace
{
TEST (TrackIconCaches, CustomIconsAreKeptByPathUntilCleared)
{
    juce::TemporaryFile png (".png");
    juce::Image red (juce::Image::ARGB, 12, 8, true);
    red.setPixelAt (3, 4, juce::Colours::red);
    {
        // The inner scope closes the stream, so the PNG is fully on disk before it is loaded.
        juce::FileOutputStream out (png.getFile());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (red, out));
    }
    const auto first = Virodad::loadCustomTrackIcon (png.getFile());
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getPixelAt (3, 4), juce::Colours::red);

    // Served from the cache while the file is gone, until the caches are cleared.
    png.getFile().deleteFile();
    // juce::Image compares by shared pixel data, not by content, so equality here means the very
    // same cached image came back.
    EXPECT_EQ (Virodad::loadCustomTrackIcon (png.getFile()), first);
    Virodad::clearTrackIconCaches();
    EXPECT_FALSE (Virodad::loadCustomTrackIcon (png.getFile()).isValid());
    EXPECT_FALSE (Virodad::loadCustomTrackIcon (juce::File ("/no/such/icon.png")).isValid());
}

TEST (TrackIconCaches, ClearingEmptiesTheSharedHeaderImages)
{
    auto& headers = TrackHeaderIcons::get();
    // Two slots get valid images first, so the check that all six are invalid proves something was
    // cleared.
    for (auto* image : {&headers.monitorOn, &headers.bus})
        *image = juce::Image (juce::Image::ARGB, 4, 4, true);
    Virodad::clearTrackIconCaches();
    for (const auto* image :
         {&headers.monitorOn, &headers.monitorOff, &headers.pianoRoll, &headers.sample, &headers.beats, &headers.bus})
        EXPECT_FALSE (image->isValid());
}
} // namespace
