/*
 * Shows one preset as a title, a track type, a line of description and tags, and device chips
 * joined by arrows, with a button to hear it. showPreset reads the file for its track and again
 * for its "meta", fills the labels and chips, then asks for layout and painting. resized places
 * the labels, while paint places the chips in the space chipArea leaves and records their
 * rectangles in drawnChips. The play state is told from outside through setPlaying: a click on
 * play only sends a request, whereas a click on stop resets the button itself.
 */
#include "browser/TrackPresetPreviewPanel.h"

#include "Common/JsonReaders.h"
#include "Common/OutsideText.h"
#include "Common/SafeJson.h"
#include "browser/TrackPresetManager.h"
#include "browser/DevicePreviewDrawing.h"
#include "theme/ThemePalette.h"

#include <cmath>

namespace Virodad::Browser
{
namespace
{
constexpr int titleRowHeight = 18, typeRowHeight = 14, descriptionRowHeight = 16;
// A row step of 24 is the chip height of 20 plus a gap of 4.
constexpr int chipHeight = 20, chipRowStep = 24, arrowWidth = 12, chipPadding = 12;

// The kinds are those describeDevices gives; "fx" and anything unknown take the last colour.
juce::Colour chipColour (const juce::String& kind)
{
    if (kind == "inst")
        return juce::Colour (0xff4488cc);
    if (kind == "midi-fx")
        return juce::Colour (0xff7755aa);
    if (kind == "int-fx")
        return juce::Colour (0xff558866);
    return juce::Colour (0xff886644);
}

juce::Rectangle<int> innerArea (juce::Rectangle<int> b)
{
    // Margins are 10 at the sides and 4 above and below. The clamp keeps a tiny panel from a
    // negative size: a width of 15 gives 0, not -5.
    return {b.getX() + 10, b.getY() + 4, juce::jmax (b.getWidth() - 20, 0), juce::jmax (b.getHeight() - 8, 0)};
}

// "description  |  tag, tag" from the file's top-level "meta" object.
juce::String describeMeta (const juce::File& file)
{
    juce::var document;
    // The result is not looked at, because a document without a "meta" object ends in an empty
    // text just below.
    parseJsonSafely (readTextFile (file), document);
    const auto meta = document.getProperty ("meta", {});
    if (!meta.isObject())
        return {};
    const auto text = meta.getProperty ("description", {}).toString();
    juce::StringArray tags;
    if (const auto* list = meta.getProperty ("tags", {}).getArray())
        for (const auto& t : *list)
            tags.add (t.toString());
    const auto tagText = tags.joinIntoString (", ");
    // The bar appears only between two non-empty parts: tags alone give "a, b".
    if (text.isNotEmpty() && tagText.isNotEmpty())
        return text + "  |  " + tagText;
    return text.isNotEmpty() ? text : tagText;
}
} // namespace

TrackPresetPreviewPanel::TrackPresetPreviewPanel()
{
    const auto text = ThemePalette::instance().browser.text;
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setColour (juce::Label::textColourId, text);
    titleLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    subtitleLabel.setJustificationType (juce::Justification::centredLeft);
    subtitleLabel.setColour (juce::Label::textColourId, text.withAlpha (0.5f));
    subtitleLabel.setFont (juce::Font (10.0f));
    descriptionLabel.setJustificationType (juce::Justification::topLeft);
    descriptionLabel.setColour (juce::Label::textColourId, text.withAlpha (0.6f));
    descriptionLabel.setFont (juce::Font (10.0f));
    for (auto* l : {&titleLabel, &subtitleLabel, &descriptionLabel})
    {
        // Clicks on the texts go through to the panel behind them.
        l->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*l);
    }
    previewButton.onClick = [this] { playClicked(); };
    addAndMakeVisible (previewButton);
    refreshPlayButton();
}

void TrackPresetPreviewPanel::showPreset (const juce::File& file)
{
    previewFile = file;
    const auto track = TrackPresetManager::readTrackFromFile (file);
    // An unreadable preset empties the panel, and clear also resets previewFile, so the button has
    // nothing to play.
    if (!track.isObject())
    {
        clear();
        return;
    }
    // The title is the track's own name, which may differ from the preset name in "meta"; the file
    // name stands in when there is none.
    titleLabel.setText (readJsonString (track, "name", file.getFileNameWithoutExtension()), juce::dontSendNotification);
    auto type = readJsonString (track, "type", "instrument");
    // The first letter is raised before translating, so the lookup key is "Instrument" and the
    // label reads "Instrument Track".
    type = juce::translate (type.substring (0, 1).toUpperCase() + type.substring (1));
    subtitleLabel.setText (juce::translate ("%TYPE% Track").replace ("%TYPE%", type), juce::dontSendNotification);
    chips.clearQuick();
    for (const auto& [kind, name] : TrackPresetManager::describeDevices (track))
        chips.add ({kind, name});
    descriptionLabel.setText (describeMeta (file), juce::dontSendNotification);
    // Called by hand because the description decides the layout, and JUCE calls resized only when
    // the size changes.
    resized();
    repaint();
}

void TrackPresetPreviewPanel::clear()
{
    previewFile = juce::File();
    for (auto* l : {&titleLabel, &subtitleLabel, &descriptionLabel})
        l->setText ({}, juce::dontSendNotification);
    chips.clearQuick();
    drawnChips.clearQuick();
    // Only the button goes back to play here; onStopPreview is not called.
    if (isPreviewPlaying)
    {
        isPreviewPlaying = false;
        refreshPlayButton();
    }
    resized();
    repaint();
}

