// OpenCV's image codecs register GDAL's drivers on first use, and GDAL's own mutex set-up trips the thread
// sanitizer's lock-order check inside the library. Only a thread-sanitized build asks for this list.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "deadlock:libgdal.so\n";
}
