/*
 * Checks how a project's state becomes a graph of nodes and edges, and the small functions that
 * read ids, anchor paths and pattern MIDI targets. Most tests fill tracks by hand, build a
 * snapshot and look edges up by source, target and role. Targets are stored as numbers: 0 is the
 * master, a positive number is a track id, and -1000000 minus n is hardware pair n. Node ids use
 * the track's place in the list instead, so a test's expected ids follow the order of the tracks
 * passed to project.
 */
#include "RoutingTestProjects.h"

#include "Common/BeatsMidiOutTarget.h"

#include <gtest/gtest.h>

using namespace Virodad::RoutingGraph;
using namespace RoutingTest;
using Type = VirodadStore::TrackState::Type;

TEST (RoutingSnapshot, NodesComeInTheirFixedOrderWithIdsLabelsAndPorts)
{
    // Track ids are deliberately unlike the list places, so an id used where a place belongs shows
    // up at once. Buses share one count with the other tracks: the third track is bus:2, not
    // bus:0.
    auto state = project ({track (907, 0, Type::Instrument, "Lead"), track (12, 0, Type::Audio),
                           track (55, 0, Type::Bus, ""), track (3, 0, Type::Drums, "Kit")});
    state.editorView.selectedTrackIndices = {1};
    state.tracks[0].mute = true;
    state.project.masterBusColor = "ff8800";
    // Only pairs 0 and 1 are listed, but the master plays to pair 3, so a node hw:3 is added after
    // them. Pairs without a name are labelled from their number plus one, which makes pair 3 "HW
    // Out 4".
    const auto s = snapshotOf (state, {{0, "Main 1-2"}, {1, ""}}, 3);
    juce::StringArray ids, labels;
    for (const auto& n : s.nodes)
    {
        ids.add (n.id);
        labels.add (n.label);
    }
    EXPECT_EQ (ids.joinIntoString (" "), "midi-in audio-in track:0 track:1 bus:2 track:3 master hw:0 hw:1 hw:3");
    EXPECT_EQ (labels.joinIntoString ("|"),
               "MIDI Inputs|Audio Inputs|Lead|Track 2|Track 3|Kit|Master|Main 1-2|HW Out 2|HW Out 4");
    EXPECT_EQ (s.findNode ("bus:2")->detail, "Bus");
    EXPECT_EQ (s.findNode ("track:3")->detail, "Drums");
    EXPECT_TRUE (s.findNode ("track:1")->selected);
    EXPECT_TRUE (s.findNode ("track:0")->mute);
    EXPECT_EQ (s.findNode ("master")->customColor, "ff8800");
    EXPECT_EQ (s.findNode ("track:0")->trackId, 907);

    auto ports = [] (const Node& n) {
        juce::StringArray p;
        for (auto k : portsOf (n))
            p.add (portName (k));
        return p.joinIntoString (",");
    };
    // The port list depends on the kind of node: only the instrument among these has a MIDI input,
    // and the hardware and MIDI input ends have a single port each.
    EXPECT_EQ (ports (*s.findNode ("track:0")), "output,audio-in,midi-in,key");
    EXPECT_EQ (ports (*s.findNode ("track:1")), "output,audio-in,key");
    EXPECT_EQ (ports (*s.findNode ("bus:2")), "output,audio-in,key");
    EXPECT_EQ (ports (*s.findNode ("master")), "output,audio-in");
    EXPECT_EQ (ports (*s.findNode ("hw:1")), "audio-in");
    EXPECT_EQ (ports (*s.findNode ("midi-in")), "output");
    // The master plays to pair 3: one edge to its node.
    const auto* out = findEdge (s, "master", "hw:3", EdgeRole::masterOutput);
    ASSERT_NE (out, nullptr);
    // Pair 3 is stored as -1000000 - 3.
    EXPECT_EQ (out->outputTargetId, -1000003);
    EXPECT_FALSE (out->isRemovable());
}

