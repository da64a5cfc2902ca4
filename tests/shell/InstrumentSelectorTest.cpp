/*
 * Checks the instrument picker from its list of options to the popup that hosts it. Small builders
 * make built-in and plug-in options, a fixed catalogue combines them, and labels() flattens the
 * picker's entries into text so that headings, order and filtering can be compared in one go.
 * Items are addressed by their position in the options given to the picker, not by their row in
 * the visible list. The sort order is a setting shared by pickers, so a guard sets it before a
 * picker is built and puts it back afterwards. Tests that open a real call-out skip themselves
 * when there is no display.
 */
#include "shell/InstrumentSelectorComponent.h"

#include "instruments/InternalInstrumentRegistry.h"

#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
using Option = InstrumentSelectorComponent::Option;
using Selection = InstrumentSelectorComponent::Selection;

// Sets the shared sort order for one scope. Declare it before the picker: the list is then built
// in the wanted order, and the old setting returns only after the picker is destroyed. The
// destructor also runs when a failed ASSERT leaves the test early.
struct SortPreference
{
    // The initialiser reads the old setting before the body overwrites it; the other way round,
    // the old value would be lost.
    explicit SortPreference (bool alphabetical) : was (SelectorComponentBase::isSortAlphabetical())
    {
        SelectorComponentBase::setSortAlphabetical (alphabetical);
    }
    ~SortPreference() { SelectorComponentBase::setSortAlphabetical (was); }
    bool was;
};

// Makes a built-in option, which is kind 2 and is known by its id. The star key is a fixed prefix
// plus that id, so "sub" gives "star:instrument:internal-instrument:sub".
Option builtIn (const juce::String& id, const juce::String& name, const juce::String& category, bool starred = false)
{
    Option o;
    o.kind = 2;
    o.id = id;
    o.name = name;
    o.category = category;
    o.starKey = "star:instrument:internal-instrument:" + id;
    o.starred = starred;
    return o;
}

// Makes a plug-in option, which is kind 1 and is known by its path and index; id and category keep
// their defaults. The path's extension matters, since the tests expect the format, such as VST3 or
// CLAP, to follow from it.
Option plugin (const juce::String& name, const juce::String& path, juce::StringArray keywords, int index = 0)
{
    Option o;
    o.kind = 1;
    o.name = name;
    o.path = path;
    o.index = index;
    o.keywords = keywords;
    o.starKey = "star:instrument:" + path + ":" + name;
    return o;
}

// The order here is part of the tests, which use these positions as item numbers: 0 Electric
// Piano, 1 Sub, 2 Noise, 3 Grand PIANO 2, 4 Pad Machine, 5 Drums. Add new options at the end, or
// the numbers in the tests shift.
std::vector<Option> catalogue()
{
    return {builtIn ("keys", "Electric Piano", "Keys"), builtIn ("sub", "Sub", "Bass", true),
            builtIn ("noise", "Noise", ""), plugin ("Grand PIANO 2", "/p/Grand.vst3", {}, 3),
            plugin ("Pad Machine", "/p/Pad.clap", {"Piano Pads"}), builtIn ("drums", "Drums", "Keys")};
}

// Marks main headings with "# " and category headings with "## ", and leaves choices bare. The
// kind of an entry is a different scale from the kind of an option, where 1 means a plug-in.
std::vector<juce::String> labels (const SelectorComponentBase& picker)
{
    std::vector<juce::String> out;
    for (const auto& e : picker.getEntries())
        out.push_back ((e.kind == 0 ? "# " : e.kind == 1 ? "## " : "") + e.label);
    return out;
}

// Rebuilds the entries directly, so the filtered list can be read on the next line without running
// the message loop.
void search (InstrumentSelectorComponent& picker, const juce::String& text)
{
    picker.setSearchText (text);
    picker.rebuildEntries();
}
} // namespace

