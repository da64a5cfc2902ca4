/*
 * Tests how waveform peaks are built, cached and painted. The PeakPyramid tests call the build and
 * update functions directly on sample arrays and compare the levels, mostly against a second
 * pyramid made another way. The WaveCache tests give a TrackLaneComponent its clips with setClips
 * and then paint it into an image: painting is what fills waveCache, while setClips drops the
 * entries of clips that are gone. So a test has to paint after setting clips before it reads a
 * cache entry.
 */
#include "Common/AppLog.h"
#include "arrangement/tracklane/TrackLaneComponent.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Clip = TrackLaneComponent::ClipVM;

// A 220 Hz tone, the same in every channel. One cycle is about 200 samples at 44100 Hz, a figure
// the clip-mark test depends on.
std::shared_ptr<juce::AudioBuffer<float>> sine (int channels, int samples, float amplitude, double rate = 44100.0)
{
    auto b = std::make_shared<juce::AudioBuffer<float>> (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b->setSample (c, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate));
    return b;
}

// Makes a loaded audio clip whose two content ids are equal; the tests look up waveCache by that
// id. `audio` must not be null, because its length is read here.
Clip audioClip (juce::int64 id, std::shared_ptr<const juce::AudioBuffer<float>> audio, double start, double length)
{
    Clip c;
    c.contentId = c.sourceContentId = id;
    c.kind = TrackLaneComponent::audioKind;
    c.startBeat = start;
    c.lengthBeats = length;
    c.audio = std::move (audio);
    c.sampleLoaded = true;
    // Reads the length through c.audio, as `audio` was moved from two lines earlier. The rate is
    // fixed at 44100, whatever rate was given to sine().
    c.sampleLengthSeconds = c.audio->getNumSamples() / 44100.0;
    return c;
}

// Paints into a cleared image of the lane's size. Several tests ignore the returned image and call
// this only to have the lane build its peaks.
juce::Image paintLane (TrackLaneComponent& lane)
{
    juce::Image image (juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true);
    juce::Graphics g (image);
    lane.paintEntireComponent (g, true);
    return image;
}

// Counts exact colour matches in one row, so blended pixels do not count. endX is exclusive, and a
// negative value means the full width.
int pixelsOfColour (const juce::Image& image, juce::Colour colour, int y, int endX = -1)
{
    int n = 0;
    for (int x = 0; x < (endX < 0 ? image.getWidth() : endX); ++x)
        if (image.getPixelAt (x, y) == colour)
            ++n;
    return n;
}

TEST (PeakPyramid, LevelChoiceAtTwentyPixelsPerBeatUsesTheLevelNotAboveTheColumnNeed)
{
    // 44100 Hz, 120 BPM, 20 px per beat: 1102.5 samples per column.
    const auto buffer = sine (2, 44100 * 10, 0.5f);
    Virodad::PeakPyramid p;
    const auto audio = TrackLaneComponent::peakAudioOf (buffer.get());
    ASSERT_NE (Virodad::buildPeakPyramid (p, audio, 44100.0, 1102.5, 0.75, 16384, 8, true), nullptr);
    const auto* level = TrackLaneComponent::chooseLevel (p, 1102.5);
    ASSERT_NE (level, nullptr);
    // 1470 is 1102.5 / 0.75, the coarsest bucket allowed for this zoom. The loop then checks that
    // no other level within that limit is coarser than the chosen one.
    EXPECT_LE (level->samplesPerBucket, 1470);
    for (const auto& l : p.levels)
    {
        if (l.samplesPerBucket <= 1470)
        {
            EXPECT_LE (l.samplesPerBucket, level->samplesPerBucket);
        }
    }
    EXPECT_LE (p.levels.size(), 4u) << "the base and three levels around the zoom";
}