TEST (RoutingSnapshot, WithoutAnyListedPairThereIsOneNodeForTheMastersPair)
{
    const auto s = snapshotOf (project ({}), {}, 0);
    // The four nodes are the two inputs, the master and the hardware pair it plays to, which
    // exists even when no pairs are listed.
    ASSERT_EQ (s.nodes.size(), 4u);
    EXPECT_EQ (s.nodes.back().id, "hw:0");
    EXPECT_EQ (s.nodes.back().label, "HW Out 1");
}

TEST (RoutingSnapshot, MainOutputsCarryLevelsLabelsAndTargets)
{
    auto a = track (40, 0, Type::Audio);
    // An empty target list means the master at full level, not silence, so one edge with target 0
    // is expected.
    a.effectOutputBusTargets = {};
    a.effectOutputBusSendLevels = {};
    auto b = track (41, 0, Type::Audio);
    b.effectOutputBusTargets = {0, 60, -1000001, 999, -1000005};
    // Levels belong to targets by position. 0.996 rounds to 100 percent, which is shown as no
    // label, and 0.004 rounds to "0%" yet still keeps its wire.
    b.effectOutputBusSendLevels = {0.996f, 0.5f, 0.004f};
    auto c = track (42, 0, Type::Audio);
    c.effectOutputBusTargets = {60};
    c.effectOutputBusSendLevels = {1.7f};
    auto d = track (43, 0, Type::Audio);
    d.effectOutputBusTargets = {60};
    d.effectOutputBusSendLevels = {-0.2f};
    const auto s = snapshotOf (project ({a, b, c, d, track (60, 0, Type::Bus, "Verb")}), {{0, ""}, {1, ""}});

    const auto* empty = findEdge (s, "track:0", "master", EdgeRole::mainOutput);
    ASSERT_NE (empty, nullptr);
    EXPECT_FLOAT_EQ (empty->level, 1.0f);
    EXPECT_EQ (empty->label, "");
    EXPECT_EQ (empty->outputTargetId, 0);
    EXPECT_TRUE (empty->isLevelEditable());

    EXPECT_EQ (findEdge (s, "track:1", "master", EdgeRole::mainOutput)->label, "");
    const auto* half = findEdge (s, "track:1", "bus:4", EdgeRole::mainOutput);
    ASSERT_NE (half, nullptr);
    EXPECT_EQ (half->label, "50%");
    EXPECT_EQ (half->targetTrackId, 60);
    EXPECT_EQ (findEdge (s, "track:1", "hw:1", EdgeRole::mainOutput)->label, "0%");
    // A gone track and a pair without a node give no edge.
    int fromB = 0;
    for (const auto& e : s.edges)
        fromB += e.source == "track:1" ? 1 : 0;
    // Of the five targets, 999 matches no track and -1000005 means pair 5, which has no node here.
    // The master, the bus and pair 1 remain.
    EXPECT_EQ (fromB, 3);
    // Stored levels are limited to the range 0 to 1 on reading: 1.7 becomes 1 and -0.2 becomes 0.
    EXPECT_FLOAT_EQ (findEdge (s, "track:2", "bus:4", EdgeRole::mainOutput)->level, 1.0f);
    EXPECT_FLOAT_EQ (findEdge (s, "track:3", "bus:4", EdgeRole::mainOutput)->level, 0.0f);
}

