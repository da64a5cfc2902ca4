// The piano roll's controller lane in the running window shows the clip's
// stored automation of the chosen controller, and a click in it adds a point
// to the clip as one undo step; deleting the lane there brings its track's
// lane into the arrangement's view.

#include "arrangement/view/TracksArrangementPanel.h"
#include "editors/PianoRollContainer.h"
#include "shell/ProjectWindowFixture.h"
#include "store/json/AutomationLaneJson.h"
#include "widgets/AutomationParamSelectorComponent.h"
#include "widgets/ThemedDialogContents.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The test clip runs for eight beats with modwheel points at beats 0 and 6, so a click at beat 3
// falls well away from both. Two tests edit this text with String::replace, which changes nothing
// when its search text is not found; the spacing and order inside "clipAutomationData" and
// "points" must therefore stay in step with those search strings.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Wheel", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 600, "nextTrackId": 70,
  "tracks": [
    {"trackId": 61, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [517]}],
  "contents": [
    {"id": 517, "trackIndex": 0, "type": 0, "name": "Swell", "startBeat": 0.0, "lengthBeats": 8.0, "lengthIsManual": true,
     "notesData": [{"note": 60, "start": 0.0, "duration": 4.0, "velocity": 100}],
     "clipAutomationData": [{"parameterId": "instrument:midi:modwheel", "enabled": true,
       "points": [{"beatPosition": 0.0, "value": 0.1}, {"beatPosition": 6.0, "value": 0.9}]}]}]
})";

// Chooses the roll's lane through the interface: pickLane opens the picker with openLanePicker and
// hands it to clickRow, which matches a row by its exact label, star included. The roll must
// already show a clip, so the tests first double-click the clip in the arrangement and wait until
// the roll reports its id.
class PianoRollControllerLane : public VirodadTest::ProjectWindowFixture
{
protected:
    // The lane button clicked: the searchable picker it opens, once it shows.
    AutomationParamSelectorComponent* openLanePicker()
    {
        // The wait's own result is dropped. Each poll stores what getOpenPicker returned, so after
        // a timeout the caller gets the last value seen, null when no picker opened, and has to
        // check it before use.
        click (shell->getPianoRoll().getLaneSelector());
        AutomationParamSelectorComponent* picker = nullptr;
        pumpMessagesUntil ([&] { return (picker = AutomationParamSelectorComponent::getOpenPicker()) != nullptr && picker->isShowing(); },
                           3000);
        return picker;
    }
    // The item rows of the open picker, top to bottom.
    static juce::StringArray items (AutomationParamSelectorComponent& picker)
    {
        juce::StringArray labels;
        // Entries of another kind are skipped, so positions in the returned list are not positions
        // in getEntries(). The labels keep their star, as in "Modwheel *".
        for (const auto& e : picker.getEntries())
            if (e.kind == 2)
                labels.add (e.label);
        return labels;
    }
    // A click on the picker's row that reads the label, scrolled into view first.
    bool clickRow (AutomationParamSelectorComponent& picker, const juce::String& label)
    {
        auto& viewport = picker.getViewport();
        auto* rows = viewport.getViewedComponent();
        // Row positions are found by probing down the list one pixel at a time at x 10. The e >= 0
        // test comes before the cast to size_t, as a negative index would turn into a huge one.
        // The first y that matches is the row's top edge.
        for (int y = 0; y < rows->getHeight(); ++y)
            if (const int e = picker.entryAt (10, y); e >= 0 && picker.getEntries()[(size_t) e].kind == 2
                                                        && picker.getEntries()[(size_t) e].label == label)
            {
                // For a row whose top is at y 48 the view scrolls to 38 and the click lands at
                // (10, 51), just inside the row. The max keeps the first rows from asking for a
                // negative scroll position.
                viewport.setViewPosition (0, std::max (0, y - 10));
                clickAt (*rows, {10.0f, (float) y + 3.0f});
                // Success means that the picker closed after the click, not merely that the row
                // was found. A label that is not listed gives false without any click.
                return pumpMessagesUntil ([] { return AutomationParamSelectorComponent::getOpenPicker() == nullptr; }, 3000);
            }
        return false;
    }
    void pickLane (const juce::String& label)
    {
        // A failed ASSERT in a helper leaves the helper but not the test that called it. The tests
        // therefore wait for currentLane() themselves before they dereference it.
        auto* picker = openLanePicker();
        ASSERT_NE (picker, nullptr) << "no picker";
        ASSERT_TRUE (clickRow (*picker, label)) << items (*picker).joinIntoString ("|");
    }
};

