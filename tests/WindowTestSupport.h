#pragma once

// Helpers of the window tests: modal dialogs acted on as soon as they show, and the text of PDFs.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace hx::test {

// Acts on a modal dialog of type T as soon as it is shown.
template <class T> void whenShown(std::function<void(T*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* w : QApplication::allWidgets()) {
            auto* dialog = qobject_cast<T*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            timer->stop();
            timer->deleteLater();
            act(dialog);
            return;
        }
    });
    timer->start();
}

// English words among the captions of a window and its children (labels, buttons, group boxes,
// menus and their entries, tabs, column headers, the title): a German interface shows none.
inline QStringList englishWords(QWidget* window) {
    static const QStringList english{
        "Username", "Password", "Options", "Shortcut", "Cancel", "Close", "Apply", "Yes", "No",
        "Save", "Delete", "Edit", "File", "View", "Help", "Settings", "Open", "Print", "Preview",
        "Search", "Today", "Week", "Month", "Day", "Time", "Date", "End", "New", "Add", "Remove"};
    QStringList texts{window->windowTitle()};
    for (QLabel* w : window->findChildren<QLabel*>())
        texts << w->text();
    for (QAbstractButton* w : window->findChildren<QAbstractButton*>())
        texts << w->text();
    for (QGroupBox* w : window->findChildren<QGroupBox*>())
        texts << w->title();
    for (QMenu* w : window->findChildren<QMenu*>())
        texts << w->title();
    for (QAction* w : window->findChildren<QAction*>())
        texts << w->text();
    for (QTabWidget* w : window->findChildren<QTabWidget*>())
        for (int i = 0; i < w->count(); ++i)
            texts << w->tabText(i);
    for (QAbstractItemView* w : window->findChildren<QAbstractItemView*>())
        if (w->model())
            for (int c = 0; c < w->model()->columnCount(); ++c)
                texts << w->model()->headerData(c, Qt::Horizontal).toString();
    QStringList found;
    for (const QString& text : texts)
        for (const QString& word : QString(text).remove(u'&').split(QRegularExpression("[^\\w]+"), Qt::SkipEmptyParts))
            if (english.contains(word) && !found.contains(word)) found << word;
    return found;
}

// The captions of the grid's columns whose caption or contents are cut although the grid has room
// for all of them.
inline QStringList cutColumns(QTableView* grid) {
    QHeaderView* header = grid->horizontalHeader();
    int needed = 0;
    QStringList cut;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c)) continue;
        const int width =
            std::max(static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(c), header->sectionSizeHint(c));
        needed += width;
        if (grid->columnWidth(c) < width) cut << grid->model()->headerData(c, Qt::Horizontal).toString();
    }
    return needed <= grid->viewport()->width() ? cut : QStringList();
}

// The text of a PDF file as pdftotext lays it out.
inline QString pdfText(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext fehlt oder scheiterte>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace hx::test
