/*
 * Builds option lists from built-in effects and plugin summaries, hands them to the picker, and
 * reads back the rows it would show. Options keep their build order and item indices refer to that
 * order, while entries are the visible rows, with headings, after search, type filter and sorting.
 * The sort preference is static and shared by the pickers, so tests that check row order pin it
 * first. The last two tests open a real call-out and compare a painted image.
 */
#include "widgets/EffectSelectorComponent.h"
#include "widgets/MidiEffectPicker.h"

#include "DialogTestWindows.h"
#include "theme/ThemePalette.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using Option = EffectSelectorComponent::Option;
using Selection = EffectSelectorComponent::Selection;

// Zed comes before Alpha on purpose: grouped mode keeps this order and alphabetical mode swaps it,
// so the two can be told apart. The differing file extensions give the type filter two formats to
// work with.
std::vector<Virodad::PluginCatalogueSummary> plugins()
{
    return {{"Zed Arp", "/plugins/ZedArp.vst3", "MidiEffect", {"Up Down", "Chords"}, 7},
            {"Alpha Chord", "/plugins/Alpha.clap", "MidiEffect", {}, 3}};
}

const std::vector<std::pair<juce::String, juce::String>> builtIns {{"midi_pitch", "Pitch"}, {"midi_random", "Random"}};

// Sets the shared sort order for one scope and restores the earlier value on exit, also when an
// assertion returns early. Instances can be nested, since they are destroyed in reverse order.
struct SortPreference
{
    explicit SortPreference (bool alphabetical) : was (SelectorComponentBase::isSortAlphabetical())
    {
        SelectorComponentBase::setSortAlphabetical (alphabetical);
    }
    ~SortPreference() { SelectorComponentBase::setSortAlphabetical (was); }
    bool was;
};

std::vector<juce::String> labels (const EffectSelectorComponent& picker)
{
    std::vector<juce::String> out;
    // Kind 0 is a heading row; the "# " mark keeps headings distinct from items in the expected
    // lists.
    for (const auto& e : picker.getEntries())
        out.push_back ((e.kind == 0 ? "# " : "") + e.label);
    return out;
}

TEST (MidiEffectOptions, BuiltInsFirstThenPluginsWithTheirStarKeys)
{
    // Star keys are built from the type id for a built-in, and from path and name together for a
    // plugin. The set given here names the second built-in and the second plugin, so options 1 and
    // 3 come out starred.
    const auto options = Virodad::buildMidiEffectOptions (
        builtIns, plugins(), {"star:midi-effect:internal-midi-effect:midi_random", "star:midi-effect:/plugins/Alpha.clap:Alpha Chord"});
    ASSERT_EQ (options.size(), 4u);
    EXPECT_EQ (options[0].kind, 1);
    EXPECT_EQ (options[0].typeId, "midi_pitch");
    EXPECT_EQ (options[0].starKey, "star:midi-effect:internal-midi-effect:midi_pitch");
    EXPECT_FALSE (options[0].starred);
    EXPECT_TRUE (options[1].starred);
    EXPECT_EQ (options[2].kind, 2);
    EXPECT_EQ (options[2].name, "Zed Arp");
    EXPECT_EQ (options[2].pluginUid, 7);
    EXPECT_EQ (options[2].keywords, juce::StringArray ({"Up Down", "Chords"}));
    EXPECT_EQ (options[2].starKey, "star:midi-effect:/plugins/ZedArp.vst3:Zed Arp");
    EXPECT_FALSE (options[2].starred);
    EXPECT_TRUE (options[3].starred);

    const auto section = Virodad::midiEffectSectionLabels();
    EXPECT_EQ (section.builtIn, "MIDI EFFECTS");
    EXPECT_EQ (section.plugins, "PLUGIN MIDI EFFECTS");

    // With no built-ins and no plugins there is nothing to choose, so no picker is created.
    EXPECT_EQ (Virodad::showMidiEffectPicker ({}, {}, {}, false, nullptr, nullptr, {}, nullptr, {}, nullptr), nullptr);
}

TEST (EffectSelector, SectionsSearchOnKeywordsStarsAndTheAToZList)
{
    SortPreference grouped (false);
    std::vector<juce::String> starred;
    EffectSelectorComponent picker (Virodad::buildMidiEffectOptions (builtIns, plugins(), {}), false, nullptr, nullptr,
                                    [&] (const juce::String& key) { starred.push_back (key); }, {}, nullptr,
                                    Virodad::midiEffectSectionLabels());
    EXPECT_EQ (labels (picker), (std::vector<juce::String>{"# MIDI EFFECTS", "Pitch", "Random", "# PLUGIN MIDI EFFECTS",
                                                           "Zed Arp", "Alpha Chord"}));
    // Indices count options and skip headings: 0 is the built-in Pitch, 2 is the plugin Zed Arp.
    EXPECT_TRUE (picker.isItemEmphasised (0));
    EXPECT_FALSE (picker.isItemEmphasised (2));

    picker.setSearchText ("chords"); // a preset name of Zed Arp
    picker.rebuildEntries();
    // The match is on a keyword, not the label. A section left without matches loses its heading
    // too.
    EXPECT_EQ (labels (picker), (std::vector<juce::String>{"# PLUGIN MIDI EFFECTS", "Zed Arp"}));

    picker.setSearchText ("");
    // Index 3 is Alpha Chord, the last of four options, so 4 and -1 fall outside. The star check
    // works on options, so it needs no rebuild after the search is cleared.
    ASSERT_TRUE (picker.canStarItem (3));
    EXPECT_FALSE (picker.canStarItem (4));
    EXPECT_FALSE (picker.canStarItem (-1));
    picker.toggleItemStar (3);
    EXPECT_EQ (starred, (std::vector<juce::String>{"star:midi-effect:/plugins/Alpha.clap:Alpha Chord"}));
    // Toggling reports the key to the callback and also updates the picker's own copy, so the star
    // shows without rebuilding the options.
    EXPECT_TRUE (picker.isItemStarred (3));

    SortPreference alphabetical (true);
    picker.rebuildEntries();
    // Alphabetical mode drops the headings and mixes built-ins with plugins.
    EXPECT_EQ (labels (picker), (std::vector<juce::String>{"Alpha Chord", "Pitch", "Random", "Zed Arp"}));
    picker.setSearchText ("nothing like it");
    picker.rebuildEntries();
    // The message is a kind 0 row like a heading, not an option.
    EXPECT_EQ (labels (picker), (std::vector<juce::String>{"# (no matches)"}));

    // Without a star callback nothing can be starred.
    EffectSelectorComponent plain (Virodad::buildMidiEffectOptions (builtIns, {}, {}), false, nullptr, nullptr, nullptr,
                                   {}, nullptr, Virodad::midiEffectSectionLabels());
    EXPECT_FALSE (plain.canStarItem (0));
    EXPECT_FALSE (plain.hasFilterRow()) << "one type only: no chips";
}

