/*
 * Exercises the visual mixer at three levels: analysis and geometry functions fed with numbers
 * whose answers can be worked out by hand, a live panel driven by synthetic mouse events, and
 * paintings checked against stored images or by their pixels. The gesture and width tests act on
 * the panel and then read the outcome from the store or the engine it is wired to. A measured room
 * needs a fixed order: camera mode, analysis taps armed, audio pushed, ticks until the camera
 * settles, then painting. The built-in guide profiles are pinned too, by general rules and value
 * by value.
 */
#include "VisualMixerRig.h"
#include "mixer/visual/VisualMixerPanel.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <random>

namespace S = VirodadStore;
namespace V = Virodad::VisualMixer;
using VisualMixerTest::VisualRig;

TEST (MixAnalysis, AToneHardLeftAndDecorrelatedNoise)
{
    constexpr int n = 4096;
    constexpr double rate = 48000.0;
    // The right channel starts as zeros and stays silent for the tone, which is what puts the tone
    // hard left. Both buffers are refilled with noise further down.
    std::vector<float> left (n), right (n, 0.0f);
    for (int i = 0; i < n; ++i)
        left[(size_t)i] = 0.5f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate);
    // The centre is that of the band holding 1 kHz, at every resolution; the level is the power of both channels.
    for (const int perOctave : {1, 3, 6})
    {
        V::MixAnalysisSettings settings;
        settings.bandsPerOctave = perOctave;
        const auto tone = V::analyseMix (left.data(), right.data(), n, rate, settings);
        ASSERT_TRUE (tone.valid) << perOctave;
        // Bands start at 20 Hz, so the index is the number of whole band steps up to 1 kHz: log2
        // (50) is 5.64, which gives band 5, 16 or 33 at 1, 3 or 6 bands an octave. Band 16 runs
        // from about 806 to 1016 Hz.
        const int band = (int)std::floor (std::log2 (1000.0 / 20.0) * perOctave);
        EXPECT_EQ (tone.bandCount, 10 * perOctave);
        EXPECT_EQ (tone.peakBand, band) << perOctave;
        // The centroid is compared with the band's centre and not with 1000 Hz, because a result
        // built from band powers cannot tell where inside its band a tone lies.
        EXPECT_NEAR (tone.centroidHz, V::bandCentreHz (band, settings), 1.0) << perOctave;
        EXPECT_NEAR (tone.pan, -1.0f, 0.01f);
        EXPECT_NEAR (tone.bandPan[(size_t)band], -1.0f, 0.01f);
        EXPECT_NEAR (tone.width, 0.0f, 0.05f);
        // The tone's RMS is 0.5 / sqrt (2), about -9.0 dB. Averaging the power with the silent
        // right channel would read about -12.0 dB and miss the tolerance.
        EXPECT_NEAR (tone.levelDb, 20.0f * std::log10 (0.5f / std::sqrt (2.0f)), 0.5f);
    }
    // With the default settings the result is again a band centre, so the tolerance has to cover
    // its distance from the tone itself.
    EXPECT_NEAR (V::analyseMix (left.data(), right.data(), n, rate).centroidHz, 1000.0f, 100.0f);

    // The fixed seed repeats the same generator output on every run. The standard leaves the
    // distribution's mapping to the library, so the tolerances below must not be tuned to one
    // exact sequence.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (int i = 0; i < n; ++i)
    {
        left[(size_t)i] = noise (random);
        right[(size_t)i] = noise (random);
    }
    const auto wide = V::analyseMix (left.data(), right.data(), n, rate);
    // Independent channels have a cross term that averages out towards zero, which is full width.
    // Over 4096 samples a little chance correlation remains, hence the 0.06.
    EXPECT_NEAR (wide.width, 1.0f, 0.06f);
    EXPECT_NEAR (wide.pan, 0.0f, 0.1f);
    // White noise has equal power per hertz, so the widest, highest bands hold most of it. The
    // centroid therefore lands far above 640 Hz, the middle of the ten octaves from 20 Hz.
    EXPECT_GT (wide.centroidHz, 2000.0f);

    std::vector<float> silence (n, 0.0f);
    // Silence has no pan or centroid to report, so the result is marked invalid. A null channel is
    // answered the same way.
    EXPECT_FALSE (V::analyseMix (silence.data(), silence.data(), n, rate).valid);
    EXPECT_FALSE (V::analyseMix (nullptr, silence.data(), n, rate).valid);
}

