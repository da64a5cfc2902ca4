/*
 * Works a PresetBar for the device "robot", its PresetBrowser and its save form the way a user
 * would, then checks the list, the files on disk, the log and what reached the device. Preset
 * files are laid out under a temporary home, and the fixture's callbacks record in loaded each
 * state the bar hands over. Button clicks and combo picks arrive through the message loop, so
 * those tests pump between action and check, while savePreset and the first loadSelectedPreset act
 * before they return. Looks are compared with stored golden images. The last two tests open real
 * desktop windows and are skipped when there is no display.
 */
#include "widgets/PresetBar.h"

#include "Common/AppLog.h"
#include "effects/editors/PresetFileReading.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"
#include "theme/ThemePalette.h"
#include "widgets/PresetBrowser.h"
#include "widgets/PresetSavePopup.h"
#include "widgets/ThemedDialogStyles.h"

#include <gtest/gtest.h>

namespace
{
// Built through CharPointer_UTF8 because a juce::String made from a plain char pointer expects
// ASCII, and these bytes lie outside it.
const juce::String star = juce::CharPointer_UTF8 ("\xe2\x98\x85");

juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/widgets/golden");
}

// Members are initialised from top to bottom and depend on it: installed needs home, root needs
// installed, and manager comes after both so that the folders are in place before it exists.
// Destruction runs the other way, so the temporary home goes last.
class PresetBarTest : public ::testing::Test
{
protected:
    VirodadTest::TemporaryHome home;
    juce::File installed = home.folder().getChildFile ("install/presets");
    Virodad::ScopedInstalledPresetsRoot root{installed};
    juce::File logFile = home.folder().getChildFile ("test.log");
    // Read while the fixture is constructed, before SetUp() switches the log, so TearDown() can
    // put back the path that was in force earlier.
    juce::File previousLog = Virodad::AppLog::getLogFile();
    InternalEffectPresetManager manager{"robot"};
    std::vector<juce::String> loaded;
    std::vector<juce::var> modulatorLoads;
    // The state a wired bar saves and compares presets with. Its gain of 0.5 equals the default of
    // put(), so a file written without an explicit gain has the same gain as this state.
    juce::var current = juce::JSON::parse (R"({"presetName":"Now","gain":0.5})");

    void SetUp() override { Virodad::AppLog::setLogFile (logFile); }
    void TearDown() override
    {
        // A failure notice may still be open: close it while the message loop runs, not at exit.
        if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating())
            modal->cancelAllModalComponents();
        // The cancelled dialogs finish through the message loop, so it has to run once more before
        // the fixture's members go.
        pump();
        Virodad::AppLog::setLogFile (previousLog);
    }

    juce::File user (const juce::String& r) const { return getInternalEffectPresetFolder (manager).getChildFile (r); }
    juce::File factory (const juce::String& r) const
    {
        return installed.getChildFile ("internal-robot/Factory").getChildFile (r);
    }
    // The bar lists a preset by its file name, while the name given here is the presetName inside
    // the file, which ends up in loaded. Tests give the two different values to tell which file
    // was read. The name is pasted into the JSON unescaped, so it must not contain quotes or
    // backslashes.
    static void put (const juce::File& f, const juce::String& name, double gain = 0.5)
    {
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("{\"presetName\":\"" + name + "\",\"gain\":" + juce::String (gain) + "}");
    }
    // Returns a bar that has already had its first loadSelectedPreset(). The callbacks must be set
    // before that call, since it may load Init at once and the load would otherwise go unrecorded.
    // With wired false both callbacks stay unset.
    std::unique_ptr<PresetBar> makeBar (bool wired = true)
    {
        auto bar = std::make_unique<PresetBar> ("robot", true);
        bar->setSize (360, 24);
        if (wired)
        {
            bar->onLoadState = [this] (const juce::var& s) { loaded.push_back (s["presetName"].toString()); };
            bar->getCurrentState = [this] { return current; };
        }
        bar->loadSelectedPreset();
        return bar;
    }
    // Reads the combo's texts in display order, so a test can check grouping, starring and the
    // placeholder in one comparison.
    static juce::StringArray items (PresetBar& bar)
    {
        juce::StringArray out;
        for (int i = 0; i < bar.getCombo().getNumItems(); ++i)
            out.add (bar.getCombo().getItemText (i));
        return out;
    }
    // Runs the message loop for a short while, which delivers the button clicks and combo changes
    // that JUCE posts rather than calling directly.
    static void pump() { VirodadTest::pumpMessages (30); }
    juce::String log() const { return logFile.loadFileAsString(); }
};

