#pragma once
// The name a debugger shows for the calling thread, as the system keeps it (platform::longest_thread_name).
#include <pthread.h>

#include <platform/thread.h>

#include <cstddef>
#include <string>

inline std::string current_thread_name()
{
    char name[platform::longest_thread_name + 1] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}
