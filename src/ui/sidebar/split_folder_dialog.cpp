// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sidebar/split_folder_dialog.h"

#include "core/foundation/count_format.h"
#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/flow_layout.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Asks how many contacts each sub-folder may hold and previews the resulting split; the split
// itself is not done here. The text field is the single source of the value: chips write into it,
// its textChanged signal runs render, and chunk parses it for both render and proceed. Render
// keeps chips, summary and button label in step with the text. The size is stored for the caller
// only when proceed has checked it, just before the dialog is accepted.
CustomAlertDialog::Inputs frameOf(const FolderModel &folder, int total)
{
    CustomAlertDialog::Inputs frame;
    frame.icon = AppIcons::icon(AppIcons::Glyph::forkArrow, AppTheme::onHeaderColor(), 24);
    frame.title = I18n::tr(QStringLiteral("Dividi Cartella in Sottocartelle"));
    frame.subtitle = I18n::tr(QStringLiteral("Cartella: {name} ({count} contatti)"),
                              {{QStringLiteral("name"), folder.nome}, {QStringLiteral("count"), CountFormat::grouped(total)}});
    frame.maxWidth = 560;
    return frame;
}

}

// Chips are created in this order and render pairs them with these values by index, so the two
// must keep the same order and length.
const QList<int> &SplitFolderDialog::quickChoices()
{
    static const QList<int> values{100, 250, 500, 1000, 2500, 5000, 10000};
    return values;
}

// The total is fixed for the life of the dialog; limits of the chips and the preview are worked
// out from the number given here.
SplitFolderDialog::SplitFolderDialog(const FolderModel &folder, int total, QWidget *parent)
    : CustomAlertDialog(frameOf(folder, total), parent)
    , m_total(total)
{
    setObjectName(QStringLiteral("splitFolderDialog"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *intro = new QLabel(I18n::tr(QStringLiteral("Specifica il numero di contatti massimo desiderato per ciascuna sottocartella:")), body);
    intro->setWordWrap(true);
    intro->setTextFormat(Qt::PlainText);
    column->addWidget(intro);

    auto *fieldLabel = new QLabel(I18n::tr(QStringLiteral("Numero di contatti per sottocartella")), body);
    fieldLabel->setTextFormat(Qt::PlainText);
    fieldLabel->setProperty("role", QStringLiteral("muted"));
    column->addWidget(fieldLabel);
    m_field = new QLineEdit(body);
    m_field->setObjectName(QStringLiteral("splitChunkField"));
    m_field->setPlaceholderText(I18n::tr(QStringLiteral("Es: 5000")));
    m_field->addAction(AppIcons::icon(AppIcons::Glyph::numbers, AppTheme::color(AppColors::quietGlyph), 18),
                       QLineEdit::LeadingPosition);
    // Lets through digits only, but also an empty field and numbers too large for an int; chunk
    // deals with both.
    m_field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_field));
    column->addWidget(m_field);
    m_error = new QLabel(body);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(AppColors::danger).name()));
    m_error->hide();
    column->addWidget(m_error);

    column->addSpacing(4);
    auto *quick = new QLabel(I18n::tr(QStringLiteral("Scelta rapida:")), body);
    quick->setTextFormat(Qt::PlainText);
    column->addWidget(quick);
    auto *chipRow = new QWidget(body);
    auto *flow = new FlowLayout(chipRow, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (int value : quickChoices()) {
        QPushButton *chip = AppButtons::chip(CountFormat::grouped(value));
        chip->setParent(chipRow);
        // A size that reaches the total would split nothing. With 500 contacts the chips 100 and
        // 250 are enabled, 500 and above are not. Such a size can still be typed and gives a
        // single sub-folder.
        const bool enabled = value < total;
        chip->setEnabled(enabled);
        if (!enabled)
            chip->setToolTip(I18n::tr(QStringLiteral("La cartella ha solo {count} contatti"), {{QStringLiteral("count"), CountFormat::grouped(total)}}));
        connect(chip, &QPushButton::clicked, this, [this, value] {
            m_error->hide();
            // Goes through the field, so textChanged updates the preview just as it does for
            // typing.
            m_field->setText(QString::number(value));
        });
        m_chips << chip;
        flow->addWidget(chip);
    }
    column->addWidget(chipRow);

    column->addSpacing(6);
    auto *box = new QFrame(body);
    box->setProperty("card", true);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(14, 12, 14, 12);
    boxRow->setSpacing(12);
    m_summaryIcon = new QLabel(box);
    m_summaryIcon->setFixedSize(22, 22);
    boxRow->addWidget(m_summaryIcon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_summary = new QLabel(box);
    m_summary->setWordWrap(true);
    // The summary shows its count in bold, hence rich text; render therefore escapes the
    // translated pieces it puts in.
    m_summary->setTextFormat(Qt::RichText);
    m_detail = new QLabel(box);
    m_detail->setWordWrap(true);
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setProperty("role", QStringLiteral("muted"));
    texts->addWidget(m_summary);
    texts->addWidget(m_detail);
    boxRow->addLayout(texts, 1);
    column->addWidget(box);
    setContent(body);

    // Read once from the dialog, since both the arrow's direction and the button's reversed layout
    // depend on it.
    const Qt::LayoutDirection reading = layoutDirection();
    m_continue = addAction(
        AppButtons::accent(QString(), AppIcons::icon(AppIcons::Glyph::arrowRight, AppTheme::onHeaderColor(), 16, reading)));
    m_continue->setObjectName(QStringLiteral("splitContinue"));
    // The arrow after the label, pointing onward: the button is laid out against the reading.
    m_continue->setLayoutDirection(reading == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
    connect(m_continue, &QPushButton::clicked, this, &SplitFolderDialog::proceed);
    // Return in the field goes through the same check as the button.
    connect(m_field, &QLineEdit::returnPressed, this, &SplitFolderDialog::proceed);
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        m_error->hide();
        render();
    });
    // The empty field has emitted no signal yet, so the first call fills the summary and gives the
    // button its label.
    render();
    m_field->setFocus();
}

