// A lesson from outside ("tutorial.prepareLayout" with a "lesson", or an
// embedded file): as the lesson index reads a file and as the layout needs
// are gathered from it. Whatever the bytes hold, the needs list each tab and
// lane once, lanes only from the five ruler lanes, and a second reading gives
// the same answer.

#include "fuzz/FuzzInput.h"

#include "remote/tutorial/TutorialLessons.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace Virodad;
    const auto text = VirodadFuzz::textFromBytes (data, size);
    const auto utf8 = text.toStdString();
    const auto index = buildTutorialLessonIndex ({{"lesson.json", utf8.data(), (int) utf8.size()}});
    VirodadFuzz::check (index.size() <= 1, "one file gave several lessons");
    for (const auto& lesson : index)
        VirodadFuzz::check (lesson.name.isNotEmpty(), "a lesson without a name");

    const auto parsed = VirodadFuzz::jsonFromBytes (data, size);
    for (const auto& needs : {parseTutorialLessonScenes (parsed), collectTutorialLayoutNeeds (parsed)})
    {
        for (const auto* list : {&needs.bottomTabs, &needs.lanes})
        {
            auto unique = *list;
            unique.removeDuplicates (false);
            VirodadFuzz::check (unique.size() == list->size(), "a tab or lane listed twice");
            VirodadFuzz::check (! list->contains (juce::String()), "an empty tab or lane name");
        }
    }
    for (const auto& lane : parseTutorialLessonScenes (parsed).lanes)
        VirodadFuzz::check (tutorialLaneNames().contains (lane), "a lane outside the five");
    const auto a = parseTutorialLessonScenes (parsed), b = parseTutorialLessonScenes (parsed);
    VirodadFuzz::check (a.browser == b.browser && a.routingTab == b.routingTab && a.bottomTabs == b.bottomTabs
                            && a.lanes == b.lanes,
                        "two readings differ");
    return 0;
}
