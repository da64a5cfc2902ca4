#pragma once

#include "widgets/AutomationLaneEditor.h"
#include "widgets/ValueEntryPopup.h"

#include <memory>

// The value popup of one automation point and the segment-shape menu of one
// segment or a selected run. Both outlive the press that opened them, so they
// hold copies of the callbacks and the host weakly.
namespace Virodad::AutomationLanePopups
{
ValueEntryPopup::DisplayValue splitNumberAndUnit (const juce::String& text);
juce::PopupMenu::Options popupMenuOptionsAt (juce::Component* component, juce::Point<int> screenPoint);

// The popup content for point `index`; the caller shows it.
std::unique_ptr<ValueEntryPopup> makeValuePopup (const AutomationLane& lane, int index,
                                                 const AutomationLaneEditor::Callbacks& callbacks,
                                                 juce::Component* host);
void openValuePopup (const juce::MouseEvent& e, const AutomationLane* lane, int index,
                     const AutomationLaneEditor::Callbacks& callbacks, juce::Component* host);

juce::PopupMenu buildSegmentShapeMenu (int clickedShape, bool sCurveOffered);
// The segments a menu choice applies to.
std::vector<int> segmentShapeTargets (int segment, const AutomationLane& lane, bool multiSelectEnabled,
                                      const std::vector<int>& selection);
void applySegmentShapeResult (int result, const std::vector<int>& targets,
                              const AutomationLaneEditor::Callbacks& callbacks);
void showSegmentShapeMenu (int segment, const AutomationLane* lane, const AutomationLaneEditor::Callbacks& callbacks,
                           juce::Component* host, juce::Point<int> screenPoint, bool sCurveOffered,
                           bool multiSelectEnabled, const std::vector<int>& selection);
} // namespace Virodad::AutomationLanePopups
