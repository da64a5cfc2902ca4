/*
 * Builds steps from small JSON scripts, runs every action at once without waiting, and compares
 * the delays and the commands sent. A script yields a prologue, then for each scene a clearing
 * step followed by the steps of its actions. The expected numbers depend on that layout: the
 * prologue has three steps, or two when the default tracks are kept, and the helpers skip it by
 * count. The last test covers scaling a command's timing to the playback speed, which happens
 * apart from building.
 */
#include "remote/tutorial/TutorialBuild.h"

#include <gtest/gtest.h>

// A lesson script becomes timed steps; running a step's action sends its one command.
namespace
{
using namespace Virodad;

// One command as the builder's callback received it.
struct Sent
{
    juce::String method;
    juce::var params;
};

// The steps together with what they sent; sent and commandSteps run in parallel, one entry per
// command.
struct Built
{
    std::vector<TutorialStep> steps;
    std::vector<Sent> sent;        // what the actions sent, in step order
    std::vector<int> commandSteps; // the index of the step that sent each command
};

// Parses the script, builds the steps and runs each action in order, so a test can look at the
// result of a whole lesson.
Built build (const char* json)
{
    Built b;
    // The callback keeps this address, so the actions have to run inside this function, while b is
    // still in place.
    auto* sent = &b.sent;
    b.steps = TutorialBuild::buildSteps (juce::JSON::parse (json), [sent] (juce::String m, juce::var p) {
        sent->push_back ({m, p});
    });
    // A step may be a pure wait without an action, and calling an empty function would throw.
    for (size_t i = 0; i < b.steps.size(); ++i)
        if (b.steps[i].action)
        {
            // The count before and after the call shows what this step sent, so a step that sends
            // nothing adds no entry.
            const auto before = b.sent.size();
            b.steps[i].action();
            for (auto n = before; n < b.sent.size(); ++n)
                b.commandSteps.push_back ((int) i);
        }
    return b;
}

// Each step's delay in order, so a whole timeline can be compared with one list.
std::vector<int> delays (const Built& b)
{
    std::vector<int> d;
    for (const auto& s : b.steps)
        d.push_back (s.delayMs);
    return d;
}

// The steps after the prologue (3 steps, or 2 with the default tracks kept).
std::vector<int> actionDelays (const Built& b, size_t prologue = 3)
{
    // The limit keeps the start within the list: a script with fewer steps than the prologue gives
    // an empty result.
    auto d = delays (b);
    return {d.begin() + (long) juce::jmin (prologue, d.size()), d.end()};
}

// Method names from a given command on, which lets a test leave out the prologue and the scene's
// clear.
juce::StringArray methods (const Built& b, size_t from = 0)
{
    juce::StringArray m;
    for (auto i = from; i < b.sent.size(); ++i)
        m.add (b.sent[i].method);
    return m;
}

TEST (TutorialBuild, ThePrologueAndScenes)
{
    auto b = build ("{}");
    // The step of 0 ms belongs to deleting the tracks. Keeping the default tracks removes just
    // that one, which leaves 325 and 195.
    EXPECT_EQ (delays (b), (std::vector<int>{325, 0, 195}));
    EXPECT_EQ (methods (b), (juce::StringArray{"tutorial.clear", "track.deleteAll", "tutorial.prepareLayout"}));
    EXPECT_TRUE ((bool) b.sent[0].params["all"]);
    EXPECT_TRUE (b.sent[1].params.isVoid());
    EXPECT_TRUE (b.sent[2].params.hasProperty ("bottomTabs"));
    for (const auto& s : b.steps)
        EXPECT_FALSE (s.sceneStart);

    // Scenes of the wrong type count as no scenes, so only the prologue is left.
    b = build (R"({"keepDefaultTracks": true, "scenes": "not an array"})");
    EXPECT_EQ (delays (b), (std::vector<int>{325, 195}));

    // A 20-character scene caption: max(1300, 1100) paced; the scene's clear is its start.
    b = build (R"({"scenes": [{"camera": {"caption": "Twenty characters!!!"}, "actions": {}}, {}]})");
    // The two 195s are the clears of the two scenes, and 1690 is the caption's time, 1300 times
    // 1.3. Actions given as an object add no step, and a scene without actions still gets its
    // clear.
    EXPECT_EQ (actionDelays (b), (std::vector<int>{195, 1690, 195}));
    EXPECT_TRUE (b.steps[3].sceneStart);
    EXPECT_FALSE (b.steps[4].sceneStart);
    EXPECT_TRUE (b.steps[5].sceneStart);
    EXPECT_TRUE (b.sent[3].params.isVoid()) << "a scene's clear keeps the pointer";
    EXPECT_EQ (b.sent[4].params["text"].toString(), "Twenty characters!!!");

    // The prepared layout follows the script's targets.
    b = build (R"({"scenes": [{"actions": [{"click": "mixer/track/0/volume"}, {"selectItem": "Kick"}]}]})");
    // The layout command goes out before the first scene, so its needs must come from reading the
    // whole script ahead: selecting an item asks for the browser, and a mixer path for the Mixer
    // tab.
    EXPECT_TRUE ((bool) b.sent[2].params["browser"]);
    EXPECT_EQ (b.sent[2].params["bottomTabs"][0].toString(), "Mixer");
}

// Checks how one action turns into steps, including which key wins when several are given.
TEST (TutorialBuild, ActionsAsStepsWithTheirDelays)
{
    struct Case
    {
        const char* action;
        std::vector<int> delays;
        juce::StringArray methods;
    };
    // An action's commands are followed by one step that only waits, 390 ms or the caption's time.
    // Captions fit 55 ms per character, at least 1300, times 1.3: 40 characters give 2200 and so
    // 2860, while 10 give the minimum, 1690. A click wins over pointTo and a gesture over a drag,
    // but a drag that is no object gives way to the click. A clip gesture takes 1820 ms longer
    // than a dialog one, 4290 against 2470. A script's durationMs counts for typing, adding 1300
    // for 1000, but not for the default kind.
    const Case cases[] = {
        {"{}", {390}, {}},
        {R"({"caption": "Ten chars!"})", {0, 1690}, {"tutorial.caption"}},
        {R"({"caption": "Forty characters of caption text here..."})", {0, 2860}, {"tutorial.caption"}},
        {R"({"method": "noop", "params": {}})", {390}, {}},
        {R"({"method": "", "click": ""})", {390}, {}},
        {R"({"method": "transport.start"})", {0, 390}, {"transport.start"}},
        {R"({"click": "transport/play", "pointTo": "transport/stop"})", {0, 1560, 390}, {"tutorial.highlight", "tutorial.click"}},
        {R"({"doubleClick": "timeline/track/0/beat/1"})", {0, 1755, 390}, {"tutorial.highlight", "tutorial.click"}},
        {R"({"pointTo": "transport/play"})", {0, 1495, 390}, {"tutorial.highlight", "tutorial.pointTo"}},
        {R"({"highlight": "transport/play"})", {0, 390}, {"tutorial.highlight"}},
        {R"({"openFolder": "Drums", "selectItem": "Kick"})",
         {0, 1430, 520, 455, 0, 390},
         {"tutorial.highlight", "tutorial.click", "tutorial.selectItem", "tutorial.selectItem", "tutorial.highlight"}},
        {R"({"drag": {"from": "a", "to": "b", "durationMs": 1000}})", {0, 1755, 390}, {"tutorial.highlight", "tutorial.drag"}},
        {R"({"drag": {"from": "a"}})", {2795, 390}, {"tutorial.drag"}},
        {R"({"drag": "not an object", "click": "c"})", {0, 1560, 390}, {"tutorial.highlight", "tutorial.click"}},
        {R"({"gesture": {"from": "dialog/name"}, "drag": {"from": "a", "to": "b"}})", {0, 2470, 390}, {"tutorial.highlight", "ui.gesture"}},
        {R"({"gesture": {"from": "dialog/name", "key": "enter"}})", {0, 3055, 390}, {"tutorial.highlight", "ui.gesture"}},
        {R"({"gesture": {"from": "clip/0/2/body"}})", {0, 4290, 390}, {"tutorial.highlight", "arrangement.gesture"}},
        {R"({"gesture": {"from": "dialog/name", "durationMs": 5000}})", {0, 2470, 390}, {"tutorial.highlight", "ui.gesture"}},
        {R"({"gesture": {"from": "dialog/name", "kind": "type", "durationMs": 1000}})", {0, 3770, 390}, {"tutorial.highlight", "ui.gesture"}},
        {R"({"caption": "Ten chars!", "highlight": "h", "method": "transport.stop"})", {0, 0, 0, 1690},
         {"tutorial.caption", "tutorial.highlight", "transport.stop"}},
    };
    for (const auto& c : cases)
    {
        const auto b = build ((juce::String (R"({"keepDefaultTracks": true, "scenes": [{"actions": [)") + c.action + "]}]}").toRawUTF8());
        // Each of the three skipped steps sends one command, so the same 3 serves for the delays
        // here and for the methods below.
        auto d = actionDelays (b, 3); // prologue of 2 and the scene's clear
        EXPECT_EQ (d, c.delays) << c.action;
        EXPECT_EQ (methods (b, 3), c.methods) << c.action;
    }
}

// The first part of the target path picks the gesture command, while the timing is filled in by
// the builder.
TEST (TutorialBuild, GestureCommandsAndTheirParameters)
{
    struct Case
    {
        const char* from;
        const char* method;
    };
    // Clip and timeline paths share the arrangement command; knob and dialog paths go to the
    // general ui command.
    const Case cases[] = {{"routing/node/bus:3", "routing.gesture"}, {"pianoroll/grid/60/beat/0", "pianoroll.gesture"},
                          {"beats/step/Clap/12", "beats.gesture"},   {"lanes/markers/beat/16", "lanes.gesture"},
                          {"clip/0/2/fadein", "arrangement.gesture"}, {"timeline/track/0/beat/1", "arrangement.gesture"},
                          {"knob/cutoff", "ui.gesture"},             {"dialog/name", "ui.gesture"}};
    for (const auto& c : cases)
    {
        const auto b = build ((juce::String (R"({"keepDefaultTracks": true, "scenes": [{"actions": [{"gesture": {"from": ")") + c.from
                               + R"(", "dy": -20, "holdMs": 5000, "text": "x"}}]}]})")
                                  .toRawUTF8());
        // Two prologue commands, the scene's clear, the highlight and the gesture. This has to
        // stop the test on failure, because entries 3 and 4 are read next.
        ASSERT_EQ (b.sent.size(), 5u) << c.from;
        EXPECT_EQ (b.sent[3].params["target"].toString(), c.from);
        // The highlight lasts as long as the approach and the hold of the gesture together, 1300 +
        // 585.
        EXPECT_EQ ((int) b.sent[3].params["durationMs"], 1885);
        const auto& g = b.sent[4];
        EXPECT_EQ (g.method, c.method);
        EXPECT_EQ ((int) g.params["holdMs"], 585) << "the script's timing is replaced";
        EXPECT_EQ ((int) g.params["approachMs"], 1300);
        EXPECT_EQ ((int) g.params["settleMs"], 455);
        EXPECT_EQ ((int) g.params["dy"], -20) << "other keys pass unchanged";
        EXPECT_EQ (g.params["text"].toString(), "x");
        EXPECT_FALSE (g.params.hasProperty ("kind")) << "the default kind is not written";
        // A missing value also reads as 0, so this accepts a ui gesture with no duration at all.
        // The 1820 is the same difference seen between clip and dialog gestures in the step
        // delays.
        EXPECT_EQ ((int) g.params["durationMs"], juce::String (c.method) == "ui.gesture" ? 0 : 1820);
    }
}

