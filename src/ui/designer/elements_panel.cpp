// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/elements_panel.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <tuple>
#include <QVBoxLayout>

// Builds the designer's elements panel: the subject field, two boxes of advice and a column of
// buttons that add blocks. A typed subject passes through onSubjectChanged(), which makes it a
// single line and emits subjectEdited(); setSubject() raises m_settingSubject so that text set by
// the program is not reported as typed. Advice arrives ready-made through the two render methods,
// which only format it for their AdviceBox. Each block button paints itself and tells a click from
// a drag, reporting its kind through signals and leaving the adding to whoever listens.
AdviceBox::AdviceBox(bool forSubject, QWidget *parent)
    : QFrame(parent)
    , m_forSubject(forSubject)
    , m_icon(new QLabel)
    , m_feedback(new QLabel)
    , m_figures(new QLabel)
{
    setObjectName(forSubject ? QStringLiteral("subjectAdvice") : QStringLiteral("bodyAdvice"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(m_icon, 0, Qt::AlignTop);
    m_feedback->setWordWrap(true);
    // Plain text, so that characters such as "<" in the feedback are shown and not read as markup.
    m_feedback->setTextFormat(Qt::PlainText);
    QFont bold = m_feedback->font();
    bold.setBold(true);
    m_feedback->setFont(bold);
    top->addWidget(m_feedback, 1);
    layout->addLayout(top);
    QFont small = m_figures->font();
    small.setPixelSize(11);
    m_figures->setFont(small);
    m_figures->setWordWrap(true);
    m_figures->setTextFormat(Qt::PlainText);
    layout->addWidget(m_figures);
}

// The switch has no default, so a compiler can warn when a new level is not handled. Neutral
// leaves the switch and takes the colour at the end.
QColor AdviceBox::levelColor(MessageAdvice::Level level)
{
    switch (level) {
    case MessageAdvice::Level::fault:
        return QColor::fromRgba(AppColors::adviceFault);
    case MessageAdvice::Level::warning:
        return QColor::fromRgba(AppColors::adviceWarning);
    case MessageAdvice::Level::good:
        return QColor::fromRgba(AppColors::adviceGood);
    case MessageAdvice::Level::neutral:
        break;
    }
    return QColor::fromRgba(AppColors::adviceNeutral);
}

void AdviceBox::render(const QString &feedback, MessageAdvice::Level level, const QString &figures)
{
    const QColor colour = levelColor(level);
    QColor tint = colour;
    tint.setAlphaF(0.1);
    // The background is the level's colour at a tenth of its opacity. The type selector keeps it
    // and the rounding on the frame, away from the labels inside.
    setStyleSheet(QStringLiteral("AdviceBox { background: %1; border-radius: 8px; }").arg(AppTheme::css(tint)));
    m_icon->setPixmap(AppIcons::pixmap(m_forSubject ? AppIcons::Glyph::infoOutline : AppIcons::Glyph::document, colour,
                                       18, devicePixelRatioF()));
    m_feedback->setText(feedback);
    m_feedback->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(colour)));
    m_figures->setText(figures);
}

BlockKindButton::BlockKindButton(const QString &kind, const QString &label, int glyph, QWidget *parent)
    : QFrame(parent)
    , m_kind(kind)
    , m_label(label)
    , m_glyph(glyph)
{
    setObjectName(QStringLiteral("addBlock_") + kind);
    setFixedHeight(44);
    setCursor(Qt::OpenHandCursor);
    // The label is only painted, not held by a child widget, so assistive tools need it given
    // here.
    setAccessibleName(label);
}

void BlockKindButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The button fades to half opacity for as long as its drag lasts; the mouse handlers call
    // update() at both ends.
    if (m_dragging)
        painter.setOpacity(0.5);
    // A one-pixel pen is centred on its path, so the half-pixel inset puts the line on whole
    // pixels: at a width of 200 the box runs from 0.5 to 199.5 and its edges cover the first and
    // last pixel.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor::fromRgba(AppColors::frameLine), 1));
    painter.setBrush(AppTheme::cardBackgroundColor(this));
    painter.drawRoundedRect(box, 8, 8);
    const QPixmap icon = AppIcons::pixmap(AppIcons::Glyph(m_glyph), AppTheme::accentColor(), 22, devicePixelRatioF());
    // The target is in logical units and the source in the pixmap's own pixels, so a pixmap drawn
    // for a dense screen is fitted into the same 22 by 22 area.
    painter.drawPixmap(QRectF(iconArea()), icon, icon.rect());
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect label = labelArea();
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(m_label, Qt::ElideRight, label.width()));
}

