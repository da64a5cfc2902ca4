#include "MixerTestSupport.h"
#include "mixer/GainTaper.h"
#include "mixer/panel/MixerPanel.h"
#include "support/DesktopWindows.h"
#include "theme/PeakMeter.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <functional>

using MixerTest::Rig;

namespace
{
// The renderer blends a clipped fill one step apart from an unclipped one.
int channelDifference (juce::Colour a, juce::Colour b)
{
    return std::max ({std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                      std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha())});
}
juce::Image paintCanvas (MixerPanel::Canvas& canvas)
{
    juce::Image image (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
    juce::Graphics g (image);
    canvas.paintEntireComponent (g, true);
    return image;
}

// A panel on the rig with its own clock, laid out, its view model built.
struct Panel
{
    explicit Panel (Rig& rig) : panel (rig.engine, rig.store, rig.palette), vm (rig.presenter().getViewModel())
    {
        panel.setClock ([this] { return now; });
        rig.presenter().attach (panel);
        panel.setSize (4 * 106 + 48 + 109 + 100, 560);
        panel.channels();
    }

    // Meter readings as the meter pass would write them, for the first track.
    void setTrackPeaks (float left, float right)
    {
        vm.channels[0].peakDbL = left;
        vm.channels[0].peakDbR = right;
        ++vm.meterVersion;
    }

    MixerPanel panel;
    Virodad::Mixer::MixerViewModel& vm;
    double now = 0.0;
};

int lineY (juce::Rectangle<int> bar, float db)
{
    return juce::jlimit (bar.getY(), bar.getBottom() - 1, bar.getBottom() - juce::roundToInt (meterFraction (db) * bar.getHeight()));
}
} // namespace

TEST (MixerStripPaint, PeakHoldsRiseAtOnceKeepTheirPeakAndLetGoAfterFifteenHundredMilliseconds)
{
    Rig rig (4);
    Panel p (rig);
    auto& canvas = p.panel.getStripsCanvas();
    const auto bar = canvas.layoutFor (0).meterLeft;

    p.setTrackPeaks (-1.0f, -20.0f);
    auto image = paintCanvas (canvas);
    const auto& hold = canvas.peakHolds.at (0);
    EXPECT_EQ (hold.left, -1.0f);
    EXPECT_EQ (hold.right, -20.0f);
    EXPECT_EQ (hold.leftExpiry, 1500u);
    EXPECT_TRUE (canvas.hasRunningPeakHold());
    // Above -3 dB the line is the hot colour; below it a light line.
    EXPECT_EQ (image.getPixelAt (bar.getCentreX(), lineY (bar, -1.0f)), juce::Colour (0xffff8888));
    // The bar is filled in the strip's own colour.
    const auto fill = image.getPixelAt (bar.getCentreX(), bar.getBottom() - 14);
    EXPECT_NEAR (fill.getHue(), p.vm.channels[0].colour.getHue(), 0.04f) << fill.toDisplayString (true);
    const auto right = canvas.layoutFor (0).meterRight;
    EXPECT_GT (image.getPixelAt (right.getCentreX(), lineY (right, -20.0f)).getBrightness(), 0.75f);

    // A quieter signal never lowers a running hold.
    p.now = 1000.0;
    p.setTrackPeaks (-30.0f, -30.0f);
    paintCanvas (canvas);
    EXPECT_EQ (canvas.peakHolds.at (0).left, -1.0f);
    EXPECT_EQ (canvas.peakHolds.at (0).leftExpiry, 1500u);

    // Past its expiry the hold goes; the level then playing starts a new one.
    p.now = 1600.0;
    image = paintCanvas (canvas);
    EXPECT_EQ (canvas.peakHolds.at (0).left, -30.0f);
    EXPECT_EQ (canvas.peakHolds.at (0).leftExpiry, 3100u);
    EXPECT_NE (image.getPixelAt (bar.getCentreX(), lineY (bar, -1.0f)), juce::Colour (0xffff8888));

    // Silence: the holds expire and nothing keeps the meters repainting.
    for (auto& c : p.vm.channels)
        c.peakDbL = c.peakDbR = -100.0f;
    ++p.vm.meterVersion;
    p.now = 3200.0;
    paintCanvas (canvas);
    EXPECT_EQ (canvas.peakHolds.at (0).leftExpiry, 0u);
    EXPECT_EQ (canvas.peakHolds.at (0).left, -100.0f);
    EXPECT_FALSE (canvas.hasRunningPeakHold());
}

TEST (MixerStripPaint, ACollapsedStripDrawsNoHoldLinesAndNoClipLights)
{
    Rig rig (4);
    rig.store.dispatch (VirodadStore::SetAllMixerChannelsCollapsedAction{true, VirodadStore::makeActionUndoInfo ("test", false, false)});
    Panel p (rig);
    auto& canvas = p.panel.getStripsCanvas();
    p.vm.channels[0].clipL = true;
    p.setTrackPeaks (-1.0f, -1.0f);
    const auto image = paintCanvas (canvas);
    const auto l = canvas.layoutFor (0);
    ASSERT_TRUE (l.collapsed);
    EXPECT_EQ (canvas.peakHolds.count (0), 0u);
    EXPECT_NE (image.getPixelAt (l.clipLeft.getCentreX(), l.clipLeft.getCentreY()), juce::Colour (0xffff2222));
    // Its meter area is still recorded for meter-only repaints.
    EXPECT_TRUE (canvas.stripRects.at (0).meter.contains (l.meter));
}

