// The lane's two right-click menus: the track menu on an empty part, the
// clip menu on a clip. Both are built from the lane's state and providers,
// shown asynchronously, and turn the choice into one callback call. The
// result handlers hold only a weak reference to the lane.

#include "arrangement/tracklane/TrackLaneComponent.h"

#include <algorithm>
#include <cmath>

namespace
{
// Values start at 1 so that 0 can mean "no action" in handleTrackMenuResult. These are not the
// menu ids: freeze is action 8 but sits in the menu under id 95.
enum TrackAction
{
    addClip = 1,
    replaceInstrument,
    modulatorSource,
    pasteClip,
    pasteClipAsAlias,
    loadClipFromFile,
    exportTrack,
    freeze,
    unfreeze,
    bounceInPlace,
    bounceToNewTrack,
    deleteTracks,
    lock,
    unlock,
    lockedByOther
};

// busKind is the same 3 that the painting code compares trackKind with as a bare number, so the
// two have to change together.
constexpr int instrumentKind = 0, drumsKind = 2, busKind = 3;

juce::PopupMenu toPopupMenu (const std::vector<TrackLaneComponent::MenuItem>& items)
{
    return TrackLaneComponent::makePopupMenu (items);
}

// The prefixes keep the two number spaces apart: track 7 gives "track/7" and clip 7 gives
// "content/7", so one lock cannot stand for the other.
juce::String lockKeyOfTrack (int track) { return "track/" + juce::String (track); }
juce::String lockKeyOfClip (juce::int64 id) { return "content/" + juce::String (id); }
} // namespace

// Turns the flat item list into a menu. Neighbouring items with the same subMenu text share one
// submenu, so A, B in "X", C in "X", D becomes A, X (B, C), D. Items of one submenu that are not
// adjacent would produce two submenus of the same name. Within a group, only the first item's
// separatorBefore counts, and its line goes above the submenu entry.
juce::PopupMenu TrackLaneComponent::makePopupMenu (const std::vector<MenuItem>& items)
{
    juce::PopupMenu menu;
    for (size_t i = 0; i < items.size();)
    {
        const auto& item = items[i];
        if (item.separatorBefore)
            menu.addSeparator();
        if (item.subMenu.isEmpty())
        {
            menu.addItem (item.id, item.text, item.enabled, item.ticked);
            ++i;
            continue;
        }
        juce::PopupMenu sub;
        // This loop moves the outer index itself. Its first round compares the item with itself,
        // so i advances at least once and the outer loop cannot stall.
        for (; i < items.size() && items[i].subMenu == item.subMenu; ++i)
            sub.addItem (items[i].id, items[i].text, items[i].enabled, items[i].ticked);
        menu.addSubMenu (item.subMenu, sub);
    }
    return menu;
}

// ---- track menu

TrackLaneComponent::TrackMenuContext TrackLaneComponent::trackMenuContext (float x, juce::Point<int> screenPosition) const
{
    TrackMenuContext c;
    // Snaps the click to the nearest quarter beat and keeps it from going below zero. At 40 px per
    // beat, x = 133 is beat 3.325, times 4 is 13.3, rounded to 13, which gives beat 3.25.
    c.beat = std::max (0.0, std::round ((double) x / pixelsPerBeat * 4.0) / 4.0);
    c.screenPosition = screenPosition;
    const int count = getSelectedTrackCount ? getSelectedTrackCount() : (selected ? 1 : 0);
    // The menu speaks for the whole selection only when this lane is part of it. A right click on
    // an unselected lane acts on that lane alone, whatever else is selected.
    c.multi = selected && count > 1;
    c.tracks = {trackIndex};
    if (c.multi && getSelectedTrackIndices)
        c.tracks = getSelectedTrackIndices();
    return c;
}

