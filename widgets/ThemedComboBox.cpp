#include "widgets/ThemedComboBox.h"

#include "theme/ControlDrawing.h"
#include "theme/ThemePalette.h"
#include "theme/Typefaces.h"

#include <cmath>

namespace Virodad
{
bool stepComboSelection (juce::ComboBox& box, int step)
{
    const int count = box.getNumItems();
    for (int i = box.getSelectedItemIndex() + step; i >= 0 && i < count; i += step)
    {
        if (box.getItemId (i) != 0 && box.isItemEnabled (box.getItemId (i)))
        {
            box.setSelectedItemIndex (i, juce::sendNotificationSync);
            return true;
        }
    }
    return false;
}

bool handleComboArrowKey (juce::ComboBox& box, const juce::KeyPress& key)
{
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey)
        stepComboSelection (box, -1);
    else if (key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey)
        stepComboSelection (box, 1);
    else
        return false;
    return true;
}

int wheelStepFromDelta (float deltaY, float& accumulator, juce::uint32& lastTimeMs, juce::uint32 nowMs) noexcept
{
    if (nowMs - lastTimeMs > 300)
        accumulator = 0.0f;
    lastTimeMs = nowMs;
    accumulator += deltaY;
    if (accumulator >= 0.3f)
    {
        accumulator = 0.0f;
        return -1;
    }
    if (accumulator <= -0.3f)
    {
        accumulator = 0.0f;
        return 1;
    }
    return 0;
}

int WheelStepAccumulator::add (float deltaY, juce::uint32 nowMs)
{
    return wheelStepFromDelta (deltaY, sum, lastMs, nowMs);
}
} // namespace Virodad

namespace Virodad::ThemedControls
{
namespace
{
constexpr int arrowZoneWidth = 18;
} // namespace

InstrumentComboBoxLF::InstrumentComboBoxLF()
{
    const auto& palette = ThemePalette::instance();
    setColour (juce::ComboBox::backgroundColourId, palette.menu.background);
    setColour (juce::ComboBox::textColourId, palette.text.muted);
    setColour (juce::ComboBox::outlineColourId, palette.combo.outline);
    setColour (juce::ComboBox::arrowColourId, palette.button.text);
    setColour (juce::PopupMenu::backgroundColourId, palette.menu.background);
    setColour (juce::PopupMenu::textColourId, palette.text.muted);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, palette.accent.primary);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff));
}

InstrumentComboBoxLF& InstrumentComboBoxLF::instance()
{
    static InstrumentComboBoxLF look;
    return look;
}

juce::String InstrumentComboBoxLF::getPopupItemBadge (const juce::String&)
{
    return {};
}

juce::Font InstrumentComboBoxLF::getPopupMenuFont()
{
    return comboBoxFont();
}

juce::Font InstrumentComboBoxLF::getComboBoxFont (juce::ComboBox&)
{
    return comboBoxFont();
}

void InstrumentComboBoxLF::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight,
                                                      int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardHeight > 0 ? standardHeight / 10 : 10;
        return;
    }
    auto font = getPopupMenuFont();
    if (standardHeight <= 0)
        idealHeight = juce::roundToInt (1.3f * font.getHeight());
    else
    {
        if (font.getHeight() > (float)standardHeight / 1.3f)
            font.setHeight ((float)standardHeight / 1.3f);
        idealHeight = standardHeight;
    }
    idealWidth = (int)std::ceil (font.getStringWidthFloat (text)) + (getPopupItemBadge (text).isNotEmpty() ? 62 : 46);
}

InstrumentComboBoxLF::ItemColumns InstrumentComboBoxLF::layoutItem (juce::Rectangle<int> area, bool hasShortcut,
                                                                    bool hasSubMenu, bool hasBadge)
{
    ItemColumns c;
    const auto r = juce::Rectangle<int> (area.getX() + 4, area.getY() + 1, std::max (area.getWidth() - 8, 0),
                                         std::max (area.getHeight() - 2, 0))
                       .toFloat();
    c.row = r;
    const float s = std::min (std::max (r.getWidth() - 16.0f, 0.0f), 18.0f);
    c.tick = {r.getX() + 8.0f, r.getY(), s, r.getHeight()};
    const float x0 = r.getX() + s + 8.0f;
    float w = std::max (r.getWidth() - 16.0f, 0.0f) - s;
    const float d = std::min (hasShortcut ? 70.0f : 0.0f, w);
    const float f = std::min (hasSubMenu ? 14.0f : 0.0f, w - d);
    const float g = std::min (hasBadge ? 16.0f : 0.0f, w - d - f);
    const float right = x0 + w;
    c.shortcut = {right - d, r.getY(), d, r.getHeight()};
    c.arrow = {right - d - f, r.getY(), f, r.getHeight()};
    c.badge = {right - d - f - g, r.getY(), g, r.getHeight()};
    w -= d + f + g;
    c.text = {x0, r.getY(), std::max (w, 0.0f), r.getHeight()};
    return c;
}

