#include "ClipTestState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;
using Type = ContentState::Type;

// Note clip 10 on track 0 with its alias 11 (manual length 6) and an unrelated clip 12.
AppState aliasedNoteClips()
{
    auto state = threeTrackProject();
    addClip (state, 10, 0, 0, 4);
    auto& alias = addClip (state, 11, 0, 8, 6, Type::Notes, 10);
    alias.lengthIsManual = true;
    addClip (state, 12, 0, 16, 4);
    return state;
}

// Audio clip 20 on track 1 with its alias 21; 120 BPM.
AppState aliasedAudioClips()
{
    auto state = threeTrackProject();
    addClip (state, 20, 1, 0, 4, Type::Sample);
    addClip (state, 21, 1, 8, 4, Type::Sample, 20);
    return state;
}

void expectUnchanged (const AppState& before, const AppState& after)
{
    EXPECT_TRUE (after == before);
    EXPECT_EQ (after.isDirty, before.isDirty);
}

SetContentNotesAction notes (juce::int64 id, const char* data)
{
    SetContentNotesAction a;
    a.contentId = id;
    a.notesData = json (data);
    return a;
}

// ------------------------------------------------------------------ notes

TEST (ClipNotesEdit, WritesTheNotesToEveryAliasAndFitsOnlyAutomaticLengths)
{
    const auto state = aliasedNoteClips();
    const auto next = apply (state, notes (11, R"([{"start": 0, "duration": 3}, {"start": 5.5, "duration": 1}])"));

    EXPECT_EQ (notesOf (next, 10).size(), 2);
    EXPECT_EQ (notesOf (next, 11).size(), 2);
    EXPECT_TRUE (notesOf (next, 12).isEmpty());
    EXPECT_DOUBLE_EQ (next.findContent (10)->lengthBeats, 7.0);
    EXPECT_DOUBLE_EQ (next.findContent (11)->lengthBeats, 6.0);
    // Members name their source explicitly after a group write.
    EXPECT_EQ (next.findContent (10)->sourceContentId, 10);
    EXPECT_EQ (next.findContent (11)->sourceContentId, 10);
    EXPECT_EQ (next.findContent (12)->sourceContentId, 0);
    EXPECT_TRUE (next.isDirty);
}

TEST (ClipNotesEdit, FittedLength)
{
    struct Case
    {
        const char* notes;
        double offset;
        double length, offsetAfter;
    };
    const Case cases[] = {
        {"[]", 0.0, 4.0, 0.0},                                                            // no notes: length stays
        {R"([{"start": 0, "duration": 0}, {"start": 0, "duration": 0}])", 0.0, 4.0, 0.0}, // nothing reaches past 0
        {R"([{"start": 0, "duration": 1.2}])", 0.0, 2.0, 0.0},                            // shrinks, rounded up
        {R"([{"start": 0.5}])", 0.0, 2.0, 0.0},                 // missing duration counts as 1
        {R"([{"start": 0.1, "duration": -4}])", 0.0, 1.0, 0.0}, // never below one beat
        {R"([{"start": 0, "duration": 2}])", 3.0, 2.0, 2.0},    // offset limited to the length
        {R"([{"start": 0, "duration": 2}])", -1.0, 2.0, 0.0},   // negative offset becomes 0
        {R"([5])", 0.0, 1.0, 0.0},                              // a non-object is a note of defaults
        {R"([{"start": 0, "duration": 0}, "x"])", 0.0, 1.0, 0.0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.notes);
        auto state = threeTrackProject();
        addClip (state, 10, 0, 0, 4).contentStartOffset = c.offset;

        const auto next = apply (state, notes (10, c.notes));
        EXPECT_DOUBLE_EQ (next.findContent (10)->lengthBeats, c.length);
        EXPECT_DOUBLE_EQ (next.findContent (10)->contentStartOffset, c.offsetAfter);
        EXPECT_TRUE (next.findContent (10)->notesData.isArray());
        EXPECT_TRUE (next.isDirty);
    }
}

TEST (ClipNotesEdit, NoteSelectionMarksDirtyOnlyWhenItChanges)
{
    auto state = aliasedNoteClips();
    state.contents[10].selectedNoteIndices = {0, 2};

    SetContentSelectedNotesAction same;
    same.contentId = 10;
    same.selectedNoteIndices = {0, 2};
    expectUnchanged (state, apply (state, same));

    auto other = same;
    other.selectedNoteIndices = {0, 2, 3};
    const auto next = apply (state, other);
    EXPECT_EQ (next.findContent (10)->selectedNoteIndices, std::vector<int> ({0, 2, 3}));
    EXPECT_TRUE (next.findContent (11)->selectedNoteIndices.empty()); // the selection is the clip's own
    EXPECT_TRUE (next.isDirty);
}

