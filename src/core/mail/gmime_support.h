// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Only the GMime adapter files include this header (and through it GMime itself).
#include <gmime/gmime.h>
#include <mutex>

namespace GMimeSupport {

inline void ensureInit()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Owns one GObject reference.
template<typename T>
struct GRef
{
    T *ptr;
    explicit GRef(T *p) : ptr(p) {}
    ~GRef()
    {
        if (ptr)
            g_object_unref(ptr);
    }
    GRef(const GRef &) = delete;
    GRef &operator=(const GRef &) = delete;
    T *get() const { return ptr; }
};

}
