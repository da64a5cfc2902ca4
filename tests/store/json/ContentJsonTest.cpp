/*
 * Checks how a clip's state and its lyric groups become JSON and are read back. One well-filled
 * clip serves the tests for optional keys, for omission and for the round trip, while a fixed key
 * list gives the order into which the optional keys are inserted. Key order is part of what is
 * tested, since the lists are compared element by element. The reader tests feed partial,
 * out-of-range or wrongly typed input and check the defaults and repairs that result.
 */
#include "JsonTestHelpers.h"

#include "store/json/ContentJson.h"
#include "store/json/SingerLyricGroups.h"
#include "store/TimelineLimits.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;

// Sets the fields that bring out the optional keys, such as a loop length above zero, the fade
// flags and a rendered file. An optional field added to the clip needs a value here and its key in
// OptionalKeysTakeTheirPlaces, or neither that test nor the round trip will exercise it.
ContentState makeSingerClip()
{
    ContentState clip;
    clip.id = 42;
    clip.trackIndex = 1;
    clip.type = ContentState::Type::Notes;
    clip.name = "Verse";
    clip.startBeat = 8.0;
    clip.lengthBeats = 16.0;
    clip.lengthIsManual = true;
    clip.contentStartOffset = 2.0;
    clip.loopLengthBeats = 4.0;
    clip.loopDisabled = true;
    clip.notesData = parseJson (R"([{"note":60,"start":0,"duration":1,"velocity":100}])");
    // An array without elements, unlike the void value of a default clip, which writes no key for
    // it.
    clip.pitchEditsData = juce::var (juce::Array<juce::var>());
    clip.fadeInIsAuto = true;
    clip.fadeOutIsAuto = true;
    clip.fadeInUserSized = true;
    clip.fadeOutUserSized = true;
    clip.singerLyrics = "la la";
    // Each group is a start index, a note count and a lyric: the first covers notes 0 and 1, the
    // second note 2.
    clip.singerLyricGroups = {{0, 2, "la"}, {2, 1, "la"}};
    clip.singerRenderedAudioPath = "/renders/verse.wav";
    clip.singerRenderedSignature = "abc";
    clip.selected = true;
    return clip;
}

// The keys every clip writes, in order.
juce::StringArray alwaysWrittenClipKeys()
{
    // Keys that depend on the clip's content, such as loopLengthBeats or pitchEditsData, must stay
    // out of this list, because a default clip is expected to write exactly these.
    return keyList ({"id",
                     "sourceContentId",
                     "trackIndex",
                     "type",
                     "name",
                     "startBeat",
                     "lengthBeats",
                     "lengthIsManual",
                     "contentStartOffset",
                     "notesData",
                     "clipAutomationData",
                     "sampleFilePath",
                     "sampleHash",
                     "sampleRate",
                     "sampleLengthSeconds",
                     "sampleGain",
                     "sampleLoaded",
                     "sampleEditOpsData",
                     "slicePointsData",
                     "fadeInBeats",
                     "fadeOutBeats",
                     "fadeInCurveY",
                     "fadeOutCurveY",
                     "sampleReverse",
                     "sampleRemoveDc",
                     "sampleReversePolarity",
                     "sampleNormalize",
                     "beatsGridData",
                     "beatsVelocityData",
                     "beatsPanData",
                     "beatsNumSteps",
                     "generatorType",
                     "generatorMode",
                     "generatorState",
                     "singerLyrics",
                     "singerLyricGroups",
                     "singerPhonemeOverrides",
                     "singerPhonemeTiming",
                     "singerSubbank",
                     "selected"});
}

TEST (ContentJson, DefaultClipWritesTheAlwaysKeysInOrder)
{
    EXPECT_EQ (keysOf (contentStateToVar (ContentState{})), alwaysWrittenClipKeys());
}

TEST (ContentJson, OptionalKeysTakeTheirPlaces)
{
    const auto written = contentStateToVar (makeSingerClip());

    auto expected = alwaysWrittenClipKeys();
    insertKeysAfter (expected, "contentStartOffset", {"loopLengthBeats", "loopDisabled"});
    insertKeysAfter (expected, "slicePointsData", {"pitchEditsData"});
    // These four stand between fadeInCurveY and fadeOutCurveY, not after the pair.
    insertKeysAfter (expected, "fadeInCurveY", {"fadeInIsAuto", "fadeOutIsAuto", "fadeInUserSized", "fadeOutUserSized"});
    // The rendered file's keys go in before "selected", which stays last.
    insertKeysAfter (expected, "singerSubbank", {"singerRenderedAudioPath", "singerRenderedSignature"});
    EXPECT_EQ (keysOf (written), expected);

    // The empty pitch edit list is a value of its own, not a missing one.
    ASSERT_TRUE (written["pitchEditsData"].isArray());
    EXPECT_EQ (written["pitchEditsData"].size(), 0);
}

