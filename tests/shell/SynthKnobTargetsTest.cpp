#include "ShellFakes.h"
#include "ShellMaker.h"

#include "instrumentpanels/synth/SynthPanel.h"
#include "rack/RackSlotHost.h"
#include "support/MessagePump.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
using namespace VirodadStore;

// The running window with the synth on track 2 shown in the Rack tab.
class SynthKnobTargets : public VirodadTest::DemoShellWindowFixture
{
protected:
    SynthPanel* synth = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE (openDemoWindow());
        auto& store = shell->getStore();
        store.dispatch (LoadInternalInstrumentAction{1, "synth", {}, makeActionUndoInfo ("Load instrument", true, false)});
        store.dispatch (SelectTracksAction{1, {1}, makeActionUndoInfo ("Select track", false, false)});
        auto& tabs = shell->getBottomTabs();
        tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
            auto& chain = shell->getRackTab().getChain();
            for (int i = 0; i < chain.getHostCount(); ++i)
                if (auto* s = dynamic_cast<SynthPanel*> (chain.getHost (i)->getInstrumentPanel()))
                    synth = s;
            return synth != nullptr && synth->isShowing();
        }));
    }

};
} // namespace

// Scripts name the synth's controls and section titles by "knob/<name>"; the
// area is the control's own, in the window; unknown names find nothing.
TEST_F (SynthKnobTargets, KnobPathsResolveToTheSynthsControlsAndTitles)
{
    struct Case
    {
        const char* target;
        juce::Component* expected;
    };
    const Case cases[] = {{"knob/cutoff", &synth->cutoff}, {"knob/ Resonance ", &synth->resonance},
                          {"knob/osc2", &synth->osc[1].bar}, {"knob/volume", &synth->master}};
    for (const auto& c : cases)
    {
        juce::Rectangle<float> area;
        juce::Component* found = nullptr;
        ASSERT_TRUE (shell->resolveUiTarget (c.target, area, &found)) << c.target;
        EXPECT_EQ (found, c.expected) << c.target;
        EXPECT_EQ (area, shell->getLocalArea (c.expected, c.expected->getLocalBounds()).toFloat()) << c.target;
    }

    // A title is found once it has been painted, as a part of its display.
    VirodadTest::pumpMessages (300);
    juce::Rectangle<float> title;
    juce::Component* found = nullptr;
    ASSERT_TRUE (shell->resolveUiTarget ("knob/filtertitle", title, &found));
    EXPECT_EQ (found, nullptr);
    EXPECT_TRUE (shell->getLocalArea (&synth->filterDisplay, synth->filterDisplay.getLocalBounds()).toFloat().contains (title));

    juce::Rectangle<float> none;
    EXPECT_FALSE (shell->resolveUiTarget ("knob/nothing", none));
    EXPECT_FALSE (shell->resolveUiTarget ("knob/cut", none));
}
