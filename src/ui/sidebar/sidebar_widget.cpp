// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sidebar/sidebar_widget.h"

#include "core/constants/app_constants.h"
#include "core/foundation/assets.h"
#include "core/foundation/preferences_service.h"
#include "core/l10n/i18n.h"
#include "core/state/collapsed_folders_notifier.h"
#include "core/state/contacts_count_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/navigation_notifier.h"
#include "ui/sidebar/folder_tree_model.h"
#include "ui/sidebar/folder_look.h"
#include "ui/sidebar/folder_tools.h"
#include "ui/sidebar/folder_tree_view.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/busy_spinner.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace {

// Builds the sidebar and keeps two folder trees, the user's and the system one, in step with
// shared state. Folders, counts, collapsed ids and the selection arrive through listeners and are
// pushed into both models by the render methods; clicks, drops and arrows go back to the
// notifiers. The height of the system pane is worked out from the sub-folder rows on show, the
// sidebar's height and the last dragged height, and layoutPane applies it after changes to these.
// Two small helper widgets take drops on the heading and drags on the handle, and report through
// callbacks set in the constructor.
const QString paneHeightKey = QStringLiteral("special_folders_height");
// With four rows and the insets this gives 4 * 30 + 16 = 136, the minimumPaneHeight of the header;
// a change to either constant has to be made there too.
constexpr int rowHeight = 30;
constexpr int paneInsets = 16; // 8 px above and below the rows

}

