// The mixer's strips in the running window at 1400 x 900: the dB scale beside
// the meter, on the track strips and on the master, and a fader drag.

#include "mixer/GainTaper.h"
#include "mixer/panel/MixerPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "editors/beats/BeatsGridGeometry.h"
#include "theme/ThemePalette.h"
#include "theme/Typefaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Volumes at 0, -12 and -24 dB; ids and order unlike the program's own.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Faders", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 700,
  "tracks": [
    {"trackId": 517, "index": 0, "type": 0, "name": "Unity", "internalInstrumentId": "sub", "volume": 1.0,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 66, "index": 1, "type": 0, "name": "Twelve", "internalInstrumentId": "sub", "volume": 0.25118864,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 301, "index": 2, "type": 3, "name": "TwentyFour", "volume": 0.06309573,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class MixerFaderScale : public VirodadTest::ProjectWindowFixture
{
};

// The scale beside the bars is the meter's: each figure stands at the height
// the meter reaches at that level (-72 dB at its foot, 0 dB at its top).
TEST_F (MixerFaderScale, TheScaleFiguresStandAtTheMetersLevels)
{
    ASSERT_TRUE (openWindow (project, true, 1400, 900));
    ASSERT_TRUE (shell->selectBottomTabByName ("Mixer"));
    MixerPanel* mixer = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        mixer = find<MixerPanel>();
        return mixer != nullptr && mixer->channels().size() == 4;
    }));
    pumpMessages (20);
    screenshot ("mixer-fader-scale");

    const struct Case
    {
        bool master;
        int strip;
    } cases[] = {{false, 0}, {false, 2}, {true, 0}};
    const int marks[] = {0, -6, -12, -24, -36, -48, -72};
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.master ? "master " : "strip ") + juce::String (c.strip));
        auto& canvas = c.master ? mixer->getMasterCanvas() : mixer->getStripsCanvas();
        const auto image = canvas.createComponentSnapshot (canvas.getLocalBounds(), false, 1.0f);
        const auto l = canvas.layoutFor (c.strip);
        ASSERT_FALSE (l.meter.isEmpty());
        ASSERT_FALSE (l.scale.isEmpty());
        const auto inkIn = [&] (int top, int bottom) {
            for (int y = top; y <= bottom; ++y)
                for (int x = l.scale.getX(); x < l.scale.getRight(); ++x)
                    if (image.getPixelAt (x, y).getBrightness() > 0.45f)
                        return true;
            return false;
        };
        const auto levelY = [&] (int db) {
            const float p = ((float) db + 72.0f) / 72.0f;
            return juce::roundToInt ((float) l.meter.getY() + (1.0f - p) * (float) l.meter.getHeight());
        };
        for (const int db : marks)
            EXPECT_TRUE (inkIn (levelY (db) - 2, levelY (db) + 2)) << "a figure at " << db << " dB";
        // Between the wider-spaced marks the column stays clear.
        for (const auto& [upper, lower] : {std::pair{-24, -36}, std::pair{-36, -48}, std::pair{-48, -72}})
        {
            const int mid = (levelY (upper) + levelY (lower)) / 2;
            EXPECT_FALSE (inkIn (mid - 1, mid + 1)) << "between " << upper << " and " << lower;
        }
    }
}

// A fader drag in the real mixer: a press on the thumb does not move it, and
// the thumb then follows the pointer, one pixel being one pixel of travel.
TEST_F (MixerFaderScale, AThumbDraggedSixPixelsMovesSixPixelsOfTravel)
{
    ASSERT_TRUE (openWindow (project, true, 1400, 900));
    ASSERT_TRUE (shell->selectBottomTabByName ("Mixer"));
    MixerPanel* mixer = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        mixer = find<MixerPanel>();
        return mixer != nullptr && mixer->channels().size() == 4;
    }));
    pumpMessages (20);
    auto& canvas = mixer->getStripsCanvas();
    const auto l = canvas.layoutFor (0);
    ASSERT_FALSE (l.fader.isEmpty());
    const float travel = (float) (l.fader.getHeight() - 16);
    const auto taper = makeFaderRange (false);
    const auto volume = [&] { return shell->getStore().getState().tracks[0].volume; };
    const float start = Virodad::gainToTaperPosition (taper, volume());
    ASSERT_NEAR (start, 0.8f, 0.001f);
    const float thumbTop = std::floor ((1.0f - start) * travel + (float) l.fader.getY());
    const juce::Point<float> onThumb ((float) l.fader.getCentreX(), thumbTop + 8.0f);

    press (canvas, onThumb);
    pumpMessages (3);
    EXPECT_NEAR (Virodad::gainToTaperPosition (taper, volume()), start, 1.0f / travel) << "the press moved the thumb";
    for (int dy = 1; dy <= 6; ++dy)
        dragTo (canvas, onThumb.translated (0.0f, (float) -dy));
    release (canvas, onThumb.translated (0.0f, -6.0f));
    pumpMessages (3);
    const float moved = Virodad::gainToTaperPosition (taper, volume()) - start;
    std::cout << "fader travel " << travel << " px, six pixels moved the position by " << moved << " and the gain from 1 to "
              << volume() << "\n";
    EXPECT_NEAR (moved, 6.0f / travel, 1.0f / travel);
}

