#pragma once

#include "service.hpp"

namespace kx::cloud {

// The signed-in frame's calls: the organisation's notifications and the cashier mode's exit PIN.
// Their tables are made on first use, so a database restored by a test reset gets them again.
void add_notification_routes(Router& router);
void add_cashier_pin_routes(Router& router);
// Test controls: POST /_test/notifications adds a notification.
void add_notification_test_routes(Router& router);

}  // namespace kx::cloud
