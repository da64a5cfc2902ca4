/*
 * Lets the user change a private copy of a chord or scale event through combo boxes or a click on
 * the circle of fifths. Either way readControls or keyClicked updates working, then refresh
 * derives the keyboard, the labels and the circle from it. The chord popup has one more step,
 * fillInversionChoices, which must run after a change of quality because its list depends on it.
 * Apply passes working to onApply, Delete calls onDelete, and both then close the call-out. The
 * helpers at the top hold what the two popups share: set-up, layout and tutorial anchor answers.
 */
#include "arrangement/lanes/HarmonyEditPopups.h"

#include "store/HarmonyTables.h"
#include "resources/BinaryData.h"
#include "widgets/SelectorComponentBase.h"
#include "widgets/ThemedDialogLookAndFeel.h"
#include "widgets/ThemedDialogStyles.h"

namespace Virodad::HarmonyEditors
{
namespace
{
void fillRoots (juce::ComboBox& box, int root)
{
    // Ids are the pitch class plus one, since a ComboBox uses id 0 for no selection. A root
    // outside 0..11 is shown clamped: 14 selects id 12.
    for (int i = 0; i < 12; ++i)
        box.addItem (Harmony::pitchClassName (i, false), i + 1);
    box.setSelectedId (juce::jlimit (0, 11, root) + 1, juce::dontSendNotification);
}

// Returns the table row of a chord type id, or -1 if the table lacks it; callers then show row 0,
// while working keeps its id until the controls are read.
int qualityRow (const juce::String& id)
{
    const auto& rows = Harmony::chordTypes();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id)
            return (int) i;
    return -1;
}

int scaleRow (const juce::String& id)
{
    const auto& rows = Harmony::scaleTypes();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id)
            return (int) i;
    return -1;
}

void setDeleteButtonImage (juce::ImageButton& button)
{
    int size = 0;
    juce::Image image;
    if (const auto* data = BinaryData::getBinaryResource ("delete_png", size); data != nullptr && size > 0)
        image = juce::ImageCache::getFromMemory (data, size);
    const auto none = juce::Colours::transparentBlack;
    // The flags keep the button's own size and scale the image into it in proportion; one image
    // serves normal, over and down at 0.6, 0.9 and 1.0 opacity.
    button.setImages (false, true, true, image, 0.6f, none, image, 0.9f, none, image, 1.0f, none);
}

// A caption of up to captionWidth at the left of a row of up to 24 taken
// from the top of `column`, the control in the rest, then a gap of up to 5.
void layoutLabelledRow (juce::Rectangle<int>& column, juce::Label& caption, juce::Component& control, int captionWidth,
                        int gap = 5)
{
    auto row = column.removeFromTop (juce::jmin (24, column.getHeight()));
    caption.setBounds (row.removeFromLeft (juce::jmin (captionWidth, row.getWidth())));
    control.setBounds (row);
    column.removeFromTop (juce::jmin (gap, column.getHeight()));
}

// The circle at the content's right edge (centred when too narrow) and the
// column left of it; content = bounds less 10 on every side.
juce::Rectangle<int> layoutCircleAndColumn (const juce::Component& popup, CircleOfFifths& circle)
{
    auto content = popup.getLocalBounds().reduced (10);
    content.setSize (juce::jmax (0, content.getWidth()), juce::jmax (0, content.getHeight()));
    // At the chord popup's 468 by 212 the content is 448 by 192: the circle gets 160 by 160 at x
    // 298, y 26, and the column keeps 280, the rest less a gap of 8.
    const int w = content.getWidth(), h = content.getHeight();
    const int size = juce::jmin (h, 160);
    const int x = w >= 160 ? content.getX() + w - 160 : content.getX() + (w - 160) / 2;
    circle.setBounds (x, content.getY() + (h - size) / 2, 160, size);
    return content.withWidth (juce::jmax (0, w - 160 - 8));
}

