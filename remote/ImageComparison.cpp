/*
 * Copies a finished comparison into a JSON object whose keys partly differ from the field names,
 * such as diffPixelPct for differingPercentage; when there is an error text, the sizes and counts
 * are still written beside it.
 */
#include "remote/ImageComparison.h"

namespace Virodad
{
juce::var imageComparisonToVar (const GoldenImageComparison& c)
{
    auto* data = new juce::DynamicObject();
    data->setProperty ("comparable", c.comparable);
    data->setProperty ("match", c.match);
    data->setProperty ("actualWidth", c.actualWidth);
    data->setProperty ("actualHeight", c.actualHeight);
    data->setProperty ("goldenWidth", c.goldenWidth);
    data->setProperty ("goldenHeight", c.goldenHeight);
    data->setProperty ("diffPixelCount", c.differingPixels);
    data->setProperty ("diffPixelPct", c.differingPercentage);
    data->setProperty ("maxChannelDelta", c.largestChannelDifference);
    if (c.error.isNotEmpty())
        data->setProperty ("error", c.error);
    return juce::var (data);
}
} // namespace Virodad
