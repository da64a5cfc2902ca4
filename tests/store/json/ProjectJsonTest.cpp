/*
 * Checks how a project is read from JSON, written back and repaired on the way. One hand-written
 * document, projectFixture, anchors the field-by-field read, the write-back comparison and,
 * through makeFullState, the round trip of a state with more in it than the fixture has. The other
 * tests feed small documents through tables of cases, where a lambda judges the state that was
 * read. Expected values are literals, so a changed default, range or key name in the reader or
 * writer shows up here and has to be changed on purpose.
 */
#include "JsonTestHelpers.h"

#include "store/json/AutomationLaneJson.h"
#include "store/json/ProjectJson.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;

// A small project as the writer lays it out: two tracks, a MIDI clip with
// notes and clip automation, an audio clip, a volume lane with points, a
// tempo of 96.5 with a ramp, a controller mapping and a master effect.
// Every float in it is exact in binary, so writing it again gives the same text.
const char* const projectFixture = R"json({
  "version": 1,
  "appVersion": "1.4.2",
  "automationValueSpace": 2,
  "projectTitle": "Night Drive",
  "comment": "first sketch",
  "author": "Ana",
  "genre": "Synthwave",
  "global": {
    "bpm": 96.5,
    "beatsPerBar": 3,
    "beatUnit": 4,
    "tempoPoints": [
      {"beat": 0.0, "bpm": 96.5},
      {"beat": 16.0, "bpm": 110.0, "ramp": true, "curve": 0.25}
    ],
    "meterPoints": [{"bar": 0, "numerator": 3, "denominator": 4}, {"bar": 8, "numerator": 4, "denominator": 4, "color": 7}],
    "markers": [{"beat": 12.0, "name": "Chorus", "comment": "big", "color": 3}, {"beat": 24.0, "name": "Outro"}],
    "harmonyScaleEvents": [{"beat": 0.0, "root": 9, "scaleId": "minor"}],
    "harmonyChordEvents": [
      {"id": 5, "beat": 0.0, "length": 4.0, "root": 9, "qualityId": "min"},
      {"id": 6, "beat": 4.0, "length": 2.0, "root": 5, "qualityId": "maj", "bass": 0, "inversion": 1}
    ],
    "songEndBeat": 64.0,
    "scaleRoot": 9,
    "scaleType": 1,
    "masterVolume": 0.75,
    "masterPan": -0.25,
    "tuningFrequency": 442.0,
    "isLoopingEnabled": true,
    "loopStartBeat": 4.0,
    "loopEndBeat": 20.0,
    "loopOwnerContentId": 1,
    "metronomeEnabled": true,
    "metronomeVolume": 0.5,
    "metronomeAccentEnabled": false,
    "automationMode": 1,
    "lastPluginScanTime": 1700000000000,
    "beatsColorScheme": 2,
    "beatsCellWidth": 28,
    "beatsMaxVoices": 3,
    "masterMixerCollapsed": false,
    "masterCollapsed": true,
    "masterHeight": 80,
    "trackTypeFilter": 15,
    "mixerTrackTypeFilter": 7,
    "masterAutomationLanes": [],
    "masterEffects": [
      {"uid": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "pluginPath": "", "name": "Limiter", "color": "ff808080",
       "mixLevel": 1.0, "pan": 0.0, "mute": false, "solo": false, "iconFileName": "", "isInternal": true,
       "internalPluginId": "limiter", "internalState": {"ceiling": -0.5}, "internalCollapsed": false,
       "vstCollapsed": false, "modulatorsPanelOpen": false}
    ]
  },
  "nextContentId": 3,
  "nextTrackId": 3,
  "tracks": [
    {"trackId": 1, "index": 0, "type": 0, "name": "Lead", "trackUid": "11111111111111111111111111111111",
     "volume": 0.5, "pan": 0.25, "mute": false, "solo": false, "armed": true, "monitor": false,
     "effectChainBypassed": false, "audioInputChannelIndex": -1, "audioInputStereo": true, "audioInputGainDb": 0.0,
     "midiFilters": [{"name": "Keystation", "channel": 1}], "colorIndex": 4, "iconFileName": "synth.svg",
     "instrumentPluginPath": "", "internalInstrumentId": "subtractive", "internalInstrumentState": {"cutoff": 0.5},
     "instrumentModulatorsPanelOpen": false, "beatsKitName": "", "beatsEngineState": null,
     "midiEffects": [], "effects": [], "collapsed": false, "mixerCollapsed": false, "height": 90,
     "automationLanesInHeight": 1, "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0],
     "effectChainOutputGainDb": 0.0, "instrumentOutputGainDb": -3.0, "instrumentOutputPan": 0.0,
     "delayOffsetSamples": 0, "contentIds": [1],
     "automationLanes": [
       {"parameterId": "volume", "enabled": true, "points": [
         {"beatPosition": 0.0, "value": 0.25},
         {"beatPosition": 8.0, "value": 0.75, "curve": -0.5},
         {"beatPosition": 12.0, "value": 0.5, "hold": true}
       ]}
     ],
     "automationVisible": true, "visibleAutomationParam": "volume"},
    {"trackId": 2, "index": 1, "type": 1, "name": "Vocals", "trackUid": "22222222222222222222222222222222",
     "volume": 1.0, "pan": 0.0, "mute": false, "solo": true, "armed": false, "monitor": true,
     "effectChainBypassed": false, "audioInputChannelIndex": 2, "audioInputStereo": false, "audioInputGainDb": 6.0,
     "midiFilters": null, "colorIndex": 7, "iconFileName": "", "instrumentPluginPath": "",
     "internalInstrumentId": "", "internalInstrumentState": null, "instrumentModulatorsPanelOpen": false,
     "beatsKitName": "", "beatsEngineState": null, "midiEffects": [],
     "effects": [
       {"uid": "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", "pluginPath": "", "name": "Reverb", "color": "ff336699",
        "mixLevel": 0.5, "pan": 0.0, "mute": false, "solo": false, "iconFileName": "", "isInternal": true,
        "internalPluginId": "reverb", "internalState": {"size": 0.75}, "internalCollapsed": true,
        "vstCollapsed": false, "modulatorsPanelOpen": false}
     ],
     "collapsed": false, "mixerCollapsed": true, "height": 45,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0],
     "effectChainOutputGainDb": 0.0, "instrumentOutputGainDb": 0.0, "instrumentOutputPan": 0.0,
     "delayOffsetSamples": 0, "contentIds": [2], "automationLanes": [],
     "automationVisible": false, "visibleAutomationParam": "volume"}
  ],
  "contents": [
    {"id": 1, "sourceContentId": 1, "trackIndex": 0, "type": 0, "name": "Riff", "startBeat": 4.0,
     "lengthBeats": 8.0, "lengthIsManual": false, "contentStartOffset": 0.0, "loopLengthBeats": 4.0,
     "notesData": [
       {"note": 57, "start": 0.0, "duration": 1.0, "velocity": 100},
       {"note": 60, "start": 1.0, "duration": 0.5, "velocity": 90},
       {"note": 64, "start": 1.5, "duration": 2.5, "velocity": 110}
     ],
     "clipAutomationData": [
       {"parameterId": "cutoff", "enabled": true, "points": [{"beatPosition": 0.0, "value": 0.0}, {"beatPosition": 4.0, "value": 1.0}]}
     ],
     "sampleFilePath": "", "sampleHash": "", "sampleRate": 44100.0, "sampleLengthSeconds": 0.0,
     "sampleGain": 1.0, "sampleLoaded": false, "sampleEditOpsData": null, "slicePointsData": null,
     "fadeInBeats": 0.0, "fadeOutBeats": 0.0, "fadeInCurveY": 0.5, "fadeOutCurveY": 0.5,
     "sampleReverse": false, "sampleRemoveDc": false, "sampleReversePolarity": false, "sampleNormalize": false,
     "beatsGridData": "", "beatsVelocityData": "", "beatsPanData": "", "beatsNumSteps": 32,
     "generatorType": 0, "generatorMode": 0, "generatorState": null, "singerLyrics": "",
     "singerLyricGroups": [], "singerPhonemeOverrides": "", "singerPhonemeTiming": "", "singerSubbank": "",
     "selected": false},
    {"id": 2, "sourceContentId": 2, "trackIndex": 1, "type": 1, "name": "Take 3", "startBeat": 0.0,
     "lengthBeats": 16.0, "lengthIsManual": true, "contentStartOffset": 0.5,
     "notesData": null, "clipAutomationData": null,
     "sampleFilePath": "/audio/take3.wav", "sampleHash": "9f2c", "sampleRate": 48000.0, "sampleLengthSeconds": 10.0,
     "sampleGain": 0.5, "sampleLoaded": true, "sampleEditOpsData": [], "slicePointsData": null,
     "pitchEditsData": [{"start": 1.0, "cents": -50}],
     "fadeInBeats": 0.25, "fadeOutBeats": 1.0, "fadeInCurveY": 0.5, "fadeOutIsAuto": true, "fadeOutCurveY": 0.25,
     "sampleReverse": false, "sampleRemoveDc": true, "sampleReversePolarity": false, "sampleNormalize": true,
     "beatsGridData": "", "beatsVelocityData": "", "beatsPanData": "", "beatsNumSteps": 32,
     "generatorType": 0, "generatorMode": 0, "generatorState": null, "singerLyrics": "",
     "singerLyricGroups": [], "singerPhonemeOverrides": "", "singerPhonemeTiming": "", "singerSubbank": "",
     "selected": true}
  ],
  "controllerMappings": [
    {"targetControlId": "track/1/volume", "links": [
      {"linkType": "midi_cc", "inputDevice": "Keystation", "midiChannel": 1, "ccNumber": 7,
       "formula": "Default(Input)", "inputMin": 0.0, "inputMax": 127.0, "outputMin": 0.0, "outputMax": 1.0,
       "learnEnabled": false, "strength": 0.75,
       "name": "", "shortcut": "", "formulaCode": 0, "takeover": 0, "step": "", "stepIsPercent": false}
    ]}
  ]
})json";

