/*
 * Shows one MIDI file as a small piano roll with play and loop buttons. showFile reads the notes,
 * their total length and pitch range into members, and paint maps them into the note area: time
 * over length runs across, pitch runs down from the highest note. Button clicks only call the
 * owner's callbacks; the state comes back through setPlaying and setLooping, which refresh the
 * button images. The layout and the drawing both start from innerArea and take off the same row
 * heights, so they must change together.
 */
#include "browser/MidiPreviewPanel.h"

#include "browser/DevicePreviewDrawing.h"
#include "theme/ThemePalette.h"
#include "widgets/NoteNaming.h"
#include "widgets/PianoKeyboardPainter.h"

#include <cmath>
#include <utility>

namespace Virodad::Browser
{
namespace
{
// At the preferred height of 120 the inner area is 112 high, which leaves 112 - 18 - 14 - 2 = 78
// pixels for notes, or 62 while the hint row shows.
constexpr int keyboardWidth = 20, keyboardGap = 2, titleRow = 18, hintRow = 16, infoRow = 14;
} // namespace

MidiPreviewPanel::MidiPreviewPanel()
{
    const auto& palette = ThemePalette::instance();
    // The labels let mouse clicks through to the panel beneath them.
    for (auto* label : {&titleLabel, &infoLabel, &hintLabel})
    {
        label->setJustificationType (juce::Justification::centredLeft);
        label->setInterceptsMouseClicks (false, false);
    }
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (infoLabel);
    // Added hidden: the hint takes up a row only once setHint gives it text.
    addChildComponent (hintLabel);
    titleLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, palette.browser.text);
    infoLabel.setFont (juce::Font (10.0f));
    infoLabel.setColour (juce::Label::textColourId, palette.browser.text.withAlpha (0.5f));
    hintLabel.setFont (juce::Font (11.0f, juce::Font::bold));
    hintLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe0a020));
    // The click leaves playing untouched, so the image changes only when the owner calls
    // setPlaying. The file is checked again here because it may have been deleted since it was
    // shown.
    playButton.onClick = [this]
    {
        if (playing)
        {
            if (onStop)
                onStop();
        }
        else if (onPlay && currentFile.existsAsFile())
            onPlay (currentFile);
    };
    addAndMakeVisible (playButton);
    loopButton.onClick = [this]
    {
        if (onLoopToggled)
            onLoopToggled (!looping);
    };
    addAndMakeVisible (loopButton);
    refreshPlayButton();
    refreshLoopButton();
}

// Path, size and modification time together tell whether the shown file is still current, which
// spares a repeated call from parsing it again.
void MidiPreviewPanel::showFile (const juce::File& file, double bpm)
{
    const auto size = file.getSize();
    const auto time = file.getLastModificationTime().toMilliseconds();
    if (file.getFullPathName() == currentFile.getFullPathName() && size == shownSize && time == shownTime)
        return;
    // The identity is stored before the read, so a file that fails to parse is not tried again
    // until it changes on disk.
    currentFile = file;
    shownSize = size;
    shownTime = time;
    notes.clear();
    length = 0.0;
    playheadFraction = -1.0;
    // The range starts inverted so that the first note replaces both ends; if it is still inverted
    // after the loop, there were no notes.
    lowestNote = 127;
    highestNote = 0;
    timeInBeats = true;
    titleLabel.setText (file.getFileNameWithoutExtension(), juce::dontSendNotification);

    MidiPreviewData data;
    if (!readMidiPreviewFile (file, data))
    {
        // The notes are already empty here, so paint draws the backdrop alone beneath this
        // message.
        infoLabel.setText (juce::translate ("Could not read the MIDI file."), juce::dontSendNotification);
        lowestNote = 60;
        highestNote = 72;
        repaint();
        return;
    }
    notes = std::move (data.notes);
    length = data.length;
    timeInBeats = data.timeInBeats;
    for (const auto& n : notes)
    {
        lowestNote = std::min (lowestNote, n.noteNumber);
        highestNote = std::max (highestNote, n.noteNumber);
    }
    if (highestNote < lowestNote)
    {
        lowestNote = 60;
        highestNote = 72;
    }
    // Two spare semitones on each side keep notes off the edges: 60 to 67 becomes 58 to 69. The
    // limits keep the range within the MIDI notes 0 to 127.
    lowestNote = std::max (lowestNote - 2, 0);
    highestNote = std::min (highestNote + 2, 127);

    // Eight beats at 120 bpm last 8 * 60 / 120 = 4.0 seconds; a length that is already in seconds
    // is used as it is.
    const double seconds = timeInBeats ? length * (bpm > 0.000001 ? 60.0 / bpm : 0.5) : length;
    infoLabel.setText (juce::translate ("%COUNT% notes").replace ("%COUNT%", juce::String ((int)notes.size())) + " | "
                           + juce::String (seconds, 1) + "s | " + NoteNaming::noteName (lowestNote) + " - "
                           + NoteNaming::noteName (highestNote),
                       juce::dontSendNotification);
    repaint();
}

