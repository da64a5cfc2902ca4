/*
 * Checks how tracks, effect slots and MIDI effect slots are turned into JSON and read back. Writer
 * tests compare the exact key order, or look for a key that should be present or left out. Reader
 * tests feed in short JSON literals and look at single fields, covering clamping, defaults and
 * older key names. Round-trip tests send a filled struct through JSON text and compare the whole
 * struct. The key-order and round-trip tests for tracks share one busy track and one list of basic
 * keys, so a new track field usually touches both.
 */
#include "JsonTestHelpers.h"

#include "store/json/TrackJson.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;

// Runs the reader alone, so a test can feed it input the writer would not produce, such as a
// missing key or a width of 300.
TrackState readTrack (const char* json)
{
    return trackStateFromVar (parseJson (json));
}

AutomationLaneState lane (const char* parameterId, bool enabled)
{
    AutomationLaneState result;
    result.parameterId = parameterId;
    result.enabled = enabled;
    return result;
}

// Fills the optional fields so that the writer has a reason to emit its optional keys. The values
// must also lie inside the reader's ranges, because a clamped value would come back changed and
// break the round-trip comparison.
TrackState makeBusyTrack()
{
    TrackState track;
    track.trackId = 12;
    track.index = 2;
    track.type = TrackState::Type::Drums;
    track.name = "Drums";
    track.volume = 0.8f;
    track.pan = -0.25f;
    track.mute = true;
    track.armed = true;
    track.audioInputChannelIndex = 3;
    track.audioInputStereo = false;
    track.audioInputGainDb = -6.0f;
    track.midiFilters = {{"Keys", 2}, {"Pads", 0}};
    track.colorIndex = 5;
    track.customColor = "ff112233";
    track.instrumentPluginPath = "/plugins/drums.vst3";
    track.instrumentPluginUniqueId = 77;
    track.instrumentPluginStateBase64 = "AAAA";
    track.internalInstrumentState = parseJson (R"({"gain": 0.5})");
    track.instrumentModulatorSlots = parseJson (R"([{"kind": "lfo"}])");
    // This is the current kit name. An older name such as "TR-808" is renamed on reading, so it
    // would not compare equal after a round trip.
    track.beatsKitName = "808 kit";
    track.beatsEngineState = parseJson (R"({"kitName": "808 kit"})");

    MidiEffectSlotState arp;
    arp.uid = "0123456789abcdef0123456789abcdef";
    arp.internalPluginId = "midi_arpeggiator";
    arp.name = "Arp";
    track.midiEffects = {arp};

    EffectSlotState eq;
    // The slot reader replaces an empty uid with a fresh one, so a fixed uid is needed for the
    // slot to come back equal.
    eq.uid = "fedcba9876543210fedcba9876543210";
    eq.isInternal = true;
    eq.internalPluginId = "eqcurve3";
    eq.name = "EQ";
    eq.color = juce::Colour (0xff102030);
    eq.sidechainSourceTrackId = 4;
    eq.sidechainInputName = "Kick";
    track.effects = {eq};

    track.height = 120;
    track.automationSpace = 30;
    track.automationLanes = {lane ("volume", true), lane ("pan", false)};
    track.automationLanesInHeight = 1;
    // Targets and levels pair up by position: target 0 gets 1.0 and target 9 gets 0.5. Both lists
    // need the same length here, because the reader pads or cuts the levels to match the targets.
    track.effectOutputBusTargets = {0, 9};
    track.effectOutputBusSendLevels = {1.0f, 0.5f};
    track.effectChainOutputGainDb = 3.0f;
    track.midiPlaybackOffsetMs = -20;
    track.frozen = true;
    track.freezeFilePath = "/freeze/12.wav";
    track.freezeSampleRate = 48000.0;
    track.freezeLengthSeconds = 12.5;
    // Too large for 32 bits, so the round trip fails if the signature is narrowed on the way.
    track.freezeSignature = 123456789012345;
    // The position in the outer list is the output's index. The empty list in the middle must
    // survive, or the targets {4, 5} would move from output 2 to output 1.
    track.instrumentAuxOutputTargets = {{3}, {}, {4, 5}};
    track.instrumentSidechainSourceTrackId = 6;
    track.instrumentSidechainInputName = "Bass";
    // One degree off the default of 60. That is enough to bring in the whole surround group,
    // although the other three values are left at their defaults.
    track.surroundWidthDeg = 61.0f;
    track.contentIds = {100, 101};
    track.automationVisible = true;
    track.visibleAutomationParam = "pan";
    return track;
}

