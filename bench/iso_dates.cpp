// SPDX-License-Identifier: GPL-3.0-or-later
// Date text is written and read for every row the screens show.
#include "bench_util.h"
#include "core/foundation/iso_dates.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QDateTime now = QDateTime::currentDateTime();
    benchMedianMs("IsoDates::toIso x 10000", 21, [&] {
        for (int i = 0; i < 10000; ++i)
            (void)IsoDates::toIso(now.addSecs(i));
    });
    benchMedianMs("IsoDates::parse x 10000", 21, [&] {
        for (int i = 0; i < 10000; ++i)
            (void)IsoDates::parse(QStringLiteral("2025-03-05T09:07:00.123456"));
    });
    return 0;
}
