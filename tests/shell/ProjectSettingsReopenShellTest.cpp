// A project whose every setting is written by hand, opened, saved, opened
// again and saved again through the window's File menu: what the file held
// comes back each time, the loop range on the ruler included.

#include "arrangement/view/RulerLaneStack.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "store/json/ProjectJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Ids, orders and values unlike the program's own; every "global" key set
// away from its default (the loop switch on, as the window's preference is).
constexpr const char* everySetting = R"({
  "version": 1, "automationValueSpace": 2, "projectTitle": "All Of It", "comment": "hand made",
  "author": "Ines", "genre": "Dub", "nextContentId": 912, "nextTrackId": 388,
  "global": {
    "bpm": 93.5, "beatsPerBar": 7, "beatUnit": 8,
    "tempoPoints": [{"beat": 0.0, "bpm": 93.5}, {"beat": 16.0, "bpm": 101.0, "ramp": true, "curve": 0.25}],
    "meterPoints": [{"bar": 0, "numerator": 7, "denominator": 8}, {"bar": 4, "numerator": 3, "denominator": 4}],
    "markers": [{"beat": 6.0, "name": "Verse", "comment": "soft", "color": 5}],
    "harmonyScaleEvents": [{"beat": 0.0, "root": 2, "scaleId": "minor"}],
    "harmonyChordEvents": [{"id": 7, "beat": 0.0, "length": 8.0, "root": 9, "qualityId": "min"}],
    "songStartBeat": 2.0, "songEndBeat": 60.0, "scaleRoot": 2, "scaleType": 1,
    "masterVolume": 0.75, "masterPan": -0.25, "masterLayout": 1, "tuningFrequency": 432.0,
    "isLoopingEnabled": true, "loopStartBeat": 4.0, "loopEndBeat": 12.0,
    "metronomeEnabled": true, "metronomeVolume": 0.3, "metronomeAccentEnabled": false,
    "automationMode": 2, "lastPluginScanTime": 1700000000123,
    "beatsColorScheme": 1, "beatsCellWidth": 33, "beatsMaxVoices": 3,
    "masterMixerCollapsed": true, "masterCollapsed": true, "masterHeight": 120, "masterBusColor": "FF336699",
    "trackTypeFilter": 7, "mixerTrackTypeFilter": 11,
    "masterAutomationLanes": [{"parameterId": "masterVolume", "enabled": true,
                               "points": [{"beatPosition": 0.0, "value": 0.2}, {"beatPosition": 8.0, "value": 0.9}]}],
    "masterEffects": [{"uid": "m-77", "name": "Limiter", "isInternal": true, "internalPluginId": "limiter",
                       "mixLevel": 0.8}]
  },
  "tracks": [
    {"trackId": 301, "index": 0, "type": 0, "name": "Keys", "trackUid": "keys-u", "volume": 0.6,
     "internalInstrumentId": "sub", "contentIds": [905]},
    {"trackId": 17, "index": 1, "type": 1, "name": "Vox", "trackUid": "vox-u", "volume": 0.9, "pan": 0.5,
     "contentIds": []}],
  "contents": [{"id": 905, "trackIndex": 0, "type": 0, "name": "Riff", "startBeat": 4.0, "lengthBeats": 8.0,
                "lengthIsManual": true, "notesData": [{"note": 50, "start": 0.0, "duration": 2.0, "velocity": 80}]}],
  "controllerMappings": [{"targetControlId": "track:keys-u:volume",
                          "links": [{"linkType": "midi", "midiChannel": 3, "ccNumber": 21}]}]
})";

class ProjectSettingsReopen : public VirodadTest::ProjectWindowFixture
{
protected:
    // File > Open and File > Save of a test-mode window use this file.
    juce::File file() const
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("appdriver.kelv");
    }
    const VirodadStore::AppState& state() { return shell->getStore().getState(); }

    bool openFromMenu()
    {
        chooseMenuItem (0, "Open Project...");
        const bool opened = pumpMessagesUntil (
            [&] { return state().filePath == file().getFullPathName() && !shell->getProjectController().isLoading(); },
            8000);
        pumpMessages (10);
        return opened;
    }
    juce::var saveFromMenu()
    {
        chooseMenuItem (0, "Save Project");
        pumpMessages (10);
        return juce::JSON::parse (file().loadFileAsString());
    }
    LoopMarkerBar& ruler() { return shell->getArrangementPanel().getRulerLanes().loopBar; }
};

