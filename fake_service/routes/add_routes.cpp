// Ad posting endpoints of the fake service.
//
// Data: fixtures/add_forms.json (the form definitions: a sale form with every base and custom
// field kind and every pricing-rule case, a rent form, a service form, an empty one and a
// malformed one, chosen per category) and add_ads.json (stored ads for edit and upgrade, each
// with its own mix of stored-value shapes, and the demo user's own ads 1010, 1037, 1053 and
// 1060, which the network page offers to edit and upgrade). Category names come from
// ads_categories.json.
// The flat category and location trees are the ads routes' own ("frontend/ads/categories/
// flat", "frontend/locations/flat"), which the posting module requests with the same paths.
//
// The edit form, uploads, store and update need a session token the sign-in routes issued
// (401 "توکن نامعتبر" otherwise, as the sign-in routes answer). Store and update check the
// body and answer 422 with a "message" for what is missing; category 93 is refused inside a
// 2xx answer ("succeed" false). A payable choice of services brings a payment link ("pay_link"
// for a new ad, "payLink" for an update).
#include "fake_service.h"

#include <QFileInfo>

namespace fake {

namespace {

using nlohmann::ordered_json;

// This is 5,242,880 bytes. A file of exactly this size still passes, because upload() refuses
// larger ones only.
constexpr qsizetype kMaxUploadBytes = 5 * 1024 * 1024;

// Gives a string's content without JSON quotes, an empty text for null, and the JSON text of other
// values, so the number 42 becomes "42".
QString str(const ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    return QString::fromStdString(value.dump());
}

// The status here is part of the body and independent of the HTTP status, which reply() sets.
ordered_json envelope(bool succeed, int status, const std::string &message)
{
    ordered_json json = ordered_json::object();
    json["succeed"] = succeed;
    json["status"] = status;
    json["message"] = message;
    return json;
}

// With the default status, an error envelope travels inside an HTTP 200 answer. A caller that
// wants the HTTP status to show the error must pass it as well.
Answer reply(ordered_json json, int status = 200)
{
    Answer answer;
    answer.status = status;
    answer.json = std::move(json);
    return answer;
}

Answer invalidToken()
{
    return reply(envelope(false, 401, "توکن نامعتبر"), 401);
}

// Percent escapes are decoded fully. An absent parameter comes back as an empty string, which
// intOf() and knownToken() both reject.
QString queryParam(const RecordedRequest &req, const QString &name)
{
    return req.query().queryItemValue(name, QUrl::FullyDecoded);
}

// Needs a whole decimal number, with blanks around it allowed: " 93 " gives 93, while "" and
// "12.5" give nothing. The optional keeps a real 0 apart from a failed reading.
std::optional<qint64> intOf(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Accepts 93 and "93" alike, since ids may come in either form. Null, booleans and fractional
// numbers such as 93.0 give nothing.
std::optional<qint64> intOf(const ordered_json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string())
        return intOf(str(value));
    return std::nullopt;
}

// What the handlers below share: lookups in the fixtures, and access to the service's state for
// tokens and id counters. It holds the service by reference, so it must not outlive it.
class AddData
{
public:
    explicit AddData(FakeService &service) : m_service(service) {}

    FakeService &service() { return m_service; }

    bool knownToken(const RecordedRequest &req)
    {
        const QString token = queryParam(req, QStringLiteral("api_token"));
        // Tokens are the keys of this object. The entry is null until something is stored under
        // it, and then the object check below refuses whatever token the request carries.
        const ordered_json &tokens = m_service.state(QStringLiteral("auth_tokens"));
        return !token.isEmpty() && tokens.is_object() && tokens.contains(token.toStdString());
    }

    // The fixtures are read on first use and kept, so a service started on another data
    // folder still starts; a missing fixture then fails only these requests (answered 500).
    const ordered_json &forms() { return kept(m_forms, "add_forms"); }
    const ordered_json &storedAds() { return kept(m_ads, "add_ads"); }
    const ordered_json &catalog() { return kept(m_catalog, "ads_catalog"); }

    // The category record of the ads tree, or nullptr.
    const ordered_json *category(qint64 id)
    {
        // The pointer leads into the kept fixture, so it stays valid as long as this object does.
        return find(kept(m_categories, "ads_categories").at("categories"), id);
    }