TEST (VisualMixerGeometry, PlotAndRoomPlaceTracksByTheirTables)
{
    const juce::Rectangle<int> plot (12, 12, 400, 200);
    // Pan 0 and volume 1 land in the middle of the plot: x is 12 + 200 = 212 and y is 12 + 100 =
    // 112. A 30 pixel puck around that point starts at 197, 97. Volume 1 is halfway up because the
    // axis runs from 0 to 2.
    EXPECT_EQ (V::flatPuckBounds (plot, 0.0f, 1.0f), juce::Rectangle<int> (197, 97, 30, 30));
    // Pan and gain map onto the plot less a puck's reach, so the ends keep whole pucks inside.
    EXPECT_EQ (V::puckField (plot), juce::Rectangle<int> (49, 49, 326, 126));
    // Taking 37 pixels off both sides would leave a negative width here, so the inset is limited
    // to 40 / 4 = 10 across and 60 / 4 = 15 down.
    EXPECT_EQ (V::puckField ({0, 0, 40, 60}), juce::Rectangle<int> (10, 15, 20, 30)) << "a quarter of a small plot";
    // Pan -3 is clamped to -1 and volume 2 is the top of the axis, so the puck's centre stops at
    // the field's top left corner.
    EXPECT_EQ (V::flatPuckBounds (plot, -3.0f, 2.0f).getCentre(), juce::Point<int> (49, 49));
    EXPECT_EQ (V::flatPuckBounds (plot, 1.0f, 0.0f).getCentre(), juce::Point<int> (375, 175));
    // x = 412 lies past the field's right end at 375 and is clamped to pan 1. y = 112 is 49 + 63,
    // half the field's height, hence volume 1.
    const auto [pan, volume] = V::panAndVolumeAt (plot, {412.0f, 112.0f});
    EXPECT_FLOAT_EQ (pan, 1.0f);
    EXPECT_FLOAT_EQ (volume, 1.0f);
    // This is the corner where pan 1 and volume 0 were placed above. The two functions must stay
    // inverses of each other inside the field, or a puck would not stay under the pointer that
    // drags it.
    const auto [rightEnd, bottomEnd] = V::panAndVolumeAt (plot, {375.0f, 175.0f});
    EXPECT_FLOAT_EQ (rightEnd, 1.0f);
    EXPECT_FLOAT_EQ (bottomEnd, 0.0f);
    // 20480 Hz is ten octaves above 20 Hz, the top of the axis. Anything below 20 Hz is clamped to
    // 0.
    EXPECT_FLOAT_EQ (V::frequencyAxisPosition (20480.0f), 1.0f);
    EXPECT_FLOAT_EQ (V::frequencyAxisPosition (10.0f), 0.0f);
    // Depth runs against level: -40 dB is the back of the room at 1, and -9 dB is the front at -1.
    EXPECT_FLOAT_EQ (V::depthFromLevelDb (-40.0f), 1.0f);
    EXPECT_FLOAT_EQ (V::depthFromLevelDb (-9.0f), -1.0f);
    EXPECT_FLOAT_EQ (V::roomCameraPreset (2).pitch, V::lowestPitch);
    EXPECT_FLOAT_EQ (V::clampCameraPitch ({0.0f, 2.0f}).pitch, 0.25f);
    // From the front, louder is bigger and higher frequencies are higher up.
    const juce::Rectangle<float> room (0, 0, 362.5f, 260);
    const auto near = V::projectRoomPoint ({}, room, 0, 0, -1), far = V::projectRoomPoint ({}, room, 0, 0, 1);
    EXPECT_GT (near.scale, far.scale);
    // Screen y grows downwards, so the higher frequency must have the smaller y.
    EXPECT_LT (V::projectRoomPoint ({}, room, 0, 1, 0).screen.y, V::projectRoomPoint ({}, room, 0, -1, 0).screen.y);
    // A step of 1/30 s is short against the smoothing value of 0.14, so the camera may only go
    // part of the way: its yaw has left 0 but has not got to -0.6.
    const auto step = V::smoothCamera ({}, V::roomCameraPreset (4), 1.0 / 30.0, 0.14);
    EXPECT_LT (step.yaw, 0.0f);
    EXPECT_GT (step.yaw, -0.6f);
}


TEST (MixAnalysis, ALowEndOffToOneSideIsFlaggedUnlessItIsQuiet)
{
    const V::MixAnalysisSettings settings; // three bands an octave: bands 0..8 lie below 150 Hz
    V::BandPowers bands{};
    // The three numbers are left power, right power and the cross term of the two channels. All
    // ones means identical channels, so this band is centred and has no width. It stays in place
    // as the reference for the cases below.
    bands[20] = {1.0f, 1.0f, 1.0f}; // the peak, in the centre
    // The band's total of 1 against the peak's 2 is -3 dB, well inside the 12 dB that makes a low
    // end count.
    bands[3] = {1.0f, 0.0f, 0.0f};  // a loud low end hard left
    auto r = V::computeResult (bands, settings);
    ASSERT_TRUE (r.valid);
    EXPECT_NEAR (r.lowPan, -1.0f, 1e-4f);
    EXPECT_TRUE (r.lowEndOffCentre);

    // Equal powers put this low end in the centre, so pan alone would not flag it. The cross term
    // of 0 makes its width 1, and that has to raise the flag.
    bands[3] = {0.5f, 0.5f, 0.0f}; // centred but unrelated channels
    r = V::computeResult (bands, settings);
    EXPECT_NEAR (r.lowWidth, 1.0f, 1e-4f);
    EXPECT_TRUE (r.lowEndOffCentre);

    // 0.01 against the peak's 2 is about -23 dB. A low end this quiet is reported with pan 0 and
    // not with its measured side.
    bands[3] = {0.01f, 0.0f, 0.0f}; // hard left but more than 12 dB under the peak band
    r = V::computeResult (bands, settings);
    EXPECT_FALSE (r.lowEndOffCentre);
    EXPECT_EQ (r.lowPan, 0.0f);
}

