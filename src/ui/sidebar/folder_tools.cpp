// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sidebar/folder_tools.h"

#include "core/foundation/count_format.h"
#include "core/l10n/i18n.h"
#include "core/state/contacts_count_notifier.h"
#include "core/state/contacts_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/navigation_notifier.h"
#include "ui/sidebar/folder_edit_dialog.h"
#include "ui/sidebar/move_folder_dialog.h"
#include "ui/sidebar/split_folder_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/progress_card.h"
#include "ui/widgets/user_action.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>
#include <variant>

namespace {

using AppIcons::Glyph;

// The placeholders of a text about one folder: {name} and any further ones.
TrArgs named(const FolderModel &folder, const TrArgs &more = {})
{
    // The name goes in first and the caller's further placeholders, such as {count}, follow it.
    TrArgs args{{QStringLiteral("name"), folder.nome}};
    args += more;
    return args;
}

// The common header of the tool dialogs. The subtitle names the folder, so a dialog still tells
// which one it acts on after the menu is gone; inputs not set here keep their defaults.
CustomAlertDialog::Inputs frame(Glyph glyph, const QString &title, const FolderModel &folder, int maxWidth = 460)
{
    CustomAlertDialog::Inputs inputs;
    inputs.icon = AppIcons::icon(glyph, AppTheme::onHeaderColor(), 24);
    inputs.title = title;
    inputs.subtitle = I18n::tr(QStringLiteral("Cartella: {name}"), {{QStringLiteral("name"), folder.nome}});
    inputs.maxWidth = maxWidth;
    return inputs;
}

QLabel *paragraph(const QString &text, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    // Folder names are part of these texts. With automatic format detection a folder called
    // "<b>A</b>" would be shown as markup instead of as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A framed box of "label: value" lines, the value at the right end in bold (and its colour).
QFrame *figuresBox(const QList<std::tuple<QString, QString, std::optional<QRgb>>> &lines)
{
    // Created without a parent; it gets one when column() adds it to its layout.
    auto *box = new QFrame;
    box->setProperty("card", true);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setVerticalSpacing(6);
    int row = 0;
    for (const auto &[label, value, colour] : lines) {
        grid->addWidget(paragraph(label, box), row, 0);
        auto *figure = new QLabel(value, box);
        // The names count from zero in the order of the lines, so the first value is figure0 and
        // the second figure1.
        figure->setObjectName(QStringLiteral("figure%1").arg(row));
        QFont bold = figure->font();
        bold.setBold(true);
        figure->setFont(bold);
        // A line without a colour keeps the inherited text colour. name() yields #rrggbb, so an
        // alpha part would be dropped.
        if (colour)
            figure->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(*colour).name()));
        grid->addWidget(figure, row++, 1, Qt::AlignRight);
    }
    // The label column takes the spare width, which pushes the values to the right edge.
    grid->setColumnStretch(0, 1);
    return box;
}

// Stacks widgets and gaps in list order: a number is a gap in pixels, a pointer is a widget. The
// layout makes the new body the parent of the widgets, so from here on they are deleted together
// with it.
QWidget *column(const QList<std::variant<QWidget *, int>> &parts)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    // The numbers in the list are then the only gaps between the parts.
    layout->setSpacing(0);
    for (const auto &part : parts) {
        if (const int *gap = std::get_if<int>(&part))
            layout->addSpacing(*gap);
        else
            layout->addWidget(std::get<QWidget *>(part));
    }
    return body;
}

