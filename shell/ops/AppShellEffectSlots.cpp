// Effect slots of a track, of the master and of a track's MIDI chain, as the
// user changes them: removed, replaced, inserted from a picker or from a
// plug-in file. Each operation is one undo step; the automation that
// addresses a slot by its number follows the slots. Message thread.

#include "app/settings/SettingsFile.h"
#include "engine/HostAudioProcessor.h"
#include "shell/AppShell.h"
#include "shell/state/EffectWindowOps.h"
#include "store/StateStore.h"
#include "widgets/EffectSelectorComponent.h"

#include "Common/AppLog.h"
#include "Common/DeviceStarKey.h"
#include "browser/BrowserPanel.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "plugins/PluginCatalog.h"
#include "plugins/PluginGestureUndo.h"
#include "shell/FreshEffectState.h"
#include "shell/ShellControlServer.h"
#include "shell/SlotLanes.h"
#include "shell/ops/PluginFileScanJob.h"
#include "shell/state/DialogOps.h"
#include "shell/state/MidiOps.h"
#include "store/actions/InstrumentAndEffectSlotActions.h"
#include "store/actions/MidiAndMasterEffectActions.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/reducer/SlotChainEdits.h"
#include "sync/EffectAutomationLaneKeeper.h"
#include "widgets/ThemedDialog.h"

#include <optional>

// The effect slots' own steps, which only this file calls.
namespace
{
// Turns a user's choice of device into store actions on an effect chain. Menu methods open a
// picker whose callback runs later, so it goes through a weak reference to the shell and checks
// the chain again before it acts. Direct edits then check indices and file, ask about automation
// when a device is swapped, and dispatch inside a scoped transaction. A plug-in file with no known
// uid takes a detour: a scan job picks a uid and calls the same load method again. Lanes address a
// slot by its number, so they must be cleared or moved together with the slot change.
struct EffectSlotTag;
}
// A specialization of a template nested in AppShell, so its functions may use the shell's private
// members while the class header needs no declaration for them. The tag lives in an unnamed
// namespace, which keeps this specialization apart from those other source files make with their
// own tags.
template <> struct AppShell::Steps<EffectSlotTag>
{
    // Runs replace at once, or after the user agreed to lose the slot's automation.
    static void confirmSlotReplacement (AppShell& shell, int trackIndex, bool midiEffect, int slotIndex,
                                        std::function<void (AppShell&)> replace);
    // Clears the lanes and clip curves of one slot.
    static void discardSlotLanes (AppShell& shell, int trackIndex, bool midiEffect, int slotIndex);
};