TEST_F (PianoRollControllerLane, ShowsTheClipsControllerAutomationAndAClickAddsAPoint)
{
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (0) != nullptr && panel.getLane (0)->isShowing(); }, 5000));
    auto* trackLane = panel.getLane (0);
    // Beat 1 lies inside the clip, which covers beats 0 to 8, and half the height keeps the click
    // away from the lane's edges. The wait above makes sure the lane exists and is on screen
    // first.
    doubleClickAt (*trackLane, {(float) (1.0 * panel.getPixelsPerBeat()), trackLane->getHeight() * 0.5f});
    auto& roll = shell->getPianoRoll();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return roll.getContent() == 517 && roll.isShowing(); }, 3000));
    pumpMessages (10);

    // The star belongs to the label here, because the clip already stores a modwheel lane.
    pickLane ("Modwheel *");
    auto& lane = roll.getLane();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lane.currentLane() != nullptr; }, 3000)) << "the lane shows no stored automation";
    EXPECT_EQ (lane.currentLane()->points.size(), 2u);
    screenshot ("piano_roll_modwheel_lane");

    // Parses the clip's automation from the store anew on each call, so it tells what was saved
    // rather than what the lane draws. A missing modwheel lane counts as 0 points, the same as an
    // empty one. Clip 517 has to exist, since the result of findContent is dereferenced directly.
    const auto stored = [&]
    {
        for (const auto& l : VirodadStore::automationLanesFromVar (shell->getStore().getState().findContent (517)->clipAutomationData))
            if (l.parameterId == "instrument:midi:modwheel")
                return l.points.size();
        return (size_t) 0;
    };
    const auto undoBefore = shell->getStore().getUndoCount();
    // Beat 3 is turned into pixels and shifted by 60: at 40 px a beat the click would be at x 180.
    const float x = 60.0f + (float) (3.0 * lane.pixelsPerBeat());
    clickAt (lane, {x, lane.getHeight() * 0.3f});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return stored() == 3u; }, 3000)) << "no point added: " << stored();
    EXPECT_EQ (lane.currentLane()->points.size(), 3u) << "the lane shows the new point";
    // An exact difference of one also catches a click that saves its point in two steps.
    EXPECT_EQ (shell->getStore().getUndoCount(), undoBefore + 1);
}

