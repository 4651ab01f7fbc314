// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/inline_images_blocked_dialog.h"

#include "core/l10n/i18n.h"
#include "core/services/sending_service.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <QCoroSignal>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

namespace {

// An outlined picture (frame, sun, hill) struck through: a picture that cannot be sent.
QIcon imageNotSupportedIcon(const QColor &color)
{
    const int size = 48;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawRoundedRect(QRectF(8, 8, 32, 32), 4, 4);
    p.drawEllipse(QPointF(18, 18), 3, 3);
    QPainterPath hill;
    hill.moveTo(10, 36);
    hill.lineTo(20, 26);
    hill.lineTo(26, 32);
    hill.lineTo(30, 28);
    hill.lineTo(38, 36);
    p.drawPath(hill);
    p.drawLine(QPointF(5, 5), QPointF(43, 43));
    return QIcon(pixmap);
}

}

CustomAlertDialog *createInlineImagesBlockedDialog(QWidget *parent)
{
    CustomAlertDialog::Inputs inputs;
    inputs.icon = imageNotSupportedIcon(Qt::white);
    inputs.title = I18n::tr(QStringLiteral("Invio non possibile"));
    inputs.headerColor = QColor(QStringLiteral("#DC2626"));
    inputs.maxWidth = 460;
    auto *message = new QLabel(SendingService::inlineImagesBlockedMessage());
    message->setObjectName(QStringLiteral("blockedMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    inputs.content = message;
    auto *ok = new QPushButton(I18n::tr(QStringLiteral("OK")));
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setCursor(Qt::PointingHandCursor);
    ok->setStyleSheet(QStringLiteral("QPushButton { background: #3B82F6; color: white; border: none;"
                                     " border-radius: 8px; padding: 11px 23px; font-weight: 700; }"));
    inputs.actions.append(ok);
    auto *dialog = new CustomAlertDialog(std::move(inputs), parent);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

QCoro::Task<> showInlineImagesBlockedDialog(QWidget *context)
{
    QPointer<CustomAlertDialog> dialog = createInlineImagesBlockedDialog(context ? context->window() : nullptr);
    dialog->setModal(true);
    dialog->open();
    // Not WA_DeleteOnClose: QCoro resumes the awaiting coroutine through the dialog itself, so
    // the dialog must outlive the signal; it is freed once the coroutine has resumed.
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
}
