/*
 * Checks the list of targets a piano roll lane can show, first as LaneTargets builds it from
 * parameter ids, then as PianoRollContainer uses it. The builder merges known MIDI controllers
 * into the MIDI group and sorts other parameters into groups by their id. The container tests
 * follow one container through a series of selections and rebuilds, so each check depends on the
 * calls before it.
 */
#include "editors/PianoRollContainer.h"
#include "editors/pianoroll/LaneTargets.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
juce::StringArray labelsOf (const std::vector<LaneTargets::Entry>& entries)
{
    juce::StringArray labels;
    for (const auto& e : entries)
        labels.add (e.group + ":" + e.label);
    return labels;
}
} // namespace

TEST (LaneTargets, OrderAndGroups)
{
    // With no input at all, these six fixed entries remain.
    EXPECT_EQ (labelsOf (LaneTargets::buildEntries ({}, {}, {}, {})).joinIntoString ("|"),
               "NOTE:Note velocity|NOTE:Note panning|MIDI:Aftertouch|MIDI:Modwheel|MIDI:Pitch|MIDI:CC number...");

    // Given out of order to show the sorting. Effect numbers are shown one higher than in the id,
    // so "effect:2" becomes "Effect 3", and "effect:x", which has no number, lands in "Effect 0".
    // An empty label falls back to the id, as for "volume". Controller 200 is out of range and is
    // listed as an ordinary instrument parameter.
    const std::vector<LaneTargets::Parameter> params{
        {"effect:2:cutoff", "Cutoff"},        {"effect:0:mix", "Mix"},         {"volume", ""},
        {"instrument:midi:cc:74", "Bright"}, {"instrument:midi:cc:200", "Far"}, {"instrument:midi:cc:1", "Mod"},
        {"effect:x", "Odd"},                 {"instrument:gain", "Gain"},      {"instrument:midi:pitch", "P"},
    };
    // Controller 74 comes both as a parameter and in the last list but gets one entry, named by
    // its number and not "Bright". Controller 1 is covered by Modwheel, and 20 is added from the
    // list alone.
    auto entries = LaneTargets::buildEntries (params, {"effect:0:mix", "instrument:midi:cc:74"},
                                              {{"instrument:gain", "dB"}}, {74, 1, 20});
    EXPECT_EQ (labelsOf (entries).joinIntoString ("|"),
               "NOTE:Note velocity|NOTE:Note panning|MIDI:Aftertouch|MIDI:Modwheel|MIDI:Pitch|MIDI:CC 20|MIDI:CC 74|"
               "MIDI:CC number...|Instrument:Far|Instrument:Gain|Effect 0:Odd|Effect 1:Mix|Effect 3:Cutoff|"
               "Other:volume");
    // Entry 6 is "CC 74" and entry 9 is "Gain"; adding a fixed entry shifts both.
    EXPECT_TRUE (entries[6].hasData);
    EXPECT_EQ (entries[9].extra, "dB");
    EXPECT_EQ (LaneTargets::laneModeFor ("instrument:midi:modwheel"), 3);
    EXPECT_EQ (LaneTargets::laneModeFor ("effect:0:mix"), 5);
    EXPECT_EQ (LaneTargets::ccTargetId (1), "instrument:midi:modwheel");
}

TEST (LaneTargets, DigitsOnlyControllerIdsCountByValue)
{
    // Leading zeros name the same controller; a number past the int range stays an ordinary parameter.
    const std::vector<LaneTargets::Parameter> params{{"instrument:midi:cc:0000074", "Padded"},
                                                     {"instrument:midi:cc:0000001", "Mod"},
                                                     {"instrument:midi:cc:99999999999", "Huge"}};
    EXPECT_EQ (labelsOf (LaneTargets::buildEntries (params, {}, {}, {})).joinIntoString ("|"),
               "NOTE:Note velocity|NOTE:Note panning|MIDI:Aftertouch|MIDI:Modwheel|MIDI:Pitch|MIDI:CC 74|"
               "MIDI:CC number...|Instrument:Huge");
}

TEST (LaneTargets, ContainerSelectsAddsAndFallsBack)
{
    PianoRollContainer container;
    auto& lane = container.getLane();
    container.addMidiCcLane (1);
    EXPECT_EQ (container.getLaneTarget(), "instrument:midi:modwheel");
    EXPECT_EQ (lane.getMode(), VelocityEditorComponent::modWheelMode);
    EXPECT_EQ (container.getLaneTargets().size(), 6u); // no controller entry for 1

    // A number that is too high is limited to 127, and the lane gets an entry and a button text
    // for that controller.
    container.addMidiCcLane (300);
    EXPECT_EQ (container.getLaneTarget(), "instrument:midi:cc:127");
    EXPECT_EQ (container.getLaneSelector().getButtonText(), "CC 127");
    EXPECT_EQ (lane.getMode(), VelocityEditorComponent::controllerMode);
    EXPECT_EQ (lane.currentTargetId(), "instrument:midi:cc:127");

    container.setClipAutomationParameters ({{"effect:0:mix", "Mix"}}, {}, {});
    container.setLaneTarget ("effect:0:mix");
    EXPECT_EQ (container.getLaneSelector().getButtonText(), "Mix");
    const auto before = container.getLaneTargets().size();
    // Setting the same parameters again must neither add entries twice nor lose the shown target.
    container.setClipAutomationParameters ({{"effect:0:mix", "Mix"}}, {}, {});
    EXPECT_EQ (container.getLaneTargets().size(), before);
    EXPECT_EQ (container.getLaneTarget(), "effect:0:mix");
    // A rebuild without the shown parameter returns to velocity.
    container.setClipAutomationParameters ({{"effect:1:drive", "Drive"}}, {}, {});
    EXPECT_EQ (container.getLaneTarget(), "@note:velocity");
    EXPECT_EQ (lane.getMode(), VelocityEditorComponent::velocityMode);

    // This id does not become the lane's target; velocity stays selected.
    container.setLaneTarget ("@midi:cc:add");
    EXPECT_EQ (container.getLaneTarget(), "@note:velocity");
    EXPECT_EQ (container.lanePickerOptions().size(), container.getLaneTargets().size());
}
