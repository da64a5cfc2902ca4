/*
 * Covers two readings of lesson files: the index that lists them in order, and the layout needs
 * that say which panels a lesson uses. The index takes embedded files, drops those that are not
 * lessons and sorts the rest. The needs come either from an object that states them or from the
 * target paths and methods of a lesson's actions. Input of the wrong type is expected to be
 * skipped, not to fail.
 */
#include "remote/tutorial/TutorialLessons.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace Virodad;

// Builds a list of embedded files from texts; the entries point into texts, so this object must
// outlive their use.
struct Files
{
    void add (const juce::String& name, const std::string& text)
    {
        // Each text has its own allocation because a short std::string keeps its characters inside
        // itself. Growing a plain vector of strings would move them and leave earlier entries
        // pointing at old memory.
        texts.push_back (std::make_unique<std::string> (text));
        files.push_back ({name, texts.back()->data(), (int) texts.back()->size()});
    }
    std::vector<std::unique_ptr<std::string>> texts;
    std::vector<EmbeddedFile> files;
};

// A file is listed when its name ends in .json in upper or lower case and its content is an object
// with a scenes array. Without a title the file name is used up to its last dot, so
// same.order.json becomes same.order.
TEST (TutorialLessonIndex, LessonsInOrderNamedByTitleOrFile)
{
    Files f;
    f.add ("later.json", R"({"lesson": "Later", "order": 20, "scenes": []})");
    f.add ("MKS50Profile.json", R"({"name": "profile", "patches": []})");
    f.add ("water_instrument.json", R"({"order": 10.9, "scenes": []})");
    f.add ("unordered.json", R"({"lesson": "Unordered", "scenes": []})");
    f.add ("same.order.json", R"({"order": 20, "scenes": [{}]})");
    f.add ("notes.txt", R"({"lesson": "Not JSON by name", "scenes": []})");
    f.add ("SHOUT.JSON", R"({"lesson": "Upper case name", "order": 30, "scenes": []})");
    f.add ("broken.json", R"({"lesson": "Broken", "scenes": [)");
    f.add ("array.json", R"([{"scenes": []}])");
    f.add ("scenes_object.json", R"({"lesson": "Object scenes", "scenes": {}})");
    f.add ("huge.json", R"({"lesson": "Huge", "order": 1e300, "scenes": []})");
    // An entry with no data at all must be skipped without being read.
    f.files.push_back ({"empty.json", nullptr, 0});

    const auto index = buildTutorialLessonIndex (f.files);
    juce::StringArray names;
    // The order is shown next to the name so that its conversion is checked too. 10.9 is cut to
    // 10; a missing order and 1e300 both become the largest int, which puts them last. Lessons
    // with equal order stay as they were added, as Later and same.order do at 20.
    for (const auto& lesson : index)
        names.add (lesson.name + "@" + juce::String (lesson.order));
    EXPECT_EQ (names.joinIntoString (", "),
               "water_instrument@10, Later@20, same.order@20, Upper case name@30, Unordered@2147483647, Huge@2147483647");
    // The index keeps the file's text unchanged, with the order still 10.9.
    EXPECT_EQ (index[0].json, juce::String (R"({"order": 10.9, "scenes": []})"));
}

