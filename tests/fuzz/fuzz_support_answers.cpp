// Every answer reader of settings and support, over any answer: the settings information as
// the settings controller reads it, the conversation list, one conversation, a new ticket, a
// sent message, and the support module's failure texts.
#include "fuzz_support.h"
#include "modules/settings/controllers/settings_controller.h"
#include "modules/support/data/support_repository.h"
#include "modules/support/utils/support_text.h"

using namespace velmora;

// One run feeds one answer to one reader: the request number picks the settings controller or a
// single repository call, whose callback lowers a shared count that settle is given before the
// function returns.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int request = fuzzing::setAnswer(data, size, 5);
    QObject context;
    const ApiService api(QStringLiteral("http://127.0.0.1/api/v1/"));
    // Starts at 1 because each path makes one request. The callbacks hold it by reference, so it
    // has to outlive them.
    int pending = 1;
    if (request == 4) {
        settings::SettingsController controller(api, fuzzing::env().messenger);
        controller.loadInformation(1, QStringLiteral("android"), QStringLiteral("1.0.0"), true, std::nullopt,
                                   &context, [&pending](const settings::SettingsController::Information &) { --pending; });
        // Comes before the getters, so that they read what the answer left in the controller
        // rather than its initial state.
        fuzzing::settle(pending);
        (void)controller.hasUpdate();
        (void)controller.isForceUpdate();
        (void)controller.latestVersionName();
        (void)controller.updateReleaseNotes();
        (void)controller.directDownloadUrl();
        (void)controller.marketLinks();
        (void)controller.property("information");
        (void)controller.property("marketLinks");
        (void)controller.property("userStats");
        return 0;
    }
    support::SupportRepository repo(api, fuzzing::env().messenger);
    // Generic, so one callback serves all four repository calls whatever their result types. The
    // failure texts are built only from a result that is not ok.
    const auto read = [&pending](const auto &result) {
        if (!result.ok()) {
            (void)support::sanitizeException(result.error().toString());
            (void)support::SupportRepository::mapFailureText(result.error().toString());
        }
        // Outside the condition, so a failed answer takes the count from 1 to 0 just as a good one
        // does.
        --pending;
    };
    switch (request) {
    case 0: repo.fetchSupports(QStringLiteral("all"), 1, 20, &context, read); break;
    case 1: repo.showSupport(3, &context, read); break;
    case 2: repo.createSupport(QStringLiteral("ticket"), QStringLiteral("سلام"), {}, &context, read); break;
    default: repo.sendMessage(QStringLiteral("سلام"), 3, &context, read); break;
    }
    fuzzing::settle(pending);
    return 0;
}
