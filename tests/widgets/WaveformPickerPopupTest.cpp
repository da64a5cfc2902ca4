/*
 * Drives the waveform picker by keys and clicks inside a real call-out box and checks what it
 * reports, shows and closes. PickerRig builds the picker, its box and their parent, and collects
 * the ids passed to onChoose in order. Keys and clicks go straight to the picker's handlers, but
 * search text and the closing of the box arrive through the message queue, so the helpers pump
 * messages before a test looks at them. Expected tiles come from the catalogue's display order,
 * which the arrow keys follow four to a row.
 */
#include "widgets/WaveformPickerPopup.h"

#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"
#include "widgets/WaveformCatalogue.h"

#include <gtest/gtest.h>

namespace
{
// A picker in a call-out box inside a plain parent (no window needed), as
// the synth panel opens it for a waveform bar showing `current`.
struct PickerRig
{
    // The lists and the current waveform are set before the box is built, because a call-out box
    // fits itself around its content's size and the picker's size depends on how many waveforms
    // can be chosen. onChoose is connected after them, so `chosen` holds only what a test causes.
    explicit PickerRig (int current, std::vector<int> hidden = {}, std::vector<int> disabled = {})
    {
        ThemePalette::resetToDefaultsForTesting();
        parent.setSize (1200, 900);
        picker.setHiddenWaveforms (std::move (hidden));
        picker.setDisabledWaveforms (std::move (disabled));
        picker.setCurrentWaveform (current);
        picker.onChoose = [this] (int id) { chosen.push_back (id); };
        box = std::make_unique<juce::CallOutBox> (picker, juce::Rectangle<int> (500, 20, 40, 20), &parent);
    }
    // Members go in reverse order, which would destroy `chosen` before the box. Resetting here
    // takes the box down while the picker, the parent and the list still exist.
    ~PickerRig() { box.reset(); }

    std::vector<juce::String> shownNames() const
    {
        std::vector<juce::String> names;
        for (const int id : picker.getFilteredIds())
            names.push_back (waveformDisplayName (id));
        return names;
    }
    void type (const juce::String& text)
    {
        // The keys go to the picker and not to the search box, so this also covers the picker
        // passing typed characters on.
        for (auto c : text)
            picker.keyPressed (juce::KeyPress (c, {}, c));
        VirodadTest::pumpMessages (10); // the box reports its text asynchronously
    }
    void press (int keyCode) { picker.keyPressed (juce::KeyPress (keyCode)); }
    // The rig owns the box, so a closed box still exists and is recognised by being hidden.
    bool closed()
    {
        VirodadTest::pumpMessages (10);
        return !box->isVisible();
    }
    void clickCategoryRow (int row)
    {
        // The search row is 34 px high, followed by 6 px of padding and rows of 21 px; the last 10
        // px reach the middle of a row. Row 5 is hit at y = 34 + 6 + 105 + 10 = 155, and x = 40
        // lies within the 104 px category list.
        const juce::Point<float> at (40.0f, 34.0f + 6.0f + 21.0f * (float) row + 10.0f);
        picker.mouseDown (VirodadTest::mouseEventOn (picker, at));
    }

    juce::Component parent;
    WaveformPickerPopup picker;
    std::unique_ptr<juce::CallOutBox> box;
    // Holds browsing steps as well as final choices, oldest first.
    std::vector<int> chosen;
};

bool contains (const std::vector<juce::String>& names, const char* name)
{
    return std::find (names.begin(), names.end(), juce::String (name)) != names.end();
}
} // namespace

TEST (WaveformPicker, TypedSearchFindsByNameKeywordAndShapeLabel)
{
    struct Case
    {
        const char* text;
        std::vector<const char*> found;
    };
    const Case cases[] = {{"bell", {"RING", "BELL FM", "MALLET"}}, {"vowel", {"VOWEL"}}, {"detune", {"SUPERSAW"}}};
    for (const auto& c : cases)
    {
        PickerRig r (2);
        ASSERT_TRUE (r.picker.isBrowseMode());
        r.type (c.text);
        EXPECT_EQ (r.picker.getSearchBox().getText(), c.text);
        const auto names = r.shownNames();
        for (const auto* name : c.found)
            EXPECT_TRUE (contains (names, name)) << c.text << " should find " << name;
        // 29 is the size of the unfiltered list. Without this check a search that filtered nothing
        // would pass, since the full list contains the expected names too.
        EXPECT_LT (names.size(), 29u) << c.text;
        EXPECT_TRUE (r.chosen.empty()) << "typing chooses nothing";
    }
}