TEST (InstrumentSelector, GroupedByCategoryWithOtherLastThenThePlugIns)
{
    SortPreference grouped (false);
    InstrumentSelectorComponent picker (catalogue(), false, nullptr, nullptr, nullptr, {}, nullptr);
    // Bass comes before Keys although the catalogue starts with a Keys instrument. Within Keys the
    // catalogue order stays, with Electric Piano before Drums. Noise has an empty category and so
    // lands under Other.
    EXPECT_EQ (labels (picker),
               (std::vector<juce::String>{"# INTERNAL", "## Bass", "Sub", "## Keys", "Electric Piano", "Drums",
                                          "## Other", "Noise", "# PLUGIN INSTRUMENTS", "Grand PIANO 2",
                                          "Pad Machine"}));
    // These are item numbers, not rows: 0 is the built-in Electric Piano and 3 the plug-in Grand
    // PIANO 2, whereas row 0 is a heading.
    EXPECT_TRUE (picker.isItemEmphasised (0));
    EXPECT_FALSE (picker.isItemEmphasised (3));

    // Trimmed, any case, on names and keywords; only plug-ins: no INTERNAL heading.
    search (picker, "  PIANO ");
    // Pad Machine is found through its keyword "Piano Pads", the other two through their names.
    // The Bass and Other headings go, as nothing under them matches.
    EXPECT_EQ (labels (picker), (std::vector<juce::String>{"# INTERNAL", "## Keys", "Electric Piano",
                                                           "# PLUGIN INSTRUMENTS", "Grand PIANO 2", "Pad Machine"}));
    // Only the keyword contains "pads"; the name "Pad Machine" does not.
    search (picker, "pads");
    EXPECT_EQ (labels (picker), (std::vector<juce::String>{"# PLUGIN INSTRUMENTS", "Pad Machine"}));
    search (picker, "nothing like this");
    // An empty result is still one entry, a heading with a message, so the list itself is not
    // empty.
    EXPECT_EQ (labels (picker), (std::vector<juce::String>{"# (no matches)"}));
}

TEST (InstrumentSelector, TheAToZListMixesBothKindsInNaturalOrder)
{
    SortPreference alphabetical (true);
    auto options = catalogue();
    options.push_back (builtIn ("s10", "Synth 10", "Synths"));
    options.push_back (builtIn ("s2", "synth 2", "Synths"));
    InstrumentSelectorComponent picker (std::move (options), false, nullptr, nullptr, nullptr, {}, nullptr);
    // Case is ignored and digits compare as numbers, so "synth 2" precedes "Synth 10". A plain
    // character comparison would put "1" before "2" and reverse them. There are no headings in
    // this order.
    EXPECT_EQ (labels (picker), (std::vector<juce::String>{"Drums", "Electric Piano", "Grand PIANO 2", "Noise",
                                                           "Pad Machine", "Sub", "synth 2", "Synth 10"}));
}

TEST (InstrumentSelector, StarsAndTheStarredOnlyFilter)
{
    SortPreference grouped (false);
    std::vector<juce::String> toggled;
    auto options = catalogue();
    options[2].starKey.clear(); // cannot be starred
    InstrumentSelectorComponent picker (std::move (options), true, nullptr, nullptr,
                                        [&] (const juce::String& key) { toggled.push_back (key); }, {}, nullptr);
    // Sub is the one starred option in the catalogue, so it alone passes the filter, under its own
    // headings.
    EXPECT_EQ (labels (picker), (std::vector<juce::String>{"# INTERNAL", "## Bass", "Sub"}));
    picker.toggleItemStar (1); // loses its star: leaves the list at once
    EXPECT_EQ (toggled, (std::vector<juce::String>{"star:instrument:internal-instrument:sub"}));
    EXPECT_EQ (labels (picker), (std::vector<juce::String>{"# (no matches)"}));

    // Noise has no star key, so the toggle must neither star it nor reach the callback: the count
    // stays at the one call made for Sub.
    picker.toggleItemStar (2);
    EXPECT_FALSE (picker.canStarItem (2));
    EXPECT_FALSE (picker.isItemStarred (2));
    EXPECT_EQ (toggled.size(), 1u);

    InstrumentSelectorComponent noCallback (catalogue(), false, nullptr, nullptr, nullptr, {}, nullptr);
    // Item 0 has a star key, but without a toggle callback it cannot be starred either.
    EXPECT_FALSE (noCallback.canStarItem (0));
}

TEST (InstrumentSelector, TypeChipsHideAFormatAndReportIt)
{
    SortPreference grouped (false);
    juce::String hidden;
    InstrumentSelectorComponent picker (catalogue(), false, nullptr, nullptr, nullptr, "CLAP",
                                        [&] (const juce::String& text) { hidden = text; });
    ASSERT_TRUE (picker.hasFilterRow());
    // The chip for CLAP is still offered although the picker starts with that format hidden;
    // without it, the user could not bring the format back.
    EXPECT_EQ (picker.getTypeFilter().getTypes(), juce::StringArray ({"Internal", "VST3", "CLAP"}));
    // Pad Machine, the only CLAP plug-in, would otherwise be the last row.
    EXPECT_EQ (labels (picker).back(), "Grand PIANO 2");
    auto& chips = picker.getTypeFilter();
    // The row gets a size before it is asked where chip 0 lies, so the click has a real area to
    // land in. Chip 0 is Internal, the first of the types above.
    chips.setBounds (0, 0, 300, 20);
    const auto centre = chips.chipBounds (0).getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // The event is handed straight to the chips, so this test needs no window or display.
    chips.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 1.0f, 0, 0, 0, 0,
                                       &chips, &chips, now, centre, now, 1, false));
    // The callback receives the whole set of hidden types, including the CLAP that was hidden from
    // the start, and not just the chip clicked.
    EXPECT_EQ (hidden, "Internal,CLAP");
    EXPECT_EQ (labels (picker), (std::vector<juce::String>{"# PLUGIN INSTRUMENTS", "Grand PIANO 2"}));

    picker.layoutFilterRow ({10, 40, 30, 20}); // narrower than the chips
    EXPECT_EQ (chips.getBounds(), juce::Rectangle<int> (10, 40, 30, 20));
}

