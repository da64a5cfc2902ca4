/*
 * Pins the text and number forms of a mode in both directions, and the rate that a sync code gives
 * at a tempo.
 */
#include "Common/StopPlayheadMode.h"
#include "Common/SyncDivision.h"

#include <gtest/gtest.h>

TEST (StopPlayheadMode, TextsReadWithoutRegardToCaseAndWriteAsTheTableSays)
{
    // Only case is forgiven: "Return To Start" with its spaces falls to mode 0, as the empty text
    // does.
    struct Case
    {
        const char* text;
        int mode;
    } cases[] = {{"ReturnToStart", 1}, {"returntostart", 1}, {"STAYWHERESTOPPED", 2}, {"ReturnToPlayStart", 3},
                 {"TwoStage", 0},      {"", 0},              {"Return To Start", 0}};
    for (const auto& c : cases)
        EXPECT_EQ (Virodad::stopPlayheadModeFromText (c.text), c.mode) << c.text;

    // Numbers outside 0 to 3 write as mode 0 does, so 4 and -1 both give "TwoStage".
    const std::pair<int, const char*> texts[] = {
        {0, "TwoStage"}, {1, "ReturnToStart"}, {2, "StayWhereStopped"}, {3, "ReturnToPlayStart"}, {4, "TwoStage"}, {-1, "TwoStage"}};
    for (const auto& [mode, text] : texts)
        EXPECT_EQ (Virodad::stopPlayheadModeText (mode), juce::String (text)) << mode;
}

TEST (TempoSync, TheRateIsWorkedOutInSinglePrecision)
{
    // EXPECT_EQ allows no tolerance, and bpm / 60.0f is rounded to float; doing that step in
    // double could differ in the last bits and fail.
    for (const float bpm : {123.4f, 97.3f, 140.0f})
        for (const int code : {16, 3, -1, 128})
            EXPECT_EQ (Virodad::tempoSyncRateHz (code, bpm),
                       (double)((bpm / 60.0f) / Virodad::syncDivisionBeats (code)))
                << bpm << " " << code;
}
