#pragma once
// Administrator confirmation for the administrative bound operations: asks the
// portal's "/admin/me" whether `token` belongs to a signed-in administrator.
#include <string>

#include "core/error.h"
#include "launcher/app.h"

namespace launcher {

inline constexpr const char* kAdminOnlyMessage = "Chức năng này chỉ dành cho quản trị viên.";

// std::nullopt when confirmed; otherwise the error
// "Chức năng này chỉ dành cho quản trị viên.".
core::Status requireAdmin(App& app, const std::string& token);

}  // namespace launcher