TEST (MixAnalysis, AHardLeftSignalSpreadsFromTheFirstPanBinOnly)
{
    constexpr double rate = 48000.0;
    V::StereoBandAnalyzer analyzer (12);
    // The analyzer fixes the block length, so both buffers take their size from it.
    const int n = analyzer.size();
    std::vector<float> left ((size_t)n), right ((size_t)n, 0.0f);
    for (int i = 0; i < n; ++i)
        left[(size_t)i] = 0.01f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate);
    V::BandPowers bands;
    analyzer.analyse (left.data(), right.data(), rate, bands);
    std::array<float, V::panEnergyBins> curve{};
    // No samples are passed here: the call works from what analyse has just left in the analyzer,
    // so it has to come second.
    analyzer.accumulatePanEnergy (rate, curve.data(), 1.0f);
    // Bins 0, 1 and 2 hold 6/9, 3/9 and 1/9 of the energy: 55 curve units span 55 dB.
    EXPECT_GT (curve[2], 0.0f);
    // 6 to 3 is a ratio of 2, or 3.01 dB, and 3 to 1 is 4.77 dB. Differences can be read as ratios
    // only while both bins are above the curve's floor at 0, which is why bin 2 is checked first.
    EXPECT_NEAR ((curve[0] - curve[1]) * 55.0f, 10.0f * std::log10 (2.0f), 0.01f);
    EXPECT_NEAR ((curve[1] - curve[2]) * 55.0f, 10.0f * std::log10 (3.0f), 0.01f);
    for (size_t p = 3; p < curve.size(); ++p)
        EXPECT_EQ (curve[p], 0.0f) << p;
}

TEST (VisualMixerPanel, APuckDragSetsPanAndVolumeInOneUndoStep)
{
    VisualRig rig;
    // The count is taken before the press, so a step added by the press itself would show up too.
    const auto undo = rig.store.getUndoCount();
    const auto from = rig.puckCentre (0);
    auto& p = *rig.panel;
    p.mouseDown (VirodadTest::mouseEventOn (p, from));
    // The press opens the transaction, not the first move. That is how the ten moves below end up
    // in one undo step.
    EXPECT_TRUE (rig.store.isInTransaction());
    const auto plot = p.plotBounds().toFloat();
    for (int i = 1; i <= 10; ++i)
        p.mouseDrag (VirodadTest::dragEventOn (p, from, from + juce::Point<float> (-8.0f * i, -4.0f * i)));
    p.mouseUp (VirodadTest::dragEventOn (p, from, from + juce::Point<float> (-80.0f, -40.0f)));
    EXPECT_FALSE (rig.store.isInTransaction());
    EXPECT_EQ (rig.store.getUndoCount(), undo + 1);
    // The expected values are read from the pointer's last position. This works because the press
    // hit the exact centre of the puck, so pointer and puck centre coincide for the whole drag.
    const auto [pan, volume] = V::panAndVolumeAt (p.plotBounds(), from + juce::Point<float> (-80.0f, -40.0f));
    EXPECT_NEAR (rig.state().tracks[0].pan, pan, 1e-5f);
    EXPECT_NEAR (rig.state().tracks[0].volume, volume, 1e-5f);
    // The drag went left and up, so pan must fall below the centre and volume rise above unity.
    // This also shows that the comparison above was not between two unmoved values.
    EXPECT_LT (pan, 0.0f);
    EXPECT_GT (volume, 1.0f);
    juce::ignoreUnused (plot);
}

// A double click puts a puck back in the centre at unity gain as one step; the press before it leaves none.
TEST (VisualMixerPanel, ADoubleClickOnAPuckResetsItInOneUndoStep)
{
    VisualRig rig;
    auto& p = *rig.panel;
    const auto at = rig.puckCentre (2);
    // The track must start off centre, or a reset that does nothing would go unnoticed.
    ASSERT_NE (rig.state().tracks[2].pan, 0.0f);
    const auto undo = rig.store.getUndoCount();
    p.mouseDown (VirodadTest::mouseEventOn (p, at));
    p.mouseUp (VirodadTest::mouseEventOn (p, at));
    p.mouseDown (VirodadTest::mouseEventOn (p, at));
    // The double click arrives while the second press still holds its transaction open. Press,
    // reset and release must together leave one step, and the first click, which moved nothing,
    // must leave none.
    p.mouseDoubleClick (VirodadTest::mouseEventOn (p, at));
    p.mouseUp (VirodadTest::mouseEventOn (p, at));
    EXPECT_FALSE (rig.store.isInTransaction());
    EXPECT_EQ (rig.state().tracks[2].pan, 0.0f);
    EXPECT_EQ (rig.state().tracks[2].volume, 1.0f);
    // This has to stop the test on failure, because the next line indexes the list of labels.
    ASSERT_EQ (rig.store.getUndoCount(), undo + 1);
    EXPECT_EQ (rig.store.getUndoLabels()[0], "Reset track to center");
    // Not in the room, nor off the pucks.
    p.mouseDoubleClick (VirodadTest::mouseEventOn (p, {3.0f, 3.0f}));
    // The same spot is tried again in the room, where a double click must leave the store alone
    // even if a puck would have been there in the plot.
    p.setCameraMode (1);
    p.mouseDoubleClick (VirodadTest::mouseEventOn (p, at));
    EXPECT_EQ (rig.store.getUndoCount(), undo + 1);
}

