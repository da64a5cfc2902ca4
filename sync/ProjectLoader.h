#pragma once

#include "engine/HostAudioProcessor.h"
#include "store/AppState.h"
#include "sync/LoadIssue.h"
#include "sync/ProjectLoadRequest.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// The worker thread of one project load: reads the file into a state and the
// engine (StateStoreProjectPersistence::loadProject), hands the saved plug-in
// states to the message thread one at a time, then posts the result. It never
// touches the store or the views.
//
// Every hand-over to the message thread waits with a time-out and gives up
// when the thread is asked to exit, so a shutdown that stops this thread from
// the message thread never waits on a job that the blocked message thread
// would have to run. A load that is asked to exit finishes what needs no
// message thread and posts its result; the result's receiver decides whether
// it still matters.
class ProjectLoader : public juce::Thread
{
public:
    using ProgressCallback = std::function<void (const juce::String&, int32_t, int32_t)>;
    using FinishedHandler = std::function<void (ProjectLoadRequest, juce::Result, VirodadStore::AppState,
                                                ProjectPersistence::LoadIssueList)>;

    ProjectLoader (HostAudioProcessor& engine, juce::AudioPluginFormatManager& formats, ProjectLoadRequest request,
                   ProgressCallback progress, FinishedHandler finished);
    ~ProjectLoader() override;

    void run() override;

private:
    HostAudioProcessor& engine;
    juce::AudioPluginFormatManager& formats;
    ProjectLoadRequest request;
    ProgressCallback progressCallback;
    FinishedHandler finishedHandler;
};