// One preview line of the "20" fix: the address as stored, struck through in red, an arrow,
// and the corrected address in green; both monospaced and cut with an ellipsis.
class AddressChangeLine : public QWidget
{
public:
    AddressChangeLine(QString before, QString after)
        : m_before(std::move(before))
        , m_after(std::move(after))
    {
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSizeF(8.6); // 11.5 px
        // Set on the widget itself, because paintEvent measures and draws with font().
        setFont(mono);
        setFixedHeight(QFontMetrics(mono).height() + 4);
        // Either address may be cut while painting, so the tooltip carries both in full.
        setToolTip(m_before + QStringLiteral(" → ") + m_after);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QFontMetrics m(font());
        const QString arrow = QStringLiteral("  →  ");
        // The old address may use at most half of what the arrow leaves over; the new one gets the
        // rest. At 300 px with a 40 px arrow, half is 130: an old address 80 px wide puts the
        // arrow at 80 and the new address at 120, with 180 px to fill.
        const int half = (width() - m.horizontalAdvance(arrow)) / 2;
        QFont struck = font();
        struck.setStrikeOut(true);
        p.setFont(struck);
        p.setPen(QColor(AppColors::addressBefore));
        const QString before = QFontMetrics(struck).elidedText(m_before, Qt::ElideRight, half);
        p.drawText(QRect(0, 0, half, height()), Qt::AlignVCenter | Qt::AlignLeft, before);
        p.setFont(font());
        p.setPen(AppTheme::color(AppColors::hint));
        // Measured on the text after cutting, so the arrow follows a short address directly
        // instead of standing at the middle.
        const int arrowLeft = QFontMetrics(struck).horizontalAdvance(before);
        p.drawText(QRect(arrowLeft, 0, m.horizontalAdvance(arrow), height()), Qt::AlignVCenter, arrow);
        p.setPen(QColor(AppColors::addressAfter));
        const int afterLeft = arrowLeft + m.horizontalAdvance(arrow);
        p.drawText(QRect(afterLeft, 0, width() - afterLeft, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   m.elidedText(m_after, Qt::ElideRight, width() - afterLeft));
    }

private:
    QString m_before;
    QString m_after;
};

QPushButton *okButton()
{
    // Only styled and named here; setButtons connects the click that closes the dialog.
    QPushButton *ok = AppButtons::accent(I18n::tr(QStringLiteral("OK")));
    ok->setObjectName(QStringLiteral("toolOk"));
    return ok;
}

QPushButton *plainCancel()
{
    QPushButton *cancel = AppButtons::text(I18n::tr(QStringLiteral("Annulla")));
    cancel->setObjectName(QStringLiteral("toolCancel"));
    return cancel;
}

// Opens a tool dialog over `host` and completes with whether its action button closed it.
QCoro::Task<bool> ask(FolderToolDialog *dialog)
{
    DialogHandle handle(dialog);
    // Cancelling or closing the dialog in another way gives false. Flows that need a value out of
    // their dialog, as the move and split ones do, hold the handle themselves and read it after
    // run().
    co_return co_await handle->run() == QDialog::Accepted;
}

}

// The buttons are not part of construction: setButtons has to be called before the dialog is
// shown, or there is no action button to accept it.
FolderToolDialog::FolderToolDialog(Inputs frame, QWidget *body, QWidget *parent)
    : CustomAlertDialog(std::move(frame), parent)
{
    setObjectName(QStringLiteral("folderToolDialog"));
    setContent(body);
}

