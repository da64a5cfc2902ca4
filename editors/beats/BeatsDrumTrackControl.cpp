/*
 * Runs the header of one drum row: it lays out and paints the strip, name plate and controls, and
 * turns mouse gestures and menu choices into callbacks that mostly carry the row index. The name
 * label passes its mouse events on to the row, so a drag or context menu can start on the name as
 * well. Each menu is split into a build, a show and a handle step that share item ids, and the
 * result arrives later through whileAlive. Setters called from outside change the display and
 * stored state without calling back; the callbacks come from the user's actions.
 */
#include "editors/beats/BeatsDrumTrackControl.h"

#include "editors/beats/BeatsButtonLooks.h"
#include "editors/beats/BeatsGridGeometry.h"
#include "editors/beats/BeatsRowPalette.h"
#include "engine/beats/KitBeatsEngine.h"
#include "theme/ThemePalette.h"
#include "widgets/NoteSelector.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace
{
// How long the glow on the name plate takes to fade after a hit.
constexpr double flashMs = 180.0;

void setUpKnob (juce::Slider& knob, double low, double high, double start, juce::Colour arc)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The range is set before the start value, which would otherwise be clamped to the slider's
    // default range. Double-clicking returns the knob to that same start value.
    knob.setRange (low, high, 0.01);
    knob.setValue (start, juce::dontSendNotification);
    knob.setDoubleClickReturnValue (true, start);
    knob.setColour (juce::Slider::rotarySliderFillColourId, arc);
    knob.setColour (juce::Slider::rotarySliderOutlineColourId, ThemePalette::instance().knob.sliderTrackBorder.brighter (0.4f));
    knob.setColour (juce::Slider::thumbColourId, ThemePalette::instance().knob.sliderThumb);
}
} // namespace

juce::String beatsNoteText (int note)
{
    return Virodad::NoteNaming::noteName (note);
}

//==============================================================================
bool BeatsDrumTrackControl::BeatsNameLabel::hitsArrow (juce::Point<int> p) const noexcept
{
    // The arrow takes the rightmost arrowZone pixels, less 2 at the top and bottom; a label
    // narrower than that is all arrow. partBounds gives out the same rectangle as "arrow", so the
    // two have to change together.
    const int z = std::min (getWidth(), arrowZone);
    return p.x >= getWidth() - z && p.x < getWidth() && p.y >= 2 && p.y < 2 + std::max (getHeight() - 4, 0);
}

void BeatsDrumTrackControl::BeatsNameLabel::paint (juce::Graphics& g)
{
    const int z = std::min (getWidth(), arrowZone);
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (getFont());
    // The text stops 2 pixels short of the arrow zone, so a long name is fitted into what is left
    // and doesn't run under the arrow.
    g.drawFittedText (getText(), getLocalBounds().withTrimmedRight (z + 2), getJustificationType(), 1);
    const float ax = (float)(getWidth() - z);
    // Centre of the label's height less its 2 pixel margins: a height of 28 gives 24 / 2 + 2 = 14,
    // and the triangle runs from 11.5 down to 16.5.
    const float cy = (float)(std::max (getHeight() - 4, 0) / 2 + 2);
    juce::Path arrow;
    arrow.addTriangle (ax + 1.0f, cy - 2.5f, ax + 1.0f + (float)(z - 2), cy - 2.5f, ax + 1.0f + (float)(z - 2) / 2.0f,
                       cy + 2.5f);
    g.setColour (juce::Colour (overArrow ? 0xfff2fbff : 0xff99aabb));
    g.fillPath (arrow);
}

void BeatsDrumTrackControl::BeatsNameLabel::mouseEnter (const juce::MouseEvent& e)
{
    overArrow = hitsArrow (e.getPosition());
    repaint();
}

void BeatsDrumTrackControl::BeatsNameLabel::mouseMove (const juce::MouseEvent& e)
{
    // The mouse moves far more often than it crosses the arrow's edge, so only a crossing
    // repaints.
    if (const bool over = hitsArrow (e.getPosition()); over != overArrow)
    {
        overArrow = over;
        repaint();
    }
}

