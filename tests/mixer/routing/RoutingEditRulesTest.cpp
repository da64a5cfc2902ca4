/*
 * Pins down how the routing rules judge a proposed wire, from a single refusal up to a complete
 * connection request. The tests build small project states in memory, hand them to the rule
 * functions and compare the verdicts, with no panel or store involved. The main, extra and
 * sidechain checks share one feedback search, so a loop found by wouldCreateFeedbackLoop should
 * come back as feedbackLoop from the check for the same wire. evaluateConnection starts from node
 * names and ports, while the lower checks start from track ids.
 */
#include "RoutingTestProjects.h"

#include "mixer/routing/RoutingEditRules.h"

#include <gtest/gtest.h>

using namespace Virodad::RoutingEditRules;
using namespace RoutingTest;
using Type = VirodadStore::TrackState::Type;
using Kind = ConnectionRequest::Kind;
using Port = Virodad::RoutingGraph::PortKind;

// The texts are compared word for word because the panel's status line and its control answers
// show the same strings. The last row casts 42, which matches no other row, and expects the empty
// text that an accepted route also gets.
TEST (RoutingEditRules, EveryRejectionHasItsMessage)
{
    const std::pair<Rejection, const char*> table[] = {
        {Rejection::none, ""},
        {Rejection::nodeMissing, "That node no longer exists"},
        {Rejection::portsIncompatible, "These ports cannot be connected"},
        {Rejection::selfRoute, "A track cannot be routed to itself"},
        {Rejection::feedbackLoop, "That route would create a feedback loop"},
        {Rejection::alreadyConnected, "Already connected"},
        {Rejection::setElsewhere, "This connection is set elsewhere"},
        {Rejection::extraOutputTarget,
         "An instrument's extra outputs can only go to Master, a bus track or an audio interface output"},
        {Rejection::outputNotEnabled, "The plugin has not enabled this output"},
        {(Rejection)42, ""}};
    for (const auto& [r, text] : table)
        EXPECT_EQ (rejectionMessage (r), juce::String (text)) << (int)r;
}

namespace
{
// Track 101 (audio) -> bus 201 (A) -> bus 202 (B) -> master; instrument 301; audio 401.
VirodadStore::AppState chain()
{
    auto t = track (101, 0, Type::Audio);
    t.effectOutputBusTargets = {201};
    auto a = track (201, 0, Type::Bus, "A");
    a.effectOutputBusTargets = {202};
    auto b = track (202, 0, Type::Bus, "B");
    b.effectOutputBusTargets = {};
    // The order fixes the node names used further down, which count positions and not ids: track:0
    // is 101, bus:1 is 201, bus:2 is 202, track:3 is 301 and track:4 is 401.
    return project ({t, a, b, track (301, 0, Type::Instrument), track (401, 0, Type::Audio)});
}
} // namespace

// When several refusals could apply, the first check wins. Track 101 onto itself is also a loop in
// the plain sense, yet it must answer selfRoute, and an unknown source is nodeMissing even when
// the target is the master, 0. Target -1 is accepted here, and large negative ids stand for
// hardware outputs and not for missing tracks.
TEST (RoutingEditRules, MainOutputChecksRefuseInTheirOrder)
{
    const auto s = chain();
    struct Case
    {
        juce::int64 track, target;
        Rejection expected;
    } cases[] = {
        {999, 0, Rejection::nodeMissing},       {101, -1, Rejection::none},          {101, 101, Rejection::selfRoute},
        {101, 555, Rejection::nodeMissing},     {101, 201, Rejection::alreadyConnected},
        {202, 0, Rejection::alreadyConnected},  // an empty list is the master
        {202, 201, Rejection::feedbackLoop},    {202, 101, Rejection::feedbackLoop},
        {101, 202, Rejection::none},            {301, -1000003, Rejection::none},    {401, 301, Rejection::none},
    };
    for (const auto& c : cases)
    {
        const auto r = checkMainOutputTarget (s, c.track, c.target);
        EXPECT_EQ (r.rejection, c.expected) << c.track << " -> " << c.target;
        // The allowed flag and the rejection describe one verdict, so callers may test either;
        // this keeps the two from drifting apart.
        EXPECT_EQ (r.allowed, c.expected == Rejection::none);
    }
}

