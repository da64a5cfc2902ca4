#include "OpsShellFixture.h"

#include "support/MessagePump.h"
#include "widgets/ThemedDialogContents.h"

#include <gtest/gtest.h>

// A plug-in file the user browsed to: what is not there or holds no plug-in
// is said in an "Error" window and changes nothing; a plug-in file replaces
// the track's instrument as one step.
namespace
{
Virodad::ThemedDialog::detail::MessageDialogContent* openMessage (const juce::String& title)
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (auto* c = dynamic_cast<Virodad::ThemedDialog::detail::MessageDialogContent*> (w->getContentComponent());
                c != nullptr && w->getName() == title && w->isVisible())
                return c;
    return nullptr;
}

class PluginFileLoad : public VirodadTest::OpsShellFixture
{
protected:
    juce::TemporaryFile folder;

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
    const auto steps = store.getUndoLabels().size();

    struct Case
    {
        juce::String path, message;
    };
    const auto text = make ("notes.txt").getFullPathName();
    const auto missing = folder.getFile().getChildFile ("Gone.vst3").getFullPathName();
    for (const auto& c : {Case{missing, "Plugin not found: " + missing}, Case{{}, "Plugin not found: "},
                          Case{text, "No plugin found in: " + text
                                         + "\n\nMake sure to pass the .vst3 / .clap bundle path, not the inner binary."}})
    {
        SCOPED_TRACE (c.path);
        shell->loadPluginFromFile (c.path, true, 0, track, 0);
        Virodad::ThemedDialog::detail::MessageDialogContent* shown = nullptr;
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return (shown = openMessage ("Error")) != nullptr; }, 3000))
            << "no Error window";
        EXPECT_EQ (shown->message.getText(), c.message);
        if (const auto* folderName = std::getenv ("VIRODAD_SCREENSHOTS"); folderName != nullptr && c.path == text)
        {
            auto* window = shown->getTopLevelComponent();
            const auto file = juce::File (folderName).getChildFile ("plugin-load-error.png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (window->createComponentSnapshot (window->getLocalBounds()), out);
        }
        shown->okButton.triggerClick();
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return openMessage ("Error") == nullptr; }, 3000));
        EXPECT_EQ (store.getUndoLabels().size(), steps);
    }

    const auto plugin = make ("Fake.vst3").getFullPathName();
    shell->loadPluginFromFile (plugin, true, 0, track, 0);
    ASSERT_EQ (store.getUndoLabels().size(), steps + 1);
    EXPECT_EQ (store.getUndoLabels()[0], "Replace instrument");
    EXPECT_EQ (store.getState().tracks[(size_t) track].instrumentPluginPath, plugin);
}
} // namespace
