#include "LockUseCount.h"

#include <pthread.h>

// The C library's own entry points behind the public names (glibc exports them under an old
// version only, so they are bound by version; x86-64).
extern "C" int VelmorRealMutexLock(pthread_mutex_t* mutex);
extern "C" int VelmorRealMutexTrylock(pthread_mutex_t* mutex);
__asm__(".symver VelmorRealMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__(".symver VelmorRealMutexTrylock, __pthread_mutex_trylock@GLIBC_2.2.5");

namespace velmor::bench {
namespace {

thread_local std::uint64_t* gCounter = nullptr;

}  // namespace

ScopedLockUseCount::ScopedLockUseCount() : outer_(gCounter) { gCounter = &count_; }

ScopedLockUseCount::~ScopedLockUseCount() { gCounter = outer_; }

void CountLock() {
  if (gCounter != nullptr) ++*gCounter;
}

}  // namespace velmor::bench

// The program's own definitions come before the C library's: count, then pass on.
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) {
  velmor::bench::CountLock();
  return VelmorRealMutexLock(mutex);
}

extern "C" int pthread_mutex_trylock(pthread_mutex_t* mutex) {
  velmor::bench::CountLock();
  return VelmorRealMutexTrylock(mutex);
}
