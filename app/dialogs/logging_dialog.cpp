// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/logging_dialog.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/ffmpeg_log.h"
#include "platform/window_message.h"

// The lines in arrival order; one column "#".
class CLogListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The model is flat: only the invisible root has rows, and items have no children.
        return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The row check keeps Text from indexing past m_lines for a stale index.
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
        return Text(index.row());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0) return QStringLiteral("#");
        return {};
    }

    QString Text(int row) const
    {
        // The line end FFmpeg wrote is part of the line but not of its cell.
        return QString::fromUtf8(m_lines[static_cast<size_t>(row)]).trimmed();
    }
    void Append(const QByteArray& line)
    {
        const int row = rowCount();
        // Rows are inserted between beginInsertRows and endInsertRows, so an attached view updates
        // only the new row and not the whole list.
        beginInsertRows({}, row, row);
        m_lines.push_back(line);
        endInsertRows();
    }
    void Clear()
    {
        // A model reset drops all rows at once, and views discard any index they held into the old
        // lines.
        beginResetModel();
        m_lines.clear();
        endResetModel();
    }
    const std::vector<QByteArray>& Lines() const { return m_lines; }

private:
    std::vector<QByteArray> m_lines;
};

LoggingDialog::LoggingDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Log"));
    setObjectName(QStringLiteral("494"));
    resize(800, 420);

    // The model is parented to the dialog, so it is destroyed with the dialog.
    m_model = new CLogListModel(this);
    m_list = new QTableView(this);
    m_list->setObjectName(QString::number(kLogList));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->hide();
    // Each row has a fixed height of one font line plus 4 pixels.
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 4);
    m_list->horizontalHeader()->setSectionsMovable(true);
    m_list->setColumnWidth(0, 750);
    m_list->horizontalHeader()->setStretchLastSection(true);

    m_levelBox = new QComboBox(this);
    m_levelBox->setObjectName(QString::number(kLevelBox));
    m_levelBox->addItems(
        {tr("Quiet"), tr("Fatal"), tr("Error"), tr("Warning"), tr("Info"), tr("Verbose"), tr("Debug")});
    // The signal is connected only further down, so this initial index does not call
    // av_log_set_level.
    m_levelBox->setCurrentIndex(2);  // the level start-up sets
    auto* save = new QPushButton(tr("Save"), this);
    save->setObjectName(QString::number(kSave));
    auto* clean = new QPushButton(tr("Clear"), this);
    clean->setObjectName(QString::number(kClean));
    save->setAutoDefault(false);
    clean->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_levelBox);
    row->addStretch(1);
    row->addWidget(save);
    row->addWidget(clean);
    layout->addLayout(row);

    // The level is FFmpeg's process-wide log level, so a change here stays in effect after the
    // dialog closes.
    connect(m_levelBox, &QComboBox::currentIndexChanged, this, &LoggingDialog::OnLevelChanged);
    connect(save, &QPushButton::clicked, this, &LoggingDialog::OnSave);
    connect(clean, &QPushButton::clicked, this, &LoggingDialog::Clean);
}

LoggingDialog::~LoggingDialog()
{
    // This is the last of the SetTarget calls made by showEvent and hideEvent, and it passes no
    // target.
    FFmpegLog::SetTarget(nullptr, false);
}

int LoggingDialog::LevelOf(int index)
{
    static constexpr int kLevels[] = {AV_LOG_QUIET, AV_LOG_FATAL,   AV_LOG_ERROR, AV_LOG_WARNING,
                                      AV_LOG_INFO,  AV_LOG_VERBOSE, AV_LOG_DEBUG};
    // Example: index 4 gives AV_LOG_INFO, while -1 (no selection) or 7 gives AV_LOG_ERROR, the
    // same level as start-up index 2.
    return index >= 0 && index < static_cast<int>(std::size(kLevels)) ? kLevels[index] : AV_LOG_ERROR;
}

void LoggingDialog::OnLevelChanged(int index)
{
    av_log_set_level(LevelOf(index));
}

int LoggingDialog::LineCount() const
{
    return m_model->rowCount();
}

QString LoggingDialog::Line(int row) const
{
    return row >= 0 && row < LineCount() ? m_model->Text(row) : QString();
}

void LoggingDialog::AppendLine(const QByteArray& utf8)
{
    const QScrollBar* bar = m_list->verticalScrollBar();
    // The check is made before Append, because the new row raises the scroll bar's maximum.
    const bool atEnd = bar->value() == bar->maximum();  // a reader who scrolled up keeps the place
    m_model->Append(utf8);
    if (atEnd) m_list->scrollToBottom();
}

void LoggingDialog::Clean()
{
    m_model->Clear();
}

bool LoggingDialog::event(QEvent* event)
{
    // Log-line messages are consumed here and report handled even without a payload, so they never
    // reach QDialog::event.
    if (CWindowMessage::MessageOf(event) == WindowMessages::kLogLine) {
        const auto* message = static_cast<CWindowMessage*>(event);
        // Nothing is appended when the payload is not a std::string. The bytes are copied with
        // their exact length, so embedded zero bytes are kept.
        if (const std::string* line = message->Payload<std::string>())
            AppendLine(QByteArray(line->data(), static_cast<qsizetype>(line->size())));
        return true;
    }
    return QDialog::event(event);
}

void LoggingDialog::showEvent(QShowEvent* event)
{
    // Lines are routed here only while the dialog is shown; hideEvent turns this off again.
    FFmpegLog::SetTarget(this, true);
    QDialog::showEvent(event);
}

void LoggingDialog::hideEvent(QHideEvent* event)
{
    FFmpegLog::SetTarget(this, false);
    QDialog::hideEvent(event);
}

// The lines go out as the UTF-8 bytes they arrived as: no conversion can fail on a non-ASCII path.
bool LoggingDialog::SaveTo(const QString& path) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. An early false
    // return therefore leaves any existing file at path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    for (const QByteArray& line : m_model->Lines()) {
        // A short write counts as a failure, and the uncommitted file is discarded.
        if (file.write(line) != line.size()) return false;
    }
    return file.commit();
}

void LoggingDialog::OnSave()
{
    const QString path = QFileDialog::getSaveFileName(this, QString(), QString(), tr("TXT File (*.txt)"));
    // A cancelled file dialog returns an empty path and nothing is saved. The result of SaveTo is
    // not shown to the user.
    if (!path.isEmpty()) SaveTo(path);
}
