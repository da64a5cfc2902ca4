/*
 * Feeds device changes to the safe-mode watch and checks the marker file together with the shared
 * audioSafeModeActive flag. The marker and the flag go only when an open device is reported in
 * safe mode.
 */
#include "app/audio/StartupMarkers.h"
#include "shell/ShellFakes.h"
#include "shell/ops/AudioSafeModeWatch.h"

#include <gtest/gtest.h>

namespace
{
class AudioSafeMode : public VirodadTest::ShellHomeFixture
{
};
} // namespace

TEST_F (AudioSafeMode, OnlyAnOpenDeviceEndsItAndTheMarkerGoesOnce)
{
    Virodad::AudioSafeModeWatch watch;
    const auto marker = Virodad::audioSafeModeMarkerFile();
    marker.getParentDirectory().createDirectory();

    Virodad::audioSafeModeActive = false; // outside safe mode the marker is never touched
    ASSERT_TRUE (marker.replaceWithText ("open"));
    watch.deviceChanged (true);
    EXPECT_TRUE (marker.existsAsFile());

    // The marker written above is still there, so the steps below start from it.
    Virodad::audioSafeModeActive = true;
    watch.deviceChanged (false); // no device yet: the marker stays
    EXPECT_TRUE (marker.existsAsFile());
    EXPECT_TRUE (Virodad::audioSafeModeActive.load());
    watch.deviceChanged (true);
    EXPECT_FALSE (marker.existsAsFile());
    EXPECT_FALSE (Virodad::audioSafeModeActive.load());
}
