#pragma once
// The JSON Schema files under schema/: the one description of each shape the
// launcher, the portal and the pages exchange. A test reads one and checks
// its own side's table against it. The tests' target defines
// TAVRIN_SCHEMA_DIR (tavrin_schema_test in CMake).
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

// The schema file `name`, its object keys in file order.
inline nlohmann::ordered_json readSchema(const std::string& name) {
    std::ifstream in(std::string(TAVRIN_SCHEMA_DIR) + "/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read schema/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::ordered_json::parse(text.str());
}

// Each property of an object schema with its "default" ("" when none), in
// file order.
inline std::vector<std::pair<std::string, std::string>> schemaDefaults(const nlohmann::ordered_json& schema) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [key, property] : schema.at("properties").items())
        out.emplace_back(key, property.contains("default") ? property["default"].get<std::string>() : "");
    return out;
}

}  // namespace testing_support
