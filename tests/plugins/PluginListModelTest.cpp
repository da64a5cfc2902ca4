/*
 * Checks the list model of the plug-in manager: which rows pass the filter and in what order, how
 * header and row clicks act, and the labels, tags and star keys made from a row. Tests fill
 * model.plugins directly and call applyFilter or sortAndFilter before they read the visible rows;
 * a header click does its own sorting. Mouse events are built by hand and passed straight to the
 * handlers, so no window is needed.
 */
#include "plugins/ui/PluginListModel.h"
#include "plugins/ui/PluginManagerColours.h"

#include <gtest/gtest.h>

namespace
{
// The default path ends in .vst3, so a test that looks at format tags passes its own.
PluginListModel::PluginInfo row (const char* name, const char* vendor, const char* type, const char* path = "/p/x.vst3")
{
    PluginListModel::PluginInfo r;
    r.name = name;
    r.manufacturer = vendor;
    r.type = type;
    r.path = path;
    return r;
}

// Reads the names in the order shown, through visibleRow, and not in the order of model.plugins.
// Every index is below getNumRows, so the pointer is used without a check.
std::vector<juce::String> visibleNames (PluginListModel& model)
{
    std::vector<juce::String> names;
    for (int i = 0; i < model.getNumRows(); ++i)
        names.push_back (model.visibleRow (i)->name);
    return names;
}
} // namespace

TEST (PluginListModel, FilterIgnoresCaseAndFindsDisabledRows)
{
    PluginListModel model;
    auto disabled = row ("Quiet", "Nobody", "Effect");
    // No text in this row contains "dis", so the match for "DIS" below can come only from its
    // being disabled.
    disabled.isBlacklisted = true;
    auto overridden = row ("Keys", "Acme", "Effect");
    overridden.typeOverride = "Instrument";
    model.plugins = {row ("Discord", "Acme", "Effect"), disabled, overridden, row ("Other", "Zed", "Instrument")};

    model.applyFilter();
    EXPECT_EQ (model.getNumRows(), 4);
    model.filterText = "DIS";
    model.applyFilter();
    EXPECT_EQ (visibleNames (model), (std::vector<juce::String>{"Discord", "Quiet"}));
    model.filterText = "effect"; // the scanned type is searched, not the override
    model.applyFilter();
    EXPECT_EQ (visibleNames (model), (std::vector<juce::String>{"Discord", "Quiet", "Keys"}));
}

TEST (PluginListModel, SortingIsStableAndFollowsTheHeader)
{
    PluginListModel model;
    auto starred = row ("b", "V2", "Effect");
    starred.isFavourite = true;
    model.plugins = {row ("C", "V1", "Effect"), starred, row ("a", "V3", "Instrument")};
    juce::ListBox list ({}, &model);
    list.setBounds (0, 0, 600, 200);
    PluginListHeader header;
    header.model = &model;
    header.list = &list;
    header.setBounds (0, 0, 600, 20);

    auto click = [&] (int x) {
        header.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {(float)x, 5.0f},
                                            {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &header, &header, juce::Time(),
                                            {(float)x, 5.0f}, juce::Time(), 1, false));
    };
    // A list that has no row width yet falls back to 600, the width it was given, so the click
    // position can still be worked out.
    auto nameWidthNow = [&] {
        const int w = list.getVisibleRowWidth() > 0 ? list.getVisibleRowWidth() : 600;
        return PluginListModel::nameWidthFor (w);
    };

    // The model starts sorted by name, ascending and without regard to case; by character code C
    // would come first.
    model.sortAndFilter();
    EXPECT_EQ (visibleNames (model), (std::vector<juce::String>{"a", "b", "C"}));
    click (40); // "Name" again: descending
    EXPECT_TRUE (model.sortDescending);
    EXPECT_EQ (visibleNames (model), (std::vector<juce::String>{"C", "b", "a"}));
    click (nameWidthNow() + 40); // "Vendor": ascending
    // The vendors V1, V2 and V3 belong to C, b and a, so this order looks the same as the one
    // before. Only the column and direction checks show that the click did anything.
    EXPECT_EQ (model.sortColumn, 2);
    EXPECT_FALSE (model.sortDescending);
    EXPECT_EQ (visibleNames (model), (std::vector<juce::String>{"C", "b", "a"}));
    click (5); // favourites first, the others keep their order
    // The two rows without a star tie, and they stay in the order the vendor sort left them in.
    EXPECT_EQ (visibleNames (model), (std::vector<juce::String>{"b", "C", "a"}));
    click (5);
    // Descending moves the starred row to the end but keeps C before a. Turning the ascending
    // result round would give a, C, b instead.
    EXPECT_EQ (visibleNames (model), (std::vector<juce::String>{"C", "a", "b"}));
}

