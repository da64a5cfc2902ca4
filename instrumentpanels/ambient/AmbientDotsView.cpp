/*
 * Draws the engine's sound objects as dots in a small 3D scene that the mouse can orbit and zoom.
 * A timer tick copies the objects' positions and eases `smoothed` towards them; if the result
 * differs from `shown`, it becomes the new `shown` and the mesh is rebuilt from it. The mouse
 * handlers take a separate path: they change yaw, pitch or distance, and orbitCamera turns these
 * into the scene's eye point without touching the mesh. Painting draws the mesh as it stands and
 * lays the loading spinner over it.
 */
#include "instrumentpanels/ambient/AmbientDotsView.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
using Dot = AmbientInstrumentEngine::DotState;
constexpr float floorY = -2.6f;

std::uint32_t withAlpha (juce::Colour c, float alpha)
{
    return c.withAlpha (alpha).getARGB();
}

juce::Colour spinnerColour (int theme)
{
    switch (theme)
    {
        case 0: return juce::Colour (0xff57cf8c);
        case 1: return juce::Colour (0xff58c4d8);
        case 2: return juce::Colour (0xffd7a15a);
        case 3: return juce::Colour (0xff93a4c7);
        case 4: return juce::Colour (0xff6cd9b5);
        default: return juce::Colour (0xff66bbcc);
    }
}
} // namespace

// The mesh belongs to the scene; the view keeps a pointer to it. The viewport is still empty here,
// so orbitCamera falls back to an aspect of 1 until resized() runs.
AmbientDotsView::AmbientDotsView (AmbientInstrumentEngine* engine)
    : UiClockedTimer (this, UiClockedTimer::ownerBoundDivided), engineRef (makeInstrumentEngineRef (engine))
{
    scene.target = {0, 0, 0};
    scene.up = {0, 1, 0};
    scene.viewDirty = true;
    mesh = &scene.addMesh();
    orbitCamera();
}

AmbientDotsView::~AmbientDotsView()
{
    stopTimer();
}

void AmbientDotsView::orbitCamera()
{
    // Spherical to Cartesian around the origin: the starting yaw of pi, pitch 0.28 and distance 24
    // put the eye near (0, 6.6, -23.1).
    scene.eye = {std::sin (yaw) * std::cos (pitch) * distance, std::sin (pitch) * distance,
                 std::cos (yaw) * std::cos (pitch) * distance};
    scene.target = {0, 0, 0};
    scene.viewDirty = true;
    // A viewport with no height would divide by zero, and a very narrow one is held at 0.2: 20 by
    // 200 gives 0.1, raised to 0.2.
    const float aspect = viewport.getHeight() < 1 ? 1.0f : (float) viewport.getWidth() / (float) viewport.getHeight();
    scene.aspect = aspect <= 0.2f ? 0.2f : aspect;
    scene.fieldOfView = 0.9075712f;
    scene.nearPlane = 0.1f;
    scene.farPlane = 120.0f;
    scene.projectionDirty = true;
}

void AmbientDotsView::resized()
{
    viewport = getLocalBounds().reduced (12);
    viewport.setSize (juce::jmax (0, viewport.getWidth()), juce::jmax (0, viewport.getHeight()));
    orbitCamera();
    rebuildMesh();
}

bool AmbientDotsView::inViewport (const juce::MouseEvent& e) const
{
    return viewport.contains ((int) e.position.x, (int) e.position.y);
}

void AmbientDotsView::mouseDown (const juce::MouseEvent& e)
{
    if (!inViewport (e))
        return;
    dragging = true;
    lastX = (float) (int) e.position.x;
    lastY = (float) (int) e.position.y;
}

void AmbientDotsView::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    const float x = (float) (int) e.position.x, y = (float) (int) e.position.y;
    yaw -= (x - lastX) * 0.0065f;
    // The limit of 1.1 radians, about 63 degrees, keeps the line of sight from running parallel to
    // the up vector, where the camera would have no defined sideways direction. Yaw needs no
    // limit, as it is used through sine and cosine.
    pitch = juce::jlimit (-1.1f, 1.1f, pitch + (y - lastY) * 0.0065f);
    lastX = x;
    lastY = y;
    orbitCamera();
    repaint();
}

void AmbientDotsView::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void AmbientDotsView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!inViewport (e))
    {
        Component::mouseWheelMove (e, wheel);
        return;
    }
    distance = juce::jlimit (6.0f, 60.0f, distance - wheel.deltaY * 6.5f);
    orbitCamera();
    repaint();
}

