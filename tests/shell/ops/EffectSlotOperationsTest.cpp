/*
 * Runs the shell's operations on effect slots, MIDI effects, the master speaker layout, beats
 * clips and the choosers, and reads the results from the store's chains, lanes and undo labels.
 * Most effect tests first build a chain of four slots whose lanes differ in their number of
 * points, so a lane can be recognised after its slot number changes. The engine follows the store
 * through the message loop, so helpers wait for its lanes before an operation depends on them.
 * Plug-ins are text files listed in a catalogue inside a temporary folder.
 */
#include "OpsShellFixture.h"

#include "plugins/PluginCatalog.h"
#include "plugins/PluginDatabase.h"

#include "store/actions/AutomationActions.h"
#include "store/actions/ClipActions.h"
#include "store/actions/MidiAndMasterEffectActions.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/reducer/SlotChainEdits.h"
#include "support/DesktopChild.h"
#include "widgets/EffectSelectorComponent.h"

#include <map>

// The shell's own effect-slot operations: removals, replacements and
// plug-in insertions on a track, the master and a MIDI chain, each one undo
// step with the automation following the slots.
namespace
{
using namespace Virodad::Rack;
namespace S = VirodadStore;

// In the helpers a track index of -1 means the master, so one test body can run on both kinds of
// chain. Tests start with empty chains and the second track selected.
class EffectSlotOperations : public VirodadTest::OpsShellFixture
{
protected:
    int track = -1;
    // This only reserves a path. pluginFile() turns it into a directory on first use.
    juce::TemporaryFile folder;

    void SetUp() override
    {
        OpsShellFixture::SetUp();
        // The second of two tracks, so index and id differ.
        addTrack (S::TrackState::Type::Instrument);
        track = addTrack (S::TrackState::Type::Instrument);
        shell->setRackShowsMaster (false);
        shell->selectTrack (track);
    }

