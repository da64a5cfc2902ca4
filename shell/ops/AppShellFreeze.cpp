// Freeze and unfreeze from the shell: the live-input warning, the render job
// behind its progress window, and the one undo step a finished freeze makes.

#include "shell/AppShell.h"
#include "shell/state/TransportOps.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/TransportState.h"
#include "shell/AutomationWriteEngine.h"
#include "shell/ContentEditorContainer.h"
#include "shell/state/ClipFilesState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ops/ProjectSampleFiles.h"
#include "shell/ops/TrackFreeze.h"

#include "shell/ops/OfflineRenderTransport.h"
#include "shell/ops/PitchRenderSettle.h"
#include "shell/ShellStateListener.h"
#include "sync/StateStoreSync.h"

#include "arrangement/presenter/ArrangementPresenter.h"

#include "shell/ops/TrackBounce.h"
#include "sync/TransportCoordinator.h"
#include "widgets/ThemedDialog.h"
#include "widgets/ThemedProgressWindow.h"
#include "shell/ops/LiveAudioTakePreview.h"
#include "shell/ops/TakeRecorder.h"
#include "editors/sample/SampleEditorContainer.h"
#include "shell/state/DialogOps.h"

namespace
{
// Renders its items on its own thread; the result reaches the message thread
// through the progress window's tick. Deletes itself after finished().
class TrackFreezeRenderJob final : public Virodad::ThemedProgressWindow
{
public:
    using Completion = std::function<void (bool success, const juce::String& error, const std::vector<Virodad::FreezeItem>&)>;

    // The job takes over the items and the completion but only refers to the engine, which must
    // therefore outlive it.
    TrackFreezeRenderJob (const juce::String& title, const juce::String& status, juce::Component* parent,
                          HostAudioProcessor& e, std::vector<Virodad::FreezeItem> i, Completion c)
        : ThemedProgressWindow (title, status, parent), engine (e), items (std::move (i)), completion (std::move (c))
    {
    }

    // Runs on the job's thread, so it must not touch the store or the shell. It leaves its outcome
    // in success and errorText, which finished() reads afterwards.
    void run() override
    {
        // The render polls the first callback to learn of a cancel, and reports its status text
        // and progress through the second.
        success = Virodad::renderFreezeItems (
            engine, items, [this] { return threadShouldExit(); },
            [this] (const juce::String& status, double progress)
            {
                setStatus (status);
                setProgress (progress);
            },
            errorText);
    }

    void finished (bool cancelled) override
    {
        // The live blocks after an offline render start from silent voices and a resync.
        engine.requestPlaybackReset();
        // A cancel wins even over a render that succeeded: the completion then gets false and an
        // empty error, which makes both callers delete the files and show no message.
        if (completion)
            completion (!cancelled && success, cancelled ? juce::String() : errorText, items);
        // This must stay the last statement, because the completion above reads the items by
        // reference and no member may be used afterwards. It also means a job has to be created
        // with new.
        delete this;
    }

private:
    HostAudioProcessor& engine;
    std::vector<Virodad::FreezeItem> items;
    Completion completion;
    juce::String errorText;
    bool success = false;
};
} // namespace

// Freezing tracks in a background job (shell/ops/AppShellFreeze.cpp).
// Applies finished clip stretches, waiting a bounded time for running ones;
// false (with a status line) when one still renders: offline renders and
// remote saves wait for it instead of missing the stretch.
bool ShellTransportOps::sampleStretchesSettled (AppShell& shell)
{
    // Without an arrangement presenter there is nothing to flush, which counts as settled.
    return shell.arrangementPresenter == nullptr || shell.arrangementPresenter->flushSampleStretches();
}

// Asks about live input where needed and leaves the work to startFreezeRender, which repeats the
// checks made here because time may pass before the answer.
void AppShell::freezeTracks (const std::vector<int>& trackIndices)
{
    if (!ShellTransportOps::sampleStretchesSettled (*this))
        return;
    const auto& state = store.getState();
    const auto tracks = Virodad::collectFreezableTrackIndices (state, trackIndices);
    if (tracks.empty())
        return;
    const bool several = tracks.size() > 1;
    // One keyed track is enough to ask, and a single question covers the whole set.
    for (const int index : tracks)
        if (Virodad::isKeyedByLiveInput (state.tracks[(size_t)index]))
        {
            Virodad::ThemedDialog::showOkCancel (
                several ? "Freeze Tracks" : "Freeze Track",
                juce::String (several ? "One or more of these tracks are" : "This track is")
                    + " keyed by a live audio input. Live input is not available while freezing - the frozen audio "
                      "will be rendered with a silent modulator/sidechain key.\n\nFreeze anyway?",
                [safe = juce::WeakReference<AppShell> (this), tracks] (bool ok)
                {
                    // The tracks were captured by value, since the locals are gone by the time the
                    // user answers.
                    if (ok && safe != nullptr)
                        safe->startFreezeRender (tracks);
                },
                this, "Freeze");
            // The freeze continues from the dialog's callback; falling through would start the
            // render before the answer.
            return;
        }
    startFreezeRender (tracks);
}

