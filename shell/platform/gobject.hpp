/*
 * Wraps GLib's manual memory rules in owners that release in their destructors. GObjectPtr holds
 * one reference and can be moved, while GString_ and GErrorPtr can be neither copied nor moved.
 * The get() methods lend the raw pointer without giving up ownership, so callers must not free
 * what they return.
 */
#pragma once

#include <utility>

#include <glib-object.h>
#include <glib.h>

namespace kx::platform {

// Owns one GObject reference.
template <class T>
class GObjectPtr {
public:
    GObjectPtr() = default;
    // Takes over a reference the caller already owns (a "transfer full" return).
    static GObjectPtr adopt(T* p) { return GObjectPtr(p); }
    // Adds a reference of our own to a borrowed pointer.
    static GObjectPtr ref(T* p) {
        if (p) g_object_ref(p);
        return GObjectPtr(p);
    }
    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
    GObjectPtr(GObjectPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    // The self check matters: without it, reset() would drop the reference before it could be
    // taken over. Afterwards the source is null and its destructor releases nothing.
    GObjectPtr& operator=(GObjectPtr&& o) noexcept {
        if (this != &o) {
            reset();
            m_p = std::exchange(o.m_p, nullptr);
        }
        return *this;
    }
    ~GObjectPtr() { reset(); }

    void reset() {
        if (m_p) g_object_unref(m_p);
        m_p = nullptr;
    }
    T* get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    // Private, so that callers must choose between adopt() and ref() and say whether the reference
    // is already theirs.
    explicit GObjectPtr(T* p) : m_p(p) {}
    T* m_p = nullptr;
};

// Owns a string allocated by GLib.
class GString_ {
public:
    explicit GString_(gchar* s = nullptr) : m_s(s) {}
    GString_(const GString_&) = delete;
    GString_& operator=(const GString_&) = delete;
    ~GString_() { g_free(m_s); }
    const gchar* get() const { return m_s; }
    explicit operator bool() const { return m_s != nullptr; }

private:
    gchar* m_s;
};

// Owns a GError.
class GErrorPtr {
public:
    GErrorPtr() = default;
    GErrorPtr(const GErrorPtr&) = delete;
    GErrorPtr& operator=(const GErrorPtr&) = delete;
    ~GErrorPtr() {
        if (m_e) g_error_free(m_e);
    }
    // Meant for one GLib call per object: GLib expects the pointer to be null on entry, and
    // nothing here clears an earlier error.
    GError** out() { return &m_e; }
    explicit operator bool() const { return m_e != nullptr; }
    const char* message() const { return m_e ? m_e->message : ""; }
    const GError* get() const { return m_e; }
    bool matches(GQuark domain, int code) const { return g_error_matches(m_e, domain, code); }

private:
    GError* m_e = nullptr;
};

}  // namespace kx::platform
