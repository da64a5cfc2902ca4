/*
 * Renders track lanes into off-screen images and checks them, either against stored golden
 * pictures or by reading single pixels. The clip builders at the top make fixed content for
 * setClips, paintLane turns the lane into an image, and the tests then hand that image to
 * matchesGolden, sample its colours or look for brightness peaks. Pixel positions assume 20 px per
 * beat unless a test sets pixelsPerBeat itself. The theme palette and the colour mode are shared
 * between tests, so every test that paints resets the palette first, and the one that switches the
 * mode ends by setting dark again.
 */
#include "arrangement/tracklane/TrackLaneComponent.h"
#include "arrangement/tracklane/LaneTileCache.h"
#include "theme/AppearanceChoices.h"
#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
using Clip = TrackLaneComponent::ClipVM;

// The image takes the lane's own size, so setBounds must have been called with a non-empty area
// before this. It starts out fully transparent, which means each pixel read later was put there by
// the lane's painting.
juce::Image paintLane (TrackLaneComponent& lane)
{
    juce::Image image (juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true);
    juce::Graphics g (image);
    lane.paintEntireComponent (g, true);
    return image;
}

// The folder hangs off a path fixed at compile time, so the goldens are found whatever directory
// the test program is started from. juce::File expects that path to be absolute.
juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/arrangement/golden");
}

// Eight notes half a beat apart and 0.4 beats long, so a gap of 0.1 beats separates neighbours;
// the last one ends at beat 3.9, just inside the four-beat clip. The golden pictures depend on
// these values, so a change here means new goldens.
Clip notesClip()
{
    Clip c;
    c.contentId = c.sourceContentId = 11;
    c.kind = TrackLaneComponent::notesKind;
    c.startBeat = 0.5;
    c.lengthBeats = 4.0;
    c.name = "Bass line";
    auto notes = std::make_shared<Virodad::Arrangement::MiniNotesVM>();
    for (int i = 0; i < 8; ++i)
        notes->notes.push_back ({(float) i * 0.5f, 0.4f, 48 + (i * 5) % 12});
    // The pitch range is given by hand and has to match the loop above: (i * 5) % 12 yields 0, 5,
    // 10, 3, 8, 1, 6, 11, which gives pitches 48 to 59.
    notes->lowestPitch = 48;
    notes->highestPitch = 59;
    c.miniNotes = notes;
    c.eventCount = 8;
    return c;
}

// Three rows of 16 steps with different densities: row 0 sounds on steps 0, 4, 8 and 12, row 1 on
// 4 and 12, row 2 on every even step. Velocities cycle through 0.5 to 0.9 every five steps, out of
// phase with the hits, so hits within a row differ in strength.
Clip drumClip()
{
    Clip c;
    c.contentId = c.sourceContentId = 12;
    c.kind = TrackLaneComponent::drumStepsKind;
    c.startBeat = 5.0;
    c.lengthBeats = 4.0;
    c.name = "Beat";
    auto steps = std::make_shared<TrackContent::BeatsStepData>();
    for (int s = 0; s < 16; ++s)
    {
        steps->steps[0][(size_t) s] = s % 4 == 0;
        steps->steps[1][(size_t) s] = s % 8 == 4;
        steps->steps[2][(size_t) s] = s % 2 == 0;
        for (int r = 0; r < 3; ++r)
            steps->velocity[(size_t) r][(size_t) s] = 0.5f + 0.1f * (float) (s % 5);
    }
    steps->numSteps = 16;
    c.beatsSteps = steps;
    return c;
}

// Four seconds of the same tone in both channels, computed rather than read from a file, so the
// waveform is the same on each run. The unequal fades, one beat in and two beats out with a curve
// on the latter, make a swap of the two ends visible.
Clip audioClip (bool selected)
{
    Clip c;
    c.contentId = c.sourceContentId = 13;
    c.kind = TrackLaneComponent::audioKind;
    c.startBeat = 10.0;
    c.lengthBeats = 8.0;
    c.name = "Vocal take with a long name";
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (2, 44100 * 4);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer->getNumSamples(); ++i)
        {
            const double t = i / 44100.0;
            // The envelope moves between 0 and 1 and repeats about every 2.09 s, so the take
            // swells nearly twice. With the factor 0.8 below, samples stay within full scale.
            const double envelope = 0.5 + 0.5 * std::sin (t * 3.0);
            buffer->setSample (ch, i, (float) (0.8 * envelope * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t)));
        }
    c.audio = buffer;
    c.sampleLoaded = true;
    c.sampleLengthSeconds = 4.0;
    c.fadeInBeats = 1.0;
    c.fadeOutBeats = 2.0;
    c.fadeOutCurveY = 0.2f;
    c.selected = selected;
    return c;
}

