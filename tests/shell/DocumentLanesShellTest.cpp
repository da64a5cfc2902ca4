// A second document opened in the running window whose automation matches
// the first one's exactly still names its rows after its own instruments.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Fills a JSON template by text replacement: title first, then instrument, then lanes. The marker
// " LANES" takes its leading space with it and the lane text brings its own comma, so the track
// object ends in "contentIds": []} without a lane and in "contentIds": [], "automationLanes":
// [...]} with one.
juce::String song (const juce::String& title, const juce::String& instrument, const juce::String& laneId)
{
    // An empty laneId leaves the key out altogether instead of writing an empty list.
    const auto lanes = laneId.isEmpty() ? juce::String()
                                        : R"(, "automationLanes": [{"parameterId": ")" + laneId + R"(", "enabled": true,
        "points": [{"beatPosition": 0.0, "value": 0.25}, {"beatPosition": 8.0, "value": 0.75}]}])";
    return juce::String (R"({
  "version": 1, "projectTitle": "TITLE", "nextContentId": 40, "nextTrackId": 300,
  "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "tracks": [
    {"trackId": 212, "index": 0, "type": 0, "name": "Pads", "internalInstrumentId": "INSTRUMENT",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [] LANES},
    {"trackId": 17, "index": 1, "type": 1, "name": "Voice",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})")
        .replace ("TITLE", title)
        .replace ("INSTRUMENT", instrument)
        .replace (" LANES", lanes);
}

class DocumentLanes : public VirodadTest::ProjectWindowFixture
{
protected:
    // A failed ASSERT in here ends only this helper; the test that called it runs on.
    void open (const juce::String& name, const juce::String& text)
    {
        const auto file = home.getChildFile (name);
        ASSERT_TRUE (file.replaceWithText (text));
        shell->openProjectFile (file);
        // The store taking on the file's path marks the document as arrived; the short pump after
        // it gives the panel time to follow.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().filePath == file.getFullPathName(); }, 5000));
        pumpMessages (30);
    }
    // Answers "(no row)" instead of failing, so a test can poll it while the rows are still being
    // built. Rows of clip automation are passed over, and a row without a display name counts as
    // showing its id.
    juce::String rowName (const juce::String& id)
    {
        if (auto* lane = shell->getArrangementPanel().getLane (0))
            for (const auto& row : lane->getAutomationRows())
                if (row.parameterId == id && ! row.isClipAutomation)
                    return row.displayName.isEmpty() ? row.parameterId : row.displayName;
        return "(no row)";
    }
    // Falls back to the id as rowName does, so the two results can be compared directly even for a
    // parameter the instrument does not offer.
    juce::String nameOffered (const juce::String& id)
    {
        for (const auto& p : shell->getArrangementPanel().getAutomatableParameters (0))
            if (p.id == id)
                return p.name;
        return id;
    }
};

// The two documents differ only in the track's instrument, which names the row.
TEST_F (DocumentLanes, ASecondDocumentWithTheSameAutomationNamesItsRowsAfresh)
{
    // A parameter the first instrument names and the second has not.
    ASSERT_TRUE (openWindow (song ("Probe", "vocoder", {})));
    pumpMessages (30);
    std::map<juce::String, juce::String> vocoder;
    for (const auto& p : shell->getArrangementPanel().getAutomatableParameters (0))
        vocoder[p.id] = p.name;
    open ("probe.kelv", song ("Probe", "sub", {}));
    juce::String id, firstName;
    // The name must differ from the id, or a properly named row could not be told from one that
    // fell back to the id.
    for (const auto& p : shell->getArrangementPanel().getAutomatableParameters (0))
        if (p.id.startsWith ("instrument:") && p.name.isNotEmpty() && p.name != p.id && vocoder.count (p.id) == 0)
        {
            id = p.id;
            firstName = p.name;
            break;
        }
    ASSERT_TRUE (id.isNotEmpty()) << "no parameter of the one instrument is missing from the other";

    open ("first.kelv", song ("First", "sub", id));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rowName (id) == firstName; }, 3000)) << rowName (id);

    open ("second.kelv", song ("Second", "vocoder", id));
    // The vocoder's list lacked this id, so the name expected here is the bare id; a row still
    // showing firstName has kept the first document's name.
    const auto secondName = nameOffered (id);
    ASSERT_NE (secondName, firstName) << "both instruments name " << id << " alike";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return rowName (id) == secondName; }, 3000))
        << rowName (id) << " instead of " << secondName;
}
} // namespace
