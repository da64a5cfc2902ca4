/*
 * Carries a changed app state into the engine clips and the bottom editors that show them. One
 * pass walks the state's clips, finds each engine clip through the sync's index and copies fields
 * over, and it goes on to the piano roll only for the clip the roll holds. Ghost notes, the side
 * panel and the sample editor's loop follow after that walk. Note changes are mostly spotted by
 * comparing array pointers, so a state that shares its notes with the last one costs little. The
 * flags suppressNextRefresh and skipNextSampleLoop are each used up by one apply that reaches
 * them.
 */
#include "shell/ContentStateApplier.h"

#include "Common/AppLog.h"
#include "Common/NotesJson.h"
#include "Common/VarDeepEquals.h"
#include "editors/PianoRollContainer.h"
#include "editors/sample/SampleEditorContainer.h"
#include "shell/ContentEditorContainer.h"
#include "store/StateStore.h"
#include "sync/StateStoreSync.h"

#include <unordered_map>

namespace Virodad
{
namespace
{
using VirodadStore::ContentState;

bool isMidi (const TrackContent* clip) noexcept
{
    return clip != nullptr && clip->type == TrackContent::notesKind;
}

// The loop bracket covers the clip's loop when it is a real one (at least a
// 1/16 beat and shorter than the clip), otherwise the whole clip.
double pianoLoopLength (const ContentState& content)
{
    // A clip of 8 beats with a loop of 4 gives 4, while a loop of 8 or 0 gives 8. The small margin
    // keeps a loop that differs from the length only by rounding from counting as shorter.
    const double loop = content.loopLengthBeats;
    return loop >= 0.0625 && content.lengthBeats - loop > 1e-9 ? loop : content.lengthBeats;
}

juce::String flag (bool b)
{
    return b ? "1" : "0";
}

// Writes the state's notes, length and offset into a MIDI engine clip; the
// snapshot is republished only when one of them changed.
void writeNotesIntoEngineClip (HostAudioProcessor* engine, int trackIndex, const ContentState& content,
                               TrackContent& clip)
{
    // A state without a notes array never counts as stale: the clip keeps its notes, while length
    // and offset are still carried over.
    const bool notesArray = content.notesData.isArray();
    // The repository parsed this very array already unless it or the clip's notes moved since.
    const bool notesStale = notesArray && (content.notesData.getArray() != clip.appliedNotesVar.getArray() ||
                                           clip.notes.getNumEvents() != clip.appliedNoteCount);
    if (!notesStale && clip.lengthBeats == content.lengthBeats && clip.contentStartOffset == content.contentStartOffset)
        return;

    auto* track = engine != nullptr && trackIndex >= 0 && trackIndex < HostAudioProcessor::maxTracks
                      ? engine->getTrack (trackIndex)
                      : nullptr;
    // Taken only after the early return, and held to the end of the function so that notes, length
    // and offset change under one guard.
    const Track::ContentsModifyGuard guard (track);
    if (notesStale)
    {
        notesFromJson (content.notesData, clip.notes, 1);
        // Keeping the var also keeps its array alive, so the address compared above cannot be
        // reused by a different array.
        clip.appliedNotesVar = content.notesData;
        // Counted after parsing; a different count later shows that events were added or removed
        // without a new array in the state.
        clip.appliedNoteCount = clip.notes.getNumEvents();
    }
    clip.lengthBeats = content.lengthBeats;
    clip.contentStartOffset = content.contentStartOffset;
}

// A negative length is treated as 0, so the limits stay in order. With a length of 10, 12 becomes
// 10 and -1 becomes 0.
double clampSeconds (double seconds, double length)
{
    return juce::jlimit (0.0, juce::jmax (0.0, length), seconds);
}
} // namespace

void ContentStateApplier::applyContentStateToEditors (const VirodadStore::AppState& state)
{
    // An unset function and a null result both lead to an empty index: the walk then skips each
    // clip, but the steps after it still run.
    auto* sync = parts.sync ? parts.sync() : nullptr;
    const auto index = sync != nullptr ? sync->contentIndex()
                                       : std::unordered_map<juce::int64, VirodadStore::ContentRepository::IndexEntry>{};
    auto* shown = parts.shownClip ? parts.shownClip() : nullptr;
    bool automationChanged = false;

    for (const auto& [id, content] : state.contents)
    {
        const auto found = index.find (id);
        if (found == index.end() || found->second.second == nullptr)
            continue;
        const int trackIndex = found->second.first;
        auto& clip = *found->second.second;

        if (clip.name != content.name)
            clip.name = content.name;
        clip.generatorType = content.generatorType;
        clip.generatorMode = content.generatorMode;
        clip.generatorState = content.generatorState;

        // Both sides must agree on the kind; on a mismatch only the name and generator fields
        // above are carried over.
        if (content.type == ContentState::Type::Notes && clip.type == TrackContent::notesKind)
        {
            // Stays empty when the state has no notes array, which applyToPianoRoll then compares
            // as a clip without notes.
            PianoRollNoteList parsed;
            if (content.notesData.isArray())
                parseNotesValue (content.notesData, parsed);
            if (!clip.isRecording)
                writeNotesIntoEngineClip (parts.engine, trackIndex, content, clip);

            if (parts.pianoRoll != nullptr && parts.pianoRoll->getContent() == id)
            {
                auto& roll = parts.pianoRoll->getRoll();
                // The root is a plain field, so the rebuild and repaint that go with a new one
                // have to be requested here.
                if (roll.keyRoot != state.project.scaleRoot)
                {
                    roll.keyRoot = state.project.scaleRoot;
                    roll.rebuildHarmonySegments();
                    roll.repaint();
                }
                roll.setProjectScaleType (state.project.scaleType);
                // Bar lines follow the project's meter and its changes, as the arrangement ruler does.
                roll.setMeterMap (state.project.buildMeterMap());
                // Guides, tints and chord labels follow the project's harmony lists (unchanged lists cost a compare).
                roll.setHarmony (state.project.harmonyScaleEvents, state.project.harmonyChordEvents);
                applyToPianoRoll (content, parsed, automationChanged);
                // Must follow applyToPianoRoll, which may just have put the state's notes in place
                // of the take.
                if (clip.isRecording && parts.showRecordingTake)
                    parts.showRecordingTake();
            }
        }
        else if (content.type == ContentState::Type::Beats && clip.type == TrackContent::beatsKind && &clip == shown &&
                 parts.beatsEditor != nullptr && parts.beatsEditor->getComponent() != nullptr)
        {
            parts.beatsEditor->getComponent()->repaint();
        }
    }

    if (automationChanged && parts.refreshClipAutomationParameters)
        parts.refreshClipAutomationParameters();

    // Ghosts are built from the engine clips' notes, so this has to wait until the walk has
    // written them.
    refreshGhostNotesIfSourcesChanged (state);

    if (parts.updateContentSidePanelToggle)
        parts.updateContentSidePanelToggle (state);

    if (parts.contentEditors != nullptr && parts.sampleEditor != nullptr &&
        parts.contentEditors->getActiveEditor() == parts.sampleEditor)
    {
        // Read and cleared in one step, but only while the sample editor is the active one;
        // otherwise the flag stays set for a later apply.
        if (std::exchange (skipNextSampleLoop, false))
            return;
        applySampleEditorLoopRange (state, shown);
    }
}

// Notes go in before the selection, because the selection is a set of indices into the note list.
void ContentStateApplier::applyToPianoRoll (const ContentState& content, const PianoRollNoteList& parsed,
                                            bool& automationChanged)
{
    auto& container = *parts.pianoRoll;
    auto& roll = container.getRoll();

    // With an offset of 2, a length of 8 and a loop of 4, the bracket runs from 2 to 6.
    const double offset = content.contentStartOffset;
    roll.setLoopRange (offset, offset + pianoLoopLength (content));
    roll.setClipPlacement (content.startBeat, offset, content.lengthBeats, content.loopLengthBeats);

    // Another clip counts as a change even if its automation data equals the last one's.
    if (content.id != lastClipId || !varDeepEquals (content.clipAutomationData, lastClipAutomation))
    {
        lastClipId = content.id;
        lastClipAutomation = content.clipAutomationData;
        automationChanged = true;
    }

    // The arpeggiator's preview is not the clip's notes: compare with the notes it was made from.
    const bool arpOpen = container.isArpOpen();
    const bool notesChanged = noteListsDiffer (parsed, arpOpen ? container.getArpSourceNotes() : container.getEditedNotes());
    const bool insideGroup = parts.store != nullptr && parts.store->isInTransaction();
    const bool verbose = AppLog::isVerbose();
    if (verbose)
        AppLog::write ("[undo-diag] applyContentState clip=" + juce::String (content.id) +
                       " notesInState=" + juce::String ((int)parsed.size()) + " notesChanged=" + flag (notesChanged) +
                       " suppress=" + flag (suppressNextRefresh) + " insideGroup=" + flag (insideGroup) +
                       " pianoNotes=" + juce::String ((int)container.getEditedNotes().size()) +
                       " selInState=" + juce::String ((int)content.selectedNoteIndices.size()) +
                       " selInPiano=" + juce::String ((int)roll.getSelectedNotes().size()));

    // The flag is used up whether or not the notes differ. Only the note replacement is skipped;
    // the selection below is still mirrored.
    if (suppressNextRefresh)
    {
        suppressNextRefresh = false;
        container.setPendingRefresh (false);
    }
    else if (notesChanged)
    {
        container.setPendingRefresh (true);
        // Covers the replacement, the alternate view's refresh and the end of the preview, then
        // restores the earlier value when this branch is left.
        const juce::ScopedValueSetter<bool> guard (applyingState, true);
        if (content.notesData.isArray())
            container.replaceNotesFromJson (content.notesData);
        else
            container.replaceNotes (parsed);
        if (verbose)
            AppLog::write ("[undo-diag]  -> refreshed pianoNotes=" +
                           juce::String ((int)container.getEditedNotes().size()));
        if (container.isAlternateViewActive())
            container.refreshAlternateView();
        // New notes of the clip end the preview; what it was made from is gone.
        if (arpOpen)
            container.discardArp();
    }

    // isArpOpen is asked again instead of reusing arpOpen, since discardArp may have run just
    // above.
    if (!insideGroup && !container.isAlternateViewActive() && !container.isArpOpen())
    {
        const juce::ScopedValueSetter<bool> guard (applyingState, true);
        // A copy, so the comparison after setSelection still sees the old selection.
        const auto selectedBefore = roll.getSelectedNotes();
        roll.setSelection (content.selectedNoteIndices);
        // A state that changed something else leaves the roll's selection, and its picture, as they were.
        if (notesChanged || roll.getSelectedNotes() != selectedBefore)
            roll.notifySelectionChanged();
        if (verbose)
            AppLog::write ("[undo-diag]  -> mirrored selection: pianoSel=" +
                           juce::String ((int)roll.getSelectedNotes().size()));
    }
}

// The colour sync takes no track, so one call is enough: the loop stops at the first track that is
// current or holds the shown clip.
void ContentStateApplier::applyTrackPropertiesToEditors (const VirodadStore::AppState& state)
{
    if (!parts.syncEditorTrackColour || parts.engine == nullptr)
        return;

    // Stays -1 when the clip or the sync is absent, which no loop index can match.
    int shownTrack = -1;
    if (auto* shown = parts.shownClip ? parts.shownClip() : nullptr; shown != nullptr)
        if (auto* sync = parts.sync ? parts.sync() : nullptr; sync != nullptr)
            shownTrack = sync->findEngineContentWithTrack (shown->uniqueId).first;
    const int current = parts.currentTrackIndex != nullptr ? *parts.currentTrackIndex : -1;

    const int count = juce::jmin ((int)state.tracks.size(), HostAudioProcessor::maxTracks);
    for (int i = 0; i < count; ++i)
    {
        if (parts.engine->getTrack (i) != nullptr && (i == current || i == shownTrack))
        {
            parts.syncEditorTrackColour();
            return;
        }
    }
}

// Acts only for a loaded sample clip that owns the project loop; for others the editor's range is
// left as it is.
void ContentStateApplier::applySampleEditorLoopRange (const VirodadStore::AppState& state, const TrackContent* shown)
{
    if (parts.sampleEditor == nullptr || shown == nullptr || shown->type != TrackContent::sampleKind ||
        !shown->sampleLoaded || shown->uniqueId != state.project.loopOwnerContentId)
        return;

    const auto seconds = [this] (double beat)
    { return parts.engine != nullptr ? parts.engine->beatsToSeconds (beat) : 0.0; };
    const double length = shown->sampleLengthSeconds;
    const double loopStart = state.project.loopStartBeat;
    const double loopEnd = state.project.loopEndBeat;

    // If the loop converts to 2 and 4 seconds and the sample lasts 3, the range is 2 to 3. Without
    // a real range the end is passed as -1, and so is the start unless it lies after beat 0.
    if (loopStart < loopEnd)
        parts.sampleEditor->setLoopRange (clampSeconds (seconds (loopStart), length),
                                          clampSeconds (seconds (loopEnd), length));
    else
        parts.sampleEditor->setLoopRange (loopStart > 0.0 ? clampSeconds (seconds (loopStart), length) : -1.0, -1.0);
}

void ContentStateApplier::refreshPianoRollGhostNotes (const TrackContent* shown)
{
    if (parts.pianoRoll == nullptr)
        return;

    std::vector<PianoRollComponent::GhostClip> ghosts;
    if (parts.pianoRoll->areGhostNotesEnabled() && isMidi (shown) && parts.engine != nullptr)
    {
        // The beat where the shown clip's content would have its zero. A clip at beat 16 with
        // offset 4 gives 12, so another at beat 20 with offset 0 is shifted by 8.
        const double shownOrigin = shown->startBeat - shown->contentStartOffset;
        for (int t = 0; t < HostAudioProcessor::maxTracks; ++t)
        {
            const auto* track = parts.engine->getTrack (t);
            if (track == nullptr)
                continue;
            for (const auto* clip : track->contents)
            {
                if (clip == shown || !isMidi (clip))
                    continue;
                auto ghost = PianoRollComponent::makeGhostClip (
                    clip->uniqueId, clip->notes, (clip->startBeat - clip->contentStartOffset) - shownOrigin);
                if (ghost.notes.empty())
                    continue;
                ghost.colour = juce::Colour (ghostNoteColour);
                ghosts.push_back (std::move (ghost));
            }
        }
    }

    // Also reached with an empty list, when ghosts are off or the clip holds no notes, so earlier
    // ghosts do not linger.
    parts.pianoRoll->setGhostNotes (std::move (ghosts));
    lastGhostClip = isMidi (shown) ? shown : nullptr;
}

// shownClip is the fallback only when the roll or findClip is absent; a roll with content id 0
// yields null.
const TrackContent* ContentStateApplier::pianoRollClip() const
{
    if (parts.pianoRoll != nullptr && parts.findClip)
        return parts.pianoRoll->getContent() != 0 ? parts.findClip (parts.pianoRoll->getContent()) : nullptr;
    return parts.shownClip ? parts.shownClip() : nullptr;
}

void ContentStateApplier::refreshGhostNotesIfContentChanged()
{
    if (parts.pianoRoll == nullptr)
        return;
    const auto* shown = pianoRollClip();
    // Reduced to null for other kinds, just as lastGhostClip is stored, so moving between two
    // audio clips triggers no rebuild.
    const auto* shownMidi = isMidi (shown) ? shown : nullptr;
    if (shownMidi != lastGhostClip)
        refreshPianoRollGhostNotes (shown);
}

void ContentStateApplier::refreshGhostNotesIfSourcesChanged (const VirodadStore::AppState& state)
{
    if (parts.pianoRoll == nullptr || !parts.pianoRoll->areGhostNotesEnabled())
    {
        // Once ghosts are on again, the next comparison finds the other notes clips unknown and
        // rebuilds.
        ghostSourceNotes.clear();
        return;
    }
    const auto* shown = pianoRollClip();
    if (!isMidi (shown))
        return;

    // A value the state still shares is the same notes; a new one may differ.
    std::unordered_map<juce::int64, juce::var> seen;
    bool changed = false;
    for (const auto& [id, content] : state.contents)
    {
        if (id == shown->uniqueId || content.type != ContentState::Type::Notes)
            continue;
        const auto before = ghostSourceNotes.find (id);
        if (before == ghostSourceNotes.end()
            || (content.notesData.isArray() ? before->second.getArray() != content.notesData.getArray()
                                            : !(before->second == content.notesData)))
            changed = true;
        seen.emplace (id, content.notesData);
    }
    // Catches a removed clip, which the loop cannot see: with two clips known before and one left
    // unchanged, the sizes are 1 and 2.
    changed = changed || seen.size() != ghostSourceNotes.size();
    ghostSourceNotes = std::move (seen);
    if (changed)
        refreshPianoRollGhostNotes (shown);
}

// Without this, a new clip allocated at the same address would pass for the old one and keep its
// ghosts.
void ContentStateApplier::forgetContent (const TrackContent* clip) noexcept
{
    if (clip != nullptr && clip == lastGhostClip)
        lastGhostClip = nullptr;
}

// The hooks hold a reference, so the applier must outlive any call to them.
void fillContentHooks (StateUiApplier::Hooks& hooks, ContentStateApplier& applier)
{
    hooks.trackProps = [&applier] (const VirodadStore::AppState& state)
    { applier.applyTrackPropertiesToEditors (state); };
    hooks.content = [&applier] (const VirodadStore::AppState& state) { applier.applyContentStateToEditors (state); };
}

void installSampleEditorContentHooks (VirodadStore::ContentRepository& repository, SampleEditorContainer* sampleEditor,
                                      std::function<bool()> shuttingDown)
{
    // With no shuttingDown function given, the callbacks count as active.
    const auto active = [shuttingDown] { return !shuttingDown || !shuttingDown(); };
    repository.setPitchRenderAppliedCallback (
        [sampleEditor, active] (juce::int64 id)
        {
            if (sampleEditor != nullptr && active())
                sampleEditor->clipAudioReplaced (id);
        });
    // The shown clip is checked when the callback runs, not when it is installed, and an id of 0
    // never reloads.
    const auto reloadIfShown = [sampleEditor, active] (juce::int64 id)
    {
        if (sampleEditor != nullptr && active() && id != 0 && sampleEditor->getContent() == id)
            sampleEditor->reloadContent();
    };
    repository.setPitchReloadCallback (reloadIfShown);
    repository.setAudioReloadCallback (reloadIfShown);
}
} // namespace Virodad