void BeatsDrumTrackControl::BeatsNameLabel::mouseExit (const juce::MouseEvent&)
{
    overArrow = false;
    repaint();
}

// The event is passed on in the row's coordinates. The label starts at x 12, so a press on it
// can't land in the 8 pixel strip and open the category picker; it arms a drag or opens the
// context menu.
void BeatsDrumTrackControl::BeatsNameLabel::mouseDown (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseDown (e.getEventRelativeTo (parent));
}

void BeatsDrumTrackControl::BeatsNameLabel::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseDrag (e.getEventRelativeTo (parent));
}

void BeatsDrumTrackControl::BeatsNameLabel::mouseUp (const juce::MouseEvent& e)
{
    juce::Label::mouseUp (e);
    // The row hears of the release before any click is handled, so its drag state is already
    // cleared when onClick or onArrow runs.
    if (auto* parent = getParentComponent())
        parent->mouseUp (e.getEventRelativeTo (parent));
    // A release more than 5 pixels from the press counts as a drag, the same distance at which the
    // row starts one, so moving a row by its name doesn't also audition the drum.
    if (e.mods.isRightButtonDown() || e.mods.isPopupMenu() || e.getDistanceFromDragStart() > 5)
        return;
    if (hitsArrow (e.getPosition()))
    {
        if (onArrow)
            onArrow();
    }
    else if (onClick)
        onClick();
}

//==============================================================================
BeatsDrumTrackControl::BeatsDrumTrackControl (int rowIndex) : row (rowIndex)
{
    const auto& theme = ThemePalette::instance();
    nameLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setFont (11.0f);
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.9f));
    nameLabel.onClick = [this]
    {
        if (onAudition)
            onAudition (row);
    };
    nameLabel.onArrow = [this] { showOutputRoutingMenu(); };
    addAndMakeVisible (nameLabel);

    noteButton.setTooltip ("Assign MIDI note");
    noteButton.setButtonText (beatsNoteText (midiNote));
    // The looks are shared instances that the buttons only point to; the destructor takes them off
    // again.
    noteButton.setLookAndFeel (&BeatsCompactButtonLF::instance());
    noteButton.onClick = [this] { showNoteSelector(); };
    addAndMakeVisible (noteButton);

    setUpKnob (volumeKnob, 0.0, 1.0, 0.8, theme.accent.primary);
    // With its saturation at zero the colour becomes the grey 0xffcccccc, which sets the pan arc
    // apart from the coloured ones.
    setUpKnob (panKnob, -1.0, 1.0, 0.0, juce::Colour (0xff33cc99).withSaturation (0.0f));
    setUpKnob (pitchKnob, -24.0, 24.0, 0.0, theme.knob.pitchArc);
    for (auto* knob : {&pitchKnob, &volumeKnob, &panKnob})
        addAndMakeVisible (*knob);

    const auto& buttons = theme.app.trackButtons;
    const auto colours = [&] (juce::TextButton& b, juce::Colour on, juce::Colour onText, const char* tip)
    {
        // The buttons flip their own toggle state on a click, and the look chooses between the on
        // and off colours set here by that state.
        b.setClickingTogglesState (true);
        b.setLookAndFeel (&MuteSoloMixerButtonLF::instance());
        b.setColour (juce::TextButton::buttonColourId, buttons.muteSoloOff);
        b.setColour (juce::TextButton::textColourOffId, buttons.muteSoloOffText);
        b.setColour (juce::TextButton::buttonOnColourId, on);
        b.setColour (juce::TextButton::textColourOnId, onText);
        b.setTooltip (tip);
        addAndMakeVisible (b);
    };
    colours (muteButton, buttons.muteOn, buttons.muteOnText, "Mute this drum row.");
    colours (soloButton, buttons.soloOn, buttons.soloOnText, "Solo this drum row, silencing the others.");
}

