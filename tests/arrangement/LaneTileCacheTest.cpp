/*
 * Checks that lanes and track headers painted through cached pictures look the same as ones
 * painted directly. The pattern is to paint with the cache attached, detach it, paint again and
 * compare pixels, so a picture that was not redrawn after a change shows up as a difference. The
 * tests go from the bare cache with its keys and byte budget, through one lane taken through a
 * chain of changes, to whole panels with several rows. Where looks cannot tell, the count of drawn
 * tiles shows whether a paint reused them.
 */
#include "arrangement/tracklane/LaneTileCache.h"
#include "arrangement/tracklane/TrackLaneComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
using Clip = TrackLaneComponent::ClipVM;

// The number of pixels that differ by more than the rounding of anti-aliased
// edges cut at a tile's side (glyphs and curves there, two levels at most).
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // Images of different sizes give -1, which fails a comparison with 0 and keeps the loops below
    // from reading outside the second image.
    if (a.getBounds() != b.getBounds())
        return -1;
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            // The distance is that of the worst channel, not a sum: a pixel off by 2 in all three
            // channels still counts as equal, one off by 3 in a single channel does not.
            const int d = std::max ({std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                     std::abs (p.getBlue() - q.getBlue())});
            n += d > 2 ? 1 : 0;
        }
    return n;
}