TEST (InstrumentSelector, AChoiceReportsOnceAndClosesTheCallOut)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    SortPreference grouped (false);
    std::vector<Selection> chosen;
    auto owned = std::make_unique<InstrumentSelectorComponent> (
        catalogue(), false, nullptr, [&] (const Selection& s) { chosen.push_back (s); }, nullptr, juce::String(), nullptr);
    // Ownership passes to launch() on the next line. The safe pointer turns null when the picker
    // is deleted, which is how the end of the test sees that the call-out has closed.
    juce::Component::SafePointer<InstrumentSelectorComponent> picker (owned.get());
    InstrumentSelectorComponent::launch (std::move (owned), {400, 300, 40, 20});
    ASSERT_NE (picker->findParentComponentOfClass<juce::CallOutBox>(), nullptr);
    VirodadTest::pumpMessages (50);
    // There are six items, so 42 is out of range. It must report nothing and must not use up the
    // picker's single choice, as the next call shows.
    picker->itemChosen (42);
    EXPECT_TRUE (chosen.empty());
    picker->itemChosen (3);
    // A second choice made before the message loop has run finds the picker still alive, and must
    // be ignored.
    picker->itemChosen (0);
    ASSERT_EQ (chosen.size(), 1u);
    EXPECT_EQ (chosen[0].kind, 1);
    EXPECT_EQ (chosen[0].path, "/p/Grand.vst3");
    EXPECT_EQ (chosen[0].name, "Grand PIANO 2");
    // This is the plug-in's own index from the catalogue. It happens to equal the item position
    // passed to itemChosen.
    EXPECT_EQ (chosen[0].index, 3);
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return picker == nullptr; }, 3000));
}

TEST (InstrumentSelector, GoldenImageAtItsDefaultSize)
{
    // Colours and sort order are both fixed first, as either would change the picture.
    ThemePalette::resetToDefaultsForTesting();
    SortPreference grouped (false);
    // The empty star callback is there for its effect on the picture: without one, no item can be
    // starred.
    InstrumentSelectorComponent picker (catalogue(), false, nullptr, nullptr, [] (const juce::String&) {}, {},
                                        nullptr);
    // The inner scope ends the Graphics object, and with it the drawing, before the image is
    // compared.
    juce::Image image (juce::Image::ARGB, picker.getWidth(), picker.getHeight(), true);
    {
        juce::Graphics g (image);
        picker.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/shell/golden/instrumentPicker.png")));
}

// A plug-in installed both as VST3 and as CLAP (its names differing in case
// and trailing blanks) shows each row's format beside its name; a plug-in in
// one format, or two copies of one format, shows none.
TEST (InstrumentSelector, OnlyNamesInSeveralFormatsShowTheirFormat)
{
    SortPreference grouped (false);
    std::vector<Option> options{plugin ("Pad Machine", "/p/Pad.vst3", {}), plugin ("pad machine  ", "/p/Pad.CLAP", {}),
                                plugin ("Grand", "/p/Grand.vst3", {}), plugin ("Grand", "/q/Grand.vst3", {}),
                                builtIn ("pad machine", "Pad Machine", "Keys")};
    // The first two names match once case and trailing blanks are ignored, and their formats
    // differ, so both get a tag; ".CLAP" in capitals still counts as CLAP. The built-in of the
    // same name gets none, and neither does item 9, which does not exist.
    InstrumentSelectorComponent picker (options, false, nullptr, nullptr, nullptr, {}, nullptr);
    EXPECT_EQ (picker.getItemTag (0), "VST3");
    EXPECT_EQ (picker.getItemTag (1), "CLAP");
    EXPECT_EQ (picker.getItemTag (2), "");
    EXPECT_EQ (picker.getItemTag (3), "");
    EXPECT_EQ (picker.getItemTag (4), "");
    EXPECT_EQ (picker.getItemTag (9), "");
}

namespace
{
// Looks through the desktop's windows for a call-out with a picker as its direct child, and
// returns the first one found or null. An older popup that is still open could be returned instead
// of a new one, so callers wait for each picker to be deleted before they open the next.
InstrumentSelectorComponent* openInstrumentPicker()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* picker = dynamic_cast<InstrumentSelectorComponent*> (child))
                    return picker;
    return nullptr;
}
} // namespace