namespace
{
namespace S = VirodadStore;

// Gives the actions of this file the same two undo flags, so that a caller chooses just the label.
S::ActionUndoInfo undoable (const juce::String& label)
{
    return S::makeActionUndoInfo (label, true, false);
}

// Despite the name, master slots made for plug-ins get this colour as well as those made for
// built-in effects.
const juce::Colour builtInMasterColour (0xff808080);

// The numbers 1 and 2 must match the `kind` that showEffectSelectionPopup writes into its options.
// A selection of another kind satisfies neither test, and the callers then leave the chain as it
// was.
bool isBuiltIn (const EffectSelectorComponent::Selection& s)
{
    return s.kind == 1;
}
bool isPlugin (const EffectSelectorComponent::Selection& s)
{
    return s.kind == 2;
}

// A plug-in is a ".vst3" bundle or file or a ".clap" file; the empty text
// when the file can be loaded, else what the user is told.
juce::String pluginFileProblem (const juce::String& path)
{
    // exists() is also true for a directory, which lets a bundle pass. The extension test comes
    // last: an existing "Foo.so" inside a bundle gets past the first check and is refused here,
    // with the hint to name the bundle itself.
    const juce::File file (path);
    if (path.isEmpty() || !juce::File::isAbsolutePath (path) || !file.exists())
        return "Plugin not found: " + path;
    if (!file.hasFileExtension ("vst3;clap"))
        return "No plugin found in: " + path +
               "\n\nMake sure to pass the .vst3 / .clap bundle path, not the inner binary.";
    return {};
}

// What cannot load is said in the program's own "Error" window.
void reportPluginProblem (AppShell& shell, const juce::String& problem)
{
    ShellDialogOps::showShellMessage (shell, "Error", problem);
}

// The plug-in of a file the caller meant, when that is known without looking
// inside the file: the caller's uid, else the catalogue's entry for the path.
std::optional<int> knownUid (const juce::String& path, int uid)
{
    // The result has three meanings. A non-zero number is the uid the caller asked for, 0 means
    // the catalogue knows the path but no particular uid was named, and nullopt means that nothing
    // is known and the file has to be scanned. Callers must therefore test has_value() and not
    // compare with 0.
    if (uid != 0)
    {
        Virodad::AppLog::write ("  caller named plugin uid " + juce::String (uid) + " - skipping the file scan");
        return uid;
    }
    const auto known = Virodad::PluginCatalog::findByIdentifier (path, 0);
    if (known.isEmpty())
        return std::nullopt;
    Virodad::AppLog::write ("  known to the plugin database - skipping the file scan");
    return 0;
}

// Folds "not known" into 0, for the master load, which starts no scan and passes on whatever uid
// this yields.
int catalogueUid (const juce::String& path, int uid)
{
    return knownUid (path, uid).value_or (0);
}

using LoadChosen = std::function<void (AppShell&, int uid)>;

// The load that follows a scan does not scan again, whatever uid it chose.
void loadAfterScan (AppShell& shell, const juce::String& path, const LoadChosen& load, int uid)
{
    // The guard has to live across the call to load. For a file with a single plug-in the uid is
    // 0, so knownUid can again answer nullopt in the load method; covers() is then what stops it
    // from starting another scan, and so on without end.
    const Virodad::LoadWithoutFileScan scanned (path);
    load (shell, uid);
}

// A file the catalogue does not know is looked inside by the scanner program
// as a job the user can cancel. Of its plug-ins, those of the wanted kind
// count (an instrument for the instrument, an effect for an effect slot, else
// any that is no instrument), and the first of them is taken. With none of
// the wanted kind a load takes any plug-in of the file, an insertion refuses.
void choosePluginInFile (AppShell& shell, const juce::String& path, bool instrument, bool insertion, LoadChosen load)
{
    const auto noPlugin = insertion ? "No plugin found in: " + path
                                    : "No plugin found in: " + path +
                                          "\n\nMake sure to pass the .vst3 / .clap bundle path, not the inner binary.";
    // The job's callback can arrive after the shell is gone, so it holds a weak reference and
    // copies of its other inputs. A cancelled scan ends silently: no message, no load and no
    // change to the project.
    auto* job = new Virodad::PluginFileScanJob (
        path, &shell,
        [safe = juce::WeakReference<AppShell> (&shell), path, instrument, insertion, noPlugin,
         load = std::move (load)] (const Virodad::PluginRows& rows, bool cancelled)
        {
            if (safe == nullptr || cancelled)
                return;
            const auto found = Virodad::usablePluginRows (rows);
            if (found.empty())
            {
                reportPluginProblem (*safe, noPlugin);
                return;
            }
            Virodad::AppLog::write ("Found " + juce::String ((int)found.size()) + " plugin(s)");
            // Filters the usable rows and keeps their order, so front() below is the first match
            // in the file. It works on `found` by reference, which is sound because it is called
            // just within this callback.
            const auto ofKind = [&found] (auto&& wanted)
            {
                Virodad::PluginRows picked;
                std::copy_if (found.begin(), found.end(), std::back_inserter (picked), wanted);
                return picked;
            };
            // The exact type is tried first, then a looser match. For an effect the second pass
            // accepts whatever is not an instrument, including types named neither "Effect" nor
            // "Instrument". For an instrument the second pass is the same test as the first and
            // finds nothing new.
            auto candidates = ofKind ([instrument] (const PluginInfo& r)
                                      { return r.effectiveType() == (instrument ? "Instrument" : "Effect"); });
            if (candidates.empty())
                candidates = ofKind ([instrument] (const PluginInfo& r)
                                     { return (r.effectiveType() == "Instrument") == instrument; });
            if (candidates.empty())
            {
                if (insertion)
                {
                    reportPluginProblem (*safe, "No effect plugin found in: " + path);
                    return;
                }
                // Reached by a plain load when no row has the wanted kind: the full list stands
                // in, so the first plug-in of the file is loaded whatever its type.
                candidates = found;
            }
            // A file of one plug-in needs no uid: the loader takes its only one.
            loadAfterScan (*safe, path, load, found.size() == 1 ? 0 : candidates.front().uid);
        });
    job->openWindow();
}

// The lane removals of one slot: its lanes are cleared first; with
// `renumber` the later slots' lanes move down with them once the store took
// the removal.
void removeSlot (S::StateStore& store, S::EffectAutomationLaneKeeper& keeper, int track, bool midi, int slot,
                 const S::Action& removal, bool renumber)
{
    // Pass false when a new device will take the same index. With slots 0, 1 and 2, removing 1
    // moves the last slot to 1 and the following insertion moves it back to 2, so its lanes
    // already carry the right number and must stay untouched.
    if (renumber)
    {
        Virodad::dispatchWithSlotLanes (store, keeper, removal);
        return;
    }
    const auto prefix = Virodad::slotLanePrefix (track, midi, slot);
    const auto ofSlot = [prefix] (const AutomationLane& lane) { return lane.parameterId.startsWith (prefix); };
    // The lanes go before the removal is dispatched, while the prefix still means the slot being
    // removed. Afterwards the same number belongs to the slot that followed it.
    if (const auto lanes = keeper.collectLanes (track, ofSlot); !lanes.empty())
        keeper.clearLanes (track, lanes, ofSlot);
    store.dispatch (removal);
}

// Returns -1 for a track that does not exist and for a MIDI chain on the master, which keeps "no
// chain" apart from an empty chain with 0 slots. A test of the form `slotIndex >= slots` then
// refuses index 0 in both cases.
int slotCount (const S::AppState& s, int track, bool midi)
{
    if (track == -1)
        return midi ? -1 : (int)s.project.masterEffects.size();
    if (track < 0 || track >= (int)s.tracks.size())
        return -1;
    const auto& t = s.tracks[(size_t)track];
    return midi ? (int)t.midiEffects.size() : (int)t.effects.size();
}

// The rectangle is one pixel in size because one without width or height would count as empty.
juce::Rectangle<int> atMouse()
{
    return juce::Rectangle<int> (1, 1).withPosition (
        juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt());
}
} // namespace

