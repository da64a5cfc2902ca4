#include "effects/framework/BlockSizeFreeEffects.h"

#include "Common/EffectTypeIds.h"
#include "effects/processors/Reverb2EffectProcessor.h"

namespace Virodad
{
bool isBlockSizeFreeEffect (const juce::String& typeId) noexcept
{
    // Checked block against block in three states each (BlockSizeFreeEffects
    // test). Left out: the filter, microshift, phaser, reverb, tape, tube and
    // vinyl, whose output follows the block, and the IR, whose does in some
    // settings; the LFO effects, the scratch and the recorder, which move
    // with their settings or the transport.
    namespace T = EffectTypeIds;
    for (const auto* id : {&T::EqCurve3, &T::EqCurve, &T::Limiter, &T::Compressor, &T::Gate, &T::Maximize, &T::Exciter,
                           &T::Pan3D, &T::Overdrive, &T::Bitcrusher, &T::Visualizer, &T::Delay, &T::Echo, &T::Tuner,
                           &T::Gain, &T::Multiband, &T::Reverb2})
        if (typeId == *id)
            return true;
    return false;
}

bool isBlockSizeFreeEffect (const juce::String& typeId, const InternalEffectProcessor* processor) noexcept
{
    if (!isBlockSizeFreeEffect (typeId))
        return false;
    if (const auto* aero = dynamic_cast<const Reverb2EffectProcessor*> (processor))
        return !aero->haloFollowsTheBlock();
    return true;
}
} // namespace Virodad
