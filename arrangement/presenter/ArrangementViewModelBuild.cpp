// Builds the arrangement view model: header rows from the store's state,
// clips from the engine tracks (which the sync keeps equal to the state).

#include "arrangement/presenter/ArrangementClipVM.h"
#include "arrangement/presenter/ArrangementPresenter.h"
#include "arrangement/presenter/ArrangementSignatures.h"
#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace Virodad::Arrangement
{
namespace
{
// An alias names its original in sourceContentId, and zero means the clip is its own source.
// Original 7 and its aliases 8 and 9 therefore all give 7, the key under which alias counts and
// pending stretches are stored.
int64_t sourceIdOf (const TrackContent& clip)
{
    return clip.sourceContentId != 0 ? clip.sourceContentId : clip.uniqueId;
}

// Linear search. A null snapshot and a clip that is not listed both give null, on which makeClipVM
// copies the data from the clip instead.
const ClipSnapshot::Entry* snapshotEntry (const ClipSnapshot* snapshot, int64_t id)
{
    if (snapshot == nullptr)
        return nullptr;
    for (const auto& entry : snapshot->entries)
        if ((int64_t) entry.contentId == id)
            return &entry;
    return nullptr;
}
} // namespace

// Each pointer may be null: the fields it feeds then keep their defaults or are worked out from
// the clip alone. The cache is written to as well as read, and buildStamp marks the entries this
// build has used.
ClipVM makeClipVM (const TrackContent& clip, const AliasCounts* aliasCounts, const ClipSnapshot* snapshot,
                   MiniNotesCache* cache, const PendingStretches* pending, uint64_t buildStamp)
{
    ClipVM vm;
    vm.contentId = clip.uniqueId;
    vm.sourceContentId = sourceIdOf (clip);
    vm.kind = clip.type;
    vm.startBeat = clip.startBeat;
    vm.lengthBeats = clip.lengthBeats;
    vm.contentStartOffset = clip.contentStartOffset;
    vm.loopLengthBeats = clip.loopLengthBeats;
    vm.loopDisabled = clip.loopDisabled;
    vm.name = clip.name;
    vm.recording = clip.isRecording;
    vm.lengthIsManual = clip.lengthIsManual;
    vm.canFitToContent = clip.lengthIsManual; // an automatic length already fits
    vm.selected = clip.selected;
    if (aliasCounts != nullptr && ! aliasCounts->empty())
        if (auto found = aliasCounts->find (vm.sourceContentId); found != aliasCounts->end())
            vm.aliasCount = found->second;
    if (pending != nullptr && ! pending->empty())
        if (auto found = pending->find (vm.sourceContentId); found != pending->end())
        {
            vm.pendingStretchRatio = found->second.ratio;
            // The ratio goes to every clip of the source, but keeping the end only to the clip the
            // stretch was started on. applyFinishedStretch does the same: aliases keep their
            // start.
            vm.pendingStretchKeepsEnd = found->second.keepEnd && found->second.contentId == vm.contentId;
        }

    if (clip.type == TrackContent::sampleKind)
    {
        vm.audio = clip.processedAudio;
        vm.sampleRate = clip.sampleRate;
        vm.sampleLengthSeconds = clip.sampleLengthSeconds;
        vm.sampleGain = clip.sampleGain;
        vm.sampleNormalize = clip.sampleNormalize;
        vm.sampleLoaded = clip.sampleLoaded;
        vm.fadeInBeats = clip.fadeInBeats;
        vm.fadeOutBeats = clip.fadeOutBeats;
        vm.fadeInCurveY = clip.fadeInCurveY;
        vm.fadeOutCurveY = clip.fadeOutCurveY;
    }
    else if (clip.type == TrackContent::notesKind)
    {
        vm.eventCount = (uint32_t) clip.notes.getNumEvents();
        if (cache != nullptr)
        {
            // The lookup creates the entry on first sight. It is stamped before the key is
            // compared, so an unchanged clip also survives the sweep at the end of buildViewModel.
            auto& entry = (*cache)[clip.uniqueId];
            entry.lastSeenBuild = buildStamp;
            const auto key = notesQuickKey (clip);
            // Hash the notes only when the cheap look says they may have moved.
            if (entry.miniNotes == nullptr || entry.quickKey != key)
            {
                uint64_t signature = 0;
                auto mini = buildMiniNotes (clip.notes, &signature);
                // Same notes: the shared miniature stays the one views hold.
                if (entry.miniNotes == nullptr || entry.signature != signature)
                    entry.miniNotes = std::make_shared<const MiniNotesVM> (std::move (mini));
                // Signature and key are stored even when the old miniature was kept; otherwise a
                // moved key over equal notes would cause a new hash on every build.
                entry.signature = signature;
                entry.quickKey = key;
            }
            vm.notesSignature = entry.signature;
            vm.miniNotes = entry.miniNotes;
        }
        else
        {
            // With no cache the notes are hashed and a new miniature is made on each call.
            vm.miniNotes = std::make_shared<const MiniNotesVM> (buildMiniNotes (clip.notes, &vm.notesSignature));
        }
    }
    else if (clip.type == TrackContent::beatsKind)
    {
        // The steps are shared with the snapshot when its entry has them, which saves a copy. If
        // not, they are copied from the clip, so a beats clip needs beatsStepData to be set.
        const auto* entry = snapshotEntry (snapshot, clip.uniqueId);
        vm.beatsSteps = entry != nullptr && entry->beatsData != nullptr
                            ? entry->beatsData
                            : std::make_shared<const TrackContent::BeatsStepData> (*clip.beatsStepData);
    }

    if (! clip.clipAutomationLanes.empty())
    {
        // Same choice as for the steps: share the snapshot's lanes or copy the clip's. A clip
        // without lanes skips this and keeps the default clipAutomation.
        const auto* entry = snapshotEntry (snapshot, clip.uniqueId);
        vm.clipAutomation = entry != nullptr && entry->clipAutomation != nullptr
                                ? entry->clipAutomation
                                : std::make_shared<const std::vector<AutomationLane>> (clip.clipAutomationLanes);
    }
    return vm;
}

// Costs the same for any number of notes, since it looks at the ends of the sequence only. A
// change in the middle that keeps the event count has to show in changeCounter or in the
// appliedNotes address, or makeClipVM goes on using the cached miniature.
NotesQuickKey notesQuickKey (const TrackContent& clip)
{
    NotesQuickKey key;
    const int n = clip.notes.getNumEvents();
    key.eventCount = n;
    key.changeCounter = clip.changeCounter;
    // Only the address is taken here; getArray gives null when the var holds no array.
    key.appliedNotes = clip.appliedNotesVar.getArray();
    // An empty sequence has no first or last event to read, so those fields keep their defaults.
    if (n > 0)
    {
        const auto* first = clip.notes.getEventPointer (0);
        const auto* last = clip.notes.getEventPointer (n - 1);
        key.firstEvent = first;
        key.lastEvent = last;
        key.firstTime = first->message.getTimeStamp();
        key.lastTime = last->message.getTimeStamp();
    }
    return key;
}

// Draws notes that are still held into this view model alone. Each becomes a bar from its start up
// to now, in beats from the clip's start, and a new miniature and signature replace the old ones.
void ClipVM::appendHeldNotes (double now, const std::vector<HeldNote>& held)
{
    if (kind != TrackContent::notesKind)
        return;
    // Comes before the check for held notes, so the clip also grows while no key is down. It never
    // gets shorter here.
    if (now > lengthBeats)
        lengthBeats = now;
    if (held.empty())
        return;
    // The miniature is const and may be shared with the cache, so the held notes go into a copy.
    auto mini = miniNotes != nullptr ? *miniNotes : MiniNotesVM{};
    // An empty miniature starts with the limits crossed, so the first pitch sets both: a single
    // note 60 gives 60 to 60. If every held note is skipped, low stays above high and the range is
    // left alone.
    int low = mini.notes.empty() ? 127 : mini.lowestPitch;
    int high = mini.notes.empty() ? 0 : mini.highestPitch;
    SignatureMixer m;
    // The old signature goes in first, so the result depends on the recorded notes as well as on
    // the held ones.
    m.add (notesSignature);
    for (const auto& note : held)
    {
        // A note held since before the clip began is cut at its left edge: start -0.5 with now at
        // 1.0 gives a bar at 0 of length 1.0.
        const double start = juce::jmax (0.0, note.startBeat);
        if (start > now)
            continue;
        // A note pressed just now still gets a visible width: start 2.0 with now at 2.01 gives
        // 0.05 instead of 0.01.
        const double length = juce::jmax (now - start, 0.05);
        const int pitch = juce::jlimit (0, 127, note.pitch);
        mini.notes.push_back ({(float) start, (float) length, pitch});
        low = juce::jmin (low, pitch);
        high = juce::jmax (high, pitch);
        m.add ((int32_t) pitch);
        m.add (start);
        m.add (length);
    }
    if (low <= high)
    {
        mini.lowestPitch = low;
        mini.highestPitch = high;
    }
    notesSignature = m.h;
    miniNotes = std::make_shared<const MiniNotesVM> (std::move (mini));
}
} // namespace Virodad::Arrangement

