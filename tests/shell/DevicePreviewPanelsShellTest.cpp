// The browser's device preview panels in the running window: the instrument
// panel's button shows the program's transport pictures, and the fixed
// kind texts stay as they are under an installed translation (only the
// description is translated).

#include "browser/BrowserPanel.h"
#include "browser/DeviceDescriptions.h"
#include "shell/ProjectWindowFixture.h"
#include "theme/ResourceImages.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* previewsProject = R"({
  "version": 1, "projectTitle": "Previews", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 5, "nextTrackId": 40,
  "tracks": [{"trackId": 39, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// Compares every third pixel in both directions, so a 24 by 24 picture is judged by 64 pixels. A
// difference lying only in skipped pixels goes unnoticed, which is enough to tell two distinct
// icons apart.
bool samePreviewPicture (const juce::Image& a, const juce::Image& b)
{
    // Two missing pictures do not count as the same, so a button without an image cannot pass.
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); y += 3)
        for (int x = 0; x < a.getWidth(); x += 3)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Installs a translation for the length of a scope. The mappings are global to the process, so the
// destructor has to clear them even when an assertion leaves the test early, or later tests would
// see translated text.
struct ScopedPreviewTranslation
{
    // JUCE takes ownership of the new object and deletes it when the mappings are replaced; false
    // keeps the keys case sensitive.
    explicit ScopedPreviewTranslation (const juce::String& text) { juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (text, false)); }
    ~ScopedPreviewTranslation() { juce::LocalisedStrings::setCurrentMappings (nullptr); }
};

class DevicePreviewPanelsShell : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (DevicePreviewPanelsShell, TheInstrumentButtonShowsThePlayAndStopPictures)
{
    ASSERT_TRUE (openWindow (previewsProject));
    auto& panel = shell->getBrowserPanel().getInstrumentPreview();
    const auto play = Virodad::loadResourceImage ("play.png");
    const auto stop = Virodad::loadResourceImage ("stop.png");
    ASSERT_TRUE (play.isValid() && stop.isValid());
    EXPECT_TRUE (samePreviewPicture (panel.previewButton.getNormalImage(), play)) << "not play.png";
    // The state is set directly, so the picture is checked without any sound having to play; going
    // back to false shows that the change works both ways.
    panel.setPreviewPlaying (true);
    EXPECT_TRUE (samePreviewPicture (panel.previewButton.getNormalImage(), stop)) << "not stop.png";
    panel.setPreviewPlaying (false);
    EXPECT_TRUE (samePreviewPicture (panel.previewButton.getNormalImage(), play));
    shell->getBrowserPanel().showInstrumentPreview ("Sub", "internal-instrument:sub", {"Synth", "Bass"}, 3);
    // A panel that has not been laid out has no area to draw, so the screenshot is skipped.
    if (panel.getWidth() > 0 && panel.getHeight() > 0)
        screenshotOf (panel, "instrument-preview-panel", 2.0f);
}

TEST_F (DevicePreviewPanelsShell, KindTextsAndTooltipsStandAsTheyAreUnderATranslation)
{
    ASSERT_TRUE (openWindow (previewsProject));
    // Read before the translation is installed, because this text becomes the key of the
    // translated entry and must match it exactly.
    const auto description = Virodad::Browser::effectDescription ("delay");
    ASSERT_TRUE (description.isNotEmpty());
    // Only the description's entry is meant to take effect. The others are there to be ignored: a
    // panel that looked up its kind text would show "Effet interne" and fail the checks below.
    ScopedPreviewTranslation translation ("language: Test\n"
                                   "\"" + description + "\" = \"Translated delay\"\n"
                                   "\"Internal Audio Effect\" = \"Effet interne\"\n"
                                   "\"Internal MIDI Effect\" = \"Effet MIDI interne\"\n"
                                   "\"%FORMAT% Effect\" = \"Effet %FORMAT%\"\n"
                                   "\"Internal Instrument\" = \"Instrument interne\"\n"
                                   "\"%FORMAT% Instrument\" = \"Instrument %FORMAT%\"\n"
                                   "\"Preview instrument\" = \"Ecouter\"\n");
    auto& browser = shell->getBrowserPanel();
    browser.showEffectPreview ("Delay", "internal-effect:delay", {}, false);
    // The same panel is refilled by each later showEffectPreview call, so this one reference
    // serves all three effects.
    auto& effect = browser.getEffectPreview();
    EXPECT_EQ (effect.subtitleLabel.getText(), "Internal Audio Effect");
    EXPECT_EQ (effect.descriptionLabel.getText(), "Translated delay") << "the description is translated";
    browser.showEffectPreview ("Arp", "internal-midi-effect:midi_arp", {}, true);
    EXPECT_EQ (effect.subtitleLabel.getText(), "Internal MIDI Effect");
    // A plug-in path in place of an internal id: the format comes out as "CLAP". Had the "%FORMAT%
    // Effect" entry been applied, the label would read "Effet CLAP".
    browser.showEffectPreview ("Comp", "/plugins/Comp.clap", {}, false);
    EXPECT_EQ (effect.subtitleLabel.getText(), "CLAP Effect");

    browser.showInstrumentPreview ("Sub", "internal-instrument:sub", {}, 3);
    auto& instrument = browser.getInstrumentPreview();
    EXPECT_EQ (instrument.subtitleLabel.getText(), "Internal Instrument");
    // The tooltip has an entry in the mappings too, so "Ecouter" here would mean it had been
    // translated.
    EXPECT_EQ (instrument.previewButton.getTooltip(), "Preview instrument");
    browser.showInstrumentPreview ("Keys", "/plugins/Keys.vst3", {}, 4);
    EXPECT_EQ (instrument.subtitleLabel.getText(), "VST3 Instrument");
}
} // namespace
