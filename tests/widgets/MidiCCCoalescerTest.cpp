/*
 * Checks the buffer between incoming MIDI controller changes and the controls linked to them: a
 * change is stored under its channel and controller number, and a flush hands the newest stored
 * value to the linked controls. Recorder controls with real links note what arrives. Most tests
 * flush by hand to make a tick happen at a known moment; one leaves it to the clock, and two
 * enqueue from other threads under a checker that counts allocations and blocking. The singleton
 * and the list of mapped controls are shared by the tests, so leftovers must be flushed before a
 * new Recorder is built.
 */
#include "widgets/MidiCCCoalescer.h"
#include "widgets/MappedControlHelpers.h"

#include "support/MessagePump.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace MappedControlHelpers;

// Records every CC that reaches it through its links.
class Recorder : public juce::Component, public KeyboardMappedControl
{
public:
    // Compared by value. Recorder fills channel and cc with 0, as setValueFromMapping is not told
    // where a change came from, so the value is the part to look at.
    struct Hit
    {
        int channel, cc, value;
        bool operator== (const Hit& o) const { return channel == o.channel && cc == o.cc && value == o.value; }
    };
    std::vector<Hit> hits;
    // Run for each mapped value, which lets a test note the order of delivery or destroy another
    // control in the middle of a flush.
    std::function<void()> onHit;

    explicit Recorder (std::vector<std::pair<int, int>> channelAndCc)
    {
        LinkList list;
        for (auto [channel, cc] : channelAndCc)
        {
            ControllerLinkUiState link;
            // A link stores its MIDI channel one higher than the channel itself: channel 1 is kept
            // as 2 and channel 16 as 17.
            link.midiChannel = channel + 1;
            link.ccNumber = juce::String (cc);
            list.push_back (link);
        }
        applyLinksFromDialog (list);
        onMappedValue = [this] (float)
        {
            if (onHit)
                onHit();
        };
    }

    juce::Component* getComponent() override { return this; }
    void applyRelativeChange (double, bool) override {}
    void setValueFromMapping (double, double normalised, bool) override
    {
        // Turns the normalised position back into the 0..127 value that was enqueued; rounding is
        // needed because 30 / 127 x 127 need not come out as exactly 30.
        hits.push_back ({0, 0, juce::roundToInt (normalised * 127.0)});
    }
};

// To be called before a test builds its Recorders, so that a change left in the singleton cannot
// reach them.
MidiCCCoalescer& coalescer()
{
    auto& c = MidiCCCoalescer::instance();
    c.flush(); // nothing left over from another test
    return c;
}

TEST (MidiCCCoalescer, KeepsTheNewestValuePerControlWithinATick)
{
    auto& c = coalescer();
    Recorder knob ({{1, 7}});
    c.enqueue (1, 7, 10);
    c.enqueue (1, 7, 20);
    c.enqueue (1, 7, 30);
    c.flush();
    ASSERT_EQ (knob.hits.size(), 1u);
    EXPECT_EQ (knob.hits[0].value, 30);

    c.flush(); // nothing new
    EXPECT_EQ (knob.hits.size(), 1u);
}

TEST (MidiCCCoalescer, DropsOutOfRangeAddresses)
{
    auto& c = coalescer();
    // Linked to the first and the last valid address. A channel 0 clamped to 1, or 17 clamped to
    // 16, would therefore show up as a hit instead of passing unnoticed.
    Recorder knob ({{1, 0}, {16, 127}});
    c.enqueue (0, 0, 5);
    c.enqueue (17, 127, 5);
    c.enqueue (1, 128, 5);
    c.enqueue (1, -1, 5);
    c.flush();
    EXPECT_TRUE (knob.hits.empty());
}

TEST (MidiCCCoalescer, AppliesChannelOneFirstWhateverTheArrivalOrder)
{
    auto& c = coalescer();
    std::vector<int> order;
    // The control on channel 2 is built first and its change is enqueued first, so neither order
    // can explain channel 1 being served first.
    Recorder a ({{2, 1}}), b ({{1, 5}});
    a.onHit = [&] { order.push_back (2); };
    b.onHit = [&] { order.push_back (1); };
    c.enqueue (2, 1, 64);
    c.enqueue (1, 5, 64);
    c.flush();
    EXPECT_EQ (order, (std::vector<int>{1, 2}));
}

TEST (MidiCCCoalescer, FirstControlOfAnIdTakesTheChange)
{
    auto& c = coalescer();
    Recorder first ({{1, 7}}), second ({{1, 7}}), anonymous ({{1, 7}});
    first.setControllerTargetId ("master/volume");
    second.setControllerTargetId ("master/volume");
    // The new links leave the channel at its default, which a change on channel 1 still reaches.
    for (auto* r : {&first, &second})
    {
        ControllerLinkUiState link;
        link.ccNumber = "7";
        r->applyLinksFromDialog ({link});
    }

    c.enqueue (1, 7, 100);
    c.flush();
    // Two controls with the same id stand for one target, so just the first of them takes the
    // change. A control without an id is not grouped with anything and gets it as well.
    EXPECT_EQ (first.hits.size(), 1u);
    EXPECT_TRUE (second.hits.empty());
    EXPECT_EQ (anonymous.hits.size(), 1u);

    // A disabled control gives up its place, and the next one with the same id takes the change.
    first.setEnabled (false);
    c.enqueue (1, 7, 50);
    c.flush();
    EXPECT_EQ (first.hits.size(), 1u);
    EXPECT_EQ (second.hits.size(), 1u);
}

