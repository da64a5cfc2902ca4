/*
 * Paints in two passes: first a translucent fill over each inactive panel, then an outline on the
 * active one. Both passes go through one helper that cuts the floating panels out of the clip
 * region.
 */
#include "shell/PanelFocusOverlay.h"

namespace Virodad
{
namespace
{
template <typename Paint>
void paintOutsideFloating (juce::Graphics& g, const PanelFocusOverlay& overlay, Paint&& paint)
{
    // Restores the clip on return, so one panel's exclusions do not carry over to later painting.
    const juce::Graphics::ScopedSaveState saved (g);
    for (const auto& panel : overlay.floating)
        g.excludeClipRegion (panel.expanded (1));
    paint();
}
} // namespace

void paintPanelFocusOverlay (juce::Graphics& g, const PanelFocusOverlay& overlay)
{
    if (overlay.dimPercent > 0)
        for (int i = 0; i < (int) overlay.panels.size(); ++i)
        {
            const auto& area = overlay.panels[(size_t) i];
            if (i == overlay.activePanel || area.isEmpty())
                continue;
            paintOutsideFloating (g, overlay, [&]
                                  {
                                      // A dimPercent of 30 gives alpha 0.3; 80 is capped to 0.5.
                                      g.setColour (juce::Colour (40, 40, 45).withAlpha (juce::jmin (overlay.dimPercent, 50) / 100.0f));
                                      g.fillRect (area);
                                  });
        }
    // An index outside the array means no outline, while every non-empty panel was dimmed above.
    if (overlay.activePanel < 0 || overlay.activePanel >= (int) overlay.panels.size())
        return;
    const auto& active = overlay.panels[(size_t) overlay.activePanel];
    if (active.isEmpty())
        return;
    paintOutsideFloating (g, overlay, [&]
                          {
                              g.setColour (overlay.outline.withAlpha (0.33f));
                              g.drawRect (active, 1);
                          });
}
} // namespace Virodad
