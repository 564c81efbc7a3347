// The ad's pictures against the fake service and an in-memory image picker: picking and
// uploading, failed uploads, the limit, the primary picture, captions, what is reported to
// the wizard, reading stored pictures, and emptying on a reset.
#include "modules/add/controllers/files_section_state.h"

#include "engine/binary_messenger.h"
#include "fake_service.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmora;
using namespace velmora::add;
using Json = nlohmann::ordered_json;
using velmora::testing::waitUntil;

namespace {

const QString kToken = QStringLiteral("files-token");
const QString kUploadFailed = QStringLiteral("آپلود تصویر با خطا مواجه شد.");

// Stored pictures with ids 1..n as the wizard holds them in edit mode.
Json storedFiles(int n)
{
    Json files = Json::array();
    for (int i = 1; i <= n; ++i)
        files.push_back({{"id", i}, {"source", "file"}, {"is_primary", i == 1}, {"title", ""}});
    return files;
}

QList<qint64> ids(const Json &files)
{
    QList<qint64> result;
    for (const Json &file : files)
        result.append(file["id"].get<qint64>());
    return result;
}

}  // namespace

class TestFilesSection : public QObject
{
    Q_OBJECT

    std::unique_ptr<fake::FakeService> m_service;
    std::unique_ptr<engine::BinaryMessenger> m_messenger;
    std::unique_ptr<velmora::testing::FakeSecureStore> m_secure;
    std::unique_ptr<velmora::testing::FakeImagePicker> m_picker;
    std::unique_ptr<FilesSectionState> m_state;
    std::unique_ptr<QSignalSpy> m_reports;
    std::unique_ptr<QSignalSpy> m_errors;
    QTemporaryDir m_dir;

    // A picture the fake service accepts ("good") or refuses (a text file).
    QString picture(const QString &name, bool good = true)
    {
        const QString path = m_dir.filePath(name + (good ? QStringLiteral(".jpg") : QStringLiteral(".txt")));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write");
        out.write("\xFF\xD8\xFF\xE0 picture bytes");
        return path;
    }
    bool settled()
    {
        return waitUntil([&] {
            for (const auto &item : m_state->items()) {
                if (item.isUploading)
                    return false;
            }
            return true;
        });
    }
    QStringList errors() const
    {
        QStringList texts;
        for (const QList<QVariant> &args : *m_errors)
            texts.append(args.at(0).toString());
        return texts;
    }
    void pickGallery(const QStringList &paths)
    {
        m_picker->multiPaths = paths;
        m_state->pickFromGallery();
    }
    // The limit of the last library pick.
    qint64 limitAsked() const
    {
        for (auto call = m_picker->calls.crbegin(); call != m_picker->calls.crend(); ++call) {
            if (call->method == QLatin1String("pickMultiImage"))
                return call->arguments.toMap().value(QLatin1String("limit")).toInteger(-1);
        }
        return -1;
    }

private slots:
    void init()
    {
        m_service = std::make_unique<fake::FakeService>();
        QVERIFY(m_service->listen());
        m_service->state(QStringLiteral("auth_tokens"))[kToken.toStdString()] = "9121234567";
        m_messenger = std::make_unique<engine::BinaryMessenger>();
        m_secure = std::make_unique<velmora::testing::FakeSecureStore>(m_messenger.get());
        m_secure->values.insert(QStringLiteral("auth_api_token"), kToken);
        m_picker = std::make_unique<velmora::testing::FakeImagePicker>(m_messenger.get());
        m_state = std::make_unique<FilesSectionState>(ApiService(m_service->apiBase()), m_messenger.get());
        m_reports = std::make_unique<QSignalSpy>(m_state.get(), &FilesSectionState::filesReported);
        m_errors = std::make_unique<QSignalSpy>(m_state.get(), &FilesSectionState::errorOccurred);
    }
    void cleanup()
    {
        m_reports.reset();
        m_errors.reset();
        m_state.reset();
        m_picker.reset();
        m_secure.reset();
        m_messenger.reset();
        m_service.reset();
    }