// The lane button opens the searchable picker of the lane's targets, in the
// list's order with the clip's stored lanes marked; a picked row becomes the
// lane, "CC number..." asks for a controller and lists its lane afterwards.
TEST_F (PianoRollControllerLane, TheLaneButtonPicksFromASearchableListOfTheClipsTargets)
{
    // The CC 74 lane goes in ahead of the modwheel lane, and its closing comma keeps the JSON
    // valid. The picker is still expected to list Modwheel first, so the check below would notice
    // a list that merely followed the stored order.
    ASSERT_TRUE (openWindow (juce::String (project).replace (
        R"("clipAutomationData": [)",
        R"("clipAutomationData": [{"parameterId": "instrument:midi:cc:74", "enabled": true,
            "points": [{"beatPosition": 1.0, "value": 0.5}]},)")));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (0) != nullptr && panel.getLane (0)->isShowing(); }, 5000));
    doubleClickAt (*panel.getLane (0), {(float) (1.0 * panel.getPixelsPerBeat()), panel.getLane (0)->getHeight() * 0.5f});
    auto& roll = shell->getPianoRoll();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return roll.getContent() == 517 && roll.isShowing(); }, 3000));
    pumpMessages (10);
    auto& button = roll.getLaneSelector();
    EXPECT_EQ (button.getButtonText(), "Note velocity");

    // A SafePointer turns null when its component is deleted. The picker goes away once a row is
    // chosen, and the same variable is filled again for the later openings.
    juce::Component::SafePointer<AutomationParamSelectorComponent> picker (openLanePicker());
    ASSERT_NE (picker.getComponent(), nullptr) << "the button opened no picker";
    auto* box = picker->findParentComponentOfClass<juce::CallOutBox>();
    ASSERT_NE (box, nullptr);
    // Both centres are taken in screen coordinates, since the call-out box and the button need not
    // share a parent.
    EXPECT_LT (box->getScreenBounds().getCentre().getDistanceFrom (button.getScreenBounds().getCentre()), 400)
        << "the picker is not at the button";
    const auto shown = items (*picker);
    // (the picker marks the rows with data with a star)
    const juce::StringArray expected{"Note velocity", "Note panning", "Aftertouch", "Modwheel *", "Pitch", "CC 74 *", "CC number..."};
    // Just the leading rows are compared, so the list may go on after "CC number...". Checking the
    // size first reports a short list as such, with its labels, before the single rows are
    // compared.
    ASSERT_GE (shown.size(), expected.size()) << shown.joinIntoString ("|");
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (shown[i], expected[i]) << shown.joinIntoString ("|");
    // The rows with stored data stand out.
    for (const auto& e : picker->getEntries())
    {
        if (e.kind == 2)
        {
            // The emphasis is looked up by the entry's itemIndex, not by its place in
            // getEntries(). Comparing with the label test works both ways: a row without stored
            // data must not stand out either.
            EXPECT_EQ (picker->isItemEmphasised (e.itemIndex), e.label == "Modwheel *" || e.label == "CC 74 *") << e.label;
        }
    }
    screenshotOf (*box, "piano_roll_lane_picker");

    picker->setSearchText ("cc");
    // The lower-case search has to match the upper-case "CC" labels. The size is polled, so the
    // list may take a moment to shrink to the two rows.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return picker != nullptr && items (*picker).size() == 2; }, 3000))
        << items (*picker).joinIntoString ("|");
    EXPECT_EQ (items (*picker).joinIntoString ("|"), "CC 74 *|CC number...");
    ASSERT_TRUE (clickRow (*picker, "CC 74 *"));
    // The button shows the label without the star, while the lane target is the parameter id as
    // the clip stores it.
    EXPECT_EQ (button.getButtonText(), "CC 74");
    EXPECT_EQ (roll.getLaneTarget(), "instrument:midi:cc:74");
    auto& lane = roll.getLane();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lane.currentLane() != nullptr; }, 3000)) << "the lane shows no stored automation";
    // One point tells this lane from the modwheel lane, which has two.
    EXPECT_EQ (lane.currentLane()->points.size(), 1u);

    // A new controller lane through the prompt: 300 is controller 127.
    using Prompt = Virodad::ThemedDialog::detail::TextInputDialogContent;
    // Searches the top-level windows from the last index down for one with both the right content
    // type and the right title. Null means no such prompt is open, which lets the same lambda wait
    // for the prompt to appear and later to close. The pointer it returns is good for as long as
    // the dialog lives, so "asked" is not touched after the OK click.
    const auto prompt = []() -> Prompt* {
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (auto* c = dynamic_cast<Prompt*> (w->getContentComponent()); c != nullptr && w->getName() == "MIDI CC lane")
                    return c;
        return nullptr;
    };
    picker = openLanePicker();
    ASSERT_NE (picker.getComponent(), nullptr);
    ASSERT_TRUE (clickRow (*picker, "CC number..."));
    Prompt* asked = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (asked = prompt()) != nullptr; }, 3000)) << "no prompt";
    // The prompt starts from the controller of the current lane, CC 74, picked above.
    EXPECT_EQ (asked->editor.getText(), "74");
    asked->editor.setText ("300", juce::sendNotification);
    click (asked->okButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return prompt() == nullptr; }, 3000));
    EXPECT_EQ (button.getButtonText(), "CC 127");
    EXPECT_EQ (roll.getLaneTarget(), "instrument:midi:cc:127");
    picker = openLanePicker();
    ASSERT_NE (picker.getComponent(), nullptr);
    // Cuts out what stands between "Pitch|" and "|CC number": from "...|Pitch|CC 74 *|CC 127|CC
    // number..." it leaves "CC 74 *|CC 127". CC 127 has no star because no point was stored for
    // it.
    EXPECT_EQ (items (*picker).joinIntoString ("|").fromFirstOccurrenceOf ("Pitch|", false, false).upToFirstOccurrenceOf ("|CC number", false, false),
               "CC 74 *|CC 127");
    // No row is picked this time, so the box has to be dismissed by hand; the wait lets the picker
    // go before the test ends.
    picker->findParentComponentOfClass<juce::CallOutBox>()->dismiss();
    pumpMessagesUntil ([] { return AutomationParamSelectorComponent::getOpenPicker() == nullptr; }, 3000);
}

