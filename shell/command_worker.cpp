/*
 * Runs queued commands one after another on a single thread and passes their results back through
 * an outbox that the owner's thread empties. The job queue and the outbox have separate locks, and
 * neither is held while a command or an answer runs. Shutdown drains the queue, joins the thread,
 * then closes the outbox.
 */
#include "command_worker.hpp"

#include <exception>
#include <optional>
#include <string>

namespace kx {

CommandResult run_guarded(const std::function<CommandResult()>& work, std::string_view command) {
    try {
        return work();
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("command " + std::string(command) + " failed");
    }
}

// The thread starts inside the initializer list and uses the other members at once, so m_thread
// must stay the last one declared.
CommandWorker::CommandWorker(PostToOwner post) : m_post(std::move(post)), m_thread([this] { loop(); }) {}

CommandWorker::~CommandWorker() { finish(); }

void CommandWorker::submit(Work work, Answer answer) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_finished) {
            m_jobs.push_back(Job{std::move(work), std::move(answer)});
            m_wake.notify_one();
            return;
        }
    }
    answer(run_guarded(work, "worker"));
}

void CommandWorker::finish() {
    {
        std::lock_guard lock(m_mutex);
        if (m_finished) return;
        m_stopping = true;
        m_wake.notify_one();
    }
    // Joined without the lock, since the loop needs it to take the remaining jobs.
    if (m_thread.joinable()) m_thread.join();
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    // Declared outside the lock's scope so the dropped answers, and whatever they captured, are
    // destroyed after the mutex is released.
    std::deque<Done> dropped;
    {
        std::lock_guard lock(m_outbox->mutex);
        m_outbox->open = false;
        dropped.swap(m_outbox->done);
    }
}

void CommandWorker::loop() {
    for (;;) {
        std::optional<Job> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty()) return;  // stopping, and every called command has run
            job.emplace(std::move(m_jobs.front()));
            m_jobs.pop_front();
        }
        CommandResult result = run_guarded(job->work, "worker");
        {
            std::lock_guard lock(m_outbox->mutex);
            if (!m_outbox->open) continue;
            m_outbox->done.push_back(Done{std::move(job->answer), std::move(result)});
        }
        // Each delivery hands over everything finished so far, oldest first, so answers keep
        // their call order however the owner's loop orders its callbacks.
        m_post([outbox = m_outbox] { outbox->deliver(); });
    }
}

void CommandWorker::Outbox::deliver() {
    for (;;) {
        std::optional<Done> next;
        {
            std::lock_guard lock(mutex);
            // If two results are ready before the first delivery runs, it hands over both and the
            // second delivery stops here.
            if (!open || done.empty()) return;
            next.emplace(std::move(done.front()));
            done.pop_front();
        }
        next->answer(std::move(next->result));
    }
}

}  // namespace kx