BeatsDrumTrackControl::~BeatsDrumTrackControl()
{
    // Detaches the shared looks while the buttons still exist, so that none of them is left
    // pointing to one.
    noteButton.setLookAndFeel (nullptr);
    muteButton.setLookAndFeel (nullptr);
    soloButton.setLookAndFeel (nullptr);
}

void BeatsDrumTrackControl::setHighlighted (bool on)
{
    if (on != highlighted)
    {
        highlighted = on;
        repaint();
    }
}

void BeatsDrumTrackControl::setSampleMissing (bool missing)
{
    sampleMissing = missing;
    repaint();
}

void BeatsDrumTrackControl::setColourScheme (int scheme)
{
    colourScheme = scheme;
    repaint();
}

void BeatsDrumTrackControl::setCategory (const juce::String& text)
{
    category = text;
    repaint();
}

void BeatsDrumTrackControl::setMidiNote (int note)
{
    // A note outside 0 to 127 is kept as -1, so 128 and -5 both end up as no note. The button's
    // text is made from the checked value.
    midiNote = note >= 0 && note <= 127 ? note : -1;
    noteButton.setButtonText (beatsNoteText (midiNote));
}

juce::Colour BeatsDrumTrackControl::stripColour() const
{
    // Worked out on each call from scheme, row and category, which is why the setters for those
    // need only a repaint.
    return BeatsRowPalette::rowColour (colourScheme, row, category);
}

juce::Rectangle<int> BeatsDrumTrackControl::namePlateArea() const
{
    const auto b = nameLabel.getBounds();
    // The plate is drawn by the row behind the label, 1 pixel in at the sides and 4 at the top and
    // bottom.
    return {b.getX() + 1, b.getY() + 4, std::max (b.getWidth() - 2, 0), std::max (b.getHeight() - 8, 0)};
}

void BeatsDrumTrackControl::resized()
{
    const int h = std::max (getHeight() - 4, 0);
    // a is the width still to be shared out. The left group takes its part first, then the right
    // group from the outer edge inwards, and each part is limited to what is left. All of it fits
    // from a width of 256: 14 for margins, 114 on the left and 128 on the right.
    int a = std::max (std::max (getWidth() - 4, 0) - 10, 0);
    int x = 12;
    const int labelWidth = std::min (68, a);
    nameLabel.setBounds (x, 2, labelWidth, h);
    a -= labelWidth;
    x += labelWidth;
    const int n = std::min (36, a);
    noteButton.setBounds (x + 1, 5, std::max (n - 2, 0), std::max (h - 6, 0));
    a -= n;
    x += n;
    a -= std::min (10, a);
    x += 10;
    // The end of the free width, 2 pixels inside the row when there is room: at a width of 260, x
    // is 126 and a is 132, which gives 258.
    int right = x + a;
    const int top = 3, height = std::max (h - 2, 0);
    // Takes a slice off the right end. An inset control gives up 1 pixel on each side of its
    // slice, which keeps solo and mute from touching.
    const auto fromRight = [&] (juce::Component& c, int want, bool inset)
    {
        const int w = std::min (want, a);
        right -= w;
        a -= w;
        c.setBounds (inset ? right + 1 : right, top, inset ? std::max (w - 2, 0) : w, height);
    };
    fromRight (soloButton, 24, true);
    fromRight (muteButton, 24, true);
    const int gap = std::min (2, a);
    right -= gap;
    a -= gap;
    fromRight (panKnob, 26, false);
    fromRight (volumeKnob, 26, false);
    // The pitch knob is placed last, so it is the first to shrink when the row gets too narrow.
    fromRight (pitchKnob, 26, false);
}