void layoutButtonRow (juce::Rectangle<int>& column, juce::ImageButton& remove, juce::TextButton& apply)
{
    column.removeFromTop (juce::jmin (8, column.getHeight()));
    auto row = column.removeFromTop (juce::jmin (24, column.getHeight()));
    // withWidth works on a copy, so the row is not used up and apply sits at the right edge
    // whether or not Delete shows.
    if (remove.isVisible())
        remove.setBounds (row.withWidth (juce::jmin (24, row.getWidth())));
    apply.setBounds (row.removeFromRight (juce::jmin (84, row.getWidth())));
}

void dismiss (juce::Component& c)
{
    dismissEnclosingCallOutBox (&c);
}

// Fills both outputs with the control and its own local bounds; the constant true lets callers
// return the call directly.
bool answer (juce::Component& c, juce::Component*& component, juce::Rectangle<int>& bounds)
{
    component = &c;
    bounds = c.getLocalBounds();
    return true;
}

bool circleAnchor (CircleOfFifths& circle, const juce::String& name, juce::Component*& component,
                   juce::Rectangle<int>& bounds)
{
    int pc = 0;
    bool minor = false;
    // For "circle/Am" the parser gets "Am". The outputs are written only after the tests have
    // passed, so a failed lookup leaves them as they were.
    if (! name.startsWith ("circle/") || ! parseCircleKeyName (name.fromFirstOccurrenceOf ("/", false, false), pc, minor))
        return false;
    const auto marker = circle.keyMarkerBounds (pc, minor);
    if (marker.isEmpty())
        return false;
    component = &circle;
    bounds = marker;
    return true;
}

// What both popups share: look, label styles, the buttons and their closing.
void setUpCommon (juce::Component& popup, std::initializer_list<juce::Label*> captions, juce::Label& title,
                  juce::TextButton& apply, juce::ImageButton& remove, const juce::String& removeTip, bool existing)
{
    popup.setLookAndFeel (&ThemedDialog::getLookAndFeel());
    for (auto* caption : captions)
    {
        ThemedDialog::styleLabel (*caption, 0);
        popup.addAndMakeVisible (caption);
    }
    ThemedDialog::styleLabel (title, 3);
    title.setJustificationType (juce::Justification::centred);
    popup.addAndMakeVisible (title);
    ThemedDialog::styleSecondaryButton (apply);
    popup.addAndMakeVisible (apply);
    setDeleteButtonImage (remove);
    remove.setTooltip (removeTip);
    // Added hidden, then shown only for an item that exists already; layoutButtonRow and the
    // "delete" anchor go by this visibility.
    popup.addChildComponent (remove);
    remove.setVisible (existing);
}
} // namespace

ChordEditPopup::ChordEditPopup (const HarmonyChordEvent& chord, std::optional<HarmonyScaleEvent> scaleInForce,
                                bool existing)
    : working (chord), scale (std::move (scaleInForce))
{
    setUpCommon (*this, {&rootLabel, &qualityLabel, &inversionLabel, &bassLabel}, symbolLabel, applyButton,
                 deleteButton, "Delete chord", existing);
    ThemedDialog::styleLabel (numeralLabel, 1);
    numeralLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (numeralLabel);

    fillRoots (rootBox, working.root);
    juce::String heading;
    const auto& rows = Harmony::chordTypes();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // Compares with the previous heading only, so types of one category must stand together in
        // the table or their heading appears again.
        if (rows[i].category != heading)
        {
            heading = rows[i].category;
            qualityBox.addSectionHeading (heading);
        }
        // Headings take no id, so id minus one is the row in chordTypes, which readControls relies
        // on.
        qualityBox.addItem (rows[i].name, (int) i + 1);
    }
    qualityBox.setSelectedId (juce::jmax (0, qualityRow (working.qualityId)) + 1, juce::dontSendNotification);
    bassBox.addItem ("Auto", 1);
    for (int i = 0; i < 12; ++i)
        bassBox.addItem (Harmony::pitchClassName (i, false), i + 2);
    // Id 1 is Auto (-1 in working) and pitch class n is id n + 2: bass 7 selects id 9, and
    // readControls turns 9 back into 7.
    bassBox.setSelectedId (working.bass < 0 ? 1 : juce::jlimit (0, 11, working.bass) + 2, juce::dontSendNotification);
    fillInversionChoices();
    for (auto* box : {&rootBox, &qualityBox, &inversionBox, &bassBox})
    {
        ThemedDialog::styleComboBox (*box);
        addAndMakeVisible (box);
    }
    rootBox.onChange = inversionBox.onChange = bassBox.onChange = [this] { readControls(); };
    qualityBox.onChange = [this]
    {
        // readControls must come first to store the new quality. The inversion list is then
        // rebuilt for it and may lower the inversion, so the view is refreshed once more. Going
        // from four tones in 3rd inversion to a triad turns inversion 3 into 2.
        readControls();
        fillInversionChoices();
        refresh();
    };
    circle.onKeyClicked = [this] (int pc, bool minor) { keyClicked (pc, minor); };
    addAndMakeVisible (keyboard);
    addAndMakeVisible (circle);
    applyButton.onClick = [this]
    {
        if (onApply)
            onApply (working);
        dismiss (*this);
    };
    deleteButton.onClick = [this]
    {
        if (onDelete)
            onDelete();
        dismiss (*this);
    };
    refresh();
    // Comes last because it runs resized, which needs the delete button's visibility settled.
    setSize (468, 212);
}

