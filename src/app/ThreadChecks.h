#pragma once

// Marks for ThreadSanitizer where work crosses to another thread through Qt.
//
// Qt hands a task to its thread pool, and a queued signal to its receiver,
// through futex-based locks that a Qt not built for the checker does not
// show it. What the sending thread made before the hand-over then looks
// unordered with what the receiving thread does with it. HandOver on the
// sending side and TakeOver on the receiving one, with the same key, state
// the order Qt's lock gives. Outside a ThreadSanitizer build they are empty.

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>

inline void HandOver(const void *Key)
{
    __tsan_release(const_cast<void *>(Key));
}

inline void TakeOver(const void *Key)
{
    __tsan_acquire(const_cast<void *>(Key));
}
#else
inline void HandOver(const void *) {}
inline void TakeOver(const void *) {}
#endif
