// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/subtitle_dl_dlg.h"

#include <algorithm>
#include <string_view>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/profile_store.h"
#include "playlist/natural_order.h"
#include "subtitles/subtitle_languages.h"
#include "subtitles/subtitle_manager.h"
#include "subtitles/subtitle_provider.h"

namespace {

namespace Msg = SubtitleMessages;

// Profile section that holds the column widths, the window size and the sort.
const char kSection[] = "SubtitleDownloadDlg";
// Default widths in pixels, one per Column in enum order; DefaultColumnWidth widens any that is
// too narrow for its header text.
constexpr int kDefaultWidths[SubtitleDlDlg::kColumns] = {300, 80, 100, 50, 40, 50, 40, 250, 100};
// One alignment per column, used for the header labels and for every row's cells.
const Qt::Alignment kAlign[SubtitleDlDlg::kColumns] = {Qt::AlignLeft,    Qt::AlignHCenter, Qt::AlignLeft,
                                                       Qt::AlignRight,   Qt::AlignHCenter, Qt::AlignRight,
                                                       Qt::AlignHCenter, Qt::AlignLeft,    Qt::AlignLeft};
// Each row keeps, in column 0 under this role, its index into m_results; ResultOf reads it back.
constexpr int kResultRole = Qt::UserRole;

// The length is passed explicitly, so the conversion does not stop at a zero byte inside the text.
QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A row is checkable only while it has both the flag and a check-state value; RemoveCheckBox
// clears both, so downloaded and failed rows drop out of every loop over checked rows.
bool HasCheckBox(const QTreeWidgetItem* item)
{
    return (item->flags() & Qt::ItemIsUserCheckable) && item->data(0, Qt::CheckStateRole).isValid();
}

// Texts of two cells in a sort order: "-" (no value) after every other text either way.
bool TextBefore(const QString& a, const QString& b, int order)
{
    const bool noA = a == QLatin1String("-"), noB = b == QLatin1String("-");
    if (noA || noB) return !noA && noB;
    const int c = NaturalCompare(a, b);
    // Order 1 is ascending; any other value is descending. Order 0 never reaches here, because
    // Before and SortRows handle it by score.
    return order == 1 ? c < 0 : c > 0;
}

bool DownloadsBefore(int a, int b, int order)
{
    // -1 means the count is unknown and goes last in both orders; for example, order -1 on 5, -1
    // and 12 gives 12, 5, -1.
    if (a == -1 || b == -1) return a != -1 && b == -1;
    return order == 1 ? a < b : a > b;
}

}  // namespace

// The list's header with a check box on the first column that checks or clears every row.
class SubtitleCheckHeader : public QHeaderView {
public:
    // A horizontal header whose parent is the list it is installed on.
    explicit SubtitleCheckHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    // Drawn by paintSection and set only by UpdateCheckState; a click on the box does not flip it
    // directly.
    bool checked = false;
    // Called for a press on the box; while it is empty, presses go to the normal header handling.
    std::function<void()> onToggle;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (logicalIndex != 0) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        // Example: section left 0, a 13-pixel indicator sits at x 4 to 16; the plain background
        // strip is 16 + 4 = 20 wide, and the usual label and sort mark are drawn from x 20 onward.
        const QRect box = BoxRect(rect);
        QStyleOptionHeader back;
        initStyleOption(&back);
        back.rect = QRect(rect.left(), rect.top(), box.right() + 4 - rect.left(), rect.height());
        // Each drawing step is wrapped in save and restore, so pen, brush or clip changes from one
        // step do not carry into the next.
        painter->save();
        style()->drawControl(QStyle::CE_HeaderSection, &back, painter, this);
        painter->restore();
        painter->save();
        QHeaderView::paintSection(painter, rect.adjusted(back.rect.width(), 0, 0, 0), logicalIndex);
        painter->restore();
        QStyleOptionButton option;
        option.rect = box;
        option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        // The box is drawn last, on top of the background strip.
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter, this);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        const QPoint at = event->position().toPoint();
        if (logicalIndexAt(at) == 0 && onToggle) {
            // The section rectangle uses viewport positions, so the box is still hit-tested
            // correctly when the header is scrolled sideways.
            const QRect section(sectionViewportPosition(0), 0, sectionSize(0), height());
            // A press within 2 pixels of the box toggles every row and returns before the base
            // handler sees it.
            if (BoxRect(section).adjusted(-2, -2, 2, 2).contains(at)) {
                onToggle();
                return;
            }
        }
        QHeaderView::mousePressEvent(event);
    }

