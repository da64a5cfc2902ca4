/*
 * Holds the colour of each themed part of the interface as plain values in nested groups, together
 * with the static calls that read and replace the set in force. A paint routine calls instance(),
 * reads the fields it needs and lets the reference go; a change is made on a copy instead of on
 * the palette being read. Because the built-in colours are member initialisers, a
 * default-constructed palette is already complete, and copying one carries a newly added field
 * along without further code. Colour literals are 0xAARRGGBB: ff in front is opaque, 00 invisible.
 */
#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

// The one process-wide palette of named colours that every paint routine
// reads when it draws. A published palette never changes: every change makes
// a copy with the next generation number and publishes it, so a view that
// caches drawings derived from theme colours rebuilds them when the
// generation it built them with is no longer the current one.
//
// Fields are named after the theme file: "colors" > "app" > "tracks" >
// "laneBgEven" is app.tracks.laneBgEven. The defaults below are the built-in
// dark theme. Message thread only: publication is not synchronised.
struct ThemePalette
{
    // A copy starts with the number of the palette it came from, so the number has to be raised
    // before publication. Otherwise a cache that compares numbers would keep drawings made with
    // the old colours.
    juce::uint64 generation = 0;

    // Both ends have the same default, so a gradient between them is a flat 0a0a12 until one end
    // is changed.
    struct Background
    {
        juce::Colour gradientStart{0xff0a0a12};
        juce::Colour gradientEnd{0xff0a0a12};
    } background;

    // These are values, not links. text.title and app.grid.labelText start out equal to primary,
    // but assigning accent.primary does not by itself change them. secondaryLight is not a
    // parameter of setAccentColours, so a caller cannot pass it there.
    struct Accent
    {
        juce::Colour primary{0xff00d4ff};
        juce::Colour secondary{0xffff006e};
        juce::Colour secondaryLight{0xffff4d94};
        juce::Colour tertiary{0xff00e88c};
    } accent;

    struct Rack
    {
        // Panel drawing takes the brightness of its base from this colour and only a tint from
        // accent.primary. The default 0x30 is 48 of 255, a brightness of about 0.19, so raising it
        // lightens themed panels and their outlines together.
        juce::Colour top{0xff303030};
        juce::Colour bottom{0xff1c1c1c};
        juce::Colour titleBar{0xff2b2b2b};
    } rack;

    // The two states are told apart by hue, blue against amber, at a similar strength, so a theme
    // that changes one should keep it distinct from the other.
    struct Freeze
    {
        juce::Colour fresh{0xff5bb7d9};
        juce::Colour stale{0xffd99b2b};
    } freeze;

    struct Harmony
    {
        juce::Colour activeUnderline{0xffd9b95b};
        // The three fit colours run green, amber, red as the fit gets looser. Keep them
        // distinguishable from one another, because the hue carries the meaning.
        juce::Colour fitDiatonic{0xff5bb77e};
        juce::Colour fitBorrowed{0xffd9a23b};
        juce::Colour fitOutOfScale{0xffc2564f};
    } harmony;

    struct Text
    {
        juce::Colour title{0xff00d4ff};
        juce::Colour label{0xffb0b0b0};
        juce::Colour muted{0xff888888};
        juce::Colour bright{0xffe0e0e0};
    } text;

    struct Border
    {
        // The trailing underscore is needed because default is a C++ keyword and cannot name a
        // member.
        juce::Colour default_{0xffff006e};
        // Alpha 0x33 is 51 of 255, or 20 percent white. Over black that gives a grey of about
        // 0x33, and over a lighter panel the line gets lighter with it, so one value works on
        // several backgrounds.
        juce::Colour divider{0x33ffffff};
        juce::Colour panelTitle{0xe6ffffff};
        // A dark grey at about 30 percent (0x4d is 77 of 255). Making it opaque would turn a faint
        // line into a solid one.
        juce::Colour grid{0x4d1a1a1a};
        juce::Colour panel{0xff2a2a2a};
    } border;

