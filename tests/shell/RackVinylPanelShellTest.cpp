// The vinyl effect's panel in the rack of the running window: the preset bar,
// the type row, two rows of three labelled knobs and the record below them,
// and a record whose scratches and dust come from the stored seed.

#include "effecteditors/VinylInternalEffect.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/EditorControls.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* vinylProject = R"json({
  "version": 1, "projectTitle": "Crackle", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 90,
  "tracks": [
    {"trackId": 71, "index": 0, "type": 1, "name": "Old",
     "effects": [{"uid": "fx-vinyl", "isInternal": true, "internalPluginId": "vinyl", "name": "Vinyl",
                  "internalState": {"enabled": true, "wow": 0.3, "drive": 0.2, "age": 0.4, "wear": 1.0,
                                    "dust": 0.6, "noise": 0.2, "type": 2, "seed": 4321}}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})json";

class RackVinylPanel : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (RackVinylPanel, TheTypeRowKnobRowsAndRecordStandWhereTheLayoutPutsThem)
{
    ASSERT_TRUE (openWindow (vinylProject));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    using Virodad::Rack::RackSlotKind;
    VinylInternalEffect* vinyl = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        auto* host = shell->getRackTab().getChain().findSlotHost (RackSlotKind::AudioEffect, 0);
        vinyl = host != nullptr ? dynamic_cast<VinylInternalEffect*> (host->getPanel()) : nullptr;
        return vinyl != nullptr && vinyl->isShowing() && vinyl->getHeight() > 200;
    }, 5000)) << "no vinyl panel in the rack";
    pumpMessages (5);

    auto& c = vinyl->getControls();
    auto* type = c.find ("Type");
    auto* copy = c.find ("New copy");
    ASSERT_TRUE (type != nullptr && copy != nullptr && type->label != nullptr && !copy->buttons.empty());
    ASSERT_NE (vinyl->getPresetBar(), nullptr);
    const auto bar = vinyl->getPresetBar()->getBounds();
    EXPECT_EQ (bar.getHeight(), 22);

    // The type row 2 px under the bar: label 36, combo, button min(w - 38, 58).
    const auto label = type->label->getBounds();
    const auto combo = type->combo->getBounds();
    const auto button = copy->buttons.front()->getBounds();
    const int x = label.getX();
    const int right = button.getRight();
    const int w = right - x;
    EXPECT_EQ (label, juce::Rectangle<int> (x, bar.getBottom() + 2, 36, 20));
    EXPECT_EQ (button, juce::Rectangle<int> (right - juce::jmin (w - 38, 58), label.getY(), juce::jmin (w - 38, 58), 20));
    EXPECT_EQ (combo, juce::Rectangle<int> (x + 38, label.getY(), button.getX() - 2 - (x + 38), 20));
    EXPECT_EQ (type->combo->getText(), "78 RPM");

    // Two rows of three labelled knobs, 70 px high, in thirds of the width.
    const int rowsTop = label.getBottom() + 2;
    const char* const names[2][3] = {{"Wow", "Drive", "Age"}, {"Wear", "Dust", "Noise"}};
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 3; ++i)
        {
            auto* k = c.find (names[row][i]);
            ASSERT_TRUE (k != nullptr && k->knob != nullptr && k->label != nullptr) << names[row][i];
            const int cellX = x + i * (w / 3), cellW = i == 2 ? w - 2 * (w / 3) : w / 3;
            const int cellY = rowsTop + row * 70;
            SCOPED_TRACE (names[row][i]);
            EXPECT_EQ (k->label->getBounds(), juce::Rectangle<int> (cellX, cellY, cellW, 14));
            EXPECT_EQ (k->knob->getBounds(), juce::Rectangle<int> (cellX + 2, cellY + 16, cellW - 4, 54));
            EXPECT_TRUE (k->knob->isVisible());
        }

    // The record 2 px below the rows, inset 2 px at the sides, ending 2 px above the panel's content.
    const auto record = vinyl->record3d.getBounds();
    EXPECT_EQ (record.getX(), x + 2);
    EXPECT_EQ (record.getWidth(), w - 4);
    EXPECT_EQ (record.getY(), rowsTop + 140 + 2);
    EXPECT_GT (record.getHeight(), 40);
    EXPECT_LE (record.getBottom(), vinyl->getHeight());

    // Its scratches and dust are the stored seed's layout.
    const auto expected = VinylRecordLayout::fromSeed (4321);
    const auto& shown = vinyl->record3d.getLayout();
    EXPECT_EQ (vinyl->record3d.getSeed(), 4321);
    EXPECT_FLOAT_EQ (shown.scratches[3].angle, expected.scratches[3].angle);
    EXPECT_FLOAT_EQ (shown.specks[47].radius, expected.specks[47].radius);

    // The disc is drawn near-black left of centre, with the tonearm's pivot at the top right.
    const auto image = vinyl->record3d.createComponentSnapshot (vinyl->record3d.getLocalBounds(), true, 1.0f);
    const float innerW = (float) record.getWidth() - 4, innerH = (float) record.getHeight() - 4;
    const float r = std::min (0.34f * innerW, innerH / 2 - 5);
    ASSERT_GE (r, 10.0f);
    const auto groove = image.getPixelAt (juce::roundToInt (2 + r + 12), juce::roundToInt (2 + innerH / 2 + 0.9f * r));
    EXPECT_LT (groove.getBrightness(), 0.3f) << groove.toDisplayString (true);
    const auto pivot = image.getPixelAt (juce::roundToInt (2 + innerW - 13), 2 + 12);
    EXPECT_GT (pivot.getBrightness(), 0.4f) << pivot.toDisplayString (true);
    screenshotOf (*vinyl, "rack_vinyl_panel", 2.0f);

    // "New copy" stores a new odd seed and the record follows it.
    copy->buttons.front()->triggerClick();
    const auto stored = [&] { return shell->getStore().getState().tracks[0].effects[0].internalState; };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (int) stored()["seed"] != 4321; }, 3000));
    const int seed = (int) stored()["seed"];
    EXPECT_EQ (seed & 1, 1);
    EXPECT_EQ (vinyl->record3d.getSeed(), seed);
}
} // namespace