// Looks a clip up by id for the tests. A missing clip is recorded as a failure without stopping
// the test, because a gtest ASSERT cannot be used in a function that returns a value. The result
// refers into the given state, so that state has to outlive it.
const ContentState& clipWithId (const AppState& state, juce::int64 id)
{
    const auto* clip = state.findContent (id);
    EXPECT_NE (clip, nullptr) << "no clip " << id;
    // Static, so that the reference handed back for a missing clip is still valid after the
    // return; the caller then compares against default values and does not follow a null pointer.
    static const ContentState none;
    return clip != nullptr ? *clip : none;
}

// Each list is checked with ASSERT on its size before it is indexed, so a list that came back
// short ends the test there and is not read past its end.
TEST (ProjectJsonFixture, ReadsEveryPart)
{
    const auto state = appStateFromVar (parseJson (projectFixture));

    EXPECT_EQ (state.automationValueSpace, 2);
    EXPECT_EQ (state.appVersion, "1.4.2");
    EXPECT_EQ (state.projectTitle, "Night Drive");
    EXPECT_EQ (state.author, "Ana");
    EXPECT_EQ (state.nextContentId, 3);
    EXPECT_EQ (state.nextTrackId, 3);

    const auto& project = state.project;
    EXPECT_DOUBLE_EQ (project.bpm, 96.5);
    EXPECT_EQ (project.beatsPerBar, 3);
    ASSERT_EQ (project.tempoPoints.size(), 2u);
    EXPECT_DOUBLE_EQ (project.tempoPoints[1].bpm, 110.0);
    EXPECT_TRUE (project.tempoPoints[1].ramp);
    EXPECT_FLOAT_EQ (project.tempoPoints[1].curve, 0.25f);
    // The map built from the points has to start at the same tempo as the plain bpm field: the
    // first point, at beat 0, also says 96.5.
    EXPECT_DOUBLE_EQ (project.buildTempoMap().initialTempo(), 96.5);
    ASSERT_EQ (project.meterPoints.size(), 2u);
    EXPECT_EQ (project.meterPoints[1].color, 7u);
    ASSERT_EQ (project.markers.size(), 2u);
    EXPECT_EQ (project.markers[0].comment, "big");
    ASSERT_EQ (project.harmonyChordEvents.size(), 2u);
    // The first chord has no bass key, which reads as -1. The second stores bass 0, a real value,
    // so 0 cannot stand for "none".
    EXPECT_EQ (project.harmonyChordEvents[0].bass, -1);
    EXPECT_EQ (project.harmonyChordEvents[1].inversion, 1);
    EXPECT_EQ (project.harmonyScaleEvents[0].scaleId, "minor");
    // The fixture has no songStartBeat, so this is the reader's default and not a stored value.
    EXPECT_DOUBLE_EQ (project.songStartBeat, 0.0);
    EXPECT_DOUBLE_EQ (project.songEndBeat, 64.0);
    EXPECT_EQ (project.scaleRoot, 9);
    EXPECT_FLOAT_EQ (project.masterPan, -0.25f);
    EXPECT_EQ (project.loopOwnerContentId, 1);
    EXPECT_FALSE (project.metronomeAccentEnabled);
    EXPECT_EQ (project.automationMode, 1);
    // This number needs more than 32 bits, so the check fails if the value is narrowed to an int
    // anywhere on the way.
    EXPECT_EQ (project.lastPluginScanTime, 1700000000000);
    EXPECT_EQ (project.beatsMaxVoices, 3);
    EXPECT_TRUE (project.masterCollapsed);
    EXPECT_EQ (project.masterHeight, 80);
    EXPECT_EQ (project.mixerTrackTypeFilter, 7);
    ASSERT_EQ (project.masterEffects.size(), 1u);
    EXPECT_EQ (project.masterEffects[0].internalPluginId, "limiter");
    // Colours are stored as eight hex digits of text with alpha first: "ff808080" is an opaque
    // grey.
    EXPECT_EQ (project.masterEffects[0].color, juce::Colour (0xff808080));

    ASSERT_EQ (state.tracks.size(), 2u);
    const auto& lead = state.tracks[0];
    EXPECT_EQ (lead.trackId, 1);
    EXPECT_EQ (lead.name, "Lead");
    EXPECT_EQ (lead.type, TrackState::Type::Instrument);
    EXPECT_EQ (lead.trackUid, "11111111111111111111111111111111");
    EXPECT_FLOAT_EQ (lead.volume, 0.5f);
    ASSERT_EQ (lead.midiFilters.size(), 1u);
    EXPECT_EQ (lead.midiFilters[0].channel, 1);
    EXPECT_EQ (lead.internalInstrumentId, "subtractive");
    EXPECT_EQ (lead.height, 90);
    EXPECT_EQ (lead.automationLanesInHeight, 1);
    EXPECT_EQ (lead.contentIds, std::vector<juce::int64>{1});
    ASSERT_EQ (lead.automationLanes.size(), 1u);
    // The points sit behind a pointer in the lane. The reference is good as long as state is alive
    // and its lanes are not changed.
    const auto& points = *lead.automationLanes[0].points;
    ASSERT_EQ (points.size(), 3u);
    EXPECT_FLOAT_EQ (points[1].value, 0.75f);
    EXPECT_FLOAT_EQ (points[1].curve, -0.5f);
    // The file says "hold": true, while the state has no such flag: the reader turns it into a
    // value of the point's shape.
    EXPECT_EQ (points[2].shape, AutomationPointState::holdShape);

    const auto& vocals = state.tracks[1];
    EXPECT_EQ (vocals.type, TrackState::Type::Audio);
    EXPECT_TRUE (vocals.solo);
    // The file has null here and not an empty list; both have to give a track without filters.
    EXPECT_TRUE (vocals.midiFilters.empty());
    EXPECT_FLOAT_EQ (vocals.audioInputGainDb, 6.0f);
    ASSERT_EQ (vocals.effects.size(), 1u);
    EXPECT_EQ (vocals.effects[0].color, juce::Colour (0xff336699));
    EXPECT_FLOAT_EQ (vocals.effects[0].mixLevel, 0.5f);
    EXPECT_TRUE (vocals.effects[0].internalCollapsed);

    ASSERT_EQ (state.contents.size(), 2u);
    const auto& riff = clipWithId (state, 1);
    EXPECT_EQ (riff.type, ContentState::Type::Notes);
    EXPECT_FALSE (riff.lengthIsManual);
    EXPECT_DOUBLE_EQ (riff.loopLengthBeats, 4.0);
    // Notes stay in the clip as the JSON value they were read from, so they are checked through
    // juce::var and not through a typed list.
    ASSERT_TRUE (riff.notesData.isArray());
    EXPECT_EQ (riff.notesData.size(), 3);
    EXPECT_EQ ((int)riff.notesData[2]["note"], 64);

    // Clip automation is also held as raw JSON, unlike the lanes of a track, and becomes typed
    // lanes only when it is parsed like this.
    const auto clipLanes = automationLanesFromVar (riff.clipAutomationData);
    ASSERT_EQ (clipLanes.size(), 1u);
    EXPECT_EQ (clipLanes[0].parameterId, "cutoff");
    // Beat 2 is halfway between the points (0, 0.0) and (4, 1.0), and a point without curve or
    // hold gives a straight line, hence 0.5.
    EXPECT_FLOAT_EQ (clipLanes[0].valueAtBeat (2.0), 0.5f);

    const auto& take = clipWithId (state, 2);
    EXPECT_EQ (take.type, ContentState::Type::Sample);
    EXPECT_EQ (take.trackIndex, 1);
    EXPECT_EQ (take.sampleFilePath, "/audio/take3.wav");
    EXPECT_TRUE (take.sampleLoaded);
    EXPECT_TRUE (take.pitchEditsData.isArray());
    EXPECT_TRUE (take.fadeOutIsAuto);
    // The clip stores fadeOutIsAuto but no fadeInIsAuto, so one flag is read from the file and the
    // other falls back to false.
    EXPECT_FALSE (take.fadeInIsAuto);
    EXPECT_TRUE (take.selected);

    ASSERT_EQ (state.controllerMappings.size(), 1u);
    EXPECT_EQ (state.controllerMappings[0].targetControlId, "track/1/volume");
    ASSERT_EQ (state.controllerMappings[0].links.size(), 1u);
    EXPECT_EQ (state.controllerMappings[0].links[0].ccNumber, 7);
    EXPECT_FLOAT_EQ (state.controllerMappings[0].links[0].strength, 0.75f);
}