// Builds the items with two kinds of id. Those made by add are numbered in order of appearance,
// the rest have fixed ids from 90 up. handleTrackMenuResult calls this again to find what a low id
// stands for, so the list must follow from the context and the lane's state alone.
std::vector<TrackLaneComponent::MenuItem> TrackLaneComponent::trackMenuItems (const TrackMenuContext& c) const
{
    std::vector<MenuItem> items;
    int nextId = 1;
    const auto add = [&] (int action, const juce::String& text)
    {
        MenuItem item;
        // With neither a clipboard clip nor a modulator choice, an instrument track gets Add clip
        // 1, Replace Instrument 2, Load 3 and Export 4. The count has to stay below 90, where the
        // fixed ids begin.
        item.id = nextId++;
        item.text = text;
        item.action = action;
        items.push_back (item);
    };
    if (trackKind == instrumentKind || trackKind == drumsKind)
        add (addClip, "Add clip");
    if (trackKind == instrumentKind)
        add (replaceInstrument, "Replace Instrument...");
    if (trackKind == instrumentKind && canChooseModulatorSource && canChooseModulatorSource (trackIndex))
        add (modulatorSource, "Modulator source...");
    if (trackKind != busKind)
    {
        if (hasClipboardClip && hasClipboardClip())
        {
            add (pasteClip, "Paste clip\tCtrl+V");
            add (pasteClipAsAlias, "Paste clip as alias\tCtrl+Shift+V");
        }
        add (loadClipFromFile, "Load clip from file...");
        add (exportTrack, "Export track as audio...");

        // The provider doubles as the predicate for count_if, so it is tested first; without it no
        // track counts as frozen.
        const int frozen = isTrackFrozen ? (int) std::count_if (c.tracks.begin(), c.tracks.end(), isTrackFrozen) : 0;
        const bool singular = c.tracks.size() < 2;
        // With three tracks of which two are frozen, the menu shows "Freeze tracks" and "Unfreeze
        // tracks". With all three frozen the first becomes "Refreeze tracks", though it still
        // triggers the same freeze action. An empty list does not count as all frozen.
        const bool all = frozen == (int) c.tracks.size() && ! c.tracks.empty();
        // The braces fill MenuItem in the order id, text, enabled, ticked, separatorBefore,
        // action. Reordering its members would silently swap the flags in the entries below.
        items.push_back ({95, all ? (singular ? "Refreeze track" : "Refreeze tracks") : (singular ? "Freeze track" : "Freeze tracks"),
                          true, false, false, freeze});
        if (frozen > 0)
            items.push_back ({96, singular ? "Unfreeze track" : "Unfreeze tracks", true, false, false, unfreeze});
        items.push_back ({97, "Bounce in place", true, false, false, bounceInPlace});
        items.push_back ({98, "Bounce to new track", true, false, false, bounceToNewTrack});
    }
    // Deleting stands outside the block above, so bus lanes get it too.
    items.push_back ({99, c.multi ? "Delete Tracks" : "Delete Track", true, false, false, deleteTracks});
    // A negative state, or no provider, means there is no locking and adds no entry. 0 offers the
    // lock, 1 offers to release it, and anything higher shows a disabled line that names the lock.
    // The key is that of this lane, even when several tracks are selected.
    if (const int state = getCollabLockState ? getCollabLockState (lockKeyOfTrack (trackIndex)) : -1; state >= 0)
    {
        if (state == 0)
            items.push_back ({90, "Lock track for me", true, false, true, lock});
        else if (state == 1)
            items.push_back ({91, "Unlock track", true, false, true, unlock});
        else
            items.push_back ({92, "Locked by collaborator", false, false, true, lockedByOther});
    }
    return items;
}