void InstrumentComboBoxLF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                              bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                              const juce::String& text, const juce::String& shortcutKeyText,
                                              const juce::Drawable* icon, const juce::Colour* textColour)
{
    const auto& palette = ThemePalette::instance();
    if (isSeparator)
    {
        g.setColour (palette.combo.outline.withMultipliedAlpha (0.7f));
        g.fillRect ((float)area.getX() + 8.0f, (float)area.getY() + (float)area.getHeight() / 2.0f,
                    std::max (0.0f, (float)area.getWidth() - 16.0f), 1.0f);
        return;
    }

    const auto badge = getPopupItemBadge (text);
    const auto c = layoutItem (area, shortcutKeyText.isNotEmpty(), hasSubMenu, badge.isNotEmpty());
    auto tc = textColour != nullptr ? *textColour : palette.text.muted;
    if (!isActive)
        tc = tc.withMultipliedAlpha (0.45f);
    else if (isHighlighted)
        tc = juce::Colour (0xffffffff);

    g.setColour (palette.menu.background);
    g.fillRoundedRectangle (c.row, 4.0f);
    if (isActive && isHighlighted)
        fillFadingHighlight (g, c.row, palette.accent.primary, 4.0f);

    if (isTicked)
        drawTick (g,
                  {c.row.getX() + 9.0f, c.row.getY() + 1.0f, std::max (c.tick.getWidth() - 2.0f, 0.0f),
                   std::max (c.row.getHeight() - 2.0f, 0.0f)},
                  tc);
    else if (icon != nullptr)
        icon->drawWithin (g, c.tick, juce::RectanglePlacement::centred, isActive ? 1.0f : 0.45f);

    const auto font = getPopupMenuFont();
    g.setColour (tc);
    g.setFont (font);
    g.drawText (text, c.text, juce::Justification::centredLeft, true);

    if (badge.isNotEmpty())
    {
        g.setColour (isActive && isHighlighted ? juce::Colour (0xffffffff) : palette.accent.primary);
        g.setFont (juce::Font (font.getHeight() + 1.0f));
        g.drawText (badge, c.badge, juce::Justification::centred, true);
    }
    if (shortcutKeyText.isNotEmpty())
    {
        g.setColour (tc.withMultipliedAlpha (0.7f));
        g.setFont (juce::Font (0.92f * font.getHeight()));
        g.drawText (shortcutKeyText, c.shortcut, juce::Justification::centredRight, true);
    }
    if (hasSubMenu)
    {
        const float cx = c.arrow.getCentreX(), cy = c.row.getCentreY();
        juce::Path arrow;
        arrow.addTriangle (cx - 2.5f, cy - 4.0f, cx - 2.5f, cy + 4.0f, cx + 2.5f, cy);
        g.setColour (tc);
        g.fillPath (arrow);
    }
}

void InstrumentComboBoxLF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                         juce::ComboBox& box)
{
    const float e = 0.75f * (float)height + 2.0f;
    const float y = ((float)height - e) / 2.0f;
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, y, (float)width, e, 4.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (0.5f, y + 0.5f, std::max ((float)width - 1.0f, 0.0f), std::max (e - 1.0f, 0.0f), 4.0f,
                            1.0f);
    if (box.hasKeyboardFocus (false))
    {
        g.setColour (ThemePalette::instance().focus.outline);
        g.drawRoundedRectangle (1.0f, y + 1.0f, std::max ((float)width - 2.0f, 0.0f), std::max (e - 2.0f, 0.0f), 4.0f,
                                1.0f);
    }
    const auto zone = comboArrowZone ({0, 0, width, height});
    drawDropdownChevron (
        g, {(float)zone.getX(), y, (float)zone.getWidth(), e},
        box.findColour (juce::ComboBox::arrowColourId).withMultipliedAlpha (box.isEnabled() ? 1.0f : 0.45f));
}

void InstrumentComboBoxLF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const int lh = juce::roundToInt (0.75f * (float)box.getHeight()) + 2;
    auto area = box.getLocalBounds();
    comboTextZone (area);
    label.setBounds (area.getX(), (box.getHeight() - lh) / 2, std::max (area.getWidth(), 1), lh);
    label.setFont (getComboBoxFont (box));
}

