/*
 * Checks what a track, the master or a notes clip offers for automation, and how each target is
 * named, shown as text and parsed back. The plain tests run tables through text functions that
 * need no shell. The AutomationTargets tests build a shell with a gain and a delay effect on one
 * track, dispatch actions to the store and read the result from the shell, the engine, the rack,
 * the piano roll or the arrangement. Store changes show at once, while the engine and the views
 * follow through messages, so those checks first pump the message loop until the state arrives.
 */
#include "OpsShellFixture.h"
#include "shell/ShellTabStrip.h"
#include "shell/ops/AutomationRecording.h"
#include "editors/PianoRollContainer.h"
#include "arrangement/headers/TrackAutomationOptions.h"

#include "Common/ParameterDisplayNames.h"
#include "arrangement/headers/TrackInfoComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "engine/Track.h"
#include "rack/RackSlotHost.h"
#include "shell/ops/AutomationTargetTexts.h"
#include "store/actions/AutomationActions.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/json/AutomationLaneJson.h"
#include "widgets/MappedKnob.h"
#include "widgets/NoteNaming.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellControlServer.h"
#include "rack/RackTabComponent.h"
#include "editors/sample/SampleEditorContainer.h"

#include <gtest/gtest.h>

#include <optional>

// What a track offers for automation and how each target reads: the lists
// from a shell's real device chains, the texts as tables.
namespace
{
using namespace Virodad::Rack;
namespace Texts = Virodad::AutomationTargetTexts;

TEST (AutomationTargetTexts, ValueTextsOfTargetsWithoutADevice)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    // Track volume reads as a gain of twice the value, so 0.5 is 0.0 dB and 0.25 is half of that,
    // -6.0 dB. The master's factor is 1.5, so 1.0 gives 3.5 dB. Pan and pitch have their centre at
    // 0.5: pan 0.25 lies halfway to the left, L 50%, and pitch 0.75 halfway up, +50%.
    for (const auto& c : {Case{"track:volume", 0.5f, "0.0 dB"}, Case{"volume", 0.0f, "-inf dB"},
                          Case{"master:volume", 1.0f, "3.5 dB"}, Case{"track:volume", 0.25f, "-6.0 dB"},
                          Case{"pan", 0.25f, "L 50%"}, Case{"master:pan", 0.5f, "Center"}, Case{"track:pan", 1.0f, "R 100%"},
                          Case{"instrument:midi:pitch", 0.5f, "Center"}, Case{"instrument:midi:pitch", 0.75f, "+50%"},
                          Case{"instrument:midi:pitch", 0.0f, "-100%"}, Case{"instrument:midi:modwheel", 1.0f, "127 / 127"},
                          Case{"instrument:midi:cc:74", 2.0f, "127 / 127"}, Case{"surround:az", 0.333f, "33%"},
                          Case{"singer:energy", -1.0f, "0%"}})
        EXPECT_EQ (Texts::fixedTargetValueText (c.id, c.value), c.text) << c.id << " " << c.value;
}

// The parser returns an optional inside an optional. The outer one is empty when the id has no
// text rule of its own, the inner one when the rule exists but the text gives no value.
TEST (AutomationTargetTexts, TypedTextsBecomeValues)
{
    struct Case
    {
        const char* id;
        const char* text;
        // Empty for a text that must be refused, such as "left" for a pan or "dB" without a
        // number.
        std::optional<float> value;
    };
    // The reverse of the value texts. "R 30" is 0.5 + 30 / 200 = 0.65, "+50" for pitch is 0.5 + 50
    // / 200 = 0.75, and 0 dB on the master is 1 / 1.5 because its full value stands for a gain of
    // 1.5.
    for (const auto& c : {Case{"pan", "R 30", 0.65f}, Case{"track:pan", "L 50%", 0.25f}, Case{"pan", "center", 0.5f},
                          Case{"pan", "left", std::nullopt}, Case{"track:volume", "-inf", 0.0f},
                          Case{"track:volume", "0 dB", 0.5f}, Case{"master:volume", "0 dB", 1.0f / 1.5f},
                          Case{"volume", "dB", std::nullopt}, Case{"instrument:midi:pitch", "Center", 0.5f},
                          Case{"instrument:midi:pitch", "+50", 0.75f}, Case{"instrument:midi:cc:7", "127", 1.0f}})
    {
        const auto parsed = Texts::parseFixedTargetText (c.id, c.text);
        // The outer optional must hold something before the next line may look inside it.
        ASSERT_TRUE (parsed.has_value()) << c.id;
        ASSERT_EQ (parsed->has_value(), c.value.has_value()) << c.id << " " << c.text;
        // A refused text has no number to compare. The two stars unwrap the outer and then the
        // inner optional.
        if (c.value)
        {
            EXPECT_NEAR (**parsed, *c.value, 1.0e-5f) << c.id << " " << c.text;
        }
    }
    EXPECT_FALSE (Texts::parseFixedTargetText ("surround:az", "50").has_value()) << "the generic rule decides";
    // A number up to 1 such as 0.3 is taken as it is, while a larger one or one with a percent
    // sign is divided by 100. The result is clamped: 250 would be 2.5 and becomes 1, -4 becomes 0.
    for (const auto& [text, value] : {std::pair{"50%", 0.5f}, std::pair{"0.3", 0.3f}, std::pair{"30", 0.3f},
                                      std::pair{"250", 1.0f}, std::pair{"-4", 0.0f}})
        EXPECT_NEAR (*Texts::parseGenericValueText (text), value, 1.0e-6f) << text;
    EXPECT_FALSE (Texts::parseGenericValueText ("none").has_value());
}

