#include "mixer/visual/PuckNameLayout.h"

#include <algorithm>
#include <cmath>

namespace Virodad::VisualMixer
{
namespace
{
constexpr int rowsOut = 6, sideRows = 3;

// The places tried for a name: under and above the puck a row at a time, then beside it past
// its meters, level with it and a row or more up or down; each with how far it lies.
struct Place
{
    juce::Rectangle<int> r;
    int distance;
};

std::vector<Place> places (juce::Rectangle<int> s, int w, const PuckNameStyle& style)
{
    const int h = puckNameHeight, x = s.getCentreX() - w / 2, below = s.getBottom() + 2, above = s.getY() - 2 - h;
    const int right = s.getRight() + style.sideGap, left = s.getX() - style.sideGap - w;
    std::vector<Place> out;
    out.reserve (2 * rowsOut + 2 * (2 * sideRows + 1));
    if (style.besideFirst)
        out.push_back ({{right, s.getCentreY() - h / 2, w, h}, 0});
    for (int k = 0; k < rowsOut; ++k)
    {
        // Under first: that is where a reader looks.
        out.push_back ({{x, below + k * h, w, h}, k * h});
        out.push_back ({{x, above - k * h, w, h}, k * h + 1});
    }
    for (int j = 0; j <= sideRows; ++j)
        for (int sign : {1, -1})
        {
            if (j == 0 && sign < 0)
                continue;
            const int y = s.getCentreY() - h / 2 + sign * j * h;
            if (j > 0 || !style.besideFirst)
                out.push_back ({{right, y, w, h}, 2 + j * h});
            out.push_back ({{left, y, w, h}, 3 + j * h});
        }
    return out;
}
} // namespace

std::vector<juce::Rectangle<int>> layoutPuckNames (const std::vector<PuckName>& names, juce::Rectangle<int> area, const PuckNameStyle& style)
{
    std::vector<juce::Rectangle<int>> placed;
    placed.reserve (names.size());
    // Only what lies near a puck can be under its name's places: with many pucks, each place is
    // checked against those alone (a place slid from an edge out of reach is checked against all).
    std::vector<juce::Rectangle<int>> nearNames, nearPucks;
    for (size_t i = 0; i < names.size(); ++i)
    {
        const auto& n = names[i];
        const int w = juce::jlimit (1, std::max (style.maxWidth, 1), n.textWidth + 4);
        const auto reach = n.puck.expanded (2 * w + style.sideGap + 4, (rowsOut + sideRows + 2) * puckNameHeight);
        nearNames.clear();
        nearPucks.clear();
        for (const auto& other : placed)
            if (other.intersects (reach))
                nearNames.push_back (other);
        for (size_t j = 0; j < names.size(); ++j)
            if (j != i && names[j].puck.intersects (reach))
                nearPucks.push_back (names[j].puck);
        juce::Rectangle<int> best;
        long bestCost = -1;
        for (auto [r, distance] : places (n.puck, w, style))
        {
            // Slid in from an edge rather than cut off by it.
            r = r.constrainedWithin (area);
            long cost = distance;
            const auto inside = r.getIntersection (area);
            cost += 100000L * (r.getWidth() * r.getHeight() - inside.getWidth() * inside.getHeight()) / (r.getWidth() * r.getHeight());
            // Over another name it cannot be read; over another puck it hides that puck and is hard
            // to read on its colour. Both cost more than any distance tried.
            if (reach.contains (r))
            {
                for (const auto& other : nearNames)
                    if (other.intersects (r))
                        cost += 10000;
                for (const auto& puck : nearPucks)
                    if (puck.intersects (r))
                        cost += 1000;
            }
            else
            {
                for (const auto& other : placed)
                    if (other.intersects (r))
                        cost += 10000;
                for (size_t j = 0; j < names.size(); ++j)
                    if (j != i && names[j].puck.intersects (r))
                        cost += 1000;
            }
            if (bestCost < 0 || cost < bestCost)
            {
                bestCost = cost;
                best = r;
            }
            if (cost == 0)
                break;
        }
        placed.push_back (best);
    }
    return placed;
}
} // namespace Virodad::VisualMixer
