// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/document/mail_block.h"

#include <QList>
#include <QString>

// Rules of thumb on a message's subject and body against spam filters and for phone clients.
// They only inform: nothing is ever refused because of them.
namespace MessageAdvice {

enum class Level { neutral, fault, warning, good };

struct SubjectAdvice
{
    int length = 0;       // UTF-16 code units
    int emojis = 0;
    int specialChars = 0;
    QString feedback;     // translated
    Level level = Level::neutral;
};

struct BodyAdvice
{
    QString feedback;     // translated
    Level level = Level::neutral;
    int words = 0;
    int images = 0;
    int links = 0;
};

// `text` as typed, spaces at the ends included.
SubjectAdvice analyzeSubject(const QString &text);
// `html`: the whole e-mail of the message; `blocks`: its top-level blocks.
BodyAdvice analyzeBody(const QString &html, const QList<MailBlock> &blocks);

// The message's words as the body advice counts them: the head left out, every tag a space.
QString visibleText(const QString &html);

}
