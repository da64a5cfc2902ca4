/*
 * Drives a sample editor's file menu, file drops and file dialogs through its public callbacks,
 * without opening a real dialog. Each test builds its own fixture, replaces the chooser callbacks
 * with lambdas that record what the editor asks for, then triggers menu items by their number.
 * Loading is observed as the request or clip id and file that reach the owner's callback, while
 * saving is observed only as the suggested title and path. Because the save choosers never answer,
 * no sample gets written.
 */
#include "editors/sample/SampleEditorFixture.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
// Flattens a menu into strings so that order, ids, enabled state and text can be compared at once.
// A disabled item 3 becomes "3 (off) Save selection...", an enabled one "3 Save selection...".
juce::StringArray itemsOf (const juce::PopupMenu& menu)
{
    juce::StringArray out;
    // The separator test comes first, so a separator yields "---" instead of an id and a text.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().isSeparator)
            out.add ("---");
        else
            out.add (juce::String (it.getItem().itemID) + (it.getItem().isEnabled ? " " : " (off) ") + it.getItem().text);
    return out;
}
} // namespace

TEST (SampleEditorFiles, TheFileMenuOffersNewOnlyWithItsCallback)
{
    SampleEditorFixture f;
    // With no clear callback and no selection, item 6 is absent and items 3 and 5 are listed but
    // disabled.
    EXPECT_EQ (itemsOf (f.editor.makeFileMenu()),
               juce::StringArray ({"1 Open...", "---", "2 Save...", "3 (off) Save selection...", "---", "4 Export...",
                                   "5 (off) Export selection..."}));
    int clears = 0;
    f.editor.onClearRequested = [&] { ++clears; };
    f.select (0.1, 0.2);
    // The menu is built again because the earlier one reflects the state before the callback and
    // the selection were set.
    const auto items = itemsOf (f.editor.makeFileMenu());
    EXPECT_EQ (items[0], "6 New (clear)") << "first, above Open";
    EXPECT_TRUE (items.contains ("3 Save selection..."));
    f.editor.handleFileMenu (6);
    EXPECT_EQ (clears, 1);
}

TEST (SampleEditorFiles, AnOpenedOrDroppedAudioFileGoesToTheShownClip)
{
    SampleEditorFixture f;
    const auto folder = juce::File::createTempFile ("open");
    // createTempFile only picks an unused name, so the directory has to be created before files
    // can go into it.
    folder.createDirectory();
    const auto wav = folder.getChildFile ("take.wav");
    wav.replaceWithText ("RIFF"); // only its name and presence matter here
    const auto text = folder.getChildFile ("notes.txt");
    text.replaceWithText ("x");
    std::vector<std::pair<juce::int64, juce::File>> loaded;

    EXPECT_FALSE (f.editor.isInterestedInFileDrag ({wav.getFullPathName()})) << "nobody to load it";
    f.editor.onAudioFileDropped = [&] (juce::int64 id, const juce::File& file) { loaded.emplace_back (id, file); };
    // One suitable name among several is enough to accept the drag; the drop below then passes on
    // the wav and skips the text file.
    EXPECT_TRUE (f.editor.isInterestedInFileDrag ({text.getFullPathName(), wav.getFullPathName()}));
    EXPECT_FALSE (f.editor.isInterestedInFileDrag ({text.getFullPathName()}));
    // The drag is judged by its names; a dropped file that is gone loads nothing.
    EXPECT_TRUE (f.editor.isInterestedInFileDrag ({folder.getChildFile ("gone.wav").getFullPathName()}));
    f.editor.filesDropped ({folder.getChildFile ("gone.wav").getFullPathName()}, 10, 10);
    EXPECT_TRUE (loaded.empty());
    f.editor.filesDropped ({text.getFullPathName(), wav.getFullPathName()}, 10, 10);
    ASSERT_EQ (loaded.size(), 1u);
    EXPECT_EQ (loaded[0].first, f.clip.uniqueId);
    EXPECT_EQ (loaded[0].second, wav);

    // The drop callback is still installed here, so the refusal comes from the missing clip alone.
    f.editor.setContent (0);
    EXPECT_FALSE (f.editor.isInterestedInFileDrag ({wav.getFullPathName()})) << "no clip shown";
    folder.deleteRecursively();
}

