// The controller links a mapped control reads and writes through the running
// window's providers, with a project file written here in the older form
// (device text and formula text only, no editor fields).

#include "shell/ProjectWindowFixture.h"
#include "widgets/MappedControlHelpers.h"

#include <gtest/gtest.h>

namespace
{
using Link = MappedControlHelpers::ControllerLinkUiState;

// Both tests open the window themselves with a project of their own, so SetUp is overridden empty
// and the base fixture's SetUp does not run.
class ControllerLinkProviders : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}

    // Gives the first mapping with that id, or nullptr when there is none. The pointer leads into
    // the state's own vector, so it holds only until the mappings change.
    static const VirodadStore::ControllerMapping* mappingFor (const VirodadStore::AppState& state, const juce::String& id)
    {
        for (const auto& m : state.controllerMappings)
            if (m.targetControlId == id)
                return &m;
        return nullptr;
    }
};

TEST_F (ControllerLinkProviders, OlderRecordsOpenWithTheRowsTheirTextsDescribe)
{
    // None of these links has a step, shortcut or name field, so the loader has to work those out
    // from inputDevice and formula. The sidechain source is given by track index, not by trackId:
    // 1 means the unnamed track with id 41.
    ASSERT_TRUE (openWindow (R"j({
  "version": 1, "projectTitle": "Links", "global": {"bpm": 120.0},
  "nextContentId": 3, "nextTrackId": 60,
  "tracks": [
    {"trackId": 57, "trackUid": "u-a", "index": 0, "type": 1, "name": "Vox", "contentIds": []},
    {"trackId": 41, "trackUid": "u-b", "index": 1, "type": 1, "name": "", "contentIds": []}],
  "contents": [],
  "controllerMappings": [
    {"targetControlId": "master/volume", "links": [
      {"linkType": "midi_cc", "inputDevice": "", "midiChannel": 3, "ccNumber": 21, "formula": "Inverted(Input)",
       "outputMin": 0.25, "outputMax": 2.0},
      {"linkType": "keyboard_shortcut", "inputDevice": "Alt+J", "formula": "Decrement(Input, 0.2500x ,value) (percent)"},
      {"linkType": "keyboard_shortcut", "inputDevice": "Alt+K", "formula": "Increment(Input,,percent)"},
      {"linkType": "sidechain", "inputDevice": "Any Input", "formula": "Default(Envelope)",
       "sidechainTrackIndex": 1, "sidechainPreFader": true}]}]
})j"));
    auto& load = MappedControlHelpers::linkLoader();
    ASSERT_TRUE (load != nullptr);
    // An empty id and an id without a mapping both give no rows at all, rather than one default
    // row.
    EXPECT_TRUE (load ("").empty());
    EXPECT_TRUE (load ("master/pan").empty());

    const auto rows = load ("master/volume");
    ASSERT_EQ (rows.size(), 4u);

    EXPECT_EQ (rows[0].name, "Controller Link");
    EXPECT_EQ (rows[0].inputDevice, "Any Input") << "an empty device text opens as any input";
    // A row counts channels one higher than the file does: 3 opens as 4, and in the test below a
    // row's 1 is stored as 0.
    EXPECT_EQ (rows[0].midiChannel, 4);
    EXPECT_EQ (rows[0].formula, Link::inverted);
    EXPECT_EQ (rows[0].outputMin, "0.2500") << "the output range opens with four decimals";
    EXPECT_EQ (rows[0].outputMax, "2.0000");

    // The step sits between the first "(" and the first ")", after the first ",".
    EXPECT_EQ (rows[1].formula, Link::decrement);
    // Here the first parentheses hold "Input, 0.2500x ,value", so the text after the first comma
    // starts with a space and the number is followed by an "x". Neither may end up in the step.
    EXPECT_EQ (rows[1].step, "0.2500");
    // Within the parentheses the unit reads "value"; "percent" stands only behind them. The whole
    // text is searched, not just the arguments.
    EXPECT_TRUE (rows[1].stepIsPercent) << "the formula text holds \"percent\"";
    // The file keeps the key combination in inputDevice, and the opened row shows it in both
    // fields.
    EXPECT_EQ (rows[1].inputDevice, "Alt+J");
    EXPECT_EQ (rows[1].shortcut, "Alt+J");

    EXPECT_EQ (rows[2].step, "0.05") << "an empty step reads as the default";
    EXPECT_TRUE (rows[2].stepIsPercent);

    EXPECT_EQ (rows[3].linkType, Link::sidechain);
    EXPECT_EQ (rows[3].sidechainTrackIndex, 1);
    // The track's name is empty, so its number stands in, counted from one: index 1 gives "Track
    // 2".
    EXPECT_EQ (rows[3].sidechainTrackName, "Track 2") << "the source's name comes from the project's track";
    EXPECT_TRUE (rows[3].sidechainPreFader);
}

TEST_F (ControllerLinkProviders, CommittedRowsAreStoredInTheirOwnForm)
{
    ASSERT_TRUE (openWindow (R"j({
  "version": 1, "projectTitle": "Links", "global": {"bpm": 120.0},
  "nextContentId": 3, "nextTrackId": 60,
  "tracks": [{"trackId": 57, "trackUid": "u-a", "index": 0, "type": 1, "name": "Vox", "contentIds": []}],
  "contents": []
})j"));
    auto& save = MappedControlHelpers::linkSaver();
    ASSERT_TRUE (save != nullptr);

    Link key;
    key.linkType = Link::keyboardShortcut;
    // An empty shortcut and a zero step are the edge cases of this row. Channel 5 and controller
    // 64 are set so that the zeros expected below prove the saver drops them for keyboard links.
    key.shortcut = "";
    key.midiChannel = 5;
    key.ccNumber = "64";
    key.formula = Link::decrement;
    key.step = "0";
    // Link type and formula stay at their defaults, which are stored as "midi_cc" and
    // "Default(Input)".
    Link cc;
    cc.inputDevice = "";
    cc.midiChannel = 1;
    cc.ccNumber = "200";

    save ("", {key});
    EXPECT_TRUE (shell->getStore().getState().controllerMappings.empty()) << "an empty id stores nothing";

    // The links are stored in the order of the rows, so links[0] is the key and links[1] the
    // controller.
    save ("master/volume", {key, cc});
    const auto* mapping = mappingFor (shell->getStore().getState(), "master/volume");
    ASSERT_NE (mapping, nullptr);
    ASSERT_EQ (mapping->links.size(), 2u);

    const auto& k = mapping->links[0];
    EXPECT_EQ (k.linkType, "keyboard_shortcut");
    EXPECT_EQ (k.inputDevice, "Shortcut") << "an empty shortcut is stored under a name";
    EXPECT_EQ (k.midiChannel, 0) << "keyboard links keep no channel";
    EXPECT_EQ (k.ccNumber, 0) << "keyboard links keep no controller";
    // A step of 0 would change nothing per key press; it is raised to 0.0001. The unit is "value"
    // because stepIsPercent was not set.
    EXPECT_EQ (k.formula, "Decrement(Input,0.0001,value)");

    const auto& c = mapping->links[1];
    EXPECT_EQ (c.linkType, "midi_cc");
    EXPECT_EQ (c.inputDevice, "Any Input");
    EXPECT_EQ (c.midiChannel, 0);
    // 200 is limited to 127, the highest controller number the saver lets through here.
    EXPECT_EQ (c.ccNumber, 127);
    EXPECT_EQ (c.formula, "Default(Input)");
    EXPECT_FLOAT_EQ (c.inputMin, 0.0f);
    EXPECT_FLOAT_EQ (c.inputMax, 127.0f);
}
} // namespace