    // Two pictures from the library: both appear at once, uploading, in pick order; each is
    // uploaded as its own temporary file; the first success becomes primary; the reports
    // carry the request keys in order.
    void galleryPickUploads()
    {
        m_state->start(Json::array(), std::nullopt);
        QCOMPARE(m_state->counterText(), QStringLiteral("0/10"));
        pickGallery({picture("a"), picture("b")});
        QVERIFY(waitUntil([&] { return m_state->rowCount() == 2; }));
        QCOMPARE(m_picker->calls.first().method, QStringLiteral("pickMultiImage"));
        QCOMPARE(m_picker->calls.first().arguments.toMap().value(QLatin1String("limit")).toInteger(), 10);
        // Each picture is prepared on its own: scaled to 2048 wide at quality 85, in pick order.
        QVERIFY(waitUntil([&] { return m_picker->methodsCalled().count(QStringLiteral("prepare")) == 2; }));
        for (int i = 0; i < 2; ++i) {
            const auto prepare = m_picker->calls.at(1 + i).arguments.toMap();
            QCOMPARE(prepare.value(QLatin1String("path")).toString(), picture(i == 0 ? "a" : "b"));
            QCOMPARE(prepare.value(QLatin1String("maxWidth")).toInteger(), 2048);
            QCOMPARE(prepare.value(QLatin1String("imageQuality")).toInteger(), 85);
        }
        QVERIFY(m_state->items().at(0).isUploading);
        QVERIFY(m_state->items().at(0).localPath.endsWith(QLatin1String("a.jpg")));
        QVERIFY(settled());

        QCOMPARE(m_service->requestsTo(QStringLiteral("frontend/tmp_files/upload")).size(), 2);
        QCOMPARE(m_reports->size(), 2);
        const Json files = m_state->reportedJson();
        QCOMPARE(files.size(), size_t(2));
        const qint64 primaryId = files[0]["is_primary"].get<bool>() ? files[0]["id"].get<qint64>()
                                                                    : files[1]["id"].get<qint64>();
        QCOMPARE(m_state->reportedPrimaryId(), std::optional<qint64>(primaryId));
        int primaries = 0;
        for (const Json &file : files) {
            std::vector<std::string> keys;
            for (auto it = file.begin(); it != file.end(); ++it)
                keys.push_back(it.key());
            QCOMPARE(keys, (std::vector<std::string>{"id", "source", "is_primary", "title", "url"}));
            QCOMPARE(QString::fromStdString((file["source"]).dump()), QString::fromStdString(Json("tmp").dump()));
            QCOMPARE(QString::fromStdString((file["title"]).dump()), QString::fromStdString(Json("").dump()));
            QVERIFY(QString::fromStdString(file["url"].get<std::string>()).startsWith(QLatin1String("http")));
            primaries += file["is_primary"].get<bool>() ? 1 : 0;
        }
        QCOMPARE(primaries, 1);
        QCOMPARE(m_state->counterText(), QStringLiteral("2/10"));
        QVERIFY(errors().isEmpty());
        // Tiles draw the local picture.
        QCOMPARE(m_state->data(m_state->index(0), FilesSectionState::ImageUrlRole).toUrl(),
                 QUrl::fromLocalFile(m_state->items().at(0).localPath));
    }