// Can run more than once for one freeze: while pitch renders are pending it returns, and their
// callback enters it again from the top with the same request.
void AppShell::startFreezeRender (const std::vector<int>& trackIndices)
{
    // The live-input question may have been answered while a stretch started.
    if (!ShellTransportOps::sampleStretchesSettled (*this))
        return;
    // The indices are filtered again against the present state, since tracks may have changed
    // during the question or the wait for pitch renders.
    const auto tracks = Virodad::collectFreezableTrackIndices (store.getState(), trackIndices);
    if (tracks.empty())
        return;
    // The render hears the clips' pitch corrections, so they are rendered first.
    if (!Virodad::pitchRendersSettled (Virodad::pitchRepositoryOf (*this), this,
                                       [safe = juce::WeakReference<AppShell> (this), trackIndices]
                                       {
                                           if (safe != nullptr)
                                               safe->startFreezeRender (trackIndices);
                                       }))
        return;
    // Stopping comes after the checks that can still turn back, so playback is not interrupted for
    // a freeze that has to wait.
    Virodad::stopTransportForOfflineRender (engine, store, *transportState->takeRecorder, automationWriteEngine,
                                            [this] { stopPlayback(); });

    std::vector<Virodad::FreezeItem> items;
    // A track for which no file could be made is left out, and the others are still frozen.
    for (const int index : tracks)
        if (const auto file = makeTrackRenderFile (index, "freeze"); file != juce::File())
            items.push_back ({index, store.getState().tracks[(size_t)index].name, file, 0.0, 0.0, false});
    if (items.empty())
        return;
    // Counts the items and not the tracks asked for: if two tracks were requested and one got no
    // file, the texts use the singular and name the remaining track.
    const bool several = items.size() > 1;
    // Has to be built before the items are moved into the job, since it reads their number and the
    // first name.
    const auto status = several ? "Rendering " + juce::String (items.size()) + " tracks..."
                                : "Rendering " + items.front().trackName + "...";
    // There is no owner to hold this pointer: the job deletes itself at the end of finished().
    auto* job = new TrackFreezeRenderJob (
        several ? "Freezing tracks..." : "Freezing track...", status, this, engine, std::move (items),
        [safe = juce::WeakReference<AppShell> (this), several] (bool success, const juce::String& error,
                                                                const std::vector<Virodad::FreezeItem>& done)
        {
            if (success && safe != nullptr)
            {
                // All finished tracks go to the store in one call, which is what keeps the freeze
                // a single undo step.
                Virodad::applyFreezeResults (safe->store, done);
                return;
            }
            // Reached after a cancel, a failure, or a success whose shell has gone. In each case
            // no track will refer to the rendered files, so they are removed.
            for (const auto& item : done)
                item.file.deleteFile();
            // The error is empty after a cancel, so the user is not told about something they
            // chose themselves.
            if (error.isNotEmpty() && safe != nullptr)
                Virodad::ThemedDialog::showMessage (several ? "Freeze Tracks" : "Freeze Track", error, safe.get());
        });
    job->openWindow();
}

void AppShell::unfreezeTracks (const std::vector<int>& trackIndices)
{
    Virodad::unfreezeTracks (store, trackIndices);
}

// The content editor's pill: the shown clip's track's freeze state, over the editor.
void AppShell::placeFreezePill()
{
    const auto& state = store.getState();
    auto* active = clipEditors->contentEditors.getActiveEditor();
    const auto* clip = active != nullptr ? state.findContent (active->getContent()) : nullptr;
    // These zeros stand when there is no active editor, no matching clip, or a clip whose track
    // index is out of range. They are still handed on below, so the state of a previously shown
    // clip does not linger.
    int status = 0;
    juce::int64 trackId = 0;
    if (clip != nullptr && clip->trackIndex >= 0 && clip->trackIndex < (int)state.tracks.size())
    {
        const auto& track = state.tracks[(size_t)clip->trackIndex];
        status = getFreezeStatus (track);
        trackId = track.trackId;
    }
    clipEditors->contentEditors.freezePillTrackId = trackId;
    clipEditors->contentEditors.setFreezeState (status);
    // The clock's cached answer: this runs 20 times a second, and
    // Component::isShowing asks the X server whether the window is minimised.
    if (Virodad::isShowingCached (clipEditors->contentEditors))
        clipEditors->contentEditors.positionFreezePill();
}

// The cache is asked by index, so the track is first looked up by its id. An id that is not in the
// store gives 0, the same value placeFreezePill uses when there is no clip.
int AppShell::getFreezeStatus (const VirodadStore::TrackState& track)
{
    const auto& tracks = store.getState().tracks;
    for (int i = 0; i < (int)tracks.size(); ++i)
        if (tracks[(size_t)i].trackId == track.trackId)
            return freezeStatusCache.statusOf (store.getState(), i, juce::Time::getMillisecondCounter());
    return 0;
}

