/*
 * Compares the embedded note model with a reference run of the published graph, and checks that
 * the converter refuses an op it does not know. Each synthetic signal takes two paths: cut into
 * windows here and run through a Node script, whose output is cached on disk, and given whole to
 * BasicPitchModel, which returns stitched frames. The comparison maps each stitched frame back to
 * its window, so the padding, hop and kept-frame constants must mean the same on both paths.
 */
#include "Common/PythonChildProcess.h"
#include "ml/transcription/BasicPitchModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

// The embedded note model is converted from the published TensorFlow.js graph
// at build time; here it has to give what TensorFlow.js itself gives for the
// same windows, run through the program's own session and window schedule.

using namespace Virodad;

namespace
{
constexpr double rate = 22050.0;
constexpr double pi = juce::MathConstants<double>::pi;

double hzOf (double midi)
{
    // MIDI note 69 is 440 Hz and twelve semitones double it, so note 57 gives 220 Hz.
    return 440.0 * std::pow (2.0, (midi - 69.0) / 12.0);
}

std::vector<float> sineSweep (int n)
{
    // 100 Hz to 2 kHz, exponential, so every octave gets the same time.
    std::vector<float> x ((size_t) n);
    // k is chosen so that f0 * exp (k * length) is exactly f1.
    const double f0 = 100.0, f1 = 2000.0, length = n / rate, k = std::log (f1 / f0) / length;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        // The phase is the integral of the rising frequency f0 * exp (k * t). Multiplying the
        // momentary frequency by t instead would sweep too fast and end well above 2 kHz.
        x[(size_t) i] = (float) (0.3 * std::sin (2.0 * pi * f0 * (std::exp (k * t) - 1.0) / k));
    }
    return x;
}

std::vector<float> chord (int n)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        double v = 0.0;
        for (int m : {57, 61, 64})
            v += 0.15 * std::sin (2.0 * pi * hzOf (m) * t);
        // The 10 ms fade-in avoids a click at the start. Three sines of 0.15 stay within 0.45.
        x[(size_t) i] = (float) (v * std::min (1.0, t / 0.01));
    }
    return x;
}

std::vector<float> melody (int n)
{
    // Plucked tones with three harmonics, a new pitch every 0.3 s.
    const int pitches[] = {60, 62, 64, 65, 67, 65, 64, 62, 72, 71};
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        // At t = 0.75 s the step is 2 and local is 0.15 s, so the pitch is 64 and its envelope is
        // halfway through the note. The 60000 samples used below last about 2.7 s, enough to reach
        // all ten pitches.
        const int step = (int) (t / 0.3);
        const double local = t - step * 0.3;
        const double f = hzOf (pitches[step % 10]);
        const double env = std::min (1.0, local / 0.003) * std::exp (-local / 0.25);
        x[(size_t) i] = (float) (0.3 * env * (std::sin (2.0 * pi * f * t) + 0.5 * std::sin (4.0 * pi * f * t)
                                              + 0.25 * std::sin (6.0 * pi * f * t)));
    }
    return x;
}

// The model's input windows for a signal, cut the way the note transcription cuts them.
std::vector<float> windowsOf (const std::vector<float>& x, int count)
{
    std::vector<float> padded ((size_t) BasicPitchModel::leadingPadding, 0.0f);
    padded.insert (padded.end(), x.begin(), x.end());
    // Starts as silence, so the part of a window past the end of the signal stays zero.
    std::vector<float> all ((size_t) count * BasicPitchModel::windowSamples, 0.0f);
    for (int w = 0; w < count; ++w)
    {
        const size_t from = (size_t) w * BasicPitchModel::hopSamples;
        for (size_t i = 0; i < (size_t) BasicPitchModel::windowSamples && from + i < padded.size(); ++i)
            all[(size_t) w * BasicPitchModel::windowSamples + i] = padded[from + i];
    }
    return all;
}

juce::String cacheKey (const void* data, size_t size)
{
    uint64_t h = 1469598103934665603ull;
    // Hashes byte by byte in the FNV-1a manner, XOR and then multiply. The unsigned product wraps
    // at 64 bits, and because h carries over, the three inputs form one hash in a fixed order.
    auto mix = [&h] (const void* p, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            h = (h ^ static_cast<const uint8_t*> (p)[i]) * 1099511628211ull;
    };
    mix (data, size);
    juce::MemoryBlock model;
    // The graph and its weights are part of the key, so a changed model gets a new reference run
    // and not an old cached one. The Node script is not part of it.
    juce::File (VIRODAD_TEST_NOTE_GRAPH_MODEL).loadFileAsData (model);
    mix (model.getData(), model.getSize());
    juce::MemoryBlock shard;
    juce::File (VIRODAD_TEST_NOTE_GRAPH_MODEL).getSiblingFile ("group1-shard1of1.bin").loadFileAsData (shard);
    mix (shard.getData(), shard.getSize());
    return juce::String::toHexString ((juce::int64) h);
}

