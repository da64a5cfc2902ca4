/*
 * Builds small projects through ImportedProjectJson and compares the resulting juce::var tree with
 * exact values. Tracks come first, because clips, lanes, effects and instruments are attached by
 * track index, and buildProject then returns the whole tree. Key names are compared as one joined
 * string, which pins their order as well as their presence. Two tests also pass an index with no
 * track behind it to show what is still recorded.
 */
#include "interchange/project/ImportedProjectJson.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::ImportedProjectJson;

// Names come in stored order; a var that holds no object gives an empty list.
juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;
    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            keys.add (p.name.toString());
    return keys;
}

TEST (ImportedProjectJson, AnEmptyBuilderGivesEmptyListsAndNoPlugins)
{
    ImportedProjectJson builder;
    const auto root = builder.buildProject ({});
    EXPECT_EQ (keysOf (root).joinIntoString (","),
               "version,automationValueSpace,appVersion,projectTitle,author,comment,global,tracks,contents,"
               "nextTrackId,nextContentId,controllerMappings");
    EXPECT_EQ (root["tracks"].size(), 0);
    EXPECT_EQ (root["contents"].size(), 0);
    EXPECT_EQ ((int) root["nextTrackId"], 1);
    EXPECT_EQ ((int) root["nextContentId"], 1);
    EXPECT_EQ (keysOf (root["global"]).joinIntoString (","), "bpm,beatsPerBar,beatUnit,masterVolume,masterPan");
}

TEST (ImportedProjectJson, TracksInOrderWithArmingColoursAndTargets)
{
    ImportedProjectJson builder;
    // Thirteen tracks reach index 12, where the colour index is expected to be 0 again.
    for (int i = 0; i < 13; ++i)
    {
        Virodad::ImportedTrackInfo info;
        info.name = "T" + juce::String (i);
        info.outputBusTarget = i == 1 ? 1 : 0;
        info.customColor = i == 2 ? "ff102030" : "";
        EXPECT_EQ (builder.addTrack (info), i);
    }
    const auto root = builder.buildProject ({});
    const auto& tracks = *root["tracks"].getArray();
    EXPECT_TRUE ((bool) tracks[0]["armed"]);
    EXPECT_FALSE ((bool) tracks[1]["armed"]);
    EXPECT_FALSE ((bool) tracks[2]["armed"]);
    EXPECT_EQ ((int) tracks[12]["colorIndex"], 0);
    // Track ids start at 1 while indexes start at 0, so index 12 has id 13.
    EXPECT_EQ ((juce::int64) tracks[12]["trackId"], 13);
    EXPECT_EQ (tracks[0]["trackUid"].toString().length(), 32);
    EXPECT_NE (tracks[0]["trackUid"], tracks[1]["trackUid"]);
    EXPECT_EQ (keysOf (tracks[0]).joinIntoString (","),
               "trackId,index,trackUid,name,type,volume,pan,mute,solo,monitor,armed,colorIndex,"
               "internalInstrumentId,instrumentPluginPath,contentIds");
    EXPECT_TRUE (keysOf (tracks[2]).contains ("customColor"));
    // A bus target of 1 becomes a list entry, matched by position with a send level of 1.0. Track
    // 0, with target 0, has neither key in the list above.
    EXPECT_EQ ((juce::int64) tracks[1]["effectOutputBusTargets"][0], 1);
    EXPECT_EQ ((double) tracks[1]["effectOutputBusSendLevels"][0], 1.0);
}

