/*
 * Moves the store into a throwaway home by changing environment variables, and helps tests plant
 * and inspect files there. TempHome saves the variables, changes them, then restores them and
 * deletes the tree when it goes out of scope. The environment belongs to the whole process, so
 * keep one TempHome alive at a time and make it before store code looks for its folders.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace kx::store::testing {

enum class SessionBus { Hidden, Kept };

// Points the data and configuration folders at a fresh temporary home and, unless asked to
// keep it, hides any session bus, so the key file keeps the master key. Nothing of the real
// user is touched.
class TempHome {
public:
    explicit TempHome(SessionBus bus = SessionBus::Hidden) {
        // mkdtemp() replaces the six X in place, so it needs a writable buffer, and it creates the
        // folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "kx-store-XXXXXX").string();
        m_root = ::mkdtemp(pattern.data());
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "HOME",
                                 "DBUS_SESSION_BUS_ADDRESS"}) {
            const char* v = std::getenv(name);
            // nullopt records a variable that was not set, so that it is unset again later and not
            // left empty.
            m_saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
        }
        // Just the runtime folder is made; data and config stay absent, so tests can check which
        // commands create them.
        std::filesystem::create_directories(m_root / "runtime");
        set("XDG_DATA_HOME", m_root / "data");
        set("XDG_CONFIG_HOME", m_root / "config");
        set("XDG_RUNTIME_DIR", m_root / "runtime");
        set("HOME", m_root / "home");
        if (bus == SessionBus::Hidden) ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    ~TempHome() {
        for (const auto& [name, value] : m_saved) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        // The error_code form reports a failed removal without throwing, which matters in a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    static void hide_bus() { ::unsetenv("DBUS_SESSION_BUS_ADDRESS"); }
    void restore_bus() const {
        for (const auto& [name, value] : m_saved) {
            if (name == "DBUS_SESSION_BUS_ADDRESS" && value) ::setenv(name.c_str(), value->c_str(), 1);
        }
    }

    static void set(const char* name, const std::filesystem::path& value) { ::setenv(name, value.c_str(), 1); }

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path data_folder() const { return m_root / "data" / "Tessaron"; }
    std::filesystem::path org_folder(const std::string& org) const { return data_folder() / org; }
    std::filesystem::path key_folder() const { return m_root / "config" / "tessaron-keys"; }

private:
    std::filesystem::path m_root;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// A missing file reads as an empty string.
inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const std::filesystem::path& p, std::string_view bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A failure is recorded without ending the test, and the caller goes on with T{}, so T must be
// default constructible.
template <class T>
T expect_ok(Result<T> r) {
    EXPECT_TRUE(r.ok()) << r.error();
    if (!r.ok()) return T{};
    return std::move(r).value();
}

}  // namespace kx::store::testing