// Reads the fixture and writes it out again, which catches a field that is read but not written,
// or written under another key. The fixture must therefore keep to the writer's own layout: a key
// the writer leaves out at its default value, or a missing one it does write, would make the
// documents differ.
TEST (ProjectJsonFixture, WritesTheSameDocumentAgain)
{
    const auto fixture = parseJson (projectFixture);
    const auto written = appStateToVar (appStateFromVar (fixture));

    // The clip map has no order of its own: compare the clips by id.
    auto withoutContents = [] (const juce::var& document)
    {
        // A deep copy is needed. Copies of a juce::var share the object they hold, so setting the
        // property on a plain copy would also empty the clips of the document passed in, and those
        // are compared further down.
        auto copy = document.clone();
        copy.getDynamicObject()->setProperty ("contents", juce::var (juce::Array<juce::var>()));
        return copy;
    };

    expectSameJson (withoutContents (written), withoutContents (fixture));

    // The loop below walks only the fixture's clips, so without this count an extra clip in the
    // written document would go unnoticed.
    ASSERT_EQ (written["contents"].size(), fixture["contents"].size());

    for (const auto& expectedClip : *fixture["contents"].getArray())
    {
        const auto id = (juce::int64)expectedClip["id"];
        bool found = false;

        for (const auto& writtenClip : *written["contents"].getArray())
        {
            if ((juce::int64)writtenClip["id"] == id)
            {
                found = true;
                // The path names the clip by id, so that a difference is reported against the
                // right clip whatever its place in the written list.
                expectSameJson (writtenClip, expectedClip, "$.contents[id " + juce::String (id) + "]");
            }
        }

        EXPECT_TRUE (found) << "clip " << id;
    }
}

