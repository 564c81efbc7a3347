#include "bench_driver.h"

#include "support/item_lookup.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>

namespace bench {

namespace {

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// CPU of every thread of the process (render thread and picture loader included) since exec.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double rssMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// When the script started the process (CLOCK_MONOTONIC, handed over in the environment).
qint64 processStartNs()
{
    static const qint64 start = [] {
        bool ok = false;
        const qint64 given = qEnvironmentVariable("BENCH_T0_NS").toLongLong(&ok);
        return ok ? given : monotonicNs();
    }();
    return start;
}

constexpr int kRestMs = 10000;
constexpr int kQuietMs = 1500;
constexpr int kSettleLimitMs = 20000;
constexpr int kTargetAds = 1000;

class Session : public QObject
{
public:
    explicit Session(Target *target) : m_target(target)
    {
        processStartNs();
        QQuickWindow *window = target->window();
        // Both signals come from the render thread (or the GUI thread with the basic loop);
        // synchronisation runs while the GUI thread waits, so the scene can be read there.
        connect(window, &QQuickWindow::beforeSynchronizing, this, [this] {
            if (!m_contentInSync.load())
                m_contentInSync.store(m_target->contentReady());
        }, Qt::DirectConnection);
        connect(window, &QQuickWindow::frameSwapped, this, [this] {
            const qint64 now = monotonicNs();
            if (m_trace && m_frames.load() < 1000) {
                std::fprintf(stderr, "[bench] %.3f frame %d%s\n", double(now - processStartNs()) / 1e9,
                             m_frames.load(), m_contentInSync.load() ? " (content)" : "");
            }
            m_frames.fetch_add(1);
            m_lastFrameNs.store(now);
            if (m_contentInSync.load() && m_firstContentNs.load() < 0)
                m_firstContentNs.store(now);
        }, Qt::DirectConnection);
    }

    void begin()
    {
        const qint64 sixSeconds = 6000;
        const qint64 elapsed = (monotonicNs() - processStartNs()) / 1000000;
        QTimer::singleShot(std::max<qint64>(0, sixSeconds - elapsed), this, [this] {
            m_result[QStringLiteral("cpu_first_6s")] = cpuSeconds();
            diagnose(QStringLiteral("first_6s"));
            m_result[QStringLiteral("rss_6s_mb")] = rss(QStringLiteral("rss_6s"));
            const qint64 first = m_firstContentNs.load();
            m_result[QStringLiteral("first_frame_s")] =
                first < 0 ? -1.0 : double(first - processStartNs()) / 1e9;
            m_target->showList();
            waitFor([this] { return listCount() >= 15; }, [this] {
                settle([this] {
                    m_result[QStringLiteral("rss_15_mb")] = rss(QStringLiteral("rss_15"));
                    rest(QStringLiteral("rest_tab0"), [this] { scroll([this] { nextTab(1); }); });
                });
            });
        });
    }

private:
    int listCount() const
    {
        QQuickItem *list = m_target->list();
        return list ? list->property("count").toInt() : 0;
    }

    // Polls `condition` every 50 ms (for at most kSettleLimitMs), then runs `then`.
    void waitFor(std::function<bool()> condition, std::function<void()> then)
    {
        auto *timer = new QTimer(this);
        const qint64 started = monotonicNs();
        timer->setInterval(50);
        connect(timer, &QTimer::timeout, this, [=, this] {
            const bool timedOut = (monotonicNs() - started) / 1000000 > kSettleLimitMs;
            if (!condition() && !timedOut)
                return;
            if (timedOut)
                m_notes.append(QStringLiteral("a wait ran out; "));
            timer->deleteLater();
            then();
        });
        timer->start();
    }

    // Waits until no frame has been drawn for kQuietMs (pictures loaded, transitions over).
    void settle(std::function<void()> then)
    {
        const qint64 started = monotonicNs();
        waitFor([=, this] {
            const qint64 now = monotonicNs();
            return (now - started) / 1000000 >= kQuietMs
                   && (now - m_lastFrameNs.load()) / 1000000 >= kQuietMs;
        }, then);
    }

    // Frames and CPU over kRestMs with nobody touching anything; CPU given per 30 s.
    // BENCH_STOP_AFTER=<name> ends the session after that measurement (for a quick look).
    void rest(const QString &name, std::function<void()> then)
    {
        diagnose(name);
        const int frames = m_frames.load();
        const double cpu = cpuSeconds();
        QTimer::singleShot(kRestMs, this, [=, this] {
            m_result[name + QStringLiteral("_frames")] = m_frames.load() - frames;
            m_result[name + QStringLiteral("_cpu30")] = (cpuSeconds() - cpu) * 30000.0 / kRestMs;
            if (qEnvironmentVariable("BENCH_STOP_AFTER") == name)
                finish();
            else
                then();
        });
    }

    // BENCH_DIAG=1 names what still runs at the start of each measurement.
    void diagnose(const QString &name) const
    {
        if (!qEnvironmentVariableIsSet("BENCH_DIAG"))
            return;
        const QStringList running = velmora::testing::runningAnimations(m_target->window()->contentItem());
        std::fprintf(stderr, "[bench] %s: %s\n", qPrintable(name),
                     running.isEmpty() ? "nothing runs" : qPrintable(running.join(QStringLiteral("; "))));
    }