    // The default outer gradient ends at 0a0a0a, the value at which the inner one starts before it
    // falls to black, so the two shades meet without a step. Change outerBottom and innerTop
    // together to keep that.
    struct Knob
    {
        juce::Colour outerTop{0xff2a2a2a};
        juce::Colour outerBottom{0xff0a0a0a};
        juce::Colour innerTop{0xff0a0a0a};
        juce::Colour innerBottom{0xff000000};
        juce::Colour arcBackground{0xff1a1a1a};
        juce::Colour driveArc{0xffd59a4e};
        juce::Colour pitchArc{0xffcc8833};
        juce::Colour sliderTrackBorder{0xff2a2a2a};
        juce::Colour sliderThumb{0xffcccccc};
    } knob;

    // With the defaults a button gets lighter with interaction: idle 0x16, hover 0x3a, down 0x4a.
    // background is a separate value, one level above backgroundIdle, so changing one leaves the
    // other as it was.
    struct Button
    {
        juce::Colour background{0xff171717};
        juce::Colour backgroundDown{0xff4a4a4a};
        juce::Colour backgroundHover{0xff3a3a3a};
        juce::Colour backgroundIdle{0xff161616};
        // blendedButtonBorder mixes this half and half with a caller's colour, so a change here
        // also shifts the borders of buttons that have a colour of their own.
        juce::Colour border{0xff666666};
        juce::Colour borderHover{0xffaaaaaa};
        juce::Colour text{0xffaaaaaa};
    } button;

    struct Checkbox
    {
        juce::Colour border{0xff666666};
    } checkbox;

    struct Combo
    {
        juce::Colour outline{0xff444444};
    } combo;

    struct Menu
    {
        juce::Colour background{0xff171717};
        juce::Colour highlight{0xff2d2d2d};
    } menu;

    struct Focus
    {
        juce::Colour outline{0xff666666};
    } focus;