TEST (PeakPyramid, LevelsMergedFromTheBaseMatchLevelsReadFromSamples)
{
    const auto buffer = sine (1, 100000, 0.9f);
    const auto audio = TrackLaneComponent::peakAudioOf (buffer.get());
    Virodad::PeakPyramid merged, direct;
    // 100000 samples fit into 16384 buckets at the smallest size, 8, so the base has 8 samples per
    // bucket and a bucket of 512 merges 64 of them.
    Virodad::buildPeakPyramid (merged, audio, 44100.0, 300.0, 0.75, 16384, 8, true);
    direct.baseBucketSize = 0; // no base: read from the samples
    ASSERT_TRUE (Virodad::ensurePeakLevel (direct, audio, 100000, 1, 512, true));
    // The result is not checked here, because findLevel below shows whether the level exists.
    Virodad::ensurePeakLevel (merged, audio, 100000, 1, 512, true);
    const auto* a = merged.findLevel (512);
    const auto* b = direct.findLevel (512);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    ASSERT_EQ (a->bucketCount, b->bucketCount);
    for (int j = 0; j < a->bucketCount; ++j)
    {
        // The maximum of merged maxima is exactly the maximum of the samples, and likewise for
        // minima. The rms may differ by up to 60 in its stored units.
        EXPECT_FLOAT_EQ (a->channels[0].maximum[(size_t) j], b->channels[0].maximum[(size_t) j]);
        EXPECT_FLOAT_EQ (a->channels[0].minimum[(size_t) j], b->channels[0].minimum[(size_t) j]);
        EXPECT_NEAR (a->channels[0].rms[(size_t) j], b->channels[0].rms[(size_t) j], 60);
    }
}

TEST (PeakPyramid, EmptyBuffersGiveNoPyramid)
{
    Virodad::PeakPyramid p;
    // Two channels but no samples; the second call below has no channels either. Both entry points
    // have to return null instead of an empty pyramid.
    juce::AudioBuffer<float> none (2, 0);
    EXPECT_EQ (Virodad::buildPeakPyramid (p, TrackLaneComponent::peakAudioOf (&none), 44100.0, 100, 0.75, 16384, 8, true), nullptr);
    EXPECT_EQ (Virodad::updateGrowingPeakPyramid (p, {}, 44100.0, 100, 0.75, 16384, 8, true), nullptr);
}

TEST (PeakPyramid, TenMinuteRecordingGetsABaseOf2048AndGrowsWithoutRebuilding)
{
    const int rate = 48000;
    const juce::int64 total = (juce::int64) rate * 600;
    // PeakAudio only points at these samples, so the vector has to outlive every update call in
    // the test.
    std::vector<float> samples ((size_t) total);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (float) (i % 1000) / 2000.0f - 0.25f;
    const float* channels[1]{samples.data()};

    Virodad::PeakPyramid growing;
    Virodad::PeakAudio audio{1, total, channels};
    ASSERT_NE (Virodad::updateGrowingPeakPyramid (growing, audio, rate, 3000.0, 0.75, 16384, 8, true), nullptr);
    // The base doubles from 8 until at most 16384 buckets are needed: 28,800,000 samples would
    // take 28125 buckets of 1024, but only 14063 of 2048.
    EXPECT_EQ (growing.baseBucketSize, 2048);

    // Grown in two steps it equals one built at the final size.
    Virodad::PeakPyramid stepwise;
    // The first part ends inside a bucket: 28,795,000 samples fill 14060 buckets of 2048 and leave
    // 120 over. The second update therefore has to complete that last bucket as well as add new
    // ones, or the maxima and minima would differ.
    Virodad::PeakAudio part{1, total - 5000, channels};
    Virodad::updateGrowingPeakPyramid (stepwise, part, rate, 3000.0, 0.75, 16384, 8, true);
    const auto* before = stepwise.findLevel (2048);
    ASSERT_NE (before, nullptr);
    Virodad::updateGrowingPeakPyramid (stepwise, audio, rate, 3000.0, 0.75, 16384, 8, true);
    for (const auto& level : growing.levels)
    {
        const auto* other = stepwise.findLevel (level.samplesPerBucket);
        ASSERT_NE (other, nullptr) << level.samplesPerBucket;
        ASSERT_EQ (other->bucketCount, level.bucketCount);
        EXPECT_EQ (other->channels[0].maximum, level.channels[0].maximum);
        EXPECT_EQ (other->channels[0].minimum, level.channels[0].minimum);
    }
}