// Clears automation without touching the slot itself. It serves a plug-in loaded over another
// plug-in, where the slot stays, and the MIDI replacement, which dispatches its own removal. The
// callers open the transaction first, so the clearing joins their undo step.
void AppShell::Steps<EffectSlotTag>::discardSlotLanes (AppShell& shell, int trackIndex, bool midiEffect, int slotIndex)
{
    const auto prefix = Virodad::slotLanePrefix (trackIndex, midiEffect, slotIndex);
    const auto ofSlot = [prefix] (const AutomationLane& lane) { return lane.parameterId.startsWith (prefix); };
    S::EffectAutomationLaneKeeper keeper (shell.engine, shell.store);
    if (const auto lanes = keeper.collectLanes (trackIndex, ofSlot); !lanes.empty())
        keeper.clearLanes (trackIndex, lanes, ofSlot);
}

// Runs `replace` at once when no lane with points targets the slot, else
// after the user agreed to lose them (nothing when the shell is gone).
void AppShell::Steps<EffectSlotTag>::confirmSlotReplacement (AppShell& shell, int trackIndex, bool midiEffect,
                                                             int slotIndex, std::function<void (AppShell&)> replace)
{
    const auto prefix = Virodad::slotLanePrefix (trackIndex, midiEffect, slotIndex);
    S::EffectAutomationLaneKeeper keeper (shell.engine, shell.store);
    // The user reads the parameters' names; the old device is still there to name them.
    keeper.describeParameter = [&shell] (int track, const juce::String& id)
    { return shell.getAutomationParamName (track, id); };
    const auto lanes = keeper.collectLanes (trackIndex, [prefix] (const AutomationLane& l)
                                            { return l.parameterId.startsWith (prefix); });
    if (lanes.empty())
    {
        replace (shell);
        return;
    }
    // The dialog answers later, so `replace` is copied into the callback and receives the shell as
    // an argument. A replacement step should use that argument and not capture a shell pointer,
    // since the weak reference is checked just before the call.
    const auto warning = Virodad::slotReplacementWarning (trackIndex, midiEffect, slotIndex, lanes);
    Virodad::ThemedDialog::showOkCancel (
        warning.title, warning.message,
        [safe = juce::WeakReference<AppShell> (&shell), replace] (bool ok)
        {
            if (ok && safe != nullptr)
                replace (*safe);
        },
        &shell, "Replace", "Cancel");
}

// Effect slots changed by the user (shell/ops/AppShellEffectSlots.cpp):
// each operation is one undo step, and the lanes and clip curves of the
// slots follow them (a removed or replaced slot's lanes go with it).
// Track -1 stands for the master where a track is asked for.
void AppShell::removeEffectAtIndex (int trackIndex, int slotIndex)
{
    removeEffectAtIndexImpl (trackIndex, slotIndex, true);
}

// Shared by plain removal and by the first half of a replacement. Everything tied to the old
// device is let go first: its gesture watch, then its windows. The lanes and the slot follow
// inside the transaction. See removeSlot for when `renumberLaterLanes` has to be false.
void AppShell::removeEffectAtIndexImpl (int trackIndex, int slotIndex, bool renumberLaterLanes)
{
    if (trackIndex < 0 || slotIndex < 0)
        return;
    // The engine is asked for its slot just for track numbers below maxTracks. The store may be
    // asked to remove a slot beyond that range, and the removal then goes on without this step. A
    // slot that hosts no plug-in has nothing to unwatch.
    if (auto* slot = trackIndex < HostAudioProcessor::maxTracks
                         ? ShellEffectWindowOps::engineEffectSlot (*this, trackIndex, slotIndex)
                         : nullptr;
        slot != nullptr && slot->hostedPlugin != nullptr)
        Virodad::PluginGestureUndo::instance().unwatchProcessor (slot->hostedPlugin);
    closeEffectWindowsOfTrack (trackIndex, slotIndex);
    const S::StateStore::ScopedTransaction step (store, "Remove effect");
    S::EffectAutomationLaneKeeper keeper (engine, store);
    removeSlot (store, keeper, trackIndex, false, slotIndex,
                S::RemoveEffectAction{trackIndex, slotIndex, undoable ("Remove effect")}, renumberLaterLanes);
}

void AppShell::removeMasterEffectAtIndex (int slotIndex)
{
    removeMasterEffectAtIndexImpl (slotIndex, true);
}

// Here -1 is the track number handed to the window, lane and prefix helpers, while the store has
// its own action for the master chain.
void AppShell::removeMasterEffectAtIndexImpl (int slotIndex, bool renumberLaterLanes)
{
    if (slotIndex < 0)
        return;
    closeEffectWindowsOfTrack (-1, slotIndex);
    const S::StateStore::ScopedTransaction step (store, "Remove master effect");
    S::EffectAutomationLaneKeeper keeper (engine, store);
    removeSlot (store, keeper, -1, false, slotIndex,
                S::RemoveMasterEffectAction{slotIndex, undoable ("Remove master effect")}, renumberLaterLanes);
}

