#include "TranscriptionTestSupport.h"

#include "ml/transcription/DrumTranscription.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <sstream>
#include <thread>

using namespace Virodad;
using namespace Virodad::DrumAudioToMidi;

namespace
{
// Kick: a falling 60 Hz sine; snare: noise-like partials 1.2-3 kHz; hi-hat:
// partials 8-12 kHz. Each with a 2 ms attack and an exponential decay.
enum class Drum
{
    kick,
    snare,
    hat
};

std::shared_ptr<juce::AudioBuffer<float>> drumTake (const std::vector<std::pair<Drum, double>>& hits, double seconds,
                                                    double rate, int channels)
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (channels, (int) (seconds * rate));
    buffer->clear();
    // The fixed seed gives the same partials on every run and at both sample rates, since no draw
    // depends on the rate.
    std::mt19937 rng (11);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    for (const auto& [drum, at] : hits)
    {
        std::vector<std::pair<double, double>> partials; // Hz, phase
        // The kick's pitch stays at 60 Hz; only its level falls.
        if (drum == Drum::kick)
            partials.push_back ({60.0, 0.0});
        else
            for (int p = 0; p < 40; ++p)
                partials.push_back ({drum == Drum::snare ? 1200.0 + 1800.0 * unit (rng) : 8000.0 + 4000.0 * unit (rng),
                                     6.283 * unit (rng)});
        const double decay = drum == Drum::kick ? 0.12 : 0.06;
        const int first = (int) (at * rate);
        // A hit sounds for 0.4 s or up to the end of the buffer, whichever comes first. By then
        // the kick's envelope is down to exp (-0.4 / 0.12), about 0.036, and the others are far
        // lower.
        for (int i = first; i < std::min (buffer->getNumSamples(), first + (int) (0.4 * rate)); ++i)
        {
            const double t = (i - first) / rate;
            const double env = std::min (1.0, t / 0.002) * std::exp (-t / decay);
            double v = 0.0;
            for (const auto& [hz, phase] : partials)
                v += std::sin (6.283185307 * hz * t + phase);
            // Partials with random phases add up in power, so dividing by the root of their count
            // (about 6.3 for 40) keeps a snare or hat about as loud as the kick's single sine.
            const auto s = (float) (0.5 * env * v / std::sqrt ((double) partials.size()));
            // Added and not set, so hits that overlap are mixed, such as the kick and hat both at
            // 2.0 s.
            for (int c = 0; c < channels; ++c)
                buffer->addSample (c, i, s);
        }
    }
    return buffer;
}

ConversionRequest requestFor (std::shared_ptr<juce::AudioBuffer<float>> audio, double rate)
{
    ConversionRequest q;
    q.audio = audio;
    q.sampleRate = rate;
    q.numSamples = audio->getNumSamples();
    q.settings = peakPickSettingsForPreset (1);
    return q;
}

// Keeps the order of the input, so with hits sorted by time index 0 is the earliest of its class.
std::vector<DrumHit> hitsOfClass (const std::vector<DrumHit>& hits, int c)
{
    std::vector<DrumHit> out;
    for (const auto& h : hits)
        if (h.drumClass == c)
            out.push_back (h);
    return out;
}
} // namespace

