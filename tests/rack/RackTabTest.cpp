/*
 * Feeds a RackTabComponent view models and direct calls, then reads back what its end panels,
 * output fader, gain readout and chain show and which intents it sends. State goes in through
 * setViewModel and comes out through onIntent, which the Tab fixture appends to one list. The
 * tests play the part of the store: to move on to a later state they change the view model by hand
 * and set it again. The list is not cleared in between, so a second intent is checked at index 1.
 */
#include "RackTestModels.h"

#include "rack/RackTabComponent.h"

#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using namespace RackTest;

namespace
{
struct Tab
{
    RackTabComponent tab;
    std::vector<RackIntent> sent;
    Tab (int w = 1200, int h = 340)
    {
        tab.setBounds (0, 0, w, h);
        // The callback holds this, so a Tab has to stay where it was built: the list it fills is
        // the one beside the component.
        tab.onIntent = [this] (const RackIntent& i) { sent.push_back (i); };
    }
    template <typename T>
    std::vector<T> sentOf() const
    {
        return intentsOf<T> (sent);
    }
};

// Starts from a track with one effect and turns it into the master. Only the view model's owner
// changes; the effect slot was built earlier and keeps the track's owner. Clearing the output
// targets leaves the output panel nothing to name, which gives the plain "Output" and "Out" texts.
RackViewModel masterRack()
{
    auto v = audioTrack (1);
    v.owner = RackOwner::master();
    v.isMaster = true;
    v.isAudioTrack = false;
    v.outputTargets.clear();
    return v;
}
} // namespace

// Before a view model arrives the input end is disabled and the fader hidden. The master also
// hides the fader and readout, and with no routing targets the first menu id, 100, sends nothing.
TEST (RackTab, DefaultAndMasterEnds)
{
    Tab t;
    EXPECT_EQ (t.tab.getInputPanel().title, "Input");
    EXPECT_EQ (t.tab.getOutputPanel().title, "Output");
    EXPECT_FALSE (t.tab.getInputPanel().enabled);
    EXPECT_FALSE (t.tab.getOutputFader().isVisible());

    t.tab.setViewModel (masterRack());
    EXPECT_EQ (t.tab.getInputPanel().title, "Master");
    EXPECT_EQ (t.tab.getOutputPanel().title, "Output");
    EXPECT_EQ (t.tab.getOutputPanel().subtitle, "Out");
    EXPECT_FALSE (t.tab.getOutputFader().isVisible());
    EXPECT_FALSE (t.tab.getGainReadout().isVisible());
    t.tab.applyRoutingChoice (100);
    EXPECT_TRUE (t.sent.empty());
}

// Menu ids count from 100 in the order of routingTargets, so 100 is target 0 and 102 is target 12.
// A choice toggles that target and the intent carries the whole resulting set, with one level per
// id.
TEST (RackTab, RoutingChoicesToggleTargetsAndKeepOne)
{
    Tab t;
    auto v = audioTrack (0);
    v.routingTargets = {{0, "Master Bus", 1}, {-1, "None (sidechain only)", 1}, {12, "Drums Bus", 1}};
    t.tab.setViewModel (v);
    EXPECT_EQ (t.tab.getOutputPanel().title, "Master");
    EXPECT_EQ (t.tab.getOutputPanel().subtitle, "Bus");
    t.tab.applyRoutingChoice (100); // the only ticked entry
    EXPECT_TRUE (t.sent.empty());
    // Target 0 is already on at level 1.0; adding 12 gives ids {0, 12} with the new one at 1.0
    // too.
    t.tab.applyRoutingChoice (102);
    ASSERT_EQ (t.sentOf<SetRoutingIntent>().size(), 1u);
    EXPECT_EQ (t.sentOf<SetRoutingIntent>()[0].targetIds, (std::vector<juce::int64>{0, 12}));
    EXPECT_EQ (t.sentOf<SetRoutingIntent>()[0].levels, (std::vector<float>{1.0f, 1.0f}));
    // With three entries the valid ids are 100 to 102, so one id on either side of that range must
    // be ignored.
    t.tab.applyRoutingChoice (99);
    t.tab.applyRoutingChoice (103);
    EXPECT_EQ (t.sentOf<SetRoutingIntent>().size(), 1u);

    v.outputTargets = {{0, "Master", 0.5f}, {12, "Drums Bus", 0.8f}};
    t.tab.setViewModel (v);
    EXPECT_EQ (t.tab.getOutputPanel().title, "Master, Drums Bus");
    // With two targets ticked, the first may now go. The remaining one keeps its own level, 0.8,
    // so levels must be removed together with their ids.
    t.tab.applyRoutingChoice (100);
    ASSERT_EQ (t.sentOf<SetRoutingIntent>().size(), 2u);
    EXPECT_EQ (t.sentOf<SetRoutingIntent>()[1].targetIds, (std::vector<juce::int64>{12}));
    EXPECT_EQ (t.sentOf<SetRoutingIntent>()[1].levels, (std::vector<float>{0.8f}));
}

