// The sample editor's pitch-note menu: targets, reset, split, merge, the
// detection octave and removal, each on the selected notes (the clicked one
// alone when it was not selected).
#include "editors/sample/SampleEditorContainer.h"

#include "engine/TrackContent.h"
#include "widgets/NoteNaming.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Virodad
{
namespace
{
int detectedNote (const PitchRenderPlan::Note& n)
{
    return (int)std::lround (12.0 * std::log2 (std::max (n.medianF0 * std::pow (2.0, n.detectionOctaveShift), 1.0) / 440.0)
                             + 69.0);
}

// The median pitch of the contour's voiced frames centred inside [a, b).
double medianF0 (const PitchContour& contour, juce::int64 a, juce::int64 b, double fallback)
{
    std::vector<float> f0;
    for (size_t k = 0; k < contour.frames.size(); ++k)
    {
        const auto centre = (juce::int64)k * contour.hopSize + contour.windowSize / 2;
        if (centre >= a && centre < b && contour.frames[k].f0Hz > 0.0f)
            f0.push_back (contour.frames[k].f0Hz);
    }
    if (f0.empty())
        return fallback;
    std::nth_element (f0.begin(), f0.begin() + (std::ptrdiff_t)(f0.size() / 2), f0.end());
    return f0[f0.size() / 2];
}

// Where a note splits best: the largest pitch step between voiced frames at
// least `margin` samples from either end; -1 when there is none.
juce::int64 splitPosition (const PitchContour& contour, const PitchRenderPlan::Note& note, juce::int64 margin)
{
    juce::int64 best = -1;
    double bestStep = -1.0;
    for (size_t k = 1; k < contour.frames.size(); ++k)
    {
        const auto centre = (juce::int64)k * contour.hopSize + contour.windowSize / 2;
        if (centre < note.startSample + margin || centre > note.endSample - margin)
            continue;
        const float a = contour.frames[k - 1].f0Hz, b = contour.frames[k].f0Hz;
        const double step = a > 0.0f && b > 0.0f ? std::abs (std::log2 (b / a)) : 0.0;
        if (step > bestStep)
        {
            bestStep = step;
            best = centre;
        }
    }
    return best;
}
} // namespace

juce::PopupMenu SampleEditorContainer::makePitchNoteMenu (const PitchRenderPlan::Note& clicked, int selectedCount,
                                                          bool laterNoteExists)
{
    const juce::String suffix = selectedCount >= 2 ? " (" + juce::String (selectedCount) + " notes)" : juce::String();
    const int detected = detectedNote (clicked);
    juce::PopupMenu targets;
    const int automatic = clicked.autoTargetMidi >= 0 ? clicked.autoTargetMidi : detected;
    targets.addItem (100, "Auto (nearest scale tone: " + NoteNaming::noteName (automatic) + ")", true,
                     clicked.targetMidi < 0);
    for (int n = detected + 7; n >= detected - 7; --n)
        if (n >= 0 && n <= 127)
            targets.addItem (200 + n, NoteNaming::noteName (n), true, n == clicked.targetMidi);
    juce::PopupMenu menu;
    menu.addSubMenu ("Set target note" + suffix, targets);
    menu.addItem (1, "Reset note" + suffix);
    if (selectedCount == 1)
        menu.addItem (3, "Split note (automatic)");
    if (selectedCount == 1 && laterNoteExists)
        menu.addItem (4, "Merge with next note");
    if (clicked.detectionOctaveShift < 3)
        menu.addItem (5, "Detection: octave up" + suffix);
    if (clicked.detectionOctaveShift >= -2)
        menu.addItem (6, "Detection: octave down" + suffix);
    menu.addItem (2, "Remove note (treat as unvoiced)" + suffix);
    return menu;
}

void SampleEditorContainer::showPitchNoteContextMenu (int noteId, juce::Point<int> screenPoint)
{
    const auto clicked = std::find_if (pitchNotes.begin(), pitchNotes.end(),
                                       [noteId] (const PitchRenderPlan::Note& n) { return n.id == noteId; });
    if (clicked == pitchNotes.end() || pitchEditsBlocked())
        return;
    if (std::find (selectedPitchNotes.begin(), selectedPitchNotes.end(), noteId) == selectedPitchNotes.end())
        setSelectedPitchNotes ({noteId});
    const bool later = std::any_of (pitchNotes.begin(), pitchNotes.end(), [&] (const PitchRenderPlan::Note& n)
                                    { return n.startSample > clicked->startSample; });
    juce::Component::SafePointer<SampleEditorContainer> self (this);
    makePitchNoteMenu (*clicked, (int)selectedPitchNotes.size(), later)
        .showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screenPoint.x, screenPoint.y, 1, 1}),
                        [self, noteId] (int item)
                        {
                            if (auto* editor = self.getComponent())
                                editor->handlePitchNoteMenu (noteId, item);
                        });
}

bool SampleEditorContainer::splitPitchNoteAt (int noteId, juce::int64 at)
{
    auto* clip = getShownClip();
    const auto note = std::find_if (pitchNotes.begin(), pitchNotes.end(),
                                    [noteId] (const PitchRenderPlan::Note& n) { return n.id == noteId; });
    if (clip == nullptr || note == pitchNotes.end() || shownContour == nullptr || pitchEditsBlocked())
        return false;
    const auto margin = (juce::int64)std::llround (clip->sampleRate * 0.05);
    if (at < note->startSample + margin || at > note->endSample - margin)
    {
        if (onStatusMessage)
            onStatusMessage ("Pitch: note too short to split");
        return false;
    }
    auto second = *note;
    second.id = 1 + std::max_element (pitchNotes.begin(), pitchNotes.end(), [] (const auto& a, const auto& b)
                                      { return a.id < b.id; })->id;
    second.startSample = at;
    note->endSample = at;
    note->medianF0 = medianF0 (*shownContour, note->startSample, at, note->medianF0);
    second.medianF0 = medianF0 (*shownContour, at, second.endSample, second.medianF0);
    pitchNotes.insert (note + 1, second);
    commitPitchEdits();
    return true;
}