TEST (MixerStripPaint, ScopesTakeTheTopOfEachStripOnlyWhileShown)
{
    Rig rig (4);
    Panel p (rig);
    auto& canvas = p.panel.getStripsCanvas();
    const auto before = canvas.layoutFor (0);
    EXPECT_TRUE (before.scope.isEmpty());

    p.panel.showScopes = true;
    const auto expanded = canvas.layoutFor (0);
    const int topArea = before.sendsArea.getY() - before.insertsHeader.getY();
    EXPECT_EQ (expanded.scope.getY(), before.insertsHeader.getY());
    EXPECT_EQ (expanded.scope.getHeight(), std::min (topArea / 3, 50));
    EXPECT_EQ (expanded.insertsHeader.getY(), expanded.scope.getBottom());
    EXPECT_EQ (expanded.sendsArea, before.sendsArea);

    rig.store.dispatch (VirodadStore::SetAllMixerChannelsCollapsedAction{true, VirodadStore::makeActionUndoInfo ("test", false, false)});
    p.panel.refreshChannels();
    p.panel.channels();
    const auto collapsed = canvas.layoutFor (0);
    ASSERT_TRUE (collapsed.collapsed);
    EXPECT_FALSE (collapsed.scope.isEmpty());
    EXPECT_LE (collapsed.scope.getBottom(), collapsed.arm.isEmpty() ? collapsed.solo.getY() : collapsed.arm.getY());
}

TEST (MixerStripPaint, TheScopeDrawsEachRowsHistoryItReadsThroughThePanel)
{
    Rig rig (4);
    Panel p (rig);
    p.panel.showScopes = true;
    std::vector<int> rows;
    p.panel.readLevelHistory = [&rows] (int row, int columns, std::vector<LevelHistoryEntry>& out) {
        rows.push_back (row);
        // Loud on the left, silent on the right, in every column.
        out.assign ((size_t)columns, LevelHistoryEntry{-0.9f, 0.9f, 0.0f, 0.0f});
    };
    p.vm.channels[0].colour = juce::Colour (0xffd03030);
    auto& strips = p.panel.getStripsCanvas();
    const auto image = paintCanvas (strips);
    paintCanvas (p.panel.getMasterCanvas());
    EXPECT_EQ (rows, (std::vector<int>{0, 1, 2, 3, -1}));

    const auto scope = strips.layoutFor (0).scope;
    ASSERT_GE (scope.getHeight(), 12);
    EXPECT_EQ (strips.stripRects.at (0).scope, scope);
    const float hh = (scope.getHeight() - 4) / 2.0f;
    const int x = scope.getX() + 10;
    const int leftY = juce::roundToInt (scope.getY() + 2 + hh / 2 - 0.3f * hh);
    const int rightY = juce::roundToInt (scope.getY() + 2 + hh + hh / 2 - 0.3f * hh);
    const auto lit = image.getPixelAt (x, leftY), dark = image.getPixelAt (x, rightY);
    EXPECT_GT (lit.getBrightness(), dark.getBrightness() + 0.2f);
    EXPECT_GT ((int)lit.getRed(), (int)lit.getGreen() + 60); // in the strip's colour

    // Hidden scopes read nothing.
    rows.clear();
    p.panel.showScopes = false;
    paintCanvas (strips);
    EXPECT_TRUE (rows.empty());
}

TEST (MixerStripPaint, ThePresenterFeedsTheScopeFromTheEnginesHistory)
{
    Rig rig (2);
    Panel p (rig);
    ASSERT_TRUE (p.panel.readLevelHistory);
    rig.engine.meterBank.pushTrackHistory (1, -0.5f, 0.25f, -0.1f, 0.1f);
    std::vector<LevelHistoryEntry> out;
    p.panel.readLevelHistory (1, 3, out);
    ASSERT_EQ (out.size(), 3u);
    EXPECT_EQ (out.back().minLeft, -0.5f); // newest last
    EXPECT_EQ (out.back().maxLeft, 0.25f);
    EXPECT_EQ (out.front().maxLeft, 0.0f);
}

TEST (MixerStripPaint, MeterOnlyRepaintsAndGoneTracksFollowTheRecordedRects)
{
    Rig rig (4);
    Panel p (rig);
    auto& canvas = p.panel.getStripsCanvas();
    paintCanvas (canvas);
    ASSERT_EQ (canvas.stripRects.size(), 4u);
    const auto l = canvas.layoutFor (2);
    const auto meter = canvas.stripRects.at (2).meter;
    EXPECT_TRUE (meter.contains (l.meter));
    EXPECT_LE (meter.getIntersection (l.fader).getHeight(), 1); // the fader stays in the cached body
    EXPECT_TRUE (canvas.stripRects.at (2).scope.isEmpty());

    // A deleted track's rectangles and holds go at the next poll.
    p.setTrackPeaks (-3.5f, -3.5f);
    paintCanvas (canvas);
    auto state = rig.store.getState();
    state.tracks.erase (state.tracks.begin() + 3);
    state.tracks.erase (state.tracks.begin());
    for (int i = 0; i < (int)state.tracks.size(); ++i)
        state.tracks[(size_t)i].index = i;
    rig.store.replaceState (state, true);
    p.panel.pollMeters();
    EXPECT_EQ (canvas.stripRects.count (3), 0u);
    EXPECT_EQ (canvas.stripRects.count (2), 0u);
    EXPECT_EQ (canvas.stripRects.count (1), 1u);
    EXPECT_EQ (canvas.peakHolds.count (2), 0u);
}