TEST (WaveformPicker, ReturnChoosesTheFocusedOrFirstTileAndOnNoMatchTheCurrentOne)
{
    {
        PickerRig r (9); // SINE
        r.type ("xyz");
        EXPECT_TRUE (r.picker.getFilteredIds().empty());
        r.press (juce::KeyPress::returnKey);
        EXPECT_EQ (r.chosen, (std::vector<int>{9}));
        EXPECT_TRUE (r.closed());
    }
    {
        PickerRig r (9);
        r.type ("vowel");
        ASSERT_EQ (r.shownNames(), (std::vector<juce::String>{"VOWEL"}));
        r.press (juce::KeyPress::returnKey);
        ASSERT_EQ (r.chosen.size(), 1u);
        EXPECT_EQ (waveformDisplayName (r.chosen[0]), "VOWEL");
        EXPECT_TRUE (r.closed());
    }
}

TEST (WaveformPicker, ArrowKeysBrowseFromTheCurrentTileSkippingDisabledOnes)
{
    const auto& order = WaveformCatalogue::displayOrder();
    // Tiles are named by their place in the display order, not by id: the picker opens on place 1,
    // and place 3 is disabled.
    PickerRig r (order[1], {}, {order[3]});
    r.press (juce::KeyPress::rightKey); // from the current tile to the next
    r.press (juce::KeyPress::rightKey); // over the disabled one
    EXPECT_EQ (r.chosen, (std::vector<int>{order[2], order[4]}));
    r.press (juce::KeyPress::downKey);
    EXPECT_EQ (r.chosen.back(), order[8]);
    r.press (juce::KeyPress::upKey);
    r.press (juce::KeyPress::leftKey);
    r.press (juce::KeyPress::leftKey); // over the disabled one again
    // Down moved from place 4 to 8, one row of four. Up returns to 4, left skips 3 and lands on 2,
    // and the last left reaches 1, with every move reported at once.
    EXPECT_EQ (r.chosen, (std::vector<int>{order[2], order[4], order[8], order[4], order[2], order[1]}));
    EXPECT_FALSE (r.closed()) << "browsing keeps the picker open";

    // At the last tile, right stays put.
    PickerRig last (order.back());
    last.press (juce::KeyPress::rightKey);
    EXPECT_TRUE (last.chosen.empty());
}

TEST (WaveformPicker, EscapeAfterBrowsingRestoresTheOpeningWaveform)
{
    const auto& order = WaveformCatalogue::displayOrder();
    PickerRig r (order[0]);
    r.press (juce::KeyPress::rightKey);
    r.press (juce::KeyPress::rightKey);
    EXPECT_EQ (r.picker.getCurrentWaveform(), order[2]);
    r.press (juce::KeyPress::escapeKey);
    // Browsing has already sent other ids to the owner, so the opening one must go out through
    // onChoose again; resetting the picker alone would leave the owner on order[2].
    EXPECT_EQ (r.chosen.back(), order[0]);
    EXPECT_EQ (r.picker.getCurrentWaveform(), order[0]);
    EXPECT_TRUE (r.closed());

    // Escape in the search box first clears the search, then reverts and closes.
    PickerRig s (order[0]);
    s.type ("saw");
    s.picker.getSearchBox().onEscapeKey();
    VirodadTest::pumpMessages (10);
    EXPECT_TRUE (s.picker.getSearchBox().getText().isEmpty());
    EXPECT_EQ (s.picker.getFilteredIds().size(), 29u);
    EXPECT_FALSE (s.closed());
    s.picker.getSearchBox().onEscapeKey();
    // Nothing was browsed, so there is nothing to revert and Escape closes without reporting an
    // id.
    EXPECT_TRUE (s.chosen.empty());
    EXPECT_TRUE (s.closed());
}