TEST_F (PresetBarTest, StepsWrapAroundAndStartFromNothing)
{
    put (user ("A.json"), "A");
    put (user ("B.json"), "B");
    put (user ("C.json"), "C");
    auto bar = makeBar();
    bar->selectInitWhenEmpty = false;
    struct Step
    {
        int delta;
        const char* expected;
    };
    // None selected: next is the first; previous from none is the second of three.
    for (const auto& [delta, expected] : {Step{1, "A"}, Step{-1, "C"}, Step{1, "A"}, Step{1, "B"}, Step{1, "C"}, Step{1, "A"}})
    {
        bar->stepPreset (delta);
        // The step selects at once but the load follows from the combo's change message. Without
        // pumping, loaded would still lack this step's preset, and on the first pass back() would
        // be called on an empty vector.
        pump();
        EXPECT_EQ (bar->getSelectedPresetName(), expected);
        EXPECT_EQ (loaded.back(), expected);
    }
    // A state name that matches no entry clears the selection instead of leaving the old one, so
    // the next step starts from nothing.
    bar->syncSelectionToState ("nothing like it");
    EXPECT_EQ (bar->getSelectedIndex(), -1);
    bar->stepPreset (-1);
    pump();
    EXPECT_EQ (bar->getSelectedPresetName(), "B");

    // The rule itself: combo ids count from 1, 0 when nothing is selected.
    struct Case
    {
        int from, count, step, expected;
    };
    // The expected ids follow from moving the zero-based index and wrapping it: (from - 1 + step)
    // modulo count, plus 1. From 10 of 10 a step forward gives 10 modulo 10, so id 1. From 0 of 5
    // a step back gives -2, which wraps to 3, so id 4 and not the last one.
    const Case comboIds[] {{3, 10, 1, 4}, {10, 10, 1, 1}, {1, 10, -1, 10}, {0, 5, 1, 1}, {0, 5, -1, 4}, {1, 1, 1, 1}};
    for (const auto& c : comboIds)
        EXPECT_EQ (stepPresetComboId (c.from, c.count, c.step), c.expected) << c.from << " " << c.count << " " << c.step;
}

TEST_F (PresetBarTest, ADeviceWithoutPresets)
{
    auto bar = makeBar();
    // The placeholder is a real combo item and is also returned as the selected name, so a
    // non-empty name does not prove that a preset is selected.
    EXPECT_EQ (items (*bar), juce::StringArray ("(no presets)"));
    EXPECT_EQ (bar->getSelectedPresetName(), "(no presets)");
    bar->stepPreset (1);
    bar->stepPreset (-1);
    pump();
    EXPECT_TRUE (loaded.empty());
    EXPECT_FALSE (bar->getDeleteButton().isEnabled());
    // JUCE keeps a component's alpha in 8 bits, so 0.3 reads back as roughly 0.298 or 0.302 and
    // needs the tolerance.
    EXPECT_NEAR (bar->getDeleteButton().getAlpha(), 0.3f, 0.01f);
}

TEST_F (PresetBarTest, TheFirstRebuildLoadsInitOnceAndOnlyFromTheTopOrFactory)
{
    put (user ("Pads/Init.json"), "Pads Init");
    put (factory ("Init.json"), "Factory Init");
    auto bar = makeBar();
    // Init in the category Pads is passed over and the factory's is taken, which the differing
    // presetName shows. Nothing has been pumped yet, so this first load happens inside
    // loadSelectedPreset().
    EXPECT_EQ (loaded, std::vector<juce::String> ({"Factory Init"}));
    EXPECT_EQ (bar->getSelectedPresetName(), "Init");
    // A second call finds Init selected and must not load it again, as that would replace the
    // device's state with the preset once more.
    bar->loadSelectedPreset();
    EXPECT_EQ (loaded.size(), 1u);
    // Without a load callback nothing can be selected by name.
    auto unwired = makeBar (false);
    EXPECT_FALSE (unwired->selectPresetByName ("Init"));
}

