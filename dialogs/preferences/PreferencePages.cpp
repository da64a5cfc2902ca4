// The preferences window's page builder: the index of pages and the rows of
// each, bound to the window's values and forwarders.

#include "dialogs/preferences/PreferencesDialog.h"

#include "Common/FollowPlayheadMode.h"
#include "Common/InterfaceLanguages.h"
#include "Common/PianoRollInteractionPresets.h"
#include "Common/StopPlayheadMode.h"
#include "theme/ThemePalette.h"
#include "theme/Typography.h"
#include "widgets/KeyboardShortcutsEditor.h"
#include "widgets/ThemedDialog.h"

using namespace Virodad::PreferenceRows;

namespace
{
// Each element becomes a juce::var of its own type, so vars ({16, 24, 32}) holds integers and vars
// ({"C3", "C4"}) holds strings. The choice rows need that, because the bound setting is compared
// with these entries and has to be of a matching kind.
juce::Array<juce::var> vars (std::initializer_list<juce::var> list)
{
    return juce::Array<juce::var> (list);
}

// The lookup runs at the moment a page is built, so the labels come out in the language active
// then. The literals reach TRANS through a variable, so a text search for TRANS followed by one of
// these strings will not find them.
juce::StringArray translated (std::initializer_list<const char*> texts)
{
    juce::StringArray out;
    for (const auto* t : texts)
        out.add (TRANS (t));
    return out;
}

// The position in this table is the integer stored in settings.playheadClickSeekMode: 0 is "Off",
// 1 is "EmptySpaceOnly" and 2 is "Anywhere". Reordering the entries would change the meaning of
// settings that are already saved. The click row passes the length, 3, by hand, so a new entry
// needs that count raised too.
const char* const clickSeekTexts[]{"Off", "EmptySpaceOnly", "Anywhere"};

// Turns a stored integer into the text key a choice row is bound to. Any value outside 0 to count
// - 1 gives the fallback and does not touch the table.
juce::String textOf (const char* const* texts, int count, int value, const char* fallback)
{
    // With a count of 3, value 1 gives texts[1], while -1 and 3 both give the fallback. The range
    // check must come first, because it is what keeps the index inside the array.
    return value >= 0 && value < count ? texts[value] : fallback;
}
} // namespace

// Loads a setting into a Value and makes the dialog its listener. juce::Value reports changes
// asynchronously, so the assignment below can still reach the dialog as a change after the page is
// built, although the listener is added last. The echo entry records what that change will carry,
// so it can be told apart from an edit by the user.
void PreferencesDialog::bind (juce::Value& value, const juce::var& current)
{
    // An echo is noted only when the assignment is going to alter the value. Noting one for an
    // equal value would leave an entry with no notification to match it, and a later real edit
    // back to that same value could be mistaken for it.
    if (value.getValue() != current)
        buildEchoes[&value.getValueSource()] = current;
    // This has to follow the comparison above, which needs the old value still in place.
    value = current;
    // Pages are rebuilt repeatedly with the same Value members. A JUCE listener list ignores a
    // listener it already holds, so binding again does not lead to double notifications.
    value.addListener (this);
}

// All rows pass through here, apart from notes, which addNote appends itself. The list holds plain
// pointers, and ownership goes to the panel only when buildPropertiesFor hands the whole list
// over.
void PreferencesDialog::addRow (Rows& rows, juce::PropertyComponent* row, const juce::String& help)
{
    rows.add (row);
    // An empty help string leaves the row's tooltip untouched instead of setting a blank one. The
    // colour and remote rows rely on this by passing {}.
    if (help.isNotEmpty())
        rows.getLast()->setTooltip (help);
}

// Choices and values are parallel lists: the label at index i stands for the value at index i, so
// they must have the same length and order. The current value should be one of the values, or the
// row has no entry to show as selected.
void PreferencesDialog::addChoice (Rows& rows, juce::Value& value, const juce::var& current, const juce::String& label,
                                   const juce::StringArray& choices, const juce::Array<juce::var>& values,
                                   const juce::String& help)
{
    // Binding comes before the row is created, so the component is built on a Value that already
    // holds the current setting. No callback is passed to the row: an edit comes back to the
    // dialog through the listener that bind installs.
    bind (value, current);
    addRow (rows, new ThemedChoicePropertyComponent (value, label, choices, values), help);
}

// Works like addChoice for an on/off setting. The label names the row and the button text stands
// beside the toggle. Edits return through the Value listener here too, which is why these rows
// have no code that writes to settings.
void PreferencesDialog::addBoolean (Rows& rows, juce::Value& value, bool current, const juce::String& label,
                                    const juce::String& button, const juce::String& help)
{
    bind (value, current);
    addRow (rows, new ThemedBooleanPropertyComponent (value, label, button), help);
}

// The height passed in is a minimum. The text is measured at the row's width and the larger figure
// wins, so a longer translation gets a taller row: with noteHeight 52 and a measured need of 70,
// the note is 70 high.
void PreferencesDialog::addNote (Rows& rows, const juce::String& text, int noteHeight,
                                 std::function<juce::String()> provider)
{
    // A note never clips its text: at the panel's width (less its scroll bar) it gets what it needs.
    const int rowWidth = panel.getWidth() > 0 ? panel.getWidth() - 12 : PreferencesDialog::width - 232;
    // The provider, when there is one, supplies the text to measure, so the height fits what it
    // returns at build time. Text that grows later does not resize the row. The measuring must
    // stay ahead of the next statement, which moves the provider away.
    const int needed = PreferencesNotePropertyComponent::neededHeight (provider ? provider() : text, rowWidth);
    rows.add (new PreferencesNotePropertyComponent (text, juce::jmax (noteHeight, needed), std::move (provider)));
}