TEST (RoutingSnapshot, InputEdgesFollowTheTracksKindAndFilters)
{
    auto synth = track (5, 0, Type::Instrument);
    // A filter channel of 0 adds nothing to the label, while 3 adds "ch 3".
    synth.midiFilters = {{"Keys", 0}, {"Pads", 3}};
    synth.armed = true;
    auto voice = track (6, 0, Type::Audio);
    // The channel index counts from 0 and the label from 1, so a stereo input at index 2 reads
    // "Input 3-4" and a mono one at index 0 reads "Input 1".
    voice.audioInputChannelIndex = 2;
    voice.audioInputStereo = true;
    auto mono = track (7, 0, Type::Audio);
    mono.audioInputChannelIndex = 0;
    mono.audioInputStereo = false;
    auto autoIn = track (8, 0, Type::Audio);
    // Monitoring without a chosen channel is enough for an automatic input wire. The next audio
    // track has neither a channel nor monitoring, and gets no wire at all.
    autoIn.monitor = true;
    const auto s = snapshotOf (project ({synth, voice, mono, autoIn, track (9, 0, Type::Audio), track (10, 0, Type::Drums)}));
    const auto* midi = findEdge (s, "midi-in", "track:0", EdgeRole::midiInput);
    ASSERT_NE (midi, nullptr);
    EXPECT_EQ (midi->label, "Keys, Pads ch 3");
    EXPECT_FALSE (midi->dimmed);
    EXPECT_EQ (findEdge (s, "midi-in", "track:5", EdgeRole::midiInput)->label, "Any MIDI input");
    EXPECT_TRUE (findEdge (s, "midi-in", "track:5", EdgeRole::midiInput)->dimmed); // not armed
    EXPECT_EQ (findEdge (s, "audio-in", "track:1", EdgeRole::audioInput)->label, "Input 3-4");
    EXPECT_EQ (findEdge (s, "audio-in", "track:2", EdgeRole::audioInput)->label, "Input 1");
    EXPECT_EQ (findEdge (s, "audio-in", "track:3", EdgeRole::audioInput)->label, "Auto audio input");
    EXPECT_EQ (findEdge (s, "audio-in", "track:4", EdgeRole::audioInput), nullptr);
    EXPECT_FALSE (findEdge (s, "audio-in", "track:1", EdgeRole::audioInput)->isRemovable());
}

TEST (RoutingSnapshot, AuxOutputsMergeIntoTheMainWireOrStandAlone)
{
    auto synth = track (70, 0, Type::Instrument, "Synth");
    synth.effectOutputBusTargets = {80};
    // Each inner list holds the targets of one aux output. The first two go where the main output
    // goes and are folded into its edge, while the third goes to the master and has an edge of its
    // own.
    synth.instrumentAuxOutputTargets = {{80}, {80}, {0}, {81}};
    const auto s = snapshotOf (project ({synth, track (80, 0, Type::Bus, "A"), track (81, 0, Type::Audio, "Not a bus")}));
    const auto* main = findEdge (s, "track:0", "bus:1", EdgeRole::mainOutput);
    ASSERT_NE (main, nullptr);
    EXPECT_EQ (main->auxBusIndices, (std::vector<int>{0, 1}));
    // Aux output 0 is called "Output 2", as the main output counts as the first. The full list
    // here is Main, Output 2, Output 3, and the label shows two entries and counts the rest.
    EXPECT_EQ (main->label, "Main, Output 2 +1");
    const auto* aux = findEdge (s, "track:0", "master", EdgeRole::auxOutput);
    ASSERT_NE (aux, nullptr);
    // The aux index counts from 0 and the label adds 2, so index 2 reads "Output 4".
    EXPECT_EQ (aux->auxBusIndex, 2);
    EXPECT_EQ (aux->label, "Output 4");
    EXPECT_EQ (aux->outputTargetId, 0);
    EXPECT_TRUE (aux->isRemovable());
    EXPECT_FALSE (aux->isLevelEditable());
}

TEST (RoutingSnapshot, TwoAuxOutputsToTheMainTargetJoinTheirLabels)
{
    // "Main" and the aux labels form one list, shortened like any collected label.
    struct Case
    {
        std::vector<std::vector<juce::int64>> aux;
        float mainLevel;
        const char* label;
    };
    const Case cases[] = {
        {{{80}}, 1.0f, "Main, Output 2"},
        {{{80}, {80}}, 1.0f, "Main, Output 2 +1"},
        {{{80}, {80}, {80}}, 1.0f, "Main, Output 2 +2"},
        {{{80}, {80}}, 0.5f, "Main 50%, Output 2 +1"},
    };
    for (const auto& c : cases)
    {
        auto synth = track (70, 0, Type::Instrument);
        synth.effectOutputBusTargets = {80};
        synth.effectOutputBusSendLevels = {c.mainLevel};
        synth.instrumentAuxOutputTargets = c.aux;
        const auto s = snapshotOf (project ({synth, track (80, 0, Type::Bus)}));
        EXPECT_EQ (findEdge (s, "track:0", "bus:1", EdgeRole::mainOutput)->label, c.label) << c.label;
    }
    EXPECT_EQ (joinLabels ({"Main", "Output 2"}), "Main, Output 2");
    // Two entries are written out and the others counted: five labels give two names and +3.
    EXPECT_EQ (joinLabels ({"a", "b", "c", "d", "e"}), "a, b +3");
}