void MidiPreviewPanel::clear()
{
    currentFile = juce::File();
    // No file has a size of -1, so the next showFile reads again whatever it is given.
    shownSize = shownTime = -1;
    notes.clear();
    length = 0.0;
    playheadFraction = -1.0;
    for (auto* label : {&titleLabel, &infoLabel, &hintLabel})
        label->setText ({}, juce::dontSendNotification);
    hintLabel.setVisible (false);
    repaint();
}

// Stores the position as a share of the length, so 3 of 12 beats is 0.25. A position past the end
// stays at 1.0, and a negative one, or a file without length, removes the line.
void MidiPreviewPanel::setPlayheadBeats (double position)
{
    if (length <= 0.0 || position < 0.0)
    {
        clearPlayhead();
        return;
    }
    const double next = std::min (position / length, 1.0);
    const double old = std::exchange (playheadFraction, next);
    if (next == old)
        return;
    // A negative old value means no line was drawn yet, so there is no strip to work out and the
    // whole panel is repainted.
    if (old < 0.0 || old > 1.0 || next < 0.0 || next > 1.0)
    {
        repaint();
        return;
    }
    // Only the strip the line moved over.
    const auto inner = innerArea();
    const int offset = std::min (inner.getWidth(), keyboardWidth + keyboardGap);
    const double x0 = inner.getX() + offset, w = inner.getWidth() - offset;
    const auto notesArea = getNoteArea();
    // The margins cover the line's 2 pixel width and rounding. In a panel 240 wide the notes start
    // at 32 and span 198, so moving from 0.25 to 0.26 goes from 81.5 to 83.48 and repaints 79 to
    // 87.
    const int left = (int)std::floor (std::min (old, next) * w + x0) - 2;
    const int right = (int)std::ceil (std::max (old, next) * w + x0) + 3;
    repaint (left, notesArea.getY(), right - left, notesArea.getHeight());
}

void MidiPreviewPanel::clearPlayhead()
{
    // Repeated calls without a playhead cost no repaint.
    if (playheadFraction < 0.0)
        return;
    playheadFraction = -1.0;
    repaint();
}

void MidiPreviewPanel::setPlaying (bool on)
{
    if (std::exchange (playing, on) != on)
        refreshPlayButton();
}

void MidiPreviewPanel::setLooping (bool on)
{
    // The images carry the loop state as opacity, so they are set again only on a change. The
    // toggle state is set without notification and triggers no click handling.
    if (std::exchange (looping, on) != on)
        refreshLoopButton();
    loopButton.setToggleState (on, juce::dontSendNotification);
}

void MidiPreviewPanel::setButtonImages (const juce::Image& play, const juce::Image& stop)
{
    playImage = play;
    stopImage = stop;
    refreshPlayButton();
}

void MidiPreviewPanel::setLoopImage (const juce::Image& image)
{
    loopImage = image;
    refreshLoopButton();
}

void MidiPreviewPanel::setHint (const juce::String& text)
{
    if (text == hintLabel.getText())
        return;
    hintLabel.setText (text, juce::dontSendNotification);
    // Showing or hiding the hint moves the note area by a row, which needs a new layout and a full
    // repaint; a mere change of wording needs neither.
    if (hintLabel.isVisible() != text.isNotEmpty())
    {
        hintLabel.setVisible (text.isNotEmpty());
        resized();
        repaint();
    }
    // Comes last because the button's enabled state and tooltip are read from the label's text and
    // visibility.
    refreshPlayButton();
}

void MidiPreviewPanel::refreshPlayButton()
{
    // An audition without an armed track plays through the selected one, so
    // its own button must still be able to stop it.
    playButton.setEnabled (playing || hintLabel.getText().isEmpty());
    const auto& image = playing ? stopImage : playImage;
    // The button keeps its size and scales the image to fit, in proportion. Opacity rises from 0.6
    // at rest to 0.8 under the mouse and 1.0 when pressed. A null image leaves the button's
    // present images in place.
    if (image.isValid())
        playButton.setImages (false, true, true, image, 0.6f, {}, image, 0.8f, {}, image, 1.0f, {});
    playButton.setTooltip (playing ? juce::translate ("Stop playback")
                                   : hintLabel.isVisible() ? hintLabel.getText() : juce::translate ("Play MIDI"));
}

void MidiPreviewPanel::refreshLoopButton()
{
    if (loopImage.isValid())
        loopButton.setImages (false, true, true, loopImage, looping ? 1.0f : 0.5f, {}, loopImage, 0.8f, {}, loopImage,
                              looping ? 0.85f : 0.4f, {});
    loopButton.setTooltip (juce::translate (looping ? "Disable preview looping" : "Enable preview looping"));
}