// A meter-only repaint draws just the bands of the strips it asked for: the
// old picture with those areas painted again must be the new full picture,
// the level that moved included.
// A meter-only repaint draws just the bars and readouts of the strips it
// asked for: the old picture with those areas painted again must be the new
// full picture, the level that moved included. Tracks, a stereo master with
// its warnings and a multichannel master (whose bars reach over the scale).
TEST (MixerStripPaint, AMeterRepaintOfItsAreasGivesTheFullPictureOfTheNewLevel)
{
    enum Which { tracks, stereoMaster, multichannelMaster };
    for (const auto which : {tracks, stereoMaster, multichannelMaster})
    {
        SCOPED_TRACE (which);
        Rig rig (4);
        Panel p (rig);
        auto& canvas = which == tracks ? p.panel.getStripsCanvas() : p.panel.getMasterCanvas();
        auto& channel = which == tracks ? p.vm.channels[0] : p.vm.channels.back();
        ASSERT_EQ (channel.isMaster, which != tracks);
        if (which == stereoMaster)
            channel.binauralFallback = channel.hasMasterEffects = true;
        if (which == multichannelMaster)
            channel.channelLevelsDb.assign (6, -40.0f);
        ++p.vm.version;
        const auto setLevel = [&] (float left, float right, const char* text)
        {
            channel.peakDbL = left;
            channel.peakDbR = right;
            for (auto& db : channel.channelLevelsDb)
                db = left;
            channel.peakText = text;
            ++p.vm.meterVersion;
        };
        setLevel (-30.0f, -32.0f, "-30.0");
        auto picture = paintCanvas (canvas);
        juce::RectangleList<int> meters;
        for (const auto& [row, rects] : canvas.stripRects)
        {
            meters.addWithoutMerging (rects.meter);
            meters.addWithoutMerging (rects.readout);
            // The scale's figures beside stereo bars never move: only the bars' 1-px margin reaches it.
            const auto scale = canvas.layoutFor (which == tracks ? row : 0).scale;
            if (which != multichannelMaster)
            {
                EXPECT_LE (rects.meter.getIntersection (scale).getWidth(), 1) << row;
            }
        }
        ASSERT_EQ (meters.getNumRectangles(), which == tracks ? 8 : 2);
        const auto before = picture.createCopy();
        channel.clipR = true;
        channel.discreteFallback = which == stereoMaster; // comes with the meters
        setLevel (-3.0f, -6.0f, "-3.0");
        {
            juce::Graphics g (picture);
            g.reduceClipRegion (meters);
            canvas.paintEntireComponent (g, true);
        }
        const auto expected = paintCanvas (canvas);
        int moved = 0;
        for (int y = 0; y < canvas.getHeight(); ++y)
            for (int x = 0; x < canvas.getWidth(); ++x)
            {
                moved += channelDifference (before.getPixelAt (x, y), expected.getPixelAt (x, y)) > 2 ? 1 : 0;
                ASSERT_LE (channelDifference (picture.getPixelAt (x, y), expected.getPixelAt (x, y)), 2) << "at " << x << "," << y;
            }
        EXPECT_GT (moved, 100) << "the new level is drawn";
    }
}

namespace
{
int pixelsIn (const juce::RectangleList<int>& list)
{
    int n = 0;
    for (const auto& r : list)
        n += r.getWidth() * r.getHeight();
    return n;
}
} // namespace

// A meter tick asks only for the rows of the bars that moved (the band
// between the old and new tops, the hold line's old and new rows, a clip
// light, the readout): the old picture painted again through just those must
// be the new full picture, and after it a tick with nothing new asks for
// nothing. Tracks (expanded and collapsed) and a multichannel master.
TEST (MixerStripPaint, AMeterTickRepaintsOnlyWhatMovedAndGivesTheFullPictureOfTheNewLevel)
{
    using Channel = Virodad::Mixer::ChannelVM;
    struct Case
    {
        const char* name;
        bool master, collapsed;
        std::function<void (Channel&, double& now)> change;
        bool small; // at most a quarter of the meters' whole areas
    };
    const std::vector<Case> cases{
        {"a rise in the cold colours", false, false, [] (Channel& c, double&) { c.peakDbL = -20.0f; }, true},
        {"a fall, the hold staying", false, false, [] (Channel& c, double&) { c.peakDbL = c.peakDbR = -45.0f; }, true},
        {"over -3 dB: the hot colours", false, false, [] (Channel& c, double&) { c.peakDbR = -1.5f; }, false},
        {"the fainter RMS part", false, false, [] (Channel& c, double&) { c.secondaryDbL = -36.0f; }, true},
        {"the holds let go", false, false, [] (Channel& c, double& now) { now += 1600.0; c.peakDbL = c.peakDbR = -50.0f; }, true},
        {"a clip light", false, false, [] (Channel& c, double&) { c.clipL = true; }, true},
        {"the readout's figure", false, false, [] (Channel& c, double&) { c.peakText = "-29.9"; }, true},
        {"a collapsed strip", false, true, [] (Channel& c, double&) { c.peakDbL = -10.0f; c.peakDbR = -60.0f; }, true},
        {"speakers of a multichannel master", true, false, [] (Channel& c, double&) {
             c.channelLevelsDb[1] = -12.0f;
             c.channelLevelsDb[4] = -60.0f;
         }, true},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        Rig rig (4);
        if (test.collapsed)
            rig.store.dispatch (VirodadStore::SetAllMixerChannelsCollapsedAction{true, VirodadStore::makeActionUndoInfo ("test", false, false)});
        Panel p (rig);
        auto& canvas = test.master ? p.panel.getMasterCanvas() : p.panel.getStripsCanvas();
        auto& channel = test.master ? p.vm.channels.back() : p.vm.channels[0];
        ASSERT_EQ (channel.isMaster, test.master);
        if (test.master)
            channel.channelLevelsDb.assign (6, -30.0f);
        channel.peakDbL = -30.0f;
        channel.peakDbR = -32.0f;
        channel.secondaryDbL = channel.secondaryDbR = -40.0f;
        channel.peakText = "-30.0";
        ++p.vm.version;
        ++p.vm.meterVersion;
        canvas.repaintWhole();
        auto picture = paintCanvas (canvas);
        int whole = 0;
        for (const auto& [row, rects] : canvas.stripRects)
        {
            ASSERT_TRUE (rects.shown.has_value()) << row;
            whole += rects.meter.getWidth() * rects.meter.getHeight() + rects.readout.getWidth() * rects.readout.getHeight();
        }
        canvas.repaintMeterAreas();
        EXPECT_TRUE (canvas.getLastMeterRepaint().isEmpty()) << "nothing moved yet";

        const auto before = picture.createCopy();
        test.change (channel, p.now);
        ++p.vm.meterVersion;
        canvas.repaintMeterAreas();
        const auto asked = canvas.getLastMeterRepaint();
        ASSERT_FALSE (asked.isEmpty());
        if (test.small)
        {
            EXPECT_LT (pixelsIn (asked) * 4, whole);
        }
        {
            juce::Graphics g (picture);
            g.reduceClipRegion (asked);
            canvas.paintEntireComponent (g, true);
        }
        const auto expected = paintCanvas (canvas);
        int moved = 0;
        for (int y = 0; y < canvas.getHeight(); ++y)
            for (int x = 0; x < canvas.getWidth(); ++x)
            {
                moved += channelDifference (before.getPixelAt (x, y), expected.getPixelAt (x, y)) > 2 ? 1 : 0;
                ASSERT_LE (channelDifference (picture.getPixelAt (x, y), expected.getPixelAt (x, y)), 2) << "at " << x << "," << y;
            }
        EXPECT_GT (moved, 0) << "the change is drawn";
        canvas.repaintMeterAreas();
        EXPECT_TRUE (canvas.getLastMeterRepaint().isEmpty()) << "the partial paint is what the screen shows";
    }
}

