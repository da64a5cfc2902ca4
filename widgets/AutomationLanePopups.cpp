/*
 * Lets the user type a point's value or pick a segment's shape, and turns the answer into calls on
 * the host's callbacks; the lane itself is only read. On the value path, the point's formatted
 * value is split into number and unit for a popup, whose commit goes to the set or move callback.
 * On the shape path, the target segments are fixed before the menu opens and the chosen item id is
 * applied to them afterwards. Both answers arrive after the opening call has returned, so the
 * closures hold copies plus a SafePointer that goes null when the host component is deleted.
 */
#include "widgets/AutomationLanePopups.h"
#include "widgets/tutorial/TutorialPopupHost.h"

#include <cmath>

namespace Virodad::AutomationLanePopups
{
// Cuts after the first run of digits, which may contain one dot; whatever precedes the run stays
// with the number. "-6.5 dB" gives "-6.5" and "dB".
ValueEntryPopup::DisplayValue splitNumberAndUnit (const juce::String& text)
{
    int end = -1;
    bool inRun = false, dotSeen = false;
    for (int i = 0; i < text.length(); ++i)
    {
        const auto c = text[i];
        if (juce::CharacterFunctions::isDigit (c))
        {
            inRun = true;
            // Only a digit moves the end, so a trailing dot is left to the unit: "5." splits into
            // "5" and ".".
            end = i + 1;
        }
        else if (c == '.' && inRun && !dotSeen)
            dotSeen = true;
        else if (inRun)
            break;
    }
    // Text without a digit, such as "Off", is shown whole as the number with no unit.
    if (end < 0)
        return {text, {}};
    return {text.substring (0, end), text.substring (end).trim()};
}

juce::PopupMenu::Options popupMenuOptionsAt (juce::Component* component, juce::Point<int> screenPoint)
{
    // The order matters: withTargetComponent also sets the target area to the component's bounds,
    // and the one-pixel area must replace that for the menu to open at the click.
    return juce::PopupMenu::Options().withTargetComponent (component).withTargetScreenArea (
        {screenPoint.x, screenPoint.y, 1, 1});
}

namespace
{
juce::String percentText (float v)
{
    return juce::String (juce::roundToInt (v * 100.0f)) + "%";
}

std::optional<float> fallbackParse (const juce::String& raw)
{
    const auto text = raw.trim();
    if (text.isEmpty())
        return std::nullopt;
    double d = text.getDoubleValue();
    // A percent sign or a number above 1 is read as a percentage: "50" and "50%" both give 0.5,
    // "0.5%" gives 0.005, while "1" stays at full scale.
    if (text.containsChar ('%') || d > 1.0)
        d /= 100.0;
    return (float)juce::jlimit (0.0, 1.0, d);
}
} // namespace

// Needs an index that is valid for the lane, which openValuePopup checks first. Value and beat are
// copied out here because the popup outlives the reference to the point.
std::unique_ptr<ValueEntryPopup> makeValuePopup (const AutomationLane& lane, int index,
                                                 const AutomationLaneEditor::Callbacks& callbacks,
                                                 juce::Component* hostComponent)
{
    const auto& point = lane.points[(size_t)index];
    const float v = point.value;
    const double beat = point.beatPosition;
    juce::Component::SafePointer<juce::Component> host (hostComponent);

    auto format = callbacks.formatValue;
    const auto unit = callbacks.valueSuffix;
    const auto textFor = [host, format] (float value)
    { return (format && host != nullptr) ? format (value) : percentText (value); };
    const auto text = format ? format (v) : percentText (v);
    // Without a fixed suffix the unit is cut from the formatted text and may change with the
    // value. With one, the formatted text is taken whole as the number and the suffix stays
    // constant.
    const bool follows = unit.isEmpty();
    const auto shown = follows ? splitNumberAndUnit (text) : ValueEntryPopup::DisplayValue{text, unit};

    auto parse = callbacks.parseValue;
    auto popup = std::make_unique<ValueEntryPopup> (shown.number, shown.unit,
                                                    [host, parse] (const juce::String& t)
                                                    {
                                                        // When the host's parser returns nothing, the text
                                                        // still gets a second chance as a plain number or
                                                        // percentage.
                                                        if (host != nullptr && parse)
                                                            if (auto value = parse (t))
                                                                return value;
                                                        return fallbackParse (t);
                                                    });
    popup->unitFollowsFormat = follows;
    popup->currentUnit = shown.unit;
    popup->displayFunction = [textFor, follows, unit] (float value)
    {
        const auto t = textFor (value);
        return follows ? splitNumberAndUnit (t) : ValueEntryPopup::DisplayValue{t, unit};
    };
    if (auto step = callbacks.stepValueText)
        popup->stepFunction = [host, step] (const juce::String& t, int direction, bool fine)
        { return host != nullptr ? step (t, direction, fine) : juce::String(); };
    auto setValue = callbacks.onSetPointValue;
    auto move = callbacks.onMovePoint;
    popup->onCommit = [host, setValue, move, index, beat] (float value)
    {
        if (host == nullptr)
            return;
        // The direct setter wins. The move callback is the substitute, given the beat the point
        // had when the popup was made, so that only the value differs.
        if (setValue)
            setValue (index, value);
        else if (move)
            move (index, beat, value);
    };
    return popup;
}

void openValuePopup (const juce::MouseEvent& e, const AutomationLane* lane, int index,
                     const AutomationLaneEditor::Callbacks& callbacks, juce::Component* host)
{
    if (lane == nullptr || index < 0 || index >= (int)lane->points.size())
        return;
    auto popup = makeValuePopup (*lane, index, callbacks, host);
    const auto at = e.getScreenPosition();
    // Ownership of the popup passes to the call-out here.
    Virodad::TutorialPopupHost::launchCallOutBox (std::move (popup), {at.x, at.y, 1, 1});
}

// The item ids are a contract with applySegmentShapeResult and are not shape numbers: Hold is item
// 3 but sets shape 1. Id 0 must stay unused, as JUCE reports it for a dismissed menu. Leaving out
// the S-curve items does not renumber the others.
juce::PopupMenu buildSegmentShapeMenu (int clickedShape, bool sCurveOffered)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Segment shape");
    menu.addItem (1, "Bend", true, clickedShape == AutomationPoint::curveShape);
    if (sCurveOffered)
        menu.addItem (2, "S-curve", true, clickedShape == AutomationPoint::sCurveShape);
    menu.addItem (3, "Hold", true, clickedShape == AutomationPoint::holdShape);
    menu.addSeparator();
    menu.addItem (10, "Ease in");
    menu.addItem (11, "Ease out");
    if (sCurveOffered)
        menu.addItem (12, "Ease in-out");
    menu.addSeparator();
    menu.addItem (13, "Ease in (strong)");
    menu.addItem (14, "Ease out (strong)");
    if (sCurveOffered)
        menu.addItem (15, "Ease in-out (strong)");
    menu.addSeparator();
    menu.addItem (20, "Reset curve");
    return menu;
}

