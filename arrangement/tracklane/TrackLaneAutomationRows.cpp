// The automation rows' records and their share of the lane: which rows are
// shown, how tall the clip area above them is, the divider's limits and each
// row's colour.

#include "arrangement/tracklane/TrackLaneComponent.h"

#include <algorithm>
#include <cmath>

// Shared by all lanes: it sets the row weight in clipAreaHeight and the ticked size in the menu.
// Assigning it repaints nothing by itself.
Virodad::AutomationLaneSize TrackLaneComponent::automationLaneSize = Virodad::AutomationLaneSize::medium;

namespace
{
// When both minimums cannot fit, the rows win: a 60 px lane with two rows leaves 60 - 24 = 36 px
// for clips, less than 44.
constexpr int minimumRowHeight = 12, minimumClipArea = 44;

// Compares exactly, point by point and in order. The lane's own parameter id is not looked at;
// setAutomationRows compares the row's id itself.
bool sameLane (const std::optional<AutomationLane>& a, const std::optional<AutomationLane>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (! a)
        return true;
    if (a->enabled != b->enabled || a->points.size() != b->points.size())
        return false;
    for (size_t j = 0; j < a->points.size(); ++j)
    {
        const auto &p = a->points[j], &q = b->points[j];
        if (p.beatPosition != q.beatPosition || p.value != q.value || p.curve != q.curve || p.shape != q.shape)
            return false;
    }
    return true;
}
} // namespace

// A list equal to the current one, order included, returns early, so repeated pushes neither
// repaint nor disturb the hover.
void TrackLaneComponent::setAutomationRows (std::vector<AutomationRow> rows)
{
    const auto same = [] (const std::vector<AutomationRow>& a, const std::vector<AutomationRow>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].parameterId != b[i].parameterId || a[i].displayName != b[i].displayName
                || a[i].isClipAutomation != b[i].isClipAutomation || a[i].defaultValue != b[i].defaultValue
                || ! sameLane (a[i].lane, b[i].lane))
                return false;
        return true;
    };
    if (same (rows, automationRows))
        return;
    automationRows = std::move (rows);
    // Hover state names a row by index, and after a replacement the same index may be a different
    // row.
    resetAutomationHover();
    repaintLane();
}

// Updates the track row with this id in place, or appends one at the bottom. A clip row with the
// same id is left alone, so both kinds can be shown for one parameter.
void TrackLaneComponent::showAutomationRow (const juce::String& parameterId, const juce::String& displayName,
                                            std::optional<::AutomationLane> lane, float defaultValue)
{
    defaultValue = juce::jlimit (0.0f, 1.0f, defaultValue);
    for (auto& r : automationRows)
        if (! r.isClipAutomation && r.parameterId == parameterId)
        {
            r.lane = std::move (lane);
            r.displayName = displayName;
            r.defaultValue = defaultValue;
            repaintLane();
            return;
        }
    automationRows.push_back ({parameterId, displayName, std::move (lane), defaultValue, false});
    repaintLane();
}

// The clip counterpart of showAutomationRow. The row stores no lane because each clip has its own
// curve, which findClipAutomation looks up by clip id.
void TrackLaneComponent::showClipAutomationRow (const juce::String& parameterId, const juce::String& displayName,
                                                float defaultValue)
{
    defaultValue = juce::jlimit (0.0f, 1.0f, defaultValue);
    for (auto& r : automationRows)
        if (r.isClipAutomation && r.parameterId == parameterId)
        {
            r.displayName = displayName;
            r.defaultValue = defaultValue;
            repaintLane();
            return;
        }
    automationRows.push_back ({parameterId, displayName, std::nullopt, defaultValue, true});
    repaintLane();
}

// An unknown id does nothing, and a lane that sameLane finds equal causes no repaint.
void TrackLaneComponent::updateAutomationRowLane (const juce::String& parameterId, std::optional<::AutomationLane> lane)
{
    for (auto& r : automationRows)
        if (r.parameterId == parameterId)
        {
            if (! sameLane (r.lane, lane))
            {
                r.lane = std::move (lane);
                repaintLane();
            }
            return;
        }
}

// Removes track rows only. The rows below move up, so the hovered index has to be reset.
void TrackLaneComponent::removeAutomationRows (const juce::String& parameterId)
{
    std::erase_if (automationRows, [&] (const AutomationRow& r) { return ! r.isClipAutomation && r.parameterId == parameterId; });
    resetAutomationHover();
    repaintLane();
}