TEST (TutorialBuild, PlacedNotesShowEachNoteBeingAdded)
{
    auto b = build (R"({"keepDefaultTracks": true, "scenes": [{"actions": [{"placeNotes": true, "method": "content.notes.set",
        "params": {"trackIndex": 2, "notes": [{"note": 48, "start": 0, "duration": 1.9}, {"start": 2.5}]}}]}]})");
    // Every note takes three steps: highlight its place, click it, then send the notes. The
    // closing wait of 390 comes once, after the last note.
    EXPECT_EQ (methods (b, 3), (juce::StringArray{"tutorial.highlight", "tutorial.click", "content.notes.set", "tutorial.highlight",
                                                  "tutorial.click", "content.notes.set"}));
    EXPECT_EQ (actionDelays (b), (std::vector<int>{0, 1430, 195, 0, 1430, 195, 390}));
    EXPECT_EQ (b.sent[3].params["target"].toString(), "pianoroll/note/48/beat/0/len/1.9");
    // The second note gives only its start, so pitch 60 and length 1 are filled in.
    EXPECT_EQ (b.sent[6].params["target"].toString(), "pianoroll/note/60/beat/2.5/len/1");
    // Each command sends all notes so far, not just the new one: one note first, then two.
    EXPECT_EQ (b.sent[5].params["notes"].size(), 1);
    EXPECT_EQ (b.sent[8].params["notes"].size(), 2);
    EXPECT_FALSE (b.sent[8].params.hasProperty ("trackIndex")) << "only the notes are sent";
    // By now all actions have run, so a list shared between the steps would hold two notes here.
    EXPECT_EQ (b.sent[5].params["notes"].size(), 1) << "an earlier step keeps its own notes";

    b = build (R"({"keepDefaultTracks": true, "scenes": [{"actions": [{"placeNotes": true, "method": "content.notes.set", "params": {}}]}]})");
    EXPECT_EQ (methods (b, 3).size(), 0) << "no notes: no command at all";
    // With a method other than content.notes.set the flag has no effect on the command, and its
    // parameters go out as written.
    b = build (R"({"keepDefaultTracks": true, "scenes": [{"actions": [{"placeNotes": true, "method": "transport.start", "params": {"a": 1}}]}]})");
    EXPECT_EQ (methods (b, 3), (juce::StringArray{"transport.start"}));
    EXPECT_EQ ((int) b.sent[3].params["a"], 1);
}