// Builds on the fixture and fills in what it leaves out: an alias clip, singer results, a frozen
// track, a second send, aux outputs, a sidechain link and master automation. A field added to the
// state should get a value other than its default here, or the round trip cannot tell whether it
// is stored.
AppState makeFullState()
{
    auto state = appStateFromVar (parseJson (projectFixture));
    state.automationValueSpace = 2;

    // A copy of clip 1, so it keeps that clip's notes, automation and track index 0. Only the
    // fields set below tell the two apart.
    ContentState alias = *state.findContent (1);
    alias.id = 7;
    alias.sourceContentId = 1;
    alias.startBeat = 32.0;
    alias.singerLyricGroups = {{0, 2, "la"}};
    alias.singerRenderedAudioPath = "/renders/7.wav";
    alias.singerRenderedSignature = "sig";
    state.contents[alias.id] = alias;
    // The alias has to be in the list of the track its index names. The reader adds unlisted clips
    // to their track, so without this line the state read back would list clip 7, the original
    // would not, and the round trip would fail.
    state.tracks[0].contentIds.push_back (alias.id);

    auto& vocals = state.tracks[1];
    vocals.frozen = true;
    vocals.freezeFilePath = "/freeze/2.wav";
    vocals.freezeSampleRate = 48000.0;
    vocals.surroundAzimuthDeg = 30.0f;
    // Targets are track ids, with 0 for the master bus. Track 2 may send to track 1 because track
    // 1 sends only to the master; a route to itself, to a missing track or around a cycle would be
    // repaired on reading and come back different.
    vocals.effectOutputBusTargets = {0, 1};
    // One level for each target, in the same order: the master gets 1.0 and track 1 gets 0.25.
    vocals.effectOutputBusSendLevels = {1.0f, 0.25f};
    // The second output has no targets at all. Its empty list has to survive, or the number of
    // outputs would change.
    vocals.instrumentAuxOutputTargets = {{1}, {}};

    ControllerLink sidechain;
    sidechain.linkType = "sidechain";
    sidechain.sidechainTrackIndex = 1;
    sidechain.sidechainReleaseMs = 300.0f;
    state.controllerMappings.push_back ({"master/volume", {sidechain}});

    // The fixture has true here, so the full state covers the other value.
    state.project.masterCollapsed = false;
    state.project.songStartBeat = 2.0;
    state.project.masterLayout = 3;
    state.project.masterAutomationLanes = state.tracks[0].automationLanes;
    // The alias took id 7, so the next free clip id is 8; the fixture's counter of 3 would lie
    // below an id already in use.
    state.nextContentId = 8;
    return state;
}

