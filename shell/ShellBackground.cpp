/*
 * Fills the window with the palette's colour, then paints a band over it from y 32 to 82 that
 * fades to half brightness; below the band the plain colour shows again.
 */
#include "shell/ShellBackground.h"

#include "theme/ThemePalette.h"

namespace Virodad
{
void paintShellBackground (juce::Graphics& g, int width, int)
{
    const auto background = ThemePalette::instance().app.pluginWindow.background;
    g.fillAll (background);
    constexpr int bandTop = 32, bandHeight = 50;
    g.setGradientFill (juce::ColourGradient (background, 0.0f, (float)bandTop,
                                             background.withMultipliedBrightness (0.5f), 0.0f,
                                             (float)(bandTop + bandHeight), false));
    g.fillRect (0, bandTop, width, bandHeight);
}
} // namespace Virodad
