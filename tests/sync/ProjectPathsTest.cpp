/*
 * Checks how sample and plug-in paths change between the form a project file stores and the
 * absolute form used after loading. The table tests feed single strings to the saving and the
 * loading function, then to the helpers that tell file paths from URLs and virtual paths. The last
 * test sends a whole JSON document through both directions, which shows which fields are visited
 * and how an escaping path is reported. The expectations hang on one fixed project file, and no
 * test creates the files it names.
 */
#include "sync/ProjectPaths.h"

#include <gtest/gtest.h>

namespace
{
const juce::File projectFile ("/home/user/Songs/Demo/Demo.kelv");
} // namespace

TEST (ProjectPaths, SavingMakesPathsInsideTheFolderRelative)
{
    struct Case
    {
        const char* stored;
        const char* expected;
    };
    // The first path lies under /home/user/Songs/Demo, so that prefix gives way to "project:".
    // "/home/user/Songs/other.wav" shares only the parent folder and stays absolute. The last four
    // are not absolute file paths and come back as they were.
    const Case cases[] = {
        {"/home/user/Songs/Demo/Samples/kick.wav", "project:Samples/kick.wav"},
        {"  /home/user/Songs/Demo/a.wav  ", "project:a.wav"},
        {"/home/user/Songs/other.wav", "/home/user/Songs/other.wav"},
        {"/opt/sounds/snare.wav", "/opt/sounds/snare.wav"},
        {"internal:piano", "internal:piano"},
        {"https://example.org/a.wav", "https://example.org/a.wav"},
        {"project:Samples/kick.wav", "project:Samples/kick.wav"},
        {"relative/file.wav", "relative/file.wav"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (makeProjectRelativePath (c.stored, projectFile), c.expected) << c.stored;
}

TEST (ProjectPaths, LoadingResolvesRelativePathsUnderTheProjectFolder)
{
    struct Case
    {
        const char* stored;
        const char* expected;
    };
    // "kick.wav" is resolved but "justaword" is not, since only the first looks like a file.
    // "Samples/../kick.wav" goes down one folder and up one, so it still ends inside the project
    // folder.
    const Case cases[] = {
        {"project:Samples/kick.wav", "/home/user/Songs/Demo/Samples/kick.wav"},
        {" project:a.wav ", "/home/user/Songs/Demo/a.wav"},
        {"./loops/b.wav", "/home/user/Songs/Demo/loops/b.wav"},
        {"loops\\c.wav", "/home/user/Songs/Demo/loops/c.wav"},
        {"kick.wav", "/home/user/Songs/Demo/kick.wav"},
        {"justaword", "justaword"},
        {"/opt/sounds/snare.wav", "/opt/sounds/snare.wav"},
        {"internal:drums", "internal:drums"},
        {"file://host/x.wav", "file://host/x.wav"},
        {"project:Samples/../kick.wav", "/home/user/Songs/Demo/kick.wav"},
    };
    for (const auto& c : cases)
    {
        // Starts as true, so the check below passes only if the call itself clears the flag, even
        // for paths it leaves alone.
        bool escaped = true;
        EXPECT_EQ (rewriteProjectPath (c.stored, projectFile, false, &escaped), c.expected) << c.stored;
        EXPECT_FALSE (escaped) << c.stored;
    }
}

TEST (ProjectPaths, PathsThatClimbOutOfTheProjectFolderAreNotResolved)
{
    // "project:Samples/../../x.wav" goes down one folder and up two, which ends in
    // /home/user/Songs. "project:.." names the parent folder itself.
    const char* cases[] = {"project:../secret.wav",
                           "project:../../../../etc/passwd",
                           "project:Samples/../../x.wav",
                           "../neighbour/kick.wav",
                           ".\\..\\..\\x.sfz",
                           "project:.."};
    for (auto* stored : cases)
    {
        bool escaped = false;
        const auto result = rewriteProjectPath (stored, projectFile, false, &escaped);
        EXPECT_TRUE (escaped) << stored;
        // The text comes back trimmed but unresolved, just as "justaword" does when loading, so
        // only the flag tells an escape from a path that needed no change.
        EXPECT_EQ (result, juce::String (stored).trim()) << stored;
    }
}

TEST (ProjectPaths, UrlAndVirtualPathTests)
{
    EXPECT_TRUE (isUrlOrVirtualPath (""));
    EXPECT_TRUE (isUrlOrVirtualPath ("project:x"));
    EXPECT_TRUE (isUrlOrVirtualPath ("internal:x"));
    EXPECT_TRUE (isUrlOrVirtualPath ("svn+ssh:thing"));
    EXPECT_TRUE (isUrlOrVirtualPath ("a://b"));
    EXPECT_FALSE (isUrlOrVirtualPath ("C:\\Samples\\a.wav"));
    EXPECT_FALSE (isUrlOrVirtualPath ("/a/b:c"));
    EXPECT_TRUE (looksLikeFilePath ("Kit.SFZ"));
    EXPECT_TRUE (looksLikeFilePath (".hidden"));
    EXPECT_FALSE (looksLikeFilePath ("word"));
    EXPECT_FALSE (looksLikeFilePath ("   "));
}

TEST (ProjectPaths, DocumentRewriteVisitsTheListedFieldsAndListsEscapes)
{
    // The files have different names, so a value that lands in the wrong field shows up. The
    // track's "name" looks like a path but must stay: fields are chosen by key, not by content.
    auto doc = juce::JSON::parse (R"({
        "contents": [ { "sampleFilePath": "project:Samples/a.wav" } ],
        "tracks": [ {
            "instrumentPluginPath": "project:../../evil.clap",
            "instrumentDesc": { "identifier": "project:Plugins/Synth.clap" },
            "contents": [ { "sampleFilePath": "project:b.wav" } ],
            "effects": [ { "pluginPath": "project:fx.clap", "internalState": { "sampleFilePath": "project:ir.wav" } } ],
            "plugins": { "effects": [ { "identifier": "project:e.clap" } ] },
            "name": "project:not a path field"
        } ],
        "global": { "masterEffects": [ { "desc": { "identifier": "project:m.clap" } } ] },
        "plugins": { "masterEffects": [ { "identifier": "project:pm.clap" } ], "3": { "instrument": { "identifier": "project:p3.clap" } } }
    })");
    ASSERT_TRUE (doc.isObject());

    ProjectPersistence::LoadIssueList issues;
    rewriteProjectPaths (doc, projectFile, false, &issues);

    const juce::String base ("/home/user/Songs/Demo/");
    auto track = doc["tracks"][0];
    EXPECT_EQ (doc["contents"][0]["sampleFilePath"].toString(), base + "Samples/a.wav");
    EXPECT_EQ (track["instrumentPluginPath"].toString(), "project:../../evil.clap");
    EXPECT_EQ (track["instrumentDesc"]["identifier"].toString(), base + "Plugins/Synth.clap");
    EXPECT_EQ (track["contents"][0]["sampleFilePath"].toString(), base + "b.wav");
    EXPECT_EQ (track["effects"][0]["pluginPath"].toString(), base + "fx.clap");
    EXPECT_EQ (track["effects"][0]["internalState"]["sampleFilePath"].toString(), base + "ir.wav");
    EXPECT_EQ (track["plugins"]["effects"][0]["identifier"].toString(), base + "e.clap");
    EXPECT_EQ (track["name"].toString(), "project:not a path field");
    EXPECT_EQ (doc["global"]["masterEffects"][0]["desc"]["identifier"].toString(), base + "m.clap");
    EXPECT_EQ (doc["plugins"]["masterEffects"][0]["identifier"].toString(), base + "pm.clap");
    EXPECT_EQ (doc["plugins"]["3"]["instrument"]["identifier"].toString(), base + "p3.clap");

    ASSERT_EQ (issues.size(), 1u);
    EXPECT_TRUE (issues[0].title.contains ("project:../../evil.clap"));

    // And back: every resolved path returns to its relative form.
    rewriteProjectPaths (doc, projectFile, true);
    // Two fields stand for the rest here: a top-level clip and an instrument under a numbered
    // track key.
    EXPECT_EQ (doc["contents"][0]["sampleFilePath"].toString(), "project:Samples/a.wav");
    EXPECT_EQ (doc["plugins"]["3"]["instrument"]["identifier"].toString(), "project:p3.clap");
}