// Three states go through the round trip: the full one, a default project and a bare AppState, so
// that both set and unset fields are covered.
TEST (ProjectJson, WholeStateSurvivesWriteAndRead)
{
    for (const auto& state : {makeFullState(), makeDefaultAppState (3), AppState{}})
    {
        // Goes through real JSON text and not just the var tree, so a number or string that
        // changes when it is printed and parsed is caught too.
        const auto text = juce::JSON::toString (appStateToVar (state));
        const auto read = appStateFromVar (juce::JSON::parse (text));

        EXPECT_TRUE (read == state);
        // A state is written with its value space even when nothing else in it was set. If the key
        // were dropped, the reader would give 0, as it does for a document without it.
        EXPECT_EQ (read.automationValueSpace, 2);
    }
}

// Sets the fields that belong to a running session, then checks that neither the written keys nor
// the state read back carry them.
TEST (ProjectJson, RuntimePartsAreNotWritten)
{
    auto state = makeDefaultAppState (1);
    state.filePath = "/songs/a.kelv";
    state.isDirty = true;
    state.lastSavedTime = 99;
    state.transport.playing = true;
    ContentState clip;
    clip.id = 1;
    clip.selectedNoteIndices = {0};
    // The clip goes into the map without being listed by a track, so finding it again below also
    // relies on the reader giving unlisted clips to their track.
    state.contents[clip.id] = clip;

    const auto written = appStateToVar (state);
    // The whole set of keys is compared, so a new top-level key makes this fail until it is added
    // to the list.
    EXPECT_EQ (keysOf (written),
               keyList ({"version", "appVersion", "automationValueSpace", "projectTitle", "comment", "author", "genre",
                         "global", "nextContentId", "nextTrackId", "tracks", "contents", "controllerMappings"}));
    EXPECT_EQ ((int)written["version"], 1);

    const auto read = appStateFromVar (written);
    EXPECT_TRUE (read.filePath.isEmpty());
    EXPECT_FALSE (read.isDirty);
    EXPECT_EQ (read.lastSavedTime, 0);
    EXPECT_FALSE (read.transport.playing);
    // at() throws when the clip is missing, which gtest reports as a failure, so a lost clip
    // cannot pass for one with an empty selection.
    EXPECT_TRUE (read.contents.at (1).selectedNoteIndices.empty());
    EXPECT_EQ (read.editorView.gridSnapBeats, -1.0);
}