// Three swaps are possible. A built-in effect is put in by removing the slot and adding at the
// same index. A plug-in over a built-in effect needs an empty plug-in slot in between. A plug-in
// over a plug-in loads into the slot that is there, so just the old lanes have to go.
void AppShell::replaceEffectAtIndex (int trackIndex, int slotIndex, const EffectSelectorComponent::Selection& selection)
{
    const int slots = slotCount (store.getState(), trackIndex, false);
    if (trackIndex < 0 || slotIndex < 0 || slotIndex >= slots || !(isBuiltIn (selection) || isPlugin (selection)))
        return;
    // A plug-in file that cannot load changes nothing, not even half of the swap.
    if (const auto problem = isPlugin (selection) ? pluginFileProblem (selection.pluginPath) : juce::String();
        problem.isNotEmpty())
    {
        reportPluginProblem (*this, problem);
        return;
    }
    // Read before the swap, because the first case below removes the slot that holds the answer.
    // The index is valid here, as the range check above has passed.
    const bool wasBuiltIn = store.getState().tracks[(size_t)trackIndex].effects[(size_t)slotIndex].isInternal;
    Steps<EffectSlotTag>::confirmSlotReplacement (
        *this, trackIndex, false, slotIndex,
        [trackIndex, slotIndex, selection, wasBuiltIn] (AppShell& shell)
        {
            // Spans the removal, the addition and the load, so that one undo brings back the old
            // device with its lanes. It opens inside the callback, so a user who cancels the
            // dialog leaves no step behind.
            const S::StateStore::ScopedTransaction step (shell.store, "Replace effect...");
            if (isBuiltIn (selection))
            {
                shell.removeEffectAtIndexImpl (trackIndex, slotIndex, false);
                shell.store.dispatch (S::AddInternalEffectAction{trackIndex, selection.typeId, slotIndex,
                                                                 freshEffectState (selection.typeId),
                                                                 undoable ("Add internal effect")});
                return;
            }
            if (wasBuiltIn)
            {
                // A plug-in cannot load into a built-in slot: an empty plug-in slot takes its place.
                shell.removeEffectAtIndexImpl (trackIndex, slotIndex, false);
                shell.store.dispatch (S::AddEffectAction{trackIndex, slotIndex, undoable ("Add effect slot")});
            }
            else
                Steps<EffectSlotTag>::discardSlotLanes (shell, trackIndex, false, slotIndex);
            // The slot index lies inside the chain on both paths: either the slot was kept or an
            // empty one was just added at that number.
            shell.loadPluginFromFile (selection.pluginPath, false, slotIndex, trackIndex, selection.pluginUid);
        });
}

void AppShell::replaceMasterEffectAtIndex (int slotIndex, const EffectSelectorComponent::Selection& selection)
{
    // A slot that is not there is not replaced (an add at its index would make one).
    const int slots = slotCount (store.getState(), -1, false);
    if (slotIndex < 0 || slotIndex >= slots || !(isBuiltIn (selection) || isPlugin (selection)))
        return;
    if (const auto problem = isPlugin (selection) ? pluginFileProblem (selection.pluginPath) : juce::String();
        problem.isNotEmpty())
    {
        reportPluginProblem (*this, problem);
        return;
    }
    const bool wasBuiltIn = store.getState().project.masterEffects[(size_t)slotIndex].isInternal;
    Steps<EffectSlotTag>::confirmSlotReplacement (
        *this, -1, false, slotIndex,
        [slotIndex, selection, wasBuiltIn] (AppShell& shell)
        {
            const S::StateStore::ScopedTransaction step (shell.store, "Replace master effect");
            // This shortcut keeps the slot and swaps just the plug-in in it. The other
            // combinations fall through to a removal and an addition at the same index.
            if (isPlugin (selection) && !wasBuiltIn)
            {
                Steps<EffectSlotTag>::discardSlotLanes (shell, -1, false, slotIndex);
                shell.loadMasterPluginEffect (selection.pluginPath, slotIndex, selection.pluginUid);
                return;
            }
            // A built-in slot is no plug-in slot: the new device takes its place.
            shell.removeMasterEffectAtIndexImpl (slotIndex, false);
            // One action describes both kinds of slot. A built-in effect fills the id and its
            // fresh state and leaves path and name empty; a plug-in fills path and name and leaves
            // the state void.
            S::AddMasterEffectAction add;
            add.isInternal = isBuiltIn (selection);
            add.internalPluginId = add.isInternal ? selection.typeId : juce::String();
            add.pluginPath = add.isInternal ? juce::String() : selection.pluginPath;
            add.name = add.isInternal ? juce::String() : selection.name;
            add.color = builtInMasterColour;
            add.insertIndex = slotIndex;
            add.initialState = add.isInternal ? freshEffectState (selection.typeId) : juce::var();
            add.undo = undoable ("Add master effect slot");
            shell.store.dispatch (add);
            // The addition made the slot for the plug-in; this second step loads the file into it.
            // A built-in effect is complete after the addition.
            if (!add.isInternal)
                shell.loadMasterPluginEffect (selection.pluginPath, slotIndex, selection.pluginUid);
        });
}

