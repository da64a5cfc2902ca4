#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>
#include <vector>

class TrackContent;

namespace VirodadStore
{
struct AppState;
class StateStore;
} // namespace VirodadStore

namespace Virodad
{
class ContentEditorContainer;

// One automatic mute or unmute of a track, a track effect or a master effect
// whose plug-in failed or works again.
//   kind 0/3: mute/unmute the track; 1/4: a track effect; 2/5: a master effect.
// The item is addressed by `trackId` and `slotUid` when they are set: the
// request runs later, after other edits may have moved tracks and slots. The
// indices are where the item stood when the request was made, used only when
// no id is given.
struct AutoMuteRequest
{
    int32_t kind = 0;
    int32_t trackIndex = -1; // -1 in a master-effect request
    int32_t slotIndex = -1;  // -1 in a track request
    juce::int64 trackId = 0; // 0: address the track by index
    juce::String slotUid;    // empty: address the slot by index
};

// A clip that a running recording writes into.
struct RecordingTakeClip
{
    int trackIndex = -1;
    TrackContent* content = nullptr;
};

// What the state-sync callbacks need of the shell. The shell is a component
// and implements this itself, so a posted message can hold a weak reference
// to the component and find the shell through it.
class StateSyncShell
{
public:
    virtual ~StateSyncShell() = default;

    virtual juce::Component& getShellComponent() = 0;
    virtual VirodadStore::StateStore& getStore() = 0;
    virtual bool isShuttingDown() const = 0;

    // Raised before each reseeding of the store; a UI apply posted under an
    // older generation is stale.
    virtual juce::int64 getStateGeneration() const = 0;

    // Each does nothing when the shell lacks the part it names.
    virtual void applyStateWithUiApplier (const VirodadStore::AppState& state) = 0;
    virtual void refreshRunningSamplePreview() = 0;
    virtual void showStateInContentEditorPresenter (const VirodadStore::AppState& state) = 0;
    virtual void setReconcileTimeMs (double milliseconds) = 0;

    // May be null.
    virtual ContentEditorContainer* getContentEditorContainer() = 0;
    // Drops every remembered pointer to a removed engine clip; `identity`
    // may already be freed, so it is only compared.
    virtual void forgetRemovedContent (const TrackContent* identity) = 0;

    // The clip shown in the bottom editor, or null.
    virtual TrackContent* getActiveContent() const = 0;
    virtual void clearActiveContent() = 0;

    // The arrangement panel's active content id; none without a panel or an
    // active clip. Clearing it leaves no track highlighted.
    virtual std::optional<juce::int64> getArrangementActiveContentId() const = 0;
    virtual void clearArrangementActiveContent() = 0;

    virtual std::vector<RecordingTakeClip>& getRecordingNoteClips() = 0;
    virtual std::vector<RecordingTakeClip>& getRecordingAudioClips() = 0;
};
} // namespace Virodad