// The rectangle is given for left-to-right and mirrored for right-to-left. At the fixed height of
// 44 the icon starts 11 down; in a button 200 wide its left edge is at 14, or at 164 when
// mirrored.
QRect BlockKindButton::iconArea() const
{
    return QStyle::visualRect(layoutDirection(), rect(), QRect(14, (height() - 22) / 2, 22, 22));
}

// Starts at 48, which leaves 12 after the icon's end at 36. With a width of 200 the text has 144
// before it is elided.
QRect BlockKindButton::labelArea() const
{
    return QStyle::visualRect(layoutDirection(), rect(), rect().adjusted(48, 0, -8, 0));
}

// Only remembers where the press began; whether it becomes a click or a drag is decided by the
// later move and release.
void BlockKindButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QFrame::mousePressEvent(event);
    m_pressed = true;
    m_pressAt = event->position().toPoint();
}

// A drag starts once the pointer has moved far enough, counted as horizontal plus vertical
// distance. With a start distance of 10, a move of 4 and 5 is still a click, while 6 and 4 starts
// the drag. From then on the distance is not checked again, so returning to the starting point
// does not turn the drag back into a click.
void BlockKindButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    // Global coordinates, because the drag leaves this button and its receiver has to map the
    // point into its own widget.
    const QPoint global = event->globalPosition().toPoint();
    if (!m_dragging) {
        if ((event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        update();
        Q_EMIT dragStarted(m_kind, global);
    }
    // The move that starts the drag is reported here too, so dragStarted() is followed at once by
    // a dragMoved() with the same point.
    Q_EMIT dragMoved(global);
}

// A release ends in one of three ways: dragEnded() after a drag, clicked() when the pointer is
// still over the button, or no signal when it left the button without a drag having started.
void BlockKindButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QFrame::mouseReleaseEvent(event);
    m_pressed = false;
    if (m_dragging) {
        // Cleared before the signal, so that a slot finds the button already at rest.
        m_dragging = false;
        update();
        Q_EMIT dragEnded(event->globalPosition().toPoint());
    } else if (rect().contains(event->position().toPoint())) {
        Q_EMIT clicked(m_kind);
    }
}

ElementsPanel::ElementsPanel(QWidget *parent)
    : QScrollArea(parent)
    , m_subject(new QPlainTextEdit)
    , m_subjectAdvice(new AdviceBox(true))
    , m_bodyAdvice(new AdviceBox(false))
{
    setObjectName(QStringLiteral("elementsPanel"));
    setFixedWidth(panelWidth);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    const auto heading = [](const QString &text) {
        auto *label = new QLabel(text);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        return label;
    };
    layout->addWidget(heading(I18n::tr(QStringLiteral("Oggetto Messaggio"))));
    m_subject->setObjectName(QStringLiteral("subjectField"));
    m_subject->setPlaceholderText(I18n::tr(QStringLiteral("Es: Le novità di Giugno 2026")));
    m_subject->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on to the next widget instead of putting a tab character into the subject.
    m_subject->setTabChangesFocus(true);
    layout->addWidget(m_subject);
    layout->addWidget(m_subjectAdvice);
    layout->addWidget(m_bodyAdvice);
    auto *divider = new QFrame;
    divider->setProperty("divider", true);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    layout->addWidget(heading(I18n::tr(QStringLiteral("Aggiungi Elementi"))));
    const QList<std::tuple<QString, QString, AppIcons::Glyph>> kinds{
        {QStringLiteral("text"), I18n::tr(QStringLiteral("Blocco Testo")), AppIcons::Glyph::textField},
        {QStringLiteral("image"), I18n::tr(QStringLiteral("Blocco Immagine")), AppIcons::Glyph::image},
        {QStringLiteral("button"), I18n::tr(QStringLiteral("Pulsante d'Azione")), AppIcons::Glyph::smartButton},
        {QStringLiteral("spacer"), I18n::tr(QStringLiteral("Spaziatore")), AppIcons::Glyph::spaceBar},
        {QStringLiteral("columns"), I18n::tr(QStringLiteral("Colonne (50/50)")), AppIcons::Glyph::columns},
    };
    // The order of the list is the order on screen, and the first string of each entry is the kind
    // that the button's signals carry.
    for (const auto &[kind, label, glyph] : kinds) {
        auto *button = new BlockKindButton(kind, label, int(glyph));
        layout->addWidget(button);
        m_kinds.append(button);
    }
    layout->addStretch(1);
    setWidget(content);
    connect(m_subject, &QPlainTextEdit::textChanged, this, &ElementsPanel::onSubjectChanged);
    fitSubjectHeight();
}