// A paint that did not reach a change (another part of the strip repainted
// meanwhile) leaves the screen unknown there: the next tick takes the
// meters' whole areas, as a first paint does.
TEST (MixerStripPaint, AMeterChangeAPaintDidNotReachIsRepaintedWhole)
{
    Rig rig (4);
    Panel p (rig);
    auto& canvas = p.panel.getStripsCanvas();
    p.setTrackPeaks (-30.0f, -30.0f);
    canvas.repaintWhole();
    paintCanvas (canvas);
    p.setTrackPeaks (-10.0f, -30.0f);
    {
        juce::Image image (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
        juce::Graphics g (image);
        g.reduceClipRegion (canvas.layoutFor (0).fader);
        canvas.paintEntireComponent (g, true);
    }
    EXPECT_FALSE (canvas.stripRects.at (0).shown.has_value());
    EXPECT_TRUE (canvas.stripRects.at (1).shown.has_value()) << "nothing of it moved";
    canvas.repaintMeterAreas();
    const auto& rects = canvas.stripRects.at (0);
    EXPECT_TRUE (canvas.getLastMeterRepaint().containsRectangle (rects.meter));
    EXPECT_TRUE (canvas.getLastMeterRepaint().containsRectangle (rects.readout));
}

TEST (MixerStripPaint, ShownScopesKeepMetersRepaintingUntilTheHistoryHasScrolledOut)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    Rig rig (4);
    rig.engine.prepareToPlay (48000.0, 512);
    double now = juce::Time::getMillisecondCounterHiRes();
    MixerPanel panel (rig.engine, rig.store, rig.palette);
    panel.setClock ([&now] { return now; });
    rig.presenter().attach (panel);
    panel.setSize (1200, 560);
    panel.addToDesktop (0);
    panel.setVisible (true);
    panel.showScopes = true;
    const double start = now;
    // 512 samples at 48 kHz: 256 entries scroll out in about 4.6 s after the last signal.
    auto runUntil = [&] (double ms) {
        const int before = panel.getMeterRepaintCount();
        while (now < start + ms)
        {
            now += 1000.0 / 24.0;
            panel.clockTick();
        }
        return panel.getMeterRepaintCount() - before;
    };
    EXPECT_GT (runUntil (4000.0), 50);
    runUntil (5000.0);
    EXPECT_EQ (runUntil (7000.0), 0);
    panel.removeFromDesktop();
}

TEST (MixerStripPaint, GainToDbFloorsAtMinusTwoHundred)
{
    EXPECT_EQ (gainToDb (0.0f), -200.0f);
    EXPECT_EQ (gainToDb (-1.0f), -200.0f);
    EXPECT_EQ (gainToDb (1.0e-20f), -200.0f);
    EXPECT_FLOAT_EQ (gainToDb (1.0f), 0.0f);
    EXPECT_NEAR (gainToDb (2.0f), 6.0206f, 1e-4);
}

TEST (MixerStripPaint, CustomIconsAreReadOnceAndMissingOnesAreTriedAgain)
{
    Rig rig (2);
    Panel p (rig);
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    p.panel.customIconsFolder = folder.getFile();
    auto writeIcon = [&folder] (const juce::String& name, juce::Colour colour) {
        juce::Image image (juce::Image::ARGB, 16, 16, true);
        image.clear (image.getBounds(), colour);
        const auto file = folder.getFile().getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    };

    EXPECT_FALSE (p.panel.getCustomIcon ("").isValid());
    EXPECT_FALSE (p.panel.getCustomIcon ("guitar.png").isValid());
    // The default of the track's kind stands in.
    EXPECT_TRUE (p.panel.trackIcon ("guitar.png", 3).isValid());
    EXPECT_FALSE (p.panel.trackIcon ("guitar.png", 7).isValid());

    writeIcon ("guitar.png", juce::Colours::red);
    const auto first = p.panel.getCustomIcon ("guitar.png");
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getPixelAt (4, 4), juce::Colours::red);
    EXPECT_EQ (p.panel.trackIcon ("guitar.png", 3).getPixelAt (4, 4), juce::Colours::red);

    // Read once: a changed file is not read again.
    writeIcon ("guitar.png", juce::Colours::green);
    EXPECT_EQ (p.panel.getCustomIcon ("guitar.png").getPixelAt (4, 4), juce::Colours::red);

    // A file that does not decode is not kept.
    folder.getFile().getChildFile ("broken.png").replaceWithText ("not an image");
    EXPECT_FALSE (p.panel.getCustomIcon ("broken.png").isValid());
    writeIcon ("broken.png", juce::Colours::blue);
    EXPECT_EQ (p.panel.getCustomIcon ("broken.png").getPixelAt (4, 4), juce::Colours::blue);
}

