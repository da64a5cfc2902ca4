#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// The main window stays empty until the shell arrives; closing it quits.
class MainWindow final : public juce::DocumentWindow
{
public:
    MainWindow()
        : juce::DocumentWindow ("Virodad",
                                juce::Colour (0xff1e1e24),
                                juce::DocumentWindow::allButtons)
    {
        // JUCE's own title bar: the close button works without a window manager (Xvfb).
        setUsingNativeTitleBar (false);
        setResizable (true, true);
        centreWithSize (1280, 800);
        setVisible (true);
    }

    void closeButtonPressed() override
    {
        juce::JUCEApplication::getInstance()->systemRequestedQuit();
    }
};

class VirodadApp final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Virodad"; }
    const juce::String getApplicationVersion() override { return "0.1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        mainWindow = std::make_unique<MainWindow>();
    }

    void shutdown() override
    {
        mainWindow.reset();
    }

    void systemRequestedQuit() override
    {
        quit();
    }

private:
    std::unique_ptr<MainWindow> mainWindow;
};
} // namespace

START_JUCE_APPLICATION (VirodadApp)
