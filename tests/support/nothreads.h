#pragma once

#include <pthread.h>

#include <climits>
#include <cstddef>

// While one lives, no new thread of this process can start: the default
// stack it asks for is larger than the address space, so pthread_create (and
// std::thread) fails as when the system's thread limit is reached.
class ThreadsCannotStart final
{
public:
    ThreadsCannotStart()
    {
        m_saved = pthread_getattr_default_np(&m_default) == 0;
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        m_active = pthread_attr_setstacksize(&huge, SIZE_MAX / 2) == 0 && pthread_setattr_default_np(&huge) == 0;
        pthread_attr_destroy(&huge);
    }
    ~ThreadsCannotStart()
    {
        if (m_saved) {
            pthread_setattr_default_np(&m_default);
            pthread_attr_destroy(&m_default);
        }
    }
    ThreadsCannotStart(const ThreadsCannotStart &) = delete;
    ThreadsCannotStart &operator=(const ThreadsCannotStart &) = delete;

    // False when the C library refused the setting: the test cannot run.
    bool active() const { return m_active && m_saved; }

private:
    pthread_attr_t m_default{};
    bool m_saved = false;
    bool m_active = false;
};
