/*
 * Shows attachments waiting to be sent as a row of chips and opens the floating window that holds
 * them. showSongwritingPartnerWithAttachment() places and shows the window, then hands the
 * attachment to the panel, which wraps it in a chip and lays out the row again. A chip doesn't
 * remove itself: its button calls onRemove, which the panel points at removeChip(). The panel owns
 * the chips and puts off deleting one until its click is over.
 */
#include "widgets/SongwritingPartnerPanel.h"

#include "theme/SharedColours.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

PendingChip::PendingChip (Virodad::WhatsAppChat::Attachment a) : attachment (std::move (a))
{
    const auto& palette = ThemePalette::instance();
    removeButton.setColour (juce::TextButton::buttonColourId, palette.button.backgroundIdle);
    removeButton.setColour (juce::TextButton::textColourOffId, PanelColours::mutedText);
    // onRemove is looked up at the click, so it can be set after construction.
    removeButton.onClick = [this]
    {
        if (onRemove)
            onRemove(); // may delete this chip: nothing after it
    };
    addAndMakeVisible (removeButton);
}

void PendingChip::resized()
{
    removeButton.setBounds (getWidth() - 16, 3, 14, getHeight() - 6);
}

void PendingChip::paint (juce::Graphics& g)
{
    const auto c = Virodad::WhatsAppChat::attachmentKindColour (attachment.kind);
    const auto b = getLocalBounds().toFloat();
    g.setColour (c.withAlpha (0.18f));
    g.fillRoundedRectangle (b, 11.0f);
    g.setColour (c.withAlpha (0.4f));
    g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                            juce::jmax (0.0f, b.getHeight() - 1.0f), 11.0f, 1.0f);
    g.setColour (c);
    g.setFont (9.0f);
    g.drawText (Virodad::WhatsAppChat::attachmentKindLabel (attachment.kind), 6, 0, 26, getHeight(),
                juce::Justification::centredLeft, false);
    g.setColour (PanelColours::text);
    g.setFont (11.0f);
    // The label runs from 34 to 16 pixels before the right edge, where the button starts: in a
    // chip 220 wide, 170 pixels up to 204.
    g.drawText (attachment.label, 34, 0, juce::jmax (0, getWidth() - 50), getHeight(),
                juce::Justification::centredLeft, true);
}

void SongwritingPartnerPanel::addPendingAttachment (const Virodad::WhatsAppChat::Attachment& attachment)
{
    auto chip = std::make_unique<PendingChip> (attachment);
    auto* raw = chip.get();
    // Turns null if the panel is deleted, so a late click does nothing.
    juce::Component::SafePointer<SongwritingPartnerPanel> safe (this);
    raw->onRemove = [safe, raw]
    {
        if (auto* panel = safe.getComponent())
            panel->removeChip (raw);
    };
    chips.push_back (std::move (chip));
    addAndMakeVisible (raw);
    // The panel's own size hasn't changed, so the layout has to be asked for.
    resized();
    repaint();
}

void SongwritingPartnerPanel::removeChip (PendingChip* chip)
{
    const auto it = std::find_if (chips.begin(), chips.end(), [chip] (const auto& c) { return c.get() == chip; });
    if (it == chips.end())
        return;
    // The chip's button is still inside its click: delete it once the click is over.
    auto owned = std::move (*it);
    chips.erase (it);
    // Gives storage back when less than half is used: with room for 8, 3 chips shrink it and 4
    // don't.
    if (chips.size() * 2 < chips.capacity())
        chips.shrink_to_fit();
    removeChildComponent (owned.get());
    // The empty function just holds the chip, which dies with the message. The shared pointer is
    // there because a std::function must be copyable, and a unique_ptr capture is not.
    juce::MessageManager::callAsync ([doomed = std::shared_ptr<PendingChip> (std::move (owned))] {});
    resized();
    repaint();
}

void SongwritingPartnerPanel::resized()
{
    int x = 8;
    const int y = juce::jmax (0, getHeight() - chipHeight - 8);
    const juce::Font font (11.0f);
    for (auto& chip : chips)
    {
        // A 100 pixel label gives 34 + 100 + 24 = 158; a 10 pixel one gives 68, raised to 80.
        const int w = juce::jlimit (80, 220, 34 + font.getStringWidth (chip->getAttachment().label) + 24);
        chip->setBounds (x, y, w, chipHeight);
        x += w + chipGap;
    }
}

void SongwritingPartnerWindow::paint (juce::Graphics& g)
{
    // The themed panel is translucent; the window floats over the tracks.
    const auto area = getLocalBounds().toFloat();
    g.setColour (ThemePalette::instance().rack.bottom);
    g.fillRoundedRectangle (area, 4.0f);
    Virodad::fillThemedPanel (g, area, 4.0f);
}

void SongwritingPartnerWindow::resized()
{
    if (panel != nullptr)
        panel->setBounds (getLocalBounds().reduced (margin));
}

void showSongwritingPartnerWithAttachment (SongwritingPartnerWindow& window,
                                           const Virodad::WhatsAppChat::Attachment& attachment)
{
    if (!window.isVisible())
    {
        if (!window.hasBeenShown)
        {
            window.hasBeenShown = true;
            const auto remembered = window.rememberedBounds;
            // Without a remembered size the window keeps its own and is just centred.
            if (remembered.getWidth() < 1 || remembered.getHeight() < 1)
            {
                if (auto* parent = window.getParentComponent())
                    window.setCentrePosition (parent->getLocalBounds().getCentre());
            }
            else
                window.setBounds (remembered);
        }
        // Done at each showing, since the parent may have shrunk meanwhile.
        if (auto* parent = window.getParentComponent())
            window.setBounds (window.getBounds().constrainedWithin (parent->getLocalBounds()));
        window.setVisible (true);
    }
    // Raises the window without taking the focus, which goes to the panel below.
    window.toFront (false);
    if (window.panel != nullptr)
    {
        window.panel->addPendingAttachment (attachment);
        window.panel->grabKeyboardFocus();
    }
}

