#pragma once

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWidget>

// What must wait while a computation runs: a timer of 0 ms, a queued call, a posted event, a deferred
// delete and a close request to a window. arm() sets them up just before the computation; untouched()
// tells that none of them acted during it; actedAfterwards() runs the event loop and tells that each of
// them then acted: they were held, not lost.
class HeldEvents : public QObject {
public:
    HeldEvents() {
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [this] { ++ticks_; });
        window_.resize(120, 60);
        window_.setWindowTitle("probe");
        window_.installEventFilter(this);
    }

    void arm() {
        ticks_ = calls_ = posted_ = closes_ = 0;
        window_.show();
        timer_.start();
        QMetaObject::invokeMethod(
            this, [this] { ++calls_; }, Qt::QueuedConnection);
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        doomed_ = new QObject;
        doomed_->deleteLater();
        QCoreApplication::postEvent(&window_, new QCloseEvent);
    }

    bool untouched() const { return ticks_ == 0 && calls_ == 0 && posted_ == 0 && doomed_ && closes_ == 0; }

    bool actedAfterwards() {
        QElapsedTimer waited;
        waited.start();
        while (!(ticks_ > 0 && calls_ == 1 && posted_ == 1 && !doomed_ && closes_ == 1)) {
            if (waited.elapsed() > 5000) return false;
            QTest::qWait(5);
        }
        timer_.stop();
        return true;
    }

    QString state() const {
        return QStringLiteral("ticks %1, calls %2, posted %3, deleted %4, closed %5")
            .arg(ticks_)
            .arg(calls_)
            .arg(posted_)
            .arg(doomed_ ? 0 : 1)
            .arg(closes_);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == &window_ && e->type() == QEvent::Close) ++closes_;
        return QObject::eventFilter(watched, e);
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            ++posted_;
            return true;
        }
        return QObject::event(e);
    }

private:
    QTimer timer_;
    QWidget window_;
    QPointer<QObject> doomed_;
    int ticks_ = 0, calls_ = 0, posted_ = 0, closes_ = 0;
};

// Whether a picture shows something drawn: more than two colours.
inline bool drawn(const QImage& picture) {
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height() && colours.size() <= 2; y += 2)
        for (int x = 0; x < picture.width() && colours.size() <= 2; x += 2)
            colours.insert(picture.pixel(x, y));
    return colours.size() > 2;
}
