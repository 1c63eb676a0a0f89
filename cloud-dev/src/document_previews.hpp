#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "service.hpp"

namespace kx::cloud {

// How long a preview address opens its file.
constexpr int64_t kPreviewLinkSeconds = 600;

// Keeps an uploaded document's bytes under its file identifier.
void store_document_file(Database& db, const std::string& org_id, const std::string& file_id, const std::string& mime,
                         const std::string& bytes);
void delete_document_file(Database& db, const std::string& org_id, const std::string& file_id);
bool has_document_file(Database& db, const std::string& org_id, const std::string& file_id);

// The type a preview is shown as: HEIC and HEIF pictures are served as PNG.
std::string preview_mime(const std::string& stored_mime);

// An address on this service that opens one file for kPreviewLinkSeconds without credentials:
// a random nonce, the expiry and a MAC over both and the file, under a key this process draws.
std::string preview_link(const std::string& own_origin, const std::string& file_id, int64_t now_seconds);

// A HEIC or HEIF picture as PNG bytes; nothing when it cannot be read.
std::optional<std::string> heif_to_png(const std::string& bytes);

void add_document_preview_routes(Router& router);

// Demo documents name their file in the seed folder ("file"); its bytes are put beside the
// name (Base64) before the seed is stored.
void attach_seed_document_files(nlohmann::json& seed, const std::filesystem::path& folder);

}  // namespace kx::cloud