    // Four built-ins on the track (or the master, track -1), each slot with a lane of slot+1 points.
    void fill (int t)
    {
        auto& store = shell->getStore();
        // The tests name these four in this order, and they must match slots 0 to 3. The chain
        // therefore has to be empty when fill() is called, because each effect is appended.
        const juce::StringArray types{"gain", "delay", "compressor", "reverb"};
        for (const auto& type : types)
        {
            if (t < 0)
            {
                S::AddMasterEffectAction add;
                add.isInternal = true;
                add.internalPluginId = type;
                add.insertIndex = -1;
                add.undo = S::makeActionUndoInfo ("Add master effect slot", true, false);
                store.dispatch (add);
            }
            else
                store.dispatch (S::AddInternalEffectAction{t, type, -1, {}, S::makeActionUndoInfo ("Add internal effect", true, false)});
        }
        const juce::String prefix = t < 0 ? "master_effect:" : "effect:";
        // Slot 0 gets one point at beat 1 and slot 3 gets four at beats 1 to 4. When a slot is
        // renumbered its count travels with it, so a lane with 3 points is always the
        // compressor's.
        for (int slot = 0; slot < 4; ++slot)
            for (int p = 0; p <= slot; ++p)
                store.dispatch (S::AddAutomationPointAction{t, prefix + juce::String (slot) + ":mix", 1.0 + p, 0.5f,
                                                            S::makeActionUndoInfo ("Add automation point", true, false)});
        // The lane keeper reads the lanes the engine plays.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
            [&]
            {
                return enginePoints (t).size() == 4;
            },
            5000));
    }

    // Lane id -> points as the engine plays them.
    std::map<juce::String, size_t> enginePoints (int t)
    {
        // Lanes without points are left out, as in lanes(), so both maps treat a cleared lane as
        // gone.
        std::map<juce::String, size_t> out;
        const auto add = [&out] (const std::vector<AutomationLane>& list)
        {
            for (const auto& lane : list)
                if (!lane.points.empty())
                    out[lane.parameterId] = lane.points.size();
        };
        if (t < 0)
        {
            add (engine.masterAutomationLanes);
            return out;
        }
        auto* e = engine.getTrack (t);
        // The lock covers the walk through the track's lanes. The caller gets a map of its own and
        // needs no lock to read it.
        const juce::SpinLock::ScopedLockType sl (e->lanesLock);
        add (e->automationLanes);
        return out;
    }
    void clearLane (int t, const juce::String& id)
    {
        shell->getStore().dispatch (S::ClearAutomationLaneAction{t, id, S::makeActionUndoInfo ("Clear", true, false)});
        // Waits for the store and the engine alike, because an operation that looks at the
        // engine's lanes could still find points the store has already dropped.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return lanes (t).count (id) == 0 && enginePoints (t).count (id) == 0; },
                                                     3000));
    }

    // The reference points into the store's current state, so fetch it again after a dispatch
    // instead of keeping it. A track index of 0 or more is not checked and must exist.
    const std::vector<S::EffectSlotState>& chain (int t) const
    {
        const auto& s = shell->getStore().getState();
        return t < 0 ? s.project.masterEffects : s.tracks[(size_t) t].effects;
    }
    // Built-ins appear by type id and plug-ins by file name alone, so expected lists need not
    // contain the temporary folder's path.
    juce::StringArray types (int t) const
    {
        juce::StringArray out;
        for (const auto& e : chain (t))
            out.add (e.isInternal ? e.internalPluginId : juce::File (e.pluginPath).getFileName());
        return out;
    }
    // Lane id -> points, lanes without points left out.
    std::map<juce::String, size_t> lanes (int t) const
    {
        const auto& s = shell->getStore().getState();
        std::map<juce::String, size_t> out;
        for (const auto& lane : t < 0 ? s.project.masterAutomationLanes : s.tracks[(size_t) t].automationLanes)
            if (!lane.points->empty())
                out[lane.parameterId] = lane.points->size();
        return out;
    }
    // A stand-in for a plug-in the user's plug-in scan found: the catalogue
    // knows it, so it loads without a look inside the file.
    juce::File pluginFile (const juce::String& name)
    {
        folder.getFile().createDirectory();
        auto f = folder.getFile().getChildFile (name);
        f.replaceWithText ("stands for a plug-in");
        const auto catalogue = folder.getFile().getChildFile ("plugin-catalog");
        catalogue.createDirectory();
        // The folder is set before the database is saved, so the rows go into the temporary
        // catalogue.
        Virodad::PluginCatalog::setFolder (catalogue);
        PluginInfo row;
        row.name = f.getFileNameWithoutExtension();
        row.path = row.fileOrIdentifier = f.getFullPathName();
        row.type = "Effect";
        // Any extension but clap is listed as VST3. That includes notes.txt, which a later test
        // expects to be refused although it has a row.
        row.format = f.hasFileExtension ("clap") ? "CLAP" : "VST3";
        row.uid = 0;
        knownPlugins.push_back (row);
        // The whole list is written on each call, so a plug-in made earlier stays known when the
        // next one is added.
        EXPECT_TRUE (Virodad::savePluginDatabase (knownPlugins, {}, {}));
        return f;
    }
    // Grows by one row with each pluginFile() call and starts empty for every test, since each
    // gets its own fixture.
    Virodad::PluginRows knownPlugins;
    void TearDown() override
    {
        // The base tear-down runs while the catalogue still has the test's folder, and only then
        // is that folder withdrawn.
        OpsShellFixture::TearDown();
        Virodad::PluginCatalog::setFolder ({});
    }
    // Kind 1 is a built-in, identified by its type id with no path. Kind 2 is a plug-in,
    // identified by its full path with no type id.
    EffectSelectorComponent::Selection builtIn (const juce::String& type) { return {1, {}, type, type, 0}; }
    EffectSelectorComponent::Selection plugin (const juce::File& f)
    {
        return {2, f.getFullPathName(), {}, f.getFileNameWithoutExtension(), 0};
    }
};
} // namespace