ChordEditPopup::~ChordEditPopup()
{
    // setUpCommon installed a shared look; it is let go before the component is destroyed.
    setLookAndFeel (nullptr);
}

// Rebuilds the list from the chord type's number of tones and clamps working.inversion to it. This
// writes to the working copy, so even opening the popup can lower an inversion that the type
// doesn't have. An unknown type counts as three tones.
void ChordEditPopup::fillInversionChoices()
{
    const auto* type = Harmony::findChordType (working.qualityId);
    const int n = type != nullptr ? (int) type->intervals.size() : 3;
    working.inversion = juce::jlimit (0, juce::jmax (0, n - 1), working.inversion);
    inversionBox.clear (juce::dontSendNotification);
    static const char* names[] = {"Root position", "1st inversion", "2nd inversion", "3rd inversion"};
    for (int i = 0; i < juce::jmin (n, 4); ++i)
        inversionBox.addItem (names[i], i + 1);
    // A fifth tone's inversion has no row: nothing is selected then.
    inversionBox.setSelectedId (working.inversion < 4 ? working.inversion + 1 : 0, juce::dontSendNotification);
    inversionBox.setEnabled (working.bass == -1);
}

void ChordEditPopup::readControls()
{
    working.root = juce::jlimit (0, 11, rootBox.getSelectedId() - 1);
    const int row = qualityBox.getSelectedId() - 1;
    // No selection gives row -1; the test then leaves the quality as it was.
    if (juce::isPositiveAndBelow (row, (int) Harmony::chordTypes().size()))
        working.qualityId = Harmony::chordTypes()[(size_t) row].id;
    working.inversion = inversionBox.getSelectedId() >= 2 ? inversionBox.getSelectedId() - 1 : 0;
    working.bass = bassBox.getSelectedId() >= 2 ? bassBox.getSelectedId() - 2 : -1;
    inversionBox.setEnabled (working.bass == -1);
    refresh();
}

// A click on the circle sets the root and keeps the quality if minorNumeral already agrees with
// the clicked ring; otherwise the quality falls back to plain "min" or "maj". A richer minor type
// thus survives a click on another minor key.
void ChordEditPopup::keyClicked (int pitchClass, bool minor)
{
    working.root = pitchClass;
    const auto* type = Harmony::findChordType (working.qualityId);
    if (minor != (type != nullptr && type->minorNumeral))
        working.qualityId = minor ? "min" : "maj";
    // The boxes are set silently: a notification would send their state back through readControls,
    // which is meant for the user's own choices.
    rootBox.setSelectedId (pitchClass + 1, juce::dontSendNotification);
    qualityBox.setSelectedId (juce::jmax (0, qualityRow (working.qualityId)) + 1, juce::dontSendNotification);
    fillInversionChoices();
    refresh();
}