// The content box, 10 pixels in from the sides and 4 from top and bottom. A panel smaller than its
// margins gives a zero size, not a negative one.
juce::Rectangle<int> MidiPreviewPanel::innerArea() const
{
    const auto b = getLocalBounds();
    return {b.getX() + 10, b.getY() + 4, std::max (b.getWidth() - 20, 0), std::max (b.getHeight() - 8, 0)};
}

void MidiPreviewPanel::resized()
{
    auto inner = innerArea();
    // The title row is filled from the right: play button, gap, loop button, gap, and the title
    // gets the rest. An inner width of 220 leaves it 220 - 18 - 4 - 18 - 4 = 176.
    auto row = inner.removeFromTop (std::min (inner.getHeight(), titleRow));
    playButton.setBounds (row.removeFromRight (std::min (row.getWidth(), 18)).withSizeKeepingCentre (16, 16));
    row.removeFromRight (std::min (row.getWidth(), 4));
    loopButton.setBounds (row.removeFromRight (std::min (row.getWidth(), 18)).withSizeKeepingCentre (16, 16));
    row.removeFromRight (std::min (row.getWidth(), 4));
    titleLabel.setBounds (row);
    if (hintLabel.isVisible())
        hintLabel.setBounds (inner.removeFromTop (std::min (inner.getHeight(), hintRow)));
    infoLabel.setBounds (inner.removeFromBottom (std::min (inner.getHeight(), infoRow)));
}

// Takes off the same rows as resized, then a 2 pixel gap and the keyboard column. It is worked out
// on each call, so it follows the hint's visibility.
juce::Rectangle<int> MidiPreviewPanel::getNoteArea() const
{
    auto area = innerArea();
    area.removeFromTop (std::min (area.getHeight(), titleRow));
    if (hintLabel.isVisible())
        area.removeFromTop (std::min (area.getHeight(), hintRow));
    area.removeFromBottom (std::min (area.getHeight(), infoRow));
    area.removeFromTop (std::min (area.getHeight(), 2));
    area.removeFromLeft (std::min (area.getWidth(), keyboardWidth));
    area.removeFromLeft (std::min (area.getWidth(), keyboardGap));
    return area;
}

void MidiPreviewPanel::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    paintPreviewPanelBackdrop (g, getWidth(), getHeight());
    // Also guards the divisions by length below.
    if (notes.empty() || length <= 0.0)
        return;

    const auto area = getNoteArea();
    const int range = highestNote - lowestNote + 1;
    // The keyboard sits just left of the notes and shares their top and height, so each key lines
    // up with its row.
    const auto keys = juce::Rectangle<int> (area.getX() - keyboardGap - std::min (innerArea().getWidth(), keyboardWidth),
                                            area.getY(), std::min (innerArea().getWidth(), keyboardWidth), area.getHeight());
    drawVerticalPianoKeyboard (g, keys, lowestNote, range, [] (int) { return KeyHighlight(); }, palette.accent.primary, false);

    const float top = (float)area.getY(), left = (float)area.getX(), width = (float)area.getWidth();
    const float rowHeight = (float)area.getHeight() / (float)range;
    g.setColour (juce::Colour (0xff2a2a2a));
    // Multiples of 12 are the Cs. Each line lies on the top edge of its row: with 69 as the
    // highest note, the one for 60 is nine rows down.
    for (int i = lowestNote; i <= highestNote; ++i)
        if (i % 12 == 0)
            g.drawHorizontalLine (juce::roundToInt (top + (float)(highestNote - i) * rowHeight), left, left + width);

    const auto low = palette.app.visualizer.waveformLeft, high = palette.app.visualizer.waveformRight;
    for (const auto& n : notes)
    {
        // The share is 0 at the top of the range and 1 at the bottom, so the highest pitches take
        // the colour held in low and the lowest pitches the one in high.
        const float share = highestNote > lowestNote
                                ? juce::jlimit (0.0f, 1.0f, (float)(highestNote - n.noteNumber) / (float)(highestNote - lowestNote))
                                : 0.0f;
        // Velocity sets the opacity between about 0.5 and 1.0, so a soft note stays visible; 64
        // gives about 0.75.
        g.setColour (low.interpolatedWith (high, share).withAlpha ((float)n.velocity / 127.0f * 0.5f + 0.5f));
        // At least 2 pixels wide, so that very short and zero-length notes can be seen. The half
        // pixel taken off the height separates neighbouring rows.
        g.fillRoundedRectangle (left + (float)(n.start / length) * width, top + (float)(highestNote - n.noteNumber) * rowHeight,
                                std::max ((float)((n.end - n.start) / length) * width, 2.0f), std::max (rowHeight - 0.5f, 1.0f),
                                1.0f);
    }

    // Drawn last so that the line lies over the notes; -1 means there is none.
    if (playheadFraction >= 0.0 && playheadFraction <= 1.0)
    {
        g.setColour (juce::Colours::white);
        const float x = left + (float)playheadFraction * width;
        g.drawLine (x, top, x, top + (float)area.getHeight(), 2.0f);
    }
}
} // namespace Virodad::Browser