namespace Virodad
{
using namespace Arrangement;

namespace
{
// Makes one row per enabled lane, for a track or, with trackIndex -1, for the master. Without the
// callbacks a row shows the raw parameter id and a default of 0.
TrackAutomationVM lanesVM (const std::vector<AutomationLane>& lanes, int trackIndex,
                           const ArrangementPresenter::Dependencies& deps)
{
    TrackAutomationVM vm;
    for (const auto& lane : lanes)
    {
        // Comes before the enabled check, so a parameter whose lane is switched off still counts
        // as having points.
        if (! lane.points.empty())
            vm.parametersWithPoints.insert (lane.parameterId);
        if (! lane.enabled)
            continue;
        AutomationLaneVM row;
        row.parameterId = lane.parameterId;
        row.displayName = deps.automationParameterName ? deps.automationParameterName (trackIndex, lane.parameterId)
                                                       : lane.parameterId;
        row.defaultValue = deps.automationDefaultValue ? deps.automationDefaultValue (trackIndex, lane.parameterId) : 0.0f;
        row.targetId = lane.parameterId;
        row.points = lane.points;
        row.enabled = lane.enabled;
        vm.lanes.push_back (std::move (row));
    }
    return vm;
}
} // namespace

// Fills the header rows first, then the alias counts and pending stretches that the clips need,
// then the clips, and the automation lanes last. It also changes the presenter: the build number,
// the miniature cache and the stored automation signature.
ArrangementViewModel ArrangementPresenter::buildViewModel (const VirodadStore::AppState& state, int slotCount)
{
    ArrangementViewModel model;
    const int n = juce::jmax (0, slotCount);
    model.trackTypeFilter = state.project.trackTypeFilter;
    model.surroundMaster = state.project.masterLayout != 0;
    model.masterCollapsed = state.project.masterCollapsed;
    model.masterHeight = state.project.masterHeight;

    const int stateCount = (int) state.tracks.size();
    // Has to be complete before the first row is made, because a solo on a later track dims the
    // rows above it.
    bool anySolo = false;
    for (int i = 0; i < juce::jmin (n, stateCount); ++i)
        anySolo = anySolo || state.tracks[(size_t) i].solo;

    model.tracks.resize ((size_t) n);
    model.trackClips.resize ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        auto* track = engineTrack (i);
        // The slot keeps its default row, so that an index in the model remains the track's index.
        if (track == nullptr)
            continue;
        auto& row = model.tracks[(size_t) i];
        row.valid = true;
        row.kind = track->kind;
        row.hasEffects = ! track->effectSlots.isEmpty();
        // A slot beyond the state's track list takes its values from the engine track, and
        // hasState is not set for it.
        const auto* st = i < stateCount ? &state.tracks[(size_t) i] : nullptr;
        if (st != nullptr)
        {
            row.trackId = st->trackId;
            row.colour = deps.trackColour ? deps.trackColour (st->colorIndex, st->customColor) : juce::Colour();
            row.solo = st->solo;
            row.mute = st->mute;
            row.volume = st->volume;
            row.pan = st->pan;
            row.hasState = true;
            row.collapsed = st->collapsed;
            row.height = st->height;
            row.automationSpace = st->automationSpace;
            row.automationLanesInHeight = st->automationLanesInHeight;
            row.armed = st->armed;
            row.monitor = st->monitor;
            row.iconFileName = st->iconFileName;
            row.freezeState = deps.freezeState ? deps.freezeState (*st) : 0;
        }
        else
        {
            row.colour = deps.trackColour ? deps.trackColour (0, {}) : juce::Colour();
            row.solo = track->soloed;
            row.mute = track->muted;
            row.volume = track->volume;
            row.pan = track->pan;
        }
        // Mute wins over solo: a row with both is dimmed.
        row.dimmed = row.mute || (anySolo && ! row.solo);

        // The first name that is filled in wins: the state's, the instrument's for kind 0, then
        // the engine track's. With none of them, slot 4 is called "Track 5".
        if (st != nullptr && st->name.isNotEmpty())
            row.name = st->name;
        else if (track->kind == 0 && track->instrumentName.isNotEmpty())
            row.name = track->instrumentName;
        else if (track->name.isNotEmpty() && track->name != "(empty)")
            row.name = track->name;
        else
            row.name = "Track " + juce::String (i + 1);
    }

