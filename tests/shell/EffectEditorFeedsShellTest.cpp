/*
 * Adds seven internal effects to the demo window's rack while a second thread keeps calling the
 * engine, then checks that each panel is bound to a processor of the matching class. The fixture
 * owns the render thread and shares two atomics with it: a run flag and a block counter. The test
 * thread pumps messages, drops the effects and polls the rack's view model until the slots and
 * panels have arrived. The render thread has to be joined before the base fixture tears down,
 * because it uses the engine.
 */
#include "ShellFakes.h"
#include "shell/ShellTabStrip.h"
#include "ShellMaker.h"

#include "effecteditors/LimiterInternalEffect.h"
#include "effecteditors/OverdriveInternalEffect.h"
#include "effecteditors/Pan2DInternalEffect.h"
#include "effecteditors/ScratchInternalEffect.h"
#include "effecteditors/TubeInternalEffect.h"
#include "effecteditors/ViberInternalEffect.h"
#include "effecteditors/VinylInternalEffect.h"
#include "effects/processors/LimiterEffectProcessor.h"
#include "effects/processors/OverdriveEffectProcessor.h"
#include "effects/processors/Pan2DEffectProcessor.h"
#include "effects/processors/ScratchEffectProcessor.h"
#include "effects/processors/TubeEffectProcessor.h"
#include "effects/processors/UniVibeEffectProcessor.h"
#include "effects/processors/VinylEffectProcessor.h"
#include "rack/RackSlotHost.h"
#include "support/MessagePump.h"
#include "widgets/EffectDetailView.h"
#include "rack/RackTabComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Virodad::Rack;

namespace
{
// The rack's live feeds while the engine renders on a thread of its own, as
// the audio device would drive it: the panels of the effects whose pictures
// follow their processors are bound to those processors, and the scratch
// turntable drives its own. Run under the thread sanitizer this is where a
// value read without care from the audio thread shows.
class EffectEditorFeeds : public VirodadTest::DemoShellWindowFixture
{
protected:
    std::atomic<bool> rendering{false};
    // Counts finished blocks. The render thread takes the sine's phase from it, and the test reads
    // it to see that rendering goes on.
    std::atomic<int> blocks{0};
    std::thread renderer;

    // The engine is prepared before the thread exists, so the loop's first block already finds it
    // ready. The flag is also set first, or the new thread could see false and leave at once. Call
    // stopRendering() before starting again: assigning to a joinable std::thread ends the program.
    void startRendering()
    {
        engine.prepareToPlay (48000.0, 256);
        rendering = true;
        renderer = std::thread ([this] {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (rendering.load())
            {
                // The buffer is filled afresh for each block, with a phase that runs on across
                // blocks: block 0 ends at sample 255 and block 1 starts at 256, so the sine has no
                // jump at the seam.
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (c, i, 0.4f * std::sin (0.03f * (float) (i + 256 * blocks.load())));
                engine.processBlock (buffer, midi);
                ++blocks;
                // Nothing paces the loop to real time; blocks follow each other as fast as the
                // machine allows.
                std::this_thread::yield();
            }
        });
    }

    // Can be called twice, or without a start: after the join the thread is no longer joinable, so
    // the second call only clears the flag.
    void stopRendering()
    {
        rendering = false;
        if (renderer.joinable())
            renderer.join();
    }

    // Also runs when a failed ASSERT has left the test body early, so the thread is joined on that
    // path too.
    void TearDown() override
    {
        stopRendering();
        DemoShellWindowFixture::TearDown();
    }

