// The state documents clients read, as JSON text against stored goldens: the
// text shows each key's place and each value's type (1, 1.0, "1", true), so a
// reordered key or a double that became an integer fails here.
// VIRODAD_UPDATE_GOLDENS=1 rewrites the goldens.
#include "ControlTestHost.h"
#include "remote/commands/DocumentCommands.h"
#include "remote/ControlSnapshots.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

// Built from the source folder rather than the working directory, so the tests run from anywhere
// and an update rewrites the goldens in the source tree.
juce::File goldenFolder() { return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/remote/golden"); }

// The small project with one built-in effect, one MIDI effect, notes in clip 9
// and a controller mapping, so every document has entries of each kind.
VirodadStore::AppState makeDocumentProject()
{
    auto state = makeSmallProject();
    state.projectTitle = "Golden";
    state.author = "Tests";
    // Fixed uids, numbered by position, keep the text the same from run to run.
    for (size_t i = 0; i < state.tracks.size(); ++i)
        state.tracks[i].trackUid = "track-uid-" + juce::String (static_cast<int> (i));

    VirodadStore::EffectSlotState effect;
    effect.uid = "fx-1";
    effect.name = "Gain";
    effect.isInternal = true;
    effect.internalPluginId = "gain";
    effect.internalState = parse (R"({"gainDb": -3.5, "bypass": false})");
    effect.color = juce::Colour (0xff20a040);
    // 0.75 is exact in binary, so the float gains no stray digits when it is written out as a
    // double.
    effect.mixLevel = 0.75f;
    state.tracks[0].effects.push_back (effect);

    VirodadStore::MidiEffectSlotState midi;
    midi.uid = "mfx-1";
    midi.name = "Arpeggiator";
    midi.internalPluginId = "midi_arpeggiator";
    state.tracks[1].midiEffects.push_back (midi);

    // The notes go to content 9, the id that the content documents below ask for.
    state.contents[9].notesData =
        parse (R"([{"note": 60, "start": 0.0, "length": 1.0, "velocity": 100}, {"note": 64, "start": 1.5, "length": 0.5, "velocity": 90}])");

    VirodadStore::ControllerMapping mapping;
    mapping.targetControlId = "master/volume";
    // One default link, so that the mapping's list of links is not empty in the golden.
    mapping.links.push_back ({});
    state.controllerMappings.push_back (mapping);
    return state;
}

struct DocumentHost : TestHost
{
    DocumentHost()
    {
        addDocumentCommands (executor);
        store.replaceState (makeDocumentProject(), true);
    }
    juce::var data (const juce::String& method, const juce::String& params = "{}")
    {
        const auto reply = executor.execute (method, parse (params));
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns nothing. After a
        // failure the test goes on with whatever data the reply has.
        EXPECT_TRUE (static_cast<bool> (reply["ok"])) << method << ": " << juce::JSON::toString (reply);
        return reply["data"];
    }
};

::testing::AssertionResult matchesGoldenJson (const juce::var& document, const juce::String& name)
{
    // The writer ends lines with CR LF; the goldens keep LF.
    const auto text = juce::JSON::toString (document).replace ("\r\n", "\n") + "\n";
    const auto file = goldenFolder().getChildFile (name + ".json");
    // An update run does not stop here: it reads the new file back and compares it, so a failed
    // write still fails the test.
    if (juce::SystemStats::getEnvironmentVariable ("VIRODAD_UPDATE_GOLDENS", {}) == "1")
    {
        file.getParentDirectory().createDirectory();
        // The explicit line ending keeps LF in the file, to match the text compared below.
        file.replaceWithText (text, false, false, "\n");
    }
    // A missing golden is a failure and is not created silently; a new document needs one update
    // run first.
    if (! file.existsAsFile())
        return ::testing::AssertionFailure() << "no golden at " << file.getFullPathName();
    const auto golden = file.loadFileAsString();
    if (golden != text)
        return ::testing::AssertionFailure() << name << " differs from its golden:\n" << text;
    return ::testing::AssertionSuccess();
}

TEST (SnapshotGolden, DocumentsKeepTheirKeysOrderAndTypes)
{
    DocumentHost host;
    // One undoable step and one redo, so both histories have labels.
    host.data ("track.setVolume", R"({"trackIndex": 1, "value": 0.5})");
    host.data ("track.setPan", R"({"trackIndex": 2, "value": -0.25})");
    // Takes back the pan change, which leaves the volume change to undo and the pan change to
    // redo.
    host.store.dispatch (VirodadStore::UndoAction {});

    auto undoInfo = host.data ("general.getUndoInfo");
    // The memory estimate follows the records' sizes, not the document's form.
    ASSERT_TRUE (undoInfo["historyMemoryBytes"].isInt64() || undoInfo["historyMemoryBytes"].isInt());
    // The type is checked first because this overwrites the value. Writing an int64 zero keeps the
    // number an integer, and setting an existing key keeps its place in the order.
    undoInfo.getDynamicObject()->setProperty ("historyMemoryBytes", juce::int64 {0});

    // The documents are all taken before the first comparison, from the same state. The indices
    // follow the sample project: the effect is on track 0, the MIDI effect on track 1 and the
    // notes are in content 9. The track summary is made directly from the store's track.
    const std::pair<juce::String, juce::var> documents[] = {
        {"host-snapshot", host.data ("host.getSnapshot")},
        {"transport-state", host.data ("transport.getState")},
        {"project-info", host.data ("project.getInfo")},
        {"undo-info", undoInfo},
        {"track-summary", trackSummaryToVar (host.store.getState().tracks[1], 1)},
        {"content-summary", host.data ("content.get", R"({"contentId": 9})")},
        {"content-notes", host.data ("content.notes.list", R"({"contentId": 9})")},
        {"effect-chain", host.data ("effect.list", R"({"trackIndex": 0})")},
        {"midi-effect-chain", host.data ("midiEffect.list", R"({"trackIndex": 1})")},
        {"controller-mappings", host.data ("control.mapping.list")},
        {"view-state", host.data ("ui.getViewState")},
    };
    // EXPECT lets the loop continue, so one run reports each document that differs.
    for (const auto& [name, document] : documents)
        EXPECT_TRUE (matchesGoldenJson (document, name));
}
} // namespace
} // namespace Virodad

