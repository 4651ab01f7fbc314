// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QMargins>
#include <QPointer>
#include <functional>
#include <optional>

class QFrame;
class QPushButton;
class QToolButton;
class QLabel;

// The frame every modal dialog is drawn in: a rounded card with a coloured header (icon,
// title, optional subtitle, close button), a body and an action bar. The close button and
// Escape close the dialog unless the close button is turned off.
class CustomAlertDialog : public QDialog
{
    Q_OBJECT
public:
    struct Inputs
    {
        QIcon icon;
        QString title;
        std::optional<QString> subtitle;
        QWidget *content = nullptr;
        QList<QWidget *> actions;
        int maxWidth = 460;
        QMargins contentPadding{24, 24, 24, 24};
        bool showCloseButton = true;
        std::optional<QColor> headerColor;
        QWidget *headerBottom = nullptr;
        QWidget *actionsLeading = nullptr;
        QWidget *titleTrailing = nullptr;
        QWidget *headerLeading = nullptr;
        int titleFontSize = 18;
        bool stretchHeader = false;
        QMargins headerPadding{20, 20, 20, 20};
    };

    // Widgets of the inputs are re-parented into the frame.
    explicit CustomAlertDialog(Inputs inputs, QWidget *parent = nullptr);

    // The header colour for a requested one: the theme's header unless the request is a
    // colour of its own (the light and midnight header colours count as no request).
    static QColor resolveHeaderColor(const std::optional<QColor> &requested, const QColor &themeHeader);

    // Neutral button; without a context the light colours are used whatever the theme.
    static QPushButton *cancelButton(std::function<void()> onPressed, const QWidget *context = nullptr,
                                     const std::optional<QString> &label = std::nullopt);
    // Red button, optionally with an icon before the label.
    static QPushButton *deleteButton(std::function<void()> onPressed, const QIcon &icon = {},
                                     const std::optional<QString> &label = std::nullopt);

    QColor headerColor() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restyle();

    Inputs m_inputs;
    QFrame *m_card = nullptr;
    QFrame *m_header = nullptr;
    QFrame *m_actionBar = nullptr;
    QLabel *m_iconBox = nullptr;
    QString m_sheet;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