TEST_F (EffectSlotOperations, ARemovalTakesItsLanesAndRenumbersTheLaterOnesOnlyWhenAsked)
{
    struct Case
    {
        bool master, renumber;
        std::map<juce::String, size_t> lanesAfter;
        const char* label;
    };
    // Slot 1 is removed each time, and its lane of 2 points goes with it. When renumbering, the 3
    // points of slot 2 move to id 1 and the 4 of slot 3 to id 2; otherwise they keep ids 2 and 3.
    const std::vector<Case> cases{
        {false, true, {{"effect:0:mix", 1}, {"effect:1:mix", 3}, {"effect:2:mix", 4}}, "Remove effect"},
        {false, false, {{"effect:0:mix", 1}, {"effect:2:mix", 3}, {"effect:3:mix", 4}}, "Remove effect"},
        {true, true, {{"master_effect:0:mix", 1}, {"master_effect:1:mix", 3}, {"master_effect:2:mix", 4}}, "Remove master effect"},
        {true, false, {{"master_effect:0:mix", 1}, {"master_effect:2:mix", 3}, {"master_effect:3:mix", 4}}, "Remove master effect"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.master ? "master" : "track") + (c.renumber ? ", renumbered" : ", kept"));
        const int t = c.master ? -1 : track;
        fill (t);
        const auto lanesBefore = lanes (t);
        // A fresh history, so its cap never hides the step.
        shell->getStore().trimOldestUndoEntries (1000);
        // Labels are listed newest first, so one more label with the expected text at index 0
        // proves a single new step.
        const auto steps = shell->getStore().getUndoLabels().size();
        if (c.master)
            shell->removeMasterEffectAtIndexImpl (1, c.renumber);
        else
            shell->removeEffectAtIndexImpl (track, 1, c.renumber);
        // The chain closes up in both variants. The flag decides only what happens to the lane
        // ids.
        EXPECT_EQ (types (t), (juce::StringArray{"gain", "compressor", "reverb"}));
        EXPECT_EQ (lanes (t), c.lanesAfter);
        ASSERT_EQ (shell->getStore().getUndoLabels().size(), steps + 1);
        EXPECT_EQ (shell->getStore().getUndoLabels()[0], c.label);

        // One undo has to bring back both the slot and the lanes, which shows they were changed in
        // the same step.
        ASSERT_TRUE (shell->performUndo());
        EXPECT_EQ (types (t), (juce::StringArray{"gain", "delay", "compressor", "reverb"}));
        EXPECT_EQ (lanes (t), lanesBefore);
        // Empty the chain again for the next case (lanes of removed slots go with them).
        for (int i = 3; i >= 0; --i)
            c.master ? shell->removeMasterEffectAtIndex (i) : shell->removeEffectAtIndex (track, i);
        // The loop above removes from the last slot down, so each index is still valid as the
        // chain shrinks. A leftover slot would shift the effects of the next fill() away from the
        // lanes it names by number.
        EXPECT_TRUE (chain (t).empty());
        EXPECT_TRUE (lanes (t).empty());
    }
    // Indices that address nothing change nothing.
    const auto steps = shell->getStore().getUndoLabels().size();
    // The step count is compared as well, so an operation that changes nothing but still adds an
    // undo entry would fail.
    shell->removeEffectAtIndex (-1, 0);
    shell->removeEffectAtIndex (track, -1);
    shell->removeMasterEffectAtIndex (-1);
    EXPECT_EQ (shell->getStore().getUndoLabels().size(), steps);
}

