// Stands in for the application library when velmora runs under the benchmark: the engine
// loads this library (VELMORA_APP_LIBRARY), which loads the real one (BENCH_APP_LIBRARY) at
// the same moment, hands the entry point over to it unchanged, and then measures the session.
#include "bench_driver.h"

#include "engine/engine_handle.h"

#include <QLibrary>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>

#include <cstdio>

namespace {

velmora::engine::AppEntryPoint realEntry = nullptr;

// Loaded while the engine loads this library, so start-up keeps its order.
[[gnu::constructor]] void loadRealApplication()
{
    static QLibrary library;
    library.setFileName(qEnvironmentVariable("BENCH_APP_LIBRARY"));
    if (!library.load()) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(library.errorString()));
        return;
    }
    realEntry = reinterpret_cast<velmora::engine::AppEntryPoint>(
        library.resolve(velmora::engine::kAppEntrySymbol));
}

class AppTarget : public bench::Target
{
public:
    explicit AppTarget(QQuickView *view) : m_view(view) {}

    QQuickWindow *window() const override { return m_view; }
    // The first screen is drawn with its picture (the onboarding art), as the bare window's is.
    bool contentReady() const override
    {
        if (m_view->status() != QQuickView::Ready || !m_view->rootObject())
            return false;
        const QQuickItem *picture = bench::findItem(m_view->rootObject(), QStringLiteral("introImage"));
        return picture && picture->property("status").toInt() == 1;  // Image.Ready
    }
    void showList() override { evaluate(QStringLiteral("Navigator.resetToNamed('/main')")); }
    QQuickItem *list() const override
    {
        return bench::findItem(m_view->rootObject(), QStringLiteral("adsList"));
    }
    int tabCount() const override { return shell() ? 5 : 0; }
    void showTab(int index) override
    {
        if (QQuickItem *nav = shell())
            QMetaObject::invokeMethod(nav, "handleTabTap", Q_ARG(QVariant, index));
    }
    bool openAd(int adId) override
    {
        evaluate(QStringLiteral("Navigator.push('AdDetailPage', { adId: %1 })").arg(adId));
        return true;
    }
    void closeAd() override { evaluate(QStringLiteral("Navigator.pop()")); }

private:
    QQuickItem *shell() const
    {
        return bench::findItem(m_view->rootObject(), QStringLiteral("mainNavigation"));
    }
    void evaluate(const QString &script)
    {
        QObject *root = m_view->rootObject();
        QQmlExpression expression(qmlContext(root), root, script);
        expression.evaluate();
        if (expression.hasError())
            std::fprintf(stderr, "bench: %s\n", qPrintable(expression.error().toString()));
    }

    QQuickView *m_view;
};

}  // namespace

extern "C" Q_DECL_EXPORT int VelmoraAppMain(velmora::engine::EngineHandle *engine)
{
    if (!realEntry)
        return 1;
    // The driver connects before the application runs, so no frame goes uncounted.
    static AppTarget target(engine->quickView());
    bench::start(&target);
    return realEntry(engine);
}
