// The window repainted through a few dirty rectangles draws there what a
// full paint draws: the toolbar's clock, a band over the toolbar's lower
// edge, the toolbar with a far rectangle, with an opaque toolbar colour and
// a translucent one.

#include "shell/ProjectWindowFixture.h"
#include "shell/MainToolbar.h"
#include "theme/ThemeTestSupport.h"
#include "widgets/PlaybackTimeDisplay.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Partial", "global": {"bpm": 97.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 12, "nextTrackId": 530,
  "tracks": [
    {"trackId": 517, "index": 0, "type": 1, "name": "Organ",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

const juce::Colour untouched (0xffff00ff);

juce::Image paintWindow (juce::Component& shell, const juce::RectangleList<int>* dirty)
{
    juce::Image image (juce::Image::ARGB, shell.getWidth(), shell.getHeight(), true);
    juce::Graphics g (image);
    if (dirty != nullptr)
    {
        g.fillAll (untouched);
        g.reduceClipRegion (*dirty);
    }
    shell.paintEntireComponent (g, false);
    return image;
}

int channelDifference (juce::Colour a, juce::Colour b)
{
    return std::max ({std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                      std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha())});
}

class WindowPartialRepaint : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (WindowPartialRepaint, DirtyRectanglesOverTheToolbarGetWhatAFullPaintPutsThere)
{
    ASSERT_TRUE (openWindow (project));
    VirodadTest::pumpMessages (20);
    const VirodadTest::ScopedThemeFile theme;
    auto& clock = *shell->getToolbar().playbackTime;
    const auto clockArea = shell->getLocalArea (&clock, clock.getLocalBounds());
    const auto bar = shell->getToolbar().toolbarBackground.getBounds();
    ASSERT_FALSE (clockArea.isEmpty());
    ASSERT_TRUE (bar.contains (clockArea));
    const auto far = juce::Rectangle<int> (bar.getX() + 40, shell->getHeight() - 60, 200, 30);

    for (const char* barColour : {"", R"("alpha": "#80", )"})
    {
        SCOPED_TRACE (*barColour == 0 ? "opaque toolbar" : "translucent toolbar");
        ASSERT_TRUE (ThemePalette::loadThemeFile (
            theme.write (juce::String (R"({"colors": {"menu": {"background": {)") + barColour + R"("rgb": "#203040"}}}})")));
        shell->sendLookAndFeelChange();
        const auto full = paintWindow (*shell, nullptr);
        const std::vector<juce::RectangleList<int>> cases{
            juce::RectangleList<int> (clockArea),
            juce::RectangleList<int> (bar.withTop (bar.getBottom() - 6).withHeight (14)),
            [&] { juce::RectangleList<int> r (bar); r.add (far); return r; }(),
            [&] { juce::RectangleList<int> r (clockArea.withTrimmedLeft (clockArea.getWidth() / 2).expanded (0, 8)); r.add (far); return r; }(),
        };
        for (size_t i = 0; i < cases.size(); ++i)
        {
            SCOPED_TRACE (i);
            const auto partial = paintWindow (*shell, &cases[i]);
            int differing = 0, outside = 0;
            for (int y = 0; y < shell->getHeight(); ++y)
                for (int x = 0; x < shell->getWidth(); ++x)
                {
                    const auto got = partial.getPixelAt (x, y);
                    if (cases[i].containsPoint ({x, y}))
                        differing += channelDifference (got, full.getPixelAt (x, y)) > 2 ? 1 : 0;
                    else
                        outside += got == untouched ? 0 : 1;
                }
            EXPECT_EQ (differing, 0);
            EXPECT_EQ (outside, 0);
        }
    }
}
} // namespace
