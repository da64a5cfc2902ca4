// A clip of a million notes whose (pitch, start) pairs each stand about 21
// times, as a project that pasted its notes over themselves again and again
// holds them, loaded as the program loads it. Pairing each note-on by a search
// through the whole sequence never finished; the load must stay n log n.

#include "sync/StateMockFormat.h"
#include "sync/StateStoreProjectPersistence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

using namespace VirodadStore;

namespace
{
constexpr int distinctNotes = 47620, repeats = 21;
// A sanitizer build runs several times slower; the search it replaced took
// minutes even without one.
#if VIRODAD_SANITIZED
constexpr double loadLimitMs = 20000.0;
#else
constexpr double loadLimitMs = 5000.0;
#endif

// Written pass by pass, so each pass's copies lie far apart in the list; each
// copy has a length of its own.
juce::String duplicatedNotesProject()
{
    std::string notes;
    notes.reserve ((size_t)distinctNotes * repeats * 64);
    for (int r = 0; r < repeats; ++r)
        for (int n = 0; n < distinctNotes; ++n)
        {
            if (!notes.empty())
                notes += ',';
            notes += "{\"note\":" + std::to_string (30 + n % 61) + ",\"start\":" + std::to_string ((n / 61) * 0.25) +
                     ",\"duration\":" + std::to_string (0.125 * (1 + (r + n) % 8)) +
                     ",\"velocity\":" + std::to_string (1 + (n * 7 + r) % 127) + "}";
        }
    const std::string lengthBeats = std::to_string ((distinctNotes / 61 + 1) * 0.25 + 2.0);
    return "{\"version\":1,\"nextContentId\":7702,\"tracks\":[{\"trackId\":305,\"index\":0,\"type\":0,"
           "\"name\":\"Pasted\",\"contentIds\":[7701]}],\"contents\":[{\"id\":7701,\"trackIndex\":0,\"type\":0,"
           "\"name\":\"Dense\",\"startBeat\":3,\"lengthBeats\":" +
           juce::String (lengthBeats) + ",\"notesData\":[" + juce::String (notes) + "]}]}";
}
} // namespace

TEST (ManyNotesLoad, AMillionNotesOnRepeatedPitchesAndStartsLoadInSeconds)
{
    const auto file = juce::File::createTempFile (".kelv");
    ASSERT_TRUE (file.replaceWithText (duplicatedNotesProject()));

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new SyncTest::StateMockFormat());
    HostAudioProcessor engine;
    engine.prepareToPlay (48000.0, 512);
    AppState state;
    ProjectPersistence::LoadIssueList issues;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto result = StateStoreProjectPersistence::loadProjectNow (file, state, engine, formats, issues);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
    file.deleteFile();
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_LT (elapsed, loadLimitMs);

    // The clip keeps each note's own length: the lengths each (pitch, start)
    // pair had in the file are the ones it has now.
    auto* track = engine.getTrack (0);
    ASSERT_NE (track, nullptr);
    ASSERT_EQ (track->contents.size(), 1);
    const auto& notes = track->contents[0]->notes;
    ASSERT_EQ (notes.getNumEvents(), 2 * distinctNotes * repeats);
    std::map<std::pair<int, int>, std::multiset<int>> lengths;
    for (int i = 0; i < notes.getNumEvents(); ++i)
    {
        const auto* e = notes.getEventPointer (i);
        if (!e->message.isNoteOn())
            continue;
        ASSERT_NE (e->noteOffObject, nullptr) << i;
        ASSERT_EQ (e->noteOffObject->message.getNoteNumber(), e->message.getNoteNumber()) << i;
        const double length = e->noteOffObject->message.getTimeStamp() - e->message.getTimeStamp();
        lengths[{e->message.getNoteNumber(), (int)std::lround (e->message.getTimeStamp() * 4.0)}].insert (
            (int)std::lround (length * 8.0));
    }
    ASSERT_EQ (lengths.size(), (size_t)distinctNotes);
    for (int n = 0; n < distinctNotes; n += 997)
    {
        std::multiset<int> expected;
        for (int r = 0; r < repeats; ++r)
            expected.insert (1 + (r + n) % 8);
        EXPECT_EQ ((lengths[{30 + n % 61, n / 61}]), expected) << n;
    }
    // The track plays every one of them.
    EXPECT_EQ (track->notesCopy.getNumEvents(), 2 * distinctNotes * repeats);
    engine.releaseResources();
}