// The keys every track writes, in order.
juce::StringArray alwaysWrittenTrackKeys()
{
    // Tests for optional keys take this list and insert into their own copy. A key belongs here
    // even when its value can be void: midiFilters is written for a track that has no filters. A
    // key newly written for plain tracks must be added at the same position as in the writer.
    return keyList ({"trackId",
                     "index",
                     "type",
                     "name",
                     "trackUid",
                     "volume",
                     "pan",
                     "mute",
                     "solo",
                     "armed",
                     "monitor",
                     "effectChainBypassed",
                     "audioInputChannelIndex",
                     "audioInputStereo",
                     "audioInputGainDb",
                     "midiFilters",
                     "colorIndex",
                     "iconFileName",
                     "instrumentPluginPath",
                     "internalInstrumentId",
                     "internalInstrumentState",
                     "instrumentModulatorsPanelOpen",
                     "beatsKitName",
                     "beatsEngineState",
                     "midiEffects",
                     "effects",
                     "collapsed",
                     "mixerCollapsed",
                     "height",
                     "effectOutputBusTargets",
                     "effectOutputBusSendLevels",
                     "effectChainOutputGainDb",
                     "instrumentOutputGainDb",
                     "instrumentOutputPan",
                     "delayOffsetSamples",
                     "contentIds",
                     "automationLanes",
                     "automationVisible",
                     "visibleAutomationParam"});
}

TEST (TrackJson, PlainTrackKeysInOrder)
{
    TrackState track;
    track.trackId = 1;

    // The string arrays are compared element by element, so a key that moved fails just like a
    // missing one.
    EXPECT_EQ (keysOf (trackStateToVar (track)), alwaysWrittenTrackKeys());
}

TEST (TrackJson, BusyTrackKeysInOrder)
{
    auto expected = alwaysWrittenTrackKeys();
    // Each call names a basic key and puts the optional keys right behind it. The 39 basic keys
    // grow by 1, 2, 1, 2 and 13 to 58. The anchors are basic keys themselves, so the calls do not
    // depend on each other's order.
    insertKeysAfter (expected, "colorIndex", {"customColor"});
    insertKeysAfter (expected, "instrumentPluginPath", {"instrumentPluginUniqueId", "instrumentPluginStateBase64"});
    insertKeysAfter (expected, "internalInstrumentState", {"instrumentModulatorSlots"});
    insertKeysAfter (expected, "height", {"automationSpace", "automationLanesInHeight"});
    insertKeysAfter (expected, "delayOffsetSamples",
                     {"midiPlaybackOffsetMs", "frozen", "freezeFilePath", "freezeSampleRate", "freezeLengthSeconds",
                      "freezeSignature", "instrumentAuxOutputTargets", "instrumentSidechainSourceTrackId",
                      "instrumentSidechainInputName", "surroundAzimuthDeg", "surroundElevationDeg", "surroundWidthDeg",
                      "surroundLfeSend"});

    EXPECT_EQ (keysOf (trackStateToVar (makeBusyTrack())), expected);
}

TEST (TrackJson, BusyTrackSurvivesWriteAndRead)
{
    const auto track = makeBusyTrack();
    // Goes through text instead of handing the var straight to the reader. Numbers such as 0.8f
    // must then survive being printed and parsed, and nested values such as
    // internalInstrumentState come back as new objects, so equality cannot rest on a shared
    // pointer.
    const auto read = trackStateFromVar (juce::JSON::parse (juce::JSON::toString (trackStateToVar (track))));

    EXPECT_TRUE (read == track);
}

