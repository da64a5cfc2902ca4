#include "OpsShellFixture.h"

#include "support/DesktopChild.h"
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
    return VirodadTest::waitForDesktopChild<EffectSelectorComponent>();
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
