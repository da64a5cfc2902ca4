// The sample editor's toolbar icons: where `loadToolbarIcon` finds an image,
// the icons in the palette's colour, the name shown where an icon is missing,
// the lit tool and the play button's two states.

#include "editors/ToolbarIcons.h"
#include "editors/sample/SampleEditorFixture.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedButtons.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
// The image starts out transparent and is then filled edge to edge, so a test can sample it at
// whatever point it likes and get the same colour.
juce::Image solid (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics (image).fillAll (colour);
    return image;
}

// Paints the button straight into an image of the button's own size, so it needs no window, but
// setSize must have run first. The fill gives the pixels that the button leaves alone a known
// value, which pixelsUnlike then counts against.
juce::Image paintButton (juce::Button& button, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (background);
    button.paintEntireComponent (g, false);
    return image;
}

// Compares exact ARGB values, so a faint antialiased edge pixel counts as much as a solid one.
// Pass the same opaque colour that paintButton was given, or untouched pixels would be counted
// too.
int pixelsUnlike (const juce::Image& image, juce::Colour background)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getARGB() != background.getARGB())
                ++count;
    return count;
}

struct IconFolder
{
    // Supplies an unused path, which the constructor turns into a directory. It must stay declared
    // before folder, because members are initialised in declaration order and folder reads its
    // path.
    juce::TemporaryFile name;
    juce::File folder = name.getFile();
    IconFolder()
    {
        folder.createDirectory();
        // The picture is 5 pixels wide so that its width tells it from the 48 pixel embedded icon.
        // The stream closes when the constructor returns, so the file is complete before a test
        // loads it.
        juce::FileOutputStream out (folder.getChildFile ("mine.png"));
        juce::PNGImageFormat().writeImageToStream (solid (5, 7, juce::Colours::red), out);
    }
    ~IconFolder() { folder.deleteRecursively(); }
};
} // namespace

TEST (ToolbarIcon, EmbeddedFirstThenTheResourcesFolderElseEmpty)
{
    IconFolder icons;
    struct Case
    {
        const char* resourceId;
        const char* fileName;
        bool withFolder;
        int width; // 0: empty image
    };
    const Case cases[] = {
        {"cut_png", "cut.png", false, 48},       // embedded
        {"cut_png", "mine.png", true, 48},       // embedded wins over the file
        {"absent_png", "mine.png", true, 5},     // the installed file
        {"absent_png", "missing.png", true, 0},  // neither
        {"absent_png", "mine.png", false, 0},    // no folder to look in
        {"", "", true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.resourceId) + " / " + c.fileName);
        // A default juce::File stands for having no folder. The width then names the source: 48
        // for the embedded image, 5 for the file, 0 for an empty result.
        const auto image = Virodad::loadToolbarIcon (c.resourceId, c.fileName, c.withFolder ? icons.folder : juce::File());
        EXPECT_EQ (image.isValid(), c.width > 0);
        EXPECT_EQ (image.getWidth(), c.width);
    }
}

TEST (ToolbarIcon, TintingKeepsTheShapeAndLetsDarkDetailThrough)
{
    // One pixel for each case: bright, dark and never set. The last stays transparent because the
    // image is cleared on creation.
    juce::Image icon (juce::Image::ARGB, 3, 1, true);
    icon.setPixelAt (0, 0, juce::Colour (0xffd0d0d0)); // the glyph's grey
    icon.setPixelAt (1, 0, juce::Colour (0xff303030)); // dark detail inside it
    const auto tint = juce::Colour (0xff40c0ff);
    const auto tinted = Virodad::tintToolbarIcon (icon, tint);
    EXPECT_EQ (tinted.getPixelAt (0, 0).getARGB(), tint.getARGB());
    // Brightness turns into alpha. 0x30 is 48, or about 59 once scaled so that the glyph's 0xd0
    // (208) reaches 255; the bounds 30 and 80 admit both.
    EXPECT_GT (tinted.getPixelAt (1, 0).getAlpha(), 30);
    EXPECT_LT (tinted.getPixelAt (1, 0).getAlpha(), 80);
    EXPECT_EQ (tinted.getPixelAt (2, 0).getAlpha(), 0);
    EXPECT_FALSE (Virodad::tintToolbarIcon ({}, tint).isValid());
}