    // BENCH_SMAPS_DIR=<folder> keeps the memory map behind each RSS figure.
    double rss(const QString &name)
    {
        const QString folder = qEnvironmentVariable("BENCH_SMAPS_DIR");
        if (!folder.isEmpty()) {
            QFile map(QStringLiteral("/proc/self/smaps"));
            QFile copy(folder + QStringLiteral("/%1-%2.smaps").arg(name).arg(QCoreApplication::applicationPid()));
            if (map.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
                copy.write(map.readAll());
        }
        return rssMegabytes();
    }

    void nextTab(int index)
    {
        if (index >= m_target->tabCount()) {
            if (m_target->tabCount() > 0)
                m_target->showTab(0);
            settle([this] { adPage(); });
            return;
        }
        m_target->showTab(index);
        settle([=, this] { rest(QStringLiteral("rest_tab%1").arg(index), [=, this] { nextTab(index + 1); }); });
    }

    // At rest on an ad page with one picture, then on the first row's ad, whose gallery
    // of several pictures advances by itself every 3 s.
    void adPage()
    {
        const int singlePicture = qEnvironmentVariableIntValue("BENCH_AD_ID");
        restOnAd(singlePicture, QStringLiteral("rest_ad"), [this] {
            restOnAd(0, QStringLiteral("rest_ad_gallery"), [this] { finish(); });
        });
    }

    void restOnAd(int adId, const QString &name, std::function<void()> then)
    {
        if (!m_target->openAd(adId)) {
            then();
            return;
        }
        settle([=, this] {
            rest(name, [=, this] {
                m_target->closeAd();
                settle(then);
            });
        });
    }

    // Scrolls down at 240 px per 16 ms tick, waiting at the end for the next page, until
    // kTargetAds rows or the list ends; then back to the top the same way.
    void scroll(std::function<void()> then)
    {
        QQuickItem *list = m_target->list();
        if (!list) {
            m_notes.append(QStringLiteral("no list to scroll; "));
            then();
            return;
        }
        const int startCount = listCount();
        const double startCpu = cpuSeconds();
        const qint64 started = monotonicNs();
        auto *timer = new QTimer(this);
        timer->setInterval(16);
        auto lastCount = std::make_shared<int>(startCount);
        auto lastGrowth = std::make_shared<qint64>(started);
        auto down = std::make_shared<bool>(true);
        connect(timer, &QTimer::timeout, this, [=, this] {
            const qreal originY = list->property("originY").toReal();
            const qreal maxY = originY + list->property("contentHeight").toReal() - list->height();
            const qreal y = list->property("contentY").toReal();
            const int count = listCount();
            const qint64 now = monotonicNs();
            if (count > *lastCount) {
                *lastCount = count;
                *lastGrowth = now;
            }
            if (*down) {
                if (y < maxY - 1) {
                    list->setProperty("contentY", std::min(y + 240, maxY));
                    return;
                }
                const bool noMore = (now - *lastGrowth) / 1000000 > 8000;
                if (count < kTargetAds && !noMore)
                    return;
                const double pages = (count - startCount) / 15.0;
                m_result[QStringLiteral("scroll_pages")] = pages;
                m_result[QStringLiteral("scroll_cpu_per_page")] =
                    pages > 0 ? (cpuSeconds() - startCpu) / pages : -1.0;
                m_result[QStringLiteral("scroll_s")] = double(now - started) / 1e9;
                m_result[QStringLiteral("ads_loaded")] = count;
                *down = false;
                timer->stop();
                settle([=, this] {
                    m_result[QStringLiteral("rss_all_mb")] = rss(QStringLiteral("rss_all"));
                    timer->start();
                });
                return;
            }
            if (y > originY + 1) {
                list->setProperty("contentY", std::max(y - 240, originY));
                return;
            }
            timer->deleteLater();
            settle(then);
        });
        timer->start();
    }

    void finish()
    {
        m_result[QStringLiteral("notes")] = m_notes;
        const QByteArray line = "BENCH_RESULT "
                                + QJsonDocument(m_result).toJson(QJsonDocument::Compact) + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
        // BENCH_HOLD=1 leaves the program running for a look from outside.
        if (!qEnvironmentVariableIsSet("BENCH_HOLD"))
            QCoreApplication::exit(0);
    }

    Target *m_target;
    // BENCH_TRACE=1: the time of each of the first frames on stderr.
    const bool m_trace = qEnvironmentVariableIsSet("BENCH_TRACE");
    std::atomic<int> m_frames{0};
    std::atomic<qint64> m_lastFrameNs{0};
    std::atomic<qint64> m_firstContentNs{-1};
    std::atomic<bool> m_contentInSync{false};
    QJsonObject m_result;
    QString m_notes;
};

}  // namespace

QQuickItem *findItem(QQuickItem *root, const QString &objectName, bool visibleOnly)
{
    if (!root || (visibleOnly && !root->isVisible()))
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, objectName, visibleOnly))
            return found;
    }
    return nullptr;
}

void start(Target *target)
{
    auto *session = new Session(target);
    session->setParent(target->window());
    QTimer::singleShot(0, session, [session] { session->begin(); });
}

}  // namespace bench
