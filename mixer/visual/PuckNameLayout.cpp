#include "mixer/visual/PuckNameLayout.h"

#include <array>

namespace Virodad::VisualMixer
{
namespace
{
// The places tried for a name, best first.
std::array<juce::Rectangle<int>, 8> candidates (juce::Rectangle<int> s, int w)
{
    const int h = puckNameHeight, x = s.getCentreX() - w / 2, below = s.getBottom() + 2, above = s.getY() - 2 - h;
    return {juce::Rectangle<int> (x, below, w, h),
            {x, above, w, h},
            {s.getRight() + 12, s.getCentreY() - h / 2, w, h}, // past the right meter
            {s.getX() - 12 - w, s.getCentreY() - h / 2, w, h},
            {x, below + h, w, h},
            {x, above - h, w, h},
            {x, below + 2 * h, w, h},
            {x, above - 2 * h, w, h}};
}
} // namespace

std::vector<juce::Rectangle<int>> layoutPuckNames (const std::vector<PuckName>& names, juce::Rectangle<int> area)
{
    std::vector<juce::Rectangle<int>> placed;
    placed.reserve (names.size());
    for (const auto& n : names)
    {
        const int w = juce::jlimit (1, puckNameMaxWidth, n.textWidth + 4);
        juce::Rectangle<int> best;
        long bestCost = -1;
        int rank = 0;
        for (auto r : candidates (n.puck, w))
        {
            // Slid in from an edge rather than cut off by it.
            r = r.constrainedWithin (area);
            long cost = rank++;
            const auto inside = r.getIntersection (area);
            cost += 1000L * (r.getWidth() * r.getHeight() - inside.getWidth() * inside.getHeight()) / (r.getWidth() * r.getHeight());
            for (const auto& other : placed)
                if (other.intersects (r))
                    cost += 2000;
            for (const auto& p : names)
                if (p.puck.intersects (r))
                    cost += 20;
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
