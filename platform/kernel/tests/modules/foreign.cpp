/* A shared object that is not one of our modules. */
extern "C" int ForeignEntry(void) { return 1; }