TEST (RoutingSnapshot, MidiRoutersAndPatternOutputsReachTracksAndDevices)
{
    auto player = track (20, 0, Type::Instrument);
    VirodadStore::MidiEffectSlotState router;
    router.internalPluginId = "midi_router";
    juce::Array<juce::var> outs;
    // Type 0 sends to a track, named by its uid and not by its number, and type 1 sends to a MIDI
    // device.
    outs.add (object ({{"enabled", true}, {"type", 0}, {"targetId", "uid21"}, {"remapChannel", 4}}));
    outs.add (object ({{"enabled", true}, {"type", 0}, {"targetId", "uid20"}})); // itself
    outs.add (object ({{"enabled", true}, {"type", 1}, {"targetId", "dev-a"}, {"targetName", "Synth Box"}}));
    outs.add (object ({{"enabled", false}, {"type", 1}, {"targetId", "dev-b"}}));
    router.state = object ({{"outputs", outs}});
    auto bypassed = router;
    bypassed.bypass = true;
    // The copy shares its state object with router, as juce::var holds objects by reference.
    // Assigning a new object leaves the state of router as it was; editing the shared one would
    // change both.
    bypassed.state = object ({{"outputs", juce::Array<juce::var> (object ({{"type", 1}, {"targetId", "dev-c"}}))}});
    player.midiEffects = {bypassed, router};
    auto drums = track (22, 0, Type::Drums);
    drums.beatsEngineState = object ({{"midiOutDeviceId", "dev-a"}, {"midiOutDeviceName", "Synth Box"}, {"midiOutChannel", 40}});
    const auto s = snapshotOf (project ({player, track (21, 0, Type::Instrument), drums}));

    const auto* toTrack = findEdge (s, "track:0", "track:1", EdgeRole::midiRouter);
    ASSERT_NE (toTrack, nullptr);
    EXPECT_EQ (toTrack->label, "Router ch 4");
    // The slot number counts bypassed effects too, so the active router in second place is slot 1.
    // An edge must point at the real slot for later edits to reach the right effect.
    EXPECT_EQ (toTrack->slotIndex, 1);
    EXPECT_EQ (toTrack->midiTargetUid, "uid21");
    EXPECT_EQ (findEdge (s, "track:0", "track:0", EdgeRole::midiRouter), nullptr);
    const auto* toDevice = findEdge (s, "track:0", "midi-out:dev-a", EdgeRole::midiRouter);
    ASSERT_NE (toDevice, nullptr);
    EXPECT_EQ (toDevice->midiDeviceId, "dev-a");
    // A node for a device appears only when an active route reaches it: dev-b belongs to a
    // disabled output and dev-c to a bypassed router.
    EXPECT_EQ (s.findNode ("midi-out:dev-b"), nullptr);
    EXPECT_EQ (s.findNode ("midi-out:dev-c"), nullptr);
    const auto* device = s.findNode ("midi-out:dev-a");
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->label, "Synth Box");
    // Both the router and the drum pattern send to dev-a, and they share one node at the end of
    // the list.
    EXPECT_EQ (s.nodes.back().id, "midi-out:dev-a"); // listed once
    const auto* pattern = findEdge (s, "track:2", "midi-out:dev-a", EdgeRole::beatsMidiOut);
    ASSERT_NE (pattern, nullptr);
    // The stored channel 40 is above the MIDI range and is limited to 16.
    EXPECT_EQ (pattern->label, "Pattern ch 16");
    EXPECT_TRUE (pattern->isRemovable());
}

