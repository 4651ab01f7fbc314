// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/country_picker_sheet.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/custom_alert_dialog.h"
#include "ui/widgets/dialog_finished.h"
#include "ui/widgets/flag_images.h"

#include <QAbstractListModel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The delegate reads the country code by this role through the proxy, which passes data requests
// on to the source model.
constexpr int codeRole = Qt::UserRole + 1;

// Holds no data of its own: row n is entry n of CountriesData::countries(). The filter and the
// sheet's choose handler index the same list by source row, so reordering or skipping rows here
// would make them pick the wrong country.
class CountryListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // A flat list has children only under the invalid root index, so a valid parent reports 0
    // rows.
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(CountriesData::countries().size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const CountriesData::Country &country = CountriesData::countries()[index.row()];
        switch (role) {
        case Qt::DisplayRole:
            return CountriesData::displayName(country);
        case Qt::DecorationRole:
            return FlagImages::flag(country.code, QSize(32, 24), 4);
        case codeRole:
            return country.code;
        default:
            return {};
        }
    }
};

// Every change of the search text filters again; rows keep the list's order.
class CountryFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // The query is stored before invalidateFilter(), because that call makes the proxy ask
    // filterAcceptsRow again, and it reads m_query.
    void setQuery(const QString &query)
    {
        m_query = query;
        invalidateFilter();
    }

protected:
    // The row passed in is a source row, not a visible one, so it can index countries() directly
    // without asking the model for data.
    bool filterAcceptsRow(int row, const QModelIndex &) const override
    {
        return CountriesData::matches(CountriesData::countries()[row], m_query);
    }

private:
    QString m_query;
};

// Flag, name, and the code in grey at the row's end.
class CountryRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height is fixed at 48 whatever the font, which also lets the list treat its rows as
    // uniform in size.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 48};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
            QColor hover = option.palette.color(QPalette::Highlight);
            // Selection wins over hover: a row that is both gets the stronger 0.25 tint, a merely
            // hovered one 0.1.
            hover.setAlphaF(option.state & QStyle::State_Selected ? 0.25 : 0.1);
            painter->fillRect(option.rect, hover);
        }
        const QRect row = option.rect.adjusted(16, 0, -16, 0);
        const QPixmap flag = index.data(Qt::DecorationRole).value<QPixmap>();
        painter->drawPixmap(QRect(row.left(), row.center().y() - 12, 32, 24), flag);
        const QString code = index.data(codeRole).toString();
        // The code is measured first, because the name gets only what is left. In a row 400 wide
        // the insets leave 368; a code 20 wide takes 24, so the name has 368 - 48 - 24 - 12 = 284
        // before it is elided.
        const int codeWidth = option.fontMetrics.horizontalAdvance(code) + 4;
        painter->setPen(AppTheme::color(AppColors::mutedText));
        painter->drawText(QRect(row.right() - codeWidth, row.top(), codeWidth, row.height()), Qt::AlignRight | Qt::AlignVCenter, code);
        painter->setPen(option.palette.color(QPalette::Text));
        // The 48 on the left is the 32 wide flag plus a gap of 16; the last 12 keeps the name
        // clear of the code.
        const QRect nameRoom(row.left() + 48, row.top(), row.width() - 48 - codeWidth - 12, row.height());
        painter->drawText(nameRoom, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, nameRoom.width()));
        painter->restore();
    }
};

}

CountryPickerSheet::CountryPickerSheet(QWidget *parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("countryPickerSheet"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("countrySearch"));
    m_search->setPlaceholderText(I18n::tr(QStringLiteral("Cerca nazione...")));
    m_search->addAction(AppIcons::icon(AppIcons::Glyph::search, AppTheme::color(AppColors::fieldGlyph, this), 18),
                        QLineEdit::LeadingPosition);
    // With click focus alone, the Tab key does not move into the search field.
    m_search->setFocusPolicy(Qt::ClickFocus);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: none; border-radius: 12px; padding: 10px 8px; }")
                                .arg(AppTheme::css(AppTheme::topbarColor(this))));
    column->addWidget(m_search);

    auto *countries = new CountryListModel(this);
    auto *filter = new CountryFilter(this);
    filter->setSourceModel(countries);
    // The same proxy is kept in the member so that the choose handler can map a visible row back
    // to its source row.
    m_filter = filter;
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("countryList"));
    m_list->setModel(filter);
    // A view does not take ownership of its delegate, so the list is made its parent to have it
    // deleted along with the list.
    m_list->setItemDelegate(new CountryRowDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    column->addWidget(m_list, 1);

    connect(m_search, &QLineEdit::textChanged, this, [filter](const QString &text) { filter->setQuery(text); });
    // Shared by a mouse click and by activation, such as the Enter key on the current row.
    auto choose = [this](const QModelIndex &index) {
        if (!index.isValid())
            return;
        // The view hands over proxy indexes. With a search active, visible row 0 may be source row
        // 57, so the index is mapped before it looks up the country. The choice is stored before
        // accept(), so it is in place once the dialog reports that it has finished.
        m_chosen = CountriesData::countries()[m_filter->mapToSource(index).row()];
        accept();
    };
    connect(m_list, &QListView::clicked, this, choose);
    connect(m_list, &QListView::activated, this, choose);
}

// Works in global coordinates. Without an anchor, the available screen area stands in for the
// window; without a screen, a 1280 x 800 area does.
void CountryPickerSheet::placeOver(QWidget *anchor)
{
    QWidget *window = anchor ? anchor->window() : nullptr;
    const QScreen *screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    const QRect over = window ? QRect(window->mapToGlobal(QPoint(0, 0)), window->size()) : available;
    // The sheet is at most 640 wide and centred over the window: for a window 1000 wide it starts
    // 180 from the left edge.
    const int width = std::min(over.width(), 640);
    const int height = int(available.height() * 0.7);
    const int bottom = std::min(over.bottom(), available.bottom());
    const int left = over.left() + (over.width() - width) / 2;
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. With an available area
    // of 0 to 1079 and a window ending at 799, the height is 756 and the top is 799 - 756 + 1 =
    // 44. The lower bound keeps the top edge, where the search field sits, from going above the
    // available area.
    setGeometry(left, std::max(available.top(), bottom - height + 1), width, height);
}

void CountryPickerSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, 0.5);
    // The shape runs 24 past the lower edge and the clip below cuts that part off, so only the top
    // corners look round and no border line shows along the bottom.
    sheet.addRoundedRect(area.adjusted(0, 0, 0, 24), 24, 24);
    painter.setClipRect(rect());
    painter.fillPath(sheet, AppTheme::cardBackgroundColor(this));
    painter.setPen(QPen(AppTheme::borderColor(this), 1));
    painter.drawPath(sheet);
}

// Uses the parent only before the first suspension, so the coroutine does not touch it after the
// wait.
QCoro::Task<std::optional<CountriesData::Country>> CountryPickerSheet::choose(QWidget *parent)
{
    DialogHandle sheet(new CountryPickerSheet(parent ? parent->window() : nullptr));
    sheet->placeOver(parent);
    sheet->open();
    co_await dialogFinished(sheet.get());
    // The sheet can be destroyed while the coroutine waits, for instance along with its parent
    // window, so the handle is checked before it is used again. If the sheet was closed without a
    // choice, chosen() is itself empty and the caller gets the same result.
    if (!sheet.get())
        co_return std::nullopt;
    co_return sheet->chosen();
}
