/*
 * Feeds synthesised sine tones with known pitches and times through the audio-to-MIDI conversion
 * and compares the notes that come back. Tones become a buffer, requestFor wraps it in a request,
 * and convertAudioToNotes returns notes, success and cancel flags and an error text. Further tests
 * drive the steps beneath it directly: prepareMonoAudio for mixing and resampling, and
 * BasicPitchModel with ONNX libraries and model files that must be accepted or refused with a
 * known message.
 */
#include "TranscriptionTestSupport.h"

#include "ml/transcription/BasicPitchModel.h"
#include "ml/transcription/NoteTranscription.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

using namespace Virodad;
using namespace Virodad::AudioToMidi;
using TranscriptionTest::Tone;

namespace
{
struct Found
{
    int pitch;
    double start, end;
};

// Selects by start time alone, with from included and to excluded. In the range 1.3 to 1.6 a note
// starting at 1.40 is kept, while a piece of it resumed at 1.649 is not.
std::vector<Found> notesBetween (const std::vector<NoteEvent>& notes, double from, double to)
{
    std::vector<Found> out;
    for (const auto& n : notes)
        if (n.startSeconds >= from && n.startSeconds < to)
            out.push_back ({n.pitch, n.startSeconds, n.endSeconds});
    return out;
}

// Covers the whole buffer; a test that wants a stretch overwrites startSample and numSamples
// afterwards. The audio pointer is dereferenced for its length, so it must not be null.
ConversionRequest requestFor (std::shared_ptr<juce::AudioBuffer<float>> audio, double rate, int preset = 0)
{
    ConversionRequest q;
    q.audio = audio;
    q.sampleRate = rate;
    q.startSample = 0;
    q.numSamples = audio->getNumSamples();
    q.settings = decodeSettingsForPreset (preset, true);
    return q;
}
} // namespace

// Chords in 44.1 kHz stereo, the second across the first window seam
// (1.649 s of kept frames) and the third across the second (3.298 s).
TEST (NoteTranscription, ChordsComeOutAsTheirPitchesAcrossWindowSeams)
{
    const std::vector<Tone> score{{60, 0.30, 1.20}, {64, 0.30, 1.20}, {67, 0.30, 1.20},
                                  {57, 1.40, 2.10}, {61, 1.40, 2.10}, {64, 1.40, 2.10},
                                  {62, 2.80, 3.90}, {65, 2.80, 3.90}, {69, 2.80, 3.90}};
    auto audio = TranscriptionTest::tones (score, 4.5, 44100.0, 2);
    std::vector<double> progress;
    const auto result = convertAudioToNotes (requestFor (audio, 44100.0), [&] (double p) { progress.push_back (p); },
                                             [] { return false; });
    ASSERT_TRUE (result.succeeded) << result.errorMessage;
    EXPECT_FALSE (result.cancelled);
    ASSERT_FALSE (progress.empty());
    EXPECT_DOUBLE_EQ (progress.back(), 1.0);
    // 99225 + 40003 is 139228, and divided by 36164 that is 3.85: three windows, with one progress
    // call for each.
    EXPECT_EQ (progress.size(), 3u); // (4.5 s * 22050 + 40003) div 36164 windows

    const struct
    {
        double from, to;
        std::set<int> pitches;
        double end;
    } chords[] = {{0.2, 0.5, {60, 64, 67}, 1.20}, {1.3, 1.6, {57, 61, 64}, 2.10}, {2.7, 3.0, {62, 65, 69}, 3.90}};
    for (const auto& chord : chords)
    {
        const auto found = notesBetween (result.notes, chord.from, chord.to);
        std::set<int> pitches;
        for (const auto& f : found)
        {
            pitches.insert (f.pitch);
            EXPECT_NEAR (f.end, chord.end, 0.15) << "pitch " << f.pitch;
        }
        // The set drops repeats, so it shows which pitches are there but not how often. The count
        // after it catches a pitch reported twice, and the total of nine at the end catches pieces
        // that start outside the three ranges.
        EXPECT_EQ (pitches, chord.pitches) << "chord from " << chord.from;
        EXPECT_EQ (found.size(), chord.pitches.size()) << "a seam split a note of the chord from " << chord.from;
    }
    EXPECT_EQ (result.notes.size(), 9u);
}

