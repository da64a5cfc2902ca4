// Every dialog and preferences page drawn as it is shown, with goldens for the
// preferences window, the add-track dialog in both modes and the update
// dialog. VIRODAD_SCREENSHOT_DIR=<folder> also writes every picture there.

#include "dialogs/AddTrackDialog.h"
#include "dialogs/FeedbackDialog.h"
#include "dialogs/NewsDialog.h"
#include "dialogs/SupportDialog.h"
#include "dialogs/MarkdownDocumentDialog.h"
#include "dialogs/MidiSettingsDialog.h"
#include "dialogs/WelcomeDialog.h"
#include "dialogs/UpdateDialog.h"
#include "dialogs/preferences/PreferencesDialog.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "theme/ThemeFileWatcher.h"
#include "theme/ThemePalette.h"
#include "widgets/LicenseAgreementDialog.h"
#include "widgets/NewsHeadlineButton.h"

#include <gtest/gtest.h>

namespace
{
// Goldens are read from the source tree, so the result does not depend on the working directory.
juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/dialogs/golden");
}

// The dialog background is a gradient over the window: near the palette colour.
bool near (juce::Colour a, juce::Colour b)
{
    // Each channel may differ by up to 15 and alpha is ignored: 0x20 against 0x2f passes, 0x20
    // against 0x30 does not. The channel values widen to int before the subtraction, so a negative
    // difference is handled by abs.
    return std::abs (a.getRed() - b.getRed()) < 16 && std::abs (a.getGreen() - b.getGreen()) < 16
           && std::abs (a.getBlue() - b.getBlue()) < 16;
}

// Paints the component and its children into an image, with no desktop window needed. The scale is
// 1, so pixel positions in the tests are component coordinates. The file is written only when the
// environment variable is set and not empty; the returned image is the same either way.
juce::Image picture (juce::Component& c, const juce::String& name)
{
    // Gives queued updates a chance to run, so the picture shows the settled state.
    VirodadTest::pumpMessages (20);
    auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        const auto file = juce::File (dir).getChildFile (name + ".png");
        file.getParentDirectory().createDirectory();
        // juce::FileOutputStream appends to an existing file, so without this a second run would
        // put its PNG after the old bytes and viewers would still show the old picture.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    return image;
}

// Fixed values for the preferences pages, so that the pictures do not follow the settings or the
// audio device of the machine running the tests.
Virodad::PreferenceSettings sampleSettings()
{
    Virodad::PreferenceSettings s;
    s.remoteEnabled = true;
    s.remotePassword = "a-long-password";
    // Returns the same three colours whatever theme name is asked for, so this answer needs no
    // theme file.
    s.themeColoursProvider = [] (const juce::String&)
    { return std::vector<juce::Colour>{juce::Colour (0xff2696ce), juce::Colour (0xff553ac0), juce::Colour (0xffc910a5)}; };
    s.deviceSampleRateProvider = [] { return 48000.0; };
    return s;
}

// Builds the same dialog on each call, so that the manual and the preset picture start from equal
// data and neither sees changes made to the other.
std::unique_ptr<AddTrackDialog> addTrackDialog()
{
    std::vector<juce::Colour> palette;
    // Twelve hues spread evenly round the colour wheel at one saturation and brightness; entry 3,
    // for example, has hue 0.25.
    for (int i = 0; i < 12; ++i)
        palette.push_back (juce::Colour::fromHSV ((float) i / 12.0f, 0.6f, 0.8f, 1.0f));
    // The preset's file is the running test program, a file that is sure to exist on any machine.
    std::vector<AddTrackDialog::PresetEntry> presets{
        {"Warm Pad", "Synths", "A soft pad for evenings", "instrument", {"ambient", "pad"},
         juce::File::getSpecialLocation (juce::File::currentExecutableFile)}};
    return std::make_unique<AddTrackDialog> (palette, 3,
                                             std::vector<OutputSelectorList::Option>{{0, "Master", true},
                                                                                     {7, "Drum Bus", false},
                                                                                     {-1000000, "Out 1/2", false}},
                                             std::vector<AddTrackDialog::InputOption>{{0, "Mic"}, {1, "Line"}}, nullptr,
                                             std::move (presets));
}