TEST (PluginListModel, StarClicksOnlyForRowsThatCanBeStarred)
{
    PluginListModel model;
    model.plugins = {row ("Broken", "", "Crashed"), row ("Fine", "", "Effect")};
    model.applyFilter();
    int toggles = 0, details = 0;
    model.onToggleStar = [&] (PluginListModel::PluginInfo&) { ++toggles; };
    model.onShowDetails = [&] (const PluginListModel::PluginInfo&) { ++details; };
    juce::Component target;
    auto at = [&] (int x) {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {(float)x, 5.0f}, {}, 0.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, &target, &target, juce::Time(), {(float)x, 5.0f}, juce::Time(), 1,
                                 false);
    };
    // Of these three clicks on the star only the second counts: row 0 is a crashed plug-in, and
    // row 5 does not exist.
    model.listBoxItemClicked (0, at (10));
    model.listBoxItemClicked (1, at (10));
    model.listBoxItemClicked (5, at (10));
    // A double click on the star, at x 10, neither toggles it again nor opens the details; the one
    // at x 100 opens them.
    model.listBoxItemDoubleClicked (1, at (10));
    model.listBoxItemDoubleClicked (1, at (100));
    EXPECT_EQ (toggles, 1);
    EXPECT_EQ (details, 1);
}

TEST (PluginListModel, LabelsTagsAndKeys)
{
    EXPECT_EQ (pluginTypeLabel ("MidiEffect"), "MIDI FX");
    // An unknown type is shown as it stands.
    EXPECT_EQ (pluginTypeLabel ("Strange"), "Strange");
    struct Case
    {
        const char* path;
        const char* format;
        const char* tag;
    };
    // The path is looked at before the stored format: /p/b.clap is tagged CLAP although its format
    // says VST3. The format counts only when the path tells nothing, and with neither the tag is
    // VST3. The file ending may be in either case.
    const Case cases[] = {{"/p/A.VST3", "", "VST3"}, {"AudioUnit:x/y", "", "AU"}, {"/p/b.clap", "VST3", "CLAP"},
                          {"/p/plain", "", "VST3"}, {"/p/plain", "LV2", "LV2"}};
    for (const auto& c : cases)
    {
        auto r = row ("n", "", "Invalid", c.path);
        r.format = c.format;
        EXPECT_EQ (pluginFormatTag (r), c.tag) << c.path;
    }
    // The key holds the path and the name, so two plug-ins in one file get separate stars. Without
    // a path the name has to do, under a prefix of its own.
    EXPECT_EQ (Virodad::pluginStarKey ("Effect", "Verb", "/p/v.clap"), "star:effect:/p/v.clap:Verb");
    EXPECT_EQ (Virodad::pluginStarKey ("MidiEffect", "Arp", ""), "star:midi-effect-name:Arp");
    EXPECT_EQ (Virodad::pluginStarKey ("Instrument", "Piano", "internal-piano"), "star:instrument:internal-piano");
    // An empty key means that the row cannot be starred, as for a crashed plug-in.
    EXPECT_EQ (Virodad::pluginStarKey ("Crashed", "x", "/p"), "");
    EXPECT_EQ (Virodad::pluginTypeTagWidth (""), 0);
    EXPECT_GT (Virodad::pluginTypeTagWidth ("VST3"), 10);
}

TEST (PluginListModel, RowsPaintWithoutTrouble)
{
    PluginListModel model;
    auto fresh = row ("New one", "V", "Instrument");
    fresh.isNew = true;
    // The bar at the end leaves an empty last piece, which painting has to cope with.
    fresh.category = "Synth|Pad|";
    model.plugins = {fresh, row ("Old", "V", "Crashed")};
    model.applyFilter();
    juce::Image image (juce::Image::ARGB, 600, 24, true);
    juce::Graphics g (image);
    model.paintListBoxItem (0, g, 600, 24, true);
    model.paintListBoxItem (1, g, 600, 24, false);
    // There are only two rows. A JUCE list box may ask for rows past the end to fill its height,
    // so this call has to be accepted.
    model.paintListBoxItem (7, g, 600, 24, false);
    // The image starts fully transparent, so any other colour here shows that something was
    // painted.
    EXPECT_NE (image.getPixelAt (36, 12), juce::Colour()); // the type dot
}
