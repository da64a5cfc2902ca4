/*
 * Shows preset files in a preview panel and checks its texts, its device chips and its play
 * button. Each test writes its JSON to a temporary folder, hands the file to showPreset and reads
 * the labels and chips. Where chips are placed is checked after painting into an image, and button
 * clicks need the message loop run before their effect shows. The last test compares a whole
 * rendering with a stored image.
 */
#include "browser/TrackPresetPreviewPanel.h"

#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <set>

using Virodad::Browser::TrackPresetPreviewPanel;

namespace
{
// A preset file in a temporary folder, removed with the fixture.
struct PresetFile
{
    // The body can use folder because members are initialised before it runs. The destructor
    // deletes that folder, so a copy would remove the file under the original.
    explicit PresetFile (const juce::String& text, const juce::String& name = "Preset.json")
    {
        folder.createDirectory();
        file = folder.getChildFile (name);
        file.replaceWithText (text);
    }
    ~PresetFile() { folder.deleteRecursively(); }
    juce::File folder = juce::File::createTempFile ("tpp");
    juce::File file;
};

// The preset's own name "Lead" differs from the track's "Hot Lead" to show which one the title
// uses. The last effect has only a path, so its chip must be named after the file, "Space Verb".
const char* const chainPreset = R"({"format":"virodad-track-preset","name":"Lead",
  "meta":{"description":"Bright lead.","tags":["lead","bright"]},
  "track":{"name":"Hot Lead","type":"audio","internalInstrumentId":"synth","instrumentName":"Synth",
    "midiEffects":[{"name":"Arp"}],
    "effects":[{"isInternal":true,"internalPluginId":"delay","name":"Delay"},
               {"pluginPath":"/p/Space Verb.vst3"}]}})";

// Both parts are pasted in raw: meta must end with its own comma and trackExtra must start with
// one, or the JSON does not parse.
juce::String presetWith (const juce::String& meta, const juce::String& trackExtra = {})
{
    return R"({"format":"virodad-track-preset",)" + meta + R"("track":{"internalInstrumentId":"sub")" + trackExtra
           + "}}";
}

// triggerClick only posts a message, so a click has no effect until the loop has run.
void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (10); }
} // namespace

TEST (TrackPresetPreviewPanel, ShowsNameTypeChainAndTheFilesMeta)
{
    PresetFile preset (chainPreset);
    TrackPresetPreviewPanel panel;
    panel.setSize (300, 120);
    panel.showPreset (preset.file);
    EXPECT_EQ (panel.titleLabel.getText(), "Hot Lead") << "the track's name, not the file's";
    EXPECT_EQ (panel.subtitleLabel.getText(), "Audio Track");
    // Description and tags share one label: the tags are joined by commas and set off by a bar.
    EXPECT_EQ (panel.descriptionLabel.getText(), "Bright lead.  |  lead, bright");
    std::vector<std::pair<juce::String, juce::String>> chips;
    for (const auto& c : panel.getChips())
        chips.emplace_back (c.kind, c.name);
    EXPECT_EQ (chips, (std::vector<std::pair<juce::String, juce::String>>{
                          {"inst", "Synth"}, {"midi-fx", "Arp"}, {"int-fx", "Delay"}, {"fx", "Space Verb"}}));
    EXPECT_EQ (panel.getCurrentFile(), preset.file);

    // Not a track preset: everything goes, the file too.
    PresetFile other (R"({"format":"something-else"})");
    // Goes to the same panel, so the check is that the earlier preset's content is removed, not
    // just that nothing is added.
    panel.showPreset (other.file);
    EXPECT_TRUE (panel.titleLabel.getText().isEmpty());
    EXPECT_TRUE (panel.getChips().isEmpty());
    EXPECT_EQ (panel.getCurrentFile(), juce::File());
}

TEST (TrackPresetPreviewPanel, DefaultsAndTheDescriptionRow)
{
    struct Case
    {
        const char* meta;
        const char* description;
    } cases[] = {
        {"", ""},
        {R"("meta":{},)", ""},
        {R"("meta":{"tags":["warm","sub"]},)", "warm, sub"},
        {R"("meta":{"description":"Round.","tags":[]},)", "Round."},
        {R"("meta":{"description":"Round.","tags":["a"]},)", "Round.  |  a"},
    };
    for (const auto& c : cases)
    {
        // The track in this text has no name or type, which brings out both defaults: the title
        // comes from the file name without its extension.
        PresetFile preset (presetWith (c.meta), "Deep Sub.json");
        TrackPresetPreviewPanel panel;
        panel.setSize (300, 120);
        panel.showPreset (preset.file);
        EXPECT_EQ (panel.titleLabel.getText(), "Deep Sub") << "the file's name without a track name";
        EXPECT_EQ (panel.subtitleLabel.getText(), "Instrument Track") << "no type: instrument";
        EXPECT_EQ (panel.descriptionLabel.getText(), c.description) << c.meta;
        // An empty description takes no room.
        EXPECT_EQ (panel.descriptionLabel.isVisible(), juce::String (c.description).isNotEmpty()) << c.meta;
    }
}

