/*
 * Lays out borrowed key, scale and signature controls in a popup and draws a keyboard and a rhythm
 * bar that follow them. A change in any of the combo boxes makes refreshVisualizers() read them
 * all again and pass the values to setScale() and setSignature(), which repaint only if something
 * differs. Notes are pitch classes from 0 for C to 11 for B. The controls belong to the caller and
 * must outlive the popup.
 */
#include "dialogs/MusicalSettingsPopup.h"

#include "Common/ProjectScales.h"
#include "theme/ThemePalette.h"
#include "widgets/PianoKeyboardPainter.h"

#include <algorithm>

namespace
{
// Indexed by pitch class; black keys are named as sharps.
const char* const noteNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Both circles share a centre 4.5 pixels above the key's bottom edge. The dark one is a pixel
// larger all round, which keeps the white dot visible on a pale key.
void paintRootMarker (juce::Graphics& g, juce::Rectangle<float> key)
{
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillEllipse (key.getX() + key.getWidth() / 2.0f - 3.0f, key.getBottom() - 7.5f, 6.0f, 6.0f);
    g.setColour (juce::Colours::white);
    g.fillEllipse (key.getX() + key.getWidth() / 2.0f - 2.0f, key.getBottom() - 6.5f, 4.0f, 4.0f);
}

// Takes `amount` pixels (never more than is left) off the top of `area`.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int amount)
{
    return area.removeFromTop (std::min (amount, area.getHeight()));
}
} // namespace

//==============================================================================
bool ScaleKeyboardVisualizer::setScale (int newRoot, int newScale, const juce::String& newLabel)
{
    // Unchanged values cost no repaint, and the result tells the caller whether anything changed.
    if (newRoot == root && newScale == scaleIndex && newLabel == label)
        return false;
    root = newRoot;
    scaleIndex = newScale;
    label = newLabel;
    repaint();
    return true;
}

// Measures the pitch class in semitones above the root and looks that up in the scale. Adding
// 1200, a multiple of 12, keeps the remainder from being negative: C against root A is (0 - 9 +
// 1200) % 12 = 3.
bool ScaleKeyboardVisualizer::isLit (int pitchClass) const
{
    const auto& intervals = Virodad::scaleIntervals (scaleIndex);
    return std::find (intervals.begin(), intervals.end(), (pitchClass - root + 1200) % 12) != intervals.end();
}

void ScaleKeyboardVisualizer::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    auto area = getLocalBounds();
    const auto labelRow = takeTop (area, 15);
    g.setColour (palette.text.bright);
    g.setFont (11.5f);
    g.drawText (label, labelRow, juce::Justification::centredLeft, true);
    takeTop (area, 2);
    // A very small component may have no room left below the label.
    if (area.getWidth() < 1 || area.getHeight() < 1)
        return;

    const float x = (float)area.getX(), y = (float)area.getY(), h = (float)area.getHeight();
    const float kw = (float)area.getWidth() / 7.0f;
    const float blackWidth = 0.62f * kw, blackHeight = 0.62f * h;
    const int detail = Virodad::keyLabelDetailLevel (kw);
    const auto accent = palette.accent.primary;

    static const int whiteClasses[] = {0, 2, 4, 5, 7, 9, 11};
    // The white keys come first because the black ones overlap them.
    for (int i = 0; i < 7; ++i)
    {
        const int pc = whiteClasses[i];
        const bool lit = isLit (pc), isRoot = pc == root;
        auto colour = Virodad::whiteKeyColour (false); // one base for every white key, C included
        // The accent is laid over the base colour, about twice as strong for the root as for the
        // other notes of the scale.
        if (lit)
            colour = colour.overlaidWith (accent.withAlpha (isRoot ? 0.88f : 0.42f));
        // One pixel narrower than its share, which leaves a gap between neighbours.
        const juce::Rectangle<float> key (x + (float)i * kw, y, kw - 1.0f, h);
        Virodad::paintPianoKeyVariant0 (g, key.toNearestInt(), 1, Virodad::PianoKeyColours::fromAccent (colour), detail);
        g.setColour (juce::Colour (0xff20232c));
        g.drawRect (key, 1.0f);
        if (lit)
        {
            g.setColour (isRoot ? juce::Colour (0xffffffff) : juce::Colour (0xff20242c));
            g.setFont (10.0f);
            g.drawText (noteNames[pc], juce::Rectangle<float> (key.getX() + 1.0f, key.getBottom() - 15.0f, kw - 3.0f, 15.0f),
                        juce::Justification::centred, true);
        }
        if (isRoot)
            paintRootMarker (g, key);
    }

    static const int blackClasses[] = {1, 3, 6, 8, 10};
    // The index of the white key to the left of each black one. F# follows white key 3, so it is
    // centred on the border at 4 * kw. Index 2 is missing because there is no black key between E
    // and F.
    static const int afterWhite[] = {0, 1, 3, 4, 5};
    for (int i = 0; i < 5; ++i)
    {
        const int pc = blackClasses[i];
        const bool lit = isLit (pc), isRoot = pc == root;
        const juce::Rectangle<float> key (x + (float)(afterWhite[i] + 1) * kw - blackWidth / 2.0f, y, blackWidth, blackHeight);
        const auto colours =
            lit ? Virodad::PianoKeyColours::fromBase (juce::Colour (0xff1c1f28).overlaidWith (accent.withAlpha (isRoot ? 0.92f : 0.55f)))
                : Virodad::PianoKeyColours::defaults();
        Virodad::paintPianoKeyVariant1 (g, key.toNearestInt(), 1, colours, detail);
        if (isRoot)
            paintRootMarker (g, key);
    }
}

