#include "app/headless/HeadlessProjectLoad.h"

#include "effects/framework/InternalEffectRegistry.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "plugins/clap/ClapPluginFormat.h"
#include "engine/workers/RenderWorkerPool.h"
#include "sync/StateStoreProjectPersistence.h"

#include <algorithm>

#if JUCE_LINUX
#include <sched.h>
#endif

namespace Virodad::HeadlessRender
{
namespace
{
// The cores this process may run on (as taskset leaves them), the one rendering included.
int coresAvailable()
{
#if JUCE_LINUX
    cpu_set_t set;
    CPU_ZERO (&set);
    if (sched_getaffinity (0, sizeof (set), &set) == 0)
        return std::max (1, CPU_COUNT (&set));
#endif
    return std::max (1, juce::SystemStats::getNumCpus());
}
} // namespace

int offlineRenderWorkerCount()
{
    // A headless render has no block deadline and nothing else to leave room for: a worker
    // for every core but the one the render itself runs on.
    return std::clamp (coresAvailable() - 1, 0, RenderWorkerPool::maxThreads);
}

juce::String readProjectIntoEngine (const juce::File& projectFile, EngineSet& set)
{
    const auto result = VirodadStore::StateStoreProjectPersistence::loadProjectNow (projectFile, set.state, set.engine,
                                                                                    set.formats, set.issues);
    return result.failed() ? result.getErrorMessage() : juce::String();
}

juce::String loadProjectHeadless (const juce::File& projectFile, double sampleRate, EngineSet& set)
{
    if (!projectFile.existsAsFile())
        return "Project file does not exist: " + projectFile.getFullPathName();

    registerAllInternalInstruments();
    registerAllInternalEffects();
    registerAllInternalMidiEffects();
    if (set.formats.getNumFormats() == 0)
    {
        set.formats.addDefaultFormats();
        Clap::registerFormat (set.formats);
    }

    set.engine.prepareToPlay (sampleRate, 512);
    set.engine.setRenderWorkerCount (offlineRenderWorkerCount());
    return readProjectIntoEngine (projectFile, set);
}
} // namespace Virodad::HeadlessRender
