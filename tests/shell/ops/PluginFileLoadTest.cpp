#include "OpsShellFixture.h"

#include "plugins/clap/ClapEntryLibrary.h"
#include "shell/ops/PluginFileScanJob.h"
#include "support/MessagePump.h"
#include "widgets/ThemedDialogContents.h"
#include "widgets/ThemedProgressWindow.h"

#include <gtest/gtest.h>

// A plug-in file the user browsed to: what is not there or holds no plug-in
// is said in an "Error" window and changes nothing; the scanner program looks
// inside an unknown file, behind a window with Cancel, and the first plug-in
// of the wanted kind is loaded.
namespace
{
// Returns the content of the visible window with this title, or nullptr. The pointer belongs to
// that window, so it must not be used once the window has closed.
Virodad::ThemedDialog::detail::MessageDialogContent* openMessage (const juce::String& title)
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (auto* c = dynamic_cast<Virodad::ThemedDialog::detail::MessageDialogContent*> (w->getContentComponent());
                c != nullptr && w->getName() == title && w->isVisible())
                return c;
    return nullptr;
}

// The pop-up menu on the desktop, if one is open.
juce::Component* openMenu()
{
    // A JUCE menu is not a TopLevelWindow, so it is looked for among the desktop's components, by
    // the name JUCE gives it.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            return c;
    return nullptr;
}

// Finds the scan's progress window, or nullptr when none is visible. The tests read nullptr both
// as "not open yet" and as "ended", depending on what they wait for.
Virodad::ProgressDialogContent* scanWindow()
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i));
            w != nullptr && w->getName() == "Scan Plugin File" && w->isVisible())
            if (auto* c = dynamic_cast<Virodad::ProgressDialogContent*> (w->getContentComponent()))
                return c;
    return nullptr;
}

class PluginFileLoad : public VirodadTest::OpsShellFixture
{
protected:
    // Only the unique path is used; make() turns it into a folder when it writes the first file.
    juce::TemporaryFile folder;

    void SetUp() override
    {
        OpsShellFixture::SetUp();
        // The scanner's path is a static setting that outlasts the shell, so it is set for each
        // test and cleared again in TearDown.
        Virodad::PluginFileScanJob::setScannerFile (juce::File (VIRODAD_SCANNER_STANDIN));
    }
    void TearDown() override
    {
        Virodad::PluginFileScanJob::setScannerFile ({});
        OpsShellFixture::TearDown();
    }
    // Waits until the scan window is gone. That alone does not show that a plug-in was loaded, so
    // the callers wait for the store to change next.
    bool scanEnded()
    {
        return VirodadTest::pumpMessagesUntil ([] { return scanWindow() == nullptr; }, 20000);
    }

    // Every file gets the same text, so only its name can make the scanner answer differently, as
    // with "pair.clap" and "phases.clap" below.
    juce::File make (const juce::String& name)
    {
        folder.getFile().createDirectory();
        auto f = folder.getFile().getChildFile (name);
        f.replaceWithText ("not a plug-in");
        return f;
    }
};

TEST_F (PluginFileLoad, MissingAndForeignFilesAreRefusedAndAPluginFileReplacesTheInstrument)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Instrument);
    auto& store = shell->getStore();
    // The number of undo steps is the measure of "nothing changed": a refused file must leave it
    // as it is.
    const auto steps = store.getUndoLabels().size();

    struct Case
    {
        juce::String path, message;
    };
    const auto text = make ("notes.txt").getFullPathName();
    const auto fake = make ("Fake.vst3").getFullPathName();
    const auto missing = folder.getFile().getChildFile ("Gone.vst3").getFullPathName();
    // The hint follows only the "No plugin found" message; for a path that does not exist, or an
    // empty one, it would not help.
    const juce::String hint = "\n\nMake sure to pass the .vst3 / .clap bundle path, not the inner binary.";
    for (const auto& c : {Case{missing, "Plugin not found: " + missing}, Case{{}, "Plugin not found: "},
                          Case{text, "No plugin found in: " + text + hint},
                          // A file that only looks like one: the scanner finds no plug-in in it.
                          Case{fake, "No plugin found in: " + fake + hint}})
    {
        SCOPED_TRACE (c.path);
        shell->loadPluginFromFile (c.path, true, 0, track, 0);
        Virodad::ThemedDialog::detail::MessageDialogContent* shown = nullptr;
        // The wait also stores the window's content in shown. It is a long one because the .vst3
        // case goes through the scanner before its error appears.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return (shown = openMessage ("Error")) != nullptr; }, 15000))
            << "no Error window";
        EXPECT_EQ (shown->message.getText(), c.message);
        // A picture is written only when the environment variable names a folder, and only for the
        // text file's error.
        if (const auto* folderName = std::getenv ("VIRODAD_SCREENSHOTS"); folderName != nullptr && c.path == text)
        {
            auto* window = shown->getTopLevelComponent();
            const auto file = juce::File (folderName).getChildFile ("plugin-load-error.png");
            // A FileOutputStream appends to a file that exists, so an older picture has to go
            // first.
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (window->createComponentSnapshot (window->getLocalBounds()), out);
        }
        // The click is handled later, through the message loop. The window must be gone before the
        // next case, or openMessage would find this one again.
        shown->okButton.triggerClick();
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return openMessage ("Error") == nullptr; }, 3000));
        EXPECT_EQ (store.getUndoLabels().size(), steps);
    }

    // The test CLAP holds an effect, an instrument and a MIDI effect: the
    // instrument is the one that becomes the track's instrument.
    const juce::String plugin (VIRODAD_TEST_CLAP);
    // The second argument asks for an instrument when true and for an effect when false.
    shell->loadPluginFromFile (plugin, true, 0, track, 0);
    ASSERT_TRUE (scanEnded());
    // The scan's end comes before the change to the track, so the new undo step is waited for
    // separately.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return store.getUndoLabels().size() == steps + 1; }, 5000));
    EXPECT_EQ (store.getUndoLabels()[0], "Replace instrument");
    EXPECT_EQ (store.getState().tracks[(size_t)track].instrumentPluginPath, plugin);
    // The store keeps a number derived from the CLAP's text id, so the expected value is made with
    // the same function.
    EXPECT_EQ (store.getState().tracks[(size_t)track].instrumentPluginUniqueId,
               Virodad::Clap::clapPluginUid ("org.virodad.test.synth"));
}

