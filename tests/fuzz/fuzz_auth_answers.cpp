// Every answer reader of sign-in and profile, over any answer: the code request and check,
// the profile update and query, the user-name check, through the session holder's repository.
#include "core/auth/auth_repository.h"
#include "fuzz_support.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int request = fuzzing::setAnswer(data, size, 5);
    QObject context;
    AuthRepository repo(ApiService(QStringLiteral("http://127.0.0.1/api/v1/")));
    int pending = 1;
    const auto read = [&pending](const auto &) { --pending; };
    switch (request) {
    case 0: repo.sendOtp(QStringLiteral("9121234567"), &context, read); break;
    case 1: repo.verifyOtp(QStringLiteral("9121234567"), QStringLiteral("1234"), &context, read); break;
    case 2:
        repo.updateProfile(QStringLiteral("t"), QStringLiteral("سارا"), QStringLiteral("احمدی"), std::nullopt,
                           QStringLiteral("sara"), &context, read);
        break;
    case 3: repo.fetchMe(QStringLiteral("t"), &context, read); break;
    default: repo.checkUsername(QStringLiteral("t"), QStringLiteral("sara"), &context, read); break;
    }
    fuzzing::settle(pending);
    return 0;
}