// Covers the number helpers from both sides: finding a number in free text, writing one briefly,
// and mapping between a parameter's own range and 0 to 1.
TEST (AutomationTargetTexts, NumbersAreFoundAndWritten)
{
    // A sign counts only directly before the number: in "a-b-7" the first minus is passed over and
    // the second gives -7. A second point ends the number, so "1.2.3" reads 1.2, and ".5" needs no
    // leading zero.
    for (const auto& [text, number] : {std::pair{"L 50%", 50.0}, std::pair{"-6.0 dB", -6.0}, std::pair{"1.2.3", 1.2},
                                       std::pair{"a-b-7", -7.0}, std::pair{"x.5y", 0.5}, std::pair{"+3", 3.0}})
        EXPECT_DOUBLE_EQ (*Texts::extractFirstNumber (text), number) << text;
    // Signs and points without a digit are no number, and the result is empty rather than 0.
    for (const auto* text : {"", "dB", "-.", "+-"})
        EXPECT_FALSE (Texts::extractFirstNumber (text).has_value()) << text;

    // Large numbers lose their decimals (-20.04 becomes -20) and small ones keep up to three
    // (0.1234 becomes 0.123). Trailing zeros go, and a tiny negative number reads 0 without a
    // minus sign.
    for (const auto& [x, text] : {std::pair{150.0, "150"}, std::pair{12.0, "12"}, std::pair{2.5, "2.5"},
                                  std::pair{0.1234, "0.123"}, std::pair{-0.0001, "0"}, std::pair{1.0, "1"},
                                  std::pair{-20.04, "-20"}})
        EXPECT_EQ (Texts::formatParameterNumber (x), text) << x;

    // The last argument picks the scale, 1 for logarithmic and 0 for linear. Halfway on the log
    // scale is the geometric mean, about 632.46 for 20 to 20000.
    EXPECT_FLOAT_EQ (Texts::interpolateParameterValue (0.5f, 20.0f, 20000.0f, 1), std::sqrt (20.0f * 20000.0f));
    // Linear: -60 + 0.5 * 80 = -20.
    EXPECT_FLOAT_EQ (Texts::interpolateParameterValue (0.5f, -60.0f, 20.0f, 0), -20.0f);
    // With a minimum of 0 the log scale is dropped for the linear one: 0 + 0.5 * 10 = 5.
    EXPECT_FLOAT_EQ (Texts::interpolateParameterValue (0.5f, 0.0f, 10.0f, 1), 5.0f) << "a log range must start above 0";
    // The way back from the first case above: 632.45 lands in the middle again, within the
    // rounding of the input.
    EXPECT_NEAR (Texts::normaliseParameterValue (632.45f, 20.0f, 20000.0f, 1), 0.5f, 1.0e-4f);
    EXPECT_FLOAT_EQ (Texts::normaliseParameterValue (1.0f, 20.0f, 20000.0f, 1), 0.0f) << "clamped into the range";
}

// Names that come from the id alone. Numbers in an id are clamped, so controller 300 reads CC 127,
// and an unknown singer id comes back unchanged.
TEST (AutomationTargetTexts, NamesOfTargetsWithoutADevice)
{
    // The octave numbering is shared by the whole process, so the current setting is kept here and
    // put back further down.
    const auto numbering = Virodad::NoteNaming::getOctaveOffset();
    Virodad::NoteNaming::setOctaveNumbering ("C4");
    for (const auto& [id, name] : {std::pair{"instrument:midi:cc:1", "Modwheel"}, std::pair{"instrument:midi:cc:300", "CC 127"},
                                   std::pair{"instrument:midi:poly_aftertouch:60", "Poly AT C4"},
                                   std::pair{"instrument:midi:poly_aftertouch:0", "Poly AT C-1"},
                                   std::pair{"instrument:midi:poly_aftertouch:61", "Poly AT C#4"},
                                   std::pair{"volume", "Volume"}, std::pair{"master:pan", "Pan"},
                                   std::pair{"surround:lfe", "Surround LFE Send"}, std::pair{"singer:gender", "Singer Gender"},
                                   std::pair{"singer:unknown", "singer:unknown"}})
        EXPECT_EQ (Texts::fixedTargetName (id).value_or ("(none)"), name) << id;
    // The same note reads one octave lower once middle C is called C3.
    Virodad::NoteNaming::setOctaveNumbering ("C3");
    EXPECT_EQ (*Texts::fixedTargetName ("instrument:midi:poly_aftertouch:60"), "Poly AT C3");
    // The setting is read as an offset but set by name, so it is translated back: -2 is C3, 0 is
    // C5 and the remaining case is C4. Without this, later tests in the same process would see C3.
    Virodad::NoteNaming::setOctaveNumbering (numbering == -2 ? "C3" : numbering == 0 ? "C5" : "C4");
    // A device parameter gets no fixed name, as its name depends on the device in that slot.
    EXPECT_FALSE (Texts::fixedTargetName ("effect:0:gainDb").has_value());
    EXPECT_EQ (Texts::singerAutomationParams().size(), 7u);
    EXPECT_EQ (Texts::singerAutomationParams().front().name, "Singer Pitch");
}

