#pragma once

// One engine clip as the arrangement shows it. The shell's live-recording
// preview calls makeClipVM with no caches and then ClipVM::appendHeldNotes.

#include "arrangement/presenter/ArrangementViewModel.h"
#include "engine/ClipSnapshot.h"

#include <unordered_map>

namespace Virodad::Arrangement
{
// A cheap look at a notes clip that tells whether its notes may have changed
// since the signature was taken: the event count, the clip's edit counter, the
// notes document the sync applied, and the first and last events.
struct NotesQuickKey
{
    int eventCount = -1;
    juce::uint64 changeCounter = 0;
    const void* appliedNotes = nullptr;
    const void* firstEvent = nullptr;
    const void* lastEvent = nullptr;
    double firstTime = 0.0, lastTime = 0.0;

    bool operator== (const NotesQuickKey&) const = default;
};

NotesQuickKey notesQuickKey (const TrackContent& clip);

struct MiniNotesCacheEntry
{
    uint64_t signature = 0; // of the notes the miniature was built from
    std::shared_ptr<const MiniNotesVM> miniNotes;
    NotesQuickKey quickKey;  // the clip as it was when the signature was taken
    uint64_t lastSeenBuild = 0;
};

using MiniNotesCache = std::unordered_map<int64_t, MiniNotesCacheEntry>;
using AliasCounts = std::unordered_map<int64_t, int>; // clips per source id

// A stretch job waiting for a clip's source.
struct PendingStretch
{
    double ratio = 1.0;
    bool keepEnd = false;
    int64_t contentId = 0; // the clip the job was started for
};

using PendingStretches = std::unordered_map<int64_t, PendingStretch>;

ClipVM makeClipVM (const TrackContent& clip, const AliasCounts* aliasCounts = nullptr,
                   const ClipSnapshot* snapshot = nullptr, MiniNotesCache* miniNotesCache = nullptr,
                   const PendingStretches* pendingStretches = nullptr, uint64_t buildStamp = 0);
} // namespace Virodad::Arrangement