TEST (TrackJson, TypeFromNumberOrOlderText)
{
    struct Case
    {
        const char* json;
        TrackState::Type type;
    };

    // Text and numbers are both accepted. Numbers outside the known types do not fail: 7 reads as
    // Bus, and -2 reads as Instrument, which is also the result when the key is missing.
    const Case cases[] = {
        {R"({"type": "sample"})", TrackState::Type::Audio}, {R"({"type": "beats"})", TrackState::Type::Drums},
        {R"({"type": "bus"})", TrackState::Type::Bus},      {R"({"type": "synth"})", TrackState::Type::Instrument},
        {R"({"type": 7})", TrackState::Type::Bus},          {R"({"type": -2})", TrackState::Type::Instrument},
        {R"({"type": 1})", TrackState::Type::Audio},        {R"({})", TrackState::Type::Instrument},
    };

    for (const auto& c : cases)
        EXPECT_EQ (readTrack (c.json).type, c.type) << c.json;
}

TEST (TrackJson, ReaderClampsAndDefaults)
{
    struct Case
    {
        const char* json;
        // A predicate instead of an expected value lets each row look at different fields, and
        // several at once. Exact float comparison works here because the expected limits and
        // defaults have exact float values.
        std::function<bool (const TrackState&)> check;
    };

    // Values out of range move to the nearest limit: a width of 300 becomes 180, a delay of 200000
    // becomes 96000, and a playback offset of -900 becomes -500. For automationSpace the lower
    // limit is -1, which is also its default, so -9 reads as if it were not set. The frozen flag
    // counts only together with a freeze file path; without one the track reads as not frozen.
    const Case cases[] = {
        {R"({"surroundWidthDeg": 300})", [] (const TrackState& t) { return t.surroundWidthDeg == 180.0f; }},
        {R"({"surroundAzimuthDeg": -500, "surroundElevationDeg": 95, "surroundLfeSend": 2})", [] (const TrackState& t)
         { return t.surroundAzimuthDeg == -180.0f && t.surroundElevationDeg == 90.0f && t.surroundLfeSend == 1.0f; }},
        {R"({"delayOffsetSamples": 200000})", [] (const TrackState& t) { return t.delayOffsetSamples == 96000; }},
        {R"({"delayOffsetSamples": -5})", [] (const TrackState& t) { return t.delayOffsetSamples == 0; }},
        {R"({"midiPlaybackOffsetMs": -900})", [] (const TrackState& t) { return t.midiPlaybackOffsetMs == -500; }},
        {R"({"audioInputGainDb": 50, "effectChainOutputGainDb": -300})",
         [] (const TrackState& t) { return t.audioInputGainDb == 20.0f && t.effectChainOutputGainDb == -100.0f; }},
        {R"({"instrumentOutputGainDb": -90, "instrumentOutputPan": 3})",
         [] (const TrackState& t) { return t.instrumentOutputGainDb == -60.0f && t.instrumentOutputPan == 1.0f; }},
        {R"({"index": -3, "automationSpace": -9})",
         [] (const TrackState& t) { return t.index == 0 && t.automationSpace == -1; }},
        {R"({"frozen": true})", [] (const TrackState& t) { return !t.frozen; }},
        {R"({"frozen": true, "freezeFilePath": "/f.wav"})", [] (const TrackState& t) { return t.frozen; }},
        {R"({})",
         [] (const TrackState& t)
         {
             // An empty object still gives a usable track: full volume, stereo input, and one
             // output target 0 at level 1.0. The uid is made up on reading, so the test can check
             // its length but not its value.
             return t.trackId == 0 && t.volume == 1.0f && t.audioInputChannelIndex == -1 && t.audioInputStereo &&
                    t.height == 45 && t.automationSpace == -1 && t.surroundWidthDeg == 60.0f &&
                    t.visibleAutomationParam == "volume" && t.internalInstrumentState.isVoid() &&
                    t.effectOutputBusTargets == std::vector<juce::int64>{0} &&
                    t.effectOutputBusSendLevels == std::vector<float>{1.0f} && t.trackUid.length() == 32;
         }},
        {R"({"contentIds": [4, "5", 6.0]})",
         [] (const TrackState& t) {
             // Ids may be stored as integers, as text or as floating-point numbers; all three
             // forms end up as 64-bit integers.
             return t.contentIds == std::vector<juce::int64>{4, 5, 6};
         }},
        {R"({"instrumentAuxOutputTargets": [[1, 2], 3, []]})",
         [] (const TrackState& t) {
             // The entry 3 is not a list, so it reads as an empty list and is not dropped. That
             // keeps the entries after it at their own output index.
             return t.instrumentAuxOutputTargets == std::vector<std::vector<juce::int64>>{{1, 2}, {}, {}};
         }},
    };

    for (const auto& c : cases)
        EXPECT_TRUE (c.check (readTrack (c.json))) << c.json;
}

