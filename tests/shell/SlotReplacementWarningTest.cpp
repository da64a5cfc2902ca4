/*
 * Replaces devices in rack slots through the running shell window and checks what becomes of their
 * automation. The tests build state with rack intents and store actions, then pump the message
 * loop until the picker or the question turns up, because both open some time after the intent.
 * Two finders look those components up among the open JUCE windows, and the fixture's helpers read
 * the lanes back from the store. Answers are given by clicking the dialog's own buttons, and the
 * store, the dialog text and the undo labels are compared afterwards. The last test needs no
 * window and checks the warning text and the lane prefixes directly.
 */
#include "ShellMaker.h"

#include "shell/SlotLanes.h"
#include "store/actions/AutomationActions.h"
#include "store/actions/ClipActions.h"
#include "store/json/AutomationLaneJson.h"
#include "support/MessagePump.h"
#include "widgets/EffectSelectorComponent.h"
#include "widgets/ThemedDialogContents.h"
#include "rack/RackTabComponent.h"
#include "browser/BrowserPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

// Replacing a device whose parameters are automated asks first, in the
// running window: Cancel keeps everything, Replace swaps the device, drops
// its lanes and keeps the other slots' lanes, all in one undo step.
namespace
{
using namespace Virodad::Rack;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;
namespace S = VirodadStore;

// Recognises the question by the type of a window's content component, so any title will do. Null
// means that no such dialog is open, which lets the tests poll it both for opening and for
// closing. The dialog belongs to its window, so the pointer must not be used once the question has
// been answered.
Virodad::ThemedDialog::detail::OkCancelDialogContent* openQuestion()
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (auto* c = dynamic_cast<Virodad::ThemedDialog::detail::OkCancelDialogContent*> (w->getContentComponent()))
                return c;
    return nullptr;
}

// Unlike the question, the picker is looked for among the direct children of each desktop
// component. One nested a level deeper would not be found.
EffectSelectorComponent* openPicker()
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* box = juce::Desktop::getInstance().getComponent (i))
            for (auto* child : box->getChildren())
                if (auto* p = dynamic_cast<EffectSelectorComponent*> (child))
                    return p;
    return nullptr;
}

// Writes nothing unless the environment variable names a directory, so an ordinary run leaves no
// pictures behind.
void saveShot (juce::Component& c, const juce::String& name)
{
    const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {});
    if (shots.isEmpty())
        return;
    const auto file = juce::File (shots).getChildFile (name + ".png");
    // A juce::FileOutputStream opened on an existing file writes at its end, so without the delete
    // a second run would append its PNG to the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (c.createComponentSnapshot (c.getLocalBounds()), out);
}

class SlotReplacementWarning : public VirodadTest::ShellWindowFixture
{
protected:
    // Index into the store's tracks, valid only once SetUp has set it; the helpers below use it
    // unchecked.
    int track = -1;
    // Stays 0 until a test creates its clip; clipLaneIds() looks the clip up by this id.
    juce::int64 clipId = 0;

    void SetUp() override
    {
        openShellWindow (1400, 1000);
        auto& store = shell->getStore();
        // The second of two tracks, so index and id differ from the first's.
        for (int i = 0; i < 2; ++i)
            store.dispatch (S::AddTrackAction{(int) S::TrackState::Type::Instrument, -1, store.nextEntityId(), {}, {}, -1,
                                              S::makeActionUndoInfo ("Add track", true, false)});
        track = 1;
        // The engine follows the store with a delay, so the track may not exist there right after
        // the dispatch. A failed ASSERT here also keeps the test body from running.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (track) != nullptr; }, 5000));
        shell->setRackShowsMaster (false);
        shell->selectTrack (track);
        shell->refreshRackView();
    }

    // Built anew from the current state at each call, with the track's id and its index together.
    RackOwner owner() { return RackOwner::track (shell->getStore().getState().tracks[(size_t) track].trackId, track); }

    // Adds the points at 1.0, 2.0 and so on, so a count of 12 ends at 12.0 and no two share a
    // position. Each point is a dispatch of its own. The master's lanes are addressed with t = -1.
    void point (int t, const juce::String& id, int count)
    {
        for (int i = 0; i < count; ++i)
            shell->getStore().dispatch (S::AddAutomationPointAction{t, id, 1.0 + i, 0.5f,
                                                                    S::makeActionUndoInfo ("Add automation point", true, false)});
    }

