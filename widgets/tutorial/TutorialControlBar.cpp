/*
 * Draws the transport strip itself and hit-tests its areas by hand; the speed button is its one
 * child component. resized lays out the rectangles that paint draws in and mouseDown tests, so
 * both follow one layout. Playback state is polled: a 15 Hz timer repaints, and the painting code
 * asks the providers again, with fallbacks while one is unset. A track drag lives in dragging and
 * dragFraction, and onSeek hears of it once, on release. Speed changes from the menu or the wheel
 * go through the silent setSpeed first and then to onSpeedChanged.
 */
#include "widgets/tutorial/TutorialControlBar.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedComboBox.h"

#include <cmath>

namespace Virodad
{
namespace
{
juce::Colour accentColour() { return ThemePalette::instance().accent.primary; }

// The area's icon box: inset on every side by 0.28 of its width.
juce::Rectangle<float> iconBox (juce::Rectangle<float> area) { return area.reduced (area.getWidth() * 0.28f); }

void fillTriangle (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    juce::Path p;
    p.addTriangle (a, b, c);
    g.fillPath (p);
}
} // namespace

// The bar keeps 20 pixels free on each side until it reaches 832, and ends 10 pixels above the
// window's bottom edge. A 1000 x 700 window at the origin gives x 84, y 644, 832 x 46.
juce::Rectangle<int> TutorialControlBar::placeIn (juce::Rectangle<int> window)
{
    const int width = juce::jmin (832, window.getWidth() - 40);
    return {window.getX() + (window.getWidth() - width) / 2, window.getBottom() - 56, width, 46};
}

TutorialControlBar::TutorialControlBar() : UiClockedTimer (this)
{
    speedButton.setWantsKeyboardFocus (false);
    speedButton.setMouseClickGrabsKeyboardFocus (false);
    speedButton.onClick = [this] { showSpeedMenu(); };
    addAndMakeVisible (speedButton);
    setInterceptsMouseClicks (true, true);
    setAlwaysOnTop (true);
    setSpeed (1.0);
    // The providers announce no changes, so this tick is what moves the time and the track during
    // playback.
    startTimerHz (15);
}

TutorialControlBar::~TutorialControlBar() { stopTimer(); }

void TutorialControlBar::setSpeed (double speed)
{
    shownSpeed = speed;
    for (const auto& choice : speedChoices)
        if (choice.value == speed)
        {
            speedButton.setButtonText (choice.label);
            return;
        }
    speedButton.setButtonText (juce::String (speed, 2) + "x");
}

// Steps start from the table entry nearest to the shown speed, so an off-table speed works too: at
// 1.1 the nearest entry is 1x, and one step up gives 1.25x.
void TutorialControlBar::stepSpeed (int steps)
{
    int nearest = 0;
    for (int i = 1; i < (int) speedChoices.size(); ++i)
        // Strictly nearer only: a tie keeps the slower entry.
        if (std::abs (speedChoices[(size_t) i].value - shownSpeed) < std::abs (speedChoices[(size_t) nearest].value - shownSpeed))
            nearest = i;
    const auto& chosen = speedChoices[(size_t) juce::jlimit (0, (int) speedChoices.size() - 1, nearest + steps)];
    // At either end of the table the clamp returns the same entry, and onSpeedChanged stays quiet.
    if (chosen.value == shownSpeed)
        return;
    setSpeed (chosen.value);
    if (onSpeedChanged)
        onSpeedChanged (chosen.value);
}

void TutorialControlBar::showSpeedMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Playback speed");
    // Item ids start at 1 because PopupMenu reports 0 when it is dismissed without a choice.
    for (int i = 0; i < (int) speedChoices.size(); ++i)
        menu.addItem (i + 1, speedChoices[(size_t) i].label, true, speedChoices[(size_t) i].value == shownSpeed);
    // The menu outlives this call, so the callback holds a SafePointer in case the bar is deleted
    // while the menu is open.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&speedButton).withMinimumWidth (speedButton.getWidth()),
                        [safe = juce::Component::SafePointer<TutorialControlBar> (this)] (int id) {
                            if (safe == nullptr)
                                return;
                            if (id >= 1 && id <= (int) speedChoices.size())
                            {
                                const auto value = speedChoices[(size_t) id - 1].value;
                                safe->setSpeed (value);
                                if (safe->onSpeedChanged)
                                    safe->onSpeedChanged (value);
                            }
                            // Checked again because onSpeedChanged may have deleted the bar.
                            // onMenuClosed also runs after a dismissal without a choice.
                            if (safe != nullptr && safe->onMenuClosed)
                                safe->onMenuClosed();
                        });
}

