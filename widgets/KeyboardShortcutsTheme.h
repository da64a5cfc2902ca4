#pragma once

// The colour roles the keyboard shortcuts editor paints with, read from the
// theme palette at paint time.

#include "theme/ThemePalette.h"

namespace Virodad::KeyboardShortcutsTheme
{
struct Roles
{
    juce::Colour background, panel, text, dimText, accent, border, selection;
};

inline Roles roles()
{
    const auto& p = ThemePalette::instance();
    return {p.dialog.background, p.dialog.rowOdd,  p.dialog.titleText,  p.dialog.subduedText,
            p.accent.primary,    p.combo.outline, p.dialog.rowSelected};
}
} // namespace Virodad::KeyboardShortcutsTheme