juce::Image paintInto (juce::Component& c)
{
    juce::Image image (juce::Image::RGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

// The contents depend only on the arguments, so a clip built twice alike paints alike. Kinds other
// than notes and audio get no contents here.
Clip clipAt (juce::int64 id, double start, double length, int kind)
{
    Clip c;
    c.contentId = c.sourceContentId = id;
    c.startBeat = start;
    c.lengthBeats = length;
    c.kind = kind;
    c.name = "Clip " + juce::String (id);
    if (kind == TrackLaneComponent::notesKind)
    {
        auto notes = std::make_shared<Virodad::Arrangement::MiniNotesVM>();
        // Sixteen notes start half a beat apart, the last at 7.5. Steps of 5 modulo 12 reach all
        // twelve pitches (48, 53, 58, 51, ...), so the lowest and highest pitch set below are
        // exactly 48 and 59.
        for (int n = 0; n < 16; ++n)
            notes->notes.push_back ({(float) n * 0.5f, 0.4f, 48 + (n * 5) % 12});
        notes->lowestPitch = 48;
        notes->highestPitch = 59;
        c.miniNotes = notes;
        c.eventCount = 16;
    }
    if (kind == TrackLaneComponent::audioKind)
    {
        // 96000 mono samples are two seconds at 48000, matching the length given below. The slow
        // second sine makes the loudness swell and fade along the clip, so its waveform differs
        // from place to place.
        auto buffer = std::make_shared<juce::AudioBuffer<float>> (1, 48000 * 2);
        for (int i = 0; i < buffer->getNumSamples(); ++i)
            buffer->setSample (0, i, (float) (0.6 * std::sin (i * 0.02) * std::sin (i * 1.0e-4)));
        c.audio = buffer;
        c.sampleRate = 48000;
        c.sampleLoaded = true;
        c.sampleLengthSeconds = 2.0;
        c.fadeInBeats = 1.5;
        c.fadeOutBeats = 2.0;
    }
    return c;
}

TEST (LaneTileCache, KeysBudgetAndForgetting)
{
    const int height = 40;
    // Three bytes a pixel; the budget below holds exactly two tiles of this height.
    const size_t tile = (size_t) LaneTileCache::tileWidth * height * 3;
    LaneTileCache cache (2 * tile);
    // Only the addresses matter: they stand for two lanes that own tiles.
    int a = 0, b = 0;
    cache.store (&a, 0, 7, height);
    EXPECT_NE (cache.find (&a, 0, 7), nullptr);
    EXPECT_EQ (cache.find (&a, 0, 8), nullptr) << "drawn with another key";
    EXPECT_EQ (cache.find (&b, 0, 7), nullptr) << "another lane's";
    cache.store (&a, 1, 7, height);
    cache.find (&a, 0, 7); // column 1 is now the older
    // A third tile exceeds the budget of two, so one has to go. The lookup just before counts as a
    // use of column 0, which leaves column 1 as the victim.
    cache.store (&b, 0, 7, height);
    EXPECT_EQ (cache.tileCount(), 2);
    EXPECT_LE (cache.bytes(), 2 * tile);
    EXPECT_NE (cache.find (&a, 0, 7), nullptr);
    EXPECT_EQ (cache.find (&a, 1, 7), nullptr) << "the least recently used went";
    // At double height this tile takes the whole budget by itself. Together with the other lane's
    // tile that makes three tiles' worth against two, so the other one is dropped.
    cache.store (&a, 0, 9, height * 2); // redrawn taller, in place
    EXPECT_EQ (cache.tileCount(), 1) << "over budget the newest alone stays";
    cache.forget (&a);
    EXPECT_EQ (cache.tileCount(), 0);
    EXPECT_EQ (cache.bytes(), 0u);
}

// After each change, a lane painted through its tiles looks as one painted directly.
TEST (LaneTileCache, EveryChangeButThePlayheadRedrawsTheTiles)
{
    ThemePalette::resetToDefaultsForTesting();
    // Declared before the lane so that it is destroyed after it; the lane holds a plain pointer to
    // it.
    LaneTileCache tiles;
    TrackLaneComponent lane (3);
    lane.tileCache = &tiles;
    lane.trackColour = juce::Colour (0xff553ac0);
    lane.setBounds (0, 0, 700, 60);
    // Runs from beat 1 to 13 and so overlaps the audio clip, which starts at 12.
    auto looped = clipAt (1, 1.0, 12.0, TrackLaneComponent::notesKind);
    looped.loopLengthBeats = 3.0;
    looped.aliasCount = 2;
    std::vector<Clip> clips{looped,
                            clipAt (2, 12.0, 8.0, TrackLaneComponent::audioKind),
                            clipAt (3, 22.0, 6.0, TrackLaneComponent::drumStepsKind)};
    lane.setClips (clips, 1);

    // The cached paint comes first, while the tiles may still be those from before the change. The
    // last paint runs with the cache attached again and can reuse what the first one stored.
    const auto cachedEqualsDirect = [&] (const char* what)
    {
        const auto cached = paintInto (lane);
        lane.tileCache = nullptr;
        const auto direct = paintInto (lane);
        lane.tileCache = &tiles;
        EXPECT_EQ (differingPixels (cached, direct), 0) << what;
        EXPECT_EQ (differingPixels (paintInto (lane), direct), 0) << what << " (warm)";
    };
    cachedEqualsDirect ("first paint");

    struct Change
    {
        const char* what;
        std::function<void()> apply;
    };
    // Several entries assign a public field directly, with no setter involved, so the tiles have
    // to notice the new value at the next paint.
    const Change changes[]{
        {"a new clip list", [&] { clips[0].startBeat = 3.0; lane.setClips (clips, 2); }},
        {"all clips selected", [&] { lane.selectAllClips(); }},
        {"clips in a rectangle", [&] { lane.selectClipsInRect ({0, 0, 100, 60}, true); }},
        {"zoom", [&] { lane.pixelsPerBeat = 27.0; lane.repaint(); }},
        {"row selected", [&] { lane.selected = true; lane.repaint(); }},
        {"colour", [&] { lane.trackColour = juce::Colour (0xffa519a5); lane.repaint(); }},
        {"meter", [&] { lane.meters.setSingleMeter (3, 4); lane.repaint(); }},
        {"loop range", [&] { lane.setLoopRange (2.0, 6.0); }},
        {"song end", [&] { lane.setSongEndBeat (20.0); }},
        {"tempo", [&] { lane.setTempoBpm (90.0); }},
        {"greyed out", [&] { lane.setGreyedOut (true); }},
        {"taller", [&] { lane.setSize (700, 80); }},
        {"theme", [&] { ThemePalette::resetToDefaultsForTesting(); }},
    };
    // The changes add up: each is applied to the lane as the earlier ones left it, with tiles warm
    // from the previous comparison.
    for (const auto& c : changes)
    {
        c.apply();
        cachedEqualsDirect (c.what);
    }

    // The playhead is drawn over the tiles: moving it redraws none.
    paintInto (lane);
    // Read after a paint, so the tiles are up to date and a later rise can only come from what
    // follows. Direct paints do not touch the count.
    const auto drawn = tiles.tilesDrawn();
    lane.setPlayheadBeat (4.0);
    cachedEqualsDirect ("playhead");
    // At 27 px a beat, x 300 is about beat 11.1, inside the first clip, which now runs from 3 to
    // 15.
    lane.mouseMove (VirodadTest::mouseEventOn (lane, {300.0f, 30.0f}, juce::ModifierKeys::altModifier));
    cachedEqualsDirect ("hover");
    EXPECT_EQ (tiles.tilesDrawn(), drawn) << "overlays redraw no tile";
    // The counterpart: a loop range does belong to the tiles, which also proves that the count
    // moves when they are redrawn.
    lane.setLoopRange (1.0, 3.0);
    paintInto (lane);
    EXPECT_GT (tiles.tilesDrawn(), drawn);
}

TEST (LaneTileCache, TheCachedPanelLooksAsTheDirectOneAndFollowsChanges)
{
    ThemePalette::resetToDefaultsForTesting();
    TracksArrangementPanel panel;
    panel.setBounds (0, 0, 900, 420);
    std::vector<TracksArrangementPanel::TrackRow> rows (6);
    for (int t = 0; t < 6; ++t)
    {
        rows[(size_t) t].trackId = 500 + t;
        rows[(size_t) t].name = "Row " + juce::String (t);
        rows[(size_t) t].colour = TrackLaneComponent::trackColourCycle()[(size_t) t];
        rows[(size_t) t].kind = t % 3;
    }
    panel.setTrackRows (rows);
    for (int t = 0; t < 6; ++t)
        panel.setTrackClips (t, {clipAt (t * 10 + 1, 2.0 * t, 8.0, t % 2 == 0 ? TrackLaneComponent::audioKind : TrackLaneComponent::notesKind)},
                             (juce::uint64) t + 1);

    // The lanes get their tile caches back afterwards, but the headers do not: setting a null
    // cached image deletes the old one.
    const auto direct = [&]
    {
        std::vector<LaneTileCache*> saved;
        for (int t = 0; t < panel.getTrackCount(); ++t)
        {
            saved.push_back (panel.getLane (t)->tileCache);
            panel.getLane (t)->tileCache = nullptr;
            panel.getHeader (t)->setCachedComponentImage (nullptr);
        }
        const auto image = paintInto (panel);
        for (int t = 0; t < panel.getTrackCount(); ++t)
            panel.getLane (t)->tileCache = saved[(size_t) t];
        return image;
    };
    const auto cold = paintInto (panel);
    const auto warm = paintInto (panel);
    EXPECT_EQ (differingPixels (cold, warm), 0);
    // Headers are drawn directly from here on; lanes still through tiles.
    EXPECT_EQ (differingPixels (warm, direct()), 0);

    rows[2].name = "Renamed";
    rows[4].colour = juce::Colours::orange;
    panel.setTrackRows (rows);
    // The same clip id as before in this row, with another start and length.
    panel.setTrackClips (1, {clipAt (11, 5.0, 4.0, TrackLaneComponent::notesKind)}, 99);
    panel.setSelectedTrack (3);
    const auto cachedAfter = paintInto (panel);
    EXPECT_EQ (differingPixels (cachedAfter, direct()), 0);
}

// Headers through their picture against headers painted directly, after changes.
TEST (LaneTileCache, HeaderPicturesFollowTheirRows)
{
    ThemePalette::resetToDefaultsForTesting();
    // Only the header pictures are removed for the direct panel; the lanes are left alike in both,
    // so a difference points to the headers. The rows are set first because the headers are
    // fetched by row.
    const auto build = [] (TracksArrangementPanel& panel, bool cached)
    {
        panel.setBounds (0, 0, 700, 300);
        std::vector<TracksArrangementPanel::TrackRow> rows (3);
        for (int t = 0; t < 3; ++t)
        {
            rows[(size_t) t].trackId = 700 + t;
            rows[(size_t) t].name = "Head " + juce::String (t);
            rows[(size_t) t].colour = TrackLaneComponent::trackColourCycle()[(size_t) (t + 3)];
        }
        panel.setTrackRows (rows);
        if (! cached)
            for (int t = 0; t < 3; ++t)
                panel.getHeader (t)->setCachedComponentImage (nullptr);
        return rows;
    };
    TracksArrangementPanel cachedPanel, directPanel;
    auto rows = build (cachedPanel, true);
    build (directPanel, false);
    EXPECT_EQ (differingPixels (paintInto (cachedPanel), paintInto (directPanel)), 0);

    // The comparison above has already filled the header pictures, so one that missed any of these
    // changes would still show its old state.
    rows[0].mute = true;
    rows[1].solo = true;
    rows[2].name = "Lead vocal";
    rows[2].volume = 0.3f;
    cachedPanel.setTrackRows (rows);
    directPanel.setTrackRows (rows);
    cachedPanel.setSelectedTrack (1);
    directPanel.setSelectedTrack (1);
    EXPECT_EQ (differingPixels (paintInto (cachedPanel), paintInto (directPanel)), 0);
}
} // namespace