// Reuses the notes of notesClip, which span four beats, under a loop of two beats. Six beats of
// length therefore hold three passes. It gets its own content id, since all four clips of the
// golden scene sit in one lane.
Clip loopedClip()
{
    auto c = notesClip();
    c.contentId = c.sourceContentId = 14;
    c.startBeat = 19.0;
    c.lengthBeats = 6.0;
    c.loopLengthBeats = 2.0;
    c.aliasCount = 2;
    c.name = "Loop";
    return c;
}

// The scene of the lane golden on track 1.
void setUpGoldenLane (TrackLaneComponent& lane)
{
    // The palette is shared state, so colours left over from an earlier test would otherwise end
    // up in the picture.
    ThemePalette::resetToDefaultsForTesting();
    lane.trackColour = juce::Colour (0xff3d6dc7);
    lane.setBounds (0, 0, 520, 70);
    lane.setSongEndBeat (24.0);
    lane.setLoopRange (4.0, 8.0);
    lane.setPlayheadBeat (12.5);
    // At 20 px per beat the clips cover beats 0.5 to 4.5, 5 to 9, 10 to 18 and 19 to 25 of a lane
    // 26 beats wide. The last one thus crosses the song end at 24, the playhead at 12.5 falls on
    // the selected audio clip, and the loop range spans the gap between the first two.
    lane.setClips ({notesClip(), drumClip(), audioClip (true), loopedClip()}, 1);
}

TEST (LanePainting, LaneGolden)
{
    TrackLaneComponent lane (1);
    setUpGoldenLane (lane);
    EXPECT_TRUE (VirodadTest::matchesGolden (paintLane (lane), goldenFolder().getChildFile ("lane.png")));
}

// The same golden file as the uncached test must match twice: first while the tiles are being
// made, then when they already exist. That ties cached and direct painting to one picture.
TEST (LanePainting, TheGoldenThroughTheTileCacheColdAndWarm)
{
    // Declared before the lane, so it is destroyed after it; the lane only holds a pointer to the
    // cache.
    LaneTileCache tiles;
    TrackLaneComponent lane (1);
    lane.tileCache = &tiles;
    setUpGoldenLane (lane);
    EXPECT_TRUE (VirodadTest::matchesGolden (paintLane (lane), goldenFolder().getChildFile ("lane.png")));
    EXPECT_EQ (tiles.tileCount(), 3); // 520 px in 256 px tiles
    EXPECT_TRUE (VirodadTest::matchesGolden (paintLane (lane), goldenFolder().getChildFile ("lane.png")));
    // The warm pass must not add tiles, so the count stays at three.
    EXPECT_EQ (tiles.tileCount(), 3);
}

// Covers a lane only 20 px high. At 41 px per beat the drum clip ends at x 369, so both clips fit
// into the 400 px.
TEST (LanePainting, SelectedLaneWithCollapsedHeightGolden)
{
    ThemePalette::resetToDefaultsForTesting();
    TrackLaneComponent lane (2);
    lane.selected = true;
    lane.pixelsPerBeat = 41.0; // sub-beat lines appear
    lane.setBounds (0, 0, 400, 20);
    lane.setClips ({notesClip(), drumClip()}, 1);
    EXPECT_TRUE (VirodadTest::matchesGolden (paintLane (lane), goldenFolder().getChildFile ("laneCollapsedSelected.png")));
}