// The caller names either a built-in type or a plug-in path; with both given the type wins, and
// with neither nothing happens. Unlike the track's effect chain, a plug-in needs no empty slot
// first, because its load action carries path, name, index and uid and adds the slot itself.
void AppShell::replaceMidiEffectAtIndex (int trackIndex, int slotIndex, const juce::String& typeId,
                                         const juce::String& pluginPath, const juce::String& pluginName, int pluginUid)
{
    const int slots = slotCount (store.getState(), trackIndex, true);
    if (trackIndex < 0 || slotIndex < 0 || slotIndex >= slots || (typeId.isEmpty() && pluginPath.isEmpty()))
        return;
    Steps<EffectSlotTag>::confirmSlotReplacement (
        *this, trackIndex, true, slotIndex,
        [trackIndex, slotIndex, typeId, pluginPath, pluginName, pluginUid] (AppShell& shell)
        {
            const S::StateStore::ScopedTransaction step (shell.store, "Replace MIDI effect");
            // The later slots' lanes are not renumbered, since the removal and the insertion at
            // the same index cancel out for them.
            Steps<EffectSlotTag>::discardSlotLanes (shell, trackIndex, true, slotIndex);
            shell.store.dispatch (S::RemoveMidiEffectAction{trackIndex, slotIndex, undoable ("Remove MIDI effect")});
            if (typeId.isNotEmpty())
                shell.store.dispatch (S::AddMidiEffectAction{
                    trackIndex, typeId, slotIndex, freshMidiEffectState (typeId), undoable ("Add MIDI effect")});
            else
                shell.store.dispatch (S::LoadMidiEffectAction{trackIndex, pluginPath, pluginName, slotIndex, pluginUid,
                                                              undoable ("Add MIDI effect plugin")});
        });
}

// A plug-in file chosen by the user: checked, then the track's instrument
// (replaced as a replacement is) or loaded into the effect slot (the
// number of slots appends). A negative track is the current one.
void AppShell::loadPluginFromFile (const juce::String& path, bool asInstrument, int slotIndex, int trackIndex,
                                   int pluginUniqueId)
{
    if (const auto problem = pluginFileProblem (path); problem.isNotEmpty())
    {
        reportPluginProblem (*this, problem);
        return;
    }
    const juce::File file (path);
    Virodad::AppLog::write ("Loading plugin from: " + path);
    Virodad::AppLog::write (juce::String ("  exists: ") + (file.exists() ? "yes" : "no"));
    Virodad::AppLog::write (juce::String ("  isDirectory: ") + (file.isDirectory() ? "yes" : "no"));
    // Settled before a scan can start and then passed to the second call, so selecting another
    // track while the scan runs does not redirect the plug-in.
    const int track = trackIndex >= 0 ? trackIndex : currentTrackIndex;
    const auto known = knownUid (file.getFullPathName(), pluginUniqueId);
    // When this starts a scan, the method returns without having loaded anything, and the job
    // calls it again with the chosen uid. That second call is covered by the guard in
    // loadAfterScan and goes on below.
    if (!known.has_value() && !Virodad::LoadWithoutFileScan::covers (file.getFullPathName()))
    {
        if (track >= 0)
            choosePluginInFile (
                *this, file.getFullPathName(), asInstrument, false,
                [path = file.getFullPathName(), asInstrument, slotIndex, track] (AppShell& shell, int uid)
                { shell.loadPluginFromFile (path, asInstrument, slotIndex, track, uid); });
        return;
    }
    // `known` is empty here just when the scan guard covers the path and the uid is 0, since a
    // non-zero uid would have been returned by knownUid. The fallback therefore passes that 0 on.
    const int uid = known.value_or (pluginUniqueId);
    if (track < 0)
        return;
    if (asInstrument)
    {
        // The instrument's automation is asked about first, and the swap is one undo step.
        replaceInstrumentOnTrack (track, file.getFullPathName(), uid);
        return;
    }
    // An index equal to the count is allowed and means append. With three slots, 0 to 2 load over
    // an existing slot, 3 appends and 4 is refused.
    const int slots = slotCount (store.getState(), track, false);
    if (track == -1 || slots < 0 || slotIndex < 0 || slotIndex > slots)
        return;
    if (auto* slot = track < HostAudioProcessor::maxTracks
                         ? ShellEffectWindowOps::engineEffectSlot (*this, track, slotIndex)
                         : nullptr;
        slot != nullptr && slot->hostedPlugin != nullptr)
        Virodad::PluginGestureUndo::instance().unwatchProcessor (slot->hostedPlugin);
    // Windows of the slot close before the dispatch, as they belong to the device about to be
    // replaced. An editor for the new one is prepared afterwards, and just when the track is the
    // current one.
    closeEffectWindowsOfTrack (track, slotIndex);
    store.dispatch (S::LoadEffectAction{track, slotIndex, file.getFullPathName(), uid, undoable ("Load effect")});
    if (track == currentTrackIndex)
        ensureEffectEditor (slotIndex, track);
}