TEST (EffectSelector, TypeChipsHideAFormatAndReportTheHiddenText)
{
    SortPreference grouped (false);
    juce::String hidden;
    EffectSelectorComponent picker (Virodad::buildMidiEffectOptions (builtIns, plugins(), {}), false, nullptr, nullptr,
                                    nullptr, "CLAP", [&] (const juce::String& text) { hidden = text; },
                                    Virodad::midiEffectSectionLabels());
    EXPECT_TRUE (picker.hasFilterRow());
    // The text "CLAP" passed to the constructor is the hidden format, so Alpha Chord is missing
    // from the start.
    EXPECT_EQ (labels (picker), (std::vector<juce::String>{"# MIDI EFFECTS", "Pitch", "Random", "# PLUGIN MIDI EFFECTS",
                                                           "Zed Arp"}));
    auto& chips = picker.getTypeFilter();
    const int vst3 = chips.getTypes().indexOf ("VST3");
    ASSERT_GE (vst3, 0);
    // Gives the chips a known area, so that the chip has a centre to press.
    chips.setBounds (0, 0, 300, 20);
    const auto centre = chips.chipBounds (vst3).getCentre();
    chips.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre.toFloat(), {}, 1.0f,
                                       0.0f, 0.0f, 0.0f, 0.0f, &chips, &chips, juce::Time::getCurrentTime(),
                                       centre.toFloat(), juce::Time::getCurrentTime(), 1, false));
    // The report carries the full set of hidden formats, not just the one that was pressed. With
    // both formats hidden the plugin heading goes as well, while built-ins are unaffected.
    EXPECT_TRUE (hidden.contains ("VST3") && hidden.contains ("CLAP")) << hidden;
    EXPECT_EQ (labels (picker), (std::vector<juce::String>{"# MIDI EFFECTS", "Pitch", "Random"}));
}

TEST (EffectSelector, AChoiceFiresOnceAndClosesTheCallOut)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    SortPreference grouped (false);
    std::vector<Selection> chosen;
    auto* picker = Virodad::showMidiEffectPicker (
        builtIns, plugins(), {}, false, nullptr, [&] (const Selection& s) { chosen.push_back (s); }, {400, 300, 40, 20},
        nullptr, {}, nullptr);
    ASSERT_NE (picker, nullptr);
    // Turns null when the picker is deleted, which lets the end of the test watch for the closing
    // without touching a dangling pointer.
    juce::Component::SafePointer<juce::Component> alive (picker);
    auto* box = picker->findParentComponentOfClass<juce::CallOutBox>();
    ASSERT_NE (box, nullptr);
    // Gives the new window 100 ms of messages to appear and paint before the screenshot.
    VirodadTest::pumpMessages (100);
    DialogTest::saveScreenshot (*box, "midi-effect-picker");

    picker->selectItem (99); // outside the options: nothing
    picker->selectItem (-1);
    EXPECT_TRUE (chosen.empty());
    picker->selectItem (2);
    picker->selectItem (0); // the callback was taken by the first choice
    ASSERT_EQ (chosen.size(), 1u);
    EXPECT_EQ (chosen[0].kind, 2);
    EXPECT_EQ (chosen[0].name, "Zed Arp");
    EXPECT_EQ (chosen[0].pluginPath, "/plugins/ZedArp.vst3");
    EXPECT_EQ (chosen[0].pluginUid, 7);
    // The call-out closes through the message loop, so deletion is awaited for up to 3000 ms.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return alive == nullptr; }, 3000));
}
} // namespace

TEST (EffectSelector, GoldenImageAtItsDefaultSize)
{
    // Other tests may have changed the shared palette, and the golden image is valid only for the
    // default colours and the grouped order.
    ThemePalette::resetToDefaultsForTesting();
    SortPreference grouped (false);
    // The star callback does nothing, but it has to be present: without one the items cannot be
    // starred.
    EffectSelectorComponent picker (
        Virodad::buildMidiEffectOptions (builtIns, plugins(), {"star:midi-effect:internal-midi-effect:midi_random"}),
        false, nullptr, nullptr, [] (const juce::String&) {}, {}, nullptr, Virodad::midiEffectSectionLabels());
    juce::Image image (juce::Image::ARGB, picker.getWidth(), picker.getHeight(), true);
    {
        // The inner scope ends the drawing context before the image is compared.
        juce::Graphics g (image);
        picker.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/widgets/golden/effectPicker.png")));
}
