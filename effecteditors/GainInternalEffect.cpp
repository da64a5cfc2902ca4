/*
 * Edits a channel's gain and four channel flags, with record as the one copy that the fader,
 * read-out and badges are all derived from. A loaded state goes through setState, which updates
 * the controls silently. A user's change goes through faderMoved or applyOption, which write
 * record first, refresh what is shown and then publish to the owner. The badges are text rebuilt
 * from the flags, painted by the panel itself into a strip that layoutBody reserves.
 */
#include "effecteditors/GainInternalEffect.h"

#include "effecteditors/OutputGainSlider.h"
#include "resources/BinaryData.h"
#include "theme/ThemePalette.h"
#include "widgets/KnobValueText.h"

namespace
{
// Gives a null image when the name is not among the embedded resources. The image cache keeps the
// decoded picture, so panels opened close together share it.
juce::Image embeddedImage (const char* name)
{
    int size = 0;
    if (const auto* data = BinaryData::getBinaryResource (name, size); data != nullptr && size > 0)
        return juce::ImageCache::getFromMemory (data, size);
    return {};
}
} // namespace

GainInternalEffect::GainInternalEffect() : AudioRecordEditor ("gain")
{
    fader.setDbRange (silenceDb, 20.0f);
    fader.setFillColourProvider ([] { return ThemePalette::instance().accent.primary; });
    fader.getLook().fillColour = ThemePalette::instance().accent.primary;
    fader.getLook().capStyle = 1;
    auto& s = fader.getSlider();
    s.parameterId = "gainDb";
    configureOutputGainSlider (fader, silenceDb);
    fader.onValueChange = [this] (float db) { faderMoved (db); };
    addAndMakeVisible (fader);

    optionsButton.setSourceImage (embeddedImage ("hamburger_png"), {0.7f, juce::Colours::transparentBlack},
                                  {1.0f, juce::Colours::transparentBlack}, {1.0f, juce::Colours::white.withAlpha (0.2f)});
    optionsButton.setTooltip ("Channel options");
    optionsButton.onClick = [this] { showOptionsMenu(); };
    addAndMakeVisible (optionsButton);

    valueLabel.setFont (juce::Font (10.0f, juce::Font::bold));
    valueLabel.setJustificationType (juce::Justification::centred);
    // Clicks on the read-out fall through to the panel behind it.
    valueLabel.setInterceptsMouseClicks (false, false);
    valueLabel.setMinimumHorizontalScale (0.6f);
    addAndMakeVisible (valueLabel);

    setSize (parts.row.width, 320);
    // Comes last because it writes to the fader, the label and the badges set up above.
    setState (getDefaultState());
}

void GainInternalEffect::setState (const juce::var& state)
{
    const auto next = GainState::fromVar (state);
    // Compared before record is overwritten, as the old flags are gone afterwards.
    const bool flagsChanged = next.swapChannels != record.swapChannels || next.invertLeft != record.invertLeft
                              || next.invertRight != record.invertRight || next.blockDc != record.blockDc;
    record = next;
    // Limited to the fader's range and set without notification, so loading a state is not
    // published back as if the user had moved the fader. Only the slider gets the limited value
    // here; record keeps the one that was read.
    fader.getSlider().setValue (juce::jlimit ((double) silenceDb, 20.0, (double) record.gainDb),
                                juce::dontSendNotification);
    refreshValueText();
    if (flagsChanged || badges.isEmpty())
        rebuildBadges();
    afterStateRead();
}

void GainInternalEffect::faderMoved (double db)
{
    record.gainDb = (float) juce::jlimit ((double) silenceDb, 20.0, db);
    refreshValueText();
    publishStateToOwner();
}

void GainInternalEffect::refreshValueText()
{
    const auto shown = fader.getSlider().getValue();
    // The small margin above -60 lets a value that rounding left just off the bottom still read
    // "-inf"; -59.9995 does, -59.9 is shown as a number.
    valueLabel.setText ((shown <= -59.999 ? juce::String ("-inf") : Virodad::formatCompactNumber (shown)) + " dB",
                        juce::dontSendNotification);
    refreshOutputGainTooltip (fader, silenceDb);
}