TEST (WaveformPicker, CategoriesNarrowTheSearch)
{
    PickerRig r (2);
    r.clickCategoryRow (5); // "Texture"
    r.type ("chip");
    EXPECT_TRUE (r.shownNames().empty());
    // The typed text survives the change of category, so the same search now runs over the whole
    // list.
    r.clickCategoryRow (0); // "All"
    EXPECT_EQ (r.shownNames(), (std::vector<juce::String>{"SQUARE", "NES TRI", "4-BIT SINE", "LFSR"}));
    EXPECT_TRUE (r.chosen.empty());
}

TEST (WaveformPicker, SizeFollowsHowManyWaveformsCanBeChosen)
{
    PickerRig hidden (2, {13, 18});
    EXPECT_EQ (hidden.picker.getFilteredIds().size(), 27u);
    EXPECT_TRUE (hidden.picker.isBrowseMode());
    EXPECT_EQ (hidden.picker.getWidth(), 474);
    EXPECT_EQ (hidden.picker.getHeight(), 322);

    std::vector<int> disabled;
    for (int id = 1; id <= 18; ++id)
        disabled.push_back (id);
    // Disabled waveforms stay in the list but do not count as choosable, so disabling this many
    // switches to the small layout without a search box.
    PickerRig few (20, {}, disabled);
    EXPECT_FALSE (few.picker.isBrowseMode());
    EXPECT_EQ (few.picker.getWidth(), 370);
    EXPECT_FALSE (few.picker.getSearchBox().isVisible());
}

TEST (WaveformPicker, AClickOnATileChoosesItAndCloses)
{
    PickerRig r (2);
    const auto& ids = r.picker.getFilteredIds();
    ASSERT_GE (ids.size(), 6u);
    // Tile 5 sits in the second row, second column of the grid, right of the category list.
    const juce::Point<float> at (104.0f + 6.0f + 88.0f * 1.0f + 40.0f, 34.0f + 6.0f + 54.0f * 1.0f + 25.0f);
    // Copied before the click because `ids` refers to the picker's own list. With four columns,
    // tile 5 is row 1, column 1, and the click lands at x 238, y 119.
    const int expected = ids[5];
    r.picker.mouseDown (VirodadTest::mouseEventOn (r.picker, at));
    EXPECT_EQ (r.chosen, (std::vector<int>{expected}));
    EXPECT_EQ (r.picker.getFocusedTile(), 5);
    EXPECT_TRUE (r.closed());
}

// A waveform that cannot be chosen shows its name faintly: the dim text
// colour at 40 % over the tile, well below the full contrast of that colour.
TEST (WaveformPicker, ADisabledTilesNameIsFaint)
{
    // Waveform 1 is current, so the disabled tile 2 is not drawn as the selected one.
    PickerRig r (1, {}, {2});
    ASSERT_TRUE (r.picker.isBrowseMode());
    ASSERT_EQ (r.picker.getFilteredIds().front(), 2); // the first tile, in the top row
    const auto image = r.picker.createComponentSnapshot (r.picker.getLocalBounds(), true, 1.0f);
    // The first tile sits right of the category list and below the search row.
    const juce::Point<int> tile (104 + 6, 34 + 6);
    const juce::Rectangle<int> name (tile.x + 5, tile.y + 35, 78, 14);
    // This pixel near the corner of the name strip stands for the tile colour, so it has to stay
    // clear of the text.
    const auto background = image.getPixelAt (name.getX() + 1, name.getY() + 1);
    const auto distance = [] (juce::Colour a, juce::Colour b) {
        // The largest difference in one colour channel, from 0 to 255.
        return std::max ({std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                          std::abs (a.getBlue() - b.getBlue())});
    };
    int strongest = 0;
    for (int y = name.getY(); y < name.getBottom(); ++y)
        for (int x = name.getX(); x < name.getRight(); ++x)
            strongest = std::max (strongest, distance (image.getPixelAt (x, y), background));
    const int full = distance (ThemePalette::instance().text.muted, background);
    // If the dim colour hardly differed from the tile, the comparison below would prove nothing.
    ASSERT_GT (full, 20);
    EXPECT_GT (strongest, 0) << "the name is drawn";
    // Text at 40 % reaches about 40 % of the full distance: for a distance of 100 that is about
    // 40, under the limit of 55, while undimmed text would come near 100.
    EXPECT_LT (strongest, full * 55 / 100) << strongest << " of " << full;
}