TEST (DialogPictures, EveryPreferencesPageIsDrawnInThemeColours)
{
    // The palette is one shared instance, so each test resets it first; colours left by an earlier
    // test would break the goldens and the colour checks.
    ThemePalette::resetToDefaultsForTesting();
    // Declared before the dialog that is given it, so it is destroyed after the dialog.
    ThemeFileWatcher watcher;
    PreferencesDialog dialog (watcher, sampleSettings());
    // Page ids as selectPage takes them. Each also names its picture, so "theme" is saved as
    // preferences_theme.png.
    const char* pages[]{"sampleRecording", "midiRecording", "audioEngine", "theme", "fonts", "display",
                        "focusDimming", "noteNaming", "titleBar", "pluginWindows", "knobs", "backupInterval",
                        "projectProjectsFolder", "language", "browserAutoPreview", "arrangementInteraction",
                        "pianoRollInteraction", "pianoRollDisplay", "remoteBrowserUi", "updateSettings",
                        "keyboardPiano"};
    const auto background = ThemePalette::instance().dialog.background;
    for (const auto* page : pages)
    {
        dialog.selectPage (page);
        const auto image = picture (dialog, juce::String ("preferences_") + page);
        // The margin left of the tree is the dialog background.
        EXPECT_TRUE (near (image.getPixelAt (4, 280), background)) << page;
        // Row fills are the dialog's row colour.
        const auto row = dialog.getPanel().getBounds().getTopLeft() + juce::Point<int> (2, 2);
        // Compared exactly, unlike the margin, because the row fill is a flat colour. The point
        // lies two pixels inside the panel's top left corner and is read again for each page,
        // after the page was selected.
        EXPECT_EQ (image.getPixelAt (row.x, row.y).getARGB(), ThemePalette::instance().dialog.rowEven.getARGB()) << page;
    }
    // The loop ends on the last page in the list, so the page shown in the golden has to be
    // selected again.
    dialog.selectPage ("sampleRecording");
    EXPECT_TRUE (VirodadTest::matchesGolden (picture (dialog, "golden_preferences"),
                                             goldenFolder().getChildFile ("preferences.png")));
}

TEST (DialogPictures, AddTrackInBothModesAndTheUpdateDialog)
{
    ThemePalette::resetToDefaultsForTesting();
    auto manual = addTrackDialog();
    // Taken before any tile is picked, so the golden shows the dialog in its starting mode with
    // its starting type.
    const auto manualImage = picture (*manual, "add_track_manual");
    // The current type's tile carries the light bar along its top.
    EXPECT_EQ (manualImage.getPixelAt (50, 0).getARGB(), 0xffddddddu);
    EXPECT_TRUE (VirodadTest::matchesGolden (manualImage, goldenFolder().getChildFile ("add_track_manual.png")));
    // This picture has no golden. The step checks only that the dialog can be drawn after another
    // tile is picked, and supplies a file when a screenshot folder is set.
    manual->pickTile (1);
    picture (*manual, "add_track_audio");

    // A second dialog, so the tile picked above cannot affect the preset golden.
    auto preset = addTrackDialog();
    preset->setMode (1);
    EXPECT_TRUE (VirodadTest::matchesGolden (picture (*preset, "add_track_preset"),
                                             goldenFolder().getChildFile ("add_track_preset.png")));

    // Filled in by hand, so no update request is made. The latest version is above the current
    // one, and the notes hold a line break, so the golden covers notes of more than one line.
    SoftwareUpdateChecker::UpdateInfo info;
    info.success = info.updateAvailable = true;
    info.currentVersion = "1.4.0";
    info.latestVersion = "1.5.0";
    info.releaseName = "Virodad 1.5";
    info.releaseDate = "2026-12-01T10:00:00Z";
    info.releaseNotes = "Faster project loads.\nA new reverb.";
    info.releasePageUrl = "https://example.invalid/releases/1.5";
    info.downloadUrl = "https://example.invalid/Virodad-1.5.tar.gz";
    UpdateDialogContent update (info);
    const auto updateImage = picture (update, "update_dialog");
    EXPECT_TRUE (near (updateImage.getPixelAt (2, 2), ThemePalette::instance().dialog.background));
    EXPECT_TRUE (VirodadTest::matchesGolden (updateImage, goldenFolder().getChildFile ("update_dialog.png")));
}
TEST (DialogPictures, WelcomeDocumentsAndMidiSettings)
{
    ThemePalette::resetToDefaultsForTesting();
    Virodad::WelcomeDialogContent::QuickSettings q;
    q.getColourThemeColours = [] (const juce::String&)
    { return std::vector<juce::Colour>{juce::Colour (0xff2696ce), juce::Colour (0xff553ac0), juce::Colour (0xffc910a5)}; };
    Virodad::WelcomeDialogContent welcome ("Virodad first-time Setup", std::move (q));
    const auto welcomeImage = picture (welcome, "welcome");
    // The strip's first band is the theme's first colour.
    const auto strip = welcome.strip().getBounds();
    // Four pixels in from the strip's left edge at mid height falls within the first of the three
    // bands. The expected value is the first colour the provider above returns.
    EXPECT_EQ (welcomeImage.getPixelAt (strip.getX() + 4, strip.getCentreY()).getARGB(), 0xff2696ceu);
    EXPECT_TRUE (VirodadTest::matchesGolden (welcomeImage, goldenFolder().getChildFile ("welcome.png")));

    // The text holds a heading, bold, code, both bullet signs, a web link, a file link and a
    // table, so one drawing passes through all of them.
    Virodad::MarkdownDocumentDialogContent about (
        "Virodad", "Version 1.0",
        "# About Virodad\n\nA **digital audio workstation** with `built-in` instruments.\n\n- one\n* two\n\n"
        "See [the site](https://example.org) or [a file](notes.md).\n\n| Key | Does |\n|---|---|\n| F1 | Help |\n");
    picture (about, "document_about");

    // Made-up devices are passed in, so the picture does not depend on what is plugged into the
    // machine.
    MidiSettingsDialog::Devices ins, outs;
    ins.add (juce::MidiDeviceInfo ("MPK mini", "usb-vid_09e8"));
    ins.add (juce::MidiDeviceInfo ("Keys", "k"));
    outs.add (juce::MidiDeviceInfo ("Synth", "s"));
    MidiSettingsDialog midi ({}, {}, {{"akai", "Akai MPK", {"mpk"}, {}}}, false, {}, false, ins, outs);
    picture (midi, "midi_settings");
}
TEST (DialogPictures, FeedbackAndNews)
{
    ThemePalette::resetToDefaultsForTesting();
    FeedbackDialogContent feedback;
    // Writing the field by itself notifies nothing, so onChange has to be called after it.
    feedback.stars().rating = 4;
    feedback.stars().onChange(); // as a click does: Send is enabled
    picture (feedback, "feedback");

    NewsDialogContent news ("stable", false);
    // One date is all digits and the other a plain word, and both bodies hold markup, so both
    // kinds of input reach the drawing code.
    news.showItems ({{"Virodad 1.5 is out", "Faster loads, a new **reverb** and [notes](https://example.org).",
                      "1764583200", {}, {}},
                     {"Tips", "- Hold Shift for fine drags\n- Double-click a clip to open it", "soon", {}, {}}});
    picture (news, "news");
}