void AmbientDotsView::timerCallback()
{
    auto* engine = engineRef.get();
    if (engine == nullptr)
    {
        stopTimer();
        return;
    }
    // Returning early leaves `smoothed` as it was, so the dots ease on from their last positions
    // when the view shows again.
    if (!Virodad::isShowingCached (*this) || isDimmed())
        return;
    std::array<AmbientInstrumentEngine::DotState, AmbientInstrumentEngine::maxObjects> copy;
    const int count = juce::jlimit (0, AmbientInstrumentEngine::maxObjects, engine->getScene().copyDisplay (copy.data()));
    if ((int) smoothed.size() == count)
    {
        for (int i = 0; i < count; ++i)
        {
            auto& s = smoothed[(size_t) i];
            const auto& n = copy[(size_t) i];
            // Each tick covers 23% of the remaining gap: a distance of 1 shrinks to 0.77, 0.59,
            // then 0.46.
            s.x += (n.x - s.x) * 0.23f;
            s.y += (n.y - s.y) * 0.23f;
            s.z += (n.z - s.z) * 0.23f;
            s.gain += (n.gain - s.gain) * 0.23f;
            s.glow += (n.glow - s.glow) * 0.23f;
        }
    }
    else
    {
        // A changed object count jumps to the new positions: there is nothing to ease from.
        smoothed.assign (copy.begin(), copy.begin() + count);
    }
    const auto same = [] (const Dot& a, const Dot& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.gain == b.gain && a.glow == b.glow;
    };
    // The four-iterator form also compares lengths, so a changed object count is treated as
    // movement.
    const bool moved = !std::equal (shown.begin(), shown.end(), smoothed.begin(), smoothed.end(), same);
    if (moved)
    {
        shown = smoothed;
        rebuildMesh();
    }
    // A turn takes about 37 ticks. The step is far smaller than a turn, so one subtraction is
    // enough to wrap.
    spinnerAngle += 0.17f;
    if (spinnerAngle >= 6.2831855f)
        spinnerAngle -= 6.2831855f;
    // Still objects and no spinner: the picture stands.
    if (moved || engine->getLoader().loading.load() || wasLoading)
        repaint();
    // Stored after the test above, so the first tick after a load ends still sees true and
    // repaints.
    wasLoading = engine->getLoader().loading.load();
}

void AmbientDotsView::rebuildMesh()
{
    auto* engine = engineRef.get();
    if (mesh == nullptr || engine == nullptr)
        return;
    mesh->points.clear();
    mesh->lines.clear();
    const auto accent = ThemePalette::instance().accent.primary;
    const juce::Colour grid (0xff2b3440), head (0xffa0a8c0);
    auto line = [this] (Scene3D::Vec3 a, Scene3D::Vec3 b, std::uint32_t colour) {
        mesh->lines.push_back ({a.x, a.y, a.z, b.x, b.y, b.z, colour});
    };
    // Fifteen lines each way, 1.45 apart. The outermost sit at 7 * 1.45 = 10.15, which is also the
    // half-length of the lines, so a change of spacing or count has to be carried into that
    // literal too.
    for (int i = -7; i <= 7; ++i)
    {
        const float d = (float) i * 1.45f;
        const auto c = withAlpha (grid, i == 0 ? 0.58f : 0.3f);
        line ({10.15f, floorY, d}, {-10.15f, floorY, d}, c);
        line ({d, floorY, -10.15f}, {d, floorY, 10.15f}, c);
    }
    const float twoPi = juce::MathConstants<float>::twoPi;
    for (int k = 0; k < 20; ++k)
    {
        const float a0 = (float) k / 20.0f * twoPi, a1 = (float) (k + 1) / 20.0f * twoPi;
        line ({0.55f * std::sin (a0), -1.2f, 0.55f * std::cos (a0)}, {0.55f * std::sin (a1), -1.2f, 0.55f * std::cos (a1)},
              withAlpha (head, 0.55f));
    }
    const auto nose = withAlpha (head, 0.7f);
    line ({-0.18f, -1.2f, 0.55f}, {0.18f, -1.2f, 0.55f}, nose);
    line ({0.18f, -1.2f, 0.55f}, {0.0f, -1.2f, 0.9f}, nose);
    line ({0.0f, -1.2f, 0.9f}, {-0.18f, -1.2f, 0.55f}, nose);
    const auto ear = withAlpha (head, 0.5f);
    for (float side : {-1.0f, 1.0f})
    {
        line ({0.55f * side, -1.42f, 0}, {0.7f * side, -1.2f, 0}, ear);
        line ({0.7f * side, -1.2f, 0}, {0.55f * side, -0.98f, 0}, ear);
    }
    line ({0, floorY, 0}, {0, -1.2f, 0}, withAlpha (head, 0.25f));

    const float h = juce::jmax (engine->base.heightRange.load (std::memory_order_relaxed), 1.0f);
    for (const auto& d : shown)
    {
        const float s = juce::jlimit (2.2f, 7.5f, std::abs (d.y) / h * 1.1f + d.glow * 3.6f + 2.2f);
        // Gain 0 still gives 0.22, so a silent object stays faintly visible; gain 1 gives 0.97,
        // cut to 0.95.
        const float q = juce::jlimit (0.18f, 0.95f, d.gain * 0.75f + 0.22f);
        // x and z of 22 map to 11.5 units, and y is scaled by the height setting, so an object at
        // full height lands at 4.2 whatever that setting is.
        const Scene3D::Vec3 p {d.x / 22.0f * 11.5f, d.y / h * 4.2f, d.z / 22.0f * 11.5f};
        line ({p.x, floorY, p.z}, p, withAlpha (accent, q * 0.32f));
        mesh->points.push_back ({p.x, p.y, p.z, s * 1.35f, withAlpha (accent, q * 0.2f)});
        mesh->points.push_back ({p.x, p.y, p.z, s, withAlpha (accent, q)});
    }
}