TEST_F (PresetBarTest, StarringMovesAnEntryToTheTopAndKeepsItWithoutAUserFolder)
{
    put (factory ("Bass/Sub.json"), "Sub");
    put (factory ("Lead.json"), "Lead");
    put (factory ("Init.json"), "Init");
    // Only factory files were written, so starring has to create the user folder before it can
    // store the list.
    ASSERT_FALSE (getInternalEffectPresetFolder (manager).exists());
    auto bar = makeBar();
    // Presets directly in a category come before those in its sub categories, hence Lead ahead of
    // Bass/Sub.
    EXPECT_EQ (items (*bar), juce::StringArray ({"Factory/Init", "Factory/Lead", "Factory/Bass/Sub"}));
    bar->selectPresetFile (factory ("Bass/Sub.json"));
    bar->getStarButton().triggerClick();
    pump();
    EXPECT_EQ (items (*bar), juce::StringArray ({"Factory/Bass/Sub", "Factory/Init", "Factory/Lead"}));
    EXPECT_TRUE (bar->isStarred());
    EXPECT_EQ (bar->getStarButton().getButtonText(), star);
    // Sub moved from index 2 to index 0 when the list was rebuilt, so the selection has to follow
    // the file and not the row.
    EXPECT_EQ (bar->getSelectedPresetName(), "Sub");

    // The star outlives the panel, though the device had no user folder.
    EXPECT_EQ (user ("favorites.txt").loadFileAsString(), factory ("Bass/Sub.json").getFullPathName());
    // A second bar starts with no memory of the click, so its order can come only from
    // favorites.txt.
    auto again = makeBar();
    EXPECT_EQ (items (*again).joinIntoString (","), "Factory/Bass/Sub,Factory/Init,Factory/Lead");

    bar->getStarButton().triggerClick();
    pump();
    EXPECT_EQ (items (*bar), juce::StringArray ({"Factory/Init", "Factory/Lead", "Factory/Bass/Sub"}));
    EXPECT_FALSE (bar->isStarred());
    // File::getSize() gives 0 for an empty file and also for a missing one, so either outcome of
    // removing the last star passes.
    EXPECT_EQ (user ("favorites.txt").getSize(), 0);
}

// Pins the order in which findPresetIndex() settles a name shared by two files: the selected entry
// if it has that name, then the entry whose content equals the current state, then the first. A
// category in the text decides before any of these. A/Lead is index 0 with gain 0.1 and B/Lead is
// index 1 with gain 0.9.
TEST_F (PresetBarTest, FindsTheRightOneOfTwoPresetsWithOneName)
{
    put (user ("A/Lead.json"), "A Lead", 0.1);
    put (user ("B/Lead.json"), "B Lead", 0.9);
    auto bar = makeBar();
    struct Case
    {
        const char* what;
        int selected; // -1: none
        double currentGain;
        const char* state;
        int expected;
    };
    // In the first row the gain 0.1 points to A while B is selected, so it shows that selection
    // beats content. In the fourth both selection and content point to A, yet "B/Lead" gives 1.
    const Case cases[] = {
        {"the selected one stays", 1, 0.1, "Lead", 1},
        {"the content decides", -1, 0.9, "Lead", 1},
        {"else the first", -1, 0.4, "Lead", 0},
        {"a category names one directly", 0, 0.1, "B/Lead", 1},
        {"unknown", 0, 0.1, "Pad", -1},
        {"empty", 0, 0.1, "", -1},
    };
    for (const auto& c : cases)
    {
        // Combo ids are index plus 1, so -1 becomes 0, which clears the selection. No notification
        // is sent, as a load is not wanted while setting up a row.
        bar->getCombo().setSelectedId (c.selected + 1, juce::dontSendNotification);
        // The presetName "x" occurs in neither file, so a match by content must disregard the name
        // and rest on the gain.
        current = juce::JSON::parse ("{\"presetName\":\"x\",\"gain\":" + juce::String (c.currentGain) + "}");
        EXPECT_EQ (bar->findPresetIndex (c.state), c.expected) << c.what;
    }
}

