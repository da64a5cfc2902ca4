// The mixer's strips in the running window at 1400 x 900: the mark of the
// scale beside each fader that the thumb stands at reads the thumb's value,
// on the track strips and on the master.

#include "mixer/GainTaper.h"
#include "mixer/panel/MixerPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>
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

// The vertical centres of the labels drawn in a scale column, top down.
std::vector<float> labelCentres (const juce::Image& image, juce::Rectangle<int> scale)
{
    std::vector<float> centres;
    int start = -1;
    for (int y = scale.getY(); y <= scale.getBottom(); ++y)
    {
        bool ink = false;
        for (int x = scale.getX(); x < scale.getRight() && y < scale.getBottom(); ++x)
            ink = ink || image.getPixelAt (x, y).getBrightness() > 0.45f;
        if (ink && start < 0)
            start = y;
        else if (! ink && start >= 0)
        {
            centres.push_back ((float) (start + y - 1) / 2.0f);
            start = -1;
        }
    }
    return centres;
}

// The thumb's centre: the middle of the thumb's line in the strip's colour,
// read right of the unity mark.
float thumbCentre (const juce::Image& image, juce::Rectangle<int> fader, juce::Colour stripColour)
{
    const auto line = stripColour.brighter (0.4f);
    const int x = fader.getCentreX() + 5;
    int first = -1, last = -1;
    for (int y = fader.getY(); y < fader.getBottom(); ++y)
        if (image.getPixelAt (x, y) == line)
        {
            first = first < 0 ? y : first;
            last = y;
        }
    return first < 0 ? -1.0f : (float) (first + last) / 2.0f + 0.5f;
}

class MixerFaderScale : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (MixerFaderScale, TheMarkBesideTheThumbIsTheThumbsValue)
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

    struct Case
    {
        bool master;
        int strip;
        size_t mark; // of 0, -12, -24, -48 from the top
    };
    const Case cases[] = {{false, 0, 0}, {false, 1, 1}, {false, 2, 2}, {true, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.master ? "master " : "strip ") + juce::String (c.strip));
        auto& canvas = c.master ? mixer->getMasterCanvas() : mixer->getStripsCanvas();
        const auto image = canvas.createComponentSnapshot (canvas.getLocalBounds(), false, 1.0f);
        const auto l = canvas.layoutFor (c.strip);
        ASSERT_FALSE (l.fader.isEmpty());
        ASSERT_FALSE (l.scale.isEmpty());
        const auto labels = labelCentres (image, l.scale);
        ASSERT_EQ (labels.size(), 4u) << "four marks drawn apart";
        juce::Colour colour;
        for (const auto& ch : mixer->channels())
            if (ch.isMaster == c.master && (c.master || &ch - mixer->channels().data() == c.strip))
                colour = ch.colour;
        const float thumb = thumbCentre (image, l.fader, colour);
        ASSERT_GE (thumb, 0.0f) << "no thumb drawn";
        EXPECT_NEAR (labels[c.mark], thumb, 2.0f) << "the thumb stands beside another mark";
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
    const float start = taper.gainToPosition (volume());
    ASSERT_NEAR (start, 0.8f, 0.001f);
    const float thumbTop = std::floor ((1.0f - start) * travel + (float) l.fader.getY());
    const juce::Point<float> onThumb ((float) l.fader.getCentreX(), thumbTop + 8.0f);

    press (canvas, onThumb);
    pumpMessages (3);
    EXPECT_NEAR (taper.gainToPosition (volume()), start, 1.0f / travel) << "the press moved the thumb";
    for (int dy = 1; dy <= 6; ++dy)
        dragTo (canvas, onThumb.translated (0.0f, (float) -dy));
    release (canvas, onThumb.translated (0.0f, -6.0f));
    pumpMessages (3);
    const float moved = taper.gainToPosition (volume()) - start;
    std::cout << "fader travel " << travel << " px, six pixels moved the position by " << moved << " and the gain from 1 to "
              << volume() << "\n";
    EXPECT_NEAR (moved, 6.0f / travel, 1.0f / travel);
}
} // namespace
