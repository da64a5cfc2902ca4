#include "app/headless/HeadlessProjectLoad.h"

#include "Common/AudioFormats.h"
#include "app/headless/RenderOutputCheck.h"
#include "effects/dsp/ZeroPageAllocator.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "engine/SharedSampleAudio.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "plugins/clap/ClapPluginFormat.h"
#include "engine/workers/RenderWorkerPool.h"
#include "sync/ProjectDocumentLoad.h"
#include "sync/StateStoreProjectPersistence.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <unordered_set>

#if JUCE_LINUX
#include <sched.h>
#endif

namespace Virodad::HeadlessRender
{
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

namespace
{

// The audio files the project names, decoded into the shared sample cache on
// every core the render may use while the caller prepares the engine: the
// load then finds them decoded instead of reading them one by one.
// Hand-off: each thread decodes the files its claim on `next` gives it and
// writes only that file's slot of `held`; wait() joins them all.
// Retire rule: `held` keeps the buffers alive until the prefetch is destroyed,
// after the load has taken its own references (the cache keeps only weak ones).
class SampleFilePrefetch
{
public:
    SampleFilePrefetch (const juce::var& projectRoot, int threads)
    {
        juce::AudioFormatManager formats;
        Virodad::registerAudioFormats (formats);
        // Clips that play one file name it once each: each path is looked at once.
        std::unordered_set<juce::String> seen;
        for (const auto& file : filesNamedBy (projectRoot))
            if (seen.insert (file.getFullPathName()).second
                && formats.findFormatForFileExtension (file.getFileExtension()) != nullptr && file.existsAsFile())
                files.push_back (file);
        held.resize (files.size());
        const int count = std::min (threads, (int)files.size());
        for (int t = 0; t < count; ++t)
            workers.emplace_back ([this] { decode(); });
    }

    ~SampleFilePrefetch() { wait(); }

    void wait()
    {
        for (auto& worker : workers)
            worker.join();
        workers.clear();
    }

private:
    void decode()
    {
        for (size_t i = next.fetch_add (1); i < files.size(); i = next.fetch_add (1))
        {
            juce::String why; // a file that fails is read again, and reported, by the load
            Virodad::readSharedSampleFile (files[i], held[i], why);
        }
    }

    std::vector<juce::File> files;
    std::vector<Virodad::SharedSampleFile> held;
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
};
} // namespace

int offlineRenderWorkerCount()
{
    // A headless render has no block deadline and nothing else to leave room for: a worker
    // for every core but the one the render itself runs on (one worker on two cores).
    return std::clamp (coresAvailable() - 1, 0, RenderWorkerPool::maxThreads);
}

juce::String readProjectIntoEngine (const juce::File& projectFile, EngineSet& set)
{
    const auto result = VirodadStore::StateStoreProjectPersistence::loadProjectNow (projectFile, set.state, set.engine,
                                                                                    set.formats, set.issues);
    return result.failed() ? result.getErrorMessage() : juce::String();
}

juce::String readProjectHeadless (const juce::File& projectFile, EngineSet& set, VirodadStore::ProjectDocument& document)
{
    if (!projectFile.existsAsFile())
        return "Project file does not exist: " + projectFile.getFullPathName();
    const auto read = VirodadStore::StateStoreProjectPersistence::readProjectFile (projectFile, &set.issues, true, document);
    return read.failed() ? read.getErrorMessage() : juce::String();
}

juce::String loadProjectHeadless (VirodadStore::ProjectDocument&& document, double sampleRate, EngineSet& set,
                                  int blockSize)
{
    SampleFilePrefetch samples (document.root, std::max (1, coresAvailable() - 1)); // this thread keeps a core

    registerAllInternalInstruments();
    registerAllInternalEffects();
    registerAllInternalMidiEffects();
    if (set.formats.getNumFormats() == 0)
    {
        set.formats.addDefaultFormats();
        Clap::registerFormat (set.formats);
    }

    // A headless process renders offline only, on every CPU it was given,
    // and shows no meters. Both counts are set before preparing: preparation
    // uses every CPU too, and a live count would start render threads beyond
    // the offline count that take a stage's wake-ups and jobs without a home
    // of their own.
    set.engine.setRenderWorkerCount (0);
    set.engine.setOfflineRenderWorkerCount (offlineRenderWorkerCount());
    set.engine.meterBank.setUnseen (true);
    set.engine.prepareToPlay (sampleRate, std::max (blockSize, 1));
    samples.wait();
    // The effects' lines that a render writes whole (echo rings of seconds)
    // are backed together once every one is prepared, on every core.
    struct PagesBackedTogether
    {
        PagesBackedTogether() { openZeroPageBatch(); }
        ~PagesBackedTogether() { backZeroPageBatch (coresAvailable()); }
    };
    const auto result = [&]
    {
        const PagesBackedTogether backing;
        return VirodadStore::loadDocumentNow (std::move (document), set.state, set.engine, set.formats, set.issues);
    }();
    return result.failed() ? result.getErrorMessage() : juce::String();
}

juce::String loadProjectHeadless (const juce::File& projectFile, double sampleRate, EngineSet& set, int blockSize)
{
    VirodadStore::ProjectDocument document;
    if (const auto error = readProjectHeadless (projectFile, set, document); error.isNotEmpty())
        return error;
    return loadProjectHeadless (std::move (document), sampleRate, set, blockSize);
}
} // namespace Virodad::HeadlessRender
