#include "bench_driver.h"

#include "support/item_lookup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QWheelEvent>

#include <atomic>
#include <cmath>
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

constexpr int kRestMs = 5000;
constexpr int kQuietMs = 1500;
constexpr int kSettleLimitMs = 20000;
constexpr int kTargetAds = 1000;
constexpr int kPageSize = 15;

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Counts the events the GUI thread delivers (by type: 1 a timer, 43 a queued call, 50 a socket
// notifier, 77 an update request, ...), by what receives them (its class, name and the names
// of its parents), while it lives.
class TimerCount : public QObject
{
public:
    explicit TimerCount(QCoreApplication *application) : m_application(application)
    {
        application->installEventFilter(this);
    }
    ~TimerCount() override { m_application->removeEventFilter(this); }

    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::ChildAdded && event->type() != QEvent::ChildRemoved) {
            QString who = QString::number(int(event->type())) + QLatin1Char(' ')
                          + QString::fromLatin1(receiver->metaObject()->className());
            for (QObject *o = receiver; o; o = o->parent()) {
                if (!o->objectName().isEmpty() || o != receiver)
                    who += QLatin1Char('/') + QString::fromLatin1(o->metaObject()->className())
                           + (o->objectName().isEmpty() ? QString() : QLatin1Char(':') + o->objectName());
                if (o != receiver && !o->objectName().isEmpty())
                    break;
            }
            ++m_counts[who];
        }
        return false;
    }

    QString text() const
    {
        QStringList parts;
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
            parts.append(QStringLiteral("%1 x%2").arg(it.key()).arg(it.value()));
        return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral("; "));
    }

private:
    QCoreApplication *m_application;
    QHash<QString, int> m_counts;
};

