/*
 * Drives ONNX Runtime's C API for one model. open creates the environment, the options and the
 * session, and the count, name and signature queries then read from that session, so they need an
 * open that succeeded. checkedOutputData vets a run's output before its floats are read. Failed
 * statuses end up in throwIfFailed, which turns them into OrtFailure.
 */
#include "ml/transcription/TranscriptionSession.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <utility>

namespace Virodad::Transcription
{
void throwIfFailed (const OrtApi& api, OrtStatus* status)
{
    if (status == nullptr)
        return;
    // The message belongs to the status, so it is copied before the status is released. A null
    // status is the runtime's way of saying success.
    const std::string text = api.GetErrorMessage (status);
    api.ReleaseStatus (status);
    throw OrtFailure (text);
}

TranscriptionSession::~TranscriptionSession()
{
    for (auto& name : names)
        name.clear();
    // Handles go in the reverse of the order open creates them. One that is still null, after an
    // open that failed midway, is skipped.
    releaseSession();
    if (options != nullptr)
        api->ReleaseSessionOptions (options);
    if (env != nullptr)
        api->ReleaseEnv (env);
}

void TranscriptionSession::releaseSession()
{
    if (session != nullptr)
        api->ReleaseSession (session);
    // Nulling the handle makes a second call do nothing, so both open and the destructor can call
    // this.
    session = nullptr;
}

void TranscriptionSession::open (const char* logId, ModelBytes model)
{
    // std::exchange nulls the member before CreateEnv runs. If that call fails and throws, the
    // destructor does not release the old handle a second time.
    if (env != nullptr)
        api->ReleaseEnv (std::exchange (env, nullptr));
    throwIfFailed (*api, api->CreateEnv (ORT_LOGGING_LEVEL_WARNING, logId, &env));
    if (options != nullptr)
        api->ReleaseSessionOptions (std::exchange (options, nullptr));
    throwIfFailed (*api, api->CreateSessionOptions (&options));
    // Eight physical cores give 4 threads, two give 2, and a reported 0 still gives 1.
    const int cores = std::clamp (juce::SystemStats::getNumPhysicalCpus(), 1, 4);
    throwIfFailed (*api, api->SetIntraOpNumThreads (options, cores));
    throwIfFailed (*api, api->SetInterOpNumThreads (options, 1));
    throwIfFailed (*api, api->SetSessionGraphOptimizationLevel (options, ORT_ENABLE_ALL));
    releaseSession();
    // The earlier session is already released here, so an empty model leaves no session rather
    // than the old one.
    if (model.data == nullptr || model.size == 0)
        throw OrtFailure ("the model is empty");
    throwIfFailed (*api, api->CreateSessionFromArray (env, model.data, model.size, options, &session));
}

int TranscriptionSession::inputCount() const
{
    size_t count = 0;
    throwIfFailed (*api, api->SessionGetInputCount (session, &count));
    return (int) count;
}

int TranscriptionSession::outputCount() const
{
    size_t count = 0;
    throwIfFailed (*api, api->SessionGetOutputCount (session, &count));
    return (int) count;
}

namespace
{
// The runtime allocates the name, so it is copied into a std::string and the buffer goes back to
// the same allocator. A null name becomes an empty string.
template <typename Query>
std::string copyName (const OrtApi& api, Query query)
{
    OrtAllocator* allocator = nullptr;
    throwIfFailed (api, api.GetAllocatorWithDefaultOptions (&allocator));
    char* raw = nullptr;
    throwIfFailed (api, query (allocator, &raw));
    std::string name = raw != nullptr ? raw : "";
    if (raw != nullptr)
        throwIfFailed (api, api.AllocatorFree (allocator, raw));
    return name;
}

// Takes over info and releases it. A type that is not a tensor leaves the tensor pointer null
// without an error, and the result keeps element type 0 and no dimensions.
TranscriptionSession::TensorSignature signatureOf (const OrtApi& api, OrtTypeInfo* info)
{
    TranscriptionSession::TensorSignature sig;
    const OrtTensorTypeAndShapeInfo* tensor = nullptr;
    OrtStatus* status = api.CastTypeInfoToTensorInfo (info, &tensor);
    if (status == nullptr && tensor != nullptr)
    {
        ONNXTensorElementDataType type{};
        status = api.GetTensorElementType (tensor, &type);
        size_t count = 0;
        if (status == nullptr)
            status = api.GetDimensionsCount (tensor, &count);
        sig.elementType = (int) type;
        // Sized first because GetDimensions fills a buffer the caller provides. A shape with a
        // symbolic first dimension, then 128 and 3, comes back as -1, 128, 3.
        sig.dimensions.assign (count, -1);
        if (status == nullptr && count > 0)
            status = api.GetDimensions (tensor, sig.dimensions.data(), count);
    }
    // A failed status is held until info is released, since throwing earlier would leak it.
    api.ReleaseTypeInfo (info);
    throwIfFailed (api, status);
    return sig;
}
} // namespace

std::string TranscriptionSession::inputName (int index) const
{
    return copyName (*api, [&] (OrtAllocator* a, char** out)
                     { return api->SessionGetInputName (session, (size_t) index, a, out); });
}

std::string TranscriptionSession::outputName (int index) const
{
    return copyName (*api, [&] (OrtAllocator* a, char** out)
                     { return api->SessionGetOutputName (session, (size_t) index, a, out); });
}

TranscriptionSession::TensorSignature TranscriptionSession::inputSignature (int index) const
{
    OrtTypeInfo* info = nullptr;
    throwIfFailed (*api, api->SessionGetInputTypeInfo (session, (size_t) index, &info));
    return signatureOf (*api, info);
}

TranscriptionSession::TensorSignature TranscriptionSession::outputSignature (int index) const
{
    OrtTypeInfo* info = nullptr;
    throwIfFailed (*api, api->SessionGetOutputTypeInfo (session, (size_t) index, &info));
    return signatureOf (*api, info);
}

// The pointer returned leads into the tensor's own buffer, so the value must outlive its use. Only
// the total count is compared, not the shape: with 15,136 expected, 172 x 88 and 1 x 172 x 88 both
// pass.
const float* checkedOutputData (const OrtApi& api, OrtValue* value, std::size_t expected, const std::string& name)
{
    if (value == nullptr)
        throw OrtFailure ("the model gave no output " + name);
    OrtTensorTypeAndShapeInfo* info = nullptr;
    throwIfFailed (api, api.GetTensorTypeAndShape (value, &info));
    ONNXTensorElementDataType type{};
    size_t count = 0;
    OrtStatus* status = api.GetTensorElementType (info, &type);
    if (status == nullptr)
        status = api.GetTensorShapeElementCount (info, &count);
    api.ReleaseTensorTypeAndShapeInfo (info);
    throwIfFailed (api, status);
    // The data call hands back an untyped pointer, so the element type has to be settled before it
    // is read as float.
    if (type != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT)
        throw OrtFailure ("the model's output " + name + " is not a float tensor");
    if (count != expected)
        throw OrtFailure ("the model's output " + name + " holds " + std::to_string (count) + " values where "
                          + std::to_string (expected) + " were expected");
    float* data = nullptr;
    throwIfFailed (api, api.GetTensorMutableData (value, reinterpret_cast<void**> (&data)));
    return data;
}
} // namespace Virodad::Transcription