TEST (SampleEditorFiles, AnOpenedFileIsCheckedThenHandedOverUndecoded)
{
    SampleEditorFixture f;
    const auto folder = juce::File::createTempFile ("open");
    folder.createDirectory();
    // A PCM header declaring a length; the data itself need not be there.
    const auto writeHeader = [&] (const juce::String& name, int channels, juce::int64 frames, int rate)
    {
        juce::MemoryOutputStream out;
        // The samples are 8-bit, one byte each, so the data size is frames times channels; the
        // byte rate and block size written below follow from the same fact.
        const auto dataBytes = (juce::uint32)(frames * channels);
        out.write ("RIFF", 4);
        // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk
        // and 8 for the data chunk header make 36, plus the data.
        out.writeInt ((int)(36 + dataBytes));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort ((short)channels);
        out.writeInt (rate);
        out.writeInt (rate * channels);
        out.writeShort ((short)channels);
        out.writeShort (8);
        out.write ("data", 4);
        out.writeInt ((int)dataBytes);
        // 0x80 is the midpoint of unsigned 8-bit audio, so these bytes are silence. Just 64 are
        // written even when the header declares 28800000 frames, which keeps the files tiny.
        for (int i = 0; i < 64; ++i)
            out.writeByte ((char)0x80);
        const auto file = folder.getChildFile (name);
        file.replaceWithData (out.getData(), out.getDataSize());
        return file;
    };
    juce::StringArray notices;
    f.editor.showNotice = [&] (const juce::String& title, const juce::String& text) { notices.add (title + ": " + text); };
    std::vector<Virodad::SampleReplaceRequest> requests;
    f.editor.onReplaceSampleSource = [&] (const Virodad::SampleReplaceRequest& r) { requests.push_back (r); };

    // The extension is a supported one, so the refusal has to come from the content.
    const auto text = folder.getChildFile ("Take.wav");
    text.replaceWithText ("not audio");
    struct Case
    {
        const char* what;
        juce::File file;
        juce::String notice; // empty: handed over
    };
    // The limit counts frames: 600 s at 48000 Hz is 28800000. At the 44100 Hz used here that many
    // frames last about 653 s and are still accepted.
    const Case cases[] = {
        {"unreadable", text,
         "Load Error: Could not read audio file: Take.wav\n\nSupported formats: WAV, MP3, FLAC, OGG, AIFF"},
        {"no frames", writeHeader ("empty.wav", 1, 0, 44100), "Load Error: Invalid audio file format"},
        {"one frame past ten minutes at 48 kHz", writeHeader ("long.wav", 1, 28800001, 44100),
         "Load Error: Audio file is too large (max 10 minutes)"},
        {"exactly at the limit", writeHeader ("Lead Vox.wav", 1, 28800000, 44100), {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The callbacks append to these lists, so both are emptied to keep one case's results out
        // of the next.
        notices.clear();
        requests.clear();
        f.editor.loadAudioFile (c.file);
        if (c.notice.isNotEmpty())
        {
            EXPECT_EQ (notices, juce::StringArray (c.notice));
            EXPECT_TRUE (requests.empty());
            continue;
        }
        EXPECT_TRUE (notices.isEmpty());
        ASSERT_EQ (requests.size(), 1u);
        const auto& r = requests[0];
        EXPECT_EQ (r.contentId, f.clip.uniqueId);
        EXPECT_EQ (r.sourceFile, c.file);
        // No decoded audio travels with the request; the receiver gets the file plus the name,
        // rate and length taken from it.
        EXPECT_EQ (r.audio, nullptr);
        EXPECT_TRUE (r.fromFile);
        // The name and the duration below are fixed values for the single accepted case; another
        // accepted case would need its own expected values in the table.
        EXPECT_EQ (r.name, "Lead Vox");
        EXPECT_DOUBLE_EQ (r.sampleRate, 44100.0);
        EXPECT_NEAR (r.durationSeconds, 28800000.0 / 44100.0, 1.0e-9);
    }
    // Without the limit any length is passed on.
    f.editor.enforceLengthLimit = false;
    requests.clear();
    f.editor.loadAudioFile (folder.getChildFile ("long.wav"));
    EXPECT_EQ (requests.size(), 1u);

    // "Open..." loads the chosen file; a cancelled chooser or another clip
    // shown meanwhile loads nothing.
    std::function<void (const juce::File&)> answer;
    // Keeping the editor's callback instead of calling it lets the test decide when the user
    // answers, and change the editor in between.
    f.editor.chooseFileToOpen = [&] (const juce::File&, std::function<void (const juce::File&)> chosen)
    { answer = std::move (chosen); };
    requests.clear();
    f.editor.handleFileMenu (1);
    ASSERT_TRUE (answer != nullptr);
    // A default-constructed File plays the part of a cancelled dialog.
    answer (juce::File());
    EXPECT_TRUE (requests.empty());
    answer (folder.getChildFile ("Lead Vox.wav"));
    EXPECT_EQ (requests.size(), 1u);
    f.editor.handleFileMenu (1);
    // The clip is taken away while the dialog is still pending, so the late answer must leave the
    // count at 1.
    f.editor.setContent (0);
    answer (folder.getChildFile ("Lead Vox.wav"));
    EXPECT_EQ (requests.size(), 1u);
    folder.deleteRecursively();
}

TEST (SampleEditorFiles, TheChoosersStartAtTheResolvedSampleFile)
{
    SampleEditorFixture f;
    // The folder is never created: these paths are only compared as names, so there is nothing to
    // delete at the end.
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
    // Records each path it is asked about and returns whatever answer holds at that moment, so one
    // resolver serves every row.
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
    // The first three rows offer a usable answer yet expect the fallback, which shows that the
    // resolver was not consulted; the fourth consults it and gets an empty file back.
    for (const auto& c : std::vector<Case>{{"no resolver", false, stored.getFullPathName(), moved, fallback},
                                           {"no stored path", true, {}, moved, fallback},
                                           {"a relative path", true, "Samples/take.wav", moved, fallback},
                                           {"the resolver finds nothing", true, stored.getFullPathName(), {}, fallback},
                                           {"resolved", true, stored.getFullPathName(), moved, moved}})
    {
        SCOPED_TRACE (c.what);
        asked.clear();
        answer = c.answer;
        // The explicit std::function gives both branches a common type; a bare lambda and nullptr
        // have none.
        f.editor.samplePathResolver = c.withResolver ? std::function<juce::File (const juce::File&)> (resolver) : nullptr;
        f.clip.sampleFilePath = c.path;
        EXPECT_EQ (f.editor.resolveSamplePath (fallback), c.expected);
        const bool consulted = c.withResolver && juce::File::isAbsolutePath (c.path);
        // Comparing the whole list also proves that one lookup asks the resolver exactly once. It
        // is checked before the menu call, which may add lookups of its own.
        EXPECT_EQ (asked, consulted ? juce::StringArray (c.path) : juce::StringArray());

        f.editor.handleFileMenu (1);
        // Without a folder of its own the dialog opens in the user's Music folder.
        const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
        EXPECT_EQ (opened, c.expected == fallback ? music : c.expected) << "\"Open...\" starts at it";
    }

    // Save and export suggest the clip's name beside the resolved file.
    const std::pair<int, const char*> writes[] = {{2, "Save Sample As..."}, {4, "Export Clip As..."}};
    // These checks rely on the state left by the last table row, where the resolver returns the
    // moved file, so "resolved" has to stay last.
    for (const auto& [item, expectedTitle] : writes)
    {
        // Both items suggest the same path, so without this reset a second item that opened no
        // dialog would pass on the first one's value.
        suggested = juce::File();
        f.editor.handleFileMenu (item);
        EXPECT_EQ (title, expectedTitle);
        EXPECT_EQ (suggested, moved.getSiblingFile ("Take.wav"));
    }
    f.select (0.1, 0.2);
    f.editor.handleFileMenu (5);
    EXPECT_EQ (suggested, moved.getSiblingFile ("Take_selection.wav"));
}

TEST (SampleEditorFiles, AnOwnersPrefixLeadsTheDefaultFileNames)
{
    SampleEditorFixture f;
    juce::StringArray suggested;
    f.editor.chooseFileToSave = [&] (const juce::String&, const juce::File& file, auto) { suggested.add (file.getFileName()); };
    // Items 3 and 5 open no dialog without a selection, and the lists below would then be shorter
    // than four names.
    f.select (0.1, 0.2);
    // Runs the four items in a fixed order and joins the suggested names, so position tells which
    // item produced which name.
    const auto names = [&]
    {
        suggested.clear();
        for (const int item : {2, 3, 4, 5}) // save, save selection, export, export selection
            f.editor.handleFileMenu (item);
        return suggested.joinIntoString ("|");
    };
    EXPECT_EQ (names(), "Take.wav|Take_selection.wav|Take.wav|Take_selection.wav");
    f.editor.setFileNamePrefix ("Lead");
    f.clip.name = "Vox";
    EXPECT_EQ (names(), "Lead - Vox.wav|Lead - Vox_selection.wav|Lead - Vox.wav|Lead - Vox_selection.wav");
    // With neither name nor prefix each item falls back to its own word: "sample" for save, "clip"
    // for export and "selection" for both selection items.
    f.clip.name = {};
    f.editor.setFileNamePrefix ({});
    EXPECT_EQ (names(), "sample.wav|selection.wav|clip.wav|selection.wav");
}
