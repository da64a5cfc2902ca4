/*
 * Raises the jump flag before silencing the instruments and resetting plug-ins.
 */
#include "shell/ops/EnginePanic.h"

namespace Virodad
{
void silenceEverything (HostAudioProcessor& engine)
{
    engine.positionJumpRequested.store (true);
    engine.silenceAllInstruments();
    engine.resetAllPlugins();
}
} // namespace Virodad