TEST (LanePainting, SongAreaAndRowColours)
{
    ThemePalette::resetToDefaultsForTesting();
    const auto& tracks = ThemePalette::instance().app.tracks;
    struct Case
    {
        int track;
        bool selected;
        int kind;
        double songEnd;
        juce::Colour base;
        bool darker;
    };
    // Tracks 3 and 4 take the odd and even row colours, and selection replaces the row colour.
    // Song ends of 0 and -1 both stand for a song area without a right limit.
    const Case cases[]{
        {3, false, 0, 0.0, tracks.laneBgOdd, false},
        {3, true, 0, -1.0, tracks.laneBgSelected, false},
        {4, false, 0, 0.0, tracks.laneBgEven, false},
        {4, false, 3, 0.0, tracks.laneBgEven, true},
    };
    for (const auto& c : cases)
    {
        TrackLaneComponent lane (c.track);
        // Without tint the expected colour can be worked out from the theme's row colour alone.
        lane.tintStrength = 0;
        lane.selected = c.selected;
        lane.trackKind = c.kind;
        lane.setSongEndBeat (c.songEnd);
        lane.setBounds (0, 0, 300, 40);
        const auto image = paintLane (lane);
        // Inside the song area the row colour shows at 70 % brightness; a lane of kind 3 is
        // darkened by a further 0.35 on top of that.
        auto expected = c.base.withMultipliedBrightness (0.7f);
        if (c.darker)
            expected = expected.darker (0.35f);
        // Beat 0.5 (x 10) of bar 1, away from every grid line and below a bus's input label; the
        // song area runs to the right edge.
        EXPECT_EQ (image.getPixelAt (10, 34), expected) << c.track;
        EXPECT_EQ (image.getPixelAt (170, 34), expected) << c.track; // bar 3, unshaded
    }
}

TEST (LanePainting, GridLinesFollowTheZoom)
{
    ThemePalette::resetToDefaultsForTesting();
    // Returns the x of each grid line, found along row 15 of an empty lane. The image edges count
    // as darker neighbours, so a line in the first or last column is found too; that is why widths
    // such as 49 and 41 end exactly on a line. Only lines one pixel wide pass, since two equally
    // bright columns would rule each other out.
    const auto lineXs = [] (double z, int width)
    {
        TrackLaneComponent lane (0);
        lane.tintStrength = 0;
        lane.pixelsPerBeat = z;
        lane.setBounds (0, 0, width, 30);
        const auto image = paintLane (lane);
        // A line is brighter than the pixels on both sides of it.
        const auto b = [&] (int x) { return image.getPixelAt (juce::jlimit (0, width - 1, x), 15).getBrightness(); };
        std::vector<int> xs;
        for (int x = 0; x < width; ++x)
            if ((x == 0 || b (x) > b (x - 1) + 0.005f) && (x == width - 1 || b (x) > b (x + 1) + 0.005f))
                xs.push_back (x);
        return xs;
    };
    // 4/4 at 20 px per beat: a line every 20 px (bars at 80); no sub-beats.
    const auto at20 = lineXs (20.0, 170);
    EXPECT_EQ (at20, (std::vector<int>{0, 20, 40, 60, 80, 100, 120, 140, 160}));
    // Above 40 px per beat quarter-beat lines appear.
    EXPECT_EQ (lineXs (48.0, 49), (std::vector<int>{0, 12, 24, 36, 48}));
    // Exactly 40 px per beat still shows no quarter-beat lines; the limit itself is excluded.
    EXPECT_EQ (lineXs (40.0, 41), (std::vector<int>{0, 40}));
    // At 1.25 px per beat (5 px a bar) every second bar line only.
    const auto thin = lineXs (1.25, 41);
    EXPECT_EQ (thin, (std::vector<int>{0, 10, 20, 30, 40}));
}