TEST_F (PresetBarTest, AnOutsideChangeDoesNotOverrideAPendingPick)
{
    put (user ("A.json"), "A");
    put (user ("B.json"), "B");
    auto bar = makeBar();
    bar->showPresetForState ("A");
    bar->selectPresetIndex (1); // the user's pick, handler still on its way
    // The device still reports A because the pick has not been loaded. Following it here would
    // drop the user's choice before the handler runs; once B has loaded, the same call does move
    // the selection.
    bar->syncSelectionToState ("A");
    EXPECT_EQ (bar->getSelectedPresetName(), "B");
    pump();
    EXPECT_EQ (loaded.back(), "B");
    bar->syncSelectionToState ("A");
    EXPECT_EQ (bar->getSelectedPresetName(), "A");
}

TEST_F (PresetBarTest, SavingWritesReadsBackAndRefusesTheFactory)
{
    auto bar = makeBar();
    // The bar's callback captures this variable by reference, so assigning to it later changes
    // what the next save collects.
    juce::var modulators = juce::Array<juce::var>();
    bar->getModulatorState = [&modulators] { return modulators; };
    bar->onLoadModulatorState = [this] (const juce::var& m) { modulatorLoads.push_back (m); };

    // The refusal covers sub categories of Factory too, and it comes before any folder is made in
    // the user's presets.
    bar->savePreset ("Warm", "Factory/Pads");
    EXPECT_FALSE (user ("Factory").exists());
    EXPECT_TRUE (log().contains ("Preset save refused: the Factory folder is overwritten by app updates (Factory/Pads/Warm)"));

    // An empty modulator list: the bare device state.
    bar->savePreset ("Warm", "Pads");
    // Without modulators the device's own keys lie at the top level of the file, with presetType
    // added beside them.
    const auto written = Virodad::readPresetFile (user ("Pads/Warm.json"));
    EXPECT_EQ (written["presetType"], juce::var ("virodad/robot"));
    EXPECT_EQ (written["gain"], juce::var (0.5));
    EXPECT_EQ (bar->getSelectedPresetName(), "Warm");
    // Saving loads the new file again through the normal callbacks. The value is "Now", not
    // "Warm", because the saved state keeps its own presetName and the file name is what the list
    // shows.
    EXPECT_EQ (loaded.back(), "Now");
    // Exactly one call so far shows that the refused save loaded nothing. The value is void
    // because a bare file holds no modulator list.
    ASSERT_EQ (modulatorLoads.size(), 1u);
    EXPECT_TRUE (modulatorLoads.back().isVoid());

    modulators = juce::JSON::parse (R"([{"kind":"lfo"}])");
    bar->savePreset ("Moving", "");
    // With at least one modulator the format changes: the device state moves under the key
    // "device", so gain is one level deeper than in Warm.json. The empty category puts the file at
    // the top of the user folder.
    const auto wrapped = Virodad::readPresetFile (user ("Moving.json"));
    EXPECT_EQ (wrapped["device"]["gain"], juce::var (0.5));
    EXPECT_EQ (juce::JSON::toString (modulatorLoads.back(), true), R"([{"kind": "lfo"}])");

    bar->savePreset ("bad/name", "");
    EXPECT_TRUE (log().contains ("Preset save failed: Invalid preset name: "));
    // A failed save leaves the selection on the last preset that was really written.
    EXPECT_EQ (bar->getSelectedPresetName(), "Moving");
}

TEST_F (PresetBarTest, TheSaveCheck)
{
    struct Case
    {
        const char* name;
        const char* category;
        const char* starts;
        bool categoryAtFault;
    };
    // An empty third column means the save is allowed. "Factory2" guards the folder check: it must
    // compare whole path parts, as a plain prefix test would refuse this category as well.
    const Case cases[] = {
        {"", "", "Please enter a name.", false},
        {"a/b", "", "This name cannot be used: ", false},
        {"Warm", "a//b", "This category cannot be used: ", true},
        {"Warm", "Factory", "Presets cannot be saved to the Factory folder: ", true},
        {"Warm", "Factory/Pads", "Presets cannot be saved to the Factory folder: ", true},
        {"Warm", "Factory2", "", false},
    };
    for (const auto& c : cases)
    {
        const auto p = PresetBar::checkSave (c.name, c.category);
        // Every string starts with the empty string, so startsWith() alone would accept any
        // message in the last row. The second half demands that message and expectation are either
        // both empty or both not.
        EXPECT_TRUE (p.message.startsWith (c.starts) && (p.message.isEmpty() == juce::String (c.starts).isEmpty()))
            << c.name << " " << c.category << ": " << p.message;
        EXPECT_EQ (p.field == Virodad::PresetNaming::FormProblem::Field::category, c.categoryAtFault) << c.category;
    }
}

