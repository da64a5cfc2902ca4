/*
 * Checks the panel's popup menus without showing them: a menu is built, flattened by rowsOf into
 * text rows and compared, and result ids are passed straight to the handlers as if an item had
 * been picked. Item ids are the tie between a menu and its handler, so a changed id has to change
 * in the expected rows and in the case tables alike. The tables run in order on one panel, so a
 * case starts from what the earlier ones left behind. The last test feeds in audio to see which
 * settings throw measurements away.
 */
#include "VisualMixerRig.h"

#include <gtest/gtest.h>

using VisualMixerTest::VisualRig;

namespace
{
// One line per item: text, "=id", "[x]" when ticked, "(off)" when disabled;
// submenu items follow their title, prefixed with it.
juce::StringArray rowsOf (const juce::PopupMenu& menu, const juce::String& prefix = {})
{
    juce::StringArray rows;
    // The iterator starts before the first item, so next() has to run before getItem(). It stays
    // on this level; submenus are entered by the recursion below.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // A separator has no text or id to show, so its row ends here; the prefix still tells
        // which submenu it is in, as in "Camera: Side > -".
        if (item.isSeparator)
        {
            rows.add (prefix + "-");
            continue;
        }
        auto row = prefix + (item.isSectionHeader ? "# " : "") + item.text;
        // Zero is the id of an item that can't be picked, such as a section header or a submenu
        // title, so those rows carry no "=id".
        if (item.itemID != 0)
            row << " =" << item.itemID;
        if (item.isTicked)
            row << " [x]";
        if (!item.isEnabled)
            row << " (off)";
        rows.add (row);
        // The prefix grows by one title per level, so Front inside the camera submenu becomes
        // "Camera: Side > Front =1001".
        if (item.subMenu != nullptr)
            rows.addArray (rowsOf (*item.subMenu, prefix + item.text + " > "));
    }
    return rows;
}

// Breaks go between rows only, so the expected strings end without a newline.
juce::String joined (const juce::PopupMenu& menu) { return rowsOf (menu).joinIntoString ("\n"); }
} // namespace

TEST (VisualMixerMenus, GuideMenuItemsCaptionAndChoices)
{
    VisualRig rig;
    auto& p = *rig.panel;
    EXPECT_EQ (p.getGuideButton().getButtonText(), "Guide: None");
    // 70% is not among the four opacity items, so only the title shows it and none of them is
    // ticked.
    EXPECT_EQ (joined (p.makeGuideMenu()), "None =1 [x]\nRock band =2\nClub / EDM =3\nHip-hop =4\nVocal ballad =5\nGeneric =6\n-\n"
                                           "Guide opacity: 70%\n"
                                           "Guide opacity: 70% > 25% =200\nGuide opacity: 70% > 50% =201\n"
                                           "Guide opacity: 70% > 75% =202\nGuide opacity: 70% > 100% =203");
    // Picking the current guide again keeps it on, and 299, 0 and 7 match no item and leave guide,
    // opacity and caption as they were. Guide and opacity are independent: 201 sets 0.5, and the
    // switch to club keeps it.
    struct Case
    {
        int result;
        const char* guideId;
        float opacity;
        const char* caption;
    } cases[] = {{201, "none", 0.5f, "Guide: None"},       {3, "club", 0.5f, "Guide: Club / EDM"},
                 {3, "club", 0.5f, "Guide: Club / EDM"}, {203, "club", 1.0f, "Guide: Club / EDM"},
                 {299, "club", 1.0f, "Guide: Club / EDM"}, {0, "club", 1.0f, "Guide: Club / EDM"},
                 {7, "club", 1.0f, "Guide: Club / EDM"},   {1, "none", 1.0f, "Guide: None"}};
    for (const auto& c : cases)
    {
        p.handleGuideMenuResult (c.result);
        EXPECT_EQ (p.getGuideId(), c.guideId) << c.result;
        EXPECT_FLOAT_EQ (p.getGuideOpacity(), c.opacity) << c.result;
        EXPECT_EQ (p.getGuideButton().getButtonText(), c.caption) << c.result;
    }
    // 50% is one of the items, so this time the choice gets a tick.
    p.handleGuideMenuResult (201);
    const auto rows = rowsOf (p.makeGuideMenu());
    EXPECT_TRUE (rows.contains ("Guide opacity: 50% > 50% =201 [x]")) << rows.joinIntoString ("\n");
    EXPECT_TRUE (rows.contains ("None =1 [x]"));
}

TEST (VisualMixerMenus, PuckMenuItems)
{
    VisualRig rig;
    EXPECT_EQ (joined (rig.panel->makePuckContextMenu()), "Link volume to controller... =1\nLink pan to controller... =2");
}

