// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/import_export/import_progress_view.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;

// Shows the state of a running import and turns button clicks into signals. The constructor builds
// the widgets once; render then rewrites all that depends on the state and may be called any
// number of times. The view keeps no import state of its own: a click on a button changes nothing
// here until the owner passes a new state to render. Before the first render the labels are empty
// and no button has been hidden, so the owner has to call it before showing the view.
QIcon onFill(Glyph glyph)
{
    return AppIcons::icon(glyph, AppTheme::onHeaderColor(), 16);
}

// Wraps the text and caps the label's height, so a long message cannot push the layout apart; what
// does not fit is cut off. With a line spacing of 17 and 2 lines the cap is 36 pixels.
void limitLines(QLabel *label, int lines)
{
    label->setWordWrap(true);
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
}

}

ImportProgressView::ImportProgressView(QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_status(new QLabel(this))
    , m_counter(new QLabel(this))
    , m_pause(AppButtons::paused(I18n::tr(QStringLiteral("Sospendi")), onFill(Glyph::pause)))
    , m_close(AppButtons::dangerOutlined(I18n::tr(QStringLiteral("Chiudi")),
                                         AppIcons::icon(Glyph::close, AppTheme::color(AppColors::danger), 16)))
    , m_resume(AppButtons::confirm(I18n::tr(QStringLiteral("Riprendi")), onFill(Glyph::play)))
{
    setObjectName(QStringLiteral("importProgress"));
    m_pause->setObjectName(QStringLiteral("pauseButton"));
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_resume->setObjectName(QStringLiteral("resumeButton"));
    m_icon->setAlignment(Qt::AlignCenter);
    m_title->setObjectName(QStringLiteral("progressTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setTextVisible(false);
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_counter->setObjectName(QStringLiteral("counterLine"));
    m_counter->setProperty("role", QStringLiteral("muted"));
    // Both lines show text from outside, such as an address or an error. Plain text keeps a `<` in
    // it from being read as markup, which a label's automatic format could do.
    for (QLabel *line : {m_status, m_counter}) {
        line->setAlignment(Qt::AlignCenter);
        line->setTextFormat(Qt::PlainText);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(m_pause);
    buttons->addWidget(m_close);
    buttons->addWidget(m_resume);
    buttons->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(m_icon);
    column->addWidget(m_title);
    column->addWidget(m_bar);
    column->addWidget(m_status);
    column->addWidget(m_counter);
    column->addSpacing(8);
    // The three buttons were made without a parent; adding their row to the view's own layout
    // makes the view their parent and owner.
    column->addLayout(buttons);
    column->addStretch(1);

    connect(m_pause, &QPushButton::clicked, this, &ImportProgressView::pauseRequested);
    connect(m_resume, &QPushButton::clicked, this, &ImportProgressView::resumeRequested);
    connect(m_close, &QPushButton::clicked, this, &ImportProgressView::closeRequested);
}

void ImportProgressView::render(const ImportWizardState &state, bool serviceImport, int totalRows)
{
    // A failure wins over a pause: with both set, `paused` is false here, so the view shows the
    // error and offers no resume button.
    const bool failed = state.runFailure.has_value();
    const bool paused = state.paused && !failed;
    Glyph glyph = Glyph::cloudDownload;
    QRgb color = AppColors::accent;
    QString title = I18n::tr(QStringLiteral("Importazione contatti in corso..."));
    if (failed) {
        glyph = Glyph::errorCircle;
        color = AppColors::danger;
        title = I18n::tr(QStringLiteral("Importazione interrotta"));
    } else if (paused) {
        glyph = Glyph::pause;
        color = AppColors::paused;
        title = I18n::tr(QStringLiteral("Importazione sospesa"));
    }
    m_icon->setPixmap(AppIcons::pixmap(glyph, AppTheme::color(color), 56, devicePixelRatioF()));
    m_title->setText(title);

    m_bar->setVisible(!failed);
    // A negative fraction means the progress is unknown. An empty range of 0 to 0 makes the bar
    // show a busy animation instead of a share.
    if (state.fraction < 0) {
        m_bar->setRange(0, 0);
    } else {
        m_bar->setRange(0, 1000);
        // The bar counts in thousandths for a smooth advance: 0.4567 becomes 457. A fraction above
        // 1 is held at 1000, since a value outside the range would be ignored by the bar.
        m_bar->setValue(qRound(std::min(state.fraction, 1.0) * 1000));
    }
    const QString barSheet = paused ? QStringLiteral("QProgressBar::chunk { background: %1; }").arg(AppTheme::color(color).name())
                                    : QString();
    // Setting a style sheet makes Qt restyle the widget even when the text is the same, and render
    // can run for each step of progress, so it is set just on a change.
    if (m_bar->styleSheet() != barSheet)
        m_bar->setStyleSheet(barSheet);

    // Set on each call because the cap depends on the kind of import: a service writes its own
    // status text and gets four lines, the other kind gets two.
    limitLines(m_status, serviceImport ? 4 : 2);
    if (failed)
        m_status->setText(I18n::tr(QStringLiteral("Si è verificato un errore del database: {error}"),
                                   {{QStringLiteral("error"), *state.runFailure}}));
    else if (paused)
        m_status->setText(I18n::tr(QStringLiteral("In attesa di ripresa...")));
    else if (serviceImport)
        m_status->setText(state.statusText);
    else
        m_status->setText(I18n::tr(QStringLiteral("Elaborazione: {email}"), {{QStringLiteral("email"), state.statusText}}));

    if (failed) {
        m_counter->setText(I18n::tr(QStringLiteral("{count} contatti sono stati salvati prima dell'errore."),
                                    {{QStringLiteral("count"), QString::number(state.storedBeforeFailure)}}));
    } else if (serviceImport) {
        // With unknown progress the text stays empty, which hides the line further down; 0.42
        // gives 42 percent.
        m_counter->setText(state.fraction < 0 ? QString()
                                              : I18n::tr(QStringLiteral("{percent}% completato"),
                                                         {{QStringLiteral("percent"), QString::number(qRound(state.fraction * 100))}}));
    } else {
        // The row count is worked back from the fraction: 0.25 of 200 rows shows 50 of 200.
        m_counter->setText(I18n::tr(QStringLiteral("{done} di {total} contatti"),
                                    {{QStringLiteral("done"), QString::number(qRound(state.fraction * totalRows))},
                                     {QStringLiteral("total"), QString::number(totalRows)}}));
    }
    m_counter->setVisible(!m_counter->text().isEmpty());

    m_pause->setVisible(!paused && !failed);
    m_resume->setVisible(paused);
    m_close->setVisible(paused || failed);
}