// The heading "Cartelle e Contatti" with its "+" button. It takes a dragged folder that has a
// parent and sends it to the top level; while it would, a frame and tint fade in.
class SidebarHeading : public QWidget
{
public:
    // The model is used only to read the dragged folder out of the mime data; the reference must
    // outlive the heading.
    SidebarHeading(FolderTreeModel &model, QWidget *parent)
        : QWidget(parent)
        , m_model(model)
    {
        setAcceptDrops(true);
        m_fade.setDuration(150);
        m_fade.setStartValue(0.0);
        m_fade.setEndValue(1.0);
        QObject::connect(&m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    // Receives the id of the dropped folder. The heading itself changes no data.
    std::function<void(qint64)> onDropToRoot;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        // An ignored enter means Qt sends this widget no drop for that drag, so the frame lights
        // up only for a folder that can really go to the top level.
        const std::optional<FolderModel> folder = m_model.draggedFolder(event->mimeData());
        if (folder && FolderTree::canDropOnRoot(*folder)) {
            event->acceptProposedAction();
            setHighlight(true);
        } else {
            event->ignore();
        }
    }
    void dragLeaveEvent(QDragLeaveEvent *) override { setHighlight(false); }
    void dropEvent(QDropEvent *event) override
    {
        // A drop ends the drag without a leave event, so the highlight has to be taken back here
        // as well.
        setHighlight(false);
        // The folder is read and checked again from the drop's own data instead of being
        // remembered from the enter event.
        const std::optional<FolderModel> folder = m_model.draggedFolder(event->mimeData());
        if (!folder || !FolderTree::canDropOnRoot(*folder))
            return event->ignore();
        event->acceptProposedAction();
        if (onDropToRoot)
            onDropToRoot(*folder->id);
    }
    void paintEvent(QPaintEvent *) override
    {
        const double level = m_fade.currentValue().toDouble();
        if (level <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = AppTheme::accentColor();
        tint.setAlphaF(0.1 * level);
        QColor line = AppTheme::accentColor();
        line.setAlphaF(level);
        QPainterPath frame;
        // The inset is half the 1.5 px pen, which keeps the whole stroke inside the widget.
        frame.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
        p.fillPath(frame, tint);
        p.setPen(QPen(line, 1.5));
        p.drawPath(frame);
    }

private:
    void setHighlight(bool on)
    {
        // A repeated call with the same state must not restart the fade.
        if (m_on == on)
            return;
        m_on = on;
        // Turning a running fade round continues from its current level: a leave 60 ms into the
        // 150 ms goes back from 0.4 instead of jumping to 1. Only a stopped animation needs
        // start().
        m_fade.setDirection(on ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        if (m_fade.state() != QAbstractAnimation::Running)
            m_fade.start();
    }

    FolderTreeModel &m_model;
    QVariantAnimation m_fade;
    bool m_on = false;
};

// The 7 px strip above the system pane: a line across its middle, and while the pane can
// grow, a vertical drag resizes it.
class PaneHandle : public QWidget
{
public:
    explicit PaneHandle(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(7);
    }

    // Called with the vertical movement since the last mouse event, positive downwards.
    std::function<void(double)> onDrag;
    // Set by SidebarWidget::layoutPane along with the cursor; while it is false, drags do nothing.
    bool resizable = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRect(0, height() / 2, width(), 1), AppTheme::borderColor(this));
    }
    // Global coordinates are needed because the handle moves as the pane is resized; a position
    // relative to the handle would shift under a resting pointer.
    void mousePressEvent(QMouseEvent *event) override { m_lastY = event->globalPosition().y(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!resizable || !(event->buttons() & Qt::LeftButton))
            return;
        const double y = event->globalPosition().y();
        const double dy = y - m_lastY;
        // Moving the reference point on makes each call a step, not a total: y going 500, 496, 490
        // reports -4 and then -6.
        m_lastY = y;
        if (dy != 0 && onDrag)
            onDrag(dy);
    }

private:
    double m_lastY = 0;
};

std::optional<QColor> SidebarWidget::parseFolderColor(const std::optional<QString> &text)
{
    return FolderLook::color(text);
}

// The limit is the height of all rows, cut to the room that is left when 150 px stay for the rest
// of the sidebar. With 3 sub-rows the content is 7 * 30 + 16 = 226; a sidebar of 800 has room for
// 650, so the limit is 226, while one of 300 has room for 150, so it is 150. The room never falls
// below the minimum, which keeps the bounds of the second clamp in order.
double SidebarWidget::paneUpperLimit(int shownSubRows, double sidebarHeight)
{
    const double room = std::clamp(sidebarHeight - 150, minimumPaneHeight, 1000.0);
    const double content = (shownSubRows + 4) * rowHeight + paneInsets;
    return std::clamp(content, minimumPaneHeight, room);
}

// Without sub-rows the dragged height is disregarded and the pane is 136. With one sub-row in a
// sidebar of 800 the limit is 5 * 30 + 16 = 166: a dragged 152 is used as it is, a dragged 400
// gives 166.
double SidebarWidget::paneHeight(int shownSubRows, double sidebarHeight, double draggedHeight)
{
    if (shownSubRows <= 0)
        return minimumPaneHeight;
    return std::clamp(draggedHeight, minimumPaneHeight, paneUpperLimit(shownSubRows, sidebarHeight));
}

// Members are initialised in the order of their declaration in the header, so the models must stay
// declared before the trees and the heading that take them. The widgets and models get this widget
// as parent and are deleted with it.
SidebarWidget::SidebarWidget(ProviderScope &scope, PreferencesService &preferences, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_preferences(preferences)
    , m_userModel(new FolderTreeModel(FolderTreeModel::Section::userFolders, this))
    , m_systemModel(new FolderTreeModel(FolderTreeModel::Section::systemFolders, this))
    , m_userTree(new FolderTreeView(m_userModel, this))
    , m_systemTree(new FolderTreeView(m_systemModel, this))
    , m_tools(new FolderTools(scope, this))
    , m_notice(new QLabel(this))
    , m_spinner(new BusySpinner(this))
    , m_add(new QToolButton(this))
    , m_heading(new SidebarHeading(*m_userModel, this))
    , m_handle(new PaneHandle(this))
    , m_pane(new QWidget(this))
{
    setObjectName(QStringLiteral("folderSidebar"));

    // Header: logo, product name, version and release date.
    auto *header = new QWidget(this);
    header->setFixedHeight(69);
    auto *logo = new QLabel(header);
    logo->setFixedSize(48, 48);
    // The pixmap is scaled to twice the label's 48 px and then fitted by setScaledContents, which
    // leaves detail for high-density screens.
    logo->setPixmap(QPixmap(Assets::path(QStringLiteral("images/logo_0256.png")))
                        .scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setScaledContents(true);
    auto *name = new QLabel(AppConstants::appName, header);
    QFont nameFont = name->font();
    nameFont.setPixelSize(16);
    nameFont.setBold(true);
    name->setFont(nameFont);
    auto *version = new QLabel(I18n::tr(QStringLiteral("Versione {version} del {date}"),
                                        {{QStringLiteral("version"), AppConstants::appVersionShort()},
                                         {QStringLiteral("date"), AppConstants::releaseDateFormatted()}}),
                               header);
    version->setObjectName(QStringLiteral("sidebarVersion"));
    QFont small = version->font();
    small.setPixelSize(11);
    version->setFont(small);
    for (QLabel *line : {name, version}) {
        line->setTextFormat(Qt::PlainText);
        line->setMinimumWidth(0);
        // Ignoring the text's width hint keeps a long name or translation from setting a minimum
        // width for the sidebar.
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addStretch(1);
    titles->addWidget(name);
    titles->addWidget(version);
    titles->addStretch(1);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 12, 0);
    headerRow->setSpacing(10);
    headerRow->addWidget(logo);
    headerRow->addLayout(titles, 1);
    auto *divider = new QFrame(this);
    divider->setProperty("divider", true);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);

    // Heading with the add button.
    auto *headingText = new QLabel(I18n::tr(QStringLiteral("Cartelle e Contatti")), m_heading);
    QFont headingFont = headingText->font();
    headingFont.setPixelSize(12);
    headingFont.setBold(true);
    headingText->setFont(headingFont);
    m_add->setObjectName(QStringLiteral("sidebarAddFolder"));
    m_add->setToolTip(I18n::tr(QStringLiteral("Nuova Cartella")));
    m_add->setAutoRaise(true);
    m_add->setFixedSize(24, 24);
    m_add->setIconSize(QSize(16, 16));
    auto *headingRow = new QHBoxLayout(m_heading);
    headingRow->setContentsMargins(12, 6, 8, 6);
    headingRow->addWidget(headingText, 1);
    headingRow->addWidget(m_add);
    // No parent means the top level.
    m_heading->onDropToRoot = [this](qint64 id) { m_scope.read(foldersProvider).moveFolder(id, std::nullopt); };

    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setTextFormat(Qt::PlainText);
    m_spinner->setDiameter(18);
    auto *userArea = new QVBoxLayout;
    userArea->setContentsMargins(4, 0, 4, 0);
    // Spinner, notice and tree share this column; renderFolders decides which of them show.
    userArea->addWidget(m_spinner, 0, Qt::AlignHCenter | Qt::AlignTop);
    userArea->addWidget(m_notice, 0, Qt::AlignTop);
    userArea->addWidget(m_userTree, 1);

    auto *paneLayout = new QVBoxLayout(m_pane);
    paneLayout->setContentsMargins(0, 8, 0, 8);
    paneLayout->addWidget(m_systemTree);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(divider);
    layout->addWidget(m_heading);
    layout->addLayout(userArea, 1);
    layout->addWidget(m_handle);
    layout->addWidget(m_pane);

    // The handle knows nothing about heights or limits; dragPaneHandle turns its steps into a new
    // height.
    m_handle->onDrag = [this](double dy) { dragPaneHandle(dy); };
    connect(m_add, &QToolButton::clicked, m_tools, [this] { m_tools->addFolder(); });
    // A drop inside either tree ends in the same moveFolder call as a drop on the heading, there
    // with a parent that may be set.
    for (FolderTreeModel *model : {m_userModel, m_systemModel})
        connect(model, &FolderTreeModel::moveRequested, this, [this](qint64 folderId, std::optional<qint64> parentId) {
            m_scope.read(foldersProvider).moveFolder(folderId, parentId);
        });
    for (FolderTreeView *tree : {m_userTree, m_systemTree}) {
        connect(tree, &FolderTreeView::folderActivated, this,
                [this](qint64 id) { m_scope.read(navigationProvider).selectFolder(id); });
        // The signal carries only an id, so the folder is looked up when the pencil is clicked; an
        // id that is no longer in the list opens nothing.
        connect(tree, &FolderTreeView::editRequested, this, [this](qint64 id) {
            if (const std::optional<FolderModel> folder = folderById(id))
                m_tools->editFolder(*folder);
        });
        connect(tree, &FolderTreeView::contextMenuRequested, this, [this](qint64 id, QPoint at) {
            // The selection moves before the menu opens, so the menu belongs to the folder shown
            // as selected.
            m_scope.read(navigationProvider).selectFolder(id);
            if (const std::optional<FolderModel> folder = folderById(id))
                m_tools->showMenu(*folder, at);
        });
        connect(tree, &QTreeView::expanded, this, [this](const QModelIndex &i) { onExpandedChanged(i, true); });
        connect(tree, &QTreeView::collapsed, this, [this](const QModelIndex &i) { onExpandedChanged(i, false); });
    }

    // A missing or unreadable height keeps the default.
    try {
        // The stored value is held between 152 and 1000 here. The tighter limit from rows and
        // sidebar height is applied by paneHeight at each layout, as both can change later.
        if (const std::optional<double> stored = m_preferences.getDouble(paneHeightKey))
            m_specialFoldersHeight = std::clamp(*stored, defaultPaneHeight, 1000.0);
    } catch (const std::exception &) {
    }

    scope.listen<FoldersNotifier>(foldersProvider, this, [this](FoldersNotifier &) { renderFolders(); });
    scope.listen<ContactsCountNotifier>(contactsCountProvider, this, [this](ContactsCountNotifier &) { renderCounts(); });
    // Collapsing a folder changes the number of rows on show, so the pane is laid out again after
    // the trees.
    scope.listen<CollapsedFoldersNotifier>(collapsedFoldersProvider, this, [this](CollapsedFoldersNotifier &) {
        applyCollapsed();
        layoutPane();
    });
    scope.listen<NavigationNotifier>(navigationProvider, this, [this](NavigationNotifier &) { renderSelection(); });
    restyle();
}

SidebarWidget::~SidebarWidget() = default;

// SidebarHeading is defined only in this source file; the conversion to QWidget needs the full
// type, so this accessor, like paneHandle, cannot be inline in the header.
QWidget *SidebarWidget::heading() const
{
    return m_heading;
}

QWidget *SidebarWidget::paneHandle() const
{
    return m_handle;
}

// Serves rows of both trees from the user model, which works because renderFolders gives both
// models the same list. It returns a copy, so the caller's folder does not depend on the model's
// later updates.
std::optional<FolderModel> SidebarWidget::folderById(qint64 id) const
{
    const FolderModel *folder = m_userModel->tree().find(id);
    return folder ? std::optional<FolderModel>(*folder) : std::nullopt;
}

void SidebarWidget::renderFolders()
{
    const AsyncValue<QList<FolderModel>> &state = m_scope.read(foldersProvider).state();
    // With no value in the state both models get an empty list, which is why the checks below ask
    // hasValue before they take "empty" to mean "no folders".
    const QList<FolderModel> folders = state.valueOr({});
    m_userModel->setFolders(folders);
    m_systemModel->setFolders(folders);
    m_spinner->setVisible(state.isLoading());
    // An error takes precedence over the empty-list text. While the first load runs neither
    // applies, and the spinner stands alone.
    if (state.hasError())
        m_notice->setText(I18n::tr(QStringLiteral("Errore caricamento cartelle")));
    else if (state.hasValue() && m_userModel->rowCount() == 0)
        m_notice->setText(I18n::tr(QStringLiteral("Nessuna cartella custom")));
    else
        m_notice->clear();
    m_notice->setVisible(!m_notice->text().isEmpty());
    m_userTree->setVisible(m_userModel->rowCount() > 0);
    // These steps follow setFolders because they work on the rows the models hold now: expansion
    // first, then counts, then the pane height.
    applyCollapsed();
    renderCounts();
    layoutPane();

    // A folder that went away (deleted, or under a deleted parent) must not stay selected:
    // clearing it lets the shell pick a folder that exists.
    const std::optional<qint64> selected = m_scope.read(navigationProvider).state().selectedFolderId;
    // Only a loaded list may clear the selection; during loading the empty tree would make each
    // selected folder look deleted. Ids of zero or below are not checked. When the selection is
    // cleared, drawing it is left to the navigation listener.
    if (state.hasValue() && selected && *selected > 0 && !m_userModel->tree().find(*selected))
        m_scope.read(navigationProvider).selectFolder(std::nullopt);
    else
        renderSelection();
}

void SidebarWidget::renderCounts()
{
    const FolderContactCounts counts = m_scope.read(contactsCountProvider).countsOrEmpty();
    m_userModel->setCounts(counts);
    m_systemModel->setCounts(counts);
}

// Both models get the same id, or none, so neither tree keeps showing an older selection.
void SidebarWidget::renderSelection()
{
    const std::optional<qint64> selected = m_scope.read(navigationProvider).state().selectedFolderId;
    m_userModel->setSelectedFolderId(selected);
    m_systemModel->setSelectedFolderId(selected);
}

void SidebarWidget::applyCollapsed()
{
    const CollapsedFoldersNotifier &collapsed = m_scope.read(collapsedFoldersProvider);
    // setExpanded emits expanded and collapsed, which lead to onExpandedChanged. The flag makes
    // that method return at once; otherwise the pane would be laid out again and again in the
    // middle of the walk.
    m_applyingCollapsed = true;
    for (auto [tree, model] : {std::pair{m_userTree, m_userModel}, std::pair{m_systemTree, m_systemModel}}) {
        // A std::function, because the lambda has to call itself. The walk also goes below
        // collapsed folders, so their sub-folders already have the right state when the user opens
        // them.
        const std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (model->rowCount(index) == 0)
                    continue;
                tree->setExpanded(index, !collapsed.isCollapsed(index.data(FolderTreeModel::FolderIdRole).toLongLong()));
                walk(index);
            }
        };
        walk({});
    }
    m_applyingCollapsed = false;
}

