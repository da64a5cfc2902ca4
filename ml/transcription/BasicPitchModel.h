#pragma once

// The note model on ONNX Runtime: the session, its signature and tensor
// names, and the window-by-window run over a whole 22,050 Hz signal. One
// instance per conversion, used and destroyed on its worker thread.

#include "ml/transcription/EmbeddedModels.h"
#include "ml/transcription/NoteEventDecoding.h"
#include "platform/OnnxRuntime.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <memory>

namespace Virodad::Transcription
{
struct TranscriptionSession;
}

namespace Virodad
{
class BasicPitchModel
{
public:
    static constexpr int windowSamples = 43844;
    static constexpr int windowFrames = 172;
    static constexpr int hopSamples = 36164;
    static constexpr int leadingPadding = 3840;
    static constexpr int firstKeptFrame = 15;
    static constexpr int keptFrames = 142;

    explicit BasicPitchModel (Transcription::ModelBytes model = Transcription::embeddedNoteModel(),
                              const Platform::OnnxRuntimeLibrary& runtime = Platform::onnxRuntime());
    ~BasicPitchModel();

    bool create (juce::String& error);
    bool run (const std::vector<float>& samples, AudioToMidi::ModelOutput& output,
              const std::function<void (double)>& progress, const std::function<bool()>& cancel, juce::String& error);

    bool isInitialised() const noexcept { return initialised; }
    // The tensor names in use: input, contour, note, onset. Kept for tests: the run reads them itself.
    std::array<std::string, 4> tensorNames() const;

private:
    Transcription::ModelBytes modelBytes;
    const Platform::OnnxRuntimeLibrary& runtime;
    std::unique_ptr<Transcription::TranscriptionSession> session;
    bool initialised = false;
};
} // namespace Virodad