TEST (ParameterDisplayNames, HumanisedIdsAndZeroBaselines)
{
    // The first letter becomes a capital, each underscore becomes a space, and a capital after a
    // letter or digit starts a new word. A capital after an underscore gets no extra space, so
    // "a__B" has exactly two.
    for (const auto& [id, name] : {std::pair{"gainDb", "Gain Db"}, std::pair{"attack_time", "Attack time"},
                                   std::pair{"timeL", "Time L"}, std::pair{"band1Low", "Band1 Low"},
                                   std::pair{"a__B", "A  B"}, std::pair{"", ""}, std::pair{"x", "X"}})
        EXPECT_EQ (Virodad::automationParamDisplayName (id), name) << id;
    struct Case
    {
        float minimum, maximum, baseline;
    };
    // The baseline is where 0 lies in the range: for -60 to 20 that is 60 / 80 = 0.75. A range
    // wholly below 0 clamps to its top, 1. An empty or reversed range gives 0, with no division by
    // its width.
    for (const auto& c : {Case{-60.0f, 20.0f, 0.75f}, Case{0.0f, 1.0f, 0.0f}, Case{-1.0f, -0.5f, 1.0f},
                          Case{-1.0f, 1.0f, 0.5f}, Case{-3.0f, -3.0f, 0.0f}, Case{5.0f, 1.0f, 0.0f}})
        EXPECT_FLOAT_EQ (Virodad::normalisedZeroOfRange (c.minimum, c.maximum), c.baseline)
            << c.minimum << ".." << c.maximum;
}

// A shell with a track that holds two built-in effects, gain in slot 0 and delay in slot 1. The
// ids used in the tests, such as "effect:0:gainDb" and "effect:1:timeL", depend on that order.
class AutomationTargets : public VirodadTest::OpsShellFixture
{
protected:
    // The index of the instrument track under test, -1 until SetUp has added it.
    int track = -1;

    void SetUp() override
    {
        OpsShellFixture::SetUp();
        // A second track, so that index 0 is not the one under test.
        addTrack (VirodadStore::TrackState::Type::Audio);
        track = addTrack (VirodadStore::TrackState::Type::Instrument);
        // The rack must show this track before its owner is read below, since the drop intents go
        // to whatever owner the rack shows.
        shell->setRackShowsMaster (false);
        shell->selectTrack (track);
        shell->refreshRackView();
        const auto owner = shell->getRackTab().getViewModel().owner;
        int at = 0;
        // The counter gives each effect its own slot, 0 for the gain and 1 for the delay.
        for (const auto* id : {"internal-effect:gain", "internal-effect:delay"})
            shell->handleRackIntent (DropBrowserPluginIntent{owner, RackSlotKind::AudioEffect, id, "", at++});
        // The engine builds its slots after the intents return. Waiting for both keeps a test from
        // asking for parameters of a device that is not there yet.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.getTrack (track)->effectSlots.size() == 2; }, 5000));
    }

    // Keeps the order of the list, so tests can compare positions as well as content.
    static std::vector<juce::String> ids (const std::vector<Virodad::AutomatableParam>& params)
    {
        std::vector<juce::String> out;
        for (const auto& p : params)
            out.push_back (p.id);
        return out;
    }
    // Returns a pointer into the given list, or nullptr for an id it does not hold. The list has
    // to outlive the pointer, so callers pass a named list and not a temporary.
    static const Virodad::AutomatableParam* find (const std::vector<Virodad::AutomatableParam>& params, const juce::String& id)
    {
        for (const auto& p : params)
            if (p.id == id)
                return &p;
        return nullptr;
    }
    // Puts one point at beat 2 into the lane of this id as an undoable action. The engine learns
    // of it later, so a test that reads engine lanes must wait.
    void point (int t, const juce::String& id)
    {
        shell->getStore().dispatch (VirodadStore::AddAutomationPointAction{
            t, id, 2.0, 0.5f, VirodadStore::makeActionUndoInfo ("Add automation point", true, false)});
    }
};

