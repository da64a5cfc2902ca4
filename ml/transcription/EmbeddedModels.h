#pragma once

// The two transcription models compiled into the program (the trained note
// model converted at build time by resources/scripts/convert_graph_model.py,
// the drum stand-in written by resources/scripts/make_transcription_models.py),
// and the bytes a model session is created from. Read-only data; any thread.

#include <cstddef>

namespace Virodad::EmbeddedModels
{
extern const char* const basic_pitch_nmp_onnx; // "basic_pitch_nmp.onnx"
extern const int basic_pitch_nmp_onnxSize;
extern const char* const e_gmd_8hit_drums_onnx; // "e_gmd_8hit_drums.onnx"
extern const int e_gmd_8hit_drums_onnxSize;
} // namespace Virodad::EmbeddedModels

namespace Virodad::Transcription
{
struct ModelBytes
{
    const void* data = nullptr;
    std::size_t size = 0;
};

ModelBytes embeddedNoteModel();
ModelBytes embeddedDrumModel();
} // namespace Virodad::Transcription