TEST_F (EffectSlotOperations, AReplacementWithoutLanesIsOneStepAndKeepsTheOtherSlotsLanes)
{
    fill (track);
    // Slot 1's lane is cleared first, so the replacement asks nothing.
    const auto other = pluginFile ("Other.vst3");
    const auto another = pluginFile ("Another.clap");
    clearLane (track, "effect:1:mix");
    // Taken after the clearing, so it holds the lanes of slots 0, 2 and 3 with 1, 3 and 4 points.
    const auto lanesBefore = lanes (track);

    // Each row starts from the result of the one before. Slot 1 goes from delay to limiter,
    // Other.vst3, Another.clap and back to delay, which covers every pairing of built-in and
    // plug-in.
    struct Case
    {
        EffectSelectorComponent::Selection selection;
        juce::StringArray after;
    };
    for (const auto& c : {Case{builtIn ("limiter"), {"gain", "limiter", "compressor", "reverb"}},
                          Case{plugin (other), {"gain", "Other.vst3", "compressor", "reverb"}},
                          Case{plugin (another), {"gain", "Another.clap", "compressor", "reverb"}},
                          Case{builtIn ("delay"), {"gain", "delay", "compressor", "reverb"}}})
    {
        SCOPED_TRACE (c.selection.name);
        const auto steps = shell->getStore().getUndoLabels().size();
        shell->replaceEffectAtIndex (track, 1, c.selection);
        EXPECT_EQ (types (track), c.after);
        EXPECT_EQ (chain (track)[1].isInternal, c.selection.kind == 1);
        EXPECT_EQ (lanes (track), lanesBefore) << "the later slots keep their numbers";
        ASSERT_EQ (shell->getStore().getUndoLabels().size(), steps + 1);
        EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Replace effect...");
    }
    // The last replacement put the delay back, so undoing that one step must show Another.clap
    // again and not the chain from before the loop.
    ASSERT_TRUE (shell->performUndo());
    EXPECT_EQ (types (track), (juce::StringArray{"gain", "Another.clap", "compressor", "reverb"}));

    // A plug-in file that cannot load, or a slot that is not there, changes nothing.
    const auto steps = shell->getStore().getUndoLabels().size();
    // This path is never written to disk nor entered in the catalogue.
    const auto gone = folder.getFile().getChildFile ("Gone.vst3").getFullPathName();
    std::vector<juce::String> said;
    shell->shellMessageHook = [&said] (const juce::String& title, const juce::String& text) { said.push_back (title + "|" + text); };
    shell->replaceEffectAtIndex (track, 0, plugin (juce::File (gone)));
    EXPECT_EQ (said, std::vector<juce::String>{"Error|Plugin not found: " + gone});
    // The hook refers to the local list, so it is taken off before that list goes out of scope.
    shell->shellMessageHook = nullptr;
    // Slot 4 is one past the end of four slots, and track + 1 does not exist because the fixture's
    // track was added last.
    shell->replaceEffectAtIndex (track, 4, builtIn ("limiter"));
    shell->replaceEffectAtIndex (track + 1, 0, builtIn ("limiter"));
    EXPECT_EQ (types (track), (juce::StringArray{"gain", "Another.clap", "compressor", "reverb"}));
    EXPECT_EQ (shell->getStore().getUndoLabels().size(), steps);
}

TEST_F (EffectSlotOperations, AMasterBuiltInReplacedByAPluginBecomesAPluginSlot)
{
    fill (-1);
    auto& store = shell->getStore();
    clearLane (-1, "master_effect:2:mix");
    const auto file = pluginFile ("Bus.clap");
    const auto steps = store.getUndoLabels().size();
    shell->replaceMasterEffectAtIndex (2, plugin (file));
    EXPECT_EQ (types (-1), (juce::StringArray{"gain", "delay", "Bus.clap", "reverb"}));
    EXPECT_FALSE (chain (-1)[2].isInternal);
    // Slot 3 still has its lane under the same id, so replacing slot 2 renumbered nothing.
    EXPECT_EQ (lanes (-1).count ("master_effect:3:mix"), 1u);
    ASSERT_EQ (store.getUndoLabels().size(), steps + 1);
    EXPECT_EQ (store.getUndoLabels()[0], "Replace master effect");
    EXPECT_TRUE (shell->rackPresenterFlag());

    // Past the end nothing is added.
    shell->replaceMasterEffectAtIndex (4, builtIn ("limiter"));
    // Index 4 is the slot just past the end. Loading a plug-in there appends it, but a replacement
    // must not.
    EXPECT_EQ (chain (-1).size(), 4u);
    EXPECT_EQ (store.getUndoLabels().size(), steps + 1);
}