QString ElementsPanel::subject() const
{
    return m_subject->toPlainText();
}

// Equal text returns early, because setPlainText() would reset the cursor and the undo history
// while the user types.
void ElementsPanel::setSubject(const QString &subject)
{
    if (subject == this->subject())
        return;
    // textChanged is emitted inside setPlainText(), so the flag covers just that call.
    // onSubjectChanged() then skips both the line clean-up and subjectEdited().
    m_settingSubject = true;
    m_subject->setPlainText(subject);
    m_settingSubject = false;
    fitSubjectHeight();
}

// Runs for typed text and for text set by the program; the height is fitted in both cases, the
// rest is only for typing.
void ElementsPanel::onSubjectChanged()
{
    fitSubjectHeight();
    if (m_settingSubject)
        return;
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n\\x{2029}\\x{2028}]"));
    const QString typed = subject();
    QString oneLine = typed;
    // Each break becomes one space: "Giugno" and "Luglio" pasted on two lines become "Giugno
    // Luglio", and an empty line between them would leave two spaces.
    oneLine.replace(lineBreaks, QStringLiteral(" "));
    if (oneLine != typed) {
        // A pasted or typed line break: the subject stays one line, the cursor at its end.
        m_settingSubject = true;
        // This calls the method again through textChanged; the flag ends that inner call after the
        // height is fitted, so the edit is reported once, with the cleaned text.
        m_subject->setPlainText(oneLine);
        m_subject->moveCursor(QTextCursor::End);
        m_settingSubject = false;
    }
    Q_EMIT subjectEdited(oneLine);
}

void ElementsPanel::fitSubjectHeight()
{
    // Two to four lines high, growing with the wrapped text.
    const QFontMetrics metrics(m_subject->font());
    int lines = 0;
    // Adds up the wrapped lines of all paragraphs. One that has not been laid out yet reports no
    // lines and counts as one.
    for (QTextBlock block = m_subject->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    const int shown = std::clamp(lines, 2, 4);
    // Frame and document margin count on both sides, plus 4 to spare. With a frame of 1, a margin
    // of 4 and a line spacing of 16 this is 14, so three lines give a height of 62; one line still
    // gets 46, and six stop at 78 and scroll.
    const int frame = 2 * (m_subject->frameWidth() + int(m_subject->document()->documentMargin())) + 4;
    m_subject->setFixedHeight(shown * metrics.lineSpacing() + frame);
}

void ElementsPanel::renderSubjectAdvice(const MessageAdvice::SubjectAdvice &advice)
{
    // The placeholders are named, so a translation can put the figures in another order; the names
    // here must match those in the text.
    m_subjectAdvice->render(advice.feedback, advice.level,
                            I18n::tr(QStringLiteral("Lunghezza: {length} caratteri | Speciali: {special}"),
                                     {{QStringLiteral("length"), QString::number(advice.length)},
                                      {QStringLiteral("special"), QString::number(advice.specialChars)}}));
}

void ElementsPanel::renderBodyAdvice(const MessageAdvice::BodyAdvice &advice)
{
    m_bodyAdvice->render(advice.feedback, advice.level,
                         I18n::tr(QStringLiteral("Parole: {words}  │  Immagini: {images}  │  Link: {links}"),
                                  {{QStringLiteral("words"), QString::number(advice.words)},
                                   {QStringLiteral("images"), QString::number(advice.images)},
                                   {QStringLiteral("links"), QString::number(advice.links)}}));
}