    // Lane id -> points, lanes without points left out.
    std::map<juce::String, size_t> trackLanes() const
    {
        // The result is a copy, so a map taken before the question can still be compared after the
        // replacement and its undo.
        std::map<juce::String, size_t> out;
        for (const auto& lane : shell->getStore().getState().tracks[(size_t) track].automationLanes)
            if (!lane.points->empty())
                out[lane.parameterId] = lane.points->size();
        return out;
    }
    // A clip keeps its lanes as a juce::var, which is parsed here. The ids come back in stored
    // order, and a clip that is not found gives an empty list.
    std::vector<juce::String> clipLaneIds() const
    {
        std::vector<juce::String> out;
        const auto& contents = shell->getStore().getState().contents;
        if (const auto it = contents.find (clipId); it != contents.end())
            for (const auto& lane : S::automationLanesFromVar (it->second.clipAutomationData))
                out.push_back (lane.parameterId);
        return out;
    }

    // The slot's "Replace" and a built-in chosen in the picker that opens.
    void chooseReplacement (const RackOwner& who, int slot, const juce::String& typeId)
    {
        // A picker still open from an earlier call would satisfy the next wait at once, and the
        // choice would go to the wrong one.
        ASSERT_TRUE (pumpMessagesUntil ([] { return openPicker() == nullptr; }, 3000));
        shell->handleRackIntent (makeSlotIntent<ReplaceSlotIntent> (RackSlotRef{who, RackSlotKind::AudioEffect, {}, slot}));
        ASSERT_TRUE (pumpMessagesUntil ([] { return openPicker() != nullptr; }, 3000));
        auto* picker = openPicker();
        const auto& options = picker->getOptions();
        // selectItem() takes a position in the option list. Searching by type id keeps the tests
        // independent of the order of that list.
        const auto chosen = std::find_if (options.begin(), options.end(), [&] (const auto& o) { return o.typeId == typeId; });
        // Stops before an end iterator is turned into an index. An ASSERT leaves only this helper,
        // not the test that called it, so the callers wait for a visible result themselves.
        ASSERT_NE (chosen, options.end());
        picker->selectItem ((int) (chosen - options.begin()));
    }
};

// Keeps the chain's order, so one comparison checks both which devices there are and which slot
// each is in.
std::vector<juce::String> types (const std::vector<S::EffectSlotState>& chain)
{
    std::vector<juce::String> out;
    for (const auto& e : chain)
        out.push_back (e.internalPluginId);
    return out;
}
} // namespace