// A null cancel makes a plain notice with a single button. The action accepts and cancel rejects,
// which is what ask() turns into true or false; the members keep the pointers that addAction
// returns.
void FolderToolDialog::setButtons(QPushButton *cancel, QPushButton *action)
{
    if (cancel) {
        m_cancel = addAction(cancel);
        connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    m_action = addAction(action);
    connect(m_action, &QPushButton::clicked, this, &QDialog::accept);
}

// The list order is the menu order. A top-level folder gets five entries and a subfolder six.
QList<FolderTools::MenuEntry> FolderTools::menuEntries(const FolderModel &folder)
{
    QList<MenuEntry> entries{
        {MenuKey::removeDuplicates, I18n::tr(QStringLiteral("Elimina destinatari doppi")), Glyph::group, AppColors::duplicatesTool},
        {MenuKey::fix20, I18n::tr(QStringLiteral("Correggi i 20...")), Glyph::magicWand, AppColors::fixTool},
        {MenuKey::splitFolder, I18n::tr(QStringLiteral("Dividi cartella in sottocartelle da...")), Glyph::forkArrow,
         AppColors::splitTool},
    };
    // Without a parent the folder is already at the top level, so there is nothing to extract.
    if (folder.idPadre)
        entries << MenuEntry{MenuKey::extractToRoot, I18n::tr(QStringLiteral("Estrai come cartella principale")),
                             Glyph::fileMove, AppColors::splitTool};
    entries << MenuEntry{MenuKey::moveFolder, I18n::tr(QStringLiteral("Sposta cartella in...")), Glyph::folderPerson,
                         AppColors::moveTool}
            << MenuEntry{MenuKey::editFolder, I18n::tr(QStringLiteral("Modifica cartella")), Glyph::pencil,
                         AppColors::quietGlyph};
    return entries;
}

// The host is also the QObject parent, so this object is deleted with it, possibly while a flow is
// suspended at a dialog. Flows that go on using members after a co_await therefore hold a QPointer
// to this and test it first.
FolderTools::FolderTools(ProviderScope &scope, QWidget *host)
    : QObject(host)
    , m_scope(scope)
    , m_host(host)
{
}

void FolderTools::addFolder()
{
    runUserAction(addFolderFlow());
}

void FolderTools::editFolder(const FolderModel &folder)
{
    // The flow takes its folder by value: it can run on after this call has returned, when the
    // caller's reference may no longer be valid.
    runUserAction(editFolderFlow(folder));
}

void FolderTools::showMenu(const FolderModel &folder, QPoint globalPos)
{
    // An earlier menu that is still open is closed first, so two never stand side by side.
    if (m_menu)
        m_menu->close();
    auto *menu = new QMenu(m_host);
    menu->setObjectName(QStringLiteral("folderMenu"));
    // The menu deletes itself on closing, so the actions below must not rely on it or on the entry
    // list afterwards.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The corners outside the rounded border would otherwise be painted as an opaque rectangle.
    // The frame and the system shadow are turned off with the flags below for the same outline.
    menu->setAttribute(Qt::WA_TranslucentBackground);
    // Has to come before popup(), since changing the window flags hides a widget that is already
    // shown.
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    menu->setStyleSheet(QStringLiteral("QMenu#folderMenu { background: %1; border: 1px solid %2; border-radius: 10px; padding: 4px 0; }"
                                       "QMenu#folderMenu::item { padding: 8px 18px 8px 12px; font-size: 13px; color: %3; }"
                                       "QMenu#folderMenu::item:selected { background: %4; }"
                                       "QMenu#folderMenu::icon { padding-left: 10px; }"
                                       "QMenu#folderMenu::separator { height: 1px; background: %2; margin: 0; }")
                            .arg(AppTheme::dropdownBackgroundColor(m_host).name(), AppTheme::borderColor(m_host).name(),
                                 AppTheme::color(AppColors::strongText, m_host).name(),
                                 AppTheme::sidebarSelectedColor(m_host).name()));
    const QList<MenuEntry> entries = menuEntries(folder);
    for (int i = 0; i < entries.size(); ++i) {
        if (i > 0)
            menu->addSeparator();
        const MenuEntry entry = entries.at(i);
        QAction *action = menu->addAction(AppIcons::icon(entry.glyph, QColor(entry.color), 18), entry.label);
        // The chosen tool starts once the menu has closed.
        connect(action, &QAction::triggered, this, [this, folder, key = entry.key] {
            // The timer runs in a later pass of the event loop and works on copies of the folder
            // and key. With this as its context, the call is dropped if the object is deleted
            // before then.
            QTimer::singleShot(0, this, [this, folder, key] { dispatch(folder, key); });
        });
    }
    m_menu = menu;
    // Applies the style sheet now, so that sizeHint() below includes its padding. Otherwise the
    // origin would be worked out for a menu of another size.
    menu->ensurePolished();
    const QWidget *window = m_host->window();
    // Pointer and window rectangle are both in global coordinates, as menuOrigin compares them
    // directly.
    menu->popup(menuOrigin(globalPos, menu->sizeHint(), QRect(window->mapToGlobal(QPoint(0, 0)), window->size())));
}

// Treats the pointer as the top-left corner of a 40 px square and opens the menu towards the side
// with more room. To the left, the menu's right edge meets the square's right edge; to the right,
// or with equal room, its left edge is at the pointer. The result is then kept 8 px inside the
// window.
QPoint FolderTools::menuOrigin(QPoint pointer, QSize menu, const QRect &window)
{
    constexpr int square = 40;
    constexpr int margin = 8;
    const int roomLeft = pointer.x() - window.left();
    const int roomRight = window.left() + window.width() - (pointer.x() + square);
    // In a window from 0 to 1000 with the pointer at 900, there is 900 px on the left and 60 on
    // the right, so a menu 300 px wide starts at 900 + 40 - 300 = 640.
    const int x = roomLeft > roomRight ? pointer.x() + square - menu.width() : pointer.x();
    // A menu larger than the window keeps its top-left corner inside.
    const auto inside = [](int at, int start, int length, int size) {
        // The lower bound is applied last and so wins when both cannot hold. In a window 700 px
        // high, a 250 px menu asked for at 690 moves up to 700 - 8 - 250 = 442.
        return std::max(start + margin, std::min(at, start + length - margin - size));
    };
    return {inside(x, window.left(), window.width(), menu.width()),
            inside(pointer.y(), window.top(), window.height(), menu.height())};
}

// Starts the tool behind a menu entry. The folder must be a stored one: several branches and flows
// dereference its id without testing it.
void FolderTools::dispatch(const FolderModel &folder, MenuKey key)
{
    switch (key) {
    case MenuKey::removeDuplicates:
        return runUserAction(deleteDuplicatesFlow(folder));
    case MenuKey::fix20:
        return runUserAction(fix20Flow(folder));
    case MenuKey::splitFolder:
        return runUserAction(splitFlow(folder));
    case MenuKey::extractToRoot:
        // The one entry that acts at once, without a dialog; no parent means the top level.
        m_scope.read(foldersProvider).moveFolder(*folder.id, std::nullopt);
        return;
    case MenuKey::moveFolder:
        return runUserAction(moveFolderFlow(folder));
    case MenuKey::editFolder:
        return runUserAction(editFolderFlow(folder));
    }
}

QCoro::Task<> FolderTools::addFolderFlow()
{
    // The dialog writes the new folder itself, so its result is not needed, and nothing here
    // touches this object after the wait.
    co_await FolderEditDialog::present(FolderEditDialog::Mode::create, m_scope.read(foldersProvider), std::nullopt, m_host);
}

QCoro::Task<> FolderTools::editFolderFlow(FolderModel folder)
{
    QPointer<FolderTools> self(this);
    const int result =
        co_await FolderEditDialog::present(FolderEditDialog::Mode::edit, m_scope.read(foldersProvider), folder, m_host);
    // A saved change has already been written by the dialog; just a deletion needs the follow-up
    // below.
    if (!self || result != FolderEditDialog::deleted)
        co_return;
    // The deleted folders' contacts went to the trash.
    m_scope.read(contactsProvider).refreshContacts();
    NavigationNotifier &navigation = m_scope.read(navigationProvider);
    // Otherwise the navigation would keep pointing at the folder that was just deleted. With
    // folder 7 deleted, a selection of 7 is cleared and a selection of 3 stays.
    if (navigation.state().selectedFolderId == folder.id)
        navigation.selectFolder(std::nullopt);
}

QCoro::Task<> FolderTools::moveFolderFlow(FolderModel folder)
{
    QPointer<FolderTools> self(this);
    // The dialog works on the folder list as it is now, or on an empty one when the store holds no
    // value.
    DialogHandle dialog(new MoveFolderDialog(folder, m_scope.read(foldersProvider).state().valueOr({}),
                                             m_host ? m_host->window() : nullptr));
    if (co_await dialog->run() != QDialog::Accepted || !self)
        co_return;
    // The choice is read from the closed dialog, which the handle above still refers to.
    const std::optional<qint64> parent = dialog->chosenParent();
    // Accepting with the parent unchanged writes nothing. For a folder under 5, choosing 5 again
    // ends here, while choosing the top level passes no parent on.
    if (parent != folder.idPadre)
        m_scope.read(foldersProvider).moveFolder(*folder.id, parent);
}

// Runs in four steps: count the duplicates, ask, move them to the trash, report. The flow ends
// early when there is nothing to remove, when the user declines, or when this object or its host
// has gone during a wait.
QCoro::Task<> FolderTools::deleteDuplicatesFlow(FolderModel folder)
{
    QPointer<FolderTools> self(this);
    QWidget *window = m_host ? m_host->window() : nullptr;
    FolderDuplicatesStats stats;
    {
        // The lookup is synchronous, so the card is opened and awaited first. The block limits the
        // guard's lifetime: the card must be gone before the next dialog opens.
        ProgressCard::Guard card(co_await ProgressCard::open(I18n::tr(QStringLiteral("Verifica duplicati in corso...")), m_host));
        if (!self)
            co_return;
        stats = m_scope.read(contactsProvider).getDuplicatesInFolder(folder.id);
    }
    if (!self || !m_host)
        co_return;
    // This counts the surplus records, not the addresses. In the dialog's terms, one address held
    // by three contacts is 1 address with duplicates and 2 records to remove.
    if (stats.duplicateRecords == 0) {
        auto *notice = new FolderToolDialog(
            frame(Glyph::check, I18n::tr(QStringLiteral("Nessun Duplicato")), folder),
            paragraph(I18n::tr(QStringLiteral("Non ci sono destinatari duplicati (stessa email) nella cartella \"{name}\". "
                                        "Tutti i contatti sono univoci."),
                         named(folder))),
            window);
        // No cancel button, as there is nothing to decide; the result of ask() is ignored for the
        // same reason.
        notice->setButtons(nullptr, okButton());
        co_await ask(notice);
        co_return;
    }
    const QString surplus = QString::number(stats.duplicateRecords);
    auto *confirm = new FolderToolDialog(
        frame(Glyph::group, I18n::tr(QStringLiteral("Elimina Destinatari Doppi")), folder),
        column({figuresBox({{I18n::tr(QStringLiteral("Email con doppioni:")), QString::number(stats.duplicateEmails), std::nullopt},
                            {I18n::tr(QStringLiteral("Destinatari doppi da rimuovere:")), surplus, AppColors::danger}}),
                14,
                paragraph(I18n::tr(QStringLiteral("Per ogni indirizzo email duplicato verrà mantenuto il primo record "
                                                  "registrato, mentre gli altri {count} contatti verranno spostati nel Cestino."),
                                   {{QStringLiteral("count"), surplus}}))}),
        window);
    QPushButton *remove = AppButtons::danger(I18n::tr(QStringLiteral("Elimina Doppi")));
    remove->setObjectName(QStringLiteral("toolAction"));
    confirm->setButtons(plainCancel(), remove);
    if (!co_await ask(confirm) || !self)
        co_return;

    int moved = 0;
    {
        ProgressCard::Guard card(
            co_await ProgressCard::open(I18n::tr(QStringLiteral("Eliminazione duplicati in corso...")), m_host));
        if (!self)
            co_return;
        // The report uses the number returned here rather than the one shown before, because the
        // folder may have changed while the question was open.
        moved = co_await m_scope.read(contactsProvider).deleteDuplicatesInFolder(folder.id);
    }
    // The contacts have been moved by now; losing the host at this point costs just the report.
    if (!self || !m_host)
        co_return;
    auto *report = new FolderToolDialog(
        frame(Glyph::check, I18n::tr(QStringLiteral("Operazione Completata")), folder),
        paragraph(I18n::tr(QStringLiteral("Sono stati rimossi con successo {count} destinatari duplicati dalla cartella "
                                    "\"{name}\" e spostati nel Cestino."),
                     named(folder, {{QStringLiteral("count"), QString::number(moved)}}))),
        m_host->window());
    report->setButtons(nullptr, okButton());
    co_await ask(report);
}

// Follows the same steps as the duplicates tool, with a preview of the corrected addresses in the
// question.
QCoro::Task<> FolderTools::fix20Flow(FolderModel folder)
{
    QPointer<FolderTools> self(this);
    QList<ContactModel> matches;
    {
        ProgressCard::Guard card(
            co_await ProgressCard::open(I18n::tr(QStringLiteral("Verifica contatti con prefisso 20 in corso...")), m_host));
        if (!self)
            co_return;
        // Needed for the preview and the count; the correction itself is given the folder id and
        // not this list.
        matches = m_scope.read(contactsProvider).getContactsStartingWith20Letter(folder.id);
    }
    if (!self || !m_host)
        co_return;
    if (matches.isEmpty()) {
        auto *notice = new FolderToolDialog(
            frame(Glyph::check, I18n::tr(QStringLiteral("Nessun Contatto da Correggere")), folder),
            paragraph(I18n::tr(QStringLiteral("Nessun contatto nella cartella \"{name}\" inizia con \"20\" seguito da una lettera."),
                         named(folder))),
            m_host->window());
        notice->setButtons(nullptr, okButton());
        co_await ask(notice);
        co_return;
    }

    auto *preview = new QFrame;
    preview->setObjectName(QStringLiteral("fixPreview"));
    preview->setProperty("card", true);
    auto *lines = new QVBoxLayout(preview);
    lines->setContentsMargins(12, 10, 12, 10);
    lines->setSpacing(4);
    // At most five lines keep the dialog small; mid() copes with a shorter list.
    for (const ContactModel &contact : matches.mid(0, 5)) {
        const QString before = contact.email.trimmed();
        lines->addWidget(new AddressChangeLine(before, before.mid(2).trimmed()));
    }
    // The total of the matches, not of the five previewed.
    const QString count = QString::number(matches.size());
    auto *heading = paragraph(I18n::tr(QStringLiteral("Anteprima correzione (prima → dopo):")));
    QFont bold = heading->font();
    bold.setWeight(QFont::DemiBold);
    heading->setFont(bold);
    auto *confirm = new FolderToolDialog(
        frame(Glyph::magicWand, I18n::tr(QStringLiteral("Correggi i 20...")), folder),
        column({figuresBox({{I18n::tr(QStringLiteral("Contatti da correggere:")), count, AppColors::fixTool}}), 12,
                paragraph(I18n::tr(QStringLiteral("Verrà rimosso il prefisso \"20\" dall'indirizzo email di questi contatti "
                                                  "(es. residuo di \"%20\" spazio)."))),
                10, heading, 6, preview, 14,
                paragraph(I18n::tr(QStringLiteral("Procedere con la correzione di tutti i {count} contatti?"),
                                   {{QStringLiteral("count"), count}}))}),
        m_host->window());
    QPushButton *fix = AppButtons::accent(I18n::tr(QStringLiteral("Correggi Tutti")),
                                          AppIcons::icon(Glyph::magicWand, AppTheme::onHeaderColor(), 16));
    fix->setObjectName(QStringLiteral("toolAction"));
    // Gives the accent button this tool's own colour, the one used for its figure and menu entry.
    fix->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-color: %1; }").arg(QColor(AppColors::fixTool).name()));
    confirm->setButtons(plainCancel(), fix);
    if (!co_await ask(confirm) || !self)
        co_return;

    int fixed = 0;
    {
        ProgressCard::Guard card(co_await ProgressCard::open(I18n::tr(QStringLiteral("Correzione contatti in corso...")), m_host));
        if (!self)
            co_return;
        // Counted by the correction itself, so the report stays right if the matches changed since
        // the preview.
        fixed = co_await m_scope.read(contactsProvider).fixContactsStartingWith20Letter(folder.id);
    }
    if (!self || !m_host)
        co_return;
    auto *report = new FolderToolDialog(
        frame(Glyph::check, I18n::tr(QStringLiteral("Operazione Completata")), folder),
        paragraph(I18n::tr(QStringLiteral("Sono stati corretti con successo {count} contatti nella cartella \"{name}\". "
                                    "Il prefisso \"20\" è stato rimosso."),
                     named(folder, {{QStringLiteral("count"), QString::number(fixed)}}))),
        m_host->window());
    report->setButtons(nullptr, okButton());
    co_await ask(report);
}

