// The small "+" between two effects of a rack in the running window: its
// plus glyph is the shared one (arms 12 px, 2 px thick, on whole pixels).

#include "rack/RackChainComponent.h"
#include "rack/RackChainParts.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The track holds two built-in effects, so there is one gap between effects: the one after index
// 0.
constexpr const char* twoEffects = R"json({
  "version": 1, "projectTitle": "Pair", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 90,
  "tracks": [
    {"trackId": 44, "index": 0, "type": 1, "name": "Bus",
     "effects": [{"uid": "fx-b", "isInternal": true, "internalPluginId": "vinyl", "name": "Vinyl", "internalState": {}},
                 {"uid": "fx-a", "isInternal": true, "internalPluginId": "tape", "name": "Tape", "internalState": {}}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})json";

class RackInsertPlus : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (RackInsertPlus, TheButtonBetweenTwoEffectsDrawsTheSharedPlus)
{
    ASSERT_TRUE (openWindow (twoEffects));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    auto& chain = shell->getRackTab().getChain();
    using Virodad::Rack::RackSlotKind;
    Virodad::Rack::InsertPlusButton* plus = nullptr;
    // The pointer is fetched again on each pass because the chain may not have its buttons yet.
    // isShowing() also needs visible parents, so the Rack tab has to be selected first.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        plus = chain.getInsertButtonAfter (RackSlotKind::AudioEffect, 0);
        return plus != nullptr && plus->isShowing();
    }, 5000)) << "no + between the two effects";
    pumpMessages (3);
    ASSERT_EQ (plus->getBounds().getWidth(), 22);
    ASSERT_EQ (plus->getBounds().getHeight(), 22);

    // At scale 1.0 one image pixel is one component pixel, so the counts below can use component
    // coordinates.
    const auto image = plus->createComponentSnapshot (plus->getLocalBounds(), true, 1.0f);
    const auto glyph = ThemePalette::instance().button.text;
    // Counts exact matches of the glyph colour along a row or column, from 3 to 18, which leaves
    // out the button's edge. A blended pixel does not match, so a plus lying off whole pixels
    // comes out short.
    const auto runOf = [&] (bool row, int at) {
        int n = 0;
        for (int k = 3; k < 19; ++k)
            if ((row ? image.getPixelAt (k, at) : image.getPixelAt (at, k)) == glyph)
                ++n;
        return n;
    };
    // The fill is (1, 1, 20, 20): centre (11, 11), arms 12 long, bars 2 thick.
    for (const int line : {10, 11})
    {
        SCOPED_TRACE (line);
        EXPECT_EQ (runOf (true, line), 12);
        EXPECT_EQ (runOf (false, line), 12);
    }
    // Row 9 lies just above the horizontal bar and crosses only the vertical one, at columns 10
    // and 11. A bar one pixel thicker at the top would give 12.
    EXPECT_EQ (runOf (true, 9), 2) << "the horizontal bar is thicker than 2 px";
    screenshotOf (*plus, "rack_insert_plus", 4.0f);
}
} // namespace