TEST (LanePainting, BarAndBeatLinesStandWhereTheProjectsMeterPutsThem)
{
    ThemePalette::resetToDefaultsForTesting();
    using Meter = Virodad::MeterPoint;
    // Works like the line search in the zoom test, but takes a meter and also returns each line's
    // brightness, which tells bar lines from beat lines.
    const auto lines = [] (const std::vector<Meter>& points, double z, int width)
    {
        TrackLaneComponent lane (0);
        lane.tintStrength = 0;
        lane.pixelsPerBeat = z;
        lane.meters.setPoints (points);
        lane.setBounds (0, 0, width, 30);
        const auto image = paintLane (lane);
        const auto b = [&] (int x) { return image.getPixelAt (juce::jlimit (0, width - 1, x), 15).getBrightness(); };
        std::vector<std::pair<int, float>> found; // x and brightness of each line
        for (int x = 0; x < width; ++x)
            if ((x == 0 || b (x) > b (x - 1) + 0.005f) && (x == width - 1 || b (x) > b (x + 1) + 0.005f))
                found.emplace_back (x, b (x));
        return found;
    };
    // Where the ruler puts the bars: the meter map's bar starts, in pixels.
    const auto barXs = [] (const std::vector<Meter>& points, double z, int width)
    {
        Virodad::MeterMap meters;
        meters.setPoints (points);
        std::vector<int> xs;
        for (int bar = 0; meters.barToBeat (bar) * z < width; ++bar)
            xs.push_back ((int) std::lround (meters.barToBeat (bar) * z));
        return xs;
    };
    // A meter point is a zero-based bar followed by the signature, so {2, 6, 8} takes effect at
    // the third bar. Beats are quarters: a 6/8 bar is 3 of them or 30 px, a 7/8 bar 3.5 or 35 px.
    // In the mixed case two bars of 40 px lead to 80, then steps of 30 give 110 and 140; the next,
    // 170, is already outside the image.
    struct Case
    {
        const char* what;
        std::vector<Meter> points;
        std::vector<int> bars; // at 10 px a quarter, where no beat line shows
    } cases[] = {
        {"6/8", {{0, 6, 8}}, {0, 30, 60, 90, 120, 150}},
        {"3/4", {{0, 3, 4}}, {0, 30, 60, 90, 120, 150}},
        {"7/8", {{0, 7, 8}}, {0, 35, 70, 105, 140}},
        {"4/4, then 6/8 from bar 3", {{0, 4, 4}, {2, 6, 8}}, {0, 40, 80, 110, 140}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<int> xs;
        for (const auto& [x, brightness] : lines (c.points, 10.0, 170))
            xs.push_back (x);
        // The lines are compared with the hand-written positions and then with the meter map, so
        // an error shared by the map and the lane still shows up.
        EXPECT_EQ (xs, c.bars);
        EXPECT_EQ (xs, barXs (c.points, 10.0, 170));
    }

    // At 40 px a quarter the 6/8 beats (eighths, 20 px) show, dimmer than the bar lines every 120 px.
    const auto sixEight = lines ({{0, 6, 8}}, 40.0, 250);
    std::vector<int> xs, brightest;
    // The highest brightness has to be known before lines can be sorted, hence two passes. Lines
    // within 0.01 of it count as bar lines, which avoids tying the test to a theme colour.
    float top = 0.0f;
    for (const auto& [x, brightness] : sixEight)
        top = std::max (top, brightness);
    for (const auto& [x, brightness] : sixEight)
    {
        xs.push_back (x);
        if (brightness > top - 0.01f)
            brightest.push_back (x);
    }
    EXPECT_EQ (xs, (std::vector<int>{0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240}));
    EXPECT_EQ (brightest, (std::vector<int>{0, 120, 240}));
}

TEST (LanePainting, LoopRepetitionsAndIgnoredShortLoops)
{
    ThemePalette::resetToDefaultsForTesting();
    // Counts the repetition marks of a two-beat clip, 80 px wide at this zoom. The clip carries no
    // notes that could be mistaken for marks, and the scan from 2 to 77 leaves out its edges.
    const auto repetitionLines = [] (double loop)
    {
        TrackLaneComponent lane (0);
        lane.pixelsPerBeat = 40.0;
        lane.setBounds (0, 0, 200, 60);
        Clip c;
        c.contentId = 1;
        c.kind = TrackLaneComponent::notesKind;
        c.lengthBeats = 2.0;
        c.loopLengthBeats = loop;
        lane.setClips ({c}, 1);
        const auto image = paintLane (lane);
        int lines = 0;
        for (int x = 2; x < 78; ++x)
            if (image.getPixelAt (x, 30).getBrightness() > image.getPixelAt (x - 1, 30).getBrightness() + 0.05f
                && image.getPixelAt (x, 30).getBrightness() > image.getPixelAt (x + 1, 30).getBrightness() + 0.05f)
                ++lines;
        return lines;
    };
    // Half a beat is 20 px, so marks fall at 20, 40 and 60. A loop of 1/32 beat would repeat every
    // 1.25 px, and such a loop must draw no marks at all.
    EXPECT_EQ (repetitionLines (0.5), 3);
    EXPECT_EQ (repetitionLines (1.0 / 32.0), 0);
}
TEST (LanePainting, AutomationRowBelowTheClipsGolden)
{
    ThemePalette::resetToDefaultsForTesting();
    TrackLaneComponent lane (0);
    lane.trackColour = juce::Colour (0xff2696ce);
    lane.setBounds (0, 0, 400, 45 + 50);
    TrackLaneComponent::AutomationRow row;
    row.parameterId = "volume";
    row.displayName = "Volume";
    row.lane = AutomationLane{"volume", {{0.0, 0.2f}, {4.0, 0.9f}, {8.0, 0.9f, 0.0f, 1}, {12.0, 0.4f}, {16.0, 0.6f}}, true};
    lane.setAutomationRows ({row});
    lane.setClips ({notesClip(), drumClip()}, 1);
    EXPECT_EQ (lane.effectiveClipAreaHeight(), 44) << "one medium row leaves the clips their 44 px";
    // The lookup goes by the parameter id in lower case, not by the displayed name.
    EXPECT_TRUE (lane.hasAutomationRow ("volume"));
    EXPECT_TRUE (VirodadTest::matchesGolden (paintLane (lane), goldenFolder().getChildFile ("laneAutomationRow.png")));
    // Collapsing comes after the golden check, because it hands the full 95 px back to the clips
    // and hides the automation row.
    lane.setCollapsed (true);
    EXPECT_EQ (lane.effectiveClipAreaHeight(), 95) << "a collapsed row shows no automation";
}
} // namespace