    // One level deeper than the other groups: most colours here sit in a nested group, as in
    // app.grid.barLine, while the last two belong to app directly.
    struct App
    {
        struct ColorPicker
        {
            juce::Colour background{0xff1b1b1b};
            juce::Colour border{0xff3c3c3c};
            juce::Colour buttonBg{0xff2a2a2a};
        } colorPicker;
        struct PluginWindow
        {
            juce::Colour background{0xff111111};
            juce::Colour titleBg{0xff181818};
            juce::Colour titleBorder{0xff333333};
            juce::Colour frame{0xff333333};
            juce::Colour titleText{0xff888888};
            juce::Colour buttonText{0xff888888};
            juce::Colour buttonTextOn{0xffcccccc};
            juce::Colour topLevel{0xff171717};
        } pluginWindow;
        struct PlaybackTime
        {
            juce::Colour text{0xffaaaaaa};
            juce::Colour modeText{0xff666666};
        } playbackTime;
        struct Toolbar
        {
            juce::Colour labelText{0xff888888};
        } toolbar;
        struct Splitter
        {
            juce::Colour background{0xff3b3b3b};
            juce::Colour grip{0xff6a6a6a};
        } splitter;
        struct Tracks
        {
            juce::Colour headerBg{0xff3b3b3b};
            juce::Colour infoBg{0xff1a1a1a};
            juce::Colour laneBgDark{0xff050505};
            // White at 0x24 of 255, about 14 percent, so the lane background shows through and the
            // mark keeps a similar contrast on even, odd and selected lanes.
            juce::Colour laneWatermark{0x24ffffff};
            juce::Colour editorEmptyAreaBg{0xff0e0e0e};
            juce::Colour editorGridBg{0xff0d0d0d};
            juce::Colour editorGridBgAlt{0xff111111};
            // Odd lanes are two levels lighter than even ones, both unselected (0d against 0f) and
            // selected (18 against 1a). Selection adds eleven levels to each, so the striping
            // stays visible inside a selection. Moving one of the four alone breaks that.
            juce::Colour laneBgEven{0xff0d0d0d};
            juce::Colour laneBgOdd{0xff0f0f0f};
            juce::Colour laneBgSelected{0xff181818};
            juce::Colour laneBgOddSelected{0xff1a1a1a};
            juce::Colour border{0xff3a3a3a};
            juce::Colour bottomBorder{0xff252525};
            juce::Colour selectionBorder{0xffaaaaaa};
        } tracks;
        // Each Faded colour is a darker form of its plain line: 55 becomes 30 for bars, 2a becomes
        // 18 for beats and 1a becomes 10 for quarters. The order bar, beat, quarter from light to
        // dark is kept, so faded lines still show the metre.
        struct Grid
        {
            juce::Colour barLine{0xff555555};
            juce::Colour barLineFaded{0xff303030};
            juce::Colour beatLine{0xff2a2a2a};
            juce::Colour beatLineFaded{0xff181818};
            juce::Colour quarterLine{0xff1a1a1a};
            juce::Colour quarterLineFaded{0xff101010};
            // The Song colours run the other way: bars are darkest at 05, beats 12, quarters
            // lightest at 1a. Against a lane background of 0d a bar line therefore reads as a dark
            // groove, not as a light line.
            juce::Colour barLineSong{0xff050505};
            juce::Colour beatLineSong{0xff121212};
            juce::Colour quarterLineSong{0xff1a1a1a};
            juce::Colour centerLine{0xff383838};
            juce::Colour labelText{0xff00d4ff};
        } grid;
        struct Transport
        {
            juce::Colour songEndLine{0xff383838};
            juce::Colour playhead{0xffff4444};
            // The same red as loopMarkers.regionFill but much weaker: 0x18 is about 9 percent
            // against 53 percent for 0x88. A stronger alpha here would start to hide whatever lies
            // beneath the highlight.
            juce::Colour loopRangeHighlight{0x18aa2222};
        } transport;
        struct Selection
        {
            // The fill is the border colour at 20 percent alpha, so the selected content stays
            // readable under it. Keep it translucent when changing the hue.
            juce::Colour rectFill{0x3344aaff};
            juce::Colour rectBorder{0xff44aaff};
            juce::Colour contentGlow{0xff88ccff};
        } selection;
        struct DragDrop
        {
            juce::Colour indicatorFill{0xff44aa44};
            juce::Colour indicatorBorder{0xff66cc66};
            juce::Colour trackInsertLine{0xff00aaff};
            // This overlay and the redirect and reject ones below are translucent tints, told
            // apart by hue: blue, orange and red. Opaque values would cover what is underneath.
            juce::Colour fileOverlay{0x4040a0ff};
            juce::Colour fileBorder{0xff60a0ff};
            juce::Colour fileRedirectOverlay{0x29ffa500};
            juce::Colour fileRejectOverlay{0x1fff0000};
            // The same red as fileRejectOverlay at 22 percent instead of 12, so the flash stands
            // out from the steady overlay. Setting both to one alpha would make the flash
            // invisible against it.
            juce::Colour fileRejectFlash{0x38ff0000};
        } dragDrop;
        struct TrackButtons
        {
            juce::Colour addBg{0xff3a5a3a};
            juce::Colour addText{0xff88cc88};
            juce::Colour deleteBg{0xff5a3a3a};
            juce::Colour deleteText{0xffcc8888};
            juce::Colour contentBg{0xff4a4a4a};
            juce::Colour contentText{0xffaaaaaa};
            juce::Colour background{0xff2a2a2a};
            juce::Colour text{0xffaaaaaa};
            juce::Colour noFx{0xff666666};
            juce::Colour soloOn{0xffccaa33};
            juce::Colour muteOn{0xffcc3333};
            juce::Colour recordArmOn{0xffcb4e47};
            juce::Colour muteSoloOff{0xff2a2a2a};
            // Black on the yellow of soloOn, whereas muteOnText is white on the red of muteOn.
            // Each text colour depends on its own fill, so change the two as a pair.
            juce::Colour soloOnText{0xff000000};
            juce::Colour muteOnText{0xffffffff};
            juce::Colour muteSoloOffText{0xff888888};
        } trackButtons;
        struct TrackKnobs
        {
            juce::Colour volumeFill{0xff5588bb};
            juce::Colour volumeOutline{0xff3a3a3a};
            juce::Colour volumeThumb{0xff88aacc};
            juce::Colour panFill{0xff88bb55};
            juce::Colour panThumb{0xffaacc88};
        } trackKnobs;
        struct Visualizer
        {
            juce::Colour bgStart{0xff060606};
            juce::Colour bgEnd{0xff111111};
            juce::Colour border{0xff2a2a2a};
            juce::Colour modeLabel{0xff666666};
            juce::Colour waveformLeft{0xff00d4ff};
            juce::Colour waveformRight{0xffff006e};
            juce::Colour spectrumLow{0xff00d4ff};
            juce::Colour spectrumMid{0xff00ff88};
            juce::Colour spectrumHigh{0xffff006e};
            juce::Colour centerLine{0xff333333};
        } visualizer;
        struct Meters
        {
            juce::Colour background{0xff111111};
            juce::Colour warning{0xffdd8844};
            juce::Colour clip{0xffcc4444};
            juce::Colour bgStart{0xff111111};
            juce::Colour bgEnd{0xff080808};
            juce::Colour border{0xff252525};
            juce::Colour levelLow{0xff44aaff};
            juce::Colour levelMid{0xff66ccff};
            juce::Colour labelText{0xff44aaff};
        } meters;
        struct LoopMarkers
        {
            juce::Colour background{0xff000000};
            juce::Colour margin{0xff1a1a1a};
            // About 53 percent opaque (0x88 is 136 of 255), so the default black background
            // darkens the red to roughly 5b1212.
            juce::Colour regionFill{0x88aa2222};
            juce::Colour startMarker{0xff00ccff};
            juce::Colour stopMarker{0xffff3344};
            juce::Colour playhead{0xffbfbfbf};
            juce::Colour barNumberText{0xff909090};
            juce::Colour rulerTick{0xff454545};
        } loopMarkers;
        struct KnobLabels
        {
            juce::Colour text{0xffb0b0b0};
            juce::Colour rangeText{0xff707070};
            juce::Colour modulationRing{0xff00d4ff};
        } knobLabels;
        // Unlike the groups above, this and the next colour are read straight from app, for
        // example app.sampleTrackTint.
        juce::Colour sampleTrackTint{0xffff8844};
        juce::Colour defaultTrackColor{0xff4488cc};
    } app;