TEST (PeakPyramid, ChangedStartOfAGrowingBufferRebuilds)
{
    auto buffer = sine (1, 50000, 0.5f);
    Virodad::PeakPyramid p;
    Virodad::updateGrowingPeakPyramid (p, TrackLaneComponent::peakAudioOf (buffer.get()), 44100, 100, 0.75, 16384, 8, true);
    buffer->setSample (0, 0, 0.9f); // a probed sample changes
    buffer->setSample (0, 24999, 0.9f);
    const auto before = p.contentHash;
    // The length is still 50000, so nothing has grown; the changed content hash is what calls for
    // a rebuild. An update that only appended would keep the old peak in the first bucket, which
    // could not exceed 0.5.
    Virodad::updateGrowingPeakPyramid (p, TrackLaneComponent::peakAudioOf (buffer.get()), 44100, 100, 0.75, 16384, 8, true);
    EXPECT_NE (p.contentHash, before);
    const auto* base = p.findLevel (p.baseBucketSize);
    ASSERT_NE (base, nullptr);
    EXPECT_FLOAT_EQ (base->channels[0].maximum[0], 0.9f);
}

TEST (WaveCache, RawSamplesAtHighZoomAndThePyramidBelowIt)
{
    struct Case
    {
        double pixelsPerBeat;
        bool cached;
    };
    // At 120 BPM and 44.1 kHz: 8000 px per beat is 2.76 samples a column, 2000 about 11.
    for (const auto& c : {Case{8000.0, false}, Case{2000.0, true}, Case{20.0, true}})
    {
        TrackLaneComponent lane (0);
        lane.pixelsPerBeat = c.pixelsPerBeat;
        lane.setBounds (0, 0, 400, 60);
        lane.setClips ({audioClip (7, sine (1, 44100 * 4, 0.5f), 0.0, 8.0)}, 1);
        paintLane (lane);
        // With so few samples per column the lane draws from the samples and leaves no cache
        // entry; at the two lower zooms painting creates one under the clip's id.
        EXPECT_EQ (lane.waveCache.count (7), c.cached ? 1u : 0u) << c.pixelsPerBeat;
    }
}

TEST (WaveCache, ClipMarksForSustainedOversButNotForOneSpike)
{
    // The theme is shared state, so it is reset before the clip colour is read for the exact
    // comparison.
    ThemePalette::resetToDefaultsForTesting();
    const auto clipColour = ThemePalette::instance().app.meters.clip;
    const auto markRowsHit = [&] (std::shared_ptr<juce::AudioBuffer<float>> buffer, float gain, double z)
    {
        TrackLaneComponent lane (0);
        lane.pixelsPerBeat = z;
        lane.tintStrength = 0;
        lane.setBounds (0, 0, 200, 60);
        auto clip = audioClip (3, buffer, 0.0, 4.0);
        clip.sampleGain = gain;
        lane.setClips ({clip}, 2);
        const auto image = paintLane (lane);
        // Content rectangle top is 7, the column band starts at 8; bottom band ends at 7 + 46 - 1.
        // The top band is counted left of the clip's corner mark (16 px from its end).
        const int markLeft = (int) (4.0 * z) - 16;
        // At 4000 px per beat markLeft is 15984, far beyond the 200 px image. getPixelAt returns a
        // transparent colour out there, so those columns add nothing.
        return std::make_pair (pixelsOfColour (image, clipColour, 8, markLeft), pixelsOfColour (image, clipColour, 51));
    };
    for (double z : {20.0, 4000.0}) // pyramid and raw samples
    {
        // With a gain of 2 the wave is over full scale wherever it exceeds 0.5, a third of each
        // cycle at the top and a third at the bottom. At 20 px per beat a column spans about five
        // cycles, so all are marked; at 4000 it spans 5.5 samples, so about a third are, hence the
        // lower bound of 40.
        const auto [top, bottom] = markRowsHit (sine (1, 44100 * 2, 1.0f), 2.0f, z);
        // Over the whole 76 px content width from the pyramid (62 px of it left of
        // the corner mark); where the wave is above half scale when single cycles are resolved.
        EXPECT_GE (top, z < 100.0 ? 62 : 40) << z;
        EXPECT_GE (bottom, z < 100.0 ? 76 : 40) << z;
        auto spike = std::make_shared<juce::AudioBuffer<float>> (1, 44100 * 2);
        spike->clear();
        // Sample 22050 is half a second in, or beat 1, so at 20 px per beat the spike falls near
        // column 20. One sample over full scale must not draw a mark.
        spike->setSample (0, 22050, 1.0f);
        const auto [spikeTop, spikeBottom] = markRowsHit (spike, 2.0f, z);
        EXPECT_EQ (spikeTop, 0) << z;
        EXPECT_EQ (spikeBottom, 0) << z;
    }
}

