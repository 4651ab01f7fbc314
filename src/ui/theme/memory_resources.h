// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Small files held in memory and reachable as ":/<folder>/<name>", for style sheets, which
// can name pictures only by path. Nothing is written to disk, so no run leaves files behind.
// The files stay registered for the life of the process: keep the folder in a static.
class MemoryResourceFolder
{
public:
    explicit MemoryResourceFolder(const QString &folder);
    MemoryResourceFolder(const MemoryResourceFolder &) = delete;
    MemoryResourceFolder &operator=(const MemoryResourceFolder &) = delete;

    // Adds a file and returns its path. A name stands for one content: adding it again with
    // other bytes changes nothing, so callers put what tells contents apart into the name.
    QString add(const QString &name, const QByteArray &content);

private:
    void publish();

    QString m_root;
    QMap<QString, QByteArray> m_files;
    // The structure Qt reads the files from; it must stay alive while registered.
    QByteArray m_published;
};
