// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/contact_action_dialogs.h"

#include "core/contacts/contact_grid_columns.h"
#include "core/database/system_folders.h"
#include "core/l10n/i18n.h"
#include "ui/contacts/contacts_folder_title.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/dialog_prompts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Builds the dialogs behind the contact actions: picking a folder to move to, clearing matches
// from the block list, and showing or hiding grid columns. The move and cleaning dialogs just
// gather a decision: a coroutine opens the dialog, waits for run() and hands back the choice, or
// nullopt if the user backs out, and the caller does the actual work. The columns dialog works
// live instead, handing its layout to a callback at every change, so it has nothing to return.
QString countText(int count)
{
    return QString::number(count);
}

// The base class takes its inputs before any member of the dialog exists, which is why the frames
// come from free functions. Fields not set here keep their defaults, and moveFrame and
// cleaningFrame adjust the returned value.
CustomAlertDialog::Inputs frame(AppIcons::Glyph glyph, const QString &title, const std::optional<QString> &subtitle = std::nullopt)
{
    CustomAlertDialog::Inputs inputs;
    inputs.icon = AppIcons::icon(glyph, AppTheme::onHeaderColor(), 24);
    inputs.title = title;
    inputs.subtitle = subtitle;
    return inputs;
}

CustomAlertDialog::Inputs moveFrame()
{
    CustomAlertDialog::Inputs inputs = frame(AppIcons::Glyph::fileMove, I18n::tr(QStringLiteral("Sposta Contatti Selezionati")));
    inputs.maxWidth = 550;
    return inputs;
}

CustomAlertDialog::Inputs cleaningFrame()
{
    CustomAlertDialog::Inputs inputs = frame(AppIcons::Glyph::magicWand, I18n::tr(QStringLiteral("Elimina Contatti da Block List")),
                                             I18n::tr(QStringLiteral("Pulizia basata sui contatti selezionati in altri gruppi")));
    // Teal on the light theme; the dark themes keep their own header.
    if (!AppTheme::isDark())
        inputs.headerColor = QColor::fromRgba(AppColors::cleaningHeader);
    return inputs;
}

}

// --- Move