// Segment i runs from point i to point i + 1, so it counts as selected only when both points are.
// With points 1, 2, 3 and 5 selected, a click on segment 1 targets 1 and 2; a click on segment 4
// targets just 4.
std::vector<int> segmentShapeTargets (int segment, const AutomationLane& lane, bool multiSelectEnabled,
                                      const std::vector<int>& selection)
{
    const auto selected = [&] (int i) { return std::find (selection.begin(), selection.end(), i) != selection.end(); };
    if (multiSelectEnabled && selection.size() >= 2 && selected (segment) && selected (segment + 1))
    {
        std::vector<int> targets;
        for (int i : selection)
            if (selected (i + 1) && i + 1 < (int)lane.points.size())
                targets.push_back (i);
        return targets;
    }
    return {segment};
}

void applySegmentShapeResult (int result, const std::vector<int>& targets,
                              const AutomationLaneEditor::Callbacks& callbacks)
{
    if (result == 0 || targets.empty())
        return;
    struct Step
    {
        int shape; // -1 leaves the shape
        bool setCurve;
        float curve;
    };
    Step step{};
    switch (result)
    {
    case 1:
        // The plain shapes leave the curve amount as it was; the eases set both, and the reset
        // sets the amount alone.
        step = {0, false, 0.0f};
        break;
    case 2:
        step = {2, false, 0.0f};
        break;
    case 3:
        step = {1, false, 0.0f};
        break;
    case 10:
        step = {0, true, 0.5f};
        break;
    case 11:
        step = {0, true, -0.5f};
        break;
    case 12:
        step = {2, true, 0.5f};
        break;
    case 13:
        step = {0, true, 0.85f};
        break;
    case 14:
        step = {0, true, -0.85f};
        break;
    case 15:
        step = {2, true, 0.85f};
        break;
    case 20:
        step = {-1, true, 0.0f};
        break;
    default:
        // An unknown id leaves before a batch is opened, so begin and end stay paired.
        return;
    }
    // An ease makes two changes even on one segment, so it is batched as well. "Ease in" on three
    // segments gives one begin, six changes and one end; Hold on a single segment needs no batch.
    const bool batch = (result >= 10 && result <= 15) || targets.size() > 1;
    if (batch && callbacks.onBeginBatch)
        callbacks.onBeginBatch();
    for (int i : targets)
    {
        if (step.shape >= 0 && callbacks.onSetSegmentShape)
            callbacks.onSetSegmentShape (i, step.shape);
        if (step.setCurve && callbacks.onSetSegmentCurve)
            callbacks.onSetSegmentCurve (i, step.curve);
    }
    if (batch && callbacks.onEndBatch)
        callbacks.onEndBatch();
}

void showSegmentShapeMenu (int segment, const AutomationLane* lane, const AutomationLaneEditor::Callbacks& callbacks,
                           juce::Component* hostComponent, juce::Point<int> screenPoint, bool sCurveOffered,
                           bool multiSelectEnabled, const std::vector<int>& selection)
{
    // The last point starts no segment, so it gets no menu.
    if (lane == nullptr || segment < 0 || segment + 1 >= (int)lane->points.size())
        return;
    auto menu = buildSegmentShapeMenu (lane->points[(size_t)segment].shape, sCurveOffered);
    auto targets = segmentShapeTargets (segment, *lane, multiSelectEnabled, selection);
    juce::Component::SafePointer<juce::Component> host (hostComponent);
    // The menu answers later, when the caller's callbacks may no longer exist, so the four that
    // applySegmentShapeResult uses are copied. One added there must be copied here too, or it will
    // be empty.
    AutomationLaneEditor::Callbacks copied;
    copied.onSetSegmentShape = callbacks.onSetSegmentShape;
    copied.onSetSegmentCurve = callbacks.onSetSegmentCurve;
    copied.onBeginBatch = callbacks.onBeginBatch;
    copied.onEndBatch = callbacks.onEndBatch;
    menu.showMenuAsync (
        Virodad::TutorialPopupHost::adjustPopupMenuOptions (popupMenuOptionsAt (hostComponent, screenPoint)),
        [host, targets, copied] (int result)
        {
            if (host != nullptr)
                applySegmentShapeResult (result, targets, copied);
        });
}
} // namespace Virodad::AutomationLanePopups