    struct Browser
    {
        juce::Colour background{0xff101010};
        juce::Colour text{0xffcccccc};
    } browser;

    struct Synth
    {
        juce::Colour osc3Border{0xff00ff88};
        juce::Colour whiteKey{0xfff0f0f0};
        juce::Colour blackKey{0xff1a1a2e};
        juce::Colour keySeparator{0xff2a2a3e};
        // The two key states are translucent, 25 percent here and 50 percent for keyDown, so one
        // value can tint both white and black keys without hiding which kind they are. An opaque
        // value would lose that difference.
        juce::Colour keyMouseOver{0x4000d4ff};
        juce::Colour keyDown{0x80ff006e};
        juce::Colour tableBackground{0xff1a1a2e};
        juce::Colour tableOutline{0xff3a3a5e};
        juce::Colour tableHeaderBackground{0xff2a2a4e};
        juce::Colour tableRowSelected{0xff3a3a6e};
        juce::Colour dialogBackground{0xff0a0a15};
    } synth;

    // Colours here are not unique: viber, tape and visualizer share 44aaff by default. Do not use
    // a colour to find out which effect it belongs to.
    struct InternalEffects
    {
        juce::Colour eq3{0xffdd8833};
        juce::Colour eqCurve3{0xff5588ff};
        juce::Colour limiter{0xffcc4444};
        juce::Colour compressor{0xffcc8844};
        juce::Colour maximize{0xffd4af37};
        juce::Colour exciter{0xffaa44cc};
        juce::Colour filter{0xff4488ff};
        juce::Colour jchorus{0xff7744ff};
        juce::Colour chorus{0xff40e0d0};
        juce::Colour phaser{0xff00c853};
        juce::Colour viber{0xff44aaff};
        juce::Colour pan2d{0xff00ccaa};
        juce::Colour reverb{0xff4aa3ff};
        juce::Colour overdrive{0xffe5b700};
        juce::Colour tube{0xffcc6622};
        juce::Colour bitcrusher{0xff4a7dff};
        juce::Colour ir{0xff8b6914};
        juce::Colour tape{0xff44aaff};
        juce::Colour vinyl{0xffb04a66};
        juce::Colour tapeecho{0xff3f9d7a};
        juce::Colour visualizer{0xff44aaff};
        juce::Colour tuner{0xff2ec27e};
        juce::Colour feedbacker{0xffe0672a};
        juce::Colour pitcher{0xffdd3333};
        juce::Colour default_{0xff888888};
    } internalEffects;

