#include "arrangement/tracklane/TrackLaneComponent.h"

#include "theme/ThemePalette.h"

int TrackLaneComponent::effectiveClipAreaHeight() const
{
    if (collapsed || automationRows.empty())
        return getHeight();
    return std::max (20, getHeight() - automationRowHeight * (int) automationRows.size());
}

void TrackLaneComponent::setAutomationRows (std::vector<AutomationRow> rows)
{
    const auto same = [] (const std::vector<AutomationRow>& a, const std::vector<AutomationRow>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
        {
            const auto &x = a[i], &y = b[i];
            if (x.parameterId != y.parameterId || x.displayName != y.displayName || x.lane.enabled != y.lane.enabled
                || x.lane.points.size() != y.lane.points.size())
                return false;
            for (size_t j = 0; j < x.lane.points.size(); ++j)
            {
                const auto &p = x.lane.points[j], &q = y.lane.points[j];
                if (p.beatPosition != q.beatPosition || p.value != q.value || p.curve != q.curve || p.shape != q.shape)
                    return false;
            }
        }
        return true;
    };
    if (same (rows, automationRows))
        return;
    automationRows = std::move (rows);
    automationLanes.clear();
    for (const auto& r : automationRows)
        automationLanes.push_back ({r.parameterId, true});
    repaintLane();
}

namespace
{
constexpr float pointDotSize = 6.0f;

// The value band of an automation row: 0 at its bottom, 1 at its top.
juce::Rectangle<float> automationValueBand (juce::Rectangle<int> row) { return row.toFloat().reduced (0.0f, 5.0f); }

float automationValueY (juce::Rectangle<float> band, float value)
{
    return band.getBottom() - juce::jlimit (0.0f, 1.0f, value) * band.getHeight();
}
} // namespace

bool TrackLaneComponent::getAutomationPointArea (const juce::String& parameterId, double beat, float value,
                                                 juce::Rectangle<float>& area) const
{
    if (collapsed)
        return false;
    const int top = effectiveClipAreaHeight();
    for (size_t i = 0; i < automationRows.size(); ++i)
    {
        if (automationRows[i].parameterId != parameterId)
            continue;
        const juce::Rectangle<int> row (0, top + (int) i * automationRowHeight, getWidth(), automationRowHeight);
        const juce::Point<float> centre ((float) (beat * pixelsPerBeat), automationValueY (automationValueBand (row), value));
        if (! getLocalBounds().toFloat().contains (centre))
            return false;
        area = juce::Rectangle<float> (pointDotSize, pointDotSize).withCentre (centre);
        return true;
    }
    return false;
}

void TrackLaneComponent::drawAutomationLanes (juce::Graphics& g)
{
    if (collapsed || automationRows.empty())
        return;
    const auto& theme = ThemePalette::instance();
    const auto clip = g.getClipBounds();
    const float z = (float) pixelsPerBeat;
    const int top = effectiveClipAreaHeight();
    const auto line = clipBaseColour().brighter (0.4f);
    for (size_t i = 0; i < automationRows.size(); ++i)
    {
        const auto& row = automationRows[i];
        const juce::Rectangle<int> area (0, top + (int) i * automationRowHeight, getWidth(), automationRowHeight);
        if (! area.intersects (clip))
            continue;
        g.setColour (tintLaneColour (theme.app.tracks.laneBgDark).brighter (0.04f));
        g.fillRect (area.getIntersection (clip));
        g.setColour (theme.app.splitter.background.darker (0.3f));
        g.fillRect (clip.getX(), area.getY(), clip.getWidth(), 1);

        // The curve over the visible columns, two pixels a step.
        const auto band = automationValueBand (area);
        const auto yOf = [&] (float value) { return automationValueY (band, value); };
        const float x0 = (float) std::max (0, clip.getX() - 2), x1 = (float) std::min (getWidth(), clip.getRight() + 2);
        juce::Path curve;
        for (float x = x0; x <= x1; x += 2.0f)
        {
            const float v = row.lane.points.empty() ? row.defaultValue : row.lane.valueAtBeat (x / z);
            if (x == x0)
                curve.startNewSubPath (x, yOf (v));
            else
                curve.lineTo (x, yOf (v));
        }
        g.setColour (row.lane.enabled ? line : line.withSaturation (0.0f).withAlpha (0.5f));
        g.strokePath (curve, juce::PathStrokeType (1.5f));
        for (const auto& p : row.lane.points)
        {
            const float x = (float) p.beatPosition * z;
            if (x < x0 - 4.0f || x > x1 + 4.0f)
                continue;
            g.fillEllipse (juce::Rectangle<float> (pointDotSize, pointDotSize).withCentre ({x, yOf (p.value)}));
        }

        g.setFont (10.0f);
        const auto name = row.displayName.isNotEmpty() ? row.displayName : row.parameterId;
        const int textWidth = std::min (200, juce::Font (10.0f).getStringWidth (name) + 8);
        const juce::Rectangle<int> label (4 + std::max (0, clip.getX()), area.getY() + 3, textWidth, 14);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRoundedRectangle (label.toFloat(), 3.0f);
        g.setColour (juce::Colours::white.withAlpha (0.85f));
        g.drawText (name, label.reduced (4, 0), juce::Justification::centredLeft, true);
    }
}