void GainInternalEffect::rebuildBadges()
{
    badges.clear();
    if (record.swapChannels)
        badges.add ("SWAP");
    if (record.blockDc)
        badges.add ("DC");
    if (record.invertLeft)
        badges.add ("INV L");
    if (record.invertRight)
        badges.add ("INV R");
    repaint (badgeArea);
}

void GainInternalEffect::showOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Swap L / R", true, record.swapChannels);
    menu.addItem (2, "Block DC", true, record.blockDc);
    menu.addSeparator();
    menu.addItem (3, "Invert left", true, record.invertLeft);
    menu.addItem (4, "Invert right", true, record.invertRight);
    // The menu answers later, when the panel may already be deleted, so the callback holds a weak
    // pointer. An id of 0 means the menu was dismissed without a choice.
    juce::Component::SafePointer<GainInternalEffect> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton), [self] (int id) {
        if (self != nullptr && id != 0)
            self->applyOption (id);
    });
}

void GainInternalEffect::applyOption (int id)
{
    switch (id)
    {
    case 1: record.swapChannels = !record.swapChannels; break;
    case 2: record.blockDc = !record.blockDc; break;
    case 3: record.invertLeft = !record.invertLeft; break;
    case 4: record.invertRight = !record.invertRight; break;
    // Leaves before the publish below, so an unknown id changes nothing and tells the owner
    // nothing.
    default: return;
    }
    rebuildBadges();
    repaint();
    publishStateToOwner();
}

void GainInternalEffect::resized()
{
    // A collapsed panel has no badge strip, so the rectangle of an earlier layout is dropped
    // before the base class lays out.
    if (isCollapsed())
        badgeArea = {};
    AudioRecordEditor::resized();
}

// Takes fixed strips from the top and bottom and gives the fader what remains: a body 320 high
// loses 28 above and 52 below, leaving 240. Each strip is limited to the height still left, so a
// short body shrinks the fader first.
void GainInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    auto area = body;
    area.removeFromTop (juce::jmin (4, area.getHeight()));
    auto buttonRow = area.removeFromTop (juce::jmin (20, area.getHeight()));
    optionsButton.setBounds (buttonRow.withSizeKeepingCentre (juce::jmin (20, buttonRow.getWidth()), buttonRow.getHeight()));
    optionsButton.refreshIconImages();
    area.removeFromTop (juce::jmin (4, area.getHeight()));
    // Room for four badges at the 9 px a row that paint uses.
    badgeArea = area.removeFromBottom (juce::jmin (36, area.getHeight()));
    valueLabel.setBounds (area.removeFromBottom (juce::jmin (14, area.getHeight())));
    area.removeFromBottom (juce::jmin (2, area.getHeight()));
    fader.setBounds (area.withSizeKeepingCentre (juce::jmin (26, area.getWidth()), area.getHeight()));
}

void GainInternalEffect::applyPanelRules()
{
    // Muting greys the controls but leaves them in place; collapsing hides them.
    const bool enabled = !isDrawnMuted();
    const bool shown = !isCollapsed();
    for (juce::Component* c : {(juce::Component*) &fader, (juce::Component*) &optionsButton, (juce::Component*) &valueLabel})
    {
        c->setEnabled (enabled);
        c->setVisible (shown);
    }
    const auto label = ThemePalette::instance().text.label;
    valueLabel.setColour (juce::Label::textColourId, enabled ? label : label.withAlpha (0.4f));
    repaint (badgeArea);
}

void GainInternalEffect::paint (juce::Graphics& g)
{
    AudioRecordEditor::paint (g);
    if (isCollapsed() || badgeArea.isEmpty() || badges.isEmpty())
        return;
    const auto& p = ThemePalette::instance();
    g.setColour (isDrawnMuted() ? p.text.label.withAlpha (0.4f) : p.accent.primary);
    g.setFont (juce::Font (9.0f, juce::Font::bold));
    auto rows = badgeArea;
    for (const auto& b : badges)
    {
        if (rows.isEmpty())
            break;
        g.drawText (b, rows.removeFromTop (juce::jmin (9, rows.getHeight())), juce::Justification::centred, false);
    }
}