    QString kindFor(qint64 categoryId)
    {
        // JSON object keys are strings, so the id is turned into text before the lookup. A
        // category not listed gets the default kind.
        const ordered_json &byCategory = forms().at("by_category");
        const std::string key = std::to_string(categoryId);
        return str(byCategory.contains(key) ? byCategory.at(key) : forms().at("default"));
    }

    bool refuses(qint64 categoryId)
    {
        for (const ordered_json &id : forms().at("refusing_categories")) {
            if (id.get<qint64>() == categoryId)
                return true;
        }
        return false;
    }

    // "category", "meta", then the definition's lists, in the answer's key order.
    ordered_json definition(const QString &kind, qint64 categoryId, const QString &categoryName,
                            const char *form)
    {
        ordered_json data = ordered_json::object();
        data["category"] = {{"id", categoryId},
                            {"name", categoryName.toStdString()},
                            {"slug", "cat-" + std::to_string(categoryId)}};
        // This is a copy, so adding "form" does not change the kept fixture for later requests.
        ordered_json meta = forms().at("meta");
        meta["form"] = form;
        data["meta"] = meta;
        // An unknown kind makes at() throw, which the service answers with 500. The definition's
        // entries are written last, so one named "category" or "meta" would replace the value set
        // above.
        for (const auto &[key, value] : forms().at("definitions").at(kind.toStdString()).items())
            data[key] = value;
        return data;
    }

    // Returns a pointer into the kept fixture, or nullptr when no stored ad has this id.
    const ordered_json *storedAd(qint64 adId)
    {
        for (const ordered_json &ad : storedAds().at("ads")) {
            if (ad.at("ad_id").get<qint64>() == adId)
                return &ad;
        }
        return nullptr;
    }

    // Picture addresses are drawn by this service, so "seed:<name>" becomes this run's address.
    ordered_json withPictures(ordered_json values)
    {
        // The parameter is a copy, so the kept fixture keeps its "seed:" form. A "files" value
        // that is not an array passes through unchanged, as do entries without a text address.
        if (values.contains("files") && values.at("files").is_array()) {
            for (ordered_json &file : values.at("files")) {
                if (!file.is_object() || !file.contains("url") || !file.at("url").is_string())
                    continue;
                const QString url = str(file.at("url"));
                // "seed:car" is cut after its five-character prefix, and "car" becomes the seed of
                // the picture.
                if (url.startsWith(QLatin1String("seed:")))
                    file["url"] = m_service.pictureUrl(url.mid(5)).toStdString();
            }
        }
        return values;
    }

    // Hands out ascending ids from a counter in the service's state, so numbering belongs to one
    // service instance. With 7001 as `first`, the calls give 7001, 7002 and so on; `first` counts
    // only while the counter holds no integer.
    qint64 nextId(const char *key, qint64 first)
    {
        ordered_json &counter = m_service.state(QString::fromLatin1(key));
        if (!counter.is_number_integer())
            counter = first;
        const qint64 id = counter.get<qint64>();
        counter = id + 1;
        return id;
    }

private:
    // If fixture() throws, the slot stays empty and the next request tries again. Once filled, a
    // slot is not replaced, so references into it stay good.
    const ordered_json &kept(std::optional<ordered_json> &slot, const char *name)
    {
        if (!slot)
            slot = m_service.fixture(QString::fromLatin1(name));
        return *slot;
    }

    // Searches depth first, a node before its children, and returns the first match. A node whose
    // "children" is missing or not an array counts as a leaf.
    static const ordered_json *find(const ordered_json &nodes, qint64 id)
    {
        for (const ordered_json &node : nodes) {
            if (node.at("id").get<qint64>() == id)
                return &node;
            const auto children = node.find("children");
            if (children == node.end() || !children->is_array())
                continue;
            if (const ordered_json *found = find(*children, id))
                return found;
        }
        return nullptr;
    }