// Returns the colours of the chosen track and mixer theme, or an empty list when no provider is
// installed. The theme name is read on each call, so the colour rows that use this as a callback
// follow a theme change without being rebuilt.
std::vector<juce::Colour> PreferencesDialog::themeColours() const
{
    return settings.themeColoursProvider ? settings.themeColoursProvider (settings.trackMixerColorTheme)
                                         : std::vector<juce::Colour>{};
}

// Replaces whatever is shown with the page for this id. The old content is cleared first, then the
// shortcuts editor or the property panel is made visible, and finally the rows are built and
// handed over. An unknown id leaves an empty panel and a blank title.
void PreferencesDialog::buildPropertiesFor (const juce::String& pageId)
{
    // Counted ahead of the early returns, so the shortcuts page and unknown ids add to it as well.
    ++pageBuilds;
    // The panel owns its property components, so this deletes the previous rows. Calling this
    // method from inside a row's own callback would therefore destroy the row while its code is
    // still running; the row callbacks below ask for a refresh through
    // refreshSelectedPropertiesAsync instead.
    panel.clear();
    shownRows.clear();
    title.setText ({}, juce::dontSendNotification);
    // The shortcuts page is a separate component and not a list of rows, so it takes the place of
    // both panel and title. Without an editor the id falls through to the title lookup, finds no
    // entry there, and ends as an empty page.
    const bool shortcuts = pageId == "keyboardShortcuts" && shortcutsEditor != nullptr;
    if (shortcutsEditor != nullptr)
        shortcutsEditor->setVisible (shortcuts);
    panel.setVisible (!shortcuts);
    title.setVisible (!shortcuts);
    if (shortcuts)
        return;

    // This table decides which ids can be built: an id missing here returns before any builder
    // runs. A new page needs an entry here and a branch in one of the four builders. An entry
    // without a branch would show a title above no rows.
    static const std::pair<const char*, const char*> titles[]{
        {"sampleRecording", "Sample recording"},
        {"midiRecording", "MIDI recording"},
        {"audioEngine", "Audio engine"},
        {"theme", "Theme"},
        {"fonts", "Fonts"},
        {"language", "Language"},
        {"noteNaming", "Octave numbering"},
        {"assistantOpenAiApiToken", "Assistant"},
        {"backupInterval", "Backup"},
        {"projectProjectsFolder", "Project"},
        {"browserAutoPreview", "Browser"},
        {"arrangementInteraction", "Arrangement interaction"},
        {"pianoRollInteraction", "Piano roll interaction"},
        {"pianoRollDisplay", "Piano roll display"},
        {"display", "Display scaling"},
        {"focusDimming", "Focus dimming"},
        {"titleBar", "Title bar"},
        {"knobs", "Knobs"},
        {"pluginWindows", "Plugin windows"},
        {"keyboardPiano", "Keyboard piano"},
        {"remoteBrowserUi", "Remote"},
        {"updateSettings", "Updates"}};
    const char* pageTitle = nullptr;
    // The ids are compared as text, and pageTitle ends up pointing at a string literal in the
    // static table, so it stays valid after the loop. It is still untranslated here; TRANS is
    // applied when the title is set, so a language change shows up on the next build.
    for (const auto& [id, text] : titles)
        if (pageId == id)
            pageTitle = text;
    if (pageTitle == nullptr)
        return;

    Rows rows;
    // Each builder compares the id with its own pages and adds nothing for the others, so all four
    // can be called in turn. No id is handled by two of them; if one were, the rows of both would
    // appear on the same page.
    buildAudioPage (pageId, rows);
    buildAppearancePage (pageId, rows);
    buildEditingPage (pageId, rows);
    buildRemotePage (pageId, rows);
    for (auto* r : rows)
        shownRows.emplace_back (r);
    title.setText (TRANS (pageTitle), juce::dontSendNotification);
    // Ownership of the rows passes to the panel here, and the next panel.clear() deletes them. The
    // 0 asks for no extra padding between rows.
    panel.addProperties (rows, 0);
}

void PreferencesDialog::buildAudioPage (const juce::String& id, Rows& rows)
{
    if (id == "sampleRecording")
    {
        // The values are the bit counts themselves and not list positions, so the setting holds 24
        // when the second entry is picked.
        addChoice (rows, recordingBitDepthValue, settings.recordingBitDepth, TRANS ("Bit depth"),
                   translated ({"16-bit", "24-bit", "32-bit (float)"}), vars ({16, 24, 32}),
                   TRANS ("Resolution used when recording audio. 24-bit is the usual choice."));
        auto note = TRANS ("Recordings are captured at the audio device's sample rate, which is set in Audio Settings.");
        // The provider may be unset, and a rate of 0 means there is none to report; in both cases
        // the note keeps just its first sentence. A device at 44100.0 adds a second line ending in
        // "44100 Hz". The rate is read once, when the page is built, so a later device change
        // shows up only on a rebuild.
        if (const double rate = settings.deviceSampleRateProvider ? settings.deviceSampleRateProvider() : 0.0; rate > 0)
            note << "\n" << TRANS ("Current device rate:") << " " << juce::String (juce::roundToInt (rate)) << " Hz";
        addNote (rows, note, 52);
    }
    else if (id == "midiRecording")
    {
        addRow (rows,
                new MidiRecordOffsetPropertyComponent (settings.midiRecordOffsetMs, 500,
                                                       [this] (int ms)
                                                       {
                                                           // The callback rows follow this pattern: store the
                                                           // value, then tell the application. Storing first
                                                           // means a hook that looks at the settings already
                                                           // finds the new value.
                                                           settings.midiRecordOffsetMs = ms;
                                                           // Hooks are optional. Calling an empty std::function
                                                           // throws std::bad_function_call, so each one is
                                                           // tested before use.
                                                           if (settings.hooks.midiRecordOffsetMs)
                                                               settings.hooks.midiRecordOffsetMs (ms);
                                                           // The repaint covers the whole dialog and comes
                                                           // after the hook, because the latency note further
                                                           // down is text computed from a function and not a
                                                           // fixed string.
                                                           repaint();
                                                       }),
                TRANS ("New recordings only. Positive moves notes earlier; negative moves them later, on top of the "
                       "automatic output-latency correction. Existing clips are unchanged."));
        // The fixed text is empty, so the provider supplies all of this note, and addNote measures
        // the summary as it stands now. The lambda captures the dialog and keeps no copy of the
        // summary text.
        addNote (rows, {}, 72, [this] { return latencySummaryText(); });
        addNote (rows,
                 TRANS ("A live take is placed where you HEARD it, not where the engine had already rendered to. Notes "
                        "played from the typing keyboard, and notes another track's MIDI Router sends, are already on "
                        "the timeline and are never shifted."),
                 64);
    }
    else if (id == "audioEngine")
    {
        // Labels and values grow side by side. Auto is stored as -1 and Off as 0, and the loop
        // then adds 1 to 32, so worker count n sits at index n + 1: the label "4" is at index 5
        // and stores 4.
        juce::StringArray choices{TRANS ("Auto"), TRANS ("Off")};
        juce::Array<juce::var> values{-1, 0};
        for (int n = 1; n <= 32; ++n)
        {
            choices.add (juce::String (n));
            values.add (n);
        }
        addChoice (rows, audioWorkerCountPreferenceValue, settings.audioWorkerCountPreference, TRANS ("Audio workers"),
                   choices, values,
                   TRANS ("How many CPU cores share the audio work. More can carry a heavier project, but leave some "
                          "for the rest of the system."));
    }
}

