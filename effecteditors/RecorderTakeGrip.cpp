/*
 * Draws the take as a small waveform and turns mouse gestures on it into a drag or a click.
 * setTake and setHighlight store what paint, the drag payload and the gesture checks read later,
 * and repaint when the picture has to change. The take id ties the payload to its take, and an id
 * of 0 blocks dragging. One flag, dragStarted, runs through press, drag and release so that a
 * gesture ends as a drag or a click, not both.
 */
#include "effecteditors/RecorderTakeGrip.h"

#include "theme/ThemePalette.h"

#include <cmath>

RecorderTakeGrip::RecorderTakeGrip()
{
    setTooltip (TRANS ("Drag onto a track to place the take - or just the selected part - as a clip. Click to place it "
                       "on this track where it was recorded (or at the playhead)."));
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void RecorderTakeGrip::setTake (std::shared_ptr<const juce::AudioBuffer<float>> buffer, double sampleRate,
                                juce::int64 id, const juce::String& name)
{
    // Compared before the members are overwritten below, since the old buffer and id are needed. A
    // new sample rate alone repaints but keeps the cache.
    if (buffer != take || id != takeId)
    {
        levels.reset();
        ++cacheResets;
    }
    const bool changed = buffer != take || id != takeId || sampleRate != rate;
    take = std::move (buffer);
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    takeId = id;
    takeName = name;
    if (changed)
        repaint();
}

void RecorderTakeGrip::setHighlight (double start, double end)
{
    // Written as a negated test so that NaN fails it too. Rejected ranges become -1 and -1, so
    // clearing twice compares equal and skips the repaint.
    if (!(start >= 0.0 && start < end))
        start = end = -1.0;
    if (start == highlightStart && end == highlightEnd)
        return;
    highlightStart = start;
    highlightEnd = end;
    repaint();
}

void RecorderTakeGrip::setMutedLook (bool muted)
{
    if (muted == mutedLook)
        return;
    mutedLook = muted;
    repaint();
}

juce::var RecorderTakeGrip::makeDragPayload() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", "recorder_take");
    o->setProperty ("name", takeName);
    o->setProperty ("documentId", takeId);
    o->setProperty ("isAudio", true);
    // Without a highlight the two range keys are left out; when present they are seconds within
    // the take.
    if (hasHighlight())
    {
        o->setProperty ("selStart", highlightStart);
        o->setProperty ("selEnd", highlightEnd);
    }
    return juce::var (o);
}

void RecorderTakeGrip::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const bool over = isMouseOver (true);
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colours::black.withAlpha (isEnabled() && hasTake() && over ? 0.4f : 0.28f));
    g.fillRoundedRectangle (bounds, 3.0f);

    const auto inner = getLocalBounds().reduced (2);
    if (hasTake())
    {
        if (inner.getHeight() >= 3)
            paintWaveform (g, inner);
    }
    else
    {
        g.setColour (palette.text.muted.withAlpha (0.45f));
        g.setFont (9.0f);
        g.drawText (TRANS ("No take"), getLocalBounds(), juce::Justification::centred, false);
    }
    g.setColour (juce::Colours::white.withAlpha (over ? 0.25f : 0.08f));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 3.0f, 1.0f);
}

void RecorderTakeGrip::paintWaveform (juce::Graphics& g, juce::Rectangle<int> inner)
{
    const auto colour = ThemePalette::instance().app.visualizer.waveformLeft;
    const int width = std::max (1, inner.getWidth());
    const double length = take->getNumSamples();
    double hiStart = -1.0, hiEnd = -1.0;
    if (hasHighlight())
    {
        // Seconds become pixel columns, rounded outward and at least one column wide: in a 10 s
        // take drawn 200 px wide, 2.5 to 5 s covers columns 50 to 99.
        const double seconds = length / rate;
        hiStart = std::floor (highlightStart / seconds * width);
        hiEnd = std::max (hiStart + 1.0, std::ceil (highlightEnd / seconds * width));
        g.setColour (colour.withAlpha (0.18f));
        g.fillRect ((float) inner.getX() + (float) hiStart, (float) inner.getY(), (float) (hiEnd - hiStart),
                    (float) inner.getHeight());
    }

    const double framesPerPixel = length / width;
    const auto* cache = levels.ensureLevels (*take, rate, framesPerPixel, 0.5, 2048, 4, false);
    if (cache == nullptr || cache->getLevels().empty())
        return;
    // The coarsest level not above twice the frames per pixel, else the finest.
    const WaveformLevelCache::Level* level = nullptr;
    // At 300 frames per pixel the limit is 600, so among buckets of 256, 512 and 1024 frames the
    // 512 level wins.
    for (const auto& l : cache->getLevels())
        if (l.bucketSize <= 2.0 * std::max (framesPerPixel, 1.0) && (level == nullptr || l.bucketSize > level->bucketSize))
            level = &l;
    if (level == nullptr)
        for (const auto& l : cache->getLevels())
            if (level == nullptr || l.bucketSize < level->bucketSize)
                level = &l;

    const float alpha = !isEnabled() ? 0.3f : mutedLook ? 0.35f : 0.85f;
    const float mid = (float) inner.getCentreY(), half = (float) inner.getHeight() * 0.5f - 1.0f;
    const int buckets = level->bucketCount;
    for (int i = 0; i < width; ++i)
    {
        // Maps a column to its buckets, the end being exclusive: with 1000 buckets over 200 px,
        // column 3 reads 15 to 19. The 64-bit product avoids overflow, and the minimum of one
        // bucket lets columns share a bucket when there are fewer buckets than pixels.
        const int first = (int) ((int64_t) i * buckets / width);
        const int last = std::max (first + 1, (int) ((int64_t) (i + 1) * buckets / width));
        float hi = -1.0f, lo = 1.0f;
        for (const auto& channel : level->channels)
            for (int b = first; b < std::min (last, buckets); ++b)
            {
                hi = std::max (hi, channel[(size_t) b].maximum);
                lo = std::min (lo, channel[(size_t) b].minimum);
            }
        hi = juce::jlimit (-1.0f, 1.0f, hi);
        lo = juce::jlimit (-1.0f, hi, lo);
        const float top = mid - hi * half;
        // At least one pixel tall, so silence still shows as a line.
        const float bottom = std::max (top + 1.0f, mid - lo * half);
        const bool outside = hiStart >= 0.0 && (i < hiStart || i >= hiEnd);
        g.setColour (colour.withAlpha (alpha * (outside ? 0.35f : 1.0f)));
        g.fillRect ((float) (inner.getX() + i), top, 1.0f, bottom - top);
    }
}

void RecorderTakeGrip::mouseDown (const juce::MouseEvent&) { dragStarted = false; }

void RecorderTakeGrip::mouseDrag (const juce::MouseEvent& e)
{
    if (dragStarted || !isEnabled() || !hasTake() || takeId == 0 || e.getDistanceFromDragStart() <= 5)
        return;
    // Set before looking for a container, so the release after a long enough drag does not count
    // as a click even if no container is found.
    dragStarted = true;
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        container->startDragging (makeDragPayload(), this);
}

void RecorderTakeGrip::mouseUp (const juce::MouseEvent& e)
{
    if (!dragStarted && getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
    dragStarted = false;
}
