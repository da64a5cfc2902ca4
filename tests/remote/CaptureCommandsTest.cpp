/*
 * Checks the commands that write a surface to a PNG, compare two PNGs and prepare the editors.
 * CaptureHost writes a small real image, so those tests look at files on disk as well as replies,
 * and each works in a TempFolder that is removed at scope exit. EditorHost instead turns its piano
 * roll and beats calls into strings, which shows both the values after defaults and limits and
 * that a refused command never reached the editor. Requests go through the executor after the
 * host's constructor has registered the commands.
 */
#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/ImageComparison.h"
#include "remote/commands/CaptureCommands.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

// Plays the part of the application for captures: "window" can be captured, "hidden" exists but is
// not showing, and other names are unknown. testMode is on by default, because the capture and
// compare methods are answered only then.
struct CaptureHost : TestHost
{
    CaptureHost() { addCaptureCommands (executor); }
    bool isTestMode() const override { return testMode; }
    SurfaceCapture captureSurface (const juce::String& name, const juce::File& file) override
    {
        if (name == "hidden")
            return {SurfaceCapture::Outcome::notShowing, {}, 0, 0};
        // The default result stands for an unknown surface, which the command turns into "unknown
        // surface: nowhere" in the table further down.
        if (name != "window")
            return {};
        juce::Image image (juce::Image::ARGB, 4, 3, true);
        // A file stream does not create missing folders, and one test asks for
        // new/folder/shot.png. Without this line that file would not be written.
        file.getParentDirectory().createDirectory();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return {SurfaceCapture::Outcome::written, {}, 4, 3};
    }
    juce::var run (const juce::String& method, const juce::var& params) { return executor.execute (method, params); }
    bool testMode = true;
};

// holder supplies a unique temporary path, which folder then uses as a directory. Members are
// initialised in declaration order, so holder must stay above folder. The destructor removes the
// whole tree, including the files a test has added.
struct TempFolder
{
    juce::TemporaryFile holder;
    juce::File folder = holder.getFile();
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
};

// Fills the image with one opaque colour in which only blue varies, so the difference between two
// images is known exactly: 58 against 50 is 8 in one channel and 0 in the others.
juce::File writePng (const juce::File& file, int width, int height, juce::uint8 blue)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), juce::Colour (200, 100, blue));
    juce::FileOutputStream out (file);
    // JUCE opens an existing file for appending, so the position is reset and the old content cut
    // off. Otherwise a second write to the same path would leave the earlier image in front.
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

// Builds the parameters directly, so file paths need no JSON escaping. The returned var takes over
// the new object by reference counting, and nothing has to delete it.
juce::var params (std::initializer_list<std::pair<const char*, juce::var>> entries)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [name, value] : entries)
        object->setProperty (name, value);
    return juce::var (object);
}

TEST (CaptureCommands, TestOnlyMethodsAnswerOnlyInTestMode)
{
    CaptureHost host;
    host.testMode = false;
    // Outside test mode the reply is worded as for a method that does not exist, whatever
    // parameters come with it.
    for (const auto* method : {"ui.captureSurface", "ui.compareImage", "cloud.setSessionToken", "test.audio.getState", "test.midi.inject"})
    {
        const auto reply = host.run (method, params ({{"path", "x.png"}, {"goldenPath", "y.png"}}));
        EXPECT_EQ (codeOf (reply), "METHOD_NOT_FOUND") << method;
        EXPECT_EQ (messageOf (reply), juce::String ("Unsupported method: ") + method);
    }
    // Ordinary commands must not be classed as test-only, or they would vanish outside test mode.
    EXPECT_FALSE (isTestOnlyControlMethod ("track.setVolume"));
    EXPECT_FALSE (isTestOnlyControlMethod ("ui.getViewState"));
}

