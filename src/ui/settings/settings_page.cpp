// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/settings_page.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace SettingsPage {

// Builds the labels and the scrolling card column that settings tabs place in their own layouts;
// callers fill the returned layout with cards. Text is plain, so markup characters appear
// literally.
QLabel *text(const QString &text, const char *objectName, QWidget *parent, bool muted)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (muted)
        label->setProperty("role", QStringLiteral("muted"));
    return label;
}

QVBoxLayout *addCardColumn(QVBoxLayout *column, int spacing, QWidget *owner)
{
    auto *scroll = new QScrollArea(owner);
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the cards follow the viewport's width, so long texts wrap instead of needing the
    // disabled horizontal bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *cards = new QWidget(scroll);
    cards->setObjectName(QStringLiteral("settingsCards"));
    auto *list = new QVBoxLayout(cards);
    list->setContentsMargins(0, 0, 0, 20);
    list->setSpacing(spacing);
    scroll->setWidget(cards);
    // The cards stand on the dialog's own surface.
    scroll->viewport()->setAutoFillBackground(false);
    // Must follow setWidget, which turns this property on for the widget it receives.
    cards->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    return list;
}

}
