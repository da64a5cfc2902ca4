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

// Its tab hidden and shown again (the clock skips a hidden panel): a quiet panel paints afresh for its budget.
TEST (VisualMixerRepaint, AQuietPanelShownAgainPaintsForItsWholeBudget)
{
    RepaintRig rig;
    rig.panel->setVisible (true);
    rig.tick();
    rig.quieten();
    ASSERT_EQ (rig.panel->getRepaintBudget(), 0);
    rig.panel->setVisible (false);
    rig.panel->setVisible (true);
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

// The room writes a name right of its puck, 5 pixels off; crowded, no name goes over another
// name or over another puck while a place near it is free.
TEST (PuckNameLayout, TheRoomsNamesSitRightOfTheirPucksAndApart)
{
    const juce::Rectangle<int> area (0, 0, 600, 400);
    const V::PuckNameStyle room{true, 5, 130};
    auto at = [] (int x, int y, int r = 11, int width = 40) { return V::PuckName{{x - r, y - r, 2 * r, 2 * r}, width}; };
    std::vector<V::PuckName> cluster, row;
    for (int i = 0; i < 8; ++i)
    {
        cluster.push_back (at (300 + (i % 3) * 4, 200 + i * 3, 8 + i % 4));
        row.push_back (at (100 + i * 30, 150));
    }
    struct Case
    {
        const char* what;
        std::vector<V::PuckName> names;
    };
    const Case cases[] = {
        {"apart", {at (100, 100), at (300, 300, 20)}},
        {"eight in a cluster", cluster},
        {"a row closer than a name", row},
        {"on one spot", {at (200, 200), at (200, 200), at (200, 200), at (200, 200)}},
        {"at the right edge", {at (590, 100), at (585, 104)}},
        {"long names", {at (200, 200, 11, 300), at (210, 204, 11, 300)}},
    };
    for (const auto& c : cases)
    {
        const auto placed = V::layoutPuckNames (c.names, area, room);
        ASSERT_EQ (placed.size(), c.names.size()) << c.what;
        for (size_t i = 0; i < placed.size(); ++i)
        {
            EXPECT_LE (placed[i].getWidth(), 130) << c.what;
            EXPECT_TRUE (area.contains (placed[i])) << c.what << " " << i;
            EXPECT_LT (placed[i].getCentre().getDistanceFrom (c.names[i].puck.getCentre()), 120) << c.what << ": near its puck";
            for (size_t j = 0; j < placed.size(); ++j)
            {
                if (j < i)
                {
                    EXPECT_FALSE (placed[i].intersects (placed[j])) << c.what << " " << i << " over the name of " << j;
                }
                if (j != i)
                {
                    EXPECT_FALSE (placed[i].intersects (c.names[j].puck)) << c.what << " " << i << " over the puck of " << j;
                }
            }
        }
    }
    // Alone, where the room always put it.
    EXPECT_EQ (V::layoutPuckNames ({at (100, 100)}, area, room)[0], juce::Rectangle<int> (116, 93, 44, 14));
    EXPECT_EQ (V::layoutPuckNames ({at (100, 100, 20, 200)}, area, room)[0], juce::Rectangle<int> (125, 93, 130, 14));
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

// Eight tracks at one pan, at volumes close together and on one spot: no name is written over
// another puck's body. Name pixels are what changes when the names are blanked.
TEST (PuckNameLayout, EightTracksAtOnePanWriteNoNameOverAnotherPuck)
{
    struct Case
    {
        const char* what;
        float first, step;
    };
    const Case cases[] = {{"a step of 0.05", 0.6f, 0.05f}, {"a step of 0.025", 1.0f, 0.025f}, {"a step of 0.1", 0.5f, 0.1f},
                          {"piled at the top", 1.9f, 0.05f}, {"on one spot", 1.0f, 0.0f}};
    for (const auto& c : cases)
    {
        MixerTest::Rig rig (8);
        auto s = rig.state();
        const char* names[] = {"Kick", "Snare", "Hats", "Bass", "Keys", "Pad", "Lead", "Vox"};
        for (size_t i = 0; i < 8; ++i)
        {
            s.tracks[i].name = names[i];
            s.tracks[i].pan = 0.3f;
            s.tracks[i].volume = c.first + c.step * (float)((i * 3) % 8);
        }
        rig.store.replaceState (s, true);
        VisualMixerPanel panel (rig.engine, rig.store);
        rig.presenter().attach (panel);
        panel.setSize (900, 420);
        auto paint = [&] {
            juce::Image image (juce::Image::RGB, panel.getWidth(), panel.getHeight(), true);
            juce::Graphics g (image);
            panel.paintEntireComponent (g, true);
            return image;
        };
        const auto named = paint();
        std::vector<juce::Point<float>> centres;
        for (const auto& t : s.tracks)
            centres.push_back (panel.puckBounds (t.trackId)->toFloat().getCentre());
        auto blank = s;
        for (auto& t : blank.tracks)
            t.name = " ";
        rig.store.replaceState (blank, true);
        const auto unnamed = paint();
        int namePixels = 0;
        for (int y = 0; y < named.getHeight(); ++y)
            for (int x = 0; x < panel.plotBounds().getRight(); ++x)
                if (named.getPixelAt (x, y) != unnamed.getPixelAt (x, y))
                {
                    ++namePixels;
                    for (const auto& centre : centres)
                        ASSERT_GT (centre.getDistanceFrom ({x + 0.5f, y + 0.5f}), 15.0f)
                            << c.what << ": a name's pixel at " << x << "," << y << " on the puck at " << centre.toString();
                }
        EXPECT_GT (namePixels, 8 * 20) << c.what << ": every name is written";
    }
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

TEST (VisualMixerMotionLine, ReachesFromThePucksEdgeOnlyWhenTheMetersPutItAway)
{
    const juce::Rectangle<int> square (100, 100, 30, 30); // centre (115, 115)
    struct Case
    {
        juce::Point<float> now;
        bool shown;
    };
    const Case cases[] = {{{115, 115}, false}, {{131, 115}, false}, {{132, 115}, true}, {{115, 60}, true}, {{40, 190}, true}};
    for (const auto& c : cases)
    {
        const auto m = V::motionLine (square, c.now);
        ASSERT_EQ (m.shown, c.shown) << c.now.toString();
        if (!c.shown)
            continue;
        EXPECT_NEAR (m.line.getStart().getDistanceFrom ({115, 115}), 15.0f, 1e-3f) << "from the puck's edge";
        EXPECT_EQ (m.line.getEnd(), c.now);
        EXPECT_TRUE (m.area.contains (juce::Rectangle<float> (13, 13).withCentre (c.now).getSmallestIntegerContainer()));
        EXPECT_TRUE (m.area.contains (m.line.getStart().toInt()));
    }
}

// A track whose meters lean left of where its pan puts it: the line and the ring are drawn and
// repainted with the ghosts on, and absent with them off.
TEST (VisualMixerMotionLine, DrawsAndRepaintsWhereTheMetersPutATrack)
{
    RepaintRig rig;
    // Bright tracks, so their lines stand out of the plot's dark ground.
    rig.palette.fill (juce::Colour (0xff40c0ff));
    rig.store.replaceState (rig.state(), true);
    rig.tick();
    rig.quieten();
    for (int i = 0; i < 20; ++i)
    {
        peaks (rig.engine, 1, 0.9f, 0.1f);
        rig.tick();
    }
    const auto* ghost = rig.panel->getLevelGhosts().find (1);
    ASSERT_NE (ghost, nullptr);
    ASSERT_TRUE (ghost->active);
    const auto square = rig.puck (1);
    const auto now = V::flatPuckBounds (rig.plot(), ghost->balance, ghost->level).getCentre().toFloat();
    const auto motion = V::motionLine (square, now);
    ASSERT_TRUE (motion.shown) << "leaning left, away from the puck";

    peaks (rig.engine, 1, 0.95f, 0.05f);
    rig.tick();
    const auto moved = V::motionLine (square, V::flatPuckBounds (rig.plot(), ghost->balance, ghost->level).getCentre().toFloat());
    ASSERT_NE (moved.area, motion.area);
    const auto& repainted = rig.panel->getLastTickRepaint();
    EXPECT_TRUE (repainted.containsRectangle (juce::Rectangle<float> (13, 13).withCentre (moved.line.getEnd()).getSmallestIntegerContainer()))
        << "where the ring is now";
    for (float along : {0.1f, 0.5f, 0.9f})
        EXPECT_TRUE (repainted.containsPoint (moved.line.getPointAlongLineProportionally (along).toInt())) << along;

    auto paint = [&] {
        juce::Image image (juce::Image::RGB, rig.panel->getWidth(), rig.panel->getHeight(), true);
        juce::Graphics g (image);
        rig.panel->paintEntireComponent (g, true);
        return image;
    };
    const auto on = paint();
    rig.panel->setGhostsShown (false);
    const auto off = paint();
    rig.panel->setGhostsShown (true);
    const auto ringTop = moved.line.getEnd().translated (0.0f, -6.5f).roundToInt();
    const auto alongLine = moved.line.getPointAlongLineProportionally (0.5f).roundToInt();
    auto difference = [] (juce::Colour a, juce::Colour b) {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    };
    // The strongest change next to each point: a thin slanting line may pass between pixel centres.
    auto strongest = [&] (juce::Point<int> p) {
        int most = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                most = std::max (most, difference (on.getPixelAt (p.x + dx, p.y + dy), off.getPixelAt (p.x + dx, p.y + dy)));
        return most;
    };
    for (const auto p : {ringTop, alongLine})
        EXPECT_GT (strongest (p), 40) << p.toString();
    // Away from both, the ghosts change nothing there.
    const auto apart = moved.line.getEnd().translated (0.0f, -30.0f).roundToInt();
    EXPECT_EQ (on.getPixelAt (apart.x, apart.y), off.getPixelAt (apart.x, apart.y));
}

// While the transport plays, a selected puck's glow swells once every 1.6 s: its area is
// repainted each tick and drawn with the swell; stopped, the glow is the kept one.
TEST (VisualMixerRepaint, TheSelectedGlowPulsesWhilePlaying)
{
    const std::pair<juce::uint32, float> pulses[] = {{0, 0.0f}, {400, 0.5f}, {800, 1.0f}, {1200, 0.5f}, {1600, 0.0f}, {2400, 1.0f}};
    for (const auto& [ms, u] : pulses)
        EXPECT_NEAR (VisualMixerPanel::glowPulseAt (ms), u, 1e-5f) << ms;

    RepaintRig rig;
    auto s = rig.state();
    s.editorView.selectedTrackIndices = {1};
    rig.store.replaceState (s, true);
    rig.tick();
    auto paint = [&] {
        juce::Image image (juce::Image::RGB, rig.panel->getWidth(), rig.panel->getHeight(), true);
        juce::Graphics g (image);
        rig.panel->paintEntireComponent (g, true);
        return image;
    };
    const auto stopped = paint();
    rig.store.dispatch (VirodadStore::PlayAction{});
    ASSERT_TRUE (rig.state().transport.playing);
    rig.tick();
    const auto glow = rig.puck (1).expanded (22);
    for (int i = 0; i < 2; ++i)
    {
        rig.tick();
        EXPECT_TRUE (rig.panel->getLastTickRepaint().containsRectangle (glow)) << "tick " << i;
    }
    // Painted when the swell is well under way (the clock is the system's).
    while (VisualMixerPanel::glowPulseAt (juce::Time::getMillisecondCounter()) < 0.5f)
        juce::Thread::sleep (20);
    const auto playing = paint();
    int changed = 0, outside = 0;
    for (int y = 0; y < stopped.getHeight(); ++y)
        for (int x = 0; x < rig.plot().getRight(); ++x)
            if (stopped.getPixelAt (x, y) != playing.getPixelAt (x, y))
                ++(glow.contains (x, y) ? changed : outside);
    EXPECT_GT (changed, 100) << "the glow swelled";
    EXPECT_EQ (outside, 0) << "nothing else moved";
}