// Times are divided by the speed and rounded: 585 at speed 2 is 292.5 and becomes 293, and 1000 at
// speed 0.5 becomes 2000. A timing key that is absent is not added.
TEST (TutorialBuild, TimingsScaleWithTheSpeedForTutorialAndGestureCommands)
{
    const auto params = juce::JSON::parse (R"({"durationMs": 1300, "approachMs": 1000, "holdMs": 585, "target": "t"})");
    const auto fast = scaleTutorialStepTiming (params, "tutorial.click", 2.0);
    EXPECT_EQ ((int) fast["durationMs"], 650);
    EXPECT_EQ ((int) fast["holdMs"], 293);
    EXPECT_FALSE (fast.hasProperty ("settleMs"));
    EXPECT_EQ ((int) params["durationMs"], 1300) << "the step's own value is never changed";
    EXPECT_EQ ((int) scaleTutorialStepTiming (params, "pianoroll.gesture", 0.5)["approachMs"], 2000);
    // Four cases that leave the timing alone: a command that is neither a tutorial nor a gesture
    // command, normal speed, zero and a negative speed. The last two must not reach the division.
    for (const auto& [method, speed] : {std::pair<const char*, double> {"transport.start", 2.0}, {"tutorial.click", 1.0},
                                        {"tutorial.click", 0.0}, {"tutorial.click", -1.0}})
        EXPECT_EQ ((int) scaleTutorialStepTiming (params, method, speed)["durationMs"], 1300) << method << " " << speed;
    // Parameters that are not an object come back as they are.
    EXPECT_EQ (scaleTutorialStepTiming ("text", "tutorial.click", 2.0).toString(), "text");
}
} // namespace