void applyThemedComboLook (juce::ComboBox& box)
{
    box.setLookAndFeel (&InstrumentComboBoxLF::instance());
    centreComboText (box);
}

// Only tests call it: the combo boxes fill themselves with addItemList.
void addItemsFrom (juce::ComboBox& box, const juce::StringArray& items, int firstId)
{
    for (int i = 0; i < items.size(); ++i)
        box.addItem (items[i], firstId + i);
}

// ---- mapped combo box ----------------------------------------------------------

void MappedComboBox::applyRelativeChange (double amount, bool)
{
    const int n = getNumItems();
    if (n == 0)
        return;
    const int index = juce::jlimit (0, n - 1, std::max (getSelectedItemIndex(), 0) + (amount >= 0.0 ? 1 : -1));
    setSelectedItemIndex (index, juce::sendNotificationSync);
}

void MappedComboBox::setValueFromMapping (double, double normalised, bool)
{
    const int n = getNumItems();
    if (n == 0)
        return;
    setSelectedItemIndex (juce::jlimit (0, n - 1, (int)std::lround ((n - 1) * normalised)), juce::sendNotificationSync);
}

double MappedComboBox::getNormalisedValue() const
{
    const int n = getNumItems();
    return n > 1 ? juce::jlimit (0.0, 1.0, (double)getSelectedItemIndex() / (n - 1)) : 0.0;
}

void MappedComboBox::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown())
    {
        juce::ComboBox::mouseDown (e);
        return;
    }
    std::function<void()> reset;
    if (getNumItems() > 0)
    {
        juce::Component::SafePointer<MappedComboBox> safe (this);
        reset = [safe]
        {
            auto* box = safe.getComponent();
            if (box == nullptr || box->getNumItems() == 0)
                return;
            const int id = box->defaultItemId > 0 ? box->defaultItemId : box->getItemId (0);
            if (id > 0)
                box->setSelectedId (id, juce::sendNotificationSync);
        };
    }
    const auto screen = getScreenBounds();
    showStandardContextMenu ({screen.getCentreX(), screen.getY()}, reset);
}

ComboBox::ComboBox (const juce::String& name) : ScrollableComboBox (name)
{
    applyThemedComboLook (*this);
}

ComboBox::~ComboBox()
{
    setLookAndFeel (nullptr);
}

bool ScrollableComboBox::keyPressed (const juce::KeyPress& key)
{
    return handleComboArrowKey (*this, key) || juce::ComboBox::keyPressed (key);
}

void ScrollableComboBox::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (getNumItems() < 2)
        return;
    if (const int step = wheelSteps.add (wheel.deltaY, juce::Time::getMillisecondCounter()); step != 0)
        stepComboSelection (*this, step);
}

// ---- combo editor ---------------------------------------------------------------

ComboEditor::Arrow::Arrow() : juce::Button ({})
{
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void ComboEditor::Arrow::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto* editor = findParentComponentOfClass<ComboEditor>();
    auto colour = editor != nullptr ? editor->findColour (juce::TextEditor::textColourId) : juce::Colour (0xff808080);
    const float alpha = !isEnabled() ? 0.3f : (down ? 1.0f : (highlighted ? 0.85f : 0.55f));
    drawDropdownChevron (g, getLocalBounds().toFloat(), colour.withMultipliedAlpha (alpha));
}

ComboEditor::ComboEditor()
{
    addChildComponent (arrow);
    arrow.onClick = [this] { showItems(); };
    setItems ({});
}

void ComboEditor::setItems (const juce::StringArray& newItems)
{
    items = newItems;
    arrow.setVisible (!items.isEmpty());
    setBorder (juce::BorderSize<int> (1, 1, 1, items.isEmpty() ? 3 : arrowZoneWidth));
    resized();
}

void ComboEditor::resized()
{
    juce::TextEditor::resized();
    auto bounds = getLocalBounds();
    arrow.setBounds (bounds.removeFromRight (std::min (bounds.getWidth(), arrowZoneWidth)));
}

void ComboEditor::chooseItem (int id)
{
    if (id <= 0 || id > items.size())
        return;
    setText (items[id - 1], true);
    grabKeyboardFocus();
    moveCaretToEnd();
    if (onItemChosen)
        onItemChosen();
}

void ComboEditor::showItems()
{
    if (items.isEmpty())
        return;
    juce::PopupMenu menu;
    for (int i = 0; i < items.size(); ++i)
        menu.addItem (i + 1, items[i], true, items[i] == getText());
    juce::WeakReference<ComboEditor> weak (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth()),
                        [weak] (int id)
                        {
                            if (auto* editor = weak.get())
                                editor->chooseItem (id);
                        });
}
} // namespace Virodad::ThemedControls
