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

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::setAnswer(data, size);
    QObject context;
    const ApiService api(QStringLiteral("http://127.0.0.1/api/v1/"));
    AddRepository repo(api, fuzzing::env().messenger);
    int pending = 0;
    const auto read = [&pending](const auto &result) {
        if (!result.ok()) {
            (void)submitFailureMessage(result.error().toString(), false);
            (void)submitFailureMessage(result.error().toString(), true);
        }
        --pending;
    };
    pending = 7;
    repo.fetchCategoriesFlat(false, &context, read);
    repo.fetchLocationsFlat(false, &context, read);
    repo.fetchAddFormSchema(11, &context, read);
    repo.fetchEditForm(1001, &context, read);
    repo.submitAd(nlohmann::ordered_json::object(), &context, read);
    repo.updateAd(1001, nlohmann::ordered_json::object(), &context, read);
    repo.uploadTmpFile(pictureFile(), &context, read);
    fuzzing::settle(pending);

    // The wizard reads the stored ad's form itself.
    AddController controller(api, fuzzing::env().messenger, {});
    pending = 1;
    controller.loadEditForm(1001, [&pending] { --pending; });
    fuzzing::settle(pending);
    return 0;
}
