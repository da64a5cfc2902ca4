#include "widgets/Splitters.h"

#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
struct Recorder
{
    std::vector<int> positions;
    int clicks = 0;
};

TEST (HorizontalSplitter, TwoPixelsIsAClickThreeADrag)
{
    Recorder r;
    HorizontalSplitter s;
    s.minPosition = 100;
    s.maxPosition = 400;
    s.position = 200;
    s.onPositionChanged = [&r] (int p) { r.positions.push_back (p); };
    s.onClick = [&r] { ++r.clicks; };

    s.beginDrag (500, true);
    s.dragTo (502);
    s.endDrag();
    EXPECT_EQ (r.clicks, 1);
    EXPECT_TRUE (r.positions.empty());

    s.beginDrag (500, true);
    s.dragTo (503);
    s.dragTo (500); // back to the start reports the start again
    s.dragTo (800); // limited
    s.endDrag();
    EXPECT_EQ (r.clicks, 1);
    EXPECT_EQ (r.positions, (std::vector<int>{203, 200, 400}));

    s.beginDrag (500, false); // a right press never clicks
    s.endDrag();
    EXPECT_EQ (r.clicks, 1);
}

TEST (Splitters, AMaximumBelowTheMinimum)
{
    VerticalSplitter v;
    v.minPosition = 300;
    v.maxPosition = 100;
    v.position = 300;
    std::vector<int> seen;
    v.onPositionChanged = [&] (int p) { seen.push_back (p); };
    v.beginDrag (0);
    v.dragTo (-50); // below the minimum
    v.dragTo (50);  // above it: the maximum
    v.dragTo (1);   // no threshold for the vertical bar
    EXPECT_EQ (seen, (std::vector<int>{100}));
    EXPECT_EQ (v.position, 100);
}
TEST (Splitters, StartWithTheirDefaultRangesAndResizeCursors)
{
    HorizontalSplitter h;
    EXPECT_EQ (h.minPosition, 100);
    EXPECT_EQ (h.maxPosition, 600);
    EXPECT_EQ (h.position, 300);
    EXPECT_EQ (h.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    VerticalSplitter v;
    EXPECT_EQ (v.minPosition, 150);
    EXPECT_EQ (v.maxPosition, 400);
    EXPECT_EQ (v.position, 256);
    EXPECT_EQ (v.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));

    // From the defaults: one or two pixels change nothing, 400 more stops at the maximum, a click calls once.
    std::vector<int> seen;
    int clicks = 0;
    h.onPositionChanged = [&] (int p) { seen.push_back (p); };
    h.onClick = [&] { ++clicks; };
    for (int moved : {1, 2})
    {
        h.beginDrag (700, true);
        h.dragTo (700 + moved);
        h.endDrag();
    }
    EXPECT_TRUE (seen.empty());
    EXPECT_EQ (clicks, 2);
    h.beginDrag (700, true);
    h.dragTo (1100);
    h.endDrag();
    EXPECT_EQ (seen, (std::vector<int>{600}));
    EXPECT_EQ (clicks, 2);
}

// The grip: five 20 x 2 dashes (2 x 20 on the vertical bar) spaced 8 apart
// around the centre, one line 52 pixels long, on the splitter background.
TEST (Splitters, TheGripIsOneCentredLineOfFiveDashes)
{
    ThemePalette::resetToDefaultsForTesting();
    const auto& palette = ThemePalette::instance();
    auto paintOf = [] (juce::Component& c) {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paint (g);
        return image;
    };
    HorizontalSplitter h;
    h.setSize (201, 7); // odd sizes: the halves truncate, 100 and 3
    const auto hi = paintOf (h);
    for (int x = 0; x < 201; ++x)
    {
        const bool onGrip = x >= 100 - 26 && x < 100 + 26;
        EXPECT_EQ (hi.getPixelAt (x, 2), onGrip ? palette.app.splitter.grip : palette.app.splitter.background) << x;
        EXPECT_EQ (hi.getPixelAt (x, 4), palette.app.splitter.background) << x;
    }
    EXPECT_EQ (hi.getPixelAt (100, 3), palette.app.splitter.grip);
    EXPECT_EQ (hi.getPixelAt (100, 1), palette.app.splitter.background);

    VerticalSplitter v;
    v.setSize (6, 120);
    const auto vi = paintOf (v);
    for (int y = 0; y < 120; ++y)
        EXPECT_EQ (vi.getPixelAt (2, y), y >= 60 - 26 && y < 60 + 26 ? palette.app.splitter.grip : palette.app.splitter.background) << y;
    EXPECT_EQ (vi.getPixelAt (4, 60), palette.app.splitter.background);
}

// Outside a document window the title bar leaves everything where it is.
TEST (TitleBarWithMenu, WithoutADocumentWindowTheMouseDoesNothing)
{
    juce::Component holder;
    holder.setBounds (10, 20, 300, 200);
    TitleBarWithMenu bar;
    holder.addAndMakeVisible (bar);
    bar.setBounds (0, 0, 300, 24);
    const auto at = [&bar] (juce::Point<float> p) {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
                                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &bar, &bar, juce::Time::getCurrentTime(), p,
                                 juce::Time::getCurrentTime(), 2, false);
    };
    bar.mouseDown (at ({50.0f, 10.0f}));
    bar.mouseDrag (at ({150.0f, 60.0f}));
    bar.mouseDoubleClick (at ({150.0f, 60.0f}));
    EXPECT_EQ (holder.getBounds(), juce::Rectangle<int> (10, 20, 300, 200));
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, 300, 24));
}
} // namespace
