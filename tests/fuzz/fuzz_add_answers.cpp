// Every answer reader of the posting module, over any answer: the trees, the form
// definition, the stored ad's form as the wizard loads it, the upload, the submission and its
// failure message.
#include "fuzz_support.h"
#include "modules/add/controllers/add_controller.h"
#include "modules/add/controllers/add_submission.h"
#include "modules/add/data/add_repository.h"

#include <QTemporaryFile>

using namespace velmora;
using namespace velmora::add;

namespace {

QString pictureFile()
{
    static QTemporaryFile file;
    if (!file.isOpen()) {
        file.open();
        file.write("\x89PNG\r\n\x1a\n");
        file.flush();
    }
    return file.fileName();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int request = fuzzing::setAnswer(data, size, 8);
    QObject context;
    const ApiService api(QStringLiteral("http://127.0.0.1/api/v1/"));
    int pending = 1;
    const auto read = [&pending](const auto &result) {
        if (!result.ok()) {
            (void)submitFailureMessage(result.error().toString(), false);
            (void)submitFailureMessage(result.error().toString(), true);
        }
        --pending;
    };
    if (request == 7) {
        // The wizard reads the stored ad's form itself.
        AddController controller(api, fuzzing::env().messenger, {});
        controller.loadEditForm(1001, [&pending] { --pending; });
        fuzzing::settle(pending);
        return 0;
    }
    AddRepository repo(api, fuzzing::env().messenger);
    switch (request) {
    case 0: repo.fetchCategoriesFlat(false, &context, read); break;
    case 1: repo.fetchLocationsFlat(false, &context, read); break;
    case 2: repo.fetchAddFormSchema(11, &context, read); break;
    case 3: repo.fetchEditForm(1001, &context, read); break;
    case 4: repo.submitAd(nlohmann::ordered_json::object(), &context, read); break;
    case 5: repo.updateAd(1001, nlohmann::ordered_json::object(), &context, read); break;
    default: repo.uploadTmpFile(pictureFile(), &context, read); break;
    }
    fuzzing::settle(pending);
    return 0;
}
