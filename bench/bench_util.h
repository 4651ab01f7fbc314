// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <ctime>
#include <malloc.h>
#include <vector>

// Processor time this process has used, in milliseconds: steadier than the wall clock on a
// machine shared with other work.
inline double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Processor time the calling thread has used, in milliseconds: the interface thread's own work,
// without the time it waited for a processor.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// An event loop's longest stall, and how much of it was the thread's own work.
struct Stall
{
    double wallMs = 0; // the longest gap between two turns of the event loop
    double workMs = 0; // the most processor time the loop's thread spent in one such gap
};

struct BenchMedians
{
    double wallMs = 0;
    double cpuMs = 0;
};

// Runs `work` `runs` times, prints the median wall and processor time in milliseconds and
// returns both medians.
inline BenchMedians benchMedians(const char *label, int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    std::vector<double> cpu;
    times.reserve(runs);
    cpu.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        const double cpuBefore = processCpuMs();
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
        cpu.push_back(processCpuMs() - cpuBefore);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    const double median = times[times.size() / 2];
    std::printf("%-48s median %9.3f ms, cpu %9.3f ms  (wall min %.3f, max %.3f, %d runs)\n", label, median,
                cpu[cpu.size() / 2], times.front(), times.back(), runs);
    return {median, cpu[cpu.size() / 2]};
}

// As benchMedians; returns the processor time's median.
inline double benchMedianMs(const char *label, int runs, const std::function<void()> &work)
{
    return benchMedians(label, runs, work).cpuMs;
}

// Bytes the allocator has handed out and not yet taken back, large blocks (mapped on their own)
// included.
inline double heapInUseMb()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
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

// The longest time the event loop went without running a 1 ms timer, while it runs.
class StallProbe
{
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.nsecsElapsed() / 1e6);
            m_since.restart();
        });
        m_since.start();
        m_timer.start();
    }
    double longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    double m_longest = 0;
};

// A home folder of its own for the run, so the application folder and its database are fresh and
// the user's are never touched; widgets draw off screen unless a platform was asked for. Make it
// before the application object.
struct PrivateHome
{
    QTemporaryDir dir;
    PrivateHome()
    {
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
};