TEST_F (PluginFileLoad, AnEffectSlotTakesTheEffectOfTheFileAndOfSeveralTheFirst)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Instrument);
    auto& store = shell->getStore();
    // Reads the track afresh on each call and returns a copy, so the waits below see the effects
    // as they are at that moment.
    const auto effects = [&] { return store.getState().tracks[(size_t)track].effects; };
    const juce::String clap (VIRODAD_TEST_CLAP);

    // Appended and inserted: the effect of the three, not the instrument first in line after it.
    shell->loadPluginFromFile (clap, false, 0, track, 0);
    ASSERT_TRUE (scanEnded());
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return effects().size() == 1; }, 5000));
    const int gain = Virodad::Clap::clapPluginUid ("org.virodad.test.gain");
    EXPECT_EQ (effects()[0].pluginUniqueId, gain);
    EXPECT_EQ (effects()[0].pluginPath, clap);
    shell->insertPluginEffectFromFile (clap, 0, track, 0);
    ASSERT_TRUE (scanEnded());
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return effects().size() == 2; }, 5000));
    EXPECT_EQ (effects()[0].pluginUniqueId, gain);
    EXPECT_EQ (store.getUndoLabels()[0], "Add effect");

    // Two effects and an instrument in one file: the first effect is taken, nothing is asked.
    const auto pair = make ("pair.clap").getFullPathName();
    // Slot 1 lies between the two effects already there, so the new one is checked at index 1 and
    // the chain grows to three.
    shell->insertPluginEffectFromFile (pair, 1, track, 0);
    ASSERT_TRUE (scanEnded());
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return effects().size() == 3; }, 5000));
    EXPECT_EQ (openMenu(), nullptr) << "no choice is offered";
    EXPECT_EQ (effects()[1].pluginUniqueId, 11);
    EXPECT_EQ (effects()[1].pluginPath, pair);
    // Slot 3 is just past the last of the three effects, so this one is added at the end.
    shell->loadPluginFromFile (pair, false, 3, track, 0);
    ASSERT_TRUE (scanEnded());
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return effects().size() == 4; }, 5000));
    EXPECT_EQ (openMenu(), nullptr);
    EXPECT_EQ (effects()[3].pluginUniqueId, 11);
}

TEST_F (PluginFileLoad, CancellingTheScanLoadsNothing)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Instrument);
    auto& store = shell->getStore();
    const auto steps = store.getUndoLabels().size();

    // The stand-in takes seconds over this one: time to press Cancel.
    shell->loadPluginFromFile (make ("phases.clap").getFullPathName(), false, 0, track, 0);
    // Filled by the wait below and valid only while the scan window is open.
    Virodad::ProgressDialogContent* window = nullptr;
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return (window = scanWindow()) != nullptr; }, 5000));
    VirodadTest::pumpMessages (300); // the bar's own timer turns it into the open-length bar
    if (const auto* folderName = std::getenv ("VIRODAD_SCREENSHOTS"); folderName != nullptr)
    {
        auto* top = window->getTopLevelComponent();
        const auto file = juce::File (folderName).getChildFile ("plugin-file-scan.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (top->createComponentSnapshot (top->getLocalBounds()), out);
    }
    window->cancelButton.triggerClick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return scanWindow() == nullptr; }, 3000))
        << "Cancel did not end the scan";
    // Gives a late result of the cancelled scan the chance to arrive, so that an error window or
    // an undo step from it would be caught by the checks that follow.
    VirodadTest::pumpMessages (20);
    EXPECT_EQ (openMessage ("Error"), nullptr);
    EXPECT_EQ (store.getUndoLabels().size(), steps);
}
} // namespace