int FolderTools::folderTotal(qint64 folderId)
{
    const FolderContactCounts counts = m_scope.read(contactsCountProvider).countsOrEmpty();
    const auto it = counts.find(folderId);
    // A folder without an entry counts as zero, which the split flows treat as an empty folder.
    return it == counts.end() ? 0 : it->second.total;
}

// The folder is taken by reference although this is a coroutine. That holds because both callers
// await it at once and keep the folder in their own frames until it finishes; starting it without
// awaiting would need a copy.
QCoro::Task<> FolderTools::emptyFolderNotice(const FolderModel &folder)
{
    auto *notice = new FolderToolDialog(
        frame(Glyph::infoCircle, I18n::tr(QStringLiteral("Cartella Vuota")), folder),
        paragraph(I18n::tr(QStringLiteral("La cartella \"{name}\" non contiene contatti. Non è possibile effettuare la suddivisione."),
                     named(folder))),
        m_host ? m_host->window() : nullptr);
    notice->setButtons(nullptr, okButton());
    notice->setClosesOnOutsideClick(true);
    co_await ask(notice);
}

QCoro::Task<> FolderTools::splitFlow(FolderModel folder)
{
    QPointer<FolderTools> self(this);
    const int total = folderTotal(*folder.id);
    // Checked before the dialog, which is built around the total.
    if (total == 0) {
        co_await emptyFolderNotice(folder);
        co_return;
    }
    DialogHandle dialog(new SplitFolderDialog(folder, total, m_host ? m_host->window() : nullptr));
    if (co_await dialog->run() != QDialog::Accepted || !self)
        co_return;
    // The block size is passed by value, so the next step does not depend on the dialog.
    co_await confirmAndSplit(folder, dialog->chunkSize());
}