TEST_F (EffectSlotOperations, APluginFileIsInsertedAtItsIndexAndTheLaterLanesMoveUp)
{
    fill (track);
    const auto file = pluginFile ("Echo.vst3");
    auto& store = shell->getStore();
    const auto steps = store.getUndoLabels().size();
    shell->insertPluginEffectFromFile (file.getFullPathName(), 1, track, 0);
    EXPECT_EQ (types (track), (juce::StringArray{"gain", "Echo.vst3", "delay", "compressor", "reverb"}));
    // The new slot 1 has no lane. The delay's 2 points move from id 1 to id 2, and the reverb's 4
    // points from id 3 to id 4, while slot 0 stays as it was.
    EXPECT_EQ (lanes (track), (std::map<juce::String, size_t>{{"effect:0:mix", 1}, {"effect:2:mix", 2}, {"effect:3:mix", 3},
                                                               {"effect:4:mix", 4}}));
    ASSERT_EQ (store.getUndoLabels().size(), steps + 1);
    EXPECT_EQ (store.getUndoLabels()[0], "Add effect");

    // -1 appends; loading into the slot past the end appends as well.
    shell->insertPluginEffectFromFile (file.getFullPathName(), -1, track, 0);
    // The insertion and the append have brought the chain to six slots, so index 6 is the first
    // free one. The label checked below differs from the insertion's, which tells the two routes
    // apart.
    shell->loadPluginFromFile (file.getFullPathName(), false, 6, track, 0);
    EXPECT_EQ (types (track), (juce::StringArray{"gain", "Echo.vst3", "delay", "compressor", "reverb", "Echo.vst3", "Echo.vst3"}));
    EXPECT_EQ (store.getUndoLabels()[0], "Load effect");

    // What holds no plug-in is said and nothing changes.
    const auto text = pluginFile ("notes.txt").getFullPathName();
    const auto count = store.getUndoLabels().size();
    std::vector<juce::String> said;
    shell->shellMessageHook = [&said] (const juce::String& title, const juce::String& text) { said.push_back (title + "|" + text); };
    // The text file exists, so the message differs from the one for a missing path. The track's
    // insertion and the master's loading must both refuse it with the same words.
    shell->insertPluginEffectFromFile (text, 0, track, 0);
    shell->loadMasterPluginEffect (text, 0, 0);
    const auto noPlugin = "Error|No plugin found in: " + text + "\n\nMake sure to pass the .vst3 / .clap bundle path, not the inner binary.";
    EXPECT_EQ (said, (std::vector<juce::String>{noPlugin, noPlugin}));
    shell->shellMessageHook = nullptr;
    EXPECT_EQ (store.getUndoLabels().size(), count);
    // Four built-ins and the three copies of Echo.vst3 loaded above make seven.
    EXPECT_EQ (chain (track).size(), 7u);
}

TEST_F (EffectSlotOperations, AMidiEffectIsReplacedInItsPlaceAsOneStep)
{
    auto& store = shell->getStore();
    for (const auto* type : {"midi_arpeggiator", "midi_pitch", "midi_random"})
        store.dispatch (S::AddMidiEffectAction{track, type, -1, {}, S::makeActionUndoInfo ("Add MIDI effect", true, false)});
    // Reads the store anew on each call, so the same lambda serves before and after a change. A
    // slot without a built-in id is shown by its plug-in path.
    const auto midiTypes = [&]
    {
        juce::StringArray out;
        for (const auto& m : store.getState().tracks[(size_t) track].midiEffects)
            out.add (m.internalPluginId.isNotEmpty() ? m.internalPluginId : m.pluginPath);
        return out;
    };
    ASSERT_EQ (midiTypes(), (juce::StringArray{"midi_arpeggiator", "midi_pitch", "midi_random"}));
    const auto steps = store.getUndoLabels().size();
    // The middle slot is replaced, so a new effect put at the start or the end of the chain would
    // be noticed.
    shell->replaceMidiEffectAtIndex (track, 1, "midi_router", {}, {}, 0);
    EXPECT_EQ (midiTypes(), (juce::StringArray{"midi_arpeggiator", "midi_router", "midi_random"}));
    ASSERT_EQ (store.getUndoLabels().size(), steps + 1);
    EXPECT_EQ (store.getUndoLabels()[0], "Replace MIDI effect");
    ASSERT_TRUE (shell->performUndo());
    EXPECT_EQ (midiTypes(), (juce::StringArray{"midi_arpeggiator", "midi_pitch", "midi_random"}));
    // Index 3 is past the end of three slots, and the next call names neither a built-in nor a
    // plug-in. Both must leave the chain as the undo restored it.
    shell->replaceMidiEffectAtIndex (track, 3, "midi_router", {}, {}, 0);
    shell->replaceMidiEffectAtIndex (track, 0, {}, {}, {}, 0);
    EXPECT_EQ (midiTypes(), (juce::StringArray{"midi_arpeggiator", "midi_pitch", "midi_random"}));
}

