// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <stdexcept>

class QIODevice;

// A document the joiner does not know how to read: not whole, or laid out otherwise than the
// classic cross-reference table Qt's PDF writer writes.
class PdfJoinError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Writes to `out` one document with the pages of `documents` in their order. Each document's
// objects are renumbered after the ones before it and its pages hung under one page tree; the
// first document's catalog, information and header are kept, the others' dropped. Every
// embedded font subset is given a tag of its own: a writer makes its tags from its own object
// numbers, so two writers of equal runs of pages name different subsets alike. Throws
// PdfJoinError before writing anything when a document cannot be read.
void joinPdfDocuments(const QList<QByteArray> &documents, QIODevice &out);