TEST (ContentJson, SignatureIsLeftOutWithoutARenderedFile)
{
    auto clip = makeSingerClip();
    // The signature is still "abc" here; without a path the writer drops it as well.
    clip.singerRenderedAudioPath = {};

    const auto written = contentStateToVar (clip);

    EXPECT_FALSE (hasKey (written, "singerRenderedAudioPath"));
    EXPECT_FALSE (hasKey (written, "singerRenderedSignature"));
}

TEST (ContentJson, ClipSurvivesWriteAndRead)
{
    const auto clip = makeSingerClip();

    // Through text as well, as the project file goes.
    const auto text = juce::JSON::toString (contentStateToVar (clip));
    const auto read = contentStateFromVar (juce::JSON::parse (text));

    EXPECT_TRUE (read == clip);
    // The selection has no key in the JSON, so a clip that was read starts with none.
    EXPECT_TRUE (read.selectedNoteIndices.empty());
}

TEST (ContentJson, OrdinaryClipWritesItsOwnIdAsSource)
{
    ContentState clip;
    clip.id = 7;
    clip.sourceContentId = 0;

    const auto written = contentStateToVar (clip);
    // A source of 0 means the clip is its own source, and the writer puts the id, 7, in its place.
    EXPECT_EQ ((juce::int64)written["sourceContentId"], 7);

    const auto read = contentStateFromVar (written);
    EXPECT_EQ (read.sourceContentId, 7);
    // The stored sources differ, 0 in the clip and 7 in the one read, so the comparison has to
    // treat both as the clip's own id.
    EXPECT_TRUE (read == clip);
}

TEST (ContentJson, AliasKeepsItsSource)
{
    // A source that is present is kept even when it differs from the id; only a missing one falls
    // back to the id.
    const auto read = contentStateFromVar (parseJson (R"({"id": 9, "sourceContentId": 3})"));
    EXPECT_EQ (read.id, 9);
    EXPECT_EQ (read.sourceContentId, 3);
}

TEST (ContentJson, SelectedNotesAreNeverWritten)
{
    ContentState clip;
    clip.selectedNoteIndices = {1, 2};

    EXPECT_FALSE (hasKey (contentStateToVar (clip), "selectedNoteIndices"));
}

TEST (ContentJson, ReaderDefaultsAndRepairs)
{
    struct Case
    {
        const char* json;
        // A predicate rather than an expected value, because the rows look at different fields. A
        // failure prints no field values, so the text in `what` has to identify the row.
        std::function<bool (const ContentState&)> check;
        const char* what;
    };

    // A clip type outside the known ones survives as its number, while a negative loop length
    // becomes 0. In the last row the text "8" is read as the number 8, but the bool true falls
    // back to the default start of 0 and does not become 1.
    const Case cases[] = {
        {R"({})", [] (const ContentState& c) { return c.lengthIsManual; }, "missing lengthIsManual is true"},
        {R"({"lengthIsManual": false})", [] (const ContentState& c) { return !c.lengthIsManual; }, "false stays"},
        {R"({"loopLengthBeats": -3})", [] (const ContentState& c) { return c.loopLengthBeats == 0.0; },
         "negative loop length"},
        {R"({"type": 9})", [] (const ContentState& c) { return (int)c.type == 9; }, "type is not clamped"},
        {R"({"id": 5})", [] (const ContentState& c) { return c.sourceContentId == 5; }, "source defaults to id"},
        {R"({})",
         [] (const ContentState& c)
         {
             // Payloads that are missing stay void and are not turned into empty arrays.
             return c.lengthBeats == 4.0 && c.sampleRate == 44100.0 && c.sampleGain == 1.0f && c.fadeInCurveY == 0.5f &&
                    c.fadeOutCurveY == 0.5f && c.beatsNumSteps == 32 && c.notesData.isVoid() &&
                    c.pitchEditsData.isVoid() && c.singerLyricGroups.empty();
         },
         "table defaults"},
        {R"({"singerLyricGroups": {"noteCount": 3}})",
         [] (const ContentState& c) { return c.singerLyricGroups.empty(); }, "groups that are no array"},
        {R"({"startBeat": 1e9, "lengthBeats": 1e308, "fadeInBeats": 1e300, "loopLengthBeats": 1e300, "contentStartOffset": 1e300})",
         [] (const ContentState& c)
         {
             // The start is limited first, leaving room for the shortest clip, and the length then
             // gets what remains: max - (max - shortest) = shortest. By the same rule a start of 8
             // leaves max - 8. The fade, loop length and offset are each capped at the full
             // timeline length, regardless of the start.
             return c.startBeat == maxTimelineBeats - shortestClipBeats && c.lengthBeats == shortestClipBeats
                    && c.fadeInBeats == maxTimelineBeats
                    && c.loopLengthBeats == maxTimelineBeats && c.contentStartOffset == maxTimelineBeats;
         },
         "a clip past the timeline's end"},
        {R"({"startBeat": 8, "lengthBeats": 1e308})",
         [] (const ContentState& c) { return c.startBeat == 8.0 && c.lengthBeats == maxTimelineBeats - 8.0; },
         "an endless clip ends with the timeline"},
        {R"({"lengthBeats": "8", "startBeat": true})",
         [] (const ContentState& c) { return c.lengthBeats == 8.0 && c.startBeat == 0.0; },
         "numbers as text, wrong types"},
    };

    for (const auto& c : cases)
        EXPECT_TRUE (c.check (contentStateFromVar (parseJson (c.json)))) << c.what;
}