TEST (SampleToolbar, EveryToolbarIconIsLoadedInThePalettesTextColour)
{
    SampleEditorFixture f;
    const auto text = ThemePalette::instance().text.bright;
    juce::Button* buttons[] = {&f.editor.getRectTool(), &f.editor.getSliceTool(), &f.editor.getFileButton(),
                               &f.editor.getCutButton(), &f.editor.getCopyButton(), &f.editor.getPasteButton()};
    for (auto* b : buttons)
    {
        SCOPED_TRACE (b->getName());
        auto* imageButton = dynamic_cast<juce::ImageButton*> (b);
        // ASSERT leaves the whole test, not just this pass, because the next line dereferences the
        // pointer.
        ASSERT_NE (imageButton, nullptr);
        const auto image = imageButton->getNormalImage();
        ASSERT_TRUE (image.isValid());
        // Only fully opaque pixels are compared, since antialiased edges carry a lower alpha. The
        // count keeps a blank image from passing, as the loop would compare nothing in it.
        int opaque = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getAlpha() == 255)
                {
                    ++opaque;
                    EXPECT_EQ (p.getARGB(), text.getARGB());
                }
        EXPECT_GT (opaque, 40) << "a glyph, not an empty tile";
    }
}

TEST (SampleToolbar, AMissingIconShowsTheButtonsNameAndALitToolItsPill)
{
    const auto background = juce::Colour (0xff101010);
    Virodad::ThemedControls::ToolButton missing ("Cut");
    missing.setSize (40, 24);
    EXPECT_GT (pixelsUnlike (paintButton (missing, background), background), 20) << "the name is drawn";

    Virodad::ThemedControls::MenuIconButton menu ("File");
    menu.setSize (48, 24);
    const auto menuImage = paintButton (menu, background);
    // Counts only the left 36 of the 48 pixels, so the chevron cannot make up for a name that was
    // not drawn.
    EXPECT_GT (pixelsUnlike (menuImage.getClippedImage ({0, 0, 36, 24}), background), 20) << "name left of the chevron";

    Virodad::ThemedControls::ToolButton tool ("Select");
    tool.setSize (28, 24);
    const auto glyph = solid (10, 10, juce::Colours::white);
    // The first false keeps the button at 28 x 24 instead of resizing it to the 10 x 10 glyph. The
    // empty overlay colours are transparent and leave the white glyph untinted.
    tool.setImages (false, true, true, glyph, 0.6f, {}, glyph, 0.8f, {}, glyph, 1.0f, {});
    const auto accent = ThemePalette::instance().accent.primary;
    const auto off = paintButton (tool, background);
    EXPECT_EQ (off.getPixelAt (0, 12).getARGB(), background.getARGB()) << "no pill while off";
    EXPECT_NE (off.getPixelAt (3, 12).getARGB(), accent.getARGB());
    tool.setToggleState (true, juce::dontSendNotification);
    const auto on = paintButton (tool, background);
    EXPECT_EQ (on.getPixelAt (3, 12).getARGB(), accent.getARGB()) << "the accent pill";
    // (14, 12) is the centre of the 28 x 24 button, where the glyph covers the pill. contrasting
    // (1.0f) goes all the way to black or white.
    EXPECT_EQ (on.getPixelAt (14, 12).getARGB(), accent.contrasting (1.0f).getARGB()) << "the image in the contrast";
}

TEST (SampleToolbar, ThePlayButtonShowsStopWhileTheClipIsPreviewed)
{
    SampleEditorFixture f;
    // Casting to a reference throws if the button is of another type, so the test fails here
    // rather than later on a null pointer.
    auto& play = dynamic_cast<juce::ImageButton&> (f.editor.getPlayButton());
    EXPECT_EQ (play.getButtonText(), "Play") << "no images yet: the name stands in";
    EXPECT_EQ (play.getTooltip(), "Play sample");
    EXPECT_FALSE (play.getNormalImage().isValid());

    const auto playImage = solid (8, 8, juce::Colours::green), stopImage = solid (8, 8, juce::Colours::red);
    f.editor.setPlaySampleIcons (playImage, stopImage);
    EXPECT_EQ (play.getNormalImage().getPixelAt (1, 1), juce::Colours::green);
    f.editor.setPreviewing (true);
    EXPECT_EQ (play.getNormalImage().getPixelAt (1, 1), juce::Colours::red);
    EXPECT_EQ (play.getTooltip(), "Stop preview");
    f.editor.setPreviewing (false);
    EXPECT_EQ (play.getNormalImage().getPixelAt (1, 1), juce::Colours::green);
    EXPECT_EQ (play.getTooltip(), "Play sample");

    int plays = 0;
    f.editor.onPlaySample = [&] { ++plays; };
    // triggerClick only posts a message, so the callback runs once the dispatch loop below has had
    // its 20 ms. Checking plays directly after this line would still find 0.
    play.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (plays, 1);
}
