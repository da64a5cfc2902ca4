// The value boxes under the knobs of the built-in effect panels in the rack
// of the running window: each editor its own size, Viber none, and the Aero's
// kept out of sight and out of reach of typing.

#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/EditorControls.h"
#include "widgets/ModulatableSlotComponent.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;

// One effect and the value box its knobs must have. The size is compared only where there is a
// box, so Viber's zeros are never read, while the width of 0 for "reverb2" is a real expectation.
struct BoxCase
{
    const char* typeId;
    int width, height;
    juce::Slider::TextEntryBoxPosition position;
    bool editable;
};

// In the chain's order below (not the family's), so a shifted slot shows.
const BoxCase boxCases[] = {
    {"viber", 0, 0, juce::Slider::NoTextBox, false},
    {"tube", 40, 12, juce::Slider::TextBoxBelow, true},
    {"bitcrusher", 44, 13, juce::Slider::TextBoxBelow, true},
    {"reverb2", 0, 7, juce::Slider::TextBoxBelow, false},
    {"filter", 50, 14, juce::Slider::TextBoxBelow, true},
    {"pan2d", 45, 14, juce::Slider::TextBoxBelow, true},
    {"microshift", 42, 12, juce::Slider::TextBoxBelow, true},
    {"vinyl", 50, 14, juce::Slider::TextBoxBelow, true},
    {"overdrive", 40, 12, juce::Slider::TextBoxBelow, true},
    {"limiter", 50, 14, juce::Slider::TextBoxBelow, true},
    {"reverb", 45, 14, juce::Slider::TextBoxBelow, true},
    {"pan3d", 50, 14, juce::Slider::TextBoxBelow, true},
    {"tape", 50, 14, juce::Slider::TextBoxBelow, true},
};

// Writes one bus track whose effects follow the order of boxCases, so that chain slot i belongs to
// boxCases[i]. The test depends on that match.
juce::String boxesProject()
{
    juce::String effects;
    int n = 0;
    for (const auto& c : boxCases)
    {
        // The uids are unique and count down while the slots count up: fx-viber-300, fx-tube-299,
        // fx-bitcrusher-298. Slots sorted by that number would come out in the wrong order and
        // fail.
        effects << (n > 0 ? ", " : "") << "{\"uid\": \"fx-" << c.typeId << "-" << (300 - n)
                << "\", \"isInternal\": true, \"internalPluginId\": \"" << c.typeId << "\", \"name\": \"" << c.typeId << "\"}";
        ++n;
    }
    return juce::String (R"({
  "version": 1, "projectTitle": "Boxes", "global": {"bpm": 97.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 12, "nextTrackId": 77,
  "tracks": [
    {"trackId": 74, "index": 0, "type": 1, "name": "Bus", "effects": [)")
           + effects + R"(],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";
}

class RackKnobValueBoxes : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (RackKnobValueBoxes, EachEditorShowsItsOwnValueBoxUnderItsKnobs)
{
    ASSERT_TRUE (openWindow (boxesProject()));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    using Virodad::Rack::RackSlotKind;
    constexpr int count = (int) std::size (boxCases);
    // Waits for the last slot, index 12 of the 13 cases.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        return shell->getRackTab().getChain().findSlotHost (RackSlotKind::AudioEffect, count - 1) != nullptr;
    }, 5000)) << "the rack did not build every slot";

    for (int slot = 0; slot < count; ++slot)
    {
        const auto& expected = boxCases[slot];
        SCOPED_TRACE (expected.typeId);
        auto* host = shell->getRackTab().getChain().findSlotHost (RackSlotKind::AudioEffect, slot);
        ASSERT_NE (host, nullptr);
        auto* panel = host->getPanel();
        // The cast gives null for a null panel as well as for one of another type, so the single
        // assertion on the controls covers both.
        auto* slotPanel = dynamic_cast<ModulatableSlotComponent*> (panel);
        auto* controls = slotPanel != nullptr ? slotPanel->getEditorControls() : nullptr;
        ASSERT_NE (controls, nullptr);
        int knobs = 0;
        for (const auto& c : controls->all())
        {
            // The list also holds controls without a knob, which have no value box to compare.
            if (c->knob == nullptr)
                continue;
            // Counted so that an editor with no knobs fails below; otherwise the loop would pass
            // without having checked anything.
            ++knobs;
            SCOPED_TRACE (c->name);
            auto& k = *c->knob;
            // Bitcrusher's sample rate reads "8000 Hz" and needs the room.
            const int width = juce::String (expected.typeId) == "bitcrusher" && c->name == "Sample Rate" ? 58 : expected.width;
            // Position and editability are compared for every knob, with or without a box.
            EXPECT_EQ (k.getTextBoxPosition(), expected.position);
            EXPECT_EQ (k.isTextBoxEditable(), expected.editable);
            if (expected.position != juce::Slider::NoTextBox)
            {
                EXPECT_EQ (k.getTextBoxWidth(), width);
                EXPECT_EQ (k.getTextBoxHeight(), expected.height);
            }
        }
        EXPECT_GT (knobs, 0);
    }
}
} // namespace