// The popup lists the built-ins with their categories and the given plug-ins
// with the given stars, points at the target component when the options carry
// no area, and hands over kind, path, built-in id and plug-in number.
TEST (InstrumentSelector, ThePopupOpensAtItsTargetAndReportsTheChoice)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    // Must come before the popup opens, as the built-ins it offers are looked up in this registry
    // below.
    registerAllInternalInstruments();
    SortPreference grouped (false);
    juce::Component anchor;
    anchor.setBounds (300, 200, 80, 24);
    anchor.addToDesktop (0);
    anchor.setVisible (true);

    const Virodad::InstrumentOptions::PluginMenuEntry grand{"Grand", "/p/Grand.vst3", "VST3", {"Piano"}, 7};
    // Taken from the same function that serves the application rather than written out, so the
    // star matches whatever form the key has.
    const auto grandKey = Virodad::InstrumentOptions::instrumentStarKey (grand);
    struct Case
    {
        bool plugIn;
        int kind;
        juce::String path;
        int number;
    };
    for (const auto& c : {Case{true, 1, "/p/Grand.vst3", 7}, Case{false, 2, "", 0}})
    {
        std::vector<InstrumentSelectionPopup::Selection> chosen;
        // The order of the option calls matters: in JUCE, withTargetComponent also fills in the
        // screen area, and the empty area set after it clears that again. This leaves the
        // component as the popup's only target.
        InstrumentSelectionPopup::show ({grand}, {grandKey}, false, nullptr,
                                        [&] (const InstrumentSelectionPopup::Selection& s) { chosen.push_back (s); },
                                        juce::PopupMenu::Options().withTargetComponent (&anchor).withTargetScreenArea ({}),
                                        nullptr, "VST3", nullptr);
        juce::Component::SafePointer<InstrumentSelectorComponent> picker (openInstrumentPicker());
        ASSERT_NE (picker, nullptr);
        const auto* box = picker->findParentComponentOfClass<juce::CallOutBox>();
        // A call-out sits beside its target and need not overlap it, hence the margin of 30
        // pixels.
        EXPECT_TRUE (box->getScreenBounds().expanded (30).intersects (anchor.getScreenBounds()));

        const auto& options = picker->getOptions();
        ASSERT_GT (options.size(), 1u);
        // Positions are searched for rather than assumed, since the number of built-ins depends on
        // the registry.
        int plugInItem = -1, builtInItem = -1;
        for (int i = 0; i < (int) options.size(); ++i)
        {
            const auto& o = options[(size_t) i];
            if (o.kind == 1)
            {
                plugInItem = i;
                EXPECT_TRUE (o.starred);
                EXPECT_EQ (o.index, 7);
            }
            else if (o.kind == 2 && builtInItem < 0)
            {
                builtInItem = i;
                EXPECT_EQ (o.category, InternalInstrumentRegistry::instance().find (o.id)->second.category);
                EXPECT_FALSE (o.starred);
            }
        }
        ASSERT_GE (plugInItem, 0);
        ASSERT_GE (builtInItem, 0);
        // VST3 starts hidden, yet the plug-in is still among the options and can be chosen by its
        // item number.
        EXPECT_EQ (picker->getTypeFilter().getHiddenTypesString(), "VST3");

        VirodadTest::pumpMessages (50);
        picker->itemChosen (c.plugIn ? plugInItem : builtInItem);
        ASSERT_EQ (chosen.size(), 1u);
        EXPECT_EQ (chosen[0].kind, c.kind);
        EXPECT_EQ (chosen[0].path, c.path);
        EXPECT_EQ (chosen[0].pluginNumber, c.number);
        // Here options still refers to the picker's own list, so it must be read before the
        // messages pumped on the next line let the picker be deleted.
        EXPECT_EQ (chosen[0].builtInId, c.plugIn ? juce::String() : options[(size_t) builtInItem].id);
        EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return picker == nullptr; }, 3000));
    }

    // No selection callback: a choice only closes the popup.
    InstrumentSelectionPopup::show ({grand}, {}, false, nullptr, nullptr,
                                    juce::PopupMenu::Options().withTargetScreenArea ({500, 400, 10, 10}), nullptr, {},
                                    nullptr);
    juce::Component::SafePointer<InstrumentSelectorComponent> picker (openInstrumentPicker());
    ASSERT_NE (picker, nullptr);
    VirodadTest::pumpMessages (50);
    // With a null callback the choice has nobody to report to; the picker must still go away.
    picker->itemChosen (0);
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return picker == nullptr; }, 3000));
}