// Cuts the buttons from the left, then the speed slot and the time text from the right; the track
// gets what remains. Cuts are capped at the width left, so a narrow bar shrinks areas to nothing
// instead of giving them negative widths. At 832 x 46 the buttons are 34 pixel squares at x 8, 48,
// 88 and 128, and the track runs from x 168 for 480 pixels.
void TutorialControlBar::resized()
{
    auto inner = getLocalBounds().toFloat();
    inner = {inner.getX() + 8.0f, inner.getY() + 6.0f, juce::jmax (0.0f, inner.getWidth() - 16.0f),
             juce::jmax (0.0f, inner.getHeight() - 12.0f)};
    auto rest = inner;
    const auto side = inner.getHeight();
    for (auto* area : {&restartArea, &playPauseArea, &nextSceneArea, &stopArea})
    {
        *area = rest.removeFromLeft (juce::jmin (side, rest.getWidth()));
        rest.removeFromLeft (juce::jmin (6.0f, rest.getWidth()));
    }
    const auto slot = rest.removeFromRight (juce::jmin (64.0f, rest.getWidth()));
    const auto buttonHeight = juce::jmin (26.0f, inner.getHeight());
    speedButton.setBounds (juce::Rectangle<float> (64.0f, buttonHeight).withCentre ({slot.getCentreX(), inner.getCentreY()}).toNearestInt());
    rest.removeFromRight (juce::jmin (8.0f, rest.getWidth()));
    timeTextArea = rest.removeFromRight (juce::jmin (96.0f, rest.getWidth())).toNearestInt();
    rest.removeFromRight (juce::jmin (8.0f, rest.getWidth()));
    trackArea = {rest.getX(), inner.getCentreY() - 3.0f, rest.getWidth(), 6.0f};
}

double TutorialControlBar::playedFraction() const { return juce::jlimit (0.0, 1.0, elapsed() / total()); }

// Maps x to a fraction of the track, but never to one behind the played part. With the track at x
// 168 and 480 wide, x 288 is 0.25; with 0.4 already played the result is 0.4. The minimum width of
// 1 avoids a division by zero before layout.
double TutorialControlBar::seekFraction (float x) const
{
    const auto p = juce::jlimit (0.0, 1.0, (double) (x - trackArea.getX()) / juce::jmax (1.0f, trackArea.getWidth()));
    return juce::jmax (p, playedFraction());
}

// Rounds down to whole seconds and shows negative times as 0:00. 65999 ms gives "1:05"; minutes
// run on past the hour, so 3600000 ms gives "60:00".
juce::String TutorialControlBar::formatTime (double ms)
{
    const auto seconds = (juce::int64) std::floor (juce::jmax (0.0, ms) / 1000.0);
    return juce::String (seconds / 60) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2);
}

juce::String TutorialControlBar::getTimeText() const
{
    const auto shownTotal = totalMsProvider ? totalMsProvider() : 0.0;
    // During a drag the text previews the time under the knob instead of the playback time.
    const auto shownElapsed = dragging ? juce::jmax (1.0, shownTotal) * dragFraction : elapsed();
    return formatTime (shownElapsed) + " / " + formatTime (shownTotal);
}