// The reference run of the published model on these windows (contour, note,
// onset per window), from the cache when the same inputs were run before.
std::vector<float> referenceOutputs (const std::vector<float>& windows)
{
    const auto bytes = windows.size() * sizeof (float);
    const juce::File cache (VIRODAD_TEST_REFERENCE_CACHE);
    cache.createDirectory();
    const auto key = cacheKey (windows.data(), bytes);
    const auto out = cache.getChildFile (key + ".out.f32");
    // An output file with this name counts as a finished run, and Node is not started.
    if (! out.existsAsFile())
    {
        const auto in = cache.getChildFile (key + ".in.f32");
        in.replaceWithData (windows.data(), bytes);
        const auto script = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/ml/transcription/reference/run_reference.js");
        juce::String output;
        int32_t code = -1;
        const bool started = PythonChildProcess::run (
            {VIRODAD_TEST_NODE, script.getFullPathName(), VIRODAD_TEST_NOTE_GRAPH_MODEL, in.getFullPathName(),
             out.getFullPathName()},
            output, code);
        // The input was only needed for the script, so it goes whether the run worked or not.
        in.deleteFile();
        if (! started || code != 0)
        {
            // ADD_FAILURE records the failure but does not leave the function. The empty result
            // then stops the test at the caller's size check.
            ADD_FAILURE() << "reference run failed (" << code << "): " << output;
            return {};
        }
    }
    juce::MemoryBlock data;
    out.loadFileAsData (data);
    std::vector<float> values (data.getSize() / sizeof (float));
    std::memcpy (values.data(), data.getData(), values.size() * sizeof (float));
    return values;
}

struct Worst
{
    float difference = 0.0f, peak = 0.0f;
};

// Compares one stitched output with the reference windows' kept frames.
Worst compare (const std::vector<float>& stitched, int frames, int bins, const std::vector<float>& reference,
               int offsetInWindow)
{
    // Each window holds its whole contour block, then note, then onset: 172 frames x 440 values =
    // 75680 floats.
    constexpr int perWindow = 172 * (264 + 88 + 88);
    Worst worst;
    for (int f = 0; f < frames; ++f)
    {
        // The stitched output holds only the kept frames of each window. Frame keptFrames is
        // therefore the first kept frame of window 1, found at firstKeptFrame within that window.
        const int w = f / BasicPitchModel::keptFrames;
        const int frame = BasicPitchModel::firstKeptFrame + f % BasicPitchModel::keptFrames;
        const float* ref = reference.data() + (size_t) w * perWindow + offsetInWindow + (size_t) frame * bins;
        for (int b = 0; b < bins; ++b)
        {
            worst.difference = std::max (worst.difference, std::abs (stitched[(size_t) (f * bins + b)] - ref[b]));
            // The peak comes from the reference, so it shows that the published model reacted to
            // the signal at all.
            worst.peak = std::max (worst.peak, ref[b]);
        }
    }
    return worst;
}
} // namespace

TEST (NoteModelConversion, TheEmbeddedModelGivesThePublishedModelsOutputs)
{
    struct Case
    {
        const char* name;
        std::vector<float> signal;
    } cases[] = {{"sine sweep", sineSweep (60000)}, {"three-sine chord", chord (30000)}, {"melody", melody (60000)}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int n = (int) c.signal.size();
        const int windows = (n + 40003) / BasicPitchModel::hopSamples;
        const auto reference = referenceOutputs (windowsOf (c.signal, windows));
        // Must hold before compare() runs, which indexes the reference without checking bounds.
        ASSERT_EQ (reference.size(), (size_t) windows * 172 * (264 + 88 + 88));

        BasicPitchModel model;
        AudioToMidi::ModelOutput output;
        juce::String error;
        ASSERT_TRUE (model.run (c.signal, output, {}, {}, error)) << error;
        // With no frames the comparison loops would not run and every difference would be 0.
        ASSERT_GT (output.frames, 100);

        // The last argument is where the output's block starts in a window: contour at 0, note
        // after 172 x 264 = 45408 values, onset after 172 x 352 = 60544.
        const Worst contour = compare (output.contour, output.frames, 264, reference, 0);
        const Worst note = compare (output.note, output.frames, 88, reference, 172 * 264);
        const Worst onset = compare (output.onset, output.frames, 88, reference, 172 * (264 + 88));
        EXPECT_LE (contour.difference, 1e-4f);
        EXPECT_LE (note.difference, 1e-4f);
        EXPECT_LE (onset.difference, 1e-4f);
        // Printed on success too, so a slow drift towards the limit can be seen.
        std::cout << c.name << ": largest differences " << contour.difference << ", " << note.difference << ", " << onset.difference << "\n";
        // Outputs of no activity would match anything.
        EXPECT_GT (note.peak, 0.3f);
        EXPECT_GT (contour.peak, 0.2f);
        EXPECT_GT (onset.peak, 0.1f);
    }
}

TEST (NoteModelConversion, AnUnknownOpStopsTheConverterWithItsName)
{
    // createTempFile only picks an unused name; the directory is made by the next call.
    const auto dir = juce::File::createTempFile ("graph-model");
    dir.createDirectory();
    // The smallest graph that reaches the op check: one input, one Erf node and no weights.
    dir.getChildFile ("model.json").replaceWithText (R"({
  "format": "graph-model",
  "signature": {"outputs": {"y": {"name": "smooth:0"}}},
  "modelTopology": {"node": [
    {"name": "x", "op": "Placeholder", "attr": {"dtype": {"type": "DT_FLOAT"},
      "shape": {"shape": {"dim": [{"size": "-1"}, {"size": "4"}]}}}},
    {"name": "smooth", "op": "Erf", "input": ["x"]}
  ]},
  "weightsManifest": []
})");
    const auto out = dir.getChildFile ("out.onnx");
    const auto converter = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("resources/scripts/convert_graph_model.py");
    juce::String output;
    int32_t code = -1;
    // Only shows that the converter could be started. Its refusal is the exit code checked next.
    ASSERT_TRUE (PythonChildProcess::run ({VIRODAD_TEST_PYTHON, converter.getFullPathName(),
                                           dir.getChildFile ("model.json").getFullPathName(), out.getFullPathName()},
                                          output, code));
    EXPECT_EQ (code, 1);
    EXPECT_TRUE (output.contains ("unsupported op 'Erf' (node 'smooth')")) << output;
    // A refused graph must leave no output behind that a build could take for a model.
    EXPECT_FALSE (out.exists());
    dir.deleteRecursively();
}