TEST (VisualMixerPanel, HidingThePanelMidDragClosesTheGroupSoLaterEditsStayApart)
{
    VisualRig rig;
    auto& p = *rig.panel;
    // JUCE components start out invisible, and hiding an invisible one changes nothing, so the
    // panel is first made visible in a parent. The parent is declared after the rig and so goes
    // first, which detaches the panel before the rig destroys it.
    juce::Component parent;
    parent.setSize (900, 420);
    parent.addAndMakeVisible (p);
    const auto from = rig.puckCentre (1);
    p.mouseDown (VirodadTest::mouseEventOn (p, from));
    p.mouseDrag (VirodadTest::dragEventOn (p, from, from + juce::Point<float> (30.0f, 0.0f)));
    // Without an open transaction at this point, hiding the panel would have nothing to close and
    // the checks below would prove nothing.
    ASSERT_TRUE (rig.store.isInTransaction());
    p.setVisible (false); // a key command switched the tab; the release never comes
    EXPECT_FALSE (rig.store.isInTransaction());
    EXPECT_FALSE (p.isGestureOpen());
    const auto undo = rig.store.getUndoCount();
    // The edit goes to a different track than the dragged one. Were the drag's transaction still
    // open, this edit would join it and the undo count would not rise.
    rig.send (Virodad::Mixer::SetTrackVolumeIntent{2, 0.25f});
    EXPECT_EQ (rig.store.getUndoCount(), undo + 1) << "an unrelated edit is its own step";
    // A drag event arriving late does not reopen anything.
    p.mouseUp (VirodadTest::dragEventOn (p, from, from));
    EXPECT_FALSE (rig.store.isInTransaction());
}

TEST (VisualMixerPanel, WidthsReachTheEngineAndTapsArmOnlyForTheRoom)
{
    VisualRig rig;
    auto s = rig.state();
    s.editorView.selectedTrackIndices = {1, 2};
    rig.store.replaceState (s, true);
    rig.panel->setWidthForSelectedTracks (0.3f);
    EXPECT_FLOAT_EQ (rig.engine.getTrackStereoWidth (1), 0.3f);
    EXPECT_FLOAT_EQ (rig.engine.getTrackStereoWidth (2), 0.3f);
    // Track 0 was not selected and keeps 1, the neutral width.
    EXPECT_FLOAT_EQ (rig.engine.getTrackStereoWidth (0), 1.0f);
    EXPECT_EQ (rig.panel->getWidthOverrides().size(), 2u);
    // 1.4 is clamped to 1. As 1 is the neutral width, the entries are removed instead of being
    // stored, so the overrides list only tracks that differ from it.
    rig.panel->setWidthForSelectedTracks (1.4f);
    EXPECT_TRUE (rig.panel->getWidthOverrides().empty());
    EXPECT_FLOAT_EQ (rig.engine.getTrackStereoWidth (1), 1.0f);
    rig.panel->setWidthForSelectedTracks (0.0f);
    // The last track with an override goes: its slot returns to 1 on the next push.
    s = rig.state();
    s.tracks.resize (1);
    rig.store.replaceState (s, true);
    // Tracks 1 and 2 are gone, but the engine's slots still hold width 0. The push must therefore
    // visit slots without a track as well, or the next track to land in one would start out with a
    // width nobody gave it.
    rig.panel->pushTrackWidthsToEngine();
    EXPECT_FLOAT_EQ (rig.engine.getTrackStereoWidth (2), 1.0f);
    EXPECT_TRUE (rig.panel->getWidthOverrides().empty());

    // In the plot it is the pan energy display that needs measurements, so it is switched off to
    // leave no reason for arming the taps.
    rig.panel->setPanEnergyShown (false);
    rig.panel->updateAnalysisTaps (true);
    EXPECT_FALSE (rig.engine.analysisTap.isEnabled()) << "the plot without pan energy needs no taps";
    // The room places tracks by measured level and frequency, so it needs the taps whatever the
    // pan energy setting is.
    rig.panel->setCameraMode (1);
    rig.panel->updateAnalysisTaps (true);
    EXPECT_TRUE (rig.engine.analysisTap.isEnabled());
    EXPECT_NE (rig.engine.analysisTap.ring (0), nullptr);
    rig.panel->updateAnalysisTaps (false);
    EXPECT_FALSE (rig.engine.analysisTap.isEnabled()) << "hidden: disarmed";
}

TEST (VisualMixerPanel, ClosingAPanelThatNeverArmedTheTapsLeavesThemToTheOneThatDid)
{
    VisualRig rig;
    rig.panel->setCameraMode (1);
    rig.panel->updateAnalysisTaps (true);
    ASSERT_TRUE (rig.engine.analysisTap.isEnabled());
    // A second view of the same engine, never shown, comes and goes.
    std::make_unique<VisualMixerPanel> (rig.engine, rig.store).reset();
    EXPECT_TRUE (rig.engine.analysisTap.isEnabled()) << "the room still measuring keeps its taps";
    // The engine belongs to the rig and outlives the panel, so it can still be asked afterwards.
    rig.panel.reset();
    EXPECT_FALSE (rig.engine.analysisTap.isEnabled()) << "the panel that armed them switches them off";
}

