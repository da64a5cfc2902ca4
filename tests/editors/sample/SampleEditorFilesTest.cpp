#include "editors/sample/SampleEditorFixture.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
juce::StringArray itemsOf (const juce::PopupMenu& menu)
{
    juce::StringArray out;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        out.add (juce::String (it.getItem().itemID) + (it.getItem().isEnabled ? " " : " (off) ") + it.getItem().text);
    return out;
}
} // namespace

TEST (SampleEditorFiles, TheFileMenuOffersNewOnlyWithItsCallback)
{
    SampleEditorFixture f;
    EXPECT_EQ (itemsOf (f.editor.makeFileMenu()),
               juce::StringArray ({"1 Open...", "2 Save...", "3 (off) Save selection...", "4 Export...",
                                   "5 (off) Export selection..."}));
    int clears = 0;
    f.editor.onClearRequested = [&] { ++clears; };
    f.select (0.1, 0.2);
    const auto items = itemsOf (f.editor.makeFileMenu());
    EXPECT_TRUE (items.contains ("6 New (clear)"));
    EXPECT_TRUE (items.contains ("3 Save selection..."));
    f.editor.handleFileMenu (6);
    EXPECT_EQ (clears, 1);
}

TEST (SampleEditorFiles, AnOpenedOrDroppedAudioFileGoesToTheShownClip)
{
    SampleEditorFixture f;
    const auto folder = juce::File::createTempFile ("open");
    folder.createDirectory();
    const auto wav = folder.getChildFile ("take.wav");
    wav.replaceWithText ("RIFF"); // only its name and presence matter here
    const auto text = folder.getChildFile ("notes.txt");
    text.replaceWithText ("x");
    std::vector<std::pair<juce::int64, juce::File>> loaded;

    EXPECT_FALSE (f.editor.isInterestedInFileDrag ({wav.getFullPathName()})) << "nobody to load it";
    f.editor.onAudioFileDropped = [&] (juce::int64 id, const juce::File& file) { loaded.emplace_back (id, file); };
    EXPECT_TRUE (f.editor.isInterestedInFileDrag ({text.getFullPathName(), wav.getFullPathName()}));
    EXPECT_FALSE (f.editor.isInterestedInFileDrag ({text.getFullPathName()}));
    EXPECT_FALSE (f.editor.isInterestedInFileDrag ({folder.getChildFile ("gone.wav").getFullPathName()}));
    f.editor.filesDropped ({text.getFullPathName(), wav.getFullPathName()}, 10, 10);
    ASSERT_EQ (loaded.size(), 1u);
    EXPECT_EQ (loaded[0].first, f.clip.uniqueId);
    EXPECT_EQ (loaded[0].second, wav);

    // "Open..." hands the chosen file over; a cancelled chooser or another
    // clip shown meanwhile loads nothing.
    std::function<void (const juce::File&)> answer;
    f.editor.chooseFileToOpen = [&] (const juce::File&, std::function<void (const juce::File&)> chosen)
    { answer = std::move (chosen); };
    f.editor.handleFileMenu (1);
    ASSERT_TRUE (answer != nullptr);
    answer (juce::File());
    EXPECT_EQ (loaded.size(), 1u);
    answer (wav);
    EXPECT_EQ (loaded.size(), 2u);
    f.editor.handleFileMenu (1);
    f.editor.setContent (0);
    answer (wav);
    EXPECT_EQ (loaded.size(), 2u);
    EXPECT_FALSE (f.editor.isInterestedInFileDrag ({wav.getFullPathName()})) << "no clip shown";
    folder.deleteRecursively();
}

TEST (SampleEditorFiles, TheChoosersStartAtTheResolvedSampleFile)
{
    SampleEditorFixture f;
    const auto folder = juce::File::createTempFile ("resolve");
    const auto stored = folder.getChildFile ("gone/take.wav");
    const auto moved = folder.getChildFile ("Samples/take.wav");
    const juce::File fallback; // the editor's last folder before any choice

    juce::File opened, suggested;
    juce::String title;
    f.editor.chooseFileToOpen = [&] (const juce::File& start, auto) { opened = start; };
    f.editor.chooseFileToSave = [&] (const juce::String& t, const juce::File& file, auto)
    {
        title = t;
        suggested = file;
    };
    juce::StringArray asked;
    juce::File answer;
    const auto resolver = [&] (const juce::File& file)
    {
        asked.add (file.getFullPathName());
        return answer;
    };

    struct Case
    {
        const char* what;
        bool withResolver;
        juce::String path;
        juce::File answer;
        juce::File expected;
    };
    for (const auto& c : std::vector<Case>{{"no resolver", false, stored.getFullPathName(), moved, fallback},
                                           {"no stored path", true, {}, moved, fallback},
                                           {"a relative path", true, "Samples/take.wav", moved, fallback},
                                           {"the resolver finds nothing", true, stored.getFullPathName(), {}, fallback},
                                           {"resolved", true, stored.getFullPathName(), moved, moved}})
    {
        SCOPED_TRACE (c.what);
        asked.clear();
        answer = c.answer;
        f.editor.samplePathResolver = c.withResolver ? std::function<juce::File (const juce::File&)> (resolver) : nullptr;
        f.clip.sampleFilePath = c.path;
        EXPECT_EQ (f.editor.resolveSamplePath (fallback), c.expected);
        const bool consulted = c.withResolver && juce::File::isAbsolutePath (c.path);
        EXPECT_EQ (asked, consulted ? juce::StringArray (c.path) : juce::StringArray());

        f.editor.handleFileMenu (1);
        EXPECT_EQ (opened, c.expected) << "\"Open...\" starts at it";
    }

    // Save and export suggest the clip's name beside the resolved file.
    const std::pair<int, const char*> writes[] = {{2, "Save Sample As..."}, {4, "Export Clip As..."}};
    for (const auto& [item, expectedTitle] : writes)
    {
        suggested = juce::File();
        f.editor.handleFileMenu (item);
        EXPECT_EQ (title, expectedTitle);
        EXPECT_EQ (suggested, moved.getSiblingFile ("Take.wav"));
    }
    f.select (0.1, 0.2);
    f.editor.handleFileMenu (5);
    EXPECT_EQ (suggested, moved.getSiblingFile ("Take_selection.wav"));
}