// Order matters here: the track's own targets come first and the device parameters after them,
// with the slot number in both id and category.
TEST_F (AutomationTargets, ATrackListsItsOwnTargetsThenEachDevicesParameters)
{
    auto params = shell->getAutomatableParamsForTrack (track);
    // Guards the range of five taken from the front of the list below.
    ASSERT_GE (params.size(), 6u);
    auto listed = ids (params);
    EXPECT_EQ (std::vector<juce::String> (listed.begin(), listed.begin() + 5),
               (std::vector<juce::String>{"track:volume", "track:pan", "instrument:midi:pitch", "instrument:midi:modwheel",
                                          "instrument:midi:aftertouch"}));
    const auto* gain = find (params, "effect:0:gainDb");
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (gain->name, "Gain Db");
    EXPECT_EQ (gain->category, "Effect:0");
    // The device index is one above the effect slot: slot 0 gives 1, and the delay in slot 1 gives
    // 2.
    EXPECT_EQ (gain->deviceIndex, 1);
    EXPECT_TRUE (gain->deviceName.isNotEmpty());
    const auto* time = find (params, "effect:1:timeL");
    ASSERT_NE (time, nullptr);
    EXPECT_EQ (time->category, "Effect:1");
    EXPECT_EQ (time->deviceIndex, 2);
    EXPECT_EQ (find (params, "surround:az"), nullptr) << "a stereo project";
    // The track headers' automation menus ask the arrangement, which asks the shell.
    ASSERT_TRUE (shell->getArrangementPanel().getAutomatableParameters != nullptr);
    EXPECT_EQ (ids (shell->getArrangementPanel().getAutomatableParameters (track)), ids (params));

    // A surround master adds its four targets after the pan; an audio track has no MIDI targets.
    shell->getStore().dispatch (VirodadStore::SetMasterLayoutAction{1, VirodadStore::makeActionUndoInfo ("Set layout", true, false)});
    // The list is a snapshot, so it is asked for again after the layout change.
    params = shell->getAutomatableParamsForTrack (track);
    listed = ids (params);
    ASSERT_GE (listed.size(), 6u);
    EXPECT_EQ (std::vector<juce::String> (listed.begin() + 2, listed.begin() + 6),
               (std::vector<juce::String>{"surround:az", "surround:el", "surround:width", "surround:lfe"}));
    // Index 0 is the audio track.
    for (const auto& p : shell->getAutomatableParamsForTrack (0))
        EXPECT_FALSE (p.id.startsWith ("instrument:midi:")) << p.id;

    // The master: its volume and pan, the MIDI targets in their own group; empty slots list nothing.
    const auto master = shell->getAutomatableParamsForTrack (-1);
    EXPECT_EQ (ids (master), (std::vector<juce::String>{"master:volume", "master:pan", "instrument:midi:modwheel",
                                                        "instrument:midi:aftertouch", "instrument:midi:pitch"}));
    // Entry 3 is the aftertouch, the second of the three MIDI targets.
    EXPECT_EQ (master[3].category, "MIDI");
    EXPECT_TRUE (shell->getAutomatableParamsForTrack (40).empty());
    EXPECT_TRUE (shell->getAutomatableParamsForTrack (128).empty());
}

// Follows lane data from the store through the engine into two answers: the mark on each listed
// target and the yes or no that the rack asks for.
TEST_F (AutomationTargets, LanesWithPointsAreMarkedTheLegacyVolumeIdToo)
{
    // This id differs from the listed "track:volume", yet a point under it has to mark that entry.
    point (track, "volume");
    point (track, "effect:1:timeL");
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&]
        {
            auto* t = engine.getTrack (track);
            // The lane list is shared with other engine code, so its size is read under its lock.
            // The lock ends with this lambda and is free again while messages are pumped.
            const juce::SpinLock::ScopedLockType sl (t->lanesLock);
            return t->automationLanes.size() == 2;
        },
        5000));
    const auto params = shell->getAutomatableParamsForTrack (track);
    EXPECT_TRUE (find (params, "track:volume")->hasLaneData);
    EXPECT_FALSE (find (params, "track:pan")->hasLaneData);
    EXPECT_TRUE (find (params, "effect:1:timeL")->hasLaneData);
    EXPECT_FALSE (find (params, "effect:1:timeR")->hasLaneData);

    // The rack's question, by index: the master, an empty slot and indices outside the engine say no.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->hasAutomationFor (track, "effect:1:timeL"); }, 5000));
    EXPECT_FALSE (shell->hasAutomationFor (track, "effect:1:timeR"));
    EXPECT_FALSE (shell->hasAutomationFor (track, ""));
    EXPECT_FALSE (shell->hasAutomationFor (-1, ""));
    EXPECT_FALSE (shell->hasAutomationFor (-1, "master:volume"));
    EXPECT_FALSE (shell->hasAutomationFor (100, "effect:1:timeL"));
    EXPECT_FALSE (shell->hasAutomationFor (128, "effect:1:timeL"));
    EXPECT_FALSE (shell->hasAutomationFor (-2, "effect:1:timeL"));

    // The same question as the rack asks it, by owner: an index outside the
    // track list falls back to the owner's track id; an owner naming no track says no.
    const auto trackId = shell->getStore().getState().tracks[(size_t) track].trackId;
    // Each owner pairs a track id with a track index. The first case has id 0 and a good index,
    // which shows that a valid index is enough. The others use index 90, past the list, so the id
    // decides.
    const struct
    {
        const char* name;
        RackOwner owner;
        bool has;
    } owners[] = {
        {"by index", RackOwner::track (0, track), true},
        {"by id past the list", RackOwner::track (trackId, 90), true},
        {"a stale index, then a gone id", RackOwner::track (trackId + 999, 90), false},
        {"the master", RackOwner::master(), false},
    };
    // The rack tab asks through a callback, so it must be set before it can be called.
    auto& ask = shell->getRackTab().hasAutomationFor;
    ASSERT_TRUE (ask != nullptr);
    ASSERT_TRUE (shell->trackHasAutomation != nullptr);
    EXPECT_TRUE (shell->trackHasAutomation (track, "effect:1:timeL"));
    for (const auto& o : owners)
        EXPECT_EQ (ask (o.owner, "effect:1:timeL"), o.has) << o.name;
    // Three kinds of answer: a track index, -1 for the master and -2 for an owner that names no
    // track. Keeping -2 apart from -1 stops a stale owner from being taken for the master.
    EXPECT_EQ (shell->automationTrackOf (RackOwner::track (trackId, 90)), track);
    EXPECT_EQ (shell->automationTrackOf (RackOwner::master()), -1);
    EXPECT_EQ (shell->automationTrackOf (RackOwner::track (trackId + 999, 90)), -2);
}