TEST (ClipNotesEdit, ClipAutomationGrowsAutomaticLengthsToTheLastPoint)
{
    struct Case
    {
        double point;
        double length;
    };
    const Case cases[] = {{4.5, 5.0}, {5.0, 6.0}, {3.0, 4.0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.point);
        const auto state = aliasedNoteClips();
        SetContentClipAutomationAction a;
        a.contentId = 10;
        a.clipAutomationData =
            json (("[{\"points\": [{\"beatPosition\": 1}, {\"beatPosition\": " + juce::String (c.point) +
                   "}]}, {\"name\": \"no points\"}, 7]")
                      .toRawUTF8());

        const auto next = apply (state, a);
        EXPECT_DOUBLE_EQ (next.findContent (10)->lengthBeats, c.length);
        EXPECT_DOUBLE_EQ (next.findContent (11)->lengthBeats, 6.0); // manual
        EXPECT_TRUE (next.findContent (11)->clipAutomationData.isArray());
    }
}

// ------------------------------------------------------------------ group writes of one value

TEST (ClipGroupWrites, EveryMemberOfTheGroupGetsTheValue)
{
    struct Case
    {
        const char* name;
        std::function<Action (juce::int64)> action;
        std::function<bool (const ContentState&)> written;
    };

    const std::vector<Case> cases = {
        {"lyrics",
         [] (juce::int64 id)
         {
             SetContentSingerLyricsAction a;
             a.contentId = id;
             a.singerLyrics = "la la";
             return withHead (a);
         },
         [] (const ContentState& c) { return c.singerLyrics == "la la"; }},
        {"lyric groups",
         [] (juce::int64 id)
         {
             SetContentSingerLyricGroupsAction a;
             a.contentId = id;
             a.singerLyricGroups = {{2, 3, "la"}};
             return withHead (a);
         },
         [] (const ContentState& c)
         { return c.singerLyricGroups.size() == 1 && c.singerLyricGroups[0].noteCount == 3; }},
        {"phoneme overrides",
         [] (juce::int64 id)
         {
             SetContentSingerPhonemeOverridesAction a;
             a.contentId = id;
             a.singerPhonemeOverrides = "l a";
             return withHead (a);
         },
         [] (const ContentState& c) { return c.singerPhonemeOverrides == "l a"; }},
        {"phoneme timing",
         [] (juce::int64 id)
         {
             SetContentSingerPhonemeTimingAction a;
             a.contentId = id;
             a.singerPhonemeTiming = "0.1";
             return withHead (a);
         },
         [] (const ContentState& c) { return c.singerPhonemeTiming == "0.1"; }},
        {"subbank",
         [] (juce::int64 id)
         {
             SetContentSingerSubbankAction a;
             a.contentId = id;
             a.singerSubbank = "soft";
             return withHead (a);
         },
         [] (const ContentState& c) { return c.singerSubbank == "soft"; }},
        {"slices",
         [] (juce::int64 id)
         {
             SetSliceMarkersAction a;
             a.contentId = id;
             a.slicePointsData = json ("[100, 200]");
             return withHead (a);
         },
         [] (const ContentState& c) { return c.slicePointsData.size() == 2; }},
        {"pitch edits",
         [] (juce::int64 id)
         {
             SetPitchEditsAction a;
             a.contentId = id;
             a.pitchEditsData = json (R"({"edits": []})");
             return withHead (a);
         },
         [] (const ContentState& c) { return c.pitchEditsData.hasProperty ("edits"); }},
        {"playback options",
         [] (juce::int64 id)
         {
             SetSamplePlaybackOptionsAction a;
             a.contentId = id;
             a.reverse = a.removeDc = a.reversePolarity = true;
             return withHead (a);
         },
         [] (const ContentState& c)
         { return c.sampleReverse && c.sampleRemoveDc && c.sampleReversePolarity && !c.sampleNormalize; }},
    };

    const auto state = aliasedNoteClips();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto next = reduce (state, c.action (11));
        EXPECT_TRUE (c.written (*next.findContent (10)));
        EXPECT_TRUE (c.written (*next.findContent (11)));
        EXPECT_FALSE (c.written (*next.findContent (12)));
        EXPECT_EQ (next.findContent (10)->sourceContentId, 10);
        EXPECT_TRUE (next.isDirty);

        expectUnchanged (state, reduce (state, c.action (99)));
    }
}

