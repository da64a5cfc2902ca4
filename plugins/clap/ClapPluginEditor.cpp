/*
 * Shows a plug-in's GUI either inside an X11 child window of the editor or, if that cannot be had,
 * in a window of the plug-in's own. The editor measures in JUCE units and the plug-in in its own
 * pixels, so sizes cross between them through combinedScale(). Sizes chosen by the plug-in arrive
 * through applyPluginSize() or the resize handler; sizes chosen by the user go from resized() to
 * negotiateSize(). applyingSize and lastNegotiated keep one direction from setting off the other.
 * The plug-in's GUI is created after the native window that hosts it.
 */
#include "plugins/clap/ClapPluginEditor.h"

#include "plugins/clap/ClapPluginInstance.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cmath>

namespace Virodad::Clap
{
namespace
{
// Stands in for a Win32 child window: an X11 window of JUCE's XEmbed host
// inside the editor, whose id the plug-in gets as its parent.
class X11NativeWindow final : public ClapNativeWindow
{
public:
    // The embed takes no keyboard focus, and the foreign window may not resize the component: size
    // changes go through the editor instead.
    X11NativeWindow() : embed (false, false) {}
    juce::Component& getComponent() override { return embed; }
    const char* getApi() const override { return windowApiX11; }
    clap_xwnd getHandle() override { return (clap_xwnd)embed.getHostWindowID(); }
    bool isValid() override { return embed.getHostWindowID() != 0; }
    void updateBounds() override { embed.updateEmbeddedBounds(); }

private:
    juce::XEmbedComponent embed;
};

bool canEmbedHere()
{
    // JUCE's XEmbed host needs an X display.
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}
} // namespace

// An early return leaves guiCreated unset, and paint() then shows a message at the default size.
ClapPluginEditor::ClapPluginEditor (ClapPluginInstance& owner)
    : juce::AudioProcessorEditor (owner), instance (owner), gui (owner.getGuiExtension())
{
    setSize (320, 120);
    if (gui == nullptr || gui->create == nullptr || instance.getPlugin() == nullptr)
        return;

    createNativeWindow();
    // Having no native window is what selects floating mode; createGui() passes the choice on to
    // the plug-in.
    floating = nativeWindow == nullptr;
    if (auto* peer = getPeer())
        nativeScale = (float)peer->getPlatformScaleFactor();

    // The posted lambdas may run after the editor is gone, so they hold a SafePointer and test it
    // before use.
    juce::Component::SafePointer<ClapPluginEditor> self (this);
    instance.guiResizeHandler = [self] (int width, int height) {
        juce::MessageManager::callAsync ([self, width, height] {
            if (self == nullptr || self->floating || width <= 0 || height <= 0)
                return;
            // The plug-in has picked a new size, so the last agreed one no longer counts. Left in
            // place, it would make resized() skip a later drag back to that size.
            self->lastNegotiated = {};
            self->setEditorSize ({self->toEditor (width), self->toEditor (height)});
        });
    };
    instance.guiClosedHandler = [self] {
        juce::MessageManager::callAsync ([self] {
            if (self == nullptr)
                return;
            // The window is looked up when the message runs, since the editor may have been moved
            // to another parent by then.
            if (auto* window = dynamic_cast<juce::DocumentWindow*> (self->getTopLevelComponent()))
                window->closeButtonPressed();
        });
    };

    createGui();
    if (isEmbedded())
        scaleNotifier = std::make_unique<juce::NativeScaleFactorNotifier> (this, [self] (float scale) {
            if (self == nullptr)
                return;
            // A scale that is not positive falls back to 1. The size is updated before the
            // placement, so the native window gets the final bounds.
            self->nativeScale = scale > 0.0f ? scale : 1.0f;
            self->applyPluginSize();
            self->placeNativeWindow();
        });
}

ClapPluginEditor::~ClapPluginEditor()
{
    cancelPendingUpdate();
    instance.editorBeingDeleted (this);
    // Cleared before the plug-in's GUI is torn down: a resize request made during hide or destroy
    // finds no handler and is refused.
    instance.guiResizeHandler = nullptr;
    instance.guiClosedHandler = nullptr;
    if (auto* plugin = instance.getPlugin(); guiCreated && plugin != nullptr)
    {
        if (gui->hide != nullptr)
            gui->hide (plugin);
        if (gui->destroy != nullptr)
            gui->destroy (plugin);
    }
    guiCreated = false;
    scaleNotifier.reset();
    // Released after the plug-in's GUI, whose window sits inside this one.
    nativeWindow.reset();
}

void ClapPluginEditor::log (const juce::String& text) const
{
    juce::Logger::writeToLog ("[CLAP][gui] " + instance.getName() + text);
}

// A native scale of 1.5 and a UI scale of 1.2 give 1.8 plug-in pixels per editor unit. The result
// is positive, so callers may divide by it.
double ClapPluginEditor::combinedScale() const
{
    const double x = (double)nativeScale * (double)juce::Desktop::getInstance().getGlobalScaleFactor();
    return x > 0.0 ? x : 1.0;
}

// Rounding makes the round trip inexact: at scale 1.5, 601 pixels become 401 editor units, which
// convert back to 602. This is why resized() tolerates a difference of one pixel.
int ClapPluginEditor::toPlugin (int v) const
{
    const double x = combinedScale();
    return x > 0.0 ? std::max (1, (int)std::lround (v * x)) : std::max (1, v);
}

int ClapPluginEditor::toEditor (int v) const
{
    const double x = combinedScale();
    return x > 0.0 ? std::max (1, (int)std::lround (v / x)) : std::max (1, v);
}

// A zero width or height counts as failure. The outputs may hold a partial answer then, so they
// are meaningful only when this returns true.
bool ClapPluginEditor::pluginSize (uint32_t& w, uint32_t& h) const
{
    auto* plugin = instance.getPlugin();
    w = h = 0;
    return gui->get_size != nullptr && plugin != nullptr && gui->get_size (plugin, &w, &h) && w != 0 && h != 0;
}

void ClapPluginEditor::setEditorSize (Size s)
{
    // setSize() calls resized() before it returns. The flag makes that call stop after moving the
    // native component, so a size that came from the plug-in is not negotiated back to it.
    const juce::ScopedValueSetter<bool> applying (applyingSize, true);
    setSize (s.width, s.height);
}

void ClapPluginEditor::createNativeWindow()
{
    auto* plugin = instance.getPlugin();
    // A non-empty DISPLAY does not prove that a window can be made, so isValid() checks the result
    // as well. On failure nativeWindow stays null, which callers read as floating.
    if (gui->is_api_supported == nullptr || plugin == nullptr || !gui->is_api_supported (plugin, windowApiX11, false)
        || !canEmbedHere())
        return;
    auto window = std::make_unique<X11NativeWindow>();
    if (window->isValid())
        nativeWindow = std::move (window);
}

void ClapPluginEditor::createGui()
{
    auto* plugin = instance.getPlugin();
    if (gui == nullptr || plugin == nullptr)
        return;

    guiCreated = gui->create (plugin, windowApiX11, floating);
    if (!guiCreated)
    {
        // Clearing both marks the editor as neither embedded nor floating.
        nativeWindow.reset();
        floating = false;
        return;
    }

    if (nativeWindow != nullptr)
    {
        canResize = gui->can_resize != nullptr && gui->can_resize (plugin);
        addAndMakeVisible (nativeWindow->getComponent());
        // Scale and size are settled before the plug-in is attached to its parent, so it does not
        // first appear at a wrong size.
        applyPluginSize();

        clap_window_t window{};
        window.api = nativeWindow->getApi();
        window.x11 = nativeWindow->getHandle();
        // A refused parent is not the end: the embedded GUI is destroyed and a floating one is
        // created in its place.
        if (gui->set_parent == nullptr || !gui->set_parent (plugin, &window))
        {
            // The plug-in will not live in our window: let it show its own.
            removeChildComponent (&nativeWindow->getComponent());
            nativeWindow.reset();
            if (gui->destroy != nullptr)
                gui->destroy (plugin);
            floating = true;
            canResize = false;
            // The remembered scale belonged to the GUI just destroyed.
            lastScaleSent = 0.0;
            guiCreated = gui->create (plugin, windowApiX11, true);
        }
    }

    if (guiCreated)
    {
        if (floating)
        {
            if (gui->suggest_title != nullptr)
                gui->suggest_title (plugin, instance.getName().toRawUTF8());
            setSize (320, 120);
        }
        if (gui->show != nullptr)
            gui->show (plugin);
    }

    // Negotiation ends in set_size, so without it a resizable GUI could not follow the editor.
    if (canResize && gui->set_size == nullptr)
    {
        canResize = false;
        log (" can_resize is true but the plugin exposes no set_size - treating the GUI as fixed size");
    }
    // May clear canResize when the hints lock both axes, so it has to run before setResizable()
    // below.
    readResizeHints();

    if (isEmbedded())
    {
        const juce::String hints = hintsKnown ? "h" + juce::String (canResizeHorizontally ? 1 : 0) + " v"
                                                    + juce::String (canResizeVertically ? 1 : 0) + " aspect="
                                                    + (preserveAspect ? juce::String (aspectWidth) + ":" + juce::String (aspectHeight)
                                                                      : juce::String ("free"))
                                              : juce::String ("none");
        log (" resize contract: can_resize=" + juce::String (canResize ? "yes" : "no") + " adjust_size="
             + (gui->adjust_size != nullptr ? "yes" : "no") + " set_size=" + (gui->set_size != nullptr ? "yes" : "no")
             + " hints=" + hints);
    }
    setResizable (canResize && !floating, false);
}

void ClapPluginEditor::readResizeHints()
{
    // Starts from "no hints, both axes free", so that an early return leaves no values from an
    // earlier GUI. Clearing the last reported size lets the first negotiation be logged again.
    hintsKnown = false;
    canResizeHorizontally = canResizeVertically = true;
    preserveAspect = false;
    aspectWidth = aspectHeight = 0;
    lastReportedPluginSize = {};

    auto* plugin = instance.getPlugin();
    if (!canResize || floating || gui->get_resize_hints == nullptr || plugin == nullptr)
        return;
    clap_gui_resize_hints_t hints{};
    if (!gui->get_resize_hints (plugin, &hints))
        return;
    hintsKnown = true;
    canResizeHorizontally = hints.can_resize_horizontally;
    canResizeVertically = hints.can_resize_vertically;
    // A ratio is kept only if both axes can move and neither part is zero; negotiateSize() divides
    // by aspectWidth.
    preserveAspect = hints.preserve_aspect_ratio && canResizeHorizontally && canResizeVertically
                  && hints.aspect_ratio_width != 0 && hints.aspect_ratio_height != 0;
    aspectWidth = hints.aspect_ratio_width;
    aspectHeight = hints.aspect_ratio_height;
    if (!canResizeHorizontally && !canResizeVertically)
    {
        canResize = false;
        log (" can_resize is true but its resize hints lock both axes - treating the GUI as fixed size");
    }
}

void ClapPluginEditor::applyPluginSize()
{
    auto* plugin = instance.getPlugin();
    if (!guiCreated || nativeWindow == nullptr || plugin == nullptr)
        return;
    const double x = combinedScale();
    // The scale is sent before the size is read, because the plug-in's size may depend on it. It
    // goes out again only when it has changed.
    if (!juce::approximatelyEqual (x, lastScaleSent))
    {
        if (gui->set_scale != nullptr)
            gui->set_scale (plugin, x);
        lastScaleSent = x;
    }
    uint32_t w = 0, h = 0;
    if (pluginSize (w, h))
    {
        lastNegotiated = {};
        setEditorSize ({toEditor ((int)w), toEditor ((int)h)});
        // Recorded only after a size was read. Until then resized() sees a different scale and
        // comes back here. At scale 2, a GUI of 800x600 gives an editor of 400x300.
        lastAppliedScale = x;
        log (" nativeScale=" + juce::String (nativeScale, 3) + " uiScale="
             + juce::String (juce::Desktop::getInstance().getGlobalScaleFactor(), 3) + " combined=" + juce::String (x, 3)
             + " pluginSize=" + juce::String (w) + "x" + juce::String (h) + " (physical px) -> editor="
             + juce::String (getWidth()) + "x" + juce::String (getHeight()));
    }
}

void ClapPluginEditor::placeNativeWindow()
{
    if (nativeWindow == nullptr)
        return;
    nativeWindow->getComponent().setBounds (getLocalBounds());
    // Setting the component's bounds may change nothing when just the surroundings moved, so the
    // X11 window is also told to update itself.
    nativeWindow->updateBounds();
}

void ClapPluginEditor::resized()
{
    if (nativeWindow != nullptr)
        nativeWindow->getComponent().setBounds (getLocalBounds());
    if (applyingSize || !guiCreated || floating)
        return;
    // The UI scale can change without the notifier firing. The plug-in's own size is then read
    // afresh instead of treating the new bounds as a user's drag.
    if (!juce::approximatelyEqual (combinedScale(), lastAppliedScale))
    {
        applyPluginSize();
        placeNativeWindow();
        return;
    }
    // The size that came out of the last negotiation is not negotiated a second time.
    if (!canResize || Size{getWidth(), getHeight()} == lastNegotiated)
        return;
    uint32_t w = 0, h = 0;
    // The plug-in already matches, within the one pixel that rounding can cost.
    if (pluginSize (w, h) && std::abs ((int)w - toPlugin (getWidth())) <= 1 && std::abs ((int)h - toPlugin (getHeight())) <= 1)
        return;
    Size r;
    // A differing answer snaps the editor to what the plug-in really took.
    if (negotiateSize (getWidth(), getHeight(), r) && r.width > 0 && r.height > 0
        && !(r == Size{getWidth(), getHeight()}))
        setEditorSize (r);
}

// Takes and returns editor units but works in plug-in pixels. The request is bent to the hints,
// offered to adjust_size, applied with set_size and then read back. Returns false if no resulting
// size can be determined.
bool ClapPluginEditor::negotiateSize (int width, int height, Size& answer)
{
    auto* plugin = instance.getPlugin();
    if (gui->set_size == nullptr || plugin == nullptr || width <= 0 || height <= 0)
        return false;

    const Size requested{toPlugin (width), toPlugin (height)};
    uint32_t cw = 0, ch = 0;
    if (!pluginSize (cw, ch))
        cw = ch = 0;

    Size proposal = requested;
    if (hintsKnown)
    {
        // A locked axis keeps the plug-in's current length, provided that it could be read.
        if (!canResizeHorizontally && cw != 0)
            proposal.width = (int)cw;
        if (!canResizeVertically && ch != 0)
            proposal.height = (int)ch;
        if (preserveAspect)
            proposal.height = std::max (1, (int)((juce::int64)proposal.width * aspectHeight / aspectWidth));
    }

    Size working = proposal;
    // A missing function, a refusal or a zero length all count as no answer, and the proposal then
    // stands.
    auto adjust = [&] (Size s, Size& out) {
        uint32_t aw = (uint32_t)s.width, ah = (uint32_t)s.height;
        if (gui->adjust_size == nullptr || !gui->adjust_size (plugin, &aw, &ah) || aw == 0 || ah == 0)
            return false;
        out = {(int)aw, (int)ah};
        return true;
    };
    Size adjusted;
    if (adjust (proposal, adjusted))
    {
        working = adjusted;
        // If the plug-in changed one axis alone, it may have held on to the axis the user was not
        // dragging. Say 800x600 is asked to become 1000x600 and adjust_size answers 800x600. The
        // area 600000 divided by 800 gives a second try of 1000x750. If that is accepted, it lies
        // 150 from the request against 200 for the first, so it wins.
        const bool widthOnly = adjusted.width != proposal.width && adjusted.height == proposal.height;
        const bool heightOnly = adjusted.height != proposal.height && adjusted.width == proposal.width;
        if ((widthOnly || heightOnly) && cw != 0 && ch != 0)
        {
            const double currentAspect = (double)cw / (double)ch;
            const double requestedAspect = (double)requested.width / (double)requested.height;
            if ((widthOnly && currentAspect <= requestedAspect) || (heightOnly && currentAspect > requestedAspect))
            {
                const double area = (double)proposal.width * proposal.height;
                const Size second = widthOnly
                                      ? Size{proposal.width, std::max (1, (int)std::lround (area / adjusted.width))}
                                      : Size{std::max (1, (int)std::lround (area / adjusted.height)), proposal.height};
                Size adjustedAgain;
                auto distance = [&requested] (Size s) {
                    return std::abs (s.width - requested.width) + std::abs (s.height - requested.height);
                };
                if (adjust (second, adjustedAgain) && distance (adjustedAgain) < distance (adjusted))
                    working = adjustedAgain;
            }
        }
    }

    const bool accepted = gui->set_size (plugin, (uint32_t)working.width, (uint32_t)working.height);
    Size actual;
    uint32_t aw = 0, ah = 0;
    // The size read back outranks the return value. After a refusal it is still the answer, so the
    // editor returns to the size the plug-in kept.
    if (pluginSize (aw, ah))
        actual = {(int)aw, (int)ah};
    else if (accepted)
        actual = working;
    else
        return false;

    // Logged only when the resulting size differs from the last one logged, so a drag the plug-in
    // does not follow leaves few lines.
    if (!(actual == lastReportedPluginSize))
    {
        lastReportedPluginSize = actual;
        const juce::String outcome = !accepted                ? " -> REFUSED, plugin stays at "
                                   : actual == working ? " -> accepted "
                                                             : " -> ACCEPTED BUT DID NOT MOVE, still at ";
        log (" resize: requested " + juce::String (requested.width) + "x" + juce::String (requested.height)
             + " -> working " + juce::String (working.width) + "x" + juce::String (working.height) + outcome
             + juce::String (actual.width) + "x" + juce::String (actual.height) + " (plugin units)");
    }
    // Kept in editor units, because resized() compares it with the editor's own bounds.
    lastNegotiated = {toEditor (actual.width), toEditor (actual.height)};
    answer = lastNegotiated;
    return true;
}

// Not a plain query: it resizes the plug-in on the way. A GUI that cannot be resized, or a failed
// negotiation, yields the editor's current size.
std::pair<int, int> ClapPluginEditor::negotiateEditorSize (int width, int height)
{
    if (canResize && isEmbedded())
    {
        Size r;
        if (negotiateSize (width, height, r) && r.width > 0 && r.height > 0)
            return {r.width, r.height};
    }
    return {getWidth(), getHeight()};
}

// Runs when the editor gains or changes its window, the first point at which a peer may exist.
void ClapPluginEditor::parentHierarchyChanged()
{
    applyPluginSize();
    placeNativeWindow();
    auto* plugin = instance.getPlugin();
    // The transient parent needs a native handle. transientSet takes the plug-in's answer, so a
    // refusal is tried again at the next hierarchy change.
    if (isFloating() && !transientSet && gui->set_transient != nullptr && plugin != nullptr)
        if (auto* peer = getPeer(); peer != nullptr && peer->getNativeHandle() != nullptr)
        {
            clap_window_t window{};
            window.api = windowApiX11;
            window.x11 = (clap_xwnd)peer->getNativeHandle();
            transientSet = gui->set_transient (plugin, &window);
        }
    if (isEmbedded() && !nativeWindow->isValid())
        triggerAsyncUpdate();
}

void ClapPluginEditor::handleAsyncUpdate()
{
    // Checked again, since the state may have changed between the trigger and this call.
    if (isEmbedded() && !nativeWindow->isValid())
        rebuildEmbed();
}

void ClapPluginEditor::rebuildEmbed()
{
    auto* plugin = instance.getPlugin();
    if (gui == nullptr || plugin == nullptr || nativeWindow == nullptr)
        return;
    log (" embedded host window was destroyed (peer recreated) - rebuilding the embed");
    removeChildComponent (&nativeWindow->getComponent());
    nativeWindow.reset();
    if (gui->hide != nullptr)
        gui->hide (plugin);
    if (gui->destroy != nullptr)
        gui->destroy (plugin);
    guiCreated = canResize = false;
    // combinedScale() is positive, so zero matches no real scale and the new GUI is sent its scale
    // afresh.
    lastScaleSent = lastAppliedScale = 0.0;
    createNativeWindow();
    floating = nativeWindow == nullptr;
    if (auto* peer = getPeer())
        nativeScale = (float)peer->getPlatformScaleFactor();
    createGui();
    placeNativeWindow();
    // The notifier serves the embedded window; a floating GUI has no use for it.
    if (floating)
        scaleNotifier.reset();
}

juce::String ClapPluginEditor::getMessageText() const
{
    // guiCreated separates a plug-in that shows its own window from one that has no usable GUI.
    return instance.getName()
         + (guiCreated ? juce::String ("\nis showing its own window.") : juce::String ("\nhas no editor this host can open."));
}

void ClapPluginEditor::paint (juce::Graphics& g)
{
    if (nativeWindow != nullptr && guiCreated)
        return; // the embedded GUI covers the editor
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    const auto area = getLocalBounds().reduced (10);
    g.drawFittedText (getMessageText(), area.getX(), area.getY(), std::max (0, area.getWidth()),
                      std::max (0, area.getHeight()), juce::Justification::centred, 3);
}
} // namespace Virodad::Clap
