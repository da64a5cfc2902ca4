/*
 * Checks how a processor's parameters become a flat list of entries and which of them are then
 * offered as automation or modulation targets. A small processor builds a parameter tree with
 * nested groups, blank names and a bypass, and the list is read from it in flat order. The
 * offering functions work on that list: they filter and reorder it, and a callback taking a flat
 * index can mark entries as in use. Since ids are made from the flat index, the order in which the
 * processor adds its parameters decides the numbers in these tests.
 */
#include "support/QuietProcessor.h"
#include "widgets/HostedParameterList.h"

#include <gtest/gtest.h>

namespace
{
namespace Params = Virodad::HostedParameterList;

// A processor with grouped, blank-named, bypass and non-automatable parameters.
class GroupedProcessor : public VirodadTest::QuietProcessor<>
{
public:
    // The resulting flat order is Gain 0, pitch 1, Attack 2, Mix 3, Level 4, Bypass 5. X, when
    // present, is 6, and the extra parameters come last. The tests rely on these indexes, so a
    // parameter added in between would shift them.
    explicit GroupedProcessor (bool markAutomatable, int extra = 0)
    {
        auto make = [markAutomatable] (const juce::String& id, const juce::String& name)
        {
            return std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID {id, 1}, name, juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f,
                juce::AudioParameterFloatAttributes().withAutomatable (markAutomatable));
        };
        addParameter (make ("gain", "Gain").release());
        auto env = std::make_unique<juce::AudioProcessorParameterGroup> ("env", "Env", "|");
        env->addChild (make ("attack", "Attack"));
        auto osc = std::make_unique<juce::AudioProcessorParameterGroup> ("osc", "Osc", "|");
        // The blank name makes the list fall back on the position, counted from 1: index 1 becomes
        // "Parameter 2". It is added before the nested group, so it precedes Attack in the flat
        // order.
        osc->addChild (make ("pitch", "   "));
        // Env sits inside Osc, so the group of Attack is written as the path "Osc / Env".
        osc->addChild (std::move (env));
        addParameterGroup (std::move (osc));
        // A group whose name is only spaces is shown by its id, hence "[fx]".
        auto blank = std::make_unique<juce::AudioProcessorParameterGroup> ("fx", "  ", "|");
        blank->addChild (make ("mix", "Mix"));
        addParameterGroup (std::move (blank));
        addParameter (make ("level", "Level").release());
        auto bypassParam = std::make_unique<juce::AudioParameterBool> (juce::ParameterID {"bypass", 1}, "Bypass", false);
        // Keeps a plain pointer before ownership passes to the processor; it stays valid as long
        // as the processor lives.
        bypass = bypassParam.get();
        addParameter (bypassParam.release());
        if (!markAutomatable)
            addParameter (new juce::AudioParameterFloat (juce::ParameterID {"x", 1}, "X", 0.0f, 1.0f, 0.0f));
        for (int i = 0; i < extra; ++i)
            addParameter (make ("p" + juce::String (i), "P" + juce::String (i)).release());
    }
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypass; }
    const juce::String getName() const override { return "Grouped"; }

    juce::AudioProcessorParameter* bypass = nullptr;
};

// Writes each entry as "name [group]", or the bare name without a group, so that one comparison
// covers names, groups and order together.
juce::StringArray names (const std::vector<Params::Entry>& entries)
{
    juce::StringArray out;
    for (const auto& e : entries)
        out.add (e.name + (e.group.isNotEmpty() ? " [" + e.group + "]" : ""));
    return out;
}

TEST (HostedParameterList, NamesGroupsAndOrder)
{
    GroupedProcessor processor (true);
    const auto entries = Params::fromProcessor (processor);
    ASSERT_EQ (entries.size(), 6u);
    // The flat order: Gain, then the group members as added, then Level and Bypass.
    EXPECT_EQ (names (entries), juce::StringArray ({"Gain", "Parameter 2 [Osc]", "Attack [Osc / Env]", "Mix [fx]",
                                                     "Level", "Bypass"}));
    EXPECT_TRUE (entries[5].isBypass);
    // Ungrouped first, then each group in order of first appearance.
    EXPECT_EQ (names (Params::offeredForAutomation (entries, {})),
               juce::StringArray ({"Gain", "Level", "Bypass", "Parameter 2 [Osc]", "Attack [Osc / Env]", "Mix [fx]"}));
    // Same order as for automation, but without the bypass, which is no modulation target unless
    // it is already in use.
    EXPECT_EQ (names (Params::offeredForModulation (entries, {})),
               juce::StringArray ({"Gain", "Level", "Parameter 2 [Osc]", "Attack [Osc / Env]", "Mix [fx]"}));
}

TEST (HostedParameterList, NothingMarkedAutomatableOffersEverything)
{
    GroupedProcessor processor (false);
    auto entries = Params::fromProcessor (processor);
    // Only "X" says it can be automated here; drop it to have none.
    entries.pop_back();
    EXPECT_EQ (Params::offeredForAutomation (entries, {}).size(), entries.size());
    EXPECT_EQ (Params::offeredForModulation (entries, {}).size(), entries.size() - 1); // not the bypass
    // In use keeps what would be dropped.
    const auto all = Params::fromProcessor (processor);
    // The full list still holds X, so not everything is offered by default. Index 5 is the bypass,
    // and it stays in the result only because the callback reports it as in use.
    const auto modulation = Params::offeredForModulation (all, [] (int i) { return i == 5; });
    EXPECT_TRUE (std::any_of (modulation.begin(), modulation.end(), [] (const auto& e) { return e.isBypass; }));
}

TEST (HostedParameterList, ModulationTargetsStopAtTheTableSize)
{
    // Six fixed parameters and 294 extra ones make 300, more than the 256 the table takes.
    GroupedProcessor processor (true, 294);
    const auto entries = Params::fromProcessor (processor);
    ASSERT_EQ (entries.size(), 300u);
    // Indexes 0 to 255 fit. The bypass at 5 is among them and not in use, so 255 targets remain.
    const auto targets = Params::modulationTargetsOf (entries, 256, [] (int i) { return i == 7; });
    // Reads the flat index back out of each id to show that none lies past the end of the table.
    for (const auto& t : targets)
        EXPECT_LT (t.id.fromFirstOccurrenceOf ("vst:", false, false).getIntValue(), 256);
    EXPECT_EQ (targets.size(), 255u); // 256 in range, less the bypass
    // The number in an id is the flat index counted from 0, unlike the fallback names, which count
    // from 1.
    EXPECT_EQ (Params::parameterId (12), "vst:12");
    const auto seven = std::find_if (targets.begin(), targets.end(), [] (const auto& t) { return t.id == "vst:7"; });
    // Must stop the test here, because the next check dereferences the iterator.
    ASSERT_NE (seven, targets.end());
    EXPECT_TRUE (seven->inUse);
}
} // namespace
