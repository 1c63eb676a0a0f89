/*
 * Decides which WebKit downloads may run and where they are saved. A started download is cancelled
 * unless both the page and the address pass the authority's checks; only then is the destination
 * handler connected, which cleans the suggested name, finds an unused path in the download folder
 * and gives it to WebKit as a file URI. The two name helpers are public and work without WebKit,
 * though free_download_path() does look at the disk.
 */
#include "platform/downloads.hpp"

#include <sys/stat.h>

#include <glib.h>

namespace kx::platform {

namespace {

constexpr std::size_t kMaxNameBytes = 200;

std::filesystem::path download_folder() {
    // GLib owns this string, so it is not freed here.
    const gchar* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    // Without a configured folder GLib may name the home folder itself; downloads never land there.
    if (xdg != nullptr && *xdg != '\0' && std::filesystem::path(xdg) != std::filesystem::path(g_get_home_dir())) {
        return xdg;
    }
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

struct DownloadGuard {
    const bundle::PermissionAuthority* authority;
};

bool from_local_data(const DownloadGuard& guard, const std::string& address) {
    if (guard.authority->is_local(address)) return true;
    // blob: and data: addresses carry the page's own bytes; the page itself is checked apart.
    return address.rfind("blob:", 0) == 0 || address.rfind("data:", 0) == 0;
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
    const std::filesystem::path folder = download_folder();
    std::error_code ec;
    // The error_code overload does not throw, so a folder that cannot be made raises no exception
    // through GLib's C frames.
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path target = free_download_path(folder, clean_download_name(suggested ? suggested : ""));
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(target.c_str(), nullptr, &error);
    if (uri == nullptr) {
        if (error) g_error_free(error);
        webkit_download_cancel(download);
        return TRUE;
    }
    // The path was free when it was looked up; should a file appear there since, WebKit fails the
    // download instead of overwriting it.
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, uri);
    g_free(uri);
    return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    const auto* guard = static_cast<const DownloadGuard*>(data);
    WebKitWebView* view = webkit_download_get_web_view(download);
    const gchar* page = view ? webkit_web_view_get_uri(view) : nullptr;
    WebKitURIRequest* request = webkit_download_get_request(download);
    const gchar* address = request ? webkit_uri_request_get_uri(request) : nullptr;
    // A download without a view has no page to check and is cancelled, like one whose page is not
    // local. The null tests must come first, because is_local() and from_local_data() are given
    // these pointers as text.
    if (page == nullptr || address == nullptr || !guard->authority->is_local(page) || !from_local_data(*guard, address)) {
        webkit_download_cancel(download);
        return;
    }
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

}  // namespace

std::string clean_download_name(std::string_view suggested) {
    std::string name(suggested);
    // Both separators count, so "a/b\c.txt" becomes "c.txt".
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
    std::string kept;
    for (unsigned char c : name) {
        // This also drops NUL bytes, which would otherwise cut the name short once it is used as a
        // C string.
        if (c < 0x20 || c == 0x7f) continue;
        kept.push_back(static_cast<char>(c));
    }
    // Stripping "..": no first character is found, the name becomes empty and the function returns
    // "download".
    const auto first = kept.find_first_not_of(". ");
    kept = first == std::string::npos ? std::string() : kept.substr(first);
    while (!kept.empty() && (kept.back() == '.' || kept.back() == ' ')) kept.pop_back();
    if (kept.size() > kMaxNameBytes) {
        kept.resize(kMaxNameBytes);
        // Never end inside a character.
        const gchar* end = nullptr;
        // The validator sets end to the first byte that is not part of a whole character. If byte
        // 200 is the second of a three-byte character, end is at 198 and the name keeps 198 bytes.
        if (!g_utf8_validate(kept.data(), static_cast<gssize>(kept.size()), &end)) kept.resize(end - kept.data());
    }
    if (!g_utf8_validate(kept.data(), static_cast<gssize>(kept.size()), nullptr)) {
        gchar* valid = g_utf8_make_valid(kept.data(), static_cast<gssize>(kept.size()));
        kept = valid;
        g_free(valid);
    }
    return kept.empty() ? std::string("download") : kept;
}

std::filesystem::path free_download_path(const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::path candidate = folder / name;
    const std::filesystem::path plain(name);
    // Only the last extension is split off, so a taken "a.tar.gz" is followed by "a.tar (1).gz".
    const std::string stem = plain.stem().string();
    const std::string extension = plain.extension().string();
    struct stat st {};
    // lstat() does not follow links, so a dangling symbolic link also counts as a taken name.
    for (int n = 1; ::lstat(candidate.c_str(), &st) == 0; ++n) {
        candidate = folder / (stem + " (" + std::to_string(n) + ")" + extension);
    }
    return candidate;
}

void accept_downloads_from_local_pages(WebKitWebContext* context, const bundle::PermissionAuthority& authority) {
    // One guard serves the whole process and outlives the signal connection. A second call would
    // change the authority for contexts connected earlier, and the authority itself must live as
    // long as downloads can start.
    static DownloadGuard guard;
    guard.authority = &authority;
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), &guard);
}

}  // namespace kx::platform
