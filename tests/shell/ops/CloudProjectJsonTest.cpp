// The document a cloud save uploads is the project file a save writes: one
// line, the hosted plug-ins' entries included, loadable by the project reader.

#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "shell/ops/OpsShellFixture.h"

#include <gtest/gtest.h>

namespace
{
class CloudProjectJson : public VirodadTest::OpsShellFixture
{
};
} // namespace

TEST_F (CloudProjectJson, IsTheSavedProjectOnOneLine)
{
    addTrack (VirodadStore::TrackState::Type::Audio);
    addTrack (VirodadStore::TrackState::Type::Instrument);
    const auto text = shell->buildCloudProjectJson();
    EXPECT_FALSE (text.containsChar ('\n'));
    const auto document = juce::JSON::parse (text);
    ASSERT_TRUE (document.isObject()) << text.substring (0, 200);
    EXPECT_TRUE (document["plugins"].isObject()) << "the hosted plug-ins' entries, as a save writes them";
    ASSERT_TRUE (document["tracks"].isArray());
    EXPECT_EQ (document["tracks"].size(), (int)shell->getStore().getState().tracks.size());
    // Each track's colour as a save writes it (six hex digits).
    for (int i = 0; i < document["tracks"].size(); ++i)
        EXPECT_EQ (document["tracks"][i]["color"].toString().length(), 6) << i;
}