// Thirteen buses above the clip's track, so its lane starts out of view.
juce::String manyTracksProject()
{
    // The ids run down from 300 to 288 while the indexes run up from 0 to 12, so an id mistaken
    // for an index would show. Each bus ends in a comma because the Keys track always follows, at
    // index 13, the index the clip refers to.
    juce::String tracks;
    for (int i = 0; i < 13; ++i)
        tracks << "{\"trackId\": " << (300 - i) << ", \"index\": " << i << ", \"type\": 3, \"name\": \"Bus " << i
               << "\", \"effectOutputBusTargets\": [0], \"effectOutputBusSendLevels\": [1.0], \"contentIds\": []},";
    return juce::String (R"({
  "version": 1, "projectTitle": "Far", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 600, "nextTrackId": 400, "tracks": [)")
           + tracks + R"(
    {"trackId": 61, "index": 13, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [517]}],
  "contents": [
    {"id": 517, "trackIndex": 13, "type": 0, "name": "Swell", "startBeat": 0.0, "lengthBeats": 8.0, "lengthIsManual": true,
     "notesData": [{"note": 60, "start": 0.0, "duration": 4.0, "velocity": 100}],
     "clipAutomationData": [{"parameterId": "instrument:midi:modwheel", "enabled": true,
       "points": [{"beatPosition": 0.0, "value": 0.1}, {"beatPosition": 6.0, "value": 0.9}]}]}]
})";
}

