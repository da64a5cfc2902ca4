#include "plugins/ClapTestSupport.h"
#include "plugins/PluginGestureUndo.h"
#include "plugins/clap/ClapPluginInstance.h"
#include "plugins/PluginInstanceLifetime.h"
#include "support/MessagePump.h"
#include "support/QuietProcessor.h"

#include <gtest/gtest.h>

#include <thread>

using Virodad::PluginGestureUndo;

namespace
{
// A parameter that simply stores what it is given.
struct Knob final : juce::HostedAudioProcessorParameter
{
    // This is both the shown name and the parameter ID. The ids in the reports do not use it; they
    // carry the parameter's index.
    juce::String name;
    float value = 0.0f;
    explicit Knob (juce::String n) : name (std::move (n)) {}
    float getValue() const override { return value; }
    void setValue (float v) override { value = v; }
    float getDefaultValue() const override { return 0.0f; }
    juce::String getName (int n) const override { return name.substring (0, n); }
    juce::String getLabel() const override { return {}; }
    float getValueForText (const juce::String& t) const override { return t.getFloatValue(); }
    juce::String getParameterID() const override { return name; }
};
} // namespace

// A hosted plug-in stand-in whose "editor" makes gestures.
struct GestureUndo : ::testing::Test
{
    // The base is AudioPluginInstance because addHostedParameter belongs to that class.
    struct Plugin final : VirodadTest::QuietProcessor<juce::AudioPluginInstance>
    {
        Plugin()
        {
            addHostedParameter (std::make_unique<Knob> ("Cutoff"));
            addHostedParameter (std::make_unique<Knob> ("Resonance"));
        }
        // Plays one user gesture. setValueNotifyingHost sets the value and also tells the
        // listeners, which is how the watcher hears of it; a plain setValue would pass unheard.
        void drag (int index, std::initializer_list<float> values)
        {
            auto* p = getParameters()[index];
            p->beginChangeGesture();
            for (float v : values)
                p->setValueNotifyingHost (v);
            p->endChangeGesture();
        }
        const juce::String getName() const override { return "Knobs"; }
        void fillInPluginDescription (juce::PluginDescription&) const override {}
    };

    PluginGestureUndo& undo = PluginGestureUndo::instance();
    // This is a raw pointer because TearDown hands it to destroyPluginInstance; a smart pointer
    // would delete it a second time.
    Plugin* plugin = new Plugin();
    std::vector<std::pair<int, juce::String>> reported;
    // Answers only for the place that SetUp watches: track 3, effect slot 1.
    PluginGestureUndo::ProcessorResolver resolve = [this] (int track, bool instrument, int slot) -> juce::AudioProcessor* {
        return track == 3 && !instrument && slot == 1 ? plugin : nullptr;
    };

    void SetUp() override
    {
        // The instance is shared by all tests in the program, so entries left by an earlier one
        // have to go first.
        undo.reset();
        undo.onParameterChanged = [this] (int track, juce::String id, float) { reported.emplace_back (track, id); };
        undo.watchProcessor (plugin, 3, false, 1);
    }
    void TearDown() override
    {
        destroyPluginInstance (plugin);
        // The callback captures this fixture, and the shared instance outlives it, so the callback
        // has to be cleared here.
        undo.onParameterChanged = nullptr;
        undo.reset();
    }
};

TEST_F (GestureUndo, OneGestureIsOneStepBackAndForth)
{
    auto* cutoff = plugin->getParameters()[0];
    cutoff->setValueNotifyingHost (0.2f); // a change without a gesture stays open
    // The gesture starts from 0.2, so that is where undo must go back to, not the default 0. The
    // values 0.3 and 0.5 on the way make no steps of their own.
    plugin->drag (0, {0.3f, 0.5f, 0.7f});
    ASSERT_EQ (undo.undoCount(), 1);
    EXPECT_EQ (undo.getHistoryEvents().back().label, "[Knobs] Cutoff");

    // Drops the reports made by the moves so far, so that one made by the undo would show.
    reported.clear();
    EXPECT_TRUE (undo.undo (resolve));
    EXPECT_FLOAT_EQ (cutoff->getValue(), 0.2f);
    EXPECT_TRUE (reported.empty()); // an undo is not recorded as automation
    EXPECT_TRUE (undo.canRedo());
    EXPECT_TRUE (undo.redo (resolve));
    EXPECT_FLOAT_EQ (cutoff->getValue(), 0.7f);
    EXPECT_EQ (undo.undoCount(), 1);
    EXPECT_EQ (undo.redoCount(), 0);
}

TEST_F (GestureUndo, TinyGesturesMakeNoEntryAndNewOnesClearRedo)
{
    plugin->drag (1, {0.4f});
    EXPECT_TRUE (undo.undo (resolve));
    ASSERT_EQ (undo.redoCount(), 1);
    // The undo put the value back to 0, so this gesture moves it by only 0.00005. It makes no
    // entry, and the redo entry has to survive it.
    plugin->drag (1, {0.00005f}); // within 1e-4 of where it started
    EXPECT_EQ (undo.undoCount(), 0);
    EXPECT_EQ (undo.redoCount(), 1);
    plugin->drag (1, {0.9f});
    EXPECT_EQ (undo.redoCount(), 0);

    // The first pass sets 0 where the value already is 0 and makes no entry. The other 104 do,
    // which with the drag to 0.9 gives 105, more than the limit of 100.
    for (int i = 0; i < 105; ++i)
        plugin->drag (0, {(float)(i % 2)});
    EXPECT_EQ (undo.undoCount(), PluginGestureUndo::maxUndoEntries);
    // The return value is the number of entries dropped: 100 less 3 leaves 97.
    EXPECT_EQ (undo.trimOldest (3), 3);
    EXPECT_EQ (undo.undoCount(), 97);
}

