#pragma once

// The runtime handles of one transcription model and the tensor names it
// learnt, owned by one model instance on the conversion's worker thread.
// Runtime errors become OrtFailure exceptions carrying the runtime's text.

#include "ml/transcription/EmbeddedModels.h"

#include <onnxruntime_c_api.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace Virodad::Transcription
{
struct OrtFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Throws the status's message (releasing the status) when a call failed.
void throwIfFailed (const OrtApi& api, OrtStatus* status);

struct TranscriptionSession
{
    explicit TranscriptionSession (const OrtApi* runtime) : api (runtime) {}
    ~TranscriptionSession();
    TranscriptionSession (const TranscriptionSession&) = delete;
    TranscriptionSession& operator= (const TranscriptionSession&) = delete;

    // Environment (warning level, the log id), options (intra-op threads =
    // physical cores clamped to 1..4, one inter-op thread, all graph
    // optimisations) and the session from the bytes; earlier handles go.
    void open (const char* logId, ModelBytes model);
    void releaseSession();

    int inputCount() const;
    int outputCount() const;
    std::string inputName (int index) const;
    std::string outputName (int index) const;

    struct TensorSignature
    {
        int elementType = 0;
        std::vector<std::int64_t> dimensions; // -1 for a symbolic one
    };
    TensorSignature inputSignature (int index) const;
    TensorSignature outputSignature (int index) const;

    const OrtApi* api = nullptr;
    OrtEnv* env = nullptr;
    OrtSessionOptions* options = nullptr;
    OrtSession* session = nullptr;
    // Slot meanings: notes: input, contour, note, onset; drums: spectrogram,
    // length (empty when none), onset, velocity.
    std::array<std::string, 4> names;
};

// Values released when they leave scope, so every return path frees them.
struct OrtValueHolder
{
    const OrtApi* api = nullptr;
    OrtValue* value = nullptr;
    ~OrtValueHolder()
    {
        if (value != nullptr)
            api->ReleaseValue (value);
    }
};

// The float data of a run output, after checking it holds exactly the values
// the caller will copy (a foreign model can return other shapes).
const float* checkedOutputData (const OrtApi& api, OrtValue* value, std::size_t expected, const std::string& name);
} // namespace Virodad::Transcription
