/*
 * Turns one TrackContent into a juce::var object tree for JSON. trackContentToVar writes the
 * fields shared by every kind, then hands the same object to one writer chosen by c.type: notes,
 * sample or beats; other types get the shared fields only. The helpers above it build the nested
 * arrays. Empty lists are not uniform: notes, automation lanes and slice points become null, lyric
 * groups stay an empty array, and some optional keys are left out altogether. A reader has to
 * accept all three forms.
 */
#include "Common/NotesJson.h"
#include "engine/TrackContent.h"

#include <algorithm>

namespace
{
using Grid = TrackContent::BeatsStepData;

// An unknown type is also labelled "automation", in step with the default branch of the switch in
// trackContentToVar, which adds no fields of its own. A new kind needs a case in both places.
const char* kindName (int type)
{
    switch (type)
    {
    case TrackContent::notesKind:
        return "notes";
    case TrackContent::sampleKind:
        return "sample";
    case TrackContent::beatsKind:
        return "beats";
    default:
        return "automation";
    }
}

juce::var lyricGroupsToVar (const std::vector<TrackContent::SingerLyricGroup>& groups)
{
    // Starts as an array, so a clip without lyric groups yields [] here and not null as the note,
    // lane and slice lists do.
    juce::Array<juce::var> result;
    for (const auto& g : groups)
    {
        // The var made from obj at the end of the loop body holds the reference count, so nothing
        // deletes the object by hand.
        auto* obj = new juce::DynamicObject();
        obj->setProperty ("noteStartIndex", g.noteStartIndex);
        obj->setProperty ("noteCount", g.noteCount);
        obj->setProperty ("displayLyric", g.displayLyric);
        result.add (juce::var (obj));
    }
    return result;
}

// Void for an empty array, so that empty lists read as null.
juce::var voidWhenEmpty (juce::var array)
{
    // size() is 0 for a var that is not an array, so such a value turns into void as well.
    return array.size() > 0 ? array : juce::var();
}

void writeNoteFields (juce::DynamicObject& obj, const TrackContent& c)
{
    Virodad::NoteJsonOptions options;
    options.offset = 0.0;
    options.includeChannel = true;
    options.defaultDuration = 1.0;
    options.useDefaultDuration = true;
    obj.setProperty ("notes", voidWhenEmpty (Virodad::notesToJson (c.notes, options)));

    // Starts void and becomes an array at the first append, so a clip without lanes writes null.
    juce::var lanes;
    for (const auto& lane : c.clipAutomationLanes)
        lanes.append (automationLaneToVar (lane));
    obj.setProperty ("clipAutomationLanes", lanes);
}

void writeSampleFields (juce::DynamicObject& obj, const TrackContent& c)
{
    obj.setProperty ("sampleFilePath", c.sampleFilePath);
    obj.setProperty ("sampleRate", c.sampleRate);
    obj.setProperty ("sampleLengthSeconds", c.sampleLengthSeconds);
    obj.setProperty ("sourceSampleRate", c.sourceSampleRate);
    obj.setProperty ("sourceSampleLengthSeconds", c.sourceSampleLengthSeconds);
    obj.setProperty ("sampleGain", (double)c.sampleGain);
    obj.setProperty ("sampleLoaded", c.sampleLoaded);
    obj.setProperty ("fadeInBeats", c.fadeInBeats);
    obj.setProperty ("fadeOutBeats", c.fadeOutBeats);
    obj.setProperty ("fadeInCurveY", (double)c.fadeInCurveY);
    obj.setProperty ("fadeOutCurveY", (double)c.fadeOutCurveY);
    obj.setProperty ("sampleReverse", c.sampleReverse);
    obj.setProperty ("sampleRemoveDc", c.sampleRemoveDc);
    obj.setProperty ("sampleReversePolarity", c.sampleReversePolarity);
    obj.setProperty ("sampleNormalize", c.sampleNormalize);
    obj.setProperty ("sampleEditOps", c.sampleEditOpsToVar());

    // Same pattern as the automation lanes: void until the first append, so no slices means null.
    juce::var slices;
    for (auto s : c.slicePoints)
        slices.append (s);
    obj.setProperty ("slicePoints", slices);

    // The key is missing when there are no edits, unlike slicePoints, whose key is written even
    // when its value is null.
    if (!c.pitchEdits.isVoid())
        obj.setProperty ("pitchEdits", c.pitchEdits);
}

// Per row: the first numSteps values with fixed decimals, joined by commas.
juce::var gridValueRows (const float (&values)[Grid::rowCount][Grid::maxSteps], int stepsInUse, int decimals)
{
    // With stepsInUse 3 and decimals 2, a row starting 1, 0.5, 0.25 becomes "1.00,0.50,0.25". With
    // stepsInUse 0 each row is an empty string, but the array still has rowCount entries, so the
    // index remains the row number. stepsInUse must not exceed maxSteps; the caller clamps it.
    juce::Array<juce::var> rows;
    for (int row = 0; row < Grid::rowCount; ++row)
    {
        juce::StringArray cells;
        for (int step = 0; step < stepsInUse; ++step)
            cells.add (juce::String (values[row][step], decimals));
        rows.add (cells.joinIntoString (","));
    }
    return rows;
}

void writeBeatsFields (juce::DynamicObject& obj, const TrackContent& c)
{
    // Precondition: beats content carries its step data; the grid is read straight through the
    // pointer.
    const auto& grid = *c.beatsStepData;
    // Written as stored. The clamp further down applies only to the velocity and pan rows.
    obj.setProperty ("beatsNumSteps", grid.numSteps);
    if (grid.patternName.isNotEmpty())
        obj.setProperty ("beatsPatternName", grid.patternName);

    // Every row writes all 64 steps whatever the step count; an empty row is "".
    juce::Array<juce::var> gridRows;
    for (int row = 0; row < Grid::rowCount; ++row)
    {
        const auto& steps = grid.steps[row];
        juce::String text;
        // One lit step is enough to write the whole row as a string of 0s and 1s; a row with none
        // is stored as "" to keep the output small, and still takes its place in the array.
        if (std::any_of (std::begin (steps), std::end (steps), [] (bool on) { return on; }))
        {
            text.preallocateBytes (Grid::maxSteps);
            for (bool on : steps)
                text << (on ? "1" : "0");
        }
        gridRows.add (text);
    }
    obj.setProperty ("beatsGrid", gridRows);

    // A step count beyond the grid would read past the rows.
    const int stepsInUse = std::clamp (grid.numSteps, 0, Grid::maxSteps);
    obj.setProperty ("beatsVelocity", gridValueRows (grid.velocity, stepsInUse, 2));
    obj.setProperty ("beatsPan", gridValueRows (grid.pan, stepsInUse, 3));
}
} // namespace

