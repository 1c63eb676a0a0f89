/*
 * Commands that store, load and delete the session's native tokens in one file. Saving protects
 * the payload before an atomic write, and loading reverses that and checks the text before
 * answering with it. Each command resolves the path first and hands the first failing step's error
 * back as its answer.
 */
#include <system_error>

#include "commands/commands.hpp"
#include "store/file_io.hpp"
#include "store/paths.hpp"
#include "store/protected_blob.hpp"
#include "store/utf8_check.hpp"

namespace kx::commands {

CommandResult save_native_tokens(const std::string& payload) {
    auto path = store::session_file_path();
    if (!path) return std::move(path).take_error();
    auto blob = store::protect_snapshot(payload);
    if (!blob) return std::move(blob).take_error();
    if (auto ok = store::write_file_atomically(*path, *blob); !ok) return std::move(ok).take_error();
    return Json(nullptr);
}

CommandResult load_native_tokens() {
    auto path = store::session_file_path();
    if (!path) return std::move(path).take_error();
    auto bytes = store::read_whole_file(*path);
    if (!bytes) return std::move(bytes).take_error();
    // No file and an empty file both answer null, so a caller can tell "no tokens" from a failed
    // read.
    if (!bytes->has_value() || (*bytes)->empty()) return Json(nullptr);
    auto plain = store::unprotect_snapshot(**bytes);
    if (!plain) return std::move(plain).take_error();
    // Must run before the move below, which empties the plain text into the answer.
    if (auto text = store::check_utf8(*plain); !text) return std::move(text).take_error();
    return Json(std::move(*plain));
}

CommandResult clear_native_tokens() {
    auto path = store::session_file_path();
    if (!path) return std::move(path).take_error();
    std::error_code ec;
    // Nothing there is no failure: the tokens are cleared either way.
    std::filesystem::remove(*path, ec);
    if (ec) return fail(ec.message());
    return Json(nullptr);
}

}  // namespace kx::commands