void BeatsDrumTrackControl::paint (juce::Graphics& g)
{
    const auto strip = stripColour();
    g.setColour (strip);
    g.fillRect (0, 0, 8, getHeight());
    g.setColour (juce::Colour (highlighted ? 0xff2e2e2e : 0xff222222));
    g.fillRect (8, 0, getWidth() - 8, getHeight());

    auto plate = sampleMissing ? juce::Colour (highlighted ? 0xffaa3333 : 0xff882222)
                               : juce::Colour (highlighted ? 0xff363636 : 0xff2a2a2a);
    // A lastHitTime of 0 means no hit yet. Any other value must come from the same millisecond
    // counter that is read here.
    if (lastHitTime > 0.0)
    {
        const auto t = juce::jlimit (0.0, 1.0, (juce::Time::getMillisecondCounterHiRes() - lastHitTime) / flashMs);
        // The glow starts at 55 percent of the brightened strip colour, is at 27.5 percent after
        // 90 ms and is gone after 180. It is worked out from the clock at each paint, and paint
        // asks for no further one, so the fade advances only as the row is repainted.
        plate = plate.interpolatedWith (strip.brighter (0.8f), (float)((1.0 - t) * 0.55));
    }
    g.setColour (plate);
    g.fillRoundedRectangle (namePlateArea().toFloat(), 4.0f);
    g.setColour (juce::Colour (0xff333333));
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float)getWidth());
}

void BeatsDrumTrackControl::mouseDown (const juce::MouseEvent& e)
{
    // The menu test comes first, so a right click on the strip opens the context menu and not the
    // category picker. Neither of the two arms a drag.
    if (e.mods.isRightButtonDown() || e.mods.isPopupMenu())
    {
        showContextMenu();
        return;
    }
    if (e.x < 8)
    {
        showCategoryPicker();
        return;
    }
    downPosition = e.getPosition();
    dragArmed = true;
}

void BeatsDrumTrackControl::mouseDrag (const juce::MouseEvent& e)
{
    // Small movements within a click are ignored. Disarming here makes onDragStart fire once per
    // gesture, and the event that starts the drag goes on to report the first move too.
    if (dragArmed && e.getPosition().getDistanceFrom (downPosition) > 5)
    {
        dragArmed = false;
        dragging = true;
        if (onDragStart)
            onDragStart (row);
    }
    if (dragging && onDragMove)
        onDragMove (getY() + e.y);
}

void BeatsDrumTrackControl::mouseUp (const juce::MouseEvent&)
{
    // onDragEnd follows every release, even a plain click or one that opened a menu, so its
    // receiver has to cope with an end that had no start.
    dragArmed = dragging = false;
    if (onDragEnd)
        onDragEnd();
}

void BeatsDrumTrackControl::mouseEnter (const juce::MouseEvent&)
{
    if (onHover)
        onHover (row);
}

void BeatsDrumTrackControl::mouseExit (const juce::MouseEvent&)
{
    // Row -1 stands for no row under the mouse.
    if (onHover)
        onHover (-1);
}

//==============================================================================
namespace
{
// label is what the menu shows; text is what is stored as the category and passed to
// onCategoryChanged.
struct CategoryItem
{
    const char* label;
    const char* text;
};
constexpr CategoryItem categoryItems[] = {{"Kick", "kick"},     {"Snare", "snare"}, {"Hi-hat", "hihat"},
                                          {"Tom", "tom"},       {"Cymbal", "cymbal"}, {"Clap", "clap"},
                                          {"Percussion", "percussion"}, {"Default", ""}};

// Menu results arrive after the menu closed; a row rebuilt meanwhile is gone.
template <typename Fn> std::function<void (int)> whileAlive (BeatsDrumTrackControl* control, Fn fn)
{
    // The pointer turns null when the row is deleted, and the result is then dropped. Id 0 is what
    // a menu returns when it is dismissed without a choice.
    return [safe = juce::Component::SafePointer<BeatsDrumTrackControl> (control), fn] (int id)
    {
        if (safe != nullptr && id != 0)
            fn (*safe, id);
    };
}
} // namespace

void BeatsDrumTrackControl::setOutputChoices (std::vector<BeatsOutputChoice> buses, std::vector<BeatsOutputChoice> outputs)
{
    // The output menu numbers its items by their position in these two lists, and
    // handleOutputResult looks the ids up in them again.
    busChoices = std::move (buses);
    interfaceChoices = std::move (outputs);
}

