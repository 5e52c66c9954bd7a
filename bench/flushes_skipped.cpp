// Loaded before the C library (LD_PRELOAD) into the program the hatch benchmark measures, so
// that it can set the hatches a second of the flushes that make each control file durable
// against the same run without them: fsync and fdatasync do nothing and succeed.
extern "C" int fsync(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }
