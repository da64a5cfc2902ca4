#include "app/headless/HeadlessProjectLoad.h"

#include "effects/framework/InternalEffectRegistry.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "plugins/clap/ClapPluginFormat.h"
#include "sync/StateStoreProjectPersistence.h"

namespace Virodad::HeadlessRender
{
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
    return readProjectIntoEngine (projectFile, set);
}
} // namespace Virodad::HeadlessRender