// Extra outputs have narrower targets than the main one. Audio track 401 is a legal main target
// for another track but gives extraOutputTarget here, and -1, which the main output accepts, is
// incompatible. A self route and a missing node are reported ahead of the target type, as the rows
// for 301 and 777 show.
TEST (RoutingEditRules, AuxOutputChecksKeepExtraOutputsOnBusesMasterAndHardware)
{
    auto s = chain();
    // Extra output 0 already goes to the master, so that target is refused for it. Output 1 has no
    // stored entry, which must read as unconnected and not as an error: the same target is free
    // for it.
    s.tracks[3].instrumentAuxOutputTargets = {{0}};
    struct Case
    {
        int aux;
        juce::int64 target;
        Rejection expected;
    } cases[] = {{0, -1, Rejection::portsIncompatible}, {-1, 0, Rejection::portsIncompatible},
                 {0, 301, Rejection::selfRoute},        {0, 777, Rejection::nodeMissing},
                 {0, 401, Rejection::extraOutputTarget}, {0, 0, Rejection::alreadyConnected},
                 {1, 0, Rejection::none},               {0, 201, Rejection::none},
                 {0, -1000002, Rejection::none}};
    for (const auto& c : cases)
        EXPECT_EQ (checkAuxOutputTarget (s, 301, c.aux, c.target).rejection, c.expected) << c.aux << " " << c.target;
    EXPECT_EQ (checkAuxOutputTarget (s, 999, 0, 0).rejection, Rejection::nodeMissing);
}

TEST (RoutingEditRules, LoopsCountKeysExtraOutputsAndRoutersButNeverMidi)
{
    // Track T feeds bus A: A as the key of an effect on T closes a loop.
    auto s = chain();
    // The arguments are source, then target. The question is whether 201 may feed 101; since 101
    // already feeds 201, the answer is a loop.
    EXPECT_TRUE (wouldCreateFeedbackLoop (s, 201, 101));
    // The order turns round here: first the track that holds the effect, then the track used as
    // key. This is the same wire as in the line above, 201 into 101.
    EXPECT_TRUE (canSetSidechain (s, 101, 201).rejection == Rejection::feedbackLoop);
    // X keys an effect on Y: Y into X is a loop.
    VirodadStore::EffectSlotState keyed;
    // A key counts as signal flowing from 401 into 301. An audio route from 301 to 401 would
    // therefore close a circle of two, although no audio output of 401 leads to 301.
    keyed.sidechainSourceTrackId = 401;
    s.tracks[3].effects = {keyed};
    EXPECT_TRUE (wouldCreateFeedbackLoop (s, 301, 401));
    EXPECT_EQ (checkMainOutputTarget (s, 301, 401).rejection, Rejection::feedbackLoop);
    // A MIDI route from X to Y and audio from Y to X is no loop.
    auto m = project ({track (1, 0, Type::Instrument), track (2, 0, Type::Instrument)});
    VirodadStore::MidiEffectSlotState router;
    router.internalPluginId = "midi_router";
    // MIDI router targets are stored as text uids, unlike the numeric track ids of the audio
    // router below. The route leads from track 1 to track 2 and would close a loop with the audio
    // route 2 into 1 if MIDI were counted.
    router.state = object ({{"outputs", juce::Array<juce::var> (object ({{"type", 0}, {"targetId", "uid2"}}))}});
    m.tracks[0].midiEffects = {router};
    EXPECT_FALSE (wouldCreateFeedbackLoop (m, 2, 1));
    EXPECT_EQ (checkMainOutputTarget (m, 2, 1).rejection, Rejection::none);
    // An audio router output of an inactive scene still counts.
    auto r = project ({track (1, 0, Type::Audio), track (2, 0, Type::Bus)});
    VirodadStore::EffectSlotState audioRouter;
    audioRouter.isInternal = true;
    audioRouter.internalPluginId = "audio_router";
    // The output belongs to scene 3 while scene 0 is active, so the search must not filter outputs
    // by scene.
    audioRouter.internalState = object ({{"activeScene", 0},
                                         {"outputs", juce::Array<juce::var> (object ({{"targetId", 2}, {"scene", 3}}))}});
    r.tracks[0].effects = {audioRouter};
    EXPECT_TRUE (wouldCreateFeedbackLoop (r, 2, 1));
    // Its target is read as every stored route id is: a text names no track,
    // as the routing graph draws no wire for it.
    for (const auto& unread : {juce::var ("2"), juce::var (1.0e300)})
    {
        // A lenient conversion would turn the text "2" into track 2 and report a loop. The number
        // 1.0e300 does not fit a 64-bit integer, so it has to be turned away before any cast.
        r.tracks[0].effects[0].internalState = object ({{"outputs", juce::Array<juce::var> (object ({{"targetId", unread}}))}});
        EXPECT_FALSE (wouldCreateFeedbackLoop (r, 2, 1)) << unread.toString();
    }
    // Cycles already in the project still end.
    auto cyc = project ({track (1, 0, Type::Bus), track (2, 0, Type::Bus)});
    cyc.tracks[0].effectOutputBusTargets = {2};
    cyc.tracks[1].effectOutputBusTargets = {1};
    // Tracks 1 and 2 feed each other and 3 is not on the circle. A search that kept no record of
    // visited tracks would go 1, 2, 1, 2 without end; it has to stop and answer false. The next
    // call aims at the master, which leads back to no track.
    EXPECT_FALSE (wouldCreateFeedbackLoop (cyc, 3, 1));
    EXPECT_FALSE (wouldCreateFeedbackLoop (cyc, 1, 0));
    const auto pairs = sidechainDependencies (s);
    ASSERT_EQ (pairs.size(), 1u);
    // Each pair is key source first, keyed track second, the direction in which the signal flows.
    EXPECT_EQ (pairs[0], (std::pair<juce::int64, juce::int64> (401, 301)));
}