// One session, step after step:
//   1. start until the first screen is drawn with its picture (first content), then at rest;
//   2. the ads list with its first 15 rows at rest: RSS;
//   3. scrolling at a reader's pace, one wheel notch every BENCH_NOTCH_FRAMES frames (9: 150 ms
//      at 60 frames a second; with QSG_FIXED_ANIMATION_STEP set, as the script does, every frame
//      moves the animations by 1/60 s, so both programs draw the same frames whatever the
//      machine's load), measured from the arrival of one page to the arrival of the
//      BENCH_SCROLL_PAGES-th (6) after it: CPU per appended page;
//   4. on to the end of the list (1,005 ads) quickly, at rest: RSS;
//   5. with BENCH_REST=1: frames and CPU at rest on every tab and on two ad pages;
//   6. the page of ad BENCH_GALLERY_AD_ID, whose gallery advances every 3 s, for
//      BENCH_GALLERY_S (30) seconds: CPU and frames.
// BENCH_STOP_AFTER=<a measurement's name> ends the session after it.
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
        // BENCH_WINDOW=<width>x<height>: the window at that size (for screenshots).
        const QStringList size = qEnvironmentVariable("BENCH_WINDOW").split(QLatin1Char('x'));
        if (size.size() == 2) {
            for (QWindow *window : QGuiApplication::topLevelWindows()) {
                if (window->isVisible())
                    window->resize(size[0].toInt(), size[1].toInt());
            }
        }
        waitFor([this] { return m_firstContentNs.load() >= 0; }, [this] {
            const qint64 first = m_firstContentNs.load();
            m_result[QStringLiteral("first_content_s")] =
                first < 0 ? -1.0 : double(first - processStartNs()) / 1e9;
            m_result[QStringLiteral("cpu_to_first_content")] = cpuSeconds();
            settle([this] {
                m_result[QStringLiteral("cpu_start_at_rest")] = cpuSeconds();
                diagnose(QStringLiteral("first_screen"));
                shot(QStringLiteral("first_screen"));
                if (stopAfter(QStringLiteral("first_content")))
                    return;
                m_target->showList();
                waitFor([this] { overrideList(); return listCount() >= kPageSize; }, [this] {
                    // The script counts the connections the start took up to here.
                    std::fputs("BENCH_MARK listed\n", stdout);
                    std::fflush(stdout);
                    settle([this] {
                        m_result[QStringLiteral("rss_15_mb")] = rss(QStringLiteral("rss_15"));
                        shot(QStringLiteral("ads_tab"));
                        maybeRest(QStringLiteral("rest_tab0"), [this] {
                            readingScroll([this] {
                                toTheEnd([this] {
                                    m_result[QStringLiteral("rss_all_mb")] = rss(QStringLiteral("rss_all"));
                                    if (stopAfter(QStringLiteral("rss_all")))
                                        return;
                                    if (m_restChecks)
                                        nextTab(1);
                                    else
                                        gallery();
                                });
                            });
                        });
                    });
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

    // BENCH_LIST_CACHE_BUFFER=<px>: the list's look-ahead set to that, as soon as the list
    // is there (to weigh what a look-ahead costs and gives without a build of each).
    void overrideList()
    {
        bool ok = false;
        const int cacheBuffer = qEnvironmentVariableIntValue("BENCH_LIST_CACHE_BUFFER", &ok);
        QQuickItem *list = ok && !m_listOverridden ? m_target->list() : nullptr;
        if (!list)
            return;
        list->setProperty("cacheBuffer", cacheBuffer);
        m_listOverridden = true;
    }

    bool stopAfter(const QString &name)
    {
        if (qEnvironmentVariable("BENCH_STOP_AFTER") != name)
            return false;
        finish();
        return true;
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

    void maybeRest(const QString &name, std::function<void()> then)
    {
        if (m_restChecks)
            rest(name, then);
        else
            then();
    }

    // Frames and CPU over kRestMs (BENCH_REST_MS) with nobody touching anything; CPU given
    // per 30 s. With BENCH_DIAG the events delivered meanwhile are named on stderr.
    void rest(const QString &name, std::function<void()> then)
    {
        diagnose(name);
        const int restMs = envInt("BENCH_REST_MS", kRestMs);
        auto *wakeups = qEnvironmentVariableIsSet("BENCH_DIAG") ? new TimerCount(qApp) : nullptr;
        const int frames = m_frames.load();
        const double cpu = cpuSeconds();
        QTimer::singleShot(restMs, this, [=, this] {
            if (wakeups) {
                std::fprintf(stderr, "[bench] %.3f %s events: %s\n", double(monotonicNs() - processStartNs()) / 1e9,
                             qPrintable(name), qPrintable(wakeups->text()));
                delete wakeups;
            }
            m_result[name + QStringLiteral("_frames")] = m_frames.load() - frames;
            m_result[name + QStringLiteral("_cpu30")] = (cpuSeconds() - cpu) * 30000.0 / restMs;
            if (!stopAfter(name))
                then();
        });
    }

    // BENCH_DIAG=1 names what still runs at the start of each measurement.
    void diagnose(const QString &name) const
    {
        if (!qEnvironmentVariableIsSet("BENCH_DIAG"))
            return;
        const QStringList running = velmora::testing::runningAnimations(m_target->window()->contentItem());
        std::fprintf(stderr, "[bench] %.3f %s: %s\n", double(monotonicNs() - processStartNs()) / 1e9, qPrintable(name),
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
            settle([this] { adPageAtRest(); });
            return;
        }
        m_target->showTab(index);
        settle([=, this] {
            shot(QStringLiteral("tab%1").arg(index));
            rest(QStringLiteral("rest_tab%1").arg(index), [=, this] { nextTab(index + 1); });
        });
    }

    // At rest on the page of an ad with one picture (nothing should be drawn).
    void adPageAtRest()
    {
        const int singlePicture = envInt("BENCH_AD_ID", 1013);
        if (!m_target->openAd(singlePicture)) {
            gallery();
            return;
        }
        settle([this] {
            shot(QStringLiteral("ad_one_picture"));
            rest(QStringLiteral("rest_ad"), [this] {
                m_target->closeAd();
                settle([this] { gallery(); });
            });
        });
    }

    // The page of an ad whose gallery of several pictures advances by itself every 3 s:
    // once its pictures are in (the page quiet between two steps), CPU and frames over
    // BENCH_GALLERY_S seconds. "BENCH_MARK gallery" on stdout tells the script when the
    // measured stretch starts (it counts the picture requests after it).
    void gallery()
    {
        if (!m_target->openAd(envInt("BENCH_GALLERY_AD_ID", 1001))) {
            finish();
            return;
        }
        settle([this] {
            if (!qEnvironmentVariableIsEmpty("BENCH_SHOTS")) {
                galleryShots();
                return;
            }
            diagnose(QStringLiteral("gallery"));
            std::fputs("BENCH_MARK gallery\n", stdout);
            std::fflush(stdout);
            const int seconds = envInt("BENCH_GALLERY_S", 30);
            const int frames = m_frames.load();
            const double cpu = cpuSeconds();
            QTimer::singleShot(seconds * 1000, this, [=, this] {
                m_result[QStringLiteral("gallery_frames")] = m_frames.load() - frames;
                m_result[QStringLiteral("gallery_cpu30")] = (cpuSeconds() - cpu) * 30.0 / seconds;
                finish();
            });
        });
    }

    // BENCH_SHOTS=<folder>: the window as drawn at each step, as <folder>/<name>.png.
    void shot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("BENCH_SHOTS");
        if (!folder.isEmpty())
            m_target->window()->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Instead of the gallery's measurement: the page at rest, half-way through a step of the
    // gallery, and scrolled down to the owner's other ads beneath the bottom bar.
    void galleryShots()
    {
        shot(QStringLiteral("ad_gallery"));
        QQuickItem *pager = findItem(m_target->window()->contentItem(), QStringLiteral("adDetailGalleryPager"));
        if (!pager)
            pager = findItem(m_target->window()->contentItem(), QStringLiteral("adGalleryPager"));
        waitFor([pager] {
            auto *current = pager ? pager->property("currentItem").value<QQuickItem *>() : nullptr;
            return !current || std::abs(current->x() - pager->property("contentX").toReal()) > pager->width() * 0.3;
        }, [this, pager] {
            shot(QStringLiteral("ad_gallery_sliding"));
            QQuickItem *list = findItem(m_target->window()->contentItem(), QStringLiteral("adDetailList"));
            if (list)
                list->setProperty("contentY", list->property("originY").toReal() + 700);
            settle([this] {
                shot(QStringLiteral("ad_scrolled"));
                finish();
            });
        });
    }

    // One wheel notch down over the middle of the list, as a mouse wheel sends it.
    void wheelNotch(QQuickItem *list)
    {
        QQuickWindow *window = m_target->window();
        const QPointF position = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
        QWheelEvent event(position, window->mapToGlobal(position), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        event.setTimestamp(quint64((monotonicNs() - processStartNs()) / 1000000));
        QCoreApplication::sendEvent(window, &event);
    }

    // A reader's pace: a wheel notch every BENCH_NOTCH_FRAMES frames. CPU is counted from the
    // arrival of one page to the arrival of the BENCH_SCROLL_PAGES-th page after it, so both
    // ends stand at the same point of a page's cycle.
    void readingScroll(std::function<void()> then)
    {
        QQuickItem *list = m_target->list();
        if (!list) {
            m_notes.append(QStringLiteral("no list to scroll; "));
            then();
            return;
        }
        const int pages = envInt("BENCH_SCROLL_PAGES", 6);
        const int notchFrames = envInt("BENCH_NOTCH_FRAMES", 9);
        auto *timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(4);
        struct State {
            int notchFrame = -1000;
            qint64 notchNs = 0;
            int lastCount = 0;
            qint64 lastGrowthNs = 0;
            int startCount = -1;
            double startCpu = 0;
            qint64 startNs = 0;
            int startFrames = 0;
        };
        auto state = std::make_shared<State>();
        state->lastCount = listCount();
        state->lastGrowthNs = monotonicNs();
        connect(timer, &QTimer::timeout, this, [=, this] {
            const int count = listCount();
            const qint64 now = monotonicNs();
            if (count > state->lastCount) {
                state->lastCount = count;
                state->lastGrowthNs = now;
                if (state->startCount < 0) {
                    // Marks the measured stretch in the log (for QSG_RENDERER_DEBUG=render).
                    std::fputs("[bench] measured scrolling begins\n", stderr);
                    state->startCount = count;
                    state->startCpu = cpuSeconds();
                    state->startNs = now;
                    state->startFrames = m_frames.load();
                } else if ((count - state->startCount) / kPageSize >= pages) {
                    const double appended = double(count - state->startCount) / kPageSize;
                    std::fputs("[bench] measured scrolling ends\n", stderr);
                    m_result[QStringLiteral("scroll_pages")] = appended;
                    m_result[QStringLiteral("scroll_cpu_per_page")] = (cpuSeconds() - state->startCpu) / appended;
                    m_result[QStringLiteral("scroll_s_per_page")] = double(now - state->startNs) / 1e9 / appended;
                    m_result[QStringLiteral("scroll_fps")] =
                        (m_frames.load() - state->startFrames) / (double(now - state->startNs) / 1e9);
                    timer->deleteLater();
                    if (!stopAfter(QStringLiteral("scroll")))
                        then();
                    return;
                }
            }
            if ((now - state->lastGrowthNs) / 1000000 > kSettleLimitMs) {
                m_notes.append(QStringLiteral("the list stopped growing while scrolling; "));
                timer->deleteLater();
                then();
                return;
            }
            // Every notchFrames frames (or 150 ms when nothing is drawn, at an end).
            const int frames = m_frames.load();
            if (frames - state->notchFrame >= notchFrames || (now - state->notchNs) / 1000000 >= 150) {
                state->notchFrame = frames;
                state->notchNs = now;
                wheelNotch(list);
            }
        });
        timer->start();
    }

    // On to the end of the list (kTargetAds rows, or no more) at 240 px per 16 ms tick,
    // waiting at the end for each next page; then at rest.
    void toTheEnd(std::function<void()> then)
    {
        QQuickItem *list = m_target->list();
        if (!list) {
            then();
            return;
        }
        auto *timer = new QTimer(this);
        timer->setInterval(16);
        auto lastCount = std::make_shared<int>(listCount());
        auto lastGrowth = std::make_shared<qint64>(monotonicNs());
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
            if (y < maxY - 1) {
                list->setProperty("contentY", std::min(y + 240, maxY));
                return;
            }
            const bool noMore = (now - *lastGrowth) / 1000000 > 8000;
            if (count < kTargetAds && !noMore)
                return;
            m_result[QStringLiteral("ads_loaded")] = count;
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
    const bool m_restChecks = qEnvironmentVariableIsSet("BENCH_REST");
    bool m_listOverridden = false;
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
