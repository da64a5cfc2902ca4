#include "browser/TrackPresetManager.h"

#include <gtest/gtest.h>

// The preset reader and the chain description under their own names: the
// "track" object of a preset file and its devices in chain order.
TEST (TrackPresetChainNames, ThePresetReaderAndChainDescriptionGoByTheirNames)
{
    const auto file = juce::File::createTempFile (".track");
    file.replaceWithText (R"({"format":"virodad-track-preset","track":{"name":"Keys","internalInstrumentId":"piano",
                              "midiEffects":[{"name":"Arp"}],"effects":[{"name":"Room","isInternal":true}]}})");
    const auto track = Virodad::TrackPresetManager::readTrackFromFile (file);
    ASSERT_TRUE (track.isObject());
    const auto chain = Virodad::TrackPresetManager::describeDevices (track);
    ASSERT_EQ (chain.size(), 3u);
    EXPECT_EQ (chain[0].first, "inst");
    EXPECT_EQ (chain[1].first, "midi-fx");
    EXPECT_EQ (chain[2].first, "int-fx");
    file.deleteFile();
}
