// The follows records read tolerant JSON: defaults, fallbacks and the display rules of the
// ad card and the profile card.
#include "core/services/api_service.h"
#include "modules/follows/models/ad_card_model.h"
#include "modules/follows/models/follow_profile_model.h"
#include "modules/follows/models/follow_user_item.h"
#include "modules/follows/models/pagination_model.h"
#include "modules/follows/utils/follows_format.h"

#include <QTest>

using namespace velmora;
using namespace velmora::follows;
using Json = nlohmann::ordered_json;

namespace {

// Malformed text makes nlohmann's parse throw, so a typo in a fixture stops the test instead of
// giving an empty value.
Json parse(const char *text)
{
    return Json::parse(text);
}

// Stands for an empty optional in the data tables, whose columns hold a plain QString. It keeps
// "no value" distinct from an empty text, so a row can demand one or the other.
const QString kNone = QStringLiteral("<none>");

QString orNone(const std::optional<QString> &value)
{
    return value.value_or(kNone);
}

}  // namespace

// A slot with a _data partner runs once per row of that table. QFETCH and QTEST find columns by
// name and need the exact column type, which is why numbers are wrapped in qint64(...) and JSON in
// QByteArray, while a bare string literal is stored as a QString.
class TestFollowsModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows separate three cases for a field: missing gives its default, readable in another
    // form is converted, and present but unreadable gives a fallback that may differ from the
    // default.
    void adCard_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("image");
        QTest::addColumn<qint64>("status");
        QTest::addColumn<qint64>("verified");
        QTest::addColumn<QString>("owner");

        // A missing status and a missing verified both read as 2. In statusPill_data the pair 2, 2
        // is the draft pill, so an ad without these fields shows as a draft.
        QTest::newRow("empty object: defaults") << QByteArray("{}") << qint64(0) << "" << kNone
                                                << qint64(2) << qint64(2) << kNone;
        // Numbers sent as text are accepted, with spaces around them ignored: " 42 " gives 42.
        QTest::newRow("numbers as texts") << QByteArray(R"({"id":" 42 ","status":"1","verified":"0"})")
                                          << qint64(42) << "" << kNone << qint64(1) << qint64(0) << kNone;
        // Present but unreadable is not the same as missing: "active" and the boolean true give 0,
        // not the default 2.
        QTest::newRow("unparsable status and id") << QByteArray(R"({"id":"x","status":"active","verified":true})")
                                                  << qint64(0) << "" << kNone << qint64(0) << qint64(0) << kNone;
        QTest::newRow("title stands in for name") << QByteArray(R"({"title":"دوچرخه"})") << qint64(0)
                                                  << "دوچرخه" << kNone << qint64(2) << qint64(2) << kNone;
        QTest::newRow("name wins over title") << QByteArray(R"({"name":"الف","title":"ب"})") << qint64(0)
                                              << "الف" << kNone << qint64(2) << qint64(2) << kNone;
        QTest::newRow("blank picture is none") << QByteArray(R"({"imageUrl":"   "})") << qint64(0) << ""
                                               << kNone << qint64(2) << qint64(2) << kNone;
        QTest::newRow("picture kept untrimmed") << QByteArray(R"({"imageUrl":"http:\/\/a/b.png"})") << qint64(0)
                                                << "" << "http://a/b.png" << qint64(2) << qint64(2) << kNone;
        QTest::newRow("owner_name first") << QByteArray(R"({"owner_name":"سارا","user":{"name":"رضا"}})")
                                          << qint64(0) << "" << kNone << qint64(2) << qint64(2) << "سارا";
        // An empty owner_name counts as absent, so the lookup goes on to user.name instead of
        // showing an empty owner.
        QTest::newRow("empty owner_name: the user's name")
            << QByteArray(R"({"owner_name":"","user":{"name":"رضا"}})") << qint64(0) << "" << kNone << qint64(2)
            << qint64(2) << "رضا";
        // nlohmann parses 7.0 as a floating-point value, not an integer, so the id reader has to
        // accept that kind too.
        QTest::newRow("fraction id without fraction part") << QByteArray(R"({"id":7.0})") << qint64(7) << ""
                                                            << kNone << qint64(2) << qint64(2) << kNone;
    }

    void adCard()
    {
        QFETCH(QByteArray, json);
        const AdCardModel ad = AdCardModel::fromJson(Json::parse(json.toStdString()));
        QTEST(ad.id, "id");
        QTEST(ad.name, "name");
        QTEST(orNone(ad.imageUrl), "image");
        QTEST(ad.status, "status");
        QTEST(ad.verified, "verified");
        QTEST(orNone(ad.ownerName), "owner");
    }

    // The limits of the tolerant reading: an unreadable status falls back to a number, but a wrong
    // kind in one of these fields has to raise an error.
    void adCardWrongKinds_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("price not a list") << QByteArray(R"({"price":"100"})");
        QTest::newRow("user not an object") << QByteArray(R"({"user":"x"})");
        QTest::newRow("picture not a text") << QByteArray(R"({"imageUrl":5})");
    }

    void adCardWrongKinds()
    {
        QFETCH(QByteArray, json);
        try {
            AdCardModel::fromJson(Json::parse(json.toStdString()));
            // Reached only when fromJson returns normally. The handler below takes ApiException
            // alone, so a model that let another exception type through would fail the row as
            // well.
            QFAIL("read without failing");
        } catch (const ApiException &error) {
            // The kind is checked as well as the type, because an ApiException of another kind
            // would not report a wrongly typed field.
            QCOMPARE(error.kind(), ApiException::Kind::Type);
        }
    }

    // Covers the texts derived from the model for display, where placeholders replace whatever is
    // blank or missing.
    void cardTexts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<QString>("owner");

        // Without any price, extractPrices still gives a list of one entry, the placeholder, so
        // the expected list is never empty here.
        QTest::newRow("no name or title") << QByteArray(R"({"name":"  "})") << "بدون عنوان"
                                          << QStringList{"نامشخص"} << "کاربر";
        // The empty line is dropped without adding a placeholder, because one real price remains.
        // Its digits are turned into Persian ones: "1500" becomes "۱۵۰۰".
        QTest::newRow("price and an empty line") << QByteArray(R"({"name":" گوشی ","price":["1500",""]})")
                                                 << "گوشی" << QStringList{"۱۵۰۰"} << "کاربر";
        QTest::newRow("blank prices only") << QByteArray(R"({"price":["  ",""]})") << "بدون عنوان"
                                           << QStringList{"نامشخص"} << "کاربر";
        // Each line is trimmed and only its digits change. The comma, the words and the order of
        // the lines stay as they were sent.
        QTest::newRow("two price lines in order") << QByteArray(R"({"price":[" 2,000 تومان","رهن 5"]})")
                                                  << "بدون عنوان" << QStringList{"۲,۰۰۰ تومان", "رهن ۵"}
                                                  << "کاربر";
        QTest::newRow("owner trimmed") << QByteArray(R"({"owner_name":"  نگار "})") << "بدون عنوان"
                                       << QStringList{"نامشخص"} << "نگار";
    }

    void cardTexts()
    {
        QFETCH(QByteArray, json);
        const AdCardModel ad = AdCardModel::fromJson(Json::parse(json.toStdString()));
        QTEST(ad.displayTitle(), "title");
        QTEST(ad.extractPrices(), "prices");
        QTEST(ad.displayOwner(), "owner");
    }

    // The label and colour come from the pair of numbers together, so a change to the order of the
    // checks in statusMeta shows up here.
    void statusPill_data()
    {
        QTest::addColumn<qint64>("status");
        QTest::addColumn<qint64>("verified");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("color");

        // The pair 0, 0 meets both conditions, and status 0 must be decided first. With status 1
        // the same verified value gives the rejected pill, as the next row shows.
        QTest::newRow("suspended beats rejected") << qint64(0) << qint64(0) << "تعلیق شده" << "#D32F2F";
        QTest::newRow("rejected") << qint64(1) << qint64(0) << "رد شده" << "#C62828";
        QTest::newRow("draft") << qint64(2) << qint64(2) << "پیش‌نویس" << "#616161";
        QTest::newRow("waiting for review") << qint64(1) << qint64(2) << "در انتظار تأیید" << "#EF6C00";
        QTest::newRow("active") << qint64(1) << qint64(1) << "فعال" << "#2E7D32";
        // Status 3 gets the neutral fallback even though verified is 1, so verified alone is not
        // enough to show an ad as active.
        QTest::newRow("unknown pair") << qint64(3) << qint64(1) << "نامشخص" << "#9E9E9E";
    }

    void statusPill()
    {
        QFETCH(qint64, status);
        QFETCH(qint64, verified);
        const auto meta = AdCardModel::statusMeta(status, verified);
        QTEST(meta.label, "label");
        QTEST(meta.color, "color");
    }

    void followUser_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("handle");
        QTest::addColumn<QString>("avatar");

        // Both fallbacks are built from the id: 42 gives the name "کاربر 42" and the handle
        // "@user42". The digits stay Latin here, unlike those in the ad prices.
        QTest::newRow("no name, no user name") << QByteArray(R"({"id":42})") << "کاربر 42" << "@user42" << kNone;
        QTest::newRow("user name gets @") << QByteArray(R"({"id":1,"name":" سارا ","username":" sara "})")
                                          << "سارا" << "@sara" << kNone;
        // slug is used when username is absent, and an @ already there is not doubled.
        QTest::newRow("user name with @ kept") << QByteArray(R"({"id":1,"slug":"@reza"})") << "کاربر 1"
                                               << "@reza" << kNone;
        QTest::newRow("user_name last") << QByteArray(R"({"id":"3","user_name":"ali"})") << "کاربر 3" << "@ali"
                                        << kNone;
        // The avatar may be an object, in which case its url is taken and trimmed.
        QTest::newRow("avatar object url") << QByteArray(R"({"id":2,"avatar":{"url":" http:\/\/a/x.png "}})")
                                           << "کاربر 2" << "@user2" << "http://a/x.png";
        QTest::newRow("avatar_url text") << QByteArray(R"({"id":2,"avatar_url":"http:\/\/a/y.png"})") << "کاربر 2"
                                         << "@user2" << "http://a/y.png";
        // The avatar field that is present decides, even when its value cannot be used: 12 gives
        // no picture, and the valid image beside it is not tried.
        QTest::newRow("avatar of another kind") << QByteArray(R"({"id":2,"avatar":12,"image":"http:\/\/a/z"})")
                                                << "کاربر 2" << "@user2" << kNone;
        QTest::newRow("blank avatar") << QByteArray(R"({"id":2,"image":"  "})") << "کاربر 2" << "@user2" << kNone;
    }

    void followUser()
    {
        QFETCH(QByteArray, json);
        const FollowUserItem user = FollowUserItem::fromJson(Json::parse(json.toStdString()));
        QTEST(user.name, "name");
        QTEST(user.usernameOrFallback(), "handle");
        QTEST(orNone(user.avatar), "avatar");
    }

    // The exact text is compared, so the order of the keys counts too. The missing user name and
    // avatar must be left out, not written as null or as their fallbacks.
    void followUserToJsonKeepsOnlyPresentFields()
    {
        const FollowUserItem user = FollowUserItem::fromJson(parse(R"({"id":5,"name":"الف"})"));
        QCOMPARE(QString::fromStdString(user.toJson().dump()), QStringLiteral(R"({"id":5,"name":"الف"})"));
    }

    void profile_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("posts");
        QTest::addColumn<qint64>("followers");
        QTest::addColumn<bool>("isFollowing");
        QTest::addColumn<QString>("avatar");

        // ads serves as the post count when neither posts nor items is there.
        QTest::newRow("only ads counted") << QByteArray(R"({"counts":{"ads":7}})") << qint64(7) << qint64(0)
                                          << false << kNone;
        // The model's own order of keys decides, not the order in the JSON: items comes first in
        // the text, yet posts wins and "9" is read as 9.
        QTest::newRow("posts before items") << QByteArray(R"({"counts":{"items":3,"posts":"9","followers":"12"}})")
                                            << qint64(9) << qint64(12) << false << kNone;
        // Only the JSON value true means following. The number 1 is not converted, although counts
        // are read from texts.
        QTest::newRow("is_following 1 is not true") << QByteArray(R"({"is_following":1})") << qint64(0)
                                                     << qint64(0) << false << kNone;
        QTest::newRow("is_following true") << QByteArray(R"({"is_following":true})") << qint64(0) << qint64(0)
                                           << true << kNone;
        // A blank avatar ends the search with no picture, so the usable avatarUrl next to it is
        // ignored.
        QTest::newRow("blank avatar decides") << QByteArray(R"({"user":{"avatar":" ","avatarUrl":"http:\/\/a/b"}})")
                                              << qint64(0) << qint64(0) << false << kNone;
        QTest::newRow("avatar object path") << QByteArray(R"({"user":{"image":{"path":" http:\/\/a/p "}}})")
                                            << qint64(0) << qint64(0) << false << "http://a/p";
        // Here a number is turned into text, so 5 becomes "5". The follow list gives no picture
        // for a numeric avatar, and the ad card raises an error for a numeric imageUrl.
        QTest::newRow("avatar number in text form") << QByteArray(R"({"user":{"imageUrl":5}})") << qint64(0)
                                                    << qint64(0) << false << "5";
    }

    void profile()
    {
        QFETCH(QByteArray, json);
        const FollowProfileModel model = FollowProfileModel::fromJson(Json::parse(json.toStdString()));
        QTEST(model.postsCount, "posts");
        QTEST(model.followers, "followers");
        QTEST(model.isFollowing, "isFollowing");
        QTEST(orNone(model.avatarUrl), "avatar");
    }

    // Leaving out user or counts is fine, as the rows above show, but a list or a text in their
    // place must raise an error.
    void profileRefusesWrongKinds()
    {
        QVERIFY_THROWS_EXCEPTION(ApiException, FollowProfileModel::fromJson(parse(R"({"user":[1]})")));
        QVERIFY_THROWS_EXCEPTION(ApiException, FollowProfileModel::fromJson(parse(R"({"counts":"3"})")));
    }

    void pagination_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<QList<qint64>>("expected");  // total, per page, current, last

        QTest::newRow("ad lists: defaults") << QByteArray("{}") << false << QList<qint64>{0, 0, 1, 1};
        // The two readers differ in the default page size, 12 here against 0 for the ad lists.
        // Both give current and last page 1 for an empty object.
        QTest::newRow("user lists: defaults") << QByteArray("{}") << true << QList<qint64>{0, 12, 1, 1};
        QTest::newRow("texts and junk") << QByteArray(R"({"total":"57","per_page":"x","current_page":2,"last_page":"3"})")
                                        << false << QList<qint64>{57, 0, 2, 3};
    }

    void pagination()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, alt);
        const Json parsed = Json::parse(json.toStdString());
        const PaginationModel p = alt ? PaginationModel::fromAltJson(parsed) : PaginationModel::fromJson(parsed);
        // The extra parentheses keep the commas of the braced list from being taken as separators
        // between the macro's arguments.
        QTEST((QList<qint64>{p.total, p.perPage, p.currentPage, p.lastPage}), "expected");
    }

    void formatCount_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1.0K";
        QTest::newRow("1500") << qint64(1500) << "1.5K";
        // One decimal is kept: 12345 / 1000 = 12.345, shown as 12.3K.
        QTest::newRow("12345") << qint64(12345) << "12.3K";
        // The unit is chosen before rounding. 999999 is still below a million, so it stays in
        // thousands, and 999.999 rounds up to 1000.0K.
        QTest::newRow("999999") << qint64(999999) << "1000.0K";
        QTest::newRow("1000000") << qint64(1000000) << "1.0M";
        QTest::newRow("2000000") << qint64(2000000) << "2.0M";
    }

    void formatCount()
    {
        QFETCH(qint64, n);
        // The namespace is needed because inside this class the plain name formatCount finds the
        // test slot, which takes no argument.
        QTEST(follows::formatCount(n), "shown");
    }

    // The scheme decides: http and https load, while local files, bundled resources, inline data
    // and blank texts do not.
    void onlyWebPicturesLoad_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loads");
        QTest::newRow("https") << "https://cdn.example/a.png" << true;
        QTest::newRow("http") << "http://127.0.0.1:8080/img/a.png" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("qrc") << "qrc:/x.png" << false;
        QTest::newRow("data") << "data:image/png;base64,AAAA" << false;
        QTest::newRow("blank") << "   " << false;
    }

    void onlyWebPicturesLoad()
    {
        QFETCH(QString, url);
        QTEST(isLoadableImageUrl(url), "loads");
    }
};

// Runs without an application object, which is enough because these tests call plain functions and
// need no event loop. The .moc include after it is required since the Q_OBJECT class is defined in
// a .cpp.
QTEST_APPLESS_MAIN(TestFollowsModels)
#include "tst_follows_models.moc"