TEST (VisualMixerMenus, AnalysisSettingsMenuItemsOutsideAndInsideTheRoom)
{
    VisualRig rig;
    auto& p = *rig.panel;
    // Without a device rate the menu falls back to 48 kHz, which fixes the labels: 2048 / 48000 is
    // 42.7 ms for the interval and 48000 / 4096 is 11.7 Hz for the window.
    rig.engine.setRateAndBufferSizeDetails (0.0, 512);
    ASSERT_LE (rig.engine.getSampleRate(), 0.0) << "labels are worked out at 48 kHz";
    EXPECT_EQ (joined (p.makeAnalysisSettingsMenu()),
               "Track shapes: All tracks\n"
               "Track shapes: All tracks > None =700\n"
               "Track shapes: All tracks > Selected tracks =701\n"
               "Track shapes: All tracks > All tracks =702 [x]\n"
               "Frequency bars: Selected tracks\n"
               "Frequency bars: Selected tracks > None =600\n"
               "Frequency bars: Selected tracks > Selected tracks =601 [x]\n"
               "Frequency bars: Selected tracks > All tracks =602\n"
               "-\n"
               "# Analysis (test knobs)\n"
               "Smoothing: 0.75 s\n"
               "Smoothing: 0.75 s > 0.10 s =100\n"
               "Smoothing: 0.75 s > 0.25 s =101\n"
               "Smoothing: 0.75 s > 0.50 s =102\n"
               "Smoothing: 0.75 s > 0.75 s (Default) =103 [x]\n"
               "Smoothing: 0.75 s > 1.00 s =104\n"
               "Smoothing: 0.75 s > 1.50 s =105\n"
               "Smoothing: 0.75 s > 2.00 s =106\n"
               "Update interval: 42.7 ms\n"
               "Update interval: 42.7 ms > 5.3 ms =200\n"
               "Update interval: 42.7 ms > 10.7 ms =201\n"
               "Update interval: 42.7 ms > 21.3 ms =202\n"
               "Update interval: 42.7 ms > 42.7 ms (Default) =203 [x]\n"
               "Update interval: 42.7 ms > 85.3 ms =204\n"
               "Silence timeout: 0.20 s\n"
               "Silence timeout: 0.20 s > 0.20 s (Default) =800 [x]\n"
               "Silence timeout: 0.20 s > 0.50 s =801\n"
               "Silence timeout: 0.20 s > 1.00 s =802\n"
               "Silence timeout: 0.20 s > 2.00 s =803\n"
               "Silence timeout: 0.20 s > 3.00 s =804\n"
               "Silence threshold: -80 dBFS\n"
               "Silence threshold: -80 dBFS > -90 dBFS =900\n"
               "Silence threshold: -80 dBFS > -80 dBFS (Default) =901 [x]\n"
               "Silence threshold: -80 dBFS > -70 dBFS =902\n"
               "Silence threshold: -80 dBFS > -60 dBFS =903\n"
               "Silence threshold: -80 dBFS > -50 dBFS =904\n"
               "Silence threshold: -80 dBFS > -40 dBFS =905\n"
               "Frequency resolution: 1/3 octave\n"
               "Frequency resolution: 1/3 octave > 1/1 octave =300\n"
               "Frequency resolution: 1/3 octave > 1/2 octave =301\n"
               "Frequency resolution: 1/3 octave > 1/3 octave (Default) =302 [x]\n"
               "Frequency resolution: 1/3 octave > 1/6 octave =303\n"
               "Analysis window: 4096\n"
               "Analysis window: 4096 > 1024 (46.9 Hz) =410\n"
               "Analysis window: 4096 > 2048 (23.4 Hz) =411\n"
               "Analysis window: 4096 > 4096 (11.7 Hz) (Default) =412 [x]\n"
               "Analysis window: 4096 > 8192 (5.9 Hz) =413\n"
               "-\n"
               "Reset analysis settings =500");

    p.setCameraMode (3);
    const auto room = rowsOf (p.makeAnalysisSettingsMenu());
    // Guards the comparison below, which joins just the first ten rows: the room's own items and
    // the first row of the usual menu.
    ASSERT_GE (room.size(), 10);
    EXPECT_EQ (room.joinIntoString ("\n", 0, 10), "Camera: Side\n"
                                                 "Camera: Side > Front =1001\n"
                                                 "Camera: Side > Top =1002\n"
                                                 "Camera: Side > Side =1003 [x]\n"
                                                 "Camera: Side > Orbit =1004\n"
                                                 "Camera: Side > -\n"
                                                 "Camera: Side > Leave the room =1000\n"
                                                 "Invert vertical drag =1100\n"
                                                 "-\n"
                                                 "Track shapes: All tracks");
}

