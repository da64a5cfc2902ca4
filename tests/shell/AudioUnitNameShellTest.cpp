// A project that names a hosted effect by an Audio Unit identifier (written
// on another system) shows the unit's own name in the mixer's insert list,
// not the identifier's folder path.

#include "shell/ProjectWindowFixture.h"
#include "mixer/presenter/MixerPresenter.h"
#include "shell/ShellMixer.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;

constexpr const char* audioUnitProject = R"({
  "version": 1, "projectTitle": "Units", "global": {"bpm": 110.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 20, "nextTrackId": 61,
  "tracks": [{"trackId": 58, "index": 0, "type": 1, "name": "Keys", "contentIds": [],
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0],
              "effects": [{"uid": "5a5a000000000000000000000000a1a1", "name": "Audio effect 1",
                           "pluginPath": "AudioUnit:Effects/aufx,dely,Acme"}]}],
  "contents": []
})";

using AudioUnitNames = VirodadTest::ProjectWindowFixture;

TEST_F (AudioUnitNames, AHostedEffectNamedByAnAudioUnitIdentifierShowsTheUnitsName)
{
    ASSERT_TRUE (openWindow (audioUnitProject));
    auto& mixer = shell->getMixer().getPresenter();
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        mixer.refreshViewModel();
        const auto& channels = mixer.getViewModel().channels;
        return ! channels.empty() && ! channels[0].inserts.empty();
    }, 3000));
    EXPECT_EQ (mixer.getViewModel().channels[0].inserts[0].label, "aufx,dely,Acme");
}
} // namespace
