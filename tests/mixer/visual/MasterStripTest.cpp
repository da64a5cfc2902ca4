/*
 * Checks the master strip from its fader taper and layout up to the volume and pan it sets in the
 * store. StripRig turns fractions of the fader and pan areas into points and plays mouse events
 * straight into the strip, so the results can be read from the project state at once. A drag
 * should open a transaction, keep to one control and close as one undo step, even when the panel
 * is hidden before the release.
 */
#include "VisualMixerRig.h"
#include "mixer/visual/MasterStrip.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>

namespace V = Virodad::VisualMixer;
using VisualMixerTest::VisualRig;

TEST (MasterStrip, FaderTaperAndPanText)
{
    struct Row
    {
        float gain, position;
    };
    // Gain 1.0 sits at 0.8 and 1.5 at the top. For 0.5, about 6.02 dB down, the share of the 65 dB
    // range is 0.0926, which costs 0.35 * 0.0926 / 0.14 = 0.232 of the lower part, leaving 0.8 *
    // 0.768 = 0.615. At 65 dB down and below the position is 0.
    const Row rows[] = {
        {1.5f, 1.0f}, {1.0f, 0.8f}, {0.0f, 0.0f}, {0.5f, 0.8f * (1.0f - 0.35f * (-20.0f * std::log10 (0.5f) / 65.0f) / 0.14f)},
        {std::pow (10.0f, -65.0f / 20.0f), 0.0f}, {1.0e-6f, 0.0f}, {std::pow (10.0f, -0.28f * 65.0f / 20.0f), 0.8f * 0.4f},
    };
    for (const auto& r : rows)
        EXPECT_NEAR (V::faderPositionForGain (r.gain), r.position, 1e-4f) << r.gain;
    // The same row as a plain number, so a slip in the formula above can't hide.
    EXPECT_NEAR (V::faderPositionForGain (0.5f), 0.615f, 1e-3f);
    // The inverse walks back to the same gain everywhere above the floor.
    for (float p = 0.01f; p <= 1.0f; p += 0.01f)
        EXPECT_NEAR (V::faderPositionForGain (V::gainForFaderPosition (p)), p, 1e-4f) << p;
    EXPECT_EQ (V::gainForFaderPosition (0.0f), 0.0f);
    EXPECT_NEAR (V::gainForFaderPosition (1.0f), 1.5f, 1e-5f);
    EXPECT_NEAR (V::gainForFaderPosition (2.0f), 1.5f, 1e-5f) << "positions clamp";

    struct Pan
    {
        float pan;
        const char* text;
    };
    for (const auto& c : {Pan{0.0f, "C"}, Pan{0.009f, "C"}, Pan{-0.009f, "C"}, Pan{-0.5f, "Left 50"}, Pan{1.0f, "Right 100"}, Pan{0.254f, "Right 25"}})
        EXPECT_EQ (V::formatPan (c.pan), c.text) << c.pan;
}

namespace
{
struct StripRig : VisualRig
{
    // The base class is built first, so the panel exists by the time these members read it. The
    // geometry is a copy from that moment and won't follow a later resize.
    VisualMixerPanel::MasterStrip& strip = panel->getMasterStrip();
    VisualMixerPanel::MasterStrip::Geometry geo = strip.geometry();
    // A point at a fraction of the fader's height from its top.
    juce::Point<float> fader (float fromTop) const
    {
        return {geo.fader.toFloat().getCentreX(), geo.fader.toFloat().getY() + fromTop * geo.fader.toFloat().getHeight()};
    }
    juce::Point<float> pan (float across) const
    {
        return {geo.pan.toFloat().getX() + across * geo.pan.toFloat().getWidth(), geo.pan.toFloat().getCentreY()};
    }
    void press (juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        strip.mouseDown (VirodadTest::mouseEventOn (strip, at, mods));
        strip.mouseUp (VirodadTest::mouseEventOn (strip, at, mods));
    }
};
} // namespace

