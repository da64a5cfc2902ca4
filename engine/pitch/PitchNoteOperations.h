#pragma once

#include "engine/pitch/PitchContour.h"
#include "engine/pitch/PitchNoteSegmenter.h"
#include "engine/PitchRenderPlan.h"

#include <vector>

// Operations on a clip's pitch notes: made from the segmenter's output,
// carried over to a new analysis, split, merged and shifted by octaves.
// Notes are named by id; an unknown id changes nothing. Pure; the sample
// editor calls them on the message thread.
namespace Virodad
{
using PitchNotes = std::vector<PitchRenderPlan::Note>;

// One unedited note per non-empty segment, ids 1, 2, 3 ..., ranges from the
// frame centres so the render and the lane map a note back to its frames.
PitchNotes notesFromSegments (const PitchContour& contour, const std::vector<PitchNoteSegmenter::Segment>& segments);

// Each new note takes the id and edits of the old note it overlaps most when
// that covers at least half of it; the others get ids above every id. The
// count of edited old notes left without a match goes to lostEdits.
PitchNotes carryOverNoteEdits (PitchNotes newNotes, const PitchNotes& oldNotes, int* lostEdits = nullptr);

// Cuts a note at a sample, both halves at least minLength long; the second
// half is a copy with its edits and a new id, right after the first.
bool splitNote (PitchNotes& notes, int id, juce::int64 splitSample, juce::int64 minLength, const PitchContour& contour);

// Joins a note with the first one starting at or after its end.
bool mergeNoteWithNext (PitchNotes& notes, int id, const PitchContour& contour);

// The note's detected pitch as a fractional MIDI number, its octave correction included.
double detectedMidi (const PitchRenderPlan::Note& note);

// Moves the note's detected pitch by octaves within -3..3.
bool shiftNoteOctave (PitchNotes& notes, int id, int delta);

// Where a note splits best: a level dip of 2.5 dB or more, else a pitch
// jump of 30 cents or more, else its middle; -1 when no frame lies at least
// minDistance inside the note.
juce::int64 findNoteSplitPoint (const PitchNotes& notes, int id, const PitchContour& contour, juce::int64 minDistance);

// The median fundamental of the voiced frames over [start, end); the
// fallback when there is none.
double medianF0InRange (const PitchContour& contour, juce::int64 start, juce::int64 end, double fallback);
} // namespace Virodad