    // Returns the first audio effect host whose slot carries this id, or null. A slot index of -1
    // becomes a huge size_t and fails the bounds check, as does an index the view model does not
    // hold yet.
    RackSlotHost* hostOf (const juce::String& typeId)
    {
        auto& rack = shell->getRackTab();
        const auto& slots = rack.getViewModel().audioSlots;
        for (int h = 0; h < rack.getChain().getHostCount(); ++h)
            if (auto* host = rack.getChain().getHost (h); host->getKind() == RackSlotKind::AudioEffect)
            {
                const auto index = (size_t) host->getSlotRef().slotIndex;
                if (index < slots.size() && slots[index].internalPluginId == typeId)
                    return host;
            }
        return nullptr;
    }
};

struct Fed
{
    const char* typeId;
    // Both predicates rest on dynamic_cast, so a null pointer gives false and counts as not bound
    // yet.
    std::function<bool (juce::Component*)> isItsPanel;
    std::function<bool (InternalEffectProcessor*)> isItsProcessor;
};

TEST_F (EffectEditorFeeds, PanelsFollowTheirProcessorsWhileTheEngineRenders)
{
    ASSERT_TRUE (openDemoWindow());
    const Fed fed[] = {
        {"scratch", [] (auto* p) { return dynamic_cast<ScratchInternalEffect*> (p) != nullptr; },
         [] (auto* p) { return dynamic_cast<ScratchEffectProcessor*> (p) != nullptr; }},
        {"pan2d", [] (auto* p) { return dynamic_cast<Pan2DInternalEffect*> (p) != nullptr; },
         [] (auto* p) { return dynamic_cast<Pan2DEffectProcessor*> (p) != nullptr; }},
        {"vinyl", [] (auto* p) { return dynamic_cast<VinylInternalEffect*> (p) != nullptr; },
         [] (auto* p) { return dynamic_cast<VinylEffectProcessor*> (p) != nullptr; }},
        {"viber", [] (auto* p) { return dynamic_cast<ViberInternalEffect*> (p) != nullptr; },
         [] (auto* p) { return dynamic_cast<UniVibeEffectProcessor*> (p) != nullptr; }},
        {"limiter", [] (auto* p) { return dynamic_cast<LimiterInternalEffect*> (p) != nullptr; },
         [] (auto* p) { return dynamic_cast<LimiterEffectProcessor*> (p) != nullptr; }},
        {"overdrive", [] (auto* p) { return dynamic_cast<OverdriveInternalEffect*> (p) != nullptr; },
         [] (auto* p) { return dynamic_cast<OverdriveEffectProcessor*> (p) != nullptr; }},
        {"tube", [] (auto* p) { return dynamic_cast<TubeInternalEffect*> (p) != nullptr; },
         [] (auto* p) { return dynamic_cast<TubeEffectProcessor*> (p) != nullptr; }},
    };

    auto& store = shell->getStore();
    VirodadStore::SelectTracksAction select;
    select.primaryTrackIndex = 1;
    select.selectedTrackIndices = {1};
    select.undo = VirodadStore::makeActionUndoInfo ("Select track", false, false);
    store.dispatch (select);
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    auto& rack = shell->getRackTab();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return rack.getViewModel().hasRack; }));
    const auto owner = rack.getViewModel().owner;
    // The expected count is relative to the slots already there: with 2 at first, the seven drops
    // must bring it to 9.
    const auto before = rack.getViewModel().audioSlots.size();

    startRendering(); // the slots arrive while the engine already renders
    for (const auto& f : fed)
    {
        DropBrowserPluginIntent drop{owner, RackSlotKind::AudioEffect, juce::String ("internal-effect:") + f.typeId, "", -1};
        // Replaces the -1 above with the current end of the rack, read again for each drop. The
        // short pump below gives the last drop time to show up in that size.
        drop.insertIndex = (int) rack.getViewModel().audioSlots.size();
        rack.getChain().onIntent (drop);
        VirodadTest::pumpMessages (20);
    }
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return rack.getViewModel().audioSlots.size() == before + std::size (fed); }));

    // Every panel is its editor, bound to the slot's live processor of its class.
    for (const auto& f : fed)
    {
        // The host is looked up on every poll, since slot, panel and processor may arrive at
        // different times.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
            auto* host = hostOf (f.typeId);
            auto* editor = host != nullptr ? dynamic_cast<InternalEffectComponent*> (host->getPanel()) : nullptr;
            return editor != nullptr && f.isItsPanel (editor) && f.isItsProcessor (editor->getLiveProcessor());
        })) << f.typeId << " host " << (hostOf (f.typeId) != nullptr) << " panel "
               << (hostOf (f.typeId) != nullptr && hostOf (f.typeId)->getPanel() != nullptr) << " live "
               << (hostOf (f.typeId) != nullptr && dynamic_cast<InternalEffectComponent*> (hostOf (f.typeId)->getPanel()) != nullptr
                   && dynamic_cast<InternalEffectComponent*> (hostOf (f.typeId)->getPanel())->getLiveProcessor() != nullptr);
    }

    // The turntable drives its processor from the message thread while the engine reads it.
    auto* scratch = dynamic_cast<ScratchInternalEffect*> (hostOf ("scratch")->getPanel());
    ASSERT_NE (scratch, nullptr);
    ASSERT_NE (scratch->getProcessor(), nullptr);
    scratch->axisX.setValueFromMapping (0.0, 0.25, true); // the no-slip axis pulled back: the record runs backwards
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return scratch->getProcessor()->playbackRate.load() < 0.0f; }));
    scratch->axisX.setValueFromMapping (0.0, 0.5, true);

    // Refreshes and picture ticks go on beside the rendering for a while.
    const int startBlocks = blocks.load();
    // Waits for progress, not a fixed total: from 1000 blocks it passes at 1201.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return blocks.load() > startBlocks + 200; }));
    VirodadTest::pumpMessages (300);
    // A picture of the rack for a person to look at, when asked for.
    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); shots.isNotEmpty())
    {
        rack.getChain().getParentComponent()->resized();
        scratch->getParentComponent()->getParentComponent()->resized();
        const auto file = juce::File (shots).getChildFile ("rack_scratch.png");
        // FileOutputStream appends to an existing file, so an old picture would otherwise stay in
        // front of the new one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (
            window.createComponentSnapshot (window.getLocalArea (scratch, scratch->getLocalBounds()).expanded (400, 10)
                                                .getIntersection (window.getLocalBounds())),
            out);
    }
    stopRendering();
    EXPECT_GT (blocks.load(), startBlocks);
}
} // namespace
