#include "widgets/ControllerLinkRecords.h"

#include "store/json/ControllerMappingJson.h"

#include <gtest/gtest.h>

namespace
{
using namespace MappedControlHelpers;
using Link = ControllerLinkUiState;

LinkList throughProjectJson (const LinkList& links)
{
    const auto text =
        juce::JSON::toString (VirodadStore::controllerMappingToVar (linksToMapping ("master/volume", links)));
    const auto mapping = VirodadStore::controllerMappingFromVar (juce::JSON::parse (text));
    EXPECT_EQ (mapping.targetControlId, "master/volume");
    return linksFromMapping (mapping);
}

struct KindCase
{
    const char* label;
    Link link;
};

std::vector<KindCase> kindCases()
{
    std::vector<KindCase> cases;
    for (int formula : {1, 2, 3, 4, 5})
        for (int takeover : {0, 1, 2})
        {
            Link cc;
            cc.name = "Mod wheel " + juce::String (formula) + "/" + juce::String (takeover);
            cc.inputDevice = "Launch Control";
            cc.midiChannel = 11; // MIDI channel 10
            cc.ccNumber = "74";
            cc.formula = formula;
            cc.takeover = takeover;
            cc.outputMin = "20.0";
            cc.outputMax = "20000.0";
            cc.strength = 0.25f;
            cases.push_back ({"midi cc", cc});
        }

    for (int formula : {101, 102})
        for (bool percent : {false, true})
        {
            Link key;
            key.name = "Nudge";
            key.linkType = Link::keyboardShortcut;
            key.shortcut = "Ctrl+Shift+Up";
            key.ccNumber = "0"; // a key press is stored without a controller
            key.formula = formula;
            key.step = "0.125";
            key.stepIsPercent = percent;
            cases.push_back ({"keyboard", key});
        }

    for (int formula : {1, 2})
    {
        Link sc;
        sc.name = "Duck";
        sc.linkType = Link::sidechain;
        sc.inputDevice = "Any Input";
        sc.formula = formula;
        sc.takeover = 1;
        sc.sidechainTrackIndex = 3;
        sc.sidechainTrackName = "Kick";
        sc.sidechainPreFader = true;
        sc.sidechainSensitivity = 1.5f;
        sc.sidechainAttackMs = 5.0f;
        sc.sidechainReleaseMs = 250.0f;
        sc.strength = 0.75f;
        cases.push_back ({"sidechain", sc});
    }
    return cases;
}

TEST (ControllerLinkRecords, EveryLinkKindSurvivesTheProjectJson)
{
    for (const auto& c : kindCases())
    {
        const auto back = throughProjectJson ({c.link, Link{}});
        ASSERT_EQ (back.size(), 2u) << c.label;
        // The output range comes back as numbers written to four decimals.
        const auto opened = [] (Link link)
        {
            link.outputMin = juce::String (link.outputMin.getFloatValue(), 4);
            link.outputMax = juce::String (link.outputMax.getFloatValue(), 4);
            return link;
        };
        EXPECT_TRUE (back[0] == opened (c.link)) << c.label << " formula " << c.link.formula << " takeover " << c.link.takeover
                                        << " name " << back[0].name << " step " << back[0].step << " out "
                                        << back[0].outputMin << ".." << back[0].outputMax << " dev "
                                        << back[0].inputDevice << " ch " << back[0].midiChannel << " sc "
                                        << back[0].shortcut;
        EXPECT_TRUE (back[1] == opened (Link{})) << c.label;
    }
}

TEST (ControllerLinkRecords, StoredFormOfEachKind)
{
    Link key;
    key.linkType = Link::keyboardShortcut;
    key.shortcut = "Ctrl+K";
    key.formula = Link::decrement;
    key.step = "0.00001";
    key.stepIsPercent = true;
    const auto keyRecord = linkToRecord (key);
    EXPECT_EQ (keyRecord.linkType, "keyboard_shortcut");
    EXPECT_EQ (keyRecord.inputDevice, "Ctrl+K");
    EXPECT_EQ (keyRecord.formula, "Decrement(Input,0.0001,percent)");

    Link cc;
    cc.midiChannel = 1;
    cc.ccNumber = "7";
    cc.formula = Link::exponential;
    const auto ccRecord = linkToRecord (cc);
    EXPECT_EQ (ccRecord.linkType, "midi_cc");
    EXPECT_EQ (ccRecord.midiChannel, 0);
    EXPECT_EQ (ccRecord.ccNumber, 7);
    EXPECT_EQ (ccRecord.formula, "Default(Input)");

    Link sc;
    sc.linkType = Link::sidechain;
    sc.formula = Link::inverted;
    EXPECT_EQ (linkToRecord (sc).formula, "Inverted(Envelope)");
}

// Projects saved before the record kept names, takeover and formula codes.
TEST (ControllerLinkRecords, OlderRecordsDeriveWhatTheyLack)
{
    struct Case
    {
        const char* json;
        const char* name;
        int linkType;
        int formula;
        const char* step;
        bool percent;
        const char* shortcut;
    };
    const Case cases[] = {
        {R"j({"linkType": "midi_cc", "inputDevice": "Keys", "formula": "Inverted(Input)"})j", "Keys", 1, 2, "0.05",
         false, "Keys"},
        {R"j({"linkType": "midi_cc", "inputDevice": "", "formula": "x"})j", "Controller Link", 1, 1, "0.05", false, ""},
        {R"j({"linkType": "keyboard_shortcut", "inputDevice": "Alt+J", "formula": "Decrement(Input,2.5000,percent)"})j",
         "Alt+J", 2, 102, "2.5000", true, "Alt+J"},
        {R"j({"linkType": "keyboard_shortcut", "inputDevice": "J", "formula": ""})j", "J", 2, 101, "0.05", false, "J"},
        {R"j({"linkType": "sidechain", "inputDevice": "Any Input", "formula": "Inverted(Envelope)"})j", "Any Input", 3,
         2, "0.05", false, "Any Input"},
    };
    for (const auto& c : cases)
    {
        const auto link = linkFromRecord (VirodadStore::controllerLinkFromVar (juce::JSON::parse (c.json)));
        EXPECT_EQ (link.name, c.name) << c.json;
        EXPECT_EQ (link.linkType, c.linkType) << c.json;
        EXPECT_EQ (link.formula, c.formula) << c.json;
        EXPECT_EQ (link.step, c.step) << c.json;
        EXPECT_EQ (link.stepIsPercent, c.percent) << c.json;
        EXPECT_EQ (link.shortcut, c.shortcut) << c.json;
        EXPECT_EQ (link.takeover, 0) << c.json;
    }
}
} // namespace

