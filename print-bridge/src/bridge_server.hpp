#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <httplib.h>

#include "bridge_settings.hpp"
#include "platform/print/spooler.hpp"
#include "request_policy.hpp"

namespace kx::bridge {

// The printing system as the bridge uses it; the real one is the desktop's scheduler.
class Spooler {
public:
    virtual ~Spooler() = default;
    virtual Result<std::vector<platform::print::SpoolerQueue>> queues() = 0;
    virtual std::optional<platform::print::RawJobFailure> raw_job(const std::string& printer, const std::string& title,
                                                                  std::string_view bytes) = 0;
};

std::unique_ptr<Spooler> system_spooler();

inline constexpr std::size_t kMaxBodyBytes = 16 * 1024 * 1024;
// The name every raw job carries in the printer's queue.
inline constexpr const char* kBridgeJobTitle = "Dravelle";

struct TcpLimits {
    std::chrono::milliseconds inactivity{15000};
};

// Puts the bridge's checks and routes on a server. The checks run before routing, for every
// method, so a refused page learns nothing and sends nothing.
void install_bridge(httplib::Server& server, const BridgeSettings& settings, const OriginPolicy& origins,
                    Spooler& spooler, TcpLimits limits = {});

}  // namespace kx::bridge