TEST_F (SlotReplacementWarning, AutomatedTrackEffectsAskFirstAndReplaceInOneStep)
{
    auto& store = shell->getStore();
    int at = 0;
    // The drop uses the browser's prefixed id, while the store keeps just the last part:
    // "internal-effect:gain" becomes "gain".
    for (const auto* id : {"internal-effect:gain", "internal-effect:delay", "internal-effect:compressor"})
        shell->handleRackIntent (DropBrowserPluginIntent{owner(), RackSlotKind::AudioEffect, id, "", at++});
    ASSERT_EQ (types (store.getState().tracks[(size_t) track].effects),
               (std::vector<juce::String>{"gain", "delay", "compressor"}));

    // Replacing the unautomated slot 0 asks nothing.
    chooseReplacement (owner(), 0, "limiter");
    // The swap arrives through the message loop. Looking for a question only after it has landed
    // shows that none was needed.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store.getState().tracks[(size_t) track].effects[0].internalPluginId == "limiter"; }, 3000));
    EXPECT_EQ (openQuestion(), nullptr);
    // The newest undo entry comes first in the labels.
    EXPECT_EQ (store.getUndoLabels()[0], "Replace effect...");

    // Slot 1: twelve points on the track, one in the clip "Verse"; slots 0 and 2 have lanes of their own.
    point (track, "effect:1:dryWet", 12);
    point (track, "effect:0:gain", 1);
    point (track, "effect:2:ratio", 2);
    // The id is drawn before the dispatch so that the test knows it and can find the clip again.
    clipId = store.nextEntityId();
    store.dispatch (S::CreateContentAction{track, 0, 0.0, 8.0, "Verse", {}, 0.0, 0.0, false, clipId, 0,
                                           S::makeActionUndoInfo ("Create clip", true, false)});
    AutomationLane curve;
    curve.parameterId = "effect:1:timeL";
    curve.points.push_back ({1.0, 0.3f, 0.0f, 0});
    // The clip automates slot 2 as well, so the replacement has to pick lanes out of the clip's
    // data and not drop all of it.
    AutomationLane other;
    other.parameterId = "effect:2:ratio";
    other.points.push_back ({2.0, 0.6f, 0.0f, 0});
    store.dispatch (S::SetContentClipAutomationAction{clipId, S::automationLanesToVar ({curve, other}),
                                                      S::makeActionUndoInfo ("Edit clip automation", true, false)});
    // Waits for the engine to hold everything set up above: track lanes for slots 0, 1 and 2, and
    // one clip with two lanes.
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* t = engine.getTrack (track);
            // Held while the engine's lanes are read. It is released at the end of each poll, so
            // it is not kept while the message loop runs.
            const juce::SpinLock::ScopedLockType sl (t->lanesLock);
            return t->automationLanes.size() == 3 && t->contents.size() == 1 && t->contents[0]->clipAutomationLanes.size() == 2;
        },
        5000));
    // The baseline for two comparisons, after Cancel and after the undo of Replace.
    const auto lanesBefore = trackLanes();
    const auto labelsBefore = store.getUndoLabels();

    // Cancel goes first because it must change nothing; Replace then starts from the same state,
    // and the one baseline serves both.
    for (const bool replace : {false, true})
    {
        SCOPED_TRACE (replace ? "Replace" : "Cancel");
        chooseReplacement (owner(), 1, "reverb");
        ASSERT_TRUE (pumpMessagesUntil ([] { return openQuestion() != nullptr; }, 3000));
        auto* question = openQuestion();
        EXPECT_EQ (question->getTopLevelComponent()->getName(), "Replace effect");
        // The delay's parameters by name, not by their lane ids.
        EXPECT_EQ (question->message.getText(), "These automations target the current effect (slot 2) and will be removed:\n\n"
                                                "  - Track: Dry Wet (12 points)\n"
                                                "  - Clip \"Verse\": Time L (1 point)\n"
                                                "\nContinue with replacement?");
        EXPECT_EQ (question->okButton.getButtonText(), "Replace");
        EXPECT_EQ (question->cancelButton.getButtonText(), "Cancel");
        EXPECT_EQ (store.getState().tracks[(size_t) track].effects[1].internalPluginId, "delay") << "nothing before the answer";
        if (!replace)
        {
            pumpMessages (100);
            saveShot (*question->getTopLevelComponent(), "replace_effect_warning");
        }
        (replace ? question->okButton : question->cancelButton).triggerClick();
        // triggerClick() only posts the click, so the dialog can close no earlier than the next
        // run of the message loop.
        ASSERT_TRUE (pumpMessagesUntil ([] { return openQuestion() == nullptr; }, 3000));
        // Lets work queued by the click finish; otherwise a change made late after Cancel would
        // slip past the checks below.
        pumpMessages (20);
        if (!replace)
        {
            EXPECT_EQ (types (store.getState().tracks[(size_t) track].effects),
                       (std::vector<juce::String>{"limiter", "delay", "compressor"}));
            EXPECT_EQ (trackLanes(), lanesBefore);
            EXPECT_EQ (store.getUndoLabels(), labelsBefore);
        }
    }
    EXPECT_EQ (types (store.getState().tracks[(size_t) track].effects),
               (std::vector<juce::String>{"limiter", "reverb", "compressor"}));
    EXPECT_EQ (trackLanes(), (std::map<juce::String, size_t>{{"effect:0:gain", 1}, {"effect:2:ratio", 2}}))
        << "the replaced slot's lanes go, the others stay on their slots";
    EXPECT_EQ (clipLaneIds(), (std::vector<juce::String>{"effect:2:ratio"}));
    // The device, a track lane and a clip lane have all changed, yet the list has grown by a
    // single entry.
    ASSERT_EQ (store.getUndoLabels().size(), labelsBefore.size() + 1);
    EXPECT_EQ (store.getUndoLabels()[0], "Replace effect...");

    // That one undo must bring back the delay, its twelve points and the clip's lane, the latter
    // in its former place before the slot 2 lane.
    ASSERT_TRUE (shell->performUndo());
    EXPECT_EQ (types (store.getState().tracks[(size_t) track].effects),
               (std::vector<juce::String>{"limiter", "delay", "compressor"}));
    EXPECT_EQ (trackLanes(), lanesBefore);
    EXPECT_EQ (clipLaneIds(), (std::vector<juce::String>{"effect:1:timeL", "effect:2:ratio"}));
}

