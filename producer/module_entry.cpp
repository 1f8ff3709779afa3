// The module's entry work lives with the platform: on Windows, DllMain (lib/platform/windows/module_entry.cpp)
// turns off thread notifications; Linux has none. Static initializers only build data (the producer identity and
// the default virtual interface).