// The first run of rows of a rectangle, top down, that hold a pixel passing
// the test: its first and last row (-1, -1 without any).
std::pair<int, int> inkRows (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& ink)
{
    std::pair<int, int> rows{-1, -1};
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        bool found = false;
        for (int x = area.getX(); x < area.getRight() && !found; ++x)
            found = ink (image.getPixelAt (x, y));
        if (found)
            rows = {rows.first < 0 ? y : rows.first, y};
        else if (rows.first >= 0)
            break;
    }
    return rows;
}

// The figures beside the bars are the scale's own: 7 points in the lines'
// blue-grey 0x88d6dfec, whatever the theme's label colour, each in an
// 8-pixel box from 4 pixels above its line.
TEST_F (MixerFaderScale, TheScaleFiguresAreSevenPointInTheScalesOwnColourBesideTheirLines)
{
    ASSERT_TRUE (openWindow (project, true, 1400, 900));
    const auto themeFile = home.getChildFile ("label-theme.json");
    ASSERT_TRUE (themeFile.replaceWithText (R"({"colors": {"text": {"label": {"rgb": "#ffb040"}}}})"));
    ASSERT_TRUE (ThemePalette::loadThemeFile (themeFile));
    ASSERT_EQ (ThemePalette::instance().text.label, juce::Colour (0xffffb040));
    ASSERT_TRUE (shell->selectBottomTabByName ("Mixer"));
    MixerPanel* mixer = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        mixer = find<MixerPanel>();
        return mixer != nullptr && mixer->channels().size() == 4;
    }));
    pumpMessages (20);
    auto& canvas = mixer->getStripsCanvas();
    const auto image = canvas.createComponentSnapshot (canvas.getLocalBounds(), false, 1.0f);
    screenshotOf (canvas, "mixer-scale-figures");
    const auto l = canvas.layoutFor (0);
    ASSERT_FALSE (l.scale.isEmpty());

    // The figure as a 7-point font draws it on its own.
    const auto referenceRows = [&] (const juce::String& text) {
        juce::Image alone (juce::Image::RGB, 40, 30, true);
        {
            juce::Graphics g (alone);
            g.setColour (juce::Colours::white);
            g.setFont (juce::Font (7.0f));
            g.drawText (text, 0, 5, 40, 20, juce::Justification::centredLeft, false);
        }
        const auto rows = inkRows (alone, alone.getBounds(), [] (juce::Colour c) { return c.getBrightness() > 0.3f; });
        return rows.second - rows.first + 1;
    };
    const auto orange = [] (juce::Colour c) { return c.getRed() > c.getBlue() + 60 && c.getRed() > 110; };
    const auto blueGrey = [] (juce::Colour c) { return c.getBlue() >= c.getRed() && c.getBrightness() > 0.3f; };
    const auto levelY = [&] (int db) {
        return juce::roundToInt ((float) l.meter.getY() + (1.0f - ((float) db + 72.0f) / 72.0f) * (float) l.meter.getHeight());
    };

    for (const auto& [db, text] : {std::pair{-24, "-24"}, std::pair{-48, "-48"}})
    {
        SCOPED_TRACE (text);
        const auto around = l.scale.withY (levelY (db) - 9).withHeight (19);
        EXPECT_LT (inkRows (image, around, orange).first, 0) << "a figure in the label colour";
        // The figure's own rows: the box above and below the line, the line's row left out.
        const auto above = inkRows (image, l.scale.withY (levelY (db) - 4).withHeight (4), blueGrey);
        const auto below = inkRows (image, l.scale.withY (levelY (db) + 1).withHeight (4), blueGrey);
        ASSERT_GE (above.first, 0) << "no figure above its line";
        const int last = below.first >= 0 ? below.second : levelY (db);
        EXPECT_NEAR (last - above.first + 1, referenceRows (text), 1) << "not 7 points";
        EXPECT_LT (inkRows (image, l.scale.withY (levelY (db) + 5).withHeight (3), blueGrey).first, 0)
            << "ink below the 8-pixel box";
    }
}
} // namespace