TEST (RoutingSnapshot, SidechainsFromTracksInputsAndIntoTheMaster)
{
    auto kick = track (30, 0, Type::Audio, "Kick");
    auto bass = track (31, 0, Type::Audio, "Bass");
    VirodadStore::EffectSlotState comp;
    comp.sidechainSourceTrackId = 30;
    VirodadStore::EffectSlotState fromInput;
    // A negative source here means a hardware input rather than a track. Its edge starts at
    // audio-in, takes its label from the stored input name and has 0 as its source track id.
    fromInput.sidechainSourceTrackId = -1002;
    fromInput.sidechainInputName = "In 3";
    VirodadStore::EffectSlotState gone;
    // No track in the project has this id.
    gone.sidechainSourceTrackId = 999;
    bass.effects = {comp, fromInput, gone};
    bass.mute = true;
    auto state = project ({kick, bass});
    VirodadStore::EffectSlotState masterKey;
    masterKey.sidechainSourceTrackId = 31;
    state.project.masterEffects = {masterKey};

    Virodad::RoutingGraph::BuildInputs inputs;
    // The callback says that no track has a key input. The snapshot is built directly here so that
    // a key port on the bass can only come from the key that enters it.
    inputs.hasKeyInput = [] (const VirodadStore::TrackState&) { return false; };
    const auto s = buildRoutingSnapshot (state, inputs);
    const auto* key = findEdge (s, "track:0", "track:1", EdgeRole::sidechain);
    ASSERT_NE (key, nullptr);
    EXPECT_EQ (key->slotIndex, 0);
    EXPECT_EQ (key->type, EdgeType::sidechain);
    // The key enters the muted bass and is drawn dimmed, although the kick is not muted.
    EXPECT_TRUE (key->dimmed);
    EXPECT_TRUE (key->isRemovable());
    const auto* input = findEdge (s, "audio-in", "track:1", EdgeRole::sidechain);
    ASSERT_NE (input, nullptr);
    EXPECT_EQ (input->label, "In 3");
    EXPECT_EQ (input->sourceTrackId, 0);
    const auto* master = findEdge (s, "track:1", "master", EdgeRole::sidechain);
    ASSERT_NE (master, nullptr);
    // A key into an effect on the master is shown but cannot be removed from the graph, unlike a
    // key into a track.
    EXPECT_FALSE (master->isRemovable());
    EXPECT_TRUE (s.findNode ("track:1")->hasSidechainInput); // a key enters it
    EXPECT_FALSE (s.findNode ("track:0")->hasSidechainInput);
}

TEST (RoutingSnapshot, OtherOutputsGroupByTargetAndRouterScenes)
{
    auto drums = track (50, 0, Type::Drums);
    // Each inner array lists the targets of one drum row. Both rows go to the same bus, so one
    // edge carries both names, and the row without a name is called by its place, "Row 2".
    drums.beatsEngineState = object ({{"drumOutputTargets", juce::Array<juce::var> (juce::Array<juce::var> (juce::var (60)),
                                                                                     juce::Array<juce::var> (juce::var (60)))},
                                      {"drumTracks", juce::Array<juce::var> (object ({{"name", "Kick"}}), object ({}))}});
    VirodadStore::EffectSlotState router;
    router.isInternal = true;
    router.internalPluginId = "audio_router";
    // The output belongs to scene 2 while scene 1 is active, so its edge is kept but dimmed.
    router.internalState = object ({{"activeScene", 1},
                                    {"outputs", juce::Array<juce::var> (object ({{"targetId", 61}, {"scene", 2}}))}});
    drums.effects = {router};
    const auto s = snapshotOf (project ({drums, track (60, 0, Type::Bus), track (61, 0, Type::Bus)}));
    const auto* rows = findEdge (s, "track:0", "bus:1", EdgeRole::beatsDrumRow);
    ASSERT_NE (rows, nullptr);
    EXPECT_EQ (rows->label, "Kick, Row 2");
    EXPECT_FALSE (rows->isRemovable());
    const auto* routed = findEdge (s, "track:0", "bus:2", EdgeRole::audioRouterOutput);
    ASSERT_NE (routed, nullptr);
    EXPECT_TRUE (routed->dimmed); // another scene
    EXPECT_EQ (routed->slotIndex, 0);
}