void SampleEditorContainer::snapPitchNotes (int noteId)
{
    if (pitchEditsBlocked())
        return;
    const bool clickedSelected =
        std::find (selectedPitchNotes.begin(), selectedPitchNotes.end(), noteId) != selectedPitchNotes.end();
    const std::set<int> ids = clickedSelected ? std::set<int> (selectedPitchNotes.begin(), selectedPitchNotes.end())
                                              : std::set<int>{noteId};
    const int mask = currentScaleMask();
    bool changed = false;
    for (auto& n : pitchNotes)
        if (ids.count (n.id) != 0)
        {
            const double detected =
                12.0 * std::log2 (std::max (n.medianF0 * std::pow (2.0, n.detectionOctaveShift), 1.0) / 440.0) + 69.0;
            const int target = snapToScale (detected, mask);
            changed = changed || n.targetMidi != target || n.offsetCents != 0.0f;
            n.targetMidi = target;
            n.offsetCents = 0.0f;
        }
    if (changed)
        commitPitchEdits();
}

void SampleEditorContainer::showPitchLaneContextMenu (juce::Point<int> screenPoint)
{
    if (getShownClip() == nullptr)
        return;
    juce::PopupMenu menu;
    menu.addItem (1, "Re-detect notes (keeps matching edits)");
    juce::Component::SafePointer<SampleEditorContainer> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screenPoint.x, screenPoint.y, 1, 1}),
                        [self] (int item)
                        {
                            if (auto* editor = self.getComponent())
                                editor->handlePitchLaneMenu (item);
                        });
}

void SampleEditorContainer::handlePitchLaneMenu (int item)
{
    if (item != 1)
        return;
    redetectRequested = true;
    startPitchAnalysisIfNeeded();
    refreshPitchPreview();
}

void SampleEditorContainer::handlePitchNoteMenu (int noteId, int item)
{
    if (item == 0 || pitchEditsBlocked())
        return;
    const std::set<int> selected (selectedPitchNotes.begin(), selectedPitchNotes.end());
    const auto isSelected = [&] (const PitchRenderPlan::Note& n) { return selected.count (n.id) != 0; };
    const auto clicked = [&] { return std::find_if (pitchNotes.begin(), pitchNotes.end(),
                                                    [noteId] (const PitchRenderPlan::Note& n) { return n.id == noteId; }); };
    switch (item)
    {
    case 1:
        applyToSelectedPitchNotes ([] (PitchRenderPlan::Note& n)
                                   {
                                       n.targetMidi = -1;
                                       n.offsetCents = 0.0f;
                                       n.strength = n.flatten = n.vibratoKeep = -1.0f;
                                   },
                                   true);
        return;
    case 2:
    {
        const auto before = pitchNotes.size();
        pitchNotes.erase (std::remove_if (pitchNotes.begin(), pitchNotes.end(), isSelected), pitchNotes.end());
        if (pitchNotes.size() != before)
        {
            setSelectedPitchNotes ({});
            commitPitchEdits();
        }
        return;
    }
    case 3:
    {
        auto* clip = getShownClip();
        const auto note = clicked();
        if (clip == nullptr || note == pitchNotes.end() || shownContour == nullptr)
            return;
        const auto at = splitPosition (*shownContour, *note, (juce::int64)std::llround (clip->sampleRate * 0.05));
        if (at < 0)
        {
            if (onStatusMessage)
                onStatusMessage ("Pitch: note too short to split");
            return;
        }
        splitPitchNoteAt (noteId, at);
        return;
    }
    case 4:
    {
        auto note = clicked();
        if (note == pitchNotes.end() || shownContour == nullptr)
            return;
        auto next = pitchNotes.end();
        for (auto it = pitchNotes.begin(); it != pitchNotes.end(); ++it)
            if (it->startSample > note->startSample && (next == pitchNotes.end() || it->startSample < next->startSample))
                next = it;
        if (next == pitchNotes.end())
            return;
        note->endSample = std::max (note->endSample, next->endSample);
        note->medianF0 = medianF0 (*shownContour, note->startSample, note->endSample, note->medianF0);
        const int gone = next->id;
        pitchNotes.erase (next);
        selectedPitchNotes.erase (std::remove (selectedPitchNotes.begin(), selectedPitchNotes.end(), gone),
                                  selectedPitchNotes.end());
        commitPitchEdits();
        return;
    }
    case 5:
    case 6:
    {
        const int step = item == 5 ? 1 : -1;
        applyToSelectedPitchNotes ([step] (PitchRenderPlan::Note& n)
                                   { n.detectionOctaveShift = juce::jlimit (-3, 3, n.detectionOctaveShift + step); },
                                   true);
        return;
    }
    default:
        break;
    }
    if (item == 100 || (item >= 200 && item <= 327))
    {
        const int target = item == 100 ? -1 : item - 200;
        if (std::any_of (pitchNotes.begin(), pitchNotes.end(), isSelected))
            applyToSelectedPitchNotes ([target] (PitchRenderPlan::Note& n) { n.targetMidi = target; }, true);
    }
}
} // namespace Virodad