// Around the strips the canvas is a vertical gradient from the plugin
// window's background to 0.6 of its brightness; the meter read-out has no
// box of its own under its text.
TEST (MixerStripPaint, TheCanvasBackgroundDarkensDownwardsAndTheReadoutHasNoBox)
{
    Rig rig (2);
    Panel p (rig);
    auto& canvas = p.panel.getStripsCanvas();
    const auto image = paintCanvas (canvas);
    // A column right of the last strip, clear of the add-bus button.
    int x = canvas.stripBounds ((int) p.vm.channels.size() - 2).getRight() + 1;
    while (x < canvas.getWidth() && canvas.addButtonBounds().getX() <= x && x < canvas.addButtonBounds().getRight())
        ++x;
    ASSERT_LT (x, canvas.getWidth());
    const auto top = ThemePalette::instance().app.pluginWindow.background;
    const auto bottom = top.withMultipliedBrightness (0.6f);
    const float h = (float) canvas.getHeight();
    for (const int y : {0, canvas.getHeight() / 2, canvas.getHeight() - 1})
    {
        const auto expected = top.interpolatedWith (bottom, (float) y / h);
        EXPECT_LE (channelDifference (image.getPixelAt (x, y), expected), 2) << "y " << y;
    }
    const auto readout = canvas.stripRects.at (0).readout;
    ASSERT_FALSE (readout.isEmpty());
    // Where no character falls (the far right of the read-out) the meter section's own fill shows through.
    const auto box = ThemePalette::instance().rack.bottom;
    EXPECT_GT (channelDifference (image.getPixelAt (readout.getRight() - 2, readout.getY() + 1), box), 2)
        << "the read-out is boxed in the rack colour";
}

TEST (MixerStripPaint, TheMastersWarningsStandRightToLeftAndTheReadoutKeepsTheRest)
{
    Rig rig (2);
    Panel p (rig);
    auto& master = p.vm.channels.back();
    ASSERT_TRUE (master.isMaster);
    master.binauralFallback = master.discreteFallback = master.hasMasterEffects = true;
    auto& canvas = p.panel.getMasterCanvas();
    const auto image = paintCanvas (canvas);
    const auto row = canvas.layoutFor (0).meterTopRow;
    ASSERT_GT (row.getWidth(), 74);
    const juce::Colour warning (0xffb98a20);
    const int y = row.getBottom() - 2; // below the badge texts
    // "HRTF!" 40 and "MON!" 34 pixels from the right end; "FX!" takes at most 26 of the rest.
    const int fxLeft = row.getRight() - std::min (100, row.getWidth());
    for (const int left : {row.getRight() - 40, row.getRight() - 74, fxLeft})
        EXPECT_EQ (image.getPixelAt (left + 5, y), warning) << left;
    if (fxLeft > row.getX())
    {
        EXPECT_NE (image.getPixelAt (fxLeft - 2, y), warning);
    }
    EXPECT_TRUE (canvas.stripRects.at (-1).readout.contains (row));
}

namespace
{
bool hasColourNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                    + std::abs (p.getBlue() - colour.getBlue())
                < 24)
                return true;
        }
    return false;
}

int brightPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y).getBrightness() > 0.3f ? 1 : 0;
    return n;
}
} // namespace

// A controller link shows as a secondary-accent dot at the fader's and pan's
// top left, automation with points as a tertiary-accent dot at their bottom
// right; the cached bodies follow both as they change.
TEST (MixerStripPaint, LinksAndAutomationMarkTheFaderAndPanUntilTheyGo)
{
    Rig rig (2);
    Panel p (rig);
    auto& canvas = p.panel.getMasterCanvas();
    const auto l = canvas.layoutFor (0);
    ASSERT_FALSE (l.fader.isEmpty());
    ASSERT_FALSE (l.pan.isEmpty());
    const auto& accent = ::ThemePalette::instance().accent;
    const auto volumeLink = juce::Rectangle<int> (l.fader.getX() + 1, l.fader.getY() + 1, 4, 4);
    const auto panAutomation = juce::Rectangle<int> (l.pan.getRight() - 5, l.pan.getBottom() - 5, 4, 4);
    const auto volumeAutomation = juce::Rectangle<int> (l.fader.getRight() - 5, l.fader.getBottom() - 5, 4, 4);

    p.panel.clockTick();
    auto image = paintCanvas (canvas);
    EXPECT_FALSE (hasColourNear (image, volumeLink, accent.secondary));
    EXPECT_FALSE (hasColourNear (image, panAutomation, accent.tertiary));
    const int renders = canvas.getBodyRenderCount();

    MappedControlHelpers::ControllerLinkUiState link;
    link.linkType = MappedControlHelpers::ControllerLinkUiState::midiCc;
    link.ccNumber = "7";
    p.panel.findVolumeControl (-1)->applyLinksFromDialog ({link});
    AutomationLane lane;
    lane.parameterId = "master:pan";
    lane.points.push_back ({0.0, 0.5f, 0.0f});
    rig.engine.masterAutomationLanes.push_back (lane);
    rig.engine.publishMasterAutomationLanes();
    // The lanes reach the engine through a project change.
    rig.store.dispatch (VirodadStore::SetMasterVolumeAction{0.9f, {}});
    p.panel.clockTick();
    image = paintCanvas (canvas);
    EXPECT_TRUE (hasColourNear (image, volumeLink, accent.secondary));
    EXPECT_TRUE (hasColourNear (image, panAutomation, accent.tertiary));
    EXPECT_FALSE (hasColourNear (image, volumeAutomation, accent.tertiary));
    EXPECT_EQ (p.panel.stripMarksOf (-1), MixerPanel::volumeLinked | MixerPanel::panAutomated);
    EXPECT_GT (canvas.getBodyRenderCount(), renders) << "the cached body is drawn again";

    // Nothing changed: no new look-up and no new body.
    const int after = canvas.getBodyRenderCount();
    p.panel.clockTick();
    paintCanvas (canvas);
    EXPECT_EQ (canvas.getBodyRenderCount(), after);

    p.panel.findVolumeControl (-1)->applyLinksFromDialog ({});
    p.panel.clockTick();
    image = paintCanvas (canvas);
    EXPECT_FALSE (hasColourNear (image, volumeLink, accent.secondary));
    EXPECT_TRUE (hasColourNear (image, panAutomation, accent.tertiary));
}