    // A failed upload is marked, counts toward the limit and the counter, is never reported,
    // never primary (the next success is), and can be removed, which frees its place;
    // pictures that uploaded cannot be removed.
    void failedUpload()
    {
        m_state->start(Json::array(), std::nullopt);
        pickGallery({picture("bad", false), picture("good")});
        QVERIFY(waitUntil([&] { return m_state->rowCount() == 2; }));
        QVERIFY(settled());

        const auto &failed = m_state->items().at(0);
        QVERIFY(failed.failed);
        QVERIFY(!failed.id);
        QVERIFY(!failed.isPrimary);
        QVERIFY(m_state->items().at(1).isPrimary);
        QCOMPARE(errors(), QStringList{kUploadFailed});
        QCOMPARE(m_state->countedFiles(), 2);
        QCOMPARE(m_state->counterText(), QStringLiteral("2/10"));
        QCOMPARE(m_state->freeSlots(), 8);
        QCOMPARE(ids(m_state->reportedJson()), QList<qint64>{m_state->items().at(1).id.value()});

        // Its options cannot make it primary: the primary stays, the caption is kept.
        QCOMPARE(m_state->optionsFor(0).value(QStringLiteral("canBePrimary")).toBool(), false);
        m_state->setItemTitleAndPrimary(0, true, QStringLiteral("  عکس  "));
        QVERIFY(!m_state->items().at(0).isPrimary);
        QVERIFY(m_state->items().at(1).isPrimary);
        QCOMPARE(m_state->items().at(0).title, std::optional<QString>(QStringLiteral("عکس")));
        QCOMPARE(m_state->reportedPrimaryId(), m_state->items().at(1).id);

        QVERIFY(!m_state->removeItem(1));
        QVERIFY(m_state->removeItem(0));
        QCOMPARE(m_state->rowCount(), 1);
        QVERIFY(!m_state->items().at(0).failed);
        QCOMPARE(m_state->counterText(), QStringLiteral("1/10"));
        QCOMPARE(m_state->freeSlots(), 9);
    }