juce::var trackContentToVar (const TrackContent& c)
{
    auto* obj = new juce::DynamicObject();
    // Takes ownership at once through the reference count; obj remains a plain pointer for filling
    // in the fields while result keeps the object alive.
    juce::var result (obj);

    obj->setProperty ("uniqueId", c.uniqueId);
    // A source id of 0 means none, and the content then names itself: uniqueId 7 with source 0
    // writes 7, with source 3 it writes 3. The written value is thus 0 only if both ids are.
    obj->setProperty ("sourceContentId", c.sourceContentId != 0 ? c.sourceContentId : c.uniqueId);
    obj->setProperty ("type", kindName (c.type));
    obj->setProperty ("startBeat", c.startBeat);
    obj->setProperty ("lengthBeats", c.lengthBeats);
    obj->setProperty ("lengthIsManual", c.lengthIsManual);
    obj->setProperty ("contentStartOffset", c.contentStartOffset);
    // Zero or negative lengths leave the key out, so a reader must take a missing key as no loop
    // length set. loopDisabled likewise appears only when true.
    if (c.loopLengthBeats > 0.0)
        obj->setProperty ("loopLengthBeats", c.loopLengthBeats);
    if (c.loopDisabled)
        obj->setProperty ("loopDisabled", true);
    obj->setProperty ("name", c.name);
    obj->setProperty ("selected", c.selected);
    obj->setProperty ("generatorType", c.generatorType);
    obj->setProperty ("generatorMode", c.generatorMode);
    obj->setProperty ("generatorState", c.generatorState);
    obj->setProperty ("singerLyrics", c.singerLyrics);
    obj->setProperty ("singerLyricGroups", lyricGroupsToVar (c.singerLyricGroups));
    obj->setProperty ("singerPhonemeOverrides", c.singerPhonemeOverrides);
    obj->setProperty ("singerPhonemeTiming", c.singerPhonemeTiming);
    obj->setProperty ("singerSubbank", c.singerSubbank);
    // The three sung audio keys come and go together, decided by the path alone; a signature or
    // sample rate without a path is not written.
    if (c.sungAudioFilePath.isNotEmpty())
    {
        obj->setProperty ("sungAudioFilePath", c.sungAudioFilePath);
        obj->setProperty ("sungAudioSignature", c.sungAudioSignature);
        obj->setProperty ("sungAudioSampleRate", c.sungAudioSampleRate);
    }

    switch (c.type)
    {
    case TrackContent::notesKind:
        writeNoteFields (*obj, c);
        break;
    case TrackContent::sampleKind:
        writeSampleFields (*obj, c);
        break;
    case TrackContent::beatsKind:
        writeBeatsFields (*obj, c);
        break;
    default:
        break;
    }
    return result;
}