    // drumCategoryColour looks these up by text, and C++ offers no lookup of a field by name, so a
    // new category needs both a field here and a case there. Matching is exact: "Kick" is not
    // "kick" and gets the default.
    struct BeatsTags
    {
        juce::Colour kick{0xfff87171};
        juce::Colour snare{0xff60a5fa};
        juce::Colour hihat{0xff4ade80};
        juce::Colour tom{0xfffb923c};
        juce::Colour cymbal{0xfffacc15};
        juce::Colour clap{0xfff472b6};
        juce::Colour percussion{0xff2dd4bf};
        juce::Colour default_{0xff94a3b8};
    } beatsTags;

    struct Zurozuvu
    {
        juce::Colour listOutline{0xff322b47};
        juce::Colour rowAlternate{0xff161616};
        // Blue is held below red and green (20 against 3a), which gives a dim yellow row.
        // newPluginText and newPluginBadgeBg are yellow in the same way, so the three read as one
        // mark.
        juce::Colour rowNewPlugin{0xff3a3a20};
        juce::Colour headerBackground{0xff222222};
        juce::Colour headerText{0xff888888};
        juce::Colour headerTextActive{0xffcccccc};
        juce::Colour headerBorder{0xff333333};
        juce::Colour starInactive{0xff525252};
        // The type colours are used as a set, so a new one has to differ clearly from its
        // neighbours; typeCrashed and typeInvalid are already two close pinks.
        juce::Colour typeInstrument{0xff5affb8};
        juce::Colour typeEffect{0xff7fc2e8};
        juce::Colour typeMidiEffect{0xffbb7dff};
        juce::Colour typeCrashed{0xffff5c8a};
        juce::Colour typeInvalid{0xffff80ab};
        juce::Colour typeIncompatible{0xff8a90c0};
        juce::Colour typeDefault{0xffeefaff};
        juce::Colour newPluginText{0xffffee55};
        juce::Colour newPluginBadgeBg{0xff222200};
        juce::Colour textPrimary{0xffaaaaaa};
        juce::Colour textSecondary{0xff888888};
        juce::Colour textMuted{0xff666666};
        juce::Colour textFormat{0xffcccccc};
        juce::Colour labelTitle{0xffaaaaaa};
        juce::Colour labelMuted{0xff888888};
        juce::Colour labelSuccess{0xff88cc88};
        juce::Colour labelError{0xffff8888};
        juce::Colour searchText{0xffffffff};
        juce::Colour searchPlaceholder{0xff555566};
        juce::Colour detailsTableBg{0xff252525};
        juce::Colour detailsTableBorder{0xff3a3a3a};
        juce::Colour detailsRowAlt{0xff1f1f1f};
        juce::Colour detailsLabelText{0xff909090};
        juce::Colour logBackground{0xff101010};
        juce::Colour logText{0xffc8c8c8};
        juce::Colour logOutline{0xff3a3a3a};
        juce::Colour logLabelText{0xffaaaaaa};
    } zurozuvu;

