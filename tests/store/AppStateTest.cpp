#include "store/AppState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace VirodadStore;

namespace
{
juce::var makeObject (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* object = new juce::DynamicObject();

    for (const auto& [name, value] : properties)
        object->setProperty (name, value);

    return juce::var (object);
}

bool isLowerHexUuid (const juce::String& text)
{
    return text.length() == 32 && text.containsOnly ("0123456789abcdef");
}

// ---------------------------------------------------------------------------
// Defaults

TEST (StateRecordDefaults, NewTrackRoutesToMasterAndHasOwnUid)
{
    const TrackState a, b;

    ASSERT_EQ (a.effectOutputBusTargets, std::vector<juce::int64>{0});
    ASSERT_EQ (a.effectOutputBusSendLevels, std::vector<float>{1.0f});
    EXPECT_EQ (a.visibleAutomationParam, "volume");
    EXPECT_EQ (a.type, TrackState::Type::Instrument);
    EXPECT_EQ (a.audioInputChannelIndex, -1);
    EXPECT_TRUE (a.audioInputStereo);
    EXPECT_EQ (a.height, 45);
    EXPECT_EQ (a.automationSpace, -1);
    EXPECT_FLOAT_EQ (a.surroundWidthDeg, 60.0f);
    EXPECT_TRUE (isLowerHexUuid (a.trackUid)) << a.trackUid;
    EXPECT_NE (a.trackUid, b.trackUid);
}

TEST (StateRecordDefaults, NewContentIsFourBeatNotesClip)
{
    const ContentState c;

    EXPECT_EQ (c.type, ContentState::Type::Notes);
    EXPECT_DOUBLE_EQ (c.lengthBeats, 4.0);
    EXPECT_DOUBLE_EQ (c.fadeInBeats, 0.0);
    EXPECT_DOUBLE_EQ (c.fadeOutBeats, 0.0);
    EXPECT_FLOAT_EQ (c.fadeInCurveY, 0.5f);
    EXPECT_FLOAT_EQ (c.fadeOutCurveY, 0.5f);
    EXPECT_EQ (c.beatsNumSteps, 32);
    EXPECT_DOUBLE_EQ (c.sampleRate, 44100.0);
    EXPECT_FLOAT_EQ (c.sampleGain, 1.0f);
    EXPECT_TRUE (c.notesData.isVoid());
}

TEST (StateRecordDefaults, SlotColours)
{
    EXPECT_EQ (EffectSlotState().color.getARGB(), 0xff808080u);
    EXPECT_EQ (MidiEffectSlotState().color.getARGB(), 0xff55cc88u);
    EXPECT_FLOAT_EQ (EffectSlotState().mixLevel, 1.0f);
}

TEST (StateRecordDefaults, NewControllerLink)
{
    const ControllerLink link;

    EXPECT_EQ (link.linkType, "midi_cc");
    EXPECT_EQ (link.inputDevice, "Any Input");
    EXPECT_EQ (link.ccNumber, 1);
    EXPECT_EQ (link.formula, "Default(Input)");
    EXPECT_FLOAT_EQ (link.inputMax, 127.0f);
    EXPECT_FLOAT_EQ (link.outputMax, 1.0f);
    EXPECT_EQ (link.sidechainTrackIndex, -1);
    EXPECT_FLOAT_EQ (link.sidechainAttackMs, 10.0f);
    EXPECT_FLOAT_EQ (link.sidechainReleaseMs, 100.0f);
}

TEST (StateRecordDefaults, NewAppStateAndProject)
{
    const AppState s;

    EXPECT_EQ (s.automationValueSpace, 2);
    EXPECT_EQ (s.nextContentId, 1);
    EXPECT_EQ (s.nextTrackId, 1);
    EXPECT_DOUBLE_EQ (s.project.bpm, 120.0);
    EXPECT_EQ (s.project.beatsPerBar, 4);
    EXPECT_EQ (s.project.beatUnit, 4);
    EXPECT_DOUBLE_EQ (s.project.tuningFrequency, 440.0);
    EXPECT_DOUBLE_EQ (s.project.songEndBeat, -1.0);
    EXPECT_DOUBLE_EQ (s.project.loopEndBeat, -1.0);
    EXPECT_TRUE (s.project.metronomeAccentEnabled);
    EXPECT_TRUE (s.project.masterCollapsed);
    EXPECT_EQ (s.project.trackTypeFilter, 15);
    EXPECT_EQ (s.project.beatsCellWidth, 28);
    EXPECT_EQ (s.transport.previewMode, 1);
    EXPECT_DOUBLE_EQ (s.editorView.beatsPerPixel, 0.1);
    EXPECT_DOUBLE_EQ (s.editorView.gridSnapBeats, -1.0);
}

// ---------------------------------------------------------------------------
// Shared automation points

TEST (AutomationPoints, LanesWithoutPointsShareOneEmptyList)
{
    AutomationLaneState a, b;

    ASSERT_NE (a.points, nullptr);
    EXPECT_EQ (a.points, b.points);

    a.detachPoints().push_back ({1.0, 0.25f, 0.0f, 0});

    EXPECT_NE (a.points, b.points);
    EXPECT_TRUE (b.points->empty());
    EXPECT_TRUE (sharedEmptyAutomationPoints()->empty());
}

TEST (AutomationPoints, EditingACopiedStateLeavesTheOriginalUnchanged)
{
    AppState original;
    original.tracks.emplace_back();
    AutomationLaneState lane;
    lane.parameterId = "volume";
    lane.detachPoints() = {{0.0, 0.1f, 0.0f, 0}, {4.0, 0.9f, 0.0f, 0}};
    original.tracks[0].automationLanes.push_back (lane);

    AppState copy = original;
    copy.tracks[0].automationLanes[0].detachPoints()[1].value = 0.2f;

    EXPECT_FLOAT_EQ ((*original.tracks[0].automationLanes[0].points)[1].value, 0.9f);
    EXPECT_FLOAT_EQ ((*copy.tracks[0].automationLanes[0].points)[1].value, 0.2f);
    EXPECT_FALSE (original == copy);
}

TEST (AutomationPoints, SoleOwnerEditsInPlace)
{
    AutomationLaneState lane;
    lane.detachPoints().push_back ({});
    const auto* before = lane.points.get();

    lane.detachPoints().push_back ({});

    EXPECT_EQ (lane.points.get(), before);
    EXPECT_EQ (lane.points->size(), 2u);
}

TEST (AutomationPoints, NullListIsReplacedOnDetach)
{
    AutomationLaneState lane;
    lane.points = nullptr;

    lane.detachPoints().push_back ({});

    ASSERT_NE (lane.points, nullptr);
    EXPECT_EQ (lane.points->size(), 1u);
}

TEST (AutomationPoints, SharedListIsEqualWithoutComparingPoints)
{
    // A NaN point is never equal to itself, so only the shared-list shortcut can make these equal.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    AutomationLaneState a;
    a.points = makeSharedAutomationPoints ({{nan, 0.5f, 0.0f, 0}});
    AutomationLaneState shared = a;
    AutomationLaneState separate = a;
    separate.points = makeSharedAutomationPoints (*a.points);

    EXPECT_TRUE (a == shared);
    EXPECT_FALSE (a == separate);

    AutomationLaneState b, c;
    b.points = makeSharedAutomationPoints ({{1.0, 0.5f, 0.0f, 1}});
    c.points = makeSharedAutomationPoints ({{1.0, 0.5f, 0.0f, 1}});
    EXPECT_TRUE (b == c);
    c.points = makeSharedAutomationPoints ({{1.0, 0.5f, 0.0f, 2}});
    EXPECT_FALSE (b == c);
}

// ---------------------------------------------------------------------------
// Equality

// A state that holds one of everything the tolerance cases touch.
AppState makeRichState()
{
    AppState s = makeDefaultAppState (2);

    ContentState clip;
    clip.id = 7;
    clip.startBeat = 8.0;
    clip.notesData = juce::Array<juce::var>{makeObject ({{"note", 60}, {"start", 0.0}})};
    s.contents[clip.id] = clip;
    s.tracks[0].contentIds.push_back (clip.id);

    AutomationLaneState lane;
    lane.parameterId = "volume";
    lane.detachPoints().push_back ({2.0, 0.5f, 0.0f, 0});
    s.tracks[0].automationLanes.push_back (lane);
    s.tracks[0].effects.push_back ({});
    s.tracks[0].effectOutputBusSendLevels = {0.5f};

    s.project.markers.push_back ({4.0, "Verse", {}, 0});
    s.project.harmonyChordEvents.push_back ({1, 0.0, 4.0, 0, "maj", -1, 0});
    s.project.harmonyScaleEvents.push_back ({0.0, 0, "major"});

    ControllerMapping mapping;
    mapping.targetControlId = "master/volume";
    mapping.links.emplace_back();
    s.controllerMappings.push_back (mapping);

    s.editorView.clipboardContents.push_back (clip);
    return s;
}

struct ToleranceCase
{
    const char* field;
    std::function<void (AppState&, double)> shift;
};

class EqualityTolerance : public ::testing::TestWithParam<ToleranceCase>
{
};

TEST_P (EqualityTolerance, SmallShiftIsEqualLargerShiftIsNot)
{
    const auto base = makeRichState();
    ASSERT_TRUE (base == base);

    auto nearby = base;
    GetParam().shift (nearby, 0.00005);
    EXPECT_TRUE (nearby == base) << GetParam().field << " shifted by 0.00005";

    auto far = base;
    GetParam().shift (far, 0.0002);
    EXPECT_FALSE (far == base) << GetParam().field << " shifted by 0.0002";
}

INSTANTIATE_TEST_SUITE_P (
    FloatFields, EqualityTolerance,
    ::testing::Values (
        ToleranceCase{"project.bpm", [] (AppState& s, double d) { s.project.bpm += d; }},
        ToleranceCase{"project.masterVolume", [] (AppState& s, double d) { s.project.masterVolume += (float)d; }},
        ToleranceCase{"project.loopEndBeat", [] (AppState& s, double d) { s.project.loopEndBeat += d; }},
        ToleranceCase{"marker.beat", [] (AppState& s, double d) { s.project.markers[0].beat += d; }},
        ToleranceCase{"chord.length", [] (AppState& s, double d) { s.project.harmonyChordEvents[0].length += d; }},
        ToleranceCase{"scale.beat", [] (AppState& s, double d) { s.project.harmonyScaleEvents[0].beat += d; }},
        ToleranceCase{"track.volume", [] (AppState& s, double d) { s.tracks[0].volume += (float)d; }},
        ToleranceCase{"track.surroundWidthDeg",
                      [] (AppState& s, double d) { s.tracks[1].surroundWidthDeg += (float)d; }},
        ToleranceCase{"track.freezeLengthSeconds",
                      [] (AppState& s, double d) { s.tracks[0].freezeLengthSeconds += d; }},
        ToleranceCase{"slot.mixLevel", [] (AppState& s, double d) { s.tracks[0].effects[0].mixLevel -= (float)d; }},
        ToleranceCase{"point.value", [] (AppState& s, double d)
                      { s.tracks[0].automationLanes[0].detachPoints()[0].value += (float)d; }},
        ToleranceCase{"point.beatPosition", [] (AppState& s, double d)
                      { s.tracks[0].automationLanes[0].detachPoints()[0].beatPosition += d; }},
        ToleranceCase{"clip.startBeat", [] (AppState& s, double d) { s.contents[7].startBeat += d; }},
        ToleranceCase{"clip.fadeInCurveY", [] (AppState& s, double d) { s.contents[7].fadeInCurveY += (float)d; }},
        ToleranceCase{"link.strength",
                      [] (AppState& s, double d) { s.controllerMappings[0].links[0].strength -= (float)d; }},
        ToleranceCase{"transport.positionBeats", [] (AppState& s, double d) { s.transport.positionBeats += d; }},
        ToleranceCase{"editorView.gridSnapBeats", [] (AppState& s, double d) { s.editorView.gridSnapBeats += d; }},
        ToleranceCase{"clipboard.lengthBeats",
                      [] (AppState& s, double d) { s.editorView.clipboardContents[0].lengthBeats += d; }}));

struct ExactCase
{
    const char* field;
    std::function<void (AppState&)> change;
};

class EqualityExact : public ::testing::TestWithParam<ExactCase>
{
};

TEST_P (EqualityExact, AnyChangeMakesStatesDiffer)
{
    const auto base = makeRichState();
    auto changed = base;
    GetParam().change (changed);
    EXPECT_FALSE (changed == base) << GetParam().field;
}

INSTANTIATE_TEST_SUITE_P (
    ExactFields, EqualityExact,
    ::testing::Values (
        ExactCase{"track send level by 0.00001",
                  [] (AppState& s) { s.tracks[0].effectOutputBusSendLevels[0] = 0.50001f; }},
        ExactCase{"track id", [] (AppState& s) { s.tracks[1].trackId = 99; }},
        ExactCase{"track uid", [] (AppState& s) { s.tracks[1].trackUid = "x"; }},
        ExactCase{"track name", [] (AppState& s) { s.tracks[0].name = "Track 1 "; }},
        ExactCase{"track mute", [] (AppState& s) { s.tracks[0].mute = true; }},
        ExactCase{"track type", [] (AppState& s) { s.tracks[0].type = TrackState::Type::Bus; }},
        ExactCase{"track aux targets", [] (AppState& s) { s.tracks[0].instrumentAuxOutputTargets = {{2}}; }},
        ExactCase{"track state var",
                  [] (AppState& s) {
                      s.tracks[0].beatsEngineState = makeObject ({{"kit", "a"}});
                  }},
        ExactCase{"slot colour", [] (AppState& s) { s.tracks[0].effects[0].color = juce::Colour (0xff808081); }},
        ExactCase{"lane parameter", [] (AppState& s) { s.tracks[0].automationLanes[0].parameterId = "pan"; }},
        ExactCase{"point shape", [] (AppState& s) { s.tracks[0].automationLanes[0].detachPoints()[0].shape = 1; }},
        ExactCase{"extra track", [] (AppState& s) { s.tracks.emplace_back (s.tracks[1]); }},
        ExactCase{"clip note data",
                  [] (AppState& s) {
                      s.contents[7].notesData = juce::Array<juce::var>{makeObject ({{"note", 61}, {"start", 0.0}})};
                  }},
        ExactCase{"clip source", [] (AppState& s) { s.contents[7].sourceContentId = 8; }},
        ExactCase{"clip under other key",
                  [] (AppState& s)
                  {
                      s.contents[8] = s.contents[7];
                      s.contents.erase (7);
                  }},
        ExactCase{"clip selected notes", [] (AppState& s) { s.contents[7].selectedNoteIndices = {0}; }},
        ExactCase{"chord quality", [] (AppState& s) { s.project.harmonyChordEvents[0].qualityId = "min"; }},
        ExactCase{"tempo point added", [] (AppState& s) { s.project.tempoPoints.push_back ({}); }},
        ExactCase{"link formula", [] (AppState& s) { s.controllerMappings[0].links[0].formula = "Input"; }},
        ExactCase{"selection", [] (AppState& s) { s.editorView.selectedTrackIndices = {1}; }},
        ExactCase{"preview mode", [] (AppState& s) { s.transport.previewMode = 2; }},
        ExactCase{"dirty flag", [] (AppState& s) { s.isDirty = true; }},
        ExactCase{"file path", [] (AppState& s) { s.filePath = "/tmp/a.kelv"; }},
        ExactCase{"next content id", [] (AppState& s) { s.nextContentId = 9; }}));

TEST (Equality, AutomationValueSpaceTakesNoPart)
{
    const auto base = makeRichState();
    auto other = base;
    other.automationValueSpace = 1;
    EXPECT_TRUE (other == base);
}

TEST (Equality, ContentWithSourceZeroEqualsContentNamingItself)
{
    ContentState a;
    a.id = 12;
    auto b = a;
    b.sourceContentId = 12;
    EXPECT_TRUE (a == b);

    b.sourceContentId = 13;
    EXPECT_FALSE (a == b);
}

TEST (Equality, DeviceStatePropertyOrderMatters)
{
    EffectSlotState a, b;
    a.internalState = makeObject ({{"gain", 0.5}, {"mix", 1.0}});
    b.internalState = makeObject ({{"mix", 1.0}, {"gain", 0.5}});
    EXPECT_FALSE (a == b);

    b.internalState = makeObject ({{"gain", 0.5}, {"mix", 1.0}});
    EXPECT_TRUE (a == b);

    MidiEffectSlotState m, n;
    m.state = makeObject ({{"rate", 4}});
    n.state = makeObject ({{"rate", 8}});
    EXPECT_FALSE (m == n);
}

TEST (Equality, NotANumberIsNeverNear)
{
    AppState a;
    a.project.bpm = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE (a == a);
}

// ---------------------------------------------------------------------------
// Look-ups and derived values

TEST (ResolvedOutputTargets, SkipsUnsetEntriesAndDefaultsMissingLevels)
{
    TrackState t;
    t.effectOutputBusTargets = {5, -1, 0};
    t.effectOutputBusSendLevels = {0.3f};

    const auto targets = t.resolvedOutputTargets();
    ASSERT_EQ (targets.size(), 2u);
    EXPECT_EQ (targets[0].targetTrackId, 5);
    EXPECT_FLOAT_EQ (targets[0].level, 0.3f);
    EXPECT_EQ (targets[1].targetTrackId, 0);
    EXPECT_FLOAT_EQ (targets[1].level, 1.0f);
}

TEST (ResolvedOutputTargets, EmptyListGoesToMasterAllUnsetGoesNowhere)
{
    TrackState t;
    t.effectOutputBusTargets.clear();
    t.effectOutputBusSendLevels.clear();
    const auto master = t.resolvedOutputTargets();
    ASSERT_EQ (master.size(), 1u);
    EXPECT_EQ (master[0].targetTrackId, 0);
    EXPECT_FLOAT_EQ (master[0].level, 1.0f);

    t.effectOutputBusTargets = {-1, -1};
    EXPECT_TRUE (t.resolvedOutputTargets().empty());

    // Levels pass through unclamped.
    t.effectOutputBusTargets = {3};
    t.effectOutputBusSendLevels = {1.5f};
    EXPECT_FLOAT_EQ (t.resolvedOutputTargets()[0].level, 1.5f);
}

TEST (MakeDefaultAppState, NoTracks)
{
    for (const int count : {0, -3})
    {
        const auto s = makeDefaultAppState (count);
        EXPECT_TRUE (s.tracks.empty());
        EXPECT_EQ (s.nextTrackId, 1);
        EXPECT_DOUBLE_EQ (s.editorView.gridSnapBeats, -1.0);
    }
}

TEST (MakeDefaultAppState, FourteenTracks)
{
    const auto s = makeDefaultAppState (14);

    ASSERT_EQ (s.tracks.size(), 14u);
    EXPECT_EQ (s.nextTrackId, 15);

    for (int i = 0; i < 14; ++i)
    {
        const auto& t = s.tracks[(size_t)i];
        EXPECT_EQ (t.name, "Track " + juce::String (i + 1));
        EXPECT_EQ (t.trackId, i + 1);
        EXPECT_EQ (t.index, i);
        EXPECT_EQ (t.armed, i == 0);
        EXPECT_EQ (t.type, TrackState::Type::Instrument);
    }

    EXPECT_EQ (s.tracks[11].colorIndex, 11);
    EXPECT_EQ (s.tracks[12].colorIndex, 0);
    EXPECT_EQ (s.tracks[13].colorIndex, 1);
    EXPECT_NE (s.tracks[0].trackUid, s.tracks[1].trackUid);
}

TEST (AppStateLookups, FindTrackIndex)
{
    auto s = makeDefaultAppState (3);
    s.tracks[2].trackId = s.tracks[1].trackId;

    EXPECT_EQ (s.findTrackIndex (s.tracks[1].trackId), 1);
    EXPECT_EQ (s.findTrackIndex (1), 0);
    EXPECT_EQ (s.findTrackIndex (42), -1);
}

TEST (AppStateLookups, FindContentAndTrackContents)
{
    auto s = makeDefaultAppState (2);
    for (const juce::int64 id : {3, 1})
    {
        ContentState c;
        c.id = id;
        s.contents[id] = c;
    }
    s.tracks[0].contentIds = {3, 99, 1};

    ASSERT_NE (s.findContent (3), nullptr);
    EXPECT_EQ (s.findContent (3)->id, 3);
    EXPECT_EQ (s.findContent (99), nullptr);
    EXPECT_EQ (s.contents.size(), 2u); // look-ups never insert

    const auto clips = s.trackContents (0);
    ASSERT_EQ (clips.size(), 2u);
    EXPECT_EQ (clips[0]->id, 3);
    EXPECT_EQ (clips[1]->id, 1);
    EXPECT_TRUE (s.trackContents (1).empty());
    EXPECT_TRUE (s.trackContents (-1).empty());
    EXPECT_TRUE (s.trackContents (2).empty());
}

TEST (AppStateLookups, ProjectLengthBeats)
{
    AppState s;
    EXPECT_DOUBLE_EQ (s.projectLengthBeats(), 0.0);

    ContentState early;
    early.id = 1;
    early.startBeat = -2.0;
    early.lengthBeats = 1.0;
    s.contents[1] = early;
    EXPECT_DOUBLE_EQ (s.projectLengthBeats(), 0.0);

    ContentState late;
    late.id = 2;
    late.startBeat = 10.0;
    late.lengthBeats = 6.0;
    s.contents[2] = late;
    ContentState middle;
    middle.id = 3;
    middle.startBeat = 12.0;
    middle.lengthBeats = 1.0;
    s.contents[3] = middle;
    EXPECT_DOUBLE_EQ (s.projectLengthBeats(), 16.0);
}

TEST (AppStateLookups, CollapsedSummaries)
{
    AppState s;
    s.project.masterCollapsed = true;
    s.project.masterMixerCollapsed = true;
    EXPECT_FALSE (s.allTracksCollapsed()); // needs at least one track
    EXPECT_TRUE (s.allMixerStripsCollapsed());

    s = makeDefaultAppState (2);
    s.project.masterMixerCollapsed = true;
    for (auto& t : s.tracks)
        t.collapsed = t.mixerCollapsed = true;
    EXPECT_TRUE (s.allTracksCollapsed());
    EXPECT_TRUE (s.allMixerStripsCollapsed());

    s.tracks[1].mixerCollapsed = false;
    s.project.masterCollapsed = false;
    EXPECT_FALSE (s.allMixerStripsCollapsed());
    EXPECT_FALSE (s.allTracksCollapsed());
}

TEST (ProjectMaps, TempoMapFromBpmOrPoints)
{
    ProjectState p;
    p.bpm = 90.0;
    EXPECT_DOUBLE_EQ (p.buildTempoMap().initialTempo(), 90.0);
    EXPECT_NEAR (p.buildTempoMap().beatToSeconds (3.0), 2.0, 1e-9);

    Virodad::TempoPoint later;
    later.beat = 8.0;
    later.bpm = 150.0;
    p.tempoPoints = {later};
    const auto map = p.buildTempoMap();

    // The map repairs its own copy; the project keeps what it holds.
    ASSERT_EQ (map.getPoints().size(), 2u);
    EXPECT_DOUBLE_EQ (map.getPoints()[0].beat, 0.0);
    EXPECT_DOUBLE_EQ (map.initialTempo(), 150.0);
    ASSERT_EQ (p.tempoPoints.size(), 1u);
    EXPECT_DOUBLE_EQ (p.tempoPoints[0].beat, 8.0);
}

TEST (ProjectMaps, MeterMapFromSignatureOrPoints)
{
    ProjectState p;
    p.beatsPerBar = 3;
    p.beatUnit = 8;
    const auto plain = p.buildMeterMap().meterAtBar (5);
    EXPECT_EQ (plain.numerator, 3);
    EXPECT_EQ (plain.denominator, 8);

    Virodad::MeterPoint odd;
    odd.bar = 2;
    odd.numerator = 7;
    odd.denominator = 5;
    p.meterPoints = {odd};
    const auto map = p.buildMeterMap();

    ASSERT_FALSE (map.getPoints().empty());
    EXPECT_EQ (map.getPoints().front().bar, 0);
    EXPECT_EQ (map.meterAtBar (3).numerator, 7);
    EXPECT_EQ (map.meterAtBar (3).denominator, 4);
    EXPECT_EQ (p.meterPoints[0].denominator, 5);
}
} // namespace
