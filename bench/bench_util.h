// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <vector>

// Runs `work` `runs` times and prints and returns the median in milliseconds.
inline double benchMedianMs(const char *label, int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    times.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("%-48s median %9.3f ms  (min %.3f, max %.3f, %d runs)\n", label, median,
                times.front(), times.back(), runs);
    return median;
}

// Bytes the allocator has handed out and not yet taken back.
inline double heapInUseMb()
{
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// Peak resident size of the process since the last resetPeakResident(), in MB (Linux).
inline double peakResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

inline void resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Runs `load` once and prints the heap its result keeps and the peak resident growth while it ran.
template <class F>
void benchMemory(const char *label, F &&load)
{
    malloc_trim(0);
    const double heapBefore = heapInUseMb();
    resetPeakResident();
    const double residentBefore = peakResidentMb();
    const auto kept = load();
    const double peak = peakResidentMb() - residentBefore;
    std::printf("%-48s kept %8.1f MB, peak growth %8.1f MB\n", label, heapInUseMb() - heapBefore, peak);
}
