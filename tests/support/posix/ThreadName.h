#pragma once
// The name a debugger shows for the calling thread, as the system keeps it: Linux keeps 15 bytes.
#include <pthread.h>

#include <cstddef>
#include <string>

inline constexpr std::size_t longest_thread_name = 15;

inline std::string current_thread_name()
{
    char name[longest_thread_name + 1] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}