TEST (NoteTranscription, SineOfA4IsNote69AtEveryRateAndOffset)
{
    // 22050 needs no rate change, 44100 and 48000 are reduced, and 16000 lies below the model's
    // rate and has to be raised. The empty callbacks further down mean the conversion must also
    // run without them.
    const struct
    {
        double rate;
        int channels, start;
    } cases[] = {{22050.0, 1, 0}, {44100.0, 2, 0}, {48000.0, 1, 24000}, {16000.0, 3, 0}};
    for (const auto& c : cases)
    {
        auto audio = TranscriptionTest::tones ({{69, 1.0, 2.0}}, 3.0, c.rate, c.channels);
        auto q = requestFor (audio, c.rate);
        q.startSample = c.start;
        q.numSamples = audio->getNumSamples() - c.start;
        const auto result = convertAudioToNotes (q, {}, {});
        ASSERT_TRUE (result.succeeded) << result.errorMessage;
        ASSERT_EQ (result.notes.size(), 1u) << "rate " << c.rate;
        EXPECT_EQ (result.notes[0].pitch, 69);
        // Note times count from the start of the stretch, not of the buffer. At 48000 Hz a start
        // of 24000 is 0.5 s, so the tone at 1.0 s is expected at 0.5 s.
        const double offset = c.start / c.rate;
        EXPECT_NEAR (result.notes[0].startSeconds, 1.0 - offset, 0.05) << "rate " << c.rate;
        EXPECT_GT (result.notes[0].velocity, 64);
    }
}

TEST (NoteTranscription, CancelEndsAsCancelledWithoutText)
{
    auto audio = TranscriptionTest::tones ({{60, 0.2, 7.0}}, 8.0, 22050.0, 1);
    {
        int windows = 0;
        const auto result = convertAudioToNotes (requestFor (audio, 22050.0), [&] (double) { ++windows; },
                                                 [] { return true; });
        EXPECT_TRUE (result.cancelled);
        EXPECT_FALSE (result.succeeded);
        EXPECT_TRUE (result.errorMessage.isEmpty());
        EXPECT_EQ (windows, 0);
    }
    {
        // The count must still be two at the end, so the cancel request is looked at before
        // another window is reported. By the window formula above, 8 s gives 216403 div 36164, or
        // 5 windows, so work is left when the cancel arrives. Notes from the finished windows are
        // not handed out.
        std::atomic<int> windows{0};
        const auto result = convertAudioToNotes (requestFor (audio, 22050.0), [&] (double) { ++windows; },
                                                 [&] { return windows.load() >= 2; });
        EXPECT_TRUE (result.cancelled);
        EXPECT_TRUE (result.errorMessage.isEmpty());
        EXPECT_TRUE (result.notes.empty());
        EXPECT_EQ (windows.load(), 2);
    }
}

TEST (NoteTranscription, RefusesClipsWithoutEnoughAudio)
{
    const auto one = std::make_shared<juce::AudioBuffer<float>> (1, 1);
    one->clear();
    // In order: no buffer at all, a count of zero, a start past the one-sample buffer, and one
    // real sample. The first three leave nothing to read and share a message; the last has audio,
    // but too little of it.
    const struct
    {
        std::shared_ptr<juce::AudioBuffer<float>> audio;
        int start, count;
        const char* message;
    } cases[] = {{nullptr, 0, 100, "This clip has no audio to transcribe."},
                 {one, 0, 0, "This clip has no audio to transcribe."},
                 {one, 5, 10, "This clip has no audio to transcribe."},
                 {one, 0, 1, "The clip is too short to transcribe."}};
    for (const auto& c : cases)
    {
        ConversionRequest q;
        q.audio = c.audio;
        q.sampleRate = 22050.0;
        q.startSample = c.start;
        q.numSamples = c.count;
        const auto result = convertAudioToNotes (q, {}, {});
        EXPECT_FALSE (result.succeeded);
        EXPECT_FALSE (result.cancelled);
        EXPECT_EQ (result.errorMessage, juce::String (c.message));
    }
}

TEST (NoteTranscription, PreparedAudioKeepsTheStretchAndTheRate)
{
    juce::AudioBuffer<float> stereo (2, 44100);
    stereo.clear();
    stereo.setSample (0, 100, 1.0f);
    stereo.setSample (1, 100, 0.5f);
    EXPECT_EQ (prepareMonoAudio (stereo, 0, 44100, 44100.0).size(), 22050u);
    EXPECT_EQ (prepareMonoAudio (stereo, 40000, 10000, 44100.0).size(), 2050u); // cut at the buffer's end
    // At the model's own rate positions carry over exactly: buffer sample 100 sits at index 50 of
    // a stretch starting at 50. Its value is the mean of the two channels, (1.0 + 0.5) / 2 = 0.75.
    const auto same = prepareMonoAudio (stereo, 50, 100, 22050.0);
    ASSERT_EQ (same.size(), 100u);
    EXPECT_FLOAT_EQ (same[50], 0.75f);
    EXPECT_TRUE (prepareMonoAudio (stereo, 44100, 10, 44100.0).empty());
    // The length is the count over the rate ratio, rounded down.
    EXPECT_EQ (prepareMonoAudio (stereo, 0, 44100, 48000.0).size(),
               (size_t) std::floor (44100.0 / (48000.0 / 22050.0)));
    juce::AudioBuffer<float> second (1, 48000);
    second.clear();
    // One full second, yet not 22050 samples: 48000 / 22050 has no exact binary value, so the
    // quotient lands just below 22050 and rounding down leaves 22049.
    EXPECT_EQ (prepareMonoAudio (second, 0, 48000, 48000.0).size(), 22049u);
}

