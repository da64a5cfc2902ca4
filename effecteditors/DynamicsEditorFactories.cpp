/*
 * Ties effect ids to the editor classes that show them. The registry receives a factory for each
 * id and not an editor, so no editor is built while registering; one comes into being when its
 * factory is called.
 */
#include "effecteditors/DynamicsEditorFactories.h"

#include "effecteditors/CompressorInternalEffect.h"
#include "effecteditors/DelayInternalEffect.h"
#include "effecteditors/EQCurve3InternalEffect.h"
#include "effecteditors/EchoInternalEffect.h"
#include "effecteditors/ExciterInternalEffect.h"
#include "effecteditors/GainInternalEffect.h"
#include "effecteditors/GateInternalEffect.h"
#include "effecteditors/JChorusInternalEffect.h"
#include "effecteditors/MaximizeInternalEffect.h"
#include "effecteditors/MultibandInternalEffect.h"
#include "effecteditors/PhaserInternalEffect.h"
#include "effecteditors/TunerInternalEffect.h"
#include "effecteditors/VisualizerInternalEffect.h"
#include "effects/framework/InternalEffectRegistry.h"

namespace
{
// Editor must derive from InternalEffectComponent and have a constructor without arguments, or the
// returned pointer will not convert or build. The lambda captures nothing, and each call hands a
// new editor to the caller, who owns it.
template <typename Editor> std::function<std::unique_ptr<InternalEffectComponent>()> make()
{
    return [] { return std::make_unique<Editor>(); };
}
} // namespace

void registerDynamicsEditors (InternalEffectRegistry& registry)
{
    registry.setEditorFactory ("gain", make<GainInternalEffect>());
    registry.setEditorFactory ("maximize", make<MaximizeInternalEffect>());
    registry.setEditorFactory ("exciter", make<ExciterInternalEffect>());
    registry.setEditorFactory ("gate", make<GateInternalEffect>());
    registry.setEditorFactory ("tuner", make<TunerInternalEffect>());
    registry.setEditorFactory ("jchorus", make<JChorusInternalEffect>());
    registry.setEditorFactory ("phaser", make<PhaserInternalEffect>());
    registry.setEditorFactory ("eqcurve3", make<EQCurve3InternalEffect>());
    registry.setEditorFactory ("compressor", make<CompressorInternalEffect>());
    registry.setEditorFactory ("multiband", make<MultibandInternalEffect>());
    registry.setEditorFactory ("echo", make<EchoInternalEffect>());
    // The id is the same "delay" that DelayInternalEffect passes to its base class; the two need
    // to stay equal.
    registry.setEditorFactory ("delay", make<DelayInternalEffect>());
    registry.setEditorFactory ("visualizer", make<VisualizerInternalEffect>());
}
