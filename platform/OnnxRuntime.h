#pragma once

// Stands in for linking "onnxruntime.dll" at load time: libonnxruntime.so is
// opened at first use, so a missing or too old library fails the conversion
// that needed it with a message instead of stopping the program.

#include <juce_core/juce_core.h>

// The runtime's C API table (onnxruntime_c_api.h); only the layers that call
// the runtime include that header.
struct OrtApi;

namespace Virodad::Platform
{
struct OnnxRuntimeLibrary
{
    const OrtApi* api = nullptr; // the table of this build's ORT_API_VERSION, or null
    juce::String version;        // the loaded runtime's own version text, when it loaded
    juce::String error;          // why api is null
};

// The version this build was compiled against, e.g. "1.29.0"; a runtime that
// gives its API table is this one or newer.
juce::String requiredOnnxRuntimeVersion();

// Opens one library file and binds its API table; the library stays loaded
// for the rest of the process. Any thread.
OnnxRuntimeLibrary openOnnxRuntime (const juce::File& library);

// The process's runtime, opened once on first use (thread-safe): the file named
// by VIRODAD_ONNXRUNTIME_LIBRARY, else libonnxruntime.so beside the program,
// else the one the build installed, else the loader's own search.
const OnnxRuntimeLibrary& onnxRuntime();
} // namespace Virodad::Platform