MoveContactsDialog::MoveContactsDialog(const Inputs &inputs, QWidget *parent)
    : CustomAlertDialog(moveFrame(), parent)
{
    setObjectName(QStringLiteral("moveContactsDialog"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *intro = new QLabel(I18n::tr(QStringLiteral("Seleziona la cartella di destinazione per i contatti selezionati:")));
    intro->setWordWrap(true);
    column->addWidget(intro);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("moveTargets"));
    m_list->setIconSize(QSize(20, 20));
    m_list->setMinimumHeight(320);
    m_list->setUniformItemSizes(true);
    column->addWidget(m_list, 1);

    // A folder with no entry in the counts shows 0.
    auto countOf = [&](FolderId id) {
        const auto found = inputs.counts.find(id);
        return found == inputs.counts.end() ? 0 : found->second.total;
    };
    // Adds one row to the list and its folder to m_rowTargets. The two must grow in step, dividers
    // included, because the row number is used as the index into the targets.
    auto addRow = [&](FolderId id, const QString &title, const QIcon &icon) {
        const bool current = id == inputs.source;
        auto *item = new QListWidgetItem(icon, title);
        QString count = countText(countOf(id));
        if (current)
            item->setText(title + QStringLiteral("  ·  ") + I18n::tr(QStringLiteral("Cartella attuale")));
        // The bare count is kept beside the label, so it can be read without taking the text
        // apart.
        item->setData(Qt::UserRole, count);
        item->setToolTip(title);
        // A folder "Clienti" with 12 contacts reads "Clienti   (12)"; if it is the source, the
        // words for the current folder come between the name and the count.
        item->setText(item->text() + QStringLiteral("   (") + count + QLatin1Char(')'));
        // The source folder stays in view but takes no selection, since moving contacts to where
        // they already are would do nothing.
        item->setFlags(current ? Qt::NoItemFlags : (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        m_list->addItem(item);
        m_rowTargets.append(id);
    };
    // A divider takes a slot in m_rowTargets as well, or every later row would point at the wrong
    // folder. Its empty target equals that of the "no folder" row, so it is the item's flags that
    // tell the two apart.
    auto addDivider = [&] {
        auto *item = new QListWidgetItem;
        item->setFlags(Qt::NoItemFlags);
        item->setSizeHint(QSize(1, 9));
        m_list->addItem(item);
        m_rowTargets.append(std::nullopt);
    };
    // For the system folders no stored icon or colour is passed, so the glyph and colour follow
    // from the id alone; the user's folders below pass their own.
    auto systemIcon = [](std::optional<qint64> id) {
        return AppIcons::icon(ContactsFolderTitle::glyphFor(id, std::nullopt), ContactsFolderTitle::iconColorFor(id, std::nullopt),
                              20);
    };
    // "No folder" stands for the contacts without one; its id is none, not 0.
    addRow(std::nullopt, I18n::tr(QStringLiteral("Nessuna Cartella (Generale)")),
           AppIcons::icon(AppIcons::Glyph::group, QColor::fromRgba(AppColors::accent), 20));
    addDivider();
    addRow(SystemFolders::trashFolderId, I18n::tr(QStringLiteral("Cestino")), systemIcon(SystemFolders::trashFolderId));
    addRow(SystemFolders::newSubscriptionsFolderId, I18n::tr(QStringLiteral("Nuove Iscrizioni")),
           systemIcon(SystemFolders::newSubscriptionsFolderId));
    addRow(SystemFolders::newRemovalsFolderId, I18n::tr(QStringLiteral("Nuove Rimozioni")),
           systemIcon(SystemFolders::newRemovalsFolderId));
    addRow(SystemFolders::blockListFolderId, I18n::tr(QStringLiteral("Block List")), systemIcon(SystemFolders::blockListFolderId));
    // Without user folders the divider is left out, so the list does not end in one.
    if (!inputs.folders.isEmpty())
        addDivider();
    for (const FolderModel &folder : inputs.folders) {
        addRow(folder.id, folder.nome,
               AppIcons::icon(ContactsFolderTitle::glyphFor(folder.id, folder.icona),
                              ContactsFolderTitle::iconColorFor(folder.id, folder.colore), 20));
    }
    setContent(body);

    addAction(CustomAlertDialog::cancelButton([this] { reject(); }, this));
    m_confirm = addAction(AppButtons::accent(I18n::tr(QStringLiteral("Conferma"))));
    // Nothing is chosen at the start, so confirming has to wait for a first valid row.
    m_confirm->setEnabled(false);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list has no current item, and item() would then return null, so
        // the range test must come first.
        const bool choosable = row >= 0 && (m_list->item(row)->flags() & Qt::ItemIsSelectable);
        // MoveTarget wraps the folder id because the id may itself be empty: an empty m_chosen
        // means that nothing is chosen yet, while a MoveTarget without an id means the "no folder"
        // row.
        if (choosable)
            m_chosen = MoveTarget{m_rowTargets.at(row)};
        m_confirm->setEnabled(m_chosen.has_value());
    });
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (m_chosen)
            accept();
    });
}

// A row outside the list gives an empty id, as do the "no folder" row and the dividers, so the
// result alone does not tell them apart.
FolderId MoveContactsDialog::targetAt(int row) const
{
    return m_rowTargets.value(row);
}

QCoro::Task<std::optional<MoveTarget>> MoveContactsDialog::choose(Inputs inputs, QWidget *parent)
{
    // The dialog belongs to the whole window rather than to the calling widget, and has no parent
    // when none is given.
    DialogHandle dialog(new MoveContactsDialog(inputs, parent ? parent->window() : nullptr));
    const int result = co_await dialog->run();
    // The dialog can be destroyed during the wait, for instance together with its parent window,
    // so the handle is tested before chosen() is read.
    if (result != QDialog::Accepted || !dialog.get())
        co_return std::nullopt;
    co_return dialog->chosen();
}

// --- Block-list cleaning

