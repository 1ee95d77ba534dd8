#pragma once
// The world files the pictures follow, read from the source tree the generator
// is given, and the picture paths their records name.
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "picture_registry.h"

namespace art {

using WorldJson = nlohmann::ordered_json;

// assets/data/<name> parsed, or a discarded value when it is missing or not JSON.
inline WorldJson readWorldFile(const std::string& name) {
    std::ifstream in(pic_gen::sourceRoot() + "/assets/data/" + name);
    if (!in) return WorldJson(WorldJson::value_t::discarded);
    return WorldJson::parse(in, nullptr, false);
}

inline std::string textOf(const WorldJson& record, const char* key, const std::string& fallback) {
    const auto v = record.find(key);
    return v != record.end() && v->is_string() ? v->get<std::string>() : fallback;
}

// The picture a record names under `key`, or <folder>/<id>.png when it names none.
inline std::string picturePath(const WorldJson& record, const char* key, const std::string& folder) {
    const std::string own = textOf(record, key, "");
    return own.empty() ? folder + "/" + textOf(record, "id", "") + ".png" : own;
}

}  // namespace art
