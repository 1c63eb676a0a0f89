/*
 * Checks which pages are granted the camera or the position, and how a scripted position text is
 * parsed. Both are tested as plain functions, with no browser or device involved.
 */
#include <gtest/gtest.h>

#include "platform/media_permissions.hpp"

namespace {

using kx::platform::media_permission_granted;
using kx::platform::MediaPermission;

// A grant needs both a known kind and the app's own address. Path, query and fragment make no
// difference, but another scheme, an added port or a longer host that merely begins with the same
// text is refused.
TEST(MediaPermissions, OnlyTheAppsOwnPagesGetCameraAndPosition) {
    const kx::bundle::PermissionAuthority authority;
    struct Case {
        MediaPermission kind;
        const char* page;
        bool granted;
    };
    const Case cases[] = {
        {MediaPermission::Position, "kalvendrix://app.localhost/staff/me", true},
        {MediaPermission::Camera, "kalvendrix://app.localhost/staff/me?x=1#top", true},
        {MediaPermission::Other, "kalvendrix://app.localhost/staff/me", false},
        {MediaPermission::Camera, "kalvendrix://app.localhost.example.com/", false},
        {MediaPermission::Camera, "kalvendrix://app.localhost:8443/", false},
        {MediaPermission::Position, "https://app.localhost/staff/me", false},
        {MediaPermission::Position, "https://127.0.0.2:8443/staff/me", false},
        {MediaPermission::Camera, "about:blank", false},
        {MediaPermission::Camera, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(media_permission_granted(c.kind, c.page, authority), c.granted) << c.page << " " << static_cast<int>(c.kind);
}

}  // namespace

namespace {

// The form is latitude, longitude and an optional accuracy, which reads as 0 when left out.
TEST(MediaPermissions, AScriptedPositionIsReadOrRefused) {
    const auto full = kx::platform::parse_scripted_position("26.9137,75.7873,20");
    ASSERT_TRUE(full);
    EXPECT_DOUBLE_EQ(full->latitude, 26.9137);
    EXPECT_DOUBLE_EQ(full->accuracy, 20);
    const auto bare = kx::platform::parse_scripted_position("26.9,75.7");
    ASSERT_TRUE(bare);
    EXPECT_DOUBLE_EQ(bare->accuracy, 0);
    // Covers too few or too many fields, a non-number, a latitude above 90, a negative accuracy
    // and NaN, which slips through plain range comparisons because they are all false for it.
    for (const char* bad : {"", "26.9", "26.9,x", "91,75", "26.9,75.7,-1", "26.9,75.7,20,1", "nan,75"})
        EXPECT_FALSE(kx::platform::parse_scripted_position(bad)) << bad;
}

}  // namespace
