/*
 * Runs the drum model once over a whole spectrogram and copies its onset and velocity outputs into
 * the caller's activations. Opening the session is put off until create, which run calls itself,
 * so a missing runtime or a model of the wrong shape comes back as an error text. The tensor names
 * that create sorts into four fixed slots are what run later feeds and reads by. During the model
 * call a second thread polls the cancel query and can end the call early, and run reports that as
 * false without an error.
 */
#include "ml/transcription/DrumTranscriptionModel.h"

#include "Common/AppLog.h"
#include "ml/transcription/TranscriptionSession.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Virodad
{
using Transcription::checkedOutputData;
using Transcription::OrtValueHolder;
using Transcription::throwIfFailed;

// Only stores what create needs; nothing is loaded here, and rt.api may still be null. The runtime
// library is kept by reference and must outlive this object.
DrumTranscriptionModel::DrumTranscriptionModel (Transcription::ModelBytes model, const Platform::OnnxRuntimeLibrary& rt)
    : modelBytes (model), runtime (rt), session (std::make_unique<Transcription::TranscriptionSession> (rt.api))
{
}

// Defined here, where TranscriptionSession is a complete type: the header only forward-declares
// it, and unique_ptr cannot delete an incomplete type.
DrumTranscriptionModel::~DrumTranscriptionModel() = default;

std::array<std::string, 4> DrumTranscriptionModel::tensorNames() const
{
    return session->names;
}

namespace
{
juce::String describe (const char* kind, int index, const std::string& name,
                       const Transcription::TranscriptionSession::TensorSignature& sig)
{
    // Dimensions 1, 100 and 250 print as shape=[1,100,250].
    juce::StringArray dims;
    for (auto d : sig.dimensions)
        dims.add (juce::String (d));
    return juce::String ("DrumTranscriptionModel: ") + kind + "[" + juce::String (index) + "] name='"
           + juce::String (name) + "' type=" + juce::String (sig.elementType) + " shape=[" + dims.joinIntoString (",")
           + "]";
}
} // namespace

bool DrumTranscriptionModel::create (juce::String& error)
{
    // run calls create each time, so only the first success does the work. After a failure the
    // flag is still false and the next call tries again.
    if (initialised)
        return true;
    // No session is made over a missing library or one without this build's API table.
    if (runtime.api == nullptr)
    {
        error = runtime.error;
        return false;
    }
    try
    {
        auto& s = *session;
        s.open ("e-gmd-drums", modelBytes);
        const int inputs = s.inputCount(), outputs = s.outputCount();
        // The signature is logged before it is judged, because the error text below sends the
        // reader to the log for the tensor details.
        AppLog::write ("DrumTranscriptionModel: loaded E-GMD ONNX, inputs=" + juce::String (inputs)
                       + ", outputs=" + juce::String (outputs));
        std::vector<std::string> inputNames, outputNames;
        for (int j = 0; j < inputs; ++j)
        {
            inputNames.push_back (s.inputName (j));
            AppLog::write (describe ("input", j, inputNames.back(), s.inputSignature (j)));
        }
        for (int j = 0; j < outputs; ++j)
        {
            outputNames.push_back (s.outputName (j));
            AppLog::write (describe ("output", j, outputNames.back(), s.outputSignature (j)));
        }
        // run can feed one or two inputs and asks for exactly two outputs, so other counts stop
        // here.
        if (inputs < 1 || inputs > 2 || outputs != 2)
        {
            error = "The E-GMD drum model has an unexpected signature (" + juce::String (inputs) + " inputs, "
                    + juce::String (outputs) + " outputs). See the log for tensor details.";
            return false;
        }
        // Slots go by a piece of the name, not by position, so the model may list its tensors in
        // either order. Inputs named "mel" and "mel_length" would fill slots 0 and 1; slot 1 stays
        // empty when there is no length input, which run takes as a sign not to feed one.
        for (const auto& name : inputNames)
            (name.find ("length") != std::string::npos ? s.names[1] : s.names[0]) = name;
        for (const auto& name : outputNames)
            (name.find ("velocit") != std::string::npos ? s.names[3] : s.names[2]) = name;
        // Both outputs named alike leave one slot empty: not this model.
        if (s.names[0].empty() || s.names[2].empty() || s.names[3].empty())
        {
            error = "The E-GMD drum model tensor names are not recognised.";
            return false;
        }
        initialised = true;
        return true;
    }
    catch (const std::exception& e)
    {
        error = "Could not initialise the E-GMD drum model: " + juce::String (e.what());
        return false;
    }
}

namespace
{
// Polls the cancel query every 100 ms during one Run and terminates it on the
// first yes. Touches only the run options, its own flag and the query; the
// worker's destructor call (stop) joins it before the run options go.
class RunWatchdog
{
public:
    RunWatchdog (const OrtApi& a, OrtRunOptions* o, const std::function<bool()>& c) : api (a), options (o), cancel (c)
    {
        // Without a cancel query no thread starts, and stop has nothing to join.
        if (cancel)
            thread = std::thread ([this] { poll(); });
    }
    ~RunWatchdog() { stop(); }

    // May be called twice: run calls it right after the model call and the destructor calls it
    // again, when the thread is no longer joinable.
    void stop()
    {
        {
            // The flag is set under the mutex so that poll cannot miss it between testing done and
            // going to sleep.
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }

private:
    void poll()
    {
        std::unique_lock<std::mutex> lock (mutex);
        while (! done)
        {
            if (wake.wait_for (lock, std::chrono::milliseconds (100), [this] { return done; }))
                return;
            // Called on the watchdog thread with the mutex held, so stop waits for an answer in
            // progress. It does not overlap run's own calls of the query, which come before this
            // thread starts or after it is joined.
            if (cancel())
            {
                // The model call then returns early with a failed status. If setting the flag
                // itself fails, the call just runs to its end, and the cancel check after it still
                // drops the result.
                if (OrtStatus* st = api.RunOptionsSetTerminate (options))
                    api.ReleaseStatus (st);
                return;
            }
        }
    }

    const OrtApi& api;
    OrtRunOptions* options;
    const std::function<bool()>& cancel;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread thread;
};

// Frees the ONNX Runtime objects on each way out of run; a pointer still null was never created
// and is skipped.
struct RunResources
{
    const OrtApi* api = nullptr;
    OrtMemoryInfo* memory = nullptr;
    OrtRunOptions* options = nullptr;
    ~RunResources()
    {
        if (options != nullptr)
            api->ReleaseRunOptions (options);
        if (memory != nullptr)
            api->ReleaseMemoryInfo (memory);
    }
};
} // namespace

bool DrumTranscriptionModel::run (const std::vector<float>& spectrogram, int frames,
                                  DrumAudioToMidi::DrumActivations& activations, const std::function<bool()>& cancel,
                                  juce::String& error)
{
    if (! create (error))
        return false;
    // The size must be exactly 250 values per frame, so 100 frames need 25,000. The tensor below
    // is a bare view of this memory and a shorter vector would be read past its end.
    if (frames <= 0 || spectrogram.size() != (size_t) frames * melBands)
    {
        error = "The drum model received an invalid spectrogram.";
        return false;
    }
    if (cancel && cancel())
        return false;
    const OrtApi& api = *runtime.api;
    auto& s = *session;
    // Declared before the watchdog, so they outlive it on every path.
    RunResources res{&api};
    try
    {
        throwIfFailed (api, api.CreateCpuMemoryInfo (OrtArenaAllocator, OrtMemTypeDefault, &res.memory));
        OrtValueHolder spectrum{&api}, length{&api};
        // One batch of frames by bands, so the vector holds all 250 bands of frame 0, then those
        // of frame 1.
        const std::int64_t shape[] = {1, frames, melBands};
        throwIfFailed (api, api.CreateTensorWithDataAsOrtValue (res.memory, const_cast<float*> (spectrogram.data()),
                                                                spectrogram.size() * sizeof (float), shape, 3,
                                                                ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &spectrum.value));
        // The length tensor points at this local instead of copying it, so it must stay alive
        // until the model call is over.
        std::int32_t frameCount = frames;
        const std::int64_t lengthShape[] = {1};
        std::vector<const char*> inputNames{s.names[0].c_str()};
        std::vector<const OrtValue*> inputs{spectrum.value};
        if (! s.names[1].empty())
        {
            throwIfFailed (api, api.CreateTensorWithDataAsOrtValue (res.memory, &frameCount, sizeof (frameCount),
                                                                    lengthShape, 1, ONNX_TENSOR_ELEMENT_DATA_TYPE_INT32,
                                                                    &length.value));
            inputNames.push_back (s.names[1].c_str());
            inputs.push_back (length.value);
        }
        throwIfFailed (api, api.CreateRunOptions (&res.options));
        RunWatchdog watchdog (api, res.options, cancel);
        const char* outputNames[] = {s.names[2].c_str(), s.names[3].c_str()};
        // Null entries ask the runtime to allocate the outputs itself.
        OrtValue* results[2] = {nullptr, nullptr};
        OrtStatus* status = api.Run (s.session, res.options, inputNames.data(), inputs.data(), inputs.size(),
                                     outputNames, 2, results);
        watchdog.stop();
        // The outputs are put in holders before the status is checked, so a throw leaves no raw
        // pointer behind.
        OrtValueHolder onsets{&api, results[0]}, velocities{&api, results[1]};
        throwIfFailed (api, status);
        // A cancel that came while the last of the run finished still wins: the
        // job was given up, so nothing it computed is handed on.
        if (cancel && cancel())
            return false;
        const auto expected = (size_t) frames * classes;
        // Both outputs are checked for size before activations is touched, so a failed check
        // leaves the caller's data as it was.
        const float* onsetData = checkedOutputData (api, onsets.value, expected, s.names[2]);
        const float* velocityData = checkedOutputData (api, velocities.value, expected, s.names[3]);
        activations.frames = frames;
        activations.framesPerSecond = 100.0;
        activations.onsets.assign (onsetData, onsetData + expected);
        activations.velocities.assign (velocityData, velocityData + expected);
        return true;
    }
    catch (const std::exception& e)
    {
        // A terminated model call arrives here as an exception. Asking again tells it from a real
        // failure, which works only if the query keeps answering yes once it has.
        if (cancel && cancel())
            return false;
        error = "E-GMD drum transcription failed: " + juce::String (e.what());
        return false;
    }
}
} // namespace Virodad
