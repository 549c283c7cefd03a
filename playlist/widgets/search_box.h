// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QToolBar>
#include <QWidgetAction>

// The search box's edit: a cue text while it is empty and unfocused, and a browse button at its
// right that runs the search again. Enter asks to play the selection mark (and is then handled as
// usual); Up and Down ask for the focus to go to the list and go no further.
class CCustomEditButton : public QLineEdit {
    Q_OBJECT
public:
    explicit CCustomEditButton(QWidget* parent = nullptr);

    QString CueBanner() const { return m_cue; }
    QAction* BrowseButton() const { return m_browse; }

signals:
    void SearchRequested(const QString& text);
    void PlayRequested();
    void FocusListRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_cue;
    QAction* m_browse;
};

// The toolbar button that is the search box (command 5000, 225 pixels wide).
class CSearchBoxButton : public QWidgetAction {
    Q_OBJECT
public:
    static constexpr int kCommandId = 5000;
    static constexpr int kWidth = 225;

    explicit CSearchBoxButton(QObject* parent);

    // The edit the toolbar made for this button (null before that).
    CCustomEditButton* Edit() const { return m_edit; }

signals:
    void EditCreated(CCustomEditButton* edit);

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    CCustomEditButton* m_edit = nullptr;
};

// The pane's toolbar: locked, no grip, no border; its commands go to the pane.
class CClassToolBar : public QToolBar {
    Q_OBJECT
public:
    static constexpr int kToolbarId = 440;
    explicit CClassToolBar(QWidget* owner);
};