// Whether the saved value holds the written one: numbers as near as a float
// keeps them, objects with at least the written keys (a save writes the rest
// out as their defaults), arrays element by element.
bool holds (const juce::var& saved, const juce::var& written)
{
    if (written.isDouble() || written.isInt() || written.isInt64())
        return (saved.isDouble() || saved.isInt() || saved.isInt64())
               && std::abs ((double) saved - (double) written) <= 1e-6 * std::max (1.0, std::abs ((double) written));
    if (auto* object = written.getDynamicObject())
    {
        for (const auto& [key, value] : object->getProperties())
            if (!holds (saved[key], value))
                return false;
        return saved.isObject();
    }
    if (const auto* list = written.getArray())
    {
        if (saved.getArray() == nullptr || saved.size() != list->size())
            return false;
        for (int i = 0; i < list->size(); ++i)
            if (!holds (saved[i], (*list)[i]))
                return false;
        return true;
    }
    return juce::JSON::toString (saved) == juce::JSON::toString (written);
}

// The keys of one object of the document that a save rewrote or lost.
juce::StringArray changedKeys (const juce::var& written, const juce::var& saved)
{
    juce::StringArray changed;
    if (auto* object = written.getDynamicObject())
        for (const auto& [key, value] : object->getProperties())
            if (!holds (saved[key], value))
                changed.add (key.toString() + ": " + juce::JSON::toString (value, true) + " -> "
                             + juce::JSON::toString (saved[key], true));
    return changed;
}

// The project parts alike, a master effect's built-in state aside: the file
// gave none, and the effect's own fills in on load.
bool sameSettings (VirodadStore::ProjectState shown, VirodadStore::ProjectState written)
{
    for (auto* project : {&shown, &written})
        for (auto& slot : project->masterEffects)
            slot.internalState = juce::var();
    const bool same = shown == written;
    if (!same)
        ADD_FAILURE() << juce::JSON::toString (VirodadStore::projectStateToVar (shown)) << "\n"
                      << juce::JSON::toString (VirodadStore::projectStateToVar (written));
    return same;
}

TEST_F (ProjectSettingsReopen, EverySavedSettingComesBackAfterReopen)
{
    ASSERT_TRUE (openWindow ({}));
    ASSERT_TRUE (file().getParentDirectory().createDirectory());
    ASSERT_TRUE (file().replaceWithText (everySetting));
    const auto written = juce::JSON::parse (everySetting);
    const auto expected = VirodadStore::appStateFromVar (written);

    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE ("open and save number " + juce::String (round));
        ASSERT_TRUE (openFromMenu());
        EXPECT_DOUBLE_EQ (ruler().getLoopStart(), 4.0);
        EXPECT_DOUBLE_EQ (ruler().getLoopEnd(), 12.0);
        EXPECT_TRUE (sameSettings (state().project, expected.project));

        const auto saved = saveFromMenu();
        ASSERT_TRUE (saved.isObject());
        EXPECT_EQ (changedKeys (written["global"], saved["global"]).joinIntoString ("\n"), "");
        for (const auto* key : {"version", "automationValueSpace", "projectTitle", "comment", "author", "genre",
                                "nextContentId", "nextTrackId", "tracks", "contents", "controllerMappings"})
            EXPECT_TRUE (holds (saved[key], written[key])) << key << ": " << juce::JSON::toString (saved[key]);

        const auto reread = VirodadStore::appStateFromVar (saved);
        EXPECT_TRUE (sameSettings (reread.project, expected.project));
        ASSERT_EQ (reread.tracks.size(), expected.tracks.size());
        for (size_t i = 0; i < expected.tracks.size(); ++i)
        {
            EXPECT_EQ (reread.tracks[i].trackId, expected.tracks[i].trackId);
            EXPECT_EQ (reread.tracks[i].name, expected.tracks[i].name);
            EXPECT_FLOAT_EQ (reread.tracks[i].volume, expected.tracks[i].volume);
            EXPECT_EQ (reread.tracks[i].contentIds, expected.tracks[i].contentIds);
        }
        ASSERT_EQ (reread.contents.size(), 1u);
        EXPECT_TRUE (reread.contents.at (905) == expected.contents.at (905));
        EXPECT_TRUE (reread.controllerMappings == expected.controllerMappings);
    }
}

// A loop range that a clip's audition owned was the clip's, not the song's:
// it does not come back as the song's loop, and the owner goes with it.
TEST_F (ProjectSettingsReopen, AClipOwnedLoopComesBackAsNoSongLoop)
{
    ASSERT_TRUE (openWindow ({}));
    ASSERT_TRUE (file().getParentDirectory().createDirectory());
    auto text = juce::String (everySetting).replace (R"("loopEndBeat": 12.0,)",
                                                     R"("loopEndBeat": 12.0, "loopOwnerContentId": 905,)");
    ASSERT_TRUE (file().replaceWithText (text));
    ASSERT_TRUE (openFromMenu());
    EXPECT_EQ (state().project.loopOwnerContentId, 0);
    EXPECT_DOUBLE_EQ (state().project.loopStartBeat, 0.0);
    EXPECT_DOUBLE_EQ (state().project.loopEndBeat, -1.0);
    EXPECT_LT (ruler().getLoopEnd(), 0.0);
}
} // namespace