void TutorialControlBar::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto accent = accentColour();
    g.setColour (juce::Colours::black.withAlpha (0.82f));
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (accent.withAlpha (0.35f));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);

    g.setColour (juce::Colours::white);
    {
        const auto b = iconBox (restartArea);
        g.fillRect (b.withWidth (b.getWidth() * 0.2f));
        fillTriangle (g, b.getTopRight(), b.getBottomRight(), {b.getX() + b.getWidth() * 0.2f, b.getCentreY()});
    }
    {
        const auto b = iconBox (playPauseArea);
        // The icon shows what a click would do: a triangle while paused, two bars while playing or
        // without a provider.
        if (isPausedProvider && isPausedProvider())
            fillTriangle (g, b.getTopLeft(), b.getBottomLeft(), {b.getRight(), b.getCentreY()});
        else
        {
            const auto w = b.getWidth() * 0.32f;
            g.fillRect (b.withWidth (w));
            g.fillRect (b.withLeft (b.getRight() - w));
        }
    }
    {
        const auto b = iconBox (nextSceneArea);
        const auto half = b.getWidth() * 0.5f;
        fillTriangle (g, b.getTopLeft(), b.getBottomLeft(), {b.getX() + half, b.getCentreY()});
        fillTriangle (g, {b.getX() + half, b.getY()}, {b.getX() + half, b.getBottom()}, {b.getRight(), b.getCentreY()});
    }
    {
        const auto b = iconBox (stopArea);
        g.drawLine ({b.getTopLeft(), b.getBottomRight()}, 1.7f);
        g.drawLine ({b.getBottomLeft(), b.getTopRight()}, 1.7f);
    }

    const auto f = (float) (dragging ? dragFraction : playedFraction());
    const auto radius = trackArea.getHeight() * 0.5f;
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.fillRoundedRectangle (trackArea, radius);
    g.setColour (accent);
    g.fillRoundedRectangle (trackArea.withWidth (trackArea.getWidth() * f), radius);
    g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre ({trackArea.getX() + trackArea.getWidth() * f, trackArea.getCentreY()}));

    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.setFont (12.0f);
    g.drawText (getTimeText(), timeTextArea, juce::Justification::centredLeft, true);
}

// Buttons are tested before the track, and a press on one never starts a drag.
void TutorialControlBar::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const std::pair<juce::Rectangle<float>*, std::function<void()>*> buttons[] = {{&restartArea, &onRestartClicked},
                                                                                {&playPauseArea, &onPlayPauseClicked},
                                                                                {&nextSceneArea, &onNextSceneClicked},
                                                                                {&stopArea, &onStopClicked}};
    for (const auto& [area, callback] : buttons)
        if (area->contains (p))
        {
            // On the press: a release elsewhere does not take it back.
            if (*callback)
                (*callback)();
            return;
        }
    // The track is only 6 pixels high, so 12 more above and below also take the press.
    if (trackArea.expanded (0.0f, 12.0f).contains (p))
    {
        dragging = true;
        dragFraction = seekFraction (p.x);
        repaint();
    }
}

void TutorialControlBar::mouseDrag (const juce::MouseEvent& e)
{
    // Drags that began on a button or on the bare bar arrive here too and must not move the knob.
    if (! dragging)
        return;
    dragFraction = seekFraction (e.position.x);
    repaint();
}

void TutorialControlBar::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;
    // Cleared before onSeek, so a callback that reads the bar sees playback time again, not the
    // drag preview.
    dragging = false;
    if (onSeek)
        onSeek (dragFraction);
    repaint();
}

// A wheel turn over the speed button reaches the bar through JUCE's default forwarding to the
// parent. The position is converted to bar coordinates before the test; turns elsewhere go on to
// the bar's own parent.
void TutorialControlBar::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! speedButton.getBounds().contains (e.getEventRelativeTo (this).getPosition()))
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    if (const int steps = wheelStepFromDelta (wheel.deltaY, wheelAccumulator, lastWheelTime, juce::Time::getMillisecondCounter()))
        stepSpeed (steps);
}

void TutorialControlBar::timerCallback()
{
    // A drag repaints from the mouse handlers.
    if (! dragging)
        repaint();
}
} // namespace Virodad