TEST (RoutingEditRules, EvaluateConnectionTurnsWiresIntoRequests)
{
    auto s = chain();
    s.tracks[4].armed = true;
    // Lists hardware outputs 0 and 1, which the cases address as hw:0 and hw:1.
    const auto snap = snapshotOf (s, {{0, ""}, {1, ""}});
    // A request either names what to do, with no rejection, or is rejected with a reason. The
    // picker kinds are accepted wires that still need a choice from the user. The same source can
    // end differently by target: audio-in opens a picker on audio track 4 but is incompatible with
    // instrument track 3. The key wire from bus:1 to track:0 is a loop because track:0 already
    // feeds that bus.
    struct Case
    {
        const char* from;
        const char* to;
        Port port;
        Kind kind;
        Rejection rejection;
    } cases[] = {
        {"track:0", "bus:2", Port::audioIn, Kind::audioRoute, Rejection::none},
        {"track:0", "bus:1", Port::audioIn, Kind::rejected, Rejection::alreadyConnected},
        {"bus:2", "bus:1", Port::audioIn, Kind::rejected, Rejection::feedbackLoop},
        {"track:0", "track:0", Port::audioIn, Kind::rejected, Rejection::selfRoute},
        {"nowhere", "bus:1", Port::audioIn, Kind::rejected, Rejection::nodeMissing},
        {"track:0", "bus:1", Port::output, Kind::rejected, Rejection::portsIncompatible},
        {"hw:0", "bus:1", Port::audioIn, Kind::rejected, Rejection::portsIncompatible},
        {"master", "hw:1", Port::audioIn, Kind::masterOutput, Rejection::none},
        {"master", "track:0", Port::audioIn, Kind::rejected, Rejection::portsIncompatible},
        {"midi-in", "track:3", Port::midiIn, Kind::midiInputPicker, Rejection::none},
        {"audio-in", "track:4", Port::audioIn, Kind::audioInputPicker, Rejection::none},
        {"audio-in", "track:3", Port::audioIn, Kind::rejected, Rejection::portsIncompatible},
        {"audio-in", "bus:1", Port::key, Kind::sidechainInputPicker, Rejection::none},
        {"track:4", "track:3", Port::midiIn, Kind::midiRoute, Rejection::none},
        {"track:3", "track:3", Port::midiIn, Kind::rejected, Rejection::selfRoute},
        {"bus:1", "track:0", Port::key, Kind::rejected, Rejection::feedbackLoop},
        {"track:3", "track:0", Port::key, Kind::sidechainRoute, Rejection::none},
        {"track:0", "hw:1", Port::audioIn, Kind::audioRoute, Rejection::none},
        {"track:0", "midi-in", Port::audioIn, Kind::rejected, Rejection::portsIncompatible},
    };
    for (const auto& c : cases)
    {
        const auto r = evaluateConnection (s, snap, c.from, c.to, c.port);
        EXPECT_EQ (r.kind, c.kind) << c.from << " -> " << c.to;
        EXPECT_EQ (r.rejection, c.rejection) << c.from << " -> " << c.to;
    }
    const auto route = evaluateConnection (s, snap, "track:0", "hw:1", Port::audioIn);
    EXPECT_EQ (route.sourceTrackId, 101);
    // A track's hardware target is packed into the target id as a negative number: output 1
    // becomes -1000001. It cannot collide with the master, 0, or with -1.
    EXPECT_EQ (route.outputTargetId, -1000001);
    const auto master = evaluateConnection (s, snap, "master", "hw:1", Port::audioIn);
    // For the master the plain output index is kept, not the packed negative id.
    EXPECT_EQ (master.hardwareOutputIndex, 1);
    const auto midi = evaluateConnection (s, snap, "track:4", "track:3", Port::midiIn);
    EXPECT_EQ (midi.midiTargetUid, "uid301");
    EXPECT_EQ (midi.targetTrackIndex, 3);
    EXPECT_EQ (midi.targetTrackId, 301);
    const auto none = rejectedRequest (Rejection::setElsewhere);
    EXPECT_EQ (none.kind, Kind::rejected);
    // Index 0 is a real track and a real hardware output, so an unset index has to be -1.
    EXPECT_EQ (none.targetTrackIndex, -1);
    EXPECT_EQ (none.hardwareOutputIndex, -1);
}

