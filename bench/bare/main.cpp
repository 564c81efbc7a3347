// The bare window of the benchmark: Qt Quick with the Material style, the same first screen,
// ads rows and ad gallery, nothing else. The API base comes from VELMORA_API_HOST like the
// application's; the first screen's picture from BENCH_INTRO_IMAGE.
#include "bench_driver.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QUrl>

namespace {

class BareTarget : public bench::Target
{
public:
    explicit BareTarget(QQuickView *view) : m_view(view) {}
    QQuickWindow *window() const override { return m_view; }
    // The first screen is drawn with its picture, as the application's first content is.
    bool contentReady() const override
    {
        const QQuickItem *picture = bench::findItem(m_view->rootObject(), QStringLiteral("introImage"));
        return picture && picture->property("status").toInt() == 1;  // Image.Ready
    }
    void showList() override { QMetaObject::invokeMethod(m_view->rootObject(), "showList"); }
    QQuickItem *list() const override
    {
        return bench::findItem(m_view->rootObject(), QStringLiteral("adsList"));
    }
    int tabCount() const override { return 0; }
    void showTab(int) override {}
    bool openAd(int adId) override
    {
        return QMetaObject::invokeMethod(m_view->rootObject(), "openAd", Q_ARG(QVariant, adId));
    }
    void closeAd() override { QMetaObject::invokeMethod(m_view->rootObject(), "closeAd"); }

private:
    QQuickView *m_view;
};

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(Qt::white);
    view.setInitialProperties(
        {{QStringLiteral("apiBase"), qEnvironmentVariable("VELMORA_API_HOST") + "/api/v1/"},
         {QStringLiteral("introImage"), QUrl::fromLocalFile(qEnvironmentVariable("BENCH_INTRO_IMAGE")).toString()}});
    BareTarget target(&view);
    if (qEnvironmentVariableIsSet("BENCH_T0_NS"))
        bench::start(&target);
    view.setSource(QUrl(QStringLiteral("qrc:/bare/Main.qml")));
    view.resize(480, 860);
    view.show();
    return application.exec();
}
