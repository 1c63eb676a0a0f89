#pragma once

namespace kx {

// Start-up: plugins, the command handler, the application context built on its own
// 8 MiB thread, the application, then the event loop. Never returns: the process ends here.
[[noreturn]] void run();

// Body of the context-creation thread; its result is a heap-allocated bundle::AppContext,
// or nullptr when building the context failed.
void* context_thread_main(void* assets);

// The program entry's work.
int app_main();

}  // namespace kx