TEST (WaveCache, RemovingAnAudioClipLogsOnePruneLine)
{
    const auto previous = Virodad::AppLog::getLogFile();
    juce::TemporaryFile log (".log");
    Virodad::AppLog::setLogFile (log.getFile());
    {
        TrackLaneComponent lane (2);
        lane.setBounds (0, 0, 400, 60);
        const auto a = audioClip (1, sine (1, 44100, 0.5f), 0.0, 2.0), b = audioClip (2, sine (1, 44100, 0.5f), 4.0, 2.0);
        lane.setClips ({a, b}, 10);
        paintLane (lane);
        ASSERT_EQ (lane.waveCache.size(), 2u);
        // No paint happens before the next check: setClips itself prunes the entry of the missing
        // clip.
        lane.setClips ({b}, 11);
        EXPECT_EQ (lane.waveCache.size(), 1u);
        lane.setClips ({b}, 12); // nothing left to prune: no line
    }
    // The log file setting is global, so the former one is put back before the temporary log is
    // read.
    Virodad::AppLog::setLogFile (previous);
    juce::StringArray lines;
    lines.addLines (log.getFile().loadFileAsString());
    int pruneLines = 0;
    for (const auto& l : lines)
        if (l.contains ("[WaveCache][TrackLane] prune"))
        {
            ++pruneLines;
            EXPECT_TRUE (l.contains ("prune removed=1 remaining=1")) << l;
        }
    EXPECT_EQ (pruneLines, 1);
}

TEST (WaveCache, AFinishedClipWithANewBufferGetsAFreshPyramid)
{
    TrackLaneComponent lane (0);
    lane.setBounds (0, 0, 400, 60);
    lane.setClips ({audioClip (5, sine (1, 44100, 0.2f), 0.0, 4.0)}, 1);
    paintLane (lane);
    // The lane still holds the old buffer while the new one is allocated, so the two addresses
    // cannot coincide and comparing them is reliable.
    const auto* held = lane.waveCache.at (5).buffer.get();
    lane.setClips ({audioClip (5, sine (1, 44100, 0.8f), 0.0, 4.0)}, 2);
    paintLane (lane);
    EXPECT_NE (lane.waveCache.at (5).buffer.get(), held);
    const auto& p = lane.waveCache.at (5).pyramid;
    const auto& maxima = p.levels.front().channels[0].maximum;
    // The id and length are unchanged, so only the new buffer can have raised the peak from 0.2 to
    // 0.8.
    EXPECT_NEAR (*std::max_element (maxima.begin(), maxima.end()), 0.8f, 0.01f);
}

