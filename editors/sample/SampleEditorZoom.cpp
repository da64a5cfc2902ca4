// The sample editor's zoom, scrolling and time ruler: the zoom strip, its
// menu, the zoom-to-selection toggle and the scroll bar all end in setView.
#include "editors/sample/SampleEditorContainer.h"
#include "editors/sample/WaveformComponent.h"

#include "editors/sample/SampleZoom.h"
#include "engine/TrackContent.h"

namespace Virodad
{
void SampleEditorContainer::setView (double zoom, double scrollSeconds)
{
    waveViewport.setView (juce::jmax (zoom, 1.0e-9), scrollSeconds);
    updateZoomSlider();
    updateViewSize();
    updateScrollBar();
}

void SampleEditorContainer::setZoom (double zoom)
{
    autoFit = false;
    setView (juce::jlimit (minimumZoomFor (findShownContent()), SampleZoom::maximumZoom, zoom),
             waveViewport.getScrollSeconds());
    loopBar.repaint();
    repaint();
}

void SampleEditorContainer::setZoomFromStrip (double position)
{
    autoFit = false;
    const double fit = minimumZoomFor (findShownContent());
    // Zoom about the middle of what is shown, so the view stays on its place.
    const double middle = waveViewport.getScrollSeconds() + waveViewport.getVisibleSeconds() * 0.5;
    const double zoom = SampleZoom::zoomForStrip (position, fit);
    setView (zoom, middle - SampleZoom::visibleSeconds (zoom, waveViewport.getWidth()) * 0.5);
}

void SampleEditorContainer::markFitPending()
{
    // Only while the whole clip is in view: a user's zoom into it stays.
    if (getShownClip() != nullptr
        && waveViewport.getContentLength() * waveViewport.getZoom() * 100.0 <= waveViewport.getWidth() + 4.0)
        autoFit = true;
}

void SampleEditorContainer::resetZoom()
{
    // One pixel per 10 ms, unless the view may not zoom out that far.
    setZoom (1.0);
    setView (waveViewport.getZoom(), 0.0);
}

double SampleEditorContainer::fitZoomFor (const TrackContent* clip) const
{
    if (clip == nullptr)
        return 0.1;
    // A clip still being recorded grows: fit at least 15 s of it.
    const double seconds = juce::jmax (waveViewport.getContentLength(), clip->isRecording ? 15.0 : 0.0);
    return waveViewport.getWidth() / (juce::jmax (seconds, 0.0001) * 100.0);
}

double SampleEditorContainer::minimumZoomFor (const TrackContent* clip) const
{
    const int width = waveViewport.getWidth();
    if (width < 1)
        return 0.1;
    // Never more than an hour across the view.
    return juce::jmax (width / 360000.0, juce::jmin (0.1, fitZoomFor (clip)));
}

double SampleEditorContainer::zoomToFitFor (const TrackContent* clip) const
{
    if (clip == nullptr || waveViewport.getWidth() <= 0)
        return waveViewport.getZoom();
    return juce::jmax (minimumZoomFor (clip), juce::jmin (fitZoomFor (clip), SampleZoom::maximumZoom));
}

void SampleEditorContainer::fitToView()
{
    autoFit = true;
    setView (zoomToFitFor (getShownClip()), 0.0);
}

void SampleEditorContainer::showZoomBarMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Reset");
    menu.addItem (2, "Fit to view");
    juce::Component::SafePointer<SampleEditorContainer> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&zoomStrip),
                        [self] (int item)
                        {
                            if (auto* editor = self.getComponent())
                                editor->handleZoomBarMenu (item);
                        });
}

void SampleEditorContainer::handleZoomBarMenu (int item)
{
    if (item == 1)
        resetZoom();
    else if (item == 2)
        fitToView();
}

SampleEditorContainer::ZoomSelection SampleEditorContainer::getZoomSelection()
{
    auto* clip = getShownClip();
    if (clip == nullptr)
        return {};
    if (waveform->getViewMode() != WaveformComponent::pitchMode && hasValidSelection())
        return {contentId, true, selectionStart, selectionEnd};
    return {contentId, false, 0.0, clip->sampleLengthSeconds};
}

bool SampleEditorContainer::isShowingZoomToSelection()
{
    const auto s = getZoomSelection();
    return zoomMemory.matches ({s.contentId, s.hasSelection, s.start, s.end, 0, 0}, waveViewport.getZoom(),
                               waveViewport.getScrollSeconds());
}

void SampleEditorContainer::toggleZoomToSelection()
{
    const auto s = getZoomSelection();
    if (s.contentId == 0)
        return;
    if (isShowingZoomToSelection())
    {
        const auto before = zoomMemory.previousView;
        zoomMemory.forget();
        autoFit = false;
        setView (before.x, before.y);
    }
    else
    {
        const ZoomToFitMemory::View before{waveViewport.getZoom(), waveViewport.getScrollSeconds(), 0, 0};
        if (s.hasSelection)
        {
            autoFit = false;
            const double zoom = juce::jmin (SampleZoom::maximumZoom,
                                            waveViewport.getWidth() / ((s.end - s.start) * 100.0));
            setView (zoom, s.start);
        }
        else
        {
            fitToView();
        }
        zoomMemory.store ({s.contentId, s.hasSelection, s.start, s.end, 0, 0}, before,
                          {waveViewport.getZoom(), waveViewport.getScrollSeconds(), 0, 0});
    }
    zoomToFitButton.setToggleState (isShowingZoomToSelection(), juce::dontSendNotification);
}

