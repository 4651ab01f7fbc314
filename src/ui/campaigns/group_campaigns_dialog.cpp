// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/group_campaigns_dialog.h"

#include "core/foundation/app_exception.h"
#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/eliding_combo_box.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Asks which group the selected campaigns should join, an existing one from a drop-down or a new
// one named in a text field, and leaves the writes to the Grouping callback. chooseGroup() keeps
// the pick in m_existing and hides the name field while a group is picked; confirm() hands the
// pick and the name to the callback and keeps its answer in m_target. The dialog is accepted only
// once m_target holds a value, and ask() then returns it. A thrown error or an empty answer leaves
// the dialog open for another try.
GroupCampaignsDialog::GroupCampaignsDialog(int count, QList<CampaignGroupRow> groups, Grouping group, QWidget *parent)
    : CustomAlertDialog(
          [] {
              CustomAlertDialog::Inputs frame;
              frame.icon = AppIcons::icon(AppIcons::Glyph::folder, AppTheme::onHeaderColor(), 24);
              frame.title = I18n::tr(QStringLiteral("Raggruppa Campagne Selezionate"));
              frame.maxWidth = 480;
              return frame;
          }(),
          parent)
    , m_groups(std::move(groups))
    , m_group(std::move(group))
{
    setObjectName(QStringLiteral("groupCampaignsDialog"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *count_ = new QLabel(I18n::tr(QStringLiteral("Stai per raggruppare {count} campagne."),
                                       {{QStringLiteral("count"), QString::number(count)}}));
    count_->setTextFormat(Qt::PlainText);
    QFont bold = count_->font();
    bold.setBold(true);
    count_->setFont(bold);
    column->addWidget(count_);
    if (!m_groups.isEmpty()) {
        auto *caption = new QLabel(I18n::tr(QStringLiteral("Scegli se aggiungerle a un gruppo esistente:")));
        caption->setTextFormat(Qt::PlainText);
        column->addWidget(caption);
        // A long group name would widen the drop-down past the dialog and cut both fields.
        m_choice = new ElidingComboBox;
        m_choice->setObjectName(QStringLiteral("existingGroup"));
        m_choice->setPlaceholderText(I18n::tr(QStringLiteral("Seleziona gruppo esistente...")));
        // This entry carries no id, so row 0 means a new group and the first existing group sits
        // at row 1.
        m_choice->addItem(I18n::tr(QStringLiteral("-- Crea un nuovo gruppo --")));
        QFont italic = m_choice->font();
        italic.setItalic(true);
        m_choice->setItemData(0, italic, Qt::FontRole);
        for (const CampaignGroupRow &each : m_groups)
            m_choice->addItem(each.nome.value_or(I18n::tr(QStringLiteral("Gruppo"))), each.id);
        // Adding the first entry to a combo box selects it; going back to no selection lets the
        // placeholder show. Confirming without touching the list still means a new group, since
        // m_existing is empty too.
        m_choice->setCurrentIndex(-1);
        // activated comes only from a choice by the user, so the index set above does not reach
        // chooseGroup().
        connect(m_choice, &QComboBox::activated, this, &GroupCampaignsDialog::chooseGroup);
        column->addWidget(m_choice);
    }
    m_nameCaption = new QLabel(I18n::tr(QStringLiteral("Oppure assegna un nome al nuovo gruppo:")));
    m_nameCaption->setTextFormat(Qt::PlainText);
    column->addWidget(m_nameCaption);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("newGroupName"));
    m_name->setPlaceholderText(I18n::tr(QStringLiteral("Es. Newsletter Autunno 2026")));
    m_name->setToolTip(I18n::tr(QStringLiteral("Nome Nuovo Gruppo")));
    m_name->addAction(AppIcons::icon(AppIcons::Glyph::folder, AppTheme::color(AppColors::fieldGlyph), 18),
                      QLineEdit::LeadingPosition);
    m_name->setMinimumHeight(38);
    connect(m_name, &QLineEdit::returnPressed, this, &GroupCampaignsDialog::confirm);
    column->addWidget(m_name);
    setContent(body);
    addAction(cancelButton([this] { reject(); }, this));
    QPushButton *go = addAction(AppButtons::accent(I18n::tr(QStringLiteral("Raggruppa"))));
    go->setObjectName(QStringLiteral("groupButton"));
    connect(go, &QPushButton::clicked, this, &GroupCampaignsDialog::confirm);
    // Focus is asked for once the event loop runs. With m_name as the context object, the call is
    // dropped if the field is destroyed first.
    QTimer::singleShot(0, m_name, [name = m_name] { name->setFocus(); });
}

QCoro::Task<std::optional<qint64>> GroupCampaignsDialog::ask(int count, QList<CampaignGroupRow> groups, Grouping group,
                                                              QWidget *parent)
{
    DialogHandle dialog(new GroupCampaignsDialog(count, std::move(groups), std::move(group),
                                                 parent ? parent->window() : nullptr));
    const int code = co_await dialog->run();
    // The dialog may be gone by the time run() resumes, hence the check on get() before target()
    // is read.
    co_return code == QDialog::Accepted && dialog.get() ? dialog->target() : std::nullopt;
}

void GroupCampaignsDialog::chooseGroup(int index)
{
    // Row 0 and no selection both give an invalid QVariant, and so no group. With two groups, row
    // 2 gives the id of the second one.
    const QVariant id = index > 0 && m_choice ? m_choice->itemData(index) : QVariant();
    m_existing = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    m_nameCaption->setVisible(!m_existing);
    m_name->setVisible(!m_existing);
    fitToContent();
}

void GroupCampaignsDialog::confirm()
{
    try {
        // The name goes along even when an existing group is picked and the field is hidden, so
        // the callback must let the id decide. It can be called several times, once for each
        // attempt.
        m_target = m_group(m_existing, m_name->text());
    } catch (...) {
        AppNotify::error(AppException::textOf(std::current_exception()));
        return;
    }
    if (m_target)
        accept();
}