// Sends one device parameter through name, text, baseline and parsing, then repeats this with ids
// that lead to no parameter.
TEST_F (AutomationTargets, BuiltInParametersReadInTheirOwnRange)
{
    // The gain effect's "gainDb" runs from -60 to 20 dB.
    const juce::String id = "effect:0:gainDb";
    EXPECT_EQ (shell->getAutomationParamName (track, id), "Gain Db");
    // 0.75 is -60 + 0.75 * 80 = 0, and 0.1 further down is -60 + 8 = -52. The text has no unit.
    EXPECT_EQ (shell->formatAutomationValue (track, id, 0.75f), "0");
    EXPECT_EQ (shell->formatAutomationValue (track, id, 1.0f), "20");
    EXPECT_EQ (shell->formatAutomationValue (track, id, 0.1f), "-52");
    // The baseline is the place of 0 dB in the range, 60 / 80, not the bottom of the lane.
    EXPECT_FLOAT_EQ (shell->getAutomationBaselineValue (track, id), 0.75f);
    // Blanks and the unit are ignored, and (-20 + 60) / 80 gives 0.5.
    EXPECT_NEAR (*shell->parseAutomationValueText (track, id, " -20 dB "), 0.5f, 1.0e-6f);
    EXPECT_FALSE (shell->parseAutomationValueText (track, id, "   ").has_value());

    // Ids that name nothing fall back: the id, a percentage, the generic number rule, a zero baseline.
    for (const juce::String missing : {"effect:7:gainDb", "effect:0:nothing", "effect:x:gainDb"})
    {
        // The three ids fail at different points: a slot with no device, a device without that
        // parameter, and a slot that is not a number.
        EXPECT_EQ (shell->getAutomationParamName (track, missing), missing);
        EXPECT_EQ (shell->formatAutomationValue (track, missing, 0.5f), "50%");
        EXPECT_NEAR (*shell->parseAutomationValueText (track, missing, "25"), 0.25f, 1.0e-6f);
        EXPECT_FLOAT_EQ (shell->getAutomationBaselineValue (track, missing), 0.0f);
    }
    // Fixed targets are resolved without a device, and a pan rests at its centre.
    EXPECT_EQ (shell->getAutomationParamName (track, "track:pan"), "Pan");
    EXPECT_FLOAT_EQ (shell->getAutomationBaselineValue (track, "track:pan"), 0.5f);
    EXPECT_EQ (shell->getAutomationParamName (40, "effect:0:gainDb"), "effect:0:gainDb") << "an empty slot";
    EXPECT_EQ (shell->formatAutomationValue (-1, "effect:0:gainDb", 0.5f), "50%") << "the master has no track chain";
}

