// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/theme/memory_resources.h"

#include <QDataStream>
#include <QHashFunctions>
#include <QIODevice>
#include <QLocale>
#include <QResource>

#include <algorithm>
#include <vector>

MemoryResourceFolder::MemoryResourceFolder(const QString &folder)
    : m_root(QLatin1Char('/') + folder)
{
}

QString MemoryResourceFolder::add(const QString &name, const QByteArray &content)
{
    if (!m_files.contains(name)) {
        m_files.insert(name, content);
        publish();
    }
    return QLatin1Char(':') + m_root + QLatin1Char('/') + name;
}

// Registers the files in the layout of Qt's compiled resources (format 2, big-endian):
// a header, a tree of nodes (the folder, then its files ordered by the hash Qt looks names
// up with), the contents, each after its size, and the names, each after its length and hash.
// The folder is registered under the root, so the tree holds only the files.
void MemoryResourceFolder::publish()
{
    struct File
    {
        QString name;
        const QByteArray *content;
        uint hash;
    };
    std::vector<File> files;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
        files.push_back({it.key(), &it.value(), qt_hash(it.key())});
    std::sort(files.begin(), files.end(), [](const File &a, const File &b) { return a.hash < b.hash; });

    QByteArray names, data;
    QDataStream nameStream(&names, QIODevice::WriteOnly);
    QDataStream dataStream(&data, QIODevice::WriteOnly);
    nameStream << quint16(0) << quint32(0); // the folder's own name, never looked up
    QByteArray tree;
    QDataStream treeStream(&tree, QIODevice::WriteOnly);
    constexpr quint16 directory = 0x02;
    treeStream << quint32(0) << directory << quint32(files.size()) << quint32(1) << quint64(0);
    for (const File &file : files) {
        // No flags; any territory, the C language (what a file of no particular locale carries).
        treeStream << quint32(names.size()) << quint16(0) << quint16(QLocale::AnyTerritory) << quint16(QLocale::C)
                   << quint32(data.size()) << quint64(0);
        nameStream << quint16(file.name.size()) << quint32(file.hash);
        for (const QChar c : file.name)
            nameStream << quint16(c.unicode());
        dataStream << quint32(file.content->size());
        dataStream.writeRawData(file.content->constData(), int(file.content->size()));
    }

    constexpr quint32 headerSize = 20;
    QByteArray published;
    QDataStream out(&published, QIODevice::WriteOnly);
    out.writeRawData("qres", 4);
    out << quint32(2) << headerSize << quint32(headerSize + tree.size())
        << quint32(headerSize + tree.size() + data.size());
    for (const QByteArray *part : {&tree, &data, &names})
        out.writeRawData(part->constData(), int(part->size()));

    if (!m_published.isEmpty())
        QResource::unregisterResource(reinterpret_cast<const uchar *>(m_published.constData()), m_root);
    m_published = published;
    QResource::registerResource(reinterpret_cast<const uchar *>(m_published.constData()), m_root);
}
