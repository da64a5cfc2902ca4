#pragma once

// The drum model on ONNX Runtime: the session, its tensor names (an optional
// "length" input), and one run over a whole log-mel spectrogram that a
// watchdog thread can abort. One instance per conversion, on its worker thread.

#include "ml/transcription/EmbeddedModels.h"
#include "platform/OnnxRuntime.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Virodad::Transcription
{
struct TranscriptionSession;
}

namespace Virodad::DrumAudioToMidi
{
// Model output per frame, frame-major: class c of frame k at k*8 + c.
struct DrumActivations
{
    std::int32_t frames = 0;
    double framesPerSecond = 100.0;
    std::vector<float> onsets, velocities;
};
} // namespace Virodad::DrumAudioToMidi

namespace Virodad
{
class DrumTranscriptionModel
{
public:
    static constexpr int melBands = 250;
    static constexpr int classes = 8;

    explicit DrumTranscriptionModel (Transcription::ModelBytes model = Transcription::embeddedDrumModel(),
                                     const Platform::OnnxRuntimeLibrary& runtime = Platform::onnxRuntime());
    ~DrumTranscriptionModel();

    bool create (juce::String& error);
    // On cancel returns false with the error text untouched.
    bool run (const std::vector<float>& spectrogram, int frames, DrumAudioToMidi::DrumActivations& activations,
              const std::function<bool()>& cancel, juce::String& error);

    bool isInitialised() const noexcept { return initialised; }
    // The tensor names in use: spectrogram, length (empty when none), onset, velocity.
    std::array<std::string, 4> tensorNames() const;

private:
    Transcription::ModelBytes modelBytes;
    const Platform::OnnxRuntimeLibrary& runtime;
    std::unique_ptr<Transcription::TranscriptionSession> session;
    bool initialised = false;
};
} // namespace Virodad