TEST (DrumTranscription, HitsComeOutInTheirClassesAtTheirTimes)
{
    // The kick and hat at 2.0 s check that two classes can fire in the same moment.
    const std::vector<std::pair<Drum, double>> take{{Drum::kick, 0.5}, {Drum::snare, 1.0}, {Drum::hat, 1.5},
                                                    {Drum::kick, 2.0}, {Drum::hat, 2.0},  {Drum::snare, 2.5}};
    for (double rate : {44100.0, 48000.0})
    {
        auto audio = drumTake (take, 3.0, rate, 2);
        std::vector<double> progress;
        // The conversion reports its progress through the first callback and asks the second
        // whether to stop; here the answer is always no.
        const auto result = convertAudioToDrums (requestFor (audio, rate), [&] (double p) { progress.push_back (p); },
                                                 [] { return false; });
        ASSERT_TRUE (result.succeeded) << result.errorMessage;
        std::ostringstream found;
        for (const auto& h : result.hits)
            found << h.drumClass << "@" << h.timeSeconds << " ";
        // Prints what was found, as class@time, with any failure below.
        SCOPED_TRACE (found.str());
        const auto kicks = hitsOfClass (result.hits, 0), snares = hitsOfClass (result.hits, 1),
                   hats = hitsOfClass (result.hits, 3);
        // These have to be ASSERTs: with fewer hits the indexing below would read past the end.
        ASSERT_EQ (kicks.size(), 2u) << "rate " << rate;
        ASSERT_EQ (snares.size(), 2u) << "rate " << rate;
        ASSERT_EQ (hats.size(), 2u) << "rate " << rate;
        // 0.03 s is three frames at 100 frames a second.
        EXPECT_NEAR (kicks[0].timeSeconds, 0.5, 0.03);
        EXPECT_NEAR (kicks[1].timeSeconds, 2.0, 0.03);
        EXPECT_NEAR (snares[0].timeSeconds, 1.0, 0.03);
        EXPECT_NEAR (snares[1].timeSeconds, 2.5, 0.03);
        EXPECT_NEAR (hats[0].timeSeconds, 1.5, 0.03);
        EXPECT_NEAR (hats[1].timeSeconds, 2.0, 0.03);
        for (const auto& h : result.hits)
        {
            EXPECT_GE (h.velocity, 0.0f);
            EXPECT_LE (h.velocity, 1.0f);
            EXPECT_GE (h.probability, 0.5f);
        }
        // Equal times are allowed, because hits of different classes can share a frame.
        for (size_t i = 1; i < result.hits.size(); ++i)
            EXPECT_LE (result.hits[i - 1].timeSeconds, result.hits[i].timeSeconds);
        ASSERT_GE (progress.size(), 4u);
        EXPECT_DOUBLE_EQ (progress.front(), 0.15);
        EXPECT_DOUBLE_EQ (progress.back(), 1.0);
    }
}

TEST (DrumTranscription, CancelAtAnyCheckEndsAsCancelled)
{
    auto audio = drumTake ({{Drum::kick, 0.2}}, 1.0, 44100.0, 1);
    // 0.0 cancels at the very first check, as last starts at 0.0. 0.15 cancels after the first
    // progress report, and 0.45 at the first check after a report of at least that much.
    for (double cancelFrom : {0.0, 0.15, 0.45})
    {
        double last = 0.0;
        const auto result = convertAudioToDrums (requestFor (audio, 44100.0), [&] (double p) { last = p; },
                                                 [&] { return last >= cancelFrom; });
        EXPECT_TRUE (result.cancelled) << cancelFrom;
        EXPECT_FALSE (result.succeeded);
        // A cancel is not an error, so there is no message, and no hits found so far are handed
        // out.
        EXPECT_TRUE (result.errorMessage.isEmpty());
        EXPECT_TRUE (result.hits.empty());
    }
}

TEST (DrumTranscriptionModel, CancelStopsALongInferenceQuickly)
{
    TranscriptionTest::ModelFile file ("drum_slow.onnx");
    DrumTranscriptionModel model (file.model());
    juce::String error;
    // The session is created before the clock starts, so loading the model does not count towards
    // the time limit.
    ASSERT_TRUE (model.create (error)) << error;
    // Long enough that the run is still going when the cancel comes, on a fast machine too.
    const int frames = 30000;
    std::vector<float> spectrogram ((size_t) frames * 250, -40.0f);
    DrumActivations activations;
    // Written by the canceller thread while the cancel callback reads it, hence atomic.
    std::atomic<bool> stop{false};
    std::thread canceller ([&] {
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        stop = true;
    });
    const auto started = std::chrono::steady_clock::now();
    const bool ran = model.run (spectrogram, frames, activations, [&] { return stop.load(); }, error);
    const auto took = std::chrono::steady_clock::now() - started;
    // Must come before the end of the scope: destroying a thread that is still joinable ends the
    // program.
    canceller.join();
    // A run that finished before the 300 ms were up would return true and fail here, so the test
    // cannot pass without a real cancel.
    EXPECT_FALSE (ran);
    EXPECT_TRUE (error.isEmpty()) << error;
    // The limit includes the 300 ms wait, which leaves about 1.2 s for the run to notice the
    // cancel and return.
    EXPECT_LT (std::chrono::duration_cast<std::chrono::milliseconds> (took).count(), 1500);
    EXPECT_EQ (activations.frames, 0);
}