TEST (MixerStripPaint, HasAutomationAsksTheRowsOwnLanes)
{
    Rig rig (2);
    Panel p (rig);
    AutomationLane lane;
    lane.parameterId = "master:volume";
    rig.engine.masterAutomationLanes.push_back (lane);
    rig.engine.publishMasterAutomationLanes();
    EXPECT_FALSE (p.panel.hasAutomation (-1, "master:volume")) << "a lane without points";
    rig.engine.masterAutomationLanes[0].points.push_back ({1.0, 0.2f, 0.0f});
    rig.engine.publishMasterAutomationLanes();
    EXPECT_TRUE (p.panel.hasAutomation (-1, "master:volume"));
    for (const auto& [row, id] : {std::pair{-1, ""}, std::pair{-2, "volume"}, std::pair{128, "volume"}, std::pair{0, "volume"}})
        EXPECT_FALSE (p.panel.hasAutomation (row, id)) << row << " " << id;
}

// Stereo bars carry "L" and "R" at their foot; a master with a speaker
// layout draws one bar per speaker over the bars and the scale instead.
TEST (MixerStripPaint, StereoBarsAreLetteredAndAMultichannelMasterDrawsABarPerSpeaker)
{
    Rig rig (2);
    Panel p (rig);
    auto& master = p.vm.channels.back();
    ASSERT_TRUE (master.isMaster);
    master.peakDbL = master.peakDbR = -100.0f;
    ++p.vm.meterVersion;
    auto& canvas = p.panel.getMasterCanvas();
    auto l = canvas.layoutFor (0);
    auto image = paintCanvas (canvas);
    for (const auto& bar : {l.meterLeft, l.meterRight})
    {
        EXPECT_GT (brightPixels (image, bar.withTop (bar.getBottom() - 10)), 0) << "the side's letter";
        EXPECT_EQ (brightPixels (image, bar.withTrimmedBottom (12).withTrimmedTop (16)), 0) << "a silent bar";
    }

    master.channelLevelsDb.assign (6, 0.0f);
    ++p.vm.version;
    l = canvas.layoutFor (0);
    image = paintCanvas (canvas);
    const int width = (34 - 6 + 1) / 6;
    const int y = l.meterLeft.getCentreY();
    const juce::Colour full (0xff0a0d13); // the empty well
    for (int i = 0; i < 6; ++i)
    {
        const int x = l.meterLeft.getX() + i * (width + 1);
        EXPECT_NE (image.getPixelAt (x + width / 2, y), full) << "speaker " << i << " at full level";
    }
}

// The dB scale beside a strip's bars reads the meter's own mapping (-72 dB at
// the foot, 0 dB at the top): a line across both bars and its figure in the
// scale column for each mark; a multichannel master keeps the lines only.
TEST (MixerStripPaint, TheMeterScaleMarksItsLevelsAcrossTheBars)
{
    Rig rig (2);
    Panel p (rig);
    auto& strips = p.panel.getStripsCanvas();
    const auto l = strips.layoutFor (0);
    ASSERT_FALSE (l.scale.isEmpty());
    const auto image = paintCanvas (strips);
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("mixer-strip-scale.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    const auto markY = [&] (int db) {
        return l.meter.getY() + juce::roundToInt ((1.0f - ((float) db + 72.0f) / 72.0f) * (float) l.meter.getHeight());
    };
    for (const int db : {0, -6, -12, -24, -36, -48, -72})
    {
        SCOPED_TRACE (db);
        const int y = markY (db);
        // Between the two bars' wells the line crosses the strip's dark body.
        const int x = (l.meterLeft.getRight() + l.meterRight.getX()) / 2;
        EXPECT_NE (image.getPixelAt (x, y), image.getPixelAt (x, y + 2)) << "a line at the mark";
        EXPECT_GT (brightPixels (image, juce::Rectangle<int> (l.scale.getX(), y - 4, l.scale.getWidth(), 8)), 0)
            << "its figure in the scale column";
    }
}

