/*
 * Finds the ONNX Runtime library, loads it at run time and fetches its function table. openPath
 * loads a file and passes the handle to openHandle, which checks the entry point and the API
 * version; each failing step returns a result with error text instead of a table. onnxRuntime
 * picks the place to load from and keeps the outcome, while openOnnxRuntime tries a given file
 * anew on each call.
 */
#include "platform/OnnxRuntime.h"

#include <onnxruntime_c_api.h>

#include <dlfcn.h>

namespace Virodad::Platform
{
namespace
{
constexpr const char* libraryName = "libonnxruntime.so";

OnnxRuntimeLibrary openHandle (void* handle, const juce::String& where)
{
    OnnxRuntimeLibrary lib;
    using GetApiBase = const OrtApiBase* (*) ();
    auto getBase = reinterpret_cast<GetApiBase> (dlsym (handle, "OrtGetApiBase"));
    const OrtApiBase* base = getBase != nullptr ? getBase() : nullptr;
    if (base == nullptr)
    {
        lib.error = "ONNX Runtime could not be used: " + where + " has no OrtGetApiBase entry point.";
        return lib;
    }
    const char* version = base->GetVersionString != nullptr ? base->GetVersionString() : nullptr;
    lib.version = version != nullptr ? juce::String::fromUTF8 (version) : juce::String ("unknown");
    // The runtime returns null when it is too old to know the requested API version. The table
    // points into the loaded library, so the handle must stay open as long as it is used.
    lib.api = base->GetApi (ORT_API_VERSION);
    if (lib.api == nullptr)
        lib.error = "ONNX Runtime version mismatch: loaded " + lib.version + " but this build requires "
                    + requiredOnnxRuntimeVersion() + " or newer (a stale " + libraryName
                    + " is likely shadowing the bundled one).";
    return lib;
}

OnnxRuntimeLibrary openPath (const juce::String& path)
{
    // Drops an older loader error, so that the message below describes this attempt.
    dlerror();
    void* handle = dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* text = dlerror();
        OnnxRuntimeLibrary lib;
        lib.error = "ONNX Runtime could not be loaded (" + juce::String (text != nullptr ? text : "unknown loader error")
                    + "). Audio-to-MIDI conversion needs " + libraryName + ".";
        return lib;
    }
    return openHandle (handle, path);
}
} // namespace

juce::String requiredOnnxRuntimeVersion()
{
    // An ORT_API_VERSION of 17, for example, gives 1.17.0.
    return "1." + juce::String (ORT_API_VERSION) + ".0";
}

OnnxRuntimeLibrary openOnnxRuntime (const juce::File& library)
{
    return openPath (library.getFullPathName());
}

const OnnxRuntimeLibrary& onnxRuntime()
{
    // Runs once, even if several threads ask at the same time. A failure is kept as well, so a
    // library installed later is only found after a restart.
    static const OnnxRuntimeLibrary lib = []
    {
        const auto named = juce::SystemStats::getEnvironmentVariable ("VIRODAD_ONNXRUNTIME_LIBRARY", {});
        // A library named by the environment is the only one tried: if it fails, its error is
        // returned and the places below are not searched.
        if (named.isNotEmpty())
            return openPath (named);
        const auto beside = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                .getSiblingFile (libraryName);
        if (beside.existsAsFile())
            return openOnnxRuntime (beside);
#ifdef VIRODAD_ONNXRUNTIME_INSTALLED
        const juce::File installed (VIRODAD_ONNXRUNTIME_INSTALLED);
        if (installed.existsAsFile())
            return openOnnxRuntime (installed);
#endif
        // A name without a slash makes dlopen use the system's own library search.
        return openPath (libraryName);
    }();
    return lib;
}
} // namespace Virodad::Platform