TEST (RoutingEditRules, OutputChoicesListMainAndAuxOutputsWithTheirVerdicts)
{
    auto s = chain();
    s.tracks[3].instrumentAuxOutputTargets = {{201}};
    // Each entry holds the output's index, its name and whether the plugin has enabled it.
    const std::vector<AuxOutputInfo> aux{{0, "", true}, {1, "Drums out", true}, {2, "", false}};
    const auto choices = outputChoices (s, 301, 201, aux);
    // One main output plus three extra ones. The size is asserted first because the lines below
    // index into the list.
    ASSERT_EQ (choices.size(), 4u);
    EXPECT_EQ (choices[0].label, "Main output");
    EXPECT_FALSE (choices[0].connected);
    EXPECT_EQ (choices[0].rejection, Rejection::none);
    // An unnamed extra output is numbered after the main one, which counts as 1, so extra index 0
    // reads "Output 2".
    EXPECT_EQ (choices[1].label, "Output 2");
    EXPECT_TRUE (choices[1].connected);
    EXPECT_EQ (choices[2].label, "Drums out");
    EXPECT_EQ (choices[2].rejection, Rejection::none);
    EXPECT_EQ (choices[3].rejection, Rejection::outputNotEnabled);
    // A disabled output says so even where another refusal would apply.
    EXPECT_EQ (outputChoices (s, 301, 401, aux)[3].rejection, Rejection::outputNotEnabled);
    // Same target as above, but this output is enabled, so the refusal about the target type comes
    // through.
    EXPECT_EQ (outputChoices (s, 301, 401, aux)[2].rejection, Rejection::extraOutputTarget);
    // An unknown track yields no choices at all, not a list of refused ones.
    EXPECT_TRUE (outputChoices (s, 999, 0, aux).empty());
}