// Gives an empty File when the index is out of range or the project storage is not available;
// callers must test for it before rendering.
juce::File AppShell::makeTrackRenderFile (int trackIndex, const juce::String& prefix)
{
    const auto& tracks = store.getState().tracks;
    // The index is tested first, so a bad one does not set off ensureProjectStorage.
    if (trackIndex < 0 || trackIndex >= (int)tracks.size() || !ensureProjectStorage())
        return {};
    const auto samples = getSamplesFolder();
    (void)samples.createDirectory();
    // The name is built from the track's id and not its position: prefix "freeze" and id 7 give
    // the base "freeze_7".
    return Virodad::ProjectSampleFiles::nextFreeSampleFile (samples, prefix + "_" + juce::String (tracks[(size_t)trackIndex].trackId));
}

// When this returns false the user has already been told, so a caller can simply return.
bool AppShell::ensureTrackCapacity (int tracksToAdd)
{
    if (Virodad::hasTrackCapacity (store.getState(), tracksToAdd))
        return true;
    ShellDialogOps::showShellMessage (*this, "Track limit reached",
                                      "A project can contain at most " + juce::String (Virodad::maxProjectTracks) + " tracks.");
    return false;
}

// A track rendered back as one audio clip, on a new track below it or in place.
void AppShell::bounceTrack (int trackIndex, bool toNewTrack)
{
    // Passes the same gates as a freeze, in the same order: stretches, the track filter, pitch
    // renders, and then the transport stop.
    if (!ShellTransportOps::sampleStretchesSettled (*this))
        return;
    const auto tracks = Virodad::collectFreezableTrackIndices (store.getState(), {trackIndex});
    if (tracks.empty())
        return;
    if (!Virodad::pitchRendersSettled (Virodad::pitchRepositoryOf (*this), this,
                                       [safe = juce::WeakReference<AppShell> (this), trackIndex, toNewTrack]
                                       {
                                           // Starts over from the top, so the stretches and the
                                           // track are checked again after the wait.
                                           if (safe != nullptr)
                                               safe->bounceTrack (trackIndex, toNewTrack);
                                       }))
        return;
    Virodad::stopTransportForOfflineRender (engine, store, *transportState->takeRecorder, automationWriteEngine,
                                            [this] { stopPlayback(); });
    const auto file = makeTrackRenderFile (trackIndex, "bounce");
    if (file == juce::File())
        return;
    // Indexing is valid here because makeTrackRenderFile returns a file only for an index within
    // range.
    const auto name = store.getState().tracks[(size_t)trackIndex].name;
    std::vector<Virodad::FreezeItem> items{{trackIndex, name, file, 0.0, 0.0, false}};
    auto* job = new TrackFreezeRenderJob (
        toNewTrack ? "Bouncing track to new track..." : "Bouncing track in place...", "Rendering " + name + "...", this,
        engine, std::move (items),
        [safe = juce::WeakReference<AppShell> (this), toNewTrack] (bool success, const juce::String& error,
                                                                   const std::vector<Virodad::FreezeItem>& done)
        {
            // The list was built with one item, so the front is the bounced track, after a failure
            // too.
            const auto& item = done.front();
            if (success && safe != nullptr)
            {
                safe->applyBounceResult (item.trackIndex, toNewTrack, item.file, item.sampleRate, item.lengthSeconds);
                return;
            }
            // As with a freeze, a cancel, a failure or a closed shell leaves a file that no clip
            // will use.
            item.file.deleteFile();
            if (error.isNotEmpty())
                Virodad::ThemedDialog::showMessage ("Bounce Track", error, safe.get());
        });
    job->openWindow();
}

// Runs after the render, with the index the track had when the bounce began, so the range is
// tested again before anything is read through it.
void AppShell::applyBounceResult (int trackIndex, bool toNewTrack, const juce::File& rendered, double sampleRate,
                                  double lengthSeconds)
{
    // The track went while the render ran: its file has no owner.
    if (trackIndex < 0 || trackIndex >= (int)store.getState().tracks.size())
    {
        rendered.deleteFile();
        return;
    }
    clipFiles->projectSamples.registerProjectSampleFile (rendered);
    // Capacity matters for a new track only; a bounce in place adds none.
    if (toNewTrack && !ensureTrackCapacity (1))
        return;
    const auto& tempo = engine.getTempoMap();
    // The render measures its length in seconds while clips are laid out in beats, so the tempo
    // map does the conversion. At a steady 120 BPM, 4 seconds become 8 beats.
    Virodad::applyBounceResult (store, trackIndex, toNewTrack, rendered, sampleRate, lengthSeconds,
                                [&tempo] (double s) { return tempo.secondsToBeat (s); });
}