    // Alias counts over every engine track. Only sources that have aliases
    // get an entry (a clip not found counts 1), so a project without aliases
    // costs no map work: first the aliases per source, then their originals.
    auto& aliasCounts = aliasCountsScratch;
    // The map is a member that lives on between builds; without the clear, old counts would add
    // up.
    aliasCounts.clear();
    for (int t = 0; t < 128; ++t)
        if (auto* track = engineTrack (t))
            for (auto* clip : track->contents)
                if (clip != nullptr && clip->sourceContentId != 0)
                    ++aliasCounts[clip->sourceContentId];
    // Needs the first pass to be complete, as an alias may sit on a later track than its original.
    // An original with two aliases has 2 from the first pass and gets 3 here, and all three clips
    // show that number.
    if (! aliasCounts.empty())
        for (int t = 0; t < 128; ++t)
            if (auto* track = engineTrack (t))
                for (auto* clip : track->contents)
                    if (clip != nullptr && clip->sourceContentId == 0)
                        if (auto found = aliasCounts.find (clip->uniqueId); found != aliasCounts.end())
                            ++found->second;

    // Jobs from another state epoch are left out, so their ratio does not appear on the present
    // clips.
    const auto pending = pendingStretchesBySource (deps.store.getStateEpoch());

    const uint64_t build = ++viewModelBuilds;
    // trackClips has n entries and the engine loops here cover 128 tracks, so the smaller number
    // bounds both.
    for (int i = 0; i < juce::jmin (n, 128); ++i)
    {
        auto* track = engineTrack (i);
        if (track == nullptr)
            continue;
        auto& entry = model.trackClips[(size_t) i];
        entry.valid = true;
        // The reference stays in scope for the whole clip loop, because snapshot is a plain
        // pointer taken from it.
        const auto snapshotRef = track->clipSnapshot.readForMessageThread();
        const auto* snapshot = snapshotRef.get();
        SignatureMixer m;
        // One number for the whole track: the size of the contents first, then the signature of
        // each clip.
        m.add ((int64_t) track->contents.size());
        entry.clips.reserve ((size_t) track->contents.size());
        for (auto* clip : track->contents)
        {
            if (clip == nullptr)
                continue;
            entry.clips.push_back (makeClipVM (*clip, &aliasCounts, snapshot, &miniNotesCache, &pending, build));
            m.add (clipSignature (entry.clips.back()));
        }
        entry.signature = m.h;
    }
    // Entries of clips that are gone; none when every entry was seen now.
    size_t notesClipsSeen = 0;
    // Each notes clip seen in this build has a cache entry, so equal sizes mean nothing is stale
    // and the sweep is skipped. With 5 entries and 4 clips seen, the one with an older stamp is
    // erased.
    for (const auto& entry : model.trackClips)
        for (const auto& clip : entry.clips)
            notesClipsSeen += clip.kind == TrackContent::notesKind ? 1 : 0;
    if (miniNotesCache.size() != notesClipsSeen)
        for (auto it = miniNotesCache.begin(); it != miniNotesCache.end();)
            it = it->second.lastSeenBuild == build ? std::next (it) : miniNotesCache.erase (it);