//==============================================================================
std::vector<int> beatGroupsFor (int numerator, int denominator)
{
    // Still gives one group, so the result is not empty for any input.
    if (numerator <= 0)
        return {1};
    // Cuts full groups and leaves the remainder for the last one: 11 by 3 gives 3, 3, 3, 2.
    const auto cut = [numerator] (int size)
    {
        std::vector<int> groups;
        for (int left = numerator; left > 0; left -= size)
            groups.push_back (std::min (size, left));
        return groups;
    };
    // Only eighths have their own table; other denominators share the second one. So 7/8 is 2 + 2
    // + 3, while 7/4 and 7/16 are 4 + 3. In both tables the groups must add up to the numerator,
    // since the painter draws one bar per unit and sizes the slots by the numerator.
    if (denominator == 8)
    {
        switch (numerator)
        {
            case 3: return {3};
            case 6: return {3, 3};
            case 7: return {2, 2, 3};
            case 9: return {3, 3, 3};
            case 12: return {3, 3, 3, 3};
            default: return cut (3);
        }
    }
    switch (numerator)
    {
        case 2: return {2};
        case 3: return {3};
        case 4: return {2, 2};
        case 5: return {3, 2};
        case 6: return {3, 3};
        case 7: return {4, 3};
        default: return cut (2);
    }
}

// Both results are set and positive whatever the text holds. "7/8" gives 7 and 8, and "x/8" gives
// 4 and 8, as text without a number reads as 0.
void parseSignatureText (const juce::String& text, int& numerator, int& denominator)
{
    numerator = denominator = 4;
    const int slash = text.indexOfChar ('/');
    // Covers a missing slash (-1) and one with nothing before it (0); both keep 4/4.
    if (slash < 1)
        return;
    numerator = text.substring (0, slash).trim().getIntValue();
    denominator = text.substring (slash + 1).trim().getIntValue();
    if (numerator <= 0)
        numerator = 4;
    if (denominator <= 0)
        denominator = 4;
}

bool RhythmPatternVisualizer::setSignature (int newNumerator, int newDenominator)
{
    if (newNumerator == numerator && newDenominator == denominator)
        return false;
    numerator = newNumerator;
    denominator = newDenominator;
    repaint();
    return true;
}

