#pragma once

#include <string>

#include "core/unique_fd.hpp"

namespace kx::platform {

// One running shell per data folder. The first start holds an advisory lock on a file in the
// data folder for as long as the process lives (the system drops it when the process ends, even
// when it is killed), and listens on a local socket named after that folder. A later start
// finds the lock taken, asks the running shell to show its window and ends.
class SingleInstance {
public:
    enum class Outcome {
        First,         // this process holds the lock and listens
        AlreadyShown,  // another shell holds it and was asked to show its window
        Unchecked,     // no data folder to lock (the commands will report that themselves)
    };

    static SingleInstance claim();

    Outcome outcome() const { return m_outcome; }
    // The listening socket of the first shell (-1 when there is none); the caller answers the
    // connections that arrive on it by showing the window.
    int listener() const { return m_listener.get(); }

private:
    Outcome m_outcome = Outcome::Unchecked;
    UniqueFd m_lock;
    UniqueFd m_listener;
};

// Answers one connection on the listener: reads the request and writes the reply. Returns true
// when the request was to show the window.
bool answer_show_request(int listener);

}  // namespace kx::platform