namespace BlockListCleaningDialogs {

// The result of run() is ignored: this dialog informs and asks nothing.
QCoro::Task<> showHelp(QWidget *parent)
{
    DialogHandle dialog(new BlockListCleaningHelpDialog(parent ? parent->window() : nullptr));
    co_await dialog->run();
}

QCoro::Task<> showNoMatch(DialogPrompts &prompts, int selectedCount, QWidget *parent)
{
    // The number goes in through a named placeholder, so a translation can put it wherever its
    // sentence needs it.
    const QString text = I18n::tr(QStringLiteral("Ci sono {count} contatti selezionati in altre cartelle, ma nessuno di essi è "
                                                 "presente nella Block List."),
                                  {{QStringLiteral("count"), countText(selectedCount)}})
                         + QStringLiteral("\n\n") + I18n::tr(QStringLiteral("La Block List è già pulita da questi contatti."));
    MessageDialog::Inputs message{.glyph = AppIcons::Glyph::checkCircle,
                                  .title = I18n::tr(QStringLiteral("Nessuna Corrispondenza Trovata")),
                                  .text = text,
                                  .buttonLabel = I18n::tr(QStringLiteral("OK"))};
    auto informing = prompts.inform(std::move(message), parent);
    co_await std::move(informing);
}

// A nullopt means the user backed out and nothing may be deleted. Returned options mean go ahead,
// even when both boxes were cleared.
QCoro::Task<std::optional<Options>> confirm(BlockListCleaningStats stats, QWidget *parent)
{
    DialogHandle dialog(new BlockListCleaningDialog(stats, parent ? parent->window() : nullptr));
    const int result = co_await dialog->run();
    if (result != QDialog::Accepted || !dialog.get())
        co_return std::nullopt;
    co_return dialog->options();
}

}

namespace {

// A step's number: a bold digit in a circle tinted with the accent.
class StepNumber : public QWidget
{
public:
    static constexpr int diameter = 22;

    StepNumber(const QString &number, QWidget *parent)
        : QWidget(parent)
        , m_number(number)
    {
        // The circle is drawn to fill the widget, so the fixed square keeps the layout from
        // stretching it into an oval.
        setFixedSize(diameter, diameter);
        // The digit is painted rather than held in a label, so a screen reader learns it from this
        // name.
        setAccessibleName(number);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The accent is looked up at every paint, so a repaint picks up a changed theme. The 15%
        // tint lets the digit, in the full accent, stand out from its circle.
        QColor tint = AppTheme::accentColor();
        tint.setAlphaF(0.15);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(rect());
        QFont digit = font();
        // The size is set in pixels, like the circle's diameter, so the digit keeps its proportion
        // to the circle whatever the font's point size.
        digit.setPixelSize(12);
        digit.setBold(true);
        painter.setFont(digit);
        painter.setPen(AppTheme::accentColor());
        painter.drawText(rect(), Qt::AlignCenter, m_number);
    }

private:
    QString m_number;
};

}