    FakeService &m_service;
    // Filled by kept() on first use. References and pointers into these are handed out, so
    // resetting one would leave those dangling.
    std::optional<ordered_json> m_forms;
    std::optional<ordered_json> m_ads;
    std::optional<ordered_json> m_catalog;
    std::optional<ordered_json> m_categories;
};

// ---- Form definitions -----------------------------------------------------------------------

Answer createForm(AddData &data, const RecordedRequest &req)
{
    // A missing, unreadable or unknown id ends in the same answer: HTTP 200 with status 404 and a
    // null "data" in the body.
    const auto categoryId = intOf(queryParam(req, QStringLiteral("category_id")));
    const ordered_json *category = categoryId ? data.category(*categoryId) : nullptr;
    if (!category) {
        ordered_json json = envelope(false, 404, "دسته‌بندی مورد نظر یافت نشد.");
        json["data"] = nullptr;
        return reply(std::move(json));
    }
    ordered_json json = envelope(true, 200, "");
    json["data"] = data.definition(data.kindFor(*categoryId), *categoryId,
                                   str(category->at("name")), "create");
    return reply(std::move(json));
}

Answer editForm(AddData &data, const RecordedRequest &req)
{
    if (!data.knownToken(req))
        return invalidToken();
    const auto adId = intOf(queryParam(req, QStringLiteral("ad_id")));
    const ordered_json *ad = adId ? data.storedAd(*adId) : nullptr;
    if (!ad)
        return reply(envelope(false, 404, "آگهی مورد نظر یافت نشد."));
    // Stays valid while the lookups below load other fixtures, because each fixture has its own
    // slot.
    const ordered_json &values = ad->at("values");
    // The definition is that of the ad's category as stored (or of its kind when the tree no
    // longer has it).
    const auto categoryId = intOf(values.value("category_id", ordered_json()));
    const ordered_json *category = categoryId ? data.category(*categoryId) : nullptr;
    // The 0 stands until the catalogue search below finds the ad, and remains if it does not.
    qint64 definitionCategory = categoryId.value_or(0);
    // The tree's name comes first, then the name stored with the ad; with neither, the name is
    // empty.
    QString categoryName = category ? str(category->at("name")) : str(values.value("category_name", ordered_json()));
    if (!categoryId) {
        // The ad's category from the ads catalogue.
        for (const ordered_json &catalogAd : data.catalog().at("ads")) {
            if (catalogAd.at("id").get<qint64>() == *adId) {
                definitionCategory = catalogAd.at("category_id").get<qint64>();
                if (const ordered_json *node = data.category(definitionCategory))
                    categoryName = str(node->at("name"));
            }
        }
    }
    ordered_json json = envelope(true, 200, "");
    // The kind comes from the ad's own "definition" entry, not from kindFor(), so an ad can carry
    // another form than its category would give.
    ordered_json definition =
        data.definition(str(ad->at("definition")), definitionCategory, categoryName, "edit");
    definition["values"] = data.withPictures(values);
    json["data"] = std::move(definition);
    return reply(std::move(json));
}

// ---- Upload ---------------------------------------------------------------------------------

Answer upload(AddData &data, const RecordedRequest &req)
{
    if (!data.knownToken(req))
        return invalidToken();
    // Points into the request's parts, which outlive this call. If several parts qualify, the last
    // one is used. A plain field named "file" has no file name and does not count.
    const MultipartPart *file = nullptr;
    for (const MultipartPart &part : req.parts) {
        if (part.name == "file" && !part.fileName.isEmpty())
            file = &part;
    }
    // Builds "errors" as an object with one list of messages under "file". The 422 stands in the
    // body, while the HTTP status stays 200.
    auto fileError = [](const std::string &text) {
        ordered_json json = envelope(false, 422, "فایل نامعتبر است.");
        json["errors"] = {{"file", ordered_json::array({text})}};
        return reply(std::move(json));
    };
    if (!file)
        return fileError("فایل تصویر الزامی است.");
    const QString name = QString::fromUtf8(file->fileName);
    // The type is judged by the text after the last dot, in lower case: "a.b.JPG" gives "jpg".
    const QString suffix = QFileInfo(name).suffix().toLower();
    static const QHash<QString, QString> kTypes = {
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
    };
    if (!kTypes.contains(suffix))
        return fileError("فرمت فایل باید jpg، png یا webp باشد.");
    if (file->data.isEmpty())
        return fileError("فایل خالی است.");
    if (file->data.size() > kMaxUploadBytes)
        return reply(envelope(false, 413, "حجم فایل بیش از ۵ مگابایت است."));

    // The id is taken after the checks, so a refused upload uses up no number.
    const qint64 id = data.nextId("add_next_tmp_file", 7001);
    ordered_json record = ordered_json::object();
    record["id"] = id;
    record["name"] = name.toStdString();
    record["disk"] = "tmp";
    // For the first upload, named photo.jpg, this gives "tmp/7001/photo.jpg".
    record["path"] = "tmp/" + std::to_string(id) + "/" + name.toStdString();
    record["mime_type"] = kTypes.value(suffix).toStdString();
    record["size"] = file->data.size();
    // The address leads to a placeholder drawn from the id, such as seed "tmp-7001", not to the
    // uploaded bytes; of those, only the size enters the record.
    record["url"] = data.service().pictureUrl(QStringLiteral("tmp-%1").arg(id)).toStdString();
    ordered_json json = envelope(true, 200, "فایل بارگذاری شد.");
    json["data"] = std::move(record);
    return reply(std::move(json));
}

// ---- Store and update -----------------------------------------------------------------------

// The first thing the body lacks, as the service words it; none when it is complete.
std::optional<std::string> missingInBody(const ordered_json &body)
{
    // A body that is empty or not JSON arrives as null and stops here. The value() calls below
    // need an object and would throw on anything else.
    if (!body.is_object())
        return "درخواست نامعتبر است.";
    // Readable means whatever intOf() accepts, including "93" as text. store() and update() rely
    // on this check when they dereference the category id without testing it.
    if (!intOf(body.value("category_id", ordered_json())))
        return "دسته‌بندی آگهی را انتخاب کنید.";
    if (!intOf(body.value("location_id", ordered_json())))
        return "موقعیت آگهی را انتخاب کنید.";
    const ordered_json base = body.value("base_fields", ordered_json::object());
    if (!base.is_object() || str(base.value("name", ordered_json())).trimmed().isEmpty())
        return "عنوان آگهی الزامی است.";
    // Blanks at both ends do not count: 19 characters are refused and 20 pass.
    if (str(base.value("description", ordered_json())).trimmed().size() < 20)
        return "توضیحات آگهی باید دست کم ۲۰ حرف باشد.";
    // A missing price and a null one count the same. Only the number 1 in "negotiated" lifts the
    // demand for a price; true does not equal 1 in a JSON comparison.
    if (base.value("type", ordered_json()) == "rent" && base.value("price", ordered_json()).is_null()
        && base.value("negotiated", ordered_json()) != 1)
        return "مبلغ اجاره را وارد کنید.";
    return std::nullopt;
}

// Whether the chosen services cost something, leaving out those already `paid`.
bool payable(AddData &data, qint64 categoryId, const ordered_json &body,
             const QList<qint64> &paid = {})
{
    // The rules are those of the category's form kind, so the same rule id may cost something in
    // one category and not in another.
    const ordered_json &rules =
        data.forms().at("definitions").at(data.kindFor(categoryId).toStdString()).at("pricing_rules");
    const ordered_json chosen = body.value("selected_pricing_rule_ids", ordered_json::array());
    // Without a list on either side there is nothing to charge for. A body without the selection
    // gets the empty list above and ends up free as well.
    if (!rules.is_array() || !chosen.is_array())
        return false;
    for (const ordered_json &id : chosen) {
        const auto ruleId = intOf(id);
        if (!ruleId || paid.contains(*ruleId))
            continue;
        for (const ordered_json &rule : rules) {
            // One priced rule is enough. With 3 and "5" chosen, 3 already paid and 5 priced above
            // zero, the answer is true. An id the rules do not list adds nothing.
            if (rule.at("id").get<qint64>() == *ruleId && rule.at("final_price").get<double>() > 0)
                return true;
        }
    }
    return false;
}

Answer store(AddData &data, const RecordedRequest &req)
{
    if (!data.knownToken(req))
        return invalidToken();
    const ordered_json body = req.jsonBody();
    // Unlike the refusal below, this answer carries 422 both as HTTP status and in the body.
    if (const auto missing = missingInBody(body))
        return reply(envelope(false, 422, *missing), 422);
    const qint64 categoryId = *intOf(body.at("category_id"));
    // Refused before an id is drawn, so the numbering of new ads has no gap from it.
    if (data.refuses(categoryId))
        return reply(envelope(false, 403, "سقف ثبت آگهی رایگان شما در این دسته‌بندی پر شده است."));
    const qint64 id = data.nextId("add_next_ad", 5001);
    ordered_json json = envelope(true, 201, "آگهی شما ثبت شد و پس از بررسی منتشر می‌شود.");
    ordered_json result = {{"ad_id", id}, {"status", "pending"}};
    // The key is present either way: an address ending in "/pay/5001" for the first ad if it is
    // payable, otherwise null.
    result["pay_link"] = payable(data, categoryId, body)
                             ? ordered_json(data.service().origin().toStdString() + "/pay/"
                                            + std::to_string(id))
                             : ordered_json();
    json["data"] = std::move(result);
    return reply(std::move(json));
}

Answer update(AddData &data, const RecordedRequest &req, const QString &capture)
{
    if (!data.knownToken(req))
        return invalidToken();
    const auto adId = intOf(capture);
    const ordered_json *ad = adId ? data.storedAd(*adId) : nullptr;
    // Here the HTTP status is 404 too, whereas editForm() reports an unknown ad inside a 200
    // answer.
    if (!ad)
        return reply(envelope(false, 404, "آگهی مورد نظر یافت نشد."), 404);
    const ordered_json body = req.jsonBody();
    if (const auto missing = missingInBody(body))
        return reply(envelope(false, 422, *missing), 422);
    const qint64 categoryId = *intOf(body.at("category_id"));
    if (data.refuses(categoryId))
        return reply(envelope(false, 403, "سقف ثبت آگهی رایگان شما در این دسته‌بندی پر شده است."));
    // Services the stored ad has already paid for, so that keeping them selected does not ask for
    // payment again.
    QList<qint64> paid;
    const ordered_json stored = ad->at("values").value("pricing_rules", ordered_json());
    if (stored.is_array()) {
        for (const ordered_json &rule : stored) {
            // The flag may be stored as true or as 1. The two are not equal as JSON values, so
            // each needs its own comparison.
            if (rule.is_object() && rule.value("paid", ordered_json()) == true)
                paid.append(intOf(rule.value("id", ordered_json())).value_or(0));
            else if (rule.is_object() && rule.value("paid", ordered_json()) == 1)
                paid.append(intOf(rule.value("id", ordered_json())).value_or(0));
        }
    }
    ordered_json json = envelope(true, 200, "تغییرات آگهی ذخیره شد و پس از بررسی منتشر می‌شود.");
    // "pay_link" stays null here; the address goes under "payLink", which is absent when nothing
    // is due. For ad 1037 it ends in "/pay/upgrade-1037".
    ordered_json result = {{"ad_id", *adId}, {"pay_link", nullptr}};
    if (payable(data, categoryId, body, paid))
        result["payLink"] = data.service().origin().toStdString() + "/pay/upgrade-"
                            + std::to_string(*adId);
    json["data"] = std::move(result);
    return reply(std::move(json));
}

}  // namespace

// Adds the five handlers to the service. No fixture is read here, so a missing one does not stop
// registration.
void registerAddRoutes(FakeService &service)
{
    // Each handler captures this shared pointer, so the loaded fixtures are common to them and
    // live until the last handler is gone.
    auto data = std::make_shared<AddData>(service);
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    service.route(get, QStringLiteral("frontend/ads/create"),
                  [data](const RecordedRequest &req, const QStringList &) -> Answer {
                      return createForm(*data, req);
                  });
    service.route(get, QStringLiteral("frontend/ads/edit"),
                  [data](const RecordedRequest &req, const QStringList &) -> Answer {
                      return editForm(*data, req);
                  });
    service.route(post, QStringLiteral("frontend/tmp_files/upload"),
                  [data](const RecordedRequest &req, const QStringList &) -> Answer {
                      return upload(*data, req);
                  });
    service.route(post, QStringLiteral("frontend/ads/store"),
                  [data](const RecordedRequest &req, const QStringList &) -> Answer {
                      return store(*data, req);
                  });
    service.route(post, QStringLiteral("frontend/ads/update/{}"),
                  [data](const RecordedRequest &req, const QStringList &captures) -> Answer {
                      // value(0) gives an empty string when there is no capture, which update()
                      // treats as an unknown ad instead of failing on the index.
                      return update(*data, req, captures.value(0));
                  });
}

}  // namespace fake