TEST (VisualMixerPanel, HiddenTracksLeaveBothViews)
{
    VisualRig rig;
    const auto id = rig.state().tracks[0].trackId;
    EXPECT_EQ (rig.panel->puckAt (rig.puckCentre (0)), id);
    // The position is saved while the puck still has bounds, since a hidden track has none to ask
    // for.
    const auto at = rig.puckCentre (0);
    rig.panel->setTrackVisible (id, false);
    EXPECT_FALSE (rig.panel->puckBounds (id).has_value());
    // Only this track must be gone from the spot. Another track's puck may lie there, so an empty
    // answer is not demanded.
    EXPECT_NE (rig.panel->puckAt (at), id);
    rig.panel->setTrackVisible (id, true);
    EXPECT_TRUE (rig.panel->puckBounds (id).has_value());
}

TEST (VisualMixerGolden, VolumePlotAndRoom)
{
    VisualRig rig;
    const auto folder = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/mixer/visual/golden");
    // Paints the whole component into a cleared image of its own size, without a window. Both
    // golden comparisons use it, so they differ only in the panel's state.
    auto paint = [&rig] {
        juce::Image image (juce::Image::ARGB, rig.panel->getWidth(), rig.panel->getHeight(), true);
        juce::Graphics g (image);
        rig.panel->paintEntireComponent (g, true);
        return image;
    };
    auto s = rig.state();
    s.editorView.selectedTrackIndices = {1};
    rig.store.replaceState (s, true);
    EXPECT_TRUE (VirodadTest::matchesGolden (paint(), folder.getChildFile ("volume-plot.png")));
    rig.panel->setCameraMode (4);
    rig.panel->updateAnalysisTaps (true);
    // Each track plays its own tone at its own level into the tap.
    const float tones[] = {80.0f, 200.0f, 2000.0f, 8000.0f}, levels[] = {0.9f, 0.4f, 0.15f, 0.5f};
    std::vector<float> block (4096);
    for (int t = 0; t < 4; ++t)
    {
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = levels[t] * (float)std::sin (2.0 * juce::MathConstants<double>::pi * tones[t] * (double)i / 48000.0);
        // This first block gives the tap history before the first tick. Both channels get the same
        // samples, so the tones are centred and have no width.
        rig.engine.analysisTap.push (t, block.data(), block.data(), (int)block.size(), 1.0f, 1.0f);
    }
    rig.panel->setGuideProfile (5);
    // The tracks play on: each tick the tap gets the next part of each tone.
    std::vector<float> part (1600);
    // A part of 1600 samples at 48 kHz lasts 33.3 ms, which matches the 33 ms by which each tick
    // moves the clock.
    for (int i = 0; i < 120; ++i)
    {
        for (int t = 0; t < 4; ++t)
        {
            // The sample count runs on across parts: tick 1 starts at 4096 + 1600 = 5696. Starting
            // each part at phase 0 would put a jump at every join and smear energy into other
            // bands.
            for (size_t k = 0; k < part.size(); ++k)
                part[k] = levels[t] * (float)std::sin (2.0 * juce::MathConstants<double>::pi * tones[t] * (double)(4096 + i * 1600 + (int)k) / 48000.0);
            rig.engine.analysisTap.push (t, part.data(), part.data(), (int)part.size(), 1.0f, 1.0f);
        }
        rig.panel->tick (1000.0 + i * 33.0, true); // the camera settles on "Orbit"
    }
    // The lookup yields a pointer that may be null, so the test must stop here before the next
    // line follows it.
    ASSERT_NE (rig.panel->analysisOf (rig.state().tracks[2].trackId), nullptr);
    EXPECT_TRUE (rig.panel->analysisOf (rig.state().tracks[2].trackId)->valid);
    EXPECT_TRUE (VirodadTest::matchesGolden (paint(), folder.getChildFile ("room-orbit.png")));
}

#include "mixer/visual/MixGuideProfiles.h"

TEST (MixGuideProfiles, SixProfilesWithSoundZones)
{
    EXPECT_EQ (V::mixGuideProfileCount(), 6);
    // Lookup goes by id and is case-sensitive. A miss gives an empty optional, not the "none"
    // profile that a bad index gives below.
    EXPECT_EQ (V::findMixGuideProfile ("rock"), std::optional<int> (1));
    EXPECT_FALSE (V::findMixGuideProfile ("Rock").has_value());
    // Valid indices are 0 to 5. One past the end and -1 both fall back to "none", which has no
    // zones, so a stale index draws no guide.
    EXPECT_STREQ (V::mixGuideProfileAt (6).id, "none");
    EXPECT_STREQ (V::mixGuideProfileAt (-1).id, "none");
    EXPECT_EQ (V::mixGuideProfileAt (0).zoneCount, 0);
    const int counts[] = {0, 12, 12, 10, 11, 5};
    for (int i = 0; i < 6; ++i)
    {
        const auto& p = V::mixGuideProfileAt (i);
        EXPECT_EQ (p.zoneCount, counts[i]) << p.id;
        for (int z = 0; z < p.zoneCount; ++z)
        {
            const auto& zone = p.zones[z];
            // The strict comparison catches a swapped pair of limits as well as a zone without
            // extent.
            EXPECT_LT (zone.panMin, zone.panMax) << zone.label;
            EXPECT_LT (zone.lowHz, zone.highHz) << zone.label;
            EXPECT_LT (zone.depthMin, zone.depthMax) << zone.label;
        }
    }
    EXPECT_STREQ (V::mixGuideProfileAt (2).name, "Club / EDM");
}


