#pragma once

#include <cstdint>
#include <variant>

// What the arrangement asks of the clip editors: select a clip, open it in
// its editor, or clear the selection. The content editor's presenter handles them.
namespace Virodad::ContentEditor
{
struct SelectContentIntent
{
    int trackIndex = -1;
    int64_t contentId = 0;
};

struct OpenContentIntent
{
    int trackIndex = -1;
    int64_t contentId = 0;
};

struct DeselectAllContentIntent
{
};

using ContentEditorIntent = std::variant<SelectContentIntent, OpenContentIntent, DeselectAllContentIntent>;
} // namespace Virodad::ContentEditor
