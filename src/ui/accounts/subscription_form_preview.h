// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/services/subscription_form.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QWidget>

// The subscription form drawn as the tracking server is expected to render it, in a style's
// colours and a language's texts. It takes no input.
class SubscriptionFormPreview : public QWidget
{
    Q_OBJECT
public:
    explicit SubscriptionFormPreview(QWidget *parent = nullptr);
    void setForm(const QString &styleKey, const QString &languageCode);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    const QString &styleKey() const { return m_style; }
    const QString &languageCode() const { return m_language; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_style = QStringLiteral("standard");
    QString m_language = QStringLiteral("it");
};

// One style swatch: a 40 x 40 box of the style's background with its bar colour in the middle;
// the chosen one has a blue border and glow.
class StyleSwatch : public QAbstractButton
{
    Q_OBJECT
public:
    StyleSwatch(const SubscriptionForm::Style &style, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {40, 40}; }
    const QString &key() const { return m_style.key; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SubscriptionForm::Style m_style;
};

// A hover bubble above a child view that never takes the pointer: clicks and hovering reach
// whatever lies under it.
class PassthroughTooltip : public QWidget
{
    Q_OBJECT
public:
    PassthroughTooltip(const QString &message, QWidget *child, QWidget *parent = nullptr);
    ~PassthroughTooltip() override;
    QLabel *bubble() const { return m_bubble; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QWidget *m_child;
    QPointer<QLabel> m_bubble;
};
