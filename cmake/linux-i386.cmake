# The Linux build for i386: the host's g++ with -m32, and Debian's i386 libraries
# (multiarch, in /usr/lib/i386-linux-gnu). Its programs run under qemu-i386, which
# scripts/setup-linux32.sh registers with the kernel, so that tests start them as any program.
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
# Libraries and their CMake packages of i386 only: never the host's.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)