TEST (ContentJson, NegativeLoopLengthIsNotWrittenAgain)
{
    // The reader turns -3 into 0, and a loop length of 0 gets no key, so the bad value is gone
    // after one load and save.
    const auto read = contentStateFromVar (parseJson (R"({"loopLengthBeats": -3})"));
    EXPECT_FALSE (hasKey (contentStateToVar (read), "loopLengthBeats"));
}

TEST (ContentJson, PayloadsAreKeptAsTheyAre)
{
    const auto document = parseJson (R"({"notesData": [1, 2], "generatorState": {"style": 3}})");
    const auto read = contentStateFromVar (document);

    // Shared, not copied: payloads are never changed in place.
    EXPECT_EQ (read.notesData.getArray(), document["notesData"].getArray());
    // Both checks compare addresses, so an equal copy would fail. Changing a payload in place
    // through the clip would also change the document it was read from.
    EXPECT_EQ (read.generatorState.getDynamicObject(), document["generatorState"].getDynamicObject());
}

TEST (ContentJson, NonObjectReadsAsDefaults)
{
    // Void, a number, text and an array all lack properties, so each must give the same result as
    // an empty object.
    for (const auto& value : {juce::var(), juce::var (3), juce::var ("clip"), juce::var (juce::Array<juce::var>())})
    {
        const auto read = contentStateFromVar (value);
        EXPECT_EQ (read.id, 0);
        EXPECT_EQ (read.lengthBeats, 4.0);
        EXPECT_TRUE (read.lengthIsManual);
    }
}

TEST (SingerLyricGroups, ReaderRepairsEachGroup)
{
    // A negative start is raised to 0 and a count below 1 to 1, so -7 reads as 1. The bare 5
    // becomes a default group instead of being skipped: four elements in, four groups out.
    const auto groups = singerLyricGroupsFromVar (parseJson (R"([
        {"noteStartIndex": 3, "noteCount": 2, "displayLyric": "oh"},
        {"noteStartIndex": -4, "noteCount": 0},
        5,
        {"noteCount": -7, "displayLyric": "ah"}
    ])"));

    const std::vector<SingerLyricGroup> expected = {{3, 2, "oh"}, {0, 1, ""}, {0, 1, ""}, {0, 1, "ah"}};
    EXPECT_EQ (groups, expected);
}

TEST (SingerLyricGroups, NoArrayGivesNoGroups)
{
    // A single group object outside an array is not read as a list of one.
    EXPECT_TRUE (singerLyricGroupsFromVar (parseJson (R"({"noteCount": 2})")).empty());
    EXPECT_TRUE (singerLyricGroupsFromVar ({}).empty());
}

TEST (SingerLyricGroups, WriterKeepsOrderAndKeys)
{
    const auto written = singerLyricGroupsToVar ({{1, 2, "la"}, {3, 1, ""}});

    ASSERT_TRUE (written.isArray());
    ASSERT_EQ (written.size(), 2);
    EXPECT_EQ (keysOf (written[0]), keyList ({"noteStartIndex", "noteCount", "displayLyric"}));
    EXPECT_EQ ((int)written[1]["noteStartIndex"], 3);
    // No groups still give an array, not a void value.
    EXPECT_TRUE (singerLyricGroupsToVar ({}).isArray());
}
} // namespace