void TrackLaneComponent::removeClipAutomationRows (const juce::String& parameterId)
{
    std::erase_if (automationRows, [&] (const AutomationRow& r) { return r.isClipAutomation && r.parameterId == parameterId; });
    resetAutomationHover();
    repaintLane();
}

void TrackLaneComponent::clearAutomationRows()
{
    if (automationRows.empty())
        return;
    automationRows.clear();
    resetAutomationHover();
    repaintLane();
}

bool TrackLaneComponent::hasAutomationRow (const juce::String& parameterId) const
{
    return std::any_of (automationRows.begin(), automationRows.end(),
                        [&] (const AutomationRow& r) { return ! r.isClipAutomation && r.parameterId == parameterId; });
}

bool TrackLaneComponent::hasClipAutomationRow (const juce::String& parameterId) const
{
    return std::any_of (automationRows.begin(), automationRows.end(),
                        [&] (const AutomationRow& r) { return r.isClipAutomation && r.parameterId == parameterId; });
}

// Returned by value, so a caller can add or remove rows while walking the ids.
std::set<juce::String> TrackLaneComponent::trackRowParameterIds() const
{
    std::set<juce::String> ids;
    for (const auto& r : automationRows)
        if (! r.isClipAutomation)
            ids.insert (r.parameterId);
    return ids;
}

std::set<juce::String> TrackLaneComponent::clipRowParameterIds() const
{
    std::set<juce::String> ids;
    for (const auto& r : automationRows)
        if (r.isClipAutomation)
            ids.insert (r.parameterId);
    return ids;
}

// The result points into the clip's own automation list, so use it before the clips or the preview
// change. Null means no such clip, or a clip without a curve for this parameter.
const ::AutomationLane* TrackLaneComponent::findClipAutomation (juce::int64 clipId, const juce::String& parameterId) const
{
    const auto search = [&] (const ClipVM& c) -> const ::AutomationLane*
    {
        if (c.clipAutomation == nullptr)
            return nullptr;
        for (const auto& l : *c.clipAutomation)
            if (l.parameterId == parameterId)
                return &l;
        return nullptr;
    };
    // A clip edited elsewhere shows its live curves first.
    if (previewClip && previewClip->contentId == clipId && parameterId.isNotEmpty())
        if (const auto* l = search (*previewClip))
            return l;
    // Reached also when the preview is this clip but lacks the curve; the lane's stored clip then
    // answers.
    const auto* clip = findClip (clipId);
    return clip != nullptr ? search (*clip) : nullptr;
}

// ---- geometry

int TrackLaneComponent::clipAreaHeight() const
{
    // The rows get whatever this leaves over, so row heights, row tops, hit tests and the divider
    // all follow from this one result.
    const int h = getHeight(), n = (int) automationRows.size();
    if (n == 0 || collapsed)
        return h;
    if (trackKind == 3)
        return 0; // a bus holds automation only
    // The largest clip area that still leaves 12 px for each row.
    const int most = std::max (0, h - minimumRowHeight * n);
    int c;
    if (automationAreaHeight < 0)
    {
        // A row's weight against the clip area's 100. In a 300 px lane, one medium row gives 300 *
        // 100 / 300 = 100 px to the clips and 200 to the row; two medium rows give 300 * 100 / 500
        // = 60 px to the clips.
        const int weight = automationLaneSize == Virodad::AutomationLaneSize::small   ? 100
                           : automationLaneSize == Virodad::AutomationLaneSize::large ? 350
                                                                                       : 200;
        c = std::max (minimumClipArea, h * 100 / std::max (n * weight + 100, 1));
    }
    else
        c = std::max (minimumClipArea, h - automationAreaHeight);
    // Applied last, so the rows' minimum overrides the clip area's.
    return std::min (most, c);
}

int TrackLaneComponent::effectiveClipAreaHeight() const
{
    return clipAreaHeight();
}

int TrackLaneComponent::automationRowHeight() const
{
    const int n = (int) automationRows.size();
    if (n == 0 || collapsed)
        return 0;
    // Whole pixels: 200 px over three rows gives 66 each, and the 2 px left at the bottom belong
    // to no row.
    return (getHeight() - clipAreaHeight()) / n;
}

int TrackLaneComponent::automationRowTop (int row) const
{
    return clipAreaHeight() + row * automationRowHeight();
}

