/*
 * Paints a rack tab into an off-screen image for each entry of the states table and compares the
 * result with a stored PNG named after the entry. An entry holds a factory, not a model, so its
 * view model is built only when its test runs. The look and feel becomes the default before the
 * tab is made and stops being it after the tab is gone, so the tab never outlives the look it
 * draws with.
 */
#include "RackTestModels.h"

#include "rack/RackTabComponent.h"

#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using namespace RackTest;

namespace
{
juce::File goldenFolder() { return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/rack/golden"); }

struct RackState
{
    const char* name;
    std::function<RackViewModel()> make;
    // A pixel worked out from the layout rules and its colour, or 0 for none.
    juce::Point<int> probe;
    // As 0 switches the pixel check off, a fully transparent black pixel cannot be probed for.
    juce::uint32 expected;
};

RackViewModel threeEffects()
{
    auto v = audioTrack (3);
    v.audioSlots[1].muted = true;
    v.audioSlots[2].loadFailed = true;
    v.audioSlots[2].loadError = "Missing file";
    return v;
}

RackViewModel instrumentWithMidi()
{
    auto v = instrumentTrack (2, 1);
    v.instrument->outputGroupCount = 2;
    v.freezeState = 2;
    return v;
}

// An instrument track whose instrument slot is still empty, before an effect.
RackViewModel emptyInstrument()
{
    auto v = instrumentTrack (0, 1);
    v.instrument->instrumentKind = 0;
    v.instrument->name = {};
    return v;
}

RackViewModel master()
{
    auto v = audioTrack (2);
    v.owner = RackOwner::master();
    v.title = "Master";
    v.isMaster = true;
    v.isAudioTrack = false;
    v.outputTargets.clear();
    return v;
}

const RackState states[] = {
    // The tab background shows where no child draws: below the end panels.
    {"empty", [] { return RackViewModel{}; }, {20, 335}, 0xff151515},
    {"threeEffects", threeEffects, {}, 0},
    {"instrumentWithMidi", instrumentWithMidi, {}, 0},
    {"master", master, {}, 0},
    {"emptyInstrument", emptyInstrument, {}, 0},
};

class RackGolden : public ::testing::TestWithParam<RackState>
{
};

TEST_P (RackGolden, TheTabMatchesItsGoldenImage)
{
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    CustomLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        RackTabComponent tab;
        tab.setBounds (0, 0, 1100, 340);
        tab.setViewModel (GetParam().make());
        juce::Image image (juce::Image::ARGB, tab.getWidth(), tab.getHeight(), true);
        {
            // The graphics context ends with this scope, so drawing is finished before any pixel
            // is read.
            juce::Graphics g (image);
            tab.paintEntireComponent (g, false);
        }
        if (GetParam().expected != 0)
        {
            EXPECT_EQ (image.getPixelAt (GetParam().probe.x, GetParam().probe.y).getARGB(), GetParam().expected);
        }
        EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile (juce::String (GetParam().name) + ".png")));
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

// The state's name becomes part of the test's name, so it must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P (Rack, RackGolden, ::testing::ValuesIn (states),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