    // The limit: the library is asked for the free places (failed uploads keep theirs), but
    // the picker hands back every picture chosen; only the first free ones are added, and the
    // user is told how many were kept.
    void limit_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("failedBefore");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("askedLimit");
        QTest::addColumn<int>("countedAfter");
        QTest::addColumn<QStringList>("messages");
        const auto kept = [](int n) {
            return QStringList{QStringLiteral("شما بیش از ظرفیت انتخاب کردید. فقط %1 تصویر اول اضافه شد.").arg(n)};
        };
        QTest::newRow("seven present, five chosen") << 7 << 0 << 5 << 3 << 10 << kept(3);
        QTest::newRow("nine present") << 9 << 0 << 2 << 1 << 10 << kept(1);
        QTest::newRow("failed ones take their places") << 6 << 2 << 4 << 2 << 10 << kept(2);
        QTest::newRow("room left") << 2 << 0 << 3 << 8 << 5 << QStringList();
    }
    void limit()
    {
        QFETCH(int, stored);
        QFETCH(int, failedBefore);
        QFETCH(int, chosen);
        QFETCH(int, askedLimit);
        QFETCH(int, countedAfter);

        m_state->start(storedFiles(stored), std::nullopt);
        for (int i = 0; i < failedBefore; ++i)
            m_state->uploadFile(picture(QStringLiteral("f%1").arg(i), false));
        QVERIFY(settled());
        QCOMPARE(m_state->counterText(), QStringLiteral("%1/10").arg(stored + failedBefore));
        m_errors->clear();

        QStringList paths;
        for (int i = 0; i < chosen; ++i)
            paths.append(picture(QStringLiteral("p%1").arg(i)));
        pickGallery(paths);
        QVERIFY(waitUntil([&] { return m_state->countedFiles() == countedAfter; }));
        QVERIFY(settled());
        QCOMPARE(limitAsked(), askedLimit);
        QTEST(errors(), "messages");
        QCOMPARE(m_state->rowCount(), countedAfter);
        QCOMPARE(m_state->isFull(), countedAfter >= 10);
        QCOMPARE(m_state->counterText(), QStringLiteral("%1/10").arg(countedAfter));
        QCOMPARE(int(m_state->reportedJson().size()), countedAfter - failedBefore);
    }

    // Pictures being prepared show at once as busy tiles and take their places; a second
    // pick meanwhile adds its own after them, and no failure is said that did not happen.
    void picksWhilePicturesArePrepared()
    {
        m_state->start(storedFiles(1), std::nullopt);
        m_picker->holdPreparation = true;
        pickGallery({picture("a"), picture("b")});
        QVERIFY(waitUntil([&] { return m_state->rowCount() == 3; }));
        for (int row : {1, 2}) {
            QVERIFY(m_state->items().at(row).isUploading);
            QVERIFY(m_state->optionsFor(row).isEmpty());  // a busy tile ignores taps
        }
        QCOMPARE(m_state->counterText(), QStringLiteral("3/10"));

        m_picker->multiPaths = {picture("c")};
        m_state->pickFromGallery();
        QVERIFY(waitUntil([&] { return m_state->rowCount() == 4; }));
        QCOMPARE(limitAsked(), 7);
        QVERIFY(m_state->items().at(3).isUploading);
        QCOMPARE(m_state->counterText(), QStringLiteral("4/10"));
        QVERIFY(errors().isEmpty());

        QVERIFY(waitUntil([&] { return m_picker->heldInPreparation() == 3; }));
        QCOMPARE(m_picker->finishPreparation(), 3);
        QVERIFY(settled());
        QVERIFY(errors().isEmpty());
        QCOMPARE(m_service->requestsTo(QStringLiteral("frontend/tmp_files/upload")).size(), 3);
        QStringList paths;
        for (const auto &item : m_state->items())
            paths.append(item.localPath);
        QCOMPARE(paths, (QStringList{QString(), picture("a"), picture("b"), picture("c")}));
        QCOMPARE(int(m_state->reportedJson().size()), 4);
    }

    // Places taken while the picker is open count: only the places still free when the
    // pictures come back are filled, with the message naming that number; a full section
    // refuses the library at once.
    void overCapacityMessages()
    {
        m_state->start(storedFiles(7), std::nullopt);
        // The picker's own limit is bypassed by taking a place between asking and answering.
        m_picker->multiPaths = {picture("a"), picture("b"), picture("c")};
        m_state->pickFromGallery();
        m_state->uploadFile(picture("taken"));  // now 8 counted, 2 free
        QVERIFY(settled());
        QVERIFY(waitUntil([&] { return m_state->countedFiles() == 10; }));
        QVERIFY(settled());
        QCOMPARE(errors(), QStringList{QStringLiteral("شما بیش از ظرفیت انتخاب کردید. فقط 2 تصویر اول اضافه شد.")});
        QCOMPARE(m_state->items().at(8).localPath, m_picker->multiPaths.at(0));
        QCOMPARE(m_state->items().at(9).localPath, m_picker->multiPaths.at(1));
        // The picture left out is never prepared.
        QStringList prepared;
        for (const auto &call : std::as_const(m_picker->calls)) {
            if (call.method == QLatin1String("prepare"))
                prepared.append(call.arguments.toMap().value(QLatin1String("path")).toString());
        }
        QCOMPARE(prepared, m_picker->multiPaths.mid(0, 2));

        m_errors->clear();
        const qsizetype calls = m_picker->calls.size();
        m_state->pickFromGallery();
        QCOMPARE(errors(), QStringList{QStringLiteral("ظرفیت تصاویر شما تکمیل شده است.")});
        QCOMPARE(m_picker->calls.size(), calls);
        m_state->pickFromCamera();
        QCOMPARE(m_picker->calls.size(), calls);

        // A reset of the wizard hands back every picture the section held.
        m_picker->released.clear();
        m_state->clear();
        QVERIFY(waitUntil([&] { return m_picker->released.size() == 3; }));
        QCOMPARE(m_picker->released, (QStringList{picture("taken"), m_picker->multiPaths.at(0),
                                                 m_picker->multiPaths.at(1)}));
    }

    // Picker failures name their source; a cancelled pick adds nothing; a chosen file the
    // picker cannot prepare leaves the grid with the library's failure text, and the others
    // of its pick go on.
    void pickerFailures()
    {
        m_state->start(Json::array(), std::nullopt);
        m_state->pickFromCamera();  // the fake has no camera
        QVERIFY(waitUntil([&] { return m_errors->size() == 1; }));
        QCOMPARE(errors(), QStringList{QStringLiteral("خطا در گرفتن تصویر با دوربین")});

        pickGallery({});  // cancelled
        velmora::testing::allowStrayEffects();
        QCOMPARE(m_state->rowCount(), 0);

        m_picker->unreadable = {picture("unreadable")};
        pickGallery({picture("unreadable"), picture("fine")});
        QVERIFY(waitUntil([&] { return m_errors->size() == 2; }));
        QCOMPARE(errors().last(), QStringLiteral("خطا در انتخاب تصویر از گالری"));
        QVERIFY(settled());
        QCOMPARE(m_state->rowCount(), 1);
        QCOMPARE(m_state->items().at(0).localPath, picture("fine"));
        QVERIFY(m_state->items().at(0).id.has_value());
        QCOMPARE(m_state->counterText(), QStringLiteral("1/10"));
        m_state->clear();

        m_picker.reset();  // nobody answers the channel
        m_state->pickFromGallery();
        QVERIFY(waitUntil([&] { return m_errors->size() == 3; }));
        QCOMPARE(errors().last(), QStringLiteral("خطا در انتخاب تصویر از گالری"));
        QCOMPARE(m_state->rowCount(), 0);
    }

    // Captions and the primary choice through the options sheet's values.
    void titlesAndPrimary()
    {
        m_state->start(storedFiles(3), std::nullopt);
        m_reports->clear();

        m_state->setItemTitleAndPrimary(2, true, QStringLiteral("  نمای بیرونی "));
        QCOMPARE(m_reports->size(), 1);
        QCOMPARE(m_state->reportedPrimaryId(), std::optional<qint64>(3));
        QCOMPARE(QString::fromStdString((m_state->reportedJson()[2]["title"]).dump()), QString::fromStdString(Json("نمای بیرونی").dump()));
        QCOMPARE(QString::fromStdString((m_state->reportedJson()[0]["is_primary"]).dump()), QString::fromStdString(Json(false).dump()));

        // Unticking the primary picture leaves it primary.
        m_state->setItemTitleAndPrimary(2, false, QStringLiteral("نمای بیرونی"));
        QCOMPARE(m_state->reportedPrimaryId(), std::optional<qint64>(3));

        // A caption of blanks clears the caption.
        m_state->setItemTitleAndPrimary(2, false, QStringLiteral("   "));
        QVERIFY(!m_state->items().at(2).title);
        QCOMPARE(m_state->data(m_state->index(2), FilesSectionState::HasTitleRole).toBool(), false);
        QCOMPARE(QString::fromStdString((m_state->reportedJson()[2]["title"]).dump()), QString::fromStdString(Json("").dump()));

        // Tapping a tile that is uploading gives no options.
        m_state->uploadFile(picture("x"));
        QVERIFY(m_state->optionsFor(3).isEmpty());
        QVERIFY(settled());
        QVERIFY(!m_state->optionsFor(3).isEmpty());
        QCOMPARE(m_state->reportedPrimaryId(), std::optional<qint64>(3));  // not taken over
    }

    // Stored pictures (edit mode): ids read leniently, the primary from the flags or the
    // given id, the first one when none is marked; unreadable ids are left out; the start
    // is not reported and happens once.
    void startFromStored_data()
    {
        QTest::addColumn<QString>("files");
        QTest::addColumn<QVariant>("primaryId");
        QTest::addColumn<QList<qint64>>("expectedIds");
        QTest::addColumn<QList<qint64>>("expectedPrimaries");
        using L = QList<qint64>;
        QTest::newRow("flag true") << R"([{"id":5},{"id":6,"is_primary":true}])" << QVariant() << L{5, 6} << L{6};
        QTest::newRow("none marked") << R"([{"id":5},{"id":6}])" << QVariant() << L{5, 6} << L{5};
        QTest::newRow("given id") << R"([{"id":5},{"id":6}])" << QVariant(6) << L{5, 6} << L{6};
        QTest::newRow("main flag text") << R"([{"id":5},{"id":6,"main":" Yes "}])" << QVariant() << L{5, 6} << L{6};
        QTest::newRow("id as text, bad id") << R"([{"id":" 12 "},{"id":"x"},{"id":7.9,"is_primary":"0"}])"
                                            << QVariant() << L{12, 7} << L{12};
        QTest::newRow("several stored primaries") << R"([{"id":1,"is_primary":1},{"id":2,"is_primary":2.5}])"
                                                  << QVariant() << L{1, 2} << L{1, 2};
        QTest::newRow("empty") << "[]" << QVariant() << L{} << L{};
    }
    void startFromStored()
    {
        QFETCH(QString, files);
        QFETCH(QVariant, primaryId);
        QFETCH(QList<qint64>, expectedIds);
        QFETCH(QList<qint64>, expectedPrimaries);
        m_state->start(Json::parse(files.toStdString()),
                       primaryId.isValid() ? std::optional<qint64>(primaryId.toLongLong()) : std::nullopt);
        QList<qint64> gotIds, gotPrimaries;
        for (const auto &item : m_state->items()) {
            gotIds.append(*item.id);
            if (item.isPrimary)
                gotPrimaries.append(*item.id);
            QCOMPARE(item.source, QStringLiteral("file"));
        }
        QCOMPARE(gotIds, expectedIds);
        QCOMPARE(gotPrimaries, expectedPrimaries);
        QCOMPARE(m_reports->size(), 0);
        m_state->start(storedFiles(2), std::nullopt);  // read once
        QCOMPARE(m_state->rowCount(), expectedIds.size());
    }

    // Stored maps keep only the known keys; a stored address is kept and drawn only when
    // it is a web address.
    void storedKeysAndAddresses()
    {
        const std::string web = "https:" "//x.test/a.jpg";
        const std::string local = "file:" "///etc/passwd";
        Json stored = Json::array();
        stored.push_back({{"id", 3}, {"source", "gallery"}, {"title", " t "}, {"url", " " + web + " "}, {"size", 9}});
        stored.push_back({{"id", 4}, {"url", local}});
        m_state->start(stored, std::nullopt);
        m_state->setItemTitleAndPrimary(0, false, QStringLiteral("t"));
        Json expected = Json::array();
        expected.push_back({{"id", 3}, {"source", "gallery"}, {"is_primary", true}, {"title", "t"}, {"url", web}});
        expected.push_back({{"id", 4}, {"source", "file"}, {"is_primary", false}, {"title", ""}, {"url", local}});
        QCOMPARE(QString::fromStdString(m_state->reportedJson().dump()), QString::fromStdString(expected.dump()));
        QCOMPARE(m_state->data(m_state->index(0), FilesSectionState::ImageUrlRole).toUrl(),
                 QUrl(QString::fromStdString(web)));
        QVERIFY(m_state->data(m_state->index(1), FilesSectionState::ImageUrlRole).toUrl().isEmpty());
    }

    // A reset empties the section; an upload still running when it happens is forgotten,
    // and the next start reads the starting pictures again.
    void clearForgetsEverything()
    {
        m_state->start(storedFiles(2), std::nullopt);
        fake::ScriptedAnswer slow;
        slow.delayMs = 300;
        slow.body = R"({"succeed":true,"status":200,"message":"ok","data":{"id":99,"disk":"tmp","path":"p","mime_type":"image/jpeg","size":1}})";
        m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/tmp_files/upload"), slow);
        m_state->uploadFile(picture("late"));
        QCOMPARE(m_state->rowCount(), 3);
        m_reports->clear();

        m_state->clear();
        QCOMPARE(m_state->rowCount(), 0);
        QCOMPARE(m_state->counterText(), QStringLiteral("0/10"));
        QVERIFY(m_state->reportedJson().empty());
        velmora::testing::allowStrayEffects(600);  // past the late upload's answer
        QCOMPARE(m_state->rowCount(), 0);
        QCOMPARE(m_reports->size(), 0);
        QVERIFY(m_errors->isEmpty());

        m_state->start(storedFiles(1), std::nullopt);
        QCOMPARE(m_state->rowCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestFilesSection)
#include "tst_files_section.moc"