// Makes room at the index instead of loading over the slot there: an empty slot goes in first, the
// lanes of the later slots move along, and then the file is loaded into the new slot.
void AppShell::insertPluginEffectFromFile (const juce::String& path, int index, int trackIndex, int pluginUid)
{
    if (const auto problem = pluginFileProblem (path); problem.isNotEmpty())
    {
        reportPluginProblem (*this, problem);
        return;
    }
    const int slots = slotCount (store.getState(), trackIndex, false);
    if (trackIndex < 0 || slots < 0)
        return;
    // An index outside the chain appends. With three slots, -1 and 7 both become 3, while 1 stays
    // 1.
    const int at = index < 0 || index > slots ? slots : index;
    const auto file = juce::File (path).getFullPathName();
    const auto known = knownUid (file, pluginUid);
    if (!known.has_value() && !Virodad::LoadWithoutFileScan::covers (file))
    {
        // The index is passed on as it came, not as `at`, so the second call fits it to the number
        // of slots the chain has when the scan is done.
        choosePluginInFile (*this, file, false, true,
                            [file, index, trackIndex] (AppShell& shell, int uid)
                            { shell.insertPluginEffectFromFile (file, index, trackIndex, uid); });
        return;
    }
    const int uid = known.value_or (pluginUid);
    {
        // The braces end the transaction before the editor is prepared. Leaving early for a full
        // chain closes it as well.
        const S::StateStore::ScopedTransaction step (store, "Add effect");
        S::EffectAutomationLaneKeeper keeper (engine, store);
        Virodad::dispatchWithSlotLanes (store, keeper,
                                        S::AddEffectAction{trackIndex, at, undoable ("Add effect slot")});
        // A full chain took no slot, so nothing is loaded over the one at the index.
        if (slotCount (store.getState(), trackIndex, false) == slots)
            return;
        store.dispatch (S::LoadEffectAction{trackIndex, at, file, uid, undoable ("Load effect")});
    }
    if (trackIndex == currentTrackIndex)
        ensureEffectEditor (at, trackIndex);
}

// A plug-in into a master slot; the number of master slots appends.
void AppShell::loadMasterPluginEffect (const juce::String& path, int slotIndex, int pluginUid)
{
    if (const auto problem = pluginFileProblem (path); problem.isNotEmpty())
    {
        reportPluginProblem (*this, problem);
        return;
    }
    if (slotIndex < 0)
        return;
    const auto file = juce::File (path).getFullPathName();
    closeEffectWindowsOfTrack (-1, slotIndex);
    store.dispatch (
        S::LoadMasterEffectAction{slotIndex, file, catalogueUid (file, pluginUid), undoable ("Load master effect")});
    showMasterRack();
}

// Builds one list from the built-in effects and the catalogue's effect plug-ins and shows it in a
// call-out. `onChosen` runs when the user picks something, possibly much later, and is skipped
// once the shell is gone. Callers should still look up tracks and slots again inside it.
void AppShell::showEffectSelectionPopup (juce::PopupMenu::Options position,
                                         std::function<void (const EffectSelectorComponent::Selection&)> onChosen)
{
    // Comes before the listing below, which reads the registered effects.
    registerAllInternalEffects();
    const auto starred = browserSlot->getStarredKeys();
    std::vector<EffectSelectorComponent::Option> options;
    for (const auto* entry : listInternalEffects())
    {
        EffectSelectorComponent::Option o;
        o.kind = 1;
        o.name = entry->description.isNotEmpty() ? entry->description : entry->displayName;
        o.typeId = entry->typeId;
        o.category = entry->category;
        // The star key is built from the name shown, so `name` has to be set first. A built-in
        // effect has no file, so its type id with a prefix stands where a plug-in has its path.
        o.starKey = Virodad::deviceStarKey ("effect", o.name, "internal-effect:" + entry->typeId);
        o.starred = starred.count (o.starKey) != 0;
        options.push_back (std::move (o));
    }
    for (const auto& entry : Virodad::PluginCatalog::listEntries ("Effect"))
    {
        EffectSelectorComponent::Option o;
        o.kind = 2;
        o.name = entry.name;
        o.path = entry.path;
        o.pluginUid = entry.uid;
        o.keywords = entry.categories;
        o.starKey = Virodad::deviceStarKey ("effect", entry.name, entry.path);
        o.starred = starred.count (o.starKey) != 0;
        options.push_back (std::move (o));
    }
    // The place is chosen in three steps: the area asked for, else the bounds of the target
    // component, else the mouse. Default options have an empty area and no component, so the add
    // menus open at the mouse.
    auto area = position.getTargetScreenArea();
    if (area.isEmpty() && position.getTargetComponent() != nullptr)
        area = position.getTargetComponent()->getScreenBounds();
    if (area.isEmpty())
        area = atMouse();
    juce::WeakReference<AppShell> safe (this);
    auto picker = std::make_unique<EffectSelectorComponent> (
        std::move (options), values.effectMenuShowStarredOnly,
        [safe] (bool on)
        {
            if (auto* shell = safe.get())
            {
                shell->values.effectMenuShowStarredOnly = on;
                shell->saveSettings();
            }
        },
        [safe, chosen = std::move (onChosen)] (const EffectSelectorComponent::Selection& s)
        {
            if (safe != nullptr && chosen)
                chosen (s);
        },
        [safe] (const juce::String& key)
        {
            if (auto* shell = safe.get())
                shell->toggleBrowserStar (key);
        },
        values.effectMenuHiddenPluginTypes,
        [safe] (const juce::String& hidden)
        {
            if (auto* shell = safe.get())
            {
                shell->values.effectMenuHiddenPluginTypes = hidden;
                shell->saveSettings();
            }
        },
        EffectSelectorComponent::SectionLabels{});
    SelectorComponentBase::launchCallOut (std::move (picker), area, nullptr);
}