TEST (NoteTranscriptionModel, RuntimeMissingOrTooOldFailsWithItsMessage)
{
    // Opening a library that does not exist still returns a value; the failure surfaces when the
    // model built on it is created. The bracketed middle of the message is left open.
    const auto missing = Platform::openOnnxRuntime (juce::File ("/nonexistent/libonnxruntime.so"));
    BasicPitchModel withoutLibrary (Transcription::embeddedNoteModel(), missing);
    juce::String error;
    EXPECT_FALSE (withoutLibrary.create (error));
    EXPECT_TRUE (error.startsWith ("ONNX Runtime could not be loaded (")) << error;
    EXPECT_TRUE (error.endsWith ("Audio-to-MIDI conversion needs libonnxruntime.so.")) << error;

    const auto old = Platform::openOnnxRuntime (juce::File (mlTestFakeRuntime()));
    EXPECT_EQ (old.version, "1.12.0");
    BasicPitchModel withOldLibrary (Transcription::embeddedNoteModel(), old);
    error.clear();
    EXPECT_FALSE (withOldLibrary.create (error));
    EXPECT_EQ (error, "ONNX Runtime version mismatch: loaded 1.12.0 but this build requires "
                          + Platform::requiredOnnxRuntimeVersion()
                          + " or newer (a stale libonnxruntime.so is likely shadowing the bundled one).");
    EXPECT_FALSE (withOldLibrary.isInitialised());

    const auto foreign = Platform::openOnnxRuntime (juce::File ("/lib/x86_64-linux-gnu/libm.so.6"));
    EXPECT_EQ (foreign.api, nullptr);
    EXPECT_TRUE (foreign.error.contains ("has no OrtGetApiBase entry point")) << foreign.error;

    const auto& real = Platform::onnxRuntime();
    ASSERT_NE (real.api, nullptr) << real.error;
    EXPECT_TRUE (real.version.startsWith ("1."));
}

TEST (NoteTranscriptionModel, EmbeddedModelLoadsOnceWithItsNames)
{
    EXPECT_GT (EmbeddedModels::basic_pitch_nmp_onnxSize, 200000);
    BasicPitchModel model;
    juce::String error;
    ASSERT_TRUE (model.create (error)) << error;
    ASSERT_TRUE (model.create (error));
    const auto names = model.tensorNames();
    EXPECT_EQ (names[0], "serving_default_input_2:0");
    EXPECT_EQ (names[1], "StatefulPartitionedCall:0");
    EXPECT_EQ (names[2], "StatefulPartitionedCall:1");
    EXPECT_EQ (names[3], "StatefulPartitionedCall:2");
}

TEST (NoteTranscriptionModel, VariantsAreTakenOrRefusedClearly)
{
    const std::vector<float> a4 = [] {
        auto b = TranscriptionTest::tones ({{69, 0.5, 1.5}}, 2.0, 22050.0, 1);
        return std::vector<float> (b->getReadPointer (0), b->getReadPointer (0) + b->getNumSamples());
    }();
    {
        // ModelBytes is just a pointer and a size into the file's memory block. With the file
        // declared before the model, the block is released after the model is destroyed.
        TranscriptionTest::ModelFile file ("note_two_outputs.onnx");
        BasicPitchModel model (file.model());
        juce::String error;
        EXPECT_FALSE (model.create (error));
        EXPECT_EQ (error, "The Basic Pitch model has an unexpected signature (1 inputs, 2 outputs).");
    }
    {
        // Other names: taken in declaration order, still a working model.
        TranscriptionTest::ModelFile file ("note_other_names.onnx");
        BasicPitchModel model (file.model());
        juce::String error;
        ASSERT_TRUE (model.create (error)) << error;
        EXPECT_EQ (model.tensorNames()[1], "contour_out");
        EXPECT_EQ (model.tensorNames()[2], "note_out");
        EXPECT_EQ (model.tensorNames()[3], "onset_out");
        ModelOutput out;
        ASSERT_TRUE (model.run (a4, out, {}, {}, error)) << error;
        const auto notes = decodeNotes (out, decodeSettingsForPreset (0, false));
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_EQ (notes[0].pitch, 69);
    }
    {
        // Outputs shorter than the contract: refused before anything is copied.
        TranscriptionTest::ModelFile file ("note_short_outputs.onnx");
        BasicPitchModel model (file.model());
        juce::String error;
        ModelOutput out;
        // No create call comes first, so run has to set the model up itself before it can get as
        // far as checking the output sizes.
        EXPECT_FALSE (model.run (a4, out, {}, {}, error));
        EXPECT_EQ (error, "Transcription failed: the model's output StatefulPartitionedCall:1 holds 8800 values where "
                          "15136 were expected");
    }
    {
        const char junk[] = "not a model";
        BasicPitchModel model (Transcription::ModelBytes{junk, sizeof (junk)});
        juce::String error;
        EXPECT_FALSE (model.create (error));
        EXPECT_TRUE (error.startsWith ("Could not initialise the Basic Pitch model: ")) << error;
    }
}
