// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/subtitle_up_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/profile_store.h"
#include "subtitles/subtitle_manager.h"
#include "subtitles/subtitle_provider.h"

namespace {

namespace Msg = SubtitleMessages;

constexpr int kDefaultWidths[2] = {120, 250};

}  // namespace

// Each loaded width is used as parsed; it is not clamped to a range.
SubtitleUpDlg::SubtitleUpDlg(const SubtitleProviderList& providers, Actions actions, CProfileStore* profile,
                             QWidget* parent)
    : QDialog(parent), m_actions(std::move(actions))
{
    setWindowTitle(tr("Upload subtitle"));
    setWindowIcon(QApplication::windowIcon());
    setModal(false);

    m_list = new QTreeWidget(this);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({tr("Provider"), tr("Status")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->header()->setStretchLastSection(false);
    m_list->installEventFilter(this);
    // The saved widths are read, never written.
    QStringList pieces =
        profile ? profile->GetProfileString(QStringLiteral("SubtitleUpDlg"), QStringLiteral("SubtitleUpDlgColWidth"))
                      .split(QLatin1Char(','))
                : QStringList();
    // This trims one trailing empty piece, so a saved value that ends in a comma still counts as
    // two widths. An empty profile string splits into [""], which becomes empty here and falls
    // back to the defaults.
    if (!pieces.isEmpty() && pieces.back().isEmpty()) pieces.removeLast();
    int widths[2] = {kDefaultWidths[0], kDefaultWidths[1]};
    // Both widths are replaced only when there are exactly two pieces and both parse as integers.
    // One bad piece keeps 120 and 250 for both columns.
    if (pieces.size() == 2) {
        bool ok0 = false, ok1 = false;
        const int w0 = pieces[0].trimmed().toInt(&ok0), w1 = pieces[1].trimmed().toInt(&ok1);
        if (ok0 && ok1) {
            widths[0] = w0;
            widths[1] = w1;
        }
    }
    m_list->setColumnWidth(0, widths[0]);
    m_list->setColumnWidth(1, widths[1]);
    // Only non-null providers that support upload get a row. Each one is appended to m_providers
    // in the same order, so row i always matches m_providers[i]. Send and RowOf rely on that.
    for (const auto& provider : providers) {
        if (!provider || !provider->Supports(kFeatureUpload)) continue;
        auto* item = new QTreeWidgetItem({QString::fromStdString(provider->Name()), tr("Ready")});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The check box starts from the provider's current upload switch. Send writes it back
        // later.
        item->setCheckState(0, provider->UploadEnabled() ? Qt::Checked : Qt::Unchecked);
        m_list->addTopLevelItem(item);
        m_providers.push_back(provider);
    }

    m_send = new QPushButton(tr("Send"), this);
    m_abortButton = new QPushButton(tr("Abort"), this);
    // Making Send the default button lets Enter in the dialog trigger it, except when the list's
    // event filter consumes the key.
    m_send->setDefault(true);
    // Abort never becomes the default, even when it has focus, so Enter cannot abort by accident.
    m_abortButton->setAutoDefault(false);
    auto* statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    m_status = new QLabel(statusBar);
    // Status messages are shown verbatim and never read as rich text.
    m_status->setTextFormat(Qt::PlainText);
    statusBar->addWidget(m_status, 1);
    statusBar->setFixedHeight(24);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 4, 8, 4);
    buttons->addWidget(m_abortButton);
    buttons->addStretch(1);
    buttons->addWidget(m_send);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    layout->addWidget(statusBar);
    setFixedSize(672, 400);

    connect(m_send, &QPushButton::clicked, this, &SubtitleUpDlg::Send);
    // Abort only calls the handler. The button's enabled state is changed later by the reports
    // kUploadStarting, kUploadTaskDone and kUploadReset.
    connect(m_abortButton, &QPushButton::clicked, this, [this] {
        if (m_actions.abort) m_actions.abort();
    });
}

QString SubtitleUpDlg::StatusText() const
{
    return m_status->text();
}

// This is a linear search by pointer identity over the row-parallel list. It returns -1 for a null
// or unknown object, so OnReport can then update the status without touching any row.
int SubtitleUpDlg::RowOf(const void* provider) const
{
    for (std::size_t i = 0; i < m_providers.size(); ++i) {
        if (m_providers[i].get() == provider) return static_cast<int>(i);
    }
    return -1;
}

void SubtitleUpDlg::Send()
{
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = m_list->topLevelItem(row);
        // A row without a usable check box counts as enabled. A row with one follows its tick, and
        // this is written into the provider's own switch before the upload starts.
        const bool hasBox = (item->flags() & Qt::ItemIsUserCheckable) && item->data(0, Qt::CheckStateRole).isValid();
        m_providers[static_cast<std::size_t>(row)]->SetUploadEnabled(!hasBox || item->checkState(0) == Qt::Checked);
    }
    if (m_actions.startUpload) m_actions.startUpload();
}

void SubtitleUpDlg::OnReport(int message, std::uintptr_t wParam, const void* object)
{
    // For messages that carry no provider, row is -1 and item stays null. Only the row-specific
    // cases check item.
    const int row = RowOf(object);
    QTreeWidgetItem* item = row >= 0 ? m_list->topLevelItem(row) : nullptr;
    switch (message) {
        case Msg::kUploadStarting:
            m_status->setText(tr("Uploading subtitle, please wait..."));
            m_abortButton->setEnabled(true);
            break;
        case Msg::kUploadStarts:
            if (item) item->setText(1, tr("Uploading..."));
            break;
        case Msg::kUploadResult: {
            QString text;
            // wParam selects the outcome text. An unrecognised code leaves the row's current
            // status unchanged.
            switch (wParam) {
                case kSubtitleDone:
                    text = tr("Subtitle uploaded successfully.");
                    break;
                case kSubtitleFailed:
                    text = tr("Failed");
                    break;
                case kSubtitleAborted:
                    text = tr("Aborted!");
                    break;
                case kSubtitleAlreadyKnown:
                    text = tr("Subtitle already exist in the server");
                    break;
                default:
                    break;
            }
            if (item && !text.isEmpty()) item->setText(1, text);
            break;
        }
        case Msg::kUploadTaskDone:
            // A wParam of 1 means the whole task was aborted. Any other value reports completion.
            // Either way Abort is disabled until the next start or reset.
            m_status->setText(wParam == 1 ? tr("Upload aborted") : tr("Upload completed."));
            m_abortButton->setEnabled(false);
            break;
        case Msg::kUploadReset:
            m_status->setText(QString());
            // A reset puts every row back to "Ready" and clears the status line, ready for another
            // Send.
            for (int r = 0; r < m_list->topLevelItemCount(); ++r) m_list->topLevelItem(r)->setText(1, tr("Ready"));
            m_abortButton->setVisible(true);
            m_abortButton->setEnabled(true);
            break;
        default:
            break;
    }
}

// Ignoring the close and hiding instead keeps the dialog object alive, so later reports still have
// a target and it can be shown again.
void SubtitleUpDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

bool SubtitleUpDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // While rows are selected, Enter belongs to the list, not to "Send".
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !m_list->selectedItems().isEmpty())
            return true;
    }
    // All other keys and events on the list, and events on other watched objects, go through the
    // normal handling.
    return QDialog::eventFilter(watched, event);
}