// An empty field or a number beyond the int range, such as 99999999999, gives no value. Zero does
// come through, so callers must still ask for at least 1.
std::optional<int> SplitFolderDialog::chunk() const
{
    bool ok = false;
    const int value = m_field->text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

void SplitFolderDialog::render()
{
    const std::optional<int> size = chunk();
    // This check also protects the divisions below from a size of 0.
    const bool valid = size && *size >= 1;
    // A missing size equals none of the values and unchecks all chips; a typed 500 checks the chip
    // for 500.
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setChecked(size == quickChoices().at(i));
    const QColor glyphColor = AppTheme::accentColor();
    if (!valid) {
        m_summaryIcon->setPixmap(AppIcons::pixmap(AppIcons::Glyph::calculator, glyphColor, 22, devicePixelRatioF()));
        m_summary->setText(I18n::tr(QStringLiteral("Inserisci il limite desiderato per calcolare le sottocartelle (totale: {count} contatti)."),
                              {{QStringLiteral("count"), CountFormat::grouped(m_total)}})
                               .toHtmlEscaped());
        m_detail->hide();
        m_continue->setText(I18n::tr(QStringLiteral("Continua")));
        // The detail line comes and goes and the texts vary in length, so the dialog is fitted
        // again after each change.
        fitToContent();
        return;
    }
    // Rounds up, so a partly filled last sub-folder counts too. For 1200 contacts and a size of
    // 500 it gives (1200 + 499) / 500 = 3, with 2 whole ones and a remainder of 200.
    const int folders = (m_total + *size - 1) / *size;
    const int whole = m_total / *size;
    const int remainder = m_total % *size;
    m_summaryIcon->setPixmap(AppIcons::pixmap(AppIcons::Glyph::folder, glyphColor, 22, devicePixelRatioF()));
    const QString figure = folders == 1
                               ? I18n::tr(QStringLiteral("{count} sottocartella"), {{QStringLiteral("count"), QString::number(folders)}})
                               : I18n::tr(QStringLiteral("{count} sottocartelle"), {{QStringLiteral("count"), QString::number(folders)}});
    m_summary->setText(I18n::tr(QStringLiteral("Verranno create: ")).toHtmlEscaped() + QStringLiteral("<b>") + figure.toHtmlEscaped()
                       + QStringLiteral("</b>"));
    // The detail has three cases. 1200 by 500 reads as 2 sub-folders of 500 and a final one of
    // 200; 1000 by 500 as exactly 2 of 500; a size equal to or above the total keeps all contacts
    // in one sub-folder.
    if (*size < m_total && remainder > 0)
        m_detail->setText(I18n::tr(QStringLiteral("{folders} sottocartelle da {size} contatti + 1 finale da {remainder} contatti."),
                             {{QStringLiteral("folders"), QString::number(whole)},
                              {QStringLiteral("size"), CountFormat::grouped(*size)},
                              {QStringLiteral("remainder"), CountFormat::grouped(remainder)}}));
    else if (*size < m_total)
        m_detail->setText(I18n::tr(QStringLiteral("{folders} sottocartelle con esattamente {size} contatti ciascuna."),
                             {{QStringLiteral("folders"), QString::number(folders)},
                              {QStringLiteral("size"), CountFormat::grouped(*size)}}));
    else
        m_detail->setText(I18n::tr(QStringLiteral("Tutti i {count} contatti rimarranno in un'unica sottocartella."),
                             {{QStringLiteral("count"), CountFormat::grouped(m_total)}}));
    m_detail->show();
    m_continue->setText(I18n::tr(QStringLiteral("Continua ({count})"), {{QStringLiteral("count"), QString::number(folders)}}));
    fitToContent();
}

void SplitFolderDialog::proceed()
{
    const std::optional<int> size = chunk();
    // The button stays enabled while the input is invalid, so the check is made here and answered
    // with a message; the next edit of the field hides it.
    if (!size || *size < 1) {
        m_error->setText(I18n::tr(QStringLiteral("Inserisci un numero valido maggiore di 0")));
        m_error->show();
        fitToContent();
        return;
    }
    // Stored before accept(), because code that reacts to the accepted dialog reads it from then
    // on.
    m_chunkSize = *size;
    accept();
}