TEST (TrackJson, MidiFiltersAndOlderInputKeys)
{
    // The older format had one channel for the whole device list, so the reader copies it to each
    // name: Keys gets 3 and Pads gets 3.
    const auto older = readTrack (R"({"midiInputDeviceNames": ["Keys", "Pads"], "midiInputChannel": 3})");
    const std::vector<MidiDeviceFilter> expectedOlder{{"Keys", 3}, {"Pads", 3}};
    EXPECT_EQ (older.midiFilters, expectedOlder);

    // A still simpler older form names a single device. Its channel is limited too, so 40 becomes
    // 16.
    const auto single = readTrack (R"({"midiInputDeviceName": "Keys", "midiInputChannel": 40})");
    const std::vector<MidiDeviceFilter> expectedSingle{{"Keys", 16}};
    EXPECT_EQ (single.midiFilters, expectedSingle);

    // A filter without a device name is dropped, not kept as an entry with an empty name.
    EXPECT_TRUE (readTrack (R"({"midiFilters": [{"name": "", "channel": 2}]})").midiFilters.empty());

    // The current key wins over the older ones.
    const auto both = readTrack (R"({"midiFilters": [{"name": "A", "channel": -4}], "midiInputDeviceName": "B"})");
    // Device B from the older key is ignored, and channel -4 is raised to 0, the lowest value.
    const std::vector<MidiDeviceFilter> expectedBoth{{"A", 0}};
    EXPECT_EQ (both.midiFilters, expectedBoth);

    const auto written = trackStateToVar (TrackState{});
    // The key has to be checked first. Indexing a var with a key it lacks also yields a void
    // value, so isVoid alone could not tell a key written as null from a missing one.
    ASSERT_TRUE (hasKey (written, "midiFilters"));
    EXPECT_TRUE (written["midiFilters"].isVoid());
    EXPECT_TRUE (trackStateFromVar (juce::JSON::parse (juce::JSON::toString (written))).midiFilters.empty());
}

TEST (TrackJson, OutputRouting)
{
    // An empty target list does not mean silence: it falls back to target 0 at level 1.0, the same
    // as when the key is missing.
    const auto empty = readTrack (R"({"effectOutputBusTargets": []})");
    EXPECT_EQ (empty.effectOutputBusTargets, std::vector<juce::int64>{0});
    EXPECT_EQ (empty.effectOutputBusSendLevels, std::vector<float>{1.0f});

    // Two targets with one level: the missing second level is filled with 1.0, giving 0.2 and 1.0.
    const auto padded = readTrack (R"({"effectOutputBusTargets": [4, 7], "effectOutputBusSendLevels": [0.2]})");
    EXPECT_EQ (padded.effectOutputBusTargets, (std::vector<juce::int64>{4, 7}));
    EXPECT_EQ (padded.effectOutputBusSendLevels, (std::vector<float>{0.2f, 1.0f}));

    // One target with two levels: 1.7 is limited to 1.0, and the surplus 0.3 is cut off.
    const auto cut = readTrack (R"({"effectOutputBusTargets": [4], "effectOutputBusSendLevels": [1.7, 0.3]})");
    EXPECT_EQ (cut.effectOutputBusSendLevels, std::vector<float>{1.0f});

    // The writer gives every target a level.
    TrackState track;
    track.effectOutputBusTargets = {3, 5, 8};
    // One level for three targets, and above the limit as well. The writer lowers 2.0 to 1.0 for
    // the first target and fills in 1.0 for the others, so levels are already paired and in range
    // before a reader sees them.
    track.effectOutputBusSendLevels = {2.0f};
    const auto levels = trackStateToVar (track)["effectOutputBusSendLevels"];
    ASSERT_EQ (levels.size(), 3);
    EXPECT_EQ ((double)levels[0], 1.0);
    EXPECT_EQ ((double)levels[2], 1.0);
}

