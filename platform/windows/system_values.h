#pragma once
// Values the system keeps: registry strings and environment variables, in
// UTF-8. Windows only.
#include <optional>
#include <string>

namespace platform::win {

enum class RegistryHive { LocalMachine, CurrentUser };

// The string value `name` (empty: the key's default value) of `subkey`;
// nullopt when the key or value is missing or not a string. Environment
// references in an expandable string are expanded.
std::optional<std::string> registryString(RegistryHive hive, const std::string& subkey, const std::string& name);

// The environment variable's value; empty when unset.
std::string environmentText(const std::string& name);
// Sets the variable for this process and the children it starts from now
// on; an empty value removes it.
void setEnvironmentText(const std::string& name, const std::string& value);

}  // namespace platform::win
