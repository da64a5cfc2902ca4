/*
 * Gives presenter tests a working store and engine, and replaces the services around the presenter
 * with callbacks that log their calls. A test sends an intent through the fake panel; the
 * presenter changes the store or calls a service, the store's listeners carry the new state to the
 * engine and note the action, and the panel keeps what it is shown. The callbacks point back to
 * the harness, so it has to stay in place and outlive any presenter built from makeDeps.
 */
#pragma once

// A store, an engine kept equal to it by the sync, a presenter with recording
// services, and a fake panel: the presenter's world without the shell.

#include "arrangement/presenter/ArrangementPresenter.h"
#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"
#include "store/Action.h"
#include "store/StateStore.h"
#include "sync/StateStoreSync.h"
#include "sync/TransportCoordinator.h"

#include <memory>
#include <string>
#include <vector>

namespace ArrangementTest
{
// Undo details copied out of a dispatched action; kind is the action's index(), which tells one
// action type from another.
struct DispatchRecord
{
    juce::String label;
    bool recordsUndo = false;
    bool mergeable = false;
    size_t kind = 0;
};

// Keeps the last timeline and model it was given and counts the calls, so a test can check what a
// refresh showed and how many there were. slots and suspended are set by the test.
class FakePanel : public Virodad::Arrangement::ArrangementPanelPort
{
public:
    int slots = 8;
    bool suspended = false;
    int timelineCount = 0;
    int modelCount = 0;
    Virodad::Arrangement::TimelineInfo timeline;
    Virodad::Arrangement::ArrangementViewModel model;

    int getTrackSlotCount() const override { return slots; }
    bool isRefreshSuspended() const override { return suspended; }
    void setTimeline (const Virodad::Arrangement::TimelineInfo& t) override
    {
        timeline = t;
        ++timelineCount;
    }
    void setViewModel (const Virodad::Arrangement::ArrangementViewModel& m) override
    {
        model = m;
        ++modelCount;
    }
};

// Member order matters: the sync and the transport take references to members above them, and the
// presenter, declared after the two logs, is destroyed before them.
struct Harness
{
    HostAudioProcessor engine;
    VirodadStore::StateStore store;
    VirodadStore::StateStoreSync sync{engine};
    TransportCoordinator transport{engine, store};
    std::vector<DispatchRecord> dispatched;
    std::vector<std::string> calls; // services the presenter called, in order
    std::unique_ptr<Virodad::ArrangementPresenter> presenter;
    FakePanel panel;

    explicit Harness (int trackCount = 4)
    {
        store.subscribe ([this] (const VirodadStore::AppState& s) { sync.syncToEngine (s, {}, false, false); });
        store.subscribeToActions (
            [this] (const VirodadStore::Action& a, const VirodadStore::AppState&, const VirodadStore::AppState&)
            {
                const auto& head = VirodadStore::getActionUndoInfo (a);
                dispatched.push_back ({head.label, head.recordsUndo, head.mergeable, a.index()});
            });
        store.replaceState (VirodadStore::makeDefaultAppState (trackCount), true);
        presenter = std::make_unique<Virodad::ArrangementPresenter> (makeDeps());
        presenter->attach (panel);
    }

    Virodad::ArrangementPresenter::Dependencies makeDeps()
    {
        Virodad::ArrangementPresenter::Dependencies d{engine, store};
        d.transport = &transport;
        auto log = [this] (std::string name) { calls.push_back (std::move (name)); };
        d.selectTrack = [log] (int t) { log ("selectTrack " + std::to_string (t)); };
        d.showRackTab = [log] { log ("showRackTab"); };
        d.setMasterSelected = [log] (bool b) { log (b ? "setMasterSelected 1" : "setMasterSelected 0"); };
        d.showStatusMessage = [log] (const juce::String& s, int) { log ("status " + s.toStdString()); };
        // Unlike the other services this one does the work: it dispatches a mergeable move, naming
        // the stored clip by the engine clip's uniqueId. clip must not be null; from and to are
        // ignored, so no track change is asked for.
        d.moveClip = [this, log] (int from, TrackContent* clip, int to, double beat)
        {
            log ("moveClip");
            VirodadStore::MoveContentAction move;
            move.contentId = clip->uniqueId;
            move.newStartBeat = beat;
            move.undo = VirodadStore::makeActionUndoInfo ("Move clip", true, true);
            juce::ignoreUnused (from, to);
            store.dispatch (move);
        };
        d.deleteClip = [log] (int, TrackContent*) { log ("deleteClip"); };
        d.beforeTrackRemoved = [log] (int t) { log ("beforeTrackRemoved " + std::to_string (t)); };
        // An opaque colour with the index in its low bits: track 3 gives 0xff000003, so a test can
        // tell whose colour it got.
        d.trackColour = [] (int index, const juce::String&) { return juce::Colour ((juce::uint32) (0xff000000 | (unsigned) index)); };
        return d;
    }

    void send (const Virodad::Arrangement::ArrangementIntent& intent) { panel.sendIntent (intent); }

    const VirodadStore::AppState& state() const { return store.getState(); }

    int64_t trackId (int index) const { return state().tracks[(size_t) index].trackId; }

    // Adds a clip through the store; the sync gives the engine its copy.
    int64_t addClip (int track, int type, double start, double length)
    {
        // A copy, not a reference, because the dispatch changes the map. The clip whose id is not
        // in the copy is the new one; 0 means none was added.
        const auto before = state().contents;
        VirodadStore::CreateContentAction create;
        create.trackIndex = track;
        create.type = type;
        create.startBeat = start;
        create.lengthBeats = length;
        create.name = "Clip";
        create.sampleRate = 44100.0;
        create.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
        store.dispatch (create);
        for (const auto& [id, c] : state().contents)
            if (before.count (id) == 0)
                return id;
        return 0;
    }
};
} // namespace ArrangementTest