TEST (TrackJson, LanesInHeight)
{
    // Without a stored number the reader counts the enabled lanes. A lane that does not mention
    // enabled counts as enabled, so the first and the third lane make 2.
    const auto counted = readTrack (R"({"automationLanes": [{"enabled": true}, {"enabled": false}, {}]})");
    EXPECT_EQ (counted.automationLanesInHeight, 2);

    TrackState track;
    track.automationLanes = {lane ("volume", true)};
    // Zero has to be written here. If the key were left out, the reader would count the enabled
    // lane and return 1 instead of 0.
    track.automationLanesInHeight = 0;
    const auto written = trackStateToVar (track);
    ASSERT_TRUE (hasKey (written, "automationLanesInHeight"));
    EXPECT_EQ (trackStateFromVar (written).automationLanesInHeight, 0);

    // With no enabled lane the reader's own count is already 0, so leaving the key out loses
    // nothing.
    track.automationLanes = {lane ("volume", false)};
    EXPECT_FALSE (hasKey (trackStateToVar (track), "automationLanesInHeight"));

    EXPECT_EQ (readTrack (R"({"automationLanesInHeight": -3})").automationLanesInHeight, 0);
}

TEST (TrackJson, GroupsWrittenTogether)
{
    TrackState track;
    // These are the neutral values of the group, set by hand so that the test states them. At
    // these values no surround key is needed.
    track.surroundAzimuthDeg = 0.0f;
    track.surroundElevationDeg = 0.0f;
    track.surroundWidthDeg = 60.0f;
    track.surroundLfeSend = 0.0f;
    EXPECT_FALSE (hasKey (trackStateToVar (track), "surroundWidthDeg"));

    track.surroundWidthDeg = 61.0f;
    const auto surround = trackStateToVar (track);
    for (const auto* key : {"surroundAzimuthDeg", "surroundElevationDeg", "surroundWidthDeg", "surroundLfeSend"})
        EXPECT_TRUE (hasKey (surround, key)) << key;

    EXPECT_FALSE (hasKey (trackStateToVar (TrackState{}), "frozen"));

    // A stale freeze file is kept with the track even when it is not frozen.
    TrackState thawed;
    thawed.freezeFilePath = "/freeze/1.wav";
    const auto freeze = trackStateToVar (thawed);
    // The path alone brings in all five freeze keys, so a reader gets the sample rate, length and
    // signature that belong to the file along with it.
    for (const auto* key : {"frozen", "freezeFilePath", "freezeSampleRate", "freezeLengthSeconds", "freezeSignature"})
        EXPECT_TRUE (hasKey (freeze, key)) << key;

    TrackState emptyAux;
    // Lists without any target carry no routing, so the key is left out. One filled list is enough
    // to write it, including the empty lists around it, as the busy track shows.
    emptyAux.instrumentAuxOutputTargets = {{}, {}};
    EXPECT_FALSE (hasKey (trackStateToVar (emptyAux), "instrumentAuxOutputTargets"));
}

TEST (TrackJson, OlderSingleEffectKey)
{
    // The older format held a single effect as a bare path. The reader turns it into a slot with a
    // numbered name and leaves the uid empty, unlike effectSlotStateFromVar, which makes a new uid
    // when none is given.
    const auto older = readTrack (R"({"effectPluginPath": "/plugins/verb.vst3"})");
    ASSERT_EQ (older.effects.size(), 1u);
    EXPECT_EQ (older.effects[0].pluginPath, "/plugins/verb.vst3");
    EXPECT_EQ (older.effects[0].name, "Effect 1");
    EXPECT_TRUE (older.effects[0].uid.isEmpty());

    // The presence of the effects key decides, not its content: an empty list means no effects,
    // and the older path is not used. An empty older path creates no slot either.
    EXPECT_TRUE (readTrack (R"({"effects": [], "effectPluginPath": "/plugins/verb.vst3"})").effects.empty());
    EXPECT_TRUE (readTrack (R"({"effectPluginPath": ""})").effects.empty());
}