void SidebarWidget::onExpandedChanged(const QModelIndex &index, bool expanded)
{
    if (m_applyingCollapsed)
        return;
    const qint64 id = index.data(FolderTreeModel::FolderIdRole).toLongLong();
    CollapsedFoldersNotifier &collapsed = m_scope.read(collapsedFoldersProvider);
    // Toggles only when the notifier disagrees with the view. Opening a folder still listed as
    // collapsed makes both sides true and takes it off the list; if the notifier already agrees, a
    // toggle would reverse what the user did.
    if (collapsed.isCollapsed(id) == expanded)
        collapsed.toggle(id);
    layoutPane();
}

// Counts from the system model's tree and the collapsed ids, not from the view, so the result does
// not depend on whether the view has been updated yet.
int SidebarWidget::shownSubRows() const
{
    const CollapsedFoldersNotifier &collapsed = m_scope.read(collapsedFoldersProvider);
    const QSet<qint64> set(collapsed.state().cbegin(), collapsed.state().cend());
    return m_systemModel->tree().visibleRowsBelow(FolderTree::subscriptionsFolderId, set);
}

// Leaves m_specialFoldersHeight as it is: a pane squeezed by a small window or by collapsed
// folders gets the dragged height back once there is room again.
void SidebarWidget::layoutPane()
{
    const int subRows = shownSubRows();
    m_handle->resizable = subRows > 0;
    m_handle->setCursor(subRows > 0 ? Qt::SizeVerCursor : Qt::ArrowCursor);
    m_pane->setFixedHeight(int(paneHeight(subRows, height(), m_specialFoldersHeight)));
}

