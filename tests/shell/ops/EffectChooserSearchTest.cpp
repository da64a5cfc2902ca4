#include "OpsShellFixture.h"

#include "widgets/EffectSelectorComponent.h"

// The add-effect chooser as the shell opens it: a search matches an option's
// name and, for plug-ins only, the catalogue's keywords.
namespace
{
class EffectChooserSearch : public VirodadTest::OpsShellFixture
{
};

EffectSelectorComponent* openedChooser()
{
    EffectSelectorComponent* picker = nullptr;
    VirodadTest::pumpMessagesUntil (
        [&]
        {
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && picker == nullptr; ++i)
                if (auto* box = juce::Desktop::getInstance().getComponent (i))
                    for (auto* child : box->getChildren())
                        if (auto* p = dynamic_cast<EffectSelectorComponent*> (child))
                            picker = p;
            return picker != nullptr;
        },
        3000);
    return picker;
}

TEST_F (EffectChooserSearch, BuiltInEffectsAreFoundByNameNotByCategory)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Instrument);
    shell->selectTrack (track);
    shell->showAddEffectMenu();
    auto* picker = openedChooser();
    ASSERT_NE (picker, nullptr);

    // A category whose word is in none of its effects' names.
    const auto& options = picker->getOptions();
    juce::String category;
    for (const auto& o : options)
    {
        if (o.kind != 1)
            continue;
        EXPECT_TRUE (o.keywords.isEmpty()) << o.name;
        bool inAName = false;
        for (const auto& other : options)
            inAName = inAName || (other.kind == 1 && other.name.containsIgnoreCase (o.category));
        if (category.isEmpty() && o.category.isNotEmpty() && !inAName)
            category = o.category;
    }
    ASSERT_TRUE (category.isNotEmpty());
    picker->setSearchText (category.toUpperCase());
    for (const auto& row : picker->getEntries())
    {
        if (row.kind == 2)
        {
            EXPECT_TRUE (options[(size_t) row.itemIndex].name.containsIgnoreCase (category)) << options[(size_t) row.itemIndex].name;
        }
    }
    if (auto* box = picker->findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
    VirodadTest::pumpMessages (5);
}
} // namespace