#include "widgets/StoreLinkProviders.h"

namespace
{
// A control's links saved through the store come back to a new control of the same id.
TEST (StoreLinkProviders, LinksSurviveTheProjectState)
{
    VirodadStore::StateStore store;
    MappedControlHelpers::installStoreLinkProviders (store);

    MappedControlHelpers::ControllerLinkUiState link;
    link.name = "Fader";
    link.ccNumber = "7";
    link.takeover = MappedControlHelpers::ControllerLinkUiState::pickup;
    link.formula = MappedControlHelpers::ControllerLinkUiState::exponential;
    link.outputMin = "0.2500"; // the form a stored range opens in
    link.outputMax = "1.0000";

    struct Probe : juce::Component, MappedControlHelpers::KeyboardMappedControl
    {
        juce::Component* getComponent() override { return this; }
        void applyRelativeChange (double, bool) override {}
        void setValueFromMapping (double, double, bool) override {}
    };
    {
        Probe first;
        first.setControllerTargetId ("master/volume");
        first.applyLinksFromDialog ({link});
    }
    ASSERT_EQ (store.getState().controllerMappings.size(), 1u);
    EXPECT_EQ (store.getState().controllerMappings[0].targetControlId, "master/volume");

    Probe second;
    second.setControllerTargetId ("master/volume");
    second.ensureMappingsLoaded();
    ASSERT_EQ (second.getLinks().size(), 1u);
    EXPECT_TRUE (second.getLinks()[0] == link);
    MappedControlHelpers::uninstallStoreLinkProviders();
}
} // namespace