TEST (MasterStrip, TheStripSitsLeftOfTheLoudnessMeter)
{
    StripRig rig;
    // The strip's 109 pixels end at x = 800, where the meter's 100 begin.
    EXPECT_EQ (rig.strip.getBounds(), juce::Rectangle<int> (900 - 209, 0, 109, 420));
    EXPECT_EQ (rig.panel->getLoudnessMeter().getBounds(), juce::Rectangle<int> (800, 0, 100, 420));
    EXPECT_EQ (rig.geo.fader, juce::Rectangle<int> (20, 28, 16, 352));
    EXPECT_EQ (rig.geo.meters, juce::Rectangle<int> (48, 28, 16, 352));
    EXPECT_EQ (rig.geo.pan, juce::Rectangle<int> (8, 392, 93, 14));
    // The fader is centred on x = 28 and ends at 36, so this point at 41 is 5 pixels outside it.
    EXPECT_EQ (rig.strip.targetAt (rig.fader (0.5f) + juce::Point<float> (13.0f, 0.0f)), 1) << "six pixels of grace";
    // The pan area starts at y = 392; this point is at 387. The targets are 1 for the fader, 2 for
    // the pan and 0 for neither.
    EXPECT_EQ (rig.strip.targetAt (rig.pan (0.5f) + juce::Point<float> (0.0f, -12.0f)), 2);
    EXPECT_EQ (rig.strip.targetAt ({90.0f, 100.0f}), 0);
}