// One function serves six accent colours. The member pointers say which field of settings to write
// and which hook to call, so a colour and its hook must be passed as a matching pair. The slot
// number goes only to the shared preview hook, which has no other way to know which colour is
// being tried out.
void PreferencesDialog::addThemeAccentColourRow (Rows& rows, const juce::String& label,
                                                 juce::Colour Virodad::PreferenceSettings::*colour,
                                                 std::function<void (const juce::Colour&)> Virodad::PreferenceHooks::*hook,
                                                 int slot)
{
    addRow (rows,
            new ThemeAccentColorPropertyComponent (
                label, settings.*colour,
                [this, colour, hook] (juce::Colour c)
                {
                    // Reached when a colour is committed. It writes the field and calls the hook
                    // belonging to this one colour.
                    settings.*colour = c;
                    if (settings.hooks.*hook)
                        (settings.hooks.*hook) (c);
                    // The playhead can be set to follow one of the accent colours, so its row is
                    // refreshed after a change here. The pointer is read through the dialog when
                    // the callback runs and is not captured, because the first three accent rows
                    // are created before the playhead row exists.
                    if (playheadRow != nullptr)
                        playheadRow->refresh();
                },
                [this, colour, slot] (juce::Colour c)
                {
                    // A preview also writes to settings, so the field holds the colour being tried
                    // even before it is committed. Differences from the commit path are the shared
                    // preview hook and the slot that goes with it.
                    settings.*colour = c;
                    if (settings.hooks.themeAccentColorPreview)
                        settings.hooks.themeAccentColorPreview (slot, c);
                    if (playheadRow != nullptr)
                        playheadRow->refresh();
                },
                [this] { return themeColours(); }),
            {});
}