TEST (CaptureCommands, CompareImages)
{
    TempFolder temp;
    const auto a = writePng (temp.folder.getChildFile ("a.png"), 10, 10, 50);
    const auto b = writePng (temp.folder.getChildFile ("b.png"), 10, 10, 58); // every pixel 8 off in blue
    const auto tall = writePng (temp.folder.getChildFile ("tall.png"), 10, 11, 50);

    CaptureHost host;
    // A file compared with itself gives the full reply with no differences. The text comparison
    // also fixes the order of the properties and their number format, such as 0.0 for the
    // percentage.
    auto reply = host.run ("ui.compareImage", params ({{"path", a.getFullPathName()}, {"goldenPath", a.getFullPathName()}}));
    EXPECT_EQ (juce::JSON::toString (reply["data"], true),
               R"({"comparable": true, "match": true, "actualWidth": 10, "actualHeight": 10, "goldenWidth": 10, )"
               R"("goldenHeight": 10, "diffPixelCount": 0, "diffPixelPct": 0.0, "maxChannelDelta": 0})");

    // With no limits sent, the defaults accept a difference of 8, and maxChannelDelta still
    // reports it.
    reply = host.run ("ui.compareImage", params ({{"path", a.getFullPathName()}, {"goldenPath", b.getFullPathName()}}));
    EXPECT_TRUE (static_cast<bool> (reply["data"]["match"]));
    EXPECT_EQ (reply["data"]["maxChannelDelta"], juce::var (8));
    // A tolerance of 7 is below the difference of 8, so all 10 x 10 = 100 pixels count as
    // different. That is 100 percent, above the permitted 0.
    reply = host.run ("ui.compareImage", params ({{"path", a.getFullPathName()}, {"goldenPath", b.getFullPathName()},
                                                  {"channelTolerance", 7}, {"maxDiffPixelPct", 0}}));
    EXPECT_FALSE (static_cast<bool> (reply["data"]["match"]));
    EXPECT_EQ (reply["data"]["diffPixelCount"], juce::var (juce::int64 (100)));
    EXPECT_DOUBLE_EQ (static_cast<double> (reply["data"]["diffPixelPct"]), 100.0);

    // Images of different size are not compared, but both sizes are still reported so the caller
    // can see the mismatch.
    reply = host.run ("ui.compareImage", params ({{"path", a.getFullPathName()}, {"goldenPath", tall.getFullPathName()}}));
    EXPECT_FALSE (static_cast<bool> (reply["data"]["comparable"]));
    EXPECT_EQ (reply["data"]["error"].toString(), "size mismatch: actual 10x10 vs golden 10x11");
    EXPECT_EQ (reply["data"]["goldenHeight"], juce::var (11));

    // A problem with a file is reported in data.error and not as a command error. The golden file
    // is readable here, yet its width is given as 0.
    const auto missing = temp.folder.getChildFile ("missing.png");
    reply = host.run ("ui.compareImage", params ({{"path", missing.getFullPathName()}, {"goldenPath", a.getFullPathName()}}));
    EXPECT_EQ (reply["data"]["error"].toString(), "file not found: " + missing.getFullPathName());
    EXPECT_EQ (reply["data"]["goldenWidth"], juce::var (0));

    const auto text = temp.folder.getChildFile ("notes.png");
    // The name ends in .png, so the request is accepted and it is the decoding that fails.
    text.replaceWithText ("not an image");
    reply = host.run ("ui.compareImage", params ({{"path", a.getFullPathName()}, {"goldenPath", text.getFullPathName()}}));
    EXPECT_EQ (reply["data"]["error"].toString(), "could not decode image: " + text.getFullPathName());

    EXPECT_EQ (messageOf (host.run ("ui.compareImage", params ({{"path", a.getFullPathName()}}))), "path and goldenPath are required");
    // The ".." is refused as a bad parameter. Had the path been tried as a file, the answer would
    // have come back in data.error.
    EXPECT_EQ (codeOf (host.run ("ui.compareImage", params ({{"path", a.getFullPathName()},
                                                             {"goldenPath", temp.folder.getFullPathName() + "/../b.png"}}))), "INVALID_PARAM");
}

