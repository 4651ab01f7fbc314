// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/designer/message_advice.h"

#include <QFrame>
#include <QScrollArea>

class QLabel;
class QPlainTextEdit;

// One piece of advice: an icon and the feedback in the level's colour, the figures below it,
// on the level's colour at 10 %.
class AdviceBox : public QFrame
{
    Q_OBJECT
public:
    AdviceBox(bool forSubject, QWidget *parent = nullptr);
    void render(const QString &feedback, MessageAdvice::Level level, const QString &figures);
    QLabel *feedback() const { return m_feedback; }
    QLabel *figures() const { return m_figures; }
    static QColor levelColor(MessageAdvice::Level level);

private:
    bool m_forSubject;
    QLabel *m_icon;
    QLabel *m_feedback;
    QLabel *m_figures;
};

// A block kind to add: a click appends it, a drag carries it to the canvas. The button only
// reports the gesture; the designer decides where the block goes.
class BlockKindButton : public QFrame
{
    Q_OBJECT
public:
    BlockKindButton(const QString &kind, const QString &label, int glyph, QWidget *parent = nullptr);
    const QString &kind() const { return m_kind; }
    bool isDragging() const { return m_dragging; }
    // The icon stands at the leading edge and the label after it: mirrored right to left.
    QRect iconArea() const;
    QRect labelArea() const;

Q_SIGNALS:
    void clicked(const QString &kind);
    void dragStarted(const QString &kind, const QPoint &globalPos);
    void dragMoved(const QPoint &globalPos);
    void dragEnded(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_kind;
    QString m_label;
    int m_glyph;
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_dragging = false;
};

// The designer's left column: the subject with its advice, the body advice and the block kinds.
class ElementsPanel : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 320;

    explicit ElementsPanel(QWidget *parent = nullptr);

    QPlainTextEdit *subjectField() const { return m_subject; }
    QString subject() const;
    // Sets the subject without reporting it as typed.
    void setSubject(const QString &subject);
    void renderSubjectAdvice(const MessageAdvice::SubjectAdvice &advice);
    void renderBodyAdvice(const MessageAdvice::BodyAdvice &advice);
    AdviceBox *subjectAdvice() const { return m_subjectAdvice; }
    AdviceBox *bodyAdvice() const { return m_bodyAdvice; }
    const QList<BlockKindButton *> &kindButtons() const { return m_kinds; }

Q_SIGNALS:
    // The subject as typed, line breaks already turned into spaces.
    void subjectEdited(const QString &subject);

private:
    void onSubjectChanged();
    void fitSubjectHeight();

    QPlainTextEdit *m_subject;
    AdviceBox *m_subjectAdvice;
    AdviceBox *m_bodyAdvice;
    QList<BlockKindButton *> m_kinds;
    bool m_settingSubject = false;
};