TEST (VisualMixerRoom, TheCeilingsLabelStaysClearOfTheChips)
{
    struct Case
    {
        juce::Rectangle<float> label;
        float y;
    };
    // The chips cover y 20 to 42 and 46 to 64, and both end at x 220.
    const juce::Rectangle<int> chip (20, 20, 200, 22), below (20, 46, 200, 18);
    // The second case in full: the label at y 25 overlaps the first chip and moves to 42 + 2 = 44,
    // where its 12 pixels reach into the second chip, so it moves again to 64 + 2 = 66. A single
    // pass that did not check the new place would stop at 44.
    const Case cases[] = {{{300, 25, 90, 12}, 25}, // beside both
                          {{100, 25, 90, 12}, 66}, // under the first, then the second
                          {{100, 50, 90, 12}, 66},
                          {{100, 64, 90, 12}, 64}, // touching the second's bottom edge is clear
                          {{100, 10, 90, 12}, 66}};
    // The third rectangle passed is empty and must not push a label anywhere.
    for (const auto& c : cases)
        EXPECT_EQ (V::movedDownClearOf (c.label, {chip, below, {}}).getY(), c.y) << c.label.toString();

    // In the room, with tracks not heard yet, at a height where the label would sit under that chip.
    VisualRig rig;
    rig.panel->setCameraMode (1);
    // No audio is pushed and no taps are armed, so the tracks stay unmeasured while the camera
    // moves.
    for (int i = 0; i < 120; ++i)
        rig.panel->tick (1000.0 + i * 33.0, true); // the camera settles on "Front"
    juce::Rectangle<int> unheardChip;
    juce::Point<float> ceiling;
    // Where the unmoved label falls depends on the panel's height, so heights are tried until it
    // would meet the chip. The loop ends before another setSize, which leaves the panel at the
    // height that was found.
    for (int h = 300; h < 900 && unheardChip.isEmpty(); h += 2)
    {
        rig.panel->setSize (900, h);
        const auto plot = rig.panel->plotBounds();
        const auto room = plot.toFloat().reduced (10.0f, 8.0f);
        // The label hangs on the room's left, top, back corner: pan -1, highest frequency, depth
        // 1.
        ceiling = V::projectRoomPoint (V::roomCameraPreset (1), room, -1, 1, 1).screen;
        // The numbers here and in the label's rectangle below repeat the panel's own layout. If
        // that layout changes they have to follow, or the search looks for a collision in the
        // wrong place.
        const juce::Rectangle<int> candidate (plot.getX() + 8, plot.getY() + 34, 240, 18); // the chip reaches the buttons
        if (juce::Rectangle<float> (ceiling.x - 45, ceiling.y - 16, 90, 12).intersects (candidate.toFloat()))
            unheardChip = candidate;
    }
    ASSERT_FALSE (unheardChip.isEmpty());
    juce::Image image (juce::Image::RGB, rig.panel->getWidth(), rig.panel->getHeight(), true);
    {
        juce::Graphics g (image);
        rig.panel->paintEntireComponent (g, true);
    }
    int bright = 0;
    // The scan covers a label's 12 rows, from 2 pixels under the chip, the gap that
    // movedDownClearOf leaves. More than 25 bright pixels out of 90 * 12 = 1080 are taken as
    // written text.
    for (int y = unheardChip.getBottom() + 2; y < unheardChip.getBottom() + 14; ++y)
        for (int x = (int)ceiling.x - 45; x < (int)ceiling.x + 45; ++x)
            bright += image.getPixelAt (x, y).getBrightness() > 0.4f ? 1 : 0;
    EXPECT_GT (bright, 25) << "\"FREQUENCY\" written under the chip, not hidden by it";
}

// Eight tracks crowded at one pan, close in pitch and level: in the room no name covers another
// name or another puck, and each stays near its own.
TEST (VisualMixerRoom, ACrowdedRoomWritesEveryNameApart)
{
    MixerTest::Rig rig (8);
    auto s = rig.state();
    const char* names[] = {"Kick", "Snare", "Hats", "Bass", "Keys", "Pad", "Lead", "Vox"};
    for (size_t i = 0; i < 8; ++i)
    {
        s.tracks[i].name = names[i];
        // The pans cycle through 0.30, 0.32 and 0.34.
        s.tracks[i].pan = 0.3f + 0.02f * (float)(i % 3);
    }
    rig.store.replaceState (s, true);
    // The tones below are computed for 48 kHz, so the engine must be given the same rate for their
    // frequencies to be read correctly.
    rig.engine.setRateAndBufferSizeDetails (48000.0, 512);
    // Declared after the rig, so it is destroyed before the engine and store it refers to.
    VisualMixerPanel panel (rig.engine, rig.store);
    rig.presenter().attach (panel);
    panel.setSize (900, 420);
    panel.setCameraMode (1);
    panel.updateAnalysisTaps (true);
    std::vector<float> part (1600);
    for (int tick = 0; tick < 120; ++tick)
    {
        for (int t = 0; t < 8; ++t)
        {
            // Steps of a 24th of an octave take track 7 to about 612 Hz, so all eight lie within a
            // third of an octave.
            const double hz = 500.0 * std::pow (2.0, t / 24.0);
            // 3t mod 8 runs 0, 3, 6, 1, 4, 7, 2, 5, so the tracks get eight different levels from
            // 0.30 to 0.44, only 3.3 dB apart, and neighbours in pitch are not neighbours in
            // level.
            const float level = 0.3f + 0.02f * (float)((t * 3) % 8);
            for (size_t k = 0; k < part.size(); ++k)
                part[k] = level * (float)std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double)(tick * 1600 + (int)k) / 48000.0);
            rig.engine.analysisTap.push (t, part.data(), part.data(), (int)part.size(), 1.0f, 1.0f);
        }
        panel.tick (1000.0 + tick * 33.0, true); // the camera settles on "Front"
    }
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, true);
    }
    const auto& pucks = panel.getRoomNamePucks();
    const auto& areas = panel.getRoomNameAreas();
    ASSERT_EQ (pucks.size(), 8u) << "every track measured";
    // Names and pucks are paired by index below, so the two lists must be equally long.
    ASSERT_EQ (areas.size(), pucks.size());
    for (size_t i = 0; i < areas.size(); ++i)
    {
        // Without this limit, names could be kept apart simply by scattering them far from their
        // pucks.
        EXPECT_LT (areas[i].getCentre().getDistanceFrom (pucks[i].puck.getCentre()), 120) << i;
        // Both orders of a pair are visited, because name i over puck j is a different collision
        // from name j over puck i. A name may touch its own puck.
        for (size_t j = 0; j < areas.size(); ++j)
            if (j != i)
            {
                EXPECT_FALSE (areas[i].intersects (areas[j])) << i << " and " << j;
                EXPECT_FALSE (areas[i].intersects (pucks[j].puck)) << i << " over the puck of " << j;
            }
    }
    const auto folder = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/mixer/visual/golden");
    EXPECT_TRUE (VirodadTest::matchesGolden (image, folder.getChildFile ("room-crowded.png")));
}