TEST_F (PresetBarTest, DeletingTheSelectedPresetLoadsInitWhileTheFirstLoadIsPending)
{
    put (user ("Init.json"), "Init");
    put (user ("Pads/Warm.json"), "Warm");
    put (factory ("Keep.json"), "Keep");
    // Built by hand instead of with makeBar(), because a preset has to be selected before
    // loadSelectedPreset() is called for the first time.
    auto bar = std::make_unique<PresetBar> ("robot", true);
    bar->onLoadState = [this] (const juce::var& s) { loaded.push_back (s["presetName"].toString()); };
    bar->selectPresetFile (user ("Pads/Warm.json"));
    bar->loadSelectedPreset(); // something is selected: no Init load yet
    EXPECT_TRUE (loaded.empty());
    EXPECT_TRUE (bar->getDeleteButton().isEnabled());
    bar->getDeleteButton().triggerClick();
    pump();
    EXPECT_FALSE (user ("Pads/Warm.json").exists());
    // The load of Init was still owed when Warm vanished. Exactly one entry shows that deleting
    // and the owed first load do not both load it.
    EXPECT_EQ (loaded, std::vector<juce::String> ({"Init"}));

    bar->selectPresetFile (factory ("Keep.json"));
    EXPECT_FALSE (bar->getDeleteButton().isEnabled());
    // Called directly, past the disabled button, so the method itself has to refuse a factory
    // file.
    bar->deleteSelectedPreset();
    EXPECT_TRUE (factory ("Keep.json").existsAsFile());
}

TEST_F (PresetBarTest, AVanishedFileIsReportedAndLeavesTheList)
{
    put (user ("A.json"), "A");
    put (user ("B.json"), "B");
    auto bar = makeBar();
    user ("B.json").deleteFile();
    user ("A.json").replaceWithText ("{ broken");
    // The list is read from disk again after the failure, which is why B disappears. A stays
    // although its content is broken, since listing needs just the file.
    bar->handleFailedPresetLoad (user ("B.json"));
    EXPECT_EQ (items (*bar), juce::StringArray ("A"));
    EXPECT_TRUE (log().contains ("Preset load failed (file missing): " + user ("B.json").getFullPathName()));
    bar->selectPresetIndex (0);
    // A combo sends no change when it is given the id it already has. Clearing it silently makes
    // the next pick a change again, whatever was selected before.
    bar->getCombo().setSelectedId (0, juce::dontSendNotification);
    bar->selectPresetIndex (0);
    pump();
    EXPECT_TRUE (log().contains ("Preset load failed (unreadable): " + user ("A.json").getFullPathName()));
    EXPECT_TRUE (loaded.empty());
}

// The key "device" by itself does not mark a file with modulators. A device whose own state has
// such a key must get the object unchanged; unwrapping it would hand over {"a": 1} and lose a
// level.
TEST_F (PresetBarTest, APresetWithOnlyADeviceKeyIsAppliedWhole)
{
    auto bar = makeBar (false);
    juce::var given;
    bar->onLoadState = [&given] (const juce::var& s) { given = s; };
    bar->onLoadModulatorState = [this] (const juce::var& m) { modulatorLoads.push_back (m); };
    EXPECT_TRUE (bar->applyPresetState (juce::JSON::parse (R"({"device":{"a":1}})")));
    EXPECT_EQ (juce::JSON::toString (given, true), R"({"device": {"a": 1}})");
    ASSERT_EQ (modulatorLoads.size(), 1u);
    EXPECT_TRUE (modulatorLoads[0].isVoid());
    // A void state, such as a failed parse yields, is reported as false.
    EXPECT_FALSE (bar->applyPresetState ({}));
}

