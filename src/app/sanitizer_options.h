// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The start-up options of AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer in a
// build with -DCORVANE_SANITIZE=ON: stop at the first finding, with a stack, and skip only
// the findings the suppression files name (inside the libraries of Qt and the system).
// The check of a delete's size against its new's is off: the browser engine's library frees
// its own objects through base types of another size (every stack inside that library, when a
// page is destroyed), and that kind of report has no suppression by library.
// ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS still add to them. The sanitizers read these
// functions from the executable, so exactly one file of each program includes this header.
#ifdef CORVANE_SANITIZE
extern "C" {
__attribute__((used, visibility("default"))) const char *__asan_default_options()
{
    return "abort_on_error=0:halt_on_error=1:detect_leaks=1:new_delete_type_mismatch=0";
}
__attribute__((used, visibility("default"))) const char *__lsan_default_options()
{
    return "suppressions=" CORVANE_SANITIZER_SUPPRESSIONS "/lsan.supp:print_suppressions=0";
}
__attribute__((used, visibility("default"))) const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1:suppressions=" CORVANE_SANITIZER_SUPPRESSIONS "/ubsan.supp";
}
}
#endif
