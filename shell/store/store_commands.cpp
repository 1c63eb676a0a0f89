#include <future>
#include <system_error>

#include "commands/commands.hpp"
#include "core/base64.hpp"
#include "store/file_io.hpp"
#include "store/paths.hpp"
#include "store/protected_blob.hpp"
#include "store/shop_store.hpp"

namespace kx::commands {

namespace {

Json saved_path(const std::filesystem::path& legacy) { return Json{{"path", store::path_text(legacy)}}; }

// What the legacy file holds, as the page expects it: null when nothing usable is there.
CommandResult load_legacy_snapshot(std::string_view org_id) {
    auto path = store::legacy_snapshot_path(org_id);
    if (!path) return std::move(path).take_error();
    auto bytes = store::read_whole_file(*path);
    if (!bytes) return std::move(bytes).take_error();
    if (!bytes->has_value() || (*bytes)->empty()) return Json(nullptr);
    auto plain = store::unprotect_snapshot(**bytes);
    if (!plain) return std::move(plain).take_error();
    if (plain->empty()) return Json(nullptr);
    return Json(encode_base64(*plain));
}

}  // namespace

CommandResult save_shop_db(const std::string& org_id, const std::string& data_base64) {
    if (auto ok = store::check_org_id(org_id); !ok) return std::move(ok).take_error();
    auto legacy = store::legacy_snapshot_path(org_id);
    if (!legacy) return std::move(legacy).take_error();
    auto plain = decode_base64_lenient(data_base64);
    if (!plain) return std::move(plain).take_error();
    // The first protection also makes the user's key when there is none yet, so the second one
    // below, on a thread of its own, only ever reads it.
    auto stored_blob = store::protect_snapshot(*plain);
    if (!stored_blob) return std::move(stored_blob).take_error();

    auto store_path = store::shop_store_path(org_id);
    if (!store_path) return std::move(store_path).take_error();

    // The legacy copy gets a blob of its own (a fresh nonce), as two separate protections. It is
    // sealed and written to its temporary sibling while the store takes its copy, and takes its
    // name only once the store has it, so a failed store save leaves the legacy file as it was.
    std::future<Status> legacy_written = std::async(std::launch::async, [&plain, &legacy]() -> Status {
        auto legacy_blob = store::protect_snapshot(*plain);
        if (!legacy_blob) return std::move(legacy_blob).take_error();
        return store::write_temp_sibling(*legacy, *legacy_blob);
    });
    Status stored = [&]() -> Status {
        auto db = store::ShopDb::open(*store_path);
        if (!db) return std::move(db).take_error();
        if (auto ok = db->prepare_schema(); !ok) return ok;
        return db->save_snapshot(*stored_blob);
    }();
    Status legacy_ready = legacy_written.get();
    if (!stored) {
        if (legacy_ready) {
            std::error_code ignored;
            std::filesystem::remove(store::temp_sibling(*legacy), ignored);
        }
        return std::move(stored).take_error();
    }
    if (!legacy_ready) return std::move(legacy_ready).take_error();
    if (auto ok = store::rename_temp_sibling(*legacy); !ok) return std::move(ok).take_error();
    return saved_path(*legacy);
}

CommandResult load_shop_db(const std::string& org_id) {
    if (auto ok = store::check_org_id(org_id); !ok) return std::move(ok).take_error();
    auto store_path = store::shop_store_path(org_id);
    if (!store_path) return std::move(store_path).take_error();
    if (!store::file_exists(*store_path)) return load_legacy_snapshot(org_id);

    std::optional<std::string> blob;
    {
        auto db = store::ShopDb::open(*store_path);
        if (!db) return std::move(db).take_error();
        auto read = db->read_snapshot();
        if (!read) return std::move(read).take_error();
        blob = std::move(*read);
    }
    if (!blob.has_value() || blob->empty()) return load_legacy_snapshot(org_id);
    // A stored blob that does not open is reported, never papered over with the older
    // legacy copy: the page then offers the repair from the cloud.
    auto plain = store::open_stored_snapshot(*blob);
    if (!plain) return std::move(plain).take_error();
    if (plain->empty()) return load_legacy_snapshot(org_id);
    return Json(encode_base64(*plain));
}

CommandResult persist_shop_db(const std::string& org_id) {
    if (auto ok = store::check_org_id(org_id); !ok) return std::move(ok).take_error();
    auto legacy = store::legacy_snapshot_path(org_id);
    if (!legacy) return std::move(legacy).take_error();
    return saved_path(*legacy);
}

CommandResult list_shop_orgs() {
    auto dir = store::data_folder();
    if (!dir) return std::move(dir).take_error();
    Json names = Json::array();
    if (!store::file_exists(*dir)) return names;

    std::error_code ec;
    std::filesystem::directory_iterator listing(*dir, ec);
    if (ec) return fail(ec.message());
    for (const std::filesystem::directory_iterator end; listing != end; listing.increment(ec)) {
        const std::filesystem::path org_dir = listing->path();
        if (!store::file_exists(org_dir / store::kShopStoreFileName) &&
            !store::file_exists(org_dir / store::kLegacySnapshotFileName)) {
            continue;
        }
        // A name that does not convert without loss could not be sent back as an identifier.
        auto name = store::path_utf8(org_dir.filename());
        if (!name) continue;
        names.push_back(std::move(*name));
    }
    if (ec) return fail(ec.message());
    return names;
}

CommandResult local_data_dir() {
    auto dir = store::data_folder();
    if (!dir) return std::move(dir).take_error();
    return Json(store::path_text(*dir));
}

}  // namespace kx::commands
