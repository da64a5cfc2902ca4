#include "VisualMixerRig.h"
#include "engine/HostAudioProcessor.h"
#include "mixer/visual/PuckNameLayout.h"

#include <gtest/gtest.h>

namespace S = VirodadStore;
namespace V = Virodad::VisualMixer;
using VisualMixerTest::VisualRig;

namespace
{
void peaks (HostAudioProcessor& engine, int slot, float left, float right)
{
    auto& bank = engine.meterBank;
    bank.beginMeterBlock (48000.0, 512);
    bank.updateTrackPeaks (slot, left, right);
    bank.publishMeterBlock();
}

void masterLevel (HostAudioProcessor& engine, float level)
{
    auto& bank = engine.meterBank;
    bank.beginMeterBlock (48000.0, 512);
    juce::AudioBuffer<float> master (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (master.getWritePointer (ch), level, 512);
    bank.meterMaster (master, 512, 2);
    bank.publishMeterBlock();
}

struct RepaintRig : VisualRig
{
    double now = 1000.0;
    void tick() { panel->tick (now += 1000.0 / 30.0, true); }
    // Ticks until the panel has nothing left to show: the meters fall silent and the budget runs out.
    void quieten()
    {
        for (int i = 0; i < VisualMixerPanel::repaintTicks + 200 && panel->getRepaintBudget() > 0; ++i)
            tick();
    }
    juce::Rectangle<int> plot() const { return panel->plotBounds(); }
    juce::Rectangle<int> puck (int track) { return *panel->puckBounds (state().tracks[(size_t)track].trackId); }
};
} // namespace

// Each change repaints what shows it, and a quiet panel stops painting once its budget is spent.
TEST (VisualMixerRepaint, EachChangeRepaintsWhatShowsIt)
{
    RepaintRig rig;
    rig.tick();
    EXPECT_EQ (rig.panel->getLastTickRepaint().getBounds(), rig.plot().withX (0).withWidth (rig.plot().getRight() + 1).withY (0).withHeight (rig.panel->getHeight()))
        << "the first tick after showing paints the plot whole";
    rig.quieten();
    ASSERT_EQ (rig.panel->getRepaintBudget(), 0);
    rig.tick();
    EXPECT_TRUE (rig.panel->getLastTickRepaint().isEmpty()) << "an idle panel paints nothing";
    EXPECT_FALSE (rig.panel->didLastTickRepaintStrip());

    // A sounding track: its meters and its trail, nothing of the other pucks.
    peaks (rig.engine, 1, 0.6f, 0.6f);
    rig.tick();
    EXPECT_EQ (rig.panel->getRepaintBudget(), VisualMixerPanel::repaintTicks - 1) << "a signal restarts the budget";
    const auto& areas = rig.panel->getLastTickRepaint();
    ASSERT_FALSE (areas.isEmpty());
    const auto bass = rig.puck (1);
    EXPECT_TRUE (areas.containsRectangle ({bass.getX() - 9, bass.getCentreY() - 17, 3, 34})) << "the left meter";
    EXPECT_TRUE (areas.containsRectangle ({bass.getRight() + 6, bass.getCentreY() - 17, 3, 34})) << "the right meter";
    for (const int other : {0, 2, 3})
        EXPECT_FALSE (areas.intersectsRectangle (rig.puck (other))) << other;
    EXPECT_LT (areas.getBounds().getWidth(), rig.plot().getWidth() / 2);

    // Ghosts off: the meters keep moving, the trail stops.
    rig.panel->setGhostsShown (false);
    peaks (rig.engine, 1, 0.9f, 0.3f);
    rig.tick();
    juce::RectangleList<int> meters;
    meters.add ({bass.getX() - 9, bass.getCentreY() - 17, 3, 34});
    meters.add ({bass.getRight() + 6, bass.getCentreY() - 17, 3, 34});
    EXPECT_EQ (rig.panel->getLastTickRepaint().getBounds(), meters.getBounds()) << "only the meters";

    // The master alone: its strip repaints, the plot does not (the marker is off with the ghosts).
    peaks (rig.engine, 1, 0.0f, 0.0f);
    rig.quieten();
    masterLevel (rig.engine, 0.5f);
    rig.tick();
    EXPECT_TRUE (rig.panel->didLastTickRepaintStrip());
    EXPECT_TRUE (rig.panel->getLastTickRepaint().isEmpty());

    // An edit of the project: the plot whole.
    auto s = rig.state();
    s.tracks[0].pan = 0.9f;
    rig.store.replaceState (s, true);
    rig.tick();
    EXPECT_TRUE (rig.panel->getLastTickRepaint().containsRectangle (rig.plot()));

    // Hidden: nothing, and shown again the plot whole.
    rig.panel->tick (rig.now += 33.0, false);
    EXPECT_TRUE (rig.panel->getLastTickRepaint().isEmpty());
    rig.tick();
    EXPECT_TRUE (rig.panel->getLastTickRepaint().containsRectangle (rig.plot()));
    EXPECT_EQ (rig.panel->getRepaintBudget(), VisualMixerPanel::repaintTicks - 1);
}

TEST (PuckNameLayout, NamesDoNotHideEachOther)
{
    const juce::Rectangle<int> area (0, 0, 600, 400);
    struct Case
    {
        const char* what;
        std::vector<V::PuckName> names;
    };
    auto at = [] (int x, int y, int width = 40) { return V::PuckName{{x, y, 30, 30}, width}; };
    const Case cases[] = {
        {"apart", {at (100, 100), at (300, 100)}},
        {"one under the other", {at (200, 200), at (200, 218)}},
        {"on the same spot", {at (200, 200), at (200, 200), at (200, 200)}},
        {"side by side", {at (200, 200), at (225, 200, 100)}},
        {"at the bottom edge", {at (200, 370), at (200, 372)}},
        {"long names at the left edge", {at (0, 100, 300), at (0, 100, 300)}},
    };
    for (const auto& c : cases)
    {
        const auto placed = V::layoutPuckNames (c.names, area);
        ASSERT_EQ (placed.size(), c.names.size()) << c.what;
        for (size_t i = 0; i < placed.size(); ++i)
        {
            EXPECT_EQ (placed[i].getHeight(), V::puckNameHeight) << c.what;
            EXPECT_LE (placed[i].getWidth(), V::puckNameMaxWidth) << c.what;
            EXPECT_TRUE (area.contains (placed[i])) << c.what << " " << i;
            EXPECT_LT (placed[i].getCentre().getDistanceFrom (c.names[i].puck.getCentre()), 80) << c.what << ": near its puck";
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE (placed[i].intersects (placed[j])) << c.what << " " << i << " over " << j;
        }
    }
    // Alone, a name sits centred under its puck.
    const auto alone = V::layoutPuckNames ({at (100, 100)}, area);
    EXPECT_EQ (alone[0], juce::Rectangle<int> (115 - 22, 132, 44, 14));
}

// Two tracks at one pan, the second a little quieter: the first one's name is written where it shows.
TEST (PuckNameLayout, TheNameOfAPuckAboveANeighbourShows)
{
    VisualRig rig;
    auto s = rig.state();
    for (auto& t : s.tracks)
        t.mute = false;
    s.tracks[0].pan = s.tracks[1].pan = -0.4f;
    s.tracks[0].volume = 1.0f;
    s.tracks[1].volume = 0.92f;
    rig.store.replaceState (s, true);
    juce::Image image (juce::Image::RGB, rig.panel->getWidth(), rig.panel->getHeight(), true);
    {
        juce::Graphics g (image);
        rig.panel->paintEntireComponent (g, true);
    }
    auto brightIn = [&] (juce::Rectangle<int> r) {
        int n = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
        return n;
    };
    const auto upper = *rig.panel->puckBounds (s.tracks[0].trackId), lower = *rig.panel->puckBounds (s.tracks[1].trackId);
    ASSERT_LT (lower.getY() - upper.getY(), 30) << "the pucks overlap";
    EXPECT_GT (brightIn ({upper.getX() - 20, upper.getY() - 16, 70, 14}), 10) << "\"Kick\" above its puck";
    EXPECT_GT (brightIn ({lower.getX() - 20, lower.getBottom() + 2, 70, 14}), 10) << "\"Bass\" under its own";
}

// Under a loaded interface the clock lets every second paint through: what moved on a skipped
// tick is repainted on the next one.
TEST (VisualMixerRepaint, ASkippedTickIsRepaintedOnTheNext)
{
    RepaintRig rig;
    rig.tick();
    rig.quieten();
    const int divider = Virodad::animationDivider.exchange (2);
    const juce::ScopeGuard restore{[divider] { Virodad::animationDivider = divider; }};
    // Ticks until one is let through: the next is then skipped.
    peaks (rig.engine, 1, 0.6f, 0.6f);
    for (int i = 0; i < 2 && rig.panel->getLastTickRepaint().isEmpty(); ++i)
        rig.tick();
    ASSERT_FALSE (rig.panel->getLastTickRepaint().isEmpty());
    peaks (rig.engine, 2, 0.8f, 0.8f);
    rig.tick();
    EXPECT_TRUE (rig.panel->getLastTickRepaint().isEmpty()) << "skipped";
    rig.tick();
    const auto keys = rig.puck (2);
    EXPECT_TRUE (rig.panel->getLastTickRepaint().containsRectangle ({keys.getX() - 9, keys.getCentreY() - 17, 3, 34}))
        << "the meter that moved while skipped";
}
