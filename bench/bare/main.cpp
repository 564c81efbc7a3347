// The bare window of the benchmark: Qt Quick with the Material style, one list of the same
// ads rows, nothing else. The API base comes from VELMORA_API_HOST like the application's.
#include "bench_driver.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>

namespace {

class BareTarget : public bench::Target
{
public:
    explicit BareTarget(QQuickView *view) : m_view(view) {}
    QQuickWindow *window() const override { return m_view; }
    bool contentReady() const override { return m_view->status() == QQuickView::Ready; }
    void showList() override {}
    QQuickItem *list() const override
    {
        return bench::findItem(m_view->rootObject(), QStringLiteral("adsList"));
    }
    int tabCount() const override { return 0; }
    void showTab(int) override {}
    bool openAd(int) override { return false; }
    void closeAd() override {}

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
        {{QStringLiteral("apiBase"), qEnvironmentVariable("VELMORA_API_HOST") + "/api/v1/"}});
    BareTarget target(&view);
    if (qEnvironmentVariableIsSet("BENCH_T0_NS"))
        bench::start(&target);
    view.setSource(QUrl(QStringLiteral("qrc:/bare/Main.qml")));
    view.resize(480, 860);
    view.show();
    return application.exec();
}