// The status line joins the track's name, the target's name, what was done, the value and the
// beat. Showing a lane is checked through the undo history.
TEST_F (AutomationTargets, ALaneEditIsTheStatusLineAndShowingALaneIsOneStep)
{
    shell->getStore().dispatch (VirodadStore::SetTrackNameAction{track, "Bass", VirodadStore::makeActionUndoInfo ("Rename", true, false)});
    // 0.5 is written by the target's own rule, 0.0 dB for a track volume, and the beat with two
    // decimals.
    shell->showAutomationEditStatus (track, "track:volume", "moved", 4.0, 0.5f);
    EXPECT_EQ (shell->getStatusLabel().getText(), "Bass Volume moved: 0.0 dB at beat 4.00");
    // Index -1 reads as "Master". Without a value the colon and the value text are left out.
    shell->showAutomationEditStatus (-1, "master:pan", "removed", 1.5, std::nullopt);
    EXPECT_EQ (shell->getStatusLabel().getText(), "Master Pan removed at beat 1.50");

    auto& store = shell->getStore();
    // A copy of the labels, so later actions do not change it.
    const auto before = store.getUndoLabels();
    shell->showAutomationLane (40, "track:volume");
    EXPECT_EQ (store.getUndoLabels(), before) << "an empty track slot";
    shell->showAutomationLane (track, "effect:0:gainDb");
    ASSERT_EQ (store.getUndoLabels().size(), before.size() + 1);
    // The newest step comes first in the label list.
    EXPECT_EQ (store.getUndoLabels()[0], "Toggle automation lane");
    const auto& lanes = store.getState().tracks[(size_t) track].automationLanes;
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (lanes[0].parameterId, "effect:0:gainDb");
    EXPECT_TRUE (lanes[0].enabled);
}
// A knob of a device panel in the rack: "Add track automation" shows its
// slot's lane in one undo step, and a move while nothing plays records nothing.
TEST_F (AutomationTargets, ARackPanelsKnobShowsItsSlotsLane)
{
    // Brings the rack's slot hosts up to date with the two effects before one is looked up.
    shell->refreshRackView();
    auto* host = shell->getRackTab().getChain().findSlotHost (RackSlotKind::AudioEffect, 1);
    ASSERT_NE (host, nullptr);
    ASSERT_NE (host->getPanel(), nullptr) << "the delay's panel";
    MappedKnob* knob = nullptr;
    // A std::function rather than a plain lambda, because the search calls itself for each child
    // component.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        // The null check keeps the first match, though the walk goes on through the rest of the
        // panel. Knobs without a parameter id are passed over, since they would give a lane id
        // that ends after "effect:1:".
        if (auto* k = dynamic_cast<MappedKnob*> (&c); k != nullptr && knob == nullptr && k->parameterId.isNotEmpty()
                                                      && k->parameterId != "slot_mix" && k->parameterId != "slot_pan")
            knob = k;
        for (auto* child : c.getChildren())
            find (*child);
    };
    find (*host->getPanel());
    ASSERT_NE (knob, nullptr);
    ASSERT_TRUE (knob->onAddTrackAutomation);

    auto& store = shell->getStore();
    const auto before = store.getUndoLabels().size();
    // The knob hands over only its own parameter id. The slot prefix in the lane id checked below
    // is added on the way to the store.
    knob->onAddTrackAutomation (knob->parameterId);
    ASSERT_EQ (store.getUndoLabels().size(), before + 1);
    EXPECT_EQ (store.getUndoLabels()[0], "Toggle automation lane");
    const auto& lanes = store.getState().tracks[(size_t) track].automationLanes;
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (lanes[0].parameterId, "effect:1:" + knob->parameterId);
    EXPECT_TRUE (lanes[0].enabled);

    // Jumps to the minimum, or to the maximum when already there, so each call changes the value
    // and a notification is sent. The synchronous kind delivers it before the call returns, so the
    // buffer can be checked right away.
    const auto move = [&] {
        knob->setValue (knob->getValue() > knob->getMinimum() ? knob->getMinimum() : knob->getMaximum(),
                        juce::sendNotificationSync);
    };
    move();
    EXPECT_TRUE (shell->getAutomationRecordBuffer().isEmpty()) << "automation writing is off";

    // Writing on and the take running: the move lands in the take's buffer.
    store.dispatch (VirodadStore::SetAutomationModeAction{2, VirodadStore::makeActionUndoInfo ("Automation mode", false, false)});
    // Puts the play position two seconds in, counted in samples at the engine's rate.
    engine.positionSamples.store ((int64_t) (2.0 * engine.getEngineSampleRate()));
    // Sets the engine's flag directly, without starting a real take, and clears it straight after
    // the move so that only this one is recorded.
    engine.recording.store (true);
    move();
    engine.recording.store (false);
    const auto& entries = shell->getAutomationRecordBuffer().getEntries();
    ASSERT_EQ (entries.size(), 1u);
    // Entries are keyed by track and full lane id, so the knob's move must already carry its slot.
    EXPECT_EQ (entries.begin()->first, std::make_pair (track, "effect:1:" + knob->parameterId));
    ASSERT_EQ (entries.begin()->second.size(), 1u);
    // The buffer holds the normalised value, not the number the knob shows.
    EXPECT_FLOAT_EQ (entries.begin()->second[0].value, (float) knob->normaliseParameterValue (knob->getValue()));
    // Drops the recorded point, so no pending take is left when the fixture is torn down.
    shell->getAutomationRecordBuffer().clear();
}

