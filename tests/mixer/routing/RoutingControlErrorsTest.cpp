/*
 * Sends requests that must be refused through the panel's control operations and compares the code
 * and text of each answer. A single panel serves the whole table, which works because a refusal
 * leaves the store as it was, and that is checked after each row. The two providers stand in for
 * plugin information, so a row can decide which extra outputs and sidechain inputs the panel
 * believes in.
 */
#include "RoutingPanelRig.h"

#include <gtest/gtest.h>

using RoutingTest::PanelRig;
using Port = RoutingGraphPanel::TargetPort;
namespace S = VirodadStore;

// Every refusal of the control operations: its code, its text, and that it
// changes nothing.
TEST (RoutingGraphPanel, ControlErrorsAsATable)
{
    PanelRig rig;
    auto s = rig.state();
    s.tracks[2].type = S::TrackState::Type::Audio;
    // A track's node id follows its type: this one is addressed as "bus:3", the others as "track:"
    // and their index.
    s.tracks[3].type = S::TrackState::Type::Bus;
    s.tracks[3].name = "Bus";
    // This send is what several rows lean on: repeating it is "Already connected", and a route
    // from the bus back to track 0 would close a loop.
    s.tracks[0].effectOutputBusTargets = {s.tracks[3].trackId};
    s.tracks[0].effectOutputBusSendLevels = {1.0f};
    S::EffectSlotState comp;
    comp.isInternal = true;
    comp.internalPluginId = "compressor";
    s.tracks[1].effects = {comp};
    rig.load (s);

    const auto withAux = rig.state().tracks[0].trackId;
    // Only track 0 has extra outputs: 1 is enabled, 2 is not, and 5 is not listed, which gives
    // three different outcomes. The id is captured by value and stays valid whatever happens to
    // the state.
    rig.panel->auxOutputsProvider = [withAux] (juce::int64 id) {
        return id == withAux ? std::vector<Virodad::RoutingEditRules::AuxOutputInfo>{{1, "Out 3-4", true}, {2, "Out 5-6", false}}
                             : std::vector<Virodad::RoutingEditRules::AuxOutputInfo>{};
    };
    std::vector<Virodad::Mixer::SidechainTargetOption> keyInputs;
    // Reads the list by reference, so each row can set its own inputs. Track 1 holds a compressor,
    // yet with an empty list it is refused as having no sidechain input.
    rig.panel->sidechainTargetsProvider = [&keyInputs] (juce::int64) { return keyInputs; };
    const std::vector<Virodad::Mixer::SidechainTargetOption> twoInputs{{0, "Comp A"}, {1, "Comp B"}};

    using Op = std::function<RoutingGraphPanel::ControlResult (RoutingGraphPanel&)>;
    struct Case
    {
        const char* what;
        Op op;
        const char* code;
        const char* text;
        // Defaults to empty, so only the ambiguous row has to name inputs.
        std::vector<Virodad::Mixer::SidechainTargetOption> inputs{};
    };
    // Receives the choices from describeOutputChoices(). Its content is not checked, as those rows
    // expect a refusal.
    juce::var ignored;
    // The last argument of the longer connect calls is the extra output's number. The rows also
    // fix which check wins: the bus has no extra outputs, yet asking for its output 1 is answered
    // with the ports, not with a missing output. The instrument row uses the enabled output 1, so
    // only its destination is wrong.
    const Case cases[] = {
        {"unknown source", [] (auto& p) { return p.connectFromControl ("track:9", "bus:3", Port::audioIn); }, "INVALID_PARAM",
         "unknown source node: track:9"},
        {"unknown target", [] (auto& p) { return p.connectFromControl ("track:0", "bus:9", Port::audioIn); }, "INVALID_PARAM",
         "unknown target node: bus:9"},
        {"loop", [] (auto& p) { return p.connectFromControl ("bus:3", "track:0", Port::audioIn); }, "ROUTING_REJECTED",
         "That route would create a feedback loop"},
        {"twice", [] (auto& p) { return p.connectFromControl ("track:0", "bus:3", Port::audioIn); }, "ROUTING_REJECTED",
         "Already connected"},
        {"picker", [] (auto& p) { return p.connectFromControl ("audio-in", "track:2", Port::audioIn); }, "ROUTING_PICKER",
         "this connection opens a picker in the UI"},
        {"aux to a MIDI input", [] (auto& p) { return p.connectFromControl ("track:0", "bus:3", Port::midiIn, std::nullopt, 1); },
         "ROUTING_REJECTED", "These ports cannot be connected"},
        {"aux from a bus", [] (auto& p) { return p.connectFromControl ("bus:3", "master", Port::audioIn, std::nullopt, 1); },
         "ROUTING_REJECTED", "These ports cannot be connected"},
        {"no such aux", [] (auto& p) { return p.connectFromControl ("track:0", "master", Port::audioIn, std::nullopt, 5); },
         "INVALID_PARAM", "the source has no aux output 5"},
        {"aux not enabled", [] (auto& p) { return p.connectFromControl ("track:0", "master", Port::audioIn, std::nullopt, 2); },
         "ROUTING_REJECTED", "The plugin has not enabled this output"},
        {"aux to an instrument", [] (auto& p) { return p.connectFromControl ("track:0", "track:1", Port::audioIn, std::nullopt, 1); },
         "ROUTING_REJECTED", "An instrument's extra outputs can only go to Master, a bus track or an audio interface output"},
        {"no key input", [] (auto& p) { return p.connectFromControl ("track:0", "track:1", Port::key); }, "ROUTING_REJECTED",
         "That track has no sidechain input"},
        {"two key inputs", [] (auto& p) { return p.connectFromControl ("track:0", "track:1", Port::key); }, "ROUTING_AMBIGUOUS",
         "several sidechain inputs; pass slotIndex (0:Comp A, 1:Comp B)", twoInputs},
        {"choices of nothing", [&ignored] (auto& p) { return p.describeOutputChoices ("track:9", "bus:3", ignored); },
         "INVALID_PARAM", "unknown source node: track:9"},
        {"choices to nothing", [&ignored] (auto& p) { return p.describeOutputChoices ("track:0", "bus:9", ignored); },
         "INVALID_PARAM", "unknown target node: bus:9"},
        {"choices of the master", [&ignored] (auto& p) { return p.describeOutputChoices ("master", "bus:3", ignored); },
         "INVALID_PARAM", "the source is not a track: master"},
        {"no route to remove", [] (auto& p) { return p.disconnectFromControl ("track:1", "bus:3"); }, "INVALID_PARAM",
         "no such route: track:1 -> bus:3"},
        {"fixed route", [] (auto& p) { return p.disconnectFromControl ("master", "hw:0"); }, "ROUTING_REJECTED",
         "This connection is set elsewhere"},
        {"output not carried", [] (auto& p) { return p.disconnectOutputFromControl ("track:0", "bus:3", 1); }, "INVALID_PARAM",
         "the route track:0 -> bus:3 does not carry that output"},
        {"no send", [] (auto& p) { return p.setLevelFromControl ("track:0", "master", 0.25f); }, "INVALID_PARAM",
         "no send between track:0 and master"},
    };
    for (const auto& c : cases)
    {
        // Set for each row, so the two inputs of the ambiguous row do not carry over to the next
        // ones.
        keyInputs = c.inputs;
        const auto undo = rig.store.getUndoCount();
        // A copy taken before the call, to be compared with the tracks after it. Together with the
        // undo count it catches both a changed track and an undo step that changed nothing.
        const auto tracks = rig.state().tracks;
        const auto statuses = rig.statusTexts.size();
        const auto r = c.op (*rig.panel);
        EXPECT_FALSE (r.ok) << c.what;
        EXPECT_EQ (r.code, c.code) << c.what;
        EXPECT_EQ (r.text, c.text) << c.what;
        EXPECT_EQ (rig.store.getUndoCount(), undo) << c.what;
        EXPECT_TRUE (rig.state().tracks == tracks) << c.what;
        EXPECT_EQ (rig.statusTexts.size(), statuses) << c.what << ": a script is answered, not the status line";
    }
}
