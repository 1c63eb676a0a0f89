#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "commands/commands.hpp"

namespace kx {

// The commands that wait on disks, printers or other processes run here, off the window's
// thread: one at a time, in the order they were called, and each answered back on the
// thread that owns the window, exactly once and in that same order. The window keeps
// handling input and drawing while a save or a print waits.
class CommandWorker {
public:
    using Work = std::function<CommandResult()>;
    using Answer = std::function<void(CommandResult)>;
    // Asks the owning thread to call `deliver` soon, from its own loop. May be called from
    // any thread.
    using PostToOwner = std::function<void(std::function<void()> deliver)>;

    explicit CommandWorker(PostToOwner post);
    ~CommandWorker();

    CommandWorker(const CommandWorker&) = delete;
    CommandWorker& operator=(const CommandWorker&) = delete;

    // Queues `work`; `answer` later receives its result on the owning thread.
    void submit(Work work, Answer answer);

    // Runs every command already called to completion (a save in progress is never cut
    // short), then stops the thread. Answers not yet delivered are dropped: the window they
    // were meant for is gone. Further submissions run on the caller's thread at once.
    void finish();

private:
    struct Job {
        Work work;
        Answer answer;
    };
    struct Done {
        Answer answer;
        CommandResult result;
    };
    // Shared with the deliveries posted to the owner, which may outlive the worker.
    struct Outbox {
        std::mutex mutex;
        std::deque<Done> done;
        bool open = true;
        void deliver();
    };

    void loop();

    PostToOwner m_post;
    std::shared_ptr<Outbox> m_outbox = std::make_shared<Outbox>();
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    bool m_finished = false;
    std::thread m_thread;
};

// Runs `work` and turns anything it throws into a failure text: a command never takes the
// process down, on whichever thread it runs.
CommandResult run_guarded(const std::function<CommandResult()>& work, std::string_view command);

}  // namespace kx