private:
    // The box size comes from the style's check box indicator, 4 pixels in from the section's left
    // and centred vertically; for example, a 24-pixel section with a 13-pixel box puts its top at
    // (24 - 13) / 2 = 5.
    QRect BoxRect(const QRect& section) const
    {
        QStyleOptionButton option;
        const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
        return QRect(section.left() + 4, section.top() + (section.height() - indicator.height()) / 2, indicator.width(),
                     indicator.height());
    }
};

// Compares the UTF-8 bytes through the string_view overload; x and y keep those bytes alive during
// the call. The result is negative when a goes first.
int NaturalCompare(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return ::NaturalCompare(std::string_view(x.constData(), static_cast<size_t>(x.size())),
                            std::string_view(y.constData(), static_cast<size_t>(y.size())));
}

SubtitleDlDlg::SubtitleDlDlg(Actions actions, CProfileStore* profile, QWidget* parent)
    : QDialog(parent), m_actions(std::move(actions)), m_profile(profile)
{
    setWindowTitle(tr("Online subtitles"));
    setWindowIcon(QApplication::windowIcon());
    setModal(false);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("SubtitleDlDlgListCtrl"));
    // The check box header is installed before the column count and labels are set, so it is the
    // header that receives them.
    m_header = new SubtitleCheckHeader(m_list);
    m_list->setHeader(m_header);
    m_list->setColumnCount(kColumns);
    m_list->setHeaderLabels({tr("Filename"), tr("Language"), tr("Provider"), tr("Frame Rate"), tr("Hearing Impaired"),
                             tr("Downloads"), tr("Disc"), tr("Titles"), tr("Status")});
    for (int c = 0; c < kColumns; ++c) m_list->headerItem()->setTextAlignment(c, kAlign[c] | Qt::AlignVCenter);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Qt's own sorting stays off; header clicks go to SortBy, which orders rows through SortRows.
    m_list->setSortingEnabled(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter see Return and Enter on the list.
    m_list->installEventFilter(this);
    m_header->setSectionsClickable(true);
    m_header->setStretchLastSection(false);
    m_header->onToggle = [this] { ToggleAll(); };

    m_abortButton = new QPushButton(tr("Abort"), this);
    m_refresh = new QPushButton(tr("Refresh"), this);
    m_download = new QPushButton(tr("Download"), this);
    auto* close = new QPushButton(tr("Close"), this);
    // Only Download can be the default button; the others never take that role when they get
    // focus.
    for (QPushButton* b : {m_abortButton, m_refresh, close}) b->setAutoDefault(false);
    m_download->setDefault(true);
    // UpdateCheckState enables Download only while at least one row is checked.
    m_download->setEnabled(false);
    // Abort and Refresh share one place; ShowRefresh shows one of them at a time.
    m_abortButton->hide();

    auto* statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    m_status = new QLabel(statusBar);
    // Plain text, so file names from the services in status messages are never read as markup.
    m_status->setTextFormat(Qt::PlainText);
    statusBar->addWidget(m_status, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 4, 8, 4);
    buttons->addWidget(m_abortButton);
    buttons->addWidget(m_refresh);
    buttons->addStretch(1);
    buttons->addWidget(m_download);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    layout->addWidget(statusBar);
    statusBar->setFixedHeight(24);
    // Resizable; the default is as wide as the default columns (each wide enough for its header),
    // within the screen. The size the user leaves is kept.
    setMinimumSize(480, 300);
    setSizeGripEnabled(true);
    // The wanted width is both frame edges, the vertical scroll bar and every default column. It
    // is capped at nine tenths of the screen's free width, but that cap is never below 660.
    // Example: a 1920-pixel screen gives 1728, so a wanted 1100 is kept. A 600-pixel screen gives
    // 540, which is raised to 660.
    int wanted = 2 * m_list->frameWidth() + m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int c = 0; c < kColumns; ++c) wanted += DefaultColumnWidth(c);
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() * 9 / 10 : wanted;
    resize(std::min(wanted, std::max(room, 660)), 420);

    connect(m_header, &QHeaderView::sectionClicked, this, &SubtitleDlDlg::SortBy);
    // Rows and results are cleared before asking for a new search, so old rows never mix with new
    // ones.
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        RemoveRows();
        if (m_actions.startSearch) m_actions.startSearch();
    });
    connect(m_abortButton, &QPushButton::clicked, this, [this] {
        if (m_actions.abort) m_actions.abort();
    });
    connect(m_download, &QPushButton::clicked, this, &SubtitleDlDlg::DownloadChecked);
    // Close only hides, like closeEvent, so rows and results survive until a reset.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    // Any item change, including a user's check, updates Download and the header box. Bulk changes
    // block signals and call UpdateCheckState once afterward.
    connect(m_list, &QTreeWidget::itemChanged, this, [this] { UpdateCheckState(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // A double-click on a row that still has a box downloads every selected row, not just the
        // clicked one.
        if (item && HasCheckBox(item)) CheckSelectedAndDownload();
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, &SubtitleDlDlg::ShowMenu);

    // LoadSettings may replace the computed size and sets the sort. With no rows yet,
    // UpdateCheckState finds nothing unchecked, so the header box starts checked.
    LoadSettings();
    UpdateCheckState();
}

SubtitleDlDlg::~SubtitleDlDlg()
{
    // Widths, size and sort are saved only here, since closing just hides the dialog.
    SaveSettings();
}

int SubtitleDlDlg::DefaultColumnWidth(int column) const
{
    // The header's text, the sort mark and (first column) the check box.
    const QString text = m_list->headerItem()->text(column);
    // The header text plus 28 pixels for the sort mark and padding, plus 24 for the check box in
    // column 0; for example, a 50-pixel "Filename" needs 102 and keeps its 300.
    const int needed = m_header->fontMetrics().horizontalAdvance(text) + 28 + (column == 0 ? 24 : 0);
    return std::max(kDefaultWidths[column], needed);
}

void SubtitleDlDlg::LoadSettings()
{
    // Without a profile the sort stays at column 0, order 0, so rows follow the services' scores.
    if (!m_profile) {
        for (int c = 0; c < kColumns; ++c) m_list->setColumnWidth(c, DefaultColumnWidth(c));
        return;
    }
    const QStringList size =
        m_profile->GetProfileString(kSection, QStringLiteral("WindowSize")).split(QLatin1Char('x'));
    // Only a "WxH" value with both parts at least the 480 by 300 minimum is applied; text that is
    // missing or not a number reads as 0 and keeps the computed size.
    if (size.size() == 2 && size[0].toInt() >= minimumWidth() && size[1].toInt() >= minimumHeight())
        resize(size[0].toInt(), size[1].toInt());
    // Both values are clamped, so a damaged profile cannot name a column outside 0..8 or an order
    // other than -1, 0 or 1.
    m_sortColumn =
        std::clamp(m_profile->GetProfileInt(kSection, QStringLiteral("SubtitleSortCol"), 0), 0, kColumns - 1);
    m_sortOrder = std::clamp(m_profile->GetProfileInt(kSection, QStringLiteral("SubtitleSortOrder"), 0), -1, 1);
    QStringList pieces =
        m_profile->GetProfileString(kSection, QStringLiteral("SubtitleColWidth")).split(QLatin1Char(','));
    // SaveSettings ends the list with a comma, so its nine widths split into ten pieces; the empty
    // last piece is dropped here.
    if (!pieces.isEmpty() && pieces.back().isEmpty()) pieces.removeLast();
    std::vector<int> widths;
    for (const QString& piece : pieces) {
        bool ok = false;
        const int width = piece.trimmed().toInt(&ok);
        // Parsing stops at the first piece that is not a whole number, so the count falls short of
        // nine and the defaults apply.
        if (!ok) break;
        widths.push_back(width);
    }
    // Anything but nine whole numbers gives the default widths.
    const bool saved = widths.size() == static_cast<std::size_t>(kColumns);
    for (int c = 0; c < kColumns; ++c) m_list->setColumnWidth(c, saved ? widths[c] : DefaultColumnWidth(c));
    // Only ascending and descending mark a column; score order shows no indicator.
    m_header->setSortIndicatorShown(m_sortOrder != 0);
    if (m_sortOrder != 0)
        m_header->setSortIndicator(m_sortColumn, m_sortOrder == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void SubtitleDlDlg::SaveSettings() const
{
    if (!m_profile) return;
    QString widths;
    // Each width is followed by a comma, the form LoadSettings parses.
    for (int c = 0; c < kColumns; ++c) widths += QString::number(m_list->columnWidth(c)) + QLatin1Char(',');
    m_profile->WriteProfileString(kSection, QStringLiteral("SubtitleColWidth"), widths);
    m_profile->WriteProfileString(kSection, QStringLiteral("WindowSize"),
                                  QStringLiteral("%1x%2").arg(width()).arg(height()));
    m_profile->WriteProfileInt(kSection, QStringLiteral("SubtitleSortCol"), m_sortColumn);
    m_profile->WriteProfileInt(kSection, QStringLiteral("SubtitleSortOrder"), m_sortOrder);
}

QString SubtitleDlDlg::CellText(const SubtitleInfo& r, int column)
{
    switch (column) {
        case kFileName:
            return FromUtf8(r.fileName);
        case kLanguage:
            // A known language code is shown by its looked-up name; otherwise the service's own
            // language name is used.
            if (!r.languageCode.empty()) {
                if (std::optional<std::string> name = LanguageName(r.languageCode)) return FromUtf8(*name);
            }
            return FromUtf8(r.languageName);
        case kProvider:
            return r.provider ? FromUtf8(r.provider->Name()) : QString();
        case kFrameRate:
            // -1 marks an unknown value here and in the next two cases, shown as "-", which sorts
            // last. Frame rates show six decimals, for example "23.976000".
            return r.frameRate == -1.0 ? QStringLiteral("-") : QString::number(r.frameRate, 'f', 6);
        case kHearingImpaired:
            // -1 is unknown; any other value below 1 reads No, and 1 or more reads Yes.
            return r.hearingImpaired == -1 ? QStringLiteral("-") : r.hearingImpaired < 1 ? tr("No") : tr("Yes");
        case kDownloads:
            // Counts use the locale's grouping, for example "12,345". That is why the Downloads
            // column sorts by number, not by this text.
            return r.downloads == -1 ? QStringLiteral("-") : QLocale().toString(static_cast<qlonglong>(r.downloads));
        case kDisc:
            // Shown as disc number over disc count, for example "1/2".
            return QString::asprintf("%d/%d", r.cdNumber, r.cdCount);
        case kTitles: {
            QString text = FromUtf8(r.title);
            // The title, then ": " and the episode title when there is one, then the year in
            // parentheses unless it is -1.
            if (!r.episodeTitle.empty()) text += QStringLiteral(": ") + FromUtf8(r.episodeTitle);
            if (r.year != -1) text += QStringLiteral(" (%1)").arg(r.year);
            return text;
        }
        default:
            return {};
    }
}

bool SubtitleDlDlg::Before(const SubtitleInfo& a, const SubtitleInfo& b, int column, int order)
{
    // Order 0 ignores the column and puts higher scores first, comparing them as unsigned 32-bit
    // values.
    if (order == 0) return static_cast<uint32_t>(a.score) > static_cast<uint32_t>(b.score);
    if (column == kDownloads) return DownloadsBefore(a.downloads, b.downloads, order);
    return TextBefore(CellText(a, column), CellText(b, column), order);
}

const SubtitleInfo* SubtitleDlDlg::ResultOf(const QTreeWidgetItem* item) const
{
    bool ok = false;
    const qulonglong index = item->data(0, kResultRole).toULongLong(&ok);
    // Null when the row has no stored index or the index is past the results, as for any item
    // after m_results is cleared.
    return ok && index < m_results.size() ? m_results[index].get() : nullptr;
}

const SubtitleInfo* SubtitleDlDlg::RowResult(int row) const
{
    // An out-of-range row, including the -1 that indexOfTopLevelItem returns, yields null.
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    return item ? ResultOf(item) : nullptr;
}

QString SubtitleDlDlg::StatusText() const
{
    return m_status->text();
}

bool SubtitleDlDlg::HeaderChecked() const
{
    return m_header->checked;
}

void SubtitleDlDlg::SetStatus(const QString& text)
{
    m_status->setText(text);
}

void SubtitleDlDlg::ShowRefresh(bool refresh)
{
    // ShowRefresh(false), used while searching, shows Abort and hides and disables Refresh; true
    // does the reverse.
    m_abortButton->setVisible(!refresh);
    m_refresh->setVisible(refresh);
    m_refresh->setEnabled(refresh);
}

void SubtitleDlDlg::RemoveRows()
{
    // Rows and results are cleared together, since rows hold only indexes into m_results.
    m_list->clear();
    m_results.clear();
    UpdateCheckState();
}

void SubtitleDlDlg::AddRows(const std::vector<SubtitleInfo>& results)
{
    // Repaints and signals are off while filling, so setCheckState does not run UpdateCheckState
    // once per row; it runs once at the end.
    m_list->setUpdatesEnabled(false);
    {
        const QSignalBlocker quiet(m_list);
        for (const SubtitleInfo& result : results) {
            // Results are appended, so indexes held by rows from earlier batches stay valid.
            m_results.push_back(std::make_unique<SubtitleInfo>(result));
            const SubtitleInfo& kept = *m_results.back();
            auto* item = new QTreeWidgetItem;
            for (int c = 0; c < kColumns; ++c) {
                item->setText(c, CellText(kept, c));
                item->setTextAlignment(c, kAlign[c] | Qt::AlignVCenter);
            }
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
            // The row's index is that of the result just appended.
            item->setData(0, kResultRole, QVariant::fromValue(static_cast<qulonglong>(m_results.size() - 1)));
            if (!kept.releaseNames.empty()) {
                // Names from the services are shown as they are, never read as markup.
                QStringList lines;
                for (const std::string& name : kept.releaseNames) lines << FromUtf8(name).toHtmlEscaped();
                // One release name per line; pre white-space keeps each name on a single line.
                item->setToolTip(0, QStringLiteral("<p style='white-space:pre'>") +
                                        lines.join(QStringLiteral("<br/>")) + QStringLiteral("</p>"));
            }
            m_list->addTopLevelItem(item);
        }
    }
    // Each new batch is sorted in among the existing rows instead of being left at the end.
    SortRows();
    m_list->setUpdatesEnabled(true);
    UpdateCheckState();
}

void SubtitleDlDlg::SortRows()
{
    std::vector<QTreeWidgetItem*> items;
    const QSignalBlocker quiet(m_list);
    while (m_list->topLevelItemCount() > 0) items.push_back(m_list->takeTopLevelItem(0));
    const auto result = [this](const QTreeWidgetItem* item) { return ResultOf(item); };
    const int column = m_sortColumn, order = m_sortOrder;
    // A stable sort leaves rows that compare equal in their previous order.
    std::stable_sort(items.begin(), items.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        const SubtitleInfo* ra = result(a);
        const SubtitleInfo* rb = result(b);
        // Score order and Downloads need the result's numbers. Other columns compare the text
        // shown, which also lets Status, empty in CellText, sort by the row's current status.
        if (order == 0 || column == kDownloads) return Before(*ra, *rb, column, order);
        return TextBefore(a->text(column), b->text(column), order);
    });
    for (QTreeWidgetItem* item : items) m_list->addTopLevelItem(item);
}

void SubtitleDlDlg::SortBy(int column)
{
    // Section indexes outside 0..8 are ignored.
    if (column < 0 || column >= kColumns) return;
    if (column == m_sortColumn) {
        // Clicking the sorted column again cycles through its orders. Downloads goes descending,
        // ascending, score order, then descending again. Other columns go ascending, descending,
        // score order, then ascending again. A newly clicked column starts descending for
        // Downloads and ascending otherwise.
        if (column == kDownloads)
            m_sortOrder = m_sortOrder == -1 ? 1 : m_sortOrder == 1 ? 0 : -1;
        else
            m_sortOrder = m_sortOrder == 1 ? -1 : m_sortOrder == -1 ? 0 : 1;
    } else {
        m_sortColumn = column;
        m_sortOrder = column == kDownloads ? -1 : 1;
    }
    m_header->setSortIndicatorShown(m_sortOrder != 0);
    if (m_sortOrder != 0)
        m_header->setSortIndicator(m_sortColumn, m_sortOrder == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_list->setUpdatesEnabled(false);
    SortRows();
    m_list->setUpdatesEnabled(true);
}

void SubtitleDlDlg::ForRowsWithId(int32_t id, const std::function<void(QTreeWidgetItem*)>& change)
{
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        const SubtitleInfo* result = RowResult(row);
        // Each row whose result has this id is changed, not only the first.
        if (result && result->id == id) change(m_list->topLevelItem(row));
    }
}

void SubtitleDlDlg::RemoveCheckBox(QTreeWidgetItem* item)
{
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    // Both the flag and the check-state value are cleared, because HasCheckBox tests both; the row
    // can then no longer be checked.
    item->setData(0, Qt::CheckStateRole, QVariant());
}

void SubtitleDlDlg::OnReport(int message, std::uintptr_t wParam, std::intptr_t lParam, const void* object)
{
    // object is a SubtitleInfo for row and thread reports, but a result vector for
    // kSearchThreadDone, which casts it there.
    const auto* info = static_cast<const SubtitleInfo*>(object);
    switch (message) {
        case Msg::kSearchStarting:
            SetStatus(tr("Searching..."));
            ShowRefresh(false);
            break;
        case Msg::kSearchThreadStarts:
            SetStatus(tr("Searching...") + QStringLiteral(" - ") + (info ? FromUtf8(info->fileName) : QString()));
            break;
        case Msg::kDownloadStarts:
            if (info) ForRowsWithId(info->id, [](QTreeWidgetItem* item) { item->setText(kStatus, tr("Downloading")); });
            break;
        case Msg::kDownloadDone:
            if (info)
                ForRowsWithId(info->id, [this](QTreeWidgetItem* item) {
                    RemoveCheckBox(item);
                    item->setText(kStatus, tr("Downloaded"));
                });
            break;
        case Msg::kSearchThreadDone: {
            const auto* results = static_cast<const std::vector<SubtitleInfo>*>(object);
            // An aborted thread's results are not added; only the status changes.
            if (wParam == kSubtitleAborted)
                SetStatus(tr("Aborting..."));
            else if (results && !results->empty())
                AddRows(*results);
            // Set even after an abort, so showing the dialog again does not start a new search;
            // only kSearchReset clears it.
            m_resultsReceived = true;
            break;
        }
        case Msg::kSearchTaskDone:
            // A nonzero wParam means the task was aborted.
            if (wParam) {
                SetStatus(tr("Aborted"));
            } else if (m_list->topLevelItemCount() > 0) {
                // With lParam 1, a hidden dialog is shown. Rows only arrive through
                // kSearchThreadDone, which set m_resultsReceived, so showEvent does not start
                // another search.
                if (lParam == 1 && !isVisible()) show();
                SetStatus(
                    tr("Online subtitles search completed, %1 subtitles found.").arg(m_list->topLevelItemCount()));
            } else {
                SetStatus(tr("No subtitles found"));
            }
            ShowRefresh(true);
            break;
        case Msg::kDownloadFailed:
            // A failure with no row or with id -1 is reported only in the status bar.
            if (!info || info->id == -1) {
                SetStatus(tr("Failed"));
            } else {
                ForRowsWithId(info->id, [this](QTreeWidgetItem* item) {
                    RemoveCheckBox(item);
                    item->setText(kStatus, tr("Failed"));
                });
            }
            break;
        case Msg::kSearchReset:
            SetStatus(QString());
            RemoveRows();
            // Cleared so that the next call to show starts a fresh search.
            m_resultsReceived = false;
            ShowRefresh(true);
            break;
        default:
            break;
    }
    // Runs after every report, since reports add rows and remove boxes.
    UpdateCheckState();
}

// The header box shows checked when no checkable row is unchecked, which includes having none.
// Example: two checked rows and one downloaded row give a checked header and an enabled Download.
void SubtitleDlDlg::UpdateCheckState()
{
    bool anyChecked = false, anyUnchecked = false;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = m_list->topLevelItem(row);
        if (!HasCheckBox(item)) continue;
        (item->checkState(0) == Qt::Checked ? anyChecked : anyUnchecked) = true;
    }
    m_download->setEnabled(anyChecked);
    // The header is repainted only when its state changes.
    if (m_header->checked != !anyUnchecked) {
        m_header->checked = !anyUnchecked;
        m_header->viewport()->update();
    }
}

void SubtitleDlDlg::ToggleAll()
{
    // A checked header clears every box; otherwise every box is checked. Rows without a box are
    // left alone.
    const Qt::CheckState state = m_header->checked ? Qt::Unchecked : Qt::Checked;
    {
        const QSignalBlocker quiet(m_list);
        for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = m_list->topLevelItem(row);
            if (HasCheckBox(item)) item->setCheckState(0, state);
        }
    }
    UpdateCheckState();
}