// The meter read-out runs left-aligned along the whole top row of the meter
// section; the scale's figures are 7-point, in 0x88d6dfec, each in an 8-pixel
// box from 4 pixels above its line.
TEST (MixerStripPaint, TheReadoutTakesTheTopRowAndTheScaleFiguresAreSmallAndDim)
{
    Rig rig (2);
    Panel p (rig);
    p.vm.channels[0].peakText = "-12.3 dB / -45.6 dB / -78.9";
    ++p.vm.meterVersion;
    auto& strips = p.panel.getStripsCanvas();
    const auto l = strips.layoutFor (0);
    const auto image = paintCanvas (strips);
    const auto row = l.meterTopRow;
    ASSERT_GT (row.getWidth(), 60);
    EXPECT_TRUE (strips.stripRects.at (0).readout.contains (row));
    EXPECT_GT (brightPixels (image, row.withTrimmedLeft (44)), 0) << "the text goes on past 40 pixels";

    const auto ink = juce::Colour (0x88d6dfec);
    for (const int db : {-6, -12, -24, -36, -48})
    {
        SCOPED_TRACE (db);
        const int y = l.meter.getY() + juce::roundToInt ((1.0f - ((float) db + 72.0f) / 72.0f) * (float) l.meter.getHeight());
        const juce::Rectangle<int> box (l.scale.getX(), y - 4, l.scale.getWidth(), 8);
        float brightest = 0.0f;
        for (int yy = box.getY(); yy < box.getBottom(); ++yy)
            for (int x = box.getX(); x < box.getRight(); ++x)
                if (yy != y)
                    brightest = std::max (brightest, image.getPixelAt (x, yy).getBrightness());
        EXPECT_GT (brightest, 0.3f) << "a figure in its box";
        EXPECT_LE (brightest, ink.getBrightness() * ink.getFloatAlpha() + 0.12f) << "drawn in the dim scale colour";
        EXPECT_EQ (brightPixels (image, juce::Rectangle<int> (l.scale.getX(), y + 5, l.scale.getWidth(), 1)), 0)
            << "nothing below the 8-pixel box";
    }
}

// An insert row draws no power mark without its images, the add-insert button takes the strip's
// colour, and a track without an icon shows its letter in the icon cell.
TEST (MixerStripPaint, InsertRowsAndTheIconCellWithoutImages)
{
    Rig rig (2);
    auto state = rig.state();
    VirodadStore::EffectSlotState comp;
    comp.isInternal = true;
    comp.internalPluginId = "compressor";
    state.tracks[0].effects = {comp};
    rig.store.replaceState (state, true);
    Panel p (rig);
    p.vm.channels[0].icon = {};
    auto& canvas = p.panel.getStripsCanvas();
    const auto image = paintCanvas (canvas);
    const auto& c = p.vm.channels[0];
    const auto l = Virodad::Mixer::computeStripLayout (canvas.stripBounds (0), c, p.panel.stripMetrics());

    ASSERT_EQ (l.insertPower.size(), 1u);
    const auto power = l.insertPower[0].bounds;
    EXPECT_LE (channelDifference (image.getPixelAt (power.getCentreX(), power.getCentreY()),
                                  image.getPixelAt (power.getCentreX(), l.insertsArea.getBottom() - 3)), 2)
        << "a power mark is drawn without the power images";

    ASSERT_FALSE (l.addInsert.isEmpty());
    const auto beside = image.getPixelAt (l.addInsert.getX() - 2, l.addInsert.getY() + 2);
    const auto expected = beside.overlaidWith (c.colour.brighter (0.25f).withAlpha (0.95f));
    EXPECT_LE (channelDifference (image.getPixelAt (l.addInsert.getX() + 2, l.addInsert.getY() + 2), expected), 3);

    int closest = 255;
    for (int y = l.icon.getY(); y < l.icon.getBottom(); ++y)
        for (int x = l.icon.getX(); x < l.icon.getRight(); ++x)
            closest = std::min (closest, channelDifference (image.getPixelAt (x, y), juce::Colour (0xffcdd7e5)));
    EXPECT_LE (closest, 24) << "no letter in the icon cell";
}

// A collapsed strip outlines its pan cell, its meter-and-fader area, its name cell and its icon cell.
TEST (MixerStripPaint, ACollapsedStripOutlinesItsCells)
{
    Rig rig (2);
    rig.store.dispatch (VirodadStore::SetAllMixerChannelsCollapsedAction{true, VirodadStore::makeActionUndoInfo ("test", false, false)});
    Panel p (rig);
    auto& canvas = p.panel.getStripsCanvas();
    const auto image = paintCanvas (canvas);
    // A strip that is not selected: the selection ring covers the cells' edges.
    size_t k = 0;
    while (k < p.vm.channels.size() && p.vm.channels[k].selected)
        ++k;
    ASSERT_LT (k, p.vm.channels.size());
    const auto l = Virodad::Mixer::computeStripLayout (canvas.stripBounds ((int) k), p.vm.channels[k], p.panel.stripMetrics());
    ASSERT_TRUE (l.collapsed);
    for (const auto& [cell, what] : {std::pair{l.nameRow, "name"}, std::pair{l.meterSection, "meters"}, std::pair{l.icon, "icon"}})
    {
        ASSERT_FALSE (cell.isEmpty()) << what;
        const int y = cell.getY() + 1;
        const auto inside = image.getPixelAt (cell.getX() + 1, y);
        const auto edge = image.getPixelAt (cell.getX(), y);
        EXPECT_LE (channelDifference (edge, inside.overlaidWith (juce::Colour (0x662b3446))), 3) << what;
        EXPECT_GT (channelDifference (edge, inside), 2) << what << ": no outline";
    }
}

// A strip is its colour at 0.34 over the canvas's own background, which darkens downwards.
TEST (MixerStripPaint, AStripIsTintedOverTheCanvasBackground)
{
    Rig rig (2);
    Panel p (rig);
    auto& canvas = p.panel.getStripsCanvas();
    const auto image = paintCanvas (canvas);
    size_t k = 0;
    while (k < p.vm.channels.size() && p.vm.channels[k].selected)
        ++k;
    ASSERT_LT (k, p.vm.channels.size());
    const auto strip = canvas.stripBounds ((int) k);
    const auto& c = p.vm.channels[k];
    const auto top = ThemePalette::instance().app.pluginWindow.background;
    const auto bottom = top.withMultipliedBrightness (0.6f);
    // The strip's inner rim: inside its outline, outside every section.
    const int x = strip.getX() + 1;
    for (const int y : {strip.getY() + 40, strip.getCentreY(), strip.getBottom() - 40})
    {
        const auto under = top.interpolatedWith (bottom, (float) y / (float) canvas.getHeight());
        EXPECT_LE (channelDifference (image.getPixelAt (x, y), under.overlaidWith (c.colour.withAlpha (0.34f))), 3) << "y " << y;
    }
}