void RhythmPatternVisualizer::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const auto groups = beatGroupsFor (numerator, denominator);
    auto area = getLocalBounds();
    auto header = takeTop (area, 15);
    g.setFont (11.5f);
    g.setColour (palette.text.bright);
    g.drawText (juce::String (numerator) + "/" + juce::String (denominator),
                header.removeFromLeft (std::min (38, header.getWidth())), juce::Justification::centredLeft, true);
    juce::StringArray parts;
    for (int size : groups)
        parts.add (juce::String (size));
    g.setColour (palette.text.label);
    g.drawText (parts.joinIntoString (" + "), header, juce::Justification::centredLeft, true);
    takeTop (area, 2);
    // The numerator is a divisor below, so a zero must leave here.
    if (area.getWidth() <= 0 || area.getHeight() <= 0 || numerator <= 0)
        return;

    const auto numberRow = area.removeFromBottom (std::min (14, area.getHeight()));
    const float baseLine = (float)numberRow.getY();
    const float barArea = baseLine - (float)area.getY();
    // Groups are 8 pixels apart, and the pulses share the rest equally. For 7/8 in 234 pixels, two
    // gaps leave 218, so a slot is about 31 pixels wide.
    const float slot = ((float)area.getWidth() - 8.0f * (float)std::max (0, (int)groups.size() - 1)) / (float)numerator;
    // At least 4 pixels, so that a bar can still be seen when many pulses make the slots narrow.
    const float barWidth = std::max (0.62f * slot, 4.0f);

    g.setColour (palette.app.toolbar.labelText.withAlpha (0.25f));
    g.drawHorizontalLine ((int)baseLine, (float)area.getX(), (float)area.getRight());

    float left = (float)area.getX();
    int pulse = 0;
    for (size_t group = 0; group < groups.size(); ++group)
    {
        for (int inGroup = 0; inGroup < groups[group]; ++inGroup)
        {
            // The bar's first pulse is the strongest and has its own case, so groupStart leaves
            // out the first group. Heights are 1, 0.72 and 0.45 of the bar area.
            const bool first = pulse == 0, groupStart = inGroup == 0 && group > 0;
            const float share = first ? 1.0f : groupStart ? 0.72f : 0.45f;
            const auto barColour = first        ? palette.accent.primary
                                   : groupStart ? palette.accent.primary.withAlpha (0.72f)
                                                : juce::Colour (0xff5a5a66);
            const float barHeight = share * barArea;
            g.setColour (barColour);
            g.fillRoundedRectangle (left + (slot - barWidth) / 2.0f, baseLine - barHeight, barWidth, barHeight, 2.0f);
            g.setColour (first || groupStart ? palette.text.bright : palette.text.label);
            g.setFont (9.5f);
            // pulse runs on across the groups, so the numbers count through the whole bar.
            g.drawText (juce::String (pulse + 1), juce::Rectangle<int> ((int)left, numberRow.getY(), (int)slot, numberRow.getHeight()),
                        juce::Justification::centred, false);
            left += slot;
            ++pulse;
        }
        // Also added after the last group, where nothing is drawn any more; the slot width counts
        // only the gaps between groups.
        left += 8.0f;
    }
}

//==============================================================================
MusicalSettingsPopupContent::MusicalSettingsPopupContent (juce::Component& key, juce::Component& scale,
                                                          juce::Component& signature, bool lanesVisible)
    : keyComponent (key), scaleComponent (scale), signatureComponent (signature),
      keyBox (dynamic_cast<juce::ComboBox*> (&key)), scaleBox (dynamic_cast<juce::ComboBox*> (&scale)),
      signatureBox (dynamic_cast<juce::ComboBox*> (&signature))
{
    const auto& palette = ThemePalette::instance();
    const std::pair<juce::Label*, const char*> labels[] = {{&keyLabel, "Key"}, {&scaleLabel, "Scale"}, {&signatureLabel, "Signature"}};
    for (const auto& [label, text] : labels)
    {
        label->setText (text, juce::dontSendNotification);
        label->setColour (juce::Label::textColourId, palette.text.bright);
        label->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (*label);
    }
    // Adding a control moves it here from any parent it had.
    for (auto* c : {&keyComponent, &scaleComponent, &signatureComponent})
        addAndMakeVisible (*c);

    lanesButton.setButtonText (lanesVisible ? "Hide tempo / time signature lanes" : "Show tempo / time signature lanes");
    lanesButton.getProperties().set ("compactText", true);
    lanesButton.setTooltip ("Show or hide the tempo and time-signature lanes.");
    lanesButton.onClick = [this]
    {
        // The call-out may delete this popup as it is dismissed: nothing is touched after.
        auto* box = findParentComponentOfClass<juce::CallOutBox>();
        // Runs while the popup still exists. The box was looked up before, so dismissing it needs
        // no member.
        if (onToggleLanes)
            onToggleLanes();
        if (box != nullptr)
            box->dismiss();
    };
    addAndMakeVisible (lanesButton);

    // A control that is not a combo box has a null pointer here: it is shown and laid out but not
    // listened to.
    for (auto* box : {keyBox, scaleBox, signatureBox})
        if (box != nullptr)
        {
            box->addListener (this);
            box->setColour (juce::ComboBox::textColourId, palette.text.bright);
        }
    addAndMakeVisible (keyboard);
    addAndMakeVisible (rhythm);
    // The listener reports only later changes, so the first values are read here.
    refreshVisualizers();
    setSize (250, 290);
}