TEST (CaptureCommands, CaptureWritesOnlyPngFilesAndNeverThroughALink)
{
    TempFolder temp;
    CaptureHost host;
    // Neither new nor folder exists yet. No surface is sent either, so the reply also shows that
    // "window" is the default.
    const auto shot = temp.folder.getChildFile ("new/folder/shot.png");
    auto reply = host.run ("ui.captureSurface", params ({{"path", shot.getFullPathName()}}));
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_EQ (reply["data"]["surface"].toString(), "window");
    EXPECT_EQ (reply["data"]["width"], juce::var (4));
    EXPECT_TRUE (shot.existsAsFile());

    const auto linkTarget = temp.folder.getChildFile ("real");
    linkTarget.createDirectory();
    const auto link = temp.folder.getChildFile ("link");
    // The link must really exist, or the symbolic link row below would test an ordinary missing
    // folder.
    ASSERT_EQ (symlink (linkTarget.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    struct Case
    {
        juce::String surface, path, code, message;
    };
    // The first four rows name "window", which the host would write without complaint, so the
    // refusal has to come from the path check. The last two have good paths and fail on the
    // outcome the host returns.
    const Case cases[] = {
        {"window", "", "INVALID_PARAM", "path is required"},
        {"window", temp.folder.getFullPathName() + "/shot.txt", "INVALID_PARAM", "path must end with .png"},
        {"window", temp.folder.getFullPathName() + "/a/../../x.png", "INVALID_PARAM", "path must not contain \"..\""},
        {"window", link.getFullPathName() + "/x.png", "INVALID_PARAM", "path must not pass through a symbolic link"},
        {"nowhere", temp.folder.getFullPathName() + "/n.png", "INVALID_PARAM", "unknown surface: nowhere"},
        {"hidden", temp.folder.getFullPathName() + "/h.png", "COMMAND_FAILED", "surface is not showing: hidden (select its tab/panel first)"},
    };
    for (const auto& c : cases)
    {
        reply = host.run ("ui.captureSurface", params ({{"surface", c.surface}, {"path", c.path}}));
        EXPECT_EQ (codeOf (reply), c.code) << c.path;
        EXPECT_EQ (messageOf (reply), c.message) << c.path;
    }
    // The reply alone would not show whether a file had been written before the refusal, so the
    // folder behind the link is checked too.
    EXPECT_FALSE (linkTarget.getChildFile ("x.png").exists());
}

// Records what the editors are asked to show.
struct EditorHost : TestHost
{
    EditorHost() { addCaptureCommands (executor); }
    bool hasPianoRoll() override { return pianoRoll; }
    // Whole doubles print without a decimal part, so 0.0 and 16.0 are recorded as "0 16", while
    // 6.5 stays as it is.
    void preparePianoRoll (double start, double end, int low, int high) override
    {
        calls.add ("region " + juce::String (start) + " " + juce::String (end) + " " + juce::String (low) + " "
                   + juce::String (high));
    }
    void focusPianoRollNotes (juce::int64 id, double fraction) override
    {
        calls.add ("focus " + juce::String (id) + " " + juce::String (fraction));
    }
    // The call is recorded even when the answer is false.
    bool prepareBeatsEditor() override
    {
        calls.add ("beats");
        return beats;
    }
    juce::var run (const juce::String& method, const juce::String& params) { return executor.execute (method, parse (params)); }

    bool pianoRoll = true, beats = true;
    juce::StringArray calls;
};

TEST (EditorPreparation, ThePianoRollRegionIsCheckedAndShown)
{
    struct Case
    {
        const char* params;
        const char* call;  // empty: refused
        const char* error;
    };
    // The defaults are beat 0, an end 16 beats after the start and notes 48 to 72, so a start of 4
    // gives 4 + 16 = 20. A start of -1 gets the end 15, which is later, so it is the lower limit
    // that refuses it. Equal notes are allowed but equal beats are not. The text "50" is read as
    // 50, 60.7 is cut to 60, and 1e20 must be refused although it does not fit an int.
    const Case cases[] = {
        {"{}", "region 0 16 48 72", ""},
        {R"({"startBeat": 4})", "region 4 20 48 72", ""},
        {R"({"startBeat": 2, "endBeat": 6.5, "lowNote": 0, "highNote": 127})", "region 2 6.5 0 127", ""},
        {R"({"lowNote": 60, "highNote": 60})", "region 0 16 60 60", ""},
        {R"({"startBeat": 4, "endBeat": 4})", "", "endBeat must be after startBeat, and startBeat >= 0"},
        {R"({"startBeat": -1})", "", "endBeat must be after startBeat, and startBeat >= 0"},
        {R"({"lowNote": 80, "highNote": 60})", "", "notes must satisfy 0 <= lowNote <= highNote <= 127"},
        {R"({"highNote": 128})", "", "notes must satisfy 0 <= lowNote <= highNote <= 127"},
        {R"({"lowNote": -1})", "", "notes must satisfy 0 <= lowNote <= highNote <= 127"},
        {R"({"lowNote": "50", "highNote": 60.7})", "region 0 16 50 60", ""},
        {R"({"highNote": 1e20})", "", "notes must satisfy 0 <= lowNote <= highNote <= 127"},
    };
    for (const auto& c : cases)
    {
        EditorHost host;
        const auto reply = host.run ("ui.pianoRoll.prepare", c.params);
        SCOPED_TRACE (c.params);
        // For a refused row the expected call is empty, so this also proves that the host was not
        // asked to show anything.
        EXPECT_EQ (host.calls.joinIntoString ("|"), c.call);
        if (*c.error == 0)
            EXPECT_TRUE (static_cast<bool> (reply["ok"]));
        else
            EXPECT_EQ (messageOf (reply), c.error);
    }
}

TEST (EditorPreparation, FocusNeedsAPianoRollAndANotesClip)
{
    EditorHost host;
    // Works on a copy of the state and puts it back whole, so that clip 5 exists but is not a
    // notes clip.
    auto state = host.store.getState();
    state.contents[5].type = VirodadStore::ContentState::Type::Beats;
    host.store.replaceState (state, true);

    // The fraction is limited to 0.05 at the low end and 1 at the high end, and is 0.5 when left
    // out: 0, 3 and nothing become 0.05, 1 and 0.5.
    EXPECT_TRUE (static_cast<bool> (host.run ("ui.pianoRoll.focusNotes", R"({"contentId": 9, "fraction": 0})")["ok"]));
    EXPECT_TRUE (static_cast<bool> (host.run ("ui.pianoRoll.focusNotes", R"({"contentId": 9, "fraction": 3})")["ok"]));
    EXPECT_TRUE (static_cast<bool> (host.run ("ui.pianoRoll.focusNotes", R"({"contentId": 9})")["ok"]));
    EXPECT_EQ (host.calls.joinIntoString ("|"), "focus 9 0.05|focus 9 1|focus 9 0.5");

    const auto beats = host.run ("ui.pianoRoll.focusNotes", R"({"contentId": 5})");
    EXPECT_EQ (codeOf (beats), "INVALID_CONTENT");
    EXPECT_EQ (messageOf (beats), "contentId is not a notes clip");
    // An id with no clip gets the same code as a clip of the wrong type.
    EXPECT_EQ (codeOf (host.run ("ui.pianoRoll.focusNotes", R"({"contentId": 777})")), "INVALID_CONTENT");

    host.pianoRoll = false;
    // Earlier calls are cleared so that the final check sees only what happens without a piano
    // roll.
    host.calls.clear();
    EXPECT_EQ (messageOf (host.run ("ui.pianoRoll.focusNotes", R"({"contentId": 9})")), "no piano roll");
    EXPECT_EQ (messageOf (host.run ("ui.pianoRoll.prepare", "{}")), "no piano roll");
    EXPECT_TRUE (host.calls.isEmpty());
}

TEST (EditorPreparation, TheBeatsEditorIsReset)
{
    EditorHost host;
    EXPECT_TRUE (static_cast<bool> (host.run ("ui.beats.prepare", "{}")["ok"]));
    // The host's return value alone decides between success and "no beats editor".
    host.beats = false;
    const auto reply = host.run ("ui.beats.prepare", "{}");
    EXPECT_EQ (codeOf (reply), "COMMAND_FAILED");
    EXPECT_EQ (messageOf (reply), "no beats editor");
}
} // namespace
} // namespace Virodad