BlockListCleaningHelpDialog::BlockListCleaningHelpDialog(QWidget *parent)
    : CustomAlertDialog(frame(AppIcons::Glyph::infoOutline, I18n::tr(QStringLiteral("Nessun Contatto Selezionato"))), parent)
{
    setObjectName(QStringLiteral("blockListCleaningHelpDialog"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *intro = new QLabel(I18n::tr(QStringLiteral("Per eliminare i contatti dalla Block List partendo da un altro gruppo:")));
    intro->setObjectName(QStringLiteral("helpIntro"));
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(intro);
    column->addSpacing(12);
    const QStringList steps{I18n::tr(QStringLiteral("Apri la cartella/gruppo con i contatti validi (es. Gruppo A)")),
                            I18n::tr(QStringLiteral("Seleziona i contatti che desideri rimuovere dalla Block List")),
                            I18n::tr(QStringLiteral("Torna qui nella Block List e premi nuovamente questo pulsante"))};
    // Steps are numbered from 1 while the index starts at 0, and the gap goes before every step
    // but the first, so none trails after the last.
    for (qsizetype at = 0; at < steps.size(); ++at) {
        if (at > 0)
            column->addSpacing(8);
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto *number = new StepNumber(QString::number(at + 1), body);
        auto *text = new QLabel(steps.at(at), body);
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("font-size: 13px;"));
        // Top alignment keeps the number level with the first line when the step's text wraps.
        row->addWidget(number, 0, Qt::AlignTop);
        row->addWidget(text, 1, Qt::AlignTop);
        column->addLayout(row);
        // Numbers and texts are appended together, so the same index in both lists means the same
        // step.
        m_numbers.append(number);
        m_texts.append(text);
    }
    setContent(body);
    // The cancel button serves here under other words, and it accepts because there is nothing to
    // refuse.
    m_close = addAction(CustomAlertDialog::cancelButton([this] { accept(); }, this, I18n::tr(QStringLiteral("Ho capito"))));
}

BlockListCleaningDialog::BlockListCleaningDialog(const BlockListCleaningStats &stats, QWidget *parent)
    : CustomAlertDialog(cleaningFrame(), parent)
{
    setObjectName(QStringLiteral("blockListCleaningDialog"));
    // The same figure appears in the counts, in the warning and on the delete button; formatting
    // it once keeps them in agreement.
    const QString matches = countText(stats.blockListMatches);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The translated sentences are escaped before they enter the rich text, so a "<" or "&" in one
    // shows as itself. Passing the three values to a single arg() call fills the places in one
    // pass, so a "%1" inside a sentence would not be taken for a placeholder.
    auto *figures = new QLabel(
        QStringLiteral("<b>%1</b><br><b style='color:%3'>%2</b>")
            .arg(I18n::tr(QStringLiteral("Contatti selezionati in altri gruppi: {count}"),
                          {{QStringLiteral("count"), countText(stats.selectedCount)}})
                     .toHtmlEscaped(),
                 I18n::tr(QStringLiteral("Corrispondenze trovate in Block List: {count}"), {{QStringLiteral("count"), matches}})
                     .toHtmlEscaped(),
                 AppTheme::css(AppTheme::color(AppColors::danger))));
    figures->setObjectName(QStringLiteral("cleaningFigures"));
    figures->setTextFormat(Qt::RichText);
    column->addWidget(figures);
    auto *consequence = new QLabel(I18n::tr(QStringLiteral("I {count} contatti corrispondenti verranno eliminati "
                                                           "definitivamente dalla Block List."),
                                            {{QStringLiteral("count"), matches}}));
    consequence->setWordWrap(true);
    column->addWidget(consequence);
    // Without samples the heading and the box are both left out.
    if (!stats.sampleEmails.isEmpty()) {
        auto *label = new QLabel(I18n::tr(QStringLiteral("Esempi di email trovate:")));
        label->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 11px; color: %1;")
                                 .arg(AppTheme::css(AppTheme::color(AppColors::hint))));
        column->addWidget(label);
        QStringList lines;
        for (const QString &email : stats.sampleEmails)
            lines.append(QStringLiteral("• ") + email);
        // The samples may be just a part of the matches: 5 addresses out of 12 matches add a line
        // for the other 7, while 5 out of 5 add none.
        if (stats.sampleEmails.size() < stats.blockListMatches)
            lines.append(I18n::tr(QStringLiteral("+ altri {count} contatti..."),
                                  {{QStringLiteral("count"), countText(stats.blockListMatches - int(stats.sampleEmails.size()))}}));
        auto *samples = new QLabel(lines.join(QLatin1Char('\n')));
        samples->setObjectName(QStringLiteral("cleaningSamples"));
        // A label left to itself guesses whether its text is rich; plain text shows the addresses
        // exactly as they are written.
        samples->setTextFormat(Qt::PlainText);
        samples->setStyleSheet(QStringLiteral("font-family: monospace; font-size: 11px; padding: 8px; border-radius: 6px; background: %1;")
                                   .arg(AppTheme::css(AppTheme::color(AppColors::neutralTint, this))));
        column->addWidget(samples);
    }
    // Adds a ticked box with its hint beneath and returns the box for options() to read later.
    // Since it appends to the column at once, the order of the calls is the order on screen.
    auto option = [&](const QString &title, const QString &hint) {
        auto *box = new QCheckBox(title);
        box->setChecked(true);
        box->setToolTip(hint);
        column->addWidget(box);
        auto *line = new QLabel(hint);
        line->setWordWrap(true);
        line->setStyleSheet(QStringLiteral("font-size: 11px; color: %1; margin-left: 24px;").arg(AppTheme::css(AppTheme::color(AppColors::hint))));
        column->addWidget(line);
        return box;
    };
    m_reOptIn = option(I18n::tr(QStringLiteral("Assicura Opt-in attivo (consenso valido)")),
                       I18n::tr(QStringLiteral("Imposta Opt-in = 1 sui contatti dei gruppi per consentire l'invio di newsletter")));
    m_deselect = option(I18n::tr(QStringLiteral("Deseleziona i contatti al termine")),
                        I18n::tr(QStringLiteral("Azzera la selezione nei gruppi di origine una volta completata la pulizia")));
    setContent(body);
    addAction(CustomAlertDialog::cancelButton([this] { reject(); }, this));
    // Accepting is what makes confirm() return the options instead of nullopt, so this click is
    // the user's consent to the deletion.
    m_confirm = addAction(CustomAlertDialog::deleteButton(
        [this] { accept(); }, AppIcons::icon(AppIcons::Glyph::trash, AppTheme::onHeaderColor(), 18),
        I18n::tr(QStringLiteral("Elimina {count} dalla Block List"), {{QStringLiteral("count"), matches}})));
}