TEST_F (EffectSlotOperations, OnlyStereoIsTakenAsTheMasterSpeakerLayout)
{
    auto& store = shell->getStore();
    // Starting from layout 2 makes a refusal visible as an unchanged 2, and makes the later switch
    // to 0 a real change with its own undo step.
    store.dispatch (S::SetMasterLayoutAction{2, S::makeActionUndoInfo ("Set layout", true, false)});
    const auto steps = store.getUndoLabels().size();
    // The list leaves out 2, which is already set, and 0, which is the stereo value accepted
    // below.
    for (const int refused : {1, 3, 4, 5, -1})
    {
        shell->setMasterSpeakerLayout (refused);
        EXPECT_EQ (store.getState().project.masterLayout, 2) << refused;
    }
    EXPECT_EQ (store.getUndoLabels().size(), steps);
    shell->setMasterSpeakerLayout (0);
    EXPECT_EQ (store.getState().project.masterLayout, 0);
    ASSERT_EQ (store.getUndoLabels().size(), steps + 1);
    EXPECT_EQ (store.getUndoLabels()[0], "Set master speaker layout");
    shell->setMasterSpeakerLayout (0);
    EXPECT_EQ (store.getUndoLabels().size(), steps + 1) << "stereo already: nothing to do";
}

TEST_F (EffectSlotOperations, OnlyABeatsClipIsFoundAsBeatsContent)
{
    auto& store = shell->getStore();
    // The id is drawn from the store before the dispatch, so the caller knows it without searching
    // for the new clip.
    const auto clip = [&] (int type, double start)
    {
        S::CreateContentAction create;
        create.trackIndex = track;
        create.type = type;
        create.startBeat = start;
        create.lengthBeats = 4.0;
        create.contentId = store.nextEntityId();
        create.undo = S::makeActionUndoInfo ("Create clip", true, false);
        store.dispatch (create);
        return create.contentId;
    };
    // Type 3 makes a beats clip and type 0 a notes clip. They cover beats 0 to 4 and 4 to 8 of the
    // same track, so they do not overlap.
    const auto beats = clip (3, 0.0);
    const auto notes = clip (0, 4.0);
    // The lookup returns engine clips, which appear after the store has changed. Without the wait,
    // a null result for the notes clip could merely mean it had not arrived yet.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return shell->findEngineClip (beats) != nullptr && shell->findEngineClip (notes) != nullptr; }, 3000));
    EXPECT_EQ (shell->findBeatsContentById (beats), shell->findEngineClip (beats));
    EXPECT_EQ (shell->findBeatsContentById (notes), nullptr);
    EXPECT_EQ (shell->findBeatsContentById (0), nullptr);
    // The sum is larger than either id, so it belongs to neither clip.
    EXPECT_EQ (shell->findBeatsContentById (beats + notes + 1000), nullptr);
}

namespace
{
// The picker the append buttons open, found on the desktop.
EffectSelectorComponent* openPicker()
{
    return VirodadTest::waitForDesktopChild<EffectSelectorComponent>();
}

// Compares type ids for built-ins and paths for plug-ins. The result is a position in
// getOptions(), the number passed on to itemChosen(), or -1 if the option is not listed.
int optionIndex (const EffectSelectorComponent& picker, int kind, const juce::String& typeOrPath)
{
    const auto& options = picker.getOptions();
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i].kind == kind && (kind == 1 ? options[i].typeId : options[i].path) == typeOrPath)
            return (int) i;
    return -1;
}
} // namespace