TEST_F (PianoRollControllerLane, DeletingTheLaneBringsItsTracksLaneIntoView)
{
    ASSERT_TRUE (openWindow (manyTracksProject()));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getTrackCount() == 14 && panel.getLane (13) != nullptr; }, 5000));
    auto& viewport = panel.getLanesViewport();
    // The view area and the lane's bounds are compared in the coordinates of the scrolled content.
    // An overlap of a single pixel counts as in view, whereas merely touching edges do not.
    const auto inView = [&] { return viewport.getViewArea().intersects (panel.getLane (13)->getBoundsInParent()); };

    // Scrolled down to the clip, opened, scrolled back to the top.
    auto* keys = panel.getLane (13);
    // The lane has to be on screen to take the double click, so the view goes down to it first.
    viewport.setViewPosition (0, keys->getY());
    pumpMessages (5);
    ASSERT_TRUE (keys->isShowing());
    doubleClickAt (*keys, {(float) (1.0 * panel.getPixelsPerBeat()), keys->getHeight() * 0.3f});
    auto& roll = shell->getPianoRoll();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return roll.getContent() == 517 && roll.isShowing(); }, 3000));
    // Going back to the top sets the starting state. Without it the lane would still be in view
    // from the opening click, and the last check would pass even if the deletion scrolled nothing.
    viewport.setViewPosition (0, 0);
    pumpMessages (10);
    ASSERT_FALSE (inView()) << "the window is too tall for this test: the track's lane shows from the top";

    pickLane ("Modwheel *");
    auto& lane = roll.getLane();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lane.currentLane() != nullptr; }, 3000));
    clickAt (lane, {60.0f + (float) (3.0 * lane.pixelsPerBeat()), lane.getHeight() * 0.3f}, {},
             juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Delete automation") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Delete automation"));
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        // Modwheel is the clip's sole stored lane, so deleting it must leave the parsed list
        // empty.
        return VirodadStore::automationLanesFromVar (shell->getStore().getState().findContent (517)->clipAutomationData).empty();
    }, 3000)) << "the clip kept its lane";
    pumpMessages (5);
    EXPECT_TRUE (inView()) << "the arrangement stayed at the top, away from the track's lane";
}
// The lane menu's "Quantize" and "Simplify" say what they did in the status
// line; one that changes nothing leaves the clip and the undo history alone
// (Simplify still says it removed none).
TEST_F (PianoRollControllerLane, QuantizeAndSimplifyReportTheirCountsAndChangeNothingWhenThereIsNothingToDo)
{
    ASSERT_TRUE (openWindow (juce::String (project).replace (
        R"("points": [{"beatPosition": 0.0, "value": 0.1}, {"beatPosition": 6.0, "value": 0.9}])",
        R"("points": [{"beatPosition": 0.0, "value": 0.1}, {"beatPosition": 2.0, "value": 0.3},
                      {"beatPosition": 4.0, "value": 0.5}, {"beatPosition": 6.0, "value": 0.9},
                      {"beatPosition": 6.1, "value": 0.85}])")));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (0) != nullptr && panel.getLane (0)->isShowing(); }, 5000));
    auto* trackLane = panel.getLane (0);
    doubleClickAt (*trackLane, {(float) (1.0 * panel.getPixelsPerBeat()), trackLane->getHeight() * 0.5f});
    auto& roll = shell->getPianoRoll();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return roll.getContent() == 517 && roll.isShowing(); }, 3000));
    pumpMessages (10);
    pickLane ("Modwheel *");
    auto& lane = roll.getLane();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lane.currentLane() != nullptr; }, 3000));
    // Also proves that the replacement above took place: had its search text not matched, the lane
    // would still have two points.
    ASSERT_EQ (lane.currentLane()->points.size(), 5u);

    const auto points = [&]
    {
        for (const auto& l : VirodadStore::automationLanesFromVar (shell->getStore().getState().findContent (517)->clipAutomationData))
            if (l.parameterId == "instrument:midi:modwheel")
                return l.points.size();
        return (size_t) 0;
    };
    auto& status = shell->getStatusLabel();
    struct Step
    {
        // The steps run in order on the same clip, so pointsAfter is the total left after this
        // step and the ones before it, while newUndoSteps counts this step alone.
        const char* item;
        size_t pointsAfter;
        int newUndoSteps;
        const char* statusAfter; // empty: the line is not changed
    };
    // The points at 6.0 and 6.1 become one, 5 to 4, and a second Quantize finds nothing to move.
    // Simplify then drops beat 2, whose 0.3 lies exactly on the line from 0.1 at beat 0 to 0.5 at
    // beat 4. Beat 4 is a real bend: with 0.85 to 0.9 at beat 6, the line from beat 0 passes it at
    // 0.6 to 0.63 rather than 0.5.
    const Step steps[] = {{"Quantize", 4, 1, "Quantize: merged 1 overlapping point"},
                          {"Quantize", 4, 0, ""},
                          {"Simplify", 3, 1, "Simplify: removed 1 point"},
                          // Nothing goes at 0.01 now: the tolerance doubles until the bend at beat 4 goes.
                          {"Simplify", 2, 1, "Simplify: removed 1 point"}};
    for (const auto& step : steps)
    {
        // The dash marks the line as untouched. A step with an empty statusAfter must leave it
        // there, which tells silence from a message left by the step before.
        status.setText ("-", juce::dontSendNotification);
        const auto undoBefore = shell->getStore().getUndoCount();
        clickAt (lane, {60.0f + (float) (3.0 * lane.pixelsPerBeat()), lane.getHeight() * 0.3f}, {},
                 juce::ModifierKeys::rightButtonModifier);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return openMenuItem (step.item) != nullptr; }, 3000)) << openMenuTexts().joinIntoString ("|");
        ASSERT_TRUE (chooseOpenMenuItem (step.item));
        // A fixed number of pumps instead of a wait for a condition, because the second Quantize
        // changes nothing that could be waited for.
        pumpMessages (10);
        EXPECT_EQ (points(), step.pointsAfter) << step.item;
        EXPECT_EQ ((int) (shell->getStore().getUndoCount() - undoBefore), step.newUndoSteps) << step.item;
        EXPECT_EQ (status.getText(), juce::String (step.statusAfter).isEmpty() ? juce::String ("-") : juce::String (step.statusAfter))
            << step.item;
    }

    // Two points leave nothing to simplify: the menu no longer offers it.
    clickAt (lane, {60.0f + (float) (3.0 * lane.pixelsPerBeat()), lane.getHeight() * 0.3f}, {},
             juce::ModifierKeys::rightButtonModifier);
    // A null from openMenuItem can also mean that no menu is open yet. Waiting for "Quantize"
    // first makes the missing "Simplify" below meaningful.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return openMenuItem ("Quantize") != nullptr; }, 3000));
    EXPECT_EQ (openMenuItem ("Simplify"), nullptr) << openMenuTexts().joinIntoString ("|");
    // Nothing was chosen, so the menu would otherwise stay open beyond this test.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (5);
    EXPECT_EQ (points(), 2u);
}
} // namespace