// The inverse of automationRowTop; -1 for the clip area, the rest below the last row, or no rows.
// Testing the row height first also avoids a division by zero.
int TrackLaneComponent::automationRowAt (int y) const
{
    const int rowHeight = automationRowHeight(), top = clipAreaHeight();
    if (rowHeight <= 0 || y < top)
        return -1;
    const int row = (y - top) / rowHeight;
    return row < (int) automationRows.size() ? row : -1;
}

// Any negative height becomes -1, the share by weight. The height is not limited here;
// clampAutomationAreaHeight does that. The carry is dropped even when the height stays the same.
void TrackLaneComponent::setAutomationAreaHeight (int h)
{
    automationAreaCarry = 0.0;
    h = h < 0 ? -1 : h;
    if (h == automationAreaHeight)
        return;
    automationAreaHeight = h;
    repaintLane();
}

// Keeps the automation area's proportion when the lane grows or shrinks by `change`. It works from
// the height given, not from getHeight(), and does nothing while the rows share by weight.
void TrackLaneComponent::rescaleAutomationArea (int oldHeight, int change)
{
    if (automationAreaHeight < 0 || change == 0 || automationRows.empty() || oldHeight <= 0)
        return;
    // The clip area as it was at the old height.
    const int n = (int) automationRows.size();
    const int oldClip = trackKind == 3 ? 0
                                       : std::min (std::max (0, oldHeight - minimumRowHeight * n),
                                                   std::max (minimumClipArea, oldHeight - automationAreaHeight));
    const int current = std::max (0, oldHeight - oldClip);
    // The carry keeps fractions across small steps. With 100 of 300 px and steps of 1 px, x runs
    // 0.33, 0.67, 0.997, then 1.33, so the fourth step adds a pixel; without it the area would not
    // grow. Using floor keeps the carry from 0 up to 1 for shrinking too.
    const double x = (double) current * change / oldHeight + automationAreaCarry;
    automationAreaHeight = std::max (0, current + (int) std::floor (x));
    automationAreaCarry = x - std::floor (x);
    repaintLane();
}

int TrackLaneComponent::clampAutomationAreaHeight (int h) const
{
    const int height = getHeight();
    if (height < minimumClipArea + 1)
        return 0;
    const int most = height - minimumClipArea;
    // 20 px a row, but not above `most`, since jlimit needs ordered bounds. At 100 px with three
    // rows both are 56, so 56 is the only result.
    const int least = std::max (0, std::min (20 * (int) automationRows.size(), most));
    return juce::jlimit (least, most, h);
}

bool TrackLaneComponent::isOverAutomationDivider (juce::Point<float> p) const
{
    // There is no divider when both minimums do not fit: two rows need at least 2 * 12 + 44 = 68
    // px.
    const int n = (int) automationRows.size();
    if (suspended || trackKind == 3 || n == 0 || collapsed || getHeight() < n * minimumRowHeight + minimumClipArea)
        return false;
    const float y = (float) clipAreaHeight();
    if (p.y < y - 3.0f || p.y > y + 2.0f)
        return false;
    // A clip handle under the pointer takes the press before the divider does.
    return hitTestClipHandle (p).clip == nullptr;
}

juce::Colour TrackLaneComponent::automationRowColour (int row) const
{
    const auto base = clipBaseColour();
    if (row < 0 || row >= (int) automationRows.size())
        return base;
    const auto& id = automationRows[(size_t) row].parameterId;
    auto c = base;
    // Volume rows keep the clip colour; other rows are shifted by their position, so a row's
    // colour can change when rows above it go.
    if (id != "volume" && id != "track:volume" && id != "master:volume")
    {
        // Rows go in pairs around the base hue: rows 0 and 1 turn by -0.035 and +0.035, rows 2 and
        // 3 by -0.07 and +0.07, at 0.94 and 0.88 of the brightness. Subtracting the floor wraps a
        // hue of -0.02 to 0.98.
        const int k = row / 2 + 1;
        const float turn = 0.035f * (float) k * (row % 2 == 1 ? 1.0f : -1.0f);
        float hue = c.getHue() + turn;
        hue -= std::floor (hue);
        c = c.withHue (hue).withMultipliedBrightness (std::max (0.5f, 1.0f - 0.06f * (float) k));
    }
    // Dark track colours are lifted to 0.55, volume rows included; a greyed-out lane keeps its
    // dimmer tone.
    if (! greyedOut && c.getBrightness() < 0.55f)
        c = c.withBrightness (0.55f);
    return c;
}
