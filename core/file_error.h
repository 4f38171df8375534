#pragma once
// Error values for file-system failures, in the form "<op> <path>: <reason>".
#include <filesystem>
#include <string>
#include <system_error>

#include "core/error.h"
#include "core/path_text.h"

namespace core {

inline Error fileError(const std::string& op, const std::filesystem::path& path, std::error_code ec) {
    return Error(op + " " + core::pathToUtf8(path) + ": " + ec.message());
}

// From the current errno, after a failed C stream call.
Error fileErrorFromErrno(const std::string& op, const std::filesystem::path& path);

}  // namespace core
