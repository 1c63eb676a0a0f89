#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <glib.h>

#include "command_worker.hpp"
#include "dispatcher.hpp"

namespace {

using namespace std::chrono_literals;

// The window's loop in these tests: a GLib loop on a context of its own, run on the test's
// thread, which plays the window's thread.
class OwnerLoop {
public:
    OwnerLoop() : m_context(g_main_context_new()), m_loop(g_main_loop_new(m_context, FALSE)) {}
    ~OwnerLoop() {
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }

    kx::CommandWorker::PostToOwner poster() {
        return [context = m_context](std::function<void()> deliver) {
            auto* task = new std::function<void()>(std::move(deliver));
            GSource* source = g_idle_source_new();
            g_source_set_callback(
                source,
                [](gpointer data) -> gboolean {
                    (*static_cast<std::function<void()>*>(data))();
                    return G_SOURCE_REMOVE;
                },
                task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
            g_source_attach(source, context);
            g_source_unref(source);
        };
    }

    // Runs the loop until `done` holds or `limit` passes; returns whether it held.
    template <class Pred>
    bool run_until(Pred done, std::chrono::milliseconds limit = 5000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            g_main_context_iteration(m_context, FALSE);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    GMainContext* context() const { return m_context; }

private:
    GMainContext* m_context;
    GMainLoop* m_loop;
};

TEST(CommandWorker, AnswersArriveOnTheOwnerThreadInCallOrderExactlyOnce) {
    OwnerLoop owner;
    kx::CommandWorker worker(owner.poster());
    const auto owner_thread = std::this_thread::get_id();
    std::vector<int> answered;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> off_owner{true};
    constexpr int kCalls = 60;
    for (int i = 0; i < kCalls; ++i) {
        worker.submit(
            [&, i]() -> kx::CommandResult {
                if (running.fetch_add(1) != 0) overlapped = true;
                if (std::this_thread::get_id() == owner_thread) off_owner = false;
                // Uneven run times: a later call may be quicker than an earlier one.
                std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 3000));
                running.fetch_sub(1);
                return kx::Json(i);
            },
            [&](kx::CommandResult r) {
                EXPECT_EQ(std::this_thread::get_id(), owner_thread);
                ASSERT_TRUE(r.ok());
                answered.push_back(r->get<int>());
            });
    }
    ASSERT_TRUE(owner.run_until([&] { return answered.size() >= kCalls; }));
    // Nothing more arrives later: every call was answered once.
    owner.run_until([] { return false; }, 100ms);
    ASSERT_EQ(answered.size(), static_cast<std::size_t>(kCalls));
    for (int i = 0; i < kCalls; ++i) EXPECT_EQ(answered[i], i);
    EXPECT_FALSE(overlapped);
    EXPECT_TRUE(off_owner);
}

TEST(CommandWorker, TheOwnerLoopKeepsTurningWhileALongCommandRuns) {
    OwnerLoop owner;
    kx::CommandWorker worker(owner.poster());
    bool answered = false;
    worker.submit(
        []() -> kx::CommandResult {
            std::this_thread::sleep_for(600ms);
            return kx::Json(nullptr);
        },
        [&](kx::CommandResult) { answered = true; });

    // A frame clock of 10 ms on the owner's loop: the longest gap between its ticks is the
    // longest the window would have stood still.
    struct Ticks {
        std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
        std::chrono::steady_clock::duration longest{};
        int count = 0;
    } ticks;
    GSource* clock = g_timeout_source_new(10);
    g_source_set_callback(
        clock,
        [](gpointer data) -> gboolean {
            auto* t = static_cast<Ticks*>(data);
            const auto now = std::chrono::steady_clock::now();
            if (now - t->last > t->longest) t->longest = now - t->last;
            t->last = now;
            ++t->count;
            return G_SOURCE_CONTINUE;
        },
        &ticks, nullptr);
    g_source_attach(clock, owner.context());
    ASSERT_TRUE(owner.run_until([&] { return answered; }));
    g_source_destroy(clock);
    g_source_unref(clock);
    EXPECT_GE(ticks.count, 30);
    EXPECT_LT(ticks.longest, 100ms);
}

TEST(CommandWorker, FinishWaitsForTheRunningAndQueuedCommands) {
    OwnerLoop owner;
    std::atomic<int> completed{0};
    int answers = 0;
    {
        kx::CommandWorker worker(owner.poster());
        for (int i = 0; i < 3; ++i) {
            worker.submit(
                [&]() -> kx::CommandResult {
                    std::this_thread::sleep_for(150ms);
                    completed.fetch_add(1);
                    return kx::Json(nullptr);
                },
                [&](kx::CommandResult) { ++answers; });
        }
        std::this_thread::sleep_for(20ms);  // the first is running now
        const auto start = std::chrono::steady_clock::now();
        worker.finish();
        EXPECT_GE(std::chrono::steady_clock::now() - start, 350ms);
        EXPECT_EQ(completed.load(), 3);

        // After the finish a call still runs (on the caller's thread) and is answered once.
        bool late = false;
        worker.submit([] { return kx::CommandResult(kx::Json("late")); }, [&](kx::CommandResult r) { late = r.ok(); });
        EXPECT_TRUE(late);
    }
    // The window is gone: the answers meant for it are dropped, never called afterwards.
    owner.run_until([] { return false; }, 100ms);
    EXPECT_EQ(answers, 0);
}

TEST(CommandWorker, AThrowingCommandIsAnsweredWithItsText) {
    OwnerLoop owner;
    kx::CommandWorker worker(owner.poster());
    std::optional<std::string> error;
    worker.submit([]() -> kx::CommandResult { throw std::runtime_error("disk on fire"); },
                  [&](kx::CommandResult r) { error = r.ok() ? "" : r.error(); });
    ASSERT_TRUE(owner.run_until([&] { return error.has_value(); }));
    EXPECT_EQ(*error, "disk on fire");
}

// The dispatcher's side: the waiting commands go to the worker (refusals included, so they
// keep their place), the window's own command answers at once on the window's thread.
class AppWithWorker final : public kx::AppHandle {
public:
    explicit AppWithWorker(kx::CommandWorker& worker) : m_worker(worker) {}
    kx::MainWindow* main_window() override { return nullptr; }
    kx::CommandWorker* command_worker() override { return &m_worker; }

private:
    kx::CommandWorker& m_worker;
};

TEST(CommandWorker, DispatcherSendsTheWaitingCommandsToTheWorker) {
    OwnerLoop owner;
    kx::CommandWorker worker(owner.poster());
    AppWithWorker app(worker);
    std::vector<std::string> order;
    auto call = [&](const std::string& name, kx::Json args) {
        kx::CommandCall c{name, std::move(args), [&order, name](kx::CommandResult r) {
                              order.push_back(name + (r.ok() ? ":ok" : ":" + r.error()));
                          }};
        EXPECT_TRUE(kx::handle_invoke(c, app));
    };
    call("local_data_dir", kx::Json::object());
    call("print_raw_tcp", kx::Json{{"host", "127.0.0.1"}, {"port", 70000}, {"dataBase64", ""}});
    call("navigate_bundled_path", kx::Json{{"path", "/"}});
    // The window's command is answered before returning, ahead of the worker's answers.
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], "navigate_bundled_path:Main window not found");
    ASSERT_TRUE(owner.run_until([&] { return order.size() == 3; }));
    EXPECT_EQ(order[1].rfind("local_data_dir:", 0), 0u);
    EXPECT_EQ(order[2],
              "print_raw_tcp:invalid args `port` for command `print_raw_tcp`: invalid value: integer `70000`, "
              "expected u16");
}

}  // namespace