TEST (ClipGroupWrites, RenderedAudioWithoutAPathClearsTheSignature)
{
    const auto state = aliasedNoteClips();
    SetContentSingerRenderedAudioAction a;
    a.contentId = 10;
    a.audioFilePath = "/renders/sung.wav";
    a.signature = "abc";

    const auto rendered = apply (state, a);
    EXPECT_EQ (rendered.findContent (11)->singerRenderedSignature, "abc");

    a.audioFilePath = {};
    const auto cleared = apply (rendered, a);
    EXPECT_TRUE (cleared.findContent (10)->singerRenderedAudioPath.isEmpty());
    EXPECT_TRUE (cleared.findContent (10)->singerRenderedSignature.isEmpty());
    EXPECT_TRUE (cleared.findContent (11)->singerRenderedSignature.isEmpty());
}

TEST (ClipGroupWrites, SampleReferencesChangeOnlyTheClipAndOnlyWhenDifferent)
{
    auto state = aliasedAudioClips();
    state.contents[20].sampleHash = "old";

    SetContentSampleHashAction hash;
    hash.contentId = 20;
    hash.sampleHash = "old";
    expectUnchanged (state, apply (state, hash));

    hash.sampleHash = "new";
    auto next = apply (state, hash);
    EXPECT_EQ (next.findContent (20)->sampleHash, "new");
    EXPECT_TRUE (next.findContent (21)->sampleHash.isEmpty());
    EXPECT_TRUE (next.isDirty);

    SetContentSamplePathLocalAction path;
    path.contentId = 21;
    path.sampleFilePath = "/local/kick.wav";
    next = apply (state, path);
    EXPECT_EQ (next.findContent (21)->sampleFilePath, "/local/kick.wav");
    EXPECT_TRUE (next.findContent (20)->sampleFilePath.isEmpty());

    path.contentId = 99;
    expectUnchanged (state, apply (state, path));
}

// ------------------------------------------------------------------ samples

TEST (ClipSamples, GainIsLimitedToPlusMinusThirtyDecibelsOnTheClipAlone)
{
    struct Case
    {
        float gain, stored;
    };
    const Case cases[] = {{100.0f, 31.6227766f}, {0.0f, 0.0316227766f}, {2.0f, 2.0f}};

    const auto state = aliasedAudioClips();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gain);
        SetSampleGainAction a;
        a.contentId = 20;
        a.gain = c.gain;
        const auto next = apply (state, a);
        EXPECT_NEAR (next.findContent (20)->sampleGain, c.stored, 1e-5);
        EXPECT_FLOAT_EQ (next.findContent (21)->sampleGain, 1.0f);
        EXPECT_TRUE (next.isDirty);
    }
}

TEST (ClipSamples, FadesAreAutomaticOnlyWithALengthAndUserSizedOnlyWhenAutomatic)
{
    const auto state = aliasedAudioClips();
    SetContentFadesAction a;
    a.contentId = 20;
    a.fadeInBeats = 0.0;
    a.fadeOutBeats = -2.0;
    a.fadeInCurveY = 1.5f;
    a.fadeOutCurveY = -0.5f;
    a.fadeInIsAuto = a.fadeOutIsAuto = true;
    a.fadeInUserSized = a.fadeOutUserSized = true;

    auto clip = *apply (state, a).findContent (20);
    EXPECT_DOUBLE_EQ (clip.fadeOutBeats, 0.0);
    EXPECT_FLOAT_EQ (clip.fadeInCurveY, 1.0f);
    EXPECT_FLOAT_EQ (clip.fadeOutCurveY, 0.0f);
    EXPECT_FALSE (clip.fadeInIsAuto);
    EXPECT_FALSE (clip.fadeInUserSized);
    EXPECT_FALSE (clip.fadeOutIsAuto);

    a.fadeInBeats = 1.0;
    a.fadeOutUserSized = false;
    a.fadeOutBeats = 0.5;
    clip = *apply (state, a).findContent (20);
    EXPECT_TRUE (clip.fadeInIsAuto);
    EXPECT_TRUE (clip.fadeInUserSized);
    EXPECT_TRUE (clip.fadeOutIsAuto);
    EXPECT_FALSE (clip.fadeOutUserSized);
}

