// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QUrl>

#include "ui/widgets/custom_alert_dialog.h"

// One row of the About box: icon, label and an open-in-new mark, opening a web page.
class AboutLinkTile : public QAbstractButton
{
    Q_OBJECT
public:
    AboutLinkTile(int glyph, const QString &label, const QString &address, QWidget *parent = nullptr);

    QString address() const { return m_address; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_glyph;
    QString m_address;
};

// The application's About box.
class AboutAppDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    explicit AboutAppDialog(QWidget *parent = nullptr);

    // Opens the About box as a modal dialog over the context's window; completes when it closes.
    static QCoro::Task<> show(QWidget *context);

    // Hands a web address to the desktop's browser; anything that fails is ignored.
    static void _open(const QString &address);
};