TEST (DrumTranscriptionModel, VariantsAreTakenOrRefusedClearly)
{
    const int frames = 120;
    const std::vector<float> spectrogram ((size_t) frames * 250, -30.0f);
    {
        // A length input receives the frame count (this variant echoes it as velocity).
        TranscriptionTest::ModelFile file ("drum_length_input.onnx");
        DrumTranscriptionModel model (file.model());
        juce::String error;
        DrumActivations a;
        // There is no create() call before this: run() has to work on a fresh model, and with an
        // empty cancel callback.
        ASSERT_TRUE (model.run (spectrogram, frames, a, {}, error)) << error;
        EXPECT_EQ (model.tensorNames()[1], "length:0");
        ASSERT_EQ (a.velocities.size(), (size_t) frames * 8);
        EXPECT_FLOAT_EQ (a.velocities[0], (float) frames);
        EXPECT_DOUBLE_EQ (a.framesPerSecond, 100.0);
    }
    // The messages are compared in full, so a change of wording has to be made here too. The last
    // one expects 120 frames x 8 classes = 960 values and gets half of them.
    const struct
    {
        const char* file;
        const char* error;
    } refused[] = {
        {"drum_three_outputs.onnx",
         "The E-GMD drum model has an unexpected signature (1 inputs, 3 outputs). See the log for tensor details."},
        {"drum_unknown_names.onnx", "The E-GMD drum model tensor names are not recognised."},
        {"drum_short_outputs.onnx",
         "E-GMD drum transcription failed: the model's output drum_onsets:0 holds 480 values where 960 were expected"},
    };
    for (const auto& c : refused)
    {
        TranscriptionTest::ModelFile file (c.file);
        DrumTranscriptionModel model (file.model());
        juce::String error;
        DrumActivations a;
        EXPECT_FALSE (model.run (spectrogram, frames, a, {}, error));
        EXPECT_EQ (error, juce::String (c.error)) << c.file;
        EXPECT_TRUE (a.onsets.empty());
    }
    {
        DrumTranscriptionModel model;
        juce::String error;
        DrumActivations a;
        // One frame needs exactly 250 values, so 251 are refused; so is a spectrogram of no frames
        // below.
        EXPECT_FALSE (model.run (std::vector<float> (251, 0.0f), 1, a, {}, error));
        EXPECT_EQ (error, "The drum model received an invalid spectrogram.");
        EXPECT_FALSE (model.run ({}, 0, a, {}, error));
        // The fake runtime reports version 1.12.0, and create() must refuse it by version even
        // though the model itself is the embedded one.
        const auto old = Platform::openOnnxRuntime (juce::File (mlTestFakeRuntime()));
        DrumTranscriptionModel tooOld (Transcription::embeddedDrumModel(), old);
        EXPECT_FALSE (tooOld.create (error));
        EXPECT_TRUE (error.startsWith ("ONNX Runtime version mismatch: loaded 1.12.0")) << error;
    }
}

TEST (DrumTranscription, SpectrogramFramesAndPreparedAudio)
{
    // The frame count is 1 + samples / 441, rounded down: 440 samples give one frame, 441 give
    // two, and a single sample still gives one.
    EXPECT_EQ (computeLogMelSpectrogram (std::vector<float> (440, 0.1f), {}).size(), 250u);
    EXPECT_EQ (computeLogMelSpectrogram (std::vector<float> (441, 0.1f), {}).size(), 500u);
    EXPECT_EQ (computeLogMelSpectrogram (std::vector<float> (1, 0.3f), {}).size(), 250u);
    juce::AudioBuffer<float> buffer (2, 48000);
    buffer.clear();
    // One second at 48 kHz becomes one second at 44.1 kHz.
    EXPECT_EQ (prepareMonoAudio (buffer, 48000.0, 0, 48000).size(), 44100u);
    // A rate within half a hertz of 44100 leaves the sample count as it is.
    EXPECT_EQ (prepareMonoAudio (buffer, 44100.5, 0, 48000).size(), 48000u);
    // Only 48000 - 47000 = 1000 samples remain after the start, so the requested length is cut to
    // that.
    EXPECT_EQ (prepareMonoAudio (buffer, 44100.0, 47000, 5000).size(), 1000u);
    EXPECT_TRUE (prepareMonoAudio (buffer, 44100.0, 0, 0).empty());
}