namespace
{
// A selected clip is drawn through an image; that image once took the
// opacity of the loop's faint fill drawn just before it.
TEST (LanePainting, ASelectedClipAloneUnderALoopIsDrawnFullyOpaque)
{
    ThemePalette::resetToDefaultsForTesting();
    TrackLaneComponent lane (1);
    lane.trackColour = juce::Colour (0xff3d6dc7);
    lane.setBounds (0, 0, 300, 60);
    lane.setLoopRange (0.0, 8.0);
    auto selected = notesClip();
    selected.selected = true;
    lane.setClips ({selected}, 1);
    const auto withSelected = paintLane (lane);
    // The second picture keeps the loop range and drops the clip, so the loop fill is in both and
    // cancels out. A clip drawn at the fill's faint opacity would hardly differ from this
    // background and miss the 0.2 margin.
    lane.setClips ({}, 2);
    const auto empty = paintLane (lane);
    // Well inside the body, away from notes and the name.
    const auto body = withSelected.getPixelAt (60, 50), lane0 = empty.getPixelAt (60, 50);
    EXPECT_GT (body.getBrightness() - lane0.getBrightness(), 0.2f)
        << body.toDisplayString (true) << " over " << lane0.toDisplayString (true);
}
} // namespace

// The clip content colour preference: dark notes on the clip colour or light
// ones, whatever the theme; a cached tile drawn in one mode is not reused in the other.
TEST (LanePainting, ClipContentsAreDarkOrLightByTheColourModeAndTheTilesRedraw)
{
    ThemePalette::resetToDefaultsForTesting();
    LaneTileCache tiles;
    TrackLaneComponent lane (1);
    lane.tileCache = &tiles;
    lane.trackColour = juce::Colour (0xff3d6dc7);
    lane.setBounds (0, 0, 200, 70);
    lane.setClips ({notesClip()}, 1);
    // Pixels of the clip's body (beats 0.5 to 4.5 below its name) that are near black and bright.
    const auto countShades = [&lane]
    {
        const auto image = paintLane (lane);
        std::pair<int, int> darkAndLight{0, 0};
        for (int y = 20; y < 64; ++y)
            for (int x = 12; x < 88; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (c.getBrightness() < 0.25f)
                    ++darkAndLight.first;
                else if (c.getBrightness() > 0.8f)
                    ++darkAndLight.second;
            }
        return darkAndLight;
    };

    struct Case
    {
        const char* name;
        bool dark;
    };
    // The third case returns to a mode that has been drawn before; even then tiles must be drawn
    // anew. In the first case the cache is simply still empty.
    for (const auto& c : {Case{"dark", true}, Case{"light", false}, Case{"dark again", true}})
    {
        SCOPED_TRACE (c.name);
        Virodad::setDarkColourMode (c.dark);
        const auto drawnBefore = tiles.tilesDrawn();
        const auto [dark, light] = countShades();
        EXPECT_GT (tiles.tilesDrawn(), drawnBefore) << "a tile of the other mode is not reused";
        // Eight notes of 8 px make 64 px for each pixel of note height, so more than 40 is reached
        // even by very thin notes.
        EXPECT_GT (c.dark ? dark : light, 40);
        if (! c.dark)
        {
            EXPECT_EQ (dark, 0) << "no dark notes left";
        }
    }
    // The mode is not a property of the lane and outlives this test, so later tests in the same
    // run find it dark.
    Virodad::setDarkColourMode (true);
}