TEST (ClipSamples, ModifiedSampleRefitsAutomaticAndShrinksManualLengths)
{
    auto state = aliasedAudioClips();
    state.contents[20].contentStartOffset = 1.0;
    auto& manual = state.contents[21];
    manual.lengthIsManual = true;
    manual.lengthBeats = 3.0;
    manual.contentStartOffset = 1.0;
    manual.fadeInBeats = 2.5;
    manual.fadeInIsAuto = true;
    manual.fadeOutBeats = 2.0;
    manual.fadeOutIsAuto = manual.fadeOutUserSized = true;

    ModifySampleBufferAction a;
    a.contentId = 21;
    a.sampleLengthSeconds = 2.0; // 4 beats at 120 BPM
    a.sampleEditOpsData = json (R"([{"op": "reverse"}])");

    const auto next = apply (state, a);
    const auto& automatic = *next.findContent (20);
    EXPECT_DOUBLE_EQ (automatic.lengthBeats, 4.0);
    EXPECT_DOUBLE_EQ (automatic.contentStartOffset, 1.0);
    EXPECT_TRUE (automatic.sampleEditOpsData.isArray());
    const auto& shrunk = *next.findContent (21);
    EXPECT_DOUBLE_EQ (shrunk.lengthBeats, 3.0);
    EXPECT_DOUBLE_EQ (shrunk.sampleLengthSeconds, 2.0);
    // Fades fit into the length that is left.
    EXPECT_DOUBLE_EQ (shrunk.fadeInBeats, 2.5);
    EXPECT_DOUBLE_EQ (shrunk.fadeOutBeats, 0.5);

    a.sampleLengthSeconds = 1.0; // 2 beats: the manual clip keeps 1 beat after its offset
    const auto shorter = *apply (state, a).findContent (21);
    EXPECT_DOUBLE_EQ (shorter.lengthBeats, 1.0);
    EXPECT_DOUBLE_EQ (shorter.fadeInBeats, 1.0);
    EXPECT_DOUBLE_EQ (shorter.fadeOutBeats, 0.0);
    EXPECT_FALSE (shorter.fadeOutIsAuto);
    EXPECT_FALSE (shorter.fadeOutUserSized);

    a.sampleLengthSeconds = 0.0;
    expectUnchanged (state, apply (state, a));
}

TEST (ClipSamples, ReplacedSourceRefitsAutomaticLengthsAndKeepsTheHash)
{
    auto state = aliasedAudioClips();
    state.contents[20].sampleHash = "hash";
    state.contents[21].lengthIsManual = true;

    ReplaceSampleSourceAction a;
    a.contentId = 20;
    a.sampleFilePath = "/audio/new.wav";
    a.sampleRate = 48000.0;
    a.sampleLengthSeconds = 3.0;
    a.sampleLoaded = true;
    a.normalize = true;

    const auto next = apply (state, a);
    EXPECT_DOUBLE_EQ (next.findContent (20)->lengthBeats, 6.0);
    EXPECT_DOUBLE_EQ (next.findContent (21)->lengthBeats, 4.0);
    EXPECT_EQ (next.findContent (21)->sampleFilePath, "/audio/new.wav");
    EXPECT_TRUE (next.findContent (21)->sampleNormalize);
    EXPECT_EQ (next.findContent (20)->sampleHash, "hash");

    a.sampleRate = 0.0;
    expectUnchanged (state, apply (state, a));
}

TEST (ClipSamples, SwitchingNormalisationOnResetsTheGain)
{
    auto state = aliasedAudioClips();
    state.contents[20].sampleGain = 3.0f;
    state.contents[21].sampleGain = 3.0f;
    state.contents[21].sampleNormalize = true;

    SetSamplePlaybackOptionsAction on;
    on.contentId = 20;
    on.normalize = true;
    auto next = apply (state, on);
    EXPECT_FLOAT_EQ (next.findContent (20)->sampleGain, 1.0f);
    EXPECT_FLOAT_EQ (next.findContent (21)->sampleGain, 3.0f); // was already normalised

    auto off = on;
    off.normalize = false;
    next = apply (next, off);
    EXPECT_FLOAT_EQ (next.findContent (20)->sampleGain, 1.0f);
    EXPECT_FLOAT_EQ (next.findContent (21)->sampleGain, 3.0f);
    EXPECT_FALSE (next.findContent (21)->sampleNormalize);
}