TEST_F (SlotReplacementWarning, AnAutomatedMasterEffectNamesTheMaster)
{
    auto& store = shell->getStore();
    const auto master = RackOwner::master();
    // Both drops pass -1 as the slot. The steps below count on the gain being in slot 0 and the
    // delay in slot 1.
    for (const auto* id : {"internal-effect:gain", "internal-effect:delay"})
        shell->handleRackIntent (DropBrowserPluginIntent{master, RackSlotKind::AudioEffect, id, "", -1});
    // On the master the lane ids start with "master_effect:", and their points are found in the
    // project's master lanes, not in a track.
    point (-1, "master_effect:1:timeL", 1);
    point (-1, "master_effect:0:gain", 3);
    chooseReplacement (master, 1, "reverb");
    ASSERT_TRUE (pumpMessagesUntil ([] { return openQuestion() != nullptr; }, 3000));
    auto* question = openQuestion();
    EXPECT_EQ (question->getTopLevelComponent()->getName(), "Replace master effect");
    EXPECT_EQ (question->message.getText(), "These automations target the current master effect (slot 2) and will be removed:\n\n"
                                            "  - Master: Time L (1 point)\n"
                                            "\nContinue with replacement?");
    question->okButton.triggerClick();
    // The size is checked first so that the predicate never indexes past the end of the chain.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store.getState().project.masterEffects.size() == 2
                                                 && store.getState().project.masterEffects[1].internalPluginId == "reverb"; }, 3000));
    EXPECT_EQ (store.getUndoLabels()[0], "Replace master effect");
    // Collected here because trackLanes() reads only the fixture's track. The three points of slot
    // 0 must survive the removal of slot 1's lane.
    std::map<juce::String, size_t> lanes;
    for (const auto& lane : store.getState().project.masterAutomationLanes)
        if (!lane.points->empty())
            lanes[lane.parameterId] = lane.points->size();
    EXPECT_EQ (lanes, (std::map<juce::String, size_t>{{"master_effect:0:gain", 3}}));
}

TEST (SlotReplacementWarningText, EachChainNamesItsDevice)
{
    // The same lane is passed for every chain, because the checks below look only at the title and
    // the start of the message.
    const std::vector<S::EffectAutomationLaneKeeper::LaneRef> lanes{{"midi_effect:3:rate", "midi_effect:3:rate", 2, 0, {}}};
    struct Case
    {
        // -1 stands for the master, as in the store's actions.
        int track;
        bool midi;
        const char* title;
        const char* device;
    };
    for (const auto& c : {Case{4, false, "Replace effect", "effect"}, Case{-1, false, "Replace master effect", "master effect"},
                          Case{4, true, "Replace MIDI effect", "MIDI effect"}})
    {
        const auto w = Virodad::slotReplacementWarning (c.track, c.midi, 3, lanes);
        EXPECT_EQ (w.title, c.title);
        // The slot passed is 3 and the text must say "slot 4".
        EXPECT_TRUE (w.message.startsWith (juce::String ("These automations target the current ") + c.device + " (slot 4) and"))
            << w.message;
    }
    // The track's index is not part of the prefix. The closing colon matters for matching:
    // "effect:1:" does not fit a lane of slot 10, whereas "effect:1" would.
    EXPECT_EQ (Virodad::slotLanePrefix (2, false, 5), "effect:5:");
    EXPECT_EQ (Virodad::slotLanePrefix (-1, false, 0), "master_effect:0:");
    EXPECT_EQ (Virodad::slotLanePrefix (2, true, 1), "midi_effect:1:");
}