// Appends to the current track: a built-in as one "Add internal effect"
// step, a plug-in loaded into the slot past the end (the store appends it).
void AppShell::showAddEffectMenu()
{
    // Fixed when the menu opens, so the effect goes to this track even if another one is selected
    // before the user picks.
    const int trackIndex = currentTrackIndex;
    if (trackIndex < 0 || trackIndex >= (int)store.getState().tracks.size())
        return; // no track to append to
    showEffectSelectionPopup (
        juce::PopupMenu::Options(),
        [safe = juce::WeakReference<AppShell> (this), trackIndex] (const EffectSelectorComponent::Selection& s)
        {
            auto* shell = safe.get();
            if (shell == nullptr)
                return;
            if (isBuiltIn (s))
                shell->store.dispatch (S::AddInternalEffectAction{trackIndex, s.typeId, -1, freshEffectState (s.typeId),
                                                                  undoable ("Add internal effect")});
            else if (const int slots = slotCount (shell->store.getState(), trackIndex, false);
                     isPlugin (s) && slots >= 0)
                shell->loadPluginFromFile (s.pluginPath, false, slots, trackIndex, s.pluginUid);
        });
}

// Appends to the master: a built-in as one "Add master effect slot" step, a
// plug-in loaded into the slot past the end.
void AppShell::showAddMasterEffectMenu()
{
    showEffectSelectionPopup (
        juce::PopupMenu::Options(),
        [safe = juce::WeakReference<AppShell> (this)] (const EffectSelectorComponent::Selection& s)
        {
            auto* shell = safe.get();
            if (shell == nullptr)
                return;
            // The count doubles as the index of the slot past the end, which is where the plug-in
            // is loaded.
            const int slots = slotCount (shell->store.getState(), -1, false);
            if (isBuiltIn (s))
            {
                S::AddMasterEffectAction add;
                add.isInternal = true;
                add.internalPluginId = s.typeId;
                add.color = builtInMasterColour;
                add.insertIndex = -1;
                add.initialState = freshEffectState (s.typeId);
                add.undo = undoable ("Add master effect slot");
                shell->store.dispatch (add);
            }
            // A full chain takes no more: loading past its end would overwrite its last slot.
            else if (isPlugin (s) && slots < VirodadStore::maxEffectSlotsPerChain)
                shell->loadMasterPluginEffect (s.pluginPath, slots, s.pluginUid);
        });
}

void AppShell::showAddEffectMenuAtIndexForTrack (int trackIndex, int index)
{
    if (trackIndex < 0 || trackIndex >= (int)store.getState().tracks.size())
        return;
    showEffectSelectionPopup (
        juce::PopupMenu::Options(),
        [safe = juce::WeakReference<AppShell> (this), trackIndex, index] (const EffectSelectorComponent::Selection& s)
        {
            auto* shell = safe.get();
            if (shell == nullptr)
                return;
            if (isPlugin (s))
            {
                shell->insertPluginEffectFromFile (s.pluginPath, index, trackIndex, s.pluginUid);
                return;
            }
            if (!isBuiltIn (s))
                return;
            const S::StateStore::ScopedTransaction step (shell->store, "Add effect");
            S::EffectAutomationLaneKeeper keeper (shell->engine, shell->store);
            // An insertion shifts the slots behind it, so it goes through the lane helper and not
            // straight to the store. Inserting at 1 in a chain of three turns slots 1 and 2 into 2
            // and 3, and their automation has to follow.
            Virodad::dispatchWithSlotLanes (shell->store, keeper,
                                            S::AddInternalEffectAction{trackIndex, s.typeId, index,
                                                                       freshEffectState (s.typeId),
                                                                       undoable ("Add internal effect")});
        });
}

void AppShell::showAddMasterEffectMenuAtIndex (int index)
{
    showEffectSelectionPopup (
        juce::PopupMenu::Options(),
        [safe = juce::WeakReference<AppShell> (this), index] (const EffectSelectorComponent::Selection& s)
        {
            auto* shell = safe.get();
            if (shell == nullptr || !(isBuiltIn (s) || isPlugin (s)))
                return;
            // The file is checked before the transaction opens, so a bad path leaves neither an
            // empty slot nor an undo step.
            if (isPlugin (s))
                if (const auto problem = pluginFileProblem (s.pluginPath); problem.isNotEmpty())
                {
                    reportPluginProblem (*shell, problem);
                    return;
                }
            // A plug-in is inserted too (loading at the index would take that slot's place).
            const int before = slotCount (shell->store.getState(), -1, false);
            const S::StateStore::ScopedTransaction step (shell->store, "Add master effect");
            S::AddMasterEffectAction add;
            add.isInternal = isBuiltIn (s);
            add.internalPluginId = add.isInternal ? s.typeId : juce::String();
            add.pluginPath = add.isInternal ? juce::String() : juce::File (s.pluginPath).getFullPathName();
            add.name = add.isInternal ? juce::String() : s.name;
            add.color = builtInMasterColour;
            add.insertIndex = index;
            add.initialState = add.isInternal ? freshEffectState (s.typeId) : juce::var();
            add.undo = undoable ("Add master effect slot");
            S::EffectAutomationLaneKeeper keeper (shell->engine, shell->store);
            Virodad::dispatchWithSlotLanes (shell->store, keeper, add);
            // Without growth the chain was full, and loading would hit a slot already in use. The
            // index is settled as the store placed it: with three slots before, -1 or 5 gives 3,
            // and 1 gives 1.
            if (!add.isInternal && slotCount (shell->store.getState(), -1, false) > before)
                shell->loadMasterPluginEffect (s.pluginPath, index < 0 || index > before ? before : index, s.pluginUid);
        });
}

