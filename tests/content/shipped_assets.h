#pragma once
// Access to the game's own asset folder and source tree for the content tests: the
// shipped world is read exactly as the game reads it, from the checkout itself.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/world_repository.h"
#include "l10n/game_messages.h"
#include "l10n/locale_tag.h"
#include "support/asset_bundle.h"
#include "support/json_read.h"

namespace vorn::content {

inline const std::filesystem::path& sourceRoot() {
    static const std::filesystem::path root = VORN_SOURCE_ROOT;
    return root;
}

inline const DirectoryAssetBundle& shippedBundle() {
    static const DirectoryAssetBundle bundle(sourceRoot());
    return bundle;
}

// The whole file, or an empty text when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline Json readJsonFile(const std::filesystem::path& path) { return Json::parse(readFile(path)); }

// The five record files that a language overlay mirrors.
inline constexpr std::string_view kRecordFiles[] = {"items.json", "monsters.json", "npcs.json", "companions.json",
                                                    "rooms.json"};

inline std::filesystem::path overlayFolder(std::string_view tag) {
    return sourceRoot() / "assets/data/l10n" / std::string(tag);
}

inline std::filesystem::path catalogueFile(std::string_view tag) {
    return sourceRoot() / GameMessages::assetPath(tag);
}

// A language counts as shipped once translators have put its world overlay in place.
inline bool hasWorldOverlay(std::string_view tag) {
    return tag == "en_US" || std::filesystem::is_directory(overlayFolder(tag));
}

inline std::vector<std::string> otherLanguageTags() {
    std::vector<std::string> out;
    for (std::string_view tag : LocaleTag::supportedTags) {
        if (tag != "en_US") out.emplace_back(tag);
    }
    return out;
}

inline std::vector<std::string> allLanguageTags() {
    std::vector<std::string> out;
    for (std::string_view tag : LocaleTag::supportedTags) out.emplace_back(tag);
    return out;
}

inline std::shared_ptr<const WorldDefinition> loadWorld(const std::string& tag) {
    return std::make_shared<const WorldDefinition>(WorldRepository(tag, shippedBundle()).loadFromAssets());
}

// Straight from the file, bypassing the catalogue cache and its fallback to English.
inline MessagesPtr loadMessages(const std::string& tag) {
    GameMessages::clearCache();
    auto messages = GameMessages::load(tag, shippedBundle());
    GameMessages::clearCache();
    return messages;
}

}  // namespace vorn::content
