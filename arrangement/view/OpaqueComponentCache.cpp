/*
 * Keeps a rendered picture and a list of the areas in it that are still current. Invalidations cut
 * holes in that list, and the next paint redraws just the holes, marks the whole bounds as current
 * and draws the picture. A change of size, scale or theme generation empties the list, so
 * everything is drawn again.
 */
#include "arrangement/view/OpaqueComponentCache.h"

#include "theme/ThemePalette.h"

OpaqueComponentCache::OpaqueComponentCache (juce::Component& c, std::function<juce::Colour()> b)
    : owner (c), behind (std::move (b))
{
}

void OpaqueComponentCache::paint (juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();
    // The picture is in physical pixels: 100 px at scale 1.5 take 150, and the transform at the
    // end scales by 100 / 150 to fit.
    const auto imageBounds = bounds * scale;
    if (image.isNull() || image.getBounds() != imageBounds)
    {
        image = juce::Image (juce::Image::RGB, std::max (1, imageBounds.getWidth()), std::max (1, imageBounds.getHeight()),
                             false, juce::SoftwareImageType());
        validArea.clear();
    }
    if (const auto generation = ThemePalette::instance().generation; generation != themeGeneration)
    {
        themeGeneration = generation;
        validArea.clear();
    }
    if (! validArea.containsRectangle (bounds))
    {
        juce::Graphics ig (image);
        auto& context = ig.getInternalContext();
        context.addTransform (juce::AffineTransform::scale (scale));
        // Current parts are clipped out and keep their pixels. The stale ones get the background
        // first, or translucent paint would build up on the old picture.
        for (const auto& r : validArea)
            context.excludeClipRectangle (r);
        ig.setColour (behind ? behind() : juce::Colours::black);
        ig.fillRect (bounds);
        owner.paintEntireComponent (ig, true);
    }
    validArea = bounds;
    g.setOpacity (1.0f); // not the colour the parent set last
    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) bounds.getWidth() / (float) imageBounds.getWidth(),
                                                                 (float) bounds.getHeight() / (float) imageBounds.getHeight()),
                            false);
}

bool OpaqueComponentCache::invalidateAll()
{
    validArea.clear();
    return true;
}

bool OpaqueComponentCache::invalidate (const juce::Rectangle<int>& area)
{
    // Returning true lets the repaint go on to the parent.
    validArea.subtract (area);
    return true;
}

void OpaqueComponentCache::releaseResources()
{
    image = {};
    validArea.clear();
}