void ChordEditPopup::refresh()
{
    keyboard.octaves = 2;
    keyboard.notes = Harmony::chordVoicing (working, 0);
    // The marked key is the bass, not the chord's root, and MiniKeyboard compares it as a note
    // number, so the same tone an octave higher is lit as an ordinary note.
    keyboard.rootNote = Harmony::chordBassPitchClass (working);
    keyboard.repaint();
    symbolLabel.setText (Harmony::chordSymbol (working, false), juce::dontSendNotification);
    const auto numeral = scale.has_value() ? Harmony::romanNumeral (working, *scale) : juce::String();
    numeralLabel.setText (numeral.isNotEmpty() ? "Roman: " + numeral : juce::String(), juce::dontSendNotification);

    const auto* type = Harmony::findChordType (working.qualityId);
    circle.hasSelection = true;
    circle.selectedPitchClass = Harmony::normalizePitchClass (working.root);
    circle.selectedMinor = type != nullptr && type->minorNumeral;
    circle.majorHighlights.clear();
    circle.minorHighlights.clear();
    // A key is highlighted when its whole triad lies in the scale: the root, 4 or 3 semitones up,
    // and 7 up. In C major that gives the major keys 0, 5, 7 and the minor keys 2, 4, 9. Without a
    // scale both lists stay empty.
    if (scale.has_value())
        for (int i = 0; i < 12; ++i)
        {
            auto in = [this] (int pc) { return Harmony::isPitchInScale (pc % 12, *scale); };
            if (in (i) && in (i + 4) && in (i + 7))
                circle.majorHighlights.push_back (i);
            if (in (i) && in (i + 3) && in (i + 7))
                circle.minorHighlights.push_back (i);
        }
    circle.repaint();
}

void ChordEditPopup::resized()
{
    // At the popup's set size the column is 192 high and is used up exactly: four rows of 24 + 5,
    // a band of 44, a gap of 8 and buttons of 24.
    auto column = layoutCircleAndColumn (*this, circle);
    layoutLabelledRow (column, rootLabel, rootBox, 68);
    layoutLabelledRow (column, qualityLabel, qualityBox, 68);
    layoutLabelledRow (column, inversionLabel, inversionBox, 68);
    layoutLabelledRow (column, bassLabel, bassBox, 68);
    auto band = column.removeFromTop (juce::jmin (44, column.getHeight()));
    auto names = band.removeFromLeft (juce::jmin (90, band.getWidth()));
    symbolLabel.setBounds (names.removeFromTop (juce::jmin (22, names.getHeight())));
    numeralLabel.setBounds (names);
    band.removeFromLeft (juce::jmin (8, band.getWidth()));
    keyboard.setBounds (band.withTrimmedTop (juce::jmin (2, band.getHeight())).withTrimmedBottom (juce::jmin (2, juce::jmax (0, band.getHeight() - 2))));
    layoutButtonRow (column, deleteButton, applyButton);
}

bool ChordEditPopup::findTutorialAnchor (const juce::String& name, juce::Component*& component,
                                         juce::Rectangle<int>& bounds)
{
    if (name == "root")
        return answer (rootBox, component, bounds);
    if (name == "quality")
        return answer (qualityBox, component, bounds);
    if (name == "inversion")
        return answer (inversionBox, component, bounds);
    if (name == "bass")
        return answer (bassBox, component, bounds);
    if (name == "apply")
        return answer (applyButton, component, bounds);
    // A hidden button is reported as not found, with the outputs untouched.
    if (name == "delete")
        return deleteButton.isVisible() && answer (deleteButton, component, bounds);
    return circleAnchor (circle, name, component, bounds);
}