TEST (DialogPictures, SupportAndLicenceAgreement)
{
    ThemePalette::resetToDefaultsForTesting();
    const auto& colours = ThemePalette::instance().dialog;
    // The content is built and drawn by itself, without a window around it.
    auto support = Virodad::SupportDialog::makeContent();
    const auto supportImage = picture (*support, "golden_support");
    EXPECT_TRUE (near (supportImage.getPixelAt (4, 4), colours.background));
    EXPECT_TRUE (VirodadTest::matchesGolden (supportImage, goldenFolder().getChildFile ("support.png")));

    auto licence = Virodad::LicenseAgreementDialog::makeContent();
    const auto licenceImage = picture (*licence, "golden_license_agreement");
    EXPECT_TRUE (near (licenceImage.getPixelAt (4, 4), colours.background));
    EXPECT_TRUE (VirodadTest::matchesGolden (licenceImage, goldenFolder().getChildFile ("license_agreement.png")));
}

// The three states are loading, a headline set, and neither; the last button is left as
// constructed and falls back to "Latest News".
TEST (DialogPictures, NewsHeadlineInItsThreeStates)
{
    ThemePalette::resetToDefaultsForTesting();
    juce::Component row;
    // Three slots of 170 pixels. Each button is 160 wide, which leaves a gap of 10 after it.
    row.setSize (3 * 170, 24);
    NewsHeadlineButton loading, headline, none;
    loading.setLoading (true);
    headline.headline = "Virodad 1.5 is out with a new reverb and faster loads";
    for (auto* b : {&loading, &headline, &none})
    {
        // The child count is the number of buttons added so far, which gives x = 0, 170 and 340.
        // The bounds must be set before the button is added; the other way round, the last one
        // would start at 510, outside the row.
        b->setBounds (row.getChildren().size() * 170, 0, 160, 24);
        row.addAndMakeVisible (b);
    }
    EXPECT_EQ (loading.displayedText(), "Loading...");
    EXPECT_EQ (none.displayedText(), "Latest News");
    const auto image = picture (row, "golden_news_headline");
    // The point lies in the first button, the loading one, at mid width and close to its top edge.
    EXPECT_TRUE (near (image.getPixelAt (80, 3), ThemePalette::instance().accent.primary));
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("news_headline.png")));
}
} // namespace