void SubtitleDlDlg::DownloadChecked()
{
    std::vector<SubtitleInfo> chosen;
    {
        const QSignalBlocker quiet(m_list);
        for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = m_list->topLevelItem(row);
            if (!HasCheckBox(item) || item->checkState(0) != Qt::Checked) continue;
            // The box is removed before the request is sent, so a row cannot be chosen twice;
            // requests follow the rows' current order.
            RemoveCheckBox(item);
            if (const SubtitleInfo* result = RowResult(row)) chosen.push_back(*result);
        }
    }
    UpdateCheckState();
    // Copies: a start may report back (no connection) and change the rows.
    for (const SubtitleInfo& result : chosen) {
        if (m_actions.startDownload) m_actions.startDownload(result);
    }
}

// Checks the selected rows, then downloads every checked row, including ones checked earlier that
// are not selected.
void SubtitleDlDlg::CheckSelectedAndDownload()
{
    {
        const QSignalBlocker quiet(m_list);
        for (QTreeWidgetItem* item : m_list->selectedItems()) {
            if (HasCheckBox(item)) item->setCheckState(0, Qt::Checked);
        }
    }
    DownloadChecked();
}

void SubtitleDlDlg::ShowMenu(const QPoint& at)
{
    QTreeWidgetItem* item = m_list->itemAt(at);
    if (!item) return;
    const SubtitleInfo* result = RowResult(m_list->indexOfTopLevelItem(item));
    // Strict parsing makes a malformed link invalid, which disables the browser item.
    const QUrl link = result ? QUrl(FromUtf8(result->downloadLink), QUrl::StrictMode) : QUrl();
    // Only web addresses are handed to the desktop: a page could name any other scheme.
    const bool webLink =
        link.isValid() && (link.scheme() == QLatin1String("http") || link.scheme() == QLatin1String("https"));
    QMenu menu(this);
    QAction* download = menu.addAction(tr("Download subtitle"));
    download->setEnabled(HasCheckBox(item));
    QAction* open = menu.addAction(tr("Open URL in a web browser"));
    open->setEnabled(webLink);
    QAction* copy = menu.addAction(tr("Copy URL to clipboard"));
    // Copying is offered for any non-empty link, whatever its scheme.
    copy->setEnabled(result && !result->downloadLink.empty());
    // The position is in viewport coordinates, like itemAt's, so it is mapped through the
    // viewport.
    QAction* chosen = menu.exec(m_list->viewport()->mapToGlobal(at));
    // Download acts on the whole selection, not only the row under the pointer.
    if (chosen == download)
        CheckSelectedAndDownload();
    else if (chosen == open)
        QDesktopServices::openUrl(link);
    else if (chosen == copy && result)
        QApplication::clipboard()->setText(FromUtf8(result->downloadLink));
}

void SubtitleDlDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show requested by the program, before any results have arrived, clears the rows and
    // starts a search; a show from the window system, such as a restore, does not.
    if (event->spontaneous() || m_resultsReceived) return;
    RemoveRows();
    if (m_actions.startSearch) m_actions.startSearch();
}

void SubtitleDlDlg::closeEvent(QCloseEvent* event)
{
    // The close is refused and the dialog only hides, keeping its rows; settings are saved in the
    // destructor.
    event->ignore();
    hide();
}

bool SubtitleDlDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return or Enter with a selection downloads the selected rows and is consumed, so the key
        // goes no further.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !m_list->selectedItems().isEmpty()) {
            CheckSelectedAndDownload();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