// Pins which keys an untouched project writes. Empty tempo, meter, marker and harmony lists are
// left out, yet the empty master lanes and effects are written; likewise loopEndBeat is written at
// -1 although songEndBeat is not.
TEST (ProjectJson, DefaultProjectPartKeys)
{
    const auto written = projectStateToVar (ProjectState{});

    // masterCollapsed is true in a new project and written; masterHeight 45
    // and songEndBeat -1 are left out and come back from the defaults.
    EXPECT_EQ (keysOf (written), keyList ({"bpm",
                                           "beatsPerBar",
                                           "beatUnit",
                                           "scaleRoot",
                                           "scaleType",
                                           "masterVolume",
                                           "masterPan",
                                           "tuningFrequency",
                                           "isLoopingEnabled",
                                           "loopStartBeat",
                                           "loopEndBeat",
                                           "metronomeEnabled",
                                           "metronomeVolume",
                                           "metronomeAccentEnabled",
                                           "automationMode",
                                           "lastPluginScanTime",
                                           "beatsColorScheme",
                                           "beatsCellWidth",
                                           "beatsMaxVoices",
                                           "masterMixerCollapsed",
                                           "masterCollapsed",
                                           "trackTypeFilter",
                                           "mixerTrackTypeFilter",
                                           "masterAutomationLanes",
                                           "masterEffects"}));

    // Shows that each key left out has the same default in the reader as in a new project.
    EXPECT_TRUE (projectStateFromVar (written) == ProjectState{});
}