void BeatsDrumTrackControl::setOutputTargets (std::vector<juce::int64> targets)
{
    // Keeps the first of each repeated id in the given order, and an empty list becomes -1, the
    // default output. So {3, 3, 5} is stored as {3, 5}, and outputTargets holds at least one entry
    // afterwards.
    std::vector<juce::int64> unique;
    for (const auto id : targets)
        if (std::find (unique.begin(), unique.end(), id) == unique.end())
            unique.push_back (id);
    if (unique.empty())
        unique.push_back (-1);
    outputTargets = std::move (unique);
}

void BeatsDrumTrackControl::toggleOutputTarget (juce::int64 id)
{
    // Targets add up, and the default is one like the others: from {-1}, choosing 7 gives {-1, 7},
    // then choosing -1 leaves {7}. Choosing 7 once more empties the list, which setOutputTargets
    // turns back into {-1}. The callback therefore passes the stored list and not the one edited
    // here.
    auto next = outputTargets;
    if (const auto found = std::find (next.begin(), next.end(), id); found != next.end())
        next.erase (found);
    else
        next.push_back (id);
    setOutputTargets (std::move (next));
    if (onOutputTargetsChanged)
        onOutputTargetsChanged (row, outputTargets);
}

juce::PopupMenu BeatsDrumTrackControl::buildContextMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Replace sample...");
    menu.addItem (2, "Delete instrument");
    return menu;
}

void BeatsDrumTrackControl::handleContextMenuResult (int id)
{
    // The callbacks are the last thing done, so nothing here touches the row after a handler that
    // may have removed it.
    if (id == 1 && onReplaceSample)
        onReplaceSample (row);
    else if (id == 2 && onDelete)
        onDelete (row);
}

void BeatsDrumTrackControl::showContextMenu()
{
    buildContextMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                      whileAlive (this, [] (BeatsDrumTrackControl& c, int id) { c.handleContextMenuResult (id); }));
}

juce::PopupMenu BeatsDrumTrackControl::buildCategoryMenu() const
{
    juce::PopupMenu menu;
    for (int i = 0; i < (int)std::size (categoryItems); ++i)
        menu.addItem (i + 1, categoryItems[i].label, true, category == categoryItems[i].text);
    return menu;
}

void BeatsDrumTrackControl::handleCategoryResult (int id)
{
    if (id < 1 || id > (int)std::size (categoryItems))
        return;
    setCategory (categoryItems[id - 1].text);
    repaint();
    if (onCategoryChanged)
        onCategoryChanged (row, category);
}

void BeatsDrumTrackControl::showCategoryPicker()
{
    // The menu opens beside the 8 pixel strip that was clicked; targeting the whole row would
    // place it by the row's edges.
    const auto strip = localAreaToGlobal (juce::Rectangle<int> (0, 0, 8, getHeight()));
    buildCategoryMenu().showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (strip),
                                       whileAlive (this, [] (BeatsDrumTrackControl& c, int id) { c.handleCategoryResult (id); }));
}

juce::PopupMenu BeatsDrumTrackControl::buildOutputMenu() const
{
    const auto has = [this] (juce::int64 id)
    { return std::find (outputTargets.begin(), outputTargets.end(), id) != outputTargets.end(); };
    juce::PopupMenu menu;
    // Target -1 is the default output and 0 the master. Buses are numbered from 200 and interfaces
    // from 400, so the second interface is 401, and the ranges stay apart for up to 200 buses.
    // handleOutputResult reads the same numbers.
    menu.addItem (100, "Default", true, has (-1));
    menu.addItem (101, "Master", true, has (0));
    auto section = [&] (const char* title, const std::vector<BeatsOutputChoice>& choices, int firstId)
    {
        if (choices.empty())
            return;
        menu.addSeparator();
        menu.addSectionHeader (title);
        for (int i = 0; i < (int)choices.size(); ++i)
            menu.addItem (firstId + i, choices[(size_t)i].name, true, has (choices[(size_t)i].id));
    };
    section ("Send to Bus Track", busChoices, 200);
    section ("Send to Audio Interface", interfaceChoices, 400);
    return menu;
}

