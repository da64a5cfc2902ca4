// File > Save writes each track's colour as RRGGBB: its own colour when it
// has one, else its palette colour by colour index.

#include "shell/ProjectLifecycleController.h"
#include "shell/ProjectWindowFixture.h"
#include "theme/AppearanceChoices.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// One track for each way a colour is chosen: its own with a half-transparent alpha of 80, an index
// of 14, and a negative index.
constexpr const char* threeColouredTracks = R"({
  "version": 1, "automationValueSpace": 2, "nextContentId": 40, "nextTrackId": 90,
  "global": {"bpm": 110.0},
  "tracks": [
    {"trackId": 71, "index": 0, "type": 1, "name": "Own", "trackUid": "own-u", "customColor": "8000FF00", "contentIds": []},
    {"trackId": 12, "index": 1, "type": 1, "name": "Fourteen", "trackUid": "f-u", "colorIndex": 14, "contentIds": []},
    {"trackId": 55, "index": 2, "type": 1, "name": "Negative", "trackUid": "n-u", "colorIndex": -3, "contentIds": []}],
  "contents": []
})";

class ProjectSaveTrackColour : public VirodadTest::ProjectWindowFixture
{
protected:
    // The window's Open and Save menu items work on this path, so the test puts its project there
    // first.
    juce::File file() const
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("appdriver.kelv");
    }
};

// Masking drops the alpha, and padding restores the leading zeros that hex text loses: FF00FF00
// becomes ff00, then 00ff00, then 00FF00.
juce::String savedRgbText (juce::Colour c)
{
    return juce::String::toHexString ((int) (c.getARGB() & 0xffffffu)).paddedLeft ('0', 6).toUpperCase();
}

TEST_F (ProjectSaveTrackColour, SavedTracksCarryTheirColour)
{
    ASSERT_TRUE (openWindow ({}));
    ASSERT_TRUE (file().getParentDirectory().createDirectory());
    ASSERT_TRUE (file().replaceWithText (threeColouredTracks));

    chooseMenuItem (0, "Open Project...");
    // Both conditions are needed, since the path could be set while the load is still running.
    ASSERT_TRUE (pumpMessagesUntil (
        [&] {
            return shell->getStore().getState().filePath == file().getFullPathName()
                   && !shell->getProjectController().isLoading();
        },
        8000));
    pumpMessages (10);
    // Removed before saving, so what is read back can only have been written by the save.
    file().deleteFile();

    chooseMenuItem (0, "Save Project");
    pumpMessages (10);
    const auto saved = juce::JSON::parse (file().loadFileAsString());
    ASSERT_EQ (saved["tracks"].size(), 3);

    const auto& palette = Virodad::currentTrackColours();
    const struct
    {
        const char* name;
        // The own colour loses its alpha, index 14 is expected to land on palette entry 2, and -3
        // on the first entry.
        juce::String colour;
    } cases[] = {{"Own", "00FF00"}, {"Fourteen", savedRgbText (palette[2])}, {"Negative", savedRgbText (palette[0])}};
    for (const auto& c : cases)
    {
        // Tracks are looked up by name, so their saved order does not matter; an unmatched name
        // leaves this void and fails the isObject check.
        juce::var track;
        for (int i = 0; i < saved["tracks"].size(); ++i)
            if (saved["tracks"][i]["name"].toString() == c.name)
                track = saved["tracks"][i];
        ASSERT_TRUE (track.isObject()) << c.name;
        EXPECT_EQ (track["color"].toString(), c.colour) << c.name;
    }
    file().deleteFile();
}
} // namespace