// The boxes live on, so they must not keep a listener pointer to this popup.
MusicalSettingsPopupContent::~MusicalSettingsPopupContent()
{
    for (auto* box : {keyBox, scaleBox, signatureBox})
        if (box != nullptr)
            box->removeListener (this);
    // The shell owns the boxes: they leave without being deleted.
    for (auto* c : {&keyComponent, &scaleComponent, &signatureComponent})
        removeChildComponent (c);
}

// The label takes 78 pixels and the control the rest. The control is 3 pixels in at top and
// bottom, which makes it 26 high in a full row.
void MusicalSettingsPopupContent::layoutRow (juce::Rectangle<int>& area, juce::Component& label, juce::Component& control)
{
    auto row = takeTop (area, 32);
    label.setBounds (row.removeFromLeft (std::min (78, row.getWidth())));
    control.setBounds (row.getX(), row.getY() + 3, std::max (0, row.getWidth()), std::max (0, row.getHeight() - 6));
}

// The fixed heights fill the popup's 290 pixels: margins 16, four rows of 32, two gaps of 10,
// keyboard 66 and rhythm 60. A change to one of them needs a matching change to setSize in the
// constructor. In a smaller area takeTop shrinks the lower parts, down to nothing.
void MusicalSettingsPopupContent::resized()
{
    auto area = getLocalBounds().reduced (8);
    // Gives the button the same 3 pixel inset that layoutRow gives the controls.
    const auto boxArea = [] (juce::Rectangle<int> row)
    { return juce::Rectangle<int> (row.getX(), row.getY() + 3, row.getWidth(), std::max (0, row.getHeight() - 6)); };
    const std::pair<juce::Label*, juce::Component*> rows[] = {
        {&keyLabel, &keyComponent}, {&scaleLabel, &scaleComponent}, {&signatureLabel, &signatureComponent}};
    for (const auto& [label, box] : rows)
        layoutRow (area, *label, *box);
    lanesButton.setBounds (boxArea (takeTop (area, 32)));
    takeTop (area, 10);
    keyboard.setBounds (takeTop (area, 66));
    takeTop (area, 10);
    rhythm.setBounds (takeTop (area, 60));
}

void MusicalSettingsPopupContent::refreshVisualizers()
{
    // Item ids start at 1 and the indices at 0. No selection has id 0, which would give -1 and is
    // raised to 0, the first entry.
    const int keyId = keyBox != nullptr ? std::max (0, keyBox->getSelectedId() - 1) : 0;
    const int scaleIndex = scaleBox != nullptr ? std::max (0, scaleBox->getSelectedId() - 1) : 0;
    const auto& table = Virodad::scaleIntervalTable();
    // A scale beyond the table is named by the text of its box.
    const juce::String scaleName = scaleIndex < (int)table.size() ? juce::String (table[(size_t)scaleIndex].name)
                                   : scaleBox != nullptr          ? scaleBox->getText()
                                                                  : juce::String();
    const auto keyText = keyBox != nullptr ? keyBox->getText() : juce::String();
    // Folds the key into 0 to 11, so item id 13 is C again. The trim removes the joining space
    // when either name is empty.
    keyboard.setScale ((keyId % 12 + 12) % 12, scaleIndex, (keyText + " " + scaleName).trim());

    int numerator = 4, denominator = 4;
    // Without a signature box the 4/4 above stands.
    if (signatureBox != nullptr)
        parseSignatureText (signatureBox->getText(), numerator, denominator);
    rhythm.setSignature (numerator, denominator);
}

// Which box changed does not matter, because all three are read again.
void MusicalSettingsPopupContent::comboBoxChanged (juce::ComboBox*)
{
    refreshVisualizers();
}