TEST_F (GestureUndo, AnEntryWhosePluginIsGoneStillMoves)
{
    plugin->drag (0, {0.8f});
    const PluginGestureUndo::ProcessorResolver nothing = [] (int, bool, int) -> juce::AudioProcessor* { return nullptr; };
    // With no processor to set, the undo still succeeds and the entry moves to the redo side.
    // Otherwise it would block the older entries below it.
    EXPECT_TRUE (undo.undo (nothing));
    EXPECT_FLOAT_EQ (plugin->getParameters()[0]->getValue(), 0.8f);
    EXPECT_EQ (undo.redoCount(), 1);
    EXPECT_FALSE (undo.undo (nothing));
}

TEST_F (GestureUndo, ChangesReachTheRecorderWithTargetIds)
{
    plugin->getParameters()[1]->setValueNotifyingHost (0.5f);
    auto master = std::make_unique<Plugin>();
    auto instrument = std::make_unique<Plugin>();
    // Track -1 is the master chain, which gets an id prefix of its own.
    undo.watchProcessor (master.get(), -1, false, 2);
    undo.watchProcessor (instrument.get(), 4, true, 0);
    undo.watchProcessor (instrument.get(), 4, true, 0); // twice: one listener
    master->getParameters()[1]->setValueNotifyingHost (0.5f);
    instrument->getParameters()[1]->setValueNotifyingHost (0.5f);
    // The scope is opened on the thread that makes the move, and that move must not be reported:
    // four moves give three reports. The join comes before the checks because reported has no
    // lock.
    std::thread other ([&] {
        const PluginGestureUndo::ApplyingScope modulation; // not the user's move
        instrument->getParameters()[0]->setValueNotifyingHost (0.1f);
    });
    other.join();
    ASSERT_EQ (reported.size(), 3u);
    // Effect ids hold the slot and then the parameter index; an instrument id holds the index
    // alone.
    EXPECT_EQ (reported[0], std::make_pair (3, juce::String ("effect:1:1")));
    EXPECT_EQ (reported[1], std::make_pair (-1, juce::String ("master_effect:2:1")));
    EXPECT_EQ (reported[2], std::make_pair (4, juce::String ("instrument:1")));
    // These two are deleted by their unique_ptr and not through destroyPluginInstance, so they
    // have to be taken off the watch first.
    undo.unwatchProcessor (master.get());
    undo.unwatchProcessor (instrument.get());
}

TEST_F (GestureUndo, HistoryListsInitialStateThenEntriesByTime)
{
    undo.reset();
    // Even straight after a reset the history has one event, for the state before any entry.
    ASSERT_EQ (undo.getHistoryEvents().size(), 1u);
    EXPECT_TRUE (undo.getHistoryEvents()[0].isInitial);
    EXPECT_EQ (undo.getHistoryEvents()[0].label, "Initial state");
    undo.watchProcessor (plugin, 3, false, 1);
    plugin->drag (0, {0.5f});
    plugin->drag (1, {0.5f});
    undo.undo (resolve);
    // Two drags and one undo leave Cutoff on the undo side and Resonance on the redo side, listed
    // after it.
    const auto events = undo.getHistoryEvents();
    ASSERT_EQ (events.size(), 3u);
    EXPECT_FALSE (events[1].isRedo);
    EXPECT_TRUE (events[2].isRedo);
    EXPECT_EQ (events[2].label, "[Knobs] Resonance");
}

TEST_F (GestureUndo, ADestroyedPluginIsForgotten)
{
    auto* other = new Plugin();
    undo.watchProcessor (other, 5, true, 0);
    // This call alone must end the watch; the test makes no unwatchProcessor call.
    destroyPluginInstance (other);
    // A new instance at a reused address must start unwatched: no reports from it.
    auto fresh = std::make_unique<Plugin>();
    reported.clear();
    fresh->getParameters()[0]->setValueNotifyingHost (0.3f);
    EXPECT_TRUE (reported.empty());
}

TEST (GestureUndoWithClap, MovesWithoutGestureEventsMakeNoEntryButAreReported)
{
    auto& undo = PluginGestureUndo::instance();
    undo.reset();
    std::vector<juce::String> ids;
    undo.onParameterChanged = [&] (int, juce::String id, float) { ids.push_back (id); };

    juce::String error;
    auto gain = Virodad::Clap::createClapInstance (
        Virodad::Clap::EntryLibrary::open (VirodadTest::testClapFile ("VirodadTestClap"), error), "org.virodad.test.gain",
        48000.0, 64, error);
    ASSERT_NE (gain, nullptr) << error;
    undo.watchProcessor (gain.get(), 0, true, 0);
    gain->getParameters()[0]->setValueNotifyingHost (0.75f);
    EXPECT_EQ (undo.undoCount(), 0);
    EXPECT_EQ (ids, std::vector<juce::String>{"instrument:0"});

    // With gestures (a JUCE editor over the CLAP parameters), one entry that undoes through the plug-in.
    auto* p = gain->getParameters()[0];
    // The gesture starts from the 0.75 set above, so that is the value undo has to bring back.
    p->beginChangeGesture();
    p->setValueNotifyingHost (0.25f);
    p->endChangeGesture();
    ASSERT_EQ (undo.undoCount(), 1);
    ASSERT_TRUE (undo.undo ([&] (int, bool, int) -> juce::AudioProcessor* { return gain.get(); }));
    EXPECT_FLOAT_EQ (p->getValue(), 0.75f);
    // The watch ends before gain is deleted, and the callback is cleared before ids, which it
    // holds by reference, goes out of scope.
    undo.unwatchProcessor (gain.get());
    undo.onParameterChanged = nullptr;
    undo.reset();
}