TEST (TrackJson, OlderDrumKitNames)
{
    const auto document = parseJson (R"({"type": 2, "beatsKitName": "TR-808",
                                         "beatsEngineState": {"kitName": "TR-808", "swing": 0.1}})");
    const auto track = trackStateFromVar (document);

    // The kit name is stored in two places, on the track and inside the engine state. Both must be
    // renamed together, while other engine values such as swing pass through unchanged.
    EXPECT_EQ (track.beatsKitName, "808 kit");
    EXPECT_EQ (track.beatsEngineState["kitName"].toString(), "808 kit");
    EXPECT_DOUBLE_EQ ((double)track.beatsEngineState["swing"], 0.1);

    // The document's own object is left alone.
    EXPECT_EQ (document["beatsEngineState"]["kitName"].toString(), "TR-808");
    // Copying a juce::var that holds an object copies only a pointer. The reader must therefore
    // clone the engine state before renaming, or it would change the caller's document as well;
    // different pointers show that it did.
    EXPECT_NE (track.beatsEngineState.getDynamicObject(), document["beatsEngineState"].getDynamicObject());

    // A current name keeps the shared object.
    const auto current = parseJson (R"({"beatsEngineState": {"kitName": "808 kit"}})");
    EXPECT_EQ (trackStateFromVar (current).beatsEngineState.getDynamicObject(),
               current["beatsEngineState"].getDynamicObject());
}

TEST (TrackJson, FreshUidsWhenMissing)
{
    // Reading the same empty document twice gives two different uids, so such a document cannot be
    // read reproducibly until it has been written once with its uid.
    const auto a = readTrack ("{}");
    const auto b = readTrack ("{}");
    EXPECT_EQ (a.trackUid.length(), 32);
    EXPECT_NE (a.trackUid, b.trackUid);
    EXPECT_TRUE (a.trackUid.containsOnly ("0123456789abcdef"));

    // A uid that is present is kept as it stands, even though "abc" is neither 32 characters long
    // nor limited to hex digits.
    EXPECT_EQ (readTrack (R"({"trackUid": "abc"})").trackUid, "abc");
    // A var that is no object at all, here the number 5, is read like an empty track and still
    // gets a uid.
    EXPECT_EQ (trackStateFromVar (juce::var (5)).trackUid.length(), 32);
}

TEST (DeviceSlotJson, EffectSlotKeysAndRoundTrip)
{
    EffectSlotState plain;
    plain.uid = "00112233445566778899aabbccddeeff";
    const auto alwaysWritten =
        keyList ({"uid", "pluginPath", "name", "color", "mixLevel", "pan", "mute", "solo", "iconFileName", "isInternal",
                  "internalPluginId", "internalState", "internalCollapsed", "vstCollapsed", "modulatorsPanelOpen"});
    EXPECT_EQ (keysOf (effectSlotStateToVar (plain)), alwaysWritten);
    EXPECT_EQ (effectSlotStateToVar (plain)["color"].toString(), "ff808080");

    auto full = plain;
    full.pluginPath = "/p.vst3";
    full.pluginUniqueId = 9;
    full.pluginStateBase64 = "QQ==";
    // The alpha of 0x80 shows that transparency is stored too, and the small colour parts show
    // that leading zeros are kept: the text is "80010203", eight digits without a prefix.
    full.color = juce::Colour (0x80010203);
    full.mixLevel = 0.5f;
    // An empty array still counts as modulator slots and is written. A value that is not an array
    // would be left out, and the expected key list would not match.
    full.modulatorSlots = parseJson ("[]");
    full.sidechainSourceTrackId = 3;
    full.sidechainInputName = "In";
    const auto written = effectSlotStateToVar (full);
    auto expected = alwaysWritten;
    // The 15 basic keys grow by 2, 1 and 2 to 20. The plugin path is not among the added ones,
    // because effect slots write it even when it is empty.
    insertKeysAfter (expected, "pluginPath", {"pluginUniqueId", "pluginStateBase64"});
    insertKeysAfter (expected, "vstCollapsed", {"modulatorSlots"});
    insertKeysAfter (expected, "modulatorsPanelOpen", {"sidechainSourceTrackId", "sidechainInputName"});
    EXPECT_EQ (keysOf (written), expected);
    EXPECT_EQ (written["color"].toString(), "80010203");
    EXPECT_TRUE (effectSlotStateFromVar (juce::JSON::parse (juce::JSON::toString (written))) == full);
}