// Works in two steps: the id becomes an action, then the action becomes one callback call. An id
// without a match, such as 92 for a lock held by someone else, leaves the action at 0 and does
// nothing.
void TrackLaneComponent::handleTrackMenuResult (int result, const TrackMenuContext& c)
{
    // JUCE reports 0 when the menu is dismissed without a choice.
    if (result <= 0)
        return;
    // Ids from 90 on are fixed and keep their meaning whatever changed while the
    // menu stood open; the ones below are handed out again from the lane as it is now.
    int action = 0;
    switch (result)
    {
        case 90: action = lock; break;
        case 91: action = unlock; break;
        case 95: action = freeze; break;
        case 96: action = unfreeze; break;
        case 97: action = bounceInPlace; break;
        case 98: action = bounceToNewTrack; break;
        case 99: action = deleteTracks; break;
        default:
            if (result < 90)
            {
                const auto items = trackMenuItems (c);
                const auto it = std::find_if (items.begin(), items.end(),
                                              [result] (const MenuItem& i) { return i.id == result; });
                if (it != items.end() && it->id < 90)
                    action = it->action;
            }
            break;
    }
    const int t = trackIndex;
    // A one-pixel area at the click position, for the two callbacks that take a rectangle.
    const juce::Rectangle<int> at (c.screenPosition.x, c.screenPosition.y, 1, 1);
    switch (action)
    {
        case addClip: if (onAddClipAt) onAddClipAt (t, c.beat); break;
        case replaceInstrument: if (onReplaceInstrument) onReplaceInstrument (t, at); break;
        case modulatorSource: if (onChooseModulatorSource) onChooseModulatorSource (t, at); break;
        case pasteClip: if (onPasteClip) onPasteClip (t, c.beat); break;
        case pasteClipAsAlias: if (onPasteClipAsAlias) onPasteClipAsAlias (t, c.beat); break;
        case loadClipFromFile: if (onLoadClipFromFile) onLoadClipFromFile (t, c.beat); break;
        case exportTrack: if (onExportTrackAsAudio) onExportTrackAsAudio (t); break;
        case freeze: if (onFreezeTracks) onFreezeTracks (c.tracks); break;
        case unfreeze: if (onUnfreezeTracks) onUnfreezeTracks (c.tracks); break;
        // The flag tells the two bounces apart: false stays in place, true goes to a new track.
        case bounceInPlace: if (onBounceTrack) onBounceTrack (t, false); break;
        case bounceToNewTrack: if (onBounceTrack) onBounceTrack (t, true); break;
        case deleteTracks:
            // The callback for several tracks gets no indices, so its receiver has to know the
            // selection. If it is not set, nothing is deleted; the single-track callback does not
            // step in.
            if (c.multi && onDeleteSelectedTracks)
                onDeleteSelectedTracks();
            else if (! c.multi && onDeleteTrack)
                onDeleteTrack (t);
            break;
        case lock: if (onSetCollabLock) onSetCollabLock (lockKeyOfTrack (t), true); break;
        case unlock: if (onSetCollabLock) onSetCollabLock (lockKeyOfTrack (t), false); break;
        default: break;
    }
}

// The context is copied into the result handler, so the beat and the track list stay those of the
// click, even if the selection changes while the menu is open. With default options JUCE opens the
// menu at the mouse.
void TrackLaneComponent::showTrackContextMenu (float x, juce::Point<int> screenPosition)
{
    const auto context = trackMenuContext (x, screenPosition);
    juce::Component::SafePointer<TrackLaneComponent> lane (this);
    toPopupMenu (trackMenuItems (context))
        .showMenuAsync (juce::PopupMenu::Options(),
                        [lane, context] (int result)
                        {
                            if (lane != nullptr)
                                lane->handleTrackMenuResult (result, context);
                        });
}

// ---- clip menu

