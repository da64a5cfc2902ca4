// The master chain is saved with the song: changing it in the running window
// marks the project modified, so the title shows it and File > New asks
// before the change is thrown away.

#include "rack/RackIntent.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/ThemedDialogContents.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;
namespace Rack = Virodad::Rack;

// Two master effects, ids and order unlike the program's own.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Mastered", "global": {"bpm": 101.0,
    "masterEffects": [
      {"uid": "b7", "name": "Glue", "isInternal": true, "internalPluginId": "compressor", "color": "ff3366cc"},
      {"uid": "a2", "name": "Ceiling", "isInternal": true, "internalPluginId": "limiter", "color": "ffcc3333"}]},
  "nextTrackId": 90,
  "tracks": [{"trackId": 73, "index": 0, "type": 1, "name": "Vox", "effectOutputBusTargets": [0],
              "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// Finds the dialog by both its content type and its window title, so another open window is not
// taken for it. Returns null when there is none, which lets callers wait for it to appear or to go
// away.
Virodad::ThemedDialog::detail::OkCancelDialogContent* openQuestion (const juce::String& title)
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (auto* c = dynamic_cast<Virodad::ThemedDialog::detail::OkCancelDialogContent*> (w->getContentComponent());
                c != nullptr && w->getName() == title)
                return c;
    return nullptr;
}

// Fills in the fields that the slot intents share. Whatever an intent has beyond these, such as
// muted or toIndex, is left for the caller to set.
template <typename Intent> Intent masterSlot (int slotIndex)
{
    Intent intent;
    intent.owner = Rack::RackOwner::master();
    intent.slotKind = Rack::RackSlotKind::AudioEffect;
    intent.slotIndex = slotIndex;
    return intent;
}

class MasterChainUnsaved : public VirodadTest::ProjectWindowFixture
{
protected:
    // Opens nothing, so each test opens the window itself.
    void SetUp() override {}
    const VirodadStore::AppState& state() { return shell->getStore().getState(); }
    // Keeps the chain's order, so comparing the result checks the order as well as the names.
    std::vector<juce::String> masterNames()
    {
        std::vector<juce::String> names;
        for (const auto& slot : state().project.masterEffects)
            names.push_back (slot.name);
        return names;
    }
};

struct MasterEdit
{
    const char* what;
    std::function<Rack::RackIntent()> intent;
    // Tells whether the edit really reached the state, so that an intent without effect is not
    // mistaken for one that failed to mark the project modified.
    std::function<bool (const VirodadStore::AppState&)> done;
};

// Slot 0 is the compressor "Glue" and slot 1 the limiter "Ceiling", as the project lists them.
// Each row runs on a newly opened window, so no row sees another's edit.
const MasterEdit masterEdits[] = {
    {"RemoveTheLimiter", [] { return Rack::RackIntent (masterSlot<Rack::RemoveSlotIntent> (1)); },
     [] (const VirodadStore::AppState& s) { return s.project.masterEffects.size() == 1; }},
    {"MuteTheCompressor",
     []
     {
         auto mute = masterSlot<Rack::SetSlotMuteIntent> (0);
         mute.muted = true;
         return Rack::RackIntent (mute);
     },
     [] (const VirodadStore::AppState& s) { return s.project.masterEffects[0].mute; }},
    {"MoveTheLimiterFirst",
     []
     {
         auto move = masterSlot<Rack::MoveSlotIntent> (1);
         // Moving slot 1 to 0 turns Glue, Ceiling into Ceiling, Glue, which the check sees from
         // the name in slot 0.
         move.toIndex = 0;
         return Rack::RackIntent (move);
     },
     [] (const VirodadStore::AppState& s) { return s.project.masterEffects[0].name == "Ceiling"; }},
};

// GoogleTest finds this by its name and argument type and prints the row's label where it would
// otherwise dump the raw bytes.
void PrintTo (const MasterEdit& edit, std::ostream* out) { *out << edit.what; }

class MasterChainEdit : public MasterChainUnsaved, public ::testing::WithParamInterface<MasterEdit>
{
};

TEST_P (MasterChainEdit, IsAnUnsavedChangeThatFileNewAsksAbout)
{
    ASSERT_TRUE (openWindow (project));
    ASSERT_EQ (masterNames(), (std::vector<juce::String>{"Glue", "Ceiling"}));
    // The project must start out unmodified, or the checks after the edit would pass without it.
    ASSERT_FALSE (state().isDirty);
    ASSERT_FALSE (window.getName().endsWith (" *"));

    shell->handleRackIntent (GetParam().intent());
    pumpMessages (10);
    ASSERT_TRUE (GetParam().done (state()));
    EXPECT_TRUE (state().isDirty);
    // Waits for the title, which may change later than the state does.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return window.getName().endsWith (" *"); }, 2000)) << window.getName();

    // File > New asks first; "No" keeps the edited chain.
    const auto edited = state().project.masterEffects;
    chooseMenuItem (0, "New Project");
    Virodad::ThemedDialog::detail::OkCancelDialogContent* question = nullptr;
    // The condition also stores the dialog it finds, so the pointer is ready when the wait ends.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return (question = openQuestion ("Create New Project")) != nullptr; }, 2000));
    // The wait above is an EXPECT, so the test goes on after a timeout and the pointer may still
    // be null.
    if (question != nullptr)
    {
        question->cancelButton.triggerClick();
        // The click arrives through the message queue. Waiting for the dialog to close makes sure
        // the answer was handled before the chain is compared.
        pumpMessagesUntil ([] { return openQuestion ("Create New Project") == nullptr; }, 2000);
    }
    EXPECT_TRUE (state().project.masterEffects == edited);
}

// The label becomes part of the test's name, so a new row needs a unique one made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P (Rack, MasterChainEdit, ::testing::ValuesIn (masterEdits),
                          [] (const ::testing::TestParamInfo<MasterEdit>& info) { return std::string (info.param.what); });

// Showing the master rack and opening a master effect's modulator panel is
// how the rack is shown, not a change to the song.
TEST_F (MasterChainUnsaved, ShowingTheMasterRackLeavesTheProjectSaved)
{
    ASSERT_TRUE (openWindow (project));
    ASSERT_FALSE (state().isDirty);
    shell->showMasterRack();
    pumpMessages (30);
    screenshot ("master-rack-saved");
    EXPECT_FALSE (state().isDirty);

    auto open = masterSlot<Rack::SetModulatorsOpenIntent> (0);
    open.open = true;
    shell->handleRackIntent (open);
    pumpMessages (10);
    // The open flag is stored in the effect itself, next to what the edits above change. Checking
    // that it was set shows that the intent took effect and still left the project unmodified.
    ASSERT_TRUE (state().project.masterEffects[0].modulatorsPanelOpen);
    EXPECT_FALSE (state().isDirty);
    EXPECT_FALSE (window.getName().endsWith (" *"));
}
} // namespace