// The fader follows the taper, its drag keeps moving the volume off the fader, and it is one undo step.
TEST (MasterStrip, FaderAndPanDragsSendMasterIntents)
{
    StripRig rig;
    auto& s = rig.strip;
    struct Case
    {
        float fromTop, gain;
    };
    // The distance is from the top, so 0.2 means position 0.8, which is unity gain.
    for (const auto& c : {Case{0.0f, 1.5f}, Case{0.2f, 1.0f}})
    {
        rig.press (rig.fader (c.fromTop));
        EXPECT_NEAR (rig.state().project.masterVolume, c.gain, 1e-4f) << c.fromTop;
    }
    // Below the fader's bottom edge, still dragging it: gain 0.
    s.mouseDown (VirodadTest::mouseEventOn (s, rig.fader (0.9f)));
    s.mouseDrag (VirodadTest::dragEventOn (s, rig.fader (0.9f), rig.fader (1.2f)));
    s.mouseUp (VirodadTest::dragEventOn (s, rig.fader (0.9f), rig.fader (1.2f)));
    // 1.2 heights down would be position -0.2; it clamps to 0, and the gain there is exactly 0.
    EXPECT_EQ (rig.state().project.masterVolume, 0.0f);
    // Read after the earlier presses, so the difference counts this drag alone.
    const auto undo = rig.store.getUndoCount();
    const auto from = rig.fader (0.5f);
    s.mouseDown (VirodadTest::mouseEventOn (s, from));
    for (int i = 1; i <= 8; ++i)
        s.mouseDrag (VirodadTest::dragEventOn (s, from, from + juce::Point<float> (8.0f * (float)i, -10.0f * (float)i)));
    EXPECT_TRUE (rig.store.isInTransaction());
    s.mouseUp (VirodadTest::dragEventOn (s, from, from + juce::Point<float> (64.0f, -80.0f)));
    EXPECT_FALSE (rig.store.isInTransaction());
    EXPECT_EQ (rig.store.getUndoCount(), undo + 1);
    // The drag starts at y = 204 and ends at 124, which is 96 of 352 pixels below the fader's top:
    // position 0.727.
    EXPECT_NEAR (rig.state().project.masterVolume, V::gainForFaderPosition (1.0f - (from.y - 80.0f - 28.0f) / 352.0f), 1e-4f)
        << "the drag left the fader and kept the volume";
    EXPECT_EQ (rig.state().project.masterPan, 0.0f);

    rig.press (rig.pan (0.0f));
    EXPECT_EQ (rig.state().project.masterPan, -1.0f);
    rig.press (rig.pan (0.75f));
    // A fraction f across the pan area gives 2f - 1, so 0.75 gives 0.5.
    EXPECT_NEAR (rig.state().project.masterPan, 0.5f, 1e-4f);

    // Double clicks put the defaults back; a right click off both controls does nothing.
    s.mouseDoubleClick (VirodadTest::mouseEventOn (s, rig.fader (0.9f)));
    EXPECT_EQ (rig.state().project.masterVolume, 1.0f);
    s.mouseDoubleClick (VirodadTest::mouseEventOn (s, rig.pan (0.9f)));
    EXPECT_EQ (rig.state().project.masterPan, 0.0f);
    const auto before = rig.store.getUndoCount();
    rig.press ({90.0f, 100.0f}, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    rig.press ({90.0f, 100.0f});
    EXPECT_EQ (rig.store.getUndoCount(), before);
}

TEST (MasterStrip, StatusTextOnlyWhileStoppedAndACutOffDragClosesItsGroup)
{
    StripRig rig;
    auto& s = rig.strip;
    rig.press (rig.fader (0.0f));
    rig.press (rig.pan (0.25f));
    // 20 * log10 (1.5) is 3.52 dB, and a quarter of the way across is pan -0.5.
    EXPECT_EQ (rig.statusTexts.joinIntoString ("|"), "Master Volume: 3.5 dB|Master Pan: Left 50");
    rig.store.dispatch (VirodadStore::PlayAction{});
    ASSERT_TRUE (rig.state().transport.playing);
    // Drops the two texts from before playback, so that anything found below was sent while
    // playing.
    rig.statusTexts.clear();
    rig.press (rig.fader (0.2f));
    EXPECT_TRUE (rig.statusTexts.isEmpty()) << rig.statusTexts.joinIntoString ("|") << rig.state().transport.playing;
    EXPECT_NEAR (rig.state().project.masterVolume, 1.0f, 1e-4f) << "the intent still goes";

    juce::Component parent;
    parent.setSize (900, 420);
    parent.addAndMakeVisible (*rig.panel);
    s.mouseDown (VirodadTest::mouseEventOn (s, rig.fader (0.5f)));
    s.mouseDrag (VirodadTest::dragEventOn (s, rig.fader (0.5f), rig.fader (0.4f)));
    ASSERT_TRUE (rig.store.isInTransaction());
    // Hiding the panel stands in for a release that doesn't come: the open transaction has to be
    // closed here.
    rig.panel->setVisible (false);
    EXPECT_FALSE (rig.store.isInTransaction());
    const auto volume = rig.state().project.masterVolume;
    s.mouseDrag (VirodadTest::dragEventOn (s, rig.fader (0.5f), rig.fader (0.1f)));
    EXPECT_EQ (rig.state().project.masterVolume, volume) << "a late drag event moves nothing";
    EXPECT_FALSE (rig.store.isInTransaction());
}

// A press on the strip's title takes up the fader once the drag reaches it, and keeps it to the release.
TEST (MasterStrip, ADragFromBesideTheControlsTakesUpTheFirstOneItReaches)
{
    StripRig rig;
    auto& s = rig.strip;
    // Moves the volume away from 1.0, so that finding 1.0 later shows the drag set it.
    rig.press (rig.fader (0.5f));
    const auto undo = rig.store.getUndoCount();
    // At y = 10 the point is 18 pixels above the fader, beyond its grace; the first drag step, to
    // 15, still is.
    const juce::Point<float> title (rig.fader (0.0f).x, 10.0f);
    ASSERT_EQ (s.targetAt (title), 0);
    s.mouseDown (VirodadTest::mouseEventOn (s, title));
    s.mouseDrag (VirodadTest::dragEventOn (s, title, title.translated (0.0f, 5.0f)));
    EXPECT_FALSE (rig.store.isInTransaction()) << "still over the title";
    s.mouseDrag (VirodadTest::dragEventOn (s, title, rig.fader (0.2f)));
    EXPECT_NEAR (rig.state().project.masterVolume, 1.0f, 1e-4f);
    s.mouseDrag (VirodadTest::dragEventOn (s, title, rig.pan (0.9f)));
    s.mouseUp (VirodadTest::dragEventOn (s, title, rig.pan (0.9f)));
    EXPECT_EQ (rig.state().project.masterPan, 0.0f) << "the fader stays the drag's target";
    // The pan area lies below the fader's bottom edge, so a drag that still belongs to the fader
    // reads as position 0 there.
    EXPECT_EQ (rig.state().project.masterVolume, 0.0f);
    EXPECT_EQ (rig.store.getUndoCount(), undo + 1);
}