// A drum row stored as routing to a number no id can be (written by hand,
// beyond 64 bits or infinite) draws no edge; a plain cast made it an output.
TEST (RoutingSnapshot, DrumRowsRoutedToNumbersNoIdCanBeGiveNoEdge)
{
    auto drums = track (50, 0, Type::Drums);
    // 1e400 is beyond the range of a double and reads as infinite. It shares its row with a good
    // target: only the bad number is skipped, so 60 still gives the single edge to bus:1.
    drums.beatsEngineState = juce::JSON::parse (R"({"drumOutputTargets": [[1e300], [-1e300], [1e400, 60]]})");
    const auto s = snapshotOf (project ({drums, track (60, 0, Type::Bus)}));
    juce::StringArray rowTargets;
    for (const auto& e : s.edges)
        if (e.source == "track:0" && e.role == EdgeRole::beatsDrumRow)
            rowTargets.add (e.target);
    EXPECT_EQ (rowTargets, juce::StringArray ("bus:1"));
}

TEST (RoutingSnapshot, SmallFunctionsAnswerTheirTables)
{
    struct Case
    {
        const char* id;
        // Ids are case sensitive, and the number after the colon must be plain digits: a leading
        // zero passes, but a minus sign, a letter or nothing at all does not. A MIDI device id may
        // be any text that is not empty.
        bool valid;
    } cases[] = {{"master", true},  {"Master", false},   {"midi-in", true},  {"audio-in", true},     {"track:", false},
                 {"track:07", true}, {"track:7a", false}, {"bus:3", true},    {"hw:-1", false},       {"hw:2", true},
                 {"midi-out:", false}, {"midi-out:x", true}, {"", false},     {"track:1:2", false}};
    for (const auto& c : cases)
        EXPECT_EQ (isValidNodeId (c.id), c.valid) << c.id;
    // A role number given as a plain 11 reads as the name of the main output.
    EXPECT_EQ (roleName ((EdgeRole)11), "main-output");
    EXPECT_EQ (roleName (EdgeRole::audioRouterOutput), "audio-router-output");
    Node hw;
    hw.kind = NodeKind::hardwareOutput;
    hw.id = "hw:4";
    EXPECT_EQ (outputTargetIdOf (hw), -1000004);
    Node in;
    in.kind = NodeKind::midiInput;
    // A MIDI input cannot be an output target; -1 says so, since 0 would mean the master.
    EXPECT_EQ (outputTargetIdOf (in), -1);
    Edge a, b;
    a.level = 0.2f;
    a.label = "20%";
    // Level and label are not part of a route's identity, so a wire stays the same one while its
    // level changes. The slot is part of it.
    EXPECT_TRUE (a.sameRoute (b));
    b.slotIndex = 2;
    EXPECT_FALSE (a.sameRoute (b));
    // 0.125 is exact in binary, so 12.5 is a true tie and tests the rounding rule itself.
    EXPECT_EQ (sendLevelLabel (0.125f), "12%"); // a half goes to the even neighbour
}

