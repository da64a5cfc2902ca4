/*
 * Brings the engine's clips in line with the contents table of an AppState. A sync removes clips
 * whose id is gone, then creates, moves or updates the rest; it skips the pass when neither the
 * table nor the tracks' clip snapshots changed since the last complete one. Sample audio is read
 * and rendered outside the contents lock and only installed under it. Pitch edits go as jobs to a
 * scheduler, whose results wait in a mutex-guarded list until the message thread finds the clip by
 * id and offers it the result.
 */
#include "sync/ContentRepository.h"

#include "Common/NotesJson.h"
#include "Common/RenderPathGuard.h"
#include "Common/SampleFileReading.h"
#include "Common/VarDeepEquals.h"
#include "store/json/AutomationLaneJson.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>

namespace VirodadStore
{
namespace
{
using Grid = TrackContent::BeatsStepData;

int engineTypeOf (ContentState::Type type)
{
    switch (type)
    {
    case ContentState::Type::Notes: return TrackContent::notesKind;
    case ContentState::Type::Beats: return TrackContent::beatsKind;
    // A type other than Notes and Beats lands here, so an added enum value would be treated as a
    // sample.
    default: return TrackContent::sampleKind;
    }
}

// Counts of 3 or less, zero and negative ones included, become 4, and larger ones are cut to
// Grid::maxSteps, so the result can bound loops over the grid's columns.
int clampedStepCount (int steps)
{
    return steps <= 3 ? 4 : std::min (steps, Grid::maxSteps);
}

// Parses rows split by "|" and cells split by ",", clamping each value to low..high. With the
// range 0..1 the text "0.5,2|0.25" sets row 0 to 0.5 and 1.0 and the first cell of row 1 to 0.25.
// Cells the text does not reach keep their value, so the grid must be initialised first; surplus
// rows and cells are ignored.
template <typename Cell>
void readValueRows (const juce::String& text, Cell (&cells)[Grid::rowCount][Grid::maxSteps], float low, float high)
{
    if (text.isEmpty())
        return;
    const auto rows = juce::StringArray::fromTokens (text, "|", {});
    for (int r = 0; r < std::min (rows.size(), Grid::rowCount); ++r)
    {
        const auto values = juce::StringArray::fromTokens (rows[r], ",", {});
        for (int c = 0; c < std::min (values.size(), Grid::maxSteps); ++c)
            cells[r][c] = juce::jlimit (low, high, values[c].trim().getFloatValue());
    }
}

// Compares the full arrays, including cells past numSteps, byte by byte. The pattern name is left
// out, because the content state does not supply one.
bool sameGrid (const Grid& a, const Grid& b)
{
    return a.numSteps == b.numSteps && std::memcmp (a.steps, b.steps, sizeof (a.steps)) == 0 &&
           std::memcmp (a.velocity, b.velocity, sizeof (a.velocity)) == 0 &&
           std::memcmp (a.pan, b.pan, sizeof (a.pan)) == 0;
}

// A value that is not an array, such as a void var, gives an empty list, which callers take as a
// clip without slices.
std::vector<int> slicePointsOf (const juce::var& value)
{
    std::vector<int> points;
    if (const auto* list = value.getArray())
        for (const auto& p : *list)
            points.push_back ((int)p);
    return points;
}

bool hasLoadedAudio (const TrackContent& clip)
{
    return clip.processedAudio != nullptr && clip.processedAudio->getNumChannels() > 0 &&
           clip.processedAudio->getNumSamples() > 0 && clip.sampleLengthSeconds > 0.0;
}

// Compares identity, not contents: two vars match when both are void or both refer to the same
// array or object. That is cheap enough for each sync, but data edited in place keeps its identity
// and looks unchanged. Two plain values, such as equal numbers, count as different.
bool sameVarObject (const juce::var& a, const juce::var& b)
{
    if (a.isVoid() || b.isVoid())
        return a.isVoid() && b.isVoid();
    if (a.isArray() || b.isArray())
        return a.getArray() == b.getArray();
    return a.getDynamicObject() != nullptr && a.getDynamicObject() == b.getDynamicObject();
}

void copySingerFields (const ContentState& content, TrackContent& clip)
{
    clip.singerLyrics = content.singerLyrics;
    clip.singerLyricGroups.clear();
    for (const auto& g : content.singerLyricGroups)
        clip.singerLyricGroups.push_back ({g.noteStartIndex, g.noteCount, g.displayLyric});
    clip.singerPhonemeOverrides = content.singerPhonemeOverrides;
    clip.singerPhonemeTiming = content.singerPhonemeTiming;
    clip.singerSubbank = content.singerSubbank;
    clip.generatorType = content.generatorType;
    clip.generatorMode = content.generatorMode;
    clip.generatorState = content.generatorState;
}

// Besides parsing, records which array was applied and how many events came out of it.
// updateEngineContent compares both to decide whether to parse again, so clip.notes must not be
// filled from the state without updating them. The kept var also holds the array alive, so a new
// array cannot turn up at the same address and pass for the old one.
void readNotes (const ContentState& content, TrackContent& clip)
{
    Virodad::notesFromJson (content.notesData, clip.notes, 1);
    clip.appliedNotesVar = content.notesData;
    // Taken after the parse, since the later check compares it with the event count of clip.notes
    // and not with the size of the JSON array.
    clip.appliedNoteCount = clip.notes.getNumEvents();
}

// The applied var is the baseline for the sameVarObject check in updateEngineContent, so lanes and
// var have to be set together.
void readClipAutomation (const ContentState& content, TrackContent& clip)
{
    clip.clipAutomationLanes = automationLanesFromVar (content.clipAutomationData);
    clip.appliedClipAutomationVar = content.clipAutomationData;
}
} // namespace

void beatsGridFromContentState (const ContentState& content, TrackContent::BeatsStepData& grid)
{
    // The texts may be shorter than the grid, and cells they do not cover keep what is set here.
    initBeatsGrid (grid);
    if (content.beatsGridData.isNotEmpty())
    {
        const auto rows = juce::StringArray::fromTokens (content.beatsGridData, "|", {});
        // One character is one step: "1010|01" switches on steps 0 and 2 of row 0 and step 1 of
        // row 1. A character other than '1' switches the step off.
        for (int r = 0; r < std::min (rows.size(), Grid::rowCount); ++r)
            for (int c = 0; c < std::min (rows[r].length(), Grid::maxSteps); ++c)
                grid.steps[r][c] = rows[r][c] == '1';
    }
    readValueRows (content.beatsVelocityData, grid.velocity, 0.0f, 1.0f);
    readValueRows (content.beatsPanData, grid.pan, -1.0f, 1.0f);
    grid.numSteps = clampedStepCount (content.beatsNumSteps);
}

//==============================================================================
ContentRepository::ContentRepository (HostAudioProcessor& e, Virodad::PitchRenderScheduler::Renderer renderer)
    : engine (e), pitchState (std::make_shared<AsyncPitchState>())
{
    // Set before the scheduler exists, because the callback drops a result when it finds no owner.
    pitchState->owner = this;
    // The worker only queues and posts: the result reaches the repository on
    // the message thread (the posted call or an earlier applyFinishedPitchRenders),
    // and only while the repository still exists.
    scheduler = std::make_unique<Virodad::PitchRenderScheduler> (
        [state = pitchState] (Virodad::PitchRenderResult result)
        {
            {
                const std::lock_guard<std::mutex> lock (state->mutex);
                if (state->owner == nullptr)
                    return;
                // Stored before the call is posted, so the posted call finds the result unless an
                // earlier applyFinishedPitchRenders has already taken it.
                state->finished.push_back (std::move (result));
            }
            juce::MessageManager::callAsync (
                [state]
                {
                    ContentRepository* owner = nullptr;
                    {
                        // The lock covers only the read of the owner. applyFinishedPitchRenders
                        // takes the same mutex, so calling it with the lock held would deadlock.
                        const std::lock_guard<std::mutex> lock (state->mutex);
                        owner = state->owner;
                    }
                    // The owner is cleared only on this thread, so it cannot go meanwhile.
                    if (owner != nullptr)
                        owner->applyFinishedPitchRenders();
                });
        },
        std::move (renderer));
}

ContentRepository::~ContentRepository()
{
    {
        // The owner is cleared before the scheduler goes: a result finishing during shutdown is
        // then dropped, and calls already posted find no owner. Those calls hold their own
        // reference to the shared state, so the mutex outlives the repository.
        const std::lock_guard<std::mutex> lock (pitchState->mutex);
        pitchState->owner = nullptr;
    }
    scheduler.reset();
    stashedSamples.clear();
}

// During a sync the track is only noted in the set, which keeps it once however many of its clips
// change; outside a sync the rebuild happens at once.
void ContentRepository::rebuildNotes (Track& track)
{
    if (deferredRebuilds != nullptr)
        deferredRebuilds->insert (&track);
    else
        track.rebuildNotesFromContent (engine.getTempoMap());
}

// Tells whether a sync can be skipped. The table is compared by its storage token and each track
// by its published clip snapshot, so both a new state and a change made on the engine side lead to
// a full pass. A stale mark also counts as a change, since the snapshot then lags behind the
// clips.
bool ContentRepository::clipsUnchangedSinceLastPass (const AppState& state) const
{
    // A null token stands for "no complete pass to rely on" and forces the work.
    if (syncedTable == nullptr || state.contents.storageToken() != syncedTable)
        return false;
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
    {
        const auto* track = engine.getTrack (i);
        const auto snapshot = track != nullptr ? track->clipSnapshot.readForMessageThread() : nullptr;
        if (snapshot != syncedSnapshots[(size_t)i] || (track != nullptr && track->clipSnapshotStale))
            return false;
    }
    return true;
}

void ContentRepository::rememberPass (const AppState& state)
{
    // A pass that left work behind stores null instead of the token, so the next sync runs in full
    // even if the state is the same.
    syncedTable = passLeftWork ? nullptr : state.contents.storageToken();
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
    {
        const auto* track = engine.getTrack (i);
        syncedSnapshots[(size_t)i] =
            syncedTable != nullptr && track != nullptr ? track->clipSnapshot.readForMessageThread() : nullptr;
    }
}

void ContentRepository::syncContents (const AppState& state)
{
    if (clipsUnchangedSinceLastPass (state))
        return;
    // Must be reset before the clips are visited, because the check in updateEngineContent only
    // ever sets it.
    passLeftWork = false;

    // A track's playback notes are rebuilt once at the end of the sync, not
    // once per clip it gains or changes: a project load would otherwise
    // rebuild every track once per clip.
    std::set<Track*> touched;
    // Clears the pointer to the local set on any way out, an exception included; otherwise a later
    // rebuildNotes would write into a set that is gone.
    struct DeferRebuilds
    {
        ContentRepository& owner;
        ~DeferRebuilds() { owner.deferredRebuilds = nullptr; }
    } deferScope{*this};
    deferredRebuilds = &touched;
    {
        // Each track's clip snapshot is published once, when the batches end.
        std::array<std::optional<Track::ClipSnapshotBatch>, HostAudioProcessor::maxTracks> batches;
        for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
            batches[(size_t)i].emplace (engine.getTrack (i));
        // The batches around this call end with the enclosing block, so the snapshots are
        // published before notes are rebuilt and before rememberPass records them.
        syncContentsDeferringRebuilds (state);
    }
    deferredRebuilds = nullptr;
    if (noteRebuildsLeftToCaller)
    {
        // The caller rebuilds notes after this; the next sync must look again.
        syncedTable = nullptr;
        return;
    }
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
        if (auto* track = engine.getTrack (i); track != nullptr && touched.count (track) != 0)
            track->rebuildNotesFromContent (engine.getTempoMap());
    rememberPass (state);
}

// Removal comes first, so that the index built afterwards holds no pointer to a removed clip. New,
// moved and kept clips then all end in updateEngineContent.
void ContentRepository::syncContentsDeferringRebuilds (const AppState& state)
{
    // Owns the removed clips until the function returns. They are thus destroyed outside the
    // contents lock, and notifyContentRemoved still gets a live object.
    std::vector<std::unique_ptr<TrackContent>> doomed;
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
    {
        auto* track = engine.getTrack (i);
        if (track == nullptr || track->contents.isEmpty())
            continue;
        const auto before = doomed.size();
        {
            const Track::ContentsLockedModifier modifier (track);
            // Runs from the end because a removal shifts the later indices down.
            for (int c = track->contents.size() - 1; c >= 0; --c)
                if (const auto* clip = track->contents[c]; clip != nullptr && state.contents.count (clip->uniqueId) == 0)
                    doomed.emplace_back (track->contents.removeAndReturn (c));
        }
        if (doomed.size() != before)
            rebuildNotes (*track);
    }
    for (auto& clip : doomed)
        notifyContentRemoved (clip.get());

    // Removal is already done here, so an empty table has cleared the tracks and nothing is left
    // to add.
    if (state.contents.empty())
        return;
    // Built once for the loop instead of searching the tracks for each id. Clips created in the
    // loop are not in it, which is harmless because an id occurs once in the table.
    const auto index = contentIndex();
    for (const auto& [id, content] : state.contents)
    {
        auto* target = engine.getTrack (content.trackIndex);
        // Content that names a track the engine lacks is skipped; a clip it already has stays
        // where it is.
        if (target == nullptr)
            continue;

        const auto found = index.find (id);
        if (found == index.end())
        {
            // Creating a sample clip sets its fields but loads no audio. The update that follows
            // finds none and loads it.
            if (auto* created = createEngineContent (content))
                updateEngineContent (*target, *created, content);
            continue;
        }

        auto* clip = found->second.second;
        if (found->second.first != content.trackIndex)
        {
            // The same engine clip moves, so its loaded audio travels with it.
            auto* from = engine.getTrack (found->second.first);
            {
                const Track::ContentsLockedModifier modifier (from);
                // The false keeps the list from deleting the clip, which is added to the target
                // list next. Between the two locked blocks neither track holds it.
                from->contents.removeObject (clip, false);
            }
            rebuildNotes (*from);
            {
                const Track::ContentsLockedModifier modifier (target);
                target->contents.add (clip);
            }
            rebuildNotes (*target);
        }
        updateEngineContent (*target, *clip, content);
    }
}

// Fills the clip completely before it joins the track, so the contents lock is held only for the
// insertion. Returns null when the track does not exist; otherwise the track owns the clip and the
// returned pointer is only borrowed.
TrackContent* ContentRepository::createEngineContent (const ContentState& content)
{
    auto* track = engine.getTrack (content.trackIndex);
    if (track == nullptr)
        return nullptr;

    auto clip = std::make_unique<TrackContent>();
    clip->uniqueId = content.id;
    clip->sourceContentId = content.resolvedSourceId();
    clip->type = engineTypeOf (content.type);
    clip->name = content.name;
    clip->startBeat = content.startBeat;
    clip->lengthBeats = content.lengthBeats;
    clip->lengthIsManual = content.lengthIsManual;
    clip->contentStartOffset = content.contentStartOffset;
    clip->loopLengthBeats = content.loopLengthBeats;
    clip->loopDisabled = content.loopDisabled;
    clip->selected = content.selected;

    if (clip->type == TrackContent::beatsKind)
    {
        clip->beatsStepData->numSteps = clampedStepCount (content.beatsNumSteps);
        // Without any beat text only the step count is taken over here, and the grid keeps its
        // defaults.
        if (content.beatsGridData.isNotEmpty() || content.beatsVelocityData.isNotEmpty() ||
            content.beatsPanData.isNotEmpty())
            applyContentToEngine (content, clip.get());
    }
    else if (clip->type == TrackContent::sampleKind)
    {
        applyContentToEngine (content, clip.get());
    }
    else
    {
        if (content.notesData.isArray())
            readNotes (content, *clip);
        readClipAutomation (content, *clip);
    }

    // Taken before release() empties the unique_ptr, as the pointer is still needed for the return
    // value.
    auto* raw = clip.get();
    {
        const Track::ContentsLockedModifier modifier (track);
        track->contents.add (clip.release());
    }
    rebuildNotes (*track);
    return raw;
}

// Copies the state's fields into the clip without comparing, loading audio or taking a lock. A
// sample clip that is recording keeps its length, rate and loaded flag, since those describe the
// take in progress.
void ContentRepository::applyContentToEngine (const ContentState& content, TrackContent* clip)
{
    if (clip == nullptr)
        return;
    auto& c = *clip;
    // Read before c.type is overwritten further down, so it reflects what the clip was when the
    // call began.
    const bool recordingSample = c.isRecording && c.type == TrackContent::sampleKind;
    c.uniqueId = content.id;
    c.sourceContentId = content.resolvedSourceId();
    c.name = content.name;
    c.startBeat = content.startBeat;
    if (!recordingSample)
        c.lengthBeats = content.lengthBeats;
    c.lengthIsManual = content.lengthIsManual;
    c.contentStartOffset = content.contentStartOffset;
    c.loopLengthBeats = content.loopLengthBeats;
    c.loopDisabled = content.loopDisabled;
    c.selected = content.selected;
    copySingerFields (content, c);
    c.type = engineTypeOf (content.type);

    if (c.type == TrackContent::sampleKind)
    {
        c.sampleFilePath = content.sampleFilePath;
        if (!recordingSample)
        {
            c.sampleRate = content.sampleRate;
            c.sampleLengthSeconds = content.sampleLengthSeconds;
            c.sampleLoaded = content.sampleLoaded;
        }
        c.sampleGain = content.sampleGain;
        c.setSampleEditOpsFromVar (content.sampleEditOpsData);
        c.slicePoints = slicePointsOf (content.slicePointsData);
        c.pitchEdits = content.pitchEditsData;
        c.fadeInBeats = content.fadeInBeats;
        c.fadeOutBeats = content.fadeOutBeats;
        c.fadeInCurveY = content.fadeInCurveY;
        c.fadeOutCurveY = content.fadeOutCurveY;
        c.sampleReverse = content.sampleReverse;
        c.sampleRemoveDc = content.sampleRemoveDc;
        c.sampleReversePolarity = content.sampleReversePolarity;
        c.sampleNormalize = content.sampleNormalize;
    }
    else if (c.type == TrackContent::beatsKind)
    {
        Grid fresh;
        beatsGridFromContentState (content, fresh);
        // beatsGridFromContentState does not set a name from the state, so the clip's own has to
        // be carried over before the grid is replaced.
        fresh.patternName = c.beatsStepData->patternName;
        c.beatsStepData = fresh;
    }

    if (c.type == TrackContent::notesKind)
    {
        if (content.notesData.isArray())
            readNotes (content, c);
        readClipAutomation (content, c);
    }
    else
    {
        c.clipAutomationLanes.clear();
        c.appliedClipAutomationVar = juce::var();
    }
}

// Decides whether the sample must be read again: on a new path, a changed length or missing audio,
// but never while recording or without a path. For an unedited clip with a 2.0 s source, a state
// length of 2.5 s asks for a reload, while one of 2.0 s does not.
bool ContentRepository::reloadDue (const TrackContent& clip, const ContentState& content, bool pathChanged)
{
    // A state that does not know the length yet (0) asks for no reload.
    const bool hasOps = content.sampleEditOpsData.isArray() && content.sampleEditOpsData.size() > 0;
    // Lengths are compared only without edit operations and when both are known; the small
    // tolerance keeps rounding from causing a reload.
    const bool lengthChanged = !hasOps && clip.sourceSampleLengthSeconds > 0.0 && content.sampleLengthSeconds > 0.0 &&
                               std::abs (clip.sourceSampleLengthSeconds - content.sampleLengthSeconds) > 1e-6;
    return !clip.isRecording && clip.sampleFilePath.isNotEmpty() &&
           (pathChanged || lengthChanged || !hasLoadedAudio (clip));
}

// Compares before it copies, to find the least work the change needs: nothing, a note rebuild, a
// new render from the source audio, or a full reload. The flags are collected under the guard and
// acted on after it, so sample loading and rendering do not hold it.
void ContentRepository::updateEngineContent (Track& track, TrackContent& clip, const ContentState& content)
{
    struct WorkLeftCheck
    {
        ContentRepository& owner;
        TrackContent& clip;
        const ContentState& content;
        // Runs on each exit, including the early return after a failed load, and so judges the
        // clip as the update left it. The path was copied by then, hence false for pathChanged.
        ~WorkLeftCheck()
        {
            // A clip still recording takes the state's values only later; a
            // sample that failed to load is tried again by the next sync.
            if (clip.isRecording || (content.type == ContentState::Type::Sample && reloadDue (clip, content, false)))
                owner.passLeftWork = true;
        }
    } workLeftCheck{*this, clip, content};

    bool reload = false, reprocess = false, pitchChanged = false, notesChanged = false;
    {
        const Track::ContentsModifyGuard guard (&track);
        const bool recording = clip.isRecording;
        // Has to be worked out before the loop fields are overwritten below.
        const bool loopChanged =
            clip.loopLengthBeats != content.loopLengthBeats || clip.loopDisabled != content.loopDisabled;

        if (!recording)
        {
            clip.startBeat = content.startBeat;
            clip.sourceContentId = content.resolvedSourceId();
            clip.lengthBeats = content.lengthBeats;
            clip.contentStartOffset = content.contentStartOffset;
            clip.loopLengthBeats = content.loopLengthBeats;
            clip.loopDisabled = content.loopDisabled;
        }
        clip.selected = content.selected;
        clip.name = content.name;

        if (content.type == ContentState::Type::Sample)
        {
            // The path, the gain and the flags are compared with the clip's old values, so these
            // checks must stay above the assignments.
            const bool pathChanged = clip.sampleFilePath != content.sampleFilePath;
            const float oldGain = clip.sampleGain;
            if (!recording)
            {
                clip.sampleRate = content.sampleRate;
                clip.sampleLengthSeconds = content.sampleLengthSeconds;
                clip.sampleLoaded = content.sampleLoaded;
            }
            clip.sampleGain = content.sampleGain;

            const bool editOpsUnchanged = varDeepEquals (clip.sampleEditOpsToVar(), content.sampleEditOpsData);
            const bool flagsChanged =
                clip.sampleReverse != content.sampleReverse || clip.sampleRemoveDc != content.sampleRemoveDc ||
                clip.sampleReversePolarity != content.sampleReversePolarity ||
                clip.sampleNormalize != content.sampleNormalize;
            // A gain change calls for a new render only when normalising is on. Going from 1.0 to
            // 0.5 with it off just updates sampleGain.
            const bool gainMatters = content.sampleNormalize && std::abs (oldGain - content.sampleGain) > 1e-6f;
            pitchChanged = !varDeepEquals (clip.pitchEdits, content.pitchEditsData);
            clip.sampleFilePath = content.sampleFilePath;
            if (!editOpsUnchanged)
                clip.setSampleEditOpsFromVar (content.sampleEditOpsData);
            if (auto slices = slicePointsOf (content.slicePointsData); slices != clip.slicePoints)
                clip.slicePoints = std::move (slices);
            clip.fadeInBeats = content.fadeInBeats;
            clip.fadeOutBeats = content.fadeOutBeats;
            clip.fadeInCurveY = content.fadeInCurveY;
            clip.fadeOutCurveY = content.fadeOutCurveY;
            clip.sampleReverse = content.sampleReverse;
            clip.sampleRemoveDc = content.sampleRemoveDc;
            clip.sampleReversePolarity = content.sampleReversePolarity;
            clip.sampleNormalize = content.sampleNormalize;
            if (pitchChanged)
                clip.pitchEdits = content.pitchEditsData;

            const bool loaded = hasLoadedAudio (clip);
            reload = reloadDue (clip, content, pathChanged);
            // A reload renders anyway, so the two flags exclude each other. A pitch change counts
            // too: the audio is rendered again without pitch edits, and the new ones are then
            // applied to that.
            reprocess = !reload && !recording && loaded &&
                        (!editOpsUnchanged || flagsChanged || pitchChanged || gainMatters);
        }
        else if (content.type == ContentState::Type::Beats)
        {
            Grid fresh;
            beatsGridFromContentState (content, fresh);
            if (!sameGrid (fresh, *clip.beatsStepData))
            {
                fresh.patternName = clip.beatsStepData->patternName;
                clip.beatsStepData = fresh;
            }
        }

        copySingerFields (content, clip);

        if (content.type == ContentState::Type::Notes)
        {
            // The path is remembered even when loading fails, so a missing file is not read again
            // on each sync, only once the path changes.
            if (content.singerRenderedAudioPath != clip.loadedSungAudioPath)
            {
                const bool hadAudio = clip.sungAudio != nullptr;
                auto [audio, rate] = loadRenderedAudio (content.singerRenderedAudioPath);
                clip.sungAudio = std::move (audio);
                clip.sungAudioSampleRate = rate;
                clip.loadedSungAudioPath = content.singerRenderedAudioPath;
                // Only gaining or losing sung audio asks for a note rebuild here; replacing one
                // recording with another does not.
                notesChanged = hadAudio != (clip.sungAudio != nullptr);
            }
            clip.sungAudioFilePath = content.singerRenderedAudioPath;
            clip.sungAudioSignature = content.singerRenderedSignature;

            bool parsed = false;
            // Parses again when the state brings another array, or when the clip's event count no
            // longer matches the applied one. If 8 events were applied and the clip now has 9, the
            // state's notes are put back.
            if (!recording && content.notesData.isArray() &&
                (content.notesData.getArray() != clip.appliedNotesVar.getArray() ||
                 clip.notes.getNumEvents() != clip.appliedNoteCount))
            {
                readNotes (content, clip);
                notesChanged = parsed = true;
            }
            // Loop settings affect the playback notes even when the notes are the same; a fresh
            // parse has already asked for the rebuild.
            if (!parsed && loopChanged && !recording)
                notesChanged = true;
        }

        if (content.type != ContentState::Type::Notes)
        {
            if (!clip.clipAutomationLanes.empty())
                clip.clipAutomationLanes.clear();
        }
        else if (!recording && !sameVarObject (content.clipAutomationData, clip.appliedClipAutomationVar))
        {
            readClipAutomation (content, clip);
        }
    }

    if (notesChanged)
        rebuildNotes (track);

    if (reload)
    {
        // Pitch edits are rendered afterwards, in the background.
        TrackContent::ProcessedAudioResult processed;
        if (const auto stashed = stashedSamples.find (clip.sampleFilePath); stashed != stashedSamples.end())
        {
            processed = clip.setSourceAudioAndRender (stashed->second.audio, stashed->second.sampleRate, false);
            // A stashed buffer serves one load. Another clip with the same path reads the file
            // unless the sample is stashed again.
            stashedSamples.erase (stashed);
        }
        else
        {
            processed = clip.renderFromFile (false);
        }
        // The clip is marked as not loaded and the function returns before any pitch request or
        // hook.
        if (!processed.hasAudio)
        {
            const Track::ContentsModifyGuard guard (&track);
            clip.sampleLoaded = false;
            clip.markEdited();
            return;
        }
        const Track::ContentsLockedModifier modifier (&track);
        clip.adoptProcessedAudio (processed);
    }
    else if (reprocess)
    {
        // Without source audio (a clip adopted straight from a recording) the
        // render would come back empty: the clip keeps what it plays.
        const auto processed = clip.renderProcessedAudio (false);
        if (processed.hasAudio)
        {
            const Track::ContentsLockedModifier modifier (&track);
            clip.adoptProcessedAudio (processed);
        }
    }

    if (reload || reprocess)
    {
        // Must follow the adoption, because the request takes its audio, rate and signature from
        // the clip as it is now.
        requestPitchRender (track, clip);
        // One hook is called, and pitchReloaded wins when the pitch edits changed along with
        // something else. The pitch render itself finishes later and is reported by
        // pitchRenderApplied.
        if (const auto& hook = pitchChanged ? pitchReloaded : audioReloaded)
            hook (clip.uniqueId);
    }
}

// Fills a job from the clip's current state, or returns false when there is nothing to render: no
// audible edits, no processed audio, or edits that belong to differently processed audio.
bool ContentRepository::buildPitchRequest (TrackContent& clip, Virodad::PitchRenderJob& request)
{
    auto plan = Virodad::parsePitchEdits (clip.pitchEdits);
    const auto signature = clip.processingSignature();
    // The plan carries the signature of the processing it was made for. If, say, the clip has been
    // reversed since, the signatures differ and the edits are not rendered.
    if (!plan.hasAudibleEdits() || plan.renderSignature != signature || clip.processedAudio == nullptr ||
        clip.processedAudio->getNumSamples() == 0)
    {
        // A ticket is current only until the clip is edited, so this keeps a render still under
        // way from being adopted.
        clip.markEdited();
        return false;
    }
    request.contentId = clip.uniqueId;
    // Clips made from the same source share its id for analysis; a clip without a source (0) uses
    // its own.
    request.analysisId = clip.sourceContentId != 0 ? clip.sourceContentId : clip.uniqueId;
    // The ticket travels with the job and comes back in the result, where adoptPitchRender checks
    // it.
    request.generation = clip.beginPitchRender();
    request.signature = signature;
    request.audio = clip.processedAudio;
    request.sampleRate = clip.sampleRate;
    request.plan = std::move (plan);
    return true;
}

void ContentRepository::requestPitchRender (Track&, TrackContent& clip)
{
    Virodad::PitchRenderJob request;
    if (buildPitchRequest (clip, request))
        scheduler->enqueue (std::move (request));
}

// Returns whether the clip took the result. The hook is called after the lock is released, so it
// may reach for the track's contents itself.
bool ContentRepository::adoptPitchResult (Track& track, TrackContent& clip, const Virodad::PitchRenderResult& result)
{
    bool adopted = false;
    {
        const Track::ContentsLockedModifier modifier (&track);
        adopted = clip.adoptPitchRender (result.generation, result.signature, result.sourceAudio, result.renderedAudio);
    }
    if (adopted && pitchRenderApplied)
        pitchRenderApplied (clip.uniqueId);
    return adopted;
}

// Returns how many results were taken, not how many were adopted. If three results finish before
// the first posted call runs, that call takes all three and the other two find an empty list and
// return 0.
int ContentRepository::applyFinishedPitchRenders()
{
    std::vector<Virodad::PitchRenderResult> taken;
    {
        const std::lock_guard<std::mutex> lock (pitchState->mutex);
        // Swapping keeps the mutex for a moment only, so the worker can deliver more while these
        // are applied.
        taken.swap (pitchState->finished);
    }
    for (const auto& result : taken)
        applyPitchRenderResult (result);
    return (int) taken.size();
}

void ContentRepository::applyPitchRenderResult (const Virodad::PitchRenderResult& result)
{
    // Results arriving during a project load are dropped, as the clips they were made for may be
    // on their way out.
    if (result.sourceAudio == nullptr || (projectLoading && projectLoading()))
        return;
    // Looked up by id because the clip may have been removed or moved to another track since the
    // job was queued.
    const auto [trackIndex, clip] = findEngineContentWithTrack (result.contentId);
    if (clip != nullptr)
        adoptPitchResult (*engine.getTrack (trackIndex), *clip, result);
}

// Renders what is still pending on the calling thread and waits for it, so no clip plays without
// its pitch edits afterwards because of a queue. Returns the number of renders, including those
// the clip did not adopt.
int ContentRepository::settlePendingPitchRenders()
{
    Virodad::warnIfOnRenderPath ("ContentRepository::settlePendingPitchRenders");
    int rendered = 0;
    for (const auto& request : takePendingPitchRequests())
    {
        const auto result = scheduler->renderNow (request);
        if (auto [index, clip] = findEngineContentWithTrack (request.contentId); clip != nullptr)
            adoptPitchResult (*engine.getTrack (index), *clip, result);
        ++rendered;
    }
    return rendered;
}

// Collects the jobs without rendering them, so the caller can render elsewhere and hand the
// results to adoptSettledPitchRenders. A pending clip whose edits no longer apply yields no job.
std::vector<Virodad::PitchRenderJob> ContentRepository::takePendingPitchRequests()
{
    std::vector<Virodad::PitchRenderJob> requests;
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
    {
        auto* track = engine.getTrack (i);
        if (track == nullptr)
            continue;
        for (auto* clip : track->contents)
        {
            if (clip == nullptr || !clip->pitchRenderPending)
                continue;
            Virodad::PitchRenderJob request;
            if (buildPitchRequest (*clip, request))
                requests.push_back (std::move (request));
        }
    }
    return requests;
}

void ContentRepository::adoptSettledPitchRenders (const std::vector<Virodad::PitchRenderResult>& results)
{
    for (const auto& result : results)
        applyPitchRenderResult (result);
}

// Queues pending clips again with new jobs built from their present audio and edits, not from the
// ones sent before.
void ContentRepository::requeuePendingPitchRenders()
{
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
        if (auto* track = engine.getTrack (i))
            for (auto* clip : track->contents)
                if (clip != nullptr && clip->pitchRenderPending)
                    requestPitchRender (*track, *clip);
}

//==============================================================================
std::unordered_map<juce::int64, ContentRepository::IndexEntry> ContentRepository::contentIndex() const
{
    std::unordered_map<juce::int64, IndexEntry> index;
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
        if (auto* track = engine.getTrack (i); track != nullptr && !track->contents.isEmpty())
        {
            const juce::SpinLock::ScopedLockType lock (track->contentsLock);
            for (auto* clip : track->contents)
                if (clip != nullptr)
                    index.emplace (clip->uniqueId, IndexEntry{i, clip});
        }
    return index;
}

TrackContent* ContentRepository::findEngineContent (juce::int64 contentId) const
{
    return findEngineContentWithTrack (contentId).second;
}

// Returns {-1, nullptr} when the id is unknown, so callers must test the clip before using the
// index. The lock ends with the search, and the pointer is valid only until the clip is removed.
ContentRepository::IndexEntry ContentRepository::findEngineContentWithTrack (juce::int64 contentId) const
{
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
        if (auto* track = engine.getTrack (i); track != nullptr)
        {
            const juce::SpinLock::ScopedLockType lock (track->contentsLock);
            for (auto* clip : track->contents)
                if (clip != nullptr && clip->uniqueId == contentId)
                    return {i, clip};
        }
    return {-1, nullptr};
}

// The clip has left its track but is still alive during this call; the sync destroys it soon
// after, so a listener must not keep the pointer.
void ContentRepository::notifyContentRemoved (TrackContent* clip)
{
    if (clip != nullptr && contentRemoved)
        contentRemoved (clip);
}

void ContentRepository::stashDecodedSample (const juce::String& path, const juce::AudioBuffer<float>& audio,
                                             double sampleRate)
{
    // Kept empty, it would stand in for the file and leave the clip unloaded.
    if (path.isEmpty() || !(sampleRate > 0.0) || audio.getNumChannels() <= 0 || audio.getNumSamples() <= 0)
        return;
    // A second stash for the same path replaces the first. The samples are copied, so the caller's
    // buffer may go afterwards.
    auto& entry = stashedSamples[path];
    entry.audio.makeCopyOf (audio);
    entry.sampleRate = sampleRate;
}

void ContentRepository::clearDecodedSamples()
{
    stashedSamples.clear();
}

// An empty or relative path, a missing file and a failed read all give null audio with a rate of
// 44100, so callers need to test only the pointer.
std::pair<std::shared_ptr<const juce::AudioBuffer<float>>, double>
ContentRepository::loadRenderedAudio (const juce::String& path)
{
    if (path.isEmpty() || !juce::File::isAbsolutePath (path) || !juce::File (path).existsAsFile())
        return {nullptr, 44100.0};
    Virodad::SampleFileAudio read;
    juce::String why;
    if (!Virodad::readWholeSampleFile (juce::File (path), read, why))
        return {nullptr, 44100.0};
    return {std::make_shared<juce::AudioBuffer<float>> (std::move (read.audio)), read.sampleRate};
}
} // namespace VirodadStore