TrackLaneComponent::ClipMenuContext TrackLaneComponent::clipMenuContext (const ClipVM& clip) const
{
    // Keeps the clip's id rather than its address, because the clip list may change before the
    // user chooses.
    ClipMenuContext c;
    c.clipId = clip.contentId;
    int n = 0, starting = 0;
    // Both ends are excluded. For a clip from beat 4 to 12, a loop start at 8 is inside, while 4
    // or 12 is not, as a cut there would leave an empty piece.
    const auto strictlyInside = [this] (double start, double length)
    { return start < loopStartBeat && loopStartBeat < start + length; };
    // The selection comes from the provider if there is one, otherwise from this lane's own clips.
    // Entries with clip id 0 are not counted.
    if (getSelectedDragItems)
    {
        for (const auto& item : getSelectedDragItems())
            if (item.clipId != 0)
            {
                ++n;
                starting += strictlyInside (item.startBeat, item.lengthBeats) ? 1 : 0;
            }
    }
    else
        for (const auto& other : clips)
            if (other.selected)
            {
                ++n;
                starting += strictlyInside (other.startBeat, other.lengthBeats) ? 1 : 0;
            }
    c.multi = clip.selected && n >= 2;
    // For a group it is enough that one selected clip has the loop start inside it; a single clip
    // has to contain it itself.
    c.canSplit = c.multi ? starting > 0 : strictlyInside (clip.startBeat, clip.lengthBeats);
    // Only note clips are collected as aliases. A selected clip brings in the aliases of the whole
    // selection; otherwise the clip counts by itself, when it has a source that is not its own
    // content.
    if (clip.selected && getSelectedDragItems)
    {
        for (const auto& item : getSelectedDragItems())
            if (item.clipId != 0 && item.clipKind == notesKind && item.alias)
                c.aliasIds.push_back (item.clipId);
    }
    else if (clip.kind == notesKind && clip.sourceContentId != 0 && clip.sourceContentId != clip.contentId)
        c.aliasIds.push_back (clip.contentId);
    return c;
}

// The ids here are fixed and are the case labels of handleClipMenuResult, so a new entry needs the
// same number in both places. Their order on screen is free. The action field stays 0, since clip
// commands are resolved by id.
std::vector<TrackLaneComponent::MenuItem> TrackLaneComponent::clipMenuItems (const ClipVM& clip, const ClipMenuContext& c) const
{
    int notes = 0, patterned = 0;
    const auto count = [&] (int kind)
    {
        notes += kind == notesKind ? 1 : 0;
        patterned += kind == notesKind || kind == drumStepsKind ? 1 : 0;
    };
    if (getSelectedDragItems)
    {
        for (const auto& item : getSelectedDragItems())
            if (item.clipId != 0)
                count (item.clipKind);
    }
    else
        for (const auto& other : clips)
            if (other.selected)
                count (other.kind);

    const bool m = c.multi;
    const bool playable = clip.kind == notesKind || clip.kind == audioKind || clip.kind == drumStepsKind;
    std::vector<MenuItem> items;
    const auto add = [&items] (int id, const juce::String& text, bool ticked = false)
    { items.push_back ({id, text, true, ticked, false, 0}); };
    add (1, m ? "Delete clips\tDel" : "Delete clip\tDel");
    if (c.canSplit)
        add (4, m ? "Split clips" : "Split clip");
    if (notes > 1)
        add (3, "Merge clips");
    add (5, m ? "Cut clips\tCtrl+X" : "Cut clip\tCtrl+X");
    add (6, m ? "Copy clips\tCtrl+C" : "Copy clip\tCtrl+C");
    add (9, "Rename clip");
    if (clip.canFitToContent)
        add (10, "Fit length to content");
    if (! c.aliasIds.empty())
        add (11, c.aliasIds.size() == 1 ? "Convert alias clip to individual clip" : "Convert alias clips to individual clips");
    // The tick shows that looping is on, the inverse of the stored loopDisabled flag.
    if (playable)
        add (13, "Loop clip", ! clip.loopDisabled);
    if (clip.kind == notesKind)
        add (14, "Detect chords to Harmony lane");
    if (playable)
        add (8, "Save clip as...");
    if (clip.kind == notesKind || clip.kind == drumStepsKind)
        add (15, clip.selected && patterned > 1 ? "Export clips as MIDI..." : "Export clip as MIDI...");
    // The clip information panel describes notes and drum-step clips.
    if (! m && (clip.kind == notesKind || clip.kind == drumStepsKind))
        add (16, "Clip info...");
    if (clip.kind == audioKind)
        add (7, "Extract stems...");
    if (clip.kind == audioKind && canTranscribeAudio && canTranscribeAudio())
        add (12, "Create a pianoroll track...");
    if (const int state = getCollabLockState ? getCollabLockState (lockKeyOfClip (clip.contentId)) : -1; state >= 0)
    {
        if (state == 0)
            items.push_back ({20, "Lock clip for me", true, false, true, 0});
        else if (state == 1)
            items.push_back ({21, "Unlock clip", true, false, true, 0});
        else
            items.push_back ({22, "Locked by collaborator", false, false, true, 0});
    }
    return items;
}