TEST_F (PresetBarTest, LayoutAndLongLabels)
{
    put (user ("Very long category name/Another sub category/Name.json"), "Name");
    auto bar = makeBar();
    bar->showPresetForState ("Name");
    // Six buttons of 22 px, each with a 2 px gap, take 144 of the 360 px, which leaves 216 for the
    // combo. Two sit on the left, so the combo starts at 48 and ends at 264.
    EXPECT_EQ (bar->getPreviousButton().getBounds(), juce::Rectangle<int> (0, 0, 22, 24));
    EXPECT_EQ (bar->getBrowseButton().getBounds(), juce::Rectangle<int> (24, 0, 22, 24));
    EXPECT_EQ (bar->getDeleteButton().getBounds(), juce::Rectangle<int> (338, 0, 22, 24));
    EXPECT_EQ (bar->getSaveButton().getBounds(), juce::Rectangle<int> (314, 0, 22, 24));
    EXPECT_EQ (bar->getStarButton().getBounds(), juce::Rectangle<int> (290, 0, 22, 24));
    EXPECT_EQ (bar->getNextButton().getBounds(), juce::Rectangle<int> (266, 0, 22, 24));
    EXPECT_EQ (bar->getCombo().getBounds(), juce::Rectangle<int> (48, 0, 216, 24));
    const auto image = bar->createComponentSnapshot (bar->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("presetBarLongLabel.png")));
    image.getClippedImage ({0, 0, 1, 1});
    juce::PNGImageFormat png;
    juce::FileOutputStream out (juce::File ("/tmp/p/presetBar.png"));
    if (out.openedOk())
        png.writeImageToStream (image.rescaled (image.getWidth() * 2, image.getHeight() * 2), out);
}

TEST_F (PresetBarTest, TheSaveFormChecksAndGrows)
{
    PresetSavePopup form ("", "", {"Bass", "Pads"});
    // Uses the same static check as the table test, so the form and the bar refuse the same names.
    form.validate = [] (const juce::String& n, const juce::String& c) { return PresetBar::checkSave (n, c); };
    std::vector<std::pair<juce::String, juce::String>> saved;
    form.onSave = [&saved] (juce::String n, juce::String c) { saved.push_back ({n, c}); };
    EXPECT_EQ (form.getHeight(), 110);
    form.commit();
    EXPECT_EQ (form.getProblemText(), "Please enter a name.");
    EXPECT_GT (form.getHeight(), 116);
    // With a problem shown the form is 116 px plus the wrapped text, so the height depends on the
    // font and the message and is measured rather than written down.
    EXPECT_EQ (form.getHeight(), 116 + Virodad::ThemedDialog::measureSmallTextHeight ("Please enter a name.", 216))
        << "the dialog kit's measure of the text wrapped to 216";
    const auto grown = form.createComponentSnapshot (form.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (VirodadTest::matchesGolden (grown, goldenFolder().getChildFile ("presetSaveFormProblem.png")));
    form.getNameField().insertTextAtCaret ("W");
    pump(); // the editors announce changes asynchronously
    EXPECT_EQ (form.getHeight(), 110);
    EXPECT_TRUE (form.getProblemText().isEmpty());
    // The spaces are there to be trimmed: the saved pair further down is "Warm" and "Pads".
    form.getNameField().setText ("  Warm ");
    form.getCategoryField().setText ("Factory");
    form.commit();
    EXPECT_TRUE (saved.empty());
    EXPECT_TRUE (form.getProblemText().startsWith ("Presets cannot be saved to the Factory folder"));
    form.getCategoryField().setText (" Pads ");
    // Return in the category field commits just as commit() does, so the form can be finished from
    // the keyboard.
    form.getCategoryField().onReturnKey();
    ASSERT_EQ (saved.size(), 1u);
    EXPECT_EQ (saved[0], std::make_pair (juce::String ("Warm"), juce::String ("Pads")));
    const auto image = form.createComponentSnapshot (form.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("presetSaveForm.png")));
}