// The append buttons of a track and of the master: a built-in is one step
// under its action's own name, a plug-in is loaded into the slot past the
// end; a full master chain keeps its last effect.
TEST_F (EffectSlotOperations, AppendingFromThePickerUsesTheActionsOwnStepNames)
{
    // The plug-in is entered in the catalogue before a picker opens, so that the picker can offer
    // it.
    const auto file = pluginFile ("Echo.vst3");
    auto& store = shell->getStore();
    struct Case
    {
        bool master;
        int kind;
        juce::String typeOrPath, label, last;
    };
    // The chains start empty and are not reset between rows, so the plug-in rows append behind the
    // built-in of the row before.
    const Case cases[] = {
        {false, 1, "delay", "Add internal effect", "delay"},
        {false, 2, file.getFullPathName(), "Load effect", "Echo.vst3"},
        {true, 1, "reverb", "Add master effect slot", "reverb"},
        {true, 2, file.getFullPathName(), "Load master effect", "Echo.vst3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const int t = c.master ? -1 : track;
        const auto before = chain (t).size();
        const int steps = store.getUndoLabels().size();
        c.master ? shell->showAddMasterEffectMenu() : shell->showAddEffectMenu();
        auto* picker = openPicker();
        ASSERT_NE (picker, nullptr);
        const int option = optionIndex (*picker, c.kind, c.typeOrPath);
        // Stops the test if the option is missing, so that -1 is never passed on as a choice.
        ASSERT_GE (option, 0);
        picker->itemChosen (option);
        VirodadTest::pumpMessages (10);
        ASSERT_EQ (chain (t).size(), before + 1);
        EXPECT_EQ (types (t)[(int) before], c.last);
        // A stand-in file that fails to load is muted afterwards, a step of its own.
        const auto labels = store.getUndoLabels();
        juce::StringArray added;
        // Labels run from newest to oldest, so the new ones sit at the front. With 5 steps before
        // and 7 now, i takes 1 and then 0, which makes added[0] the oldest new step, the one the
        // choice itself made.
        for (int i = labels.size() - steps; --i >= 0;)
            added.add (labels[i]);
        EXPECT_EQ (added[0], c.label) << added.joinIntoString (", ");
    }

    // A full master chain: the plug-in is not loaded over its last slot.
    while ((int) chain (-1).size() < VirodadStore::maxEffectSlotsPerChain)
        store.dispatch (S::AddMasterEffectAction{true, "gain", {}, juce::Colour (0xff808080), {}, -1, {},
                                                 S::makeActionUndoInfo ("Add master effect slot", true, false)});
    // Index maxEffectSlotsPerChain - 1 is the last slot of the full chain, the one a load clamped
    // to the chain's length would overwrite.
    const auto lastBefore = types (-1)[VirodadStore::maxEffectSlotsPerChain - 1];
    shell->showAddMasterEffectMenu();
    auto* picker = openPicker();
    ASSERT_NE (picker, nullptr);
    picker->itemChosen (optionIndex (*picker, 2, file.getFullPathName()));
    VirodadTest::pumpMessages (10);
    EXPECT_EQ ((int) chain (-1).size(), VirodadStore::maxEffectSlotsPerChain);
    EXPECT_EQ (types (-1)[VirodadStore::maxEffectSlotsPerChain - 1], lastBefore);
    // The same load is sent straight to the store, one slot past the limit, so the refusal is
    // tested without the shell's menu in between.
    store.dispatch (S::LoadMasterEffectAction{VirodadStore::maxEffectSlotsPerChain, file.getFullPathName(), 0,
                                              S::makeActionUndoInfo ("Load master effect", true, false)});
    EXPECT_EQ (types (-1)[VirodadStore::maxEffectSlotsPerChain - 1], lastBefore);
    // An empty plug-in path shows the last slot is still a built-in and was not partly
    // overwritten.
    EXPECT_TRUE (chain (-1).back().pluginPath.isEmpty());
}

// The instrument chooser of a negative track opens for the current track,
// and a second one takes the place of the first.
TEST_F (EffectSlotOperations, TheInstrumentChooserOfANegativeTrackOpensForTheCurrentOne)
{
    // The chooser's box is a window of its own, so it is looked for among the desktop's components
    // and not among the shell's children.
    const auto dialogs = []
    {
        std::vector<juce::FileChooserDialogBox*> found;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Desktop::getInstance().getComponent (i)))
                found.push_back (box);
        return found;
    };
    shell->browseForInstrument (-1);
    EXPECT_TRUE (shell->isFileChooserActive());
    shell->browseForInstrument (-1);
    // Two were requested, so a count of one shows that the second replaced the first. The wait
    // gives the message loop time to settle this.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return dialogs().size() == 1; }, 3000));
    EXPECT_EQ (dialogs()[0]->getName(), "Select Instrument Plugin");
    // Closes the box with result 0, which JUCE dialogs use for cancel, so no file is chosen. The
    // chooser reports back through the message loop, hence the wait for its active flag to fall.
    dialogs()[0]->exitModalState (0);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !shell->isFileChooserActive(); }, 3000));
    EXPECT_TRUE (dialogs().empty());
}