    struct Collab
    {
        juce::Colour statusOnline{0xff45d27a};
        juce::Colour statusProducing{0xff48a7ff};
        juce::Colour statusIdle{0xffd6a23b};
        juce::Colour voteUp{0xff2f8f57};
        juce::Colour voteDown{0xffc05757};
        juce::Colour cardBg{0xff1d1f21};
        // Six levels above cardBg in each channel (1d to 23, 1f to 25, 21 to 27), so hovering
        // lightens the card without changing its slightly cool tone.
        juce::Colour cardBgHover{0xff232527};
        juce::Colour cardBorder{0xff2c2f31};
        juce::Colour divider{0xff2a2c2e};
        juce::Colour chipBg{0xff242424};
        juce::Colour avatarRing{0xff161616};
        juce::Colour inputBg{0xff1e1e1e};
        juce::Colour inputOutline{0xff2a2a2a};
        juce::Colour placeholder{0xff808080};
        // Dark, unlike the other text colours of this group, because it has to be read on a bright
        // accent fill. On cardBg it would hardly show.
        juce::Colour textOnAccent{0xff10242a};
        juce::Colour textBright{0xffc4c8cc};
        juce::Colour textBody{0xffd4d7da};
        juce::Colour textComment{0xffcdd0d3};
        juce::Colour textSecondary{0xff9aa0a6};
        juce::Colour textLabel{0xff8e9398};
        juce::Colour textByline{0xff8a9096};
        juce::Colour textMuted{0xff6f7479};
        juce::Colour textTimestamp{0xff70757a};
        juce::Colour textFaint{0xff5a5d63};
    } collab;

    struct Dialog
    {
        juce::Colour background{0xff1a1a1a};
        juce::Colour titleText{0xffd2d2d2};
        juce::Colour titleButtonHover{0xff44aaff};
        juce::Colour inputBg{0xff101010};
        juce::Colour accentDark{0xff14324a};
        juce::Colour subduedText{0xff717171};
        juce::Colour popupBg{0xff0f0f10};
        juce::Colour rowEven{0xff101010};
        juce::Colour rowOdd{0xff161618};
        // Fully transparent: filling a row with it paints nothing, so rowEven or rowOdd stays as
        // it is. A theme that wants a visible selection needs a non-zero alpha.
        juce::Colour rowSelected{0x00000000};
        juce::Colour okButtonText{0xffdddddd};
        juce::Colour errorText{0xffff8888};
    } dialog;
    // Set by code only; no theme-file key.
    // 0 the theme's own playhead, 1..3 an accent, 4 playheadCustomColor.
    juce::int32 playheadColorSource = 0;
    // Matters when playheadColorSource is 4. The default has alpha 0, so source 4 needs a real
    // colour with it or the line is invisible; setPlayheadColour takes both values in one call for
    // that reason.
    juce::Colour playheadCustomColor{0x00000000};
    // Opaque, like masterTrackColor below, so neither depends on what was painted behind it.
    juce::Colour rackSidebarDefault{0xff111111};
    juce::Colour masterTrackColor{0xff353535};

    // The current palette; the first call creates it with the built-in
    // defaults. Never keep the reference beyond the current call.
    static const ThemePalette& instance();

    // Overlays the current palette with a theme file and publishes the
    // result; false (and nothing published) when the file is missing,
    // unreadable, not JSON or has no "colors" object.
    static bool loadThemeFile (const juce::File& file);

    // The file exists and was modified after the last successful load.
    static bool hasThemeFileChanged (const juce::File& file);

    // These always publish, even when nothing changes.
    static void setAccentColours (juce::Colour primary, juce::Colour secondary, juce::Colour tertiary);
    // Replaces the three rack colours in one publication, so no paint sees a mix of old and new.
    // Of the three, top also feeds tintedPanelBase and the panel outline.
    static void setRackColours (juce::Colour top, juce::Colour bottom, juce::Colour titleBar);

    // Publishes only when source or colour differ from the current ones.
    static void setPlayheadColour (juce::int32 source, juce::Colour colour);

    // The colour every view draws playhead lines with.
    juce::Colour playheadColour() const;

    // The theme colour of a drum category ("kick" ... "percussion"; exact
    // match, anything else gets the default).
    static juce::Colour drumCategoryColour (const juce::String& category);

    // Colours that do not follow the theme: the call-out box outline and the
    // base fill of instrument-panel and themed-dialog buttons.
    static juce::Colour callOutOutlineColour();
    static juce::Colour panelButtonBaseColour();

    // Tests: back to the built-in palette (generation keeps counting).
    static void resetToDefaultsForTesting();
};