TEST (DrumTranscription, PeakPicking)
{
    // Puts one column of onset values into the given class, leaves the other seven silent, and
    // returns the frames of the picked hits. A time of 0.05 s comes back as frame 5.
    const auto pick = [] (std::vector<float> column, int drumClass)
    {
        DrumActivations a;
        a.frames = (int) column.size();
        a.onsets.assign (column.size() * 8, 0.0f);
        a.velocities.assign (column.size() * 8, 0.25f);
        // Values are stored frame by frame: class 6 of frame 5 is at 5 * 8 + 6 = 46.
        for (size_t k = 0; k < column.size(); ++k)
            a.onsets[k * 8 + (size_t) drumClass] = column[k];
        std::vector<int> frames;
        for (const auto& h : pickDrumHits (a, peakPickSettingsForPreset (1)))
            frames.push_back ((int) std::lround (h.timeSeconds * 100.0));
        return frames;
    };
    // Class 6 joins peaks up to 8 frames apart: 5 and 13 give one hit, 5 and 14 give two.
    std::vector<float> gap8 (30, 0.0f), gap9 (30, 0.0f);
    gap8[5] = gap8[13] = 0.9f;
    gap9[5] = gap9[14] = 0.9f;
    const struct
    {
        const char* name;
        std::vector<float> column;
        int drumClass;
        std::vector<int> frames;
    } cases[] = {
        {"plateau gives its first frame", {0.0f, 0.7f, 0.7f, 0.0f}, 0, {1}},
        {"first frame at least the second", {0.8f, 0.8f, 0.0f}, 0, {0}},
        {"below the threshold", {0.0f, 0.45f, 0.0f}, 0, {}},
        {"class 6 gap 8: one hit", gap8, 6, {5}},
        {"class 6 gap 9 apart: two", gap9, 6, {5, 14}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (pick (c.column, c.drumClass), c.frames) << c.name;

    // 4 frames need 4 x 8 = 32 values. With 31 onsets the whole input is refused, although each
    // value is a full 1.0.
    DrumActivations mismatched;
    mismatched.frames = 4;
    mismatched.onsets.assign (31, 1.0f);
    mismatched.velocities.assign (32, 1.0f);
    EXPECT_TRUE (pickDrumHits (mismatched, {}).empty());

    EXPECT_FLOAT_EQ (peakPickSettingsForPreset (0).thresholds[3], 0.65f);
    EXPECT_FLOAT_EQ (peakPickSettingsForPreset (2).thresholds[3], 0.35f);
    // An unknown preset number falls back to a threshold of 0.5, between the strict preset 0 and
    // the loose preset 2.
    EXPECT_FLOAT_EQ (peakPickSettingsForPreset (7).thresholds[3], 0.5f);
}

TEST (DrumTranscription, HitsBecomeClipNotes)
{
    TempoMap tempo (120.0);
    const double clipStart = 4.0, clipLength = 3.0; // beats; two a second
    // Each hit is time in seconds, class, velocity and probability. Times count from the clip's
    // start, so 0.75 s lands on beat 1.5 of the clip, not on 5.5.
    const std::vector<DrumHit> hits{{0.0, 0, 0.0f, 1.0f}, {0.75, 1, 1.0f, 1.0f}, {1.5, 7, 0.5f, 1.0f},
                                    {1.6, 6, 0.5f, 1.0f}};
    const auto notes = hitsToClipNotes (hits, tempo, clipStart, clipLength, &generalMidiNoteForClass);
    ASSERT_EQ (notes.size(), 3); // 1.5 s is exactly the clip's end, 1.6 s is past it
    EXPECT_EQ ((int) notes[0]["note"], 36);
    // Velocity 0 becomes 1, since a MIDI note-on with velocity 0 means note off.
    EXPECT_EQ ((int) notes[0]["velocity"], 1);
    EXPECT_EQ ((int) notes[1]["velocity"], 127);
    EXPECT_NEAR ((double) notes[1]["start"], 1.5, 1e-9);
    EXPECT_EQ ((int) notes[2]["note"], 75);
    EXPECT_EQ ((int) notes[2]["velocity"], 64); // 1 + round (63)
    EXPECT_DOUBLE_EQ ((double) notes[2]["duration"], 0.03125);

    // Classes outside 0 to 7 get the same note as class 0 in each of the three maps.
    const struct
    {
        int drumClass, analog, salamander, general;
    } table[] = {{0, 36, 36, 36}, {2, 47, 45, 45}, {5, 51, 56, 56}, {7, 42, 37, 75}, {8, 36, 36, 36}, {-1, 36, 36, 36}};
    for (const auto& row : table)
    {
        EXPECT_EQ (analogDrumsNoteForClass (row.drumClass), row.analog);
        EXPECT_EQ (salamanderNoteForClass (row.drumClass), row.salamander);
        EXPECT_EQ (generalMidiNoteForClass (row.drumClass), row.general);
    }
}
