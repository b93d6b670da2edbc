#pragma once

// Helpers of the window tests: modal dialogs acted on as soon as they show, and the text of PDFs.

#include <QApplication>
#include <QProcess>
#include <QString>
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

// The text of a PDF file as pdftotext lays it out.
inline QString pdfText(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext fehlt oder scheiterte>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace hx::test