BlockListCleaningDialogs::Options BlockListCleaningDialog::options() const
{
    // Reads the boxes as they stand now, so it must be called while the dialog exists; confirm()
    // does so before its handle goes out of scope.
    return {.reOptIn = m_reOptIn->isChecked(), .deselect = m_deselect->isChecked()};
}

// --- Columns

ManageColumnsDialog::ManageColumnsDialog(ContactGridLayout layout, std::function<void(const ContactGridLayout &)> apply,
                                         QWidget *parent)
    : CustomAlertDialog(frame(AppIcons::Glyph::viewColumn, I18n::tr(QStringLiteral("Gestisci Visibilità Colonne")),
                              I18n::tr(QStringLiteral("Seleziona le colonne che desideri visualizzare nella griglia"))),
                        parent ? parent->window() : nullptr)
    , m_layout(std::move(layout))
    , m_apply(std::move(apply))
{
    setObjectName(QStringLiteral("manageColumnsDialog"));
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // The boxes follow the default column order, whatever order the layout itself holds.
    for (const QString &key : ContactGridColumns::defaultOrder()) {
        // The selection column gets no box, so it cannot be hidden from here.
        if (key == ContactGridColumns::selectKey)
            continue;
        auto *box = new QCheckBox(ContactGridColumns::label(key));
        box->setObjectName(key + QStringLiteral("Column"));
        box->setToolTip(key);
        m_boxes.insert(key, box);
        column->addWidget(box);
        // Each click changes the dialog's own copy of the layout and hands the whole of it to the
        // caller at once. The callback must hold a function, as calling an empty std::function
        // throws.
        connect(box, &QCheckBox::toggled, this, [this, key](bool shown) {
            m_layout.setVisible(key, shown);
            m_apply(m_layout);
        });
    }
    auto *scroller = new QScrollArea;
    scroller->setWidget(list);
    // The list widens with the scroll area, while the fixed height below makes a long set of
    // columns scroll rather than stretch the dialog.
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFixedHeight(500);
    setContent(scroller);
    // The boxes are created unticked and take their state here, after their signals are connected.
    // That applies nothing on opening, because renderBoxes() blocks the signals.
    renderBoxes();

    m_reset = setActionsLeading(AppButtons::paused(I18n::tr(QStringLiteral("Ripristina Layout")),
                                                   AppIcons::icon(AppIcons::Glyph::restore, AppTheme::onHeaderColor(), 16)));
    m_reset->setObjectName(QStringLiteral("resetLayoutButton"));
    connect(m_reset, &QPushButton::clicked, this, [this] {
        // The layout is reset first, the boxes then follow it silently, and the callback runs once
        // with the finished result rather than once per changed box.
        m_layout.resetColumns();
        renderBoxes();
        m_apply(m_layout);
    });
    // Rejecting undoes nothing here: the changes were applied as they were made, and closing keeps
    // them.
    addAction(CustomAlertDialog::cancelButton([this] { reject(); }, this, I18n::tr(QStringLiteral("Chiudi"))));
}

// Brings the boxes in line with m_layout and never the reverse, so it has to run after a change to
// the layout that did not come from a box.
void ManageColumnsDialog::renderBoxes()
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        // The blocker lasts for one turn of the loop and silences that one box. Without it,
        // setChecked() would emit toggled for every box that changes, and the handler would write
        // to m_layout and call the callback in the middle of the update.
        const QSignalBlocker blocker(*it);
        (*it)->setChecked(m_layout.isVisible(it.key()));
    }
}
