// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <vector>

class QComboBox;
class QTableView;
class CLogListModel;

// "Logging": FFmpeg's log lines (and whatever else is routed to FFmpeg's log) as they arrive in
// window message 1035, a level box that sets FFmpeg's log level, and saving as a text file.
// Lines arrive only while the window is shown.
class LoggingDialog : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoggingDialog)

public:
    enum Control { kLogList = 1067, kLevelBox = 1057, kSave = 1015, kClean = 1145 };

    explicit LoggingDialog(QWidget* parent = nullptr);
    ~LoggingDialog() override;

    // FFmpeg's level for a level-box index ("Quiet" ... "Debug"); anything else is "Error".
    static int LevelOf(int index);

    int LineCount() const;
    QString Line(int row) const;
    void AppendLine(const QByteArray& utf8);
    void Clean();
    // Writes every line as the bytes it arrived as; false when the file cannot be written.
    bool SaveTo(const QString& path) const;
    QComboBox& LevelBox() { return *m_levelBox; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnLevelChanged(int index);
    void OnSave();

    CLogListModel* m_model = nullptr;
    QTableView* m_list = nullptr;
    QComboBox* m_levelBox = nullptr;
};
