// Names the calling thread (up to 15 characters), so that `top -H` and `ps -L` tell the live
// host's threads apart.
#pragma once

#include <pthread.h>

namespace kestrune {

inline void nameThisThread(const char* name) { pthread_setname_np(pthread_self(), name); }

}  // namespace kestrune
