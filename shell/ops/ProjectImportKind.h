#pragma once

namespace Virodad
{
// The other applications' project files the shell imports.
enum class ProjectImportKind : int
{
    dawProject,
    reaper
};
} // namespace Virodad
