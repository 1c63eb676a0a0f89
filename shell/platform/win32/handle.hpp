#pragma once

#include <windows.h>

#include <utility>

namespace kx::platform::win32 {

// Owns one kernel handle and closes it on every path.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : m_handle(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }
    ~Handle() { reset(); }

    explicit operator bool() const { return m_handle != nullptr; }
    HANDLE get() const { return m_handle; }
    HANDLE* out() {
        reset();
        return &m_handle;
    }
    void reset() {
        if (m_handle != nullptr) CloseHandle(m_handle);
        m_handle = nullptr;
    }
    // The close's own result, for writes whose failure may only show there.
    bool close_checked() {
        const bool ok = m_handle == nullptr || CloseHandle(m_handle);
        m_handle = nullptr;
        return ok;
    }

private:
    HANDLE m_handle = nullptr;
};

}  // namespace kx::platform::win32
