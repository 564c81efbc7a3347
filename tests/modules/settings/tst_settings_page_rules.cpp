// The rules behind the settings page and its list: which addresses an entry may open, the
// entries the settings information switches, renames and points elsewhere, the counters, the
// public page address and what the share-app entry sends.
// (JSON texts in raw strings write "/" as "\/": the moc misreads "//" inside raw strings.)
#include "modules/settings/controllers/settings_list_rules.h"

#include <QTest>

using nlohmann::ordered_json;
namespace rules = velmora::settings::listrules;

namespace {

std::optional<ordered_json> parse(const char *text)
{
    return ordered_json::parse(text);
}

// Walks the list from the front and returns the first entry whose key matches, so a duplicate key
// further down would go unnoticed here. No match gives an empty map, which entryDetails() treats
// as a failure.
QVariantMap entryWithKey(const QVariantList &entries, const QString &key)
{
    for (const QVariant &entry : entries) {
        if (entry.toMap().value(QStringLiteral("key")).toString() == key)
            return entry.toMap();
    }
    return {};
}

// Keeps list order and duplicates, so comparing the result with an expected list pins the position
// of each entry as well as its presence. An entry without a key would show up as an empty string.
QStringList keys(const QVariantList &entries)
{
    QStringList out;
    for (const QVariant &entry : entries)
        out << entry.toMap().value(QStringLiteral("key")).toString();
    return out;
}

}  // namespace