// Each row gives a fragment of the "global" object and a check on what it reads as, covering
// ranges, older keys, wrong types and defaults.
TEST (ProjectJson, ProjectPartReaderCases)
{
    struct Case
    {
        const char* json;
        std::function<bool (const ProjectState&)> check;
    };

    // Most numbers are held to the nearest end of their range: masterHeight 10 becomes 45 and 1000
    // becomes 400, scaleRoot 15 becomes 11, automationMode 9 becomes 3. masterLayout differs: 4 is
    // kept, but 7 falls back to 0. The key recordAutomationEnabled counts only when automationMode
    // is absent, with true read as mode 2 and false as 0.
    const Case cases[] = {
        {R"({"masterHeight": 10})", [] (const ProjectState& p) { return p.masterHeight == 45; }},
        {R"({"masterHeight": 1000})", [] (const ProjectState& p) { return p.masterHeight == 400; }},
        {R"({"scaleRoot": 15, "scaleType": -1, "masterLayout": 7})",
         [] (const ProjectState& p) { return p.scaleRoot == 11 && p.scaleType == 0 && p.masterLayout == 0; }},
        {R"({"masterLayout": 4, "scaleType": 20})",
         [] (const ProjectState& p) { return p.masterLayout == 4 && p.scaleType == 12; }},
        {R"({"recordAutomationEnabled": true})", [] (const ProjectState& p) { return p.automationMode == 2; }},
        {R"({"recordAutomationEnabled": false})", [] (const ProjectState& p) { return p.automationMode == 0; }},
        {R"({"recordAutomationEnabled": true, "automationMode": 1})",
         [] (const ProjectState& p) { return p.automationMode == 1; }},
        {R"({"automationMode": 9})", [] (const ProjectState& p) { return p.automationMode == 3; }},
        {R"({"songStartBeat": -4, "masterPan": 3, "beatsMaxVoices": 0})",
         [] (const ProjectState& p) { return p.songStartBeat == 0.0 && p.masterPan == 1.0f && p.beatsMaxVoices == 1; }},
        {R"({"beatsMaxVoices": 12})", [] (const ProjectState& p) { return p.beatsMaxVoices == 8; }},
        {R"({"tempoPoints": {"beat": 0}, "markers": "none"})",
         [] (const ProjectState& p) { return p.tempoPoints.empty() && p.markers.empty(); }},
        {R"({})",
         [] (const ProjectState& p)
         {
             // A file without the key is not collapsed, unlike a new project.
             return !p.masterCollapsed && p.bpm == 120.0 && p.songEndBeat == -1.0 && p.loopEndBeat == -1.0 &&
                    p.metronomeAccentEnabled && p.metronomeVolume == 0.5f && p.beatsColorScheme == 2 &&
                    p.beatsCellWidth == 28 && p.trackTypeFilter == 15 && p.tuningFrequency == 440.0;
         }},
        {R"({"tempoPoints": [{"beat": 8, "bpm": -5, "curve": 4}, 3]})",
         [] (const ProjectState& p)
         {
             // Beat and bpm are the tempo map's to repair; the element that is no object is a default point.
             return p.tempoPoints.size() == 2 && p.tempoPoints[0].beat == 8.0 && p.tempoPoints[0].bpm == -5.0 &&
                    p.tempoPoints[0].curve == 1.0f && p.tempoPoints[1].bpm == 120.0;
         }},
        {R"({"meterPoints": [{"bar": -2, "numerator": 99, "denominator": 3, "color": -1}]})",
         [] (const ProjectState& p)
         {
             // Meter points are read unchanged, even a negative bar or a denominator of 3. The
             // colour is unsigned, so -1 wraps round to 0xffffffff.
             const auto& m = p.meterPoints.at (0);
             return m.bar == -2 && m.numerator == 99 && m.denominator == 3 && m.color == 0xffffffffu;
         }},
        {R"({"markers": [{"beat": -1}], "harmonyScaleEvents": [{"beat": -2, "root": 14}]})",
         [] (const ProjectState& p)
         {
             // Unlike tempo and meter points, markers and harmony events are corrected on reading:
             // beats below 0 move to 0 and root 14 is held to 11.
             return p.markers.at (0).beat == 0.0 && p.harmonyScaleEvents.at (0).beat == 0.0 &&
                    p.harmonyScaleEvents.at (0).root == 11 && p.harmonyScaleEvents.at (0).scaleId == "major";
         }},
        {R"({"harmonyChordEvents": [{"bass": -5, "inversion": -2, "root": -3}, {"beat": 8, "bass": 20}]})",
         [] (const ProjectState& p)
         {
             // A bass below 0 means no bass, so -5 becomes -1, while 20 is held to 11, the highest
             // note. The second chord starts at beat 8, so the first keeps its default length of 4
             // without being cut.
             const auto& a = p.harmonyChordEvents.at (0);
             const auto& b = p.harmonyChordEvents.at (1);
             return a.bass == -1 && a.inversion == 0 && a.root == 0 && a.length == 4.0 && a.qualityId == "maj" &&
                    b.bass == 11;
         }},
        // A shared id, an overlap and a missing id: the list is made well formed as it is read.
        {R"({"harmonyChordEvents": [{"id": 7, "beat": 0, "length": 4}, {"id": 7, "beat": 2, "length": 4},
                                    {"beat": 8, "length": 2}],
             "harmonyScaleEvents": [{"beat": 4, "scaleId": "dorian"}, {"beat": 0}]})",
         [] (const ProjectState& p)
         {
             // The first chord keeps id 7 and is cut from 4 beats to 2, since the next one starts
             // at beat 2. The repeated 7 becomes 8 and the missing id becomes 9. The scale events
             // come back in order of beat, so the dorian one at beat 4 moves to second place.
             const auto& c = p.harmonyChordEvents;
             const auto& s = p.harmonyScaleEvents;
             return c.size() == 3 && c[0].id == 7 && c[0].length == 2.0 && c[1].id == 8 && c[1].beat == 2.0 &&
                    c[2].id == 9 && c[2].beat == 8.0 && s.size() == 2 && s[0].beat == 0.0 && s[1].scaleId == "dorian";
         }},
    };

    // The JSON of the row is printed on failure, as the lambda itself yields no more than true or
    // false.
    for (const auto& c : cases)
        EXPECT_TRUE (c.check (projectStateFromVar (parseJson (c.json)))) << c.json;
}