//==============================================================================
ScaleEditPopup::ScaleEditPopup (const HarmonyScaleEvent& s, bool existing) : working (s)
{
    setUpCommon (*this, {&rootLabel, &scaleLabel}, nameLabel, applyButton, deleteButton, "Delete scale change", existing);
    fillRoots (rootBox, working.root);
    const auto& rows = Harmony::scaleTypes();
    for (size_t i = 0; i < rows.size(); ++i)
        scaleBox.addItem (rows[i].name, (int) i + 1);
    scaleBox.setSelectedId (juce::jmax (0, scaleRow (working.scaleId)) + 1, juce::dontSendNotification);
    for (auto* box : {&rootBox, &scaleBox})
    {
        ThemedDialog::styleComboBox (*box);
        // One handler serves both boxes: unlike a chord's quality, no choice here changes another
        // list.
        box->onChange = [this] { readControls(); };
        addAndMakeVisible (box);
    }
    circle.onKeyClicked = [this] (int pc, bool minor) { keyClicked (pc, minor); };
    addAndMakeVisible (keyboard);
    addAndMakeVisible (circle);
    applyButton.onClick = [this]
    {
        if (onApply)
            onApply (working);
        dismiss (*this);
    };
    deleteButton.onClick = [this]
    {
        if (onDelete)
            onDelete();
        dismiss (*this);
    };
    refresh();
    setSize (408, 180);
}

ScaleEditPopup::~ScaleEditPopup()
{
    setLookAndFeel (nullptr);
}

void ScaleEditPopup::readControls()
{
    working.root = juce::jlimit (0, 11, rootBox.getSelectedId() - 1);
    const int row = scaleBox.getSelectedId() - 1;
    if (juce::isPositiveAndBelow (row, (int) Harmony::scaleTypes().size()))
        working.scaleId = Harmony::scaleTypes()[(size_t) row].id;
    refresh();
}

void ScaleEditPopup::keyClicked (int pitchClass, bool minor)
{
    working.root = pitchClass;
    // Unlike a chord's quality, the scale is replaced on each click: any other scale gives way to
    // plain major or minor.
    working.scaleId = minor ? "minor" : "major";
    rootBox.setSelectedId (pitchClass + 1, juce::dontSendNotification);
    scaleBox.setSelectedId (juce::jmax (0, scaleRow (working.scaleId)) + 1, juce::dontSendNotification);
    refresh();
}

void ScaleEditPopup::refresh()
{
    keyboard.octaves = 1;
    // MiniKeyboard prefers notes over pitchClasses, so notes must be empty for the scale to show.
    // Root 7 with interval 11 then gives 18 % 12 = 6.
    keyboard.notes.clear();
    keyboard.pitchClasses.clear();
    for (const int interval : Harmony::scaleIntervals (working.scaleId))
        keyboard.pitchClasses.push_back ((interval + working.root) % 12);
    keyboard.rootPitchClass = working.root;
    keyboard.repaint();
    nameLabel.setText (Harmony::scaleDisplayName (working, false), juce::dontSendNotification);
    // Only these two scales are shown as a selection on the circle; with others no segment is
    // selected.
    circle.hasSelection = working.scaleId == "major" || working.scaleId == "minor";
    circle.selectedPitchClass = working.root;
    circle.selectedMinor = working.scaleId == "minor";
    circle.majorHighlights.clear();
    circle.minorHighlights.clear();
    circle.repaint();
}

void ScaleEditPopup::resized()
{
    auto column = layoutCircleAndColumn (*this, circle);
    layoutLabelledRow (column, rootLabel, rootBox, 56);
    layoutLabelledRow (column, scaleLabel, scaleBox, 56, 8);
    auto band = column.removeFromTop (juce::jmin (36, column.getHeight()));
    nameLabel.setBounds (band.removeFromLeft (juce::jmin (100, band.getWidth())));
    band.removeFromLeft (juce::jmin (8, band.getWidth()));
    keyboard.setBounds (band.withTrimmedTop (juce::jmin (2, band.getHeight())).withTrimmedBottom (juce::jmin (2, juce::jmax (0, band.getHeight() - 2))));
    layoutButtonRow (column, deleteButton, applyButton);
}

bool ScaleEditPopup::findTutorialAnchor (const juce::String& name, juce::Component*& component,
                                         juce::Rectangle<int>& bounds)
{
    if (name == "root")
        return answer (rootBox, component, bounds);
    if (name == "scale")
        return answer (scaleBox, component, bounds);
    if (name == "apply")
        return answer (applyButton, component, bounds);
    if (name == "delete")
        return deleteButton.isVisible() && answer (deleteButton, component, bounds);
    return circleAnchor (circle, name, component, bounds);
}
} // namespace Virodad::HarmonyEditors
