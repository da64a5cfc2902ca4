#pragma once

// Master bus layout ids shared by the project state and the engine:
// 0 stereo, 1 "5.1", 2 "7.1", 3 "5.1.4", 4 "7.1.4".

namespace Virodad
{
// Ids 0..4 are kept, anything else gives 0 (stereo).
int sanitizeMasterLayout (int layoutId) noexcept;
} // namespace Virodad