TEST (ImportedProjectJson, ClipsWithDefaultsOmissionsAndSharedSampleFiles)
{
    ImportedProjectJson builder;
    builder.addTrack ({});
    // A length of -3 beats is raised to 0.000001, and the last argument of 0.0 leaves
    // contentStartOffset out.
    EXPECT_EQ (builder.addNoteClip (0, "n", 1.0, -3.0, juce::Array<juce::var>(), 0.0), 1);
    Virodad::ImportedAudioClipInfo audio;
    audio.sampleFilePath = "audio/a.wav";
    audio.sampleRate = 0.0;
    // Note and audio clips share one id count: the four clips take 1 to 4, which leaves
    // nextContentId at 5.
    EXPECT_EQ (builder.addAudioClip (0, audio), 2);
    // The struct is reused, so the later clips keep the gain and fade; the clip added before must
    // show neither key.
    audio.sampleGain = 0.5;
    audio.fadeInBeats = 1.0;
    builder.addAudioClip (0, audio);
    audio.sampleFilePath = "audio/A.wav";
    builder.addAudioClip (5, audio); // no such track: listed, on no track
    // A path used twice is listed once, and case matters, so A.wav is another file.
    EXPECT_EQ (builder.sampleFiles, juce::StringArray ({"audio/a.wav", "audio/A.wav"}));

    const auto root = builder.buildProject ({});
    const auto& contents = *root["contents"].getArray();
    ASSERT_EQ (contents.size(), 4);
    EXPECT_EQ ((double) contents[0]["lengthBeats"], 0.000001);
    EXPECT_FALSE (keysOf (contents[0]).contains ("contentStartOffset"));
    EXPECT_EQ (keysOf (contents[1]).joinIntoString (","),
               "id,sourceContentId,trackIndex,type,name,startBeat,lengthBeats,sampleFilePath,sampleRate,"
               "sampleLengthSeconds,sampleLoaded");
    EXPECT_EQ ((double) contents[1]["sampleRate"], 44100.0);
    EXPECT_TRUE (keysOf (contents[2]).contains ("sampleGain"));
    EXPECT_TRUE (keysOf (contents[2]).contains ("fadeInBeats"));
    EXPECT_EQ (root["tracks"][0]["contentIds"].size(), 3);
    EXPECT_EQ ((int) root["nextContentId"], 5);
}

TEST (ImportedProjectJson, LanesEffectsAndInstruments)
{
    ImportedProjectJson builder;
    for (int i = 0; i < 3; ++i)
        builder.addTrack ({});
    builder.addAutomationLane (0, "volume", juce::Array<juce::var>{juce::var (1)}, true);
    // Points that are no array become an empty list, and false leaves the visible parameter as the
    // first lane set it.
    builder.addAutomationLane (0, "pan", juce::var ("not a list"), false);
    auto* track = builder.trackObjectAt (0);
    EXPECT_EQ (track->getProperty ("visibleAutomationParam").toString(), "volume");
    EXPECT_EQ (track->getProperty ("automationLanes")[1]["points"].size(), 0);

    Virodad::ImportedPluginInfo effect;
    effect.name = "Gain";
    effect.identifier = "/p/Gain.vst3";
    builder.addHostedEffect (2, effect);
    effect.identifier = "/p/Synth.vst3";
    effect.format = "CLAP";
    builder.setPluginInstrument (1, effect);
    builder.setInternalInstrument (0, "drums");
    builder.addHostedEffect (9, effect);

    const auto root = builder.buildProject ({});
    const auto plugins = root["plugins"];
    // Keys are track indexes in order of first use: track 2 got its effect before track 1 its
    // instrument. The effect for track 9 adds no key.
    EXPECT_EQ (keysOf (plugins).joinIntoString (","), "2,1");
    EXPECT_EQ (plugins["2"]["effects"][0]["format"].toString(), "VST3");
    EXPECT_EQ (plugins["2"]["effects"][0]["identifier"], root["tracks"][2]["effects"][0]["pluginPath"]);
    EXPECT_EQ (plugins["1"]["instrument"]["format"].toString(), "CLAP");
    EXPECT_EQ (root["tracks"][1]["instrumentPluginPath"].toString(), "/p/Synth.vst3");
    EXPECT_EQ (root["tracks"][1]["internalInstrumentId"].toString(), "");
    EXPECT_EQ (root["tracks"][0]["internalInstrumentId"].toString(), "drums");
    // 0 means no such track, which cannot clash with a real id because those start at 1.
    EXPECT_EQ (builder.trackIdAt (7), 0);
}

TEST (ImportedProjectJson, GlobalKeysOnlyWhenGiven)
{
    ImportedProjectJson builder;
    Virodad::ImportedProjectInfo info;
    // An empty array still counts as given, so tempoPoints must appear; the first test passes none
    // and the key is missing.
    info.tempoPoints = juce::Array<juce::var>();
    info.hasLoop = true;
    info.loopStartBeat = 4.0;
    info.loopEndBeat = 8.0;
    const auto root = builder.buildProject (info);
    EXPECT_EQ (keysOf (root["global"]).joinIntoString (","),
               "bpm,beatsPerBar,beatUnit,tempoPoints,isLoopingEnabled,loopStartBeat,loopEndBeat,masterVolume,masterPan");
}
} // namespace