// The stored -5 is read as "no bass", and that is written by leaving the key out rather than as
// -1. An inversion of 0 is left out in the same way.
TEST (ProjectJson, ChordWithoutBassIsWrittenWithoutTheKey)
{
    const auto project = projectStateFromVar (parseJson (R"({"harmonyChordEvents": [{"id": 3, "bass": -5}]})"));
    const auto chord = projectStateToVar (project)["harmonyChordEvents"][0];

    EXPECT_EQ (keysOf (chord), keyList ({"id", "beat", "length", "root", "qualityId"}));
}

// The same kind of table for whole documents: ids and counters, clips that share an id, lists of
// the wrong type and missing keys.
TEST (ProjectJson, DocumentReaderCases)
{
    struct Case
    {
        const char* json;
        std::function<bool (const AppState&)> check;
    };

    // A version other than 1 does not stop the reader. When two clips share an id the later one
    // wins, and a value that should be a list but is not reads as an empty list.
    const Case cases[] = {
        {R"({"version": 7, "nextTrackId": 4, "tracks": [{"trackId": 2}]})",
         [] (const AppState& s) { return s.tracks.size() == 1 && s.tracks[0].trackId == 2 && s.nextTrackId == 4; }},
        {R"({"nextTrackId": 10, "tracks": [{"trackId": 1}, {"name": "B"}, {"trackId": 2}]})",
         [] (const AppState& s) {
             // The track without an id takes 10 from the counter, which moves on to 11. It does
             // not take 3, although that is free, and the ids 1 and 2 stay as stored.
             return s.tracks.size() == 3 && s.tracks[1].trackId == 10 && s.tracks[2].trackId == 2 &&
                    s.nextTrackId == 11;
         }},
        {R"({"tracks": [{"trackId": 1, "contentIds": [4]}],
             "contents": [{"id": 4, "name": "first"}, {"id": 4, "name": "second"}]})",
         [] (const AppState& s) { return s.contents.size() == 1 && s.contents.at (4).name == "second"; }},
        {R"({"tracks": {"trackId": 1}, "contents": {"id": 2}, "controllerMappings": 3})",
         [] (const AppState& s) { return s.tracks.empty() && s.contents.empty() && s.controllerMappings.empty(); }},
        {R"({"tracks": [5, "x"]})",
         [] (const AppState& s)
         {
             // Elements that are no objects still give tracks, with ids from the counter.
             return s.tracks.size() == 2 && s.tracks[0].trackId == 1 && s.tracks[1].trackId == 2 && s.nextTrackId == 3;
         }},
        {R"({})",
         [] (const AppState& s)
         {
             // The project is compared with one read from nothing and not with ProjectState{},
             // because the two differ in masterCollapsed. A value space of 0 marks a document that
             // does not state one.
             return s.automationValueSpace == 0 && s.nextContentId == 1 && s.nextTrackId == 1 &&
                    s.project == projectStateFromVar ({}) && s.appVersion.isEmpty();
         }},
        {R"({"automationValueSpace": 1, "global": 4})",
         [] (const AppState& s) { return s.automationValueSpace == 1 && s.project.bpm == 120.0; }},
    };

    for (const auto& c : cases)
        EXPECT_TRUE (c.check (appStateFromVar (parseJson (c.json)))) << c.json;
}

// Nothing, a number, a string and an array at the top level all have to give an empty state, with
// no exception and no half-read tracks.
TEST (ProjectJson, DocumentThatIsNoObject)
{
    for (const auto& value : {juce::var(), juce::var (3), juce::var ("project"), parseJson ("[1, 2]")})
    {
        const auto state = appStateFromVar (value);
        EXPECT_EQ (state.automationValueSpace, 0);
        EXPECT_TRUE (state.tracks.empty());
        EXPECT_TRUE (state.contents.empty());
    }
}
} // namespace