// Follows one clip's targets from the list the shell builds to the piano roll, then through adding
// lanes and emptying the editors.
TEST_F (AutomationTargets, ANotesClipOffersItsTracksDeviceTargetsThenItsOwnLanes)
{
    namespace S = VirodadStore;
    auto& store = shell->getStore();
    // The id is drawn before the clip is created, so the later actions and lookups can name the
    // clip.
    const auto clipId = store.nextEntityId();
    store.dispatch (S::CreateContentAction{track, 0, 0.0, 8.0, "Verse", {}, 0.0, 0.0, false, clipId, 0,
                                           S::makeActionUndoInfo ("Create clip", true, false)});
    // Builds a lane that is either shown with one point at beat 1 or hidden and empty. The hidden
    // one is needed further down, where picking its target must bring it back.
    const auto lane = [] (const char* id, bool withPoint)
    {
        AutomationLane l;
        l.parameterId = id;
        l.enabled = withPoint;
        if (withPoint)
            l.points.push_back ({1.0, 0.3f, 0.0f, 0});
        return l;
    };
    store.dispatch (S::SetContentClipAutomationAction{
        clipId,
        S::automationLanesToVar ({lane ("effect:0:gainDb", false), lane ("instrument:midi:cc:74", true),
                                  lane ("singer:energy", true)}),
        S::makeActionUndoInfo ("Edit clip automation", true, false)});
    auto* engineTrack = engine.getTrack (track);
    // Waits for the clip and then for its three lanes. The size is tested first, so the clip is
    // not indexed before it exists.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return engineTrack->contents.size() == 1 && engineTrack->contents[0]->clipAutomationLanes.size() == 3; }, 5000));

    std::map<juce::String, juce::String> groups;
    const auto list = shell->buildClipAutomationParameters (track, engineTrack->contents[0], &groups);
    std::vector<juce::String> listed;
    for (const auto& [id, name] : list)
        listed.push_back (id);
    ASSERT_FALSE (listed.empty());
    EXPECT_EQ (listed.front(), "instrument:midi:pitch") << "track volume and pan are never clip targets";
    // The gain is offered by the device and also has a lane in the clip, but must be listed once.
    EXPECT_EQ (std::count (listed.begin(), listed.end(), "effect:0:gainDb"), 1);
    // No device lists controller 74, so it is there only because the clip has a lane for it, and
    // it comes after the device targets.
    EXPECT_EQ (list.back(), (std::pair<juce::String, juce::String>{"instrument:midi:cc:74", "CC 74"}));
    // A lane in the clip is not enough for a singer target: this one has a point and is still left
    // out.
    EXPECT_EQ (std::count (listed.begin(), listed.end(), "singer:energy"), 0);
    EXPECT_TRUE (groups.empty()) << "built-in devices have no parameter groups";
    // Without a clip the list is empty, and the group map may be left out.
    EXPECT_TRUE (shell->buildClipAutomationParameters (track, nullptr, nullptr).empty());

    // Selecting the clip hands the piano roll the same list, the lanes with points marked.
    S::SelectContentAction select;
    select.contentId = clipId;
    store.dispatch (select);
    // Asks the piano roll for its targets on each call, so the wait below notices when the list is
    // filled. nullptr means the target is not offered.
    const auto target = [&] (const juce::String& id) -> const Virodad::LaneTargets::Entry*
    {
        for (const auto& e : shell->getPianoRoll().getLaneTargets())
            if (e.id == id)
                return &e;
        return nullptr;
    };
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return target ("effect:0:gainDb") != nullptr; }, 5000));
    EXPECT_EQ (target ("effect:0:gainDb")->label, "Gain Db");
    ASSERT_NE (target ("instrument:midi:cc:74"), nullptr);
    EXPECT_TRUE (target ("instrument:midi:cc:74")->hasData);
    // The clip does have a lane for the gain, but an empty one, and the mark is about points.
    EXPECT_FALSE (target ("effect:0:gainDb")->hasData);

    // Picking a target: a hidden lane comes back, a new one is added, each one step.
    const auto clipLanes = [&]
    {
        std::vector<std::pair<juce::String, bool>> out;
        for (const auto& l : S::automationLanesFromVar (store.getState().findContent (clipId)->clipAutomationData))
            out.emplace_back (l.parameterId, l.enabled);
        return out;
    };
    // Counted after the selection, so the difference below comes from the lane edits alone.
    const auto steps = store.getUndoLabels().size();
    ASSERT_TRUE (shell->isSelectedNotesClipOnTrack (track));
    EXPECT_FALSE (shell->isSelectedNotesClipOnTrack (0));
    // This lane exists but is hidden, so it is switched on in its place. The next call names a
    // target without a lane, which is added at the end.
    shell->addClipAutomationLane (track, "effect:0:gainDb");
    shell->addClipAutomationLane (track, "effect:1:timeL");
    EXPECT_EQ (clipLanes(), (std::vector<std::pair<juce::String, bool>>{{"effect:0:gainDb", true},
                                                                       {"instrument:midi:cc:74", true},
                                                                       {"singer:energy", true},
                                                                       {"effect:1:timeL", true}}));
    ASSERT_EQ (store.getUndoLabels().size(), steps + 2);
    EXPECT_EQ (store.getUndoLabels()[0], "Edit clip automation");
    // The selected clip is on another track, so the request ends in a hint on the status line.
    shell->addClipAutomationLane (0, "effect:0:gainDb");
    EXPECT_EQ (shell->getStatusLabel().getText(), "Select a pianoroll clip on this track to add clip automation");
    EXPECT_EQ (store.getUndoLabels().size(), steps + 2) << "nothing dispatched for a track without the clip";

    // Emptying the clip editors (a project change, the control API) leaves no
    // clip targets and takes the empty "Content" tab out, the default tab in front.
    auto& tabs = shell->getBottomTabs();
    // Selecting the clip has brought this tab to the front, which makes the switch to "Rack" below
    // meaningful.
    EXPECT_EQ (tabs.getCurrentTabName(), "Content");
    shell->clearActiveContentEditors();
    // Lets work queued by the clearing run before the editors and tabs are checked.
    VirodadTest::pumpMessages (10);
    EXPECT_EQ (shell->getActiveContent(), nullptr);
    EXPECT_EQ (target ("effect:0:gainDb"), nullptr);
    EXPECT_EQ (tabs.getCurrentTabName(), "Rack");
    EXPECT_LT (tabs.indexOfTab ("Content"), 0) << "no empty Content tab";
}
} // namespace