    buildBusActivity (state, model, n);

    uint64_t sig = Arrangement::automationSignature (state);
    // The generation is mixed in so that a new one rebuilds the lanes even when the state's
    // automation gives the same signature.
    if (deps.documentGeneration)
    {
        SignatureMixer m;
        m.add (sig);
        m.add (deps.documentGeneration());
        sig = m.h;
    }
    // With an unchanged signature the model carries no lanes and automationChanged is not set, so
    // the receiver has to keep those it has. The valid flag lets the first build through whatever
    // the signature is.
    if (! (automationSignatureValid && sig == automationSignature))
    {
        automationSignature = sig;
        automationSignatureValid = true;
        model.automationChanged = true;
        model.trackLanes.resize (128);
        for (int i = 0; i < 128; ++i)
            if (auto* track = engineTrack (i))
            {
                // Held while lanesVM copies the lanes. The name and default value callbacks run
                // inside it, and since a SpinLock is not re-entrant they must not take lanesLock
                // themselves.
                const juce::SpinLock::ScopedLockType lock (track->lanesLock);
                model.trackLanes[(size_t) i] = lanesVM (track->automationLanes, i, deps);
            }
        model.masterLanes = lanesVM (deps.engine.masterAutomationLanes, -1, deps);
    }
    return model;
}
} // namespace Virodad
