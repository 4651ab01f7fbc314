// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shell/main_shell.h"

#include "core/foundation/preferences_service.h"
#include "core/state/folders_notifier.h"
#include "core/services/campaign_scheduler.h"
#include "ui/designer/block_builder_view.h"
#include "ui/sidebar/sidebar_widget.h"
#include "ui/shell/shell_context.h"
#include "ui/shell/shell_dialogs.h"
#include "ui/shell/shell_screens.h"
#include "ui/shell/resizer_handle.h"
#include "ui/shell/toolbar_widget.h"
#include "ui/widgets/user_action.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QString sidebarWidthKey = QStringLiteral("sidebar_width");

}

// The order matters: the width is loaded before placeSidebar() applies it, the sidebar and the
// handle exist before they are placed, and the listeners come after the screens their callbacks
// switch between.
MainShell::MainShell(ProviderScope &scope, ShellContext &context, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_context(context)
{
    setObjectName(QStringLiteral("mainShell"));
    loadSidebarWidth();

    m_sidebar = new SidebarWidget(scope, context.preferences, this);
    m_toolbar = new ToolbarWidget(scope, context, this);
    m_screens = new QStackedWidget(this);
    m_screens->setObjectName(QStringLiteral("screenArea"));
    // Created once, in their places; the hidden ones keep their state.
    m_screens->insertWidget(screenIndex(AppView::contacts), context.screens.contacts(scope, m_screens));
    // insertWidget() appends when the index is beyond the current count, so the screens must go in
    // by rising index, 0, 1, 2, to end up where screenIndex() looks for them.
    m_screens->insertWidget(screenIndex(AppView::campaigns), context.screens.campaigns(scope, m_screens));
    m_screens->insertWidget(screenIndex(AppView::messageBuilder), BlockBuilderView::create(scope, context.designer, m_screens));

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_toolbar);
    column->addWidget(m_screens, 1);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    row->addLayout(column, 1);

    // Belongs to no layout, since it overlaps both neighbours; placeSidebar() positions it by
    // hand.
    m_resizer = new ResizerHandle(this);
    connect(m_resizer, &ResizerHandle::dragged, this, &MainShell::dragSidebar);
    placeSidebar();

    scope.listen<NavigationNotifier>(navigationProvider, this, [this](NavigationNotifier &) { renderNavigation(); });
    scope.listen<FoldersNotifier>(foldersProvider, this, [this](FoldersNotifier &) { selectFirstFolderWhenNone(false); },
                                  false);
    connect(&context.scheduler, &CampaignScheduler::changed, this,
            [this] { runUserAction(onSchedulerChanged()); });
    // Starts the background services and the scheduler unless another shell already runs them.
    m_running = context.background.hold();
}

MainShell::~MainShell() = default;

int MainShell::screenIndex(AppView view)
{
    switch (view) {
    case AppView::contacts:
        return 0;
    case AppView::campaigns:
        return 1;
    case AppView::messageBuilder:
        return 2;
    }
    // Reached only by a value outside the enum, which then shows the contacts screen.
    return 0;
}

void MainShell::loadSidebarWidth()
{
    std::optional<double> stored;
    try {
        stored = m_context.preferences.getDouble(sidebarWidthKey);
    } catch (...) {
        // Not a number: the default width.
    }
    // std::clamp would let a NaN through, so non-finite values are dropped and the default of 260
    // stays. A stored 900 becomes 450.
    if (stored && std::isfinite(*stored))
        m_sidebarWidth = std::clamp(*stored, minSidebarWidth, maxSidebarWidth);
}

void MainShell::dragSidebar(double dx)
{
    // At 440, a move of 30 gives 470 and is held at 450; the excess is not remembered.
    m_sidebarWidth = std::clamp(m_sidebarWidth + dx, minSidebarWidth, maxSidebarWidth);
    placeSidebar();
    m_context.preferences.setDouble(sidebarWidthKey, m_sidebarWidth);
}