TEST (RoutingSnapshot, AnchorPathsAcceptOnlyTheirFourShapes)
{
    struct Case
    {
        const char* path;
        bool valid;
        // The kinds are 0 for a node, 1 for a port, 2 for an edge and 3 for the add button. Rows
        // that are not valid hold 0 as filler, which is not compared.
        int kind;
    } cases[] = {{"routing/add", true, 3},
                 {"routing/node/track:3", true, 0},
                 {"routing/node/Track:3", false, 0},
                 {"routing/port/bus:2/key", true, 1},
                 {"routing/port/bus:2/sideways", false, 0},
                 {"routing/edge/track:0/master", true, 2},
                 {"routing/edge/track:0/master/main-output", true, 2},
                 {"routing/edge/track:0/master/nothing", false, 0},
                 {"routing/edge/track:0", false, 0},
                 {"routing/add/more", false, 0},
                 {"mixer/node/master", false, 0},
                 {"", false, 0},
                 {"routing//node", false, 0},
                 {"routing/node/midi-out:a/b", false, 0}};
    for (const auto& c : cases)
    {
        const auto a = parseAnchorPath (c.path);
        EXPECT_EQ (a.valid, c.valid) << c.path;
        if (a.valid)
        {
            EXPECT_EQ (a.kind, c.kind) << c.path;
        }
    }
    // Ids hold colons but the path is split at slashes, so both ends come back whole, with the
    // role as the last part.
    const auto edge = parseAnchorPath ("routing/edge/hw:1/midi-out:dev/beats-midi-out");
    EXPECT_EQ (edge.nodeId, "hw:1");
    EXPECT_EQ (edge.targetId, "midi-out:dev");
    EXPECT_EQ (edge.role, "beats-midi-out");
}

// A built-in drum instrument's voices are named, its groups numbered; drum
// rows come before aux outputs in the edge list, and a router output without
// a scene plays in scene 0.
TEST (RoutingSnapshot, PartOutputsAreNamedAndExtraOutputsKeepTheirOrder)
{
    auto drums = track (930, 0, Type::Instrument, "Drums");
    drums.internalInstrumentState = object (
        {{"voiceOutputTargets", juce::Array<juce::var> (juce::Array<juce::var> (juce::var (910)), juce::var(),
                                                       juce::Array<juce::var> (juce::var (910)))},
         {"groupOutputTargets", juce::Array<juce::var> (juce::var(), juce::Array<juce::var> (juce::var (0)))}});
    drums.instrumentAuxOutputTargets = {{920}};
    drums.beatsEngineState =
        object ({{"drumOutputTargets", juce::Array<juce::var> (juce::var (juce::Array<juce::var> (juce::var (920))))}});
    VirodadStore::EffectSlotState router;
    router.isInternal = true;
    router.internalPluginId = "audio_router";
    router.internalState = object ({{"activeScene", 0},
                                    {"outputs", juce::Array<juce::var> (object ({{"targetId", 910}}),
                                                                        object ({{"targetId", 920}, {"enabled", false}}))}});
    drums.effects = {router};
    drums.effectOutputBusTargets = {0};
    // The tracks are listed so that 920 is bus:0, the drums are track:1 and 910 is bus:2.
    const auto s = snapshotOf (project ({track (920, 0, Type::Bus, "B"), drums, track (910, 0, Type::Bus, "A")}));

    const auto* voices = findEdge (s, "track:1", "bus:2", EdgeRole::instrumentPartOutput);
    ASSERT_NE (voices, nullptr);
    EXPECT_EQ (voices->label, "Kick, Tom Lo");
    const auto* group = findEdge (s, "track:1", "master", EdgeRole::instrumentPartOutput);
    ASSERT_NE (group, nullptr);
    EXPECT_EQ (group->label, "Out 2");
    const auto* routed = findEdge (s, "track:1", "bus:2", EdgeRole::audioRouterOutput);
    ASSERT_NE (routed, nullptr);
    EXPECT_FALSE (routed->dimmed);
    EXPECT_EQ (findEdge (s, "track:1", "bus:0", EdgeRole::audioRouterOutput), nullptr) << "a disabled output";

    std::vector<EdgeRole> extra;
    for (const auto& e : s.edges)
        if (e.source == "track:1" && e.role != EdgeRole::mainOutput && e.role != EdgeRole::midiInput)
            extra.push_back (e.role);
    // The voices and the group go to different targets, so the part role appears twice. The aux
    // output stands alone because the main output goes to the master and not to bus 920.
    EXPECT_EQ (extra, (std::vector<EdgeRole>{EdgeRole::beatsDrumRow, EdgeRole::instrumentPartOutput,
                                             EdgeRole::instrumentPartOutput, EdgeRole::auxOutput,
                                             EdgeRole::audioRouterOutput}));
}

