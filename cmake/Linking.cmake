# Every program binds all its symbols when it starts and keeps its relocations read-only
# afterwards. The handler that gives the terminal back on a crash then never enters the
# dynamic linker: resolving a first call lazily from a signal handler can fault when the
# signal interrupted the linker itself or another thread loading a library, and the
# terminal and the transmitter would then be left as they were.
add_link_options(LINKER:-z,now LINKER:-z,relro)