// Runs no callback, so a player can report its state here without being asked to start or stop
// again.
void TrackPresetPreviewPanel::setPlaying (bool shouldPlay)
{
    if (isPreviewPlaying == shouldPlay)
        return;
    isPreviewPlaying = shouldPlay;
    refreshPlayButton();
}

void TrackPresetPreviewPanel::setButtonImages (const juce::Image& play, const juce::Image& stop)
{
    playImage = play;
    stopImage = stop;
    refreshPlayButton();
}

void TrackPresetPreviewPanel::playClicked()
{
    if (isPreviewPlaying)
    {
        // Back to play at once, even when the controller never reports.
        if (onStopPreview)
            onStopPreview();
        // Tested again because onStopPreview may already have called setPlaying (false).
        if (isPreviewPlaying)
        {
            isPreviewPlaying = false;
            refreshPlayButton();
        }
        return;
    }
    // The button does not change here; that waits for setPlaying (true). After clear, or once the
    // file is deleted, the click does nothing.
    if (onPreviewRequested && previewFile.existsAsFile())
        onPreviewRequested (previewFile);
}

void TrackPresetPreviewPanel::refreshPlayButton()
{
    const auto& image = isPreviewPlaying ? stopImage : playImage;
    // One image serves all three button states at rising opacity. An invalid image leaves the
    // button's pictures as they were, but the tooltip is still updated.
    if (image.isValid())
        previewButton.setImages (false, true, true, image, 0.6f, {}, image, 0.8f, {}, image, 1.0f, {});
    previewButton.setTooltip (juce::translate (isPreviewPlaying ? "Stop preview" : "Preview preset audio"));
}

void TrackPresetPreviewPanel::resized()
{
    const auto inner = innerArea (getLocalBounds());
    auto rest = inner;
    // Each row takes at most what is left: an inner height of 25 gives the title 18, the type 7
    // and the description 0.
    auto titleRow = rest.removeFromTop (juce::jmin (rest.getHeight(), titleRowHeight));
    const auto buttonBox = titleRow.removeFromRight (juce::jmin (inner.getWidth(), 18));
    previewButton.setBounds (juce::Rectangle<int> (16, 16).withCentre (buttonBox.getCentre()));
    titleLabel.setBounds (titleRow);
    subtitleLabel.setBounds (rest.removeFromTop (juce::jmin (rest.getHeight(), typeRowHeight)));
    // Visibility is set first because the next test reads it. A hidden description takes no space.
    descriptionLabel.setVisible (descriptionLabel.getText().isNotEmpty());
    if (descriptionLabel.isVisible())
        descriptionLabel.setBounds (rest.removeFromBottom (juce::jmin (rest.getHeight(), descriptionRowHeight)));
}

// Must cut the same rows as resized, or chips would overlap the labels. A panel 100 high has 92
// inside and leaves 60 for chips, or 44 with a description.
juce::Rectangle<int> TrackPresetPreviewPanel::chipArea() const
{
    auto rest = innerArea (getLocalBounds());
    rest.removeFromTop (juce::jmin (rest.getHeight(), titleRowHeight));
    rest.removeFromTop (juce::jmin (rest.getHeight(), typeRowHeight));
    if (descriptionLabel.getText().isNotEmpty())
        rest.removeFromBottom (juce::jmin (rest.getHeight(), descriptionRowHeight));
    return rest;
}

void TrackPresetPreviewPanel::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    paintPreviewPanelBackdrop (g, getWidth(), getHeight());

    // Cleared before the early return, so no rectangles of earlier chips remain when there are
    // none to draw.
    drawnChips.clearQuick();
    if (chips.isEmpty())
        return;
    const auto area = chipArea();
    const juce::Font font (10.0f);
    // The same font measures and draws the names; otherwise the chip widths would not fit the
    // text.
    g.setFont (font);
    const int x0 = area.getX(), right = area.getRight(), bottom = area.getBottom();
    int x = x0, y = area.getY() + 2;
    for (int i = 0; i < chips.size(); ++i)
    {
        const auto& chip = chips.getReference (i);
        if (i > 0)
        {
            // The arrow is drawn before the wrap is tested, so it stays at the end of the old row
            // when its chip moves down.
            g.setColour (palette.browser.text.withAlpha (0.3f));
            g.drawText (juce::String::charToString ((juce::juce_wchar) 0x2192), x, y, arrowWidth, chipHeight,
                        juce::Justification::centred, false);
            x += arrowWidth;
        }
        // Rounded up so the text is not cut: a width of 30.2 gives 31 + 12 = 43.
        const int cw = (int) std::ceil (font.getStringWidthFloat (chip.name)) + chipPadding;
        // The first chip is exempt, so a name wider than the panel is still drawn. In an area 44
        // high a second row would end at 2 + 24 + 20 = 46 and is left out; in one 60 high it fits.
        if (i > 0 && x + cw > right)
        {
            x = x0;
            y += chipRowStep;
            if (y + chipHeight > bottom)
                break; // a further row that does not fit: this and the rest are not shown
        }
        const juce::Rectangle<int> r (x, y, cw, chipHeight);
        const auto c = chipColour (chip.kind);
        g.setColour (c.withAlpha (0.35f));
        g.fillRoundedRectangle (r.toFloat(), 4.0f);
        g.setColour (c.brighter (0.4f));
        g.drawRoundedRectangle (r.toFloat().reduced (0.5f), 4.0f, 0.5f);
        g.setColour (palette.browser.text.withAlpha (0.9f));
        g.drawText (chip.name, r, juce::Justification::centred, false);
        drawnChips.add (r);
        x += cw;
    }
}
} // namespace Virodad::Browser