TEST (RoutingSnapshot, OutputTargetIdsNameTheirNodes)
{
    const auto state = project ({track (77, 0, Type::Audio), track (78, 0, Type::Bus)});
    const struct
    {
        juce::int64 id;
        const char* node;
    } rows[] = {{0, "master"}, {-1, ""}, {77, "track:0"}, {78, "bus:1"}, {79, ""},
                {-1000000, "hw:0"}, {-1000003, "hw:3"}, {-1000000 - ((juce::int64)1 << 40), "hw:-1"}};
    for (const auto& row : rows)
        EXPECT_EQ (nodeIdForOutputTarget (state, row.id), row.node) << row.id;
    // The lookup returns a pointer into the state's own track list, so it holds only as long as
    // that list is not changed.
    EXPECT_EQ (state.findTrackByUid ("uid78"), &state.tracks[1]);
    EXPECT_EQ (state.findTrackByUid (""), nullptr);
    EXPECT_EQ (state.findTrackByUid ("uid1"), nullptr);
}

TEST (BeatsMidiOutTarget, ReadingAndClearingAsATable)
{
    const struct
    {
        const char* json;
        int kind;
        const char* id;
        const char* name;
        int channel;
    } rows[] = {
        {R"({"midiOutTargetKind": 2, "midiOutTargetId": "keys", "midiOutTargetName": "Keys"})", 2, "keys", "Keys", 10},
        {R"({"midiOutTargetKind": 0, "midiOutTargetId": "port", "midiOutChannel": 3})", 1, "port", "", 3},
        {R"({"midiOutTargetKind": 2, "midiOutTargetId": ""})", 0, "", "", 10},
        {R"({"midiOutDeviceId": "old", "midiOutDeviceName": "Old port", "midiOutChannel": 40})", 1, "old", "Old port", 16},
        {R"({"midiOutTargetKind": 7, "midiOutTargetId": "x", "midiOutChannel": -2})", 1, "x", "", 1},
        {R"([1, 2])", 0, "", "", 10},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.json);
        const auto state = juce::JSON::parse (row.json);
        const auto t = Virodad::readBeatsMidiOutTarget (state);
        EXPECT_EQ (t.kind, row.kind);
        EXPECT_EQ (t.targetId, row.id);
        EXPECT_EQ (t.targetName, row.name);
        EXPECT_EQ (t.channel, row.channel);
        // Clearing returns a new object without the target's keys, including name and channel. A
        // change in place would also reach every other holder of the same var object.
        const auto cleared = Virodad::clearBeatsMidiOutTarget (state);
        EXPECT_FALSE (Virodad::readBeatsMidiOutTarget (cleared).isSet());
        // The last row is an array and has no properties to count, but reading and clearing it
        // must still give an unset target.
        if (state.getDynamicObject() != nullptr)
        {
            EXPECT_EQ (cleared.getDynamicObject()->getProperties().size(), 0);
            EXPECT_GT (state.getDynamicObject()->getProperties().size(), 0) << "the stored state is left alone";
        }
    }
}

// A pair number that reads negative counts as pair 0: still a hardware
// target, never the master's id.
TEST (RoutingSnapshot, ANegativePairNumberNamesTheFirstPair)
{
    using namespace Virodad::RoutingGraph;
    Node hw;
    hw.kind = NodeKind::hardwareOutput;
    for (const auto* id : {"hw:-3", "hw:0"})
    {
        hw.id = id;
        // Without the limit, -3 would give -1000000 + 3 = -999997, which lies outside the range of
        // the hardware pairs.
        EXPECT_EQ (outputTargetIdOf (hw), -1000000) << id;
    }
}