// Qt Test pairs each test slot with the slot of the same name plus _data and runs it once per row,
// so renaming one of a pair means renaming the other. The class has no members: every run builds
// its input from its own row, and rows can be added or reordered freely.
class TestSettingsPageRules : public QObject {
    Q_OBJECT

private slots:
    // Each entry opens only with the scheme its purpose needs.
    void linkRule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("opens");
        QTest::newRow("web https") << "https://velmora.ir/about" << "web" << true;
        // The blanks around the address must be ignored before the scheme is read, otherwise this
        // row would fail like the one without a scheme.
        QTest::newRow("web http, blanks around") << "  http://velmora.ir  " << "web" << true;
        QTest::newRow("web capital scheme") << "HTTPS://velmora.ir" << "web" << true;
        QTest::newRow("web without scheme") << "velmora.ir/about" << "web" << false;
        // Three slashes leave the host empty and make "about" part of the path, so the right
        // scheme alone does not make a web link openable.
        QTest::newRow("web without host") << "https:///about" << "web" << false;
        QTest::newRow("web javascript") << "javascript:alert(1)" << "web" << false;
        QTest::newRow("web file") << "file:///etc/passwd" << "web" << false;
        QTest::newRow("web given mailto") << "mailto:support@velmora.ir" << "web" << false;
        QTest::newRow("web given tel") << "tel:+982191000000" << "web" << false;
        QTest::newRow("web empty") << "" << "web" << false;
        QTest::newRow("mailto") << "mailto:support@velmora.ir?subject=%D9%BE" << "mailto" << true;
        QTest::newRow("mailto bare address") << "support@velmora.ir" << "mailto" << false;
        QTest::newRow("mailto given https") << "https://velmora.ir" << "mailto" << false;
        // A scheme with nothing after it is refused; "tel:" below follows the same rule.
        QTest::newRow("mailto empty recipient") << "mailto:" << "mailto" << false;
        QTest::newRow("tel") << "tel:+982191000000" << "tel" << true;
        QTest::newRow("tel without scheme") << "+982191000000" << "tel" << false;
        QTest::newRow("tel given sms") << "sms:+982191000000" << "tel" << false;
        QTest::newRow("tel given https") << "https://velmora.ir" << "tel" << false;
        QTest::newRow("tel empty number") << "tel:" << "tel" << false;
        // Read tolerantly: blanks and letters a strict reading refuses do not stop a link.
        QTest::newRow("tel with blanks") << "tel:+98 21 9100 0000" << "tel" << true;
        QTest::newRow("mailto subject of two words") << "mailto:support@velmora.ir?subject=پشتیبانی سایت"
                                                     << "mailto" << true;
        QTest::newRow("web with a blank") << "https://velmora.ir/about us" << "web" << true;
        QTest::newRow("web given tel with blanks") << "tel:+98 21 9100" << "web" << false;
        // Tolerance for blanks does not loosen the scheme check: the address is still read as
        // javascript and refused for a web entry.
        QTest::newRow("web javascript with blanks") << "javascript: alert(1)" << "web" << false;
    }

    // The kind travels through the table as text and is turned into the rule's own type here. The
    // QVERIFY has to come before the dereference, because an unknown kind name gives an empty
    // result and the slot must stop there.
    void linkRule()
    {
        QFETCH(QString, address);
        QFETCH(QString, kind);
        QFETCH(bool, opens);
        const auto linkKind = rules::linkKindFromName(kind);
        QVERIFY(linkKind);
        QCOMPARE(rules::isOpenableFor(address, *linkKind), opens);
    }

    // Unlike linkRule(), no entry kind is passed in: the mark depends on the address alone. The
    // rows expect https, mailto and tel to count, whatever the case of the scheme and with blanks
    // in front, while ftp and a bare phone number do not.
    void externalMark_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("external");
        QTest::newRow("https") << "https://a.ir" << true;
        QTest::newRow("capital MAILTO") << " MAILTO:x@a.ir" << true;
        QTest::newRow("tel") << "tel:123" << true;
        QTest::newRow("no scheme") << "+98 21 9100" << false;
        QTest::newRow("ftp") << "ftp://a.ir" << false;
        QTest::newRow("blank") << "   " << false;
    }

    void externalMark()
    {
        QFETCH(QString, address);
        QFETCH(bool, external);
        QCOMPARE(rules::isExternalActionUrl(address), external);
    }

    // The columns are QVariant rather than QString so that a row can tell "no value" (an invalid
    // QVariant) from an empty or blank text.
    void joinSubtitle_data()
    {
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");
        QTest::addColumn<QVariant>("joined");
        QTest::newRow("both none") << QVariant() << QVariant() << QVariant();
        // Blank parts count as missing: " " and "" together give no subtitle at all, not an empty
        // one or a lone line break.
        QTest::newRow("both blank") << QVariant(" ") << QVariant("") << QVariant();
        QTest::newRow("first only") << QVariant(" a ") << QVariant() << QVariant("a");
        QTest::newRow("second only") << QVariant() << QVariant("b ") << QVariant("b");
        QTest::newRow("both") << QVariant("a") << QVariant(" b") << QVariant("a\nb");
    }

    void joinSubtitle()
    {
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);
        QFETCH(QVariant, joined);
        // Maps an invalid QVariant to nullopt and any valid one to its text, so QVariant("") still
        // reaches the rule as an empty string instead of being dropped here.
        auto opt = [](const QVariant &v) { return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt; };
        const auto result = rules::joinSubtitle(opt(first), opt(second));
        // Presence is compared first. If it differs, QCOMPARE leaves the slot, so the text is only
        // read from a result that exists and was expected.
        QCOMPARE(result.has_value(), joined.isValid());
        if (result)
            QCOMPARE(*result, joined.toString());
    }

    // The user name is one path segment whatever it holds.
    void publicPageUrl_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain") << "https://velmora.ir" << "sara.ahmadi" << "https://velmora.ir/page/sara.ahmadi";
        // A trailing slash on the host must not double up: both this form and the plain one give a
        // single slash before "page".
        QTest::newRow("host with slash") << "https://velmora.ir/" << "reza-karimi" << "https://velmora.ir/page/reza-karimi";
        // Each "/" in the name becomes %2F, so "a/../b" cannot add segments or climb out of
        // "page"; the dots stay as they are. "?", "=" and "#" are encoded too, which keeps a query
        // or fragment from starting inside the name.
        QTest::newRow("slash and query") << "https://velmora.ir" << "a/../b?x=1#f" << "https://velmora.ir/page/a%2F..%2Fb%3Fx%3D1%23f";
        // A literal "%" becomes %25, so a name is always taken as raw text; one that was already
        // encoded would be encoded a second time.
        QTest::newRow("blank and percent") << "https://velmora.ir" << "a b%" << "https://velmora.ir/page/a%20b%25";
        // Non-Latin letters are encoded as their UTF-8 bytes: four letters of two bytes each give
        // eight %XX groups.
        QTest::newRow("persian") << "https://velmora.ir" << "سارا" << "https://velmora.ir/page/%D8%B3%D8%A7%D8%B1%D8%A7";
        QTest::newRow("empty") << "https://velmora.ir" << "" << "https://velmora.ir/page/";
    }

    void publicPageUrl()
    {
        QFETCH(QString, host);
        QFETCH(QString, username);
        QFETCH(QString, url);
        QCOMPARE(rules::publicPageUrl(host, username), url);
    }

    void counters_data()
    {
        QTest::addColumn<QString>("stats");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("signed in") << R"({"likes":27,"bookmarks":12,"messages":5})" << true << QList<qint64>{27, 12, 5};
        // The same statistics as the row above, but signed out, so stored numbers must not leak
        // into the counters of a signed-out user.
        QTest::newRow("signed out shows none") << R"({"likes":27,"bookmarks":12,"messages":5})" << false << QList<qint64>{0, 0, 0};
        QTest::newRow("missing keys") << R"({"likes":3})" << true << QList<qint64>{3, 0, 0};
        QTest::newRow("no statistics") << "" << true << QList<qint64>{0, 0, 0};
        // Values that are not whole numbers are neither converted nor rounded: "4" does not become
        // 4, 2.5 does not become 2, and null counts as 0.
        QTest::newRow("text and fraction") << R"({"likes":"4","bookmarks":2.5,"messages":null})" << true << QList<qint64>{0, 0, 0};
    }

    void counters()
    {
        QFETCH(QString, stats);
        QFETCH(bool, signedIn);
        QFETCH(QList<qint64>, expected);
        std::optional<ordered_json> json;
        // An empty column stands for statistics that were never loaded. It has to stay nullopt,
        // since parsing an empty text would throw.
        if (!stats.isEmpty())
            json = ordered_json::parse(stats.toStdString());
        const auto c = rules::counters(json, signedIn);
        // The extra parentheses keep the commas inside the braces from being read as further
        // arguments of the QCOMPARE macro.
        QCOMPARE((QList<qint64>{c.likes, c.bookmarks, c.messages}), expected);
    }

    void share_data()
    {
        QTest::addColumn<QString>("information");
        QTest::addColumn<bool>("shares");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("subject");
        // The last line repeats the address that share() passes in as the default, so the two must
        // be changed together.
        const QString fallback = QStringLiteral("ولمورا 📌\nآگهی‌ها رو راحت پیدا کن و آگهی بذار.\n\nلینک دانلود/مشاهده:\nhttps:/dl.example/app");
        QTest::newRow("no information") << "" << true << fallback << "ولمورا";
        // Every {url} in the text is replaced, not just the first, and the title is trimmed before
        // it becomes the subject.
        QTest::newRow("url twice") << R"({"share":{"title":" معرفی ","url":"https:\/\/s.ir","text":"{url} و {url}"}})"
                                   << true << "https://s.ir و https://s.ir" << "معرفی";
        QTest::newRow("empty url takes the default") << R"({"share":{"url":"","text":"دانلود: {url}"}})"
                                                     << true << "دانلود: https:/dl.example/app" << "ولمورا";
        QTest::newRow("text without placeholder") << R"({"share":{"text":"فقط متن"}})" << true << "فقط متن" << "ولمورا";
        // An empty title is kept as an empty subject, while a missing title falls back to the
        // default name. An empty url behaves differently and takes the default address, as the row
        // above it by three shows.
        QTest::newRow("empty title, empty subject") << R"({"share":{"title":"","text":"x"}})" << true << "x" << "";
        QTest::newRow("switched off") << R"({"share":{"is_enabled":false}})" << false << "" << "";
        // The text "true" is not the boolean true and switches the entry off. In these
        // switched-off rows the text and subject columns are placeholders that share() does not
        // compare.
        QTest::newRow("text true switches off") << R"({"share":{"is_enabled":"true"}})" << false << "" << "";
    }

    void share()
    {
        QFETCH(QString, information);
        QFETCH(bool, shares);
        QFETCH(QString, text);
        QFETCH(QString, subject);
        std::optional<ordered_json> json;
        if (!information.isEmpty())
            json = ordered_json::parse(information.toStdString());
        const auto content = rules::shareContent(json, QStringLiteral("https:/dl.example/app"));
        QCOMPARE(content.has_value(), shares);
        if (content) {
            QCOMPARE(content->text, text);
            QCOMPARE(content->subject, subject);
        }
    }

    // What the list shows, signed in and out, from the information or without it.
    void entriesByState_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("information");
        QTest::addColumn<bool>("hasUpdate");
        QTest::addColumn<QStringList>("expected");
        // The entries that follow the account part when nothing is switched off, the same signed
        // in or out. Rows append it to their own account entries.
        const QStringList tail{"helpSection", "about", "rules", "help", "faq", "contactSection",
                               "website", "email", "phone", "otherSection", "share"};
        QTest::newRow("signed out, nothing loaded")
            << false << "" << false
            << (QStringList{"loginButton", "accountSection", "editProfile", "myAds", "followedAds",
                            "bookmarks", "likes"} + tail);
        // Signing in drops loginButton, adds publicPage after editProfile and puts logout at the
        // end of the account part. The update entry comes last, after everything in tail.
        QTest::newRow("signed in, update offered")
            << true << "" << true
            << (QStringList{"accountSection", "editProfile", "publicPage", "myAds", "followedAds",
                            "bookmarks", "likes", "logout"} + tail + QStringList{"update"});
        // A missing or null switch leaves an entry on, so help and faq stay; false, 0 and the text
        // "true" turn it off, so about, website and rules go. Social items are numbered after
        // filtering: x is social0, y is dropped, and z becomes social1 rather than social2.
        // otherSection stays even though share, its one entry here, is off.
        QTest::newRow("switches")
            << true
            << R"({"content":{"about":{"is_enabled":false},"rules":{"is_enabled":"true"},"help":{"is_enabled":null},"faq":{}},
                  "contact":{"socials":{"items":[{"key":"x","is_enabled":true},{"key":"y","is_enabled":false},{"key":"z"}]},
                             "website":{"is_enabled":0},"email":{"is_enabled":true}},"share":{"is_enabled":false}})"
            << false
            << QStringList{"accountSection", "editProfile", "publicPage", "myAds", "followedAds", "bookmarks",
                           "likes", "logout", "helpSection", "help", "faq", "contactSection", "social0",
                           "social1", "email", "phone", "otherSection"};
        // The switch on the whole group wins over its items: instagram has no switch of its own,
        // yet no social entry appears.
        QTest::newRow("socials switched off")
            << false << R"({"contact":{"socials":{"is_enabled":false,"items":[{"key":"instagram"}]}}})" << false
            << (QStringList{"loginButton", "accountSection", "editProfile", "myAds", "followedAds",
                            "bookmarks", "likes"} + tail);
    }

    void entriesByState()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, information);
        QFETCH(bool, hasUpdate);
        QFETCH(QStringList, expected);
        std::optional<ordered_json> json;
        if (!information.isEmpty())
            json = ordered_json::parse(information.toStdString());
        QCOMPARE(keys(rules::entries(json, signedIn, hasUpdate, QStringLiteral("2.0.0"))), expected);
    }

    // One entry's title, subtitle, mark and address.
    void entryDetails_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("information");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QVariant>("description");
        QTest::addColumn<bool>("external");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("address");
        // An invalid QVariant in the description column means the entry should have no
        // description, as opposed to an empty one.
        const QVariant none;
        QTest::newRow("about default") << true << "" << "about" << "درباره ولمورا" << none << false << "open" << "";
        // A title that is present but empty is not replaced by the default title, whereas the
        // address is trimmed.
        QTest::newRow("about empty title stays empty")
            << true << R"({"content":{"about":{"title":"","url":" https:\/\/v.ir\/about "}}})"
            << "about" << "" << none << true << "open" << "https://v.ir/about";
        QTest::newRow("faq without scheme")
            << true << R"({"content":{"faq":{"title":" پرسش ","description":" د ","url":"v.ir\/faq"}}})"
            << "faq" << "پرسش" << QVariant("د") << false << "open" << "v.ir/faq";
        // An empty mailto still counts as given, so no link is built from the address and the
        // entry's address stays empty. The address is shown as the description all the same.
        QTest::newRow("email empty mailto, with address")
            << true << R"({"contact":{"email":{"mailto":"","address":"a@v.ir"}}})"
            << "email" << "ارسال ایمیل" << QVariant("a@v.ir") << true << "open" << "";
        // With no mailto at all, the link is built from the trimmed address. The description and
        // the address are joined by a line break, as in joinSubtitle().
        QTest::newRow("email address only")
            << true << R"({"contact":{"email":{"description":"پاسخ سریع","address":" a@v.ir "}}})"
            << "email" << "ارسال ایمیل" << QVariant("پاسخ سریع\na@v.ir") << true << "open" << "mailto:a@v.ir";
        // The number is passed on unchanged, without a "tel:" being added, and therefore gets no
        // external mark.
        QTest::newRow("phone without scheme")
            << true << R"({"contact":{"phone":{"tel":"+982191000000","display":"۰۲۱"}}})"
            << "phone" << "تماس" << QVariant("۰۲۱") << false << "open" << "+982191000000";
        // The entry's key is its place in the list, social0, and not the key given in the
        // information.
        QTest::newRow("instagram key in capitals")
            << true << R"({"contact":{"socials":{"items":[{"key":" Instagram ","url":"https:\/\/i.com\/v"}]}}})"
            << "social0" << "شبکه اجتماعی" << none << true << "open" << "https://i.com/v";
        // The statistics exist but lack bookmarks, so the subtitle shows a count of 0 instead of
        // going missing.
        QTest::newRow("saved with statistics")
            << true << R"({"user_stats":{"likes":7}})"
            << "bookmarks" << "آگهی‌های ذخیره‌شده" << QVariant("0 آگهی ذخیره شده") << false << "bookmarks" << "";
        QTest::newRow("liked with statistics")
            << true << R"({"user_stats":{"likes":7}})"
            << "likes" << "آگهی‌های لایک شده" << QVariant("7 آگهی لایک شده") << false << "likes" << "";
        // Signed out, the stored 7 is ignored: the subtitle turns into a general text and the
        // action leads to login instead of the liked list.
        QTest::newRow("liked signed out")
            << false << R"({"user_stats":{"likes":7}})"
            << "likes" << "آگهی‌های لایک شده" << QVariant("نمایش آگهی‌هایی لایک شده شما توسط دیگران") << false << "login" << "";
        QTest::newRow("share defaults")
            << true << "" << "share" << "اشتراک‌گذاری اپ" << QVariant("ارسال لینک ولمورا برای دوستان") << false << "share" << "";
        QTest::newRow("update")
            << true << "" << "update" << "دریافت نسخه جدید" << QVariant("نسخه 2.0.0 آماده دریافت است") << false << "update" << "";
    }

    void entryDetails()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, information);
        QFETCH(QString, key);
        QFETCH(QString, title);
        QFETCH(QVariant, description);
        QFETCH(bool, external);
        QFETCH(QString, action);
        QFETCH(QString, address);
        std::optional<ordered_json> json;
        if (!information.isEmpty())
            json = ordered_json::parse(information.toStdString());
        // The update flag is fixed to true so that the update row finds its entry; the version
        // passed here is the one that row expects in its description.
        const QVariantMap entry = entryWithKey(rules::entries(json, signedIn, true, QStringLiteral("2.0.0")), key);
        QVERIFY2(!entry.isEmpty(), qPrintable(key));
        QCOMPARE(entry.value("title").toString(), title);
        const QVariant shown = entry.value("description");
        // An absent description and a null one both count as none. Presence is checked before the
        // text, because toString() would turn either into "" and hide the difference from an empty
        // description.
        QCOMPARE(shown.isValid() && !shown.isNull(), description.isValid());
        if (description.isValid())
            QCOMPARE(shown.toString(), description.toString());
        QCOMPARE(entry.value("isExternal").toBool(), external);
        QCOMPARE(entry.value("action").toString(), action);
        QCOMPARE(entry.value("address").toString(), address);
    }
};

// Generates a main() without an application object, which is enough as long as the rules under
// test need no event loop or GUI. The moc output is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestSettingsPageRules)
#include "tst_settings_page_rules.moc"
