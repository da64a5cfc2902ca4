/*
 * Gives a clip its id, its step grid, its clip automation lanes and its length, and counts its
 * edits. The grid is allocated on first mutable access; until then const reads fall back to one
 * shared default grid.
 */
#include "engine/TrackContent.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// Starts at 1 because 0 means no clip in sourceContentId.
std::atomic<juce::int64> nextContentId{1};
} // namespace

TrackContent::BeatsStepData::BeatsStepData()
{
    // The cell arrays have no initialisers and would otherwise hold indeterminate values.
    initBeatsGrid (*this);
}

TrackContent::BeatsGridHolder::BeatsGridHolder (const BeatsGridHolder& other)
    : grid (other.grid != nullptr ? std::make_unique<BeatsStepData> (*other.grid) : nullptr)
{
}

TrackContent::BeatsGridHolder& TrackContent::BeatsGridHolder::operator= (const BeatsGridHolder& other)
{
    // Assigning from an empty holder drops this grid, so const reads see the fresh one again.
    if (this != &other)
        grid = other.grid != nullptr ? std::make_unique<BeatsStepData> (*other.grid) : nullptr;
    return *this;
}

TrackContent::BeatsGridHolder& TrackContent::BeatsGridHolder::operator= (const BeatsStepData& from)
{
    edit() = from;
    return *this;
}

// Both non-const operators come here, so even a read through a non-const holder allocates; read
// through a const reference to avoid that.
TrackContent::BeatsStepData& TrackContent::BeatsGridHolder::edit()
{
    if (grid == nullptr)
        grid = std::make_unique<BeatsStepData>();
    return *grid;
}

const TrackContent::BeatsStepData& TrackContent::BeatsGridHolder::freshGrid() noexcept
{
    static const BeatsStepData fresh;
    return fresh;
}

// Only default construction draws an id; a copied clip keeps the id of its source.
TrackContent::TrackContent() : uniqueId (nextContentId.fetch_add (1)) {}

const AutomationLane* TrackContent::findClipAutomationLane (const juce::String& parameterId) const
{
    for (const auto& lane : clipAutomationLanes)
        if (lane.parameterId == parameterId)
            return &lane;
    return nullptr;
}

AutomationLane* TrackContent::getOrCreateClipAutomationLane (const juce::String& parameterId)
{
    for (auto& lane : clipAutomationLanes)
        if (lane.parameterId == parameterId)
            return &lane;

    AutomationLane lane;
    lane.parameterId = parameterId;
    lane.enabled = true;
    // Appending may reallocate the vector, so lane pointers handed out earlier must not be kept
    // across this call.
    clipAutomationLanes.push_back (std::move (lane));
    return &clipAutomationLanes.back();
}

void TrackContent::fitLengthToNotes()
{
    double latestStart = 0.0;
    double latestEnd = 0.0;
    for (const auto* event : notes)
    {
        if (!event->message.isNoteOn())
            continue;
        latestStart = std::max (latestStart, event->message.getTimeStamp());
        if (event->noteOffObject != nullptr)
            latestEnd = std::max (latestEnd, event->noteOffObject->message.getTimeStamp());
    }

    // A last note-off at 3.2 gives 4 beats. With no usable note-off, a last start at 2.5 counts as
    // one beat long: ceil(3.5) = 4. Without notes the old length stays, raised to 1 if shorter.
    if (latestEnd > 0.0)
        lengthBeats = std::ceil (latestEnd);
    else if (latestStart > 0.0)
        lengthBeats = std::ceil (latestStart + 1.0);
    lengthBeats = std::max (lengthBeats, 1.0);
}

// Only tests call it: nothing asks a clip to take its sample's length alone.
void TrackContent::fitLengthToSample (double bpm)
{
    // The negated comparisons reject NaN as well as zero and negative values.
    if (!sampleLoaded || !(sampleLengthSeconds > 0.0) || !(bpm > 0.0))
        return;
    // 3 seconds at 120 bpm give 120 / 60 * 3 = 6 beats.
    lengthBeats = std::max (bpm / 60.0 * sampleLengthSeconds, 1.0e-6);
}

void TrackContent::markEdited()
{
    ++changeCounter;
    pitchRenderPending = false;
}

juce::var TrackContent::sampleEditOpsToVar() const
{
    // The leading :: reaches the free function, which this member's name hides.
    return ::sampleEditOpsToVar (sampleEditOps);
}

void TrackContent::setSampleEditOpsFromVar (const juce::var& v)
{
    ::sampleEditOpsFromVar (sampleEditOps, v);
}

void clearBeatsGridCells (TrackContent::BeatsStepData& grid)
{
    // Clears all 64 columns, not just numSteps, so raising the count later reveals no old steps.
    for (int row = 0; row < TrackContent::BeatsStepData::rowCount; ++row)
    {
        std::fill (std::begin (grid.steps[row]), std::end (grid.steps[row]), false);
        std::fill (std::begin (grid.velocity[row]), std::end (grid.velocity[row]), 1.0f);
        std::fill (std::begin (grid.pan[row]), std::end (grid.pan[row]), 0.0f);
    }
}

void initBeatsGrid (TrackContent::BeatsStepData& grid)
{
    clearBeatsGridCells (grid);
    grid.numSteps = 32;
    grid.patternName = {};
}