namespace
{
// The bar above the roll's lane: dragged up the lane grows, never past the
// container's height less 152 px; dragged down it stops at 60 px.
TEST_F (PianoRollControllerLane, TheBarAboveTheLaneResizesItWithinItsLimits)
{
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (0) != nullptr && panel.getLane (0)->isShowing(); }, 5000));
    auto* trackLane = panel.getLane (0);
    doubleClickAt (*trackLane, {(float) (1.0 * panel.getPixelsPerBeat()), trackLane->getHeight() * 0.5f});
    auto& roll = shell->getPianoRoll();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return roll.getContent() == 517 && roll.isShowing(); }, 3000));
    pumpMessages (10);
    auto& bar = roll.getResizerBar();
    ASSERT_TRUE (bar.isShowing());
    EXPECT_EQ (roll.getLaneHeight(), 100);
    // The drags below are offsets from this one press point, not from the previous drag, and
    // belong to a single gesture that ends with the release. Negative y is upward, so -30 takes
    // the height from 100 to 130; the 5000 px drags overshoot both limits on purpose.
    const auto at = bar.getLocalBounds().getCentre().toFloat();
    press (bar, at);
    dragTo (bar, at + juce::Point<float> (0.0f, -30.0f));
    EXPECT_EQ (roll.getLaneHeight(), 130) << "30 px up";
    dragTo (bar, at + juce::Point<float> (0.0f, -5000.0f));
    // The lower limit wins in a small container: at 400 px high the cap is 248, but at 200 px it
    // would be 48 and the lane stays at 60.
    EXPECT_EQ (roll.getLaneHeight(), std::max (60, roll.getHeight() - 152));
    dragTo (bar, at + juce::Point<float> (0.0f, 5000.0f));
    EXPECT_EQ (roll.getLaneHeight(), 60);
    release (bar, at + juce::Point<float> (0.0f, 5000.0f));
    // Checks the lane component itself, as getLaneHeight() is the height the container reports.
    EXPECT_EQ (roll.getLane().getHeight(), 60) << "the lane took the height";
}
} // namespace

namespace
{
// The notes follow each other, at beats 0 to 1 and 1 to 2. The second one shows whether starts are
// scaled along with lengths, and eight beats leave room for the doubled phrase, which ends at beat
// 4.
constexpr const char* twoNotes = R"({
  "version": 1, "projectTitle": "Stretch", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 900, "nextTrackId": 80,
  "tracks": [
    {"trackId": 73, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [812]}],
  "contents": [
    {"id": 812, "trackIndex": 0, "type": 0, "name": "Phrase", "startBeat": 0.0, "lengthBeats": 8.0, "lengthIsManual": true,
     "notesData": [{"note": 60, "start": 0.0, "duration": 1.0, "velocity": 100},
                   {"note": 64, "start": 1.0, "duration": 1.0, "velocity": 100}]}]
})";

// The stretch button's right click offers the common ratios: "x2 (double time)"
// doubles the selected notes' starts and lengths about the selection's start, one undo step.
TEST_F (PianoRollControllerLane, TheStretchButtonsRatiosScaleTheSelectedNotes)
{
    ASSERT_TRUE (openWindow (twoNotes));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (0) != nullptr && panel.getLane (0)->isShowing(); }, 5000));
    auto* trackLane = panel.getLane (0);
    doubleClickAt (*trackLane, {(float) (0.5 * panel.getPixelsPerBeat()), trackLane->getHeight() * 0.5f});
    auto& roll = shell->getPianoRoll();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return roll.getContent() == 812 && roll.isShowing(); }, 3000));
    pumpMessages (10);
    // The ratio applies to the selection, so both notes are selected before the menu is opened.
    roll.getRoll().selectAllNotes();
    auto& button = roll.getStretchButton();
    clickAt (button, button.getLocalBounds().getCentre().toFloat(), {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("x2 (double time)") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    EXPECT_TRUE (openMenuTexts().contains ("Custom..."));
    ASSERT_TRUE (chooseOpenMenuItem ("x2 (double time)"));
    // Reads the notes from the store again on each call, so the wait below sees the edit once it
    // is saved.
    const auto notes = [&] { return shell->getStore().getState().findContent (812)->notesData; };
    // The size is tested before the second note is indexed. Its start is the value to wait for, as
    // it moves from 1 to 0 + (1 - 0) * 2 = 2, while the first note starts at 0 before and after.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return notes().size() == 2 && std::abs ((double) notes()[1]["start"] - 2.0) < 1e-6; }, 3000))
        << juce::JSON::toString (notes());
    EXPECT_NEAR ((double) notes()[0]["start"], 0.0, 1e-6);
    EXPECT_NEAR ((double) notes()[0]["duration"], 2.0, 1e-6);
    EXPECT_NEAR ((double) notes()[1]["duration"], 2.0, 1e-6);
    EXPECT_TRUE (shell->getStore().getUndoLabels().contains ("Stretch Notes")) << shell->getStore().getUndoLabels().joinIntoString ("|");
}
} // namespace
