// Answers the next modal box or dialog of a test from a timer, so that no test hangs on one.
#pragma once

#include <functional>

#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

namespace quarzel::ui::test {

// Polls for a modal widget other than `except`; hands it to act once. Gives up after 10 s.
inline void WhenModal(std::function<void(QWidget*)> act, QWidget* except = nullptr) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QDeadlineTimer deadline(10000);
    QObject::connect(timer, &QTimer::timeout, [timer, act, except, deadline] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w != except && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Closes every message box that opens while the object lives, keeping their texts.
class MessageCatcher {
public:
    QStringList texts;
    MessageCatcher() : timer_(new QTimer) {
        timer_->setInterval(10);
        QObject::connect(timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box && box->isVisible()) {
                    texts << box->text();
                    box->accept();
                }
            }
        });
        timer_->start();
    }
    ~MessageCatcher() { delete timer_; }

private:
    QTimer* timer_;
};

// Keeps the tests' recent-file list and parameter path out of the user's settings.
inline void IsolateSettings(const QTemporaryDir& dir) {
    QApplication::setOrganizationName("QuarzelTest");
    QApplication::setApplicationName("quarzel-test");
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
}

}  // namespace quarzel::ui::test