TEST (TutorialLayoutNeeds, TargetPathsAndActions)
{
    // One action and the four needs expected from it; the two lists are written as text joined by
    // commas.
    struct Case
    {
        const char* action; // one action of a one-scene lesson
        bool browser;
        const char* bottomTabs;
        bool routingTab;
        const char* lanes;
    };
    // The head of a path selects the need: knob and rack ask for the Rack tab, pianoroll and beats
    // for Content, and both scale and chords for the harmony lane. Surrounding spaces are ignored.
    // A drag is read at both ends, so one action can need a tab and a lane, while an end that is
    // no text is skipped. Methods count as well as paths, and placeNotes counts only as a JSON
    // true, not as the text "yes".
    const Case cases[] = {
        {R"({"click": "tab/Mixer|mixer/strip/0/fader"})", false, "Mixer", false, ""},
        {R"({"pointTo": " browser/item/Drums "})", true, "", false, ""},
        {R"({"highlight": "knob/cutoff|rack/slot/1"})", false, "Rack", false, ""},
        {R"({"doubleClick": "pianoroll/note/60"})", false, "Content", false, ""},
        {R"({"click": "tab/"})", false, "", false, ""},
        {R"({"click": "TRACKS/view/ROUTING"})", false, "", true, ""},
        {R"({"click": "routing/node/1"})", false, "", true, ""},
        {R"({"click": "lanes/header/scale/button"})", false, "", false, "harmony"},
        {R"({"click": "lanes/chords"})", false, "", false, "harmony"},
        {R"({"click": "lanes/tempo/point/1|lanes/velocity"})", false, "", false, "tempo"},
        {R"({"click": "Mixer/strip"})", false, "", false, ""}, // heads are case-sensitive
        {R"({"drag": {"from": "beats/step/0/0", "to": "lanes/markers"}})", false, "Content", false, "markers"},
        {R"({"gesture": {"from": "knob/x", "to": 5}})", false, "Rack", false, ""},
        {R"({"openFolder": "", "selectItem": "Drums"})", true, "", false, ""},
        {R"({"openFolder": "", "selectItem": ""})", false, "", false, ""},
        {R"({"placeNotes": true})", false, "Content", false, ""},
        {R"({"placeNotes": "yes"})", false, "", false, ""},
        {R"({"method": "content.notes.set"})", false, "Content", false, ""},
        {R"({"method": "audio.importClip"})", false, "Content", false, ""},
        {R"({"method": "ui.setBottomTab", "params": {"name": "Inputs"}})", false, "Inputs", false, ""},
        {R"({"method": "ui.setBottomTab", "params": {}})", false, "", false, ""},
        {R"({"method": "ui.setTracksView", "params": {"name": "Routing"}})", false, "", true, ""},
        {R"({"method": "ui.routing.connect"})", false, "", true, ""},
        {R"({"click": 7, "highlight": ["tab/Mixer"]})", false, "", false, ""},
    };
    for (const auto& c : cases)
    {
        const auto lesson = juce::JSON::parse (juce::String (R"({"scenes": [{"actions": [)") + c.action + "]}]}");
        const auto needs = parseTutorialLessonScenes (lesson);
        EXPECT_EQ (needs.browser, c.browser) << c.action;
        // Joining the list checks its number and order along with the names, and an empty text
        // stands for no tabs.
        EXPECT_EQ (needs.bottomTabs.joinIntoString (","), c.bottomTabs) << c.action;
        EXPECT_EQ (needs.routingTab, c.routingTab) << c.action;
        EXPECT_EQ (needs.lanes.joinIntoString (","), c.lanes) << c.action;
    }
}

// Needs stated directly as an object follow the same rule of no duplicates as those gathered from
// a lesson.
TEST (TutorialLayoutNeeds, ObjectFormAndWholeLessons)
{
    const auto needs = collectTutorialLayoutNeeds (juce::JSON::parse (
        R"({"browser": true, "bottomTabs": ["Mixer", "", "Mixer", "mixer"], "routingTab": 1, "lanes": "tempo"})"));
    EXPECT_TRUE (needs.browser);
    // Empty names and repeats are dropped, but the comparison is case-sensitive, so Mixer and
    // mixer both stay.
    EXPECT_EQ (needs.bottomTabs.joinIntoString (","), "Mixer,mixer");
    EXPECT_FALSE (needs.routingTab); // only a JSON boolean counts
    EXPECT_TRUE (needs.lanes.isEmpty());
    // Writing the needs out gives all four keys, even when a list is empty or a flag is false.
    EXPECT_EQ (juce::JSON::toString (needs.toVar(), true),
               R"({"browser": true, "bottomTabs": ["Mixer", "mixer"], "routingTab": false, "lanes": []})");

    // Needs gather over scenes without duplicates; scenes or actions of the wrong type add nothing.
    const auto lesson = juce::JSON::parse (R"({"scenes": [
        {"actions": [{"click": "mixer/strip/1"}, {"click": "tab/Mixer"}]},
        {"actions": {"click": "browser"}},
        "scene",
        {"actions": [{"method": "content.create"}, {"pointTo": "lanes/tempo"}, {"pointTo": "lanes/tempo"}]}]})");
    const auto gathered = parseTutorialLessonScenes (lesson);
    // The browser click sits in an actions object instead of an array, so it does not count.
    EXPECT_FALSE (gathered.browser);
    // Mixer is named by two actions but listed once, at the place of its first use; content.create
    // then adds Content.
    EXPECT_EQ (gathered.bottomTabs.joinIntoString (","), "Mixer,Content");
    EXPECT_EQ (gathered.lanes.joinIntoString (","), "tempo");
    // A lesson that is just a number gives empty needs.
    EXPECT_TRUE (parseTutorialLessonScenes (juce::var (3)).bottomTabs.isEmpty());
}
} // namespace