void AppShell::showAddMidiEffectMenuForTrack (int trackIndex, int index)
{
    if (trackIndex < 0 || trackIndex >= (int)store.getState().tracks.size())
        return;
    showMidiEffectSelectionPopup (
        {},
        [safe = juce::WeakReference<AppShell> (this), trackIndex, index] (const EffectSelectorComponent::Selection& s)
        {
            if (auto* shell = safe.get())
                ShellMidiOps::addChosenMidiEffect (*shell, trackIndex, index, s);
        });
}

// Checks the track again, because it can have been removed while the picker was open. Both kinds
// take a single dispatch through the lane helper, so lanes of later slots move with an insertion
// in the middle.
void ShellMidiOps::addChosenMidiEffect (AppShell& shell, int trackIndex, int index,
                                        const EffectSelectorComponent::Selection& s)
{
    if (trackIndex < 0 || trackIndex >= (int)shell.store.getState().tracks.size() || !(isBuiltIn (s) || isPlugin (s)))
        return;
    const S::StateStore::ScopedTransaction step (shell.store,
                                                 isBuiltIn (s) ? "Add MIDI effect" : "Add MIDI effect plugin");
    S::EffectAutomationLaneKeeper keeper (shell.engine, shell.store);
    if (isBuiltIn (s))
        Virodad::dispatchWithSlotLanes (shell.store, keeper,
                                        S::AddMidiEffectAction{trackIndex, s.typeId, index,
                                                               freshMidiEffectState (s.typeId),
                                                               undoable ("Add MIDI effect")});
    else
        Virodad::dispatchWithSlotLanes (shell.store, keeper,
                                        S::LoadMidiEffectAction{trackIndex, s.pluginPath, s.name, index, s.pluginUid,
                                                                undoable ("Add MIDI effect plugin")});
}

// Checks just the track before opening the menu. The slot index is checked by replaceEffectAtIndex
// when the user has chosen, against the chain as it is then.
void AppShell::showReplaceEffectMenuForTrack (int trackIndex, int slotIndex, juce::Rectangle<int> area)
{
    if (trackIndex < 0 || trackIndex >= (int)store.getState().tracks.size())
        return;
    showEffectSelectionPopup (juce::PopupMenu::Options().withTargetScreenArea (area),
                              [safe = juce::WeakReference<AppShell> (this), trackIndex,
                               slotIndex] (const EffectSelectorComponent::Selection& s)
                              {
                                  if (auto* shell = safe.get())
                                      shell->replaceEffectAtIndex (trackIndex, slotIndex, s);
                              });
}

// Opens without a check of its own; replaceMasterEffectAtIndex refuses an index that is outside
// the chain at the time of the choice.
void AppShell::showReplaceMasterEffectMenu (int slotIndex, juce::Rectangle<int> area)
{
    showEffectSelectionPopup (
        juce::PopupMenu::Options().withTargetScreenArea (area),
        [safe = juce::WeakReference<AppShell> (this), slotIndex] (const EffectSelectorComponent::Selection& s)
        {
            if (auto* shell = safe.get())
                shell->replaceMasterEffectAtIndex (slotIndex, s);
        });
}

void AppShell::showReplaceMidiEffectMenuForTrack (int trackIndex, int slotIndex, juce::Rectangle<int> area)
{
    const int slots = slotCount (store.getState(), trackIndex, true);
    if (trackIndex < 0 || slotIndex < 0 || slotIndex >= slots)
        return;
    showMidiEffectSelectionPopup (area,
                                  [safe = juce::WeakReference<AppShell> (this), trackIndex,
                                   slotIndex] (const EffectSelectorComponent::Selection& s)
                                  {
                                      // Fills either the type id or the three plug-in values, and
                                      // leaves the rest empty or 0. A selection of another kind
                                      // leaves both the id and the path empty, which
                                      // replaceMidiEffectAtIndex turns away.
                                      if (auto* shell = safe.get())
                                          shell->replaceMidiEffectAtIndex (
                                              trackIndex, slotIndex, isBuiltIn (s) ? s.typeId : juce::String(),
                                              isPlugin (s) ? s.pluginPath : juce::String(),
                                              isPlugin (s) ? s.name : juce::String(), isPlugin (s) ? s.pluginUid : 0);
                                  });
}

void AppShell::setMasterSpeakerLayout (int layout)
{
    // Only stereo can be chosen; the multichannel layouts are not selectable.
    if (layout != 0 || store.getState().project.masterLayout == 0)
        return;
    // Reached just when a project holding another layout goes back to 0. Choosing 0 when it is
    // already set returns above, so it adds no undo step.
    store.dispatch (S::SetMasterLayoutAction{0, undoable ("Set master speaker layout")});
}