// Every built-in guide profile and zone, value by value, in menu and zone order.
TEST (MixGuideProfiles, EveryProfileAndZoneHoldsItsValues)
{
    struct Profile
    {
        const char* id;
        const char* name;
        int zones;
    };
    const Profile profiles[] = {
        {"none", "None", 0},
        {"rock", "Rock band", 12},
        {"club", "Club / EDM", 12},
        {"hiphop", "Hip-hop", 10},
        {"ballad", "Vocal ballad", 11},
        {"generic", "Generic", 5},
    };
    // Depth runs from -1 at the front to 1 at the back. A label that occurs twice in a profile is
    // a left and right pair with mirrored pans.
    struct Zone
    {
        const char* profile;
        const char* label;
        float panMin, panMax, lowHz, highHz, depthMin, depthMax;
    };
    // The rows of all profiles follow one another in a single list of 12 + 12 + 10 + 11 + 5 = 50.
    // A zone added to a profile needs its row at the matching place and a new count in the table
    // above.
    const Zone zones[] = {
        {"rock", "Kick", -0.1f, 0.1f, 35.0f, 180.0f, -1.0f, -0.3f},
        {"rock", "Bass", -0.12f, 0.12f, 40.0f, 800.0f, -1.0f, -0.3f},
        {"rock", "Snare", -0.1f, 0.1f, 150.0f, 8000.0f, -1.0f, -0.3f},
        {"rock", "Lead vocal", -0.15f, 0.15f, 180.0f, 12000.0f, -1.0f, -0.3f},
        {"rock", "Toms", -0.65f, -0.2f, 70.0f, 1200.0f, -0.45f, 0.35f},
        {"rock", "Toms", 0.2f, 0.65f, 70.0f, 1200.0f, -0.45f, 0.35f},
        {"rock", "Rhythm guitar", -0.95f, -0.5f, 100.0f, 7000.0f, -0.45f, 0.35f},
        {"rock", "Rhythm guitar", 0.5f, 0.95f, 100.0f, 7000.0f, -0.45f, 0.35f},
        {"rock", "Keys", -0.45f, 0.45f, 150.0f, 7000.0f, -0.45f, 0.35f},
        {"rock", "Backing vocals", -0.85f, -0.35f, 250.0f, 10000.0f, 0.15f, 1.0f},
        {"rock", "Backing vocals", 0.35f, 0.85f, 250.0f, 10000.0f, 0.15f, 1.0f},
        {"rock", "Cymbals", -0.8f, 0.8f, 4000.0f, 18000.0f, 0.15f, 1.0f},
        {"club", "Kick", -0.08f, 0.08f, 35.0f, 150.0f, -1.0f, -0.3f},
        {"club", "Sub bass", -0.08f, 0.08f, 25.0f, 110.0f, -1.0f, -0.3f},
        {"club", "Bass", -0.12f, 0.12f, 60.0f, 700.0f, -1.0f, -0.3f},
        {"club", "Clap", -0.12f, 0.12f, 400.0f, 9000.0f, -1.0f, -0.3f},
        {"club", "Lead synth", -0.3f, 0.3f, 300.0f, 10000.0f, -1.0f, 0.35f},
        {"club", "Vocal", -0.18f, 0.18f, 200.0f, 11000.0f, -1.0f, -0.3f},
        {"club", "Hi-hats", 0.1f, 0.55f, 5000.0f, 18000.0f, -0.45f, 0.35f},
        {"club", "Percussion", -0.55f, -0.1f, 2000.0f, 16000.0f, -0.45f, 0.35f},
        {"club", "Pluck", -0.75f, -0.3f, 700.0f, 9000.0f, -0.45f, 1.0f},
        {"club", "Pluck", 0.3f, 0.75f, 700.0f, 9000.0f, -0.45f, 1.0f},
        {"club", "Pad", -0.95f, 0.95f, 300.0f, 9000.0f, 0.15f, 1.0f},
        {"club", "FX", -0.95f, 0.95f, 1500.0f, 16000.0f, 0.15f, 1.0f},
        {"hiphop", "808", -0.08f, 0.08f, 25.0f, 200.0f, -1.0f, -0.3f},
        {"hiphop", "Kick", -0.08f, 0.08f, 40.0f, 160.0f, -1.0f, -0.3f},
        {"hiphop", "Snare", -0.1f, 0.1f, 180.0f, 9000.0f, -1.0f, -0.3f},
        {"hiphop", "Lead vocal", -0.12f, 0.12f, 180.0f, 11000.0f, -1.0f, -0.3f},
        {"hiphop", "Hi-hats", -0.05f, 0.45f, 5000.0f, 18000.0f, -0.45f, 0.35f},
        {"hiphop", "Percussion", -0.5f, -0.1f, 1500.0f, 16000.0f, -0.45f, 0.35f},
        {"hiphop", "Sample", -0.55f, 0.55f, 150.0f, 8000.0f, -0.45f, 1.0f},
        {"hiphop", "Ad-libs", -0.85f, -0.35f, 400.0f, 10000.0f, 0.15f, 1.0f},
        {"hiphop", "Ad-libs", 0.35f, 0.85f, 400.0f, 10000.0f, 0.15f, 1.0f},
        {"hiphop", "Pad", -0.9f, 0.9f, 400.0f, 8000.0f, 0.15f, 1.0f},
        {"ballad", "Lead vocal", -0.1f, 0.1f, 180.0f, 12000.0f, -1.0f, -0.3f},
        {"ballad", "Kick", -0.1f, 0.1f, 40.0f, 160.0f, -1.0f, 0.35f},
        {"ballad", "Bass", -0.12f, 0.12f, 40.0f, 700.0f, -1.0f, -0.3f},
        {"ballad", "Snare", -0.12f, 0.12f, 170.0f, 7000.0f, -0.45f, 0.35f},
        {"ballad", "Piano", -0.5f, 0.5f, 80.0f, 10000.0f, -0.45f, 0.35f},
        {"ballad", "Acoustic guitar", -0.85f, -0.4f, 90.0f, 9000.0f, -0.45f, 0.35f},
        {"ballad", "Acoustic guitar", 0.4f, 0.85f, 90.0f, 9000.0f, -0.45f, 0.35f},
        {"ballad", "Shaker", 0.2f, 0.6f, 4000.0f, 16000.0f, -0.45f, 1.0f},
        {"ballad", "Backing vocals", -0.8f, -0.35f, 250.0f, 10000.0f, 0.15f, 1.0f},
        {"ballad", "Backing vocals", 0.35f, 0.8f, 250.0f, 10000.0f, 0.15f, 1.0f},
        {"ballad", "Strings", -0.95f, 0.95f, 150.0f, 9000.0f, 0.15f, 1.0f},
        {"generic", "Low end", -0.15f, 0.15f, 20.0f, 200.0f, -1.0f, 1.0f},
        {"generic", "Lead", -0.18f, 0.18f, 200.0f, 12000.0f, -1.0f, 0.35f},
        {"generic", "Support", -0.7f, -0.25f, 200.0f, 12000.0f, -0.45f, 1.0f},
        {"generic", "Support", 0.25f, 0.7f, 200.0f, 12000.0f, -0.45f, 1.0f},
        {"generic", "Air", -0.9f, 0.9f, 6000.0f, 18000.0f, 0.15f, 1.0f},
    };
    // Must stop the test on a mismatch, since the loop indexes the expected table with the real
    // count.
    ASSERT_EQ (V::mixGuideProfileCount(), (int) std::size (profiles));
    // Runs on across profiles and is not reset, so "club" starts at row 12 and "hiphop" at row 24.
    size_t next = 0;
    for (int i = 0; i < V::mixGuideProfileCount(); ++i)
    {
        const auto& p = V::mixGuideProfileAt (i);
        EXPECT_STREQ (p.id, profiles[i].id) << i;
        EXPECT_STREQ (p.name, profiles[i].name) << i;
        ASSERT_EQ (p.zoneCount, profiles[i].zones) << p.id;
        for (int z = 0; z < p.zoneCount; ++z, ++next)
        {
            ASSERT_LT (next, std::size (zones));
            const auto& want = zones[next];
            const auto& got = p.zones[z];
            EXPECT_STREQ (want.profile, p.id) << next;
            EXPECT_STREQ (got.label, want.label) << p.id << " " << z;
            // Exact float comparison is right here: the values are plain constants on both sides,
            // with no arithmetic to round them.
            EXPECT_EQ (got.panMin, want.panMin) << want.label;
            EXPECT_EQ (got.panMax, want.panMax) << want.label;
            EXPECT_EQ (got.lowHz, want.lowHz) << want.label;
            EXPECT_EQ (got.highHz, want.highHz) << want.label;
            EXPECT_EQ (got.depthMin, want.depthMin) << want.label;
            EXPECT_EQ (got.depthMax, want.depthMax) << want.label;
        }
    }
    // Catches expected rows that no profile has used up.
    EXPECT_EQ (next, std::size (zones));
}