void SampleEditorContainer::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    if (bar == &scrollBar)
        setView (waveViewport.getZoom(), newRangeStart);
}

void SampleEditorContainer::visibleRangeChanged (double start, double end)
{
    waveform->setVisibleRange (start, end);
    const double pps = waveViewport.getZoom() * 100.0;
    loopBar.setScale (pps);
    // The ruler is as wide as the view and shifted, never as wide as the clip.
    loopBar.leftInset = -(int)std::llround (start * pps);
    loopBar.repaint();
    scrollBar.setCurrentRange (start, end - start, juce::dontSendNotification);
}

void SampleEditorContainer::updateZoomSlider()
{
    zoomStrip.setValue (SampleZoom::stripForZoom (waveViewport.getZoom(), minimumZoomFor (findShownContent())),
                        juce::dontSendNotification);
}

void SampleEditorContainer::updateScrollBar()
{
    scrollBar.setRangeLimits (0.0, juce::jmax (waveViewport.getContentLength(), waveViewport.getVisibleSeconds()),
                              juce::dontSendNotification);
    scrollBar.setCurrentRange (waveViewport.getScrollSeconds(), waveViewport.getVisibleSeconds(),
                               juce::dontSendNotification);
    // An arrow step is an eighth of a second, but never under 8 px when zoomed far out.
    const double pixelsPerSecond = juce::jmax (waveViewport.getZoom() * 100.0, 1.0e-9);
    scrollBar.setSingleStepSize (juce::jmax (0.125, 8.0 / pixelsPerSecond));
}

void SampleEditorContainer::updateViewSize()
{
    // The view fills the viewport and draws the seconds it is told; only the
    // ruler spans the clip's whole length.
    loopBar.setLength (waveViewport.getContentLength());
}

void SampleEditorContainer::zoomBy (double factor, float anchorX)
{
    if (getShownClip() == nullptr || !(factor > 0.0))
        return;
    autoFit = false;
    const int width = waveViewport.getWidth();
    const float anchor = anchorX >= 0.0f && anchorX <= (float)width ? anchorX : width * 0.5f;
    const double oldZoom = waveViewport.getZoom();
    // The second under the anchor stays under it.
    const double anchorSeconds = waveViewport.getScrollSeconds() + anchor / (oldZoom * 100.0);
    // Out to the minimum zoom: a short clip can shrink to a tenth of the view.
    const double zoom = juce::jlimit (minimumZoomFor (findShownContent()), SampleZoom::maximumZoom, oldZoom * factor);
    setView (zoom, juce::jmax (0.0, anchorSeconds - anchor / (zoom * 100.0)));
}

bool SampleEditorContainer::handleViewportWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (getShownClip() == nullptr)
        return false;
    const float dx = wheel.deltaX, dy = wheel.deltaY;
    const auto scrollBy = [this] (float delta)
    {
        const int pixels = juce::roundToInt (delta * 160.0f);
        if (pixels != 0)
            setView (waveViewport.getZoom(),
                     juce::jmax (0.0, waveViewport.getScrollSeconds() - pixels / (waveViewport.getZoom() * 100.0)));
    };
    if (e.mods.isShiftDown() && !e.mods.isCtrlDown())
    {
        scrollBy (std::abs (dy) >= std::abs (dx) ? dy : -dx);
        return true;
    }
    if (std::abs (dy) < std::abs (dx))
    {
        // Shift reverses a sideways wheel, Ctrl held with it or not.
        scrollBy (e.mods.isShiftDown() ? -dx : dx);
        return true;
    }
    const float v = juce::jlimit (-1.0f, 1.0f, dy);
    if (std::abs (v) < 1.0e-6f)
        return true;
    const double step = 1.0 + 0.2 * std::abs (v);
    zoomBy (v > 0.0f ? step : 1.0 / step, e.getEventRelativeTo (&waveViewport).position.x);
    return true;
}

int SampleEditorContainer::beatsPerBar() const
{
    return juce::jmax (1, beatsPerBarProvider ? beatsPerBarProvider() : 4);
}

LoopMarkerBar::TimeRuler SampleEditorContainer::makeTimeRuler()
{
    const double bpm = projectTempoProvider ? projectTempoProvider() : 0.0;
    LoopMarkerBar::TimeRuler ruler;
    ruler.enabled = ruler.showBars = true;
    ruler.secondsPerBeat = 60.0 / (bpm > 1.0e-6 ? bpm : 120.0);
    ruler.beatsPerBar = beatsPerBar();
    auto* clip = contentId != 0 && contentProvider ? contentProvider (contentId) : nullptr;
    ruler.beatOffset = clip != nullptr ? clip->startBeat - clip->contentStartOffset : 0.0;
    return ruler;
}

void SampleEditorContainer::handleRulerRange (double start, double end, bool dragging)
{
    if (end <= start)
        return; // a click without a range leaves the selection
    if (dragging)
    {
        setSelectionRange (start, end);
        return;
    }
    const auto [a, b] = snapSelection (start, end);
    setSelectionAndNotify (juce::jmin (a, b), juce::jmax (a, b));
}
} // namespace Virodad