void TrackLaneComponent::handleClipMenuResult (int result, const ClipMenuContext& c)
{
    // 0 is a dismissed menu, and 22 is the disabled line about a collaborator's lock, which
    // carries no command.
    if (result < 1 || result > 21)
        return;
    // A clip removed while the menu was open (by a collaborator, say) takes no command.
    const auto* clip = findClip (c.clipId);
    if (clip == nullptr)
        return;
    const int t = trackIndex;
    const auto id = c.clipId;
    // Covers the commands that need nothing but the track and the clip, and skips a callback that
    // is not set.
    const auto call = [t, id] (const std::function<void (int, juce::int64)>& f)
    {
        if (f)
            f (t, id);
    };
    switch (result)
    {
        case 1:
            if (c.multi && onDeleteSelectedClips)
                onDeleteSelectedClips();
            else if (! c.multi)
                call (onDeleteClip);
            break;
        case 3: if (onMergeClips) onMergeClips (t); break;
        case 4: if (c.canSplit && onSplitSelectedClips) onSplitSelectedClips(); break;
        case 5: call (onCutClip); break;
        case 6: call (onCopyClip); break;
        case 7: call (onExtractStems); break;
        case 8: call (onSaveClipAs); break;
        case 16: call (onShowClipInfo); break;
        case 9: call (onRenameClip); break;
        case 10: call (onFitClipToContent); break;
        case 11: if (onConvertAliasClips) onConvertAliasClips (c.aliasIds); break;
        case 12: call (onCreatePianoRollTrack); break;
        case 13:
            if (onToggleClipLoop)
            {
                // The content length is worked out only when looping was off on a loaded audio
                // clip and the tempo is known; otherwise 0 is passed. At 120 bpm a beat lasts 0.5
                // s, so a 10 s sample is 20 beats, and a content offset of 4 leaves 16. A negative
                // offset adds nothing, and one past the sample's end gives 0. The last argument is
                // the loopDisabled value from before the toggle.
                double contentBeats = 0.0;
                if (clip->loopDisabled && clip->kind == audioKind && clip->sampleLoaded && tempoBpm > 0.0)
                    contentBeats = std::max (0.0, clip->sampleLengthSeconds / (60.0 / tempoBpm)
                                                      - std::max (0.0, clip->contentStartOffset));
                onToggleClipLoop (t, id, contentBeats, clip->loopDisabled);
            }
            break;
        case 14: call (onDetectChords); break;
        case 15: call (onExportClipAsMidi); break;
        case 20: if (onSetCollabLock) onSetCollabLock (lockKeyOfClip (id), true); break;
        case 21: if (onSetCollabLock) onSetCollabLock (lockKeyOfClip (id), false); break;
        default: break;
    }
}

// The clip reference is used only while the menu is being built. The handler that runs later gets
// the context and looks the clip up again by its id.
void TrackLaneComponent::showClipContextMenu (const ClipVM& clip, juce::Point<int> screenPosition)
{
    const auto context = clipMenuContext (clip);
    juce::Component::SafePointer<TrackLaneComponent> lane (this);
    toPopupMenu (clipMenuItems (clip, context))
        .showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screenPosition.x, screenPosition.y, 1, 1}),
                        [lane, context] (int result)
                        {
                            if (lane != nullptr)
                                lane->handleClipMenuResult (result, context);
                        });
}
