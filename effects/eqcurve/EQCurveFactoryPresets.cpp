/*
 * Splits the preset table at eqCurveFirstFactoryPresets: entries 0 to 9 go to firstUse, 10 to 16
 * to addedLater, each with its state as JSON.
 */
#include "effects/eqcurve/EQCurveFactoryPresets.h"

#include "effects/eqcurve/EQCurveState.h"

namespace Virodad
{
FactoryPresetSet eqCurveFactoryPresetSet()
{
    FactoryPresetSet set;
    const auto& presets = eqCurveFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        (i < (size_t) eqCurveFirstFactoryPresets ? set.firstUse : set.addedLater)
            .add ({presets[i].name, presets[i].state.toVar()});
    return set;
}
} // namespace Virodad