void MainShell::placeSidebar()
{
    // Only the widget gets the rounded width. The member keeps its fraction, so a series of moves
    // smaller than a pixel still adds up.
    const int width = int(std::lround(m_sidebarWidth));
    m_sidebar->setFixedWidth(width);
    // Applies the new width now instead of at the next layout request, so the sidebar's edge and
    // the handle move together.
    if (layout())
        layout()->activate();
    // Straddles the sidebar's edge, three pixels each side.
    m_resizer->setGeometry(width - ResizerHandle::thickness / 2, 0, ResizerHandle::thickness, height());
    // The handle lies over its siblings and must stay on top to receive the mouse.
    m_resizer->raise();
}

void MainShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSidebar();
}

void MainShell::renderNavigation()
{
    m_screens->setCurrentIndex(screenIndex(m_scope.read(navigationProvider).state().currentView));
    selectFirstFolderWhenNone(true);
}

// Selects the first folder if the contacts screen is showing and none is selected. The navigation
// listener asks for it deferred, so that the navigation state isn't changed from inside its own
// notification; the folders listener has it done directly.
void MainShell::selectFirstFolderWhenNone(bool afterFrame)
{
    const auto needsFolder = [this] {
        const NavigationState &state = m_scope.read(navigationProvider).state();
        return state.currentView == AppView::contacts && !state.selectedFolderId;
    };
    // Without a folder list in the state this is empty, and nothing is selected until the folders
    // listener runs again.
    const QList<FolderModel> folders = m_scope.read(foldersProvider).state().valueOr({});
    if (!needsFolder() || folders.isEmpty() || !folders.first().id)
        return;
    const qint64 first = *folders.first().id;
    if (!afterFrame) {
        m_scope.read(navigationProvider).selectFolder(first);
        return;
    }
    // After the frame in progress: the navigation may have moved on by then.
    QTimer::singleShot(0, this, [this, first, needsFolder] {
        // Tested again because a folder may have been chosen, or another screen opened, in
        // between. The shell is the timer's context, so this doesn't run once the shell is
        // destroyed.
        if (needsFolder())
            m_scope.read(navigationProvider).selectFolder(first);
    });
}

// Shows the pending failures, then the pending overdue campaigns, waiting for each dialog to
// close. A change that arrives meanwhile starts another call, which returns at the open-dialog
// test; the check at the end picks up what it left.
QCoro::Task<> MainShell::onSchedulerChanged()
{
    CampaignScheduler &scheduler = m_context.scheduler;
    if (m_isSchedulerDialogOpen)
        co_return;
    if (scheduler.pendingFailures().isEmpty() && scheduler.pendingOverdue().isEmpty())
        co_return;
    // The shell can be destroyed while a dialog is awaited, so after each wait its members may be
    // used only once this pointer has been tested.
    QPointer<MainShell> self(this);
    m_isSchedulerDialogOpen = true;
    {
        // Clears the flag on every way out of the block, an exception or early return included.
        // The block ends before the final check, because the call made there would otherwise find
        // the flag still set and return at once.
        const auto closed = qScopeGuard([self] {
            if (self)
                self->m_isSchedulerDialogOpen = false;
        });
        ShellDialogs &dialogs = m_context.dialogs;
        QWidget *window = this->window();
        const QList<ScheduledFailure> failures = scheduler.takeFailures();
        // Each dialog is started in a statement of its own: GCC 12 destroys a temporary
        // argument of a call inside a co_await expression twice.
        if (!failures.isEmpty()) {
            QCoro::Task<> showing = dialogs.showScheduledFailures(failures, window);
            co_await std::move(showing);
        }
        if (!self)
            co_return;
        // Also what came while the failures were shown.
        const QList<OverdueCampaign> overdue = scheduler.takeOverdue();
        if (!overdue.isEmpty()) {
            QCoro::Task<> showing = dialogs.showOverdueCampaigns(overdue, self->window());
            co_await std::move(showing);
        }
    }
    // Starts a fresh round rather than looping, so the new call takes both lists from the
    // beginning.
    if (self && (!scheduler.pendingFailures().isEmpty() || !scheduler.pendingOverdue().isEmpty()))
        runUserAction(self->onSchedulerChanged());
}
