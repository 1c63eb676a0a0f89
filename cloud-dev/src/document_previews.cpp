// Preview addresses of stored documents. The page shows a document through an address it can
// hand to an image or fetch without the session, so the address itself carries the right to
// read that one file, and only for a few minutes.
#include "document_previews.hpp"

#include <array>
#include <cstring>
#include <mutex>

#include <libheif/heif.h>
#include <png.h>
#include <sodium.h>

#include "files.hpp"
#include "secrets.hpp"

namespace kx::cloud {

namespace {

// Each function that touches the table runs this first, so none depends on another having made it.
const char* const kFileSchema =
    "CREATE TABLE IF NOT EXISTS project_files(id TEXT PRIMARY KEY, org_id TEXT NOT NULL, mime TEXT NOT NULL, bytes BLOB NOT NULL)";

// The key is drawn once, on first use, even when several threads ask together. It lives only in
// this process's memory: after a restart, links handed out earlier are refused.
const std::array<unsigned char, crypto_auth_KEYBYTES>& link_key() {
    static std::array<unsigned char, crypto_auth_KEYBYTES> key{};
    static std::once_flag drawn;
    std::call_once(drawn, [] { crypto_auth_keygen(key.data()); });
    return key;
}

// Both the making and the checking of a link build their text here, so the two cannot drift apart.
// The newlines keep the fields apart: without them, file "a1" with expiry "23" and file "a12" with
// expiry "3" would both sign "a123".
std::string signed_text(const std::string& file_id, const std::string& expires, const std::string& nonce) {
    return file_id + '\n' + expires + '\n' + nonce;
}

std::string link_mac(const std::string& text) {
    std::array<unsigned char, crypto_auth_BYTES> mac{};
    crypto_auth(mac.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size(), link_key().data());
    // Two digits a byte and one place for the NUL that sodium_bin2hex writes: 32 bytes need 65,
    // and pop_back leaves 64.
    std::string hex(mac.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), mac.data(), mac.size());
    hex.pop_back();
    return hex;
}

bool link_holds(const std::string& file_id, const std::string& expires, const std::string& nonce, const std::string& sig) {
    std::array<unsigned char, crypto_auth_BYTES> mac{};
    size_t length = 0;
    // Anything but exactly 64 hex digits is turned away here, so the verify below has a full MAC
    // to compare.
    if (sig.size() != mac.size() * 2 ||
        sodium_hex2bin(mac.data(), mac.size(), sig.data(), sig.size(), nullptr, &length, nullptr) != 0 || length != mac.size())
        return false;
    const std::string text = signed_text(file_id, expires, nonce);
    // The library recomputes the MAC and compares in constant time; a plain string comparison
    // would not.
    return crypto_auth_verify(mac.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size(), link_key().data()) == 0;
}

// Called by libpng for each piece of output; the pointer it gets back is the string passed to
// png_set_write_fn.
void append_png(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// The picture's pixels written as an 8-bit RGB(A) PNG.
std::optional<std::string> encode_png(const uint8_t* pixels, int stride, int width, int height, bool alpha) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    std::string out;
    // An error in any libpng call below jumps back here with a non-zero value, so this one branch
    // frees the structures for every failure. The output string is made before setjmp, so the jump
    // does not skip its construction.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return std::nullopt;
    }
    png_set_write_fn(png, &out, append_png, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are stepped by stride, not by width, as the decoder may pad them. The widening comes
    // before the multiplication: row 30000 of a stride of 80000 lies 2.4 billion bytes in, more
    // than a 32-bit int holds.
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(pixels + static_cast<ptrdiff_t>(y) * stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// One answer for a missing field, a wrong signature and a passed expiry, so the caller does not
// learn which it was.
Reply refused_link() {
    return Reply::error(403, "PREVIEW_LINK_INVALID", "This preview link is invalid or has expired.");
}

// The signature is checked before the expiry is read as a number and before the database is
// touched. An altered expiry fails there, since it is part of the signed text.
Reply serve_preview(Call& call) {
    const std::string& file_id = call.params.at(0);
    const std::string expires = call.query("expires"), nonce = call.query("nonce"), sig = call.query("sig");
    if (expires.empty() || nonce.empty() || !link_holds(file_id, expires, nonce, sig)) return refused_link();
    int64_t until = 0;
    try {
        until = std::stoll(expires);
    } catch (...) {
        return refused_link();
    }
    // The last second still counts: a link with expires 1300 is served at 1300 and refused at
    // 1301.
    if (call.now() > until) return refused_link();
    call.db().exec(kFileSchema);
    // Found by id alone, with no session or organisation to compare. Whoever calls preview_link
    // must therefore have settled that the reader may see the file.
    auto row = call.db().row("SELECT mime, bytes FROM project_files WHERE id = ?", {file_id});
    if (!row) return Reply::error(404, "NOT_FOUND", "File not found");
    Reply reply;
    reply.content_type = preview_mime(row->text(0));
    // The types differ only when preview_mime promises PNG for a HEIC or HEIF picture. Another
    // mapping added there would send its bytes through heif_to_png as well.
    if (reply.content_type != row->text(0)) {
        auto png = heif_to_png(row->text(1));
        if (!png) return Reply::error(422, "PREVIEW_UNAVAILABLE", "Could not convert this picture for preview");
        reply.body = std::move(*png);
    } else {
        reply.body = row->text(1);
    }
    // Read without credentials from the page (an image, or the PDF fetched for drawing).
    reply.header("Access-Control-Allow-Origin", "*");
    // Never kept: each read is checked against the address's expiry here.
    reply.header("Cache-Control", "no-store");
    // Holds the browser to the stored type instead of guessing one from the bytes.
    reply.header("X-Content-Type-Options", "nosniff");
    reply.header("Content-Disposition", "inline");
    return reply;
}

}  // namespace

void store_document_file(Database& db, const std::string& org_id, const std::string& file_id, const std::string& mime,
                         const std::string& bytes) {
    db.exec(kFileSchema);
    // Storing under an id already in use replaces the earlier row. The cast makes the value a BLOB
    // and leaves its bytes as they are.
    db.run("INSERT OR REPLACE INTO project_files(id, org_id, mime, bytes) VALUES(?,?,?,CAST(? AS BLOB))", {file_id, org_id, mime, bytes});
}

// Another organisation's file is left alone, and a file that is not there is no error. Links
// already given out for a deleted file answer 404.
void delete_document_file(Database& db, const std::string& org_id, const std::string& file_id) {
    db.exec(kFileSchema);
    db.run("DELETE FROM project_files WHERE id = ? AND org_id = ?", {file_id, org_id});
}

bool has_document_file(Database& db, const std::string& org_id, const std::string& file_id) {
    db.exec(kFileSchema);
    return db.row("SELECT 1 FROM project_files WHERE id = ? AND org_id = ?", {file_id, org_id}).has_value();
}

std::string preview_mime(const std::string& stored_mime) {
    return stored_mime == "image/heic" || stored_mime == "image/heif" ? "image/png" : stored_mime;
}

// Nothing is stored for a link, and the file is not looked up. The random nonce makes two links to
// one file differ even within the same second. The id goes into the path unescaped, so it must
// keep to the letters, digits and hyphens the route accepts.
std::string preview_link(const std::string& own_origin, const std::string& file_id, int64_t now_seconds) {
    const std::string expires = std::to_string(now_seconds + kPreviewLinkSeconds);
    const std::string nonce = secrets::random_token();
    return own_origin + "/files/preview/" + file_id + "?expires=" + expires + "&nonce=" + nonce +
           "&sig=" + link_mac(signed_text(file_id, expires, nonce));
}

// Converts the primary image only. Any step that fails leaves the result empty and still reaches
// the releases at the end.
std::optional<std::string> heif_to_png(const std::string& bytes) {
    heif_context* context = heif_context_alloc();
    if (!context) return std::nullopt;
    std::optional<std::string> out;
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    // The context reads straight from the caller's bytes, which must stay unchanged until it is
    // freed below.
    if (heif_context_read_from_memory_without_copy(context, bytes.data(), bytes.size(), nullptr).code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        const bool alpha = heif_image_handle_has_alpha_channel(handle);
        // The layout asked for, four bytes a pixel with alpha or three without, has to match the
        // colour type encode_png picks from the same flag.
        if (heif_decode_image(handle, &image, heif_colorspace_RGB, alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                              nullptr)
                .code == heif_error_Ok) {
            int stride = 0;
            const uint8_t* pixels = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
            const int width = heif_image_get_width(image, heif_channel_interleaved);
            const int height = heif_image_get_height(image, heif_channel_interleaved);
            if (pixels && width > 0 && height > 0) out = encode_png(pixels, stride, width, height, alpha);
        }
    }
    // The pixels belong to the image, so it is released only after the PNG is written. Either
    // pointer is still null if its step was not reached.
    if (image) heif_image_release(image);
    if (handle) heif_image_handle_release(handle);
    heif_context_free(context);
    return out;
}

// Adds each named file's content to the seed in place, as base64 in "fileBytesBase64". Entries of
// another shape, and files that cannot be read, are passed over without an error.
void attach_seed_document_files(nlohmann::json& seed, const std::filesystem::path& folder) {
    if (!seed.is_object() || !seed.contains("organizations") || !seed["organizations"].is_array()) return;
    for (auto& org : seed["organizations"]) {
        if (!org.is_object() || !org.contains("projectDemo") || !org["projectDemo"].is_object()) continue;
        // On a missing key this adds a null "projects" to the seed, which the next line skips.
        auto& projects = org["projectDemo"]["projects"];
        if (!projects.is_array()) continue;
        for (auto& project : projects) {
            if (!project.is_object() || !project.contains("documents") || !project["documents"].is_array()) continue;
            for (auto& document : project["documents"]) {
                if (!document.is_object() || !document.contains("file") || !document["file"].is_string()) continue;
                const std::string name = document["file"].get<std::string>();
                // Only a plain name inside the seed folder.
                if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) continue;
                auto bytes = read_file(folder / name);
                if (!bytes) continue;
                std::string text(sodium_base64_ENCODED_LEN(bytes->size(), sodium_base64_VARIANT_ORIGINAL), '\0');
                sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size(),
                                  sodium_base64_VARIANT_ORIGINAL);
                // The encoded length counts the closing NUL, which must not end up in the JSON: 5
                // bytes ask for 9 places and leave 8 characters.
                text.resize(std::strlen(text.c_str()));
                document["fileBytesBase64"] = text;
            }
        }
    }
}

void add_document_preview_routes(Router& router) { router.add("GET", "/files/preview/([A-Za-z0-9-]+)", serve_preview); }

}  // namespace kx::cloud