namespace
{
juce::Colour stripColour (const Virodad::Mixer::ChannelVM& c)
{
    return c.dimmed ? c.colour.withSaturation (0.0f).withMultipliedBrightness (0.6f) : c.colour;
}

} // namespace

// With a surround master every track pans by azimuth; only a track moved
// from the default position has its thumb and panner button lit.
TEST (MixerStripPaint, OnlyAMovedSurroundTrackLightsItsPanThumbAndPannerButton)
{
    Rig rig (3);
    rig.engine.masterLayoutId = 1;
    rig.store.dispatch (VirodadStore::SetTrackSurroundPanAction{1, 0.0f, 20.0f, 60.0f, 0.0f, VirodadStore::makeActionUndoInfo ("x", true, false)});
    Panel p (rig);
    auto& canvas = p.panel.getStripsCanvas();
    const auto image = paintCanvas (canvas);
    for (const auto& [row, moved] : {std::pair{0, false}, std::pair{1, true}})
    {
        SCOPED_TRACE (row);
        const auto& c = p.vm.channels[(size_t) row];
        ASSERT_TRUE (c.surroundActive);
        ASSERT_EQ (c.surroundMoved, moved);
        const auto l = canvas.layoutFor (row);
        ASSERT_FALSE (l.pan.isEmpty());
        ASSERT_FALSE (l.surroundButton.isEmpty());
        const auto colour = stripColour (c);
        // Azimuth 0: the thumb stands at the slot's middle.
        const auto thumb = image.getPixelAt (l.pan.getX() + l.pan.getWidth() / 2, l.pan.getCentreY());
        EXPECT_LE (channelDifference (thumb, colour.brighter (moved ? 0.7f : 0.4f)), 3) << thumb.toDisplayString (true);
        const auto dot = image.getPixelAt (l.surroundButton.getX() + 6, l.surroundButton.getY() + 6);
        if (moved)
            EXPECT_LE (channelDifference (dot, colour.brighter (0.6f)), 3) << dot.toDisplayString (true);
        else
        {
            // White at 0.45 over the button's ground, read beside the ring.
            const auto ground = image.getPixelAt (l.surroundButton.getX() + 1, l.surroundButton.getY() + 1);
            EXPECT_LE (channelDifference (dot, ground.overlaidWith (juce::Colours::white.withAlpha (0.45f))), 3)
                << dot.toDisplayString (true);
        }
    }
}

// The colour band runs down to the strip's outline, expanded or collapsed;
// a muted (dimmed) strip keeps its name in white.
TEST (MixerStripPaint, TheColourBandReachesTheOutlineAndADimmedNameStaysWhite)
{
    for (const bool collapsed : {false, true})
    {
        SCOPED_TRACE (collapsed ? "collapsed" : "expanded");
        Rig rig (3);
        if (collapsed)
            rig.store.dispatch (VirodadStore::SetAllMixerChannelsCollapsedAction{true, VirodadStore::makeActionUndoInfo ("test", false, false)});
        // The last track: the first is the selected one.
        const size_t k = 2;
        rig.store.dispatch (VirodadStore::SetTrackMuteAction{(int) k, true, VirodadStore::makeActionUndoInfo ("x", true, false)});
        Panel p (rig);
        auto& canvas = p.panel.getStripsCanvas();
        const auto image = paintCanvas (canvas);
        ASSERT_LT (k, p.vm.channels.size());
        const auto& c = p.vm.channels[k];
        ASSERT_TRUE (c.dimmed);
        ASSERT_FALSE (c.selected);
        const auto strip = canvas.stripBounds ((int) k);
        const auto band = image.getPixelAt (strip.getCentreX(), strip.getBottom() - 2);
        EXPECT_LE (channelDifference (band, stripColour (c)), 3) << band.toDisplayString (true);

        const auto l = canvas.layoutFor ((int) k);
        int brightest = 0;
        for (int y = l.name.getY(); y < l.name.getBottom(); ++y)
            for (int x = l.name.getX(); x < l.name.getRight(); ++x)
            {
                const auto px = image.getPixelAt (x, y);
                brightest = std::max (brightest, (int) std::min ({px.getRed(), px.getGreen(), px.getBlue()}));
            }
        EXPECT_GE (brightest, 225) << "the name is drawn in white at 0.95";
    }
}

// A collapsed strip marks a linked pan where an expanded one does: one pixel
// in from the left, three above the control.
TEST (MixerStripPaint, ACollapsedPanMarksItsLinkAboveTheKnob)
{
    Rig rig (2);
    rig.store.dispatch (VirodadStore::SetAllMixerChannelsCollapsedAction{true, VirodadStore::makeActionUndoInfo ("test", false, false)});
    Panel p (rig);
    auto& canvas = p.panel.getStripsCanvas();
    MappedControlHelpers::ControllerLinkUiState link;
    link.linkType = MappedControlHelpers::ControllerLinkUiState::midiCc;
    link.ccNumber = "10";
    p.panel.clockTick(); // the strips' mapped controls
    auto* pan = p.panel.findPannerControl (0, false);
    ASSERT_NE (pan, nullptr);
    pan->applyLinksFromDialog ({link});
    p.panel.clockTick();
    const auto image = paintCanvas (canvas);
    ASSERT_EQ (p.panel.stripMarksOf (0) & MixerPanel::panLinked, MixerPanel::panLinked);
    const auto l = canvas.layoutFor (0);
    ASSERT_TRUE (l.collapsed);
    const auto& accent = ::ThemePalette::instance().accent;
    EXPECT_TRUE (hasColourNear (image, {l.pan.getX() + 2, l.pan.getY() - 2, 2, 2}, accent.secondary));
    pan->applyLinksFromDialog ({});
}
