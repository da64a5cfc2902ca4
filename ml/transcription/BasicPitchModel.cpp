/*
 * Runs a note model over a signal of any length by cutting it into overlapping fixed-size windows
 * and joining the middle frames of each result. create opens the session and settles which tensor
 * name means what; run calls it when needed, so a caller may go straight to run. Both report
 * failure through a false return and an error text, while a cancelled run returns false with the
 * text empty. The session, its names and the initialised flag are kept between runs.
 */
#include "ml/transcription/BasicPitchModel.h"

#include "Common/AppLog.h"
#include "ml/transcription/TranscriptionSession.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Virodad
{
using Transcription::checkedOutputData;
using Transcription::OrtValueHolder;
using Transcription::throwIfFailed;

// Opens nothing yet, so a null API table is still acceptable here; create tests for it. The
// runtime is held by reference and has to outlive this object.
BasicPitchModel::BasicPitchModel (Transcription::ModelBytes model, const Platform::OnnxRuntimeLibrary& rt)
    : modelBytes (model), runtime (rt), session (std::make_unique<Transcription::TranscriptionSession> (rt.api))
{
}

// Defined here because the header only forward-declares TranscriptionSession, and unique_ptr needs
// the complete type to delete it.
BasicPitchModel::~BasicPitchModel() = default;

std::array<std::string, 4> BasicPitchModel::tensorNames() const
{
    return session->names;
}

// Once it has succeeded, later calls return true at once. After a failure the flag stays false, so
// the next call tries again from the start.
bool BasicPitchModel::create (juce::String& error)
{
    if (initialised)
        return true;
    // The runtime is checked before anything is made: a missing library or one
    // older than this build's API table has no session to make.
    if (runtime.api == nullptr)
    {
        error = runtime.error;
        return false;
    }
    try
    {
        auto& s = *session;
        s.open ("basicpitch", modelBytes);
        const int inputs = s.inputCount(), outputs = s.outputCount();
        if (inputs != 1 || outputs != 3)
        {
            error = "The Basic Pitch model has an unexpected signature (" + juce::String (inputs) + " inputs, "
                    + juce::String (outputs) + " outputs).";
            return false;
        }
        // Slot 0 is the input, and slots 1 to 3 are contour, note and onset. run picks its outputs
        // by these slots, so a change of order here must be made there too.
        s.names[0] = s.inputName (0);
        const std::array<std::string, 3> declared{s.outputName (0), s.outputName (1), s.outputName (2)};
        const auto has = [&] (const char* n) { return std::find (declared.begin(), declared.end(), n) != declared.end(); };
        // The names are looked up rather than taken by position, so a model that declares the same
        // three outputs in another order still maps correctly. All three must be present;
        // otherwise declaration order decides.
        if (has ("StatefulPartitionedCall:0") && has ("StatefulPartitionedCall:1") && has ("StatefulPartitionedCall:2"))
        {
            s.names[1] = "StatefulPartitionedCall:0";
            s.names[2] = "StatefulPartitionedCall:1";
            s.names[3] = "StatefulPartitionedCall:2";
        }
        else
        {
            s.names[1] = declared[0];
            s.names[2] = declared[1];
            s.names[3] = declared[2];
            AppLog::write ("BasicPitchModel: unexpected output names, falling back to declaration order (contour="
                           + juce::String (declared[0]) + ", note=" + juce::String (declared[1])
                           + ", onset=" + juce::String (declared[2]) + ")");
        }
        initialised = true;
        return true;
    }
    catch (const std::exception& e)
    {
        error = "Could not initialise the Basic Pitch model: " + juce::String (e.what());
        session->releaseSession();
        return false;
    }
}

namespace
{
// The window buffer, 32-byte aligned so the runtime can read it in place.
struct AlignedWindow
{
    // Eight spare floats are 32 bytes, enough for the shift of at most 31 bytes that data() may
    // add.
    AlignedWindow() : storage (new float[BasicPitchModel::windowSamples + 8]) {}
    float* data()
    {
        auto address = reinterpret_cast<std::uintptr_t> (storage.get());
        // Rounds up to the next multiple of 32: an address ending in 0x10 becomes one ending in
        // 0x20, and one already aligned stays put.
        return reinterpret_cast<float*> ((address + 31) & ~std::uintptr_t (31));
    }
    std::unique_ptr<float[]> storage;
};

// Frees the memory description on every way out of run, exceptions included. A null info, left by
// a failed creation, is skipped.
struct MemoryInfoHolder
{
    const OrtApi* api = nullptr;
    OrtMemoryInfo* info = nullptr;
    ~MemoryInfoHolder()
    {
        if (info != nullptr)
            api->ReleaseMemoryInfo (info);
    }
};
} // namespace

bool BasicPitchModel::run (const std::vector<float>& x, AudioToMidi::ModelOutput& out,
                           const std::function<void (double)>& progress, const std::function<bool()>& cancel,
                           juce::String& error)
{
    if (! initialised && ! create (error))
        return false;
    const auto n = (std::int64_t) x.size();
    // This is (n + leadingPadding) / hopSamples rounded up, as 40003 = 3840 + 36164 - 1. One
    // second, 22050 samples, gives 62053 / 36164 = 1 window and 142 frames in total.
    const auto windows = (n + 40003) / hopSamples;
    const auto totalFrames = windows * keptFrames;
    // Frames that belong to the clip itself, without the tail of the last window: 22050 samples
    // give 86 of the 142. Up to 254 samples come out as 0 and are refused below.
    const auto frames = std::clamp ((std::int64_t) ((double) n / (double) hopSamples * (double) keptFrames),
                                    std::int64_t (0), totalFrames);
    if (n <= 0 || windows <= 0 || frames <= 0)
    {
        error = "The clip is too short to transcribe.";
        return false;
    }
    try
    {
        const OrtApi& api = *runtime.api;
        auto& s = *session;
        MemoryInfoHolder memory{&api};
        throwIfFailed (api, api.CreateCpuMemoryInfo (OrtArenaAllocator, OrtMemTypeDefault, &memory.info));

        // The silence in front fills roughly the 15 frames that are dropped from the start of each
        // window, so the clip's beginning lands in the kept part.
        std::vector<float> padded ((size_t) (leadingPadding + n), 0.0f);
        std::copy (x.begin(), x.end(), padded.begin() + leadingPadding);
        out.frames = (std::int32_t) totalFrames;
        out.note.assign ((size_t) totalFrames * 88, 0.0f);
        out.onset.assign ((size_t) totalFrames * 88, 0.0f);
        out.contour.assign ((size_t) totalFrames * 264, 0.0f);

        AlignedWindow window;
        float* buffer = window.data();
        const std::int64_t shape[] = {1, windowSamples, 1};
        const char* inputNames[] = {s.names[0].c_str()};
        // Asked for as note, onset, contour, which is not the slot order; results below follows
        // this array.
        const char* outputNames[] = {s.names[2].c_str(), s.names[3].c_str(), s.names[1].c_str()};
        for (std::int64_t w = 0; w < windows; ++w)
        {
            if (cancel && cancel())
            {
                error.clear();
                return false;
            }
            // Clears what the previous window left, so a short last window ends in silence. With
            // 22050 samples, 25890 are copied and 17954 stay zero.
            std::fill (buffer, buffer + windowSamples, 0.0f);
            const auto from = w * hopSamples;
            const auto count = std::min ((std::int64_t) padded.size() - from, (std::int64_t) windowSamples);
            if (count > 0)
                std::memcpy (buffer, padded.data() + from, (size_t) count * sizeof (float));

            OrtValueHolder input{&api};
            // The tensor uses the buffer in place without a copy, so the buffer must stay alive
            // and unchanged until Run returns.
            throwIfFailed (api, api.CreateTensorWithDataAsOrtValue (memory.info, buffer,
                                                                    windowSamples * sizeof (float), shape, 3,
                                                                    ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &input.value));
            // Null entries make the runtime allocate the outputs itself.
            OrtValue* results[3] = {nullptr, nullptr, nullptr};
            throwIfFailed (api, api.Run (s.session, nullptr, inputNames, &input.value, 1, outputNames, 3, results));
            OrtValueHolder note{&api, results[0]}, onset{&api, results[1]}, contour{&api, results[2]};
            const float* noteData = checkedOutputData (api, note.value, windowFrames * 88, s.names[2]);
            const float* onsetData = checkedOutputData (api, onset.value, windowFrames * 88, s.names[3]);
            const float* contourData = checkedOutputData (api, contour.value, windowFrames * 264, s.names[1]);
            for (int k = 0; k < keptFrames; ++k)
            {
                const auto target = w * keptFrames + k;
                if (target >= totalFrames)
                    break;
                // Frames 15 to 156 of 172 are kept. Neighbouring windows share 43844 - 36164 =
                // 7680 samples, so the dropped edge frames are covered by the window next door.
                const auto source = (size_t) (firstKeptFrame + k);
                std::copy_n (noteData + source * 88, 88, out.note.begin() + (std::ptrdiff_t) target * 88);
                std::copy_n (onsetData + source * 88, 88, out.onset.begin() + (std::ptrdiff_t) target * 88);
                std::copy_n (contourData + source * 264, 264, out.contour.begin() + (std::ptrdiff_t) target * 264);
            }
            if (progress)
                progress ((double) (w + 1) / (double) windows);
        }
        // The arrays were sized for whole windows; now they are cut to the clip's own length, and
        // the frame count must change with them.
        out.frames = (std::int32_t) frames;
        out.note.resize ((size_t) frames * 88);
        out.onset.resize ((size_t) frames * 88);
        out.contour.resize ((size_t) frames * 264);
        return true;
    }
    catch (const std::exception& e)
    {
        error = "Transcription failed: " + juce::String (e.what());
        return false;
    }
}
} // namespace Virodad