TEST (MidiCCCoalescer, SkipsAControlDestroyedByAnEarlierCallback)
{
    auto& c = coalescer();
    auto victim = std::make_unique<Recorder> (std::vector<std::pair<int, int>>{{1, 9}});
    auto* victimPtr = victim.get();
    Recorder killer ({{1, 9}});
    // The killer was registered after the victim; move the victim behind it.
    auto& all = mappedControls();
    // Delivery follows the order of this list, so the victim has to stand behind the killer to be
    // still waiting when it is destroyed.
    all.erase (std::remove (all.begin(), all.end(), victimPtr), all.end());
    all.push_back (victimPtr);
    killer.onHit = [&] { victim.reset(); };

    c.enqueue (1, 9, 1);
    c.flush();
    EXPECT_EQ (killer.hits.size(), 1u);
    EXPECT_EQ (victim, nullptr);
}

TEST (MidiCCCoalescer, StartsItsClockFromTheFirstEnqueue)
{
    auto& c = MidiCCCoalescer::instance();
    Recorder knob ({{3, 3}});
    c.enqueue (3, 3, 99);
    // Nobody calls flush in this test; the value can arrive just through the clock, which needs
    // the message loop to run.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !knob.hits.empty(); }, 2000));
    EXPECT_TRUE (c.isRunning());
    EXPECT_EQ (knob.hits.back().value, 99);
}

// Started from the message thread, even the first change from the MIDI
// thread goes into its slot without posting anything.
TEST (MidiCCCoalescer, StartedEarlyTheFirstEnqueueNeitherAllocatesNorBlocks)
{
    // An instance of its own, since the shared one may already have been started by another test.
    MidiCCCoalescer own;
    own.startOnMessageThread();
    EXPECT_TRUE (own.isRunning());
    Recorder knob ({{5, 9}});
    VirodadTest::RealtimeCounts counts;
    std::thread midi (
        [&]
        {
            // Made inside the thread, so that creating the thread itself is not counted.
            VirodadTest::RealtimeChecker checker;
            own.enqueue (5, 9, 42);
            own.enqueue (5, 9, 43);
            counts = checker.counts();
        });
    midi.join();
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    // The join above comes first: it makes the counts and the stored value written by the other
    // thread visible here. 43 replaced 42 in the same slot, so one hit is expected.
    own.flush();
    ASSERT_EQ (knob.hits.size(), 1u);
    EXPECT_EQ (knob.hits[0].value, 43);
}

// Two producers hammer 4096 changes over more pairs than a tick could hold
// one by one while the message thread flushes; every pair ends on its newest
// value, and the producers neither allocate nor block.
TEST (MidiCCCoalescer, ConcurrentBurstEndsOnTheNewestValues)
{
    auto& c = coalescer();
    c.enqueue (16, 127, 0); // the one posted start happens here, not in the burst
    c.flush();

    std::vector<std::unique_ptr<Recorder>> knobs;
    // Channel 1 fills the places 0..127 and channel 2 the places 128..255, which the check at the
    // end turns back into channel and controller number.
    for (int channel = 1; channel <= 2; ++channel)
        for (int cc = 0; cc < 128; ++cc)
            knobs.push_back (std::make_unique<Recorder> (std::vector<std::pair<int, int>>{{channel, cc}}));

    std::atomic<bool> go{false};
    std::atomic<int> finished{0};
    VirodadTest::RealtimeCounts counts[2];
    auto producer = [&] (int channel, VirodadTest::RealtimeCounts& out)
    {
        // Both producers wait here so that their bursts overlap. The waiting stays outside the
        // checker's scope because yielding is not part of what is measured.
        while (!go.load())
            std::this_thread::yield();
        {
            VirodadTest::RealtimeChecker checker;
            // 2 channels x 16 rounds x 128 controllers make the 4096 changes. Their values stay
            // below 100, so they cannot be mistaken for the final 101 or 102.
            for (int round = 0; round < 16; ++round)
                for (int cc = 0; cc < 128; ++cc)
                    c.enqueue (channel, cc, (round * 8 + cc) % 100);
            for (int cc = 0; cc < 128; ++cc)
                c.enqueue (channel, cc, 100 + channel); // the newest value of every pair
            out = checker.counts();
        }
        finished.fetch_add (1);
    };
    std::thread one (producer, 1, std::ref (counts[0])), two (producer, 2, std::ref (counts[1]));
    go.store (true);
    int flushes = 0;
    // Flushes as often as it can while the producers write, so that reads and writes of the same
    // slots meet.
    while (finished.load() < 2)
    {
        c.flush();
        ++flushes;
    }
    one.join();
    two.join();
    // Needed after the joins: the last values may have been stored after the loop's final flush.
    // It is also the 1 added to the number of flushes in the limit below.
    c.flush();

    EXPECT_TRUE (counts[0].clean()) << VirodadTest::describe (counts[0]);
    EXPECT_TRUE (counts[1].clean()) << VirodadTest::describe (counts[1]);
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const int channel = (int)i / 128 + 1;
        ASSERT_FALSE (knobs[i]->hits.empty()) << i;
        EXPECT_EQ (knobs[i]->hits.back().value, 100 + channel) << "channel " << channel << " cc " << i % 128;
        EXPECT_LE (knobs[i]->hits.size(), (size_t)flushes + 1) << "at most one value per pair per tick";
    }
}
} // namespace