// The header's automation picker offers clip rows while one of the row's
// clips is selected; picking one adds the lane to that notes clip as one step
// and shows a lane for it under the row, which outlives the next lane rebuild.
TEST_F (AutomationTargets, TheHeadersClipRowsAddALaneToTheSelectedNotesClipAndShowItUnderTheRow)
{
    namespace S = VirodadStore;
    auto& store = shell->getStore();
    auto& panel = shell->getArrangementPanel();
    const auto clipId = store.nextEntityId();
    store.dispatch (S::CreateContentAction{track, 0, 4.0, 8.0, "Hook", {}, 0.0, 0.0, false, clipId, 0,
                                           S::makeActionUndoInfo ("Create clip", true, false)});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.getTrack (track)->contents.size() == 1; }, 5000));
    auto* header = panel.getHeader (track);
    auto* other = panel.getHeader (0);
    ASSERT_NE (header, nullptr);
    ASSERT_NE (other, nullptr);
    // A header can list the same id for the track and for the clip, so isClip picks the clip's
    // row. The row is returned as a copy and stays usable after the options are built again.
    const auto clipRow = [] (TrackInfoComponent& h, const juce::String& id) -> std::optional<Virodad::TrackAutomationOption>
    {
        for (const auto& r : h.automationOptions())
            if (r.isClip && r.id == id)
                return r;
        return std::nullopt;
    };
    const juce::String id = "effect:0:gainDb";
    // A new clip comes selected: nothing selected first.
    store.dispatch (S::DeselectAllAction{S::makeActionUndoInfo ("Deselect all", false, false)});
    // The header's flag follows the store through messages, so the check for a missing row waits
    // for it.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !header->hasSelectedClip; }, 5000));
    EXPECT_FALSE (clipRow (*header, id).has_value()) << "no clip selected";

    S::SelectContentAction select;
    select.contentId = clipId;
    store.dispatch (select);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return header->hasSelectedClip; }, 5000));
    EXPECT_FALSE (other->hasSelectedClip);
    EXPECT_FALSE (clipRow (*other, id).has_value());
    const auto row = clipRow (*header, id);
    ASSERT_TRUE (row.has_value());
    EXPECT_FALSE (clipRow (*header, "track:volume").has_value()) << "track volume is never a clip target";

    // Taken after the selection, so the one extra step counted below is the lane's.
    const auto steps = store.getUndoLabels().size();
    header->handleAutomationChoice (*row);
    // The choice may reach the store after this call returns, so the new step is waited for.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return store.getUndoLabels().size() == steps + 1; }, 5000));
    EXPECT_EQ (store.getUndoLabels()[0], "Edit clip automation");
    const auto lanes = S::automationLanesFromVar (store.getState().findContent (clipId)->clipAutomationData);
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (lanes[0].parameterId, id);
    EXPECT_TRUE (lanes[0].enabled);
    EXPECT_TRUE (store.getState().tracks[(size_t) track].automationLanes.empty()) << "no track lane is made";

    ASSERT_TRUE (panel.isAutomationLaneShown (track, id));
    // Reads the name from the row shown under the track. An empty string means no such row and
    // fails the comparison below.
    const auto shownName = [&]
    {
        for (const auto& r : panel.getLane (track)->getAutomationRows())
            if (r.parameterId == id)
                return r.displayName;
        return juce::String();
    };
    EXPECT_EQ (shownName(), shell->getAutomationParamName (track, id));

    // A track lane shown afterwards rebuilds the row's lanes: the clip's stays.
    shell->showAutomationLane (track, "track:pan");
    // Once this lane is shown the rebuild has happened, so the next check tests what survived it.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel.isAutomationLaneShown (track, "track:pan"); }, 5000));
    EXPECT_TRUE (panel.isAutomationLaneShown (track, id));

    // Picking it again adds no second lane and no second row.
    header->handleAutomationChoice (*row);
    // There is no change to wait for here, so messages are pumped for a while to give an unwanted
    // second row the chance to appear.
    VirodadTest::pumpMessages (20);
    EXPECT_EQ (S::automationLanesFromVar (store.getState().findContent (clipId)->clipAutomationData).size(), 1u);
    // Counts the rows with this id, as the shown check alone could not tell one row from two.
    int rows = 0;
    for (const auto& r : panel.getLane (track)->getAutomationRows())
        rows += r.parameterId == id ? 1 : 0;
    EXPECT_EQ (rows, 1);
}