void SidebarWidget::dragPaneHandle(double dy)
{
    const int subRows = shownSubRows();
    if (subRows <= 0)
        return;
    // The step starts from the height on show, not the stored one. With 400 stored and a limit of
    // 226, a step of 10 down gives 216 at once; counted from 400 the pane would stay at 226 until
    // the surplus was used up.
    const double current = paneHeight(subRows, height(), m_specialFoldersHeight);
    // The handle sits above the pane, so a move up (negative dy) makes the pane taller.
    m_specialFoldersHeight = std::clamp(current - dy, minimumPaneHeight, paneUpperLimit(subRows, height()));
    layoutPane();
    try {
        m_preferences.setDouble(paneHeightKey, m_specialFoldersHeight);
    } catch (const std::exception &) {
        // The height only matters for the next start; the pane already has it.
    }
}

void SidebarWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The sidebar's height sets the room for the pane, so each resize may change the limit.
    layoutPane();
}

void SidebarWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The icon and the style sheet carry fixed colours and do not follow a theme change by
    // themselves.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
}

void SidebarWidget::restyle()
{
    m_add->setIcon(AppIcons::icon(AppIcons::Glyph::plus, AppTheme::color(AppColors::quietGlyph), 16));
    m_notice->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(QColor(AppColors::mutedText).name()));
    m_spinner->setColor(AppTheme::accentColor());
    update();
}

void SidebarWidget::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), AppTheme::sidebarBackgroundColor(this));
}