namespace Virodad
{
namespace
{
// The view document has exactly five keys, and the query must begin with the same five in the same
// order. A key added to the query therefore has to go after them.
TEST (SnapshotGolden, TheViewStateDocumentIsTheViewQuerysFirstFiveKeys)
{
    VirodadStore::EditorViewState view;
    // The fractions are exact in binary, so the values can be compared for equality below.
    view.beatsPerPixel = 0.125;
    view.scrollPositionBeats = 16.0;
    view.gridSnapBeats = -1.0;
    view.editorMode = 2;
    view.editingContentId = 9;
    const auto document = viewStateToVar (view);
    auto* object = document.getDynamicObject();
    // Stops here if the document is not an object, since the next line dereferences the pointer.
    ASSERT_NE (object, nullptr);
    const auto& properties = object->getProperties();
    ASSERT_EQ (properties.size(), 5);
    const char* keys[] {"beatsPerPixel", "scrollPositionBeats", "gridSnapBeats", "editorMode", "editingContentId"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (properties.getName (i).toString(), keys[i]);
    EXPECT_EQ ((double) document["beatsPerPixel"], 0.125);
    EXPECT_EQ ((double) document["gridSnapBeats"], -1.0);
    EXPECT_EQ ((juce::int64) document["editingContentId"], 9);

    DocumentHost host;
    const auto query = host.data ("ui.getViewState");
    // Compares names and order only: this host has its own view state, so its values need not
    // match those above.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (query.getDynamicObject()->getProperties().getName (i).toString(), keys[i]);
}
} // namespace
} // namespace Virodad
