/*
 * Runs one project load on a worker thread: the document is read into a local state and the
 * engine, saved plug-in states are handed to the message thread in list order, and the outcome is
 * posted there last. Progress texts are posted without waiting, while a state hand-over blocks
 * this thread until it has run or been given up. What the final job needs is moved into one shared
 * message, so that job does not reach back into the loader. A failed load skips the plug-in steps
 * but still posts its result.
 */
#include "sync/ProjectLoader.h"

#include "Common/AppLog.h"
#include "sync/MessageThreadHandover.h"
#include "sync/StateStoreProjectPersistence.h"

#include <memory>

namespace
{
void log (const juce::String& line)
{
    Virodad::AppLog::write (line);
}
} // namespace

// Stores its arguments and starts nothing; the load begins when the owner starts the thread. The
// engine and the format manager are kept by reference, so both must outlive the loader.
ProjectLoader::ProjectLoader (HostAudioProcessor& e, juce::AudioPluginFormatManager& f, ProjectLoadRequest r,
                              ProgressCallback progress, FinishedHandler finished)
    : juce::Thread ("ProjectLoadThread"), engine (e), formats (f), request (std::move (r)),
      progressCallback (std::move (progress)), finishedHandler (std::move (finished))
{
}

ProjectLoader::~ProjectLoader()
{
    // The thread uses the engine and the format manager to its end.
    signalThreadShouldExit();
    // With -1 the wait has no limit. A finite one would let JUCE end the thread by force, perhaps
    // while it holds the engine lock.
    stopThread (-1);
}

void ProjectLoader::run()
{
    using Persistence = VirodadStore::StateStoreProjectPersistence;

    VirodadStore::AppState state;
    ProjectPersistence::LoadIssueList issues;
    std::vector<Persistence::DeferredPluginState> deferred;
    auto progress = progressCallback;
    auto finished = finishedHandler;
    auto req = request;
    const auto shouldStop = [this] { return threadShouldExit(); };

    Persistence::ProgressCallback forward;
    // The job owns copies of the callback and the text, because it can run after this step of the
    // load, or the whole load, is over. Without a progress callback `forward` stays empty and
    // nothing is posted.
    if (progress)
        forward = [progress] (const juce::String& text, int32_t done, int32_t total)
        { juce::MessageManager::callAsync ([progress, text, done, total] { progress (text, done, total); }); };

    log ("[ProjectLoad] calling loadProject...");
    const auto result = Persistence::loadProject (req.file, state, engine, formats, &issues, forward, &deferred,
                                                  req.applyLegacyTrackColors, !req.fromCollaboration, shouldStop);
    log ("[ProjectLoad] loadProject returned");

    if (result.wasOk() && !deferred.empty() && !threadShouldExit())
    {
        log ("[ProjectLoad] restoring state for " + juce::String ((int)deferred.size()) + " plugin(s)...");
        bool allApplied = true;
        for (const auto& entry : deferred)
        {
            if (entry.instance == nullptr)
                continue;
            log ("[ProjectLoad]   setStateInformation '" + entry.instance->getName() + "' (" +
                 juce::String ((juce::int64)entry.state.getSize()) + " bytes)...");
            auto* instance = entry.instance;
            // The job holds the bytes through a shared pointer, so it does not depend on the
            // loop's entry staying alive.
            auto bytes = std::make_shared<juce::MemoryBlock> (entry.state);
            const bool applied = VirodadStore::runOnMessageThreadAndWait (
                [instance, bytes] { instance->setStateInformation (bytes->getData(), (int)bytes->getSize()); },
                VirodadStore::pluginHandoverTimeoutMs, shouldStop);
            if (!applied)
            {
                // In order or not at all: the later states wait for none.
                log ("[ProjectLoad]   state hand-over abandoned (time-out or exit request)");
                allApplied = false;
                break;
            }
            log ("[ProjectLoad]   done");
        }
        // A restored state can change a plug-in's buses; the engine takes
        // them up again. Skipped when a state hand-over was given up: the
        // message thread is stuck or the load is being abandoned.
        if (allApplied)
        {
            log ("[ProjectLoad] all plugin states restored");
            auto* host = &engine;
            const bool reasserted = VirodadStore::runOnMessageThreadAndWait (
                [host]
                {
                    host->reapplyHostedSidechainConfigs();
                    host->reapplyInstrumentAuxOutputBuses();
                },
                VirodadStore::pluginHandoverTimeoutMs, shouldStop);
            log (reasserted ? "[ProjectLoad] hosted sidechain configs re-asserted"
                            : "[ProjectLoad] hosted sidechain re-assertion abandoned (time-out or exit request)");
        }
    }

    log ("[ProjectLoad] posting finishedHandler to message thread...");
    // One shared block for the whole result: std::function needs a copyable lambda, and copying a
    // pointer spares copies of the state. The lambda can still move the members out, since only
    // its pointer is const, not what it points to.
    struct Message
    {
        FinishedHandler handler;
        ProjectLoadRequest request;
        juce::Result result;
        VirodadStore::AppState state;
        ProjectPersistence::LoadIssueList issues;
    };
    // `finished`, `req`, `state` and `issues` are empty shells after this, so nothing below may
    // read them.
    auto message = std::make_shared<Message> (
        Message{std::move (finished), std::move (req), result, std::move (state), std::move (issues)});
    juce::MessageManager::callAsync (
        [message]
        {
            log ("[ProjectLoad] finishedHandler executing on message thread");
            if (!message->handler)
            {
                log ("[ProjectLoad] WARNING: finishedHandler is null!");
                return;
            }
            message->handler (std::move (message->request), message->result, std::move (message->state),
                              std::move (message->issues));
            log ("[ProjectLoad] finishedHandler completed");
        });
}