// Has to match the clip rectangle in paintContent, or project() would report points away from
// where they are drawn. A 300 by 200 view gives (13, 13, 274, 174).
juce::Rectangle<float> AmbientDotsView::sceneArea() const
{
    const auto area = getLocalBounds().toFloat().reduced (4.0f).toNearestInt();
    const int iw = juce::jmax (0, area.getWidth() - 16), ih = juce::jmax (0, area.getHeight() - 16);
    return juce::Rectangle<int> (area.getX() + 9, area.getY() + 9, iw - 2, ih - 2).toFloat();
}

std::optional<juce::Point<float>> AmbientDotsView::project (Scene3D::Vec3 p)
{
    const auto& m = scene.viewProjection();
    const float cx = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
    const float cy = m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7];
    const float cw = m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15];
    // At or behind the eye plane w is not positive, and dividing by it would mirror the point into
    // the picture.
    if (cw <= 1.0e-4f)
        return std::nullopt;
    const auto r = sceneArea();
    // Maps -1..1 to the rectangle and flips y, which grows upwards in clip space but downwards in
    // pixels.
    return juce::Point<float> (r.getX() + (cx / cw * 0.5f + 0.5f) * r.getWidth(), r.getY() + (0.5f - cy / cw * 0.5f) * r.getHeight());
}

void AmbientDotsView::paintContent (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (4.0f);
    if (area.getWidth() <= 2.0f || area.getHeight() <= 2.0f)
        return;
    Virodad::fillThemedPanel (g, area, 6.0f);
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.fillRoundedRectangle (area, 6.0f);
    const auto a = area.toNearestInt();
    const int iw = juce::jmax (0, a.getWidth() - 16), ih = juce::jmax (0, a.getHeight() - 16);
    const juce::Rectangle<int> inner (a.getX() + 8, a.getY() + 8, iw, ih);
    if (iw > 8 && ih > 8)
    {
        // The saved state restores the clip region, so the caption and spinner drawn later are not
        // cut to the scene.
        juce::Graphics::ScopedSaveState save (g);
        const juce::Rectangle<float> clip ((float) a.getX() + 9.0f, (float) a.getY() + 9.0f, (float) iw - 2.0f, (float) ih - 2.0f);
        g.reduceClipRegion (clip.toNearestInt());
        scene.draw (lineThickness, g, clip);
    }
    g.setColour (juce::Colours::white.withAlpha (0.65f));
    g.setFont (juce::Font (11.0f));
    g.drawText ("3D Space", juce::Rectangle<int> (a.getX() + 16, a.getY() + 9, juce::jmax (0, iw - 16), juce::jmax (0, juce::jmin (ih - 16, 18))),
                juce::Justification::centredRight, false);
    auto* engine = engineRef.get();
    if (engine == nullptr || !engine->getLoader().loading.load())
        return;
    const auto innerF = inner.toFloat();
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (innerF, 5.0f);
    const float r = juce::jmin ((float) ih * 0.12f, 18.0f);
    const auto centre = innerF.getCentre();
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, r, r, 0.0f, spinnerAngle, spinnerAngle + 1.8f, true);
    g.setColour (spinnerColour (engine->getTheme()).withAlpha (0.95f));
    g.strokePath (arc, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.setFont (juce::Font (10.0f));
    g.drawText ("Loading...", juce::Rectangle<int> ((int) (centre.x - 45.0f), (int) (centre.y + r + 6.0f), 90, 16),
                juce::Justification::centred, false);
}