TEST (VisualMixerMenus, AnalysisSettingsResultsChangeOneSettingEach)
{
    VisualRig rig;
    auto& p = *rig.panel;
    struct Case
    {
        int result;
        const char* what;
        std::function<double (VisualMixerPanel&)> read;
        double expected;
    };
    auto smoothing = [] (VisualMixerPanel& x) { return x.getAnalysisSettings().smoothingSeconds; };
    auto timeout = [] (VisualMixerPanel& x) { return x.getAnalysisSettings().silenceTimeoutSeconds; };
    auto threshold = [] (VisualMixerPanel& x) { return x.getAnalysisSettings().silenceThresholdDb; };
    auto bands = [] (VisualMixerPanel& x) { return (double)x.getAnalysisSettings().bandsPerOctave; };
    auto interval = [] (VisualMixerPanel& x) { return (double)x.getUpdateInterval(); };
    // The order is an exponent of two: 12 stands for 4096 samples.
    auto window = [] (VisualMixerPanel& x) { return (double)x.getWindowOrder(); };
    auto bandSetting = [] (VisualMixerPanel& x) { return (double)x.getBandSetting(); };
    auto rangeSetting = [] (VisualMixerPanel& x) { return (double)x.getRangeSetting(); };
    auto camera = [] (VisualMixerPanel& x) { return (double)x.getCameraMode(); };
    auto inverted = [] (VisualMixerPanel& x) { return x.isVerticalDragInverted() ? 1.0 : 0.0; };
    // Window results are 400 plus the order, held to 10 to 13: 405 would be order 5 and gives 10,
    // and 499 gives 13. 1100 flips the drag direction, so two in a row end where they began.
    // Result 0 changes nothing.
    const Case cases[] = {
        {101, "smoothing", smoothing, 0.25}, {106, "smoothing", smoothing, 2.0},  {204, "interval", interval, 4096},
        {200, "interval", interval, 256},    {303, "bands", bands, 6},            {300, "bands", bands, 1},
        {405, "window", window, 10},         {413, "window", window, 13},         {499, "window", window, 13},
        {411, "window", window, 11},         {804, "timeout", timeout, 3.0},      {905, "threshold", threshold, -40},
        {900, "threshold", threshold, -90},  {600, "bands shown", bandSetting, 0}, {702, "range", rangeSetting, 2},
        {700, "range", rangeSetting, 0},     {1002, "camera", camera, 2},         {1100, "inverted", inverted, 1},
        {1100, "inverted", inverted, 0},     {1000, "camera", camera, 0},         {0, "nothing", camera, 0},
    };
    for (const auto& c : cases)
    {
        p.handleAnalysisSettingsResult (c.result);
        EXPECT_DOUBLE_EQ (c.read (p), c.expected) << c.result << " " << c.what;
    }
    // By now all six analysis settings are off their defaults, with smoothing at 2.0, interval
    // 256, bands 1, order 11, timeout 3.0 and threshold -90, so the checks below can pass only if
    // the reset put each one back.
    p.handleAnalysisSettingsResult (500);
    const auto& a = p.getAnalysisSettings();
    EXPECT_DOUBLE_EQ (a.smoothingSeconds, 0.75);
    EXPECT_DOUBLE_EQ (a.silenceTimeoutSeconds, 0.2);
    EXPECT_DOUBLE_EQ (a.silenceThresholdDb, -80.0);
    EXPECT_EQ (a.bandsPerOctave, 3);
    EXPECT_EQ (p.getUpdateInterval(), 2048);
    EXPECT_EQ (p.getWindowOrder(), 12);
    // Range starts at 2 and was set to 0 by result 700, so a reset that touched it would show
    // here.
    EXPECT_EQ (p.getRangeSetting(), 0) << "the view settings are not analysis settings";
}

TEST (VisualMixerMenus, AnAnalysisSettingClearsTheMeasurementsAndAViewSettingKeepsThem)
{
    VisualRig rig;
    auto& p = *rig.panel;
    p.setCameraMode (1);
    p.updateAnalysisTaps (true);
    // One block fills the default window of 4096 samples, and a peak of 0.5, about -6 dBFS, is far
    // above the -80 dBFS silence threshold.
    std::vector<float> block (4096);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.5f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double)i / 48000.0);
    rig.engine.analysisTap.push (0, block.data(), block.data(), (int)block.size(), 1.0f, 1.0f);
    const auto id = rig.state().tracks[0].trackId;
    // Pushes no audio of its own: the block already in the tap is enough for an analysis, even
    // again after the reset.
    auto measure = [&] {
        for (int i = 0; i < 2; ++i)
            p.tick (1000.0 + i * 33.0, true);
        return p.analysisOf (id) != nullptr;
    };
    ASSERT_TRUE (measure());
    p.handleAnalysisSettingsResult (601);
    EXPECT_NE (p.analysisOf (id), nullptr) << "frequency bars are a view setting";
    // The settings are still at their defaults, so the reset changes no value, yet the
    // measurements have to go.
    p.handleAnalysisSettingsResult (500);
    EXPECT_EQ (p.analysisOf (id), nullptr) << "the reset clears every measurement";
    // A fresh measurement is needed first; otherwise the null after 902 could be left over from
    // the reset.
    ASSERT_TRUE (measure());
    p.handleAnalysisSettingsResult (902);
    EXPECT_EQ (p.analysisOf (id), nullptr);
}