TEST (TrackPresetPreviewPanel, ALongChainWrapsAndStopsAtTheLastRowThatFits)
{
    // Twelve named effects plus the instrument from presetWith make 13 chips, more than two rows
    // of 200 pixels can take.
    juce::String effects = R"(,"effects":[)";
    for (int i = 0; i < 12; ++i)
        effects << (i > 0 ? "," : "") << R"({"isInternal":true,"name":"Effect )" << i << R"("})";
    effects << "]";
    PresetFile preset (presetWith ("", effects));
    TrackPresetPreviewPanel panel;
    panel.setSize (220, 100); // inner 200 x 92: chips from y 4 + 18 + 14 + 2 = 38, room for rows at 38 and 62
    panel.showPreset (preset.file);
    ASSERT_EQ (panel.getChips().size(), 13);
    juce::Image image (juce::Image::ARGB, 220, 100, true);
    {
        // The block ends the Graphics object, which finishes the drawing before pixels are read
        // from the image.
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
    }
    const auto& drawn = panel.getDrawnChipBounds();
    ASSERT_GT (drawn.size(), 2);
    EXPECT_LT (drawn.size(), 13) << "the rest of the chain does not fit";
    std::set<int> rows;
    for (const auto& r : drawn)
    {
        rows.insert (r.getY());
        EXPECT_GE (r.getX(), 10);
        EXPECT_LE (r.getRight(), 210);
        EXPECT_LE (r.getBottom(), 96);
    }
    // Rows are 24 apart, so a third would start at 86 and run past the bottom edge at 96.
    EXPECT_EQ (rows, (std::set<int>{38, 62}));
    EXPECT_EQ (drawn.getFirst().getX(), 10);
    // The instrument chip's fill is its colour at 0.35 over the panel.
    const auto fill = image.getPixelAt (drawn[0].getX() + 3, drawn[0].getCentreY());
    // Only the tint is compared, blue over red, so the test does not depend on the exact blended
    // colour.
    EXPECT_GT (fill.getBlue(), fill.getRed());
}

// Only a further row is checked against the area's bottom: a strip too low
// for one row still shows the first row's chips, and nothing below it.
TEST (TrackPresetPreviewPanel, TheFirstRowOfChipsShowsInALowStrip)
{
    PresetFile preset (chainPreset);
    TrackPresetPreviewPanel panel;
    // The width lets the four chips share one row, so a missing chip could only be due to the
    // height. The area ends at 4 + 42 = 46, just 8 below the row's top at 38.
    panel.setSize (600, 50); // inner 580 x 42: no room for chips below the title and type rows and above the description
    panel.showPreset (preset.file);
    juce::Image image (juce::Image::ARGB, 600, 50, true);
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
    }
    const auto& drawn = panel.getDrawnChipBounds();
    ASSERT_EQ (drawn.size(), panel.getChips().size()) << "the first row is drawn whatever the height";
    for (const auto& r : drawn)
        EXPECT_EQ (r.getY(), 4 + 18 + 14 + 2);
}

TEST (TrackPresetPreviewPanel, TheButtonAsksForAnExistingFileAndStopsAtOnce)
{
    PresetFile preset (chainPreset);
    TrackPresetPreviewPanel panel;
    std::vector<juce::File> asked;
    int stops = 0;
    panel.onPreviewRequested = [&] (const juce::File& f) { asked.push_back (f); };
    panel.previewButton.triggerClick();
    pump();
    EXPECT_TRUE (asked.empty()) << "nothing shown";
    panel.showPreset (preset.file);
    EXPECT_EQ (panel.previewButton.getTooltip(), "Preview preset audio");
    panel.previewButton.triggerClick();
    pump();
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0], preset.file);
    // A click on play only passes the file to the callback. The playing state changes when
    // setPlaying is called from outside, whereas a click on stop resets it at once.
    EXPECT_FALSE (panel.isPlaying()) << "the controller says when it plays";

    panel.setPlaying (true);
    EXPECT_EQ (panel.previewButton.getTooltip(), "Stop preview");
    panel.previewButton.triggerClick(); // no stop callback: back to play all the same
    pump();
    EXPECT_FALSE (panel.isPlaying());
    panel.onStopPreview = [&] { ++stops; };
    panel.setPlaying (true);
    panel.previewButton.triggerClick();
    pump();
    EXPECT_EQ (stops, 1);
    EXPECT_FALSE (panel.isPlaying());
    // Still the one request from the play click: neither of the two stop clicks added another.
    EXPECT_EQ (asked.size(), 1u) << "a stop click asks for no audition";

    // Clearing while playing must also reset the button, or it would offer to stop a preview that
    // is no longer shown.
    panel.setPlaying (true);
    panel.clear();
    EXPECT_FALSE (panel.isPlaying());
    EXPECT_EQ (panel.previewButton.getTooltip(), "Preview preset audio");
}

TEST (TrackPresetPreviewPanel, GoldenImage)
{
    // The palette is shared, so colours changed by another test would otherwise alter the picture.
    ThemePalette::resetToDefaultsForTesting();
    PresetFile preset (chainPreset);
    TrackPresetPreviewPanel panel;
    // The play image is filled white and the stop image stays transparent, so drawing the wrong
    // one changes the result.
    juce::Image play (juce::Image::ARGB, 16, 16, true), stop (juce::Image::ARGB, 16, 16, true);
    juce::Graphics (play).fillAll (juce::Colours::white);
    panel.setButtonImages (play, stop);
    panel.setSize (260, 120);
    panel.showPreset (preset.file);
    juce::Image image (juce::Image::ARGB, 260, 120, true);
    {
        juce::Graphics g (image);
        // The panel is painted without a parent, so the backdrop is filled in first.
        g.fillAll (ThemePalette::instance().browser.background);
        panel.paintEntireComponent (g, false);
    }
    EXPECT_EQ (image.getPixelAt (100, 0), juce::Colour (0xff3a3a3a)) << "the top line";
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/browser/golden/trackPresetPreview.png")));
}