// ------------------------------------------------------------------ generators

SetContentGeneratorConfigAction generator (juce::int64 id, int type, int mode, bool now)
{
    SetContentGeneratorConfigAction a;
    a.contentId = id;
    a.generatorType = type;
    a.generatorMode = mode;
    a.generatorState = json (R"({"complexity": 5})");
    a.regenerateNow = now;
    return a;
}

TEST (ClipGenerators, ADrummerThatFollowsTheProjectIsGeneratedForTheWholeGroup)
{
    const auto state = aliasedNoteClips();
    const auto next = apply (state, generator (10, 1, 0, false));

    for (const auto id : {10, 11})
    {
        SCOPED_TRACE (id);
        const auto& clip = *next.findContent (id);
        EXPECT_EQ (clip.generatorType, 1);
        EXPECT_FALSE (notesOf (next, id).isEmpty());
        EXPECT_DOUBLE_EQ (clip.lengthBeats, 4.0); // the edited clip's length
        // Settings come back complete and within range.
        EXPECT_DOUBLE_EQ ((double)clip.generatorState["complexity"], 1.0);
        EXPECT_TRUE (clip.generatorState.hasProperty ("phraseBars"));
    }

    EXPECT_TRUE (notesOf (next, 12).isEmpty());
}

TEST (ClipGenerators, AGeneratorThatKeepsItsNotesIsNotRegeneratedUnlessAsked)
{
    auto state = aliasedNoteClips();
    state.contents[10].notesData = json (R"([{"note": 60, "start": 0, "duration": 1}])");

    const auto kept = apply (state, generator (10, 2, 1, false));
    EXPECT_EQ (notesOf (kept, 10).size(), 1);
    EXPECT_TRUE (kept.findContent (10)->generatorState.hasProperty ("noteLength"));

    const auto regenerated = apply (kept, generator (10, 2, 1, true));
    EXPECT_FALSE (regenerated.findContent (10)->notesData == kept.findContent (10)->notesData);
}

TEST (ClipGenerators, TypeNoneClearsTheSettingsAndKeepsTheNotes)
{
    auto state = aliasedNoteClips();
    state.contents[10].notesData = json (R"([{"note": 60, "start": 0, "duration": 1}])");
    state.contents[10].generatorState = json (R"({"complexity": 0.3})");

    const auto next = apply (state, generator (10, 0, 0, true));
    EXPECT_TRUE (next.findContent (10)->generatorState.isVoid());
    EXPECT_EQ (notesOf (next, 10).size(), 1);
    EXPECT_EQ (notesOf (next, 11).size(), 1); // shared with the alias
}

TEST (ClipGenerators, OnlyNoteClipsTakeAGenerator)
{
    const auto state = aliasedAudioClips();
    expectUnchanged (state, apply (state, generator (20, 1, 0, true)));

    RegenerateGeneratedContentAction regenerate;
    regenerate.contentId = 20;
    expectUnchanged (state, apply (state, regenerate));
}

TEST (ClipGenerators, RegenerateNeedsAGeneratorAndConvertingDropsIt)
{
    auto state = aliasedNoteClips();
    RegenerateGeneratedContentAction regenerate;
    regenerate.contentId = 10;
    expectUnchanged (state, apply (state, regenerate));

    state.contents[10].generatorType = 1;
    state.contents[10].generatorMode = 1;
    state.contents[11].generatorType = 1;
    state.contents[11].generatorMode = 1;
    state.contents[11].contentStartOffset = 9.0;
    const auto next = apply (state, regenerate);
    EXPECT_FALSE (notesOf (next, 11).isEmpty());
    EXPECT_DOUBLE_EQ (next.findContent (11)->lengthBeats, 4.0);
    EXPECT_DOUBLE_EQ (next.findContent (11)->contentStartOffset, 4.0);
    EXPECT_EQ (next.findContent (11)->generatorMode, 1);

    ConvertGeneratedContentToManualAction convert;
    convert.contentId = 11;
    const auto manual = apply (next, convert);
    for (const auto id : {10, 11})
    {
        EXPECT_EQ (manual.findContent (id)->generatorType, 0);
        EXPECT_TRUE (manual.findContent (id)->generatorState.isVoid());
        EXPECT_FALSE (notesOf (manual, id).isEmpty());
    }
}
} // namespace
