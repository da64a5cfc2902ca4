#pragma once

// One engine clip as the arrangement shows it. The shell's live-recording
// preview calls makeClipVM with no caches and then ClipVM::appendHeldNotes.

#include "arrangement/presenter/ArrangementViewModel.h"
#include "engine/ClipSnapshot.h"

#include <unordered_map>

namespace Virodad::Arrangement
{
struct MiniNotesCacheEntry
{
    uint64_t signature = 0; // of the notes the miniature was built from
    std::shared_ptr<const MiniNotesVM> miniNotes;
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
                   const PendingStretches* pendingStretches = nullptr);
} // namespace Virodad::Arrangement