TEST (WaveCache, GrowingRecordingExtendsItsPyramid)
{
    TrackLaneComponent lane (0);
    lane.setBounds (0, 0, 400, 60);
    std::vector<float> data (44100 * 8, 0.25f);
    const float* channels[1]{data.data()};
    // This AudioBuffer constructor refers to the given memory without copying it, so `data` must
    // outlive the lane's use of both buffers. They start at the same address, so the longer one
    // begins with the same samples, as a growing recording does.
    auto first = std::make_shared<juce::AudioBuffer<float>> (const_cast<float**> (channels), 1, 44100 * 4);
    auto clip = audioClip (9, first, 0.0, 8.0);
    clip.recording = true;
    lane.setClips ({clip}, 1);
    paintLane (lane);
    // The count goes from 176400 to 352800 samples under the same id, although the second clip
    // brings a new buffer object.
    EXPECT_EQ (lane.waveCache.at (9).pyramid.sampleCount, 44100 * 4);
    clip.audio = std::make_shared<juce::AudioBuffer<float>> (const_cast<float**> (channels), 1, 44100 * 8);
    lane.setClips ({clip}, 2);
    paintLane (lane);
    EXPECT_EQ (lane.waveCache.at (9).pyramid.sampleCount, 44100 * 8);
}
} // namespace

namespace
{
TEST (PeakPyramid, ABaseThatDoublesWhileRecordingMergesTheOldBase)
{
    // 16384 buckets of 8 samples, then one more frame: the base becomes 16.
    const juce::int64 first = 8 * 16384, total = first + 4000;
    // The values jump from sample to sample, so a merge that paired the wrong buckets would show
    // in the peaks.
    std::vector<float> samples ((size_t) total);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (float) ((i * 37) % 101) / 101.0f - 0.5f;
    const float* channels[1]{samples.data()};
    Virodad::PeakPyramid growing, fresh;
    Virodad::updateGrowingPeakPyramid (growing, {1, first, channels}, 48000, 40.0, 0.75, 16384, 8, true);
    EXPECT_EQ (growing.baseBucketSize, 8);
    // 135072 samples would need 16884 buckets of 8, over the limit of 16384. With 16 per bucket
    // the old base merges in pairs into 8192 buckets, and the 4000 new samples add 250.
    Virodad::updateGrowingPeakPyramid (growing, {1, total, channels}, 48000, 40.0, 0.75, 16384, 8, true);
    Virodad::updateGrowingPeakPyramid (fresh, {1, total, channels}, 48000, 40.0, 0.75, 16384, 8, true);
    ASSERT_EQ (growing.baseBucketSize, 16);
    for (const auto& level : fresh.levels)
    {
        const auto* other = growing.findLevel (level.samplesPerBucket);
        ASSERT_NE (other, nullptr) << level.samplesPerBucket;
        EXPECT_EQ (other->channels[0].maximum, level.channels[0].maximum);
        EXPECT_EQ (other->channels[0].minimum, level.channels[0].minimum);
    }
}
} // namespace

// The marks of a clipped clip are 2-px bands on the top and bottom edges of
// the column band (clamp(V / 4, 1, 2) with V = 44, from y 8 to 52), drawn over
// the waveform.
namespace
{
TEST (WaveCache, ClipMarksAreTwoPixelBandsOnTheColumnBandsEdges)
{
    ThemePalette::resetToDefaultsForTesting();
    const auto clipColour = ThemePalette::instance().app.meters.clip;
    TrackLaneComponent lane (0);
    lane.pixelsPerBeat = 20.0;
    lane.tintStrength = 0;
    lane.setBounds (0, 0, 200, 60);
    auto clip = audioClip (3, sine (1, 44100 * 2, 1.0f), 0.0, 4.0);
    clip.sampleGain = 2.0f;
    lane.setClips ({clip}, 2);
    const auto image = paintLane (lane);
    // Column 30 is well inside the 80 px clip and left of its corner mark, which starts at 64.
    const int x = 30;
    for (int y : {8, 9, 50, 51})
        EXPECT_EQ (image.getPixelAt (x, y), clipColour) << y;
    for (int y : {10, 49})
        EXPECT_NE (image.getPixelAt (x, y), clipColour) << y;
    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); shots.isNotEmpty())
    {
        const auto file = juce::File (shots).getChildFile ("laneClipMarks.png");
        // A FileOutputStream appends to an existing file, so an older picture has to be deleted
        // first. This block runs only if the environment variable is set, and it checks nothing.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (
            image.rescaled (image.getWidth() * 4, image.getHeight() * 4, juce::Graphics::lowResamplingQuality), out);
    }
}
} // namespace
