/*
 * Runs the introduction in two asynchronous chains. initDataAndCheckUpdate reads the app's
 * version, shows it and passes it to a settings controller created on demand, whose answer may
 * lead to updateOffered; onIntroEnd stores a flag, picks the route from the login state and emits
 * introFinished. Both chains share m_shown: their callbacks test it before announcing anything,
 * and it turns false for good at dispose or when the introduction ends. m_updateCheckStarted and
 * m_ending are set once and not cleared, so each chain starts at most once.
 */
#include "onboarding_controller.h"

#include "core/navigation/app_session.h"

#include <QLoggingCategory>
#include <QVariantMap>

#include <algorithm>

// Debug and info lines are off unless QT_LOGGING_RULES turns them on; warnings are shown.
namespace {
Q_LOGGING_CATEGORY(lcOnboarding, "velmora.onboarding", QtWarningMsg)
}  // namespace

namespace velmora::onboarding {

const QString OnBoardingController::kSeenKey = QStringLiteral("onboarding_seen");
const QString OnBoardingController::kImageFolder = QStringLiteral("qrc:/assets/images/robots/");
const QString OnBoardingController::kFallbackVersionText = QStringLiteral("نسخه ۱.۰.۰");

namespace {

struct IntroPage {
    const char *imageFile;
    const char *title;
    const char *body;
};

// The texts carry the zero-width non-joiner (U+200C) where Persian writing puts it.
const IntroPage kPages[] = {
    {"1.webp", "ولمورا چیه؟",
     "یه اپلیکیشن پیشرفته و هوشمند با کاربری ساده و آسان برای دیدن و ثبت آگهی. از خرید و فروش "
     "گرفته تا خدمات و هرچی که تو شهر می‌چرخه."},
    {"2.webp", "آگهی بذار، سریع و بی‌دردسر",
     "چند تا عکس، یه عنوان، یه توضیح کوتاه… تموم. آگهی‌ات رو بساز و منتشر کن تا بقیه ببینن."},
    {"3.webp", "آگهی‌ها رو راحت پیدا کن",
     "دسته‌بندی‌ها، جستجو، و مرور آگهی‌ها طوریه که لازم نیست برای هر چیز ساده، نصف روز زمان "
     "بذاری."},
    {"4.webp", "کاربرها رو فالو کن",
     "فروشنده‌ها یا کاربرهای مورد علاقه‌ات رو فالو کن و آگهی‌های جدیدشون رو راحت‌تر دنبال کن."},
    {"5.webp", "رایگان، ساده، کاربردی",
     "برای شروع لازم نیست وارد پیچیدگی بشی. ولمورا قراره کارتو راه بندازه، نه اینکه دردسر جدید "
     "بسازه برات."},
};

// The platform text onboarding asks the service with, and the version it assumes when the
// platform cannot say.
const QString kUpdatePlatform = QStringLiteral("web");
// The same version as in kFallbackVersionText, so the screen and the update request agree; change
// both together.
const QString kFallbackVersion = QStringLiteral("1.0.0");

}  // namespace

OnBoardingController::OnBoardingController(QObject *parent) : QObject(parent) {}

OnBoardingController::~OnBoardingController()
{
    // May follow an earlier dispose(): the settings controller returns at once when it is already
    // inactive.
    if (m_settings)
        m_settings->dispose();
}

QVariantList OnBoardingController::pages() const
{
    QVariantList list;
    for (const IntroPage &page : kPages) {
        const QString file = QString::fromUtf8(page.imageFile);
        list.append(QVariantMap{{QStringLiteral("imageFile"), file},
                                {QStringLiteral("image"), kImageFolder + file},
                                {QStringLiteral("title"), QString::fromUtf8(page.title)},
                                {QStringLiteral("body"), QString::fromUtf8(page.body)}});
    }
    return list;
}

AuthController *OnBoardingController::authController() const
{
    // m_auth is a weak pointer, so if the controller that was set is destroyed, the session's own
    // is used again.
    return m_auth ? m_auth.data() : navigation::AppSession::instance()->authController();
}

void OnBoardingController::setAuthController(AuthController *controller)
{
    if (m_auth == controller)
        return;
    m_auth = controller;
    emit authControllerChanged();
}

int OnBoardingController::imageWidthFor(qreal screenWidth, qreal screenHeight)
{
    // A 360 x 640 screen gives 252, raised to 260; 360 x 800 gives 280.8, cut to 280; 500 x 800
    // gives 390, lowered to 340. A height of exactly 700 takes the larger factor.
    const qreal factor = screenHeight < 700 ? 0.70 : 0.78;
    return int(std::clamp(screenWidth * factor, 260.0, 340.0));
}

int OnBoardingController::buildNumberFrom(const QString &text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    // " 42 " gives 42; "1.2" and an empty text give 0.
    return ok ? number : 0;
}

void OnBoardingController::initDataAndCheckUpdate()
{
    if (m_updateCheckStarted)
        return;
    m_updateCheckStarted = true;
    emit changed();

    m_appInfo.getInfo(this, [this](const platform::PlatformResult<platform::AppInfo> &result) {
        if (result.ok) {
            if (!m_shown)
                return;
            m_versionText = QStringLiteral("نسخه ") + result.value.version;
            emit changed();
            checkForUpdate(result.value);
            return;
        }
        // When the screen is gone the text stays as it is, and checkForUpdate returns on the same
        // flag.
        if (m_shown) {
            m_versionText = kFallbackVersionText;
            emit changed();
        }
        checkForUpdate(std::nullopt);
    });
}

void OnBoardingController::checkForUpdate(const std::optional<platform::AppInfo> &info)
{
    if (!m_shown)
        return;
    if (!m_settings) {
        // Created at the first check, so settingsController is null until then; the signal lets
        // QML bindings pick it up. As a child it is deleted with this object.
        m_settings = new settings::SettingsController(this);
        emit changed();
    }
    const int build = buildNumberFrom(info ? info->buildNumber : QStringLiteral("0"));
    const QString version = info ? info->version : kFallbackVersion;
    m_settings->loadInformation(
        build, kUpdatePlatform, version, false, std::nullopt, this,
        [this](const settings::SettingsController::Information &) {
            // The passed information is not needed, because hasUpdate() reads the same kept
            // answer. After a failed first load there is none, so hasUpdate() is false and no
            // offer is made.
            if (m_shown && m_settings && m_settings->hasUpdate())
                emit updateOffered(m_settings->isForceUpdate());
        });
}

void OnBoardingController::onIntroEnd()
{
    if (m_ending || !m_shown)
        return;
    m_ending = true;
    m_preferences.setBool(kSeenKey, true, this, [this](const platform::PlatformStatus &status) {
        // Nothing reads the flag, so a failed write must not keep the user here.
        if (!status.ok)
            qCDebug(lcOnboarding).noquote() << "[OnBoarding] storing onboarding_seen failed:" << status.errorCode;
        if (!m_shown)
            return;
        // Read after the write has ended, so a login or logout during it still counts. No
        // controller at all leads to "/login".
        const AuthController *auth = authController();
        const QString route = auth && auth->isLoggedIn() ? QStringLiteral("/main")
                                                         : QStringLiteral("/login");
        // The replaced screen is no longer shown: later answers change nothing.
        m_shown = false;
        emit introFinished(route);
    });
}

void OnBoardingController::dispose()
{
    // Must be cleared here as well: a disposed settings controller still runs the load callback
    // when a late answer comes, and this flag is what stops that callback.
    m_shown = false;
    if (m_settings)
        m_settings->dispose();
}

}  // namespace velmora::onboarding