TEST_F (PresetBarTest, TheBrowserFiltersStarsAndOffersDeleteOnlyOutsideTheFactory)
{
    put (user ("Pads/Warm.json"), "Warm");
    put (user ("Pads/Sub/Airy.json"), "Airy");
    put (user ("Bass/Deep.json"), "Deep");
    put (user ("Top.json"), "Top");
    put (factory ("Init.json"), "Init");
    juce::StringArray favourites{user ("Bass/Deep.json").getFullPathName()};
    PresetBrowser browser (manager, favourites);
    const auto names = [&browser]
    {
        juce::StringArray out;
        for (const auto& e : browser.getVisibleEntries())
            out.add (e.name);
        return out.joinIntoString (",");
    };
    EXPECT_EQ (browser.getCategoryRows().joinIntoString (","),
               "<All>," + PresetBrowser::favouritesRow + ",Factory,(Uncategorized),Bass,Pads,Pads/Sub");
    // A favourite stays in its category's place here, unlike in the bar's combo, where starring
    // moves it to the top.
    EXPECT_EQ (names(), "Init,Top,Deep,Warm,Airy");

    browser.getCategoryList().selectRow (5); // Pads shows Pads/Sub too
    EXPECT_EQ (names(), "Warm,Airy");
    // Neither Warm nor Airy contains "pad", so the search has to look at the category as well.
    // Bass, row 4, has no match and becomes unavailable.
    browser.getSearchField().setText ("pad");
    pump();
    EXPECT_EQ (names(), "Warm,Airy");
    EXPECT_FALSE (browser.isCategoryAvailable (4));
    browser.getSearchField().setText ("deep");
    pump(); // nothing in Pads: back to <All>
    EXPECT_EQ (browser.getCategoryList().getSelectedRow(), 0);
    EXPECT_EQ (names(), "Deep");
    browser.getSearchField().setText ("zzz");
    pump();
    EXPECT_EQ (names(), "");
    // The size is needed beyond the picture: the row width read later, and with it the star's
    // click area, comes from this layout.
    browser.setSize (360, 328);
    const auto empty = browser.createComponentSnapshot (browser.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (VirodadTest::matchesGolden (empty, goldenFolder().getChildFile ("presetBrowserNoMatch.png")));
    browser.getSearchField().setText ("");
    pump();

    juce::StringArray chosen;
    browser.onPresetChosen = [&chosen] (const juce::File& f) { chosen.add (f.getFileName()); };
    // The browser only asks for the change. The owner edits the list and must hand it back through
    // setFavourites(), otherwise the rows keep showing the old stars.
    browser.onToggleFavourite = [&favourites, &browser] (const juce::File& f)
    {
        if (favourites.contains (f.getFullPathName()))
            favourites.removeString (f.getFullPathName());
        else
            favourites.add (f.getFullPathName());
        browser.setFavourites (favourites); // as the bar sends every change
    };
    browser.onDeletePreset = [] (const juce::File& f) { f.deleteFile(); };
    EXPECT_EQ (browser.presetMenu (0).getNumItems(), 1); // Factory Init: only Star
    EXPECT_EQ (browser.presetMenu (1).getNumItems(), 2);

    browser.getCategoryList().selectRow (1);
    EXPECT_EQ (names(), "Deep");
    const auto rowWidth = browser.getPresetList().getVisibleRowWidth();
    browser.clickPreset (0, 10, false);
    EXPECT_EQ (chosen, juce::StringArray ("Deep.json"));
    // Clicks are told apart by x: 10 chose the preset above, while 5 px from the right edge
    // toggles the star. With no favourite left its row disappears, so the selected category falls
    // back to row 0.
    browser.clickPreset (0, rowWidth - 5, false); // the star area: unstar the last favourite
    EXPECT_FALSE (browser.getCategoryRows().contains (PresetBrowser::favouritesRow));
    EXPECT_EQ (browser.getCategoryList().getSelectedRow(), 0);

    // Menu result 1 stands for deleting. The browser lists the presets again afterwards, so Top is
    // gone without further calls.
    browser.handleMenuResult (user ("Top.json"), 1);
    EXPECT_FALSE (user ("Top.json").exists());
    EXPECT_EQ (names(), "Init,Deep,Warm,Airy");
    browser.getPresetList().selectRow (2);
    // Return in the search field takes the first visible entry, Init, even though row 2 of the
    // list is selected.
    browser.getSearchField().onReturnKey();
    EXPECT_EQ (chosen[1], "Init.json");
    const auto image = browser.createComponentSnapshot (browser.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("presetBrowser.png")));
    juce::PNGImageFormat png;
    juce::FileOutputStream out (juce::File ("/tmp/p/presetBrowser.png"));
    if (out.openedOk())
        png.writeImageToStream (image, out);
}
} // namespace