// Setting the view model moves the fader to -6 dB without an intent; otherwise each refresh would
// be sent back as an edit.
TEST (RackTab, FaderSendsOnlyUserMoves)
{
    Tab t;
    auto v = audioTrack (1);
    v.effectChainOutputGainDb = -6.0f;
    t.tab.setViewModel (v);
    EXPECT_TRUE (t.tab.getOutputFader().isVisible());
    EXPECT_DOUBLE_EQ (t.tab.getOutputFader().getValue(), -6.0);
    EXPECT_TRUE (t.sent.empty());
    // The synchronous notification runs the fader's listeners inside this call, so the intent can
    // be checked on the next line without a message loop.
    t.tab.getOutputFader().setValue (-70.0, juce::sendNotificationSync);
    ASSERT_EQ (t.sentOf<SetEffectChainOutputGainIntent>().size(), 1u);
    EXPECT_EQ (RackTabComponent::EndpointGainReadout::valueText (t.tab.getGainReadout().valueDb), "-inf");
    EXPECT_EQ (RackTabComponent::EndpointGainReadout::valueText (-59.5f), "-inf");
    EXPECT_EQ (RackTabComponent::EndpointGainReadout::valueText (-3.0f), "-3.0");
}

// On the output panel a double click at y = 20 still counts as the header and at y = 28 does not.
// The intent names the track's output target, 42.
TEST (RackTab, DoubleClickBelowTheHeaderNavigates)
{
    Tab t;
    auto v = audioTrack (0);
    v.outputTargets = {{42, "Bus", 1}};
    t.tab.setViewModel (v);
    auto& out = t.tab.getOutputPanel();
    out.mouseDoubleClick (VirodadTest::mouseEventOn (out, {10.0f, 20.0f}, {}, 2));
    EXPECT_TRUE (t.sent.empty());
    out.mouseDoubleClick (VirodadTest::mouseEventOn (out, {10.0f, 28.0f}, {}, 2));
    ASSERT_EQ (t.sentOf<NavigateToRoutingTargetIntent>().size(), 1u);
    EXPECT_EQ (t.sentOf<NavigateToRoutingTargetIntent>()[0].targetId, 42);
}

// Pins both ends of the height range and a tab too narrow for its end panels.
TEST (RackTab, LayoutFromTheTabSize)
{
    struct Case
    {
        int w, h, panelHeight, faderHeight, inputWidth;
    };
    // At height 300 the panel is 296 and the fader 60 less, 236. At 400 the panel stops at 320 and
    // the fader at 260. At 40 the panel stays at 50 and the fader at 40, taller than the tab
    // allows. A tab 10 wide leaves the end panels no width.
    for (const auto c : {Case{1200, 40, 50, 40, 37}, Case{1200, 400, 320, 260, 37}, Case{10, 300, 296, 236, 0}})
    {
        Tab t (c.w, c.h);
        t.tab.setViewModel (audioTrack (1));
        EXPECT_EQ (t.tab.getInputPanel().getHeight(), c.panelHeight) << c.h;
        EXPECT_EQ (t.tab.getOutputFader().getHeight(), c.faderHeight) << c.h;
        EXPECT_EQ (t.tab.getInputPanel().getWidth(), c.inputWidth) << c.w;
        EXPECT_EQ (t.tab.getOutputPanel().getWidth(), c.inputWidth) << c.w;
    }
    Tab t (500, 340);
    t.tab.setViewModel (audioTrack (1));
    // The chain is wider than the 500 pixel tab even with one effect; with twelve its width
    // follows the content.
    EXPECT_EQ (t.tab.getChain().getWidth(), 728);
    auto wide = audioTrack (12);
    t.tab.setViewModel (wide);
    EXPECT_EQ (t.tab.getChain().getWidth(), t.tab.getChain().getContentWidth());
}

TEST (RackTab, FreezeTintAndPill)
{
    Tab t;
    auto v = audioTrack (1);
    v.freezeState = 2;
    t.tab.setViewModel (v);
    EXPECT_TRUE (t.tab.getFreezePill().isVisible());
    // The pill's callbacks are called directly, which shows that the tab has connected both and
    // that each sends one intent of its own kind.
    t.tab.getFreezePill().onUnfreeze();
    t.tab.getFreezePill().onRefreeze();
    EXPECT_EQ (t.sentOf<UnfreezeTrackIntent>().size(), 1u);
    EXPECT_EQ (t.sentOf<RefreezeTrackIntent>().size(), 1u);
    v.freezeState = 0;
    t.tab.setViewModel (v);
    EXPECT_FALSE (t.tab.getFreezePill().isVisible());
}

// The rack refreshes its view model on every UI tick while it shows: the
// same model again must ask no end panel to repaint.
TEST (RackTab, TheEndsRepaintOnlyWhenTheirContentChanges)
{
    Tab t;
    auto v = audioTrack (1);
    t.tab.setViewModel (v);
    const auto& in = t.tab.getInputPanel();
    const auto& out = t.tab.getOutputPanel();
    // The counts are read after the first model, since that one does change the panels. Later
    // checks compare against these numbers, not zero.
    const int inBefore = in.getRepaintRequests(), outBefore = out.getRepaintRequests();
    for (int tick = 0; tick < 5; ++tick)
        t.tab.setViewModel (v);
    EXPECT_EQ (in.getRepaintRequests(), inBefore);
    EXPECT_EQ (out.getRepaintRequests(), outBefore);

    v.colour = juce::Colour (0xff884422);
    t.tab.setViewModel (v);
    EXPECT_GT (in.getRepaintRequests(), inBefore) << "a new track colour is drawn";
    EXPECT_GT (out.getRepaintRequests(), outBefore);
    EXPECT_EQ (in.accent, v.colour);

    v.hasRack = false;
    // A fresh count is needed here, because the colour change has already pushed the input panel
    // past inBefore.
    const int inLit = in.getRepaintRequests();
    t.tab.setViewModel (v);
    EXPECT_GT (in.getRepaintRequests(), inLit) << "the dimmed look without a rack";
    EXPECT_FALSE (in.enabled);
}
