#include <windows.h>

// The producer's module entry. Nothing here creates an object, a logger or a thread: static initializers only
// build data, and threads attaching and detaching are of no interest to the producer, so the loader need not
// call in for them.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH)
        DisableThreadLibraryCalls(instance);
    return TRUE;
}
