/*
 * Turns drum-step actions into a new AppState. A pattern is held as three texts whose lanes are
 * separated by '|': a row of 0/1 digits for the grid, and comma-separated numbers for velocity and
 * pan. A step edit splits the texts into lanes, changes one cell in each and joins them again,
 * while the pattern and step-count cases write whole fields. The clip cases first look up a Beats
 * clip, then edit a copy of the state, carry the edit to the other clips with the same source and
 * set isDirty. The editor settings touch the project alone.
 */
#include "store/Action.h"
#include "store/Reducer.h"
#include "store/reducer/ClipDataCaseList.h"
#include "store/reducer/DrumGridLimits.h"
#include "store/reducer/ReducerCases.h"

#include <vector>

namespace VirodadStore
{
namespace
{
// Null stands for an unknown id as well as for a clip of another type, and the callers answer it
// by returning the state unchanged. A non-null result also proves that the id exists, which the
// later contents.at (action.contentId) relies on.
const ContentState* findBeatsClip (const AppState& state, juce::int64 contentId)
{
    const auto* clip = state.findContent (contentId);
    return clip != nullptr && clip->type == ContentState::Type::Beats ? clip : nullptr;
}

// Every clip of the alias group except the named one; their sources are left as they are.
template <typename Edit> void editOtherMembers (AppState& state, juce::int64 contentId, juce::int64 source, Edit edit)
{
    // The named clip is skipped because the callers edit it themselves beforehand, and not always
    // in the same way: reduceSetBeatsNumSteps clamps the start offset of the other members only.
    for (auto& [id, content] : state.contents)
        if (id != contentId && content.resolvedSourceId() == source)
            edit (content);
}

// The parts between separators, empty ones included; an empty text has none.
std::vector<juce::String> splitAt (const juce::String& text, juce::juce_wchar separator)
{
    std::vector<juce::String> parts;

    if (text.isEmpty())
        return parts;

    // A separator at the end of the text moves start to the text's length, where the search fails
    // and the remainder is empty. So "a||b|" gives "a", "", "b" and "", and each lane keeps its
    // position.
    for (int start = 0;;)
    {
        const auto next = text.indexOfChar (start, separator);

        if (next < 0)
        {
            parts.push_back (text.substring (start));
            return parts;
        }

        parts.push_back (text.substring (start, next));
        start = next + 1;
    }
}

juce::String joinWith (const std::vector<juce::String>& parts, const juce::String& separator)
{
    juce::String joined;

    for (std::size_t i = 0; i < parts.size(); ++i)
        joined << (i == 0 ? juce::String() : separator) << parts[i];

    return joined;
}

juce::String threeDecimals (float value)
{
    return juce::String (value == 0.0f ? 0.0 : (double)value, 3); // no "-0.000"
}

// One lane per row, at least drumLaneCount of them.
std::vector<juce::String> laneRows (const juce::String& text, const juce::String& newRow)
{
    auto rows = splitAt (text, '|');

    // Rows are only appended. A lane that is present but empty stays empty, and lanes beyond
    // drumLaneCount are kept for the later join.
    while ((int)rows.size() < drumLaneCount)
        rows.push_back (newRow);

    return rows;
}

juce::String repeatedValues (const juce::String& value, int count)
{
    // The count must not be negative, because the unsigned cast would turn it into a huge size;
    // stepCountOf guarantees 0 or more.
    return joinWith (std::vector<juce::String> ((std::size_t)count, value), ",");
}

juce::String withStep (const juce::String& row, int stepCount, int step, bool active)
{
    juce::String rebuilt;
    rebuilt.preallocateBytes ((std::size_t)stepCount);

    // The row is rebuilt to exactly stepCount digits: missing cells count as off and surplus ones
    // are dropped. With four steps, switching step 3 on turns "101" into "1011".
    for (int i = 0; i < stepCount; ++i)
    {
        const auto on = i == step ? active : (i < row.length() && row[i] == '1');
        rebuilt << (on ? "1" : "0");
    }

    return rebuilt;
}

juce::String withValue (const juce::String& row, int stepCount, int step, const juce::String& padding,
                        const juce::String& value)
{
    auto values = splitAt (row, ',');

    // Padding comes first so that the index below exists for every step under stepCount. With four
    // steps, padding "1.000" and value "0.250" for step 2, the row "0.500" becomes
    // "0.500,1.000,0.250,1.000". Values past stepCount are kept.
    while ((int)values.size() < stepCount)
        values.push_back (padding);

    values[(std::size_t)step] = value;
    return joinWith (values, ",");
}

// Fixed-size texts that size the pattern by the clip, bounded by the grid's
// own limit so that a damaged step count cannot blow the texts up.
int stepCountOf (const ContentState& clip)
{
    // The lower bound is 0, not minPatternSteps, so a clip may report no steps; validStep in
    // reduceSetBeatsStep is then false for every step.
    return clampToRange (clip.beatsNumSteps, 0, maxPatternSteps);
}
} // namespace

AppState reduceSetBeatsEditorSettings (const AppState& state, const SetBeatsEditorSettingsAction& action)
{
    auto project = state.project;
    project.beatsColorScheme = action.colorScheme;
    project.beatsCellWidth = action.cellWidth;
    project.beatsMaxVoices = clampToRange (action.maxVoices, 1, 8);
    return withProject (state, std::move (project));
}

AppState reduceSetBeatsStep (const AppState& state, const SetBeatsStepAction& action)
{
    const auto* clip = findBeatsClip (state, action.contentId);

    if (clip == nullptr)
        return state;

    const auto stepCount = stepCountOf (*clip);
    // Guards the lane index below and the step index inside withValue, neither of which is checked
    // again.
    const bool validStep =
        action.drumTrack >= 0 && action.drumTrack < drumLaneCount && action.step >= 0 && action.step < stepCount;

    auto grid = laneRows (clip->beatsGridData, juce::String::repeatedString ("0", stepCount));
    auto velocities = laneRows (clip->beatsVelocityData, repeatedValues ("1.00", stepCount));
    auto pans = laneRows (clip->beatsPanData, repeatedValues ("0.000", stepCount));

    if (validStep)
    {
        const auto lane = (std::size_t)action.drumTrack;
        grid[lane] = withStep (grid[lane], stepCount, action.step, action.active);
        // The velocity is kept as given; the engine reads step velocities as 0..1.
        velocities[lane] = withValue (velocities[lane], stepCount, action.step, "1.000", threeDecimals (action.velocity));
        pans[lane] = withValue (pans[lane], stepCount, action.step, "0.000",
                                threeDecimals (clampToRange (action.pan, -1.0f, 1.0f)));
    }

    const auto gridText = joinWith (grid, "|");
    const auto velocityText = joinWith (velocities, "|");
    const auto panText = joinWith (pans, "|");

    // The texts are built once, from the named clip, so the other members receive its complete
    // pattern and not just the changed cell.
    auto write = [&] (ContentState& content)
    {
        content.beatsGridData = gridText;
        content.beatsVelocityData = velocityText;
        content.beatsPanData = panText;
    };

    auto next = state;
    write (next.contents.at (action.contentId));
    editOtherMembers (next, action.contentId, clip->resolvedSourceId(), write);
    next.isDirty = true;
    return next;
}

AppState reduceSetBeatsPattern (const AppState& state, const SetBeatsPatternAction& action)
{
    const auto* clip = findBeatsClip (state, action.contentId);

    if (clip == nullptr)
        return state;

    const auto gridText = action.gridData.toString();
    const auto velocityText = action.velocityData.toString();
    const auto panText = action.panData.toString();
    const auto stepCount = clampToRange (action.numSteps, minPatternSteps, maxPatternSteps);
    const auto patternLength = stepCount * beatsPerStep;

    auto apply = [&] (ContentState& content)
    {
        content.beatsGridData = gridText;
        content.beatsVelocityData = velocityText;
        content.beatsPanData = panText;
        content.beatsNumSteps = stepCount;

        // An automatic length follows the pattern both ways, while a manual one only grows. If the
        // pattern comes to 4 beats, a manual length of 8 stays 8 and a manual length of 2 becomes
        // 4.
        if (!content.lengthIsManual || patternLength > content.lengthBeats)
            content.lengthBeats = patternLength;
    };

    auto next = state;
    apply (next.contents.at (action.contentId));
    editOtherMembers (next, action.contentId, clip->resolvedSourceId(), apply);
    next.isDirty = true;
    return next;
}

AppState reduceSetBeatsNumSteps (const AppState& state, const SetBeatsNumStepsAction& action)
{
    const auto* clip = findBeatsClip (state, action.contentId);

    if (clip == nullptr)
        return state;

    const auto stepCount = clampToRange (action.numSteps, minPatternSteps, maxPatternSteps);
    const auto patternLength = stepCount * beatsPerStep;

    auto next = state;
    auto& edited = next.contents.at (action.contentId);
    // The three texts keep their old size here; reduceSetBeatsStep fits a grid row to the new
    // count when it next edits that row.
    edited.beatsNumSteps = stepCount;
    edited.lengthBeats = patternLength;

    editOtherMembers (next, action.contentId, clip->resolvedSourceId(),
                      [&] (ContentState& content)
                      {
                          content.beatsNumSteps = stepCount;
                          content.lengthBeats = patternLength;
                          // Each member has its own start offset, which must not lie past the new
                          // end: with a pattern of 4 beats, an offset of 6 becomes 4.
                          content.contentStartOffset = clampToRange (content.contentStartOffset, 0.0, patternLength);
                      });
    next.isDirty = true;
    return next;
}
} // namespace VirodadStore