TEST (DeviceSlotJson, MidiSlotKeysAndRoundTrip)
{
    MidiEffectSlotState plain;
    plain.uid = "00112233445566778899aabbccddeeff";
    const auto alwaysWritten = keyList (
        {"uid", "internalPluginId", "name", "color", "bypass", "solo", "collapsed", "state", "modulatorsPanelOpen"});
    EXPECT_EQ (keysOf (midiEffectSlotStateToVar (plain)), alwaysWritten);

    auto full = plain;
    full.pluginPath = "/m.vst3";
    full.pluginUniqueId = 4;
    full.pluginStateBase64 = "QQ==";
    full.bypass = true;
    full.state = parseJson (R"({"rate": 2})");
    full.modulatorSlots = parseJson (R"([{"kind": "env"}])");
    const auto written = midiEffectSlotStateToVar (full);
    auto expected = alwaysWritten;
    // Unlike effect slots, MIDI slots write the plugin path only when there is one, so it is
    // inserted here together with the id and state. The 9 basic keys become 13.
    insertKeysAfter (expected, "internalPluginId", {"pluginPath", "pluginUniqueId", "pluginStateBase64"});
    insertKeysAfter (expected, "state", {"modulatorSlots"});
    EXPECT_EQ (keysOf (written), expected);
    EXPECT_TRUE (midiEffectSlotStateFromVar (juce::JSON::parse (juce::JSON::toString (written))) == full);
}

TEST (DeviceSlotJson, ColourTexts)
{
    struct Case
    {
        const char* json;
        juce::uint32 argb;
    };

    // The reader takes the eight digits with a 0x or # prefix, in either case, and with spaces or
    // dashes between them. Without a colour an effect slot falls back to opaque grey.
    const Case cases[] = {
        {R"({"color": "0xff808080"})", 0xff808080},
        {R"({"color": "ff808080"})", 0xff808080},
        {R"({"color": "#FF112233"})", 0xff112233},
        {R"({"color": "ff 11-22 33"})", 0xff112233},
        {R"({})", 0xff808080},
    };

    for (const auto& c : cases)
        EXPECT_EQ (effectSlotStateFromVar (parseJson (c.json)).color.getARGB(), c.argb) << c.json;

    // MIDI slots have a default colour of their own, so the two slot readers cannot share one
    // fallback.
    EXPECT_EQ (midiEffectSlotStateFromVar (parseJson ("{}")).color.getARGB(), 0xff55cc88u);
    EXPECT_EQ (midiEffectSlotStateFromVar (parseJson (R"({"color": "0xff010203"})")).color.getARGB(), 0xff010203u);
}

TEST (DeviceSlotJson, OlderBuiltInEffectNames)
{
    struct Case
    {
        const char* json;
        const char* id;
        const char* name;
    };

    // The id "cabinet" becomes "ir" while the slot's name stays. The name changes only when the id
    // is "gate" and the name is exactly "Gate"; a name given by the user, or "Gate" on another
    // effect, is kept.
    const Case cases[] = {
        {R"({"internalPluginId": "cabinet", "name": "Cab"})", "ir", "Cab"},
        {R"({"internalPluginId": "gate", "name": "Gate"})", "gate", "Noise Gate"},
        {R"({"internalPluginId": "gate", "name": "My Gate"})", "gate", "My Gate"},
        {R"({"internalPluginId": "compressor", "name": "Gate"})", "compressor", "Gate"},
    };

    for (const auto& c : cases)
    {
        const auto slot = effectSlotStateFromVar (parseJson (c.json));
        EXPECT_EQ (slot.internalPluginId, c.id) << c.json;
        EXPECT_EQ (slot.name, c.name) << c.json;
    }
}

TEST (DeviceSlotJson, FreshUids)
{
    // An empty uid is treated like a missing one, and so is a void var in place of the slot
    // object.
    const auto a = effectSlotStateFromVar (parseJson (R"({"uid": ""})"));
    const auto b = effectSlotStateFromVar ({});
    EXPECT_EQ (a.uid.length(), 32);
    EXPECT_NE (a.uid, b.uid);
    EXPECT_EQ (midiEffectSlotStateFromVar ({}).uid.length(), 32);
    EXPECT_EQ (effectSlotStateFromVar (parseJson (R"({"uid": "kept"})")).uid, "kept");

    // Modulator slots other than an array are not written.
    EffectSlotState slot;
    slot.modulatorSlots = parseJson (R"({"kind": "lfo"})");
    EXPECT_FALSE (hasKey (effectSlotStateToVar (slot), "modulatorSlots"));
}
} // namespace