namespace
{
// A clip's top right corner tells an alias from its source and a mono sample from
// a stereo one: the mark stands in the 12 px box 16 px left of the clip's end.
TEST (LanePainting, TheCornerMarkOfAnAliasAndOfAMonoOrStereoSample)
{
    ThemePalette::resetToDefaultsForTesting();
    // A new AudioBuffer holds undefined samples, so it has to be cleared. Silence gives the same
    // flat waveform everywhere, which leaves the mark as the only difference between the two
    // places compared below.
    const auto silent = [] (int channels)
    {
        auto buffer = std::make_shared<juce::AudioBuffer<float>> (channels, 4410);
        buffer->clear();
        return buffer;
    };
    struct Case
    {
        const char* what;
        int kind, aliasCount, channels;
        bool loaded;
        bool marked;
    };
    // The last case has a stereo buffer but is not flagged as loaded, so the flag and not the
    // buffer decides whether a mark appears.
    const Case cases[] = {
        {"an alias", TrackLaneComponent::notesKind, 2, 0, false, true},
        {"a clip alone", TrackLaneComponent::notesKind, 1, 0, false, false},
        {"a mono sample", TrackLaneComponent::audioKind, 1, 1, true, true},
        {"a stereo sample", TrackLaneComponent::audioKind, 1, 2, true, true},
        {"a sample not yet loaded", TrackLaneComponent::audioKind, 1, 2, false, false},
    };
    // 7 beats of 40 px from x 20: the clip ends at x 300, in the second bar.
    const int right = 300;
    std::map<juce::String, juce::Image> corners;
    for (const auto& c : cases)
    {
        TrackLaneComponent lane (0);
        lane.trackColour = juce::Colour (0xff3d6dc7);
        lane.pixelsPerBeat = 40.0;
        lane.setBounds (0, 0, 400, 70);
        lane.setSongEndBeat (24.0); // the same background all along the clip
        Clip clip;
        clip.contentId = clip.sourceContentId = 5;
        clip.kind = c.kind;
        clip.startBeat = 0.5;
        clip.lengthBeats = 7.0;
        clip.aliasCount = c.aliasCount;
        if (c.channels > 0)
            clip.audio = silent (c.channels);
        clip.sampleLoaded = c.loaded;
        clip.sampleLengthSeconds = 0.1;
        lane.setClips ({clip}, 1);
        const auto image = paintLane (lane);
        // The same body a beat further left (five alias stroke periods, the same bar), no mark.
        int difference = 0;
        for (int y = 5; y < 17; ++y)
            for (int x = right - 16; x < right - 4; ++x)
            {
                const auto a = image.getPixelAt (x, y), b = image.getPixelAt (x - 40, y);
                difference += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                              + std::abs (a.getBlue() - b.getBlue());
            }
        if (c.marked)
            EXPECT_GT (difference, 12 * 12 * 6) << c.what << ": no mark in the corner";
        else
            EXPECT_LT (difference, 12 * 12) << c.what << ": a mark it should not have";
        // The clipped image refers to the pixels of the full one and keeps them alive after this
        // pass of the loop.
        corners[c.what] = image.getClippedImage ({right - 16, 5, 12, 12});
    }
    int monoStereo = 0;
    // The keys must match the case names exactly, because operator[] on a map adds an empty image
    // for an unknown key.
    const auto& mono = corners["a mono sample"];
    const auto& stereo = corners["a stereo sample"];
    // Each comparison adds 1 for a pixel whose brightness differs by more than 0.05, so at least
    // five of the 144 must differ.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            monoStereo += std::abs (mono.getPixelAt (x, y).getBrightness() - stereo.getPixelAt (x, y).getBrightness()) > 0.05f;
    EXPECT_GT (monoStereo, 4) << "mono and stereo samples show the same mark";
}
} // namespace

TEST (LanePainting, TheCornerMarksAreDecodedOnceAndKeptForTheRun)
{
    const auto& first = TrackLaneComponent::loadLaneImages();
    for (const auto* image : {&first.mono, &first.stereo, &first.alias})
        EXPECT_TRUE (image->isValid());
    const juce::Image::BitmapData before (first.alias, juce::Image::BitmapData::readOnly);
    // An image cache sweep would let go of pictures nobody else holds; these stay.
    juce::ImageCache::releaseUnusedImages();
    const auto& again = TrackLaneComponent::loadLaneImages();
    // The same address shows only that one holder is returned each time; its pictures could still
    // have been replaced. The comparison of the pixel data pointers covers that.
    EXPECT_EQ (&again, &first);
    const juce::Image::BitmapData after (again.alias, juce::Image::BitmapData::readOnly);
    EXPECT_EQ (after.data, before.data) << "the alias mark was decoded again";
}