// Second half of the split: shows how many subfolders will result, asks, then splits and reports.
// The chunk size must be greater than zero, since the number of parts is found by dividing by it.
QCoro::Task<> FolderTools::confirmAndSplit(FolderModel folder, int chunkSize)
{
    QPointer<FolderTools> self(this);
    // Counted again, as contacts may have been moved or deleted while the size dialog was open.
    const int total = folderTotal(*folder.id);
    if (total == 0) {
        co_await emptyFolderNotice(folder);
        co_return;
    }
    // Integer division rounded up, so that a remainder gets its own subfolder: 1001 contacts in
    // blocks of 500 give 1500 / 500 = 3, and exactly 1000 give 1499 / 500 = 2.
    const QString parts = QString::number((total + chunkSize - 1) / chunkSize);
    auto *box = new QFrame;
    box->setProperty("card", true);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(14, 12, 14, 12);
    boxLayout->addWidget(paragraph(I18n::tr(QStringLiteral("{count} contatti verranno suddivisi a blocchi di max {chunk}."),
                                            {{QStringLiteral("count"), QString::number(total)},
                                             {QStringLiteral("chunk"), CountFormat::grouped(chunkSize)}})));
    auto *confirm = new FolderToolDialog(
        frame(Glyph::forkArrow, I18n::tr(QStringLiteral("Dividi Cartella")), folder),
        column({box, 14,
                paragraph(I18n::tr(QStringLiteral("Verranno create {count} sottocartelle all'interno di \"{name}\" e i contatti "
                                            "verranno riassegnati ordinatamente in ciascuna di esse."),
                             named(folder, {{QStringLiteral("count"), parts}})))}),
        m_host ? m_host->window() : nullptr);
    QPushButton *create = AppButtons::accent(I18n::tr(QStringLiteral("Crea {count} Sottocartelle"), {{QStringLiteral("count"), parts}}),
                                             AppIcons::icon(Glyph::forkArrow, AppTheme::onHeaderColor(), 16));
    create->setObjectName(QStringLiteral("toolAction"));
    // The callback is empty because setButtons connects the button to reject; no other work is
    // needed on cancelling.
    QPushButton *cancel = CustomAlertDialog::cancelButton([] {}, confirm);
    cancel->setObjectName(QStringLiteral("toolCancel"));
    confirm->setButtons(cancel, create);
    confirm->setClosesOnOutsideClick(true);
    // Nothing has been written up to here, so closing the question in any way but with the action
    // button leaves the folder as it was.
    if (!co_await ask(confirm) || !self)
        co_return;

    SplitFolderResult result;
    {
        ProgressCard::Guard card(co_await ProgressCard::open(I18n::tr(QStringLiteral("Suddivisione cartella in corso...")), m_host));
        if (!self)
            co_return;
        // Runs without a co_await, so the card opened above has to be up beforehand. The folder's
        // own colour, icon and name are handed over along with its id.
        result = m_scope.read(contactsProvider)
                     .splitFolderIntoSubfolders(chunkSize, folder.colore, folder.icona, *folder.id, folder.nome);
    }
    if (!self || !m_host)
        co_return;
    // Both numbers come from the split itself and not from the estimate in the question.
    auto *report = new FolderToolDialog(
        frame(Glyph::check, I18n::tr(QStringLiteral("Suddivisione Completata")), folder),
        paragraph(I18n::tr(QStringLiteral("Operazione completata con successo! Sono state create {folders} sottocartelle per "
                                          "un totale di {count} contatti suddivisi."),
                           {{QStringLiteral("folders"), QString::number(result.folderCount)},
                            {QStringLiteral("count"), QString::number(result.contactCount)}})),
        m_host->window());
    report->setButtons(nullptr, okButton());
    report->setClosesOnOutsideClick(true);
    co_await ask(report);
}
