// The module itself has no entry work: thread notifications do not exist on this platform, and
// static initializers only build data (the producer identity and the default virtual interface).
