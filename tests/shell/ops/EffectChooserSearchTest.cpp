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

// Without a current track there is nothing to append an effect to: the
// chooser does not open.
TEST_F (EffectChooserSearch, NoCurrentTrackOpensNoChooser)
{
    auto& store = shell->getStore();
    while (! store.getState().tracks.empty())
        store.dispatch (VirodadStore::RemoveTrackAction{0, 0, VirodadStore::makeActionUndoInfo ("Remove track", true, false)});
    VirodadTest::pumpMessages (5);
    ASSERT_LT (shell->getCurrentTrackIndex(), 0);
    shell->showAddEffectMenu();
    EXPECT_EQ (VirodadTest::waitForDesktopChild<EffectSelectorComponent> (300), nullptr);

    const int track = addTrack (VirodadStore::TrackState::Type::Instrument);
    shell->selectTrack (track);
    shell->showAddEffectMenu();
    auto* picker = openedChooser();
    ASSERT_NE (picker, nullptr) << "a current track opens it";
    if (auto* box = picker->findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
    VirodadTest::pumpMessagesUntil ([] { return VirodadTest::waitForDesktopChild<EffectSelectorComponent> (0) == nullptr; }, 2000);
}