void PreferencesDialog::buildAppearancePage (const juce::String& id, Rows& rows)
{
    // The short name is for building the page. The callbacks outlive this call, so they capture
    // the dialog and go through its settings member instead.
    auto& s = settings;
    using S = Virodad::PreferenceSettings;
    using H = Virodad::PreferenceHooks;
    if (id == "theme")
    {
        // Unlike its neighbours, this row is given the theme watcher and no setting or callback,
        // so nothing in this builder stores the application theme.
        addRow (rows, new ThemePropertyComponent (themeWatcher), TRANS ("The colour theme the whole application uses."));
        addRow (rows,
                new ClipContentColorPropertyComponent (s.clipContentColor,
                                                       [this] (const juce::String& v)
                                                       {
                                                           settings.clipContentColor = v;
                                                           if (settings.hooks.clipContentColor)
                                                               settings.hooks.clipContentColor (v);
                                                       }),
                TRANS ("How clips are coloured in the arrangement - by their track, or by what they contain."));
        addRow (rows,
                new SidebarColorModePropertyComponent (s.sidebarColorMode,
                                                       [this] (const juce::String& v)
                                                       {
                                                           // Whatever the row reports is reduced to one of two
                                                           // exact spellings: "GLOBAL" is stored as "Global",
                                                           // and any text that is not some casing of "global"
                                                           // becomes "Individual". The hook then receives the
                                                           // stored spelling and not the raw one.
                                                           settings.sidebarColorMode =
                                                               v.equalsIgnoreCase ("global") ? "Global" : "Individual";
                                                           if (settings.hooks.sidebarColorMode)
                                                               settings.hooks.sidebarColorMode (settings.sidebarColorMode);
                                                           // The global colour row further down exists in one
                                                           // of the two modes only, so changing the mode means
                                                           // building the page again. It goes through the
                                                           // asynchronous refresh because a direct rebuild
                                                           // would delete this row during its own callback.
                                                           refreshSelectedPropertiesAsync ("theme");
                                                       }),
                TRANS ("How the rack sidebar is coloured."));
        // Decided once per build, from the mode stored at that time. The row stores the colour on
        // both preview and commit, like the accent rows, but has its own preview hook in place of
        // a slot number, and the one colour it offers is the theme palette's sidebar default.
        if (s.sidebarColorMode.equalsIgnoreCase ("global"))
            addRow (rows,
                    new ThemeAccentColorPropertyComponent (
                        TRANS ("Rack Sidebar color (Global)"), s.rackSidebarGlobalColor,
                        [this] (juce::Colour c)
                        {
                            settings.rackSidebarGlobalColor = c;
                            if (settings.hooks.rackSidebarGlobalColor)
                                settings.hooks.rackSidebarGlobalColor (c);
                        },
                        [this] (juce::Colour c)
                        {
                            settings.rackSidebarGlobalColor = c;
                            if (settings.hooks.rackSidebarGlobalColorPreview)
                                settings.hooks.rackSidebarGlobalColorPreview (c);
                        },
                        [] { return std::vector<juce::Colour>{ThemePalette::instance().rackSidebarDefault}; }),
                    {});
        addRow (rows,
                new TrackMixerColorThemePropertyComponent (
                    s.trackMixerColorTheme,
                    [this] (const juce::String& v)
                    {
                        // The name must be stored here because themeColours() and the gradient
                        // preview below both look up their colours by it. The row's second
                        // callback is separate: it takes the theme's colours over into the accents
                        // through adoptAccentsFromTheme.
                        settings.trackMixerColorTheme = v;
                        if (settings.hooks.trackMixerColorTheme)
                            settings.hooks.trackMixerColorTheme (v);
                    },
                    [this] (const juce::String& v) { adoptAccentsFromTheme (v); }),
                TRANS ("The palette new tracks and mixer strips take their colours from."));
        // This row changes nothing. It asks for the theme name and then for that theme's colours
        // through two functions, so it can follow the chooser above without a rebuild. Without a
        // colour provider it gets an empty list.
        addRow (rows,
                new ThemeGradientPreviewPropertyComponent (
                    [this] { return settings.trackMixerColorTheme; },
                    [this] (const juce::String& name)
                    {
                        return settings.themeColoursProvider ? settings.themeColoursProvider (name)
                                                             : std::vector<juce::Colour>{};
                    }),
                TRANS ("A preview of the current theme gradient - nothing to set here."));
        addBoolean (rows, useProjectAbsoluteColorsValue, s.useProjectAbsoluteColors,
                    TRANS ("Use project's saved track colors"), TRANS ("On (off = map to current theme)"),
                    TRANS ("Keep the exact track colours saved in a project, instead of remapping them onto the current "
                           "theme."));
        addBoolean (rows, colorTrackHeadersValue, s.colorTrackHeaders, TRANS ("Color track headers"),
                    TRANS ("On (off = grayscale, like Master)"),
                    TRANS ("Tint each track header's background with the track's colour. Off leaves every header the "
                           "neutral grey the Master row uses; the colour bar down the left edge keeps its colour either "
                           "way."));
        addBoolean (rows, showBackgroundLogoValue, s.showBackgroundLogo, TRANS ("Show background logo"),
                    TRANS ("On (off = plain background)"),
                    TRANS ("Fade the Virodad logo into the middle of the arrangement, behind the tracks. Its colour and "
                           "strength come from the theme."));
        addRow (rows,
                new TrackLaneTintPropertyComponent (s.trackLaneTintStrength,
                                                    [this] (int percent)
                                                    {
                                                        // The percentage is limited to 0 to 100 before it is
                                                        // stored, so 130 becomes 100 and -5 becomes 0. The
                                                        // hook is given the limited value from settings and
                                                        // not the row's raw number.
                                                        settings.trackLaneTintStrength = juce::jlimit (0, 100, percent);
                                                        if (settings.hooks.trackLaneTintStrength)
                                                            settings.hooks.trackLaneTintStrength (
                                                                settings.trackLaneTintStrength);
                                                    }),
                TRANS ("How strongly each track lane is tinted with its own colour."));
        // The last argument is the slot reported to the preview hook. Slots run from 0 to 5 over
        // the six calls on this page, and the playhead row sits between 2 and 3 without using one.
        // The number has to stay with its colour if rows are moved, or previews would land on the
        // wrong one.
        addThemeAccentColourRow (rows, TRANS ("Primary Color"), &S::themePrimaryColor, &H::themePrimaryColor, 0);
        addThemeAccentColourRow (rows, TRANS ("Secondary Color"), &S::themeSecondaryColor, &H::themeSecondaryColor, 1);
        addThemeAccentColourRow (rows, TRANS ("Tertiary Color"), &S::themeTertiaryColor, &H::themeTertiaryColor, 2);
        // Kept in a typed local because the dialog needs this row again after it has gone into the
        // list: the accent rows refresh it through playheadRow. Source and custom colour are
        // passed together in both callbacks, since the source decides whether the custom colour
        // applies.
        auto* playhead = new PlayheadColorPropertyComponent (
            s.playheadColorSource, s.playheadCustomColor,
            [this] (int source, juce::Colour c)
            {
                settings.playheadColorSource = source;
                settings.playheadCustomColor = c;
                if (settings.hooks.playheadColor)
                    settings.hooks.playheadColor (source, c);
            },
            [this] (int source, juce::Colour c)
            {
                // This preview does not write to settings, unlike the accent rows. Until the
                // choice is committed, the stored source and colour stay as they were.
                if (settings.hooks.playheadColorPreview)
                    settings.hooks.playheadColorPreview (source, c);
            },
            [this] { return themeColours(); });
        // The accent callbacks above already refer to this member, so it must be set again on each
        // build of the page; the row from the previous build was deleted when the panel was
        // cleared.
        playheadRow = playhead;
        addRow (rows, playhead,
                TRANS ("The colour of the playhead line in the arrangement and the editors: the theme's own, one of the "
                       "accent colours above (it then follows that colour), or any colour you pick."));
        addThemeAccentColourRow (rows, TRANS ("Rack Top Color"), &S::themeRackTopColor, &H::themeRackTopColor, 3);
        addThemeAccentColourRow (rows, TRANS ("Rack Bottom Color"), &S::themeRackBottomColor, &H::themeRackBottomColor, 4);
        addThemeAccentColourRow (rows, TRANS ("Rack Titlebar Color"), &S::themeRackTitlebarColor, &H::themeRackTitlebarColor, 5);
    }
    else if (id == "fonts")
    {
        addRow (rows,
                new TypographyPresetPropertyComponent (
                    TRANS ("Typography"), s.typographyPreset,
                    [this] (const juce::String& v)
                    {
                        // The key is normalised before it is stored, and the hook receives the
                        // stored form, so settings and application hold the same spelling. The
                        // three font rows use three different functions for this step, so they
                        // should not be merged without checking what each accepts.
                        settings.typographyPreset = Virodad::normaliseFontFamilyKey (v);
                        if (settings.hooks.typographyPreset)
                            settings.hooks.typographyPreset (settings.typographyPreset);
                    },
                    [this] { refreshSelectedPropertiesAsync ("fonts"); }, false),
                TRANS ("The typeface used across the interface."));
        addRow (rows,
                new TypographyPresetPropertyComponent (
                    TRANS ("ThemedDialog Combo boxes"), s.themedDialogComboBoxTypographyPreset,
                    [this] (const juce::String& v)
                    {
                        // The dialog class has its own normaliser because this choice takes a
                        // different set of values from the general typeface above. Using the other
                        // function here could change what ends up stored.
                        settings.themedDialogComboBoxTypographyPreset = Virodad::ThemedDialog::normaliseTypographyChoice (v);
                        if (settings.hooks.themedDialogComboBoxTypographyPreset)
                            settings.hooks.themedDialogComboBoxTypographyPreset (
                                settings.themedDialogComboBoxTypographyPreset);
                    },
                    [this] { refreshSelectedPropertiesAsync ("fonts"); }, true),
                TRANS ("The typeface used on dropdown faces, which can differ from the rest of the interface."));
        addRow (rows,
                new PlaybackTimeFontPropertyComponent (TRANS ("Time display"), s.playbackTimeFont,
                                                       [this] (const juce::String& v)
                                                       {
                                                           // The time display resolves its key with another
                                                           // function than the typography row. As above, the
                                                           // hook gets the resolved key and not the text the
                                                           // row handed in.
                                                           settings.playbackTimeFont = Virodad::resolveFontFamilyKey (v);
                                                           if (settings.hooks.playbackTimeFont)
                                                               settings.hooks.playbackTimeFont (settings.playbackTimeFont);
                                                       }),
                TRANS ("The typeface of the transport's time counter. A face too wide for the counter is scaled down to "
                       "fit."));
    }
    else if (id == "language")
    {
        // One list holds the name to show and the other the name to store. Both are filled in the
        // same pass, so their positions match, and s.language has to equal a stored name for the
        // row to show it as selected.
        juce::StringArray shown;
        juce::Array<juce::var> stored;
        for (const auto& language : Virodad::interfaceLanguages())
        {
            shown.add (language.shownName());
            stored.add (juce::String (language.name));
        }
        addChoice (rows, languageValue, s.language, TRANS ("Language"), shown, stored,
                   TRANS ("Interface language. Changing it takes effect immediately."));
    }
    else if (id == "noteNaming")
    {
        // The labels are note names and are not translated. They match the stored strings exactly,
        // so the setting holds "C4" and not a number.
        addChoice (rows, octaveNumberingValue, s.octaveNumbering, TRANS ("Display middle C as"), {"C3", "C4", "C5"},
                   vars ({"C3", "C4", "C5"}),
                   TRANS ("Which octave number middle C is labelled with. Conventions differ between makers."));
    }
    else if (id == "display")
    {
        addRow (rows,
                new UiScalePropertyComponent (s.uiScaleFactor,
                                              [this] (float f)
                                              {
                                                  // The factor is stored and forwarded as the row
                                                  // reports it; no limit is applied at this point, so
                                                  // any range has to come from the row or from the
                                                  // hook's receiver. The focus dimming percentage
                                                  // below is handled the same way.
                                                  settings.uiScaleFactor = f;
                                                  if (settings.hooks.uiScaleFactor)
                                                      settings.hooks.uiScaleFactor (f);
                                              }),
                TRANS ("Scales the whole interface. Raise it on a high-resolution display if things look too small."));
    }
    else if (id == "focusDimming")
    {
        addRow (rows,
                new FocusDimPropertyComponent (s.focusDimPercent,
                                               [this] (int p)
                                               {
                                                   settings.focusDimPercent = p;
                                                   if (settings.hooks.focusDimPercent)
                                                       settings.hooks.focusDimPercent (p);
                                               }),
                TRANS ("How much the panels you are not working in are dimmed, to keep your attention on the active "
                       "one."));
    }
    else if (id == "titleBar")
        addBoolean (rows, showFpsValue, s.showFps, TRANS ("Show FPS"), TRANS ("Show FPS counter in title bar"),
                    TRANS ("Show a frame-rate counter in the title bar, useful when diagnosing sluggish drawing."));
    else if (id == "knobs")
        addBoolean (rows, knobValuePopupValue, s.knobValuePopup, TRANS ("Value popup"),
                    TRANS ("Show a knob's value while using it"),
                    TRANS ("On, a small readout appears beside a knob or slider while the pointer is on it and while you "
                           "drag it, so you can see the value without opening anything. It gives way to the control's "
                           "description if you keep hovering. The status bar shows the value either way."));
    else if (id == "pluginWindows")
        addBoolean (rows, pluginWindowsDetachedValue, s.pluginWindowsDetached, TRANS ("Separate windows"),
                    TRANS ("Open plugin editors as separate windows"),
                    TRANS ("Off, a plugin editor lives inside the main window, so it moves and minimises with it. On, "
                           "each editor is its own window and can be dragged onto another screen. Changing this closes "
                           "any plugin windows that are currently open."));
}