namespace
{
TEST_F (PresetBarTest, ThePopUpsOpenInCallOutsAndCloseWithTheBar)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    put (user ("Pads/Warm.json"), "Warm");
    juce::Component window;
    window.setSize (400, 100);
    auto bar = makeBar();
    window.addAndMakeVisible (*bar);
    bar->setTopLeftPosition (10, 10);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    // The call-outs are placed next to the bar's buttons on screen, so the window must really be
    // showing before a button is clicked.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return bar->isShowing(); }, 3000));

    // Call-outs are desktop windows of their own and not children of the bar, so they are found by
    // walking the desktop's components.
    const auto openBrowsers = []
    {
        int n = 0;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                n += box->isVisible() ? 1 : 0;
        return n;
    };
    bar->getBrowseButton().triggerClick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return openBrowsers() == 1; }, 3000));
    bar->selectPresetFile (user ("Pads/Warm.json"));
    bar->getSaveButton().triggerClick();
    VirodadTest::pumpMessages (100);
    // Opening the save form may or may not have dismissed the browser's call-out, so one open box
    // is enough here.
    const auto open = openBrowsers();
    ASSERT_GE (open, 1);
    bar.reset(); // every call-out the bar opened closes with it: their contents read the bar's lists
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return openBrowsers() == 0; }, 3000));
    VirodadTest::pumpMessages (100);
    // Counting down keeps the index valid should a box leave the desktop list while it is
    // dismissed.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            box->dismiss();
    VirodadTest::pumpMessages (100);
    EXPECT_EQ (openBrowsers(), 0);
    window.removeFromDesktop();
}
// A preset chosen in the open browser whose file cannot be read is reported
// and the browser reads its lists again: what changed on disk shows there.
TEST_F (PresetBarTest, AnUnreadableChoiceInTheBrowserRefreshesItsLists)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    put (user ("A.json"), "A");
    put (user ("B.json"), "B");
    juce::Component window;
    window.setSize (400, 100);
    auto bar = makeBar();
    window.addAndMakeVisible (*bar);
    bar->setTopLeftPosition (10, 10);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return bar->isShowing(); }, 3000));
    const auto openBrowser = []() -> PresetBrowser*
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                for (auto* child : box->getChildren())
                    if (auto* b = dynamic_cast<PresetBrowser*> (child))
                        return b;
        return nullptr;
    };
    bar->getBrowseButton().triggerClick();
    // The call-out holds this browser as its child, so the pointer is good only while the box is
    // open and must not be used after bar.reset().
    PresetBrowser* browser = nullptr;
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return (browser = openBrowser()) != nullptr; }, 3000));
    const auto names = [&browser]
    {
        juce::StringArray out;
        for (const auto& e : browser->getVisibleEntries())
            out.add (e.name);
        return out.joinIntoString (",");
    };
    ASSERT_EQ (names(), "A,B");

    put (user ("C.json"), "C");
    user ("A.json").replaceWithText ("{ broken");
    ASSERT_TRUE (browser->onPresetChosen);
    // Calls the bar's handler directly in place of a click. Nothing is pumped before the checks,
    // so the report and the refresh both happen within this call.
    browser->onPresetChosen (user ("A.json"));
    EXPECT_TRUE (log().contains ("Preset load failed (unreadable): " + user ("A.json").getFullPathName()));
    // A remains because its file still exists and only its content is broken; C proves that the
    // folder was read again.
    EXPECT_EQ (names(), "A,B,C") << "the browser still shows the lists it was opened with";
    EXPECT_TRUE (loaded.empty());

    bar.reset();
    VirodadTest::pumpMessages (100);
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            box->dismiss();
    VirodadTest::pumpMessages (100);
    window.removeFromDesktop();
}
} // namespace