void BeatsDrumTrackControl::handleOutputResult (int id)
{
    if (id == 100)
        toggleOutputTarget (-1);
    else if (id == 101)
        toggleOutputTarget (0);
    else if (id >= 200 && id < 200 + (int)busChoices.size())
        toggleOutputTarget (busChoices[(size_t)(id - 200)].id);
    else if (id >= 400 && id < 400 + (int)interfaceChoices.size())
        toggleOutputTarget (interfaceChoices[(size_t)(id - 400)].id);
}

void BeatsDrumTrackControl::showOutputRoutingMenu()
{
    buildOutputMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&nameLabel),
                                     whileAlive (this, [] (BeatsDrumTrackControl& c, int id) { c.handleOutputResult (id); }));
}

void BeatsDrumTrackControl::showNoteSelector()
{
    NoteSelector::Options options;
    options.deviceManager = deviceManager;
    // Notes are polled only if the engine is alive when the picker opens. The lambda holds the
    // shared flag and tests it again at each poll, because the engine may go away while the picker
    // is still open.
    if (engine != nullptr && engineAlive != nullptr && *engineAlive)
        options.pollNotes = [kit = engine, alive = engineAlive] (const NoteSelector::NoteSink& sink)
        {
            if (*alive)
                kit->drainMidiEvents (sink);
        };
    if (getUsedNotes)
        options.markedNotes = getUsedNotes (row);
    // The picker can outlive the row too, so a chosen note goes through a safe pointer and is
    // dropped if the row is gone.
    auto picker = std::make_unique<NoteSelector> (midiNote,
                                                  [safe = juce::Component::SafePointer<BeatsDrumTrackControl> (this)] (int note)
                                                  {
                                                      if (safe != nullptr)
                                                          safe->commitNote (note);
                                                  },
                                                  std::move (options));
    // The call-out box takes ownership of the picker and this returns at once. With no parent
    // given it opens on the desktop, which is why the button's area is in screen coordinates.
    juce::CallOutBox::launchAsynchronously (std::move (picker), noteButton.getScreenBounds(), nullptr);
}

void BeatsDrumTrackControl::setEngine (KitBeatsEngine* kit, std::shared_ptr<bool> alive) noexcept
{
    // The engine isn't owned. The flag tells whether the pointer may still be used, so the
    // engine's owner has to set it to false before the engine goes.
    engine = kit;
    engineAlive = std::move (alive);
}

void BeatsDrumTrackControl::commitNote (int note)
{
    // setMidiNote only updates the row; the report to the outside is made here, so a note set by
    // the owner doesn't come back as a change.
    setMidiNote (note);
    if (onNoteChanged)
        onNoteChanged (row, note);
}

// Finds a part of the row by name. The rectangles are all in the row's coordinates, also where the
// component returned is a child control, and an unknown name gives an empty Part.
BeatsDrumTrackControl::Part BeatsDrumTrackControl::partBounds (const juce::String& name)
{
    const auto label = nameLabel.getBounds();
    // Leaves out the arrow and the 2 pixel gap before it, so a click inside this area auditions
    // the drum and doesn't open the output menu.
    if (name == "name")
        return {this, label.withTrimmedRight (std::min (label.getWidth(), arrowZone + 2))};
    if (name == "arrow")
    {
        const int z = std::min (label.getWidth(), arrowZone);
        if (label.getHeight() - 4 < 0)
            return {};
        return {this, {label.getRight() - z, label.getY() + 2, z, label.getHeight() - 4}};
    }
    if (name == "color")
        return {this, {0, 0, 8, BeatsGridGeometry::rowHeight}};
    const std::pair<const char*, juce::Component*> parts[] = {
        {"note", &noteButton}, {"pitch", &pitchKnob}, {"vol", &volumeKnob},
        {"pan", &panKnob},     {"mute", &muteButton}, {"solo", &soloButton}};
    for (const auto& [n, c] : parts)
        if (name == n && c->isVisible() && !c->getBounds().isEmpty())
            return {c, c->getBounds()};
    return {};
}
