/*
 * Brings the shell up and ends the process with its exit code. It first claims the single
 * instance, then prepares the builder, creates the application context on a helper thread with a
 * larger stack, waits for it, builds the application and runs it. Failures in the thread, context
 * or build step go through die(), which prints one line and exits with 101.
 */
#include "startup.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bundle/app_context.hpp"
#include "dispatcher.hpp"
#include "platform/application.hpp"
#include "platform/single_instance.hpp"

namespace kx {

namespace {

// The error text for a failed thread start repeats this size in words, so change both together.
constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;
constexpr int kStartupFailure = 101;

// Test builds can force each start-up failure so that its exit code can be checked.
bool fault_requested(const char* which) {
#ifdef KX_TEST_HOOKS
    // The names asked for are context, thread and build. Without KX_TEST_HOOKS the variable is
    // never read.
    const char* v = std::getenv("KALVENDRIX_TEST_FAULT");
    return v != nullptr && std::strcmp(v, which) == 0;
#else
    (void)which;
    return false;
#endif
}

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    // Skips exit handlers and static destructors, hence the explicit flush above.
    std::_Exit(kStartupFailure);
}

using AssetsPtr = std::shared_ptr<const bundle::AssetStore>;

}  // namespace

// Receives a pointer to the caller's AssetsPtr, which must stay alive until the join. Returns a
// new AppContext that the caller owns, or null on failure, as an exception leaving a thread's
// entry function would terminate the process.
void* context_thread_main(void* assets) {
    try {
        if (fault_requested("context")) throw std::runtime_error("forced context failure");
        auto* store = static_cast<AssetsPtr*>(assets);
        return new bundle::AppContext(bundle::build_app_context(*store));
    } catch (...) {
        return nullptr;
    }
}

void run() {
    // A second start on the same data folder shows the running shell's window instead: two
    // shells writing one folder would each report saves that the other overwrites.
    platform::SingleInstance instance = platform::SingleInstance::claim();
    if (instance.outcome() == platform::SingleInstance::Outcome::AlreadyShown) {
        std::fflush(nullptr);
        std::exit(0);
    }

    platform::AppBuilder builder;
    builder.plugin(platform::make_updater_plugin())
        .plugin(platform::make_process_plugin())
        .plugin(platform::make_notification_plugin())
        .plugin(platform::make_app_plugin())
        .invoke_handler([](CommandCall& call, AppHandle& app) { return handle_invoke(call, app); });

    AssetsPtr assets = bundle::make_asset_store();

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextThreadStack);
    pthread_t thread{};
    // pthread_create returns its error number instead of setting errno, so rc goes to strerror;
    // EAGAIN imitates a lack of resources.
    int rc = fault_requested("thread") ? EAGAIN : pthread_create(&thread, &attr, &context_thread_main, &assets);
    pthread_attr_destroy(&attr);
    if (rc != 0) die(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));

    void* result = nullptr;
    // Joined at once: the thread is there for its stack, not for parallel work.
    pthread_join(thread, &result);
    std::unique_ptr<bundle::AppContext> context(static_cast<bundle::AppContext*>(result));
    if (!context) die("the generated application context failed during its creation");

    auto app = fault_requested("build") ? Result<std::unique_ptr<platform::Application>>(fail("forced build failure"))
                                        : builder.build(std::move(*context));
    if (!app) die("error while running the application: " + app.error());

    (*app)->answer_show_requests(instance.listener());
    int code = (*app)->run();
    // Destroyed by hand, because std::exit doesn't run the destructors of local variables.
    app->reset();
    std::fflush(nullptr);
    std::exit(code);
}

// Needs no return value, since run() finishes through std::exit or die().
int app_main() { run(); }

}  // namespace kx