void PreferencesDialog::buildEditingPage (const juce::String& id, Rows& rows)
{
    auto& s = settings;
    if (id == "browserAutoPreview")
    {
        addBoolean (rows, autoPreviewSamplesValue, s.autoPreviewSamples, TRANS ("Auto-preview Samples"), TRANS ("Enabled"),
                    TRANS ("Play a sample as soon as it is selected in the browser, without having to click Play."));
        addBoolean (rows, autoPreviewInstrumentsValue, s.autoPreviewInstruments, TRANS ("Auto-preview Instruments"),
                    TRANS ("Enabled"), TRANS ("Audition an instrument as soon as it is selected in the browser."));
        addBoolean (rows, autoPreviewMidiValue, s.autoPreviewMidi, TRANS ("Auto-preview MIDI files"), TRANS ("Enabled"),
                    TRANS ("Play a MIDI file as soon as it is selected in the browser."));
        addBoolean (rows, autoPreviewTrackPresetsValue, s.autoPreviewTrackPresets, TRANS ("Auto-preview Track presets"),
                    TRANS ("Enabled"), TRANS ("Audition a track preset as soon as it is selected in the browser."));
    }
    else if (id == "arrangementInteraction")
    {
        // The setting is an integer but the row works on text, so textOf converts on the way in. A
        // stored 1 selects "EmptySpaceOnly", and a stored 7 selects "Anywhere". The list is shown
        // in the reverse order of clickSeekTexts, which does no harm because entries are matched
        // by text and not by position.
        addChoice (rows, playheadClickSeekModeValue, textOf (clickSeekTexts, 3, s.playheadClickSeekMode, "Anywhere"),
                   TRANS ("Click moves the playhead"),
                   translated ({"Anywhere (clips and empty space)", "Empty space only", "Off - use the ruler"}),
                   vars ({"Anywhere", "EmptySpaceOnly", "Off"}),
                   TRANS ("Whether clicking in a track lane moves the playhead there. The ruler always does, whichever "
                          "you pick."));
        addNote (rows,
                 TRANS ("A click that turns into a drag never moves the playhead - dragging a clip, riding its gain or "
                        "drawing a loop range does what it says instead. The clicked position follows the "
                        "arrangement's grid snap; set the grid to Off to drop the playhead exactly where you point."),
                 52);
        // The mode is converted to its name by a shared function, and that name must be one of the
        // three strings listed here. A mode added to the enum alone would have no entry to select.
        addChoice (rows, followPlayheadModeValue, Virodad::followPlayheadModeName (s.followPlayheadMode),
                   TRANS ("Follow playhead"),
                   translated ({"Off - the view stays put", "Page - jump a screen at the edge",
                                "Continuous - keep the playhead centred"}),
                   vars ({"Off", "Page", "Continuous"}),
                   TRANS ("Whether the arrangement scrolls itself during playback so the playhead stays on screen."));
        addNote (rows,
                 TRANS ("Scrolling the arrangement yourself while it plays stands the follow down until the transport "
                        "stops, so you can look somewhere else without the view snapping back."),
                 36);
        // The same rule applies to the four stop modes: the text from stopPlayheadModeText has to
        // match an entry in the value list. Labels and values are written in the same order, so
        // the first label, with its two steps, belongs to "TwoStage".
        addChoice (rows, stopPlayheadModeValue, Virodad::stopPlayheadModeText (s.stopPlayheadMode),
                   TRANS ("On stop, the playhead"),
                   translated ({"Back to where playback started, then the start", "Always back to the start",
                                "Stay where you stopped", "Back to where playback started"}),
                   vars ({"TwoStage", "ReturnToStart", "StayWhereStopped", "ReturnToPlayStart"}),
                   TRANS ("Where the playhead lands when you stop the transport."));
        addNote (rows,
                 TRANS ("The first option stops where you pressed play, so a second stop is how you get back to the "
                        "start. The start is the loop start marker when one is set, otherwise the song Start marker - "
                        "and Home goes there at any time."),
                 36);
        addBoolean (rows, clipLoopOnEdgeDragValue, s.clipLoopOnEdgeDrag, TRANS ("Loop clips"),
                    TRANS ("Repeat a clip when its right edge is dragged past its content"),
                    TRANS ("On, pulling a clip's right edge past the end of what it holds repeats the content for as "
                           "long as you drag - four bars pulled out to sixteen play four times. Off, the clip simply "
                           "gets longer and the extra space is empty."));
        addNote (rows,
                 TRANS ("This only decides what the DRAG does. A clip that is already looping keeps playing its repeats "
                        "either way, and a clip's own right-click menu can always turn its loop on or off."),
                 36);
        addBoolean (rows, clipEdgeSnapValue, s.clipEdgeSnap, TRANS ("Magnetic clip edges"),
                    TRANS ("Snap to other clips' edges as well as to the grid"),
                    TRANS ("On, a dragged or trimmed clip is also attracted to the start and end of other clips - on any "
                           "track - when one is within a few pixels, which is how you butt two takes together exactly. "
                           "Off, only the grid snaps."));
        addNote (rows,
                 TRANS ("Whichever is nearer on screen wins, so a coarse grid does not stop you landing on a clip edge "
                        "and a fine one still takes priority. Hold Shift while dragging to turn all snapping off for "
                        "that move."),
                 36);
        addBoolean (rows, clipAutoCrossfadeValue, s.clipAutoCrossfade, TRANS ("Crossfade overlapping clips"),
                    TRANS ("Fade one audio clip into the next wherever they overlap"),
                    TRANS ("On, dragging or trimming one audio clip so it overlaps another fades the first out and the "
                           "second in across the overlap. Off, both play at full level through it, which is louder and "
                           "can comb two takes of the same part together."));
        addNote (rows,
                 TRANS ("The crossfade is an ordinary pair of clip fades, so you can drag either one afterwards, and it "
                        "is part of the same undo step as the move. Dragging the clips apart again leaves the fades "
                        "behind."),
                 36);
    }
    else if (id == "pianoRollInteraction" || id == "pianoRollDisplay")
    {
        // Raised while the rows of either piano roll page are being built, and put back to its
        // former value when this branch is left, even through an exception. Code that checks the
        // flag can tell that a page is under construction. The guard must stay a named object,
        // since a temporary would end at once.
        const juce::ScopedValueSetter<bool> guard (pianoRollPageGuard, true);
        const auto& p = s.pianoRollInteraction;
        // The piano roll options are stored as integers, while the rows work on short text keys.
        // This passes a field's name and number on and returns its key. The name has to belong to
        // the same field as the number, and the key has to appear in that row's value list.
        const auto field = [] (const char* name, int value) { return Virodad::pianoRollFieldText (name, value); };
        if (id == "pianoRollInteraction")
        {
            // "Custom" goes in first with the id "custom", so the row has something to select when
            // the options match no preset. The loop then adds one name and one id per preset,
            // which keeps the two lists aligned.
            juce::StringArray names{TRANS ("Custom")};
            juce::Array<juce::var> ids{"custom"};
            for (const auto& preset : Virodad::getPianoRollInteractionPresets())
            {
                names.add (preset.displayName);
                ids.add (preset.id);
            }
            // The rows below are bound to the options as they are at build time. A preset sets
            // several of them at once, so the rows on this page show its effect only after their
            // Values are loaded again.
            addChoice (rows, pianoRollPresetValue, p.activePreset, TRANS ("Match another DAW"), names, ids,
                       TRANS ("Set every piano-roll mouse option at once to match another DAW you already know. It also "
                              "sets the drawing options on the Display page."));
            addNote (rows, TRANS ("Presets are a starting point you can tweak below, not full emulation."), 36);
            addChoice (rows, defaultToolValue, field ("defaultTool", p.defaultTool), TRANS ("Default tool"),
                       translated ({"Multitool", "Pencil"}), vars ({"multitool", "pencil"}),
                       TRANS ("The tool the piano roll starts in."));
            // Clicking and dragging on empty space are two separate settings with different keys
            // for similar actions: the click uses "select" where the drag uses "marquee". The keys
            // cannot be swapped between the two rows.
            addChoice (rows, bareClickEmptyValue, field ("bareClickEmpty", p.bareClickEmpty), TRANS ("Click empty space"),
                       translated ({"Draw a note", "Marquee select", "Do nothing"}), vars ({"draw", "select", "nothing"}),
                       TRANS ("What a single click on empty piano-roll space does."));
            addChoice (rows, dragEmptyValue, field ("dragEmpty", p.dragEmpty), TRANS ("Drag empty space"),
                       translated ({"Marquee select", "Draw a note (drag sets length)"}), vars ({"marquee", "draw"}),
                       TRANS ("What dragging from empty piano-roll space does."));
            addNote (rows,
                     TRANS ("The click and the drag can disagree. Draw + Marquee select (the default) inserts a note on "
                            "a click, and a drag still marquee-selects; double-click and hold to drag the new note's "
                            "length. Marquee select + Draw is Reaper's hybrid: a click deselects, a drag draws a note "
                            "(drag sets its length), and the marquee moves to Shift/Alt/Cmd+drag."),
                     76);
            addChoice (rows, doubleClickEmptyValue, field ("doubleClickEmpty", p.doubleClickEmpty),
                       TRANS ("Double-click empty space"),
                       translated ({"Create note", "Create + drag length", "Do nothing"}),
                       vars ({"create", "createDragLength", "nothing"}),
                       TRANS ("What a double-click on empty piano-roll space does."));
            addChoice (rows, doubleClickNoteValue, field ("doubleClickNote", p.doubleClickNote),
                       TRANS ("Double-click note"), translated ({"Open properties", "Delete note", "Do nothing"}),
                       vars ({"properties", "delete", "nothing"}), TRANS ("What a double-click on an existing note does."));
            // The field is tested against 0 so that any other number counts as on. The switches on
            // the display page are handed over directly.
            addBoolean (rows, momentaryPencilBValue, p.momentaryPencilB != 0, TRANS ("Hold B for momentary Pencil"),
                        TRANS ("Enabled"), TRANS ("Hold B to use the Pencil, and go back to the previous tool on release."));
            addNote (rows,
                     TRANS ("Hold B works only when the keyboard piano is off (B is otherwise a piano key) and the piano "
                            "roll has focus."),
                     52);
            addNote (rows,
                     TRANS ("Tip: on empty space, hold Cmd/Ctrl for the opposite of whatever a bare press does - where "
                            "drawing is modifier-free (a click or a drag draws) Cmd marquee-selects, otherwise Cmd draws "
                            "a note. The same modifier works in the Pencil tool (draws by default, Cmd to marquee)."),
                     64);
        }
        else
        {
            // The display page reads from the same pianoRollInteraction settings as the
            // interaction page. That is why a preset chosen there can alter these switches, and
            // why both pages share one branch and one guard.
            addBoolean (rows, showVelocityLineValue, p.showVelocityLine, TRANS ("Velocity line on notes"),
                        TRANS ("Enabled"),
                        TRANS ("Draw a line inside each note whose length is its velocity, the way Logic Pro does. It "
                               "grows thicker when the note has room for it - note names off, or zoomed in."));
            addBoolean (rows, dimNotesByVelocityValue, p.dimNotesByVelocity, TRANS ("Dim notes by velocity"),
                        TRANS ("Enabled"),
                        TRANS ("Draw quieter notes darker. Off draws every note at full brightness."));
            addNote (rows,
                     TRANS ("The two are independent - use either, both or neither. The line reads as a value on one "
                            "note, the shading reads at a glance across a clip. Both are read-only: velocities are "
                            "edited in the velocity lane below the roll."),
                     52);
            addBoolean (rows, showNoteNamesValue, p.showNoteNames, TRANS ("Note names"), TRANS ("Enabled"),
                        TRANS ("Print each note's name (C3, F#4) inside the note, when the note is tall enough to hold "
                               "it."));
        }
    }
    else if (id == "keyboardPiano")
    {
        addBoolean (rows, keyboardPianoEnabledValue, s.keyboardPianoEnabled, TRANS ("Keyboard piano"),
                    TRANS ("Play notes from the computer keyboard"),
                    TRANS ("The same switch as the keyboard button in the toolbar."));
        // Only a stored 1 selects the piano row; 0 or any other number shows as two rows. The row
        // itself works on text, so a choice has to be turned back into the integer where the
        // change is handled.
        addChoice (rows, kbLayoutValue, s.kbLayout == 1 ? "pianoRow" : "twoRows", TRANS ("Layout"),
                   translated ({"Two rows (Virodad)", "Piano row (Ableton, Logic)"}), vars ({"twoRows", "pianoRow"}),
                   TRANS ("Which computer keys play which notes. Help > Keyboard Piano shows the layout."));
    }
    else if (id == "backupInterval")
    {
        addRow (rows,
                new BackupIntervalPropertyComponent (s.backupInterval,
                                                     [this] (const juce::String& v)
                                                     {
                                                         // The text goes into settings and on to the hook
                                                         // unaltered; no check of the interval is made here.
                                                         settings.backupInterval = v;
                                                         if (settings.hooks.backupInterval)
                                                             settings.hooks.backupInterval (v);
                                                     }),
                TRANS ("How often the open project is backed up automatically."));
    }
    else if (id == "projectProjectsFolder")
    {
        addRow (rows,
                new ProjectsFolderPropertyComponent (s.projectsFolder,
                                                     [this] (const juce::String& v)
                                                     {
                                                         // The folder is kept as the path text the row
                                                         // returns, with no test at this point that it
                                                         // exists. The hook is told afterwards, with the same
                                                         // text.
                                                         settings.projectsFolder = v;
                                                         if (settings.hooks.projectsFolder)
                                                             settings.hooks.projectsFolder (v);
                                                     }),
                TRANS ("Where new projects and their recordings are stored."));
    }
}

void PreferencesDialog::buildRemotePage (const juce::String& id, Rows& rows)
{
    auto& s = settings;
    if (id == "remoteBrowserUi")
    {
        // Two switches are folded into one three-way choice. With remoteEnabled off the result is
        // "off" even if remoteAllowNetwork is on; with it on, remoteAllowNetwork picks between
        // "network" and "local". Whoever handles a change of this row has to split the answer back
        // into both.
        const juce::String access = !s.remoteEnabled ? "off" : s.remoteAllowNetwork ? "network" : "local";
        addChoice (rows, remoteAccessValue, access, TRANS ("Remote access"),
                   translated ({"Off", "This computer only", "This computer and my network"}),
                   vars ({"off", "local", "network"}),
                   TRANS ("Controller scripts only need access from this computer. Choose the network option to control "
                          "this session from a phone or tablet."));
        addNote (rows,
                 TRANS ("Access from this computer only is not reachable from other machines and raises no firewall "
                        "prompt. The network option starts a web server other devices can connect to. A password is "
                        "always required: set your own (at least 8 characters) before using another device."),
                 68);
        // The three remote rows are kept in typed locals because the list stores them as plain
        // property components, while the dialog needs their own members later. Each is given
        // remoteEnabled as it stands when the page is built.
        auto* port = new WebServerPortPropertyComponent (s.remotePort, s.remoteEnabled,
                                                         [this] (int p)
                                                         {
                                                             settings.remotePort = p;
                                                             // The address row is created after this callback, so
                                                             // it is reached through the dialog when the port
                                                             // changes and cannot be captured here. The test
                                                             // covers a port change that arrives while no address
                                                             // row is set.
                                                             if (addressRow != nullptr)
                                                             {
                                                                 // The address row has a port of its own, so changing
                                                                 // settings.remotePort is not enough. It must be set
                                                                 // before refresh(), or the row would redraw with the
                                                                 // old number.
                                                                 addressRow->port = p;
                                                                 addressRow->refresh();
                                                             }
                                                             if (settings.hooks.remotePort)
                                                                 settings.hooks.remotePort (p);
                                                         });
        auto* address = new WebServerUrlPropertyComponent (s.remotePort, s.remoteEnabled, s.remoteAllowNetwork);
        auto* password = new WebServerPasswordPropertyComponent (s.remotePassword, s.remoteEnabled,
                                                                 [this] (const juce::String& p)
                                                                 {
                                                                     settings.remotePassword = p;
                                                                     if (settings.hooks.remotePassword)
                                                                         settings.hooks.remotePassword (p);
                                                                 });
        // Stored for use after the build, as the port callback does with addressRow. These members
        // are assigned only on this page, and each build of it replaces them with the new rows.
        portRow = port;
        addressRow = address;
        passwordRow = password;
        addRow (rows, port, {});
        addRow (rows, address, {});
        addRow (rows, password, {});
    }
    else if (id == "updateSettings")
    {
        addBoolean (rows, checkForUpdatesAtStartupValue, s.checkForUpdatesAtStartup, TRANS ("Check for updates at startup"),
                    TRANS ("Enabled"), TRANS ("Look for a newer Virodad each time the application starts."));
        // The stored values are shown as they are and are not translated, so the label list and
        // the value list are identical.
        addChoice (rows, releaseChannelValue, s.releaseChannel, TRANS ("Release channel"), {"dev", "stable"},
                   vars ({"dev", "stable"}),
                   TRANS ("Which builds to be offered - stable releases only, or earlier test builds too."));
    }
    else if (id == "assistantOpenAiApiToken")
    {
        // Assigned directly and not through bind, so this line records no echo and adds no
        // listener. The row is given both the Value and a callback, and the callback is what
        // carries an edit into settings and on to the hook.
        openAiApiTokenValue = s.openAiApiToken;
        addRow (rows,
                new AssistantApiTokenPropertyComponent (openAiApiTokenValue,
                                                        [this] (const juce::String& t)
                                                        {
                                                            settings.openAiApiToken = t;
                                                            if (settings.hooks.openAiApiToken)
                                                                settings.hooks.openAiApiToken (t);
                                                        }),
                TRANS ("The API token the built-in assistant authenticates with."));
    }
}
